/*
 * Writes, signs, reads and checks the list that describes a release folder. When a release is
 * made, ListeErstellen fills in the file entries from disk, leaving product, version and platform
 * to the caller, and ListeSigniertAblegen stores the text with its signature. On the receiving
 * side ReleasePruefen gets the list through SignierteListeLesen, which checks the signature over
 * the raw bytes before ListeLesen parses them. It then compares the folder with the list in both
 * directions and starts the program last.
 */
#include "platform/freigabe/Releaseliste.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QSysInfo>

#include <sodium.h>
#include <sys/stat.h>

#include <atomic>

#include "platform/freigabe/Signatur.h"

namespace freigabe {

namespace {

// Seconds for the test start. Atomic because TeststartZeitSetzen may write it while ReleasePruefen
// reads it in another thread.
std::atomic<int> teststartZeit{10};

// Lets callers pass null when they do not want the reason.
void setzen(QString* ziel, const QString& text) {
    if (ziel) *ziel = text;
}

// Judges the path part by part, so "bin/../x" fails on its middle part and "bin//x" or "bin/" on
// an empty one. A name such as "a..b" passes, because ".." counts only as a whole part.
bool pfadGueltig(const QString& p) {
    if (p.isEmpty() || p.startsWith(u'/') || p.contains(u'\\')) return false;
    for (const QString& teil : p.split(u'/'))
        if (teil.isEmpty() || teil == u"." || teil == u"..") return false;
    return true;
}

// 64 hash bytes give 128 digits. Capitals are refused here, so ListeLesen lowers the text before
// it asks.
bool istHash(const QString& h) {
    if (h.size() != 128) return false;
    for (QChar c : h)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
    return true;
}

QString listenpfad(const QString& ordner) { return QDir(ordner).filePath(QString::fromLatin1(ListenName)); }

// Compares the whole relative path: a file of the same name in a subfolder is an ordinary file and
// has to be listed.
bool istListe(const QString& rel) {
    return rel == QLatin1String(ListenName) || rel == QLatin1String(ListenName) + QLatin1String(SignaturEndung);
}

}  // namespace

bool SchlichterDateiname(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    for (QChar c : name) {
        if (c.unicode() < 32 || c.unicode() == 127) return false;
        if (QStringLiteral("\\/:*?\"<>|").contains(c)) return false;
    }
    return true;
}

QString Releaseliste::versionText() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(revision); }

QString Releaseliste::ordnername() const { return ReleaseOrdnername(produkt, major, revision); }

// The first differing number decides: 2.0.0 is above 1.9.9, and 1.3.0 above 1.2.8. Equal versions
// give false, so ReleasePruefen refuses to install the same release again.
bool Releaseliste::neuerAls(int maj, int min, int rev) const {
    if (major != maj) return major > maj;
    if (minor != min) return minor > min;
    return revision > rev;
}

// Both spellings of the 64-bit x86 name become one, since ReleasePruefen compares the platform as
// plain text. Other architectures keep the name Qt gives them.
QString EigenePlattform() {
    QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == u"x86_64" || cpu == u"amd64") cpu = QStringLiteral("x86_64");
    return QStringLiteral("linux-") + cpu;
}

// The minor number does not enter the name: major 13 and revision 7 end in "V13R7" whatever the
// minor is.
QString ReleaseOrdnername(const QString& programm, int major, int revision) {
    return programm + u'V' + QString::number(major) + u'R' + QString::number(revision);
}

QString DateiHash(const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) return {};
    crypto_generichash_state st;
    crypto_generichash_init(&st, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray puffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(puffer.data(), puffer.size());
        // A read error part-way gives the empty result, not the hash of the part read so far.
        if (n < 0) return {};
        if (n == 0) break;
        crypto_generichash_update(&st, reinterpret_cast<const unsigned char*>(puffer.constData()), size_t(n));
    }
    unsigned char aus[crypto_generichash_BYTES_MAX];
    crypto_generichash_final(&st, aus, sizeof aus);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(aus), sizeof aus).toHex());
}

