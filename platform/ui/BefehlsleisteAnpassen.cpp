/*
 * Builds the customise dialog of a Befehlsleiste and applies each choice to the live control at
 * once, so closing it only ends the dialog and undoes nothing. Bands and commands are held in the
 * lists by name, and the handlers look them up again in the control before they touch them. A
 * handler that changes something also calls geaendertMelden, which sets a flag in the control. The
 * reset actions read the kept layout text into a short-lived second control and copy captions,
 * tools or shortcuts from there. One placed tool can be chosen from outside through platzWaehlen,
 * and the menu on the commands page then works on that placement.
 */
#include "platform/ui/BefehlsleisteAnpassen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDrag>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Sprechblase.h"
#include "platform/ui/Tastencode.h"

namespace ui {

namespace {

// The list of commands: dragging one carries its name to a bar.
class Befehlsliste : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    // Carries the command name from Qt::UserRole as UTF-8, not the visible text, because that text
    // has its ampersands removed and may differ from the name. Only the first item is taken, so
    // one drag moves one command.
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override {
        // With no data object the view starts no drag.
        if (items.isEmpty()) return nullptr;
        auto* m = new QMimeData;
        m->setData(QLatin1String(BefehlsleisteAnpassen::MimeBefehl), items.first()->data(Qt::UserRole).toString().toUtf8());
        return m;
    }
    // Must name the same format that mimeData fills, as this is what the list announces for its
    // items.
    QStringList mimeTypes() const override { return {QLatin1String(BefehlsleisteAnpassen::MimeBefehl)}; }
};

// Fills the list with the library tools of exactly this category, in library order. Shared by the
// commands page and the keyboard dialog, both of which find the tool again through the name in
// Qt::UserRole.
void befehleEinerKategorie(const Befehlsleiste* leiste, QListWidget* liste, const QString& kategorie) {
    liste->clear();
    for (int i = 0; i < leiste->BibliothekAnzahl(); ++i) {
        const Tool* t = leiste->BibliothekAt(i);
        // A tool without a name could not be looked up again from its list entry, and a separator
        // is no command, so neither is listed.
        if (t->Category() != kategorie || t->Name().isEmpty() || t->ControlType() == ToolTrennlinie) continue;
        QString text = t->Caption();
        // The ampersand marks the access key in menus and would show as a plain character here:
        // "&Datei" is listed as "Datei".
        text.remove(QLatin1Char('&'));
        // A library entry without a picture shows the one of its placements.
        QIcon bild = t->Picture();
        // Stops at the first band that yields a picture. A placement that has none itself leaves
        // bild null, and the search goes on with the next band.
        for (int b = 0; bild.isNull() && b < leiste->BandAnzahl(); ++b) {
            if (const Tool* p = leiste->BandAt(b)->ToolNamens(t->Name())) bild = p->Picture();
        }
        // Passing the list to the constructor appends the item and hands it over to the list.
        auto* item = new QListWidgetItem(bild, text.isEmpty() ? t->Name() : text, liste);
        item->setData(Qt::UserRole, t->Name());
    }
}

// The layout the control was told to return to, read into a control of its
// own; nullptr when none was kept.
std::unique_ptr<Befehlsleiste> grundlayout(const QByteArray& text) {
    if (text.isEmpty()) return nullptr;
    // Without a host this control has no main window to draw on and serves purely as a container
    // for the parsed bands and tools. Pointers taken from it are valid only while the caller keeps
    // the returned object.
    auto g = std::make_unique<Befehlsleiste>(nullptr);
    if (!g->LayoutAusText(text)) return nullptr;
    return g;
}

}  // namespace

