/*
 * Moves an installation from one release folder to the next by turning a single link. Main() reads
 * and checks the call, takes the update lock, waits for the program to end, has the new release
 * checked and lets Umschalten() replace the link; then it clears out old releases. The link's
 * target is read once, before the switch, and later serves as the release to compare with and to
 * keep. Refused calls and a lock already taken end with 1, whatever happens after that with 0.
 */
#include "updater/Module1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"
#include "platform/process/Programmsperre.h"
#include "platform/process/Programmstart.h"
#include "platform/ui/MsgBox.h"

namespace vendrake {

namespace {

const QString kTitel = QStringLiteral("Vendrake");

QString aufruffehler(const QString& grund = {}) {
    QString t = QStringLiteral("Aufruffehler! Das Hilfsprogramm Vendrake wird nur für interne Hilfszwecke zum "
                               "Umkopieren von Anwendungsprogrammen verwendet.");
    if (!grund.isEmpty()) t += u'\r' + grund;
    return t;
}

// Program and release names are joined to the root, so a separator or ".." could lead out of it.
// "AbcV13R8" passes, "../AbcV13R8" does not.
bool schlichterName(const QString& n) {
    return !n.isEmpty() && n != u"." && n != u".." && !n.contains(u'/') && !n.contains(u'\\');
}

// An ended process that its parent has not reaped yet counts as ended.
bool prozessLaeuft(qint64 pid) {
    if (pid <= 0) return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray t = stat.readAll();
    // The name in brackets may itself hold blanks and brackets, so only the last ")" ends it; the
    // state letter stands two places on. In "123 (a) b) Z 1" the bracket is at index 9 and the Z
    // at 11.
    const qsizetype klammer = t.lastIndexOf(')');
    // Content without a state counts as running; the caller asks again 200 ms later, and a process
    // gone by then has no stat file to open.
    return klammer < 0 || t.size() <= klammer + 2 || (t[klammer + 2] != 'Z' && t[klammer + 2] != 'X');
}

void ordnerSyncen(const QString& ordner) {
    const int fd = ::open(QFile::encodeName(ordner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

// In Main(), "/Prog:Abc /Download:AbcV13R8" cut at "/" gives "", "", "Prog:Abc",
// "Download:AbcV13R8": element 0 is the kept one, element 1 the empty text before the first slash.
// An empty separator leaves teile as it was.
void TextZerlegen(const QString& text, const QString& trenner, QStringList& teile) {
    if (trenner.isEmpty()) return;
    const QString null = teile.isEmpty() ? QString() : teile.first();
    const QStringList stuecke = text.split(trenner, Qt::KeepEmptyParts, Qt::CaseSensitive);
    teile = {null};
    for (const QString& s : stuecke) teile << s.trimmed();
}

void Wait(int millisekunden) { QThread::msleep(ulong(std::max(0, millisekunden))); }

bool EXEActive(const QString& programmdatei) { return prozess::ProgrammLaeuft(programmdatei); }

bool ffFileExists(const QString& datei) {
    const QFileInfo fi(datei);
    return fi.exists() && fi.isFile();
}

bool ffExecuteFile(const QString& datei, const QStringList& parameter, const QString& ordner) {
    return prozess::ProgrammStarten(datei, parameter, ordner);
}

QString WurzelVon(const QString& vendrakeDatei) {
    // Links are resolved first: /opt/abc/current/bin/Vendrake really lies in
    // /opt/abc/AbcV13R8/bin, and two levels up from there is /opt/abc. The file has to exist, as
    // canonicalFilePath() is empty otherwise.
    const QString echt = QFileInfo(vendrakeDatei).canonicalFilePath();
    return QDir::cleanPath(QFileInfo(echt).absolutePath() + QStringLiteral("/../.."));
}

// The link holds the bare release name, which the system resolves from the link's own folder.
// Deleting "current" and making it anew would leave a moment without it; rename() leaves none.
int Umschalten(const QString& wurzel, const QString& release, int umbenennenFehler) {
    const QDir w(wurzel);
    const QString neuLink = w.filePath(QStringLiteral(".current-neu"));
    const QString aktuellLink = w.filePath(QString::fromLatin1(freigabe::AktuellName));
    // A link left by a broken run has to go first, or symlink() fails with EEXIST.
    QFile::remove(neuLink);
    int nr = 0;
    if (::symlink(QFile::encodeName(release).constData(), QFile::encodeName(neuLink).constData()) != 0)
        nr = errno;
    else if (umbenennenFehler != 0)
        nr = umbenennenFehler;
    else if (::rename(QFile::encodeName(neuLink).constData(), QFile::encodeName(aktuellLink).constData()) != 0)
        nr = errno;
    // nr was taken right at the failing call, since removing the link may change errno.
    if (nr != 0) {
        QFile::remove(neuLink);
        return nr;
    }
    ordnerSyncen(wurzel);
    return 0;
}

int Main(const QString& befehlszeile, const Einstellungen& e) {
    if (!e.testschluessel.isEmpty()) freigabe::FreigabeTestSchluesselSetzen(e.testschluessel);
    // 1
    const QDir wurzel(e.wurzel);
    // 2
    QString prog, download, backup;
    // The process to wait for. 0, also from a value that is no number, means the way with
    // questions and a start at the end.
    qint64 warten = 0;
    if (!befehlszeile.trimmed().isEmpty()) {
        QStringList teile;
        TextZerlegen(befehlszeile, QStringLiteral("/"), teile);
        for (int i = 1; i < teile.size(); ++i) {
            const QString& t = teile[i];
            if (t.contains(QStringLiteral("ProgBackup:"), Qt::CaseInsensitive)) backup = t.mid(11).trimmed();
            else if (t.contains(QStringLiteral("Prog:"), Qt::CaseInsensitive)) prog = t.mid(5).trimmed();
            else if (t.contains(QStringLiteral("Download:"), Qt::CaseInsensitive)) download = t.mid(9).trimmed();
            else if (t.contains(QStringLiteral("Warten:"), Qt::CaseInsensitive)) warten = t.mid(7).trimmed().toLongLong();
        }
    }
    // 3: the call check, before anything is touched
    const QString aktuellLink = wurzel.filePath(QString::fromLatin1(freigabe::AktuellName));
    const QString aktuell = QFileInfo(aktuellLink).isSymLink() ? QFileInfo(aktuellLink).symLinkTarget() : QString();
    QString grund;
    // A missing program name gets no reason text, which is why the test below asks for prog as
    // well as for grund.
    if (prog.isEmpty()) grund = QString();
    else if (!schlichterName(prog)) grund = QStringLiteral("Der Programmname ist ungültig.");
    else if (aktuell.isEmpty()) grund = QStringLiteral("Die Installation hat keine eingesetzte Programmversion (") +
                                        aktuellLink + u')';
    else if (!backup.isEmpty() && QFileInfo(aktuell).fileName() != backup)
        grund = QStringLiteral("Die Programmversion ") + backup + QStringLiteral(" ist nicht die eingesetzte.");
    else if (!download.isEmpty() && !schlichterName(download))
        grund = QStringLiteral("Der Name der neuen Programmversion ist ungültig.");
    if (prog.isEmpty() || !grund.isEmpty()) {
        ui::MsgBox(aufruffehler(grund), ui::vbOKOnly, kTitel);
        return 1;
    }
    prozess::Aktualisierungssperre sperre(e.wurzel);
    if (!sperre.gesichert()) {
        ui::MsgBox(prozess::Aktualisierungssperre::BelegtText(), ui::vbOKOnly + ui::vbExclamation, kTitel);
        return 1;
    }
    // Leads through the link: before the switch this path means the old release, after it the new
    // one, so the start at the end needs no other path.
    const QString programmdatei = wurzel.filePath(QString::fromLatin1(freigabe::AktuellName) + QStringLiteral("/bin/") + prog);
    const QString neuOrdner = download.isEmpty() ? QString() : wurzel.filePath(download);
    // The release in use must not pass here, since a failed check further down deletes the folder.
    // When this is false, the switch is left out without a message.
    const bool istRelease = !neuOrdner.isEmpty() && QFileInfo(neuOrdner).isDir() && !QFileInfo(neuOrdner).isSymLink() &&
                            QFileInfo(neuOrdner).canonicalFilePath() != QFileInfo(aktuell).canonicalFilePath();
    bool neustart = warten <= 0;

    // 4-6: wait until no station runs the program
    bool verweigert = false;
    if (warten > 0) {
        while (prozessLaeuft(warten)) Wait(200);
        while (EXEActive(programmdatei)) Wait(500);
    } else {
        // Gives a program that has just started this one time to end before the first question. A
        // Yes only tests again; a No leaves out the switch but not the start at the end.
        Wait(e.pauseMs);
        while (EXEActive(programmdatei)) {
            if (ui::MsgBox(QStringLiteral("Die Programmdatei ") + prog +
                               QStringLiteral(" ist noch aktiviert. Möchten Sie auf das Programmende warten?"),
                           ui::vbYesNo + ui::vbExclamation + ui::vbDefaultButton2, kTitel) != ui::vbYes) {
                verweigert = true;
                break;
            }
        }
    }

    // 7: the new release, checked right before the switch
    if (!verweigert && istRelease) {
        freigabe::Releaseliste alt;
        QString fehler;
        freigabe::Pruefvorgaben v;
        v.programm = prog;
        // Without the list of the release in use there is no version to compare with: nothing is
        // switched and the new folder stays. A failed check, in contrast, deletes it.
        if (!freigabe::SignierteListeLesen(aktuell, &alt, &fehler)) {
            ui::MsgBox(QStringLiteral("Die eingesetzte Programmversion kann nicht bestimmt werden:\r") + fehler,
                       ui::vbOKOnly + ui::vbCritical, kTitel);
        } else {
            v.major = alt.major;
            v.minor = alt.minor;
            v.revision = alt.revision;
            if (!freigabe::ReleasePruefen(neuOrdner, v, &fehler)) {
                QDir(neuOrdner).removeRecursively();
                ui::MsgBox(QStringLiteral("Die neue Programmversion wurde nicht eingesetzt:\r") + fehler +
                               QStringLiteral("\rDie bisherige Programmversion bleibt in Gebrauch."),
                           ui::vbOKOnly + ui::vbCritical, kTitel);
            } else {
                const int nr = Umschalten(e.wurzel, download, e.umbenennenFehler);
                if (nr != 0) {
                    ui::MsgBox(QStringLiteral("Fehler beim Umbenennen der heruntergeladenen Programmdatei!\rNr: ") +
                                   QString::number(nr) + QStringLiteral("\rBeschreibung: ") +
                                   QString::fromLocal8Bit(std::strerror(nr)),
                               ui::vbOKOnly, kTitel);
                } else {
                    // the release before stays for one roll-back; older ones go once nothing runs them
                    const QRegularExpression muster(QStringLiteral("^") + QRegularExpression::escape(prog) +
                                                    QStringLiteral("V\\d+R\\d+$"));
                    // With prog "Abc" the pattern takes "AbcV13R7" but neither "AbcV13R7-alt" nor
                    // "AbcPlusV13R7". The release just replaced is spared by the target read
                    // before the switch, as the link already points to the new one.
                    for (const QFileInfo& fi : wurzel.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
                        const QString n = fi.fileName();
                        if (fi.isSymLink() || !muster.match(n).hasMatch() || n == download ||
                            n == QFileInfo(aktuell).fileName())
                            continue;
                        if (EXEActive(fi.filePath() + QStringLiteral("/bin/") + prog)) continue;
                        QDir(fi.filePath()).removeRecursively();
                    }
                }
            }
        }
    }
    // 9
    if (neustart) ffExecuteFile(programmdatei, {}, e.wurzel);
    return 0;
}

}  // namespace vendrake
