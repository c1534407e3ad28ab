// The controls of the master-data window and their set-up per kind: pages,
// fields with their bound columns, labels, formats, limits, hints and the
// toolbar definition.

#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "button/QXXPButton.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Zeitraum.h"
#include "framework/Eingabefelder.h"
#include "framework/GridAllgemein.h"
#include "framework/Titelhinweis.h"
#include "masterdata/Infofeld.h"
#include "masterdata/StammMaske.h"
#include "masterdata/Stammdatenarten.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// These three lines end the hints of both year buttons, so a change here shows in the two texts
// alike.
const QString kHinweisP1 = QStringLiteral("Die Tabelle mit den Monatswerten, die Anfangsbestände");
const QString kHinweisP2 = QStringLiteral("der Budgetwert und die Einstellung AB-Manuell werden");
const QString kHinweisP3 = QStringLiteral("mit den jeweiligen Jahreswerten angezeigt.");
// The backslash makes the percent sign plain text. Two decimals are always shown and up to four if
// needed: 19 appears as 19.00%, 7.125 as 7.125%.
const QString kProzentformat = QStringLiteral("##0.00##\\%");
const QString kUStTip = QStringLiteral("Umsatzsteuer-Prozentsatz für ein Vor-/Mehrwertsteuerkonto");

// Returns the grid of a page and creates it on the first call, so callers need not care who comes
// first. Labels belong in columns 0 and 2, fields in 1 and 3; only the field columns stretch. The
// page must not carry a layout of another type, since a widget takes only one.
QGridLayout* raster(QWidget* seite) {
    auto* l = qobject_cast<QGridLayout*>(seite->layout());
    if (!l) {
        l = new QGridLayout(seite);
        l->setContentsMargins(8, 8, 8, 8);
        l->setColumnStretch(1, 1);
        l->setColumnStretch(3, 1);
    }
    return l;
}

// Creates a control on the page, which owns it as its Qt parent. With an empty field name no data
// field is set, and feldBinden later leaves the control alone; the year values and the computed
// article fields rely on that.
template <class T>
T* feld(QWidget* seite, const QString& datenfeld, const QString& tip) {
    auto* f = new T(seite);
    if (!datenfeld.isEmpty()) ui::DataFieldSetzen(f, datenfeld);
    f->setToolTip(tip);
    return f;
}

}  // namespace

// Removes a leading backslash with one digit from a label text: "\5&Nummer" becomes "&Nummer".
// Exactly two characters go, so a second digit would stay in the text. Texts without this prefix,
// including empty ones, come back unchanged.
QString Beschriftungstext(const QString& tag) {
    if (tag.size() >= 2 && tag.at(0) == u'\\' && tag.at(1).isDigit()) return tag.mid(2);
    return tag;
}

// Stores the label text for the control and creates the label beside it, on the control's current
// parent. A control that changes its page must therefore be moved before this call, or the label
// is left on the old page. Returns null for an empty text, when no label is created; zeile relies
// on that. The caller places the label in the grid.
QWidget* StammMaske::beschriften(QWidget* f, const QString& tag) {
    const QString text = Beschriftungstext(tag);
    ui::TagSetzen(f, text);
    m_beschriftungen[f] = text;
    if (text.isEmpty()) return nullptr;
    auto* l = new QLabel(text, f->parentWidget());
    // The buddy link lets the letter after "&" in the label move the focus to the field.
    l->setBuddy(f);
    m_labels[f] = l;
    return l;
}

// Looks up the text stored by beschriften or by the check box helper; a control that was never
// given one yields an empty string.
QString StammMaske::Beschriftung(const QWidget* f) const {
    auto it = m_beschriftungen.find(f);
    return it == m_beschriftungen.end() ? QString() : it->second;
}

// Fills the page table and creates one hidden panel per page. Two numberings meet here: the
// position in Seiten sets the tab order and is what artEinrichten marks, while the panel number is
// the index in ElasticOne1. Position 2, for example, belongs to panel 8.
void StammMaske::seitenAnlegen() {
    struct S { int panel; const char* caption; const char* bild; const char* tip; };
    static const S s[10] = {
        {1, "&1-Allgemeines", "Optionen16.ico", "Umschalten zwischen allgemeinen Angaben und Jahreswerten"},
        {2, "&2-Jahreswerte", "Prüfen16.ico", "Umschalten zwischen allgemeinen Angaben und Jahreswerten"},
        {8, "&1-Allgemeines", "Optionen16.ico", "Umschalten zwischen allgemeinen Buchungsangaben und Dauerbuchungen"},
        {9, "&2-Dauerbuchung", "Dauerbuchungen16.ico",
         "Umschalten zwischen allgemeinen Buchungsangaben und Dauerbuchungen"},
        {11, "Kostenstellen", "Optionen16.ico", "Allgemeine Kostenstellenangaben"},
        {12, "Umsatzsteuerkürzel", "Optionen16.ico", "Allgemeine Umsatzsteuerkürzelangaben"},
        {13, "Allgemeine Mandanten-Angaben", "Optionen16.ico", "Allgemeine Mandantenangaben"},
        {3, "&1-Allgemeines", "Optionen16.ico", "Umschalten zwischen allgemeinen Angaben und einem Bemerkungstext"},
        {4, "&2-Bemerkung", "", "Umschalten zwischen allgemeinen Angaben und einem Bemerkungstext"},
        {5, "Artikeldaten", "Optionen16.ico", "Allgemeine Artikelangaben"},
    };
    for (int i = 0; i < 10; ++i) {
        // The mark, the last value, starts out empty, which means "not shown". artEinrichten fills
        // it for the pages of the kind.
        Seiten[size_t(i)] = {s[i].panel, QString::fromUtf8(s[i].caption), QString::fromUtf8(s[i].bild),
                             QString::fromUtf8(s[i].tip), QString()};
        auto* p = new ui::ElastischesFeld(this);
        p->setResizeChildren(false);
        p->setFrameShape(QFrame::NoFrame);
        // Hidden until seitenBeschneiden hands the panel to the tab control; the panels of other
        // kinds stay out of sight on the window.
        p->hide();
        // Filed under the panel number, not under i, because the rest of the code addresses panels
        // by that number.
        ElasticOne1[size_t(s[i].panel)] = p;
    }
}

