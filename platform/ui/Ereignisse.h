#pragma once

#include <functional>

class QObject;

namespace ui {

// Lets the pending window events run once, then returns (VB's DoEvents).
void DoEvents();

// Runs f after the current handler has returned, in the order posted, as
// the original posted a message for later. With a context object, f is
// dropped when the object is gone by then.
void Nachher(std::function<void()> f);
void Nachher(QObject* kontext, std::function<void()> f);

}  // namespace ui
