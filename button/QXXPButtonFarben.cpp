// The colour set, the layout of caption and picture, and the caption drawing.

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include "button/QXXPButton.h"
#include "platform/ui/Farben.h"
#include "platform/ui/Steuerelement.h"

namespace {

// Derives the colour set, lays out caption and picture, and draws the caption. SetupColors fills
// m_farben from the chosen scheme, and the painting code reads its colours from there.
// LayoutContent wraps and measures the caption, centres it into m_textRect, keeps a copy one pixel
// lower right for the pressed look and lets PlacePicture set the picture beside it, so
// MeasurePicture must have run before. DrawCaption picks rectangles and colours by mode and paints
// through m_maler, which PaintButton sets for the time of its drawing. Colours hold red in the low
// byte, so 255 is pure red.
constexpr int32_t rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// System colour indices.
constexpr int COLOR_HIGHLIGHT = 13, COLOR_BTNFACE = 15, COLOR_BTNSHADOW = 16, COLOR_BTNTEXT = 18,
              COLOR_BTNHIGHLIGHT = 20, COLOR_3DDKSHADOW = 21, COLOR_3DLIGHT = 22;

}  // namespace

int32_t QXXPButton::TranslateColor(int32_t farbe) const { return ui::FarbeUebersetzen(farbe); }

// Adds the amount to each channel. With the amounts used by SetupColors a face channel of 192
// gives 128 for the shadow, 223 for the light, 239 for the highlight and 0 for the dark shadow;
// m_softBevel halves the shifts, so the shadow becomes 160.
int32_t QXXPButton::ShadeColor(int32_t farbe, int32_t menge, bool proportional) const {
    if (m_softBevel) menge /= 2;  // truncated toward zero
    const auto u = static_cast<uint32_t>(farbe);
    int32_t rot = int32_t(u & 0xFF), gruen = int32_t((u >> 8) & 0xFF), blau = int32_t((u >> 16) & 0xFF);
    rot += menge;
    gruen += menge;
    // Blue can move in proportion to its own value: an amount of 48 then adds 24 to a blue of 96
    // and the full 48 to one of 192.
    blau += proportional ? (blau * menge) / 192 : menge;
    auto begrenzen = [menge](int32_t& x) {
        if (menge > 0 && x > 255) x = 255;
        if (menge < 0 && x < 0) x = 0;
    };
    begrenzen(rot);
    begrenzen(gruen);
    begrenzen(blau);
    return rot + 256 * gruen + 65536 * blau;
}

// Mixes towards white; gewicht is the lowest value a channel can end with. At 176 a channel of 0
// gives 176, 128 gives 176 + 128 * 79 / 255 = 215, and 255 stays 255.
int32_t QXXPButton::TintColor(int32_t farbe, int gewicht) {
    const auto u = static_cast<uint32_t>(farbe);
    auto kanal = [gewicht](int x) { return std::min(255, gewicht + (x * (255 - gewicht)) / 255); };
    return rgb(kanal(int(u & 0xFF)), kanal(int((u >> 8) & 0xFF)), kanal(int((u >> 16) & 0xFF)));
}

