#pragma once

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"

class QLabel;
class QListWidget;
class QRadioButton;
class QComboBox;
class QXXPButton;

namespace corvexa {
class OpenSaveDLG;
}
namespace ui {
class ElastischesFeld;
class Kontrollkaestchen;
class Register;
class TDBGrid;
class Textfeld;
}  // namespace ui

// The general options: program options, the client's user administration,
// passwords and booking-history mode, fonts and colours, stored layouts and
// the tables and action log of the client. OK saves, all or nothing.
class OptionenAllgemeines : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit OptionenAllgemeines(QWidget* parent = nullptr);
    ~OptionenAllgemeines() override;

    static constexpr int AnzahlKaestchen = 25;
    static const QString Platzhalter;  // what a set password shows

    ui::Register* C1Tab1 = nullptr;
    std::array<ui::Kontrollkaestchen*, AnzahlKaestchen> Mh3dCheck1{};
    std::array<QRadioButton*, 5> Mh3dOption1{};
    std::array<ui::Textfeld*, 2> MskText{};
    QComboBox* Combo1 = nullptr;
    QLabel* Farbe = nullptr;
    QLabel* VideoleisteFarbe = nullptr;
    QLabel* SchriftInfo = nullptr;
    QLabel* SchriftInfoSymbolleiste = nullptr;
    QLabel* MorbekDatenbank = nullptr;
    ui::ElastischesFeld* MorbekHinweis = nullptr;
    ui::ElastischesFeld* Benutzerhinweis = nullptr;
    ui::ElastischesFeld* Passworthinweis = nullptr;
    std::array<QListWidget*, 2> List1{};
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::TDBGrid* TDBGrid2 = nullptr;
    std::array<QXXPButton*, 16> MButton1{};

    ui::TabellenArray DatenbankTabellen;
    ui::TabellenArray Aktionen;
    QFont GewaehlteProgrammSchrift;
    QFont GewaehlteSymbolleistenSchrift;
    QString DirektverbindungAuswahl;

    void MButton1_Click(int Index);

    // The control of a hint slot (0 to 35) and its text.
    QWidget* HinweisSteuerelement(int slot) const;
    static QString Hinweistext(int slot);
    // Whether a file is a database the link can use: opened read only, with
    // the tables Journal, Konten and Kontenwerte.
    static bool IstMorbekDatenbank(const QString& pfad);

    // The file dialog of the link's database; tests put one of their own in place.
    static std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> MorbekDateidialogErzeugen;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void aufbauen();
    void Form_Activate();
    void SchriftInfoAnzeigen();
    void Mh3dCheck1_Click(int Index);
    void C1Tab1_Switch(int neu);
    void Farbe_Click();
    void VideoleisteFarbe_Click();
    void tabellenLesen();
    void aktionsprotokollLesen();
    void listenLesen();
    void knoepfeAbgleichen();
    bool Speichern();
    void SchriftWaehlen(QFont& schrift);
    void BenutzerverwaltungOeffnen();
    void SymbolleisteLoeschen(bool alle);
    void LayoutLoeschen(bool alle);
    void HinweistexteSetzen();
    void MorbekDatenbankWaehlen();
    void TabellendruckGrundwerte();
    void ReportdruckGrundwerte();
    void MailEinstellungen();
    void AktionsprotokollDrucken();
    bool passwortUnberuehrt(int i) const;

    bool m_aktiviert = false;
    bool m_geladen = false;
    int16_t m_gobdBeimLaden = 0;
    bool m_gobdPasswortBeimLaden = false;
    bool m_verwaltungBeimLaden = false;
    std::array<bool, 2> m_passwortGesetzt{};
    std::array<bool, 2> m_passwortBearbeitet{};
};
