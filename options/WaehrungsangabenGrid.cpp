// The rate grid of the window "Währungsangaben": cell and row checks, the
// delete warning, the grid's errors and its keys.

#include "options/Waehrungsangaben.h"

#include <QLabel>

#include "core/Oberflaeche.h"
#include "platform/dao/JetTypen.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

using vb::Variant;

namespace {

const QChar CR(13);

// Null, Empty and text of blanks alone count as empty. The number 0 does not: it passes here and
// is turned down by positiveZahl.
bool leer(const Variant& v) { return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().trimmed().isEmpty()); }

// Kurs and Einheit must be numbers above 0: a negative rate would turn the
// sign of every amount converted with it.
bool positiveZahl(const Variant& v) { return !leer(v) && vb::IsNumeric(v) && vb::CDbl(v) > 0; }

}  // namespace

// The position is the column's Order(), not its index in Columns(), so the seven texts have to
// stay in the order of the columns on screen. Position 2 gives the text for the rate; -1 or 7
// falls back to the general title.
QString Währungsangaben::Spaltenhilfe(int position) {
    static const char* const texte[] = {"Eingabe der Einheit z.B. 1, 100 etc.", "Eingabe der Währungsbezeichnung",
                                        "Eingabe des Wechselkurses",            "Bezeichnung der Hauptwährung",
                                        "Von wann gilt der Wechselkurs",        "Bis wann gilt der Wechselkurs",
                                        "Eingabe der Nachkommastellen"};
    if (position < 0 || position > 6) return QStringLiteral("Vorhandene Wechselkurse");
    return QString::fromUtf8(texte[position]);
}

void Währungsangaben::TDBGrid1_RowColChange() {
    // Without a current column, or with a hidden one, -1 is passed on and the status band shows
    // the general title.
    const ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col());
    Hilfetext(Spaltenhilfe(s && s->Visible() ? s->Order() : -1));
    KurssatzZeigen();
}

// Built from the cell texts of the current row, so the figures read as the grid holds them.
// Einheit 1, CHF, 0,95, EUR and a Von of 01.01.2024 give "1 CHF = 0,95 EUR, gültig ab 01.01.2024".
// Von and Bis are optional and independent of each other; one of the other four missing gives an
// empty sentence.
QString Währungsangaben::KursAlsSatz() const {
    // By field: a caption in two lines would not find "Hauptwährung".
    const auto text = [this](const char* feld) {
        const QString name = QString::fromUtf8(feld);
        for (int i = 0; i < TDBGrid1->Columns().Count(); ++i)
            if (TDBGrid1->Columns(i).DataField().compare(name, Qt::CaseInsensitive) == 0)
                return TDBGrid1->Columns(i).Text().trimmed();
        // A field without a column reads like an empty cell, so the sentence is then left out
        // altogether.
        return QString();
    };
    const QString einheit = text("Einheit"), waehrung = text("Währung"), kurs = text("Kurs"),
                  haupt = text("Hauptwährung");
    if (einheit.isEmpty() || waehrung.isEmpty() || kurs.isEmpty() || haupt.isEmpty()) return {};
    QString satz = einheit + u' ' + waehrung + QStringLiteral(" = ") + kurs + u' ' + haupt;
    const QString von = text("Von"), bis = text("Bis");
    if (!von.isEmpty()) satz += QStringLiteral(", gültig ab ") + von;
    if (!bis.isEmpty()) satz += QStringLiteral(" bis ") + bis;
    return satz;
}

void Währungsangaben::KurssatzZeigen() {
    if (Kurssatz) Kurssatz->setText(KursAlsSatz());
}

