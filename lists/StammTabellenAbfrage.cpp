// The list window's refresh: the statement from the window state, opened
// into Data1 and shown in TDBGrid1 (or the array evaluations in TDBGrid2),
// with the tools, the saved searches and the pop-up menu.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QLabel>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/GridSpaltenbreiten.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/ListenSpaltenziel.h"
#include "framework/Suchvorlagenauswahl.h"
#include "lists/Sammelbeleg.h"
#include "lists/StammTabellen.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/Rohsql.h"
#include "platform/dao/DaoError.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "core/Zeitraum.h"
#include "posting/KontenSql.h"

namespace {

// These three kinds have no statement of their own: datenSelektierenEinmal leaves them to
// Auswertung and returns before Data1 is touched.
bool istArrayart(int16_t art) {
    return art == listenart::Budget || art == listenart::Dauerbuchungen || art == listenart::Prognose;
}

// First and last day of the months v..b of the fiscal year y.
std::pair<double, double> monatsgrenzen(int v, int b, int jahr) {
    // DateSerial carries months past 12 into the next year, and day 0 means the last day of the
    // month before. With start month 4 and months 1 to 12 this gives 1 April of jahr up to day 0
    // of month 16, which is 31 March of the following year.
    const int start = AktiverMandant().GeschaeftsjahrStartmonat;
    return {vb::DateSerial(jahr, start - 1 + v, 1), vb::DateSerial(jahr, start + b, 0)};
}

// Turns an entry of the period combo into a first and last month, counted from the start of the
// fiscal year. 1 to 12 are single months and 13 to 16 the quarters; whatever else comes in, also 0
// and -1 for no selection, means the whole year.
std::pair<int, int> periodenmonate(int index) {
    if (index >= 1 && index <= 12) return {index, index};
    if (index >= 13 && index <= 16) {
        // Index 14 gives q = 2 and so months 4 to 6; index 16 gives q = 4 and months 10 to 12.
        const int q = index - 12;
        return {3 * q - 2, 3 * q};
    }
    return {1, 12};
}

}  // namespace

// The direct database is used only if the list asks for it and it is open, otherwise the client
// database. Field list, statement and footers go through here, so that they refer to the same
// source.
dao::Database StammTabellen::datenbank() const {
    const MandantZustand& m = AktiverMandant();
    return liste.DatenAusDirektDB && m.DirektDatenbank.istOffen() ? m.DirektDatenbank : m.MandantDatenbank;
}

// Copies the state of the controls into a plain value, so that ListenabfrageBilden can work
// without touching the window.
Auswahlstand StammTabellen::auswahlstand() const {
    Auswahlstand p;
    p.combo0 = Combo1[0]->currentIndex();
    p.combo1 = Combo1[1]->currentIndex();
    // isHidden reports only an explicit hide. While the window itself is not shown yet, a combo
    // that was not hidden therefore still counts as shown, which isVisible would deny.
    p.combo0Sichtbar = !Combo1[0]->isHidden();
    p.combo1Sichtbar = !Combo1[1]->isHidden();
    p.nrVonBis = NrVonBis->Text();
    p.nrVonBisAktiv = NrVonBis->isEnabled() && !NrVonBis->isHidden();
    p.vonDatum = VonBisDatum[0]->Value();
    p.bisDatum = VonBisDatum[1]->Value();
    if (!liste.Filtervorlagentabelle.isEmpty()) p.suchvorlage = NrSuchvorlage->BoundText();
    p.ohneNullkonten = Mh3dCheck1[0]->Value() == 1;
    p.direktverbindung = AktiverMandant().Direktverbindung;
    p.heuteJahr = QDate::currentDate().year();
    return p;
}

// The public way into a refresh. It does not nest: however many requests arrive during a run, they
// set one flag and lead to a single further run, which then reads the latest state of the
// controls.
void StammTabellen::DatenSelektieren() {
    // A refresh asked for while one runs (a yield let a panel event in)
    // runs once after it.
    if (m_laeuft) {
        m_nochmal = true;
        return;
    }
    m_laeuft = true;
    do {
        // Cleared before the run and not after it, otherwise a request arriving during the run
        // would be lost.
        m_nochmal = false;
        ++Abfragen;
        vb::SchrittUebergehen([&] { datenSelektierenEinmal(); });
    } while (m_nochmal);
    m_laeuft = false;
}

