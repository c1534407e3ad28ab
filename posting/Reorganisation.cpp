/*
 * Rebuilds the month totals of Kontenwerte from the journal: the month columns go to 0, the
 * bookings are posted again, accounts that are missing are created, and over all years the closing
 * balances can be carried forward. Buchungsreorganisation does this with questions and messages,
 * committing the reposting before the later steps run in transactions of their own.
 * BuchungsreorganisationStill does it in one transaction and throws on failure. Both share the
 * helpers ending in Still, which rely on the caller's transaction and throw instead of showing
 * anything.
 */
#include "posting/Reorganisation.h"

#include <QStringList>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include "core/Mandant.h"
#include "core/MandantExklusiv.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "core/Zeitraum.h"
#include "platform/vb/Fehler.h"
#include "posting/Buchen.h"
#include "posting/Historie.h"
#include "posting/KontenSql.h"
#include "posting/Rohsql.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

using vb::Variant;

const QString titel = QStringLiteral("Buchungs-Reorganisation");

QString monatsSpalte(int monat, bool haben) {
    return haben ? HabenSpalte(static_cast<int16_t>(monat)) : SollSpalte(static_cast<int16_t>(monat));
}

// All 24 month columns as "a = 0, b = 0, ...".
QByteArray monateNull() {
    // ABSoll and ABHaben are not in the list, so setting the months to 0 keeps the opening
    // balances.
    QByteArray s;
    for (int mo = 1; mo <= 12; ++mo)
        for (bool haben : {false, true}) {
            if (!s.isEmpty()) s += ", ";
            s += rohsql::Bezeichner(monatsSpalte(mo, haben)) + " = 0";
        }
    return s;
}

// The first failure of the running reorganisation, for its caller.
vb::ErrObjekt& ersterFehler() {
    // One object shared by all steps; Buchungsreorganisation clears it at its start, otherwise an
    // error of an earlier run would be passed on.
    static vb::ErrObjekt e;
    return e;
}
void fehlerMerken(long nummer, const QString& text) {
    // Later errors are often consequences of the first, so they do not replace it.
    if (ersterFehler()) return;
    ersterFehler().Number = nummer;
    ersterFehler().Description = text;
}

void fehlerMelden(const QString& satz, const vb::Fehler& e) {
    fehlerMerken(e.Nummer(), e.Beschreibung());
    Meldung(rohsql::Fehlerzeilen(satz, e), knopf::vbOKOnly);
}

// True means refused: the message has been shown and the error noted, and the caller just has to
// return. The check comes before any change to the data.
bool refusedWegenAnderer(const QString& satz) {
    QString wer;
    if (AndereArbeitsplaetze(&wer) == 0) return false;
    fehlerMerken(5, satz);
    Meldung(AndereArbeitsplaetzeText(satz, wer), knopf::vbOKOnly + knopf::vbExclamation, titel);
    return true;
}

// --- Totals of the journal ----------------------------------------------------

// A journal row of the query below as the posting reads a booking.
class JournalZeile : public BuchungsZeile {
public:
    // Keeps a reference, so the statement must outlive this object. Values come from the
    // statement's current row, which lets one object serve the whole loop.
    explicit JournalZeile(const dao::Anweisung& a) : m_a(a) {}
    bool Spaltenwert(const QString& spalte, Variant& wert) const override {
        // The posting asks for the columns in their order: try the next one first.
        const std::vector<Spalte>& s = spalten();
        // After Brutto, Netto is tried first and one comparison is enough. A name out of order is
        // searched for in the whole list, and the guess goes on from there.
        size_t i = m_naechste < s.size() && s[m_naechste].name == spalte ? m_naechste : s.size();
        for (size_t j = 0; i == s.size() && j < s.size(); ++j)
            if (s[j].name == spalte) i = j;
        // An unknown column leaves wert untouched; the caller learns it from the result.
        if (i == s.size()) return false;
        // After the last column the guess returns to the first, ready for the next booking.
        m_naechste = i + 1 == s.size() ? 0 : i + 1;
        wert = s[i].typ == dao::dbText ? kontoText(s[i].position) : m_a.Spalte(s[i].position, s[i].typ);
        return true;
    }

