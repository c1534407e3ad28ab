/*
 * Opens the one journal line that belongs to the caller's current row and hands it, with a few
 * values of that row, to the report loop. ReportSchleife calls back into the lambda in
 * BuchungsbelegDrucken, which opens the line afresh, fills the report variables and returns the
 * recordset to print. The small helpers absorb missing columns and unusable dates, so that such
 * gaps do not stop the voucher.
 */
#include "entry/Buchungsbeleg.h"

#include "core/Benutzerrechte.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "entry/Reportaufruf.h"
#include "platform/report/Wert.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/JournalSql.h"
#include "reports/ReportVariablen.h"

namespace {

const QChar CR(13);

// The running number of the caller's row, by its qualified name first.
long laufendeNummer(dao::Recordset& journal) {
    try {
        return vb::CLng(journal.Wert(QStringLiteral("Journal.LfdNr")));
    } catch (const vb::Fehler&) {
        // An error from this second attempt leaves the function; BuchungsbelegDrucken catches it
        // and shows it.
        return vb::CLng(journal.Wert(QStringLiteral("LfdNr")));
    }
}

vb::Variant feld(dao::Recordset& journal, const char* name) {
    try {
        return journal.Wert(QString::fromLatin1(name));
    } catch (const vb::Fehler&) {
        return vb::Variant::Null();
    }
}

// The date as the engine takes a day number: single precision, with the
// blank Str puts before a positive number.
vb::Variant tageszahl(const vb::Variant& datum) {
    try {
        if (datum.istNull() || datum.istEmpty()) return vb::Variant(QString());
        // 1 January 2024 is day 45292 and comes out as " 45292".
        return vb::Variant(vb::Str(vb::Variant(vb::CSng(vb::Variant(vb::CDate(datum))))));
    } catch (const vb::Fehler&) {
        return vb::Variant(QString());
    }
}

}  // namespace

void BuchungsbelegDrucken(dao::Recordset& Journal, QWidget* Fenster, const QFont* Schrift) {
    try {
        // Tested before the right, so an empty list ends without the rights message.
        if (!Journal.istOffen() || (Journal.Bof() && Journal.Eof())) return;
    } catch (const vb::Fehler&) {
        return;
    }
    if (!BenutzerrechtPruefen(70)) return;
    const QFont schrift = Schrift ? *Schrift : Optionen().ProgrammSchrift;
    dao::Recordset beleg;
    ReportSchleife(QStringLiteral("Journal"), 3, schrift, Fenster, [&](ReportVariablen& v) -> dao::Recordset* {
        // beleg lives outside the lambda because its address is returned; a repeated pass closes
        // the previous result first.
        if (beleg.istOffen()) beleg.Close();
        // Declared outside the try block so that the message can show the text as far as it was
        // built.
        QString sql = JournalSql(2);
        try {
            sql += QStringLiteral(" WHERE Journal.Lfdnr = ") + QString::number(laufendeNummer(Journal));
            beleg = BuchungsDatenbank().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
        } catch (const vb::Fehler& e) {
            Meldung(QStringLiteral("Fehler beim Ermitteln des Ausgabebeleges!") + CR + CR + QStringLiteral("Nr: ") +
                        QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") + e.Beschreibung() + CR +
                        sql,
                    knopf::vbOKOnly);
            return nullptr;
        }
        VariableAnhaengen(v, QStringLiteral("Buchungsbeleg.BelegNr"), feld(Journal, "Belegnummer"), report::TypText);
        VariableAnhaengen(v, QStringLiteral("Buchungsbeleg.IdentNr"), feld(Journal, "Identnummer"), report::TypText);
        VariableAnhaengen(v, QStringLiteral("Buchungsbeleg.Belegdatum"), tageszahl(feld(Journal, "Belegdatum")),
                          report::TypDatum);
        MandantVariablenSetzen(v);
        return &beleg;
    });
    try {
        if (beleg.istOffen()) beleg.Close();
    } catch (const vb::Fehler&) {
    }
}
