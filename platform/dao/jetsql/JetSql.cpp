#include "platform/dao/jetsql/JetSql.h"

// Placeholder until the translator lands: registers nothing.
namespace dao::jet {
void FunktionenRegistrieren(sqlite3*) {}
}  // namespace dao::jet
