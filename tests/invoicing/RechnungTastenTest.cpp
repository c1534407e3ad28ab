// The invoice window's keys through real key events on the shown window:
// one table of (key, mode, focused control -> effect), each acting once.

#include "RechnungUmgebung.h"

#include <QTest>

#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Hilfeanzeige.h"

namespace {

// Swaps the help, calculator, search list and value list hooks for recorders, so a key press
// leaves a countable trace instead of opening a window. Each test clears the recorders before a
// key press and compares them afterwards, which also catches a key that acts twice.
class RechnungTasten : public RechnungTest {
protected:
    std::vector<int> hilfe;              // context numbers asked for
    std::vector<bool> rechner;           // the calculator's take-over flag per call
    std::vector<SuchlisteF5Angaben> suchen;
    // Picks the record the faked search returns. While it is empty the search answers with a
    // default bookmark.
    std::function<dao::Lesezeichen(const SuchlisteF5Angaben&)> suchwahl;
    int werte = 0;                       // value lists of F6

    void SetUp() override {
        RechnungTest::SetUp();
        // A help command other than the context one is recorded as a negative number, so it cannot
        // pass for an expected context number such as 2200.
        ui::HilfeanzeigeSetzen([this](QWidget*, const QString&, int befehl, int daten) {
            hilfe.push_back(befehl == ui::HilfeKontext ? daten : -befehl);
        });
        RechnerAufrufen = [this](bool u) { rechner.push_back(u); };
        SuchlisteF5Zeigen = [this](const SuchlisteF5Angaben& a) {
            suchen.push_back(a);
            return suchwahl ? suchwahl(a) : dao::Lesezeichen();
        };
        // This hook already has a value when the test starts, so it is kept and put back in
        // TearDown instead of being set to null.
        vorherWerte = WertlisteZeigen;
        WertlisteZeigen = [this](dao::Recordset&, const QFont&) -> std::optional<QString> {
            ++werte;
            return std::nullopt;
        };
        rechnung(1, 2);
        rechnung(2, 1);
    }
    // The recorders capture this fixture, so they are taken out before the base class deletes the
    // window and the fixture ends.
    void TearDown() override {
        ui::HilfeanzeigeSetzen(nullptr);
        RechnerAufrufen = nullptr;
        SuchlisteF5Zeigen = nullptr;
        WertlisteZeigen = vorherWerte;
        RechnungTest::TearDown();
    }
    Wertlistenauswahl vorherWerte;

