// Named grid layouts: what a layout holds and the file that keeps them.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

#include "platform/ui/GridIntern.h"
#include "platform/ui/GridLayoutDatei.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

using vb::Variant;

namespace {

// Turns a data grid's look (settings, splits, styles, columns) into JSON and back, and keeps such
// layouts by name in a JSON file. Saving runs from GridLayouts::Add through LayoutAlsJson, which
// gathers the alsJson results of styles and columns, to gridlayout::Speichern. Loading runs from
// LoadLayout through gridlayout::Laden to LayoutAusJson, which rebuilds the columns and then their
// display order. The reading helpers replace missing or wrongly typed values with defaults and
// limit the rest, so one bad field does not stop a load. Changes to the file go through aendern,
// which holds a lock while it reads, changes and replaces the file; plain reading takes no lock.
const QString Kennung = QStringLiteral("Taldrin-Tabellenlayouts");
// TextSchreiben puts this number into the file and TextLesen refuses a file with a higher one.
// Raising it therefore makes programs with the lower number reject newly saved files.
constexpr int Formatversion = 1;
// Longest text, in QChars, that the readers here take from one JSON string; longer ones are cut,
// not refused.
constexpr int MaxText = 8000;

// The default stands in when the key is missing or holds no string. A string that is present but
// empty is returned empty, so "HeadingStyle": "" does not become "Heading".
QString text(const QJsonObject& o, const char* name, const QString& vorgabe = {}) {
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isString() ? v.toString().left(MaxText) : vorgabe;
}

// A finite number outside the range moves to the nearer bound: a font size of 500 with bounds 1 to
// 200 gives 200. The default itself is returned unclamped.
double zahl(const QJsonObject& o, const char* name, double vorgabe, double von, double bis) {
    const QJsonValue v = o.value(QLatin1String(name));
    if (!v.isDouble()) return vorgabe;
    const double d = v.toDouble();
    return std::isfinite(d) ? std::clamp(d, von, bis) : vorgabe;
}

// Rounds after clamping, halves away from zero (2.5 gives 3), so with whole bounds the result
// stays in range.
int ganz(const QJsonObject& o, const char* name, int vorgabe, int von, int bis) {
    return static_cast<int>(std::lround(zahl(o, name, vorgabe, von, bis)));
}

bool wahr(const QJsonObject& o, const char* name, bool vorgabe) {
    const QJsonValue v = o.value(QLatin1String(name));
    return v.isBool() ? v.toBool() : vorgabe;
}

// Writes #rrggbb, so an alpha part is not kept.
QJsonValue farbe(const QColor& c) { return c.isValid() ? QJsonValue(c.name(QColor::HexRgb)) : QJsonValue(); }

// A missing key and a text QColor can't parse both give an invalid colour, which the styles here
// treat as "not set".
QColor farbeLesen(const QJsonObject& o, const char* name) {
    const QString t = text(o, name);
    return t.isEmpty() ? QColor() : QColor::fromString(t);
}

// Currency and Date are wrapped in an object with a telling key, since a bare text or number would
// come back from wertAusJson as a String or a plain number.
QJsonValue wertAlsJson(const Variant& w) {
    switch (w.typ()) {
    case vb::VarType::Null: return QJsonValue(QJsonValue::Null);
    // Inserting Undefined into a QJsonObject leaves the key out. wertAusJson then finds no value
    // and returns an empty Variant again, which keeps Empty apart from Null.
    case vb::VarType::Empty: return QJsonValue(QJsonValue::Undefined);
    case vb::VarType::Boolean: return w.boolWert();
    case vb::VarType::Integer:
    case vb::VarType::Long: return static_cast<qint64>(w.ganzWert());
    case vb::VarType::Single:
    case vb::VarType::Double: return w.doubleWert();
    case vb::VarType::Currency: return QJsonObject{{QStringLiteral("Betrag"), w.currencyWert().toInvariantString()}};
    case vb::VarType::Date: return QJsonObject{{QStringLiteral("Datum"), w.doubleWert()}};
    case vb::VarType::String: return w.textWert();
    }
    return {};
}

// Counterpart of wertAlsJson. What it can't interpret becomes an empty Variant rather than an
// error.
Variant wertAusJson(const QJsonValue& v) {
    if (v.isNull()) return Variant::Null();
    if (v.isBool()) return Variant(v.toBool());
    if (v.isString()) return Variant(v.toString().left(MaxText));
    if (v.isDouble()) {
        const double d = v.toDouble();
        // JSON has a single number type, so whole numbers within ±2147483647 come back as 32-bit
        // integers whatever they were before: a Double 3.0 returns as integer 3, while 3.5 and
        // 3000000000 return as Double. The range check must precede the cast, which is undefined
        // for values that don't fit.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) <= 2147483647.0) return Variant(static_cast<int32_t>(d));
        return std::isfinite(d) ? Variant(d) : Variant();
    }
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        if (o.contains(QStringLiteral("Betrag"))) {
            vb::Currency c;
            if (vb::Currency::ausText(o.value(QStringLiteral("Betrag")).toString(), c)) return Variant(c);
            return {};
        }
        if (o.contains(QStringLiteral("Datum"))) {
            const double d = o.value(QStringLiteral("Datum")).toDouble();
            if (std::isfinite(d) && std::abs(d) < 3.0e6) return Variant::Datum(d);
        }
    }
    return {};
}

}  // namespace