// Has to run again whenever the scheme, a colour, m_softBevel or the button type changes, since
// m_farben only holds results.
void QXXPButton::SetupColors() {
    Farbsatz& f = m_farben;
    auto abgeleitet = [&] {
        f.ShadowColor = ShadeColor(f.FaceColor, -64);
        f.LightColor = ShadeColor(f.FaceColor, 31);
        f.HighlightColor = ShadeColor(f.FaceColor, 47);
        f.DarkShadowColor = ShadeColor(f.FaceColor, -192);
    };
    switch (m_colorScheme) {
    case Custom:
        f.FaceColor = TranslateColor(m_backColor);
        abgeleitet();
        f.TextColor = TranslateColor(m_foreColor);
        f.TextOverColor = TranslateColor(m_foreOver);
        f.SelectColor = ShadeColor(f.FaceColor, -128);
        f.SelectLightColor = f.FaceColor;
        break;
    case ForceStandard:
        f.FaceColor = rgb(192, 192, 192);
        f.ShadowColor = rgb(128, 128, 128);
        f.LightColor = rgb(223, 223, 223);
        f.HighlightColor = rgb(255, 255, 255);
        f.DarkShadowColor = rgb(0, 0, 0);
        f.TextColor = rgb(0, 0, 0);
        f.TextOverColor = rgb(0, 0, 0);
        f.SelectColor = rgb(0, 0, 128);
        f.SelectLightColor = rgb(173, 173, 209);
        break;
    case UseContainer: {
        // The container's own background and text colours.
        const QWidget* behaelter = parentWidget();
        const QPalette p = behaelter ? behaelter->palette() : QGuiApplication::palette();
        f.FaceColor = ui::VbFarbeVon(p.color(behaelter ? behaelter->backgroundRole() : QPalette::Window));
        abgeleitet();
        f.TextColor = ui::VbFarbeVon(p.color(behaelter ? behaelter->foregroundRole() : QPalette::WindowText));
        f.TextOverColor = f.TextColor;
        f.SelectColor = ui::Systemfarbe(COLOR_HIGHLIGHT);
        f.SelectLightColor = TintColor(f.SelectColor, 176);
        break;
    }
    default:
        f.FaceColor = ui::Systemfarbe(COLOR_BTNFACE);
        f.ShadowColor = ui::Systemfarbe(COLOR_BTNSHADOW);
        f.LightColor = ui::Systemfarbe(COLOR_3DLIGHT);
        f.HighlightColor = ui::Systemfarbe(COLOR_BTNHIGHLIGHT);
        f.DarkShadowColor = ui::Systemfarbe(COLOR_3DDKSHADOW);
        f.TextColor = ui::Systemfarbe(COLOR_BTNTEXT);
        f.TextOverColor = f.TextColor;
        f.SelectColor = ui::Systemfarbe(COLOR_HIGHLIGHT);
        f.SelectLightColor = TintColor(f.SelectColor, 176);
        break;
    }
    f.MaskRGB = TranslateColor(m_maskColor);
    // Follows the switch because it needs the final FaceColor; the proportional blue applies to
    // the WindowsXP type only.
    f.XPFaceColor = ShadeColor(f.FaceColor, 48, m_buttonType == WindowsXP);
}

void QXXPButton::MeasurePicture() {
    m_picWidth = m_pictureNormal.isNull() ? 0 : m_pictureNormal.width();
    m_picHeight = m_pictureNormal.isNull() ? 0 : m_pictureNormal.height();
}

// The same font must serve measuring and drawing, so both go through here; the KDE2 look sets the
// substitute for its bold default caption.
QFont QXXPButton::schrift() const { return m_schriftErsatz ? *m_schriftErsatz : font(); }

void QXXPButton::LayoutContent() {
    const int32_t W = m_breite, H = m_hoehe, pw = m_picWidth, ph = m_picHeight;
    Rechteck a = m_textRect;  // an unknown position works on the previous rectangle
    switch (m_picturePosition) {
    case cbLeft: a = {pw + 1, 1, W - 2, H - 2}; break;
    case cbRight: a = {1, 1, W - 2 - pw, H - 2}; break;
    case cbTop: a = {1, ph + 1, W - 2, H - 2}; break;
    case cbBottom: a = {1, 1, W - 2, H - 2 - ph}; break;
    case cbBackground: a = {1, 1, W - 2, H - 2}; break;
    default: break;
    }
    // The wrapped caption block, measured at the width of the rectangle.
    const QFontMetrics fm(schrift());
    // A picture wider than the button would make this negative.
    const int breite = std::max(0, a.right - a.left);
    const QRect block = fm.boundingRect(QRect(a.left, a.top, breite, 0x3FFFFFFF),
                                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                                        text());
    a.right = a.left + block.width();
    a.bottom = a.top + block.height();
    m_textRect = a;
    m_textWidth = a.right - a.left;
    m_textHeight = a.bottom - a.top;
    int32_t dx = 0, dy = 0;
    switch (m_picturePosition) {
    case cbRight:
        // The rectangle starts at the left edge here, so the picture and a gap of 4 are taken off
        // explicitly; for cbLeft the picture's width is already in a.left.
        dx = (W - a.right - pw - 4) / 2;
        dy = (H - a.bottom) / 2;
        break;
    case cbBottom:
        dx = (W - a.right) / 2;
        dy = (H - a.bottom - ph - 4) / 2;
        break;
    case cbLeft:
    case cbTop:
    case cbBackground:
        dx = (W - a.right) / 2;
        dy = (H - a.bottom) / 2;
        break;
    default: break;
    }
    // With cbLeft, W 100, a picture 16 wide and a caption 30 wide, a spans 17 to 47, dx is 26, and
    // the caption ends up at 43 to 73; PlacePicture then puts the picture at 23.
    m_textRect = {a.left + dx, a.top + dy, a.right + dx, a.bottom + dy};
    m_textRectDown = {m_textRect.left + 1, m_textRect.top + 1, m_textRect.right + 1, m_textRect.bottom + 1};
    PlacePicture();
}

