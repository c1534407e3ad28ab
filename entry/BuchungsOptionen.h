#pragma once

// The dialog "Optionen Buchungsmaske": what a new booking copies, the
// display of the direction, the checks on saving, templates, the field on
// which Enter saves, the ten voucher-number cycles of the booking year and
// the search lists (page "Allgemeines"), and the look and entry order of the
// booking mask (page "Maskenaufbau"). It edits the program-wide options and
// writes their stored form on OK; "Abbruch" changes nothing.
//
// The booking mask opens it after right 47, clears MaskenLayoutGeaendert
// first and, when it is set afterwards, stores and applies its user layout.
// The journal window sets AufrufSperre: the page "Maskenaufbau" is locked
// and the layout globals stay as they are.

#include <QMdiSubWindow>
#include <QString>
#include <array>

#include "framework/Maskenlayout.h"
#include "platform/ui/Fenster.h"

class QButtonGroup;
class QComboBox;
class QFrame;
class QGroupBox;
class QListWidget;
class QRadioButton;
class QXXPButton;
namespace ui {
class Kontrollkaestchen;
class Register;
class Textfeld;
class Zahlenfeld;
}  // namespace ui

// True after an OK of the page "Maskenaufbau" that changed the layout.
extern bool MaskenLayoutGeaendert;

// The 13 entry fields of the mask's entry order (index 1..13; 0 unused),
// and the 33 elements of the mask (index 1..33; 0 unused).
const std::array<QString, 14>& EingabefeldNamen();
const std::array<QString, MaskenElementAnzahl + 1>& MaskenelementNamen();

class BuchungsOptionen : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit BuchungsOptionen(QWidget* parent = nullptr);
    ~BuchungsOptionen() override;

    // Nonzero locks the page "Maskenaufbau"; before the dialog is shown.
    void setAufrufSperre(int16_t sperre) { AufrufSperre = sperre; }

    // --- page "Allgemeines"
    ui::Register* SSTab1 = nullptr;
    std::array<ui::Kontrollkaestchen*, 11> Kopierfeld{};
    std::array<ui::Kontrollkaestchen*, 11> WeitereOptionen{};
    QComboBox* Combo2 = nullptr;  // direction display
    QComboBox* Combo3 = nullptr;  // save-on-Enter field
    std::array<QRadioButton*, 3> Vorlage{};
    ui::Kontrollkaestchen* Vorlageausgkto = nullptr;
    std::array<ui::Textfeld*, 10> bKreis{};
    std::array<ui::Zahlenfeld*, 2> TDBNumber1{};
    std::array<QXXPButton*, 5> Command1{};  // Abbruch, OK, down, up, standard order
    QGroupBox* KopierRahmen = nullptr;

    // --- page "Maskenaufbau"
    std::array<QListWidget*, 2> List1{};   // elements, entry order
    std::array<ui::Textfeld*, 2> Text1{};  // caption, help text
    ui::Kontrollkaestchen* FeldAusblenden = nullptr;
    std::array<QFrame*, 5> Farbe{};
    std::array<QComboBox*, 2> Combo1{};  // caption position, alignment

    int16_t AufrufSperre = 0;
    QString Speicherfeld;
    std::array<MaskenFeldLayout, MaskenElementAnzahl + 1> LayoutKopie{};
    MaskenLayoutAllgemeinTyp AllgemeinKopie;

    void Command1_Click(int Index);
    void EingabereihenfolgeZuruecksetzen();
    // Clicking a colour swatch 0..4: the colour dialog, then the copy.
    void Farbe_Click(int Index);
    void Form_KeyDown(int& KeyCode, int Shift) override;

protected:
    void Form_Load() override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QWidget* seiteAllgemeines();
    QWidget* seiteMaskenaufbau();
    void okSpeichern();
    void hinweiseSetzen();
    // Page "Maskenaufbau": fill at opening, hand back on OK.
    void maskenseiteFuellen();
    void maskenseiteZurueckgeben();
    void elementGewaehlt();
    void elementTextGeaendert(int Index);
    void FeldAusblenden_Click();
    void verschieben(int schritt);
    int gewaehltesElement() const;
    void farbeZeigen(int Index, int32_t farbe);
    int32_t farbeVon(int Index) const;
    QStringList journalFelder() const;

    QButtonGroup* m_vorlagen = nullptr;
    std::array<QString, 10> m_kreiseGeladen;
    QStringList m_felder;
};

// sperre locks the page "Maskenaufbau".
// After right 47 (the rights message otherwise, and false): the dialog,
// modally; true after OK.
bool BuchungsOptionenZeigen(QWidget* parent, int16_t sperre = 0);
