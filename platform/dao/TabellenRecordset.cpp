// The table-type recordset: rows of one table in the order of an index.
//
// It holds no statement open between calls (an open read would keep other
// stations from committing). Rows are fetched in small batches in index
// order, continuing from the key of the current row, so a scan costs one
// query per batch and a Seek one indexed look-up. A batch stays valid while
// nothing changed the table through this connection; other stations'
// changes show at the next fetch, at Seek and at Edit, which reads the row
// anew.

#include "platform/dao/DaoIntern.h"

namespace dao::detail {

namespace {

// Rows per fetch. A fetch that brings fewer than this has reached the end of the table, which
// spares a further query to find that out.
constexpr int stapelGroesse = 64;

// The kinds of fetch. The value goes into the lowest four bits of the statement cache key in
// anweisung, so it must stay below 16.
enum Art : uint32_t {
    Erste = 1,
    Letzte,
    Nach,
    Vor,
    SeekGleich,
    SeekAbGleich,
    SeekNach,
    SeekBisGleich,
    SeekVor,
};

// The position is the pair of m_lage and m_pos, an index into the batch m_stapel. Two stamps taken
// from stand() tell how far the data can be relied on: m_stapelStand for the batch and its order,
// m_zeileStand for the values of the current row. A move uses the batch while its stamp is
// current, otherwise it fetches again from the current row's key. Moves, Seek and a change of
// index drop a pending edit without saving it.
class TabellenRecordset final : public RecordsetKern {
public:
    TabellenRecordset(std::shared_ptr<DatenbankKern> db, std::shared_ptr<const TabellenMeta> t, bool nurLesen, int typ)
        : m_v(db->v), m_h(db->v->db), m_t(std::move(t)), m_nurLesen(nurLesen || db->nurLesen), m_typ(typ) {
        // Moved only now, because the initialisers above still read from db.
        m_db = std::move(db);
        m_tabStand = m_v->tabellenStand(m_t->alias, m_t->name);
        m_schema = m_t->alias.toUtf8();
        felderSetzen(m_t->felder, m_t->name);
        m_stapel.breite = static_cast<int>(m_t->felder.size());
        // The rowid comes first in every row fetched and the fields follow in table order.
        // Bookmarks, locks and continued scans all depend on it.
        m_select = "SELECT rowid";
        for (const auto& s : m_t->spaltenSql) m_select += ", " + s;
        m_select += " FROM " + m_t->sqlName;
        for (const auto& ix : m_t->indizes) {
            // The fields of the primary key and of required indexes take no Null.
            if (!ix.primaer && !ix.erforderlich) continue;
            // Stays empty when no index forbids Null; otherwise it has one flag per field. With a
            // primary key on field 0 and a required index on fields 0 and 2, the flags of 0 and 2
            // are set.
            if (m_primaer.empty()) m_primaer.assign(m_t->felder.size(), 0);
            for (int c : ix.spalten) m_primaer[static_cast<size_t>(c)] = 1;
        }
        // Remembered so that AddNew evaluates only these fields and leaves the rest Null.
        for (size_t i = 0; i < m_t->felder.size(); ++i)
            if (!m_t->felder[i].standard.isEmpty()) m_mitStandard.push_back(static_cast<int>(i));
        // Starts in rowid order on the first row. The order must be set before the fetch, whose
        // SQL is built from it.
        schluesselSetzen(-1);
        positionAnfang(true);
    }

    int typ() const override { return m_typ; }
    QString name() const override { return m_t->name; }
    bool aktualisierbar() const override { return !m_nurLesen; }

    // Releases every prepared statement, since SQLite does not fully close a connection while
    // statements on it remain.
    void schliessen() override {
        RecordsetKern::schliessen();
        m_nav.clear();
        m_updates.clear();
        m_zeile.freigeben();
        m_anzahl.freigeben();
        m_insert.freigeben();
        m_delete.freigeben();
        m_zaehlerStmt.freigeben();
        m_stapel.leeren();
    }

    QString index() const override {
        pruefeOffen();
        return m_index < 0 ? QString() : m_t->indizes[static_cast<size_t>(m_index)].name;
    }

    void setzeIndex(const QString& name) override {
        pruefeOffen();
        // An empty name means no index and returns to rowid order. An unknown name raises 3015
        // before a pending edit is dropped or the position changes.
        int i = -1;
        if (!name.isEmpty()) {
            i = m_t->index(name);
            if (i < 0) JetFehler(3015, name);
        }
        abbrechen();
        schluesselSetzen(i);
        // A new order makes the old place meaningless, so the recordset goes to the first row. An
        // empty table is no error here.
        positionAnfang(true);
    }