// These exact bytes are what gets signed, so a change in order, spacing or number format changes
// the signature too. In a file line the path stands last because it may hold spaces; the mode is
// octal, padded to four digits, so 0644 is written as "0644".
QByteArray ListeSchreiben(const Releaseliste& l) {
    QByteArray t;
    t += "Produkt: " + l.produkt.toUtf8() + '\n';
    t += "Version: " + l.versionText().toUtf8() + '\n';
    t += "Plattform: " + l.plattform.toUtf8() + '\n';
    t += "Strukturstand: " + QByteArray::number(l.strukturstand) + '\n';
    for (const Listeneintrag& e : l.dateien)
        t += "Datei: " + QByteArray::number(e.modus, 8).rightJustified(4, '0') + ' ' + QByteArray::number(e.groesse) +
             ' ' + e.hash.toLatin1() + ' ' + e.pfad.toUtf8() + '\n';
    return t;
}

// Collects into a local list and assigns it at the very end, so *liste keeps its old content when
// parsing fails. Empty lines are skipped, which covers the piece after the last line end; an
// unknown key is an error.
bool ListeLesen(const QByteArray& text, Releaseliste* liste, QString* fehler) {
    Releaseliste l;
    bool version = false;
    QSet<QString> pfade;
    const QList<QByteArray> zeilen = text.split('\n');
    for (qsizetype i = 0; i < zeilen.size(); ++i) {
        const QString z = QString::fromUtf8(zeilen[i]);
        if (z.isEmpty()) continue;
        // Returns false itself so that each refusal is a single return statement; the line number
        // in the text counts from 1.
        auto falsch = [&](const QString& grund = QString()) {
            setzen(fehler, QStringLiteral("Die Release-Liste ist fehlerhaft (Zeile ") + QString::number(i + 1) + u')' +
                               (grund.isEmpty() ? QString() : QStringLiteral(": ") + grund));
            return false;
        };
        // The first ": " divides key from value; later ones belong to the value.
        const qsizetype dp = z.indexOf(QStringLiteral(": "));
        if (dp < 0) return falsch();
        const QString schluessel = z.left(dp), wert = z.mid(dp + 2);
        if (schluessel == u"Produkt") {
            l.produkt = wert;
        } else if (schluessel == u"Version") {
            const QStringList t = wert.split(u'.');
            bool a = false, b = false, c = false;
            if (t.size() != 3) return falsch();
            l.major = t[0].toInt(&a);
            l.minor = t[1].toInt(&b);
            l.revision = t[2].toInt(&c);
            if (!a || !b || !c) return falsch();
            // Remembers that the line was there, because a version of 0.0.0 looks like the
            // defaults of an empty list.
            version = true;
        } else if (schluessel == u"Plattform") {
            l.plattform = wert;
        } else if (schluessel == u"Strukturstand") {
            bool ok = false;
            l.strukturstand = wert.toInt(&ok);
            if (!ok) return falsch();
        } else if (schluessel == u"Datei") {
            const QStringList t = wert.split(u' ');
            if (t.size() < 4) return falsch();
            Listeneintrag e;
            bool a = false, b = false;
            e.modus = t[0].toInt(&a, 8);
            e.groesse = t[1].toLongLong(&b);
            e.hash = t[2].toLower();
            // Takes everything from the fourth field on, so a path with spaces stays whole: "0644
            // 12 <hash> share/a b" gives "share/a b", although the split yields five parts.
            e.pfad = wert.section(u' ', 3);
            // 07777 covers the nine permission bits plus setuid, setgid and sticky. "0755" read in
            // base 8 is 493; a digit 8 or 9 makes toInt fail.
            if (!a || e.modus < 0 || e.modus > 07777) return falsch(QStringLiteral("die Rechte sind keine Oktalzahl."));
            if (!b || e.groesse < 0) return falsch(QStringLiteral("die Größe ist keine Zahl."));
            // The hash is written back as it was read: anything but hex would
            // not survive that, nor ever match a file.
            if (!istHash(e.hash))
                return falsch(QStringLiteral("der Prüfwert besteht nicht aus 128 Hexadezimalziffern."));
            if (!pfadGueltig(e.pfad)) {
                // Decides the wording alone, as the path is refused either way: "../x" is reported
                // as outside the program folder, "bin//x" as invalid.
                const bool ausserhalb = e.pfad.startsWith(u'/') || e.pfad == QLatin1String("..") ||
                                        e.pfad.startsWith(QLatin1String("../")) || e.pfad.contains(QLatin1String("/../")) ||
                                        e.pfad.endsWith(QLatin1String("/.."));
                return falsch(QStringLiteral("der Pfad ") + e.pfad +
                              (ausserhalb ? QStringLiteral(" liegt außerhalb des Programmordners.")
                                          : QStringLiteral(" ist ungültig.")));
            }
            if (pfade.contains(e.pfad))
                return falsch(QStringLiteral("die Datei ") + e.pfad + QStringLiteral(" ist doppelt aufgeführt."));
            pfade.insert(e.pfad);
            l.dateien << e;
        } else {
            return falsch();
        }
    }
    // The structure stand is not demanded here; without its line it stays 0.
    if (!version || l.produkt.isEmpty() || l.plattform.isEmpty()) {
        setzen(fehler, QStringLiteral("Die Release-Liste ist unvollständig."));
        return false;
    }
    *liste = l;
    return true;
}

