#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

class QMessageBox;
class QWidget;

namespace ui {

// Button sets, icons and default buttons, combined by adding them as in VB.
enum VbMsgBoxStyle : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton1 = 0,
    vbDefaultButton2 = 256,
    vbDefaultButton3 = 512,
};

enum VbMsgBoxResult : int {
    vbOK = 1,
    vbCancel = 2,
    vbAbort = 3,
    vbRetry = 4,
    vbIgnore = 5,
    vbYes = 6,
    vbNo = 7,
};

// The caption of every message box that names none.
void ProgrammTitelSetzen(const QString& titel);
QString ProgrammTitel();

// Shows a modal message box. Lines of the prompt are joined by a carriage
// return (character 13), as the program builds them. An empty title gives
// the program's title.
int MsgBox(const QString& prompt, int buttons = vbOKOnly, const QString& titel = {});

// The text the user typed, or an empty text when cancelled (as VB: the two
// cannot be told apart). x/y in twips; below 0 centres the box.
QString InputBox(const QString& prompt, const QString& titel = {}, const QString& vorgabe = {},
                 int x = -1, int y = -1);

// The box MsgBox would show, not yet shown (the caller owns it).
QMessageBox* MsgBoxBauen(const QString& prompt, int buttons, const QString& titel, QWidget* parent = nullptr);
// The answer that the box's default button gives.
int MsgBoxVorgabeantwort(int buttons);

// Answers for tests: while one is alive, message and input boxes take their
// answers from its queues instead of asking, and every box is recorded.
// An empty queue gives the default button's answer (input: the default text).
class AntwortSkript {
public:
    struct Meldung {
        QString prompt;   // as passed (carriage returns kept)
        QString titel;    // as shown (program title filled in)
        int buttons = 0;
        int antwort = 0;
        bool eingabe = false;  // InputBox
    };

    AntwortSkript();
    ~AntwortSkript();
    AntwortSkript(const AntwortSkript&) = delete;
    AntwortSkript& operator=(const AntwortSkript&) = delete;

    AntwortSkript& msgBox(int antwort) { m_msgBox.push_back(antwort); return *this; }
    // std::nullopt cancels the box.
    AntwortSkript& inputBox(std::optional<QString> antwort) { m_inputBox.push_back(std::move(antwort)); return *this; }
    // For pop-up menus: the action to choose, counted from 0 over the menu's
    // visible and enabled entries (separators and titles not counted); -1
    // closes the menu without a choice.
    AntwortSkript& popup(int eintrag) { m_popup.push_back(eintrag); return *this; }

    const std::vector<Meldung>& meldungen() const { return m_meldungen; }
    int offeneAntworten() const { return int(m_msgBox.size() + m_inputBox.size() + m_popup.size()); }

    static AntwortSkript* aktiv();

    // For the pop-up menus: the next queued choice (-1 when none is left)
    // after recording the entries shown.
    int popupAntwortNehmen(const QStringList& eintraege);
    const std::vector<QStringList>& popups() const { return m_popups; }

private:
    friend int MsgBox(const QString&, int, const QString&);
    friend QString InputBox(const QString&, const QString&, const QString&, int, int);
    std::deque<int> m_msgBox;
    std::deque<std::optional<QString>> m_inputBox;
    std::deque<int> m_popup;
    std::vector<Meldung> m_meldungen;
    std::vector<QStringList> m_popups;
    AntwortSkript* m_vorher;
};

// Message texts use carriage returns; the screen wants line feeds.
QString ZeilenFuerAnzeige(const QString& text);

// The text a message box shows: line feeds as ZeilenFuerAnzeige gives them,
// except that a single break inside a running sentence becomes a blank, so
// that the box wraps the sentence once instead of breaking it twice.
// Breaks between paragraphs, after a line ending in ':', '.', '!' or '?',
// around list, field ("Nr: 3044"), indented and tabbed lines stay.
QString ZeilenFuerMeldung(const QString& text);

}  // namespace ui
