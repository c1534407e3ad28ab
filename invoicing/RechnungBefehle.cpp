// The commands of the invoice window's toolbar: new, save, change, cancel,
// delete and the side windows.

#include <QApplication>
#include <QPointer>
#include <QThread>

#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Rechnungsoptionen.h"
#include "core/Sperrwarten.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/MenuBar.h"
#include "framework/Suche.h"
#include "invoicing/Rechnung.h"
#include "lists/Listenbearbeitung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"

// Runs the toolbar commands of the invoice window, with ActiveBar21_ToolClick checking state and
// user rights before it calls the matching method. Neu stores a draft row at once; Speichern later
// completes it in one transaction, while Abbrechen deletes it again or puts the old lines back.
// The methods share the recordset of Data1, the mode flags Neuanlage, NurZahlung and Eingabemodus,
// and the snapshots KopfVorNeu and GesicherteZeilen. EreignisseAktiv is switched off while records
// are moved by code and must be switched on again before the screen is refreshed.
std::function<void(int32_t)> RechnungKundeZeigen;
// Hook for the options window. While it is unset, OptionenZeigen returns before it touches the
// stored settings.
std::function<void(Rechnung&)> RechnungOptionenZeigen;

namespace {

// Null, Empty and blank text count as no value. A numeric zero does not, so callers that need a
// positive key must test for it themselves.
bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().trimmed().isEmpty()); }

// Reads the booked mark of the current row. A failed read, a Null or a value that cannot be
// converted gives false, so the caller then treats the invoice as unbooked.
bool verbucht(const dao::Recordset& rs) {
    bool ja = false;
    vb::FehlerUebergehen([&] {
        const vb::Variant v = rs.Wert(QStringLiteral("Verbucht"));
        ja = !leer(v) && vb::alsBool(v).value_or(false);
    });
    return ja;
}

QString fehlerText(const QString& satz, const vb::Fehler& e) { return rohsql::Fehlerzeilen(satz, e); }

// The header fields a new invoice may take from the previous one.
const char* const kKopierfelder[] = {"Datum", "KdNr", "Betreff", "Zahlungsart", "Zahlungsziel", "Lieferdatum"};

}  // namespace

// Looks for another invoice that carries the same number. Both sides are trimmed, and the
// invoice's own key rgNr is excluded, so a draft that already holds the number does not collide
// with itself.
bool RechnungsnummerVergeben(const QString& nummer, int32_t rgNr) {
    dao::Anweisung a(AktiverMandant().MandantDatenbank,
                     "SELECT 1 FROM " + rohsql::Tabelle(AktiverMandant().MandantDatenbank, QStringLiteral("Vorgang")) +
                         " WHERE trim(\"RgNrText\") = trim(?1) COLLATE JETTEXT AND \"RgNr\" <> ?2 LIMIT 1");
    a.Binden(1, vb::Variant(nummer));
    a.Binden(2, vb::Variant(rgNr));
    const bool da = a.Schritt();
    a.Zuruecksetzen();
    return da;
}

// Finds the next free number after letzte by counting up until RechnungsnummerVergeben finds no
// other user. If the next two values are taken, the third round returns the third value. False
// means that the value overflowed or that 100000 rounds found nothing free; nummer is then left
// unchanged.
bool RechnungsnummerZaehlen(const QString& letzte, int32_t rgNr, QString& nummer) {
    vb::Variant wert(letzte);
    for (int runde = 0; runde < 100000; ++runde) {
        bool ueberlauf = false;
        WertHochzaehlen(wert, 10, &ueberlauf);
        if (ueberlauf) return false;
        const QString t = vb::CStr(wert).trimmed();
        // A value that is still blank after counting is accepted as an empty number and not looked
        // up, so the invoice may be stored without one.
        if (t.isEmpty()) {
            nummer.clear();
            return true;
        }
        if (!RechnungsnummerVergeben(t, rgNr)) {
            nummer = t;
            return true;
        }
    }
    return false;
}

