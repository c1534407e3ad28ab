// The folder selection dialog and the control tooltip, with their pictures.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include "DialogUmgebung.h"
#include "button/QXXPButton.h"
#include "platform/ui/MsgBox.h"

using namespace dialogtest;

namespace {

QString statuszeile(QDialog* d) { return d->findChild<QLabel*>(QStringLiteral("Status"))->text(); }

QXXPButton* knopf(QDialog* d, const char* name) { return d->findChild<QXXPButton*>(QString::fromUtf8(name)); }

QTreeWidgetItem* eintrag(QDialog* d, const QString& pfad) {
    auto* baum = d->findChild<QTreeWidget*>(QStringLiteral("Ordnerbaum"));
    for (QTreeWidgetItemIterator it(baum); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == pfad) return *it;
    return nullptr;
}

}  // namespace

TEST(mBrowseDialog, AuswahlStatuszeileUndAbbruch) {
    testApp();
    QTemporaryDir tmp;
    const QString start = QDir(tmp.path()).absolutePath();
    QDir(start).mkpath(QStringLiteral("Daten/Sicherung"));
    auto dlg = erzeugen<corvexa::mBrowseDialog>("mBrowseDialog");
    ASSERT_TRUE(dlg);
    dlg->setBrowseStartDir(start + QStringLiteral("/Daten"));
    dlg->setBrowseTitel(QStringLiteral("Bitte wählen Sie das Sicherungslaufwerk/Verzeichnis aus\rAlte Einstellung: ") +
                            start + QStringLiteral("/Daten/"),
                        QStringLiteral("Sicherungslaufwerk einstellen"), nullptr);
    QString statusAmStart, statusNachher, titel;
    bool neuSichtbar = true;
    wennOffen<QDialog>([&](QDialog* d) {
        titel = d->windowTitle();
        statusAmStart = statuszeile(d);
        neuSichtbar = knopf(d, "NeuerOrdner") != nullptr;
        d->findChild<QTreeWidget*>()->setCurrentItem(eintrag(d, start + QStringLiteral("/Daten/Sicherung")));
        statusNachher = statuszeile(d);
        knopf(d, "OK")->setValue(true);
    });
    ASSERT_TRUE(dlg->Show());
    EXPECT_EQ(titel, QStringLiteral("Sicherungslaufwerk einstellen"));
    EXPECT_EQ(statusAmStart, QStringLiteral("Neue Einstellung: ") + start + QStringLiteral("/Daten/"));
    EXPECT_EQ(statusNachher, QStringLiteral("Neue Einstellung: ") + start + QStringLiteral("/Daten/Sicherung/"));
    EXPECT_FALSE(neuSichtbar);
    EXPECT_EQ(dlg->ReturnPath(), start + QStringLiteral("/Daten/Sicherung"));

    // A cancel empties the path of the earlier Show.
    wennOffen<QDialog>([&](QDialog* d) { knopf(d, "Abbrechen")->setValue(true); });
    EXPECT_FALSE(dlg->Show());
    EXPECT_TRUE(dlg->ReturnPath().isEmpty());
}

TEST(mBrowseDialog, NeuerOrdnerNurMitBrowseMitNeu) {
    testApp();
    QTemporaryDir tmp;
    const QString start = QDir(tmp.path()).absolutePath();
    auto dlg = erzeugen<corvexa::mBrowseDialog>("mBrowseDialog");
    dlg->setBrowseMitNeu(true);
    dlg->setBrowseStartDir(start);
    dlg->setBrowseTitel(QStringLiteral("Ordner"), QStringLiteral("Datenverzeichnis"), nullptr);
    ui::AntwortSkript skript;
    skript.inputBox(QStringLiteral("../ausserhalb")).inputBox(QStringLiteral("Neu 2024"));
    QString beschriftung;
    wennOffen<QDialog>([&](QDialog* d) {
        QXXPButton* neu = knopf(d, "NeuerOrdner");
        ASSERT_TRUE(neu);
        beschriftung = neu->Caption();
        neu->setValue(true);  // refused: a path is no name
        neu->setValue(true);
        knopf(d, "OK")->setValue(true);
    });
    ASSERT_TRUE(dlg->Show());
    EXPECT_EQ(beschriftung, QStringLiteral("Neuer Ordner"));
    EXPECT_EQ(dlg->ReturnPath(), start + QStringLiteral("/Neu 2024"));
    EXPECT_TRUE(QDir(start + QStringLiteral("/Neu 2024")).exists());
    EXPECT_FALSE(QDir(start + QStringLiteral("/../ausserhalb")).exists());
    ASSERT_EQ(skript.meldungen().size(), 3u);  // two questions, one refusal
}

