/*
 * Computes running balances over a list of rows that is read on demand in blocks of 256. Bestand
 * splits a position into block and index, then adds up from the front or subtracts from the total,
 * whichever needs fewer unread blocks. Rows come in through block, which caches them, while
 * vorneBis and hintenAb extend the sums over whole blocks. Setzen has to supply the source first.
 * After rows change, AbPositionVerwerfen, AbPositionNachtragen or Umgeordnet has to be called,
 * because the cached sums do not notice a change themselves.
 */
#include "journal/Bestandsrechner.h"

#include <algorithm>

#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

constexpr size_t Blockvorrat = 64;  // blocks of amounts kept in memory

// A field that cannot be converted counts as zero, like Null, so one bad amount does not stop the
// balances of the rows after it.
vb::Currency betragVon(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    try {
        return vb::CCur(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

}  // namespace

bool KontoGleich(const vb::Variant& feld, const QString& konto) {
    if (feld.istNull() || feld.istEmpty()) return false;
    const auto text = vb::alsText(feld);
    return text && vb::TextVergleichen(*text, konto) == 0;
}

// With gross 119 and net 100, a receipt adds 119 where konto is the Ausgangskonto and -100 where
// it is the Gegenkonto; a payment gives -119 and 100. The Ausgangskonto is tested first, so it
// decides when both fields hold konto.
vb::Currency Journalbetrag(const QString& konto, const vb::Variant& ea, const vb::Variant& brutto,
                           const vb::Variant& netto, const vb::Variant& ausgangskonto,
                           const vb::Variant& gegenkonto) {
    const bool zahlung = vb::alsBool(ea).value_or(false);
    if (KontoGleich(ausgangskonto, konto)) {
        const vb::Currency b = betragVon(brutto);
        return zahlung ? -b : b;
    }
    if (KontoGleich(gegenkonto, konto)) {
        const vb::Currency n = betragVon(netto);
        return zahlung ? n : -n;
    }
    return {};
}

void Bestandsrechner::Setzen(Quelle quelle, vb::Currency anfangsbestand) {
    Leeren();
    m_q = std::move(quelle);
    m_anfang = anfangsbestand;
}

void Bestandsrechner::Leeren() {
    m_q = {};
    m_anfang = {};
    m_vorne.clear();
    m_hinten.clear();
    m_bloecke.clear();
    m_zuletzt.clear();
    m_gesamt.reset();
    m_gelesen = 0;
}

// The pointer leads into the cache, so it holds until the block is evicted or dropped. Callers use
// it before they ask for another block or copy out what they need.
const std::vector<vb::Currency>* Bestandsrechner::block(long nummer) {
    if (nummer < 0 || !m_q.betraege) return nullptr;
    auto it = m_bloecke.find(nummer);
    if (it == m_bloecke.end()) {
        const long von = nummer * Blockgroesse;
        long bis = von + Blockgroesse - 1;
        // Block 2 covers rows 512 to 767; with 600 rows known it ends at 599. A block wholly
        // behind the last row gets bis below von and yields null.
        if (m_q.zeilenBekannt && m_q.zeilenBekannt()) bis = std::min(bis, m_q.zeilen() - 1);
        if (bis < von) return nullptr;
        std::vector<vb::Currency> betraege;
        if (!m_q.betraege(von, bis, betraege) || betraege.empty()) return nullptr;
        m_gelesen += static_cast<long>(betraege.size());
        // Kept as running sums within the block.
        for (size_t i = 1; i < betraege.size(); ++i) betraege[i] = betraege[i - 1] + betraege[i];
        it = m_bloecke.emplace(nummer, std::move(betraege)).first;
        // The new block is not yet listed in m_zuletzt, so this loop cannot evict the block about
        // to be returned.
        while (m_bloecke.size() > Blockvorrat && !m_zuletzt.empty()) {
            m_bloecke.erase(m_zuletzt.front());
            m_zuletzt.erase(m_zuletzt.begin());
        }
    }
    m_zuletzt.erase(std::remove(m_zuletzt.begin(), m_zuletzt.end(), nummer), m_zuletzt.end());
    m_zuletzt.push_back(nummer);
    return &it->second;
}

bool Bestandsrechner::vorneBis(long nummer) {
    if (m_vorne.empty()) m_vorne.push_back(vb::Currency());
    while (static_cast<long>(m_vorne.size()) <= nummer) {
        const long b = static_cast<long>(m_vorne.size()) - 1;
        const std::vector<vb::Currency>* s = block(b);
        // A short block is the last one, so no prefix sum can follow it. Entry b + 1 needs all 256
        // rows of block b.
        if (!s || static_cast<long>(s->size()) < Blockgroesse) return false;
        m_vorne.push_back(m_vorne.back() + s->back());
    }
    return true;
}

bool Bestandsrechner::hintenAb(long nummer) {
    const long n = m_q.zeilen();
    const long ende = n <= 0 ? 0 : (n - 1) / Blockgroesse + 1;
    // The sums grow downwards from a zero behind the last block: 600 rows give ende 3, and block 2
    // is added first. The keys stay without gaps, which at(b + 1) relies on.
    if (m_hinten.empty()) m_hinten[ende] = vb::Currency();
    for (long b = m_hinten.begin()->first - 1; b >= nummer; --b) {
        const std::vector<vb::Currency>* s = block(b);
        if (!s) return false;
        m_hinten[b] = m_hinten.at(b + 1) + s->back();
    }
    return true;
}

std::optional<std::pair<vb::Currency, long>> Bestandsrechner::gesamt() {
    if (!m_gesamt) {
        std::optional<std::pair<vb::Currency, long>> s;
        if (m_q.summe) s = m_q.summe();
        // A total over other rows than the query's (another station wrote
        // meanwhile) would shift every balance reached from the end.
        if (s && s->second != m_q.zeilen()) s.reset();
        // The outer optional tells whether the total was asked for, the inner one whether it was
        // usable. A failed attempt is remembered too and not repeated until the cache is reset.
        m_gesamt = s;
    }
    return *m_gesamt;
}

std::optional<vb::Currency> Bestandsrechner::Bestand(long position) {
    if (position < 0 || !m_q.betraege) return std::nullopt;
    const bool bekannt = m_q.zeilenBekannt && m_q.zeilenBekannt();
    if (bekannt && position >= m_q.zeilen()) return std::nullopt;
    const long b = position / Blockgroesse;
    const long i = position % Blockgroesse;
    const long vorneFehlt = std::max(0L, b - (static_cast<long>(std::max<size_t>(m_vorne.size(), 1)) - 1));
    if (bekannt && vorneFehlt > 0) {
        const long n = m_q.zeilen();
        const long ende = (n - 1) / Blockgroesse + 1;
        const long hintenErster = m_hinten.empty() ? ende : m_hinten.begin()->first;
        const long hintenFehlt = std::max(0L, hintenErster - (b + 1));
        // For position 9900 of 10000 with nothing summed yet, b is 38 and ende 40: the front lacks
        // 38 blocks and the end one, so the end wins.
        if (hintenFehlt < vorneFehlt) {
            if (const auto g = gesamt()) {
                const std::vector<vb::Currency>* s = block(b);
                if (!s || i >= static_cast<long>(s->size()) || !hintenAb(b + 1)) return std::nullopt;
                // What lies behind the position is the rest of its own block plus all later
                // blocks.
                const vb::Currency danach = s->back() - (*s)[static_cast<size_t>(i)] + m_hinten.at(b + 1);
                return m_anfang + g->first - danach;
            }
        }
    }
    if (!vorneBis(b)) return std::nullopt;
    const std::vector<vb::Currency>* s = block(b);
    if (!s || i >= static_cast<long>(s->size())) return std::nullopt;
    return m_anfang + m_vorne[static_cast<size_t>(b)] + (*s)[static_cast<size_t>(i)];
}

long Bestandsrechner::LetzterIndex() { return m_q.zeilen ? m_q.zeilen() - 1 : -1; }

long Bestandsrechner::ErsteNegativePosition() {
    for (long b = 0;; ++b) {
        if (!vorneBis(b)) return -1;
        const std::vector<vb::Currency>* s = block(b);
        if (!s) return -1;
        const vb::Currency basis = m_anfang + m_vorne[static_cast<size_t>(b)];
        for (size_t i = 0; i < s->size(); ++i)
            if (basis + (*s)[i] < vb::Currency()) return b * Blockgroesse + static_cast<long>(i);
        if (static_cast<long>(s->size()) < Blockgroesse) return -1;
    }
}

void Bestandsrechner::AbPositionVerwerfen(long position) {
    const long b = std::max(0L, position) / Blockgroesse;
    // Entry b sums only the blocks before b, so it survives: a change at position 600 keeps
    // entries 0 to 2 and drops the cached blocks from 2 on.
    if (static_cast<long>(m_vorne.size()) > b + 1) m_vorne.resize(static_cast<size_t>(b + 1));
    m_hinten.clear();
    m_gesamt.reset();
    for (auto it = m_bloecke.lower_bound(b); it != m_bloecke.end();) it = m_bloecke.erase(it);
    m_zuletzt.erase(std::remove_if(m_zuletzt.begin(), m_zuletzt.end(), [b](long x) { return x >= b; }), m_zuletzt.end());
}

void Bestandsrechner::AbPositionNachtragen(long position, const vb::Currency& betrag, long zeilen) {
    // Copied first, because AbPositionVerwerfen resets m_gesamt.
    std::optional<std::optional<std::pair<vb::Currency, long>>> g = m_gesamt;
    AbPositionVerwerfen(position);
    if (g && *g) m_gesamt = std::make_optional(std::make_pair((*g)->first + betrag, (*g)->second + zeilen));
}

void Bestandsrechner::Umgeordnet(long von, long bis) {
    if (bis < von || bis < 0) return;
    const long erster = std::max(0L, von) / Blockgroesse, letzter = bis / Blockgroesse;
    for (long b = erster; b <= letzter; ++b) m_bloecke.erase(b);
    m_zuletzt.erase(std::remove_if(m_zuletzt.begin(), m_zuletzt.end(), [&](long x) { return x >= erster && x <= letzter; }),
                    m_zuletzt.end());
    if (erster == letzter) return;  // a block's own sum stays
    // Rows crossed from one block into another: the sums that end or start
    // between erster and letzter.
    m_hinten.erase(m_hinten.begin(), m_hinten.upper_bound(letzter));
    // For rows 250 to 260 only entry 1 is summed again. Entry 2 stays, since both blocks together
    // still hold the same rows. If a block cannot be read, the entries from there on are cut off
    // and vorneBis rebuilds them later.
    for (long b = erster + 1; b <= letzter && b < static_cast<long>(m_vorne.size()); ++b) {
        const std::vector<vb::Currency>* s = block(b - 1);
        if (!s || static_cast<long>(s->size()) < Blockgroesse) {
            m_vorne.resize(static_cast<size_t>(b));
            break;
        }
        m_vorne[static_cast<size_t>(b)] = m_vorne[static_cast<size_t>(b - 1)] + s->back();
    }
}