    // Finds one row by the leading columns of the current index. "=", ">=" and ">" take the first
    // match in index order, "<=" and "<" the last one. A miss is not an error; it sets NoMatch and
    // leaves no current row.
    void seek(const QString& vergleich, const std::vector<Variant>& werte) override {
        pruefeOffen();
        if (m_index < 0) JetFehler(3019);
        const QString op = vergleich.trimmed();
        Art art;
        if (op == QLatin1String("=")) art = SeekGleich;
        else if (op == QLatin1String(">=")) art = SeekAbGleich;
        else if (op == QLatin1String(">")) art = SeekNach;
        else if (op == QLatin1String("<=")) art = SeekBisGleich;
        else if (op == QLatin1String("<")) art = SeekVor;
        else JetFehler(3001);
        const size_t m = werte.size();
        // Fewer values than index columns are allowed and compare only the leading ones. No value,
        // or more values than columns, raises 3001.
        if (m == 0 || m > m_indexSpalten.size()) JetFehler(3001);
        abbrechen();
        std::vector<Variant>& umgewandelt = m_seekWerte;
        umgewandelt.clear();
        // Bit i is set when value i is Null. The values 5 and Null give the mask 2. Such a column
        // is tested with IS NULL and gets no parameter.
        uint32_t nullmaske = 0;
        for (size_t i = 0; i < m; ++i) {
            // Values are converted to the type of their column before the query. One that does not
            // convert raises 3464, not the conversion's own error.
            try {
                umgewandelt.push_back(umwandeln(werte[i], m_t->felder[static_cast<size_t>(m_indexSpalten[i])].typ));
            } catch (const vb::Fehler&) {
                JetFehler(3464);
            }
            if (umgewandelt.back().istNull()) nullmaske |= 1u << i;
        }
        Abfrage& a = anweisung(art, static_cast<int>(m), nullmaske);
        m_stapel.leeren();
        holen(a, static_cast<int>(m), 1, m_stapel, [&](sqlite3_stmt* s) {
            for (size_t i = 0; i < m; ++i)
                if (!(nullmaske & (1u << i)))
                    bindeGespeichert(s, static_cast<int>(i) + 1, umgewandelt[i],
                                     m_t->felder[static_cast<size_t>(m_indexSpalten[i])].typ);
        });
        if (m_stapel.zeilen() > 0) {
            // Noted so that an Edit directly after the Seek can do without reading the row a
            // second time if nothing changed in between.
            frischGelesen(m_stapel.rowids[0]);
            // Only one row was fetched, so nothing is known about its neighbours. Both end marks
            // are false, and the next move fetches a batch.
            aufZeile(0, false, false);
            m_noMatch = false;
        } else {
            // Not on a row, yet neither before the first nor after the last: BOF and EOF are both
            // False, and MoveNext or MovePrevious raises 3021 until another move or Seek finds a
            // row.
            m_lage = Nirgends;
            m_leer = false;
            m_noMatch = true;
        }
    }

    void moveFirst() override {
        pruefeOffen();
        abbrechen();
        if (!positionAnfang(true)) JetFehler(3021);
    }

    void moveLast() override {
        pruefeOffen();
        abbrechen();
        if (!positionAnfang(false)) JetFehler(3021);
    }

    void moveNext() override { schreiten(true); }
    void movePrevious() override { schreiten(false); }

    bool bof() const override {
        pruefeOffen();
        // In an empty table BOF and EOF are both True, which m_leer provides whatever m_lage says.
        return m_lage == Vorne || m_leer;
    }
    bool eof() const override {
        pruefeOffen();
        return m_lage == Hinten || m_leer;
    }

    long recordCount() override {
        pruefeOffen();
        // The count is kept until the stamp moves, so asking repeatedly in a loop costs one query.
        if (m_anzahlWert < 0 || m_anzahlStand != stand()) {
            if (!m_anzahl) m_anzahl = m_v->vorbereiten("SELECT count(*) FROM " + m_t->sqlName);
            Zuruecksetzer z{m_anzahl.get()};
            m_anzahlWert = schritt(m_h, m_anzahl.get()) ? static_cast<long>(sqlite3_column_int64(m_anzahl.get(), 0)) : 0;
            m_anzahlStand = stand();
        }
        return m_anzahlWert;
    }

    Lesezeichen bookmark() override {
        pruefeOffen();
        aktuelleZeile();
        return lesezeichenAusRowid(m_stapel.rowids[static_cast<size_t>(m_pos)]);
    }

    void setzeBookmark(const Lesezeichen& lz) override {
        pruefeOffen();
        int64_t rowid;
        if (!rowidAusLesezeichen(lz, rowid)) JetFehler(3159);
        abbrechen();
        // Read into a batch of its own, so the old position survives when the row is gone and 3167
        // is raised. A pending edit has been dropped by then.
        Stapel neu;
        neu.breite = m_stapel.breite;
        if (!zeileLesen(rowid, neu)) JetFehler(3167);
        m_stapel = std::move(neu);
        aufZeile(0, false, false);
    }

    // A cursor of its own in the same index order, on the same row.
    std::shared_ptr<RecordsetKern> klonen() override {
        pruefeOffen();
        auto k = std::make_shared<TabellenRecordset>(m_db, m_t, m_nurLesen, m_typ);
        k->setzeSperrModus(m_sperrModus);
        if (m_index >= 0) k->setzeIndex(m_t->indizes[static_cast<size_t>(m_index)].name);
        // When there is no current row, or it is deleted, the clone stays on the first row, where
        // its constructor or setzeIndex put it.
        if (m_lage == Auf && !m_stapel.geloescht[static_cast<size_t>(m_pos)]) k->setzeBookmark(bookmark());
        return k;
    }

