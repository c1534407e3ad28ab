/*
 * Prepares the input controls of data-entry windows and words the messages about them. The
 * routines find out what a control stands for through its DataField and Tag, and take formats,
 * separators and the fiscal year from the active client, so that client must be set before a
 * window is prepared. Field lengths come from the recordset through one shared helper. A null
 * control is skipped throughout, which lets callers pass optional ones.
 */
#include "framework/Eingabefelder.h"

#include <QLineEdit>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

namespace {

// Null, empty and unconvertible values all give an empty text, which makes the caller fall back to
// the control's Tag or DataField.
QString hinweisText(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    if (v.istText()) return v.textWert();
    try {
        return vb::CStr(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

// A result of 0 is ambiguous, so gefunden tells the cases apart: false means there is no such
// field and the control's limit must stay, true with 0 means a memo without a limit.
long feldgroesse(const dao::Recordset& rs, const QString& feld, bool& gefunden) {
    gefunden = false;
    if (feld.isEmpty() || !rs.istOffen()) return 0;
    try {
        if (!rs.Fields().Enthaelt(feld)) return 0;
        const dao::Field f = rs.Fields(feld);
        gefunden = true;
        return f.Type() == dao::dbMemo ? 0 : f.Size();
    } catch (const vb::Fehler&) {
        return 0;
    }
}

}  // namespace

void DatenfelderSperren(QWidget* Formular, bool Sperren) {
    if (!Formular) return;
    for (QWidget* w : Formular->findChildren<QWidget*>()) {
        if (!ui::DataField(w).isEmpty()) w->setEnabled(!Sperren);
    }
}

// A control with neither hint, Tag nor DataField leaves the status line as it was.
void EingabefeldAktiviert(QWidget* Steuerelement, const vb::Variant& Hinweis) {
    if (!Steuerelement) return;
    const QString hinweis = hinweisText(Hinweis);
    const QString tag = ui::Tag(Steuerelement);
    const QString feld = ui::DataField(Steuerelement);
    if (!hinweis.isEmpty()) {
        Hilfetext(hinweis);
    } else if (!tag.isEmpty()) {
        Hilfetext(QStringLiteral("Eingabefeld ") + tag);
    } else if (!feld.isEmpty()) {
        Hilfetext(QStringLiteral("Eingabefeld ") + feld);
    }
    // The plain single-line text box: typing replaces the whole content.
    if (Steuerelement->metaObject() == &QLineEdit::staticMetaObject) {
        // The class is compared exactly, not with qobject_cast, so derived inputs that have their
        // own meta-object keep their selection.
        static_cast<QLineEdit*>(Steuerelement)->selectAll();
    }
}

void TextfeldLaengenSetzen(const dao::Recordset& Datensatzgruppe, const std::vector<QWidget*>& Textfelder) {
    for (QWidget* w : Textfelder) {
        if (!w) continue;
        bool gefunden = false;
        const long groesse = feldgroesse(Datensatzgruppe, ui::DataField(w), gefunden);
        if (!gefunden) continue;
        if (auto* t = qobject_cast<ui::Textfeld*>(w)) {
            t->setMaxLength(int(groesse));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // For a QLineEdit a maximum of 0 would block all typing, so a memo gets 32767, Qt's
            // own default. A ui::Textfeld above receives the 0 unchanged.
            e->setMaxLength(groesse > 0 ? int(groesse) : 32767);
        }
    }
}

void ZahlenfeldEinrichten(ui::Zahlenfeld* Zahlenfeld, int16_t FormatIndex, bool MitPfeiltasten, const QString& Format,
                          bool AnzeigeGleich) {
    if (!Zahlenfeld) return;
    const MandantZustand& m = AktiverMandant();
    if (!m.Dezimaltrennzeichen.isEmpty()) Zahlenfeld->setDecimalPoint(m.Dezimaltrennzeichen);
    // An empty thousands separator is passed on when a decimal separator is set, since it then
    // means "no grouping". With both empty the control keeps what it has.
    if (!m.Tausendertrennzeichen.isEmpty() || !m.Dezimaltrennzeichen.isEmpty())
        Zahlenfeld->setSeparator(m.Tausendertrennzeichen);
    Zahlenfeld->setTastenfunktion(ui::Eingabefeld::FunktionDropDown, QStringLiteral("{F8}"));
    Zahlenfeld->setTastenfunktion(ui::Eingabefeld::FunktionUebernehmen, QString());
    if (MitPfeiltasten) Zahlenfeld->setAufAbTasten(Optionen().AufAbPfeileVerwenden);
    // An index outside the list, -1 included, sets no format here. The upper bound keeps an index
    // from reading past a shorter list.
    if (FormatIndex >= 0 && FormatIndex < int16_t(m.Zahlenformate.size())) {
        Zahlenfeld->setFormat(m.Zahlenformate[size_t(FormatIndex)]);
        Zahlenfeld->setDisplayFormat(m.Zahlenformate[size_t(FormatIndex)]);
    }
    // Comes after the indexed format because it overrides it. With both given and AnzeigeGleich
    // false, editing follows Format while the display keeps the indexed one.
    if (!Format.isEmpty()) {
        Zahlenfeld->setFormat(Format);
        if (AnzeigeGleich) Zahlenfeld->setDisplayFormat(Format);
    }
    // Has to stay last: it clears the changed mark, so that setting up the control does not count
    // as user input.
    Zahlenfeld->setDataChanged(false);
}

void DatumsfeldEinrichten(ui::Datumsfeld* Datumsfeld, bool MitGrenzen, bool MitPfeiltasten) {
    if (!Datumsfeld) return;
    const MandantZustand& m = AktiverMandant();
    const QString format = m.Datumsformat.isEmpty() ? QStringLiteral("dd.mm.yyyy") : m.Datumsformat;
    Datumsfeld->setFormat(format);
    Datumsfeld->setDisplayFormat(format);
    Datumsfeld->setTastenfunktion(ui::Eingabefeld::FunktionHeute, QStringLiteral("{F7}"));
    Datumsfeld->setTastenfunktion(ui::Eingabefeld::FunktionDropDown, QStringLiteral("{F8}"));
    Datumsfeld->setTastenfunktion(ui::Eingabefeld::FunktionUebernehmen, QString());
    if (MitPfeiltasten) Datumsfeld->setAufAbTasten(Optionen().AufAbPfeileVerwenden);
    // Without MitGrenzen the limits already in the control stay in force.
    if (MitGrenzen) {
        Datumsfeld->setMinDate(m.GeschaeftsjahrBeginn);
        Datumsfeld->setMaxDate(m.GeschaeftsjahrEnde);
    }
    Datumsfeld->setDataChanged(false);
}

void FeldlaengeSetzen(const dao::Recordset& Datensatzgruppe, ui::Textfeld* Eingabefeld) {
    if (!Eingabefeld) return;
    bool gefunden = false;
    const long groesse = feldgroesse(Datensatzgruppe, Eingabefeld->dataField(), gefunden);
    // An unbound or unknown field keeps its present limit, yet the keys below are still assigned.
    if (gefunden) Eingabefeld->setMaxLength(int(groesse));
    Eingabefeld->setTastenfunktion(ui::Eingabefeld::FunktionUebernehmen, QString());
    Eingabefeld->setTastenfunktion(ui::Eingabefeld::FunktionDropDown, QStringLiteral("{F8}"));
}

QString EingabebereichText(QWidget* Eingabefeld) {
    if (!Eingabefeld) return {};
    const QString cr = QStringLiteral("\r");
    QString text = QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!") + cr + cr;
    const QString tag = ui::Tag(Eingabefeld);
    const QString feld = ui::DataField(Eingabefeld);
    if (!tag.isEmpty()) {
        // A Tag that begins with a backslash loses its first two characters, and the next line
        // drops the access-key marks: \1&Betrag is shown as Betrag.
        text += QStringLiteral("Eingabefeld: ") + (tag.startsWith(u'\\') ? tag.mid(2) : tag);
        text.remove(u'&');
    } else if (!feld.isEmpty()) {
        text += QStringLiteral("Eingabefeld: ") + feld;
    }
    QString eingabe;
    if (auto* e = qobject_cast<ui::Eingabefeld*>(Eingabefeld)) {
        eingabe = e->Text();
    } else if (auto* l = qobject_cast<QLineEdit*>(Eingabefeld)) {
        eingabe = l->text();
    }
    text += cr + QStringLiteral("Ihre Eingabe: ") + eingabe + cr + cr;
    // Only number and date inputs have limits to show; for other controls the message ends after
    // the input.
    if (auto* z = qobject_cast<ui::Zahlenfeld*>(Eingabefeld)) {
        text += QStringLiteral("Minimalwert: ") + vb::ZahlAlsText(z->MinValue()) + cr + QStringLiteral("Maximalwert: ") +
                vb::ZahlAlsText(z->MaxValue()) + cr + cr + QStringLiteral("Bitte korrigieren Sie die Eingabe!");
    } else if (auto* d = qobject_cast<ui::Datumsfeld*>(Eingabefeld)) {
        text += QStringLiteral("Minimalwert: ") + vb::DatumAlsText(d->MinDate()) + cr +
                QStringLiteral("Maximalwert: ") + vb::DatumAlsText(d->MaxDate()) + cr + cr +
                QStringLiteral("Bitte korrigieren Sie die Eingabe!");
    }
    return text;
}

void EingabebereichPruefen(QWidget* Eingabefeld) {
    if (!Eingabefeld) return;
    ui::MsgBox(EingabebereichText(Eingabefeld), ui::vbOKOnly);
    // Follows the message, because the message box takes the focus while it is open.
    Eingabefeld->setFocus(Qt::OtherFocusReason);
}
