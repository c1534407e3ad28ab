/*
 * Turns numeric ZIP result codes into the German texts shown for backup, restore, test and repair.
 * A code is looked up in the table of the current mode, because one number can mean different
 * things when packing and unpacking, then in the table both modes share, and last in a fallback
 * given by the caller. One overload takes that fallback and the archive name from a ZipSteuerung.
 * The remaining functions pick out the codes of a damaged archive and wrap a reason or error text
 * into complete messages and questions.
 */
#include "dialogs/ZipFehlertext.h"

#include <map>

#include "platform/zip/ZipSteuerung.h"

namespace corvexa {

namespace {

// A row: its text, and whether the archive's name follows it.
struct Zeile {
    const char* text;
    // Takes effect only if the caller's option MitArchivname is set as well.
    bool mitName = false;
};

// Kept as a constant because the same text has a different number in each mode: code 3 when
// packing, code 2 when unpacking.
const char* const Zipformat = "Ein generierter Fehler Im Zipformat wurde festgestellt. Die Bearbeitung könnte trotzdem "
                              "erfolgreich gewesen sein.";
const char* const Schwer = "Ein schwerwiegender Fehler im Zipformat wurde festgestellt. Die Bearbeitung könnte evtl. "
                           "fehlerhaft sein.";
const char* const Voll = "Fehler beim Schreiben in eine Datei. Wahrscheinlich ist der Datenträger voll.";

// The rows both modes share.
const std::map<int, Zeile>& gemeinsam() {
    // Built on the first call and kept until the program ends, so a pointer to one of its rows
    // stays valid after the lookup.
    static const std::map<int, Zeile> t = {
        {4, {"Speicherbereiche konnten nicht initialisiert werden"}},
        {107, {"SaxZipSpan.dll konnte nicht geladen werden"}},
        {203, {"Nicht genügend Hauptspeicher"}},
        {346, {"Nicht genügend Hauptspeicher"}},
        {264, {"Fehlerhafte Daten am Ende der Zipdatei"}},
        {341, {"Eingabedatei existiert nicht"}},
        {342, {"Die Zipdatei konnte nicht geöffnet werden", true}},
        {343, {"Das angegebene Laufwerk ist ungültig"}},
        {344, {"Das angegebene Laufwerk ist nicht definiert"}},
        {345, {"Datenträgerbezeichnung konnte nicht eingestellt werden"}},
        {347, {"Bearbeitung wurde abgebrochen"}},
        {348, {"Lese- oder Positionierungsfehler"}},
        {349, {"Fehler beim Erzeugen einer Datei"}},
        {372, {"Auf dem Datenträger ist nicht genügend Speicher frei"}},
        {373, {"Bitte die letzte Diskette des Ziparchivs einlegen"}},
        {376, {"Die Datei ist keine gültige Zipdatei", true}},
        {377, {"Dies ist die erste Diskette, bitte die letzte Diskette einlegen"}},
    };
    return t;
}

const std::map<int, Zeile>& sicherung() {
    static const std::map<int, Zeile> t = {
        {2, {"Unerwartetes Ende der Zip-Datei"}},
        {3, {Zipformat}},
        {5, {Schwer}},
        {7, {"Ungültiges Kommentarformat"}},
        {8, {"Test fehlgeschlagen oder Speicher reicht nicht aus"}},
        {9, {"Bearbeitung wurde abgebrochen"}},
        {10, {"Fehler bei der Benutzung einer temporären Datei"}},
        {11, {"Lese- oder Positionierungsfehler"}},
        {13, {"Fehlende oder leere Zipdatei"}},
        {14, {Voll}},
        {15, {"Fehler beim Erzeugen einer Datei"}},
        {18, {"Eine Datei konnte nicht zum Lesen geöffnet werden"}},
        {100, {"Das Zielverzeichnis existiert nicht"}},
        {102, {"Der temporäre Pfad existiert nicht"}},
        {103, {"Das Verzeichnis der Zipdatei existiert nicht"}},
        {350, {Voll}},
        {362, {"Fehler beim Lesen des Kommentars"}},
        {363, {"Fehler beim Lesen des Kommentars"}},
        {367, {"Fehler bei der Benutzung einer temporären Datei"}},
    };
    return t;
}

const std::map<int, Zeile>& ruecksicherung() {
    // Some numbers of the packing table return here with another meaning: 3 is the milder format
    // error there and the severe one here, 9 a cancelled run there and a missing archive here.
    static const std::map<int, Zeile> t = {
        {1, {"Warnhinweise wurden festgestellt, aber die Bearbeitung wurde erfolgreich abgeschlossen."}},
        {2, {Zipformat}},
        {3, {Schwer}},
        {9, {"Die angegebenen Zipdateien wurden nicht gefunden", true}},
        {11, {"Keine passenden Dateien gefunden"}},
        {50, {"Der Datenträger ist voll"}},
        {80, {"Das Entpacken wurde abgebrochen"}},
        {99, {"Die Zipdatei ist nicht festgelegt oder existiert nicht", true}},
        {104, {"Fehler beim Schreiben eines Multi-Disk-Archivs"}},
        {105, {"Speicherfehler beim Schreiben eines Multi-Disk-Archivs"}},
        {350, {"Schreibfehler in Ausgabedatei"}},
        {367, {"Temporäre Datei konnte nicht erzeugt werden"}},
    };
    return t;
}

}  // namespace

QString ZipFehlertext(int code, bool sichern, const QString& archiv, const std::function<QString(int)>& eigenerText,
                      const ZipFehlertextOptionen& optionen) {
    // No number stands both in a mode's table and in the shared one, so the order of the two
    // lookups would matter only if a row were added to both.
    const std::map<int, Zeile>& modus = sichern ? sicherung() : ruecksicherung();
    const Zeile* z = nullptr;
    if (auto it = modus.find(code); it != modus.end())
        z = &it->second;
    else if (auto g = gemeinsam().find(code); g != gemeinsam().end())
        z = &g->second;
    // A code in neither table, such as 100 when unpacking, goes to the caller's function. Calling
    // an empty std::function would throw, so without one the result is an empty string. Neither
    // the archive name nor the hint is added to such a text.
    if (!z) return eigenerText ? eigenerText(code) : QString();
    // The tables hold plain char literals, which must be read as UTF-8 for the umlauts to come out
    // right.
    QString text = QString::fromUtf8(z->text);
    if (z->mitName && optionen.MitArchivname) text += QStringLiteral("\r\n") + archiv;
    // Code 14 carries the same text but gets no hint, and neither does 350 when unpacking.
    if (sichern && code == 350 && optionen.DiskettenHinweis)
        text += QChar(13) + QStringLiteral("Wenn der Datenträger kein Diskettenlaufwerk ist, stellen Sie dieses bitte "
                                           "als Sicherungslaufwerk ein.");
    return text;
}

QString ZipFehlertext(int code, bool sichern, const ziparchiv::ZipSteuerung& zip, const ZipFehlertextOptionen& optionen) {
    // The lambda holds zip and sichern by reference, which is enough because it is used before
    // this statement ends.
    return ZipFehlertext(
        code, sichern, zip.Archiv,
        [&](int c) { return sichern ? zip.BeschreibungPacken(c) : zip.BeschreibungEntpacken(c); }, optionen);
}

// These are the three codes for which ArchivGrund has a text of its own. A code added here needs a
// case there too, or the text of the mode is shown.
bool ArchivBeschaedigt(int code) {
    return code == ziparchiv::ZipEintragBeschaedigt || code == ziparchiv::ZipKeinGueltigesArchiv ||
           code == ziparchiv::ZipArchivNichtGeoeffnet;
}

QString ArchivGrund(int code, const QString& textDesModus) {
    switch (code) {
    case ziparchiv::ZipEintragBeschaedigt:
        return QStringLiteral("Das Zip-Archiv ist beschädigt oder unvollständig (etwa beim Kopieren abgeschnitten).");
    case ziparchiv::ZipKeinGueltigesArchiv:
        return QStringLiteral("Die Datei ist kein gültiges Zip-Archiv: sie ist beschädigt, unvollständig (abgeschnitten) "
                              "oder keine Zipdatei.");
    case ziparchiv::ZipArchivNichtGeoeffnet: return QStringLiteral("Die Zipdatei konnte nicht gelesen werden.");
    default: return textDesModus;
    }
}

QString ListeUnlesbarText(const QString& archiv, const QString& grund) {
    return QStringLiteral("Die Datei ist kein lesbares Zip-Archiv:\r") + archiv + QStringLiteral("\r\r") + grund +
           QStringLiteral("\r\rDie Liste der Dateien bleibt deshalb leer; es kann nichts zurückgesichert werden.");
}

QString ArchivBeschaedigtText(const QString& archiv, const QString& eintrag, int code, const QString& grund) {
    QString t = QStringLiteral("Das Sicherungsarchiv ist beschädigt:\r") + archiv;
    // Without an entry name the line is left out, so the reason follows the archive directly.
    if (!eintrag.isEmpty()) t += QStringLiteral("\rEintrag: ") + eintrag;
    return t + QStringLiteral("\r") + grund + QStringLiteral(" (Nr: ") + QString::number(code) + u')';
}

// The question asks whether to stop, so a yes means cancel and a no means go on; callers must not
// read yes as consent to continue.
QString ZipFehlerfrage(int code, bool sichern, const QString& fehlertext) {
    return QStringLiteral("Ein Fehler ist bei der ") + (sichern ? QString() : QStringLiteral("Rück-")) +
           QStringLiteral("Sicherung aufgetreten!\r\rNr: ") + QString::number(code) + u'\r' + fehlertext +
           QStringLiteral("\r\rSoll die Aktion abgebrochen werden?");
}

QString PruefErgebnistext(bool reparieren, int code, bool abgebrochen, const QString& fehlertext) {
    // An error code outranks a cancel: with code 347 and abgebrochen true the error text appears,
    // and the cancel text needs code 0.
    if (code != 0)
        return (reparieren ? QStringLiteral("Beim Reparieren wurden Fehler festgestellt! ")
                           : QStringLiteral("Beim Prüfen wurden Fehler festgestellt! ")) +
               QStringLiteral("\r\r") + fehlertext + QStringLiteral("\r\rDie Sicherung sollte erneut erstellt werden.");
    if (abgebrochen)
        return reparieren ? QStringLiteral("Die Reparatur wurde abgebrochen.") : QStringLiteral("Die Prüfung wurde abgebrochen.");
    return reparieren ? QStringLiteral("Das Zip-Archiv wurde erfolgreich repariert und sollte wieder benutzbar sein.")
                      : QStringLiteral("Das Zip-Archiv wurde erfolgreich geprüft, Fehler wurden nicht festgestellt.");
}

}  // namespace corvexa
