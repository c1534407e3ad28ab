// The safety-copy window: its list, its options and the restore.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRadioButton>
#include <QTest>

#include "WartungUmgebung.h"
#include "button/QXXPButton.h"
#include "common/Zweitstation.h"
#include "core/MandantOeffnen.h"
#include "maintenance/Sicherheitskonzept.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/zip/Zip.h"

namespace {

// Drives the window against a real client file and uses the single row in Konten as a marker for
// which state of the data is live. A typical test writes a marker, freezes the file as a dated
// .BAK, writes another marker, opens the window and restores. Reading the marker back then tells
// which state won, the .SIK list shows which replaced states were kept, and a hash shows whether
// the client's file changed at all. Copies are made before the window opens, and the answer to a
// question is queued on schirm before the call that asks it.
class SicherheitskonzeptTest : public WartungTest {
protected:
    std::unique_ptr<Sicherheitskonzept> fenster;

    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{1, "Erster"}, {2, "Zweiter"}});
        bezeichnung(QStringLiteral("Alt"));
    }
    // The window is destroyed first, while the base fixture's environment still stands.
    void TearDown() override {
        fenster.reset();
        WartungTest::TearDown();
    }
    // Clearing the table before the insert leaves exactly one row, so the reading overload can
    // take the first row it meets. The text goes into the SQL literal as it is, so it must not
    // contain an apostrophe.
    static void bezeichnung(const QString& text) {
        dao::Database& db = AktiverMandant().MandantDatenbank;
        db.Execute(QStringLiteral("DELETE * FROM Konten"), dao::dbFailOnError);
        db.Execute(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung) VALUES ('1000', '%1')").arg(text),
                   dao::dbFailOnError);
    }
    // An empty table gives an empty string, so a lost row shows up as a failed comparison.
    static QString bezeichnung() {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT Bezeichnung FROM Konten"), dao::dbOpenSnapshot);
        return rs.Eof() ? QString() : vb::CStr(rs.Wert(0));
    }
    // A copy of client 1's file as it is now: packed or plain.
    QString kopieMachen(const QString& name, bool zip) {
        // The file is copied while the client is closed and opened again afterwards, because
        // bezeichnung() and offen() work on the open client.
        MandantSchliessen();
        const QString ziel = daten->pfad(name);
        if (zip) {
            // The archive also carries the .BAK extension and the entry inside is an .MDB, so the
            // name does not tell a packed copy from a plain one.
            EXPECT_TRUE(ziparchiv::DateiPacken(ziel, daten->mandantPfad(1), QStringLiteral("TLDN001.MDB")).ok());
        } else {
            EXPECT_TRUE(QFile::copy(daten->mandantPfad(1), ziel));
        }
        EXPECT_TRUE(MandantDatenbankOeffnen());
        return ziel;
    }
    Sicherheitskonzept* oeffnen() {
        fenster = std::make_unique<Sicherheitskonzept>();
        fenster->show();
        QApplication::processEvents();
        return fenster.get();
    }
    // Row 0 is the "keine Sicherheitskopie gewählt" entry, so list row n belongs to Kopien[n - 1].
    QStringList eintraege() const {
        QStringList l;
        for (int i = 0; i < fenster->List1->count(); ++i) l << fenster->List1->item(i)->text();
        return l;
    }
    // Sorting by name fixes the order for comparisons: "TLDN001_<day>.SIK" comes before
    // "TLDN001_<day>_2.SIK", since '.' sorts before '_'.
    QStringList sik() const { return QDir(daten->pfad()).entryList({QStringLiteral("*.SIK")}, QDir::Files, QDir::Name); }
    // The tests close the client before hashing, so that two hashes compare the file at rest.
    static QByteArray hash(const QString& pfad) {
        QFile f(pfad);
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    // Checked after failed restores as well as successful ones: either way client 1 has to be open
    // again.
    bool offen() const {
        return AktiverMandant().AktiveMandantNr == 1 && AktiverMandant().MandantDatenbank.istOffen();
    }
};

