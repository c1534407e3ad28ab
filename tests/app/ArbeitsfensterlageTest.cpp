// Where working windows open in the real main window: maximised when the
// option "Arbeitsfenster in Maximalgröße starten" says so, else in their
// own size inside the work area.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>

#include "Programmlaufumgebung.h"
#include "app/MDIForm1.h"
#include "core/Optionen.h"
#include "platform/objects/Objekte.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"

namespace {

struct Arbeitsfensterlage : ::testing::Test, Programmlaufumgebung {
    void SetUp() override {
        vorbereiten();
        ASSERT_TRUE(starten());
        lauf.fenster->resize(1200, 900);
        lauf.fenster->show();
        ui::DoEvents();
    }
    void TearDown() override { beenden(); }
    QMdiSubWindow* oeffnen(const QString& befehl) {
        EXPECT_TRUE(befehlKlicken(befehl));
        return lauf.fenster->arbeitsbereich()->activeSubWindow();
    }
};

TEST_F(Arbeitsfensterlage, MaximalgroesseNachDerOption) {
    for (const bool maximal : {true, false}) {
        SCOPED_TRACE(maximal ? "maximiert" : "normal");
        Optionen().KindfensterZustand = maximal;
        for (const char* befehl : {"StammdatenKonten", "BuchenTabelle", "AuswertenKassenbuch"}) {
            QMdiSubWindow* s = oeffnen(QString::fromUtf8(befehl));
            ASSERT_TRUE(s) << befehl;
            EXPECT_EQ(s->isMaximized(), maximal) << befehl;
            // Never wider or taller than the work area it opens in.
            const QRect bereich(QPoint(0, 0), lauf.fenster->arbeitsbereich()->viewport()->size());
            if (!maximal)
                EXPECT_TRUE(bereich.contains(s->geometry()))
                    << befehl << " " << s->geometry().x() << "," << s->geometry().y() << " " << s->geometry().width() << "x"
                    << s->geometry().height() << " in " << bereich.width() << "x" << bereich.height();
        }
        {
            ui::AntwortSkript still;
            lauf.fenster->arbeitsbereich()->closeAllSubWindows();
        }
        ui::DoEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
