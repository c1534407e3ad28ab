// Invoicing as a user does it: the program started on an empty folder, the
// invoice window from the main window, a new invoice saved and booked by
// keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include "Programmlaufumgebung.h"
#include "app/Einrichtung.h"
#include "app/MainZuvodideruzori.h"
#include "app/Programmteile.h"
#include "core/Einstellungen.h"
#include "core/MandantSchliessen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"
#include "posting/UStKuerzel.h"

namespace {

// Runs the whole program inside the test process and takes one invoice from the toolbar command to
// the journal. SetUp starts the program on an empty folder, adds the accounts, tax code and
// customer the invoice needs and shows the main window. The test enters the invoice partly by key
// and partly through the controls, then reads the outcome back from the client database. TearDown
// leaves the clearing up to beenden, which also reports messages nobody expected.
struct Rechnungsablauf : ::testing::Test, Programmlaufumgebung {
    int jahr = QDate::currentDate().year();

    void SetUp() override {
        vorbereiten();
        // When this fails, GoogleTest skips the test body but still runs TearDown; beenden copes
        // with a main window that was never created.
        ASSERT_TRUE(starten());
        // 1000 and 8400 are entered on the invoice itself; 1776 is the account that the tax code
        // below refers to.
        for (const auto& [nr, art] : {std::pair{"1000", "B"}, std::pair{"8400", "E"}, std::pair{"1776", "M"}})
            m.MandantDatenbank.SqliteAusfuehren("INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?, ?, ?)",
                                                {vb::Variant(QString::fromUtf8(nr)), vb::Variant(QString::fromUtf8(nr)),
                                                 vb::Variant(QString::fromUtf8(art))});
        m.MandantDatenbank.SqliteAusfuehren(
            "INSERT INTO UStKuerzel(LfdNr, Nr, UStKonto, UStProzent) VALUES(1, 1, '1776', 190000)", {});
        m.MandantDatenbank.SqliteAusfuehren("INSERT INTO Kunden(Nr, Suchname) VALUES(7, 'Müller')", {});
        // These two calls follow the inserts because the rows went in by plain SQL, past the
        // program's own windows.
        UStKuerzelLaden();
        KontenwerteErgaenzen(int16_t(jahr));
        lauf.fenster->resize(1400, 900);
        lauf.fenster->show();
        ui::DoEvents();
    }
    void TearDown() override { beenden(); }
    // Searches the main window's work area anew on each call; the cast leaves out windows of other
    // kinds. The pointers still belong to the program.
    std::vector<Rechnung*> fenster() {
        std::vector<Rechnung*> r;
        for (QMdiSubWindow* s : lauf.fenster->arbeitsbereich()->subWindowList())
            if (auto* f = qobject_cast<Rechnung*>(s->widget())) r.push_back(f);
        return r;
    }
    // An ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
    // test as well.
    void befehl() {
        ui::Tool* t = lauf.fenster->ActiveBar21->BibliothekNamens(QStringLiteral("RodezuzRechnung"));
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->Enabled());
        lauf.fenster->ActiveBar21_ToolClick(*t);
        ui::DoEvents();
    }
    long anzahl(const char* sql) {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(QString::fromUtf8(sql));
        return rs.Eof() ? 0 : vb::CLng(rs.Wert(0));
    }
};

}  // namespace

TEST_F(Rechnungsablauf, NeueRechnungVomHauptfensterGespeichertUndVerbucht) {
    ASSERT_NO_FATAL_FAILURE(befehl());
    ASSERT_EQ(fenster().size(), 1u);
    // Giving the command again must reuse the open invoice window, so the count stays at 1.
    ASSERT_NO_FATAL_FAILURE(befehl());
    ASSERT_EQ(fenster().size(), 1u);
    Rechnung* r = fenster()[0];
    r->activateWindow();
    ui::DoEvents();
    r->Mh3dCheck1[0]->setValue(1);
    // Shift+F9 begins a new invoice. The key goes to the focused widget, as from a real keyboard,
    // or to the invoice window when nothing has the focus.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : r, Qt::Key_F9, Qt::ShiftModifier);
    ui::DoEvents();
    ASSERT_TRUE(r->Eingabemodus);
    EXPECT_EQ(r->TDBText1[0]->Text(), QStringLiteral("0000000001"));
    r->Kunde->setBoundText(QStringLiteral("7"));
    // The value is set from code, so the test sets the changed mark itself.
    r->Kunde->setDataChanged(true);
    r->Konto[0]->setBoundText(QStringLiteral("1000"));
    r->Konto[0]->setDataChanged(true);
    r->Konto[1]->setBoundText(QStringLiteral("8400"));
    r->Konto[1]->setDataChanged(true);
    // Three lines typed into the grid.
    ui::TDBGrid& g = *r->TDBGrid1;
    for (int i = 1; i <= 3; ++i) {
        // The row count is one past the last row, so each pass starts a new line.
        g.setAktuelleZeile(g.Zeilenzahl());
        g.Columns(QStringLiteral("Text")).setValue(vb::Variant(QStringLiteral("Posten %1").arg(i)));
        g.Columns(QStringLiteral("Menge")).setValue(vb::Variant(float(i)));
        g.Columns(QStringLiteral("UStKuerzel")).setValue(vb::Variant(int16_t(1)));
        // The option decides whether prices are entered net or gross, and the price must go into
        // the matching column.
        g.Columns(r->SSDBOptSet1[1]->Value() == 1 ? QStringLiteral("EinzelpreisNetto") : QStringLiteral("EinzelpreisBrutto"))
            .setValue(vb::Variant(vb::Currency::ausGanzzahl(10)));
        ASSERT_TRUE(g.Update());
    }
    // The lines are in the database before the invoice is saved.
    EXPECT_EQ(anzahl("SELECT Count(*) FROM Vorgangszeilen"), 3);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : r, Qt::Key_F9);
    ui::DoEvents();
    EXPECT_FALSE(r->Eingabemodus);
    EXPECT_EQ(anzahl("SELECT Count(*) FROM Vorgang WHERE RgNrText = '0000000001' AND Verbucht = True"), 1);
    // Three lines with the same accounts and tax code are booked as a single journal row.
    EXPECT_EQ(anzahl("SELECT Count(*) FROM Journal"), 1);
    EXPECT_EQ(EinstellungLesen(QStringLiteral("LetzteRgNr:")).trimmed(), QStringLiteral("0000000001"));
}
