/*
 * Builds the variables that report projects use in their formulas, as entries of name, value and
 * type appended to the caller's ReportVariablen. Values are stored as text, and a value that is
 * missing or cannot be read stays an empty variant while its name is still appended.
 * MandantVariablenSetzen adds the client record, the report date and, through
 * WaehrungVariablenSetzen, the output currency. The functions for months, dates and invoice pages
 * stand alone and work from their arguments or fixed start values. Database errors are swallowed
 * here, so a report gets empty or fewer variables instead of an exception.
 */
#include "reports/ReportVariablen.h"

#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/dao/JetTypen.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportDaten.h"

using namespace report;

QDate AusgabeReportDatum = QDate::currentDate();

namespace {

// Days since 30 December 1899, the zero of the OLE date count, so 1 January 1900 gives 2.
double tageszahl(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

vb::Variant text(const QString& t) { return vb::Variant(t); }
// Numbers are kept as the text ReportZahl returns; the istText() test in WaehrungVariablenSetzen
// relies on this form.
vb::Variant zahl(double z) { return vb::Variant(ReportZahl(vb::Variant(z))); }

// A date variant as its day number; anything else stays without value.
vb::Variant datum(const vb::Variant& w) {
    // CDate throws on a value it cannot convert; that case ends in the empty variant, as null and
    // empty do.
    try {
        if (w.istDatum()) return text(ReportTageszahl(w.doubleWert()));
        if (!w.istNull() && !w.istEmpty()) return text(ReportTageszahl(vb::CDate(w)));
    } catch (...) {
    }
    return {};
}

// Maps a DAO field type to the type number of a report variable; both text types become TypText,
// all listed number types TypZahl.
int32_t typVonFeld(int daoTyp) {
    switch (daoTyp) {
    case dao::dbText:
    case dao::dbMemo: return int32_t(TypText);
    case dao::dbInteger:
    case dao::dbLong:
    case dao::dbSingle:
    case dao::dbDouble:
    case dao::dbCurrency: return int32_t(TypZahl);
    case dao::dbDate: return int32_t(TypDatum);
    case dao::dbBoolean: return int32_t(TypBoolesch);
    default: return 0;  // the output skips it
    }
}

}  // namespace

void MandantVariablenSetzen(ReportVariablen& v) {
    try {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable);
        rs.SetIndex(QStringLiteral("MandantNr"));
        // Seek works on the current index of a table-type recordset, so SetIndex has to come
        // first.
        rs.Seek(QStringLiteral("="), int32_t(AktiverMandant().AktiveMandantNr));
        // Without a matching record the loop still appends each field with its name and type but
        // no value.
        const bool gefunden = !rs.NoMatch();
        const dao::Felder f = rs.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field feld = f(i);
            const int32_t typ = typVonFeld(feld.Type());
            vb::Variant wert;
            if (gefunden) {
                // The inner try confines a failed read or conversion to its own field; the outer
                // one would end the loop and drop the remaining fields.
                try {
                    const vb::Variant w = feld.Value();
                    // Null depends on the type: a date stays without value, a Boolean becomes "F"
                    // and a text becomes the empty string.
                    if (typ == int32_t(TypZahl)) wert = text(ReportZahl(w));
                    else if (typ == int32_t(TypDatum)) wert = w.istNull() ? vb::Variant() : datum(w);
                    else if (typ == int32_t(TypBoolesch)) wert = text(!w.istNull() && vb::CBool(w) ? QStringLiteral("T") : QStringLiteral("F"));
                    else wert = text(w.istNull() ? QString() : vb::CStr(w));
                } catch (...) {
                }
            }
            VariableAnhaengen(v, QStringLiteral("Mandant.") + feld.Name(), wert, typ);
        }
        rs.Close();
    } catch (...) {
        // no client table: the other variables still follow
    }
    // Stands outside the try, so the report date and the currency follow even when the client
    // table cannot be read.
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeReportDatum"), text(ReportTageszahl(tageszahl(AusgabeReportDatum))),
                      int32_t(TypDatum));
    WaehrungVariablenSetzen(v);
}

