// The face of the button: the paint gate, the six primitives with the
// pixel rules of the old drawing calls, and the looks of every style.

#include <QPainter>
#include <QRegion>
#include <cmath>
#include <cstdlib>

#include "button/QXXPButton.h"

namespace {

// Draws the button's face into the image m_bild and copies it to the screen on paint events.
// PaintButton skips an unforced redraw when state and caption are unchanged, otherwise clears the
// image, fills the face and hands over to the disabled, raised or pressed look, each a switch over
// the button type. The looks are built from primitives that write pixels straight into m_bild,
// clipped to its size, while the caption goes through the painter in m_maler. Later steps cover
// earlier ones, so the order of calls within a look is part of its result.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Swaps red and blue from the low-byte-red form to QRgb: 0x0000FF becomes 0xFFFF0000. The alpha is
// full, so the value is also right for the premultiplied format of m_bild.
inline QRgb pixelfarbe(int32_t farbe) {
    const auto u = static_cast<uint32_t>(farbe);
    return 0xFF000000u | ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}

}  // namespace

// Returns false when the redraw was skipped, true otherwise. Only caption and state are compared,
// so a change of colours, focus or hover needs erzwingen.
bool QXXPButton::PaintButton(int zustand, bool erzwingen) {
    // A checked button stays pressed in whatever state the caller asks for.
    if (m_checkBoxBehaviour && m_value) zustand = 2;
    if (!erzwingen && text() == m_drawnCaption && zustand == m_drawnState) return false;
    if (m_hoehe == 0 || !m_drawingEnabled) return false;
    // Set before drawing, because DrawCaptionEffect reads m_drawnState.
    m_drawnState = zustand;
    m_drawnCaption = text();
    ++m_malvorgaenge;
    m_gezeichnetAlsStandard = isDefault();
    if (m_bild.size() != QSize(m_breite, m_hoehe))
        m_bild = QImage(std::max(0, m_breite), std::max(0, m_hoehe), QImage::Format_ARGB32_Premultiplied);
    // The image is reused while the size stays, so the previous face has to be wiped; the
    // Transparent type does not fill over it.
    m_bild.fill(Qt::transparent);
    // A width of 0 gives a null image, on which no painter can be opened.
    if (m_bild.isNull()) return true;

    const bool eigenerHover = m_mouseIsOver && m_colorScheme == Custom;
    const int32_t gemerkt = m_backColor;
    if (eigenerHover) {
        // The whole hot look derives from BackOver.
        m_backColor = m_backOver;
        SetupColors();
    }
    QPainter maler(&m_bild);
    m_maler = &maler;
    // "Transparent" leaves its face unfilled: the container shows through.
    if (m_buttonType != Transparent) DrawBox(0, 0, m_breite, m_hoehe, m_farben.FaceColor);
    if (!m_enabled) {
        gesperrtZeichnen();
        DrawPicture(2);
    } else if (zustand == 0) {
        obenZeichnen();
        DrawPicture(0);
    } else if (zustand == 2) {
        untenZeichnen();
        DrawPicture(1);
    }
    m_maler = nullptr;
    maler.end();
    if (eigenerHover) {
        m_backColor = gemerkt;
        SetupColors();
    }
    // Inside a paint event update() would ask for yet another one; paintEvent copies the image
    // right afterwards anyway.
    if (!m_imMalereignis) update();
    return true;
}

void QXXPButton::paintEvent(QPaintEvent*) {
    // The container made another button its default one: the face shows it.
    if (m_gezeichnetAlsStandard != isDefault()) {
        m_imMalereignis = true;
        PaintButton(m_drawnState, true);
        m_imMalereignis = false;
    }
    if (m_bild.isNull()) return;
    QPainter p(this);
    p.drawImage(0, 0, m_bild);
}

// --- Primitives --------------------------------------------------------------------

void QXXPButton::DrawPoint(int x, int y, int32_t farbe) {
    // scanLine hands out raw memory, so a point outside must be dropped here; the looks do compute
    // such points for very small buttons.
    if (x < 0 || y < 0 || x >= m_bild.width() || y >= m_bild.height()) return;
    reinterpret_cast<QRgb*>(m_bild.scanLine(y))[x] = pixelfarbe(farbe);
}