// Builds the controls of all kinds in one go, whichever kind the window shows. Each control gets a
// fixed slot in its array, and the set-up methods, andereArtenLoesen and the tab orders address it
// by that number. Moving a control to another slot means changing those places too. Field names
// are only noted here; the binding to Data1 follows in feldBinden, after the names of the other
// kinds are emptied.
void StammMaske::steuerelementeAnlegen() {
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    Leistenfenster = new QMainWindow(this);
    // A QMainWindow is a window of its own even with a parent; this flag turns it into an ordinary
    // child that can sit in the layout and still offer room for the toolbar.
    Leistenfenster->setWindowFlags(Qt::Widget);
    aussen->addWidget(Leistenfenster);
    ActiveBar21 = new ui::Befehlsleiste(Leistenfenster, QStringLiteral("ActiveBar21"));

    C1Elastic1 = new ui::ElastischesFeld(Leistenfenster);
    C1Elastic1->setResizeChildren(false);
    auto* c1 = new QHBoxLayout(C1Elastic1);
    c1->setContentsMargins(0, 0, 0, 0);
    Teiler = new QSplitter(Qt::Horizontal, C1Elastic1);
    c1->addWidget(Teiler);
    Leistenfenster->setCentralWidget(C1Elastic1);

    Data1 = new ui::Datensteuerung(this);
    for (auto& d : Data2) d = new ui::Datensteuerung(this);
    Data3 = new ui::Datensteuerung(this);

    TDBGrid1 = new ui::TDBGrid(Teiler);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    ElasticOne1[0] = new ui::ElastischesFeld(Teiler);
    ElasticOne1[0]->setResizeChildren(false);
    auto* maske = new QVBoxLayout(ElasticOne1[0]);
    maske->setContentsMargins(2, 2, 2, 2);
    TabOne1 = new ui::Register(ElasticOne1[0]);
    maske->addWidget(TabOne1, 1);
    SSDBData1 = new ui::Navigator(ElasticOne1[0]);
    // Navigator, list and record fields all work on Data1, so a step in one of them moves the
    // others to the same record.
    SSDBData1->setDatensteuerung(Data1);
    maske->addWidget(SSDBData1);
    // The order of these two calls puts the list on the left, at index 0, and the record pages on
    // the right, at index 1. The stretch factor below refers to that index.
    Teiler->addWidget(TDBGrid1);
    Teiler->addWidget(ElasticOne1[0]);
    Teiler->setStretchFactor(1, 1);
    // The stored share of the list decides, not the fields' wishes.
    TDBGrid1->setMinimumWidth(0);
    // The list may be pushed down to nothing, but the record side keeps at least this width.
    ElasticOne1[0]->setMinimumWidth(120);
    TDBGrid1->setDataSource(Data1);
    Data1->Reposition = [this] { Data1_Reposition(); };

    // Must come before the context menus and the fields, since both take their panels from
    // ElasticOne1.
    seitenAnlegen();
    // The right mouse button on the tabs and the record pages opens the
    // window's context menu.
    auto menue = [this](QWidget* w) {
        // With this policy Qt reports the right click as a signal instead of leaving it to the
        // widget's own event handler, and the window can answer for each of these widgets.
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this, [this] { KontextmenueZeigen(); });
    };
    menue(TabOne1);
    for (const Seite& s : Seiten) menue(ElasticOne1[size_t(s.panel)]);
    // Puts a field with its label into one grid row: the label into column spalte, the field into
    // the next one, across breite columns. With spalte 2 the pair lands in columns 2 and 3; with
    // the default and breite 3 the field covers columns 1 to 3. Without a label text the label
    // column stays empty, so the field still lines up with the others.
    auto zeile = [this](QWidget* seite, int reihe, QWidget* f, const QString& tag, int spalte = 0, int breite = 1) {
        QGridLayout* l = raster(seite);
        if (QWidget* lab = beschriften(f, tag)) l->addWidget(lab, reihe, spalte);
        l->addWidget(f, reihe, spalte + 1, 1, breite);
    };
    // Does not use feld, because the text field takes the extra flag mehr in its constructor. The
    // control is filed under its slot before the caller places it.
    auto text = [&](int i, QWidget* seite, const char* feldname, const char* tip, bool mehr = false) {
        auto* t = new ui::Textfeld(seite, mehr);
        ui::DataFieldSetzen(t, QString::fromUtf8(feldname));
        t->setToolTip(QString::fromUtf8(tip));
        TDBText1[size_t(i)] = t;
        return t;
    };
    auto zahl = [&](int i, QWidget* seite, const char* feldname, const char* tip) {
        auto* z = feld<ui::Zahlenfeld>(seite, QString::fromUtf8(feldname), QString::fromUtf8(tip));
        TDBNumber1[size_t(i)] = z;
        return z;
    };
    auto info = [&](int i, QWidget* seite, const char* feldname, const char* tip) {
        auto* z = feld<Infofeld>(seite, QString::fromUtf8(feldname), QString::fromUtf8(tip));
        Umsatzinfo[size_t(i)] = z;
        return z;
    };
    // The box shows its caption itself, so no separate label is made. The text is still stored
    // like the others, which lets Beschriftung find it.
    auto check = [&](int i, QWidget* seite, const char* feldname, const char* caption) {
        auto* c = new ui::Kontrollkaestchen(QString::fromUtf8(caption), seite);
        c->setDataField(QString::fromUtf8(feldname));
        ui::TagSetzen(c, QString::fromUtf8(caption));
        m_beschriftungen[c] = QString::fromUtf8(caption);
        Mh3dCheck1[size_t(i)] = c;
        return c;
    };
    auto knopf = [&](int i, QWidget* seite) {
        auto* k = new QXXPButton(seite);
        // Focus by click only keeps the picture buttons out of the Tab key's path through the
        // fields.
        k->setFocusPolicy(Qt::ClickFocus);
        k->setFixedSize(40, 40);
        Command1[size_t(i)] = k;
        return k;
    };
    // The combos have no array; the caller keeps the pointer in a member of its own.
    auto kombi = [&](QWidget* seite, const char* feldname, const char* tip) {
        auto* c = feld<ui::TDBCombo>(seite, QString::fromUtf8(feldname), QString::fromUtf8(tip));
        return c;
    };

    // Accounts, page "&1-Allgemeines"
    QWidget* p = ElasticOne1[1];
    zeile(p, 0, text(0, p, "KontoNr", "Konto-Nummer"), QStringLiteral("Konto-&Nr"));
    zeile(p, 1, text(1, p, "Bezeichnung", "Konto-Bezeichnung"), QStringLiteral("Be&zeichnung"), 0, 3);
    SSDBOptSet1[0] = feld<ui::Optionsgruppe>(p, QStringLiteral("Kontoart"), QStringLiteral("Kontoart"));
    SSDBOptSet1[0]->setOptionen({QStringLiteral("&Bestand(Finanzkonto)"), QStringLiteral("&Aufwand"),
                                 QStringLiteral("&Erlös"), QStringLiteral("&Vorsteuer"), QStringLiteral("&MwSt"),
                                 QStringLiteral("Sonstiges")},
                                2);
    // Codes and options are matched by position: "B" is the finance account, "A" expense, "E"
    // revenue, and so on to "S" for the last. A new option needs its code at the same place in
    // this list.
    SSDBOptSet1[0]->setCodes(QStringLiteral("B/A/E/V/M/S"));
    zeile(p, 2, SSDBOptSet1[0], QStringLiteral("Kontoart"), 0, 3);
    raster(p)->addWidget(check(3, p, "Ausblenden", "Inaktiv"), 3, 1);
    // Created here but not yet placed: row 4 is left free for it. It is shared by the accounts,
    // the templates and the VAT codes, and the set-up of the kind puts it where it belongs.
    KontoUSt = kombi(p, "AutomatikUSt", "");
    TDBNumber1[0] = zahl(0, p, "UStProzent", "Umsatzsteuer-Prozentsatz für ein Vor-/Mehrwertsteuerkonto");
    zeile(p, 5, TDBNumber1[0], QStringLiteral("\\5&USt in %"));
    zeile(p, 6, text(2, p, "Bemerkung", "Freier Bemerkungstext für interne Zwecke"), QStringLiteral("Beme&rkung"), 0,
          3);
    // The empty last row takes up spare height, so the fields stay together at the top. The other
    // field pages do the same.
    raster(p)->setRowStretch(7, 1);

    // Accounts, page "&2-Jahreswerte"
    p = ElasticOne1[2];
    {
        QGridLayout* l = raster(p);
        auto* leiste = new QHBoxLayout;
        leiste->addWidget(knopf(0, p));
        Anzeigejahr = new QLabel(p);
        Anzeigejahr->setToolTip(QStringLiteral("Wertanzeige für dieses Jahr"));
        Anzeigejahr->setAlignment(Qt::AlignCenter);
        auto* jahrLabel = new QLabel(QStringLiteral("Jahr"), p);
        leiste->addWidget(jahrLabel);
        leiste->addWidget(Anzeigejahr);
        leiste->addWidget(knopf(1, p));
        leiste->addStretch(1);
        // The stretch before this loop separates the year switch on the left from the three
        // function buttons on the right.
        for (int i = 2; i <= 4; ++i) leiste->addWidget(knopf(i, p));
        l->addLayout(leiste, 0, 0, 1, 4);
        // The opening balances, the budget and the check box for them carry no field name. They
        // belong to the displayed year rather than to the account record, and feldBinden therefore
        // passes them over.
        ABWert[0] = feld<ui::Zahlenfeld>(p, QString(), QStringLiteral("Anfangsbestand Soll"));
        ABWert[1] = feld<ui::Zahlenfeld>(p, QString(), QStringLiteral("Anfangsbestand Haben"));
        zeile(p, 1, ABWert[0], QStringLiteral("AB &Soll"));
        zeile(p, 1, ABWert[1], QStringLiteral("AB &Haben"), 2);
        l->addWidget(check(0, p, "", "AB &manuell"), 2, 1);
        Budget = feld<ui::Zahlenfeld>(p, QString(), QString());
        zeile(p, 2, Budget, QStringLiteral("&Budget"), 2);
        TDBGrid2[0] = new ui::TDBGrid(p);
        // The month table spans all four grid columns, and its row alone gets the spare height of
        // the page.
        l->addWidget(TDBGrid2[0], 3, 0, 1, 4);
        l->setRowStretch(3, 1);
    }

    // Templates, page "&1-Allgemeines"
    p = ElasticOne1[8];
    zeile(p, 0, zahl(1, p, "Nr", "Nummer der Buchungsvorlage"), QStringLiteral("\\5&Nummer"));
    zeile(p, 0, zahl(5, p, "Kostenstelle", "Kostenstelle bezogen auf das Gegenkonto"),
          QStringLiteral("\\5K&ostenstelle"), 2);
    zeile(p, 1, text(3, p, "Buchungstext", "Buchungstext"), QStringLiteral("&Text"), 0, 3);
    SSDBOptSet1[1] = feld<ui::Optionsgruppe>(p, QStringLiteral("EA"), QStringLiteral("Buchungsseite für das Ausgangskonto"));
    SSDBOptSet1[1]->setOptionen({QStringLiteral("&Einnahme / Soll"), QStringLiteral("&Ausgabe / Haben")}, 2);
    // The column holds a yes/no value in the Basic manner: 0 for income, -1 for expense.
    SSDBOptSet1[1]->setCodes(QStringLiteral("0/-1"));
    // An empty text gives no label; the options explain themselves.
    zeile(p, 2, SSDBOptSet1[1], QString(), 0, 3);
    KontoAusgang = kombi(p, "Ausgangskonto", "Ausgangskonto");
    zeile(p, 3, KontoAusgang, QStringLiteral("Ausgangs&konto"), 0, 3);
    KontoGegen = kombi(p, "Gegenkonto", "Gegenkonto");
    zeile(p, 4, KontoGegen, QStringLiteral("&Gegenkonto"), 0, 3);
    // Shares row 5 with KontoUSt, which vorlagenEinrichten puts into columns 0 and 1.
    UStProzentsatz = feld<ui::Zahlenfeld>(p, QStringLiteral("UStProzent"), kUStTip);
    // Reached by mouse only, and accordingly absent from the tab order set in vorlagenEinrichten.
    UStProzentsatz->setFocusPolicy(Qt::ClickFocus);
    zeile(p, 5, UStProzentsatz, QStringLiteral("\\5USt in %"), 2);
    zeile(p, 6, zahl(2, p, "Brutto", "Bruttobetrag"), QStringLiteral("\\5&Brutto"));
    zeile(p, 6, zahl(3, p, "UStBetrag", "Umsatzsteuer-Betrag"), QStringLiteral("\\5USt"), 2);
    zeile(p, 7, zahl(4, p, "Netto", "Nettobetrag"), QStringLiteral("\\5Netto"));
    SSDBOptSet1[2] = feld<ui::Optionsgruppe>(p, QStringLiteral("Rechenart"), QStringLiteral("Rechenart für die Buchungsbeträge"));
    SSDBOptSet1[2]->setOptionen({QStringLiteral("Brutto"), QStringLiteral("Br + USt"), QStringLiteral("Netto"),
                                 QStringLiteral("Ne + USt")},
                                4);
    // Matched by position: "B" is gross, "U" gross with VAT, "N" net and "S" net with VAT.
    SSDBOptSet1[2]->setCodes(QStringLiteral("B/U/N/S"));
    zeile(p, 8, SSDBOptSet1[2], QString(), 0, 3);
    raster(p)->addWidget(check(1, p, "FreieBuchung", "&Freie Buchung mit freier Kontenaufteilung"), 9, 1, 1, 3);
    raster(p)->setRowStretch(10, 1);

    // Templates, page "&2-Dauerbuchung"
    p = ElasticOne1[9];
    raster(p)->addWidget(check(2, p, "Dauerbuchung", "Als Dauerbuchung benutzbar"), 0, 1);
    raster(p)->addWidget(knopf(5, p), 0, 3);
    // Unlike the record fields, this grid gets its rows from Data3; see vorlagenEinrichten and the
    // exception in feldBinden.
    TDBGrid2[1] = new ui::TDBGrid(p);
    raster(p)->addWidget(TDBGrid2[1], 1, 0, 1, 4);
    raster(p)->setRowStretch(1, 1);

    // Cost centres
    p = ElasticOne1[11];
    zeile(p, 0, zahl(6, p, "Kostenstelle", "Nummer der Kostenstelle"), QStringLiteral("\\5&Nummer"));
    zeile(p, 1, zahl(7, p, "Saldovortrag", "Saldovortrag für diese Kostenstelle"), QStringLiteral("\\5&Saldovortrag"));
    zeile(p, 2, text(4, p, "Text", "Bezeichnung der Kostenstelle"), QStringLiteral("&Text"), 0, 3);
    // No input field but a panel for a help text, which kostenstellenEinrichten sets as its
    // caption. The minimum height keeps room for the paragraphs.
    ElasticOne1[18] = new ui::ElastischesFeld(p);
    ElasticOne1[18]->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
    ElasticOne1[18]->setMinimumHeight(160);
    raster(p)->addWidget(ElasticOne1[18], 3, 0, 1, 4);
    raster(p)->setRowStretch(3, 1);

    // VAT codes
    p = ElasticOne1[12];
    // Starts in row 1, because row 0 is kept for KontoUSt, which ustKuerzelEinrichten moves here.
    zeile(p, 1, zahl(8, p, "Nr", "Nummer des Umsatzsteuerkürzels"), QStringLiteral("\\5&Kürzel"));
    zeile(p, 2, zahl(9, p, "UStProzent", "Umsatzsteuerprozentsatz"), QStringLiteral("\\5USt-&Prozent"));
    ElasticOne1[17] = new ui::ElastischesFeld(p);
    ElasticOne1[17]->setCaptionAlignment(Qt::AlignLeft | Qt::AlignTop);
    ElasticOne1[17]->setMinimumHeight(160);
    raster(p)->addWidget(ElasticOne1[17], 3, 0, 1, 4);
    raster(p)->setRowStretch(3, 1);

    // The client
    p = ElasticOne1[13];
    zeile(p, 0, zahl(10, p, "MandantNr", ""), QStringLiteral("&Nr"));
    zeile(p, 1, text(5, p, "Suchname", "Mandanten-Suchname"), QStringLiteral("&Suchname"), 0, 3);
    zeile(p, 2, text(6, p, "SteuerNr", "Steuernummer"), QStringLiteral("S&teuer-Nr"), 0, 3);
    ElasticOne1[14] = new ui::ElastischesFeld(p);
    ElasticOne1[14]->setResizeChildren(false);
    {
        auto* gruppe = new QVBoxLayout(ElasticOne1[14]);
        gruppe->setContentsMargins(6, 6, 6, 6);
        auto* kopf = new QLabel(QStringLiteral("&Anschrift"), ElasticOne1[14]);
        gruppe->addWidget(kopf);
        // Address line i + 1 goes to slot 7 + i: for i = 2 the field is "Adresse3" in slot 9. The
        // lines sit in a group panel of their own and have no single labels; only the first is
        // tied to the heading, so its shortcut leads to the top line.
        for (int i = 0; i < 5; ++i) {
            const QString n = QString::number(i + 1);
            auto* t = new ui::Textfeld(ElasticOne1[14]);
            ui::DataFieldSetzen(t, QStringLiteral("Adresse") + n);
            t->setToolTip(QStringLiteral("Mandanten-Anschrift") + n);
            TDBText1[size_t(7 + i)] = t;
            gruppe->addWidget(t);
            if (i == 0) kopf->setBuddy(t);
        }
        raster(p)->addWidget(ElasticOne1[14], 3, 0, 1, 4);
    }
    raster(p)->addWidget(text(12, p, "Bemerkung", "Freier Bemerkungstext für interne Zwecke"), 4, 0, 1, 4);
    zeile(p, 5, zahl(11, p, "Buchungsjahr", "Aktuelles Buchungsjahr"), QStringLiteral("Aktuelles &Buchungsjahr"));
    zeile(p, 5, zahl(12, p, "ErstesBuchungsjahr", "Erstes Buchungsjahr"), QStringLiteral("&Erstes Buchungsjahr"), 2);
    raster(p)->setRowStretch(6, 1);

    // Customers, page "&1-Allgemeines"
    p = ElasticOne1[3];
    zeile(p, 0, zahl(13, p, "Nr", "Kunden-Nr"), QStringLiteral("&Nr"));
    zeile(p, 1, text(13, p, "Suchname", "Suchname"), QStringLiteral("&Suchname"), 0, 3);
    // Rows 2 to 8 are used twice: address and master data on the left, phone numbers and sales
    // figures on the right in columns 2 and 3.
    zeile(p, 2, text(15, p, "Adresse1", "Anschrift1"), QStringLiteral("Adresse"));
    raster(p)->addWidget(text(16, p, "Adresse2", "Anschrift2"), 3, 1);
    raster(p)->addWidget(text(17, p, "Adresse3", "Anschrift3"), 4, 1);
    raster(p)->addWidget(text(18, p, "Adresse4", "Anschrift4"), 5, 1);
    zeile(p, 6, text(21, p, "Land", "Landesangabe"), QStringLiteral("Land"));
    zeile(p, 7, text(19, p, "Adresse5", "Anschrift5"), QStringLiteral("Adresse 5"));
    raster(p)->addWidget(check(4, p, "UStPflichtig", "USt-Pflichtig"), 8, 1);
    zeile(p, 2, text(14, p, "Telefon1", "1. Telefonnummer"), QStringLiteral("&Telefon 1"), 2);
    zeile(p, 3, text(22, p, "Telefon2", "2. Telefonnummer"), QStringLiteral("Telefon &2"), 2);
    zeile(p, 4, text(23, p, "BTX", "Emailanschrift"), QStringLiteral("&Email"), 2);
    // Stands in an extra fifth column, right beside the mail address it uses.
    raster(p)->addWidget(knopf(6, p), 4, 4);
    zeile(p, 5, text(24, p, "Telefax", "Faxnummer"), QStringLiteral("&Fax"), 2);
    zeile(p, 6, text(25, p, "Zahlungsziel", "Zahlungsziel"), QStringLiteral("&Zahlungsziel"), 2);
    zeile(p, 7, info(0, p, "Umsatz", "Bisheriger Umsatz für diesen Kunden"), QStringLiteral("\\8Bisheriger Umsatz"), 2);
    zeile(p, 8, info(1, p, "LetztesUmsatzDatum", "Letztes Umsatzdatum für diesen Kunden"),
          QStringLiteral("\\8Letzter Umsatz am"), 2);
    raster(p)->setRowStretch(9, 1);

    // Customers, page "&2-Bemerkung"
    p = ElasticOne1[4];
    // The only field here created with mehr set; it has the second customer page to itself and
    // therefore needs no label.
    raster(p)->addWidget(text(20, p, "Bemerkung", "Freier Bemerkungstext für interne Zwecke", true), 0, 0, 1, 4);

    // Articles
    p = ElasticOne1[5];
    zeile(p, 0, zahl(14, p, "Nr", "Artikel-Nr"), QStringLiteral("&Nr"));
    zeile(p, 0, zahl(18, p, "Warengruppe", ""), QStringLiteral("&Warengruppe"), 2);
    zeile(p, 1, text(26, p, "Suchname", "Suchname"), QStringLiteral("&Suchname"), 0, 3);
    // Slot 27 is left out and has no control. Loops over all text fields must allow for the empty
    // slot.
    zeile(p, 2, text(28, p, "Text", "Artikeltext, der beim Einfügen in eine Rechnung ausgegeben wird"),
          QStringLiteral("&Text"), 0, 3);
    zeile(p, 3, text(29, p, "Mengeneinheit", "Mengeneinheit (Stück, Dutzend etc.)"), QStringLiteral("&Mengeneinheit"));
    zeile(p, 3, zahl(19, p, "Bestand", ""), QStringLiteral("Bestand"), 2);
    zeile(p, 4, text(30, p, "BarcodeText", "Barcodetext"), QStringLiteral("Bar&code"));
    zeile(p, 5, zahl(15, p, "UStKuerzel", ""), QStringLiteral("&USt-Kürzel"));
    // This display and the one for the calculation direction have no field name: they show derived
    // values, not columns of the article.
    zeile(p, 5, info(4, p, "", "Umsatzsteuerprozentsatz gemäß Umsatzsteuerkürzel"), QStringLiteral("\\5USt%"), 2);
    zeile(p, 6, zahl(16, p, "Netto", ""), QStringLiteral("&Netto"));
    zeile(p, 6, info(5, p, "", "Rechenart für Preisermittlung (Umschalten per Doppelklick)"),
          QStringLiteral("\\5Rechenart"), 2);
    zeile(p, 7, zahl(17, p, "Brutto", ""), QStringLiteral("&Brutto"));
    zeile(p, 8, info(2, p, "Umsatz", "Bisheriger Umsatz für diesen Artikel"), QStringLiteral("\\8Bisheriger Umsatz"));
    zeile(p, 8, info(3, p, "LetztesUmsatzDatum", "Letztes Umsatzdatum für diesen Artikel"),
          QStringLiteral("\\8Letzter Umsatz am"), 2);
    raster(p)->setRowStretch(9, 1);

    // Writes the tag of each text field again from the stored label text. Fields placed without a
    // label, such as the lower address lines, get an empty tag this way.
    for (auto* t : TDBText1)
        if (t) ui::TagSetzen(t, Beschriftung(t));
}

