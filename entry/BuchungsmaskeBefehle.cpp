// The booking mask's commands: new booking and its save, change, deletion
// and the repair of left-over placeholders, cancel, voucher print, search,
// options and history.

#include <QApplication>
#include <QLabel>

#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "entry/BuchungsHistorie.h"
#include "entry/BuchungsOptionen.h"
#include "entry/Buchungsbeleg.h"
#include "entry/Buchungsmaske.h"
#include "entry/MaskenlayoutText.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "platform/dao/SqlLauf.h"
#include "platform/ui/MsgBox.h"
#include "framework/MenuBar.h"
#include "framework/clsTDBCombo.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Historie.h"
#include "posting/Schluessel.h"

namespace {

// With a direct link the journal lies in the linked database, otherwise in the client's own. The
// choice is made anew on each call, so statements on the journal go through here.
dao::Database& journalDatenbank() {
    MandantZustand& m = AktiverMandant();
    return m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

void ereignisse() { AktuelleOberflaeche().Ereignisse(); }

// Builds the common error message: the heading, a blank line, then number and description on a
// line each.
QString fehlertext(const QString& kopf, const vb::Fehler& e) {
    return kopf + QStringLiteral("\r\rNr: ") + QString::number(e.Nummer()) + QStringLiteral("\rBeschreibung: ") + e.Beschreibung();
}

// The booking year's date with today's month and day; a day the year lacks
// rolls over (29 February becomes 1 March).
double vorgabedatum() {
    // Today is read once, so month and day belong to the same date even if the clock passes
    // midnight in between.
    const double heute = vb::Date();
    return vb::DateSerial(AktiverMandant().AktuellesBuchungsjahr, vb::Month(heute), vb::Day(heute));
}

// The helper of the same name in the display code has internal linkage, so it is defined again
// here.
bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }

// The Morbek file of the link is read only on this machine.
bool schreibenGesperrt() {
    if (!(AktiverMandant().Direktverbindung && DirektDatenbankNurLesen)) return false;
    Meldung(QStringLiteral("Die verknüpfte Datenbank kann auf diesem Rechner nur gelesen werden!\r\r"
                           "Buchungen können daher nicht erfasst, geändert oder gelöscht werden."),
            knopf::vbOKOnly);
    // The user has already been told when true is returned, so callers just stop.
    return true;
}

// The index of a name is also its index in BuchungsMaskeKopierfeld, so the order must stay in step
// with that option and the count with the limit of 11 in neueBuchungEinrichten.
const char* const Kopierfelder[] = {"Belegdatum", "Belegnummer", "Identnummer", "EA", "Buchungstext", "Ausgangskonto",
                                    "Gegenkonto", "UStKonto", "Kostenstelle", "Vorlagennummer", "Währung"};

// The preset date selected, so that a typed date replaces it.
void datumFokussieren(ui::Datumsfeld& datum) {
    // A layout may hide the date field; the focus then stays where it is.
    if (!datum.isVisible()) return;
    datum.setFocus();
    datum.SelectAll();
}

}  // namespace

// Gives a null pointer when there is no toolbar, so callers test the result before using it.
ui::Tool* Buchungsmaske::werkzeug(const QString& name) const { return WerkzeugBand ? WerkzeugBand->ToolNamens(name) : nullptr; }

void Buchungsmaske::ereignisseVerbinden() {
    Data1->Validate = [this](int& a, int& s) { Data1_Validate(a, s); };
    for (size_t i = 0; i < TDBNumber1.size(); ++i) {
        ui::Zahlenfeld* z = TDBNumber1[i];
        // The index is captured by value, as the loop variable is gone by the time the field calls
        // back.
        z->Change = [this, i] { TDBNumber1_Change(static_cast<int>(i)); };
        z->KeyPress = [](int& taste) {
            // Enter moves on to the next field like Tab; setting the key to 0 keeps the field from
            // handling it as well.
            if (taste == 13) {
                TabulatorSenden();
                taste = 0;
            }
        };
    }
    connect(KontoAusgang, &ui::TDBCombo::ItemChange, this, [this] { KontoAusgang_ItemChange(); });
    connect(KontoGegen, &ui::TDBCombo::ItemChange, this, [this] { KontoGegen_ItemChange(); });
    connect(KontoUSt, &ui::TDBCombo::ItemChange, this, [this] { KontoUSt_ItemChange(); });
    // The clicked signal comes from the user's click and not from setChecked, so ticks set in code
    // do not run the handler.
    connect(FreieBuchung, &QAbstractButton::clicked, this, [this] { FreieBuchung_Click(); });
    felderVerbinden();
    TastenVerbinden();
    VorlagenUndRichtungVerbinden();
}

