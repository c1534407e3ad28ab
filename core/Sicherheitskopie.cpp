#include "core/Sicherheitskopie.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "platform/dao/Dao.h"
#include "platform/dao/Wartung.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/zip/Zip.h"

namespace {

QString ordnerVon(const QString& pfad) {
    const qsizetype pos = pfad.lastIndexOf(u'/');
    return pos >= 0 ? pfad.left(pos + 1) : QStringLiteral("./");
}

// The name with every ".MDB" replaced, as the copies have always been named.
QString kopieName(const QString& dateiname, const QString& ersatz) {
    QString n = dateiname;
    return n.replace(QStringLiteral(".MDB"), ersatz);
}

// A consistent image beside the copy (other stations may keep saving); a
// file that cannot be read as a database is packed as it is.
ziparchiv::ZipErgebnis packen(const QString& datenbank, const QString& kopie) {
    const QString eintrag = QFileInfo(datenbank).fileName();
    QTemporaryDir abbildOrdner(ordnerVon(kopie) + QStringLiteral(".") + eintrag + QStringLiteral(".XXXXXX"));
    if (abbildOrdner.isValid()) {
        const QString abbild = abbildOrdner.filePath(eintrag);
        if (dao::AbbildSchreiben(datenbank, abbild)) {
            ziparchiv::ZipErgebnis e = ziparchiv::DateiPacken(kopie, abbild, eintrag);
            if (e.ok()) return e;
        }
    }
    return ziparchiv::DateiPacken(kopie, datenbank, eintrag);
}

}  // namespace

QString SicherheitskopiePfad(const QString& datenbankPfad, const QDate& tag) {
    const QString ordner = ordnerVon(datenbankPfad);
    const QString name = datenbankPfad.mid(ordner.size());
    return ordner + kopieName(name, u'_' + tag.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".BAK"));
}

QString BehaltenerDateipfad(const QString& datenbankPfad, const QDate& tag) {
    const QString ordner = ordnerVon(datenbankPfad);
    const QString name = datenbankPfad.mid(ordner.size());
    QString stamm = name;
    if (stamm.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) stamm.chop(4);
    stamm += u'_' + tag.toString(QStringLiteral("yyyyMMdd"));
    for (int n = 1;; ++n) {
        const QString pfad = ordner + stamm + (n > 1 ? u'_' + QString::number(n) : QString()) + QStringLiteral(".SIK");
        if (!QFileInfo::exists(VorhandeneDatei(pfad))) return pfad;
    }
}

int SicherheitskopienAufraeumen(const QString& datenbankPfad, int tage, const QDate& heute) {
    if (tage <= 0) return 0;
    const QString ordner = ordnerVon(datenbankPfad);
    const QString name = datenbankPfad.mid(ordner.size());
    const QString muster = kopieName(name, QStringLiteral("_????????.BAK"));
    if (muster == name) return 0;
    const QString grenze =
        kopieName(name, u'_' + heute.addDays(-tage).toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".BAK")).toUpper();
    QDir d(ordner);
    d.setNameFilters({muster});
    d.setFilter(QDir::Files);
    int geloescht = 0;
    for (const QString& f : d.entryList()) {
        // Same folder and client: the text order of the names is the date order.
        if (f.toUpper() < grenze && QFile::remove(d.filePath(f))) ++geloescht;
    }
    return geloescht;
}

void SicherheitskopieErstellen() {
    const MandantZustand& m = AktiverMandant();
    const QString datenbank = VorhandeneDatei(m.Datenverzeichnis + m.MandantDateiname);
    // No file, no copy: opening it reports what is wrong.
    if (!QFileInfo(datenbank).isFile()) return;
    const QDate heute = vb::JetztZeit().date();
    const QString kopie = SicherheitskopiePfad(ordnerVon(datenbank) + m.MandantDateiname, heute);
    if (kopie == ordnerVon(datenbank) + m.MandantDateiname || DateiVorhanden(kopie)) return;

    Sanduhr(true);
    ziparchiv::ZipErgebnis e = packen(datenbank, kopie);
    if (e.ok()) e = ziparchiv::ArchivPruefen(kopie);
    Sanduhr(false);
    if (!e.ok()) {
        // A broken copy must not pass for the day's copy.
        QFile::remove(kopie);
        Meldung(QStringLiteral("Fehler beim Packen der aktuellen Datenbank in die Sicherheitskopie(.BAK). Die Datei "
                               "könnte beschädigt sein.") +
                u'\r' + u'\r' + QStringLiteral("Fehler-Nr: ") + QString::number(e.Nummer));
    }
    AktuelleOberflaeche().Ereignisse();
    // Old copies go only once the day's copy stands and was tested: a client
    // not opened for long keeps its last copies on a day packing fails.
    if (!e.ok()) return;
    SicherheitskopienAufraeumen(ordnerVon(datenbank) + m.MandantDateiname, Optionen().SicherheitskopieTage, heute);
}
