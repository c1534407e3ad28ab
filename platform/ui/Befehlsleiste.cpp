/*
 * Holds the model behind a window's menus, toolbars, status bar and popups: the control owns the
 * bands and a library of tools, and each band owns its placed tools. Setters store a value and
 * report it to the control, which gathers the changes into one redraw from the event loop. A
 * triggered action passes on only the tool's number; the tool is looked up again later and handed
 * to ToolKlicken, which decides whether the program's handler runs. While a popup waits for a
 * choice, the number goes to it instead.
 */
#include "platform/ui/Befehlsleiste.h"

#include <QApplication>
#include <QCursor>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>
#include <QToolButton>

#include "platform/ui/BefehlsleisteAnpassen.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Ereignisse.h"

namespace ui {

// ---------------------------------------------------------------- Tool

Tool::Tool(Befehlsleiste* leiste, Band* band, int id, const QString& name)
    : m_leiste(leiste), m_band(band), m_nummer(leiste ? leiste->m_naechsteNummer++ : 0) {
    // Written directly and not through the setters, so construction reports no change; whoever
    // puts the tool on a band does that. A tool without a control keeps number 0, which
    // toolNachNummer never finds.
    d.id = id;
    d.name = name;
}

// Common body of the setters; feld picks the member to change. A tool on a band changes only
// itself, while a library tool, which has no band, also changes the tools of its name on the
// control's own bands.
template <class T>
void Tool::setzen(T Daten::*feld, const T& wert) {
    // A library tool passes the change on to every placement of its name.
    if (!m_band && m_leiste && !d.name.isEmpty()) {
        for (const auto& b : m_leiste->m_baender) {
            for (const auto& t : b->m_tools) {
                if (t->d.name == d.name) {
                    t->d.*feld = wert;
                    m_leiste->toolGeaendert(t.get());
                }
            }
        }
    }
    // The tool's own value comes last because the loop compares with d.name: on a rename the
    // placements must still be found under the old name.
    d.*feld = wert;
    if (m_leiste) m_leiste->toolGeaendert(this);
}

QIcon Tool::Picture(int index) const { return index == 0 ? d.bild : QIcon(); }

void Tool::setID(int v) { setzen(&Daten::id, v); }
void Tool::setName(const QString& v) { setzen(&Daten::name, v); }
void Tool::setCaption(const QString& v) { setzen(&Daten::caption, v); }
void Tool::setDescription(const QString& v) { setzen(&Daten::description, v); }
void Tool::setToolTipText(const QString& v) { setzen(&Daten::tooltip, v); }
void Tool::setCategory(const QString& v) { setzen(&Daten::category, v); }
void Tool::setSubBand(const QString& v) { setzen(&Daten::subBand, v); }
void Tool::setTag(const QString& v) { setzen(&Daten::tag, v); }
void Tool::setControlType(int v) { setzen(&Daten::art, v); }
void Tool::setStyle(int v) { setzen(&Daten::stil, v); }
void Tool::setCaptionPosition(int v) { setzen(&Daten::beschriftungsort, v); }
void Tool::setChecked(bool v) { setzen(&Daten::checked, v); }
void Tool::setEnabled(bool v) { setzen(&Daten::enabled, v); }
void Tool::setVisible(bool v) { setzen(&Daten::visible, v); }
void Tool::setShortcuts(const QStringList& v) { setzen(&Daten::shortcuts, v); }

void Tool::setPicture(int index, const QIcon& bild, const QString& datei) {
    // A tool keeps a single picture, at index 0; others are ignored.
    if (index != 0) return;
    setzen(&Daten::bilddatei, datei);
    setzen(&Daten::bild, bild);
}

bool Tool::PictureLaden(int index, const QString& datei) {
    QIcon bild = BildLaden(datei);
    // A file that yields no picture leaves the present one in place.
    if (bild.isNull()) return false;
    setPicture(index, bild, datei);
    return true;
}

void Tool::setCustom(QWidget* w) {
    // Bypasses setzen on purpose of effect: a widget can sit in one place only, so a library tool
    // does not hand it to its placements.
    d.custom = w;
    if (m_leiste) m_leiste->toolGeaendert(this);
}

// ---------------------------------------------------------------- Band

Band::~Band() {
    // The control lists internal bands by plain pointer and does not own them. Without this step
    // toolNachNummer would walk into a destroyed band.
    if (m_intern && m_leiste) {
        auto& l = m_leiste->m_interneBaender;
        l.erase(std::remove(l.begin(), l.end(), this), l.end());
    }
}

void Band::geaendert() {
    if (m_leiste) m_leiste->bandGeaendert(this);
}

void Band::setName(const QString& v) {
    const QString alt = m_name;
    m_name = v;
    // Tools refer to their submenu by band name, so the old name is needed to carry them over.
    // Internal bands stay out of this.
    if (m_leiste && !m_intern) m_leiste->bandnamenWechsel(alt, v);
    geaendert();
}
void Band::setCaption(const QString& v) { m_caption = v; geaendert(); }
void Band::setType(Bandart v) { m_art = v; geaendert(); }
void Band::setFlags(int v) { m_flags = v; geaendert(); }
void Band::setVisible(bool v) { m_visible = v; geaendert(); }
void Band::setDockbereich(Dockort v) { m_dock = v; geaendert(); }
void Band::setDockzeile(int v) { m_dockzeile = v; geaendert(); }

Tool* Band::ToolAt(int index) const {
    if (index < 0 || index >= int(m_tools.size())) return nullptr;
    return m_tools[size_t(index)].get();
}

// With several tools of one name the first in band order is returned, and null when there is none;
// ToolMitID works the same way.
Tool* Band::ToolNamens(const QString& name) const {
    for (const auto& t : m_tools) {
        if (t->d.name == name) return t.get();
    }
    return nullptr;
}

Tool* Band::ToolMitID(int id) const {
    for (const auto& t : m_tools) {
        if (t->d.id == id) return t.get();
    }
    return nullptr;
}

// Compares identity, not names, so two placements of one command have different positions. A tool
// of another band gives -1.
int Band::IndexVon(const Tool* tool) const {
    for (size_t i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i].get() == tool) return int(i);
    }
    return -1;
}

