/*
 * Runs the pop-up calculator, from key press to the amount placed in the caller's field. Key
 * presses in Text1 go through eventFilter to Text1_KeyPress, which drops or converts the
 * character; eventFilter then inserts what is left. On release, Text1_KeyUp evaluates the whole
 * text and, on success, refreshes the result label. "Übernehmen" sends that label's text, not the
 * bare number, to m_zielfeld. RechnerZeigen owns the dialog and sets field and button state before
 * showing it modally.
 */
#include "app/Rechner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "app/WertkopieEinsetzen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Format.h"

namespace {

// The guarded pointer turns null by itself when the dialog is deleted, so RechnerZeigen can open a
// new one without resetting anything.
QPointer<Rechner>& offenerRechner() {
    static QPointer<Rechner> r;
    return r;
}

QString betragsformat() {
    const QString& f = AktiverMandant().Zahlenformate[0];
    // Before a client is active there is no amount format yet.
    return f.isEmpty() ? QStringLiteral("###,###,##0.00") : f;
}

}  // namespace

Rechner::Rechner(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Rechner"), parent) {
    setCaption(QStringLiteral("Rechner"));
    KeyPreview = true;

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setTabChangesFocus(true);
    // Only what the key filter lets through goes in: no pasting of other text.
    Text1->setContextMenuPolicy(Qt::NoContextMenu);
    Text1->setAcceptDrops(false);
    Text1->installEventFilter(this);

    Mh3dLabel1 = new QLabel(this);
    Mh3dLabel1->setObjectName(QStringLiteral("Mh3dLabel1"));
    Mh3dLabel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Mh3dLabel1->setFrameShape(QFrame::Panel);
    Mh3dLabel1->setFrameShadow(QFrame::Sunken);
    Mh3dLabel1->setMinimumHeight(Mh3dLabel1->fontMetrics().height() + 8);

    const std::array<QString, 3> texte{QStringLiteral("Abbruch"), QStringLiteral("Übernehmen"), QStringLiteral("&Neu")};
    auto* knoepfe = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* k = new QPushButton(texte[static_cast<size_t>(i)], this);
        k->setObjectName(QStringLiteral("commask(%1)").arg(i));
        commask[static_cast<size_t>(i)] = k;
        // The index is captured by value, so each button reports its own position in commask,
        // which is also the case number in commask_Click.
        connect(k, &QPushButton::clicked, this, [this, i] { commask_Click(i); });
        knoepfe->addWidget(k);
    }

    VSElastic1 = new QVBoxLayout(this);
    VSElastic1->addWidget(Text1, 1);
    VSElastic1->addWidget(Mh3dLabel1);
    VSElastic1->addLayout(knoepfe);
    resize(300, 220);
}

Rechner::~Rechner() = default;

void Rechner::Übernahme(bool ein) { commask[1]->setEnabled(ein); }

void Rechner::Form_Load() {
    // A field set through Zielfeld wins. Otherwise the focus is read here, before Text1 takes it
    // below; a widget of the calculator itself is refused as target.
    if (!m_zielfeld) {
        QWidget* fokus = QApplication::focusWidget();
        if (fokus && fokus->window() != this) m_zielfeld = fokus;
    }
    FensterpositionVerwalten(this, false);
    Text1->setFocus();
}

void Rechner::Form_Unload(bool& cancel) {
    (void)cancel;
    FensterpositionVerwalten(this, true);
}

void Rechner::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

