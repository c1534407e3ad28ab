/*
 * Lets the user pick a shipped chart, narrow its accounts by a search text and copy the result
 * into the client's Konten. Form_Load opens the chart database into m_plaene and fills List1;
 * showEvent then sets m_aktiviert and runs the first listing. From there a new chart row, or a
 * search text changed by the time the field loses focus, runs KontenAnzeigen, which refills the
 * array Konten behind the grid. Importieren passes chart and search text on to
 * kontenplan::Kopieren, not the grid's rows. The font must be set through SuchOptionen before the
 * window loads.
 */
#include "masterdata/KopieKontenrahmen.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Fensterposition.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/GridAllgemein.h"
#include "framework/Titelhinweis.h"
#include "masterdata/Kontenplankopie.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"
#include "posting/Rohsql.h"

namespace {

const QChar CR(13);

QStringList zeilen(std::initializer_list<const char*> z) {
    QStringList l;
    for (const char* t : z) l << QString::fromUtf8(t);
    return l;
}

}  // namespace

// Builds the controls and connects them only; the chart list, icons, hints and font follow in
// Form_Load, so no database is touched here.
KopieKontenrahmen::KopieKontenrahmen(QWidget* parent) : ui::Dialogfenster(QStringLiteral("KopieKontenrahmen"), parent) {
    setWindowTitle(QStringLiteral("Konten kopieren"));
    KeyPreview = true;
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    Volltextsuche = new QLineEdit(this);
    Volltextsuche->setObjectName(QStringLiteral("Volltextsuche"));
    // The filter notices a changed search text when the field is left and turns Enter into a step
    // to the next field.
    Volltextsuche->installEventFilter(this);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName(QStringLiteral("Combo2"));
    TDBGrid1 = new ui::TDBGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->Layoutschalter = 0;

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Vorhandene Kontenpläne"), List1);
    form->addRow(QStringLiteral("Volltextsuche"), Volltextsuche);
    form->addRow(QStringLiteral("Aktion bei vorhandener KontoNr!"), Combo2);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    const char* texte[2][2] = {{"Schließen", "Schließen16.ico"}, {"Importieren", "Import16.ico"}};
    for (int i = 0; i < 2; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("Command1_%1").arg(i));
        k->setCaption(QString::fromUtf8(texte[i][0]));
        k->setProperty("bild", QString::fromUtf8(texte[i][1]));
        k->setAutoDefault(false);
        Command1[size_t(i)] = k;
        knoepfe->addWidget(k);
    }
    Command1[0]->Click = [this] { close(); };
    Command1[1]->Click = [this] { Importieren(); };
    auto* aussen = new QVBoxLayout(this);
    aussen->addLayout(form);
    aussen->addWidget(TDBGrid1, 1);
    aussen->addLayout(knoepfe);

    // Filling the list and selecting row 0 in Form_Load already changes the current row. Until
    // showEvent sets m_aktiviert such changes are ignored, so the first listing runs once, with
    // the window fully set up.
    connect(List1, &QListWidget::currentRowChanged, this, [this](int) {
        if (m_aktiviert) KontenAnzeigen();
    });
}

// The grid holds a pointer to the member Konten. Members are destroyed before the base class
// deletes the child widgets, so the grid has to let go of the array here.
KopieKontenrahmen::~KopieKontenrahmen() {
    TDBGrid1->setArray(nullptr);
    if (m_plaene.istOffen()) m_plaene.Close();
}

void KopieKontenrahmen::SuchOptionen(const QFont& AktFnt, int16_t AktSortierung) {
    (void)AktSortierung;
    m_schrift = AktFnt;
}

