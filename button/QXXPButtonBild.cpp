// The window's shape and the pictures on the face.

#include <QRegion>
#include <cmath>

#include "button/QXXPButton.h"

namespace {

// Red goes into the lowest byte and alpha is dropped, so the result compares directly with a plain
// RGB value: pure red gives 255.
inline int32_t vbFarbe(QRgb p) { return int32_t(qRed(p) + 256 * qGreen(p) + 65536 * qBlue(p)); }

// The way back, with red and blue changing places and alpha full: 0x00804020 becomes 0xFF204080.
// The top byte is ignored, so a system colour has to be resolved first.
inline QRgb pixelfarbe(int32_t farbe) {
    const auto u = static_cast<uint32_t>(farbe);
    return 0xFF000000u | ((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF);
}

}  // namespace

// Works from m_breite and m_hoehe, which groesseUebernehmen must have stored before.
void QXXPButton::BuildRegion() {
    const int W = m_breite, H = m_hoehe;
    if (W <= 0 || H <= 0) {
        clearMask();
        return;
    }
    QRegion form(0, 0, W, H);
    auto weg = [&form](std::initializer_list<std::pair<int, int>> punkte) {
        for (const auto& [x, y] : punkte) form -= QRegion(x, y, 1, 1);
    };
    switch (m_buttonType) {
    case Windows16Bit:
    case KDE2: weg({{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}}); break;
    case JavaMetal: weg({{W - 1, 0}, {0, H - 1}}); break;
    case WindowsXP:
    case Mac:
        // Three pixels go at each corner; with a width of 127 the upper right one loses (125,0),
        // (126,0) and (126,1).
        weg({{0, 0}, {1, 0}, {0, 1}, {W - 2, 0}, {W - 1, 0}, {W - 1, 1},
             {0, H - 1}, {1, H - 1}, {0, H - 2}, {W - 2, H - 1}, {W - 1, H - 1}, {W - 1, H - 2}});
        break;
    case OvalFlat: form = QRegion(QRect(0, 0, W, H), QRegion::Ellipse); break;
    default: break;
    }
    // Qt hit-tests through the mask, so cut corners belong to the container.
    setMask(form);
}

// A negative farbe copies the picture's own pixels, grey or faded on request; any other value
// paints its silhouette in that one colour. Source and target are read as 32-bit pixels, so
// pictures must have passed through bildVorbereiten.
void QXXPButton::BlendPicture(int x, int y, int w, int h, const QImage& bild, int32_t maske, int32_t farbe,
                              bool nurDunkel, bool grau, bool verblassen) {
    if (w <= 0 || h <= 0 || m_bild.isNull()) return;
    // A bitmap gives its own pixels; an icon lies on a fill of the mask colour.
    const bool symbol = bild.isNull() || bild.hasAlphaChannel();
    const QRgb maskenpixel = pixelfarbe(maske);
    auto quelle = [&](int i, int j) -> QRgb {
        // The area may be larger than the picture. An icon, or a null image, is filled up with the
        // mask colour, a bitmap with black.
        if (i >= bild.width() || j >= bild.height()) return symbol ? maskenpixel : 0xFF000000u;
        const QRgb p = reinterpret_cast<const QRgb*>(bild.constScanLine(j))[i];
        if (!symbol) return p;
        const int a = qAlpha(p);
        if (a == 255) return p;
        // The source is already multiplied by its alpha, so just the mask's share is added: 64 at
        // alpha 128 over 255 gives 191. At alpha 0 the result is exactly the mask colour, which
        // the test in the loop depends on.
        auto mischen = [a](int s, int m) { return s + (m * (255 - a) + 127) / 255; };  // premultiplied source
        return qRgb(mischen(qRed(p), qRed(maskenpixel)), mischen(qGreen(p), qGreen(maskenpixel)),
                    mischen(qBlue(p), qBlue(maskenpixel)));
    };
    const QRgb einfarbig = farbe >= 0 ? pixelfarbe(farbe) : 0;
    for (int j = 0; j < h; ++j) {
        const int ty = y + j;
        if (ty < 0 || ty >= m_bild.height()) continue;
        QRgb* ziel = reinterpret_cast<QRgb*>(m_bild.scanLine(ty));
        for (int i = 0; i < w; ++i) {
            const int tx = x + i;
            if (tx < 0 || tx >= m_bild.width()) continue;
            const QRgb s = quelle(i, j);
            // Compared after mixing, so fully transparent icon pixels drop out, while
            // half-transparent ones keep a tint of the mask colour.
            if (m_useMaskColor && vbFarbe(s) == maske) continue;  // transparent
            QRgb& z = ziel[tx];
            if (farbe < 0) {
                if (grau) {
                    // Red's share is rounded on its own first, which can shift the result: (202,
                    // 100, 60) gives 61 + 59 + 6.6, so 127, where a single rounding would give
                    // 126.
                    const double g = std::nearbyint(std::nearbyint(0.3 * qRed(s)) + 0.59 * qGreen(s) + 0.11 * qBlue(s));
                    const int gi = int(g);
                    z = qRgb(gi, gi, gi);
                } else if (verblassen) {
                    // Two parts picture and one part face: black on white becomes 85.
                    z = qRgb((2 * qRed(s) + qRed(z)) / 3, (2 * qGreen(s) + qGreen(z)) / 3, (2 * qBlue(s) + qBlue(z)) / 3);
                } else {
                    z = s | 0xFF000000u;
                }
            } else if (!nurDunkel || qRed(s) + qGreen(s) + qBlue(s) <= 384) {
                // With nurDunkel, light pixels leave the face as it is: (200, 200, 200) sums to
                // 600 and is skipped, (100, 100, 100) with 300 is filled.
                z = einfarbig;
            }
        }
    }
}

void QXXPButton::DrawPictureEffect(int a, const QImage& bild) {
    if (m_specialEffect <= cbNone) return;
    const Farbsatz& f = m_farben;
    int32_t basis = f.FaceColor;
    if (m_buttonType == WindowsXP) basis = f.XPFaceColor;
    else if (a == -1 && m_colorScheme != Custom) basis = f.SelectLightColor;
    // The first silhouette lies one pixel to the lower right, the second one to the upper left
    // with the opposite sign. Embossed is thus dark below and light above, engraved the reverse; a
    // shadow has the first alone.
    const int32_t e = m_specialEffect == cbEngraved ? 40 : -40;
    BlendPicture(m_picX + a + 1, m_picY + a + 1, m_picWidth, m_picHeight, bild, f.MaskRGB, ShadeColor(basis, e), false,
                 false, false);
    if (m_specialEffect == cbEmbossed || m_specialEffect == cbEngraved)
        BlendPicture(m_picX + a - 1, m_picY + a - 1, m_picWidth, m_picHeight, bild, f.MaskRGB, ShadeColor(basis, -e),
                     false, false, false);
}

void QXXPButton::DrawPicture(int modus) {
    if (m_pictureNormal.isNull()) return;  // a hover picture alone is never shown
    const Farbsatz& f = m_farben;
    const int32_t maske = f.MaskRGB;
    const int w = m_picWidth, h = m_picHeight, x = m_picX, y = m_picY;
    const QImage& normal = m_pictureNormal;
    const QImage& ueber = m_pictureOver;
    auto kopie = [&](const QImage& bild, int px, int py) { BlendPicture(px, py, w, h, bild, maske, -1, false, false, false); };
    auto silhouette = [&](int px, int py, int32_t farbe, bool nurDunkel) {
        BlendPicture(px, py, w, h, normal, maske, farbe, nurDunkel, false, false);
    };
    switch (modus) {
    case 0:
        if (!m_mouseIsOver) {
            DrawPictureEffect(0, normal);
            // BlendPicture tests grey before fading, so UseGreyscale wins over the faded look of
            // OfficeXP.
            BlendPicture(x, y, w, h, normal, maske, -1, false, m_useGreyscale, m_buttonType == OfficeXP);
        } else if (m_buttonType == OfficeXP) {
            DrawPictureEffect(-1, normal);
            silhouette(x + 1, y + 1, f.ShadowColor, false);
            // Drawn after its shadow: the two lie two pixels apart each way, so the picture seems
            // lifted.
            kopie(normal, x - 1, y - 1);
        } else if (ueber.isNull()) {
            DrawPictureEffect(0, normal);
            kopie(normal, x, y);
        } else {
            DrawPictureEffect(0, ueber);
            kopie(ueber, x, y);
        }
        break;
    case 1:
        // OfficeXP keeps the normal picture in place even when a hover picture exists; JavaMetal
        // does so only without one.
        if ((ueber.isNull() || m_buttonType == OfficeXP) && (m_buttonType == JavaMetal || m_buttonType == OfficeXP)) {
            DrawPictureEffect(0, normal);
            kopie(normal, x, y);
        } else if (ueber.isNull()) {
            DrawPictureEffect(1, normal);
            kopie(normal, x + 2, y + 2);
        } else {
            const int k = m_buttonType == JavaMetal ? 0 : 1;
            kopie(ueber, x + k, y + k);
        }
        break;
    case 2:
        if (m_buttonType == WindowsXP) {
            BlendPicture(x + 1, y + 1, w, h, normal, maske, -1, false, true, false);
        } else if (m_buttonType == JavaMetal || m_buttonType == Netscape6 || m_buttonType == OfficeXP) {
            silhouette(x, y, m_buttonType == OfficeXP ? ShadeColor(f.ShadowColor, 13) : f.ShadowColor, true);
        } else {
            silhouette(x + 1, y + 1, f.HighlightColor, true);
            // Must follow the highlight, which then shows just as a rim at the lower right.
            silhouette(x, y, f.ShadowColor, true);
        }
        break;
    default: break;
    }
    // A picture as background: the caption once more on top of it.
    if (m_picturePosition == cbBackground) DrawCaption(m_lastTextMode);
}
