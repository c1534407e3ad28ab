#pragma once

#include <QString>

#include "platform/objects/Objekte.h"

// The interface the test program sees of the example library's class.
class Gruss : public objekte::Objekt {
public:
    virtual QString Text() const = 0;
    virtual int Nummer() const = 0;
};
