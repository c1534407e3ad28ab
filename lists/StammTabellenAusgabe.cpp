// The list window's output tools: search, export, voucher print, table
// print, account sheet and e-mail. The windows behind export, voucher
// print, account sheet and e-mail are reached through the hooks app sets.
#include <QApplication>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "lists/StammTabellen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/JournalSql.h"

// Follows the explicit hide of TDBGrid1, so focus and table print reach the grid in use without
// asking for the list kind.
ui::TDBGrid* StammTabellen::sichtbaresGrid() const { return TDBGrid1->isHidden() ? TDBGrid2 : TDBGrid1; }

void StammTabellen::fokusZurueck() {
    vb::SchrittUebergehen([&] { sichtbaresGrid()->setFocus(); });
}

// Lets the user edit the search and refreshes only if the search SQL differs afterwards. Closing
// the dialog without a change thus costs no new query.
void StammTabellen::suchen() {
    AlterWert = vb::Variant(liste.Suche.suchsql);
    const QFont schrift = C1Elastic1->font();
    if (!TDBGrid1->isHidden()) {
        vb::SchrittUebergehen([&] {
            dao::Recordset rs = Data1->Recordset();
            DatensatzSuchen(liste.Suche, rs, schrift, liste.SuchvorlagenAusDirektDB);
        });
    } else {
        // With TDBGrid1 hidden the list's rows are not in Data1, so the dialog gets a snapshot of
        // the filter table for its fields, closed again right after use.
        vb::SchrittUebergehen([&] {
            const QString sql = liste.Filtervorlagentabelle == QStringLiteral("Journal")
                                    ? JournalSql(1, QString(), false)
                                    : QStringLiteral("SELECT * FROM ") + liste.Filtervorlagentabelle;
            dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(sql, dao::dbOpenSnapshot);
            DatensatzSuchen(liste.Suche, rs, schrift, liste.SuchvorlagenAusDirektDB);
            rs.Close();
        });
    }
    if (vb::CStr(AlterWert) != liste.Suche.suchsql) {
        Hilfetext(QStringLiteral("Es wird gesucht..."));
        // Lets the help text be painted before the query blocks the window.
        ui::DoEvents();
        ui::MousePointerSetzen(ui::vbHourglass);
        DatenSelektieren();
    }
    fokusZurueck();
}

void StammTabellen::exportieren() {
    using namespace listenart;
    const int16_t art = liste.Listenart;
    vb::SchrittUebergehen([&] {
        dao::Recordset kopie;
        // A clone has its own current record, so moving through it leaves the row in the grid
        // alone.
        vb::SchrittUebergehen([&] { kopie = Data1->Recordset().Clone(); });
        // Budget and forecast hand over their array grid; other kinds pass null there.
        DateiExportZeigen(art == Budget || art == Prognose ? TDBGrid2 : nullptr, liste.Gesamtabfrage,
                          liste.DatenAusDirektDB, kopie, C1Elastic1->font(), TDBGrid1);
    });
    ui::DoEvents();
    fokusZurueck();
}

void StammTabellen::belegdruck() {
    vb::SchrittUebergehen([&] {
        dao::Recordset rs = Data1->Recordset();
        BuchungsbelegDruckenAufrufen(rs, this, C1Elastic1->font());
    });
    vb::SchrittUebergehen([&] { TDBGrid1->setFocus(); });
}

void StammTabellen::tabelleDrucken() {
    vb::SchrittUebergehen([&] { TabelleDrucken(*sichtbaresGrid(), liste.Listenname); });
    fokusZurueck();
}

// Finds the account of the current row, in Data1 or in the array grid depending on the kind.
// Without a row, or for another kind, the account sheet is called with an empty number.
void StammTabellen::kontoblatt() {
    using namespace listenart;
    const int16_t art = liste.Listenart;
    QString konto;
    vb::SchrittUebergehen([&] {
        if (art == Kontenplan || art == Summensaldenliste) {
            const vb::Variant v = Data1->Recordset().Wert(QStringLiteral("Konten.KontoNr"));
            if (!v.istNull() && !v.istEmpty()) konto = vb::CStr(v);
        } else if (art == Budget || art == Prognose) {
            const long zeile = TDBGrid2->AktuelleZeile();
            ui::Column* c = TDBGrid2->Columns().Item(QStringLiteral("KontoNr"));
            if (c && zeile >= 0) konto = TDBGrid2->Zelltext(zeile, c->ColIndex());
        }
    });
    KontoblattOeffnen(konto.trimmed(), liste.Listenjahr);
}

// Offers the address of the current row and, for a selective serial mail, the marked rows as well.
void StammTabellen::email() {
    QString adresse;
    dao::Recordset rs = Data1->Recordset();
    vb::SchrittUebergehen([&] {
        const vb::Variant v = rs.Wert(QStringLiteral("BTX"));
        if (!v.istNull() && !v.istEmpty()) adresse = vb::CStr(v);
    });
    const bool serie = SerienEmail->Value() == 1;
    const bool selektiv = SelektivDruck->Value() == 1;
    ui::GridSelBookmarks& marken = TDBGrid1->SelBookmarks();
    if (serie && selektiv && marken.Count() > 0) {
        // Counted from 1, with slot 0 left empty: three marked rows give four elements, the marks
        // in 1 to 3.
        Lesezeichen.assign(size_t(marken.Count()) + 1, dao::Lesezeichen());
        for (int i = 0; i < marken.Count(); ++i) Lesezeichen[size_t(i) + 1] = marken.Item(i);
    }
    vb::SchrittUebergehen([&] { EmailVersandZeigen(C1Elastic1->font(), rs, adresse, int16_t(3100), Lesezeichen, selektiv, serie, nullptr); });
    // Handles waiting events first, so that the focus set afterwards is not taken away by them.
    ui::DoEvents();
    vb::SchrittUebergehen([&] { TDBGrid1->setFocus(); });
}
