// A snapshot of a query: every row is read when it opens, then the statement
// is gone, so no lock stays held. Read only. Its clones share the rows; a
// forward-only one moves forward only.

#include "platform/dao/DaoIntern.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Konvertierung.h"

namespace dao::detail {

namespace {

// The rows and what the columns are, shared by a snapshot and its clones.
struct Schnappschuss {
    QByteArray sql;
    Parameterwerte werte;  // bound to ?1, ?2, ... (a saved parameter query)
    std::vector<AbfrageSpalte> angaben;  // as given when opened
    // Tells an empty list of column details from none at all, so that requery passes lesen the
    // same as at opening.
    bool mitAngaben = false;
    Stapel stapel;
    std::vector<FeldMeta> felder;
    // One entry per column, in step with felder and quellen: set for a dbCurrency amount that wert
    // must read as a double and then convert.
    std::vector<char> natuerlich;
    std::vector<std::pair<QString, QString>> quellen;
    QString quelle;
    std::vector<jet::Spalte> spalten;  // for criteria, filters and sorts
};

// Runs the statement once, copies all rows into the Stapel, then works out type, size and source
// of each column. The rows come first because a computed column may take its type from them.
std::shared_ptr<Schnappschuss> lesen(DatenbankKern& db, const QByteArray& sql, const std::vector<AbfrageSpalte>* spalten,
                                     const Parameterwerte& werte = {}) {
    auto d = std::make_shared<Schnappschuss>();
    d->sql = sql;
    d->werte = werte;
    if (spalten) {
        d->angaben = *spalten;
        d->mitAngaben = true;
    }
    Verbindung& v = *db.v;
    const char* rest = nullptr;
    sqlite3_stmt* roh = nullptr;
    int rc = sqlite3_prepare_v2(v.db, sql.constData(), static_cast<int>(sql.size()), &roh, &rest);
    Stmt s(roh);
    if (rc != SQLITE_OK) sqliteFehler(v.db, rc, db.kanonisch);
    // SQLite prepares an empty text or a mere comment without error but yields no statement, and a
    // statement that returns no rows has no columns. Neither can fill a snapshot.
    if (!s || sqlite3_column_count(s.get()) == 0) JetFehler(3219);
    // SQLite counts parameters from 1, so werte[0] goes to ?1.
    for (size_t i = 0; i < werte.size(); ++i)
        bindeGespeichert(s.get(), static_cast<int>(i) + 1, umwandeln(werte[i].first, werte[i].second), werte[i].second);
    const int n = sqlite3_column_count(s.get());
    Stapel& stapel = d->stapel;
    stapel.breite = n;
    {
        Zuruecksetzer z{s.get()};
        while (schritt(v.db, s.get())) stapel.anhaengen(s.get(), false);
    }
    for (int i = 0; i < n; ++i) {
        FeldMeta f;
        const QString name = QString::fromUtf8(sqlite3_column_name(s.get(), i));
        const char* tabelle = sqlite3_column_table_name(s.get(), i);
        const char* ursprung = sqlite3_column_origin_name(s.get(), i);
        const char* schema = sqlite3_column_database_name(s.get(), i);
        bool bekannt = false;
        // The caller's details come first; columns beyond the end of its list are treated like
        // columns without details.
        if (spalten && i < static_cast<int>(spalten->size())) {
            const AbfrageSpalte& sp = (*spalten)[static_cast<size_t>(i)];
            f.typ = sp.typ;
            f.groesse = sp.typ == dbText ? 255 : 0;
            d->natuerlich.push_back(sp.typ == dbCurrency && !sp.roh);
            d->quellen.emplace_back(sp.quelltabelle, sp.quellfeld);
            bekannt = true;
        } else {
            d->natuerlich.push_back(false);
            d->quellen.emplace_back();
        }
        // SQLite names table and origin only for a result column that comes straight from a table
        // column; for an expression these are null and the block is skipped.
        if (tabelle && ursprung && schema) {
            auto t = v.schema(QString::fromUtf8(schema)).tabelle(QString::fromUtf8(tabelle));
            int j = t ? t->feld(QString::fromUtf8(ursprung)) : -1;
            if (j >= 0) {
                const FeldMeta& tf = t->felder[static_cast<size_t>(j)];
                if (!bekannt) f = tf;
                else if (f.typ == tf.typ) f.groesse = tf.groesse;  // a plain column keeps its size
                // What SQLite reports replaces the source the caller gave, since it names the
                // column really read.
                d->quellen.back() = {t->name, tf.name};
                if (d->quelle.isEmpty()) d->quelle = t->name;
                bekannt = true;
            }
        }
        if (!bekannt) {
            const char* dekl = sqlite3_column_decltype(s.get(), i);
            if (dekl) {
                f = feldAusDeklaration(name, QString::fromUtf8(dekl));
            } else {
                // A computed column: the type of its first value.
                f.typ = dbDouble;
                // NULLs are skipped, so NULL, 7 gives dbLong. Without rows, or with nothing but
                // NULLs, dbDouble stays. Text becomes dbMemo.
                for (int r = 0; r < stapel.zeilen(); ++r) {
                    const int art = stapel.zelle(r, i).art;
                    if (art == SQLITE_NULL) continue;
                    f.typ = art == SQLITE_INTEGER ? dbLong : art == SQLITE_FLOAT ? dbDouble
                          : art == SQLITE_BLOB  ? dbLongBinary : dbMemo;
                    break;
                }
            }
        }
        f.name = name;
        // A field taken whole from its table can bring this flag along, but no row is ever added
        // to the copy.
        f.attribute &= ~dbAutoIncrField;
        d->felder.push_back(f);
        jet::Spalte js;
        js.name = name;
        js.typ = f.typ;
        js.roh = f.typ == dbCurrency && !d->natuerlich.back();
        js.quelltabelle = d->quellen.back().first;
        js.quellfeld = d->quellen.back().second;
        d->spalten.push_back(js);
    }
    return d;
}

// A cursor over shared, unchanging rows. m_pos runs from -1 (before the first row) to zeilen()
// (after the last); only values between them name a current row. Each clone has its own m_pos.
class AbfrageRecordset final : public RecordsetKern {
public:
    AbfrageRecordset(std::shared_ptr<DatenbankKern> db, std::shared_ptr<const Schnappschuss> daten, int typ)
        : m_typ(typ), m_d(std::move(daten)) {
        m_db = std::move(db);
        felderSetzen(m_d->felder, m_d->quelle);
        m_pos = zeilen() > 0 ? 0 : -1;
    }

