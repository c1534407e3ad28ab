#pragma once

// A client of booking year 2024 in EUR with two decimals, and the window
// "Währungsangaben" shown modally while a test body runs in it.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <optional>

#include "button/QXXPButton.h"
#include "common/Testanwendung.h"
#include "core/Optionen.h"
#include "core/Waehrung.h"
#include "options/Waehrungsangaben.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Register.h"
#include "platform/ui/MsgBox.h"
#include "posting/PostingUmgebung.h"

struct Kurszeile {
    double einheit;
    QString waehrung;
    double kurs;
    QString haupt;
    double von;
    std::optional<double> bis;
    int nachkomma;
};

class KursTest : public PostingTest {
protected:
    ProgrammOptionen vorherOptionen = Optionen();

    void SetUp() override {
        testApp();
        Optionen() = ProgrammOptionen{};
        PostingTest::SetUp();
        m.Hauptwährung = QStringLiteral("EUR");
        m.HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
    }
    void TearDown() override {
        PostingTest::TearDown();
        Optionen() = vorherOptionen;
    }

    static void kurs(dao::Database& d, const Kurszeile& z) {
        d.SqliteAusfuehren("INSERT INTO Wechselkurse (Einheit, Währung, Kurs, Hauptwährung, Von, Bis, Nachkommastellen) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?)",
                           {vb::Variant(z.einheit), vb::Variant(z.waehrung), vb::Variant(z.kurs), vb::Variant(z.haupt),
                            vb::Variant::Datum(z.von), z.bis ? vb::Variant::Datum(*z.bis) : vb::Variant::Null(),
                            vb::Variant(int16_t(z.nachkomma))});
    }
    void kurs(const Kurszeile& z) { kurs(db(), z); }

    // The rows as "Einheit Währung Kurs Haupt", in the grid's order.
    QStringList zeilen(dao::Database& d) {
        QStringList l;
        dao::Recordset rs = d.OpenRecordset(
            QStringLiteral("SELECT * FROM Wechselkurse ORDER BY Hauptwährung, Währung, Von DESC, LfdNr"), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            l << QStringLiteral("%1 %2 %3 %4")
                     .arg(vb::CStr(rs.Wert("Einheit")), vb::CStr(rs.Wert("Währung")), vb::CStr(rs.Wert("Kurs")),
                          vb::CStr(rs.Wert("Hauptwährung")));
        return l;
    }
    QStringList zeilen() { return zeilen(db()); }

    // The window loaded and shown; the body runs inside, then it closes.
    template <class F>
    void imFenster(F&& tun) {
        Währungsangaben f;
        f.resize(900, 520);
        bool gelaufen = false;
        // Loading lets pending events run: the body waits until the window shows.
        // Then once more, so that its activation has run.
        std::function<void()> wenn;
        int gezeigt = 0;
        wenn = [&] {
            if (!f.isVisible() || gezeigt++ == 0) {
                QTimer::singleShot(0, &f, wenn);
                return;
            }
            QApplication::processEvents();
            tun(f);
            gelaufen = true;
            if (f.isVisible()) f.close();
        };
        QTimer::singleShot(0, &f, wenn);
        f.ZeigenModal();
        EXPECT_TRUE(gelaufen);
    }

    static int spalte(Währungsangaben& f, const char* feld) {
        const ui::Column* c = f.TDBGrid1->Columns().Item(QString::fromUtf8(feld));
        return c ? c->ColIndex() : -1;
    }
    // Types text into a cell of the current row and leaves the cell.
    static void tippen(Währungsangaben& f, const char* feld, const QString& text) {
        ui::TDBGrid* g = f.TDBGrid1;
        g->setCol(spalte(f, feld));
        g->setEditActive(true);
        QApplication::processEvents();
        QLineEdit* e = g->ansicht()->zelle()->editor();
        ASSERT_NE(e, nullptr) << feld;
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
        g->setEditActive(false);
        QApplication::processEvents();
    }
    static void taste(QWidget* w, Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        w->setFocus();
        QApplication::processEvents();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k, mod);
        QApplication::processEvents();
    }
    // Puts the grid on row zeile (from 0; Zeilenzahl() is the new row).
    static void aufZeile(Währungsangaben& f, long zeile, const char* feld = "Einheit") {
        f.TDBGrid1->setFocus();
        f.TDBGrid1->setAktuelleZeile(zeile);
        f.TDBGrid1->setCol(spalte(f, feld));
        QApplication::processEvents();
    }
    // Types a rate of one unit against EUR into the new row.
    static void kursTippen(Währungsangaben& f, const char* waehrung, const char* kurs, const char* von,
                           const char* bis = nullptr) {
        aufZeile(f, f.TDBGrid1->Zeilenzahl());
        tippen(f, "Einheit", QStringLiteral("1"));
        tippen(f, "Währung", QString::fromUtf8(waehrung));
        tippen(f, "Kurs", QString::fromUtf8(kurs));
        tippen(f, "Hauptwährung", QStringLiteral("EUR"));
        tippen(f, "Von", QString::fromUtf8(von));
        if (bis) tippen(f, "Bis", QString::fromUtf8(bis));
    }
    bool hilfetextGezeigt(const QString& t) const {
        return std::find(anzeige.hilfetexte.begin(), anzeige.hilfetexte.end(), t) != anzeige.hilfetexte.end();
    }
    // A click on a page's tab, as the user switches (a locked tab takes none).
    static void seiteKlicken(Währungsangaben& f, int seite) {
        QTabBar* leiste = f.VideoSoftIndexTab1->leiste();
        QTest::mouseClick(leiste, Qt::LeftButton, {}, leiste->tabRect(seite).center());
        QApplication::processEvents();
    }
    QStringList texte() const {
        QStringList l;
        for (const auto& e : anzeige.meldungen) l << e.text;
        return l;
    }
};
