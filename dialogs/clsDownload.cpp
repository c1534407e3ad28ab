/*
 * Wraps one download::Uebertragung and hands its signals on to the std::function members of the
 * same names. DoDownload checks the address and starts the transfer, and the destructor aborts it
 * while those members still exist. Callbacks should be assigned before DoDownload so that no event
 * is missed.
 */
#include "dialogs/clsDownload.h"

#include <QUrl>

#include "dialogs/Module1.h"
#include "platform/ui/MsgBox.h"

namespace corvexa {

void DownloadFehlerZeigen(int nummer, const QString& beschreibung) {
    ui::MsgBox(QStringLiteral("Fehler!\r\nError: ") + QString::number(nummer) + QStringLiteral("\r\n") + beschreibung,
               ui::vbCritical, Anwendungstitel);
}

clsDownload::clsDownload() : m_uebertragung(std::make_unique<download::Uebertragung>()) {
    // Each callback is tested when its signal arrives, so it may be set after construction or left
    // empty; calling an empty std::function would throw.
    QObject::connect(m_uebertragung.get(), &download::Uebertragung::Start, [this] {
        if (Start) Start();
    });
    QObject::connect(m_uebertragung.get(), &download::Uebertragung::Progress, [this](qint64 geladen, qint64 groesse) {
        if (Progress) Progress(geladen, groesse);
    });
    QObject::connect(m_uebertragung.get(), &download::Uebertragung::Finished, [this] {
        if (Finished) Finished();
    });
    QObject::connect(m_uebertragung.get(), &download::Uebertragung::Fehlschlag, [this](const QString& grund) {
        if (Fehlschlag) Fehlschlag(grund);
    });
}

clsDownload::~clsDownload() { AbortDownload(); }

bool clsDownload::DoDownload(const QString& strURL, const QString& strLocalFile, qint64 hoechstgroesse) {
    const QUrl u(strURL, QUrl::StrictMode);
    // The host test catches relative text such as "update.txt", which QUrl accepts as valid.
    // Fehlschlag is not called in this case.
    if (!u.isValid() || u.host().isEmpty()) {
        DownloadFehlerZeigen(5, QStringLiteral("Die Adresse ") + strURL + QStringLiteral(" ist fehlerhaft."));
        return false;
    }
    return m_uebertragung->Starten({strURL, strLocalFile, hoechstgroesse});
}

void clsDownload::AbortDownload() {
    if (m_uebertragung) m_uebertragung->Abbrechen();
}

bool clsDownload::Laeuft() const { return m_uebertragung->Laeuft(); }

const download::Ergebnis& clsDownload::Resultat() const { return m_uebertragung->Resultat(); }

}  // namespace corvexa