    int typ() const override { return m_typ; }
    QString name() const override { return QString::fromUtf8(m_d->sql); }
    bool aktualisierbar() const override { return false; }
    bool bookmarkable() const override { return m_typ != dbOpenForwardOnly; }

    void moveFirst() override {
        // A forward-only recordset may still call this while it has not left the first row.
        nurVorwaerts(m_pos <= 0);
        gehe(0);
    }
    void moveLast() override { gehe(zeilen() - 1); }
    // From the last row this goes to zeilen(), where eof holds; only a further call raises 3021.
    void moveNext() override {
        pruefeOffen();
        if (eof()) JetFehler(3021);
        m_pos = m_pos + 1;
    }
    void movePrevious() override {
        nurVorwaerts(false);
        if (bof()) JetFehler(3021);
        m_pos = m_pos - 1;
    }
    // A step too far stops just outside the rows instead of failing: with 10 rows, 8 + 5 is
    // clamped to 10, which is eof. The error comes only when there are no rows or the position is
    // already outside and n does not lead back.
    void move(long n) override {
        nurVorwaerts(n >= 0);
        pruefeOffen();
        if (zeilen() == 0 || (m_pos < 0 && n <= 0) || (m_pos >= zeilen() && n >= 0)) JetFehler(3021);
        const long ziel = static_cast<long>(m_pos) + n;
        m_pos = static_cast<int>(std::clamp(ziel, -1L, static_cast<long>(zeilen())));
    }
    // With no rows both bof and eof hold, whatever m_pos is.
    bool bof() const override {
        pruefeOffen();
        return m_pos < 0 || zeilen() == 0;
    }
    bool eof() const override {
        pruefeOffen();
        return m_pos >= zeilen() || zeilen() == 0;
    }
    long recordCount() override {
        pruefeOffen();
        return zeilen();
    }
    long absolutePosition() override {
        pruefeOffen();
        return m_pos >= 0 && m_pos < zeilen() ? m_pos : -1;
    }
    void setzeAbsolutePosition(long p) override {
        nurVorwaerts(false);
        if (p < 0 || p >= zeilen()) JetFehler(3001);
        m_pos = static_cast<int>(p);
    }
    double percentPosition() override {
        const long p = absolutePosition();
        return p < 0 ? 0.0 : 100.0 * static_cast<double>(p) / static_cast<double>(zeilen());
    }
    void setzePercentPosition(double prozent) override {
        nurVorwaerts(false);
        if (prozent < 0 || prozent > 100) JetFehler(3001);
        if (zeilen() == 0) JetFehler(3021);
        // With 4 rows, 50 gives row index 2, and percentPosition returns 50 there. 100 would give
        // 4, so it is held to the last index, 3.
        m_pos = std::min(zeilen() - 1, static_cast<int>(prozent * zeilen() / 100.0));
    }
    Lesezeichen bookmark() override {
        nurVorwaerts(false);
        aktuelle();
        // The bookmark holds the row's index in the copy, not a key of the table. It therefore
        // fits clones sharing these rows, while after a requery the same index may be another row.
        return lesezeichenAusRowid(m_pos);
    }
    void setzeBookmark(const Lesezeichen& lz) override {
        nurVorwaerts(false);
        int64_t p;
        if (!rowidAusLesezeichen(lz, p) || p < 0 || p >= zeilen()) JetFehler(3159);
        m_pos = static_cast<int>(p);
    }
    std::shared_ptr<RecordsetKern> klonen() override {
        nurVorwaerts(false);
        // The clone shares the rows but starts at the first one, not at this recordset's position.
        return std::make_shared<AbfrageRecordset>(m_db, m_d, m_typ);
    }
    void requery() override {
        pruefeOffen();
        // Reads into a new snapshot instead of changing the shared one, so clones keep the rows
        // they had. The stored SQL, details and parameter values make the query repeatable.
        m_d = lesen(*m_db, m_d->sql, m_d->mitAngaben ? &m_d->angaben : nullptr, m_d->werte);
        m_pos = zeilen() > 0 ? 0 : -1;
    }
    std::shared_ptr<RecordsetKern> oeffnen(int typ, long) override {
        pruefeOffen();
        // Type 0 means the same kind again, except that a forward-only recordset yields a
        // snapshot.
        if (typ == 0) typ = m_typ == dbOpenForwardOnly ? dbOpenSnapshot : m_typ;
        if (typ == dbOpenTable) JetFehler(3219);
        // The stored SQL becomes a subquery, so filter and sort work on its result columns under
        // the alias q. Its parameters keep their numbers and are bound again by lesen. The query
        // runs anew, so the result can differ from the rows held here.
        QByteArray sql = "SELECT * FROM (" + m_d->sql + ") AS \"q\"";
        if (!filter.trimmed().isEmpty()) sql += " WHERE " + jet::BedingungUebersetzen(filter, m_d->spalten, QStringLiteral("q"));
        if (!sortierung.trimmed().isEmpty())
            sql += " ORDER BY " + jet::SortierungUebersetzen(sortierung, m_d->spalten, QStringLiteral("q"));
        std::vector<AbfrageSpalte> spalten;
        // The column details go along because computed columns would otherwise lose their types.
        // The negated natuerlich is also true for columns other than dbCurrency, which does no
        // harm, as lesen looks at roh only together with dbCurrency.
        for (size_t i = 0; i < m_d->felder.size(); ++i)
            spalten.push_back({m_d->felder[i].typ, !m_d->natuerlich[i], m_d->quellen[i].first, m_d->quellen[i].second});
        // The rows are a copy: whatever kind is asked for, it is one again.
        return std::make_shared<AbfrageRecordset>(m_db, lesen(*m_db, sql, &spalten, m_d->werte), typ == dbOpenForwardOnly ? typ : dbOpenSnapshot);
    }

