// Copying accounts from a chart of accounts: the search forms, both copy
// modes, the rights, and the chart database the build ships.

#include <QFile>
#include <sys/stat.h>

#include "StammUmgebung.h"
#include "common/Bildordner.h"
#include "common/Kindprozess.h"
#include "common/Modalpruefung.h"
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "button/QXXPButton.h"
#include "masterdata/KopieKontenrahmen.h"
#include "masterdata/Kontenplankopie.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"

namespace {

// Works with two databases: plan is the chart copied from, built afresh in ordner for each test,
// and db() is the client copied into.
class KontenplanTest : public StammTest {
protected:
    QTemporaryDir ordner;
    dao::Database plan;

    void SetUp() override {
        StammTest::SetUp();
        plan = dao::DBEngine::CreateDatabase(ordner.filePath(QStringLiteral("KontenTaldrin.MDB")));
        tabelle(QStringLiteral("Muster"), true);
        struct Konto {
            const char *nr, *name, *text, *art;
        };
        // The numbers are chosen so that text and number order differ: 12000 lies between 1200 and
        // 1210 as text but above 8400 as a number. "Post" and "Bank" are spread over name and
        // evaluation text to tell AND from OR searches.
        const Konto konten[] = {
            {"1000", "Kasse", "Barkasse", "B"},       {"1200", "Bank", "Hausbank", "B"},
            {"1200A", "Bank Nebenkonto", "", "B"},    {"1210", "Postbank", "Post Bank Girokonto", "B"},
            {"1500", "Bank's Sonderkonto", "", "B"},  {"12000", "Darlehen", "", "B"},
            {"4910", "Porto", "Post", "A"},           {"8400", "Erlöse 19 %", "Erlöse", "E"},
        };
        // The four-string arg replaces its markers in one pass, so the percent sign in "Erlöse 19
        // %" cannot disturb the others; %5 is filled afterwards. Quotes in the name are doubled
        // for SQL, so Bank's is written as Bank''s. Revenue accounts get 19, the others 0. With
        // dbFailOnError a failed insert raises an error instead of leaving a gap in the test data.
        for (const Konto& k : konten)
            plan.Execute(QStringLiteral("INSERT INTO Muster (KontoNr, Bezeichnung, Auswertungstext, Kontoart, USTProzent) "
                                        "VALUES ('%1', '%2', '%3', '%4', %5)")
                             .arg(QString::fromUtf8(k.nr), QString::fromUtf8(k.name).replace(u'\'', QStringLiteral("''")),
                                  QString::fromUtf8(k.text), QString::fromUtf8(k.art))
                             .arg(QString::fromUtf8(k.art) == QStringLiteral("E") ? 19 : 0),
                         dao::dbFailOnError);
        // Stays empty: the tests need only its name and its missing column.
        tabelle(QStringLiteral("Ohne Auswertungstext"), false);
    }

    void tabelle(const QString& name, bool mitAuswertungstext) {
        // In DAO the definition becomes a table when it is appended to TableDefs, so the fields
        // have to be added first.
        dao::TableDef td = plan.CreateTableDef(name);
        td.Fields().Append(td.CreateField(QStringLiteral("KontoNr"), dao::dbText, 10));
        td.Fields().Append(td.CreateField(QStringLiteral("Bezeichnung"), dao::dbText, 40));
        if (mitAuswertungstext) td.Fields().Append(td.CreateField(QStringLiteral("Auswertungstext"), dao::dbText, 255));
        td.Fields().Append(td.CreateField(QStringLiteral("Kontoart"), dao::dbText, 1));
        td.Fields().Append(td.CreateField(QStringLiteral("USTProzent"), dao::dbSingle, 0));
        plan.TableDefs().Append(td);
    }