TEST_F(SicherheitskonzeptTest, ListeNurMitDatumsnamenUndOptionen) {
    Sicherheitskonzept* f = oeffnen();
    EXPECT_EQ(eintraege(), QStringList{QStringLiteral("keine Sicherheitskopie gewählt")});
    EXPECT_FALSE(f->commask[1]->isEnabled());
    fenster.reset();
    kopieMachen(QStringLiteral("TLDN001_20261201.BAK"), true);
    kopieMachen(QStringLiteral("TLDN001_20261215.BAK"), false);
    // Eight digits alone are not enough: 20261299 would be day 99 of December.
    kopieMachen(QStringLiteral("TLDN001_20261299.BAK"), false);  // no date
    kopieMachen(QStringLiteral("TLDN001_2026x215.BAK"), false);
    kopieMachen(QStringLiteral("TLDN002_20261210.BAK"), false);  // another client's
    f = oeffnen();
    // The newest copy comes first although the one of 1 December was made first, and the packed
    // copy is listed like the plain one.
    EXPECT_EQ(eintraege(), (QStringList{QStringLiteral("keine Sicherheitskopie gewählt"),
                                         QStringLiteral("Kopie vom: 15.12.2026, Datei: TLDN001_20261215.BAK"),
                                         QStringLiteral("Kopie vom: 01.12.2026, Datei: TLDN001_20261201.BAK")}));
    f->List1->setCurrentRow(1);
    EXPECT_TRUE(f->commask[1]->isEnabled());

    // The options: only "Schließen" takes them.
    Optionen().ErweitertesSicherheitskonzept = false;
    // The starting values are false and 30. Both passes below choose the extended option and 7
    // days; after the title bar 30 must still stand, after commask_Click(0) it must be 7.
    Optionen().SicherheitskopieTage = 30;
    fenster.reset();
    f = oeffnen();
    EXPECT_TRUE(f->Option1[0]->isChecked());
    EXPECT_FALSE(f->Tage->isEnabled());
    f->Option1[1]->setChecked(true);
    EXPECT_TRUE(f->Tage->isEnabled());
    f->Tage->setValue(vb::Variant(int32_t(7)));
    f->close();  // the title bar
    EXPECT_FALSE(Optionen().ErweitertesSicherheitskonzept);
    EXPECT_EQ(Optionen().SicherheitskopieTage, 30);
    fenster.reset();
    f = oeffnen();
    f->Option1[1]->setChecked(true);
    f->Tage->setValue(vb::Variant(int32_t(7)));
    f->commask_Click(0);
    EXPECT_TRUE(Optionen().ErweitertesSicherheitskonzept);
    EXPECT_EQ(Optionen().SicherheitskopieTage, 7);
}

TEST_F(SicherheitskonzeptTest, RuecksicherungAusZipUndAusKopieBehaeltJedeSik) {
    const QString zip = kopieMachen(QStringLiteral("TLDN001_20261201.BAK"), true);
    // The packed copy is an archive a real reader accepts.
    QProcess unzip;
    // "unzip -t" reads each entry and checks its CRC; exit code 0 means that it found no error.
    // The program has to be installed where the test runs.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), zip});
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardOutput().toStdString();
    // Three states now exist: "Alt" in the packed copy of 1 December, "Mitte" in the plain copy of
    // 10 December and "Neu" in the live file.
    bezeichnung(QStringLiteral("Mitte"));
    kopieMachen(QStringLiteral("TLDN001_20261210.BAK"), false);
    bezeichnung(QStringLiteral("Neu"));

    Sicherheitskonzept* f = oeffnen();
    ASSERT_EQ(f->Kopien.size(), 2u);
    // No changes nothing.
    schirm->antworte(knopf::vbNo);
    // Row 2 is the older copy, the one of 1 December, because the list runs from newest to oldest.
    EXPECT_FALSE(f->Zuruecksetzen(2));
    EXPECT_EQ(bezeichnung(), QStringLiteral("Neu"));
    EXPECT_EQ(sik(), QStringList());
    // From the ZIP copy.
    schirm->antworte(knopf::vbYes);
    EXPECT_TRUE(f->Zuruecksetzen(2));
    ASSERT_TRUE(offen());
    EXPECT_EQ(bezeichnung(), QStringLiteral("Alt"));
    const QString heute = vb::JetztZeit().date().toString(QStringLiteral("yyyyMMdd"));
    // The kept file carries the day of the restore, not the date of the copy that was restored.
    EXPECT_EQ(sik(), QStringList{QStringLiteral("TLDN001_") + heute + QStringLiteral(".SIK")});
    // From the plain copy, the same day: the first kept file stays.
    fenster.reset();
    f = oeffnen();
    schirm->antworte(knopf::vbYes);
    // The state replaced this time is "Alt", from the first restore. It must go to "_2.SIK", or it
    // would overwrite the kept "Neu".
    EXPECT_TRUE(f->Zuruecksetzen(1));
    ASSERT_TRUE(offen());
    EXPECT_EQ(bezeichnung(), QStringLiteral("Mitte"));
    EXPECT_EQ(sik(), (QStringList{QStringLiteral("TLDN001_") + heute + QStringLiteral(".SIK"),
                                  QStringLiteral("TLDN001_") + heute + QStringLiteral("_2.SIK")}));
    // The first kept file holds the newest data.
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    // The kept file is opened read-only in a workspace of its own, so the client that is open
    // stays as it is.
    dao::Database alt = ws.OpenDatabase(daten->pfad(QStringLiteral("TLDN001_") + heute + QStringLiteral(".SIK")), false, true);
    dao::Recordset rs = alt.OpenRecordset(QStringLiteral("SELECT Bezeichnung FROM Konten"), dao::dbOpenSnapshot);
    EXPECT_EQ(vb::CStr(rs.Wert(0)), QStringLiteral("Neu"));
    rs.Close();
    alt.Close();
    ws.Close();
}

