/*
 * Looks up exchange rates, rounds amounts, fills in missing currency data in the journal and
 * builds the number formats. All of it works on the active client state: ZahlenformateSetzen
 * writes the format lists there, and the rounding functions read them, so it has to run first and
 * again after a change of the decimals. Rates are rows with a validity period in Wechselkurse,
 * found by currency pair and day. Database errors do not leave these functions; they end in a
 * default, a false result or a message.
 */
#include "core/Waehrung.h"

#include <cmath>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

// Names the schema, so that a table of the same name in another attached database is not hit. The
// name itself is not quoted and must be a plain identifier.
QByteArray tabelle(const dao::Database& db, const char* name) {
    return '"' + db.schemaName().toUtf8() + "\"." + name;
}

dao::Workspace arbeitsbereich() {
    const MandantZustand& m = AktiverMandant();
    return m.Arbeitsbereich.kern() ? m.Arbeitsbereich : dao::DBEngine::Workspaces(0);
}

// nullen(2) gives ".00"; for 0 or less there is no decimal point either.
QString nullen(int anzahl) { return anzahl >= 1 ? u'.' + QString(anzahl, u'0') : QString(); }

// Rounds by formatting the value and reading the text back, so the amount is exactly what the mask
// displays. Empty, null or unreadable values and errors give a default Currency.
vb::Currency runden(const Variant& wert, const QString& maske) {
    if (wert.istEmpty() || wert.istNull()) return {};
    try {
        vb::Currency c;
        if (vb::TextAlsCurrency(vb::Format(wert, maske), c)) return c;
    } catch (const vb::Fehler&) {
    }
    return {};
}

}  // namespace

// Makes sure that the main currency has a rate of 1 to itself, so that looking it up finds a row.
// A failure is passed over silently.
void WechselkursVorgabe() {
    const MandantZustand& m = AktiverMandant();
    dao::Database db = m.MandantDatenbank;
    const QString waehrung = m.Hauptwährung.trimmed();
    try {
        dao::Anweisung a(db, "SELECT count(*) FROM " + tabelle(db, "Wechselkurse") +
                                 " WHERE trim(\"Hauptwährung\") = ?1 COLLATE JETTEXT"
                                 " AND trim(\"Währung\") = ?1 COLLATE JETTEXT");
        a.Binden(1, Variant(waehrung));
        // One row for the pair is enough, whatever its dates, so a rate entered by hand is not
        // doubled.
        if (a.Schritt() && a.Spalte(0).ganzWert() > 0) return;
        a.Zuruecksetzen();
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Wechselkurse"), dao::dbOpenTable);
        try {
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("Währung"), Variant(waehrung));
            rs.SetzeWert(QStringLiteral("Hauptwährung"), Variant(waehrung));
            rs.SetzeWert(QStringLiteral("Kurs"), Variant(1.0));
            rs.SetzeWert(QStringLiteral("Einheit"), Variant(1.0));
            // An early start and no end date let the row apply to every day from 1900 on. The -1
            // below selects the standard number format instead of fixed decimals.
            rs.SetzeWert(QStringLiteral("Von"), Variant::Datum(vb::DateSerial(1900, 1, 1)));
            rs.SetzeWert(QStringLiteral("Nachkommastellen"), Variant(int16_t(-1)));
            rs.Update();
        } catch (const vb::Fehler&) {
            // A row that could not be saved is still pending and is discarded before the recordset
            // is closed.
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        }
        rs.Close();
    } catch (const vb::Fehler&) {
    }
}

