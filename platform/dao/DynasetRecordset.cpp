// The dynaset: the rows of a Jet SELECT, reached through a key set.
//
// The key set holds the rowids of the tables of the query, one tuple per row
// in the query's order. It is read lazily: the first rows when the dynaset
// opens, more in growing chunks as the cursor moves on. MoveLast of a long
// query in a total order counts its rows and reads the keys of its end
// backwards, the rows between when a cursor first goes there; else it
// reads the rest at once. No statement stays open between calls (an open
// read would keep other stations from committing): a chunk reads the query
// again from its start, checks that the rows read before are still where
// they were, and goes on after them; when the rows moved meanwhile (another
// station added, removed or changed some) the rest is read in one go and
// merged, so that no row is shown twice or lost.
//
// The values are read by key, a small window of rows at a time, so that a
// grid showing fifty rows reads fifty rows. A window stays valid while
// nothing changed through this connection and for a short while; other
// stations' changes show when it is read again, at the latest after that
// while, and at Edit, which reads the row anew. Rows that other stations add
// join at Requery, as in Jet; rows added here are appended at the end.
//
// The key set is shared with the clones, so their bookmarks and positions
// are the same and each sees the rows the other adds or deletes.

#include <QSet>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/DynasetPlan.h"
#include "platform/dao/jetsql/JetAusfuehrung.h"

namespace dao::detail {

namespace {

constexpr int64_t keinSchluessel = INT64_MIN;  // the key of a table without a row (outer join)
constexpr int fensterGroesse = 64;
constexpr long ersterAbschnitt = 128;
constexpr long Endstueck = 2048;  // keys read from the end at MoveLast, more than a grid's last pages
constexpr auto fensterFrist = std::chrono::seconds(2);


// ---- key set --------------------------------------------------------------

struct Schluesselmenge {
    int breite = 1;
    std::vector<int64_t> k;
    std::vector<char> weg;        // deleted through this key set
    std::vector<long> wegListe;   // their positions, ascending
    bool vollstaendig = false;
    long hoechste = -1;           // the highest position visited
    uint64_t umordnungen = 0;     // rows put in another order here: every cursor's window is stale
    // Positions whose keys are not read yet: after MoveLast the front and the
    // end are known and the count exact, the rows between are read when a
    // cursor first goes there.
    long lueckeVon = 0, lueckeBis = 0;
    int64_t hoechsteZeile = 0;  // the table's highest rowid then: rows above it are new since

    bool luecke() const { return lueckeBis > lueckeVon; }
    bool bekannt(long p) const { return p < lueckeVon || p >= lueckeBis; }
    long zeilen() const { return static_cast<long>(weg.size()); }
    const int64_t* schluessel(long p) const { return k.data() + static_cast<size_t>(p) * breite; }
    QByteArray bytes(long p) const {
        return QByteArray(reinterpret_cast<const char*>(schluessel(p)), static_cast<qsizetype>(sizeof(int64_t)) * breite);
    }
    void anfuegen(const int64_t* s) {
        k.insert(k.end(), s, s + breite);
        weg.push_back(0);
    }
    void loeschen(long p) {
        weg[static_cast<size_t>(p)] = 1;
        wegListe.insert(std::lower_bound(wegListe.begin(), wegListe.end(), p), p);
    }
    long wegVor(long p) const {
        return static_cast<long>(std::lower_bound(wegListe.begin(), wegListe.end(), p) - wegListe.begin());
    }
    long lebende() const { return zeilen() - static_cast<long>(wegListe.size()); }
};

// ---- the recordset ------------------------------------------------------------

class DynasetRecordset final : public RecordsetKern {
public:
    DynasetRecordset(std::shared_ptr<DatenbankKern> db, std::shared_ptr<const Plan> plan, long optionen,
                     std::shared_ptr<Schluesselmenge> menge = nullptr)
        : m_v(db->v), m_h(db->v->db), m_plan(std::move(plan)), m_optionen(optionen) {
        m_db = std::move(db);
        felderSetzen(m_plan->felder, m_plan->seite >= 0 ? m_plan->tabellen[static_cast<size_t>(m_plan->seite)].meta->name
                                                          : QString());
        for (const auto& t : m_plan->tabellen)
            m_staende.push_back(t.meta ? m_v->tabellenStand(t.meta->alias, t.meta->name) : std::make_shared<uint64_t>(0));
        m_fenster.zeilen.breite = static_cast<int>(m_plan->felder.size());
        if (m_plan->seite >= 0) {
            const auto& t = *m_plan->tabellen[static_cast<size_t>(m_plan->seite)].meta;
            for (const auto& ix : t.indizes)
                if (ix.primaer || ix.erforderlich)
                    for (size_t i = 0; i < m_plan->feldSpalte.size(); ++i)
                        if (m_plan->feldTabelle[i] == m_plan->seite &&
                            std::find(ix.spalten.begin(), ix.spalten.end(), m_plan->feldSpalte[i]) != ix.spalten.end())
                            primaerSetzen(i);
        }
        if (menge) {
            m_menge = std::move(menge);
        } else {
            neueMenge();
        }
        zumAnfang();
    }

    int typ() const override { return dbOpenDynaset; }
    QString name() const override { return m_plan->quelle; }
    bool aktualisierbar() const override {
        return m_plan->seite >= 0 && !(m_optionen & dbReadOnly) && !m_db->nurLesen;
    }

    void schliessen() override {
        RecordsetKern::schliessen();
        m_fenster.gueltig = false;
        m_fenster.zeilen.leeren();
        m_stmts.clear();
    }

    // ---- moving

