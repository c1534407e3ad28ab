#pragma once

// The chart control of the chart windows, on Qt Charts. Its members follow
// the object model the windows' builders are written against: a chart of
// rows (categories) and columns (series), the current cell, and the title,
// legend, plot, axis, series, data point and backdrop objects, each reached
// as a small handle. Every setting is guarded: a kind, index or value the
// chart does not accept changes nothing and returns false; nothing throws.

#include <QChartView>
#include <QImage>
#include <QStringList>
#include <vector>

#include "platform/chart/Diagrammarten.h"
#include "platform/chart/Diagrammmodell.h"
#include "platform/vb/Variant.h"

namespace ui {

namespace diagrammintern {
struct Marke;
}
class Diagramm;

// A font of the chart; only its size is set.
class VtFont {
public:
    double Size() const { return m_ziel ? *m_ziel : 0; }
    bool setSize(double punkte);

    VtFont(Diagramm* d, double* ziel) : m_d(d), m_ziel(ziel) {}

private:
    Diagramm* m_d;
    double* m_ziel;
};

class VtColor {
public:
    bool Set(int rot, int gruen, int blau);
    int Red() const { return m_ziel ? m_ziel->red() : 0; }
    int Green() const { return m_ziel ? m_ziel->green() : 0; }
    int Blue() const { return m_ziel ? m_ziel->blue() : 0; }

