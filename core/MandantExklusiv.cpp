/*
 * Turns the active client's open database handle into an exclusive one and makes it shared again
 * when the holder goes. The constructor does not throw a refusal by the engine but keeps its
 * number, and MandantExklusivHalten turns a refusal into a message and nullptr. No handle is
 * stored: both taking and releasing look up the active client's database.
 */
#include "core/MandantExklusiv.h"

#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "platform/vb/Fehler.h"

MandantExklusiv::MandantExklusiv() {
    dao::Database& db = AktiverMandant().MandantDatenbank;
    if (!db.istOffen()) {
        m_nummer = 3027;
        return;
    }
    try {
        db.ExklusivMachen();
        m_gehalten = true;
    } catch (const vb::Fehler& e) {
        m_nummer = e.Nummer();
    }
}

MandantExklusiv::~MandantExklusiv() { Freigeben(); }

void MandantExklusiv::Freigeben() {
    if (!m_gehalten) return;
    // Cleared first, so the destructor does nothing after an explicit release.
    m_gehalten = false;
    dao::Database& db = AktiverMandant().MandantDatenbank;
    vb::FehlerUebergehen([&] {
        // A client closed during the hold has nothing left to share.
        if (db.istOffen()) db.GemeinsamMachen();
    });
}

QString AndereArbeitsplaetzeText(const QString& satz, const QString& wer) {
    QString text = satz + QStringLiteral("\r\rDer Mandant ist noch auf einem anderen Arbeitsplatz geöffnet");
    if (!wer.isEmpty()) text += QStringLiteral(": ") + wer;
    text += QStringLiteral(".\rBitte schließen Sie ihn dort und versuchen Sie es erneut.");
    return text;
}

std::unique_ptr<MandantExklusiv> MandantExklusivHalten(const QString& satz, const QString& titel) {
    auto halt = std::make_unique<MandantExklusiv>();
    if (halt->Gehalten()) return halt;
    const dao::Database& db = AktiverMandant().MandantDatenbank;
    const QString wer = db.istOffen() ? AndereStationen(db.Name()) : QString();
    Meldung(AndereArbeitsplaetzeText(satz, wer), knopf::vbOKOnly + knopf::vbExclamation, titel);
    return nullptr;
}
