/*
 * Builds the about window in two steps: the constructor creates and lays out the widgets, and
 * Form_Load fills in the version text, adds the licence link and places the window on the screen.
 * AlsStartbildZeigen runs Form_Load itself before showing the window, and m_geladen turns a later
 * load into a no-op. The button starts hidden, so a caller that wants it must make it visible.
 */
#include "app/about.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include "app/Lizenzen.h"
#include "app/Programmversion.h"
#include "button/QXXPButton.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"

namespace {

// The logo of the window's design: the program's letter on a tile in the
// colour of the booking commands.
QPixmap logo() {
    QPixmap bild(96, 96);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient verlauf(0, 0, 0, 96);
    verlauf.setColorAt(0, QColor(0x4a, 0x8a, 0xd0));
    verlauf.setColorAt(1, QColor(0x1e, 0x4f, 0x8a));
    p.setPen(QPen(QColor(0x16, 0x3a, 0x66), 2));
    p.setBrush(verlauf);
    p.drawRoundedRect(QRectF(3, 3, 90, 90), 16, 16);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(58);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // The box is 90 high instead of the full 96, so the letter is centred around y 45 rather than
    // 48 and leaves room for the line at y 78.
    p.drawText(QRectF(0, 0, 96, 90), Qt::AlignCenter, QStringLiteral("T"));
    p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(24, 78), QPointF(72, 78));
    return bild;
}

}  // namespace

about::about(QWidget* parent) : ui::Dialogfenster(QStringLiteral("about"), parent) {
    setWindowTitle(QStringLiteral("Info über ") + Produktname());
    KeyPreview = true;
    HelpContextID = 570;

    VSElastic1 = new QFrame(this);
    VSElastic1->setObjectName(QStringLiteral("VSElastic1"));
    VSElastic1->setFrameShape(QFrame::StyledPanel);
    Picture2 = new QLabel(VSElastic1);
    Picture2->setObjectName(QStringLiteral("Picture2"));
    Picture2->setPixmap(logo());
    Label1 = new QLabel(VSElastic1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Command1[0] = new QXXPButton(this);
    Command1[0]->setObjectName(QStringLiteral("Command1_0"));
    Command1[0]->setCaption(QStringLiteral("Weiter"));
    Command1[0]->setVisible(false);
    Command1[0]->Click = [this] { Command1_Click(0); };

    auto* innen = new QHBoxLayout(VSElastic1);
    innen->addWidget(Picture2, 0, Qt::AlignTop);
    innen->addSpacing(12);
    innen->addWidget(Label1, 1);
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(VSElastic1);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    knoepfe->addWidget(Command1[0]);
    aussen->addLayout(knoepfe);
}

QString about::Versionstext(const QString& produkt, int hauptversion, int revision) {
    const QStringList zeilen = {
        produkt + QStringLiteral(" Version: ") + QString::number(hauptversion) + QStringLiteral("  Release: ") +
            QString::number(revision),
        QStringLiteral("Taldrin Software, Am Kassenbuch 1, 12345 Musterstadt"),
        QStringLiteral("Telefon 01234 56789, E-Mail info@taldrin.example"),
        QStringLiteral("Report-/Druckmodul: eigenes Druckmodul von Taldrin Software"),
        QStringLiteral("Enthält Qt, SQLite, libzip, libsodium und mdbtools (Lizenzen siehe unten)"),
    };
    return zeilen.join(QChar(13));
}

void about::Form_Load() {
    // A second run would create another Label2 and insert it beside the first.
    if (m_geladen) return;
    m_geladen = true;
    Label1->setText(ui::ZeilenFuerAnzeige(Versionstext(Produktname(), Hauptversion(), Revision())));
    Label2 = LizenzverweisAnlegen(this);
    // Index 1 lies between the framed panel at 0 and the button row, which moves down to 2.
    if (auto* spalte = qobject_cast<QVBoxLayout*>(layout())) spalte->insertWidget(1, Label2, 0, Qt::AlignRight);
    // Must come after the text and the link are in, and before the move, which reads width() and
    // height().
    adjustSize();
    // Centred across, at 30 percent of the free height; a screen smaller
    // than the window gives negative values, applied as they are.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        // Uses the full screen area, including space a taskbar takes. On 1920 x 1080 with a 600 x
        // 425 window, x is 660 and y is int(655 * 0.3) = 196, the fraction being cut off.
        const QRect r = s->geometry();
        move(r.left() + (r.width() - width()) / 2, r.top() + int((r.height() - height()) * 0.3));
    }
}

void about::AlsStartbildZeigen() {
    Form_Load();
    // Modality has to be settled while the window is hidden; a change on a visible window has no
    // effect until it is shown again.
    setModal(false);
    show();
}

void about::Command1_Click(int Index) {
    if (Index == 0) close();
}

void about::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        // KeyCode is a reference, so the zero tells the caller that the key has been used.
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}
