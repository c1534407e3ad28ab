#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/GridQuelle.h"
#include "platform/vb/Variant.h"

class QPrinter;
class QScrollBar;
class QLabel;
class QHBoxLayout;

namespace ui {

class TDBGrid;
class TDBDropDown;
class TabellenArray;
class GridAnsicht;
class GridModell;
class GridFuss;

// --- constants ----------------------------------------------------------------

enum GridMarquee : int {
    dbgDottedCellBorder = 0,
    dbgSolidCellBorder = 1,
    dbgHighlightCell = 2,
    dbgHighlightRow = 3,
    dbgHighlightRowRaiseCell = 4,
    dbgNoMarquee = 5,
    dbgFloatingEditor = 6,
};
enum GridMehrfachauswahl : int { dbgMultiSelectNone = 0, dbgMultiSelectSimple = 1, dbgMultiSelectExtended = 2 };
enum GridAusrichtung : int { dbgLeft = 0, dbgRight = 1, dbgCenter = 2, dbgGeneral = 3 };
enum GridVertikal : int { dbgVertTop = 0, dbgVertBottom = 1, dbgVertCenter = 2 };
enum GridDarstellung : int { dbgFlat = 0, dbg3D = 1 };
enum GridWertdarstellung : int { dbgNormal = 0, dbgRadioButton = 1, dbgComboBox = 2, dbgCheckBox = 4 };
// Which cells a cell style applies to.
enum GridZellbedingung : int { dbgAllCells = -1, dbgNormalCell = 0, dbgCurrentCell = 1, dbgSelectedRow = 4 };
// Where a style's picture stands in its cell.
enum GridBildlage : int { dbgFPLeft = 0, dbgFPRight = 1, dbgFPLeftOfText = 2, dbgFPRightOfText = 3,
                          dbgFPTopOfText = 4, dbgFPBottomOfText = 5, dbgFPPictureOnly = 6 };
// Row indexes of the cells that are no data rows (cell tips, hit tests).
enum GridZeilenort : int {
    dbgRowHeading = -1,
    dbgRowSplitCaption = -2,
    dbgRowGridCaption = -3,
    dbgRowFilterBar = -5,
    dbgRowFooter = -6,
};
// Scroll bar of FetchScrollTips.
enum GridRollbalken : int { dbgHorizontal = 1, dbgVertical = 2 };
// Responses of the Error event.
enum GridAntwort : int { dbgResponseIgnore = 0, dbgResponseDisplay = 1 };
// Cell tips.
enum GridZelltipps : int { dbgNoCellTips = 0, dbgAnchored = 1, dbgFloating = 2 };
// Data modes.
enum GridDatenart : int { dbgBound = 0, dbgUnbound = 1, dbgXArray = 4 };

// --- styles -------------------------------------------------------------------

// A named look: what a style leaves unset it takes from its parent.
struct Style {
    QString Name;
    QString Parent;
    QColor ForeColor;       // invalid: from the parent
    QColor BackColor;
    std::optional<QFont> Font;
    int Alignment = -1;     // GridAusrichtung, -1 from the parent
    int VerticalAlignment = -1;
    std::optional<bool> WrapText;
    QIcon ForegroundPicture;
    QString ForegroundPictureFile;  // where the picture came from (kept with layouts)
    int ForegroundPicturePosition = dbgFPLeft;
    bool TransparentForegroundPicture = false;

