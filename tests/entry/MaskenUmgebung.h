/*
 * Puts a small set of books and one booking mask on screen so that tests can work the mask through
 * its own controls. SetUp swaps the global options and program directory for test values and adds
 * three accounts; after that oeffnen creates the mask, loads it and shows it in an MDI area. The
 * toolbar helpers and the recordset readers go through fenster, so they need a mask that oeffnen
 * has returned and schliessen has not yet removed.
 */
#pragma once

// A client of booking year 2024 with a few bookings and the booking mask on it.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <memory>

#include "common/Testanwendung.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Waehrung.h"
#include "entry/Buchungsmaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "posting/Kontenwerte.h"
#include "posting/PostingUmgebung.h"

class MaskenTest : public PostingTest {
protected:
    QTemporaryDir programm;
    // These copies are taken when the fixture is constructed, before SetUp overwrites the globals,
    // so TearDown can put back what was there.
    ProgrammOptionen vorherOptionen = Optionen();
    QString vorherVerzeichnis = Programmverzeichnis;
    Buchungsmaske* fenster = nullptr;
    std::unique_ptr<QMdiArea> bereich;
    int32_t naechste = 1;

    void SetUp() override {
        testApp();
        PostingTest::SetUp();
        Programmverzeichnis = programm.path() + QLatin1Char('/');
        Optionen() = ProgrammOptionen{};
        m.AktuellerZeitraum = 0;
        m.BenutzerverwaltungAktiv = false;
        konto(QStringLiteral("1000"), "B", "Kasse");
        konto(QStringLiteral("4400"), "E", "Erlöse");
        konto(QStringLiteral("4900"), "A", "Aufwand");
        KontenwerteErgaenzen(2024);
    }
    void TearDown() override {
        // The mask goes first, then the area that holds it, while the options it was opened under
        // are still in force.
        schliessen();
        bereich.reset();
        m.BenutzerverwaltungAktiv = false;
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
        PostingTest::TearDown();
    }
    // 1776 as 4400's automatic VAT account at 19 %, amounts in euro with
    // cents, the balances shown: what the field and save tests book on.
    void umsatzsteuerUndEuro() {
        konto(QStringLiteral("1776"), "M", "Umsatzsteuer 19 %");
        db().SqliteAusfuehren("UPDATE Konten SET USTProzent = 19 WHERE KontoNr = '1776'");
        db().SqliteAusfuehren("UPDATE Konten SET AutomatikUST = '1776' WHERE KontoNr = '4400'");
        KontenwerteErgaenzen(2024);
        m.Hauptwährung = QStringLiteral("EUR");
        m.HauptwährungNachkomma = 2;
        ZahlenformateSetzen();
        Optionen().KontenSaldoAnzeige = true;
    }
    Buchungsmaske* oeffnen(int16_t zeitraum = 0, long lfdNr = 0) {
        m.AktuellerZeitraum = zeitraum;
        fenster = new Buchungsmaske();
        fenster->Daten(lfdNr);
        if (!bereich) {
            bereich = std::make_unique<QMdiArea>();
            bereich->resize(1200, 800);
            bereich->show();
        }
        // Showing the mask, or the events that follow, may already destroy it; the guarded pointer
        // turns that into a null result that ASSERT_TRUE(oeffnen()) catches.
        QPointer<Buchungsmaske> f = fenster;
        fenster->Zeigen(bereich.get());
        QApplication::processEvents();
        if (!f) fenster = nullptr;
        return fenster;
    }
    void schliessen() {
        if (!fenster) return;
        QPointer<Buchungsmaske> f = fenster;
        fenster->Entladen();
        QApplication::processEvents();
        // processEvents can leave deleteLater requests pending, so they are delivered explicitly;
        // a mask that still exists after that is deleted by hand.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (f) delete f.data();
        fenster = nullptr;
    }
    bool buchen(const char* ausgang, const char* gegen, bool ea, const char* brutto, double datum) {
        Buchung b;
        b.lfdNr = naechste++;
        b.ea = ea;
        b.brutto = V(brutto);
        b.netto = V(brutto);
        b.ausgang = K(ausgang);
        b.gegen = K(gegen);
        b.datum = datum;
        return neu(b);
    }
    // The toolbar's tool of that name, and a click on it.
    ui::Tool* werkzeug(const char* name) {
        ui::Band* b = fenster->ActiveBar21->BandNamens(QStringLiteral("mitb"));
        return b ? b->ToolNamens(QString::fromUtf8(name)) : nullptr;
    }
    void befehl(const char* name) {
        ui::Tool* t = werkzeug(name);
        // A failed assertion leaves befehl but not the calling test, so the caller has to check
        // the mask's state itself.
        ASSERT_TRUE(t) << name;
        fenster->ActiveBar21_ToolClick(*t);
        QApplication::processEvents();
    }
    long aktuelleLfdNr() {
        dao::Recordset rs = fenster->Data1->Recordset();
        if (!rs.istOffen() || (rs.Bof() && rs.Eof())) return 0;
        return vb::CLng(rs.Wert("LfdNr"));
    }
    long zeilen() {
        // Walks a clone, so counting does not move the mask off its current booking.
        dao::Recordset k = fenster->Data1->Recordset().Clone();
        long n = 0;
        if (k.Bof() && k.Eof()) return 0;
        for (k.MoveFirst(); !k.Eof(); k.MoveNext()) ++n;
        return n;
    }
};