void WaehrungVariablenSetzen(ReportVariablen& v) {
    vb::Variant name, kurs, einheit, stellen;
    MandantZustand& m = AktiverMandant();
    // In the main currency amounts need no conversion, hence rate 1 and unit 1.
    if (ReportEinstellung.WaehrungNr == -1) {
        name = text(m.Hauptwährung);
        kurs = zahl(1);
        einheit = zahl(1);
        stellen = zahl(m.HauptwährungNachkomma);
    } else {
        // After an error, values already assigned stay and the others remain empty; the four
        // variables are appended in either case.
        try {
            // WaehrungNr is a number, so the statement holds no outside text.
            dao::Recordset rs = m.MandantDatenbank.OpenRecordset(
                QStringLiteral("SELECT * FROM Wechselkurse WHERE LfdNr = %1 ORDER BY Währung").arg(ReportEinstellung.WaehrungNr),
                dao::dbOpenDynaset, dao::dbReadOnly);
            // When no row has this number, name, rate and unit stay empty and only the decimals
            // get a default below.
            if (!rs.Eof()) {
                auto wert = [&](const char* feld, bool istZahl) {
                    const vb::Variant w = rs.Wert(QString::fromUtf8(feld));
                    if (w.istNull()) return vb::Variant();
                    return istZahl ? text(ReportZahl(w)) : text(vb::CStr(w));
                };
                name = wert("Währung", false);
                kurs = wert("Kurs", true);
                einheit = wert("Einheit", true);
                stellen = wert("Nachkommastellen", true);
            }
            rs.Close();
        } catch (...) {
        }
    }
    // None, a text that is no number, 0 and the system setting -1 all give 2.
    if (vb::Val(stellen.istText() ? stellen : vb::Variant(QString())) <= 0) stellen = zahl(2);
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeWährungBezeichnung"), name, int32_t(TypText));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeWährungKurs"), kurs, int32_t(TypZahl));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeWährungEinheit"), einheit, int32_t(TypZahl));
    // The default projects cut their amount mask with this number: 2 takes two zeros and gives
    // "#,##0.00".
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeWährungStellen"), stellen, int32_t(TypZahl));
}

void MonatsbereichVariablenSetzen(ReportVariablen& v, int16_t Jahr, int16_t VonMonat, int16_t BisMonat,
                                  const QString& VonMonatText, const QString& BisMonatText) {
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeJahr"), zahl(Jahr), int32_t(TypZahl));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeVonMonat"), zahl(VonMonat), int32_t(TypZahl));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeBisMonat"), zahl(BisMonat), int32_t(TypZahl));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeVonMonatText"), text(VonMonatText), int32_t(TypText));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeBisMonatText"), text(BisMonatText), int32_t(TypText));
}

void DatumsbereichVariablenSetzen(ReportVariablen& v, const vb::Variant& VonDatum, const vb::Variant& BisDatum,
                                  int16_t, const QString& ZeitraumText) {
    // A null or unreadable limit is appended as a date variable without value.
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeVonDatum"), datum(VonDatum), int32_t(TypDatum));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeBisDatum"), datum(BisDatum), int32_t(TypDatum));
    VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeZeitraum"), text(ZeitraumText), int32_t(TypText));
}

void RechnungSeitenVariablenAnhaengen(ReportVariablen& v) {
    VariableAnhaengen(v, QStringLiteral("Rechnung.SeitenÜbertragNetto"), text(QStringLiteral("0")), int32_t(TypZahl));
    VariableAnhaengen(v, QStringLiteral("Rechnung.SeitenÜbertragBrutto"), text(QStringLiteral("0")), int32_t(TypZahl));
    VariableAnhaengen(v, QStringLiteral("Rechnung.AusgabeBeginn"), text(QStringLiteral("T")), int32_t(TypBoolesch));
    // Starts as "F" because the invoice project prints its carry-over footer only while this is
    // not true.
    VariableAnhaengen(v, QStringLiteral("Rechnung.AusgabeEnde"), text(QStringLiteral("F")), int32_t(TypBoolesch));
    VariableAnhaengen(v, QStringLiteral("Rechnung.Seite"), text(QStringLiteral("1")), int32_t(TypZahl));
}