TEST_F(SicherheitskonzeptTest, UnbrauchbareKopieErsetztNichts) {
    const QString zip = kopieMachen(QStringLiteral("TLDN001_20261201.BAK"), true);
    {
        // A cut archive.
        QFile z(zip);
        ASSERT_TRUE(z.open(QIODevice::ReadWrite));
        // A ZIP file has its directory at the end, so cutting off the second half removes it.
        z.resize(z.size() / 2);
    }
    {
        QFile k(daten->pfad(QStringLiteral("TLDN001_20261202.BAK")));
        ASSERT_TRUE(k.open(QIODevice::WriteOnly));
        k.write(QByteArray(9000, 'x'));  // no database
    }
    // The cut archive was made from "Alt", so a restore that went through by mistake would show in
    // the marker.
    bezeichnung(QStringLiteral("Neu"));
    MandantSchliessen();
    const QByteArray vorher = hash(daten->mandantPfad(1));
    ASSERT_TRUE(MandantDatenbankOeffnen());
    Sicherheitskonzept* f = oeffnen();
    // Row 1 is the file of x bytes dated 2 December, row 2 the cut archive of 1 December.
    for (int eintrag : {1, 2}) {
        SCOPED_TRACE(eintrag);
        schirm->antworte(knopf::vbYes);
        EXPECT_FALSE(f->Zuruecksetzen(eintrag));
        EXPECT_TRUE(offen());
        EXPECT_EQ(bezeichnung(), QStringLiteral("Neu"));
        EXPECT_EQ(sik(), QStringList());
    }
    EXPECT_TRUE(gemeldet(QStringLiteral("Fehler beim Umkopieren der alten Sicherheitskopie(.BAK)")));
    MandantSchliessen();
    EXPECT_EQ(hash(daten->mandantPfad(1)), vorher);
    // The name starts with a dot, so QDir::Hidden is needed to find a working directory left
    // behind.
    EXPECT_EQ(QDir(daten->pfad()).entryList({QStringLiteral(".Rueck*")}, QDir::Dirs | QDir::Hidden), QStringList());
}

