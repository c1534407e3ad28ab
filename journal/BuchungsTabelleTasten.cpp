// The journal window by keyboard and its pop-up menu: the window's keys,
// the grid's keys and characters, and the menu of the most used commands.
// A key the window handles is consumed on its way down, so that neither the
// grid nor the window's key release sees it again.

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>

#include "core/Fensterhilfen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "entry/OPEGFenster.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "journal/Bestandsrechner.h"
#include "journal/BuchungsTabelle.h"
#include "journal/Spaltenaufbau.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/KontenSql.h"

namespace {

// Key codes as Windows numbers them. PlusNum and MinusNum are the keys of the numeric keypad, not
// the characters '+' and '-' that the KeyPress methods compare.
constexpr int F3 = 114, F4 = 115, F7 = 118, F8 = 119, F9 = 120, PlusNum = 107, MinusNum = 109;

}  // namespace

// Sends a command through the same handler as a click on the toolbar, so keys, menu and toolbar
// share one path. Without a toolbar or a tool of that name nothing happens. The names hold umlauts
// and therefore go through fromUtf8.
void BuchungsTabelle::werkzeugKlicken(const char* name) {
    if (!Symbolleistenband) return;
    if (ui::Tool* t = Symbolleistenband->ToolNamens(QString::fromUtf8(name))) ActiveBar21_ToolClick(*t);
}

// Decides by key, modifiers and entry mode which keys belong to the window; Form_KeyDown,
// Form_KeyUp and TDBGrid1_KeyUp all ask it. A new case in Form_KeyUp has no effect until it is
// admitted here. F5 shows the division: outside entry mode it is the window's journal search, in
// entry mode it is refused and reaches the grid, which searches the column's list.
bool BuchungsTabelle::fenstertaste(int KeyCode, int Shift) {
    const bool umschalt = Shift & ui::vbShiftMask, strg = Shift & ui::vbCtrlMask, alt = Shift & ui::vbAltMask;
    switch (KeyCode) {
    case ui::vbKeyF2: return umschalt;
    case ui::vbKeyF5: return !Eingabemodus;
    case F7: return journalHatZeilen();
    case F8: return umschalt && !Eingabemodus;
    case F9: return alt && Eingabemodus;
    case ui::vbKeyF11: return true;
    case 'K': return strg && umschalt;
    case 'R': return strg && !Eingabemodus;
    default: return false;
    }
}

// Sees the keys before the grid does. The window's own keys are carried out here by calling
// Form_KeyUp directly; KeyCode 0 means consumed, any other value lets the key travel on.
void BuchungsTabelle::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        return;
    }
    // Enter in the date editor, before the grid takes it to end the cell.
    if (KeyCode == ui::vbKeyReturn && Eingabemodus && TDBDate1->isAncestorOf(QApplication::focusWidget())) {
        // The editor sets the code to 0 when it has moved on to the next column. With an empty
        // date it leaves the code alone, and since Enter is not a window key it then goes on to
        // the grid.
        TDBDate1_KeyDown(KeyCode, Shift);
        if (KeyCode == 0) return;
    }
    if (!fenstertaste(KeyCode, Shift)) return;
    Form_KeyUp(KeyCode, Shift);
    // Set here for all window keys, because several cases of Form_KeyUp, such as F8 and F11, do
    // not clear the code themselves.
    KeyCode = 0;
}

void BuchungsTabelle::Form_KeyUp(int& KeyCode, int Shift) {
    if (!fenstertaste(KeyCode, Shift)) return;
    switch (KeyCode) {
    case ui::vbKeyF2: {
        // A guarded pointer: if the widget is destroyed while the calculator is open, it becomes
        // null and the focus is not set on a dead object.
        QPointer<QWidget> vorher = QApplication::focusWidget();
        // The take-over of the result only into a cell being entered.
        if (RechnerAufrufen) RechnerAufrufen(Eingabemodus);
        if (vorher) vorher->setFocus();
        ui::DoEvents();
        KeyCode = 0;
        break;
    }
    case ui::vbKeyF5:
        journalsuche();
        KeyCode = 0;
        break;
    case F7: {
        QPointer<QWidget> vorher = QApplication::focusWidget();
        // An error in the dialog is passed over, so that the focus still returns to where it was.
        // The last argument of Daten is 1 during entry and 0 otherwise.
        vb::FehlerUebergehen([&] {
            OPEGFenster op(this);
            op.Daten(Data1->Recordset(), fensterschrift(), Eingabemodus ? 1 : 0);
            op.ZeigenModal();
        });
        if (vorher) vorher->setFocus();
        KeyCode = 0;
        ui::DoEvents();
        break;
    }
    case F8: werkzeugKlicken("Optionen"); break;
    case F9:
        // Must be set before the click: in entry mode "Neu" saves the booking, and the flag has to
        // be there by then.
        BelegdruckNachSpeichern = true;
        werkzeugKlicken("Neu");
        KeyCode = 0;
        break;
    case ui::vbKeyF11: NaechstesFensterAktivieren(this); break;
    case 'K':
        if (KontextmenueAnzeigen) KontextmenueAnzeigen();
        break;
    case 'R': JournalAktualisieren(); break;
    default: break;
    }
}