// Widths and heights of 0 or less draw nothing, which covers calls such as H - 6 on a low button.
// With nurRahmen the frame is put together from four filled boxes, the sides leaving out the
// corner rows.
void QXXPButton::DrawBox(int x, int y, int w, int h, int32_t farbe, bool nurRahmen) {
    if (w <= 0 || h <= 0) return;
    if (nurRahmen) {
        // One pixel inside the rectangle.
        DrawBox(x, y, w, 1, farbe);
        DrawBox(x, y + h - 1, w, 1, farbe);
        DrawBox(x, y + 1, 1, h - 2, farbe);
        DrawBox(x + w - 1, y + 1, 1, h - 2, farbe);
        return;
    }
    // The right column and the bottom row of (x, y)-(x+w, y+h) stay out.
    const int x0 = std::max(0, x), x1 = std::min(m_bild.width(), x + w);
    const int y0 = std::max(0, y), y1 = std::min(m_bild.height(), y + h);
    const QRgb c = pixelfarbe(farbe);
    for (int j = y0; j < y1; ++j) {
        QRgb* zeile = reinterpret_cast<QRgb*>(m_bild.scanLine(j));
        for (int i = x0; i < x1; ++i) zeile[i] = c;
    }
}

void QXXPButton::DrawLine(int x1, int y1, int x2, int y2, int32_t farbe) {
    // The end point is not drawn.
    if (y1 == y2) {
        // Start included, end left out, in either direction: 2 to 5 fills 2, 3, 4 and 5 to 2 fills
        // 5, 4, 3.
        if (x1 <= x2) DrawBox(x1, y1, x2 - x1, 1, farbe);
        else DrawBox(x2 + 1, y1, x1 - x2, 1, farbe);
        return;
    }
    if (x1 == x2) {
        if (y1 <= y2) DrawBox(x1, y1, 1, y2 - y1, farbe);
        else DrawBox(x1, y2 + 1, 1, y1 - y2, farbe);
        return;
    }
    const int dx = x2 - x1, dy = y2 - y1;
    // Both distances are non-zero here, so n is at least 1; it is the longer of the two, which
    // gives one pixel per step without gaps.
    const int n = std::max(std::abs(dx), std::abs(dy));
    for (int i = 0; i < n; ++i) {
        const int x = x1 + int(std::lround(double(i) * dx / n));
        const int y = y1 + int(std::lround(double(i) * dy / n));
        DrawPoint(x, y, farbe);
    }
}

// c1 is the outer top and left, c2 the outer bottom and right, c3 and c4 the same for the inner
// ring. eingerueckt moves both rings one pixel inwards to leave room for a frame; nurAussen stops
// after the outer ring, and c3 and c4 are then ignored.
void QXXPButton::DrawBevel(int32_t c1, int32_t c2, int32_t c3, int32_t c4, bool eingerueckt, bool nurAussen) {
    const int o = eingerueckt ? 1 : 0;
    const int r = m_breite - 1 - o, b = m_hoehe - 1 - o;
    // Connected segments, each leaving out its end point.
    DrawLine(o, b, o, o, c1);
    DrawLine(o, o, r, o, c1);
    DrawLine(r, o, r, b, c2);
    // Ends at o - 1 so that the lower left corner is included and takes c2.
    DrawLine(r, b, o - 1, b, c2);
    if (nurAussen) return;
    DrawLine(o + 1, b - 1, o + 1, o + 1, c3);
    DrawLine(o + 1, o + 1, r - 1, o + 1, c3);
    DrawLine(r - 1, o + 1, r - 1, b - 1, c4);
    DrawLine(r - 1, b - 1, o, b - 1, c4);
}

void QXXPButton::DrawOval(int x, int y, int w, int h, int32_t rand, int32_t fuellung) {
    // The same ellipse as the window's shape, its outline two pixels wide.
    if (w <= 0 || h <= 0) return;
    const QRegion aussen(QRect(x, y, w, h), QRegion::Ellipse);
    // At a width or height of 4 or less the rim leaves no inside, and the whole ellipse takes
    // rand.
    const QRegion innen = w > 4 && h > 4 ? QRegion(QRect(x + 2, y + 2, w - 4, h - 4), QRegion::Ellipse) : QRegion();
    for (const QRect& r : innen) DrawBox(r.x(), r.y(), r.width(), r.height(), fuellung);
    for (const QRect& r : aussen.subtracted(innen)) DrawBox(r.x(), r.y(), r.width(), r.height(), rand);
}

