// The grid's parts: styles, columns, splits and the selected rows.

#include <QFileInfo>
#include <algorithm>

#include "platform/ui/Bilder.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

using vb::Variant;

// --- styles -------------------------------------------------------------------

bool Style::PictureLaden(const QString& datei) {
    // The name may come from a layout file: only a picture file of sensible
    // size is read, never a device or a pipe.
    const QString gefunden = DateiFinden(datei);
    // The checks run on the path DateiFinden returned, not on the name as given. The limit is 4
    // MiB, and it is tested before BildLaden reads a byte.
    const QFileInfo info(gefunden);
    if (gefunden.isEmpty() || !info.isFile() || info.size() > 4 * 1024 * 1024) return false;
    const QIcon bild = BildLaden(gefunden);
    if (bild.isNull()) return false;
    // Nothing is assigned until the picture has loaded, so a failed call leaves the previous
    // picture and its file name in place. The name is kept as the caller gave it, not as the path
    // that was found.
    ForegroundPicture = bild;
    ForegroundPictureFile = datei;
    return true;
}

// Copies only what oben really sets: an invalid colour, a missing font or a negative alignment
// means "not set" and lets the value of unten show through. Name and Parent are not touched;
// Wirksam relies on that when it stacks a whole chain.
void StilUeberlagern(Style& unten, const Style& oben) {
    if (oben.ForeColor.isValid()) unten.ForeColor = oben.ForeColor;
    if (oben.BackColor.isValid()) unten.BackColor = oben.BackColor;
    if (oben.Font) unten.Font = oben.Font;
    if (oben.Alignment >= 0) unten.Alignment = oben.Alignment;
    if (oben.VerticalAlignment >= 0) unten.VerticalAlignment = oben.VerticalAlignment;
    if (oben.WrapText) unten.WrapText = oben.WrapText;
    // The position and transparency only make sense together with their picture, so the four
    // fields move as a group or not at all.
    if (!oben.ForegroundPicture.isNull()) {
        unten.ForegroundPicture = oben.ForegroundPicture;
        unten.ForegroundPictureFile = oben.ForegroundPictureFile;
        unten.ForegroundPicturePosition = oben.ForegroundPicturePosition;
        unten.TransparentForegroundPicture = oben.TransparentForegroundPicture;
    }
}

