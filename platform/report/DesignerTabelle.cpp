/*
 * Edits the table of a chosen table object: its lines, columns, cells and groups. Free functions
 * find lines by area and group and keep cell spans in step with the columns; the editor shows the
 * result as a grid with forms below it. The chosen grid row is an index into the list AlleZeilen
 * returns, so row numbers hold only until lines are added or removed. Edits go through the draft's
 * aendern, and structural ones then choose a row or refresh. The key from schluessel decides
 * whether the form is built anew, which matters because its fields hold indices fixed while
 * building.
 */
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "platform/report/DesignerFormular.h"
#include "platform/report/Projektdatei.h"
#include "platform/ui/MsgBox.h"

namespace report {

// ----------------------------------------------------------- line places

std::vector<Tabellenzeile>* Zeilen(Tabelle& t, Zeilenort::Bereich b, int gruppe) {
    // The group number counts only for the two group areas and is ignored for the others. A group
    // that does not exist gives nullptr. The pointer leads into the table itself, so adding or
    // removing groups can make it stale.
    switch (b) {
    case Zeilenort::Kopf: return &t.kopfzeilen;
    case Zeilenort::Daten: return &t.datenzeilen;
    case Zeilenort::Fuss: return &t.fusszeilen;
    case Zeilenort::Ende: return &t.endzeilen;
    case Zeilenort::Gruppenkopf:
    case Zeilenort::Gruppenfuss:
        if (gruppe < 0 || size_t(gruppe) >= t.gruppen.size()) return nullptr;
        return b == Zeilenort::Gruppenkopf ? &t.gruppen[size_t(gruppe)].kopf : &t.gruppen[size_t(gruppe)].fuss;
    }
    return nullptr;
}

// The cast is harmless because the other overload only picks an address and writes nothing, and
// the result is const again.
const std::vector<Tabellenzeile>* Zeilen(const Tabelle& t, Zeilenort::Bereich b, int gruppe) {
    return Zeilen(const_cast<Tabelle&>(t), b, gruppe);
}

// Lists the lines in print order, with group feet mirroring group heads. With two groups and one
// line in each place: head, group 1 head, group 2 head, data, group 2 foot, group 1 foot, foot,
// end. The index in this list is the grid row, so the order must stay the same for everyone who
// turns m_zeile into a place.
std::vector<Zeilenort> AlleZeilen(const Tabelle& t) {
    std::vector<Zeilenort> r;
    auto dazu = [&](Zeilenort::Bereich b, int g) {
        const auto* z = Zeilen(t, b, g);
        for (size_t i = 0; z && i < z->size(); ++i) r.push_back({b, g, int(i)});
    };
    dazu(Zeilenort::Kopf, 0);
    for (size_t g = 0; g < t.gruppen.size(); ++g) dazu(Zeilenort::Gruppenkopf, int(g));
    dazu(Zeilenort::Daten, 0);
    // The unsigned counter is tested before it is lowered, so two groups give 1, then 0, and the
    // loop ends without using a wrapped index.
    for (size_t g = t.gruppen.size(); g-- > 0;) dazu(Zeilenort::Gruppenfuss, int(g));
    dazu(Zeilenort::Fuss, 0);
    dazu(Zeilenort::Ende, 0);
    return r;
}

QString Zeilenbezeichnung(const Zeilenort& o) {
    const QString n = QString::number(o.zeile + 1);
    const QString g = QString::number(o.gruppe + 1);
    switch (o.bereich) {
    case Zeilenort::Kopf: return QStringLiteral("Kopfzeile ") + n;
    case Zeilenort::Daten: return QStringLiteral("Datenzeile ") + n;
    case Zeilenort::Fuss: return QStringLiteral("Fußzeile ") + n;
    case Zeilenort::Ende: return QStringLiteral("Endzeile ") + n;
    case Zeilenort::Gruppenkopf: return QStringLiteral("Gruppe ") + g + QStringLiteral(" Kopf ") + n;
    case Zeilenort::Gruppenfuss: return QStringLiteral("Gruppe ") + g + QStringLiteral(" Fuß ") + n;
    }
    return {};
}

// ---------------------------------------------------------- column work

int ZelleInSpalte(const Tabellenzeile& z, int spalte) {
    // Adds up the spans from the left until one covers the column. With spans 2 and 1, columns 0
    // and 1 give cell 0, column 2 gives cell 1 and column 3 gives -1. A span below 1 counts as 1,
    // so each cell takes up some place.
    int anfang = 0;
    for (size_t k = 0; k < z.zellen.size(); ++k) {
        const int ende = anfang + std::max(1, z.zellen[k].spalten);
        if (spalte >= anfang && spalte < ende) return int(k);
        anfang = ende;
    }
    return -1;
}

namespace {

// First column of a cell, counting spans as ZelleInSpalte does; both must agree, or a column is
// taken for the middle of a cell. With spans 2, 1, 1 cell 2 starts at column 3. The cell index
// must not exceed the number of cells.
int zellenanfang(const Tabellenzeile& z, int zelle) {
    int a = 0;
    for (int k = 0; k < zelle; ++k) a += std::max(1, z.zellen[size_t(k)].spalten);
    return a;
}

// The function may change a line's cells but must not add or remove lines, since that would break
// the running loops.
void jedeZeile(Tabelle& t, const std::function<void(Tabellenzeile&)>& f) {
    for (auto* zs : {&t.kopfzeilen, &t.datenzeilen, &t.fusszeilen, &t.endzeilen})
        for (Tabellenzeile& z : *zs) f(z);
    for (Gruppe& g : t.gruppen) {
        for (Tabellenzeile& z : g.kopf) f(z);
        for (Tabellenzeile& z : g.fuss) f(z);
    }
}

}  // namespace

// Inserts before the given column; the column count itself appends. With spans 2 and 1, inserting
// at 2 puts a new cell between them, while inserting at 1 widens the first cell to 3.
void SpalteEinfuegen(Tabelle& t, int spalte, double breite) {
    spalte = std::clamp(spalte, 0, int(t.spalten.size()));
    jedeZeile(t, [&](Tabellenzeile& z) {
        const int k = ZelleInSpalte(z, spalte);
        // A line that ends before the place stays as it is. This also holds for a full line when
        // the column is appended.
        if (k < 0) return;
        Zelle& c = z.zellen[size_t(k)];
        if (zellenanfang(z, k) == spalte) {
            Zelle neu;
            // The font is copied before the insert, because inserting may move the cells and leave
            // c dangling.
            neu.schrift = c.schrift;
            z.zellen.insert(z.zellen.begin() + k, neu);
        } else {
            ++c.spalten;  // a cell spanning the place grows
        }
    });
    t.spalten.insert(t.spalten.begin() + spalte, breite);
}

// Refuses the last remaining column and any index out of range, and false then tells the caller
// that nothing changed. With spans 2 and 1, removing column 1 leaves 1 and 1; removing column 2
// deletes the second cell.
bool SpalteEntfernen(Tabelle& t, int spalte) {
    if (t.spalten.size() <= 1 || spalte < 0 || size_t(spalte) >= t.spalten.size()) return false;
    jedeZeile(t, [&](Tabellenzeile& z) {
        const int k = ZelleInSpalte(z, spalte);
        if (k < 0) return;
        if (z.zellen[size_t(k)].spalten > 1) --z.zellen[size_t(k)].spalten;
        else z.zellen.erase(z.zellen.begin() + k);
    });
    t.spalten.erase(t.spalten.begin() + spalte);
    return true;
}

// Widths change places for the whole table, cells line by line. A cell moves only if it and its
// neighbour cover one column each; lines where a wider cell is involved keep their cells in order.
void SpaltenTauschen(Tabelle& t, int spalte) {
    if (spalte < 0 || size_t(spalte) + 1 >= t.spalten.size()) return;
    std::swap(t.spalten[size_t(spalte)], t.spalten[size_t(spalte) + 1]);
    jedeZeile(t, [&](Tabellenzeile& z) {
        const int a = ZelleInSpalte(z, spalte);
        const int b = ZelleInSpalte(z, spalte + 1);
        if (a < 0 || a == b) return;  // nothing there, or one cell spans both
        if (z.zellen[size_t(a)].spalten != 1) return;
        if (b < 0) {
            // The line ends after the first: an empty cell takes its place.
            z.zellen.insert(z.zellen.begin() + a, Zelle());
            return;
        }
        if (z.zellen[size_t(b)].spalten == 1) std::swap(z.zellen[size_t(a)], z.zellen[size_t(b)]);
    });
}

// ---------------------------------------------------------------- editor

const Tabelle* Tabelleneditor::tabelle() const {
    // Gives nullptr unless the chosen object is a table and holds one. The pointer leads into the
    // draft, so methods that need the table after a change ask for it again.
    const Objekt* o = m_d.entwurf().gewaehlt();
    return o && o->art == Objektart::Tabelle && o->tabelle ? &*o->tabelle : nullptr;
}

// Runs f on the table inside the project that aendern hands over, found by the object's index. The
// result of f goes both to aendern and to the caller; without a chosen table f is not run and the
// answer is false.
bool Tabelleneditor::tabelleAendern(const std::function<bool(Tabelle&)>& f) {
    const int i = m_d.entwurf().erstes();
    if (!tabelle()) return false;
    bool anders = false;
    m_d.entwurf().aendern([&](Projekt& p) { return anders = f(*p.objekte[size_t(i)].tabelle); });
    return anders;
}

// The chosen line and column are part of the key because the fields are bound to them. For object
// 2, row 0, column 1, three columns, no groups and one line with spans 2 and 1, it is
// "2:0:1:3:0|", the area's number and ",2,1". Formula texts are left out, so typing one does not
// replace the field being edited.
QString Tabelleneditor::schluessel() const {
    const Tabelle* t = tabelle();
    if (!t) return QStringLiteral("-");
    // The grid shows the lines and cells; any change of their number builds anew.
    QString k = QString::number(m_d.entwurf().erstes()) + u':' + QString::number(m_zeile) + u':' + QString::number(m_spalte) +
                u':' + QString::number(t->spalten.size()) + u':' + QString::number(t->gruppen.size());
    for (const Zeilenort& o : AlleZeilen(*t)) {
        const Tabellenzeile& z = (*Zeilen(*t, o.bereich, o.gruppe))[size_t(o.zeile)];
        k += u'|' + QString::number(int(o.bereich));
        for (const Zelle& c : z.zellen) k += u',' + QString::number(c.spalten);
    }
    return k;
}

// Takes the values unchecked; bauen clamps them to the table. A different choice changes the key.
void Tabelleneditor::waehlen(int zeile, int spalte) {
    m_zeile = zeile;
    m_spalte = spalte;
    aktualisieren();
}

// Needs a chosen table; both callers check this first. Also used to refill an existing grid, so it
// has to replace whatever was there.
void Tabelleneditor::rasterFuellen(QTableWidget* raster) const {
    const Tabelle& t = *tabelle();
    const std::vector<Zeilenort> orte = AlleZeilen(t);
    // Spans from an earlier filling would otherwise stay and cover cells that are now separate.
    raster->clearSpans();
    raster->setRowCount(int(orte.size()));
    raster->setColumnCount(int(t.spalten.size()));
    QStringList kopf;
    for (size_t c = 0; c < t.spalten.size(); ++c)
        kopf << QStringLiteral("%1 (%2 mm)").arg(c + 1).arg(QLocale(QLocale::German).toString(t.spalten[c], 'f', 1));
    raster->setHorizontalHeaderLabels(kopf);
    // A column is at least as wide as its heading, bold as the current one
    // is drawn, or "(175,0 mm)" is cut.
    QHeaderView* oben = raster->horizontalHeader();
    QFont fett = oben->font();
    fett.setBold(true);
    // Room for the header margin on both sides and four pixels more.
    const int rand = 2 * oben->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, oben) + 4;
    for (int c = 0; c < raster->columnCount(); ++c)
        raster->setColumnWidth(c, std::max({oben->defaultSectionSize(), oben->sectionSizeHint(c),
                                            QFontMetrics(fett).horizontalAdvance(kopf[c]) + rand}));
    QStringList seiten;
    for (const Zeilenort& o : orte) seiten << Zeilenbezeichnung(o);
    raster->setVerticalHeaderLabels(seiten);
    for (size_t r = 0; r < orte.size(); ++r) {
        const Tabellenzeile& z = (*Zeilen(t, orte[r].bereich, orte[r].gruppe))[size_t(orte[r].zeile)];
        int spalte = 0;
        for (const Zelle& c : z.zellen) {
            // Cells that start beyond the last column have no place in the grid and are not shown.
            if (spalte >= int(t.spalten.size())) break;
            auto* e = new QTableWidgetItem(c.formel.text);
            e->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            const Formelbefund b = m_d.pruefer().pruefen(c.formel.text);
            // Red marks a formula with an error, yellow one with something unknown; the tooltip
            // gives the detail.
            if (b.art == Formelbefund::Art::Fehler) e->setBackground(QColor(0xff, 0xd6, 0xd6));
            else if (b.art == Formelbefund::Art::Unbekannt) e->setBackground(QColor(0xff, 0xf3, 0xc4));
            e->setToolTip(b.detail);
            raster->setItem(int(r), spalte, e);
            // Cuts a span at the table's edge: in four columns, a cell at column 3 with span 3 is
            // drawn over one column.
            const int span = std::min(c.spalten, int(t.spalten.size()) - spalte);
            if (span > 1) raster->setSpan(int(r), spalte, 1, span);
            spalte += std::max(1, c.spalten);
        }
        // Columns the line's cells do not reach are grey. They stay selectable, since choosing one
        // offers the button that creates the missing cells.
        for (; spalte < int(t.spalten.size()); ++spalte) {
            auto* e = new QTableWidgetItem;
            e->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            e->setBackground(QColor(235, 235, 235));
            raster->setItem(int(r), spalte, e);
        }
    }
}

