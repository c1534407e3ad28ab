#pragma once

// The SMTP password in the desktop's secret store (Secret Service over
// D-Bus, through QtKeychain). Never a plain-text copy: where no store
// answers, the callers keep the password for the program run only.

#include <QString>
#include <optional>

namespace mail {

// The entry of an account: user and server, so that two accounts keep two passwords.
QString PasswortKonto(const QString& benutzer, const QString& server);
// true when the store holds it now; an empty password removes the entry.
bool PasswortSpeichern(const QString& konto, const QString& passwort);
// The stored password; std::nullopt when the store has none or does not answer.
std::optional<QString> PasswortLesen(const QString& konto);
// Whether a secret store answered (asked once per program run).
bool SchluesselbundVorhanden();
// Whether an earlier attempt found no store answering; asks none.
bool SchluesselbundBekanntFehlend();

}  // namespace mail
