/*
 * Turns a click on a column heading into a sort field and direction. The field is checked against
 * the open recordset and made fit for a sort expression; only then are the caller's sort state and
 * the headings changed, so a refused click leaves both as they were.
 */
#include "framework/Listensortierung.h"

#include "framework/GridAllgemein.h"
#include "platform/vb/Textvergleich.h"

QString Sortierausdruck(const dao::Recordset& rs, const QString& feld, bool& memo) {
    memo = false;
    if (feld.isEmpty() || !rs.istOffen()) return {};
    try {
        if (!rs.Fields().Enthaelt(feld)) return {};
        memo = rs.Fields(feld).Type() == dao::dbMemo;
    } catch (const vb::Fehler&) {
        return {};
    }
    if (EinfacherFeldname(feld)) return feld;
    // Brackets make a name such as "Beleg Nr" usable as [Beleg Nr]; a "]" inside would end them
    // early, so such a field is not sorted.
    if (feld.contains(u']')) return {};
    return u'[' + feld + u']';
}

bool NachSpalteSortieren(ui::GridColumns& spalten, int ColIndex, const dao::Recordset& rs, QString& sortFeld,
                         QString& sortRichtung) {
    ui::Column* spalte = spalten.Item(ColIndex);
    if (!spalte || spalte->DataField().isEmpty()) return false;
    bool memo = false;
    const QString ausdruck = Sortierausdruck(rs, spalte->DataField(), memo);
    if (ausdruck.isEmpty() || memo) return false;
    // The stored field may be bare or bracketed, so both forms count as the same column. A second
    // click turns ASC into DESC; another column takes over the present direction.
    if (vb::TextVergleichen(ausdruck, sortFeld) == 0 || vb::TextVergleichen(spalte->DataField(), sortFeld) == 0)
        sortRichtung = sortRichtung == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    // All headings are reset first, so that only the clicked column shows a direction.
    for (int i = 0; i < spalten.Count(); ++i) spalten(i).setHeadingStyle(QStringLiteral("Heading"));
    sortFeld = ausdruck;
    spalte->setHeadingStyle(sortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend")
                                                                  : QStringLiteral("Absteigend"));
    return true;
}
