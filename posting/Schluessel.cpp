/*
 * Proposes the next key for a new record and tests whether a given key is unused. Both functions
 * look the kind up in one table of table, index and field names, open that table on its index and
 * answer with a Seek, so no records are walked. An engine error never leaves either function: it
 * becomes an empty key or False.
 */
#include "posting/Schluessel.h"

#include <QString>
#include <optional>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

struct Schluesselart {
    int16_t art;
    const char* tabelle;
    const char* index;
    const char* feld;
    bool frei;  // known to SchluesselFrei
};

const Schluesselart arten[] = {
    {1, "Konten", "PrimaryKey", "KontoNr", true},
    {2, "Journal", "PrimaryKey", "LfdNr", true},
    {3, "Buchungsvorlagen", "VorlagenNr", "Nr", true},
    {5, "Kostenstellen", "PrimaryKey", "Kostenstelle", true},
    {2001, "Kunden", "PrimaryKey", "Nr", true},
    {2002, "Artikel", "PrimaryKey", "Nr", true},
    {2003, "Vorgang", "PrimaryKey", "RgNr", false},
};

const Schluesselart* suchen(int16_t art) {
    for (const Schluesselart& a : arten)
        if (a.art == art) return &a;
    return nullptr;
}

// The starting point of the "<=" Seek, so larger keys are passed over: with templates 12 and 20000
// the bound 10000 finds 12.
Variant obergrenze(int16_t art) {
    switch (art) {
    case 1: return Variant(QStringLiteral("9999999999"));
    case 3: return Variant(int32_t(10000));
    case 5: return Variant(int32_t(AktiverMandant().KostenstelleStellen == 4 ? 32000 : 2000000000));
    default: return Variant(int32_t(2000000000));
    }
}

dao::Database datenbank(int16_t art) {
    MandantZustand& m = AktiverMandant();
    // Only kinds up to 5 can live in the linked database, and only while it is open; otherwise the
    // client's own is used.
    if (art <= 5 && m.Direktverbindung && m.DirektDatenbank.istOffen()) return m.DirektDatenbank;
    return m.MandantDatenbank;
}

dao::Recordset oeffnen(const Schluesselart& a) {
    dao::Recordset rs = datenbank(a.art).OpenRecordset(QString::fromLatin1(a.tabelle), dao::dbOpenTable);
    rs.Index(QString::fromLatin1(a.index));
    return rs;
}

// Counts a text up from its last character: separators stay, digits carry
// from 9 to 0, other characters take the next code up to "z", which carries.
// True when every position carried (the text ran over).
bool textZaehlen(QString& s) {
    static const QString trenner = QStringLiteral(" -/.,+;:_#");
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        const QChar c = s[i];
        if (trenner.contains(c)) continue;
        if (c >= u'0' && c <= u'8') {
            s[i] = QChar(c.unicode() + 1);
            return false;
        }
        // "A99" becomes "B00": both nines turn to 0 and carry, then "A" takes the next code and
        // ends the loop.
        if (c == u'9' || c >= u'z') {
            s[i] = u'0';
            continue;
        }
        s[i] = QChar(c.unicode() + 1);
        return false;
    }
    return true;
}

}  // namespace

Variant NaechsterSchluessel(int16_t art, bool erweitern) {
    const Schluesselart* a = suchen(art);
    if (!a) return Variant();
    try {
        dao::Recordset rs = oeffnen(*a);
        const QString feld = QString::fromLatin1(a->feld);
        rs.Seek(QStringLiteral("<="), std::vector<Variant>{obergrenze(art)});
        // Also reached when each existing key lies above the bound.
        if (rs.NoMatch()) return art == 1 ? Variant(QStringLiteral("0001")) : Variant(int32_t(1));
        Variant schluessel = rs.Wert(feld);
        if (!erweitern) return WertHochzaehlen(schluessel);

        QString s = vb::CStr(schluessel);
        QString probe = s;
        long groesse = 0;
        // If the field size cannot be read, groesse stays 0 and the key is not lengthened.
        try {
            groesse = datenbank(art).TableDefs(QString::fromLatin1(a->tabelle)).Fields(feld).Size();
        } catch (const vb::Fehler&) {
        }
        // The count runs on a copy first, since s must still be uncounted when the "0" is added:
        // "9999" becomes "99990", then "99991".
        if (textZaehlen(probe) && s.size() < groesse) s += u'0';
        textZaehlen(s);
        return Variant(s);
    } catch (const vb::Fehler&) {
        return Variant();
    }
}

bool SchluesselFrei(int16_t art, const Variant& schluessel) {
    const Schluesselart* a = suchen(art);
    if (!a || !a->frei) return false;
    if (schluessel.istNull() || schluessel.istEmpty()) return false;
    if (schluessel.istText() && schluessel.textWert().isEmpty()) return false;
    try {
        dao::Recordset rs = oeffnen(*a);
        rs.Seek(QStringLiteral("="), std::vector<Variant>{schluessel});
        return rs.NoMatch();
    } catch (const vb::Fehler&) {
        return false;
    }
}
