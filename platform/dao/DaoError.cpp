#include "platform/dao/DaoError.h"

namespace dao {

QString JetFehlerText(long nummer, const QString& detail) {
    QString text;
    switch (nummer) {
    case 3075: text = QStringLiteral("Syntaxfehler (fehlender Operator) in Abfrageausdruck '|'."); break;
    case 3131: text = QStringLiteral("Syntaxfehler in FROM-Klausel."); break;
    default: text = QStringLiteral("Datenbankfehler |"); break;
    }
    text.replace(u'|', detail);
    return text;
}

void JetFehler(long nummer, const QString& detail) { throw DaoError(nummer, JetFehlerText(nummer, detail)); }

}  // namespace dao
