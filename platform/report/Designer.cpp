/*
 * Holds the editing model of a report project and the window around it. Entwurf owns the project,
 * its undo and redo states and the selection, kept as object indices. Changes go through aendern
 * in one piece, or through beginnen, zwischenstand and abschliessen when one step spans several
 * events. The signals veraendert and auswahlGeaendert tell the window to refresh its names, field
 * list, error marks and tabs. FormelnBesuchen walks the formulas in a fixed order that serves both
 * the marks and the search for the first faulty one.
 */
#include "platform/report/Designer.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QSplitter>
#include <QStringListModel>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/report/DesignerFlaeche.h"
#include "platform/report/DesignerFormular.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Vorschau.h"
#include "platform/ui/MsgBox.h"

namespace report {

namespace {
constexpr size_t MaxSchritte = 500;  // undo steps kept
}

// ---------------------------------------------------------------- model

void Entwurf::laden(Projekt p, bool neu) {
    // A loaded project starts with no history: undo cannot lead back into the project that was
    // open before. The saved state equals the loaded one. The signals come last, so that receivers
    // see the new project together with its cleared selection.
    m_p = std::move(p);
    m_gespeichert = m_p;
    m_neu = neu;
    m_zurueck.clear();
    m_vor.clear();
    m_vorher.reset();
    m_auswahl.clear();
    emit veraendert();
    emit auswahlGeaendert();
}

void Entwurf::aendern(const std::function<bool(Projekt&)>& f) {
    // A step still open is closed first and gets its own undo entry, so it does not merge with
    // this change.
    if (m_vorher) abschliessen();
    Projekt vorher = m_p;
    // f edits the live project, and nothing rolls it back here: when it returns false it must have
    // left the project as it was.
    if (!f(m_p)) return;
    // A change without effect costs no undo step and leaves the redo states alone.
    if (m_p == vorher) return;
    m_zurueck.push_back(std::move(vorher));
    // Beyond 500 steps the oldest state is dropped, so undo then no longer reaches the state at
    // loading.
    if (m_zurueck.size() > MaxSchritte) m_zurueck.erase(m_zurueck.begin());
    m_vor.clear();
    // f may have removed objects, so the selection is checked before receivers of the signal use
    // its indices.
    auswahlPruefen();
    emit veraendert();
}

void Entwurf::beginnen() {
    // A second call keeps the first snapshot, so the step still goes back to where it began.
    if (!m_vorher) m_vorher = m_p;
}

// Repaints a step in progress without an undo entry; dragging an object over fifty positions thus
// stays one step once abschliessen runs.
void Entwurf::zwischenstand() { emit veraendert(); }

void Entwurf::abschliessen() {
    if (!m_vorher) return;
    Projekt vorher = std::move(*m_vorher);
    // Cleared before the signal, so that receivers see the step as closed and can do the work they
    // put off while it ran.
    m_vorher.reset();
    if (m_p == vorher) return;
    m_zurueck.push_back(std::move(vorher));
    if (m_zurueck.size() > MaxSchritte) m_zurueck.erase(m_zurueck.begin());
    m_vor.clear();
    emit veraendert();
}

bool Entwurf::rueckgaengig() {
    if (m_vorher) abschliessen();
    if (m_zurueck.empty()) return false;
    // The current state moves to the redo stack and the newest older one takes its place. With A
    // and B stored and C current, undo makes B current, leaves A stored and puts C up for redo.
    m_vor.push_back(std::move(m_p));
    m_p = std::move(m_zurueck.back());
    m_zurueck.pop_back();
    auswahlPruefen();
    emit veraendert();
    return true;
}

bool Entwurf::wiederholen() {
    if (m_vor.empty()) return false;
    // Mirror of rueckgaengig: the current state goes back to the undo stack, so undo and redo can
    // alternate without loss.
    m_zurueck.push_back(std::move(m_p));
    m_p = std::move(m_vor.back());
    m_vor.pop_back();
    auswahlPruefen();
    emit veraendert();
    return true;
}

void Entwurf::gespeichert() {
    // Only the comparison state moves on; the undo steps stay, so a change can still be taken back
    // after saving.
    m_gespeichert = m_p;
    m_neu = false;
}

void Entwurf::auswaehlen(std::vector<int> objekte) {
    // The same selection again sends no signal, which also ends a round trip in which a receiver
    // sets the selection it was just told about.
    if (objekte == m_auswahl) return;
    m_auswahl = std::move(objekte);
    auswahlPruefen();
    emit auswahlGeaendert();
}

void Entwurf::auswahlPruefen() {
    const int n = int(m_p.objekte.size());
    std::vector<int> a;
    // Drops indices outside the project and repeated ones but keeps the order, since ausrichten
    // takes the first as its reference. With five objects {3, 1, 3, 7} becomes {3, 1}. No signal
    // is sent from here; the callers do that.
    for (int i : m_auswahl)
        if (i >= 0 && i < n && std::find(a.begin(), a.end(), i) == a.end()) a.push_back(i);
    m_auswahl = std::move(a);
}

const Objekt* Entwurf::gewaehlt() const {
    const int i = erstes();
    // The pointer leads into the project's object list, so it must not be kept across a change,
    // undo or load. Null means that nothing is chosen.
    return i >= 0 && size_t(i) < m_p.objekte.size() ? &m_p.objekte[size_t(i)] : nullptr;
}

// -------------------------------------------------------------- formulas

void FormelnBesuchen(const Projekt& p, const std::function<void(const Formeltext&, const Formelort&)>& f) {
    // Calls f for the sums first, then object by object: condition, paragraphs, picture formula
    // and, for a table, group keys and rows with their cells. Empty formulas are visited too, so f
    // has to skip them if it wants to. Each Formelort carries zero-based indices to find the
    // formula again and a text for the user that counts from 1.
    for (size_t s = 0; s < p.summen.size(); ++s) {
        Formelort o;
        o.summe = int(s);
        o.was = QStringLiteral("Summe ") + p.summen[s].name;
        f(p.summen[s].formel, o);
    }
    for (size_t i = 0; i < p.objekte.size(); ++i) {
        const Objekt& ob = p.objekte[i];
        const QString name = QStringLiteral("Objekt ") + QString::number(i + 1) +
                             (ob.name.isEmpty() ? QString() : QStringLiteral(" (") + ob.name + QStringLiteral(")"));
        Formelort o;
        o.objekt = int(i);
        o.was = name + QStringLiteral(", Bedingung");
        f(ob.bedingung, o);
        for (size_t a = 0; a < ob.absaetze.size(); ++a) {
            Formelort ao = o;
            ao.absatz = int(a);
            ao.was = name + QStringLiteral(", Absatz ") + QString::number(a + 1);
            f(ob.absaetze[a].formel, ao);
        }
        Formelort bo = o;
        bo.was = name + QStringLiteral(", Bild");
        // The value -2 marks the picture formula, which otherwise has the same place as the
        // object's condition; ersteFehlerhafteFormelZeigen tells the two apart by it.
        bo.absatz = -2;
        f(ob.bildformel, bo);
        if (!ob.tabelle) continue;
        const Tabelle& t = *ob.tabelle;
        for (size_t g = 0; g < t.gruppen.size(); ++g) {
            Formelort go = o;
            go.gruppe = int(g);
            go.was = name + QStringLiteral(", Gruppe ") + QString::number(g + 1);
            f(t.gruppen[g].schluessel, go);
        }
        for (const Zeilenort& z : AlleZeilen(t)) {
            // A row's address is its section, its group and its index in that list; Zeilen returns
            // the list that the first two name.
            const Tabellenzeile& zeile = (*Zeilen(t, z.bereich, z.gruppe))[size_t(z.zeile)];
            Formelort zo = o;
            // Cells copy this place and add only their index, so a place with a row but no cell
            // means the row's condition.
            zo.zeile = z;
            zo.was = name + QStringLiteral(", ") + Zeilenbezeichnung(z) + QStringLiteral(", Bedingung");
            f(zeile.bedingung, zo);
            for (size_t c = 0; c < zeile.zellen.size(); ++c) {
                Formelort co = zo;
                co.zelle = int(c);
                co.was = name + QStringLiteral(", ") + Zeilenbezeichnung(z) + QStringLiteral(", Zelle ") + QString::number(c + 1);
                f(zeile.zellen[c].formel, co);
            }
        }
    }
}

// --------------------------------------------------------------- window

Reportdesigner::Reportdesigner(const Druckwerk& werk, QWidget* fenster, const QString& titel, Projektart art,
                               const QString& datei)
    : QDialog(fenster), m_werk(werk), m_art(art), m_datei(datei), m_namen(new QStringListModel(this)) {
    setObjectName(QStringLiteral("Reportdesigner"));
    setWindowTitle(titel.isEmpty() ? QStringLiteral("Report-Designer") : titel);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setModal(true);
    // Fields and variables are gathered once for the whole session; only the names of the sums
    // change while editing, and anzeigen adds those.
    for (const auto* liste : {&werk.Felder(), &werk.Variablen()})
        for (const Druckwerk::Definition& d : *liste) m_feldnamen << d.name;
    m_pruefer.bekannteSetzen(m_feldnamen);
    // Must come before the width is measured, because the search for the tool bar below finds only
    // widgets that already exist.
    aufbauen();
    // Wide enough for the whole tool bar: behind its extension button the
    // last tools, "Speichern" among them, would be hidden.
    int breite = 1200;
    if (auto* leiste = findChild<QToolBar*>(QStringLiteral("Werkzeuge"))) {
        int noetig = 0;
        for (QAction* a : leiste->actions())
            if (QWidget* w = leiste->widgetForAction(a)) noetig += w->sizeHint().width() + leiste->layout()->spacing();
        const QMargins rand = layout()->contentsMargins() + leiste->contentsMargins() + leiste->layout()->contentsMargins();
        // 1200 is the least width. Tools that need 1300, with margins of 8 on each side, give 1300
        // + 8 + 8 + 24 = 1340.
        breite = std::max(breite, noetig + rand.left() + rand.right() + 24);
    }
    resize(breite, 800);
}

Reportdesigner::~Reportdesigner() {
    // Job number 0 means that no preview job was opened.
    if (m_vorschauJob) JobSchliessen(m_vorschauJob);
}

bool Reportdesigner::grenzePruefen(size_t anzahl, int max, const QString& was) {
    // Asks whether one more fits: with a limit of 100, 99 passes and 100 shows the message.
    if (anzahl < size_t(max)) return true;
    ui::MsgBox(QStringLiteral("Ein Report kann höchstens ") + QString::number(max) + u' ' + was +
                   QStringLiteral(" enthalten."),
               ui::vbOKOnly | ui::vbExclamation);
    return false;
}

void Reportdesigner::aufbauen() {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    auto* leiste = new QToolBar(this);
    leiste->setObjectName(QStringLiteral("Werkzeuge"));
    l->addWidget(leiste);
    // Adds a tool, names it and ties it to its method. The keys in the tool tips are text only;
    // keyPressEvent handles them.
    auto aktion = [&](const char* name, const char* text, auto tun) {
        QAction* a = leiste->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromUtf8(name));
        connect(a, &QAction::triggered, this, tun);
        return a;
    };
    aktion("NeuerText", "Text", [this] { objektEinfuegen(Objektart::Text); });
    aktion("NeueLinie", "Linie", [this] { objektEinfuegen(Objektart::Linie); });
    aktion("NeuesRechteck", "Rechteck", [this] { objektEinfuegen(Objektart::Rechteck); });
    aktion("NeuesBild", "Bild", [this] { objektEinfuegen(Objektart::Bild); });
    aktion("NeueTabelle", "Tabelle", [this] { objektEinfuegen(Objektart::Tabelle); });
    leiste->addSeparator();
    m_zurueck = aktion("Rueckgaengig", "Rückgängig", [this] { m_entwurf.rueckgaengig(); });
    m_zurueck->setToolTip(QStringLiteral("Rückgängig (Strg+Z)"));
    m_vor = aktion("Wiederholen", "Wiederholen", [this] { m_entwurf.wiederholen(); });
    m_vor->setToolTip(QStringLiteral("Wiederholen (Strg+Y)"));
    aktion("Kopieren", "Kopieren", [this] { kopieren(); })->setToolTip(QStringLiteral("Kopieren (Strg+C)"));
    aktion("Einfuegen", "Einfügen", [this] { einfuegen(); })->setToolTip(QStringLiteral("Einfügen (Strg+V)"));
    aktion("Loeschen", "Löschen", [this] { loeschen(); })->setToolTip(QStringLiteral("Löschen (Entf)"));
    leiste->addSeparator();
    aktion("LinksAusrichten", "Links", [this] { ausrichten(Richtung::Links); })->setToolTip(QStringLiteral("Links ausrichten"));
    aktion("ObenAusrichten", "Oben", [this] { ausrichten(Richtung::Oben); })->setToolTip(QStringLiteral("Oben ausrichten"));
    aktion("RechtsAusrichten", "Rechts", [this] { ausrichten(Richtung::Rechts); })->setToolTip(QStringLiteral("Rechts ausrichten"));
    aktion("UntenAusrichten", "Unten", [this] { ausrichten(Richtung::Unten); })->setToolTip(QStringLiteral("Unten ausrichten"));
    aktion("NachVorn", "Nach vorn", [this] { umordnen(true); });
    aktion("NachHinten", "Nach hinten", [this] { umordnen(false); });
    leiste->addSeparator();
    aktion("Vorschau", "Vorschau", [this] { vorschau(); });
    aktion("Speichern", "Speichern", [this] { speichern(); })->setToolTip(QStringLiteral("Speichern (Strg+S)"));
    aktion("Hilfe", "Hilfe", [this] { hilfe(); })->setToolTip(QStringLiteral("Hilfe (F1)"));

