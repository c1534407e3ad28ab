// The start of the program in this process: options, main window, data
// folder, the client to open, and the end that stores the window state.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QMdiArea>
#include <QLineEdit>
#include <QTest>

#include "StartUmgebung.h"
#include "app/Jahreszahl.h"
#include "app/MainZuvodideruzori.h"
#include "app/about.h"
#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Programmverzeichnis.h"
#include "core/Strukturstand.h"
#include "maintenance/MandantWechselForm.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/Belegnummernkreise.h"
#include "posting/JournalSql.h"
#include "posting/KontenwertePruefung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"

namespace {

// The start works on process-wide state: the active client, the data folder and the installation
// folder. The fixture remembers their values while its members are built, before SetUp changes
// them, and TearDown puts them back. m stands before the two members that read it, as members are
// built in the order of their declaration.
struct Start : ::testing::Test {
    Programmordner programm;
    QTemporaryDir daten;
    QString vorherInstallation = Installationsverzeichnis;
    MandantZustand& m = AktiverMandant();
    QString vorherVerzeichnis = m.Datenverzeichnis;
    int16_t vorherNummer = m.AktiveMandantNr;

    void SetUp() override {
        // The closing slash is needed, since file names are simply appended, as in
        // Installationsverzeichnis + "BSPTLDN.MDB".
        Installationsverzeichnis = QStringLiteral(TALDRIN_BINARY_DIR "/app/");
        // 15 twips per pixel match 96 dpi (1440 / 96) and make the placement tests independent of
        // the screen.
        ui::TwipsProPixelFestlegen(15);
        // The locale's short date format is not this test's business.
        ini("AlleMandanten", "KurzesDatumsformat", "dd.MM.yyyy");
    }
    // The order matters: the client is closed while the test's folder still exists and is still
    // set, then its state is renewed, and the remembered values are written last, or the renewal
    // could overwrite them. m is used after the renewal, which therefore has to keep the same
    // object. The script catches messages during closing.
    void TearDown() override {
        {
            ui::AntwortSkript still;
            MandantSchliessen();
        }
        MandantZustandErneuern();
        m.Datenverzeichnis = vorherVerzeichnis;
        m.AktiveMandantNr = vorherNummer;
        Installationsverzeichnis = vorherInstallation;
        ui::TwipsProPixelFestlegen(0);
    }
    static void ini(const char* abschnitt, const char* schluessel, const QString& wert) {
        IniSchreiben(QStringLiteral("Taldrin"), QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel),
                     vb::Variant(wert));
    }
    static QString iniLesen(const char* abschnitt, const char* schluessel) {
        return IniLesen(QStringLiteral("Taldrin"), QString::fromUtf8(abschnitt), QString::fromUtf8(schluessel),
                        QStringLiteral("<fehlt>"));
    }
    // QTemporaryDir::path() has no closing slash, while the data folder of the client state
    // carries one.
    QString datenpfad() const { return daten.path() + QLatin1Char('/'); }
    // MandantAnlegen takes the folder from the client state, so it is swapped for the call and put
    // back before the ASSERT, which leaves the function on failure. A failed ASSERT ends just this
    // helper; the calling test goes on. Client 5 gets the name "Kunde 5", which later tests look
    // for.
    void mandant(const QString& ordner, int16_t nr) {
        const QString alt = m.Datenverzeichnis;
        m.Datenverzeichnis = ordner;
        bool ok = false;
        ui::AntwortSkript still;
        MandantAnlegen(nr, 2026, QStringLiteral("EUR"), 2, ok, QStringLiteral("Kunde %1").arg(nr));
        m.Datenverzeichnis = alt;
        ASSERT_TRUE(ok);
    }
    static QStringList mandantDateien(const QString& ordner) {
        QStringList l;
        for (const QString& d : MandantDateienListen(ordner)) l << d;
        return l;
    }
    // Reads the caption of a tool in the band msb, without padding blanks. The window must still
    // exist, so this belongs before beenden().
    static QString feld(const Programmlauf& l, const char* name) {
        ui::Band* msb = l.fenster->ActiveBar21->BandNamens(QStringLiteral("msb"));
        return msb->ToolNamens(QString::fromUtf8(name))->Caption().trimmed();
    }
    // close() comes first, while the window and anbindung are both still there; anbindung is then
    // released before the window. The window state and the last client are stored in the course of
    // this, so checks of those INI values belong after the call and checks of the window before
    // it.
    static void beenden(Programmlauf& l) {
        l.fenster->close();
        l.anbindung.reset();
        l.fenster.reset();
    }
};

}  // namespace

