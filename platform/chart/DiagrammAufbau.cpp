/*
 * Turns the chart model into a Qt Charts chart in three steps that have to run in order. aufbauen
 * makes one Bauer, which refills or replaces the chart before, creates the series and axes for the
 * model's kind and collects a Marke, with text and data position, for each label to be shown.
 * beschriftungenEinpassen then compares legend and category texts with the laid-out size and may
 * move or turn them, which changes the plot area. markenPlatzieren reads that plot area last and
 * turns data positions into pixel positions for those marks that have an item by then.
 */
#include "platform/chart/DiagrammAufbau.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QCategoryAxis>
#include <QChart>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPointer>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPolarChart>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "platform/chart/Diagrammarten.h"
#include "platform/vb/Format.h"

namespace ui::diagrammintern {

namespace {

// One palette for every kind, so that a series keeps its colour when the
// user switches between kinds, and a pie slice matches its legend entry.
const QColor& Farbe(int reihe) {
    static const QColor farben[] = {
        QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53), QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
        QColor(0xbf, 0x59, 0x3e), QColor(0x2e, 0x8b, 0x57), QColor(0xd4, 0x4f, 0x9a), QColor(0x8c, 0x6d, 0x31),
        QColor(0x4a, 0x6f, 0xa5), QColor(0x9e, 0x9e, 0x9e),
    };
    // The index counts from 0 and wraps after ten colours, so the eleventh series looks like the
    // first.
    return farben[size_t(reihe) % std::size(farben)];
}

// The series seen through DataSeriesInRow; series and points count from 1.
struct Sicht {
    const Diagrammmodell& m;
    int reihen() const { return m.ReihenInZeilen ? m.Zeilen : m.Spalten; }
    int punkte() const { return m.ReihenInZeilen ? m.Spalten : m.Zeilen; }
    const Diagrammzelle* zelle(int reihe, int punkt) const {
        return m.ReihenInZeilen ? m.zelle(reihe, punkt) : m.zelle(punkt, reihe);
    }
    // Empty both for a cell that does not exist and for one without an amount. Callers choose what
    // that means: bars and areas count it as 0, lines and points leave it out.
    std::optional<double> wert(int reihe, int punkt) const {
        const Diagrammzelle* z = zelle(reihe, punkt);
        return z ? z->Betrag : std::nullopt;
    }
    QString name(int reihe) const {
        return m.ReihenInZeilen ? m.zeilenbeschriftung(reihe) : m.spaltenbeschriftung(reihe);
    }
    QString kategorie(int punkt) const {
        return m.ReihenInZeilen ? m.spaltenbeschriftung(punkt) : m.zeilenbeschriftung(punkt);
    }
};

// Category axes need distinct texts; empty or repeated labels get
// invisible zero-width spaces until they differ.
QStringList eindeutig(const Sicht& s) {
    QStringList texte;
    for (int p = 1; p <= s.punkte(); ++p) {
        // The axes refuse a text they already hold, which would leave them a category short of the
        // data. Three points labelled "A" therefore become "A", "A" with one invisible space and
        // "A" with two.
        QString t = s.kategorie(p);
        while (texte.contains(t)) t += QChar(0x200B);
        texte << t;
    }
    return texte;
}

// Starts inside out, so the first amount sets both ends: after dazu(5) min and max are 5. As long
// as nothing was added min stays above max, which is how leer tells "no amounts" from a range of
// zero width.
struct Bereich {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void dazu(double v) {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    bool leer() const { return min > max; }
};

// A size of 0 or less means none was set and keeps the size of the base font.
QFont Schrift(const QFont& basis, double groesse) {
    QFont f = basis;
    if (groesse > 0) f.setPointSizeF(groesse);
    return f;
}

// Good for one call of bauen: the marks are moved out at its end, and the lists of pies and legend
// entries only fill up. It keeps references to the model, which has to outlive it.
class Bauer {
public:
    explicit Bauer(const Diagrammmodell& m) : m_m(m), m_s{m} {}

