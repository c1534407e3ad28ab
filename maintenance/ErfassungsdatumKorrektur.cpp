/*
 * Lets the user choose how missing entry dates are derived and starts the correction. The option
 * buttons decide which number fields are enabled, and each change of option or field goes through
 * okFreigeben, which reads the controls with Angaben and enables OK only for a complete rule. OK
 * takes over the typed numbers, reads the controls once more and passes them to
 * ErfassungsdatumKorrigieren. That call reports its own failure, so the window adds a message only
 * after a completed run and then closes either way.
 */
#include "maintenance/ErfassungsdatumKorrektur.h"

#include <algorithm>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Oberflaeche.h"
#include "framework/GridAllgemein.h"
#include "maintenance/Wartungsknoepfe.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QChar CR(13);

// While a number is being typed the field's value is still the old one:
// the rule counts with what stands in the field.
std::optional<int> zahl(const ui::Zahlenfeld* f) {
    if (f->hatFokus()) {
        bool ok = false;
        const int n = f->Text().trimmed().toInt(&ok);
        // Text that is no number or lies outside the limits counts as empty, so OK is disabled
        // while, say, 45 stands in a field that ends at 31.
        if (!ok || n < f->MinValue() || n > f->MaxValue()) return std::nullopt;
        return n;
    }
    const vb::Variant v = f->Value();
    if (v.istNull() || v.istEmpty()) return std::nullopt;
    return int(vb::CLng(v));
}

}  // namespace

ErfassungsdatumKorrektur::ErfassungsdatumKorrektur(QWidget* parent)
    : ui::Dialogfenster(QStringLiteral("ErfassungsdatumKorrektur"), parent) {
    setWindowTitle(QStringLiteral("Erfassungsdatum wiederherstellen"));
    KeyPreview = true;
    Mh3dLabel1 = new QLabel(this);
    Mh3dLabel1->setWordWrap(true);
    Option1[2] = new QRadioButton(QStringLiteral("Letzter Tag des Monats"), this);
    Option1[0] = new QRadioButton(QStringLiteral("Plus"), this);
    Option1[1] = new QRadioButton(QStringLiteral("Im Bereich"), this);
    struct Feld {
        const char* format;
        int min, max;
        const char* beschriftung;
    };
    // The position in this table is also the index in PlusTage: 0 belongs to "Plus", 1 to 3 to "Im
    // Bereich". The first entry has no caption, which is why the label loop below starts at 1.
    const Feld felder[4] = {{"## Tage;## Tage;## Tage;0 Tage", 0, 99, nullptr},
                            {"## \\.Tag", 1, 31, "vom:"},
                            {"## \\.Tag", 1, 31, "bis zum:"},
                            {"## \\.Folgemonats", 1, 9, "des:"}};
    for (int i = 0; i < 4; ++i) {
        auto* f = new ui::Zahlenfeld(this);
        f->setObjectName(QStringLiteral("PlusTage%1").arg(i));
        f->setDisplayFormat(QString::fromUtf8(felder[i].format));
        f->setFormat(QStringLiteral("#0"));
        f->setMinValue(felder[i].min);
        f->setMaxValue(felder[i].max);
        f->setMinimumWidth(i == 3 ? 140 : 80);
        PlusTage[size_t(i)] = f;
    }
    // Starting values for "Im Bereich": days 1 to 10 of the first following month. They are set
    // before the Change handlers are attached, so okFreigeben does not run on a half-built window.
    PlusTage[1]->setValue(vb::Variant(int32_t(1)));
    PlusTage[2]->setValue(vb::Variant(int32_t(10)));
    PlusTage[3]->setValue(vb::Variant(int32_t(1)));
    auto* raster = new QGridLayout;
    raster->addWidget(Option1[2], 0, 0);
    raster->addWidget(Option1[0], 1, 0);
    raster->addWidget(PlusTage[0], 1, 1);
    raster->addWidget(Option1[1], 2, 0);
    for (int i = 1; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(felder[i].beschriftung), this);
        l->setBuddy(PlusTage[size_t(i)]);
        // Captions go to columns 1, 3 and 5, their fields to 2, 4 and 6.
        raster->addWidget(l, 2, 2 * i - 1);
        raster->addWidget(PlusTage[size_t(i)], 2, 2 * i);
    }
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    // The order of this list fixes the indexes: Command1_Click receives 0 for "Abbruch" and 1 for
    // "OK", and okFreigeben relies on Command1[1] being OK.
    const auto k = KnoepfeAnlegen(this, knoepfe, {{"Abbruch", "Abbruch16.ico"}, {"OK", "OK16.ico"}},
                                  [this](int i) { Command1_Click(i); });
    std::copy(k.begin(), k.end(), Command1.begin());
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(Mh3dLabel1);
    aussen->addLayout(raster);
    aussen->addLayout(knoepfe);
    // Switching options toggles two buttons, one off and one on; only the one going on is acted
    // upon.
    for (QRadioButton* o : Option1)
        connect(o, &QRadioButton::toggled, this, [this](bool an) {
            if (an) Option1_Click();
        });
    // Both events are needed because zahl reads the typed text while a field has the focus and its
    // value afterwards, so the answer can change when the focus leaves.
    for (ui::Zahlenfeld* f : PlusTage) {
        f->Change = [this] { okFreigeben(); };
        f->LostFocus = [this] { okFreigeben(); };
    }
}

