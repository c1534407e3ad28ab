// Edit mode, tool states, the record list's arrangement, the account
// look-up lists and the context menu of the master-data window.

#include <QApplication>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>

#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Eingabefelder.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Fensterhilfen.h"
#include "framework/Suche.h"
#include "framework/clsTDBCombo.h"
#include "masterdata/Artikelpreise.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Zahlenfeld.h"
#include "posting/KontenSql.h"
#include "button/QXXPButton.h"

namespace {
// Switches the master-data window between browsing and editing and keeps its tools, fields, record
// list and context menu in step with that state. BearbeitungsmodusSetzen drives the change: it
// sets Bearbeitung and NeuerDatensatz, builds the account look-up lists on its first call and
// leaves the controls of the particular kind to artSteuerelementeSetzen. DatensatzSchalterSetzen
// adjusts the tools to whether there is data. The context menu reads the same state and sends most
// of its choices through the toolbar's click handler, so menu and toolbar share one path.
const QString kMitb = QStringLiteral("mitb");
const QString kKontenSql = QStringLiteral(
    "SELECT Konten.*, (KontoNr + ' ' + IIF(ISNULL(Bezeichnung), '', Bezeichnung)) AS KontoNrBezeichnung FROM Konten ");
}  // namespace

ui::Band* StammMaske::mitb() const { return ActiveBar21 ? ActiveBar21->BandNamens(kMitb) : nullptr; }

// Yields null when the bar or the band is missing, so callers test the result before using it.
ui::Tool* StammMaske::Werkzeug(const QString& name) const {
    ui::Band* b = mitb();
    return b ? b->ToolNamens(name) : nullptr;
}

// Gesperrt true means browsing, false means editing; Neueingabe marks a new record. While editing,
// "Neu" serves as save and "Schließen" as cancel, and the other tools of the band are hidden. The
// order of the steps matters: the general locking of the fields comes before the settings of the
// particular kind, which override it.
void StammMaske::BearbeitungsmodusSetzen(bool Gesperrt, bool Neueingabe) {
    ui::Band* band = mitb();
    const int anzahl = band ? band->ToolAnzahl() : 0;
    // 1
    if (!Gesperrt) GespeicherteSichtbarkeit.assign(size_t(anzahl) + 1, true);
    // 2
    if (Stammdatenart == 107)
        if (ui::Tool* t = Werkzeug(QStringLiteral("Neu"))) t->setEnabled(!Gesperrt);
    // 3
    for (int i = 0; i < anzahl; ++i) {
        // Tools are matched with their stored visibility by position in the band, so the band must
        // keep its order between unlocking and locking.
        ui::Tool* t = band->ToolAt(i);
        if (!t) continue;
        if (t->Name() == QLatin1String("Neu")) {
            t->setCaption(Gesperrt ? QStringLiteral("Neu<F9>") : QStringLiteral("Speichern<F9>"));
            t->setToolTipText(Gesperrt ? QStringLiteral("Neuen Datensatz eingeben")
                                       : QStringLiteral("Aktuellen Datensatz speichern"));
        } else if (t->Name() == QStringLiteral("Schließen")) {
            t->setCaption(Gesperrt ? QStringLiteral("Schließen") : QStringLiteral("Abbruch"));
            t->setToolTipText(Gesperrt ? QStringLiteral("Arbeitsfenster schließen")
                                       : QStringLiteral("Eingabe abbrechen ohne speichern"));
        } else if (!Gesperrt) {
            // The visibility is read before the tool is hidden. Editing must therefore be entered
            // from browsing: a second unlocking in a row would store the tools as hidden, and
            // locking would then leave them so.
            GespeicherteSichtbarkeit[size_t(i)] = t->Visible();
            t->setVisible(false);
        } else if (size_t(i) < GespeicherteSichtbarkeit.size()) {
            // Before the first unlocking nothing has been stored; the size test then leaves the
            // tools as they are.
            t->setVisible(GespeicherteSichtbarkeit[size_t(i)]);
        }
    }
    // 4
    ActiveBar21->RecalcLayout();
    // Handlers that run here still see the previous NeuerDatensatz and Bearbeitung, because both
    // are set only afterwards.
    QApplication::processEvents();
    // 5
    NeuerDatensatz = Neueingabe;
    Bearbeitung = !Gesperrt;
    // 6
    if (!KontenlistenAngelegt) {
        // Built once per window, on the first call in either mode, and before the fields are
        // locked or released below.
        kontenAuswahllistenAnlegen();
        KontenlistenAngelegt = true;
    }
    // 7
    DatenfelderSperren(this, Gesperrt);
    // 8
    TDBGrid1->setEnabled(Gesperrt);
    // List and navigator are usable only while browsing; otherwise the user could move to another
    // record in the middle of an entry.
    SSDBData1->setEnabled(Gesperrt);
    // 9
    if (Neueingabe) {
        // The caption normally follows a field of the record, so that link is cleared before the
        // fixed text is set. DatensatzSchalterSetzen keeps the same order for its "no data" text.
        SSDBData1->setCaptionFeld(QString());
        SSDBData1->setCaption(QStringLiteral("Neueingabe"));
    } else {
        SSDBData1->setCaptionFeld(Anzeigefeld);
    }
    // 10
    artSteuerelementeSetzen(Gesperrt, Neueingabe);
    // 11
    if (QWidget* s = TabOne1->Seite(TabOne1->Tab())) s->update();
}

