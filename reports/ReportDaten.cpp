/*
 * Turns the current record of a recordset, or the rows of a grid, into named and typed text
 * contents and defines them as fields or variables of a report job. In the draft phase it hands
 * over samples, in the print phase the values of the names the project uses. ReportFeldliste keeps
 * the recordset's fields between records, while the grid overload walks the columns anew at each
 * call. Both reach the engine through the local definieren and benutzt, which choose between the
 * field and the variable calls, and both use the number and date forms made here.
 */
#include "reports/ReportDaten.h"

#include <QDate>
#include <vector>
#include <cmath>

#include "platform/dao/JetTypen.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Wert.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"

using namespace report;

namespace {

// Today as a day number counted from 30 December 1899 as day 0, so 1 January 2000 would be 36526.
double heute() { return double(QDate(1899, 12, 30).daysTo(QDate::currentDate())); }

int32_t definieren(int32_t job, ReportArt art, const QString& name, const QString& inhalt, uint32_t typ) {
    return art == ReportArt::Felder ? FeldDefinieren(job, name, inhalt, typ) : VariableDefinieren(job, name, inhalt, typ);
}

bool benutzt(int32_t job, ReportArt art, const QString& name) {
    return (art == ReportArt::Felder ? FeldBenutzt(job, name) : VariableBenutzt(job, name)) == 1;
}

// A value converted under the program's error convention: a value that does
// not convert leaves the fallback.
QString zahlOder(const vb::Variant& w, const QString& sonst) {
    try {
        return ReportZahl(w);
    } catch (...) {
        return sonst;
    }
}

// Str's form of a whole number (stellen 0) or of ten-thousandths (4) in one
// allocation: a blank or the sign, no zero before the point, no trailing
// zeros. A list of 10,000 rows hands over hundreds of thousands of them.
QString festkomma(int64_t roh, int stellen) {
    // The digits are written backwards from the end of the buffer, so nothing has to be reversed.
    // A sign, 19 digits and a point fit into the 32 characters.
    char puffer[32];
    char* const ende = puffer + sizeof puffer;
    char* p = ende;
    const bool negativ = roh < 0;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and a signed
    // negation would overflow.
    const uint64_t betrag = negativ ? uint64_t(0) - uint64_t(roh) : uint64_t(roh);
    uint64_t ganz = stellen ? betrag / 10000 : betrag;
    uint64_t bruch = stellen ? betrag % 10000 : 0;
    // n counts the decimal places left once the trailing zeros are gone, and so keeps the zeros
    // behind the point: 500 (0.05) shrinks to 5 with n = 2 and is written as ".05".
    if (bruch) {
        int n = 4;
        while (bruch % 10 == 0) {
            bruch /= 10;
            --n;
        }
        while (n-- > 0) {
            *--p = char('0' + bruch % 10);
            bruch /= 10;
        }
        *--p = '.';
    }
    // A whole part of 0 is left out when decimals already stand, so 5000 gives " .5"; a plain 0
    // still gets its digit and gives " 0".
    if (ganz || p == ende)
        do {
            *--p = char('0' + ganz % 10);
            ganz /= 10;
        } while (ganz);
    *--p = negativ ? '-' : ' ';
    return QString::fromLatin1(p, ende - p);
}

}  // namespace

QString ReportZahl(const vb::Variant& wert) {
    switch (wert.typ()) {
    case vb::VarType::Null:
    case vb::VarType::Empty: return QStringLiteral(" 0");
    case vb::VarType::Currency: return festkomma(wert.currencyWert().roh(), 4);
    case vb::VarType::Integer:
    case vb::VarType::Long:
    case vb::VarType::Boolean: return festkomma(wert.ganzWert(), 0);
    // Converted to a double first, so that Str gets the day number and not a date.
    case vb::VarType::Date: return vb::Str(vb::Variant(wert.doubleWert()));
    default: return vb::Str(wert);
    }
}

QString ReportTageszahl(double tage) { return vb::Str(vb::Variant(tage)); }
QString ReportKeinDatum() { return QStringLiteral("1E+100"); }

// Keeps the field objects, whose Value is read again for each record in definieren, so the list is
// to be used only while the recordset is open. A field that fails here is left out and the others
// are still taken.
ReportFeldliste::ReportFeldliste(const dao::Recordset& quelle, const QString& vorsatz) {
    const dao::Felder felder = quelle.Fields();
    for (int i = 0; i < felder.Count(); ++i) {
        try {
            const dao::Field f = felder(i);
            m_felder.push_back({f, vorsatz + f.Name(), f.Name(), f.Type()});
        } catch (...) {
        }
    }
}

