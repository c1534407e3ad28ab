// The two grids of the master-data window: the month table of the accounts'
// year page and the standing-booking schedule of a template. In edit mode
// the window holds the schedule itself; the save writes it.

#include <QApplication>
#include <algorithm>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/Fensterhilfen.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

namespace {

// Holds a template's standing-booking rows in the array Zeitplan while the template is edited, and
// handles input in both grids of TDBGrid2. ZeitplanHalten fills the array and binds grid 1 to it;
// the handlers check cells and rows, ZeitplanUebernehmen takes in the row still being typed, and
// ZeitplanSpeichern replaces the stored rows. ZeitplanGehalten tells whether the array or Data3
// stands behind grid 1. Grid 0 is the month table, whose sum goes into the Budget field.
const QChar cr(13);
// The values are the column numbers in grid and array as well as the indexes into kFelder, so both
// lists must keep the same order.
enum Spalte { Monat = 0, Tag = 1, Status = 2, VorlagenNr = 3 };
const char* const kFelder[] = {"Monat", "Tag", "Status", "VorlagenNr"};

// Returns false for Null, empty and non-numeric values and then leaves d untouched.
bool zahl(const vb::Variant& v, double& d) {
    if (v.istNull() || v.istEmpty()) return false;
    const auto w = vb::alsDouble(v);
    if (!w) return false;
    d = *w;
    return true;
}

// The days a month has in any year: February up to 29.
int tageImMonat(int monat) {
    static const int tage[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return monat >= 1 && monat <= 12 ? tage[monat - 1] : 0;
}

// Accepts whole numbers only, and the day must fit the month: 29 February passes, while 31 April
// and day 1.5 do not.
bool gueltig(const vb::Variant& monat, const vb::Variant& tag) {
    double m = 0, t = 0;
    if (!zahl(monat, m) || !zahl(tag, t) || m != int(m) || t != int(t)) return false;
    return m >= 1 && m <= 12 && t >= 1 && t <= tageImMonat(int(m));
}

}  // namespace

void StammMaske::ZeitplanHalten(bool halten) {
    ui::TDBGrid& g = *TDBGrid2[1];
    // The column layout is held before the data source changes, so that the grid does not rebuild
    // its columns from the new source.
    g.HoldFields();
    if (!halten) {
        ZeitplanGehalten = false;
        g.setDataSource(Data3);
        return;
    }
    // An upper bound of 0 below the lower bound of 1 means no rows. The first insert at UpperBound
    // + 1 thus lands on row 1, and loops over the bounds do nothing while the schedule is empty.
    Zeitplan.ReDim(1, 0, 0, 3);
    Zeitplan.SetDefaultColumnType(Monat, ui::XTYPE_NUMBER);
    Zeitplan.SetDefaultColumnType(Tag, ui::XTYPE_NUMBER);
    Zeitplan.SetDefaultColumnType(Status, ui::XTYPE_BOOLEAN);
    Zeitplan.SetDefaultColumnType(VorlagenNr, ui::XTYPE_NUMBER);
    // A new template starts without rows; a changed one with its stored rows.
    if (!NeuerDatensatz) {
        try {
            // Walking through a clone leaves the current record of Data3 where it is.
            dao::Recordset rs = Data3->Recordset().Clone();
            if (!(rs.Bof() && rs.Eof())) {
                for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
                    const long z = Zeitplan.UpperBound(1) + 1;
                    Zeitplan.Insert(1, z);
                    for (int c = 0; c < 4; ++c) Zeitplan.SetValue(z, c, rs.Wert(QString::fromLatin1(kFelder[c])));
                }
            }
        } catch (const vb::Fehler&) {
        }
    }
    ZeitplanGehalten = true;
    g.setArray(&Zeitplan);
}

// False means that the grid refused the pending row, for instance because TDBGrid2_BeforeUpdate
// cancelled it. Callers must then stop, as the array lacks that input.
bool StammMaske::ZeitplanUebernehmen() {
    if (!ZeitplanGehalten) return true;
    ui::TDBGrid& g = *TDBGrid2[1];
    return !g.DataChanged() || g.Update();
}