    // Loads the picture; a missing file leaves the style without one.
    bool PictureLaden(const QString& datei);
    QJsonObject alsJson() const;
    static Style ausJson(const QJsonObject& o);
};

class GridStyles {
public:
    int Count() const { return static_cast<int>(m_stile.size()); }
    // The style of that name without regard to case; nullptr when missing.
    Style* Item(const QString& name);
    const Style* Item(const QString& name) const;
    Style& Item(int index) { return m_stile[static_cast<size_t>(index)]; }
    bool Enthaelt(const QString& name) const { return Item(name) != nullptr; }
    // A new style (or the existing one of that name).
    Style& Add(const QString& name);
    void Remove(const QString& name);
    // The style with its parents' settings filled in.
    Style Wirksam(const QString& name) const;

private:
    std::vector<Style> m_stile;
};

// --- value items ----------------------------------------------------------------

struct ValueItem {
    vb::Variant Value;
    QString DisplayValue;
};

struct ValueItems {
    int Presentation = dbgNormal;
    bool Translate = false;  // show DisplayValue instead of the value
    bool Validate = false;
    std::vector<ValueItem> Items;
    void Add(const vb::Variant& wert, const QString& anzeige) { Items.push_back({wert, anzeige}); }
    void Clear() { Items.clear(); }
    int Count() const { return static_cast<int>(Items.size()); }
};

// A style for the cells of a column whose text matches a pattern.
struct RegexZellstil {
    int Bedingung = dbgAllCells;
    QString Muster;
    Style Stil;
    QRegularExpression ausdruck;  // compiled once
};

// --- columns --------------------------------------------------------------------

class Column {
public:
    int ColIndex() const;
    const QString& DataField() const { return d.dataField; }
    // Heading text; lines break at CR LF.
    const QString& Caption() const { return d.caption; }
    double Width() const { return d.width; }  // twips
    // The user sized the column by hand: the grid shows it at that width
    // and fits only the other columns to the window (kept with layouts;
    // setWidth makes it the program's width again).
    bool BreiteVonHand() const { return d.vonHand; }
    bool Visible() const { return d.visible; }
    int Order() const;                         // display position
    const QString& NumberFormat() const { return d.numberFormat; }
    int Alignment() const { return d.alignment; }
    bool Locked() const { return d.locked; }
    bool AllowFocus() const { return d.allowFocus; }
    const QString& DefaultValue() const { return d.defaultValue; }
    const QString& FooterText() const { return d.footerText; }
    const QString& HeadingStyle() const { return d.headingStyle; }
    const QString& FooterStyle() const { return d.footerStyle; }
    // The column's own look (colours, font, alignment), over the grid's.
    Style& ColStyle() { return d.stil; }
    const Style& ColStyle() const { return d.stil; }
    QColor ForeColor() const { return d.stil.ForeColor; }
    QColor BackColor() const { return d.stil.BackColor; }
    bool Button() const { return d.button; }
    bool WrapText() const { return d.wrapText; }
    ValueItems& Values() { return d.valueItems; }
    const ValueItems& Values() const { return d.valueItems; }
    // The text typed into the column's cell of the filter bar.
    const QString& FilterText() const { return d.filterText; }
    // A table name the column's field belongs to ("Konten"): sort orders
    // then name the field as table & "." & DataField.
    const QString& Qualifizierer() const { return d.qualifizierer; }
    // A column that a heading click must not sort by.
    bool Sortiersperre() const { return d.sortiersperre; }
    const QString& Tag() const { return d.tag; }
    // A number the program may keep with the column (not stored in layouts).
    int Kennung = 0;

    // In-place editing, set up by the window (not stored in layouts): a
    // control of the window placed over the cell while it is edited
    // (nullptr: the plain text editor); the drop-down attached to the
    // column (TDBDropDown::Anhaengen sets it) and whether typed text is
    // completed from its list field, the completed part selected; the most
    // characters a cell takes (0: no limit); an emptied cell stored as Null
    // instead of an empty text.
    QWidget* Editor() const { return m_bearbeitung.editor; }
    void setEditor(QWidget* steuerelement);
    TDBDropDown* DropDown() const;
    bool AutoCompletion() const { return m_bearbeitung.ergaenzen; }
    void setAutoCompletion(bool v) { m_bearbeitung.ergaenzen = v; }
    int DataWidth() const { return m_bearbeitung.laenge; }
    void setDataWidth(int zeichen) { m_bearbeitung.laenge = std::max(0, zeichen); }
    bool ConvertEmptyCell() const { return m_bearbeitung.leerAlsNull; }
    void setConvertEmptyCell(bool v) { m_bearbeitung.leerAlsNull = v; }