void BuchungsTabelle::JournalAktualisieren() {
    // Read again from the query (columns kept), on the same booking: a
    // requery alone would keep the balances of the old rows.
    int32_t lfdNr = 0;
    vb::FehlerUebergehen([&] {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && !rs.Bof() && !rs.Eof()) lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
    });
    JournalLaden();
    BuchungFinden(lfdNr);
    WerkzeugeFreigeben(false);
}

// Opens the search list over the journal's rows and moves recordset and grid together to the
// booking chosen there. Without a choice both stay where they are.
void BuchungsTabelle::journalsuche() {
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen()) return;
        const dao::Lesezeichen lz =
            JournalSuchlisteAufrufen(rs, JournalGrundabfrage, JournalBedingung, fensterschrift(), datenbank());
        // The bookmark is kept as hex text, so the bytes 0A FF become "0aff"; Null records that
        // the search ended without a choice.
        LesezeichenNachSuche = lz.isEmpty() ? vb::Variant::Null() : vb::Variant(QString::fromLatin1(lz.toHex()));
        if (!lz.isEmpty()) {
            rs.SetBookmark(lz);
            TDBGrid1->setBookmark(lz);
        }
    });
    // Stands outside the guarded block, so that the grid gets the focus back even if the search
    // failed.
    TDBGrid1->setFocus();
}

// --- the grid ------------------------------------------------------------------------------

ui::TDBDropDown* BuchungsTabelle::listenspalte() { return Eingabemodus ? aktiveAuswahlliste() : nullptr; }