// Builds the three pages first, connects their signals, and fills the lists last. That order
// matters: the first category is selected at the end, and only a connected handler turns that into
// a filled command list.
BefehlsleisteAnpassen::BefehlsleisteAnpassen(Befehlsleiste* leiste, QWidget* parent)
    : QDialog(parent), m_leiste(leiste) {
    setObjectName(QStringLiteral("Anpassen"));
    setWindowTitle(leiste->Dialogtext(0));
    auto* haupt = new QVBoxLayout(this);
    m_reiter = new QTabWidget;
    haupt->addWidget(m_reiter);

    // --- bars
    auto* seite1 = new QWidget;
    auto* l1 = new QHBoxLayout(seite1);
    m_leisten = new QListWidget;
    m_leisten->setObjectName(QStringLiteral("Leisten"));
    l1->addWidget(m_leisten, 1);
    auto* knoepfe = new QVBoxLayout;
    // Makes one button of the column from a dialog text number, an object name and a handler. It
    // captures local variables by reference and so must not outlive the constructor; the handler
    // itself is copied into the connection.
    auto knopf = [&](int nr, const char* name, auto slot) {
        auto* b = new QPushButton(leiste->Dialogtext(nr));
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, slot);
        knoepfe->addWidget(b);
        return b;
    };
    knopf(2, "Neu", [this] { neueLeiste(); });
    knopf(5, "Umbenennen", [this] { leisteUmbenennen(); });
    knopf(7, "Loeschen", [this] { leisteLoeschen(); });
    knopf(10, "Zuruecksetzen", [this] { leisteZuruecksetzen(); });
    knoepfe->addStretch();
    l1->addLayout(knoepfe);
    m_reiter->addTab(seite1, leiste->Dialogtext(1));
    connect(m_leisten, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // itemChanged comes for any change to an item, also for those leistenFuellen makes while
        // it sets up its rows. Only a tick made by the user may reach the band.
        if (m_fuellt) return;
        if (Band* b = m_leiste->BandNamens(item->data(Qt::UserRole).toString())) {
            b->setVisible(item->checkState() == Qt::Checked);
            geaendertMelden();
        }
    });

    // --- commands
    auto* seite2 = new QWidget;
    auto* l2 = new QVBoxLayout(seite2);
    auto* listen = new QHBoxLayout;
    auto* spalteK = new QVBoxLayout;
    spalteK->addWidget(new QLabel(leiste->Dialogtext(25)));
    m_kategorien = new QListWidget;
    m_kategorien->setObjectName(QStringLiteral("Kategorien"));
    spalteK->addWidget(m_kategorien);
    auto* spalteB = new QVBoxLayout;
    spalteB->addWidget(new QLabel(leiste->Dialogtext(26)));
    m_befehle = new Befehlsliste;
    m_befehle->setObjectName(QStringLiteral("Befehle"));
    m_befehle->setDragEnabled(true);
    m_befehle->setDragDropMode(QAbstractItemView::DragOnly);
    spalteB->addWidget(m_befehle);
    listen->addLayout(spalteK, 1);
    listen->addLayout(spalteB, 2);
    l2->addLayout(listen);
    auto* gruppe = new QGroupBox(leiste->Dialogtext(40));
    auto* lg = new QHBoxLayout(gruppe);
    m_beschreibung = new QLabel;
    m_beschreibung->setObjectName(QStringLiteral("Beschreibungstext"));
    m_beschreibung->setWordWrap(true);
    lg->addWidget(m_beschreibung, 1);
    auto* beschreibung = new QPushButton(leiste->Dialogtext(32));
    beschreibung->setObjectName(QStringLiteral("Beschreibung"));
    lg->addWidget(beschreibung);
    m_auswahl = new QToolButton;
    m_auswahl->setObjectName(QStringLiteral("AuswahlAendern"));
    m_auswahl->setText(leiste->Dialogtext(45));
    m_auswahl->setPopupMode(QToolButton::InstantPopup);
    // Stays disabled until platzWaehlen names a placement that exists.
    m_auswahl->setEnabled(false);
    auto* auswahlMenue = new QMenu(m_auswahl);
    // Gives the chosen placement the caption and normal picture of its library tool again. The
    // change is made on the band's tool, so other placements of the same command keep theirs. A
    // tool without a library entry is left alone.
    auswahlMenue->addAction(leiste->Dialogtext(10), this, [this] {
        Tool* t = gewaehlterPlatz();
        const Tool* vorlage = t ? m_leiste->BibliothekNamens(t->Name()) : nullptr;
        if (!t || !vorlage) return;
        t->setCaption(vorlage->Caption());
        t->setPicture(0, vorlage->Picture(), vorlage->Bilddatei());
        geaendertMelden();
    });
    auswahlMenue->addAction(leiste->Dialogtext(5), this, [this] {
        Tool* t = gewaehlterPlatz();
        if (!t) return;
        const QString neu = InputBox(m_leiste->Dialogtext(4), m_leiste->Dialogtext(5), t->Caption());
        // An empty answer counts as no change, so a caption cannot be blanked this way.
        if (neu.isEmpty()) return;
        t->setCaption(neu);
        geaendertMelden();
    });
    auswahlMenue->addAction(leiste->Dialogtext(7), this, [this] {
        if (Band* b = m_leiste->BandNamens(m_platzBand)) {
            if (b->ToolEntfernen(m_platzIndex)) geaendertMelden();
        }
        // The index has to be dropped after a removal because the following tools move up: with
        // index 2 removed, the former tool 3 stands at 2 and a second click would delete it as
        // well.
        m_platzIndex = -1;
        m_auswahl->setEnabled(false);
    });
    m_auswahl->setMenu(auswahlMenue);
    lg->addWidget(m_auswahl);
    l2->addWidget(gruppe);
    m_reiter->addTab(seite2, leiste->Dialogtext(11));
    connect(m_kategorien, &QListWidget::currentTextChanged, this,
            [this](const QString& k) { befehleEinerKategorie(m_leiste, m_befehle, k); });
    // The item is null when the list loses its current entry, for instance on a change of
    // category; the description is then emptied.
    connect(m_befehle, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        const Tool* t = item ? m_leiste->BibliothekNamens(item->data(Qt::UserRole).toString()) : nullptr;
        m_beschreibung->setText(t ? t->Description() : QString());
    });
    connect(beschreibung, &QPushButton::clicked, this, [this, beschreibung] {
        QListWidgetItem* item = m_befehle->currentItem();
        const Tool* t = item ? m_leiste->BibliothekNamens(item->data(Qt::UserRole).toString()) : nullptr;
        // t is set only when item was, so item->text() needs no check of its own.
        if (t) SprechblaseZeigen(beschreibung, item->text(), t->Description());
    });

    // --- options
    auto* seite3 = new QWidget;
    auto* l3 = new QVBoxLayout(seite3);
    auto* pers = new QGroupBox(leiste->Dialogtext(39));
    auto* lp = new QVBoxLayout(pers);
    auto* zuletzt = new QCheckBox(leiste->Dialogtext(35));
    zuletzt->setObjectName(QStringLiteral("Personalisiert"));
    zuletzt->setChecked(leiste->PersonalisierteMenues());
    auto* verzoegert = new QCheckBox(leiste->Dialogtext(36));
    verzoegert->setObjectName(QStringLiteral("Verzoegert"));
    verzoegert->setChecked(leiste->VollstaendigNachVerzoegerung);
    verzoegert->setEnabled(leiste->PersonalisierteMenues());
    auto* nutzung = new QPushButton(leiste->Dialogtext(37));
    nutzung->setObjectName(QStringLiteral("NutzungZuruecksetzen"));
    lp->addWidget(zuletzt);
    lp->addWidget(verzoegert);
    auto* lpk = new QHBoxLayout;
    lpk->addWidget(nutzung);
    lpk->addStretch();
    lp->addLayout(lpk);
    l3->addWidget(pers);
    auto* weitere = new QGroupBox(leiste->Dialogtext(38));
    auto* lw = new QVBoxLayout(weitere);
    auto* gross = new QCheckBox(leiste->Dialogtext(13));
    gross->setObjectName(QStringLiteral("GrosseSymbole"));
    gross->setChecked(leiste->GrosseSymbole);
    auto* quick = new QCheckBox(leiste->Dialogtext(14));
    quick->setObjectName(QStringLiteral("Quickinfo"));
    quick->setChecked(leiste->QuickinfoAnzeigen);
    auto* tasten = new QCheckBox(leiste->Dialogtext(15));
    tasten->setObjectName(QStringLiteral("TastenInQuickinfo"));
    tasten->setChecked(leiste->TastenInQuickinfo);
    tasten->setEnabled(leiste->QuickinfoAnzeigen);
    auto* la = new QHBoxLayout;
    la->addWidget(new QLabel(leiste->Dialogtext(16)));
    auto* animation = new QComboBox;
    animation->setObjectName(QStringLiteral("Menueanimation"));
    // Texts 17 to 20 are added in the order of the Menueanimation values, so the combo index is
    // the value itself: 17 gives index 0 (none), 20 gives index 3 (slide).
    for (int nr = 17; nr <= 20; ++nr) animation->addItem(leiste->Dialogtext(nr));
    animation->setCurrentIndex(leiste->Menueanimation);
    la->addWidget(animation);
    la->addStretch();
    lw->addWidget(gross);
    lw->addWidget(quick);
    lw->addWidget(tasten);
    lw->addLayout(la);
    auto* tastatur = new QPushButton(leiste->Dialogtext(21));
    tastatur->setObjectName(QStringLiteral("Tastatur"));
    auto* lt = new QHBoxLayout;
    lt->addWidget(tastatur);
    lt->addStretch();
    lw->addLayout(lt);
    l3->addWidget(weitere);
    l3->addStretch();
    m_reiter->addTab(seite3, leiste->Dialogtext(12));
    // The option signals are connected after the boxes received their starting values, so opening
    // the dialog does not count as a change.
    connect(zuletzt, &QCheckBox::toggled, this, [this, verzoegert](bool an) {
        m_leiste->setPersonalisierteMenues(an);
        verzoegert->setEnabled(an);
        geaendertMelden();
    });
    connect(verzoegert, &QCheckBox::toggled, this, [this](bool an) {
        m_leiste->VollstaendigNachVerzoegerung = an;
        geaendertMelden();
    });
    connect(nutzung, &QPushButton::clicked, this, [this] {
        m_leiste->NutzungZuruecksetzen();
        geaendertMelden();
    });
    connect(gross, &QCheckBox::toggled, this, [this](bool an) {
        m_leiste->GrosseSymbole = an;
        // GrosseSymbole is a plain field without a setter, so writing it draws nothing; the redraw
        // has to be asked for. The same holds for the two tooltip options below.
        m_leiste->RecalcLayout();
        geaendertMelden();
    });
    connect(quick, &QCheckBox::toggled, this, [this, tasten](bool an) {
        m_leiste->QuickinfoAnzeigen = an;
        tasten->setEnabled(an);
        m_leiste->RecalcLayout();
        geaendertMelden();
    });
    connect(tasten, &QCheckBox::toggled, this, [this](bool an) {
        m_leiste->TastenInQuickinfo = an;
        m_leiste->RecalcLayout();
        geaendertMelden();
    });
    connect(animation, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The combo reports -1 when nothing is selected; that is stored as 0, no animation.
        m_leiste->Menueanimation = std::max(0, i);
        geaendertMelden();
    });
    connect(tastatur, &QPushButton::clicked, this, [this] { tastaturOeffnen(); });

    auto* unten = new QHBoxLayout;
    unten->addStretch();
    auto* schliessen = new QPushButton(leiste->Dialogtext(22));
    schliessen->setObjectName(QStringLiteral("Schliessen"));
    schliessen->setDefault(true);
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    unten->addWidget(schliessen);
    haupt->addLayout(unten);

    leistenFuellen();
    m_kategorien->addItems(leiste->Kategorien());
    // Selecting the first row raises currentTextChanged, which fills the command list. Without
    // categories both lists stay empty.
    if (m_kategorien->count() > 0) m_kategorien->setCurrentRow(0);
    resize(520, 420);
}

