// The status-line text, the pop-up menu of any window and the program font.
#include <QFontDialog>
#include <cmath>

#include "app/Hauptfensterumgebung.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "app/MDIForm1.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Masse.h"

// Keeps the status line's text, runs the pop-up menu for a window and lets the user pick the
// program font. The pop-up result travels through m_popupErgebnis: the click handler of
// ActiveBar22 stores the chosen tool's ID there, and the menu method reads it after the menu has
// closed. A cleared status text reads back as "Bereit", not as an empty string.
void MDIForm1::Hilfe(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char('&'));
    if (t.isEmpty()) t = QStringLiteral("Bereit");
    ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"));
    ui::Tool* feld = msb ? msb->ToolNamens(QStringLiteral("Hilfstext")) : nullptr;
    if (!feld) return;
    feld->setCaption(t);
    msb->Refresh();
}

QString MDIForm1::Hilfe() const {
    ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"));
    ui::Tool* feld = msb ? msb->ToolNamens(QStringLiteral("Hilfstext")) : nullptr;
    return feld ? feld->Caption() : QString();
}

// An entry is "caption;icon;hidden;checked", where "1" sets either of the last two and absent
// fields count as empty. The result is the entry's position from 1, or 0 if nothing was chosen:
// the third entry has ID 2 and returns 3. Hidden entries and separators still count.
int16_t MDIForm1::PopupAuswahl(const QStringList& eintraege, bool stil, QWidget* fenster, const QString& titel, int x,
                               int y) {
    ui::Band* b = ActiveBar22->BandNamens(QStringLiteral("miPopup"));
    if (!b) return 0;
    b->AlleToolsEntfernen();
    if (!titel.isEmpty()) {
        ui::Tool* t = b->ToolHinzufuegen(-1, QString());
        t->setControlType(ui::ToolTrennlinie);
        t->setCaption(titel);
    }
    for (int i = 0; i < eintraege.size(); ++i) {
        QStringList felder = eintraege[i].split(QLatin1Char(';'));
        for (QString& f : felder) f = f.trimmed();
        while (felder.size() < 4) felder << QString();
        const QString& caption = felder[0];
        const QString& icon = felder[1];
        ui::Tool* t = b->ToolHinzufuegen(i, caption);
        if (caption.isEmpty()) {
            t->setControlType(ui::ToolTrennlinie);
        } else {
            t->setCaption(caption);
            t->setID(i);
            if (!icon.isEmpty()) {
                const QString datei = Grafikverzeichnis() + icon + QStringLiteral("32.ico");
                if (ui::BilddateiVorhanden(datei)) t->PictureLaden(0, ui::DateiFinden(datei));
            }
            if (felder[2] == QLatin1String("1")) t->setVisible(false);
            if (felder[3] == QLatin1String("1")) t->setChecked(true);
        }
        if (stil) t->setStyle(ui::StilPopup);
    }
    // Reset before each showing; without a click, -1 + 1 gives 0.
    m_popupErgebnis = -1;
    if (x < 1) {
        b->PopupZeigen();
    } else {
        b->PopupZeigen(QPoint(ui::TwipsZuPixelX(x), ui::TwipsZuPixelY(y)));
    }
    // Lets a click that is still queued reach its handler before the result is read.
    ui::DoEvents();
    const int16_t ergebnis = int16_t(m_popupErgebnis + 1);
    b->AlleToolsEntfernen();
    if (fenster) {
        fenster->activateWindow();
        fenster->setFocus();
    }
    return ergebnis;
}

void MDIForm1::SchriftartWaehlen() {
    if (!Schriftdialog) return;
    // A reference, so the choice changes the program options directly.
    QFont& schrift = Optionen().ProgrammSchrift;
    QString name = schrift.family();
    // Whole points, a half to the even number.
    int punkte = int(std::nearbyint(schrift.pointSizeF()));
    if (!Schriftdialog(name, punkte)) return;
    schrift.setFamily(name);
    // A font sized in pixels reports -1 points; such a value is not written back.
    if (punkte > 0) schrift.setPointSize(punkte);
}
