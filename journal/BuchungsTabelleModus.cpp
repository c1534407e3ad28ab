// Browse and entry modes of the journal window: the toolbar, the grid's cell
// behaviour, the locked selectors and, on the first entry, the account and
// template lists of the grid.

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Datenlisten.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridSpalten.h"
#include "framework/ListenSpaltenziel.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "posting/Belegnummernkreise.h"
#include "posting/KontenSql.h"

// Switches the journal window between browsing and entering a booking, and decides which tools can
// be used. ModusSetzen reshapes the toolbar, sets the mode flags, and then lets grid, navigator
// and selectors follow those flags. The first switch to entry also has auswahllistenLaden fill the
// four drop-down lists, which later entries use again. WerkzeugeFreigeben works on the same
// toolbar but goes by the journal's rows, its account and the state of its query; JournalLaden
// calls it after loading.
void BuchungsTabelle::ModusSetzen(bool Ansicht, bool Neuanlage) {
    const ProgrammOptionen& o = Optionen();
    try {
        // 1, 2
        if (Symbolleistenband) {
            // The visibility is remembered on the way into entry, before the tools are hidden, and
            // restored on the way back. Entries go by toolbar position, so the order of the tools
            // has to stay the same in between.
            if (!Ansicht) WerkzeugSichtbarkeit.assign(static_cast<size_t>(Symbolleistenband->ToolAnzahl()) + 1, 0);
            for (int i = 0; i < Symbolleistenband->ToolAnzahl(); ++i) {
                ui::Tool* t = Symbolleistenband->ToolAt(i);
                const QString& n = t->Name();
                if (n == QStringLiteral("Neu")) {
                    t->setCaption(Ansicht ? QStringLiteral("Neu<F9>") : QStringLiteral("Speichern<F9>"));
                    t->setToolTipText(Ansicht ? QStringLiteral("Neuen Datensatz eingeben")
                                              : QStringLiteral("Aktuellen Datensatz speichern"));
                } else if (n == QStringLiteral("Schließen")) {
                    t->setCaption(Ansicht ? QStringLiteral("Schließen") : QStringLiteral("Abbruch"));
                    t->setToolTipText(Ansicht ? QStringLiteral("Arbeitsfenster schließen")
                                              : QStringLiteral("Eingabe abbrechen ohne speichern"));
                } else if (!Ansicht) {
                    WerkzeugSichtbarkeit[static_cast<size_t>(i)] = t->Visible() ? -1 : 0;
                    t->setVisible(false);
                } else if (static_cast<size_t>(i) < WerkzeugSichtbarkeit.size()) {
                    // A tool without a remembered entry is left alone, as when browse mode is set
                    // before there has been any entry.
                    t->setVisible(WerkzeugSichtbarkeit[static_cast<size_t>(i)] != 0);
                }
            }
            // 3
            ActiveBar21->RecalcLayout();
        }
        // 4
        m_monatssummen.clear();
        // Both flags have to be set before the steps below, which read them for the columns, the
        // editor and the navigator's caption.
        NeueBuchung = Neuanlage;
        Eingabemodus = !Ansicht;
        // 5
        if (Eingabemodus && !AuswahllistenGeladen) {
            Hilfetext(QStringLiteral("Suchlisten werden initialisiert..."));
            auswahllistenLaden();
            AuswahllistenGeladen = true;
        }
        // 6
        TabellenFormAnzeige->setEnabled(Ansicht);
        VorlagenAnzeige->setEnabled(Ansicht);
        // 7
        ui::TDBGrid& g = *TDBGrid1;
        for (int i = 0; i < g.Columns().Count(); ++i) {
            ui::Column& s = g.Columns(i);
            if (!s.Visible()) continue;
            s.setAllowFocus(Eingabemodus && !s.Locked());
            // Columns with neither completion nor a list keep their button setting. The others
            // show a button only during entry, and only if a list is attached.
            if (s.AutoCompletion() || s.DropDown()) s.setButton(Eingabemodus && s.DropDown());
            if (Eingabemodus && s.Caption() == QStringLiteral("Buchungstext")) {
                s.setButton(s.DropDown() != nullptr);
                s.setAutoCompletion(!o.BuchungstextohneAutoFüll);
            }
        }
        // Has to follow the loop, which would otherwise let the cursor into this column during
        // entry if it is visible and not locked.
        if (ui::Column* b = g.Columns().Item(QStringLiteral("Bestand"))) b->setAllowFocus(false);
        // 8
        g.setAllowUpdate(Eingabemodus);
        g.setMarqueeStyle(Eingabemodus ? ui::dbgFloatingEditor : ui::dbgHighlightRow);
        // 9
        SSDBData1->setEnabled(Ansicht);
        if (Ansicht) {
            SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
        } else {
            SSDBData1->setCaptionFeld(QString());
            // The caption field is emptied first, as a fixed text takes the place of the record's
            // Buchungstext here.
            SSDBData1->setCaption(NeueBuchung ? QStringLiteral("Neue Buchung eingeben") : QStringLiteral("Vorhandene Buchung ändern"));
        }
        // 10
        Zeitraum->setEnabled(Ansicht);
        Finanzkonto->setEnabled(Ansicht);
        ElasticOne1[2]->setEnabled(Ansicht);
        // During entry the Tab key passes this field by, while a mouse click still reaches it.
        Beleghoch->setFocusPolicy(Ansicht ? Qt::StrongFocus : Qt::ClickFocus);
        // 11
        BelegkreislaufVerwalten(false);
        // 12
        if (Eingabemodus) {
            // Entry starts in the leftmost column in view; a negative LeftCol leaves the cursor
            // where it is.
            const int links = g.LeftCol();
            if (links >= 0) g.setCol(links);
            g.setFocus();
            if (const ui::Column* s = g.Columns().Item(g.Col()))
                Hilfetext(QStringLiteral("Eingabe Spalte: ") + s->Caption());
        }
    } catch (const vb::Fehler&) {
        // 13: a failing step of the switch is skipped
    }
}