// Rebuilds the list of toolbars from the bands; menu bar, pop-ups and status band are left out.
// Clearing the list also drops the selection, so callers must read the current item before they
// call this.
void BefehlsleisteAnpassen::leistenFuellen() {
    // Each setter below raises itemChanged, since the item already belongs to the list. Without
    // this flag the handler would run after the name is set but before the tick is, read the item
    // as unticked and hide a visible band.
    m_fuellt = true;
    m_leisten->clear();
    for (int i = 0; i < m_leiste->BandAnzahl(); ++i) {
        const Band* b = m_leiste->BandAt(i);
        if (b->Type() != Bandart::Symbolleiste) continue;
        QString text = b->Caption();
        text.remove(QLatin1Char('&'));
        auto* item = new QListWidgetItem(text.isEmpty() ? b->Name() : text, m_leisten);
        // The name is the key for all later lookups; the caption can be changed by the user and
        // need not be unique.
        item->setData(Qt::UserRole, b->Name());
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(b->Visible() ? Qt::Checked : Qt::Unchecked);
    }
    m_fuellt = false;
}

// Only ever sets the flag. It is reached through the friend declaration in Befehlsleiste, as the
// member is private there.
void BefehlsleisteAnpassen::geaendertMelden() { m_leiste->m_anpassenGeaendert = true; }

