// The forecast (912): per expense and revenue account the balance of a
// month range, extrapolated to the year, the average yearly change over
// earlier years and from both the value expected for the next year.

#include <vector>

#include "core/Mandant.h"
#include "framework/GridAllgemein.h"
#include "lists/Arrayauswertung.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"

using vb::Currency;
using vb::Variant;

namespace {

// Fills columns 3 to 6 per account: forecast, yearly change, extrapolation and current balance.
// abfrage has to run before the rows because zeile reads the number of years it stores. Month
// range and the zero-account switch come from the base class.
class Prognose : public Kontenauswertung {
public:
    void spalten(Arrayauswertung& a) override {
        Kontenauswertung::spalten(a);
        // The titles set in tabelleEinrichten hold a line break and need two heading lines.
        a.TDBGrid2.setHeadLines(2);
    }

    void abfrage(Arrayauswertung& a) override {
        a.kontenabfrage();
        // Set to 0 before reading, so an empty, non-numeric or too large input means no earlier
        // years, and the forecast equals the extrapolation.
        m_jahre = 0;
        try {
            const Variant n = a.fenster.AnzJahre();
            if (!n.istNull() && !n.istEmpty() && vb::IsNumeric(n)) m_jahre = vb::CInt(n);
        } catch (const vb::Fehler&) {
        }
    }

    void tabelleEinrichten(Arrayauswertung& a) override {
        kontentabelle(a, 4);
        const int16_t y = a.liste.Listenjahr;
        a.titelSetzen(3, QStringLiteral("Prognose\r\n") + QString::number(y + 1), QStringLiteral("Prognose_Wert"));
        a.titelSetzen(4, QStringLiteral("Prognose\r\nin %"), QStringLiteral("Prognose__"));
        a.titelSetzen(5, QStringLiteral("Hochrechnung\r\n") + QString::number(y), QStringLiteral("Hochrechnung"));
        a.titelSetzen(6, QStringLiteral("Aktuelles Jahr\r\n") + QString::number(y), QStringLiteral("Aktuelles_Jahr"));
    }

    void zeile(Arrayauswertung& a, const dao::Recordset& rs) override {
        const QString art = vb::alsText(rs.Wert(QStringLiteral("Kontoart"))).value_or(QString());
        const QString konto = vb::alsText(rs.Wert(QStringLiteral("KontoNr"))).value_or(QString());
        // normal revenue and normal expense both positive
        const bool sollMinusHaben = art != QLatin1String("E");
        const int16_t y = a.liste.Listenjahr;

        // MonatswerteSaldo takes no account, it works on what KontoMonatswerteLaden loaded last,
        // so load and balance must stay together. Without values the balance stays 0.
        Currency aktuell;
        if (KontoMonatswerteLaden(konto, y, false)) aktuell = MonatswerteSaldo(m_von, m_bis, sollMinusHaben);
        // Must come before Kontenzeile so that a left-out account takes up no row. Only the chosen
        // months count here, not earlier years.
        if (m_ohneNull && aktuell == Currency()) return;
        const long z = Kontenzeile(a, rs);
        ui::TabellenArray& t = a.tabelle();
        t.SetValue(z, 6, Variant(aktuell));

        // March to August is 6 months, so 3000 becomes 3000 / 6 * 12 = 6000. A full year is taken
        // over as it is and avoids rounding through double. The range must not be reversed.
        const int monate = m_bis - m_von + 1;
        const Currency hochrechnung =
            monate == 12 ? aktuell : Currency::ausDouble(aktuell.toDouble() / monate * 12.0);
        t.SetValue(z, 5, Variant(hochrechnung));
        Currency prognose = hochrechnung, rate;

        if (m_jahre > 0) {
            // Index 0 is the extrapolated list year, index k the full year y - k. A year that
            // cannot be loaded stays 0.
            std::vector<Currency> jahreswert(static_cast<size_t>(m_jahre) + 1);
            jahreswert[0] = hochrechnung;
            for (int k = 1; k <= m_jahre; ++k)
                if (KontoMonatswerteLaden(konto, static_cast<int16_t>(y - k), false))
                    jahreswert[size_t(k)] = MonatswerteSaldo(1, 12, sollMinusHaben);
            double s = 0;
            int anzahl = m_jahre;
            // Each step compares a year with the one before it. With 1000, 1100 and an
            // extrapolation of 1210 both steps give 10, the average is 10 percent and the forecast
            // 1210 + 121 = 1331.
            for (int k = m_jahre; k >= 1; --k) {
                const Currency w = jahreswert[size_t(k)];
                if (w == Currency()) {
                    --anzahl;  // a year without values is left out of the average
                    continue;
                }
                // the divisor keeps its sign
                s += ((jahreswert[size_t(k) - 1] - w) * int64_t(100)).toDouble() / w.toDouble();
            }
            // With no usable earlier year the rate stays 0 and the forecast stays at the
            // extrapolation, which also avoids dividing by 0.
            if (anzahl > 0) {
                s /= anzahl;
                // The rate is kept as a fraction, 0.1 for 10 percent. An average of 3.3333 percent
                // is cut to 0.0333 here, which on 10000 would give 333.00 instead of 333.33.
                rate = Currency::ausDouble(s / 100.0);
                // from the average itself, not from the four-decimal rate
                prognose = hochrechnung + Currency::ausDouble(hochrechnung.toDouble() * s / 100.0);
            }
        }
        t.SetValue(z, 3, Variant(prognose));
        t.SetValue(z, 4, Variant(rate));
    }

    void abschluss(Arrayauswertung& a) override {
        ui::TabellenArray& t = a.tabelle();
        // Has to come first: it writes the column footers, and the one of column 4 is replaced
        // below because added percentages say nothing. Totals of 5000 extrapolated and 5500
        // forecast give 0.1; an extrapolation total of 0 leaves the footer blank.
        SpaltenSummenArray(t, a.TDBGrid2, false);
        // The growth of the totals: forecast total against extrapolation total.
        ui::Column* fuss = a.TDBGrid2.Columns().Item(4);
        if (!fuss) return;
        const Currency hochrechnung = Spaltensumme(t, 5), prognose = Spaltensumme(t, 3);
        fuss->setFooterText(hochrechnung == Currency()
                                ? QString()
                                : Prozentfuss(*fuss, (prognose - hochrechnung).toDouble() / hochrechnung.toDouble()));
    }

    QString titel(const Arrayauswertung& a) const override {
        return QStringLiteral("Prognose Jahr ") + QString::number(a.liste.Listenjahr);
    }

    void wrapper(Arrayauswertung& a, const QString& titel) override {
        a.Wrapper().theGrid(&a.TDBGrid2, QStringLiteral("Prognose"), QString(), titel,
                            QStringLiteral("Ermittelte Werte"), true, true, false);
    }

private:
    // Number of earlier years to average over; 0 or less means none.
    int m_jahre = 0;
};

}  // namespace

std::unique_ptr<Auswertungsart> Prognoseauswertung() { return std::make_unique<Prognose>(); }