    void moveFirst() override {
        pruefeOffen();
        abbrechen();
        if (!vorwaerts(0)) JetFehler(3021);
    }
    void moveLast() override {
        pruefeOffen();
        abbrechen();
        allesLesen();
        if (!rueckwaerts(m_menge->zeilen() - 1)) JetFehler(3021);
    }
    void moveNext() override {
        pruefeOffen();
        abbrechen();
        if (m_lage == Hinten || leer()) JetFehler(3021);
        if (!vorwaerts(m_lage == Vorne ? 0 : m_pos + 1)) m_lage = Hinten;
    }
    void movePrevious() override {
        pruefeOffen();
        abbrechen();
        if (m_lage == Vorne || leer()) JetFehler(3021);
        if (m_lage == Hinten) allesLesen();
        if (!rueckwaerts(m_lage == Hinten ? m_menge->zeilen() - 1 : m_pos - 1)) m_lage = Vorne;
    }
    void move(long zeilen) override {
        pruefeOffen();
        // From BOF forward and from EOF back the rows count from there.
        if (leer() || (m_lage == Vorne && zeilen <= 0) || (m_lage == Hinten && zeilen >= 0)) JetFehler(3021);
        abbrechen();
        if (m_lage == Hinten) allesLesen();
        long p = m_lage == Vorne ? -1 : m_lage == Hinten ? m_menge->zeilen() : m_pos;
        for (; zeilen > 0; --zeilen) {
            if (!vorwaerts(p + 1)) { m_lage = Hinten; return; }
            p = m_pos;
        }
        for (; zeilen < 0; ++zeilen) {
            if (!rueckwaerts(p - 1)) { m_lage = Vorne; return; }
            p = m_pos;
        }
        aufZeile(p);
    }
    bool bof() const override {
        pruefeOffen();
        return m_lage == Vorne || leer();
    }
    bool eof() const override {
        pruefeOffen();
        return m_lage == Hinten || leer();
    }

    // Rows visited so far; exact once the key set is complete.
    long recordCount() override {
        pruefeOffen();
        const Schluesselmenge& m = *m_menge;
        if (m.vollstaendig) return m.lebende();
        return std::max(0L, m.hoechste + 1 - static_cast<long>(m.wegListe.size()));
    }

    long absolutePosition() override {
        pruefeOffen();
        if (m_lage != Auf || m_menge->weg[static_cast<size_t>(m_pos)]) return -1;
        return m_pos - m_menge->wegVor(m_pos);
    }
    void setzeAbsolutePosition(long n) override {
        pruefeOffen();
        if (n < 0) JetFehler(3001);
        abbrechen();
        auto ort = [&] {
            long p = n;
            for (long w : m_menge->wegListe) {
                if (w > p) break;
                ++p;
            }
            return p;
        };
        long p = ort();
        if (!vorhanden(p)) JetFehler(3001);
        if (!m_menge->bekannt(p)) {
            lueckeFuellen();  // may leave deleted places: the n-th live row is found anew
            p = ort();
            if (!vorhanden(p)) JetFehler(3001);
        }
        aufZeile(p);
    }
    double percentPosition() override {
        const long n = recordCount();
        const long p = absolutePosition();
        if (n <= 0 || p < 0) return 0;
        return 100.0 * static_cast<double>(p) / static_cast<double>(n);
    }
    void setzePercentPosition(double prozent) override {
        pruefeOffen();
        if (prozent < 0 || prozent > 100) JetFehler(3001);
        const long n = recordCount();
        if (n <= 0) JetFehler(3021);
        setzeAbsolutePosition(std::min(n - 1, static_cast<long>(prozent * static_cast<double>(n) / 100.0)));
    }

    // A bookmark: the position in the key set and the row's keys.
    Lesezeichen bookmark() override {
        pruefeOffen();
        aktuelleZeile();
        return lesezeichen(m_pos);
    }
    void setzeBookmark(const Lesezeichen& lz) override {
        pruefeOffen();
        const qsizetype laenge = static_cast<qsizetype>(sizeof(int64_t)) * (m_plan->breite + 1);
        if (lz.size() != laenge) JetFehler(3159);
        int64_t p;
        std::memcpy(&p, lz.constData(), sizeof p);
        const QByteArray schluessel = lz.mid(sizeof p);
        abbrechen();
        Schluesselmenge& m = *m_menge;
        if (p < 0 || p >= m.zeilen() || m.bytes(static_cast<long>(p)) != schluessel) {
            // A bookmark from before a Requery: found by its keys.
            p = -1;
            for (long q = 0; q < m.zeilen() && p < 0; ++q)
                if (m.bekannt(q) && m.bytes(q) == schluessel) p = q;
            if (p < 0 && (!m.vollstaendig || m.luecke())) {
                const long bisher = m.zeilen(), von = m.lueckeVon, bis = m.lueckeBis;
                allesKennen();
                for (long q = von; q < bis && p < 0; ++q)
                    if (m.bytes(q) == schluessel) p = q;
                for (long q = bisher; q < m.zeilen() && p < 0; ++q)
                    if (m.bytes(q) == schluessel) p = q;
            }
            if (p < 0) JetFehler(3159);
        }
        if (m.weg[static_cast<size_t>(p)]) JetFehler(3167);
        aufZeile(static_cast<long>(p));
    }

    std::shared_ptr<RecordsetKern> klonen() override {
        pruefeOffen();
        auto k = std::make_shared<DynasetRecordset>(m_db, m_plan, m_optionen, m_menge);
        k->setzeSperrModus(m_sperrModus);
        k->m_endeZuerst = m_endeZuerst;
        return k;
    }

    void endeZuerstSetzen(bool an) override { m_endeZuerst = an; }

    void requery() override {
        pruefeOffen();
        abbrechen();
        m_fenster.gueltig = false;
        neueMenge();
        zumAnfang();
    }

    void umordnen(long von, const std::vector<Lesezeichen>& reihenfolge) override {
        pruefeOffen();
        if (von < 0) JetFehler(3001);
        abbrechen();
        Schluesselmenge& m = *m_menge;
        // The key-set places of the live rows von ..
        long p = von;
        for (long w : m.wegListe) {
            if (w > p) break;
            ++p;
        }
        std::vector<long> orte;
        orte.reserve(reihenfolge.size());
        for (; orte.size() < reihenfolge.size(); ++p) {
            if (!vorhanden(p)) JetFehler(3001);
            if (!m.bekannt(p)) lueckeFuellen();
            if (!m.weg[static_cast<size_t>(p)]) orte.push_back(p);
        }
        const qsizetype laenge = static_cast<qsizetype>(sizeof(int64_t)) * m.breite;
        std::vector<QByteArray> alt, neu;
        for (long q : orte) alt.push_back(m.bytes(q));
        for (const Lesezeichen& lz : reihenfolge) {
            if (lz.size() != laenge + static_cast<qsizetype>(sizeof(int64_t))) JetFehler(3159);
            neu.push_back(lz.mid(sizeof(int64_t)));
        }
        std::vector<QByteArray> a = alt, b = neu;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if (a != b) JetFehler(3001);
        for (size_t i = 0; i < orte.size(); ++i)
            std::memcpy(m.k.data() + static_cast<size_t>(orte[i]) * m.breite, neu[i].constData(), static_cast<size_t>(laenge));
        ++m.umordnungen;
    }

