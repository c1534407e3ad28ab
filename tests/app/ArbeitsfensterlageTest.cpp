// Where working windows open in the real main window: maximised when the
// option "Arbeitsfenster in Maximalgröße starten" says so, else in their
// own size inside the work area; and how the window bar names them.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>

#include "Programmlaufumgebung.h"
#include "app/MDIForm1.h"
#include "core/Optionen.h"
#include "lists/StammTabellen.h"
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
    // The captions of the window bar's buttons, once the bar is drawn anew.
    QStringList fensterknoepfe() {
        ui::DoEvents();
        QStringList texte;
        for (QToolButton* k : lauf.fenster->findChildren<QToolButton*>(QStringLiteral("Fensterknopf")))
            if (k->isVisible()) texte << k->text();
        return texte;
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

// A window that retitles itself is named anew in the window bar: the trial
// balance after "Jahr - 1" and "Jahr + 1".
TEST_F(Arbeitsfensterlage, FensterleisteFolgtDemTitel) {
    Optionen().KindfensterZustand = false;
    QMdiSubWindow* s = oeffnen(QStringLiteral("AuswertenSuSa"));
    ASSERT_TRUE(s);
    auto* liste = qobject_cast<StammTabellen*>(s->widget());
    ASSERT_TRUE(liste);
    const int jahr = AktiverMandant().AktuellesBuchungsjahr;
    const QString titel = QStringLiteral("Summen- u. Saldenliste %1");
    ASSERT_EQ(liste->Caption(), titel.arg(jahr));
    EXPECT_EQ(fensterknoepfe(), QStringList{titel.arg(jahr)});
    // The year tools clicked on the list's own toolbar, as the user does.
    auto klicken = [&](const char* name) {
        ui::Tool* t = liste->Werkzeugband ? liste->Werkzeugband->ToolNamens(QString::fromUtf8(name)) : nullptr;
        ASSERT_TRUE(t) << name;
        for (QToolButton* k : liste->findChildren<QToolButton*>())
            if (k->isVisible() && k->property("toolnummer").toULongLong() == t->nummer()) {
                QTest::mouseClick(k, Qt::LeftButton);
                ui::DoEvents();
                return;
            }
        FAIL() << "no button " << name;
    };
    for (const auto& [name, neu] : {std::pair{"Jahr - 1", jahr - 1}, {"Jahr - 1", jahr - 2}, {"Jahr + 1", jahr - 1}}) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(klicken(name));
        EXPECT_EQ(liste->Caption(), titel.arg(neu));
        EXPECT_EQ(fensterknoepfe(), QStringList{titel.arg(neu)});
    }
    // A second window keeps its own button; the retitled one follows still.
    QMdiSubWindow* konten = oeffnen(QStringLiteral("StammdatenKonten"));
    ASSERT_TRUE(konten);
    for (QToolButton* k : lauf.fenster->findChildren<QToolButton*>(QStringLiteral("Fensterknopf")))
        if (k->isVisible() && k->text() == titel.arg(jahr - 1)) QTest::mouseClick(k, Qt::LeftButton);
    ui::DoEvents();
    ASSERT_EQ(lauf.fenster->arbeitsbereich()->activeSubWindow(), s);
    ASSERT_NO_FATAL_FAILURE(klicken("Jahr + 1"));
    EXPECT_EQ(fensterknoepfe(), (QStringList{titel.arg(jahr), konten->windowTitle()}));
    {
        ui::AntwortSkript still;
        lauf.fenster->arbeitsbereich()->closeAllSubWindows();
    }
    ui::DoEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
