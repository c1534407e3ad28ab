// Stage 9: the client backed up to ZIP through the backup window, one
// booking deleted, the client restored through the restore window: the
// booking back, the totals as before the deletion.
#include "AbnahmeUmgebung.h"

#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QRadioButton>

#include "button/QXXPButton.h"
#include "entry/Buchungsmaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"

namespace {

// The backup window lives in its library: its controls by their names.
template <class T>
T* teil(QWidget* w, const char* name) {
    // EXPECT_TRUE records a missing control but does not leave the function, so null can come
    // back. The two readers below turn that into an empty string, and the checkbox callers assert
    // on it.
    T* t = w->findChild<T*>(QString::fromUtf8(name));
    EXPECT_TRUE(t) << name;
    return t;
}

// Both sides of a comparison go through cleanPath, so a trailing separator makes no difference:
// "/a/Sicherungsstick/" and "/a/Sicherungsstick" count as the same folder.
QString laufwerk(QWidget* w) {
    auto* f = teil<ui::ElastischesFeld>(w, "Sicherungslaufwerk");
    return f ? QDir::cleanPath(f->Caption()) : QString();
}

// The selection count is read from the footer of column 1, the text the user sees, and not from
// the rows.
QString gewaehlt(QWidget* w) {
    auto* g = teil<ui::TDBGrid>(w, "TDBGrid1");
    return g ? g->Columns(1).FooterText() : QString();
}

}  // namespace

// Leaves a begun entry with Escape. The Yes is queued before the key is sent, so a question raised
// by it finds its answer. With no mask, or a mask not in entry, nothing is sent, so callers need
// not check first.
void Abnahme::maskeOhneEingabe(Buchungsmaske* b) {
    if (!b || !b->Bearbeitung) return;
    ui::AntwortSkript ja;
    ja.msgBox(ui::vbYes);
    taste(Qt::Key_Escape);
}