    std::shared_ptr<RecordsetKern> oeffnen(int typ, long optionen) override {
        pruefeOffen();
        if (typ == 0) typ = dbOpenDynaset;
        if (typ == dbOpenTable) JetFehler(3219);
        auto plan = std::make_shared<Plan>(*m_plan);
        plan->zaehlung.clear();  // filter and sort are not in them
        plan->rueckwaerts.clear();
        QByteArray sql = "SELECT * FROM (" + m_plan->basis + ") AS \"q\"";
        if (!filter.trimmed().isEmpty()) sql += " WHERE " + jet::BedingungUebersetzen(filter, m_plan->spalten, QStringLiteral("q"));
        if (!sortierung.trimmed().isEmpty())
            sql += " ORDER BY " + jet::SortierungUebersetzen(sortierung, m_plan->spalten, QStringLiteral("q"));
        plan->basis = sql;
        if (typ == dbOpenDynaset) {
            auto rs = std::make_shared<DynasetRecordset>(m_db, plan, optionen | (m_optionen & dbReadOnly));
            rs->setzeSperrModus(m_sperrModus);
            return rs;
        }
        // A copy of the rows: the columns without the keys.
        QByteArray liste;
        for (const auto& f : m_plan->felder) liste += (liste.isEmpty() ? "" : ", ") + QByteArray("\"q\".") + bezeichner(f.name);
        std::vector<AbfrageSpalte> spalten;
        for (size_t i = 0; i < m_plan->felder.size(); ++i)
            spalten.push_back({m_plan->felder[i].typ, !m_plan->natuerlich[i], m_plan->quellen[i].first, m_plan->quellen[i].second});
        return abfrageRecordsetOeffnen(m_db, "SELECT " + liste + " FROM (" + sql + ") AS \"q\"", typ, &spalten);
    }

    // ---- find: the criteria run in SQL over the query's rows; the key set
    // tells which of the matching rows comes first from where the search starts.
    void finden(Suche art, const QString& kriterien) override {
        pruefeOffen();
        const QByteArray bedingung = jet::BedingungUebersetzen(kriterien, m_plan->spalten, QStringLiteral("q"));
        QByteArray sql = "SELECT ";
        for (int j = 0; j < m_plan->breite; ++j) sql += (j ? ", " : "") + schluesselName(j);
        sql += " FROM (" + m_plan->basis + ") AS \"q\" WHERE " + bedingung;
        QSet<QByteArray> treffer;
        {
            Stmt s = m_v->vorbereiten(sql);
            Zuruecksetzer z{s.get()};
            std::vector<int64_t> k(static_cast<size_t>(m_plan->breite));
            while (schritt(m_h, s.get())) {
                schluesselLesen(s.get(), 0, k.data());
                treffer.insert(QByteArray(reinterpret_cast<const char*>(k.data()),
                                          static_cast<qsizetype>(sizeof(int64_t) * k.size())));
            }
        }
        abbrechen();
        Schluesselmenge& m = *m_menge;
        auto passt = [&](long p) {
            if (!m.bekannt(p)) lueckeFuellen();
            return !m.weg[static_cast<size_t>(p)] && treffer.contains(m.bytes(p));
        };
        long gefunden = -1;
        if (!treffer.isEmpty()) {
            if (art == Suche::Erste || art == Suche::Naechste) {
                long p = art == Suche::Erste || m_lage == Vorne ? 0 : m_lage == Hinten ? m.zeilen() : m_pos + 1;
                if (!(art == Suche::Naechste && m_lage == Hinten && m.vollstaendig)) {
                    for (;; ++p) {
                        if (p >= m.zeilen()) {
                            if (m.vollstaendig) break;
                            allesLesen();
                            if (p >= m.zeilen()) break;
                        }
                        if (passt(p)) { gefunden = p; break; }
                    }
                }
            } else {
                if (art == Suche::Letzte || m_lage == Hinten) allesLesen();
                long p = art == Suche::Letzte || m_lage == Hinten ? m.zeilen() - 1 : m_lage == Vorne ? -1 : m_pos - 1;
                for (; p >= 0; --p)
                    if (passt(p)) { gefunden = p; break; }
            }
        }
        m_noMatch = gefunden < 0;
        if (gefunden >= 0) aufZeile(gefunden);
    }

    // ---- changes

    void addNew() override {
        pruefeOffen();
        if (!aktualisierbar()) JetFehler(3027);
        abbrechen();
        // New rows go to the end of the key set, which must be complete for that.
        allesLesen();
        const auto& t = seitenTabelle();
        const size_t n = m_felder.size();
        m_puffer.assign(n, Variant::Null());
        m_geaendert.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (m_plan->feldTabelle[i] != m_plan->seite) continue;
            const FeldMeta& f = t.felder[static_cast<size_t>(m_plan->feldSpalte[i])];
            if (f.zaehler()) m_puffer[i] = Variant::Long(naechsterZaehler(t));
            else if (!f.standard.isEmpty()) m_puffer[i] = standardWert(f);
        }
        m_editModus = dbEditAdd;
    }

    void edit() override {
        const int64_t rowid = zeileZumSchreiben();
        const auto& t = seitenTabelle();
        bearbeitungSperren(t.name, rowid);
        try {
            m_abgleich.lesen(m_h, tabellenZeile(m_plan->seite), rowid, static_cast<int>(t.felder.size()));
            // The row as it is now, not as it was fetched.
            const int zeile = frischeZeile(m_pos);
            if (zeile < 0) JetFehler(3167);
            const size_t n = m_felder.size();
            m_puffer.resize(n);
            for (size_t i = 0; i < n; ++i) m_puffer[i] = zellwert(zeile, static_cast<int>(i));
            m_bearbeitet = m_v->lesestand(t.alias.toUtf8());
        } catch (...) {
            sperreFreigeben();
            throw;
        }
        m_geaendert.assign(m_felder.size(), 0);
        m_editModus = dbEditInProgress;
    }

    void setzeWert(int i, const Variant& w) override {
        pruefeOffen();
        if (i < 0 || i >= static_cast<int>(m_felder.size())) JetFehler(3265);
        if (m_editModus != dbEditNone && m_plan->feldTabelle[static_cast<size_t>(i)] != m_plan->seite) JetFehler(3164);
        RecordsetKern::setzeWert(i, w);
    }

