#include "core/Strukturstand.h"

#include "platform/dao/Dao.h"

namespace {
const QString eigenschaft = QStringLiteral("Strukturstand");
}

int StrukturstandLesen(const dao::Database& db) {
    bool ok = false;
    const int stand = db.EigenschaftLesen(eigenschaft).toInt(&ok);
    return ok ? stand : 0;
}

void StrukturstandVermerken(dao::Database& db) {
    if (StrukturstandLesen(db) >= ProgrammStrukturstand) return;
    db.EigenschaftSchreiben(eigenschaft, QString::number(ProgrammStrukturstand));
}

QString StrukturstandMeldung(const QString& datei) {
    return QStringLiteral("Die Mandanten-Datenbank ") + datei +
           QStringLiteral(" wurde von einer neueren Programmversion umgestellt und kann mit dieser Version nicht "
                          "geöffnet werden.") +
           QStringLiteral("\rMandanten, die die neue Version schon umgestellt hat, öffnet die bisherige nicht; sie "
                          "bleiben unverändert.");
}