// Adjusts the filter controls to the grouping g, where 0 or less means ungrouped. In the journal
// the number range changes its meaning between voucher number and cost centre, so text already
// typed is dropped.
void StammTabellen::gruppierungsfelder(int g) {
    using namespace listenart;
    const bool bereit = liste.FensterBereit;
    if (liste.Listenart == Journalliste) {
        NrVonBis->setText(QString());
        ui::TagSetzen(NrVonBis, g <= 0 ? QStringLiteral("\\2&Von - Bis BelegNr") : QStringLiteral("\\2&Von - Bis Kostenstelle"));
        if (Werkzeugband)
            if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Suchen"))) t->setEnabled(g <= 0);
    } else if (liste.Listenart == Rechnungsliste) {
        for (ui::Kontrollkaestchen* k : {Mh3dCheck1.size() > 1 ? Mh3dCheck1[1] : nullptr, SelektivDruck}) {
            if (!k) continue;
            // Grouped invoices lose both ticks and the boxes are locked. Going back to ungrouped
            // unlocks them but does not bring the ticks back.
            if (g > 0) k->setValue(0);
            k->setEnabled(g <= 0);
        }
    }
    if (bereit) beschriftungenZeigen();
}

// Records the SQL expression behind each calculated column, both under the layout name and in the
// column itself. It has to run once the columns exist and before sortiermarken, which finds
// columns by the Tag set here.
void StammTabellen::spaltenausdrueckeEintragen() {
    using namespace listenart;
    const QString& layout = liste.Listenname;
    const bool d = AktiverMandant().Direktverbindung;
    auto eintragen = [&](const char* feld, const QString& ausdruck) {
        SpaltenausdruckEintragen(layout, QString::fromUtf8(feld), ausdruck);
        // A column missing from the current layout is passed over; its expression is still
        // recorded under the layout name.
        if (ui::Column* c = TDBGrid1->Columns().Item(QString::fromUtf8(feld))) {
            c->setDefaultValue(ausdruck);
            c->setTag(ausdruck);
        }
    };
    switch (liste.Listenart) {
    case Summensaldenliste:
        for (const char* s : {"Vorsaldo", "Soll", "Haben"})
            eintragen(s, KontenlisteSummenSql(liste.VonMonat, liste.BisMonat, 1, QString::fromUtf8(s)));
        break;
    case Journalliste: {
        const int g = liste.Gruppierungsstufe;
        if (g <= 0) break;
        // Over the direct connection a split booking takes its values from Splittbuchungen, hence
        // the IIF. Without it the Journal fields are used as they are.
        const QString kst = d ? QStringLiteral("IIF(NOT Splittbuchung, Journal.Kostenstelle, Splittbuchungen.Kostenstelle)")
                              : QStringLiteral("Journal.Kostenstelle");
        const QString gegen = d ? QStringLiteral("IIF(NOT Splittbuchung, Gegenkonto, Splittbuchungen.KontoNr)")
                                : QStringLiteral("Gegenkonto");
        eintragen("KostenNr", kst);
        if (g != 3) eintragen("Kostenkonto", gegen);
        if (g == 1 || g == 3) {
            eintragen("Monat", QStringLiteral("Month(Belegdatum)"));
            eintragen("Jahr", QStringLiteral("Year(Belegdatum)"));
        }
        if (g >= 5) {
            eintragen("BuchungText", d ? QStringLiteral("IIF(NOT Splittbuchung, Journal.Buchungstext, Splittbuchungen.Buchungstext)")
                                       : QStringLiteral("Buchungstext"));
            // EA decides the side: with Netto 100 and EA true, Sollbetrag is 100 and Habenbetrag
            // 0; with EA false it is the other way round. Split rows bring their own Soll and
            // Haben.
            eintragen("Sollbetrag", d ? QStringLiteral("IIF(NOT Splittbuchung, IIF(EA, Netto, 0), Soll)") : QStringLiteral("IIF(EA, Netto, 0)"));
            eintragen("Habenbetrag", d ? QStringLiteral("IIF(NOT Splittbuchung, IIF(NOT EA, Netto, 0), Haben)")
                                       : QStringLiteral("IIF(NOT EA, Netto, 0)"));
        }
        break;
    }
    case Rechnungsliste:
        if (liste.Gruppierungsstufe == 2) {
            eintragen("Jahr", QStringLiteral("Year(Datum)"));
            eintragen("Monat", QStringLiteral("Format(Month(Datum), '00')"));
        }
        break;
    default: break;
    }
}