TEST(clsTooltip, TitelSymbolZeilenUndLebensdauer) {
    testApp();
    QWidget fenster;
    fenster.setWindowTitle(QStringLiteral("Sicherung"));
    auto* feld = new QLineEdit(&fenster);
    feld->setGeometry(10, 10, 200, 24);
    QWidget anderes;  // takes the activation: the tip shows over an inactive window
    fenster.show();
    anderes.show();
    anderes.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));

    auto tip = erzeugen<corvexa::clsTooltip>("clsTooltip");
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->Tipfenster(), nullptr);
    const QString lang = QString(120, u'x');
    tip->DisplayTooltip(feld, lang + u'\r' + lang + QStringLiteral("\r\n") + lang);
    QWidget* w = tip->Tipfenster();
    ASSERT_TRUE(w);
    auto* titel = w->findChild<QLabel*>(QStringLiteral("Titel"));
    auto* symbol = w->findChild<QLabel*>(QStringLiteral("Symbol"));
    auto* text = w->findChild<QLabel*>(QStringLiteral("Text"));
    EXPECT_EQ(titel->text(), QStringLiteral("Hinweis:"));
    EXPECT_FALSE(symbol->pixmap().isNull());
    EXPECT_EQ(text->text().split(u'\n').size(), 3);
    EXPECT_FALSE(text->wordWrap());

    QEnterEvent rein(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(feld, &rein);
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 3000);
    EXPECT_FALSE(fenster.isActiveWindow());
    EXPECT_NE(QApplication::activeWindow(), w);  // shown without taking the activation
    EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(lang));  // never wrapped
    EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(Qt::black));
    auto* dauer = w->findChild<QTimer*>(QStringLiteral("Anzeigedauer"));
    ASSERT_TRUE(dauer);
    EXPECT_EQ(dauer->interval(), 32000);
    EXPECT_TRUE(dauer->isActive());
    // The time seam: the tip goes when its time runs out.
    dauer->start(1);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 3000);

    // No icon with 0; the tip goes with the object and the control stays.
    tip->DisplayTooltip(feld, QStringLiteral("Text"), QStringLiteral("Achtung"), 0);
    QPointer<QWidget> zweites = tip->Tipfenster();
    EXPECT_TRUE(zweites);
    EXPECT_FALSE(zweites->findChild<QLabel*>(QStringLiteral("Symbol"))->isVisibleTo(zweites));
    EXPECT_EQ(zweites->findChild<QLabel*>(QStringLiteral("Titel"))->text(), QStringLiteral("Achtung"));
    tip.reset();
    EXPECT_FALSE(zweites);
    QApplication::sendEvent(feld, &rein);  // no filter left behind
    EXPECT_TRUE(feld->isVisible());
}

TEST(DialogBilder, OrdnerdialogUndTooltip) {
    testApp();
    QTemporaryDir tmp;
    const QString start = QDir(tmp.path()).absolutePath();
    QDir(start).mkpath(QStringLiteral("Daten/Sicherung"));
    QDir(start).mkpath(QStringLiteral("Daten/Archiv"));
    auto dlg = erzeugen<corvexa::mBrowseDialog>("mBrowseDialog");
    ASSERT_TRUE(dlg);
    dlg->setBrowseMitNeu(true);
    dlg->setBrowseStartDir(start + QStringLiteral("/Daten/Sicherung"));
    dlg->setBrowseTitel(QStringLiteral("Bitte wählen Sie das Sicherungslaufwerk/Verzeichnis aus\rAlte Einstellung: /media/usb/"),
                        QStringLiteral("Sicherungslaufwerk einstellen"), nullptr);
    QImage ordnerbild;
    wennOffen<QDialog>([&](QDialog* d) {
        d->resize(460, 380);
        QApplication::processEvents();
        ordnerbild = d->grab().toImage();
        knopf(d, "Abbrechen")->setValue(true);
    });
    EXPECT_FALSE(dlg->Show());
    ASSERT_FALSE(ordnerbild.isNull());

    QWidget fenster;
    auto* feld = new QLineEdit(&fenster);
    feld->setGeometry(10, 10, 200, 24);
    fenster.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenster));
    auto tip = erzeugen<corvexa::clsTooltip>("clsTooltip");
    tip->DisplayTooltip(feld, QStringLiteral("Das Sicherungsverzeichnis muss beschreibbar sein.\r"
                                             "Ein Wechseldatenträger wird nach der Sicherung ausgeworfen."),
                        QStringLiteral("Hinweis:"), corvexa::clsTooltip::Warnung);
    QEnterEvent rein(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(feld, &rein);
    QTRY_VERIFY_WITH_TIMEOUT(tip->Tipfenster()->isVisible(), 3000);
    const QImage tipbild = tip->Tipfenster()->grab().toImage();

    QImage blatt(std::max(ordnerbild.width(), tipbild.width()) + 20, ordnerbild.height() + tipbild.height() + 30,
                 QImage::Format_RGB32);
    blatt.fill(Qt::white);
    QPainter p(&blatt);
    p.drawImage(10, 10, ordnerbild);
    p.drawImage(10, ordnerbild.height() + 20, tipbild);
    p.end();
    EXPECT_TRUE(blatt.save(QStringLiteral(TALDRIN_BINARY_DIR "/ordnerdialog.png")));
    if (!qEnvironmentVariableIsEmpty("TALDRIN_BILDER_AKTUALISIEREN"))
        blatt.save(QStringLiteral(TALDRIN_SOURCE_DIR "/docs/screens/ordnerdialog.png"));
    // The tip's background is the palette's tooltip colour.
    const QColor grund = QToolTip::palette().color(QPalette::ToolTipBase);
    EXPECT_EQ(tipbild.pixelColor(tipbild.width() - 4, tipbild.height() / 2), grund);
}