// Fills in the file entries alone and leaves the other fields of *liste as they are. After a
// failure the entries are empty or incomplete and must not be used.
bool ListeErstellen(const QString& ordner, Releaseliste* liste, QString* fehler) {
    liste->dateien.clear();
    const QDir wurzel(ordner);
    QDirIterator it(ordner, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList pfade;
    while (it.hasNext()) {
        const QString voll = it.next();
        const QFileInfo fi = it.fileInfo();
        const QString rel = wurzel.relativeFilePath(voll);
        // The link test is needed beside isFile and isDir, because those two follow a link and
        // would answer for its target.
        if (fi.isSymLink() || (!fi.isFile() && !fi.isDir())) {
            setzen(fehler, QStringLiteral("Die Datei ") + rel +
                               QStringLiteral(" ist keine gewöhnliche Datei (Verknüpfung oder Gerät)."));
            return false;
        }
        // The list cannot hold its own hash, and the signature is made from the finished list, so
        // both stay out. Folders are walked but not recorded; an empty one leaves no trace in the
        // list.
        if (fi.isFile() && !istListe(rel)) pfade << rel;
    }
    // The directory walk has no fixed order. Sorting gives the same list text, and so the same
    // signed bytes, for the same tree.
    pfade.sort();
    for (const QString& rel : pfade) {
        struct stat st {};
        const QString voll = wurzel.filePath(rel);
        if (::lstat(QFile::encodeName(voll).constData(), &st) != 0) return false;
        Listeneintrag e;
        e.pfad = rel;
        e.groesse = st.st_size;
        e.modus = int(st.st_mode & 07777);
        e.hash = DateiHash(voll);
        liste->dateien << e;
    }
    return true;
}

bool ListeSigniertAblegen(const QString& ordner, const Releaseliste& liste, const QByteArray& geheim, QString* fehler) {
    const QByteArray text = ListeSchreiben(liste);
    // Signing comes before the first write, so an unusable key leaves the folder untouched. The
    // list name goes into the signature and must be the one SignierteListeLesen checks with.
    const QByteArray sig = DatenSignieren(text, QString::fromLatin1(ListenName), geheim);
    if (sig.isEmpty()) {
        setzen(fehler, QStringLiteral("Der geheime Schlüssel ist ungültig."));
        return false;
    }
    for (const auto& [pfad, inhalt] : {std::pair{listenpfad(ordner), text},
                                       std::pair{listenpfad(ordner) + QLatin1String(SignaturEndung), sig}}) {
        // QSaveFile writes beside the target and swaps the file in at commit(), so a failed write
        // leaves the previous file standing. List and signature are two separate commits, the list
        // first.
        QSaveFile f(pfad);
        if (!f.open(QIODevice::WriteOnly) || f.write(inhalt) != inhalt.size() || !f.commit()) {
            setzen(fehler, QStringLiteral("Die Datei ") + pfad + QStringLiteral(" kann nicht geschrieben werden."));
            return false;
        }
    }
    return true;
}

bool SignierteListeLesen(const QString& ordner, Releaseliste* liste, QString* fehler) {
    QFile f(listenpfad(ordner));
    // The size limit is tested before readAll, because the list is held in memory whole.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 16 * 1024 * 1024) {
        setzen(fehler, QStringLiteral("Die Programmversion in ") + ordner + QStringLiteral(" hat keine Release-Liste."));
        return false;
    }
    const QByteArray text = f.readAll();
    QFile s(listenpfad(ordner) + QLatin1String(SignaturEndung));
    if (!s.open(QIODevice::ReadOnly)) {
        setzen(fehler, QStringLiteral("Zur Release-Liste in ") + ordner + QStringLiteral(" fehlt die Signatur."));
        return false;
    }
    QString grund;
    // Asking for one byte more than a signature has makes an overlong file show up as a wrong
    // length instead of being cut to a fitting one.
    if (!DatenPruefen(text, s.read(SignaturLaenge + 1), QString::fromLatin1(ListenName), &grund)) {
        // A missing key concerns the running program and not the release, so that text is passed
        // on unchanged; other reasons become one message naming the folder.
        setzen(fehler, grund == KeinSchluesselText()
                           ? grund
                           : QStringLiteral("Die Release-Liste in ") + ordner + QStringLiteral(" ist nicht gültig signiert."));
        return false;
    }
    return ListeLesen(text, liste, fehler);
}

