#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "UiUmgebung.h"
#include "platform/ui/MsgBox.h"

using namespace ui;

TEST(MsgBox, KnoepfeVorgabeUndSymbol) {
    testApp();
    struct Fall {
        int buttons;
        QStringList texte;
        const char* vorgabe;
        QMessageBox::Icon symbol;
        int vorgabeantwort;
    };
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
        std::unique_ptr<QMessageBox> box(MsgBoxBauen(QStringLiteral("x"), f.buttons, QString()));
        QStringList texte;
        for (QAbstractButton* b : box->buttons()) texte << b->text();
        QStringList erwartet = f.texte;
        std::sort(texte.begin(), texte.end());
        std::sort(erwartet.begin(), erwartet.end());
        EXPECT_EQ(texte, erwartet) << f.buttons;
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), QString::fromUtf8(f.vorgabe)) << f.buttons;
        EXPECT_EQ(box->icon(), f.symbol) << f.buttons;
        EXPECT_EQ(MsgBoxVorgabeantwort(f.buttons), f.vorgabeantwort) << f.buttons;
    }
}

TEST(MsgBox, ZeilenUndTitel) {
    testApp();
    ProgrammTitelSetzen(QString());
    std::unique_ptr<QMessageBox> box(
        MsgBoxBauen(QStringLiteral("Erste Zeile\r\rNr: 3044\r\nBeschreibung: x"), vbOKOnly, QString()));
    EXPECT_EQ(box->text(), QStringLiteral("Erste Zeile\n\nNr: 3044\nBeschreibung: x"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Taldrin"));
    ProgrammTitelSetzen(QStringLiteral("Taldrin 13"));
    std::unique_ptr<QMessageBox> zweite(MsgBoxBauen(QStringLiteral("x"), vbOKOnly, QString()));
    EXPECT_EQ(zweite->windowTitle(), QStringLiteral("Taldrin 13"));
    std::unique_ptr<QMessageBox> eigen(MsgBoxBauen(QStringLiteral("x"), vbOKOnly, QStringLiteral("Eigener Titel")));
    EXPECT_EQ(eigen->windowTitle(), QStringLiteral("Eigener Titel"));
    ProgrammTitelSetzen(QString());
}

TEST(MsgBox, SkriptAntwortetUndZeichnetAuf) {
    testApp();
    AntwortSkript skript;
    skript.msgBox(vbNo).inputBox(QStringLiteral("Neue Leiste")).inputBox(std::nullopt);
    EXPECT_EQ(MsgBox(QStringLiteral("Sollen alle Fenster jetzt geschlossen werden?"), vbYesNo | vbQuestion), vbNo);
    // An empty queue answers with the default button.
    EXPECT_EQ(MsgBox(QStringLiteral("Weiter?"), vbYesNo | vbDefaultButton2), vbNo);
    EXPECT_EQ(MsgBox(QStringLiteral("Weiter?"), vbOKCancel), vbOK);
    EXPECT_EQ(InputBox(QStringLiteral("Name der Symbolleiste"), QStringLiteral("Neu")), QStringLiteral("Neue Leiste"));
    EXPECT_EQ(InputBox(QStringLiteral("Name"), QString(), QStringLiteral("Vorgabe")), QString());
    EXPECT_EQ(InputBox(QStringLiteral("Name"), QString(), QStringLiteral("Vorgabe")), QStringLiteral("Vorgabe"));
    ASSERT_EQ(skript.meldungen().size(), 6u);
    EXPECT_EQ(skript.meldungen()[0].buttons, vbYesNo | vbQuestion);
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin"));
    EXPECT_EQ(skript.meldungen()[3].titel, QStringLiteral("Neu"));
    EXPECT_TRUE(skript.meldungen()[4].eingabe);
    EXPECT_EQ(skript.meldungen()[4].antwort, vbCancel);
    {
        // Scripts nest: the inner one answers while it lives.
        AntwortSkript innen;
        innen.msgBox(vbCancel);
        EXPECT_EQ(MsgBox(QStringLiteral("x"), vbOKCancel), vbCancel);
    }
    EXPECT_EQ(AntwortSkript::aktiv(), &skript);
    EXPECT_EQ(skript.meldungen().size(), 6u);
}
