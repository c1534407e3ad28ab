// The booking mask's controls and their layout: the elements, their places,
// colours and captions from the mask layout, the input order and what the
// containers do after a resize.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Hilfsfunktionen.h"
#include "entry/Buchungsmaske.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// The captions of the form design, shown while a layout gives none.
QString entwurfsbeschriftung(int element) {
    // Elements without a case, such as 5 or 16 to 20, get an empty text, which
    // MaskenlayoutAnwenden takes as nothing to set.
    switch (element) {
    case 1: return QStringLiteral("&Datum");
    case 2: return QStringLiteral("Beleg-&Nr");
    case 3: return QStringLiteral("&Ident-Nr");
    case 4: return QStringLiteral("Kosten");
    case 6: return QStringLiteral("&Vorlage");
    case 7: return QStringLiteral("&Text");
    case 8: return QStringLiteral("Ausg-&Kto");
    case 9: return QStringLiteral("&Geg-Kto");
    case 10: return QStringLiteral("&USt-Kto");
    case 11: return QStringLiteral("&Brutto");
    case 13: return QStringLiteral("USt");
    case 14: return QStringLiteral("Netto");
    case 15: return QStringLiteral("&Währung");
    default: return {};
    }
}

// Where the form design puts an element: the place of the third standard
// layout, which has one for every element.
QRectF entwurfsplatz(int element) {
    // The design text is a list split at semicolons. Part 0 is not used here; parts 1 to 4 are
    // left, top, width and height in percent of the container.
    QStringList t;
    TextZerlegen(StandardMaskentext(2, element), QStringLiteral(";"), t);
    // Percent become fractions, so "25" gives 0.25. QStringList::value returns an empty text past
    // the end of the list, so a missing part counts as 0 instead of failing.
    const auto wert = [&t](int i) { return t.value(i).toDouble() / 100.0; };
    return QRectF(wert(1), wert(2), wert(3), wert(4));
}

// Creates a control and gives it its data field and tooltip. The data field is what the loop at
// the end of eingabefelderAnlegen looks for when it binds the controls to Data1, so the name must
// be set before that loop runs. Both texts are read as UTF-8 because field names such as "Währung"
// contain umlauts.
template <class T>
T* gebunden(QWidget* eltern, const char* feld, const char* tipp) {
    auto* w = new T(eltern);
    ui::DataFieldSetzen(w, QString::fromUtf8(feld));
    w->setToolTip(QString::fromUtf8(tipp));
    return w;
}

// These elements are QLabels whose own text is the value they show: 12 is the VAT rate, 21 to 26
// the posting amounts, 27 to 29 the balances. They get no design caption.
bool istBeschriftung(int element) { return element == 12 || (element >= 21 && element <= 29); }

}  // namespace