    void setDataField(const QString& v);
    void setCaption(const QString& v);
    void setWidth(double twips);
    void setVisible(bool v);
    void setOrder(int position);
    void setNumberFormat(const QString& v);
    void setAlignment(int v);
    void setLocked(bool v) { d.locked = v; }
    void setAllowFocus(bool v) { d.allowFocus = v; }
    // A value whose expression part (before the first ";") changes counts
    // as the program's own again.
    void setDefaultValue(const QString& v);
    // The DefaultValue's expression came from a layout file (which users
    // can write), not from the program's column set-up.
    bool DefaultValueAusDatei() const { return d.defaultAusDatei; }
    void setFooterText(const QString& v);
    void setHeadingStyle(const QString& v);
    void setFooterStyle(const QString& v);
    void setForeColor(const QColor& v);
    void setBackColor(const QColor& v);
    void setButton(bool v);
    void setWrapText(bool v);
    void setFilterText(const QString& v);
    void setQualifizierer(const QString& v) { d.qualifizierer = v; }
    void setSortiersperre(bool v) { d.sortiersperre = v; }
    void setTag(const QString& v) { d.tag = v; }

    // Cell styles by a regular expression on the cell text; an entry with
    // the same condition and pattern is replaced.
    void AddRegexCellStyle(int bedingung, const Style& stil, const QString& muster);
    void ClearRegexCellStyle(int bedingung = dbgAllCells, const QString& muster = {});
    const std::vector<RegexZellstil>& RegexZellstile() const { return d.regex; }

    // The value and the text as shown, of the current row or of a row by bookmark.
    vb::Variant Value() const;
    QString Text() const;
    vb::Variant CellValue(const GridLesezeichen& lz) const;
    QString CellText(const GridLesezeichen& lz) const;
    // Sets the current row's value (edits the row as typing would).
    void setValue(const vb::Variant& wert);

    TDBGrid* grid() const { return m_grid; }

