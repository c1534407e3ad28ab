/*
 * Describes the tables of a client database as text lists and creates or extends the tables from
 * them. A table number leads to a name, a field list and an index list; the lists are split into
 * definitions, which are then turned into DAO objects. A missing table is created whole, while an
 * existing one gets the field groups whose marker field it lacks.
 */
#include "core/Schema.h"

#include <QStringList>
#include <array>

#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

// A table's number is its position here counted from 1, and definitionen must keep the same order.
// If AnzahlTabellen grows without a new entry, this still compiles and the last name is empty.
const std::array<QString, AnzahlTabellen> tabellenNamen = {
    QStringLiteral("Mandant"),        QStringLiteral("Konten"),          QStringLiteral("Kontenwerte"),
    QStringLiteral("Buchungsvorlagen"), QStringLiteral("Dauerbuchungen"), QStringLiteral("Journal"),
    QStringLiteral("UStKuerzel"),     QStringLiteral("Sammelbeleg"),     QStringLiteral("Einstellungen"),
    QStringLiteral("Wechselkurse"),   QStringLiteral("Kostenstellen"),   QStringLiteral("Filtervorlagen"),
    QStringLiteral("Kunden"),         QStringLiteral("Artikel"),         QStringLiteral("Vorgang"),
    QStringLiteral("Vorgangszeilen"), QStringLiteral("JournalHistorie"), QStringLiteral("Aktionsprotokoll"),
    QStringLiteral("KontoauszugImporte"),
};

// The stored pieces; the lists are joined from them at run time.
const QString mandantBasis = QStringLiteral(
    "MandantNr,3,0;Suchname,10,50;Adresse1,10,50;Adresse2,10,50;Adresse3,10,50;Adresse4,10,50;"
    "Adresse5,10,50;SteuerNr,10,30;Bemerkung,10,50;Buchungsjahr,3,0;ErstesBuchungsjahr,3,0;");
// Serves both a new Mandant table and the marker group for an older one. It has no closing
// semicolon, so definitionen puts one in before the next piece.
const QString mandantWaehrung = QStringLiteral("Hauptwährung,10,5;HauptwährungNachkomma,3,0");
const QString mandantRechnungstexte = QStringLiteral(
    "Kopfzeile1,10,50;Kopfzeile2,10,50;Fusszeile1,10,100;Fusszeile2,10,100;Fusszeile3,10,100;"
    "Absenderzeile,10,60;Hinweiszeile,10,60;NettoText,10,20;UStText,10,20;BruttoText,10,20;"
    "UStAufteilung,10,60;MengeNachkomma,3,0;EinzelpreisNachkomma,3,0");

// Shared by the journal and its history table, so a field added here appears in new tables of
// both. Databases that already exist get it only through an entry in markergruppen. The history
// list goes on with its own semicolon, so none may stand at the end here.
const QString journalFelder = QStringLiteral(
    "Belegdatum,8,0;Belegnummer,10,5;Identnummer,10,5;Ausgangskonto,10,10;Gegenkonto,10,10;"
    "UStKonto,10,10;Vorlagennummer,3,0;UStKuerzel,3,0;Buchungstext,10,50;Brutto,5,0;Netto,5,0;"
    "UStBetrag,5,0;LfdNr,4,0;EA,1,0;UStProzent,5,0;FibuExport,1,0;Kostenstelle,4,0;Rechenart,10,1;"
    "UStIdNr,10,15;Währung,10,5;Währungsbetrag,5,0;Währungseinheit,7,0;Währungsstellen,3,0;"
    "Währungkurs,7,0;OPKontoNr,10,10;OPKontoArt,10,1;OPVorgangsArt,10,1;OPVorgangsNr,10,15;"
    "OPZahlungsArt,10,1;Erfassungsdatum,8,0;Festschreibungsdatum,8,0;HistorieVorhanden,1,0");

// Pads to two digits, 3 to "03", which gives field names such as "Monat03Soll".
QString zweistellig(int monat) { return QStringLiteral("%1").arg(monat, 2, 10, QChar(u'0')); }