void Buchungsmaske::ActiveBar21_ToolClick(ui::Tool& Tool) {
    // A disabled or hidden tool does nothing, whichever way the command came.
    if (!Tool.Enabled() || !Tool.Visible()) return;
    // A running design is stored first.
    if (Gestaltungsmodus) MaskenlayoutSpeichern(false);
    const QString n = Tool.Name();
    // A command registered in befehlsliste takes precedence over the chain below; an entry without
    // a function falls through to it. Registered commands run outside the try block, so their
    // errors reach the caller.
    const auto it = befehlsliste().constFind(n);
    if (it != befehlsliste().constEnd() && *it) {
        (*it)(*this);
        return;
    }
    try {
        if (n == QStringLiteral("Neu")) {
            // During entry this tool means save, otherwise new booking; BearbeitungsmodusSetzen
            // changes its caption to match.
            if (Bearbeitung) {
                befehlSpeichern(Tool);
            } else {
                befehlNeu(Tool);
            }
        } else if (n == QStringLiteral("Ändern")) {
            befehlAendern();
        } else if (n == QStringLiteral("Korrektur")) {
            befehlKorrektur();
        } else if (n == QStringLiteral("Schließen")) {
            // Likewise this tool cancels an entry but closes the window while browsing.
            if (Bearbeitung) {
                befehlAbbrechen(Tool);
            } else {
                Entladen();
            }
        } else if (n == QStringLiteral("Belegdruck")) {
            dao::Recordset rs = Data1->Recordset();
            const QFont f = ElasticOne1->font();
            BuchungsbelegDrucken(rs, this, &f);
        } else if (n == QStringLiteral("Suchen")) {
            befehlSuchen();
        } else if (n == QStringLiteral("Optionen")) {
            befehlOptionen();
        } else if (n == QStringLiteral("Historie")) {
            befehlHistorie();
        }
    } catch (const vb::Fehler&) {
        // A failing step of a command shows its own message where it matters.
    }
}

// --- new booking ------------------------------------------------------------------

void Buchungsmaske::befehlNeu(ui::Tool& Tool) {
    // Disabled during the set-up, so that a second click ends at the check in
    // ActiveBar21_ToolClick instead of starting another booking.
    Tool.setEnabled(false);
    // The user right is tested first, so the message about the read-only link appears only to
    // users who may enter bookings.
    if (!BenutzerrechtPruefen(44) || schreibenGesperrt()) {
        Tool.setEnabled(true);
        return;
    }
    neueBuchungEinrichten();
    EreignisseAktiv = true;
    if (ui::Tool* t = werkzeug(QStringLiteral("Neu"))) t->setEnabled(true);
}

// Stores a marked row in the journal at once, so that its LfdNr is taken before the user starts
// typing. On success the recordset stands on that row in edit mode; on failure the user has been
// told and false is returned.
bool Buchungsmaske::placeholderAnlegen() {
    MandantZustand& m = AktiverMandant();
    dao::Recordset rs = Data1->Recordset();
    // Two stations may get the same proposal: a refused duplicate tries the
    // next one, three rounds.
    for (int runde = 0;; ++runde) {
        try {
            rs.AddNew();
            // Kept in the member because befehlAbbrechen later deletes the placeholder by this
            // number.
            NeueLfdNr = vb::CLng(NaechsterSchluessel(2, false));
            rs.SetzeWert(QStringLiteral("LfdNr"), vb::Variant(int32_t(NeueLfdNr)));
            rs.SetzeWert(QStringLiteral("Währung"), vb::Variant(m.Hauptwährung));
            // The first button's code is the preset, so it follows the order in which the buttons
            // currently stand.
            rs.SetzeWert(QStringLiteral("EA"), vb::Variant(vb::alsBool(SSDBOptSet1[0]->codeVon(0)).value_or(false)));
            rs.SetzeWert(QStringLiteral("Rechenart"), SSDBOptSet1[1]->codeVon(0));
            rs.SetzeWert(QStringLiteral("Neubuchung"), vb::Variant(true));
            if (m.Direktverbindung) rs.SetzeWert(QStringLiteral("TaldrinBuchung"), vb::Variant(true));
            rs.SetzeWert(QStringLiteral("Belegdatum"), vb::Variant::Datum(vorgabedatum()));
            rs.Update();
            // After AddNew and Update, DAO returns to the record that was current before. Without
            // this step the Edit below would open the old booking.
            rs.SetBookmark(rs.LastModified());
            // The placeholder stays locked until save or cancel.
            rs.SetLockEdits(true);
            rs.Edit();
            return true;
        } catch (const vb::Fehler& e) {
            try {
                // An unfinished AddNew or Edit has to be dropped before the next round can call
                // AddNew again.
                if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
            } catch (const vb::Fehler&) {
            }
            // An error in round 0 or 1 starts over with a new number; in round 2 it is reported.
            if (runde < 2) continue;
            Meldung(fehlertext(QStringLiteral("Fehler beim Erzeugen der neuen Buchung!"), e), knopf::vbOKOnly);
            // Only the row this start stored goes, never another station's.
            try {
                journalDatenbank().Execute(QStringLiteral("DELETE FROM Journal WHERE Neubuchung = True AND LfdNr = ") +
                                               QString::number(NeueLfdNr),
                                           dao::dbFailOnError);
            } catch (const vb::Fehler&) {
            }
            return false;
        }
    }
}

