/*
 * Provides two bound input controls: a set of radio buttons that stores a code, and a check box
 * whose box can be enlarged. In the set, m_wert holds the choice; clicks, arrow keys, setValue and
 * gebundenenWertZeigen change it and call anzeigen, which brings the buttons and the Tab stop into
 * line. codeVon and indexVon translate between the index and the stored value. In both controls
 * user input and setValue mark the value as changed, while showing a bound value clears the mark.
 * The set's eventFilter makes its buttons act as one control for keys and focus.
 */
#include "platform/ui/Optionsgruppe.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QProxyStyle>
#include <QRadioButton>
#include <algorithm>

#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

Optionsgruppe::Optionsgruppe(QWidget* parent) : QFrame(parent) {
    m_raster = new QGridLayout(this);
    m_raster->setContentsMargins(4, 4, 4, 4);
}

void Optionsgruppe::setOptionen(const QStringList& beschriftungen, int spalten) {
    if (!m_knoepfe.empty() && int(m_knoepfe.size()) == beschriftungen.size()) {
        for (int i = 0; i < beschriftungen.size(); ++i) m_knoepfe[size_t(i)]->setText(beschriftungen[i]);
        return;
    }
    for (QRadioButton* k : m_knoepfe) delete k;
    m_knoepfe.clear();
    spalten = std::max(1, spalten);
    // Rounded up, and filled column by column: 7 options in 3 columns need 3 rows, and option 4
    // lands in row 1, column 1, both counted from 0.
    const int zeilen = (int(beschriftungen.size()) + spalten - 1) / spalten;
    for (int i = 0; i < beschriftungen.size(); ++i) {
        auto* k = new QRadioButton(beschriftungen[i], this);
        // With Qt's own exclusivity a checked button could not be unchecked, so the state without
        // a choice (-1) could not be shown.
        k->setAutoExclusive(false);
        k->installEventFilter(this);
        m_raster->addWidget(k, i % zeilen, i / zeilen);
        // clicked is not emitted by setChecked, so anzeigen cannot set this off again. Clicking
        // the chosen option would uncheck it; anzeigen checks it again.
        connect(k, &QRadioButton::clicked, this, [this, i] {
            m_wert = i;
            m_geaendert = true;
            anzeigen();
            Click(i);
        });
        m_knoepfe.push_back(k);
    }
    if (m_wert >= Anzahl()) m_wert = -1;
    anzeigen();
}

QRadioButton* Optionsgruppe::Option(int index) const {
    if (index < 0 || index >= Anzahl()) return nullptr;
    return m_knoepfe[size_t(index)];
}

void Optionsgruppe::setCodes(const QString& codes) {
    // Splitting an empty text would give one empty code instead of none.
    m_codes = codes.isEmpty() ? QStringList() : codes.split(u'/');
}

void Optionsgruppe::setValue(int index) {
    m_wert = (index >= 0 && index < Anzahl()) ? index : -1;
    m_geaendert = true;
    anzeigen();
}

void Optionsgruppe::setOptionEnabled(int index, bool frei) {
    if (QRadioButton* k = Option(index)) k->setEnabled(frei);
    // The option may have held the Tab stop, or may now be the first to qualify for it.
    tabstopSetzen();
}

void Optionsgruppe::anzeigen() {
    for (int i = 0; i < Anzahl(); ++i) m_knoepfe[size_t(i)]->setChecked(i == m_wert);
    tabstopSetzen();
}

void Optionsgruppe::tabstopSetzen() {
    // One Tab stop for the whole set, as Windows' option buttons have: the
    // chosen option, else the first one that can be chosen.
    QRadioButton* ziel = Option(m_wert);
    // isEnabledTo looks only at the option itself, so the result stays the same when the whole set
    // is disabled.
    if (!ziel || !ziel->isEnabledTo(this)) {
        ziel = nullptr;
        for (QRadioButton* k : m_knoepfe)
            if (k->isEnabledTo(this)) {
                ziel = k;
                break;
            }
    }
    if (!ziel && !m_knoepfe.empty()) ziel = m_knoepfe.front();
    // The others can still take the focus by mouse, but Tab passes them by.
    for (QRadioButton* k : m_knoepfe) k->setFocusPolicy(k == ziel ? Qt::StrongFocus : Qt::ClickFocus);
    setFocusProxy(ziel);
}

