// The list window's "Drucken": the print loop of every printing window with
// the list's category, its selection and sort variables, the selective
// print of marked rows, the invoice form print and the cash report.
#include <QComboBox>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/Fensterhilfen.h"
#include "lists/StammTabellen.h"
#include "platform/report/Wert.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/SchrittUebergehen.h"
#include "posting/KontenSql.h"
#include "posting/Rohsql.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportVariablen.h"

// Prints the current list, or the invoices themselves as forms. The method drucken loops over
// report selection, collecting variables and output for as long as the settings ask for a repeat.
// The other methods supply its parts: texts that describe the selection and the sorting, the query
// for the form print, and the array for the cash report. Marked rows reach the output either as
// bookmarks or, for forms, as invoice numbers inside the query.
std::function<void(const QString&, bool&, const QFont&)> ListenReportAuswahl = ReportAuswahl;
// Selection and output are called through these two variables and can be replaced. If either is
// empty, drucken does nothing. Several arguments are non-const references, so the output function
// can change the caller's settings, among them the repeat flag.
std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                   ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>
    ListenReportAusgeben = ReportAusgeben;

namespace {

// The label of a panel control as the print names it: the tag without "&".
QString etikett(const QWidget* w) {
    QString t = StammTabellen::Beschriftung(ui::Tag(w));
    return t.remove(u'&');
}

}  // namespace

// Describes the active filters in one line for the print. Hidden controls and blank fields add
// nothing, and each further part brings its own leading space. A label "Von - Bis KundenNr" with
// the entry "10-20" adds " Von - Bis KundenNr: 10-20".
QString StammTabellen::Selektionstext() const {
    // isVisibleTo asks whether the combo would show if the window did, so the result does not
    // depend on the window being on screen.
    QString t = Combo1[1] && Combo1[1]->isVisibleTo(this) ? Combo1[1]->currentText() : QString();
    if (NrVonBis && !NrVonBis->Text().trimmed().isEmpty())
        t += u' ' + etikett(NrVonBis) + QStringLiteral(": ") + NrVonBis->Text();
    for (const ui::Datumsfeld* d : VonBisDatum) {
        if (!d || d->isHidden() || d->Text().trimmed().isEmpty()) continue;
        // Three characters of the label are enough to tell the two date fields apart in the
        // printed line.
        t += u' ' + etikett(d).left(3) + QStringLiteral(": ") + d->Text();
    }
    return t;
}

// The extended sorting counts only if it is both filled and switched on. Rechnungsabfrage applies
// the same test, so the printed text and the order of the invoices agree. "Nach: RgNr DESC" is
// printed as "Nach: RgNr Absteigend".
QString StammTabellen::Sortiertext() const {
    QString t = !liste.ErweiterteSortierfolge.isEmpty() && liste.ErweiterteSortierungAktiv
                    ? QStringLiteral("Erweiterte Sortierung: ") + liste.ErweiterteSortierfolge
                    : QStringLiteral("Nach: ") + liste.Sortierfeld + u' ' + liste.Sortierrichtung;
    TextErsetzen(t, QStringLiteral("ASC"), QStringLiteral("Aufsteigend"));
    TextErsetzen(t, QStringLiteral("DESC"), QStringLiteral("Absteigend"));
    return t;
}

// Builds the query for the form print from the condition and sorting of the list. An empty
// argument prints all invoices of the selection; "12,15" adds Vorgang.RgNr IN(12,15). The left
// join keeps invoices whose customer record does not exist.
QString StammTabellen::Rechnungsabfrage(const QString& rechnungsnummern) const {
    QString w = liste.Auswahlbedingung;
    if (!rechnungsnummern.isEmpty()) BedingungAnfuegen(w, QStringLiteral("Vorgang.RgNr IN(") + rechnungsnummern + u')');
    QString sql = QStringLiteral("SELECT * FROM Vorgang LEFT JOIN Kunden ON Vorgang.KdNr = Kunden.Nr");
    if (!w.isEmpty()) sql += QStringLiteral(" WHERE ") + w;
    sql += QStringLiteral(" ORDER BY ") +
           (!liste.ErweiterteSortierfolge.isEmpty() && liste.ErweiterteSortierungAktiv
                ? liste.ErweiterteSortierfolge
                : liste.Sortierfeld + u' ' + liste.Sortierrichtung);
    return sql;
}