    QJsonObject alsJson() const;
    void ausJson(const QJsonObject& o);

private:
    friend class TDBGrid;
    friend class GridColumns;
    explicit Column(TDBGrid* grid) : m_grid(grid) {}
    struct Daten {
        QString dataField, caption, numberFormat, defaultValue, footerText, filterText, qualifizierer, tag;
        QString headingStyle = QStringLiteral("Heading");
        QString footerStyle = QStringLiteral("Footing");
        double width = 1200;
        bool visible = true;
        int alignment = dbgGeneral;
        bool locked = false, allowFocus = true, button = false, wrapText = false, sortiersperre = false;
        bool defaultAusDatei = false;
        bool vonHand = false;
        Style stil;
        ValueItems valueItems;
        std::vector<RegexZellstil> regex;
    };
    Daten d;
    struct Bearbeitung {
        QPointer<QWidget> editor;
        QPointer<QWidget> dropDown;
        bool ergaenzen = false, leerAlsNull = false;
        int laenge = 0;
    };
    Bearbeitung m_bearbeitung;
    friend class TDBDropDown;
    TDBGrid* m_grid;
};

class GridColumns {
public:
    int Count() const { return static_cast<int>(m_spalten.size()); }
    // Out of range or unknown: nullptr.
    Column* Item(int index) const;
    // By DataField, else by Caption, without regard to case.
    Column* Item(const QString& name) const;
    Column& operator()(int index) const;       // asserts a valid index
    Column& operator()(const QString& name) const;
    // A new column before index (Count(): at the end).
    Column& Add(int index);
    void Remove(int index);
    void Clear();

private:
    friend class Column;
    friend class TDBGrid;
    explicit GridColumns(TDBGrid* grid) : m_grid(grid) {}
    TDBGrid* m_grid;
    std::vector<std::unique_ptr<Column>> m_spalten;
};

// --- splits ---------------------------------------------------------------------

// A split: a part of the grid with a caption of its own. With two splits
// the grid shows each in a view of its own, side by side and sharing the
// width by Size: the rows scroll together, the columns of each split
// scroll on their own (a fixed left part beside a scrolling right one).
// Changes take effect when the grid next builds its columns (binding,
// ReBind) or at GridSplits::Anwenden.
struct Split {
    QString Caption;
    int ScrollGroup = 1;
    double Size = 1;                 // relative share of the grid's width
    bool AllowSizing = true;
    bool ExtendRightColumn = false;  // the last column fills the split
    std::set<int> Ausgeblendet;      // columns this split does not show
    bool ColumnVisible(int col) const { return Ausgeblendet.count(col) == 0; }
    void setColumnVisible(int col, bool v) {
        if (v)
            Ausgeblendet.erase(col);
        else
            Ausgeblendet.insert(col);
    }
};

class GridSplits {
public:
    int Count() const { return static_cast<int>(m_splits.size()); }
    Split& operator()(int i) { return m_splits[static_cast<size_t>(i)]; }
    const Split& operator()(int i) const { return m_splits[static_cast<size_t>(i)]; }
    Split& Add(int index);
    void Remove(int index);
    // Shows the splits as they are set now.
    void Anwenden();

private:
    friend class TDBGrid;
    explicit GridSplits(TDBGrid* grid) : m_grid(grid), m_splits(1) {}
    TDBGrid* m_grid;
    std::vector<Split> m_splits;
};

// --- selected rows --------------------------------------------------------------

class GridSelBookmarks {
public:
    int Count() const { return static_cast<int>(m_liste.size()); }
    GridLesezeichen Item(int i) const { return m_liste[static_cast<size_t>(i)]; }
    GridLesezeichen operator()(int i) const { return Item(i); }
    void Add(const GridLesezeichen& lz);
    void Remove(int i);
    void Clear();
    bool Enthaelt(const GridLesezeichen& lz) const { return m_menge.contains(lz); }

private:
    friend class TDBGrid;
    explicit GridSelBookmarks(TDBGrid* grid) : m_grid(grid) {}
    TDBGrid* m_grid;
    std::vector<GridLesezeichen> m_liste;
    QSet<GridLesezeichen> m_menge;
};

// --- named layouts --------------------------------------------------------------

// The layouts of the grid's layout file (LayoutFileName).
class GridLayouts {
public:
    int Count() const;
    QStringList Namen() const;
    // The stored name when the file holds a layout of that name (without
    // regard to case), else empty.
    QString Item(const QString& name) const;
    bool Enthaelt(const QString& name) const { return !Item(name).isEmpty(); }
    // Saves the grid's current layout under the name; false when the file
    // could not be written (then it is unchanged).
    bool Add(const QString& name);
    bool Remove(const QString& name);

private:
    friend class TDBGrid;
    explicit GridLayouts(TDBGrid* grid) : m_grid(grid) {}
    TDBGrid* m_grid;
};

// --- printing -------------------------------------------------------------------

// How a grid prints: texts of the pages and of the preview, margins
// (twips), orientation (1 portrait, 2 landscape) and printer.
class GridPrintInfo {
public:
    // Texts: "\t" separates left, middle and right part; "\p" is the page
    // number, "\P" the page count.
    QString PageHeader;
    QString PageFooter;
    QString PreviewCaption;
    QString PreviewPageOf = QStringLiteral("Page \\p of \\P");
    QFont PageHeaderFont;
    QFont PageFooterFont;
    bool RepeatColumnHeaders = true;
    bool ColumnFootersDrucken = true;
    double SettingsMarginLeft = 1000, SettingsMarginRight = 1000, SettingsMarginTop = 1000,
           SettingsMarginBottom = 1000;
    int SettingsOrientation = 1;
    QString SettingsDeviceName;

    // The texts of the preview's menus, commands and tips by item number.
    void SetMenuText(int item, const QString& text) { m_menutexte[item] = text; }
    QString MenuText(int item) const;

    // Shows the preview (modal); the user prints from there. The page
    // set-up changed in the preview comes back into the settings.
    void PrintPreview();
    // Prints without a preview.
    void PrintData();
    // Draws the grid's rows onto a printer set up from the settings;
    // returns the number of pages.
    int Zeichnen(QPrinter& drucker);
    void DruckerEinrichten(QPrinter& drucker) const;
    void DruckerUebernehmen(const QPrinter& drucker);

    // In place of the preview window (tests, batch runs): gets the printer
    // set up from the settings and the drawing routine.
    using Vorschau = std::function<void(QPrinter& drucker, const std::function<int(QPrinter&)>& zeichnen)>;
    static void VorschauErsetzen(Vorschau v);

private:
    friend class TDBGrid;
    explicit GridPrintInfo(TDBGrid* grid) : m_grid(grid) {}
    TDBGrid* m_grid;
    std::map<int, QString> m_menutexte;
};

// --- the grid -------------------------------------------------------------------

// The grid control: a table bound to a recordset (rows read as they are
// shown; a bookmark per row) or to an in-memory TabellenArray (bookmark =
// row number), with columns, styles, a filter bar, footers, splits, named
// layouts in a layout file, printing and the events the program's windows
// handle. Events are signals, so the window and a wrapper object can both
// listen; arguments by reference are the event's in/out arguments.
class TDBGrid : public QWidget {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);
    ~TDBGrid() override;

