// The booking mask's fields: status texts and focus colours, Enter as Tab,
// the voucher date and its range, the voucher number and its counting, the
// ident number, the booking kind, the rate of a foreign currency, the
// period, the keys of the booking list and the navigator's tips.

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "entry/Buchungsmaske.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"

namespace {

bool leer(const vb::Variant& v) { return v.istNull() || v.istEmpty(); }

QColor farbe(int32_t vbFarbe) { return ui::VbFarbe(ui::FarbeUebersetzen(vbFarbe)); }

// The number indexes MaskenLayout directly, with no range check here. The callers in this unit
// pass fixed numbers: 1 to 4, 16, and those that betragselement delivers.
const MaskenFeldLayout& element(int nummer) { return MaskenLayout[static_cast<size_t>(nummer)]; }

// The status text of an input: its element's help text, else the field's
// caption as the mask shows it.
QString statustext(const ui::ElastischesFeld* maske, int nummer, QWidget* w) {
    const QString hilfe = element(nummer).Hilfstext;
    if (!hilfe.isEmpty()) return hilfe;
    return QStringLiteral("Eingabefeld ") + maske->KindBeschriftung(w);
}

// A list field takes a colour only when it differs, then redraws.
void listenfarbe(ui::TDBCombo* c, int32_t vbFarbe) {
    const QColor f = farbe(vbFarbe);
    if (c->EditBackColor() == f) return;
    c->setEditBackColor(f);
    c->update();
}

// Runs a handler for one kind of event of a widget; the event goes on.
class Ereignisfilter : public QObject {
public:
    // The filter becomes a child of the widget it watches, so Qt deletes both together and nobody
    // has to keep the pointer that new returns.
    Ereignisfilter(QObject* ziel, QEvent::Type art, std::function<void()> handler)
        : QObject(ziel), m_art(art), m_handler(std::move(handler)) {
        ziel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // A filter runs before the widget handles the event itself, so the handler still sees the
        // state from before. It must not delete the watched widget, because false tells Qt to go
        // on delivering the event to it.
        if (e->type() == m_art) m_handler();
        return false;
    }

private:
    QEvent::Type m_art;
    std::function<void()> m_handler;
};

// The size of a text field of the journal; 0 when unknown.
int textfeldgroesse(const dao::Recordset& rs, const char* feld) {
    try {
        // A closed recordset, a missing field and a fault while reading all end in 0, so a caller
        // needs no handling of its own.
        if (!rs.istOffen() || !rs.Fields().Enthaelt(QString::fromUtf8(feld))) return 0;
        const dao::Field f = rs.Fields(QString::fromUtf8(feld));
        // Size is a number of characters for text fields; for other types it would be no usable
        // input length, so they count as unknown.
        return f.Type() == dao::dbText ? static_cast<int>(f.Size()) : 0;
    } catch (const vb::Fehler&) {
        return 0;
    }
}

// Enter (13) is replaced by whatever TabulatorSenden returns. True tells the caller that the key
// is dealt with and its own handling must be skipped.
bool eingabetaste(int& KeyAscii) {
    if (KeyAscii != 13) return false;
    KeyAscii = TabulatorSenden();
    return true;
}

// "+" and "-" count a number text up or down within the field's size: a
// "+" that would no longer fit leaves the text as it is. Either key is
// swallowed.
bool zaehltaste(int& KeyAscii, QString& text, int groesse) {
    // True means that the key was "+" or "-", not that the text changed: an overflow and a failed
    // conversion also return true, with the text untouched. A caller that needs to know about a
    // change has to compare, as gezaehlt does.
    if (KeyAscii != '+' && KeyAscii != '-') return false;
    const bool hoch = KeyAscii == '+';
    // Cleared before the counting starts, so a text that cannot be counted does not get the sign
    // typed into it either. The direction is read from the key beforehand for the same reason.
    KeyAscii = 0;
    vb::Variant v(text);
    try {
        if (hoch) {
            bool ueberlauf = false;
            WertHochzaehlen(v, groesse, &ueberlauf);
            if (ueberlauf) return true;
        } else {
            WertHerunterzaehlen(v);
        }
        text = v.istText() ? v.textWert() : vb::CStr(v);
    } catch (const vb::Fehler&) {
    }
    return true;
}

// The field's text counted by its key; true when it changed.
template <class Feld>
bool gezaehlt(Feld* feld, int& KeyAscii) {
    // Counting works on a copy, and the field is written only when the copy differs. Feld can be
    // any type with Text, MaxLength, setText, setDataChanged and setSelStart, which lets
    // BelegNummer and TDBText1 share this code.
    QString text = feld->Text();
    const QString vorher = text;
    if (!zaehltaste(KeyAscii, text, feld->MaxLength()) || text == vorher) return false;
    feld->setText(text);
    feld->setDataChanged(true);
    feld->setSelStart(static_cast<int>(text.size()));
    return true;
}

}  // namespace