void Rechner::Text1_KeyPress(int& KeyAscii) {
    // Codes 40 to 57 are the brackets, * + , - . / and the digits; 61 is "=", 13 Enter, 8
    // Backspace. Everything else is dropped, including a typed blank and the control character of
    // Ctrl+V (22).
    const bool erlaubt = (KeyAscii >= 40 && KeyAscii <= 57) || KeyAscii == 61 || KeyAscii == 13 || KeyAscii == 8;
    if (!erlaubt) {
        KeyAscii = 0;
        return;
    }
    // A typed comma is stored as a point, so "1,5" appears as "1.5".
    if (KeyAscii == 44) KeyAscii = 46;
    if (KeyAscii != 13) return;
    const QString text = Text1->toPlainText();
    if (text.endsWith(u'\n')) {
        // A second Enter: the calculation is done.
        KeyAscii = 0;
        (commask[1]->isEnabled() ? commask[1] : commask[0])->setFocus();
        return;
    }
    // Brackets round everything so far, so that the next operator on the
    // new line applies to the whole of it. An empty text stays empty.
    const QString getrimmt = text.trimmed();
    // With "2+3" and Enter the text becomes "(2+3)", and the caller then adds the line break.
    // Typing "*4" next gives (2+3)*4 = 20 instead of 2+12 = 14.
    if (!getrimmt.isEmpty() && !getrimmt.endsWith(u')')) {
        Text1->setPlainText(u'(' + getrimmt + u')');
        // Replacing the text puts the cursor at the start; without this move the line break would
        // land before the bracket.
        Text1->moveCursor(QTextCursor::End);
    }
}

void Rechner::Text1_KeyUp(int KeyCode, int Shift) {
    (void)KeyCode;
    (void)Shift;
    // A calculation that cannot be evaluated (yet) keeps the last result.
    if (VSAwk1.Berechnen(Text1->toPlainText())) {
        Mh3dLabel1->setText(vb::Format(vb::Variant(VSAwk1.Value()), betragsformat()));
    }
}

void Rechner::commask_Click(int Index) {
    switch (Index) {
    case 0:
        reject();
        break;
    case 1: {
        const QString ergebnis = Mh3dLabel1->text();
        // Text and target are copied before accept() closes the dialog. The guarded pointer is
        // null if the field has been destroyed by then, and nothing is inserted.
        const QPointer<QWidget> ziel = m_zielfeld;
        accept();
        // Straight into the field, as typed there; the clipboard is not used.
        if (ziel) FeldwertEinsetzen(ziel, ergebnis, false);
        break;
    }
    case 2:
        // The label has to be cleared here, because Text1_KeyUp writes to it after a successful
        // evaluation and leaves it alone otherwise.
        Mh3dLabel1->clear();
        Text1->clear();
        Text1->setFocus();
        break;
    default:
        break;
    }
}

bool Rechner::eventFilter(QObject* obj, QEvent* ev) {
    if (obj != Text1 || (ev->type() != QEvent::KeyPress && ev->type() != QEvent::KeyRelease))
        return ui::Dialogfenster::eventFilter(obj, ev);
    auto* ke = static_cast<QKeyEvent*>(ev);
    if (ev->type() == QEvent::KeyRelease) {
        // Releases produced by auto-repeat are skipped, so a held key is evaluated once, when it
        // is let go.
        if (!ke->isAutoRepeat()) Text1_KeyUp(ui::Tastencode(*ke), ui::Umschaltstatus(*ke));
        return false;
    }
    int code = 0;
    switch (ke->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = 13;
        break;
    case Qt::Key_Backspace:
        code = 8;
        break;
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;  // cancel button and focus move, no characters
    default:
        if (ke->text().isEmpty()) return false;  // cursor keys, Delete and the like
        code = ke->text().at(0).unicode();
        break;
    }
    Text1_KeyPress(code);
    // 0 means dropped, so the event is swallowed. Backspace is left to the edit's own handling,
    // and the rest is inserted below from the code, which may differ from the key typed.
    if (code == 0) return true;
    if (code == 8) return false;
    Text1->insertPlainText(code == 13 ? QStringLiteral("\n") : QString(QChar(code)));
    return true;
}

void RechnerZeigen(bool uebernahme) {
    if (offenerRechner()) return;
    QWidget* feld = QApplication::focusWidget();
    auto* r = new Rechner(feld ? feld->window() : QApplication::activeWindow());
    // Registered before the modal loop starts, so a second call made while the dialog is open
    // returns at the top. The focus was read before the dialog existed and is therefore still the
    // caller's field.
    offenerRechner() = r;
    r->Zielfeld(feld);
    r->Übernahme(uebernahme);
    r->ZeigenModal();
    delete r;
}
