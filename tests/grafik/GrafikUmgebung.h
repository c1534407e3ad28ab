#pragma once

// A client of booking year 2024 with a program folder of its own (INI file,
// toolbar layouts), the program font at 10 points and the amount format of
// two decimals, for the chart windows and their builders.

#include <QTemporaryDir>
#include <map>

#include "common/Testanwendung.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Waehrung.h"
#include "platform/chart/Diagramm.h"
#include "posting/PostingUmgebung.h"
#include "reports/GrafikDienste.h"

class GrafikTest : public PostingTest {
protected:
    QTemporaryDir programmordner;
    QString vorherVerzeichnis = Programmverzeichnis;
    ProgrammOptionen vorherOptionen = Optionen();
    Grafikdienste vorherDienste = GrafikdiensteAktuell();

    void SetUp() override {
        testApp();
        Programmverzeichnis = programmordner.path() + u'/';
        Optionen() = ProgrammOptionen{};
        Optionen().ProgrammSchrift = QFont(QStringLiteral("DejaVu Sans"), 10);
        PostingTest::SetUp();
        m.Hauptwährung = QStringLiteral("EUR");
        m.HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
    }

    void TearDown() override {
        GrafikdiensteAktuell() = vorherDienste;
        PostingTest::TearDown();
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
    }

    // A Kontenwerte row: month -> (debit, credit); month 0 the opening balance.
    void werte(const char* nr, int jahr, const std::map<int, std::pair<const char*, const char*>>& monate) {
        dao::Recordset rs = db().OpenRecordset("Kontenwerte", dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert("KontoNr", vb::Variant(U(nr)));
        rs.SetzeWert("Buchungsjahr", vb::Variant(int16_t(jahr)));
        for (const auto& [monat, sh] : monate) {
            const QString mm = QStringLiteral("%1").arg(monat, 2, 10, QChar(u'0'));
            const QString soll = monat ? QStringLiteral("Monat") + mm + QStringLiteral("Soll") : QStringLiteral("ABSoll");
            const QString haben = monat ? QStringLiteral("Monat") + mm + QStringLiteral("Haben") : QStringLiteral("ABHaben");
            if (sh.first) rs.SetzeWert(soll, vb::Variant(C(sh.first)));
            if (sh.second) rs.SetzeWert(haben, vb::Variant(C(sh.second)));
        }
        rs.Update();
    }
};

// What a chart shows, as comparable text: title, then one line per row with
// its label and its amounts (label=amount), "-" for a cell without amount.
inline QString modelltext(const ui::Diagramm& d) {
    const ui::Diagrammmodell& m = d.modell();
    QString t = m.Titel;
    for (int r = 1; r <= m.Zeilen; ++r) {
        t += u'\n' + m.zeilenbeschriftung(r) + u':';
        for (int c = 1; c <= m.Spalten; ++c) {
            const auto b = m.betrag(r, c);
            t += u' ' + m.spaltenbeschriftung(c) + u'=' + (b ? QString::number(*b, 'f', 2) : QStringLiteral("-"));
        }
    }
    return t;
}
