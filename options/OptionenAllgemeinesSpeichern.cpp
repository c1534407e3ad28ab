// The buttons of the general options: cancel, the save, the fonts, the user
// administration and the layout maintenance.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QComboBox>

#include <cmath>

#include "button/QXXPButton.h"
#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/MandantAktivieren.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "dialogs/Corvexa.h"
#include "framework/GridAllgemein.h"
#include "framework/Hauptfensterdienste.h"
#include "options/OptionenAllgemeines.h"
#include "options/OptionenAllgemeinesIntern.h"
#include "platform/dao/Dao.h"
#include "platform/dao/SqlLauf.h"
#include "platform/objects/Objekte.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Historie.h"
#include "users/Ulmarit.h"

using namespace optionen_intern;

namespace {

// Carries out the window's buttons, with MButton1_Click as the dispatcher. The font buttons change
// working copies that cancel discards, whereas the deletions act at once and are not undone by it.
// Speichern works in two stages: it writes the database settings and their log entries in one
// transaction, and changes the running program only after the commit. What counts as a change is
// judged against the m_...BeimLaden values.
const QChar CR(13);

QString fehlertext(const QString& kopf, long nummer, const QString& text) {
    return kopf + CR + QStringLiteral("Nr: ") + QString::number(nummer) + CR + QStringLiteral("Beschreibung: ") + text;
}

// A failed step of the save: its error, for the rollback.
void pruefen(bool ok, const vb::ErrObjekt& e) {
    // Turns a failed result into an exception, so that Speichern needs only one rollback path. An
    // empty error object still gives a usable message: number 0 becomes 3197, and an empty
    // description the standard text for it.
    if (!ok) throw vb::Fehler(e.Number ? e.Number : 3197, e.Description.isEmpty() ? vb::FehlerText(3197) : e.Description);
}

// Looks at the state of the active client, not at the check box. Ticking or clearing the box does
// not change the answer until Speichern has set BenutzerverwaltungAktiv.
bool darfVerwaltungAendern() {
    const MandantZustand& m = AktiverMandant();
    return m.AdministratorAngemeldet || !m.BenutzerverwaltungAktiv;
}

const QString LoeschTitel = QStringLiteral("Symbolleisten-Datei löschen");

// After one entry was deleted: the same position, else the last one.
void neuWaehlen(QListWidget* liste, int p, QXXPButton* einzeln, QXXPButton* alle) {
    // takeItem only detaches the entry and hands over its ownership, so it has to be deleted here.
    delete liste->takeItem(p);
    // With three entries, deleting row 2 leaves a count of 2 and selects row 1; deleting row 0
    // selects row 0 again, the former second entry.
    if (liste->count() > 0) liste->setCurrentRow(std::min(p, liste->count() - 1));
    einzeln->setEnabled(liste->count() > 0);
    alle->setEnabled(liste->count() > 0);
}

}  // namespace

// The flag decides, not the content of the field; Speichern leaves the stored password alone while
// it is unset.
bool OptionenAllgemeines::passwortUnberuehrt(int i) const { return !m_passwortBearbeitet[size_t(i)]; }

// Index is the button's place in MButton1. The same numbers are used where buttons are enabled or
// disabled, such as 5 to 8 for the deletions, so they must not be shifted.
void OptionenAllgemeines::MButton1_Click(int Index) {
    switch (Index) {
    case 0: reject(); break;
    case 1:
        // The window closes only after a successful save; on false it stays open with the entries
        // in place.
        if (Speichern()) accept();
        break;
    case 2: SchriftWaehlen(GewaehlteProgrammSchrift); break;
    case 3: SchriftWaehlen(GewaehlteSymbolleistenSchrift); break;
    case 4: BenutzerverwaltungOeffnen(); break;
    case 5: SymbolleisteLoeschen(false); break;
    case 6: SymbolleisteLoeschen(true); break;
    case 7: LayoutLoeschen(false); break;
    case 8: LayoutLoeschen(true); break;
    case 9: MorbekDatenbankWaehlen(); break;
    case 11: TabellendruckGrundwerte(); break;
    case 12: ReportdruckGrundwerte(); break;
    case 14: MailEinstellungen(); break;
    case 15: AktionsprotokollDrucken(); break;
    case 10:
        // Empties only the selection. The client keeps its linked database until Speichern assigns
        // the empty path.
        DirektverbindungAuswahl.clear();
        MorbekDatenbank->clear();
        MButton1[10]->setEnabled(false);
        break;
    default: break;
    }
}

