// The runs behind the backup window's buttons: the backup folder by folder
// with the add mode, the restore, the test and the repair of an archive.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "button/QXXPButton.h"
#include "dialogs/Archivattribut.h"
#include "dialogs/Module1.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/dao/Dao.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/zip/Zip.h"

namespace corvexa {

QString Kopiename(const QString& name, int k) {
    // The marker before the last four characters: "Brief.LL" -> "Brie_(Kopie_1)f.LL".
    const qsizetype stamm = std::max<qsizetype>(0, name.size() - 4);
    return name.left(stamm) + QStringLiteral("_(Kopie_") + QString::number(k) + u')' + name.mid(stamm);
}

QString Klarname(const QString& eintrag) {
    const qsizetype marke = eintrag.indexOf(QLatin1String("_(Kopie_"), 0, Qt::CaseInsensitive);
    if (marke < 0) return eintrag;
    return eintrag.left(marke) + eintrag.right(4);
}

namespace {

QString bytes(double n) { return vb::Format(vb::Variant(n), QStringLiteral("#,###,###,###")); }

bool istDatenbank(const QString& pfad) {
    QFile f(pfad);
    return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// One committed state of a database other stations may be writing, in a new
// file, through the engine's consistent copy; no read lock spans the packing.
bool abbildSchreiben(const QString& datenbank, const QString& ziel) {
    dao::Workspace ws;
    dao::Database quelle;
    bool ok = false;
    try {
        ws = dao::DBEngine::CreateWorkspace();
        quelle = ws.OpenDatabase(datenbank, false, true);
        quelle.KonsistenteKopie(ziel);
        ok = true;
    } catch (const vb::Fehler&) {
        ok = false;
    }
    try {
        if (quelle.istOffen()) quelle.Close();
        if (ws.kern()) ws.Close();
    } catch (const vb::Fehler&) {
    }
    return ok;
}

// A hidden folder beside the database with its image under the file's own
// name; gone with the object, on every way out.
struct Abbild {
    std::unique_ptr<QTemporaryDir> ordner;
    QString pfad;
};

bool abbildMachen(const QString& datenbank, Abbild& abbild) {
    const QFileInfo info(datenbank);
    // An image that cannot be made is tried once more.
    for (int versuch = 0; versuch < 2; ++versuch) {
        abbild.ordner = std::make_unique<QTemporaryDir>(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                                                        QStringLiteral(".XXXXXX"));
        if (!abbild.ordner->isValid()) continue;
        abbild.pfad = abbild.ordner->filePath(info.fileName());
        if (abbildSchreiben(datenbank, abbild.pfad)) return true;
    }
    abbild = {};
    return false;
}

}  // namespace

void ZipSicherungNeu::laufBeginnen() {
    ui::MousePointerSetzen(ui::vbHourglass);
    ZipEinstellungenZuruecksetzen();
    m_abbruch = false;
    m_fehler = 0;
    C1Hilfe->setCaption(QStringLiteral("Aktion wird durchgeführt. Abbruch per <ESC>. Bitte warten..."));
    m_ereignisschutz = false;
    m_laeuft = true;
    ElasticOne1[0]->setEnabled(false);
}

void ZipSicherungNeu::laufBeenden() {
    ElasticOne1[0]->setEnabled(true);
    m_laeuft = false;
    m_abbruch = false;
    m_ereignisschutz = true;
}

void ZipSicherungNeu::Sicherung() {
    if (Dateien.GewaehlteDateien <= 0) return;
    laufBeginnen();
    const QString name = ZipDateinameErmitteln();
    const QString archiv = m_laufwerk + name;

    // Archives keep bare names: two selected files of one name from two
    // folders would overwrite each other.
    {
        QHash<QString, QString> gesehen;
        QStringList doppelt;
        for (long r = 0; r < Dateien.Liste.Count(1); ++r) {
            if (!Dateien.Gewaehlt(r)) continue;
            const QString n = Dateien.Liste.Value(r, spDatei).textWert();
            const QString ort = Dateien.Liste.Value(r, spOrt).textWert();
            const QString schluessel = n.toCaseFolded();
            const auto it = gesehen.constFind(schluessel);
            if (it == gesehen.constEnd()) {
                gesehen.insert(schluessel, ort + n);
            } else if (QString::compare(*it, ort + n, Qt::CaseInsensitive) != 0) {
                if (!doppelt.contains(*it)) doppelt << *it;
                doppelt << ort + n;
            }
        }
        if (!doppelt.isEmpty()) {
            ui::MousePointerSetzen(ui::vbDefault);
            laufBeenden();
            ui::MsgBox(QStringLiteral("Die Auswahl enthält gleichnamige Dateien aus verschiedenen Speicherorten:\r") +
                           doppelt.join(u'\r') + QStringLiteral("\r\rBitte wählen Sie eine der Dateien ab."),
                       ui::vbOKOnly, Titeltext());
            return;
        }
    }

    bool anfuegen = DateiGleich[1]->isChecked();
    m_archivnamen.clear();
    if (anfuegen) {
        if (!QFileInfo(archiv).isFile()) {
            anfuegen = false;
        } else {
            m_sammeln = true;
            SaxZIP1.Modus = ziparchiv::ZipModus::Auflisten;
            SaxZIP1.Archiv = archiv;
            SaxZIP1.Entpacken();
            m_sammeln = false;
            ZipEinstellungenZuruecksetzen();
            anfuegen = !m_archivnamen.isEmpty();
        }
    }
    QSet<QString> belegt;
    for (const QString& n : std::as_const(m_archivnamen)) belegt.insert(n.toCaseFolded());

    m_fertigeBytes = 0;
    m_komprimierteBytes = 0;
    statusZeigen(QStringLiteral("Datensicherung..."));
    StatusAnzeige->setFloodPercent(0);
    // Copies carry this run's time.
    QDateTime jetzt = QDateTime::currentDateTime();
    jetzt.setTime(QTime(jetzt.time().hour(), jetzt.time().minute(), jetzt.time().second()));

    Dateien.SpeicherorteSammeln();
    for (const QString& speicherort : std::as_const(Dateien.Speicherorte)) {
        QList<ziparchiv::ZipName> namen;
        QString ordner;
        QHash<QString, Dateistand> staende;  // path -> state read before packing
        std::vector<Abbild> abbilder;
        QHash<QString, QString> quelleVon;  // image -> database
        for (long r = 0; r < Dateien.Liste.Count(1); ++r) {
            const QString ort = Dateien.Liste.Value(r, spOrt).textWert();
            if (Dateien.Gewaehlt(r) && ort.toUpper() == speicherort) {
                ordner = ort;
                const QString n = Dateien.Liste.Value(r, spDatei).textWert();
                QString eintrag = n;
                int k = 0;
                if (anfuegen)
                    while (belegt.contains(eintrag.toCaseFolded())) eintrag = Kopiename(n, ++k);
                Dateistand stand;
                const bool mitStand = DateistandLesen(ort + n, stand);
                if (ArchivKennung->isChecked() && mitStand) staende.insert(ort + n, stand);
                if (istDatenbank(ort + n)) {
                    // Never the live file: an image, stored under the file's name and time.
                    Abbild abbild;
                    if (!abbildMachen(ort + n, abbild)) {
                        ZipOnError(ziparchiv::ZipPackQuelleNichtLesbar);
                        continue;
                    }
                    QDateTime zeit = QFileInfo(ort + n).lastModified();
                    if (k > 0) zeit = jetzt;
                    namen.append(ziparchiv::ZipName(abbild.pfad, eintrag, zeit));
                    quelleVon.insert(abbild.pfad, ort + n);
                    abbilder.push_back(std::move(abbild));
                } else {
                    namen.append(ziparchiv::ZipName(ort + n, k > 0 ? eintrag : QString(), k > 0 ? jetzt : QDateTime()));
                }
                belegt.insert(eintrag.toCaseFolded());
            }
            if (m_abbruch) {
                namen.clear();
                break;
            }
        }
        if (!namen.isEmpty()) {
            if (SicherungsNaht().vorPacken) SicherungsNaht().vorPacken(ordner);
            ZipEinstellungenZuruecksetzen();
            SaxZIP1.Modus = ziparchiv::ZipModus::Packen;
            SaxZIP1.Quellordner = ordner;
            SaxZIP1.Archiv = archiv;
            SaxZIP1.Namen = namen;
            SaxZIP1.Packen();
            if (ArchivKennung->isChecked()) {
                // Only what the archive now holds, and only when it is still
                // as it was read: a change during the run keeps its flag.
                QStringList zuruecksetzen;
                for (const QString& gespeichert : SaxZIP1.GespeicherteDateien()) {
                    const QString pfad = quelleVon.value(gespeichert, gespeichert);
                    Dateistand nachher;
                    const auto vorher = staende.constFind(pfad);
                    if (vorher != staende.constEnd() && DateistandLesen(pfad, nachher) && nachher == *vorher)
                        zuruecksetzen << DateinameVonPfad(pfad);
                }
                if (!zuruecksetzen.isEmpty()) ArchivAttributeZuruecksetzen(ordner, zuruecksetzen);
            }
        }
        if (m_abbruch) break;
    }

    ui::MousePointerSetzen(ui::vbDefault);
    if (m_abbruch) {
        StatusAnzeige->setCaption(QStringLiteral("Aktion abgebrochen"));
    } else {
        QString text = QString::number(Dateien.GewaehlteDateien) + QStringLiteral(" Dateien mit ") +
                       bytes(Dateien.GewaehlteBytes) + QStringLiteral(" Bytes wurden komprimiert zu ") +
                       bytes(m_komprimierteBytes) + QStringLiteral(" Bytes\rGesamt-Archivgröße [") + name +
                       QStringLiteral("] : ") + bytes(double(QFileInfo(archiv).size())) + QStringLiteral(" Bytes");
        if (m_fehler > 0)
            text += QStringLiteral("\rDabei sind ") + QString::number(m_fehler) +
                    QStringLiteral(" Fehler aufgetreten; die betroffenen Dateien wurden nicht gesichert.");
        StatusAnzeige->setCaption(text);
    }
    StatusAnzeige->setFloodPercent(0);
    QCoreApplication::processEvents();
    const QString status = StatusAnzeige->Caption();
    laufBeenden();
    Sicherungssatz[SicherungssatzNummer()]->setChecked(true);
    Sicherungssatz_Click();
    // The list is filled again; the run's result stays readable.
    statusZeigen(status);
    commask[0]->setFocus();
}

void ZipSicherungNeu::Ruecksicherung() {
    if (ui::MsgBox(QStringLiteral("Bei einer Rücksicherung werden grundsätzlich vorhandene Daten\r"
                                  "mit den gesicherten Daten im Sicherungssatz überschrieben.\r\r"
                                  "Falls Sie die Rücksicherung irrtümlich gewählt haben sollten,\r"
                                  "können Sie jetzt noch abbrechen.\r\rRücksicherung jetzt durchführen?"),
                   ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2, Titeltext()) != ui::vbOK)
        return;
    laufBeginnen();
    const QString archiv = m_laufwerk + ZipDateinameErmitteln();
    const bool sicherungskopie = DiskAufteilungSicherungskopie->isChecked();
    const QString backupOrdner = PfadMitBackslash(m_w.AktuellesDatenlaufwerk) + QStringLiteral("Backup/");
    bool ok = true;
    auto fehlermeldung = [this](const QString& kopf, const QString& beschreibung) {
        ui::MsgBox(kopf + QStringLiteral("\rNr: 0 Beschreibung: ") + beschreibung, ui::vbOKOnly, Titeltext());
    };

    // Checks before anything is written.
    for (long r = 0; r < Dateien.Liste.Count(1) && ok; ++r)
        if (Dateien.Gewaehlt(r) && !ziparchiv::EintragNameSicher(Dateien.Liste.Value(r, spDatei).textWert())) ok = false;
    if (ok && sicherungskopie && !QFileInfo(backupOrdner).isDir()) {
        if (QFileInfo::exists(backupOrdner.chopped(1)) || !QDir().mkpath(backupOrdner)) {
            ui::MousePointerSetzen(ui::vbDefault);
            fehlermeldung(QStringLiteral("Fehler beim Erzeugen des \\Backup-Verzeichnisses!"),
                          QStringLiteral("Der Ordner kann nicht angelegt werden: ") + backupOrdner);
            ok = false;
            m_abbruch = true;
        }
    }

    // Every database to be replaced is held exclusively to the run's end: a
    // file another station has open is never overwritten.
    std::vector<std::unique_ptr<dao::mehrplatz::Anmeldung>> halten;
    if (ok) {
        QStringList belegt;
        for (long r = 0; r < Dateien.Liste.Count(1); ++r) {
            if (!Dateien.Gewaehlt(r)) continue;
            const QString ziel = Dateien.Liste.Value(r, spOrt).textWert() + Klarname(Dateien.Liste.Value(r, spDatei).textWert());
            if (!istDatenbank(ziel)) continue;
            // A rollback journal left beside it is resolved first, or SQLite
            // would apply it to the restored file.
            if (QFileInfo::exists(ziel + QStringLiteral("-journal"))) {
                try {
                    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
                    dao::Database db = ws.OpenDatabase(ziel);
                    db.TableDefs();
                    db.Close();
                    ws.Close();
                } catch (const vb::Fehler&) {
                }
            }
            try {
                halten.push_back(dao::mehrplatz::Anmeldung::Anmelden(ziel, dao::mehrplatz::Zugriff::Exklusiv));
            } catch (const vb::Fehler&) {
                QStringList stationen;
                for (const dao::mehrplatz::Stationsdaten& st : dao::mehrplatz::LebendeStationen(ziel))
                    stationen << st.rechner + QStringLiteral(" (") + st.benutzer + u')';
                belegt << ziel + QStringLiteral(": ") + stationen.join(QStringLiteral(", "));
            }
        }
        if (!belegt.isEmpty()) {
            ui::MousePointerSetzen(ui::vbDefault);
            halten.clear();
            laufBeenden();
            ui::MsgBox(QStringLiteral("Die Rücksicherung ist nicht möglich, solange ein anderer Arbeitsplatz die Datei "
                                      "geöffnet hat:\r") +
                           belegt.join(u'\r') +
                           QStringLiteral("\r\rBitte schließen Sie den Mandanten dort und wiederholen Sie die "
                                          "Rücksicherung."),
                       ui::vbOKOnly | ui::vbExclamation, Titeltext());
            return;
        }
    }

    m_fertigeBytes = 0;
    statusZeigen(QStringLiteral("Rücksicherung..."));
    StatusAnzeige->setFloodPercent(0);
    const int fehlerVorher = m_fehler;
    QStringList ersetzt;

    // Per target folder, in the list's order.
    QStringList ordnerfolge;
    for (long r = 0; r < Dateien.Liste.Count(1); ++r)
        if (Dateien.Gewaehlt(r) && !ordnerfolge.contains(Dateien.Liste.Value(r, spOrt).textWert()))
            ordnerfolge << Dateien.Liste.Value(r, spOrt).textWert();
    for (const QString& ordner : std::as_const(ordnerfolge)) {
        if (!ok || m_abbruch) break;
        QList<ziparchiv::ZipName> namen;
        QList<std::pair<QString, QString>> umbenennen;  // extracted copy name -> plain name
        QStringList ziele;
        double ordnerBytes = 0;
        for (long r = 0; r < Dateien.Liste.Count(1); ++r) {
            if (!Dateien.Gewaehlt(r) || Dateien.Liste.Value(r, spOrt).textWert() != ordner) continue;
            const QString e = Dateien.Liste.Value(r, spDatei).textWert();
            const QString t = Klarname(e);
            const QString ziel = ordner + t;
            if (sicherungskopie && QFileInfo(ziel).isFile()) {
                // Under a temporary name first: an older copy goes only for a whole new one.
                const QString vorlaeufig = backupOrdner + QStringLiteral(".") + t + QStringLiteral(".tmp");
                QFile::remove(vorlaeufig);
                QFile quelle(ziel);
                const bool kopiert = quelle.copy(vorlaeufig) &&
                                     std::rename(QFile::encodeName(vorlaeufig).constData(),
                                                 QFile::encodeName(backupOrdner + t).constData()) == 0;
                if (!kopiert) {
                    QFile::remove(vorlaeufig);
                    ui::MousePointerSetzen(ui::vbDefault);
                    fehlermeldung(QStringLiteral("Fehler beim Umkopieren in das \\Backup-Verzeichnis!"),
                                  quelle.errorString());
                    ++m_fehler;
                    continue;  // without its safety copy the file stays as it is
                }
            }
            namen.append(ziparchiv::ZipName(e));
            if (e != t) umbenennen.append({ordner + e, ziel});
            ziele << ziel;
            ordnerBytes += Dateien.Liste.Value(r, spGroesse).doubleWert();
            if (m_abbruch) break;
        }
        if (namen.isEmpty() || m_abbruch) continue;
        if (!QFileInfo(ordner).isDir()) QDir().mkpath(ordner);
        if (SicherungsNaht().vorEntpacken) SicherungsNaht().vorEntpacken(ordner);
        ZipEinstellungenZuruecksetzen();
        SaxZIP1.Modus = ziparchiv::ZipModus::Entpacken;
        SaxZIP1.Archiv = archiv;
        SaxZIP1.Zielordner = ordner;
        SaxZIP1.Namen = namen;
        const int code = SaxZIP1.Entpacken();
        if (code != 0 || m_abbruch) continue;
        // The extracted copy replaces its target in one step.
        for (const auto& [von, nach] : umbenennen) {
            if (!QFileInfo(von).isFile()) continue;
            if (std::rename(QFile::encodeName(von).constData(), QFile::encodeName(nach).constData()) != 0) {
                QFile::remove(von);
                ziele.removeAll(nach);
                ++m_fehler;
                fehlermeldung(QStringLiteral("Fehler beim Umbenennen der Archivdatei in den Namen der zu ersetzenden "
                                             "Datei!"),
                              QString::fromLocal8Bit(std::strerror(errno)));
            }
        }
        if (ArchivKennung->isChecked()) {
            QStringList n;
            for (const QString& z : std::as_const(ziele)) n << DateinameVonPfad(z);
            ArchivAttributeZuruecksetzen(ordner, n);
        }
        ersetzt << ziele;
        m_fertigeBytes += ordnerBytes;
    }
    m_ersetzt << ersetzt;

    ui::MousePointerSetzen(ui::vbDefault);
    const bool nicht = m_abbruch || !ok || m_fehler > fehlerVorher;
    if (m_abbruch || !ok)
        StatusAnzeige->setCaption(QStringLiteral("Aktion abgebrochen"));
    else
        StatusAnzeige->setCaption(QString::number(Dateien.GewaehlteDateien) + QStringLiteral(" Dateien mit ") +
                                  bytes(Dateien.GewaehlteBytes) + QStringLiteral(" Bytes wurden bearbeitet/entpackt"));
    StatusAnzeige->setFloodPercent(0);
    QCoreApplication::processEvents();
    const QString hinweis =
        m_w.MandantNrAnzeigen
            ? QStringLiteral("Falls Sie Mandantendaten zurückgesichert haben sollten, beachten Sie bitte,\r"
                             "dass die aktive Mandanten-Datenbank eventuell durch einen Mandanten-Wechsel\r"
                             "aktiviert werden muss.")
            : QStringLiteral("Falls Sie eine Haupt-Datenbank zurückgesichert haben sollten, beachten Sie bitte,\r"
                             "dass diese eventuell durch Datei / Öffnen aktiviert werden muss.");
    ui::MsgBox(QStringLiteral("Die Rücksicherung wurde ") + (nicht ? QStringLiteral("nicht ") : QString()) +
                   QStringLiteral("ordnungsgemäß beendet.\r\r") + hinweis +
                   QStringLiteral("\r\rDie Einstellung für den Sicherungssatz wird für eventuelle weitere Aktionen\r"
                                  "jetzt wieder zurückgestellt."),
               ui::vbOKOnly, Titeltext());
    laufBeenden();
    Sicherungssatz[3]->setChecked(true);
    Sicherungssatz_Click();
    commask[0]->setFocus();
}

void ZipSicherungNeu::TestOderReparatur(bool reparieren) {
    if (reparieren &&
        ui::MsgBox(QStringLiteral("Der Reparatur-Versuch sollte nur dann erfolgen, wenn ein Zugriff auf das\r"
                                  "Sicherungs-Archiv nicht mehr möglich ist.\r\r"
                                  "Da die Reparatur nicht garantiert werden kann, sollte sicherheitshalber vorher die\r"
                                  "Zip-Datei umkopiert werden und erst dann der Reparatur-Versuch gestartet werden."
                                  "\r\rReparatur jetzt starten?"),
                   ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, Titeltext()) != ui::vbYes)
        return;
    laufBeginnen();
    StatusAnzeige->setVisible(false);
    const QString archiv = m_laufwerk + ZipDateinameErmitteln();
    // Test and repair report their code in the result text, not as a question.
    const auto frage = std::exchange(SaxZIP1.OnError, nullptr);
    const int code = reparieren ? SaxZIP1.Reparieren(true, archiv) : SaxZIP1.Pruefen(archiv);
    SaxZIP1.OnError = frage;
    QCoreApplication::processEvents();
    QString text;
    if (code != 0)
        text = (reparieren ? QStringLiteral("Beim Reparieren wurden Fehler festgestellt! ")
                           : QStringLiteral("Beim Prüfen wurden Fehler festgestellt! ")) +
               QStringLiteral("\r\r") + ZipFehlertext(code) + QStringLiteral("\r\rDie Sicherung sollte erneut erstellt werden.");
    else if (m_abbruch)
        text = reparieren ? QStringLiteral("Die Reparatur wurde abgebrochen.") : QStringLiteral("Die Prüfung wurde abgebrochen.");
    else
        text = reparieren ? QStringLiteral("Das Zip-Archiv wurde erfolgreich repariert und sollte wieder benutzbar sein.")
                          : QStringLiteral("Das Zip-Archiv wurde erfolgreich geprüft, Fehler wurden nicht festgestellt.");
    ui::MousePointerSetzen(ui::vbDefault);
    ZipEinstellungenZuruecksetzen();
    QCoreApplication::processEvents();
    laufBeenden();
    ui::MsgBox(text, ui::vbOKOnly, Titeltext());
    commask[0]->setFocus();
}

}  // namespace corvexa