// The free function of the same name is hidden inside this member, hence the call with "::".
void ReportFeldliste::definieren(int32_t job, ReportPhase phase, ReportArt art) {
    const bool entwurf = phase == ReportPhase::Entwurf;
    for (Eintrag& e : m_felder) {
        try {
            uint32_t code;
            switch (e.typ) {
            case dao::dbText:
            case dao::dbMemo: code = TypText; break;
            case dao::dbInteger:
            case dao::dbLong:
            case dao::dbCurrency:
            case dao::dbSingle:
            case dao::dbDouble: code = TypZahl; break;
            case dao::dbDate: code = TypDatum; break;
            case dao::dbBoolean: code = TypBoolesch; break;
            default: continue;  // no entry for other types
            }
            if (!entwurf) {
                // The answer is kept per name without regard to job or art, so one list serves one
                // job and one art. The draft phase neither asks nor stores it.
                if (e.benutzt < 0) e.benutzt = benutzt(job, art, e.name) ? 1 : 0;
                if (!e.benutzt) continue;
            }
            QString inhalt;
            if (entwurf) {
                switch (code) {
                case TypText: inhalt = e.muster; break;
                case TypZahl: inhalt = QStringLiteral("12345"); break;
                case TypDatum: inhalt = ReportTageszahl(heute()); break;
                default: inhalt = QStringLiteral("T"); break;
                }
            } else {
                const vb::Variant w = e.feld.Value();
                // Null becomes an empty text, a zero, the missing-date number or "F", so each type
                // gets a content it can hold.
                switch (code) {
                case TypText: inhalt = w.istNull() ? QString() : vb::CStr(w); break;
                case TypZahl: inhalt = zahlOder(w, QStringLiteral("0")); break;
                case TypDatum: inhalt = w.istNull() ? ReportKeinDatum() : ReportTageszahl(vb::CDate(w)); break;
                default: inhalt = !w.istNull() && vb::CBool(w) ? QStringLiteral("T") : QStringLiteral("F"); break;
                }
            }
            ::definieren(job, art, e.name, inhalt, code);
        } catch (...) {
            // a field that cannot be read is skipped; the next one follows
        }
    }
}

void ReportDatenDefinieren(int32_t job, ReportPhase phase, ReportArt art, const dao::Recordset& quelle,
                           const QString& vorsatz) {
    // The list lives for this one call, so the used-tests run again each time; a loop over many
    // records keeps its own ReportFeldliste.
    ReportFeldliste(quelle, vorsatz).definieren(job, phase, art);
}

namespace {

// Column i of the grid is read as column i of the array, so both must have the same order. The
// array's column type picks the engine type; a type without a case defines nothing.
void zelleDefinieren(int32_t job, ReportPhase phase, ReportArt art, const QString& name, const ui::TabellenArray& a,
                     const ui::Column& spalte, long zeile, long i) {
    const bool entwurf = phase == ReportPhase::Entwurf;
    try {
        switch (a.DefaultColumnType(i)) {
        case 9:
            definieren(job, art, name, entwurf ? name : vb::CStr(a.Value(zeile, i)), TypText);
            break;
        case 3: case 5: case 6: case 7: case 8: {
            if (entwurf) {
                definieren(job, art, name, QStringLiteral("12345"), TypZahl);
                break;
            }
            // Defined as 0 beforehand: if the cell does not convert, the catch below leaves this 0
            // and not the number of the row before.
            definieren(job, art, name, QStringLiteral("0"), TypZahl);
            const vb::Variant w = a.Value(zeile, i);
            QString inhalt;
            // A percent column holds the fraction and the report gets the percentage: 0.5 goes out
            // as 50.
            if (spalte.NumberFormat().contains(u'%')) inhalt = ReportZahl(vb::Variant(vb::CDbl(w) * 100));
            else inhalt = ReportZahl(vb::Variant(vb::CDbl(w)));
            definieren(job, art, name, inhalt, TypZahl);
            break;
        }
        case 4: {
            QString inhalt = ReportKeinDatum();
            if (entwurf) inhalt = ReportTageszahl(heute());
            else {
                const vb::Variant w = a.Value(zeile, i);
                // floor drops the time of day, so 45000.75 becomes 45000. Text is tried as a date;
                // an empty or unreadable one keeps the missing-date number.
                if (w.istDatum()) inhalt = ReportTageszahl(std::floor(w.doubleWert()));
                else if (!vb::CStr(w).trimmed().isEmpty()) {
                    try {
                        inhalt = ReportTageszahl(std::floor(vb::CDate(w)));
                    } catch (...) {
                    }
                }
            }
            definieren(job, art, name, inhalt, TypDatum);
            break;
        }
        case 1:
            definieren(job, art, name, entwurf ? QStringLiteral("T") : vb::CStr(a.Value(zeile, i)), TypBoolesch);
            break;
        default:
            break;
        }
    } catch (...) {
        // a cell that cannot be read leaves what was defined
    }
}

}  // namespace

void ReportDatenDefinieren(int32_t job, ReportPhase phase, ReportArt art, const ui::TDBGrid& grid, long zeile,
                           long bis) {
    auto& g = const_cast<ui::TDBGrid&>(grid);
    const ui::TabellenArray* a = g.Array();
    if (!a) return;
    // The data field gives the name, or the caption where the column has no data field.
    auto spaltenname = [&](int i) {
        const ui::Column& c = g.Columns(i);
        return c.DataField().isEmpty() ? c.Caption() : c.DataField();
    };
    const int n = g.Columns().Count();
    // As fields only the row zeile counts and bis is not looked at; as variables it is the other
    // way round.
    if (art == ReportArt::Felder) {
        for (int i = 0; i < n; ++i) {
            const QString name = spaltenname(i);
            if (phase == ReportPhase::Druck && !benutzt(job, art, name)) continue;
            zelleDefinieren(job, phase, art, name, *a, g.Columns(i), zeile, i);
        }
        return;
    }
    for (long r = a->LowerBound(1); r <= bis; ++r)
        for (int i = 0; i < n; ++i) {
            // At least two digits, padded with zeros: a column Betrag gives "Betrag07" for row 7
            // and "Betrag123" for row 123.
            const QString name = spaltenname(i) + QStringLiteral("%1").arg(r, 2, 10, QLatin1Char('0'));
            if (phase == ReportPhase::Druck && !benutzt(job, art, name)) continue;
            zelleDefinieren(job, phase, art, name, *a, g.Columns(i), r, i);
        }
}