// Opens first and hands over to Data1 only after success. On failure Data1 still holds the
// previous rows, so the caller has to replace them; fehler then carries number and description for
// the message.
bool StammTabellen::oeffnen(const QString& sql, QString& fehler) {
    vb::ErrObjekt err;
    dao::Recordset rs;
    dao::Database db = datenbank();
    vb::Versuchen(err, [&] { rs = db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbSeeChanges, liste.Sperrmodus); });
    if (err) {
        fehler = QStringLiteral("Nr: ") + QString::number(err.Number) + QStringLiteral("\rBeschreibung: ") + err.Description;
        return false;
    }
    Data1->Database = db;
    Data1->RecordSource = sql;
    Data1->setRecordset(rs);
    return true;
}

// One complete refresh. The order matters: period and grouping are read first, then layout and
// sort order are settled, then the statement is built and opened, and only then are grid, sort
// marks, footers and tools brought in line with the new rows.
void StammTabellen::datenSelektierenEinmal() {
    using namespace listenart;
    const ProgrammOptionen& o = Optionen();
    const MandantZustand& m = AktiverMandant();
    const int16_t art = liste.Listenart;
    ui::MousePointerSetzen(ui::vbHourglass);
    // Remembered for the end of the refresh, where the focus is given back.
    if (liste.FensterBereit) m_fokus = QApplication::focusWidget();

    // Combo index 0 stands for month 1, so index 2 becomes 3. The collective voucher is left out
    // because its first combo holds a period, which PeriodeMonate resolves further down.
    if (art != Sammelbeleg) {
        liste.VonMonat = int16_t(Combo1[0]->currentIndex() + 1);
        liste.BisMonat = int16_t(Combo1[1]->currentIndex() + 1);
    }
    if (istArrayart(art)) {
        // WerkzeugeSchalten reads m_leer, so a value left from an earlier list must not lock the
        // tools here.
        m_leer = false;
        vb::SchrittUebergehen([&] { Auswertung->AuswertungErmitteln(); });
        WerkzeugeSchalten(false);
        // This early return skips the tail of the method, so mouse pointer and rebuild flag are
        // reset here as well.
        ui::MousePointerSetzen(ui::vbDefault);
        liste.SpaltenNeuAufbau = false;
        return;
    }
    // The cash report rebuilds its columns at every refresh; setting the flag before neu is formed
    // makes the layout load below run too.
    if (art == Kassenbericht) liste.SpaltenNeuAufbau = true;
    const bool neu = liste.SpaltenNeuAufbau || !liste.FensterBereit;
    if ((art == Journalliste || art == Rechnungsliste || art == Kassenbericht) && liste.SpaltenNeuAufbau) {
        const int g = Combo1[1]->currentIndex();
        GruppierungNeuAufbauen(liste, g, m.Direktverbindung);
        if (art != Kassenbericht) gruppierungsfelder(g);
    }
    // Comes before auswahlstand is taken: a rebuild drops the chosen search template, and the
    // statement must be built without it.
    if (liste.SpaltenNeuAufbau) SuchvorlagenLaden();

    // Used twice: to check the stored extended sort and to build the statement.
    const std::vector<dao::FeldInfo> felder = Abfragefelder(liste, datenbank(), m.Direktverbindung);

    // grid layout
    bool keinLayout = false;
    if (neu) {
        vb::SchrittUebergehen([&] {
            TDBGrid1->ClearFields();
            TabellenLayoutLaden(*TDBGrid1, liste.Listenname, liste.Sortierfeld, liste.Sortierrichtung, keinLayout);
            TDBGrid1->setFont(C1Elastic2->font());
        });
    } else {
        vb::SchrittUebergehen([&] { TDBGrid1->Refresh(); });
    }

    // the stored extended sort, read at the first refresh
    if (!m_gespeicherteSortierungGelesen && art != Kassenbericht) {
        // Set before the check, so that a refused sort order is reported once and not at every
        // refresh. The reading must also come before the end of this method, where the same
        // setting is written again.
        m_gespeicherteSortierungGelesen = true;
        const QString gespeichert =
            EinstellungLesen(QStringLiteral("ErweiterteSortierung") + liste.Listenname, QString(), true);
        if (!GespeicherteSortierungUebernehmen(liste, gespeichert, felder))
            Meldung(QStringLiteral("Die gespeicherte erweiterte Sortierung wird nicht verwendet, sie ist keine "
                                   "einfache Sortierung über die Felder der Liste!"),
                    knopf::vbExclamation, Caption());
    }
    // Once the window is ready, the sort column held by the grid helper takes precedence over the
    // one in liste. An empty one changes nothing, and at the first refresh the helper does not
    // exist yet.
    if (liste.FensterBereit && GridNeuSortSelekt && !GridNeuSortSelekt->GridSortFeld().isEmpty())
        liste.Sortierfeld = GridNeuSortSelekt->GridSortFeld();

    const QString titel = QStringLiteral("Taldrin / ") + Caption();
    bool sammelbelegOk = true;
    if (art == Sammelbeleg) {
        // this window's own result, rebuilt for the period chosen now
        if (!m_sammelbeleg) m_sammelbeleg = std::make_unique<Sammelbelegdaten>();
        vb::Variant von, bis;
        PeriodeMonate(von, bis);
        vb::ErrObjekt f;
        sammelbelegOk = m_sammelbeleg->Ermitteln(vb::CDate(von), vb::CDate(bis), f);
        liste.Grundabfrage = QStringLiteral("SELECT * FROM ") + m_sammelbeleg->Quelle();
        if (!sammelbelegOk)
            Meldung(rohsql::Fehlerzeilen(QStringLiteral("Der Sammelbeleg konnte nicht ermittelt werden."), f.Number,
                                         f.Description),
                    knopf::vbExclamation, titel);
    }
    Abfrageergebnis e = ListenabfrageBilden(liste, auswahlstand(), felder);
    // The statement is still built after a failed evaluation, but clearing ok keeps it from being
    // opened. The user then gets the empty list and not a partial result.
    if (!sammelbelegOk) e.ok = false;
    if (e.suchvorlageAbgewiesen) Anbindung().SuchvorlageAbwaehlen();
    if (!e.meldung.isEmpty()) Meldung(e.meldung, knopf::vbExclamation, titel);

    // open; what cannot be shown is shown as an empty list, never as the old rows
    QString fehler;
    m_leer = false;
    // Three stages: the real statement, then LeereAbfrage, which still supplies columns, and last
    // a closed recordset with the grid's fields cleared. The error text with the statement appears
    // only if opening failed; a statement refused earlier has its own message.
    bool offen = e.ok && oeffnen(liste.Gesamtabfrage, fehler);
    if (e.ok && !offen)
        Meldung(QStringLiteral("Fehler beim Ermitteln der Daten!\r") + fehler + QStringLiteral("\r\r") + liste.Gesamtabfrage,
                knopf::vbOKOnly, titel);
    if (!offen) {
        // Stays true even if the empty statement opens well, and so keeps the tools off that need
        // rows.
        m_leer = true;
        QString f2;
        if (!oeffnen(LeereAbfrage(liste), f2)) {
            Data1->setRecordset(dao::Recordset());
            vb::SchrittUebergehen([&] { TDBGrid1->ClearFields(); });
        }
    }
    // May be closed after the last stage, which is why the steps below ask istOffen first.
    dao::Recordset rs = Data1->Recordset();

    // grid binding
    vb::SchrittUebergehen([&] {
        if (TDBGrid1->datensteuerung() != Data1) TDBGrid1->setDataSource(Data1);
    });
    // With the columns unchanged the grid helper only needs the new rows. The other branch sets up
    // columns, styles and helper, and also serves the first load.
    if (liste.FensterBereit && !liste.SpaltenNeuAufbau && GridNeuSortSelekt) {
        vb::SchrittUebergehen([&] { GridNeuSortSelekt->theGridRs(rs, liste.Listenname); });
    } else {
        vb::SchrittUebergehen([&] {
            if (!liste.Schnellsuchfeld.isEmpty()) SSDBData1->setCaptionFeld(liste.Schnellsuchfeld);
        });
        if (keinLayout && rs.istOffen()) {
            vb::SchrittUebergehen([&] {
                int16_t code = art;
                const int g = Combo1[1]->currentIndex();
                // The code picks the column set: journal grouping 3 gives 503 and invoice grouping
                // 2 gives 3302. The booking history adds its first combo to 7002, with no
                // selection counted as 0. Other cases keep the list kind itself.
                if (art == Journalliste && g > 0) code = int16_t(500 + g);
                else if (art == Rechnungsliste && g >= 1) code = int16_t(3300 + g);
                else if (art == Buchungshistorie) code = int16_t(7002 + std::max(0, Combo1[0]->currentIndex()));
                ListenSpaltenziel ziel(*TDBGrid1, true);
                GridSpaltenEinrichten(code, rs, ziel, liste.Sortierfeld, liste.Sortierrichtung, true, liste.FensterBereit);
                SpaltenAufInhaltVerbreitern(*TDBGrid1);
            });
        }
        vb::SchrittUebergehen([&] {
            TDBGrid1->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
            TDBGrid1->setMultiSelect(art == Hochzaehlautomatik || SelektivDruck->Value() == 1 ? ui::dbgMultiSelectSimple
                                                                                      : ui::dbgMultiSelectNone);
            if (rs.istOffen()) NegativWerteRot(*TDBGrid1, rs);
        });
        // Created and connected once. Connecting again at each rebuild would make one sort click
        // run its slot several times.
        if (!GridNeuSortSelekt) {
            GridNeuSortSelekt = std::make_unique<clsGrid>();
            connect(GridNeuSortSelekt.get(), &clsGrid::GridNeuSortieren, this,
                    &StammTabellen::GridNeuSortSelekt_GridNeuSortieren);
            connect(GridNeuSortSelekt.get(), &clsGrid::GridNeuSelektieren, this,
                    &StammTabellen::GridNeuSortSelekt_GridNeuSelektieren);
        }
        vb::SchrittUebergehen([&] {
            GridNeuSortSelekt->theGrid(TDBGrid1, rs, liste.Sortierfeld, liste.Sortierrichtung, liste.Listenname,
                                       liste.Hinweistext, true);
        });
    }
    // Needs the columns in place, whether from the stored layout or the default setup.
    vb::SchrittUebergehen([&] { spaltenausdrueckeEintragen(); });

    // captions of the kinds whose caption names the period
    QString gridtitel;
    if (art == Summensaldenliste) gridtitel = liste.Listenname + u' ' + QString::number(liste.Listenjahr);
    else if (art == Sammelbeleg) gridtitel = liste.Listenname + u' ' + Combo1[0]->currentText();
    else if (art == Buchungshistorie) gridtitel = QStringLiteral("Buchungshistorie ") + QString::number(liste.Listenjahr);
    // Other kinds leave gridtitel empty and keep the caption they have.
    if (!gridtitel.isEmpty()) {
        TDBGrid1->setCaption(gridtitel);
        FenstertitelSetzen(gridtitel);
    }
    vb::SchrittUebergehen([&] {
        if (rs.istOffen()) RecordsetVollLaden(rs);
    });

    sortiermarken();

    // the sort panel, the stored sort, footers
    vb::SchrittUebergehen([&] {
        const QString text = liste.ErweiterteSortierfolge.isEmpty() ? QStringLiteral("<nicht festgelegt>") : liste.ErweiterteSortierfolge;
        SortErweiterung->setCaption(QStringLiteral("Erweiterte Sortierung: ") +
                                    (liste.ErweiterteSortierungAktiv ? QStringLiteral("Ein") : QStringLiteral("Aus")) +
                                    QStringLiteral("\r\n") + text);
    });
    // One character for on or off, followed by the sort sequence: an active sort is stored as 1
    // plus its text, no sort at all as a bare 0. It follows sortiermarken, which switches the
    // extended sort off when the sequence is empty.
    EinstellungSchreiben(QStringLiteral("ErweiterteSortierung") + liste.Listenname,
                         (liste.ErweiterteSortierungAktiv ? QStringLiteral("1") : QStringLiteral("0")) + liste.ErweiterteSortierfolge,
                         true);
    vb::SchrittUebergehen([&] {
        TDBGrid1->setAppearance(o.Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat);
        if (rs.istOffen() && TDBGrid1->ColumnFooters()) SpaltenSummenAnzeigen(rs, *TDBGrid1, datenbank());
    });

    // The general switching goes first, because it would overwrite the two special rules below.
    // Voucher print and delete need single rows, so they stay off while the list is grouped.
    WerkzeugeSchalten(false);
    if (Werkzeugband) {
        bool zeilen = false;
        vb::SchrittUebergehen([&] { zeilen = !m_leer && rs.istOffen() && rs.RecordCount() > 0; });
        const bool ohneGruppe = Combo1[1]->currentIndex() < 1;
        if (art == Journalliste)
            if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Belegdruck")))
                t->setEnabled(zeilen && ohneGruppe && WerkzeugVerfuegbar(t->Name()));
        if (art == Rechnungsliste)
            if (ui::Tool* t = Werkzeugband->ToolNamens(QStringLiteral("Löschen"))) t->setEnabled(zeilen && ohneGruppe);
    }

    ui::MousePointerSetzen(ui::vbDefault);
    // Cleared before the yield below, so that a rebuild asked for by an event during DoEvents
    // survives for the next run.
    liste.SpaltenNeuAufbau = false;
    // Pending events are handled first, since they could move the focus again. While the filter
    // row is active the focus is left alone.
    if (liste.FensterBereit && !liste.FilterzeileAktiv) {
        ui::DoEvents();
        if (m_fokus) m_fokus->setFocus();
    }
}

