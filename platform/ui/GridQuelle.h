#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <map>
#include <memory>
#include <unordered_map>
#include <list>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Variant.h"

namespace ui {

class TabellenArray;

// A row's position as the grid hands it out: the recordset's bookmark, or
// for an array grid the row number as decimal text.
using GridLesezeichen = QByteArray;
GridLesezeichen ArrayLesezeichen(long zeile);
// The row number of an array bookmark; false when it is none.
bool ArrayZeile(const GridLesezeichen& lz, long& zeile);

// What a grid shows: fields with their Jet types and rows addressed from 0.
// Values are read on demand; a source fetches what the screen needs.
class GridQuelle {
public:
    virtual ~GridQuelle() = default;

    virtual int felder() const = 0;
    virtual QString feldName(int feld) const = 0;
    virtual int feldTyp(int feld) const = 0;  // dao::JetTyp
    // The field of that name without regard to case; -1 when there is none.
    virtual int feldSuchen(const QString& name) const;

    virtual long zeilen() = 0;
    virtual vb::Variant wert(long zeile, int feld) = 0;
    virtual GridLesezeichen lesezeichen(long zeile) = 0;
    // -1 when the bookmark belongs to no row.
    virtual long zeileVon(const GridLesezeichen& lz) = 0;

    virtual bool aktualisierbar() const { return false; }
    // Writes changed fields of a row; false with the engine's number and
    // text when it refused.
    virtual bool aendern(long zeile, const std::vector<std::pair<int, vb::Variant>>& werte, long& nummer,
                         QString& text);
    // Appends a row; zeile gets its position.
    virtual bool anfuegen(const std::vector<std::pair<int, vb::Variant>>& werte, long& zeile, long& nummer,
                          QString& text);
    virtual bool loeschen(long zeile, long& nummer, QString& text);

    // Forgets what was read, so the next read shows the data as it is now.
    virtual void neuLesen() {}
    // Forgets the rows read but keeps their count: rows that changed places
    // among themselves.
    virtual void zeilenVergessen() { neuLesen(); }
    // A source may give a first count from the rows it has read so far and
    // find the exact one later: zeilenzahlErmitteln finds it without
    // showing it yet, zeilenzahlUebernehmen makes zeilen() give it.
    virtual void vorlaeufigZaehlen() {}
    virtual bool zeilenzahlVorlaeufig() const { return false; }
    virtual long zeilenzahlErmitteln() { return zeilen(); }
    virtual void zeilenzahlUebernehmen() {}
    // Rows read from the data since the source was made (for tests and the
    // benchmark: a screenful should not read the whole table).
    virtual long geholteZeilen() const { return 0; }
};

// The rows of an in-memory table; the caller keeps the table alive.
class ArrayQuelle final : public GridQuelle {
public:
    explicit ArrayQuelle(TabellenArray* array) : m_a(array) {}
    TabellenArray* array() const { return m_a; }

    int felder() const override;
    QString feldName(int feld) const override;
    int feldTyp(int feld) const override;
    long zeilen() override;
    vb::Variant wert(long zeile, int feld) override;
    GridLesezeichen lesezeichen(long zeile) override;
    long zeileVon(const GridLesezeichen& lz) override;
    bool aktualisierbar() const override { return true; }
    bool aendern(long zeile, const std::vector<std::pair<int, vb::Variant>>& werte, long& nummer,
                 QString& text) override;
    bool anfuegen(const std::vector<std::pair<int, vb::Variant>>& werte, long& zeile, long& nummer,
                  QString& text) override;
    bool loeschen(long zeile, long& nummer, QString& text) override;

private:
    TabellenArray* m_a;
};

// The rows of a recordset, read page by page as they are shown, through a
// clone of it (the recordset's current record stays where the window put
// it). Only the pages near the screen stay in memory; a page is reached by
// its absolute position, or where the recordset has none from the nearest
// end or page seen before.
class RecordsetQuelle final : public GridQuelle {
public:
    explicit RecordsetQuelle(dao::Recordset rs);
    const dao::Recordset& recordset() const { return m_rs; }

    int felder() const override { return static_cast<int>(m_namen.size()); }
    QString feldName(int feld) const override;
    int feldTyp(int feld) const override;
    long zeilen() override;
    vb::Variant wert(long zeile, int feld) override;
    GridLesezeichen lesezeichen(long zeile) override;
    long zeileVon(const GridLesezeichen& lz) override;
    bool aktualisierbar() const override;
    bool aendern(long zeile, const std::vector<std::pair<int, vb::Variant>>& werte, long& nummer,
                 QString& text) override;
    bool anfuegen(const std::vector<std::pair<int, vb::Variant>>& werte, long& zeile, long& nummer,
                  QString& text) override;
    bool loeschen(long zeile, long& nummer, QString& text) override;
    void neuLesen() override;
    void zeilenVergessen() override;
    long geholteZeilen() const override { return m_geholt; }
    // The first count: the rows of the first two pages when there are that
    // many (they are known once the recordset opened), else the exact one.
    void vorlaeufigZaehlen() override { m_vorlaeufigZaehlen = true; }
    bool zeilenzahlVorlaeufig() const override { return m_vorlaeufig; }
    long zeilenzahlErmitteln() override;
    void zeilenzahlUebernehmen() override;

    static constexpr long Seitengroesse = 64;
    static constexpr size_t Seitenvorrat = 48;  // pages kept in memory

private:
    struct Seite {
        std::vector<GridLesezeichen> lz;
        std::vector<vb::Variant> werte;  // row by row
    };
    Seite* seite(long nummer);
    bool hinZu(long zeile);    // makes row zeile the reading cursor's current record
    bool aufZeile(long zeile); // makes it the window's recordset's current record
    void leserOeffnen();
    bool lesbar() const;

    dao::Recordset m_rs;
    dao::Recordset m_leser;    // a clone where the recordset has one
    bool m_eigenerLeser = false;
    bool m_absolut = false;    // the reader knows AbsolutePosition
    std::vector<QString> m_namen;
    std::vector<int> m_typen;
    long m_zeilen = -1;
    long m_exakt = -1;            // found, not yet shown
    bool m_vorlaeufigZaehlen = false, m_vorlaeufig = false;
    long m_geholt = 0;
    std::unordered_map<long, Seite> m_seiten;
    std::list<long> m_lru;                // most recently used first
    std::map<long, GridLesezeichen> m_anker;  // row -> bookmark: the first row of every page seen
    QHash<GridLesezeichen, long> m_ankerZeile;
};

}  // namespace ui