void Rechnung::ActiveBar21_ToolClick(ui::Tool& tool) {
    // A disabled or hidden tool does nothing by any route; a command that
    // runs is not entered a second time.
    if (!tool.Enabled() || !tool.Visible() || m_ausführung) return;
    m_ausführung = true;
    // A command may destroy the window. The guarded pointer tells the last line whether the object
    // still exists before it writes to the member flag.
    QPointer<Rechnung> selbst(this);
    const QString n = tool.Name();
    // Asks for the numbered user right. On refusal the focus goes back to the active control, and
    // the command is not started because the callers test the result.
    const auto recht = [&](int16_t nr) {
        if (BenutzerrechtPruefen(nr)) return true;
        if (QWidget* w = AktivesSteuerelement()) w->setFocus();
        return false;
    };
    if (n == QStringLiteral("Neu")) {
        // The same tool saves in edit mode and starts a new invoice otherwise. The right is
        // checked only for starting; saving needs no second check here. Schließen is doubled in
        // the same way, as cancel and close.
        if (Eingabemodus) {
            Speichern();
        } else if (recht(79)) {
            Neu(false);
        }
    } else if (n == QStringLiteral("Ändern")) {
        if (!Eingabemodus && recht(80)) Aendern();
    } else if (n == QStringLiteral("Schließen")) {
        if (Eingabemodus) {
            Abbrechen();
        } else {
            // The flag is released before unloading and the method returns straight afterwards, so
            // no member is used once the window may be gone.
            m_ausführung = false;
            Entladen();
            return;
        }
    } else if (n == QStringLiteral("Löschen")) {
        if (!Eingabemodus && recht(81)) Loeschen();
    } else if (n == QStringLiteral("Drucken")) {
        if (!Eingabemodus && recht(83)) RechnungDrucken(false);
    } else if (n == QStringLiteral("Suchen")) {
        if (!Eingabemodus) Suchen();
    } else if (n == QStringLiteral("Kunde")) {
        if (!Eingabemodus && recht(84)) KundeZeigen();
    } else if (n == QStringLiteral("Optionen")) {
        if (!Eingabemodus && recht(82)) OptionenZeigen();
    } else if (n == QStringLiteral("EMail")) {
        if (!Eingabemodus) EMailZeigen();
    }
    if (selbst) m_ausführung = false;
}

// --- new ------------------------------------------------------------------------------