bool OptionenAllgemeines::Speichern() {
    MandantZustand& m = AktiverMandant();
    // Only who may switch it (the administrator, or anyone while it is off)
    // changes the user administration, whatever the box shows.
    const bool verwaltung = darfVerwaltungAendern() ? Mh3dCheck1[12]->Value() == 1 : m_verwaltungBeimLaden;
    // Only switching from off to on asks for the administrator's record; an administration that
    // was already on at loading is not tested again.
    if (verwaltung && !m_verwaltungBeimLaden && !BenutzerVorhanden(0)) {
        // Without the administrator's record nobody could log in afterwards.
        ui::MsgBox(QStringLiteral("Bitte legen Sie zuerst über 'Benutzer...' den Administrator an."), ui::vbOKOnly);
        return false;
    }
    // Without a selection the index is -1, which is stored as 0.
    const int16_t gobd = int16_t(std::max(0, Combo1->currentIndex()));
    const bool gobdPasswort = Mh3dCheck1[22]->Value() == 1;
    // Has to be read before the transaction replaces it, because the log step further down
    // compares the new password with it.
    const QString altesOptionspasswort =
        EinstellungLesen(OptionsPasswortSchluessel(2), vb::Variant(QString()), false, true);

    dao::Workspace ws = m.Arbeitsbereich.kern() ? m.Arbeitsbereich : dao::DBEngine::Workspaces(0);
    try {
        // Stands before the inner try: if the transaction cannot begin, there is nothing to roll
        // back and the error goes straight to the message.
        dao::SchreibendBeginnen(ws);
        try {
            vb::ErrObjekt e;
            pruefen(EinstellungSchreiben(QStringLiteral("FormZustand"), verwaltung ? QStringLiteral("1") : QStringLiteral("0"),
                                         false, &e),
                    e);
            // Field 0 is stored as password 1 and field 1 as password 2, which fits the key number
            // 2 used for the option password above.
            for (int i = 0; i < 2; ++i) {
                if (passwortUnberuehrt(i)) continue;  // an untouched field rewrites nothing
                pruefen(OptionsPasswortSpeichern(int16_t(i + 1), MskText[size_t(i)]->Value(), &e), e);
            }
            pruefen(EinstellungSchreiben(QStringLiteral("GoBDProtokoll"), QString::number(gobd), false, &e), e);
            pruefen(EinstellungSchreiben(QStringLiteral("GoBDmitOptionspasswort"), vb::CStr(vb::Variant(gobdPasswort)),
                                         false, &e),
                    e);
            // Nothing is saved without its log entry.
            auto protokoll = [](const QString& aktion, const QString& hinweis) {
                // A failed log entry throws like a failed write, so the settings written above are
                // rolled back with it.
                if (!AktionProtokollieren(aktion, hinweis))
                    throw vb::Fehler(3197, QStringLiteral("Das Aktionsprotokoll konnte nicht geschrieben werden."));
            };
            // Typing the old password again marks the field as edited but changes nothing, so it
            // gets no log entry.
            if (!passwortUnberuehrt(1) && !PasswortPruefen(altesOptionspasswort, MskText[1]->Value()))
                protokoll(QStringLiteral("Optionspasswort geändert"), QString());
            if (gobd != m_gobdBeimLaden)
                protokoll(QStringLiteral("Buchungshistorie (GoBD) geändert"),
                          QStringLiteral("Neue Einstellung: ") + Combo1->currentText());
            // The state is put together from two halves: "ein" or "aus" plus "geschaltet" gives
            // "eingeschaltet" or "ausgeschaltet".
            if (gobdPasswort != m_gobdPasswortBeimLaden)
                protokoll(QString::fromUtf8(Kaestchentexte[22]) + QStringLiteral(" geändert"),
                          QStringLiteral("Neue Einstellung: ") + (gobdPasswort ? QStringLiteral("ein") : QStringLiteral("aus")) +
                              QStringLiteral("geschaltet"));
            if (verwaltung != m_verwaltungBeimLaden)
                protokoll(QString::fromUtf8(Kaestchentexte[12]) + QStringLiteral(" geändert"),
                          QStringLiteral("Neue Einstellung: ") + (verwaltung ? QStringLiteral("ein") : QStringLiteral("aus")) +
                              QStringLiteral("geschaltet"));
            // Stays inside the inner try, so that a failing commit also leads to the rollback.
            ws.CommitTrans();
        } catch (...) {
            // Runs for each kind of exception, so that no transaction stays open. Only a
            // vb::Fehler then ends in the message below; other exceptions leave Speichern.
            ws.Rollback();
            throw;
        }
    } catch (const vb::Fehler& f) {
        ui::MsgBox(fehlertext(QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."), f.Nummer(),
                              f.Beschreibung()),
                   ui::vbOKOnly | ui::vbCritical);
        return false;
    }

    // Committed: now the program takes the values.
    ProgrammOptionen& o = Optionen();
    // Only family and size are taken over, so weight, slant and other traits of the program's
    // fonts stay as they are.
    o.ProgrammSchrift.setFamily(GewaehlteProgrammSchrift.family());
    o.ProgrammSchrift.setPointSizeF(GewaehlteProgrammSchrift.pointSizeF());
    o.SymbolleistenSchrift.setFamily(GewaehlteSymbolleistenSchrift.family());
    o.SymbolleistenSchrift.setPointSizeF(GewaehlteSymbolleistenSchrift.pointSizeF());
    // Starts at 1 because box 0 drives the status bar further down. Boxes 12 and 22 have no option
    // here and were already written with the database settings.
    for (int i = 1; i < AnzahlKaestchen; ++i)
        if (auto feld = Kaestchenoption(i)) o.*feld = Mh3dCheck1[size_t(i)]->Value() == 1;
    o.EingabeHervorhebungFarbe = FarbeOle(Farbe->palette().color(QPalette::Window));
    o.VideoleisteFarbeHintergrund = FarbeOle(VideoleisteFarbe->palette().color(QPalette::Window));
    o.VideoleisteFarbeText = FarbeOle(VideoleisteFarbe->palette().color(QPalette::WindowText));
    // The button's index is the stored value, from 0 for no text to 4 for text below. If no button
    // is checked, the former value stays.
    for (int i = 0; i < 5; ++i)
        if (Mh3dOption1[size_t(i)]->isChecked()) {
            o.IconFensterToolbarTextanzeige = int16_t(i);
            break;
        }
    m.BenutzerverwaltungAktiv = verwaltung;
    m.GoBDProtokoll = gobd;
    m.GoBDmitOptionspasswort = gobdPasswort;
    m.DirektDatenbankPfad = DirektverbindungAuswahl;
    if (SymbolleistenschriftSetzen) SymbolleistenschriftSetzen(o.SymbolleistenSchrift);
    if (StatusleisteZeigen) StatusleisteZeigen(Mh3dCheck1[0]->Value() == 1);
    StatuszeileMandant(true, MandantSuchnameText ? MandantSuchnameText() : QString());
    // -1 is True in VB and 0 is False. The job takes its values from the options just assigned, so
    // these calls have to follow them.
    report::OptionSetzen(ReportJob, 31, o.VorschaumitKomprimierung ? -1 : 0);
    report::OptionSetzen(ReportJob, 135, o.VorschauSofortAnzeige ? -1 : 0);
    report::OptionSetzen(ReportJob, 107, o.SummenZeilenSofortBerechnen ? -1 : 0);
    report::OptionSetzen(ReportJob, 79, o.ZeilenAbstandGenauer ? -1 : 0);
    return true;
}