    // The control kind, as code that serves grids and lists tells them apart.
    virtual QString Klassenname() const { return QStringLiteral("TDBGrid"); }

    // --- data
    void setDataSource(const dao::Recordset& rs);
    dao::Recordset DataSource() const { return m_rs; }
    // Bound through a window's data control: the grid shows its recordset
    // (again after every new one), follows its moves, and a row chosen in
    // the grid moves the control through its Validate.
    void setDataSource(Datensteuerung* daten);
    Datensteuerung* datensteuerung() const { return m_daten; }
    void setArray(TabellenArray* array);
    TabellenArray* Array() const { return m_array; }
    int DataMode() const { return m_array ? dbgXArray : dbgBound; }
    GridQuelle* quelle() const { return m_quelle.get(); }
    // Binds a source of the grid's user's own.
    void setQuelle(std::unique_ptr<GridQuelle> quelle);
    // Keeps the columns as they are at the next binding.
    void HoldFields() { m_holdFields = true; }
    // Reads the source anew with the current columns.
    void ReBind();
    // Redraws from the data (drops what was read).
    void Refresh();
    // Rows that changed places among themselves are read again and drawn;
    // columns, row count and scroll position stay (Refresh rebuilds them).
    void ZeilenfolgeNeuLesen();
    void RefreshRow(const GridLesezeichen& lz = {});
    void RefreshCol(int col);
    // Columns for every field of the source, with defaults.
    void SpaltenAusQuelle();
    long ApproxCount() const;
    // A recordset bound from now on shows its first screen with the rows
    // read when it opened; the exact count follows queued after the
    // current handler (ZeilenzahlBekannt), or at once where it is needed.
    bool ZaehlungNachAnzeige() const { return m_zaehlungNachAnzeige; }
    void setZaehlungNachAnzeige(bool v) { m_zaehlungNachAnzeige = v; }
    bool ZeilenzahlVorlaeufig() const { return m_quelle && m_quelle->zeilenzahlVorlaeufig(); }
    void ZeilenzahlErmitteln();
    long geholteZeilen() const { return m_quelle ? m_quelle->geholteZeilen() : 0; }

    // --- columns, styles, splits
    GridColumns& Columns() { return m_columns; }
    Column& Columns(int index) { return m_columns(index); }
    Column& Columns(const QString& name) { return m_columns(name); }
    GridStyles& Styles() { return m_styles; }
    GridSplits& Splits() { return m_splits; }
    int SplitIndex() const { return m_split; }
    void setSplit(int index);
    // Removes every column (the layout is then empty).
    void ClearFields();

    // --- position
    long Row() const;                  // current row relative to the top row shown
    void setRow(long zeile);
    int Col() const { return m_col; }  // current column index
    void setCol(int col);
    GridLesezeichen Bookmark() const;
    void setBookmark(const GridLesezeichen& lz);
    GridLesezeichen FirstRow() const;
    void setFirstRow(const GridLesezeichen& lz);
    int LeftCol() const;
    void setLeftCol(int col);
    int VisibleRows() const;
    int VisibleCols() const;
    // The bookmark of a row relative to the top row shown, or relative to
    // the current row; empty outside the data.
    GridLesezeichen RowBookmark(long zeile) const;
    GridLesezeichen GetBookmark(long abstand) const;
    // The row number (from 0) of the current row in the whole data; -1 none.
    long AktuelleZeile() const { return m_zeile; }
    void setAktuelleZeile(long zeile);
    // Column index and row (relative to the top row shown) at a point in
    // twips; -1 where there is none.
    int ColContaining(double x) const;
    long RowContaining(double y) const;
    void Scroll(int spalten, long zeilen);

