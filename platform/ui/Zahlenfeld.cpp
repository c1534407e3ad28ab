/*
 * Turns typed text into a number and a number into masked text, and runs the calculator of the
 * drop-down. ZahlLesen does the reading; eingabeLesen feeds it the field's separators and mask
 * characters and scales percent input. What is typed, stepped or calculated is rounded to the edit
 * mask by wertNormiert and held against m_min and m_max. In the other direction textFuer picks a
 * mask and formatiert writes the text. Rechner reports back through its two callbacks.
 */
#include "platform/ui/Zahlenfeld.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

namespace {

// The first section of a mask, outside quotes and escapes, as the
// characters that steer numbers.
QString steuerzeichen(const QString& maske) {
    // Quoted text and the character after a backslash are left out, and an unquoted semicolon ends
    // the section. The mask 0.00" %";-0 gives 0.00, so its quoted percent sign does not make it a
    // percent mask.
    QString s;
    bool inAnf = false;
    for (int i = 0; i < maske.size(); ++i) {
        const QChar c = maske[i];
        if (inAnf) {
            if (c == u'"') inAnf = false;
            continue;
        }
        if (c == u'"') {
            inAnf = true;
        } else if (c == u'\\') {
            ++i;
        } else if (c == u';') {
            break;
        } else {
            s += c;
        }
    }
    return s;
}

bool istProzentMaske(const QString& maske) {
    if (maske.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0) return true;
    return steuerzeichen(maske).contains(u'%');
}

// Decimals a mask shows; -1 when it does not fix them.
int maskenDezimalen(const QString& maske) {
    const QString m = maske.trimmed();
    if (m.isEmpty() || m.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0) return -1;
    for (const char* n : {"Fixed", "Standard", "Currency"}) {
        if (m.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return 2;
    }
    // Two decimals of the shown percentage are four of the stored value: 12.34 % is 0.1234.
    if (m.compare(QLatin1String("Percent"), Qt::CaseInsensitive) == 0) return 4;
    const QString s = steuerzeichen(maske);
    if (!s.contains(u'0') && !s.contains(u'#')) return -1;
    if (s.contains(u'E') || s.contains(u'e')) return -1;
    int dez = 0;
    const int punkt = int(s.indexOf(u'.'));
    if (punkt >= 0) {
        for (int i = punkt + 1; i < s.size(); ++i) {
            if (s[i] == u'0' || s[i] == u'#') ++dez;
        }
    }
    // The value is a hundredth of what shows, so 0.0% needs 1 + 2 = 3 decimals: 12.5 % is stored
    // as 0.125.
    if (s.contains(u'%')) dez += 2;
    return dez;
}

}  // namespace

Zahlenfeld::Zahlenfeld(QWidget* parent) : Eingabefeld(parent) {
    zeile()->setAlignment(Qt::AlignRight);
    anzeigen();
}

double Zahlenfeld::ValueDouble() const {
    if (m_wert.istNull() || m_wert.istEmpty()) return 0;
    return vb::CDbl(m_wert);
}

vb::Variant Zahlenfeld::wertNormiert(double d) const {
    // Only the edit format rounds; a display format may show fewer decimals without changing the
    // value. Under 0% the value 0.126 is rounded to two decimals, 0.13.
    const int dez = maskenDezimalen(m_format);
    if (dez >= 0) d = vb::FormatRunden(d, dez);
    if (d == 0) d = 0;  // no "-0"
    return vb::Variant(d);
}

void Zahlenfeld::setValue(const vb::Variant& wert) {
    // A program's value is stored as given, without the rounding and limits that typed input gets.
    // Blank text counts as empty; a value that alsDouble cannot read becomes Null even where
    // AllowNull is off.
    if (wert.istNull() || wert.istEmpty() || (wert.istText() && wert.textWert().trimmed().isEmpty())) {
        m_wert = m_nullErlaubt ? vb::Variant::Null() : vb::Variant(0.0);
    } else {
        const auto d = vb::alsDouble(wert);
        m_wert = d ? vb::Variant(*d) : vb::Variant::Null();
    }
    setDataChanged(true);
    anzeigen();
}

void Zahlenfeld::gebundenenWertZeigen(const vb::Variant& wert) {
    if (wert.istNull() || wert.istEmpty()) {
        m_wert = vb::Variant::Null();
    } else {
        const auto d = vb::alsDouble(wert);
        m_wert = d ? vb::Variant(*d) : vb::Variant::Null();
    }
    anzeigen();
    setDataChanged(false);
}

void Zahlenfeld::setFormat(const QString& maske) {
    m_format = maske;
    anzeigen();
}

void Zahlenfeld::setDisplayFormat(const QString& maske) {
    m_anzeigeformat = maske;
    anzeigen();
}

void Zahlenfeld::setDecimalPoint(const QString& zeichen) {
    if (!zeichen.isEmpty()) m_dezimal = zeichen.left(1);
    anzeigen();
}

void Zahlenfeld::setSeparator(const QString& zeichen) {
    m_tausender = zeichen.left(1);
    anzeigen();
}

QString Zahlenfeld::formatiert(const vb::Variant& wert, const QString& maske) const {
    QString roh;
    if (maske.isEmpty()) {
        if (wert.istNull() || wert.istEmpty()) return {};
        roh = vb::ZahlAlsText(vb::CDbl(wert));
    } else {
        roh = vb::FormatFeld(wert, maske);
    }
    if (m_dezimal == QLatin1String(",") && m_tausender == QLatin1String(".")) return roh;
    // The runtime writes "," and "."; only those beside a digit are separators.
    QString aus;
    aus.reserve(roh.size());
    // Both separators are exchanged in one pass over roh; two replacements in turn would mix them
    // up when "," and "." swap roles, as in 1.234,50 to 1,234.50. The point in "Fr. 5" has no
    // digit beside it and stays.
    for (int i = 0; i < roh.size(); ++i) {
        const QChar c = roh[i];
        const bool neben = (i > 0 && vb::IstZiffer(roh[i - 1])) || (i + 1 < roh.size() && vb::IstZiffer(roh[i + 1]));
        if (c == u',' && neben) {
            aus += m_dezimal;
        } else if (c == u'.' && neben) {
            aus += m_tausender;
        } else {
            aus += c;
        }
    }
    return aus;
}

namespace {

// The separator that stands for the decimal one where it groups no three
// digits: the thousands separator, or without one the other of "," and ".".
QChar zweitesZeichen(QChar dezimal, QChar tausender) {
    if (!tausender.isNull()) return tausender;
    return dezimal == u',' ? QChar(u'.') : QChar(u',');
}

// A thousands separator at i groups digits: a digit before it and exactly
// three after it, then the end, the decimal separator or the next group.
bool gruppiert(const QString& t, qsizetype i, QChar dezimal, QChar tausender) {
    // With "." as thousands separator 1.234 groups, while 1.23 and 1.2345 do not. In 1.234.5 the
    // first point groups, as another separator follows its three digits, and the second does not,
    // so ZahlLesen reads 1234.5.
    if (i == 0 || !vb::IstZiffer(t[i - 1])) return false;
    qsizetype n = 0;
    while (i + 1 + n < t.size() && vb::IstZiffer(t[i + 1 + n])) ++n;
    if (n != 3) return false;
    const qsizetype danach = i + 4;
    return danach == t.size() || t[danach] == dezimal || t[danach] == tausender;
}

}  // namespace

Zahleingabe ZahlLesen(const QString& text, QChar dezimal, QChar tausender, const QString& maskentext, double& wert) {
    const QChar zweites = zweitesZeichen(dezimal, tausender);
    // Only digits, separators, a sign and the mask's own text; any other
    // character (a letter typed) makes the input no number.
    QString t;
    for (const QChar c : text) {
        if (c.isSpace()) continue;
        if (vb::IstZiffer(c) || c == dezimal || c == zweites || c == u'-' || c == u'+' || c == u'(' || c == u')') {
            t += c;
        } else if (!maskentext.contains(c)) {
            return Zahleingabe::Ungueltig;
        }
    }
    if (t.isEmpty()) return Zahleingabe::Leer;
    bool minus = false;
    // Brackets mean minus, so (5) is -5; a further sign inside, as in (-5), is refused below.
    if (t.startsWith(u'(') && t.endsWith(u')')) {
        minus = true;
        t = t.mid(1, t.size() - 2);
    }
    if (!t.isEmpty() && (t.front() == u'-' || t.front() == u'+')) {
        if (minus) return Zahleingabe::Ungueltig;
        minus = t.front() == u'-';
        t.remove(0, 1);
    } else if (!t.isEmpty() && t.back() == u'-') {
        if (minus) return Zahleingabe::Ungueltig;
        minus = true;
        t.chop(1);
    }
    QString zahl;
    bool komma = false;
    int ziffern = 0;
    // With "," as decimal and "." as thousands separator, 1.234,5 loses its grouping point and
    // becomes 1234.5, while the point in 12.5 groups nothing and is the decimal one. After a
    // decimal separator nothing groups any more, so 1,234.567 is refused.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (vb::IstZiffer(c)) {
            zahl += c;
            ++ziffern;
        } else if (c == dezimal || (c == zweites && !(c == tausender && !komma && gruppiert(t, i, dezimal, tausender)))) {
            // A separator that groups nothing is the decimal one, as the
            // numeric keypad types it; a second one makes no number.
            if (komma) return Zahleingabe::Ungueltig;
            komma = true;
            zahl += u'.';
        } else if (c != tausender) {
            return Zahleingabe::Ungueltig;  // a sign or bracket inside
        }
    }
    if (ziffern == 0) return Zahleingabe::Ungueltig;
    bool ok = false;
    double d = zahl.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return Zahleingabe::Ungueltig;
    wert = minus ? -d : d;
    return Zahleingabe::Zahl;
}

