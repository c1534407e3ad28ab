/*
 * Creates the one options object on the first call.
 */
#include "core/Optionen.h"

ProgrammOptionen& Optionen() {
    static ProgrammOptionen optionen;
    return optionen;
}