// Fills the two account lists and the two template lists, each in a try of its own, so that a
// failure in one does not keep the others from loading.
void BuchungsTabelle::auswahllistenLaden() {
    const ProgrammOptionen& o = Optionen();
    struct Liste {
        ui::TDBDropDown* liste;
        ui::Datensteuerung* daten;
        // Pointers to the window's own sort members: the layout and column steps work on the same
        // values the query reads.
        QString* sortFeld;
        QString* sortRichtung;
        QString layout;
        int16_t art;
        // A function instead of a finished text, so that the statement is put together only after
        // ListenlayoutLaden has had the sort members in hand.
        std::function<QString()> abfrage;
    };
    const auto vorlagen = [this](size_t i) {
        return [this, i] {
            return QStringLiteral("SELECT * FROM Buchungsvorlagen ") + QStringLiteral(" ORDER BY ") + VorlagenSortfeld[i] +
                   u' ' + VorlagenSortrichtung[i];
        };
    };
    // The defaults must stand before the loop, which takes each list's cell column from them.
    KontenSortfeld[1] = KontenSortfeld[2] = QStringLiteral("KontoNr");
    KontenSortrichtung[1] = KontenSortrichtung[2] = QStringLiteral("ASC");
    VorlagenSortfeld[0] = QStringLiteral("Nr");
    VorlagenSortfeld[1] = QStringLiteral("Buchungstext");
    VorlagenSortrichtung[0] = VorlagenSortrichtung[1] = QStringLiteral("ASC");
    const std::array<Liste, 4> listen{{
        {Konto[1], Data2[1], &KontenSortfeld[1], &KontenSortrichtung[1], QStringLiteral("KontenSuchlisteBuchungstabelle1"), 1,
         [this] { return KontenAuswahlSql(1, KontenSortfeld[1], KontenSortrichtung[1], false, true); }},
        {Konto[2], Data2[2], &KontenSortfeld[2], &KontenSortrichtung[2], QStringLiteral("KontenSuchlisteBuchungstabelle2"), 1,
         [this] { return KontenAuswahlSql(2, KontenSortfeld[2], KontenSortrichtung[2], false, true); }},
        {Vorlage[0], Data2[3], &VorlagenSortfeld[0], &VorlagenSortrichtung[0], QStringLiteral("VorlagenSuchlisteBuchungstabelle0"), 3,
         vorlagen(0)},
        {Vorlage[1], Data2[4], &VorlagenSortfeld[1], &VorlagenSortrichtung[1], QStringLiteral("VorlagenSuchlisteBuchungstabelle1"), 3,
         vorlagen(1)},
    }};
    for (const Liste& l : listen) {
        ui::TDBDropDown& d = *l.liste;
        // Copied before the layout is loaded. Even if the layout brought another sort field, the
        // first template list would still show and bind "Nr".
        const QString zellfeld = *l.sortFeld;  // the column the cell shows
        try {
            const bool neu = ListenlayoutLaden(d, l.layout, *l.sortFeld, *l.sortRichtung);
            // Source and read-only state are set first, because Refresh opens the recordset with
            // them.
            l.daten->Database = datenbank();
            l.daten->RecordSource = l.abfrage();
            l.daten->ReadOnly = true;
            l.daten->Refresh();
            ++m_listenladevorgaenge;
            d.setRowSource(l.daten);
            dao::Recordset rs = l.daten->Recordset();
            // The columns are set up only if ListenlayoutLaden returned true and there is an open
            // recordset to take them from.
            if (neu && rs.istOffen()) {
                ListenSpaltenziel ziel(d, false, [this] { return TDBGrid1->Breite(); });
                GridSpaltenEinrichten(l.art, rs, ziel, *l.sortFeld, *l.sortRichtung, false, false);
            }
            d.setListField(zellfeld);
            d.setBoundColumn(zellfeld);
            // List sizing: the visible columns' width, cut to the grid's;
            // up to MaximalZeilenSuchlisten rows and a half.
            d.setAlternatingRowStyle(!o.TabellenOhneZebramuster);
            d.setScrollTrack(true);
            const long zeilen = ListenzeilenLaden(d, rs);
            double breite = 350;
            for (int i = 0; i < d.Columns().Count(); ++i)
                if (d.Columns(i).Visible()) breite += d.Columns(i).Width();
            d.setBreite(std::min(breite, TDBGrid1->Breite()));
            // 40 rows with a limit of 15 give 15 and a height of 17.5 rows; 4 rows give 6.5. A
            // negative limit counts as 0.
            const long sichtbar = std::min<long>(zeilen, std::max<int>(0, o.MaximalZeilenSuchlisten));
            d.setHoehe((static_cast<double>(sichtbar) + 2.5) * d.RowHeight());
        } catch (const vb::Fehler&) {
            // the list stays empty: the column offers no choices
        }
    }
}