// Replaces the stored rows by those of the array. If template 7 was renumbered to 9, the rows
// under 7 are deleted and the new ones written under 9. Errors are not caught here and reach the
// caller.
void StammMaske::ZeitplanSpeichern() {
    if (!ZeitplanGehalten) return;
    const MandantZustand& m = AktiverMandant();
    dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    const int64_t nr = int64_t(TDBNumber1[1]->ValueDouble());
    // The rows stored under the number editing began with are replaced; a
    // new template has none, and the number it was offered may meanwhile
    // belong to another station's template.
    if (!NeuerDatensatz)
        db.Execute(QStringLiteral("DELETE * FROM Dauerbuchungen WHERE VorlagenNr = ") + QString::number(AlteVorlagenNr),
                   dao::dbFailOnError);
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Dauerbuchungen"), dao::dbOpenTable);
    for (long z = Zeitplan.LowerBound(1); z <= Zeitplan.UpperBound(1); ++z) {
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("Monat"), Zeitplan.Value(z, Monat));
        rs.SetzeWert(QStringLiteral("Tag"), Zeitplan.Value(z, Tag));
        const vb::Variant s = Zeitplan.Value(z, Status);
        rs.SetzeWert(QStringLiteral("Status"), s.istEmpty() ? vb::Variant::Null() : s);
        // The number comes from the field and not from the array, whose rows may carry the number
        // that was valid when they were typed.
        rs.SetzeWert(QStringLiteral("VorlagenNr"), vb::Variant(int16_t(nr)));
        rs.Update();
    }
    rs.Close();
}

void StammMaske::zwoelfMonate() {
    if (Stammdatenart != 3 || !Bearbeitung || !ZeitplanGehalten) return;
    if (Meldung(QStringLiteral("Möchten Sie Jahreswerte für die Angaben") + cr +
                    QStringLiteral("zur Dauerbuchung eintragen lassen?"),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) != knopf::vbYes)
        return;
    ui::TDBGrid& g = *TDBGrid2[1];
    // The row being typed has to be in the array first, or its month would count as missing.
    if (!ZeitplanUebernehmen()) return;
    // Months that have a row keep it: the run would book a second row twice.
    bool vorhanden[13] = {};
    for (long z = Zeitplan.LowerBound(1); z <= Zeitplan.UpperBound(1); ++z) {
        double mo = 0;
        if (zahl(Zeitplan.Value(z, Monat), mo) && mo >= 1 && mo <= 12) vorhanden[int(mo)] = true;
    }
    const vb::Variant nr = vb::Variant(int16_t(TDBNumber1[1]->ValueDouble()));
    // Missing months are added with day 1. If rows for March and July exist, ten are added and
    // those two keep their days.
    for (int mo = 1; mo <= 12; ++mo) {
        if (vorhanden[mo]) continue;
        const long z = Zeitplan.UpperBound(1) + 1;
        Zeitplan.Insert(1, z);
        Zeitplan.SetValue(z, Monat, vb::Variant(int16_t(mo)));
        Zeitplan.SetValue(z, Tag, vb::Variant(int16_t(1)));
        Zeitplan.SetValue(z, VorlagenNr, nr);
    }
    const long von = Zeitplan.LowerBound(1), bis = Zeitplan.UpperBound(1);
    // The month is sorted last because the last sort decides the main order.
    Zeitplan.QuickSort(von, bis, Tag, ui::XORDER_ASCEND, ui::XTYPE_NUMBER);
    Zeitplan.QuickSort(von, bis, Monat, ui::XORDER_ASCEND, ui::XTYPE_NUMBER);
    g.ReBind();
}

