#pragma once

// A client of booking year 2024 with accounts, account values and bookings
// written straight into its tables, and a look at every table of the file
// to compare before and after a year change.

#include <QStringList>
#include <map>
#include <vector>

#include "WartungUmgebung.h"
#include "core/Zeitraum.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Datum.h"

inline vb::Variant Euro(double w) { return vb::Variant(vb::Currency::ausDouble(w)); }

class JahrTest : public WartungTest {
public:
    dao::Database& db() { return AktiverMandant().MandantDatenbank; }
    dao::Database& AktiverMandant_db() { return db(); }
    void sql(const QString& text) { db().Execute(text, dao::dbFailOnError); }
    // Final SQLite SQL (test triggers).
    void sqlRoh(const QByteArray& text) { db().SqliteAusfuehren(text); }
    // A trigger of the test that stops a statement: ereignis "INSERT",
    // "UPDATE" or "DELETE" on tabelle, when the condition holds.
    void stoerung(const char* ereignis, const char* tabelle, const char* wenn = "1") {
        sqlRoh(QByteArray("CREATE TEMP TRIGGER IF NOT EXISTS stoerung_") + tabelle + " BEFORE " + ereignis + " ON " +
               rohsqlName(tabelle) + " WHEN " + wenn + " BEGIN SELECT RAISE(ABORT, 'gestört'); END");
    }
    void stoerungEntfernen(const char* tabelle) { sqlRoh(QByteArray("DROP TRIGGER IF EXISTS temp.stoerung_") + tabelle); }
    QByteArray rohsqlName(const char* tabelle) {
        return '"' + db().schemaName().toUtf8() + "\".\"" + QByteArray(tabelle) + '"';
    }
    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{1, "Kasse Kunz"}});
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        MonatssperrenLaden();
    }
    void TearDown() override { WartungTest::TearDown(); }

protected:

    void konto(const QString& nr, const QString& art) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(nr));
        rs.SetzeWert(QStringLiteral("Bezeichnung"), vb::Variant(QStringLiteral("Konto ") + nr));
        rs.SetzeWert(QStringLiteral("Kontoart"), vb::Variant(art));
        rs.Update();
        rs.Close();
    }
    void werte(const QString& nr, int16_t jahr, const std::map<QString, vb::Variant>& felder) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Kontenwerte"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(nr));
        rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(jahr));
        for (const auto& [f, w] : felder) rs.SetzeWert(f, w);
        rs.Update();
        rs.Close();
    }
    // ABSoll and ABHaben of a row as text ("50|0"), "fehlt" without a row.
    QString eroeffnung(const QString& nr, int16_t jahr) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT ABSoll, ABHaben FROM Kontenwerte WHERE KontoNr = '") +
                                                   nr + QStringLiteral("' AND Buchungsjahr = ") + QString::number(jahr),
                                               dao::dbOpenSnapshot);
        QString t = QStringLiteral("fehlt");
        if (!rs.Eof()) {
            const auto text = [](const vb::Variant& v) { return v.istNull() ? QStringLiteral("Null") : vb::CCur(v).toInvariantString(); };
            t = text(rs.Wert(0)) + u'|' + text(rs.Wert(1));
        }
        rs.Close();
        return t;
    }
    void buchung(int32_t lfd, int jahr, int monat, int tag, bool fest = false, const vb::Variant& neubuchung = vb::Variant(false)) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("LfdNr"), vb::Variant(lfd));
        rs.SetzeWert(QStringLiteral("Belegdatum"), vb::Variant::Datum(vb::DateSerial(jahr, monat, tag)));
        rs.SetzeWert(QStringLiteral("Belegnummer"), vb::Variant(QString::number(lfd)));
        rs.SetzeWert(QStringLiteral("Ausgangskonto"), vb::Variant(QStringLiteral("1000")));
        rs.SetzeWert(QStringLiteral("Gegenkonto"), vb::Variant(QStringLiteral("4000")));
        rs.SetzeWert(QStringLiteral("Brutto"), Euro(10));
        rs.SetzeWert(QStringLiteral("Netto"), Euro(10));
        rs.SetzeWert(QStringLiteral("EA"), vb::Variant(false));
        rs.SetzeWert(QStringLiteral("Neubuchung"), neubuchung);
        if (fest) rs.SetzeWert(QStringLiteral("Festschreibungsdatum"), vb::Variant::Datum(vb::DateSerial(2024, 1, 31)));
        rs.Update();
        rs.Close();
    }
    long zahl(const QString& abfrage) {
        dao::Recordset rs = db().OpenRecordset(abfrage, dao::dbOpenSnapshot);
        const long n = vb::CLng(rs.Wert(0));
        rs.Close();
        return n;
    }
    long festgeschrieben() { return zahl(QStringLiteral("SELECT Count(*) FROM Journal WHERE Not IsNull(Festschreibungsdatum)")); }
    // The action log's rows as "Aktion|Hinweis", oldest first.
    QStringList protokoll() {
        QStringList l;
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Aktion, Hinweis FROM Aktionsprotokoll"), dao::dbOpenSnapshot);
        while (!rs.Eof()) {
            l << vb::CStr(rs.Wert(0)) + u'|' + vb::CStr(rs.Wert(1));
            rs.MoveNext();
        }
        rs.Close();
        return l;
    }

    // Every row of every table of the client file, as text, table by table.
    std::map<QString, QStringList> abbild() {
        std::map<QString, QStringList> a;
        dao::Database& d = db();
        std::vector<QString> tabellen;
        {
            dao::Anweisung t(d, "SELECT name FROM " + d.schemaName().toUtf8() +
                                    ".sqlite_master WHERE type = 'table' ORDER BY name");
            while (t.Schritt()) tabellen.push_back(vb::CStr(t.Spalte(0)));
        }
        for (const QString& name : tabellen) {
            dao::Anweisung z(d, "SELECT * FROM " + d.schemaName().toUtf8() + ".\"" + name.toUtf8() + "\" ORDER BY rowid");
            QStringList zeilen;
            while (z.Schritt()) {
                QStringList w;
                for (int i = 0; i < z.Spalten(); ++i) {
                    const vb::Variant v = z.Spalte(i);
                    w << (v.istNull() ? QStringLiteral("<null>") : vb::CStr(v));
                }
                zeilen << w.join(u'|');
            }
            a[name] = zeilen;
        }
        return a;
    }
};