// Handles the grid's keys ahead of the grid. Returning with KeyCode unchanged leaves the key to
// the grid's own behaviour, so each branch clears it exactly where the grid must not act as well.
// Outside entry mode liste is null, and the list keys drop out.
void BuchungsTabelle::TDBGrid1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    ui::TDBDropDown* liste = listenspalte();
    const ui::Column* spalte = TDBGrid1->Columns().Item(TDBGrid1->Col());
    switch (KeyCode) {
    case ui::vbKeyLeft:
    case ui::vbKeyRight: {
        // While the cell is being edited the arrows move the caret, and in the date column they
        // belong to the date editor; both are left alone.
        if (!spalte || TDBGrid1->EditActive() || spalte->DataField().compare(QStringLiteral("Belegdatum"), Qt::CaseInsensitive) == 0)
            return;
        const QString text = spalte->Text();
        // In an empty cell the arrow keeps its normal effect.
        if (text.isEmpty()) return;
        vb::FehlerUebergehen([&] {
            TDBGrid1->setEditActive(true);
            TDBGrid1->setSelLength(0);
            // Left starts editing behind the last character, Right before the first: in "4711" the
            // caret goes to 4 or to 0.
            TDBGrid1->setSelStart(KeyCode == ui::vbKeyLeft ? int(text.size()) : 0);
        });
        KeyCode = 0;
        return;
    }
    case ui::vbKeyDown:
        if (!liste) return;
        vb::FehlerUebergehen([&] {
            if (!TDBGrid1->EditActive()) TDBGrid1->setEditActive(true);
            // Into the list on its first row while none is taken yet; the
            // grid must not move on to another row.
            if (!liste->IsOpen()) liste->Oeffnen();
            // With a row already taken the key goes on unchanged.
            if (!liste->IsOpen() || !liste->gewaehlteZeile().isEmpty()) return;
            const ui::GridLesezeichen erste = liste->FirstRow();
            if (erste.isEmpty()) return;
            liste->setBookmark(erste);
            liste->setGewaehlteZeile(erste);
            const vb::Variant wert = listenwert(liste, liste->BoundColumn());
            if (ui::Column* c = TDBGrid1->Columns().Item(TDBGrid1->Col())) c->setValue(wert);
            // Cleared as the last step, so that if one of the steps before fails or returns early,
            // the key stays with the grid.
            KeyCode = 0;
        });
        return;
    case ui::vbKeyEscape:
        if (liste && liste->IsOpen()) {
            // An open list only closes.
            liste->Schliessen();
            KeyCode = 0;
            return;
        }
        // With no list open, Escape closes; during entry the same command abandons the booking
        // without saving, as the pop-up menu labels it.
        KeyCode = 0;
        werkzeugKlicken("Schließen");
        return;
    case ui::vbKeyReturn:
        if (Eingabemodus) {
            // Enter goes through the row column by column and reaches the "Neu" command, which
            // saves, only in the column found by TabellenaufbauEinrichten.
            if (TDBGrid1->Col() != LetzteEingabespalte) {
                // Before the last column Enter moves on as the grid does; an
                // open list takes its choice first.
                if (liste && liste->IsOpen()) return;
                KeyCode = 0;
                spalteWeiter();
                return;
            }
            KeyCode = 0;
            werkzeugKlicken("Neu");
        } else {
            KeyCode = 0;
            werkzeugKlicken("Ändern");
        }
        return;
    case ui::vbKeyDelete:
        // During entry Delete belongs to the text of the cell; only outside it does the key stand
        // for deleting the booking.
        if (Eingabemodus) return;
        KeyCode = 0;
        werkzeugKlicken("Korrektur");
        return;
    case F3:
    case ui::vbKeyF5:
        if (!liste) return;
        // F3 passes on what was typed, F5 opens the search without it. F5 gets here only during
        // entry, because otherwise the window has already consumed it.
        listensuche(liste, KeyCode == F3);
        KeyCode = 0;
        return;
    case F4:
        if (!liste) return;
        // The cell must be in editing before its list opens. F4 then works as a switch and closes
        // a list that is open.
        vb::FehlerUebergehen([&] {
            if (!TDBGrid1->EditActive()) TDBGrid1->setEditActive(true);
        });
        if (liste->IsOpen())
            liste->Schliessen();
        else
            liste->Oeffnen();
        KeyCode = 0;
        return;
    case ui::vbKeyF6:
        if (Eingabemodus) vonObenKopieren();
        ui::DoEvents();
        // F6 is consumed outside entry mode too, although it copies nothing there.
        KeyCode = 0;
        return;
    default: return;
    }
}

// Opens the search window for the list of the current column and writes the chosen row's value
// into the cell. Returns True only if a row was chosen; the cell is unchanged otherwise.
bool BuchungsTabelle::listensuche(ui::TDBDropDown* liste, bool mitGetipptem) {
    QString suchtext;
    vb::FehlerUebergehen([&] {
        const ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col());
        const QString text = s ? s->Text() : QString();
        // What was typed: the part before the caret, the rest is the list's completion.
        if (mitGetipptem && TDBGrid1->EditActive() && !text.isEmpty() && TDBGrid1->SelStart() > 0)
            suchtext = text.left(TDBGrid1->SelStart());
    });
    if (liste->IsOpen()) liste->Schliessen();
    ui::DoEvents();
    // Finds the data control behind the list: Konto[1] and Konto[2] lead to Data2[1] and Data2[2],
    // Vorlage[0] and Vorlage[1] to Data2[3] and Data2[4]. The value 0 means the list is none of
    // these.
    int n = 0;
    for (int i = 1; i <= 2; ++i)
        if (liste == Konto[i]) n = i;
    for (int i = 0; i < 2; ++i)
        if (liste == Vorlage[i]) n = 3 + i;
    if (n == 0 || !Data2[n]) return false;
    const ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col());
    SuchlisteF5Angaben a;
    a.RecSet = Data2[n]->Recordset();
    a.ft = fensterschrift();
    a.VorgabeSuchRec = s ? vb::Variant(s->Text()) : vb::Variant();
    a.F3SuchText = suchtext;
    // For the two account lists n also selects the filter that limits the search; the template
    // lists have none.
    if (n <= 2) {
        a.SuchFeld = QStringLiteral("KontoNr");
        a.SQLText = QStringLiteral("SELECT * FROM Konten ");
        a.AufrufSuchVorgabe = Kontengruppenfilter(int16_t(n));
        a.StammArt = 1;
    } else {
        a.SuchFeld = QStringLiteral("Nr");
        a.SQLText = QStringLiteral("SELECT * FROM Buchungsvorlagen ");
        a.StammArt = 3;
    }
    dao::Lesezeichen lz;
    vb::FehlerUebergehen([&] { lz = SuchlisteF5Aufrufen(a); });
    LesezeichenNachSuche = lz.isEmpty() ? vb::Variant::Null() : vb::Variant(QString::fromLatin1(lz.toHex()));
    if (!lz.isEmpty()) {
        vb::FehlerUebergehen([&] {
            dao::Recordset rs = Data2[n]->Recordset();
            // The bookmark comes from this recordset, which is moved first because the value is
            // then read from its current row.
            rs.SetBookmark(lz);
            liste->setBookmark(lz);
            const vb::Variant wert = rs.Wert(liste->BoundColumn());
            if (ui::Column* c = TDBGrid1->Columns().Item(TDBGrid1->Col())) c->setValue(wert);
            // Called by hand, so that a value from the search has the same consequences for the
            // row as one that was typed.
            TDBGrid1_AfterColUpdate(TDBGrid1->Col());
        });
    }
    TDBGrid1->setFocus();
    return !lz.isEmpty();
}

