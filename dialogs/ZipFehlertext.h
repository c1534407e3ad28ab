#pragma once

// The German texts of the ZIP layer's result codes, as the backup windows
// and the web update show them. Each table belongs to the window's mode, not
// to the operation that runs: test and repair exist in restore mode only.

#include <QString>
#include <functional>

namespace ziparchiv {
class ZipSteuerung;
}

namespace corvexa {

struct ZipFehlertextOptionen {
    // Code 350 in backup mode adds the hint to set a folder that is no
    // diskette drive (the classic window leaves it out).
    bool DiskettenHinweis = true;
    // Codes 9, 99, 342 and 376 end with the archive's name (the web update
    // leaves it out).
    bool MitArchivname = true;
};

// The text of code in backup (sichern) or restore mode; archiv is the name
// put behind the codes that name it. A code without a row gets eigenerText,
// the layer's own description (for a compression in backup mode, for an
// extraction, listing, test or repair in restore mode); empty when none.
QString ZipFehlertext(int code, bool sichern, const QString& archiv, const std::function<QString(int)>& eigenerText,
                      const ZipFehlertextOptionen& optionen = {});
// The same with the layer's archive name and its own descriptions.
QString ZipFehlertext(int code, bool sichern, const ziparchiv::ZipSteuerung& zip,
                      const ZipFehlertextOptionen& optionen = {});

// Whether a code of an extraction or listing says that the archive itself is
// damaged, cut short or no archive (not the target or the disk).
bool ArchivBeschaedigt(int code);
// What is wrong with the archive, for such a code; else the mode's text.
QString ArchivGrund(int code, const QString& textDesModus);
// The message when an archive's list cannot be read.
QString ListeUnlesbarText(const QString& archiv, const QString& grund);
// The lines naming a damaged archive found while restoring and the entry in
// work (none when empty).
QString ArchivBeschaedigtText(const QString& archiv, const QString& eintrag, int code, const QString& grund);

// The question after an error of the ZIP layer during a run: Yes aborts.
QString ZipFehlerfrage(int code, bool sichern, const QString& fehlertext);
// The closing message of a test or repair: code is the operation's result.
QString PruefErgebnistext(bool reparieren, int code, bool abgebrochen, const QString& fehlertext);

}  // namespace corvexa
