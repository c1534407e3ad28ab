// Status-line text, the pop-up menu of any window, the program font.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QLabel>
#include <QTimer>

#include "AppUmgebung.h"
#include "core/Optionen.h"
#include "app/MDIForm1.h"
#include "platform/ui/MsgBox.h"

// Hilfe with an argument sets the text and Hilfe without one reads it back. The ampersands are
// dropped on the way, and an empty result is replaced by "Bereit".
TEST(MDIForm1Hilfe, StatuszeilentextOhneKuerzelzeichen) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    struct Fall {
        const char* text;
        const char* angezeigt;
    };
    // "&&&" counts as empty because nothing is left once the signs are gone. "A&b&c" becomes
    // "Abc", so every ampersand goes and not just the first.
    const Fall faelle[] = {
        {"", "Bereit"},
        {"&&&", "Bereit"},
        {"&Listen-Report anlegen", "Listen-Report anlegen"},
        {"A&b&c", "Abc"},
        {"Bitte warten! Programmteil wird geladen...", "Bitte warten! Programmteil wird geladen..."},
    };
    for (const Fall& fall : faelle) {
        f.Hilfe(QString::fromUtf8(fall.text));
        EXPECT_EQ(f.Hilfe(), QString::fromUtf8(fall.angezeigt)) << fall.text;
    }
    // What the status band shows, at once.
    f.Hilfe(QStringLiteral("Konto wählen"));
    bool gefunden = false;
    // Several labels may carry the name "Statusfeld", so one match among them is enough. No event
    // processing runs between setting the text and reading it, which makes a delayed update fail
    // here.
    for (QLabel* feld : f.ActiveBar21->statusleiste()->findChildren<QLabel*>(QStringLiteral("Statusfeld"))) {
        gefunden = gefunden || feld->text() == QStringLiteral("Konto wählen");
    }
    EXPECT_TRUE(gefunden);
}

// An entry is a list of fields split by semicolons: caption, picture name, a 1 for hidden, a 1 for
// checked. The call returns the entry's position in the list passed in, counted from 1, with
// hidden entries and separators included.
TEST(MDIForm1Hilfe, PopupAuswahlZaehltJedenEintrag) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    const QStringList eintraege = {
        QStringLiteral("Tabellen-Designer aufrufen;Generator;1"),  // hidden, keeps position 1
        QStringLiteral("Erweiterte Buchstabensuche;Suchen;;1"),    // checked
        QString(),                                                 // separator, position 3
        QStringLiteral("&Listen-Report anlegen;;;1;mehr;noch mehr"),
        QStringLiteral("Abbruch;Ende"),
    };
    struct Fall {
        int wahl;  // among the entries a user can choose, -1 none
        int ergebnis;
    };
    // Choosable in order: position 2, 4, 5.
    const Fall faelle[] = {{0, 2}, {1, 4}, {2, 5}, {-1, 0}};
    // The scripted choice counts from 0 among the choosable entries, the result from 1 among all.
    // Choice 1 is the second choosable entry, "&Listen-Report anlegen", which is fourth in the
    // list, so the result is 4. No choice gives 0.
    for (const Fall& fall : faelle) {
        // A new script for each case keeps the record of popups at exactly one.
        ui::AntwortSkript skript;
        skript.popup(fall.wahl);
        EXPECT_EQ(f.PopupAuswahl(eintraege, true, nullptr, QString(), 0, 0), fall.ergebnis) << fall.wahl;
        ASSERT_EQ(skript.popups().size(), 1u);
        // The recorded popup holds neither the hidden entry nor the separator, and the extra
        // fields "mehr" and "noch mehr" leave no trace in the caption.
        EXPECT_EQ(skript.popups()[0],
                  (QStringList{QStringLiteral("Erweiterte Buchstabensuche"), QStringLiteral("&Listen-Report anlegen"),
                               QStringLiteral("Abbruch")}));
        // The band is empty again after every call.
        EXPECT_EQ(f.ActiveBar22->BandNamens(QStringLiteral("miPopup"))->ToolAnzahl(), 0);
    }
    // A title line is not choosable and does not shift the numbers.
    ui::AntwortSkript skript;
    // Choice 0 must reach "Eins" and return 1. If the title were counted as an entry, the result
    // would be 2.
    skript.popup(0);
    EXPECT_EQ(f.PopupAuswahl({QStringLiteral("Eins"), QStringLiteral("Zwei")}, false, nullptr,
                             QStringLiteral("Welche Symbolleiste ändern"), 1500, 1500),
              1);
}