// --- the set-up per kind ---------------------------------------------------------

void StammMaske::hinweisSetzen(int index, QWidget* steuerelement, const QStringList& zeilen) {
    // A missing control or a slot outside 0 to 5 is ignored. Each kind counts its hints from 0
    // again, which works because a window sets up a single kind.
    if (!steuerelement || index < 0 || index >= 6) return;
    // Text and control are kept under the same index, so that one can be found from the other
    // later on.
    Hinweistexte[size_t(index)] = Titelhinweistext(zeilen);
    Hinweissteuerelemente[size_t(index)] = steuerelement;
    TitelhinweisSetzen(steuerelement, zeilen);
}

// Gives a button its picture and the hand pointer. A slot without a button is skipped, and a
// picture that cannot be loaded leaves the button's present one in place.
void StammMaske::knopfEinrichten(int index, const QString& bild) {
    QXXPButton* k = Command1[size_t(index)];
    if (!k) return;
    const QIcon i = ui::BildLaden(GridGrafikverzeichnis() + bild);
    if (!i.isNull()) k->setPictureNormal(i);
    k->setMouseIcon(ui::ZeigerLaden(GridGrafikverzeichnis() + QStringLiteral("Hand.ico")));
    k->setMousePointer(99);
}

void StammMaske::prozentfeldEinrichten(ui::Zahlenfeld* f, bool pfeile) {
    // The rates are stored as 19 for 19 %: the percent sign is shown, the
    // value is not scaled by a hundred as a plain "%" in the mask would.
    ZahlenfeldEinrichten(f, -1, pfeile);
    // Set after the general set-up, so that this format is the one that counts.
    f->setDisplayFormat(kProzentformat);
}