// Gives 30 fields: three at the start, twelve debit months, twelve credit months and three at the
// end.
QString kontenwerteFelder() {
    QString s = QStringLiteral("KontoNr,10,10;ABSoll,5,0;ABHaben,5,0;");
    for (int m = 1; m <= 12; ++m) s += QStringLiteral("Monat") + zweistellig(m) + QStringLiteral("Soll,5,0;");
    for (int m = 1; m <= 12; ++m) s += QStringLiteral("Monat") + zweistellig(m) + QStringLiteral("Haben,5,0;");
    return s + QStringLiteral("Buchungsjahr,3,0;Budget,5,0;ManuellerABWert,1,0");
}

// Used by the marker group for BudgetMonat01; kontenwerteFelder does not list these fields.
QString budgetMonate() {
    QString s;
    for (int m = 1; m <= 12; ++m) s += QStringLiteral("BudgetMonat") + zweistellig(m) + QStringLiteral(",5,0;");
    return s;
}

// Fields are written as "name,type,size" with an optional fourth part for attributes, and
// separated by ";". Indexes are written as "name,fields,unique,primary" and separated by "/",
// because ";" already separates the fields within one index. For the two flags -1 means yes.
struct Tabellendefinition {
    QString felder;
    QString indizes;
};

const std::array<Tabellendefinition, AnzahlTabellen>& definitionen() {
    // Joined once, on the first call, when the strings above have been initialised. Code that runs
    // during the static initialisation of another source file cannot count on that.
    static const std::array<Tabellendefinition, AnzahlTabellen> d = {{
        {mandantBasis + mandantWaehrung + u';' + mandantRechnungstexte, QStringLiteral("MandantNr,+MandantNr,-1,-1")},
        {QStringLiteral("KontoNr,10,10;Bezeichnung,10,40;AutomatikUST,10,10;Kontoart,10,1;USTProzent,6,0"),
         QStringLiteral("PrimaryKey,+KontoNr,-1,-1")},
        {kontenwerteFelder(), QStringLiteral("Buchen,+KontoNr;+Buchungsjahr,-1,-1")},
        {QStringLiteral("Nr,3,0;Buchungstext,10,50;Ausgangskonto,10,10;Gegenkonto,10,10;UStKonto,10,10;"
                        "Brutto,5,0;Netto,5,0;UStBetrag,5,0;UStProzent,6,0;EA,1,0;Dauerbuchung,1,0;"
                        "Kostenstelle,4,0;Rechenart,10,1"),
         QStringLiteral("VorlagenNr,+Nr,-1,-1")},
        {QStringLiteral("Monat,3,0;Tag,3,0;Status,1,0;VorlagenNr,3,0"), QStringLiteral("Dauervorlage,+VorlagenNr,0,0")},
        {journalFelder, QStringLiteral("PrimaryKey,+LfdNr,-1,-1/Belegdatum,+Belegdatum;+Belegnummer;+LfdNr,-1,0")},
        {QStringLiteral("LfdNr,3,0;Nr,3,0;UStKonto,10,10;UStProzent,5,0"), QStringLiteral("PrimaryKey,+LfdNr,-1,-1")},
        {QStringLiteral("Ausgangskonto,10,10;Gegenkonto,10,10;Bezeichnung,10,50;Soll,5,0;Haben,5,0"),
         QStringLiteral("PrimaryKey,+Ausgangskonto;+Gegenkonto,-1,-1")},
        {QStringLiteral("Einstellung,10,255;Wert,10,255;Memowert,12,0"), QStringLiteral("PrimaryKey,+Einstellung,-1,-1")},
        {QStringLiteral("Einheit,7,0;Währung,10,5;Kurs,7,0;Hauptwährung,10,5;Von,8,0;Bis,8,0;"
                        "Nachkommastellen,3,0;LfdNr,4,0,16"),
         QStringLiteral("PrimaryKey,+LfdNr,-1,-1")},
        {QStringLiteral("Kostenstelle,4,0;Text,10,50;Saldovortrag,5,0"), QStringLiteral("PrimaryKey,+Kostenstelle,-1,-1")},
        {QStringLiteral("Nummer,4,0,16;Suchname,10,50,2;SQLBefehl,12,0;Tabelle,10,50,2"),
         QStringLiteral("PrimaryKey,+Nummer,-1,-1")},
        {QStringLiteral("Nr,4,0;Suchname,10,40;Adresse1,10,40;Adresse2,10,40;Adresse3,10,40;Adresse4,10,40;"
                        "Adresse5,10,40;Telefon1,10,30;Telefon2,10,30;Telefax,10,30;Btx,10,250;Land,10,30;"
                        "Umsatz,5,0;LetztesUmsatzDatum,8,0;Zahlungsziel,10,40;Bemerkung,10,255;UStPflichtig,1,0"),
         QStringLiteral("PrimaryKey,+Nr,-1,-1/Suchname,+Suchname,0,0")},
        {QStringLiteral("Nr,4,0;Suchname,10,40;Text,10,255;Mengeneinheit,10,15;Brutto,5,0;Netto,5,0;Umsatz,5,0;"
                        "LetztesUmsatzDatum,8,0;UStKuerzel,3,0;Bestand,6,0;Warengruppe,3,0;BarcodeText,10,50"),
         QStringLiteral("PrimaryKey,+Nr,-1,-1/Suchname,+Suchname,0,0")},
        {QStringLiteral("RgNr,4,0;RgNrText,10,10;KdNr,4,0;Datum,8,0;Suchname,10,40;Betreff,10,50;"
                        "Ausgangskonto,10,10;Gegenkonto,10,10;Zahlungsart,10,1;Rechenart,1,0;Zahlungsziel,10,40;"
                        "Netto,5,0;Brutto,5,0;Zahlungsbetrag,5,0;Verbucht,1,0;Währung,10,5;Lieferdatum,8,0"),
         QStringLiteral("PrimaryKey,+RgNr,-1,-1/RgNummer,+RgNrText,0,0/KundenNr,+KdNr,0,0/RgDatum,+Datum,0,0")},
        {QStringLiteral("RgNr,4,10;Zeile,3,0;ArtikelNr,10,10;Text,10,255;Menge,6,0;Mengeneinheit,10,15;"
                        "EinzelpreisBrutto,5,0;EinzelpreisNetto,5,0;GesamtpreisBrutto,5,0;GesamtpreisNetto,5,0;"
                        "UStKuerzel,3,0"),
         QStringLiteral("PrimaryKey,+RgNr;+Zeile,-1,-1")},
        {journalFelder + QStringLiteral(";Löschungsdatum,8,0;Änderungsdatum,8,0;LfdNrHistorie,4,0;LfdNrLöschung,4,0"),
         QStringLiteral("PrimaryKey,+LfdNrHistorie,-1,-1")},
        {QStringLiteral("LfdNr,4,0,16;Aktionsdatum,8,0;Aktion,10,50,2;Hinweis,10,255,2"),
         QStringLiteral("PrimaryKey,+LfdNr,-1,-1")},
        // The booking's date and amount beside its number: a booking changed
        // or deleted since frees its row for another import.
        {QStringLiteral("Fingerabdruck,10,64;Bankkonto,10,10;LfdNr,4,0;Belegdatum,8,0;Betrag,5,0;Importdatum,8,0"),
         QStringLiteral("PrimaryKey,+Fingerabdruck,-1,-1/LfdNr,+LfdNr,0,0")},
    }};
    return d;
}

