/*
 * Keeps a small SQLite database in which Jet values are held in storage form, so that Jet SQL can
 * be translated, run and its result compared as one string. The constructor prepares the
 * connection, and tabelle creates a table and enters it in the schema that the translation asks. A
 * query first attaches the databases it names, is then translated against that schema, and its
 * values are turned into text by the type the translation gave each column. MandantAnlegen fills
 * in the rows on which the expected test results rest.
 */
#include "JetTestDb.h"

#include <QByteArray>

#include "platform/vb/Currency.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "platform/vb/Variant.h"

using namespace dao;

namespace jettest {

namespace {
// SQLite gives lengths in bytes and text that need not end in a zero, so both lengths must be
// passed on to the comparison.
int kollation(void*, int la, const void* a, int lb, const void* b) {
    return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
}
// Currency goes into INTEGER as a count of ten-thousandths, so 119 is held as 1190000 and sums
// stay exact; dates are day numbers in REAL. Text columns, and types not listed, carry the
// collation by name, which must be the one the constructor registers. Comparisons and ORDER BY on
// them then follow Jet's text order by themselves.
const char* speicherTyp(int typ) {
    switch (typ) {
    case dbBoolean: case dbByte: case dbInteger: case dbLong: case dbCurrency: return "INTEGER";
    case dbSingle: case dbDouble: case dbDate: return "REAL";
    case dbBinary: case dbLongBinary: return "BLOB";
    default: return "TEXT COLLATE JETTEXT";
    }
}
}  // namespace

// Collations and functions belong to one connection and are not stored in the file, so every JetDb
// has to register them before it uses a table with text columns.
JetDb::JetDb(const QString& datei) {
    if (sqlite3_open(datei.toUtf8().constData(), &m_db) != SQLITE_OK) throw std::runtime_error("open");
    sqlite3_create_collation(m_db, JetTextKollation, SQLITE_UTF8, nullptr, kollation);
    jet::FunktionenRegistrieren(m_db);
}

JetDb::~JetDb() { sqlite3_close(m_db); }

void JetDb::sql(const char* s) {
    char* fehler = nullptr;
    if (sqlite3_exec(m_db, s, nullptr, nullptr, &fehler) != SQLITE_OK) {
        std::string m = fehler ? fehler : "?";
        sqlite3_free(fehler);
        throw std::runtime_error(m + " in " + s);
    }
}

// An empty dbAlias means the main database and leaves out the prefix; any other alias must already
// be attached. Archiv, for instance, becomes CREATE TABLE "Archiv" ("Brutto" INTEGER, "LfdNr"
// INTEGER, "Buchungstext" TEXT COLLATE JETTEXT).
void JetDb::tabelle(const QString& dbAlias, const QString& name, const std::vector<FeldInfo>& felder) {
    QString s = QStringLiteral("CREATE TABLE ") + (dbAlias.isEmpty() ? QString() : dbAlias + u'.') + QStringLiteral("\"") + name +
                QStringLiteral("\" (");
    for (size_t i = 0; i < felder.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        s += QStringLiteral("\"") + felder[i].name + QStringLiteral("\" ") + QString::fromLatin1(speicherTyp(felder[i].typ));
    }
    s += u')';
    sql(s.toUtf8().constData());
    // Comes after the CREATE because sql throws on failure, and the schema would otherwise
    // describe a table that does not exist.
    schema.setzen(dbAlias, name, felder);
}

// Has to run before the statement is prepared, since SQLite resolves database names at that point.
// An alias already in the connection's list is skipped, because a second ATTACH under the same
// name fails.
void JetDb::anbinden(const QString& jetSql) {
    for (const auto& f : jet::FremdeDatenbanken(jetSql)) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(m_db, "SELECT 1 FROM pragma_database_list WHERE name = ?1", -1, &st, nullptr);
        QByteArray alias = f.alias.toUtf8();
        sqlite3_bind_text(st, 1, alias.constData(), alias.size(), SQLITE_TRANSIENT);
        bool schon = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        if (schon) continue;
        // the path goes in as a bound value, never as SQL text
        QByteArray s = "ATTACH DATABASE ?1 AS \"" + alias + "\"";
        sqlite3_prepare_v2(m_db, s.constData(), -1, &st, nullptr);
        QByteArray pfad = f.pfad.toUtf8();
        sqlite3_bind_text(st, 1, pfad.constData(), pfad.size(), SQLITE_TRANSIENT);
        // ATTACH yields no rows, so success is SQLITE_DONE; finalizing before the check keeps the
        // throw from leaking the statement.
        int rc = sqlite3_step(st);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) throw std::runtime_error("attach");
    }
}

