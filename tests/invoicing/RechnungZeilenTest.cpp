// Invoice lines as a user enters them: keys and clicks at the widget in
// focus, from the header to the saved invoice, in new and change mode, with
// each of the ways to the next line; and the number cells' typed values.

#include "RechnungUmgebung.h"

#include <QLineEdit>
#include <QMutex>
#include <QTest>

#include "platform/ui/GridIntern.h"
#include "platform/ui/MsgBox.h"

namespace {

// The Qt warnings written while a test runs.
QMutex warnungenSperre;
// Points into the running fixture while a test collects and is null otherwise, so the handler then
// stores nothing. Every access happens under warnungenSperre.
QStringList* warnungenZiel = nullptr;
QtMessageHandler warnungenVorher = nullptr;

// Qt runs a message handler on the thread that wrote the message, hence the lock around the list.
// The inner block gives the mutex back before the earlier handler runs, and messages of every type
// are passed on to it.
void warnungMerken(QtMsgType typ, const QMessageLogContext& kontext, const QString& text) {
    {
        QMutexLocker l(&warnungenSperre);
        if (warnungenZiel && typ == QtWarningMsg) warnungenZiel->push_back(text);
    }
    if (warnungenVorher) warnungenVorher(typ, kontext, text);
}

// Input goes to real widgets through QTest, and results are read back from the grid or the
// database. The asserts inside the void helpers leave just the helper, so a caller that must stop
// as well wraps the call in ASSERT_NO_FATAL_FAILURE.
class RechnungZeilen : public RechnungTest {
protected:
    QStringList warnungen;

    void SetUp() override {
        RechnungTest::SetUp();
        AktiverMandant().MengeNachkomma = 2;  // quantities of two places
        ZahlenformateSetzen();
        // The net and gross unit prices are the basis of the totals expected below. Article 2 is
        // the telling one: 3.50 plus 7 % is 3.745, stored as 3.75, so multiplying the gross price
        // and taxing the net total give different results.
        for (const char* werte : {"1, 'Kaffee', 'Kaffee 500 g', 'Pck', 10, 11.9, 1", "2, 'Tee', 'Grüner Tee', 'Dose', 3.5, 3.75, 2",
                                  "3, 'Korb', 'Präsentkorb', 'Stück', 20, 23.8, 1"})
            sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, Text, Mengeneinheit, Netto, Brutto, UStKuerzel) VALUES (") +
                QString::fromUtf8(werte) + u')');
        {
            QMutexLocker l(&warnungenSperre);
            warnungenZiel = &warnungen;
        }
        // Installed last, with the list already set, so that what the preparation above writes is
        // not collected.
        warnungenVorher = qInstallMessageHandler(warnungMerken);
    }
    void TearDown() override {
        // The earlier handler comes back first, then the list is detached under the lock. The list
        // is a member of the fixture, so the pointer must be gone before the object is.
        qInstallMessageHandler(warnungenVorher);
        {
            QMutexLocker l(&warnungenSperre);
            warnungenZiel = nullptr;
        }
        // A test that stopped at a failed assert can leave the window in input mode; the entry is
        // cancelled before the base class clears up.
        if (fenster && fenster->Eingabemodus) fenster->Abbrechen();
        RechnungTest::TearDown();
    }