// The INI file holds neither State nor a data folder here, which makes this a first start. Client
// 0 becomes TLDN000.MDB, its number padded to three digits.
TEST_F(Start, ErsterStartAufLeeremOrdnerLegtMandant0An) {
    ui::AntwortSkript skript;
    Programmlauf lauf = MainZuvodideruzori(QString());
    ASSERT_TRUE(lauf.laeuft());
    EXPECT_TRUE(skript.meldungen().empty()) << skript.meldungen()[0].prompt.toStdString();
    // Without a data folder the program folder holds the clients.
    EXPECT_EQ(m.Datenverzeichnis, Programmverzeichnis);
    EXPECT_EQ(mandantDateien(Programmverzeichnis), QStringList{QStringLiteral("TLDN000.MDB")});
    EXPECT_EQ(m.AktiveMandantNr, 0);
    EXPECT_EQ(lauf.fenster->windowTitle(), QStringLiteral("Taldrin 13 Zuvodideruzori"));
    EXPECT_EQ(feld(lauf, "AktiverMandant"), QStringLiteral("0"));
    EXPECT_EQ(feld(lauf, "Hauptwährung"), QStringLiteral("EUR"));
    EXPECT_EQ(feld(lauf, "Buchungsjahr"), QString::number(QDate::currentDate().year()));
    EXPECT_EQ(lauf.fenster->Hilfe(), QStringLiteral("Bereit"));
    EXPECT_EQ(m.Satzsperre, dao::dbPessimistic);
    EXPECT_TRUE(MandantenlisteVeraltet);
    beenden(lauf);
    // Storing State is what makes the next start an ordinary one.
    EXPECT_EQ(iniLesen("FensterStatus", "State"), QStringLiteral("0"));
    EXPECT_NE(iniLesen("FensterStatus", "Width"), QStringLiteral("<fehlt>"));
    EXPECT_EQ(iniLesen("AlleMandanten", "Aktiver Mandant"), QStringLiteral("0"));
    EXPECT_TRUE(QFile::exists(Programmverzeichnis + QStringLiteral("TaldrinMenu.cb2")));
}

TEST_F(Start, ErsterStartAufGeteiltemOrdnerLegtKeinenWeiterenMandantenAn) {
    mandant(datenpfad(), 5);
    mandant(datenpfad(), 8);
    // The folder is known but State is missing, so it is still a first start, this time with
    // clients 5 and 8 in place. The lowest number is opened and nothing created.
    ini("AlleMandanten", "Datenlaufwerk", datenpfad());
    ui::AntwortSkript skript;
    Programmlauf lauf = MainZuvodideruzori(QString());
    ASSERT_TRUE(lauf.laeuft());
    EXPECT_EQ(mandantDateien(datenpfad()), (QStringList{QStringLiteral("TLDN005.MDB"), QStringLiteral("TLDN008.MDB")}));
    EXPECT_EQ(m.AktiveMandantNr, 5);
    EXPECT_EQ(feld(lauf, "MandantSuchname"), QStringLiteral("Kunde 5"));
    // Not even the message that another client was opened.
    EXPECT_TRUE(skript.meldungen().empty());
    beenden(lauf);
}

TEST_F(Start, BefehlszeileWaehltMandantOrdnerUndSatzsperre) {
    mandant(datenpfad(), 3);
    mandant(datenpfad(), 5);
    // With State present this is no first start. The INI names no client, and 3 would be the
    // lowest number, so opening 5 shows that the switch was followed.
    ini("FensterStatus", "State", QStringLiteral("0"));
    ui::AntwortSkript skript;
    Programmlauf lauf = MainZuvodideruzori(QStringLiteral("/nr:5 /dlw:") + daten.path() + QStringLiteral(" /NOSATZSPERRE"));
    ASSERT_TRUE(lauf.laeuft());
    EXPECT_EQ(m.Datenverzeichnis, datenpfad());
    EXPECT_EQ(m.AktiveMandantNr, 5);
    EXPECT_EQ(m.Satzsperre, dao::dbOptimistic);
    EXPECT_TRUE(skript.meldungen().empty());
    beenden(lauf);
    EXPECT_EQ(iniLesen("AlleMandanten", "Aktiver Mandant"), QStringLiteral("5"));
}