    struct Spalte {
        QString name;
        int position;
        int typ;
    };
    // The positions are those of the SELECT in journalVerbuchen; a column added or moved there has
    // to be changed here too.
    static const std::vector<Spalte>& spalten() {
        static const std::vector<Spalte> s = {
            {QStringLiteral("LfdNr"), 0, dao::dbLong},           {QStringLiteral("EA"), 1, dao::dbBoolean},
            {QStringLiteral("Brutto"), 2, dao::dbCurrency},      {QStringLiteral("Netto"), 3, dao::dbCurrency},
            {QStringLiteral("UStBetrag"), 4, dao::dbCurrency},   {QStringLiteral("Ausgangskonto"), 5, dao::dbText},
            {QStringLiteral("Gegenkonto"), 6, dao::dbText},      {QStringLiteral("UStKonto"), 7, dao::dbText},
            {QStringLiteral("Belegdatum"), 8, dao::dbDate},
        };
        return s;
    }

private:
    // A journal names few accounts many times: each number's text is made once.
    Variant kontoText(int position) const {
        sqlite3_stmt* st = m_a.handle();
        // Null and values not stored as text take the ordinary way and are not kept.
        if (sqlite3_column_type(st, position) != SQLITE_TEXT) return m_a.Spalte(position, dao::dbText);
        const char* daten = reinterpret_cast<const char*>(sqlite3_column_text(st, position));
        // The byte count is asked for after the text, because fetching the text may convert it and
        // change the length.
        const auto laenge = static_cast<size_t>(sqlite3_column_bytes(st, position));
        // The bytes are copied into the key, as SQLite's pointer does not outlast the next step.
        // An entry that is already there is returned without decoding the text again.
        auto [it, neu] = m_konten.try_emplace(std::string(daten ? daten : "", laenge));
        if (neu) it->second = Variant(QString::fromUtf8(it->first.data(), static_cast<qsizetype>(it->first.size())));
        return it->second;
    }

    const dao::Anweisung& m_a;
    mutable size_t m_naechste = 0;
    mutable std::unordered_map<std::string, Variant> m_konten;
};

// Posts the bookings of the range into the month columns, which are 0 there,
// summed per account row and each row written once; returns the running
// numbers of the bookings that cannot be posted.
std::vector<int32_t> journalVerbuchen(dao::Database& db, const std::optional<std::pair<double, double>>& bereich) {
    QByteArray sql = "SELECT LfdNr, EA, Brutto, Netto, UStBetrag, Ausgangskonto, Gegenkonto, UStKonto, Belegdatum FROM " +
                     rohsql::Tabelle(db, QStringLiteral("Journal"));
    // The upper end is excluded, so the caller passes the start of the day after the last one.
    if (bereich) sql += " WHERE Belegdatum >= ?1 AND Belegdatum < ?2";
    // The running order also puts the list of faulty bookings in ascending order.
    sql += " ORDER BY LfdNr";
    dao::Anweisung a(db, sql);
    if (bereich) {
        a.Binden(1, Variant::Datum(bereich->first));
        a.Binden(2, Variant::Datum(bereich->second));
    }
    const JournalZeile zeile(a);
    Sammelbuchung sammel;
    std::vector<int32_t> fehlerhaft;
    bool erste = true;
    while (a.Schritt()) {
        // The status text changes once the first row has arrived; an empty journal leaves it as it
        // was.
        if (erste) {
            erste = false;
            Hilfetext(QStringLiteral("Bitte warten! Die Buchungen werden neu verbucht..."));
        }
        BuchungsWerteFeld werte;
        // The 2 is the element of werte that is filled, the same one whose LfdNr is read below.
        BuchungswerteMerken(2, werte, zeile);
        // A booking that cannot be posted is noted and the loop goes on; it does not end the run.
        if (!sammel.Hinzufuegen(werte)) fehlerhaft.push_back(werte[2].LfdNr);
    }
    vb::ErrObjekt e;
    // A failure to write the sums is thrown, so that the caller's transaction takes back the
    // zeroed columns as well.
    if (!sammel.Abschliessen(false, &e)) throw vb::Fehler(e.Number, e.Description);
    return fehlerhaft;
}

// A text that can be read as a date counts too, so a finalising date stored as text also protects
// its booking.
bool hatDatum(const Variant& v) {
    if (v.istNull() || v.istEmpty()) return false;
    return v.istDatum() || (v.istText() && vb::IsDate(v));
}

// Removes the faulty bookings through the history; finalised ones stay.
void fehlerhafteEntfernen(dao::Database& db, const std::vector<int32_t>& nummern, std::vector<int32_t>& entfernt,
                          std::vector<int32_t>& behalten) {
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
    // Seek works on the current index, so it has to be chosen first.
    rs.Index(QStringLiteral("PrimaryKey"));
    for (int32_t nr : nummern) {
        try {
            rs.Seek(QStringLiteral("="), std::vector<Variant>{Variant(nr)});
            // A booking no longer in the journal appears in neither list.
            if (rs.NoMatch()) continue;
            // The date is tested first, so a finalised booking gets no history copy. The booking
            // is deleted only after its copy was stored.
            if (hatDatum(rs.Wert(QStringLiteral("Festschreibungsdatum"))) || !JournalHistorieSpeichern({}, rs, true)) {
                behalten.push_back(nr);
                continue;
            }
            rs.Delete();
            entfernt.push_back(nr);
        } catch (const vb::Fehler&) {
            // An error with one booking keeps that booking and lets the loop continue.
            behalten.push_back(nr);
        }
    }
    rs.Close();
}

