/*
 * Gives a grid its fields and its rows, counted from 0, out of an in-memory table or a recordset.
 * The table source adds the table's lower bounds to each index and reads directly. The recordset
 * source answers values and bookmarks from cached pages: a missing page needs the row count first,
 * then the reading cursor is placed on its first row and the page is read through. Edits go
 * through the window's own recordset instead, and afterwards the cached pages, positions or count
 * that no longer hold are dropped.
 */
#include "platform/ui/GridQuelle.h"

#include <algorithm>
#include <cmath>

#include "platform/dao/EndeZuerst.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

using vb::Variant;

// The text holds the table's own row index, lower bound included, not the grid's row from 0.
GridLesezeichen ArrayLesezeichen(long zeile) { return QByteArray::number(static_cast<qlonglong>(zeile)); }

// When the text is no number, an empty one included, zeile keeps its old value.
bool ArrayZeile(const GridLesezeichen& lz, long& zeile) {
    bool ok = false;
    const qlonglong z = lz.toLongLong(&ok);
    if (ok) zeile = static_cast<long>(z);
    return ok;
}

// With duplicate names the first field wins. An empty name is turned away before any comparison.
int GridQuelle::feldSuchen(const QString& name) const {
    if (name.isEmpty()) return -1;
    const QString schluessel = vb::TextSchluessel(name);
    for (int i = 0; i < felder(); ++i)
        if (vb::TextSchluessel(feldName(i)) == schluessel) return i;
    return -1;
}

namespace {
constexpr long NichtAktualisierbar = 3027;  // "Datenbank oder Objekt ist schreibgeschützt."
QString schreibschutzText() { return dao::JetFehlerText(NichtAktualisierbar); }
}  // namespace

// A source that doesn't override the three write methods is read-only: each refuses with number
// 3027 and its text.
bool GridQuelle::aendern(long, const std::vector<std::pair<int, Variant>>&, long& nummer, QString& text) {
    nummer = NichtAktualisierbar;
    text = schreibschutzText();
    return false;
}

bool GridQuelle::anfuegen(const std::vector<std::pair<int, Variant>>&, long&, long& nummer, QString& text) {
    nummer = NichtAktualisierbar;
    text = schreibschutzText();
    return false;
}

bool GridQuelle::loeschen(long, long& nummer, QString& text) {
    nummer = NichtAktualisierbar;
    text = schreibschutzText();
    return false;
}

// --- ArrayQuelle ------------------------------------------------------------

int ArrayQuelle::felder() const { return m_a ? static_cast<int>(m_a->Count(2)) : 0; }

// The field's number from 0 serves as its name, so feldSuchen finds field 2 under "2".
QString ArrayQuelle::feldName(int feld) const { return QString::number(feld); }

int ArrayQuelle::feldTyp(int feld) const {
    if (!m_a) return dao::dbText;
    switch (m_a->DefaultColumnType(m_a->LowerBound(2) + feld)) {
    case XTYPE_NUMBER: return dao::dbDouble;
    case XTYPE_CURRENCY: return dao::dbCurrency;
    case XTYPE_DATE: return dao::dbDate;
    case XTYPE_BOOLEAN: return dao::dbBoolean;
    default: return dao::dbText;
    }
}

long ArrayQuelle::zeilen() { return m_a ? m_a->Count(1) : 0; }

Variant ArrayQuelle::wert(long zeile, int feld) {
    if (!m_a) return {};
    return m_a->Value(m_a->LowerBound(1) + zeile, m_a->LowerBound(2) + feld);
}

// With a lower bound of 1, row 0 gets the bookmark "1"; zeileVon takes the bound off again.
GridLesezeichen ArrayQuelle::lesezeichen(long zeile) {
    if (!m_a || zeile < 0 || zeile >= m_a->Count(1)) return {};
    return ArrayLesezeichen(m_a->LowerBound(1) + zeile);
}

// The range check comes after the shift: with lower bound 1 and 4 rows, "4" gives row 3, while "5"
// gives 4 and so -1.
long ArrayQuelle::zeileVon(const GridLesezeichen& lz) {
    long z = 0;
    if (!m_a || !ArrayZeile(lz, z)) return -1;
    z -= m_a->LowerBound(1);
    return z >= 0 && z < m_a->Count(1) ? z : -1;
}

