#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Fenster.h"

class QLabel;
class QMdiArea;

// The main window: the MDI frame with the menu bar, the main toolbar and
// the status band (toolbar control ActiveBar21), the pop-up menus of
// PopupAuswahl (ActiveBar22), and the working windows in its area.
class MDIForm1 : public QMainWindow, public ui::Fensterbasis {
    Q_OBJECT
public:
    explicit MDIForm1(QWidget* parent = nullptr);
    ~MDIForm1() override;

    QWidget* fensterWidget() override { return this; }
    QMdiArea* arbeitsbereich() const { return m_bereich; }

    ui::Befehlsleiste* ActiveBar21;
    ui::Befehlsleiste* ActiveBar22;
    QLabel* Picture1;

    // The load runs once, before the window is first shown.
    void Laden();
    bool geladen() const { return m_geladen; }

    // Default look of the main toolbar: pictures, text display, font, check
    // marks of the option pop-ups; with NurDarstellung false also the
    // customise dialog's texts and the help shortcut.
    void ToolbarGrundeinstellung(bool NurDarstellung);

    // The commands that do not apply while the journal lives in a linked
    // database are hidden while the link is on and refused by BefehlErlaubt.
    void MenueDirektverbindungAnpassen(bool Direktverbindung);
    // The same for the active client's link.
    void MenueDirektverbindungAnpassen();
    bool Direktverbindung() const { return m_direktverbindung; }

    // The status-line text; the empty text shows "Bereit".
    void Hilfe(const QString& text);
    QString Hilfe() const;

    // A context menu from entries "caption;icon;hidden;checked"; the chosen
    // entry's position counted from 1, 0 when none was chosen. x and y in
    // twips; x below 1 opens at the mouse pointer.
    int16_t PopupAuswahl(const QStringList& eintraege, bool stil, QWidget* fenster, const QString& titel, int x,
                         int y);

    // --- commands: a tool's name is its command.
    using Befehl = std::function<void(ui::Tool&)>;
    // Makes a command available; its tools are drawn enabled from now on.
    void BefehlEintragen(const QString& name, Befehl befehl);
    void BefehlAustragen(const QString& name);
    // Whether the command may run now: it has a handler and is not one of
    // those refused under the direct link. The menus, the toolbar and the
    // shortcuts ask this before they run a command.
    bool BefehlErlaubt(const QString& name) const;

    // The rights check of the logged-in user (installed by the core;
    // without one every right is granted). It shows its own message.
    std::function<bool(int recht)> Benutzerrecht;
    // The font dialog: true when the user confirmed, name and size then
    // hold the choice. Without one, Schriftart does nothing.
    std::function<bool(QString& name, int& punkte)> Schriftdialog;

    // --- handlers of the toolbar controls
    void ActiveBar21_ToolClick(ui::Tool& tool);
    void ActiveBar21_CustomizeBegin();
    void ActiveBar21_CustomizeEnd(bool geaendert);
    void ActiveBar21_BandOpen(ui::Band& band, bool& abbrechen);
    void ActiveBar21_KeyDown(int& KeyCode, int Shift);
    void ActiveBar21_WhatsThisHelp(ui::Band* band, ui::Tool& tool);
    void ActiveBar22_KeyDown(int& KeyCode, int Shift);
    void ActiveBar22_ToolClick(ui::Tool& tool);

    // The paths of the main toolbar's layout files.
    static QString LayoutdateiGanz();
    static QString LayoutdateiAenderungen();

signals:
    // A command was chosen and allowed (after its handler ran).
    void BefehlGewaehlt(const QString& name);

protected:
    void MDIForm_Load();
    void MDIForm_Unload();
    void MDIForm_Activate();
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;

private:
    void SchriftartWaehlen();
    void eigeneBefehleEintragen();
    void fensterAnordnen(int art);

    QMdiArea* m_bereich;
    bool m_geladen = false;
    bool m_entladen = false;
    bool m_direktverbindung = false;
    int16_t m_popupErgebnis = -1;
    std::map<QString, Befehl> m_befehle;
};

// The main window's caption at start.
extern const char* const ProgrammTitel;
// The one main window of the program run (nullptr before and after).
MDIForm1* Hauptfenster();
