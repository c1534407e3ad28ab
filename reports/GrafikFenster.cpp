/*
 * Supplies the window behaviour that does not depend on what a chart shows: icon, tool states,
 * common keys, status texts, context menu and outer frame. The functions keep no state; a window
 * passes itself and its widgets in and forwards its keys and events. GrafikRahmenAnlegen comes
 * first, since it creates the client area whose events are filtered later.
 */
#include "reports/GrafikFenster.h"

#include "platform/ui/ElastischesFeld.h"
#include <QVBoxLayout>
#include <QMainWindow>
#include <QEvent>
#include <QIcon>
#include <QMainWindow>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QVariant>

#include "core/Fensterhilfen.h"
#include "core/Oberflaeche.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"
#include "reports/GrafikDienste.h"

void GrafikfensterSymbol(QWidget* fenster) {
    // The icon is decoration: a failure while finding or reading it must not keep the window from
    // opening.
    try {
        const QString symbol = GridGrafikverzeichnis() + QStringLiteral("Grafik32.ico");
        if (ui::BilddateiVorhanden(symbol)) fenster->setWindowIcon(QIcon(ui::DateiFinden(symbol)));
    } catch (...) {
    }
}

void GrafikWerkzeugeFreigeben(ui::Band& band) {
    const Grafikdienste& d = GrafikdiensteAktuell();
    if (ui::Tool* t = band.ToolNamens(QStringLiteral("Optionen"))) t->setEnabled(bool(d.OptionenZeigen));
    // Printing takes both services, one to choose the report and one to output it; either alone
    // leaves the tool disabled.
    if (ui::Tool* t = band.ToolNamens(QStringLiteral("Drucken")))
        t->setEnabled(bool(d.ReportAuswahl) && bool(d.ReportAusgeben));
}

void GrafikTaste(ui::Arbeitsfenster* fenster, int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        // Zero marks the key as used, so that it is not handled a second time.
        KeyCode = 0;
        ui::HilfeZeigen(fenster, ui::Hilfedatei(), ui::HilfeKontext, fenster->HelpContextID);
    } else if (KeyCode == ui::vbKeyF11) {
        KeyCode = 0;
        NaechstesFensterAktivieren(fenster);
    } else if (KeyCode == ui::vbKeyEscape) {
        KeyCode = 0;
        fenster->Entladen();
    }
}

bool GrafikEreignis(QObject* o, QEvent* e, QWidget* flaeche, QWidget* diagrammflaeche,
                    const std::function<void()>& menue) {
    if (e->type() == QEvent::FocusIn) {
        const QVariant text = o->property("Hilfetext");
        if (text.isValid()) Hilfetext(text.toString());
        // The focus change itself still has to reach the control, so the event is not consumed.
        return false;
    }
    if (e->type() == QEvent::MouseButtonRelease && (o == flaeche || o == diagrammflaeche) &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        if (menue) menue();
        return true;
    }
    return false;
}

ui::ElastischesFeld* GrafikRahmenAnlegen(QWidget* fenster, QMainWindow*& Leistenhalter) {
    auto* aussen = new QVBoxLayout(fenster);
    aussen->setContentsMargins(0, 0, 0, 0);
    Leistenhalter = new QMainWindow(fenster);
    // A QMainWindow is a top-level window by default; this flag embeds it as a child.
    Leistenhalter->setWindowFlags(Qt::Widget);
    aussen->addWidget(Leistenhalter);
    auto* feld = new ui::ElastischesFeld(Leistenhalter);
    feld->setObjectName(QStringLiteral("VSElastic1"));
    feld->setResizeChildren(false);
    Leistenhalter->setCentralWidget(feld);
    return feld;
}