    // Counts what the window's own recordset holds. It works on a clone so that the window's
    // current record does not move, and goes to the last record first because a DAO RecordCount
    // covers only the records visited so far.
    long gezeigt() {
        dao::Recordset k = fenster->Data1->Recordset().Clone();
        if (k.Bof() && k.Eof()) return 0;
        k.MoveLast();
        return k.RecordCount();
    }
    // Counts in the database, independent of the window's recordset. Comparing it with gezeigt()
    // tells an invoice that was stored from one the window has also taken up.
    int gespeichert() {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Count(*) FROM Vorgang"), dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert(0));
    }
    // Sends the key to the widget that really has the focus after setFocus, which can be an inner
    // editor of w. The posted deferred deletes are delivered at the end, since processEvents alone
    // may leave them waiting and a closed window would still seem to exist.
    void taste(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mod) {
        w->setFocus();
        QApplication::processEvents();
        QWidget* ziel = QApplication::focusWidget() ? QApplication::focusWidget() : w;
        QTest::keyClick(ziel, k, mod);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

}  // namespace

// Rows share one window as long as it stays open, so each round first restores browsing mode and
// the first record. The effects are then measured as differences from the counts taken just before
// the key.
TEST_F(RechnungTasten, TastentabelleWirktJeTasteEinmal) {
    enum Ort { Raster, Betreff, Zahlungsziel, Kunde };
    struct Fall {
        const char* name;
        Qt::Key taste;
        Qt::KeyboardModifiers mod;
        bool bearbeiten;   // the shown invoice opened with "Ändern" first
        Ort ort;
        bool andereStation;  // an invoice stored behind the window's back first
        // effect
        std::vector<int> hilfe;
        std::vector<bool> rechner;
        int suchen, werte;
        bool eingabeDanach, offenDanach;
        int gespeichertMehr;  // stored invoices added
        long gezeigtMehr;     // invoices the window shows added
    };
    const auto S = Qt::ShiftModifier, C = Qt::ControlModifier, N = Qt::NoModifier;
    // The two Strg+R rows show why stored and shown are counted apart: an invoice stored elsewhere
    // adds 1 to the stored count both times, but the window takes it up only while browsing (1)
    // and not while editing (0).
    const Fall faelle[] = {
        {"F1 beim Blättern", Qt::Key_F1, N, false, Raster, false, {2200}, {}, 0, 0, false, true, 0, 0},
        {"F1 beim Bearbeiten", Qt::Key_F1, N, true, Betreff, false, {2200}, {}, 0, 0, true, true, 0, 0},
        {"Umschalt+F2 beim Blättern", Qt::Key_F2, S, false, Raster, false, {}, {false}, 0, 0, false, true, 0, 0},
        {"Umschalt+F2 beim Bearbeiten", Qt::Key_F2, S, true, Betreff, false, {}, {true}, 0, 0, true, true, 0, 0},
        {"F5 beim Blättern", Qt::Key_F5, N, false, Raster, false, {}, {}, 1, 0, false, true, 0, 0},
        {"F5 beim Bearbeiten", Qt::Key_F5, N, true, Betreff, false, {}, {}, 0, 0, true, true, 0, 0},
        {"F6 im gebundenen Feld", Qt::Key_F6, N, true, Betreff, false, {}, {}, 0, 1, true, true, 0, 0},
        {"F6 im Raster", Qt::Key_F6, N, true, Raster, false, {}, {}, 0, 0, true, true, 0, 0},
        {"F6 beim Blättern", Qt::Key_F6, N, false, Raster, false, {}, {}, 0, 0, false, true, 0, 0},
        {"Umschalt+F9 beim Blättern", Qt::Key_F9, S, false, Raster, false, {}, {}, 0, 0, true, true, 1, 1},
        {"Umschalt+F9 beim Bearbeiten", Qt::Key_F9, S, true, Betreff, false, {}, {}, 0, 0, true, true, 0, 0},
        {"Strg+R beim Blättern", Qt::Key_R, C, false, Raster, true, {}, {}, 0, 0, false, true, 1, 1},
        {"Strg+R beim Bearbeiten", Qt::Key_R, C, true, Betreff, true, {}, {}, 0, 0, true, true, 1, 0},
        {"Enter im Speicherfeld", Qt::Key_Return, N, true, Betreff, false, {}, {}, 0, 0, false, true, 0, 0},
        {"Enter in einem anderen Feld", Qt::Key_Return, N, true, Zahlungsziel, false, {}, {}, 0, 0, true, true, 0, 0},
        {"Enter beim Blättern", Qt::Key_Return, N, false, Raster, false, {}, {}, 0, 0, false, true, 0, 0},
        {"Esc im Kopf bricht ab", Qt::Key_Escape, N, true, Betreff, false, {}, {}, 0, 0, false, true, 0, 0},
        {"Esc im Raster ohne Zeilenänderung bricht ab", Qt::Key_Escape, N, true, Raster, false, {}, {}, 0, 0, false, true, 0, 0},
        {"Esc beim Blättern schließt", Qt::Key_Escape, N, false, Raster, false, {}, {}, 0, 0, false, false, 0, 0},
    };
    // Counting starts well above invoices 1 and 2 from SetUp; the two Strg+R rows store numbers 11
    // and 12.
    int naechste = 10;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (!fenster) oeffnen();
        // Names the field in which Enter saves. That is why Enter in Betreff ends editing while
        // Enter in Zahlungsziel leaves it on. It is set in every round because the window may be a
        // new one.
        fenster->Speicherfeld = QStringLiteral("Betreff");
        // Some rows end in edit mode, and the next one must not inherit it.
        if (fenster->Eingabemodus) fenster->Abbrechen();
        fenster->Data1->Recordset().MoveFirst();
        if (f.bearbeiten) {
            fenster->Aendern();
            ASSERT_TRUE(fenster->Eingabemodus);
        }
        if (f.andereStation) rechnung(++naechste, 1);
        hilfe.clear();
        rechner.clear();
        suchen.clear();
        werte = 0;
        // Takes the invoice stored behind the window out of the starting count: with 2 invoices
        // and one added, 3 - 1 = 2, so the row expects a difference of 1 afterwards.
        const int vorher = gespeichert() - (f.andereStation ? 1 : 0);
        const long gezeigtVorher = gezeigt();
        QWidget* ort = f.ort == Raster         ? static_cast<QWidget*>(fenster->TDBGrid1)
                       : f.ort == Betreff      ? static_cast<QWidget*>(fenster->TDBText1[2])
                       : f.ort == Zahlungsziel ? static_cast<QWidget*>(fenster->TDBText1[3])
                                               : static_cast<QWidget*>(fenster->Kunde);
        taste(ort, f.taste, f.mod);
        EXPECT_EQ(hilfe, f.hilfe);
        EXPECT_EQ(rechner, f.rechner);
        // Has to stop the test on a wrong count, because the next lines read suchen[0].
        ASSERT_EQ(static_cast<int>(suchen.size()), f.suchen);
        if (f.suchen) {
            EXPECT_EQ(suchen[0].StammArt, 2003);
            EXPECT_EQ(suchen[0].SuchFeld, QStringLiteral("RgNr"));
            EXPECT_EQ(suchen[0].SQLText, QStringLiteral("SELECT * FROM Vorgang"));
        }
        EXPECT_EQ(werte, f.werte);
        // The QPointer turns null once the window is deleted, so this tells a closed window from
        // an open one.
        EXPECT_EQ(static_cast<bool>(fenster), f.offenDanach);
        EXPECT_EQ(gespeichert() - vorher, f.gespeichertMehr);
        // The remaining checks read from the window, and after Esc while browsing there is none.
        // The stored count above needs only the database and is checked in either case.
        if (!fenster) continue;
        EXPECT_EQ(fenster->Eingabemodus, f.eingabeDanach);
        EXPECT_EQ(gezeigt() - gezeigtVorher, f.gezeigtMehr);
    }
    if (fenster && fenster->Eingabemodus) fenster->Abbrechen();
}

TEST_F(RechnungTasten, RastertastenAlsTabelle) {
    sql(QStringLiteral("INSERT INTO Artikel (Nr, Suchname, Text, Netto, Brutto, UStKuerzel) VALUES (5, 'Stift', 'Stift blau', 10, 11.9, 1)"));
    // Adds a third line to the two that SetUp gave invoice 1, which makes up the list in stand.
    sql(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, Text) VALUES (1, 3, 'Zeile 3')"));
    // Searches in a clone, so the caller's recordset keeps its position; a clone's bookmarks are
    // valid in the recordset it came from.
    suchwahl = [](const SuchlisteF5Angaben& a) {
        dao::Recordset k = a.RecSet.Clone();
        k.FindFirst(QStringLiteral("Nr = 5"));
        return k.Bookmark();
    };
    const QStringList stand = {"1:Zeile 1", "2:Zeile 2", "3:Zeile 3"};
    struct Fall {
        const char* name;
        Qt::Key taste;
        Qt::KeyboardModifiers mod;
        bool bearbeiten;
        int zeile;           // -1: the new-line row
        const char* spalte;
        const char* getippt; // typed into the cell first, or nullptr
        // effect
        QStringList zeilen;  // stored lines afterwards
        bool eingabeDanach;
        const char* zelle;   // the cell's text afterwards, or nullptr
        const char* textDanach;  // the current line's text afterwards, or nullptr
        int suchen;
    };
    const auto S = Qt::ShiftModifier, C = Qt::ControlModifier, N = Qt::NoModifier;
    const Fall faelle[] = {
        {"Esc ohne Änderung bricht ab", Qt::Key_Escape, N, true, 0, "Text", nullptr, stand, false, nullptr, nullptr, 0},
        {"Esc verwirft nur die Zeile", Qt::Key_Escape, N, true, 0, "Text", "X", stand, true, "Zeile 1", nullptr, 0},
        {"Strg+Entf löscht die Zeile", Qt::Key_Delete, C, true, 1, "Text", nullptr, {"1:Zeile 1", "2:Zeile 3"}, true, nullptr,
         nullptr, 0},
        {"Umschalt+Entf in der neuen Zeile", Qt::Key_Delete, S, true, -1, "Text", nullptr, stand, true, nullptr, nullptr, 0},
        {"Umschalt+Einfg fügt davor ein", Qt::Key_Insert, S, true, 1, "Text", nullptr, {"1:Zeile 1", "2:", "3:Zeile 2", "4:Zeile 3"},
         true, nullptr, nullptr, 0},
        {"Strg+Einfg beim Blättern", Qt::Key_Insert, C, false, 1, "Text", nullptr, stand, false, nullptr, nullptr, 0},
        {"F6 nimmt die Zelle darüber", Qt::Key_F6, N, true, 1, "Text", nullptr, stand, true, "Zeile 1", nullptr, 0},
        {"F6 beim Blättern", Qt::Key_F6, N, false, 1, "Text", nullptr, stand, false, "Zeile 2", nullptr, 0},
        {"F5 sucht den Artikel und übernimmt ihn", Qt::Key_F5, N, true, -1, "ArtikelNr", nullptr, stand, true, "5", "Stift blau", 1},
        {"F3 in der Kürzelspalte sucht nicht", Qt::Key_F3, N, true, 0, "UStKuerzel", nullptr, stand, true, nullptr, nullptr, 0},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (!fenster) oeffnen();
        if (fenster->Eingabemodus) fenster->Abbrechen();
        // Also proves that cancelling took back what the previous row had written, such as the
        // line deleted by Strg+Entf.
        ASSERT_EQ(texte(1), stand);
        fenster->SuchNr(1);
        if (f.bearbeiten) {
            fenster->Aendern();
            ASSERT_TRUE(fenster->Eingabemodus);
        }
        ui::TDBGrid& g = *fenster->TDBGrid1;
        ASSERT_EQ(g.Zeilenzahl(), 3);
        g.setFocus();
        QApplication::processEvents();
        // Grid rows count from 0, so with three lines row 3 is the new-line row.
        g.setAktuelleZeile(f.zeile < 0 ? g.Zeilenzahl() : f.zeile);
        ui::Column& spalte = g.Columns(QString::fromUtf8(f.spalte));
        g.setCol(spalte.ColIndex());
        // Leaves the row with an unsaved change, so that Esc has a row to discard before it would
        // cancel the whole edit.
        if (f.getippt) spalte.setValue(vb::Variant(QString::fromUtf8(f.getippt)));
        suchen.clear();
        // If a cell editor inside the grid has the focus it gets the key, as it would from the
        // keyboard; otherwise the grid does.
        taste(g.isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : &g, f.taste, f.mod);
        EXPECT_EQ(texte(1), f.zeilen);
        EXPECT_EQ(fenster->Eingabemodus, f.eingabeDanach);
        if (f.zelle) EXPECT_EQ(spalte.Text(), QString::fromUtf8(f.zelle));
        if (f.textDanach) EXPECT_EQ(g.Columns(QStringLiteral("Text")).Text(), QString::fromUtf8(f.textDanach));
        ASSERT_EQ(static_cast<int>(suchen.size()), f.suchen);
        if (f.suchen) EXPECT_EQ(suchen[0].StammArt, 2002);
        // F5 and F6 leave the row changed but unsaved. It is dropped here so that it does not
        // reach the next round.
        if (g.DataChanged()) g.CancelUpdate();
    }
    if (fenster && fenster->Eingabemodus) fenster->Abbrechen();
}