    auto* teiler = new QSplitter(this);
    teiler->setObjectName(QStringLiteral("Teiler"));
    l->addWidget(teiler, 1);
    m_feldliste = new Feldliste(teiler);
    connect(m_feldliste, &Feldliste::einfuegen, this, [](const QString& t) {
        // Goes to the formula field used last, since the double-click itself has moved the focus
        // to the list. Without such a field nothing is inserted.
        if (Formelfeld* f = LetztesFormelfeld()) f->einfuegen(t);
    });
    auto* flaeche = new QScrollArea(teiler);
    flaeche->setObjectName(QStringLiteral("Seitenbereich"));
    flaeche->setBackgroundRole(QPalette::Dark);
    // Made without a parent because setWidget hands it to the scroll area, which then deletes it.
    m_flaeche = new Entwurfsflaeche(m_entwurf);
    flaeche->setWidget(m_flaeche);
    m_reiter = new QTabWidget(teiler);
    m_reiter->setObjectName(QStringLiteral("Eigenschaftsreiter"));
    // Puts a form into a scrolling tab that takes ownership of it, which is why the forms are made
    // with a null parent. The order of the calls fixes the tab numbers used elsewhere: 0 object, 1
    // table, 2 sums, 3 page.
    auto rollbar = [&](QWidget* w, const QString& titel) {
        auto* s = new QScrollArea(m_reiter);
        s->setWidgetResizable(true);
        s->setWidget(w);
        m_reiter->addTab(s, titel);
    };
    m_objektformular = new Objektformular(*this, nullptr);
    m_objektformular->setObjectName(QStringLiteral("Objektformular"));
    rollbar(m_objektformular, QStringLiteral("Objekt"));
    m_tabelle = new Tabelleneditor(*this, nullptr);
    m_tabelle->setObjectName(QStringLiteral("Tabelleneditor"));
    rollbar(m_tabelle, QStringLiteral("Tabelle"));
    m_summen = new Summenformular(*this, nullptr);
    m_summen->setObjectName(QStringLiteral("Summenformular"));
    rollbar(m_summen, QStringLiteral("Summen"));
    m_seite = new Seitenformular(*this, nullptr);
    m_seite->setObjectName(QStringLiteral("Seitenformular"));
    rollbar(m_seite, QStringLiteral("Seite"));
    teiler->setStretchFactor(0, 0);
    // Only the page area in the middle takes up extra width; the field list and the forms keep
    // theirs.
    teiler->setStretchFactor(1, 1);
    teiler->setStretchFactor(2, 0);
    teiler->setSizes({220, 620, 420});