    void addNew() override {
        pruefeOffen();
        if (m_nurLesen) JetFehler(3027);
        abbrechen();
        const size_t n = m_felder.size();
        // The buffer holds the new row until Update; the current row and the batch stay as they
        // are.
        m_puffer.assign(n, Variant::Null());
        m_geaendert.assign(n, 0);
        for (int i : m_mitStandard) m_puffer[static_cast<size_t>(i)] = standardWert(m_felder[static_cast<size_t>(i)]);
        if (m_t->zaehler >= 0) {
            // Jet shows the new counter value at once; it is the one the row gets
            // unless another station takes it first.
            if (!m_zaehlerStmt) {
                // Takes the larger of the last number SQLite recorded for the table and the
                // highest rowid, plus 1. With 12 recorded and 9 the highest left, the result is
                // 13, so numbers of deleted rows are not given out again.
                m_zaehlerStmt = m_v->vorbereiten(
                    "SELECT max(coalesce((SELECT seq FROM " + bezeichner(m_t->alias) +
                    ".sqlite_sequence WHERE name = ?1), 0), coalesce((SELECT max(rowid) FROM " + m_t->sqlName + "), 0)) + 1");
                QByteArray n8 = m_t->name.toUtf8();
                // SQLite must copy the text because n8 ends with this block. The binding outlives
                // a reset, so it is needed only once per statement.
                sqlite3_bind_text(m_zaehlerStmt.get(), 1, n8.constData(), static_cast<int>(n8.size()), SQLITE_TRANSIENT);
            }
            Zuruecksetzer z{m_zaehlerStmt.get()};
            int64_t naechster = schritt(m_h, m_zaehlerStmt.get()) ? sqlite3_column_int64(m_zaehlerStmt.get(), 0) : 1;
            m_puffer[static_cast<size_t>(m_t->zaehler)] = Variant::Long(naechster);
        }
        // Set last: if a default value or the counter query fails, the recordset is not left in
        // edit mode.
        m_editModus = dbEditAdd;
    }

    void edit() override {
        pruefeOffen();
        if (m_nurLesen) JetFehler(3027);
        abbrechen();
        if (m_lage != Auf) JetFehler(3021);
        if (m_stapel.geloescht[static_cast<size_t>(m_pos)]) JetFehler(3167);
        const int64_t rowid = m_stapel.rowids[static_cast<size_t>(m_pos)];
        // The lock is requested before the row is read, so the values shown for editing are read
        // after it.
        bearbeitungSperren(m_t->name, rowid);
        // The row as it is now, not as it was fetched (unless it was fetched
        // in this write transaction and nothing has been written since).
        if (rowid == m_frischRowid && m_v->unveraendert(m_frisch, m_schema)) m_zeileStand = stand();
        else auffrischen();
        if (m_stapel.geloescht[static_cast<size_t>(m_pos)]) {
            // Edit mode is not set yet, so abbrechen would not release the lock later. It has to
            // be done here.
            sperreFreigeben();
            JetFehler(3167);
        }
        // Keeps the row as the edit found it. Update compares it with the stored row to notice a
        // change made in between.
        m_abgleich.merken(m_stapel, m_pos);
        // If the database still has this state at Update, nothing was written and the comparison
        // can be skipped.
        m_bearbeitet = m_v->lesestand(m_schema);
        const size_t n = m_felder.size();
        m_puffer.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Zelle& z = m_stapel.zelle(m_pos, static_cast<int>(i));
            m_puffer[i] = zellenWert(z, m_stapel.daten(z), m_felder[i].typ);
        }
        m_geaendert.assign(n, 0);
        m_editModus = dbEditInProgress;
    }

    void update() override {
        // Hands over the fields that must not be Null and the two ways to write the buffer:
        // einfuegen adds it as a new row, aendern writes only the changed fields into the current
        // one.
        pufferSchreiben(m_primaer, [this] { einfuegen(); }, [this] { aendern(); });
    }

    void loeschen() override {
        pruefeOffen();
        if (m_nurLesen) JetFehler(3027);
        abbrechen();
        aktuelleZeile();
        // Asked before the counter is raised below. A batch valid until now stays valid after our
        // own delete, because the row is only marked and the order of the others does not change.
        const bool warGueltig = m_stapelStand == stand();
        // Not while another station edits the row.
        mehrplatz::Satzsperre kurz;
        // Held to the end of this method. Without a station login there are no others to lock
        // against, and kurz stays empty.
        if (m_db->anmeldung) kurz = m_db->anmeldung->SatzSperren(m_t->name, m_stapel.rowids[static_cast<size_t>(m_pos)]);
        if (!m_delete) m_delete = m_v->vorbereiten("DELETE FROM " + m_t->sqlName + " WHERE rowid = ?1");
        Zuruecksetzer z{m_delete.get()};
        sqlite3_bind_int64(m_delete.get(), 1, m_stapel.rowids[static_cast<size_t>(m_pos)]);
        schritt(m_h, m_delete.get());
        const bool weg = sqlite3_changes(m_h) > 0;
        // The row keeps its place in the batch. Reading it raises 3167, but its key is still
        // there, so MoveNext and MovePrevious can continue from it.
        m_stapel.geloescht[static_cast<size_t>(m_pos)] = 1;
        ++*m_tabStand;
        if (warGueltig) m_stapelStand = stand();
        m_zeileStand = stand();
        // Reported only after the row was marked: no row was deleted because it had already gone.
        if (!weg) JetFehler(3167);
    }