    void update() override {
        pufferSchreiben(m_primaer, [this] { einfuegen(); }, [this] { aendern(); });
    }

    void loeschen() override {
        const int64_t rowid = zeileZumSchreiben();
        const auto& t = seitenTabelle();
        // Not while another station edits the row.
        mehrplatz::Satzsperre kurz;
        if (m_db->anmeldung) kurz = m_db->anmeldung->SatzSperren(t.name, rowid);
        Stmt& s = anweisung("loeschen", [&] { return "DELETE FROM " + t.sqlName + " WHERE rowid = ?1"; });
        Zuruecksetzer z{s.get()};
        sqlite3_bind_int64(s.get(), 1, rowid);
        const bool fensterGut = fensterAktuell();
        schritt(m_h, s.get());
        const bool weg = sqlite3_changes(m_h) > 0;
        m_menge->loeschen(m_pos);
        ++*m_staende[static_cast<size_t>(m_plan->seite)];
        if (fensterGut) m_fenster.stand = stand();  // the other rows of the window are as they were
        if (!weg) JetFehler(3167);
    }

    Variant wert(int i) override {
        pruefeOffen();
        if (i < 0 || i >= static_cast<int>(m_felder.size())) JetFehler(3265);
        if (m_editModus != dbEditNone) return m_puffer[static_cast<size_t>(i)];
        aktuelleZeile();
        const int zeile = fensterZeile(m_pos);
        if (zeile < 0) JetFehler(3167);
        return zellwert(zeile, i);
    }

    QString quellTabelleVon(int i) const override { return m_plan->quellen[static_cast<size_t>(i)].first; }
    QString quellFeldVon(int i) const override { return m_plan->quellen[static_cast<size_t>(i)].second; }

private:
    enum Lage { Vorne, Auf, Hinten };

    struct Fenster {
        long von = 0;
        std::vector<int> zeileVon;  // per position from von: the row in zeilen, -1 when it is gone
        Stapel zeilen;
        bool gueltig = false;
        uint64_t stand = 0;
        std::chrono::steady_clock::time_point zeit;
        long geprueft = -1;  // the position last found young enough
    };

    // ---- statements, prepared once per cursor

    template <class Sql>
    Stmt& anweisung(const QByteArray& name, Sql&& sql) {
        auto it = m_stmts.find(name);
        if (it == m_stmts.end()) it = m_stmts.emplace(name, m_v->vorbereiten(sql())).first;
        return it->second;
    }

    sqlite3_stmt* tabellenZeile(int j) {
        const TabellenMeta& t = *m_plan->tabellen[static_cast<size_t>(j)].meta;
        return anweisung("zeile" + QByteArray::number(j), [&] {
                   QByteArray sql = "SELECT rowid";
                   for (const auto& c : t.spaltenSql) sql += ", " + c;
                   return sql + " FROM " + t.sqlName + " WHERE rowid = ?1";
               }).get();
    }

    // ---- the key set

    void neueMenge() {
        m_menge = std::make_shared<Schluesselmenge>();
        m_menge->breite = m_plan->breite;
        abschnittLesen(ersterAbschnitt);
    }

    // A key column: a rowid, or keinSchluessel for Null (its type asked
    // only when the value reads 0).
    static int64_t schluesselWert(sqlite3_stmt* s, int spalte) {
        const int64_t v = sqlite3_column_int64(s, spalte);
        return v == 0 && sqlite3_column_type(s, spalte) == SQLITE_NULL ? keinSchluessel : v;
    }

    void schluesselLesen(sqlite3_stmt* s, int erste, int64_t* k) const {
        for (int j = 0; j < m_plan->breite; ++j) k[j] = schluesselWert(s, erste + j);
    }

    // How many more keys the rest of the query may bring: the rowid span of
    // its first table (a single table's rows cannot be more), so that the
    // key set grows once; 0 when unknown.
    size_t restSchaetzen() {
        const auto& meta = m_plan->tabellen[0].meta;
        if (!meta) return 0;
        // One look-up each: max and min in one SELECT would scan the table.
        Stmt& s = anweisung("spanne", [&] {
            return "SELECT (SELECT max(rowid) FROM " + meta->sqlName + ") - (SELECT min(rowid) FROM " + meta->sqlName + ") + 1";
        });
        Zuruecksetzer z{s.get()};
        if (!schritt(m_h, s.get())) return 0;
        const int64_t n = (sqlite3_column_int64(s.get(), 0) - m_menge->zeilen()) * m_plan->breite;
        constexpr int64_t hoechstens = int64_t(1) << 24;  // 128 MiB of keys at most, and only reserved
        return n > 0 ? static_cast<size_t>(std::min(n, hoechstens)) : 0;
    }

    // Reads up to limit more keys (-1: all the rest), continuing after the
    // last row read, which must still stand where it stood.
    void abschnittLesen(long limit) {
        Schluesselmenge& m = *m_menge;
        if (m.vollstaendig) return;
        long letzte = m.zeilen() - 1;
        long wegDanach = 0;
        while (letzte >= 0 && m.weg[static_cast<size_t>(letzte)]) {
            --letzte;
            ++wegDanach;
        }
        const long offset = letzte < 0 ? 0 : letzte - (static_cast<long>(m.wegListe.size()) - wegDanach);
        // The rows before are stepped over here, each checked against the
        // key set (an OFFSET would check only the last). The rest is read
        // without LIMIT: with one SQLite sorts into a B-tree instead of its
        // sorter, which on a large unindexed order spills to disk and costs
        // several times as much.
        Stmt& s = limit < 0 ? alleSchluessel() : anweisung("schluessel", [&] {
            return schluesselAuswahl() + " LIMIT ?1";
        });
        Zuruecksetzer z{s.get()};
        if (limit >= 0) sqlite3_bind_int64(s.get(), 1, limit + (letzte >= 0 ? offset + 1 : 0));
        std::vector<int64_t> k(static_cast<size_t>(m_plan->breite));
        long gelesen = 0;
        for (long q = 0; letzte >= 0; ++q) {
            while (m.weg[static_cast<size_t>(q)]) ++q;  // the last row read is no deleted one: q stays up to it
            const bool da = schritt(m_h, s.get());
            if (da) schluesselLesen(s.get(), 0, k.data());
            if (!da || std::memcmp(k.data(), m.schluessel(q), sizeof(int64_t) * k.size()) != 0) {
                sqlite3_reset(s.get());
                zusammenfuehren();
                return;
            }
            if (q == letzte) break;
        }
        // Straight into the key set; the deleted marks follow once at the end.
        const int breite = m_plan->breite;
        if (limit < 0) {
            const size_t rest = restSchaetzen();
            if (rest > 0) m.k.reserve(m.k.size() + rest);
        }
        // Whole rows only, each with its mark, also when a step fails.
        const auto abschliessen = [&] {
            const size_t zeilen = m.k.size() / static_cast<size_t>(breite);
            m.k.resize(zeilen * static_cast<size_t>(breite));
            m.weg.resize(zeilen, 0);
        };
        try {
            while (schritt(m_h, s.get())) {
                for (int j = 0; j < breite; ++j) m.k.push_back(schluesselWert(s.get(), j));
                ++gelesen;
            }
        } catch (...) {
            abschliessen();
            throw;
        }
        abschliessen();
        // A guess far above what came: not kept for the dynaset's life.
        if (m.k.capacity() > 2 * m.k.size() + 4096) m.k.shrink_to_fit();
        if (limit < 0 || gelesen < limit) m.vollstaendig = true;
    }

