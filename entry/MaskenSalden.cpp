#include "entry/MaskenSalden.h"

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/JournalSql.h"
#include "posting/Kontenwerte.h"

namespace {

vb::Currency betragVon(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    try {
        return vb::CCur(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

QString textVon(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

// The journal index's order: date, then voucher number (none first), then running number.
bool davor(double datum, const QString& beleg, int32_t lfdNr, const MaskenSchluessel& s) {
    if (datum != s.belegdatum) return datum < s.belegdatum;
    if (beleg != s.belegnummer) return beleg < s.belegnummer;
    return lfdNr < s.lfdNr;
}

}  // namespace

vb::Currency Positionsbetrag(int position, bool ea, const vb::Variant& betrag) {
    const vb::Currency b = betragVon(betrag);
    const bool soll = position == 0 ? !ea : ea;
    return soll ? b : -b;
}

vb::Currency MonatsanteilErmitteln(const QString& konto, const MaskenSchluessel& schluessel, int16_t jahr,
                                   int32_t ohneLfdNr) {
    vb::Currency summe;
    if (konto.isEmpty()) return summe;
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    const int monat = vb::Month(schluessel.belegdatum);
    const double beginn = vb::DateSerial(jahr, monat, 1);
    // One indexed query over the account's rows of the month instead of a
    // walk over the whole month's journal.
    const QString sql = QStringLiteral("SELECT LfdNr, Belegdatum, Belegnummer, EA, Brutto, Netto, UStBetrag, Ausgangskonto, "
                                       "Gegenkonto, UStKonto FROM Journal WHERE (") +
                        KontoBedingung(konto) + QStringLiteral(") AND (Belegdatum BETWEEN ") +
                        SqlDatum(vb::Variant::Datum(beginn)) + QStringLiteral(" AND ") +
                        SqlDatum(vb::Variant::Datum(schluessel.belegdatum)) + QStringLiteral(")");
    try {
        dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            const int32_t lfd = vb::CLng(rs.Wert("LfdNr"));
            if (ohneLfdNr != 0 && lfd == ohneLfdNr) continue;
            if (!davor(vb::CDate(rs.Wert("Belegdatum")), textVon(rs.Wert("Belegnummer")), lfd, schluessel)) continue;
            const bool ea = vb::alsBool(rs.Wert("EA")).value_or(false);
            if (textVon(rs.Wert("Ausgangskonto")) == konto) summe += Positionsbetrag(0, ea, rs.Wert("Brutto"));
            if (textVon(rs.Wert("Gegenkonto")) == konto) summe += Positionsbetrag(1, ea, rs.Wert("Netto"));
            if (textVon(rs.Wert("UStKonto")) == konto) summe += Positionsbetrag(2, ea, rs.Wert("UStBetrag"));
        }
    } catch (const vb::Fehler&) {
    }
    return summe;
}

Saldenwerte SaldoVorUndNach(const QString& konto, const MaskenSchluessel& schluessel, int16_t jahr, int32_t ohneLfdNr,
                            vb::Currency betrag) {
    Saldenwerte w;
    if (konto.isEmpty() || !KontoMonatswerteLaden(konto, jahr, false)) return w;
    w.vorhanden = true;
    const int16_t monat = static_cast<int16_t>(vb::Month(schluessel.belegdatum));
    w.vorsaldo = MonatswerteSaldo(0, static_cast<int16_t>(monat - 1), true) +
                 MonatsanteilErmitteln(konto, schluessel, jahr, ohneLfdNr);
    w.neusaldo = w.vorsaldo + betrag;
    return w;
}

std::array<vb::Variant, 6> KontenbetraegeVerteilen(bool einnahme, const vb::Variant& brutto, const vb::Variant& ust,
                                                   const vb::Variant& netto) {
    std::array<vb::Variant, 6> z{};
    if (einnahme) {
        z[0] = brutto;
        z[4] = netto;
        z[5] = ust;
    } else {
        z[3] = brutto;
        z[1] = netto;
        z[2] = ust;
    }
    return z;
}
