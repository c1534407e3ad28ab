/*
 * Gives every test of the list windows a small filled database and replaces the global callbacks
 * behind the tools with lambdas that note their arguments in aufrufe. SetUp installs the callbacks
 * before a test can open a window. Tests then open through oeffnen, look through zeilen, tool and
 * meldungenMit, and may close early through schliessen. TearDown deletes the windows still open,
 * then clears the callbacks, and only then lets the base class take down its part.
 */
#pragma once

// A client with three accounts and three customers, and list windows opened
// as the main window opens them, with recording doubles for the windows
// behind the tools.

#include <QApplication>
#include <QPointer>

#include "ListenUmgebung.h"
#include "framework/Fensterhilfen.h"
#include "framework/Hauptfensterdienste.h"
#include "lists/StammTabellen.h"

class ListenfensterTest : public ListenTest {
protected:
    // A QPointer turns null when its window dies, so a window already closed by schliessen or by
    // the Escape key is not deleted a second time in TearDown.
    std::vector<QPointer<StammTabellen>> fenster_;

    // What the windows behind the tools were handed.
    struct Aufrufe {
        std::vector<int32_t> buchungsmasken;
        int belegdrucke = 0;
        std::vector<QString> kontoblaetter;
        struct Export {
            bool grid;
            QString sql;
            bool direkt;
            // Only whether the recordset was open at the moment of the call; the recordset itself
            // is not kept.
            bool daten;
            ui::TDBGrid* liste;
        };
        std::vector<Export> exporte;
        struct Email {
            QString adresse;
            int16_t kontext;
            std::vector<dao::Lesezeichen> lesezeichen;
            bool selektiv, serie;
        };
        std::vector<Email> emails;
    } aufrufe;

    void SetUp() override {
        ListenTest::SetUp();
        BuchungsmaskeZeigen = [this](int32_t nr) { aufrufe.buchungsmasken.push_back(nr); };
        BuchungsbelegDruckenAufrufen = [this](dao::Recordset&, QWidget*, const QFont&) { ++aufrufe.belegdrucke; };
        KontoblattZeigen = [this](const QString& konto, int16_t) { aufrufe.kontoblaetter.push_back(konto); };
        DateiExportZeigen = [this](ui::TDBGrid* grid, const QString& sql, bool direkt, dao::Recordset& daten, const QFont&,
                                   ui::TDBGrid* liste) {
            aufrufe.exporte.push_back({grid != nullptr, sql, direkt, daten.istOffen(), liste});
        };
        EmailVersandZeigen = [this](const QFont&, dao::Recordset&, const QString& adresse, int16_t kontext,
                                    const std::vector<dao::Lesezeichen>& lz, bool selektiv, bool serie, dao::Recordset*) {
            aufrufe.emails.push_back({adresse, kontext, lz, selektiv, serie});
        };
        konto(U("1000"), "B", "Kasse");
        konto(U("4400"), "E", "Erlöse");
        konto(U("6000"), "A", "Miete");
        werte("1000", 2024, {{1, {"100", nullptr}}});
        werte("4400", 2024, {{1, {nullptr, "100"}}}, "1000");
        werte("6000", 2024, {{2, {"40", nullptr}}}, "500");
        // With gaps between the numbers a range can be told from a single hit: "5-" finds 5 and 7,
        // two of the three.
        for (int nr : {3, 5, 7}) {
            dao::Recordset rs = db().OpenRecordset(QStringLiteral("Kunden"), dao::dbOpenTable);
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("Nr"), vb::Variant(int32_t(nr)));
            rs.SetzeWert(QStringLiteral("Suchname"), vb::Variant(QStringLiteral("K%1").arg(nr)));
            rs.SetzeWert(QStringLiteral("Umsatz"), vb::Variant(C("12.5")));
            rs.Update();
        }
    }
    void TearDown() override {
        for (auto& f : fenster_)
            if (f) delete f.data();
        // SetUp does not set this callback or the next. Tests install them with lambdas over their
        // own local variables, which are gone by now, so they must not stay callable.
        PopupAuswahlZeigen = nullptr;
        RechnerAufrufen = nullptr;
        BuchungsmaskeZeigen = nullptr;
        BuchungsbelegDruckenAufrufen = nullptr;
        KontoblattZeigen = nullptr;
        DateiExportZeigen = nullptr;
        EmailVersandZeigen = nullptr;
        ListenTest::TearDown();
    }

    // A list window as the main window opens it: Daten, loading, first activation.
    StammTabellen* oeffnen(int16_t art) {
        auto* f = new StammTabellen;
        fenster_.emplace_back(f);
        f->Daten(art);
        f->resize(1200, 700);
        f->Zeigen(nullptr);
        f->Form_Activate();
        return f;
    }
    void schliessen(StammTabellen* f) {
        f->Entladen();
        // No event loop runs in a test, so the pending deletions are delivered here by hand, for
        // all receivers. The caller must not touch f afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    long zeilen(StammTabellen* f) {
        dao::Recordset rs = f->Data1->Recordset();
        // Keeps "no open recordset" apart from an open one with 0 rows.
        if (!rs.istOffen()) return -1;
        return rs.RecordCount();
    }
    static ui::Tool* tool(StammTabellen* f, const char* name) {
        return f->Werkzeugband ? f->Werkzeugband->ToolNamens(U(name)) : nullptr;
    }
    int meldungenMit(const char* anfang) {
        int n = 0;
        for (const auto& e : anzeige.meldungen) n += e.text.startsWith(U(anfang));
        return n;
    }
};