    // The criteria run in SQL over the values of each row of the copy.
    void finden(Suche art, const QString& kriterien) override {
        nurVorwaerts(false);
        const QByteArray bedingung = jet::BedingungUebersetzen(kriterien, m_d->spalten, QStringLiteral("q"));
        QByteArray liste;
        // Each column becomes a numbered parameter under its field name. Two fields a and b give
        // SELECT ?1 AS a, ?2 AS b, a single row on which the criteria can be tested.
        for (size_t i = 0; i < m_d->felder.size(); ++i)
            liste += (i ? ", ?" : "?") + QByteArray::number(static_cast<int>(i) + 1) + " AS " + bezeichner(m_d->felder[i].name);
        Stmt s = m_db->v->vorbereiten("SELECT 1 FROM (SELECT " + liste + ") AS \"q\" WHERE " + bedingung);
        const Stapel& st = m_d->stapel;
        // Binds row p and steps once: a result row means the criteria hold. A condition that comes
        // out NULL gives no row and so counts as no match. The statement is prepared once and
        // reset for each row, as SQLite refuses to bind while it is still running.
        auto passt = [&](int p) {
            Zuruecksetzer z{s.get()};
            for (int c = 0; c < st.breite; ++c) {
                const Zelle& zelle = st.zelle(p, c);
                bindeZelle(s.get(), c + 1, zelle, st.daten(zelle));
            }
            return schritt(m_db->v->db, s.get());
        };
        const int n = zeilen();
        int gefunden = -1;
        if (art == Suche::Erste || art == Suche::Naechste) {
            // The current row itself is left out: at index 3 of 5 rows, the search goes on from 4,
            // or backwards from 2. From before the first row it begins at 0, from after the last,
            // backwards, at 4.
            for (int p = art == Suche::Erste ? 0 : std::max(0, m_pos + 1); p < n && gefunden < 0; ++p)
                if (passt(p)) gefunden = p;
        } else {
            for (int p = art == Suche::Letzte ? n - 1 : std::min(n, m_pos) - 1; p >= 0 && gefunden < 0; --p)
                if (passt(p)) gefunden = p;
        }
        m_noMatch = gefunden < 0;
        // Without a match the position stays where it was; only m_noMatch tells the caller.
        if (gefunden >= 0) m_pos = gefunden;
    }

