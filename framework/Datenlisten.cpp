/*
 * Builds, opens and loads the sorted queries behind data-bound lists. The sort field and direction
 * belong to the caller and pass through by reference: the saved layout supplies them, a click on a
 * column head changes them, and ListeOeffnen appends them to the query as they stand. A field name
 * must therefore have passed Sortierausdruck before it gets there. Once the list is open,
 * ListenzeilenLaden runs through it to get the count.
 */
#include "framework/Datenlisten.h"

#include "core/Mandant.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Datensteuerung.h"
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
    // A closing bracket inside the name would end the quoting early, so such a field does not
    // sort. A name that is not simple, say Konto Nr, becomes [Konto Nr].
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
    // sortFeld may hold the bracketed or the bare name, so both are compared. Only a repeated
    // click turns the direction: from Datum DESC, a click on Betrag gives Betrag DESC, the next
    // one Betrag ASC.
    if (vb::TextVergleichen(ausdruck, sortFeld) == 0 || vb::TextVergleichen(spalte->DataField(), sortFeld) == 0)
        sortRichtung = sortRichtung == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC");
    for (int i = 0; i < spalten.Count(); ++i) spalten(i).setHeadingStyle(QStringLiteral("Heading"));
    sortFeld = ausdruck;
    spalte->setHeadingStyle(sortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend")
                                                                  : QStringLiteral("Absteigend"));
    return true;
}

QString Listenabfrage(const QString& sql, const QString& bedingung) {
    if (bedingung.isEmpty()) return sql;
    return sql + QStringLiteral(" WHERE (") + bedingung + u')';
}

bool ListeOeffnen(ui::Datensteuerung& daten, bool direkt, const QString& abfrage, const QString& sortFeld,
                  const QString& sortRichtung, long optionen, int sperren, QString& sql) {
    const MandantZustand& m = AktiverMandant();
    dao::Database db = direkt ? m.DirektDatenbank : m.MandantDatenbank;
    const QString text = abfrage + QStringLiteral(" ORDER BY ") + sortFeld + u' ' + sortRichtung;
    try {
        if (!db.istOffen()) return false;
        dao::Recordset rs = db.OpenRecordset(text, dao::dbOpenDynaset, optionen, sperren);
        // Set only after the query has opened, so a refused one leaves the caller's text alone.
        sql = text;
        daten.setRecordset(rs);
        return true;
    } catch (const vb::Fehler&) {
        // A query the database refuses leaves the list as it was.
        return false;
    }
}

bool ListenlayoutLaden(ui::TDBGrid& liste, const QString& layout, QString& sortFeld, QString& sortRichtung) {
    bool neu = true;
    try {
        TabellenLayoutLaden(liste, layout, sortFeld, sortRichtung, neu);
    } catch (...) {
        neu = true;
    }
    return neu;
}

long ListenzeilenLaden(ui::TDBGrid& liste, dao::Recordset& rs) {
    if (!rs.istOffen()) return 0;
    NegativWerteRot(liste, rs);
    // A dynaset counts only the rows visited so far; without this step the count below could be
    // too small.
    RecordsetVollLaden(rs);
    try {
        return rs.RecordCount();
    } catch (const vb::Fehler&) {
        return 0;
    }
}