TEST_F(Start, FehlenderMandantUndUnbrauchbarerOrdner) {
    mandant(datenpfad(), 3);
    struct Fall {
        const char* aktiver;
        bool leererOrdner;
        int16_t erwartet;
        const char* meldung;  // the start of the last message
    };
    const Fall faelle[] = {
        // Client 7 is gone: another one is opened, and the user told.
        {"7", false, 3, "Anstelle des zuletzt benutzten Mandanten wurde der Mandant-Nr: 3 aktiviert!"},
        // Out of range: client 0, which is not there either.
        {"12000", false, 3, "Anstelle des zuletzt benutzten Mandanten wurde der Mandant-Nr: 3 aktiviert!"},
    };
    for (const Fall& f : faelle) {
        QTemporaryDir leer;
        // State has to be there, since a first start opens another client without telling the
        // user.
        ini("FensterStatus", "State", QStringLiteral("0"));
        ini("AlleMandanten", "Aktiver Mandant", QString::fromUtf8(f.aktiver));
        ini("AlleMandanten", "Datenlaufwerk", f.leererOrdner ? leer.path() : datenpfad());
        ui::AntwortSkript skript;
        Programmlauf lauf = MainZuvodideruzori(QString());
        ASSERT_TRUE(lauf.laeuft()) << f.aktiver;
        EXPECT_EQ(m.AktiveMandantNr, f.erwartet) << f.aktiver;
        bool gefunden = false;
        for (const auto& meldung : skript.meldungen()) gefunden |= meldung.prompt.startsWith(QString::fromUtf8(f.meldung));
        EXPECT_TRUE(gefunden) << f.aktiver;
        beenden(lauf);
        ui::AntwortSkript still;
        // The client state outlives the window. Closing the client and setting -1, which is no
        // client number, keeps the next row from starting with client 3 still active.
        MandantSchliessen();
        m.AktiveMandantNr = -1;
    }
}

TEST_F(Start, DatenordnerAusDerBefehlszeile) {
    // A new user points the program at a new, empty folder: it is taken and gets the first client.
    QTemporaryDir leer;
    const QString leerPfad = leer.path() + QLatin1Char('/');
    QFile datei(datenpfad() + QStringLiteral("Notiz.txt"));
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
    const QString unbrauchbar = QStringLiteral("Das zuletzt eingestellte Datenlaufwerk/Verzeichnis ist nicht vorhanden/verfügbar!");
    struct Fall {
        QString ordner;
        bool angenommen;
    };
    const Fall faelle[] = {
        {leer.path(), true},
        {leer.path() + QStringLiteral("/fehlt"), false},
        {datenpfad() + QStringLiteral("Notiz.txt"), false},  // a file is no folder
    };
    for (const Fall& f : faelle) {
        ini("FensterStatus", "State", QStringLiteral("0"));
        ini("AlleMandanten", "Aktiver Mandant", QStringLiteral("0"));
        ui::AntwortSkript skript;
        Programmlauf lauf = MainZuvodideruzori(QStringLiteral("/DLW:") + f.ordner);
        ASSERT_TRUE(lauf.laeuft()) << f.ordner.toStdString();
        bool abgelehnt = false;
        for (const auto& meldung : skript.meldungen()) abgelehnt |= meldung.prompt.startsWith(unbrauchbar);
        EXPECT_EQ(abgelehnt, !f.angenommen) << f.ordner.toStdString();
        EXPECT_EQ(m.Datenverzeichnis, f.angenommen ? leerPfad : Programmverzeichnis) << f.ordner.toStdString();
        if (f.angenommen) EXPECT_EQ(mandantDateien(leerPfad), QStringList{QStringLiteral("TLDN000.MDB")});
        beenden(lauf);
        ui::AntwortSkript still;
        MandantSchliessen();
        m.AktiveMandantNr = -1;
    }
}