void StammMaske::kostenstelleEinrichten(ui::Zahlenfeld* f) {
    const int16_t stellen = AktiverMandant().KostenstelleStellen;
    ZahlenfeldEinrichten(f, -1, false);
    // One "#" per place: three places give "###". A negative setting counts as 0 and gives an
    // empty format. Display and input use the same mask, so the number does not change its look
    // when the field is entered.
    f->setDisplayFormat(QString(std::max<int>(stellen, 0), u'#'));
    f->setFormat(QString(std::max<int>(stellen, 0), u'#'));
    // The column holds a 32-bit number from six places on, else a 16-bit one.
    f->setMaxValue(stellen >= 5 ? 2147483647.0 : 32000.0);
    f->setMinValue(0);
}

// Sets up the page with the values per year: buttons, opening balances, budget and the month
// table. Wertejahr must be set before, as it is shown here. Only the frame of the table is made;
// the amounts are not filled in here.
void StammMaske::kontoJahreswerteEinrichten() {
    knopfEinrichten(0, QStringLiteral("Pfeillinks32.ico"));
    knopfEinrichten(1, QStringLiteral("Pfeilrechts32.ico"));
    knopfEinrichten(2, QStringLiteral("Saldoform.ico"));
    knopfEinrichten(3, QStringLiteral("Grafik32.ico"));
    knopfEinrichten(4, QStringLiteral("Prüfen32.ico"));
    Command1[3]->setToolTip(QStringLiteral("Jahreswerte als Grafik anzeigen"));
    Command1[4]->setToolTip(QStringLiteral("Jahres-Budgetwert als Monatswerte aufteilen"));
    // The hints take the slots 0 to 2; kontenEinrichten goes on with 3 to 5, which uses up all
    // six.
    hinweisSetzen(0, Command1[0], {QStringLiteral("Vermindert das Anzeigejahr um 1 Jahr."), kHinweisP1, kHinweisP2,
                                   kHinweisP3});
    hinweisSetzen(1, Command1[1],
                  {QStringLiteral("Erhöht das Anzeigejahr um 1 Jahr."), kHinweisP1, kHinweisP2, kHinweisP3});
    hinweisSetzen(2, Command1[2],
                  {QStringLiteral("Schaltet die Saldoform um. Entweder wird der Saldo"),
                   QStringLiteral("als Monatssaldo oder als fortlaufender Jahressaldo"), QStringLiteral("angezeigt.")});
    ZahlenfeldEinrichten(ABWert[0], 5, true);
    ZahlenfeldEinrichten(ABWert[1], 5, true);
    ZahlenfeldEinrichten(Budget, 5, false);
    Anzeigejahr->setText(QString::number(Wertejahr));

    // Rows count from 1 so that row and month number agree: 1 to 12 are the months, 13 the sum and
    // 14 the closing balance. Columns count from 0, with the row title first and four amounts
    // after it.
    KontoTabelle.ReDim(1, 14, 0, 4);
    KontoTabelle.SetDefaultColumnType(0, ui::XTYPE_STRING);
    for (int c = 1; c <= 4; ++c) KontoTabelle.SetDefaultColumnType(c, ui::XTYPE_CURRENCY);
    for (int m = 1; m <= 12; ++m) KontoTabelle.SetValue(m, 0, vb::Variant(ZeitraumText(int16_t(m), true)));
    KontoTabelle.SetValue(13, 0, vb::Variant(QStringLiteral("Summe")));
    KontoTabelle.SetValue(14, 0, vb::Variant(QStringLiteral("Endsaldo")));
    ui::TDBGrid& g = *TDBGrid2[0];
    const char* titel[5] = {"Monat", "Soll", "Haben", "Saldo", "Budget"};
    // The budget column takes the rest of the width: month budgets are typed
    // there and the budget rest shows there.
    const double anteil[5] = {0.19, 0.19, 0.19, 0.22, 0.19};
    const std::array<QString, 8>& fmt = AktiverMandant().Zahlenformate;
    // Debit and credit share the first format of the client, balance and budget have the second
    // and third; the month names need none.
    const QString formate[5] = {QString(), fmt[0], fmt[0], fmt[1], fmt[2]};
    g.Columns().Clear();
    // A grid narrower than 6000, for instance one not yet laid out, is treated as 6000 wide. Each
    // column of 0.19 then gets 1140 and the balance 1320, together 5880.
    const double breite = std::max(g.Breite(), 6000.0);
    for (int c = 0; c < 5; ++c) {
        ui::Column& s = g.Columns().Add(c);
        s.setCaption(QString::fromUtf8(titel[c]));
        s.setNumberFormat(formate[c]);
        s.setWidth(breite * anteil[c]);
        // Only the month budgets are typed; the totals come from the postings.
        s.setLocked(c < 4);
    }
    g.setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    // The grid is given the address of the member, so KontoTabelle must stay in place as long as
    // the grid uses it.
    g.setArray(&KontoTabelle);
}