// The order matters: the current booking is remembered before the placeholder takes its place,
// presets come before the switch to entry, and carried-over values after it. Events stay off until
// all fields are filled, then lists, balances and amounts are brought up to date once.
void Buchungsmaske::neueBuchungEinrichten() {
    MandantZustand& m = AktiverMandant();
    const ProgrammOptionen& o = Optionen();
    BelegdruckNachSpeichern = false;
    SaldenAnzeige = false;
    BuchungswerteLeeren(BuchungswerteMaske);
    dao::Recordset rs = Data1->Recordset();
    bool frei = false;
    // Cleared first, so that a cancelled entry that began without a current booking does not jump
    // to an older one.
    RuecksprungLesezeichen.reset();
    AlteFeldwerte.clear();
    if (rs.istOffen() && !rs.Bof() && !rs.Eof()) {
        RuecksprungLesezeichen = rs.Bookmark();
        // The number is kept beside the bookmark because befehlAbbrechen reloads the journal, and
        // a bookmark does not carry over to a newly opened recordset.
        m_ruecksprungLfdNr = vb::CLng(rs.Wert("LfdNr"));
        AlteFeldwerte = FeldwerteMerken(rs);
        frei = FreieBuchung->isChecked();
    }
    std::vector<std::pair<QString, vb::Variant>> kopie;
    if (!AlteFeldwerte.empty()) {
        // The remembered values stand in the order of the recordset's fields.
        QStringList namen;
        try {
            const dao::Felder f = rs.Fields();
            for (int i = 0; i < f.Count(); ++i) namen << f(i).Name();
        } catch (const vb::Fehler&) {
        }
        for (size_t n = 0; n < 11; ++n) {
            // Each copy field has its own switch in the options; fields not switched on start with
            // the presets.
            if (!o.BuchungsMaskeKopierfeld[n]) continue;
            const QString feld = QString::fromUtf8(Kopierfelder[n]);
            // Names and values are paired by their index, so the loop stops at the shorter list;
            // if reading the names failed, the missing ones are simply not carried over.
            for (size_t i = 0; i < size_t(namen.size()) && i < AlteFeldwerte.size(); ++i)
                if (namen[int(i)].compare(feld, Qt::CaseInsensitive) == 0 && !AlteFeldwerte[i].istEmpty())
                    kopie.emplace_back(feld, AlteFeldwerte[i]);
        }
    }
    // Adding the row and moving to it would otherwise run Data1_Reposition and redraw the mask
    // halfway through.
    EreignisseAktiv = false;
    Bearbeitung = false;
    // Without a placeholder the mask goes back to browsing and the journal is loaded again, so the
    // form does not stay on a row that was not created.
    if (!placeholderAnlegen()) {
        BearbeitungsmodusSetzen(true, false);
        EreignisseAktiv = true;
        JournalLaden();
        AnzeigeAktualisieren(false);
        return;
    }
    Data1->UpdateControls();
    // Every field of the placeholder is written at the save.
    for (QWidget* w : gebundeneFelder()) ui::GebundenGeaendertSetzen(w, true);
    if (frei) {
        // FR is the code by which buchungZeigen recognises a free booking; the changed mark makes
        // sure it is written.
        Buchungsart->setText(QStringLiteral("FR"));
        Buchungsart->setDataChanged(true);
    }
    // Emptied first, so that no proposal of an earlier booking remains when numbering is off.
    m_vorschlag.clear();
    // Only numbering circles 0 to 9 get a proposal; with any other value the number field is left
    // alone.
    if (m.Beleghoch && m.AktuellerBelegkreislauf >= 0 && m.AktuellerBelegkreislauf <= 9) {
        BelegkreislaufVerwalten(false);
        m_vorschlag = BelegnummerVorschlagen(m.AktuellerBelegkreislauf);
        BelegNummer->setText(m_vorschlag);
        BelegNummer->setDataChanged(true);
    }
    const vb::Variant datum = TDBDate1->Value();
    const double tag = leer(datum) ? 0 : vb::CDate(datum);
    // A date outside the business year is replaced. The end is compared with one day added, so a
    // value with a time, such as noon on the last day, still lies inside.
    if (leer(datum) || tag < m.GeschaeftsjahrBeginn || tag >= m.GeschaeftsjahrEnde + 1)
        TDBDate1->setValue(vb::Variant::Datum(vorgabedatum()));
    TDBDate1->setDataChanged(true);
    // Balances are shown during entry whatever the option says; befehlSpeichern and
    // befehlAbbrechen go back to KontenSaldoAnzeige.
    SaldenAnzeige = true;
    // The amounts start at zero as Currency, not as Null.
    for (ui::Zahlenfeld* z : TDBNumber1) z->setValue(vb::Variant(vb::Currency()));
    BearbeitungsmodusSetzen(false, true);
    // Carried over once the lists are there, so that the accounts are chosen in them.
    bool textKopiert = false;
    for (const auto& [feld, wert] : kopie) {
        // The search does not stop at the first hit, so every control bound to the same field
        // receives the value and is marked for saving.
        for (QWidget* w : gebundeneFelder()) {
            if (ui::DataField(w).compare(feld, Qt::CaseInsensitive) != 0) continue;
            ui::GebundenenWertZeigen(w, wert);
            ui::GebundenGeaendertSetzen(w, true);
        }
        if (feld == QStringLiteral("Buchungstext")) textKopiert = true;
    }
    const QSignalBlocker sperre(FreieBuchung);
    FreieBuchung->setChecked(frei);
    // BearbeitungsmodusSetzen went by the tick as it stood before, so the VAT account is set again
    // to fit the restored one.
    KontoUSt->setEnabled(!frei);
    if (!textKopiert) VorlageText->setText(QString());
    EreignisseAktiv = true;
    KontenlistenEinschraenken();
    // The account was put in by code while events were off, so its change handler is called by
    // hand.
    if (!KontoUSt->BoundText().isEmpty()) KontoUSt_ItemChange();
    if (!VorlageNr->BoundText().isEmpty()) {
        // Set before the handler runs, as a carried-over template number is treated like one
        // chosen by the user.
        VorlageEinsetzen = true;
        VorlageNr_ItemChange();
    }
    WaehrungsfelderSetzen();
    SaldenAnzeigen(-1);
    KontenbetraegeAnzeigen();
    datumFokussieren(*TDBDate1);
    ereignisse();
}

