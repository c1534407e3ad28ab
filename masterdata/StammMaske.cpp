/*
 * Runs the record list of the master-data window and keeps the display beside it in step. Daten
 * must come first: it sets the kind's base query and key field, from which StammdatenAbfragen
 * builds, checks and opens the list. Data1 then holds the current record, and Data1_Reposition
 * loads what depends on it. Filter and sort changes in the grid return through GridNeuSort and
 * lead to a new query. Aktiviert separates the first activation, which sets up focus and layout,
 * from later ones, which only refresh.
 */
#include "masterdata/StammMaske.h"

#include <QApplication>
#include <QMainWindow>
#include <QSplitter>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "framework/GridAllgemein.h"
#include "framework/MenuBar.h"
#include "framework/clsGrid.h"
#include "framework/clsTDBCombo.h"
#include "masterdata/Stammdatenarten.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Register.h"
#include "platform/vb/Konvertierung.h"

StammMaske::StammMaske(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("StammMaske"), parent) {
    // Comes first because Data1 and the other controls are null until they are created, and the
    // lines below attach handlers to them.
    steuerelementeAnlegen();
    Data1->Validate = [this](int& aktion, int& speichern) { Data1_Validate(aktion, speichern); };
    feldereignisseVerbinden();
    artEreignisseVerbinden();
    KeyPreview = true;
}

StammMaske::~StammMaske() = default;

void StammMaske::Daten(int16_t art) {
    Stammdatenart = art;
    // For an unknown code Stammdatenart keeps the number, but Grundabfrage stays empty and
    // StammdatenAbfragen returns at once.
    const Stammdatenartinfo* i = StammdatenartSuchen(art);
    if (!i) return;
    Maskenname = i->Maskenname;
    Titel = i->Titel;
    Symbolname = i->Symbolname;
    Grundabfrage = i->Grundabfrage;
    Schluesselfeld = i->Schluesselfeld;
    Anzeigefeld = i->Anzeigefeld;
    Listenlayout = i->Listenlayout;
    KartenKategorie = i->KartenKategorie;
    ListenKategorie = i->ListenKategorie;
    Sortierfeld = Schluesselfeld;
    Sortierrichtung = QStringLiteral("ASC");
    // Both must hold: the kind can live in the linked database, and the client works over the
    // direct link.
    MitDirektverbindung = i->Verknuepfbar && AktiverMandant().Direktverbindung;
}

bool StammMaske::HatDaten() const {
    const dao::Recordset rs = Data1->Recordset();
    if (!rs.istOffen()) return false;
    try {
        // Bof and Eof are true together only for an empty recordset; a closed or failing one also
        // counts as having no data.
        return !(rs.Bof() && rs.Eof());
    } catch (const vb::Fehler&) {
        return false;
    }
}

namespace {

// The fields of the kind's table, for the check of conditions that came
// from the user (the search dialog, the filter row).
std::vector<dao::FeldInfo> tabellenfelder(const dao::Database& db, const QString& grundabfrage) {
    std::vector<dao::FeldInfo> felder;
    // Everything after " FROM " is taken as the table name, so the base query must end with one
    // plain table and carry no WHERE or ORDER BY of its own.
    const QString tabelle = grundabfrage.section(QStringLiteral(" FROM "), 1).trimmed();
    try {
        db.tabellenFelder(QString(), tabelle, felder);
    } catch (const vb::Fehler&) {
    }
    // Each field is listed twice, as Nr and as Table.Nr, so a condition may use either spelling.
    std::vector<dao::FeldInfo> mitTabelle = felder;
    for (dao::FeldInfo f : felder) {
        f.name = tabelle + u'.' + f.name;
        mitTabelle.push_back(f);
    }
    return mitTabelle;
}

}  // namespace

void StammMaske::listeOeffnen(const QString& sql) {
    const MandantZustand& m = AktiverMandant();
    dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    Data1->Database = db;
    Data1->RecordSource = sql;
    Data1->RecordsetType = dao::dbOpenDynaset;
    Data1->Options = dao::dbSeeChanges;
    // Data1 receives the new recordset only if opening succeeds; after an error it still holds the
    // previous one, though RecordSource already names the new query.
    Data1->setRecordset(db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbSeeChanges, m.Satzsperre));
}

