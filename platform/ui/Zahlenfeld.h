#pragma once

#include "platform/ui/Eingabefeld.h"

class QLabel;

namespace ui {

enum class Zahleingabe { Leer, Zahl, Ungueltig };

// Reads a typed number, the one routine of every number input and cell:
// digits, one decimal separator, thousands separators only where they group
// three digits (elsewhere the separator is the decimal one, as a numeric
// keypad types "." for ","), a sign in front, at the end or as brackets,
// and the characters of maskentext (a mask's "€" or "%") anywhere. Blanks
// only: Leer; any other character, a second decimal separator or no digit:
// Ungueltig, never a number read from part of the text.
Zahleingabe ZahlLesen(const QString& text, QChar dezimal, QChar tausender, const QString& maskentext, double& wert);

// The number input: a Variant value (Null allowed), an edit format for
// typing and a display format for showing (VB masks; an empty section shows
// nothing), its own decimal and thousands separators, limits, stepping with
// the arrow keys and a calculator drop-down.
class Zahlenfeld : public Eingabefeld {
    Q_OBJECT
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
public:
    explicit Zahlenfeld(QWidget* parent = nullptr);

    // Double or Null.
    vb::Variant Value() const { return m_wert; }
    void setValue(const vb::Variant& wert);
    double ValueDouble() const;  // Null as 0

    // The edit format (while focused) and the display format; an empty
    // display format shows with the edit format.
    QString Format() const { return m_format; }
    void setFormat(const QString& maske);
    QString DisplayFormat() const { return m_anzeigeformat; }
    void setDisplayFormat(const QString& maske);

    QString DecimalPoint() const { return m_dezimal; }
    void setDecimalPoint(const QString& zeichen);
    QString Separator() const { return m_tausender; }
    void setSeparator(const QString& zeichen);

    double MinValue() const { return m_min; }
    void setMinValue(double v) { m_min = v; }
    double MaxValue() const { return m_max; }
    void setMaxValue(double v) { m_max = v; }
    // An empty input is Null; otherwise it is 0.
    bool AllowNull() const { return m_nullErlaubt; }
    void setAllowNull(bool ja) { m_nullErlaubt = ja; }
    double Increment() const { return m_schritt; }
    void setIncrement(double v) { m_schritt = v; }

    // The text the value has under a mask, with this field's separators.
    QString formatiert(const vb::Variant& wert, const QString& maske) const;
    // The value as the user has typed it so far: while the field has the
    // focus what its text reads as (Null when empty, the stored value when
    // the text is no number yet), else Value().
    vb::Variant Eingabewert() const;
    // Reads a typed text under the edit format; false when it holds no number.
    bool textLesen(const QString& text, double& wert) const;
    Zahleingabe eingabeLesen(const QString& text, double& wert) const;
    // Whether the text would be taken as the value (a number in the limits, or empty).
    bool textAnnehmbar(const QString& text) const;

    // Bindbar
    vb::Variant gebundenerWert() const override { return m_wert; }
    void gebundenenWertZeigen(const vb::Variant& wert) override;

protected:
    QString textFuer(bool fokus) const override;
    bool textUebernehmen(const QString& text) override;
    void wertLoeschen() override;
    bool zeichenErlaubt(QChar c) const override;
    void schritt(int richtung) override;
    QWidget* dropDownBauen() override;
    void dropDownVorbereiten(QWidget* w) override;

private:
    vb::Variant wertNormiert(double d) const;

    vb::Variant m_wert = vb::Variant::Null();
    QString m_format;
    QString m_anzeigeformat;
    QString m_dezimal = QStringLiteral(",");
    QString m_tausender = QStringLiteral(".");
    double m_min = -99999999999.0;
    double m_max = 99999999999.0;
    double m_schritt = 1;
    bool m_nullErlaubt = true;
};

// The calculator of the number input's drop-down: the four operations in
// the order typed, a percent key and a change of sign.
class Rechner : public QFrame {
    Q_OBJECT
public:
    explicit Rechner(QWidget* parent = nullptr);
    void setDezimalzeichen(const QString& z) { m_dezimal = z; }
    void beginnen(double wert);
    double ergebnis() const { return m_akku; }
    QString anzeige() const;
    // One key: digits, the decimal separator, + - * / = % and "C",
    // "±" and "<" (back).
    void taste(const QString& t);

    std::function<void(double)> uebernehmen;
    std::function<void()> abbrechen;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void rechnen();
    QString m_eingabe;
    double m_akku = 0;
    QChar m_op;
    bool m_neu = true;
    QString m_dezimal = QStringLiteral(",");
    QLabel* m_anzeige = nullptr;
};

}  // namespace ui
