/*
 * Lets the user edit the chart presets in a modal window and supplies the clickable colour field
 * used there. GrafikoptionenBearbeiten copies the presets into the controls, shows the window and
 * copies them back only after a confirmation. The answer travels in the tag of Command1[1]:
 * verbergen writes it for OK and cancel, closeEvent resets it for the close box. Because closing
 * can itself lead into reject(), the flags m_knopf and m_schliessbox tell reject() whether a close
 * is already under way or Esc was pressed.
 */
#include "options/OptionenGrafik.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "button/QXXPButton.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Tabellendesigner.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"
#include "reports/Grafikvorgaben.h"

namespace {

// System colour indexes are translated first, since only a plain RGB value can be split into
// bytes. Red sits in the low byte, so a translated 0x0000FF becomes QColor(255, 0, 0).
QColor qfarbe(int32_t ole) {
    const int32_t rgb = ui::FarbeUebersetzen(ole);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

const QString Infotext = QStringLiteral("Hiermit können Sie einige Vorgabewerte für die Grafikanzeige einstellen, ") +
                         QStringLiteral("die für alle Grafiken benutzt werden sollen. Wählen Sie eine Hintergrundfarbe ") +
                         QStringLiteral("und Gradzahlen für den Blickwinkel und die Rotation aus. Wenn der Farbverlauf "
                                        "eingeschaltet wird,") +
                         QStringLiteral("sollte auch die Verlaufsfarbe gewählt werden, bis zu der der Verlauf gemacht "
                                        "werden soll.");

}  // namespace

Farbfeld::Farbfeld(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // A child widget does not paint its own background by default; without this the palette colour
    // from setBackColor would stay invisible.
    setAutoFillBackground(true);
    // Chosen by the mouse only: Tab passes over it.
    setFocusPolicy(Qt::ClickFocus);
    // Brings the palette in line with the initial white of m_farbe, so that picture and
    // BackColor() agree before a preset arrives.
    setBackColor(m_farbe);
}

// Stores the OLE value as given and translates only for painting, so a system colour comes back
// unchanged from BackColor().
void Farbfeld::setBackColor(int32_t farbe) {
    m_farbe = farbe;
    QPalette p = palette();
    p.setColor(QPalette::Window, qfarbe(farbe));
    setPalette(p);
    update();
}

// Only releasing the left button inside the field counts, so dragging off before letting go
// abandons the click. The test of Click matters because calling an empty std::function throws.
void Farbfeld::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && Click) Click();
}