    m_detail = new QLabel(this);
    m_detail->setObjectName(QStringLiteral("Formeldetail"));
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    l->addWidget(m_detail);

    connect(&m_entwurf, &Entwurf::veraendert, this, &Reportdesigner::anzeigen);
    connect(&m_entwurf, &Entwurf::auswahlGeaendert, this, [this] {
        const Objekt* o = m_entwurf.gewaehlt();
        // Switches only between the object and table tabs. Someone working in the sums or the page
        // tab stays there when the selection changes.
        if (o && o->art == Objektart::Tabelle && m_reiter->currentIndex() == 0) m_reiter->setCurrentIndex(1);
        else if (o && o->art != Objektart::Tabelle && m_reiter->currentIndex() == 1) m_reiter->setCurrentIndex(0);
    });
}

// The detail of the formula field being edited, wherever it is.
void Reportdesigner::anzeigen() {
    // While a step is open, as during a drag, checking every formula at each movement would be
    // wasted work. It is made up for when abschliessen signals the finished step.
    if (!m_entwurf.laeuft()) {
        // The checker needs the current sums before formelMarkenSetzen below; otherwise formulas
        // would be judged by the sums of the previous state.
        m_pruefer.summenSetzen(m_entwurf.projekt().summen);
        QStringList namen = m_feldnamen;
        for (const Summenvariable& s : m_entwurf.projekt().summen) namen << s.name;
        namen << Formel::funktionen();
        // The model is replaced only when the names differ, so an edit elsewhere does not reset
        // it.
        if (namen != m_namen->stringList()) m_namen->setStringList(namen);
        std::vector<Feldliste::Eintrag> felder, variablen;
        for (const Druckwerk::Definition& d : m_werk.Felder()) felder.push_back({d.name, d.typ, d.inhalt});
        for (const Druckwerk::Definition& d : m_werk.Variablen()) variablen.push_back({d.name, d.typ, d.inhalt});
        // A key of the sums' names and formulas tells whether the list must be filled again. A sum
        // Total with the formula 1+2 gives "Total", "1+2", each followed by a line break.
        const QString summen = [&] {
            QString k;
            for (const Summenvariable& s : m_entwurf.projekt().summen) k += s.name + u'\n' + s.formel.text + u'\n';
            return k;
        }();
        // The count covers the first call: without sums the key is empty, just like the property
        // not yet set, and the comparison alone would leave the list unfilled.
        if (m_feldliste->topLevelItemCount() == 0 || m_feldliste->property("summen").toString() != summen) {
            m_feldliste->fuellen(felder, variablen, m_entwurf.projekt().summen);
            m_feldliste->setProperty("summen", summen);
        }
        formelMarkenSetzen();
    }
    m_zurueck->setEnabled(m_entwurf.kannRueckgaengig());
    m_vor->setEnabled(m_entwurf.kannWiederholen());
}