// Runs after DatenfelderSperren, so what is set here has the last word for these controls. Only
// kinds 1, 3 and 107 have settings of their own.
void StammMaske::artSteuerelementeSetzen(bool Gesperrt, bool Neueingabe) {
    switch (Stammdatenart) {
    case 1:
        TDBGrid2[0]->setEnabled(!Gesperrt);
        Mh3dCheck1[0]->setEnabled(!Gesperrt);
        Budget->setEnabled(!Gesperrt);
        ABWert[0]->setEnabled(!Gesperrt);
        ABWert[1]->setEnabled(!Gesperrt);
        // These two depend on Neueingabe and not on the lock: they stay usable while an existing
        // record is edited and go off only for a new one.
        Command1[0]->setEnabled(!Neueingabe);
        Command1[1]->setEnabled(!Neueingabe);
        // Usable only while browsing, and only if a handler for the yearly chart has been set.
        Command1[3]->setEnabled(Gesperrt && bool(JahresgrafikZeigen));
        Command1[4]->setEnabled(!Gesperrt);
        break;
    case 3: {
        ZeitplanHalten(!Gesperrt);
        ui::TDBGrid& g = *TDBGrid2[1];
        // The columns are locked one by one in addition to the grid's own switches for changing,
        // adding and deleting rows, so both must be set together.
        for (int c = 0; c < g.Columns().Count(); ++c)
            if (ui::Column* s = g.Columns().Item(c)) s->setLocked(Gesperrt);
        g.setAllowUpdate(!Gesperrt);
        g.setAllowAddNew(!Gesperrt);
        g.setAllowDelete(!Gesperrt);
        g.SelBookmarks().Clear();
        g.Refresh();
        if (!Gesperrt) g.setCol(0);
        Command1[5]->setEnabled(!Gesperrt);
        // A value of -1 is replaced by 0 when editing begins; while browsing it is left untouched.
        if (!Gesperrt && SSDBOptSet1[2]->Value() == -1) SSDBOptSet1[2]->setValue(0);
        if (!Gesperrt) {
            // These two come last in this case, after the grid and the option group have been
            // given their state.
            BetragsfelderFreigeben();
            FreieBuchungUmschalten();
        }
        break;
    }
    case 107:
        // Stays off in both modes, even though DatenfelderSperren has just released the fields for
        // editing.
        TDBNumber1[10]->setEnabled(false);
        // The booking year changes only while no other working window is open.
        if (!Gesperrt) TDBNumber1[11]->setEnabled(ui::Fensterliste::Anzahl() < 3);
        break;
    default: break;
    }
}

