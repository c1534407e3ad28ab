#pragma once

#include <QFile>
#include <QString>
#include <memory>
#include <vector>

#include "platform/report/Ausgabe.h"
#include "platform/report/Seite.h"

namespace report {

// The pages of a preview run on disk: one file per run under the user's
// cache folder, each page a serialised display list (compressed when asked),
// so thousands of pages keep memory flat. The file carries the process id
// in its name, so a later job can tell leftovers of a crashed run.
class Seitenspeicher {
public:
    Seitenspeicher(int32_t job, bool komprimiert);
    ~Seitenspeicher();  // deletes the file
    Seitenspeicher(const Seitenspeicher&) = delete;
    Seitenspeicher& operator=(const Seitenspeicher&) = delete;

    bool offen() const { return m_datei.isOpen(); }
    QString datei() const { return m_datei.fileName(); }
    bool anhaengen(const Seite& s, QString& fehler);
    int anzahl() const { return int(m_lage.size()); }
    // Reads page i (from 0); false when it cannot be read back.
    bool lesen(int i, Seite& s) const;
    bool fertig = false;  // the run ended whole

private:
    mutable QFile m_datei;
    std::vector<std::pair<qint64, qint64>> m_lage;  // offset, length
    bool m_komprimiert;
};

// The folder of the page stores.
QString Vorschauordner();
// Deletes the stores whose process is gone.
void VorschauResteLoeschen();

// The store of a job's last preview run; nullptr when there is none.
std::shared_ptr<Seitenspeicher> Vorschauspeicher(int32_t job);
// Deletes the job's store (the preview files).
void VorschauLoeschen(int32_t job, const QString& projektdatei = {}, const QString& pfad = {});
// The same without asking the job's engine: at job close and after a failed run.
void VorschauspeicherFreigeben(int32_t job);

// The output of target 2: every page into the job's store.
std::unique_ptr<Ausgabe> VorschauAusgabeOeffnen(const Ausgabeziel& z, QString& fehler);

}  // namespace report