void OptionenAllgemeines::SchriftWaehlen(QFont& schrift) {
    std::unique_ptr<corvexa::FontViewDLG> d = corvexa::Erzeugen<corvexa::FontViewDLG>(QStringLiteral("FontViewDLG"));
    if (!d) return;
    d->setFontName(schrift.family());
    // The dialog gets whole points: a size of 8.25 is offered as 8.
    d->setFontSize(int32_t(std::lround(schrift.pointSizeF())));
    d->setOwner(this);
    if (!d->Show()) return;
    schrift.setFamily(d->FontName());
    // A size of 0 or less is ignored; the font then takes the new family and keeps its size.
    if (d->FontSize() > 0) schrift.setPointSizeF(d->FontSize());
    SchriftInfoAnzeigen();
}

// Goes by the box as it stands in the window, not by the saved state. This allows the order that
// Speichern demands: tick the box, create the administrator here, then save.
void OptionenAllgemeines::BenutzerverwaltungOeffnen() {
    // The gate is here, not in the button's state alone.
    if (!darfVerwaltungAendern() || Mh3dCheck1[12]->Value() != 1) return;
    std::unique_ptr<ulmarit::mBenutzer> b =
        objekte::Erzeugen<ulmarit::mBenutzer>(ulmarit::Bibliothek, QStringLiteral("mBenutzer"));
    // 429 is VB's number for an object that cannot be created; the loader's own text gives the
    // cause.
    if (!b) {
        ui::MsgBox(fehlertext(QStringLiteral("Fehler bei der Benutzerverwaltung."), 429, objekte::LetzterLadefehler()),
                   ui::vbOKOnly);
        return;
    }
    b->mVersionsNr = 3;
    b->mBenutzerAnzSchutz = 99;
    // These stay 0 if the window list has no window 0.
    float h = 0, w = 0, l = 0, t = 0;
    if (QWidget* haupt = ui::Fensterliste::Fenster(0)) {
        const QRect r = haupt->frameGeometry();
        // The geometry is handed over in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips,
        // so a height of 800 pixels becomes 12000.
        h = float(ui::PixelZuTwipsY(r.height()));
        w = float(ui::PixelZuTwipsX(r.width()));
        l = float(ui::PixelZuTwipsX(r.x()));
        t = float(ui::PixelZuTwipsY(r.y()));
    }
    const ProgrammOptionen& o = Optionen();
    try {
        b->Daten(AktiverMandant().EinstellungenRecordset, o.TabellenOhneZebramuster,
                 Programmverzeichnis + QStringLiteral("Taldrin.INI"), QStringLiteral("Taldrin"), h, w, l, t,
                 o.ModaleFensterPositionen, 860, o.VariableFontGröße, ui::Hilfedatei());
    } catch (const vb::Fehler& f) {
        ui::MsgBox(fehlertext(QStringLiteral("Fehler bei der Benutzerverwaltung."), f.Nummer(), f.Beschreibung()),
                   ui::vbOKOnly);
    }
}

