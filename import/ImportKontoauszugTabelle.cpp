// The booking table of the statement import: the row check, keys, the
// template search, the pop-up menu with save, restore and delete.

#include <QApplication>
#include <QFileInfo>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "import/ImportKontoauszug.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/KontenSql.h"

namespace {
const QChar CR(13);
}

// Recolours only the text of a row that fails the check. With option 4 off the check is not run at
// all and the style stays as the grid supplied it.
void ImportKontoauszug::ZeilenstilHolen(long zeile, ui::Style& stil) {
    if (!Zustand.Optionen[4]) return;
    if (Pruefung.Pruefen(Zustand, zeile)) stil.ForeColor = ui::VbFarbe(ui::FarbeUebersetzen(Zustand.Fehlerfarbe));
}

// Sets up the two account lists, each with its own data control, account group filter and settings
// name, ending in Import0 and Import1. Each has its own try block, so a failure in the first does
// not stop the second from being set up.
void ImportKontoauszug::dropDownsEinrichten() {
    const bool direkt = AktiverMandant().Direktverbindung;
    ui::Datensteuerung* quellen[2] = {Data2, Data3};
    const int16_t filter[2] = {1, 2};
    for (int i = 0; i < 2; ++i) {
        try {
            KontoDropDowns[size_t(i)].theCombo(TDBDropDown[size_t(i)], quellen[i], QStringLiteral("SELECT * FROM Konten "),
                                               QStringLiteral("KontoNr"), QStringLiteral("ASC"),
                                               QStringLiteral("KontenSuchliste") + QStringLiteral("Import") + QString::number(i),
                                               1, QStringLiteral("KontoNr"), Kontengruppenfilter(filter[i]), TDBGrid1, direkt);
        } catch (const std::exception&) {
        }
    }
    AktuellesDropDown = TDBDropDown[0];
}

// Any caption other than UStKto gives 0, so the result is a valid index into KontoDropDowns for
// every column.
int ImportKontoauszug::kontospalte(const QString& caption) const { return caption == QStringLiteral("UStKto") ? 1 : 0; }

void ImportKontoauszug::TDBGrid1_RowColChange() {
    const ui::Column* c = TDBGrid1->Columns().Item(TDBGrid1->Col());
    if (!c) return;
    Hilfetext(QStringLiteral("Eingabe Spalte: ") + c->Caption());
    // A column without a button leaves AktuellesDropDown at the list last used, so callers must
    // test the column's button as well, as TDBGrid1_KeyDown does.
    if (c->Button()) {
        if (c->Caption() == QStringLiteral("GegKto")) AktuellesDropDown = TDBDropDown[0];
        else if (c->Caption() == QStringLiteral("UStKto")) AktuellesDropDown = TDBDropDown[1];
    }
}

// Left and Right open the cell editor at the start or after the end.
bool ImportKontoauszug::zelleEingabeTasten(ui::TDBGrid* grid, int& KeyCode) {
    if (KeyCode != ui::vbKeyLeft && KeyCode != ui::vbKeyRight) return false;
    const ui::Column* c = grid->Columns().Item(grid->Col());
    // In these cases the key is left alone and still moves the cell cursor: the editor is already
    // open, the column is missing or locked, or there is no text to step into.
    if (grid->EditActive() || !c || c->Locked() || c->Text().isEmpty()) return false;
    const bool rechts = KeyCode == ui::vbKeyRight;
    // The editor has to be open before the caret can be placed. For "Miete", Right puts it at
    // position 5, after the last letter, and Left at 0.
    grid->setEditActive(true);
    grid->setSelLength(0);
    grid->setSelStart(rechts ? int(c->Text().size()) : 0);
    KeyCode = 0;
    return true;
}