// --- styles and columns -----------------------------------------------------------

QJsonObject Style::alsJson() const {
    // Apart from the name, attributes that are not set are left out; ausJson reads a missing key
    // as "not set", so inheritance from the parent survives a save and load.
    QJsonObject o;
    o[QStringLiteral("Name")] = Name;
    if (!Parent.isEmpty()) o[QStringLiteral("Parent")] = Parent;
    if (ForeColor.isValid()) o[QStringLiteral("ForeColor")] = farbe(ForeColor);
    if (BackColor.isValid()) o[QStringLiteral("BackColor")] = farbe(BackColor);
    if (Font) {
        o[QStringLiteral("Font")] = QJsonObject{{QStringLiteral("Name"), Font->family()},
                                                {QStringLiteral("Size"), Font->pointSizeF()},
                                                {QStringLiteral("Bold"), Font->bold()},
                                                {QStringLiteral("Italic"), Font->italic()}};
    }
    if (Alignment >= 0) o[QStringLiteral("Alignment")] = Alignment;
    if (VerticalAlignment >= 0) o[QStringLiteral("VerticalAlignment")] = VerticalAlignment;
    if (WrapText) o[QStringLiteral("WrapText")] = *WrapText;
    // Position and transparency are stored only together with a picture, and ausJson likewise
    // reads them only if a picture is named.
    if (!ForegroundPictureFile.isEmpty()) {
        o[QStringLiteral("ForegroundPicture")] = ForegroundPictureFile;
        o[QStringLiteral("ForegroundPicturePosition")] = ForegroundPicturePosition;
        o[QStringLiteral("TransparentForegroundPicture")] = TransparentForegroundPicture;
    }
    return o;
}

Style Style::ausJson(const QJsonObject& o) {
    Style s;
    s.Name = text(o, "Name").left(200);
    s.Parent = text(o, "Parent").left(200);
    s.ForeColor = farbeLesen(o, "ForeColor");
    s.BackColor = farbeLesen(o, "BackColor");
    const QJsonValue f = o.value(QStringLiteral("Font"));
    if (f.isObject()) {
        const QJsonObject fo = f.toObject();
        QFont font(text(fo, "Name").left(200));
        const double groesse = zahl(fo, "Size", 9, 1, 200);
        font.setPointSizeF(groesse);
        font.setBold(wahr(fo, "Bold", false));
        font.setItalic(wahr(fo, "Italic", false));
        s.Font = font;
    }
    // -1 means "not set" for both alignments, which is why it is the default as well as the lower
    // bound, and why alsJson writes values from 0 up.
    s.Alignment = ganz(o, "Alignment", -1, -1, dbgGeneral);
    s.VerticalAlignment = ganz(o, "VerticalAlignment", -1, -1, dbgVertCenter);
    // WrapText has three states: true, false and unset. Reading it through wahr() would turn a
    // missing key into a definite value and hide the parent's setting.
    if (o.value(QStringLiteral("WrapText")).isBool()) s.WrapText = o.value(QStringLiteral("WrapText")).toBool();
    const QString bild = text(o, "ForegroundPicture");
    if (!bild.isEmpty()) {
        s.ForegroundPicturePosition = ganz(o, "ForegroundPicturePosition", dbgFPLeft, 0, dbgFPPictureOnly);
        s.TransparentForegroundPicture = wahr(o, "TransparentForegroundPicture", false);
        // If the picture can't be loaded, its file name is still kept, so the next save writes it
        // out again instead of dropping it from the layout.
        if (!s.PictureLaden(bild)) s.ForegroundPictureFile = bild;
    }
    return s;
}

