/*
 * Supplies the message text for error numbers of the Jet translator and throws them as DaoError.
 * Fehler gets its text from FehlerText, which has its own wording for some numbers and leaves the
 * others to JetFehlerText.
 */
#include "platform/dao/jetsql/JetFehler.h"

#include "platform/dao/DaoError.h"

namespace dao::jet {

// Numbers without a text here go to JetFehlerText together with their detail, so a new number
// needs a case only when its wording has to come from this table.
QString FehlerText(long nummer, const QString& detail) {
    QString text;
    switch (nummer) {
    case 3075: case 3131: case 3061: case 3078: case 3142:
        return JetFehlerText(nummer, detail);
    case 3079: text = QStringLiteral("Das angegebene Feld '|' kann sich auf mehr als eine in der FROM-Klausel Ihrer SQL-Anweisung aufgeführte Tabelle beziehen."); break;
    case 3085: text = QStringLiteral("Undefinierte Funktion '|' in Ausdruck."); break;
    case 3105: text = QStringLiteral("Zirkulärer Bezug durch Alias '|' in der SELECT-Liste der Abfragedefinition."); break;
    case 3127: text = QStringLiteral("Die INSERT INTO-Anweisung enthält den folgenden unbekannten Feldnamen: '|'. Stellen Sie sicher, dass Sie den Namen richtig eingegeben haben, und wiederholen Sie den Vorgang."); break;
    case 3129: text = QStringLiteral("Ungültige SQL-Anweisung; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' oder 'UPDATE' erwartet."); break;
    case 3130: text = QStringLiteral("Syntaxfehler in DELETE-Anweisung."); break;
    case 3134: text = QStringLiteral("Syntaxfehler in der INSERT INTO-Anweisung."); break;
    case 3144: text = QStringLiteral("Syntaxfehler in UPDATE-Anweisung."); break;
    case 3170: text = QStringLiteral("Installierbares ISAM nicht gefunden."); break;
    case 3190: text = QStringLiteral("Zu viele Felder definiert."); break;
    case 3290: text = QStringLiteral("Syntaxfehler in CREATE TABLE-Anweisung."); break;
    case 3295: text = QStringLiteral("Syntaxfehler in DROP TABLE- oder DROP INDEX-Anweisung."); break;
    case 3306: text = QStringLiteral("Sie haben eine Unterabfrage geschrieben, die mehr als ein Feld zurückgeben kann, ohne das reservierte Wort EXISTS in der FROM-Klausel der Hauptabfrage zu verwenden. Korrigieren Sie die SELECT-Anweisung der Unterabfrage, um nur ein Feld anzufordern."); break;
    case 3307: text = QStringLiteral("Die Anzahl der Spalten in den zwei ausgewählten Tabellen oder Abfragen einer Union-Abfrage stimmt nicht überein."); break;
    case 3346: text = QStringLiteral("Die Anzahl der Abfragewerte und die Anzahl der Zielfelder sind nicht identisch."); break;
    case 3360: text = QStringLiteral("Abfrage ist zu komplex."); break;
    case 3464: return JetFehlerText(nummer, detail);
    default: return JetFehlerText(nummer, detail);
    }
    // Each bar is replaced by the detail: 3085 with "Foo" reads "Undefinierte Funktion 'Foo' in
    // Ausdruck." A text without a bar, such as 3130, ignores the detail. The returns above skip
    // this step, as JetFehlerText has already been given the detail.
    text.replace(u'|', detail);
    return text;
}

// The error is handed to FehlerMerken before it is thrown, the same order mitFunktionsfehlern
// keeps for function errors. Control does not come back, and callers rely on that.
void Fehler(long nummer, const QString& detail) {
    DaoError e(nummer, FehlerText(nummer, detail), QStringLiteral("DAO"));
    FehlerMerken(e);
    throw e;
}

}  // namespace dao::jet