// The account list sees the key first and may change KeyCode, since it is passed by reference.
// Only what it leaves over reaches the cell editor keys and then the table's own keys. Keys
// handled here are set to 0 so that they have no further effect.
void ImportKontoauszug::TDBGrid1_KeyDown(int& KeyCode, int Shift) {
    const ui::Column* c = TDBGrid1->Columns().Item(TDBGrid1->Col());
    const bool knopf = c && c->Button();
    if (knopf) KontoDropDowns[size_t(kontospalte(c->Caption()))].theComboKeyDown(KeyCode, Shift);
    // Read after theComboKeyDown, so it tells whether the list is open once that handler has had
    // the key.
    const bool offen = knopf && AktuellesDropDown && AktuellesDropDown->IsOpen();
    if (zelleEingabeTasten(TDBGrid1, KeyCode)) return;
    switch (KeyCode) {
    case ui::vbKeyEscape:
        // KeyCode is left as it is here, so Escape remains for the open list and neither discards
        // the edit nor closes the window.
        if (offen) return;
        if (TDBGrid1->DataChanged() || TDBGrid1->EditActive()) {
            TDBGrid1->CancelUpdate();
            TDBGrid1->setEditActive(false);
        } else {
            Command1_Click(0);
        }
        KeyCode = 0;
        return;
    case ui::vbKeyDelete:
        if (Shift == 0) return;
        KeyCode = 0;
        MarkierteZeilenLoeschen();
        return;
    case ui::vbKeyF5:
        // Templates are offered only from the booking text column; elsewhere F5 passes on
        // unchanged.
        if (TDBGrid1->Col() != SpalteText) return;
        KeyCode = 0;
        vorlageSuchen();
        return;
    case ui::vbKeyF6:
        KeyCode = 0;
        // The list is to open after the copy only in an account column whose list is still closed.
        wertVonOben(TDBGrid1, knopf && AktuellesDropDown && !AktuellesDropDown->IsOpen());
        return;
    case ui::vbKeyF7:
        KeyCode = 0;
        if (auto& h = KontoauszugdiensteAktuell().EinzelwoerterAnzeigen) h(*this, false);
        return;
    default: return;
    }
}

// Copies the cell above into the current cell. Row counts the rows on screen, so row 3 takes its
// value from row 2, and the value is the text as the grid shows it. With dropDown set, the
// column's list opens afterwards.
void ImportKontoauszug::wertVonOben(ui::TDBGrid* grid, bool dropDown) {
    const long zeile = grid->Row();
    if (zeile <= 0) return;  // the topmost row shown has nothing above it
    const ui::GridLesezeichen oben = grid->RowBookmark(zeile - 1);
    ui::Column* c = grid->Columns().Item(grid->Col());
    if (oben.isEmpty() || !c) return;
    c->setValue(vb::Variant(c->CellText(oben)));
    if (dropDown && c->DropDown()) c->DropDown()->Oeffnen();
    QApplication::processEvents();
}

void ImportKontoauszug::MarkierteZeilenLoeschen() {
    // Writes an open edit into the table first, while row numbers still match what the grid shows.
    TDBGrid1->Update();
    // The set holds each row number once and in ascending order, so marks on 5, 2 and 5 become 2
    // and 5. All are handed over in one call, because removing rows one at a time would shift the
    // numbers of those that follow.
    std::set<long> zeilen;
    ui::GridSelBookmarks& sel = TDBGrid1->SelBookmarks();
    for (int i = 0; i < sel.Count(); ++i) {
        long z;
        if (ui::ArrayZeile(sel.Item(i), z)) zeilen.insert(z);
    }
    if (zeilen.empty()) {
        long z;
        if (!ui::ArrayZeile(TDBGrid1->Bookmark(), z)) return;
        zeilen.insert(z);
    }
    // The marks are cleared before the removal, as they name rows by number and would afterwards
    // point at other rows.
    sel.Clear();
    Zustand.ZeilenEntfernen(zeilen);
    Zustand.Zeilenanzahl = std::max<long>(0, Zustand.Importtabelle.Count(1));
    Zustand.TabelleGeaendert = true;
    TDBGrid1->ReBind();
    // Renumbers after the removal, so that the remaining rows get their document numbers from the
    // shortened table.
    BelegNummernVergeben();
    TDBGrid1->Refresh();
}

// Fills the current row from a booking template picked in the search list. Database errors inside
// the block are passed over, and the return on an empty choice leaves only the lambda, so the
// focus goes back to the table in that case too.
void ImportKontoauszug::vorlageSuchen() {
    long zeile;
    if (!ui::ArrayZeile(TDBGrid1->Bookmark(), zeile)) return;
    vb::FehlerUebergehen([&] {
        const MandantZustand& m = AktiverMandant();
        dao::Database db = m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Buchungsvorlagen "), dao::dbOpenDynaset,
                                             dao::dbReadOnly | dao::dbSeeChanges);
        SuchlisteF5Angaben a;
        a.RecSet = rs;
        a.SuchDatenbank = db;
        a.SuchFeld = QStringLiteral("Nr");
        a.SQLText = QStringLiteral("SELECT * FROM Buchungsvorlagen ");
        a.ft = font();
        a.Videofeld = QStringLiteral("Buchungstext");
        a.StammArt = 3;
        const dao::Lesezeichen lz = SuchlisteF5Aufrufen(a);
        if (lz.isEmpty()) return;
        // The bookmark belongs to the recordset that was given to the search list, so the same
        // recordset has to be used to find the template.
        rs.SetBookmark(lz);
        const std::pair<const char*, long> felder[3] = {
            {"Buchungstext", SpalteText}, {"Gegenkonto", SpalteGegKto}, {"UStKonto", SpalteUStKto}};
        for (const auto& [feld, spalte] : felder) {
            const vb::Variant v = rs.Wert(QString::fromUtf8(feld));
            const QString text = v.istNull() || v.istEmpty() ? QString() : vb::alsText(v).value_or(QString());
            // Null and blank template fields are skipped, so the row keeps what it has. A template
            // with a text but no VAT account replaces the text and leaves the row's VAT account.
            if (text.trimmed().isEmpty()) continue;
            Zustand.Importtabelle.SetValue(zeile, spalte, vb::Variant(text));
            Zustand.TabelleGeaendert = true;
        }
        rs.Close();
        TDBGrid1->RefreshRow();
    });
    TDBGrid1->setFocus();
}