void Reportdesigner::formelMarkenSetzen() {
    // One entry per object in project order, so that the page can look up a mark by object index.
    // One faulty formula is enough to mark the object.
    std::vector<uint8_t> marken(m_entwurf.projekt().objekte.size(), 0);
    FormelnBesuchen(m_entwurf.projekt(), [&](const Formeltext& f, const Formelort& o) {
        // Sums lie on no object and have no mark on the page; an empty formula is not an error
        // here.
        if (o.objekt < 0 || f.text.isEmpty()) return;
        if (m_pruefer.pruefen(f.text).art == Formelbefund::Art::Fehler) marken[size_t(o.objekt)] = 1;
    });
    m_flaeche->markenSetzen(std::move(marken));
}

void Reportdesigner::detailZeigen(const QString& text) { m_detail->setText(text); }

bool Reportdesigner::ersteFehlerhafteFormelZeigen() {
    std::optional<Formelort> erster;
    Formelbefund befund;
    FormelnBesuchen(m_entwurf.projekt(), [&](const Formeltext& f, const Formelort& o) {
        // The walk cannot be stopped, so the remaining calls return at once after the first hit.
        if (erster) return;
        const Formelbefund b = m_pruefer.pruefen(f.text);
        if (b.art != Formelbefund::Art::Fehler) return;
        erster = o;
        befund = b;
    });
    // False means that no formula is faulty. In all other cases the tab, the selection and the row
    // are set before the field is looked up.
    if (!erster) return false;
    const Formelort& o = *erster;
    QString feld;
    if (o.objekt < 0) {
        m_reiter->setCurrentIndex(2);
        m_summen->setProperty("summe", o.summe);
        feld = QStringLiteral("Summenformel");
        // The sum list chooses the sum.
        if (auto* liste = m_summen->findChild<QListWidget*>(QStringLiteral("Summenliste"))) liste->setCurrentRow(o.summe);
    } else {
        // Selecting comes first, because its signal may change the tab. The tab set afterwards is
        // the one that counts.
        m_entwurf.auswaehlen({o.objekt});
        if (o.zeile || o.gruppe >= 0) {
            m_reiter->setCurrentIndex(1);
            const Tabelle& t = *m_entwurf.projekt().objekte[size_t(o.objekt)].tabelle;
            const std::vector<Zeilenort> orte = AlleZeilen(t);
            if (o.zeile) {
                // The row number for the table editor is the row's position in the list from
                // AlleZeilen, counted over all sections.
                const auto pos = std::find(orte.begin(), orte.end(), *o.zeile) - orte.begin();
                int spalte = 0;
                const Tabellenzeile& z = (*Zeilen(t, o.zeile->bereich, o.zeile->gruppe))[size_t(o.zeile->zeile)];
                // Turns a cell index into its first column by adding the spans before it: with
                // spans 2, 1 and 1, cell 2 starts in column 3. For a row's condition the index is
                // below 0, the loop does not run and column 0 is chosen.
                for (int k = 0; k < o.zelle; ++k) spalte += z.zellen[size_t(k)].spalten;
                m_tabelle->waehlen(int(pos), spalte);
                feld = o.zelle >= 0 ? QStringLiteral("Zellformel") : QStringLiteral("Zeilenbedingung");
            } else {
                // A group key belongs to no single row, so it is reached through a header row of
                // its group.
                for (size_t r = 0; r < orte.size(); ++r)
                    if (orte[r].bereich == Zeilenort::Gruppenkopf && orte[r].gruppe == o.gruppe) m_tabelle->waehlen(int(r), 0);
                feld = QStringLiteral("Gruppenschluessel");
            }
        } else {
            m_reiter->setCurrentIndex(0);
            if (o.absatz >= 0) {
                if (auto* liste = m_objektformular->findChild<QListWidget*>(QStringLiteral("Absaetze"))) liste->setCurrentRow(o.absatz);
                feld = QStringLiteral("Absatzformel");
            } else {
                feld = o.absatz == -2 ? QStringLiteral("Bildformel") : QStringLiteral("Objektbedingung");
            }
        }
    }
    m_detail->setText(o.was + QStringLiteral(": ") + befund.detail);
    QWidget* seite = m_reiter->currentWidget();
    // The field is searched by object name inside the visible tab only, so feld must match the
    // name the form gives it. If it is not found, the detail text still names the place.
    if (auto* f = seite ? seite->findChild<Formelfeld*>(feld) : nullptr) f->fehlerZeigen();
    return true;
}