// Null is settled before the type, so it reads the same in every column. For raw Currency, Boolean
// and whole-number columns, a stored value that does not fit gives a text starting with a question
// mark, so a wrong storage form fails the comparison instead of passing as a plausible number.
QString JetDb::wertText(sqlite3_stmt* st, int i, const jet::Spalte& s) {
    int t = sqlite3_column_type(st, i);
    if (t == SQLITE_NULL) return QStringLiteral("Null");
    switch (s.typ) {
    case dbCurrency:
        if (s.roh) {
            if (t != SQLITE_INTEGER) return QStringLiteral("?roh:") + QString::number(sqlite3_column_double(st, i));
            return vb::Currency::ausRoh(sqlite3_column_int64(st, i)).toInvariantString();
        }
        return vb::Currency::ausDouble(sqlite3_column_double(st, i)).toInvariantString();
    case dbBoolean: {
        auto v = sqlite3_column_int64(st, i);
        // Jet's True is -1; a bare SQLite comparison yields 1 and would show up here as ?bool:1.
        if (v == -1) return QStringLiteral("Wahr");
        if (v == 0) return QStringLiteral("Falsch");
        return QStringLiteral("?bool:") + QString::number(v);
    }
    case dbDate: return vb::CStr(vb::Variant::Datum(sqlite3_column_double(st, i)));
    case dbByte: case dbInteger: case dbLong:
        if (t == SQLITE_INTEGER) return QString::number(sqlite3_column_int64(st, i));
        return QStringLiteral("?ganz:") + QString::number(sqlite3_column_double(st, i), 'g', 15);
    case dbSingle: case dbDouble: return QString::number(sqlite3_column_double(st, i), 'g', 15);
    default:
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
    }
}

QString JetDb::zeilen(const QString& jetSql) {
    anbinden(jetSql);
    jet::Uebersetzung u = jet::Uebersetzen(jetSql, schema);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, u.sql.constData(), u.sql.size(), &st, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string(sqlite3_errmsg(m_db)) + " in " + u.sql.toStdString());
    QStringList zeilen;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList werte;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            werte << wertText(st, i, i < static_cast<int>(u.spalten.size()) ? u.spalten[i] : jet::Spalte{});
        zeilen << werte.join(u'|');
    }
    // Copied before finalize, because the message belongs to the connection and later calls may
    // replace it.
    std::string meldung = sqlite3_errmsg(m_db);
    sqlite3_finalize(st);
    // The loop also ends on an error, so rows read before a failing one are dropped and the error
    // is thrown.
    if (rc != SQLITE_DONE) throw std::runtime_error(meldung + " in " + u.sql.toStdString());
    return zeilen.join(QStringLiteral("; "));
}

QString JetDb::spalten(const QString& jetSql) {
    jet::Uebersetzung u = jet::Uebersetzen(jetSql, schema);
    QStringList l;
    for (const auto& s : u.spalten) l << s.name + u':' + QString::number(s.typ) + (s.roh ? QStringLiteral("r") : QString());
    return l.join(QStringLiteral(", "));
}

void JetDb::ausfuehren(const QString& jetSql) {
    anbinden(jetSql);
    jet::Uebersetzung u = jet::Uebersetzen(jetSql, schema);
    // The target table is created here with the column types of the translation, so a Currency sum
    // lands in a Currency column and later queries find the table in the schema. An export target
    // gets no table.
    if (u.art == jet::Anweisungsart::SelectInto && !u.exportZiel) {
        std::vector<FeldInfo> felder;
        for (const auto& s : u.spalten) felder.push_back({s.name, s.typ, s.groesse});
        tabelle(u.zielDatenbank, u.zielTabelle, felder);
    }
    char* fehler = nullptr;
    if (sqlite3_exec(m_db, u.sql.constData(), nullptr, nullptr, &fehler) != SQLITE_OK) {
        std::string m = fehler ? fehler : "?";
        sqlite3_free(fehler);
        throw std::runtime_error(m + " in " + u.sql.toStdString());
    }
}

