// A snapshot of a query: every row is read when it opens, then the statement
// is gone, so no lock stays held. Read only.

#include "platform/dao/DaoIntern.h"
#include "platform/vb/Konvertierung.h"

namespace dao::detail {

namespace {

class AbfrageRecordset final : public RecordsetKern {
public:
    AbfrageRecordset(std::shared_ptr<DatenbankKern> db, const QByteArray& sql, int typ,
                     const std::vector<AbfrageSpalte>* spalten)
        : m_typ(typ), m_name(QString::fromUtf8(sql)) {
        m_db = std::move(db);
        Verbindung& v = *m_db->v;
        const char* rest = nullptr;
        sqlite3_stmt* roh = nullptr;
        int rc = sqlite3_prepare_v2(v.db, sql.constData(), static_cast<int>(sql.size()), &roh, &rest);
        Stmt s(roh);
        if (rc != SQLITE_OK) sqliteFehler(v.db, rc, m_db->kanonisch);
        if (!s || sqlite3_column_count(s.get()) == 0) JetFehler(3219);
        const int n = sqlite3_column_count(s.get());
        m_stapel.breite = n;
        {
            Zuruecksetzer z{s.get()};
            while (schritt(v.db, s.get())) m_stapel.anhaengen(s.get(), false);
        }
        std::vector<FeldMeta> felder;
        QString quelle;
        for (int i = 0; i < n; ++i) {
            FeldMeta f;
            const QString name = QString::fromUtf8(sqlite3_column_name(s.get(), i));
            const char* tabelle = sqlite3_column_table_name(s.get(), i);
            const char* ursprung = sqlite3_column_origin_name(s.get(), i);
            const char* schema = sqlite3_column_database_name(s.get(), i);
            bool bekannt = false;
            if (spalten && i < static_cast<int>(spalten->size())) {
                const AbfrageSpalte& sp = (*spalten)[static_cast<size_t>(i)];
                f.typ = sp.typ;
                f.groesse = sp.typ == dbText ? 255 : 0;
                m_natuerlich.push_back(sp.typ == dbCurrency && !sp.roh);
                m_quellen.emplace_back(sp.quelltabelle, sp.quellfeld);
                bekannt = true;
            } else {
                m_natuerlich.push_back(false);
                m_quellen.emplace_back();
            }
            if (tabelle && ursprung && schema) {
                auto t = v.schema(QString::fromUtf8(schema)).tabelle(QString::fromUtf8(tabelle));
                int j = t ? t->feld(QString::fromUtf8(ursprung)) : -1;
                if (j >= 0) {
                    if (!bekannt) f = t->felder[static_cast<size_t>(j)];
                    m_quellen.back() = {t->name, t->felder[static_cast<size_t>(j)].name};
                    if (quelle.isEmpty()) quelle = t->name;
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
                    for (int r = 0; r < m_stapel.zeilen(); ++r) {
                        const int art = m_stapel.zelle(r, i).art;
                        if (art == SQLITE_NULL) continue;
                        f.typ = art == SQLITE_INTEGER ? dbLong : art == SQLITE_FLOAT ? dbDouble
                              : art == SQLITE_BLOB  ? dbLongBinary : dbMemo;
                        break;
                    }
                }
            }
            f.name = name;
            f.attribute &= ~dbAutoIncrField;
            felder.push_back(f);
        }
        felderSetzen(std::move(felder), quelle);
        m_pos = m_stapel.zeilen() > 0 ? 0 : -1;
    }

    int typ() const override { return m_typ; }
    QString name() const override { return m_name; }
    bool aktualisierbar() const override { return false; }

    void moveFirst() override { gehe(0, true); }
    void moveLast() override { gehe(m_stapel.zeilen() - 1, true); }
    void moveNext() override {
        pruefeOffen();
        if (eof()) JetFehler(3021);
        m_pos = m_pos + 1;
    }
    void movePrevious() override {
        pruefeOffen();
        if (bof()) JetFehler(3021);
        m_pos = m_pos - 1;
    }
    bool bof() const override {
        pruefeOffen();
        return m_pos < 0 || m_stapel.zeilen() == 0;
    }
    bool eof() const override {
        pruefeOffen();
        return m_pos >= m_stapel.zeilen() || m_stapel.zeilen() == 0;
    }
    long recordCount() override {
        pruefeOffen();
        return m_stapel.zeilen();
    }
    Lesezeichen bookmark() override {
        aktuelle();
        return lesezeichenAusRowid(m_pos);
    }
    void setzeBookmark(const Lesezeichen& lz) override {
        pruefeOffen();
        int64_t p;
        if (!rowidAusLesezeichen(lz, p) || p < 0 || p >= m_stapel.zeilen()) JetFehler(3159);
        m_pos = static_cast<int>(p);
    }
    void addNew() override { JetFehler(3027); }
    void edit() override { JetFehler(3027); }
    void update() override { JetFehler(3020); }
    void loeschen() override { JetFehler(3027); }

    Variant wert(int i) override {
        aktuelle();
        if (i < 0 || i >= m_stapel.breite) JetFehler(3265);
        const Zelle& z = m_stapel.zelle(m_pos, i);
        const int jetTyp = m_felder[static_cast<size_t>(i)].typ;
        if (m_natuerlich[static_cast<size_t>(i)] && z.art != SQLITE_NULL)
            return umwandeln(zellenWert(z, m_stapel.daten(z), dbDouble), dbCurrency);
        return zellenWert(z, m_stapel.daten(z), jetTyp);
    }

    QString quellTabelleVon(int i) const override { return m_quellen[static_cast<size_t>(i)].first; }
    QString quellFeldVon(int i) const override { return m_quellen[static_cast<size_t>(i)].second; }

private:
    void aktuelle() const {
        pruefeOffen();
        if (m_pos < 0 || m_pos >= m_stapel.zeilen()) JetFehler(3021);
    }
    void gehe(int pos, bool pruefen) {
        pruefeOffen();
        if (pruefen && m_stapel.zeilen() == 0) JetFehler(3021);
        m_pos = pos;
    }

    int m_typ;
    QString m_name;
    Stapel m_stapel;
    int m_pos = -1;
    std::vector<char> m_natuerlich;
    std::vector<std::pair<QString, QString>> m_quellen;
};

}  // namespace

std::shared_ptr<RecordsetKern> abfrageRecordsetOeffnen(const std::shared_ptr<DatenbankKern>& db, const QByteArray& sql,
                                                       int typ, const std::vector<AbfrageSpalte>* spalten) {
    db->pruefeOffen();
    return std::make_shared<AbfrageRecordset>(db, sql, typ, spalten);
}

}  // namespace dao::detail
