/*
 * Holds the button's properties and carries their changes through to the face. A typical setter
 * stores the value, rebuilds what is derived from it (palette, layout, window mask), asks
 * PaintButton for a new face and reports the property through melden. Size and button type share
 * groesseUebernehmen, while fonts go by way of changeEvent, which also follows palette, style and
 * enabled changes made through the plain widget. Showing, hiding, DisableRefresh and Refresh
 * switch the same flag, m_drawingEnabled.
 */
#include "button/QXXPButton.h"

#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QResizeEvent>
#include <QShowEvent>
#include <cmath>
#include <limits>

#include "platform/ui/Mauszeiger.h"

namespace {

// The first size of an icon file, as the picture loader of the old windows took it.
QImage bildAusIcon(const QIcon& icon) {
    // An icon that names no sizes gives a null image, which the picture setters store as "no
    // picture".
    const QList<QSize> groessen = icon.availableSizes();
    if (groessen.isEmpty()) return {};
    return icon.pixmap(groessen.first()).toImage();
}

}  // namespace

QXXPButton::QXXPButton(QWidget* parent) : QPushButton(parent) {
    setMouseTracking(true);
    // A newly placed button: its defaults as plain stores.
    m_colorScheme = UseWindows;
    m_enabled = true;
    m_showFocusRect = true;
    m_useMaskColor = true;
    // Goes past setCaption so that m_captionGesetzt stays false; otherwise the handler below would
    // ignore the object name, which is usually set after construction.
    QAbstractButton::setText(objectName());
    QFont f = font();
    f.setFamily(QStringLiteral("MS Sans Serif"));
    QWidget::setFont(f);
    m_buttonType = WindowsXP;
    SetupColors();
    m_backColor = 0xFFFFFF;
    m_backOver = m_backColor;
    // Reads the palette, so SetupColors must have run before this line.
    m_foreColor = m_farben.TextColor;
    m_foreOver = 0xFF0000;
    m_maskColor = 0xFFFFFF;
    LayoutContent();
    m_handCursor = true;
    m_imageIndex = 0;
    SetAccessKey();
    // 1908 x 456 twips.
    resize(int(std::lround(1908.0 * logicalDpiX() / 1440.0)), int(std::lround(456.0 * logicalDpiY() / 1440.0)));
    // The caption starts as the control's name (its container's display name)
    // until the host gives it one.
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        if (m_captionGesetzt) return;
        QAbstractButton::setText(name);
        SetAccessKey();
        LayoutContent();
    });
    // A click that Qt makes (a dialog's default button, click()) is a Click too.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // While m_imKlick is set the clicked() comes from the control itself; without the test
        // such a click would raise Click a second time.
        if (!m_imKlick) Click();
    });
}

QXXPButton::~QXXPButton() { m_drawingEnabled = false; }

void QXXPButton::melden(const char* name) { emit PropertyChanged(QString::fromLatin1(name)); }

// --- Colours -------------------------------------------------------------------

void QXXPButton::setBackColor(int32_t farbe) {
    m_backColor = farbe;
    // The palette is rebuilt before the paint, since painting takes its colours from m_farben and
    // not from the property. The other colour setters keep the same order.
    SetupColors();
    PaintButton(m_drawnState, true);
    melden("BackColor");
}

void QXXPButton::setBackOver(int32_t farbe) {
    m_backOver = farbe;
    SetupColors();
    PaintButton(m_drawnState, true);
    melden("BackOver");
}

void QXXPButton::setForeColor(int32_t farbe) {
    m_foreColor = farbe;
    SetupColors();
    PaintButton(m_drawnState, true);
    melden("ForeColor");
}

void QXXPButton::setForeOver(int32_t farbe) {
    m_foreOver = farbe;
    SetupColors();
    PaintButton(m_drawnState, true);
    melden("ForeOver");
}

void QXXPButton::setMaskColor(int32_t farbe) {
    m_maskColor = farbe;
    SetupColors();
    PaintButton(m_drawnState, true);
    melden("MaskColor");
}

void QXXPButton::setColorScheme(ColorTypes schema) {
    m_colorScheme = schema;
    SetupColors();
    PaintButton(0, true);
    melden("ColorScheme");
}

void QXXPButton::setSoftBevel(bool ein) {
    m_softBevel = ein;
    SetupColors();
    PaintButton(m_drawnState, true);
    melden("SoftBevel");
}

// --- Style, caption, font --------------------------------------------------------

void QXXPButton::setButtonType(ButtonTypes typ) {
    // The colour set keeps what it was computed with until the next change of a colour.
    m_buttonType = typ;
    // The focus margin and the window mask depend on the type, so the whole size step runs again
    // although width and height are unchanged.
    groesseUebernehmen();
    melden("ButtonType");
}

void QXXPButton::setCaption(const QString& text) {
    m_captionGesetzt = true;
    // The qualified call is needed: this class's own setText forwards to setCaption and would
    // recurse without end.
    QAbstractButton::setText(text);
    SetAccessKey();
    LayoutContent();
    PaintButton(0, true);
    melden("Caption");
}