void OptionenAllgemeines::SymbolleisteLoeschen(bool alle) {
    QListWidget* liste = List1[0];
    const QString nach = QStringLiteral("Beim nächsten Öffnen des jeweiligen Arbeitsfensters würde") + CR +
                         QStringLiteral("dann eine Grundeinstellung für die Symbolleiste erfolgen.");
    if (!alle) {
        const int p = liste->currentRow();
        if (p < 0) return;
        const QString t = liste->item(p)->text();
        if (ui::MsgBox(QStringLiteral("Möchten Sie die Menüdatei '") + t + QStringLiteral("' löschen?") + CR + CR + nach,
                       ui::vbYesNo | ui::vbQuestion, LoeschTitel) != ui::vbYes)
            return;
        // The list shows only the middle part of the name: the entry "Journal" stands for
        // MenuJournal.cb2. If the file cannot be removed, the entry stays.
        if (!QFile::remove(Programmverzeichnis + QStringLiteral("Menu") + t + QStringLiteral(".cb2"))) return;
        neuWaehlen(liste, p, MButton1[5], MButton1[6]);
        return;
    }
    if (liste->count() == 0) return;
    if (ui::MsgBox(QStringLiteral("Möchten Sie alle vorhandenen Menüdateien löschen?") + CR + CR +
                       QStringLiteral("Beim nächsten Öffnen der jeweiligen Arbeitsfenster würde") + CR +
                       QStringLiteral("dann eine Grundeinstellung für die Symbolleiste erfolgen."),
                   ui::vbYesNo | ui::vbQuestion, LoeschTitel) != ui::vbYes)
        return;
    // Also files written after the window opened; a name is matched without regard to case.
    bool ok = true;
    for (const QFileInfo& f : QDir(Programmverzeichnis).entryInfoList(QDir::Files)) {
        const QString n = f.fileName();
        // The removal stands left of && and is therefore tried even after an earlier failure.
        if (n.startsWith(QStringLiteral("Menu"), Qt::CaseInsensitive) && n.endsWith(QStringLiteral(".cb2"), Qt::CaseInsensitive))
            ok = QFile::remove(f.absoluteFilePath()) && ok;
    }
    if (!ok) return;
    liste->clear();
    MButton1[5]->setEnabled(false);
    MButton1[6]->setEnabled(false);
}

void OptionenAllgemeines::LayoutLoeschen(bool alle) {
    QListWidget* liste = List1[1];
    if (liste->count() == 0) return;
    if (!alle) {
        // Without a current row the first entry is offered. It exists, because an empty list has
        // already returned above.
        const int p = std::max(0, liste->currentRow());
        const QString t = liste->item(p)->text();
        if (ui::MsgBox(QStringLiteral("Möchten Sie das Tabellen-Layout '") + t + QStringLiteral("' löschen?") + CR + CR +
                           QStringLiteral("Beim nächsten Öffnen des jeweiligen Arbeitsfensters würde dann") + CR +
                           QStringLiteral("eine Grundeinstellung für den Tabellenaufbau und Sortierung erfolgen."),
                       ui::vbYesNo | ui::vbQuestion, LoeschTitel) != ui::vbYes)
            return;
        TDBGrid1->setLayoutFileName(TabellenLayoutDatei());
        if (!TDBGrid1->Layouts().Remove(t)) return;
        neuWaehlen(liste, p, MButton1[7], MButton1[8]);
        return;
    }
    if (ui::MsgBox(QStringLiteral("Möchten Sie alle vorhandenen Tabellen-Layouts löschen?") + CR + CR +
                       QStringLiteral("Beim nächsten Öffnen der jeweiligen Arbeitsfenster würde dann") + CR +
                       QStringLiteral("eine Grundeinstellung für die Tabellenaufbau und Sortierung erfolgen."),
                   ui::vbYesNo | ui::vbQuestion, LoeschTitel) != ui::vbYes)
        return;
    // One file holds the layouts, so removing it deletes them together; if that fails, list and
    // buttons stay unchanged.
    if (!QFile::remove(TabellenLayoutDatei())) return;
    liste->clear();
    MButton1[7]->setEnabled(false);
    MButton1[8]->setEnabled(false);
}
