// The maintenance commands of the main window that do their work
// themselves: settings reset, repair of every client file, the sample
// client and the restore's reactivation.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

#include "StartUmgebung.h"
#include "app/Datensicherung.h"
#include "app/Hauptfensteroberflaeche.h"
#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "core/Strukturstand.h"
#include "common/Zweitstation.h"
#include "core/Einstellungen.h"
#include "core/Mandantendatei.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

namespace {

// The tests drive the main window through klick, which hands ActiveBar21_ToolClick a tool carrying
// the command's name, and then judge the outcome by the recorded messages, the files on disk and
// the globally active client. SetUp leaves client 1 created and open, so a test starts from that
// state and opens other clients itself. An ui::AntwortSkript has to exist before the click,
// because it supplies the answers and records the prompts. Where a test registers a backup
// routine, that routine stands in for the real restore and stays registered until TearDown clears
// it.
struct Wartungsbefehle : ::testing::Test {
    Programmordner programm;
    Benutzerzustand zustand;
    MDIForm1 f;
    Hauptfensteranbindung anbindung{f};
    Testdatenverzeichnis daten;

    void SetUp() override {
        f.Laden();
        f.show();
        // The client file has to exist before it can be opened. A fatal failure in SetUp makes
        // gtest skip the test body, so no test runs against a missing client.
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024, QStringLiteral("EUR"), 2, QStringLiteral("Erster")));
        ASSERT_TRUE(daten.mandantOeffnen(1));
    }
    // Registered backup routines capture the fixture or locals of a test, so they must be gone
    // before the next test starts.
    void TearDown() override { ProgrammteileLeeren(); }
    // The tool sits in a popup band of its own, so a command can be clicked without looking for it
    // in the menus. Band and tool are looked up first and added only when missing, which lets a
    // loop click the same name repeatedly. The tools share the id 9999 and are told apart by name.
    // DoEvents then runs whatever the command has queued.
    void klick(const QString& name) {
        ui::Band* b = f.ActiveBar21->BandNamens(QStringLiteral("Probe"));
        if (!b) {
            b = f.ActiveBar21->BandHinzufuegen(QStringLiteral("Probe"));
            b->setType(ui::Bandart::Popup);
        }
        ui::Tool* t = b->ToolNamens(name);
        if (!t) t = b->ToolHinzufuegen(9999, name);
        f.ActiveBar21_ToolClick(*t);
        ui::DoEvents();
    }
    // True only when number, open database and file name agree. A command that changed the number
    // but left the old file open would fail here.
    static bool offen(int16_t nr) {
        const MandantZustand& m = AktiverMandant();
        return m.AktiveMandantNr == nr && m.MandantDatenbank.istOffen() &&
               m.MandantDatenbank.Name().endsWith(MandantDateiname(nr));
    }
    // Tells whether a file was replaced: a rewritten copy moved into place has another inode, an
    // untouched file keeps its own. 0 stands for a file that stat cannot reach.
    static ino_t inode(const QString& pfad) {
        struct stat s {};
        return ::stat(QFile::encodeName(pfad).constData(), &s) == 0 ? s.st_ino : 0;
    }
};

}  // namespace

TEST_F(Wartungsbefehle, GrundwerteBehaltenBelegkreislaeufeUndMonatssperren) {
    // The first three settings must read the same after the reset, while GoBDProtokoll must be
    // gone.
    EinstellungSchreiben(QStringLiteral("BelegKreislauf2024"), QStringLiteral("A17"));
    EinstellungSchreiben(QStringLiteral("MonatSperre2023"), QStringLiteral("1;1;0;0;0;0;0;0;0;0;0;0;"));
    EinstellungSchreiben(QStringLiteral("UStVoreinstellung"), QStringLiteral("3"));
    EinstellungSchreiben(QStringLiteral("GoBDProtokoll"), QStringLiteral("2"));
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbYes);
    klick(QStringLiteral("ReparaturGrundwerte"));
    ASSERT_TRUE(offen(1));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("BelegKreislauf2024")), QStringLiteral("A17"));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2023")), QStringLiteral("1;1;0;0;0;0;0;0;0;0;0;0;"));
    EXPECT_EQ(EinstellungLesen(QStringLiteral("UStVoreinstellung")), QStringLiteral("3"));
    // The default "fehlt" comes back only when the setting no longer exists, so a value merely
    // emptied would be noticed.
    EXPECT_EQ(EinstellungLesen(QStringLiteral("GoBDProtokoll"), vb::Variant("fehlt")), QStringLiteral("fehlt"));
    // The value held in memory for the open client has to follow the reset, not just the stored
    // setting.
    EXPECT_EQ(AktiverMandant().GoBDProtokoll, 0);
    EXPECT_EQ(StrukturstandLesen(AktiverMandant().MandantDatenbank), ProgrammStrukturstand);
}