// ------------------------------------------------------------- objects

void Reportdesigner::objektEinfuegen(Objektart art) {
    const Projekt& p = m_entwurf.projekt();
    // Checked before anything is built, so a full report stays unchanged and only the message
    // appears.
    if (!grenzePruefen(p.objekte.size(), MaxObjekte, QStringLiteral("Objekte"))) return;
    const double x = p.seite.links, y = p.seite.oben;
    // The builder serves as a throwaway project that gives the new object its defaults; the object
    // is then copied out of it.
    ProjektBauer b(p.art);
    switch (art) {
    case Objektart::Text: b.text(QStringLiteral("Text"), {x, y, 60, 6}, {""}); break;
    case Objektart::Linie: b.linie(QStringLiteral("Linie"), {x, y, 60, 0}); break;
    case Objektart::Rechteck: b.rechteck(QStringLiteral("Rechteck"), {x, y, 40, 20}); break;
    case Objektart::Bild: b.bildvariable(QStringLiteral("Bild"), {x, y, 30, 30}, {}); break;
    case Objektart::Tabelle: {
        // Three columns of 40 fill the width of 120 exactly. One header row and one data row give
        // the editor something to fill in.
        Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {x, y, 120, 100}, {40, 40, 40});
        t.kopfzeilen.push_back(ProjektBauer::zeile({}, {"", "", ""}));
        t.datenzeilen.push_back(ProjektBauer::zeile({}, {"", "", ""}));
        break;
    }
    }
    Objekt neu = b.roh().objekte.front();
    m_entwurf.aendern([&](Projekt& pr) {
        pr.objekte.push_back(neu);
        return true;
    });
    // Only possible after aendern: before it the index lies outside the project and auswahlPruefen
    // would drop it.
    m_entwurf.auswaehlen({int(m_entwurf.projekt().objekte.size()) - 1});
    // With the focus on the page, Entf and the arrow keys act on the new object rather than on a
    // form.
    m_flaeche->setFocus(Qt::OtherFocusReason);
}