// Can be repeated, as an existing index is kept. On false the look-up still gives the same
// results, only without the help of the index.
bool WechselkursSucheAnlegen(dao::Database& db) {
    try {
        // The expressions and their collation are those of the look-up's
        // WHERE, else SQLite cannot use the index.
        db.SqliteAusfuehren("CREATE INDEX IF NOT EXISTS \"" + db.schemaName().toUtf8() +
                            "\".\"WechselkurseSuche\" ON \"Wechselkurse\" (trim(\"Hauptwährung\") COLLATE JETTEXT,"
                            " trim(\"Währung\") COLLATE JETTEXT, \"Von\")");
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}

// Takes the row with the latest start that is valid on the day. Without one, or after an error,
// rate and unit are 1 and the decimals those of the main currency.
void WechselkursErmitteln(const QString& waehrung, double datum, double& kurs, double& einheit,
                          int16_t& nachkomma, bool& gefunden) {
    const MandantZustand& m = AktiverMandant();
    gefunden = false;
    try {
        dao::Database db = m.MandantDatenbank;
        // Day numbers without their time; before day 0 the time counts
        // forward as well, so trunc gives the day. Whatever day Von is on,
        // Von < tag + 1 holds when its day is tag or earlier: the bound that
        // lets the index WechselkurseSuche start at the right row.
        dao::Anweisung a(db, "SELECT \"Kurs\", \"Einheit\", \"Nachkommastellen\", \"Bis\" FROM " +
                                 tabelle(db, "Wechselkurse") +
                                 " WHERE trim(\"Hauptwährung\") = ?1 COLLATE JETTEXT"
                                 " AND trim(\"Währung\") = ?2 COLLATE JETTEXT"
                                 " AND \"Von\" < ?4 AND CAST(\"Von\" AS INTEGER) <= ?3 ORDER BY \"Von\" DESC",
                             true);
        // For 45000.75 the day is 45000 and the bound 45001, so a Von of 45000.9 still counts. The
        // CAST is needed before day 0: for day -1 the bound is 0, which lets -0.5 pass although it
        // lies on day 0.
        const double tag = std::trunc(datum);
        a.Binden(1, Variant(m.Hauptwährung.trimmed()));
        a.Binden(2, Variant(waehrung.trimmed()));
        a.Binden(3, Variant(tag));
        a.Binden(4, Variant(tag + 1));
        while (a.Schritt()) {
            const Variant bis = a.Spalte(3, dao::dbDate);
            // An expired row does not end the search: an older one without an end, or with a later
            // one, may still cover the day. A row whose end falls on the day itself is valid.
            if (!bis.istNull() && std::trunc(bis.doubleWert()) < tag) continue;
            // A missing rate or unit, or one of 0, counts as 1.
            const auto zahl = [](const Variant& v) {
                const double d = vb::alsDouble(v).value_or(0.0);
                return d == 0.0 ? 1.0 : d;
            };
            kurs = zahl(a.Spalte(0, dao::dbDouble));
            einheit = zahl(a.Spalte(1, dao::dbDouble));
            const Variant n = a.Spalte(2, dao::dbInteger);
            nachkomma = n.istNull() ? int16_t(-1)
                                    : static_cast<int16_t>(WertImBereich(static_cast<int>(n.ganzWert()), -1, 4, -1));
            gefunden = true;
            a.Zuruecksetzen();
            return;
        }
    } catch (const vb::Fehler&) {
    }
    kurs = 1;
    einheit = 1;
    nachkomma = m.HauptwährungNachkomma;
}

// Entry 0 carries the decimals of the main currency.
vb::Currency BetragRunden(const Variant& wert) { return runden(wert, AktiverMandant().Zahlenformate[0]); }

QString Waehrungsformat(int16_t nachkomma) {
    if (nachkomma < -1 || nachkomma > 4) return {};
    // Decimals -1 to 4 map to entries 0 to 5; 2 gives entry 3, the mask with ".00".
    return AktiverMandant().Waehrungsformate[static_cast<size_t>(nachkomma + 1)];
}

vb::Currency BetragRundenNachkomma(const Variant& wert, int16_t nachkomma) {
    const QString maske = Waehrungsformat(nachkomma);
    if (maske.isEmpty()) return {};
    return runden(wert, maske);
}

// Gross for the kinds B and U and for a missing kind, net for every other. WährungsbetragSql
// states the same rule for the database, so change both together.
vb::Variant Währungsbetrag(const Variant& rechenart, const Variant& brutto, const Variant& netto) {
    const QString art = rechenart.istNull() || rechenart.istEmpty() ? QString() : vb::CStr(rechenart).trimmed();
    const bool aufBrutto = art.isEmpty() || art.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0 ||
                           art.compare(QStringLiteral("U"), Qt::CaseInsensitive) == 0;
    return aufBrutto ? brutto : netto;
}

QByteArray WährungsbetragSql() {
    return "CASE WHEN \"Rechenart\" IS NULL OR trim(\"Rechenart\") IN ('', 'B', 'b', 'U', 'u')"
           " THEN \"Brutto\" ELSE \"Netto\" END";
}

// Touches only rows without a currency, so a repeated run leaves filled rows alone. All rows
// change in one transaction or none does; on failure the error goes to fehler, if given, and to a
// message.
bool JournalWaehrungErgaenzen(vb::ErrObjekt* fehler) {
    const MandantZustand& m = AktiverMandant();
    Hilfetext(QStringLiteral("Bitte warten! Das Journal wird auf Währungsangaben geprüft..."));
    AktuelleOberflaeche().Ereignisse();

    dao::Workspace ws = arbeitsbereich();
    // Only a transaction begun here may be rolled back; if BeginTrans itself fails there is
    // nothing of ours to undo.
    bool begonnen = false;
    try {
        dao::Database db = m.MandantDatenbank;
        ws.BeginTrans();
        begonnen = true;
        db.SqliteAusfuehren("UPDATE " + tabelle(db, "Journal") +
                                " SET \"Währungsbetrag\" = " + WährungsbetragSql() + ","
                                " \"Währungkurs\" = 1.0, \"Währungseinheit\" = 1.0, \"Währungsstellen\" = -1,"
                                " \"Währung\" = ?1"
                                " WHERE \"Währung\" IS NULL OR trim(\"Währung\") = ''",
                            {Variant(m.Hauptwährung.trimmed())}, dao::dbFailOnError);
        ws.CommitTrans();
        return true;
    } catch (const vb::Fehler& e) {
        if (begonnen) {
            try {
                // A failing rollback must not replace the original error, which is reported below.
                ws.Rollback();
            } catch (const vb::Fehler&) {
            }
        }
        if (fehler) {
            fehler->Number = e.Nummer();
            fehler->Description = e.Beschreibung();
        }
        Meldung(QStringLiteral("Fehler beim Einsetzen der Hauptwährungsangaben für Buchungen ohne Währungseintrag!") +
                QStringLiteral("\r\r") + QStringLiteral("Nr: ") + QString::number(e.Nummer()) + u'\r' +
                QStringLiteral("Beschreibung: ") + e.Beschreibung());
        return false;
    }
}

void ZahlenformateSetzen() {
    MandantZustand& m = AktiverMandant();
    int stellen = m.HauptwährungNachkomma;
    if (stellen == -1) {
        // The decimals of the system's standard number format.
        const QString probe = vb::Format(Variant(0.123456), QStringLiteral("Standard"));
        // Takes off the leading zero and the separator: a text such as "0,12" has four characters
        // and so two decimals.
        stellen = probe.size() >= 2 ? static_cast<int>(probe.size()) - 2 : 0;
    }
    const QString d = nullen(stellen);
    const QString p = nullen(m.EinzelpreisNachkomma);
    const QString q = nullen(m.MengeNachkomma);
    const QString ganz = QStringLiteral("###,###,##0");
    const QString pm = QString(QChar(0x00B1));

    m.Zahlenformate[0] = ganz + d;
    // The sections stand for positive, negative and zero values. The negative one has no minus
    // sign, because the letter H already shows the side; each backslash makes the next character
    // literal.
    m.Zahlenformate[1] = ganz + d + QStringLiteral(" \\S;") + ganz + d + QStringLiteral(" \\H;0") + d + QStringLiteral(" \\") +
                         pm + QStringLiteral(";0") + d + QStringLiteral(" \\") + pm;
    // The blank third and fourth sections show zero and null as a space, while entry 4 shows both
    // as 0.
    m.Zahlenformate[2] = ganz + d + QStringLiteral(";-") + ganz + d + QStringLiteral("; ; ");
    m.Zahlenformate[3] = QStringLiteral("+####0.00%;-####0.00%; ; ");
    m.Zahlenformate[4] = ganz + d + QStringLiteral(";-") + ganz + d + QStringLiteral(";0") + d + QStringLiteral(";0") + d;
    m.Zahlenformate[5] = ganz + d + QStringLiteral(";-") + ganz + d;
    m.Zahlenformate[6] = ganz + p + QStringLiteral(";-") + ganz + p;
    m.Zahlenformate[7] = ganz + q + QStringLiteral(";-") + ganz + q;

    // These masks have no thousands separators, unlike the ones above. Entry n + 1 has n decimals,
    // as Waehrungsformat expects.
    const QString basis = QString(14, u'#') + u'0';
    m.Waehrungsformate[0] = QStringLiteral("Standard");
    for (int n = 0; n <= 4; ++n) m.Waehrungsformate[static_cast<size_t>(n + 1)] = basis + nullen(n);

    // Reads the separators from a formatted sample: in "9.999,99" position 1 is the thousands
    // separator and position 5 the decimal one. If the sample is too short, the German characters
    // are used.
    const QString probe = vb::Format(Variant(9999.99), QStringLiteral("#,###.00"));
    m.Dezimaltrennzeichen = probe.size() >= 6 ? probe.mid(5, 1) : QStringLiteral(",");
    m.Tausendertrennzeichen = probe.size() >= 2 ? probe.mid(1, 1) : QStringLiteral(".");
    m.Datumsformat = KurzesDatumsformat();
}
