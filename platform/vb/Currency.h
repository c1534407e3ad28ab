#pragma once

#include <QString>
#include <compare>
#include <cstdint>

namespace vb {

// Exact fixed-point amount: ten-thousandths in an int64, as VB's Currency.
class Currency {
public:
    static constexpr int64_t Skala = 10000;
    static constexpr int64_t MaxRoh = INT64_MAX;
    static constexpr int64_t MinRoh = INT64_MIN;

    constexpr Currency() = default;
    static constexpr Currency ausRoh(int64_t roh) { Currency c; c.m_roh = roh; return c; }
    // Whole units (no overflow check beyond int64 range; throws Überlauf).
    static Currency ausGanzzahl(int64_t wert);
    // Rounds to four decimals, half to even as VB's CCur does; throws Überlauf out of range.
    static Currency ausDouble(double wert);
    // Parses "1234,56" / "-1.234,5678" / "12.5" (either separator, at most four decimals
    // kept, further digits rounded). Returns false when the text is no number.
    static bool ausText(const QString& text, Currency& ergebnis);

    constexpr int64_t roh() const { return m_roh; }
    double toDouble() const { return static_cast<double>(m_roh) / Skala; }
    // Plain text with '.' and as many decimals as needed ("12.5", "-0.0001", "3").
    QString toInvariantString() const;

    Currency operator-() const;
    Currency operator+(Currency b) const;
    Currency operator-(Currency b) const;
    Currency operator*(Currency b) const;  // exact product, rounded half to even to 4 decimals
    Currency operator*(int64_t b) const;
    Currency& operator+=(Currency b) { return *this = *this + b; }
    Currency& operator-=(Currency b) { return *this = *this - b; }
    constexpr auto operator<=>(const Currency&) const = default;
    constexpr bool operator==(const Currency&) const = default;

    // Rounds to the given number of decimals (0..4), half away from zero as Format does.
    Currency gerundet(int dezimalen) const;

private:
    int64_t m_roh = 0;
};

}  // namespace vb
