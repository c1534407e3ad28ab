// Browse and edit mode of the invoice window, the availability of its
// commands, the right-click menu, the public entry points and the store of
// the header.

#include <QApplication>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "button/QXXPButton.h"
#include "platform/vb/Konvertierung.h"

namespace {

// An unknown name is entered as true, the same default flagLesen uses. The reference points into
// the vector, so it must be used before another name is added.
bool& flagVon(std::vector<std::pair<QString, bool>>& flags, const QString& name) {
    for (auto& [n, f] : flags)
        if (n == name) return f;
    flags.emplace_back(name, true);
    return flags.back().second;
}

// Reads without adding an entry: a tool nobody has set a flag for counts as free.
bool flagLesen(const std::vector<std::pair<QString, bool>>& flags, const QString& name) {
    for (const auto& [n, f] : flags)
        if (n == name) return f;
    return true;
}

bool immerVerfuegbar(const QString& n) {
    return n == QStringLiteral("Neu") || n == QStringLiteral("Suchen") || n == QStringLiteral("Schließen") ||
           n == QStringLiteral("Optionen");
}

// A tool whose window the program has not set up stays disabled.
bool fensterDa(const QString& n) {
    if (n == QStringLiteral("Kunde")) return bool(RechnungKundeZeigen);
    if (n == QStringLiteral("Optionen")) return bool(RechnungOptionenZeigen);
    if (n == QStringLiteral("EMail")) return bool(EmailVersandZeigen);
    if (n == QStringLiteral("Drucken")) return bool(RechnungReportAusgeben);
    return true;
}

const QString kBearbeitet = QStringLiteral("In der Rechnungsmaske wird gerade eine Rechnung bearbeitet!\r"
                                           "Bitte erst die Bearbeitung abschließen.");

}  // namespace

ui::Tool* Rechnung::Werkzeug(const QString& name) const { return Werkzeugband ? Werkzeugband->ToolNamens(name) : nullptr; }

bool Rechnung::datenFlag(const QString& name) const { return flagLesen(m_datenFlags, name); }

// False also when there is no tool band or no tool of that name.
bool Rechnung::WerkzeugFrei(const QString& name) const {
    const ui::Tool* t = Werkzeug(name);
    return t && t->Visible() && t->Enabled();
}

void Rechnung::flagsAnwenden() {
    if (!Werkzeugband) return;
    for (int i = 0; i < Werkzeugband->ToolAnzahl(); ++i) {
        ui::Tool* t = Werkzeugband->ToolAt(i);
        if (t->Name().isEmpty()) continue;
        // Three independent conditions must agree: the mode, the data and the window behind the
        // tool. While an invoice is edited, Drucken is off by its mode flag although its data flag
        // stays true, so neither side has to know the other's state.
        t->setEnabled(flagLesen(m_modusFlags, t->Name()) && flagLesen(m_datenFlags, t->Name()) && fensterDa(t->Name()));
    }
}

bool Rechnung::HatRechnungen() const {
    bool ja = false;
    vb::FehlerUebergehen([&] {
        const dao::Recordset rs = Data1->Recordset();
        // Bof and Eof together mean an empty recordset. A closed one, or an error while asking,
        // also counts as no invoices.
        ja = rs.istOffen() && !(rs.Bof() && rs.Eof());
    });
    return ja;
}

