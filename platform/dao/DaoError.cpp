/*
 * Builds the German message for a Jet error number, keeps the error in a list and throws it as a
 * DaoError. JetFehler does all three: JetFehlerText picks the text and fills in the detail,
 * FehlerMerken stores the error, and the throw carries it to the caller. The list is the only
 * state, one for the whole process, read through FehlerListe. It outlives the exception, so the
 * error can still be looked up after its handler has ended.
 */
#include "platform/dao/DaoError.h"

#include <QStringList>

namespace dao {

namespace {

// A static inside a function is built on first use, so an error raised while other globals are
// being initialised still finds a finished list.
std::vector<DaoError>& liste() {
    static std::vector<DaoError> l;
    return l;
}

}  // namespace

// In the texts a bar stands for the detail, and "|1" and "|2" for its two halves, so a bar cannot
// be used as an ordinary character. A text without a bar drops the detail: 3265 with "Umsatz"
// gives only the general sentence, without the name.
QString JetFehlerText(long nummer, const QString& detail) {
    QString text;
    switch (nummer) {
    case 3000: text = QStringLiteral("Reservierter Fehler (|); es gibt keine Nachricht für diesen Fehler."); break;
    case 3001: text = QStringLiteral("Ungültiges Argument."); break;
    case 3008: text = QStringLiteral("Die Tabelle '|' wird bereits exklusiv von einem anderen Benutzer verwendet oder ist bereits über die Benutzeroberfläche geöffnet und kann nicht programmgesteuert bearbeitet werden."); break;
    case 3010: text = QStringLiteral("Tabelle '|' ist bereits vorhanden."); break;
    case 3012: text = QStringLiteral("Objekt '|' ist bereits vorhanden."); break;
    case 3015: text = QStringLiteral("'|' ist kein Index in dieser Tabelle."); break;
    case 3019: text = QStringLiteral("Operation ungültig ohne aktuellen Index."); break;
    case 3020: text = QStringLiteral("Update oder CancelUpdate ohne AddNew oder Edit."); break;
    case 3021: text = QStringLiteral("Kein aktueller Datensatz."); break;
    case 3022: text = QStringLiteral("Die von Ihnen vorgenommenen Änderungen an der Tabelle konnten nicht vorgenommen werden, da der Index, Primärschlüssel oder die Beziehung mehrfach vorkommende Werte enthalten würde. Ändern Sie die Daten in den Feldern, die gleiche Daten enthalten, entfernen Sie den Index, oder definieren Sie den Index neu, damit doppelte Einträge möglich sind, und versuchen Sie es erneut."); break;
    case 3024: text = QStringLiteral("Datei '|' nicht gefunden."); break;
    case 3026: text = QStringLiteral("Nicht genügend Speicherplatz auf dem Datenträger."); break;
    case 3027: text = QStringLiteral("Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."); break;
    case 3034: text = QStringLiteral("Sie haben versucht, eine Transaktion zu übernehmen oder zurückzusetzen, ohne zuvor BeginTrans aufzurufen."); break;
    case 3043: text = QStringLiteral("Datenträger- oder Netzwerkfehler."); break;
    case 3044: text = QStringLiteral("'|' ist kein zulässiger Pfad. Stellen Sie sicher, dass der Pfadname richtig eingegeben wurde und dass Sie mit dem Server, auf dem sich die Datei befindet, verbunden sind."); break;
    case 3045: text = QStringLiteral("'|' konnte nicht verwendet werden; Datei wird bereits verwendet."); break;
    case 3049: text = QStringLiteral("Die Datenbank '|' kann nicht geöffnet werden. Sie wurde möglicherweise nicht von Ihrer Anwendung als Datenbank erkannt, oder die Datei ist beschädigt."); break;
    case 3050: text = QStringLiteral("Datei kann nicht gesperrt werden."); break;
    case 3051: text = QStringLiteral("Das Microsoft Jet-Datenbankmodul kann die Datei '|' nicht öffnen. Sie wird bereits exklusiv von einem anderen Benutzer verwendet, oder Sie benötigen die Berechtigung, um die Daten anzuzeigen und zu schreiben."); break;
    case 3058: text = QStringLiteral("Index oder Primärschlüssel kann keinen Nullwert enthalten."); break;
    case 3061: text = QStringLiteral("Zu wenig Parameter. Erwartet |."); break;
    case 3065: text = QStringLiteral("Auswahlabfrage kann nicht ausgeführt werden."); break;
    case 3075: text = QStringLiteral("Syntaxfehler (fehlender Operator) in Abfrageausdruck '|'."); break;
    case 3078: text = QStringLiteral("Das Microsoft Jet-Datenbankmodul kann die Eingabetabelle oder Abfrage '|' nicht finden. Stellen Sie sicher, dass sie existiert und dass ihr Name richtig eingegeben wurde."); break;
    case 3125: text = QStringLiteral("'|' ist kein zulässiger Name. Stellen Sie sicher, dass er keine ungültigen Zeichen oder Satzzeichen enthält und nicht zu lang ist."); break;
    case 3131: text = QStringLiteral("Syntaxfehler in FROM-Klausel."); break;
    case 3142: text = QStringLiteral("Zeichen nach dem Ende der SQL-Anweisung gefunden."); break;
    case 3159: text = QStringLiteral("Kein gültiges Lesezeichen."); break;
    case 3163: text = QStringLiteral("Das Feld ist zu klein für die Datenmenge, die Sie hinzufügen wollten. Versuchen Sie, weniger Daten einzufügen."); break;
    case 3164: text = QStringLiteral("Feld kann nicht aktualisiert werden."); break;
    case 3167: text = QStringLiteral("Datensatz ist gelöscht."); break;
    // The user comes first in the sentence but second in the detail: "PC7|Kasse" gives Benutzer
    // 'Kasse' auf Computer 'PC7'. 3260 and 3356 work the same way.
    case 3186: text = QStringLiteral("Speichern nicht möglich; gegenwärtig durch Benutzer '|2' auf Computer '|1' gesperrt."); break;
    case 3191: text = QStringLiteral("Feld '|' kann nicht mehrfach definiert werden."); break;
    case 3197: text = QStringLiteral("Das Microsoft Jet-Datenbankmodul hat den Vorgang angehalten, da Sie und ein anderer Benutzer gleichzeitig versuchen, dieselben Daten zu ändern."); break;
    case 3204: text = QStringLiteral("Datenbank ist bereits vorhanden."); break;
    case 3211: text = QStringLiteral("Das Datenbankmodul konnte die Tabelle '|' nicht sperren, da sie bereits von einer anderen Person oder einem anderen Prozess verwendet wird."); break;
    case 3218: text = QStringLiteral("Aktualisieren nicht möglich; gesperrt."); break;
    case 3219: text = QStringLiteral("Ungültige Operation."); break;
    case 3246: text = QStringLiteral("Vorgang in einer Transaktion nicht zulässig."); break;
    case 3251: text = QStringLiteral("Die Operation wird für diesen Objekttyp nicht unterstützt."); break;
    case 3259: text = QStringLiteral("Ungültiger Felddatentyp."); break;
    case 3260: text = QStringLiteral("Aktualisieren nicht möglich; gegenwärtig durch Benutzer '|2' auf Computer '|1' gesperrt."); break;
    case 3264: text = QStringLiteral("Keine Felder definiert - TableDef oder Index kann nicht angefügt werden."); break;
    case 3265: text = QStringLiteral("Element in dieser Auflistung nicht gefunden."); break;
    case 3280: text = QStringLiteral("Ein Feld, das Teil eines Index ist oder vom System benötigt wird, kann nicht gelöscht werden."); break;
    case 3283: text = QStringLiteral("Primärschlüssel ist bereits vorhanden."); break;
    case 3284: text = QStringLiteral("Index ist bereits vorhanden."); break;
    case 3314: text = QStringLiteral("Das Feld '|' darf keinen Nullwert enthalten, da die Eigenschaft 'Eingabe erforderlich' für dieses Feld auf 'Ja' gesetzt ist. Geben Sie einen Wert in dieses Feld ein."); break;
    case 3315: text = QStringLiteral("Feld '|' darf keine Zeichenfolge der Länge Null sein."); break;
    case 3356: text = QStringLiteral("Sie haben versucht, eine Datenbank zu öffnen, die bereits von Benutzer '|2' auf Computer '|1' exklusiv geöffnet ist. Versuchen Sie es erneut, wenn die Datenbank verfügbar ist."); break;
    case 3367: text = QStringLiteral("Objekt kann nicht angefügt werden. Es ist bereits ein Objekt mit diesem Namen in der Auflistung vorhanden."); break;
    case 3420: text = QStringLiteral("Objekt ungültig oder nicht mehr festgelegt."); break;
    case 3421: text = QStringLiteral("Fehler bei Datentypkonvertierung."); break;
    case 3426: text = QStringLiteral("Die Aktion wurde von einem zugeordneten Objekt abgebrochen."); break;
    case 3464: text = QStringLiteral("Datentypen in Kriterienausdruck unverträglich."); break;
    // A number without a text of its own still gives a message, which shows the detail but not the
    // number: 9999 with "x" becomes "Datenbankfehler x".
    default: text = QStringLiteral("Datenbankfehler |"); break;
    }
    // Must be tested before the single bar: the other branch would replace only the bar of "|1"
    // and leave the digit, turning "PC7|Kasse" into "PC7|Kasse1".
    if (text.contains(QLatin1String("|1")) || text.contains(QLatin1String("|2"))) {
        // Two place holders (machine, user): detail holds them as "machine|user".
        const QStringList teile = detail.split(u'|');
        // value() gives an empty string for a missing part, so a detail without a bar fills the
        // machine and leaves the user blank. The parts come from a split at the bar, so the
        // machine's text cannot bring in a "|2" for the next replacement to hit.
        text.replace(QLatin1String("|1"), teile.value(0));
        text.replace(QLatin1String("|2"), teile.value(1));
    } else {
        // The detail goes in whole, bars of its own included. An empty one just removes the place
        // holder: 3010 then reads "Tabelle '' ist bereits vorhanden."
        text.replace(u'|', detail);
    }
    return text;
}

// Leaves only by throwing. Callers rely on that: Database::QueryDefs uses its pointer right after
// the check, with no else or return.
void JetFehler(long nummer, const QString& detail) {
    DaoError e(nummer, JetFehlerText(nummer, detail), QStringLiteral("DAO"));
    // Recorded before the throw, so a handler already finds the error in FehlerListe.
    FehlerMerken(e);
    throw e;
}

// With anhaengen true the earlier errors stay and the new one goes to the back; otherwise it
// becomes the only entry. In that case e must not refer to an element of the list itself, because
// clear destroys it before push_back copies it.
void FehlerMerken(const DaoError& e, bool anhaengen) {
    if (!anhaengen) liste().clear();
    liste().push_back(e);
}

// A reference to the live list, not a copy: the next FehlerMerken changes it and can invalidate
// iterators into it. Successful calls do not empty it, so an entry alone does not show that the
// last call failed.
const std::vector<DaoError>& FehlerListe() { return liste(); }

}  // namespace dao
