#include "entry/MaskenSalden.h"

#include <QStringList>
#include <algorithm>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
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

}  // namespace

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

QString MonatsanteilSql(const Monatskonten& konten, const MaskenSchluessel& schluessel, int16_t jahr, int32_t ohneLfdNr,
                        bool direktverbindung, bool splittzeilen) {
    const int monat = vb::Month(schluessel.belegdatum);
    const QString t = splittzeilen ? QStringLiteral("Journal.") : QString();
    // The month's rows before the key, read along the date index.
    QString bereich = t + QStringLiteral("Belegdatum BETWEEN ") + SqlDatum(vb::Variant::Datum(vb::DateSerial(jahr, monat, 1))) +
                      QStringLiteral(" AND ") + SqlDatum(vb::Variant::Datum(schluessel.belegdatum)) + QStringLiteral(" AND ") +
                      MaskenVorherBedingung(schluessel, splittzeilen ? QStringLiteral("Journal") : QString());
    if (ohneLfdNr != 0) bereich += QStringLiteral(" AND ") + t + QStringLiteral("LfdNr <> ") + QString::number(ohneLfdNr);
    QStringList summen;
    for (size_t i = 0; i < konten.size(); ++i) {
        const QString name = QStringLiteral(" AS Summe") + QString::number(i);
        if (konten[i].isEmpty()) {
            summen << QStringLiteral("0") + name;
            continue;
        }
        const QString k = SqlText(konten[i]);
        if (splittzeilen) {
            summen << QStringLiteral("Sum(IIF(Splittbuchungen.KontoNr = ") + k +
                          QStringLiteral(", IIF(ISNULL(Splittbuchungen.Soll), 0, Splittbuchungen.Soll) - "
                                         "IIF(ISNULL(Splittbuchungen.Haben), 0, Splittbuchungen.Haben), 0))") + name;
            continue;
        }
        // Every role the account has in a row counts, as posting books each.
        const auto rolle = [&k](const char* feld, const char* betrag, bool sollBeiAusgabe) {
            const QString b = QStringLiteral("IIF(ISNULL(") + QLatin1String(betrag) + QStringLiteral("), 0, ") + QLatin1String(betrag) + u')';
            return QStringLiteral("IIF(") + QLatin1String(feld) + QStringLiteral(" = ") + k + QStringLiteral(", IIF(EA, ") +
                   (sollBeiAusgabe ? b : u'-' + b) + QStringLiteral(", ") + (sollBeiAusgabe ? u'-' + b : b) + QStringLiteral("), 0)");
        };
        summen << QStringLiteral("Sum(") + rolle("Ausgangskonto", "Brutto", false) + QStringLiteral(" + ") +
                      rolle("Gegenkonto", "Netto", true) + QStringLiteral(" + ") + rolle("UStKonto", "UStBetrag", true) + u')' + name;
    }
    if (splittzeilen)
        return QStringLiteral("SELECT ") + summen.join(QStringLiteral(", ")) +
               QStringLiteral(" FROM Journal INNER JOIN Splittbuchungen ON Journal.LfdNr = Splittbuchungen.LfdNr "
                              "WHERE Journal.Splittbuchung = True AND ") + bereich;
    QString sql = QStringLiteral("SELECT ") + summen.join(QStringLiteral(", ")) + QStringLiteral(" FROM Journal WHERE ") + bereich;
    // Under the link a split booking counts by its split lines only.
    if (direktverbindung) sql += QStringLiteral(" AND IIF(Splittbuchung, False, True)");
    return sql;
}

std::array<vb::Currency, 3> MonatsanteileErmitteln(const Monatskonten& konten, const MaskenSchluessel& schluessel, int16_t jahr,
                                                   int32_t ohneLfdNr) {
    std::array<vb::Currency, 3> summe{};
    if (std::all_of(konten.begin(), konten.end(), [](const QString& k) { return k.isEmpty(); })) return summe;
    MandantZustand& m = AktiverMandant();
    dao::Database& db = m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    for (bool splitt : {false, true}) {
        if (splitt && !m.Direktverbindung) break;
        try {
            dao::Recordset rs = db.OpenRecordset(MonatsanteilSql(konten, schluessel, jahr, ohneLfdNr, m.Direktverbindung, splitt),
                                                 dao::dbOpenSnapshot);
            if (rs.Eof()) continue;
            for (size_t i = 0; i < summe.size(); ++i) summe[i] += betragVon(rs.Wert(QStringLiteral("Summe") + QString::number(i)));
        } catch (const vb::Fehler&) {
        }
    }
    return summe;
}

vb::Currency MonatsanteilErmitteln(const QString& konto, const MaskenSchluessel& schluessel, int16_t jahr,
                                   int32_t ohneLfdNr) {
    return MonatsanteileErmitteln({konto, QString(), QString()}, schluessel, jahr, ohneLfdNr)[0];
}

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
    if (konto.isEmpty() || !KontoMonatswerteLaden(konto, jahr, false)) return w;
    w.vorhanden = true;
    const int16_t monat = static_cast<int16_t>(vb::Month(schluessel.belegdatum));
    w.vorsaldo = MonatswerteSaldo(0, static_cast<int16_t>(monat - 1), true) +
                 (monatsanteil ? *monatsanteil : MonatsanteilErmitteln(konto, schluessel, jahr, ohneLfdNr));
    // The stored version of a changed booking of an earlier month is in the
    // month values summed above.
    if (alt && alt->Belegdatum && vb::Month(*alt->Belegdatum) < monat) w.vorsaldo -= Altbuchungsanteil(konto, *alt);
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