TEST_F(Start, OhneHilfeWirdDasGesagt) {
    // An installation without the help file (the build ships one).
    QTemporaryDir ohneHilfe;
    Installationsverzeichnis = ohneHilfe.path() + u'/';
    ui::AntwortSkript skript;
    Programmlauf lauf = MainZuvodideruzori(QString());
    ASSERT_TRUE(lauf.laeuft());
    ASSERT_TRUE(ui::Hilfedatei().isEmpty());  // the program folder holds no help file
    const QString meldung = QStringLiteral("Die Hilfe ist nicht verfügbar.\r\rGesuchte Hilfedatei: ") + Programmverzeichnis +
                            QStringLiteral("Taldrin.CHM");
    // Messages from the start itself are left out of the count, so exactly three must follow, one
    // per request for help.
    const size_t vorher = skript.meldungen().size();
    // F1 on the main window, the help command of the menu, F1 in a dialog
    int taste = ui::vbKeyF1;
    lauf.fenster->ActiveBar21_KeyDown(taste, 0);
    // The menu command is chosen by the tool's name: the sample client test uses the same number
    // 9999 with another name and gets another command. A band made for the test is enough to carry
    // the tool.
    ui::Band* band = lauf.fenster->ActiveBar21->BandHinzufuegen(QStringLiteral("Probe"));
    band->setType(ui::Bandart::Popup);
    lauf.fenster->ActiveBar21_ToolClick(*band->ToolHinzufuegen(9999, QStringLiteral("Hilfethemen")));
    ui::DoEvents();
    about info;
    // Set again, because the handler before took the variable by reference and may have cleared
    // it.
    taste = ui::vbKeyF1;
    info.Form_KeyDown(taste, 0);
    ASSERT_EQ(skript.meldungen().size(), vorher + 3);
    for (size_t i = vorher; i < skript.meldungen().size(); ++i) EXPECT_EQ(skript.meldungen()[i].prompt, meldung);
    beenden(lauf);
}