// Several keys are written only where the value differs from the default that ausJson assumes.
// Changing such a default on one side alone would alter columns in files already saved.
QJsonObject Column::alsJson() const {
    QJsonObject o;
    o[QStringLiteral("DataField")] = d.dataField;
    o[QStringLiteral("Caption")] = d.caption;
    o[QStringLiteral("Width")] = d.width;
    if (d.vonHand) o[QStringLiteral("BreiteVonHand")] = true;
    o[QStringLiteral("Visible")] = d.visible;
    // Column::ausJson does not read this key. The position can be applied only once all columns
    // exist, so LayoutAusJson evaluates it.
    o[QStringLiteral("Order")] = Order();
    if (!d.numberFormat.isEmpty()) o[QStringLiteral("NumberFormat")] = d.numberFormat;
    o[QStringLiteral("Alignment")] = d.alignment;
    if (d.locked) o[QStringLiteral("Locked")] = true;
    if (!d.allowFocus) o[QStringLiteral("AllowFocus")] = false;
    if (!d.defaultValue.isEmpty()) o[QStringLiteral("DefaultValue")] = d.defaultValue;
    if (!d.footerText.isEmpty()) o[QStringLiteral("FooterText")] = d.footerText;
    o[QStringLiteral("HeadingStyle")] = d.headingStyle;
    o[QStringLiteral("FooterStyle")] = d.footerStyle;
    const QJsonObject stil = d.stil.alsJson();
    // Style::alsJson writes the name even for a style with nothing set, so a size of 1 means there
    // is nothing worth storing.
    if (stil.size() > 1) o[QStringLiteral("Style")] = stil;
    if (d.button) o[QStringLiteral("Button")] = true;
    if (d.wrapText) o[QStringLiteral("WrapText")] = true;
    if (!d.qualifizierer.isEmpty()) o[QStringLiteral("Qualifizierer")] = d.qualifizierer;
    if (d.sortiersperre) o[QStringLiteral("Sortiersperre")] = true;
    if (!d.tag.isEmpty()) o[QStringLiteral("Tag")] = d.tag;
    if (d.valueItems.Presentation != dbgNormal || d.valueItems.Translate || !d.valueItems.Items.empty()) {
        QJsonArray werte;
        for (const ValueItem& w : d.valueItems.Items)
            werte.append(QJsonObject{{QStringLiteral("Value"), wertAlsJson(w.Value)},
                                     {QStringLiteral("DisplayValue"), w.DisplayValue}});
        o[QStringLiteral("ValueItems")] = QJsonObject{{QStringLiteral("Presentation"), d.valueItems.Presentation},
                                                      {QStringLiteral("Translate"), d.valueItems.Translate},
                                                      {QStringLiteral("Validate"), d.valueItems.Validate},
                                                      {QStringLiteral("Items"), werte}};
    }
    if (!d.regex.empty()) {
        QJsonArray stile;
        for (const RegexZellstil& r : d.regex)
            stile.append(QJsonObject{{QStringLiteral("Condition"), r.Bedingung},
                                     {QStringLiteral("Regex"), r.Muster},
                                     {QStringLiteral("Style"), r.Stil.alsJson()}});
        o[QStringLiteral("CellStyles")] = stile;
    }
    return o;
}