    Aufbau bauen(QChart* bisher) {
        const Darstellung d = DiagrammDarstellung(m_m.Art);
        const bool polar = d == Darstellung::Polarlinien || d == Darstellung::Netz;
        const bool torte = d == Darstellung::Torten || d == Darstellung::Ring;
        // Whether a chart is polar is fixed when it is created, so the chart before can be reused
        // only if it is of the same sort. A change between, say, bars and a net needs a new
        // object.
        if (bisher && (bisher->chartType() == QChart::ChartTypePolar) == polar) {
            m_chart = bisher;
            leeren(torte);
        } else {
            // The chart before is neither changed nor deleted here. A caller that gets back a
            // different pointer still has the old chart on its hands.
            m_chart = polar ? new QPolarChart : new QChart;
        }
        m_chart->setAnimationOptions(QChart::NoAnimation);
        m_chart->setBackgroundRoundness(0);
        m_chart->setMargins(QMargins(6, 6, 6, 6));
        m_chart->layout()->setContentsMargins(0, 0, 0, 0);
        // Axis numbers as a German reader writes them.
        m_chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
        // Without this switch the axes ignore the locale. With it, a tick formatted with two
        // decimals reads 1,50 instead of 1.50.
        m_chart->setLocalizeNumbers(true);
        m_chart->setTitle(m_m.Titel);
        m_chart->setTitleFont(Schrift(m_chart->titleFont(), m_m.Titelschrift));
        m_chart->legend()->setVisible(m_m.Legende);
        m_chart->legend()->setFont(Schrift(m_chart->legend()->font(), m_m.Legendenschrift));
        hintergrund();
        switch (d) {
        case Darstellung::Balken: balken(false, false); break;
        case Darstellung::Querbalken: balken(true, false); break;
        case Darstellung::Kombination: balken(false, true); break;
        case Darstellung::Linien: linien(false); break;
        case Darstellung::Stufen: linien(true); break;
        case Darstellung::Flaechen: flaechen(); break;
        case Darstellung::Torten: torten(false); break;
        case Darstellung::Ring: torten(true); break;
        case Darstellung::Punkte: punkte(false); break;
        case Darstellung::Blasen: punkte(true); break;
        case Darstellung::Polarlinien: polarlinien(false); break;
        case Darstellung::Netz: polarlinien(true); break;
        case Darstellung::HochTief: hochtief(); break;
        case Darstellung::Gantt: gantt(); break;
        }
        return {m_chart, std::move(m_marken)};
    }

private:
    // Series and axes of the chart before go; pies stay to be refilled.
    void leeren(bool tortenBehalten) {
        // series() hands out a copy of the list, so taking series off the chart inside the loop
        // does not disturb it. Removing gives ownership back to the caller, hence the delete after
        // it; the axes below follow the same pattern.
        for (QAbstractSeries* s : m_chart->series()) {
            if (auto* t = qobject_cast<QPieSeries*>(s); t && tortenBehalten) {
                m_torten << t;
                continue;
            }
            m_chart->removeSeries(s);
            delete s;
        }
        for (QAbstractAxis* a : m_chart->axes()) {
            m_chart->removeAxis(a);
            delete a;
        }
        // The edges of areas and Gantt bars belong to the chart, not to a series.
        qDeleteAll(m_chart->findChildren<QLineSeries*>(Qt::FindDirectChildrenOnly));
        // The chart drops the drawings of removed series and axes later; a
        // picture taken before the next turn of the event loop would show them.
        QList<QPointer<QGraphicsObject>> teile;
        // The items are collected before any is deleted, because delivering the deletions changes
        // the chart's child list. The QPointer turns null if deleting one item takes another
        // along, and that entry is then passed over.
        for (QGraphicsItem* i : m_chart->childItems())
            if (QGraphicsObject* o = i->toGraphicsObject()) teile << o;
        for (const QPointer<QGraphicsObject>& o : teile)
            if (o) QCoreApplication::sendPostedEvents(o, QEvent::DeferredDelete);
    }

    void hintergrund() {
        switch (m_m.Fuellstil) {
        case FuellungFarbe: m_chart->setBackgroundBrush(m_m.Fuellfarbe); break;
        case FuellungVerlauf: {
            QLinearGradient v(0, 0, 0, 1);
            // The gradient's 0 to 1 is measured on the painted rectangle, so it keeps spanning the
            // whole background when the chart changes size.
            v.setCoordinateMode(QGradient::ObjectBoundingMode);
            v.setColorAt(0, m_m.Verlaufvon);
            v.setColorAt(1, m_m.Verlaufbis);
            m_chart->setBackgroundBrush(v);
            break;
        }
        default: m_chart->setBackgroundBrush(Qt::white); break;
        }
        m_chart->setBackgroundPen(Qt::NoPen);
    }

    // The value label of a cell at a point of a series.
    void marke(const Diagrammzelle* z, QPointF wert, QAbstractSeries* reihe, bool quer = false) {
        // A missing amount may still be drawn as a bar of height 0, but gets no label. The text
        // comes from the cell's own amount and not from the position passed in: in stacked areas
        // the position is the running total while the label shows the single amount.
        if (!z || !z->Betrag || z->Beschriftung.LocationType == 0) return;
        Marke k;
        const vb::Variant v(*z->Betrag);
        k.text = z->Beschriftung.ValueFormat.isEmpty() ? vb::Format(v) : vb::Format(v, z->Beschriftung.ValueFormat);
        k.groesse = z->Beschriftung.Schriftgroesse;
        k.lage = z->Beschriftung.LocationType;
        k.wert = wert;
        k.reihe = reihe;
        k.quer = quer;
        k.negativ = *z->Betrag < 0;
        m_marken.push_back(std::move(k));
    }

    QValueAxis* werteachse(Bereich b, bool mitNull, Qt::Alignment lage, int achse) {
        auto* a = new QValueAxis;
        // Without amounts the axis shows 0 to 1. Zero is added before the test for equal ends:
        // amounts that are all 7 give 0 to 7 with mitNull and 6 to 8 without it. Amounts that are
        // all 0 give -1 to 1, so the range has a width either way.
        if (b.leer()) b = {0, 1};
        if (mitNull) b.dazu(0);
        if (b.min == b.max) b = {b.min - 1, b.max + 1};
        const double rand = (b.max - b.min) * 0.08;
        // An end resting on zero gets no margin when mitNull is set, so bars stand on the edge of
        // the plot. Amounts from 10 to 50 give 0 to 54 with mitNull and 6.8 to 53.2 without,
        // before the rounding to nice numbers.
        a->setRange(b.min < 0 || !mitNull ? b.min - rand : b.min, b.max > 0 || !mitNull ? b.max + rand : b.max);
        // Changes both the range and the number of ticks. The number format is derived from these
        // two and so has to be chosen afterwards.
        a->applyNiceNumbers();
        zahlenformat(a);
        beschriftungsschrift(a, achse);
        m_chart->addAxis(a, lage);
        return a;
    }

