/*
 * Deletes the active client's current booking year: its journal rows, and the account value rows
 * that hold nothing but postings. Finalised bookings and locked months each refuse the deletion
 * with a message, and then the user must confirm. The changes to Journal, JournalHistorie and
 * Kontenwerte run in one transaction that is committed at the end, so the monthly totals go
 * together with the bookings they came from. Account rows with budgets or opening values stay,
 * with their month columns set to zero.
 */
#include "posting/Buchungsjahr.h"

#include <QStringList>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Zeitraum.h"
#include "posting/Historie.h"
#include "posting/KontenSql.h"
#include "posting/Rohsql.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

const QString titel = QStringLiteral("Buchungsjahr löschen");

// Runs a query that yields one number, with parameter[0] bound to ?1, parameter[1] to ?2 and so
// on. The value is copied out before the statement is reset; Null counts as 0.
int64_t anzahl(dao::Database& db, const QByteArray& sql, const std::vector<Variant>& parameter) {
    dao::Anweisung a(db, sql);
    for (size_t i = 0; i < parameter.size(); ++i) a.Binden(static_cast<int>(i + 1), parameter[i]);
    a.Schritt();
    const Variant v = a.Spalte(0);
    a.Zuruecksetzen();
    return v.istNull() ? 0 : v.ganzWert();
}

// The condition of the account value rows that stay: anything the user
// entered for the year besides the postings.
QByteArray bleibtBedingung(dao::Database& db) {
    const dao::Felder felder = db.TableDefs(QStringLiteral("Kontenwerte")).Fields();
    QStringList spalten = {QStringLiteral("ABSoll"), QStringLiteral("ABHaben"), QStringLiteral("Budget"),
                           QStringLiteral("ManuellerABWert")};
    // Two digits with a leading zero: BudgetMonat01 to BudgetMonat12.
    for (int m = 1; m <= 12; ++m) spalten << QStringLiteral("BudgetMonat%1").arg(m, 2, 10, QChar(u'0'));
    QByteArray b;
    for (const QString& s : spalten) {
        // A column this client's table does not have is left out, since naming it would make the
        // SQL fail.
        if (!felder.Enthaelt(s)) continue;
        if (!b.isEmpty()) b += " OR ";
        // Without COALESCE a Null would make the comparison Null, and so its negation too: the row
        // would be neither zeroed nor deleted.
        b += "COALESCE(" + rohsql::Bezeichner(s) + ", 0) <> 0";
    }
    // The brackets let callers put AND or NOT before the whole OR chain. With no column found the
    // condition is 0, so no row stays.
    return b.isEmpty() ? QByteArray("0") : "(" + b + ")";
}

}  // namespace

