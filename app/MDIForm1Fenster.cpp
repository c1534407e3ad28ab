// The working windows of the main window: closing all of them after one
// question, finding an open one, and the master-data and list windows per kind.
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "core/Benutzerrechte.h"
#include "core/Optionen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"

namespace {

const QString kLaden = QStringLiteral("Bitte warten! Programmteil wird geladen...");

}  // namespace

// Each window runs its own closing code, in load order.
bool AlleWeiterenFensterEntladen() {
    std::vector<QPointer<QWidget>> offen;
    for (int i = 1; i < ui::Fensterliste::Anzahl(); ++i) offen.emplace_back(ui::Fensterliste::Fenster(i));
    for (const QPointer<QWidget>& w : offen) {
        if (!w) continue;
        if (auto* a = qobject_cast<ui::Arbeitsfenster*>(w.data())) {
            a->Entladen();
        } else {
            w->close();
        }
    }
    // Closed windows go away only when their deletion has run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
    for (int i = 1; i < ui::Fensterliste::Anzahl(); ++i) {
        QWidget* w = ui::Fensterliste::Fenster(i);
        // A window that refused its closing is still shown.
        if (w && w->isVisible()) return false;
    }
    return true;
}

bool MDIForm1::RechtPruefen(int recht) {
    if (Benutzerrecht) return Benutzerrecht(recht);
    return BenutzerrechtPruefen(int16_t(recht));
}

bool MDIForm1::AlleFensterSchliessen(int32_t recht) {
    if (recht >= 0 && !RechtPruefen(recht)) return false;
    if (ui::Fensterliste::Anzahl() <= 1) return true;
    const QString frage = QStringList{QStringLiteral("Die aktuelle Aktion kann nur durchgeführt werden,"),
                                      QStringLiteral("wenn alle Fenster geschlossen sind!"), QString(),
                                      QStringLiteral("Sollen alle Fenster jetzt geschlossen werden?")}
                              .join(QChar(13));
    if (ui::MsgBox(frage, ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton1) != ui::vbYes) return false;
    return AlleWeiterenFensterEntladen();
}

bool MDIForm1::FensterAnzeigen(const QString& fenstername, const QString& titelteil) {
    ui::MousePointerSetzen(ui::vbHourglass);
    Hilfe(kLaden);
    bool gefunden = false;
    const int anzahl = ui::Fensterliste::Anzahl();
    for (int i = 1; i < anzahl && !gefunden; ++i) {
        QWidget* w = ui::Fensterliste::Fenster(i);
        if (!w || ui::Fensterliste::NameVon(w) != fenstername) continue;
        if (!titelteil.isEmpty() && !w->windowTitle().contains(titelteil, Qt::CaseInsensitive)) continue;
        gefunden = true;
        QWidget* rahmen = w;
        if (auto* a = qobject_cast<ui::Arbeitsfenster*>(w); a && a->unterfenster()) rahmen = a->unterfenster();
        if (rahmen->isMinimized()) {
            if (Optionen().KindfensterZustand) {
                rahmen->showMaximized();
            } else {
                rahmen->showNormal();
            }
        }
        if (!rahmen->isVisible()) rahmen->show();
        if (auto* sub = qobject_cast<QMdiSubWindow*>(rahmen)) m_bereich->setActiveSubWindow(sub);
        w->activateWindow();
        w->setFocus();
        ui::MousePointerSetzen(ui::vbDefault);
    }
    Hilfe(QString());
    return gefunden;
}

void MDIForm1::ArbeitsfensterZeigen(ui::Arbeitsfenster* fenster) {
    if (fenster) {
        const bool neu = !fenster->unterfenster();
        fenster->Zeigen(m_bereich);
        // "Arbeitsfenster in Maximalgröße starten": a window coming up for the
        // first time fills the work area; one shown again keeps its state.
        if (neu && Optionen().KindfensterZustand && fenster->unterfenster()) fenster->unterfenster()->showMaximized();
        fenster->setFocus();
    }
    // Loading has ended; a text the window set itself stays.
    if (Hilfe() == kLaden) Hilfe(QString());
    ui::MousePointerSetzen(ui::vbDefault);
}

void MDIForm1::StammdatenLaden(int16_t art, const QString& titelteil, int32_t recht) {
    if (!RechtPruefen(recht)) return;
    if (FensterAnzeigen(QStringLiteral("StammMaske"), titelteil)) return;
    Hilfe(kLaden);
    ui::MousePointerSetzen(ui::vbHourglass);
    Fensterfabrik fabrik = FensterfabrikVon(QStringLiteral("StammMaske"));
    ArbeitsfensterZeigen(fabrik ? fabrik(art) : nullptr);
}

void MDIForm1::StammTabellenLaden(int16_t art, int32_t recht, const QString& titelteil) {
    if (!RechtPruefen(recht)) return;
    if (!titelteil.isEmpty() && FensterAnzeigen(QStringLiteral("StammTabellen"), titelteil)) return;
    ui::MousePointerSetzen(ui::vbHourglass);
    Hilfe(kLaden);
    Fensterfabrik fabrik = FensterfabrikVon(QStringLiteral("StammTabellen"));
    ArbeitsfensterZeigen(fabrik ? fabrik(art) : nullptr);
}
