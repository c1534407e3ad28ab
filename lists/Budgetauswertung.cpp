// The budget evaluation (709): per account the budget of a month range
// against the balance of the same months, with the rest and its share; as
// a two-year comparison budget and balance of the year and the year before.

#include <QColor>
#include <cmath>
#include <optional>

#include "core/Mandant.h"
#include "framework/GridAllgemein.h"
#include "lists/Arrayauswertung.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"

using vb::Currency;
using vb::Variant;

namespace {

struct Jahreswerte {
    Currency Jahresbudget, Periodenbudget, Periodensaldo;
};

// One year of the account; all 0 when it has no Kontenwerte row.
Jahreswerte laden(const QString& konto, int16_t jahr, int16_t von, int16_t bis, bool sollMinusHaben) {
    Jahreswerte w;
    if (!KontoMonatswerteLaden(konto, jahr, true)) return w;
    w.Periodensaldo = MonatswerteSaldo(von, bis, sollMinusHaben);
    w.Periodenbudget = BudgetSumme(von, bis);
    w.Jahresbudget = Monatswerte[0][2];
    return w;
}

// The budget of the range: the annual budget for all twelve months, else
// the monthly budgets, else the months' share of the annual budget.
Currency bereichsbudget(const Jahreswerte& w, int monate) {
    if (monate == 12) return w.Jahresbudget;
    if (w.Periodenbudget != Currency()) return w.Periodenbudget;
    return Currency::ausDouble(w.Jahresbudget.toDouble() / 12.0 * monate);
}

// Rest over budget; 1 or -1 by the rest's sign when there is no budget,
// nothing when both are 0.
std::optional<double> anteil(Currency rest, Currency budget) {
    if (budget > Currency()) return rest.toDouble() / budget.toDouble();
    if (budget < Currency()) return rest.toDouble() / -budget.toDouble();
    if (rest > Currency()) return 1.0;
    if (rest < Currency()) return -1.0;
    return std::nullopt;
}

class Budget : public Kontenauswertung {
public:
    void vorbereiten(Arrayauswertung& a) override {
        m_zweiJahre = a.fenster.Jahresvergleich();
        // separate report defaults for both forms
        a.liste.Druckname = m_zweiJahre ? QStringLiteral("2Jahres") + QStringLiteral("Budget") : QStringLiteral("Budget");
        a.TDBGrid2.setHeadLines(m_zweiJahre ? 2 : 1);
    }

    void tabelleEinrichten(Arrayauswertung& a) override {
        kontentabelle(a, m_zweiJahre ? -1 : 6);
        const QString y = QString::number(a.liste.Listenjahr), vorjahr = QString::number(a.liste.Listenjahr - 1);
        if (m_zweiJahre) {
            a.titelSetzen(3, QStringLiteral("Budget\r\n") + y, QStringLiteral("Budget_Jahr"));
            a.titelSetzen(4, QStringLiteral("Saldo\r\n") + y, QStringLiteral("Saldo_Jahr"));
            a.titelSetzen(5, QStringLiteral("Budget\r\n") + vorjahr, QStringLiteral("Budget_Vorjahr"));
            a.titelSetzen(6, QStringLiteral("Saldo\r\n") + vorjahr, QStringLiteral("Saldo_Vorjahr"));
        } else {
            a.titelSetzen(3, QStringLiteral("Budget"), QString());
            a.titelSetzen(4, QStringLiteral("Saldo"), QString());
            a.titelSetzen(5, QStringLiteral("Rest"), QString());
            a.titelSetzen(6, QStringLiteral("Rest-Prozent"), QString());
        }
    }

    void zeile(Arrayauswertung& a, const dao::Recordset& rs) override {
        const QString art = vb::alsText(rs.Wert(QStringLiteral("Kontoart"))).value_or(QString());
        const QString konto = vb::alsText(rs.Wert(QStringLiteral("KontoNr"))).value_or(QString());
        // revenue and output VAT show their credit surplus as a positive balance
        const bool sollMinusHaben = art != QLatin1String("E") && art != QLatin1String("M");
        const int16_t y = a.liste.Listenjahr;
        const Jahreswerte jahr = laden(konto, y, m_von, m_bis, sollMinusHaben);
        // the year before on its own: accounts with figures only then stay in the comparison
        const Jahreswerte vorjahr =
            m_zweiJahre ? laden(konto, static_cast<int16_t>(y - 1), m_von, m_bis, sollMinusHaben) : Jahreswerte{};

        if (jahr.Jahresbudget == Currency() && vorjahr.Jahresbudget == Currency()) return;
        if (m_ohneNull && jahr.Periodensaldo == Currency() && vorjahr.Periodensaldo == Currency()) return;

        const long z = Kontenzeile(a, rs);
        ui::TabellenArray& t = a.tabelle();
        const int monate = m_bis - m_von + 1;
        const Currency budget = bereichsbudget(jahr, monate);
        t.SetValue(z, 3, Variant(budget));
        t.SetValue(z, 4, Variant(jahr.Periodensaldo));
        if (m_zweiJahre) {
            t.SetValue(z, 5, Variant(bereichsbudget(vorjahr, monate)));
            t.SetValue(z, 6, Variant(vorjahr.Periodensaldo));
        } else {
            const Currency rest = budget - jahr.Periodensaldo;
            t.SetValue(z, 5, Variant(rest));
            if (const std::optional<double> q = anteil(rest, budget)) t.SetValue(z, 6, Variant(*q));
        }
    }

    void abschluss(Arrayauswertung& a) override {
        ui::TabellenArray& t = a.tabelle();
        SpaltenSummenArray(t, a.TDBGrid2, false);
        ui::Column* fuss = a.TDBGrid2.Columns().Item(6);
        if (!fuss) return;
        if (m_zweiJahre) {
            fuss->setFooterStyle(QStringLiteral("Footing"));
            return;
        }
        // the share of the totals, not the sum of the rows' shares
        const std::optional<double> q = anteil(Spaltensumme(t, 5), Spaltensumme(t, 3));
        fuss->setFooterText(q ? Prozentfuss(*fuss, *q) : QString());
        const bool plus = vb::Val(Variant(fuss->FooterText())) >= 0;
        ui::Style& stil = a.TDBGrid2.Styles().Add(plus ? QStringLiteral("FussPlus") : QStringLiteral("FussMinus"));
        stil.Parent = QStringLiteral("Footing");
        stil.BackColor = plus ? QColor(0, 255, 0) : QColor(255, 0, 0);
        fuss->setFooterStyle(stil.Name);
    }

    QString titel(const Arrayauswertung& a) const override {
        return QStringLiteral("Budgetauswertung Jahr ") + QString::number(a.liste.Listenjahr);
    }

    void wrapper(Arrayauswertung& a, const QString& titel) override {
        a.Wrapper().theGrid(&a.TDBGrid2, QStringLiteral("Budget"), QString(), titel, QStringLiteral("Ermittelte Werte"),
                            true, true, false);
    }

private:
    bool m_zweiJahre = false;
};

}  // namespace

std::unique_ptr<Auswertungsart> Budgetauswertung() { return std::make_unique<Budget>(); }