// Adds up column 4 of the twelve month rows, skipping empty and unconvertible cells, and puts the
// sum into Budget: twelve times 100 gives 1200. The field is marked as changed because the
// program, not the user, sets it.
void StammMaske::TDBGrid2_AfterUpdate(int index) {
    if (index != 0 || Stammdatenart != 1) return;
    vb::Currency summe;
    for (int m = 1; m <= 12; ++m) {
        const vb::Variant v = KontoTabelle.Value(m, 4);
        if (v.istEmpty() || v.istNull()) continue;
        try {
            summe += vb::CCur(v);
        } catch (const vb::Fehler&) {
        }
    }
    MonatsbudgetsGeaendert = true;
    Budget->setValue(vb::Variant(summe.toDouble()));
    ui::GebundenGeaendertSetzen(Budget, true);
    JahreswerteAnzeigen(true);
}

void StammMaske::TDBGrid2_BeforeColUpdate(int index, int col, vb::Variant&, int& cancel) {
    ui::TDBGrid& g = *TDBGrid2[size_t(index)];
    const vb::Variant* neu = g.AusstehenderWert();
    const vb::Variant w = neu ? *neu : vb::Variant();
    if (index == 0) {
        // The grid counts rows from 0, the table from 1. Rows from 13 on cannot be edited; in the
        // others a blank cell is allowed, but text that is not a number is refused.
        const long zeile = g.AktuelleZeile() + 1;
        double d = 0;
        if (zeile >= 13 || (!w.istEmpty() && !(w.istText() && w.textWert().trimmed().isEmpty()) && !zahl(w, d)))
            cancel = 1;
        return;
    }
    if (!Bearbeitung) return;
    double d = 0;
    if (!zahl(w, d)) return;
    // Checks each cell alone, since the other half of the date may not be entered yet. Day 30 for
    // February passes here and is refused when the row is completed.
    if ((col == Monat && (d < 1 || d > 12)) || (col == Tag && (d < 1 || d > 31))) cancel = 1;
}

void StammMaske::TDBGrid2_BeforeUpdate(int index, int& cancel) {
    ui::TDBGrid& g = *TDBGrid2[size_t(index)];
    if (index == 0) {
        if (g.AktuelleZeile() + 1 >= 13) cancel = 1;
        return;
    }
    if (!Aktiviert) return;
    // Every row needs a date the standing-booking run can book.
    if (!gueltig(g.Columns(Monat).Value(), g.Columns(Tag).Value())) {
        Meldung(QStringLiteral("Monat und Tag ergeben kein gültiges Datum!") + cr + cr +
                    QStringLiteral("Bitte korrigieren Sie die Eingabe!"),
                knopf::vbOKOnly);
        cancel = 1;
        return;
    }
    // Stamps the row with the template's number, which the user does not have to type.
    g.Columns(VorlagenNr).setValue(vb::Variant(int16_t(TDBNumber1[1]->ValueDouble())));
}

void StammMaske::TDBGrid2_Error(int index, int fehler, int& antwort) {
    if (index != 1 || Stammdatenart != 3 || fehler != 6159) return;
    ui::TDBGrid& g = *TDBGrid2[1];
    // With fewer than two marked rows the grid's own handling of the error stays in force.
    if (g.SelBookmarks().Count() < 2) return;
    std::vector<ui::GridLesezeichen> markiert;
    for (int i = 0; i < g.SelBookmarks().Count(); ++i) markiert.push_back(g.SelBookmarks().Item(i));
    if (ZeitplanGehalten) {
        std::vector<long> zeilen;
        for (const auto& lz : markiert) {
            long z = 0;
            if (ui::ArrayZeile(lz, z)) zeilen.push_back(z);
        }
        // Deletes from the bottom up, because each deletion moves the later rows up. With rows 2
        // and 4 marked, deleting 2 first would turn 4 into 3.
        std::sort(zeilen.rbegin(), zeilen.rend());
        for (long z : zeilen) Zeitplan.Delete(1, z);
        g.SelBookmarks().Clear();
        g.ReBind();
    } else {
        dao::Recordset rs = Data3->Recordset();
        try {
            for (const auto& lz : markiert) {
                rs.SetBookmark(lz);
                rs.Delete();
            }
            // The current record has just been deleted, so the position moves to a remaining one,
            // starting over at the first after the end. In an empty recordset MoveFirst raises an
            // error, which is ignored.
            rs.MoveNext();
            if (rs.Eof() || rs.Bof()) rs.MoveFirst();
        } catch (const vb::Fehler&) {
        }
        g.SelBookmarks().Clear();
        g.ReBind();
    }
    antwort = ui::dbgResponseIgnore;
}