    Variant wert(int i) override {
        pruefeOffen();
        if (i < 0 || i >= static_cast<int>(m_felder.size())) JetFehler(3265);
        // While editing or adding, reads come from the buffer and show values not yet saved.
        if (m_editModus != dbEditNone) return m_puffer[static_cast<size_t>(i)];
        aktuelleZeile();
        // Something was written since the row was read, so it is read again. That may show that
        // the row no longer exists.
        if (m_zeileStand != stand()) {
            auffrischen();
            if (m_stapel.geloescht[static_cast<size_t>(m_pos)]) JetFehler(3167);
        }
        const Zelle& z = m_stapel.zelle(m_pos, i);
        return zellenWert(z, m_stapel.daten(z), m_felder[static_cast<size_t>(i)].typ);
    }

private:
    enum Lage { Vorne, Auf, Hinten, Nirgends };

    // Raising either counter changes the sum. Stamps are only compared for equality, so the value
    // itself has no meaning.
    uint64_t stand() const { return m_v->generation + *m_tabStand; }

    void abbrechen() {
        // The lock belongs to a pending edit, so it is released only when there is one.
        if (m_editModus != dbEditNone) sperreFreigeben();
        m_editModus = dbEditNone;
        m_puffer.clear();
        m_geaendert.clear();
    }

    // The current row, or 3021 / 3167.
    void aktuelleZeile() const {
        if (m_lage != Auf) JetFehler(3021);
        if (m_stapel.geloescht[static_cast<size_t>(m_pos)]) JetFehler(3167);
    }

    // Makes row pos of the batch current. endeVor says that no row follows the batch in the table,
    // endeZurueck that none precedes it. Both stamps are renewed, so call it only right after a
    // fetch.
    void aufZeile(int pos, bool endeVor, bool endeZurueck) {
        m_pos = pos;
        m_lage = Auf;
        m_leer = false;
        m_endeVor = endeVor;
        m_endeZurueck = endeZurueck;
        m_stapelStand = m_zeileStand = stand();
    }

    void schluesselSetzen(int index) {
        m_index = index;
        m_indexSpalten.clear();
        m_indexAb.clear();
        if (index >= 0) {
            const IndexMeta& ix = m_t->indizes[static_cast<size_t>(index)];
            m_indexSpalten = ix.spalten;
            m_indexAb = ix.absteigend;
        }
        // The cache key of a statement does not name the index, so statements made for the old one
        // must not survive the change.
        m_nav.clear();
        m_ordnungVor.clear();
        m_ordnungZurueck.clear();
        for (size_t i = 0; i < m_indexSpalten.size(); ++i) {
            const QByteArray& c = m_t->spaltenSql[static_cast<size_t>(m_indexSpalten[i])];
            // Builds the order in both directions. For A ascending and B descending they are "A, B
            // DESC, rowid" and "A DESC, B, rowid DESC". Without an index only the rowid remains.
            m_ordnungVor += c + (m_indexAb[i] ? " DESC, " : ", ");
            m_ordnungZurueck += c + (m_indexAb[i] ? ", " : " DESC, ");
        }
        // The rowid settles the order among rows with equal keys. Without it a scan could skip or
        // repeat some of them between two batches.
        m_ordnungVor += "rowid";
        m_ordnungZurueck += "rowid DESC";
    }

    // Condition "the row lies after (nach) or before the key" in index order,
    // on key columns von..k-1 (the ones before are equal to the key); gleich
    // admits the key itself. Null sorts first, as in SQLite and Jet.
    static QByteArray ausfuehrlich(const std::vector<QByteArray>& spalten, const std::vector<bool>& ab, uint32_t nullmaske,
                                   bool nach, bool gleich, size_t von) {
        QByteArray b = gleich ? "1" : "0";
        // Works from the last column to the first, wrapping what it has so far. For the columns A
        // and rowid, after the key and without equality, it gives (A > ?1 OR (A = ?1 AND (rowid >
        // ?2 OR (rowid = ?2 AND 0)))).
        for (size_t j = spalten.size(); j-- > von;) {
            const QByteArray& c = spalten[j];
            const bool nul = nullmaske & (1u << j);
            const QByteArray p = "?" + QByteArray::number(static_cast<int>(j) + 1);
            // On a descending column "after" means smaller, so the direction turns around.
            const bool groesser = nach != ab[j];
            QByteArray eq = nul ? c + " IS NULL" : c + " = " + p;
            QByteArray rest = "(" + eq + " AND " + b + ")";
            // Null is the smallest value. Greater than Null is therefore anything that is not
            // Null, nothing is smaller than Null, and smaller than a value includes Null, which
            // needs a test of its own.
            if (groesser) b = "(" + (nul ? c + " IS NOT NULL" : c + " > " + p) + " OR " + rest + ")";
            else if (nul) b = rest;
            else b = "(" + c + " < " + p + " OR " + c + " IS NULL OR " + rest + ")";
        }
        return b;
    }