// Completes the first account page. KontoUSt keeps the field name "AutomatikUSt" from its
// creation, since andereArtenLoesen spares it for this kind, and only has to be placed in the free
// row 4.
void StammMaske::kontenEinrichten() {
    KontoUSt->setTag(QStringLiteral("Aut&omatik-Konto-USt"));
    KontoUSt->setToolTip(QStringLiteral("Verbindung Aufwand/Erlös-Konto mit einem USt-Konto"));
    raster(ElasticOne1[1])->addWidget(beschriften(KontoUSt, QStringLiteral("Aut&omatik-Konto-USt")), 4, 0);
    raster(ElasticOne1[1])->addWidget(KontoUSt, 4, 1, 1, 3);
    prozentfeldEinrichten(TDBNumber1[0], false);
    hinweisSetzen(3, Mh3dCheck1[0],
                  {QStringLiteral("Einstellung, ob die Anfangsbestände als manuelle"),
                   QStringLiteral("Eingabe aufgefasst und damit fixiert werden sollen."),
                   QStringLiteral("Ein Jahreswechsel mit Saldierung wird dadurch die"),
                   QStringLiteral("Anfangsbestände nicht mehr verändern."),
                   QStringLiteral("Die Einstellung ist jahresbezogen, kann also für"),
                   QStringLiteral("jedes einzelne Jahr ein- oder ausgeschaltet werden.")});
    hinweisSetzen(4, Mh3dCheck1[3],
                  {QStringLiteral("Einstellung, ob das Konto als Aktiv oder Inaktiv"), QStringLiteral("aufgefasst werden soll."),
                   QStringLiteral("Ein inaktives Konto erscheint bei einigen Kontenlisten"),
                   QStringLiteral("nicht mehr, bzw. kann z.B. im Kontoblatt/Kassenbuch"),
                   QStringLiteral("gezielt ein- oder ausgeschaltet werden.")});
    hinweisSetzen(5, Budget,
                  {QStringLiteral("Angabe eines Jahresbudgetwertes. Alternativ können"),
                   QStringLiteral("Sie auch in der Jahrestabelle die einzelnen Monate"),
                   QStringLiteral("mit einem Monatsbudget eintragen. In dem Fall wird"),
                   QStringLiteral("die Summe der Monatswerte als Jahresbudget errechnet.")});
    // Each call links one pair, so the chain holds only if every call starts with the field the
    // one before ended with. A new field must be inserted into both neighbouring calls.
    QWidget::setTabOrder(TDBText1[0], TDBText1[1]);
    QWidget::setTabOrder(TDBText1[1], SSDBOptSet1[0]);
    QWidget::setTabOrder(SSDBOptSet1[0], Mh3dCheck1[3]);
    QWidget::setTabOrder(Mh3dCheck1[3], KontoUSt);
    QWidget::setTabOrder(KontoUSt, TDBNumber1[0]);
    QWidget::setTabOrder(TDBNumber1[0], TDBText1[2]);
}

