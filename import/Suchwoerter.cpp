/*
 * Matches the text of imported bank statement rows against a list of search words, writes the
 * matching entry's accounts into the row, and lets the user extend the list. A Suchwortmuster
 * takes a snapshot of the list: the constructor cuts and folds the entries, automatBauen makes one
 * automaton of the distinct pieces, Treffer runs a text through it, and passt decides per entry. A
 * changed list therefore needs a new object. On the window side, EinzelwoerterAnzeigen must run
 * first, as it sets SuchwortZiel, the entry to which SuchwoerterHinzufuegen then appends the
 * marked words.
 */
#include "import/Suchwoerter.h"

#include <algorithm>
#include <unordered_map>

#include "core/Hilfsfunktionen.h"
#include "import/ImportKontoauszug.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Liste.h"
#include "platform/ui/Register.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

// A missing, Null or Empty cell and a value that has no text form all read as an empty string, so
// callers test for isEmpty alone.
QString zelle(const ui::TabellenArray& t, long r, long c) {
    const vb::Variant* v = t.Zelle(r, c);
    if (!v || v->istNull() || v->istEmpty()) return {};
    return vb::alsText(*v).value_or(QString());
}

bool istUnd(const QString& teil) { return teil.toUpper() == QStringLiteral("UND"); }

}  // namespace

// The last piece is added after the loop, so the result has at least one element: "Strom, Gas"
// gives "Strom", "", "Gas", and an empty text gives one empty piece. Callers drop the empty ones
// themselves.
QStringList SuchwortTeile(const QString& text) {
    QStringList teile;
    QString teil;
    for (QChar c : text) {
        if (c == u',' || c == u' ') {
            teile << teil;
            teil.clear();
        } else {
            teil += c;
        }
    }
    teile << teil;
    return teile;
}

// Pieces are numbered in the order of their first appearance, and entries share the number of a
// piece they have in common. The map is needed for building alone; afterwards m_teile and
// m_inEintraegen lead from the number to the piece and its entries.
Suchwortmuster::Suchwortmuster(const ui::TabellenArray& liste) {
    std::unordered_map<QString, int32_t> index;
    for (long r = liste.LowerBound(1); r <= liste.UpperBound(1); ++r) {
        const int32_t nummer = int32_t(m_eintraege.size());
        Eintrag e;
        e.zeile = r;
        for (const QString& t : SuchwortTeile(zelle(liste, r, 1))) {
            // An empty piece counts for nothing: in "Strom, UND Stadtwerke" it
            // would stand between "Strom" and "UND" and undo the conjunction.
            if (t.isEmpty()) continue;
            if (istUnd(t)) {
                e.teile.push_back(Und);
                continue;
            }
            const QString schluessel = vb::TextSchluessel(t);
            // A piece that folds to nothing must stay out: it would end in the automaton's root,
            // and state 0 stands for "no piece" in the output chain.
            if (schluessel.isEmpty()) continue;
            const auto [it, neu] = index.try_emplace(schluessel, int32_t(m_teile.size()));
            if (neu) {
                m_teile.push_back(schluessel);
                m_inEintraegen.emplace_back();
            }
            e.teile.push_back(it->second);
            std::vector<int32_t>& in = m_inEintraegen[size_t(it->second)];
            // Entries are read in ascending order, so comparing with the last number is enough to
            // list an entry once, even if it repeats a word.
            if (in.empty() || in.back() != nummer) in.push_back(nummer);
        }
        QStringList konten = SuchwortTeile(zelle(liste, r, 0));
        // "4400, 1776" splits into "4400", "" and "1776"; without the empty piece the second
        // account moves to index 1. Pieces after the second are ignored.
        konten.removeAll(QString());
        e.konten = !konten.isEmpty();
        if (e.konten) e.gegen = konten[0];
        if (konten.size() > 1) e.ust = konten[1];
        e.text = zelle(liste, r, 2);
        // A row without words or accounts gets an entry too, because Zuordnen derives the index
        // from the row number and needs entries without gaps.
        m_eintraege.push_back(std::move(e));
    }
    automatBauen();
}