// Copies the cash report from the recordset into an array and shows it in TDBGrid2, because the
// total has to be calculated and written into the rows. The columns of that grid are rebuilt from
// the captions of TDBGrid1 on each call.
void StammTabellen::kassendatenFuellen() {
    dao::Recordset kopie = Data1->Recordset().Clone();
    // DAO counts only the records visited so far, so everything is loaded before RecordCount sets
    // the size of the array.
    RecordsetVollLaden(kopie);
    const long n = kopie.RecordCount();
    const int felder = kopie.Fields().Count();
    m_kassendaten = std::make_unique<ui::TabellenArray>(0, n, 0, std::max(0, felder - 1));
    if (n > 0) kopie.MoveFirst();
    // Records go into rows 1 to n. The Eof test ends the copy early if fewer records arrive than
    // were counted.
    for (long z = 1; z <= n && !kopie.Eof(); ++z, kopie.MoveNext())
        for (int c = 0; c < felder; ++c) m_kassendaten->SetValue(z, c, kopie.Fields(c).Value());
    kopie.Close();
    while (TDBGrid2->Columns().Count() > 0) TDBGrid2->Columns().Remove(0);
    const int spalten = TDBGrid1->Columns().Count();
    for (int i = 0; i < spalten; ++i) {
        ui::Column& c = TDBGrid2->Columns().Add(TDBGrid2->Columns().Count());
        c.setCaption(TDBGrid1->Columns(i).Caption());
        // The first two columns hold text, all later ones amounts.
        m_kassendaten->SetDefaultColumnType(i, i < 2 ? ui::XTYPE_STRING : ui::XTYPE_NUMBER);
    }
    // "Gesamt": the crosstab leaves it empty; the four payment kinds summed
    const long gesamt = spalten - 1;
    // The total must lie behind columns 2 to 5, which are summed. With 7 columns it is column 6;
    // with 6 it would be column 5 and overwrite one of its own summands, so nothing is summed.
    if (gesamt > 5) {
        for (long z = m_kassendaten->LowerBound(1); z <= m_kassendaten->UpperBound(1); ++z) {
            vb::Currency s;
            for (long c = 2; c <= 5; ++c) {
                const vb::Variant v = m_kassendaten->Value(z, c);
                // Null, empty and blank cells count as zero. The cells 10.50, Null, 5.25 and blank
                // give 15.75.
                if (v.istNull() || v.istEmpty() || vb::CStr(v).isEmpty()) continue;
                s = s + vb::CCur(v);
            }
            m_kassendaten->SetValue(z, gesamt, vb::Variant(s));
        }
    }
    // The grid gets a bare pointer, while m_kassendaten keeps the ownership, so the array has to
    // live as long as the grid shows it.
    TDBGrid2->setArray(m_kassendaten.get());
    TDBGrid2->ReBind();
}

