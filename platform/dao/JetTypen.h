#pragma once

#include <QString>
#include <vector>

namespace dao {

// Jet field type codes (DAO's DataTypeEnum).
enum JetTyp : int {
    dbBoolean = 1,
    dbByte = 2,
    dbInteger = 3,
    dbLong = 4,
    dbCurrency = 5,
    dbSingle = 6,
    dbDouble = 7,
    dbDate = 8,
    dbBinary = 9,
    dbText = 10,
    dbLongBinary = 11,
    dbMemo = 12,
    dbGUID = 15,
};

// How values are stored in SQLite (decided once; the translator and the
// engine both rely on it):
//   Boolean            INTEGER -1 / 0
//   Byte/Integer/Long  INTEGER
//   Currency           INTEGER, ten-thousandths (exact; sums stay exact)
//   Single/Double      REAL (Single rounded to float before it is stored)
//   Date               REAL, the OLE day number (sorts, compares, no time-zone games)
//   Text/Memo          TEXT COLLATE JETTEXT (German order without regard to case)
//   Binary/LongBinary  BLOB
// The collation "JETTEXT" and the Jet functions are registered on every
// connection the engine opens.
inline constexpr const char* JetTextKollation = "JETTEXT";

// What the SQL translator needs to know of a table.
struct FeldInfo {
    QString name;
    int typ = dbText;
    int groesse = 0;
};

class Schemaauskunft {
public:
    virtual ~Schemaauskunft() = default;
    // Fields of a table in column order; false when the table does not exist.
    // datenbank is "" for the main database, else the attached alias.
    virtual bool tabellenFelder(const QString& datenbank, const QString& tabelle,
                                std::vector<FeldInfo>& felder) const = 0;
};

}  // namespace dao