// Keeps the band's name and an index, not a Tool pointer, so a tool deleted in the meantime leaves
// no dangling pointer behind. The button is enabled only if the pair leads to a tool now.
void BefehlsleisteAnpassen::platzWaehlen(const QString& band, int index) {
    m_platzBand = band;
    m_platzIndex = index;
    m_auswahl->setEnabled(gewaehlterPlatz() != nullptr);
}

// Looks the placement up afresh on each call. A band that is gone or an index outside it, such as
// the -1 set after a removal, gives nullptr, and callers must check for that.
Tool* BefehlsleisteAnpassen::gewaehlterPlatz() const {
    Band* b = m_leiste->BandNamens(m_platzBand);
    return b ? b->ToolAt(m_platzIndex) : nullptr;
}

void BefehlsleisteAnpassen::neueLeiste() {
    // Trimming makes an answer of blanks count as empty, which ends the action like no answer at
    // all.
    const QString name = InputBox(m_leiste->Dialogtext(4), m_leiste->Dialogtext(3)).trimmed();
    if (name.isEmpty()) return;
    // Names have to be unique because BandNamens is the only way this dialog finds a band; a
    // second one of the same name could not be reached.
    if (m_leiste->BandNamens(name)) {
        MsgBox(QStringLiteral("Eine Symbolleiste mit dem Namen \"%1\" gibt es bereits.").arg(name), vbOKOnly | vbExclamation,
               m_leiste->Dialogtext(3));
        return;
    }
    Band* b = m_leiste->BandHinzufuegen(name);
    b->setCaption(name);
    b->setType(Bandart::Symbolleiste);
    b->setFlags(BandSchliessbar);
    m_leiste->RecalcLayout();
    leistenFuellen();
    geaendertMelden();
}

