#pragma once

// Makes the windows and routines of the other layers known to the main
// window's commands and the client activation. Runs once at start, before
// the main window is created.
void ProgrammteileEinrichten();
