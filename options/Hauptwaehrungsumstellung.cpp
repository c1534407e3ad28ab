/*
 * Converts the active client's books to another main currency inside one database transaction.
 * HauptwaehrungUmstellen takes the exclusive hold, asks, saves the settings held in memory and
 * hands over to Lauf, whose steps depend on their order: rate check, inversion of the rate table,
 * journal, reorganisation, master data, client record. The journal pass also fixes the first
 * booking's rate, which the opening balances and the master data are converted at. A failure
 * travels up as vb::Fehler past the commit, and the saved settings are put back. Between the steps
 * an installed hook can stop the run at a known point.
 */
#include "options/Hauptwaehrungsumstellung.h"

#include <QStringList>
#include <cmath>
#include <map>
#include <optional>

#include "core/Mandant.h"
#include "core/MandantExklusiv.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "options/Hauptwaehrungsumrechnung.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Reorganisation.h"
#include "posting/Rohsql.h"

namespace {

using vb::Currency;
using vb::Variant;

const QChar CR(13);

// The one place the hook is kept. The reference lets UmstellungspruefungSetzen replace it and
// pruefpunkt call it without a global whose construction order would matter.
Umstellungspruefung& pruefung() {
    static Umstellungspruefung p;
    return p;
}

// Does nothing while no hook is installed. A vb::Fehler thrown by the hook leaves through the
// caller exactly like a real failure at that step.
void pruefpunkt(Umstellungsschritt s, const QString& tabelle = {}, long zeile = 0) {
    if (pruefung()) pruefung()(s, tabelle, zeile);
}

// A failure that is no engine error: number 5 and what went wrong.
[[noreturn]] void abbrechen(const QString& grund) { throw vb::Fehler(5, grund); }

// tag is a day number in the VB date count; the text follows the "Short Date" format.
QString kurzesDatum(double tag) { return vb::Format(Variant::Datum(tag), QStringLiteral("Short Date")); }

// Null and Empty count as 0 here. Code that must tell a missing amount from 0 has to test the
// Variant before calling this, as umrechnen does.
Currency betrag(const Variant& v) { return v.istNull() || v.istEmpty() ? Currency{} : vb::CCur(v); }

QString text(const Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

// What the changeover changes in memory, to put back after a failure.
struct Speicherstand {
    // merken fills these fields by position, so their order is part of its contract: the last
    // three are all QString, and swapping two of them would still compile.
    QString hauptwaehrung;
    int16_t nachkomma;
    std::array<QString, 8> zahlenformate;
    std::array<QString, 6> waehrungsformate;
    QString dezimal, tausender, datumsformat;

    // Has to run before Lauf::ausfuehren, which overwrites the currency and its decimals early on
    // and then calls ZahlenformateSetzen.
    static Speicherstand merken() {
        const MandantZustand& m = AktiverMandant();
        return {m.Hauptwährung, m.HauptwährungNachkomma, m.Zahlenformate, m.Waehrungsformate,
                m.Dezimaltrennzeichen, m.Tausendertrennzeichen, m.Datumsformat};
    }
    // Puts the saved values back one by one instead of deriving the formats again, so the state
    // after a failure is the one merken saw.
    void zurueck() const {
        MandantZustand& m = AktiverMandant();
        m.Hauptwährung = hauptwaehrung;
        m.HauptwährungNachkomma = nachkomma;
        m.Zahlenformate = zahlenformate;
        m.Waehrungsformate = waehrungsformate;
        m.Dezimaltrennzeichen = dezimal;
        m.Tausendertrennzeichen = tausender;
        m.Datumsformat = datumsformat;
    }
};

// The rate of the old currency in the new one on the first booking's day;
// kurs 0 when there is none.
struct Erstkurs {
    // 0 can stand for "none" because a usable rate row has a Kurs above 0.
    double kurs = 0;
    double einheit = 0;
};

// One changeover, meant for a single call of ausfuehren: the rate cache and the first booking's
// rate build up during the run and are not reset.
class Lauf {
public:
    // neu is copied, but fortschritt is kept by reference, so the caller's function object must
    // outlive the run.
    Lauf(const QString& neu, int16_t nachkomma, const Umstellungsfortschritt& fortschritt)
        : m(AktiverMandant()), db(m.MandantDatenbank), neu(neu), nachkomma(nachkomma), melden(fortschritt) {}

    // The unit of work inside the caller's transaction; throws vb::Fehler.
    void ausfuehren() {
        // The old code and decimals are read before the active client gets the new ones below; the
        // check, the inversion and the first rate still need them.
        alt = m.Hauptwährung.trimmed();
        altNachkomma = m.HauptwährungNachkomma;
        // Bookings without a currency get the old one while it is still active.
        vb::ErrObjekt e;
        // A failure reported without a number is raised as error 5, so that the exception does not
        // carry 0.
        if (!JournalWaehrungErgaenzen(&e)) throw vb::Fehler(e.Number ? e.Number : 5, e.Description);
        // From here on the active client in memory already has the new currency although nothing
        // is committed. Speicherstand::zurueck undoes this when a later step throws.
        m.Hauptwährung = neu;
        m.HauptwährungNachkomma = nachkomma;
        ZahlenformateSetzen();
        // Turns the chosen decimals, which may be -1 for the system's format, into the actual 0 to
        // 4 used for rounding main-currency amounts.
        stellen = Rundungsstellen(nachkomma);

        pruefen();
        pruefpunkt(Umstellungsschritt::Geprueft);
        // Needs the table read by pruefen, and must precede the journal, whose look-ups expect the
        // new currency as Hauptwährung.
        kurseUmkehren();
        pruefpunkt(Umstellungsschritt::Umgekehrt);
        journalUmrechnen();
        pruefpunkt(Umstellungsschritt::Reorganisation);
        vb::ErrObjekt reorg;
        // Runs on the converted journal, still inside the transaction. Its false return is turned
        // into an exception, as a plain return would let the caller commit.
        if (!Buchungsreorganisation(false, true, &reorg))
            throw vb::Fehler(reorg.Number ? reorg.Number : 5,
                             reorg.Description.isEmpty() ? QStringLiteral("Die Buchungs-Reorganisation ist fehlgeschlagen.")
                                                         : reorg.Description);
        Sanduhr(true);  // the reorganisation ends with the normal pointer
        // Relies on erstkurs, which journalUmrechnen has set by now, or left at 0 when no rate was
        // found.
        stammdatenUmrechnen();
        mandantSchreiben();
        pruefpunkt(Umstellungsschritt::Festschreiben);
    }

private:
    // The check once more, now that no other station can add a booking.
    void pruefen() {
        // Loads the stored rows as they are before the inversion; kurseUmkehren walks this same
        // copy.
        kurse = KurstabelleLesen(db);
        // The check accepts a rate in either direction, so it can run before the inversion.
        // Today's date matters only for a journal without bookings.
        const std::vector<Pruefpaar> fehlend = FehlendeKurse(kurse, KurspruefungLesen(db, neu, alt, vb::Date()), neu);
        if (fehlend.empty()) return;
        // The list is ordered by day, and the message names its first entry even when several
        // rates are missing.
        const Pruefpaar& p = fehlend.front();
        abbrechen(QStringLiteral("Für die Währung ") + p.Währung + QStringLiteral(" fehlt der Wechselkurs zu ") +
                  neu.trimmed() + QStringLiteral(" vom ") + (p.Tag ? kurzesDatum(*p.Tag) : QString()) + u'.');
    }

    // Rows that name the new currency as their Währung name it as their
    // Hauptwährung afterwards: both codes and Kurs and Einheit swap, and
    // the row takes the decimals of its new Währung.
    void kurseUmkehren() {
        // Example for a change from DEM to EUR: the row EUR in DEM with Kurs 1.95583 and Einheit 1
        // becomes DEM in EUR with Kurs 1 and Einheit 1.95583. An amount of 100 DEM then gives 100
        // × 1 ÷ 1.95583 = 51.13 EUR.
        const QString n = Waehrungsschluessel(neu);
        // SQL evaluates the right-hand sides on the old row, so both pairs swap in one statement
        // without a temporary value.
        dao::Anweisung a(db, "UPDATE " + rohsql::Tabelle(db, QStringLiteral("Wechselkurse")) +
                                 " SET \"Währung\" = \"Hauptwährung\", \"Hauptwährung\" = \"Währung\", \"Kurs\" = \"Einheit\","
                                 " \"Einheit\" = \"Kurs\", \"Nachkommastellen\" = ?2 WHERE \"LfdNr\" = ?1");
        // The loop changes the database but not kurse, so NachkommaNachUmkehr keeps seeing the old
        // rows and its answer does not depend on how many are already inverted. Rows without a
        // usable rate are swapped too.
        for (const Kurseintrag& z : kurse.Zeilen()) {
            // A row with the new currency on both sides has nothing to swap.
            if (Waehrungsschluessel(z.Währung) != n || Waehrungsschluessel(z.Hauptwährung) == n) continue;
            a.Binden(1, Variant(z.LfdNr));
            a.Binden(2, Variant(NachkommaNachUmkehr(kurse, z.Hauptwährung, alt, altNachkomma)));
            a.Schritt();
            a.Zuruecksetzen();
        }
        // Reads the inverted rows back for the look-ups that follow. This must stay ahead of the
        // first kursAm call, because kurscache keeps pointers into kurse that a later reload would
        // leave dangling.
        kurse = KurstabelleLesen(db);
    }

    // Looks up a rate once per currency and day. The time of day is cut off, so 36526.25 and
    // 36526.75 share an entry, and a missing rate is cached as nullptr as well.
    const Kurseintrag* kursAm(const QString& waehrung, double datum) {
        const auto schluessel = std::make_pair(Waehrungsschluessel(waehrung), std::trunc(datum));
        const auto it = kurscache.find(schluessel);
        if (it != kurscache.end()) return it->second;
        const Kurseintrag* z = kurse.Kurs(neu, waehrung, datum);
        kurscache.emplace(schluessel, z);
        return z;
    }

    void journalUmrechnen() {
        const QByteArray journal = rohsql::Tabelle(db, QStringLiteral("Journal"));
        long anzahl = 0;
        {
            // Counted beforehand because the caption and the fill need the total before the first
            // row is read.
            dao::Anweisung z(db, "SELECT count(*) FROM " + journal);
            if (z.Schritt()) anzahl = static_cast<long>(z.Spalte(0).ganzWert());
        }
        const QString caption = QStringLiteral("Änderung Hauptwährung für ") + QString::number(anzahl) +
                                QStringLiteral(" Buchungen...");
        zeigen(caption, 0, true);

        // Sorted by date so that the first row read is the first booking. Rows are updated while
        // this query is still open; the UPDATE leaves the three sort columns alone, so a written
        // row does not change its place.
        dao::Anweisung lesen(db, "SELECT rowid, \"Belegdatum\", \"Belegnummer\", \"Brutto\", \"UStBetrag\", \"Netto\","
                                 " \"Währungsbetrag\", \"Rechenart\", \"Währung\", \"Währungkurs\", \"Währungseinheit\","
                                 " \"Währungsstellen\", \"UStProzent\", \"UStKonto\" FROM " + journal +
                                 " ORDER BY \"Belegdatum\", \"Belegnummer\", \"LfdNr\"");
        dao::Anweisung schreiben(db, "UPDATE " + journal +
                                         " SET \"Brutto\" = ?2, \"UStBetrag\" = ?3, \"Netto\" = ?4, \"Währungsbetrag\" = ?5,"
                                         " \"Währungkurs\" = ?6, \"Währungseinheit\" = ?7, \"Währungsstellen\" = ?8"
                                         " WHERE rowid = ?1");
        long zaehler = 0;
        bool erste = false;
        while (lesen.Schritt()) {
            ++zaehler;
            zeigen(caption, Fortschritt(zaehler, anzahl), false);
            const Variant datum = lesen.Spalte(1, dao::dbDate);
            if (!erste) {
                erste = true;
                // Done before the first booking is rewritten, and once per run. Without a date no
                // rate is looked up and erstkurs stays at 0.
                anfangsbestaende(datum.istNull() ? std::nullopt : std::optional<double>(datum.doubleWert()));
            }
            pruefpunkt(Umstellungsschritt::Journalzeile, QStringLiteral("Journal"), zaehler);

            const Variant bruttoWert = lesen.Spalte(3, dao::dbCurrency);
            const Variant nettoWert = lesen.Spalte(5, dao::dbCurrency);
            const Variant rechenart = lesen.Spalte(7, dao::dbText);
            Variant waehrungsbetrag = lesen.Spalte(6, dao::dbCurrency);
            // Derived from the gross and net as read, before they are converted. The derived
            // amount is also written back below, so the field is filled afterwards.
            if (waehrungsbetrag.istNull()) waehrungsbetrag = Währungsbetrag(rechenart, bruttoWert, nettoWert);

            // Carries the old gross and net: BuchungUmrechnen needs them for the VAT ratio, while
            // the new amounts come from the currency amount.
            Umrechnungsbuchung b;
            b.Rechenart = text(rechenart);
            b.UStProzent = betrag(lesen.Spalte(12, dao::dbCurrency));
            b.Brutto = betrag(bruttoWert);
            b.Netto = betrag(nettoWert);
            b.UStKonto = text(lesen.Spalte(13, dao::dbText));
            const QString waehrung = text(lesen.Spalte(8, dao::dbText));
            int16_t buchungsstellen = nachkomma;
            // A booking already made in the new currency gets the rate 1 to 1, so its currency
            // amount becomes the basis of the main-currency amounts unchanged but for rounding.
            if (Waehrungsschluessel(waehrung) == Waehrungsschluessel(neu)) {
                b.Währungkurs = 1;
                b.Währungseinheit = 1;
            } else {
                // A booking in another currency needs a date to find its rate; without one the
                // whole run stops here.
                const Kurseintrag* k = datum.istNull() ? nullptr : kursAm(waehrung, datum.doubleWert());
                if (!k) abbrechen(buchungsText(datum, lesen.Spalte(2, dao::dbText)) +
                                  QStringLiteral(" hat keinen Wechselkurs für ") + waehrung.trimmed() + u'.');
                // Both optionals hold a value, since Kurs picks from usable rows only, and these
                // have a Kurs and an Einheit above 0.
                b.Währungkurs = *k->Kurs;
                b.Währungseinheit = *k->Einheit;
                buchungsstellen = k->Nachkommastellen;
            }
            // Slot 3 is rounded to the decimals of the booking's own currency, not to those of the
            // main currency. The rounding serves the calculation alone: the UPDATE below binds
            // waehrungsbetrag as it was read or derived.
            Umrechnungsbetraege betraege{b.Brutto, betrag(lesen.Spalte(4, dao::dbCurrency)), b.Netto,
                                      betrag(waehrungsbetrag).gerundet(Rundungsstellen(buchungsstellen))};
            // One booking that cannot be converted ends the entire changeover, since skipping it
            // would leave amounts of two main currencies in the journal.
            if (!BuchungUmrechnen(b, betraege, stellen))
                abbrechen(buchungsText(datum, lesen.Spalte(2, dao::dbText)) +
                          QStringLiteral(" kann nicht umgerechnet werden."));

            schreiben.Binden(1, lesen.Spalte(0));
            schreiben.Binden(2, Variant(betraege[0]));
            schreiben.Binden(3, Variant(betraege[1]));
            schreiben.Binden(4, Variant(betraege[2]));
            schreiben.Binden(5, waehrungsbetrag, dao::dbCurrency);
            schreiben.Binden(6, Variant(b.Währungkurs));
            schreiben.Binden(7, Variant(b.Währungseinheit));
            schreiben.Binden(8, Variant(buchungsstellen));
            schreiben.Schritt();
            // The prepared statement has to be reset before it can take the next row's values.
            schreiben.Zuruecksetzen();
        }
        // Without bookings the changeover day's rate stands for the first one.
        if (!erste) anfangsbestaende(vb::Date());
    }

    static QString buchungsText(const Variant& datum, const Variant& belegnummer) {
        return QStringLiteral("Die Buchung vom ") + (datum.istNull() ? QString() : kurzesDatum(datum.doubleWert())) +
               QStringLiteral(" mit der Belegnummer ") + text(belegnummer).trimmed();
    }

    // The first booking's rate, and on request the opening balances and
    // budgets of every year converted at it.
    void anfangsbestaende(std::optional<double> datum) {
        // Without a day or a rate, erstkurs keeps its 0; the opening balances stay as they are and
        // stammdatenUmrechnen asks nothing either.
        const Kurseintrag* k = datum ? kursAm(alt, *datum) : nullptr;
        if (!k) return;
        // Set before the question, so that a No to the opening balances still leaves the rate for
        // the master data.
        erstkurs = {*k->Kurs, *k->Einheit};
        const QByteArray kw = rohsql::Tabelle(db, QStringLiteral("Kontenwerte"));
        // Every year with values is converted: the question names the first.
        int abJahr = vb::Year(*datum);
        {
            dao::Anweisung a(db, "SELECT MIN(\"Buchungsjahr\") FROM " + kw +
                                     " WHERE \"ABSoll\" <> 0 OR \"ABHaben\" <> 0 OR \"Budget\" <> 0");
            if (a.Schritt()) {
                const Variant j = a.Spalte(0);
                // The earlier year wins: with a first booking in 2001 and values from 1999 on, the
                // question names 1999. Without such values the booking's year stands.
                if (!j.istNull() && j.ganzWert() < abJahr) abJahr = static_cast<int>(j.ganzWert());
                a.Zuruecksetzen();
            }
        }
        if (Meldung(QStringLiteral("Sollen die Anfangsbestände der Konten") + CR +
                        QStringLiteral("ab dem Geschäfts-Jahr: ") + QString::number(abJahr) +
                        QStringLiteral(" umgerechnet werden?") + CR + CR +
                        QStringLiteral("Grundlage der Umrechnung ist der Wechselkurs") + CR +
                        QStringLiteral("der ersten vorhandenen Buchung, und zwar vom ") + kurzesDatum(std::trunc(*datum)),
                    knopf::vbYesNo + knopf::vbQuestion) != knopf::vbYes)
            return;
        pruefpunkt(Umstellungsschritt::Anfangsbestaende);

        QStringList spalten{QStringLiteral("ABSoll"), QStringLiteral("ABHaben"), QStringLiteral("Budget")};
        {
            // LIMIT 0 yields the column names without reading a row. Of BudgetMonat01 to
            // BudgetMonat12, those the table really has are added, so a table lacking them still
            // converts.
            dao::Anweisung probe(db, "SELECT * FROM " + kw + " LIMIT 0");
            probe.Schritt();
            QStringList namen;
            for (int i = 0; i < probe.Spalten(); ++i) namen << probe.SpaltenName(i);
            for (int mo = 1; mo <= 12; ++mo) {
                const QString s = QStringLiteral("BudgetMonat%1").arg(mo, 2, 10, QChar(u'0'));
                if (namen.contains(s, Qt::CaseInsensitive)) spalten << s;
            }
        }
        // The three SQL fragments are built from the same list to keep columns and parameters in
        // step. ?1 is the rowid, so column i is bound at i + 2: ABSoll at ?2, ABHaben at ?3.
        QByteArray auswahl, setzen, bedingung;
        for (int i = 0; i < spalten.size(); ++i) {
            const QByteArray s = rohsql::Bezeichner(spalten[i]);
            auswahl += ", " + s;
            setzen += (i ? ", " : "") + s + " = ?" + QByteArray::number(i + 2);
            bedingung += (i ? " OR " : "") + s + " <> 0";
        }
        // A comparison with Null is not true in SQL, so rows holding just 0 and Null are left out.
        dao::Anweisung lesen(db, "SELECT rowid" + auswahl + " FROM " + kw + " WHERE " + bedingung);
        // Rows are collected before the first write because the UPDATE changes the very columns
        // this query filters on.
        std::vector<std::pair<Variant, std::vector<Variant>>> zeilen;
        while (lesen.Schritt()) {
            std::vector<Variant> werte;
            for (int i = 0; i < spalten.size(); ++i) werte.push_back(umrechnen(lesen.Spalte(1 + i, dao::dbCurrency), stellen));
            zeilen.emplace_back(lesen.Spalte(0), std::move(werte));
        }
        dao::Anweisung schreiben(db, "UPDATE " + kw + " SET " + setzen + " WHERE rowid = ?1");
        for (const auto& [rowid, werte] : zeilen) {
            schreiben.Binden(1, rowid);
            for (size_t i = 0; i < werte.size(); ++i) schreiben.Binden(int(i) + 2, werte[i], dao::dbCurrency);
            schreiben.Schritt();
            schreiben.Zuruecksetzen();
        }
    }

    // One amount at the first booking's rate; a missing value stays missing.
    Variant umrechnen(const Variant& v, int aufStellen) const {
        // Null and 0 come back as they went in, which lets durchlauf recognise a row without
        // amounts by comparing input and result.
        if (v.istNull()) return v;
        const Currency c = betrag(v);
        if (c == Currency{}) return v;
        // With Kurs 1 and Einheit 1.95583, an amount of 250.00 gives 127.82 at two decimals. A
        // result outside the currency range ends the run.
        const std::optional<Currency> r = BetragUmrechnen(c, erstkurs.kurs, erstkurs.einheit, aufStellen);
        if (!r) abbrechen(QStringLiteral("Der Betrag ") + c.toInvariantString() + QStringLiteral(" kann nicht umgerechnet werden."));
        return Variant(*r);
    }

    struct Stammfeld {
        const char* name;
        bool einzelpreis;  // rounded to the unit-price decimals
    };

    // One pass: the fields of every row; nurWennBetrag saves a row only
    // when its one value is neither missing nor 0, else every row is
    // saved with missing values as 0.
    void durchlauf(const QString& tabelle, const QString& wort, std::initializer_list<Stammfeld> felder, bool nurWennBetrag,
                   bool fehlendAlsNull) {
        // Reads and converts the whole table first and writes afterwards, so a value that cannot
        // be converted stops the pass before its first UPDATE.
        const QByteArray t = rohsql::Tabelle(db, tabelle);
        long anzahl = 0;
        {
            dao::Anweisung z(db, "SELECT count(*) FROM " + t);
            if (z.Schritt()) anzahl = static_cast<long>(z.Spalte(0).ganzWert());
        }
        const QString caption = QStringLiteral("Änderung Hauptwährung für ") + QString::number(anzahl) + u' ' + wort +
                                QStringLiteral("...");
        zeigen(caption, 0, true);
        QByteArray auswahl, setzen;
        int i = 0;
        for (const Stammfeld& f : felder) {
            const QByteArray s = rohsql::Bezeichner(QString::fromUtf8(f.name));
            auswahl += ", " + s;
            setzen += (i ? ", " : "") + s + " = ?" + QByteArray::number(i + 2);
            ++i;
        }
        // Unit prices may carry other decimals than amounts; these come from the client's own
        // setting, not from the new currency.
        const int einzelpreis = Rundungsstellen(m.EinzelpreisNachkomma);
        std::vector<std::pair<Variant, std::vector<Variant>>> zeilen;
        {
            dao::Anweisung lesen(db, "SELECT rowid" + auswahl + " FROM " + t + " ORDER BY rowid");
            while (lesen.Schritt()) {
                std::vector<Variant> werte;
                bool umgerechnet = false;
                int j = 0;
                for (const Stammfeld& f : felder) {
                    Variant v = lesen.Spalte(1 + j++, dao::dbCurrency);
                    // The 0 put in for a missing value passes through umrechnen unchanged and is
                    // then stored instead of Null.
                    if (v.istNull() && fehlendAlsNull) v = Variant(Currency{});
                    const Variant r = umrechnen(v, f.einzelpreis ? einzelpreis : stellen);
                    // One changed field is enough to mark the row. Where the conversion yields the
                    // same value, there is nothing to save.
                    umgerechnet = umgerechnet || !r.identisch(v);
                    werte.push_back(r);
                }
                // A Null rowid marks a row not to be written. It stays in the list so that the
                // fill still runs to 100 over the counted rows.
                zeilen.emplace_back(umgerechnet || !nurWennBetrag ? lesen.Spalte(0) : Variant::Null(), std::move(werte));
            }
        }
        dao::Anweisung schreiben(db, "UPDATE " + t + " SET " + setzen + " WHERE rowid = ?1");
        long zaehler = 0;
        for (const auto& [rowid, werte] : zeilen) {
            ++zaehler;
            zeigen(caption, Fortschritt(zaehler, anzahl), false);
            // Skipped after counting but before the check point, so the row number handed to the
            // hook is the position in the table, not the number of rows written.
            if (rowid.istNull()) continue;
            pruefpunkt(Umstellungsschritt::Stammdatenzeile, tabelle, zaehler);
            schreiben.Binden(1, rowid);
            for (size_t k = 0; k < werte.size(); ++k) schreiben.Binden(int(k) + 2, werte[k], dao::dbCurrency);
            schreiben.Schritt();
            schreiben.Zuruecksetzen();
        }
    }

    void stammdatenUmrechnen() {
        // No first rate, no question: there is nothing to convert at.
        if (erstkurs.kurs == 0) return;
        if (Meldung(QStringLiteral("Sollen jetzt die weiteren Stammdaten, Buchungsvorlagen und die") + CR +
                        QStringLiteral("Saldovorträge bei Kostenstellen, auch umgerechnet werden?") + CR + CR +
                        QStringLiteral("Basis ist der erste gefundene Wechselkurs."),
                    knopf::vbYesNo + knopf::vbQuestion) != knopf::vbYes)
            return;
        // The two flags are independent. Here a missing amount stays missing and an unchanged row
        // is not written; the templates are written row by row with 0 for missing; the articles
        // are written row by row too, but keep their missing values.
        durchlauf(QStringLiteral("Kostenstellen"), QStringLiteral("Kostenstellen"), {{"Saldovortrag", false}}, true, false);
        durchlauf(QStringLiteral("Buchungsvorlagen"), QStringLiteral("Buchungsvorlagen"),
                  {{"Brutto", false}, {"Netto", false}, {"UStBetrag", false}}, false, true);
        durchlauf(QStringLiteral("Kunden"), QStringLiteral("Kunden"), {{"Umsatz", false}}, true, false);
        // Gross and net of an article are unit prices.
        durchlauf(QStringLiteral("Artikel"), QStringLiteral("Artikel"),
                  {{"Umsatz", false}, {"Brutto", true}, {"Netto", true}}, false, false);
    }

    void mandantSchreiben() {
        pruefpunkt(Umstellungsschritt::Mandant);
        // There is no WHERE, so the statement covers the whole Mandant table. neu is stored
        // untrimmed, just as it was set in memory.
        const int64_t n = db.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(db, QStringLiteral("Mandant")) +
                                                  " SET \"HauptwährungNachkomma\" = ?1, \"Hauptwährung\" = ?2",
                                              {Variant(nachkomma), Variant(neu)}, dao::dbFailOnError);
        if (n == 0) dao::JetFehler(3021);  // no client row: the currency would not be kept
    }

    // The callback is optional; without one the run simply reports nothing.
    void zeigen(const QString& caption, int fuellung, bool sofort) const {
        if (melden) melden(caption, fuellung, sofort);
    }

    // Must stay declared ahead of db: members are initialised in the order of declaration, and db
    // is taken from m.
    MandantZustand& m;
    dao::Database& db;
    const QString neu;
    const int16_t nachkomma;
    const Umstellungsfortschritt& melden;
    QString alt;
    int16_t altNachkomma = 0;
    // Holds until ausfuehren sets the decimals of the new currency, ahead of the first conversion.
    int stellen = 2;
    Kurstabelle kurse;
    // The pointers refer to rows inside kurse and are valid as long as kurse is not assigned
    // again.
    std::map<std::pair<QString, double>, const Kurseintrag*> kurscache;
    Erstkurs erstkurs;
};

// Used both for the refusal when other stations are found and for the hold itself, so the two give
// the same reason.
const QString haltSatz = QStringLiteral("Die Hauptwährung kann nur umgestellt werden, wenn kein anderer Arbeitsplatz "
                                        "mit dem Mandanten arbeitet.");

}  // namespace