bool ArrayQuelle::aendern(long zeile, const std::vector<std::pair<int, Variant>>& werte, long&, QString&) {
    for (const auto& [feld, w] : werte) m_a->SetValue(m_a->LowerBound(1) + zeile, m_a->LowerBound(2) + feld, w);
    return true;
}

bool ArrayQuelle::anfuegen(const std::vector<std::pair<int, Variant>>& werte, long& zeile, long&, QString&) {
    // neu is the table's own index, zeile the grid's row. With bounds 1 to 3, neu is 4 and zeile,
    // counted after the insert, is 3.
    const long neu = m_a->UpperBound(1) + 1;
    m_a->Insert(1, neu);
    zeile = m_a->Count(1) - 1;
    for (const auto& [feld, w] : werte) m_a->SetValue(neu, m_a->LowerBound(2) + feld, w);
    return true;
}

bool ArrayQuelle::loeschen(long zeile, long&, QString&) {
    m_a->Delete(1, m_a->LowerBound(1) + zeile);
    return true;
}

// --- RecordsetQuelle --------------------------------------------------------

namespace {

// Keeps the recordset's current record across a read: the window works
// with it while the grid reads other rows.
class Stellung {
public:
    // A bookmark is taken only while standing on a record. If asking for the position throws, the
    // destructor leaves the cursor where it is.
    explicit Stellung(dao::Recordset& rs) : m_rs(rs) {
        try {
            m_bof = rs.Bof();
            m_eof = rs.Eof();
            if (!m_bof && !m_eof) m_lz = rs.Bookmark();
        } catch (...) {
            m_unbekannt = true;
        }
    }
    // Exceptions stop here, since a destructor must not let them out. With both Bof and Eof set
    // there was no record to return to, so nothing moves.
    ~Stellung() {
        if (m_unbekannt) return;
        try {
            if (!m_lz.isEmpty()) {
                m_rs.SetBookmark(m_lz);
            } else if (m_eof && !m_bof) {
                // The place behind the last record has no bookmark; stepping past the last record
                // gets there again. The place before the first is reached the same way.
                m_rs.MoveLast();
                m_rs.MoveNext();
            } else if (m_bof && !m_eof) {
                m_rs.MoveFirst();
                m_rs.MovePrevious();
            }
        } catch (...) {
        }
    }
    Stellung(const Stellung&) = delete;
    Stellung& operator=(const Stellung&) = delete;

private:
    dao::Recordset& m_rs;
    GridLesezeichen m_lz;
    bool m_bof = false, m_eof = false, m_unbekannt = false;
};

// Call it only inside a catch block: it rethrows the exception being handled to sort it by type.
// Anything but a vb::Fehler is reported as 3000. It returns false so that a caller can pass the
// result straight on.
bool fehlerHolen(long& nummer, QString& text) {
    try {
        throw;
    } catch (const vb::Fehler& e) {
        nummer = e.Nummer();
        text = e.Beschreibung();
    } catch (...) {
        nummer = 3000;
        text = dao::JetFehlerText(3000);
    }
    return false;
}

}  // namespace

RecordsetQuelle::RecordsetQuelle(dao::Recordset rs) : m_rs(std::move(rs)) {
    try {
        // Names and types are copied once, so the field queries need no access to the recordset
        // later.
        const dao::Felder f = m_rs.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field feld = f(i);
            m_namen.push_back(feld.Name());
            m_typen.push_back(feld.Type());
        }
    } catch (...) {
    }
    leserOeffnen();
}

void RecordsetQuelle::leserOeffnen() {
    // A cursor of our own reads the rows, so the window's current record
    // never moves under it; where a recordset has none, ours saves and
    // restores the position around every read.
    m_eigenerLeser = false;
    // Set before the clone is tried, so a recordset that isn't open still leaves a reader to ask.
    m_leser = m_rs;
    try {
        if (m_rs.istOffen()) {
            m_leser = m_rs.Clone();
            m_eigenerLeser = true;
        }
    } catch (...) {
        m_leser = m_rs;
    }
    // The grid asks the count and the last screen: MoveLast need not read
    // the rows between.
    dao::EndeZuerstLesen(m_leser, true);
    // AbsolutePosition is called just to see whether it throws; the answer decides how hinZu and
    // zeileVon find rows.
    m_absolut = false;
    try {
        if (m_leser.istOffen()) {
            (void)m_leser.AbsolutePosition();
            m_absolut = true;
        }
    } catch (...) {
    }
}