void Column::ausJson(const QJsonObject& o) {
    // Starts from fresh data, so settings of an earlier state whose keys are missing in the file
    // don't linger.
    d = Daten{};
    d.dataField = text(o, "DataField").left(500);
    d.caption = text(o, "Caption");
    d.width = zahl(o, "Width", 1200, 0, 1.0e6);
    d.vonHand = wahr(o, "BreiteVonHand", false);
    d.visible = wahr(o, "Visible", true);
    d.numberFormat = text(o, "NumberFormat").left(500);
    d.alignment = ganz(o, "Alignment", dbgGeneral, 0, dbgGeneral);
    d.locked = wahr(o, "Locked", false);
    d.allowFocus = wahr(o, "AllowFocus", true);
    d.defaultValue = text(o, "DefaultValue");
    // True when something other than blanks stands before the first semicolon: "5;x" gives true,
    // ";x" and " ;x" give false.
    d.defaultAusDatei = !d.defaultValue.section(QLatin1Char(';'), 0, 0).trimmed().isEmpty();
    d.footerText = text(o, "FooterText");
    d.headingStyle = text(o, "HeadingStyle", QStringLiteral("Heading")).left(200);
    d.footerStyle = text(o, "FooterStyle", QStringLiteral("Footing")).left(200);
    if (o.value(QStringLiteral("Style")).isObject()) d.stil = Style::ausJson(o.value(QStringLiteral("Style")).toObject());
    d.button = wahr(o, "Button", false);
    d.wrapText = wahr(o, "WrapText", false);
    d.qualifizierer = text(o, "Qualifizierer").left(200);
    d.sortiersperre = wahr(o, "Sortiersperre", false);
    d.tag = text(o, "Tag");
    const QJsonValue vi = o.value(QStringLiteral("ValueItems"));
    if (vi.isObject()) {
        const QJsonObject w = vi.toObject();
        d.valueItems.Presentation = ganz(w, "Presentation", dbgNormal, 0, dbgCheckBox);
        d.valueItems.Translate = wahr(w, "Translate", false);
        d.valueItems.Validate = wahr(w, "Validate", false);
        // toArray() gives an empty array for a missing or wrongly typed value, so the loop simply
        // doesn't run.
        for (const QJsonValue& e : w.value(QStringLiteral("Items")).toArray()) {
            const QJsonObject eo = e.toObject();
            d.valueItems.Items.push_back({wertAusJson(eo.value(QStringLiteral("Value"))), text(eo, "DisplayValue")});
        }
    }
    for (const QJsonValue& e : o.value(QStringLiteral("CellStyles")).toArray()) {
        const QJsonObject eo = e.toObject();
        // Only the pattern text is stored in the file; the expression is built anew from the
        // shortened text, so both members of the entry agree.
        const QString muster = text(eo, "Regex").left(500);
        RegexZellstil r{ganz(eo, "Condition", dbgAllCells, -1, 64), muster,
                        Style::ausJson(eo.value(QStringLiteral("Style")).toObject()), QRegularExpression(muster)};
        d.regex.push_back(std::move(r));
    }
}

// --- the grid's layout ----------------------------------------------------------------

QJsonObject TDBGrid::LayoutAlsJson() const {
    QJsonObject o;
    o[QStringLiteral("HeadLines")] = m_headLines;
    o[QStringLiteral("FootLines")] = m_footLines;
    // Left out at 0, and LayoutAusJson reads the missing key as 0 again.
    if (m_rowHeight > 0) o[QStringLiteral("RowHeight")] = m_rowHeight;
    o[QStringLiteral("AlternatingRowStyle")] = m_alternating;
    o[QStringLiteral("Appearance")] = m_appearance;
    o[QStringLiteral("MarqueeStyle")] = m_marquee;
    o[QStringLiteral("MultiSelect")] = m_multiSelect;
    o[QStringLiteral("FilterBar")] = m_filterBar;
    o[QStringLiteral("ColumnFooters")] = m_columnFooters;
    o[QStringLiteral("ColumnHeaders")] = m_columnHeaders;
    o[QStringLiteral("RecordSelectors")] = m_recordSelectors;
    if (!m_caption.isEmpty()) o[QStringLiteral("Caption")] = m_caption;
    o[QStringLiteral("AllowColMove")] = m_allowColMove;
    o[QStringLiteral("AllowRowSizing")] = m_allowRowSizing;
    o[QStringLiteral("FetchRowStyle")] = m_fetchRowStyle;
    o[QStringLiteral("CellTips")] = m_cellTips;
    o[QStringLiteral("ScrollTips")] = m_scrollTips;
    QJsonArray splits;
    for (int i = 0; i < m_splits.Count(); ++i) {
        const Split& sp = m_splits(i);
        QJsonObject so{{QStringLiteral("Caption"), sp.Caption}};
        if (sp.Size != 1) so[QStringLiteral("Size")] = sp.Size;
        if (!sp.AllowSizing) so[QStringLiteral("AllowSizing")] = false;
        if (sp.ExtendRightColumn) so[QStringLiteral("ExtendRightColumn")] = true;
        if (!sp.Ausgeblendet.empty()) {
            QJsonArray aus;
            // Column numbers refer to the order of the Columns array below, not to display
            // positions. That array is written and read in collection order, so the numbers still
            // fit after loading.
            for (int c : sp.Ausgeblendet) aus.append(c);
            so[QStringLiteral("HiddenColumns")] = aus;
        }
        splits.append(so);
    }
    o[QStringLiteral("Splits")] = splits;
    QJsonArray stile;
    auto& alle = const_cast<GridStyles&>(m_styles);
    for (int i = 0; i < alle.Count(); ++i) stile.append(alle.Item(i).alsJson());
    o[QStringLiteral("Styles")] = stile;
    QJsonArray spalten;
    for (int i = 0; i < m_columns.Count(); ++i) spalten.append(m_columns(i).alsJson());
    o[QStringLiteral("Columns")] = spalten;
    return o;
}