QString nummernListe(const std::vector<int32_t>& n) {
    QStringList l;
    // Keeps the message readable: of 45 numbers the first 30 are named, followed by "...".
    for (size_t i = 0; i < n.size() && i < 30; ++i) l << QString::number(n[i]);
    if (n.size() > 30) l << QStringLiteral("...");
    return l.join(QStringLiteral(", "));
}

// --- Missing accounts and opening balances ------------------------------------

// Creates an account for every account number that has month values but no
// account, inside the caller's transaction; returns how many it created.
int fehlkontenStill(dao::Database& db) {
    std::vector<QString> fehlend;
    {
        // The numbers are collected in a block of their own, so the reading statement is finished
        // before rows are added to Konten.
        const QByteArray kw = rohsql::Tabelle(db, QStringLiteral("Kontenwerte"));
        dao::Anweisung a(db, "SELECT DISTINCT kw.KontoNr FROM " + kw + " kw WHERE kw.KontoNr IS NOT NULL AND NOT EXISTS "
                             "(SELECT 1 FROM " + rohsql::Tabelle(db, QStringLiteral("Konten")) +
                                 " k WHERE k.KontoNr = kw.KontoNr)");
        while (a.Schritt()) fehlend.push_back(vb::CStr(a.Spalte(0, dao::dbText)));
    }
    if (fehlend.empty()) return 0;
    Hilfetext(QStringLiteral("Bitte warten! Fehlkonten werden angelegt..."));
    MandantZustand& m = AktiverMandant();
    int angelegt = 0;
    std::optional<vb::Fehler> ersterFehler;
    // The client's recordset is used when it is open; otherwise one is opened for this step.
    dao::Recordset konten = m.KontenRecordset.istOffen() ? m.KontenRecordset
                                                         : db.OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable);
    for (const QString& nr : fehlend) {
        try {
            konten.AddNew();
            konten.SetzeWert(QStringLiteral("KontoNr"), Variant(nr));
            konten.SetzeWert(QStringLiteral("Bezeichnung"), Variant(QStringLiteral("<Fehl-Konto Reorg-Lauf>")));
            // "B" is the kind that the carry-forward selects, so a created account takes part in
            // it.
            konten.SetzeWert(QStringLiteral("Kontoart"), Variant(QStringLiteral("B")));
            konten.Update();
            ++angelegt;
        } catch (const vb::Fehler& e) {
            // Without the cancel the next AddNew would meet a row still being added. The remaining
            // accounts are tried as well, but the first error is thrown at the end.
            try {
                if (konten.EditMode() != dao::dbEditNone) konten.CancelUpdate();
            } catch (const vb::Fehler&) {
            }
            if (!ersterFehler) ersterFehler = e;
        }
    }
    // An account left out keeps totals that no chart shows: the step
    // failed, and its caller undoes the run.
    if (ersterFehler) throw *ersterFehler;
    return angelegt;
}

void fehlkontenMelden(int angelegt) {
    if (angelegt > 0)
        Meldung(QStringLiteral("Achtung! Es wurden ") + QString::number(angelegt) +
                    QStringLiteral(" Fehlkonten neu angelegt!"),
                knopf::vbOKOnly);
}

// The message with the count comes after the commit, so it does not announce accounts that a
// failure took back. True also when nothing was missing.
bool fehlkontenAnlegen(dao::Database& db) {
    int angelegt = 0;
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        angelegt = fehlkontenStill(db);
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        fehlerMelden(QStringLiteral("Fehler beim Anlegen der Fehlkonten!"), e);
        return false;
    }
    fehlkontenMelden(angelegt);
    return true;
}

// The carry-forward sums one account's year here, in the raw integer units of Currency. gueltig
// turns false when the sum leaves the 64-bit range.
struct Saldozeile {
    QString konto;
    int64_t saldo = 0;
    bool werte = false;  // any of the 26 values other than 0
    bool gueltig = true;
};

