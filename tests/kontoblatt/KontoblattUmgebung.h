/*
 * Gives each account sheet test its own surroundings and puts the process-wide state back
 * afterwards. Program folder, options and services are copied while the fixture is constructed;
 * SetUp then replaces the first two, and TearDown restores all three. A test prepares its
 * bookings, opens the window with oeffnen and can then move it with kontoWaehlen, which needs an
 * open window. The small helpers for Journal and Kontenwerte go straight to the database.
 */
#pragma once

// A client of booking year 2024 with a cash account, a bank, revenue,
// expense and VAT accounts, bookings written through the posting helpers, a
// fresh program folder, and the account sheet window on it.

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "posting/Kontenwerte.h"
#include "posting/PostingUmgebung.h"
#include "reports/Kontoblatt.h"
#include "reports/KontoblattDienste.h"

class KontoblattTest : public PostingTest {
protected:
    QTemporaryDir programm;
    ProgrammOptionen vorherOptionen = Optionen();
    QString vorherVerzeichnis = Programmverzeichnis;
    KontoblattDienste vorherDienste = KontoblattDiensteAktuell();
    Kontoblatt* fenster = nullptr;
    std::unique_ptr<QMdiArea> bereich;
    // The next LfdNr that buchung hands out; the first booking of a test gets 1, the number to
    // pass to belegnummer or journalwert.
    int32_t naechste = 1;

    void SetUp() override {
        testApp();
        PostingTest::SetUp();
        Programmverzeichnis = programm.path() + QLatin1Char('/');
        Optionen() = ProgrammOptionen{};
        // Fills in only the formats that are still empty, so one already set stays as it is.
        for (int i : {0, 1, 2, 5})
            if (m.Zahlenformate[size_t(i)].isEmpty()) m.Zahlenformate[size_t(i)] = QStringLiteral("###,###,##0.00;-###,###,##0.00");
        m.AktuellerZeitraum = 0;
        konto(QStringLiteral("1000"), "B", "Kasse");
        konto(QStringLiteral("1200"), "B", "Bank");
        konto(QStringLiteral("4400"), "E", "Erlöse");
        konto(QStringLiteral("4900"), "A", "Aufwand");
        konto(QStringLiteral("1776"), "M", "Umsatzsteuer");
        KontenwerteErgaenzen(2024);
    }
    void TearDown() override {
        // The window goes before the area that hosts it, and both go before the base class is torn
        // down.
        schliessen();
        bereich.reset();
        KontoblattDiensteAktuell() = vorherDienste;
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
        PostingTest::TearDown();
    }

    // The window in its mode, shown and activated once.
    Kontoblatt* oeffnen(bool kassenbuch, int16_t zeitraum = 0, const QString& konto = {}, int16_t jahr = 0) {
        m.AktuellerZeitraum = zeitraum;
        // fenster holds one window at a time, so call schliessen before opening another.
        fenster = new Kontoblatt;
        fenster->KassenBuchAusgabe(kassenbuch);
        if (!konto.isEmpty()) fenster->SuchAngaben(konto, jahr);
        // The area is created on the first call and reused when a test opens the window again.
        if (!bereich) {
            bereich = std::make_unique<QMdiArea>();
            bereich->resize(1100, 800);
            bereich->show();
        }
        fenster->Zeigen(bereich.get());
        if (fenster->unterfenster()) fenster->unterfenster()->resize(1040, 760);
        QApplication::processEvents();
        return fenster;
    }
    void schliessen() {
        if (!fenster) return;
        // The guarded pointer turns null once the window is destroyed, which shows below whether a
        // delete is still needed.
        QPointer<Kontoblatt> f = fenster;
        fenster->Entladen();
        QApplication::processEvents();
        // processEvents alone does not carry out a pending deleteLater here, so those events are
        // sent explicitly.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (f) delete f.data();
        fenster = nullptr;
    }
    // Moves the account list to an account (the bookings follow).
    void kontoWaehlen(const QString& nr) {
        dao::Recordset rs = fenster->Data1->Recordset();
        rs.FindFirst(QStringLiteral("KontoNr = '") + nr + u'\'');
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_FALSE(rs.NoMatch()) << nr.toStdString();
        fenster->Data1->BookmarkSetzen(rs.Bookmark());
        QApplication::processEvents();
        ASSERT_EQ(fenster->AktuellesKonto, nr);
    }
    Buchung buchung(const char* ausgang, const char* gegen, bool ea, const char* brutto, double datum,
                    const char* netto = nullptr, const char* ust = nullptr, const char* ustKonto = nullptr) {
        Buchung b;
        b.lfdNr = naechste++;
        b.ea = ea;
        b.brutto = V(brutto);
        // Without a net amount the gross one is used: a call with just 20 gives brutto and netto
        // 20.
        b.netto = V(netto ? netto : brutto);
        b.ust = V(ust);
        b.ausgang = K(ausgang);
        b.gegen = K(gegen);
        b.ustKonto = K(ustKonto);
        b.datum = datum;
        return b;
    }
    void belegnummer(int32_t lfdNr, const QString& nummer) {
        db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = ? WHERE LfdNr = ?", {vb::Variant(nummer), vb::Variant(lfdNr)});
    }
    void ab(const QString& kontoNr, const char* soll, const char* haben = "0") {
        // Only updates: an account without a 2024 row in Kontenwerte gets no opening balance.
        db().SqliteAusfuehren("UPDATE Kontenwerte SET ABSoll = ?, ABHaben = ? WHERE KontoNr = ? AND Buchungsjahr = 2024",
                              {vb::Variant(C(soll)), vb::Variant(C(haben)), vb::Variant(kontoNr)});
    }
    vb::Variant journalwert(int32_t lfdNr, const char* feld) {
        // The booking must exist, because the field is read without checking for a row.
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = ") + QString::number(lfdNr),
                                               dao::dbOpenSnapshot);
        return rs.Wert(QString::fromLatin1(feld));
    }
};