bool VersionsschalterPruefen(const QString& programm, const QString& erwartet, QString* fehler, int sekunden) {
    QProcess p;
    // Keeps error output apart from standard output, which has to equal the expected version and
    // nothing else.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(programm, {QStringLiteral("--version")});
    // Each of the two waits has the full time: with 10 seconds, starting and finishing may take up
    // to 10 each.
    const bool fertig = p.waitForStarted(sekunden * 1000) && p.waitForFinished(sekunden * 1000);
    if (!fertig) {
        p.kill();
        // Gives the killed process up to a second to end before QProcess is destroyed.
        p.waitForFinished(1000);
        setzen(fehler, QStringLiteral("Das Programm ") + programm +
                           QStringLiteral(" der neuen Version antwortet nicht auf den Versionstest."));
        return false;
    }
    const QString aus = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    // Needs all three: a normal end, status 0 and the exact version. Output "13.2.7" with a line
    // end passes because of trimmed(); "Version 13.2.7" does not.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || aus != erwartet) {
        // The first line of the error output is enough for the message. The reported version is
        // added further down just when it is non-empty and differs, so a right version with status
        // 1 does not read as a contradiction.
        QString zeile = QString::fromUtf8(p.readAllStandardError()).trimmed().section(u'\n', 0, 0);
        setzen(fehler, QStringLiteral("Das Programm ") + programm +
                           QStringLiteral(" der neuen Version besteht den Versionstest nicht") +
                           (zeile.isEmpty() ? QString() : QStringLiteral(" (") + zeile + u')') +
                           (aus.isEmpty() || aus == erwartet ? QString()
                                                              : QStringLiteral(": es meldet ") + aus +
                                                                    QStringLiteral(" statt ") + erwartet) +
                           u'.');
        return false;
    }
    return true;
}

// Zero or a negative value brings back the default of 10 seconds.
void TeststartZeitSetzen(int sekunden) { teststartZeit = sekunden > 0 ? sekunden : 10; }

