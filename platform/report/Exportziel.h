#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mail/Mail.h"
#include "platform/report/Ausgabe.h"

namespace report {

// The user's documents folder (XDG), else the home folder: where a file
// asked for without a folder goes, never the program folder.
QString Dokumentenordner();

// The output of target 8: the file export in "PDF", "XML", "RTF" or "XLS"
// with the keys "Export.Path", "Export.File", "Export.Quiet",
// "Export.SaveAsZIP", "Export.ZIPPath" and "Export.ZIPFile". With
// "Export.Quiet" "0" (or no file) the save dialog "Export speichern" asks for the file
// first; its cancel gives nullptr and a detail for which AusgabeAbgebrochen
// holds. The file appears only whole, when the print is finished.
std::unique_ptr<Ausgabe> ExportOeffnen(const Ausgabeziel& z, QString& fehler);

// The file the last finished export left: the archive when it was packed.
// What a mail of the export sends.
QString ZuletztExportiert();
// What the last finished export's mail did, in a sentence for the user
// ("Die E-Mail mit der Anlage "Journal.pdf" wurde an … gesendet."); empty
// when no mail went out.
QString ZuletztGesendet();
// That sentence, once: taken by the caller that tells the user.
QString VersandmeldungNehmen();
QString VersandText(const mail::MailErgebnis& r, const QString& datei);

// The mail-out of a finished export: "Export.SendAsMail" "1" sends the file
// (the archive when packed) with "Export.Mail.To", "Export.Mail.BCC",
// "Export.Mail.Subject" and "Export.Mail.Body", through the compose dialog
// when "Export.Mail.ShowDialog" is "1".
struct Exportmail {
    QString an, blindkopie, betreff, text;
    bool mitDialog = false;
};
// std::nullopt when the export is not to be mailed.
std::optional<Exportmail> ExportmailLesen(const Ausgabeziel& z);
mail::MailErgebnis ExportMailVersenden(const Exportmail& m, const QString& datei);

// The detail of an output the user cancelled before it opened (-99).
QString AbbruchDetail();
bool AusgabeAbgebrochen(const QString& detail);

// "Die Exportdatei "Liste.pdf" konnte nicht geschrieben werden: Kein
// Speicherplatz auf dem Datenträger." for a system error number; when the
// file could not even be created, "... lässt sich nicht anlegen: ...".
QString ExportFehlertext(const QString& datei, int fehlernummer, bool anlegen = false);
// The German reason of a system error number.
QString Systemfehlertext(int fehlernummer);

// The name of the ZIP archive: "Export.ZIPFile" without a base takes the
// base of the file written ("Liste.pdf" -> "Liste.Zip").
QString ZipArchivname(const QString& zipDatei, const QString& exportdatei);

// A file written under a temporary name in its target folder and renamed
// over the target on commit, so a failure leaves no partial file and an
// older file of that name untouched. Writes are buffered.
class Zieldatei {
public:
    explicit Zieldatei(QString ziel);
    ~Zieldatei();
    Zieldatei(const Zieldatei&) = delete;
    Zieldatei& operator=(const Zieldatei&) = delete;

    bool oeffnen(QString& fehler);
    void schreiben(const char* daten, qsizetype laenge);
    void schreiben(const QByteArray& b) { schreiben(b.constData(), b.size()); }
    bool fehlerhaft() const { return m_fehler != 0; }
    // False with the detail of the first failure; the temporary file is gone then.
    bool abschliessen(QString& fehler);
    void verwerfen();
    // The temporary name: for writers that fill the file by its name.
    const QString& temporaer() const { return m_temp; }
    const QString& ziel() const { return m_ziel; }
    // For such writers: after they closed the file, marks it as written.
    void fremdGeschrieben(int fehlernummer) { if (!m_fehler) m_fehler = fehlernummer; }

private:
    bool leeren();
    QString m_ziel, m_temp;
    int m_fd = -1;
    int m_fehler = 0;
    QByteArray m_puffer;
};

// For tests: every export write then fails with this system error number
// (for example ENOSPC), as a full disk would; 0 switches it off.
void ExportSchreibfehlerSimulieren(int fehlernummer);
int SimulierterSchreibfehler();

// The save dialog "Export speichern", scriptable for tests: while a script
// is alive the dialog takes its answers from the queue (std::nullopt
// cancels; an empty queue accepts the preset) and records what it showed.
class ExportdialogSkript {
public:
    struct Anzeige {
        QString titel, ordner, datei, filter;
    };
    ExportdialogSkript();
    ~ExportdialogSkript();
    ExportdialogSkript(const ExportdialogSkript&) = delete;
    ExportdialogSkript& operator=(const ExportdialogSkript&) = delete;
    ExportdialogSkript& antwort(std::optional<QString> datei) { m_antworten.push_back(std::move(datei)); return *this; }
    const std::vector<Anzeige>& anzeigen() const { return m_anzeigen; }
    static ExportdialogSkript* aktiv();

private:
    friend std::optional<QString> ExportdateiErfragen(const QString&, const QString&, const QString&);
    std::deque<std::optional<QString>> m_antworten;
    std::vector<Anzeige> m_anzeigen;
    ExportdialogSkript* m_vorher;
};

// Shows "Export speichern" in the folder with the file name preset and a
// filter by the format; the chosen file, or std::nullopt when cancelled.
std::optional<QString> ExportdateiErfragen(const QString& ordner, const QString& datei, const QString& format);

}  // namespace report