    // processEvents() alone does not carry out deferred deletions, so these are sent explicitly.
    // The second round handles what the deletions themselves have posted, and the next key then
    // meets no widget that is about to go.
    static void warten() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    static QWidget* fokus() { return QApplication::focusWidget(); }
    static void taste(Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        ASSERT_TRUE(fokus());
        QTest::keyClick(fokus(), k, mod);
        warten();
    }
    static void tippen(const QString& text) {
        // The focus is asked for again at each character: the first one may open a cell editor,
        // and the rest has to go there.
        for (const QChar c : text) {
            ASSERT_TRUE(fokus());
            // The char form of keyClick covers ASCII. Other characters carry their text
            // explicitly, and the key code is the upper-case code point: ü (U+00FC) is sent with
            // 0xDC, which is Qt::Key_Udiaeresis.
            if (c.unicode() < 0x80)
                QTest::keyClick(fokus(), c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, fokus(), Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
        }
        warten();
    }
    // A click into a control, then its text typed.
    void feld(QWidget* w, const QString& text) {
        ASSERT_TRUE(w && w->isVisible());
        QWidget* ziel = w;
        // For a composite control the click goes to the line edit inside it. A control without a
        // visible one is clicked itself.
        if (auto* e = w->findChild<QLineEdit*>(); e && e->isVisible()) ziel = e;
        QTest::mouseClick(ziel, Qt::LeftButton, Qt::NoModifier, QPoint(ziel->width() / 3, ziel->height() / 2));
        warten();
        // The focus may rest on the control or on a child of it. Anywhere else, the text would end
        // up in another field.
        ASSERT_TRUE(fokus() && (fokus() == w || w->isAncestorOf(fokus()))) << w->objectName().toStdString();
        tippen(text);
    }
    ui::TDBGrid& grid() { return *fenster->TDBGrid1; }
    int spalte(const char* feld) { return grid().Columns().Item(QString::fromUtf8(feld))->ColIndex(); }
    // A click on a cell of the grid; zeile -1 is the new-line row "*".
    void zelleKlicken(int zeile, const char* feld) {
        ui::GridAnsicht* v = grid().ansicht();
        // The new-line row is the last one of the model: with three lines and "*" rowCount() is 4,
        // and -1 becomes row 3.
        const int z = zeile < 0 ? v->model()->rowCount() - 1 : zeile;
        // visualRect() is in viewport coordinates, which is why the click below goes to the
        // viewport. A row or column that does not exist gives an invalid rectangle.
        const QRect r = v->visualRect(v->model()->index(z, spalte(feld)));
        ASSERT_TRUE(r.isValid()) << "row " << z;
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, r.center() - QPoint(r.width() / 4, 0));
        warten();
    }
    QString aktuelleSpalte() {
        const ui::Column* c = grid().Columns().Item(grid().Col());
        return c ? c->DataField() : QString();
    }
    // The header of a new invoice by keys: F9, customer, accounts.
    void neueRechnungTippen() {
        // Gives the grid the focus, so that F9 has a widget to go to.
        zelleKlicken(0, "Text");
        taste(Qt::Key_F9);
        ASSERT_TRUE(fenster->Eingabemodus);
        ASSERT_NO_FATAL_FAILURE(feld(fenster->Kunde, QStringLiteral("7")));
        // Tab leaves the control and thereby completes its entry before the next one is clicked.
        taste(Qt::Key_Tab);
        ASSERT_NO_FATAL_FAILURE(feld(fenster->Konto[0], QStringLiteral("1000")));
        taste(Qt::Key_Tab);
        ASSERT_NO_FATAL_FAILURE(feld(fenster->Konto[1], QStringLiteral("4400")));
        taste(Qt::Key_Tab);
    }
    QStringList gespeichert(const QString& rgNrText) {
        // One text per stored line, number:article x quantity = gross total, in line order. The
        // rows come from the database and not from the grid, so an entry that was not written does
        // not show up. A line without an article has nothing between the colon and the x.
        QStringList z;
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT z.Zeile, z.ArtikelNr, z.Menge, z.GesamtpreisBrutto FROM Vorgangszeilen z INNER JOIN Vorgang v "
                           "ON z.RgNr = v.RgNr WHERE v.RgNrText = '%1' ORDER BY z.Zeile")
                .arg(rgNrText),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            z << QStringLiteral("%1:%2x%3=%4")
                     .arg(vb::CStr(rs.Wert(0)), rs.Wert(1).istNull() ? QString() : vb::CStr(rs.Wert(1)), vb::CStr(rs.Wert(2)),
                          vb::CCur(rs.Wert(3)).toInvariantString());
        return z;
    }
    QStringList ansichtswarnungen() const {
        QStringList w;
        // Keeps the messages about cell editors and lets other warnings pass. The comparison is
        // case-sensitive, so "editor" does not cover closeEditor, which is listed separately.
        for (const QString& t : warnungen)
            if (t.contains(QStringLiteral("commitData")) || t.contains(QStringLiteral("closeEditor")) ||
                t.contains(QStringLiteral("editor")))
                w << t;
        return w;
    }
};

// Enter has to be pressed in the total column, Down works from the quantity cell, and the click
// goes straight to the article cell; the switch in the test below plays each of them.
enum class Weiter { EnterAmEnde, RunterInDerLetztenZeile, KlickAufNeueZeile };

}  // namespace

