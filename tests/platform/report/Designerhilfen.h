#pragma once

// For tests that drive the report designer through its own widgets: the
// window opened by the engine's LayoutBearbeiten, handed to the test by a
// dialog script, shown and active, so keys and clicks reach it as a user's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <functional>

#include "Druckhilfen.h"
#include "platform/report/Designer.h"
#include "platform/report/DesignerFlaeche.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Wert.h"

namespace designerhilfen {

using druckhilfen::U;

inline QByteArray lesen(const QString& datei) {
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void schreiben(const QString& datei, const QByteArray& b) {
    QFile f(datei);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(b);
}

// Opens the designer on the file and runs schritt on its window; true when
// the window was shown at all.
inline bool bearbeiten(int32_t job, const QString& datei, const std::function<void(report::Reportdesigner&)>& schritt,
                       int typ = 2, const QString& titel = QStringLiteral("Journal")) {
    report::Dialogskript skript;
    bool gezeigt = false;
    skript.schritt([&](QDialog& d) {
        gezeigt = true;
        auto& w = dynamic_cast<report::Reportdesigner&>(d);
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        schritt(w);
        const int r = w.result();
        w.hide();
        return r;
    });
    report::LayoutBearbeiten(job, nullptr, titel, typ, datei);
    return gezeigt;
}

template <class T>
T* kind(QWidget& w, const char* name) {
    T* k = w.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(k, nullptr) << name;
    return k;
}

// Clicks the object on the page.
inline void objektKlicken(report::Reportdesigner& d, int i, Qt::KeyboardModifiers m = {}) {
    report::Entwurfsflaeche* f = d.flaeche();
    QTest::mouseClick(f, Qt::LeftButton, m, f->objektRechteck(i).center().toPoint());
}

// Replaces the text of a line edit as typed and commits it with Enter.
inline void eintippen(QLineEdit* e, const QString& text) {
    ASSERT_NE(e, nullptr);
    e->setFocus(Qt::MouseFocusReason);
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Delete);
    QTest::keyClicks(e, text);
    QTest::keyClick(e, Qt::Key_Return);
}

inline void rasterzelleKlicken(report::Reportdesigner& d, int zeile, int spalte) {
    auto* r = kind<QTableWidget>(d, "Tabellenraster");
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(r->viewport(), Qt::LeftButton, {}, r->visualRect(r->model()->index(zeile, spalte)).center());
}

// The entry of the field list that inserts the name.
inline QTreeWidgetItem* feldSuchen(QTreeWidget* liste, const QString& name) {
    for (QTreeWidgetItemIterator it(liste); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == name) return *it;
    return nullptr;
}

inline void feldDoppelklicken(report::Reportdesigner& d, const QString& name) {
    auto* liste = kind<QTreeWidget>(d, "Feldliste");
    QTreeWidgetItem* e = feldSuchen(liste, name);
    ASSERT_NE(e, nullptr) << name.toStdString();
    liste->scrollToItem(e);
    const QPoint p = liste->visualItemRect(e).center();
    QTest::mouseClick(liste->viewport(), Qt::LeftButton, {}, p);
    QTest::mouseDClick(liste->viewport(), Qt::LeftButton, {}, p);
}

// The definitions a caller makes before the job starts, with their samples.
inline void definieren(int32_t job) {
    using namespace report;
    FelderBeginnen(job);
    VariablenBeginnen(job);
    FeldDefinieren(job, U("Buchung.Text"), U("Buchung.Text"), TypText);
    FeldDefinieren(job, U("Buchung.Betrag"), U("12345"), TypZahl);
    FeldDefinieren(job, U("Buchung.Datum"), U("46000"), TypDatum);
    VariableDefinieren(job, U("Mandant.Name"), U("Mandant.Name"), TypText);
}

}  // namespace designerhilfen
