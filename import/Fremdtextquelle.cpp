/*
 * Turns a text file into records of fields. The whole file is read and decoded when it is opened,
 * and Naechster then hands out one record at a time from the lines in memory. Size and
 * modification time are remembered from the opening, so that Unveraendert can tell at the end of a
 * run whether the file on disk is still the one that was read.
 */
#include "import/Fremdtextquelle.h"

#include <QFileInfo>

#include "platform/ini/Kodierung.h"

// When set, it is asked before each record with the line number; returning false makes Naechster
// report a read error there.
std::function<bool(long)> Textquelle::Lesehaken;

namespace {

void standLesen(const QString& pfad, qint64& groesse, qint64& zeit) {
    // A missing file gives -1 for both, so a file deleted during the run counts as changed.
    const QFileInfo i(pfad);
    groesse = i.exists() ? i.size() : -1;
    zeit = i.exists() ? i.lastModified().toMSecsSinceEpoch() : -1;
}

}  // namespace

bool Textquelle::Oeffnen(const QString& pfad, const Textoptionen& optionen, qint64 grenze) {
    m_pfad = pfad;
    standLesen(pfad, m_groesse, m_zeit);
    const dateien::Dateiinhalt inhalt = dateien::DateiGanzLesen(pfad, grenze);
    if (!inhalt.ok()) {
        m_meldung = inhalt.meldung;
        m_zeilen.clear();
        return false;
    }
    // The state the bytes belong to: a change after this is a change during the run.
    standLesen(pfad, m_groesse, m_zeit);
    return zerlegen(inhalt.bytes, optionen);
}

bool Textquelle::AusBytes(const QByteArray& bytes, const Textoptionen& optionen) {
    m_pfad.clear();
    return zerlegen(bytes, optionen);
}

bool Textquelle::zerlegen(const QByteArray& bytes, const Textoptionen& optionen) {
    m_zeilen.clear();
    m_naechste = 0;
    m_zeile = 0;
    m_meldung.clear();
    dateien::Codepage seite = dateien::Codepage::Cp850;
    // Without the OEM choice, a byte order mark or bytes that form valid UTF-8 select UTF-8; the
    // rest is read as Windows-1252.
    if (!optionen.oem)
        seite = bytes.startsWith("\xEF\xBB\xBF") || ini::IstGueltigesUtf8(bytes) ? dateien::Codepage::Utf8
                                                                               : dateien::Codepage::Cp1252;
    QString text;
    if (!dateien::TextDekodieren(bytes, seite, text)) {
        m_meldung = QStringLiteral("Die Datei ist keine Textdatei");
        return false;
    }
    m_zeilen = dateien::ZeilenZerlegen(text);
    m_trenner.Trenner = optionen.trenner;
    m_trenner.Anfuehrung = optionen.anfuehrung;
    m_trenner.AnfuehrungEntfernen = false;
    return true;
}

Textquelle::Stand Textquelle::Naechster(QStringList& felder) {
    felder.clear();
    if (m_naechste >= m_zeilen.size()) return Stand::Ende;
    // Taken before the record is read, because a quoted field can run over several lines and
    // messages should name the line where it begins.
    m_zeile = m_zeilen[m_naechste].nummer;
    if (Lesehaken && !Lesehaken(m_zeile)) {
        m_meldung = QStringLiteral("Lesefehler in Zeile %1").arg(m_zeile);
        return Stand::Fehler;
    }
    bool offen = false;
    felder = m_trenner.Datensatz(m_zeilen, m_naechste, offen);
    // A quotation mark left open until the end would swallow the remaining lines into one field,
    // so it is an error and not a record.
    if (offen) {
        m_meldung = QStringLiteral("Die Datei endet in einem Feld in Anführungszeichen, das in Zeile %1 beginnt")
                        .arg(m_zeile);
        return Stand::Fehler;
    }
    return Stand::Satz;
}

int Textquelle::Prozent() const {
    if (m_zeilen.empty()) return 100;
    // Measured in lines, not records: with 40 lines and 10 behind it, the result is 25.
    return static_cast<int>(m_naechste * 100 / m_zeilen.size());
}

bool Textquelle::Unveraendert() const {
    // Bytes handed in directly have no file behind them that could change.
    if (m_pfad.isEmpty()) return true;
    qint64 groesse = 0, zeit = 0;
    standLesen(m_pfad, groesse, zeit);
    return groesse == m_groesse && zeit == m_zeit;
}

QString TrennerAusAuswahl(const QString& auswahl) {
    // Strips blanks alone; a general trim would also remove a tab character given as the
    // separator.
    qsizetype von = 0, bis = auswahl.size();
    while (von < bis && auswahl[von] == u' ') ++von;
    while (bis > von && auswahl[bis - 1] == u' ') --bis;
    const QString t = auswahl.mid(von, bis - von);
    if (t.compare(TabulatorAuswahl, Qt::CaseInsensitive) == 0) return QStringLiteral("\t");
    return t;
}

// Consumes the first record of quelle, so a caller that goes on reading must reset it. Without
// field names the columns are numbered from 1.
QStringList TextquelleFelder(Textquelle& quelle, bool feldnamen) {
    QStringList felder;
    if (quelle.Naechster(felder) != Textquelle::Stand::Satz) return {};
    if (felder.size() == 1 && felder.front().isEmpty()) return {};  // an empty first line
    if (feldnamen) return felder;
    QStringList namen;
    for (qsizetype i = 1; i <= felder.size(); ++i) namen << QStringLiteral("Datenfeld ") + QString::number(i);
    return namen;
}

QStringList TextquelleFelder(const QString& pfad, const Textoptionen& optionen, bool feldnamen) {
    Textquelle q;
    if (!q.Oeffnen(pfad, optionen)) return {};
    return TextquelleFelder(q, feldnamen);
}