void Reportdesigner::loeschen() {
    std::vector<int> a = m_entwurf.auswahl();
    if (a.empty()) return;
    // Deletes from the back, so that the indices still to come stay valid: for {1, 3} object 3
    // goes first and object 1 has not moved.
    std::sort(a.begin(), a.end(), std::greater<>());
    // Cleared before the objects go, so the selection never points at a neighbour that has moved
    // up.
    m_entwurf.auswaehlen({});
    m_entwurf.aendern([&](Projekt& p) {
        for (int i : a) p.objekte.erase(p.objekte.begin() + i);
        return true;
    });
}

void Reportdesigner::kopieren() {
    std::vector<int> a = m_entwurf.auswahl();
    if (a.empty()) return;
    // Sorted by position, so a paste keeps the drawing order and not the order of the clicks.
    std::sort(a.begin(), a.end());
    m_ablage.clear();
    // Whole objects are copied, so later edits or a deletion do not touch the store. Copying with
    // nothing chosen keeps its old content.
    for (int i : a) m_ablage.push_back(m_entwurf.projekt().objekte[size_t(i)]);
}

void Reportdesigner::einfuegen() {
    if (m_ablage.empty()) return;
    if (m_entwurf.projekt().objekte.size() + m_ablage.size() > size_t(MaxObjekte)) {
        // Called with the limit itself just to show the message. The paste is refused as a whole,
        // never cut to what would still fit.
        grenzePruefen(size_t(MaxObjekte), MaxObjekte, QStringLiteral("Objekte"));
        return;
    }
    const int anfang = int(m_entwurf.projekt().objekte.size());
    m_entwurf.aendern([&](Projekt& p) {
        // The loop works on copies and leaves the store as it was, so pasting twice puts both at
        // the same offset. An x of 20 becomes 25, and MaxLaenge is the upper end.
        for (Objekt o : m_ablage) {
            // A pasted copy lies a little aside, so it is seen.
            o.lage.x = std::min(o.lage.x + 5, MaxLaenge);
            o.lage.y = std::min(o.lage.y + 5, MaxLaenge);
            p.objekte.push_back(std::move(o));
        }
        return true;
    });
    // Pasted objects stand at the end of the list: with four objects before and two pasted,
    // indices 4 and 5 are chosen.
    std::vector<int> neu;
    for (int i = anfang; i < int(m_entwurf.projekt().objekte.size()); ++i) neu.push_back(i);
    m_entwurf.auswaehlen(neu);
}