    // --- editing
    bool AllowUpdate() const { return m_allowUpdate; }
    void setAllowUpdate(bool v);
    bool AllowAddNew() const { return m_allowAddNew; }
    void setAllowAddNew(bool v);
    bool AllowDelete() const { return m_allowDelete; }
    void setAllowDelete(bool v) { m_allowDelete = v; }
    bool EditActive() const;
    void setEditActive(bool v);
    // Caret and selection of the cell editor (or of the filter cell).
    int SelStart() const;
    void setSelStart(int pos);
    int SelLength() const;
    void setSelLength(int laenge);
    QString SelText() const;
    bool DataChanged() const { return !m_puffer.empty() || !m_ungebunden.empty(); }
    // Whether the user's entry (not the program's setValue) changed the
    // column's cell of the current row since the row was last written.
    bool DurchEingabeGeaendert(int col) const { return m_durchEingabe.count(col) > 0; }
    // While BeforeColUpdate runs: the value about to be stored, as typed
    // (a text before its conversion to the field's type); the handler may
    // change it. nullptr outside the event.
    vb::Variant* AusstehenderWert() const { return m_ausstehend; }
    // Writes a changed row now; false when it was refused.
    bool Update();
    // Drops the changes of the current row.
    void CancelUpdate();
    // Deletes the current row as the Delete key would.
    bool Delete();
    // The text of the error the Error event is reporting (empty outside it).
    const QString& Fehlerbeschreibung() const { return m_fehlertext; }

    // --- look
    double HeadLines() const { return m_headLines; }
    void setHeadLines(double v);
    double FootLines() const { return m_footLines; }
    void setFootLines(double v);
    double RowHeight() const;  // twips
    void setRowHeight(double twips);
    bool AlternatingRowStyle() const { return m_alternating; }
    void setAlternatingRowStyle(bool v);
    int Appearance() const { return m_appearance; }
    void setAppearance(int v);
    int MarqueeStyle() const { return m_marquee; }
    void setMarqueeStyle(int v);
    int MultiSelect() const { return m_multiSelect; }
    void setMultiSelect(int v) { m_multiSelect = v; }
    GridSelBookmarks& SelBookmarks() { return m_sel; }
    bool FilterBar() const { return m_filterBar; }
    void setFilterBar(bool v);
    // The input focus is in the filter bar (setting it moves the focus).
    bool FilterActive() const;
    void setFilterActive(bool v);
    bool ColumnFooters() const { return m_columnFooters; }
    void setColumnFooters(bool v);
    bool ColumnHeaders() const { return m_columnHeaders; }
    void setColumnHeaders(bool v);
    bool RecordSelectors() const { return m_recordSelectors; }
    void setRecordSelectors(bool v);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& v);
    bool FetchRowStyle() const { return m_fetchRowStyle; }
    void setFetchRowStyle(bool v) { m_fetchRowStyle = v; }
    int CellTips() const { return m_cellTips; }
    void setCellTips(int v) { m_cellTips = v; }
    bool ScrollTips() const { return m_scrollTips; }
    void setScrollTips(bool v) { m_scrollTips = v; }
    bool AllowColMove() const { return m_allowColMove; }
    void setAllowColMove(bool v);
    bool AllowRowSizing() const { return m_allowRowSizing; }
    void setAllowRowSizing(bool v);
    // Design mode: columns are moved and sized freely, and the wrappers
    // neither sort nor show heading tips.
    bool DesignModus() const { return m_designModus; }
    void setDesignModus(bool v);
    // 0: this grid's layout is neither saved nor offered to the designer.
    int Layoutschalter = 1;
    // Width in twips (the program measures in twips).
    double Breite() const;

    // --- layouts
    QString LayoutFileName() const { return m_layoutDatei; }
    void setLayoutFileName(const QString& v) { m_layoutDatei = v; }
    QString LayoutName() const { return m_layoutName; }
    void setLayoutName(const QString& v) { m_layoutName = v; }
    GridLayouts& Layouts() { return m_layouts; }
    // Loads the layout LayoutName from LayoutFileName; false when the file
    // holds none of that name (the grid is then unchanged).
    bool LoadLayout();
    QJsonObject LayoutAlsJson() const;
    bool LayoutAusJson(const QJsonObject& o);

    // --- printing, messages
    GridPrintInfo& PrintInfo() { return m_printInfo; }
    // Queues a code; PostEvent is raised with it once the current handler
    // has returned.
    void PostMsg(int code);

    // The text a cell shows (formatted, value items translated).
    QString Zelltext(long zeile, int col);
    vb::Variant Zellwert(long zeile, int col);
    long Zeilenzahl() const;
    // The recordset field type of a column (dao::JetTyp), -1 when unbound.
    int Feldtyp(int col) const;
    // The style of a cell as drawn (for tests and printing).
    Style Zellstil(long zeile, int col);

    GridAnsicht* ansicht() const { return m_ansicht; }
    // The view of the fixed left split; nullptr while the grid has no
    // two splits.
    GridAnsicht* linkeAnsicht() const;
    // The view that shows the column (the left one for the left split's).
    GridAnsicht* ansichtVon(int col) const;