    // The WHERE clauses of a fetch from a key, run in turn until enough rows
    // came. Row values and a range on the first column let SQLite walk the
    // index from the key; rows with Null in the first column lie at one end
    // of the index and get a query of their own, because comparisons with
    // Null are never true.
    static std::vector<QByteArray> bedingungen(const std::vector<QByteArray>& spalten, const std::vector<bool>& ab,
                                               uint32_t nullmaske, bool nach, bool gleich) {
        const size_t k = spalten.size();
        bool aufsteigend = true;
        for (size_t i = 0; i < k; ++i) aufsteigend = aufsteigend && !ab[i];
        const QByteArray& c0 = spalten[0];
        // With a descending column the row comparison does not fit the order, so the long form is
        // used for the entire key.
        if (!aufsteigend) return {ausfuehrlich(spalten, ab, nullmaske, nach, gleich, 0)};
        const bool erstesNull = nullmaske & 1u;
        if (nach) {
            if (nullmaske == 0) {
                // After a key without Null: what lies after it has no Null
                // where it first differs, so row values are exact.
                QByteArray l = "(", r = "(";
                for (size_t i = 0; i < k; ++i) {
                    if (i) { l += ", "; r += ", "; }
                    l += spalten[i];
                    r += "?" + QByteArray::number(static_cast<int>(i) + 1);
                }
                // For the columns A and rowid this gives "(A, rowid) > (?1, ?2)".
                return {l + ") " + (gleich ? ">=" : ">") + " " + r + ")"};
            }
            // First the remaining rows with Null in the first column, then those with a value.
            // This order must stay, because holen appends the results one after the other.
            if (erstesNull)
                return {c0 + " IS NULL AND " + ausfuehrlich(spalten, ab, nullmaske, true, gleich, 1), c0 + " IS NOT NULL"};
            // Reached when a later column of the key is Null. The range on the first column
            // excludes no wanted row; it only gives SQLite a place to start in the index.
            return {c0 + " >= ?1 AND " + ausfuehrlich(spalten, ab, nullmaske, true, gleich, 0)};
        }
        // Before a key that starts with Null there can only be other rows that start with Null.
        // Otherwise, going backwards, the Null rows come last and are the second query.
        if (erstesNull) return {c0 + " IS NULL AND " + ausfuehrlich(spalten, ab, nullmaske, false, gleich, 1)};
        return {c0 + " <= ?1 AND " + ausfuehrlich(spalten, ab, nullmaske, false, gleich, 0), c0 + " IS NULL"};
    }

    // Statements of one kind of fetch; all take the key as ?1..?k and the
    // number of rows as ?k+1.
    struct Abfrage {
        std::vector<Stmt> teile;
    };

    // Returns the statements for a kind of fetch, preparing them at first use. The text depends on
    // which key columns are Null, hence the mask in the key.
    Abfrage& anweisung(Art art, int praefix, uint32_t nullmaske) {
        // Four bits for the kind, six for the number of columns, the rest for the mask. Nach with
        // two columns, the first of them Null, gives 3 + 32 + 1024 = 1059.
        const uint32_t schluessel = static_cast<uint32_t>(art) | (static_cast<uint32_t>(praefix) << 4) | (nullmaske << 10);
        auto it = m_nav.find(schluessel);
        if (it != m_nav.end()) return it->second;
        std::vector<QByteArray> spalten;
        std::vector<bool> ab;
        for (int i = 0; i < praefix; ++i) {
            spalten.push_back(m_t->spaltenSql[static_cast<size_t>(m_indexSpalten[static_cast<size_t>(i)])]);
            ab.push_back(m_indexAb[static_cast<size_t>(i)]);
        }
        // Continuing a scan must go on from exactly one row, so the rowid joins the key. A Seek
        // compares index columns only.
        if (art == Nach || art == Vor) {
            spalten.push_back("rowid");
            ab.push_back(false);
        }
        // The row limit takes the number after the last key column, even when some columns are
        // Null and their numbers stay unused. holen relies on this when it binds the limit.
        const QByteArray limit = " LIMIT ?" + QByteArray::number(static_cast<int>(spalten.size()) + 1);
        std::vector<QByteArray> wo;
        bool nach = true;
        switch (art) {
        case Erste: wo.push_back({}); break;
        case Letzte: wo.push_back({}); nach = false; break;
        case SeekGleich: {
            // For the values 5 and Null on A and B this gives "A = ?1 AND B IS NULL", with the
            // limit as ?3.
            QByteArray b;
            for (int i = 0; i < praefix; ++i) {
                if (i) b += " AND ";
                b += spalten[static_cast<size_t>(i)] +
                     ((nullmaske & (1u << i)) ? QByteArray(" IS NULL") : " = ?" + QByteArray::number(i + 1));
            }
            wo.push_back(b);
            break;
        }
        default: {
            // "<=" and "<" search backwards, so the first row returned is the one nearest to the
            // key.
            nach = art == Nach || art == SeekAbGleich || art == SeekNach;
            const bool gleich = art == SeekAbGleich || art == SeekBisGleich;
            wo = bedingungen(spalten, ab, nullmaske, nach, gleich);
            break;
        }
        }
        // The whole key of a unique index names one row: no order needed.
        const bool einzeln = art == SeekGleich && nullmaske == 0 && m_index >= 0 &&
                             praefix == static_cast<int>(m_indexSpalten.size()) &&
                             m_t->indizes[static_cast<size_t>(m_index)].eindeutig;
        Abfrage a;
        for (const QByteArray& w : wo) {
            QByteArray sql = m_select;
            if (!w.isEmpty()) sql += " WHERE " + w;
            if (!einzeln) sql += " ORDER BY " + (nach ? m_ordnungVor : m_ordnungZurueck);
            sql += limit;
            a.teile.push_back(m_v->vorbereiten(sql));
        }
        // References into a map stay valid when entries are added. This one lasts until setzeIndex
        // or schliessen clears the cache.
        return m_nav.emplace(schluessel, std::move(a)).first->second;
    }