void Rechnung::Neu(bool mitRecht) {
    (void)mitRecht;
    MandantZustand& m = AktiverMandant();
    const Rechnungsoptionen& o = RgOptionen();
    PositionenGeaendert = false;
    GesicherteZeilen.clear();
    GesicherteZeilenDa = false;
    // 3
    KopfVorNeu.clear();
    VorNeu.clear();
    LesezeichenVorNeu = vb::Variant::Null();
    dao::Recordset rs = Data1->Recordset();
    // Remembers the invoice shown before the new one, field by field. The values feed the copied
    // header fields below and let Abbrechen find that invoice again by its key. LesezeichenVorNeu
    // serves only as the mark that there was one.
    if (HatRechnungen()) {
        vb::FehlerUebergehen([&] {
            VorNeu = rs.Bookmark();
            LesezeichenVorNeu = vb::Variant(true);
            for (int i = 0; i < rs.Fields().Count(); ++i) {
                const dao::Field f = rs.Fields(i);
                KopfVorNeu.emplace_back(f.Name(), f.Value());
            }
        });
    }
    // Gives the previous invoice's value for copy field i, or nothing when there was no previous
    // invoice or the option is off. The index links two lists: position 1 in kKopierfelder is
    // KdNr, so RgMaskeKopierfeld[1] must be the switch for KdNr.
    const auto kopie = [&](int i) -> std::optional<vb::Variant> {
        if (LesezeichenVorNeu.istNull() || !o.RgMaskeKopierfeld[static_cast<size_t>(i)]) return std::nullopt;
        for (const auto& [name, wert] : KopfVorNeu)
            if (name.compare(QString::fromUtf8(kKopierfelder[i]), Qt::CaseInsensitive) == 0) return wert;
        return std::nullopt;
    };
    // 4, 5, 10: the draft is stored at once; a key another station took
    // meanwhile is passed over.
    EreignisseAktiv = false;
    vb::Fehler letzter(0, QString());
    bool gespeichert = false;
    // A key taken meanwhile is passed over three times; a write lock of
    // another station is waited for as the save waits for it.
    int warten = 0;
    for (int runde = 0; runde < 3 && !gespeichert; ++runde) {
        try {
            const vb::Variant nr = NaechsterSchluessel(2003, false);
            if (leer(nr)) dao::JetFehler(3022);
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("RgNr"), nr);
            rs.SetzeWert(QStringLiteral("Währung"), vb::Variant(m.Hauptwährung.trimmed()));
            rs.SetzeWert(QStringLiteral("Zahlungsart"), vb::Variant(QStringLiteral("B")));
            // The stored flag is the negation of the option, so code that reads Rechenart must not
            // compare it directly with RgRechenartVorgabe.
            rs.SetzeWert(QStringLiteral("Rechenart"), vb::Variant(!o.RgRechenartVorgabe));
            rs.SetzeWert(QStringLiteral("Verbucht"), vb::Variant(false));
            if (!RgKonten[4].trimmed().isEmpty()) rs.SetzeWert(QStringLiteral("Gegenkonto"), vb::Variant(RgKonten[4].trimmed()));
            // Runs after the defaults, so a copied Zahlungsart replaces the "B" set above. The
            // bound 6 has to match the length of kKopierfelder.
            for (int i = 0; i < 6; ++i)
                if (const auto w = kopie(i); w && !w->istEmpty()) rs.SetzeWert(QString::fromUtf8(kKopierfelder[i]), *w);
            // Comes after the copying, so today's date is used both when no date was copied and
            // when the copied one was Null. The floor cuts off any time of day.
            if (rs.Wert(QStringLiteral("Datum")).istNull())
                rs.SetzeWert(QStringLiteral("Datum"), vb::Variant::Datum(std::floor(vb::Date())));
            rs.Update();
            // Makes the stored draft the current record; the controls, the lines and the later
            // save all work on the current record of Data1.
            rs.SetBookmark(rs.LastModified());
            gespeichert = true;
        } catch (const vb::Fehler& e) {
            letzter = e;
            vb::FehlerUebergehen([&] {
                if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
            });
            // Lock errors have a counter of their own. Taking one off runde cancels the loop's
            // increment, so waiting in round 1 leads to round 1 again and uses up none of the
            // three key attempts. Once warten reaches SperrVersuche, the error falls through and
            // ends the loop.
            if (IstSperrfehler(e.Nummer()) && ++warten < SperrVersuche) {
                SperrePause(warten);
                --runde;
                continue;
            }
            // 3022 is the duplicate key error of DAO. It alone leads to another round with a fresh
            // key; any other error ends the attempts and is reported below.
            if (e.Nummer() != 3022) break;
        }
    }
    EreignisseAktiv = true;
    // Without a stored draft there is nothing to edit, so the window leaves edit mode, reopens the
    // invoices and shows the current one again.
    if (!gespeichert) {
        Meldung(fehlerText(QStringLiteral("Fehler beim Erzeugen der neuen Rechnung!"), letzter));
        EingabemodusSetzen(true, false);
        vb::FehlerUebergehen([&] { rechnungenÖffnen(); });
        Data1_Reposition();
        SymbolleisteFreigeben(false);
        return;
    }
    Data1->UpdateControls();
    // 12
    bearbeitungOeffnen();
    // 6
    PositionenLaden();
    // 8: the proposal; the number itself is taken when the invoice is saved
    LetzteRechnungsnummer(false);
    vb::Variant letzte(LetzteRgNr.text());
    bool ueberlauf = false;
    WertHochzaehlen(letzte, 10, &ueberlauf);
    // When counting overflows, the proposal is empty. Speichern compares the field with this text
    // to tell an untouched proposal from a typed number, so both must be set to the same value.
    RgNrVorschlag = ueberlauf ? QString() : vb::CStr(letzte).trimmed();
    TDBText1[0]->setText(RgNrVorschlag);
    // 14
    BelegnrVorschlag.clear();
    // A voucher number is proposed only if the first check box is set and the client counts
    // vouchers up. In other cases the field is emptied further down.
    if (Mh3dCheck1[0]->Value() == 1 && m.Beleghoch) BelegnrVorschlag = BelegnummerVorschlagen(m.AktuellerBelegkreislauf);
    // 16
    EingabemodusSetzen(false, true);
    TDBText1[1]->setText(BelegnrVorschlag);
    // 17
    KundeUStPflichtig = false;
    if (!Kunde->BoundText().isEmpty()) Kunde_ItemChange();
    // The handlers are called directly so that the fields depending on customer, options and
    // amount match the new record, even though nobody has clicked or typed yet.
    SSDBOptSet1_Click(0);
    SSDBOptSet1_Click(1);
    TDBNumber1_Change(0);
    // 18
    Kunde->setFocus();
}

// The shown header opened for editing, so that storing it fails when
// another station changed it since.
void Rechnung::bearbeitungOeffnen() {
    // Does nothing if an edit is already open or no record is current. An error on opening is
    // swallowed, so callers cannot tell from here whether the edit was opened.
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        if (rs.EditMode() == dao::dbEditNone && !rs.Bof() && !rs.Eof()) rs.Edit();
    });
}