void Buchungsmaske::befehlSpeichern(ui::Tool& Tool) {
    const ProgrammOptionen& o = Optionen();
    Tool.setEnabled(false);
    SaldenAnzeige = false;
    // Reset before the save and read after it: this flag is how the method learns whether the
    // booking was stored.
    BuchungGespeichert = false;
    Data1->Speichern();
    // Shared by all three exits, so that events and the tool are on again whichever way the method
    // ends.
    const auto ende = [this] {
        EreignisseAktiv = true;
        if (ui::Tool* t = werkzeug(QStringLiteral("Neu"))) t->setEnabled(true);
    };
    // After a refused save the mask stays in entry with the input intact, and the request to print
    // is dropped.
    if (!BuchungGespeichert) {
        BelegdruckNachSpeichern = false;
        SaldenAnzeige = o.KontenSaldoAnzeige;
        SaldenAnzeigen(-1);
        ende();
        return;
    }
    dao::Recordset rs = Data1->Recordset();
    if (BelegdruckNachSpeichern) {
        const QFont f = ElasticOne1->font();
        BuchungsbelegDrucken(rs, this, &f);
    }
    // Read before BearbeitungsmodusSetzen, which resets NeueBuchung.
    const bool neu = NeueBuchung;
    const bool weiter = neu && o.NeuEingabeFortsetzen;
    // A template is stored for a new booking when the option is at least 1 and the template number
    // field reads 0.
    const bool vorlage = neu && o.VorlagenSpeicherung >= 1 && VorlageNr->Text().trimmed() == QStringLiteral("0");
    // The template takes the input as it was saved, before the mask browses again.
    if (vorlage) vorlageSpeichern();
    BearbeitungsmodusSetzen(true, false);
    Data1->UpdateControls();
    // The list shows the booking as saved at once (a new one as a row of its
    // own), marked as the booking in the form. One the list's conditions
    // leave out (another month) stays in the form as before.
    long gespeichert = 0;
    bool gelistet = false;
    // If the row cannot be read back, gelistet stays false and the list is left as it is; the
    // booking itself is already stored.
    vb::FehlerUebergehen([&] {
        gespeichert = vb::CLng(rs.Wert("LfdNr"));
        // The list's own SQL is narrowed to one number, so the probe finds a row exactly when the
        // list's conditions include the booking. The condition text has to leave the statement
        // inside a WHERE clause for the added AND to fit.
        dao::Recordset probe = journalDatenbank().OpenRecordset(
            JournalBasisSql + JournalBedingung + QStringLiteral(" AND LfdNr = ") + QString::number(gespeichert), dao::dbOpenSnapshot);
        gelistet = !probe.Eof();
        probe.Close();
    });
    if (gelistet) {
        // The list's recordset holds the saved row already (a new one at its
        // end): the list draws it from there; the period is not read again.
        TDBGrid1->Refresh();
        AufBuchungStellen(gespeichert);
    }
    if (weiter) {
        // The next entry takes its copied values from the current record, which for a listed
        // booking is the one just saved.
        neueBuchungEinrichten();
        ende();
        return;
    }
    // Slot 1 holds the stored state, as befehlAendern fills it, and takes over the saved values
    // here.
    BuchungswerteMaske[1] = BuchungswerteMaske[2];
    SaldenAnzeige = o.KontenSaldoAnzeige;
    AnzeigeAktualisieren(false);
    ereignisse();
    TDBGrid1->setFocus();
    BelegdruckNachSpeichern = false;
    ende();
}

