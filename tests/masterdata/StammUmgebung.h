/*
 * Sets up the client, opens StammMaske windows step by step and reads back what they show. SetUp
 * builds the data and routes titled hints into hinweise; a test then fills tables, calls oeffnen
 * and inspects the window through the static helpers. TearDown deletes the windows first, while
 * the global hooks and the client are still in place, then clears the hooks and takes the client
 * down.
 */
#pragma once

// A client of booking year 2024 in a temporary data folder, a fresh program
// folder, a screen that answers from a script, and master-data windows
// opened the way the main window opens them.

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "common/Testanwendung.h"
#include "common/Testmandant.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Einstellungen.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/Titelhinweis.h"
#include "masterdata/Infofeld.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Konvertierung.h"
#include "posting/UStKuerzel.h"

// GoogleTest finds this by argument-dependent lookup and prints a QString in failure messages as
// quoted UTF-8.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class StammTest : public ::testing::Test, protected Testmandant {
protected:
    // A QPointer turns null when its window is destroyed early, so the delete in TearDown cannot
    // hit the same window twice.
    std::vector<QPointer<StammMaske>> fenster;
    // The titled hints the window asked for: control, text, title, icon.
    struct Hinweis {
        QPointer<QWidget> steuerelement;
        QString text, titel;
        int symbol = 0;
    };
    std::vector<Hinweis> hinweise;

    void SetUp() override {
        ASSERT_TRUE(einrichten());
        AktiverMandant().EinzelpreisNachkomma = 2;
        AktiverMandant().HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
        // The lambda holds a pointer to this fixture, which is why TearDown has to reset the hook
        // before the next test.
        TitelhinweisZeigen = [this](QWidget* w, const QString& t, const QString& ti, int s) {
            hinweise.push_back({w, t, ti, s});
        };
    }
    void TearDown() override {
        for (auto& f : fenster) delete f.data();
        fenster.clear();
        TitelhinweisZeigen = nullptr;
        PopupAuswahlZeigen = nullptr;
        JahresgrafikZeigen = nullptr;
        EmailAnKundeZeigen = nullptr;
        StammReportAuswahl = nullptr;
        abbauen();
    }


    // Numbers start at 1001 and the kind alternates: three accounts give 1001 B, 1002 A and 1003
    // B.
    void konten(int anzahl) {
        for (int i = 1; i <= anzahl; ++i)
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('%1', 'Konto %2', '%3')")
                    .arg(1000 + i)
                    .arg(i)
                    .arg(i % 2 ? QStringLiteral("B") : QStringLiteral("A")));
    }
    // The two-string arg fills %2 and %3 in one pass, so a percent sign with a digit inside the
    // name is not taken for a placeholder.
    void kunde(int nr, const QString& name, const QString& ort = {}) {
        sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname, Adresse5) VALUES (%1, '%2', '%3')").arg(nr).arg(name, ort));
    }

    // Three customers, not in key order.
    void kunden() {
        // Stored order is 3, 1, 2, by number 1, 2, 3 and by name 2, 3, 1, so a test can tell the
        // three orders apart.
        kunde(3, QStringLiteral("Meier"), QStringLiteral("Köln"));
        kunde(1, QStringLiteral("Müller"), QStringLiteral("Bonn"));
        kunde(2, QStringLiteral("Mahler"), QStringLiteral("Köln"));
    }

    // Created, given its kind, loaded, shown and activated once.
    StammMaske* oeffnen(int16_t art) {
        auto* f = new StammMaske;
        f->Daten(art);
        f->resize(1100, 700);
        f->Zeigen(nullptr);
        QApplication::processEvents();
        f->Form_Activate();
        QApplication::processEvents();
        fenster.emplace_back(f);
        return f;
    }
    static QStringList werkzeuge(StammMaske* f, bool nurSichtbare = false) {
        QStringList n;
        ui::Band* b = f->mitb();
        for (int i = 0; b && i < b->ToolAnzahl(); ++i) {
            ui::Tool* t = b->ToolAt(i);
            if (nurSichtbare && !t->Visible()) continue;
            n << (t->ControlType() == ui::ToolTrennlinie ? QStringLiteral("—") : t->Name());
        }
        return n;
    }
    static QStringList aktiveWerkzeuge(StammMaske* f) {
        QStringList n;
        ui::Band* b = f->mitb();
        for (int i = 0; b && i < b->ToolAnzahl(); ++i) {
            ui::Tool* t = b->ToolAt(i);
            if (t->ControlType() != ui::ToolTrennlinie && t->Enabled() && t->Visible()) n << t->Name();
        }
        return n;
    }
    // The field that follows in the tab order among the given ones.
    static QWidget* naechstesFeld(QWidget* von, const std::vector<QWidget*>& felder) {
        // Climbs through the parents, because the focus may sit in an inner editor of one of the
        // given fields.
        auto feldVon = [&](QWidget* w) -> QWidget* {
            for (; w; w = w->parentWidget())
                for (QWidget* f : felder)
                    if (f == w) return f;
            return nullptr;
        };
        for (QWidget* w = von->nextInFocusChain(); w && w != von; w = w->nextInFocusChain()) {
            if (!(w->focusPolicy() & Qt::TabFocus)) continue;
            QWidget* f = feldVon(w);
            // An inner widget of the starting field leads back to von and is passed over.
            if (f && f != von) return f;
        }
        return nullptr;
    }
    // The key column of the list's records in order.
    static QStringList schluessel(StammMaske* f) {
        QStringList n;
        // Walks a clone so that the window's current record stays where it is.
        dao::Recordset rs = f->Data1->Recordset().Clone();
        // MoveFirst on an empty recordset is an error in DAO.
        if (rs.Bof() && rs.Eof()) return n;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) n << vb::CStr(rs.Wert(f->Schluesselfeld));
        return n;
    }
};