void Reportdesigner::ausrichten(Richtung r) {
    const std::vector<int> a = m_entwurf.auswahl();
    // With fewer than two objects there is nothing to align to.
    if (a.size() < 2) return;
    m_entwurf.aendern([&](Projekt& p) {
        // The object chosen first stays where it is and the others move to its edge. It is copied,
        // so the reference stays fixed throughout the loop.
        const Rechteck bezug = p.objekte[size_t(a.front())].lage;
        for (size_t k = 1; k < a.size(); ++k) {
            Rechteck& l = p.objekte[size_t(a[k])].lage;
            switch (r) {
            case Richtung::Links: l.x = bezug.x; break;
            case Richtung::Oben: l.y = bezug.y; break;
            // Right edges meet at x + width: a reference at 100 with width 40 puts an object of
            // width 60 at 80. A wider object could end up left of the page, so 10 + 20 - 60 gives
            // 0 and not -30.
            case Richtung::Rechts: l.x = std::max(0.0, bezug.x + bezug.breite - l.breite); break;
            case Richtung::Unten: l.y = std::max(0.0, bezug.y + bezug.hoehe - l.hoehe); break;
            }
        }
        return true;
    });
}

// The chosen objects keep their order among themselves and go to the end
// of the list (drawn last, in front) or to its start.
void Reportdesigner::umordnen(bool nachVorn) {
    std::vector<int> a = m_entwurf.auswahl();
    if (a.empty()) return;
    std::sort(a.begin(), a.end());
    m_entwurf.aendern([&](Projekt& p) {
        std::vector<Objekt> gewaehlt;
        // Taken out from the back so that the smaller indices hold, and put in front of those
        // already taken so that their order holds. From A B C D with A and C chosen, bringing to
        // the front gives B D A C.
        for (auto it = a.rbegin(); it != a.rend(); ++it) {
            gewaehlt.insert(gewaehlt.begin(), p.objekte[size_t(*it)]);
            p.objekte.erase(p.objekte.begin() + *it);
        }
        p.objekte.insert(nachVorn ? p.objekte.end() : p.objekte.begin(), gewaehlt.begin(), gewaehlt.end());
        return true;
    });
    std::vector<int> neu;
    // Follows the moved block: with four objects, two of them moved to the front, the new
    // selection is 2 and 3. Sent to the back it starts at 0.
    const int anfang = nachVorn ? int(m_entwurf.projekt().objekte.size() - a.size()) : 0;
    for (int i = 0; i < int(a.size()); ++i) neu.push_back(anfang + i);
    m_entwurf.auswaehlen(neu);
}