void Rechnung::EingabemodusSetzen(bool Sperren, bool neuanlage) {
    // 1, 2
    if (Werkzeugband) {
        // On entering edit mode each slot starts as 1, meaning nothing saved; the loop then stores
        // -1 for a free tool and 0 for a disabled one. Leaving edit mode restores from these
        // slots. Each call with false needs one with true after it: a second false in a row would
        // save the flags already cleared.
        if (!Sperren) WerkzeugFreigaben.assign(static_cast<size_t>(Werkzeugband->ToolAnzahl()) + 1, 1);
        for (int i = 0; i < Werkzeugband->ToolAnzahl(); ++i) {
            ui::Tool* t = Werkzeugband->ToolAt(i);
            const QString& n = t->Name();
            if (n.isEmpty()) continue;
            // Neu and Schließen keep their flags in both modes and change only their texts, since
            // during editing they serve as save and cancel.
            if (n == QStringLiteral("Neu")) {
                t->setCaption(Sperren ? QStringLiteral("Neu<F9>") : QStringLiteral("Speichern<F9>"));
                t->setToolTipText(Sperren ? QStringLiteral("Neuen Datensatz eingeben") : QStringLiteral("Aktuellen Datensatz speichern"));
            } else if (n == QStringLiteral("Schließen")) {
                t->setCaption(Sperren ? QStringLiteral("Schließen") : QStringLiteral("Abbruch"));
                t->setToolTipText(Sperren ? QStringLiteral("Arbeitsfenster schließen")
                                          : QStringLiteral("Eingabe abbrechen ohne speichern"));
            } else if (!Sperren) {
                const size_t id = static_cast<size_t>(std::max(0, i));
                // The flag has to be read before the next line clears it. Slots go by tool
                // position, so the order of the tools must not change until edit mode ends.
                if (id < WerkzeugFreigaben.size()) WerkzeugFreigaben[id] = flagLesen(m_modusFlags, n) ? -1 : 0;
                flagVon(m_modusFlags, n) = false;
            } else {
                const size_t id = static_cast<size_t>(std::max(0, i));
                // A slot still at 1 leaves the flag alone. A tool that was free has -1 and becomes
                // free again, one that was disabled has 0 and stays disabled.
                if (id < WerkzeugFreigaben.size() && WerkzeugFreigaben[id] != 1)
                    flagVon(m_modusFlags, n) = WerkzeugFreigaben[id] != 0;
            }
        }
        flagsAnwenden();
        // 3
        ActiveBar21->RecalcLayout();
    }
    // 4
    Neuanlage = neuanlage;
    // NurZahlung survives only the opening of an existing invoice for editing, so a caller who
    // wants the payment alone must set it before this call.
    if (Sperren || neuanlage) NurZahlung = false;
    m_hauptpreise.clear();
    Eingabemodus = !Sperren;
    // Asked only now, after Neuanlage, NurZahlung and Eingabemodus have their new values; the grid
    // and the buttons below depend on the answer.
    const bool zeilen = PositionenOffen();
    // 5
    DatenfelderSperren(this, Sperren || NurZahlung);
    // 6
    ui::TDBGrid& g = *TDBGrid1;
    vb::FehlerUebergehen([&] {
        g.setAllowAddNew(zeilen);
        g.setAllowDelete(zeilen);
        g.setAllowUpdate(zeilen);
        for (int i = 0; i < g.Columns().Count(); ++i) {
            ui::Column& c = g.Columns(i);
            if (!c.Visible()) continue;
            const bool zeile = c.DataField().compare(QStringLiteral("Zeile"), Qt::CaseInsensitive) == 0;
            // The line number column stays visible but cannot be entered, even while the lines are
            // open.
            c.setAllowFocus(zeilen && !zeile);
            if (c.DropDown()) c.setButton(zeilen);
        }
        g.setMarqueeStyle(zeilen ? ui::dbgFloatingEditor : ui::dbgHighlightRow);
    });
    // 7
    if (zeilen && !Neuanlage) {
        // Editing an existing invoice starts on its first line in the article column; without
        // lines only the column is set.
        vb::FehlerUebergehen([&] {
            if (g.Zeilenzahl() > 0) g.setAktuelleZeile(0);
            if (ui::Column* a = g.Columns().Item(QStringLiteral("ArtikelNr"))) g.setCol(a->ColIndex());
        });
    }
    // 8
    vb::FehlerUebergehen([&] { g.Refresh(); });
    // 9: the totals are computed from the lines; only the payment is typed
    TDBText1[1]->setEnabled(zeilen);
    SSDBOptSet1[1]->setEnabled(!NurZahlung);
    Mh3dCheck1[3]->setEnabled(false);
    // Browsing is shut while editing, so the navigator cannot move off the record being changed.
    SSDBData1->setEnabled(!Eingabemodus);
    for (QWidget* k : {static_cast<QWidget*>(Command1[0]), static_cast<QWidget*>(Command1[1])}) k->setEnabled(zeilen);
    // With the payment alone open, the fields from index 3 on are usable and 0 to 2 are not.
    for (size_t i = 0; i < TDBNumber1.size(); ++i) TDBNumber1[i]->setEnabled(zeilen || (NurZahlung && i >= 3));
    // 10
    if (Sperren) {
        SSDBData1->setCaption(QStringLiteral("Blättern in den Rechnungen"));
        TDBText1[1]->setText(QString());
        TDBGrid1->setFocus();
    } else {
        WechselkursPrüfen();
        m_währung = Währung->Text().trimmed();
        // The focus is set after the enabling above, because Qt gives none to a disabled widget.
        if (NurZahlung) TDBNumber1[3]->setFocus();
        else Kunde->setFocus();
        SSDBData1->setCaption(Neuanlage ? QStringLiteral("Neue Rechnung eingeben") : QStringLiteral("Vorhandene Rechnung ändern"));
    }
    // 11
    ElasticOne1->update();
}