QString RecordsetQuelle::feldName(int feld) const {
    return feld >= 0 && feld < felder() ? m_namen[static_cast<size_t>(feld)] : QString();
}

int RecordsetQuelle::feldTyp(int feld) const {
    return feld >= 0 && feld < felder() ? m_typen[static_cast<size_t>(feld)] : dao::dbText;
}

bool RecordsetQuelle::aktualisierbar() const {
    try {
        return m_rs.istOffen() && m_rs.Updatable();
    } catch (...) {
        return false;
    }
}

// Without a clone, reading moves the window's own cursor, which would leave a record in the middle
// of an edit. Reading then has to wait until the edit is over.
bool RecordsetQuelle::lesbar() const {
    try {
        return m_leser.istOffen() && (m_eigenerLeser || m_rs.EditMode() == dao::dbEditNone);
    } catch (...) {
        return false;
    }
}

long RecordsetQuelle::zeilen() {
    // -1 means not counted yet; from 0 up the stored count stands until it is reset or replaced.
    if (m_zeilen >= 0) return m_zeilen;
    try {
        if (!m_leser.istOffen()) return m_zeilen = 0;
        // This 0 is not stored, so the next call after the edit counts properly.
        if (!lesbar()) return 0;
        std::unique_ptr<Stellung> s;
        if (!m_eigenerLeser) s = std::make_unique<Stellung>(m_rs);
        if (m_leser.Bof() && m_leser.Eof()) {
            // A fresh clone stands nowhere; the first row tells.
            m_leser.MoveFirst();
            if (m_leser.Eof()) return m_zeilen = 0;
        }
        if (m_vorlaeufigZaehlen && m_absolut) {
            // One request covers one count; a later recount is exact unless asked for again.
            m_vorlaeufigZaehlen = false;
            const long vorlauf = 2 * Seitengroesse;
            try {
                // Positions start at 0, so reaching 128 (2 * 64) proves at least 129 rows. The
                // count given is 128, which fills two whole pages.
                m_leser.SetAbsolutePosition(vorlauf);
                if (!m_leser.Eof()) {
                    m_vorlaeufig = true;
                    return m_zeilen = vorlauf;
                }
            } catch (const vb::Fehler&) {
                // Fewer rows: the exact count costs no more.
            }
        }
        // The count is exact once the recordset has been to its end.
        m_leser.MoveLast();
        m_zeilen = m_leser.RecordCount();
    } catch (...) {
        m_zeilen = 0;
    }
    return m_zeilen;
}

// Without absolute positions it jumps to the closest known row and steps from there. With 1000
// rows, target 640 and page starts known at 512 and 704, the distances are 640 from the first row,
// 359 from the last, 64 from 704 and 128 from 512, so it goes to 704 and moves by -64.
bool RecordsetQuelle::hinZu(long zeile) {
    const long n = zeilen();
    if (zeile < 0 || zeile >= n) return false;
    if (m_absolut) {
        m_leser.SetAbsolutePosition(zeile);
        return !m_leser.Eof() && !m_leser.Bof();
    }
    // The nearest known place: the first row, the last row, or the first
    // row of a page seen before.
    long von = 0;
    GridLesezeichen lz;
    long weg = zeile;
    // n is a full count here, because a preliminary one is made only with m_absolut; MoveLast can
    // therefore stand for row n - 1.
    if (n - 1 - zeile < weg) {
        von = n - 1;
        weg = n - 1 - zeile;
    }
    // Gives the first page start behind the target; the entry before it is the last one at or
    // before the target.
    auto it = m_anker.upper_bound(zeile);
    if (it != m_anker.end() && it->first - zeile < weg) {
        von = it->first;
        weg = it->first - zeile;
        lz = it->second;
    }
    if (it != m_anker.begin()) {
        --it;
        if (zeile - it->first < weg) {
            von = it->first;
            weg = zeile - it->first;
            lz = it->second;
        }
    }
    // An empty lz means one of the two ends won, and von tells which.
    if (!lz.isEmpty())
        m_leser.SetBookmark(lz);
    else if (von == 0)
        m_leser.MoveFirst();
    else
        m_leser.MoveLast();
    if (zeile != von) m_leser.Move(zeile - von);
    return !m_leser.Eof() && !m_leser.Bof();
}

