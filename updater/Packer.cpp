// TaldrinPacker: the maker's tool for releases of the web update.
//   TaldrinPacker schluessel <geheime Schlüsseldatei>
//       makes a key pair; the secret key goes into a file only its owner may
//       read, the public key is printed as the 64 hex digits of
//       TALDRIN_UPDATE_SCHLUESSEL
//   TaldrinPacker signieren <geheime Schlüsseldatei> <Datei>
//       writes <Datei>.sig
//   TaldrinPacker packen <geheime Schlüsseldatei> <Installationsordner> <Zielordner> <Programm> <Version> [Strukturstand]
//       writes the signed release list into the installation folder and
//       <Programm>V<major>R<revision>-<Plattform>.zip with its .sig into the
//       target folder

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "core/Strukturstand.h"
#include "platform/freigabe/Releasearchiv.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/freigabe/Signatur.h"

namespace {

int fehler(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    return 1;
}

// An unreadable file gives an empty array and no message here; the callers hand it on to the
// signing functions as it is.
QByteArray geheimLesen(const QString& datei) {
    QFile f(datei);
    return f.open(QIODevice::ReadOnly) ? QByteArray::fromHex(f.readAll().trimmed()) : QByteArray();
}

// An empty signature means that signing failed, and no signature file is touched then. A short
// write counts as a failure too.
bool signaturSchreiben(const QString& datei, const QByteArray& geheim, QString* grund) {
    const QByteArray sig = freigabe::DateiSignieren(datei, geheim, grund);
    if (sig.isEmpty()) return false;
    QFile s(datei + QLatin1String(freigabe::SignaturEndung));
    if (!s.open(QIODevice::WriteOnly | QIODevice::Truncate) || s.write(sig) != sig.size()) {
        *grund = QStringLiteral("Die Signatur kann nicht geschrieben werden: ") + s.fileName();
        return false;
    }
    return true;
}

int schluessel(const QString& datei) {
    const freigabe::Schluesselpaar p = freigabe::SchluesselpaarErzeugen();
    // O_EXCL refuses a file that is already there, so a run cannot overwrite an earlier secret
    // key. The mode 0600 is given at creation; set afterwards, it could leave the file readable to
    // others for a moment.
    const int fd = ::open(QFile::encodeName(datei).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return fehler(QStringLiteral("Die Schlüsseldatei kann nicht angelegt werden (vorhanden?): ") + datei);
    const QByteArray hex = p.geheim.toHex() + '\n';
    const bool ok = ::write(fd, hex.constData(), size_t(hex.size())) == hex.size();
    ::close(fd);
    if (!ok) return fehler(QStringLiteral("Die Schlüsseldatei kann nicht geschrieben werden: ") + datei);
    // Printed only once the secret key is written, so no public key goes out whose counterpart was
    // not stored.
    std::printf("%s\n", freigabe::AlsHex(p.oeffentlich).toLatin1().constData());
    return 0;
}

// Needs five or six entries in a, which main() has checked. The order matters: the signed list
// goes into the folder first, the archive is packed from that folder, and its signature is taken
// last, over the finished file.
int packen(const QStringList& a) {
    const QByteArray geheim = geheimLesen(a[0]);
    const QString prefix = QDir(a[1]).absolutePath(), ziel = QDir(a[2]).absolutePath(), programm = a[3];
    const QStringList version = a[4].split(u'.');
    if (version.size() != 3) return fehler(QStringLiteral("Die Version lautet Haupt.Unter.Revision, z. B. 13.0.8."));
    freigabe::Releaseliste l;
    l.produkt = programm;
    // "13.0.8" gives 13, 0 and 8. The test above counts the parts only; toInt() turns one that is
    // no number into 0.
    l.major = version[0].toInt();
    l.minor = version[1].toInt();
    l.revision = version[2].toInt();
    l.plattform = freigabe::EigenePlattform();
    l.strukturstand = a.size() > 5 ? a[5].toInt() : ProgrammStrukturstand;
    QString grund;
    // ListeErstellen() gets l to fill, so it has to succeed before the list is signed; the ||
    // stops at the first failure.
    if (!freigabe::ListeErstellen(prefix, &l, &grund) || !freigabe::ListeSigniertAblegen(prefix, l, geheim, &grund))
        return fehler(grund);
    // The signed list already lies in the installation folder at this point; the target folder is
    // still untouched.
    if (!QFileInfo::exists(prefix + QStringLiteral("/bin/") + programm))
        return fehler(QStringLiteral("Im Installationsordner fehlt bin/") + programm);
    QDir().mkpath(ziel);
    const QString archiv = ziel + u'/' + l.ordnername() + u'-' + l.plattform + QStringLiteral(".zip");
    QFile::remove(archiv);
    if (!freigabe::ReleaseArchivPacken(prefix, l, archiv, &grund))
        return fehler(QStringLiteral("Das Archiv kann nicht gepackt werden: ") + grund);
    if (!signaturSchreiben(archiv, geheim, &grund)) return fehler(grund);
    std::printf("%s\n", archiv.toLocal8Bit().constData());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList a = QCoreApplication::arguments();
    a.removeFirst();
    // takeFirst() takes the command out, so a.size() below counts only its arguments: 2 for
    // signieren, 5 or 6 for packen. An unknown command or a wrong count falls through to the usage
    // text and exit status 1.
    const QString befehl = a.isEmpty() ? QString() : a.takeFirst();
    if (befehl == u"schluessel" && a.size() == 1) return schluessel(a[0]);
    if (befehl == u"signieren" && a.size() == 2) {
        QString grund;
        return signaturSchreiben(a[1], geheimLesen(a[0]), &grund) ? 0 : fehler(grund);
    }
    if (befehl == u"packen" && (a.size() == 5 || a.size() == 6)) return packen(a);
    return fehler(QStringLiteral("Aufruf: TaldrinPacker schluessel <Datei> | signieren <Schlüssel> <Datei> | packen "
                                 "<Schlüssel> <Installationsordner> <Zielordner> <Programm> <Version> [Strukturstand]"));
}
