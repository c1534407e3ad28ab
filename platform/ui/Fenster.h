#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QMdiArea;
class QMdiSubWindow;

namespace ui {

// What every window of the program has: its name (the window's class, as
// the window list and the search by name see it), its help context for F1,
// and key preview (the window sees a key before the control in focus).
class Fensterbasis {
public:
    explicit Fensterbasis(QString name);
    virtual ~Fensterbasis();
    Fensterbasis(const Fensterbasis&) = delete;
    Fensterbasis& operator=(const Fensterbasis&) = delete;

    const QString& Name() const { return m_name; }
    int HelpContextID = 0;
    bool KeyPreview = false;

    // The window's key handler; setting KeyCode to 0 consumes the key.
    // Runs before the control in focus sees the key when KeyPreview is on.
    virtual void Form_KeyDown(int& KeyCode, int Shift);

    virtual QWidget* fensterWidget() = 0;

private:
    QString m_name;
};

// The load-order list of the open windows: the main window first, then
// every window in the order it was loaded (VB's Forms collection).
namespace Fensterliste {
void Anmelden(QWidget* fenster, bool hauptfenster = false);
void Abmelden(QWidget* fenster);
int Anzahl();
QWidget* Fenster(int index);   // nullptr outside the list
int Index(const QWidget* fenster);  // -1 when not in the list
// The name a window has in the list: the Fensterbasis name, else the
// widget's object name.
QString NameVon(const QWidget* fenster);
// The first window of that exact name whose caption contains the caption
// part without regard to case (an empty part: the name alone decides).
QWidget* Suchen(const QString& name, const QString& titelteil = {});
// The first window whose caption contains the text, without regard to case.
QWidget* NachTitel(const QString& titelteil);
}  // namespace Fensterliste

// A working window shown inside the main window's MDI area. Subclasses set
// their controls up in the constructor, take their parameters through a
// public Daten(...) before they are shown, and load in Form_Load.
class Arbeitsfenster : public QWidget, public Fensterbasis {
    Q_OBJECT
public:
    Arbeitsfenster(const QString& name, QWidget* parent = nullptr);
    ~Arbeitsfenster() override;

    QWidget* fensterWidget() override { return this; }
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& text) { setWindowTitle(text); }

    // Puts the window into the area (once) and shows it; Form_Load runs
    // before the first showing.
    void Zeigen(QMdiArea* bereich);
    QMdiSubWindow* unterfenster() const { return m_unterfenster; }
    // Closes the window; its Form_Unload runs, then it is deleted.
    void Entladen();

protected:
    virtual void Form_Load() {}
    // Setting cancel keeps the window open.
    virtual void Form_Unload(bool& cancel) { (void)cancel; }
    virtual void Form_Activate() {}
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    QPointer<QMdiSubWindow> m_unterfenster;
    bool m_geladen = false;
};

// A modal dialog. Parameters go in through the subclass's Daten(...)
// before ZeigenModal, results come back through its public members after.
class Dialogfenster : public QDialog, public Fensterbasis {
    Q_OBJECT
public:
    Dialogfenster(const QString& name, QWidget* parent = nullptr);
    ~Dialogfenster() override;

    QWidget* fensterWidget() override { return this; }
    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& text) { setWindowTitle(text); }

    // Form_Load runs before the first showing; returns when the dialog
    // closes (the QDialog result code).
    int ZeigenModal();

protected:
    virtual void Form_Load() {}
    virtual void Form_Unload(bool& cancel) { (void)cancel; }
    void done(int r) override;
    // Keeps the window on the screen once its layout has its final size.
    void showEvent(QShowEvent* e) override;

private:
    bool m_geladen = false;
};

// Enter as Tab: the focus moves to the next (or previous) control of the
// same window that takes the focus by Tab, skipping hidden and disabled
// ones. False when there is none.
bool FokusWeiter(QWidget* von, bool rueckwaerts = false);

}  // namespace ui