// Returns true only after the commit; a refusal, a No or an error gives false. The checks that can
// refuse come before the question, so the user is not asked in vain.
bool BuchungsjahrLoeschen() {
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.MandantDatenbank;
    const int16_t jahr = m.AktuellesBuchungsjahr;
    const Variant beginn = Variant::Datum(vb::DateSerial(jahr, 1, 1));
    // Up to the end of 31 December, so that a booking with a time of day goes too.
    const Variant nachEnde = Variant::Datum(vb::DateSerial(jahr + 1, 1, 1));
    const QByteArray journal = rohsql::Tabelle(db, QStringLiteral("Journal"));
    // Shared by the count and both deletions, so they cover the same bookings; ?1 is beginn, ?2
    // nachEnde, which is itself excluded.
    const QByteArray imJahr = " WHERE Belegdatum >= ?1 AND Belegdatum < ?2";

    const auto festgeschriebene = [&] {
        return anzahl(db, "SELECT COUNT(*) FROM " + journal + imJahr + " AND Festschreibungsdatum IS NOT NULL",
                      {beginn, nachEnde});
    };
    try {
        if (const int64_t n = festgeschriebene(); n > 0) {
            Meldung(QStringLiteral("Das Buchungsjahr %1 enthält %2 festgeschriebene Buchungen und kann daher nicht "
                                   "gelöscht werden!")
                        .arg(jahr)
                        .arg(n),
                    knopf::vbOKOnly + knopf::vbExclamation, titel);
            return false;
        }
    } catch (const vb::Fehler& e) {
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Löschen des Buchungsjahres!"), e), knopf::vbOKOnly, titel);
        return false;
    }
    MonatssperrenLaden();
    QStringList gesperrt;
    // Index 0 is January, hence i + 1 for the name.
    for (int i = 0; i < 12; ++i)
        if (m.Monatssperren[static_cast<size_t>(i)]) gesperrt << vb::MonthName(i + 1);
    if (!gesperrt.isEmpty()) {
        Meldung(QStringLiteral("Im Buchungsjahr %1 sind Monate abgeschlossen (%2). Das Jahr kann daher nicht gelöscht "
                               "werden!")
                    .arg(jahr)
                    .arg(gesperrt.join(QStringLiteral(", "))),
                knopf::vbOKOnly + knopf::vbExclamation, titel);
        return false;
    }

    // No is the default button, so confirming by reflex deletes nothing.
    if (Meldung(QStringLiteral("Möchten Sie\r\rdas aktuelle Buchungsjahr: ") + QString::number(jahr) +
                    QStringLiteral("\rbeim aktuellen Mandanten: ") + QString::number(m.AktiveMandantNr) +
                    QStringLiteral("\r\rjetzt löschen?"),
                knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2, titel) != knopf::vbYes)
        return false;

    Sanduhr(true);
    Hilfetext(QStringLiteral("Bitte warten! Das Jahr wird gelöscht..."));
    ZeitraumSetzen(0);
    bool ok = true;
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        // Checked again inside the transaction: from here on no other
        // station can commit a finalisation before this deletion ends.
        if (const int64_t n = festgeschriebene(); n > 0)
            throw vb::Fehler(vb::vbUngueltigerAufruf,
                             QStringLiteral("Inzwischen wurden %1 Buchungen des Jahres festgeschrieben.").arg(n));
        if (m.GoBDProtokoll == 2) {
            // Every booking leaves its deletion copy.
            dao::Recordset rs = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
            rs.Index(QStringLiteral("Belegdatum"));
            rs.Seek(QStringLiteral(">="), std::vector<Variant>{beginn});
            const double ende = nachEnde.doubleWert();
            for (bool weiter = !rs.NoMatch(); weiter && !rs.Eof(); rs.MoveNext()) {
                const Variant datum = rs.Wert(QStringLiteral("Belegdatum"));
                if (datum.istNull() || vb::CDate(datum) >= ende) break;
                // The copy is taken from the current row, so it must come before Delete. A failure
                // throws past the commit instead of losing a booking without its copy.
                if (!JournalHistorieSpeichern({}, rs, true))
                    throw vb::Fehler(3022, QStringLiteral("Die Journalhistorie konnte nicht gespeichert werden."));
                rs.Delete();
            }
            rs.Close();
        } else {
            // Without history (no finalised booking is left for mode 1) a
            // deleted booking takes its copies with it.
            db.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(db, QStringLiteral("JournalHistorie")) +
                                    " WHERE LfdNr IN (SELECT LfdNr FROM " + journal + imJahr + ")",
                                {beginn, nachEnde});
            // Must follow the history deletion, whose subquery finds the LfdNr values in these
            // rows.
            db.SqliteAusfuehren("DELETE FROM " + journal + imJahr, {beginn, nachEnde});
        }
        const QByteArray kontenwerte = rohsql::Tabelle(db, QStringLiteral("Kontenwerte"));
        const QByteArray bleibt = bleibtBedingung(db);
        QByteArray nullen;
        for (int16_t mo = 1; mo <= 12; ++mo) {
            if (!nullen.isEmpty()) nullen += ", ";
            nullen += rohsql::Bezeichner(SollSpalte(mo)) + " = 0, " + rohsql::Bezeichner(HabenSpalte(mo)) + " = 0";
        }
        // This and the next statement split the year's rows by the same condition: a row with
        // Budget 500 is kept with its twelve Soll and Haben columns at 0, one with only zeros or
        // Nulls there is deleted.
        db.SqliteAusfuehren("UPDATE " + kontenwerte + " SET " + nullen + " WHERE Buchungsjahr = ?1 AND " + bleibt,
                            {Variant(jahr)});
        db.SqliteAusfuehren("DELETE FROM " + kontenwerte + " WHERE Buchungsjahr = ?1 AND NOT " + bleibt, {Variant(jahr)});
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        ok = false;
        // Before the message, so that the hourglass does not stay on while the user reads it.
        Sanduhr(false);
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Löschen des Buchungsjahres! Es wurde nichts gelöscht."), e),
                knopf::vbOKOnly, titel);
    }
    Sanduhr(false);
    Hilfetext(QString());
    return ok;
}