    // SELECT the keys FROM the query, in its order.
    QByteArray schluesselAuswahl() const {
        QByteArray sql = "SELECT ";
        for (int j = 0; j < m_plan->breite; ++j) sql += (j ? ", " : "") + schluesselName(j);
        return sql + " FROM (" + m_plan->basis + ") AS \"q\"";
    }

    Stmt& alleSchluessel() {
        return anweisung("alle", [&] { return schluesselAuswahl(); });
    }

    // The rows moved since the last chunk: all keys anew, those not yet
    // known appended in the query's order.
    void zusammenfuehren() {
        Schluesselmenge& m = *m_menge;
        QSet<QByteArray> bekannt;
        bekannt.reserve(m.zeilen());
        for (long p = 0; p < m.zeilen(); ++p) bekannt.insert(m.bytes(p));
        Stmt& s = alleSchluessel();
        Zuruecksetzer z{s.get()};
        std::vector<int64_t> k(static_cast<size_t>(m_plan->breite));
        const qsizetype laenge = static_cast<qsizetype>(sizeof(int64_t) * k.size());
        while (schritt(m_h, s.get())) {
            schluesselLesen(s.get(), 0, k.data());
            if (!bekannt.contains(QByteArray::fromRawData(reinterpret_cast<const char*>(k.data()), laenge))) m.anfuegen(k.data());
        }
        m.vollstaendig = true;
    }

    // Every position known to exist, the count exact: the keys in between
    // may still be unread (see endeLesen).
    void allesLesen() {
        if (!m_menge->vollstaendig && !(m_endeZuerst && endeLesen())) abschnittLesen(-1);
    }

    // Every key read.
    void allesKennen() {
        allesLesen();
        lueckeFuellen();
    }

    // The keys of a long query's end without the rows before it: the rows
    // counted and the last ones read backwards, in one read of the file
    // together with a check that the rows read so far still stand first.
    // The rows between stay a gap until a cursor goes there. False when
    // this is no shorter way (the rest is short, the rows moved, or the
    // query has no total order); then the rest is read as before.
    bool endeLesen() {
        if (m_plan->zaehlung.isEmpty()) return false;
        Schluesselmenge& m = *m_menge;
        // Rows added here come after a complete key set only; until then
        // every key is one of the query's, in its order.
        std::vector<int64_t> vorne;
        for (long p = 0; p < m.zeilen(); ++p)
            if (!m.weg[static_cast<size_t>(p)]) vorne.push_back(m.schluessel(p)[0]);
        const long lebend = static_cast<long>(vorne.size());
        std::vector<int64_t> ende;
        long anzahl = -1;
        try {
            m_v->ausfuehren("SAVEPOINT \"__dao_ende\"");
        } catch (const DaoError&) {
            return false;
        }
        try {
            bool gleich = true;
            {
                Stmt& s = anweisung("schluessel", [&] { return schluesselAuswahl() + " LIMIT ?1"; });
                Zuruecksetzer z{s.get()};
                sqlite3_bind_int64(s.get(), 1, lebend);
                for (long i = 0; i < lebend && gleich; ++i)
                    gleich = schritt(m_h, s.get()) && sqlite3_column_int64(s.get(), 0) == vorne[static_cast<size_t>(i)] &&
                             sqlite3_column_type(s.get(), 0) != SQLITE_NULL;
            }
            if (gleich) {
                Stmt& s = anweisung("zaehlung", [&] { return m_plan->zaehlung; });
                Zuruecksetzer z{s.get()};
                if (schritt(m_h, s.get())) anzahl = sqlite3_column_int64(s.get(), 0);
            }
            if (anzahl - lebend > Endstueck) {
                Stmt& s = anweisung("rueckwaerts", [&] { return m_plan->rueckwaerts + " LIMIT " + QByteArray::number(Endstueck); });
                Zuruecksetzer z{s.get()};
                while (schritt(m_h, s.get())) ende.push_back(sqlite3_column_int64(s.get(), 0));
                Stmt& h = anweisung("hoechste", [&] { return "SELECT max(rowid) FROM " + m_plan->tabellen[0].meta->sqlName; });
                Zuruecksetzer zh{h.get()};
                if (schritt(m_h, h.get())) m.hoechsteZeile = sqlite3_column_int64(h.get(), 0);
            }
            m_v->ausfuehren("RELEASE \"__dao_ende\"");
        } catch (...) {
            try {
                m_v->ausfuehren("ROLLBACK TO \"__dao_ende\"");
                m_v->ausfuehren("RELEASE \"__dao_ende\"");
            } catch (...) {
            }
            return false;
        }
        if (static_cast<long>(ende.size()) != Endstueck || anzahl - lebend <= Endstueck) return false;
        const long alt = m.zeilen(), neu = alt + (anzahl - lebend);
        m.k.resize(static_cast<size_t>(neu), keinSchluessel);
        m.weg.resize(static_cast<size_t>(neu), 0);
        m.lueckeVon = alt;
        m.lueckeBis = neu - Endstueck;
        for (long i = 0; i < Endstueck; ++i) m.k[static_cast<size_t>(neu - 1 - i)] = ende[static_cast<size_t>(i)];
        m.vollstaendig = true;
        return true;
    }

