/*
 * Computes the balances and amounts the booking mask shows for the accounts of a booking.
 * SaldoVorUndNach loads an account's month values, adds the month's rows before the booking from
 * MonatsanteileErmitteln, corrects for an earlier stored version and then adds the new amount.
 * Amounts are Soll minus Haben throughout, with the sign set in Positionsbetrag. Database errors
 * while reading the month's rows are caught per account and leave that account's part at zero.
 */
#include "entry/MaskenSalden.h"

#include <QStringList>
#include <cmath>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Kontenwerte.h"
#include "posting/Monatsbuchungen.h"
#include "posting/Tagessummen.h"

namespace {

vb::Currency betragVon(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    try {
        return vb::CCur(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

}  // namespace

// A payment of 119 gross, 100 net and 19 VAT gives -119, +100 and +19 for positions 0, 1 and 2;
// the three add up to zero. Null, Empty or an amount that can't be converted counts as zero.
vb::Currency Positionsbetrag(int position, bool ea, const vb::Variant& betrag) {
    const vb::Currency b = betragVon(betrag);
    const bool soll = position == 0 ? !ea : ea;
    return soll ? b : -b;
}

QString MaskenVorherBedingung(const MaskenSchluessel& s, const QString& tabelle) {
    const QString t = tabelle.isEmpty() ? QString() : tabelle + u'.';
    const QString datum = t + QStringLiteral("Belegdatum"), beleg = t + QStringLiteral("Belegnummer"), lfd = t + QStringLiteral("LfdNr");
    const QString tag = SqlDatum(vb::Variant::Datum(s.belegdatum));
    const QString nr = QString::number(s.lfdNr);
    // The index's order on the day: no voucher number first, then the
    // numbers in text order, then the running number.
    QString amTag;
    // A null voucher number sorts first on its day, so only rows that also have none and a smaller
    // LfdNr come before it. An empty but non-null text takes the other branch.
    if (s.belegnummer.isNull()) {
        amTag = u'(' + beleg + QStringLiteral(" Is Null AND ") + lfd + QStringLiteral(" < ") + nr + u')';
    } else {
        const QString b = SqlText(s.belegnummer);
        amTag = u'(' + beleg + QStringLiteral(" Is Null OR ") + beleg + QStringLiteral(" < ") + b + QStringLiteral(" OR (") + beleg +
                QStringLiteral(" = ") + b + QStringLiteral(" AND ") + lfd + QStringLiteral(" < ") + nr + QStringLiteral("))");
    }
    return u'(' + datum + QStringLiteral(" < ") + tag + QStringLiteral(" OR (") + datum + QStringLiteral(" = ") + tag +
           QStringLiteral(" AND ") + amTag + QStringLiteral("))");
}

std::array<vb::Currency, 3> MonatsanteileErmitteln(const Monatskonten& konten, const MaskenSchluessel& schluessel, int16_t jahr,
                                                   int32_t ohneLfdNr) {
    std::array<vb::Currency, 3> summe{};
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    // The days before the booking's are kept by day and account, as in the
    // journal window: a save reads again only the days it touched.
    static Tagessummen tagessummen;
    for (size_t i = 0; i < konten.size(); ++i) {
        if (konten[i].isEmpty()) continue;
        Monatsbuchungsort ort;
        ort.konto = konten[i];
        // The month comes from the key's date but the year from jahr, so the two must fit
        // together.
        ort.monatsbeginn = vb::DateSerial(jahr, vb::Month(schluessel.belegdatum), 1);
        // Cuts off a time of day, leaving the whole day number.
        ort.datum = std::floor(schluessel.belegdatum);
        ort.belegnummer = schluessel.belegnummer.isNull() ? vb::Variant::Null() : vb::Variant(schluessel.belegnummer);
        ort.lfdNr = schluessel.lfdNr;
        ort.ohneLfdNr = ohneLfdNr;
        ort.direktverbindung = m.Direktverbindung;
        ort.ohneFruehereTage = true;
        try {
            // Two parts make up the sum: the earlier days of the month from tagessummen and the
            // booking's own day from the query. ohneFruehereTage must stay true, or the earlier
            // days would count twice.
            vb::Currency s = tagessummen.BisTag(db, ort);
            Abfrage a(db, MonatsbuchungenSql(ort));
            if (a.Naechste()) s += betragVon(a.Wert(0));
            // Set only after both reads have succeeded, so an error leaves zero and not half a
            // sum; the other accounts are still read.
            summe[i] = s;
        } catch (const vb::Fehler&) {
        }
    }
    return summe;
}

vb::Currency MonatsanteilErmitteln(const QString& konto, const MaskenSchluessel& schluessel, int16_t jahr,
                                   int32_t ohneLfdNr) {
    return MonatsanteileErmitteln({konto, QString(), QString()}, schluessel, jahr, ohneLfdNr)[0];
}

// Konto and Betrag are read from index 1 to 3, while Positionsbetrag counts positions from 0,
// hence r - 1. An account named in two roles gets both amounts.
vb::Currency Altbuchungsanteil(const QString& konto, const BuchungsWerte& alt) {
    vb::Currency a;
    for (int r = 1; r <= 3; ++r) {
        const vb::Variant& k = alt.Konto[static_cast<size_t>(r)];
        if (!k.istNull() && !k.istEmpty() && vb::CStr(k) == konto) a += Positionsbetrag(r - 1, alt.EA, alt.Betrag[static_cast<size_t>(r)]);
    }
    return a;
}

Saldenwerte SaldoVorUndNach(const QString& konto, const MaskenSchluessel& schluessel, int16_t jahr, int32_t ohneLfdNr,
                            vb::Currency betrag, const BuchungsWerte* alt, std::optional<vb::Currency> monatsanteil) {
    Saldenwerte w;
    // MonatswerteSaldo below takes no account and works on what this call has loaded, so the load
    // must come first. Without an account or its values the result stays zero with vorhanden
    // false.
    if (konto.isEmpty() || !KontoMonatswerteLaden(konto, jahr, false)) return w;
    w.vorhanden = true;
    const int16_t monat = static_cast<int16_t>(vb::Month(schluessel.belegdatum));
    // For a booking in March this sums months 0 to 2 and adds the March rows before the key; for
    // January only month 0 remains. A stored version in the same month is kept out through
    // ohneLfdNr, so only one from an earlier month needs the correction that follows.
    w.vorsaldo = MonatswerteSaldo(0, static_cast<int16_t>(monat - 1), true) +
                 (monatsanteil ? *monatsanteil : MonatsanteilErmitteln(konto, schluessel, jahr, ohneLfdNr));
    // The stored version of a changed booking of an earlier month is in the
    // month values summed above.
    if (alt && alt->Belegdatum && vb::Month(*alt->Belegdatum) < monat) w.vorsaldo -= Altbuchungsanteil(konto, *alt);
    w.neusaldo = w.vorsaldo + betrag;
    return w;
}

// Index 0 to 2 is Soll and 3 to 5 is Haben. A receipt of 119 gross, 100 net and 19 VAT fills z[0]
// with 119, z[4] with 100 and z[5] with 19; the other three stay empty.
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
