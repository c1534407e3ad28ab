// The commands of the master-data window's toolbar: new, copy, save,
// cancel, change, search and the windows they lead to.

#include <QApplication>

#include "core/Benutzerrechte.h"
#include "core/DatensatzVerschieben.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Zeitraum.h"
#include "framework/Fensterhilfen.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "framework/clsTDBCombo.h"
#include "masterdata/KopieKontenrahmen.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Schluessel.h"
#include "posting/UStKuerzel.h"

// Runs the toolbar commands of the master-data window against the recordset behind Data1.
// ActiveBar21_ToolClick picks the command by the tool's name, and Bearbeitung gives two tools a
// second meaning: "Neu" saves and "Schließen" cancels while a record is being edited. neu and
// aendern open the record, switch the window to edit mode and note the key in the Alte... members;
// speichern or Abbrechen leads back out. Stammdatenart decides throughout which key field, user
// right and follow-up work apply. The function objects here lead to the invoice and mail windows
// and may be empty, so they are tested before each call.
std::function<void(int32_t)> RechnungFuerKundeZeigen;
std::function<void(const vb::Variant&)> RechnungSuchNrZeigen;
std::function<void(StammMaske&, const QString&)> EmailAnKundeZeigen;

namespace {

const QChar cr(13);

// Gives the number of the user right for creating or changing a kind of record; neu wins if both
// flags are set. Kind 5 gives 59 for a new record and 60 for a change. A kind without a row gives
// 0, as does creating under 107.
int16_t recht(int16_t art, int neu, int aendern) {
    struct R { int16_t art; int16_t neu, aendern; };
    static const R rechte[] = {{1, 48, 49}, {3, 53, 54}, {5, 59, 60}, {106, 63, 64}, {107, 0, 67}, {2001, 85, 86}, {2002, 93, 94}};
    for (const R& r : rechte)
        if (r.art == art) return neu ? r.neu : aendern ? r.aendern : 0;
    return 0;
}

QString fehlerform(const QString& satz, const vb::Fehler& e) {
    return satz + cr + cr + QStringLiteral("Nr: ") + QString::number(e.Nummer()) + cr + QStringLiteral("Beschreibung: ") +
           e.Beschreibung();
}

QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }
// Null, empty and unconvertible values all become 0, so a caller cannot tell a missing number from
// a real 0.
double zahl(const vb::Variant& v) {
    try {
        return v.istNull() || v.istEmpty() ? 0 : vb::CDbl(v);
    } catch (const vb::Fehler&) {
        return 0;
    }
}

// Sets the value and marks the field as changed, so that a value set by the program counts as
// input like a typed one. A missing widget is skipped.
void feldSetzen(QWidget* w, const vb::Variant& v) {
    if (!w) return;
    ui::GebundenenWertZeigen(w, v);
    ui::GebundenGeaendertSetzen(w, true);
}

}  // namespace

// Ends a command: the tool that was disabled for its duration works again, and the focus goes to
// the list, or to the tabs while the list is hidden.
void StammMaske::abschluss(ui::Tool& tool) {
    tool.setEnabled(true);
    if (TDBGrid1->isVisible()) {
        TDBGrid1->setFocus();
    } else {
        TabOne1->setFocus();
    }
}

// Pending events are handled before the focus is set, so that they cannot take it away afterwards.
// A new record starts on the first tab; the tab key sent last moves the focus on from the tab
// control.
void StammMaske::eingabefokus() {
    QApplication::processEvents();
    if (NeuerDatensatz) TabOne1->setTab(0);
    TabOne1->setFocus();
    TabulatorSenden();
}

