/*
 * Works out the amounts of a booking that follow from those given, by calculation mode and VAT
 * rate; amounts it does not derive are not set.
 */
#include "posting/Betragsaufteilung.h"

#include <QString>

#include "core/Waehrung.h"
#include "platform/vb/Variant.h"

Betragsaufteilung BetraegeAufteilen(int M, vb::Currency R, vb::Currency B, vb::Currency U, vb::Currency N, int geaendert) {
    const vb::Currency null;
    Betragsaufteilung a;
    // Modes 1 and 3 take the VAT from U, so they need no rate.
    if (null < R || M == 1 || M == 3) {
        if (M <= 0) {
            const double u = R.toDouble() * (B.toDouble() / (vb::Currency::ausGanzzahl(100) + R).toDouble());
            a.ust = BetragRunden(vb::Variant(u));
            // Subtracting the rounded VAT keeps both parts adding up to B: 119 at 19 gives 19 and
            // 100.
            a.netto = B - *a.ust;
        } else if (M == 1) {
            if (B != null) a.netto = B - U;
        } else if (M == 2) {
            a.ust = BetragRunden(vb::Variant((N * R).toDouble() / 100.0));
            a.brutto = N + *a.ust;
        } else if (N != null) {
            a.brutto = N + U;
        }
        return a;
    }
    // No rate: no VAT, the other amount follows the one typed.
    a.ust = null;
    if (geaendert == 0) {
        a.netto = B;
    } else if (geaendert == 2) {
        a.brutto = N;
    } else if (geaendert != 1) {
        if (M > 1) a.brutto = N;
        else a.netto = B;
    }
    return a;
}

int RechenartModus(const QString& rechenart) {
    const QString r = rechenart.trimmed().toUpper();
    if (r == QStringLiteral("B")) return 0;
    if (r == QStringLiteral("U")) return 1;
    if (r == QStringLiteral("N")) return 2;
    if (r == QStringLiteral("S")) return 3;
    // BetraegeAufteilen treats -1 like mode 0.
    return -1;
}
