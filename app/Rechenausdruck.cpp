/*
 * Evaluates a typed calculation and returns an amount with four decimals or an error code with its
 * message. The text is first screened for foreign characters, then a recursive descent parser
 * computes the value while it reads. Intermediate values are exact reduced fractions, so 1/3*3
 * gives exactly 1; rounding happens once, at the end. Errors at any depth are thrown as Abbruch
 * and turned into the result by AusdruckBerechnen.
 */
#include "app/Rechenausdruck.h"

#include <cstdint>

namespace {

using Ganz = __int128;

constexpr int MaxTiefe = 200;  // keeps a flood of brackets from exhausting the stack

struct Abbruch {
    int fehler;
    QString meldung;
};

[[noreturn]] void abbrechen(int fehler, const QString& meldung) { throw Abbruch{fehler, meldung}; }

[[noreturn]] void ueberlauf() {
    abbrechen(RechnungUeberlauf, QStringLiteral("Das Ergebnis ist zu groß für einen Betrag."));
}

Ganz betrag(Ganz a) { return a < 0 ? -a : a; }

// Euclid's algorithm on the absolute values. ggT(0, n) is n, so a zero numerator reduces to 0/1.
Ganz ggT(Ganz a, Ganz b) {
    a = betrag(a);
    b = betrag(b);
    while (b != 0) {
        const Ganz r = a % b;
        a = b;
        b = r;
    }
    return a;
}

Ganz mal(Ganz a, Ganz b) {
    Ganz e;
    if (__builtin_mul_overflow(a, b, &e)) ueberlauf();
    return e;
}

Ganz plus(Ganz a, Ganz b) {
    Ganz e;
    if (__builtin_add_overflow(a, b, &e)) ueberlauf();
    return e;
}

// z/n, always reduced, n > 0.
struct Bruch {
    Ganz z = 0;
    Ganz n = 1;
};

// Moves the sign into the numerator, as the other functions rely on n > 0: 6/-4 becomes -3/2. The
// denominator must not be zero.
Bruch gekuerzt(Ganz z, Ganz n) {
    if (n < 0) {
        z = -z;
        n = -n;
    }
    const Ganz g = ggT(z, n);
    if (g > 1) {
        z /= g;
        n /= g;
    }
    return {z, n};
}

// Uses the least common denominator to keep the products small: for 1/6 + 1/4 the divisor is 2,
// the denominator 3*4 = 12 and the numerator 2 + 3, giving 5/12.
Bruch addieren(const Bruch& a, const Bruch& b) {
    const Ganz g = ggT(a.n, b.n);
    const Ganz nenner = mal(a.n / g, b.n);
    const Ganz zaehler = plus(mal(a.z, b.n / g), mal(b.z, a.n / g));
    return gekuerzt(zaehler, nenner);
}

Bruch negiert(const Bruch& a) { return {-a.z, a.n}; }

// For 4/9 * 3/8 the divisors are 4 and 3, which leaves 1/3 * 1/2 = 1/6.
Bruch multiplizieren(const Bruch& a, const Bruch& b) {
    // Cross-reduce first so that the products stay small.
    const Ganz g1 = ggT(a.z, b.n);
    const Ganz g2 = ggT(b.z, a.n);
    const Ganz za = g1 > 1 ? a.z / g1 : a.z, nb = g1 > 1 ? b.n / g1 : b.n;
    const Ganz zb = g2 > 1 ? b.z / g2 : b.z, na = g2 > 1 ? a.n / g2 : a.n;
    return gekuerzt(mal(za, zb), mal(na, nb));
}

Bruch dividieren(const Bruch& a, const Bruch& b) {
    // Must come before the reciprocal, which would otherwise have a zero denominator.
    if (b.z == 0) abbrechen(RechnungDivisionNull, QStringLiteral("Durch Null kann nicht geteilt werden."));
    return multiplizieren(a, gekuerzt(b.n, b.z));
}

// The value in ten-thousandths, rounded half to even.
int64_t alsZehntausendstel(const Bruch& b) {
    // Rounding works on the absolute value, so a number and its negative round alike.
    const bool negativ = b.z < 0;
    const Ganz z = betrag(b.z);
    const Ganz ganz = z / b.n;
    const Ganz rest = z % b.n;
    Ganz roh = mal(ganz, 10000);
    Ganz bruchteil = 0;  // ten-thousandths below the whole units
    Ganz skaliert;
    if (!__builtin_mul_overflow(rest, Ganz(10000), &skaliert)) {
        // 1/32 gives 312 with remainder 16, a tie, and stays at the even 312; 3/32 gives 937 with
        // the same remainder and goes up to 938.
        bruchteil = skaliert / b.n;
        const Ganz r = skaliert % b.n;
        // Above half when 2r > n, a tie when 2r == n; compared without doubling.
        const Ganz gegen = b.n - r;
        if (r > gegen || (r == gegen && (bruchteil % 2) != 0)) ++bruchteil;
    } else {
        // Only a huge reduced denominator gets here, and such a fraction is
        // never exactly half way between two ten-thousandths.
        const long double anteil = static_cast<long double>(rest) / static_cast<long double>(b.n) * 10000.0L;
        bruchteil = static_cast<Ganz>(anteil + 0.5L);
    }
    // A fraction rounded up to 10000 carries into the whole units here: 0.99996 becomes 1.0000.
    roh = plus(roh, bruchteil);
    if (negativ) roh = -roh;
    if (roh > INT64_MAX || roh < INT64_MIN) ueberlauf();
    return static_cast<int64_t>(roh);
}

bool istLeer(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool istZiffer(QChar c) { return c >= u'0' && c <= u'9'; }
bool istZahlzeichen(QChar c) { return istZiffer(c) || c == u',' || c == u'.'; }

// Each level calls the next tighter one: ausdruck handles + and -, term * and /, faktor signs,
// brackets and numbers. The text is held by reference and must outlive the reader.
class Leser {
public:
    Leser(const QString& text, int ende) : m_t(text), m_ende(ende) {}

    Bruch ganzerAusdruck() {
        const Bruch wert = ausdruck(0);
        leerUeberspringen();
        // Something is left after a complete calculation: "2 3" is refused at position 3.
        if (m_pos < m_ende) {
            if (m_t[m_pos] == u')')
                abbrechen(RechnungKlammern, QStringLiteral("Zu einer schließenden Klammer fehlt die öffnende."));
            unpassend();
        }
        return wert;
    }

private:
    void leerUeberspringen() {
        while (m_pos < m_ende && istLeer(m_t[m_pos])) ++m_pos;
    }
    // Looks without consuming; a null character means the end. Afterwards m_pos stands on the
    // returned character, which unpassend needs for its message.
    QChar naechstes() {
        leerUeberspringen();
        return m_pos < m_ende ? m_t[m_pos] : QChar();
    }
    [[noreturn]] void unpassend() {
        abbrechen(RechnungFehlerhaft, QStringLiteral("„%1“ an Stelle %2 passt hier nicht in die Rechnung.")
                                          .arg(m_t[m_pos])
                                          .arg(m_pos + 1));
    }

    Bruch ausdruck(int tiefe) {
        Bruch wert = term(tiefe);
        // Folding from left to right makes 10-4-3 equal 3.
        for (QChar c = naechstes(); c == u'+' || c == u'-'; c = naechstes()) {
            ++m_pos;
            const Bruch rechts = term(tiefe);
            wert = addieren(wert, c == u'+' ? rechts : negiert(rechts));
        }
        return wert;
    }

    Bruch term(int tiefe) {
        Bruch wert = faktor(tiefe);
        for (QChar c = naechstes(); c == u'*' || c == u'/'; c = naechstes()) {
            ++m_pos;
            const Bruch rechts = faktor(tiefe);
            wert = c == u'*' ? multiplizieren(wert, rechts) : dividieren(wert, rechts);
        }
        return wert;
    }

    Bruch faktor(int tiefe) {
        if (tiefe > MaxTiefe)
            abbrechen(RechnungZuTief, QStringLiteral("Die Rechnung ist zu tief verschachtelt."));
        const QChar c = naechstes();
        if (c.isNull()) abbrechen(RechnungUnvollstaendig, QStringLiteral("Die Rechnung ist unvollständig."));
        if (c == u'+' || c == u'-') {
            ++m_pos;
            // Signs count towards the depth as brackets do, since a long row of them recurses just
            // as far.
            const Bruch wert = faktor(tiefe + 1);
            return c == u'-' ? negiert(wert) : wert;
        }
        if (c == u'(') {
            ++m_pos;
            const Bruch wert = ausdruck(tiefe + 1);
            const QChar zu = naechstes();
            if (zu.isNull()) abbrechen(RechnungKlammern, QStringLiteral("Es fehlt eine schließende Klammer."));
            if (zu != u')') unpassend();
            ++m_pos;
            return wert;
        }
        if (istZahlzeichen(c)) return zahl();
        unpassend();
    }

    Bruch zahl() {
        const int anfang = m_pos;
        int trenner = -1;
        while (m_pos < m_ende && istZahlzeichen(m_t[m_pos])) {
            if (!istZiffer(m_t[m_pos])) {
                // Comma and point both serve as decimal separator, but just one per number:
                // "1.234,56" stops here and is then refused as a whole.
                if (trenner >= 0) break;
                trenner = m_pos;
            }
            ++m_pos;
        }
        // At least one digit is needed besides the separator: "5," and ",5" pass, "," alone does
        // not.
        const bool mitZiffer = m_pos - anfang > (trenner >= 0 ? 1 : 0);
        if (!mitZiffer || (m_pos < m_ende && istZahlzeichen(m_t[m_pos]))) {
            while (m_pos < m_ende && istZahlzeichen(m_t[m_pos])) ++m_pos;
            abbrechen(RechnungFehlerhaft,
                      QStringLiteral("„%1“ ist keine gültige Zahl.").arg(m_t.mid(anfang, m_pos - anfang)));
        }
        int letzte = m_pos;  // trailing zeros of the decimals change nothing
        if (trenner >= 0)
            while (letzte > trenner + 1 && m_t[letzte - 1] == u'0') --letzte;
        Ganz z = 0, n = 1;
        // "1,500" is read up to the 5, giving 15/10 and then 3/2.
        for (int i = anfang; i < letzte; ++i) {
            if (i == trenner) continue;
            z = plus(mal(z, 10), m_t[i].unicode() - u'0');
            if (trenner >= 0 && i > trenner) n = mal(n, 10);
        }
        return gekuerzt(z, n);
    }

    const QString& m_t;
    int m_ende;
    int m_pos = 0;
};

}  // namespace

Rechenergebnis AusdruckBerechnen(const QString& ausdruck) {
    Rechenergebnis e;
    try {
        // Runs over the whole text first, so a foreign character is reported before any error in
        // the structure.
        for (QChar c : ausdruck) {
            if (istLeer(c) || istZahlzeichen(c) || QStringView(u"+-*/()=").contains(c)) continue;
            abbrechen(RechnungZeichen, QStringLiteral("Das Zeichen „%1“ gehört nicht in eine Rechnung.").arg(c));
        }
        int ende = static_cast<int>(ausdruck.size());
        while (ende > 0 && istLeer(ausdruck[ende - 1])) --ende;
        // Removes a single sign; in "2+3==" the remaining one is refused by the parser.
        if (ende > 0 && ausdruck[ende - 1] == u'=') --ende;  // "2+3=" as on a pocket calculator
        int erstes = 0;
        while (erstes < ende && istLeer(ausdruck[erstes])) ++erstes;
        if (erstes == ende) abbrechen(RechnungLeer, QStringLiteral("Es ist keine Rechnung eingegeben."));
        Leser leser(ausdruck, ende);
        e.Wert = vb::Currency::ausRoh(alsZehntausendstel(leser.ganzerAusdruck()));
    } catch (const Abbruch& a) {
        e.Fehler = a.fehler;
        e.Meldung = a.meldung;
        e.Wert = vb::Currency();
    }
    return e;
}

bool Rechenausdruck::Berechnen(const QString& ausdruck) {
    // Replaces the previous result even on failure, so the error code and message can be read
    // afterwards.
    m_ergebnis = AusdruckBerechnen(ausdruck);
    return m_ergebnis.Fehler == RechnungOk;
}