// Two kinds of wiring meet here: handlers assigned to a member replace an earlier one, while
// connect and Ereignisfilter add another. Run this once per mask, after the fields and Data1
// exist; a second run would call the connected handlers twice per event.
void Buchungsmaske::felderVerbinden() {
    const dao::Recordset rs = Data1->Recordset();
    // The size of the journal field becomes the input limit, and gezaehlt later hands the same
    // MaxLength to the counting. An unknown size arrives here as 0.
    BelegNummer->setMaxLength(textfeldgroesse(rs, "Belegnummer"));
    TDBDate1->Change = [this] { TDBDate1_Change(); };
    TDBDate1->CloseUp = [this] { TDBDate1_CloseUp(); };
    TDBDate1->GotFocus = [this] { TDBDate1_GotFocus(); };
    TDBDate1->InvalidRange = [this] { TDBDate1_InvalidRange(); };
    TDBDate1->KeyDown = [this](int& k, int s) { TDBDate1_KeyDown(k, s); };
    TDBDate1->KeyPress = [this](int& k) { TDBDate1_KeyPress(k); };
    TDBDate1->LostFocus = [this] { TDBDate1_LostFocus(); };
    connect(BelegNummer, &ui::TDBCombo::Change, this, [this] { BelegNummer_Change(); });
    connect(BelegNummer, &ui::TDBCombo::Close, this, [this] { BelegNummer_Close(); });
    connect(BelegNummer, &ui::TDBCombo::GotFocus, this, [this] { BelegNummer_GotFocus(); });
    connect(BelegNummer, &ui::TDBCombo::KeyPress, this, [this](int& k) { BelegNummer_KeyPress(k); });
    connect(BelegNummer, &ui::TDBCombo::LostFocus, this, [this] { BelegNummer_LostFocus(); });
    connect(Beleghoch, &ui::TDBCombo::ItemChange, this, [this] { Beleghoch_ItemChange(); });
    connect(Beleghoch, &ui::TDBCombo::GotFocus, this, [this] { Beleghoch_GotFocus(); });
    connect(Beleghoch, &ui::TDBCombo::KeyPress, this, [this](int& k) { Beleghoch_KeyPress(k); });
    // Mouse events go to the widget under the pointer, so the filter sits on the combo's inner
    // line and not on Beleghoch itself.
    new Ereignisfilter(Beleghoch->zeile(), QEvent::MouseButtonDblClick, [this] { Beleghoch_DblClick(); });
    TDBText1->CloseUp = [this] { TDBText1_CloseUp(); };
    TDBText1->GotFocus = [this] { TDBText1_GotFocus(); };
    TDBText1->KeyPress = [this](int& k) { TDBText1_KeyPress(k); };
    TDBText1->LostFocus = [this] { TDBText1_LostFocus(); };
    connect(Kosten, &ui::TDBCombo::Close, this, [this] { Kosten_Close(); });
    connect(Kosten, &ui::TDBCombo::GotFocus, this, [this] { Kosten_GotFocus(); });
    connect(Kosten, &ui::TDBCombo::KeyPress, this, [this](int& k) { Kosten_KeyPress(k); });
    connect(Kosten, &ui::TDBCombo::LostFocus, this, [this] { Kosten_LostFocus(); });
    Buchungsart->Change = [this] { Buchungsart_Change(); };
    KursStellen->Change = [this] { KursStellen_Change(); };
    connect(Währung, &ui::TDBCombo::Close, this, [this] { Währung_Close(); });
    connect(Währung, &ui::TDBCombo::GotFocus, this, [this] { Währung_GotFocus(); });
    connect(Währung, &ui::TDBCombo::ItemChange, this, [this] { Währung_ItemChange(); });
    connect(Währung, &ui::TDBCombo::KeyPress, this, [this](int& k) { Währung_KeyPress(k); });
    connect(Währung, &ui::TDBCombo::LostFocus, this, [this] { Währung_LostFocus(); });
    connect(Zeitraum, &ui::TDBCombo::GotFocus, this, [this] { Zeitraum_GotFocus(); });
    connect(Zeitraum, &ui::TDBCombo::KeyPress, this, [this](int& k) { Zeitraum_KeyPress(k); });
    connect(TDBGrid1, &ui::TDBGrid::DblClick, this, [this] { TDBGrid1_DblClick(); });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& k, int s) { TDBGrid1_KeyDown(k, s); });
    connect(TDBGrid1, &ui::TDBGrid::KeyUp, this, [this](int& k, int s) { TDBGrid1_KeyUp(k, s); });
    // The focus can land on the grid or on its inner view. Both are watched, so the help text
    // appears either way.
    for (QWidget* w : {static_cast<QWidget*>(TDBGrid1), static_cast<QWidget*>(TDBGrid1->ansicht())})
        new Ereignisfilter(w, QEvent::FocusIn, [this] { TDBGrid1_GotFocus(); });
    SSDBData1->MouseMove = [this](int b, int s, double x, double y) { SSDBData1_MouseMove(b, s, x, y); };
    for (size_t i = 0; i < TDBNumber1.size(); ++i) {
        // The lambdas copy index by value, since the loop's variables are gone by the time a field
        // raises its event.
        const int index = static_cast<int>(i);
        TDBNumber1[i]->GotFocus = [this, index] { TDBNumber1_GotFocus(index); };
        TDBNumber1[i]->LostFocus = [this, index] { TDBNumber1_LostFocus(index); };
        TDBNumber1[i]->CloseUp = [this, index] { TDBNumber1_CloseUp(index); };
    }
    connect(KontoUSt, &ui::TDBCombo::KeyUp, this, [this](int&, int) { KontoUSt_KeyUp(); });
}