void QXXPButton::setEnabled(bool ein) {
    // Stored before QWidget::setEnabled, whose EnabledChange event arrives in changeEvent; there
    // the two values already agree and no second paint follows.
    m_enabled = ein;
    PaintButton(0, true);
    QWidget::setEnabled(ein);
    melden("Enabled");
}

void QXXPButton::setFont(const QFont& schrift) {
    QWidget::setFont(schrift);  // the font change lays out and paints
    melden("Font");
}

void QXXPButton::setFontBold(bool ein) {
    // Works on a copy of the current font so that its other attributes survive. Layout and paint
    // follow from the FontChange event.
    QFont f = font();
    f.setBold(ein);
    QWidget::setFont(f);
}

void QXXPButton::setFontItalic(bool ein) {
    QFont f = font();
    f.setItalic(ein);
    QWidget::setFont(f);
}

void QXXPButton::setFontUnderline(bool ein) {
    QFont f = font();
    f.setUnderline(ein);
    QWidget::setFont(f);
}

int16_t QXXPButton::FontSize() const {
    double punkte = font().pointSizeF();
    // A font sized in pixels reports -1 points; QFontInfo then gives the size of the font really
    // used.
    if (punkte <= 0) punkte = QFontInfo(font()).pointSizeF();
    return int16_t(std::nearbyint(punkte));  // halves to the even size
}

void QXXPButton::setFontSize(int16_t groesse) {
    if (groesse <= 0) return;
    QFont f = font();
    f.setPointSize(groesse);
    QWidget::setFont(f);
}

void QXXPButton::setFontName(const QString& name) {
    QFont f = font();
    f.setFamily(name);
    QWidget::setFont(f);
}

void QXXPButton::setShowFocusRect(bool ein) {
    m_showFocusRect = ein;
    PaintButton(m_drawnState, true);
    melden("ShowFocusRect");
}

// --- Pointer -----------------------------------------------------------------------

bool QXXPButton::setMousePointer(int zeiger) {
    // Checked before the cast, which would turn 32768 into -32768.
    if (zeiger < std::numeric_limits<int16_t>::min() || zeiger > std::numeric_limits<int16_t>::max()) return false;
    m_mousePointer = int16_t(zeiger);
    zeigerAnwenden();
    melden("MousePointer");
    return true;
}

void QXXPButton::setMouseIcon(const QCursor& zeiger) {
    // A cursor without a picture is no icon; it is ignored.
    if (zeiger.shape() == Qt::BitmapCursor && zeiger.pixmap().isNull() && zeiger.bitmap().isNull()) return;
    // Cursors of a standard shape get here too, because the test above concerns bitmap cursors
    // alone.
    m_mouseIcon = zeiger;
    m_mouseIconGesetzt = true;
    zeigerAnwenden();
    melden("MouseIcon");
}

void QXXPButton::zeigerAnwenden() {
    // Code 99 without an icon counts as the default. Unsetting the cursor, rather than setting an
    // arrow, lets the parent widget's cursor show through.
    if (m_mousePointer == ui::vbDefault || (m_mousePointer == ui::vbCustom && !m_mouseIconGesetzt)) {
        unsetCursor();
        return;
    }
    setCursor(ui::Zeigerform(m_mousePointer, m_mouseIcon));
}

// --- Pictures -----------------------------------------------------------------------