    VtColor(Diagramm* d, QColor* ziel) : m_d(d), m_ziel(ziel) {}

private:
    Diagramm* m_d;
    QColor* m_ziel;
};

class DiagrammTitel {
public:
    QString Text() const;
    void setText(const QString& text);
    ui::VtFont VtFont() const;

private:
    friend class Diagramm;
    explicit DiagrammTitel(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

class DiagrammLegende {
public:
    ui::VtFont VtFont() const;

private:
    friend class Diagramm;
    explicit DiagrammLegende(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

// Labels(1) of an axis; the only label set there is.
class DiagrammAchsenbeschriftung {
public:
    ui::VtFont VtFont() const;

private:
    friend class DiagrammAchse;
    DiagrammAchsenbeschriftung(Diagramm* d, double* ziel) : m_d(d), m_ziel(ziel) {}
    Diagramm* m_d;
    double* m_ziel;
};

class DiagrammAchse {
public:
    DiagrammAchsenbeschriftung Labels(int item) const;

private:
    friend class DiagrammPlot;
    DiagrammAchse(Diagramm* d, double* ziel) : m_d(d), m_ziel(ziel) {}
    Diagramm* m_d;
    double* m_ziel;
};

// The value label of a data point; point -1 stands for every point of the series.
class DiagrammWertbeschriftung {
public:
    int LocationType() const;
    bool setLocationType(int art);
    QString ValueFormat() const;
    bool setValueFormat(const QString& maske);
    // The label font's size; for point -1 setting it sets every point's.
    double Schriftgroesse() const;
    bool setSchriftgroesse(double punkte);

    // As the builders write it: DataPointLabel.VtFont.Size.
    class DiagrammWertschrift VtFont() const;

private:
    friend class DiagrammDatenpunkt;
    DiagrammWertbeschriftung(Diagramm* d, int reihe, int punkt) : m_d(d), m_reihe(reihe), m_punkt(punkt) {}
    template <class F>
    bool fuerPunkte(F&& f) const;
    const Wertbeschriftung* erste() const;
    Diagramm* m_d;
    int m_reihe;
    int m_punkt;
};

class DiagrammWertschrift {
public:
    double Size() const { return m_l.Schriftgroesse(); }
    bool setSize(double punkte) { return m_l.setSchriftgroesse(punkte); }

private:
    friend class DiagrammWertbeschriftung;
    explicit DiagrammWertschrift(const DiagrammWertbeschriftung& l) : m_l(l) {}
    DiagrammWertbeschriftung m_l;
};

inline DiagrammWertschrift DiagrammWertbeschriftung::VtFont() const { return DiagrammWertschrift(*this); }

class DiagrammDatenpunkt {
public:
    DiagrammWertbeschriftung DataPointLabel() const { return {m_d, m_reihe, m_punkt}; }

private:
    friend class DiagrammReihe;
    DiagrammDatenpunkt(Diagramm* d, int reihe, int punkt) : m_d(d), m_reihe(reihe), m_punkt(punkt) {}
    Diagramm* m_d;
    int m_reihe;
    int m_punkt;
};

class DiagrammReihe {
public:
    DiagrammDatenpunkt DataPoints(int punkt) const { return {m_d, m_reihe, punkt}; }

private:
    friend class DiagrammPlot;
    DiagrammReihe(Diagramm* d, int reihe) : m_d(d), m_reihe(reihe) {}
    Diagramm* m_d;
    int m_reihe;
};

class DiagrammAnsicht3d {
public:
    double Elevation() const;
    bool setElevation(double grad);
    double Rotation() const;
    bool setRotation(double grad);

private:
    friend class DiagrammPlot;
    explicit DiagrammAnsicht3d(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

class DiagrammPlot {
public:
    // Axes 0 (x), 1 (y), 2 (secondary y), 3 (z), each with index 1.
    DiagrammAchse Axis(int achse, int index = 1) const;
    // Series counted from 1: the columns, or the rows with DataSeriesInRow.
    DiagrammReihe SeriesCollection(int reihe) const { return {m_d, reihe}; }
    DiagrammAnsicht3d View3d() const { return DiagrammAnsicht3d(m_d); }
    bool AutoLayout() const;
    void setAutoLayout(bool ja);

private:
    friend class Diagramm;
    explicit DiagrammPlot(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

class DiagrammBrush {
public:
    VtColor FillColor() const;

private:
    friend class DiagrammFill;
    explicit DiagrammBrush(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

class DiagrammGradient {
public:
    VtColor FromColor() const;
    VtColor ToColor() const;

private:
    friend class DiagrammFill;
    explicit DiagrammGradient(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

class DiagrammFill {
public:
    int Style() const;
    bool setStyle(int stil);  // 0 none, 1 one colour, 2 a gradient from top to bottom
    DiagrammBrush Brush() const { return DiagrammBrush(m_d); }
    DiagrammGradient Gradient() const { return DiagrammGradient(m_d); }

private:
    friend class DiagrammBackdrop;
    explicit DiagrammFill(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

class DiagrammBackdrop {
public:
    DiagrammFill Fill() const { return DiagrammFill(m_d); }

private:
    friend class Diagramm;
    explicit DiagrammBackdrop(Diagramm* d) : m_d(d) {}
    Diagramm* m_d;
};

class Diagramm : public QChartView {
    Q_OBJECT
public:
    explicit Diagramm(QWidget* parent = nullptr);
    ~Diagramm() override;

    // The kind: the position in the kind list, 0 to 26.
    int chartType() const { return m_modell.Art; }
    bool setChartType(int art);

    QString TitleText() const { return m_modell.Titel; }
    void setTitleText(const QString& text);
    DiagrammTitel Title() { return DiagrammTitel(this); }

    int RowCount() const { return m_modell.Zeilen; }
    bool setRowCount(int zeilen);
    int ColumnCount() const { return m_modell.Spalten; }
    bool setColumnCount(int spalten);
    int Row() const { return m_modell.Zeile; }
    bool setRow(int zeile);
    int Column() const { return m_modell.Spalte; }
    bool setColumn(int spalte);
    // The labels of the current row and column.
    QString RowLabel() const { return m_modell.zeilenbeschriftung(m_modell.Zeile); }
    bool setRowLabel(const QString& text);
    QString ColumnLabel() const { return m_modell.spaltenbeschriftung(m_modell.Spalte); }
    bool setColumnLabel(const QString& text);
    // The amount of the current cell; Null when it has none. A value that is
    // no number leaves the cell without an amount, so that it shows nothing.
    vb::Variant Data() const;
    bool setData(const vb::Variant& wert);

    bool DataSeriesInRow() const { return m_modell.ReihenInZeilen; }
    void setDataSeriesInRow(bool ja);

    bool ShowLegend() const { return m_modell.Legende; }
    void setShowLegend(bool ja);
    DiagrammLegende Legend() { return DiagrammLegende(this); }

    DiagrammPlot Plot() { return DiagrammPlot(this); }
    DiagrammBackdrop Backdrop() { return DiagrammBackdrop(this); }

    // Off: settings are only kept; on again: the chart is drawn once.
    bool Repaint() const { return m_zeichnen; }
    void setRepaint(bool ja);

    // The chart as shown, sized like the control, at a device pixel ratio of
    // at least 2 so that a print stays sharp.
    QImage Bild();

    // What was set, for the windows' tests.
    const Diagrammmodell& modell() const { return m_modell; }
    Darstellung darstellung() const { return DiagrammDarstellung(m_modell.Art); }
    // How often the chart was drawn anew from its settings.
    int Neuzeichnungen() const { return m_neuzeichnungen; }
    // The texts of the value labels drawn, series by series.
    QStringList Wertbeschriftungstexte() const;
    // Draws pending settings now instead of at the next turn of the event loop.
    void jetztZeichnen();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    friend class VtFont;
    friend class VtColor;
    friend class DiagrammTitel;
    friend class DiagrammLegende;
    friend class DiagrammPlot;
    friend class DiagrammAnsicht3d;
    friend class DiagrammWertbeschriftung;
    friend class DiagrammFill;
    friend class DiagrammBrush;
    friend class DiagrammGradient;

    void geaendert();
    void neuZeichnen();
    void markenSetzen();
    Diagrammmodell& m() { return m_modell; }

    Diagrammmodell m_modell;
    bool m_zeichnen = true;
    bool m_veraltet = true;
    bool m_vorgemerkt = false;
    int m_neuzeichnungen = 0;
    QChart* m_angeschlossen = nullptr;  // the chart whose plot moves our labels
    std::vector<diagrammintern::Marke> m_marken;
};

}  // namespace ui
