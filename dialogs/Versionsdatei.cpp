/*
 * Turns the text of a version file into plain fields and decides from such fields whether an
 * update is offered and which notes are shown. The bytes are decoded first, then the text is
 * searched key by key. A missing key leaves its fields at their defaults instead of raising an
 * error. The functions keep no state between calls.
 */
#include "dialogs/Versionsdatei.h"

#include <QStringList>

#include "dialogs/Module1.h"
#include "platform/freigabe/Releaseliste.h"
#include "platform/ini/Kodierung.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Konvertierung.h"

namespace corvexa {

namespace {

qsizetype finden(const QString& text, const QString& schluessel, qsizetype ab = 0) {
    return text.indexOf(schluessel, ab, Qt::CaseInsensitive);
}

// Two characters one after the key's blank; their number without leading zeros.
QString zweiZiffern(const QString& text, qsizetype pos, qsizetype laenge) {
    // The 1 skips the blank: for "Version: 07" found at 0 the cut starts at 9 and "07" becomes
    // "7". A single digit before a line break also works, because trimmed() drops the break.
    const QString teil = text.mid(pos + laenge + 1, 2).trimmed();
    if (teil.isEmpty()) return {};
    for (QChar c : teil)
        if (!c.isDigit()) return {};
    return QString::number(teil.toInt());
}

bool istZahl(const QString& t) { return !t.trimmed().isEmpty() && vb::IsNumeric(vb::Variant(t)); }

}  // namespace

QString VersionstextDekodieren(const QByteArray& bytes) {
    return ini::IstGueltigesUtf8(bytes) ? QString::fromUtf8(bytes) : vb::Cp1252Dekodieren(bytes);
}

bool SchlichterDateiname(const QString& name) { return freigabe::SchlichterDateiname(name); }

Versionsangaben VersionsdateiLesen(const QString& text, bool mitVarianten) {
    Versionsangaben a;
    const QString kVersion = QStringLiteral("Version:"), kRelease = QStringLiteral("Release:"),
                  kStart = QStringLiteral("ReleaseHinweiseStart:"), kEnde = QStringLiteral("ReleaseHinweiseEnde:"),
                  kDatei = QStringLiteral("ReleaseDatei:");
    if (const qsizetype p = finden(text, kVersion); p >= 0) {
        a.versionGefunden = true;
        a.version = zweiZiffern(text, p, kVersion.size());
    }
    if (const qsizetype p = finden(text, kRelease); p >= 0) {
        a.releaseGefunden = true;
        a.release = zweiZiffern(text, p, kRelease.size());
    }
    if (const qsizetype p = finden(text, kStart); p >= 0) {
        a.hinweiseGefunden = true;
        // The 2 skips the line break after the start key. A missing end key gives -1, which is
        // below anfang, so the notes stay empty although hinweiseGefunden is set.
        const qsizetype anfang = p + kStart.size() + 2;
        const qsizetype ende = finden(text, kEnde, p + kStart.size());
        if (ende >= anfang) a.hinweise = text.mid(anfang, ende - anfang);
    }
    if (const qsizetype p = finden(text, kDatei); p >= 0) {
        a.dateiGefunden = true;
        const qsizetype zeilenende = text.indexOf(QStringLiteral("\r\n"), p);
        const QString wert =
            zeilenende < 0 ? QString() : text.mid(p + kDatei.size() + 1, zeilenende - p - kDatei.size() - 1).trimmed();
        if (mitVarianten) {
            QStringList teile;
            // The parts are read from index 1. "a.exe;Klein|b.exe" gives a.exe described as
            // "Klein" and b.exe described by its own name.
            const int n = wert.isEmpty() ? 0 : TextZerlegen(wert, QStringLiteral("|"), teile);
            for (int i = 1; i <= n; ++i) {
                QStringList stueck;
                const int m = TextZerlegen(teile[i], QStringLiteral(";"), stueck);
                Releasevariante v;
                v.datei = stueck.value(1);
                v.beschreibung = m >= 2 ? stueck.value(2) : v.datei;
                if (SchlichterDateiname(v.datei)) a.varianten << v;
            }
            // The first variant that passed the name test becomes the default file, so a rejected
            // first entry hands that role to the next.
            a.datei = a.varianten.isEmpty() ? QString() : a.varianten.first().datei;
        } else if (SchlichterDateiname(wert)) {
            a.datei = wert;
        }
    }
    a.folgeversion = finden(text, QStringLiteral("Folgeversion:")) >= 0;
    a.setupNeu = finden(text, QStringLiteral("SetupNeu:")) >= 0;
    return a;
}

bool UpdateAngeboten(const QString& release, int installiertesRelease, const QString& datei) {
    // With release 11 installed, "12" is offered and "11" is not; an empty or non-numeric release
    // is never offered.
    return !datei.isEmpty() && istZahl(release) && vb::Val(vb::Variant(release)) > installiertesRelease;
}

bool NeuereHinweise(const QString& hinweise, const QString& letzteVersion, const QString& letztesRelease,
                    int installiertesRelease, QString* anzeige) {
    if (!istZahl(letztesRelease) || int(vb::Val(vb::Variant(letzteVersion))) <= 1) return false;
    // Everything before the installed release's heading counts as newer, so the notes must list
    // the newest release first.
    const qsizetype p = finden(hinweise, QStringLiteral("Release ") + QString::number(installiertesRelease));
    if (p < 0) return false;
    QString t = hinweise.left(p);
    if (const qsizetype f = finden(hinweise, QStringLiteral("Fennrick")); f >= 0) t += hinweise.mid(f);
    *anzeige = t;
    return true;
}

}  // namespace corvexa