// Marks the heading of the sorted column. With an active extended sort all headings become
// neutral; with a sort lock or a window not ready they stay as they are. The return leaves only
// the lambda.
void StammTabellen::sortiermarken() {
    vb::SchrittUebergehen([&] {
        if (liste.ErweiterteSortierfolge.isEmpty()) liste.ErweiterteSortierungAktiv = false;
        ui::GridColumns& spalten = TDBGrid1->Columns();
        const QString heading = QStringLiteral("Heading");
        if (liste.ErweiterteSortierungAktiv || liste.Sortiersperre || !liste.FensterBereit) {
            if (liste.ErweiterteSortierungAktiv)
                for (int i = 0; i < spalten.Count(); ++i) spalten.Item(i)->setHeadingStyle(heading);
            return;
        }
        for (int i = 0; i < spalten.Count(); ++i) spalten.Item(i)->setHeadingStyle(heading);
        const QString stil = liste.Sortierrichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend") : QStringLiteral("Absteigend");
        ui::Column* c = spalten.Item(liste.Sortierfeld);
        // The sort field may carry a table name while the column does not: Konten.KontoNr is
        // looked up again as KontoNr. If that fails too, the full text is compared with the column
        // tags, so Journal.Kostenstelle finds the column KostenNr when that is its expression.
        if (!c && liste.Sortierfeld.contains(u'.')) {
            const QString ganz = liste.Sortierfeld;
            liste.Sortierfeld = ganz.section(u'.', 1);
            c = spalten.Item(liste.Sortierfeld);
            if (!c)
                for (int i = 0; i < spalten.Count() && !c; ++i)
                    if (spalten.Item(i)->Tag() == ganz) c = spalten.Item(i);
        }
        if (c) c->setHeadingStyle(stil);
    });
}

