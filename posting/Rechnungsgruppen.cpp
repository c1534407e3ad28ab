/*
 * Sorts invoice lines into groups by VAT code: group 0 starts with the invoice totals and loses
 * whatever a line moves into its code's group, so gross and net over the groups keep adding up to
 * the invoice.
 */
#include "posting/Rechnungsgruppen.h"

Rechnungsgruppen RechnungsgruppenBilden(const std::vector<Rechnungsbuchungszeile>& zeilen,
                                        const std::vector<UStKuerzelEintrag>& liste, vb::Currency brutto, vb::Currency netto) {
    Rechnungsgruppen g;
    g.Gruppe[0].Brutto = brutto;
    g.Gruppe[0].Netto = netto;
    for (const Rechnungsbuchungszeile& z : zeilen) {
        const vb::Currency d = z.Brutto - z.Netto;
        // Lines without VAT or with a negative code stay in the rest, group 0.
        if (d.roh() == 0 || z.UStKuerzel < 0) continue;
        // liste.size() stands for "not found". The search ends after ten entries because Gruppe
        // has room for ten codes besides the rest.
        size_t k = liste.size();
        for (size_t i = 0; i < liste.size() && i < 10; ++i)
            if (liste[i].Nr == z.UStKuerzel) {
                k = i;
                break;
            }
        if (k == liste.size()) {
            g.OhneKuerzel.push_back(z.Zeile);
            continue;
        }
        // With totals 219 and 200, a line of 119 gross and 100 net on the first code gives group 1
        // the values 119, 100 and VAT 19, and leaves 100 and 100 in group 0.
        Rechnungsgruppe& r = g.Gruppe[k + 1];
        r.Brutto += z.Brutto;
        r.Netto += z.Netto;
        r.USt += d;
        r.UStKonto = liste[k].UStKonto;
        r.Prozent = liste[k].UStProzent;
        r.Zeilen.push_back(z.Zeile);
        g.Gruppe[0].Brutto -= z.Brutto;
        g.Gruppe[0].Netto -= z.Netto;
    }
    // A separate pass over all lines, so a line listed here may also be in a group or in
    // OhneKuerzel.
    for (const Rechnungsbuchungszeile& z : zeilen)
        if ((z.Brutto.roh() == 0) != (z.Netto.roh() == 0)) g.Einseitig.push_back(z.Zeile);
    return g;
}