// Returns true for an arrow key even if no option can be chosen, so that Qt's own arrow handling
// does not run as well.
bool Optionsgruppe::pfeiltaste(QRadioButton* knopf, int taste) {
    int schritt = 0;
    if (taste == Qt::Key_Left || taste == Qt::Key_Up) schritt = -1;
    if (taste == Qt::Key_Right || taste == Qt::Key_Down) schritt = 1;
    if (schritt == 0 || Anzahl() == 0) return false;
    int i = 0;
    while (i < Anzahl() && m_knoepfe[size_t(i)] != knopf) ++i;
    // The next option that can be chosen, round the set; the arrows choose it.
    for (int n = 1; n <= Anzahl(); ++n) {
        // The remainder of a negative number is negative in C++, hence the second step: from
        // option 0 of 4 going back, -1 % 4 is -1, plus 4 gives 3.
        const int j = ((i + schritt * n) % Anzahl() + Anzahl()) % Anzahl();
        QRadioButton* k = m_knoepfe[size_t(j)];
        if (!k->isEnabledTo(this) || k->isHidden()) continue;
        // Once round and back at the chosen option: nothing changes and no Click is raised.
        if (j == m_wert && k == knopf) return true;
        m_wert = j;
        m_geaendert = true;
        // The choice is shown and the focus moved before Click, so a handler finds the set in its
        // new state.
        anzeigen();
        k->setFocus(Qt::OtherFocusReason);
        Click(j);
        return true;
    }
    return true;
}

// A code that reads as a whole number becomes one: "-1" gives the number -1, "B" stays text. An
// option beyond the end of the codes gives Null, as does no choice.
vb::Variant Optionsgruppe::codeVon(int index) const {
    if (index < 0) return vb::Variant::Null();
    if (m_codes.isEmpty()) return vb::Variant(int32_t(index));
    if (index >= m_codes.size()) return vb::Variant::Null();
    const QString& c = m_codes[index];
    bool ok = false;
    const int zahl = c.trimmed().toInt(&ok);
    if (ok) return vb::Variant(int32_t(zahl));
    return vb::Variant(c);
}

int Optionsgruppe::indexVon(const vb::Variant& wert) const {
    if (wert.istNull() || wert.istEmpty()) return -1;
    if (m_codes.isEmpty()) {
        const auto d = vb::alsDouble(wert);
        if (!d) return -1;
        const int i = int(*d);
        // Only whole numbers in range count: 1.0 gives option 1, 1.5 gives -1.
        return (i == *d && i >= 0 && i < Anzahl()) ? i : -1;
    }
    for (int i = 0; i < m_codes.size() && i < Anzahl(); ++i) {
        const vb::Variant code = codeVon(i);
        if (code.istText()) {
            // Blanks at either end do not matter. If two options share a code, the first one is
            // found.
            if (wert.istText() && vb::TextVergleichen(wert.textWert().trimmed(), code.textWert().trimmed()) == 0)
                return i;
        } else {
            // Numbers and Booleans by value: a stored True is the code -1.
            const auto d = vb::alsDouble(wert);
            if (d && *d == double(code.ganzWert())) return i;
        }
    }
    return -1;
}