// --- voucher date ------------------------------------------------------------------

void Buchungsmaske::TDBDate1_Change() {
    if (!Bearbeitung) return;
    try {
        const vb::Variant v = TDBDate1->Value();
        if (leer(v)) return;
        const double d = vb::CDate(v);
        // A date outside the permitted range gets no balances; telling the user about it is left
        // to TDBDate1_InvalidRange.
        if (d < TDBDate1->MinDate() || d > TDBDate1->MaxDate()) return;
        // While a date is being typed the value is still the old one.
        if (TDBDate1->hatFokus()) {
            double getippt = 0;
            // Text that is not yet a date, or that names another day than the value, ends here, so
            // no balances are worked out for a date the user is just replacing. Floor drops a time
            // of day: a parsed 45292.5 counts as day 45292.
            if (!vb::TextAlsDatum(TDBDate1->Text().trimmed(), getippt) || std::floor(getippt) != d) return;
        }
        SaldenAnzeigen(-1);
    } catch (const vb::Fehler&) {
    }
}

// With the focus back in the field, TDBDate1_LostFocus still compares the dates when the user
// moves on.
void Buchungsmaske::TDBDate1_CloseUp() { TDBDate1->setFocus(); }

void Buchungsmaske::TDBDate1_GotFocus() {
    const QString hilfe = element(1).Hilfstext;
    EingabefeldAktiviert(TDBDate1, vb::Variant(hilfe.isEmpty() ? QStringLiteral("Belegdatum eingeben") : hilfe));
    TDBDate1->setBackColor(farbe(MaskenLayoutAllgemein.Eingabehintergrund));
    // The reference for TDBDate1_LostFocus, which updates balances and rate only if the date
    // differs from this one.
    DatumBeiFokus = TDBDate1->Value();
}