    // Runs a search on the chart "Muster" and returns the account numbers in the order Listen
    // delivers them; Count(1) is the number of rows.
    QStringList gelistet(const QString& suche) {
        ui::TabellenArray t;
        kontenplan::Listen(plan, QStringLiteral("Muster"), suche, t);
        QStringList nr;
        for (long z = 0; z < t.Count(1); ++z) nr << vb::CStr(t.Value(z, 0));
        return nr;
    }
    // Reads one field of an account from the client, not from the chart. "<fehlt>" stands for a
    // missing account, which keeps it apart from an account whose field is empty.
    QString feld(const QString& konto, const QString& name) {
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT %1 FROM Konten WHERE KontoNr = '%2'").arg(name, konto), dao::dbOpenSnapshot);
        return rs.Eof() ? QStringLiteral("<fehlt>") : vb::CStr(rs.Wert(0));
    }
};

// A hyphen makes a range whose ends may be left open; other texts are split into words. "Post
// Bank" needs both words and finds 1210, while "Post oder Bank" needs one and also finds 4910. A
// leading "und" has no word before it and adds no condition. "Auto-Kosten" is read as a text
// range, and account numbers that start with a digit sort below "Auto".
TEST_F(KontenplanTest, Suchtexte) {
    const struct {
        const char* suche;
        QStringList erwartet;
    } faelle[] = {
        {"1000-1500", {"1000", "1200", "1200A", "1210", "1500"}},  // 12000 compares as a number
        {"-1500", {"1000", "1200", "1200A", "1210", "1500"}},
        {"1000-", {"1000", "1200", "1200A", "1210", "1500", "4910", "8400", "12000"}},
        {"1200-1300X", {"1200", "1200A", "1210", "12000"}},  // a bound that is no number: text throughout
        {"Auto-Kosten", {}},
        {"Post Bank", {"1210"}},
        {"Post oder Bank", {"1200", "1200A", "1210", "1500", "4910"}},
        {"und Post", {"1210", "4910"}},
        {"Bank's", {"1500"}},
        {" ", {"1000", "1200", "1200A", "1210", "1500", "12000", "4910", "8400"}},  // empty words match all
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.suche);
        // Both sides are sorted because the test is about which accounts are found, not about
        // their order.
        QStringList ist = gelistet(QString::fromUtf8(f.suche)), soll = f.erwartet;
        ist.sort();
        soll.sort();
        EXPECT_EQ(ist, soll);
    }
    // "or" joins words just as "oder" does. The three columns are searched as one string, so a
    // word may stand in any of them.
    EXPECT_EQ(kontenplan::Suchbedingung(QStringLiteral("Post or Bank")),
              QStringLiteral("(((KontoNr & Bezeichnung & Auswertungstext) LIKE '*Post*' ) OR (KontoNr & Bezeichnung & "
                             "Auswertungstext) LIKE '*Bank*' )"));
}

TEST_F(KontenplanTest, KopierenInBeidenArtenMitZaehlernUndKontenwerten) {
    // Account 1000 exists beforehand with another name and type, so the first run has something it
    // must leave alone and the later one something to replace.
    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Meine Kasse', 'S')"));
    kontenplan::Ergebnis e = kontenplan::Kopieren(plan, QStringLiteral("Muster"), QStringLiteral("1000-1200"), false);
    EXPECT_EQ(e.importiert, 1);  // 1200; 1200A lies above 1200 as text
    EXPECT_EQ(e.nichtErsetzt, 1);
    EXPECT_EQ(feld(QStringLiteral("1000"), QStringLiteral("Bezeichnung")), QStringLiteral("Meine Kasse"));
    EXPECT_TRUE(kontenplan::Meldetext(e).startsWith(
        QStringLiteral("Importierte Konten: 1\rVorhandene Konten, nicht ersetzt: 1\r\rHinweis! ")));
    // The new account has its year row at once.
    dao::Recordset kw = db().OpenRecordset(
        QStringLiteral("SELECT * FROM Kontenwerte WHERE KontoNr = '1200' AND Buchungsjahr = 2024"), dao::dbOpenSnapshot);
    EXPECT_FALSE(kw.Eof());

    // With true as the last argument the existing account is overwritten and counted as imported;
    // name and type now come from the chart.
    e = kontenplan::Kopieren(plan, QStringLiteral("Muster"), QStringLiteral("1000"), true);
    EXPECT_EQ(e.importiert, 1);
    EXPECT_EQ(feld(QStringLiteral("1000"), QStringLiteral("Bezeichnung")), QStringLiteral("Kasse"));
    EXPECT_EQ(feld(QStringLiteral("1000"), QStringLiteral("Kontoart")), QStringLiteral("B"));

    // Replacing needs the right to change accounts.
    AktiverMandant().BenutzerverwaltungAktiv = true;
    // A blank user who holds right 48 alone. That right does not cover replacing, so the call must
    // report verweigert.
    AktiverMandant().AktuellerBenutzer = Benutzer{};
    AktiverMandant().AktuellerBenutzer.Rechte[48] = true;
    // A name the chart does not have: if the refused call had written anyway, "Kasse" would be
    // back.
    sql(QStringLiteral("UPDATE Konten SET Bezeichnung = 'Geändert' WHERE KontoNr = '1000'"));
    e = kontenplan::Kopieren(plan, QStringLiteral("Muster"), QStringLiteral("1000"), true);
    EXPECT_TRUE(e.verweigert);
    EXPECT_EQ(e.importiert, 0);
    EXPECT_EQ(feld(QStringLiteral("1000"), QStringLiteral("Bezeichnung")), QStringLiteral("Geändert"));
    // The active client is shared state. A failed EXPECT does not leave the test, so this reset is
    // still reached after one.
    AktiverMandant().BenutzerverwaltungAktiv = false;
}