void Rechnung::SymbolleisteFreigeben(bool Alle) {
    const bool vorhanden = Alle || HatRechnungen();
    if (!Werkzeugband) return;
    for (int i = 0; i < Werkzeugband->ToolAnzahl(); ++i) {
        const QString n = Werkzeugband->ToolAt(i)->Name();
        if (n.isEmpty()) continue;
        // Without invoices this turns off Drucken or Ändern, for instance, while Neu and Suchen
        // keep their flags. Alle then sets both kinds of flag to true, whatever the mode.
        if (!immerVerfuegbar(n)) flagVon(m_datenFlags, n) = vorhanden;
        if (Alle) {
            flagVon(m_datenFlags, n) = true;
            flagVon(m_modusFlags, n) = true;
        }
    }
    flagsAnwenden();
}

// --- right-click menu --------------------------------------------------------------

QStringList Rechnung::KontextmenüEinträge() const {
    if (Eingabemodus)
        return {QStringLiteral("Rechnung speichern;Neu"), QStringLiteral("Eingabe abbrechen ohne speichern;Schließen"), QString(),
                QStringLiteral("Zurück;Ende")};
    const bool versteckt = Werkzeugband && !Werkzeugband->Visible();
    // The positions are the choice numbers of KontextmenüAusführen, counted from 1 with the empty
    // separators included: Drucken is 1, Suchen 3, Löschen 7, Speicherfeld 11. An entry put in or
    // taken out here means renumbering the cases there.
    return {QStringLiteral("Drucken;Drucken"),
            QString(),
            QStringLiteral("Suchmenü aufrufen;Suchen"),
            QStringLiteral("Suche ausschalten"),
            QStringLiteral("Symbolleiste ausblenden;;;") + (versteckt ? u'1' : u'0'),
            QString(),
            QStringLiteral("Rechnung löschen;Löschen;") + (HatRechnungen() ? QString() : QStringLiteral("1")),
            QStringLiteral("Neue Rechnung erstellen;Neu"),
            QStringLiteral("Rechnung ändern;Ändern"),
            QString(),
            QStringLiteral("Speicherfeld: ") + (Speicherfeld.isEmpty() ? QStringLiteral("Nicht eingestellt") : Speicherfeld)};
}

void Rechnung::KontextmenüAusführen(int wahl) {
    if (Eingabemodus) {
        if (wahl == 1) WerkzeugAusführen(QStringLiteral("Neu"));
        if (wahl == 2) WerkzeugAusführen(QStringLiteral("Schließen"));
        // The menu of the edit mode has its own numbering; its last entry, 4, just closes the
        // menu.
        return;
    }
    switch (wahl) {
    case 1: WerkzeugAusführen(QStringLiteral("Drucken")); break;
    case 3: WerkzeugAusführen(QStringLiteral("Suchen")); break;
    case 4:
        SuchkriterienLoeschen(Suche);
        vb::FehlerUebergehen([&] {
            // Events are off while the recordset is reopened, and Data1_Reposition is then called
            // once by hand with events on again.
            EreignisseAktiv = false;
            rechnungenÖffnen();
            EreignisseAktiv = true;
            Data1_Reposition();
        });
        // Repeated because an error in reopening leaves the block before its own line that
        // switches the events on.
        EreignisseAktiv = true;
        SymbolleisteFreigeben(false);
        break;
    case 5:
        if (Werkzeugband) {
            Werkzeugband->setVisible(!Werkzeugband->Visible());
            ActiveBar21->RecalcLayout();
        }
        break;
    case 7: WerkzeugAusführen(QStringLiteral("Löschen")); break;
    case 8: WerkzeugAusführen(QStringLiteral("Neu")); break;
    case 9: WerkzeugAusführen(QStringLiteral("Ändern")); break;
    case 11: vb::FehlerUebergehen([&] { SpeicherfeldAuswahl(Data1->Recordset(), Speicherfeld); }); break;
    default: break;
    }
}

void Rechnung::RechnungKontextmenü() {
    if (!PopupAuswahlZeigen) return;
    const int16_t wahl = PopupAuswahlZeigen(KontextmenüEinträge(), true, this, QString(), 0, 0);
    KontextmenüAusführen(wahl);
}

// --- entry points -------------------------------------------------------------------

bool Rechnung::einstiegFrei() {
    // Outside calls are refused while an invoice is being edited, so they cannot replace it.
    // Otherwise the window is brought up and DoEvents lets it appear before the caller goes on.
    if (Eingabemodus) {
        Meldung(kBearbeitet, knopf::vbOKOnly);
        return false;
    }
    if (QWidget* rahmen = parentWidget()) rahmen->raise();
    show();
    ui::DoEvents();
    return true;
}