TEST_F(Start, BeispielmandantAufFrischemDatenordner) {
    // The sample database made by the build lies next to the program.
    ASSERT_TRUE(QFile::exists(Installationsverzeichnis + QStringLiteral("BSPTLDN.MDB")));
    ui::AntwortSkript skript;
    Programmlauf lauf = MainZuvodideruzori(QStringLiteral("/DLW:") + daten.path());
    ASSERT_TRUE(lauf.laeuft());
    ASSERT_EQ(m.Datenverzeichnis, datenpfad());
    // Queued after the start, so that no input box of the start can use up the answer. 7 is the
    // number the new client is to get.
    skript.inputBox(QStringLiteral("7"));
    ui::Band* band = lauf.fenster->ActiveBar21->BandHinzufuegen(QStringLiteral("Probe"));
    band->setType(ui::Bandart::Popup);
    lauf.fenster->ActiveBar21_ToolClick(*band->ToolHinzufuegen(9999, QStringLiteral("StammdatenBeispielMandant")));
    ui::DoEvents();
    ASSERT_FALSE(skript.meldungen().empty());
    EXPECT_EQ(skript.meldungen().back().prompt, QStringLiteral("Der Beispielmandant wurde erfolgreich angelegt und aktiviert."));
    EXPECT_EQ(mandantDateien(datenpfad()), (QStringList{QStringLiteral("TLDN000.MDB"), QStringLiteral("TLDN007.MDB")}));
    ASSERT_EQ(m.AktiveMandantNr, 7);
    EXPECT_EQ(feld(lauf, "AktiverMandant"), QStringLiteral("7"));
    EXPECT_EQ(feld(lauf, "MandantSuchname"), QStringLiteral("Teehaus Kamille (Beispiel)"));

    // Its bookings: a year at both rates, in cash and at the bank.
    dao::Recordset mandant = m.MandantDatenbank.OpenRecordset(QStringLiteral("SELECT MandantNr FROM Mandant"), dao::dbOpenSnapshot);
    // The number is stored inside the database as well as in the file name, and a client made from
    // the sample must carry 7 in both.
    EXPECT_EQ(vb::CLng(mandant.Wert(0)), 7);
    const QString jahr = QString::number(m.AktuellesBuchungsjahr);
    // Counts the journal rows of the booking year that meet the condition. DAO's RecordCount
    // covers the rows visited so far, hence MoveLast; on an empty set MoveLast would fail, hence
    // the test for Eof before it. The year comes from the client, not from the calendar.
    auto anzahl = [&](const QString& bedingung) {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(
            JournalSql(0) + QStringLiteral(" WHERE Year(Belegdatum) = ") + jahr + QStringLiteral(" AND ") + bedingung,
            dao::dbOpenSnapshot);
        if (rs.Eof()) return 0;
        rs.MoveLast();
        return int(rs.RecordCount());
    };
    EXPECT_GT(anzahl(QStringLiteral("Ausgangskonto = '1100'")), 100);
    EXPECT_GT(anzahl(QStringLiteral("Ausgangskonto = '1200'")), 100);
    EXPECT_GT(anzahl(QStringLiteral("UStProzent = 7")), 50);
    EXPECT_GT(anzahl(QStringLiteral("UStProzent = 19")), 50);
    // Month by month, as the totals above could also be reached with bookings crowded into a few
    // months.
    for (int monat = 1; monat <= 12; ++monat)
        EXPECT_GT(anzahl(QStringLiteral("Month(Belegdatum) = ") + QString::number(monat)), 15) << monat;
    for (const char* tabelle : {"Kunden", "Artikel", "UStKuerzel"}) {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(QString::fromUtf8(tabelle), dao::dbOpenTable);
        EXPECT_FALSE(rs.Eof()) << tabelle;
    }

    // Every account's totals agree with its bookings.
    dao::Recordset konten = m.MandantDatenbank.OpenRecordset(QStringLiteral("SELECT KontoNr FROM Konten"), dao::dbOpenSnapshot);
    // Counted because a loop over an empty table would pass without having checked anything; at
    // least 15 accounts must come up.
    int gepruefte = 0;
    for (; !konten.Eof(); konten.MoveNext(), ++gepruefte) {
        QString fehler;
        KontenwertePruefen(vb::CStr(konten.Wert(0)), m.AktuellesBuchungsjahr, false, fehler);
        EXPECT_TRUE(fehler.isEmpty()) << vb::CStr(konten.Wert(0)).toStdString() << ": " << fehler.toStdString();
    }
    EXPECT_GE(gepruefte, 15);

    // The cycles follow its vouchers: the next number offered is new.
    ASSERT_TRUE(BelegkreislaufVerwalten(false));
    for (int16_t kreis : {int16_t(0), int16_t(1)}) {
        // Offering a number does not use it up: the array still holds the last number given out,
        // which one journal row carries, while the offered one has none.
        const QString naechste = BelegnummerVorschlagen(kreis);
        EXPECT_FALSE(naechste.isEmpty()) << kreis;
        EXPECT_EQ(anzahl(QStringLiteral("Belegnummer = '%1'").arg(naechste)), 0) << naechste.toStdString();
        EXPECT_EQ(anzahl(QStringLiteral("Belegnummer = '%1'").arg(Belegkreislaeufe[size_t(kreis)])), 1)
            << Belegkreislaeufe[size_t(kreis)].toStdString();
    }
    // Cycle 0 counts vouchers beginning with K, cycle 1 those beginning with B.
    EXPECT_TRUE(BelegnummerVorschlagen(0).startsWith(u'K'));
    EXPECT_TRUE(BelegnummerVorschlagen(1).startsWith(u'B'));
    // Its history is on; a new client keeps the default.
    EXPECT_EQ(m.GoBDProtokoll, 2);
    beenden(lauf);
}

