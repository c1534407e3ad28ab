// The end of the program: the main window's unload, however the program
// ends (closed by the user, after a failed start, for the updater).
#include <QFileInfo>

#include "app/Datensicherung.h"
#include "app/MDIForm1.h"
#include "app/Programmoptionen.h"
#include "app/Programmteile.h"
#include "app/Programmversion.h"
#include "core/Mandant.h"
#include "core/MandantSchliessen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/Masse.h"

void MDIForm1::MDIForm_Unload() {
    if (m_entladen) return;
    m_entladen = true;
    // After a start that found no client the INI file stays as it was, so
    // that the next start is again a first start.
    // After a restore of the settings the restored files stay as they are.
    const bool schreiben = !m_einstellungenZurueckgesichert;
    if (!StartAbgebrochen) {
        MandantSchliessen();
        if (schreiben) {
            // One rewrite of the INI file for all of it: all keys or none.
            const ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"));
            ProgrammendeEinstellungenSchreiben(fensterzustand(), msb ? msb->Visible() : true);
        }
    }
    if (schreiben) {
        ActiveBar21->AenderungenSpeichern(LayoutdateiAenderungen());
        ActiveBar21->LayoutSpeichern(LayoutdateiGanz());
    }
    report::JobSchliessen(ReportJob);
    ReportJob = 0;
    if (schreiben) datensicherungAmEnde();
}

bool EinstellungenErsetzt(const QStringList& ersetzt) {
    for (const QString& pfad : ersetzt) {
        if (QFileInfo(pfad) == QFileInfo(IniDateipfad())) return true;
        const QString endung = QFileInfo(pfad).suffix();
        if (endung.compare(QLatin1String("cb2"), Qt::CaseInsensitive) == 0 ||
            endung.compare(QLatin1String("chg"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

Hauptfensterzustand MDIForm1::fensterzustand() const {
    Hauptfensterzustand z;
    if (isMinimized()) {
        z.zustand = 1;
    } else if (isMaximized() || isFullScreen()) {
        z.zustand = 2;
    }
    // The placement as the start applies it again: the position of the
    // frame and the size of the window.
    z.oben = ui::PixelZuTwipsY(y());
    z.links = ui::PixelZuTwipsX(x());
    z.hoehe = ui::PixelZuTwipsY(height());
    z.breite = ui::PixelZuTwipsX(width());
    return z;
}

void MDIForm1::datensicherungAmEnde() {
    if (!Optionen().AutoSichernProgEnde || StartAbgebrochen) return;
    // Without the backup library there is nothing to ask.
    Sicherungsroutine sichern = SicherungsroutineVon();
    if (!sichern) return;
    if (!AlleFensterSchliessen(37)) return;
    SicherungsoptionenSchreiben(Hauptversion());
    sichern(SicherungsauftragBauen(*this, true));
}
