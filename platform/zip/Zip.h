#pragma once

// ZIP archives of single files: packing one file, testing an archive and
// unpacking one entry. Every call is synchronous and returns its outcome as
// an error number (0 = success) with a German text, as the program reads the
// outcome of an archive step and shows the number in its message.

#include <QString>
#include <QStringList>

namespace ziparchiv {

// Own numbers next to libzip's (1..32).
enum ZipFehlerNr : int {
    ZipOk = 0,
    ZipEintragFehlt = 9,          // libzip's "no such file"
    ZipKeinArchiv = 19,           // libzip's "not a zip archive"
    ZipUnsichererName = 1001,     // the entry would land outside the target folder
    ZipGroesseFalsch = 1002,      // unpacked size differs from the size the archive states
    ZipQuelleFehlt = 1003,        // the file to pack does not exist
    ZipZielFehler = 1004,         // the unpacked file could not be written
};

struct ZipErgebnis {
    int Nummer = ZipOk;
    QString Beschreibung;
    bool ok() const { return Nummer == ZipOk; }
};

// German text of an error number.
QString ZipFehlerText(int nummer);

// Writes a new archive that holds the one file under eintragName (its plain
// file name when empty). An existing archive of that name is replaced. The
// archive is written under a temporary name and renamed when complete, so a
// failure leaves no archive behind and an old one untouched.
ZipErgebnis DateiPacken(const QString& archiv, const QString& datei, const QString& eintragName = {});

// Whether the file is a usable archive: its directory is consistent and
// every entry reads to its end with a matching checksum.
ZipErgebnis ArchivPruefen(const QString& archiv);

// The names of the entries; empty when the file is no readable archive.
QStringList Eintraege(const QString& archiv);

// Unpacks the entry (found without regard to case) into zielOrdner under the
// name asked for. Names with folders, "..", drive letters or control
// characters are refused. The file is written under a temporary name and put
// in place only when it was read completely with a correct checksum; an
// existing file of that name stays until then.
ZipErgebnis EintragEntpacken(const QString& archiv, const QString& eintrag, const QString& zielOrdner);

// Reads one entry (its exact name) into memory, at most hoechstens bytes,
// without unpacking anything; its checksum is checked.
ZipErgebnis EintragLesen(const QString& archiv, const QString& eintrag, QByteArray* inhalt, qint64 hoechstens);

// Whether an entry name may be unpacked as a plain file name.
bool EintragNameSicher(const QString& name);
// A relative path of such names joined by "/": no absolute path, no empty
// part, no "..", no backslash.
bool EintragPfadSicher(const QString& name);

}  // namespace ziparchiv