// Marker field -> the group a later layout added with it.
struct Markergruppe {
    int16_t tabelle;
    QString marker;
    QString gruppe;
};

// A field added to a table in definitionen reaches existing databases only through an entry here.
// Each marker must belong to its own group, as otherwise the group would count as missing at every
// call. The groups carry no attributes, since the update path in TabelleErzeugen does not set any.
const std::vector<Markergruppe>& markergruppen() {
    static const std::vector<Markergruppe> g = {
        {tabMandant, QStringLiteral("Hauptwährung"), QStringLiteral("ErstesBuchungsjahr,3,0;") + mandantWaehrung},
        {tabMandant, QStringLiteral("EinzelpreisNachkomma"), mandantRechnungstexte},
        {tabKontenwerte, QStringLiteral("BudgetMonat01"), budgetMonate() + QStringLiteral("ManuellerABWert,1,0")},
        {tabBuchungsvorlagen, QStringLiteral("Rechenart"), QStringLiteral("Kostenstelle,4,0;Rechenart,10,1")},
        {tabJournal, QStringLiteral("Festschreibungsdatum"),
         QStringLiteral("Kostenstelle,4,0;Rechenart,10,1;UStIdNr,10,15;Währung,10,5;Währungsbetrag,5,0;"
                        "Währungseinheit,7,0;Währungsstellen,3,0;Währungkurs,7,0;OPKontoNr,10,10;OPKontoArt,10,1;"
                        "OPVorgangsArt,10,1;OPVorgangsNr,10,15;OPZahlungsArt,10,1;Festschreibungsdatum,8,0;"
                        "HistorieVorhanden,1,0")},
        {tabKunden, QStringLiteral("Land"), QStringLiteral("Land,10,30;UStPflichtig,1,0")},
        {tabArtikel, QStringLiteral("BarcodeText"), QStringLiteral("BarcodeText,10,50")},
        {tabVorgang, QStringLiteral("Lieferdatum"), QStringLiteral("Währung,10,5;Lieferdatum,8,0")},
    };
    return g;
}

