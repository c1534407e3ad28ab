#pragma once

#include <QString>
#include <QVariant>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/dao/Dao.h"

// Column properties the set-up writes.
enum class Spalteneigenschaft {
    Visible,          // bool
    Caption,          // text
    NumberFormat,     // text
    Alignment,        // int: 0 left, 1 right, 2 centred
    VerticalAlignment,// int: of the column's style, 2 centred
    Presentation,     // int: of its value items, 4 check box, 0 plain text
    Translate,        // bool
    HeadingStyle,     // text: "Heading", "Aufsteigend", "Absteigend"
    ConvertEmptyCell, // int
    Width,            // double, in the control's unit
    Order,            // int, display position from 0
    Locked,           // bool
    Merge,            // int
    DefaultValue,     // text: the SQL expression of a computed column
    EllipsisText,     // bool, of the column's style
    SortSperre,       // bool: a heading click does not sort by the column
    BackColor,        // int, RGB with red lowest
};

// Properties of the whole control.
enum class Steuereigenschaft {
    SpringMode,         // bool
    ExtendRightColumn,  // bool
    ColumnFooters,      // bool
    FooterBackColor,    // int, RGB with red lowest
    HeadLines,          // int
    RecordSelectors,    // bool
};

// The control the columns are set up on: a grid, a grid drop-down or a
// combo. Every setter returns false when the control cannot take it (a
// combo has no footer row); the set-up then goes on with the next setting.
class Spaltenziel {
public:
    virtual ~Spaltenziel() = default;
    virtual bool istGrid() const = 0;  // grid or drop-down; false: combo
    virtual int Spaltenanzahl() const = 0;
    virtual QString DataField(int spalte) const = 0;
    virtual double Breite() const = 0;
    virtual void setVisible(bool sichtbar) = 0;
    virtual bool SpalteSetzen(int spalte, Spalteneigenschaft e, const QVariant& wert) = 0;
    virtual bool WertHinzufuegen(int spalte, const QString& Value, const QString& DisplayValue) = 0;
    virtual bool SteuerungSetzen(Steuereigenschaft e, const QVariant& wert) = 0;
    // An unbound column behind the others; its index, -1 when none can be added.
    virtual int SpalteAnhaengen() = 0;
    // Cells of the column whose text matches the regular expression get that text colour.
    virtual bool Zellstil(int spalte, const QString& muster, int Vordergrundfarbe) = 0;
    // Keeps the present columns for later re-binds and binds again.
    virtual void FelderHaltenNeuBinden() = 0;
};

// The comma-separated field list of a list kind; empty for kinds without one.
QString SpaltenFeldliste(int16_t Art);

// One setting of a kind-specific step, in the order the step makes them.
struct Spaltenschritt {
    enum Art { Spalte, Steuerung, AlleSpalten, NeueSpalte, Zellstil, Neubinden };
    Art art = Spalte;
    QString spalte;                 // "#neu": the column NeueSpalte appended
    Spalteneigenschaft eigenschaft{};
    Steuereigenschaft steuerung{};
    QVariant wert;                  // for Width: the share of the control's width
    // For NumberFormat: an entry of the client's number formats instead of a text.
    int zahlenformat = -1;
    QString anzeige;                // value items: the word shown for wert; Zellstil: the pattern
    bool wertItem = false;
};

// The settings of the kind-specific step of Art; empty when the kind has
// none. direktverbindung picks the split-booking form of computed columns.
std::vector<Spaltenschritt> Spaltenschritte(int16_t Art, bool direktverbindung);

// Sets up the columns of the control for the list kind: the generic pass by
// field list and field types, the sort column's heading, then the kind's
// own settings. Nothing is reported; a setting that fails is skipped.
void GridSpaltenEinrichten(int16_t Art, const dao::Recordset& Datenquelle, Spaltenziel& Grid, const QString& SortFeld,
                           const QString& SortRichtung, bool AlleSpaltenZeigen, bool TabelleVerbergen);
// With the field types given directly (column name -> Jet type code, none:
// not in the source) and the client's number formats and link state.
void GridSpaltenEinrichten(int16_t Art, const std::function<std::optional<int>(const QString&)>& feldtyp,
                           Spaltenziel& Grid, const QString& SortFeld, const QString& SortRichtung,
                           bool AlleSpaltenZeigen, bool TabelleVerbergen, const QStringList& zahlenformate,
                           bool direktverbindung);