void StammMaske::vorlagenEinrichten() {
    ZahlenfeldEinrichten(TDBNumber1[1], -1, false);
    kostenstelleEinrichten(TDBNumber1[5]);
    // The VAT account combo moves into this page, in the row of the percentage.
    KontoUSt->setParent(ElasticOne1[8]);
    // andereArtenLoesen has emptied the name by now, as it does for each kind but the accounts. It
    // must run before this method, or it would wipe out the name set here and the combo would stay
    // unbound.
    ui::DataFieldSetzen(KontoUSt, QStringLiteral("UStKonto"));
    KontoUSt->setToolTip(QStringLiteral("Umsatzsteuerkonto"));
    // Called after the move to this page, because the label is created on the combo's parent.
    raster(ElasticOne1[8])->addWidget(beschriften(KontoUSt, QStringLiteral("&Umsatzsteuerkonto")), 5, 0);
    raster(ElasticOne1[8])->addWidget(KontoUSt, 5, 1);
    prozentfeldEinrichten(UStProzentsatz, false);
    // The three amounts gross, VAT and net are set up alike.
    for (int i = 2; i <= 4; ++i) ZahlenfeldEinrichten(TDBNumber1[size_t(i)], 5, false);
    hinweisSetzen(0, Mh3dCheck1[1],
                  {QStringLiteral("Einstellung, ob die Vorlage als 'Freie Buchung' aufgefasst"), QStringLiteral("werden soll."),
                   QStringLiteral("Bei einer freien Buchung können die Konten völlig frei"),
                   QStringLiteral("ausgewählt und zugewiesen werden. Dies betrifft die"),
                   QStringLiteral("Kontensuchlisten für das Ausgangs- und Gegenkonto."),
                   QStringLiteral("Falls die Option ausgeschaltet ist, werden als Ausgangs-"),
                   QStringLiteral("konto nur Bestands(Finanz)-Konten und als Gegenkonto nur"),
                   QStringLiteral("Aufwands-, Erlös- und Bestands(Finanz)-Konten zugelassen.")});
    hinweisSetzen(1, Mh3dCheck1[2],
                  {QStringLiteral("Einstellung, ob die Vorlage als 'Dauerbuchung' aufgefasst"), QStringLiteral("werden soll."),
                   QStringLiteral("Diese Vorlage erscheint bei der Funktion 'Buchen / Dauerbuchung'"),
                   QStringLiteral("falls die Tabelle mit den Monatsangaben Werte enthält."),
                   QStringLiteral("In der Tabelle sind die entsprechenden Monats- und Tagesangaben"),
                   QStringLiteral("einzutragen.")});
    ui::TDBGrid& g = *TDBGrid2[1];
    g.Columns().Clear();
    // Caption and field name of each column. They differ in the third, where the column headed
    // "Gebucht" shows the field "Status".
    const char* spalten[4][2] = {{"Monat", "Monat"}, {"Tag", "Tag"}, {"Gebucht", "Status"}, {"VorlagenNr", "VorlagenNr"}};
    for (int c = 0; c < 4; ++c) {
        ui::Column& s = g.Columns().Add(c);
        s.setCaption(QString::fromUtf8(spalten[c][0]));
        s.setDataField(QString::fromUtf8(spalten[c][1]));
        s.setLocked(true);
    }
    // The columns are fixed before the data source is attached, so the four made above are in
    // place when the rows arrive.
    g.HoldFields();
    g.setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    g.setAllowUpdate(false);
    // The month entries come from a data control of their own; Data1 keeps to the template record.
    g.setDataSource(Data3);
    knopfEinrichten(5, QStringLiteral("Prüfen32.ico"));
    Command1[5]->setToolTip(QStringLiteral("Jahreswerte automatisch erzeugen"));
    QWidget* folge[] = {TDBNumber1[1], TDBNumber1[5], TDBText1[3], SSDBOptSet1[1], KontoAusgang, KontoGegen,
                        KontoUSt, TDBNumber1[2], TDBNumber1[3], TDBNumber1[4], SSDBOptSet1[2], Mh3dCheck1[1]};
    // Links neighbours in pairs, starting at 1 because each step looks back: the first is folge[0]
    // with folge[1]. The twelve entries give eleven links, and the array alone decides the order.
    for (size_t i = 1; i < std::size(folge); ++i) QWidget::setTabOrder(folge[i - 1], folge[i]);
}

void StammMaske::kostenstellenEinrichten() {
    kostenstelleEinrichten(TDBNumber1[6]);
    ZahlenfeldEinrichten(TDBNumber1[7], 5, false);
    // Two carriage returns end the paragraph and leave a blank line before the next.
    const QString zwei = QString(QChar(13)) + QChar(13);
    ElasticOne1[18]->setCaption(
        QStringLiteral("Die Kostenstellen können nur in der Buchungsmaske verwendet werden. Diese Buchungsfunktion "
                       "erreichen Sie im Hauptmenü über 'Buchen / Bearbeiten'.") +
        zwei +
        QStringLiteral("In der Buchungsmaske wird die Kostenstelle in der 'Standardmaske 3' als Eingabefeld neben dem "
                       "Gegenkonto benutzt. Der Wechsel zwischen den verschiedenen Standardmasken erfolgt dort über das "
                       "Kontextmenü mit der rechten Maustaste.") +
        zwei + QStringLiteral("Eine Kostenstelle bezieht sich immer auf das angegebene Gegenkonto.") + zwei +
        QStringLiteral("Bei den Auswertungen stehen im 'Journal' diverse Gruppierungen zur Verfügung, die die Daten "
                       "entsprechend auswerten und darstellen. Diese Journalausgaben stellen sehr umfangreiche "
                       "Kostenstellen-Auswertungen bereit."));
}

