/*
 * Finalises bookings of a year or month in the journal and carries a year's balances forward.
 * BuchungenBedingung builds the WHERE text, OffeneBuchungenBedingung narrows it to open rows, and
 * BuchungenFestschreiben runs one UPDATE with the text it is given. SaldenVortragen works apart
 * from these: it reads the old year's Kontenwerte account by account and writes the following
 * year's rows inside a transaction. The journal work goes to BuchungsDatenbank(), the balances to
 * the client's MandantDatenbank. A vb::Fehler from the database work ends in a message and an
 * empty or false result.
 */
#include "maintenance/Jahresabschluss.h"

#include <array>
#include <sqlite3.h>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "posting/Abfrage.h"
#include "posting/Historie.h"
#include "posting/KontenSql.h"
#include "posting/Rohsql.h"
#include "platform/dao/DaoError.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QChar CR(13);

// Quoted column name for month 1 to 12, ready to be put into raw SQL.
QByteArray monatsspalte(int monat, bool haben) {
    return rohsql::Bezeichner(haben ? HabenSpalte(int16_t(monat)) : SollSpalte(int16_t(monat)));
}

// An amount of the old year in ten-thousandths; Null is no amount. A value
// that is no amount stops the run.
std::optional<int64_t> betrag(const dao::Anweisung& a, int spalte) {
    // An integer column already holds ten-thousandths and is taken as stored, so 12500 means 1.25.
    // Other types go through CCur first, so a REAL 1.25 also ends up as 12500.
    sqlite3_stmt* s = a.handle();
    switch (sqlite3_column_type(s, spalte)) {
    case SQLITE_NULL: return std::nullopt;
    case SQLITE_INTEGER: return sqlite3_column_int64(s, spalte);
    default: return vb::CCur(a.Spalte(spalte)).roh();
    }
}

// Null and Empty count as not entered by hand; CBool sees only real values.
bool manuell(const vb::Variant& v) { return !v.istNull() && !v.istEmpty() && vb::CBool(v); }

}  // namespace

namespace {

// A linked Morbek journal need not have the placeholder mark.
bool mitPlatzhaltern(const dao::Database& db) {
    // Starts as true, so that a lookup that fails leaves the filter in the condition instead of
    // dropping it unnoticed.
    bool ja = true;
    vb::FehlerUebergehen([&] { ja = db.TableDefs(QStringLiteral("Journal")).Fields().Enthaelt(QStringLiteral("Neubuchung")); });
    return ja;
}

}  // namespace

QString BuchungenBedingung(int16_t jahr, int16_t monat) {
    // The voucher date's year (and month) as a range, so that the index on
    // Belegdatum serves; a time of day still counts to its day.
    const double von = vb::DateSerial(jahr, monat > 0 ? monat : 1, 1);
    // The upper bound is the first day after the period and is itself excluded. DateSerial carries
    // month 13 into the next year: 2023 with month 12 gives 1 January 2024, the same bound as for
    // the whole year.
    const double bis = monat > 0 ? vb::DateSerial(jahr, monat + 1, 1) : vb::DateSerial(jahr + 1, 1, 1);
    QString b = QStringLiteral("(Belegdatum >= ") + SqlDatum(vb::Variant::Datum(von)) + QStringLiteral(") AND (Belegdatum < ") +
                SqlDatum(vb::Variant::Datum(bis)) + u')';
    // Nz turns a Null mark into False, so rows without a mark count as real bookings.
    if (mitPlatzhaltern(BuchungsDatenbank())) b += QStringLiteral(" AND (Not Nz(Neubuchung, False))");
    if (AktiverMandant().Direktverbindung) b += QStringLiteral(" AND (TaldrinBuchung = True)");
    return b;
}

QString OffeneBuchungenBedingung(int16_t jahr, int16_t monat) {
    // IsDate gives False for Null, so a row without a finalising date counts as open.
    return BuchungenBedingung(jahr, monat) + QStringLiteral(" AND (Not Isdate(Festschreibungsdatum))");
}

std::optional<int32_t> BuchungenFestschreiben(const QString& bedingung, int16_t jahr, int16_t monat) {
    dao::Database& db = BuchungsDatenbank();
    QString sql = QStringLiteral("UPDATE Journal SET Festschreibungsdatum = Date()");
    if (AktiverMandant().Direktverbindung) sql += QStringLiteral(", StapelNr = -1");
    sql += QStringLiteral(" WHERE ") + bedingung;
    int32_t n = 0;
    try {
        db.Execute(sql, dao::dbFailOnError);
        // Read directly after Execute, because the count belongs to the last statement run on db.
        n = int32_t(db.RecordsAffected());
    } catch (const vb::Fehler& e) {
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Festschreiben der Buchungen!"), e), knopf::vbOKOnly);
        // An empty result means failure; a run that finds no booking returns 0 and is still
        // logged.
        return std::nullopt;
    }
    if (monat == 0) {
        AktionProtokollieren(QStringLiteral("Festschreibung durchgeführt beim Jahreswechsel"),
                             QStringLiteral("Jahr: ") + QString::number(jahr) + QStringLiteral(" für ") +
                                 QString::number(n) + QStringLiteral(" Buchungen"));
    } else {
        AktionProtokollieren(QStringLiteral("Festschreibung durchgeführt"),
                             QStringLiteral("Jahr: ") + QString::number(jahr) + QStringLiteral(" Monat: ") +
                                 QString::number(monat) + QStringLiteral(" für ") + QString::number(n) +
                                 QStringLiteral(" Buchungen"));
        Meldung(QStringLiteral("Es wurden ") + QString::number(n) + QStringLiteral(" Buchungen erfolgreich festgeschrieben."),
                knopf::vbOKOnly);
    }
    return n;
}