void Buchungsmaske::TDBDate1_InvalidRange() {
    // The box itself takes the focus from the field: that refusal is the same one.
    if (!Bearbeitung || DatumsmeldungOffen) return;
    // The refused text stays for its correction: no other date takes its
    // place, or the next F9 would book on a date never typed.
    const QString getippt = TDBDate1->Text();
    const QString cr = QStringLiteral("\r");
    // Set around the message because the box takes the focus away, which raises the range refusal
    // again; without the flag a second message would open over the first.
    DatumsmeldungOffen = true;
    Meldung(QStringLiteral("Das Eingabedatum ist außerhalb des zugelassenen Bereichs!") + cr + cr + QStringLiteral("Minimalwert: ") +
                vb::DatumAlsText(TDBDate1->MinDate()) + cr + QStringLiteral("Maximalwert: ") + vb::DatumAlsText(TDBDate1->MaxDate()) +
                cr + cr + QStringLiteral("Bitte korrigieren Sie die Eingabe!"),
            knopf::vbOKOnly);
    DatumsmeldungOffen = false;
    if (!TDBDate1->isVisible() || !TDBDate1->isEnabled()) return;
    // The typed text is captured by value because this runs a second time after the method has
    // returned. For the same reason it asks for Bearbeitung itself: entry mode may have ended in
    // between.
    const auto zurueck = [this, getippt] {
        if (!Bearbeitung) return;
        // Written into the edit as typed: leaving or saving refuses it again.
        if (QLineEdit* z = TDBDate1->zeile(); z && z->text() != getippt) z->setText(getippt);
        TDBDate1->setFocus();
        TDBDate1->SelectAll();
    };
    zurueck();
    // The field shows its value again once the focus moved away; after that.
    ui::Nachher(TDBDate1, zurueck);
}

void Buchungsmaske::TDBDate1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    const int taste = KeyCode;
    if (taste != 107 && taste != 109) return;
    // Also on an empty field the keypad's + and - are no input of their own.
    KeyCode = 0;
    // Uebernehmen comes before Value is read, because during typing Value still holds the old date
    // and the count would start from there. If it fails, nothing is counted, though the key stays
    // swallowed.
    if (TDBDate1->ReadOnly() || !TDBDate1->Uebernehmen()) return;
    try {
        const vb::Variant v = TDBDate1->Value();
        if (leer(v)) return;
        // A date is a day number, so adding 1 gives the next day, also across the end of a month
        // or year. On MaxDate a "+" exceeds the range and the next line drops it.
        const double neu = vb::CDate(v) + (taste == 107 ? 1 : -1);
        if (neu < TDBDate1->MinDate() || neu > TDBDate1->MaxDate()) return;
        TDBDate1->setValue(vb::Variant::Datum(neu));
        TDBDate1->SelectAll();
    } catch (const vb::Fehler&) {
    }
}

void Buchungsmaske::TDBDate1_KeyPress(int& KeyAscii) { eingabetaste(KeyAscii); }

void Buchungsmaske::TDBDate1_LostFocus() {
    TDBDate1->setBackColor(farbe(element(1).Hintergrundfarbe));
    try {
        const vb::Variant v = TDBDate1->Value();
        // Equal means both empty or both the same date; CDate is reached only when both hold a
        // value. Empty on entry and filled on leaving counts as a change.
        const bool gleich = leer(v) == leer(DatumBeiFokus) && (leer(v) || vb::CDate(v) == vb::CDate(DatumBeiFokus));
        if (gleich) return;
        // Stored before the follow-up work: Währung_ItemChange may show a message, and a further
        // loss of focus then finds equal dates and does nothing.
        DatumBeiFokus = v;
        // The balances and a foreign currency's rate follow the new date.
        if (Bearbeitung) SaldenAnzeigen(-1);
        // Bearbeitung needs no test here, as Währung_ItemChange returns at once outside entry
        // mode.
        if (Fremdwaehrung()) Währung_ItemChange();
    } catch (const vb::Fehler&) {
    }
}

// --- voucher number and its counting ---------------------------------------------------

void Buchungsmaske::BelegNummer_Change() {
    // The voucher number orders the bookings of one day.
    if (Bearbeitung) SaldenAnzeigen(-1);
}

void Buchungsmaske::BelegNummer_Close() { BelegNummer->Refresh(); }

void Buchungsmaske::BelegNummer_GotFocus() {
    EingabefeldAktiviert(BelegNummer, vb::Variant(statustext(ElasticOne1, 2, BelegNummer)));
    listenfarbe(BelegNummer, MaskenLayoutAllgemein.Eingabehintergrund);
}

void Buchungsmaske::BelegNummer_KeyPress(int& KeyAscii) {
    if (eingabetaste(KeyAscii)) return;
    // The balances are refreshed by a direct call, so they follow the counted number whether or
    // not setText raises Change.
    if (gezaehlt(BelegNummer, KeyAscii)) BelegNummer_Change();
}