Zahleingabe Zahlenfeld::eingabeLesen(const QString& text, double& wert) const {
    // The characters the masks add around the number ("€", "%").
    QString maskentext;
    // A zero written under each mask shows what the mask adds; digits and the field's separators
    // are left out because ZahlLesen judges those itself.
    for (const QString& maske : {m_format, m_anzeigeformat})
        if (!maske.isEmpty())
            for (const QChar c : formatiert(vb::Variant(0.0), maske))
                if (!vb::IstZiffer(c) && QString(c) != m_dezimal && QString(c) != m_tausender) maskentext += c;
    const QChar tausender = m_tausender.isEmpty() ? QChar() : m_tausender[0];
    const Zahleingabe e = ZahlLesen(text, m_dezimal.isEmpty() ? QChar(u',') : m_dezimal[0], tausender, maskentext, wert);
    // Only the edit format decides on percent: 12,5 typed under 0.0% becomes 0.125, and a display
    // format with a percent sign does not scale the input.
    if (e == Zahleingabe::Zahl && istProzentMaske(m_format)) wert /= 100.0;
    return e;
}

bool Zahlenfeld::textLesen(const QString& text, double& wert) const { return eingabeLesen(text, wert) == Zahleingabe::Zahl; }

vb::Variant Zahlenfeld::Eingabewert() const {
    if (hatFokus()) {
        // Asked first because textLesen returns false for empty text as well as for text that is
        // no number. The number is neither rounded nor held against the limits here.
        if (Text().trimmed().isEmpty()) return vb::Variant::Null();
        double d = 0;
        if (textLesen(Text(), d)) return vb::Variant(d);
    }
    return m_wert;
}