    // Whole numbers while the ticks fall on them.
    static void zahlenformat(QValueAxis* a) {
        // The distance between two ticks: 0 to 60 with 4 ticks gives 20 and whole numbers, 0 to 1
        // with 5 ticks gives 0.25 and two decimals. The tolerance absorbs rounding in the
        // division.
        const double schritt = (a->max() - a->min()) / std::max(1, a->tickCount() - 1);
        a->setLabelFormat(std::abs(schritt - std::round(schritt)) < 1e-9 ? QStringLiteral("%.0f")
                                                                          : QStringLiteral("%.2f"));
    }

    void beschriftungsschrift(QAbstractAxis* a, int achse) {
        // The index follows the role of the axis and not its side: 0 for categories or x, 1 for
        // amounts. Horizontal bars and Gantt charts swap the sides but keep these indexes.
        a->setLabelsFont(Schrift(a->labelsFont(), m_m.Achsenschrift[size_t(achse)]));
    }

    // The categories on an axis of its own, for series drawn over x = 0 .. n-1.
    QCategoryAxis* kategorieachse(Qt::Alignment lage) {
        auto* a = new QCategoryAxis;
        a->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        a->setStartValue(-0.5);
        const QStringList texte = eindeutig(m_s);
        // Each category ends at p, and with labels placed on the value its text stands at that
        // end. So the text of the first point is at x = 0, where the series put their first point.
        for (int p = 0; p < texte.size(); ++p) a->append(texte[p], p);
        // Half a step of room on either side: three points give -0.5 to 2.5. With no points it is
        // still -0.5 to 0.5, so the axis keeps a width.
        a->setRange(-0.5, std::max(0, m_s.punkte() - 1) + 0.5);
        a->setGridLineVisible(false);
        beschriftungsschrift(a, 0);
        m_chart->addAxis(a, lage);
        return a;
    }

    void anhaengen(QAbstractSeries* reihe, std::initializer_list<QAbstractAxis*> achsen) {
        // An axis can be attached only to a series that is already in the chart, and the axis has
        // to be in it too. The axes passed in were added when they were made; the chart owns the
        // series from here on.
        m_chart->addSeries(reihe);
        for (QAbstractAxis* a : achsen) reihe->attachAxis(a);
    }

    Bereich werte(int vonReihe = 1) const {
        Bereich b;
        for (int r = vonReihe; r <= m_s.reihen(); ++r)
            for (int p = 1; p <= m_s.punkte(); ++p)
                if (auto v = m_s.wert(r, p)) b.dazu(*v);
        return b;
    }

    void balken(bool quer, bool kombination) {
        const int S = m_s.reihen();
        const int P = m_s.punkte();
        // In a combination the first series is drawn as bars and the later ones as lines. With no
        // series at all this is 0, and the loops over bars do not run.
        const int balkenreihen = kombination ? std::min(S, 1) : S;
        QAbstractBarSeries* serie = quer ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                         : static_cast<QAbstractBarSeries*>(new QBarSeries);
        const double breite = 0.8;
        serie->setBarWidth(breite);
        // Horizontal bars run bottom up in Qt: the first row goes on top, as it is read.
        auto punkt = [&](int i) { return quer ? P - i : i + 1; };
        // All sets at once: the series lays itself out again on every append.
        QList<QBarSet*> saetze;
        for (int r = 1; r <= balkenreihen; ++r) {
            auto* satz = new QBarSet(m_s.name(r));
            satz->setColor(Farbe(r - 1));
            satz->setBorderColor(Farbe(r - 1).darker(130));
            QList<qreal> werte;
            werte.reserve(P);
            // A bar set knows its categories by position alone, so a missing amount has to hold
            // its place as 0. Skipping it would shift every later bar by one category.
            for (int i = 0; i < P; ++i) werte << m_s.wert(r, punkt(i)).value_or(0);
            satz->append(werte);
            saetze << satz;
        }
        serie->append(saetze);
        auto* kategorien = new QBarCategoryAxis;
        QStringList texte = eindeutig(m_s);
        // Has to match the turned order in which the sets were filled: with three points, position
        // 0 holds the third and position 2 the first.
        if (quer) std::reverse(texte.begin(), texte.end());
        kategorien->append(texte);
        kategorien->setGridLineVisible(false);
        beschriftungsschrift(kategorien, 0);
        m_chart->addAxis(kategorien, quer ? Qt::AlignLeft : Qt::AlignBottom);
        // The range covers all series, including those a combination draws as lines, since both
        // share this axis. Zero is included because bars grow from it.
        QValueAxis* achse = werteachse(werte(), true, quer ? Qt::AlignBottom : Qt::AlignLeft, 1);
        anhaengen(serie, {kategorien, achse});
        for (int r = 1; r <= balkenreihen; ++r)
            for (int p = 1; p <= P; ++p) {
                const int i = quer ? P - p : p - 1;
                // The middle of one bar inside its group, which is centred on i and 0.8 wide. With
                // two series the bars are 0.4 wide and their middles lie at i - 0.2 and i + 0.2.
                const double x = i - breite / 2 + (r - 0.5) * breite / balkenreihen;
                const double v = m_s.wert(r, p).value_or(0);
                marke(m_s.zelle(r, p), quer ? QPointF(v, x) : QPointF(x, v), serie, quer);
            }
        if (!kombination) return;
        for (int r = 2; r <= S; ++r) {
            auto* linie = new QLineSeries;
            linie->setName(m_s.name(r));
            linie->setPen(QPen(Farbe(r - 1), 2.5));
            // The bar axis puts category i at x = i, so p - 1 sets the line's point over the
            // middle of its group. A missing amount adds no point, and the line joins its
            // neighbours directly.
            for (int p = 1; p <= P; ++p)
                if (auto v = m_s.wert(r, p)) linie->append(p - 1, *v);
            anhaengen(linie, {kategorien, achse});
            for (int p = 1; p <= P; ++p)
                if (auto v = m_s.wert(r, p)) marke(m_s.zelle(r, p), QPointF(p - 1, *v), linie);
        }
    }