    // The gap's keys: the query read again, its rows not known elsewhere put
    // in its order where the gap is. The known rows keep their places; when
    // other stations changed the query's rows meanwhile, rows that are gone
    // leave deleted places at the gap's end and rows added since go to the
    // end, as they do when a chunk finds the rows moved.
    void lueckeFuellen() {
        Schluesselmenge& m = *m_menge;
        if (!m.luecke()) return;
        std::unordered_set<int64_t> bekannt;
        for (long p = 0; p < m.zeilen(); ++p)
            if (m.bekannt(p)) bekannt.insert(m.schluessel(p)[0]);
        std::vector<int64_t> dazu;
        long q = m.lueckeVon;
        {
            Stmt& s = alleSchluessel();
            Zuruecksetzer z{s.get()};
            while (schritt(m_h, s.get())) {
                const int64_t k = sqlite3_column_int64(s.get(), 0);
                if (bekannt.count(k)) continue;
                if (q < m.lueckeBis && k <= m.hoechsteZeile) m.k[static_cast<size_t>(q++)] = k;
                else dazu.push_back(k);
            }
        }
        const long bis = m.lueckeBis;
        m.lueckeVon = m.lueckeBis = 0;
        for (; q < bis; ++q) m.loeschen(q);
        for (int64_t k : dazu) m.anfuegen(&k);
    }

    // Whether position p exists, reading keys as far as needed.
    bool vorhanden(long p) {
        Schluesselmenge& m = *m_menge;
        while (p >= m.zeilen() && !m.vollstaendig) abschnittLesen(std::max(1024L, m.zeilen()));
        return p < m.zeilen();
    }

    bool leer() const { return m_menge->vollstaendig && m_menge->lebende() == 0; }

    // The gap is read before its rows are looked at: other stations' rows
    // gone meanwhile show there as deleted places.
    bool vorwaerts(long p) {
        for (; vorhanden(p); ++p) {
            if (!m_menge->bekannt(p)) lueckeFuellen();
            if (!m_menge->weg[static_cast<size_t>(p)]) {
                aufZeile(p);
                return true;
            }
        }
        return false;
    }

    bool rueckwaerts(long p) {
        for (; p >= 0; --p) {
            if (!m_menge->bekannt(p)) lueckeFuellen();
            if (!m_menge->weg[static_cast<size_t>(p)]) {
                aufZeile(p);
                return true;
            }
        }
        return false;
    }

    void aufZeile(long p) {
        if (!m_menge->bekannt(p)) lueckeFuellen();
        m_richtungVor = m_lage != Auf || p >= m_pos;
        m_pos = p;
        m_lage = Auf;
        m_fenster.geprueft = -1;
        m_menge->hoechste = std::max(m_menge->hoechste, p);
    }

    void zumAnfang() {
        m_lage = Vorne;
        if (!vorwaerts(0)) m_lage = Hinten;
    }

    void aktuelleZeile() const {
        if (m_lage != Auf) JetFehler(3021);
        if (m_menge->weg[static_cast<size_t>(m_pos)]) JetFehler(3167);
    }

    void abbrechen() {
        if (m_editModus != dbEditNone) sperreFreigeben();
        m_editModus = dbEditNone;
        m_puffer.clear();
        m_geaendert.clear();
    }

    // Edit and Delete: an updatable recordset on a current row, any pending
    // edit dropped; the row's id in the table that is written.
    int64_t zeileZumSchreiben() {
        pruefeOffen();
        if (!aktualisierbar()) JetFehler(3027);
        abbrechen();
        aktuelleZeile();
        return seitenRowid(m_pos);
    }

    Lesezeichen lesezeichen(long p) const {
        const int64_t pos = p;
        return QByteArray(reinterpret_cast<const char*>(&pos), sizeof pos) + m_menge->bytes(p);
    }

    const TabellenMeta& seitenTabelle() const { return *m_plan->tabellen[static_cast<size_t>(m_plan->seite)].meta; }

    int64_t seitenRowid(long p) const {
        const int64_t r = m_menge->schluessel(p)[m_plan->seite];
        if (r == keinSchluessel) JetFehler(3027);  // no row of that table in this row of the join
        return r;
    }

    // ---- the window of rows

    uint64_t stand() const {
        uint64_t s = m_v->generation + m_menge->umordnungen;
        for (const auto& t : m_staende) s += *t;
        return s;
    }

    bool imFenster(long p) const {
        return p >= m_fenster.von && p < m_fenster.von + static_cast<long>(m_fenster.zeileVon.size());
    }

    // The window holds the rows as they are (nothing changed since it was read).
    bool fensterAktuell() const {
        return m_fenster.gueltig && m_fenster.stand == stand() &&
               std::chrono::steady_clock::now() - m_fenster.zeit <= fensterFrist;
    }

    // The row of position p in the window, reading the window when needed;
    // -1 when the row is gone. The window's age is looked at once per row
    // reached, not for every value read from it.
    int fensterZeile(long p) {
        Fenster& f = m_fenster;
        if (!f.gueltig || f.stand != stand() || !imFenster(p)) {
            fensterLesen(p, std::chrono::steady_clock::now());
        } else if (p != f.geprueft) {
            const auto jetzt = std::chrono::steady_clock::now();
            if (jetzt - f.zeit > fensterFrist) fensterLesen(p, jetzt);
        }
        f.geprueft = p;
        return f.zeileVon[static_cast<size_t>(p - f.von)];
    }

    // The row of position p read anew (Edit, after an own Update): only that
    // row when the rest of the window is current, else the whole window.
    int frischeZeile(long p) {
        if (!fensterAktuell() || !imFenster(p)) {
            fensterLesen(p, std::chrono::steady_clock::now());
            return m_fenster.zeileVon[static_cast<size_t>(p - m_fenster.von)];
        }
        Fenster& f = m_fenster;
        const int breite = m_plan->breite;
        Stmt& s = einzelAnweisung();
        Zuruecksetzer z{s.get()};
        for (int j = 0; j < breite; ++j) {
            const int64_t k = m_menge->schluessel(p)[j];
            if (k == keinSchluessel) sqlite3_bind_null(s.get(), j + 1);
            else sqlite3_bind_int64(s.get(), j + 1, k);
        }
        int& zeile = f.zeileVon[static_cast<size_t>(p - f.von)];
        if (schritt(m_h, s.get())) {
            // The old cells stay behind as garbage until the window is read again.
            zeile = f.zeilen.zeilen();
            f.zeilen.anhaengenAb(s.get(), breite);
        } else {
            zeile = -1;
        }
        return zeile;
    }