QString Zahlenfeld::textFuer(bool fokus) const {
    const QString& maske = (fokus || m_anzeigeformat.isEmpty()) ? m_format : m_anzeigeformat;
    return formatiert(m_wert, maske);
}

bool Zahlenfeld::textAnnehmbar(const QString& text) const {
    double d = 0;
    switch (eingabeLesen(text, d)) {
    case Zahleingabe::Leer: return true;
    case Zahleingabe::Ungueltig: return false;
    case Zahleingabe::Zahl: break;
    }
    // Must agree with textUebernehmen, which makes the same test but stores the value. Rounding
    // comes before the limits: under mask 0 with a maximum of 10, an input of 10,4 becomes 10 and
    // is accepted.
    const double v = wertNormiert(d).doubleWert();
    return v >= m_min && v <= m_max;
}

bool Zahlenfeld::textUebernehmen(const QString& text) {
    double d = 0;
    switch (eingabeLesen(text, d)) {
    case Zahleingabe::Leer: m_wert = m_nullErlaubt ? vb::Variant::Null() : vb::Variant(0.0); return true;
    case Zahleingabe::Ungueltig: return false;  // never a value read from part of the text
    case Zahleingabe::Zahl: break;
    }
    const vb::Variant neu = wertNormiert(d);
    const double v = neu.doubleWert();
    if (!(v >= m_min && v <= m_max)) return false;
    m_wert = neu;
    return true;
}

