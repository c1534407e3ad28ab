#pragma once

// The search-word list of the statement import: which entry a row's text
// matches, the single words of a row, and adding marked words to an entry.

#include <QString>
#include <vector>

#include "import/KontoauszugZustand.h"

// The list's entries cut into pieces and folded once per reading.
class Suchwortmuster {
public:
    explicit Suchwortmuster(const ui::TabellenArray& liste);
    // The row of the first matching entry, 0 when none matches.
    long Treffer(const QString& suchtext) const;
    // Writes the matching entry's accounts and text into the row.
    void Zuordnen(KontoauszugZustand& z, const QString& suchtext, long zeile) const;

private:
    struct Eintrag {
        long zeile = 0;
        std::vector<QString> teile;  // folded; "UND" kept as it is, "" for an empty piece
        QString gegen, ust, text;
        bool konten = false;
    };
    std::vector<Eintrag> m_eintraege;
};

// Pieces at every comma and every blank; empty pieces between two
// separators count.
QStringList SuchwortTeile(const QString& text);

// The row text the single-word list is built from, by the layout.
QString EinzelwortText(const KontoauszugZustand& z, long zeile);

class ImportKontoauszug;
void EinzelwoerterAnzeigen(ImportKontoauszug& f, bool fuerGewaehltenEintrag);
void SuchwoerterHinzufuegen(ImportKontoauszug& f);