// The fields are child widgets, deleted by the base class after this body has run, when the
// members their handlers use are already destroyed.
ErfassungsdatumKorrektur::~ErfassungsdatumKorrektur() {
    // A field losing the focus as the window goes must not reach it any more.
    for (ui::Zahlenfeld* f : PlusTage) {
        f->Change = nullptr;
        f->LostFocus = nullptr;
    }
}

void ErfassungsdatumKorrektur::Laden() {
    // showEvent calls this on every showing; the pictures and the text are needed only once.
    if (m_geladen) return;
    m_geladen = true;
    KnoepfeBebildern({Command1.begin(), Command1.end()});
    Mh3dLabel1->setText(ui::ZeilenFuerAnzeige(
        QStringLiteral("Wie soll das Erfassungsdatum wiederhergestellt werden?") + CR + CR +
        QStringLiteral("Basis für das Erfassungsdatum ist jeweils das vorhandene Belegdatum. ") +
        QStringLiteral("Bitte wählen Sie aus den folgenden Optionen aus, wie das Erfassungsdatum belegt werden soll:")));
}

void ErfassungsdatumKorrektur::showEvent(QShowEvent* e) {
    Laden();
    ui::Dialogfenster::showEvent(e);
    Form_Activate();
}

// Each showing goes back to "Im Bereich". Setting a button that is already checked emits no
// toggled signal, so Option1_Click is called directly to bring the fields and OK into line.
void ErfassungsdatumKorrektur::Form_Activate() {
    Option1[1]->setChecked(true);
    Option1_Click();
    Option1[1]->setFocus();
}

void ErfassungsdatumKorrektur::Option1_Click() {
    PlusTage[0]->setEnabled(Option1[0]->isChecked());
    for (int i = 1; i < 4; ++i) PlusTage[size_t(i)]->setEnabled(Option1[1]->isChecked());
    okFreigeben();
}

// Reads all four fields whatever the rule; vollstaendig then looks only at those the rule uses, so
// an empty "Plus" field does not block "Im Bereich".
Erfassungsangaben ErfassungsdatumKorrektur::Angaben() const {
    Erfassungsangaben a;
    a.regel = Option1[2]->isChecked()   ? Erfassungsregel::LetzterTagDesMonats
              : Option1[0]->isChecked() ? Erfassungsregel::Plus
              : Option1[1]->isChecked() ? Erfassungsregel::ImBereich
                                        : Erfassungsregel::Keine;
    a.plusTage = zahl(PlusTage[0]);
    a.vom = zahl(PlusTage[1]);
    a.bis = zahl(PlusTage[2]);
    a.des = zahl(PlusTage[3]);
    return a;
}

// A rule whose field is empty would give no date.
void ErfassungsdatumKorrektur::okFreigeben() { Command1[1]->setEnabled(Angaben().vollstaendig()); }

void ErfassungsdatumKorrektur::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
    } else if (KeyCode == ui::vbKeyReturn) {
        // Return inside a number field moves on to the next control. The focus may sit on an inner
        // widget of the field, hence the ancestor test. KeyCode 0 marks the key as used; outside
        // the fields Return keeps its code.
        for (ui::Zahlenfeld* f : PlusTage)
            if (f->hasFocus() || f->isAncestorOf(focusWidget())) {
                ui::FokusWeiter(focusWidget());
                KeyCode = 0;
                return;
            }
    }
}

void ErfassungsdatumKorrektur::Command1_Click(int Index) {
    if (Index == 0) {
        close();
        return;
    }
    // Takes typed text into the field values first, as a click on OK need not have ended the
    // editing. The values can differ from what enabled the button, so completeness is tested again
    // below.
    for (ui::Zahlenfeld* f : PlusTage) f->Uebernehmen();
    const Erfassungsangaben a = Angaben();
    if (!a.vollstaendig()) return;
    const Korrekturergebnis e = ErfassungsdatumKorrigieren(a);
    // Rows that failed are only counted in the message; they still have no entry date, so a later
    // run picks them up again.
    if (e.ausgefuehrt)
        Meldung(QStringLiteral("Das Erfassungsdatum wurde korrigiert.") +
                    (e.fehler > 0 ? QStringLiteral("Dabei traten ") + QString::number(e.fehler) + QStringLiteral(" Fehler auf.")
                                  : QString()),
                knopf::vbOKOnly);
    close();
}