bool Optionsgruppe::eventFilter(QObject* obj, QEvent* ev) {
    auto* knopf = qobject_cast<QRadioButton*>(obj);
    if (!knopf || knopf->parentWidget() != this) return QFrame::eventFilter(obj, ev);
    switch (ev->type()) {
    case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(ev);
        // Arrows on the number pad carry the keypad modifier and must count as unmodified.
        if ((e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && pfeiltaste(knopf, e->key())) return true;
        const QString t = e->text();
        if (t.isEmpty() || !(t[0].isPrint() || t[0] == u'\r' || t[0] == u'\x1b' || t[0] == u'\b')) return false;
        int ascii = t[0].unicode();
        KeyPress(ascii);
        // Only 0 stops the key; after any other value the button gets the original event.
        return ascii == 0;
    }
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(ev);
        int code = Tastencode(*e);
        // A held key sends repeated releases; they are skipped so that KeyUp comes once.
        if (code == 0 || e->isAutoRepeat()) return false;
        KeyUp(code, Umschaltstatus(*e));
        return code == 0;
    }
    case QEvent::FocusIn:
        if (!m_fokus) {
            m_fokus = true;
            GotFocus();
        }
        return false;
    case QEvent::FocusOut: {
        // Moving on to another option of the set keeps the focus in it.
        const QWidget* neu = QApplication::focusWidget();
        if (!m_fokus || (neu && isAncestorOf(neu))) return false;
        m_fokus = false;
        LostFocus();
        return false;
    }
    default:
        return false;
    }
}

vb::Variant Optionsgruppe::gebundenerWert() const { return codeVon(m_wert); }

void Optionsgruppe::gebundenenWertZeigen(const vb::Variant& wert) {
    m_wert = indexVon(wert);
    anzeigen();
    // Showing a stored value is not an edit, so the mark is cleared last.
    m_geaendert = false;
}

// The check box's own style: the application's, with the box at a size of its own.
class Kaestchenstil : public QProxyStyle {
public:
    int groesse = 0;
    int pixelMetric(PixelMetric m, const QStyleOption* o, const QWidget* w) const override {
        const int eigen = QProxyStyle::pixelMetric(m, o, w);
        // With a style size of 13, groesse 20 gives 20 and groesse 0 leaves 13.
        if (m == PM_IndicatorWidth || m == PM_IndicatorHeight) return std::max(eigen, groesse);
        return eigen;
    }
};

int Kontrollkaestchen::KaestchenGroesse() const { return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this); }

void Kontrollkaestchen::setKaestchenGroesse(int pixel) {
    if (!m_stil) {
        // A style of its own only for a box larger than the style draws it.
        if (pixel <= style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)) return;
        m_stil = new Kaestchenstil;
        // setStyle does not take ownership, so the check box is made the parent and deletes the
        // style with itself.
        m_stil->setParent(this);
        setStyle(m_stil);
    }
    if (m_stil->groesse == pixel) return;
    m_stil->groesse = std::max(0, pixel);
    updateGeometry();
    update();
}

Kontrollkaestchen::Kontrollkaestchen(QWidget* parent) : Kontrollkaestchen(QString(), parent) {}

Kontrollkaestchen::Kontrollkaestchen(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // setCheckState does not emit clicked, so values set from code raise no Click.
    connect(this, &QCheckBox::clicked, this, [this] {
        m_geaendert = true;
        Click();
    });
}

int Kontrollkaestchen::Value() const {
    switch (checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void Kontrollkaestchen::setValue(int wert) {
    if (wert == 2) setTristate(true);
    setCheckState(wert == 1 ? Qt::Checked : wert == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    m_geaendert = true;
}

// Grey (2) is stored as False, just like unchecked.
vb::Variant Kontrollkaestchen::gebundenerWert() const { return vb::Variant(Value() == 1); }

void Kontrollkaestchen::gebundenenWertZeigen(const vb::Variant& wert) {
    bool an = false;
    if (!wert.istNull() && !wert.istEmpty()) {
        const auto b = vb::alsBool(wert);
        // A value that cannot be read as a Boolean shows unchecked.
        an = b && *b;
    }
    setCheckState(an ? Qt::Checked : Qt::Unchecked);
    m_geaendert = false;
}

}  // namespace ui