void StammMaske::StammdatenAbfragen() {
    if (Grundabfrage.isEmpty()) return;  // no kind given
    QString bedingung;
    const QString suche = Suche.suchsql.trimmed();
    const QString filter = Filterbedingung.trimmed();
    // The brackets keep each part whole: search "A OR B" with filter "C" gives "(A OR B) AND (C)";
    // without them AND would bind B and C first.
    if (!suche.isEmpty()) bedingung = u'(' + suche + u')';
    if (!filter.isEmpty()) {
        if (!bedingung.isEmpty()) bedingung += QStringLiteral(" AND ");
        bedingung += u'(' + filter + u')';
    }
    AktuelleBedingung = bedingung;

    QString sql = Grundabfrage;
    if (!bedingung.isEmpty()) sql += QStringLiteral(" WHERE ") + bedingung;
    sql += QStringLiteral(" ORDER BY ") + Sortierfeld + u' ' + Sortierrichtung;

    int linkeSpalte = 0;
    // Once the window has been active, the column layout and the leftmost column are kept across
    // the change of recordset; the position is put back below.
    if (Aktiviert) {
        TDBGrid1->HoldFields();
        linkeSpalte = TDBGrid1->LeftCol();
    }
    const MandantZustand& m = AktiverMandant();
    // Chosen as in listeOeffnen, so the fields checked are those of the database the list is
    // opened on.
    dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    try {
        // A condition the user typed or a layout brought runs only as one
        // expression over the table's fields.
        QString meldung;
        const std::vector<dao::FeldInfo> felder = tabellenfelder(db, Grundabfrage);
        // A refused condition or sort order is thrown as vb::Fehler and so takes the same path as
        // a query that fails to open: message, reset, plain list.
        if (!bedingung.isEmpty() && !dao::jet::BedingungPruefen(bedingung, felder, &meldung))
            throw vb::Fehler(3075, meldung);
        if (!dao::jet::SortierungPruefen(Sortierfeld + u' ' + Sortierrichtung, felder))
            throw vb::Fehler(3075, QStringLiteral("Ungültige Sortierung: ") + Sortierfeld);
        listeOeffnen(sql);
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler bei der Datenermittlung!\r\rFehler: ") + QString::number(e.Nummer()) +
                    QStringLiteral("\rBeschreibung: ") + e.Beschreibung(),
                knopf::vbOKOnly);
        // The list shows everything in key order: nothing may keep the
        // condition that failed, or the list print and the F5 list reuse it.
        SuchkriterienLoeschen(Suche);
        Filterbedingung.clear();
        AktuelleBedingung.clear();
        // The filter row is emptied too, or it would show a filter that the list no longer
        // applies.
        for (int c = 0; c < TDBGrid1->Columns().Count(); ++c)
            if (ui::Column* s = TDBGrid1->Columns().Item(c)) s->setFilterText(QString());
        Sortierfeld = Schluesselfeld;
        Sortierrichtung = QStringLiteral("ASC");
        // A second failure stays silent, as the user has already seen the message; Data1 then
        // keeps its earlier recordset.
        try {
            listeOeffnen(Grundabfrage + QStringLiteral(" ORDER BY ") + Schluesselfeld + QStringLiteral(" ASC"));
        } catch (const vb::Fehler&) {
        }
    }
    // The sort helper works on a recordset, so it gets the new one after each query, also after
    // the fallback.
    if (GridNeuSort) GridNeuSort->theGridRs(Data1->Recordset(), Titel + QStringLiteral("-Liste"));
    if (Aktiviert) {
        TDBGrid1->setLeftCol(linkeSpalte);
        DatensatzSchalterSetzen(false);
    }
    TDBGrid1->setAppearance(Optionen().Tabellen3dAnzeige ? 1 : 3);
    dao::DBEngine::Idle(dao::dbFreeLocks);
}

void StammMaske::DatensatzNeuAnzeigen() {
    if (!HatDaten()) return;
    // Puts the stored values back into the bound fields; the reposition then reloads what hangs on
    // the record, such as account names.
    Data1->UpdateControls();
    Data1_Reposition();
}

void StammMaske::GridNeuSort_GridNeuSortieren() {
    if (!GridNeuSort) return;
    // All three are taken over before the query, which combines the filter with a search still in
    // force.
    Filterbedingung = GridNeuSort->FilterSuchText();
    Sortierfeld = GridNeuSort->GridSortFeld();
    Sortierrichtung = GridNeuSort->GridSortRichtung();
    StammdatenAbfragen();
}

