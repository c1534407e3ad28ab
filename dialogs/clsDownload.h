#pragma once

// The web update's transfer of one file: the platform's HTTPS transfer on a
// worker thread, its events delivered on the window's thread.

#include <QString>

#include <functional>
#include <memory>

#include "platform/download/Download.h"

namespace corvexa {

class clsDownload {
public:
    clsDownload();
    ~clsDownload();

    // True when the transfer runs; a malformed address shows "Fehler!" and
    // gives false. An empty local file keeps the body in memory.
    bool DoDownload(const QString& strURL, const QString& strLocalFile, qint64 hoechstgroesse);
    // Stops the transfer; a partial file goes, no Finished follows.
    void AbortDownload();
    bool Laeuft() const;
    const download::Ergebnis& Resultat() const;

    std::function<void()> Start;
    std::function<void(qint64 BytesLoaded, qint64 FileSize)> Progress;
    std::function<void()> Finished;
    std::function<void(const QString& grund)> Fehlschlag;

private:
    std::unique_ptr<download::Uebertragung> m_uebertragung;
};

// "Fehler!" / "Error: " & number / description, titled "Corvexa".
void DownloadFehlerZeigen(int nummer, const QString& beschreibung);

}  // namespace corvexa