    void linien(bool stufen) {
        QCategoryAxis* kategorien = kategorieachse(Qt::AlignBottom);
        // Zero is not forced in, so small changes at a high level stay visible: 900 to 1000 gives
        // about 892 to 1008 and not an axis from 0.
        QValueAxis* achse = werteachse(werte(), false, Qt::AlignLeft, 1);
        for (int r = 1; r <= m_s.reihen(); ++r) {
            auto* linie = new QLineSeries;
            linie->setName(m_s.name(r));
            linie->setPen(QPen(Farbe(r - 1), 2.5));
            for (int p = 1; p <= m_s.punkte(); ++p) {
                const auto v = m_s.wert(r, p);
                if (!v) continue;
                if (stufen) {
                    // A step covers the whole width of its category: for p = 2 it runs from 0.5 to
                    // 1.5 around the label at 1. The next step starts at the same x, which makes
                    // the upright edge. Across a missing amount the edge slants instead.
                    linie->append(p - 1.5, *v);
                    linie->append(p - 0.5, *v);
                } else {
                    linie->append(p - 1, *v);
                }
            }
            anhaengen(linie, {kategorien, achse});
            for (int p = 1; p <= m_s.punkte(); ++p)
                if (auto v = m_s.wert(r, p)) marke(m_s.zelle(r, p), QPointF(p - 1, *v), linie);
        }
    }

    void flaechen() {
        const int P = m_s.punkte();
        std::vector<double> summe(size_t(P), 0.0);
        Bereich b;
        b.dazu(0);
        struct Teil {
            QAreaSeries* flaeche;
            std::vector<double> oben;
        };
        std::vector<Teil> teile;
        for (int r = 1; r <= m_s.reihen(); ++r) {
            // Both edges get the chart as parent, because leeren looks for leftover edges among
            // the chart's direct children, after it has deleted the areas that use them.
            auto* unten = new QLineSeries(m_chart);
            auto* oben = new QLineSeries(m_chart);
            std::vector<double> hoehen(static_cast<size_t>(P));
            for (int p = 1; p <= P; ++p) {
                // The lower edge has to be read before this series is added to the total. Amounts
                // 3 and 4 in one category give a first area from 0 to 3 and a second from 3 to 7;
                // a missing amount gives an area of no thickness there.
                unten->append(p - 1, summe[size_t(p - 1)]);
                summe[size_t(p - 1)] += m_s.wert(r, p).value_or(0);
                hoehen[size_t(p - 1)] = summe[size_t(p - 1)];
                oben->append(p - 1, summe[size_t(p - 1)]);
                // The axis has to hold the running totals and not the single amounts. That is also
                // why the axes are made only after this loop and the areas wait in a list until
                // then.
                b.dazu(summe[size_t(p - 1)]);
            }
            auto* flaeche = new QAreaSeries(oben, unten);
            flaeche->setName(m_s.name(r));
            flaeche->setColor(Farbe(r - 1));
            flaeche->setBorderColor(Farbe(r - 1).darker(130));
            teile.push_back({flaeche, std::move(hoehen)});
        }
        QCategoryAxis* kategorien = kategorieachse(Qt::AlignBottom);
        QValueAxis* achse = werteachse(b, true, Qt::AlignLeft, 1);
        for (int r = 1; r <= int(teile.size()); ++r) {
            anhaengen(teile[size_t(r - 1)].flaeche, {kategorien, achse});
            for (int p = 1; p <= P; ++p)
                marke(m_s.zelle(r, p), QPointF(p - 1, teile[size_t(r - 1)].oben[size_t(p - 1)]),
                      teile[size_t(r - 1)].flaeche);
        }
    }

