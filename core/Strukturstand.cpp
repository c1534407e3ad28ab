/*
 * Keeps the layout number of a client file, and the program version that raised it, as two
 * properties inside the database itself. Reading turns the stored text into a number, noting
 * compares it with the program's own stand and writes only upwards, and the refusal text is built
 * purely from what its caller passes in.
 */
#include "core/Strukturstand.h"

#include "platform/dao/Dao.h"

namespace {
const QString eigenschaft = QStringLiteral("Strukturstand");
const QString versionEigenschaft = QStringLiteral("StrukturstandVersion");
// Created on first use, so it does not depend on the order in which static objects are
// initialised.
QString& eigeneVersion() {
    static QString v;
    return v;
}
}  // namespace

int StrukturstandLesen(const dao::Database& db) {
    bool ok = false;
    const int stand = db.EigenschaftLesen(eigenschaft).toInt(&ok);
    // Text that is not a number counts as stand 0 too.
    return ok ? stand : 0;
}

void StrukturstandVersionSetzen(const QString& version) { eigeneVersion() = version; }

QString StrukturstandVersionLesen(const dao::Database& db) { return db.EigenschaftLesen(versionEigenschaft).trimmed(); }

void StrukturstandVermerken(dao::Database& db) {
    // An equal stand returns as well, so the stored version stays that of the release which first
    // reached it.
    if (StrukturstandLesen(db) >= ProgrammStrukturstand) return;
    db.EigenschaftSchreiben(eigenschaft, QString::number(ProgrammStrukturstand));
    if (!eigeneVersion().isEmpty()) db.EigenschaftSchreiben(versionEigenschaft, eigeneVersion());
}

QString StrukturstandMeldung(const QString& datei, int stand, const QString& version) {
    const QString braucht =
        version.isEmpty()
            ? QStringLiteral("\rSie benötigt eine Programmversion für den Strukturstand %1 oder höher (diese Version: %2).")
                  .arg(stand)
                  .arg(ProgrammStrukturstand)
            : QStringLiteral("\rSie benötigt Taldrin %1 oder neuer (Strukturstand %2, diese Version: %3).")
                  .arg(version)
                  .arg(stand)
                  .arg(ProgrammStrukturstand);
    return QStringLiteral("Die Mandanten-Datenbank ") + datei +
           QStringLiteral(" wurde von einer neueren Programmversion umgestellt und kann mit dieser Version nicht "
                          "geöffnet werden.") +
           braucht +
           QStringLiteral("\rMandanten, die die neue Version schon umgestellt hat, öffnet die bisherige nicht; sie "
                          "bleiben unverändert.");
}
