/*
 * Keeps one value, Null or a whole day number, and lets typed text, keys, a calendar and a bound
 * record set it. Typing, stepping, today's key and the calendar check the lowest and highest date
 * first and leave the old value standing when the new one falls outside; assignment from code or
 * from a record skips that check. The text shown is derived from the value again through textFuer,
 * with one mask while editing and possibly another otherwise. The calendar window is built once by
 * dropDownBauen and brought up to date by dropDownVorbereiten.
 */
#include "platform/ui/Datumsfeld.h"

#include <QCalendarWidget>
#include <QFontMetrics>
#include <algorithm>
#include <QKeyEvent>
#include <QTextCharFormat>
#include <QVBoxLayout>
#include <cmath>

#include "platform/ui/Masse.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

namespace {

// The popup: a calendar that closes on Escape.
class Kalenderfenster : public QFrame {
public:
    explicit Kalenderfenster(QWidget* parent = nullptr) : QFrame(parent) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(1, 1, 1, 1);
        kalender = new QCalendarWidget(this);
        kalender->setObjectName(QStringLiteral("Kalender"));
        kalender->setFirstDayOfWeek(Qt::Monday);
        kalender->setGridVisible(true);
        kalender->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        kalender->setLocale(QLocale(QLocale::German, QLocale::Germany));
        l->addWidget(kalender);
        // Focus given to the frame goes on to the calendar, so its arrow keys work at once.
        setFocusProxy(kalender);
    }
    QCalendarWidget* kalender;
    // Set by dropDownBauen; may be empty, hence the test before the call.
    std::function<void()> abbrechen;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) {
            if (abbrechen) abbrechen();
            return;
        }
        QFrame::keyPressEvent(e);
    }
};

// Digits alone as typed in a hurry: "2412" and "241224" or "24122024".
bool ziffernAlsDatum(const QString& t, double& ole) {
    // One separator is enough to leave here, so "24.12.2024" is left to the general date parser.
    for (QChar c : t) {
        if (!vb::IstZiffer(c)) return false;
    }
    int tag = 0, monat = 0, jahr = 0;
    if (t.size() == 4) {
        tag = t.left(2).toInt();
        monat = t.mid(2, 2).toInt();
        jahr = vb::Year(vb::Date());
    } else if (t.size() == 6 || t.size() == 8) {
        tag = t.left(2).toInt();
        monat = t.mid(2, 2).toInt();
        jahr = t.mid(4).toInt();
        // Two-digit years below 30 belong to 2000, the rest to 1900: "241229" gives 2029, "241230"
        // gives 1930.
        if (t.size() == 6) jahr += jahr < 30 ? 2000 : 1900;
    } else {
        return false;
    }
    // "3102" would be 31 February and fails here, with ole left untouched.
    if (!vb::DatumGueltig(jahr, monat, tag)) return false;
    ole = vb::DatumZusammensetzen(jahr, monat, tag);
    return true;
}

}  // namespace

Datumsfeld::Datumsfeld(QWidget* parent) : Eingabefeld(parent) {
    setTastenfunktion(FunktionHeute, QStringLiteral("{F7}"));
    // Done here because virtual calls made by the base constructor do not reach the overrides of
    // this class yet.
    anzeigen();
    breiteFuerDatum();
}

void Datumsfeld::breiteFuerDatum() {
    QWidget* e = editor();
    if (!e) return;
    const QFontMetrics fm(e->font());
    // The widest date of the masks in use, and the edit's own margins and cursor.
    int breite = 0;
    // In a proportional font the digits may differ in width, so the widest of several dates
    // counts.
    for (const QString& probe : {QStringLiteral("00.00.0000"), QStringLiteral("30.09.2000"), QStringLiteral("31.12.2000")})
        breite = std::max(breite, fm.horizontalAdvance(probe));
    e->setMinimumWidth(breite + 8);
}