TEST_F(Wartungsbefehle, ReparierenUebergehtDieDateiEinesAnderenArbeitsplatzes) {
    ASSERT_TRUE(daten.mandantAnlegen(2));
    ASSERT_TRUE(daten.mandantAnlegen(1234));
    const QString gehalten = daten.mandantPfad(2);
    // A child process holds client 2 open, since the lock must belong to another station than this
    // process. Both sides talk in single words: "offen" once the file is held, "weiter" to let go,
    // "zu" when it is closed.
    Kindprozess kind = ZweiteStation(gehalten);
    // Waiting for "offen" matters: a repair started earlier could find client 2 still free.
    ASSERT_EQ(kind.hoeren(), "offen");
    const ino_t vorher2 = inode(gehalten), vorher1234 = inode(daten.mandantPfad(1234)), vorher1 = inode(daten.mandantPfad(1));
    ui::AntwortSkript skript;
    skript.msgBox(ui::vbYes);
    klick(QStringLiteral("ReparaturReparieren"));
    // One message naming the file that was passed over and its station.
    ASSERT_EQ(skript.meldungen().size(), 2u);
    // Entry 0 is the question answered with Yes, entry 1 the report after the repair.
    const QString meldung = skript.meldungen()[1].prompt;
    EXPECT_TRUE(meldung.contains(QStringLiteral("TLDN002.MDB"))) << meldung.toStdString();
    EXPECT_TRUE(meldung.contains(dao::mehrplatz::EigeneStation().rechner)) << meldung.toStdString();
    EXPECT_FALSE(meldung.contains(QStringLiteral("TLDN1234.MDB")));
    // That one untouched, the three- and four-digit ones compacted in place.
    EXPECT_EQ(inode(gehalten), vorher2);
    EXPECT_NE(inode(daten.mandantPfad(1234)), vorher1234);
    EXPECT_NE(inode(daten.mandantPfad(1)), vorher1);
    // Client 1 was the open one and has been compacted as well, so it must have been closed for
    // that and opened again.
    EXPECT_TRUE(offen(1));
    EXPECT_TRUE(MandantenlisteVeraltet);
    // The child is released only after the checks, so that it holds the file during the whole
    // repair.
    kind.sagen("weiter");
    EXPECT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(kind.beenden(), 0);
}

TEST_F(Wartungsbefehle, BeispielmandantNurMitGanzerFreierNummer) {
    const QString beispiel = programm.pfad(QStringLiteral("BSPTLDN.MDB"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALDRIN_BINARY_DIR "/app/BSPTLDN.MDB"), beispiel));
    // QFile::copy takes over the permissions of the source; without write permission the
    // truncation further down would fail.
    QFile::setPermissions(beispiel, QFile::ReadOwner | QFile::WriteOwner);
    // The order counts: the one successful case stands last, because it makes client 12 the active
    // one. Without a meldung the answer is refused silently and only the input prompt is recorded.
    const struct {
        const char* antwort;
        bool angelegt;
        const char* meldung;
    } faelle[] = {
        {"abc", false, nullptr},
        {"12.5", false, nullptr},
        {"", false, nullptr},
        {"-1", false, nullptr},
        {"10000", false, nullptr},
        {"1", false, "Die angegebene Mandant-Nr ist bereits vorhanden!"},
        {"12", true, "Der Beispielmandant wurde erfolgreich angelegt und aktiviert."},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.antwort);
        ui::AntwortSkript skript;
        skript.inputBox(QString::fromUtf8(fall.antwort));
        klick(QStringLiteral("StammdatenBeispielMandant"));
        const auto& m = skript.meldungen();
        // The input prompt itself is the first recorded message, so a result message is found at
        // index 1.
        ASSERT_GE(m.size(), 1u);
        if (fall.meldung) {
            ASSERT_EQ(m.size(), 2u);
            EXPECT_TRUE(m[1].prompt.startsWith(QString::fromUtf8(fall.meldung)));
        } else {
            EXPECT_EQ(m.size(), 1u);
        }
        EXPECT_EQ(QFile::exists(daten.mandantPfad(12)), fall.angelegt);
        // A refused number leaves client 1 open; "12" switches to the new client.
        EXPECT_TRUE(offen(fall.angelegt ? 12 : 1));
    }
    // A damaged sample: the previous client comes back, no file stays.
    {
        QFile kaputt(beispiel);
        ASSERT_TRUE(kaputt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        kaputt.write(QByteArray(8192, 'x'));
    }
    ui::AntwortSkript skript;
    skript.inputBox(QStringLiteral("13")).msgBox(ui::vbNo);  // no repair of the damaged copy
    klick(QStringLiteral("StammdatenBeispielMandant"));
    // Client 12 was active before the failed attempt with 13, so 12 is the one to return to.
    EXPECT_TRUE(offen(12));
    EXPECT_FALSE(QFile::exists(daten.mandantPfad(13)));
    // The lock file beside the removed copy has to go too, or number 13 would leave a trace.
    EXPECT_FALSE(QFile::exists(dao::mehrplatz::SperrdateiPfad(daten.mandantPfad(13))));
}

