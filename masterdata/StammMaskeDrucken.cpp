// "Drucken" (the current record as a card) and "Listen" (the window's
// records as a list) through the report chooser and the report output.

#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "masterdata/StammMaske.h"
#include "platform/report/Wert.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/KontenSql.h"
#include "posting/Rohsql.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportVariablen.h"

// Puts the current record or the whole list into a report. Each pass of the loop in Drucken lets
// the chooser fill ReportEinstellung, picks or builds a recordset, and hands both to the output
// function together with the report variables. Accounts get a query of their own that joins the
// year values, while other kinds pass on the recordset already shown in the window. The settings
// travel by reference, so Wiederholen decides after the output whether another pass follows. Both
// function variables must be set, otherwise nothing is printed.
std::function<void(const QString&, bool&, const QFont&)> StammReportAuswahl;
std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                   ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>
    StammReportAusgeben = ReportAusgeben;

namespace {

QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

// A result of 0 means that no right is checked for the kind. Kinds 5 and 106 use one number for
// card and list alike.
int16_t druckrecht(int16_t art, bool karte) {
    switch (art) {
    case 1: return karte ? 51 : 52;
    case 3: return karte ? 57 : 58;
    case 5: return 62;
    case 106: return 66;
    case 2001: return karte ? 88 : 89;
    case 2002: return karte ? 96 : 97;
    default: return 0;
    }
}

}  // namespace

// Once the tool is looked up, each return goes through ende, so the tool gets its closing step
// even when nothing was printed; a missing tool is tolerated.
void StammMaske::Drucken(bool Karte) {
    ui::Tool* tool = Werkzeug(Karte ? QStringLiteral("Drucken") : QStringLiteral("Listen"));
    auto ende = [&] {
        if (tool) abschluss(*tool);
    };
    const QString kategorie = Karte ? KartenKategorie : ListenKategorie;
    // An empty category means there is no report of the wanted form to offer. While a record is
    // being edited, printing is refused too.
    if (kategorie.isEmpty() || Bearbeitung || !StammReportAuswahl || !StammReportAusgeben) return ende();
    const int16_t recht = druckrecht(Stammdatenart, Karte);
    if (recht && !BenutzerrechtPruefen(recht)) return ende();
    const MandantZustand& m = AktiverMandant();
    do {
        ReportEinstellung.AlleTypen = Karte ? (Stammdatenart == 2001 || Stammdatenart == 2002) : true;
        ReportEinstellung.VorgabeTyp = Karte ? projekttyp::Karte : projekttyp::Liste;
        // Only the chooser asks for another pass.
        ReportEinstellung.Wiederholen = false;
        bool abbruch = false;
        StammReportAuswahl(kategorie, abbruch, C1Elastic1->font());
        if (abbruch) return ende();
        // The variables are built anew in each pass, so a repeated report does not collect the
        // entries of the one before.
        ReportVariablen variablen;
        VariableAnhaengen(variablen, QStringLiteral("Allgemeines.AusgabeJahr"), vb::Variant(QString::number(Wertejahr)),
                          report::TypText);
        MandantVariablenSetzen(variablen);
        QString sortierungen;
        ReportEinstellungen& e = ReportEinstellung;
        if (Stammdatenart == 1) {
            // The accounts with the year values and balances of the display year.
            QString sql = KontensaldenSql(false) + QStringLiteral(" WHERE (Kontenwerte.Buchungsjahr = ") +
                          QString::number(Wertejahr) + u')';
            if (Karte) {
                // A quote in the account number is doubled, so A'1 becomes 'A''1' and stays one
                // text literal.
                sql += QStringLiteral(" AND (Konten.KontoNr = '") +
                       text(ui::GebundenerWert(TDBText1[0])).replace(u'\'', QStringLiteral("''")) +
                       QStringLiteral("')");
            } else {
                // The window's condition names the fields of Konten; asked of
                // Konten itself, no name is ambiguous in the join.
                if (!AktuelleBedingung.isEmpty())
                    sql += QStringLiteral(" AND (Konten.KontoNr IN (SELECT KontoNr FROM Konten WHERE ") + AktuelleBedingung +
                           QStringLiteral("))");
                // The sort field must carry its table name, because the joined query can hold the
                // same field name twice. A name with a dot is used as it stands. Otherwise the
                // window's recordset is asked for the source table and field; if both come back
                // empty, KontoNr becomes Konten.KontoNr.
                QString feld = Sortierfeld;
                if (!feld.contains(u'.')) {
                    try {
                        const dao::Field f = Data1->Recordset().Fields(Sortierfeld);
                        const QString tabelle = f.SourceTable(), quelle = f.SourceField();
                        feld = (tabelle.isEmpty() ? QStringLiteral("Konten") : tabelle) + u'.' +
                               (quelle.isEmpty() ? Sortierfeld : quelle);
                    } catch (const vb::Fehler&) {
                        feld = QStringLiteral("Konten.") + Sortierfeld;
                    }
                }
                sql += QStringLiteral(" ORDER BY ") + feld + u' ' + Sortierrichtung;
            }
            dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
            dao::Recordset rs;
            try {
                rs = db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
            } catch (const vb::Fehler& f) {
                Meldung(rohsql::Fehlerzeilen(Karte ? QStringLiteral("Fehler beim Ermitteln des Ausgabekontos!")
                                                   : QStringLiteral("Fehler beim Ermitteln des Ausgabedaten!"),
                                             f),
                        knopf::vbOKOnly);
                // In a do-while loop, continue jumps to the condition, so a failed query ends the
                // loop unless the chooser asked for a repeat.
                continue;
            }
            std::vector<dao::Lesezeichen> keine;
            // No bookmarks and no restriction to a selection: the WHERE clause has already
            // narrowed the records, to a single account for a card.
            bool nurAuswahl = false;
            StammReportAusgeben(rs, e.ProjektTyp, nurAuswahl, keine, e.Wiederholen, e.Reportdatei, e.Ausgabeziel, variablen,
                                e.Kopien, this, nullptr, sortierungen);
            try {
                // This recordset was opened for the one report and is closed in the same pass. An
                // error on closing is ignored because the output has already run.
                rs.Close();
            } catch (const vb::Fehler&) {
            }
            continue;
        }
        // This is the window's own recordset, so it is not closed here.
        dao::Recordset rs = Data1->Recordset();
        std::vector<dao::Lesezeichen> lesezeichen;
        bool nurAuswahl = Karte;
        if (Karte) {
            // The card of the record current in the list, bookmarks from 1.
            lesezeichen.resize(2);
            try {
                lesezeichen[1] = rs.Bookmark();
            } catch (const vb::Fehler&) {
                // Without a current record only the unused slot 0 remains, so the card is asked
                // for with no bookmark.
                lesezeichen.resize(1);
            }
        }
        StammReportAusgeben(rs, e.ProjektTyp, nurAuswahl, lesezeichen, e.Wiederholen, e.Reportdatei, e.Ausgabeziel,
                            variablen, e.Kopien, this, nullptr, sortierungen);
    } while (ReportEinstellung.Wiederholen);
    Hilfetext(QString());
    ende();
}