// Changes the caption only. The name stays, so the bar is still found in the kept layout when it
// is reset or deleted later.
void BefehlsleisteAnpassen::leisteUmbenennen() {
    QListWidgetItem* item = m_leisten->currentItem();
    Band* b = item ? m_leiste->BandNamens(item->data(Qt::UserRole).toString()) : nullptr;
    if (!b) return;
    const QString neu = InputBox(m_leiste->Dialogtext(4), m_leiste->Dialogtext(6), b->Caption()).trimmed();
    if (neu.isEmpty()) return;
    b->setCaption(neu);
    m_leiste->RecalcLayout();
    leistenFuellen();
    geaendertMelden();
}

// Refuses silently, before asking, when the kept layout knows the bar. Without a kept layout any
// listed bar can be deleted once the question is answered with yes.
void BefehlsleisteAnpassen::leisteLoeschen() {
    QListWidgetItem* item = m_leisten->currentItem();
    if (!item) return;
    const QString name = item->data(Qt::UserRole).toString();
    // Bars of the program's own layout can be reset, not deleted.
    if (auto g = grundlayout(m_leiste->m_grundlayout); g && g->BandNamens(name)) return;
    if (MsgBox(m_leiste->Dialogtext(9), vbYesNo | vbQuestion, m_leiste->Dialogtext(8)) != vbYes) return;
    m_leiste->BandEntfernen(name);
    leistenFuellen();
    geaendertMelden();
}