void QXXPButton::DrawFocus() {
    if (!m_showFocusRect || !m_hasFocus) return;
    const Rechteck& f = m_focusRect;
    if (f.right <= f.left || f.bottom <= f.top) return;
    // Every other pixel of the frame inverted, the others mixed with the text colour.
    const uint32_t text = pixelfarbe(m_farben.TextColor) & 0x00FFFFFF;
    auto punkt = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= m_bild.width() || y >= m_bild.height()) return;
        QRgb& p = reinterpret_cast<QRgb*>(m_bild.scanLine(y))[x];
        if (qAlpha(p) < 255) {
            // Over the container's pixels ("Transparent") the dots take the text colour.
            if (!((x + y) & 1)) p = 0xFF000000u | text;
            return;
        }
        // With even x + y the pixel is inverted, 0xC0C0C0 to 0x3F3F3F; otherwise it is XORed with
        // the text colour, which changes nothing for black.
        p ^= ((x + y) & 1) ? text : 0x00FFFFFFu;
    };
    for (int x = f.left; x < f.right; ++x) {
        punkt(x, f.top);
        // In a frame one row high top and bottom coincide, and a second XOR would undo the first.
        // The loop for the sides skips the corner rows for the same reason.
        if (f.bottom - 1 > f.top) punkt(x, f.bottom - 1);
    }
    for (int y = f.top + 1; y < f.bottom - 1; ++y) {
        punkt(f.left, y);
        if (f.right - 1 > f.left) punkt(f.right - 1, y);
    }
}

// Draws one line per step, each shaded a little more, until the shift reaches -k. With k 25 and a
// height of 25, step 10 gets -10 and lands in row 10, or in row 15 when umgekehrt.
void QXXPButton::verlauf(int k, int32_t basis, bool proportional, bool umgekehrt) {
    const float schritt = float(k) / float(m_hoehe);
    for (int i = 1; i <= m_hoehe; ++i) {
        const auto menge = int32_t(std::nearbyint(-double(schritt) * i));
        // Without umgekehrt row 0 is not reached and the last line falls below the image, where it
        // is clipped; the callers' outer frame covers row 0.
        const int y = umgekehrt ? m_hoehe - i : i;
        DrawLine(0, y, m_breite, y, ShadeColor(basis, menge, proportional));
    }
}

// --- Looks -------------------------------------------------------------------------

