/*
 * Works out an article's net price from the gross one, or the reverse, and writes both back for a
 * whole query. ArtikelpreisBerechnen does the sums for one article without touching the database.
 * ArtikelpreiseNeuBerechnen calls it for each record inside one transaction and counts the
 * outcome, which PreisberechnungMeldung turns into text.
 */
#include "masterdata/Artikelpreise.h"

#include "core/Mandant.h"
#include "core/Waehrung.h"
#include "platform/dao/SqlLauf.h"
#include "platform/vb/Konvertierung.h"
#include "posting/UStKuerzel.h"

namespace {

// A value that cannot be converted counts as 0 too, so a bad price never stops the calculation.
vb::Currency betrag(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    try {
        return vb::CCur(v);
    } catch (const vb::Fehler&) {
        return {};
    }
}

vb::Currency runden(double wert) {
    return BetragRundenNachkomma(vb::Variant(wert), AktiverMandant().EinzelpreisNachkomma);
}

}  // namespace

Artikelpreis ArtikelpreisBerechnen(const vb::Variant& brutto, const vb::Variant& netto, const vb::Variant& ustKuerzel,
                                   bool bruttoZuNetto) {
    double satz = 0;
    int16_t code = 0;
    try {
        // An unreadable or too large code leaves 0, and code 0 is looked up like any other.
        if (!ustKuerzel.istNull() && !ustKuerzel.istEmpty()) code = vb::CInt(ustKuerzel);
    } catch (const vb::Fehler&) {
    }
    if (const UStKuerzelEintrag* e = UStKuerzelSuchen(code)) satz = e->UStProzent.toDouble();
    Artikelpreis p{betrag(brutto), betrag(netto)};
    // Without tax the source price is copied as it stands, without rounding.
    if (satz == 0) {
        if (bruttoZuNetto) {
            p.Netto = p.Brutto;
        } else {
            p.Brutto = p.Netto;
        }
        return p;
    }
    if (bruttoZuNetto) {
        // The tax is rounded before it is subtracted, so that net and tax add up to the gross
        // price. With 19 percent and two decimals, 10.00 gross holds 1.5966 tax, rounded 1.60,
        // which leaves 8.40 net.
        const vb::Currency ust = runden(p.Brutto.toDouble() / (100 + satz) * satz);
        p.Netto = runden((p.Brutto - ust).toDouble());
    } else {
        const vb::Currency ust = runden(p.Netto.toDouble() * satz / 100);
        p.Brutto = runden((p.Netto + ust).toDouble());
    }
    return p;
}

Preisberechnungsergebnis ArtikelpreiseNeuBerechnen(const dao::Recordset& abfrage, bool bruttoZuNetto) {
    Preisberechnungsergebnis e;
    dao::Workspace& ws = AktiverMandant().Arbeitsbereich;
    try {
        // The clone has its own position, so the caller's recordset stays on its record.
        dao::Recordset rs = abfrage.Clone();
        dao::SchreibendBeginnen(ws);
        try {
            // MoveFirst raises an error on an empty recordset.
            if (!(rs.Bof() && rs.Eof())) {
                rs.MoveFirst();
                while (!rs.Eof()) {
                    try {
                        const Artikelpreis p =
                            ArtikelpreisBerechnen(rs.Wert(QStringLiteral("Brutto")), rs.Wert(QStringLiteral("Netto")),
                                                  rs.Wert(QStringLiteral("UStKuerzel")), bruttoZuNetto);
                        rs.Edit();
                        rs.SetzeWert(QStringLiteral("Brutto"), vb::Variant(p.Brutto));
                        rs.SetzeWert(QStringLiteral("Netto"), vb::Variant(p.Netto));
                        rs.Update();
                        ++e.Berechnet;
                    } catch (const vb::Fehler&) {
                        // Another station holds the article: it keeps its prices.
                        try {
                            // A failure after Edit leaves the record in edit mode, which must end
                            // before the next one; CancelUpdate without an open edit would itself
                            // be an error.
                            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
                        } catch (const vb::Fehler&) {
                        }
                        ++e.Uebersprungen;
                    }
                    rs.MoveNext();
                }
            }
            ws.CommitTrans();
        } catch (...) {
            // Reached by errors outside the single article, such as a failed MoveNext or commit.
            ws.Rollback();
            throw;
        }
        rs.Close();
    } catch (const vb::Fehler& f) {
        e.Fehlgeschlagen = true;
        e.Fehlertext = QStringLiteral("Nr: ") + QString::number(f.Nummer()) + QStringLiteral("\rBeschreibung: ") +
                       f.Beschreibung();
        // Articles counted before a rollback were not changed after all.
        e.Berechnet = 0;
    }
    return e;
}

QString PreisberechnungMeldung(const Preisberechnungsergebnis& e) {
    if (e.Fehlgeschlagen)
        return QStringLiteral("Die Preise konnten nicht neu berechnet werden. Es wurde nichts geändert.\r\r") +
               e.Fehlertext;
    QString t = QStringLiteral("Die Preisberechnung ist abgeschlossen.\r\rNeu berechnete Artikel: ") +
                QString::number(e.Berechnet);
    if (e.Uebersprungen > 0)
        t += QStringLiteral("\rÜbersprungene Artikel (an einem anderen Arbeitsplatz in Bearbeitung): ") +
             QString::number(e.Uebersprungen);
    return t;
}