signals:
    void HeadClick(int ColIndex);
    void FilterChange();
    void BeforeColUpdate(int ColIndex, vb::Variant& OldValue, int& Cancel);
    void AfterColUpdate(int ColIndex);
    void BeforeUpdate(int& Cancel);
    void AfterUpdate();
    void BeforeInsert(int& Cancel);
    void AfterInsert();
    void BeforeDelete(int& Cancel);
    void AfterDelete();
    // Response starts as dbgResponseDisplay; dbgResponseIgnore suppresses the
    // message (Fehlerbeschreibung holds its text meanwhile). Delete over
    // several selected rows raises 6159 after BeforeDelete: the window
    // deletes them itself.
    void Error(int DataError, int& Response);
    void RowColChange(const ui::GridLesezeichen& LastRow, int LastCol);
    void SelChange(int& Cancel);
    void ButtonClick(int ColIndex);
    void Click();
    void DblClick();
    // Setting KeyCode or KeyAscii to 0 consumes the key.
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int Shift);
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void FetchRowStyleEvent(int SplitIndex, const ui::GridLesezeichen& Bookmark, ui::Style& RowStyle);
    void FetchCellTips(int SplitIndex, int ColIndex, long RowIndex, QString& CellTip, bool FullyDisplayed,
                       ui::Style& TipStyle);
    void FetchScrollTips(int SplitIndex, int ColIndex, const ui::GridLesezeichen& Bookmark, int ScrollBar,
                         QString& ScrollTip, ui::Style& TipStyle);
    void UnboundColumnFetch(const ui::GridLesezeichen& Bookmark, int Col, vb::Variant& Value);
    // The value is formatted by the handler; only for columns whose
    // NumberFormat is "FormatText Event".
    void FormatText(int ColIndex, vb::Variant& Value, const ui::GridLesezeichen& Bookmark);
    void ColMove(int Position, int& Cancel);
    void ColResize(int ColIndex, int& Cancel);
    void RowResize(int& Cancel);
    void PostEvent(int MsgId);
    // The exact row count is known (after a first count of the rows read).
    void ZeilenzahlBekannt();

