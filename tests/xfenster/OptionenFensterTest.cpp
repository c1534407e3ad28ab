// The options' own windows on a real X server: the user administration and
// its library's note, the mail settings.
#include "XFensterUmgebung.h"

#include "button/QXXPButton.h"
#include "options/OptionenAllgemeines.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"

namespace {

TEST_F(XFenster, BenutzerverwaltungUndIhreMeldungZeigenSich) {
    folge([&] { befehl(QStringLiteral("OptionenAllgemeines")); },
          {ansehenUnd([&](QWidget* w) {
               auto* f = qobject_cast<OptionenAllgemeines*>(w);
               ASSERT_TRUE(f) << w->metaObject()->className();
               if (f->Mh3dCheck1[12]->Value() != 1) klicken(f->Mh3dCheck1[12]);
               klicken(f->MButton1[4]);
               // The administration and its note come and go; then the options by Escape.
               EXPECT_TRUE(warteBis([&] { return gesehen.size() >= 3 && QApplication::activeModalWidget() == f; }));
               taste(XEingabe::Escape);
           }),
           ansehenUnd([&](QWidget* v) {
               EXPECT_STREQ(v->metaObject()->className(), "ulmarit::Benutzerverwaltung");
               taste(XEingabe::Escape);
           }),
           // Escape there brings the library's note on the administrator
           // without a password: a question without Escape, Return answers "Nein"
           // and closes both.
           ansehenUndTaste(XEingabe::Eingabe)});
}

TEST_F(XFenster, MailEinstellungenZeigenSichUndGehenMitEscape) {
    folge([&] { befehl(QStringLiteral("OptionenAllgemeines")); },
          {ansehenUnd([&](QWidget* w) {
               auto* f = qobject_cast<OptionenAllgemeines*>(w);
               ASSERT_TRUE(f) << w->metaObject()->className();
               // The page "4-Drucken" by its tab.
               klicken(f->C1Tab1->leiste(), f->C1Tab1->leiste()->tabRect(3).center());
               klicken(f->MButton1[14]);
               EXPECT_TRUE(warteBis([&] { return gesehen.size() >= 2 && QApplication::activeModalWidget() == f; }));
               taste(XEingabe::Escape);
           }),
           ansehenUndEscape()});
}

}  // namespace