OptionenGrafik::OptionenGrafik(QWidget* parent) : ui::Dialogfenster(QStringLiteral("OptionenGrafik"), parent) {
    setWindowTitle(QStringLiteral("Optionen Grafikanzeige"));
    HelpContextID = 660;
    KeyPreview = true;
    resize(520, 330);

    ElasticOne2 = new ui::ElastischesFeld(this);
    ElasticOne2->setObjectName(QStringLiteral("ElasticOne2"));
    ElasticOne2->setCaptionAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ElasticOne1 = new ui::ElastischesFeld(this);
    ElasticOne1->setObjectName(QStringLiteral("ElasticOne1"));
    ElasticOne1->setBeschriftungPosition(1);
    ElasticOne1->setBeschriftungAusrichtung(0);

    // Created in the tab order; the colour fields take no focus from Tab.
    const char* farbtexte[2] = {"Hintergrundfarbe", "Verlaufsfarbe"};
    // A lambda, since the two colour fields are created at different points: 0 before the number
    // fields, 1 after them. The click handler copies i, as it outlives this constructor.
    const auto farbfeld = [&](int i) {
        auto* f = new Farbfeld(ElasticOne1);
        f->setObjectName(QStringLiteral("Farbe_%1").arg(i));
        ui::TagSetzen(f, QString::fromUtf8(farbtexte[i]));
        f->Click = [this, i] { Farbe_Click(i); };
        Farbe[size_t(i)] = f;
    };
    farbfeld(0);
    const char* zahltexte[2] = {"Blickwinkel 0-90 Grad", "Rotation 0-360 Grad"};
    for (int i = 0; i < 2; ++i) {
        auto* z = new ui::Zahlenfeld(ElasticOne1);
        z->setObjectName(QStringLiteral("TDBNumber1_%1").arg(i));
        z->setTag(QString::fromUtf8(zahltexte[i]));
        z->setFormat(QStringLiteral("##0"));
        z->setDisplayFormat(QStringLiteral("##0"));
        z->setMinValue(0);
        // The view angle (index 0) ends at 90, the rotation (index 1) at 360, as their captions
        // say.
        z->setMaxValue(i == 0 ? 90 : 360);
        z->InvalidRange = [z] { EingabebereichPruefen(z); };
        TDBNumber1[size_t(i)] = z;
    }
    farbfeld(1);
    Check1 = new ui::Kontrollkaestchen(QStringLiteral("Farbverlauf benutzen"), ElasticOne1);
    Check1->setObjectName(QStringLiteral("Check1"));

    const char* knopftexte[3][2] = {{"Abbruch", "Abbruch16.ico"}, {"OK", "OK16.ico"},
                                    {"auf Grundwerte zurücksetzen", ""}};
    // Counts down so that the creation order is reset, OK, cancel, the same as their places from
    // left to right.
    for (int i = 2; i >= 0; --i) {
        auto* k = new QXXPButton(ElasticOne1);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knopftexte[i][0]));
        // Only the file name is kept here; Form_Load reads the property and loads the icon. The
        // reset button has no name and so gets no picture.
        k->setProperty("bild", QString::fromUtf8(knopftexte[i][1]));
        // Enter moves on, it never confirms.
        k->setAutoDefault(false);
        k->setDefault(false);
        k->Click = [this, i] { Command1_Click(i); };
        Command1[size_t(i)] = k;
    }

    ElasticOne2->setGeometry(0, 0, 520, 80);
    ElasticOne1->setGeometry(0, 80, 520, 250);
    ElasticOne1->resize(520, 250);
    // Position and size are shares of the panel. The first field ends at 0.04 + 0.26 = 0.30 and
    // the next starts at 0.37, which leaves a gap of 0.07.
    ElasticOne1->Anordnen(Farbe[0], QRectF(0.04, 0.12, 0.26, 0.14));
    ElasticOne1->Anordnen(TDBNumber1[0], QRectF(0.37, 0.12, 0.26, 0.14));
    ElasticOne1->Anordnen(TDBNumber1[1], QRectF(0.70, 0.12, 0.26, 0.14));
    ElasticOne1->Anordnen(Farbe[1], QRectF(0.04, 0.42, 0.26, 0.14));
    ElasticOne1->Anordnen(Check1, QRectF(0.37, 0.42, 0.59, 0.14));
    ElasticOne1->Anordnen(Command1[2], QRectF(0.04, 0.74, 0.44, 0.16));
    ElasticOne1->Anordnen(Command1[1], QRectF(0.52, 0.74, 0.20, 0.16));
    ElasticOne1->Anordnen(Command1[0], QRectF(0.76, 0.74, 0.20, 0.16));
    // The tag given to the fields at their creation is read back here and becomes their caption.
    for (QWidget* w : {static_cast<QWidget*>(Farbe[0]), static_cast<QWidget*>(Farbe[1]),
                       static_cast<QWidget*>(TDBNumber1[0]), static_cast<QWidget*>(TDBNumber1[1])})
        ElasticOne1->setKindBeschriftung(w, ui::Tag(w));
}

void OptionenGrafik::resizeEvent(QResizeEvent* e) {
    ui::Dialogfenster::resizeEvent(e);
    // The text gets a quarter of the height but at least 60: a height of 330 gives 82 and 248, and
    // below 240 the minimum applies.
    const int oben = std::max(60, height() / 4);
    ElasticOne2->setGeometry(0, 0, width(), oben);
    ElasticOne1->setGeometry(0, oben, width(), height() - oben);
}

void OptionenGrafik::Form_Load() {
    vb::FehlerUebergehen([&] {
        ElasticOne2->setCaption(Infotext);
        const QString grafik = GridGrafikverzeichnis();
        for (QXXPButton* k : Command1) {
            const QString datei = k->property("bild").toString();
            const QIcon bild = datei.isEmpty() ? QIcon() : ui::BildLaden(grafik + datei);
            if (!bild.isNull()) k->setPictureNormal(bild);
            k->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
            k->setMousePointer(99);
        }
    });
}

// The tag must be set before done(), because the caller reads it once the modal display ends.
// m_knopf stays up during done(), so that a reject() reached from there goes to the base class;
// otherwise it would run the cancel button and replace "True" by "False".
void OptionenGrafik::verbergen(bool bestaetigt) {
    ui::TagSetzen(Command1[1], bestaetigt ? QStringLiteral("True") : QStringLiteral("False"));
    m_knopf = true;
    done(bestaetigt ? Accepted : Rejected);
    m_knopf = false;
}