void QXXPButton::obenZeichnen() {
    const Farbsatz& f = m_farben;
    const int W = m_breite, H = m_hoehe;
    const bool heiss = m_mouseIsOver;
    const int t = heiss ? 1 : 0;
    const int32_t N = ShadeColor(f.LightColor, 8);
    switch (m_buttonType) {
    case Windows16Bit:
        DrawCaption(t);
        // Moved inwards by one pixel, so that the frame drawn next on the outer ring does not
        // cover it.
        DrawBevel(f.HighlightColor, f.ShadowColor, f.HighlightColor, f.ShadowColor, true, false);
        DrawBox(0, 0, W, H, f.DarkShadowColor, true);
        DrawFocus();
        break;
    case Windows32Bit:
        DrawCaption(t);
        if (m_showFocusRect && isDefault()) {
            DrawBevel(f.HighlightColor, f.DarkShadowColor, f.LightColor, f.ShadowColor, true, false);
            DrawFocus();
            DrawBox(0, 0, W, H, f.DarkShadowColor, true);
        } else {
            DrawBevel(f.HighlightColor, f.DarkShadowColor, f.LightColor, f.ShadowColor, false, false);
        }
        break;
    case WindowsXP: xpOben(); break;
    case Mac:
        DrawBox(1, 1, W - 2, H - 2, f.LightColor);
        DrawCaption(t);
        macRahmen();
        break;
    case JavaMetal:
        DrawBox(1, 1, W - 1, H - 1, ShadeColor(f.FaceColor, 12));
        DrawCaption(t);
        // Two frames shifted by one pixel against each other; they cross at (1, H - 2) and (W - 2,
        // 1), and the two points below give these crossings a shade of their own.
        DrawBox(1, 1, W - 1, H - 1, f.HighlightColor, true);
        DrawBox(0, 0, W - 1, H - 1, ShadeColor(f.ShadowColor, -26), true);
        DrawPoint(1, H - 2, ShadeColor(f.ShadowColor, 26));
        DrawPoint(W - 2, 1, ShadeColor(f.ShadowColor, 26));
        metallFokus();
        break;
    case Netscape6:
        DrawCaption(t);
        DrawBevel(N, f.ShadowColor, N, f.ShadowColor, false, false);
        DrawFocus();
        break;
    case SimpleFlat:
        DrawCaption(t);
        DrawBevel(f.HighlightColor, f.ShadowColor, 0, 0, false, true);
        DrawFocus();
        break;
    case FlatHighlight:
        DrawCaption(t);
        if (heiss) DrawBevel(f.HighlightColor, f.ShadowColor, 0, 0, false, true);
        DrawFocus();
        break;
    case OfficeXP:
        if (heiss) DrawBox(1, 1, W, H, f.SelectLightColor);
        DrawCaption(t);
        if (heiss) DrawBox(0, 0, W, H, f.SelectColor, true);
        DrawFocus();
        break;
    case Transparent:
        DrawCaption(t);
        DrawFocus();
        break;
    case Hover3D:
        DrawCaption(t);
        if (heiss) DrawBevel(f.HighlightColor, f.DarkShadowColor, f.LightColor, f.ShadowColor, false, false);
        DrawFocus();
        break;
    case OvalFlat:
        DrawOval(0, 0, W, H, heiss ? f.ShadowColor : f.FaceColor, f.FaceColor);
        DrawCaption(t);
        break;
    case KDE2:
        if (heiss) DrawBox(0, 0, W, H, f.LightColor);
        else verlauf(58, f.HighlightColor, false, false);
        if (isDefault()) {
            // A bold caption on the default button; the stored font stays.
            QFont fett = font();
            fett.setBold(true);
            // LayoutContent measures with schrift(), so it runs once with the bold substitute and
            // again after the reset; without the second run the places of caption and picture
            // would stay those of the bold text.
            m_schriftErsatz = fett;
            LayoutContent();
            DrawCaption(t);
            m_schriftErsatz.reset();
            LayoutContent();
        } else {
            DrawCaption(t);
        }
        DrawBox(0, 0, W, H, ShadeColor(f.ShadowColor, -50), true);
        DrawBox(1, 1, W - 2, H - 2, ShadeColor(f.FaceColor, -9), true);
        DrawBox(2, 2, W - 4, 2, f.HighlightColor);
        DrawBox(2, 4, 2, H - 6, f.HighlightColor);
        DrawFocus();
        break;
    default: break;  // no such style: the face and the picture only
    }
}