    Stmt& einzelAnweisung() {
        return anweisung("einzeln", [&] {
            QByteArray sql = "SELECT * FROM (" + m_plan->zeilen + ") AS \"q\" WHERE ";
            for (int j = 0; j < m_plan->breite; ++j)
                sql += (j ? " AND " : "") + schluesselName(j) + (m_plan->breite == 1 ? " = ?" : " IS ?") + QByteArray::number(j + 1);
            return sql;
        });
    }

    void fensterLesen(long p, std::chrono::steady_clock::time_point jetzt) {
        Schluesselmenge& m = *m_menge;
        Fenster& f = m_fenster;
        f.zeilen.leeren();
        f.stand = stand();
        f.zeit = jetzt;
        // Forward from p, or backward when moving back.
        f.von = m_richtungVor ? p : std::max(0L, p - fensterGroesse + 1);
        long bis = std::min(m.zeilen(), f.von + fensterGroesse);
        // Not into the unread keys (p is outside them).
        if (m.luecke() && p < m.lueckeVon) bis = std::min(bis, m.lueckeVon);
        if (m.luecke() && p >= m.lueckeBis) f.von = std::max(f.von, m.lueckeBis);
        f.zeileVon.assign(static_cast<size_t>(bis - f.von), -1);
        f.gueltig = true;

        const int breite = m_plan->breite;
        // The key that every row of the window has: its values in one IN list.
        int leit = -1;
        for (int kandidat = -1; kandidat < breite && leit < 0; ++kandidat) {
            const int j = kandidat < 0 ? m_plan->seite : kandidat;
            if (j < 0) continue;
            bool alle = true;
            for (long q = f.von; q < bis && alle; ++q) alle = m.weg[static_cast<size_t>(q)] || m.schluessel(q)[j] != keinSchluessel;
            if (alle) leit = j;
        }
        std::unordered_map<int64_t, std::vector<long>> nachLeit;
        auto uebernehmen = [&](sqlite3_stmt* s, long q) {
            f.zeileVon[static_cast<size_t>(q - f.von)] = f.zeilen.zeilen();
            f.zeilen.anhaengenAb(s, breite);
        };
        if (leit >= 0) {
            Stmt& s = anweisung("fenster" + QByteArray::number(leit), [&] {
                QByteArray sql = "SELECT * FROM (" + m_plan->zeilen + ") AS \"q\" WHERE " + schluesselName(leit) + " IN (";
                for (int i = 1; i <= fensterGroesse; ++i) sql += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
                return sql + ")";
            });
            Zuruecksetzer z{s.get()};
            sqlite3_clear_bindings(s.get());
            int n = 0;
            for (long q = f.von; q < bis; ++q) {
                if (m.weg[static_cast<size_t>(q)]) continue;
                const int64_t k = m.schluessel(q)[leit];
                auto& liste = nachLeit[k];
                if (liste.empty()) sqlite3_bind_int64(s.get(), ++n, k);
                liste.push_back(q);
            }
            std::vector<int64_t> k(static_cast<size_t>(breite));
            while (n > 0 && schritt(m_h, s.get())) {
                schluesselLesen(s.get(), 0, k.data());
                auto it = nachLeit.find(k[static_cast<size_t>(leit)]);
                if (it == nachLeit.end()) continue;
                for (long q : it->second) {
                    if (f.zeileVon[static_cast<size_t>(q - f.von)] >= 0) continue;
                    if (std::memcmp(m.schluessel(q), k.data(), sizeof(int64_t) * k.size()) != 0) continue;
                    uebernehmen(s.get(), q);
                    break;
                }
            }
            return;
        }
        // Every key is missing somewhere (outer joins): row by row.
        Stmt& s = einzelAnweisung();
        for (long q = f.von; q < bis; ++q) {
            if (m.weg[static_cast<size_t>(q)]) continue;
            Zuruecksetzer z{s.get()};
            for (int j = 0; j < breite; ++j) {
                const int64_t k = m.schluessel(q)[j];
                if (k == keinSchluessel) sqlite3_bind_null(s.get(), j + 1);
                else sqlite3_bind_int64(s.get(), j + 1, k);
            }
            if (schritt(m_h, s.get())) uebernehmen(s.get(), q);
        }
    }

    Variant zellwert(int zeile, int i) const {
        const Zelle& z = m_fenster.zeilen.zelle(zeile, i);
        const char* daten = m_fenster.zeilen.daten(z);
        if (m_plan->natuerlich[static_cast<size_t>(i)] && z.art != SQLITE_NULL)
            return umwandeln(zellenWert(z, daten, dbDouble), dbCurrency);
        return zellenWert(z, daten, m_felder[static_cast<size_t>(i)].typ);
    }

    // ---- writing

    void primaerSetzen(size_t i) {
        if (m_primaer.size() < m_plan->felder.size()) m_primaer.assign(m_plan->felder.size(), 0);
        m_primaer[i] = 1;
    }

    int64_t naechsterZaehler(const TabellenMeta& t) {
        Stmt& s = anweisung("zaehler", [&] {
            return "SELECT max(coalesce((SELECT seq FROM " + bezeichner(t.alias) + ".sqlite_sequence WHERE name = ?1), 0), "
                   "coalesce((SELECT max(rowid) FROM " + t.sqlName + "), 0)) + 1";
        });
        Zuruecksetzer z{s.get()};
        const QByteArray n8 = t.name.toUtf8();
        sqlite3_bind_text(s.get(), 1, n8.constData(), static_cast<int>(n8.size()), SQLITE_TRANSIENT);
        return schritt(m_h, s.get()) ? sqlite3_column_int64(s.get(), 0) : 1;
    }