bool SaldenVortragen(int16_t jahr, const std::function<void()>& monatssperrenSpeichern) {
    Hilfetext(QStringLiteral("Bitte warten! Saldierung läuft..."));
    Sanduhr(true);
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.MandantDatenbank;
    const int16_t neu = int16_t(jahr + 1);
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        // May be empty. It runs inside the transaction, so a vb::Fehler from it ends the call
        // before any balance is touched.
        if (monatssperrenSpeichern) monatssperrenSpeichern();

        const QByteArray kw = rohsql::Tabelle(db, QStringLiteral("Kontenwerte"));
        const QByteArray konten = rohsql::Tabelle(db, QStringLiteral("Konten"));
        // Kontoart <> 'B' is not true for Null, and the reading below asks for 'B', so an account
        // without a Kontoart is neither cleared nor carried.
        db.SqliteAusfuehren("UPDATE " + kw + " SET ABSoll = 0, ABHaben = 0 WHERE Buchungsjahr = ?1 AND EXISTS (SELECT 1 FROM " +
                                konten + " k WHERE k.KontoNr = " + kw + ".KontoNr AND k.Kontoart <> 'B')",
                            {vb::Variant(neu)});

        // Fixes the column order the loop relies on: column 0 is KontoNr, then come the opening
        // pair and twelve month pairs, Soll before Haben in each, 26 amounts in all.
        QByteArray werte = "kw.ABSoll, kw.ABHaben";
        for (int mo = 1; mo <= 12; ++mo) werte += ", kw." + monatsspalte(mo, false) + ", kw." + monatsspalte(mo, true);
        dao::Anweisung lesen(db, "SELECT kw.KontoNr, " + werte + " FROM " + kw + " kw JOIN " + konten +
                                     " k ON k.KontoNr = kw.KontoNr WHERE kw.Buchungsjahr = ?1 AND k.Kontoart = 'B'");
        dao::Anweisung folgejahr(db, "SELECT ManuellerABWert FROM " + kw + " WHERE KontoNr = ?1 AND Buchungsjahr = ?2");
        // Both writing statements number their parameters alike (account, year, Soll, Haben), so
        // that one set of bindings serves either.
        dao::Anweisung anlegen(db, "INSERT INTO " + kw +
                                       " (KontoNr, Buchungsjahr, ABSoll, ABHaben, ManuellerABWert) VALUES (?1, ?2, ?3, ?4, 0)");
        dao::Anweisung aendern(db, "UPDATE " + kw + " SET ABSoll = ?3, ABHaben = ?4 WHERE KontoNr = ?1 AND Buchungsjahr = ?2");
        lesen.Binden(1, vb::Variant(jahr));
        // The writes inside the loop touch only rows of the following year, which the reading
        // statement does not select, so they cannot feed back into it.
        while (lesen.Schritt()) {
            const vb::Variant konto = lesen.Spalte(0, dao::dbText);
            int64_t saldo = 0;
            bool bewegt = false;
            for (int i = 0; i < 26; ++i) {
                // Null is skipped and is no movement. Example: opening Soll 100.00, January Soll
                // 50.00 and January Haben 200.00 give 1000000 + 500000 - 2000000 = -500000, a
                // credit balance of 50.00.
                const std::optional<int64_t> b = betrag(lesen, 1 + i);
                if (!b) continue;
                // Kept apart from the balance: 100.00 in Soll and 100.00 in Haben leave saldo at
                // 0, yet the account was used and gets a new-year row.
                if (*b != 0) bewegt = true;
                // Soll columns add, Haben columns subtract.
                const bool ueberlauf = i % 2 == 0 ? __builtin_add_overflow(saldo, *b, &saldo)
                                                  : __builtin_sub_overflow(saldo, *b, &saldo);
                if (ueberlauf) throw vb::Fehler(6, QStringLiteral("Überlauf"));
            }
            folgejahr.Binden(1, konto);
            folgejahr.Binden(2, vb::Variant(neu));
            const bool vorhanden = folgejahr.Schritt();
            const bool vonHand = vorhanden && manuell(folgejahr.Spalte(0, dao::dbBoolean));
            // SQLite takes new bindings only after a reset, and the column must be read before it;
            // hence vonHand is fetched first.
            folgejahr.Zuruecksetzen();
            // Without movement a missing row stays missing; an existing one
            // loses an opening value the old year no longer gives.
            if (!vorhanden && saldo == 0 && !bewegt) continue;
            if (vonHand) continue;
            dao::Anweisung& a = vorhanden ? aendern : anlegen;
            a.Binden(1, konto);
            a.Binden(2, vb::Variant(neu));
            // Only one side gets an amount: the -500000 from above writes 0 to ABSoll and 50.00 to
            // ABHaben, and a balance of 0 writes 0 to both.
            a.Binden(3, vb::Variant(vb::Currency::ausRoh(saldo > 0 ? saldo : 0)), dao::dbCurrency);
            a.Binden(4, vb::Variant(vb::Currency::ausRoh(saldo < 0 ? -saldo : 0)), dao::dbCurrency);
            a.Schritt();
            a.Zuruecksetzen();
        }
        lesen.Zuruecksetzen();
        // An exception anywhere above skips this line, and t goes out of scope uncommitted before
        // the handler shows its message.
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        Sanduhr(false);
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Beim Saldieren sind Fehler aufgetreten!"), e) + CR + CR +
                    QStringLiteral("Das Buchungsjahr wird nicht erhöht!"),
                knopf::vbOKOnly);
        return false;
    }
    return true;
}