void Reportdesigner::hilfe() {
    ui::MsgBox(QStringLiteral("Report-Designer\r\r"
                              "Objekte legen Sie über die Werkzeugleiste an und verschieben sie mit der Maus oder den "
                              "Pfeiltasten (mit Umschalt ändern die Pfeiltasten die Größe). Formeln setzen Sie aus der "
                              "Feldliste per Doppelklick zusammen; fehlerhafte Formeln werden rot, unbekannte Namen gelb "
                              "markiert.\r\r"
                              "Entf löscht, Strg+Z macht rückgängig, Strg+Y wiederholt, Strg+C und Strg+V kopieren und "
                              "fügen ein, Strg+S speichert, Esc schließt."),
               ui::vbOKOnly | ui::vbInformation, QStringLiteral("Hilfe"));
}

// ----------------------------------------------------------------- keys

void Reportdesigner::keyPressEvent(QKeyEvent* e) {
    // Keys arrive here only when the focused widget has not used them itself, so Strg+C in a text
    // field copies its text and not the objects.
    const bool strg = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Delete: {
        // Entf deletes the page's objects, not from a list in the forms or the
        // field list, where it means the paragraph, row or entry under the cursor.
        const QWidget* f = focusWidget();
        // isAncestorOf does not count the widget itself, hence the extra comparison for the field
        // list.
        if (f && (m_reiter->isAncestorOf(f) || m_feldliste->isAncestorOf(f) || f == m_feldliste)) {
            e->ignore();
            return;
        }
        loeschen();
        return;
    }
    case Qt::Key_F1: hilfe(); return;
    // Esc takes the same way as closing, so unsaved changes are asked about.
    case Qt::Key_Escape: reject(); return;
    case Qt::Key_Z: if (strg) { m_entwurf.rueckgaengig(); return; } break;
    case Qt::Key_Y: if (strg) { m_entwurf.wiederholen(); return; } break;
    case Qt::Key_C: if (strg) { kopieren(); return; } break;
    case Qt::Key_V: if (strg) { einfuegen(); return; } break;
    case Qt::Key_S: if (strg) { speichern(); return; } break;
    case Qt::Key_Return:
    case Qt::Key_Enter: return;  // no default button to close the window
    default: break;
    }
    QDialog::keyPressEvent(e);
}

void Reportdesigner::reject() {
    if (!schliessenFragen()) return;
    // Tells closeEvent that the question has been answered.
    m_schliessen = true;
    QDialog::reject();
}

void Reportdesigner::closeEvent(QCloseEvent* e) {
    if (m_schliessen || schliessenFragen()) {
        m_schliessen = true;
        QDialog::closeEvent(e);
        return;
    }
    // The user cancelled or the report was not saved: ignoring the event keeps the window open.
    e->ignore();
}

bool Reportdesigner::schliessenFragen() {
    // Text still standing in a field is taken over first and an open step is closed next. Only
    // then does the comparison with the saved state see everything the user has entered.
    EingabeUebernehmen(this);
    if (m_entwurf.laeuft()) m_entwurf.abschliessen();
    if (!m_entwurf.geaendert()) return true;
    switch (ui::MsgBox(QStringLiteral("Sollen die Änderungen am Report gespeichert werden?"),
                       ui::vbYesNoCancel | ui::vbQuestion, QStringLiteral("Report-Designer"))) {
    // The answer counts as "may close" only when saving succeeds, so a failed save keeps the
    // window and the changes.
    case ui::vbYes: return speichern();
    case ui::vbNo: return true;
    default: return false;
    }
}

}  // namespace report
