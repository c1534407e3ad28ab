/*
 * Turns a definition string into the tools of the band "mitb" and keeps their pictures, captions
 * and locks in line with the program options. theBar comes first: it hooks the control's three
 * events, creates the bands and tools and then lays a stored layout over them. From then on the
 * event handlers work on the same control through pToolbar, looking bands up by name each time
 * because loading a layout can replace them. Changes made through the pop-ups go straight to the
 * tools; the options themselves are not written here.
 */
#include "framework/MenuBar.h"

#include "core/Hilfsfunktionen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/ui/MsgBox.h"

// Programmverzeichnis is read when the function is called, not when this static is initialised, so
// a folder set later during start-up is used.
std::function<QString()> clsMenuBar::Symbolordner = [] { return Programmverzeichnis + QStringLiteral("Grafik/"); };
std::function<void(ui::Band&)> clsMenuBar::TexteSymbolleiste;

namespace {
const QString kMitb = QStringLiteral("mitb");
const QString kText = QStringLiteral("mpAnpassenText");
const QString kGroesse = QStringLiteral("mpAnpassenGröße");

// Cuts a text at its first NUL character, so that a tag padded with NULs still gives a usable file
// name; a text without NUL comes back whole.
QString ohneNull(const QString& s) {
    const qsizetype p = s.indexOf(QChar(0));
    return p < 0 ? s : s.left(p);
}

void neuZeichnen(ui::Befehlsleiste* l) {
    if (l) l->RecalcLayout();
}
}  // namespace

// The installed lambdas capture this, so they must leave the control before this object goes. A
// set pToolbar is dereferenced here and must still point to a living control.
clsMenuBar::~clsMenuBar() {
    // The control may outlive the builder; leave it the window's handlers.
    if (pToolbar) {
        pToolbar->BandOpen = m_altBandOpen;
        pToolbar->BandClose = m_altBandClose;
        pToolbar->ToolClick = m_altToolClick;
    }
}

void clsMenuBar::BaenderAnlegen(ui::Befehlsleiste& leiste) {
    if (!leiste.BandNamens(kMitb)) leiste.BandHinzufuegen(kMitb)->setCaption(QStringLiteral("Funktionsleiste"));
    struct Eintrag { const char* name; const char* caption; int id; };
    auto popup = [&](const QString& name, std::initializer_list<Eintrag> tools) {
        // A band that already exists is skipped as a whole, so tools in it are neither doubled nor
        // renamed.
        if (leiste.BandNamens(name)) return;
        ui::Band* b = leiste.BandHinzufuegen(name);
        b->setType(ui::Bandart::Popup);
        for (const Eintrag& e : tools) b->ToolHinzufuegen(e.id, QString::fromUtf8(e.name))->setCaption(QString::fromUtf8(e.caption));
    };
    // Order and ids carry meaning: pToolbar_ToolClick takes id minus 1100 as the caption position,
    // and pToolbar_BandOpen compares that position with the tool's index. "Oben" has id 1103 and
    // index 3, both giving position 3. A new entry must keep the two in step.
    popup(kText, {{"mpTextaus", "Aus", 1100}, {"mpTextlinks", "Links", 1101}, {"mpTextrechts", "Rechts", 1102},
                  {"mpTextoben", "Oben", 1103}, {"mpTextunten", "Unten", 1104}});
    popup(kGroesse, {{"mpklein", "Klein", 1200}, {"mpgross", "Groß", 1201}});
}

void clsMenuBar::bildLaden(ui::Tool& t, const QString& endung) const {
    // The tag is the picture's base name: tag "Druck" with ending "32.ICO" gives "Druck32.ICO" in
    // the picture folder.
    const QString datei = (Symbolordner ? Symbolordner() : QString()) + ohneNull(t.Tag()) + endung;
    t.PictureLaden(0, datei);
}

void clsMenuBar::stilSetzen(ui::Tool& t, int modus) const {
    t.setCaptionPosition(modus);
    // The style follows the position the tool reports back, not modus itself. Position 0 means
    // picture only, any other shows the caption as well.
    t.setStyle(t.CaptionPosition() == 0 ? ui::StilNurBild : ui::StilBildUndText);
}

