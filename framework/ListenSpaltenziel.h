#pragma once

#include <functional>

#include "framework/GridSpalten.h"
#include "platform/ui/Grid.h"

// The column set-up's view of a list control built on the grid: a combo's
// list (no footer row), a grid's drop-down or a list.
class ListenSpaltenziel : public Spaltenziel {
public:
    // breite: the control's width in twips the column shares refer to
    // (empty: the list's own).
    ListenSpaltenziel(ui::TDBGrid& liste, bool istGrid, std::function<double()> breite = {});

    bool istGrid() const override { return m_istGrid; }
    int Spaltenanzahl() const override;
    QString DataField(int spalte) const override;
    double Breite() const override;
    void setVisible(bool) override {}
    bool SpalteSetzen(int spalte, Spalteneigenschaft e, const QVariant& wert) override;
    bool WertHinzufuegen(int spalte, const QString& Value, const QString& DisplayValue) override;
    bool SteuerungSetzen(Steuereigenschaft e, const QVariant& wert) override;
    int SpalteAnhaengen() override;
    bool Zellstil(int spalte, const QString& muster, int Vordergrundfarbe) override;
    void FelderHaltenNeuBinden() override;

private:
    ui::TDBGrid& m_liste;
    bool m_istGrid;
    std::function<double()> m_breite;
};
