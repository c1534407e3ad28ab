// The due standing bookings (802): every unbooked entry of the schedule of
// a standing-booking template in a date range of the booking year, as the
// booking it becomes, numbered from a start voucher number. The window's
// booking command books the rows from the table.

#include <QColor>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Zeitraum.h"
#include "framework/GridAllgemein.h"
#include "lists/Arrayauswertung.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/KontenSql.h"

using vb::Variant;

namespace {

constexpr long Spalten = 18;  // 0..15 as the booking command reads them, 16 Monat, 17 Tag

// The width comes from the Journal table's own definition, so the numbers given out fit the field
// they are booked into. A size of 0 or below, or a vb::Fehler while reading it, leads to the
// fallback of 5.
int belegnummerGroesse() {
    try {
        const int n = static_cast<int>(
            BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Belegnummer")).Size());
        if (n > 0) return n;
    } catch (const vb::Fehler&) {
    }
    return 5;
}

// The due day brought into its month: a day beyond the month's end is its
// last day (so that an entry of February is dated in February), at least the 1st.
QString tagImMonat(int16_t jahr) {
    // Day 0 of the following month is the last day of Monat, and for December DateSerial carries
    // month 13 into the next January. With Monat 2 in 2023 the expression gives 28, so a Tag of 31
    // becomes 28 and a Tag of 0 becomes 1.
    const QString letzter = QStringLiteral("Day(DateSerial(") + QString::number(jahr) + QStringLiteral(", Monat + 1, 0))");
    return QStringLiteral("IIf(Tag < 1, 1, IIf(Tag > ") + letzter + QStringLiteral(", ") + letzter +
           QStringLiteral(", Tag))");
}

// The same clamping as in tagImMonat, done here for the date in the table; the two must agree, or
// the rows would be sorted and bounded by other days than they show. Year and month are read back
// from the first of the month, so a month past 12 is measured by the month it rolls into.
double faelligkeit(int jahr, int monat, int tag) {
    const double erster = vb::DateSerial(jahr, monat, 1);
    const int j = vb::Year(erster), m = vb::Month(erster);
    return vb::DateSerial(j, m, std::clamp(tag, 1, vb::TageImMonat(j, m)));
}

// The (Monat, Tag) bound of a date field: entries from it on (ab) or up to it.
QString grenze(const Variant& datum, bool ab, const QString& tag) {
    const std::optional<double> d = vb::alsDatum(datum);
    if (datum.istNull() || datum.istEmpty() || !d) return {};
    // Only month and day of the entered date count, its year is ignored. The month goes through
    // GeschaeftsmonatErmitteln before it is compared with Monat.
    const QString m = QString::number(GeschaeftsmonatErmitteln(static_cast<int16_t>(vb::Month(*d))));
    const QString t = QString::number(vb::Day(*d));
    // For month 3 and day 15 the lower bound reads (Monat > 3 OR (Monat = 3 AND day >= 15)). The
    // day compared is the clamped one, so an entry for the 31st of February still falls within an
    // upper bound of 28 February in a common year.
    return ab ? QStringLiteral("(Monat > ") + m + QStringLiteral(" OR (Monat = ") + m + QStringLiteral(" AND ") + tag +
                    QStringLiteral(" >= ") + t + QStringLiteral("))")
              : QStringLiteral("(Monat < ") + m + QStringLiteral(" OR (Monat = ") + m + QStringLiteral(" AND ") + tag +
                    QStringLiteral(" <= ") + t + QStringLiteral("))");
}

// The steps depend on each other: abfrage sets the year that zeile dates its rows with,
// tabelleEinrichten must have sized the table before rows are added, and abschluss numbers the
// rows once they are complete.
class Dauerbuchungen : public Auswertungsart {
public:
    void spalten(Arrayauswertung& a) override {
        const auto& f = AktiverMandant().Zahlenformate;
        a.spalteAnlegen(QStringLiteral("Belegdatum"), QStringLiteral("Datum"), 0.12, ui::dbgLeft, false);
        a.spalteAnlegen(QStringLiteral("BelegNr"), QStringLiteral("BelegNr"), 0.08, ui::dbgLeft, false);
        a.spalteAnlegen(QStringLiteral("Text"), QStringLiteral("Text"), 0.20, ui::dbgLeft, false);
        a.spalteAnlegen(QStringLiteral("Soll\r\nKto"), QStringLiteral("Konto S"), 0.06, ui::dbgRight, false);
        a.spalteAnlegen(QStringLiteral("Soll"), QStringLiteral("Soll"), 0.12, ui::dbgRight, false).setNumberFormat(f[0]);
        a.spalteAnlegen(QStringLiteral("Haben\r\nKto"), QStringLiteral("Konto H"), 0.06, ui::dbgRight, false);
        a.spalteAnlegen(QStringLiteral("Haben"), QStringLiteral("Haben"), 0.12, ui::dbgRight, false).setNumberFormat(f[0]);
        a.spalteAnlegen(QStringLiteral("USt\r\nKto"), QStringLiteral("UStKto"), 0.06, ui::dbgRight, false);
        a.spalteAnlegen(QStringLiteral("USt"), QStringLiteral("USt"), 0.01, ui::dbgRight, false).setNumberFormat(f[0]);
        a.TDBGrid2.setHeadLines(2);
        ui::Style& titel = a.TDBGrid2.Styles().Add(QStringLiteral("Caption"));
        titel.BackColor = QColor(0, 128, 128);
        titel.ForeColor = QColor(255, 255, 255);
    }

    void abfrage(Arrayauswertung& a) override {
        Listenauswahl& l = a.liste;
        const int16_t jahr = AktiverMandant().AktuellesBuchungsjahr;
        const QString tag = tagImMonat(jahr);
        l.Grundabfrage = QStringLiteral(
            "SELECT * FROM Buchungsvorlagen INNER JOIN Dauerbuchungen ON Buchungsvorlagen.Nr = Dauerbuchungen.VorlagenNr");
        // Brutto is tested for null and for amounts up to 0 first, so such a template is left out
        // whatever its accounts are. A blank or null account on either side excludes it as well.
        l.Auswahlbedingung = QStringLiteral(
            "(Dauerbuchung AND NOT Status) AND (IIF(ISNULL(Brutto) OR Brutto <= 0, FALSE, TRIM(Ausgangskonto)>'' AND "
            "TRIM(Gegenkonto)>''))");
        const QString von = grenze(a.fenster.VonBisDatum(0), true, tag);
        const QString bis = grenze(a.fenster.VonBisDatum(1), false, tag);
        if (!von.isEmpty()) l.Auswahlbedingung += QStringLiteral(" AND ") + von;
        if (!bis.isEmpty()) l.Auswahlbedingung += QStringLiteral(" AND ") + bis;
        a.fenster.NummernbereichAnfuegen(l.Auswahlbedingung);
        // belegnummernVergeben numbers the rows in the order they arrive, so this sort makes the
        // voucher numbers rise with the due date, and with Nr within one day.
        l.Sortierfeld = QStringLiteral("DateSerial(") + QString::number(jahr) + QStringLiteral(", Monat, ") + tag +
                        QStringLiteral("), Nr");
        m_jahr = jahr;
    }

    void tabelleEinrichten(Arrayauswertung& a) override {
        ui::TabellenArray& t = a.tabelle();
        t.ReDim(1, 0, 0, Spalten - 1);
        // One type per column in table order; a column added to Spalten needs its entry here and
        // its value in zeile.
        const int typen[Spalten] = {ui::XTYPE_DATE,     ui::XTYPE_DEFAULT,  ui::XTYPE_STRINGCASELESS, ui::XTYPE_DEFAULT,
                                    ui::XTYPE_CURRENCY, ui::XTYPE_DEFAULT,  ui::XTYPE_CURRENCY,       ui::XTYPE_DEFAULT,
                                    ui::XTYPE_CURRENCY, ui::XTYPE_NUMBER,   ui::XTYPE_NUMBER,         ui::XTYPE_STRING,
                                    ui::XTYPE_BOOLEAN,  ui::XTYPE_BOOLEAN,  ui::XTYPE_CURRENCY,       ui::XTYPE_NUMBER,
                                    ui::XTYPE_NUMBER,   ui::XTYPE_NUMBER};
        for (long c = 0; c < Spalten; ++c) t.SetDefaultColumnType(c, typen[c]);
    }

    void zeile(Arrayauswertung& a, const dao::Recordset& rs) override {
        const long z = a.zeileAnfuegen(Spalten);
        ui::TabellenArray& t = a.tabelle();
        const Variant monat = rs.Wert(QStringLiteral("Monat")), tag = rs.Wert(QStringLiteral("Tag"));
        // The entry's own month and day are kept beside the date because clamping loses them: for
        // a Tag of 31 in February 2023, column 0 holds 28 February while column 17 still holds 31.
        t.SetValue(z, 16, monat);
        t.SetValue(z, 17, tag);
        t.SetValue(z, 0, Variant::Datum(faelligkeit(m_jahr, vb::CInt(monat), vb::CInt(tag))));
        t.SetValue(z, 2, rs.Wert(QStringLiteral("Buchungstext")));
        const Variant ea = rs.Wert(QStringLiteral("EA"));
        const bool zahlung = !ea.istNull() && vb::CBool(ea);
        const Variant ausgang = rs.Wert(QStringLiteral("Ausgangskonto")), gegen = rs.Wert(QStringLiteral("Gegenkonto"));
        const Variant brutto = rs.Wert(QStringLiteral("Brutto")), netto = rs.Wert(QStringLiteral("Netto"));
        // the sides as the posting books them: a payment credits the Ausgangskonto
        t.SetValue(z, 3, zahlung ? gegen : ausgang);
        // With Brutto 119 and Netto 100, a payment shows 100 in Soll and 119 in Haben, any other
        // booking 119 in Soll and 100 in Haben.
        t.SetValue(z, 4, zahlung ? netto : brutto);
        t.SetValue(z, 5, zahlung ? ausgang : gegen);
        t.SetValue(z, 6, zahlung ? brutto : netto);
        t.SetValue(z, 7, rs.Wert(QStringLiteral("UStKonto")));
        t.SetValue(z, 8, rs.Wert(QStringLiteral("UStBetrag")));
        t.SetValue(z, 9, rs.Wert(QStringLiteral("Nr")));
        t.SetValue(z, 10, rs.Wert(QStringLiteral("Kostenstelle")));
        t.SetValue(z, 11, rs.Wert(QStringLiteral("Rechenart")));
        t.SetValue(z, 12, Variant(zahlung));
        t.SetValue(z, 13, Variant(false));
        t.SetValue(z, 14, rs.Wert(QStringLiteral("UStProzent")));
    }

    void abschluss(Arrayauswertung& a) override {
        ui::TabellenArray& t = a.tabelle();
        SpaltenSummenArray(t, a.TDBGrid2, false);
        const QString start = a.fenster.StartbelegNr();
        // Without a start number column 1 stays unset, since zeile leaves it to this step. The row
        // count guards belegnummernVergeben, which writes the first row without looking whether
        // there is one.
        if (start.isEmpty() || t.Count(1) == 0) return;
        belegnummernVergeben(t, start);
    }

    QString titel(const Arrayauswertung& a) const override {
        return a.liste.Listenname + u' ' + QString::number(a.liste.Listenjahr);
    }

    void wrapper(Arrayauswertung& a, const QString&) override {
        a.Wrapper().theGrid(&a.TDBGrid2, a.liste.Listenname, QString(), a.liste.Listenname,
                            QStringLiteral("Ermittelte Buchungen"), false, false, false);
    }

    bool filterzeile() const override { return false; }

private:
    // Consecutive numbers within the size of Belegnummer; where the next one
    // would not fit, the rows from there stay without one.
    static void belegnummernVergeben(ui::TabellenArray& t, const QString& start) {
        const int groesse = belegnummerGroesse();
        const long erste = t.LowerBound(1);
        if (start.size() > groesse) {
            ui::MsgBox(QStringLiteral("Die Start-Belegnummer \"") + start + QStringLiteral("\" ist länger als die ") +
                           QString::number(groesse) + QStringLiteral(" Zeichen einer Belegnummer.\rDie Buchungen bleiben ohne Belegnummer."),
                       ui::vbExclamation);
            return;
        }
        Variant wert(start);
        t.SetValue(erste, 1, wert);
        for (long z = erste + 1; z <= t.UpperBound(1); ++z) {
            // Kept before counting because WertHochzaehlen changes wert in place, and the message
            // names the last number that fitted.
            const QString vorher = vb::CStr(wert);
            bool ueberlauf = false;
            WertHochzaehlen(wert, groesse, &ueberlauf);
            // With a size of 5, a start of 99998 and four rows, the first two get 99998 and 99999;
            // 100000 has six characters, so the message names row 3, and rows 3 and 4 stay without
            // a number.
            if (ueberlauf) {
                ui::MsgBox(QStringLiteral("Nach der Belegnummer \"") + vorher +
                               QStringLiteral("\" passt die nächste Nummer nicht mehr in die ") +
                               QString::number(groesse) + QStringLiteral(" Zeichen einer Belegnummer.\rDie Buchungen ab Zeile ") +
                               QString::number(z - erste + 1) + QStringLiteral(" bleiben ohne Belegnummer."),
                           ui::vbExclamation);
                return;
            }
            t.SetValue(z, 1, wert);
        }
    }

    int16_t m_jahr = 0;
};

}  // namespace

std::unique_ptr<Auswertungsart> Dauerbuchungsliste() { return std::make_unique<Dauerbuchungen>(); }
