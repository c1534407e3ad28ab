#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

// The colour dialog: Color in and out as an OLE colour; Show true when
// the user confirmed a colour.
class ColorViewDLG {
public:
    virtual ~ColorViewDLG() = default;
    QWidget* Owner = nullptr;
    bool ExView = false;  // open with the custom colours shown
    int32_t Color = 0;
    virtual bool Show() = 0;
};
// Makes a new colour dialog; by default the library Corvexa's, nullptr without it.
extern std::function<std::unique_ptr<ColorViewDLG>()> ColorViewDLGErzeugen;

// Settings of the whole table control the designer edits.
enum class Tabelleneinstellung {
    Caption, HeadLines, AllowRowSizing, RecordSelectors, SpringMode, ExtendRightColumn, ColumnFooters,
    VertikalNormal, VertikalHeading, Appearance,
    BackColor, ForeColor, HighlightBack, HighlightFore, SelectedBack, SelectedFore, EvenBack, EvenFore,
    OddBack, OddFore, FilterBarBack, FilterBarFore, FooterBack, FooterFore,
};

// The fields of one row of the column table, in this order.
enum Spaltenfeld : int {
    FeldSchluessel, FeldOrder, FeldCaption, FeldNumberFormat, FeldAllowSizing, FeldAlignment, FeldHeadAlignment,
    FeldBackColor, FeldForeColor, FeldHeadBackColor, FeldHeadForeColor, FeldBold, FeldItalic, FeldVisible, FeldMerge,
    SpaltenfeldAnzahl
};

// The grid, drop-down or combo being designed. A value the control lacks
// comes back invalid; a setting it refuses is ignored.
class Designziel {
public:
    enum Art { Grid, DropDown, Combo };
    virtual ~Designziel() = default;
    virtual Art art() const = 0;
    virtual QVariant Einstellung(Tabelleneinstellung e) const = 0;
    virtual void setEinstellung(Tabelleneinstellung e, const QVariant& wert) = 0;
    virtual int Spaltenanzahl() const = 0;
    // Column i in the control's own order: its data field name, and the
    // values of the fields FeldOrder..FeldMerge (heading colours of a combo
    // from the column's heading style; Merge as the control holds it).
    virtual QString DataField(int i) const = 0;
    virtual QVariant Spaltenwert(int i, Spaltenfeld f) const = 0;
    // The column with that data field name or, failing that, caption; -1 when none.
    virtual int SpalteNachSchluessel(const QString& schluessel) const = 0;
    virtual void setSpaltenwert(int i, Spaltenfeld f, const QVariant& wert) = 0;
    virtual QString LayoutName() const = 0;
    // Stores the present look under the name in the control's layout file, or removes it.
    virtual void LayoutHinzufuegen(const QString& name) = 0;
    virtual void LayoutEntfernen(const QString& name) = 0;
};

// The editing state of the table designer for one control: the general
// settings and the column table, loaded from the control, changed only in
// here until Speichern writes all of it back and stores the layout.
class TabellenDesignerDaten {
public:
    using Zeile = std::array<QVariant, SpaltenfeldAnzahl>;

    explicit TabellenDesignerDaten(Designziel& ziel) : m_ziel(ziel) {}

    // Reads the control; the rows sorted by display position.
    void EigenschaftenLaden();
    // Whether the control kind has the setting (a combo has no record
    // selectors, a drop-down no proportional widths).
    bool vorhanden(Tabelleneinstellung e) const;
    // Whether a column has its own data colours (fields 7 and 8).
    bool mitDatenfarben() const { return m_ziel.art() != Designziel::Combo; }
    QStringList Darstellungen() const;

    QVariant allgemein(Tabelleneinstellung e) const;
    void setAllgemein(Tabelleneinstellung e, const QVariant& wert) { m_allgemein[e] = wert; }

    std::vector<Zeile> Spaltentabelle;
    // The caption as edited: line breaks as "<CR>".
    QString Spaltentitel(int zeile) const;
    void setSpaltentitel(int zeile, const QString& text);
    // Swaps the display position with the row above or below; the row
    // index the moved column has afterwards (unchanged at either end).
    int Verschieben(int zeile, bool nachOben);

    // A click on a colour swatch: offers the colour, and on confirmation
    // returns the chosen one, which swatches 10 to 13 also write into field
    // 7 to 10 of the row. Nothing changes when the dialog is cancelled.
    std::optional<int32_t> FarbeWaehlen(int swatch, int32_t farbe, int zeile, QWidget* fenster = nullptr);

    // Writes every setting into the control and stores its layout under
    // the control's own layout name.
    void Speichern();
    // Asks, and on Yes removes the stored layout; true when the designer closes.
    bool GrundwerteEinstellen();

private:
    void sortieren();
    Designziel& m_ziel;
    std::map<Tabelleneinstellung, QVariant> m_allgemein;
};
