#pragma once

#include <QImage>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

#include "platform/vb/Currency.h"
#include "platform/vb/Variant.h"

namespace report {

// Type codes with which callers hand fields and variables to the engine.
enum Typcode : uint32_t {
    TypText = 0x10000000,
    TypZahl = 0x08000000,
    TypDatum = 0x04000002,
    TypBoolesch = 0x02000000,
    TypBild = 0x20000004,
};

// A missing date travels as this day number and prints empty.
constexpr double KeinDatum = 1e100;

// One value of the formula language. Numbers are decimal (four places), so
// sums stay exact to the cent; dates are day numbers since 30.12.1899.
class Wert {
public:
    enum class Typ : uint8_t { Leer, Text, Zahl, Datum, Wahrheit, Bild };

    Wert() = default;
    static Wert text(QString t) { Wert w; w.m_typ = Typ::Text; w.m_text = std::move(t); return w; }
    static Wert zahl(vb::Currency z) { Wert w; w.m_typ = Typ::Zahl; w.m_zahl = z; return w; }
    static Wert datum(double tage) { Wert w; w.m_typ = Typ::Datum; w.m_datum = tage; return w; }
    static Wert wahrheit(bool b) { Wert w; w.m_typ = Typ::Wahrheit; w.m_wahr = b; return w; }
    static Wert bild(std::shared_ptr<const QImage> b) { Wert w; w.m_typ = Typ::Bild; w.m_bild = std::move(b); return w; }

    Typ typ() const { return m_typ; }
    bool leer() const { return m_typ == Typ::Leer || (m_typ == Typ::Text && m_text.isEmpty()); }
    const QString& textWert() const { return m_text; }
    vb::Currency zahlWert() const { return m_zahl; }
    double datumWert() const { return m_datum; }
    bool wahrWert() const { return m_wahr; }
    const std::shared_ptr<const QImage>& bildWert() const { return m_bild; }

    // As the value prints without a mask: "1234,5", "02.01.2019", "Wahr".
    QString anzeige() const;
    // The runtime's variant for Format and the other vb functions.
    vb::Variant alsVariant() const;

    bool operator==(const Wert& o) const;

private:
    Typ m_typ = Typ::Leer;
    bool m_wahr = false;
    vb::Currency m_zahl;
    double m_datum = 0;
    QString m_text;
    std::shared_ptr<const QImage> m_bild;
};

const char* TypName(Wert::Typ t);

// A number as callers write it: blanks around it, an optional sign, digits
// and at most one decimal separator, "." or ","; an exponent ("1E+3") is
// read too. A text with both separators, or with several, is refused rather
// than read as a different amount. Four decimals are kept, the rest rounded
// half to even.
bool ZahlAusText(QStringView text, vb::Currency& zahl, QString& fehler);
// The same grammar as a day number (with fraction and exponent).
bool TageszahlAusText(QStringView text, double& tage, QString& fehler);

// The one conversion of a caller's text with its type code into a value.
// Images are named by the handle of BildHandleAnlegen. False with a German
// detail when the text does not fit the type.
bool WertAusAufruf(const QString& inhalt, uint32_t typcode, Wert& wert, QString& fehler);

// Handles of images that callers pass as variables; the engine keeps a copy,
// so the caller may free its own image and the handle at once.
int32_t BildHandleAnlegen(const QImage& bild);
bool BildHandleFreigeben(int32_t handle);
std::shared_ptr<const QImage> BildZuHandle(int32_t handle);

}  // namespace report
