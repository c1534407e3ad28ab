/*
 * Builds both sides of an import test and checks the result in the target. Quelldaten and
 * SindraAnlegen write the source files and close them again, so that the import can open them
 * afterwards. The fixture sets up the target with five accounts, which the default values of a
 * Quellbuchung rely on. Small helpers turn literals into database values, a null pointer becoming
 * Null. After an import, zeilen() counts rows and summenStimmen() compares the account totals with
 * the journal.
 */
#pragma once

// Client 1 of booking year 2024 as the target, source files built by the
// test itself (other clients, a Morbek-shaped file, a chart database, a
// Sindra-shaped file), written through a workspace of their own.

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

#include "common/Kontenreferenz.h"
#include "common/Testmandant.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Strukturupdate.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/KontenwertePruefung.h"

// GoogleTest finds this overload by itself and so prints the text of a QString when a comparison
// fails.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline QString U(const char* s) { return QString::fromUtf8(s); }
// Converts from text straight to Currency, so that "59.50" does not pass through a floating-point
// number. A text that cannot be read fails the test but does not stop it.
inline vb::Variant Betrag(const char* b) {
    if (!b) return vb::Variant::Null();
    vb::Currency c;
    EXPECT_TRUE(vb::Currency::ausText(QString::fromLatin1(b), c)) << b;
    return vb::Variant(c);
}
inline vb::Variant KontoText(const char* k) { return k ? vb::Variant(U(k)) : vb::Variant::Null(); }
// A date as VB's serial day number; 1 January 2024 is 45292.
inline double Tag(int j, int m, int t) { return vb::DateSerial(j, m, t); }

// One booking of a source file.
struct Quellbuchung {
    // Also written as the voucher number, by which a booking can be recognised after the import
    // has renumbered it.
    int32_t lfdNr = 0;
    double datum = 0;
    const char* text = "Buchung";
    bool ea = false;
    // The default amounts fit together, 100 + 19 = 119; a test that changes one has to adjust the
    // others.
    const char* brutto = "119";
    const char* netto = "100";
    const char* ust = "19";
    const char* ausgang = "1000";
    const char* gegen = "8400";
    const char* ustKonto = "1576";
    bool neubuchung = false;
    // 0 means not locked: the field is then not written at all.
    double festgeschrieben = 0;
};

// A source database opened on a workspace of its own (not the program's).
class Quelldaten {
public:
    // A client file gets the fields the program adds when it opens one.
    explicit Quelldaten(const QString& pfad, bool mandant = true) : m_ws(dao::DBEngine::CreateWorkspace()) {
        db = m_ws.OpenDatabase(pfad);
        // Done here for client files only; a source of another shape is opened with mandant =
        // false and stays unchanged.
        if (mandant) MandantStrukturAktualisieren(db);
    }
    ~Quelldaten() {
        // The database is closed before its workspace. Errors are swallowed, because an exception
        // leaving a destructor would end the program.
        vb::FehlerUebergehen([&] { db.Close(); });
        vb::FehlerUebergehen([&] { m_ws.Close(); });
    }
    Quelldaten(const Quelldaten&) = delete;
    Quelldaten& operator=(const Quelldaten&) = delete;

