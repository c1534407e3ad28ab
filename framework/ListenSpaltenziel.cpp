/*
 * Translates the column set-up's neutral settings into calls on a list's grid. Each column call
 * looks its column up by index and answers false when there is none, so the set-up can go on with
 * the next setting. Property values arrive as QVariant and are converted to the type the grid's
 * setter takes. Settings this kind of list does not carry out are refused in the same way, some of
 * them only for combos.
 */
#include "framework/ListenSpaltenziel.h"

#include "platform/ui/Steuerelement.h"

// Holds the grid by reference, so the grid must outlive this object; anything the width function
// captures must do so too.
ListenSpaltenziel::ListenSpaltenziel(ui::TDBGrid& liste, bool istGrid, std::function<double()> breite)
    : m_liste(liste), m_istGrid(istGrid), m_breite(std::move(breite)) {}

int ListenSpaltenziel::Spaltenanzahl() const { return m_liste.Columns().Count(); }

QString ListenSpaltenziel::DataField(int spalte) const {
    const ui::Column* s = m_liste.Columns().Item(spalte);
    return s ? s->DataField() : QString();
}

// Asked anew on each call, so a control resized in between gives its present width.
double ListenSpaltenziel::Breite() const { return m_breite ? m_breite() : m_liste.Breite(); }

bool ListenSpaltenziel::SpalteSetzen(int spalte, Spalteneigenschaft e, const QVariant& wert) {
    ui::Column* s = m_liste.Columns().Item(spalte);
    if (!s) return false;
    switch (e) {
    case Spalteneigenschaft::Visible: s->setVisible(wert.toBool()); return true;
    case Spalteneigenschaft::Caption: s->setCaption(wert.toString()); return true;
    case Spalteneigenschaft::NumberFormat: s->setNumberFormat(wert.toString()); return true;
    case Spalteneigenschaft::Alignment: s->setAlignment(wert.toInt()); return true;
    // Alignment goes to the column itself, but the vertical one lives in the column's style.
    case Spalteneigenschaft::VerticalAlignment: s->ColStyle().VerticalAlignment = wert.toInt(); return true;
    case Spalteneigenschaft::Presentation: s->Values().Presentation = wert.toInt(); return true;
    case Spalteneigenschaft::Translate: s->Values().Translate = wert.toBool(); return true;
    case Spalteneigenschaft::HeadingStyle: s->setHeadingStyle(wert.toString()); return true;
    case Spalteneigenschaft::Width: s->setWidth(wert.toDouble()); return true;
    case Spalteneigenschaft::Order: s->setOrder(wert.toInt()); return true;
    case Spalteneigenschaft::Locked: s->setLocked(wert.toBool()); return true;
    case Spalteneigenschaft::DefaultValue: s->setDefaultValue(wert.toString()); return true;
    case Spalteneigenschaft::SortSperre: s->setSortiersperre(wert.toBool()); return true;
    case Spalteneigenschaft::BackColor: s->setBackColor(ui::VbFarbe(wert.toInt())); return true;
    // Named one by one instead of caught by a default, so the list shows which properties are
    // refused.
    case Spalteneigenschaft::ConvertEmptyCell:
    case Spalteneigenschaft::Merge:
    case Spalteneigenschaft::EllipsisText:
        return false;
    }
    return false;
}

bool ListenSpaltenziel::WertHinzufuegen(int spalte, const QString& Value, const QString& DisplayValue) {
    ui::Column* s = m_liste.Columns().Item(spalte);
    if (!s) return false;
    // The stored value is added as text; whether cells show the display word depends on the
    // Translate and Presentation settings of the same value items.
    s->Values().Add(vb::Variant(Value), DisplayValue);
    return true;
}

bool ListenSpaltenziel::SteuerungSetzen(Steuereigenschaft e, const QVariant& wert) {
    switch (e) {
    case Steuereigenschaft::HeadLines: m_liste.setHeadLines(wert.toDouble()); return true;
    case Steuereigenschaft::RecordSelectors: m_liste.setRecordSelectors(wert.toBool()); return true;
    case Steuereigenschaft::ColumnFooters:
        // A combo has no footer row, so both footer settings are turned down before the grid is
        // touched.
        if (!m_istGrid) return false;
        m_liste.setColumnFooters(wert.toBool());
        return true;
    case Steuereigenschaft::FooterBackColor:
        if (!m_istGrid) return false;
        m_liste.Styles().Add(QStringLiteral("Footing")).BackColor = ui::VbFarbe(wert.toInt());
        return true;
    case Steuereigenschaft::SpringMode:
    case Steuereigenschaft::ExtendRightColumn:
        return false;
    }
    return false;
}

// The present count is the position behind the last column: with five columns, 0 to 4, the new one
// is inserted at 5.
int ListenSpaltenziel::SpalteAnhaengen() { return m_liste.Columns().Add(m_liste.Columns().Count()).ColIndex(); }

bool ListenSpaltenziel::Zellstil(int spalte, const QString& muster, int Vordergrundfarbe) {
    ui::Column* s = m_liste.Columns().Item(spalte);
    if (!s) return false;
    ui::Style stil;
    stil.ForeColor = ui::VbFarbe(Vordergrundfarbe);
    // The style carries only a text colour and applies to all cells whose text matches the
    // pattern.
    s->AddRegexCellStyle(ui::dbgAllCells, stil, muster);
    return true;
}

void ListenSpaltenziel::FelderHaltenNeuBinden() {
    // The fields must be held first; a re-bind without that would rebuild the columns from the
    // source and lose the settings made here.
    m_liste.HoldFields();
    m_liste.ReBind();
}
