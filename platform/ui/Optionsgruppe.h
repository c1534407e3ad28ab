#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QStringList>
#include <vector>

#include "platform/ui/Steuerelement.h"

class QRadioButton;
class QGridLayout;

namespace ui {

// A set of option buttons that stores one code per option: the bound field
// holds the code of the chosen option ("B/A/E/V/M/S" gives the first
// option "B"; "0/-1" a Boolean), and a stored code shows the option it
// belongs to. A code that no option has chooses none (Value -1).
class Optionsgruppe : public QFrame, public Bindbar {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
    Q_PROPERTY(int Value READ Value WRITE setValue)
public:
    explicit Optionsgruppe(QWidget* parent = nullptr);

    QString dataField() const { return m_dataField; }
    void setDataField(const QString& f) { m_dataField = f; }
    QString tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }

    // The options' captions ("&" marks the access key) and how many columns
    // they are laid out in (1: one under the other). With as many options as
    // before only the captions change: focus, tab order and choice stay.
    void setOptionen(const QStringList& beschriftungen, int spalten = 1);
    int Anzahl() const { return int(m_knoepfe.size()); }
    QRadioButton* Option(int index) const;
    // The codes, separated by "/" (empty: the option's index is stored).
    void setCodes(const QString& codes);
    QString Codes() const { return m_codes.join(u'/'); }

    int Value() const { return m_wert; }
    void setValue(int index);
    void setOptionEnabled(int index, bool frei);

    // The code of an option as it is stored: a number when the code is one.
    vb::Variant codeVon(int index) const;
    // The option a stored value stands for; -1 when none.
    int indexVon(const vb::Variant& wert) const;

    vb::Variant gebundenerWert() const override;
    void gebundenenWertZeigen(const vb::Variant& wert) override;
    bool DataChanged() const override { return m_geaendert; }
    void setDataChanged(bool g) override { m_geaendert = g; }

    // Click(Index): the user chose an option.
    Ereignis<int> Click;
    // The focus entering and leaving the set (not moving between its options).
    Ereignis<> GotFocus;
    Ereignis<> LostFocus;
    Ereignis<int&> KeyPress;     // KeyAscii (0 consumes)
    Ereignis<int&, int> KeyUp;   // KeyCode (0 consumes), Shift

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void anzeigen();
    void tabstopSetzen();
    bool pfeiltaste(QRadioButton* knopf, int taste);
    bool m_fokus = false;
    QString m_dataField, m_tag;
    std::vector<QRadioButton*> m_knoepfe;
    QStringList m_codes;
    QGridLayout* m_raster;
    int m_wert = -1;
    bool m_geaendert = false;
};

// A bound check box: Value 0 unchecked, 1 checked, 2 grey; the field holds
// a Boolean (-1/0); Null shows unchecked.
class Kontrollkaestchen : public QCheckBox, public Bindbar {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
public:
    explicit Kontrollkaestchen(QWidget* parent = nullptr);
    explicit Kontrollkaestchen(const QString& text, QWidget* parent = nullptr);

    QString dataField() const { return m_dataField; }
    void setDataField(const QString& f) { m_dataField = f; }
    QString tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }

    int Value() const;
    void setValue(int wert);

    vb::Variant gebundenerWert() const override;
    void gebundenenWertZeigen(const vb::Variant& wert) override;
    bool DataChanged() const override { return m_geaendert; }
    void setDataChanged(bool g) override { m_geaendert = g; }

    // The size of the box drawn before the text, in pixels; 0 the style's.
    // It never falls below the style's own.
    int KaestchenGroesse() const;
    void setKaestchenGroesse(int pixel);

    Ereignis<> Click;

private:
    QString m_dataField, m_tag;
    bool m_geaendert = false;
    class Kaestchenstil* m_stil = nullptr;
};

}  // namespace ui