// Each pass of the loop resets the report settings, lets the user choose a report, fills a new set
// of variables and calls the output. The window may be closed during the event loop or inside
// either call, so it is checked after each of them before a member is used.
void StammTabellen::drucken() {
    using namespace listenart;
    if (!ListenReportAuswahl || !ListenReportAusgeben) return;
    const int16_t art = liste.Listenart;
    QPointer<StammTabellen> selbst(this);
    ReportEinstellungen& e = ReportEinstellung;
    bool nurAuswahl = false, selektiverFormulardruck = false;
    // The second check box exists only in the kinds that add one, and it means form print only in
    // the invoice list. Hence the tests for kind and size before index 1 is read.
    const bool formulardruck = art == Rechnungsliste && Mh3dCheck1.size() > 1 && Mh3dCheck1[1]->Value() == 1;
    const int gruppe = Combo1[1] ? Combo1[1]->currentIndex() : 0;
    do {
        ui::DoEvents();
        if (!selbst) return;
        e.AlleTypen = false;
        e.VorgabeTyp = projekttyp::Liste;
        // Cleared in every pass, so the loop ends unless a called function asks for another print.
        e.Wiederholen = false;
        if (art == Kontenplan || art == Vorlagenliste || art == Kundenliste || art == Artikelliste) e.AlleTypen = true;
        // The journal offers all report types only without grouping, that is with index 0 or no
        // selection.
        if (art == Journalliste) e.AlleTypen = gruppe < 1;
        if (art == Rechnungsliste) {
            if (gruppe > 0) {
                // Each grouping has its own report name: index 2 gives "G2Vorg". Without grouping
                // it is "Rg" for forms and "Vorg" for the list.
                liste.Druckname = QStringLiteral("G") + QString::number(gruppe) + QStringLiteral("Vorg");
            } else {
                liste.Druckname = formulardruck ? QStringLiteral("Rg") : QStringLiteral("Vorg");
                selektiverFormulardruck = formulardruck && SelektivDruck->Value() == 1;
            }
        }
        // From index 3 on, the groupings begin with the currency and share one report; the three
        // before begin with day, week or month and share the other.
        if (art == Kassenbericht) liste.Druckname = gruppe >= 3 ? QStringLiteral("G1KasBe") : QStringLiteral("KasBe");
        bool abbruch = false;
        ListenReportAuswahl(liste.Druckname, abbruch, C1Elastic1->font());
        if (!selbst) return;
        if (abbruch) {
            fokusZurueck();
            return;
        }
        ReportVariablen v;
        VariableAnhaengen(v, QStringLiteral("Allgemeines.SelektionAllgemein"), vb::Variant(Combo1[0]->currentText()),
                          report::TypText);
        VariableAnhaengen(v, QStringLiteral("Allgemeines.SelektionSpeziell"), vb::Variant(Selektionstext()), report::TypText);
        VariableAnhaengen(v, QStringLiteral("Allgemeines.SortierungReihenfolge"), vb::Variant(Sortiertext()),
                          report::TypText);
        // Started afresh in every pass, otherwise a repeated print would append the marked rows a
        // second time. Entry 0 stays empty.
        Lesezeichen.assign(1, dao::Lesezeichen());
        QString rechnungsnummern;
        ui::GridSelBookmarks& marken = TDBGrid1->SelBookmarks();
        if (SelektivDruck->Value() == 1 && marken.Count() > 0) {
            nurAuswahl = true;
            for (int i = 0; i < marken.Count(); ++i) Lesezeichen.push_back(marken.Item(i));
            if (selektiverFormulardruck) {
                QStringList nummern;
                vb::SchrittUebergehen([&] {
                    dao::Recordset kopie = Data1->Recordset().Clone();
                    for (int i = 0; i < marken.Count(); ++i) {
                        kopie.SetBookmark(marken.Item(i));
                        // The numbers go into the SQL text without quotes, so each value is
                        // converted to a number first.
                        nummern << QString::number(vb::CLng(kopie.Wert(QStringLiteral("RgNr"))));
                    }
                    kopie.Close();
                });
                rechnungsnummern = nummern.join(u',');
            }
            e.Selektivdruck = true;
            // Addressed by position: adding or reordering variables above this line would
            // overwrite a different entry.
            v[3].Wert = vb::Variant(QStringLiteral("Selektivdruck nach Einzelauswahl"));
        }
        MandantVariablenSetzen(v);
        // A non-negative year gets a leading space, as Str does in Visual Basic: 2024 becomes "
        // 2024".
        const vb::Variant jahr(QString::number(liste.Listenjahr).prepend(liste.Listenjahr >= 0 ? u" " : u""));
        if (art == Kontenplan || art == Summensaldenliste || art == Buchungshistorie)
            VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeJahr"), jahr, report::TypZahl);
        auto monatsbereich = [&] {
            MonatsbereichVariablenSetzen(v, liste.Listenjahr, liste.VonMonat, liste.BisMonat, Combo1[0]->currentText(),
                                         Combo1[1]->currentText());
        };
        ui::TDBGrid* arrayGrid = nullptr;
        QString sortierungen;
        {
            // A fresh description supplies the standard sorting of this kind, not the one the user
            // has currently chosen. The extended sorting follows after a semicolon, even if it is
            // switched off.
            Listenbeschreibung vorgabe;
            vorgabe.Daten(art);
            sortierungen = vorgabe.Sortierfeld + u' ' + vorgabe.Sortierrichtung;
        }
        if (!liste.ErweiterteSortierfolge.isEmpty()) sortierungen += u';' + liste.ErweiterteSortierfolge;
        dao::Recordset daten;
        vb::SchrittUebergehen([&] { daten = Data1->Recordset(); });
        switch (art) {
        case Summensaldenliste: monatsbereich(); break;
        case Journalliste:
        case Rechnungsliste:
        case Kassenbericht:
            DatumsbereichVariablenSetzen(v, VonBisDatum[0]->Value(), VonBisDatum[1]->Value(), 0, QString());
            if (art == Kassenbericht) {
                // The array must be filled before TDBGrid2 is handed to the output as the source
                // of the rows.
                vb::SchrittUebergehen([&] { kassendatenFuellen(); });
                arrayGrid = TDBGrid2;
                sortierungen.clear();
            } else if (formulardruck) {
                e.RechnungsModus = true;
                // The form print reads from its own query, in which marked invoices are already
                // selected by number. The bookmarks belong to the recordset of the list and are
                // therefore not used as a filter here.
                nurAuswahl = false;
                RechnungSeitenVariablenAnhaengen(v);
                try {
                    daten = AktiverMandant().MandantDatenbank.OpenRecordset(Rechnungsabfrage(rechnungsnummern),
                                                                            dao::dbOpenDynaset, 512, liste.Sperrmodus);
                } catch (const vb::Fehler& f) {
                    Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Ermitteln der auszugebenden Rechnungsdaten!"), f)
                                .replace(QStringLiteral("\r\r"), QStringLiteral("\r")),
                            knopf::vbOKOnly);
                    // The settings object exists beyond this method, so the invoice mode is
                    // switched off again before leaving.
                    e.RechnungsModus = false;
                    Lesezeichen.clear();
                    fokusZurueck();
                    return;
                }
            }
            break;
        case Sammelbeleg: {
            vb::Variant von, bis;
            PeriodeMonate(von, bis);
            DatumsbereichVariablenSetzen(v, von, bis, int16_t(Combo1[0]->currentIndex()), Combo1[0]->currentText());
            break;
        }
        case Prognose:
            VariableAnhaengen(v, QStringLiteral("Prognose.VergleichsJahre"), AnzJahre->Value(), report::TypZahl);
            monatsbereich();
            arrayGrid = TDBGrid2;
            break;
        case Budget: {
            monatsbereich();
            const int c = TDBGrid2->Columns().Count();
            for (int k = 1; k <= c - 2; ++k) {
                // Runs from the last but one column down to column 1 and leaves out the first and
                // the last. With 5 columns, j is 3, 2, 1. Hidden columns get an empty title.
                const int j = c - 1 - k;
                const ui::Column& s = TDBGrid2->Columns(j);
                VariableAnhaengen(v, QStringLiteral("BWASpaltenTitel.Spalte") + QString::number(j),
                                  vb::Variant(s.Visible() ? s.Caption() : QString()), report::TypText);
            }
            arrayGrid = TDBGrid2;
            break;
        }
        case Dauerbuchungen:
            VariableAnhaengen(v, QStringLiteral("Allgemeines.ReportTitel"), vb::Variant(Caption()), report::TypText);
            arrayGrid = TDBGrid2;
            break;
        default: break;
        }
        ListenReportAusgeben(daten, e.ProjektTyp, nurAuswahl, Lesezeichen, e.Wiederholen, e.Reportdatei, e.Ausgabeziel, v,
                             e.Kopien, this, arrayGrid, sortierungen);
        if (!selbst) return;
    } while (e.Wiederholen);
    // The bookmarks are valid only for this print and must not remain for the next command.
    Lesezeichen.clear();
    fokusZurueck();
}
