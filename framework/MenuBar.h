#pragma once

#include <QString>
#include <functional>

#include "platform/ui/Befehlsleiste.h"

// Builds and looks after the command band "mitb" of a working window's
// toolbar from its definition string ("name;caption;icon;tip;keys|...") and
// serves the bar's customise pop-ups. It runs none of the window's commands.
class clsMenuBar {
public:
    clsMenuBar() = default;
    clsMenuBar(const clsMenuBar&) = delete;
    clsMenuBar& operator=(const clsMenuBar&) = delete;
    ~clsMenuBar();

    // Builds the band; mMenudatei is the layout file name without folder.
    // The control's events reach this builder and then whatever handler the
    // window had installed before.
    void theBar(ui::Befehlsleiste* mToolbar, const QString& mMenudatei, const QString& mMenutext);

    void setÄndernSperre(bool SperrFlag) { ÄndernSperre = SperrFlag; }
    void setKorrekturSperre(bool KorrekturFlag) { mKorrekturAusblenden = !KorrekturFlag; }
    bool KorrekturAusblenden() const { return mKorrekturAusblenden; }
    const QString& Symbolendung() const { return mSymbolendung; }

    void pToolbar_BandOpen(ui::Band& band, bool& abbrechen);
    void pToolbar_BandClose(ui::Band& band);
    void pToolbar_Reset(const QString& BandName);
    void pToolbar_ToolClick(ui::Tool& tool);

    ui::Befehlsleiste* pToolbar = nullptr;

    // The folder of the tool pictures, with a trailing "/"; by default the
    // program folder's "Grafik/".
    static std::function<QString()> Symbolordner;
    // The dialog in which the user changes captions and tip texts of a band.
    static std::function<void(ui::Band&)> TexteSymbolleiste;

    // The three bands every host toolbar is designed with; missing ones are
    // added, present ones left alone.
    static void BaenderAnlegen(ui::Befehlsleiste& leiste);

private:
    void bildLaden(ui::Tool& t, const QString& endung) const;
    void stilSetzen(ui::Tool& t, int modus) const;

    bool ÄndernSperre = false;
    bool mKorrekturAusblenden = false;
    QString mSymbolendung;
    std::function<void(ui::Band&, bool&)> m_altBandOpen;
    std::function<void(ui::Band&)> m_altBandClose;
    std::function<void(ui::Tool&)> m_altToolClick;
};

// True when master data may be deleted. With the delete lock of the options
// on it tells the user so and returns false; every delete command of master
// data asks this first, since a hidden tool can be shown again by the user.
bool StammdatenLöschenErlaubt();