// Here too the order is move, name, then label. The combo fills row 0 above the two number fields
// and is the first stop of the Tab key.
void StammMaske::ustKuerzelEinrichten() {
    KontoUSt->setParent(ElasticOne1[12]);
    ui::DataFieldSetzen(KontoUSt, QStringLiteral("UStKonto"));
    KontoUSt->setToolTip(QStringLiteral("Umsatzsteuerkonto"));
    raster(ElasticOne1[12])->addWidget(beschriften(KontoUSt, QStringLiteral("&Umsatzsteuerkonto")), 0, 0);
    raster(ElasticOne1[12])->addWidget(KontoUSt, 0, 1, 1, 3);
    ZahlenfeldEinrichten(TDBNumber1[8], -1, true);
    prozentfeldEinrichten(TDBNumber1[9], false);
    QWidget::setTabOrder(KontoUSt, TDBNumber1[8]);
    QWidget::setTabOrder(TDBNumber1[8], TDBNumber1[9]);
    const QString zwei = QString(QChar(13)) + QChar(13);
    ElasticOne1[17]->setCaption(
        QStringLiteral("Die Umsatzsteuerkürzel können nur in der Buchungstabelle verwendet werden. Diese "
                       "Buchungsfunktion erreichen Sie im Hauptmenü über 'Buchen / Tabelle'.") +
        zwei +
        QStringLiteral("Schalten Sie dazu in der Buchungstabelle die Layout-Option 'Alternative Spaltenanordnung' "
                       "ein. Die Spalte 'USt' nimmt dann die Nummer eines Umsatzsteuerkürzels auf, womit das zu "
                       "buchende Umsatzsteuerkonto festgelegt ist.") +
        zwei + QStringLiteral("Es stehen maximal 10 Umsatzsteuerkürzel zur Verfügung."));
}

// The client number is an identifier, so the arrow keys do not count it up or down and no number
// format is applied.
void StammMaske::mandantEinrichten() {
    TDBNumber1[10]->setAufAbTasten(false);
    TDBNumber1[10]->setFormat(QString());
}

// The sales figure uses the client's third number format, the same one as the budget column of the
// accounts.
void StammMaske::kundenEinrichten() {
    ZahlenfeldEinrichten(TDBNumber1[13], -1, false);
    Umsatzinfo[0]->setFormat(AktiverMandant().Zahlenformate[2]);
    knopfEinrichten(6, QStringLiteral("Email32.ico"));
    hinweisSetzen(0, Mh3dCheck1[4],
                  {QStringLiteral("Einstellung, ob dieser Kunde die Voreinstellung"),
                   QStringLiteral("umsatzsteuerpflichtig bekommen soll."), QStringLiteral("Bei Einschaltung werden alle Rechnungen mit"),
                   QStringLiteral("Umsatzsteuer berechnet, sonst nicht.")});
    hinweisSetzen(1, Command1[6],
                  {QStringLiteral("Erzeugt eine Email unter Verwendung der"), QStringLiteral("angegebenen Emailanschrift. Für die Email"),
                   QStringLiteral("werden die interen Routinen verwendet.")});
    QWidget* folge[] = {TDBNumber1[13], TDBText1[13], TDBText1[15], TDBText1[16], TDBText1[17], TDBText1[18],
                        TDBText1[21], TDBText1[19], Mh3dCheck1[4], TDBText1[14], TDBText1[22], TDBText1[23],
                        TDBText1[24], TDBText1[25]};
    for (size_t i = 1; i < std::size(folge); ++i) QWidget::setTabOrder(folge[i - 1], folge[i]);
}

void StammMaske::artikelEinrichten() {
    ZahlenfeldEinrichten(TDBNumber1[14], -1, false);
    ZahlenfeldEinrichten(TDBNumber1[18], -1, false);
    ZahlenfeldEinrichten(TDBNumber1[19], 7, false);
    ZahlenfeldEinrichten(TDBNumber1[15], -1, false);
    ZahlenfeldEinrichten(TDBNumber1[16], 6, false);
    ZahlenfeldEinrichten(TDBNumber1[17], 6, false);
    Umsatzinfo[2]->setFormat(AktiverMandant().Zahlenformate[2]);
    // The percent sign is escaped here as well, so a rate of 19 reads "19.00 %" and is not
    // multiplied by a hundred.
    Umsatzinfo[4]->setFormat(QStringLiteral("#0.00## \\%"));
    // Form_Load must have read Artikelrechenart before this. With nothing stored, its default "-1"
    // counts as true and the text is "Brutto > Netto".
    Umsatzinfo[5]->setText(Artikelrechenart ? QStringLiteral("Brutto > Netto") : QStringLiteral("Netto > Brutto"));
    Umsatzinfo[5]->setCursor(ui::ZeigerLaden(GridGrafikverzeichnis() + QStringLiteral("Hand.ico")));
    QWidget* folge[] = {TDBNumber1[14], TDBNumber1[18], TDBText1[26], TDBText1[28], TDBText1[29],
                        TDBNumber1[19], TDBText1[30], TDBNumber1[15], TDBNumber1[16], TDBNumber1[17]};
    for (size_t i = 1; i < std::size(folge); ++i) QWidget::setTabOrder(folge[i - 1], folge[i]);
}

// Empties the field names of all controls that do not belong to the current kind. The kinds share
// names: "Nr" stands in the number slots 1, 8, 13 and 14, so without this step feldBinden would
// tie hidden fields of other kinds to the same record. It must run before the set-up methods that
// rename KontoUSt and before feldBinden. A new bound control needs an entry in the block of its
// kind.
void StammMaske::andereArtenLoesen() {
    auto loesen = [](QWidget* w) {
        if (w) ui::DataFieldSetzen(w, QString());
    };
    auto zahlen = [&](int von, int bis) {
        // Both ends of the range are included: zahlen(1, 5) clears five fields.
        for (int i = von; i <= bis; ++i) loesen(TDBNumber1[size_t(i)]);
    };
    auto texte = [&](int von, int bis) {
        for (int i = von; i <= bis; ++i) loesen(TDBText1[size_t(i)]);
    };
    const int16_t a = Stammdatenart;
    if (a != 1) {
        texte(0, 2);
        loesen(TDBNumber1[0]);
        loesen(SSDBOptSet1[0]);
        loesen(Mh3dCheck1[3]);
        // Spared for the accounts only. Templates and VAT codes use the combo too, but under
        // another name, which they set themselves afterwards.
        loesen(KontoUSt);
    }
    if (a != 3) {
        zahlen(1, 5);
        texte(3, 3);
        loesen(SSDBOptSet1[1]);
        loesen(SSDBOptSet1[2]);
        loesen(Mh3dCheck1[1]);
        loesen(Mh3dCheck1[2]);
        loesen(UStProzentsatz);
        loesen(KontoAusgang);
        loesen(KontoGegen);
    }
    if (a != 5) {
        zahlen(6, 7);
        texte(4, 4);
    }
    if (a != 106) zahlen(8, 9);
    if (a != 107) {
        zahlen(10, 12);
        texte(5, 12);
    }
    if (a != 2001) {
        zahlen(13, 13);
        texte(13, 25);
        loesen(Mh3dCheck1[4]);
        loesen(Umsatzinfo[0]);
        loesen(Umsatzinfo[1]);
    }
    if (a != 2002) {
        zahlen(14, 19);
        texte(26, 26);
        // The range leaves out slot 27, which has no control.
        texte(28, 30);
        loesen(Umsatzinfo[2]);
        loesen(Umsatzinfo[3]);
    }
}

