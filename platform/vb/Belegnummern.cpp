/*
 * Orders number texts of any length: two texts of digits alone compare by value without being
 * turned into an integer, so none can overflow, and other pairs compare as plain text.
 */
#include "platform/vb/Belegnummern.h"

namespace vb {

namespace {

QStringView ohneFuehrendeNullen(QStringView s) {
    // The last zero stays, so "000" gives "0".
    qsizetype i = 0;
    while (i + 1 < s.size() && s[i] == u'0') ++i;
    return s.mid(i);
}

}  // namespace

bool BelegnummerIstZahl(QStringView nummer) {
    const QStringView s = nummer.trimmed();
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

int BelegnummernVergleichen(const QString& a, const QString& b) {
    const QStringView x = QStringView(a).trimmed(), y = QStringView(b).trimmed();
    if (BelegnummerIstZahl(x) && BelegnummerIstZahl(y)) {
        const QStringView p = ohneFuehrendeNullen(x), q = ohneFuehrendeNullen(y);
        // Without leading zeros fewer digits mean a smaller number: 0099 comes before 100.
        if (p.size() != q.size()) return p.size() < q.size() ? -1 : 1;
        const int c = p.compare(q);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const int c = a.compare(b, Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace vb
