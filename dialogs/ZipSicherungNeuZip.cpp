// The backup window's answers to the ZIP layer's events: status texts,
// progress, the rows of a listed archive and the error question.

#include <QApplication>
#include <QDateTime>
#include <cmath>
#include <limits>

#include "dialogs/ZipSicherungNeu.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"

namespace corvexa {

namespace {
// Repaints of the progress at most this often (milliseconds).
constexpr qint64 AnzeigeAbstand = 100;

qint64 jetztMs() { return QDateTime::currentMSecsSinceEpoch(); }
}  // namespace

void ZipSicherungNeu::zipEreignisseVerbinden() {
    auto meldungen = [] { QCoreApplication::processEvents(); };
    SaxZIP1.ProcessMessages = [this](bool& pAbort) {
        QCoreApplication::processEvents();
        // A folder's compression completes, so that what was packed before
        // an Esc stays stored; an extraction or listing stops.
        pAbort = m_abbruch && SaxZIP1.Modus != ziparchiv::ZipModus::Packen;
    };
    SaxZIP1.FileStartedCompressing = [this, meldungen](const QString& datei, int64_t) {
        StatusAnzeige->setCaption(datei + QStringLiteral(" wird komprimiert..."));
        meldungen();
    };
    SaxZIP1.FileCompressed = [this, meldungen](const QString&, int64_t original, int64_t komprimiert) {
        StatusAnzeige->setCaption(QStringLiteral("Zip-Archiv (Sicherungssatz) wird aktualisiert..."));
        StatusAnzeige->repaint();
        m_komprimierteBytes += double(komprimiert);
        m_fertigeBytes += double(original);
        meldungen();
    };
    SaxZIP1.FileStartedDecompressing = [this, meldungen](const QString& datei, int64_t, int64_t) {
        m_eintragInArbeit = datei;
        StatusAnzeige->setCaption(datei + QStringLiteral(" wird entpackt..."));
        meldungen();
    };
    SaxZIP1.FileDecompressed = [this, meldungen](const QString&, int64_t, int64_t) {
        StatusAnzeige->setCaption(QStringLiteral("Zip-Archiv (Sicherungssatz) wird entpackt..."));
        meldungen();
    };
    SaxZIP1.Statistics = [this](double, double, int64_t, int64_t dateiBisher) { ZipStatistik(dateiBisher); };
    SaxZIP1.FileInfo = [this](const QString& name, int64_t groesse, int64_t, uint32_t, int tag, int monat, int jahr,
                              int stunde, int minute) { ZipFileInfo(name, groesse, tag, monat, jahr, stunde, minute); };
    SaxZIP1.OnError = [this](int code) { ZipOnError(code); };
}

void ZipSicherungNeu::ZipStatistik(int64_t dateiBisher) {
    // Sizes beyond 2 GiB: the sums are doubles, the percentage whole.
    if (Dateien.GewaehlteBytes > 0) {
        const double prozent = std::nearbyint((double(dateiBisher) + m_fertigeBytes) / Dateien.GewaehlteBytes * 100.0);
        if (prozent >= 0 && prozent <= std::numeric_limits<int16_t>::max())
            StatusAnzeige->setFloodPercent(std::min(100, int(prozent)));
    }
    const qint64 jetzt = jetztMs();
    if (jetzt - m_letzteAnzeige >= AnzeigeAbstand) {
        m_letzteAnzeige = jetzt;
        StatusAnzeige->repaint();
    }
    QCoreApplication::processEvents();
}

void ZipSicherungNeu::ZipFileInfo(const QString& name, int64_t groesse, int nDay, int nMonth, int nYear, int nHour,
                                  int nMinute) {
    if (m_sammeln) {
        m_archivnamen.append(name);
        return;
    }
    const QDateTime zeit(QDate(nYear, nMonth, nDay), QTime(nHour, nMinute));
    Dateien.EintragAnfuegen(m_muster, name, groesse, zeit);
}

void ZipSicherungNeu::ZipOnError(int code) {
    ui::MousePointerSetzen(ui::vbDefault);
    ++m_fehler;
    // A list that failed or an archive found damaged while restoring: the
    // layer has stopped or replaces nothing of the folder, a question would
    // ask about what is decided already. The run ends and says why.
    if (!m_w.Sichern && (SaxZIP1.Modus == ziparchiv::ZipModus::Auflisten || ArchivBeschaedigt(code))) {
        if (m_archivfehler.code == 0)
            m_archivfehler = {code, ZipFehlertext(code),
                              SaxZIP1.Modus == ziparchiv::ZipModus::Auflisten ? QString() : m_eintragInArbeit};
        m_abbruch = m_abbruch || m_laeuft;
        if (m_laeuft) ui::MousePointerSetzen(ui::vbHourglass);
        return;
    }
    if (m_abbruch) return;
    const QString text = ZipFehlerfrage(code, m_w.Sichern, ZipFehlertext(code));
    if (ui::MsgBox(text, ui::vbYesNo | ui::vbQuestion, Titeltext()) == ui::vbYes) m_abbruch = true;
    if (m_laeuft) ui::MousePointerSetzen(ui::vbHourglass);
}

QString ZipSicherungNeu::ZipFehlertext(int code) const {
    return corvexa::ZipFehlertext(code, m_w.Sichern, SaxZIP1);
}

}  // namespace corvexa