void Tabelleneditor::bauen(Formular& f) {
    const Tabelle* t = tabelle();
    if (!t) {
        f.titel(QStringLiteral("Kein Tabellenobjekt gewählt"));
        return;
    }
    // The closures below keep this index instead of the pointer t, because later changes may move
    // the objects in memory.
    const int objekt = m_d.entwurf().erstes();
    const std::vector<Zeilenort> orte = AlleZeilen(*t);
    // Removing lines or columns can leave the choice past the end: with five lines, row 7 becomes
    // 4. Without lines the row is 0, so later code must still check for an empty list.
    m_zeile = orte.empty() ? 0 : std::clamp(m_zeile, 0, int(orte.size()) - 1);
    m_spalte = std::clamp(m_spalte, 0, int(t->spalten.size()) - 1);

    auto* raster = new QTableWidget(&f);
    raster->setObjectName(QStringLiteral("Tabellenraster"));
    raster->setSelectionMode(QAbstractItemView::SingleSelection);
    raster->setMinimumHeight(160);
    raster->horizontalHeader()->setDefaultSectionSize(90);
    rasterFuellen(raster);
    if (!orte.empty()) raster->setCurrentCell(m_zeile, m_spalte);
    f.zeile(raster);
    // Qt reports -1 when no cell is current. The cell already chosen is skipped too, so setting it
    // from code does not start another round.
    connect(raster, &QTableWidget::currentCellChanged, this, [this](int r, int c) {
        if (r < 0 || c < 0 || (r == m_zeile && c == m_spalte)) return;
        waehlen(r, c);
    });
    // Cell texts change without a rebuild: the grid is refilled with the form.
    connect(&m_d.entwurf(), &Entwurf::veraendert, raster, [this, raster] {
        // A different number of lines means the structure changed, which calls for a new form and
        // not a refill.
        if (!tabelle() || raster->rowCount() != int(AlleZeilen(*tabelle()).size())) return;
        // Keeps setCurrentCell below from reporting back into waehlen.
        const QSignalBlocker b(raster);
        rasterFuellen(raster);
        raster->setCurrentCell(m_zeile, m_spalte);
    });

    // The button has no parent at first; adding it to the layout in reihe gives it to the row
    // widget.
    auto knopf = [&](const char* name, const char* text, std::function<void()> tun) {
        auto* k = new QPushButton(QString::fromUtf8(text));
        k->setObjectName(QString::fromUtf8(name));
        // Counted as QString characters, since one arrow takes several bytes in UTF-8.
        if (QString::fromUtf8(text).size() == 1) k->setMaximumWidth(32);  // the arrows
        connect(k, &QPushButton::clicked, this, tun);
        return k;
    };
    auto reihe = [&](std::initializer_list<QPushButton*> ks) {
        auto* w = new QWidget(&f);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        for (QPushButton* k : ks) l->addWidget(k);
        l->addStretch();
        f.zeile(w);
    };
    reihe({knopf("SpalteEinfuegen", "Spalte einfügen", [this] { spalteEinfuegen(); }),
           knopf("SpalteEntfernen", "Spalte entfernen", [this] { spalteEntfernen(); }),
           knopf("SpalteLinks", "◀", [this] { spalteVerschieben(-1); }),
           knopf("SpalteRechts", "▶", [this] { spalteVerschieben(1); })});
    // A copy, so the width field keeps writing to the column it was built for even if m_spalte
    // changes meanwhile.
    const int sp = m_spalte;
    f.zahl(QStringLiteral("Spaltenbreite"), QStringLiteral("Spaltenbreite (mm)"),
           [objekt, sp](const Projekt& p) { return p.objekte[size_t(objekt)].tabelle->spalten[size_t(sp)]; },
           [objekt, sp](Projekt& p, const double& v) { p.objekte[size_t(objekt)].tabelle->spalten[size_t(sp)] = v; }, 0.1,
           MaxLaenge, 1);

    auto* art = new QComboBox(&f);
    art->setObjectName(QStringLiteral("Zeilenart"));
    // The order must match the values of Zeilenort::Bereich, because the index is cast to it when
    // a line is added and the preset comes from it.
    art->addItems({QStringLiteral("Kopfzeile"), QStringLiteral("Gruppenkopf"), QStringLiteral("Datenzeile"),
                   QStringLiteral("Gruppenfuß"), QStringLiteral("Fußzeile"), QStringLiteral("Endzeile")});
    art->setCurrentIndex(int(Zeilenort::Daten));
    f.form()->addRow(QStringLiteral("Neue Zeile"), art);
    reihe({knopf("ZeileHinzufuegen", "Zeile hinzufügen", [this, art] { zeileHinzufuegen(Zeilenort::Bereich(art->currentIndex())); }),
           knopf("ZeileEntfernen", "Zeile entfernen", [this] { zeileEntfernen(); }),
           knopf("ZeileHoch", "▲", [this] { zeileVerschieben(-1); }), knopf("ZeileRunter", "▼", [this] { zeileVerschieben(1); })});
    reihe({knopf("GruppeHinzufuegen", "Gruppe hinzufügen", [this] { gruppeHinzufuegen(); }),
           knopf("GruppeEntfernen", "Gruppe entfernen", [this] { gruppeEntfernen(); })});

    // The buttons above stay usable without lines, so a first one can be added; everything below
    // needs a chosen line.
    if (orte.empty()) return;
    const Zeilenort ort = orte[size_t(m_zeile)];
    // Looks the line up afresh in the project passed in on each call. A kept reference would
    // dangle once lines are added or removed.
    auto zeile = [objekt, ort](const Projekt& p) -> const Tabellenzeile& {
        return (*Zeilen(*p.objekte[size_t(objekt)].tabelle, ort.bereich, ort.gruppe))[size_t(ort.zeile)];
    };
    auto zeileW = [objekt, ort](Projekt& p) -> Tabellenzeile& {
        return (*Zeilen(*p.objekte[size_t(objekt)].tabelle, ort.bereich, ort.gruppe))[size_t(ort.zeile)];
    };
    // A group's key and page break appear for its head lines as well as its foot lines.
    if (ort.bereich == Zeilenort::Gruppenkopf || ort.bereich == Zeilenort::Gruppenfuss) {
        const size_t g = size_t(ort.gruppe);
        f.titel(QStringLiteral("Gruppe ") + QString::number(g + 1));
        f.formel(QStringLiteral("Gruppenschluessel"), QStringLiteral("Schlüssel"),
                 [objekt, g](const Projekt& p) { return p.objekte[size_t(objekt)].tabelle->gruppen[g].schluessel.text; },
                 [objekt, g](Projekt& p, const QString& v) { p.objekte[size_t(objekt)].tabelle->gruppen[g].schluessel = Formeltext(v); });
        f.wahr(QStringLiteral("Gruppenumbruch"), QStringLiteral("Seitenumbruch vor jeder Gruppe"),
               [objekt, g](const Projekt& p) { return p.objekte[size_t(objekt)].tabelle->gruppen[g].seitenumbruch; },
               [objekt, g](Projekt& p, const bool& v) { p.objekte[size_t(objekt)].tabelle->gruppen[g].seitenumbruch = v; });
    }
    f.titel(Zeilenbezeichnung(ort));
    f.text(QStringLiteral("Zeilenname"), QStringLiteral("Name"), [=](const Projekt& p) { return zeile(p).name; },
           [=](Projekt& p, const QString& v) { zeileW(p).name = v; });
    f.formel(QStringLiteral("Zeilenbedingung"), QStringLiteral("Bedingung"), [=](const Projekt& p) { return zeile(p).bedingung.text; },
             [=](Projekt& p, const QString& v) { zeileW(p).bedingung = Formeltext(v); });
    f.zahl(QStringLiteral("Zeilenhoehe"), QStringLiteral("Mindesthöhe (mm)"), [=](const Projekt& p) { return zeile(p).mindesthoehe; },
           [=](Projekt& p, const double& v) { zeileW(p).mindesthoehe = v; }, 0, MaxLaenge, 1);
    f.wahr(QStringLiteral("LinieOben"), QStringLiteral("Linie oben"), [=](const Projekt& p) { return zeile(p).linieOben; },
           [=](Projekt& p, const bool& v) { zeileW(p).linieOben = v; });
    f.wahr(QStringLiteral("LinieUnten"), QStringLiteral("Linie unten"), [=](const Projekt& p) { return zeile(p).linieUnten; },
           [=](Projekt& p, const bool& v) { zeileW(p).linieUnten = v; });
    f.farbe(QStringLiteral("Zeilenhintergrund"), QStringLiteral("Hintergrund"), [=](const Projekt& p) { return zeile(p).hintergrund; },
            [=](Projekt& p, const QColor& v) { zeileW(p).hintergrund = v; }, true);

    // Used only while building; the closures take the cell index k and go through zeile and
    // zeileW.
    const Tabellenzeile& jetzt = (*Zeilen(*t, ort.bereich, ort.gruppe))[size_t(ort.zeile)];
    const int k = ZelleInSpalte(jetzt, m_spalte);
    if (k < 0) {
        // Appends cells until one covers the chosen column, all in one change. A line with two
        // single cells and column 3 chosen gets two more, for columns 2 and 3. The loop ends
        // because each new cell covers at least one column.
        reihe({knopf("ZelleAnlegen", "Zelle anlegen", [this, objekt, ort] {
            const int bis = m_spalte;
            m_d.entwurf().aendern([&](Projekt& p) {
                auto& z = (*Zeilen(*p.objekte[size_t(objekt)].tabelle, ort.bereich, ort.gruppe))[size_t(ort.zeile)];
                while (ZelleInSpalte(z, bis) < 0) z.zellen.push_back(Zelle());
                return true;
            });
        })});
        return;
    }
    f.titel(QStringLiteral("Zelle in Spalte ") + QString::number(m_spalte + 1));
    // The index k stays right because adding or removing cells alters the key and so leads to new
    // fields.
    auto zelle = [=](const Projekt& p) -> const Zelle& { return zeile(p).zellen[size_t(k)]; };
    auto zelleW = [=](Projekt& p) -> Zelle& { return zeileW(p).zellen[size_t(k)]; };
    f.formel(QStringLiteral("Zellformel"), QStringLiteral("Formel"), [=](const Projekt& p) { return zelle(p).formel.text; },
             [=](Projekt& p, const QString& v) { zelleW(p).formel = Formeltext(v); });
    f.schrift([=](const Projekt& p) { return zelle(p).schrift; }, [=](Projekt& p, const Schrift& v) { zelleW(p).schrift = v; });
    f.ausrichtung([=](const Projekt& p) { return int(zelle(p).ausrichtung); },
                  [=](Projekt& p, const int& v) { zelleW(p).ausrichtung = Ausrichtung(v); });
    f.wahr(QStringLiteral("Zellumbruch"), QStringLiteral("Zeilenumbruch"), [=](const Projekt& p) { return zelle(p).umbruch; },
           [=](Projekt& p, const bool& v) { zelleW(p).umbruch = v; });
    // A span reaches at most to the last column.
    const int frei = int(t->spalten.size()) - zellenanfang(jetzt, k);
    // In a table of five columns a cell starting at column 2 may span at most 3. The lower bound
    // of 1 keeps the range valid for a cell that starts beyond the last column.
    f.ganz(QStringLiteral("Zellspalten"), QStringLiteral("Über Spalten"), [=](const Projekt& p) { return zelle(p).spalten; },
           [=](Projekt& p, const int& v) {
               Tabellenzeile& z = zeileW(p);
               z.zellen[size_t(k)].spalten = v;
               // Cells pushed beyond the last column go.
               const int spalten = int(p.objekte[size_t(objekt)].tabelle->spalten.size());
               // Works from the end and stops at the edited cell, which is kept. In four columns
               // with four single cells, widening cell 1 to 3 pushes the last two to columns 4 and
               // 5; both go and spans 1 and 3 remain. Narrowing it again does not bring them back:
               // the line then ends early.
               while (!z.zellen.empty() && zellenanfang(z, int(z.zellen.size()) - 1) + z.zellen.back().spalten > spalten &&
                      int(z.zellen.size()) - 1 > k)
                   z.zellen.pop_back();
           },
           1, std::max(1, frei));
}

