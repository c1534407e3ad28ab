// The invoice window's keys through real key events on the shown window:
// one table of (key, mode, focused control -> effect), each acting once.

#include "RechnungUmgebung.h"

#include <QTest>

#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Hilfeanzeige.h"

namespace {

class RechnungTasten : public RechnungTest {
protected:
    std::vector<int> hilfe;              // context numbers asked for
    std::vector<bool> rechner;           // the calculator's take-over flag per call
    std::vector<SuchlisteF5Angaben> suchen;
    int werte = 0;                       // value lists of F6

    void SetUp() override {
        RechnungTest::SetUp();
        ui::HilfeanzeigeSetzen([this](QWidget*, const QString&, int befehl, int daten) {
            hilfe.push_back(befehl == ui::HilfeKontext ? daten : -befehl);
        });
        RechnerAufrufen = [this](bool u) { rechner.push_back(u); };
        SuchlisteF5Zeigen = [this](const SuchlisteF5Angaben& a) {
            suchen.push_back(a);
            return dao::Lesezeichen();
        };
        vorherWerte = WertlisteZeigen;
        WertlisteZeigen = [this](dao::Recordset&, const QFont&) -> std::optional<QString> {
            ++werte;
            return std::nullopt;
        };
        rechnung(1, 2);
        rechnung(2, 1);
    }
    void TearDown() override {
        ui::HilfeanzeigeSetzen(nullptr);
        RechnerAufrufen = nullptr;
        SuchlisteF5Zeigen = nullptr;
        WertlisteZeigen = vorherWerte;
        RechnungTest::TearDown();
    }
    Wertlistenauswahl vorherWerte;

    long gezeigt() {
        dao::Recordset k = fenster->Data1->Recordset().Clone();
        if (k.Bof() && k.Eof()) return 0;
        k.MoveLast();
        return k.RecordCount();
    }
    int gespeichert() {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Count(*) FROM Vorgang"), dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert(0));
    }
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
        {"Esc im Raster bricht nicht ab", Qt::Key_Escape, N, true, Raster, false, {}, {}, 0, 0, true, true, 0, 0},
        {"Esc beim Blättern schließt", Qt::Key_Escape, N, false, Raster, false, {}, {}, 0, 0, false, false, 0, 0},
    };
    int naechste = 10;
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (!fenster) oeffnen();
        fenster->Speicherfeld = QStringLiteral("Betreff");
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
        const int vorher = gespeichert() - (f.andereStation ? 1 : 0);
        const long gezeigtVorher = gezeigt();
        QWidget* ort = f.ort == Raster         ? static_cast<QWidget*>(fenster->TDBGrid1)
                       : f.ort == Betreff      ? static_cast<QWidget*>(fenster->TDBText1[2])
                       : f.ort == Zahlungsziel ? static_cast<QWidget*>(fenster->TDBText1[3])
                                               : static_cast<QWidget*>(fenster->Kunde);
        taste(ort, f.taste, f.mod);
        EXPECT_EQ(hilfe, f.hilfe);
        EXPECT_EQ(rechner, f.rechner);
        ASSERT_EQ(static_cast<int>(suchen.size()), f.suchen);
        if (f.suchen) {
            EXPECT_EQ(suchen[0].StammArt, 2003);
            EXPECT_EQ(suchen[0].SuchFeld, QStringLiteral("RgNr"));
            EXPECT_EQ(suchen[0].SQLText, QStringLiteral("SELECT * FROM Vorgang"));
        }
        EXPECT_EQ(werte, f.werte);
        EXPECT_EQ(static_cast<bool>(fenster), f.offenDanach);
        EXPECT_EQ(gespeichert() - vorher, f.gespeichertMehr);
        if (!fenster) continue;
        EXPECT_EQ(fenster->Eingabemodus, f.eingabeDanach);
        EXPECT_EQ(gezeigt() - gezeigtVorher, f.gezeigtMehr);
    }
    if (fenster && fenster->Eingabemodus) fenster->Abbrechen();
}
