#pragma once

#include <QColor>
#include <QFrame>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QRectF>
#include <cstdint>

#include "platform/ui/Steuerelement.h"

namespace ui {

// A panel whose child controls keep their share of its width and height
// when it is resized (ResizeChildren), with their fonts scaled along when
// asked; it shows a caption that may run over several lines, and can fill
// itself from the left as a progress display (0 to 100 per cent).
class ElastischesFeld : public QFrame {
    Q_OBJECT
public:
    explicit ElastischesFeld(QWidget* parent = nullptr);

    bool ResizeChildren() const { return m_kinderAnpassen; }
    void setResizeChildren(bool ja);
    bool SchriftSkalieren() const { return m_schriftSkalieren; }
    void setSchriftSkalieren(bool ja);
    // 0: the children stay where they are; 7: they follow the panel in
    // proportion (the same as ResizeChildren).
    int AutoSizeChildren() const { return m_kinderAnpassen ? 7 : 0; }
    void setAutoSizeChildren(int wert) { setResizeChildren(wert != 0); }

    // Child captions: the panel draws a caption beside a child ("&" marks
    // the access key, which moves the focus to the child). Position 0 left
    // of the child, 1 above, 2 right, 3 below; alignment 0-8: left top,
    // left centred, left bottom, centred top, ... right bottom. Beside the
    // child (0, 2) the caption is as wide as its text and as high as the
    // child; above or below it is as wide as the child and one line high.
    void setKindBeschriftung(QWidget* kind, const QString& text);
    QString KindBeschriftung(QWidget* kind) const { return m_beschriftungen.value(kind); }
    int16_t BeschriftungPosition() const { return m_beschriftungPosition; }
    void setBeschriftungPosition(int16_t position);
    int16_t BeschriftungAusrichtung() const { return m_beschriftungAusrichtung; }
    void setBeschriftungAusrichtung(int16_t ausrichtung);
    // Keys the window uses for other commands (a toolbar's): a caption whose
    // marked letter gives one of them gets no access key, so that the
    // command keeps its key.
    void setBelegteTasten(const QList<QKeySequence>& tasten);
    bool HatZugriffstaste(QWidget* kind) const { return m_kurzwahlen.contains(kind); }
    // Where a shown child's caption is drawn; empty when it has none.
    QRect KindBeschriftungsRechteck(QWidget* kind) const;

    // Places a child by shares of the panel (0..1 of width and height);
    // it keeps them from now on.
    void Anordnen(QWidget* kind, const QRectF& anteil);
    QRectF Anteil(QWidget* kind) const;
    // Takes the children's present places and the panel's size as the
    // ones to scale from.
    void EntwurfMerken();

    // Line breaks: "\n", carriage return or both.
    QString Caption() const { return m_caption; }
    void setCaption(const QString& text);
    Qt::Alignment CaptionAlignment() const { return m_ausrichtung; }
    void setCaptionAlignment(Qt::Alignment a);

    // -1 (or below 0): no fill; otherwise 0..100.
    int FloodPercent() const { return m_prozent; }
    void setFloodPercent(int prozent);
    QColor FloodColor() const { return m_fuellfarbe; }
    void setFloodColor(const QColor& c);
    bool FloodShowPct() const { return m_prozentZeigen; }
    void setFloodShowPct(bool ja);

    // The caption's lines as drawn.
    QStringList CaptionZeilen() const;

    Ereignis<> Resize;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void childEvent(QChildEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    struct Eintrag {
        QRectF anteil;
        qreal schrift = 0;  // point size at the design size
        QRect gesetzt;      // where the panel put it last
    };
    void merken(QWidget* kind, const QSize& bezug);
    void anpassen(const QSize& bezug);
    QFont beschriftungsschrift() const;

    bool m_kinderAnpassen = true;
    bool m_schriftSkalieren = false;
    QHash<QWidget*, Eintrag> m_kinder;
    QSize m_entwurf;
    QString m_caption;
    Qt::Alignment m_ausrichtung = Qt::AlignCenter;
    int m_prozent = -1;
    QColor m_fuellfarbe = QColor(0, 0, 128);
    bool m_prozentZeigen = true;
    QHash<QWidget*, QString> m_beschriftungen;
    QHash<QWidget*, QObject*> m_kurzwahlen;
    QList<QKeySequence> m_belegteTasten;
    int16_t m_beschriftungPosition = 0;
    int16_t m_beschriftungAusrichtung = 7;
};

}  // namespace ui