void QXXPButton::PlacePicture() {
    if (m_pictureNormal.isNull() && m_pictureOver.isNull()) return;
    const int32_t W = m_breite, H = m_hoehe, pw = m_picWidth, ph = m_picHeight;
    // With a blank caption there is nothing to stand beside, so the picture is centred on the
    // button.
    if (text().trimmed().isEmpty() || m_picturePosition == cbBackground) {
        m_picX = (W - pw) / 2;
        m_picY = (H - ph) / 2;
        return;
    }
    const Rechteck& t = m_textRect;
    switch (m_picturePosition) {
    case cbLeft:
        m_picX = t.left - pw - 4;
        m_picY = (H - ph) / 2;
        break;
    case cbRight:
        m_picX = t.right + 4;
        m_picY = (H - ph) / 2;
        break;
    case cbTop:
        m_picX = (W - pw) / 2;
        m_picY = t.top - ph - 2;
        break;
    case cbBottom:
        m_picX = (W - pw) / 2;
        m_picY = t.bottom + 2;
        break;
    default: break;
    }
}

void QXXPButton::textZeichnen(const Rechteck& r, int32_t farbe, int dx, int dy) {
    if (!m_maler) return;
    m_maler->setFont(schrift());
    m_maler->setPen(ui::VbFarbe(farbe));
    m_maler->drawText(QRect(r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top),
                      Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, text());
}

void QXXPButton::DrawCaption(int modus) {
    m_lastTextMode = modus;
    const Farbsatz& f = m_farben;
    switch (modus) {
    case 0:
        DrawCaptionEffect(m_textRect);
        textZeichnen(m_textRect, f.TextColor);
        break;
    case 1:
        DrawCaptionEffect(m_textRect);
        textZeichnen(m_textRect, f.TextOverColor);
        break;
    case 2:
        DrawCaptionEffect(m_textRectDown);
        textZeichnen(m_textRectDown, m_buttonType == Mac ? f.LightColor : f.TextOverColor, 1, 1);
        break;
    case 3:
        // The order makes the etched look: the dark copy must cover the light one, of which only
        // the lower right edge remains.
        textZeichnen(m_textRectDown, f.HighlightColor);
        textZeichnen(m_textRect, f.ShadowColor);
        break;
    case 4: textZeichnen(m_textRect, f.ShadowColor); break;
    case 5: textZeichnen(m_textRect, ShadeColor(f.XPFaceColor, -104, true)); break;
    case 6:
        textZeichnen(m_textRectDown, f.HighlightColor);
        textZeichnen(m_textRect, f.FaceColor);
        break;
    case 7:
        textZeichnen(m_textRectDown, ShadeColor(f.ShadowColor, -50));
        textZeichnen(m_textRect, f.HighlightColor);
        break;
    default: break;
    }
}

void QXXPButton::DrawCaptionEffect(const Rechteck& r) {
    if (m_specialEffect <= cbNone) return;
    const Farbsatz& f = m_farben;
    // The relief is shaded from a colour near the one under the caption, as the looks named below
    // do not leave the plain FaceColor there.
    int32_t basis = f.FaceColor;
    if (m_buttonType == WindowsXP || m_buttonType == Mac || m_buttonType == KDE2)
        basis = f.XPFaceColor;
    else if (m_buttonType == OfficeXP && m_drawnState == 0 && m_mouseIsOver && m_colorScheme != Custom)
        basis = f.SelectLightColor;
    // cbEngraved puts the light copy lower right and the dark one upper left, cbEmbossed the
    // reverse; any other effect gets the dark copy at the lower right alone.
    const int32_t e = m_specialEffect == cbEngraved ? 40 : -40;
    textZeichnen(r, ShadeColor(basis, e), 1, 1);
    if (m_specialEffect == cbEmbossed || m_specialEffect == cbEngraved) textZeichnen(r, ShadeColor(basis, -e), -1, -1);
}