Tool* Band::ToolHinzufuegen(int id, const QString& name) {
    m_tools.push_back(std::unique_ptr<Tool>(new Tool(m_leiste, this, id, name)));
    geaendert();
    // The band keeps ownership; the pointer is good until the tool is removed.
    return m_tools.back().get();
}

// Places a copy of vorlage, which may come from the library or from a band. The copy shares id,
// name and all other data but has its own number, so clicks on the two can be told apart.
Tool* Band::ToolEinfuegen(int index, const Tool& vorlage) {
    auto t = std::unique_ptr<Tool>(new Tool(m_leiste, this, vorlage.d.id, vorlage.d.name));
    t->d = vorlage.d;
    // The widget stays with the template, as it cannot be shown in two places.
    t->d.custom = nullptr;
    Tool* roh = t.get();
    // An index outside the band appends: with three tools, 1 makes the new tool the second, while
    // -1 and 3 both put it at the end.
    if (index < 0 || index >= int(m_tools.size())) {
        m_tools.push_back(std::move(t));
    } else {
        m_tools.insert(m_tools.begin() + index, std::move(t));
    }
    geaendert();
    return roh;
}

bool Band::ToolEntfernen(int index) {
    if (index < 0 || index >= int(m_tools.size())) return false;
    // Destroys the tool, so pointers to it end here. A click still waiting is harmless because it
    // carries only the number.
    m_tools.erase(m_tools.begin() + index);
    geaendert();
    return true;
}

void Band::AlleToolsEntfernen() {
    // An empty band has nothing to change and asks for no redraw.
    if (m_tools.empty()) return;
    m_tools.clear();
    geaendert();
}

bool Band::PopupZeigen() { return m_leiste ? m_leiste->popupAusfuehren(this, QCursor::pos()) : false; }
bool Band::PopupZeigen(const QPoint& bildschirm) { return m_leiste ? m_leiste->popupAusfuehren(this, bildschirm) : false; }

