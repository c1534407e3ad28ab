#pragma once

// A client of booking year 2024 with a few accounts in a temporary data
// folder, a screen that answers from a script, counting services in place
// of the statement reader and the posting, and the import window opened as
// the command opens it (loaded, shown, activated).

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "common/Testanwendung.h"
#include "common/Testmandant.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "import/ImportKontoauszug.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Konvertierung.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The window with its protected handlers reachable.
class Importfenster : public ImportKontoauszug {
public:
    using ImportKontoauszug::Form_KeyDown;
    using ImportKontoauszug::Form_Load;
    using ImportKontoauszug::Form_Unload;
};

class ImportTest : public ::testing::Test, protected Testmandant {
protected:
    std::unique_ptr<Importfenster> fenster;
    Kontoauszugdienste vorherDienste;
    // The calls through the services.
    int lesungen = 0, nummerierungen = 0, layouts = 0, buchungen = 0, wortlisten = 0, hinzugefuegt = 0;
    long gebuchteZeilen = -1;
    // What the counting reader gives: rows of the seven booking columns.
    std::vector<std::vector<QString>> auszug;

    void SetUp() override {
        ASSERT_TRUE(einrichten());
        for (const char* k : {"'1200', 'Bank', 'B'", "'1210', 'Sparkasse', 'B'", "'4400', 'Erlöse', 'E'",
                              "'4900', 'Kosten', 'A'", "'1576', 'Vorsteuer', 'V'"})
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES (%1)").arg(QString::fromUtf8(k)));
        vorherDienste = KontoauszugdiensteAktuell();
        zaehlendeDienste();
    }
    void TearDown() override {
        if (fenster) {
            fenster->hide();
            fenster.reset();
        }
        KontoauszugdiensteAktuell() = vorherDienste;
        PopupAuswahlZeigen = nullptr;
        SuchlisteF5Zeigen = nullptr;
        abbauen();
    }


    void zaehlendeDienste() {
        Kontoauszugdienste& d = KontoauszugdiensteAktuell();
        d = Kontoauszugdienste{};
        d.KontoauszugEinlesen = [this](ImportKontoauszug& f) {
            ++lesungen;
            KontoauszugZustand& z = f.Zustand;
            z.Importtabelle.ReDim(1, long(auszug.size()), 0, 7);
            for (size_t r = 0; r < auszug.size(); ++r)
                for (size_t c = 0; c < auszug[r].size(); ++c)
                    if (!auszug[r][c].isEmpty()) z.Importtabelle.SetValue(long(r) + 1, long(c), vb::Variant(auszug[r][c]));
            z.ZeilenAngleichen();
        };
        // Consecutive numbers from the start number.
        d.BelegNummernVergeben = [this](ImportKontoauszug& f) {
            ++nummerierungen;
            KontoauszugZustand& z = f.Zustand;
            long n = z.StartbelegNr.toLong();
            for (long r = z.Importtabelle.LowerBound(1); r <= z.Importtabelle.UpperBound(1); ++r)
                z.Importtabelle.SetValue(r, SpalteBelegNr, vb::Variant(QString::number(n++)));
        };
        d.SpaltenLayoutSetzen = [this](ImportKontoauszug&) { ++layouts; };
        d.Buchen = [this](ImportKontoauszug& f) {
            ++buchungen;
            gebuchteZeilen = f.Zustand.Zeilenanzahl;
        };
        d.EinzelwoerterAnzeigen = [this](ImportKontoauszug& f, bool) {
            ++wortlisten;
            f.Einzelwoerter.ReDim(1, 3, 0, 0);
            f.Einzelwoerter.SetValue(1, 0, vb::Variant(QStringLiteral("Miete")));
            f.Einzelwoerter.SetValue(2, 0, vb::Variant(QStringLiteral("Müller")));
            f.Einzelwoerter.SetValue(3, 0, vb::Variant(QStringLiteral("GmbH")));
            f.EinzelwortlisteZeigen();
        };
        d.SuchwoerterHinzufuegen = [this](ImportKontoauszug&) { ++hinzugefuegt; };
    }

    // Loaded, shown and activated, as the command shows it. A forked second
    // station leaves it hidden: the parent's drawing threads are not in the
    // child, and a painting that would use them waits for good.
    Importfenster& oeffnen(bool zeigen = true) {
        fenster = std::make_unique<Importfenster>();
        fenster->resize(1100, 750);
        fenster->Form_Load();
        if (zeigen) fenster->show();
        QApplication::processEvents();
        return *fenster;
    }
    // Closed as by the close box; false when it stayed open.
    bool schliessen() {
        fenster->reject();
        QApplication::processEvents();
        const bool zu = !fenster->isVisible();
        if (zu) fenster.reset();
        return zu;
    }

    static QString zelle(const ui::TabellenArray& t, long r, long c) {
        const vb::Variant v = t.Value(r, c);
        return v.istEmpty() || v.istNull() ? QString() : vb::alsText(v).value_or(QString());
    }
};
