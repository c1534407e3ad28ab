#include "dialogs/Module1.h"

#include <cmath>

#include <QApplication>
#include <QMdiSubWindow>
#include <QWidget>

#include "platform/ini/Profildatei.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"

namespace corvexa {

namespace {

const QString kPosition = QStringLiteral("Position");
const QString kState = QStringLiteral("State");
constexpr int kPuffer = 1024;

// The window that is placed: the top-level frame.
QWidget* rahmen(QWidget* fenster) { return fenster->window(); }

int zustandVon(const QWidget* w) {
    if (w->windowState() & Qt::WindowMinimized) return 1;
    if (w->windowState() & Qt::WindowMaximized) return 2;
    return 0;
}

QRect aussen(QWidget* w) { return w->isVisible() ? w->frameGeometry() : w->geometry(); }

QString twips(double wert) { return vb::CStr(vb::Variant(float(wert))); }

}  // namespace

QString IniDateiLesen(const QString& abschnitt, const QString& schluessel, const QString& vorgabe,
                      const QString& iniDatei) {
    if (iniDatei.isEmpty()) return {};
    return ini::ProfilLesen(iniDatei, abschnitt, schluessel, vorgabe, kPuffer);
}

void IniDateiSchreiben(const QString& abschnitt, const QString& schluessel, const vb::Variant& wert,
                       const QString& iniDatei) {
    if (iniDatei.isEmpty()) return;
    try {
        ini::ProfilSchreiben(iniDatei, abschnitt, schluessel, vb::CStr(wert));
    } catch (const vb::Fehler&) {
    }
}

void FensterPosition(QWidget* fenster, int speichern, bool beschriftung, int prozent, bool gespeichertePlaetze,
                     const QString& iniDatei, float hauptHoehe, float hauptBreite, float hauptLinks,
                     float hauptOben) {
    if (!fenster) return;
    QString abschnitt = beschriftung ? fenster->windowTitle() : ui::Fensterliste::NameVon(fenster);
    if (abschnitt.isEmpty()) abschnitt = fenster->objectName();
    QWidget* w = rahmen(fenster);

    if (speichern != 0) {
        switch (zustandVon(w)) {
        case 0: {
            const QRect r = aussen(w);
            IniDateiSchreiben(abschnitt, kPosition,
                              vb::Variant(twips(ui::PixelZuTwipsX(r.x())) + u';' + twips(ui::PixelZuTwipsY(r.y())) +
                                          u';' + twips(ui::PixelZuTwipsX(r.width())) + u';' +
                                          twips(ui::PixelZuTwipsY(r.height()))),
                              iniDatei);
            IniDateiSchreiben(abschnitt, kState, vb::Variant(int16_t(0)), iniDatei);
            break;
        }
        case 2: IniDateiSchreiben(abschnitt, kState, vb::Variant(int16_t(2)), iniDatei); break;
        default:
            IniDateiSchreiben(abschnitt, kPosition, vb::Variant(QString()), iniDatei);
            IniDateiSchreiben(abschnitt, kState, vb::Variant(QString()), iniDatei);
            break;
        }
        return;
    }

    QString zustand = IniDateiLesen(abschnitt, kState, QString(), iniDatei);
    if (!gespeichertePlaetze && prozent > 0) zustand.clear();
    if (zustand.isEmpty()) {
        // Sized by the share of the main window (height first, as the windows expect), then centred.
        float breite = float(ui::PixelZuTwipsX(w->width()));
        float hoehe = float(ui::PixelZuTwipsY(w->height()));
        if (prozent > 0) {
            hoehe = float(prozent) / 100.0f * hauptHoehe;
            breite = float(prozent) / 100.0f * hauptBreite;
            w->resize(std::max(0, ui::TwipsZuPixelX(breite)), std::max(0, ui::TwipsZuPixelY(hoehe)));
            breite = float(ui::PixelZuTwipsX(w->width()));
            hoehe = float(ui::PixelZuTwipsY(w->height()));
        }
        const float links = (hauptBreite - breite) / 2.0f + hauptLinks;
        const float oben = (hauptHoehe - hoehe) / 2.0f + hauptOben;
        w->move(ui::TwipsZuPixelX(links), ui::TwipsZuPixelY(oben));
        return;
    }
    int neu = 0;
    try {
        neu = WertImBereich(vb::CInt(vb::Variant(zustand)), 0, 2, 1);
    } catch (const vb::Fehler&) {
        neu = 0;
    }
    const QString position = IniDateiLesen(abschnitt, kPosition, QString(), iniDatei);
    if (!position.isEmpty()) {
        QStringList teile;
        TextZerlegen(position, QStringLiteral(";"), teile);
        while (teile.size() < 5) teile.append(QString());
        try {
            float z[4];
            for (int i = 0; i < 4; ++i) z[i] = vb::CSng(vb::Variant(teile[i + 1]));
            // One move: all four numbers or none.
            const QRect ziel(ui::TwipsZuPixelX(z[0]), ui::TwipsZuPixelY(z[1]), ui::TwipsZuPixelX(z[2]),
                             ui::TwipsZuPixelY(z[3]));
            const QRect a = aussen(w);
            const int dw = a.width() - w->width(), dh = a.height() - w->height();
            w->resize(std::max(0, ziel.width() - dw), std::max(0, ziel.height() - dh));
            w->move(ziel.topLeft());
        } catch (const vb::Fehler&) {
        }
    }
    Qt::WindowStates s = w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (neu == 1) s |= Qt::WindowMinimized;
    if (neu == 2) s |= Qt::WindowMaximized;
    w->setWindowState(s);
}

QString VerzeichnisErmitteln(const QString& pfad, const QString& vorgabeOrdner) {
    const qsizetype i = pfad.lastIndexOf(u'/');
    QString ordner = i >= 0 ? pfad.left(i + 1) : vorgabeOrdner;
    if (!ordner.endsWith(u'/')) ordner += u'/';
    return ordner;
}

QString KurzerPfadname(const QString& pfad) { return pfad; }

QString ByteFeldZuText(const QByteArray& bytes) {
    const qsizetype null = bytes.indexOf('\0');
    return vb::Cp1252Dekodieren(null < 0 ? bytes : bytes.left(null));
}

void SchriftartSetzen(QWidget* fenster, const QFont& schrift) {
    if (!fenster) return;
    const QList<QWidget*> steuerelemente = fenster->findChildren<QWidget*>();
    for (QWidget* s : steuerelemente) {
        QFont f = s->font();
        f.setFamily(schrift.family());
        if (schrift.pointSizeF() > 0) f.setPointSizeF(schrift.pointSizeF());
        s->setFont(f);
    }
}

int TextZerlegen(const QString& text, const QString& trenner, QStringList& teile) {
    const QString erstes = teile.isEmpty() ? QString() : teile.first();
    teile.clear();
    teile.append(erstes);
    if (trenner.isEmpty()) {
        teile.append(vb::Trim(text));
        return 1;
    }
    qsizetype von = 0;
    for (;;) {
        const qsizetype bei = text.indexOf(trenner, von, Qt::CaseInsensitive);
        if (bei < 0) break;
        teile.append(vb::Trim(text.mid(von, bei - von)));
        von = bei + trenner.size();
    }
    teile.append(vb::Trim(text.mid(von)));
    return int(teile.size() - 1);
}

int16_t WertImBereich(int wert, int unten, int oben, int16_t vorgabe) {
    return (wert >= unten && wert <= oben) ? int16_t(wert) : vorgabe;
}

QString PfadMitBackslash(const QString& pfad) { return pfad.endsWith(u'/') ? pfad : pfad + u'/'; }

QString DateinameVonPfad(const QString& pfad) {
    const qsizetype i = pfad.lastIndexOf(u'/');
    return i < 0 ? QString() : pfad.mid(i + 1);
}

void TabulatorSenden() {
    if (QWidget* w = QApplication::focusWidget()) ui::FokusWeiter(w);
}

}  // namespace corvexa
