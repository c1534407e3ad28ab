#pragma once

// A report test on client 1 of 2024, opened as the program opens it: a job
// of its own as ReportJob, a calling window, a fresh settings record and
// none of the engine's dialogs.

#include <QDir>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Skriptmaschine.h"
#include "reports/ReportAusgabe.h"

class Reportmandant : public druckhilfen::Druckjob {
protected:
    void SetUp() override {
        Druckjob::SetUp();
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ReportJob = job;
        // The test's folder holds the projects.
        programmVorher = Programmverzeichnis;
        Programmverzeichnis = dir.path() + u'/';
        fenster = std::make_unique<QWidget>();
        ReportDialogeAktuell() = {};
        ReportEinstellung = ReportEinstellungen();
    }
    void TearDown() override {
        ReportDialogeAktuell() = ReportDialogeDerMaschine();
        ReportEinstellung = ReportEinstellungen();
        ReportJob = 0;
        Programmverzeichnis = programmVorher;
        fenster.reset();
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
        Druckjob::TearDown();
    }
    dao::Database& db() { return AktiverMandant().MandantDatenbank; }
    // The scripted engine in place of the job's.
    report::Skriptmaschine& skript() {
        auto m = std::make_unique<report::Skriptmaschine>();
        report::Skriptmaschine* s = m.get();
        report::MaschineEinsetzen(job, std::move(m));
        return *s;
    }
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    std::unique_ptr<QWidget> fenster;
    QString programmVorher;
};

// The user's home and documents folder in a temporary folder of their own.
class Heimordner {
public:
    explicit Heimordner(bool mitDokumenten) {
        m_home = qgetenv("HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", m_dir.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toUtf8());
        if (mitDokumenten) QDir(m_dir.path()).mkdir(QStringLiteral("Documents"));
    }
    ~Heimordner() {
        qputenv("HOME", m_home);
        if (m_config.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
        else qputenv("XDG_CONFIG_HOME", m_config);
    }
    QString pfad() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_home, m_config;
};