void QXXPButton::untenZeichnen() {
    const Farbsatz& f = m_farben;
    const int W = m_breite, H = m_hoehe;
    const int32_t N = ShadeColor(f.LightColor, 8);
    switch (m_buttonType) {
    case Windows16Bit:
        DrawCaption(2);
        // Against the raised look the light and dark colours change places, which makes the face
        // look sunken.
        DrawBevel(f.ShadowColor, f.HighlightColor, f.ShadowColor, f.HighlightColor, true, false);
        DrawBox(0, 0, W, H, f.DarkShadowColor, true);
        DrawFocus();
        break;
    case Windows32Bit:
        DrawCaption(2);
        if (m_showFocusRect && isDefault()) {
            DrawBox(0, 0, W, H, f.DarkShadowColor, true);
            DrawBox(1, 1, W - 2, H - 2, f.ShadowColor, true);
            DrawFocus();
        } else {
            DrawBevel(f.DarkShadowColor, f.HighlightColor, f.ShadowColor, f.LightColor, false, false);
        }
        break;
    case WindowsXP: xpUnten(); break;
    case Mac: macUnten(); break;
    case JavaMetal:
        DrawBox(1, 1, W - 2, H - 2, ShadeColor(f.ShadowColor, 16));
        DrawBox(0, 0, W - 1, H - 1, ShadeColor(f.ShadowColor, -26), true);
        // Light runs along the last column and the bottom row, which the frame of W - 1 by H - 1
        // left free.
        DrawLine(W - 1, 1, W - 1, H, f.HighlightColor);
        DrawLine(1, H - 1, W - 1, H - 1, f.HighlightColor);
        textZeichnen(m_textRect, f.TextOverColor);  // no relief, no move
        metallFokus();
        break;
    case Netscape6:
        DrawCaption(2);
        DrawBevel(f.ShadowColor, N, f.ShadowColor, N, false, false);
        DrawFocus();
        break;
    case SimpleFlat:
    case FlatHighlight:
        DrawCaption(2);
        DrawBevel(f.ShadowColor, f.HighlightColor, 0, 0, false, true);
        DrawFocus();
        break;
    case OfficeXP:
        // In the Custom scheme SelectLightColor is the face itself, so it is darkened; otherwise
        // the weight 128 gives a stronger tint than the 176 used in SetupColors.
        if (m_mouseIsOver)
            DrawBox(0, 0, W, H,
                    m_colorScheme == Custom ? ShadeColor(f.SelectLightColor, -32) : TintColor(f.SelectColor, 128));
        DrawCaption(2);
        DrawBox(0, 0, W, H, f.SelectColor, true);
        DrawFocus();
        break;
    case Transparent:
        DrawCaption(2);
        DrawFocus();
        break;
    case Hover3D:
        DrawCaption(2);
        DrawBevel(f.DarkShadowColor, f.HighlightColor, f.ShadowColor, f.LightColor, false, false);
        DrawFocus();
        break;
    case OvalFlat:
        DrawOval(0, 0, W, H, f.DarkShadowColor, ShadeColor(f.FaceColor, -32));
        DrawCaption(2);
        break;
    case KDE2:
        DrawBox(1, 1, W, H, ShadeColor(f.FaceColor, -9));
        DrawBox(0, 0, W, H, ShadeColor(f.ShadowColor, -48), true);
        DrawLine(2, H - 2, W - 2, H - 2, f.HighlightColor);
        DrawLine(W - 2, 2, W - 2, H - 1, f.HighlightColor);
        DrawCaption(7);
        DrawFocus();
        break;
    default: break;
    }
}

// The disabled looks ignore hover and focus: none reads m_mouseIsOver or draws a focus frame.
// Their caption modes 3 to 6 also leave out the relief of DrawCaptionEffect.
void QXXPButton::gesperrtZeichnen() {
    const Farbsatz& f = m_farben;
    const int W = m_breite, H = m_hoehe;
    const int32_t N = ShadeColor(f.LightColor, 8);
    switch (m_buttonType) {
    case Windows16Bit:
        DrawCaption(3);
        DrawBevel(f.HighlightColor, f.ShadowColor, f.HighlightColor, f.ShadowColor, true, false);
        DrawBox(0, 0, W, H, f.DarkShadowColor, true);
        break;
    case Windows32Bit:
        DrawCaption(3);
        DrawBevel(f.HighlightColor, f.DarkShadowColor, f.LightColor, f.ShadowColor, false, false);
        break;
    case WindowsXP: {
        DrawBox(0, 0, W, H, ShadeColor(f.XPFaceColor, -24, true));
        DrawCaption(5);
        DrawBox(0, 0, W, H, ShadeColor(f.XPFaceColor, -84, true), true);
        const int32_t ecke = ShadeColor(f.XPFaceColor, -72, true);
        DrawPoint(1, 1, ecke);
        DrawPoint(1, H - 2, ecke);
        DrawPoint(W - 2, 1, ecke);
        DrawPoint(W - 2, H - 2, ecke);
        break;
    }
    case Mac:
        DrawBox(1, 1, W - 2, H - 2, f.LightColor);
        DrawCaption(3);
        macRahmen();
        break;
    case JavaMetal:
        DrawCaption(4);
        DrawBox(0, 0, W, H, f.ShadowColor, true);
        break;
    case Netscape6:
        DrawCaption(4);
        DrawBevel(N, f.ShadowColor, N, f.ShadowColor, false, false);
        break;
    case SimpleFlat:
        DrawCaption(3);
        DrawBevel(f.HighlightColor, f.ShadowColor, 0, 0, false, true);
        break;
    case FlatHighlight:
    case Hover3D:
    case OvalFlat:  // no oval: the window's shape still rounds the face
    case Transparent:
        DrawCaption(3);
        break;
    case OfficeXP: DrawCaption(4); break;
    case KDE2:
        verlauf(58, f.HighlightColor, false, false);
        DrawBox(0, 0, W, H, ShadeColor(f.ShadowColor, -50), true);
        DrawBox(1, 1, W - 2, H - 2, ShadeColor(f.FaceColor, -9), true);
        DrawBox(2, 2, W - 4, 2, f.HighlightColor);
        DrawBox(2, 4, 2, H - 6, f.HighlightColor);
        DrawCaption(6);
        break;
    default: break;
    }
}