void Buchungsmaske::vorlageSpeichern() {
    const ProgrammOptionen& o = Optionen();
    // With setting 2 the user is asked first; with other settings that lead here the template is
    // stored without a question.
    if (o.VorlagenSpeicherung == 2 &&
        Meldung(QStringLiteral("Soll diese Buchung als Vorlage gespeichert werden?"), knopf::vbYesNo | knopf::vbQuestion,
                QStringLiteral("Automatische Vorlagenspeicherung")) != knopf::vbYes)
        return;
    try {
        dao::Recordset t = journalDatenbank().OpenRecordset(QStringLiteral("Buchungsvorlagen"), dao::dbOpenTable);
        const vb::Variant nr = NaechsterSchluessel(3, false);
        t.AddNew();
        t.SetzeWert(QStringLiteral("Nr"), vb::Variant(int16_t(vb::CInt(nr))));
        t.SetzeWert(QStringLiteral("EA"), vb::Variant(istAusgabe()));
        // An empty text is stored as Null rather than as an empty string.
        t.SetzeWert(QStringLiteral("Buchungstext"), VorlageText->Text().isEmpty() ? vb::Variant::Null() : vb::Variant(VorlageText->Text()));
        t.SetzeWert(QStringLiteral("Gegenkonto"), vb::Variant(KontoGegen->BoundText()));
        // Account and percentage are written together; without a VAT account both fields stay
        // unset.
        if (!KontoUSt->BoundText().isEmpty()) {
            t.SetzeWert(QStringLiteral("UStKonto"), vb::Variant(KontoUSt->BoundText()));
            const QString satz = UStProzentsatz->text().trimmed();
            // The percentage comes from the label, where buchungZeigen shows zero as a blank, so a
            // zero rate leaves the field unset.
            if (!satz.isEmpty()) t.SetzeWert(QStringLiteral("UStProzent"), vb::Variant(vb::CCur(vb::Variant(satz))));
        }
        if (o.VorlageMitAusgkto) t.SetzeWert(QStringLiteral("Ausgangskonto"), vb::Variant(KontoAusgang->BoundText()));
        t.SetzeWert(QStringLiteral("Rechenart"), SSDBOptSet1[1]->gebundenerWert());
        const QString k = Kosten->Text().trimmed();
        // Val takes the leading number of a text, so "12a" is stored as 12.
        if (!k.isEmpty()) t.SetzeWert(QStringLiteral("Kostenstelle"), vb::Variant(vb::Val(k)));
        t.Update();
        t.Close();
    } catch (const vb::Fehler&) {
        // A template that cannot be stored leaves the saved booking as it is.
    }
    // Refreshed so that the lists offer the new template at once.
    for (auto& c : VorlagenCombos)
        if (c) c->theComboDataRefresh(true);
}

// --- change, deletion, cancel -----------------------------------------------------------