// A damaged copy chosen in the window with the mouse: the message names the
// copy the user chose and says that it is damaged and the current data are
// unchanged; no working file of the program is named.
TEST_F(SicherheitskonzeptTest, BeschaedigteKopieWirdMitIhremNamenGemeldet) {
    const QString abgeschnitten = kopieMachen(QStringLiteral("TLDN001_20261201.BAK"), true);
    {
        QFile z(abgeschnitten);
        ASSERT_TRUE(z.open(QIODevice::ReadWrite));
        z.resize(z.size() / 2);
    }
    const QString unsinn = daten->pfad(QStringLiteral("TLDN001_20261202.BAK"));
    {
        QFile k(unsinn);
        ASSERT_TRUE(k.open(QIODevice::WriteOnly));
        k.write(QByteArray(9000, 'x'));
    }
    MandantSchliessen();
    const QByteArray vorher = hash(daten->mandantPfad(1));
    ASSERT_TRUE(MandantDatenbankOeffnen());
    Sicherheitskonzept* f = oeffnen();
    // The "keine Sicherheitskopie gewählt" row and the two damaged copies: the list goes by the
    // name and does not reject bad content.
    ASSERT_EQ(f->List1->count(), 3);
    for (int zeile : {1, 2}) {
        SCOPED_TRACE(zeile);
        const QString kopie = daten->pfad(f->Kopien[size_t(zeile - 1)].datei);
        QListWidgetItem* eintrag = f->List1->item(zeile);
        // visualItemRect() gives viewport coordinates, so the click has to go to the viewport and
        // not to the list itself.
        QTest::mouseClick(f->List1->viewport(), Qt::LeftButton, {}, f->List1->visualItemRect(eintrag).center());
        ASSERT_EQ(f->List1->currentRow(), zeile);
        ASSERT_TRUE(f->commask[1]->isEnabled());
        schirm->meldungen.clear();
        schirm->antworte(knopf::vbYes);
        QTest::mouseClick(f->commask[1], Qt::LeftButton);
        // The question answered with Yes, then the failure. The window stays usable after it,
        // since the second pass goes on with the same one.
        ASSERT_EQ(schirm->meldungen.size(), 2u);
        const QString text = schirm->meldungen.back().text;
        EXPECT_TRUE(text.contains(QStringLiteral("Die Sicherheitskopie ist beschädigt"))) << text.toStdString();
        EXPECT_TRUE(text.contains(kopie)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Die aktuelle Mandanten-Datenbank bleibt unverändert."))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral(".Ruecksicherung"))) << text.toStdString();
        EXPECT_TRUE(offen());
    }
    fenster.reset();
    MandantSchliessen();
    EXPECT_EQ(hash(daten->mandantPfad(1)), vorher);
}

TEST_F(SicherheitskonzeptTest, EinAndererArbeitsplatzHaeltDenMandanten) {
    kopieMachen(QStringLiteral("TLDN001_20261201.BAK"), true);
    bezeichnung(QStringLiteral("Neu"));
    const QString pfad = daten->mandantPfad(1);
    Kindprozess kind = ZweiteStation(pfad, true);
    // Waiting for "offen" makes sure that the other process has the file before the restore is
    // tried.
    ASSERT_EQ(kind.hoeren(), "offen");
    MandantSchliessen();
    const QByteArray vorher = hash(pfad);
    ASSERT_TRUE(MandantDatenbankOeffnen());
    Sicherheitskonzept* f = oeffnen();
    schirm->antworte(knopf::vbYes);
    EXPECT_FALSE(f->Zuruecksetzen(1));
    ASSERT_FALSE(schirm->meldungen.empty());
    // The child process runs on this computer, so the station named as the holder bears our own
    // computer name.
    EXPECT_TRUE(schirm->meldungen.back().text.contains(dao::mehrplatz::EigeneStation().rechner));
    EXPECT_TRUE(offen());
    EXPECT_EQ(bezeichnung(), QStringLiteral("Neu"));
    // "zu" confirms that the child has closed the file, so the last hash is taken with neither
    // process holding it.
    kind.sagen("ende");
    EXPECT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(kind.beenden(), 0);
    MandantSchliessen();
    EXPECT_EQ(hash(pfad), vorher);
}

// Through clicks: the copy chosen, "zurücksetzen", Yes; the window closes
// and says what it did and where the data before it is kept.
TEST_F(SicherheitskonzeptTest, ZuruecksetzenSagtWasGeschah) {
    kopieMachen(QStringLiteral("TLDN001_20261201.BAK"), false);
    bezeichnung(QStringLiteral("Neu"));
    Sicherheitskonzept* f = oeffnen();
    QTest::mouseClick(f->List1->viewport(), Qt::LeftButton, {}, f->List1->visualItemRect(f->List1->item(1)).center());
    ASSERT_TRUE(f->commask[1]->isEnabled());
    schirm->meldungen.clear();
    schirm->antworte(knopf::vbYes);
    QTest::mouseClick(f->commask[1], Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(offen());
    EXPECT_EQ(bezeichnung(), QStringLiteral("Alt"));
    // Closing only hides the window here; fenster still owns it, so f remains valid.
    EXPECT_FALSE(f->isVisible());
    ASSERT_EQ(schirm->meldungen.size(), 2u);
    const QString heute = vb::JetztZeit().date().toString(QStringLiteral("yyyyMMdd"));
    // Message 0 is the question and message 1 the report. Its date is that of the copy, 20261201
    // shown as 01.12.2026, while the .SIK name at the end carries today's.
    EXPECT_TRUE(schirm->meldungen[1].text.startsWith(
        QStringLiteral("Der Datenstand wurde auf die Sicherheitskopie vom 01.12.2026 zurückgesetzt.")));
    EXPECT_TRUE(schirm->meldungen[1].text.endsWith(QStringLiteral("TLDN001_") + heute + QStringLiteral(".SIK")))
        << schirm->meldungen[1].text.toStdString();
}

}  // namespace