// Returns null for a page outside the count, while reading must wait, or when the engine throws.
// The pointer holds until the page is evicted or dropped.
RecordsetQuelle::Seite* RecordsetQuelle::seite(long nummer) {
    auto gefunden = m_seiten.find(nummer);
    if (gefunden != m_seiten.end()) {
        m_lru.remove(nummer);
        m_lru.push_front(nummer);
        return &gefunden->second;
    }
    const long n = zeilen();
    const long start = nummer * Seitengroesse;
    if (start < 0 || start >= n) return nullptr;
    try {
        if (!lesbar()) return nullptr;
        std::unique_ptr<Stellung> stellung;
        // Lives until the function is left, by return or exception, and then puts the window's
        // record back.
        if (!m_eigenerLeser) stellung = std::make_unique<Stellung>(m_rs);
        if (!hinZu(start)) return nullptr;
        Seite s;
        const int breite = felder();
        // The last page may be short: with 130 rows, page 2 runs from 128 to 130 and holds two
        // rows.
        const long ende = std::min(n, start + Seitengroesse);
        const dao::Felder f = m_leser.Fields();
        std::vector<dao::Field> felderListe;
        for (int i = 0; i < breite; ++i) felderListe.push_back(f(i));
        // Page starts outlive their page: eviction below leaves them, so hinZu and zeileVon can
        // still start from here.
        m_anker[start] = m_leser.Bookmark();
        m_ankerZeile.insert(m_anker[start], start);
        for (long z = start; z < ende; ++z) {
            s.lz.push_back(m_leser.Bookmark());
            for (int i = 0; i < breite; ++i) s.werte.push_back(felderListe[static_cast<size_t>(i)].Value());
            ++m_geholt;
            m_leser.MoveNext();
            if (m_leser.Eof()) break;
        }
        m_seiten.emplace(nummer, std::move(s));
        m_lru.push_front(nummer);
        // The new page is at the front, so eviction from the back takes the pages unused for
        // longest.
        while (m_lru.size() > Seitenvorrat) {
            m_seiten.erase(m_lru.back());
            m_lru.pop_back();
        }
        return &m_seiten.at(nummer);
    } catch (...) {
        return nullptr;
    }
}

Variant RecordsetQuelle::wert(long zeile, int feld) {
    if (feld < 0 || feld >= felder()) return {};
    Seite* s = seite(zeile / Seitengroesse);
    if (!s) return {};
    // Row 130 lies in page 2 at index 2; with 5 fields, field 3 is werte[2 * 5 + 3] = werte[13].
    // For row -1 the remainder turns into a huge size_t and fails the size check below.
    const size_t i = static_cast<size_t>(zeile % Seitengroesse);
    if (i >= s->lz.size()) return {};
    return s->werte[i * static_cast<size_t>(felder()) + static_cast<size_t>(feld)];
}

GridLesezeichen RecordsetQuelle::lesezeichen(long zeile) {
    Seite* s = seite(zeile / Seitengroesse);
    if (!s) return {};
    const size_t i = static_cast<size_t>(zeile % Seitengroesse);
    return i < s->lz.size() ? s->lz[i] : GridLesezeichen();
}

long RecordsetQuelle::zeileVon(const GridLesezeichen& lz) {
    if (lz.isEmpty()) return -1;
    // Cached pages are searched first, which moves no cursor.
    for (const auto& [nummer, s] : m_seiten) {
        auto it = std::find(s.lz.begin(), s.lz.end(), lz);
        if (it != s.lz.end()) return nummer * Seitengroesse + static_cast<long>(it - s.lz.begin());
    }
    try {
        if (!lesbar()) return -1;
        std::unique_ptr<Stellung> stellung;
        if (!m_eigenerLeser) stellung = std::make_unique<Stellung>(m_rs);
        m_leser.SetBookmark(lz);
        if (m_absolut) return m_leser.AbsolutePosition();
        // Count the rows before it, up to a page start seen before.
        long vorher = 0;
        // From row 70 with page start 64 known, six steps back give 64 + 6. With no known start
        // the walk ends before the first row, and the steps counted are the row number.
        for (;;) {
            const auto anker = m_ankerZeile.constFind(m_leser.Bookmark());
            if (anker != m_ankerZeile.constEnd()) return anker.value() + vorher;
            m_leser.MovePrevious();
            if (m_leser.Bof()) break;
            ++vorher;
        }
        return vorher;
    } catch (...) {
        return -1;
    }
}