// The first and last year of the journal's voucher dates, when they differ.
std::optional<std::pair<int, int>> saldierjahre(dao::Database& db) {
    const QByteArray journal = rohsql::Tabelle(db, QStringLiteral("Journal"));
    std::optional<int> erstes, letztes;
    {
        // Two subqueries: each is one step on the date index, where MIN and
        // MAX of one SELECT would read the whole journal.
        dao::Anweisung a(db, "SELECT (SELECT MIN(Belegdatum) FROM " + journal + "), (SELECT MAX(Belegdatum) FROM " +
                                 journal + ")");
        if (a.Schritt()) {
            // With an empty journal there is no date to convert; the error is passed over and the
            // year stays unset.
            vb::FehlerUebergehen([&] { erstes = vb::Year(vb::CDate(a.Spalte(0, dao::dbDate))); });
            vb::FehlerUebergehen([&] { letztes = vb::Year(vb::CDate(a.Spalte(1, dao::dbDate))); });
            a.Zuruecksetzen();
        }
    }
    // With one year, or none, there is no following year to carry into.
    if (!erstes || !letztes || *erstes >= *letztes) return std::nullopt;
    return std::make_pair(*erstes, *letztes);
}

// Carries the closing balances of the balance accounts into the opening
// values of the following years, inside the caller's transaction.
void anfangsbestaendeStill(dao::Database& db, int erstes, int letztes);

// No range to carry and the answer "no" both give true, as neither is a failure; false is kept for
// an error.
bool anfangsbestaendeSaldieren(dao::Database& db) {
    const auto jahre = saldierjahre(db);
    if (!jahre) return true;
    // For a journal from 2021 to 2023 the question names 2022 to 2023, the years whose opening
    // values are written.
    if (Meldung(QStringLiteral("Sollen die Anfangsbestände der Konten neu saldiert werden?\r\rBearbeitet werden die Jahre: ") +
                    QString::number(jahre->first + 1) + QStringLiteral(" bis: ") + QString::number(jahre->second),
                knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2,
                QStringLiteral("Kontensaldierung")) != knopf::vbYes)
        return true;
    Hilfetext(QStringLiteral("Bitte warten! Die Saldierungskonten werden neu saldiert..."));
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        anfangsbestaendeStill(db, jahre->first, jahre->second);
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        fehlerMelden(QStringLiteral("Fehler beim Saldieren der Anfangsbestände!"), e);
        return false;
    }
    return true;
}