// Takes the value of the same column from the row above. The bookmark is asked for relative to the
// current row; in the first row it is empty and nothing is copied. As with a typed value,
// TDBGrid1_AfterColUpdate follows.
void BuchungsTabelle::vonObenKopieren() {
    vb::FehlerUebergehen([&] {
        ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col());
        if (!s) return;
        const ui::GridLesezeichen oben = TDBGrid1->GetBookmark(-1);
        if (oben.isEmpty()) return;
        s->setValue(s->CellValue(oben));
        if (ui::TDBDropDown* liste = listenspalte(); liste && !liste->IsOpen()) liste->Oeffnen();
        TDBGrid1_AfterColUpdate(TDBGrid1->Col());
    });
}

// Filters typed characters during entry; setting KeyAscii to 0 swallows the character. Columns are
// recognised by their caption, so a changed heading in the layout table has to be changed here as
// well.
void BuchungsTabelle::TDBGrid1_KeyPress(int& KeyAscii) {
    if (!Eingabemodus) return;
    ui::Column* s = TDBGrid1->Columns().Item(TDBGrid1->Col());
    if (!s) return;
    const QString titel = s->Caption();
    if (titel == QStringLiteral("+/-")) {
        // The sign column takes no typed text, only the direction.
        const int zeichen = KeyAscii;
        // Cleared before the test, so that characters other than the two signs are discarded too.
        KeyAscii = 0;
        if (zeichen != '+' && zeichen != '-') return;
        // The direction must be set before the amounts of the row are computed, since it decides
        // on which side the amount counts.
        vorzeichenSetzen(zeichen == '-');
        spalteWeiter();
        ZeilenbetraegeBerechnen();
        return;
    }
    if (KeyAscii != '+' && KeyAscii != '-') return;
    // Only in these two columns do the signs count the number up or down; elsewhere they are typed
    // as ordinary characters.
    if (titel != QStringLiteral("Beleg") && titel != QStringLiteral("IdentNr")) return;
    vb::FehlerUebergehen([&] {
        // Stays 0 if the journal table is closed or does not give the field's size; the counting
        // is then called with 0.
        int groesse = 0;
        vb::FehlerUebergehen([&] {
            if (JournalTabelle.istOffen()) groesse = JournalTabelle.Fields(s->DataField()).Size();
        });
        vb::Variant wert(s->Text());
        const vb::Variant neu = KeyAscii == '+' ? WertHochzaehlen(wert, groesse) : WertHerunterzaehlen(wert);
        s->setValue(neu);
    });
    // Also when counting failed, so that the sign does not end up in the number.
    KeyAscii = 0;
}