void clsMenuBar::theBar(ui::Befehlsleiste* mToolbar, const QString& mMenudatei, const QString& mMenutext) {
    if (!mToolbar) return;
    // The events are hooked once per control. Hooking the same control again would store our own
    // lambdas as the "old" handlers, and each event would then call itself without end.
    if (pToolbar != mToolbar) {
        pToolbar = mToolbar;
        m_altBandOpen = pToolbar->BandOpen;
        m_altBandClose = pToolbar->BandClose;
        m_altToolClick = pToolbar->ToolClick;
        // Our handler runs first and the window's earlier one gets the same abbrechen reference,
        // so it sees a cancel already set and has the last word on it.
        pToolbar->BandOpen = [this](ui::Band& b, bool& abbrechen) {
            pToolbar_BandOpen(b, abbrechen);
            if (m_altBandOpen) m_altBandOpen(b, abbrechen);
        };
        pToolbar->BandClose = [this](ui::Band& b) {
            pToolbar_BandClose(b);
            if (m_altBandClose) m_altBandClose(b);
        };
        pToolbar->ToolClick = [this](ui::Tool& t) {
            pToolbar_ToolClick(t);
            if (m_altToolClick) m_altToolClick(t);
        };
    }
    const ProgrammOptionen& o = Optionen();
    mSymbolendung = QString::fromLatin1(o.IconFensterToolbarKlein ? "16" : "32") + QStringLiteral(".ICO");

    BaenderAnlegen(*pToolbar);
    ui::Band* band = pToolbar->BandNamens(kMitb);

    QStringList items;
    const int n = TextZerlegen(mMenutext, QStringLiteral("|"), items);
    for (int p = 1; p <= n; ++p) {
        QStringList f;
        const int m = TextZerlegen(items.value(p), QStringLiteral(";"), f);
        // Pieces are counted from 1, and a missing trailing field reads as empty. "Neu;;Blatt"
        // therefore gives name and caption "Neu", tag "Blatt" and no tip.
        auto feld = [&](int k) { return k <= m ? f.value(k) : QString(); };
        const QString name = feld(1).isEmpty() ? QStringLiteral("Trennlinie") : feld(1);
        // The id is the entry's position in the definition, so a separator uses up a number too.
        ui::Tool* t = band->ToolHinzufuegen(p, name);
        if (feld(1).isEmpty()) {
            t->setControlType(ui::ToolTrennlinie);
            continue;
        }
        t->setCaption(feld(2).isEmpty() ? name : feld(2));
        t->setTag(feld(3).isEmpty() ? name : feld(3));
        t->setToolTipText(feld(4));
        if (!feld(5).isEmpty()) {
            QStringList k;
            const int nk = TextZerlegen(feld(5), QStringLiteral(","), k);
            // The pieces start at index 1, hence mid(1) to leave out element 0.
            t->setShortcuts(k.mid(1, nk));
        }
    }

    pToolbar->setDialogtext(0, QStringLiteral("Anpassen"));
    pToolbar->setDialogtext(10, QStringLiteral("Zurücksetzen"));
    pToolbar->setDialogtext(41, QStringLiteral("Weitere Schaltflächen"));
    pToolbar->setDialogtext(43, QStringLiteral("Strg+"));
    pToolbar->setDialogtext(44, QStringLiteral("Umschalt+"));

    bool geladen = false;
    const QString datei = Programmverzeichnis + mMenudatei;
    // With the bar fixed completely by the options, a stored layout is ignored even if the file
    // exists.
    if (!mMenudatei.isEmpty() && DateiVorhanden(datei) && !o.IconFensterFixierenKomplett)
        geladen = pToolbar->LayoutLaden(datei);
    band = pToolbar->BandNamens(kMitb);  // a layout may have rebuilt the bands
    if (!band) return;
    // Style and pictures from the options are only the starting state; after a loaded layout they
    // are left as the layout set them.
    if (!geladen) {
        for (int i = 0; i < band->ToolAnzahl(); ++i) {
            ui::Tool* t = band->ToolAt(i);
            stilSetzen(*t, o.IconFensterToolbarTextanzeige);
            bildLaden(*t, mSymbolendung);
        }
    }

    pToolbar->setFont(o.SymbolleistenSchrift);
    pToolbar->AutoSize = true;

    // Set after the layout, so that the lock option decides the visibility and not the stored
    // state.
    if (ui::Tool* t = band->ToolNamens(QStringLiteral("Löschen"))) t->setVisible(!o.LöschsperreStammdaten);

    int flags = band->Flags();
    // Only the bits tied to the two options change; the band's other flags keep their value.
    flags = o.IconFensterBefehleEntfernbar ? (flags | 0x20) : (flags & ~0x20);
    flags = o.IconFensterLeisteSchliessbar ? (flags | 0x40 | 0x1000) : (flags & ~(0x40 | 0x1000));
    band->setFlags(flags);
    neuZeichnen(pToolbar);
}