// Works upwards through the years, because the opening value written for one year is part of the
// next year's balance. Opening 100, Soll 50 and Haben 30 in 2021 give 120 for 2022; another 10
// Soll there gives 130 for 2023. In reverse order the 50 and 30 would never reach 2023.
void anfangsbestaendeStill(dao::Database& db, int erstes, int letztes) {
    const QByteArray kw = rohsql::Tabelle(db, QStringLiteral("Kontenwerte"));
    // Soll and Haben alternate from the first column on; the sign test on i % 2 below depends on
    // this order.
    QByteArray werte = "ABSoll, ABHaben";
    for (int mo = 1; mo <= 12; ++mo)
        werte += ", " + rohsql::Bezeichner(monatsSpalte(mo, false)) + ", " + rohsql::Bezeichner(monatsSpalte(mo, true));
    {
        // Restricted to accounts of kind "B" that exist in Konten; the other kinds start the year
        // without a carried balance.
        dao::Anweisung lesen(db, "SELECT kw.KontoNr, " + werte + " FROM " + kw +
                                     " kw WHERE kw.Buchungsjahr = ?1 AND EXISTS (SELECT 1 FROM " +
                                     rohsql::Tabelle(db, QStringLiteral("Konten")) +
                                     " k WHERE k.KontoNr = kw.KontoNr AND k.Kontoart = 'B')");
        dao::Anweisung folgejahr(db, "SELECT ManuellerABWert FROM " + kw + " WHERE KontoNr = ?1 AND Buchungsjahr = ?2");
        // A new row gets its months as 0, as every row has them after the
        // reposting, so that the next run finds it unchanged.
        QByteArray monate, nullen;
        for (int mo = 1; mo <= 12; ++mo)
            for (bool haben : {false, true}) {
                monate += ", " + rohsql::Bezeichner(monatsSpalte(mo, haben));
                nullen += ", 0";
            }
        dao::Anweisung neu(db, "INSERT INTO " + kw + " (KontoNr, Buchungsjahr, ABSoll, ABHaben" + monate +
                                   ") VALUES (?1, ?2, ?3, ?4" + nullen + ")");
        // Changes the two opening columns alone; the month totals just reposted stay as they are.
        dao::Anweisung aendern(db, "UPDATE " + kw + " SET ABSoll = ?3, ABHaben = ?4 WHERE KontoNr = ?1 AND Buchungsjahr = ?2");
        for (int jahr = erstes; jahr < letztes; ++jahr) {
            // The year's rows are read completely before writing starts, since reading and writing
            // concern the same table.
            std::vector<Saldozeile> zeilen;
            lesen.Binden(1, Variant(static_cast<int16_t>(jahr)));
            while (lesen.Schritt()) {
                Saldozeile z;
                vb::FehlerUebergehen([&] { z.konto = vb::CStr(lesen.Spalte(0, dao::dbText)); });
                // 26 values: the two opening columns and twelve months with two columns each.
                for (int i = 0; i < 26; ++i) {
                    const Variant v = lesen.Spalte(1 + i, dao::dbCurrency);
                    if (v.istNull()) continue;
                    int64_t r = 0;
                    vb::FehlerUebergehen([&] { r = vb::CCur(v).roh(); });
                    if (r != 0) z.werte = true;
                    // Soll columns add, Haben columns subtract.
                    const bool ok = i % 2 == 0 ? !__builtin_add_overflow(z.saldo, r, &z.saldo)
                                               : !__builtin_sub_overflow(z.saldo, r, &z.saldo);
                    // Once a sum has overflowed the row stays invalid, whatever later values
                    // bring.
                    z.gueltig = z.gueltig && ok;
                }
                if (!z.konto.isEmpty()) zeilen.push_back(z);
            }
            // Ends the read and frees the statement for binding the next year.
            lesen.Zuruecksetzen();
            const int16_t naechstes = static_cast<int16_t>(jahr + 1);
            for (const Saldozeile& z : zeilen) {
                if (!z.gueltig) continue;  // a balance that cannot be stored is skipped
                try {
                    folgejahr.Binden(1, Variant(z.konto));
                    folgejahr.Binden(2, Variant(naechstes));
                    const bool vorhanden = folgejahr.Schritt();
                    bool manuell = false;
                    if (vorhanden) {
                        const Variant v = folgejahr.Spalte(0, dao::dbBoolean);
                        manuell = !v.istNull() && vb::CBool(v);
                    }
                    folgejahr.Zuruecksetzen();
                    // An opening value entered by hand is kept, and the next year's balance is
                    // then built on it.
                    if (manuell) continue;
                    // An account whose movements cancel out gets 0 and 0, while one without any
                    // value gets Null in a new row.
                    const bool setzen = z.saldo != 0 || z.werte;
                    // The balance goes to one side, without a sign: -80 becomes ABSoll 0 and
                    // ABHaben 80.
                    const Variant soll = setzen ? Variant(vb::Currency::ausRoh(z.saldo > 0 ? z.saldo : 0)) : Variant::Null();
                    const Variant haben =
                        setzen ? Variant(vb::Currency::ausRoh(z.saldo < 0 ? -z.saldo : 0)) : Variant::Null();
                    // An existing row is not touched when the year before had no values to carry.
                    if (vorhanden && !setzen) continue;
                    dao::Anweisung& a = vorhanden ? aendern : neu;
                    // Both statements number account, year, Soll and Haben alike, so the same
                    // binding serves insert and update.
                    a.Binden(1, Variant(z.konto));
                    a.Binden(2, Variant(naechstes));
                    a.Binden(3, soll, dao::dbCurrency);
                    a.Binden(4, haben, dao::dbCurrency);
                    a.Schritt();
                    a.Zuruecksetzen();
                } catch (const vb::Fehler&) {
                    // A row that cannot be written fails the step: its
                    // caller undoes the carry-forward and reports it.
                    folgejahr.Zuruecksetzen();
                    throw;
                }
            }
        }
    }
}

// The error numbers taken to mean that someone else holds the row. NeubuchungenEntfernen passes
// over these and lets any other error end its run.
bool sperrfehler(long n) { return n == 3260 || n == 3186 || n == 3187 || n == 3188 || n == 3218 || n == 3197; }

}  // namespace

// Three openers mean two other workstations. 0 also when the client database is not open. wer is
// filled only when the result is above 0.
int AndereArbeitsplaetze(QString* wer) {
    const MandantZustand& m = AktiverMandant();
    if (!m.MandantDatenbank.istOffen()) return 0;
    const QString pfad = m.MandantDatenbank.Name();
    // The own handle of the client database is one of the openers.
    const int andere = dao::mehrplatz::Oeffner(pfad) - 1;
    if (andere <= 0) return 0;
    if (wer) *wer = AndereStationen(pfad);
    return andere;
}

