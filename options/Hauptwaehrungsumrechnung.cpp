/*
 * Converts amounts to a new main currency and checks whether the exchange rates needed for that
 * exist. The arithmetic uses reduced 128-bit fractions, so a product of amount and rate is exact
 * until it is rounded; values that don't fit raise Ueberlauf, which BetragUmrechnen and
 * BuchungUmrechnen turn into an empty or false result. Kurstabelle indexes the usable rates by
 * currency pair. KurspruefungLesen collects the days and currencies of the journal, FehlendeKurse
 * tests them against that table, and Pruefbericht words the result.
 */
#include "options/Hauptwaehrungsumrechnung.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"

namespace {

using vb::Currency;
using vb::Variant;
using i128 = __int128;

// Raised inside the arithmetic when a value leaves what it can hold.
struct Ueberlauf {};

// Signed overflow is undefined in C++, so products that may grow large go through this check.
i128 mal(i128 a, i128 b) {
    i128 r;
    if (__builtin_mul_overflow(a, b, &r)) throw Ueberlauf{};
    return r;
}

i128 zehnHoch(int e) {
    // The largest power, 10^36, still fits 128 bits, so the loop needs no check of its own. A
    // negative exponent also ends here, which limits the decimals runden accepts.
    if (e < 0 || e > 36) throw Ueberlauf{};
    i128 r = 1;
    for (int i = 0; i < e; ++i) r *= 10;
    return r;
}

// Euclid's algorithm on absolute values. With one argument 0 it returns the other, so zero is
// reduced to 0/1.
i128 ggt(i128 a, i128 b) {
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const i128 t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// An exact quotient z / n with n > 0, kept reduced.
struct Bruch {
    i128 z = 0;
    i128 n = 1;

    static Bruch aus(i128 z, i128 n) {
        // A zero denominator is reported like an overflow; division by a zero fraction ends here
        // too.
        if (n == 0) throw Ueberlauf{};
        // The sign moves to the numerator, as the rounding functions rely on n > 0: 6/-4 becomes
        // -3/2.
        if (n < 0) {
            z = -z;
            n = -n;
        }
        const i128 g = ggt(z, n);
        if (g > 1) {
            z /= g;
            n /= g;
        }
        return {z, n};
    }
};

Bruch operator*(const Bruch& a, const Bruch& b) {
    // Cancels crosswise before multiplying, to keep the products small. For 3/4 * 8/9 the divisors
    // are 3 and 4, leaving 1*2 over 1*3.
    i128 g1 = ggt(a.z, b.n), g2 = ggt(b.z, a.n);
    if (g1 == 0) g1 = 1;
    if (g2 == 0) g2 = 1;
    return Bruch::aus(mal(a.z / g1, b.z / g2), mal(a.n / g2, b.n / g1));
}

Bruch operator/(const Bruch& a, const Bruch& b) { return a * Bruch::aus(b.n, b.z); }

// roh counts ten-thousandths, so 12.50 is 125000/10000 and is reduced to 25/2.
Bruch ausCurrency(Currency c) { return Bruch::aus(c.roh(), Currency::Skala); }

// The double as its shortest decimal text says it.
Bruch ausDouble(double d) {
    if (!std::isfinite(d)) throw Ueberlauf{};
    char text[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double.
    // 1.95583 therefore becomes exactly 195583/100000 and not the long binary fraction stored in
    // the double.
    const auto [ende, fehler] = std::to_chars(text, text + sizeof text, d);
    if (fehler != std::errc()) throw Ueberlauf{};
    i128 ziffern = 0;
    int exponent = 0;
    bool negativ = false, nachPunkt = false;
    for (const char* p = text; p < ende; ++p) {
        if (*p == '-') {
            negativ = true;
        } else if (*p == '.') {
            nachPunkt = true;
        } else if (*p == 'e' || *p == 'E') {
            int e = 0;
            // from_chars accepts no leading plus, so the one in "1e+22" is skipped.
            std::from_chars(p + 1 + (p[1] == '+'), ende, e);
            exponent += e;
            break;
        } else {
            ziffern = mal(ziffern, 10) + (*p - '0');
            // Each digit after the point lowers the exponent by one; a written exponent is added
            // to that.
            if (nachPunkt) --exponent;
        }
    }
    if (negativ) ziffern = -ziffern;
    // An exponent beyond 36 either way raises Ueberlauf in zehnHoch, so 1e-40 is refused and not
    // taken as 0.
    return exponent >= 0 ? Bruch::aus(mal(ziffern, zehnHoch(exponent)), 1) : Bruch::aus(ziffern, zehnHoch(-exponent));
}

Currency rohPruefen(i128 roh) {
    if (roh > INT64_MAX || roh < INT64_MIN) throw Ueberlauf{};
    return Currency::ausRoh(static_cast<int64_t>(roh));
}

// Rounded once, half away from zero, to stellen decimals.
Currency runden(const Bruch& b, int stellen) {
    // stellen must lie between 0 and 4, otherwise one of the two zehnHoch calls throws. For 2.345
    // and 2 decimals, 469/200 gives z = 46900, q = 234 and r = 100; twice r reaches 200, so q
    // becomes 235 and the raw value 23500.
    const i128 z = mal(b.z, zehnHoch(stellen));
    i128 q = z / b.n;
    i128 r = z % b.n;
    if (r < 0) r = -r;
    // The direction comes from z and not from q, because q is 0 for small negative values such as
    // -0.005.
    if (mal(r, 2) >= b.n) q += z < 0 ? -1 : 1;
    return rohPruefen(mal(q, zehnHoch(4 - stellen)));
}

Currency runden(Currency c, int stellen) { return runden(ausCurrency(c), stellen); }

// To ten-thousandths, half to even, as CCur turns a double into currency.
Currency alsCurrency(const Bruch& b) {
    const i128 z = mal(b.z, Currency::Skala);
    i128 q = z / b.n;
    i128 r = z % b.n;
    if (r < 0) r = -r;
    const i128 doppelt = mal(r, 2);
    // On an exact half only an odd q moves: 0.00005 stays at 0, while 0.00015 goes from 1 to 2
    // ten-thousandths.
    if (doppelt > b.n || (doppelt == b.n && q % 2 != 0)) q += z < 0 ? -1 : 1;
    return rohPruefen(q);
}

Currency plus(Currency a, Currency b) {
    int64_t r;
    if (__builtin_add_overflow(a.roh(), b.roh(), &r)) throw Ueberlauf{};
    return Currency::ausRoh(r);
}
Currency minus(Currency a, Currency b) {
    int64_t r;
    if (__builtin_sub_overflow(a.roh(), b.roh(), &r)) throw Ueberlauf{};
    return Currency::ausRoh(r);
}

// The zero amount, not a database Null.
const Currency Null{};
const Currency Hundert = Currency::ausRoh(100 * Currency::Skala);

// Cuts the time of day off a date serial number. Cutting toward zero also suits negative serials,
// whose fraction counts the time forward within the same day.
double tag(double datum) { return std::trunc(datum); }

// Both ends are inclusive and compared by whole days. A row without Von is never valid; one
// without Bis stays valid without end.
bool gueltigAm(const Kurseintrag& z, double datum) {
    if (!z.Von || tag(datum) < tag(*z.Von)) return false;
    return !z.Bis || tag(datum) <= tag(*z.Bis);
}

}  // namespace

int Rundungsstellen(int16_t nachkomma) {
    // Capped at 4, since Currency holds no more decimals.
    if (nachkomma >= 0) return std::min<int>(nachkomma, 4);
    // The decimals of the system's standard number format.
    static const int standard = [] {
        // Counts the characters after the separator: "0,12" has 4 characters with the comma at 1,
        // giving 2. The probe is below 1, so no thousands separator can be mistaken for it. The
        // result is kept, so a later change of the system format isn't noticed.
        const QString probe = vb::Format(Variant(0.123456), QStringLiteral("Standard"));
        const int komma = std::max(probe.lastIndexOf(u','), probe.lastIndexOf(u'.'));
        return komma < 0 ? 0 : std::min<int>(static_cast<int>(probe.size()) - komma - 1, 4);
    }();
    return standard;
}

// Computes v * kurs / einheit and rounds once at the end: 100 at 1.95583 per 1 gives 195.58 with 2
// decimals. A zero unit, a rate that isn't finite or an overflow gives nullopt.
std::optional<Currency> BetragUmrechnen(Currency v, double kurs, double einheit, int stellen) {
    try {
        if (einheit == 0) return std::nullopt;
        return runden(ausCurrency(v) * ausDouble(kurs) / ausDouble(einheit), stellen);
    } catch (const Ueberlauf&) {
        return std::nullopt;
    }
}

// Indexes 0 to 2 of betraege are gross, VAT and net; 3 is the amount the rate is applied to and is
// left as it is. Modes B and N take the converted amount as gross or net and compute the VAT from
// the percent. U and S do the same but carry an existing VAT amount along. False means the booking
// can't be converted.
bool BuchungUmrechnen(const Umrechnungsbuchung& b, Umrechnungsbetraege& betraege, int stellen) {
    const QString art = b.Rechenart.trimmed().toUpper();
    const char modus = art == u"N" ? 'N' : art == u"U" ? 'U' : art == u"S" ? 'S' : 'B';
    try {
        // Works on a copy, so betraege is unchanged whenever false is returned, and the old values
        // remain readable for the percent below.
        Umrechnungsbetraege s = betraege;
        Currency p = b.UStProzent;
        const auto R = [stellen](const Bruch& v) { return runden(v, stellen); };
        const auto Rc = [stellen](Currency c) { return runden(c, stellen); };
        // A unit of 0 counts as 1 here, whereas BetragUmrechnen refuses it.
        const Bruch einheit = b.Währungseinheit == 0 ? Bruch{1, 1} : ausDouble(b.Währungseinheit);
        const Bruch x = ausCurrency(s[3]) * ausDouble(b.Währungkurs) / einheit;
        // The VAT from the percent, of a gross or of a net amount.
        const auto ustAusBrutto = [&] { return Rc(alsCurrency(ausCurrency(p) * ausCurrency(s[0]) / ausCurrency(plus(p, Hundert)))); };
        // Both lambdas read s and p at the time of the call, so they see the converted amounts and
        // a percent derived later. They round to four decimals first and then to stellen. With 19
        // percent, a gross of 119 and a net of 100 both give 19.
        const auto ustAusNetto = [&] { return Rc(alsCurrency(ausCurrency(s[2] * p) / ausCurrency(Hundert))); };
        const bool ustKonto = !b.UStKonto.trimmed().isEmpty();

        switch (modus) {
        case 'B': s[0] = R(x); break;
        case 'N': s[2] = R(x); break;
        case 'U':
        case 'S': {
            const bool brutto = modus == 'U';
            if (brutto)
                s[0] = R(x);
            else
                s[2] = R(x);
            if (s[1] == Null) break;
            const Currency alt = brutto ? b.Brutto : b.Netto;
            // With an old gross of 119, VAT of 19 and a new gross of 238, the VAT becomes 38.
            if (alt != Null) {
                // The VAT grows and shrinks with its amount.
                s[1] = R(ausCurrency(brutto ? s[0] : s[2]) * ausCurrency(s[1]) / ausCurrency(alt));
            } else if (p > Null) {
                s[1] = brutto ? ustAusBrutto() : ustAusNetto();
            } else if (ustKonto) {
                return false;  // a VAT amount without a ratio or a percent
            }
            break;
        }
        }

        // Uses betraege and not s, because s already mixes converted and old amounts. VAT 19 on
        // net 100 gives 19 percent; without a net amount there is no ratio.
        if (p == Null && betraege[1] != Null && (modus == 'B' || modus == 'N')) {
            // The percent the stored net and VAT imply.
            if (betraege[2] == Null) return false;
            p = alsCurrency(ausCurrency(Hundert) * ausCurrency(betraege[1]) / ausCurrency(betraege[2]));
        }

        // A VAT account keeps the VAT in modes U and S even at 0 percent. A negative percent alone
        // counts as no VAT.
        const bool ust = p > Null || ((modus == 'U' || modus == 'S') && ustKonto);
        if (ust) {
            // The remaining amount is a sum or difference of rounded ones, so gross equals net
            // plus VAT. Gross 100 at 19 percent gives VAT 15.97 and net 84.03.
            switch (modus) {
            case 'B':
                s[1] = ustAusBrutto();
                s[2] = Rc(minus(s[0], s[1]));
                break;
            case 'N':
                s[1] = ustAusNetto();
                s[0] = Rc(plus(s[2], s[1]));
                break;
            case 'U': s[2] = Rc(minus(s[0], s[1])); break;
            case 'S': s[0] = Rc(plus(s[2], s[1])); break;
            }
        } else {
            s[1] = Null;
            if (modus == 'B' || modus == 'U')
                s[2] = s[0];
            else
                s[0] = s[2];
        }
        betraege = s;
        return true;
    } catch (const Ueberlauf&) {
        return false;
    } catch (const vb::Fehler&) {
        return false;  // a currency product out of range
    }
}

QString Waehrungsschluessel(const QString& code) { return code.trimmed().toUpper(); }

// The presence tests must come before the dereferences. NaN already fails the comparison with 0;
// isfinite is there for infinity.
bool KursBrauchbar(const Kurseintrag& z) {
    return z.Von && z.Kurs && z.Einheit && *z.Kurs > 0 && *z.Einheit > 0 && std::isfinite(*z.Kurs) &&
           std::isfinite(*z.Einheit);
}

Kurstabelle::Kurstabelle(std::vector<Kurseintrag> zeilen) : m_zeilen(std::move(zeilen)) {
    for (size_t i = 0; i < m_zeilen.size(); ++i) {
        const Kurseintrag& z = m_zeilen[i];
        // Unusable rows stay in m_zeilen, where the currency choice still sees them, but no rate
        // lookup can find them.
        if (!KursBrauchbar(z)) continue;
        m_paare[{Waehrungsschluessel(z.Währung), Waehrungsschluessel(z.Hauptwährung)}].push_back(i);
    }
    // Newest Von first, so the first valid row is the one that started last. Rows with the same
    // Von keep their input order. Von may be dereferenced because KursBrauchbar demanded it.
    for (auto& [paar, liste] : m_paare)
        std::stable_sort(liste.begin(), liste.end(),
                         [this](size_t a, size_t b) { return *m_zeilen[a].Von > *m_zeilen[b].Von; });
}

bool Kurstabelle::KursVorhanden(const QString& a, const QString& b, double datum) const {
    const QString ka = Waehrungsschluessel(a), kb = Waehrungsschluessel(b);
    // Either direction will do for the check, while Kurs below accepts only the row with waehrung
    // as Währung and haupt as Hauptwährung.
    for (const auto& paar : {std::make_pair(ka, kb), std::make_pair(kb, ka)}) {
        const auto it = m_paare.find(paar);
        if (it == m_paare.end()) continue;
        for (size_t i : it->second)
            if (gueltigAm(m_zeilen[i], datum)) return true;
    }
    return false;
}

const Kurseintrag* Kurstabelle::Kurs(const QString& haupt, const QString& waehrung, double datum) const {
    const auto it = m_paare.find({Waehrungsschluessel(waehrung), Waehrungsschluessel(haupt)});
    if (it == m_paare.end()) return nullptr;
    for (size_t i : it->second)
        if (gueltigAm(m_zeilen[i], datum)) return &m_zeilen[i];
    return nullptr;
}

Kurstabelle KurstabelleLesen(const dao::Database& db) {
    std::vector<Kurseintrag> zeilen;
    dao::Anweisung a(db, "SELECT \"Einheit\", \"Währung\", \"Kurs\", \"Hauptwährung\", \"Von\", \"Bis\", "
                         "\"Nachkommastellen\", \"LfdNr\" FROM " +
                             rohsql::Tabelle(db, QStringLiteral("Wechselkurse")) + " ORDER BY rowid");
    const auto zahl = [&](int spalte, int typ) -> std::optional<double> {
        const Variant v = a.Spalte(spalte, typ);
        if (v.istNull()) return std::nullopt;
        return v.istDatum() ? v.doubleWert() : vb::alsDouble(v);
    };
    while (a.Schritt()) {
        Kurseintrag z;
        z.Einheit = zahl(0, dao::dbDouble);
        z.Währung = vb::CStr(a.Spalte(1, dao::dbText));
        z.Kurs = zahl(2, dao::dbDouble);
        z.Hauptwährung = vb::CStr(a.Spalte(3, dao::dbText));
        z.Von = zahl(4, dao::dbDate);
        z.Bis = zahl(5, dao::dbDate);
        const Variant n = a.Spalte(6, dao::dbInteger);
        // Values outside -1 to 4 become -1, which Rundungsstellen reads as the system's standard
        // decimals.
        z.Nachkommastellen = n.istNull() || n.ganzWert() < -1 || n.ganzWert() > 4 ? int16_t(-1) : int16_t(n.ganzWert());
        const Variant nr = a.Spalte(7, dao::dbLong);
        z.LfdNr = nr.istNull() ? 0 : static_cast<int32_t>(nr.ganzWert());
        zeilen.push_back(std::move(z));
    }
    return Kurstabelle(std::move(zeilen));
}

std::vector<Waehrungswahl> WaehrungswahlBilden(const Kurstabelle& kurse, const QString& hauptwaehrung) {
    const QString haupt = Waehrungsschluessel(hauptwaehrung);
    std::map<QString, Waehrungswahl> codes;  // by key
    std::map<QString, bool> alsWaehrung;     // decimals taken from a row where it is the Währung
    for (const Kurseintrag& z : kurse.Zeilen()) {
        // Going through pointers lets the code below tell which of the two columns a currency came
        // from.
        for (const QString* code : {&z.Währung, &z.Hauptwährung}) {
            const QString k = Waehrungsschluessel(*code);
            if (k.isEmpty() || k == haupt) continue;
            auto it = codes.find(k);
            // The first spelling found is the one shown; -1 stays if the currency never appears as
            // Währung.
            if (it == codes.end()) it = codes.emplace(k, Waehrungswahl{code->trimmed(), -1}).first;
            if (code == &z.Währung && !alsWaehrung[k]) {
                alsWaehrung[k] = true;
                it->second.Nachkommastellen = z.Nachkommastellen;
            }
        }
    }
    std::vector<Waehrungswahl> liste;
    for (auto& [k, w] : codes) liste.push_back(w);
    std::stable_sort(liste.begin(), liste.end(), [](const Waehrungswahl& a, const Waehrungswahl& b) {
        return a.Code.compare(b.Code, Qt::CaseInsensitive) < 0;
    });
    return liste;
}

// The old main currency keeps its known decimals. Other currencies take those of the first row
// that has them as Währung, the same rule as in WaehrungswahlBilden.
int16_t NachkommaNachUmkehr(const Kurstabelle& kurse, const QString& code, const QString& alteHauptwaehrung,
                            int16_t alteNachkomma) {
    const QString k = Waehrungsschluessel(code);
    if (k == Waehrungsschluessel(alteHauptwaehrung)) return alteNachkomma;
    for (const Kurseintrag& z : kurse.Zeilen())
        if (Waehrungsschluessel(z.Währung) == k) return z.Nachkommastellen;
    return -1;
}

Kurspruefung KurspruefungLesen(const dao::Database& db, const QString& neu, const QString& alt, double stichtag) {
    const QByteArray journal = rohsql::Tabelle(db, QStringLiteral("Journal"));
    Kurspruefung k;
    {
        // Yields one row per day and currency. The cast drops the time, a blank currency counts as
        // the old main currency (?2), and bookings already in the new one (?1) are left out.
        dao::Anweisung a(db, "SELECT Tag, W FROM (SELECT CAST(\"Belegdatum\" AS INTEGER) AS Tag,"
                             " CASE WHEN \"Währung\" IS NULL OR trim(\"Währung\") = '' THEN ?2 ELSE trim(\"Währung\") END AS W"
                             " FROM " + journal + ") WHERE W <> ?1 COLLATE JETTEXT"
                             " GROUP BY Tag, W COLLATE JETTEXT ORDER BY Tag");
        a.Binden(1, Variant(neu.trimmed()));
        a.Binden(2, Variant(alt.trimmed()));
        while (a.Schritt()) {
            Pruefpaar p;
            const Variant t = a.Spalte(0);
            // A booking without a date leaves Tag unset, which FehlendeKurse counts as missing.
            if (!t.istNull()) p.Tag = vb::alsDouble(t);
            p.Währung = vb::CStr(a.Spalte(1, dao::dbText));
            k.paare.push_back(std::move(p));
        }
    }
    if (Waehrungsschluessel(alt).isEmpty() || Waehrungsschluessel(alt) == Waehrungsschluessel(neu)) return k;
    // An empty journal leaves the given stichtag as the day; otherwise the first booking's date
    // replaces it.
    Pruefpaar erste{tag(stichtag), alt.trimmed()};
    dao::Anweisung a(db, "SELECT \"Belegdatum\" FROM " + journal +
                             " ORDER BY \"Belegdatum\", \"Belegnummer\", \"LfdNr\" LIMIT 1");
    if (a.Schritt()) {
        const Variant d = a.Spalte(0, dao::dbDate);
        erste.Tag = d.istNull() ? std::nullopt : std::optional<double>(tag(d.doubleWert()));
        a.Zuruecksetzen();
    }
    k.erstbuchung = erste;
    return k;
}

int Fortschritt(long i, long n) {
    if (n <= 0) return 0;
    // The rest is rounded down, so the percentage is rounded up: step 1 of 3 gives 100 - 66 = 34,
    // the last step 100.
    return static_cast<int>(100 - (static_cast<int64_t>(n - i) * 100) / n);
}

std::vector<Pruefpaar> FehlendeKurse(const Kurstabelle& kurse, const Kurspruefung& pruefung, const QString& neu,
                                     const std::function<void(int)>& fortschritt) {
    const auto fehlt = [&](const Pruefpaar& p) { return !p.Tag || !kurse.KursVorhanden(neu, p.Währung, *p.Tag); };
    std::vector<Pruefpaar> fehlend;
    const long n = static_cast<long>(pruefung.paare.size());
    for (long i = 1; i <= n; ++i) {
        if (fortschritt) fortschritt(Fortschritt(i, n));
        const Pruefpaar& p = pruefung.paare[size_t(i - 1)];
        if (fehlt(p)) fehlend.push_back(p);
    }
    if (const auto& e = pruefung.erstbuchung; e && fehlt(*e)) {
        // The first booking's pair may already be among the journal pairs and must not be reported
        // twice.
        const bool gelistet = std::any_of(fehlend.begin(), fehlend.end(), [&](const Pruefpaar& p) {
            return p.Tag == e->Tag && Waehrungsschluessel(p.Währung) == Waehrungsschluessel(e->Währung);
        });
        if (!gelistet) {
            // Finds the first later day so that the list stays in date order; if there is none,
            // the pair goes to the end. Without a date it goes to the front.
            const auto stelle = std::find_if(fehlend.begin(), fehlend.end(),
                                             [&](const Pruefpaar& p) { return e->Tag && p.Tag && *p.Tag > *e->Tag; });
            fehlend.insert(e->Tag ? stelle : fehlend.begin(), *e);
        }
    }
    return fehlend;
}

QString Pruefbericht(const QString& neu, const std::vector<Pruefpaar>& fehlend) {
    QString text = QStringLiteral("Folgende Wechselkurse für ") + neu + QStringLiteral(" fehlen und müssen zuerst\r\n") +
                   QStringLiteral("auf der Seite Wechselkurse nachgetragen werden:\r\n\r\n");
    for (const Pruefpaar& p : fehlend) {
        // A pair without a date keeps its line, with nothing after "vom:".
        const QString datum = p.Tag ? vb::Format(Variant::Datum(*p.Tag), QStringLiteral("Short Date")) : QString();
        text += QStringLiteral("Währung: ") + p.Währung + QStringLiteral(" vom: ") + datum + QStringLiteral("\r\n");
    }
    return text;
}