TEST_F(KontenplanTest, FehlendeSpalteUndFehlendeDatei) {
    ui::TabellenArray t;
    // Even an empty search fails on a chart without the evaluation text column, so the error does
    // not depend on a search word.
    EXPECT_THROW(kontenplan::Listen(plan, QStringLiteral("Ohne Auswertungstext"), QString(), t), vb::Fehler);
    dao::Database d;
    // A missing file gives an entirely empty list, without the "Kein Kontenplan gewählt" entry.
    EXPECT_TRUE(kontenplan::Planliste(ordner.filePath(QStringLiteral("fehlt.MDB")), d).isEmpty());
    // The fixture's handle is given up first, because the next call opens the same file itself.
    plan.Close();
    EXPECT_EQ(kontenplan::Planliste(ordner.filePath(QStringLiteral("KontenTaldrin.MDB")), d),
              (QStringList{QStringLiteral("Kein Kontenplan gewählt"), QStringLiteral("Muster"),
                           QStringLiteral("Ohne Auswertungstext")}));
}

TEST_F(KontenplanTest, FensterListetFragtUndMeldet) {
    // The chart database of the program folder.
    plan.Close();
    // QFile::copy does not overwrite, so this also fails if the program folder already holds a
    // chart database.
    ASSERT_TRUE(QFile::copy(ordner.filePath(QStringLiteral("KontenTaldrin.MDB")), kontenplan::Dateiname()));
    KopieKontenrahmen f;
    f.SuchOptionen(QApplication::font(), 1);
    // ZeigenModal blocks until the window closes, so the steps are queued beforehand and run
    // inside its event loop. Without the close at the end the test would hang.
    QTimer::singleShot(0, &f, [&] {
        // The two charts plus the "Kein Kontenplan gewählt" entry, which is preselected. No
        // accounts are listed for it and the button stays disabled.
        EXPECT_EQ(f.List1->count(), 3);
        EXPECT_EQ(f.List1->currentRow(), 0);
        EXPECT_EQ(f.Konten.Count(1), 0);
        EXPECT_TRUE(f.TDBGrid1->Caption().isEmpty());
        EXPECT_FALSE(f.Command1[1]->isEnabled());
        // The search text is set while no chart is chosen; selecting row 1 then lists the accounts
        // with that filter, leaving 1000 and 1200.
        f.Volltextsuche->setText(QStringLiteral("1000-1200"));
        f.List1->setCurrentRow(1);
        EXPECT_EQ(f.TDBGrid1->Caption(), QStringLiteral("Vorhandene Konten: 2"));
        // The grid shows the account type in words: the stored "B" appears as "Bestand".
        EXPECT_EQ(f.TDBGrid1->Zelltext(0, 3), QStringLiteral("Bestand"));
        EXPECT_TRUE(f.Command1[1]->isEnabled());
        // The answer is queued before the call that asks for it. After a No nothing is copied and
        // the window stays open for another try.
        schirm->antworte(knopf::vbNo);
        f.Importieren();
        EXPECT_EQ(feld(QStringLiteral("1200"), QStringLiteral("Bezeichnung")), QStringLiteral("<fehlt>"));
        EXPECT_TRUE(f.isVisible());
        schirm->antworte(knopf::vbYes);
        f.Importieren();
        // Both accounts count as imported, since this client had neither of them.
        EXPECT_TRUE(schirm->gemeldet(QStringLiteral("Importierte Konten: 2")));
        f.close();
    });
    f.ZeigenModal();
    EXPECT_EQ(feld(QStringLiteral("1200"), QStringLiteral("Bezeichnung")), QStringLiteral("Bank"));
}

