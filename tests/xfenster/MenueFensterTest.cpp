// Every window the menu opens, drawn on the X server: a dialog shows its
// controls and goes with Escape (a question without Escape with Return, its
// default), a working window shows its controls in the main window's area.
#include "XFensterUmgebung.h"

#include <QMdiArea>

#include "app/MDIForm1.h"

namespace {

// Commands that open a modal window, and those that open a working window.
// Left out: what ends the program or changes data by itself on its default
// answer (end, repairs, new client, deletions, restores, the sample client,
// the web update, the menu variants).
const char* const Dialogbefehle[] = {
    "BuchenBuchungsjahr",           "StammdatenKonten-Budget",
    "ImportTaldrin",                "ImportSindra",                 "ImportFremddaten",
    "ImportKontoauszug",            "StammdatenMandanten-Wechsel",  "StammdatenArchivierung",
    "OptionenAllgemeines",          "OptionenWährungsangaben",      "OptionenVariableDatenstrukturen",
    "OptionenDatenlaufwerk",        "OptionenDatensicherung",       "OptionenJournalsicherung",
    "Infoüber",
};
const char* const Arbeitsfensterbefehle[] = {
    "BuchenBearbeiten",       "BuchenTabelle",        "BuchenBuchungsprüfung",       "StammdatenKonten",
    "StammdatenVorlagen",  "StammdatenKostenstellen",     "StammdatenUStKürzel",
    "StammdatenMandantenAllgemein", "AuswertenKassenbuch",
};

TEST_F(XFenster, DialogeDesMenuesZeigenSichUndGehenMitEscape) {
    for (const char* b : Dialogbefehle) {
        SCOPED_TRACE(b);
        const size_t vorher = gesehen.size();
        const int n = alleNehmen([&] { befehl(QString::fromUtf8(b)); }, ansehenUndEscape());
        EXPECT_GE(n, 1) << b << " opened no window";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << b;
        for (size_t i = vorher; i < gesehen.size(); ++i) EXPECT_TRUE(gesehen[i].fehler.isEmpty()) << b;
    }
}

TEST_F(XFenster, ArbeitsfensterDesMenuesZeigenSich) {
    for (const char* b : Arbeitsfensterbefehle) {
        SCOPED_TRACE(b);
        // A window may ask first (a note on an empty client): taken as a dialog.
        alleNehmen([&] { befehl(QString::fromUtf8(b)); }, ansehenUndEscape(), 800);
        arbeitsfensterAnsehen(QString::fromUtf8(b));
    }
}

}  // namespace
