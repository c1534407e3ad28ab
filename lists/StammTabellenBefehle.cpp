// The list window's toolbar: the one click handler of all tools, and the
// tools that change what the list shows or change the client's data
// (year, marking, renumbering, deleting invoices).
#include <QApplication>
#include <QPointer>

#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/Fensterhilfen.h"
#include "framework/MenuBar.h"
#include "lists/Dauerbuchungenbuchen.h"
#include "lists/Listenbearbeitung.h"
#include "lists/StammTabellen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Rohsql.h"
#include "reports/GrafikAufruf.h"
#include "core/Hilfsfunktionen.h"

namespace {

// Runs the list window's toolbar commands. Clicks, and calls by tool name through werkzeug, pass
// through ActiveBar21_ToolClick, which checks that the tool may run, sets the busy flag m_befehl
// and hands over to one method per command. The commands that change data work on the marked grid
// rows: they collect keys or row numbers first, hand these to a function that does the writing,
// and then report the result. Because a command can let the window be closed while it runs, the
// handler checks that the window still exists before touching it again.
QString fenstertitel(const StammTabellen& f) { return QStringLiteral("Taldrin / ") + f.Caption(); }

}  // namespace

// Five tools depend on a hook that has to be set; while it is empty the click handler ignores the
// tool. Every other name counts as available here, so a new tool that needs a hook must be added
// to this list.
bool StammTabellen::WerkzeugVerfuegbar(const QString& name) {
    if (name == QStringLiteral("Export")) return bool(DateiExportZeigen);
    if (name == QStringLiteral("EMail")) return bool(EmailVersandZeigen);
    if (name == QStringLiteral("Belegdruck")) return bool(BuchungsbelegDruckenAufrufen);
    if (name == QStringLiteral("Kontoblatt")) return bool(KontoblattZeigen);
    if (name == QStringLiteral("Grafik")) return bool(GrafikfensterOeffnen);
    return true;
}

// Starts a tool by name through the click handler, so the busy flag and the visible, enabled and
// hook checks apply exactly as for a mouse click. A missing toolbar or an unknown name does
// nothing. The name is read as UTF-8, which matters for names such as "Löschen".
void StammTabellen::werkzeug(const char* name) {
    if (!Werkzeugband) return;
    if (ui::Tool* t = Werkzeugband->ToolNamens(QString::fromUtf8(name))) ActiveBar21_ToolClick(*t);
}

void StammTabellen::ActiveBar21_ToolClick(ui::Tool& Tool) {
    // A command yields to the message loop; a click meanwhile is dropped
    // rather than run inside the command.
    if (m_befehl) return;
    if (!Tool.Visible() || !Tool.Enabled()) return;
    // The name is copied once, and the command chain below compares only this copy and no longer
    // touches the tool object.
    const QString n = Tool.Name();
    if (!WerkzeugVerfuegbar(n)) return;
    // Closing is handled before the busy flag is set, and the handler returns at once without
    // using a member after the unload.
    if (n == QStringLiteral("Schließen")) {
        Entladen();
        return;
    }
    // Turns null if the window is destroyed while the command runs; the last line of the handler
    // depends on it.
    QPointer<StammTabellen> selbst(this);
    m_befehl = true;
    // Every command starts with a single empty entry at index 0. The print command appends the
    // marked rows behind it, so real bookmarks begin at index 1.
    Lesezeichen.assign(1, dao::Lesezeichen());
    vb::SchrittUebergehen([&] {
        if (n == QStringLiteral("Jahr + 1") || n == QStringLiteral("Jahr - 1")) {
            // Steps the year by one in either direction, for example 2024 to 2025 or 2023. The
            // cast is needed because the sum is computed as int while the field is 16 bits wide.
            liste.Listenjahr = int16_t(liste.Listenjahr + (n == QStringLiteral("Jahr + 1") ? 1 : -1));
            // For this kind the period is loaded again after the year has changed and before the
            // rows are selected, so the selection does not run with the period of the old year.
            if (liste.Listenart == listenart::Sammelbeleg) PeriodeLaden();
            DatenSelektieren();
        } else if (n == QStringLiteral("Markieren ein") || n == QStringLiteral("Markieren aus")) {
            markieren(n == QStringLiteral("Markieren ein"));
        } else if (n == QStringLiteral("Hochzählen")) {
            hochzaehlen();
        } else if (n == QStringLiteral("Buchen")) {
            // In any other kind of list the click on this tool ends without effect.
            if (liste.Listenart == listenart::Dauerbuchungen) dauerbuchungenBuchen();
        } else if (n == QStringLiteral("Löschen")) {
            rechnungenLoeschen();
        } else if (n == QStringLiteral("Suchen")) {
            suchen();
        } else if (n == QStringLiteral("Export")) {
            exportieren();
        } else if (n == QStringLiteral("Belegdruck")) {
            belegdruck();
        } else if (n == QStringLiteral("Grafik")) {
            grafik();
        } else if (n == QStringLiteral("Drucken")) {
            drucken();
        } else if (n == QStringLiteral("DruckenTabelle")) {
            tabelleDrucken();
        } else if (n == QStringLiteral("Kontoblatt")) {
            kontoblatt();
        } else if (n == QStringLiteral("EMail")) {
            email();
        }
    });
    // Writing the flag after the window is gone would hit freed memory. If the window lives, this
    // line is what lets the toolbar accept the next click.
    if (selbst) m_befehl = false;
}