void Buchungsmaske::befehlAendern() {
    if (!BenutzerrechtPruefen(45) || schreibenGesperrt()) return;
    SaldenAnzeige = false;
    dao::Recordset rs = Data1->Recordset();
    if (!rs.istOffen() || rs.Bof() || rs.Eof()) return;
    // The stored date is tested, so a booking in a closed month cannot be opened and then moved
    // out of it.
    if (!BuchungsmonatOffen(rs.Wert("Belegdatum"))) return;
    // The mask is switched before the record is opened; if Edit fails, the handler below takes the
    // switch back.
    BearbeitungsmodusSetzen(false, false);
    try {
        rs.Edit();
    } catch (const vb::Fehler& e) {
        Meldung(fehlertext(QStringLiteral("Fehler beim Versuch, die Daten zu ändern!"), e), knopf::vbOKOnly);
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        BearbeitungsmodusSetzen(true, false);
        SaldenAnzeige = Optionen().KontenSaldoAnzeige;
        AnzeigeAktualisieren(false);
        return;
    }
    // The row as stored now: another station may have changed it since it was read.
    Data1->UpdateControls();
    // Marks the booking as the one to return to when the change is cancelled.
    RuecksprungLesezeichen = rs.Bookmark();
    m_ruecksprungLfdNr = vb::CLng(rs.Wert("LfdNr"));
    m_vorschlag.clear();
    BuchungswerteLeeren(BuchungswerteMaske);
    // Taken after Edit, so slot 1 holds the row as it was locked. SaldenAnzeigen passes it on as
    // the old version of the booking.
    BuchungswerteMerken(1, BuchungswerteMaske, rs);
    AlteFeldwerte = FeldwerteMerken(rs);
    // A stored booking may have no Rechenart; the first button is then chosen.
    if (SSDBOptSet1[1]->Value() < 0) SSDBOptSet1[1]->setValue(0);
    buchungZeigen();
    SaldenAnzeige = true;
    KontenlistenEinschraenken();
    WaehrungsfelderSetzen();
    SaldenAnzeigen(-1);
    datumFokussieren(*TDBDate1);
}


void Buchungsmaske::befehlKorrektur() {
    // The tool may be shown again by a toolbar customisation despite the lock.
    if (!StammdatenLöschenErlaubt()) return;
    if (!BenutzerrechtPruefen(46) || schreibenGesperrt()) return;
    dao::Recordset rs = Data1->Recordset();
    if (!rs.istOffen() || rs.Bof() || rs.Eof()) return;
    // An unfinished placeholder is not deleted like a booking; it goes to the repair, which
    // removes such rows together.
    if (vb::alsBool(rs.Wert("Neubuchung")).value_or(false)) {
        placeholderReparieren();
        return;
    }
    if (!BuchungsmonatOffen(TDBDate1->Value())) {
        TDBGrid1->setFocus();
        return;
    }
    if (Meldung(QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"), knopf::vbYesNo | knopf::vbQuestion,
                ui::ProgrammTitel() + QStringLiteral(" - ") + windowTitle()) != knopf::vbYes) {
        TDBGrid1->setFocus();
        return;
    }
    // Locked and read anew, then posted out, copied and deleted in one unit.
    try {
        // A booking that another station has locked fails here, before anything is posted out.
        rs.Edit();
    } catch (const vb::Fehler& e) {
        Meldung(fehlertext(QStringLiteral("Fehler beim Versuch, die Buchung zu löschen!"), e), knopf::vbOKOnly);
        TDBGrid1->setFocus();
        return;
    }
    BuchungswerteLeeren(BuchungswerteMaske);
    BuchungswerteMerken(1, BuchungswerteMaske, rs);
    const bool ok = BuchungSchreibenUndVerbuchen(BuchungswerteMaske, true, [&] {
        // The copy from the stored row itself, as another station may have changed it.
        dao::Recordset zeile = journalDatenbank().OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        // Seek works only on a table recordset with its index set, so both come first.
        zeile.Index(QStringLiteral("PrimaryKey"));
        zeile.Seek(QStringLiteral("="), rs.Wert("LfdNr"));
        const bool kopiert = !zeile.NoMatch() && JournalHistorieSpeichern({vb::Variant()}, zeile, true);
        zeile.Close();
        // Edit has done its work as a lock and is ended before Delete, since DAO does not delete a
        // row with an edit pending on purpose.
        rs.CancelUpdate();
        // Raised so that the whole unit fails: a booking is not deleted without its history copy.
        if (!kopiert) throw vb::Fehler(3021, QStringLiteral("Die Historie der Buchung konnte nicht gespeichert werden."));
        rs.Delete();
    });
    if (!ok) {
        // The step above may already have ended the edit, so the mode is asked before cancelling.
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        TDBGrid1->setFocus();
        return;
    }
    BuchungswerteLeeren(BuchungswerteMaske);
    // The booking after the deleted one (the one before at the end): the list
    // drops the row, and its marker, the form and the next deletion all stand
    // on that booking.
    long danach = 0;
    vb::FehlerUebergehen([&] {
        // From the deleted row the move goes to the one after it; past the end it goes to the last
        // row. If no row is left or the move fails, danach stays 0.
        rs.MoveNext();
        if (rs.Eof()) rs.MoveLast();
        if (!rs.Bof() && !rs.Eof()) danach = vb::CLng(rs.Wert("LfdNr"));
    });
    // The recordset has dropped the row: the list draws without it.
    TDBGrid1->Refresh();
    AufBuchungStellen(danach);
    TDBGrid1->setFocus();
}

