/*
 * Checks the message and input boxes at three levels. Boxes are built without being shown and
 * their buttons, icon, title and text are read; calls are answered and recorded by a script
 * object; and one box is really shown and closed by a key press. The tests share two pieces of
 * process-wide state, the programme title and the active script, so a test that changes the title
 * puts it back and a script answers only while it lives. testApp() comes first in each test,
 * because Qt widgets need an application object.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>
#include <memory>

#include "UiUmgebung.h"
#include "common/Bildordner.h"
#include "common/Modalpruefung.h"
#include "platform/ui/MsgBox.h"

using namespace ui;

// Each row is one combination of VB flags with the button labels, default button, icon and default
// answer it must lead to.
TEST(MsgBox, KnoepfeVorgabeUndSymbol) {
    testApp();
    struct Fall {
        int buttons;
        QStringList texte;
        const char* vorgabe;
        QMessageBox::Icon symbol;
        int vorgabeantwort;
    };
    // Traced for vbYesNo | vbQuestion | vbDefaultButton2: the buttons are Ja and Nein, the second
    // is the default, so the default answer is vbNo. The last row asks for a third button where
    // only one exists; the default then falls back to OK.
    const Fall faelle[] = {
        {vbOKOnly, {"OK"}, "OK", QMessageBox::NoIcon, vbOK},
        {vbOKCancel | vbExclamation, {"OK", "Abbrechen"}, "OK", QMessageBox::Warning, vbOK},
        {vbYesNo | vbQuestion, {"Ja", "Nein"}, "Ja", QMessageBox::Question, vbYes},
        {vbYesNo | vbQuestion | vbDefaultButton2, {"Ja", "Nein"}, "Nein", QMessageBox::Question, vbNo},
        {vbYesNoCancel | vbDefaultButton3, {"Ja", "Nein", "Abbrechen"}, "Abbrechen", QMessageBox::NoIcon, vbCancel},
        {vbRetryCancel | vbCritical, {"Wiederholen", "Abbrechen"}, "Wiederholen", QMessageBox::Critical, vbRetry},
        {vbAbortRetryIgnore | vbDefaultButton2, {"Abbrechen", "Wiederholen", "Ignorieren"}, "Wiederholen",
         QMessageBox::NoIcon, vbRetry},
        {vbOKOnly | vbInformation | vbDefaultButton3, {"OK"}, "OK", QMessageBox::Information, vbOK},
    };
    for (const Fall& f : faelle) {
        // The box is only built, not shown, so nothing blocks here; the unique_ptr deletes it at
        // the end of each round.
        std::unique_ptr<QMessageBox> box(MsgBoxBauen(QStringLiteral("x"), f.buttons, QString()));
        QStringList texte;
        for (QAbstractButton* b : box->buttons()) texte << b->text();
        QStringList erwartet = f.texte;
        // Sorting both lists makes the comparison independent of the order in which Qt returns the
        // buttons. The order still matters for the default, which the check on defaultButton()
        // covers.
        std::sort(texte.begin(), texte.end());
        std::sort(erwartet.begin(), erwartet.end());
        EXPECT_EQ(texte, erwartet) << f.buttons;
        // ASSERT rather than EXPECT, because the next check dereferences the pointer.
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8(f.vorgabe)) << f.buttons;
        EXPECT_EQ(box->icon(), f.symbol) << f.buttons;
        // The default answer is computed from the flags alone, without a box, and has to agree
        // with the default button found above.
        EXPECT_EQ(MsgBoxVorgabeantwort(f.buttons), f.vorgabeantwort) << f.buttons;
    }
}

TEST(MsgBox, ZeilenUndTitel) {
    testApp();
    // An empty programme title selects the built-in one, which the first title check below
    // expects.
    ProgrammTitelSetzen(QString());
    // Two \r make two breaks, while \r\n counts as one: the text must come out with \n\n after the
    // first line and a single \n before the description.
    std::unique_ptr<QMessageBox> box(
        MsgBoxBauen(QStringLiteral("Erste Zeile\r\rNr: 3044\r\nBeschreibung: x"), vbOKOnly, QString()));
    EXPECT_EQ(box->text(), QStringLiteral("Erste Zeile\n\nNr: 3044\nBeschreibung: x"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Taldrin"));
    ProgrammTitelSetzen(QStringLiteral("Taldrin 13"));
    std::unique_ptr<QMessageBox> zweite(MsgBoxBauen(QStringLiteral("x"), vbOKOnly, QString()));
    EXPECT_EQ(zweite->windowTitle(), QStringLiteral("Taldrin 13"));
    // A title given in the call wins over the programme title, which is still set at this point.
    std::unique_ptr<QMessageBox> eigen(MsgBoxBauen(QStringLiteral("x"), vbOKOnly, QStringLiteral("Eigener Titel")));
    EXPECT_EQ(eigen->windowTitle(), QStringLiteral("Eigener Titel"));
    // The title outlives the test, and the script test below expects the built-in title without
    // setting it itself.
    ProgrammTitelSetzen(QString());
}

TEST(MsgBox, SkriptAntwortetUndZeichnetAuf) {
    testApp();
    AntwortSkript skript;
    // Message and input answers wait in separate queues: the second and third MsgBox below get
    // their default answers although both input answers are still waiting.
    skript.msgBox(vbNo).inputBox(QStringLiteral("Neue Leiste")).inputBox(std::nullopt);
    EXPECT_EQ(MsgBox(QStringLiteral("Sollen alle Fenster jetzt geschlossen werden?"), vbYesNo | vbQuestion), vbNo);
    // An empty queue answers with the default button.
    EXPECT_EQ(MsgBox(QStringLiteral("Weiter?"), vbYesNo | vbDefaultButton2), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Weiter?"), vbOKCancel), vbOK);
    EXPECT_EQ(InputBox(QStringLiteral("Name der Symbolleiste"), QStringLiteral("Neu")), QStringLiteral("Neue Leiste"));
    // The nullopt answer stands for Cancel. It gives an empty string and not the default text,
    // which only the next call returns, once the queue is empty.
    EXPECT_EQ(InputBox(QStringLiteral("Name"), QString(), QStringLiteral("Vorgabe")), QString());
    EXPECT_EQ(InputBox(QStringLiteral("Name"), QString(), QStringLiteral("Vorgabe")), QStringLiteral("Vorgabe"));
    // Each of the six calls is recorded in call order, whether its answer came from the queue or
    // was the default. The ASSERT protects the indexed access that follows.
    ASSERT_EQ(skript.meldungen().size(), 6u);
    EXPECT_EQ(skript.meldungen()[0].buttons, vbYesNo | vbQuestion);
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin"));
    // Index 3 is the first InputBox, after three MsgBox calls; its second argument is the title.
    EXPECT_EQ(skript.meldungen()[3].titel, QStringLiteral("Neu"));
    EXPECT_TRUE(skript.meldungen()[4].eingabe);
    EXPECT_EQ(skript.meldungen()[4].antwort, vbCancel);
    {
        // Scripts nest: the inner one answers while it lives.
        AntwortSkript innen;
        // vbCancel differs from the default answer vbOK, so the result shows that the inner script
        // answered.
        innen.msgBox(vbCancel);
        EXPECT_EQ(MsgBox(QStringLiteral("x"), vbOKCancel), vbCancel);
    }
    // Once the inner script is gone the outer one is active again, and the inner call was not
    // added to its record.
    EXPECT_EQ(AntwortSkript::aktiv(), &skript);
    EXPECT_EQ(skript.meldungen().size(), 6u);
}

// A box wraps its text itself: a break that only wraps a sentence becomes a
// blank, one that sets paragraphs, lists or fields apart stays.
TEST(MsgBox, ZeilenumbruecheImSatzWerdenLeerzeichen) {
    testApp();
    // Rows up to the "what stays" mark lose their breaks. A break normally turns into one blank,
    // but "das \reingestellte" already has its blank and gets no second, and "Release-\rUpdate"
    // closes up at the hyphen, whereas "Ausgangs-\ru." needs a blank. Breaks stay after a
    // sentence's end or a colon, at blank lines, before list marks or indented lines, in tabbed
    // rows and at the end of the text.
    const struct {
        const char* text;
        // Breaks that remain are written as \n, whichever form the input used.
        const char* gezeigt;
    } faelle[] = {
        {"Die Grundeinstellung wird erst dann wirksam,\rwenn das Fenster geschlossen und\rdann erneut geöffnet wird.",
         "Die Grundeinstellung wird erst dann wirksam, wenn das Fenster geschlossen und dann erneut geöffnet wird."},
        {"In einem Netzwerk darf die Reparatur nur erfolgen,\r\nwenn auf keiner Station gebucht wird!",
         "In einem Netzwerk darf die Reparatur nur erfolgen, wenn auf keiner Station gebucht wird!"},
        {"kann nur für das \reingestellte Buchungsjahr", "kann nur für das eingestellte Buchungsjahr"},
        {"die über das Release-\rUpdate geladen werden", "die über das Release-Update geladen werden"},
        {"der Sachkonten (Ausgangs-\ru. Gegenkonto)", "der Sachkonten (Ausgangs- u. Gegenkonto)"},
        {"Die Verbuchung kann nicht durchgeführt werden: die Zeilen 3, 4\rhaben nur einen Bruttobetrag!",
         "Die Verbuchung kann nicht durchgeführt werden: die Zeilen 3, 4 haben nur einen Bruttobetrag!"},
        // what stays
        {"Erster Absatz\r\rZweiter Absatz", "Erster Absatz\n\nZweiter Absatz"},
        {"Der Import ist beendet.\rBitte prüfen Sie die Konten", "Der Import ist beendet.\nBitte prüfen Sie die Konten"},
        {"Fehler!\rWirklich?\rJa", "Fehler!\nWirklich?\nJa"},
        {"Es fehlen folgende Konten:\r1000 Kasse\r1200 Bank", "Es fehlen folgende Konten:\n1000 Kasse\n1200 Bank"},
        {"Zur Auswahl stehen\r- Von/Bis-Suche\r- Volltextsuche\r\u2022 Sortierung",
         "Zur Auswahl stehen\n- Von/Bis-Suche\n- Volltextsuche\n\u2022 Sortierung"},
        {"Suchformen\r  z.b. 1000-1500 sucht Konten", "Suchformen\n  z.b. 1000-1500 sucht Konten"},
        {"Fehler beim Lesen des Kontenplans!\rNr: 3044\rBeschreibung: Tabelle fehlt",
         "Fehler beim Lesen des Kontenplans!\nNr: 3044\nBeschreibung: Tabelle fehlt"},
        {"Möchten Sie\r\rdas aktuelle Buchungsjahr: 2024\rbeim aktuellen Mandanten: 3\r\rjetzt löschen?",
         "Möchten Sie\n\ndas aktuelle Buchungsjahr: 2024\nbeim aktuellen Mandanten: 3\n\njetzt löschen?"},
        {"Konto\tBetrag\r1000\t5,00", "Konto\tBetrag\n1000\t5,00"},
        {"Eine Zeile\r", "Eine Zeile\n"},
        {"", ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.text);
        EXPECT_EQ(ZeilenFuerMeldung(QString::fromUtf8(f.text)), QString::fromUtf8(f.gezeigt));
        // The same row goes through a built box as well, to show that MsgBoxBauen applies this
        // conversion to its text.
        std::unique_ptr<QMessageBox> box(MsgBoxBauen(QString::fromUtf8(f.text), vbOKOnly, QString()));
        EXPECT_EQ(box->text(), QString::fromUtf8(f.gezeigt));
    }
    // Other controls show their lines as given.
    EXPECT_EQ(ZeilenFuerAnzeige(QStringLiteral("wirksam,\rwenn")), QStringLiteral("wirksam,\nwenn"));
    // A test's script sees the text as the program passed it.
    AntwortSkript skript;
    // The script's queue is empty, so the call returns with the default answer and no window has
    // to be closed.
    MsgBox(QStringLiteral("wirksam,\rwenn"));
    ASSERT_EQ(skript.meldungen().size(), 1u);
    EXPECT_EQ(skript.meldungen()[0].prompt, QStringLiteral("wirksam,\rwenn"));
}

// The report of a chart copy as the user sees it: paragraphs wrapped by the
// box alone, each line but a paragraph's last running near the box's width;
// Return closes it with OK.
TEST(MsgBox, MeldungBild) {
    testApp();
    ProgrammTitelSetzen(QString());
    // Three paragraphs set apart by \r\r: the counts, the notice and the closing advice. The
    // single \r inside the last two only wrap sentences and have to disappear.
    const QString text = QString::fromUtf8(
        "Importierte Konten: 12\rVorhandene Konten, nicht ersetzt: 3\r\r"
        "Hinweis! Die mitgelieferten Kontenpläne sind in erster Linie als eine Art Grundgerüst\r"
        "und Eingabehilfe zu verstehen. Die Konteneigenschaften sind nicht alle komplett\r"
        "vorhanden und sollten von Ihnen je nach Bedarf ergänzt werden. Nicht benötigte\r"
        "Konten sollten gelöscht werden. Teilweise sind die Bezeichnungen abgeschnitten,\r"
        "der Auswertungstext enthält den jeweiligen kompletten Text, der aber nur in unserem\r"
        "Morbek bei einigen Auswertungen eingeschaltet werden kann.\r\r"
        "Wir bringen von Zeit zu Zeit aktualisierte Kontenpläne heraus, die über das Release-\r"
        "Update kostenlos heruntergeladen werden können. Im Zweifel befragen Sie bitte Ihren\r"
        "Steuerberater nach den von Ihnen zu verwendenden Konten/Kennziffern etc..");
    // Filled by the callback while MsgBox is still running and checked after it has returned.
    QString gezeigt;
    int zeilen = 0, breit = 0;
    bool gesehen = false;
    // Set up before MsgBox is called, because that call does not return until the box is closed.
    // An ASSERT in here leaves only the lambda, not the test, which is why gesehen is checked
    // afterwards.
    ModalPruefen<QMessageBox>([&](QMessageBox* box) {
        // The label's width is measured below, so the box must be on screen with its layout done.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        gesehen = true;
        QLabel* label = nullptr;
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l->text() == box->text()) label = l;
        ASSERT_TRUE(label);
        gezeigt = label->text();
        // The notice's paragraphs as the box lays them out at its width:
        // every line but a paragraph's last runs near the width.
        const int weite = label->contentsRect().width();
        const QStringList absaetze = gezeigt.split(QStringLiteral("\n\n"));
        // Starts at 1: the first paragraph holds the counts, whose lines are short on purpose.
        for (qsizetype a = 1; a < absaetze.size(); ++a) {
            std::vector<double> laengen;
            // Any break left inside a paragraph starts a layout of its own, so a sentence that was
            // not joined would show up as an extra line ending early.
            for (const QString& stueck : absaetze[a].split(u'\n')) {
                QTextLayout satz(stueck, label->font());
                satz.beginLayout();
                // createLine() returns an invalid line once the text is used up. The width has to
                // be set on each line before its natural width is read.
                for (QTextLine l = satz.createLine(); l.isValid(); l = satz.createLine()) {
                    l.setLineWidth(weite);
                    laengen.push_back(l.naturalTextWidth());
                }
                satz.endLayout();
            }
            // Written as i + 1 < size() so that the last line is left out and an empty list does
            // not underflow the unsigned size.
            for (size_t i = 0; i + 1 < laengen.size(); ++i) {
                ++zeilen;
                // With a label 500 pixels wide, a line counts as wide when its text is longer than
                // 350.
                if (laengen[i] > 0.7 * weite) ++breit;
            }
        }
        box->grab().save(Bildordner() + QStringLiteral("/meldung.png"));
        // Has to be the last step, since it closes the box whose label and size were read above.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(MsgBox(text, vbOKOnly | vbInformation), vbOK);
    ASSERT_TRUE(gesehen);
    EXPECT_TRUE(gezeigt.startsWith(QStringLiteral("Importierte Konten: 12\nVorhandene Konten, nicht ersetzt: 3\n\nHinweis! ")));
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("Grundgerüst und Eingabehilfe")));
    EXPECT_TRUE(gezeigt.contains(QStringLiteral("Release-Update")));
    // One break between the two count lines and two at each of the two paragraph gaps: 1 + 2 + 2 =
    // 5.
    EXPECT_EQ(gezeigt.count(u'\n'), 5);
    // A hard break inside a sentence leaves short lines in between.
    EXPECT_GT(zeilen, 2);
    // The minimum checked above keeps this from holding merely because both counts are zero.
    EXPECT_EQ(breit, zeilen);
}