    void addNew() override { JetFehler(3027); }
    void edit() override { JetFehler(3027); }
    // Another error than for addNew and edit: as both are refused, there is never a begun change
    // to save.
    void update() override { JetFehler(3020); }
    void loeschen() override { JetFehler(3027); }

    Variant wert(int i) override {
        aktuelle();
        if (i < 0 || i >= m_d->stapel.breite) JetFehler(3265);
        const Zelle& z = m_d->stapel.zelle(m_pos, i);
        const int jetTyp = m_felder[static_cast<size_t>(i)].typ;
        // NULL must skip this conversion and take the ordinary way below, so that it is not turned
        // into an amount.
        if (m_d->natuerlich[static_cast<size_t>(i)] && z.art != SQLITE_NULL)
            return umwandeln(zellenWert(z, m_d->stapel.daten(z), dbDouble), dbCurrency);
        return zellenWert(z, m_d->stapel.daten(z), jetTyp);
    }

    // The index is not checked here or in quellFeldVon: it must lie between 0 and the number of
    // columns less one. A computed column without a given source yields an empty name.
    QString quellTabelleVon(int i) const override { return m_d->quellen[static_cast<size_t>(i)].first; }
    QString quellFeldVon(int i) const override { return m_d->quellen[static_cast<size_t>(i)].second; }

private:
    int zeilen() const { return m_d->stapel.zeilen(); }
    void aktuelle() const {
        pruefeOffen();
        if (m_pos < 0 || m_pos >= zeilen()) JetFehler(3021);
    }
    void gehe(int pos) {
        pruefeOffen();
        // Checked before pos is stored, so the -1 that moveLast passes for an empty copy never
        // becomes the position.
        if (zeilen() == 0) JetFehler(3021);
        m_pos = pos;
    }
    // A forward-only copy refuses what would look back.
    void nurVorwaerts(bool erlaubt) const {
        // Whether the recordset is open is tested for every kind, so callers that begin with this
        // need no test of their own.
        pruefeOffen();
        if (m_typ == dbOpenForwardOnly && !erlaubt) JetFehler(3251);
    }

    int m_typ;
    std::shared_ptr<const Schnappschuss> m_d;
    int m_pos = -1;
};

}  // namespace

// Opens the database's query as a recordset on its first row, or with no current row if the result
// is empty. spalten may be null; a given list is copied into the snapshot and need only live
// during the call.
std::shared_ptr<RecordsetKern> abfrageRecordsetOeffnen(const std::shared_ptr<DatenbankKern>& db, const QByteArray& sql,
                                                       int typ, const std::vector<AbfrageSpalte>* spalten,
                                                       const Parameterwerte& werte) {
    db->pruefeOffen();
    return std::make_shared<AbfrageRecordset>(db, lesen(*db, sql, spalten, werte), typ);
}

}  // namespace dao::detail
