// The loading of the master-data window: the common parts, the layout of the
// kind, the record list with its stored layout, the stored settings and the
// toolbar, in a fixed order.

#include <QApplication>
#include <QMainWindow>

#include "core/Einstellungen.h"
#include "core/Fensterhilfen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Eingabefelder.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/ListenSpaltenziel.h"
#include "framework/MenuBar.h"
#include "framework/clsGrid.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Register.h"
#include "platform/ui/Steuerelement.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"

namespace {

// A stored width outside 5 to 70 per cent (or no number) becomes 30.
float breiteLesen(const QString& text) {
    bool ok = false;
    const float b = text.trimmed().toFloat(&ok);
    // The limits themselves pass: "5" and "70" are kept, while "4.9", "70.5" and an empty text
    // give 30. toFloat clears ok for text that is no number.
    if (!ok || b < 5 || b > 70) return 30;
    return b;
}

}  // namespace

// The steps lean on each other. The year must be set before artEinrichten writes it into the
// captions; artEinrichten must mark the pages and empty the field names of the other kinds before
// feldBinden and seitenBeschneiden read them; and the query must run before the recordset is
// fetched for the steps that need its fields.
void StammMaske::Form_Load() {
    const ProgrammOptionen& o = Optionen();
    const MandantZustand& m = AktiverMandant();
    Sanduhr(true);
    // 2
    KontoJahreswerte.assign(14, std::vector<vb::Currency>(3));
    Wertejahr = m.AktuellesBuchungsjahr;
    // 3
    {
        QFont f = C1Elastic1->font();
        // Only the family comes from the option; size and weight of the present font stay as they
        // are.
        f.setFamily(o.ProgrammSchrift.family());
        C1Elastic1->setFont(f);
    }
    // 4
    const QIcon symbol = ui::BildLaden(GridGrafikverzeichnis() + Symbolname + QStringLiteral("32.ico"));
    // A picture that cannot be loaded gives a null icon, and the window then keeps the icon it
    // has.
    if (!symbol.isNull()) setWindowIcon(symbol);
    setCaption(Titel);
    // 5
    Speicherfeld = IniLesen(QString(), Maskenname, QStringLiteral("Speicherfeld"), QString());
    // 6
    TabOne1->setCursor(ui::ZeigerLaden(GridGrafikverzeichnis() + QStringLiteral("Hand.ico")));
    // 7
    if (Stammdatenart == 2002)
        Artikelrechenart = vb::CBool(vb::Variant(
            IniLesen(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("RgRechenartVorgabe"), QStringLiteral("-1"))));
    try {
        artEinrichten();
    } catch (const vb::Fehler&) {
    }
    feldBinden();
    // 8
    seitenBeschneiden();
    // 9
    const bool neu = TabellenLayoutLaden(*TDBGrid1, Listenlayout, Sortierfeld, Sortierrichtung);
    // 10
    StammdatenAbfragen();
    const dao::Recordset rs = Data1->Recordset();
    // 11
    if (rs.istOffen()) {
        // Passed over are slots without a control, such as 27, and the fields of other kinds,
        // whose names andereArtenLoesen has emptied. Their columns need not exist in this
        // recordset.
        for (ui::Textfeld* t : TDBText1)
            if (t && !ui::DataField(t).isEmpty()) FeldlaengeSetzen(rs, t);
    }
    // 12
    if (neu && rs.istOffen()) {
        ListenSpaltenziel ziel(*TDBGrid1, true);
        GridSpaltenEinrichten(Stammdatenart, rs, ziel, Sortierfeld, Sortierrichtung, false, false);
    }
    // 13
    TDBGrid1->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
    TDBGrid1->setMarqueeStyle(ui::dbgHighlightRow);
    if (neu) TDBGrid1->setFilterBar(true);
    TDBGrid1->setAllowUpdate(false);
    // 14
    if (rs.istOffen()) NegativWerteRot(*TDBGrid1, rs);
    // 15
    GridNeuSort = std::make_unique<clsGrid>();
    GridNeuSort->theGrid(TDBGrid1, rs, Sortierfeld, Sortierrichtung, Titel + QStringLiteral("-Liste"), QString(),
                         false);
    connect(GridNeuSort.get(), &clsGrid::GridNeuSortieren, this, [this] { GridNeuSort_GridNeuSortieren(); });
    // 16
    {
        QPalette p = SSDBData1->palette();
        // Zero stands for "no colour set" in both options, so the palette's own colour stays.
        if (o.VideoleisteFarbeHintergrund) p.setColor(QPalette::Window, ui::VbFarbe(o.VideoleisteFarbeHintergrund));
        if (o.VideoleisteFarbeText) p.setColor(QPalette::WindowText, ui::VbFarbe(o.VideoleisteFarbeText));
        SSDBData1->setPalette(p);
        // A plain Qt widget does not paint its palette background by itself; this makes the colour
        // set above show.
        SSDBData1->setAutoFillBackground(true);
    }
    // 17
    SuchlisteAnzeige = int16_t(vb::Val(IniLesen(QString(), Maskenname, QStringLiteral("SuchlisteAnzeige"), QStringLiteral("0"))));
    // With nothing stored, the default "0" lies below the lower limit, so breiteLesen turns it
    // into 30.
    SuchlisteBreite = breiteLesen(IniLesen(QString(), Maskenname, QStringLiteral("SuchlisteBreite"), QStringLiteral("0")));
    // Placed after the read so that a stored value cannot win for this kind, and before the
    // arranging so that it takes effect there.
    if (Stammdatenart == 107) SuchlisteAnzeige = 2;
    SuchlisteAnordnen();
    // 18
    C1Elastic1->setSchriftSkalieren(o.VariableFontGröße);
    // Either C1Elastic1 scales the fonts or they are fitted once here; the two ways exclude each
    // other.
    if (!o.VariableFontGröße) SchriftAnpassen(this);
    // 19
    if (!o.KindfensterZustand) setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized));
    // 20, 21
    Symbolleistendatei = StammSymbolleistendatei(Stammdatenart, Titel);
    MenuBar = std::make_unique<clsMenuBar>();
    // The click handler is in place before theBar fills the bar with its tools.
    ActiveBar21->ToolClick = [this](ui::Tool& t) { ActiveBar21_ToolClick(t); };
    MenuBar->theBar(ActiveBar21, Symbolleistendatei, StammSymbolleistendefinition(Stammdatenart));
    ActiveBar21->RecalcLayout();
    // 22
    if (Stammdatenart == 107)
        if (ui::Tool* t = Werkzeug(QStringLiteral("Neu"))) t->setEnabled(false);
    // 23
    QApplication::processEvents();
    // Browsing until a command starts an edit: the record's fields locked.
    DatenfelderSperren(this, true);
    artSteuerelementeSetzen(true, false);
    DatensatzSchalterSetzen(false);
    // 24
    Sanduhr(false);
}
