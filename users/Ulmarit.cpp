// Ulmarit: user administration. Its class is created by name through the
// program's object factory.
#include "users/Ulmarit.h"

#include "platform/dao/Dao.h"
#include "users/Benutzerverwaltung.h"

extern "C" const char* UlmaritVersion() { return "13.0"; }

namespace ulmarit {

namespace {

class mBenutzerObjekt final : public mBenutzer {
public:
    void Daten(dao::Recordset& mEinstellungen, bool mTabellenOhneZebramuster, const QString& mIniDatei,
               const QString& mIniAnwendung, float mMDIHeight, float mMDIWidth, float mMDILeft, float mMDITop,
               bool mModaleFensterPositionen, int32_t mHilfeContextId, bool mVariableFontGröße,
               const QString& mHilfeDatei) override {
        // A new window each time, modal and without owner.
        Benutzerverwaltung fenster(nullptr);
        fenster.ProgrammVersion(mVersionsNr, mBenutzerAnzSchutz);
        fenster.Daten(&mEinstellungen, mTabellenOhneZebramuster, mIniDatei, mIniAnwendung, mMDIHeight, mMDIWidth,
                      mMDILeft, mMDITop, mModaleFensterPositionen, mHilfeContextId, mVariableFontGröße, mHilfeDatei);
        fenster.ZeigenModal();
    }
};

}  // namespace

}  // namespace ulmarit

TALDRIN_OBJEKTFABRIK(mBenutzer, ulmarit::mBenutzerObjekt)