// With Alle every tool except the separators is enabled and shown. Otherwise the tools follow
// whether the list has rows, and a tool must also pass WerkzeugVerfuegbar.
void StammTabellen::WerkzeugeSchalten(bool Alle) {
    bool aktiv = true;
    vb::SchrittUebergehen([&] {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen()) aktiv = rs.RecordCount() > 0;
    });
    if (m_leer) aktiv = false;
    const int16_t art = liste.Listenart;
    // These kinds show an array, so the upper bound of its first dimension decides and not Data1.
    if (art == listenart::Budget || art == listenart::Dauerbuchungen) {
        ui::TabellenArray* t = Auswertung ? Auswertung->Tabelle() : nullptr;
        aktiv = t && t->UpperBound(1) > 0;
    }
    // Must stay behind the other tests, as it overrides them.
    if (Alle) aktiv = true;
    if (!Werkzeugband) return;
    // Left untouched on an empty list, because the user needs them to change the search or year,
    // or to leave.
    static const QStringList immer = {QStringLiteral("Suchen"), QStringLiteral("Schließen"), QStringLiteral("Jahr + 1"),
                                      QStringLiteral("Jahr - 1")};
    for (int i = 0; i < Werkzeugband->ToolAnzahl(); ++i) {
        ui::Tool* t = Werkzeugband->ToolAt(i);
        if (!t || t->ControlType() == ui::ToolTrennlinie) continue;
        if (Alle) {
            t->setEnabled(aktiv);
            t->setVisible(true);
        } else if (!immer.contains(t->Name())) {
            t->setEnabled(aktiv && WerkzeugVerfuegbar(t->Name()));
        }
    }
}