    // Runs the parts of a fetch, appending up to limit rows to ziel.
    template <class Binden>
    void holen(Abfrage& a, int schluesselAnzahl, int limit, Stapel& ziel, Binden&& binden) {
        // The target may already hold a row, as in schreiten, and it must not count against the
        // limit.
        const int anfang = ziel.zeilen();
        for (Stmt& teil : a.teile) {
            // If the first part brought 40 of 64 rows, the second is asked for 24. Once enough
            // rows are there, the remaining parts do not run.
            const int fehlt = limit - (ziel.zeilen() - anfang);
            if (fehlt <= 0) break;
            sqlite3_stmt* s = teil.get();
            // Resets the statement after each part, also when an error interrupts it, so that no
            // read stays open between calls.
            Zuruecksetzer z{s};
            binden(s);
            sqlite3_bind_int(s, schluesselAnzahl + 1, fehlt);
            while (schritt(m_h, s)) ziel.anhaengen(s);
        }
    }

    // First or last rows: the position at the start (or end); false when empty.
    bool positionAnfang(bool vorn) {
        m_stapel.leeren();
        holen(anweisung(vorn ? Erste : Letzte, 0, 0), 0, stapelGroesse, m_stapel, [](sqlite3_stmt*) {});
        const int n = m_stapel.zeilen();
        if (n == 0) {
            // Empty is recorded as being at the end with m_leer set, which makes BOF and EOF both
            // True.
            m_lage = Hinten;
            m_leer = true;
            m_stapelStand = stand();
            return false;
        }
        const bool ende = n < stapelGroesse;
        if (vorn) {
            aufZeile(0, ende, true);
        } else {
            // Fetched from the end backwards, so it is turned round: a batch always lies in index
            // order, here with the last row at n - 1.
            m_stapel.umkehren();
            aufZeile(n - 1, true, ende);
        }
        return true;
    }

    // One step in either direction. It tries the batch first, then the known end of the table, and
    // only then a query.
    void schreiten(bool vor) {
        pruefeOffen();
        abbrechen();
        switch (m_lage) {
        case Nirgends: JetFehler(3021);
        case Vorne:
            if (!vor) JetFehler(3021);
            // After a step before the first row the batch still starts with the table's first
            // rows, so it can be used again if nothing changed. Hinten below does the same from
            // the other end.
            if (!m_leer && m_stapelStand == stand() && m_endeZurueck && imStapel(-1, true)) return;
            if (!positionAnfang(true)) { m_lage = Hinten; m_leer = true; }
            return;
        case Hinten:
            if (vor || m_leer) JetFehler(3021);
            if (m_stapelStand == stand() && m_endeVor && imStapel(m_stapel.zeilen(), false)) return;
            // All rows are gone by now. The step back has led before the first row of an empty
            // table.
            if (!positionAnfang(false)) { m_lage = Vorne; m_leer = true; }
            return;
        case Auf: break;
        }
        if (m_stapelStand == stand()) {
            if (imStapel(m_pos, vor)) return;
            // The batch is used up and known to reach the end, so no query is needed. m_pos and
            // the batch stay, ready for a step back.
            if (vor ? m_endeVor : m_endeZurueck) {
                m_lage = vor ? Hinten : Vorne;
                return;
            }
        }
        // Fetch the next batch from the key of the current row.
        const int n = static_cast<int>(m_indexSpalten.size());
        uint32_t nullmaske = 0;
        for (int i = 0; i < n; ++i)
            if (m_stapel.zelle(m_pos, m_indexSpalten[static_cast<size_t>(i)]).art == SQLITE_NULL) nullmaske |= 1u << i;
        Stapel neu;
        neu.breite = m_stapel.breite;
        neu.zeileUebernehmen(m_stapel, m_pos);  // the row we come from, for a step back
        holen(anweisung(vor ? Nach : Vor, n, nullmaske), n + 1, stapelGroesse, neu, [&](sqlite3_stmt* s) {
            for (int i = 0; i < n; ++i) {
                const Zelle& c = m_stapel.zelle(m_pos, m_indexSpalten[static_cast<size_t>(i)]);
                if (c.art != SQLITE_NULL) bindeZelle(s, i + 1, c, m_stapel.daten(c));
            }
            // The rowid is the last part of the key, ?n+1. That makes n + 1 key parts, and holen
            // binds the limit after them.
            sqlite3_bind_int64(s, n + 1, m_stapel.rowids[static_cast<size_t>(m_pos)]);
        });
        const int geholt = neu.zeilen() - 1;
        const bool ende = geholt < stapelGroesse;
        if (!vor) neu.umkehren();
        // Replaced only after the fetch, because the key was bound from the old batch.
        m_stapel = std::move(neu);
        // Only the row we came from is in the batch, so the position is now past the last or
        // before the first row, with the end in that direction known.
        if (geholt == 0) {
            m_pos = 0;
            m_lage = vor ? Hinten : Vorne;
            m_endeVor = vor;
            m_endeZurueck = !vor;
            m_stapelStand = m_zeileStand = stand();
            return;
        }
        // Forward, the old row lies at 0 and the new one at 1. Backward, the batch was turned
        // round: with 64 rows fetched the old row lies at 64 and the new one at 63. The end behind
        // us was not looked at and counts as unknown.
        if (vor) aufZeile(1, ende, false);
        else aufZeile(geholt - 1, false, ende);
    }