// The window opens showing its lists whole: every chart name uncut and a
// dozen accounts, inside the screen; a size the user gave it is kept.
TEST_F(KontenplanTest, FensterOeffnetMitGanzenListenUndBehaeltGezogeneGroesse) {
    // Takes the chart file the build ships instead of the fixture's, because the window has to
    // cope with its real names and number of accounts.
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALDRIN_BINARY_DIR "/app/KontenTaldrin.MDB"), kontenplan::Dateiname()));
    // Opened from the accounts' window, as the import command does.
    QWidget konten;
    konten.resize(1000, 700);
    konten.show();
    // Lives outside the lambda so that the second window can be compared with the size given to
    // the first.
    QSize gezogen;
    // Opens the window through KontenplanKopieren, runs the given checks while it is modal and
    // then clicks Command1[0] to end it. An ASSERT inside pruefen leaves just that lambda, so the
    // click still follows and the window closes.
    auto oeffnen = [&](const std::function<void(KopieKontenrahmen*)>& pruefen) {
        // Without this flag the test would pass if the window did not appear at all, as none of
        // the checks would have run.
        bool gesehen = false;
        ModalPruefen<KopieKontenrahmen>([&](KopieKontenrahmen* f) {
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f));
            gesehen = true;
            pruefen(f);
            QTest::mouseClick(f->Command1[0], Qt::LeftButton);
        });
        KontenplanKopieren(QApplication::font(), &konten);
        EXPECT_TRUE(gesehen);
    };
    oeffnen([&](KopieKontenrahmen* f) {
        EXPECT_TRUE(f->screen()->availableGeometry().contains(f->frameGeometry()))
            << f->width() << "x" << f->height();
        ASSERT_GE(f->List1->count(), 2);
        // Measures each name in the list's own font and asks for 8 pixels more than the bare text,
        // as room for the item's margins.
        const QFontMetrics fm(f->List1->font());
        for (int i = 0; i < f->List1->count(); ++i)
            EXPECT_GE(f->List1->viewport()->width(), fm.horizontalAdvance(f->List1->item(i)->text()) + 8)
                << f->List1->item(i)->text().toStdString();
        EXPECT_GE(f->List1->viewport()->height(), 3 * f->List1->sizeHintForRow(0));
        // The first shipped chart chosen by a click, its accounts listed.
        const QRect r = f->List1->visualItemRect(f->List1->item(1));
        // A real mouse click on row 1; row 0 is the entry for no chart.
        QTest::mouseClick(f->List1->viewport(), Qt::LeftButton, {}, r.center());
        ASSERT_EQ(f->List1->currentRow(), 1);
        // The chart must hold more accounts than the ten rows demanded next, or the grid could not
        // fill them.
        ASSERT_GT(f->Konten.Count(1), 12);
        EXPECT_GE(f->TDBGrid1->VisibleRows(), 10) << f->width() << "x" << f->height();
        // Lets pending events run so that the picture shows the finished window.
        ui::DoEvents();
        f->grab().save(Bildordner() + QStringLiteral("/konten_kopieren.png"));
        // The user drags the frame to another size (the window manager
        // resizes the window).
        gezogen = f->size() + QSize(-40, 30);
        // Narrower by 40 and taller by 30, so 700 by 500 would become 660 by 530. Changing both
        // directions shows if just one of them is kept.
        f->resize(gezogen);
    });
    // This is a new window object, so the size must have been kept outside the first one.
    oeffnen([&](KopieKontenrahmen* f) { EXPECT_EQ(f->size(), gezogen); });
}