// Builds the mask from the outside in: host window, container, data controls, child controls.
// eingabefelderAnlegen needs ElasticOne1, Data1 and Data2, so it runs after them. The placing loop
// asks Maskenelement for each control, so it runs once they all exist, and the resize handlers
// come last.
void Buchungsmaske::steuerelementeAnlegen() {
    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    m_leistenhost = new QMainWindow(this);
    // A QMainWindow is a separate top-level window by default. The Widget flag embeds it in the
    // mask, where it carries the central widget and the command bar.
    m_leistenhost->setWindowFlags(Qt::Widget);
    lage->addWidget(m_leistenhost);
    ElasticOne1 = new ui::ElastischesFeld(m_leistenhost);
    ElasticOne1->setObjectName(QStringLiteral("ElasticOne1"));
    ElasticOne1->setAutoFillBackground(true);
    m_leistenhost->setCentralWidget(ElasticOne1);
    Data1 = new ui::Datensteuerung(this);
    // One data control for each list; eingabefelderAnlegen hands numbers 0 to 6 to the combos as
    // row sources.
    for (auto& d : Data2) d = new ui::Datensteuerung(this);
    TDBGrid1 = new ui::TDBGrid(ElasticOne1);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setZaehlungNachAnzeige(true);
    SSDBData1 = new ui::Navigator(ElasticOne1);
    const char* saldoTipps[] = {"Saldo Ausgangskonto", "Saldo Gegenkonto", "Saldo USt-Konto"};
    // The loop runs to the size of Saldo, so saldoTipps needs an entry for every label.
    for (size_t i = 0; i < Saldo.size(); ++i) {
        Saldo[i] = new QLabel(ElasticOne1);
        Saldo[i]->setToolTip(QString::fromUtf8(saldoTipps[i]));
        Saldo[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Saldo[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    }
    const char* konten[] = {"Ausgangskonto", "Gegenkonto", "USt-Konto"};
    // Indexes 0 to 2 are the debit amounts of the outgoing, contra and VAT account, 3 to 5 the
    // credit amounts in the same order. Index 4 gives 4 % 3 = 1, the contra account, and lies on
    // the credit side.
    for (size_t i = 0; i < Buchungsbetrag.size(); ++i) {
        Buchungsbetrag[i] = new QLabel(ElasticOne1);
        Buchungsbetrag[i]->setToolTip(QStringLiteral("Buchungsbetrag ") + QString::fromUtf8(konten[i % 3]) +
                                      (i < 3 ? QStringLiteral(" im Soll") : QStringLiteral(" im Haben")));
        Buchungsbetrag[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Buchungsbetrag[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        Buchungsbetrag[i]->hide();
    }
    for (size_t i = 0; i < TKonto.size(); ++i) {
        TKonto[i] = new ui::TDBGrid(ElasticOne1);
        TKonto[i]->setObjectName(QStringLiteral("TKonto%1").arg(i));
    }
    // Box 0 holds the period choice and box 1 the voucher counting. Their element numbers run the
    // other way: 20 is box 0 and 19 is box 1.
    for (size_t i = 0; i < ElasticOne2.size(); ++i) {
        ElasticOne2[i] = new ui::ElastischesFeld(ElasticOne1);
        ElasticOne2[i]->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
        ElasticOne2[i]->setAutoFillBackground(true);
    }
    ElasticOne2[0]->setCaption(QStringLiteral("Zeitraum"));
    ElasticOne2[1]->setCaption(QStringLiteral("Beleg hochzählen"));
    Zeitraum = new ui::TDBCombo(ElasticOne2[0]);
    Zeitraum->setToolTip(QStringLiteral("Selektion der Buchungen auf Jahr/Monat/Quartal"));
    Beleghoch = new ui::TDBCombo(ElasticOne2[1]);
    Beleghoch->setToolTip(QStringLiteral("Einstellung ob und aus welchem Kreislauf die Beleg-Nr hochgezählt werden soll"));
    Beleghoch->setLimitToList(true);
    // Each box gets a size before its combo is placed by fractions. In a box of 200 by 80 the
    // combo starts at 10 and 33.6 and measures 180 by 36, which leaves the upper part to the
    // caption.
    for (size_t i = 0; i < ElasticOne2.size(); ++i) {
        ElasticOne2[i]->resize(200, 80);
        ElasticOne2[i]->Anordnen(i == 0 ? static_cast<QWidget*>(Zeitraum) : Beleghoch, QRectF(0.05, 0.42, 0.9, 0.45));
    }
    eingabefelderAnlegen();
    // The container gets its design size before the elements are placed in it. Numbers for which
    // Maskenelement returns null are passed over.
    ElasticOne1->resize(1000, 700);
    for (int i = 1; i <= MaskenElementAnzahl; ++i)
        if (QWidget* w = Maskenelement(i)) ElasticOne1->Anordnen(w, entwurfsplatz(i));
    ActiveBar21 = new ui::Befehlsleiste(m_leistenhost, QStringLiteral("ActiveBar21"));
    Data1->Reposition = [this] { Data1_Reposition(); };
    // The mask's routines report data errors themselves.
    Data1->Error = [](int, int& antwort) { antwort = 0; };
    connect(Zeitraum, &ui::TDBCombo::ItemChange, this, [this] { Zeitraum_ItemChange(); });
    // ElasticOne1_ResizeChildren uses the date field, the combos, the grids and the labels without
    // testing for null. The handler is therefore attached only after all of them have been
    // created.
    ElasticOne1->Resize = [this] { ElasticOne1_ResizeChildren(); };
    // The index is captured by value because the handler runs long after the loop variable is
    // gone.
    for (size_t i = 0; i < ElasticOne2.size(); ++i)
        ElasticOne2[i]->Resize = [this, i] { ElasticOne2_ResizeChildren(static_cast<int>(i)); };
    resize(1000, 740);
}

// Creates the entry fields first, then sets the row sources, and binds at the end. A new bound
// field has to be a direct child of ElasticOne1 and be created before the closing loop, or Data1
// will not know it.
void Buchungsmaske::eingabefelderAnlegen() {
    QWidget* e = ElasticOne1;
    // Hidden but bound, so the number follows the current row and Maskenwert can read it.
    LfdNr = gebunden<ui::Zahlenfeld>(e, "LfdNr", "Laufende Nummer der Buchung");
    LfdNr->setReadOnly(true);
    LfdNr->hide();
    TDBDate1 = gebunden<ui::Datumsfeld>(e, "Belegdatum", "Belegdatum");
    BelegNummer = gebunden<ui::TDBCombo>(e, "Belegnummer", "Beleg-Nr");
    TDBText1 = gebunden<ui::Textfeld>(e, "Identnummer", "interne Ident-Nummer");
    Kosten = gebunden<ui::TDBCombo>(e, "Kostenstelle", "Kostenstelle bezogen auf das Gegenkonto");
    SSDBOptSet1[0] = gebunden<ui::Optionsgruppe>(e, "EA", "Buchungsseite für das Ausgangskonto");
    // Options and codes pair by position: the first button stores 0, the second -1.
    // EABeschriftungSetzen later replaces both together, so one must not be changed without the
    // other.
    SSDBOptSet1[0]->setOptionen({QStringLiteral("&Einnahme"), QStringLiteral("&Ausgabe")}, 2);
    SSDBOptSet1[0]->setCodes(QStringLiteral("0/-1"));
    VorlageNr = gebunden<ui::TDBCombo>(e, "Vorlagennummer", "Nr einer gespeicherten Buchungsvorlage");
    VorlageText = gebunden<ui::TDBCombo>(e, "Buchungstext", "Buchungstext");
    KontoAusgang = gebunden<ui::TDBCombo>(e, "Ausgangskonto", "Ausgangskonto");
    KontoGegen = gebunden<ui::TDBCombo>(e, "Gegenkonto", "Gegenkonto");
    KontoUSt = gebunden<ui::TDBCombo>(e, "UStkonto", "Umsatzsteuerkonto");
    // The order fixes the indexes of TDBNumber1: 0 gross, 1 VAT, 2 net, 3 foreign amount.
    // Maskenelement, Eingabefeld and the checks before saving rely on these positions.
    const char* betraege[][2] = {{"Brutto", "Bruttobetrag"},
                                 {"UStBetrag", "Umsatzsteuer-Betrag"},
                                 {"Netto", "Nettobetrag"},
                                 {"Währungsbetrag", "Währungsbetrag in der gewählten Währung"}};
    for (size_t i = 0; i < TDBNumber1.size(); ++i) TDBNumber1[i] = gebunden<ui::Zahlenfeld>(e, betraege[i][0], betraege[i][1]);
    // Filled from UStProzent with its own format at every move.
    UStProzentsatz = new QLabel(e);
    UStProzentsatz->setToolTip(QStringLiteral("USt-Prozentsatz"));
    UStProzentsatz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    UStProzentsatz->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Währung = gebunden<ui::TDBCombo>(e, "Währung", "Währungsbezeichnung");
    SSDBOptSet1[1] = gebunden<ui::Optionsgruppe>(e, "Rechenart", "Rechenart für die Buchungsbeträge");
    SSDBOptSet1[1]->setOptionen({QStringLiteral("Brutto"), QStringLiteral("Br+USt"), QStringLiteral("Netto"), QStringLiteral("Ne+USt")}, 4);
    // The codes follow the order of the buttons: B for Brutto, U for Br+USt, N for Netto, S for
    // Ne+USt.
    SSDBOptSet1[1]->setCodes(QStringLiteral("B/U/N/S"));
    // Each pair is the data field and the object name, in the order of kursfelder. The three
    // fields are hidden but bound; the check before saving reads the rate from Kurs.
    const char* kurs[][2] = {{"Währungsstellen", "KursStellen"}, {"Währungseinheit", "KursEinheit"}, {"Währungkurs", "Kurs"}};
    std::array<ui::Textfeld**, 3> kursfelder{&KursStellen, &KursEinheit, &Kurs};
    for (size_t i = 0; i < kursfelder.size(); ++i) {
        *kursfelder[i] = gebunden<ui::Textfeld>(e, kurs[i][0], "");
        (*kursfelder[i])->setObjectName(QString::fromUtf8(kurs[i][1]));
        (*kursfelder[i])->hide();
    }
    Buchungsart = gebunden<ui::Textfeld>(e, "Buchungsart", "");
    Buchungsart->hide();
    FreieBuchung = new ui::Kontrollkaestchen(QStringLiteral("&Freie Buchung"), e);
    // The lists take their rows when entry starts; until then a stored value shows as it is.
    for (ui::TDBCombo* c : {BelegNummer, Kosten, VorlageNr, VorlageText, KontoAusgang, KontoGegen, KontoUSt, Währung})
        c->setLimitToList(false);
    // Each index of Data2 is tied to one list from here on: the three accounts, template number,
    // template text, cost centre and currency.
    KontoAusgang->setRowSource(Data2[0]);
    KontoGegen->setRowSource(Data2[1]);
    KontoUSt->setRowSource(Data2[2]);
    VorlageNr->setRowSource(Data2[3]);
    VorlageText->setRowSource(Data2[4]);
    Kosten->setRowSource(Data2[5]);
    Währung->setRowSource(Data2[6]);
    // Only direct children count, so the combos inside the two ElasticOne2 boxes stay unbound.
    // UStProzentsatz and FreieBuchung are made without gebunden and get no data field here.
    for (QWidget* w : ElasticOne1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (ui::HatDataField(w) && !ui::DataField(w).isEmpty()) Data1->Binden(w);
}

// Turns an element number of the mask layout into its control. The same number indexes
// MaskenLayout and selects the design caption and the design place, so a change here has to be
// made there too. An unknown number gives null, which callers have to test for.
QWidget* Buchungsmaske::Maskenelement(int element) const {
    switch (element) {
    case 1: return TDBDate1;
    case 2: return BelegNummer;
    case 3: return TDBText1;
    case 4: return Kosten;
    case 5: return SSDBOptSet1[0];
    case 6: return VorlageNr;
    case 7: return VorlageText;
    case 8: return KontoAusgang;
    case 9: return KontoGegen;
    case 10: return KontoUSt;
    case 11: return TDBNumber1[0];
    case 12: return UStProzentsatz;
    case 13: return TDBNumber1[1];
    case 14: return TDBNumber1[2];
    case 15: return TDBNumber1[3];
    case 16: return Währung;
    case 17: return SSDBOptSet1[1];
    case 18: return FreieBuchung;
    case 19: return ElasticOne2[1];
    case 20: return ElasticOne2[0];
    case 30: return SSDBData1;
    case 31: return TKonto[0];
    case 32: return TKonto[1];
    case 33: return TDBGrid1;
    default: break;
    }
    // Element 24 gives index 3, the credit amount of the outgoing account; element 28 gives
    // Saldo[1], the balance of the contra account.
    if (element >= 21 && element <= 26) return Buchungsbetrag[static_cast<size_t>(element - 21)];
    if (element >= 27 && element <= 29) return Saldo[static_cast<size_t>(element - 27)];
    return nullptr;
}

// Entry fields are numbered 1 to 13 and match the element numbers only up to 11. Element 12 is the
// VAT rate label, which takes no input, so 12 and 13 go straight to the VAT amount, TDBNumber1[1],
// and the net amount, TDBNumber1[2].
QWidget* Buchungsmaske::Eingabefeld(int nummer) const {
    if (nummer >= 1 && nummer <= 11) return Maskenelement(nummer);
    if (nummer == 12 || nummer == 13) return TDBNumber1[static_cast<size_t>(nummer - 11)];
    return nullptr;
}

// Entry fields take their colours through their own setters and are done. Combos and grids first
// set the parts of their own and then, like all other controls, get the palette as well.
void Buchungsmaske::farbenSetzen(QWidget* w, int32_t text, int32_t hintergrund) {
    const QColor t = ui::VbFarbe(ui::FarbeUebersetzen(text)), h = ui::VbFarbe(ui::FarbeUebersetzen(hintergrund));
    if (auto* f = qobject_cast<ui::Eingabefeld*>(w)) {
        f->setForeColor(t);
        f->setBackColor(h);
        return;
    }
    if (auto* c = qobject_cast<ui::TDBCombo*>(w)) c->setEditBackColor(h);
    if (auto* g = qobject_cast<ui::TDBGrid*>(w)) {
        ui::Style& s = g->Styles().Add(QStringLiteral("Normal"));
        s.ForeColor = t;
        s.BackColor = h;
        // Only columns that exist at this moment are coloured; columns added later need another
        // call.
        for (int i = 0; i < g->Columns().Count(); ++i) g->Columns(i).setBackColor(h);
        g->update();
    }
    QPalette p = w->palette();
    for (QPalette::ColorRole r : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) p.setColor(r, t);
    p.setColor(QPalette::Window, h);
    // A combo keeps its Base colour, since its edit part already got the background through
    // setEditBackColor.
    if (!qobject_cast<ui::TDBCombo*>(w)) p.setColor(QPalette::Base, h);
    w->setPalette(p);
    // Qt paints a child widget's Window colour only when the widget fills its own background.
    w->setAutoFillBackground(true);
}

// Where a caption lives depends on the control: the check box, the boxes, the grids and the labels
// carry it themselves. For the remaining controls ElasticOne1 keeps it as the caption of the
// child.
void Buchungsmaske::beschriftungSetzen(int element, const QString& text) {
    QWidget* w = Maskenelement(element);
    if (!w) return;
    if (element == 18) {
        FreieBuchung->setText(text);
    } else if (element == 19 || element == 20) {
        ElasticOne2[element == 19 ? 1 : 0]->setCaption(text);
    } else if (auto* g = qobject_cast<ui::TDBGrid*>(w)) {
        g->setCaption(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else {
        ElasticOne1->setKindBeschriftung(w, text);
    }
}

// Applies MaskenLayout to the controls. Without MitPosition the places stay and only visibility,
// colours, captions and input order change. The general background is set after the element loop
// because that loop has just given the option sets and the check box their own element colours.
void Buchungsmaske::MaskenlayoutAnwenden(bool MitPosition, bool Neuaufbau) {
    if (Neuaufbau) {
        ElasticOne1->setAutoSizeChildren(0);
        // Runs what is already queued before the children are moved. Handlers can run in here, so
        // the mask must be complete when this method is called.
        QApplication::processEvents();
    }
    for (int i = 1; i <= MaskenElementAnzahl; ++i) {
        QWidget* w = Maskenelement(i);
        if (!w) continue;
        const MaskenFeldLayout& e = MaskenLayout[static_cast<size_t>(i)];
        // A hidden element keeps its place, colours and caption for when it shows again.
        if (e.Ausgeblendet) {
            w->hide();
            continue;
        }
        // A width of 0 means that the layout gives no place, and the control stays where it was.
        // Otherwise percent become fractions: Links 25 and Breite 50 give 0.25 and 0.5.
        if (MitPosition && e.Breite != 0)
            ElasticOne1->Anordnen(w, QRectF(e.Links / 100.0, e.Oben / 100.0, e.Breite / 100.0, e.Hoehe / 100.0));
        farbenSetzen(w, e.Textfarbe, e.Hintergrundfarbe);
        w->show();
        if (!e.Beschriftung.isEmpty()) {
            // The design caption only fills a gap. If the element already has a caption, perhaps
            // from a layout applied before, that one stays.
            beschriftungSetzen(i, e.Beschriftung);
        } else if (!istBeschriftung(i) && ElasticOne1->KindBeschriftung(w).isEmpty()) {
            const QString entwurf = entwurfsbeschriftung(i);
            if (!entwurf.isEmpty()) ElasticOne1->setKindBeschriftung(w, entwurf);
        }
    }
    // Has to follow the loop, whose show() also brings up the posting amounts that were hidden at
    // creation.
    if (EreignisseAktiv) BetragsanzeigeSetzen();
    const MaskenLayoutAllgemeinTyp& a = MaskenLayoutAllgemein;
    // One index serves both arrays: TKonto 0 and 1 are elements 31 and 32, and each pass also
    // treats the option set of the same index. The grids are coloured here even when the layout
    // hides them.
    for (size_t i = 0; i < TKonto.size(); ++i) {
        const MaskenFeldLayout& e = MaskenLayout[31 + i];
        farbenSetzen(TKonto[i], e.Textfarbe, e.Hintergrundfarbe);
        QPalette p = SSDBOptSet1[i]->palette();
        p.setColor(QPalette::Window, ui::VbFarbe(ui::FarbeUebersetzen(a.Hintergrundfarbe)));
        SSDBOptSet1[i]->setPalette(p);
    }
    {
        QPalette p = FreieBuchung->palette();
        p.setColor(QPalette::Window, ui::VbFarbe(ui::FarbeUebersetzen(a.Hintergrundfarbe)));
        FreieBuchung->setPalette(p);
    }
    ElasticOne1->setBeschriftungPosition(a.BeschriftungPosition);
    ElasticOne1->setBeschriftungAusrichtung(a.BeschriftungAusrichtung);
    QPalette p = ElasticOne1->palette();
    p.setColor(QPalette::Window, ui::VbFarbe(ui::FarbeUebersetzen(a.Hintergrundfarbe)));
    p.setColor(QPalette::WindowText, ui::VbFarbe(ui::FarbeUebersetzen(a.Textfarbe)));
    ElasticOne1->setPalette(p);
    // Input order: the listed entry fields from tab place 3 on; the others keep theirs.
    if (!a.Eingabereihenfolge.isEmpty()) {
        const QStringList teile = a.Eingabereihenfolge.split(u',');
        // The list "3,1,2" gives field 3 tab place 3, field 1 place 4 and field 2 place 5. An
        // entry that is no number from 1 to 13 is skipped and leaves a gap, which does not matter
        // because only the order counts. If a field is listed twice, its later place holds.
        for (int k = 1; k <= 13 && k <= teile.size(); ++k) {
            bool ok = false;
            const int c = teile[k - 1].trimmed().toInt(&ok);
            if (!ok || c < 1 || c > 13) continue;
            Tabindex[static_cast<size_t>(c)] = k + 2;
        }
        tabfolgeSetzen();
    }
    if (Neuaufbau) {
        // Automatic sizing comes back only when all places are set. The events are run once for
        // that change and once more for the repaint.
        ElasticOne1->setAutoSizeChildren(7);
        QApplication::processEvents();
        ElasticOne1->update();
        QApplication::processEvents();
    }
}

// Sorts the entry fields by their Tabindex and links neighbours in the focus chain. With equal
// places the stable sort keeps the order of the field numbers.
void Buchungsmaske::tabfolgeSetzen() {
    std::vector<std::pair<int, QWidget*>> folge;
    for (int c = 1; c <= 13; ++c)
        if (QWidget* w = Eingabefeld(c)) folge.emplace_back(Tabindex[static_cast<size_t>(c)], w);
    std::stable_sort(folge.begin(), folge.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Qt needs the pairs in sequence, first a to b, then b to c; another order would break links
    // already made.
    for (size_t i = 1; i < folge.size(); ++i) QWidget::setTabOrder(folge[i - 1].second, folge[i].second);
}

// --- after a resize -----------------------------------------------------------------

void Buchungsmaske::ElasticOne1_ResizeChildren() {
    // Sizes and fonts below are derived from the sizes the controls have after the resize and from
    // the container's font.
    const QFont schrift = ElasticOne1->font();
    // At least 1, so that paging still moves when the grid shows no row.
    SSDBData1->setPageValue(std::max(1, TDBGrid1->VisibleRows()));
    if (EreignisseAktiv) {
        // The current booking stays in view.
        const long zeile = TDBGrid1->Row();
        // A row outside 0 to VisibleRows - 1 is scrolled out of view; its bookmark then becomes
        // the first row shown.
        if (zeile < 0 || zeile >= TDBGrid1->VisibleRows()) {
            const ui::GridLesezeichen lz = TDBGrid1->Bookmark();
            if (!lz.isEmpty()) TDBGrid1->setFirstRow(lz);
        }
    }
    for (ui::TDBGrid* t : TKonto) {
        t->setFont(schrift);
        const double b = t->Breite();
        // The counts are tested because a grid may not have its columns yet. The shares add up to
        // 97 percent: a width of 4000 gives 1160, 1400 and 1320.
        if (t->Columns().Count() >= 2) {
            t->Columns(0).setWidth(b * 0.29);
            t->Columns(1).setWidth(b * 0.35);
        }
        // The Haben column takes what is left.
        if (t->Columns().Count() >= 3) t->Columns(2).setWidth(b * 0.33);
    }
    // The calendar grows with the date field, 1.6 times its width and 8 times its height. A field
    // of 1500 by 300 twips gives 2400 by 2400.
    const QSize feld = TDBDate1->size();
    TDBDate1->setKalenderGroesse(QSize(static_cast<int>(ui::PixelZuTwipsX(feld.width()) * 1.6),
                                       static_cast<int>(ui::PixelZuTwipsY(feld.height()) * 8)));
    TDBDate1->setKalenderTitelSchrift(schrift);
    TDBDate1->setKalenderWochentagSchrift(schrift);
    TDBDate1->setKalenderTagSchrift(schrift);
    // The height of the gross amount field sets the edit height of the combos, here and in the two
    // boxes.
    const double zeilenhoehe = ui::PixelZuTwipsY(TDBNumber1[0]->height());
    for (ui::TDBCombo* c : {KontoAusgang, KontoGegen, KontoUSt, VorlageNr, VorlageText}) c->setFont(schrift);
    // Finds columns by data field, ignoring case, or by exact caption; names without a column are
    // passed over. Despite its name, faktor is the finished width and is not multiplied.
    const auto spalten = [](ui::TDBCombo* c, const std::vector<std::pair<QString, double>>& breiten, double liste) {
        for (const auto& [name, faktor] : breiten)
            for (int i = 0; i < c->Columns().Count(); ++i)
                if (c->Columns(i).DataField().compare(name, Qt::CaseInsensitive) == 0 || c->Columns(i).Caption() == name)
                    c->Columns(i).setWidth(faktor);
        c->setListWidth(liste);
    };
    for (ui::TDBCombo* c : {BelegNummer, Kosten, Währung}) {
        c->setEditHeight(zeilenhoehe);
        c->setFont(schrift);
    }
    const double w1 = ui::PixelZuTwipsX(BelegNummer->width()), w2 = ui::PixelZuTwipsX(Kosten->width()),
                 w3 = ui::PixelZuTwipsX(Währung->width());
    // Both columns are as wide as the combo, and the list gets 200 more than their sum: a width of
    // 1200 gives a list of 2600.
    for (int i = 0; i < BelegNummer->Columns().Count() && i < 2; ++i) BelegNummer->Columns(i).setWidth(w1);
    BelegNummer->setListWidth(2 * w1 + 200);
    // The text column is twice as wide as the number: with w2 = 1000 the columns are 1000 and 2000
    // and the list 3200.
    spalten(Kosten, {{QStringLiteral("Kostenstelle"), w2}, {QStringLiteral("Text"), 2 * w2}}, 3 * w2 + 200);
    spalten(Währung,
            {{QStringLiteral("Einheit"), w3}, {QStringLiteral("Währung"), w3}, {QStringLiteral("Hauptwährung"), w3}, {QStringLiteral("Kurs"), w3}},
            4 * w3 + 200);
    // The indicator is a square of half the control's height, rounded down: 25 gives 12. arg()
    // replaces both places of %1.
    const int kasten = FreieBuchung->height() / 2;
    FreieBuchung->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: %1px; height: %1px; }").arg(kasten));
    // Only the font family is taken over, so the labels keep their own size and weight.
    for (QLabel* l : Buchungsbetrag) {
        QFont f = l->font();
        f.setFamily(schrift.family());
        l->setFont(f);
    }
    for (QLabel* l : Saldo) {
        QFont f = l->font();
        f.setFamily(schrift.family());
        l->setFont(f);
    }
    QFont f = UStProzentsatz->font();
    f.setFamily(schrift.family());
    UStProzentsatz->setFont(f);
}

void Buchungsmaske::ElasticOne2_ResizeChildren(int Index) {
    // Box 0 is the period choice, box 1 the voucher counting; other indexes are ignored.
    if (Index < 0 || Index > 1) return;
    ui::TDBCombo* c = Index == 0 ? Zeitraum : Beleghoch;
    c->setEditHeight(ui::PixelZuTwipsY(TDBNumber1[0]->height()));
    c->setFont(ElasticOne1->font());
    // Only the voucher combo gets column widths. Each of its first two columns is as wide as the
    // combo, so a width of 1500 makes a list of 3000.
    if (Index == 1) {
        const double w = ui::PixelZuTwipsX(c->width());
        for (int i = 0; i < c->Columns().Count() && i < 2; ++i) c->Columns(i).setWidth(w);
        c->setListWidth(2 * w);
    }
}