// Lines 1 to 3 of an invoice entered by keys, each next line reached one
// way, in new mode and in change mode; the saved lines are those typed.
TEST_F(RechnungZeilen, NaechsteZeileJeWegInBeidenModi) {
    rechnung(1, 1);
    struct Fall {
        const char* name;
        bool neu;
        Weiter weiter;
    };
    // The order matters: the three change cases work on the same invoice, so each one finds the
    // lines the case before it has saved.
    const Fall faelle[] = {
        {"neu, Enter in der letzten Spalte", true, Weiter::EnterAmEnde},
        {"neu, Pfeil runter in der letzten Zeile", true, Weiter::RunterInDerLetztenZeile},
        {"neu, Klick auf die Zeile *", true, Weiter::KlickAufNeueZeile},
        {"ändern, Enter in der letzten Spalte", false, Weiter::EnterAmEnde},
        {"ändern, Pfeil runter in der letzten Zeile", false, Weiter::RunterInDerLetztenZeile},
        {"ändern, Klick auf die Zeile *", false, Weiter::KlickAufNeueZeile},
    };
    const std::pair<const char*, const char*> zeilen[] = {{"1", "3"}, {"2", "10"}, {"3", "2"}};
    oeffnen();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        warnungen.clear();
        QString nummer = QStringLiteral("RE-1");
        QStringList erwartet;
        if (f.neu) {
            ASSERT_NO_FATAL_FAILURE(neueRechnungTippen());
            nummer = fenster->TDBText1[0]->Text().trimmed();
        } else {
            fenster->SuchNr(1);
            fenster->WerkzeugAusführen(QStringLiteral("Ändern"));
            ASSERT_TRUE(fenster->Eingabemodus);
            // The lines already stored head the expected list, so the comparison at the end also
            // shows that adding lines leaves them alone.
            erwartet = gespeichert(nummer);
        }
        const int vorher = static_cast<int>(erwartet.size());
        // The first line is reached by a click in every case; f.weiter decides from the second
        // line on.
        ASSERT_NO_FATAL_FAILURE(zelleKlicken(-1, "ArtikelNr"));
        for (size_t i = 0; i < std::size(zeilen); ++i) {
            SCOPED_TRACE(i + 1);
            const auto [artikel, menge] = zeilen[i];
            ASSERT_EQ(aktuelleSpalte(), QStringLiteral("ArtikelNr"));
            // Rows count from 0, so the current row equals the number of lines just on the row
            // after the last one. This shows that the way chosen really led to a new line.
            ASSERT_EQ(grid().AktuelleZeile(), grid().Zeilenzahl()) << "on the new-line row";
            tippen(QString::fromUtf8(artikel));
            taste(Qt::Key_Tab);
            taste(Qt::Key_Tab);
            ASSERT_EQ(aktuelleSpalte(), QStringLiteral("Menge"));
            tippen(QString::fromUtf8(menge));
            switch (f.weiter) {
            case Weiter::EnterAmEnde:
                // Which total column ends the row depends on net or gross mode, so the prefix is
                // compared. Six Tabs at most: a missing column fails the assert below and does not
                // loop forever.
                for (int t = 0; t < 6 && !aktuelleSpalte().startsWith(QStringLiteral("Gesamtpreis")); ++t) taste(Qt::Key_Tab);
                ASSERT_TRUE(aktuelleSpalte().startsWith(QStringLiteral("Gesamtpreis"))) << aktuelleSpalte().toStdString();
                taste(Qt::Key_Return);
                break;
            case Weiter::RunterInDerLetztenZeile: taste(Qt::Key_Down); break;
            case Weiter::KlickAufNeueZeile: ASSERT_NO_FATAL_FAILURE(zelleKlicken(-1, "ArtikelNr")); break;
            }
            // Down keeps the column: back to the article cell.
            for (int t = 0; t < 6 && aktuelleSpalte() != QStringLiteral("ArtikelNr"); ++t) taste(Qt::Key_Backtab, Qt::ShiftModifier);
        }
        // Gross mode multiplies the gross unit price, net mode adds the VAT to the net total.
        const bool netto = fenster->SSDBOptSet1[1]->Value() == 1;
        // Article 2 with quantity 10: gross 10 x 3.75 = 37.50, net 10 x 3.50 = 35.00 plus 7 % =
        // 37.45. The other two agree both ways, such as 3 x 11.90 = 30.00 plus 19 % = 35.70.
        const double preise[] = {35.70, netto ? 37.45 : 37.50, 47.60};
        for (size_t i = 0; i < std::size(zeilen); ++i)
            erwartet << QStringLiteral("%1:%2x%3=%4")
                            .arg(vorher + int(i) + 1)
                            .arg(QString::fromUtf8(zeilen[i].first), QString::fromUtf8(zeilen[i].second),
                                 vb::Currency::ausDouble(preise[i]).toInvariantString());
        taste(Qt::Key_F9);
        ASSERT_FALSE(fenster->Eingabemodus) << "F9 saves";
        // Compares the whole list, so an empty fourth line saved from the row the cursor stands on
        // would show as well.
        EXPECT_EQ(gespeichert(nummer), erwartet);
        EXPECT_EQ(ansichtswarnungen(), QStringList());
    }
}