void clsMenuBar::pToolbar_BandOpen(ui::Band& band, bool& abbrechen) {
    if (ÄndernSperre) {
        abbrechen = true;
        return;
    }
    const QString& name = band.Name();
    const int n = band.ToolAnzahl();
    if (name == QLatin1String("popupMoreTools")) {
        if (n > 0) band.ToolAt(n - 1)->setCaption(QStringLiteral("Schaltflächen hinzufügen/entfernen"));
    } else if (name == QLatin1String("SysCustomize")) {
        if (n > 0) band.ToolAt(n - 1)->setVisible(false);
        auto zufuegen = [&](int id, const QString& nm, const QString& caption, const QString& unterband) {
            if (band.ToolNamens(nm)) return;  // opened before: the entries are there
            ui::Tool* t = band.ToolHinzufuegen(id, nm);
            t->setCaption(caption);
            if (!unterband.isEmpty()) {
                t->setSubBand(unterband);
                t->setControlType(ui::ToolBandoeffner);
            }
        };
        zufuegen(8001, QStringLiteral("Textanzeige"), QStringLiteral("Textanzeige"), kText);
        zufuegen(8002, QStringLiteral("Symbolgröße"), QStringLiteral("Symbolgröße"), kGroesse);
        zufuegen(8003, QStringLiteral("mTextanpassen"), QStringLiteral("Texte ändern..."), QString());
        if (!pToolbar) return;
        // -1 matches no index, so nothing is checked when the band is missing or empty. Otherwise
        // the first tool speaks for the whole band, since a click on a text mode sets all of its
        // tools alike.
        int modus = -1;
        if (ui::Band* m = pToolbar->BandNamens(kMitb); m && m->ToolAnzahl() > 0) modus = m->ToolAt(0)->CaptionPosition();
        if (ui::Band* b = pToolbar->BandNamens(kText))
            for (int i = 0; i < b->ToolAnzahl(); ++i) b->ToolAt(i)->setChecked(i == modus);
        if (ui::Band* b = pToolbar->BandNamens(kGroesse))
            for (int i = 0; i < b->ToolAnzahl(); ++i) b->ToolAt(i)->setChecked(false);
    } else if (name == QLatin1String("DDpopupAllToolsDD")) {
        if (n > 0) band.ToolAt(n - 1)->setVisible(false);
    }
}

// Hides locked tools again once this band closes, as they may have been switched on through it. It
// never shows a tool.
void clsMenuBar::pToolbar_BandClose(ui::Band& band) {
    if (band.Name() != QLatin1String("DDpopupAllToolsDD") || !pToolbar) return;
    ui::Band* m = pToolbar->BandNamens(kMitb);
    if (!m) return;
    if (Optionen().LöschsperreStammdaten)
        if (ui::Tool* t = m->ToolNamens(QStringLiteral("Löschen"))) t->setVisible(false), neuZeichnen(pToolbar);
    if (mKorrekturAusblenden)
        if (ui::Tool* t = m->ToolNamens(QStringLiteral("Korrektur"))) t->setVisible(false), neuZeichnen(pToolbar);
}

// Puts a band back to the text mode now in the options and to the picture size theBar took from
// them; a size picked in the pop-up does not alter mSymbolendung. Every tool becomes visible again
// except the locked ones.
void clsMenuBar::pToolbar_Reset(const QString& BandName) {
    if (!pToolbar) return;
    ui::Band* band = pToolbar->BandNamens(BandName);
    if (!band) return;
    const ProgrammOptionen& o = Optionen();
    for (int i = 0; i < band->ToolAnzahl(); ++i) {
        ui::Tool* t = band->ToolAt(i);
        stilSetzen(*t, o.IconFensterToolbarTextanzeige);
        bildLaden(*t, mSymbolendung);
        const bool gesperrt = (t->Name() == QStringLiteral("Löschen") && o.LöschsperreStammdaten) ||
                              (t->Name() == QLatin1String("Korrektur") && mKorrekturAusblenden);
        t->setVisible(!gesperrt);
    }
    neuZeichnen(pToolbar);
}

void clsMenuBar::pToolbar_ToolClick(ui::Tool& tool) {
    if (!pToolbar) return;
    const QString& name = tool.Name();
    ui::Band* m = pToolbar->BandNamens(kMitb);
    if (name == QLatin1String("mpklein") || name == QLatin1String("mpgross")) {
        const QString endung = QString::fromLatin1(name == QLatin1String("mpklein") ? "16" : "32") + QStringLiteral(".ICO");
        if (m)
            for (int i = 0; i < m->ToolAnzahl(); ++i) bildLaden(*m->ToolAt(i), endung);
        neuZeichnen(pToolbar);
    } else if (name.startsWith(QLatin1String("mpText")) && tool.ID() >= 1100 && tool.ID() <= 1104) {
        const int modus = tool.ID() - 1100;
        if (m)
            for (int i = 0; i < m->ToolAnzahl(); ++i) stilSetzen(*m->ToolAt(i), modus);
        neuZeichnen(pToolbar);
    } else if (name == QLatin1String("mTextanpassen")) {
        // TexteSymbolleiste is empty until a dialog is assigned, and calling an empty
        // std::function would throw.
        if (m && TexteSymbolleiste) TexteSymbolleiste(*m);
        neuZeichnen(pToolbar);
    }
}

// The message is shown here, so a caller that gets false can simply stop.
bool StammdatenLöschenErlaubt() {
    if (!Optionen().LöschsperreStammdaten) return true;
    ui::MsgBox(QStringLiteral("Das Löschen von Stammdaten ist in den Optionen gesperrt."), ui::vbOKOnly | ui::vbExclamation);
    return false;
}