// Names are compared without regard to case. The pointer leads into m_stile, so do not keep it
// across an Add or Remove; an unknown name gives nullptr.
Style* GridStyles::Item(const QString& name) {
    for (Style& s : m_stile)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

const Style* GridStyles::Item(const QString& name) const {
    for (const Style& s : m_stile)
        if (s.Name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

Style& GridStyles::Add(const QString& name) {
    // An existing style comes back unchanged, which keeps names unique whatever their case.
    if (Style* s = Item(name)) return *s;
    Style neu;
    neu.Name = name;
    neu.Parent = QStringLiteral("Normal");
    // "Normal" is the root of the inheritance; with itself as parent its chain would loop.
    if (name.compare(QStringLiteral("Normal"), Qt::CaseInsensitive) == 0) neu.Parent.clear();
    m_stile.push_back(std::move(neu));
    return m_stile.back();
}

void GridStyles::Remove(const QString& name) {
    // Styles that name the removed one as their parent keep that name. Wirksam then finds no such
    // style and ends their chain there.
    m_stile.erase(std::remove_if(m_stile.begin(), m_stile.end(),
                                 [&](const Style& s) { return s.Name.compare(name, Qt::CaseInsensitive) == 0; }),
                  m_stile.end());
}

// Resolves inheritance: the chain is collected from the style up to its root, then laid on in
// reverse, so the nearest style wins. For "Heading" with parent "Normal", kette is {Heading,
// Normal}; Normal is applied first and Heading over it. An unknown name gives a default Style
// carrying that name.
Style GridStyles::Wirksam(const QString& name) const {
    std::vector<const Style*> kette;
    const Style* s = Item(name);
    for (int tiefe = 0; s && tiefe < 16; ++tiefe) {
        // Parents can be set to form a circle; a style met a second time ends the walk, and 16
        // levels are the limit in any case.
        if (std::find(kette.begin(), kette.end(), s) != kette.end()) break;
        kette.push_back(s);
        s = s->Parent.isEmpty() ? nullptr : Item(s->Parent);
    }
    Style ergebnis;
    ergebnis.Name = name;
    for (auto it = kette.rbegin(); it != kette.rend(); ++it) StilUeberlagern(ergebnis, **it);
    // StilUeberlagern does not carry Parent, so the style's own parent is put back here.
    if (!kette.empty()) ergebnis.Parent = kette.front()->Parent;
    return ergebnis;
}

// --- columns --------------------------------------------------------------------

int Column::ColIndex() const {
    // The index is searched anew on every call instead of being stored, so it stays right when
    // columns are inserted or removed before this one. A column not in the list gets -1.
    const auto& liste = m_grid->m_columns.m_spalten;
    for (size_t i = 0; i < liste.size(); ++i)
        if (liste[i].get() == this) return static_cast<int>(i);
    return -1;
}

int Column::Order() const {
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    const int i = ColIndex();
    // ColIndex is the logical index, the result the place on screen. While the header has no
    // section for the column yet, the logical index stands in.
    return i >= 0 && i < kopf->count() ? kopf->visualIndex(i) : i;
}

void Column::setDataField(const QString& v) {
    d.dataField = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setCaption(const QString& v) {
    d.caption = v;
    m_grid->spalteGeaendert(this, true);
}
void Column::setWidth(double twips) {
    // Negative widths become 0 and huge ones stop at a million twips. Clearing vonHand means a
    // width set by the program no longer counts as one set by hand.
    d.width = std::clamp(twips, 0.0, 1.0e6);
    d.vonHand = false;
    m_grid->spalteGeaendert(this, true);
}
void Column::setVisible(bool v) {
    d.visible = v;
    m_grid->spalteGeaendert(this, true);
}
void Column::setOrder(int position) {
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    const int i = ColIndex();
    if (i < 0 || i >= kopf->count()) return;
    // position is a place on screen, not a list index: only the header section moves and m_spalten
    // keeps its order, so ColIndex stays the same.
    position = std::clamp(position, 0, kopf->count() - 1);
    // moveSection sends its signal before it returns, so the flag has to stand around the call for
    // handlers to see it.
    m_grid->m_inEreignis = true;
    kopf->moveSection(kopf->visualIndex(i), position);
    m_grid->m_inEreignis = false;
}
void Column::setNumberFormat(const QString& v) {
    d.numberFormat = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setAlignment(int v) {
    d.alignment = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setDefaultValue(const QString& v) {
    auto ausdruck = [](const QString& t) { return t.section(QLatin1Char(';'), 0, 0).trimmed(); };
    // Only the expression before the first semicolon counts, without outer blanks: "0;a" and " 0
    // ;b" are equal and leave defaultAusDatei alone. The comparison must come before the old value
    // is overwritten.
    if (ausdruck(v) != ausdruck(d.defaultValue)) d.defaultAusDatei = false;
    d.defaultValue = v;
}

void Column::setFooterText(const QString& v) {
    d.footerText = v;
    m_grid->fussAktualisieren();
}
void Column::setHeadingStyle(const QString& v) {
    d.headingStyle = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setFooterStyle(const QString& v) {
    d.footerStyle = v;
    m_grid->fussAktualisieren();
}
void Column::setForeColor(const QColor& v) {
    d.stil.ForeColor = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setBackColor(const QColor& v) {
    d.stil.BackColor = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setButton(bool v) {
    d.button = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setWrapText(bool v) {
    d.wrapText = v;
    m_grid->spalteGeaendert(this, false);
}
void Column::setFilterText(const QString& v) {
    d.filterText = v;
    GridKopf* kopf = m_grid->m_ansicht->kopf();
    // The shared filter editor is touched only while it stands on this column, and not when it
    // already holds the text, so a call that comes from typing does not write back into it.
    if (kopf->filterSpalte() == ColIndex() && kopf->filterEditor()->text() != v) kopf->filterEditor()->setText(v);
    kopf->viewport()->update();
}

void Column::AddRegexCellStyle(int bedingung, const Style& stil, const QString& muster) {
    RegexZellstil neu{bedingung, muster, stil, QRegularExpression(muster)};
    for (RegexZellstil& r : d.regex)
        if (r.Bedingung == bedingung && r.Muster == muster) {
            // The pair of condition and pattern identifies an entry. A repeated one is replaced
            // where it stands, so its place in the list does not change.
            r = std::move(neu);
            m_grid->spalteGeaendert(this, false);
            return;
        }
    d.regex.push_back(std::move(neu));
    m_grid->spalteGeaendert(this, false);
}

void Column::ClearRegexCellStyle(int bedingung, const QString& muster) {
    d.regex.erase(std::remove_if(d.regex.begin(), d.regex.end(),
                                 [&](const RegexZellstil& r) {
                                     // dbgAllCells and an empty pattern each act as a wildcard;
                                     // both together empty the list.
                                     return (bedingung == dbgAllCells || r.Bedingung == bedingung) &&
                                            (muster.isEmpty() || r.Muster == muster);
                                 }),
                  d.regex.end());
    m_grid->spalteGeaendert(this, false);
}

void Column::setEditor(QWidget* steuerelement) {
    if (m_bearbeitung.editor == steuerelement) return;
    // The open editor is closed while m_bearbeitung still names the old control; swapping first
    // would leave the closing to work with the wrong one.
    m_grid->ansicht()->editorSchliessen(true);
    m_bearbeitung.editor = steuerelement;
    if (steuerelement) steuerelement->hide();
}

// The cast is unchecked: dropDown may hold nothing but a TDBDropDown or null.
TDBDropDown* Column::DropDown() const { return static_cast<TDBDropDown*>(m_bearbeitung.dropDown.data()); }

Variant Column::Value() const { return m_grid->Zellwert(m_grid->m_zeile, ColIndex()); }
QString Column::Text() const { return m_grid->Zelltext(m_grid->m_zeile, ColIndex()); }

Variant Column::CellValue(const GridLesezeichen& lz) const {
    if (!m_grid->m_quelle) return {};
    return m_grid->Zellwert(m_grid->m_quelle->zeileVon(lz), ColIndex());
}

QString Column::CellText(const GridLesezeichen& lz) const {
    if (!m_grid->m_quelle) return {};
    return m_grid->Zelltext(m_grid->m_quelle->zeileVon(lz), ColIndex());
}

void Column::setValue(const Variant& wert) {
    // Without a current row there is no cell to write, and the call does nothing.
    if (m_grid->m_zeile >= 0) m_grid->zellwertSetzen(m_grid->m_zeile, ColIndex(), wert, false);
}

Column* GridColumns::Item(int index) const {
    return index >= 0 && index < Count() ? m_spalten[static_cast<size_t>(index)].get() : nullptr;
}

// Every data field is tried before any caption. If column 0 has the caption "Ort" and column 3 the
// data field "Ort", the name finds column 3.
Column* GridColumns::Item(const QString& name) const {
    const QString schluessel = vb::TextSchluessel(name);
    for (const auto& s : m_spalten)
        if (vb::TextSchluessel(s->DataField()) == schluessel) return s.get();
    for (const auto& s : m_spalten)
        if (vb::TextSchluessel(s->Caption()) == schluessel) return s.get();
    return nullptr;
}

Column& GridColumns::operator()(int index) const {
    Column* s = Item(index);
    // Where Item answers nullptr, the call operators raise the VB error for an invalid call; the
    // dereference below depends on that call not returning.
    if (!s) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
    return *s;
}

Column& GridColumns::operator()(const QString& name) const {
    Column* s = Item(name);
    if (!s) vb::FehlerAusloesen(vb::vbUngueltigerAufruf);
    return *s;
}

Column& GridColumns::Add(int index) {
    index = std::clamp(index, 0, Count());
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    // Display order of the others stays; the new column shows at its index.
    std::vector<std::pair<int, Column*>> ordnung;
    // The places on screen must be read before the insert, because Order goes through ColIndex and
    // the header still has the old sections. The pointers stay valid, as the list holds its
    // columns by unique_ptr.
    for (const auto& s : m_spalten) ordnung.emplace_back(s->Order(), s.get());
    m_spalten.insert(m_spalten.begin() + index, std::unique_ptr<Column>(new Column(m_grid)));
    Column* neu = m_spalten[static_cast<size_t>(index)].get();
    std::sort(ordnung.begin(), ordnung.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Column*> folge;
    for (const auto& [o, s] : ordnung) folge.push_back(s);
    // The index counts as list place and as screen place. With A, B, C shown as C, A, B, Add(1)
    // makes the list A, N, B, C and the display C, N, A, B.
    folge.insert(folge.begin() + std::min<size_t>(static_cast<size_t>(index), folge.size()), neu);
    m_grid->spaltenNeu();
    m_grid->m_inEreignis = true;
    // Places are filled from left to right. A section still to be placed lies at pos or to its
    // right, so moving it never disturbs those already set.
    for (size_t pos = 0; pos < folge.size(); ++pos) {
        const int logisch = folge[pos]->ColIndex();
        const int von = kopf->visualIndex(logisch);
        if (von != static_cast<int>(pos)) kopf->moveSection(von, static_cast<int>(pos));
    }
    m_grid->m_inEreignis = false;
    m_grid->teilungAbgleichen();
    return *neu;
}

void GridColumns::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    QHeaderView* kopf = m_grid->m_ansicht->horizontalHeader();
    std::vector<std::pair<int, Column*>> ordnung;
    // The column to go is left out here, since the erase below destroys it and a pointer to it
    // would dangle.
    for (const auto& s : m_spalten)
        if (s.get() != m_spalten[static_cast<size_t>(index)].get()) ordnung.emplace_back(s->Order(), s.get());
    m_spalten.erase(m_spalten.begin() + index);
    std::sort(ordnung.begin(), ordnung.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_grid->spaltenNeu();
    m_grid->m_inEreignis = true;
    for (size_t pos = 0; pos < ordnung.size(); ++pos) {
        const int von = kopf->visualIndex(ordnung[pos].second->ColIndex());
        if (von != static_cast<int>(pos)) kopf->moveSection(von, static_cast<int>(pos));
    }
    m_grid->m_inEreignis = false;
    m_grid->teilungAbgleichen();
}

void GridColumns::Clear() {
    m_spalten.clear();
    m_grid->spaltenNeu();
}

// --- splits, selection ------------------------------------------------------------

Split& GridSplits::Add(int index) {
    index = std::clamp(index, 0, Count());
    m_splits.insert(m_splits.begin() + index, Split{});
    m_grid->kopfhoeheSetzen();
    return m_splits[static_cast<size_t>(index)];
}

void GridSplits::Remove(int index) {
    // The last split cannot be removed, so m_splits never becomes empty this way and an index of 0
    // stays valid.
    if (Count() <= 1 || index < 0 || index >= Count()) return;
    m_splits.erase(m_splits.begin() + index);
    // With two splits and m_split at 1, removing one leaves a count of 1 and m_split falls to 0.
    m_grid->m_split = std::min(m_grid->m_split, Count() - 1);
    m_grid->kopfhoeheSetzen();
}

void GridSelBookmarks::Add(const GridLesezeichen& lz) {
    // m_liste keeps the order of selection and m_menge answers contains quickly. Both must hold
    // the same bookmarks without duplicates, so every change goes to both.
    if (lz.isEmpty() || m_menge.contains(lz)) return;
    m_liste.push_back(lz);
    m_menge.insert(lz);
    m_grid->ansichtenNeuZeichnen();
}

void GridSelBookmarks::Remove(int i) {
    if (i < 0 || i >= Count()) return;
    // The set goes first, because the bookmark is read from the list entry that the next line
    // erases.
    m_menge.remove(m_liste[static_cast<size_t>(i)]);
    m_liste.erase(m_liste.begin() + i);
    m_grid->ansichtenNeuZeichnen();
}

void GridSelBookmarks::Clear() {
    m_liste.clear();
    m_menge.clear();
    m_grid->ansichtenNeuZeichnen();
}

}  // namespace ui
