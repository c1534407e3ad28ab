#pragma once

// The search-word list of the statement import: which entry a row's text
// matches, the single words of a row, and adding marked words to an entry.

#include <QString>
#include <cstdint>
#include <vector>

#include "import/KontoauszugZustand.h"

// The list's entries cut into pieces and folded once per reading. All
// pieces of all entries are found in one pass over a row's text (one
// automaton over the folded pieces); the first matching entry in list
// order wins.
class Suchwortmuster {
public:
    explicit Suchwortmuster(const ui::TabellenArray& liste);
    // The row of the first matching entry, 0 when none matches.
    long Treffer(const QString& suchtext) const;
    // The same, each piece looked for on its own: the plain form the
    // automaton is measured and checked against.
    long TrefferEinzeln(const QString& suchtext) const;
    // Writes the matching entry's accounts and text into the row.
    void Zuordnen(KontoauszugZustand& z, const QString& suchtext, long zeile) const;

private:
    static constexpr int32_t Und = -1;
    struct Eintrag {
        long zeile = 0;
        std::vector<int32_t> teile;  // index into m_teile, Und for "UND"; empty pieces left out
        QString gegen, ust, text;
        bool konten = false;
    };
    template <typename Gefunden>
    static bool passt(const Eintrag& e, const Gefunden& gefunden, std::vector<char>& treffer);
    void automatBauen();

    std::vector<Eintrag> m_eintraege;
    std::vector<QString> m_teile;                // folded, each once
    std::vector<std::vector<int32_t>> m_inEintraegen;  // per piece: the entries holding it
    // The automaton: transitions per state and character class, the piece
    // ending in a state and the next state down its fail chain that ends one.
    std::vector<uint16_t> m_klasse;  // per UTF-16 unit, 0 for units no piece has
    int32_t m_klassen = 1;
    std::vector<int32_t> m_uebergang;
    std::vector<int32_t> m_endet, m_ausgabeKette;
    // Scratch of one search.
    mutable std::vector<uint32_t> m_gesehen;
    mutable uint32_t m_lauf = 0;
    mutable std::vector<int32_t> m_kandidaten;
    mutable std::vector<char> m_treffer;
};

// Pieces at every comma and every blank, empty pieces between two
// separators included.
QStringList SuchwortTeile(const QString& text);

// The row text the single-word list is built from, by the layout.
QString EinzelwortText(const KontoauszugZustand& z, long zeile);

class ImportKontoauszug;
void EinzelwoerterAnzeigen(ImportKontoauszug& f, bool fuerGewaehltenEintrag);
void SuchwoerterHinzufuegen(ImportKontoauszug& f);