// Draws at once, unlike the setters, which only plan a redraw. A status bar is drawn alone, any
// other band together with the whole control.
void Band::Refresh() {
    if (!m_leiste) return;
    if (m_art == Bandart::Statusleiste) {
        m_leiste->statusleisteZeichnen(this, true);
    } else {
        m_leiste->zeichnen();
    }
}

// ---------------------------------------------------------------- control

Befehlsleiste::Befehlsleiste(QWidget* gastgeber, const QString& name)
    : QObject(gastgeber), m_name(name), m_gastgeber(gastgeber), m_haupt(qobject_cast<QMainWindow*>(gastgeber)) {
    // m_haupt is null when the host is not a QMainWindow, so code using it must check.
    setObjectName(name);
    if (gastgeber) m_font = gastgeber->font();
}

Befehlsleiste::~Befehlsleiste() {
    // Override cursors form a stack for the whole application; without this the help cursor would
    // outlive the control.
    if (m_whatsThis) QApplication::restoreOverrideCursor();
    // Emptied here while all other members still exist. An internal band needs m_interneBaender in
    // its destructor.
    m_systemmenues.clear();
}

Band* Befehlsleiste::BandAt(int index) const {
    if (index < 0 || index >= int(m_baender.size())) return nullptr;
    return m_baender[size_t(index)].get();
}

Band* Befehlsleiste::BandNamens(const QString& name) const {
    for (const auto& b : m_baender) {
        if (b->m_name == name) return b.get();
    }
    return nullptr;
}

// The name is not checked for duplicates; BandNamens finds the earliest band that bears it.
Band* Befehlsleiste::BandHinzufuegen(const QString& name) {
    m_baender.push_back(std::unique_ptr<Band>(new Band(this, name)));
    neuZeichnenPlanen(true);
    return m_baender.back().get();
}

bool Befehlsleiste::BandEntfernen(const QString& name) {
    for (auto it = m_baender.begin(); it != m_baender.end(); ++it) {
        if ((*it)->m_name == name) {
            m_baender.erase(it);
            // The iterator is invalid after the erase, so the search ends with this one band, and
            // the bars are drawn at once.
            zeichnen();
            return true;
        }
    }
    return false;
}

// The caller owns the band, and the control keeps only a pointer so that toolNachNummer can find
// its tools. Changes to an internal band plan no redraw.
std::unique_ptr<Band> Befehlsleiste::internesBand(const QString& name, Bandart art) {
    auto b = std::unique_ptr<Band>(new Band(this, name));
    b->m_intern = true;
    b->m_art = art;
    m_interneBaender.push_back(b.get());
    return b;
}

Tool* Befehlsleiste::BibliothekAt(int index) const {
    if (index < 0 || index >= int(m_bibliothek.size())) return nullptr;
    return m_bibliothek[size_t(index)].get();
}

Tool* Befehlsleiste::BibliothekNamens(const QString& name) const {
    for (const auto& t : m_bibliothek) {
        if (t->d.name == name) return t.get();
    }
    return nullptr;
}

Tool* Befehlsleiste::BibliothekMitID(int id) const {
    for (const auto& t : m_bibliothek) {
        if (t->d.id == id) return t.get();
    }
    return nullptr;
}

Tool* Befehlsleiste::BibliothekHinzufuegen(int id, const QString& name) {
    // The null band marks a library tool and makes setzen pass its changes on. Nothing is drawn,
    // since the library is not visible.
    m_bibliothek.push_back(std::unique_ptr<Tool>(new Tool(this, nullptr, id, name)));
    return m_bibliothek.back().get();
}

// Removes only the library entry; tools of that name already placed on bands stay there.
bool Befehlsleiste::BibliothekEntfernen(const QString& name) {
    for (auto it = m_bibliothek.begin(); it != m_bibliothek.end(); ++it) {
        if ((*it)->d.name == name) {
            m_bibliothek.erase(it);
            return true;
        }
    }
    return false;
}

