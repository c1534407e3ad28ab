#pragma once

// The public class of the library Ulmarit as the program sees it: created
// by its class name through platform/objects, given the product number and
// the number of rights, then Daten shows the user administration modally.
// Only Daten runs inside the library; the rest is inline.

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/objects/Objekte.h"

namespace dao {
class Recordset;
}

namespace ulmarit {

inline const QString Bibliothek = QStringLiteral("Ulmarit");

class mBenutzer : public objekte::Objekt {
public:
    // Product number choosing the rights' texts (3 and 4: this program's).
    int16_t mVersionsNr = 0;
    // Number of rights: length of a record's rights string.
    int16_t mBenutzerAnzSchutz = 0;
    void ProgrammVersion(int16_t VersionsNr) { mVersionsNr = VersionsNr; }
    void ProgrammAnzSchutz(int16_t Anz) { mBenutzerAnzSchutz = Anz; }

    // Builds a new window, shows it modally without owner and returns once
    // it is unloaded. mEinstellungen is the client's open table recordset on
    // "Einstellungen" (index on Einstellung); it is used, never closed. The
    // main window's measures are twips.
    virtual void Daten(dao::Recordset& mEinstellungen, bool mTabellenOhneZebramuster, const QString& mIniDatei,
                       const QString& mIniAnwendung, float mMDIHeight, float mMDIWidth, float mMDILeft,
                       float mMDITop, bool mModaleFensterPositionen, int32_t mHilfeContextId,
                       bool mVariableFontGröße, const QString& mHilfeDatei) = 0;
};

}  // namespace ulmarit
