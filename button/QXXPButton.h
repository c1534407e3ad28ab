#pragma once

#include <QCursor>
#include <QFont>
#include <QImage>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/ui/Steuerelement.h"

class QIcon;
class QPainter;

// The push button of the program and its libraries, painted by its own code
// in thirteen styles, with a hover look, a picture, a caption effect, an
// optional toggle (check-box behaviour) and a link opened after a click.
// It stays a QPushButton, so that clicked(), default buttons and the focus
// chain of dialogs keep working; painting, mouse, keys and the access key
// are its own. Colours are OLE colours (0x00BBGGRR or a system colour).
class QXXPButton : public QPushButton {
    Q_OBJECT
public:
    enum ButtonTypes : int32_t {
        Windows16Bit = 1,
        Windows32Bit = 2,
        WindowsXP = 3,
        Mac = 4,
        JavaMetal = 5,
        Netscape6 = 6,
        SimpleFlat = 7,
        FlatHighlight = 8,
        OfficeXP = 9,
        Transparent = 11,
        Hover3D = 12,
        OvalFlat = 13,
        KDE2 = 14,
    };
    enum ColorTypes : int32_t { UseWindows = 1, Custom = 2, ForceStandard = 3, UseContainer = 4 };
    enum PicPositions : int32_t { cbLeft = 0, cbRight = 1, cbTop = 2, cbBottom = 3, cbBackground = 4 };
    enum fx : int32_t { cbNone = 0, cbEmbossed = 1, cbEngraved = 2, cbShadowed = 3 };