// The first of two checks: it looks at one cell's type, while TDBGrid1_BeforeUpdate judges the
// whole row. The pending value is reached through a pointer, so writing to it changes what goes
// into the cell, and Cancel = 1 refuses the input.
void Währungsangaben::TDBGrid1_BeforeColUpdate(int ColIndex, int& Cancel) {
    Variant* wert = TDBGrid1->AusstehenderWert();
    const ui::Column* s = TDBGrid1->Columns().Item(ColIndex);
    if (!wert || !s) return;
    // An emptied cell is stored as Null; the row check decides on it.
    if (leer(*wert)) return;
    switch (TDBGrid1->Feldtyp(ColIndex)) {
    case dao::dbCurrency:
    case dao::dbDouble:
    case dao::dbLong:
    case dao::dbInteger:
    case dao::dbSingle:
        // Only the type counts here. A rate of -5 is a number and passes; the row check refuses it
        // because it is not above 0.
        if (!vb::IsNumeric(*wert)) Cancel = 1;
        break;
    case dao::dbDate:
        if (vb::IsDate(*wert)) break;
        // A rate without end: no date in "bis" empties the cell.
        if (s->DataField().compare(QStringLiteral("Bis"), Qt::CaseInsensitive) == 0)
            *wert = Variant::Null();
        else
            Cancel = 1;
        break;
    default: break;
    }
}

// The three checks run one after the other without leaving early, so the user gets a message for
// each group that is missing. The cursor goes to the target of the last one that failed: a row
// without a date and without a currency brings two messages and ends in "Währung".
void Währungsangaben::TDBGrid1_BeforeUpdate(int& Cancel) {
    // Cleared before the checks, so that a row refused here, which has had its message already, is
    // not reported again by TDBGrid1_Error as a failed write.
    m_schreibt = false;
    const auto wert = [&](const char* feld) {
        const ui::Column* c = TDBGrid1->Columns().Item(QString::fromUtf8(feld));
        return c ? c->Value() : Variant();
    };
    const auto melden = [&](const char* satz) {
        Meldung(QString::fromUtf8(satz) + CR + CR + QStringLiteral("Bitte korrigieren Sie die Eingabe!"), knopf::vbOKOnly);
    };
    const char* ziel = nullptr;
    const Variant von = wert("Von");
    if (leer(von) || !vb::IsDate(von)) {
        melden("Die Datumsangabe in der Spalte 'Gültig von' fehlt noch!");
        ziel = "Von";
    }
    if (!positiveZahl(wert("Kurs")) || !positiveZahl(wert("Einheit"))) {
        melden("Die Angaben Kurs und Einheit werden für einen Kurs unbedingt benötigt!");
        ziel = "Kurs";
    }
    if (leer(wert("Währung")) || leer(wert("Hauptwährung"))) {
        melden("Die Angaben Währung und Hauptwährung werden für einen Kurs unbedingt benötigt!");
        ziel = "Währung";
    }
    if (ziel) {
        Cancel = 1;
        if (ui::Column* c = TDBGrid1->Columns().Item(QString::fromUtf8(ziel))) TDBGrid1->setCol(c->ColIndex());
        return;
    }
    // From here on an error of the grid is taken as a failed write of this row, and TDBGrid1_Error
    // reports it.
    m_schreibt = true;
}

void Währungsangaben::TDBGrid1_BeforeDelete(int& Cancel) {
    const QString text = QStringLiteral("Achtung! Ein Wechselkurs sollte nur dann gelöscht werden,") + CR +
                         QStringLiteral("wenn damit keine Buchungseingaben erfolgt sind!") + CR + CR +
                         QStringLiteral("Sollen die markierten Kurse jetzt gelöscht werden?");
    // "Nein" is the default button, so a quick Return does not delete. Any answer but "Ja"
    // cancels.
    if (Meldung(text, knopf::vbYesNo | knopf::vbExclamation | knopf::vbDefaultButton2,
                QStringLiteral("Wechselkurs löschen")) != knopf::vbYes)
        Cancel = 1;
}

void Währungsangaben::TDBGrid1_Error(int DataError, int& Response) {
    // Set before anything else, so the grid's own message is held back on every path, including
    // those that return without a word.
    Response = ui::dbgResponseIgnore;
    // With several rows marked this error is answered by deleting them one at a time through the
    // recordset; with one row or none it goes on to the write check below.
    if (DataError == 6159 && TDBGrid1->SelBookmarks().Count() > 1) {
        markierteLoeschen();
        return;
    }
    if (!m_schreibt) return;
    // A row the engine refused (another station's lock, a write error) must
    // not look saved: the input stays for the user to mend or drop.
    m_schreibt = false;
    Meldung(QStringLiteral("Der Wechselkurs konnte nicht gespeichert werden.") + CR + CR + QStringLiteral("Nr: ") +
                QString::number(DataError) + CR + QStringLiteral("Beschreibung: ") + TDBGrid1->Fehlerbeschreibung(),
            knopf::vbOKOnly);
}

