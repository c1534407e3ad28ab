#pragma once

// For tests that print through the real chooser, output and engine and read
// the PDF back: the shipped projects in the test's program folder, the
// report output's global state set up and put back, lines of a page.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "platform/report/ReportJob.h"
#include "reports/DruckLL.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportEinstellungen.h"

// Copies the projects the build ships (in its program folder) that match
// muster into ziel; fails when none of them is erstes.
inline ::testing::AssertionResult GelieferteProjekteKopieren(const QString& ziel, const QStringList& muster,
                                                             const QString& erstes) {
    const QDir geliefert(QStringLiteral(TALDRIN_BINARY_DIR) + QStringLiteral("/app"));
    const QDir programm(ziel);
    for (const QString& n : geliefert.entryList(muster))
        if (!QFile::copy(geliefert.filePath(n), programm.filePath(n)))
            return ::testing::AssertionFailure() << "nicht kopiert: " << n.toStdString();
    if (!QFile::exists(programm.filePath(erstes)))
        return ::testing::AssertionFailure() << "fehlt: " << erstes.toStdString();
    return ::testing::AssertionSuccess();
}

// A fresh print job, no dialog answers and default settings while it lives;
// the dialog hook, the dialogs and the job of before afterwards.
class Reportzustand {
public:
    Reportzustand() {
        ReportJob = report::JobOeffnen(0);
        ReportDialogeAktuell() = {};
        ReportEinstellung = ReportEinstellungen();
    }
    ~Reportzustand() {
        DruckLLZeigen = m_zeigen;
        ReportDialogeAktuell() = ReportDialogeDerMaschine();
        ReportEinstellung = ReportEinstellungen();
        report::JobSchliessen(ReportJob);
        ReportJob = m_job;
    }
    Reportzustand(const Reportzustand&) = delete;
    Reportzustand& operator=(const Reportzustand&) = delete;

private:
    std::function<void(DruckLL&)> m_zeigen = DruckLLZeigen;
    int32_t m_job = ReportJob;
};

// The lines of a page that start with anfang, their blanks folded.
inline QStringList zeilenMit(const QString& seite, const QString& anfang) {
    QStringList r;
    for (const QString& z : seite.split(u'\n'))
        if (z.simplified().startsWith(anfang)) r << z.simplified();
    return r;
}
