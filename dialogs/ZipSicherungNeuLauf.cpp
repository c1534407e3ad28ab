// The runs behind the backup window's buttons: the backup folder by folder
// with the add mode, the restore, the test and the repair of an archive.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QRadioButton>
#include <QSet>
#include <utility>

#include "button/QXXPButton.h"
#include "dialogs/Archivattribut.h"
#include "dialogs/Module1.h"
#include "dialogs/Sicherungslauf.h"
#include "dialogs/ZipFehlertext.h"
#include "dialogs/ZipSicherungNeu.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Format.h"

namespace corvexa {

QString Kopiename(const QString& name, int k) {
    // The marker before the last four characters: "Brief.LL" -> "Brie_(Kopie_1)f.LL".
    const qsizetype stamm = std::max<qsizetype>(0, name.size() - 4);
    // A name of four characters or fewer has an empty stem, so the marker leads: "a.b" with k = 2
    // gives "_(Kopie_2)a.b".
    return name.left(stamm) + QStringLiteral("_(Kopie_") + QString::number(k) + u')' + name.mid(stamm);
}

QString Klarname(const QString& eintrag) {
    // Cuts from the first marker, in any case, up to the last four characters:
    // "Brie_(Kopie_1)f.LL" gives "Brie" + "f.LL". A name without a marker comes back unchanged.
    const qsizetype marke = eintrag.indexOf(QLatin1String("_(Kopie_"), 0, Qt::CaseInsensitive);
    if (marke < 0) return eintrag;
    return eintrag.left(marke) + eintrag.right(4);
}

namespace {

QString bytes(double n) { return vb::Format(vb::Variant(n), QStringLiteral("#,###,###,###")); }

}  // namespace

// Opens a run for Sicherung, Ruecksicherung and TestOderReparatur. Each return after this call has
// to pass through laufBeenden, or the panel stays disabled and m_laeuft stays set.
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

// Clears m_abbruch, so a run must read it before calling this. Were it left set, the next listing
// would stop at its first ProcessMessages call. The mouse pointer is not restored here; the
// callers do that.
void ZipSicherungNeu::laufBeenden() {
    ElasticOne1[0]->setEnabled(true);
    m_laeuft = false;
    m_abbruch = false;
    m_ereignisschutz = true;
}

// Packs the ticked rows into one archive, with one Packen call per folder because the layer takes
// a single Quellordner at a time. In add mode the archive is listed first, so that clashing names
// can be stored as copies.
void ZipSicherungNeu::Sicherung() {
    if (Dateien.GewaehlteDateien <= 0) return;
    laufBeginnen();
    const QString name = ZipDateinameErmitteln();
    // Nothing is put between the two parts, so m_laufwerk has to end in "/".
    const QString archiv = m_laufwerk + name;

    // Archives keep bare names: two selected files of one name from two
    // folders would overwrite each other.
    {
        QStringList pfade;
        for (long r = 0; r < Dateien.Liste.Count(1); ++r)
            if (Dateien.Gewaehlt(r))
                pfade << Dateien.Liste.Value(r, spOrt).textWert() + Dateien.Liste.Value(r, spDatei).textWert();
        const QString doppelt = GleichnamigeDateien(pfade);
        if (!doppelt.isEmpty()) {
            // The run has already begun, so pointer and panel are restored before the message; the
            // archive has not been touched yet.
            ui::MousePointerSetzen(ui::vbDefault);
            laufBeenden();
            ui::MsgBox(doppelt, ui::vbOKOnly, Titeltext());
            return;
        }
    }

    bool anfuegen = DateiGleich[1]->isChecked();
    m_archivnamen.clear();
    if (anfuegen) {
        // Without an archive there are no names to clash with, so add mode is dropped.
        if (!QFileInfo(archiv).isFile()) {
            anfuegen = false;
        } else {
            // While this is set, ZipFileInfo collects names in m_archivnamen. Otherwise the
            // listing would append rows to Dateien, the very list this run reads its selection
            // from.
            m_sammeln = true;
            SaxZIP1.Modus = ziparchiv::ZipModus::Auflisten;
            SaxZIP1.Archiv = archiv;
            SaxZIP1.Entpacken();
            m_sammeln = false;
            ZipEinstellungenZuruecksetzen();
            anfuegen = !m_archivnamen.isEmpty();
        }
    }
    // Names are compared case-folded, so "BRIEF.LL" in the archive also blocks "Brief.LL".
    QSet<QString> belegt;
    for (const QString& n : std::as_const(m_archivnamen)) belegt.insert(n.toCaseFolded());

    // FileCompressed adds to both sums. ZipStatistik adds the current file's bytes to
    // m_fertigeBytes for the bar: 300 finished plus 200 of the current file, out of 1000 selected,
    // shows 50 percent.
    m_fertigeBytes = 0;
    m_komprimierteBytes = 0;
    statusZeigen(QStringLiteral("Datensicherung..."));
    StatusAnzeige->setFloodPercent(0);
    // Copies carry this run's time.
    QDateTime jetzt = QDateTime::currentDateTime();
    // Drops the milliseconds, so the copies share one whole second.
    jetzt.setTime(QTime(jetzt.time().hour(), jetzt.time().minute(), jetzt.time().second()));

    Dateien.SpeicherorteSammeln();
    for (const QString& speicherort : std::as_const(Dateien.Speicherorte)) {
        // These four start empty for each folder and last until its Packen call and the flag
        // handling after it are done.
        QList<ziparchiv::ZipName> namen;
        QString ordner;
        QHash<QString, Dateistand> staende;  // path -> state read before packing
        Datenbankabbilder abbilder;
        for (long r = 0; r < Dateien.Liste.Count(1); ++r) {
            const QString ort = Dateien.Liste.Value(r, spOrt).textWert();
            // Folders are matched in upper case against Speicherorte, while ordner keeps the
            // spelling of the row.
            if (Dateien.Gewaehlt(r) && ort.toUpper() == speicherort) {
                ordner = ort;
                const QString n = Dateien.Liste.Value(r, spDatei).textWert();
                QString eintrag = n;
                int k = 0;
                // Each try starts from n again, so markers do not pile up: if "Brief.LL" and
                // "Brie_(Kopie_1)f.LL" are taken, the entry becomes "Brie_(Kopie_2)f.LL".
                if (anfuegen)
                    while (belegt.contains(eintrag.toCaseFolded())) eintrag = Kopiename(n, ++k);
                Dateistand stand;
                const bool mitStand = DateistandLesen(ort + n, stand);
                // A file whose state could not be read is left out, and so its archive flag is not
                // reset later.
                if (ArchivKennung->isChecked() && mitStand) staende.insert(ort + n, stand);
                // k is above 0 only for a renamed copy; just then an entry name and the run's time
                // are passed along.
                namen.append(abbilder.Name(ort + n, k > 0 ? eintrag : QString(), k > 0 ? jetzt : QDateTime()));
                // Names given out in this run count as taken too, so a new copy name cannot meet a
                // selected file that already bears it.
                belegt.insert(eintrag.toCaseFolded());
            }
            if (m_abbruch) {
                // An abort while collecting discards the folder's names, so a half-gathered folder
                // is not packed.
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
                // Only what the archive now holds, recorded as it was read
                // before it was stored: a change during the run keeps its flag.
                QHash<QString, Dateistand> gesichert;
                // The layer returns full paths, which must match the keys ort + n of staende. The
                // flag reset gets the folder separately and therefore bare names.
                for (const QString& pfad : SaxZIP1.GespeicherteDateien()) {
                    const auto vorher = staende.constFind(pfad);
                    if (vorher != staende.constEnd()) gesichert.insert(DateinameVonPfad(pfad), *vorher);
                }
                if (!gesichert.isEmpty()) ArchivAttributeZuruecksetzen(ordner, gesichert);
            }
        }
        // ProcessMessages does not pass an abort on while packing, so Esc takes effect here,
        // between two folders. The folders packed up to then stay in the archive.
        if (m_abbruch) break;
    }

    ui::MousePointerSetzen(ui::vbDefault);
    // Set by Esc or by a Yes to the question in ZipOnError.
    if (m_abbruch) {
        StatusAnzeige->setCaption(QStringLiteral("Aktion abgebrochen"));
    } else {
        // Count and first size describe the selection, the compressed size only what was packed in
        // this run, and the last size the whole archive, including entries from before.
        QString text = QString::number(Dateien.GewaehlteDateien) + QStringLiteral(" Dateien mit ") +
                       bytes(Dateien.GewaehlteBytes) + QStringLiteral(" Bytes wurden komprimiert zu ") +
                       bytes(m_komprimierteBytes) + QStringLiteral(" Bytes\rGesamt-Archivgröße [") + name +
                       QStringLiteral("] : ") + bytes(double(QFileInfo(archiv).size())) + QStringLiteral(" Bytes");
        if (m_fehler > 0)
            text += QStringLiteral("\rDabei sind ") + QString::number(m_fehler) +
                    QStringLiteral(" Fehler aufgetreten; die betroffenen Dateien wurden nicht gesichert.");
        StatusAnzeige->setCaption(text);
    }
    // no bar and no "0%" over the result
    StatusAnzeige->setFloodPercent(-1);
    QCoreApplication::processEvents();
    // Fetched before Sicherungssatz_Click rebuilds the list.
    const QString status = StatusAnzeige->Caption();
    laufBeenden();
    Sicherungssatz[SicherungssatzNummer()]->setChecked(true);
    Sicherungssatz_Click();
    // The list is filled again; the run's result stays readable.
    statusZeigen(status);
    commask[0]->setFocus();
}

// Restores the ticked entries through a Ruecksicherungslauf, which reports back through the
// callbacks set below. The question comes before laufBeginnen, so cancelling leaves nothing to
// undo; Cancel is the default button.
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
    Ruecksicherungslauf lauf(SaxZIP1, archiv, sicherungskopie ? backupOrdner : QString());
    // Counts the error, which later turns the closing text into "nicht ordnungsgemäß", and brings
    // the hourglass back only if the run is still on.
    lauf.Fehler = [this](const QString& kopf, const QString& beschreibung) {
        ++m_fehler;
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(kopf + QStringLiteral("\rNr: 0 Beschreibung: ") + beschreibung, ui::vbOKOnly, Titeltext());
        if (m_laeuft) ui::MousePointerSetzen(ui::vbHourglass);
    };
    lauf.Abbruch = [this] { return m_abbruch; };
    lauf.VorEntpacken = [this](const QString& ordner) {
        ZipEinstellungenZuruecksetzen();
        if (SicherungsNaht().vorEntpacken) SicherungsNaht().vorEntpacken(ordner);
    };
    lauf.OrdnerErsetzt = [this](const QString& ordner, const QStringList& ziele, double bytes) {
        if (ArchivKennung->isChecked()) {
            QStringList n;
            for (const QString& z : ziele) n << DateinameVonPfad(z);
            ArchivAttributeZuruecksetzen(ordner, n);
        }
        // The bar's base grows here because FileDecompressed, unlike FileCompressed in a backup,
        // adds nothing to it.
        m_fertigeBytes += bytes;
    };
    std::vector<Rueckeintrag> eintraege;
    for (long r = 0; r < Dateien.Liste.Count(1); ++r) {
        if (!Dateien.Gewaehlt(r)) continue;
        const QString e = Dateien.Liste.Value(r, spDatei).textWert();
        const QString ordner = Dateien.Liste.Value(r, spOrt).textWert();
        // The entry keeps its archive name while the target gets the plain one:
        // "Brie_(Kopie_1)f.LL" is restored as "Brief.LL" in its folder.
        eintraege.push_back({e, ordner, ordner + Klarname(e), Dateien.Liste.Value(r, spGroesse).doubleWert()});
    }
    const auto bereit = lauf.Vorbereiten(eintraege);
    // Ausfuehren has not run, and the list is not rebuilt, so the selection stays as it was.
    if (bereit == Ruecksicherungslauf::Belegt) {
        ui::MousePointerSetzen(ui::vbDefault);
        laufBeenden();
        ui::MsgBox(lauf.Belegungstext(), ui::vbOKOnly | ui::vbExclamation, Titeltext());
        return;
    }
    const bool ok = bereit == Ruecksicherungslauf::Bereit;
    // A result other than Bereit or Belegt is treated like an abort by the user.
    if (!ok) m_abbruch = true;
    // ZipOnError stores a fault only while the code is 0. One left by an earlier listing would
    // block a new fault and be reported as this run's.
    m_archivfehler = {};
    m_eintragInArbeit.clear();

