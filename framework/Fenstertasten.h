#pragma once

// The keys of a working window at its focused control, before the toolbar's
// shortcuts and the control itself see them: installed on the application,
// it hands a window's keys to the window's own handling and eats the release
// of a key the window swallowed, so that no control's key-up handler sees it
// a second time. Keys of message boxes, drop-down lists and side windows are
// left alone. A window supplies which keys are its own and what a press does.

#include <QObject>

class QKeyEvent;
class QMouseEvent;
class QWidget;

class Fenstertastenfilter : public QObject {
public:
    explicit Fenstertastenfilter(QWidget* fenster);

protected:
    // Whether the window takes the key ahead of any shortcut it matches.
    virtual bool eigeneTaste(int code, int shift) const = 0;
    // A key press at the window's focused control; true when it is swallowed.
    virtual bool druecken(int code, int shift, bool wiederholt) = 0;
    // A mouse press anywhere in the program; true when it is swallowed.
    virtual bool maus(QObject*, QMouseEvent*) { return false; }

    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    QWidget* m_fenster;
    int m_verschluckt = 0;
};