// Refills the template combo and drops the selection. The database follows the same rule as
// datenbank(), but with a flag of its own, as templates and rows may come from different
// databases.
void StammTabellen::SuchvorlagenLaden() {
    if (liste.Filtervorlagentabelle.isEmpty()) return;
    const MandantZustand& m = AktiverMandant();
    SuchvorlagenEinlesen(*NrSuchvorlage, *Data2,
                         liste.SuchvorlagenAusDirektDB && m.DirektDatenbank.istOffen() ? m.DirektDatenbank : m.MandantDatenbank,
                         liste.Filtervorlagentabelle);
    Anbindung().SuchvorlageAbwaehlen();
}

// Shows the pop-up menu and sends printing and searching through the toolbar's click handler, so
// both ways run the same code. Without the menu hook the choice is 0 and nothing happens.
void StammTabellen::KontextmenueAnzeigen() {
    if (m_befehl) return;
    const bool sichtbar = Werkzeugband && Werkzeugband->Visible();
    const QStringList eintraege = {QStringLiteral("Drucken;Drucken"), QStringLiteral("Suchmenü aufrufen;Suchen"),
                                   QStringLiteral("Suche ausschalten"),
                                   QStringLiteral("Symbolleiste ausblenden;;;") + (sichtbar ? u'0' : u'1'), QString(),
                                   QStringLiteral("Abbruch;Ende")};
    const int16_t wahl = PopupAuswahlZeigen ? PopupAuswahlZeigen(eintraege, true, nullptr, QString(), 0, 0) : int16_t(0);
    auto werkzeug = [&](const char* name) {
        if (!Werkzeugband) return;
        if (ui::Tool* t = Werkzeugband->ToolNamens(QString::fromUtf8(name))) ActiveBar21_ToolClick(*t);
    };
    // Asked a second time because a command may have started while the menu was open.
    if (m_befehl) return;
    // The choice counts the entries from 1, with the empty one included. A new entry therefore
    // shifts the numbers after it.
    switch (wahl) {
    case 1: werkzeug("Drucken"); break;
    case 2: werkzeug("Suchen"); break;
    case 3:
        SuchkriterienLoeschen(liste.Suche);
        DatenSelektieren();
        break;
    case 4:
        if (Werkzeugband) {
            Werkzeugband->setVisible(!Werkzeugband->Visible());
            ActiveBar21->RecalcLayout();
        }
        break;
    default: break;
    }
}