// Builds an Aho-Corasick automaton as one flat table: state s has its k transitions from index s *
// k, and state 0 is the root. Class 0 stands for characters that occur in no piece; it leads back
// to the root from every state.
void Suchwortmuster::automatBauen() {
    // Character classes: only the units the pieces hold get one of their own.
    m_klasse.assign(0x10000, 0);
    m_klassen = 1;
    for (const QString& t : m_teile)
        for (QChar c : t)
            if (m_klasse[c.unicode()] == 0) m_klasse[c.unicode()] = m_klassen++;
    const size_t k = size_t(m_klassen);
    // The trie of the pieces.
    m_uebergang.assign(k, -1);
    m_endet.assign(1, -1);
    for (int32_t p = 0; p < int32_t(m_teile.size()); ++p) {
        int32_t zustand = 0;
        for (QChar c : m_teile[size_t(p)]) {
            // Kept as an index and not as a reference, since the resize below may move the table.
            const size_t stelle = size_t(zustand) * k + size_t(m_klasse[c.unicode()]);
            if (m_uebergang[stelle] < 0) {
                // The new state's number is the size of m_endet before the push. Both tables must
                // grow together, one element here and k transitions there, or the numbers no
                // longer fit the rows.
                m_uebergang[stelle] = int32_t(m_endet.size());
                m_endet.push_back(-1);
                m_uebergang.resize(m_uebergang.size() + k, -1);
            }
            zustand = m_uebergang[stelle];
        }
        m_endet[size_t(zustand)] = p;  // the pieces are distinct
    }
    // Fail links breadth first; every missing transition follows its state's
    // fail link, so the search takes one step per character.
    const size_t zustaende = m_endet.size();
    std::vector<int32_t> fehl(zustaende, 0), schlange;
    m_ausgabeKette.assign(zustaende, 0);  // 0: none, the root ends no piece
    schlange.reserve(zustaende);
    for (size_t c = 0; c < k; ++c) {
        int32_t& n = m_uebergang[c];
        // At the root a missing transition stays at the root. Its children keep fail link 0 and
        // start the queue.
        if (n < 0) n = 0;
        else schlange.push_back(n);
    }
    // A fail link points to a state of smaller depth, whose row is already complete when s is
    // processed. That is why the order must be breadth first.
    for (size_t i = 0; i < schlange.size(); ++i) {
        const int32_t s = schlange[i];
        for (size_t c = 0; c < k; ++c) {
            const int32_t n = m_uebergang[size_t(s) * k + c];
            const int32_t ueber = m_uebergang[size_t(fehl[size_t(s)]) * k + c];
            if (n < 0) {
                m_uebergang[size_t(s) * k + c] = ueber;
                continue;
            }
            fehl[size_t(n)] = ueber;
            // The chain skips states that end no piece. With the pieces "strom" and "rom", the
            // state after "strom" fails to the one after "rom"; that one ends a piece, so a text
            // with "strom" reports both.
            m_ausgabeKette[size_t(n)] = m_endet[size_t(ueber)] >= 0 ? ueber : m_ausgabeKette[size_t(ueber)];
            schlange.push_back(n);
        }
    }
    // Marks of 0 mean "never seen": the first search raises m_lauf to 1 before it compares.
    m_gesehen.assign(m_teile.size(), 0);
    m_lauf = 0;
}

template <typename Gefunden>
bool Suchwortmuster::passt(const Eintrag& e, const Gefunden& gefunden, std::vector<char>& treffer) {
    const size_t n = e.teile.size();
    treffer.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
        if (e.teile[i] != Und) treffer[i] = gefunden(e.teile[i]);
    // "A UND B": B keeps its hit only with A's, A's goes.
    bool offen = false;
    for (size_t i = 0; i < n; ++i) {
        if (e.teile[i] == Und) {
            offen = true;
            continue;
        }
        if (!offen) continue;
        if (i >= 2) {
            treffer[i] = treffer[i] && treffer[i - 2];
            treffer[i - 2] = 0;
        }
        offen = false;
    }
    return std::find(treffer.begin(), treffer.end(), 1) != treffer.end();
}

// Although const, it writes the mutable scratch members, so one object must not be searched from
// two threads at once. The 0 for "no match" requires list rows that start at 1 or higher.
long Suchwortmuster::Treffer(const QString& suchtext) const {
    if (suchtext.isEmpty() || m_teile.empty()) return 0;
    const QString text = vb::TextSchluessel(suchtext);
    // Raising the run number makes all older marks stale without clearing them. When the counter
    // wraps to 0, the marks are reset so that none from an old run looks current.
    if (++m_lauf == 0) {
        std::fill(m_gesehen.begin(), m_gesehen.end(), 0);
        m_lauf = 1;
    }
    m_kandidaten.clear();
    const size_t k = size_t(m_klassen);
    int32_t zustand = 0;
    for (QChar c : text) {
        zustand = m_uebergang[size_t(zustand) * k + size_t(m_klasse[c.unicode()])];
        // Starts at the state itself if it ends a piece, otherwise at the next one on its chain
        // that does.
        for (int32_t t = m_endet[size_t(zustand)] >= 0 ? zustand : m_ausgabeKette[size_t(zustand)]; t > 0;
             t = m_ausgabeKette[size_t(t)]) {
            const int32_t p = m_endet[size_t(t)];
            // Seen before: so was everything further down this chain.
            if (m_gesehen[size_t(p)] == m_lauf) break;
            m_gesehen[size_t(p)] = m_lauf;
            m_kandidaten.insert(m_kandidaten.end(), m_inEintraegen[size_t(p)].begin(), m_inEintraegen[size_t(p)].end());
        }
    }
    if (m_kandidaten.empty()) return 0;
    // Only entries with a piece found can match; they are tried in list order.
    std::sort(m_kandidaten.begin(), m_kandidaten.end());
    m_kandidaten.erase(std::unique(m_kandidaten.begin(), m_kandidaten.end()), m_kandidaten.end());
    const auto gefunden = [this](int32_t p) { return m_gesehen[size_t(p)] == m_lauf; };
    for (int32_t e : m_kandidaten)
        if (passt(m_eintraege[size_t(e)], gefunden, m_treffer)) return m_eintraege[size_t(e)].zeile;
    return 0;
}