void KopieKontenrahmen::Form_Load() {
    setWindowIcon(ui::BildLaden(GridGrafikverzeichnis() + QStringLiteral("Import32.ico")));
    for (QXXPButton* k : Command1) {
        // The constructor parked the icon's file name in the property "bild"; a picture that
        // cannot be loaded leaves the button with its caption alone.
        const QIcon i = ui::BildLaden(GridGrafikverzeichnis() + k->property("bild").toString());
        if (!i.isNull()) k->setPictureNormal(i);
        k->setMouseIcon(ui::ZeigerLaden(GridGrafikverzeichnis() + QStringLiteral("Hand.ico")));
        k->setMousePointer(99);
    }
    List1->addItems(kontenplan::Planliste(kontenplan::Dateiname(), m_plaene));
    // Row 0 is the placeholder or the error entry, so the window starts without a chart and the
    // user has to choose one.
    if (List1->count() > 0) List1->setCurrentRow(0);
    Combo2->addItems({QStringLiteral("Nicht einfügen"), QStringLiteral("Ersetzen")});
    Combo2->setCurrentIndex(0);
    TitelhinweisSetzen(List1, zeilen({"Hier wählen Sie aus einem der mitgelieferten Kontenpläne den Kontenplan aus,",
                                      "aus dem die Konten importiert werden sollen.", "",
                                      "Nach der Auswahl werden die vorhandenen Konten in der Tabelle angezeigt, die",
                                      "über die Eingabe bei Volltextsuche noch eingegrenzt werden können."}));
    TitelhinweisSetzen(Combo2, zeilen({"Hier stellen Sie ein, was beim Importieren passieren soll, wenn die zu importierende",
                                       "Kontonummer bereits in den vorhandenen Kontendaten existiert.", "",
                                       "Wenn Sie 'Ersetzen' wählen, werden die allgemeinen Konteneigenschaften, wie",
                                       "Bezeichnung, Kontoart, etc. durch die importierten Daten", "ersetzt."}));
    TitelhinweisSetzen(
        Volltextsuche,
        zeilen({"Hier können Sie die anzuzeigenden Kontendaten eingrenzen lassen. Zur Auswahl stehen",
                "verschiedene Suchformen:", "",
                "- Von/Bis-Suche erfolgt dann, wenn Sie einen Bindestrich (Minuszeichen) eingeben",
                "  z.b. 1000-1500 sucht nach Konten zwischen 1000 und 1500",
                "  z.b. -1500 sucht nach Konten vom ersten Konten bis 1500", "  z.b. 1000- sucht nach Konten ab 1000", "",
                "- Volltextsuche, wenn kein Bindestrich (Minuszeichen) im Suchtext vorhanden ist",
                "  z.b. Gewerbe sucht nach Konten die das Wort Gewerbe enthalten",
                "  z.b. Post and Bank sucht nach Konten die die Wörter Post und auch Bank enthalten",
                "  z.b. Post or Bank sucht nach Konten die Post oder Bank enthalten"}));
    // The font has to be in place before startgroesseSetzen, which measures names and rows with
    // it.
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(m_schrift);
    startgroesseSetzen();
    // A size the user gave the window before wins over the one above.
    FensterpositionVerwalten(this, false);
}

// Borrows the layout's own arithmetic: list and table get their wanted sizes as minimum sizes for
// a moment, the layout adds up the whole window, and the old minimums return so that the user can
// still make the window smaller.
void KopieKontenrahmen::startgroesseSetzen() {
    // Laid out by its controls' hints alone, the window opened so small that
    // the chart names were cut and two accounts showed. It opens with every
    // chart name whole, a dozen accounts with room for their 40-character
    // names, and no larger than the screen.
    const QFontMetrics fm(List1->font());
    int namen = 0;
    for (int i = 0; i < List1->count(); ++i) namen = std::max(namen, fm.horizontalAdvance(List1->item(i)->text()));
    const int leiste = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, List1);
    const int rand = 2 * List1->frameWidth();
    const int zeile = std::max(fm.height(), List1->count() > 0 ? List1->sizeHintForRow(0) : 0);
    // Wide enough for the longest entry, the frame, a scroll bar and two spare characters. The
    // height is held between four and eight rows: 3 entries get room for 4, 20 entries get 8 and
    // scroll.
    const QSize liste(namen + rand + leiste + 2 * fm.averageCharWidth(),
                      rand + zeile * std::clamp(List1->count(), 4, 8));
    // Number, name, evaluation text and kind: about a hundred characters;
    // the caption, the header and twelve rows.
    const QFontMetrics gm(TDBGrid1->font());
    const QSize tabelle(gm.averageCharWidth() * 100 + leiste,
                        std::max(TDBGrid1->zeilenhoehePixel(), gm.height()) * 15);
    // The chart list keeps the height of its rows; the table takes the rest.
    List1->setMaximumHeight(liste.height());
    const QSize vorher[2] = {List1->minimumSize(), TDBGrid1->minimumSize()};
    List1->setMinimumSize(liste.expandedTo(vorher[0]));
    TDBGrid1->setMinimumSize(tabelle.expandedTo(vorher[1]));
    // Makes the layout take in the new minimums at once; otherwise the total read next could still
    // be the old one.
    layout()->activate();
    QSize groesse = layout()->totalMinimumSize();
    List1->setMinimumSize(vorher[0]);
    TDBGrid1->setMinimumSize(vorher[1]);
    layout()->activate();
    // The window opens over its parent, so the parent's screen sets the limit. An available area
    // of 1366 x 768 leaves at most 1350 x 720.
    QWidget* bezug = parentWidget() ? parentWidget()->window() : this;
    if (QScreen* schirm = bezug->screen()) {
        // Room for a window manager's frame.
        const QSize platz = schirm->availableGeometry().size() - QSize(16, 48);
        groesse = groesse.boundedTo(platz);
    }
    resize(groesse);
}

// Runs at each show, so the accounts are read again whenever the window appears.
void KopieKontenrahmen::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    m_aktiviert = true;
    KontenAnzeigen();
}