    // The pies of the chart before are refilled: a new pie of 40 slices brings
    // 40 legend entries and slice items, and dropping them costs even more.
    void torten(bool ring) {
        // One pie per point, with the series as its slices. Pies beyond the number of points are
        // taken off the end, so the remaining ones keep their place in the list and can be
        // addressed by p.
        const int P = m_s.punkte();
        while (m_torten.size() > P) {
            QPieSeries* t = m_torten.takeLast();
            m_chart->removeSeries(t);
            delete t;
        }
        for (int p = 1; p <= P; ++p) {
            const bool neu = p > m_torten.size();
            QPieSeries* torte = neu ? new QPieSeries : m_torten[p - 1];
            torte->setName(m_s.kategorie(p));
            // The middle of each pie's equal share of the width: two pies stand at 0.25 and 0.75.
            torte->setHorizontalPosition((p - 0.5) / P);
            torte->setVerticalPosition(0.46);
            torte->setPieSize(0.8);
            // The sizes set here are provisional, as markenPlatzieren works them out again from
            // the real plot area. It recognises a ring by a hole larger than 0, so a reused pie
            // has to have its hole closed when it is no longer a ring.
            torte->setHoleSize(ring ? 0.4 : 0);
            const QList<QPieSlice*> bisher = torte->slices();
            QList<QPieSlice*> stuecke;
            int n = 0;
            for (int r = 1; r <= m_s.reihen(); ++r) {
                const auto v = m_s.wert(r, p);
                if (!v) continue;
                // A loss is drawn by its size; its label keeps the sign.
                QPieSlice* stueck = n < bisher.size() ? bisher[n] : nullptr;
                // Counts the slices in use and not the series, since a series without an amount
                // takes no slice. Old slices are thus refilled without gaps, and those from n on
                // are surplus.
                ++n;
                if (stueck) {
                    stueck->setLabel(m_s.name(r));
                    stueck->setValue(std::abs(*v));
                } else {
                    stueck = new QPieSlice(m_s.name(r), std::abs(*v));
                    stuecke << stueck;
                }
                stueck->setColor(Farbe(r - 1));
                stueck->setBorderColor(Qt::white);
                // marke may add nothing, for instance when the label is switched off. Without this
                // comparison the slice would be tied to the mark of an earlier slice.
                const size_t vorher = m_marken.size();
                marke(m_s.zelle(r, p), {}, torte);
                if (m_marken.size() > vorher) {
                    m_marken.back().stueck = stueck;
                    m_marken.back().torte = torte;
                }
            }
            for (qsizetype k = bisher.size() - 1; k >= n; --k) torte->remove(bisher[k]);
            // All slices at once: the pie works out every angle again on each append.
            if (!stuecke.isEmpty()) torte->append(stuecke);
            if (neu) m_chart->addSeries(torte);
            // Asked for only once the pie is in the chart and has its slices, as the legend has no
            // entries for it before. Every pie has the same series, so the entries of the first
            // one stand for all.
            const QList<QLegendMarker*> eintraege = m_chart->legend()->markers(torte);
            for (QLegendMarker* e : eintraege) e->setVisible(p == 1);
            // The name under the pie is a mark without a slice, which is how markenPlatzieren
            // tells it from a value label.
            if (!m_s.kategorie(p).isEmpty()) {
                Marke titel;
                titel.text = m_s.kategorie(p);
                titel.groesse = m_m.Achsenschrift[0];
                titel.reihe = torte;
                titel.torte = torte;
                m_marken.push_back(std::move(titel));
            }
        }
    }

    void punkte(bool blasen) {
        const int S = m_s.reihen();
        const int gruppe = blasen ? 3 : 2;
        Bereich bx, by;
        struct Punkt {
            double x, y, groesse;
            const Diagrammzelle* zelle;
        };
        struct Reihe {
            QString name;
            std::vector<Punkt> punkte;
        };
        std::vector<Reihe> reihen;
        double groesste = 0;
        for (int r = 1; r <= S; r += gruppe) {
            const int rest = std::min(gruppe, S - r + 1);
            // An odd last column is drawn against the row number.
            const int sx = rest >= 2 ? r : 0;
            // With five columns a point chart pairs 1 with 2 and 3 with 4, and draws 5 alone. A
            // bubble chart takes 1, 2 and 3 as x, y and size, then 4 and 5 as x and y without a
            // size. Index 0 stands for "no such column".
            const int sy = rest >= 2 ? r + 1 : r;
            const int sg = rest == 3 ? r + 2 : 0;
            Reihe reihe{m_s.name(sy), {}};
            for (int p = 1; p <= m_s.punkte(); ++p) {
                const auto y = m_s.wert(sy, p);
                const auto x = sx ? m_s.wert(sx, p) : std::optional<double>(p);
                if (!x || !y) continue;
                // -1 marks a group without a size column and does not raise the maximum. A missing
                // size inside a size column counts as 0. The maximum runs over all groups, so
                // bubbles of different groups can be compared.
                const double g = sg ? std::abs(m_s.wert(sg, p).value_or(0)) : -1;
                groesste = std::max(groesste, g);
                reihe.punkte.push_back({*x, *y, g, m_s.zelle(sy, p)});
                bx.dazu(*x);
                by.dazu(*y);
            }
            reihen.push_back(std::move(reihe));
        }
        QValueAxis* achseX = werteachse(bx, false, Qt::AlignBottom, 0);
        QValueAxis* achseY = werteachse(by, false, Qt::AlignLeft, 1);
        for (size_t i = 0; i < reihen.size(); ++i) {
            // Qt draws no per-point marker sizes here: a bubble is a series of its own.
            const size_t teile = blasen ? std::max<size_t>(1, reihen[i].punkte.size()) : 1;
            // Runs at least once even without points, so that an empty series keeps its legend
            // entry. For bubbles, round t holds just point t, and only the first round shows an
            // entry.
            for (size_t t = 0; t < teile; ++t) {
                auto* serie = new QScatterSeries;
                serie->setName(reihen[i].name);
                serie->setColor(Farbe(int(i)));
                serie->setBorderColor(Farbe(int(i)).darker(130));
                serie->setMarkerSize(11);
                for (size_t k = 0; k < reihen[i].punkte.size(); ++k) {
                    if (blasen && k != t) continue;
                    const Punkt& p = reihen[i].punkte[k];
                    serie->append(p.x, p.y);
                    // The root makes the bubble's area, not its width, follow the amount: the
                    // largest gets 50, one with a quarter of its amount 10 + 40 * 0.5 = 30, an
                    // amount of 0 gets 10. Without any usable size all get 16.
                    if (blasen) serie->setMarkerSize(p.groesse >= 0 && groesste > 0 ? 10 + 40 * std::sqrt(p.groesse / groesste) : 16);
                    marke(p.zelle, QPointF(p.x, p.y), serie);
                }
                anhaengen(serie, {achseX, achseY});
                for (QLegendMarker* e : m_chart->legend()->markers(serie)) e->setVisible(t == 0);
            }
        }
    }