// Categories appear in the order in which the library first uses them, each once and without the
// empty one.
QStringList Befehlsleiste::Kategorien() const {
    QStringList k;
    for (const auto& t : m_bibliothek) {
        if (!t->d.category.isEmpty() && !k.contains(t->d.category)) k << t->d.category;
    }
    return k;
}

// Searches the control's bands, then the internal ones, then the library. Numbers come from a
// rising counter, so the number of a removed tool gives null and not some newer tool.
Tool* Befehlsleiste::toolNachNummer(quint64 nr) const {
    if (nr == 0) return nullptr;
    for (const auto& b : m_baender) {
        for (const auto& t : b->m_tools) {
            if (t->m_nummer == nr) return t.get();
        }
    }
    for (const Band* b : m_interneBaender) {
        for (const auto& t : b->m_tools) {
            if (t->m_nummer == nr) return t.get();
        }
    }
    for (const auto& t : m_bibliothek) {
        if (t->m_nummer == nr) return t.get();
    }
    return nullptr;
}

void Befehlsleiste::bandnamenWechsel(const QString& alt, const QString& neu) {
    if (alt == neu) return;
    for (const auto& b : m_baender) {
        for (const auto& t : b->m_tools) {
            if (t->d.subBand == alt) t->d.subBand = neu;
        }
    }
}

void Befehlsleiste::setFont(const QFont& f) {
    m_font = f;
    neuZeichnenPlanen(true);
}

void Befehlsleiste::setDialogtext(int nummer, const QString& text) { m_dialogtexte[nummer] = text; }
bool Befehlsleiste::DialogtextGesetzt(int nummer) const { return m_dialogtexte.count(nummer) > 0; }

QString Befehlsleiste::Dialogtext(int nummer) const {
    auto it = m_dialogtexte.find(nummer);
    // A text the program has set wins even when it is empty.
    if (it != m_dialogtexte.end()) return it->second;
    // The control's own texts, used until the program sets its own.
    static const std::map<int, const char*> eigene = {
        {0, "Anpassen"}, {1, "Symbolleisten"}, {2, "Neu..."}, {3, "Neue Symbolleiste"},
        {4, "Name der Symbolleiste:"}, {5, "Umbenennen..."}, {6, "Symbolleiste umbenennen"},
        {7, "Löschen"}, {8, "Symbolleiste löschen"}, {9, "Soll die Symbolleiste gelöscht werden?"},
        {10, "Zurücksetzen"}, {11, "Befehle"}, {12, "Optionen"}, {13, "Große Symbole"},
        {14, "QuickInfo auf Symbolleisten anzeigen"}, {15, "Tastenkombinationen in QuickInfo anzeigen"},
        {16, "Menüanimationen:"}, {17, "(Keine)"}, {18, "Zufall"}, {19, "Entfalten"}, {20, "Gleiten"},
        {21, "Tastatur..."}, {22, "Schließen"}, {24, "Abbrechen"}, {25, "Kategorien:"}, {26, "Befehle:"},
        {27, "Neue Tastenkombination:"}, {28, "Aktuelle Tasten:"}, {29, "Zuordnen"}, {30, "Entfernen"},
        {31, "Alle zurücksetzen"}, {32, "Beschreibung"}, {33, "Anpassen..."}, {34, "Tastatur anpassen"},
        {35, "Zuletzt verwendete Befehle zuerst anzeigen"}, {36, "Vollständige Menüs nach kurzer Verzögerung"},
        {37, "Zurücksetzen"}, {38, "Andere"}, {39, "Menüs und Symbolleisten"}, {40, "Beschreibung"},
        {41, "Optionen für Symbolleisten"}, {43, "Strg+"}, {44, "Umschalt+"}, {45, "Auswahl ändern"},
        {46, "Minimieren"}, {47, "Wiederherstellen"}, {48, "Schließen"},
    };
    // Numbers missing from the table, such as 23 and 42, give an empty text.
    auto e = eigene.find(nummer);
    return e != eigene.end() ? QString::fromUtf8(e->second) : QString();
}