void Zahlenfeld::wertLoeschen() { m_wert = m_nullErlaubt ? vb::Variant::Null() : vb::Variant(0.0); }

bool Zahlenfeld::zeichenErlaubt(QChar c) const {
    const QChar dezimal = m_dezimal.isEmpty() ? QChar(u',') : m_dezimal[0];
    // The second separator is let in so that the keypad's point works even without a thousands
    // separator.
    const QChar zweites = zweitesZeichen(dezimal, m_tausender.isEmpty() ? QChar() : m_tausender[0]);
    return vb::IstZiffer(c) || c == dezimal || c == zweites || c == u'-';
}

void Zahlenfeld::schritt(int richtung) {
    const double neu = ValueDouble() + richtung * m_schritt;
    // A step beyond a limit is dropped, not shortened: at 9.5 with step 1 and maximum 10 the value
    // stays 9.5.
    if (neu < m_min || neu > m_max) return;
    m_wert = wertNormiert(neu);
    wertVomBenutzer();
    SelectAll();
}

QWidget* Zahlenfeld::dropDownBauen() {
    auto* r = new Rechner;
    r->uebernehmen = [this](double d) {
        const vb::Variant neu = wertNormiert(d);
        if (neu.doubleWert() < m_min || neu.doubleWert() > m_max) {
            dropDownFertig(false);
            InvalidRange();
            return;
        }
        m_wert = neu;
        dropDownFertig(true);
    };
    r->abbrechen = [this] { dropDownFertig(false); };
    return r;
}

void Zahlenfeld::dropDownVorbereiten(QWidget* w) {
    auto* r = static_cast<Rechner*>(w);
    r->setFont(font());
    // The separator has to be set before beginnen, which already writes the display with it.
    r->setDezimalzeichen(m_dezimal);
    r->beginnen(ValueDouble());
}

// --- Rechner

Rechner::Rechner(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFocusPolicy(Qt::StrongFocus);
    auto* g = new QGridLayout(this);
    g->setContentsMargins(4, 4, 4, 4);
    g->setSpacing(2);
    m_anzeige = new QLabel(this);
    m_anzeige->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_anzeige->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_anzeige->setMinimumWidth(150);
    g->addWidget(m_anzeige, 0, 0, 1, 4);
    const char* tasten[5][4] = {
        {"C", "<", "%", "/"}, {"7", "8", "9", "*"}, {"4", "5", "6", "-"}, {"1", "2", "3", "+"}, {"±", "0", ",", "="},
    };
    for (int z = 0; z < 5; ++z) {
        for (int s = 0; s < 4; ++s) {
            const QString t = QString::fromUtf8(tasten[z][s]);
            auto* k = new QPushButton(t, this);
            // The keys take no focus, so typing keeps going to keyPressEvent of the frame.
            k->setFocusPolicy(Qt::NoFocus);
            k->setMinimumWidth(32);
            // m_dezimal is read at the click, since setDezimalzeichen is called after the keys are
            // built.
            connect(k, &QPushButton::clicked, this, [this, t] { taste(t == QLatin1String(",") ? m_dezimal : t); });
            g->addWidget(k, z + 1, s);
        }
    }
}

void Rechner::beginnen(double wert) {
    // m_akku holds the running result, m_eingabe the number being typed and m_op the operation
    // waiting for it. While m_neu is set a typed number replaces m_akku; an operator pressed right
    // away uses the start value as first operand.
    m_akku = wert;
    m_op = QChar();
    m_eingabe.clear();
    m_neu = true;
    m_anzeige->setText(anzeige());
}