// Prepares the window for its kind: marks the pages, empties the foreign field names and runs the
// set-up of that kind. Nothing is bound or shown yet; feldBinden and seitenBeschneiden do that
// from the names and marks left here. A new kind needs a case here, a block in andereArtenLoesen
// and its pages in seitenAnlegen.
void StammMaske::artEinrichten() {
    const Stammdatenartinfo* info = StammdatenartSuchen(Stammdatenart);
    // A kind missing from the list keeps the help context it has.
    if (info) HelpContextID = info->HilfeKontext;
    // Takes positions in Seiten, not panel numbers. The mark is the panel number as text:
    // positions 2 and 3 become "8" and "9". seitenBeschneiden only asks whether the mark is empty.
    auto markieren = [this](std::initializer_list<int> seiten) {
        for (int s : seiten) Seiten[size_t(s)].marke = QString::number(Seiten[size_t(s)].panel);
    };
    switch (Stammdatenart) {
    case 1:
        markieren({0, 1});
        // The year goes into the caption before seitenBeschneiden creates the tab from it.
        Seiten[1].caption = QStringLiteral("&2-Jahreswerte ") + QString::number(Wertejahr);
        kontoJahreswerteEinrichten();
        andereArtenLoesen();
        kontenEinrichten();
        break;
    case 3:
        markieren({2, 3});
        andereArtenLoesen();
        // Follows andereArtenLoesen on purpose, because it gives KontoUSt a new field name. The
        // same goes for the VAT codes below.
        vorlagenEinrichten();
        break;
    case 5:
        markieren({4});
        andereArtenLoesen();
        kostenstellenEinrichten();
        break;
    case 106:
        markieren({5});
        andereArtenLoesen();
        ustKuerzelEinrichten();
        break;
    case 107:
        markieren({6});
        andereArtenLoesen();
        mandantEinrichten();
        break;
    case 2001:
        andereArtenLoesen();
        markieren({7, 8});
        kundenEinrichten();
        break;
    case 2002:
        markieren({9});
        andereArtenLoesen();
        artikelEinrichten();
        break;
    default:
        // For an unknown kind no page is marked and the field names of every kind are emptied, so
        // the window gets neither tabs nor bound record fields.
        andereArtenLoesen();
        break;
    }
    if (KontoUSt->parentWidget() == this) KontoUSt->hide();
}

// Turns the marked pages into tabs, in the order of the page table, and hides the rest. It relies
// on the marks and captions of artEinrichten; a page marked later would get no tab.
void StammMaske::seitenBeschneiden() {
    bool erste = true;
    for (const Seite& s : Seiten) {
        ui::ElastischesFeld* panel = ElasticOne1[size_t(s.panel)];
        if (s.marke.isEmpty()) {
            panel->hide();
            continue;
        }
        // The first tab gets the options picture whatever the table says. Later ones use their
        // own, and an empty name, as for the customers' remark, means a tab without a picture.
        const QString bild = erste ? QStringLiteral("Optionen16.ico") : s.bild;
        const int i = TabOne1->TabHinzufuegen(panel, s.caption,
                                              bild.isEmpty() ? QIcon() : ui::BildLaden(GridGrafikverzeichnis() + bild));
        (void)i;
        // The tip belongs to the whole tab control, so the last page wins. Pages that appear
        // together carry the same text in the table, which makes the order harmless.
        TabOne1->setToolTip(s.tooltip);
        erste = false;
    }
    // The panels of the other kinds are never shown; their fields stay
    // unbound.
}

// Ties the controls with a field name to Data1, at any depth below the window. The name alone
// decides, not the visibility, so andereArtenLoesen must have run first.
void StammMaske::feldBinden() {
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!ui::HatDataField(w) || ui::DataField(w).isEmpty()) continue;
        // This grid has Data3 as its source and must not be tied to the record as well.
        if (w == TDBGrid2[1]) continue;
        Data1->Binden(w);
    }
}

// --- the toolbar --------------------------------------------------------------------

QString StammSymbolleistendefinition(int16_t art) {
    // Entries end with a bar and consist of parts separated by semicolons: the tool's name, its
    // caption, a picture, the hint and the shortcut. Unused parts stay empty but keep their
    // semicolon, as the picture does here. Form_Load looks up "Neu" by its name, so that part must
    // not be changed on its own.
    QString t = QStringLiteral("Neu;Neu<F9>;;Neuen Datensatz eingeben;F9|");
    t += QStringLiteral("Ändern;Änd&ern;;Aktuellen Datensatz ändern;Alt+E|");
    // The client window offers neither deleting nor searching. "Neu" is defined for it all the
    // same and is switched off in Form_Load.
    if (art != 107)
        t += QStringLiteral("Löschen;&Löschen;;Aktuellen Datensatz löschen;Alt+L||Suchen;Suche<F3>;;Datensuche aufrufen;F3|");
    if (art == 1) t += QStringLiteral("Kontoblatt;&Kontoblatt;;Kontoblatt für das aktuelle Konto anzeigen;Alt+K|");
    // Cost centres and VAT codes have no single printout, only the list. Kind 5 ends up with Neu,
    // Ändern, Löschen, Suchen, Listen and Schließen.
    if (art != 5 && art != 106) t += QStringLiteral("Drucken;&Drucken;;Aktuellen Datensatz einzeln ausdrucken;Alt+D|");
    if (art != 107) t += QStringLiteral("Listen;Lis&ten;Drucken;Aktuelle Daten als Liste ausdrucken;Alt+T|");
    // The leading bar adds an empty entry, which sets these tools apart from the ones before.
    if (art == 2001 || art == 2002)
        t += QStringLiteral("|Historie;&Historie;Historie;Vorhandene Rechnungen anzeigen;Alt+H|");
    if (art == 2001)
        t += QStringLiteral("Rechnung;&Rechnung;Rechnung;Neue Rechnung für diesen Kunden erzeugen;Alt+R|EMail;E-M&ail;"
                            "Email;Eine E-Mail für den aktuellen Kunden erstellen und versenden;Alt+A|");
    if (art == 3)
        t += QStringLiteral("|Nr + 1;;PfeilUnten;Vorlagen-Nr mit nächster Vorlage tauschen;|Nr - 1;;PfeilOben;Vorlagen-Nr "
                            "mit vorheriger Vorlage tauschen;|");
    if (art == 1) t += QStringLiteral("Import;&Import;Import;Kontendaten aus einem Kontenplan importieren;Alt+I|");
    // Closes the definition for every kind; as the last entry it needs no bar at its end.
    t += QStringLiteral("|Schließen;;;Arbeitsfenster schließen");
    return t;
}

// The window title is part of the file name, so a changed title leads to a different toolbar file.
// Accounts and customers have "V12" in theirs: a title "Konten" of kind 1 gives
// "MenuKontenV12Maske.cb2", and of another kind "MenuKontenMaske.cb2".
QString StammSymbolleistendatei(int16_t art, const QString& titel) {
    return QStringLiteral("Menu") + titel +
           (art == 1 || art == 2001 ? QStringLiteral("V12Maske.cb2") : QStringLiteral("Maske.cb2"));
}