// Setting KeyCode to 0 keeps a key from the grid; leaving it unchanged lets the grid act on it.
void StammMaske::TDBGrid2_KeyDown(int index, int& KeyCode, int Shift) {
    ui::TDBGrid& g = *TDBGrid2[size_t(index)];
    const int col = g.Col();
    ui::Column* spalte = g.Columns().Item(col);
    switch (KeyCode) {
    case ui::vbKeyLeft:
    case ui::vbKeyRight:
        // Left and right open a filled cell for editing, with the caret at its start or end. Check
        // boxes, empty and locked cells keep the normal movement.
        if (spalte && !g.EditActive() && spalte->Values().Presentation != ui::dbgCheckBox && !spalte->Text().isEmpty() &&
            g.AllowUpdate() && !spalte->Locked()) {
            g.setEditActive(true);
            g.setSelStart(KeyCode == ui::vbKeyLeft ? 0 : int(spalte->Text().size()));
            g.setSelLength(0);
            KeyCode = 0;
        }
        return;
    case ui::vbKeyReturn:
        // Applies to the entry row below the existing ones: with three rows, that is index 3.
        if (Bearbeitung && index == 1 && g.AktuelleZeile() >= g.Zeilenzahl() && spalte &&
            spalte->Caption() == QLatin1String("Gebucht")) {
            KeyCode = TabulatorSenden();
        }
        return;
    case ui::vbKeyEscape:
        if (spalte && spalte->Button()) return;
        // The first Escape only discards the changes to the row. The next one acts like
        // "Schließen", which cancels the edit or closes the window.
        if (g.DataChanged()) {
            g.CancelUpdate();
        } else {
            werkzeugAusloesen("Schließen");
        }
        KeyCode = 0;
        return;
    case ui::vbKeyDelete:
        // Needs a modifier key and an existing row. The selection is reduced to that row first, so
        // that other marked rows are not deleted with it.
        if (index == 1 && Shift != 0 && g.AktuelleZeile() >= 0 && g.AktuelleZeile() < g.Zeilenzahl()) {
            g.SelBookmarks().Clear();
            g.SelBookmarks().Add(g.Bookmark());
            g.Delete();
            g.SelBookmarks().Clear();
            KeyCode = 0;
        }
        return;
    case ui::vbKeyF6:
        KeyCode = 0;
        // Copies the value from the cell above, so the first row is excluded.
        if (Bearbeitung && spalte && g.AktuelleZeile() > 0 && !spalte->Locked()) {
            const vb::Variant oben = g.Zellwert(g.AktuelleZeile() - 1, col);
            spalte->setValue(oben);
        }
        return;
    default: return;
    }
}

void StammMaske::TDBGrid2_Statustext(int index) {
    if (index == 0) {
        Hilfetext(QStringLiteral("Bearbeitung der Monats-Budgetwerte"));
        return;
    }
    ui::TDBGrid& g = *TDBGrid2[1];
    if (Bearbeitung) {
        const int c = g.Col();
        // Col can lie outside the four columns, in which case the name stays blank.
        Hilfetext(QStringLiteral("Eingabe Spalte: ") + (c >= 0 && c < 4 ? QString::fromLatin1(kFelder[c]) : QString()));
    } else {
        Hilfetext(QStringLiteral("Dauerbuchungsangaben"));
    }
}
