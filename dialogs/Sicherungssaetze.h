#pragma once

// What the backup window knows of the data it backs up: the pattern table
// (element 0 the main file, 1 the client databases, 2 to n the additional
// data) with a display category per pattern, and the four backup sets with
// the names of their archives.

#include <QString>
#include <vector>

namespace corvexa {

struct Sicherungsmuster {
    QString Verzeichnis;  // with a trailing "/"
    QString Maske;        // file pattern, "TLDN*.MDB"
    QString Kategorie;    // "Mandant|TLDN###*.MDB": shown part, then the name test
};

// The category of a pattern (compared whole, without regard to case), with
// the sample archive and older-version phrase of the set choice's help;
// empty for a pattern of no known kind.
struct Musterart {
    QString Kategorie;
    QString BeispielArchiv;
    QString AltversionHinweis;
};
Musterart MusterartVon(const QString& maske);

class Mustertabelle {
public:
    // hauptDatei the current client file; sicherungsMaske the patterns
    // joined by ";", each a folder and a file pattern (a pattern without a
    // folder lies in reportVerzeichnis).
    static Mustertabelle Aufbauen(const QString& hauptDatei, const QString& sicherungsMaske,
                                  const QString& reportVerzeichnis, bool mandantNrAnzeigen);

    int Anzahl() const { return int(m_muster.size()); }  // n + 1
    const Sicherungsmuster& Muster(int i) const { return m_muster[size_t(i)]; }
    // What the column "Art" shows: the category up to "|".
    QString Art(int i) const;
    // Whether a file name belongs to element i: its pattern, and the name
    // test after "|" on the name's last characters.
    bool Passt(int i, const QString& dateiname) const;
    // The first element a file name belongs to; -1 none. A stored copy
    // ("Name_(Kopie_3).MDB") is classified as the file itself.
    int Einordnen(const QString& dateiname) const;

    // Set by the last pattern that has one; empty otherwise.
    QString BeispielArchiv;
    QString AltversionHinweis;

private:
    std::vector<Sicherungsmuster> m_muster;
};

// The file name without its copy marker "_(Kopie_<n>)" before the extension.
QString OhneKopiemarke(const QString& dateiname);

// Backup sets: 0 "Alles", 1 the client databases, 2 "Zusatzdaten", 3 none.
enum Sicherungssatz : int { SatzAlles = 0, SatzMandanten = 1, SatzZusatz = 2, SatzKeiner = 3 };
// "Mandanten" with client numbering, else "Haupt".
QString SatzName(bool mandantNrAnzeigen);
// The archive's name (without folder) of a set; empty for none.
QString ZipDateinameErmitteln(int satz, const QString& zipDateiname, bool mandantNrAnzeigen);
// The patterns a backup of the set searches: first and last element.
std::pair<int, int> SatzMuster(int satz, int anzahlMuster);

}  // namespace corvexa