void BuchungsTabelle::vorzeichenSetzen(bool minus) {
    // The cell ends True for money leaving the account, whichever side of
    // the booking it stands on; EA keeps its meaning for the source account.
    vb::FehlerUebergehen([&] {
        const QString F = Finanzkontonummer();
        // A typed minus on a booking whose source is F sets EA to True; if F is the counter
        // account, EA becomes False, because the source then receives the money. The "+/-" cell is
        // True in both cases. With F on neither side nothing is set, so the accounts have to be
        // filled in first.
        if (KontoGleich(zelle(QStringLiteral("Ausgangskonto")), F)) {
            zelleSetzen(QStringLiteral("EA"), vb::Variant(minus));
            zelleSetzen(QStringLiteral("+/-"), vb::Variant(minus));
        } else if (KontoGleich(zelle(QStringLiteral("Gegenkonto")), F)) {
            zelleSetzen(QStringLiteral("EA"), vb::Variant(!minus));
            zelleSetzen(QStringLiteral("+/-"), vb::Variant(minus));
        }
    });
}

// Moves to the next column as seen on the screen. It looks for the smallest order above the
// current one: from order 3, with 5 and 7 to the right, it takes 5, whatever their indexes. In the
// last column it stays put.
void BuchungsTabelle::spalteWeiter() {
    ui::TDBGrid& g = *TDBGrid1;
    vb::FehlerUebergehen([&] {
        if (g.EditActive()) g.setEditActive(false);
        const ui::Column* jetzt = g.Columns().Item(g.Col());
        if (!jetzt) return;
        int naechste = -1;
        for (int i = 0; i < g.Columns().Count(); ++i) {
            const ui::Column& s = g.Columns(i);
            // Hidden and locked columns are no target; the current column and those before it are
            // left out by the order.
            if (!s.Visible() || !s.AllowFocus() || s.Order() <= jetzt->Order()) continue;
            if (naechste < 0 || s.Order() < g.Columns(naechste).Order()) naechste = i;
        }
        if (naechste >= 0) g.setCol(naechste);
    });
}

// Tells whether a key press must go to the grid before a shortcut of the same key gets it. That
// holds for plain F3 and F6 during entry; with Shift, Ctrl or Alt the shortcut keeps them, while
// the keypad flag is ignored.
bool BuchungsTabelle::rasterVorKuerzel(const QKeyEvent& e) {
    if (!Eingabemodus || (e.key() != Qt::Key_F3 && e.key() != Qt::Key_F6) ||
        (e.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    QWidget* fokus = QApplication::focusWidget();
    // A cell editor need not be a child of the grid, so while a cell is being edited a focus
    // anywhere in this window counts as well.
    return fokus && (fokus == TDBGrid1 || TDBGrid1->isAncestorOf(fokus) ||
                     (TDBGrid1->EditActive() && isAncestorOf(fokus)));
}

void BuchungsTabelle::TDBDate1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    const vb::Variant wert = TDBDate1->Value();
    const QString text = TDBDate1->Text();
    // A mask without digits, such as "__.__.____", counts as empty; a single digit is enough for
    // it not to.
    const bool leer = !wert.istDatum() && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
    if (KeyCode == PlusNum || KeyCode == MinusNum) {
        // The editor steps a date by a day itself; an empty one stays empty.
        if (leer) KeyCode = 0;
        return;
    }
    // An empty date leaves the code unchanged, which tells Form_KeyDown that Enter has not been
    // used.
    if (KeyCode == ui::vbKeyReturn && !leer) {
        KeyCode = 0;
        spalteWeiter();
    }
}

void BuchungsTabelle::TDBNumber1_KeyPress(int Index, int& KeyAscii) {
    // Only the amount of the turnover form, "Umsatz", takes the sign keys.
    if (Index != 0 || !Umsatzform(TabellenFormAnzeige->Value()) || (KeyAscii != '+' && KeyAscii != '-')) return;
    const bool minus = KeyAscii == '-';
    // Keeps the sign out of the amount; it only sets the direction, and the amounts are computed
    // after that.
    KeyAscii = 0;
    vorzeichenSetzen(minus);
    // Past "+/-" to the column after it.
    spalteWeiter();
    spalteWeiter();
    ZeilenbetraegeBerechnen();
}

void BuchungsTabelle::TDBGrid1_GotFocus() {
    Hilfetext(QStringLiteral("Blättern in den Buchungen, Ändern per<ENTER>/Doppelklick Neu<F9>"));
}

void BuchungsTabelle::TDBGrid1_Click() {
    // During entry a cell editor may hold the focus, which must not be taken from it.
    if (!Eingabemodus) TDBGrid1->setFocus();
}

void BuchungsTabelle::TDBGrid1_ButtonClick(int ColIndex) {
    (void)ColIndex;
    if (!Eingabemodus) return;
    vb::FehlerUebergehen([&] {
        if (!TDBGrid1->EditActive()) TDBGrid1->setEditActive(true);
    });
}

void BuchungsTabelle::TDBGrid1_SelChange() { TDBGrid1->setFocus(); }

// Reacts to message 2 alone, by reloading the journal and returning to the same booking. The
// number is read before the reload, since the current row is lost with it.
void BuchungsTabelle::TDBGrid1_PostEvent(int MsgId) {
    if (MsgId != 2) return;
    int32_t lfdNr = 0;
    vb::FehlerUebergehen([&] {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && !rs.Bof() && !rs.Eof()) lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
    });
    // A new entry that began meanwhile keeps its row.
    if (Eingabemodus) return;
    JournalLaden();
    BuchungFinden(lfdNr);
}