void Rechnung::KundenNr(int32_t nr) {
    if (!einstiegFrei()) return;
    // Neu means a new invoice only outside edit mode, inside it saves; einstiegFrei has ruled that
    // out.
    WerkzeugAusführen(QStringLiteral("Neu"));
    ui::DoEvents();
    // If no new invoice was started, the customer must not be written into the one being shown.
    if (!Eingabemodus) return;
    Kunde->setBoundText(QString::number(nr));
    Kunde->setDataChanged(true);
    // Called directly so that the search name, the payment term and the VAT liability follow the
    // customer number set from code.
    Kunde_ItemChange();
    TDBText1[2]->setFocus();
}

void Rechnung::SuchNr(int32_t nr) {
    if (!einstiegFrei()) return;
    vb::FehlerUebergehen([&] {
        // The search runs on a clone, so an unknown number leaves the shown invoice where it is; a
        // clone shares its bookmarks with the original.
        dao::Recordset k = Data1->Recordset().Clone();
        k.FindFirst(QStringLiteral("RgNr = ") + QString::number(nr));
        if (!k.NoMatch()) Data1->BookmarkSetzen(k.Bookmark());
    });
}

// --- the store of the header ------------------------------------------------------------

void Rechnung::Data1_Validate(int& Action, int& Save) {
    if (Action == ui::vbDataActionUnload || Action == ui::vbDataActionClose) {
        vb::FehlerUebergehen([&] {
            if (TDBGrid1->DataChanged()) TDBGrid1->Update();
        });
        // On closing, a typed grid line is still stored, but an unsaved header is dropped: for a
        // new invoice in any case, for an existing one while it is being edited.
        if (Neuanlage || (Save != 0 && Eingabemodus)) Save = 0;
        return;
    }
    if (Action != ui::vbDataActionUpdate) return;
    if (Save != 0) {
        // the invoice date
        if (EreignisseAktiv) {
            const vb::Variant d = TDBDate1[0]->Value();
            if (d.istNull() || d.istEmpty()) {
                Meldung(QStringLiteral("Das Rechnungsdatum ist noch nicht angegeben.\r\rBitte korrigieren Sie die Eingabe!"),
                        knopf::vbOKOnly);
                // Nothing has been written yet, and the edit mode stays on so that the date can be
                // entered.
                Save = 0;
                Action = ui::vbDataActionCancel;
                TDBDate1[0]->setFocus();
                return;
            }
        }
        // empty optional fields are stored as Null
        const auto nullSetzen = [&](QWidget* w) {
            const QString feld = ui::DataField(w);
            vb::FehlerUebergehen([&] {
                dao::Recordset rs = Data1->Recordset();
                // Edit is started only if none is running, so a new record or an edit under way is
                // carried on and several fields can be emptied in turn.
                if (rs.EditMode() == dao::dbEditNone) rs.Edit();
                rs.SetzeWert(feld, vb::Variant::Null());
            });
            // The control no longer counts as changed, so its empty content does not replace the
            // Null.
            ui::GebundenGeaendertSetzen(w, false);
        };
        // Of a booked invoice only the payment is written.
        if (EreignisseAktiv && !NurZahlung) {
            const vb::Variant l = TDBDate1[1]->Value();
            if (l.istNull() || l.istEmpty()) nullSetzen(TDBDate1[1]);
        }
        if (!NurZahlung && Kunde->Text().trimmed().isEmpty()) nullSetzen(Kunde);
        // Checked for a booked invoice too, as the payment is what is written there. A typed 0 is
        // a value and stays 0.
        const vb::Variant z = TDBNumber1[3]->Value();
        if (z.istNull() || z.istEmpty()) nullSetzen(TDBNumber1[3]);
    }
    // The line still being typed in the grid goes first; an error in it does not stop the header.
    vb::FehlerUebergehen([&] {
        if (TDBGrid1->DataChanged()) TDBGrid1->Update();
    });
    try {
        Data1->UpdateRecord();
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler beim Speichern der Daten!\rNr: ") + QString::number(e.Nummer()) +
                    QStringLiteral("\rBeschreibung: ") + e.Beschreibung(),
                knopf::vbInformation, Caption());
        // Gives up the pending edit, with the Nulls set above. Eingabemodus is untouched, so the
        // user can correct the input and save again.
        vb::FehlerUebergehen([&] {
            dao::Recordset rs = Data1->Recordset();
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        });
        Save = 0;
        Action = ui::vbDataActionCancel;
        return;
    }
    // UpdateRecord has already written the record, so the data control must not save it a second
    // time.
    Save = 0;
    // Only the state changes here; tools, locks and captions follow with EingabemodusSetzen(true).
    Eingabemodus = false;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        // After a new record is stored, DAO stays on the earlier one, so the position is moved to
        // the record just written.
        const dao::Lesezeichen lz = rs.LastModified();
        if (!lz.isEmpty()) rs.SetBookmark(lz);
    });
    EreignisseAktiv = true;
}