// Both checks on the columns come before the first assignment, so a return of false leaves the
// grid as it was. After them nothing fails: bad single values fall back to defaults. An empty
// Columns array is accepted and leaves the grid without columns.
bool TDBGrid::LayoutAusJson(const QJsonObject& o) {
    const QJsonValue spaltenWert = o.value(QStringLiteral("Columns"));
    if (!spaltenWert.isArray()) return false;
    const QJsonArray spalten = spaltenWert.toArray();
    if (spalten.size() > 1000) return false;

    m_headLines = zahl(o, "HeadLines", m_headLines, 0, 10);
    m_footLines = zahl(o, "FootLines", m_footLines, 0, 10);
    // Row height and caption fall back to 0 and empty text, not to the current value as the
    // settings around them do. LayoutAlsJson omits them in just those cases, so a missing key has
    // to reset them.
    m_rowHeight = zahl(o, "RowHeight", 0, 0, 20000);
    m_alternating = wahr(o, "AlternatingRowStyle", m_alternating);
    m_marquee = ganz(o, "MarqueeStyle", m_marquee, 0, dbgFloatingEditor);
    m_multiSelect = ganz(o, "MultiSelect", m_multiSelect, 0, dbgMultiSelectExtended);
    m_filterBar = wahr(o, "FilterBar", m_filterBar);
    m_columnFooters = wahr(o, "ColumnFooters", m_columnFooters);
    m_columnHeaders = wahr(o, "ColumnHeaders", m_columnHeaders);
    m_caption = text(o, "Caption");
    m_fetchRowStyle = wahr(o, "FetchRowStyle", m_fetchRowStyle);
    m_cellTips = ganz(o, "CellTips", m_cellTips, 0, dbgFloating);
    m_scrollTips = wahr(o, "ScrollTips", m_scrollTips);
    setAppearance(ganz(o, "Appearance", m_appearance, 0, 1));
    setRecordSelectors(m_recordSelectors = wahr(o, "RecordSelectors", m_recordSelectors));
    setAllowColMove(wahr(o, "AllowColMove", m_allowColMove));
    setAllowRowSizing(wahr(o, "AllowRowSizing", m_allowRowSizing));

    const QJsonArray splits = o.value(QStringLiteral("Splits")).toArray();
    // With no splits or more than 16 the grid keeps its present ones, so the list is never emptied
    // by a load.
    if (!splits.isEmpty() && splits.size() <= 16) {
        m_splits.m_splits.clear();
        for (const QJsonValue& s : splits) {
            const QJsonObject so = s.toObject();
            Split sp;
            sp.Caption = text(so, "Caption");
            const double groesse = so.value(QStringLiteral("Size")).toDouble(1);
            // An unusable size becomes 1 instead of the nearest bound: 0, -2 and 150 all give 1.
            sp.Size = groesse > 0 && groesse <= 100 ? groesse : 1;
            sp.AllowSizing = wahr(so, "AllowSizing", true);
            sp.ExtendRightColumn = wahr(so, "ExtendRightColumn", false);
            for (const QJsonValue& c : so.value(QStringLiteral("HiddenColumns")).toArray()) {
                // toInt yields -1 for anything but a whole number that fits an int, and the check
                // below drops it.
                const int col = c.toInt(-1);
                if (col >= 0 && col < 100000) sp.Ausgeblendet.insert(col);
            }
            m_splits.m_splits.push_back(std::move(sp));
        }
        // The current split must still exist: with index 2 and only two splits loaded, it becomes
        // 1.
        m_split = std::min(m_split, m_splits.Count() - 1);
    }
    // Styles are merged in by name. Each named style is replaced as a whole, while styles the file
    // doesn't mention are not removed.
    for (const QJsonValue& s : o.value(QStringLiteral("Styles")).toArray()) {
        Style neu = Style::ausJson(s.toObject());
        if (neu.Name.isEmpty()) continue;
        Style& ziel = m_styles.Add(neu.Name);
        // Normal takes no parent from the file. A parent there could itself build on Normal, and
        // the chain would run in a circle.
        if (neu.Name.compare(QStringLiteral("Normal"), Qt::CaseInsensitive) == 0) neu.Parent.clear();
        ziel = std::move(neu);
    }

    // The filter editor stands in the cell of one of the old columns, so it has to close before
    // they go.
    m_ansicht->kopf()->filterBeenden();
    // Destroys the old Column objects; references and pointers to them are invalid from here on.
    m_columns.m_spalten.clear();
    std::vector<std::pair<int, int>> ordnung;  // display position, column
    for (const QJsonValue& s : spalten) {
        auto spalte = std::unique_ptr<Column>(new Column(this));
        const QJsonObject so = s.toObject();
        spalte->ausJson(so);
        // The second number is the index the column gets in m_spalten below. A column without
        // Order keeps its place in the file as its position.
        ordnung.emplace_back(ganz(so, "Order", static_cast<int>(ordnung.size()), 0, 100000),
                             static_cast<int>(ordnung.size()));
        m_columns.m_spalten.push_back(std::move(spalte));
    }
    spaltenNeu();
    // Sorts by position and, where positions are equal, by column index. Only the sequence
    // matters, so gaps do no harm: 0, 5, 5 become places 0, 1, 2.
    std::stable_sort(ordnung.begin(), ordnung.end());
    QHeaderView* kopf = m_ansicht->horizontalHeader();
    // moveSection emits sectionMoved for each move; the flag is up while these moves come from the
    // program and not from the user.
    m_inEreignis = true;
    // Fills the places from left to right; once a place is filled, later moves take sections from
    // further right and leave it alone. With orders 2, 0, 1 for columns 0, 1, 2 the header goes
    // from 0 1 2 to 1 0 2 and then to 1 2 0.
    for (size_t pos = 0; pos < ordnung.size(); ++pos) {
        // visualIndex returns -1 for a section the header doesn't have; such a column is passed
        // over.
        const int von = kopf->visualIndex(ordnung[pos].second);
        if (von >= 0 && von != static_cast<int>(pos)) kopf->moveSection(von, static_cast<int>(pos));
    }
    m_inEreignis = false;
    teilungAbgleichen();
    // The inner max keeps the upper bound at 0 when there are no columns, as std::clamp must not
    // get an upper bound below the lower one.
    m_col = std::clamp(m_col, 0, std::max(0, m_columns.Count() - 1));
    return true;
}