// Fills the two date fields from a period of the current booking year. Period 17 leaves the dates
// as they stand. With start month 1, period 14 gives 1 April to 30 June.
void StammTabellen::ZeitraumDatenSetzen(int Periode) {
    if (Periode == 17) return;
    const auto [v, b] = periodenmonate(Periode);
    const auto [von, bis] = monatsgrenzen(v, b, AktiverMandant().AktuellesBuchungsjahr);
    VonBisDatum[0]->setValue(vb::Variant::Datum(von));
    VonBisDatum[1]->setValue(vb::Variant::Datum(bis));
}

// Changes the texts in place and does not refill the combo, so the selected period survives a
// change of year. Entries after 16 keep their text.
void StammTabellen::PeriodeLaden() {
    QComboBox* c = Combo1[0];
    const QString jahr = QString::number(liste.Listenjahr);
    if (c->count() > 0) c->setItemText(0, QStringLiteral("Jahr ") + jahr);
    for (int i = 1; i <= 16 && i < c->count(); ++i) c->setItemText(i, ZeitraumText(int16_t(i), true) + u' ' + jahr);
}

// Unlike ZeitraumDatenSetzen this goes by the year of the list, not the current booking year, and
// returns the dates without touching the date fields.
void StammTabellen::PeriodeMonate(vb::Variant& VonDatum, vb::Variant& BisDatum) {
    const auto [v, b] = periodenmonate(Combo1[0]->currentIndex());
    const auto [von, bis] = monatsgrenzen(v, b, liste.Listenjahr);
    VonDatum = vb::Variant::Datum(von);
    BisDatum = vb::Variant::Datum(bis);
}
