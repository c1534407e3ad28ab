/*
 * Reads a plain number mask into three settings and formats amounts from them in integer
 * arithmetic, without floating point. lesen refuses whatever those settings cannot express;
 * formatieren rounds the raw ten-thousandths, then writes the digits with "." between thousands
 * and "," before the decimals.
 */
#include "platform/report/Zahlmaske.h"

namespace report {

std::optional<Zahlmaske> Zahlmaske::lesen(const QString& maske) {
    Zahlmaske m;
    const qsizetype punkt = maske.indexOf(u'.');
    const QStringView vor = punkt < 0 ? QStringView(maske) : QStringView(maske).left(punkt);
    const QStringView nach = punkt < 0 ? QStringView() : QStringView(maske).mid(punkt + 1);
    if (vor.isEmpty() && nach.isEmpty()) return std::nullopt;
    bool nullGesehen = false;
    for (qsizetype i = 0; i < vor.size(); ++i) {
        const QChar c = vor[i];
        if (c == u'#') {
            if (nullGesehen) return std::nullopt;  // "0#" is left to Format
        } else if (c == u'0') {
            nullGesehen = true;
            ++m.mindestens;
        } else if (c == u',') {
            // A comma between placeholders groups; at the end it would scale.
            if (i == 0 || i + 1 >= vor.size() || (vor[i + 1] != u'#' && vor[i + 1] != u'0')) return std::nullopt;
            m.gruppiert = true;
        } else {
            return std::nullopt;
        }
    }
    for (QChar c : nach) {
        // This also refuses a second point, because the mask was split at the first one.
        if (c != u'0') return std::nullopt;
        ++m.dezimalen;
    }
    // An amount holds four decimals, so a longer mask is refused, as is one that starts with the
    // point. "#,##0.00" gives mindestens 1, dezimalen 2 and grouping.
    if (m.dezimalen > 4 || vor.isEmpty()) return std::nullopt;
    return m;
}

QString Zahlmaske::formatieren(vb::Currency z) const {
    const bool negativ = z.roh() < 0;
    __int128 roh = z.roh();
    if (roh < 0) roh = -roh;
    int64_t teiler = 1;
    // The weight of the last digit shown: with two decimals teiler is 100, so 1.2350 (raw 12350)
    // rounds to 12400 and prints "1,24".
    for (int i = dezimalen; i < 4; ++i) teiler *= 10;
    // Half away from zero, in 128 bits so the largest amounts do not overflow.
    if (roh % teiler * 2 >= teiler) roh += teiler;
    roh -= roh % teiler;
    // At most 2^63 + 10^4 now: 64 bits without sign hold it, and divide far faster.
    const uint64_t r = uint64_t(roh);
    const uint64_t ganz = r / vb::Currency::Skala;
    const int64_t bruch = int64_t((r % vb::Currency::Skala) / uint64_t(teiler));
    char ziffern[48];
    int n = 0;
    // Digits are collected from the last to the first. A zero yields none here and relies on
    // mindestens.
    for (uint64_t v = ganz; v > 0; v /= 10) ziffern[n++] = char('0' + int(v % 10));
    while (n < mindestens) ziffern[n++] = '0';
    char16_t aus[96];
    int l = 0;
    if (negativ) aus[l++] = u'-';
    for (int i = n - 1; i >= 0; --i) {
        aus[l++] = char16_t(ziffern[i]);
        // i digits are still to come: 1234567 gets its points at i = 6 and i = 3, giving
        // "1.234.567".
        if (gruppiert && i > 0 && i % 3 == 0) aus[l++] = u'.';
    }
    if (dezimalen > 0) {
        aus[l++] = u',';
        char b[8];
        int64_t v = bruch;
        // Filled from the end so that leading zeros stay: 5 with two decimals becomes "05".
        for (int i = dezimalen - 1; i >= 0; --i) { b[i] = char('0' + v % 10); v /= 10; }
        for (int i = 0; i < dezimalen; ++i) aus[l++] = char16_t(b[i]);
    }
    return QString(reinterpret_cast<const QChar*>(aus), l);
}

}  // namespace report