// Builds the account look-up lists that the table names for the current kind. The index picks the
// combo, its data control and its slot in KontenAuswahllisten together. Kind 3 gets all three,
// kinds 1 and 106 only index 2, and other kinds none, so their slots stay empty and must be tested
// before use.
void StammMaske::kontenAuswahllistenAnlegen() {
    struct Liste { int16_t art; int index; const char* layout; const char* hilfe; int16_t gruppe; };
    static const Liste listen[] = {
        {1, 2, "KontenSuchlisteKonten2", "Automatikkonto USt-Aufteilung", 2},
        {3, 0, "KontenSuchlisteVorlage0", "Ausgangs-Konto", 0},
        {3, 1, "KontenSuchlisteVorlage1", "Gegen-Konto", 1},
        {3, 2, "KontenSuchlisteVorlage2", "Umsatzsteuer-Konto", 2},
        {106, 2, "KontenSuchlisteKonten0", "Umsatzsteuer-Konto", 2},
    };
    bool angesagt = false;
    const ProgrammOptionen& o = Optionen();
    for (const Liste& l : listen) {
        if (l.art != Stammdatenart) continue;
        // The message is shown only when a row matches, and once even if three lists are built.
        if (!angesagt) {
            Hilfetext(QStringLiteral("Suchlisten werden initialisiert..."));
            angesagt = true;
        }
        ui::TDBCombo* combo = l.index == 0 ? KontoAusgang : l.index == 1 ? KontoGegen : KontoUSt;
        // Key and text are noted before the list is attached to the combo and put back afterwards,
        // so that setting it up does not cost the record's value.
        const QString gebunden = combo->BoundText();
        const QString angezeigt = combo->Text();
        auto& liste = KontenAuswahllisten[size_t(l.index)];
        liste = std::make_unique<clsTDBCombo>();
        // An error in one list is swallowed so the remaining ones are still built. The slot is
        // already filled by then, so a filled slot does not prove that the setup succeeded.
        try {
            liste->theCombo(combo, Data2[size_t(l.index)], kKontenSql, QStringLiteral("KontoNr"), QStringLiteral("ASC"),
                            QString::fromUtf8(l.layout), 1, QStringLiteral("KontoNr"),
                            QStringLiteral("KontoNrBezeichnung"), QString::fromUtf8(l.hilfe),
                            QStringLiteral("KontoNrBezeichnung"), Kontengruppenfilter(l.gruppe),
                            o.EingabefelderHervorheben, true, int32_t(0x80000005), o.EingabeHervorhebungFarbe, QString(),
                            AktiverMandant().Direktverbindung, QString());
            liste->theComboResize(C1Elastic1->font(), float(C1Elastic1->width() * 15));
        } catch (const vb::Fehler&) {
        }
        if (!gebunden.isEmpty()) combo->setBoundText(gebunden);
        if (!angezeigt.isEmpty()) combo->setText(angezeigt);
        // Putting the values back must not count as an entry by the user.
        combo->setDataChanged(false);
    }
}

// Enables the tools according to whether there is data and whether the target of a tool exists.
// Erzwingen ignores both and makes every tool except separators enabled and visible; without it
// the visibility stays as it is.
void StammMaske::DatensatzSchalterSetzen(bool Erzwingen) {
    const bool daten = Erzwingen || HatDaten();
    if (ui::Band* band = mitb()) {
        // The windows these tools lead to may not be there.
        const std::pair<const char*, bool> ziele[] = {{"Kontoblatt", bool(KontoblattZeigen)},
                                                      {"Rechnung", bool(RechnungFuerKundeZeigen)},
                                                      {"EMail", bool(EmailAnKundeZeigen)},
                                                      {"Historie", bool(RechnungSuchNrZeigen)},
                                                      {"Drucken", bool(StammReportAuswahl)},
                                                      {"Listen", bool(StammReportAuswahl)}};
        // A tool set to what it shows already is not drawn again.
        bool geaendert = false;
        // Notes whether anything really changed, so the layout is recalculated at most once, after
        // the loop, and not at all if the states were right already.
        auto setzen = [&geaendert](ui::Tool* t, bool frei, bool sichtbar) {
            if (t->Enabled() != frei) {
                t->setEnabled(frei);
                geaendert = true;
            }
            if (t->Visible() != sichtbar) {
                t->setVisible(sichtbar);
                geaendert = true;
            }
        };
        for (int i = 0; i < band->ToolAnzahl(); ++i) {
            ui::Tool* t = band->ToolAt(i);
            if (!t || t->ControlType() == ui::ToolTrennlinie) continue;
            const QString& n = t->Name();
            if (Erzwingen) {
                setzen(t, true, true);
                continue;
            }
            // These tools do not need a record, so they keep their state when the list is empty.
            if (n == QLatin1String("Neu") || n == QLatin1String("Suchen") || n == QStringLiteral("Schließen") ||
                n == QLatin1String("Import"))
                continue;
            // Tools that are not in the table count as having a target. With data but without
            // KontoblattZeigen, "Kontoblatt" goes off while "Ändern" stays on; without data both
            // go off.
            bool ziel = true;
            for (const auto& [name, da] : ziele)
                if (n == QString::fromUtf8(name)) ziel = da;
            setzen(t, daten && ziel, t->Visible());
        }
        if (geaendert) ActiveBar21->RecalcLayout();
    }
    if (Command1[6]) Command1[6]->setEnabled(bool(EmailAnKundeZeigen));
    // This only switches the button off. Switching it on is left to artSteuerelementeSetzen, which
    // also takes the edit mode into account.
    if (Command1[3] && !JahresgrafikZeigen) Command1[3]->setEnabled(false);
    if (daten) {
        SSDBData1->setCaptionFeld(Anzeigefeld);
    } else {
        if (Stammdatenart == 1) JahreswerteAnzeigen(false);
        SSDBData1->setCaptionFeld(QString());
        SSDBData1->setCaption(QStringLiteral("Keine Daten vorhanden"));
    }
}