    void einfuegen() {
        const TabellenMeta& t = seitenTabelle();
        // Every column of the table: the buffer where the query has it, the
        // table's default otherwise; the counter is left to SQLite.
        std::vector<Variant> werte(t.felder.size());
        std::vector<char> gesetzt(t.felder.size(), 0);
        for (size_t c = 0; c < t.felder.size(); ++c) {
            if (!t.felder[c].standard.isEmpty()) {
                werte[c] = standardWert(t.felder[c]);
                gesetzt[c] = 1;
            }
        }
        for (size_t i = 0; i < m_felder.size(); ++i) {
            if (m_plan->feldTabelle[i] != m_plan->seite) continue;
            const auto c = static_cast<size_t>(m_plan->feldSpalte[i]);
            if (t.felder[c].zaehler()) continue;
            werte[c] = m_puffer[i];
            gesetzt[c] = 1;
        }
        QByteArray maske(static_cast<qsizetype>(t.felder.size()), '0');
        for (size_t c = 0; c < t.felder.size(); ++c)
            if (gesetzt[c]) maske[static_cast<qsizetype>(c)] = '1';
        Stmt& s = anweisung("insert" + maske, [&] {
            QByteArray spalten, platz;
            int p = 1;
            for (size_t c = 0; c < t.felder.size(); ++c) {
                if (!gesetzt[c]) continue;
                if (p > 1) { spalten += ", "; platz += ", "; }
                spalten += t.spaltenSql[c];
                platz += "?" + QByteArray::number(p++);
            }
            // One row: FAIL as in TabellenRecordset, without a statement journal.
            if (spalten.isEmpty()) return "INSERT OR FAIL INTO " + t.sqlName + " DEFAULT VALUES";
            return "INSERT OR FAIL INTO " + t.sqlName + " (" + spalten + ") VALUES (" + platz + ")";
        });
        Zuruecksetzer z{s.get()};
        int p = 1;
        for (size_t c = 0; c < t.felder.size(); ++c)
            if (gesetzt[c]) bindeGespeichert(s.get(), p++, werte[c], t.felder[c].typ);
        const bool fensterGut = fensterAktuell();
        schritt(m_h, s.get());
        const int64_t rowid = sqlite3_last_insert_rowid(m_h);
        ++*m_staende[static_cast<size_t>(m_plan->seite)];
        if (fensterGut) m_fenster.stand = stand();

        // The new row's keys: its own, and those of the rows it joins.
        std::vector<int64_t> k(static_cast<size_t>(m_plan->breite), keinSchluessel);
        k[static_cast<size_t>(m_plan->seite)] = rowid;
        if (m_plan->breite > 1) {
            Stmt& q = anweisung("neueSchluessel", [&] {
                QByteArray sql = "SELECT ";
                for (int j = 0; j < m_plan->breite; ++j) sql += (j ? ", " : "") + schluesselName(j);
                return sql + " FROM (" + m_plan->zeilen + ") AS \"q\" WHERE " + schluesselName(m_plan->seite) + " = ?1 LIMIT 1";
            });
            Zuruecksetzer zq{q.get()};
            sqlite3_bind_int64(q.get(), 1, rowid);
            if (schritt(m_h, q.get())) schluesselLesen(q.get(), 0, k.data());
        }
        m_menge->anfuegen(k.data());
        m_zuletzt = lesezeichen(m_menge->zeilen() - 1);
    }

    void aendern() {
        const TabellenMeta& t = seitenTabelle();
        const int64_t rowid = seitenRowid(m_pos);
        QByteArray maske(static_cast<qsizetype>(t.felder.size()), '0');
        std::vector<int> quelle(t.felder.size(), -1);
        for (size_t i = 0; i < m_felder.size(); ++i) {
            if (!m_geaendert[i]) continue;
            const int c = m_plan->feldSpalte[i];
            maske[c] = '1';
            quelle[static_cast<size_t>(c)] = static_cast<int>(i);
        }
        if (maske.contains('1')) {
            Stmt& s = anweisung("update" + maske, [&] {
                QByteArray sql = "UPDATE OR FAIL " + t.sqlName + " SET ";
                int p = 1;
                for (size_t c = 0; c < t.felder.size(); ++c) {
                    if (quelle[c] < 0) continue;
                    if (p > 1) sql += ", ";
                    sql += t.spaltenSql[c] + " = ?" + QByteArray::number(p++);
                }
                return sql + " WHERE rowid = ?" + QByteArray::number(p);
            });
            Zuruecksetzer z{s.get()};
            int p = 1;
            for (size_t c = 0; c < t.felder.size(); ++c)
                if (quelle[c] >= 0) bindeGespeichert(s.get(), p++, m_puffer[static_cast<size_t>(quelle[c])], t.felder[c].typ);
            sqlite3_bind_int64(s.get(), p, rowid);
            {
                // Nobody may have changed the row since Edit read it.
                Schreibeinheit einheit(*m_v);
                mehrplatz::Satzsperre kurz = speichernSperren(t.name, rowid);
                if (!m_v->unveraendert(m_bearbeitet, t.alias.toUtf8())) m_abgleich.pruefen(m_h, tabellenZeile(m_plan->seite));
                schritt(m_h, s.get());
                if (sqlite3_changes(m_h) == 0) JetFehler(3167);
                einheit.fertig();
            }
            const bool fensterGut = fensterAktuell();
            ++*m_staende[static_cast<size_t>(m_plan->seite)];
            if (fensterGut) {
                // Only this row changed: it is read anew, the window stays.
                m_fenster.stand = stand();
                frischeZeile(m_pos);
            }
        }
        m_zuletzt = lesezeichen(m_pos);
    }

    std::shared_ptr<Verbindung> m_v;
    sqlite3* m_h;
    Lesestand m_bearbeitet;  // when Edit read the row
    std::shared_ptr<const Plan> m_plan;
    long m_optionen;
    bool m_endeZuerst = false;  // MoveLast: count and the end's keys only
    std::shared_ptr<Schluesselmenge> m_menge;
    std::vector<std::shared_ptr<uint64_t>> m_staende;
    std::vector<char> m_primaer;
    Lage m_lage = Vorne;
    long m_pos = 0;
    bool m_richtungVor = true;
    Fenster m_fenster;
    std::map<QByteArray, Stmt> m_stmts;
};

}  // namespace

std::shared_ptr<RecordsetKern> dynasetOeffnen(const std::shared_ptr<DatenbankKern>& db, const QString& jetSql,
                                              long optionen) {
    db->pruefeOffen();
    Database d(db);
    jet::Uebersetzung u = jet::FuerDatenbank(d, jetSql);
    if (u.art != jet::Anweisungsart::Select) JetFehler(3219);
    if (!u.parameter.empty()) JetFehler(3061, QString::number(u.parameter.size()));
    std::shared_ptr<Plan> plan = planen(db, jetSql, u);
    if (!plan) return jet::AbfrageOeffnen(d, jetSql, dbOpenDynaset);
    return std::make_shared<DynasetRecordset>(db, std::move(plan), optionen);
}

}  // namespace dao::detail
