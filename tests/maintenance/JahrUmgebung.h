/*
 * Prepares an open client for tests and offers short helpers that write single rows through
 * recordsets and read results back as text or counts. The helpers go through db(), which looks up
 * the active client at each call, so they also work after morbekVerbinden has opened the client
 * again. SetUp has to run first, and morbekBuchung additionally needs the link made by
 * morbekVerbinden. Failures are provoked with temporary triggers, and abbild() taken before and
 * after an operation shows what it changed.
 */
#pragma once

// A client of booking year 2024 with accounts, account values and bookings
// written straight into its tables, and a look at every table of the file
// to compare before and after a year change.

#include <QStringList>
#include <map>
#include <vector>

#include "WartungUmgebung.h"
#include "common/Tabellenabbild.h"
#include "core/Schema.h"
#include "core/Zeitraum.h"
#include "core/MandantOeffnen.h"
#include "platform/vb/Currency.h"
#include "platform/vb/Datum.h"

// Goes through Currency so that amounts reach the tables as currency values and not as
// floating-point numbers.
inline vb::Variant Euro(double w) { return vb::Variant(vb::Currency::ausDouble(w)); }

class JahrTest : public WartungTest {
public:
    dao::Database& db() { return AktiverMandant().MandantDatenbank; }
    dao::Database& AktiverMandant_db() { return db(); }
    // dbFailOnError turns a failing statement into an error, so a broken preparation does not pass
    // unnoticed.
    void sql(const QString& text) { db().Execute(text, dao::dbFailOnError); }
    // Final SQLite SQL (test triggers).
    void sqlRoh(const QByteArray& text) { db().SqliteAusfuehren(text); }
    // A trigger of the test that stops a statement: ereignis "INSERT",
    // "UPDATE" or "DELETE" on tabelle, when the condition holds.
    void stoerung(const char* ereignis, const char* tabelle, const char* wenn = "1") {
        // A TEMP trigger belongs to this connection and is not stored in the client file. Its name
        // contains just the table, so with IF NOT EXISTS a second call for the same table, even
        // with another event, changes nothing until stoerungEntfernen has run. ABORT undoes the
        // stopped statement but keeps an open transaction alive.
        sqlRoh(QByteArray("CREATE TEMP TRIGGER IF NOT EXISTS stoerung_") + tabelle + " BEFORE " + ereignis + " ON " +
               rohsqlName(tabelle) + " WHEN " + wenn + " BEGIN SELECT RAISE(ABORT, 'gestört'); END");
    }
    void stoerungEntfernen(const char* tabelle) { sqlRoh(QByteArray("DROP TRIGGER IF EXISTS temp.stoerung_") + tabelle); }
    // Yields a quoted name such as "schema"."Journal". The trigger lives in the temp schema, so
    // the schema of the target table has to be spelled out.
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

public:

    // AddNew just prepares the row; it enters the table with Update. The other writing helpers
    // with a recordset work the same way.
    void konto(const QString& nr, const QString& art) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(nr));
        rs.SetzeWert(QStringLiteral("Bezeichnung"), vb::Variant(QStringLiteral("Konto ") + nr));
        rs.SetzeWert(QStringLiteral("Kontoart"), vb::Variant(art));
        rs.Update();
        rs.Close();
    }
    // Writes one row per account and year. The map names just the columns a test cares about; the
    // others keep what AddNew gives them.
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
        // The three outcomes stay distinct: no row gives "fehlt", an empty field "Null" and a zero
        // amount "0". The account number is placed between quotes in the SQL text, so it must not
        // contain one itself.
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
    // Books 10 from account 1000 to 4000. The parameter neubuchung is a Variant so that a test can
    // also store Null there.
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
        // The finalisation date is always 31 January 2024, whatever the voucher date; tests can
        // just tell finalised from open rows by it.
        if (fest) rs.SetzeWert(QStringLiteral("Festschreibungsdatum"), vb::Variant::Datum(vb::DateSerial(2024, 1, 31)));
        rs.Update();
        rs.Close();
    }
    // Reads the first column without checking for an empty result, so the query must return a row,
    // as Count(*) does.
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

    // A linked Morbek database of its own layout (journal with the batch
    // number and the program's mark, chart and values), the link switched
    // on and the client opened again.
    void morbekVerbinden() {
        const QString pfad = daten->pfad(QStringLiteral("MORBEK.MDB"));
        {
            // The inner block closes the new database and ends its workspace before the client is
            // opened again with the link to it.
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database m = ws.CreateDatabase(pfad);
            const auto tabelle = [&](const QString& name, const QString& felder, const QString& primaer, const QString& index) {
                dao::TableDef td = m.CreateTableDef(name);
                // The field list is text with name, type and size per field, separated by
                // semicolons; that is why the journal's extra fields can simply be appended to the
                // shared list below.
                for (const FeldDefinition& f : FelderZerlegen(felder)) td.Fields().Append(td.CreateField(f.name, f.typ, f.groesse));
                dao::Index ix = td.CreateIndex(index);
                ix.SetFields(primaer);
                ix.SetPrimary(true);
                td.Indexes().Append(ix);
                m.TableDefs().Append(td);
            };
            tabelle(QStringLiteral("Journal"), FeldListe(tabJournal) + QStringLiteral(";Splittbuchung,1,0;TaldrinBuchung,1,0;StapelNr,4,0"),
                    QStringLiteral("+LfdNr"), QStringLiteral("PrimaryKey"));
            tabelle(QStringLiteral("Konten"), FeldListe(tabKonten), QStringLiteral("+KontoNr"), QStringLiteral("PrimaryKey"));
            tabelle(QStringLiteral("Kontenwerte"), FeldListe(tabKontenwerte), QStringLiteral("+KontoNr;+Buchungsjahr"),
                    QStringLiteral("Buchen"));
            m.Close();
            ws.Close();
        }
        // The path must be stored before the client is opened again, since the link is made on
        // opening. A failed ASSERT leaves just this function, so a calling test would carry on.
        ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), pfad));
        ASSERT_TRUE(daten->mandantOeffnen(1));
        // Year and month locks are set up again after reopening, in the same order as in SetUp.
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        MonatssperrenLaden();
        ASSERT_TRUE(AktiverMandant().Direktverbindung);
    }
    // A booking in the linked journal, of this program or of Morbek.
    void morbekBuchung(int32_t lfd, int monat, bool vonTaldrin) {
        // Available just after morbekVerbinden. The values are bound as parameters, and the
        // booking falls on day 3 of the given month in 2024 with the batch number 7.
        dao::Database& m = AktiverMandant().DirektDatenbank;
        m.SqliteAusfuehren("INSERT INTO \"" + m.schemaName().toUtf8() +
                               "\".Journal(LfdNr, Belegdatum, EA, Brutto, Netto, Ausgangskonto, Gegenkonto, TaldrinBuchung, "
                               "StapelNr) VALUES(?1, ?2, 0, 10000, 10000, '1000', '4000', ?3, 7)",
                           {vb::Variant(lfd), vb::Variant::Datum(vb::DateSerial(2024, monat, 3)), vb::Variant(vonTaldrin)});
    }

    // Every row of every table of the client file, as text, table by table.
    std::map<QString, QStringList> abbild() { return Tabellenabbild(db()); }
};
