#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace corvexa {
struct Sicherungsauftrag;
}
using corvexa::Sicherungsauftrag;

namespace ui {
class Arbeitsfenster;
class Band;
}  // namespace ui

// The windows and routines of the other subsystems that the main window's
// commands open or run, made known at start by name. A command whose part
// is not made known stays disabled in menu and toolbar; nothing stands in
// for a missing window.

// A working window of the MDI area. The argument is what the command gives:
// the master-data kind (StammMaske), the list kind (StammTabellen), the mode
// (Kontoblatt: 0 account sheet, 1 cash book), else 0. The factory returns
// the window set up but not shown (a single window: its one instance), or
// nullptr when it cannot be made.
using Fensterfabrik = std::function<ui::Arbeitsfenster*(int16_t argument)>;
// A modal dialog or a routine; the argument as the command table gives it
// (the mode of MandantWechselForm, the direction of JournalSicherung, the
// year of Planzahlen), else 0.
using Programmroutine = std::function<void(int16_t argument)>;
// A dialog that works on one band of the main toolbar (TexteSymbolleiste).
using Bandroutine = std::function<void(ui::Band& band)>;

// The backup library's Sichern: shows its backup or restore window modally.
using Sicherungsroutine = std::function<void(const Sicherungsauftrag& auftrag)>;

void FensterfabrikEintragen(const QString& fenstername, Fensterfabrik fabrik);
void ProgrammroutineEintragen(const QString& name, Programmroutine routine);
void BandroutineEintragen(const QString& name, Bandroutine routine);
// Known as the part "Sichern".
void SicherungsroutineEintragen(Sicherungsroutine routine);
// Forgets a part (tests; a library that went away).
void ProgrammteilAustragen(const QString& name);
// Forgets every part.
void ProgrammteileLeeren();

bool ProgrammteilVorhanden(const QString& name);
// Empty functions when the part is not known.
Fensterfabrik FensterfabrikVon(const QString& fenstername);
Programmroutine ProgrammroutineVon(const QString& name);
Bandroutine BandroutineVon(const QString& name);
Sicherungsroutine SicherungsroutineVon();