TEST_F(Wartungsbefehle, RuecksicherungFaelltAufMandantNullZurueck) {
    // Client 0 must exist, as it is the one opened when the previous client is gone.
    ASSERT_TRUE(daten.mandantAnlegen(0));
    ASSERT_TRUE(daten.mandantAnlegen(5));
    ASSERT_TRUE(daten.mandantOeffnen(5));
    // The restore brings back a folder without client 5.
    SicherungsroutineEintragen([this](const Sicherungsauftrag&) {
        QFile::remove(daten.mandantPfad(5));
        // An empty list reports no replaced settings files, so the program carries on and
        // reactivates a client.
        return QStringList();
    });
    ui::AntwortSkript skript;
    klick(QStringLiteral("OptionenDatenrücksicherung"));
    EXPECT_TRUE(offen(0));
    // With client 5 still there, client 5 comes back.
    ASSERT_TRUE(daten.mandantAnlegen(5));
    ASSERT_TRUE(daten.mandantOeffnen(5));
    // This registration takes the place of the one above, which would delete client 5 again.
    SicherungsroutineEintragen([](const Sicherungsauftrag&) { return QStringList(); });
    klick(QStringLiteral("OptionenDatenrücksicherung"));
    EXPECT_TRUE(offen(5));
}

TEST_F(Wartungsbefehle, OhneBibliothekSagenSicherungUndRuecksicherungWarum) {
    // No backup routine: the library Corvexa did not load.
    ProgrammteileLeeren();
    const struct {
        const char* befehl;
        const char* kopf;
    } faelle[] = {{"OptionenDatensicherung", "Die Datensicherung ist nicht verfügbar."},
                  {"OptionenDatenrücksicherung", "Die Datenrücksicherung ist nicht verfügbar."}};
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.befehl);
        // The handle is compared below because a close and reopen of the same file would still
        // satisfy offen(1).
        const dao::Database vorher = AktiverMandant().MandantDatenbank;
        ui::AntwortSkript skript;
        klick(QString::fromUtf8(fall.befehl));
        ASSERT_EQ(skript.meldungen().size(), 1u);
        const QString text = skript.meldungen()[0].prompt;
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(fall.kopf) + u'\r')) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Die Bibliothek Corvexa "))) << text.toStdString();
        // the client stays open as it was, not closed and reopened
        EXPECT_TRUE(offen(1));
        EXPECT_TRUE(AktiverMandant().MandantDatenbank.istOffen());
        EXPECT_EQ(AktiverMandant().MandantDatenbank.sqliteHandle(), vorher.sqliteHandle());
        EXPECT_TRUE(f.isVisible());
    }
}

TEST_F(Wartungsbefehle, ZurueckgesicherteEinstellungenBeendenDasProgrammOhneSchreiben) {
    const QByteArray zurueck = "[AlleMandanten]\r\nZurueckgesichert=1\r\n";
    // The returned list names the files brought back; the INI path in it is what makes the command
    // end the program.
    SicherungsroutineEintragen([&](const Sicherungsauftrag&) {
        QFile ini(IniDateipfad());
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(zurueck);
        // Closing flushes the bytes to disk before the command goes on.
        ini.close();
        return QStringList{IniDateipfad()};
    });
    ui::AntwortSkript skript;
    klick(QStringLiteral("OptionenDatenrücksicherung"));
    ui::DoEvents();
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt, QStringLiteral("Die zurückgesicherten Einstellungen werden beim nächsten "
                                                           "Programmstart wirksam. Das Programm wird jetzt beendet."));
    EXPECT_FALSE(f.isVisible());
    QFile ini(IniDateipfad());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The comparison is byte for byte: a window that saved its own settings while closing would
    // overwrite the restored ones.
    EXPECT_EQ(ini.readAll(), zurueck);
    // Other restored files leave the program running.
    EXPECT_FALSE(EinstellungenErsetzt({QStringLiteral("/daten/TLDN001.MDB")}));
    // Leiste.CB2 counts as settings as well, although it is not the INI file.
    EXPECT_TRUE(EinstellungenErsetzt({QStringLiteral("/prog/Leiste.CB2")}));
}