// --- save -----------------------------------------------------------------------------

bool Rechnung::Speichern() {
    MandantZustand& m = AktiverMandant();
    // The modes are read into locals at the start because they still decide about printing and the
    // next new invoice after EingabemodusSetzen has ended edit mode.
    const bool neu = Neuanlage;
    const bool nurZahlung = NurZahlung;
    int32_t rgNr = 0;
    vb::FehlerUebergehen([&] { rgNr = vb::CLng(Data1->Recordset().Wert(QStringLiteral("RgNr"))); });
    if (nurZahlung) {
        // A booked invoice: nothing but the payment amount is written.
        for (QWidget* w : ElasticOne1->findChildren<QWidget*>())
            if (w != TDBNumber1[3] && !ui::DataField(w).isEmpty()) ui::GebundenGeaendertSetzen(w, false);
    } else {
        // The pending line edit first, so that the totals and the booking see it.
        vb::FehlerUebergehen([&] {
            if (TDBGrid1->DataChanged()) TDBGrid1->Update();
        });
        RechnungSummieren(vb::Variant(), false);
    }
    // A typed number in use is refused before anything is written.
    const QString feld = TDBText1[0]->Text().trimmed();
    // Only a number that was typed is checked here. An untouched proposal may have been taken
    // meanwhile without harm, since the transaction below counts on to a free one; an empty field
    // is let through.
    if (neu && feld != RgNrVorschlag && !feld.isEmpty() && RechnungsnummerVergeben(feld, rgNr)) {
        Meldung(QStringLiteral("Die Rechnungsnummer ") + feld + QStringLiteral(" ist bereits vergeben!"));
        TDBText1[0]->setFocus();
        return false;
    }
    // The booking's checks: a failed one saves the invoice unbooked.
    const bool buchen =
        !nurZahlung && (Mh3dCheck1[0]->Value() == 1 || Mh3dCheck1[2]->Value() == 1) && Mh3dCheck1[3]->Value() != 1;
    // Two flags are needed: buchen says that a booking is wanted, verbuchen that its checks also
    // passed. If they fail, the header is still saved, but neither the booking nor the mark is
    // written.
    const bool verbuchen = buchen && VerbuchungPruefen(true);
    // Which controls held edits, to mark them again when the save is undone.
    std::vector<QWidget*> geaendert;
    for (QWidget* w : ElasticOne1->findChildren<QWidget*>())
        if (!ui::DataField(w).isEmpty() && ui::GebundenGeaendert(w)) geaendert.push_back(w);
    const std::array<QString, 5> konten = RgKonten;
    const QString letzteVorher = LetzteRgNr.text();
    const QString belegVorher = TDBText1[1]->Text();

    dao::Workspace& ws = rohsql::Arbeitsbereich();
    QString meldung;
    bool ok = false;
    // Each attempt repeats the whole transaction. The loop is left by a commit, by an error that
    // is not a lock error, or when SperrVersuche is used up; the last two leave ok false.
    for (int versuch = 0; versuch < SperrVersuche; ++versuch) {
        try {
            rohsql::Transaktion t(ws);
            // The write lock first: a second station waits here rather than fails.
            m.MandantDatenbank.SqliteAusfuehren(
                "UPDATE " + rohsql::Tabelle(m.MandantDatenbank, QStringLiteral("Vorgang")) + " SET \"RgNr\" = \"RgNr\" WHERE \"RgNr\" = ?1",
                {vb::Variant(rgNr)});
            // 1: the number
            if (neu) {
                // The last number is read again inside the transaction, because another station
                // may have saved since the proposal was made. If 1042 was proposed and is now in
                // use, RechnungsnummerZaehlen goes on to the next free number.
                LetzteRechnungsnummer(false);
                QString nummer = TDBText1[0]->Text().trimmed();
                if (nummer == RgNrVorschlag) {
                    if (!RechnungsnummerZaehlen(LetzteRgNr.text(), rgNr, nummer))
                        throw vb::Fehler(vb::vbUeberlauf, QStringLiteral("Die nächste Rechnungsnummer passt nicht mehr in das Feld."));
                } else if (!nummer.isEmpty() && RechnungsnummerVergeben(nummer, rgNr)) {
                    throw vb::Fehler(3022, QStringLiteral("Die Rechnungsnummer ") + nummer + QStringLiteral(" ist bereits vergeben!"));
                }
                TDBText1[0]->setText(nummer);
                // Marks the field as changed so that the number set by code is stored with the
                // header, as if the user had typed it.
                ui::GebundenGeaendertSetzen(TDBText1[0], true);
                LetzteRgNr = nummer;
                vb::ErrObjekt f;
                // The new last number is recorded in the same transaction as the invoice. If a
                // later step fails, both are undone together and the number is not used up.
                if (!LetzteRechnungsnummer(true, &f)) throw vb::Fehler(f.Number, f.Description);
            }
            // 2: the header
            EreignisseAktiv = true;
            // The number -1 with an empty text ends the save without a message from this method;
            // the handler below builds a text only for other numbers.
            if (!Data1->Speichern()) throw vb::Fehler(-1, QString());
            // 3: the booking, stock and turnover
            if (verbuchen) RechnungVerbuchen();
            // 4: the mark
            if (buchen && verbuchen) {
                m.MandantDatenbank.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(m.MandantDatenbank, QStringLiteral("Vorgang")) +
                                                        " SET \"Verbucht\" = -1 WHERE \"RgNr\" = ?1",
                                                    {vb::Variant(rgNr)});
            }
            // Everything before this line is one unit: number, header, booking and mark. Work that
            // must not be undone, such as printing, belongs after it.
            t.Festschreiben();
            ok = true;
            break;
        } catch (const vb::Fehler& e) {
            // undone: the number, the header and every booking
            LetzteRgNr = letzteVorher;
            RgKonten = konten;
            if (e.Nummer() != -1) meldung = fehlerText(QStringLiteral("Fehler beim Speichern der Rechnung!"), e);
            // The transaction object is local to the try block, so it has already been destroyed
            // when the handler runs. Another attempt is made only for a lock error and only when
            // no transaction is open any more.
            if (IstSperrfehler(e.Nummer()) && ws.Transaktionstiefe() == 0) {
                SperrePause(versuch);
                continue;
            }
            break;
        }
    }
    if (!ok) {
        // The mask keeps the input and stays in edit mode.
        Eingabemodus = true;
        // The record is searched again by its key, because a requery builds a new set of records
        // and the old position no longer counts. The clone does the searching, so the shown record
        // moves only if the key was found.
        vb::FehlerUebergehen([&] { Data1->Recordset().Requery(); });
        vb::FehlerUebergehen([&] {
            dao::Recordset k = Data1->Recordset().Clone();
            k.FindFirst(QStringLiteral("RgNr = ") + QString::number(rgNr));
            if (!k.NoMatch()) Data1->Recordset().SetBookmark(k.Bookmark());
        });
        bearbeitungOeffnen();
        // Reloading the record loses the marks of edited controls. They are set again so that the
        // next save stores the input still standing in the mask.
        for (QWidget* w : geaendert) ui::GebundenGeaendertSetzen(w, true);
        if (neu) TDBText1[0]->setText(feld);
        TDBText1[1]->setText(belegVorher);
        vb::FehlerUebergehen([&] {
            TDBGrid1->HoldFields();
            Data2->setRecordset(Mandantdatenbank().OpenRecordset(Data2->RecordSource, dao::dbOpenDynaset));
        });
        if (!meldung.isEmpty()) Meldung(meldung);
        return false;
    }
    GesicherteZeilen.clear();
    GesicherteZeilenDa = false;
    vb::FehlerUebergehen([&] {
        Data1->Recordset().Requery();
        dao::Recordset k = Data1->Recordset().Clone();
        k.FindFirst(QStringLiteral("RgNr = ") + QString::number(rgNr));
        if (!k.NoMatch()) Data1->Recordset().SetBookmark(k.Bookmark());
        Data1->UpdateControls();
    });
    EingabemodusSetzen(true, false);
    Data1_Reposition();
    // after the commit; a recorded payment does not print the invoice again
    if (!nurZahlung && Mh3dCheck1[1]->Value() == 1) RechnungDrucken(true);
    // For entry in series the next draft is created at once. Neu sets up its own edit mode, so the
    // toolbar release below is skipped.
    if (neu && RgOptionen().RgNeueingabeFortsetzen) {
        Neu(false);
        return true;
    }
    SymbolleisteFreigeben(false);
    return true;
}

