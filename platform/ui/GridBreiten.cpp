// Column widths at the window's size: the widths the program or the layout
// set are twips for the narrow font the windows were designed with; the
// desktop's font is wider. Where the view has width to spare, a column
// grows to what it shows (its heading, the widest value of its format, the
// rows on screen), and what is left goes to the text columns.

#include <QFontMetrics>
#include <QHeaderView>
#include <algorithm>
#include <numeric>

#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Datum.h"

namespace ui {

using vb::Variant;

namespace {

// What a cell's text needs beside it: 3 pixels of margin on either side,
// the grid line and one pixel for rounding.
constexpr int Zellrand = 8;
// A heading: its margins and frame.
constexpr int Kopfrand = 8;
// A column set narrower than this is meant to stay out of sight (a helper
// column at 1 % of the grid): it keeps its width.
constexpr double Zusammengelegt = 300;  // twips
// Rows on screen measured at most.
constexpr int MessZeilen = 80;

const QString FormatTextEreignis = QStringLiteral("FormatText Event");

bool zahltyp(int typ) {
    return typ == dao::dbByte || typ == dao::dbInteger || typ == dao::dbLong || typ == dao::dbCurrency ||
           typ == dao::dbSingle || typ == dao::dbDouble;
}

// The widest values a column of that type is expected to show. Numbers
// without a format show as they are stored, so their width comes from the
// rows; amounts, dates and yes/no show in a known width.
std::vector<Variant> musterwerte(int typ, bool mitFormat) {
    auto betrag = [](double v) {
        return std::vector<Variant>{Variant(vb::Currency::ausDouble(v)), Variant(vb::Currency::ausDouble(-v))};
    };
    switch (typ) {
    case dao::dbDate:
        return {Variant::Datum(vb::DateSerial(2088, 9, 28)), Variant::Datum(vb::DateSerial(2088, 12, 28))};
    case dao::dbBoolean: return {Variant(true), Variant(false)};
    case dao::dbCurrency: return betrag(9999999.99);
    default: break;
    }
    if (!mitFormat) return {};
    switch (typ) {
    case dao::dbDouble: return {Variant(9999999.99), Variant(-9999999.99)};
    // A Single holds about seven digits.
    case dao::dbSingle: return {Variant(99999.99f), Variant(-99999.99f)};
    case dao::dbLong: return {Variant(int32_t(9999999)), Variant(int32_t(-9999999))};
    case dao::dbInteger: return {Variant(int16_t(-32768))};
    case dao::dbByte: return {Variant(int16_t(255))};
    default: return {};
    }
}

int textbreite(const QFontMetrics& fm, const QString& text) {
    int b = 0;
    for (const QString& zeile : text.split(QLatin1Char('\n'))) b = std::max(b, fm.horizontalAdvance(zeile));
    return b;
}

struct Spaltenmass {
    int col = -1;
    int px = 0;          // shown width
    int sicher = 0;      // what heading and values need
    int wunsch = 0;      // what the text on screen needs (text columns)
    bool text = false;   // gets the spare width
    bool anpassbar = true;
};

// Shares out all of frei by weight; the pixels left by rounding go to the last.
void verteilen(std::vector<Spaltenmass>& spalten, const std::vector<long long>& gewicht, int frei) {
    const long long gesamt = std::accumulate(gewicht.begin(), gewicht.end(), 0LL);
    if (gesamt <= 0 || frei <= 0) return;
    int vergeben = 0;
    size_t letzte = 0;
    for (size_t i = 0; i < spalten.size(); ++i) {
        if (gewicht[i] <= 0) continue;
        const int teil = static_cast<int>(gewicht[i] * frei / gesamt);
        spalten[i].px += teil;
        vergeben += teil;
        letzte = i;
    }
    spalten[letzte].px += frei - vergeben;
}

// Adds to each its need when all fit, else shares the width there is by need.
int zuteilen(std::vector<Spaltenmass>& spalten, const std::vector<long long>& bedarf, int frei) {
    const long long gesamt = std::accumulate(bedarf.begin(), bedarf.end(), 0LL);
    if (gesamt <= 0 || frei <= 0) return 0;
    if (gesamt > frei) {
        verteilen(spalten, bedarf, frei);
        return frei;
    }
    for (size_t i = 0; i < spalten.size(); ++i) spalten[i].px += static_cast<int>(bedarf[i]);
    return static_cast<int>(gesamt);
}

}  // namespace

void TDBGrid::breitenVormerken() {
    // A hidden grid fits when it is shown.
    if (m_breitenVorgemerkt || !isVisible()) return;
    m_breitenVorgemerkt = true;
    Nachher(this, [this] {
        m_breitenVorgemerkt = false;
        breitenAnpassen();
    });
}

void TDBGrid::breitenAnpassen(GridAnsicht* a) {
    if (!a) {
        if (!m_ansicht) return;
        breitenAnpassen(m_ansicht);
        if (geteilt()) breitenAnpassen(m_links);
        return;
    }
    // Hidden, the view's width is not the one it will show with.
    if (m_breitenImGange || !a->isVisible() || !a->model()) return;
    QHeaderView* kopf = a->horizontalHeader();
    const int anzahl = std::min(m_columns.Count(), kopf->count());
    const Split& split = m_splits(a->istLinks() || m_splits.Count() != 2 ? 0 : 1);
    const QFont zellschrift = m_styles.Wirksam(QStringLiteral("Normal")).Font.value_or(a->font());
    const Style kopfstil = m_styles.Wirksam(QStringLiteral("Heading"));

    std::vector<Spaltenmass> spalten;
    for (int v = 0; v < kopf->count(); ++v) {
        const int col = kopf->logicalIndex(v);
        if (col < 0 || col >= anzahl || kopf->isSectionHidden(col)) continue;
        const Column& s = m_columns(col);
        Spaltenmass b;
        b.col = col;
        b.px = std::max(0, TwipsZuPixelX(s.Width()));
        b.anpassbar = !s.BreiteVonHand() && s.Width() >= Zusammengelegt && !m_designModus;
        spalten.push_back(b);
    }
    if (spalten.empty()) return;

    const int frei0 = a->viewport()->width() - std::accumulate(spalten.begin(), spalten.end(), 0,
                                                               [](int n, const Spaltenmass& b) { return n + b.px; });
    if (frei0 > 0 && !m_designModus) {
        // The rows on screen, for what the formats do not tell.
        const long oben = std::max(0, a->rowAt(0));
        long unten = a->rowAt(std::max(0, a->viewport()->height() - 1));
        if (unten < 0) unten = std::min<long>(Zeilenzahl(), a->model()->rowCount()) - 1;
        unten = std::min({unten, oben + MessZeilen - 1, Zeilenzahl() - 1});
        for (Spaltenmass& b : spalten) {
            if (!b.anpassbar) continue;
            const Column& s = m_columns(b.col);
            // The heading.
            Style ks = kopfstil;
            if (m_styles.Enthaelt(s.HeadingStyle())) StilUeberlagern(ks, m_styles.Wirksam(s.HeadingStyle()));
            int kopfbedarf = textbreite(QFontMetrics(ks.Font.value_or(kopf->font())), ui::anzeigezeilen(s.Caption())) + Kopfrand;
            const bool sortiert = s.HeadingStyle().compare(QStringLiteral("Aufsteigend"), Qt::CaseInsensitive) == 0 ||
                                  s.HeadingStyle().compare(QStringLiteral("Absteigend"), Qt::CaseInsensitive) == 0;
            // The sort arrow at the right, and as much on the left for a centred text.
            if (!ks.ForegroundPicture.isNull()) kopfbedarf += 2 * 18;
            else if (sortiert) kopfbedarf += 2 * 12;
            b.sicher = kopfbedarf;

            // The values.
            const QFontMetrics fm(s.ColStyle().Font.value_or(zellschrift));
            const int knopf = s.Button() ? 18 : 0;
            const ValueItems& vi = s.Values();
            const int typ = Feldtyp(b.col);
            const bool ereignis = s.NumberFormat() == FormatTextEreignis;
            int werte = 0;
            bool fest = false;
            if (vi.Presentation == dbgCheckBox) {
                werte = 14 + Zellrand;
                fest = true;
            } else if (vi.Translate && !vi.Items.empty()) {
                for (const ValueItem& w : vi.Items) werte = std::max(werte, fm.horizontalAdvance(w.DisplayValue));
                werte += Zellrand + knopf;
                fest = true;
            } else if (!ereignis && !s.WrapText()) {
                const std::vector<Variant> muster = musterwerte(typ, !s.NumberFormat().isEmpty());
                fest = !muster.empty() || zahltyp(typ);
                for (const Variant& w : muster) {
                    try {
                        werte = std::max(werte, textbreite(fm, zelltextAusWert(b.col, w, {})));
                    } catch (...) {
                    }
                }
                // Bound columns only: an unbound one would ask the window
                // for its values, which may not be ready yet.
                if (feldVon(b.col) >= 0) {
                    // Measured once per reading of the rows: a resize only
                    // shares out the width anew.
                    if (m_zeilenbreiten.size() != static_cast<size_t>(m_columns.Count()))
                        m_zeilenbreiten.assign(static_cast<size_t>(m_columns.Count()), -1);
                    int& zeilen = m_zeilenbreiten[static_cast<size_t>(b.col)];
                    if (zeilen < 0 && oben <= unten) {
                        zeilen = 0;
                        for (long z = oben; z <= unten; ++z) {
                            try {
                                zeilen = std::max(zeilen, textbreite(fm, ui::anzeigezeilen(Zelltext(z, b.col))));
                            } catch (...) {
                            }
                        }
                    }
                    if (fest)
                        werte = std::max(werte, zeilen);
                    else
                        b.wunsch = std::max(0, zeilen) + Zellrand + knopf;
                }
                if (werte > 0) werte += Zellrand + knopf;
            }
            b.text = !fest;
            if (fest) b.sicher = std::max(b.sicher, werte);
        }
        int frei = frei0;
        std::vector<long long> bedarf(spalten.size());
        // First what headings, amounts and dates need, then the texts on screen.
        for (size_t i = 0; i < spalten.size(); ++i)
            bedarf[i] = spalten[i].anpassbar ? std::max(0, spalten[i].sicher - spalten[i].px) : 0;
        frei -= zuteilen(spalten, bedarf, frei);
        for (size_t i = 0; i < spalten.size(); ++i)
            bedarf[i] = spalten[i].anpassbar && spalten[i].text ? std::max(0, spalten[i].wunsch - spalten[i].px) : 0;
        frei -= zuteilen(spalten, bedarf, frei);
        // The rest: to the last column where the split says so, else to the
        // text columns by what they show (the long texts get the most),
        // else to the last column that may grow.
        if (frei > 0) {
            for (size_t i = 0; i < spalten.size(); ++i)
                bedarf[i] = !split.ExtendRightColumn && spalten[i].anpassbar && spalten[i].text ? std::max(1, spalten[i].wunsch) : 0;
            if (std::all_of(bedarf.begin(), bedarf.end(), [](long long n) { return n == 0; })) {
                for (size_t i = spalten.size(); i-- > 0;)
                    if (split.ExtendRightColumn || spalten[i].anpassbar) {
                        bedarf[i] = 1;
                        break;
                    }
            }
            verteilen(spalten, bedarf, frei);
        }
    } else if (frei0 > 0 && split.ExtendRightColumn) {
        spalten.back().px += frei0;
    }

    m_breitenImGange = true;
    const bool vorher = m_inEreignis;
    m_inEreignis = true;
    for (const Spaltenmass& b : spalten)
        if (kopf->sectionSize(b.col) != b.px) kopf->resizeSection(b.col, b.px);
    m_inEreignis = vorher;
    m_breitenImGange = false;
}

}  // namespace ui
