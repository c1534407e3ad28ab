// The runs behind the classic backup window's buttons - the backup of the
// chosen set in one compression, the restore through the shared safe
// restore, test and repair - and its answers to the ZIP layer's events.

#include <QApplication>
#include <QListWidget>
#include <QRadioButton>
#include <cmath>
#include <limits>

#include "button/QXXPButton.h"
#include "dialogs/Module1.h"
#include "dialogs/Sicherungslauf.h"
#include "dialogs/ZipSicherung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"

namespace corvexa {

// --- events ------------------------------------------------------------------------

void ZipSicherung::zipEreignisseVerbinden() {
    // Handling pending events inside the callbacks keeps the window painting and lets a click on
    // "Abbruch" or Esc be noticed while the ZIP call is still on the stack.
    auto meldungen = [] { QCoreApplication::processEvents(); };
    SaxZIP1.ProcessStarted = [this] {
        // In a run counted over its files the bar must not jump back when the layer starts an
        // operation; laufBeginnen has already set it to zero.
        if (!m_gesamtfortschritt) StatusAnzeige->setFloodPercent(0);
    };
    SaxZIP1.ProcessMessages = [this](bool& pAbort) {
        QCoreApplication::processEvents();
        // The flag is read after the events were handled, so a click processed by this very call
        // already stops the operation.
        pAbort = m_abbruch;
    };
    SaxZIP1.Statistics = [this](double gesamt, double, int64_t, int64_t dateiBisher) { ZipStatistik(gesamt, dateiBisher); };
    SaxZIP1.FileStartedCompressing = [this, meldungen](const QString& datei, int64_t) {
        StatusAnzeige->setCaption(datei + QStringLiteral(" wird komprimiert..."));
        meldungen();
    };
    SaxZIP1.FileCompressed = [this, meldungen](const QString&, int64_t original, int64_t) {
        StatusAnzeige->setCaption(QStringLiteral("Zip-Archiv wird aktualisiert..."));
        // The finished file's size moves into the running sum. ZipStatistik adds the bytes of the
        // file in progress to it.
        m_fertigeBytes += original;
        meldungen();
    };
    SaxZIP1.FileStartedDecompressing = [this, meldungen](const QString& datei, int64_t, int64_t) {
        StatusAnzeige->setCaption(datei + QStringLiteral(" wird entpackt..."));
        meldungen();
    };
    SaxZIP1.FileDecompressed = [this, meldungen](const QString&, int64_t groesse, int64_t) {
        StatusAnzeige->setCaption(QStringLiteral("Zip-Archiv wird entpackt..."));
        m_fertigeBytes += groesse;
        meldungen();
    };
    SaxZIP1.FileInfo = [this](const QString& name, int64_t groesse, int64_t, uint32_t, int, int, int, int, int) {
        // Entries are collected while m_lesen is set; the same event outside a listing leaves
        // m_gelesen as it is.
        if (m_lesen) m_gelesen.emplace_back(name, qint64(groesse), QString(), true);
    };
    SaxZIP1.OnError = [this](int code) { ZipOnError(code); };
}

// Example of the overall figure: with 300 bytes chosen, 100 finished and 50 done in the current
// file, the bar shows (100 + 50) / 300 * 100 = 50 percent.
void ZipSicherung::ZipStatistik(double gesamtProzent, int64_t dateiBisher) {
    // Over all files of a run the files done so far count; otherwise the
    // operation's own percentage.
    double prozent = gesamtProzent;
    // With zero bytes chosen the value becomes -1. The range test below rejects it, so nothing is
    // divided by zero and the bar keeps its last value.
    if (m_gesamtfortschritt)
        prozent = m_ausgewaehlteBytes > 0 ? (double(m_fertigeBytes) + double(dateiBisher)) / double(m_ausgewaehlteBytes) * 100.0
                                          : -1;
    // Rounding comes before the cap: 99.6 shows as 100, and so does 104. A value beyond the 16-bit
    // range is dropped instead of capped.
    if (prozent >= 0 && prozent <= std::numeric_limits<int16_t>::max())
        StatusAnzeige->setFloodPercent(std::min(100, int(std::nearbyint(prozent))));
    StatusAnzeige->repaint();
    QCoreApplication::processEvents();
}

void ZipSicherung::ZipOnError(int code) {
    // A list that failed: the layer has stopped, a question would ask about
    // what is decided already; the listing says why the list is empty.
    if (m_lesen) {
        if (m_listenfehler == 0) m_listenfehler = code;
        return;
    }
    // The question appears with the normal pointer; the last line of the method brings the
    // hourglass back while the run goes on.
    ui::MousePointerSetzen(ui::vbDefault);
    // The last error of a run stays pending for its closing text.
    const QString text = ZipFehlertext(code);
    // A code without a text is kept as its number, for example "Nr: 42", because laufBeenden reads
    // an empty m_fehlertext as a run without errors.
    if (m_laeuft) m_fehlertext = text.isEmpty() ? QStringLiteral("Nr: ") + QString::number(code) : text;
    // "Yes" means stop: it sets the flag that ProcessMessages hands to the ZIP layer. Once the
    // flag is set, further errors are recorded without another question.
    if (!m_abbruch &&
        ui::MsgBox(ZipFehlerfrage(code, m_w.Sichern, text), ui::vbYesNo | ui::vbQuestion, Anwendungstitel) == ui::vbYes)
        m_abbruch = true;
    if (m_laeuft || m_lesen) ui::MousePointerSetzen(ui::vbHourglass);
}

QString ZipSicherung::ZipFehlertext(int code) const {
    // The table of the page shown, which is the mode's; code 350 without the diskette hint.
    ZipFehlertextOptionen o;
    o.DiskettenHinweis = false;
    // The qualifier is needed: inside the class the plain name finds this member first, which
    // hides the free function.
    return corvexa::ZipFehlertext(code, m_w.Sichern, SaxZIP1, o);
}

// --- runs --------------------------------------------------------------------------

void ZipSicherung::laufBeginnen() {
    // Puts the window into its running state; laufBeenden takes it back, and a run that has called
    // this one must reach it on each path. Flag, error text and byte count start fresh, so an
    // abort or error of the last run can't show up in this one.
    ui::MousePointerSetzen(ui::vbHourglass);
    commask[0]->setCaption(QStringLiteral("Abbruch"));
    ZipEinstellungenZuruecksetzen();
    m_abbruch = false;
    m_laeuft = true;
    m_fehlertext.clear();
    m_fertigeBytes = 0;
    TabOne1->setEnabled(false);
    // The loop starts at 1 because button 0 now reads "Abbruch" and has to stay clickable.
    for (int i = 1; i <= 4; ++i) commask[size_t(i)]->setEnabled(false);
    StatusAnzeige->setCaption(QString());
    StatusAnzeige->setFloodPercent(0);
    StatusAnzeige->setFloodShowPct(true);
    StatusAnzeige->setVisible(true);
    StatusAnzeige->repaint();
    // Lets the locked controls and the empty bar appear before the long work starts.
    QCoreApplication::processEvents();
}

void ZipSicherung::laufBeenden() {
    // Abort and error are worded independently, so both can appear: "Sicherung abgebrochen mit
    // Fehler: Nr: 42".
    QString text = (m_w.Sichern ? QStringLiteral("Sicherung ") : QStringLiteral("Rücksicherung ")) +
                   (m_abbruch ? QStringLiteral("abgebrochen") : QStringLiteral("beendet"));
    if (!m_fehlertext.isEmpty()) text += QStringLiteral(" mit Fehler: ") + m_fehlertext;
    StatusAnzeige->setCaption(text);
    StatusAnzeige->setFloodPercent(0);
    StatusAnzeige->setFloodShowPct(false);
    ZipEinstellungenZuruecksetzen();
    m_laeuft = false;
    m_gesamtfortschritt = false;
    commask[0]->setCaption(QStringLiteral("Schließen"));
    TabOne1->setEnabled(true);
    // Button 1 is left to the list handlers below. In a restore, test and repair need at least one
    // listed entry, while the drive choice at 4 comes back in either mode.
    for (int i = 2; i <= 4; ++i) commask[size_t(i)]->setEnabled(m_w.Sichern || i == 4 || List2->count() > 0);
    // The lists stay as they were; the start button follows them.
    if (m_w.Sichern) ByteAnzahlAnzeigen();
    else List2_Click();
    ui::MousePointerSetzen(ui::vbDefault);
}

void ZipSicherung::Sicherung() {
    const int satz = Option1[0]->isChecked() ? 0 : 1;
    laufBeginnen();
    satzTextSetzen(satz);
    // With each file's own folder the progress runs once over the additional set.
    m_gesamtfortschritt = m_mitSpeicherort && satz == 1;
    // Events are handled during the compression, so the set panel and the list are locked against
    // clicks until the run is over.
    ElasticOne1[6]->setEnabled(false);
    List1->setEnabled(false);

    const QString quelle = satz == 0 ? m_w.AktuellesDatenlaufwerk : m_w.ReportVerzeichnis;
    QStringList pfade;
    for (int i = 0; i < List1->count(); ++i) {
        const QListWidgetItem* it = List1->item(i);
        if (!it->isSelected()) continue;
        // The entry's own folder counts for the additional set with stored locations; otherwise
        // the set's one folder does. Folder and name are joined without a separator, so the folder
        // must already end in one.
        const QString ordner = satz == 1 && m_mitSpeicherort ? it->data(RolleOrdner).toString() : quelle;
        pfade << ordner + it->text();
    }
    // Archives keep bare names: one name from two folders would overwrite
    // the other in the archive.
    if (const QString doppelt = GleichnamigeDateien(pfade); !doppelt.isEmpty()) {
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(doppelt, ui::vbOKOnly, Titeltext());
        // A clash of names counts as an abort: nothing is packed, and laufBeenden reports
        // "Sicherung abgebrochen".
        m_abbruch = true;
    } else {
        // One compression for all files, each from its own folder: the layer
        // writes the archive once, and an abort leaves it as it was.
        Datenbankabbilder abbilder;
        QList<ziparchiv::ZipName> namen;
        // abbilder has to stay in this scope, since it must outlive the Packen call that works
        // with the names it supplied.
        for (const QString& pfad : std::as_const(pfade)) namen.append(abbilder.Name(pfad, QString(), QDateTime()));
        // An empty selection or an early abort skips the packing, so the archive isn't touched.
        if (!m_abbruch && !namen.isEmpty()) {
            if (SicherungsNaht().vorPacken) SicherungsNaht().vorPacken(quelle);
            SaxZIP1.Modus = ziparchiv::ZipModus::Packen;
            SaxZIP1.Archiv = Archivpfad(satz);
            SaxZIP1.Quellordner = quelle;
            SaxZIP1.Namen = namen;
            SaxZIP1.Packen();
        }
    }
    // Both branches come through here, so the controls are released after a refused run too.
    ElasticOne1[6]->setEnabled(true);
    List1->setEnabled(true);
    laufBeenden();
}

void ZipSicherung::Ruecksicherung() {
    // The second button, Cancel, is the default, so a stray Enter doesn't start overwriting data.
    if (ui::MsgBox(QStringLiteral("Bei einer Rücksicherung werden grundsätzlich vorhandene Daten\r"
                                  "mit den gesicherten Daten im Sicherungssatz überschrieben.\r\r"
                                  "Falls Sie die Rücksicherung irrtümlich gewählt haben sollten,\r"
                                  "können Sie jetzt noch abbrechen.\r\rRücksicherung jetzt durchführen?"),
                   ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2, windowTitle()) != ui::vbOK)
        return;
    // gewaehlterSatz counts from 1 and returns 0 for none. That gives -1 here, and the method
    // leaves before laufBeginnen has changed anything that would need undoing.
    const int satz = gewaehlterSatz() - 1;
    if (satz < 0) return;
    laufBeginnen();
    satzTextSetzen(satz);
    ElasticOne1[4]->setEnabled(false);
    List2->setEnabled(false);

    std::vector<Rueckeintrag> eintraege;
    // The sum is built anew from the entries handed to the restore, because ZipStatistik divides
    // by it.
    m_ausgewaehlteBytes = 0;
    for (int i = 0; i < List2->count(); ++i) {
        const QListWidgetItem* it = List2->item(i);
        if (!it->isSelected() || !(it->flags() & Qt::ItemIsSelectable)) continue;
        const QString ordner = it->data(RolleOrdner).toString();
        const qint64 groesse = it->data(RolleGroesse).toLongLong();
        eintraege.push_back({it->text(), ordner, ordner + it->text(), double(groesse)});
        m_ausgewaehlteBytes += groesse;
    }
    m_gesamtfortschritt = m_mitSpeicherort && satz == 1;

    // Without the tick the path stays empty, and the run gets no backup folder.
    const QString backup =
        BackupKopie->Value() == 1 ? PfadMitBackslash(m_w.AktuellesDatenlaufwerk) + QStringLiteral("Backup/") : QString();
    Ruecksicherungslauf lauf(SaxZIP1, Archivpfad(satz), backup);
    // Failures of the run stay pending for its closing text.
    lauf.Fehler = [this](const QString& kopf, const QString& beschreibung) {
        // A later failure replaces an earlier one, so the closing text names the last.
        m_fehlertext = kopf + u' ' + beschreibung;
    };
    lauf.Abbruch = [this] { return m_abbruch; };
    lauf.VorEntpacken = [this](const QString& ordner) {
        ZipEinstellungenZuruecksetzen();
        if (SicherungsNaht().vorEntpacken) SicherungsNaht().vorEntpacken(ordner);
    };
    switch (lauf.Vorbereiten(eintraege)) {
    // Only Bereit goes on to Ausfuehren. The other two results set an error text and the abort
    // flag, which laufBeenden turns into "Rücksicherung abgebrochen mit Fehler: ...".
    case Ruecksicherungslauf::Bereit: lauf.Ausfuehren(); break;
    case Ruecksicherungslauf::Belegt:
        ui::MousePointerSetzen(ui::vbDefault);
        ui::MsgBox(lauf.Belegungstext(), ui::vbOKOnly | ui::vbExclamation, Titeltext());
        // The status line takes the part before the first carriage return: "A\rB" leaves "A".
        m_fehlertext = lauf.Belegungstext().section(u'\r', 0, 0);
        m_abbruch = true;
        break;
    case Ruecksicherungslauf::Gescheitert:
        // A reason already stored by lauf.Fehler is more exact and is kept; the general text fills
        // the gap.
        if (m_fehlertext.isEmpty()) m_fehlertext = QStringLiteral("Der Sicherungssatz enthält einen unzulässigen Dateinamen.");
        m_abbruch = true;
        break;
    }
    // The names are appended, so several restores in one window add up in what ErsetzteDateien
    // returns.
    m_ersetzt << lauf.Ersetzt();
    ElasticOne1[4]->setEnabled(true);
    List2->setEnabled(true);
    laufBeenden();
}

void ZipSicherung::TestOderReparatur(bool reparieren) {
    ZipEinstellungenZuruecksetzen();
    // The question comes before any state is changed, so a "No", which is also the default button,
    // can simply return.
    if (reparieren &&
        ui::MsgBox(QStringLiteral("Der Reparatur-Versuch sollte nur dann erfolgen, wenn ein Zugriff auf das "
                                  "Sicherungs-Archiv nicht mehr möglich ist.\r\r"
                                  "Da die Reparatur nicht garantiert werden kann, sollte sicherheitshalber vorher die "
                                  "Zip-Datei umkopiert werden und erst dann der Reparatur-Versuch gestartet werden."
                                  "\r\rReparatur jetzt starten?"),
                   ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2, Titeltext()) != ui::vbYes)
        return;
    StatusAnzeige->setVisible(false);
    commask[0]->setCaption(QStringLiteral("Abbruch"));
    for (int i = 1; i <= 4; ++i) commask[size_t(i)]->setEnabled(false);
    ElasticOne1[4]->setEnabled(false);
    m_abbruch = false;
    m_laeuft = true;
    // With no set chosen, max(0, 0 - 1) gives 0 and the path is that of the client set.
    const QString archiv = Archivpfad(std::max(0, gewaehlterSatz() - 1));
    // The result text words the code; no question on the way.
    const auto frage = std::exchange(SaxZIP1.OnError, nullptr);
    const int code = reparieren ? SaxZIP1.Reparieren(true, archiv) : SaxZIP1.Pruefen(archiv);
    // The handler must be back before the next run, which depends on it for its questions and its
    // pending error text.
    SaxZIP1.OnError = frage;
    QCoreApplication::processEvents();
    const QString text = PruefErgebnistext(reparieren, code, m_abbruch, code != 0 ? ZipFehlertext(code) : QString());
    m_laeuft = false;
    commask[0]->setCaption(QStringLiteral("Schließen"));
    for (int i = 2; i <= 4; ++i) commask[size_t(i)]->setEnabled(true);
    List2_Click();
    ui::MsgBox(text, ui::vbOKOnly, Titeltext());
    ElasticOne1[4]->setEnabled(true);
}

}  // namespace corvexa