// Marks or unmarks the rows of the two kinds that have marking commands. Marks that already exist
// are cleared whichever of the two tools was clicked; rows are added only if none was marked and
// ein is true.
void StammTabellen::markieren(bool ein) {
    using namespace listenart;
    const int16_t art = liste.Listenart;
    // One kind marks rows of the recordset grid, the other rows of the array grid. For other kinds
    // the method leaves before the pointer changes to an hourglass.
    ui::TDBGrid* grid = art == Hochzaehlautomatik ? TDBGrid1 : art == Dauerbuchungen ? TDBGrid2 : nullptr;
    if (!grid) return;
    QPointer<StammTabellen> selbst(this);
    ui::MousePointerSetzen(ui::vbHourglass);
    ui::GridSelBookmarks& marken = grid->SelBookmarks();
    if (marken.Count() > 0) {
        marken.Clear();
    } else if (ein && art == Hochzaehlautomatik) {
        vb::SchrittUebergehen([&] {
            // A clone has its own current record, so walking through it does not move the row
            // shown in the grid, while its bookmarks stay valid for the original recordset.
            dao::Recordset kopie = Data1->Recordset().Clone();
            // Bof and Eof are both true only for an empty recordset, where MoveFirst would raise
            // an error.
            if (!(kopie.Bof() && kopie.Eof())) kopie.MoveFirst();
            long n = 0;
            while (!kopie.Eof()) {
                marken.Add(kopie.Bookmark());
                ++n;
                // Yields at rows 1, 501, 1001 and so on to keep the window responsive. The user
                // may close it meanwhile, hence the check right after; marken belongs to the grid
                // and must not be used then.
                if (n % 500 == 1) {
                    ui::DoEvents();
                    if (!selbst) return;
                }
                // Asks at rows 10001, 20001 and so on, naming 10000 or 20000 in the text. Any
                // answer but yes stops the loop and keeps the marks made so far.
                if (n % 10000 == 1 && n > 1 &&
                    Meldung(QStringLiteral("Es sind bereits ") + QString::number(n - 1) +
                                QStringLiteral(" Datensätze markiert. Soll weiter markiert werden?"),
                            knopf::vbYesNo | knopf::vbQuestion) != knopf::vbYes)
                    break;
                kopie.MoveNext();
            }
            kopie.Close();
        });
        // The return inside the lambda leaves only the lambda, so the check is repeated before
        // grid is used below.
        if (!selbst) return;
    } else if (ein && art == Dauerbuchungen) {
        vb::SchrittUebergehen([&] {
            ui::TabellenArray* t = Auswertung ? Auswertung->Tabelle() : nullptr;
            if (!t) return;
            // Array rows have no database bookmark, so one is made from the row number.
            // dauerbuchungenBuchen turns it back with ArrayZeile. Both bounds are inclusive.
            for (long z = t->LowerBound(1); z <= t->UpperBound(1); ++z) marken.Add(ui::ArrayLesezeichen(z));
        });
    }
    vb::SchrittUebergehen([&] { grid->Refresh(); });
    ui::MousePointerSetzen(ui::vbDefault);
}