// --- change and cancel ----------------------------------------------------------------

void Rechnung::Aendern() {
    if (!HatRechnungen()) return;
    // A booked invoice must keep matching its bookings: only what was paid
    // can still change, and without the payment field nothing can.
    const bool gebucht = verbucht(Data1->Recordset());
    // When the payment amount is shown, a booked invoice goes on to the restricted change;
    // NurZahlung then tells Speichern to write that field alone and to skip totals and booking.
    if (gebucht && !RgOptionen().RgZahlungsbetragAnzeigen) {
        Meldung(QStringLiteral("Die Rechnung ist bereits verbucht und kann nicht mehr geändert werden!\r"
                               "Bitte erstellen Sie eine Gutschrift."));
        return;
    }
    PositionenGeaendert = false;
    NurZahlung = gebucht;
    EingabemodusSetzen(false, false);
    // 3: the header as it is now; storing it fails when another station
    // changed it meanwhile.
    try {
        // Edit mode was entered just before this, so a failure must take it back, together with
        // any edit left half open.
        Data1->Recordset().Edit();
    } catch (const vb::Fehler& e) {
        Meldung(fehlerText(QStringLiteral("Fehler beim Versuch, die Daten zu ändern!"), e));
        vb::FehlerUebergehen([&] {
            dao::Recordset rs = Data1->Recordset();
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        });
        EingabemodusSetzen(true, false);
        return;
    }
    // The restricted change ends here without a copy of the lines, since they are not to be edited
    // in this mode.
    if (gebucht) {
        Meldung(QStringLiteral("Die Rechnung ist bereits verbucht.\rGeändert werden kann nur noch der Zahlungsbetrag."));
        TDBNumber1[3]->setFocus();
        return;
    }
    {
        QString suchname;
        vb::Variant ziel;
        KundeUStPflichtig = KundeLesen(Kunde->BoundText(), suchname, ziel);
    }
    // The lines as they are, to put back when the change is cancelled.
    GesicherteZeilen.clear();
    GesicherteZeilenDa = true;
    vb::FehlerUebergehen([&] {
        // Walks through a clone, so the current line in the grid stays where it is. Each line is
        // kept as pairs of field name and value, which Abbrechen writes back by name.
        dao::Recordset k = Data2->Recordset().Clone();
        if (!(k.Bof() && k.Eof())) {
            for (k.MoveFirst(); !k.Eof(); k.MoveNext()) {
                std::vector<std::pair<QString, vb::Variant>> zeile;
                for (int i = 0; i < k.Fields().Count(); ++i) zeile.emplace_back(k.Fields(i).Name(), k.Fields(i).Value());
                GesicherteZeilen.push_back(std::move(zeile));
            }
        }
        k.Close();
    });
}