    void polarlinien(bool netz) {
        // Holds because bauen makes or keeps a polar chart for exactly the two kinds that lead
        // here.
        auto* polar = static_cast<QPolarChart*>(m_chart);
        const int P = std::max(1, m_s.punkte());
        auto* winkel = new QCategoryAxis;
        winkel->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        winkel->setStartValue(0);
        const QStringList texte = eindeutig(m_s);
        for (int p = 0; p < texte.size(); ++p) winkel->append(texte[p], p);
        // A full turn is P steps, so four points lie 90 degrees apart and x = P falls on the same
        // ray as x = 0.
        winkel->setRange(0, P);
        beschriftungsschrift(winkel, 0);
        polar->addAxis(winkel, QPolarChart::PolarOrientationAngular);
        Bereich b = werte();
        if (b.leer()) b = {0, 1};
        auto* radial = new QValueAxis;
        // The centre is at 0, or at the smallest amount if that is negative. A largest amount of
        // 50 gives 54 before rounding; if none is above 0 the outer end is 1, which keeps the
        // range from collapsing.
        radial->setRange(std::min(0.0, b.min), b.max > 0 ? b.max * 1.08 : 1);
        radial->applyNiceNumbers();
        zahlenformat(radial);
        beschriftungsschrift(radial, 1);
        polar->addAxis(radial, QPolarChart::PolarOrientationRadial);
        for (int r = 1; r <= m_s.reihen(); ++r) {
            auto* linie = new QLineSeries;
            linie->setName(m_s.name(r));
            linie->setPen(QPen(Farbe(r - 1), 2.5));
            for (int p = 1; p <= m_s.punkte(); ++p)
                if (auto v = m_s.wert(r, p)) linie->append(p - 1, *v);
            // The net is closed by repeating the first amount at x = P, the same ray as the start.
            // If the first point has no amount the line stays open.
            if (netz && linie->count() > 0 && m_s.wert(r, 1)) linie->append(P, *m_s.wert(r, 1));
            anhaengen(linie, {winkel, radial});
            for (int p = 1; p <= m_s.punkte(); ++p)
                if (auto v = m_s.wert(r, p)) marke(m_s.zelle(r, p), QPointF(p - 1, *v), linie);
        }
    }

    void hochtief() {
        auto* serie = new QCandlestickSeries;
        const QColor spanne(0xd0, 0xdc, 0xe8);
        serie->setIncreasingColor(spanne);
        serie->setDecreasingColor(spanne);
        serie->setBodyWidth(0.3);
        for (int p = 1; p <= m_s.punkte(); ++p) {
            Bereich b;
            for (int r = 1; r <= m_s.reihen(); ++r)
                if (auto v = m_s.wert(r, p)) b.dazu(*v);
            if (b.leer()) b = {0, 0};
            // Opening at the lowest and closing at the highest amount makes the body cover the
            // whole range and leaves no wicks: amounts 3, 8 and 5 give a body from 3 to 8. A
            // category without amounts gets a flat one, so there are as many candles as
            // categories.
            serie->append(new QCandlestickSet(b.min, b.max, b.min, b.max, p - 1));
        }
        auto* kategorien = new QBarCategoryAxis;
        kategorien->append(eindeutig(m_s));
        kategorien->setGridLineVisible(false);
        beschriftungsschrift(kategorien, 0);
        m_chart->addAxis(kategorien, Qt::AlignBottom);
        QValueAxis* achse = werteachse(werte(), false, Qt::AlignLeft, 1);
        anhaengen(serie, {kategorien, achse});
        for (QLegendMarker* e : m_chart->legend()->markers(serie)) e->setVisible(false);
        // Each series' amounts as points on the range, with their legend entries.
        for (int r = 1; r <= m_s.reihen(); ++r) {
            auto* punkte = new QScatterSeries;
            punkte->setName(m_s.name(r));
            punkte->setColor(Farbe(r - 1));
            punkte->setBorderColor(Farbe(r - 1).darker(130));
            punkte->setMarkerSize(9);
            for (int p = 1; p <= m_s.punkte(); ++p)
                if (auto v = m_s.wert(r, p)) punkte->append(p - 1, *v);
            anhaengen(punkte, {kategorien, achse});
            for (int p = 1; p <= m_s.punkte(); ++p)
                if (auto v = m_s.wert(r, p)) marke(m_s.zelle(r, p), QPointF(p - 1, *v), punkte);
        }
    }