// Removes all abandoned placeholders in one transaction and counts those still in use elsewhere.
// An error outside the test of a single row undoes the whole run.
void Buchungsmaske::placeholderReparieren() {
    const QStringList frage{QStringLiteral("Achtung! Die aktuelle Buchung ist eine abgebrochene Neubuchung."),
                            QStringLiteral("Diese kann nicht per Korrekturbuchung bearbeitet werden."), QString(),
                            QStringLiteral("Sollen jetzt solche Buchungen entfernt werden?"), QString(),
                            QStringLiteral("Eine Buchungsprüfung sollte anschließend durchgeführt werden."), QString(),
                            QStringLiteral("Neubuchungen, die auf einer anderen Station gerade erfasst werden,"),
                            QStringLiteral("bleiben erhalten.")};
    if (Meldung(frage.join(QChar(13)), knopf::vbYesNo | knopf::vbQuestion, windowTitle()) != knopf::vbYes) return;
    MandantZustand& m = AktiverMandant();
    Sanduhr(true);
    long entfernt = 0, inArbeit = 0;
    // Falls back to DAO's default workspace when the client has none of its own.
    dao::Workspace ws = m.Arbeitsbereich.kern() ? m.Arbeitsbereich : dao::DBEngine::Workspaces(0);
    // The depth is noted so that a failure rolls back the levels opened here and leaves an
    // enclosing transaction alone.
    const int tiefe = ws.Transaktionstiefe();
    try {
        dao::SchreibendBeginnen(ws);
        // A placeholder another station keeps in entry is locked: it stays.
        dao::Recordset p = journalDatenbank().OpenRecordset(
            QStringLiteral("SELECT * FROM Journal WHERE Neubuchung = True") +
                (m.Direktverbindung ? QStringLiteral(" AND TaldrinBuchung = True") : QString()),
            dao::dbOpenDynaset);
        // With pessimistic locking Edit itself fails on a row that is held elsewhere, which is
        // what the loop uses as its test.
        p.SetLockEdits(true);
        for (; !p.Eof(); p.MoveNext()) {
            try {
                // Edit serves only as a probe: a failure counts the row as in use and goes on, a
                // success is cancelled and followed by the deletion.
                p.Edit();
            } catch (const vb::Fehler&) {
                ++inArbeit;
                continue;
            }
            p.CancelUpdate();
            p.Delete();
            ++entfernt;
        }
        p.Close();
        ws.CommitTrans();
    } catch (const vb::Fehler& e) {
        while (ws.Transaktionstiefe() > tiefe) ws.Rollback();
        Sanduhr(false);
        Meldung(fehlertext(QStringLiteral("Die abgebrochenen Neubuchungen konnten nicht entfernt werden!"), e), knopf::vbOKOnly);
        return;
    }
    // The list still holds the deleted rows, so it is loaded again once the transaction is
    // committed.
    JournalLaden();
    Data1->UpdateControls();
    AnzeigeAktualisieren(false);
    Sanduhr(false);
    Meldung(QString::number(entfernt) + QStringLiteral(" abgebrochene Neubuchung(en) entfernt.") +
                (inArbeit > 0 ? QStringLiteral("\r") + QString::number(inArbeit) +
                                    QStringLiteral(" Neubuchung(en) werden auf einer anderen Station gerade erfasst.")
                              : QString()),
            knopf::vbOKOnly);
}

