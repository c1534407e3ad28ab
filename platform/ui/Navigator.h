#pragma once

#include <QFrame>
#include <QPointer>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Steuerelement.h"

class QLabel;
class QToolButton;

namespace ui {


// The record navigation bar: first, previous page, previous, a caption,
// next, next page and last record, three bookmark buttons and the mode
// display. Its moves go through the data control (so Validate can stop
// them). It tells which of its parts lies at a point as a part number, for
// the tip texts the windows set.
class Navigator : public QFrame {
    Q_OBJECT
public:
    enum Teil : int {
        TeilKeiner = 0,
        TeilModus = 1,
        TeilBeschriftung = 2,
        TeilErster = 3,
        TeilLetzter = 4,
        TeilSeiteZurueck = 5,
        TeilSeiteVor = 6,
        TeilVorheriger = 7,
        TeilNaechster = 8,
        TeilLesezeichenSetzen = 16,
        TeilLesezeichenLoeschen = 17,
        TeilLesezeichenSpringen = 18,
    };

    explicit Navigator(QWidget* parent = nullptr);

    void setDatensteuerung(Datensteuerung* daten);
    Datensteuerung* datensteuerung() const { return m_daten; }

    // The caption: the value of a field of the current record when
    // CaptionFeld is set, else the fixed text.
    QString Caption() const { return m_caption; }
    void setCaption(const QString& text);
    QString CaptionFeld() const { return m_captionFeld; }
    void setCaptionFeld(const QString& feld);
    QString angezeigteBeschriftung() const;
    // Records per page step.
    int PageValue() const { return m_seite; }
    void setPageValue(int zeilen) { m_seite = std::max(1, zeilen); }
    bool LesezeichenKnoepfe() const;
    void setLesezeichenKnoepfe(bool ja);

    // The part at a point given in twips from the bar's top left corner.
    int TeilBei(double xTwips, double yTwips) const;
    QString ToolTipText() const { return toolTip(); }
    void setToolTipText(const QString& text) { setToolTip(text); }

    // Runs the part as a click would.
    void Klicken(int teil);
    int lesezeichenAnzahl() const { return int(m_lesezeichen.size()); }

    // MouseMove(Button, Shift, X, Y) with X and Y in twips.
    Ereignis<int, int, double, double> MouseMove;
    // Click(Teil) before the part acts.
    Ereignis<int> Click;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    // A colour set on the navigator fills it, and its buttons and caption
    // take a text colour that can be read on it.
    void changeEvent(QEvent* ev) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QToolButton* knopf(int teil, const QString& text);
    void aktualisieren();
    void mausBewegt(QWidget* quelle, QMouseEvent* e);

    QPointer<Datensteuerung> m_daten;
    QString m_caption;
    QString m_captionFeld;
    int m_seite = 10;
    bool m_farbeWirdGesetzt = false;
    QLabel* m_beschriftung = nullptr;
    QLabel* m_modus = nullptr;
    std::vector<std::pair<int, QWidget*>> m_teile;
    std::vector<dao::Lesezeichen> m_lesezeichen;
    size_t m_naechstesZiel = 0;
};

}  // namespace ui