    // Each pair of series is a start and an end; an odd last one is an end from 0.
    void gantt() {
        const int S = m_s.reihen();
        const int P = m_s.punkte();
        // Rounded up, so that five series give three rows of bars, the last without a partner.
        const int paare = (S + 1) / 2;
        Bereich b;
        b.dazu(0);
        for (int r = 1; r <= S; ++r)
            for (int p = 1; p <= P; ++p)
                if (auto v = m_s.wert(r, p)) b.dazu(*v);
        QCategoryAxis* kategorien = kategorieachse(Qt::AlignLeft);
        // Values on an upright axis grow upwards; reversed, the first row stands on top.
        kategorien->setReverse(true);
        QValueAxis* achse = werteachse(b, true, Qt::AlignBottom, 1);
        const double hoehe = 0.8 / std::max(1, paare);
        for (int k = 0; k < paare; ++k) {
            const int rs = 2 * k + 1;
            const int re = rs + 1 <= S ? rs + 1 : 0;
            for (int p = 1; p <= P; ++p) {
                const auto anfang = re ? m_s.wert(rs, p) : std::optional<double>(0);
                const auto ende = re ? m_s.wert(re, p) : m_s.wert(rs, p);
                if (!anfang || !ende) continue;
                // The bars of one row share 0.8 of its height around p - 1. With two pairs each
                // gets 0.4, and their middles lie 0.2 to either side. Drawing 0.45 of that height
                // each way leaves a thin gap between them.
                const double y = (p - 1) - 0.4 + (k + 0.5) * hoehe;
                auto* oben = new QLineSeries(m_chart);
                auto* unten = new QLineSeries(m_chart);
                oben->append(*anfang, y + hoehe * 0.45);
                oben->append(*ende, y + hoehe * 0.45);
                unten->append(*anfang, y - hoehe * 0.45);
                unten->append(*ende, y - hoehe * 0.45);
                auto* balken = new QAreaSeries(oben, unten);
                balken->setName(m_s.name(rs));
                balken->setColor(Farbe(k));
                balken->setBorderColor(Farbe(k).darker(130));
                anhaengen(balken, {kategorien, achse});
                // Every bar is an area series of its own with its own legend entry. The entry
                // shown is that of the first bar really drawn for the pair, since the first row
                // may lack an amount.
                const bool erster = !m_legendeGesetzt.contains(k);
                if (erster) m_legendeGesetzt << k;
                for (QLegendMarker* e : m_chart->legend()->markers(balken)) e->setVisible(erster);
                if (re) {
                    // The flag is borrowed here: for sideways marks it only decides the side, so
                    // setting it puts the start's label left of its point whatever the sign of the
                    // amount. The comparison makes sure that a mark was added.
                    const size_t vorher = m_marken.size();
                    marke(m_s.zelle(rs, p), QPointF(*anfang, y), balken, true);
                    // The start's label goes before the bar.
                    if (m_marken.size() > vorher) m_marken.back().negativ = true;
                }
                marke(m_s.zelle(re ? re : rs, p), QPointF(*ende, y), balken, true);
            }
        }
    }