// Uses the same passt as Treffer, so the rules for "UND" and for the order of entries cannot
// differ, just the way pieces are found.
long Suchwortmuster::TrefferEinzeln(const QString& suchtext) const {
    if (suchtext.isEmpty()) return 0;
    const QString text = vb::TextSchluessel(suchtext);
    std::vector<char> treffer;
    const auto gefunden = [&](int32_t p) { return text.contains(m_teile[size_t(p)]); };
    for (const Eintrag& e : m_eintraege)
        if (passt(e, gefunden, treffer)) return e.zeile;
    return 0;
}

void Suchwortmuster::Zuordnen(KontoauszugZustand& z, const QString& suchtext, long zeile) const {
    const long r = Treffer(suchtext);
    if (r == 0) return;
    // Entries follow the list rows without gaps: if the list starts at row 1, a hit in row 4 is
    // entry 3. The 0 was handled above, so there is a first entry here.
    const Eintrag& e = m_eintraege[size_t(r - m_eintraege.front().zeile)];
    // The first match decides even if it has no accounts: the row then stays as it is, and later
    // entries are not tried.
    if (!e.konten) return;
    z.Importtabelle.SetValue(zeile, SpalteGegKto, vb::Variant(e.gegen));
    if (!e.ust.isEmpty()) z.Importtabelle.SetValue(zeile, SpalteUStKto, vb::Variant(e.ust));
    if (!e.text.isEmpty()) z.Importtabelle.SetValue(zeile, SpalteText, vb::Variant(e.text));
}

QString EinzelwortText(const KontoauszugZustand& z, long zeile) {
    const ui::TabellenArray& t = z.Importtabelle;
    // Statement columns count from 1, so feld(1) reads ErsteAuszugsspalte itself.
    auto feld = [&](int n) { return zelle(t, zeile, ErsteAuszugsspalte + n - 1); };
    // A column number below 1 means the layout has no such column. That case and a blank cell add
    // nothing; other texts bring their own trailing blank, so the parts can simply be joined.
    auto spalte = [&](int pos) {
        if (pos < 1) return QString();
        const QString w = feld(pos);
        return w.trimmed().isEmpty() ? QString() : w + u' ';
    };
    switch (z.Format) {
    case 0: case 1: case 7: case 10: case 12: return feld(5) + u' ' + feld(4) + u' ' + feld(3);
    case 8: return feld(3);
    case 9: return feld(4);
    case 4: case 6: case 11: return spalte(z.SpalteText1) + spalte(z.SpalteText2);
    case 5: return spalte(z.SpalteText1) + spalte(z.SpalteText2) + spalte(z.SpalteText3) + spalte(z.SpalteText4);
    default: {
        QString s;
        if (z.SpalteSplitText >= 1 && !feld(z.SpalteSplitText).trimmed().isEmpty())
            s = spalte(z.SpalteSplitName) + feld(z.SpalteSplitText);
        else
            s = spalte(z.SpalteName) + spalte(z.SpalteText2) + spalte(z.SpalteText3) + spalte(z.SpalteText4);
        if (z.SpalteText1 >= 1) s += u' ' + feld(z.SpalteText1);
        return s;
    }
    }
}