    // Moves within the batch from position von; false at its end.
    bool imStapel(int von, bool vor) {
        const int n = m_stapel.zeilen();
        for (int p = vor ? von + 1 : von - 1; p >= 0 && p < n; p += vor ? 1 : -1) {
            if (m_stapel.geloescht[static_cast<size_t>(p)]) continue;
            m_pos = p;
            m_lage = Auf;
            // The row is as old as its batch, not newer.
            m_zeileStand = m_stapelStand;
            return true;
        }
        return false;
    }

    sqlite3_stmt* zeilenAnweisung() {
        if (!m_zeile) m_zeile = m_v->vorbereiten(m_select + " WHERE rowid = ?1");
        return m_zeile.get();
    }

    // Appends the row to ziel, or returns false and leaves ziel unchanged when no such row exists.
    bool zeileLesen(int64_t rowid, Stapel& ziel) {
        if (!m_zeile) m_zeile = m_v->vorbereiten(m_select + " WHERE rowid = ?1");
        Zuruecksetzer z{m_zeile.get()};
        sqlite3_bind_int64(m_zeile.get(), 1, rowid);
        if (!schritt(m_h, m_zeile.get())) return false;
        ziel.anhaengen(m_zeile.get());
        return true;
    }

    // Reads the current row anew; marks it deleted when it is gone.
    void auffrischen() {
        if (!m_zeile) m_zeile = m_v->vorbereiten(m_select + " WHERE rowid = ?1");
        Zuruecksetzer z{m_zeile.get()};
        sqlite3_bind_int64(m_zeile.get(), 1, m_stapel.rowids[static_cast<size_t>(m_pos)]);
        if (schritt(m_h, m_zeile.get())) {
            // Replaces the values in place. Only the row's stamp is renewed below; whether the
            // batch is still in order is for the caller to decide.
            m_stapel.ersetzen(m_pos, m_zeile.get());
            frischGelesen(m_stapel.rowids[static_cast<size_t>(m_pos)]);
        } else {
            m_stapel.geloescht[static_cast<size_t>(m_pos)] = 1;
        }
        m_zeileStand = stand();
    }

    // Remembers which row was read and the state of the database at that time. edit skips its own
    // read only if both still match.
    void frischGelesen(int64_t rowid) {
        m_frischRowid = rowid;
        m_frisch = m_v->lesestand(m_schema);
    }

    // Keeps only the current row in the batch: after an insert the batch may
    // no longer be the rows in order.
    void aufAktuelleReduzieren() {
        // The current row must stay because the next step starts from its key.
        if (m_lage == Auf) {
            Stapel neu;
            neu.breite = m_stapel.breite;
            neu.zeileUebernehmen(m_stapel, m_pos);
            m_stapel = std::move(neu);
            m_pos = 0;
        } else if (!m_leer) {
            m_stapel.leeren();
        }
        // With one row or none left and both ends unknown, the next step has to query, so the
        // batch may carry a current stamp.
        m_endeVor = m_endeZurueck = false;
        m_stapelStand = stand();
    }

    void einfuegen() {
        const size_t n = m_felder.size();
        if (!m_insert) {
            // One row: FAIL undoes the same as the default ABORT, but needs no
            // statement journal, which a trigger on the table (the journal's
            // change record) would otherwise ask for on every row written.
            QByteArray sql = "INSERT OR FAIL INTO " + m_t->sqlName + "(";
            QByteArray werte;
            for (size_t i = 0; i < n; ++i) {
                if (i) { sql += ", "; werte += ", "; }
                sql += m_t->spaltenSql[i];
                werte += "?" + QByteArray::number(static_cast<int>(i) + 1);
            }
            m_insert = m_v->vorbereiten(sql + ") VALUES(" + werte + ")");
        }
        sqlite3_stmt* s = m_insert.get();
        // All fields are bound each time, Null ones included, so no value of an earlier insert
        // remains.
        for (size_t i = 0; i < n; ++i) bindeGespeichert(s, static_cast<int>(i) + 1, m_puffer[i], m_felder[i].typ);
        // Stepped directly, because a key conflict on the counter must be examined here before it
        // becomes an error.
        int rc = sqlite3_step(s);
        sqlite3_reset(s);
        if (rc != SQLITE_DONE && sqlite3_extended_errcode(m_h) == SQLITE_CONSTRAINT_PRIMARYKEY && m_t->zaehler >= 0) {
            // Another station took the counter value shown at AddNew: take the next.
            sqlite3_bind_null(s, m_t->zaehler + 1);
            // The reset kept the other bindings, so only the counter had to be set to Null. There
            // is one retry; a second failure is reported.
            rc = sqlite3_step(s);
            sqlite3_reset(s);
        }
        if (rc != SQLITE_DONE) sqliteFehler(m_h, rc);
        // Taken from SQLite and not from the buffer, since the retry may have given the row
        // another number.
        m_zuletzt = lesezeichenAusRowid(sqlite3_last_insert_rowid(m_h));
        ++*m_tabStand;
        // The new row may belong anywhere in the order, even inside the batch. It does not become
        // the current row; its bookmark is in m_zuletzt.
        aufAktuelleReduzieren();
    }