// Shows nothing and does not throw vb::Fehler: the outcome is in the result, so both the dialog
// route and the silent one can use it.
Reparaturergebnis NeubuchungenEntfernen(dao::Database& db, bool direktverbindung) {
    Reparaturergebnis r;
    QString sql = QStringLiteral("SELECT * FROM Journal WHERE Neubuchung = True");
    // With the direct link the deletion is limited to placeholders marked TaldrinBuchung; the
    // others are left alone.
    if (direktverbindung) sql += QStringLiteral(" AND TaldrinBuchung = True");
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        // Two passes: the free rows are collected first and deleted after the recordset is gone,
        // so the deletion does not disturb the walk through it.
        std::vector<int32_t> frei;
        {
            dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenDynaset, 0, dao::dbPessimistic);
            for (; !rs.Eof(); rs.MoveNext()) {
                // A placeholder that a live station (this one's booking mask
                // too) holds locked is an entry being typed: it stays. The
                // lock taken here lasts to the commit.
                try {
                    rs.Edit();
                    rs.CancelUpdate();
                } catch (const vb::Fehler& e) {
                    if (!sperrfehler(e.Nummer())) throw;
                    ++r.belegt;
                    continue;
                }
                frei.push_back(vb::CLng(rs.Wert(QStringLiteral("LfdNr"))));
            }
        }
        for (int32_t nr : frei) {
            // Neubuchung is tested again in the statement itself, so that a row no longer marked
            // as a placeholder is not deleted.
            db.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(db, QStringLiteral("Journal")) +
                                    " WHERE LfdNr = ?1 AND Neubuchung <> 0",
                                {Variant(nr)}, dao::dbFailOnError);
            ++r.entfernt;
        }
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        r.ok = false;
        // The deletions were undone with the transaction, so none may be reported.
        r.entfernt = 0;
        r.fehler.Number = e.Nummer();
        r.fehler.Description = e.Beschreibung();
    }
    return r;
}

// Two steps with a transaction each: unfinished entries, then Kontenwerte rows without an account.
// A failure in the first is shown and makes the result false, but the second still runs.
// Buchungsreorganisation calls this inside its own open transaction and can therefore undo both.
bool JournalBereinigen() {
    if (refusedWegenAnderer(QStringLiteral("Das Journal kann nur bereinigt werden, wenn kein anderer Arbeitsplatz mit dem "
                                           "Mandanten arbeitet.")))
        return false;
    dao::Database& db = AktiverMandant().MandantDatenbank;
    bool ok = true;
    Hilfetext(QStringLiteral("Bitte warten! Aus dem Journal werden nicht abgeschlossene Neubuchungen gelöscht..."));
    AktuelleOberflaeche().Ereignisse();
    const Reparaturergebnis r = NeubuchungenEntfernen(db, false);
    if (!r.ok) {
        ok = false;
        fehlerMelden(QStringLiteral("Fehler beim Löschen von nicht abschlossenen Neubuchungen!"),
                     vb::Fehler(r.fehler.Number, r.fehler.Description));
    }
    Hilfetext(QStringLiteral("Bitte warten! Kontenwerte und Konten werden geprüft..."));
    AktuelleOberflaeche().Ereignisse();
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        const QByteArray kw = rohsql::Tabelle(db, QStringLiteral("Kontenwerte"));
        // Done before the reposting, so that rows without an account found afterwards stem from
        // the bookings posted again and not from old leftovers.
        db.SqliteAusfuehren("DELETE FROM " + kw + " WHERE NOT EXISTS (SELECT 1 FROM " +
                            rohsql::Tabelle(db, QStringLiteral("Konten")) + " k WHERE k.KontoNr = " + kw + ".KontoNr)");
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        ok = false;
        fehlerMelden(QStringLiteral("Fehler beim Löschen von Kontenwerten für nicht vorhandene Konten!"), e);
    }
    return ok;
}