// False if no file or name is set, if the name isn't found or the file can't be read, or if
// LayoutAusJson refuses the content; the grid keeps its layout in these cases.
bool TDBGrid::LoadLayout() {
    QJsonObject o;
    if (m_layoutDatei.isEmpty() || m_layoutName.isEmpty()) return false;
    if (!gridlayout::Laden(m_layoutDatei, m_layoutName, o)) return false;
    return LayoutAusJson(o);
}

// Reads the file anew on each call, as Namen and Item do, so the result follows changes made by
// other stations.
int GridLayouts::Count() const { return static_cast<int>(Namen().size()); }

QStringList GridLayouts::Namen() const {
    if (m_grid->m_layoutDatei.isEmpty()) return {};
    return gridlayout::Namen(m_grid->m_layoutDatei);
}

// Returns the name in the spelling the file uses, or an empty string if there is none with the
// same comparison key.
QString GridLayouts::Item(const QString& name) const {
    const QString schluessel = vb::TextSchluessel(name);
    for (const QString& n : Namen())
        if (vb::TextSchluessel(n) == schluessel) return n;
    return {};
}

// Stores the grid's present layout. If the name already exists, its layout is replaced, not added
// a second time.
bool GridLayouts::Add(const QString& name) {
    if (m_grid->m_layoutDatei.isEmpty() || name.isEmpty()) return false;
    return gridlayout::Speichern(m_grid->m_layoutDatei, name, m_grid->LayoutAlsJson());
}

