#pragma once

// A client of booking year 2024 with a program folder of its own, for the
// side windows of the booking entry (options, open items, history, voucher).

#include <QApplication>
#include <QMdiSubWindow>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "../posting/PostingUmgebung.h"
#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "entry/Reportaufruf.h"

class NebenfensterTest : public PostingTest {
protected:
    QTemporaryDir programm;
    ProgrammOptionen vorherOptionen = Optionen();
    QString vorherVerzeichnis = Programmverzeichnis;
    Reportwahl vorherWahl = ReportAuswahlAufrufen;
    Reportausgabe vorherAusgabe = ReportAusgabeAufrufen;

    void SetUp() override {
        testApp();
        PostingTest::SetUp();
        Programmverzeichnis = programm.path() + QLatin1Char('/');
        Optionen() = ProgrammOptionen{};
        m.BenutzerverwaltungAktiv = false;
    }
    void TearDown() override {
        ReportAuswahlAufrufen = vorherWahl;
        ReportAusgabeAufrufen = vorherAusgabe;
        m.BenutzerverwaltungAktiv = false;
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
        PostingTest::TearDown();
    }
    QString ini(const char* abschnitt, const QString& schluessel) {
        return IniLesen(QString(), QString::fromUtf8(abschnitt), schluessel, QStringLiteral("<fehlt>"));
    }
    QByteArray iniDatei() {
        QFile f(IniDateipfad());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Runs schritt once the modal window is up, then shows it.
    template <class Fenster, class Schritt>
    int modal(Fenster& f, Schritt schritt) {
        QTimer::singleShot(0, &f, [&] {
            schritt();
            if (f.isVisible()) f.reject();
        });
        return f.ZeigenModal();
    }
};