void Buchungsmaske::BelegNummer_LostFocus() {
    // Typing and counting stay within the field's size: nothing is cut here.
    listenfarbe(BelegNummer, element(2).Hintergrundfarbe);
}

void Buchungsmaske::Beleghoch_ItemChange() {
    if (!EreignisseAktiv) return;
    long k = -1;
    // Row 0 switches the counting off and rows 1 to 10 stand for cycles 0 to 9. Row 3, for
    // instance, sets Beleghoch to true and AktuellerBelegkreislauf to 2. Row 0 leaves the last
    // cycle as it was.
    if (!ui::ArrayZeile(Beleghoch->Bookmark(), k) || k < 0 || k > 10) return;
    MandantZustand& m = AktiverMandant();
    m.Beleghoch = k > 0;
    if (k == 0) return;
    m.AktuellerBelegkreislauf = static_cast<int16_t>(k - 1);
    // While browsing, the choice is kept for the client but no number is written into the
    // displayed booking.
    if (!Bearbeitung) return;
    // The cycle's next number as it is stored now; none when it no longer fits.
    BelegkreislaufVerwalten(false);
    const QString naechste = BelegnummerVorschlagen(m.AktuellerBelegkreislauf);
    if (naechste.isEmpty()) return;
    BelegNummer->setText(naechste);
    BelegNummer->setDataChanged(true);
    m_vorschlag = naechste;
    BelegNummer_Change();
}

void Buchungsmaske::Beleghoch_DblClick() {
    // Choosing the same row again changes no item, so the double click repeats the handler by
    // hand. That brings the cycle's next number back after the user has overwritten it.
    if (Bearbeitung) Beleghoch_ItemChange();
}

void Buchungsmaske::Beleghoch_GotFocus() { Hilfetext(Beleghoch->toolTip()); }

void Buchungsmaske::Beleghoch_KeyPress(int& KeyAscii) { eingabetaste(KeyAscii); }

// --- ident number and cost centre ------------------------------------------------------

void Buchungsmaske::TDBText1_CloseUp() { TDBText1->setFocus(); }

void Buchungsmaske::TDBText1_GotFocus() {
    EingabefeldAktiviert(TDBText1, vb::Variant(statustext(ElasticOne1, 3, TDBText1)));
    TDBText1->setBackColor(farbe(MaskenLayoutAllgemein.Eingabehintergrund));
}

void Buchungsmaske::TDBText1_KeyPress(int& KeyAscii) {
    // In a multi-line field Enter is left alone for the line break; in a single-line field it
    // moves on like Tab. "+" and "-" count in both.
    if (!TDBText1->MultiLine() && eingabetaste(KeyAscii)) return;
    gezaehlt(TDBText1, KeyAscii);
}

void Buchungsmaske::TDBText1_LostFocus() { TDBText1->setBackColor(farbe(element(3).Hintergrundfarbe)); }

void Buchungsmaske::Kosten_Close() { Kosten->Refresh(); }

void Buchungsmaske::Kosten_GotFocus() {
    EingabefeldAktiviert(Kosten, vb::Variant(statustext(ElasticOne1, 4, Kosten)));
    listenfarbe(Kosten, MaskenLayoutAllgemein.Eingabehintergrund);
}

void Buchungsmaske::Kosten_KeyPress(int& KeyAscii) { eingabetaste(KeyAscii); }

void Buchungsmaske::Kosten_LostFocus() { listenfarbe(Kosten, element(4).Hintergrundfarbe); }

// --- booking kind, rate decimals and currency --------------------------------------------

void Buchungsmaske::Buchungsart_Change() {
    if (!EreignisseAktiv) return;
    // Case and surrounding blanks do not matter: " fr " also means a free booking.
    const bool frei = Buchungsart->Text().trimmed().toUpper() == QStringLiteral("FR");
    if (FreieBuchung->isChecked() == frei) return;
    {
        // The blocker keeps the box's own signals quiet during setChecked, so FreieBuchung_Click
        // runs once, through the call below, and not a second time through the signal.
        const QSignalBlocker sperre(FreieBuchung);
        FreieBuchung->setChecked(frei);
    }
    // As a click on the box: in entry mode the account lists follow.
    FreieBuchung_Click();
}