namespace {

// Bitmaps keep their own pixels, icons are drawn over the mask colour: one
// format each, so that painting reads the pixels as they are.
QImage bildVorbereiten(const QImage& bild) {
    if (bild.isNull()) return {};
    // The alpha channel kept here is what BlendPicture later takes as the sign of an icon, and its
    // mixing formula relies on premultiplied values. Both formats hold 32 bits a pixel, so scan
    // lines can be read as QRgb.
    if (bild.hasAlphaChannel()) return bild.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return bild.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

void QXXPButton::setPictureNormal(const QImage& bild) {
    m_pictureNormal = bildVorbereiten(bild);
    MeasurePicture();
    LayoutContent();
    PaintButton(m_drawnState, true);
    melden("PictureNormal");
}

void QXXPButton::setPictureNormal(const QIcon& bild) { setPictureNormal(bildAusIcon(bild)); }

void QXXPButton::setPictureOver(const QImage& bild) {
    // Nothing is measured here: both pictures are drawn at m_picWidth by m_picHeight, so a larger
    // hover picture is cut off at that size.
    m_pictureOver = bildVorbereiten(bild);
    if (m_mouseIsOver) PaintButton(m_drawnState, true);
    melden("PictureOver");
}

void QXXPButton::setPictureOver(const QIcon& bild) { setPictureOver(bildAusIcon(bild)); }

void QXXPButton::setPicturePosition(PicPositions lage) {
    m_picturePosition = lage;
    melden("PicturePosition");
    LayoutContent();
    PaintButton(m_drawnState, true);
}

void QXXPButton::setUseMaskColor(bool ein) {
    m_useMaskColor = ein;
    // Without a normal picture DrawPicture returns at once, so the face could not change.
    if (!m_pictureNormal.isNull()) PaintButton(m_drawnState, true);
    melden("UseMaskColor");
}

void QXXPButton::setUseGreyscale(bool ein) {
    m_useGreyscale = ein;
    if (!m_pictureNormal.isNull()) PaintButton(m_drawnState, true);
    melden("UseGreyscale");
}

void QXXPButton::setSpecialEffect(fx effekt) {
    m_specialEffect = effekt;
    PaintButton(m_drawnState, true);
    melden("SpecialEffect");
}

// --- Toggle, value, link --------------------------------------------------------------

void QXXPButton::setCheckBoxBehaviour(bool ein) {
    m_checkBoxBehaviour = ein;
    PaintButton(m_drawnState, true);
    melden("CheckBoxBehaviour");
}

void QXXPButton::setValue(bool wert) {
    m_value = wert;
    if (m_checkBoxBehaviour) PaintButton(0, true);
    melden("Value");
    klickAusloesen();
}

void QXXPButton::setImageIndex(int16_t index) {
    m_imageIndex = index;
    melden("ImageIndex");
}

void QXXPButton::setUrl(const QString& url) {
    m_url = url;
    melden("Url");
}

// --- Painting gate -----------------------------------------------------------------

void QXXPButton::DisableRefresh() { m_drawingEnabled = false; }

void QXXPButton::Refresh() {
    // Palette and layout are renewed before the gate opens, so the paint sees current values. The
    // gate is a flag and not a counter: one Refresh ends any number of DisableRefresh calls.
    SetupColors();
    LayoutContent();
    m_drawingEnabled = true;
    PaintButton(m_drawnState, true);
}

// --- Size and visibility -----------------------------------------------------------

void QXXPButton::groesseUebernehmen() {
    m_breite = width();
    m_hoehe = height();
    int rand = 4;
    // Relies on the enum's numbering: 7 to 13 take in OfficeXP, Transparent and Hover3D as well,
    // while KDE2 is 14 and gets its own margin.
    if (m_buttonType >= SimpleFlat && m_buttonType <= OvalFlat) rand = 3;
    if (m_buttonType == KDE2) rand = 5;
    // For 127 x 30 pixels and a margin of 4 this gives 4, 4, 123, 26. KDE2 moves the whole
    // rectangle by one more pixel: 6, 6, 123, 26.
    m_focusRect = {rand, rand, m_breite - rand, m_hoehe - rand};
    if (m_buttonType == KDE2) m_focusRect = {rand + 1, rand + 1, m_breite - rand + 1, m_hoehe - rand + 1};
    LayoutContent();
    BuildRegion();
    if (m_hoehe != 0) PaintButton(0, true);
}

QSize QXXPButton::sizeHint() const {
    QSize s = QPushButton::sizeHint();
    if (m_picturePosition == cbLeft || m_picturePosition == cbRight) {
        // A 16 x 16 picture at the side adds 20 to the width and asks for a height of at least 22;
        // above or below the text it adds 18 to the height. A background picture adds nothing.
        s.rwidth() += m_picWidth ? m_picWidth + 4 : 0;
        s.rheight() = std::max(s.height(), m_picHeight + 6);
    } else if (m_picturePosition == cbTop || m_picturePosition == cbBottom) {
        s.rheight() += m_picHeight ? m_picHeight + 2 : 0;
    }
    return s;
}

void QXXPButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    groesseUebernehmen();
}

void QXXPButton::showEvent(QShowEvent* e) {
    QPushButton::showEvent(e);
    // The gate starts closed and hideEvent closes it again, so it must open before the paint
    // below. This also ends a DisableRefresh made before the button was shown.
    m_drawingEnabled = true;
    SetupColors();
    PaintButton(0, true);
}

void QXXPButton::hideEvent(QHideEvent* e) {
    QPushButton::hideEvent(e);
    m_drawingEnabled = false;
}

void QXXPButton::changeEvent(QEvent* e) {
    QPushButton::changeEvent(e);
    switch (e->type()) {
    case QEvent::FontChange:
        if (m_laedt) break;
        LayoutContent();
        PaintButton(0, true);
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // The container's colours changed; a "Custom" button keeps its own.
        if (m_colorScheme != Custom) {
            SetupColors();
            PaintButton(m_drawnState, true);
        }
        break;
    case QEvent::EnabledChange: {
        // Enabled through the widget: the property follows.
        const bool eigen = !testAttribute(Qt::WA_ForceDisabled);
        // Qt sets WA_ForceDisabled when the widget itself is disabled, not when merely its parent
        // is. A disabled container therefore leaves m_enabled true.
        if (eigen != m_enabled) {
            m_enabled = eigen;
            PaintButton(0, true);
        }
        break;
    }
    default:
        break;
    }
}