    // The working colours, all plain RGB values.
    struct Farbsatz {
        int32_t FaceColor = 0, LightColor = 0, HighlightColor = 0, ShadowColor = 0, DarkShadowColor = 0;
        int32_t TextColor = 0, TextOverColor = 0, SelectColor = 0, SelectLightColor = 0;
        int32_t MaskRGB = 0, XPFaceColor = 0;
    };
    // A rectangle as the layout keeps it: right and bottom lie outside.
    struct Rechteck {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Rechteck&) const = default;
    };

    explicit QXXPButton(QWidget* parent = nullptr);
    ~QXXPButton() override;

    // --- Properties ----------------------------------------------------------
    int32_t BackColor() const { return m_backColor; }
    void setBackColor(int32_t farbe);
    int32_t BackOver() const { return m_backOver; }
    void setBackOver(int32_t farbe);
    int32_t ForeColor() const { return m_foreColor; }
    void setForeColor(int32_t farbe);
    int32_t ForeOver() const { return m_foreOver; }
    void setForeOver(int32_t farbe);
    int32_t MaskColor() const { return m_maskColor; }
    void setMaskColor(int32_t farbe);
    ButtonTypes ButtonType() const { return m_buttonType; }
    void setButtonType(ButtonTypes typ);
    QString Caption() const { return text(); }
    void setCaption(const QString& text);
    void setText(const QString& text) { setCaption(text); }
    bool Enabled() const { return m_enabled; }
    void setEnabled(bool ein);
    QFont Font() const { return font(); }
    void setFont(const QFont& schrift);
    bool FontBold() const { return font().bold(); }
    void setFontBold(bool ein);
    bool FontItalic() const { return font().italic(); }
    void setFontItalic(bool ein);
    bool FontUnderline() const { return font().underline(); }
    void setFontUnderline(bool ein);
    // The size rounded to a whole point, halves to the even one.
    int16_t FontSize() const;
    void setFontSize(int16_t groesse);
    QString FontName() const { return font().family(); }
    void setFontName(const QString& name);
    ColorTypes ColorScheme() const { return m_colorScheme; }
    void setColorScheme(ColorTypes schema);
    bool ShowFocusRect() const { return m_showFocusRect; }
    void setShowFocusRect(bool ein);
    // A pointer code of ui::VbMousePointer; 99 shows MouseIcon. A value
    // outside 16 bits is refused (false) and changes nothing.
    int16_t MousePointer() const { return m_mousePointer; }
    bool setMousePointer(int zeiger);
    QCursor MouseIcon() const { return m_mouseIcon; }
    void setMouseIcon(const QCursor& zeiger);
    WId hWnd() const { return effectiveWinId(); }
    bool SoftBevel() const { return m_softBevel; }
    void setSoftBevel(bool ein);
    // Pictures: an image with an alpha channel counts as an icon (drawn on
    // the mask colour), one without as a bitmap (its pixels as they are).
    QImage PictureNormal() const { return m_pictureNormal; }
    void setPictureNormal(const QImage& bild);
    void setPictureNormal(const QIcon& bild);
    QImage PictureOver() const { return m_pictureOver; }
    void setPictureOver(const QImage& bild);
    void setPictureOver(const QIcon& bild);
    PicPositions PicturePosition() const { return m_picturePosition; }
    void setPicturePosition(PicPositions lage);
    bool UseMaskColor() const { return m_useMaskColor; }
    void setUseMaskColor(bool ein);
    bool UseGreyscale() const { return m_useGreyscale; }
    void setUseGreyscale(bool ein);
    fx SpecialEffect() const { return m_specialEffect; }
    void setSpecialEffect(fx effekt);
    bool CheckBoxBehaviour() const { return m_checkBoxBehaviour; }
    void setCheckBoxBehaviour(bool ein);
    bool Value() const { return m_value; }
    // Raises Click before it returns, whatever the value: hosts click a
    // button from code this way.
    void setValue(bool wert);
    static QString Version() { return QStringLiteral("2.0.6"); }
    void DisableRefresh();
    void Refresh();
    int16_t ImageIndex() const { return m_imageIndex; }
    void setImageIndex(int16_t index);
    QString Url() const { return m_url; }
    void setUrl(const QString& url);
    bool HandCursor() const { return m_handCursor; }

    // --- Stored properties ---------------------------------------------------
    // The host's stored button: keys found without regard to case; a key
    // missing gives its default, a value of the wrong kind leaves the
    // property as it was. Raises no Click and paints nothing.
    void EigenschaftenLaden(const QJsonObject& bag);
    void EigenschaftenLaden(const QByteArray& json);
    // The keys in their fixed order, every one written but ImageIndex 0.
    QList<QPair<QString, QJsonValue>> Eigenschaften() const;
    QByteArray EigenschaftenSpeichern() const;  // JSON text in that order

    // --- Events --------------------------------------------------------------
    // Arguments go by reference: the control acts on what the handler left.
    ui::Ereignis<> Click;
    ui::Ereignis<int&, int&, float&, float&> MouseDown;  // Button, Shift, X, Y (pixels)
    ui::Ereignis<int&, int&, float&, float&> MouseMove;
    ui::Ereignis<int&, int&, float&, float&> MouseUp;
    ui::Ereignis<int&> KeyPress;                          // KeyAscii
    ui::Ereignis<int&, int&> KeyDown;                     // KeyCode, Shift
    ui::Ereignis<int&, int&> KeyUp;
    ui::Ereignis<> MouseOver;
    ui::Ereignis<> MOUSEOUT;

    // --- What the painting works with ----------------------------------------
    const Farbsatz& Palette() const { return m_farben; }
    int32_t TranslateColor(int32_t farbe) const;
    // Each channel moved by the amount (halved first with SoftBevel); with
    // proportional, blue moves by its share of 192.
    int32_t ShadeColor(int32_t farbe, int32_t menge, bool proportional = false) const;
    static int32_t TintColor(int32_t farbe, int gewicht);
    const Rechteck& TextRect() const { return m_textRect; }
    const Rechteck& TextRectDown() const { return m_textRectDown; }
    int32_t TextWidth() const { return m_textWidth; }
    int32_t TextHeight() const { return m_textHeight; }
    int32_t PicX() const { return m_picX; }
    int32_t PicY() const { return m_picY; }
    int32_t PicWidth() const { return m_picWidth; }
    int32_t PicHeight() const { return m_picHeight; }
    bool MouseIsOver() const { return m_mouseIsOver; }
    int DrawnState() const { return m_drawnState; }
    // The face as last painted, and the number of paints carried out.
    const QImage& Bild() const { return m_bild; }
    int Malvorgaenge() const { return m_malvorgaenge; }
    // The container shows the button as its default button.
    bool DisplayAsDefault() const { return isDefault(); }
    // The lower-case access key, or a null character.
    QChar Zugriffstaste() const { return m_zugriffstaste; }

    QSize sizeHint() const override;

