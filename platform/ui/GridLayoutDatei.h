#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace ui {

// The layout file of grids and lists: any number of named layouts in one
// readable text file (JSON), shared by all windows and by the stations that
// share the program folder. Names compare without regard to case. Writes
// go to a temporary file that replaces the old one in one step, under a
// lock file, so two stations saving at once both keep their layout.
namespace gridlayout {

struct Eintrag {
    QString name;
    QJsonObject layout;
};

// Reads a file's text; false (with a German text) when it is no layout file.
bool TextLesen(const QByteArray& text, std::vector<Eintrag>& layouts, QString* fehler = nullptr);
QByteArray TextSchreiben(const std::vector<Eintrag>& layouts);

// The layouts of a file; a missing file holds none. A damaged file reads
// as holding none (fehler says why).
std::vector<Eintrag> Lesen(const QString& datei, QString* fehler = nullptr);
QStringList Namen(const QString& datei);
bool Laden(const QString& datei, const QString& name, QJsonObject& layout);
// Stores (or replaces) one layout; the others stay. A damaged file is kept
// beside the new one as datei & ".defekt" rather than lost.
bool Speichern(const QString& datei, const QString& name, const QJsonObject& layout, QString* fehler = nullptr);
bool Entfernen(const QString& datei, const QString& name, QString* fehler = nullptr);

}  // namespace gridlayout
}  // namespace ui