TEST_F(Start, MaximiertesFensterBehaeltSeinePositionImIni) {
    // Placement is stored in twips: 9000 / 15 = 600 wide, 6000 / 15 = 400 high, 3000 / 15 = 200
    // from the left, 1500 / 15 = 100 from the top.
    ini("FensterStatus", "State", QStringLiteral("0"));
    ini("FensterStatus", "Top", QStringLiteral("1500"));
    ini("FensterStatus", "Left", QStringLiteral("3000"));
    ini("FensterStatus", "Height", QStringLiteral("6000"));
    ini("FensterStatus", "Width", QStringLiteral("9000"));
    ui::AntwortSkript skript;
    Programmlauf lauf = MainZuvodideruzori(QString());
    ASSERT_TRUE(lauf.laeuft());
    // The stored placement, in pixels at 15 twips each.
    EXPECT_EQ(lauf.fenster->size(), QSize(600, 400));
    EXPECT_EQ(lauf.fenster->pos(), QPoint(200, 100));
    lauf.fenster->showMaximized();
    ui::DoEvents();
    beenden(lauf);
    EXPECT_EQ(iniLesen("FensterStatus", "State"), QStringLiteral("2"));
    // A maximised window takes its size from the screen. Storing that would lose the normal
    // placement, so State changes to 2 and the old numbers stay.
    EXPECT_EQ(iniLesen("FensterStatus", "Width"), QStringLiteral("9000"));
    EXPECT_EQ(iniLesen("FensterStatus", "Top"), QStringLiteral("1500"));

    // Back in the normal state the placement is written again.
    ini("FensterStatus", "State", QStringLiteral("0"));
    Programmlauf zweiter = MainZuvodideruzori(QString());
    ASSERT_TRUE(zweiter.laeuft());
    // 700 pixels times 15 twips are the 10500 expected below.
    zweiter.fenster->resize(700, 500);
    beenden(zweiter);
    EXPECT_EQ(iniLesen("FensterStatus", "State"), QStringLiteral("0"));
    EXPECT_EQ(iniLesen("FensterStatus", "Width"), QStringLiteral("10500"));
}

TEST_F(Start, OhneOeffenbarenMandantenEndetDerStartOhneFensterzustand) {
    // A data folder that holds files but takes no new one, for root too.
    ini("AlleMandanten", "Datenlaufwerk", QStringLiteral("/proc"));
    ui::AntwortSkript skript;
    Programmlauf lauf = MainZuvodideruzori(QString());
    EXPECT_FALSE(lauf.laeuft());
    ASSERT_FALSE(skript.meldungen().empty());
    EXPECT_TRUE(skript.meldungen().back().prompt.startsWith(
        QStringLiteral("Leider konnte keine Mandanten-Datenbank geöffnet werden!")));
    EXPECT_EQ(skript.meldungen().back().buttons, ui::vbCritical);
    // So the next start is again a first start.
    EXPECT_EQ(iniLesen("FensterStatus", "State"), QStringLiteral("<fehlt>"));
    EXPECT_EQ(iniLesen("AlleMandanten", "Aktiver Mandant"), QStringLiteral("<fehlt>"));
    // The toolbar layout is still saved.
    EXPECT_TRUE(QFile::exists(Programmverzeichnis + QStringLiteral("TaldrinMenu.cb2")));
}

