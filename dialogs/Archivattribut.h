#pragma once

// Linux keeps no archive attribute. In its place each folder holds a hidden
// list ".Sicherungsstand" of every file's size and modification time at its
// last confirmed backup: a file counts as changed (flag set) when it is not
// in the list or its size or time differ. The list is a readable text file
// (one line per file) written in one step; a damaged one counts every file as changed and is kept aside
// as ".Sicherungsstand.defekt" when the next reset writes it anew. The files
// themselves, their read-only bit and other modes, are never touched.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace corvexa {

inline const QString Sicherungsstanddatei = QStringLiteral(".Sicherungsstand");

// True when the file changed since its last confirmed backup.
bool ArchivAttributGesetzt(const QString& datei);
// Records the file's present size and time; false (flag stays set) when the
// list cannot be written.
bool ArchivAttributZuruecksetzen(const QString& datei);
// The same for several files of one folder, with one write of the list.
bool ArchivAttributeZuruecksetzen(const QString& ordner, const QStringList& namen);

// A file's size and modification time as the list keeps them.
struct Dateistand {
    int64_t groesse = 0;
    int64_t sekunden = 0;
    int64_t nanosekunden = 0;
    bool operator==(const Dateistand&) const = default;
};

// The same with each file's state as it was read before it was stored
// (file name -> state): a file changed since differs from what the list
// records and so keeps its flag.
bool ArchivAttributeZuruecksetzen(const QString& ordner, const QHash<QString, Dateistand>& staende);

// The list of one folder as read once for a search.
class Sicherungsstand {
public:
    explicit Sicherungsstand(const QString& ordner);
    // name: the file name's bytes as the folder holds them.
    bool gesetzt(const QByteArray& name, const Dateistand& jetzt) const;
    bool defekt() const { return m_defekt; }

private:
    QHash<QByteArray, Dateistand> m_staende;
    bool m_defekt = false;
};

// The list's text: false (and no entries) for a damaged one.
bool SicherungsstandTextLesen(const QByteArray& text, QHash<QByteArray, Dateistand>& staende);
QByteArray SicherungsstandText(const QHash<QByteArray, Dateistand>& staende);

// The present state of a file; false when it is no readable normal file.
bool DateistandLesen(const QString& datei, Dateistand& stand);

namespace testhilfe {
// Makes the next writes of a list fail, as a full disk would.
extern bool ListeSchreibenScheitert;
}  // namespace testhilfe

}  // namespace corvexa