void StammMaske::ActiveBar21_ToolClick(ui::Tool& tool) {
    // Commands disable their tool while they run and some process events meanwhile; a second click
    // arriving then ends here instead of starting the command again.
    if (!tool.Enabled() || !tool.Visible()) return;
    const QString n = tool.Name();
    if (n == QLatin1String("Neu")) {
        if (Bearbeitung) {
            speichern(tool);
        } else {
            neu(tool);
        }
        return;
    }
    if (n == QStringLiteral("Schließen")) {
        if (Bearbeitung) {
            tool.setEnabled(false);
            Abbrechen();
            QApplication::processEvents();
            abschluss(tool);
        } else {
            Entladen();
        }
        return;
    }
    if (n == QStringLiteral("Ändern")) {
        if (!Bearbeitung && HatDaten()) aendern();
        // Bearbeitung is still false when there was no record, the right was refused or the edit
        // failed. After a successful start aendern has already placed the focus in the input
        // fields.
        if (!Bearbeitung) abschluss(tool);
        return;
    }
    if (n == QLatin1String("Suchen")) {
        suchen();
    } else if (n == QLatin1String("Kontoblatt")) {
        if (Stammdatenart == 1) KontoblattOeffnen(text(ui::GebundenerWert(TDBText1[0])), Wertejahr);
    } else if (n == QLatin1String("Nr + 1") || n == QLatin1String("Nr - 1")) {
        if (Stammdatenart == 3 && HatDaten() && BenutzerrechtPruefen(56)) {
            dao::Recordset rs = Data1->Recordset();
            try {
                // The flag is true for stepping backwards. A failed move is ignored, and the
                // controls are then refreshed from whichever record is current.
                DatensatzVerschieben(rs, rs.Bookmark(), n == QLatin1String("Nr - 1"), QStringLiteral("Nr"), true, false);
            } catch (const vb::Fehler&) {
            }
            Data1->UpdateControls();
            Data1_Reposition();
        }
    } else if (n == QLatin1String("Import")) {
        // The shipped charts of accounts; the copied accounts then show in the list.
        if (Stammdatenart == 1 && !Bearbeitung && BenutzerrechtPruefen(48)) {
            KontenplanKopieren(C1Elastic1->font(), this);
            StammdatenAbfragen();
            DatensatzSchalterSetzen(false);
        }
    } else if (n == QStringLiteral("Löschen")) {
        Loeschen();
        return;
    } else if (n == QLatin1String("Drucken") || n == QLatin1String("Listen")) {
        Drucken(n == QLatin1String("Drucken"));
        return;
    } else if (n == QLatin1String("Historie")) {
        historie();
        return;
    } else if (n == QLatin1String("Rechnung")) {
        // When the kind, the link or the right does not fit, control falls through to abschluss
        // below. After a successful call the function returns at once, so the focus is not pulled
        // back to this window.
        if (Stammdatenart == 2001 && RechnungFuerKundeZeigen && BenutzerrechtPruefen(91)) {
            RechnungFuerKundeZeigen(int32_t(zahl(ui::GebundenerWert(TDBNumber1[13]))));
            return;
        }
    } else if (n == QLatin1String("EMail")) {
        if (Stammdatenart == 2001 && EmailAnKundeZeigen && BenutzerrechtPruefen(92)) {
            EmailAnKundeZeigen(*this, text(ui::GebundenerWert(TDBText1[23])));
            QApplication::processEvents();
            TDBGrid1->setFocus();
        }
        return;
    } else {
        return;
    }
    abschluss(tool);
}