// Gives the marked journal entries consecutive document numbers from the entered start number. It
// works in three stages: read the keys of the marked rows, plan all numbers, then write them. A
// failure in the first two stages ends the method before anything is written.
void StammTabellen::hochzaehlen() {
    const QString titel = fenstertitel(*this);
    ui::GridSelBookmarks& marken = TDBGrid1->SelBookmarks();
    if (marken.Count() == 0) {
        Meldung(QStringLiteral("Es sind noch keine Buchungen zum Hochzählen markiert!\r\r"
                               "Bitte erst einzelne Buchungen durch Mausklick auf den\r"
                               "linken Rand markieren oder per 'Markieren ein' alle\r"
                               "angezeigten Buchungen markieren."),
                knopf::vbExclamation, titel);
        return;
    }
    const QString start = StartbelegNr->Text().trimmed();
    if (start.isEmpty()) {
        Meldung(QStringLiteral("Es ist noch keine Startbelegnummer eingegeben!\r\rBitte ergänzen Sie die Eingabe!"),
                knopf::vbExclamation);
        StartbelegNr->setFocus();
        return;
    }
    // Taken once and used for the question, for reading and for planning, so the list of keys and
    // the list of numbers have the same length.
    const int anzahl = marken.Count();
    if (Meldung(QStringLiteral("Es sind momentan ") + QString::number(anzahl) +
                    QStringLiteral(" Buchungen markiert.\r\rSollen diese Buchungen jetzt hochgezählt werden?"),
                knopf::vbYesNo | knopf::vbQuestion, titel) != knopf::vbYes)
        return;
    ui::MousePointerSetzen(ui::vbHourglass);

    // every number is worked out before the first one is written
    std::vector<int32_t> lfdNr;
    lfdNr.reserve(size_t(anzahl));
    int feldgroesse = 0;
    try {
        dao::Recordset kopie = Data1->Recordset().Clone();
        for (int i = 0; i < anzahl; ++i) {
            // Bookmarks from the grid can be used in the clone, which is what leads from a mark to
            // its LfdNr.
            kopie.SetBookmark(marken.Item(i));
            lfdNr.push_back(vb::CLng(kopie.Wert(QStringLiteral("LfdNr"))));
        }
        kopie.Close();
        // The size of the database field, not that of the entry field, limits how long a planned
        // number may get.
        feldgroesse = int(datenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Belegnummer")).Size());
    } catch (const vb::Fehler& f) {
        ui::MousePointerSetzen(ui::vbDefault);
        Meldung(QStringLiteral("Die markierten Buchungen konnten nicht gelesen werden. Es wurde keine Belegnummer "
                               "geändert.\r\rNr: ") +
                    QString::number(f.Nummer()) + QStringLiteral("\rBeschreibung: ") + f.Beschreibung(),
                knopf::vbExclamation, titel);
        return;
    }
    std::vector<QString> nummern;
    QString naechste, ueberlauf;
    // Fills nummern with the numbers to write and naechste with the one offered afterwards. If the
    // numbers outgrow the field it returns false, and ueberlauf holds the last number that the
    // message names.
    if (!BelegnummernPlanen(start, anzahl, feldgroesse, nummern, naechste, ueberlauf)) {
        ui::MousePointerSetzen(ui::vbDefault);
        Meldung(QStringLiteral("Die Belegnummern der markierten Buchungen passen nicht in das Feld Belegnummer (") +
                    QString::number(feldgroesse) + QStringLiteral(" Zeichen): nach \"") + ueberlauf +
                    QStringLiteral("\" ist keine weitere Nummer möglich.\r\rEs wurde keine Belegnummer geändert."),
                knopf::vbExclamation, titel);
        return;
    }
    // The two vectors belong together by position: the key at index i gets the number at index i.
    const Hochzaehlergebnis e = BelegnummernSetzen(lfdNr, nummern, liste.Sperrmodus);
    vb::SchrittUebergehen([&] { TDBGrid1->Refresh(); });
    ui::MousePointerSetzen(ui::vbDefault);
    if (e.abgebrochen) {
        Meldung(QStringLiteral("Es wurde keine Belegnummer geändert.") +
                    (e.fehler.isEmpty() ? QString() : QStringLiteral("\r\r") + e.fehler),
                knopf::vbExclamation, titel);
        return;
    }
    // The check box that hochzaehlfelder labels "Belegkreislauf aktualisieren". The number circle
    // is touched only after the entries have been renumbered, and a failure here is reported
    // without taking the new numbers back.
    if (Mh3dCheck1[0]->Value() == 1) {
        // A negative circle is treated as circle 0.
        const int16_t kreis = std::max<int16_t>(0, AktiverMandant().AktuellerBelegkreislauf);
        vb::ErrObjekt fehler;
        if (!BelegkreislaufSetzen(kreis, nummern.back(), &fehler))
            Meldung(QStringLiteral("Die Belegnummern sind hochgezählt, der Belegkreislauf konnte aber nicht aktualisiert "
                                   "werden.\r\rNr: ") +
                        QString::number(fehler.Number) + QStringLiteral("\rBeschreibung: ") + fehler.Description,
                    knopf::vbExclamation, titel);
    }
    // The next free number goes into the entry field, so a second run continues where this one
    // ended.
    StartbelegNr->setText(naechste);
    const QString meldung = HochzaehlMeldung(e);
    if (!meldung.isEmpty()) Meldung(meldung, knopf::vbInformation, titel);
}

// Posts the marked recurring entries from the array behind TDBGrid2. Marks become row numbers,
// duplicate document numbers stop the run before posting, and afterwards the marks are cleared and
// the list is reloaded, whether posting succeeded or was aborted.
void StammTabellen::dauerbuchungenBuchen() {
    const QString titel = fenstertitel(*this);
    ui::GridSelBookmarks& marken = TDBGrid2->SelBookmarks();
    ui::TabellenArray* t = Auswertung ? Auswertung->Tabelle() : nullptr;
    if (marken.Count() == 0 || !t) {
        Meldung(QStringLiteral("Es sind noch keine Datensätze zum Buchen markiert!\r\r"
                               "Bitte erst einzelne Datensätze durch Mausklick auf den\r"
                               "linken Rand markieren oder per 'Markieren ein' alle\r"
                               "angezeigten Datensätze markieren."),
                knopf::vbExclamation, titel);
        return;
    }
    if (Meldung(QStringLiteral("Es sind momentan ") + QString::number(marken.Count()) +
                    QStringLiteral(" Datensätze markiert.\r\rSollen diese jetzt verbucht werden?"),
                knopf::vbYesNo | knopf::vbQuestion, titel) != knopf::vbYes)
        return;
    std::vector<long> zeilen;
    for (int i = 0; i < marken.Count(); ++i) {
        long z = 0;
        // A mark that yields no row number, or one outside the array, is left out. With rows 1 to
        // 12, a mark for row 15 would not reach the posting.
        if (ui::ArrayZeile(marken.Item(i), z) && z >= t->LowerBound(1) && z <= t->UpperBound(1)) zeilen.push_back(z);
    }
    // Tested before the first posting, so a wrong start number can be corrected while nothing has
    // been written yet.
    const QString doppelt = DoppelteBelegnummer(*t, zeilen);
    if (!doppelt.isEmpty()) {
        Meldung(QStringLiteral("Die Belegnummer \"") + doppelt +
                    QStringLiteral("\" ist mehreren markierten Datensätzen zugeordnet.\r\r"
                                   "Bitte die Startbelegnummer prüfen. Es wurde nichts gebucht."),
                knopf::vbExclamation, titel);
        return;
    }
    ui::MousePointerSetzen(ui::vbHourglass);
    const Dauerbuchungsergebnis e = DauerbuchungenBuchen(*t, zeilen, StartbelegNr->Text());
    if (e.abgebrochen) {
        ui::MousePointerSetzen(ui::vbDefault);
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Bei der automatischen Verbuchung sind Fehler aufgetreten!"),
                                     e.fehler.Number, e.fehler.Description),
                0);
    } else {
        // Without a new entry or an assigned number there is nothing to record, and the start
        // number stays as it was.
        if (e.erzeugt > 0 && !e.hoechsteNummer.isEmpty()) {
            if (Mh3dCheck1[0]->Value() == 1) {
                const int16_t kreis = std::max<int16_t>(0, AktiverMandant().AktuellerBelegkreislauf);
                vb::ErrObjekt fehler;
                if (!BelegnummerVermerken(kreis, e.hoechsteNummer, &fehler))
                    Meldung(rohsql::Fehlerzeilen(QStringLiteral("Die Buchungen sind erzeugt, der Belegkreislauf konnte aber "
                                                                "nicht aktualisiert werden."),
                                                 fehler.Number, fehler.Description),
                            knopf::vbExclamation, titel);
            }
            vb::SchrittUebergehen([&] {
                vb::Variant naechste(e.hoechsteNummer);
                bool zuLang = false;
                // Counts the variant up in place, limited to the length of the entry field. If the
                // next number would be too long, the field is emptied so that no cut-off number is
                // offered.
                WertHochzaehlen(naechste, StartbelegNr->MaxLength(), &zuLang);
                StartbelegNr->setText(zuLang ? QString() : vb::CStr(naechste));
            });
        }
        ui::MousePointerSetzen(ui::vbDefault);
        Meldung(DauerbuchungsMeldung(Caption(), e), 0);
    }
    // The marks stand for row positions in the array. After the reload the same position may hold
    // another record, so they are dropped first.
    vb::SchrittUebergehen([&] { marken.Clear(); });
    DatenSelektieren();
}