void Rechnung::Abbrechen() {
    const bool neu = Neuanlage;
    int32_t rgNr = 0;
    // The key is read before anything is cancelled or requeried, because the deletes and the
    // search below depend on it.
    vb::FehlerUebergehen([&] { rgNr = vb::CLng(Data1->Recordset().Wert(QStringLiteral("RgNr"))); });
    Eingabemodus = false;
    vb::FehlerUebergehen([&] { TDBGrid1->CancelUpdate(); });
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
    });
    dao::Database db = Mandantdatenbank();
    const auto zeilenLoeschen = [&] {
        db.Execute(QStringLiteral("DELETE FROM Vorgangszeilen WHERE RgNr = ") + QString::number(rgNr), dao::dbFailOnError);
    };
    try {
        // The draft of a new invoice is already in the table, so cancelling has to delete it.
        // Lines and header go in one transaction, so a failure leaves both in place.
        if (neu) {
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            zeilenLoeschen();
            db.Execute(QStringLiteral("DELETE FROM Vorgang WHERE RgNr = ") + QString::number(rgNr), dao::dbFailOnError);
            t.Festschreiben();
        } else if (PositionenGeaendert && GesicherteZeilenDa) {
            // Line edits reach the table before the invoice is saved, so undoing them means
            // replacing all lines of the invoice with the copy taken in Aendern. If
            // PositionenGeaendert is false, the table is left as it is.
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            zeilenLoeschen();
            dao::Recordset z = db.OpenRecordset(QStringLiteral("Vorgangszeilen"), dao::dbOpenTable);
            for (const auto& zeile : GesicherteZeilen) {
                z.AddNew();
                for (const auto& [feld, wert] : zeile) z.SetzeWert(feld, wert);
                z.Update();
            }
            z.Close();
            t.Festschreiben();
        }
    } catch (const vb::Fehler& e) {
        // A failed undo is reported, but the method goes on: the window still leaves edit mode and
        // shows what the table now holds.
        Meldung(fehlerText(QStringLiteral("Fehler beim Abbrechen der Rechnung!"), e));
    }
    GesicherteZeilen.clear();
    GesicherteZeilenDa = false;
    EingabemodusSetzen(true, false);
    EreignisseAktiv = false;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        rs.Requery();
        if (neu) {
            if (!LesezeichenVorNeu.istNull() && !(rs.Bof() && rs.Eof())) {
                // the invoice current before: the one with the key it had
                vb::Variant vorher;
                for (const auto& [name, wert] : KopfVorNeu)
                    if (name == QStringLiteral("RgNr")) vorher = wert;
                // The previous invoice is found by its key. If it has been deleted meanwhile, the
                // first record is shown instead.
                if (!leer(vorher)) {
                    rs.FindFirst(QStringLiteral("RgNr = ") + QString::number(vb::CLng(vorher)));
                    if (rs.NoMatch()) rs.MoveFirst();
                }
            } else if (!(rs.Bof() && rs.Eof())) {
                rs.MoveFirst();
            }
        } else {
            rs.FindFirst(QStringLiteral("RgNr = ") + QString::number(rgNr));
        }
        Data1->setRecordset(rs);
    });
    EreignisseAktiv = true;
    if (HatRechnungen()) {
        Data1->UpdateControls();
        Data1_Reposition();
    } else {
        // With no invoice left, the grid gets the lines of key 0 as its set; HoldFields keeps its
        // column layout across the change.
        vb::FehlerUebergehen([&] {
            TDBGrid1->HoldFields();
            Data2->setRecordset(
                db.OpenRecordset(QStringLiteral("SELECT * FROM Vorgangszeilen WHERE RgNr = 0"), dao::dbOpenDynaset));
        });
    }
    SymbolleisteFreigeben(false);
}