void EinzelwoerterAnzeigen(ImportKontoauszug& f, bool fuerGewaehltenEintrag) {
    KontoauszugZustand& z = f.Zustand;
    if (z.Importtabelle.Count(1) < 1) return;
    f.TDBGrid1->Update();
    long quelle;
    // Without a current row the first row of the table supplies the words.
    if (!ui::ArrayZeile(f.TDBGrid1->Bookmark(), quelle)) quelle = z.Importtabelle.LowerBound(1);
    z.SuchwortZiel = 0;
    QString text = EinzelwortText(z, quelle);
    QString konten = zelle(z.Importtabelle, quelle, SpalteGegKto);
    const QString ust = zelle(z.Importtabelle, quelle, SpalteUStKto);
    if (!ust.isEmpty()) konten += u',' + ust;
    TextErsetzenAb(QStringLiteral("\r\n"), QStringLiteral(" "), text, 1, false);
    TextErsetzenAb(QStringLiteral("  "), QStringLiteral(" "), text, 1, false);
    if (f.C1Tab1->Tab() != 1) f.C1Tab1->setTab(1);
    ui::TabellenArray& liste = z.Suchwortliste;
    long ziel = 0;
    if (fuerGewaehltenEintrag) ui::ArrayZeile(f.TDBGrid2->Bookmark(), ziel);
    // Looks for the entry whose account cell equals the row's accounts as a whole, for example
    // "4400,1776". If there is none, the target is one past the end: 8 for a list of 7 rows, 1 for
    // an empty one. SuchwoerterHinzufuegen reads that as "create a new entry".
    if (ziel < 1 || !fuerGewaehltenEintrag) {
        ziel = 0;
        for (long r = liste.LowerBound(1); r <= liste.UpperBound(1) && ziel == 0; ++r)
            if (zelle(liste, r, 0).compare(konten, Qt::CaseInsensitive) == 0) ziel = r;
        if (ziel == 0) ziel = std::max<long>(liste.UpperBound(1), 0) + 1;
    }
    // The list shows the row it showed before once it closes.
    long vorher = 0;
    ui::ArrayZeile(f.TDBGrid2->Bookmark(), vorher);
    f.TDBGrid2->Update();
    if (ziel <= liste.UpperBound(1)) f.TDBGrid2->setBookmark(ui::ArrayLesezeichen(ziel));
    f.TDBGrid2->Refresh();
    z.SuchwortZiel = ziel;
    std::vector<vb::Variant> werte;
    // The stored list cannot hold "=" or a CR in a word, and the word grid refuses them.
    for (const QString& teil : SuchwortTeile(text))
        if (teil.size() >= 2 && !teil.contains(u'=') && !teil.contains(QChar(13))) {
            werte.emplace_back(konten);
            werte.emplace_back(teil);
        }
    f.Einzelwoerter.ReDim(1, 0, 0, 1);
    f.Einzelwoerter.ZeilenAnfuegen(std::move(werte));
    f.EinzelwortlisteZeigen();
    z.SuchwortZeileVorher = vorher;
}

void SuchwoerterHinzufuegen(ImportKontoauszug& f) {
    KontoauszugZustand& z = f.Zustand;
    ui::GridSelBookmarks& sel = f.TDBList1->SelBookmarks();
    if (sel.Count() == 0) return;
    QString konten;
    QStringList woerter;
    for (int i = 0; i < sel.Count(); ++i) {
        long r;
        if (!ui::ArrayZeile(sel.Item(i), r)) continue;
        if (woerter.isEmpty()) konten = zelle(f.Einzelwoerter, r, 0).trimmed();
        woerter << zelle(f.Einzelwoerter, r, 1);
    }
    const QString neu = woerter.join(u' ').trimmed();
    ui::TabellenArray& liste = z.Suchwortliste;
    f.TDBGrid2->Update();
    // The target lies past the end, so a new entry is created. SuchwortZiel then points to it, and
    // the next words marked go into the same entry instead of another new one.
    if (z.SuchwortZiel > liste.UpperBound(1)) {
        const long r = std::max<long>(liste.UpperBound(1), 0) + 1;
        liste.ReDim(1, r, 0, 2, true);
        liste.SetValue(r, 0, vb::Variant(konten));
        liste.SetValue(r, 1, vb::Variant(neu));
        liste.SetValue(r, 2, vb::Variant(QString()));
        z.SuchwortZiel = r;
        return;
    }
    if (z.SuchwortZiel < 1) return;
    QString vorhanden = zelle(liste, z.SuchwortZiel, 1);
    // vorhanden grows inside the loop, so a word marked twice is added once. "Stadtwerke" plus the
    // marked "Strom Stadtwerke" becomes "Stadtwerke Strom".
    for (const QString& teil : SuchwortTeile(neu)) {
        if (teil.isEmpty() || vb::TextSchluessel(vorhanden).contains(vb::TextSchluessel(teil))) continue;
        vorhanden += u' ' + teil;
    }
    liste.SetValue(z.SuchwortZiel, 1, vb::Variant(vorhanden));
}