signals:
    // The stored state of the host counts as changed.
    void PropertyChanged(const QString& name);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Lifecycle and shape.
    void groesseUebernehmen();
    void BuildRegion();
    void zeigerAnwenden();
    void melden(const char* name);
    // Colours and layout.
    void SetupColors();
    void MeasurePicture();
    void LayoutContent();
    void PlacePicture();
    QFont schrift() const;
    void DrawCaption(int modus);
    void DrawCaptionEffect(const Rechteck& r);
    void textZeichnen(const Rechteck& r, int32_t farbe, int dx = 0, int dy = 0);
    // Painting.
    bool PaintButton(int zustand, bool erzwingen);
    void obenZeichnen();
    void untenZeichnen();
    void gesperrtZeichnen();
    void xpOben();
    void xpUnten();
    void macRahmen();
    void macUnten();
    void metallFokus();
    void DrawBox(int x, int y, int w, int h, int32_t farbe, bool nurRahmen = false);
    void DrawLine(int x1, int y1, int x2, int y2, int32_t farbe);
    void DrawPoint(int x, int y, int32_t farbe);
    void DrawBevel(int32_t c1, int32_t c2, int32_t c3, int32_t c4, bool eingerueckt, bool nurAussen);
    void DrawOval(int x, int y, int w, int h, int32_t rand, int32_t fuellung);
    void DrawFocus();
    void verlauf(int k, int32_t basis, bool proportional, bool umgekehrt);
    // Pictures.
    void DrawPicture(int modus);
    void DrawPictureEffect(int a, const QImage& bild);
    void BlendPicture(int x, int y, int w, int h, const QImage& bild, int32_t maske, int32_t farbe,
                      bool nurDunkel, bool grau, bool verblassen);
    // Input.
    bool IsMouseOver(const QPointF& p) const;
    void SetAccessKey();
    void klickSchritte(bool mitUrl);
    void klickAusloesen();
    void hoverBeginnen();
    void hoverBeenden();
    void mausGedrueckt(int knopf, int shift, float x, float y);

    // Stored properties.
    int32_t m_backColor = 0, m_backOver = 0, m_foreColor = 0, m_foreOver = 0, m_maskColor = 0;
    ButtonTypes m_buttonType = WindowsXP;
    ColorTypes m_colorScheme = UseWindows;
    PicPositions m_picturePosition = cbLeft;
    fx m_specialEffect = cbNone;
    bool m_enabled = true, m_softBevel = false, m_showFocusRect = true, m_checkBoxBehaviour = false;
    bool m_value = false, m_useMaskColor = true, m_useGreyscale = false, m_handCursor = false;
    QImage m_pictureNormal, m_pictureOver;
    QString m_url;
    int16_t m_imageIndex = 0;
    int16_t m_mousePointer = 0;
    QCursor m_mouseIcon;
    bool m_mouseIconGesetzt = false;

    // Run-time state.
    int32_t m_breite = 0, m_hoehe = 0;
    Rechteck m_focusRect;
    int m_lastButton = 0;
    int m_lastKey = 0;
    bool m_hasFocus = false;
    bool m_mouseIsOver = false;
    int m_drawnState = 0;
    QString m_drawnCaption;
    bool m_drawingEnabled = false;
    bool m_gedrueckt = false;         // a press on the button, not yet released
    bool m_doppelklick = false;       // the release ends a double click
    bool m_imKlick = false;           // our own clicked() is under way
    bool m_imMalereignis = false;
    bool m_laedt = false;
    bool m_captionGesetzt = false;             // stored properties are being read
    bool m_gezeichnetAlsStandard = false;
    QChar m_zugriffstaste;
    int m_malvorgaenge = 0;
    QImage m_bild;
    QPainter* m_maler = nullptr;      // the text painter of the current paint

    // Palette and layout.
    Farbsatz m_farben;
    Rechteck m_textRect, m_textRectDown;
    int32_t m_textWidth = 0, m_textHeight = 0;
    int32_t m_picX = 0, m_picY = 0, m_picWidth = 0, m_picHeight = 0;
    int m_lastTextMode = 0;
    std::optional<QFont> m_schriftErsatz;  // the bold caption of a default "KDE 2" button
};