// --- delete and the side windows ---------------------------------------------------------

void Rechnung::Loeschen() {
    if (!StammdatenLöschenErlaubt() || !HatRechnungen()) return;
    dao::Recordset rs = Data1->Recordset();
    if (verbucht(rs)) {
        Meldung(QStringLiteral("Die Rechnung ist bereits verbucht und kann nicht mehr gelöscht werden!\r"
                               "Bitte erstellen Sie eine Gutschrift."));
        return;
    }
    int32_t nr = 0;
    QString text;
    vb::FehlerUebergehen([&] {
        nr = vb::CLng(rs.Wert(QStringLiteral("RgNr")));
        text = leer(rs.Wert(QStringLiteral("RgNrText"))) ? QString() : vb::CStr(rs.Wert(QStringLiteral("RgNrText"))).trimmed();
    });
    if (Meldung(QStringLiteral("Möchten Sie die aktuelle Rechnung löschen?"), knopf::vbYesNo | knopf::vbQuestion,
                QStringLiteral("Taldrin - ") + Caption()) != 6)
        return;
    // The position is taken before deleting, as it is the only hint afterwards to where the
    // invoice stood.
    long position = 0;
    vb::FehlerUebergehen([&] { position = rs.AbsolutePosition(); });
    const Loeschergebnis e = RechnungenLoeschen({nr}, dao::dbOptimistic);
    if (e.geloescht == 0) {
        // Nothing was deleted, so the shown record stays as it is. belegt chooses between the
        // message about a lock and the general one.
        Meldung(e.belegt ? QStringLiteral("Die Rechnung konnte nicht gelöscht werden, sie wird an einem anderen Arbeitsplatz "
                                          "bearbeitet oder ist gesperrt.")
                         : QStringLiteral("Die Rechnung konnte nicht gelöscht werden."));
        return;
    }
    // The next invoice, or the last one.
    EreignisseAktiv = false;
    vb::FehlerUebergehen([&] {
        rs.Requery();
        if (!(rs.Bof() && rs.Eof())) {
            rs.MoveLast();
            const long letzte = rs.AbsolutePosition();
            // The invoice that followed moves up into the freed position. With ten invoices at 0
            // to 9, deleting number 4 shows position 4 again, while deleting number 9 is limited
            // to 8, the new last one.
            rs.SetAbsolutePosition(std::min(position, letzte));
        }
        Data1->setRecordset(rs);
    });
    EreignisseAktiv = true;
    if (HatRechnungen()) {
        Data1->UpdateControls();
        Data1_Reposition();
    }
    SymbolleisteFreigeben(false);
}