// The steps run from cheap to costly, and each relies on those before it: nothing in the list is
// used until its signature holds, and the program is not started until the files match. *aus is
// written on success alone.
bool ReleasePruefen(const QString& ordner, const Pruefvorgaben& v, QString* fehler, Releaseliste* aus) {
    Releaseliste l;
    if (!SignierteListeLesen(ordner, &l, fehler)) return false;
    if (l.plattform != v.plattform) {
        setzen(fehler, QStringLiteral("Die heruntergeladene Version ist für eine andere Plattform (") + l.plattform +
                           QStringLiteral(") bestimmt und wird nicht installiert."));
        return false;
    }
    if (!l.neuerAls(v.major, v.minor, v.revision)) {
        setzen(fehler, QStringLiteral("Die heruntergeladene Version ") + l.versionText() +
                           QStringLiteral(" ist nicht neuer als die installierte Version ") +
                           QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision) +
                           QStringLiteral(" und wird nicht installiert."));
        return false;
    }
    const QString programm = QStringLiteral("bin/") + v.programm;
    // The pointers lead into l.dateien, so that list must not change while the map is in use.
    QHash<QString, const Listeneintrag*> gelistet;
    for (const Listeneintrag& e : l.dateien) gelistet.insert(e.pfad, &e);
    if (!gelistet.contains(programm)) {
        setzen(fehler, QStringLiteral("Das heruntergeladene Archiv enthält keine vollständige Programmversion; das "
                                      "Update kann nicht durchgeführt werden."));
        return false;
    }
    // nothing beyond the list, no link, no device
    const QDir wurzel(ordner);
    QDirIterator it(ordner, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // This walk finds what is on disk but not listed; the loop after it finds what is listed but
    // missing or different. Neither replaces the other. Unlisted folders pass, as the list holds
    // files only.
    while (it.hasNext()) {
        const QString voll = it.next();
        const QFileInfo fi = it.fileInfo();
        const QString rel = wurzel.relativeFilePath(voll);
        if (fi.isSymLink() || (!fi.isFile() && !fi.isDir())) {
            setzen(fehler, QStringLiteral("Die Datei ") + rel +
                               QStringLiteral(" der neuen Version ist keine gewöhnliche Datei (Verknüpfung oder Gerät)."));
            return false;
        }
        if (fi.isFile() && !istListe(rel) && !gelistet.contains(rel)) {
            setzen(fehler, QStringLiteral("Die Datei ") + rel + QStringLiteral(" gehört nicht zur neuen Version."));
            return false;
        }
    }
    for (const Listeneintrag& e : l.dateien) {
        const QString voll = wurzel.filePath(e.pfad);
        struct stat st {};
        // lstat does not follow a link, so a link in place of a listed file fails S_ISREG even
        // when its target is a regular file.
        if (::lstat(QFile::encodeName(voll).constData(), &st) != 0 || !S_ISREG(st.st_mode)) {
            setzen(fehler, QStringLiteral("Die Datei ") + e.pfad + QStringLiteral(" der neuen Version fehlt."));
            return false;
        }
        if (st.st_size != e.groesse) {
            setzen(fehler, QStringLiteral("Die Datei ") + e.pfad +
                               QStringLiteral(" der neuen Version hat nicht die erwartete Größe."));
            return false;
        }
        // The bits must be equal, not merely sufficient: 0775 on disk fails against 0755 in the
        // list. Unpacking therefore has to set the list's modes exactly.
        if (int(st.st_mode & 07777) != e.modus) {
            setzen(fehler, QStringLiteral("Die Datei ") + e.pfad +
                               QStringLiteral(" der neuen Version hat nicht die erwarteten Rechte."));
            return false;
        }
        // An unreadable file gives an empty hash, which cannot equal the 128 digits ListeLesen
        // insists on, so it counts as changed.
        if (DateiHash(voll) != e.hash) {
            setzen(fehler, QStringLiteral("Die Datei ") + e.pfad + QStringLiteral(" der neuen Version ist verändert."));
            return false;
        }
    }
    if (v.teststart && !VersionsschalterPruefen(wurzel.filePath(programm), l.versionText(), fehler, teststartZeit))
        return false;
    if (aus) *aus = l;
    return true;
}

}  // namespace freigabe