// Guards the array accesses, which subtract 1 from the number.
bool gueltig(int16_t nummer) { return nummer >= 1 && nummer <= AnzahlTabellen; }

// Val reads the number at the start of the text and gives 0 when there is none, so a malformed
// part does not raise an error here.
long zahl(const QString& teil) { return static_cast<long>(vb::Val(vb::Variant(teil))); }

dao::Field feldAnlegen(dao::TableDef& td, const FeldDefinition& f) {
    dao::Field feld = td.CreateField(f.name, f.typ, f.groesse);
    // Lets text and memo fields hold an empty string, which DAO otherwise refuses by default.
    if (f.typ == dao::dbText || f.typ == dao::dbMemo) feld.SetAllowZeroLength(true);
    return feld;
}

// Collects fields and indexes on a new table definition and adds it to the database with the last
// Append. Errors are not caught here; each caller decides what to do with them.
void tabelleAnlegen(dao::Database& db, const QString& name, const QString& feldListe, const QString& indexListe) {
    dao::TableDef td = db.CreateTableDef(name);
    for (const FeldDefinition& f : FelderZerlegen(feldListe)) {
        dao::Field feld = feldAnlegen(td, f);
        // Set before the field is appended, the order DAO expects for attributes.
        if (f.mitAttributen) feld.SetAttributes(f.attribute);
        td.Fields().Append(feld);
    }
    for (const IndexDefinition& i : IndizesZerlegen(indexListe)) {
        dao::Index ix = td.CreateIndex(i.name);
        ix.SetFields(i.felder);
        ix.SetUnique(i.eindeutig);
        ix.SetPrimary(i.primaer);
        td.Indexes().Append(ix);
    }
    db.TableDefs().Append(td);
}

}  // namespace

// Must stand below tabellenNamen: within one source file, globals are initialised from top to
// bottom.
const QString KontoauszugImporteTabelle = tabellenNamen[tabKontoauszugImporte - 1];

void KontoauszugImporteAnlegen(dao::Database& db) {
    // An existing table is left as it is, so repeated calls do no harm. Unlike TabelleErzeugen,
    // this passes an error in creating the table on to the caller.
    if (db.TableDefs().Enthaelt(KontoauszugImporteTabelle)) return;
    tabelleAnlegen(db, KontoauszugImporteTabelle, FeldListe(tabKontoauszugImporte), IndexListe(tabKontoauszugImporte));
}

// Here and in the two functions below, a number out of range gives an empty string instead of an
// error.
QString TabellenName(int16_t nummer) { return gueltig(nummer) ? tabellenNamen[nummer - 1] : QString(); }
QString FeldListe(int16_t nummer) { return gueltig(nummer) ? definitionen()[nummer - 1].felder : QString(); }
QString IndexListe(int16_t nummer) { return gueltig(nummer) ? definitionen()[nummer - 1].indizes : QString(); }

std::vector<FeldDefinition> FelderZerlegen(const QString& feldListe) {
    std::vector<FeldDefinition> felder;
    QStringList eintraege, teile;
    // The parts are counted from 1, hence the loop from 1 to n and the use of teile[1] for the
    // name.
    const int n = TextZerlegenGetrimmt(feldListe, QStringLiteral(";"), eintraege);
    for (int i = 1; i <= n; ++i) {
        const int k = TextZerlegenGetrimmt(eintraege[i], QStringLiteral(","), teile);
        // Skips incomplete entries, among them the empty one a closing semicolon may leave.
        if (k < 3) continue;
        FeldDefinition f;
        f.name = teile[1];
        f.typ = static_cast<int>(zahl(teile[2]));
        f.groesse = zahl(teile[3]);
        // "LfdNr,4,0,16" has four parts and gets the attributes 16; "LfdNr,4,0" has three and
        // leaves them unset. The flag keeps a written 0 apart from no value at all.
        if (k >= 4) {
            f.attribute = zahl(teile[4]);
            f.mitAttributen = true;
        }
        felder.push_back(f);
    }
    return felder;
}