// Moves the window's recordset on purpose, without restoring it, because the edit or delete that
// follows works on its current record. The bookmark comes from the reader; a clone shares its
// bookmarks with the original.
bool RecordsetQuelle::aufZeile(long zeile) {
    const GridLesezeichen lz = lesezeichen(zeile);
    if (lz.isEmpty()) return false;
    m_rs.SetBookmark(lz);
    return true;
}

bool RecordsetQuelle::aendern(long zeile, const std::vector<std::pair<int, Variant>>& werte, long& nummer,
                              QString& text) {
    try {
        if (!aufZeile(zeile)) return false;
        m_rs.Edit();
        for (const auto& [feld, w] : werte) m_rs.Fields(feld).SetValue(w);
        m_rs.Update();
    } catch (...) {
        try {
            // Ends a half-made edit, or lesbar would keep refusing without a clone. The inner try
            // has finished before fehlerHolen runs, so that reports the first error, not one from
            // cancelling.
            if (m_rs.EditMode() != dao::dbEditNone) m_rs.CancelUpdate();
        } catch (...) {
        }
        return fehlerHolen(nummer, text);
    }
    // The edit changes no row count, so dropping this one page is enough; count and page starts
    // stay.
    m_seiten.erase(zeile / Seitengroesse);
    m_lru.remove(zeile / Seitengroesse);
    return true;
}

bool RecordsetQuelle::anfuegen(const std::vector<std::pair<int, Variant>>& werte, long& zeile, long& nummer,
                               QString& text) {
    GridLesezeichen neu;
    try {
        m_rs.AddNew();
        for (const auto& [feld, w] : werte) m_rs.Fields(feld).SetValue(w);
        m_rs.Update();
        // Update after AddNew does not make the new row current, so its bookmark is taken from
        // LastModified.
        neu = m_rs.LastModified();
    } catch (...) {
        try {
            if (m_rs.EditMode() != dao::dbEditNone) m_rs.CancelUpdate();
        } catch (...) {
        }
        return fehlerHolen(nummer, text);
    }
    // Must come before zeileVon, which needs a reader and a count that include the new row.
    neuLesen();
    zeile = zeileVon(neu);
    try {
        // The row is already stored, so a failure to move onto it does not turn the result into
        // false.
        m_rs.SetBookmark(neu);
    } catch (...) {
    }
    return true;
}

bool RecordsetQuelle::loeschen(long zeile, long& nummer, QString& text) {
    try {
        if (!aufZeile(zeile)) return false;
        m_rs.Delete();
        // A deleted record stays current until the cursor moves. It goes to the following row, or
        // to the new last row when the last one was deleted.
        m_rs.MoveNext();
        if (m_rs.Eof() && !m_rs.Bof()) m_rs.MoveLast();
    } catch (...) {
        return fehlerHolen(nummer, text);
    }
    neuLesen();
    return true;
}

// The exact count goes to m_exakt, so zeilen() keeps giving the preliminary one. If counting
// fails, the number already shown is used.
long RecordsetQuelle::zeilenzahlErmitteln() {
    if (!m_vorlaeufig) return zeilen();
    if (m_exakt >= 0) return m_exakt;
    try {
        std::unique_ptr<Stellung> s;
        if (!m_eigenerLeser) s = std::make_unique<Stellung>(m_rs);
        m_leser.MoveLast();
        m_exakt = m_leser.RecordCount();
    } catch (...) {
        m_exakt = m_zeilen;
    }
    return m_exakt;
}

void RecordsetQuelle::zeilenzahlUebernehmen() {
    if (!m_vorlaeufig) return;
    // Must run while m_vorlaeufig is still set; otherwise zeilenzahlErmitteln would just hand back
    // the preliminary count.
    m_zeilen = zeilenzahlErmitteln();
    m_exakt = -1;
    m_vorlaeufig = false;
}

// Page starts go too, since they tie row numbers to bookmarks that may have changed places. Count
// and reader stay.
void RecordsetQuelle::zeilenVergessen() {
    m_seiten.clear();
    m_lru.clear();
    m_anker.clear();
    m_ankerZeile.clear();
}

// A pending request for a preliminary count survives and applies to the next count; m_geholt also
// runs on.
void RecordsetQuelle::neuLesen() {
    m_seiten.clear();
    m_lru.clear();
    m_anker.clear();
    m_ankerZeile.clear();
    m_zeilen = -1;
    m_exakt = -1;
    m_vorlaeufig = false;
    // After a requery the old cursor knows the old rows only.
    leserOeffnen();
}

}  // namespace ui