// Relies on earlier stages having filled gebucht and gebuchtNr. The deletion takes an entry out of
// gebucht, and the list is put back after the restore, so that buecherPruefen compares the file
// with the matching list at both points.
void Abnahme::sicherung() {
    befehl(QStringLiteral("miAlleschließen"));
    // Objects marked with deleteLater stay alive until their event is delivered. Delivering it
    // here gets rid of the closed windows before the backup starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The stick the shop backs up to.
    const QString ordner = QDir(programm.ordner.path()).filePath(QStringLiteral("Sicherungsstick"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    const QString mandantDatei = QFileInfo(db().Name()).fileName();

    // A backup: the folder chosen the first time (the window keeps it), set
    // "Mandanten", the current client only; the archive read by unzip.
    QString archiv;
    // eintraege is the number of entries expected in the archive afterwards: 1 after the first
    // run, 2 after the second. An ASSERT in here leaves just the lambda, which is why the calls
    // are wrapped in ASSERT_NO_FATAL_FAILURE.
    const auto sichern = [&](bool erste, int eintraege) {
        std::vector<std::function<void(QWidget*)>> schritte{[&](QWidget* w) {
            ASSERT_EQ(w->objectName(), QStringLiteral("ZipSicherungNeu"));
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Daten-Sicherung"));
            // The folder dialog has to be answered within this click, because the next line
            // already expects the chosen folder in the field.
            if (erste) klicken(teil<QXXPButton>(w, "commask(4)"));  // "Auswahl...": the next step
            ASSERT_EQ(laufwerk(w), QDir::cleanPath(ordner));
            klicken(teil<QRadioButton>(w, "Sicherungssatz(1)"));
            klicken(teil<QRadioButton>(w, "Vorbelegung(1)"));
            // Every file of the client, changed since a backup or not.
            auto* nurGeaendert = teil<QCheckBox>(w, "NurGeänderteDateien");
            ASSERT_TRUE(nurGeaendert);
            // A click toggles the box, so it is clicked only when checked; otherwise the filter
            // would be switched on.
            if (nurGeaendert->isChecked()) klicken(nurGeaendert);
            // Checked before the start: with another selection the entry count of the archive
            // would say nothing about this client.
            ASSERT_EQ(gewaehlt(w), QStringLiteral("Gewählte Dateien: 1"));
            if (erste) bild(w, "sicherung");
            klicken(teil<QXXPButton>(w, "commask(1)"));
            const QString status = teil<ui::ElastischesFeld>(w, "StatusAnzeige")->Caption();
            // Both halves are needed, since a text beginning with the right file count could still
            // go on to mention errors.
            EXPECT_TRUE(status.startsWith(QStringLiteral("1 Dateien mit ")) && !status.contains(QStringLiteral("Fehler")))
                << status.toStdString();
            klicken(teil<QXXPButton>(w, "commask(0)"));
        }};
        // Without this step in the second run, the folder check above passes only if the window
        // has kept the folder by itself.
        if (erste) schritte.push_back([&](QWidget* w) { ordnerWaehlen(w, ordner); });
        {
            Meldungen m({});
            // The steps must be in place before the command opens the window. They hold references
            // to the parameters and locals of sichern, and the block ends before those do.
            Dialoge d(std::move(schritte));
            befehl(QStringLiteral("OptionenDatensicherung"));
        }
        ASSERT_FALSE(QApplication::activeModalWidget());
        const QStringList dateien = QDir(ordner).entryList({QStringLiteral("*.zip"), QStringLiteral("*.ZIP")}, QDir::Files);
        // One archive is expected after the second run too: the new backup must join the existing
        // file and not start another.
        ASSERT_EQ(dateien.size(), 1) << dateien.join(u' ').toStdString();
        archiv = QDir(ordner).filePath(dateien[0]);
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), archiv});
        // False after a minute, or when unzip could not be started at all.
        ASSERT_TRUE(unzip.waitForFinished(60000));
        const QString aus = QString::fromLocal8Bit(unzip.readAllStandardOutput());
        EXPECT_EQ(unzip.exitCode(), 0) << aus.toStdString();
        EXPECT_TRUE(aus.contains(QStringLiteral("No errors detected"))) << aus.toStdString();
        // unzip -t prints one "testing: " line per entry, so counting them gives the number of
        // entries.
        EXPECT_EQ(aus.count(QStringLiteral("testing: ")), eintraege) << aus.toStdString();
        EXPECT_TRUE(aus.contains(mandantDatei)) << aus.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(sichern(true, 1));
    // A booking, then the next backup: added beside the first in the archive.
    ASSERT_NO_FATAL_FAILURE(maskeBuchen({QDate(jahr, 11, 14), false, "1000", "8300", "1771", 7, "53,50", 0,
                                         {{QStringLiteral("Buchungstext"), QStringLiteral("Tageseinnahme Lebensmittel Nachtrag")},
                                          {QStringLiteral("Ausgangskonto"), QStringLiteral("1000")},
                                          {QStringLiteral("Gegenkonto"), QStringLiteral("8300")}}}));
    // This booking was made after the first backup, so finding its number after the restore shows
    // that the second copy was used.
    const long nachtrag = letzteLfdNr;
    {
        Buchungsmaske* b = buchungsmaske();
        maskeOhneEingabe(b);
        schliessen(b);
    }
    ASSERT_NO_FATAL_FAILURE(sichern(false, 2));

    // The books as they were backed up the second time.
    const Kontensummen stand = Kontenstand(db());
    // A copy, because an entry is erased from gebucht below.
    const std::vector<GetippteBuchung> vorher = gebucht;
    const long buchungen = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal"));

    // One booking deleted through the booking mask's correction tool.
    const long weg = gebuchtNr.front();
    // Read while the row still exists, for comparison after the restore.
    const QString text = wert(QStringLiteral("SELECT Buchungstext FROM Journal WHERE LfdNr = %1").arg(weg));
    {
        Buchungsmaske* b = buchungsmaske();
        ASSERT_TRUE(b);
        maskeOhneEingabe(b);
        ASSERT_FALSE(b->Bearbeitung);
        dao::Recordset rs = b->Data1->Recordset();
        rs.FindFirst(QStringLiteral("LfdNr = %1").arg(weg));
        ASSERT_FALSE(rs.NoMatch());
        ASSERT_NO_FATAL_FAILURE(zeileSuchen(b->TDBGrid1, [&] {
            return vb::CLng(b->Data1->Recordset().Wert(QStringLiteral("LfdNr"))) == weg;
        }));
        // The deletion works on the mask's current booking, so the position is confirmed before
        // the tool is used.
        ASSERT_EQ(vb::CLng(b->Data1->Recordset().Wert(QStringLiteral("LfdNr"))), weg);
        const GetippteBuchung g = [&] {
            GetippteBuchung x;
            // Date values count days from 30 December 1899: 1 is 31 December 1899, 45000 is 15
            // March 2023. The cast drops a time of day.
            x.datum = QDate(1899, 12, 30).addDays(qint64(vb::CDate(rs.Wert(QStringLiteral("Belegdatum")))));
            x.brutto = vb::CCur(rs.Wert(QStringLiteral("Brutto")));
            x.ausgang = vb::CStr(rs.Wert(QStringLiteral("Ausgangskonto")));
            x.gegen = vb::CStr(rs.Wert(QStringLiteral("Gegenkonto")));
            return x;
        }();
        {
            Meldungen m({{QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"), ui::vbYes}});
            maskenWerkzeug(QStringLiteral("Korrektur"));
        }
        ASSERT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr = %1").arg(weg)), 0);
        // The typed entry is found by date, gross amount and both accounts. If two entries agree
        // in all four, the first is taken.
        const auto it = std::find_if(gebucht.begin(), gebucht.end(), [&](const GetippteBuchung& x) {
            return x.datum == g.datum && x.brutto == g.brutto && x.ausgang == g.ausgang && x.gegen == g.gegen;
        });
        ASSERT_TRUE(it != gebucht.end()) << "the deleted booking among the typed ones";
        gebucht.erase(it);
        schliessen(b);
    }
    ASSERT_NO_FATAL_FAILURE(buecherPruefen());

    // The restore: set "Mandanten" from the same folder, the current client.
    {
        // This m hides the outer m, whose Datenverzeichnis is needed below, so the block has to
        // end before that.
        Meldungen m({{QStringLiteral("Bei einer Rücksicherung werden grundsätzlich vorhandene Daten"), ui::vbOK},
                     {QStringLiteral("Die Rücksicherung wurde ordnungsgemäß beendet."), ui::vbOK}});
        Dialoge d({[&](QWidget* w) {
            ASSERT_EQ(w->objectName(), QStringLiteral("ZipSicherungNeu"));
            // Backup and restore share the object name; the title tells which of the two has
            // opened.
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Rück-Sicherung"));
            EXPECT_EQ(laufwerk(w), QDir::cleanPath(ordner)) << "the folder of the backup";
            auto* sicherheitskopie = teil<QCheckBox>(w, "DiskAufteilungSicherungskopie");
            ASSERT_TRUE(sicherheitskopie);
            EXPECT_EQ(sicherheitskopie->text(), QStringLiteral("Sicherungskopie erzeugen"));
            EXPECT_TRUE(sicherheitskopie->isChecked());
            klicken(teil<QRadioButton>(w, "Sicherungssatz(1)"));
            klicken(teil<QRadioButton>(w, "Vorbelegung(1)"));
            // Of the two copies of the client in the archive, the newer.
            ASSERT_EQ(gewaehlt(w), QStringLiteral("Gewählte Dateien: 1"));
            klicken(teil<QXXPButton>(w, "commask(1)"));
            klicken(teil<QXXPButton>(w, "commask(0)"));
        }});
        befehl(QStringLiteral("OptionenDatenrücksicherung"));
    }
    ASSERT_FALSE(QApplication::activeModalWidget());
    // The file the restore replaced, kept in the data folder's "Backup" under
    // the day's dated name (no earlier copy replaced).
    const QFileInfo datei(mandantDatei);
    // The date goes between base name and suffix: "X2.MDB" on 31 March 2026 becomes
    // "Backup/X2_20260331.MDB".
    const QString kopie = QDir(m.Datenverzeichnis)
                              .filePath(QStringLiteral("Backup/") + datei.completeBaseName() + u'_' +
                                        QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + u'.' + datei.suffix());
    EXPECT_TRUE(QFileInfo(kopie).isFile() && QFileInfo(kopie).size() > 0) << kopie.toStdString();
    {
        // ... as it was before the restore: without the deleted booking.
        QProcess leser;
        // A separate process reads the copy in read-only mode, so the program's own connection
        // plays no part. Path and number are passed as arguments 1 and 2 and need no quoting
        // inside the script.
        leser.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"),
                     QStringLiteral("import sys, sqlite3\n"
                                    "db = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
                                    "print(db.execute('SELECT COUNT(*) FROM Journal').fetchone()[0],"
                                    " db.execute('SELECT COUNT(*) FROM Journal WHERE LfdNr = ?', (int(sys.argv[2]),)).fetchone()[0])\n"),
                     kopie, QString::number(weg)});
        ASSERT_TRUE(leser.waitForFinished(60000));
        // The script prints the total and the hits for the deleted number: with 40 bookings before
        // the deletion, "39 0" is expected.
        EXPECT_EQ(QString::fromUtf8(leser.readAllStandardOutput()).trimmed(), QStringLiteral("%1 0").arg(buchungen - 1))
            << leser.readAllStandardError().toStdString();
    }
    // The program works on the restored file: the booking is back.
    ASSERT_TRUE(db().istOffen()) << "the client is open again";
    EXPECT_EQ(m.AktiveMandantNr, 0);
    EXPECT_EQ(m.AktuellesBuchungsjahr, jahr);
    EXPECT_TRUE(m.Monatssperren[0]) << "January stays locked";
    EXPECT_EQ(wert(QStringLiteral("SELECT Buchungstext FROM Journal WHERE LfdNr = %1").arg(weg)), text);
    EXPECT_EQ(wert(QStringLiteral("SELECT Buchungstext FROM Journal WHERE LfdNr = %1").arg(nachtrag)),
              QStringLiteral("Tageseinnahme Lebensmittel Nachtrag"))
        << "the newer backup restored";
    // Counted after the second backup and before the deletion, so both the added and the deleted
    // booking are included.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal")), buchungen);
    EXPECT_TRUE(Kontenstand(db()) == stand) << "the totals as before the deletion";
    // The deleted booking is in the file again, so the list needs it back before the books are
    // checked. gebuchtNr was not changed by the deletion.
    gebucht = vorher;
    ASSERT_NO_FATAL_FAILURE(buecherPruefen());
    // The restored file takes the next booking.
    ASSERT_NO_FATAL_FAILURE(maskeBuchen({QDate(jahr, 11, 20), false, "1000", "8400", "1776", 19, "35,70", 0,
                                         {{QStringLiteral("Buchungstext"), QStringLiteral("Tageseinnahme nach Rücksicherung")},
                                          {QStringLiteral("Ausgangskonto"), QStringLiteral("1000")},
                                          {QStringLiteral("Gegenkonto"), QStringLiteral("8400")}}}));
    maskeOhneEingabe(buchungsmaske());
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