// Restores tools and caption of the selected bar from the kept layout. Visibility, flags and
// docking are not touched.
void BefehlsleisteAnpassen::leisteZuruecksetzen() {
    QListWidgetItem* item = m_leisten->currentItem();
    if (!item) return;
    Band* b = m_leiste->BandNamens(item->data(Qt::UserRole).toString());
    // g owns the band that vorbild points to and must live until the copying is done.
    auto g = grundlayout(m_leiste->m_grundlayout);
    const Band* vorbild = g ? g->BandNamens(item->data(Qt::UserRole).toString()) : nullptr;
    // Checked before anything is removed: a bar the user made has no counterpart in the kept
    // layout and would otherwise end up empty.
    if (!b || !vorbild) return;
    b->AlleToolsEntfernen();
    // The present count as index always means the end, so the first tool goes to 0, the next to 1,
    // and the order of the kept layout is preserved.
    for (int i = 0; i < vorbild->ToolAnzahl(); ++i) b->ToolEinfuegen(b->ToolAnzahl(), *vorbild->ToolAt(i));
    b->setCaption(vorbild->Caption());
    m_leiste->RecalcLayout();
    leistenFuellen();
    geaendertMelden();
}

// Runs the keyboard dialog modally. It lives on the stack; its widgets become its children through
// the layouts and go with it, so the lambdas may hold plain pointers to them.
void BefehlsleisteAnpassen::tastaturOeffnen() {
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("Tastatur"));
    dlg.setWindowTitle(m_leiste->Dialogtext(34));
    auto* haupt = new QVBoxLayout(&dlg);
    auto* zeile = new QHBoxLayout;
    auto* links = new QVBoxLayout;
    links->addWidget(new QLabel(m_leiste->Dialogtext(25)));
    auto* kategorien = new QListWidget;
    kategorien->addItems(m_leiste->Kategorien());
    links->addWidget(kategorien);
    links->addWidget(new QLabel(m_leiste->Dialogtext(26)));
    auto* befehle = new QListWidget;
    links->addWidget(befehle);
    zeile->addLayout(links, 1);
    auto* rechts = new QVBoxLayout;
    rechts->addWidget(new QLabel(m_leiste->Dialogtext(28)));
    auto* aktuelle = new QListWidget;
    rechts->addWidget(aktuelle);
    rechts->addWidget(new QLabel(m_leiste->Dialogtext(27)));
    auto* neu = new QKeySequenceEdit;
    rechts->addWidget(neu);
    auto* zuweisen = new QPushButton(m_leiste->Dialogtext(29));
    auto* entfernen = new QPushButton(m_leiste->Dialogtext(30));
    auto* alle = new QPushButton(m_leiste->Dialogtext(31));
    rechts->addWidget(zuweisen);
    rechts->addWidget(entfernen);
    rechts->addWidget(alle);
    auto* gruppe = new QGroupBox(m_leiste->Dialogtext(32));
    auto* lg = new QVBoxLayout(gruppe);
    auto* text = new QLabel;
    text->setWordWrap(true);
    lg->addWidget(text);
    rechts->addWidget(gruppe);
    zeile->addLayout(rechts, 1);
    haupt->addLayout(zeile);
    auto* unten = new QHBoxLayout;
    unten->addStretch();
    auto* schliessen = new QPushButton(m_leiste->Dialogtext(22));
    unten->addWidget(schliessen);
    haupt->addLayout(unten);

    // Returns the library tool, not a placement, so that shortcuts set on it reach the command in
    // every band.
    auto gewaehlt = [this, befehle]() -> Tool* {
        QListWidgetItem* i = befehle->currentItem();
        return i ? m_leiste->BibliothekNamens(i->data(Qt::UserRole).toString()) : nullptr;
    };
    // Refreshes description and shortcut list for the selected command, and empties both when none
    // is selected. The handlers below call it again after each change to the shortcuts.
    auto zeigen = [this, gewaehlt, aktuelle, text] {
        aktuelle->clear();
        const Tool* t = gewaehlt();
        text->setText(t ? t->Description() : QString());
        if (!t) return;
        // One row per shortcut in the order of Shortcuts(); removing relies on row number and list
        // index being the same.
        for (const QString& k : t->Shortcuts()) {
            aktuelle->addItem(TastenkuerzelAnzeige(TastenkuerzelLesen(k), m_leiste->Dialogtext(43), m_leiste->Dialogtext(44)));
        }
    };
    connect(kategorien, &QListWidget::currentTextChanged, &dlg,
            [this, befehle](const QString& k) { befehleEinerKategorie(m_leiste, befehle, k); });
    connect(befehle, &QListWidget::currentItemChanged, &dlg, zeigen);
    connect(zuweisen, &QPushButton::clicked, &dlg, [this, gewaehlt, neu, zeigen] {
        Tool* t = gewaehlt();
        if (!t || neu->keySequence().isEmpty()) return;
        // Only the first key combination of the entered sequence is kept: Ctrl+K, Ctrl+C is stored
        // as Ctrl+K.
        const QString k = TastenkuerzelText(QKeySequence(neu->keySequence()[0]));
        QStringList liste = t->Shortcuts();
        // A shortcut the command already has is not added twice.
        if (!liste.contains(k)) liste << k;
        t->setShortcuts(liste);  // through the library: every placement
        neu->clear();
        geaendertMelden();
        zeigen();
    });
    connect(entfernen, &QPushButton::clicked, &dlg, [this, gewaehlt, aktuelle, zeigen] {
        Tool* t = gewaehlt();
        const int i = aktuelle->currentRow();
        // currentRow is -1 when no shortcut is selected, which must not reach removeAt.
        if (!t || i < 0 || i >= t->Shortcuts().size()) return;
        QStringList liste = t->Shortcuts();
        liste.removeAt(i);
        t->setShortcuts(liste);
        geaendertMelden();
        zeigen();
    });
    // Puts all shortcuts back to the kept layout, library first, then the tools found only in
    // bands. Without a kept layout nothing happens, not even a change report.
    connect(alle, &QPushButton::clicked, &dlg, [this, zeigen] {
        auto g = grundlayout(m_leiste->m_grundlayout);
        if (!g) return;
        for (int i = 0; i < m_leiste->BibliothekAnzahl(); ++i) {
            Tool* t = m_leiste->BibliothekAt(i);
            const Tool* v = g->BibliothekNamens(t->Name());
            // A command the kept layout does not know loses its shortcuts.
            t->setShortcuts(v ? v->Shortcuts() : QStringList());
        }
        // Shortcuts of tools that stand in bands only.
        for (int i = 0; i < m_leiste->BandAnzahl(); ++i) {
            Band* b = m_leiste->BandAt(i);
            const Band* vb = g->BandNamens(b->Name());
            for (int j = 0; j < b->ToolAnzahl(); ++j) {
                Tool* t = b->ToolAt(j);
                // Tools with a library entry got their shortcuts through the first loop; setting
                // them here again would be a change to the single placement.
                if (m_leiste->BibliothekNamens(t->Name())) continue;
                // The counterpart is sought in the band of the same name only. If that band or the
                // tool in it is missing there, the shortcuts are cleared.
                const Tool* v = vb ? vb->ToolNamens(t->Name()) : nullptr;
                t->setShortcuts(v ? v->Shortcuts() : QStringList());
            }
        }
        geaendertMelden();
        zeigen();
    });
    connect(schliessen, &QPushButton::clicked, &dlg, &QDialog::accept);
    // Comes after the connections, so that selecting the first category fills the command list.
    if (kategorien->count() > 0) kategorien->setCurrentRow(0);
    dlg.exec();
    // Redraws once when the dialog has closed, whichever way it was closed.
    m_leiste->RecalcLayout();
}

}  // namespace ui
