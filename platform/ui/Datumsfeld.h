#pragma once

#include <QFont>
#include <cmath>
#include <QSize>

#include "platform/ui/Eingabefeld.h"

class QCalendarWidget;

namespace ui {

// The date input: a Variant value (Date or Null), edit and display formats
// (VB date masks), lowest and highest date, stepping by a day with the arrow
// keys (when switched on) and the keypad's + and -, today's date as a key
// function, and a calendar drop-down with its own size and three fonts.
class Datumsfeld : public Eingabefeld {
    Q_OBJECT
    Q_PROPERTY(double MinDate READ MinDate WRITE setMinDate)
    Q_PROPERTY(double MaxDate READ MaxDate WRITE setMaxDate)
public:
    explicit Datumsfeld(QWidget* parent = nullptr);

    // Date (an OLE day number, no time) or Null.
    vb::Variant Value() const { return m_wert; }
    void setValue(const vb::Variant& wert);

    QString Format() const { return m_format; }
    void setFormat(const QString& maske);
    QString DisplayFormat() const { return m_anzeigeformat; }
    void setDisplayFormat(const QString& maske);

    double MinDate() const { return m_min; }
    void setMinDate(double d) { m_min = std::floor(d); }
    double MaxDate() const { return m_max; }
    void setMaxDate(double d) { m_max = std::floor(d); }
    bool AllowNull() const { return m_nullErlaubt; }
    void setAllowNull(bool ja) { m_nullErlaubt = ja; }

    // The calendar: size in twips (0: its natural size) and the fonts of
    // its title (month and year), of the weekday names and of the days.
    QSize KalenderGroesse() const { return m_kalenderGroesse; }
    void setKalenderGroesse(const QSize& twips) { m_kalenderGroesse = twips; }
    QFont KalenderTitelSchrift() const { return m_titelSchrift; }
    void setKalenderTitelSchrift(const QFont& f) { m_titelSchrift = f; m_schriftenGesetzt |= 1; }
    QFont KalenderWochentagSchrift() const { return m_wochentagSchrift; }
    void setKalenderWochentagSchrift(const QFont& f) { m_wochentagSchrift = f; m_schriftenGesetzt |= 2; }
    QFont KalenderTagSchrift() const { return m_tagSchrift; }
    void setKalenderTagSchrift(const QFont& f) { m_tagSchrift = f; m_schriftenGesetzt |= 4; }
    QCalendarWidget* kalender() const;

    // Bindbar
    vb::Variant gebundenerWert() const override { return m_wert; }
    void gebundenenWertZeigen(const vb::Variant& wert) override;

protected:
    QString textFuer(bool fokus) const override;
    bool textUebernehmen(const QString& text) override;
    void wertLoeschen() override;
    bool zeichenErlaubt(QChar c) const override;
    void schritt(int richtung) override;
    bool tasteVerarbeiten(QKeyEvent* e) override;
    void tastenfunktionAusfuehren(int funktion) override;
    QWidget* dropDownBauen() override;
    void dropDownVorbereiten(QWidget* w) override;
    void changeEvent(QEvent* ev) override;

private:
    // However narrow the field is placed, a whole date fits in its font.
    void breiteFuerDatum();
    bool imBereich(double d) const { return d >= m_min && d <= m_max; }

    vb::Variant m_wert = vb::Variant::Null();
    QString m_format = QStringLiteral("dd.mm.yyyy");
    QString m_anzeigeformat;
    double m_min = -657434.0;    // 01.01.0100
    double m_max = 2958465.0;    // 31.12.9999
    bool m_nullErlaubt = true;
    QSize m_kalenderGroesse;
    QFont m_titelSchrift, m_wochentagSchrift, m_tagSchrift;
    int m_schriftenGesetzt = 0;
};

}  // namespace ui