// Numbers typed into the line cells by keys: a dot that groups no three
// digits is the decimal comma, letters never get in, what is no number or
// out of range (or too large for the line's total) gives the range message
// and stays in edit, and nothing of it is stored.
TEST_F(RechnungZeilen, ZahlenImRasterAlsTabelle) {
    rechnung(1, 0);
    oeffnen();
    fenster->SuchNr(1);
    fenster->WerkzeugAusführen(QStringLiteral("Ändern"));
    ASSERT_TRUE(fenster->Eingabemodus);
    // The cases type the net unit price and read the net total.
    ASSERT_EQ(fenster->SSDBOptSet1[1]->Value(), 1) << "a net invoice";
    struct Fall {
        const char* menge;
        const char* preis;  // typed into the net unit price after the quantity, or nullptr
        bool abgewiesen;
        double mengeDanach, gesamtDanach;
    };
    // "1.000" is 1000 because three digits follow the dot, while "1.5" is 1.5. "2x" loses its
    // letter and stays 2. 2 x 1234.5 is 2469. In the last case the price alone fits a four-place
    // 64-bit currency, whose limit is about 922 trillion, but 99999 times it does not.
    const Fall faelle[] = {
        {"3", nullptr, false, 3, 0},
        {"1,5", nullptr, false, 1.5, 0},
        {"1.5", nullptr, false, 1.5, 0},
        {"1.000", nullptr, false, 1000, 0},
        {"2x", nullptr, false, 2, 0},
        {"1,5,3", nullptr, true, 0, 0},
        {"2-3", nullptr, true, 0, 0},
        {"2", "12.5", false, 2, 25},
        {"2", "1.234,5", false, 2, 2469},
        {"2", "1000000000000", true, 2, 0},
        {"99999", "99.999.999.999", true, 99999, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.menge) + " / " + (f.preis ? f.preis : ""));
        ui::AntwortSkript skript;
        // More answers than the one message expected, so that a repeated message is answered and
        // then counted by the check below.
        for (int i = 0; i < 4; ++i) skript.msgBox(ui::vbOK);
        // The Esc keys at the end of the previous case may have ended the input.
        if (!fenster->Eingabemodus) fenster->WerkzeugAusführen(QStringLiteral("Ändern"));
        ASSERT_TRUE(fenster->Eingabemodus);
        ASSERT_NO_FATAL_FAILURE(zelleKlicken(-1, "Menge"));
        ASSERT_EQ(aktuelleSpalte(), QStringLiteral("Menge"));
        tippen(QString::fromUtf8(f.menge));
        if (f.preis) {
            taste(Qt::Key_Tab);
            for (int t = 0; t < 4 && aktuelleSpalte() != QStringLiteral("EinzelpreisNetto"); ++t) taste(Qt::Key_Tab);
            ASSERT_EQ(aktuelleSpalte(), QStringLiteral("EinzelpreisNetto"));
            tippen(QString::fromUtf8(f.preis));
        }
        // Taken before Tab, because a refused value must leave the cursor in this very column.
        const QString feld = aktuelleSpalte();
        taste(Qt::Key_Tab);
        bool gemeldet = false;
        for (const auto& m : skript.meldungen())
            gemeldet = gemeldet || m.prompt.startsWith(QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!"));
        EXPECT_EQ(gemeldet, f.abgewiesen);
        if (f.abgewiesen) EXPECT_EQ(skript.meldungen().size(), 1u) << "one message";
        if (f.abgewiesen) {
            EXPECT_EQ(aktuelleSpalte(), feld) << "stays in the cell";
            EXPECT_TRUE(grid().EditActive()) << "stays in edit";
        }
        // A cell that was not filled may hold Null, Empty or an empty text; all three count as 0.
        const auto zahl = [&](const char* spalte) {
            const vb::Variant v = grid().Columns(QString::fromUtf8(spalte)).Value();
            return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().isEmpty()) ? 0.0 : vb::CDbl(v);
        };
        // Read from the column, not from the open editor: after the refused "1,5,3" the quantity
        // is still 0, and a refused price leaves the total at 0.
        EXPECT_DOUBLE_EQ(zahl("Menge"), f.mengeDanach);
        EXPECT_DOUBLE_EQ(zahl("GesamtpreisNetto"), f.gesamtDanach);
        // Esc drops the line (without one, it ends the input).
        for (int t = 0; t < 3 && fenster->Eingabemodus && (grid().EditActive() || grid().DataChanged()); ++t)
            taste(Qt::Key_Escape);
        EXPECT_EQ(gespeichert(QStringLiteral("RE-1")), QStringList()) << "nothing stored";
    }
}