// The returned hook can be installed again afterwards, which lets a test restore what was there
// before.
Umstellungspruefung UmstellungspruefungSetzen(Umstellungspruefung p) {
    Umstellungspruefung vorher = std::move(pruefung());
    pruefung() = std::move(p);
    return vorher;
}

bool HauptwaehrungUmstellen(const QString& neu, int16_t nachkomma, const Umstellungsfortschritt& fortschritt,
                            const std::function<void()>& erfolgt) {
    // Nothing chosen, or the currency already set: nothing to change.
    if (Waehrungsschluessel(neu).isEmpty() || Waehrungsschluessel(neu) == Waehrungsschluessel(AktiverMandant().Hauptwährung))
        return false;
    QString wer;
    // Looking for other stations first allows a message that names them. The hold taken afterwards
    // is what keeps the client closed to others during the run.
    if (AndereArbeitsplaetze(&wer) > 0) {
        Meldung(AndereArbeitsplaetzeText(haltSatz, wer), knopf::vbOKOnly + knopf::vbExclamation);
        return false;
    }
    // Kept in a local variable so that the hold lasts until the function returns, past the commit
    // and the erfolgt callback.
    std::unique_ptr<MandantExklusiv> halt = MandantExklusivHalten(haltSatz);
    if (!halt) return false;
    try {
        pruefpunkt(Umstellungsschritt::Gehalten);
    } catch (const vb::Fehler&) {
        // Ends without a message: nothing has been asked, saved or changed yet, and leaving the
        // function releases the hold.
        return false;
    }
    // The second button, No, is the default, so pressing Enter does not start the conversion.
    if (Meldung(QStringLiteral("Soll die neue Hauptwährung jetzt eingestellt werden?") + CR + CR +
                    QStringLiteral("Da umfangreiche Daten geändert werden, ist eine") + CR +
                    QStringLiteral("vorherige Datensicherung dringend zu empfehlen.") + CR + CR +
                    QStringLiteral("Falls noch keine Sicherung erstellt wurde, sollte") + CR +
                    QStringLiteral("jetzt mit 'Nein' abgebrochen werden."),
                knopf::vbYesNo + knopf::vbExclamation + knopf::vbDefaultButton2) != knopf::vbYes)
        return false;

    MandantZustand& m = AktiverMandant();
    // Taken outside the try block because the handler needs it.
    const Speicherstand vorher = Speicherstand::merken();
    Sanduhr(true);
    try {
        // Declared inside the try block: when a step throws, t is destroyed before the handler
        // runs, so the transaction does not stay open behind the message box.
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        Lauf(neu, nachkomma, fortschritt).ausfuehren();
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        // The old settings return before the message is shown, so that nothing drawn meanwhile
        // uses the new currency.
        vorher.zurueck();
        Sanduhr(false);
        Meldung(rohsql::Fehlerzeilen(
                    QStringLiteral("Die Umstellung der Hauptwährung ist fehlgeschlagen. Es wurden keine Daten geändert."), e),
                knopf::vbOKOnly + knopf::vbExclamation);
        return false;
    }
    Sanduhr(false);
    // Comes after the commit, so a failed changeover leaves the client list as it was. m already
    // holds the new currency at this point.
    MandantenlisteEintragen(m.AktiveMandantNr, QString(), 0, m.Hauptwährung.trimmed());
    // No other station opens the client before the success has been shown.
    if (erfolgt) vb::FehlerUebergehen([&] { erfolgt(); });
    return true;
}