// Saving, restoring and the menu's test for a saved file all take the path from here, so they
// refer to the same file.
QString ImportKontoauszug::Tabellendatei() const {
    const MandantZustand& m = AktiverMandant();
    return ImporttabelleDateiname(m.Datenverzeichnis, Zustand.Format, m.AktiveMandantNr);
}

bool ImportKontoauszug::TabelleSpeichern() {
    // An open cell edit must reach the table before it is written to the file.
    TDBGrid1->Update();
    dateien::Schreibfehler f;
    if (!ImporttabelleSpeichern(Zustand.Importtabelle, Tabellendatei(), &f)) {
        Meldung(QStringLiteral("Die Tabelle konnte nicht gespeichert werden!") + CR + CR + QStringLiteral("Nr: ") +
                    QString::number(f.Nummer) + CR + QStringLiteral("Beschreibung: ") + f.Beschreibung,
                knopf::vbOKOnly | knopf::vbCritical);
        return false;
    }
    // Reached only after a successful write; a failed one leaves the table marked as changed.
    // Zeilenanzahl goes to 0 although the rows stay in the table, so after saving it is not the
    // row count.
    Zustand.TabelleGeaendert = false;
    Zustand.Zeilenanzahl = 0;
    return true;
}

bool ImportKontoauszug::TabelleWiederherstellen() {
    TDBGrid1->Update();
    // Reads into a copy and takes it over only on success, so a file that fails halfway leaves the
    // present table as it was.
    ui::TabellenArray neu = Zustand.Importtabelle;
    QString fehler;
    if (!ImporttabelleLesen(Tabellendatei(), neu, &fehler)) {
        Meldung(fehler + CR + QStringLiteral("Die Tabelle bleibt unverändert."), knopf::vbOKOnly | knopf::vbExclamation);
        return false;
    }
    Zustand.Importtabelle = std::move(neu);
    // What Zeilen holds was kept for the replaced table, so it is emptied before ZeilenAngleichen
    // matches it to the new one.
    Zustand.Zeilen.clear();
    Zustand.ZeilenAngleichen();
    Zustand.Zeilenanzahl = std::max<long>(0, Zustand.Importtabelle.Count(1));
    Zustand.TabelleGeaendert = false;
    TDBGrid1->ReBind();
    TDBGrid1->Refresh();
    return true;
}

void ImportKontoauszug::TDBGrid1_MouseUp(int Button) {
    if (Button != 2 || !PopupAuswahlZeigen) return;
    TDBGrid1->Update();
    const bool zeilen = Zustand.Importtabelle.UpperBound(1) >= Zustand.Importtabelle.LowerBound(1);
    const bool datei = QFileInfo(Tabellendatei()).isFile();
    const bool markiert = TDBGrid1->SelBookmarks().Count() > 0;
    // A "1" in the third field of a menu entry locks it; an empty field leaves it usable.
    auto aus = [](bool gesperrt) { return gesperrt ? QStringLiteral("1") : QString(); };
    const QStringList eintraege{
        QStringLiteral("Aktuelle Tabelle speichern;Sichern;") + aus(!zeilen),
        QStringLiteral("Gespeicherte Tabelle einlesen;Rücksichern;") + aus(!datei),
        QString(),
        (markiert ? QStringLiteral("Markierte Zeile(n) löschen;Löschen;") : QStringLiteral("Aktuelle Zeile löschen;Löschen;")) +
            aus(!zeilen),
        QString(),
        QStringLiteral("Abbruch;Ende"),
    };
    // The result is the position in the list with the empty separator entries counted, so deleting
    // is 4 and not 3. Inserting an entry shifts these numbers. The conditions are tested again
    // before each action.
    switch (PopupAuswahlZeigen(eintraege, false, this, QStringLiteral("Tabellen-Funktionen"), -1, -1)) {
    case 1:
        if (zeilen) TabelleSpeichern();
        break;
    case 2:
        if (datei) TabelleWiederherstellen();
        break;
    case 4:
        if (zeilen) MarkierteZeilenLoeschen();
        break;
    default: break;
    }
}