// This button does not go through the toolbar handler and therefore tests the busy flag itself.
// The question has No as its default button, so pressing Enter by mistake resets nothing. The list
// is reloaded after success and after failure.
void StammTabellen::Command1_Click() {
    if (liste.Listenart != listenart::Dauerbuchungen || m_befehl) return;
    if (Meldung(QStringLiteral("Sollen die Dauerbuchungen für eine erneute Benutzung\rzurückgesetzt werden?\r\r"
                               "Nach einem Jahreswechsel ist z.B. diese Aktion notwendig."),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2,
                QStringLiteral("Dauerbuchungen zurücksetzen")) != knopf::vbYes)
        return;
    ui::MousePointerSetzen(ui::vbHourglass);
    vb::ErrObjekt fehler;
    const bool ok = DauerbuchungenZuruecksetzen(fehler);
    ui::MousePointerSetzen(ui::vbDefault);
    if (!ok)
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Bei der Rücksetzung der Dauerbuchungen sind Fehler aufgetreten!"),
                                     fehler.Number, fehler.Description),
                0);
    DatenSelektieren();
}

// Deletes the marked invoices. It first turns the marks into invoice numbers, because the deletion
// works with numbers and not with grid rows, and clears the marks before the reload replaces the
// rows they point to.
void StammTabellen::rechnungenLoeschen() {
    const QString titel = fenstertitel(*this);
    // customising can show the tool again: the same checks as the invoice window
    if (!StammdatenLöschenErlaubt() || !BenutzerrechtPruefen(81)) return;
    ui::GridSelBookmarks& marken = TDBGrid1->SelBookmarks();
    if (marken.Count() == 0) {
        Meldung(QStringLiteral("Es sind noch keine Rechnungen zum Löschen markiert!\r\r"
                               "Bitte erst einzelne Datensätze durch Mausklick auf den\r"
                               "linken Rand markieren. Dazu muss die Option 'Selektivdruck'\r"
                               "eingeschaltet sein."),
                knopf::vbExclamation, titel);
        return;
    }
    if (Meldung(QStringLiteral("Es sind momentan ") + QString::number(marken.Count()) +
                    QStringLiteral(" Rechnungen markiert.\r\rSollen diese jetzt gelöscht werden?"),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2, titel) != knopf::vbYes)
        return;
    std::vector<int32_t> nummern;
    vb::SchrittUebergehen([&] {
        dao::Recordset kopie = Data1->Recordset().Clone();
        for (int i = 0; i < marken.Count(); ++i) {
            // Each mark is read in a step of its own, inside the step that covers the whole clone.
            vb::SchrittUebergehen([&] {
                kopie.SetBookmark(marken.Item(i));
                nummern.push_back(vb::CLng(kopie.Wert(QStringLiteral("RgNr"))));
            });
        }
        kopie.Close();
    });
    const Loeschergebnis e = RechnungenLoeschen(nummern, liste.Sperrmodus);
    vb::SchrittUebergehen([&] { marken.Clear(); });
    DatenSelektieren();
    const QString meldung = LoeschMeldung(e);
    // An empty text means there is nothing to report, and no box appears.
    if (!meldung.isEmpty()) Meldung(meldung, knopf::vbInformation, titel);
}
