#pragma once

// The common part of the number, date and text inputs: a single-line (or,
// for texts, multi-line) edit with an optional drop-down button, key
// functions that can be put on other keys or on none, arrow-key stepping,
// and the events the windows handle.

#include <QFrame>
#include <QMap>
#include <QPointer>
#include <QString>

#include "platform/ui/Steuerelement.h"

class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class QKeyEvent;

namespace ui {

// A list of keys as the key assignments store them: "{F2}, {F8}", "{Enter}",
// "^{F4}" (^ Ctrl, + Shift, % Alt); an empty text is no key.
struct Taste {
    int code = 0;   // VB key code
    int shift = 0;  // VB shift bits
};
std::vector<Taste> TastenLesen(const QString& text);

class Eingabefeld : public QFrame, public Bindbar {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)
public:
    // The built-in key functions; each can be put on any keys.
    enum Tastenfunktion : int {
        FunktionDropDown = 1,      // open the drop-down (calculator, calendar, editor)
        FunktionUebernehmen = 2,   // take the typed text as the value
        FunktionLoeschen = 3,      // empty the value
        FunktionRueckgaengig = 4,  // back to the value before editing
        FunktionHeute = 6,         // date inputs: today
    };

    explicit Eingabefeld(QWidget* parent = nullptr, bool mehrzeilig = false);
    ~Eingabefeld() override;

    QString dataField() const { return m_dataField; }
    void setDataField(const QString& f) { m_dataField = f; }
    QString tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }

    // The text shown (while focused the edit text, else the display text).
    QString Text() const;
    void setText(const QString& text);
    int SelStart() const;
    void setSelStart(int pos);
    int SelLength() const;
    void setSelLength(int laenge);
    void SelectAll();

    bool ReadOnly() const { return m_nurLesen; }
    void setReadOnly(bool ja);
    // The drop-down button beside the edit.
    bool DropDownButton() const;
    void setDropDownButton(bool ja);
    // Up and down arrow keys step the value.
    bool AufAbTasten() const { return m_aufAb; }
    void setAufAbTasten(bool ja) { m_aufAb = ja; }
    void setTastenfunktion(int funktion, const QString& tasten);
    QString tastenfunktion(int funktion) const { return m_tastentexte.value(funktion); }

    QColor BackColor() const;
    void setBackColor(const QColor& farbe);
    QColor ForeColor() const;
    void setForeColor(const QColor& farbe);

    // Bindbar
    bool DataChanged() const override { return m_geaendert; }
    void setDataChanged(bool geaendert) override { m_geaendert = geaendert; }
    bool eingabeUebernehmen() override { return Uebernehmen(); }

    // Drop-down from code.
    void DropDownOeffnen();
    void DropDownSchliessen();
    bool DropDownOffen() const { return m_popup && m_popup->isVisible(); }
    QWidget* dropDownFenster() const { return m_popup; }

    // Takes the typed text as the value now (as leaving the field does);
    // false when it was refused (out of range).
    bool Uebernehmen();

    QLineEdit* zeile() const { return m_zeile; }
    QPlainTextEdit* mehrzeile() const { return m_mehr; }
    QWidget* editor() const;
    bool hatFokus() const;

    Ereignis<> Change;
    Ereignis<int&, int> KeyDown;   // KeyCode (0 consumes), Shift
    Ereignis<int&> KeyPress;       // KeyAscii (0 consumes)
    Ereignis<int&, int> KeyUp;
    Ereignis<> GotFocus;
    Ereignis<> LostFocus;
    Ereignis<bool&> DropOpen;      // Cancel keeps it closed
    Ereignis<> CloseUp;
    Ereignis<> InvalidRange;       // a value outside the limits was refused

protected:
    // The text for the value: the edit text while focused, else the display text.
    virtual QString textFuer(bool fokus) const = 0;
    // Reads the typed text into the value; false refuses it (out of range;
    // the caller raises InvalidRange).
    virtual bool textUebernehmen(const QString& text) = 0;
    virtual void wertLoeschen() = 0;
    virtual bool zeichenErlaubt(QChar) const { return true; }
    // Up/down (richtung +1/-1); a typed text is taken first.
    virtual void schritt(int) {}
    // Other keys of the control; true consumes.
    virtual bool tasteVerarbeiten(QKeyEvent*) { return false; }
    virtual void tastenfunktionAusfuehren(int funktion);
    // Builds the drop-down's content (nullptr: none).
    virtual QWidget* dropDownBauen() { return nullptr; }
    virtual void dropDownVorbereiten(QWidget*) {}

    // Shows the current value as text for the current focus state. Change
    // is raised when the text differs (as VB raises it when Value is set).
    void anzeigen();
    // After the user changed the value (calculator, calendar, stepping).
    void wertVomBenutzer();
    void dropDownFertig(bool uebernommen);

    bool eventFilter(QObject* obj, QEvent* ev) override;
    void changeEvent(QEvent* ev) override;

private:
    void textGeaendert();
    bool textUebernehmenStill();
    bool tasteDruecken(QKeyEvent* e);
    void editorSetzen(const QString& text);

    QString m_dataField;
    QString m_tag;
    QLineEdit* m_zeile = nullptr;
    QPlainTextEdit* m_mehr = nullptr;
    QToolButton* m_knopf = nullptr;
    QPointer<QWidget> m_popup;
    QMap<int, QString> m_tastentexte;
    QMap<int, std::vector<Taste>> m_tasten;
    bool m_nurLesen = false;
    bool m_aufAb = false;
    bool m_geaendert = false;
    bool m_intern = false;     // the text is set by the control itself
    bool m_getippt = false;    // typed since the value was last shown
    bool m_fokus = false;
    QString m_letzterText;
};

}  // namespace ui