    m_fertigeBytes = 0;
    statusZeigen(QStringLiteral("Rücksicherung..."));
    StatusAnzeige->setFloodPercent(0);
    const int fehlerVorher = m_fehler;
    if (ok) lauf.Ausfuehren();
    // m_ersetzt is extended, so the closing text below asks lauf, which knows this run only.
    m_ersetzt << lauf.Ersetzt();

    ui::MousePointerSetzen(ui::vbDefault);
    const bool nicht = m_abbruch || !ok || m_fehler > fehlerVorher;
    if (m_abbruch || !ok)
        StatusAnzeige->setCaption(QStringLiteral("Aktion abgebrochen"));
    else
        StatusAnzeige->setCaption(QString::number(Dateien.GewaehlteDateien) + QStringLiteral(" Dateien mit ") +
                                  bytes(Dateien.GewaehlteBytes) + QStringLiteral(" Bytes wurden bearbeitet/entpackt"));
    // no bar and no "0%" over the result
    StatusAnzeige->setFloodPercent(-1);
    QCoreApplication::processEvents();
    // Takes the fault out and leaves the member empty before the list is built again.
    const Archivfehler archivfehler = std::exchange(m_archivfehler, {});
    if (archivfehler.code != 0) {
        // The layer replaced nothing of the folder it found damaged.
        QString text = QStringLiteral("Die Rücksicherung wurde nicht ordnungsgemäß beendet.\r\r") +
                       ArchivBeschaedigtText(archiv, archivfehler.eintrag, archivfehler.code,
                                             ArchivGrund(archivfehler.code, archivfehler.text)) +
                       QStringLiteral("\r\r");
        const QStringList ersetzt = lauf.Ersetzt();
        if (ersetzt.isEmpty()) {
            text += QStringLiteral("Es wurde nichts zurückgesichert; die aktuellen Daten sind unverändert.");
        } else {
            text += QStringLiteral("Zurückgesichert wurden nur diese Dateien:\r") + ersetzt.join(u'\r') +
                    QStringLiteral("\rAlle anderen Dateien sind unverändert.");
        }
        StatusAnzeige->setCaption(QStringLiteral("Aktion abgebrochen: das Sicherungsarchiv ist beschädigt"));
        ui::MsgBox(text, ui::vbOKOnly | ui::vbExclamation, Titeltext());
        laufBeenden();
        Sicherungssatz[3]->setChecked(true);
        Sicherungssatz_Click();
        commask[0]->setFocus();
        return;
    }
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

// Tests or repairs the archive of the chosen set. Only the repair asks first, with No as the
// default.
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
    // Has to follow on every path; without the handler, later runs would neither count nor show
    // their errors.
    SaxZIP1.OnError = frage;
    // Lets a pending Esc reach m_abbruch before the result text reads it.
    QCoreApplication::processEvents();
    // Built before the settings are reset and laufBeenden clears m_abbruch, since the text depends
    // on both SaxZIP1 and that flag.
    const QString text = PruefErgebnistext(reparieren, code, m_abbruch, code != 0 ? ZipFehlertext(code) : QString());
    ui::MousePointerSetzen(ui::vbDefault);
    ZipEinstellungenZuruecksetzen();
    QCoreApplication::processEvents();
    laufBeenden();
    ui::MsgBox(text, ui::vbOKOnly, Titeltext());
    commask[0]->setFocus();
}

}  // namespace corvexa