    void konto(const QString& nr, const QString& bezeichnung, const QString& tabelle = QStringLiteral("Konten")) {
        dao::Recordset rs = db.OpenRecordset(tabelle, dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("KontoNr", vb::Variant(nr));
        rs.SetzeWert("Bezeichnung", vb::Variant(bezeichnung));
        rs.Update();
    }
    // Writes a template and its standing bookings, which refer to it by VorlagenNr. They fall on
    // the 15th of months 1, 2 and so on, so the count should not exceed 12; 0 writes the template
    // alone.
    void vorlage(int16_t nr, const QString& text, int dauerbuchungen) {
        dao::Recordset rs = db.OpenRecordset("Buchungsvorlagen", dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("Nr", vb::Variant(nr));
        rs.SetzeWert("Buchungstext", vb::Variant(text));
        rs.SetzeWert("Ausgangskonto", vb::Variant(QStringLiteral("1000")));
        rs.Update();
        dao::Recordset d = db.OpenRecordset("Dauerbuchungen", dao::dbOpenTable);
        for (int i = 1; i <= dauerbuchungen; ++i) {
            d.AddNew();
            d.SetzeWert("Monat", vb::Variant(int16_t(i)));
            d.SetzeWert("Tag", vb::Variant(int16_t(15)));
            d.SetzeWert("VorlagenNr", vb::Variant(nr));
            d.Update();
        }
    }
    void buchung(const Quellbuchung& b) {
        dao::Recordset rs = db.OpenRecordset("Journal", dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("LfdNr", vb::Variant(b.lfdNr));
        rs.SetzeWert("Belegdatum", vb::Variant::Datum(b.datum));
        rs.SetzeWert("Belegnummer", vb::Variant(QString::number(b.lfdNr)));
        rs.SetzeWert("Buchungstext", vb::Variant(U(b.text)));
        rs.SetzeWert("EA", vb::Variant(b.ea));
        rs.SetzeWert("Brutto", Betrag(b.brutto));
        rs.SetzeWert("Netto", Betrag(b.netto));
        rs.SetzeWert("UStBetrag", Betrag(b.ust));
        rs.SetzeWert("Ausgangskonto", KontoText(b.ausgang));
        rs.SetzeWert("Gegenkonto", KontoText(b.gegen));
        rs.SetzeWert("UStKonto", KontoText(b.ustKonto));
        rs.SetzeWert("Neubuchung", vb::Variant(b.neubuchung));
        // Set on every source booking, so that a test can see the import reset it.
        rs.SetzeWert("FibuExport", vb::Variant(true));
        if (b.festgeschrieben > 0) rs.SetzeWert("Festschreibungsdatum", vb::Variant::Datum(b.festgeschrieben));
        rs.Update();
    }

    // Constructed before m_ws and therefore empty at first; the constructor's body opens it once
    // the workspace exists.
    dao::Database db;

private:
    dao::Workspace m_ws;
};

// One invoice of a Sindra-shaped file.
struct Rechnung {
    const char* kunde;
    int32_t ident;
    double vom;
    const char* brutto;
    const char* netto;
    bool exportiert = false;
};

// A Sindra-shaped file: the invoice book with the fields the import reads.
inline void SindraAnlegen(const QString& pfad, const std::vector<Rechnung>& rechnungen) {
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    dao::Database db = ws.CreateDatabase(pfad);
    dao::TableDef td = db.CreateTableDef("Rechnungsbuch");
    const std::pair<const char*, int> felder[] = {{"KundenNr", dao::dbText},     {"IdentNr", dao::dbLong},
                                                  {"VorgangsDatum", dao::dbDate}, {"GesamtBrutto", dao::dbCurrency},
                                                  {"GesamtNetto", dao::dbCurrency}, {"Export", dao::dbBoolean}};
    // Only the text field gets a length, 10 characters, which limits the customer number.
    for (const auto& [name, typ] : felder) td.Fields().Append(td.CreateField(U(name), typ, typ == dao::dbText ? 10 : 0));
    db.TableDefs().Append(td);
    dao::Recordset rs = db.OpenRecordset("Rechnungsbuch", dao::dbOpenTable);
    for (const Rechnung& r : rechnungen) {
        rs.AddNew();
        rs.SetzeWert("KundenNr", vb::Variant(U(r.kunde)));
        rs.SetzeWert("IdentNr", vb::Variant(r.ident));
        rs.SetzeWert("VorgangsDatum", vb::Variant::Datum(r.vom));
        rs.SetzeWert("GesamtBrutto", Betrag(r.brutto));
        rs.SetzeWert("GesamtNetto", Betrag(r.netto));
        rs.SetzeWert("Export", vb::Variant(r.exportiert));
        rs.Update();
    }
    // Closed here so that the window under test can open the finished file.
    db.Close();
    ws.Close();
}

class MandantenimportUmgebung : public ::testing::Test, protected Testmandant {
protected:
    void SetUp() override {
        // If this fails, GoogleTest skips the test body but still calls TearDown().
        ASSERT_TRUE(einrichten());
        for (const char* k : {"1000", "1200", "1576", "4400", "8400"})
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('%1', 'Konto %1', 'S')")
                    .arg(QString::fromLatin1(k)));
        // The active client outlives a single test, so a range noted by an earlier one is reset
        // here.
        AktiverMandant().KontenwerteGeprueftVon = AktiverMandant().KontenwerteGeprueftBis = -1;
    }
    void TearDown() override { abbauen(); }

    // A client file of booking year 2024 in the data folder, under its own
    // name or renamed to dateiname.
    QString quellmandant(int16_t nr, const QString& dateiname = {}) {
        // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
        // function that returns one.
        EXPECT_TRUE(daten->mandantAnlegen(nr, 2024));
        QString pfad = daten->mandantPfad(nr);
        if (!dateiname.isEmpty()) {
            const QString neu = daten->pfad(dateiname);
            EXPECT_TRUE(QFile::rename(pfad, neu));
            pfad = neu;
        }
        return pfad;
    }

    long zeilen(const QString& tabelle, const QString& bedingung = {}) {
        // The condition goes into the statement as it stands. A count gives one row even for an
        // empty table, so the result of Schritt() needs no check.
        dao::Anweisung a(db(), ("SELECT count(*) FROM \"" + tabelle + "\"" +
                                (bedingung.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bedingung))
                                   .toUtf8());
        a.Schritt();
        return long(vb::CLng(a.Spalte(0)));
    }

    // Totals as the journal calls for them, and no account with a
    // difference between its totals and its bookings.
    void summenStimmen() {
        EXPECT_EQ(Kontenstand(db()), Kontenreferenz(db()));
        dao::Anweisung a(db(), "SELECT DISTINCT KontoNr, Buchungsjahr FROM Kontenwerte");
        while (a.Schritt()) {
            // Starts with a text, so that the check has to clear it: if KontenwertePruefen left it
            // untouched, the comparison below would fail.
            QString fehler = QStringLiteral("alt");
            KontenwertePruefen(vb::CStr(a.Spalte(0)), int16_t(vb::CLng(a.Spalte(1))), false, fehler);
            EXPECT_EQ(fehler, QString()) << vb::CStr(a.Spalte(0)).toStdString();
        }
    }
};