// True when the reposting was committed and the steps after it succeeded. False can still mean
// that the new totals are in place, if creating accounts or carrying balances failed. Faulty
// bookings alone do not make it false.
bool Buchungsreorganisation(bool mitRueckfrage, bool alleJahre, vb::ErrObjekt* fehler) {
    ersterFehler().Clear();
    // The destructor hands the first error to the caller on whichever return is taken, so new
    // returns need no code for it.
    struct Weitergeben {
        vb::ErrObjekt* ziel;
        ~Weitergeben() {
            if (ziel) *ziel = ersterFehler();
        }
    } weitergeben{fehler};
    MandantZustand& m = AktiverMandant();
    // Refused before anything is changed, and noted as an error so that a caller without a view of
    // the message knows the reason.
    if (m.Direktverbindung) {
        const QString satz = QStringLiteral("Bei eingeschalteter Direktverbindung zu Morbek benutzen Sie bitte die in "
                                            "Morbek vorhandene Funktion!");
        fehlerMerken(5, satz);
        Meldung(satz, knopf::vbOKOnly);
        return false;
    }
    const QString nurAllein =
        QStringLiteral("Die Buchungs-Reorganisation kann nur durchgeführt werden, wenn kein anderer Arbeitsplatz mit "
                       "dem Mandanten arbeitet.");
    if (refusedWegenAnderer(nurAllein)) return false;

    // Without questions faulty bookings are never removed, just listed at the end.
    bool entfernen = false;
    if (mitRueckfrage) {
        const int fragen = knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2;
        if (Meldung(QStringLiteral("Möchten Sie eine Buchungs-Reorganisation durchführen?\r\rDas Jahr ") +
                        QString::number(m.AktuellesBuchungsjahr) + QStringLiteral(" wird hiermit komplett neu verbucht!"),
                    fragen, titel) != knopf::vbYes) {
            // Declining counts as not carried out: the caller gets false together with an error
            // text.
            fehlerMerken(5, QStringLiteral("Die Buchungs-Reorganisation wurde nicht bestätigt."));
            return false;
        }
        entfernen = Meldung(QStringLiteral("Sollen fehlerhafte Buchungen entfernt werden?\r\rDie Entfernung erfolgt nur "
                                           "dann, wenn eine Konten-Verbuchung\rnicht möglich ist. Weitergehende Prüfungen "
                                           "der Buchungen\rerreichen Sie über die Buchungsprüfung/Einzelprüfung."),
                            fragen, titel) == knopf::vbYes;
        // Someone may have opened the client while the questions were open.
        if (refusedWegenAnderer(nurAllein)) return false;
    }

    dao::Database& db = m.MandantDatenbank;
    Sanduhr(true);
    Hilfetext(QStringLiteral("Bitte warten! Die Konten werden auf Null gesetzt..."));

    std::vector<int32_t> fehlerhaft, entfernt, behalten;
    bool neuVerbucht = false;
    bool schrittFehler = false;
    {
        // An optional, so that the transaction can be ended early; whether it still holds a value
        // tells the later blocks if the run goes on.
        std::optional<rohsql::Transaktion> t;
        try {
            t.emplace(rohsql::Arbeitsbereich());
            // The year is bound only when the statement has the placeholder for it; over all years
            // the list of values is empty.
            db.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(db, QStringLiteral("Kontenwerte")) + " SET " + monateNull() +
                                    (alleJahre ? QByteArray() : QByteArray(" WHERE Buchungsjahr = ?1")),
                                alleJahre ? std::vector<Variant>{} : std::vector<Variant>{Variant(m.AktuellesBuchungsjahr)});
        } catch (const vb::Fehler& e) {
            // With t empty the following blocks are skipped and the old totals stand again.
            if (t) t->Zuruecknehmen();
            t.reset();
            Sanduhr(false);
            fehlerMelden(QStringLiteral("Bei der Reparatur sind Fehler aufgetreten!"), e);
        }
        vb::ErrObjekt ergaenzen;
        // Evaluated from left to right: the currency step runs only after a successful clean-up.
        // Both work inside t, so resetting it takes back their changes too.
        if (t && !(JournalBereinigen() && JournalWaehrungErgaenzen(&ergaenzen))) {
            if (ergaenzen) fehlerMerken(ergaenzen.Number, ergaenzen.Description);
            // Shown already; nothing of the run stays.
            t.reset();
            schrittFehler = true;
        }
        if (t) {
            try {
                std::optional<std::pair<double, double>> bereich;
                if (!alleJahre) {
                    // Must come before the two dates are read. An end of 31 December 2023 becomes
                    // the excluded bound 1 January 2024.
                    ZeitraumSetzen(0);
                    // The whole last day, also a booking with a time of day.
                    bereich = std::make_pair(std::floor(m.ZeitraumBeginn), std::floor(m.ZeitraumEnde) + 1);
                }
                fehlerhaft = journalVerbuchen(db, bereich);
                // Part of the same transaction as the reposting. The removed bookings had been
                // refused by the posting, so the new totals need no correction.
                if (entfernen && !fehlerhaft.empty()) fehlerhafteEntfernen(db, fehlerhaft, entfernt, behalten);
                t->Festschreiben();
                neuVerbucht = true;
            } catch (const vb::Fehler& e) {
                t->Zuruecknehmen();
                // The bookings are back after the rollback; emptied lists keep the summary below
                // from reporting removals that no longer hold.
                fehlerhaft.clear();
                entfernt.clear();
                behalten.clear();
                Sanduhr(false);
                fehlerMelden(QStringLiteral("Bei der Reparatur sind Fehler aufgetreten!"), e);
            }
        }
    }

    if (neuVerbucht) {
        // Runs after the commit and in its own transaction: a failure here keeps the reposted
        // totals and shows in the return value alone.
        if (!fehlkontenAnlegen(db)) schrittFehler = true;
        // Needs the totals of all years and the accounts just created, so it is left out for a
        // single year or after a failed step.
        if (alleJahre && !schrittFehler && !anfangsbestaendeSaldieren(db)) schrittFehler = true;
    }

    Sanduhr(false);
    Hilfetext(QString());
    if (!fehlerhaft.empty()) {
        QString text = QStringLiteral("Es wurden ") + QString::number(fehlerhaft.size()) +
                       QStringLiteral(" fehlerhafte Buchungen festgestellt");
        // Three cases: nothing kept says "und entfernt"; with 5 faulty and 2 kept the text says
        // that 3 of them were removed and names both groups; without removal the numbers are just
        // listed.
        if (entfernen && behalten.empty()) {
            text += QStringLiteral(" und entfernt");
        } else if (entfernen) {
            text += QStringLiteral(", davon ") + QString::number(entfernt.size()) + QStringLiteral(" entfernt");
        }
        if (!entfernen) text += QStringLiteral("\r\rBuchungen Nr. ") + nummernListe(fehlerhaft);
        if (!entfernt.empty()) text += QStringLiteral("\r\rEntfernt: Buchungen Nr. ") + nummernListe(entfernt);
        if (!behalten.empty())
            text += QStringLiteral("\r\rNicht entfernt (festgeschrieben oder ohne Kopie in der Journalhistorie): "
                                   "Buchungen Nr. ") +
                    nummernListe(behalten);
        Meldung(text, knopf::vbOKOnly);
    }
    return neuVerbucht && !schrittFehler;
}