void Währungsangaben::markierteLoeschen() {
    std::vector<ui::GridLesezeichen> markiert;
    // The bookmarks are copied before the first row goes, so the loop does not depend on a
    // selection that could change while rows are being deleted.
    for (int i = 0; i < TDBGrid1->SelBookmarks().Count(); ++i) markiert.push_back(TDBGrid1->SelBookmarks().Item(i));
    dao::Recordset rs = Data1->Recordset();
    // An error leaves the whole block: the rows deleted up to then stay deleted, the remaining
    // ones are kept, and the grid is still refreshed below.
    vb::FehlerUebergehen([&] {
        for (const ui::GridLesezeichen& lz : markiert) {
            rs.SetBookmark(lz);
            rs.Delete();
        }
        // After Delete the recordset still stands on the deleted row, so it has to move to a valid
        // one. If the last row was among them, it goes back to the first; when no row is left, the
        // error of that move is swallowed by the block.
        rs.MoveNext();
        if (rs.Eof() || rs.Bof()) rs.MoveFirst();
    });
    TDBGrid1->SelBookmarks().Clear();
    TDBGrid1->Refresh();
}

// Setting KeyCode to 0 marks the key as used up. A return without it leaves the key to the grid's
// own handling.
void Währungsangaben::TDBGrid1_KeyDown(int& KeyCode, int Shift) {
    ui::TDBGrid& g = *TDBGrid1;
    ui::Column* s = g.Columns().Item(g.Col());
    // Row indexes start at 0, so with 5 stored rows the indexes 0 to 4 are existing rates and 5 is
    // the row for a new one.
    const bool neueZeile = g.AktuelleZeile() < 0 || g.AktuelleZeile() >= g.Zeilenzahl();
    switch (KeyCode) {
    case ui::vbKeyLeft:
    case ui::vbKeyRight: {
        // While a cell is being edited the arrows must keep moving within the text, so they are
        // left alone.
        if (!s || g.EditActive()) return;
        const QString text = s->Text();
        if (text.isEmpty()) return;
        // An arrow on a filled cell opens it for editing instead of leaving it, with nothing
        // selected so that typing does not replace the content. For "0,95" Left puts the cursor at
        // 0 and Right at 4, behind the last character.
        vb::FehlerUebergehen([&] {
            g.setEditActive(true);
            g.setSelLength(0);
            g.setSelStart(KeyCode == ui::vbKeyLeft ? 0 : int(text.size()));
        });
        KeyCode = 0;
        return;
    }
    case ui::vbKeyReturn:
        if (!neueZeile || !s || s->DataField().compare(QStringLiteral("Nachkommastellen"), Qt::CaseInsensitive) != 0)
            return;
        // As a Tab out of the last column: the new row is written and the
        // cursor goes on to the next new row.
        KeyCode = 0;
        // The cursor moves only after a successful write; a refused row keeps its place and its
        // input. The row count is read after the write: a new row at index 5 makes it 6, which is
        // the index of the next new row.
        if (g.Update()) {
            g.setAktuelleZeile(g.Zeilenzahl());
            g.setCol(0);
        }
        return;
    case ui::vbKeyEscape:
        // Without pending changes Escape is not used up here, so it keeps its usual effect.
        if (!g.DataChanged()) return;
        g.CancelUpdate();
        KeyCode = 0;
        return;
    case ui::vbKeyDelete:
        // During editing Delete belongs to the text, and the new row has nothing stored that could
        // be deleted.
        if (Shift != 0 || neueZeile || g.EditActive()) return;
        // The current row alone, whatever else was selected.
        g.SelBookmarks().Clear();
        g.SelBookmarks().Add(g.Bookmark());
        g.Delete();
        KeyCode = 0;
        return;
    // F6 copies the value of the same column from the row above. The key is used up even when
    // there is nothing to copy.
    case ui::vbKeyF6: {
        KeyCode = 0;
        if (!s) return;
        const ui::GridLesezeichen oben = g.GetBookmark(-1);
        // The first row has none above it: nothing to copy.
        if (oben.isEmpty()) return;
        vb::FehlerUebergehen([&] { s->setValue(s->CellValue(oben)); });
        return;
    }
    default: return;
    }
}