// Currency columns take ten-thousandths: 1190000 is 119, and 1 is 0.0001, the smallest step.
// Archiv starts empty and has its columns in another order than Journal.
void MandantAnlegen(JetDb& d) {
    d.tabelle({}, QStringLiteral("Konten"), {{"KontoNr", dbText, 10}, {"Bezeichnung", dbText, 50}, {"Kontoart", dbText, 1}});
    d.tabelle({}, QStringLiteral("Kontenwerte"),
              {{"KontoNr", dbText, 10}, {"Buchungsjahr", dbInteger}, {"ABSoll", dbCurrency}, {"ABHaben", dbCurrency},
               {"Monat01Soll", dbCurrency}, {"Monat01Haben", dbCurrency}, {"Monat02Soll", dbCurrency},
               {"Monat02Haben", dbCurrency}});
    d.tabelle({}, QStringLiteral("Journal"),
              {{"LfdNr", dbLong}, {"Belegdatum", dbDate}, {"Belegnummer", dbText, 20}, {"Buchungstext", dbText, 60},
               {"Ausgangskonto", dbText, 10}, {"Gegenkonto", dbText, 10}, {"UStKonto", dbText, 10}, {"EA", dbBoolean},
               {"Brutto", dbCurrency}, {"Netto", dbCurrency}, {"UStBetrag", dbCurrency}, {"Kostenstelle", dbLong}});
    d.tabelle({}, QStringLiteral("Vorgang"),
              {{"RgNr", dbLong}, {"KdNr", dbLong}, {"Datum", dbDate}, {"Währung", dbText, 3}, {"Zahlungsart", dbText, 1},
               {"Brutto", dbCurrency}, {"Suchname", dbText, 30}});
    d.tabelle({}, QStringLiteral("Kostenstellen"), {{"Kostenstelle", dbLong}, {"Text", dbText, 30}, {"Saldovortrag", dbCurrency}});
    d.tabelle({}, QStringLiteral("Einstellungen"), {{"Einstellung", dbText, 50}, {"Wert", dbMemo}});
    d.tabelle({}, QStringLiteral("Kunden"),
              {{"Nr", dbLong}, {"Suchname", dbText, 30}, {"Umsatz", dbCurrency}, {"LetztesUmsatzDatum", dbDate}});
    d.tabelle({}, QStringLiteral("Archiv"), {{"Brutto", dbCurrency}, {"LfdNr", dbLong}, {"Buchungstext", dbText, 60}});
    // Dates are day numbers: 43819 = 20.12.2019, 43830 = 31.12.2019, 43831 = 01.01.2020,
    // 43845 = 15.01.2020, 43862 = 01.02.2020, 43840 = 10.01.2020
    d.sql("INSERT INTO Konten VALUES ('1000','Kasse','B'), ('1200','Bank','B'), ('Kä''1','Sonderkonto','S'),"
          " ('4400','Erlöse 19%','E'), ('1576','Vorsteuer','V'), ('3000','Ärger','A'), ('3001','aufwand','A'),"
          " ('9000', NULL, NULL)");
    d.sql("INSERT INTO Kontenwerte VALUES ('1000', 2020, 1000000, NULL, 50000, 20000, NULL, 10000),"
          " ('Kä''1', 2020, NULL, 5000, 1000, NULL, 0, 1), ('1200', 2019, 1, 2, 3, 4, 5, 6)");
    // Booking 2 has a Null in UStKonto and booking 3 an empty text, so queries meet both ways of
    // holding no account. Kostenstelle 0 has no row in Kostenstellen.
    d.sql("INSERT INTO Journal VALUES"
          " (1, 43819.0, '100', 'Müller Rechnung', '1000', '4400', '1576', -1, 1190000, 1000000, 190000, 10),"
          " (2, 43830.0, '101', 'MÜLLER Gutschrift', 'Kä''1', '1000', NULL, 0, 505000, 505000, 0, 0),"
          " (3, 43831.0, '102', 'Muller ohne Umlaut', '1200', 'Kä''1', '', -1, 1000, 1000, NULL, 10),"
          " (4, 43845.0, '103', NULL, '1576', 'Kä''1', '1000', -1, 238000, 200000, 38000, 20),"
          " (5, 43862.0, '104', 'Bank''s Gebühr', '1200', '3000', NULL, 0, 125000, 125000, 0, 0)");
    d.sql("INSERT INTO Vorgang VALUES (1, 5, 43840.0, 'EUR', 'B', 100000, 'Maier'), (2, 5, 43840.0, 'EUR', 'b', 55500, 'Maier'),"
          " (3, 7, 43840.0, 'CHF', 'K', 70000, 'Öztürk'), (4, 7, 43841.0, 'EUR', 'Z', 11000, 'Öztürk'),"
          " (5, 7, 43841.0, 'EUR', 'z', 22000, 'Öztürk')");
    d.sql("INSERT INTO Kostenstellen VALUES (10, 'Vertrieb', 50000), (20, 'Lager', 0)");
    d.sql("INSERT INTO Einstellungen VALUES ('Passwort', 'geheim'), ('Startmonat', '1')");
    d.sql("INSERT INTO Kunden VALUES (5, 'Maier', 1555000, 43840.0), (7, 'Öztürk', 0, NULL), (8, 'Zander', NULL, 43466.0)");
}

}  // namespace jettest