public:
    // --- for the view, the model and the layout code
    void spalteGeaendert(const Column* spalte, bool geometrie);
    void spaltenNeu();
    int feldVon(int col) const;  // source field of a column, -1 none
    bool zeileMarkiert(long zeile);
    // From the editor; false when the window's BeforeColUpdate or the field's type refused the value.
    bool zellwertSetzen(long zeile, int col, const vb::Variant& wert, bool durchEingabe = true);
    void aktuelleZelleGeaendert(long zeile, int col);
    void filterTextGetippt(int col, const QString& text);
    void tastenEreignis(QKeyEvent* e, bool& verbraucht);
    void mausEreignis(QMouseEvent* e, QWidget* quelle);
    bool zeileSchreiben();  // writes the edit buffer; false when refused
    // Empties the edit buffer; a new row being typed goes, with the
    // new-line row shown below it.
    void pufferVerwerfen();
    // A new row is being typed: the views show the next new-line row below it.
    bool zweiteNeueZeile() const;
    // The rows the views show: the records, the new-line row, the second one.
    long anzeigezeilen() const;
    QString tippFuer(int col, long zeile, bool vollstaendig);
    QString rolltipp(long zeile);
    void spaltenbreiteGeaendert(int col, int pixel);
    void spalteVerschoben(int col, int vonPosition, int nachPosition);
    void fussAktualisieren();
    // Redraws the cells and the record selectors of every view.
    void ansichtenNeuZeichnen();
    bool zeileAnfuegen(int col, const vb::Variant& wert);
    int zeilenhoehePixel() const;
    Style grundStil(const QString& name) const { return m_styles.Wirksam(name); }
    QString zelltextAusWert(int col, const vb::Variant& wert, const GridLesezeichen& lz);
    // Fits the shown widths of the columns to the view's width (nullptr:
    // every view): a column is as wide as its set width, wider where its
    // heading, its format's widest value or the rows on screen need it
    // while the view has width to spare, and the rest of the width goes to
    // the text columns. A view too narrow shows the set widths and scrolls.
    // The set widths (Width, stored with layouts) stay as they are.
    void breitenAnpassen(GridAnsicht* ansicht = nullptr);
    // The same once the current handler has returned: the program's
    // changes of the columns fit once, and outside its handler.
    void breitenVormerken();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    friend class Column;
    friend class GridColumns;
    friend class GridSelBookmarks;
    friend class GridSplits;
    friend class GridLayouts;
    friend class GridPrintInfo;
    friend class GridKopf;
    friend class GridZeilenkopf;
    friend class GridAnsicht;
    friend class GridZelle;
    friend class GridModell;
    friend class GridFuss;
    void binden(std::unique_ptr<GridQuelle> quelle);
    void ansichtAufbauen();
    void kopfhoeheSetzen();
    // Sets up the views for the splits: a second view for the left split
    // when there are two, else the one view alone.
    void teilungEinrichten();
    void teilungAbgleichen();  // left view's columns, order and rows after the main view's
    bool geteilt() const;
    void zeilenhoeheAnwenden(int pixel);
    void zeilenhoeheGezogen(int pixel);  // the user sized a row
    void fehlerMelden(long nummer, const QString& text);

    GridColumns m_columns;
    GridStyles m_styles;
    GridSplits m_splits;
    GridSelBookmarks m_sel;
    GridLayouts m_layouts;
    GridPrintInfo m_printInfo;

    dao::Recordset m_rs;
    QPointer<Datensteuerung> m_daten;
    bool m_folgtDaten = false;
    TabellenArray* m_array = nullptr;
    std::unique_ptr<GridQuelle> m_quelle;
    GridModell* m_modell = nullptr;
    GridAnsicht* m_ansicht = nullptr;
    GridAnsicht* m_links = nullptr;      // the left split's view, made at the first two splits
    QLabel* m_splitTitel[2] = {nullptr, nullptr};
    QHBoxLayout* m_teilung = nullptr;
    GridFuss* m_fuss = nullptr;
    QLabel* m_titel = nullptr;
    QScrollBar* m_hRollbalken = nullptr;

    long m_zeile = -1;
    int m_col = 0;
    int m_split = 0;
    std::vector<std::pair<int, vb::Variant>> m_puffer;  // changed fields of the current row
    std::map<int, vb::Variant> m_ungebunden;            // typed values of its unbound columns, by column
    long m_pufferZeile = -1;
    bool m_neueZeile = false;
    std::set<int> m_durchEingabe;                       // columns of the row changed by the user's entry
    vb::Variant* m_ausstehend = nullptr;

    bool m_holdFields = false;
    bool m_zaehlungNachAnzeige = false;
    bool m_allowUpdate = true, m_allowAddNew = false, m_allowDelete = false;
    double m_headLines = 1, m_footLines = 1;
    double m_rowHeight = 0;
    bool m_alternating = false;
    int m_appearance = dbg3D;
    int m_marquee = dbgFloatingEditor;
    int m_multiSelect = dbgMultiSelectSimple;
    bool m_filterBar = false, m_columnFooters = false, m_columnHeaders = true, m_recordSelectors = true;
    QString m_caption;
    bool m_fetchRowStyle = false;
    int m_cellTips = dbgNoCellTips;
    bool m_scrollTips = false;
    bool m_allowColMove = true, m_allowRowSizing = true;
    bool m_designModus = false;
    bool m_inEreignis = false;
    bool m_breitenImGange = false, m_breitenVorgemerkt = false;
    std::vector<int> m_zeilenbreiten;  // widest text of the rows on screen by column, -1 not measured
    QString m_layoutDatei, m_layoutName;
    QString m_fehlertext;
};

}  // namespace ui