// Divides the width between list and record. A share outside 5 to 70 percent is replaced by 30,
// not cut to the nearest limit, so 80 becomes 30. At a width of 1000 the list then gets 300 and
// the record 700. With SuchlisteAnzeige at 2 or more the list is hidden and the record takes the
// whole width.
void StammMaske::SuchlisteAnordnen() {
    if (!(SuchlisteBreite >= 5 && SuchlisteBreite <= 70)) SuchlisteBreite = 30;
    // The lower bound keeps the sizes usable while the window has no real width yet.
    const int gesamt = std::max(C1Elastic1->width(), 100);
    if (SuchlisteAnzeige >= 2) {
        TDBGrid1->hide();
        Teiler->setSizes({0, gesamt});
    } else {
        const int liste = int(gesamt * SuchlisteBreite / 100);
        // Before the window is activated only the sizes are set; the grid is not shown early.
        if (Aktiviert) TDBGrid1->show();
        Teiler->setSizes({liste, gesamt - liste});
    }
}

// The position of an entry is its meaning: KontextmenueAusfuehren acts on the number counted from
// 1, empty strings included. Entries that do not apply to a kind are therefore left empty instead
// of being dropped. A new entry in the middle shifts all numbers after it and needs the same
// change there.
QStringList StammMaske::KontextmenueEintraege() const {
    if (Bearbeitung) {
        return {QStringLiteral("Eingabe abbrechen ohne speichern;Schließen"),
                NeuerDatensatz ? QStringLiteral("Neuen Datensatz speichern;Neu") : QStringLiteral("Datensatz speichern;Neu"),
                QString(), QStringLiteral("Zurück;Ende")};
    }
    const QString F = HatDaten() ? QString() : QStringLiteral("1");
    // The deletion entry is marked not only when there is no data but also when the option locks
    // deletion; Loeschen tests for both again by itself.
    const QString G = (!HatDaten() || Optionen().LöschsperreStammdaten) ? QStringLiteral("1") : QString();
    bool leisteVerborgen = false;
    // The bar counts as hidden when either its widget or the band is not shown.
    if (QToolBar* tb = ActiveBar21->symbolleiste(kMitb)) leisteVerborgen = tb->isHidden();
    if (ui::Band* b = mitb()) leisteVerborgen = leisteVerborgen || !b->Visible();
    return {QStringLiteral("Drucken;Drucken;") + F,
            Stammdatenart == 1 ? QStringLiteral("Kontoblatt;Kontoblatt;") + F : QString(),
            QString(),
            QStringLiteral("Suchmenü aufrufen;Suchen"),
            QStringLiteral("Suche ausschalten"),
            QString(),
            QStringLiteral("Aktuellen Datensatz ändern;Ändern;") + F,
            QStringLiteral("Neuen Datensatz erstellen;Neu"),
            QStringLiteral("Neuen Datensatz kopieren;Neu;") + F,
            QStringLiteral("Aktuellen Datensatz löschen;Löschen;") + G,
            QString(),
            QStringLiteral("Suchliste ausblenden;;;") + (SuchlisteAnzeige == 2 ? QStringLiteral("1") : QString()),
            QStringLiteral("Symbolleiste ausblenden;;;") + (leisteVerborgen ? QStringLiteral("1") : QStringLiteral("0")),
            Speicherfeld.isEmpty() ? QStringLiteral("Speicherfeld: Nicht eingestellt")
                                   : QStringLiteral("Speicherfeld: ") + Speicherfeld,
            QString(),
            Stammdatenart == 2002 ? QStringLiteral("Alle Preise neu berechnen;Prüfen") : QString(),
            QString(),
            QStringLiteral("Zurück;Ende")};
}