    void aendern() {
        const size_t n = m_felder.size();
        const int64_t rowid = m_stapel.rowids[static_cast<size_t>(m_pos)];
        // One character per field, "1" for changed. With the first and third of four fields
        // changed it is "1010", and each such pattern has its own prepared UPDATE.
        QByteArray maske(static_cast<qsizetype>(n), '0');
        bool schluesselGeaendert = false;
        bool etwas = false;
        for (size_t i = 0; i < n; ++i) {
            if (!m_geaendert[i]) continue;
            maske[static_cast<qsizetype>(i)] = '1';
            etwas = true;
            // Notes whether a field of the current index was set, because the row may then move to
            // another place in the order.
            for (int c : m_indexSpalten) schluesselGeaendert = schluesselGeaendert || c == static_cast<int>(i);
        }
        if (etwas) {
            auto it = m_updates.find(maske);
            if (it == m_updates.end()) {
                QByteArray sql = "UPDATE OR FAIL " + m_t->sqlName + " SET ";
                // Parameters are numbered over the changed fields only, and the rowid comes last.
                // For "1010" that is ?1 and ?2 for the fields and ?3 for the row. Binding below
                // must go through the fields in the same order.
                int p = 1;
                for (size_t i = 0; i < n; ++i) {
                    if (!m_geaendert[i]) continue;
                    if (p > 1) sql += ", ";
                    sql += m_t->spaltenSql[i] + " = ?" + QByteArray::number(p++);
                }
                sql += " WHERE rowid = ?" + QByteArray::number(p);
                it = m_updates.emplace(maske, m_v->vorbereiten(sql)).first;
            }
            sqlite3_stmt* s = it->second.get();
            Zuruecksetzer z{s};
            int p = 1;
            for (size_t i = 0; i < n; ++i)
                if (m_geaendert[i]) bindeGespeichert(s, p++, m_puffer[i], m_felder[i].typ);
            sqlite3_bind_int64(s, p, rowid);
            const bool warGueltig = m_stapelStand == stand();
            {
                // Nobody may have changed the row since Edit read it.
                Schreibeinheit einheit(*m_v);
                mehrplatz::Satzsperre kurz = speichernSperren(m_t->name, rowid);
                try {
                    // The row is compared only if something was written since Edit; otherwise it
                    // must still be the same.
                    if (!m_v->unveraendert(m_bearbeitet, m_schema)) m_abgleich.pruefen(m_h, zeilenAnweisung());
                } catch (const DaoError& e) {
                    // The row was deleted by someone else. It is marked here so that later reads
                    // report that too, and the error goes on to the caller.
                    if (e.Nummer() == 3167) m_stapel.geloescht[static_cast<size_t>(m_pos)] = 1;
                    throw;
                }
                schritt(m_h, s);
                if (sqlite3_changes(m_h) == 0) {
                    m_stapel.geloescht[static_cast<size_t>(m_pos)] = 1;
                    JetFehler(3167);
                }
                einheit.fertig();
            }
            ++*m_tabStand;
            // Reads back what was stored, so that the batch shows the row as it is in the table.
            auffrischen();
            // With the index fields untouched the row keeps its place and the batch stays good.
            // Otherwise only this row is kept and its neighbours are fetched again.
            if (warGueltig && !schluesselGeaendert) m_stapelStand = stand();
            else aufAktuelleReduzieren();
        }
        m_zuletzt = lesezeichenAusRowid(rowid);
    }

    // Declared before the statements and so destroyed after them: they are released while the
    // connection still exists. m_h is the plain handle from this connection.
    std::shared_ptr<Verbindung> m_v;
    sqlite3* m_h;
    std::shared_ptr<const TabellenMeta> m_t;
    bool m_nurLesen;
    int m_typ;
    std::shared_ptr<uint64_t> m_tabStand;
    QByteArray m_schema;
    // The row last read and when; when the edit began.
    int64_t m_frischRowid = 0;
    Lesestand m_frisch, m_bearbeitet;
    // One flag per field that must not be Null. Required indexes count as well as the primary key.
    std::vector<char> m_primaer;
    std::vector<int> m_mitStandard;  // fields with a DefaultValue

    // Position in the table's list of indexes, or -1 for rowid order.
    int m_index = -1;
    std::vector<int> m_indexSpalten;
    std::vector<bool> m_indexAb;
    QByteArray m_select, m_ordnungVor, m_ordnungZurueck;

    Lage m_lage = Hinten;
    bool m_leer = true;
    Stapel m_stapel;
    int m_pos = 0;
    uint64_t m_stapelStand = 0;
    uint64_t m_zeileStand = 0;
    bool m_endeVor = false;
    bool m_endeZurueck = false;

    std::map<uint32_t, Abfrage> m_nav;
    std::vector<Variant> m_seekWerte;
    std::map<QByteArray, Stmt> m_updates;
    Stmt m_zeile, m_anzahl, m_insert, m_delete, m_zaehlerStmt;
    // -1 means not counted yet.
    long m_anzahlWert = -1;
    uint64_t m_anzahlStand = 0;
};

}  // namespace

std::shared_ptr<RecordsetKern> tabellenRecordsetOeffnen(const std::shared_ptr<DatenbankKern>& db, const QString& tabelle,
                                                        bool nurLesen, int typ) {
    // The table's metadata is looked up once and held by the recordset for its whole life.
    return std::make_shared<TabellenRecordset>(db, db->tabelle(tabelle), nurLesen, typ);
}

}  // namespace dao::detail