void BuchungsTabelle::TDBGrid1_KeyUp(int& KeyCode, int Shift) {
    // The window saw the key on its way down already when it is one of its own.
    if (fenstertaste(KeyCode, Shift)) return;
    Form_KeyUp(KeyCode, Shift);
}

void BuchungsTabelle::TDBGrid1_DblClick() {
    if (!Eingabemodus) werkzeugKlicken("Ändern");
}

// --- the pop-up menu ------------------------------------------------------------------------

void BuchungsTabelle::kontextmenue() {
    if (!PopupAuswahlZeigen || !Symbolleistenband) return;
    auto tool = [this](const char* n) { return Symbolleistenband->ToolNamens(QString::fromUtf8(n)); };
    // Builds the third part of a menu entry: "1" shows it disabled, an empty text leaves it
    // usable.
    auto aus = [](bool gesperrt) { return gesperrt ? QStringLiteral("1") : QString(); };
    QStringList e;
    if (Eingabemodus) {
        // Each entry is text and command, separated by semicolons, and an empty entry is a
        // separator line. "Zurück" is the fourth; no branch below answers it, so it just closes
        // the menu.
        e << QStringLiteral("Buchung speichern;Neu") << QStringLiteral("Eingabe abbrechen ohne speichern;Schließen") << QString()
          << QStringLiteral("Zurück;Ende");
    } else {
        const ui::Tool* druck = tool("Belegdruck");
        const ui::Tool* korrektur = tool("Korrektur");
        const ui::Tool* aendern = tool("Ändern");
        // Separators count in the returned number, which starts at 1: "Belegdruck" is 1, the line
        // after it 2, "Suchen" 3. Inserting or removing an entry therefore shifts the cases of the
        // switch below.
        e << QStringLiteral("Belegdruck;Drucken;") + aus(!druck || !druck->Enabled()) << QString()
          << QStringLiteral("Suchmenü aufrufen;Suchen") << QStringLiteral("Suche ausschalten")
          << QStringLiteral("Symbolleiste ausblenden;;;") + (Symbolleistenband->Visible() ? u'0' : u'1')
          << QStringLiteral("Buchungsoptionen;Optionen") << QString()
          << QStringLiteral("Löschen;Löschen;") + aus(!journalHatZeilen() || !korrektur || !korrektur->Visible())
          << QStringLiteral("Neue Buchung erstellen;Neu")
          << QStringLiteral("Buchung ändern;Ändern;") + aus(!aendern || !aendern->Enabled());
    }
    const int16_t wahl = PopupAuswahlZeigen(e, true, this, QString(), 0, 0);
    if (Eingabemodus) {
        if (wahl == 1) werkzeugKlicken("Neu");
        if (wahl == 2) werkzeugKlicken("Schließen");
        return;
    }
    switch (wahl) {
    case 1: werkzeugKlicken("Belegdruck"); break;
    case 3: werkzeugKlicken("Suchen"); break;
    case 4:
        // The criteria have to go first, because the reload would otherwise still filter by them.
        SuchkriterienLoeschen(Suche);
        JournalLaden();
        break;
    case 5:
        Symbolleistenband->setVisible(!Symbolleistenband->Visible());
        // The space of the bar that was hidden or shown has to be distributed anew.
        ActiveBar21->RecalcLayout();
        break;
    case 6: werkzeugKlicken("Optionen"); break;
    case 8: werkzeugKlicken("Korrektur"); break;
    case 9: werkzeugKlicken("Neu"); break;
    case 10: werkzeugKlicken("Ändern"); break;
    default: break;
    }
}
