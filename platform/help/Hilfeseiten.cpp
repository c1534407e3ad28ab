#include "platform/help/Hilfeseiten.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"

namespace hilfe {

namespace {

// Context number -> page, per help folder; read once, the pages do not
// change while the program runs.
const QHash<int, QString>& kontexte(const QString& ordner) {
    static QHash<QString, QHash<int, QString>> zwischenspeicher;
    auto it = zwischenspeicher.find(ordner);
    if (it != zwischenspeicher.end()) return *it;
    QHash<int, QString> k;
    static const QRegularExpression anker(QStringLiteral("id=\"kontext-(\\d+)\""));
    const QDir d(ordner);
    for (const QString& n : d.entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name)) {
        QFile f(d.filePath(n));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = anker.globalMatch(text); m.hasNext();) {
            const int nr = m.next().captured(1).toInt();
            if (!k.contains(nr)) k.insert(nr, d.filePath(n));
        }
    }
    return *zwischenspeicher.insert(ordner, k);
}

}  // namespace

Seite SeiteFinden(const QString& hilfedatei, int befehl, int daten) {
    const QString ordner = QFileInfo(hilfedatei).absolutePath() + QStringLiteral("/Hilfe");
    if (befehl == ui::HilfeKontext && daten > 0) {
        const QHash<int, QString>& k = kontexte(ordner);
        if (const auto it = k.find(daten); it != k.end()) return {*it, QStringLiteral("kontext-") + QString::number(daten)};
    }
    const char* name = befehl == ui::HilfeIndex ? "stichwort.html" : "index.html";
    return {ordner + u'/' + QString::fromLatin1(name), {}};
}

QString Seitenadresse(const Seite& s) {
    QUrl u = QUrl::fromLocalFile(s.datei);
    if (!s.anker.isEmpty()) u.setFragment(s.anker);
    return u.toString(QUrl::FullyEncoded);
}

void SeiteZeigen(QWidget* besitzer, const QString& hilfedatei, int befehl, int daten) {
    (void)besitzer;
    if (hilfedatei.isEmpty() || !QFileInfo(hilfedatei).isFile()) {
        ui::MsgBox(ui::HilfeNichtVerfuegbarText(hilfedatei), ui::vbInformation);
        return;
    }
    const Seite s = SeiteFinden(hilfedatei, befehl, daten);
    if (!QFileInfo(s.datei).isFile()) {
        ui::MsgBox(ui::HilfeNichtVerfuegbarText(s.datei), ui::vbInformation);
        return;
    }
    BrowserStarten(s);
}

void BrowserStarten(const Seite& s) {
    // The desktop's own browser; the address is one argument, never through a
    // shell. xdg-open ends with an error when it finds no browser or cannot
    // start it: that is said with the page, as is a missing xdg-open. The
    // process object is left to a browser xdg-open waits for, not ended with
    // the program.
    auto* p = new QProcess;
    p->setProgram(QStringLiteral("xdg-open"));
    p->setArguments({Seitenadresse(s)});
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    const QString seite = s.datei;
    QObject::connect(p, &QProcess::errorOccurred, p, [p, seite](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart) return;
        p->deleteLater();
        ui::MsgBox(QStringLiteral("Die Hilfe konnte nicht im Browser geöffnet werden (xdg-open fehlt).\r\rHilfeseite: ") +
                       seite,
                   ui::vbInformation);
    });
    QObject::connect(p, &QProcess::finished, p, [p, seite](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if (status == QProcess::NormalExit && code == 0) return;
        ui::MsgBox(QStringLiteral("Die Hilfe konnte nicht im Browser geöffnet werden: es ist kein Browser eingerichtet, "
                                  "oder er ließ sich nicht starten.\r\rHilfeseite: ") +
                       seite,
                   ui::vbInformation);
    });
    p->start();
}

void BrowserhilfeEinrichten() { ui::HilfeanzeigeSetzen(SeiteZeigen); }

}  // namespace hilfe