// Drops the pending edit, deletes the placeholder of a new booking, and returns to the booking
// shown before. Errors on the way are passed over so that the mask gets back to browsing.
void Buchungsmaske::befehlAbbrechen(ui::Tool& Tool) {
    Tool.setEnabled(false);
    SaldenAnzeige = Optionen().KontenSaldoAnzeige;
    // From here on amounts and accounts are read from the record again and not from the entry
    // fields.
    Bearbeitung = false;
    dao::Recordset rs = Data1->Recordset();
    try {
        // The edit holds the lock on the placeholder, so it ends before the DELETE below.
        if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
    } catch (const vb::Fehler&) {
    }
    // Read before BearbeitungsmodusSetzen clears it; the reload further down needs it as well.
    const bool neu = NeueBuchung;
    if (neu) {
        try {
            // The placeholder was stored when the entry began, so cancelling has to remove it. The
            // test on Neubuchung spares a row that has become a real booking.
            journalDatenbank().Execute(QStringLiteral("DELETE FROM Journal WHERE Neubuchung = True AND LfdNr = ") +
                                           QString::number(NeueLfdNr),
                                       dao::dbFailOnError);
        } catch (const vb::Fehler&) {
        }
    }
    BearbeitungsmodusSetzen(true, false);
    // Reload and move would each trigger a redraw; it is done once after the events are on again.
    EreignisseAktiv = false;
    if (neu) JournalLaden();
    try {
        dao::Recordset r = Data1->Recordset();
        if (RuecksprungLesezeichen && r.istOffen() && !(r.Bof() && r.Eof())) {
            // The search runs on a clone, so a booking that is no longer there leaves the shown
            // position unchanged. The remembered bookmark only tells that there is a place to
            // return to.
            dao::Recordset k = r.Clone();
            k.FindFirst(QStringLiteral("LfdNr = ") + QString::number(m_ruecksprungLfdNr));
            if (!k.NoMatch()) r.SetBookmark(k.Bookmark());
        }
    } catch (const vb::Fehler&) {
    }
    EreignisseAktiv = true;
    Data1->UpdateControls();
    AnzeigeAktualisieren(false);
    ereignisse();
    TDBGrid1->setFocus();
    Tool.setEnabled(true);
}

// --- search, options, history ----------------------------------------------------------

void Buchungsmaske::befehlSuchen() {
    const QString vorher = Suchbedingung;
    dao::Recordset rs = Data1->Recordset();
    DatensatzSuchen(Suchangaben, rs, ElasticOne1->font(), AktiverMandant().Direktverbindung);
    // A negative SuchArt means no search is in force, so the condition becomes empty and the list
    // shows its normal rows again.
    Suchbedingung = Suchangaben.SuchArt >= 0 ? Suchangaben.suchsql : QString();
    // The journal is read again only if the condition has changed; the same search twice costs
    // nothing more.
    if (Suchbedingung != vorher) {
        JournalLaden();
        AnzeigeAktualisieren(false);
    }
}

void Buchungsmaske::befehlOptionen() {
    if (Bearbeitung) return;
    QWidget* vorher = QApplication::focusWidget();
    const QString ab = QStringLiteral("BuchungsmaskeV9");
    // Speicherfeld travels through the settings: it is written before the dialog opens and read
    // back afterwards, so both sides use the same key.
    IniSchreiben({}, ab, QStringLiteral("Speicherfeld"), vb::Variant(Speicherfeld));
    // Cleared before the dialog, so that a set flag afterwards stands for a change made during it.
    MaskenLayoutGeaendert = false;
    // Right 47 is asked by the dialog's entry.
    BuchungsOptionenZeigen(this);
    ereignisse();
    Speicherfeld = IniLesen({}, ab, QStringLiteral("Speicherfeld"), QString());
    // Before the first entry there are no lists to adapt; SuchlistenEinrichten comes later, when
    // entry starts.
    if (SuchlistenEingerichtet)
        for (size_t i = 0; i < KontenCombos.size(); ++i)
            if (KontenCombos[i])
                KontenCombos[i]->theComboNeuesSpeicherfeld(Speicherfeld, MaskenLayout[8 + i].Hintergrundfarbe,
                                                           MaskenLayoutAllgemein.Eingabehintergrund, MaskenLayout[8 + i].Hilfstext);
    if (MaskenLayoutGeaendert) {
        Maskenform = -1;
        // Stored before it is applied, with Maskenform reset ahead of both.
        MaskenlayoutSpeichern(true);
        MaskenlayoutAnwenden(false, false);
    }
    // Labels, number fields, date field and text completion are set again in any case, as the
    // options may affect them without a layout change.
    EABeschriftungSetzen(true);
    for (ui::Zahlenfeld* z : TDBNumber1) ZahlenfeldEinrichten(z, 5, true);
    DatumsfeldEinrichten(TDBDate1, true, true);
    VorlageText->setMatchEntry(!Optionen().BuchungstextohneAutoFüll);
    if (vorher) vorher->setFocus();
}

void Buchungsmaske::befehlHistorie() {
    QWidget* vorher = QApplication::focusWidget();
    // During entry the command does nothing but give the focus back.
    if (!Bearbeitung) {
        // A record without the mark, or no current record, leads to the message instead of an
        // empty history window.
        if (vb::alsBool(feldwert("HistorieVorhanden")).value_or(false)) {
            BuchungsHistorieZeigen(vb::CLng(feldwert("LfdNr")), ElasticOne1->font(), this);
            ereignisse();
        } else {
            Meldung(QStringLiteral("Für die aktuelle Buchung ist keine Buchungshistorie vorhanden."), knopf::vbOKOnly);
        }
    }
    if (vorher) vorher->setFocus();
}