// A new font or style changes the width a date needs, so the minimum is measured again after the
// base class has dealt with the event.
void Datumsfeld::changeEvent(QEvent* ev) {
    Eingabefeld::changeEvent(ev);
    if (ev->type() == QEvent::FontChange || ev->type() == QEvent::StyleChange) breiteFuerDatum();
}

// Blank text and values that are no date both end as Null, whatever AllowNull says. The time of
// day is cut off: 45000.75 becomes 45000. The field counts as edited afterwards, even if the value
// is the same.
void Datumsfeld::setValue(const vb::Variant& wert) {
    if (wert.istNull() || wert.istEmpty() || (wert.istText() && wert.textWert().trimmed().isEmpty())) {
        m_wert = vb::Variant::Null();
    } else {
        const auto d = vb::alsDatum(wert);
        m_wert = d ? vb::Variant::Datum(std::floor(*d)) : vb::Variant::Null();
    }
    setDataChanged(true);
    anzeigen();
}

void Datumsfeld::gebundenenWertZeigen(const vb::Variant& wert) {
    const auto d = (wert.istNull() || wert.istEmpty()) ? std::nullopt : vb::alsDatum(wert);
    m_wert = d ? vb::Variant::Datum(std::floor(*d)) : vb::Variant::Null();
    anzeigen();
    // Comes last, so a value just read from the record does not count as an edit; setValue sets
    // the opposite.
    setDataChanged(false);
}

void Datumsfeld::setFormat(const QString& maske) {
    m_format = maske;
    anzeigen();
}

void Datumsfeld::setDisplayFormat(const QString& maske) {
    m_anzeigeformat = maske;
    anzeigen();
}

QString Datumsfeld::textFuer(bool fokus) const {
    const QString& maske = (fokus || m_anzeigeformat.isEmpty()) ? m_format : m_anzeigeformat;
    // A mask may have a text of its own for Null; if it yields just blanks, the field is shown
    // empty.
    if (m_wert.istNull()) return vb::FormatFeld(m_wert, maske).trimmed().isEmpty() ? QString() : vb::FormatFeld(m_wert, maske);
    if (maske.isEmpty()) return vb::DatumAlsText(m_wert.doubleWert());
    return vb::FormatFeld(m_wert, maske);
}

bool Datumsfeld::textUebernehmen(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        // Without AllowNull, emptied text is still accepted, but the old date stays.
        if (m_nullErlaubt) m_wert = vb::Variant::Null();
        return true;
    }
    double ole = 0;
    // Pure digits are tried first, so "2412" is read as 24 December of the current year before the
    // general parser sees it. When both fail, m_wert is unchanged.
    if (!ziffernAlsDatum(t, ole) && !vb::TextAlsDatum(t, ole)) return false;
    ole = std::floor(ole);
    if (!imBereich(ole)) return false;
    m_wert = vb::Variant::Datum(ole);
    return true;
}

void Datumsfeld::wertLoeschen() {
    if (m_nullErlaubt) m_wert = vb::Variant::Null();
}

bool Datumsfeld::zeichenErlaubt(QChar c) const {
    return vb::IstZiffer(c) || c == u'.' || c == u'/' || c == u'-' || c == u' ';
}

// From Null the first step gives today in either direction; from a date it moves one day, 45000 to
// 45001 or 44999. A step over the limits is ignored without an event.
void Datumsfeld::schritt(int richtung) {
    const double basis = m_wert.istDatum() ? m_wert.doubleWert() : vb::Date();
    const double neu = m_wert.istDatum() ? basis + richtung : basis;
    if (!imBereich(neu)) return;
    m_wert = vb::Variant::Datum(neu);
    wertVomBenutzer();
    SelectAll();
}

