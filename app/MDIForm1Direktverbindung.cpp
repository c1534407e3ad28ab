// Commands that do not apply while the journal lives in a linked database.
#include "app/MDIForm1.h"
#include "core/Mandant.h"

namespace {

// Hides the menu commands that do not work with a linked journal and tells by name whether a
// command is one of them. One table serves both, so an added entry is hidden and reported as
// locked alike. An entry with a band changes the tool in that band alone, one without goes through
// the library. Switching the link off shows the same tools again.
struct Gesperrt {
    const char* name;
    const char* band;  // nullptr: through the library, so every placement follows
};

const Gesperrt UnterDirektverbindung[] = {
    {"AuswertenSammelbeleg", nullptr},
    {"OptionenJournalsicherung", nullptr},
    {"OptionenJournalrücksicherung", nullptr},
    {"ImportKontoauszug", nullptr},
    {"ImportFremddaten", nullptr},
    {"ImportTaldrin", nullptr},
    {"BuchenHochzählautomatik", nullptr},
    {"BuchenDauerbuchungen", nullptr},
    {"StammdatenBuchungsjahrlöschen", "Stammdaten"},
    {"OptionenVariableDatenstrukturen", "Optionen"},
    {"ReparaturReorganisation", "Reparatur"},
    {"StammdatenArchivierung", "Stammdaten"},
    {"ReparaturUmkopieren", "Reparatur"},
};

}  // namespace

// The answer comes from the table alone, not from m_direktverbindung, so a caller must check
// separately whether the link is on.
bool UnterDirektverbindungGesperrt(const QString& name) {
    for (const Gesperrt& g : UnterDirektverbindung) {
        if (name == QString::fromUtf8(g.name)) return true;
    }
    return false;
}

void MDIForm1::MenueDirektverbindungAnpassen(bool direktverbindung) {
    m_direktverbindung = direktverbindung;
    for (const Gesperrt& g : UnterDirektverbindung) {
        const QString name = QString::fromUtf8(g.name);
        ui::Tool* t = nullptr;
        if (g.band) {
            if (ui::Band* b = ActiveBar21->BandNamens(QString::fromUtf8(g.band))) t = b->ToolNamens(name);
        } else {
            t = ActiveBar21->BibliothekNamens(name);
        }
        if (t) t->setVisible(!direktverbindung);
    }
    ActiveBar21->RecalcLayout();
}

void MDIForm1::MenueDirektverbindungAnpassen() { MenueDirektverbindungAnpassen(AktiverMandant().Direktverbindung); }