    const Diagrammmodell& m_m;
    Sicht m_s;
    QChart* m_chart = nullptr;
    std::vector<Marke> m_marken;
    QList<int> m_legendeGesetzt;
    QList<QPieSeries*> m_torten;  // of the chart before
};

}  // namespace

Aufbau aufbauen(const Diagrammmodell& m, QChart* bisher) { return Bauer(m).bauen(bisher); }

namespace {

// Qt draws an entry as its marker, a gap and the label; one font height
// each for marker and gaps, as its legend layout does.
bool legendeEinpassen(QChart* chart) {
    QLegend* l = chart->legend();
    if (!l->isVisible()) return false;
    const QFontMetricsF fm(l->font());
    double breite = 0;
    int eintraege = 0;
    for (QLegendMarker* e : l->markers()) {
        // Pies and bubbles hide their repeated entries; counting those would push the legend aside
        // although what is shown fits.
        if (!e->isVisible()) continue;
        breite += fm.horizontalAdvance(e->label()) + 2.5 * fm.height();
        ++eintraege;
    }
    const QMargins r = chart->margins();
    const double platz = chart->size().width() - r.left() - r.right();
    // A single entry stays on top however long it is. Labels of 60 and 80 with a font height of 16
    // need 100 + 120 = 220 and fit a chart 300 wide with margins of 6; at 200 wide the legend
    // moves to the right.
    const Qt::Alignment lage = eintraege > 1 && breite > platz ? Qt::AlignRight : Qt::AlignTop;
    if (l->alignment() == lage) return false;
    l->setAlignment(lage);
    return true;
}

// Qt Charts keeps this much room beside each axis label.
constexpr double achsenabstand = 4;

bool kategorienEinpassen(QChart* chart) {
    bool geaendert = false;
    const QRectF flaeche = chart->plotArea();
    for (QAbstractAxis* a : chart->axes(Qt::Horizontal)) {
        QStringList texte;
        // Qt shares the width among a category axis' bounds: one more than its labels.
        qsizetype teile = 0;
        if (auto* b = qobject_cast<QBarCategoryAxis*>(a)) {
            texte = b->categories();
            teile = texte.size();
        } else if (auto* k = qobject_cast<QCategoryAxis*>(a)) {
            texte = k->categoriesLabels();
            teile = texte.size() + 1;
        } else {
            continue;
        }
        if (texte.isEmpty() || flaeche.width() <= 0) continue;
        // Measured as Qt draws a label: a text item with its document margins,
        // and the axis' padding on both sides.
        QGraphicsTextItem probe;
        probe.setFont(a->labelsFont());
        QSizeF groesste;
        for (const QString& t : texte) {
            probe.setHtml(t);
            groesste = groesste.expandedTo(probe.boundingRect().size());
        }
        // Four bar categories on a width of 400 leave 100 - 8 - 1 = 91 for each label.
        const double platz = flaeche.width() / double(teile) - 2 * achsenabstand - 1;
        // Labels are turned only if that helps. With 91 of room, a label 120 wide and 22 high is
        // turned. With thirty categories about 4 is left, even the height does not fit, and the
        // labels stay level.
        const int winkel = groesste.width() <= platz || groesste.height() > platz ? 0 : -90;
        if (a->labelsAngle() == winkel) continue;
        a->setLabelsAngle(winkel);
        geaendert = true;
    }
    return geaendert;
}

}  // namespace

bool beschriftungenEinpassen(QChart* chart) {
    if (!chart || chart->chartType() == QChart::ChartTypePolar) return false;
    // The plot area is up to date only after the layout has run. The legend goes first, because at
    // the right it narrows the plot and so leaves less room per category; the layout then runs
    // again before the categories are measured.
    chart->layout()->activate();
    bool geaendert = legendeEinpassen(chart);
    if (geaendert) chart->layout()->activate();
    if (kategorienEinpassen(chart)) {
        chart->layout()->activate();
        geaendert = true;
    }
    return geaendert;
}

void markenPlatzieren(QChart* chart, std::vector<Marke>& marken) {
    const QRectF flaeche = chart->plotArea();
    // Pies side by side share the plot's width.
    int torten = 0;
    for (QAbstractSeries* s : chart->series())
        if (s->type() == QAbstractSeries::SeriesTypePie) ++torten;
    if (torten > 0 && flaeche.height() > 0) {
        const double kante = std::min(flaeche.width(), flaeche.height());
        // Pie sizes are fractions of the plot's shorter side. Three pies on 600 by 300 get 0.88 *
        // 600 / 3 / 300 = 0.587, a diameter of 176 in a share of 200. A single pie there is capped
        // at 0.8.
        const double groesse = std::min(0.8, 0.88 * flaeche.width() / torten / kante);
        for (QAbstractSeries* s : chart->series())
            if (auto* t = qobject_cast<QPieSeries*>(s)) {
                const bool ring = t->holeSize() > 0;
                t->setPieSize(groesse);
                // The hole is a fraction of the plot like the pie itself, so this makes it half
                // the pie's diameter.
                if (ring) t->setHoleSize(groesse * 0.5);
            }
    }
    for (Marke& k : marken) {
        if (!k.item) continue;
        const QRectF r = k.item->boundingRect();
        QPointF ort;
        if (k.torte) {
            auto* t = k.torte;
            const QPointF mitte(flaeche.left() + t->horizontalPosition() * flaeche.width(),
                                flaeche.top() + t->verticalPosition() * flaeche.height());
            const double radius = t->pieSize() * std::min(flaeche.width(), flaeche.height()) / 2;
            if (k.stueck) {
                // Qt counts pie angles clockwise from the top, hence the sine for x and the
                // negative cosine for y: a slice centred on 90 degrees has its label to the right
                // of the middle.
                const double winkel = qDegreesToRadians(k.stueck->startAngle() + k.stueck->angleSpan() / 2);
                // In a ring the label goes to the middle of the band: with a hole half as wide as
                // the pie, that is at 0.75 of the radius. This relies on the sizes set at the top
                // of this function.
                const double abstand = t->holeSize() > 0 ? radius * (1 + t->holeSize() / t->pieSize()) / 2 : radius * 0.68;
                ort = mitte + QPointF(std::sin(winkel), -std::cos(winkel)) * abstand - QPointF(r.width() / 2, r.height() / 2);
            } else {
                ort = QPointF(mitte.x() - r.width() / 2, mitte.y() + radius + 3);
            }
        } else {
            // Converts through the axes of the mark's own series, so the result holds for the
            // present layout and has to be worked out again after a change of size.
            const QPointF p = chart->mapToPosition(k.wert, k.reihe);
            if (k.quer) {
                ort = QPointF(k.negativ ? p.x() - r.width() - 3 : p.x() + 3, p.y() - r.height() / 2);
            } else if (k.lage == 1) {
                // Location 1 puts the label beyond the point as seen from zero: above it, or below
                // it for a negative amount. Location 2 puts it below whatever the sign, and other
                // locations centre it on the point.
                ort = QPointF(p.x() - r.width() / 2, k.negativ ? p.y() + 2 : p.y() - r.height() - 2);
            } else if (k.lage == 2) {
                ort = QPointF(p.x() - r.width() / 2, p.y() + 2);
            } else {
                ort = QPointF(p.x() - r.width() / 2, p.y() - r.height() / 2);
            }
        }
        k.item->setPos(ort);
    }
}

}  // namespace ui::diagrammintern