// Index 0 cancels, 1 confirms and 2 resets the controls without closing. The presets themselves
// are not touched here, so a reset can still be cancelled.
void OptionenGrafik::Command1_Click(int index) {
    switch (index) {
    case 0: verbergen(false); break;
    case 1:
        // A typed value counts as if the field had been left.
        for (ui::Zahlenfeld* z : TDBNumber1)
            if (z->hatFokus() && !z->Uebernehmen()) return;
        // Reached only if the focused number field accepted its text; a refused value has already
        // returned and left the window open.
        verbergen(true);
        break;
    case 2:
        Farbe[0]->setBackColor(0xFFFFFF);
        Farbe[1]->setBackColor(0x808080);
        Check1->setValue(0);
        TDBNumber1[0]->setValue(vb::Variant(30.0));
        TDBNumber1[1]->setValue(vb::Variant(60.0));
        break;
    default: break;
    }
}

// Without a dialog factory, or when it returns null, the click only moves the focus. An exception
// from the dialog is swallowed and leaves the colour as it was.
void OptionenGrafik::Farbe_Click(int index) {
    Farbfeld* feld = Farbe[size_t(index)];
    try {
        if (ColorViewDLGErzeugen) {
            std::unique_ptr<ColorViewDLG> dlg = ColorViewDLGErzeugen();
            if (dlg) {
                dlg->Owner = this;
                dlg->ExView = true;
                // The dialog works on the translated colour, so confirming replaces a system
                // colour by a fixed RGB value, while cancelling keeps the system colour.
                dlg->Color = ui::FarbeUebersetzen(feld->BackColor());
                if (dlg->Show()) feld->setBackColor(dlg->Color);
            }
        }
    } catch (...) {
    }
    // Runs after choice, cancel and error alike. The click-only focus policy does not hinder a
    // focus set by code.
    feld->setFocus(Qt::OtherFocusReason);
}

void OptionenGrafik::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        return;
    }
    // Enter in a number field or on the check box moves on; it never confirms.
    if (KeyCode == ui::vbKeyReturn) {
        QWidget* f = focusWidget();
        // The focus can sit in an inner widget of a number field, hence isAncestorOf; it does not
        // count the field itself, hence the direct comparisons. On buttons and colour fields
        // KeyCode stays unchanged.
        const bool feld = f && (f == Check1 || TDBNumber1[0]->isAncestorOf(f) || TDBNumber1[1]->isAncestorOf(f) ||
                                f == TDBNumber1[0] || f == TDBNumber1[1]);
        if (feld) KeyCode = TabulatorSenden();
    }
}

void OptionenGrafik::closeEvent(QCloseEvent* e) {
    // The close box unloads without a result: the tag stays empty.
    m_schliessbox = true;
    // The caller accepts nothing but "True", so the close box discards the edits as cancel does.
    // m_schliessbox is up meanwhile because QDialog's close handling calls reject().
    ui::TagSetzen(Command1[1], QString());
    ui::Dialogfenster::closeEvent(e);
    m_schliessbox = false;
}

void OptionenGrafik::reject() {
    // Esc is the cancel button's key; the close box gives no answer at all.
    if (m_schliessbox || m_knopf) {
        ui::Dialogfenster::reject();
        return;
    }
    // With neither flag up this is Esc. The call ends in verbergen(false), whose done() runs with
    // m_knopf set, so it cannot come back to this line.
    Command1_Click(0);
}

// The controls hold a working copy: vorgaben stays untouched unless the tag reads "True". The
// window lives on the stack of this function, so its controls can still be read after ZeigenModal
// returns.
bool GrafikoptionenBearbeiten(Grafikvorgaben& vorgaben, QWidget* parent) {
    OptionenGrafik fenster(parent);
    fenster.Farbe[0]->setBackColor(vorgaben.Hintergrundfarbe);
    fenster.Farbe[1]->setBackColor(vorgaben.Verlaufsfarbe);
    fenster.TDBNumber1[0]->setValue(vb::Variant(double(vorgaben.Blickwinkel)));
    fenster.TDBNumber1[1]->setValue(vb::Variant(double(vorgaben.Rotation)));
    fenster.Check1->setValue(vorgaben.Farbverlauf ? 1 : 0);
    fenster.ZeigenModal();
    if (ui::Tag(fenster.Command1[1]) != QStringLiteral("True")) return false;
    vorgaben.Hintergrundfarbe = fenster.Farbe[0]->BackColor();
    vorgaben.Verlaufsfarbe = fenster.Farbe[1]->BackColor();
    vorgaben.Blickwinkel = float(fenster.TDBNumber1[0]->ValueDouble());
    vorgaben.Rotation = float(fenster.TDBNumber1[1]->ValueDouble());
    vorgaben.Farbverlauf = fenster.Check1->Value() == 1;
    return true;
}