void StammMaske::KontextmenueZeigen() {
    if (!PopupAuswahlZeigen) return;
    KontextmenueAusfuehren(PopupAuswahlZeigen(KontextmenueEintraege(), true, this, QString(), 0, 0));
}

// Carries out the entry at position wahl of the list from KontextmenueEintraege. Tools are
// triggered through ActiveBar21_ToolClick, as if clicked in the bar; a tool that is missing is
// passed over.
void StammMaske::KontextmenueAusfuehren(int wahl) {
    auto werkzeug = [this](const char* name) {
        if (ui::Tool* t = Werkzeug(QString::fromUtf8(name))) ActiveBar21_ToolClick(*t);
    };
    // The short list of edit mode has its own numbering: 1 cancels and 2 saves, using the tools
    // that carry these roles while editing. Its other positions do nothing.
    if (Bearbeitung) {
        if (wahl == 1) werkzeug("Schließen");
        if (wahl == 2) werkzeug("Neu");
        return;
    }
    switch (wahl) {
    case 1: werkzeug("Drucken"); break;
    case 2:
        if (Stammdatenart == 1) werkzeug("Kontoblatt");
        break;
    case 4: werkzeug("Suchen"); break;
    case 5:
        // The criteria must be cleared before the query, which otherwise would still run with the
        // old search.
        SuchkriterienLoeschen(Suche);
        StammdatenAbfragen();
        break;
    case 7: werkzeug("Ändern"); break;
    case 8:
        // Entries 8 and 9 click the same tool, so the flag has to be set before the click to tell
        // an empty record from a copy.
        NeuKopieren = false;
        werkzeug("Neu");
        break;
    case 9:
        NeuKopieren = true;
        werkzeug("Neu");
        break;
    case 10: werkzeug("Löschen"); break;
    case 12:
        // Switches between 2 (hidden) and 0; a value of 1 also goes to 2 and comes back as 0.
        SuchlisteAnzeige = SuchlisteAnzeige == 2 ? 0 : 2;
        SuchlisteAnordnen();
        QApplication::processEvents();
        break;
    case 13:
        if (ui::Band* b = mitb()) {
            b->setVisible(!b->Visible());
            ActiveBar21->RecalcLayout();
        }
        break;
    case 14: SpeicherfeldAuswahl(Data1->Recordset(), Speicherfeld); break;
    case 16:
        if (Stammdatenart == 2002) AllePreiseNeuBerechnen();
        break;
    default: break;
    }
}

// Recalculates the article prices after a check of the user right and a confirmation.
// Artikelrechenart gives the direction, gross to net when set, and the same value is used for the
// question and the calculation, so the user confirms what is really run.
void StammMaske::AllePreiseNeuBerechnen() {
    if (Stammdatenart != 2002) return;
    if (!BenutzerrechtPruefen(94)) return;
    const QString modus = Artikelrechenart ? QStringLiteral("Brutto > Netto") : QStringLiteral("Netto > Brutto");
    const QChar cr(13);
    const QString frage = QStringList{QStringLiteral("Möchten Sie jetzt für alle vorhandenen Artikel"),
                                      QStringLiteral("eine neue Preisberechnung durchführen?"), QString(),
                                      QStringLiteral("Es werden dabei alle Preise anhand der USt-Schlüssel"),
                                      QStringLiteral("und den dort eingetragenen USt-Prozentsätzen neu"),
                                      QStringLiteral("berechnet."), QString(),
                                      QStringLiteral("Die Rechenart ist momentan auf: ") + modus, QString(),
                                      QStringLiteral("eingestellt. Falls das nicht korrekt ist, sollte jetzt"),
                                      QStringLiteral("abgebrochen und die korrekte Rechenart eingestellt werden."),
                                      QString(), QStringLiteral("Möchten Sie fortfahren?")}
                              .join(cr);
    // "No" is the preselected button, so pressing Enter by habit does not start the recalculation.
    if (Meldung(frage, knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) != knopf::vbYes) return;
    const Preisberechnungsergebnis e = ArtikelpreiseNeuBerechnen(Data1->Recordset(), Artikelrechenart);
    // The record on display may be among those just changed, so it is shown anew before the result
    // is reported.
    DatensatzNeuAnzeigen();
    Meldung(PreisberechnungMeldung(e), knopf::vbOKOnly | knopf::vbInformation);
}
