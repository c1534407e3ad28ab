#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

#include "common/Testanwendung.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/Druckmaschine.h"
#include "platform/report/ReportJob.h"

namespace druckhilfen {

inline QString U(const char* s) { return QString::fromUtf8(s); }

// The text of a PDF as a reader sees it, one entry per page.
inline QStringList pdfSeiten(const QString& datei) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), datei, QStringLiteral("-")});
    p.waitForFinished(60000);
    QString t = QString::fromUtf8(p.readAllStandardOutput());
    QStringList seiten = t.split(u'\f');
    if (!seiten.isEmpty() && seiten.back().trimmed().isEmpty()) seiten.removeLast();
    return seiten;
}

inline QString werkzeug(const QString& programm, const QStringList& argumente) {
    QProcess p;
    p.start(programm, argumente);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

inline int pdfSeitenzahl(const QString& datei) {
    for (const QString& z : werkzeug(QStringLiteral("pdfinfo"), {datei}).split(u'\n'))
        if (z.startsWith(QStringLiteral("Pages:"))) return z.mid(6).trimmed().toInt();
    return -1;
}

// Every font of the file embedded (pdffonts' "emb" column).
inline bool schriftenEingebettet(const QString& datei) {
    const QStringList zeilen = werkzeug(QStringLiteral("pdffonts"), {datei}).split(u'\n', Qt::SkipEmptyParts);
    if (zeilen.size() < 3) return false;
    for (qsizetype i = 2; i < zeilen.size(); ++i) {
        const QStringList teile = zeilen[i].split(u' ', Qt::SkipEmptyParts);
        if (teile.size() < 5 || teile[teile.size() - 5] != QLatin1String("yes")) return false;
    }
    return true;
}

// A job whose output goes to a PDF file.
inline void pdfZiel(int32_t job, const QString& datei) {
    report::DruckoptionSetzen(job, report::DruckoptionZiel, 8);
    report::DruckoptionstextSetzen(job, 2, QStringLiteral("PDF"));
    const QFileInfo fi(datei);
    // The caller passes Windows paths; the engine reads "\" as "/".
    QString pfad = fi.absolutePath() + QStringLiteral("/");
    pfad.replace(u'/', u'\\');
    report::ExportparameterSetzen(job, 1, QStringLiteral("PDF"), QStringLiteral("Export.Path"), pfad);
    report::ExportparameterSetzen(job, 1, QStringLiteral("PDF"), QStringLiteral("Export.File"), fi.fileName());
    report::ExportparameterSetzen(job, 1, QStringLiteral("PDF"), QStringLiteral("Export.Quiet"), QStringLiteral("1"));
}

// A test with a job of its own and a folder for its files.
class Druckjob : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        job = report::JobOeffnen(0);
    }
    void TearDown() override { report::JobSchliessen(job); }
    QTemporaryDir dir;
    int32_t job = 0;
};

}  // namespace druckhilfen