void KopieKontenrahmen::Form_Unload(bool& cancel) {
    (void)cancel;
    FensterpositionVerwalten(this, true);
}

// An empty result means "no chart" to both callers. That covers no selection (-1), row 0, which is
// never a chart, and a database that could not be opened.
QString KopieKontenrahmen::planname() const {
    const int i = List1->currentRow();
    if (i < 1 || !m_plaene.istOffen()) return {};
    return List1->item(i)->text();
}

// Starts from zero rows and the four columns 0 to 3, so without a chart the grid is emptied rather
// than left with the previous accounts.
void KopieKontenrahmen::KontenAnzeigen() {
    Konten.ReDim(0, -1, 0, 3);
    const QString plan = planname();
    if (!plan.isEmpty()) {
        try {
            kontenplan::Listen(m_plaene, plan, Volltextsuche->text(), Konten);
        } catch (const vb::Fehler& e) {
            Meldung(QStringLiteral("Fehler beim Lesen des Kontenplans!") + CR + QStringLiteral("Nr: ") +
                        QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") + e.Beschreibung(),
                    knopf::vbOKOnly);
            // Drops rows that may have been read before the error, so that caption and import
            // button do not count a partial listing.
            Konten.ReDim(0, -1, 0, 3);
        }
    }
    TDBGrid1->ClearFields();
    const char* titel[] = {"KontoNr", "Bezeichnung", "Auswertungstext", "Art"};
    for (int i = 0; i < 4; ++i) TDBGrid1->Columns().Add(i).setCaption(QString::fromUtf8(titel[i]));
    // The array keeps the one-letter code and the grid shows the word for it: "B" appears as
    // "Bestand".
    ui::ValueItems& arten = TDBGrid1->Columns(3).Values();
    arten.Clear();
    arten.Translate = true;
    arten.Add(vb::Variant("B"), QStringLiteral("Bestand"));
    arten.Add(vb::Variant("V"), QStringLiteral("Vorsteuer"));
    arten.Add(vb::Variant("M"), QStringLiteral("Mehrwertsteuer"));
    arten.Add(vb::Variant("A"), QStringLiteral("Aufwand"));
    arten.Add(vb::Variant("E"), QStringLiteral("Erlös"));
    TDBGrid1->HoldFields();
    TDBGrid1->setArray(&Konten);
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    const long n = Konten.Count(1);
    TDBGrid1->setCaption(n > 0 ? QStringLiteral("Vorhandene Konten: ") + QString::number(n) : QString());
    // Importing needs at least one listed account; an empty search result switches the button off.
    Command1[1]->setEnabled(n >= 1);
}

// Asks first, with No as the preselected answer, and names the chart and the number of accounts
// from the grid's caption.
void KopieKontenrahmen::Importieren() {
    const QString plan = planname();
    if (plan.isEmpty()) return;
    const QString frage = QStringLiteral("Import durchführen aus diesem Kontenplan") + CR + CR + plan + CR +
                          TDBGrid1->Caption() + CR + CR + QStringLiteral("Bitte bestätigen Sie mit Ja");
    if (Meldung(frage, knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) != knopf::vbYes) return;
    // The search text is taken from the field at this moment. Index 1 of Combo2 is "Ersetzen"; its
    // order in Form_Load must stay in step with this comparison.
    const kontenplan::Ergebnis e =
        kontenplan::Kopieren(m_plaene, plan, Volltextsuche->text(), Combo2->currentIndex() == 1);
    if (e.verweigert) return;  // the rights check has told why
    // A finished run closes the window even if the message counts errors; after a refusal it stays
    // open.
    Meldung(kontenplan::Meldetext(e), knopf::vbOKOnly);
    close();
}

void KopieKontenrahmen::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
    }
}

// Compares the search text on leaving the field with the one on entering it, so typing does not
// query the database at each key. Going from "1000-" to "1000-1500" causes one new listing, and
// leaving the field untouched causes none.
bool KopieKontenrahmen::eventFilter(QObject* obj, QEvent* e) {
    if (obj == Volltextsuche) {
        if (e->type() == QEvent::FocusIn) m_textBeiFokus = Volltextsuche->text();
        if (e->type() == QEvent::FocusOut && m_aktiviert && Volltextsuche->text() != m_textBeiFokus) KontenAnzeigen();
        if (e->type() == QEvent::KeyPress) {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                // Enter lists nothing itself: moving the focus on raises the FocusOut handled
                // above, which does. Returning true keeps the key from being processed further.
                ui::FokusWeiter(Volltextsuche);
                return true;
            }
        }
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}

// The window lives on the stack, so its destructor closes the chart database as soon as the modal
// display returns.
void KontenplanKopieren(const QFont& schrift, QWidget* parent) {
    KopieKontenrahmen fenster(parent);
    fenster.SuchOptionen(schrift, 1);
    fenster.ZeigenModal();
}