void Rechnung::Suchen() {
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        DatensatzSuchen(Suche, rs, ElasticOne1->font(), false, Caption());
        const QString bedingung = Suche.suchsql.trimmed();
        EreignisseAktiv = false;
        // An empty condition brings back the full list through RechnungenSql, so an empty search
        // also lifts an earlier one. If opening fails, the previous recordset stays in Data1.
        const QString sql = bedingung.isEmpty() ? RechnungenSql
                                                : QStringLiteral("SELECT * FROM Vorgang WHERE ") + bedingung +
                                                      QStringLiteral(" ORDER By RgNr DESC");
        dao::Database db = Mandantdatenbank();
        Data1->setRecordset(db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbSeeChanges, dao::dbOptimistic));
    });
    // Stands outside the guarded block, so events are switched on again even when the search or
    // the query failed.
    EreignisseAktiv = true;
    if (HatRechnungen()) Data1_Reposition();
    SymbolleisteFreigeben(false);
}

void Rechnung::KundeZeigen() {
    vb::Variant kd;
    vb::FehlerUebergehen([&] { kd = Data1->Recordset().Wert(QStringLiteral("KdNr")); });
    if (leer(kd)) {
        Meldung(QStringLiteral("Die Rechnung hat keine Verbindung zu einer Kunden-Nr!"));
        return;
    }
    if (RechnungKundeZeigen) RechnungKundeZeigen(vb::CLng(kd));
}

void Rechnung::OptionenZeigen() {
    if (!RechnungOptionenZeigen) return;
    // The current Speicherfeld is written first and read back after the options window, so a
    // change made there arrives through the settings file.
    IniSchreiben({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("Speicherfeld"), vb::Variant(Speicherfeld));
    RechnungOptionenZeigen(*this);
    ui::DoEvents();
    // What the options may have changed.
    const MandantZustand& m = AktiverMandant();
    vb::FehlerUebergehen([&] {
        TDBGrid1->Columns(QStringLiteral("Menge")).setNumberFormat(m.Zahlenformate[7]);
        TDBGrid1->Columns(QStringLiteral("EinzelpreisNetto")).setNumberFormat(m.Zahlenformate[6]);
        TDBGrid1->Columns(QStringLiteral("EinzelpreisBrutto")).setNumberFormat(m.Zahlenformate[6]);
        ZahlenfeldEinrichten(TDBGridNumber1[0], 7, false);
        ZahlenfeldEinrichten(TDBGridNumber1[1], 6, false);
        ZahlenfeldEinrichten(TDBGridNumber1[3], 6, false);
        TDBGrid1->Refresh();
    });
    TDBNumber1[3]->setVisible(RgOptionen().RgZahlungsbetragAnzeigen);
    TDBNumber1[4]->setVisible(RgOptionen().RgZahlungsbetragAnzeigen);
    Speicherfeld = IniLesen({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("Speicherfeld"), QString());
    bool ok = false;
    const int v = IniLesen({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("VorgabeUStKürzel"), QStringLiteral("-1")).trimmed().toInt(&ok);
    // Text that is not a number, or one outside the 16-bit range, becomes -1, the same value as
    // the default for a missing entry. For example, 40000 gives -1 instead of wrapping round in
    // the cast.
    VorgabeUStKürzel = ok && v >= -32768 && v <= 32767 ? static_cast<int16_t>(v) : int16_t(-1);
}

void Rechnung::EMailZeigen() {
    if (!EmailVersandZeigen) return;
    QString adresse;
    bool kunde = false;  // the table stands on the invoice's customer
    vb::FehlerUebergehen([&] {
        const vb::Variant kd = Data1->Recordset().Wert(QStringLiteral("KdNr"));
        // These returns leave only the lambda. The mail window still opens, then with an empty
        // address and without a customer table.
        if (leer(kd) || !KundenTabelle.istOffen()) return;
        KundenTabelle.Seek(QStringLiteral("="), vb::Variant(vb::CLng(kd)));
        if (KundenTabelle.NoMatch()) return;
        kunde = true;
        if (!leer(KundenTabelle.Wert(QStringLiteral("Btx")))) adresse = vb::CStr(KundenTabelle.Wert(QStringLiteral("Btx")));
    });
    dao::Recordset rs = Data1->Recordset();
    // The table is handed over only when it stands on this invoice's customer; otherwise it could
    // point to the record of an earlier search.
    EmailVersandZeigen(ElasticOne1->font(), rs, adresse, 2003, {}, false, false, kunde ? &KundenTabelle : nullptr);
}