void Buchungsmaske::KursStellen_Change() {
    ui::Zahlenfeld* betrag = TDBNumber1[3];
    // isHidden asks whether the field itself was hidden, so a mask that is not on the screen yet
    // still gets its format.
    if (betrag->isHidden()) return;
    const QString t = KursStellen->Text().trimmed();
    int n = -1;
    if (!t.isEmpty()) {
        const std::optional<double> d = vb::alsDouble(vb::Variant(t));
        // Anything unreadable or outside -1 to 15 leaves the present format in place. An empty
        // text keeps n at -1, and a fraction is cut off: 2.7 gives 2.
        if (!d || *d < -1 || *d > 15) return;
        n = static_cast<int>(*d);
    }
    if (n == -1) {
        // The system's standard number format decides.
        const int laenge = static_cast<int>(vb::Format(vb::Variant(0.123456), QStringLiteral("Standard")).size());
        // The digits are counted from a sample: "0,12" has four characters, less the zero and the
        // separator makes 2 decimals. The lower bound keeps n from going negative.
        n = laenge >= 2 ? laenge - 2 : 0;
    }
    // With n = 2 this gives "###,###,##0.00"; with n = 0 the decimal point is left out as well.
    const QString format = QStringLiteral("###,###,##0") + (n > 0 ? QStringLiteral(".") + QString(n, QLatin1Char('0')) : QString());
    betrag->setDisplayFormat(format);
    betrag->setFormat(format);
}

void Buchungsmaske::Währung_Close() { Währung->Refresh(); }

void Buchungsmaske::Währung_GotFocus() {
    EingabefeldAktiviert(Währung, vb::Variant(QStringLiteral("Eingabe/Auswahl ") + Währung->toolTip()));
    listenfarbe(Währung, MaskenLayoutAllgemein.Eingabehintergrund);
}

void Buchungsmaske::Währung_ItemChange() {
    if (!Bearbeitung) return;
    MandantZustand& m = AktiverMandant();
    // Rate 1 per unit 1 makes the conversion neutral. Used both for a booking in the main currency
    // and as the fallback when no rate is found.
    const auto hauptwaehrung = [&] {
        KursStellen->setText(QString::number(m.HauptwährungNachkomma));
        KursEinheit->setText(QStringLiteral("1"));
        Kurs->setText(QStringLiteral("1"));
    };
    try {
        if (Fremdwaehrung()) {
            const QString code = (Währung->BoundText().isEmpty() ? Währung->Text() : Währung->BoundText()).trimmed();
            const vb::Variant datum = TDBDate1->Value();
            double kurs = 1, einheit = 1;
            int16_t stellen = -1;
            bool gefunden = false;
            // Without a date the lookup is skipped and gefunden stays false, so the booking falls
            // back to the main currency just as with a missing rate.
            if (!leer(datum)) WechselkursErmitteln(code, vb::CDate(datum), kurs, einheit, stellen, gefunden);
            KursStellen->setText(QString::number(stellen));
            KursEinheit->setText(vb::ZahlAlsText(einheit));
            Kurs->setText(vb::ZahlAlsText(kurs));
            if (!gefunden) {
                const QString cr = QStringLiteral("\r");
                Meldung(QStringLiteral("Achtung! Es konnte für das angegebene Buchungsdatum kein") + cr +
                            QStringLiteral("Wechselkurs ermittelt werden!") + cr + cr +
                            QStringLiteral("Die Hauptwährung wird daher wieder eingesetzt!"),
                        knopf::vbOKOnly | knopf::vbCritical, QStringLiteral("Kein Wechselkurs vorhanden"));
                Währung->setBoundText(m.Hauptwährung);
                // If the list has no row for the main currency, nothing is chosen and its code is
                // written as plain text instead.
                if (!Währung->gewaehlt()) Währung->setText(m.Hauptwährung);
                hauptwaehrung();
            }
        } else {
            hauptwaehrung();
        }
    } catch (const vb::Fehler&) {
    }
    // From here on everything also runs after a caught fault, so the enabled fields and the
    // amounts match whatever currency and rate the mask now shows.
    for (ui::Textfeld* t : {KursStellen, KursEinheit, Kurs}) t->setDataChanged(true);
    Währung->setDataChanged(true);
    // Has to follow the filling of the rate fields, because the amounts are worked out from them:
    // 200 in the foreign currency at a rate of 95.5 per 100 units become 200 * 95.5 / 100 = 191.
    WaehrungsfelderSetzen();
    BetraegeBerechnen(-1);
    ElasticOne1->update();
}