// With alle set, every tool is enabled and shown, except that Korrektur is not made visible while
// LöschsperreStammdaten is on. Otherwise visibility stays as it is and only the enabled state
// changes.
void BuchungsTabelle::WerkzeugeFreigeben(bool alle) {
    if (!Symbolleistenband) return;
    const bool zeilen = alle || journalHatZeilen();
    const bool konto = !Finanzkontonummer().isEmpty();
    for (int i = 0; i < Symbolleistenband->ToolAnzahl(); ++i) {
        ui::Tool* t = Symbolleistenband->ToolAt(i);
        const QString& n = t->Name();
        if (alle) {
            if (n != QStringLiteral("Korrektur") || !Optionen().LöschsperreStammdaten) t->setVisible(true);
            t->setEnabled(true);
            continue;
        }
        // These tools do not depend on the journal's contents and keep their state.
        if (n.isEmpty() || n == QStringLiteral("Schließen") || n == QStringLiteral("Optionen") || n == QStringLiteral("Suchen"))
            continue;
        // An account without bookings allows Neu but none of the tools that need rows. After a
        // failed query Neu is disabled as well.
        t->setEnabled(n == QStringLiteral("Neu") ? konto && !AbfrageFehlerhaft : zeilen);
    }
    BuchungsinfoAnzeigen();
}