TEST(Kontenplaene, MitgelieferteDateiOeffnetSchreibgeschuetzt) {
    // File modes do not hold back root, so the check needs a user without rights and is skipped
    // where there is none.
    if (!Kindprozess::Unprivilegiert()) GTEST_SKIP() << "kein Benutzer ohne Rechte";
    testApp();
    QTemporaryDir dir;
    const QString ziel = dir.filePath(QStringLiteral("KontenTaldrin.MDB"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALDRIN_BINARY_DIR "/app/KontenTaldrin.MDB"), ziel));
    const std::string pfad = dir.path().toStdString();
    // Inside, the file becomes 0444 and its folder 0555, so neither the database nor a helper file
    // beside it can be written; opening and listing must still work. Afterwards the folder gets
    // its write bit back, because QTemporaryDir could not delete its content otherwise.
    const int status = Kindprozess::OhneRechtePruefen({pfad}, [&] {
        ::chmod(ziel.toLocal8Bit().constData(), 0444);
        ::chmod(pfad.c_str(), 0555);
        dao::Database db;
        const QStringList plaene = kontenplan::Planliste(ziel, db);
        ASSERT_GE(plaene.size(), 2);
        EXPECT_EQ(plaene[0], QStringLiteral("Kein Kontenplan gewählt"));
        // Starts at 1 because entry 0 is the text for no chart and not a table.
        for (int i = 1; i < plaene.size(); ++i) {
            ui::TabellenArray t;
            kontenplan::Listen(db, plaene[i], QString(), t);
            EXPECT_GT(t.Count(1), 20);
            for (long z = 0; z < t.Count(1); ++z) {
                // Column 1 is the name; 40 is also the length this file's fixture gives the
                // Bezeichnung field.
                EXPECT_LE(vb::CStr(t.Value(z, 1)).size(), 40);
                EXPECT_TRUE(QStringLiteral("BAEVMS").contains(vb::CStr(t.Value(z, 3)))) << vb::CStr(t.Value(z, 0)).toStdString();
            }
        }
    });
    ::chmod(pfad.c_str(), 0755);
    // Carries the outcome of the checks run without rights into this test.
    EXPECT_EQ(status, 0);
}

}  // namespace

// The booking mask takes the VAT rate from the VAT account: in every
// shipped chart each input and output VAT account carries its rate, and an
// account with an automatic VAT account has that account's rate.
TEST(Kontenplaene, SteuerkontenTragenIhrenSatz) {
    testApp();
    dao::Database db = kontenplan::Oeffnen(QStringLiteral(TALDRIN_BINARY_DIR "/app/KontenTaldrin.MDB"));
    const QStringList plaene = kontenplan::Plaene(db);
    ASSERT_FALSE(plaene.isEmpty());
    for (const QString& plan : plaene) {
        SCOPED_TRACE(plan.toStdString());
        // Rate by VAT account of the current chart. The first query fills it and the second looks
        // the automatic accounts up in it, so the order of the two passes matters.
        std::map<QString, double> satz;
        // The brackets allow table names with spaces.
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT KontoNr, Kontoart, USTProzent FROM [%1]").arg(plan),
                                             dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString art = vb::CStr(rs.Wert(1));
            const vb::Variant s = rs.Wert(2);
            if (art == u'V' || art == u'M') {
                EXPECT_FALSE(s.istNull() || vb::CDbl(s) == 0) << vb::CStr(rs.Wert(0)).toStdString();
                // A Null rate has already failed the check above; it is entered as 0 so that it is
                // not converted and the account still counts as present.
                satz[vb::CStr(rs.Wert(0))] = s.istNull() ? 0 : vb::CDbl(s);
            }
        }
        // In SQL a comparison with Null is not true, so this leaves out accounts whose
        // AutomatikUST is Null as well as those where it is empty.
        rs = db.OpenRecordset(QStringLiteral("SELECT KontoNr, AutomatikUST, USTProzent FROM [%1] WHERE AutomatikUST <> ''").arg(plan),
                              dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString ust = vb::CStr(rs.Wert(1));
            // Has to come before satz[ust], which would insert a missing account with rate 0. It
            // names both accounts and ends the test, including the charts still to come.
            ASSERT_TRUE(satz.count(ust)) << vb::CStr(rs.Wert(0)).toStdString() << " -> " << ust.toStdString();
            EXPECT_EQ(vb::CDbl(rs.Wert(2)), satz[ust]) << vb::CStr(rs.Wert(0)).toStdString();
        }
    }
}