QString Rechner::anzeige() const {
    if (!m_eingabe.isEmpty()) return m_eingabe;
    QString t = vb::ZahlAlsText(m_akku);
    if (m_dezimal != QLatin1String(",")) t.replace(u',', m_dezimal);
    return t;
}

void Rechner::rechnen() {
    // Nothing typed means nothing to do, so a second operator in a row just replaces the first.
    // There is no precedence: 2 + 3 * 4 = makes 2, then 5, then 20.
    if (m_eingabe.isEmpty()) return;
    QString z = m_eingabe;
    z.replace(m_dezimal, QStringLiteral("."));
    const double b = z.toDouble();
    if (m_op.isNull() || m_neu) {
        m_akku = b;
    } else if (m_op == u'+') {
        m_akku += b;
    } else if (m_op == u'-') {
        m_akku -= b;
    } else if (m_op == u'*') {
        m_akku *= b;
    } else if (m_op == u'/') {
        m_akku = b == 0 ? 0 : m_akku / b;
    }
    m_eingabe.clear();
}

void Rechner::taste(const QString& t) {
    if (t.size() == 1 && vb::IstZiffer(t[0])) {
        if (m_eingabe == QLatin1String("0")) m_eingabe.clear();
        m_eingabe += t;
    } else if (t == m_dezimal) {
        if (!m_eingabe.contains(m_dezimal)) m_eingabe += (m_eingabe.isEmpty() ? QStringLiteral("0") : QString()) + m_dezimal;
    } else if (t == QLatin1String("<")) {
        m_eingabe.chop(1);
    } else if (t == QLatin1String("C")) {
        beginnen(0);
        return;
    } else if (t == QStringLiteral("±")) {
        if (m_eingabe.isEmpty()) {
            m_akku = -m_akku;
        } else if (m_eingabe.startsWith(u'-')) {
            m_eingabe.remove(0, 1);
        } else {
            m_eingabe.prepend(u'-');
        }
    } else if (t == QLatin1String("%")) {
        // a + b % is a plus b percent of a.
        if (!m_eingabe.isEmpty()) {
            QString z = m_eingabe;
            z.replace(m_dezimal, QStringLiteral("."));
            const double b = z.toDouble();
            // The percentage becomes the typed operand and is worked in by the next operator or
            // "=": 200 + 10 % puts in 20 and ends at 220, 200 * 10 % uses 0.1 and ends at 20.
            const double p = (m_op == u'+' || m_op == u'-') ? m_akku * b / 100.0 : b / 100.0;
            m_eingabe = vb::ZahlAlsText(p);
            if (m_dezimal != QLatin1String(",")) m_eingabe.replace(u',', m_dezimal);
        }
    } else if (t == QLatin1String("=")) {
        rechnen();
        m_op = QChar();
        m_neu = true;
        m_anzeige->setText(anzeige());
        // Called last, as the receiver closes the drop-down; m_op, m_neu and the display are
        // already settled by then.
        if (uebernehmen) uebernehmen(m_akku);
        return;
    } else if (t.size() == 1 && QStringLiteral("+-*/").contains(t)) {
        rechnen();
        m_neu = false;
        m_op = t[0];
    }
    m_anzeige->setText(anzeige());
}

void Rechner::keyPressEvent(QKeyEvent* e) {
    const QString t = e->text();
    if (e->key() == Qt::Key_Escape) {
        if (abbrechen) abbrechen();
        return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        taste(QStringLiteral("="));
        return;
    }
    if (e->key() == Qt::Key_Backspace) {
        taste(QStringLiteral("<"));
        return;
    }
    if (e->key() == Qt::Key_Delete) {
        taste(QStringLiteral("C"));
        return;
    }
    // Both characters mean the decimal separator, whichever one the calculator shows.
    if (t == QLatin1String(",") || t == QLatin1String(".")) {
        taste(m_dezimal);
        return;
    }
    if (!t.isEmpty() && (vb::IstZiffer(t[0]) || QStringLiteral("+-*/=%").contains(t[0]))) {
        taste(t.left(1));
        return;
    }
    QFrame::keyPressEvent(e);
}

}  // namespace ui