std::vector<IndexDefinition> IndizesZerlegen(const QString& indexListe) {
    std::vector<IndexDefinition> indizes;
    QStringList eintraege, teile;
    const int n = TextZerlegenGetrimmt(indexListe, QStringLiteral("/"), eintraege);
    for (int i = 1; i <= n; ++i) {
        // All four parts are required here; a shorter entry is dropped without a message.
        if (TextZerlegenGetrimmt(eintraege[i], QStringLiteral(","), teile) < 4) continue;
        // "Belegdatum,+Belegdatum;+Belegnummer;+LfdNr,-1,0" becomes an index over three fields
        // that is unique but not primary. The field part, with its plus signs, is passed on
        // unsplit.
        indizes.push_back({teile[1], teile[2], zahl(teile[3]) == -1, zahl(teile[4]) == -1});
    }
    return indizes;
}

// Joins the groups of one table whose marker is missing. An older Mandant table with Hauptwährung
// but without EinzelpreisNachkomma gets just the invoice texts; with neither, it gets both groups.
// An empty result means nothing is to be added. The callback keeps this function independent of an
// open database.
QString FehlendeFeldgruppen(int16_t nummer, const std::function<bool(const QString&)>& feldVorhanden) {
    QString text;
    for (const auto& g : markergruppen()) {
        if (g.tabelle != nummer || feldVorhanden(g.marker)) continue;
        if (!text.isEmpty()) text += u';';
        text += g.gruppe;
    }
    return text;
}

// Brings one table to the present layout, whether it is missing or merely older. Database errors
// stay inside: a failed extension is passed over silently, a failed creation is shown in a message
// box, and the caller gets no result in either case.
void TabelleErzeugen(int16_t nummer, dao::Database& db) {
    if (!gueltig(nummer)) return;
    const QString name = TabellenName(nummer);

    bool vorhanden = false;
    try {
        // If this query fails, the table counts as missing; the attempt to create it then meets
        // the database itself and reports its error.
        vorhanden = db.TableDefs().Enthaelt(name);
    } catch (const vb::Fehler&) {
    }

    if (vorhanden) {
        // Older layout: append what the markers say is missing, field by field.
        try {
            dao::TableDef td = db.TableDefs(name);
            dao::Felder felder = td.Fields();
            // Worked out once before anything is appended. Asking again after each field would
            // drop the rest of a group as soon as its marker had been added.
            const QString text = FehlendeFeldgruppen(nummer, [&](const QString& f) { return felder.Enthaelt(f); });
            if (text.isEmpty()) return;
            for (const FeldDefinition& f : FelderZerlegen(text)) {
                // Caught for each field, so one that cannot be added does not keep the following
                // ones out.
                try {
                    // A group may name fields the table already has, for instance after an earlier
                    // attempt that got only part of the way.
                    if (!felder.Enthaelt(f.name)) felder.Append(feldAnlegen(td, f));
                } catch (const vb::Fehler&) {
                    // Left out; a later open tries again while the marker is missing.
                }
            }
        } catch (const vb::Fehler&) {
        }
        // Leaves even after a failed extension, so an existing table never reaches the creation
        // below.
        return;
    }

    Sanduhr(true);
    Hilfetext(QStringLiteral("Bitte warten! Die Datenbank-Tabelle ") + name + QStringLiteral(" wird neu erzeugt..."));
    try {
        tabelleAnlegen(db, name, FeldListe(nummer), IndexListe(nummer));
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler bei der Neuanlage der Datenbank-Tabelle: ") + name + u'\r' +
                QStringLiteral("Fehler: ") + QString::number(e.Nummer()) + QStringLiteral(" / ") + e.Beschreibung());
    }
    // Reached after success and after a reported error alike, so the hourglass does not stay on.
    Sanduhr(false);
}