// Drops the pending edit first, then returns to the record shown before "Neu", and only then
// refreshes the controls and leaves edit mode, so that the fields show stored values again.
void StammMaske::Abbrechen() {
    dao::Recordset rs = Data1->Recordset();
    try {
        // DAO raises an error for CancelUpdate when no AddNew or Edit is pending, hence the look
        // at EditMode.
        if (rs.istOffen() && rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
    } catch (const vb::Fehler&) {
    }
    // Unsaved schedule rows stay with the window; nothing is deleted under
    // the number "Neu" proposed, which another station may have saved.
    if (NeuerDatensatz) {
        // With no record before "Neu" there is no bookmark to return to, so the data is read again
        // instead.
        if (VorherigeZeileNull) {
            Data1->Refresh();
        } else {
            try {
                rs.SetBookmark(VorherigeZeile);
            } catch (const vb::Fehler&) {
            }
        }
    }
    Data1->UpdateControls();
    BearbeitungsmodusSetzen(true, false);
    DatensatzSchalterSetzen(false);
    if (Stammdatenart == 1) JahreswerteAnzeigen(false);
    Data1_Reposition();
}

// Starts a new record in stages: check the right, remember the current record, find a key, AddNew,
// fill in the key, switch to edit mode and, for a copy, carry over the values. Each early exit
// passes through abschluss, because the tool is disabled from the first line on.
void StammMaske::neu(ui::Tool& tool) {
    tool.setEnabled(false);
    const bool kopieren = NeuKopieren;
    // The copy request is used up at once; otherwise an early return below would leave it set and
    // turn the next plain "Neu" into a copy.
    NeuKopieren = false;
    if (Stammdatenart == 107) {
        Meldung(QStringList{QStringLiteral("Für die Neuanlage eines Mandanten steht die Funktion"),
                            QStringLiteral("'Stammdaten / Neuen Mandanten anlegen' bereit."), QString(),
                            QStringLiteral("Über die Stammdaten-Maske kann leider kein neuer"),
                            QStringLiteral("Mandant angelegt werden. Bitte benutzen Sie dafür"),
                            QStringLiteral("die oben genannte Funktion.")}
                    .join(cr),
                knopf::vbOKOnly);
        abschluss(tool);
        return;
    }
    if (!BenutzerrechtPruefen(recht(Stammdatenart, 1, 0))) {
        abschluss(tool);
        return;
    }
    dao::Recordset rs = Data1->Recordset();
    std::vector<vb::Variant> kopie;
    if (!HatDaten()) {
        VorherigeZeileNull = true;
    } else {
        VorherigeZeileNull = false;
        try {
            // Bookmark and values have to be read before AddNew, which replaces the current record
            // in the field buffer. Fields left out get an empty entry, so that the position in
            // kopie stays equal to the field index.
            VorherigeZeile = rs.Bookmark();
            // The copy leaves out what the record has done: turnover and stock.
            if (kopieren)
                for (int i = 0; i < rs.Fields().Count(); ++i) {
                    const QString f = rs.Fields(i).Name();
                    const bool weg = f == QLatin1String("Umsatz") || f == QLatin1String("LetztesUmsatzDatum") ||
                                     f == QLatin1String("Bestand");
                    kopie.push_back(weg ? vb::Variant() : rs.Wert(i));
                }
        } catch (const vb::Fehler&) {
        }
    }
    TDBGrid1->SelBookmarks().Clear();
    vb::Variant schluessel;
    switch (Stammdatenart) {
    case 1: schluessel = vb::Variant(text(NaechsterSchluessel(1, true))); break;
    case 106: {
        // Takes the lowest free number from 0 to 9, with one query for each: if 0, 1 and 3 are
        // taken, 2 is used. A number whose query fails does not count as free, and when none is
        // left the command ends with a message.
        int frei = -1;
        for (int i = 0; i <= 9 && frei < 0; ++i)
            try {
                dao::Recordset u = AktiverMandant().MandantDatenbank.OpenRecordset(
                    QStringLiteral("SELECT LfdNr FROM UStKuerzel WHERE LfdNr = ") + QString::number(i), dao::dbOpenSnapshot);
                if (u.Bof() && u.Eof()) frei = i;
                u.Close();
            } catch (const vb::Fehler&) {
            }
        if (frei < 0) {
            Meldung(QStringLiteral("Es können nur maximal 10 Umsatzsteuerkürzel verwaltet werden!"), knopf::vbOKOnly);
            abschluss(tool);
            return;
        }
        schluessel = vb::Variant(int16_t(frei));
        break;
    }
    default: schluessel = NaechsterSchluessel(Stammdatenart, false); break;
    }
    // The proposed key is kept as the old key. speichern compares the account number with
    // AlteKontoNr, though only for existing accounts.
    switch (Stammdatenart) {
    case 1: AlteKontoNr = text(schluessel); break;
    case 3: AlteVorlagenNr = int16_t(zahl(schluessel)); break;
    case 5: AlteKostenstelle = schluessel; break;
    case 2001:
    case 2002: AlteNr = int32_t(zahl(schluessel)); break;
    default: break;
    }
    bool ok = false;
    // Only error 3426 on the first attempt leads to a second one. Another error, or 3426 again, is
    // reported and ends the loop; a plain false from AddNew ends it without a message.
    for (int versuch = 0; versuch < 2 && !ok; ++versuch) {
        try {
            ok = Data1->AddNew();
            if (!ok) break;
        } catch (const vb::Fehler& e) {
            if (e.Nummer() != 3426 || versuch == 1) {
                Meldung(fehlerform(QStringLiteral("Fehler beim Erzeugen des neuen Datensatzes!"), e), knopf::vbOKOnly);
                break;
            }
        }
    }
    // Undoes a half-started AddNew and goes back to the remembered record, or reads the data again
    // if there was none.
    if (!ok) {
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        BearbeitungsmodusSetzen(true, false);
        if (VorherigeZeileNull) {
            Data1->Refresh();
        } else {
            Data1->BookmarkSetzen(VorherigeZeile);
        }
        abschluss(tool);
        return;
    }
    // Called once for the fresh record and again after a copy, which has overwritten the key with
    // that of the source. The second call passes false, so that the copied choice in
    // SSDBOptSet1[0] is not reset to 0.
    auto vorbelegen = [&](bool mitArt) {
        switch (Stammdatenart) {
        case 1:
            feldSetzen(TDBText1[0], schluessel);
            if (mitArt) {
                SSDBOptSet1[0]->setValue(0);
                ui::GebundenGeaendertSetzen(SSDBOptSet1[0], true);
            }
            break;
        case 3: feldSetzen(TDBNumber1[1], schluessel); break;
        case 5: feldSetzen(TDBNumber1[6], schluessel); break;
        case 106:
            try {
                Data1->Recordset().SetzeWert(QStringLiteral("LfdNr"), schluessel);
            } catch (const vb::Fehler&) {
            }
            feldSetzen(TDBNumber1[8], schluessel);
            break;
        case 2001: feldSetzen(TDBNumber1[13], schluessel); break;
        case 2002: feldSetzen(TDBNumber1[14], schluessel); break;
        default: break;
        }
    };
    vorbelegen(true);
    BearbeitungsmodusSetzen(false, true);
    if (!kopie.empty()) {
        dao::Recordset r = Data1->Recordset();
        for (size_t i = 0; i < kopie.size(); ++i) {
            // Empty marks a field that was left out, so the new record keeps its own value there.
            // Null is a different state and is copied like other values.
            if (kopie[i].istEmpty()) continue;
            // A field that refuses its value is passed over, and the remaining ones are still
            // copied.
            try {
                r.Fields(int(i)).SetValue(kopie[i]);
            } catch (const vb::Fehler&) {
            }
        }
        Data1->UpdateControls();
        // The copied values are the new record's input.
        for (QWidget* w : findChildren<QWidget*>())
            if (!ui::GebundenerWert(w).istNull()) ui::GebundenGeaendertSetzen(w, true);
        vorbelegen(false);
        if (Stammdatenart == 106)
            try {
                r.SetzeWert(QStringLiteral("LfdNr"), schluessel);
            } catch (const vb::Fehler&) {
            }
        TabOne1->setFocus();
        QApplication::processEvents();
    }
    eingabefokus();
    tool.setEnabled(true);
}

// Saves the edited record and brings the dependent lists up to date. If the save does not go
// through, edit mode stays as it is, the input is kept and only the tool is enabled again.
void StammMaske::speichern(ui::Tool& tool) {
    tool.setEnabled(false);
    NeuKopieren = false;
    SpeicherungGeprueft = false;
    // The VAT-account list shows input and output VAT accounts only: another
    // account saved under its old number leaves it as it is.
    bool ustListe = Stammdatenart == 1;
    if (ustListe && !NeuerDatensatz) {
        auto ustArt = [](const vb::Variant& art) {
            const QString a = text(art).trimmed().toUpper();
            return a == QLatin1String("V") || a == QLatin1String("M");
        };
        try {
            // Has to run before the save, while the recordset still holds the stored Kontoart.
            // Both kinds count: an account changed from V to something else must leave the list,
            // one changed to V must enter it. If the reading fails, ustListe stays true and the
            // list is refreshed anyway.
            ustListe = ustArt(Data1->Recordset().Wert(QStringLiteral("Kontoart"))) ||
                       ustArt(ui::GebundenerWert(SSDBOptSet1[0])) ||
                       text(ui::GebundenerWert(TDBText1[0])).trimmed() != AlteKontoNr;
        } catch (const vb::Fehler&) {
        }
    }
    // The typed text of the focused field is part of the record; a new
    // record is shown in the list after its save under its key.
    const bool warNeu = NeuerDatensatz;
    vb::Variant schluessel;
    // The key is read only after the focused field has handed over its text. If that fails,
    // schluessel stays empty and is not used for finding the record below.
    if (Data1->EingabeUebernehmen()) schluessel = Schluesselwert();
    // A successful Speichern is not enough: SpeicherungGeprueft, cleared above, must also have
    // been set by the time it returns.
    const bool ok = Data1->Speichern() && SpeicherungGeprueft;
    if (ok) {
        BearbeitungsmodusSetzen(true, false);
        DatensatzSchalterSetzen(false);
        switch (Stammdatenart) {
        case 1:
            if (ustListe && KontenAuswahllisten[2]) KontenAuswahllisten[2]->theComboDataRefresh(true);
            break;
        case 106: UStKuerzelLaden(); break;
        case 107: {
            MandantZustand& m = AktiverMandant();
            // The active client's state takes over the year first, because the list entry written
            // below reads it from there.
            m.AktuellesBuchungsjahr = int16_t(zahl(ui::GebundenerWert(TDBNumber1[11])));
            MonatssperrenLaden();
            const QString suchname = text(ui::GebundenerWert(TDBText1[5]));
            MandantenlisteEintragen(m.AktiveMandantNr, suchname, m.AktuellesBuchungsjahr, QString());
            StatuszeileMandant(true, suchname);
            break;
        }
        default: break;
        }
        if (warNeu && Stammdatenart != 107 && !schluessel.istNull() && !schluessel.istEmpty()) {
            aufSchluessel(schluessel);
        } else {
            Data1_Reposition();
        }
        abschluss(tool);
        return;
    }
    tool.setEnabled(true);
}

// Puts the current record into edit mode. The window is switched before Edit is tried, so a
// failing Edit has to switch it back.
void StammMaske::aendern() {
    DatensatzNeuAnzeigen();
    if (!BenutzerrechtPruefen(recht(Stammdatenart, 0, 1))) return;
    BearbeitungsmodusSetzen(false, false);
    dao::Recordset rs = Data1->Recordset();
    try {
        rs.Edit();
    } catch (const vb::Fehler& e) {
        Meldung(fehlerform(QStringLiteral("Fehler beim Versuch, die Daten zu ändern!"), e), knopf::vbOKOnly);
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        BearbeitungsmodusSetzen(true, false);
        return;
    }
    // Notes the key under which the record is stored, since the user may change the field before
    // saving. ZeitplanSpeichern, for one, deletes the old schedule rows by AlteVorlagenNr.
    switch (Stammdatenart) {
    case 1: AlteKontoNr = text(ui::GebundenerWert(TDBText1[0])); break;
    case 3: AlteVorlagenNr = int16_t(zahl(ui::GebundenerWert(TDBNumber1[1]))); break;
    case 5: AlteKostenstelle = ui::GebundenerWert(TDBNumber1[6]); break;
    case 2001: AlteNr = int32_t(zahl(ui::GebundenerWert(TDBNumber1[13]))); break;
    case 2002: AlteNr = int32_t(zahl(ui::GebundenerWert(TDBNumber1[14]))); break;
    default: break;
    }
    eingabefokus();
}

void StammMaske::suchen() {
    const QString vorher = Suche.suchsql;
    dao::Recordset rs = Data1->Recordset();
    DatensatzSuchen(Suche, rs, C1Elastic1->font(), MitDirektverbindung);
    // A changed suchsql is the sign that a search was made. If it is the same as before, through
    // cancelling or repeating the search, the list is not read again.
    if (Suche.suchsql == vorher) return;
    Sanduhr(true);
    Hilfetext(QStringLiteral("Es wird gesucht..."));
    StammdatenAbfragen();
    Sanduhr(false);
    DatensatzSchalterSetzen(false);
}

// Lists the invoices of the shown customer or article and opens the chosen one. The tool is looked
// up by name and may be missing, hence the checks before abschluss.
void StammMaske::historie() {
    ui::Tool* tool = Werkzeug(QStringLiteral("Historie"));
    if (Stammdatenart != 2001 && Stammdatenart != 2002) return;
    if (!BenutzerrechtPruefen(Stammdatenart == 2001 ? 90 : 98)) {
        if (tool) abschluss(*tool);
        return;
    }
    SuchlisteF5Angaben a;
    const QString nr = QString::number(int64_t(zahl(ui::GebundenerWert(TDBNumber1[Stammdatenart == 2001 ? 13 : 14]))));
    if (Stammdatenart == 2001) {
        a.SQLText = QStringLiteral("SELECT * FROM Vorgang");
        a.AufrufSuchVorgabe = QStringLiteral("KdNr = ") + nr;
        a.SuchFeld = QStringLiteral("RgNr");
    } else {
        // The join reaches the invoice lines, which makes RgNr ambiguous; it is therefore named
        // with its table here and when the result is read. ArtikelNr is compared as text: number
        // 25 gives ArtikelNr = '25'.
        a.SQLText = QStringLiteral("SELECT * FROM Vorgang INNER JOIN Vorgangszeilen ON Vorgang.RgNr = Vorgangszeilen.RgNr");
        a.AufrufSuchVorgabe = QStringLiteral("ArtikelNr = '") + nr + u'\'';
        a.SuchFeld = QStringLiteral("Vorgang.RgNr");
    }
    // The invoices are the client's own, also under the direct link.
    a.SuchDatenbank = AktiverMandant().MandantDatenbank;
    try {
        a.RecSet = a.SuchDatenbank.OpenRecordset(a.SQLText, dao::dbOpenDynaset);
    } catch (const vb::Fehler&) {
        if (tool) abschluss(*tool);
        return;
    }
    a.ft = C1Elastic1->font();
    // Gives 3001 for customers and 3002 for articles.
    a.StammArt = int16_t(Stammdatenart + 1000);
    const dao::Lesezeichen lz = SuchlisteF5Aufrufen(a);
    if (lz.isEmpty()) {
        if (tool) abschluss(*tool);
        return;
    }
    try {
        // The bookmark is applied to the same recordset that was handed to the list, since a DAO
        // bookmark is valid only for its own recordset and clones of it.
        a.RecSet.SetBookmark(lz);
        if (RechnungSuchNrZeigen) RechnungSuchNrZeigen(a.RecSet.Wert(Stammdatenart == 2001 ? QStringLiteral("RgNr") : QStringLiteral("Vorgang.RgNr")));
    } catch (const vb::Fehler&) {
    }
}