void QXXPButton::xpOben() {
    const Farbsatz& f = m_farben;
    const int W = m_breite, H = m_hoehe;
    const int32_t XP = f.XPFaceColor;
    verlauf(25, XP, true, false);
    DrawCaption(m_mouseIsOver ? 1 : 0);
    DrawBox(0, 0, W, H, rgb(0, 60, 115), true);
    for (const auto& [x, y] : {std::pair{1, 1}, {1, H - 2}, {W - 2, 1}, {W - 2, H - 2}}) DrawPoint(x, y, rgb(16, 77, 123));
    // The inner ring: hot wins over the focus, which is the blue ring.
    struct Ring { int32_t rahmen, unten, oben, oben2, seiten; };
    const Ring heiss{rgb(255, 178, 49), rgb(231, 150, 0), rgb(255, 243, 206), rgb(255, 219, 140), rgb(255, 203, 107)};
    const Ring fokus{rgb(140, 174, 231), rgb(107, 130, 239), rgb(206, 231, 255), rgb(189, 215, 247),
                     rgb(181, 209, 240)};
    // Stays null for a button that is neither hot nor has a focus ring to show; the plain edge
    // shades at the end apply then.
    const Ring* ring = nullptr;
    if (m_mouseIsOver) ring = &heiss;
    else if (m_showFocusRect && (m_hasFocus || isDefault())) ring = &fokus;
    if (ring) {
        DrawBox(1, 2, W - 2, H - 4, ring->rahmen, true);
        DrawLine(2, H - 2, W - 2, H - 2, ring->unten);
        DrawLine(2, 1, W - 2, 1, ring->oben);
        DrawLine(1, 2, W - 1, 2, ring->oben2);
        DrawLine(2, 3, 2, H - 3, ring->seiten);
        DrawLine(W - 3, 3, W - 3, H - 3, ring->seiten);
        return;
    }
    DrawLine(2, H - 2, W - 2, H - 2, ShadeColor(XP, -48, true));
    DrawLine(1, H - 3, W - 2, H - 3, ShadeColor(XP, -32, true));
    DrawLine(W - 2, 2, W - 2, H - 2, ShadeColor(XP, -36, true));
    DrawLine(W - 3, 3, W - 3, H - 3, ShadeColor(XP, -24, true));
    DrawLine(2, 1, W - 2, 1, ShadeColor(XP, 16, true));
    DrawLine(1, 2, W - 2, 2, ShadeColor(XP, 10, true));
    DrawLine(1, 2, 1, H - 2, ShadeColor(XP, -5, true));
    DrawLine(2, 3, 2, H - 3, ShadeColor(XP, -10, true));
}

void QXXPButton::xpUnten() {
    const int W = m_breite, H = m_hoehe;
    const int32_t XP = m_farben.XPFaceColor;
    // The amounts below are relative to this darker face, not to XP. No hover or focus ring is
    // drawn while pressed.
    const int32_t D = ShadeColor(XP, -32, true);
    verlauf(25, D, true, true);  // light at the bottom
    DrawCaption(2);
    DrawBox(0, 0, W, H, rgb(0, 60, 115), true);
    for (const auto& [x, y] : {std::pair{1, 1}, {1, H - 2}, {W - 2, 1}, {W - 2, H - 2}}) DrawPoint(x, y, rgb(16, 77, 123));
    DrawLine(2, H - 2, W - 2, H - 2, ShadeColor(D, 16, true));
    DrawLine(1, H - 3, W - 2, H - 3, ShadeColor(D, 10, true));
    DrawLine(W - 2, 2, W - 2, H - 2, ShadeColor(D, 5, true));
    DrawLine(W - 3, 3, W - 3, H - 3, XP);
    DrawLine(2, 1, W - 2, 1, ShadeColor(D, -32, true));
    DrawLine(1, 2, W - 2, 2, ShadeColor(D, -24, true));
    DrawLine(1, 2, 1, H - 2, ShadeColor(D, -32, true));
    DrawLine(2, 2, 2, H - 2, ShadeColor(D, -22, true));
}