// True means that no such layout is left to remove, so a name that was never stored also gives
// true.
bool GridLayouts::Remove(const QString& name) {
    if (m_grid->m_layoutDatei.isEmpty()) return false;
    return gridlayout::Entfernen(m_grid->m_layoutDatei, name);
}

// --- the file ---------------------------------------------------------------------

namespace gridlayout {

// Refuses the file as a whole when its frame is wrong, but skips single entries without a name or
// a layout object. After a refusal layouts is empty and fehler, if given, holds the reason.
bool TextLesen(const QByteArray& text, std::vector<Eintrag>& layouts, QString* fehler) {
    layouts.clear();
    auto falsch = [&](const QString& grund) {
        if (fehler) *fehler = grund;
        layouts.clear();
        return false;
    };
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject())
        return falsch(QStringLiteral("Die Layoutdatei ist beschädigt (Zeichen %1).").arg(pe.offset));
    const QJsonObject o = doc.object();
    // The marker keeps other JSON files from being taken for layouts.
    if (o.value(QStringLiteral("Datei")).toString() != Kennung)
        return falsch(QStringLiteral("Die Datei ist keine Tabellen-Layoutdatei."));
    // A missing version counts as 0 and is accepted.
    if (o.value(QStringLiteral("Version")).toInt() > Formatversion)
        return falsch(QStringLiteral("Die Layoutdatei stammt von einer neueren Programmversion."));
    const QJsonValue liste = o.value(QStringLiteral("Layouts"));
    if (!liste.isArray()) return falsch(QStringLiteral("Die Layoutdatei enthält keine Layouts."));
    for (const QJsonValue& e : liste.toArray()) {
        const QJsonObject eo = e.toObject();
        const QString name = eo.value(QStringLiteral("Name")).toString();
        const QJsonValue layout = eo.value(QStringLiteral("Layout"));
        if (name.isEmpty() || !layout.isObject()) continue;
        const QString schluessel = vb::TextSchluessel(name);
        auto doppelt = std::find_if(layouts.begin(), layouts.end(),
                                    [&](const Eintrag& x) { return vb::TextSchluessel(x.name) == schluessel; });
        if (doppelt != layouts.end()) continue;  // the first of a name counts
        layouts.push_back({name, layout.toObject()});
    }
    return true;
}

