// Qt's own dialogs speak German once the program is set up.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>

#include "app/Einrichtung.h"
#include "app/Programmteile.h"
#include "common/Testanwendung.h"

namespace {

// Collects the captions of the buttons and labels inside a widget, so that the test can search
// Qt's font and file dialogs for whole German or English captions. The program parts are set up
// before any dialog is built and cleared at the end.
QStringList texte(const QWidget& w) {
    QStringList t;
    // The "&" marks the shortcut key; left in, "&Cancel" would not match "Cancel" and the search
    // for English words would pass wrongly.
    for (const QAbstractButton* b : w.findChildren<QAbstractButton*>()) t << b->text().remove(u'&');
    for (const QLabel* l : w.findChildren<QLabel*>()) t << l->text().remove(u'&');
    return t;
}

TEST(QtDialoge, Deutsch) {
    testApp();
    ProgrammteileEinrichten();
    QDialogButtonBox knoepfe(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(knoepfe.button(QDialogButtonBox::Cancel)->text().remove(u'&'), QStringLiteral("Abbrechen"));
    QFontDialog schrift;
    QFileDialog datei(nullptr, QString(), QString(), QString());
    // A native dialog has no Qt child widgets whose captions could be read.
    datei.setOption(QFileDialog::DontUseNativeDialog);
    for (const QWidget* d : {static_cast<const QWidget*>(&schrift), static_cast<const QWidget*>(&datei)}) {
        const QStringList t = texte(*d);
        for (const char* englisch : {"Cancel", "Font style", "Font", "Size", "Open", "File name:", "Files of type:"})
            EXPECT_FALSE(t.contains(QString::fromUtf8(englisch))) << d->metaObject()->className() << ": " << englisch;
        EXPECT_TRUE(t.contains(QStringLiteral("Abbrechen"))) << d->metaObject()->className();
    }
    ProgrammteileLeeren();
}

}  // namespace