// Lets a caller make this check before BuchungsreorganisationStill, which does not look for other
// workstations itself.
bool ReorganisationVerweigert() {
    return refusedWegenAnderer(
        QStringLiteral("Die Buchungs-Reorganisation kann nur durchgeführt werden, wenn kein anderer Arbeitsplatz mit "
                       "dem Mandanten arbeitet."));
}


// All or nothing: an error in any step undoes everything, including the deleted placeholders, and
// is thrown on. Faulty bookings are no error; they stay in the journal and are returned in the
// report.
Reorganisationsbericht BuchungsreorganisationStill(bool alleJahre) {
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.MandantDatenbank;
    Reorganisationsbericht bericht;
    // Begun outside the try, so a failure to start goes straight to the caller with nothing to
    // undo.
    rohsql::Transaktion t(rohsql::Arbeitsbereich());
    try {
        const QByteArray journal = rohsql::Tabelle(db, QStringLiteral("Journal"));
        const QByteArray kw = rohsql::Tabelle(db, QStringLiteral("Kontenwerte"));
        // The one placeholder clean-up: an entry a booking mask holds stays.
        const Reparaturergebnis neu = NeubuchungenEntfernen(db, false);
        // The clean-up reports through its result, so its error is thrown here to reach the common
        // rollback.
        if (!neu.ok) throw vb::Fehler(neu.fehler.Number, neu.fehler.Description);
        db.SqliteAusfuehren("DELETE FROM " + kw + " WHERE NOT EXISTS (SELECT 1 FROM " +
                            rohsql::Tabelle(db, QStringLiteral("Konten")) + " k WHERE k.KontoNr = " + kw + ".KontoNr)");
        // Zeroing comes before the posting, which adds to these columns; without it the amounts
        // would be counted twice.
        db.SqliteAusfuehren("UPDATE " + kw + " SET " + monateNull() +
                                (alleJahre ? QByteArray() : QByteArray(" WHERE Buchungsjahr = ?1")),
                            alleJahre ? std::vector<Variant>{} : std::vector<Variant>{Variant(m.AktuellesBuchungsjahr)});
        std::optional<std::pair<double, double>> bereich;
        if (!alleJahre) {
            ZeitraumSetzen(0);
            bereich = std::make_pair(std::floor(m.ZeitraumBeginn), std::floor(m.ZeitraumEnde) + 1);
        }
        bericht.fehlerhaft = journalVerbuchen(db, bereich);
        // After the posting, as its rows may name accounts that Konten lacks, and before the
        // carry-forward, which reads only accounts present there.
        bericht.fehlkonten = fehlkontenStill(db);
        if (alleJahre)
            if (const auto jahre = saldierjahre(db)) anfangsbestaendeStill(db, jahre->first, jahre->second);
        t.Festschreiben();
    } catch (...) {
        // Catches exceptions of any type, not just vb::Fehler, and passes them on unchanged.
        t.Zuruecknehmen();
        throw;
    }
    return bericht;
}

// Kept apart from the run, so that the caller can show the messages once the transaction is over.
// Without created accounts and faulty bookings nothing appears.
void ReorganisationsberichtMelden(const Reorganisationsbericht& bericht) {
    fehlkontenMelden(bericht.fehlkonten);
    if (!bericht.fehlerhaft.empty())
        Meldung(QStringLiteral("Es wurden ") + QString::number(bericht.fehlerhaft.size()) +
                    QStringLiteral(" fehlerhafte Buchungen festgestellt\r\rBuchungen Nr. ") +
                    nummernListe(bericht.fehlerhaft),
                knopf::vbOKOnly);
}
