#pragma once

#include <QMainWindow>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/ui/Befehlsleiste.h"

struct Hauptfensterzustand;
#include "platform/ui/Fenster.h"

class QLabel;
class QTimer;
class QMdiArea;
struct Befehlszeile;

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
    // The status line's date field shows today; it turns at midnight.
    void TagesdatumZeigen();

    // A context menu from entries "caption;icon;hidden;checked"; the chosen
    // entry's position counted from 1, 0 when none was chosen. x and y in
    // twips; x below 1 opens at the mouse pointer.
    int16_t PopupAuswahl(const QStringList& eintraege, bool stil, QWidget* fenster, const QString& titel, int x,
                         int y);

    // --- commands: a tool's name is its command (Befehlstabelle.h).
    using Befehl = std::function<void(ui::Tool&)>;
    // Gives a command a handler of its own in place of its table effect;
    // the command's guard of the table still applies. Its tools are drawn
    // enabled from now on.
    void BefehlEintragen(const QString& name, Befehl befehl);
    void BefehlAustragen(const QString& name);
    // Whether the command may run now: it has a handler or its window or
    // routine is there (Programmteile.h), and it is not one of those
    // refused under the direct link. The menus, the toolbar and the
    // shortcuts ask this before they run a command.
    bool BefehlErlaubt(const QString& name) const;

    // The rights check of the logged-in user; without one the core's
    // BenutzerrechtPruefen. It shows its own message.
    std::function<bool(int recht)> Benutzerrecht;
    bool RechtPruefen(int recht);

    // --- working windows
    // True when the caller may go on: the right is granted (a negative
    // right is not checked) and no working window is left open, after one
    // question when any was open.
    bool AlleFensterSchliessen(int32_t recht);
    // Brings the first open window of that exact name whose caption
    // contains the caption part (letter case ignored; empty: the name alone
    // decides) to the front. False when none is open; the hourglass then
    // stays on for the window the caller loads.
    bool FensterAnzeigen(const QString& fenstername, const QString& titelteil);
    // The master-data window of a kind: the open one, else a new one.
    void StammdatenLaden(int16_t art, const QString& titelteil, int32_t recht);
    // The list window of a kind; an empty caption part always opens a new one.
    void StammTabellenLaden(int16_t art, int32_t recht, const QString& titelteil);
    // Shows a working window in the area and gives it the focus.
    void ArbeitsfensterZeigen(ui::Arbeitsfenster* fenster);

    // Set when the start found no client to open: the end then leaves the
    // client, the window state and the options alone.
    bool StartAbgebrochen = false;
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
    QTimer* m_datumsuhr = nullptr;
    void SchriftartWaehlen();
    void eigeneBefehleEintragen();
    void wartungsbefehleEintragen();
    void fensterAnordnen(int art);
    bool wacheErfuellt(const Befehlszeile& zeile);
    void befehlAusfuehren(const Befehlszeile& zeile, ui::Tool& tool);
    void dialogAufrufen(const QString& teil, int16_t argument);
    // Shutdown steps.
    Hauptfensterzustand fensterzustand() const;
    void datensicherungAmEnde();

    QMdiArea* m_bereich;
    bool m_geladen = false;
    bool m_entladen = false;
    bool m_einstellungenZurueckgesichert = false;  // a restore replaced the INI or toolbar files
    bool m_direktverbindung = false;
    int16_t m_popupErgebnis = -1;
    std::map<QString, Befehl> m_befehle;   // handlers given from outside
    std::map<QString, Befehl> m_eigene;    // the main window's own commands
};

// Whether the command is one of those that do not apply while the journal
// lives in a linked database.
bool UnterDirektverbindungGesperrt(const QString& name);
// Unloads every window after the main window, without a question; false
// when one stayed open.
bool AlleWeiterenFensterEntladen();

// The main window's caption at start.
extern const char* const ProgrammTitel;
// The one main window of the program run (nullptr before and after).
MDIForm1* Hauptfenster();