bool Datumsfeld::tasteVerarbeiten(QKeyEvent* e) {
    if (ReadOnly()) return false;
    // Restricted to the keypad because the minus of the main keys is a date separator.
    if ((e->modifiers() & Qt::KeypadModifier) && (e->key() == Qt::Key_Plus || e->key() == Qt::Key_Minus)) {
        // The typed text is taken first, so the step starts from it: "2412" and then + gives 25
        // December.
        Uebernehmen();
        schritt(e->key() == Qt::Key_Plus ? 1 : -1);
        return true;
    }
    return false;
}

void Datumsfeld::tastenfunktionAusfuehren(int funktion) {
    if (funktion == FunktionHeute) {
        if (ReadOnly()) return;
        const double heute = vb::Date();
        if (!imBereich(heute)) {
            // Unlike a step over the limits, today's date outside the range is reported.
            InvalidRange();
            return;
        }
        m_wert = vb::Variant::Datum(heute);
        wertVomBenutzer();
        return;
    }
    Eingabefeld::tastenfunktionAusfuehren(funktion);
}

QCalendarWidget* Datumsfeld::kalender() const {
    // The cast relies on dropDownBauen creating exactly this type; before there is a window the
    // result is null.
    auto* k = static_cast<Kalenderfenster*>(dropDownFenster());
    return k ? k->kalender : nullptr;
}

QWidget* Datumsfeld::dropDownBauen() {
    auto* k = new Kalenderfenster;
    k->abbrechen = [this] { dropDownFertig(false); };
    auto nehmen = [this](const QDate& d) {
        const double ole = vb::ausQDate(d);
        // A day outside the range leaves the calendar open and the value as it was.
        if (!imBereich(ole)) return;
        m_wert = vb::Variant::Datum(ole);
        dropDownFertig(true);
    };
    // A mouse click and the Enter key arrive as different signals; both take the day.
    connect(k->kalender, &QCalendarWidget::clicked, this, nehmen);
    connect(k->kalender, &QCalendarWidget::activated, this, nehmen);
    return k;
}

void Datumsfeld::dropDownVorbereiten(QWidget* w) {
    auto* k = static_cast<Kalenderfenster*>(w);
    QCalendarWidget* c = k->kalender;
    // Bits of m_schriftenGesetzt: 1 title, 2 weekdays, 4 days. The day font must be set first,
    // since title and weekdays fall back to the calendar's font.
    c->setFont((m_schriftenGesetzt & 4) ? m_tagSchrift : font());
    // Qt offers no call for the title font, so its navigation bar is found by Qt's internal object
    // name; if that is not found, the title keeps its font.
    if (QWidget* titel = c->findChild<QWidget*>(QStringLiteral("qt_calendar_navigationbar"))) {
        const QFont f = (m_schriftenGesetzt & 1) ? m_titelSchrift : c->font();
        titel->setFont(f);
        for (QWidget* kind : titel->findChildren<QWidget*>()) kind->setFont(f);
    }
    QTextCharFormat kopf = c->headerTextFormat();
    kopf.setFont((m_schriftenGesetzt & 2) ? m_wochentagSchrift : c->font());
    c->setHeaderTextFormat(kopf);
    const QDate von = vb::alsQDate(std::max(m_min, vb::ausQDate(QDate(100, 1, 1))));
    const QDate bis = vb::alsQDate(m_max);
    c->setDateRange(von, bis);
    const double jetzt = m_wert.istDatum() ? m_wert.doubleWert() : vb::Date();
    // An empty field opens on today. The day is pulled into the range, so with MaxDate 45000 a
    // value of 45010 selects 45000; std::clamp requires m_min not to exceed m_max.
    c->setSelectedDate(vb::alsQDate(std::clamp(jetzt, m_min, m_max)));
    if (m_kalenderGroesse.width() > 0 && m_kalenderGroesse.height() > 0) {
        k->setFixedSize(TwipsZuPixelX(m_kalenderGroesse.width()), TwipsZuPixelY(m_kalenderGroesse.height()));
    }
}

}  // namespace ui