// The new column takes the chosen one's place and width. As m_spalte stays the same, it then names
// the new column.
void Tabelleneditor::spalteEinfuegen() {
    const Tabelle* t = tabelle();
    if (!t || !Reportdesigner::grenzePruefen(t->spalten.size(), MaxSpalten, QStringLiteral("Spalten in einer Tabelle"))) return;
    const int c = m_spalte;
    // Read before the change, while t still points to the old widths.
    const double breite = t->spalten.empty() ? 20 : t->spalten[size_t(c)];
    tabelleAendern([&](Tabelle& tab) {
        SpalteEinfuegen(tab, c, breite);
        return true;
    });
}

void Tabelleneditor::spalteEntfernen() {
    const Tabelle* t = tabelle();
    if (!t) return;
    // SpalteEntfernen would refuse as well; checking here lets the user learn why.
    if (t->spalten.size() <= 1) {
        ui::MsgBox(QStringLiteral("Eine Tabelle braucht mindestens eine Spalte."), ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    const int c = m_spalte;
    tabelleAendern([&](Tabelle& tab) { return SpalteEntfernen(tab, c); });
    // If the last column was removed, m_spalte is now one too far and bauen pulls it back.
    aktualisieren();
}

void Tabelleneditor::spalteVerschieben(int richtung) {
    const Tabelle* t = tabelle();
    if (!t) return;
    // SpaltenTauschen takes the left column of the pair. Moving column 2 left swaps 1 and 2, so c
    // is 1; moving it right swaps 2 and 3, so c is 2. At either edge nothing happens.
    const int c = richtung < 0 ? m_spalte - 1 : m_spalte;
    if (c < 0 || size_t(c) + 1 >= t->spalten.size()) return;
    tabelleAendern([&](Tabelle& tab) {
        SpaltenTauschen(tab, c);
        return true;
    });
    waehlen(m_zeile, m_spalte + richtung);
}

// Appends the line at the end of its area, wherever the chosen line is.
void Tabelleneditor::zeileHinzufuegen(Zeilenort::Bereich b) {
    const Tabelle* t = tabelle();
    if (!t) return;
    // Stays 0 for areas outside groups; AlleZeilen lists them with group 0 too, so the search for
    // ziel finds the new line.
    int gruppe = 0;
    const std::vector<Zeilenort> orte = AlleZeilen(*t);
    if (b == Zeilenort::Gruppenkopf || b == Zeilenort::Gruppenfuss) {
        if (t->gruppen.empty()) {
            ui::MsgBox(QStringLiteral("Legen Sie zuerst eine Gruppe an."), ui::vbOKOnly | ui::vbExclamation);
            return;
        }
        // A chosen group line decides which group gets the new line; otherwise it is the first,
        // outermost group.
        gruppe = m_zeile < int(orte.size()) && (orte[size_t(m_zeile)].bereich == Zeilenort::Gruppenkopf ||
                                                 orte[size_t(m_zeile)].bereich == Zeilenort::Gruppenfuss)
                     ? orte[size_t(m_zeile)].gruppe
                     : 0;
    }
    if (!Reportdesigner::grenzePruefen(Zeilen(*t, b, gruppe)->size(), MaxTabellenzeilen, QStringLiteral("Zeilen dieser Art")))
        return;
    tabelleAendern([&](Tabelle& tab) {
        Tabellenzeile z;
        // One empty cell per column, so the new line has no grey places.
        for (size_t c = 0; c < tab.spalten.size(); ++c) z.zellen.push_back(Zelle());
        Zeilen(tab, b, gruppe)->push_back(std::move(z));
        return true;
    });
    // Asks for the table again, as t dates from before the change. The new row depends on the
    // lines printed before it: with one head line and two data lines, a third data line is row 3.
    const std::vector<Zeilenort> neu = AlleZeilen(*tabelle());
    const Zeilenort ziel{b, gruppe, int(Zeilen(*tabelle(), b, gruppe)->size()) - 1};
    for (size_t r = 0; r < neu.size(); ++r)
        if (neu[r] == ziel) waehlen(int(r), m_spalte);
}

void Tabelleneditor::zeileEntfernen() {
    const Tabelle* t = tabelle();
    if (!t) return;
    const std::vector<Zeilenort> orte = AlleZeilen(*t);
    // Also catches a table without lines, where m_zeile is 0.
    if (m_zeile >= int(orte.size())) return;
    const Zeilenort o = orte[size_t(m_zeile)];
    tabelleAendern([&](Tabelle& tab) {
        auto* z = Zeilen(tab, o.bereich, o.gruppe);
        z->erase(z->begin() + o.zeile);
        return true;
    });
    // Chooses the line above, or the first row if the top line went.
    waehlen(std::max(0, m_zeile - 1), m_spalte);
}

void Tabelleneditor::zeileVerschieben(int richtung) {
    const Tabelle* t = tabelle();
    if (!t) return;
    const std::vector<Zeilenort> orte = AlleZeilen(*t);
    if (m_zeile >= int(orte.size())) return;
    const Zeilenort o = orte[size_t(m_zeile)];
    const int ziel = o.zeile + richtung;
    // Lines move only within their own area and group. These stand together in print order, so the
    // grid row below shifts by the same step.
    if (ziel < 0 || ziel >= int(Zeilen(*t, o.bereich, o.gruppe)->size())) return;
    tabelleAendern([&](Tabelle& tab) {
        auto* z = Zeilen(tab, o.bereich, o.gruppe);
        std::swap((*z)[size_t(o.zeile)], (*z)[size_t(ziel)]);
        return true;
    });
    waehlen(m_zeile + richtung, m_spalte);
}

// The new group comes last and is therefore the innermost.
void Tabelleneditor::gruppeHinzufuegen() {
    const Tabelle* t = tabelle();
    if (!t || !Reportdesigner::grenzePruefen(t->gruppen.size(), MaxGruppen, QStringLiteral("Gruppen in einer Tabelle"))) return;
    tabelleAendern([&](Tabelle& tab) {
        Gruppe g;
        // A group appears in the grid only through its lines, so it starts with one head line that
        // can be chosen.
        Tabellenzeile kopf;
        for (size_t c = 0; c < tab.spalten.size(); ++c) kopf.zellen.push_back(Zelle());
        g.kopf.push_back(kopf);
        tab.gruppen.push_back(std::move(g));
        return true;
    });
    const std::vector<Zeilenort> neu = AlleZeilen(*tabelle());
    const Zeilenort ziel{Zeilenort::Gruppenkopf, int(tabelle()->gruppen.size()) - 1, 0};
    for (size_t r = 0; r < neu.size(); ++r)
        if (neu[r] == ziel) waehlen(int(r), m_spalte);
}

void Tabelleneditor::gruppeEntfernen() {
    const Tabelle* t = tabelle();
    if (!t || t->gruppen.empty()) return;
    const std::vector<Zeilenort> orte = AlleZeilen(*t);
    // Unless a group line is chosen, the last, innermost group is removed. Its head and foot lines
    // go with it, and the groups after it move up by one number.
    int g = int(t->gruppen.size()) - 1;
    if (m_zeile < int(orte.size()) &&
        (orte[size_t(m_zeile)].bereich == Zeilenort::Gruppenkopf || orte[size_t(m_zeile)].bereich == Zeilenort::Gruppenfuss))
        g = orte[size_t(m_zeile)].gruppe;
    tabelleAendern([&](Tabelle& tab) {
        tab.gruppen.erase(tab.gruppen.begin() + g);
        return true;
    });
    // The old row may now stand for another line or none, so the choice returns to the top.
    waehlen(0, m_spalte);
}

}  // namespace report