// Shared by the raised and the disabled look, both of which fill the face with LightColor and draw
// the caption first. The lines here stay within the four outermost pixels of each side.
void QXXPButton::macRahmen() {
    const Farbsatz& f = m_farben;
    const int W = m_breite, H = m_hoehe;
    DrawBox(0, 0, W, H, f.DarkShadowColor, true);
    for (const auto& [x, y] : {std::pair{1, 1}, {1, H - 2}, {W - 2, 1}, {W - 2, H - 2}}) DrawPoint(x, y, f.DarkShadowColor);
    // Slanted and without its end point, this sets just (1, 2) and (2, 1).
    DrawLine(1, 2, 2, 0, f.FaceColor);
    DrawLine(3, 2, W - 3, 2, f.HighlightColor);
    DrawLine(2, 2, 2, H - 3, f.HighlightColor);
    DrawPoint(3, 3, f.HighlightColor);
    DrawLine(W - 3, 1, W - 3, H - 3, f.FaceColor);
    DrawLine(1, H - 3, W - 3, H - 3, f.FaceColor);
    DrawPoint(W - 4, H - 4, f.FaceColor);
    DrawLine(W - 2, 2, W - 2, H - 2, f.ShadowColor);
    DrawLine(2, H - 2, W - 2, H - 2, f.ShadowColor);
    DrawPoint(W - 3, H - 3, f.ShadowColor);
}

void QXXPButton::macUnten() {
    const Farbsatz& f = m_farben;
    const int W = m_breite, H = m_hoehe;
    const int32_t P = ShadeColor(f.ShadowColor, -16);
    DrawBox(1, 1, W - 2, H - 2, P);
    const int32_t xp = m_farben.XPFaceColor;
    m_farben.XPFaceColor = P;  // the base of the caption's relief, for this call only
    DrawCaption(2);
    // Restored at once, because m_farben outlives this call and later drawing reads the same
    // member.
    m_farben.XPFaceColor = xp;
    DrawBox(0, 0, W, H, f.DarkShadowColor, true);
    // The sunken edge: two frames, the outer one darker, and then the upper left corner of each
    // next ring takes the shade of the frame outside it, which rounds it off.
    DrawBox(1, 1, W - 2, H - 2, ShadeColor(f.ShadowColor, -64), true);
    DrawBox(2, 2, W - 4, H - 4, ShadeColor(f.ShadowColor, -32), true);
    DrawPoint(2, 2, ShadeColor(f.ShadowColor, -64));
    DrawPoint(3, 3, ShadeColor(f.ShadowColor, -32));
    for (const auto& [x, y] : {std::pair{1, 1}, {1, H - 2}, {W - 2, 1}, {W - 2, H - 2}}) DrawPoint(x, y, f.DarkShadowColor);
    DrawLine(W - 3, 1, W - 3, H - 3, f.ShadowColor);
    DrawLine(1, H - 3, W - 2, H - 3, f.ShadowColor);
    DrawPoint(W - 4, H - 4, f.ShadowColor);
    DrawLine(W - 2, 3, W - 2, H - 2, P);
    DrawLine(3, H - 2, W - 2, H - 2, P);
    // Runs down to the left and sets (W - 2, H - 3) and (W - 3, H - 2).
    DrawLine(W - 2, H - 3, W - 4, H - 1, ShadeColor(f.ShadowColor, -32));
    DrawPoint(2, H - 2, ShadeColor(f.ShadowColor, -32));
    DrawPoint(W - 2, 2, ShadeColor(f.ShadowColor, -32));
}

void QXXPButton::metallFokus() {
    if (!m_hasFocus || !m_showFocusRect) return;
    // Placed around the caption instead of at m_focusRect, and in a fixed colour: a caption in
    // columns 20 to 49 gets its frame at columns 18 and 51, with the rows directly above and below
    // the text block.
    DrawBox(m_textRect.left - 2, m_textRect.top - 1, m_textWidth + 4, m_textHeight + 2, rgb(153, 153, 204), true);
}