void Befehlsleiste::setPersonalisierteMenues(bool v) {
    m_personalisiert = v;
    neuZeichnenPlanen(true);
}

void Befehlsleiste::NutzungZuruecksetzen() { m_nutzung.clear(); }

void Befehlsleiste::werkzeugNutzen(const Tool& t) {
    // Usage is counted per name, so a command on several popups has one count. Only named tools on
    // the control's own popup bands take part.
    if (t.band() && t.band()->Type() == Bandart::Popup && !t.band()->intern() && !t.Name().isEmpty()) {
        ++m_nutzung[t.Name()];
    }
}

void Befehlsleiste::setWhatsThisModus(bool v) {
    // Each override cursor needs exactly one restore, so setting the same mode twice must not
    // reach the calls below.
    if (v == m_whatsThis) return;
    m_whatsThis = v;
    if (!qApp) return;
    if (v) {
        QApplication::setOverrideCursor(Qt::WhatsThisCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void Befehlsleiste::setBefehlsfreigabe(std::function<bool(const Tool&)> f) {
    m_freigabe = std::move(f);
    neuZeichnenPlanen(true);
}

// Without a release function every tool may run.
bool Befehlsleiste::toolAusfuehrbar(const Tool& t) const { return !m_freigabe || m_freigabe(t); }

void Befehlsleiste::ToolKlicken(Tool* tool) {
    if (!tool) return;
    if (m_whatsThis) {
        // The click is used up by the help request, even on a disabled tool. The mode ends before
        // the handler runs, so the next click acts normally again.
        setWhatsThisModus(false);
        if (WhatsThisHelp) WhatsThisHelp(tool->band(), *tool);
        return;
    }
    // Internal actions come before the checks on type, Enabled and release, and are neither
    // counted nor reported to ToolClick.
    if (tool->interneAktion) {
        auto aktion = tool->interneAktion;  // the action may remove the tool
        aktion();
        return;
    }
    if (tool->ControlType() == ToolTrennlinie) return;
    // Checked at this point because the tool may have been disabled between the click and this
    // deferred call.
    if (!tool->Enabled()) return;
    if (!toolAusfuehrbar(*tool)) return;
    // Counted before the handler, which may remove the tool.
    werkzeugNutzen(*tool);
    if (ToolClick) ToolClick(*tool);
}

// The handler receives keyCode by reference and swallows the key by setting it to 0, which is
// reported as true. A code that is 0 from the start never reaches it.
bool Befehlsleiste::TasteMelden(int& keyCode, int shift) {
    if (!KeyDown || keyCode == 0) return false;
    KeyDown(keyCode, shift);
    return keyCode == 0;
}

void Befehlsleiste::aktionAusgeloest(quint64 nr) {
    // A waiting popup takes the number as its result, and the tool is not run from here.
    if (m_popupWahl) {
        *m_popupWahl = nr;
        return;
    }
    // After the click's own handling, as the control raised its events.
    Nachher(this, [this, nr] { ToolKlicken(toolNachNummer(nr)); });
}

// Decides how much to redraw: a status bar tool needs only the status bar, any other placed tool
// everything. Nothing is planned during loading, for internal bands or for a library tool, whose
// placements setzen reports one by one.
void Befehlsleiste::toolGeaendert(Tool* t) {
    if (m_ladeTiefe > 0) return;
    if (t->m_band && t->m_band->m_intern) return;
    if (t->m_band && t->m_band->m_art == Bandart::Statusleiste) {
        neuZeichnenPlanen(false);
    } else if (t->m_band) {
        neuZeichnenPlanen(true);
    }
}

void Befehlsleiste::bandGeaendert(Band* b) {
    if (m_ladeTiefe > 0 || b->m_intern) return;
    neuZeichnenPlanen(true);
}

void Befehlsleiste::neuZeichnenPlanen(bool alles) {
    // Noted before the early return, so a full redraw can still widen one already planned: two
    // status bar changes followed by a band change end in one full drawing.
    if (alles) m_allesZeichnen = true;
    if (m_zeichnenGeplant) return;
    m_zeichnenGeplant = true;
    // With this as context the timer's call is dropped when the control is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The flag may have been cleared since the timer started; then there is nothing left to
        // draw.
        if (!m_zeichnenGeplant) return;
        if (m_allesZeichnen) {
            zeichnen();
        } else {
            // Cleared before drawing, so a change made meanwhile can plan the next redraw. Only
            // the first status bar band is drawn.
            m_zeichnenGeplant = false;
            for (const auto& b : m_baender) {
                if (b->m_art == Bandart::Statusleiste) {
                    statusleisteZeichnen(b.get(), true);
                    break;
                }
            }
        }
    });
}

void Befehlsleiste::RecalcLayout() { zeichnen(); }

void Befehlsleiste::Anpassen() {
    // One dialog at a time: a second call brings the open one to the front.
    if (m_anpassen) {
        m_anpassen->raise();
        return;
    }
    // Reset first, because CustomizeBegin may set it to refuse the dialog.
    AnpassenVerweigern = false;
    if (CustomizeBegin) CustomizeBegin();
    if (AnpassenVerweigern) return;
    m_anpassenGeaendert = false;
    m_anpassen = new BefehlsleisteAnpassen(this, m_gastgeber);
    connect(m_anpassen, &QDialog::finished, this, [this] {
        // The dialog is still emitting its signal here, so it must not be deleted directly.
        // Clearing the pointer before zeichnen lets the bars be drawn with no dialog open.
        if (m_anpassen) m_anpassen->deleteLater();
        m_anpassen = nullptr;
        zeichnen();
        if (CustomizeEnd) CustomizeEnd(m_anpassenGeaendert);
    });
    zeichnen();
    // Returns at once; the closing work is done by the handler of finished above.
    m_anpassen->open();
}

BefehlsleisteAnpassen* Befehlsleiste::anpassenDialog() const {
    return static_cast<BefehlsleisteAnpassen*>(m_anpassen.data());
}

void Befehlsleiste::AnpassenBeenden() {
    // done emits finished, so this way out runs the same closing work as the user's.
    if (m_anpassen) m_anpassen->done(QDialog::Accepted);
}

void Befehlsleiste::setMdiBereich(QMdiArea* bereich) {
    m_mdi = bereich;
    if (!bereich) return;
    connect(bereich, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow*) {
        // The area may have been taken away by setMdiBereich with null while the connection
        // remains.
        if (!m_mdi) return;
        for (QMdiSubWindow* w : m_mdi->subWindowList()) {
            SystemmenueEinrichten(w);
            // A window that retitles itself ("Jahr - 1" in a list) is named
            // anew on its button too.
            if (!w->property("leisteFolgtTitel").toBool()) {
                // Activation comes again and again for the same windows; the mark keeps each from
                // being connected more than once.
                w->setProperty("leisteFolgtTitel", true);
                QPointer<QMdiSubWindow> pw = w;
                connect(w, &QWidget::windowTitleChanged, this, [this, pw](const QString& titel) {
                    // Only the button's text: a redraw of every bar on each
                    // retitling would move the buttons under the pointer.
                    if (!m_haupt) return;
                    // Buttons are matched by the window they stand for, not by text, since two
                    // windows may bear the same title.
                    for (QToolButton* k : m_haupt->findChildren<QToolButton*>(QStringLiteral("Fensterknopf")))
                        if (pw && k->property("mdiFenster").value<QObject*>() == pw.data()) k->setText(titel);
                });
            }
        }
        fensterlisteNeuZeichnen();
    });
}

void Befehlsleiste::fensterlisteNeuZeichnen() {
    // Window lists on toolbars follow the open windows and their captions.
    for (const auto& b : m_baender) {
        if (b->m_art != Bandart::Symbolleiste) continue;
        for (const auto& t : b->m_tools) {
            if (t->d.art == ToolFensterliste) {
                // One planned redraw covers all bars, so the first window list found ends the
                // search.
                neuZeichnenPlanen(true);
                return;
            }
        }
    }
}

}  // namespace ui