void StammMaske::Data1_Reposition() {
    if (HatDaten()) {
        switch (Stammdatenart) {
        case 1:
            KontoBezeichnungAnzeigen(*KontoUSt);
            JahreswerteAnzeigen(false);
            break;
        case 3:
            KontoBezeichnungAnzeigen(*KontoAusgang);
            KontoBezeichnungAnzeigen(*KontoGegen);
            KontoBezeichnungAnzeigen(*KontoUSt);
            break;
        case 106: KontoBezeichnungAnzeigen(*KontoUSt); break;
        default: break;
        }
    }
    if (Stammdatenart == 3) {
        // Stays -1 for an empty list or a record without a number, which keeps the SQL below valid
        // instead of ending the comparison in nothing.
        QString nr = QStringLiteral("-1");
        try {
            if (HatDaten()) {
                const vb::Variant v = Data1->Recordset().Wert(QStringLiteral("Nr"));
                if (!v.istNull() && !v.istEmpty()) nr = vb::CStr(v);
            }
        } catch (const vb::Fehler&) {
        }
        // Keeps the schedule grid's columns when its recordset is replaced.
        TDBGrid2[1]->HoldFields();
        const MandantZustand& m = AktiverMandant();
        dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
        Data3->Database = db;
        Data3->RecordSource =
            QStringLiteral("SELECT * FROM Dauerbuchungen WHERE VorlagenNr = ") + nr + QStringLiteral(" ORDER BY Monat, Tag");
        try {
            Data3->setRecordset(db.OpenRecordset(Data3->RecordSource, dao::dbOpenDynaset));
        } catch (const vb::Fehler&) {
        }
    }
}

void StammMaske::Form_Activate() {
    if (!Aktiviert) {
        if (Stammdatenart == 1 || Stammdatenart == 3 || Stammdatenart == 106) Data1_Reposition();
        // The navigator pages by the rows visible in the list, and by at least 1 when none is
        // visible.
        SSDBData1->setPageValue(std::max(1, TDBGrid1->VisibleRows()));
        if (TDBGrid1->isVisible()) {
            TDBGrid1->setFocus();
        } else {
            TabOne1->setFocus();
        }
        // From here on StammdatenAbfragen preserves the grid's columns and scroll position.
        Aktiviert = true;
        SuchlisteAnordnen();
        return;
    }
    // Accounts may have changed in another window meanwhile, so the account lists are refreshed on
    // return, if they exist yet.
    if ((Stammdatenart == 3 || Stammdatenart == 106) && KontenlistenAngelegt) {
        for (auto& l : KontenAuswahllisten)
            if (l) l->theComboDataRefresh(false);
    }
    // Skipped in edit mode, because reloading the record would overwrite entries not yet saved.
    if (!Bearbeitung) DatensatzNeuAnzeigen();
}

void StammMaske::KundenNr(int32_t nr) {
    // Pending events run first, so the check below sees the edit state they leave behind.
    QApplication::processEvents();
    if (Bearbeitung) {
        Meldung(QStringLiteral("In der Kundenmaske wird gerade ein Kunde bearbeitet!\rBitte erst die Bearbeitung "
                               "abschließen."),
                knopf::vbOKOnly);
        return;
    }
    if (QWidget* rahmen = parentWidget()) rahmen->raise();
    raise();
    activateWindow();
    TDBGrid1->SelBookmarks().Clear();
    try {
        // The search runs on a clone, so a miss does not move the shown record. A customer outside
        // the current search or filter is not found, and the window stays where it was. The
        // clone's bookmark is valid in the original.
        dao::Recordset rs = Data1->Recordset().Clone();
        rs.FindFirst(QStringLiteral("Nr = ") + QString::number(nr));
        if (!rs.NoMatch()) Data1->BookmarkSetzen(rs.Bookmark());
    } catch (const vb::Fehler&) {
    }
}

void StammMaske::Form_QueryUnload() {
    if (!HatDaten()) DatensatzSchalterSetzen(true);
}

void StammMaske::Form_Unload(bool& cancel) {
    Form_QueryUnload();
    // Data1 may refuse to close; the window then stays open and none of the settings below are
    // written.
    if (Data1->Recordset().istOffen() && !Data1->Schliessen(ui::vbDataActionUnload)) {
        cancel = true;
        return;
    }
    if (Bearbeitung) BearbeitungsmodusSetzen(true, false);
    if (!Optionen().IconFensterFixierenAktuell && !Symbolleistendatei.isEmpty())
        ActiveBar21->LayoutSpeichern(Programmverzeichnis + Symbolleistendatei);
    // Maskenname is the section the settings are stored under; a window without a kind has none
    // and saves nothing.
    if (!Maskenname.isEmpty()) {
        IniSchreiben(QString(), Maskenname, QStringLiteral("Speicherfeld"), vb::Variant(Speicherfeld));
        IniSchreiben(QString(), Maskenname, QStringLiteral("SuchlisteAnzeige"),
                     vb::Variant(QString::number(SuchlisteAnzeige)));
        // Str writes a decimal point whatever the regional settings, so the stored width reads the
        // same under each of them.
        IniSchreiben(QString(), Maskenname, QStringLiteral("SuchlisteBreite"),
                     vb::Variant(vb::Str(vb::Variant(SuchlisteBreite))));
    }
    Hilfetext(QString());
}