TEST(MDIForm1Hilfe, PopupEintragMitBildNurWennDieDateiDaIst) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Band* b = f.ActiveBar22->BandNamens(QStringLiteral("miPopup"));
    std::vector<bool> mitBild;
    // The pictures have to be read while the band is opening, since PopupAuswahl empties it before
    // returning. One value is stored per tool.
    f.ActiveBar22->BandOpen = [&](ui::Band& band, bool&) {
        for (int i = 0; i < band.ToolAnzahl(); ++i) mitBild.push_back(!band.ToolAt(i)->Picture().isNull());
    };
    ui::AntwortSkript skript;
    // Nothing is chosen; the test needs only the opening of the popup.
    skript.popup(-1);
    f.PopupAuswahl({QStringLiteral("Abbruch;Ende"), QStringLiteral("Weiter;GibtEsNicht")}, true, nullptr, QString(), 0, 0);
    // Comparing the whole vector also shows that the band opened once with exactly two tools. A
    // missing picture file leaves the entry in place without a picture.
    EXPECT_EQ(mitBild, (std::vector<bool>{true, false}));
    EXPECT_EQ(b->ToolAnzahl(), 0);
}

TEST(MDIForm1Hilfe, SchriftInGanzenPunkten) {
    struct Fall {
        double punkte;
        int angeboten;
    };
    // The dialog is offered whole points. Exact halves go to the even number: 8.5 becomes 8 and
    // 9.5 becomes 10, whereas plain rounding up would turn 8.5 into 9.
    const Fall faelle[] = {{8.25, 8}, {9.75, 10}, {8.5, 8}, {9.5, 10}, {12, 12}};
    for (const Fall& fall : faelle) {
        Programmordner programm;
        QFont schrift(QStringLiteral("DejaVu Sans"));
        schrift.setPointSizeF(fall.punkte);
        Optionen().ProgrammSchrift = schrift;
        MDIForm1 f;
        f.Laden();
        int angeboten = -1;
        bool bestaetigen = false;
        // Name and size are passed by reference, in and out, and the return value says whether the
        // user confirmed. The lambda changes both even when it returns false, so the first click
        // shows that values from a cancelled dialog are dropped.
        f.Schriftdialog = [&](QString& name, int& punkte) {
            angeboten = punkte;
            EXPECT_EQ(name, QStringLiteral("DejaVu Sans"));
            name = QStringLiteral("DejaVu Serif");
            punkte = 10;
            return bestaetigen;
        };
        ui::Tool* knopf = f.ActiveBar21->BandNamens(QStringLiteral("mtbHauptleiste"))->ToolNamens(QStringLiteral("Schriftart"));
        f.ActiveBar21->ToolKlicken(knopf);
        EXPECT_EQ(angeboten, fall.angeboten) << fall.punkte;
        // After cancelling, the option must still hold the fractional size, for example 8.25 and
        // not the 8 offered in the dialog.
        EXPECT_DOUBLE_EQ(Optionen().ProgrammSchrift.pointSizeF(), fall.punkte);  // cancelled
        bestaetigen = true;
        // The second click runs the same lambda, which now returns true through the captured flag,
        // so the new family and size are taken over.
        f.ActiveBar21->ToolKlicken(knopf);
        EXPECT_EQ(Optionen().ProgrammSchrift.family(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(Optionen().ProgrammSchrift.pointSize(), 10);
    }
}

// The date field turns at midnight: shown today, and a timer armed for just
// after the next midnight; the loading text goes once a window has loaded.
TEST(MDIForm1Hilfe, TagesdatumUndLadetext) {
    Programmordner programm;
    MDIForm1 f;
    f.Laden();
    ui::Tool* datum = f.ActiveBar21->BandNamens(QStringLiteral("msb"))->ToolNamens(QStringLiteral("Datum"));
    ASSERT_TRUE(datum);
    // An old date is put in first, so the check below can pass only if TagesdatumZeigen writes the
    // field.
    datum->setCaption(QStringLiteral("01.01.2000"));
    f.TagesdatumZeigen();
    EXPECT_EQ(datum->Caption(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    auto* uhr = f.findChild<QTimer*>(QStringLiteral("Datumsuhr"));
    ASSERT_TRUE(uhr);
    EXPECT_TRUE(uhr->isActive());
    const QDateTime jetzt = QDateTime::currentDateTime();
    // The expected wait is the time left until 0:00 tomorrow, in milliseconds: at 23:00 that is
    // 3,600,000. The two seconds either way allow for the time between arming the timer and
    // reading it.
    const qint64 bisMitternacht = jetzt.msecsTo(QDateTime(jetzt.date().addDays(1), QTime(0, 0)));
    EXPECT_GE(uhr->remainingTime(), bisMitternacht - 2000);
    EXPECT_LE(uhr->remainingTime(), bisMitternacht + 2000);

    // A window kind nobody registered: the text still goes.
    f.StammTabellenLaden(9999, -1, QString());
    // "Bereit" is what the status line shows once its text is empty.
    EXPECT_EQ(f.Hilfe(), QStringLiteral("Bereit"));
}