QByteArray TextSchreiben(const std::vector<Eintrag>& layouts) {
    QJsonArray liste;
    for (const Eintrag& e : layouts)
        liste.append(QJsonObject{{QStringLiteral("Name"), e.name}, {QStringLiteral("Layout"), e.layout}});
    const QJsonObject o{{QStringLiteral("Datei"), Kennung},
                        {QStringLiteral("Version"), Formatversion},
                        {QStringLiteral("Layouts"), liste}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

namespace {

// Has three outcomes: true for a file that was read, is missing or is blank; false with defekt
// unset when it can't be opened; false with defekt set when TextLesen refused the content. For a
// missing or blank file layouts is not touched, so callers pass an empty list.
bool dateiLesen(const QString& datei, std::vector<Eintrag>& layouts, bool& defekt, QString* fehler) {
    defekt = false;
    QFile f(datei);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        if (fehler) *fehler = QStringLiteral("Die Layoutdatei %1 kann nicht gelesen werden.").arg(datei);
        return false;
    }
    const QByteArray inhalt = f.readAll();
    if (inhalt.trimmed().isEmpty()) return true;
    if (!TextLesen(inhalt, layouts, fehler)) {
        defekt = true;
        return false;
    }
    return true;
}

// Runs one change to the file from reading to writing. The lock is held until sperre is destroyed
// on return; without it two stations could read the same state and the later write would lose the
// earlier one's change.
bool aendern(const QString& datei, const std::function<bool(std::vector<Eintrag>&)>& aenderung, QString* fehler) {
    QLockFile sperre(datei + QStringLiteral(".lck"));
    // In milliseconds: a lock older than 30 seconds counts as stale and may be taken over. Waiting
    // for a lock in use ends after 10 seconds.
    sperre.setStaleLockTime(30000);
    if (!sperre.tryLock(10000)) {
        if (fehler) *fehler = QStringLiteral("Die Layoutdatei ist von einer anderen Station gesperrt.");
        return false;
    }
    std::vector<Eintrag> layouts;
    bool defekt = false;
    // Collected separately, so that fehler stays untouched when a damaged file is set aside and
    // the change then succeeds.
    QString lesefehler;
    if (!dateiLesen(datei, layouts, defekt, &lesefehler)) {
        if (!defekt) {
            if (fehler) *fehler = lesefehler;
            return false;
        }
        // Kept, not overwritten: the damaged file may still be worth a look.
        const QString kopie = datei + QStringLiteral(".defekt");
        // QFile::copy doesn't overwrite an existing file, so the earlier copy has to go first;
        // only the latest damaged state is kept.
        QFile::remove(kopie);
        // Without a copy nothing is written, and the damaged file stays as the only record of its
        // content.
        if (!QFile::copy(datei, kopie)) {
            if (fehler) *fehler = lesefehler;
            return false;
        }
        layouts.clear();
    }
    // False from the callback means "nothing changed", not failure: the file is left unwritten and
    // the call succeeds.
    if (!aenderung(layouts)) return true;
    // QSaveFile writes to a temporary file and puts it in place on commit. Readers, who take no
    // lock, thus see either the old or the new content, and a failed write leaves the old file
    // standing.
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly) || f.write(TextSchreiben(layouts)) < 0 || !f.commit()) {
        if (fehler) *fehler = QStringLiteral("Die Layoutdatei %1 kann nicht geschrieben werden.").arg(datei);
        return false;
    }
    return true;
}

}  // namespace

// An empty list can mean no layouts or a failed read; fehler tells the two apart.
std::vector<Eintrag> Lesen(const QString& datei, QString* fehler) {
    std::vector<Eintrag> layouts;
    bool defekt = false;
    if (!dateiLesen(datei, layouts, defekt, fehler)) layouts.clear();
    return layouts;
}

QStringList Namen(const QString& datei) {
    QStringList namen;
    for (const Eintrag& e : Lesen(datei)) namen << e.name;
    return namen;
}

// layout is assigned only when the name is found.
bool Laden(const QString& datei, const QString& name, QJsonObject& layout) {
    const QString schluessel = vb::TextSchluessel(name);
    for (const Eintrag& e : Lesen(datei))
        if (vb::TextSchluessel(e.name) == schluessel) {
            layout = e.layout;
            return true;
        }
    return false;
}

bool Speichern(const QString& datei, const QString& name, const QJsonObject& layout, QString* fehler) {
    if (name.isEmpty()) return false;
    return aendern(
        datei,
        [&](std::vector<Eintrag>& layouts) {
            const QString schluessel = vb::TextSchluessel(name);
            for (Eintrag& e : layouts)
                if (vb::TextSchluessel(e.name) == schluessel) {
                    // The entry keeps its place and the spelling of its name; only the layout is
                    // exchanged.
                    e.layout = layout;
                    return true;
                }
            layouts.push_back({name, layout});
            return true;
        },
        fehler);
}

bool Entfernen(const QString& datei, const QString& name, QString* fehler) {
    // Nothing to remove, and returning here avoids creating a lock file beside a file that doesn't
    // exist.
    if (!QFile::exists(datei)) return true;
    return aendern(
        datei,
        [&](std::vector<Eintrag>& layouts) {
            const QString schluessel = vb::TextSchluessel(name);
            const auto vorher = layouts.size();
            layouts.erase(std::remove_if(layouts.begin(), layouts.end(),
                                         [&](const Eintrag& e) { return vb::TextSchluessel(e.name) == schluessel; }),
                          layouts.end());
            // False when the name wasn't there, which makes aendern skip the write.
            return layouts.size() != vorher;
        },
        fehler);
}

}  // namespace gridlayout
}  // namespace ui