namespace {

// Shows whether a file changed by even a single byte. A file that cannot be read gives an empty
// array, which differs from a real hash, so a file gone after the start is noticed too.
QByteArray dateiHash(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

// After a roll-back the last client was upgraded by the newer release: it
// is refused naming the version it needs, and no new client takes its
// place. With another client in the folder the client list comes up and
// the user opens that one by keys and mouse; without one the start ends.
TEST_F(Start, UmgestellterMandantWirdNichtDurchEinenNeuenErsetzt) {
    for (const bool andererDa : {true, false}) {
        SCOPED_TRACE(andererDa ? "zweiter Mandant vorhanden" : "einziger Mandant");
        // The first round leaves two clients behind; the second needs client 1 alone.
        // removeRecursively() takes the folder itself away as well, so it is made again.
        QDir(datenpfad()).removeRecursively();
        QDir().mkpath(datenpfad());
        mandant(datenpfad(), 1);
        if (andererDa) mandant(datenpfad(), 2);
        const QString umgestellt = datenpfad() + QStringLiteral("TLDN001.MDB");
        {
            dao::Workspace ws = dao::DBEngine::CreateWorkspace();
            dao::Database db = ws.OpenDatabase(umgestellt);
            // One level above what this program knows, as a newer release would leave it. The
            // version text beside it is what the refusal quotes to the user.
            db.EigenschaftSchreiben(QStringLiteral("Strukturstand"), QString::number(ProgrammStrukturstand + 1));
            db.EigenschaftSchreiben(QStringLiteral("StrukturstandVersion"), QStringLiteral("13.9.0"));
            // Closed before the hash is taken: the file must be complete by then, and free for the
            // start to open.
            db.Close();
            ws.Close();
        }
        const QByteArray vorher = dateiHash(umgestellt);
        ini("AlleMandanten", "Datenlaufwerk", datenpfad());
        ini("AlleMandanten", "Aktiver Mandant", QStringLiteral("1"));
        // An ordinary start with client 1 as the last one used, not a first start, which would
        // look for a client by itself.
        ini("FensterStatus", "State", QStringLiteral("0"));
        const QStringList dateienVorher = mandantDateien(datenpfad());

        ui::AntwortSkript skript;
        bool listeGesehen = false;
        // Has to exist before the start, which stays inside the modal client list until that
        // closes; the timer of folge acts meanwhile. A different window is recorded as a failure
        // and closed, so the test ends instead of hanging.
        Dialogfolge folge({[&](QWidget* w) {
            auto* liste = dynamic_cast<MandantWechselForm*>(w);
            if (!liste) {
                ADD_FAILURE() << "ein anderes Fenster: " << w->metaObject()->className();
                w->close();
                return;
            }
            listeGesehen = true;
            // the name typed into its field (the list completes it), then the button
            QWidget* feld = liste->Suchname->zeile();
            QTest::mouseClick(feld, Qt::LeftButton);
            QTest::keyClicks(feld, QStringLiteral("Kunde 2"));
            EXPECT_TRUE(liste->Command1[1]->isEnabled())
                << "Zeilen " << liste->TDBGrid1->Zeilenzahl() << " Feld " << liste->MandantNr->zeile()->text().toStdString()
                << " Liste " << Mandantenliste.Mandanten();
            QTest::mouseClick(liste->Command1[1], Qt::LeftButton);
            // If the click had no effect the list is closed here, so the start returns and the
            // checks below fail instead of the test hanging.
            if (liste->isVisible()) liste->close();
        }});
        Programmlauf lauf = MainZuvodideruzori(QString());

        // No file was added and none removed; the hash shows that the refused database was not
        // written to either.
        EXPECT_EQ(mandantDateien(datenpfad()), dateienVorher);
        EXPECT_EQ(dateiHash(umgestellt), vorher);
        QStringList texte;
        for (const auto& mm : skript.meldungen()) texte << mm.prompt;
        ASSERT_FALSE(texte.isEmpty());
        EXPECT_TRUE(texte[0].contains(umgestellt)) << texte[0].toStdString();
        EXPECT_TRUE(texte[0].contains(QStringLiteral("Sie benötigt Taldrin 13.9.0 oder neuer"))) << texte[0].toStdString();
        // That text belongs to a client chosen by the program. Here the user picks it from the
        // list, or none is opened.
        EXPECT_FALSE(texte.join(u'\n').contains(QStringLiteral("Anstelle des zuletzt benutzten Mandanten")))
            << texte.join(u'\n').toStdString();
        EXPECT_EQ(listeGesehen, andererDa);
        if (andererDa) {
            ASSERT_TRUE(lauf.laeuft()) << texte.join(u'\n').toStdString();
            EXPECT_EQ(m.AktiveMandantNr, 2);
            EXPECT_EQ(feld(lauf, "AktiverMandant"), QStringLiteral("2"));
            beenden(lauf);
        } else {
            EXPECT_FALSE(lauf.laeuft());
            EXPECT_TRUE(texte.back().contains(QStringLiteral("Es wird kein neuer Mandant angelegt; das Programm wird beendet.")))
                << texte.join(u'\n').toStdString();
        }
        {
            // Closed before the next round deletes the folder that holds the open database.
            ui::AntwortSkript still;
            MandantSchliessen();
        }
    }
}

}  // namespace