void Buchungsmaske::Währung_KeyPress(int& KeyAscii) { eingabetaste(KeyAscii); }

void Buchungsmaske::Währung_LostFocus() { listenfarbe(Währung, element(16).Hintergrundfarbe); }

// --- period, booking list, navigator ----------------------------------------------------

void Buchungsmaske::Zeitraum_GotFocus() { Hilfetext(QStringLiteral("Anzeigezeitraum auswählen (Jahr/Monat/Quartal)")); }

void Buchungsmaske::Zeitraum_KeyPress(int& KeyAscii) { eingabetaste(KeyAscii); }

void Buchungsmaske::TDBGrid1_DblClick() {
    // While a cell is being edited the double click belongs to its editor. Otherwise it takes the
    // same way as the toolbar's button, and nothing happens if that tool is not found.
    if (TDBGrid1->EditActive()) return;
    if (ui::Tool* t = werkzeug(QStringLiteral("Ändern"))) ActiveBar21_ToolClick(*t);
}

void Buchungsmaske::TDBGrid1_GotFocus() { Hilfetext(QStringLiteral("Blättern in den Buchungen, Ändern per<ENTER>/Doppelklick")); }

void Buchungsmaske::TDBGrid1_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode != ui::vbKeyReturn || TDBGrid1->EditActive()) return;
    // Cleared before the tool runs, so Enter is used up and has no further effect in the grid.
    KeyCode = 0;
    if (ui::Tool* t = werkzeug(QStringLiteral("Ändern"))) ActiveBar21_ToolClick(*t);
}

void Buchungsmaske::TDBGrid1_KeyUp(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyDelete) {
        // During cell editing Delete removes characters, so it neither starts the correction nor
        // reaches TastenWeiterleitung.
        if (TDBGrid1->EditActive()) return;
        KeyCode = 0;
        if (ui::Tool* t = werkzeug(QStringLiteral("Korrektur"))) ActiveBar21_ToolClick(*t);
    } else if (KeyCode == ui::vbKeyEscape) {
        // While browsing the window's own Esc has closed the mask already.
        if (!Bearbeitung) return;
        KeyCode = 0;
        if (ui::Tool* t = werkzeug(QStringLiteral("Schließen"))) ActiveBar21_ToolClick(*t);
    } else if (TastenWeiterleitung) {
        // Receives the remaining keys, if a handler is set. Delete and Esc end in their own
        // branches, even when those do nothing.
        TastenWeiterleitung(KeyCode, Shift);
    }
}

void Buchungsmaske::SSDBData1_MouseMove(int Button, int Shift, double X, double Y) {
    (void)Button;
    (void)Shift;
    NavigationstastenTexte(SSDBData1, X, Y);
}

// --- focus of the amount fields --------------------------------------------------------

namespace {
int betragselement(int Index) {
    // Amount fields 0 to 3 (gross, VAT, net, booking's currency) map to layout elements that are
    // not consecutive: index 1 gives 13, not 12. Adding a fixed offset would pick the wrong
    // colours and help texts.
    static const int elemente[] = {11, 13, 14, 15};
    return Index >= 0 && Index < 4 ? elemente[Index] : 11;
}
}  // namespace

void Buchungsmaske::TDBNumber1_GotFocus(int Index) {
    // Index is not checked; it comes from the loop in felderVerbinden over this same array. The
    // fallback in betragselement covers only the layout number.
    ui::Zahlenfeld* z = TDBNumber1[static_cast<size_t>(Index)];
    EingabefeldAktiviert(z, vb::Variant(statustext(ElasticOne1, betragselement(Index), z)));
    z->setBackColor(farbe(MaskenLayoutAllgemein.Eingabehintergrund));
}

void Buchungsmaske::TDBNumber1_LostFocus(int Index) {
    // Undoes TDBNumber1_GotFocus: the input colour is shared by the whole mask, while the resting
    // colour belongs to each element's own layout.
    TDBNumber1[static_cast<size_t>(Index)]->setBackColor(farbe(element(betragselement(Index)).Hintergrundfarbe));
}

void Buchungsmaske::TDBNumber1_CloseUp(int Index) { TDBNumber1[static_cast<size_t>(Index)]->setFocus(); }
