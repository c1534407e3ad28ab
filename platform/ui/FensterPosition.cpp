/*
 * Stores a window's place and state in an ini file section, or puts the window back from there.
 * Places are kept in twips as outer frame measurements and converted to pixels at the edges. When
 * restoring, a usable state is required before a stored place counts; without one the window is
 * sized by a percentage of the main window, if given, and centred on it.
 */
#include "platform/ui/FensterPosition.h"

#include <QMdiSubWindow>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <optional>

#include "platform/ini/IniDatei.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace ui {

namespace {

const QString kPosition = QStringLiteral("Position");
const QString kState = QStringLiteral("State");

// Minimised is tested first, so a window carrying both flags counts as 1.
int zustandVon(const QWidget* w) {
    if (w->windowState() & Qt::WindowMinimized) return 1;
    if (w->windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

// The frame is counted only for a visible window; a hidden one gives its bare geometry.
QRect aussen(QWidget* w) { return w->isVisible() ? w->frameGeometry() : w->geometry(); }

QString twips(double wert) { return vb::CStr(vb::Variant(float(wert))); }

// Blank, non-numeric, unconvertible or out-of-range text all give nothing: "2" yields 2, "3"
// yields no state.
std::optional<int> gespeicherterZustand(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    try {
        const vb::Variant v(text);
        if (!vb::IsNumeric(v)) return std::nullopt;
        const int z = vb::CInt(v);
        if (z < 0 || z > 2) return std::nullopt;
        return z;
    } catch (const vb::Fehler&) {
        return std::nullopt;
    }
}

// All four numbers of "left;top;width;height", or nothing.
std::optional<QRect> gespeicherterPlatz(const QString& text) {
    const QStringList teile = text.split(u';');
    if (teile.size() != 4) return std::nullopt;
    float z[4];
    try {
        for (int i = 0; i < 4; ++i) {
            const vb::Variant v(teile[i].trimmed());
            if (!vb::IsNumeric(v)) return std::nullopt;
            z[i] = vb::CSng(v);
        }
    } catch (const vb::Fehler&) {
        return std::nullopt;
    }
    // Left and top may be negative, but a width or height of zero or less discards the whole
    // place.
    if (z[2] <= 0 || z[3] <= 0) return std::nullopt;
    return QRect(TwipsZuPixelX(z[0]), TwipsZuPixelY(z[1]), TwipsZuPixelX(z[2]), TwipsZuPixelY(z[3]));
}

}  // namespace

// A non-zero speichern saves and returns; zero restores. The main window's measurements are in
// twips and matter only for the centred fallback.
void FensterPosition(QWidget* fenster, int speichern, bool beschriftung, int prozent, bool gespeichertePlaetze,
                     const QString& iniDatei, float hauptHoehe, float hauptBreite, float hauptLinks,
                     float hauptOben) {
    if (!fenster) return;
    QString abschnitt = beschriftung ? fenster->windowTitle() : Fensterliste::NameVon(fenster);
    if (abschnitt.isEmpty()) abschnitt = fenster->objectName();
    QWidget* w = fenster->window();

    if (speichern != 0) {
        switch (zustandVon(w)) {
        case 0: {
            const QRect r = aussen(w);
            ini::IniDateiSchreiben(abschnitt, kPosition,
                                   vb::Variant(twips(PixelZuTwipsX(r.x())) + u';' + twips(PixelZuTwipsY(r.y())) +
                                               u';' + twips(PixelZuTwipsX(r.width())) + u';' +
                                               twips(PixelZuTwipsY(r.height()))),
                                   iniDatei);
            ini::IniDateiSchreiben(abschnitt, kState, vb::Variant(int16_t(0)), iniDatei);
            break;
        }
        // Only the state is written, so the Position from an earlier normal save stays in the
        // file.
        case 2: ini::IniDateiSchreiben(abschnitt, kState, vb::Variant(int16_t(2)), iniDatei); break;
        default:
            // A minimised window blanks both entries; the empty state then counts as none, and the
            // next restore takes the centred fallback.
            ini::IniDateiSchreiben(abschnitt, kPosition, vb::Variant(QString()), iniDatei);
            ini::IniDateiSchreiben(abschnitt, kState, vb::Variant(QString()), iniDatei);
            break;
        }
        return;
    }

    std::optional<int> zustand;
    std::optional<QRect> platz;
    if (gespeichertePlaetze || prozent <= 0) {
        zustand = gespeicherterZustand(ini::IniDateiLesen(abschnitt, kState, QString(), iniDatei));
        const QString position = ini::IniDateiLesen(abschnitt, kPosition, QString(), iniDatei);
        // A blank position keeps the state and leaves the place alone, while a malformed one
        // discards the state too.
        if (zustand && !position.trimmed().isEmpty()) {
            platz = gespeicherterPlatz(position);
            if (!platz) zustand.reset();
        }
    }
    if (!zustand) {
        // Sized by the share of the main window (height first, as the windows expect), then centred.
        float breite = float(PixelZuTwipsX(w->width()));
        float hoehe = float(PixelZuTwipsY(w->height()));
        if (prozent > 0) {
            // With prozent 80 and a main width of 12000 twips the window gets 9600, and its left
            // edge lies 1200 twips inside the main window's.
            hoehe = float(prozent) / 100.0f * hauptHoehe;
            breite = float(prozent) / 100.0f * hauptBreite;
            w->resize(std::max(0, TwipsZuPixelX(breite)), std::max(0, TwipsZuPixelY(hoehe)));
            // Read back because size limits may have altered the requested size, and centring
            // needs the real one.
            breite = float(PixelZuTwipsX(w->width()));
            hoehe = float(PixelZuTwipsY(w->height()));
        }
        const float links = (hauptBreite - breite) / 2.0f + hauptLinks;
        const float oben = (hauptHoehe - hoehe) / 2.0f + hauptOben;
        w->move(TwipsZuPixelX(links), TwipsZuPixelY(oben));
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        return;
    }
    if (platz) {
        const QRect a = aussen(w);
        // The stored size includes the frame but resize takes the inner size: an outer width of
        // 816 around 800 gives dw 16, which is taken off the stored width.
        const int dw = a.width() - w->width(), dh = a.height() - w->height();
        w->resize(std::max(0, platz->width() - dw), std::max(0, platz->height() - dh));
        w->move(platz->topLeft());
    }
    Qt::WindowStates s = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    // Saving never writes state 1, yet it is honoured when the file contains it.
    if (*zustand == 1) s |= Qt::WindowMinimized;
    if (*zustand == 2) s |= Qt::WindowMaximized;
    w->setWindowState(s);
}

}  // namespace ui
