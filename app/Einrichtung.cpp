#include "app/Einrichtung.h"

#include "app/Programmteile.h"
#include "app/Programmversion.h"
#include "app/Rechner.h"
#include "app/Wertkopie.h"
#include "app/WertkopieEinsetzen.h"
#include "app/MDIForm1.h"
#include "core/MandantAktivieren.h"
#include "core/Optionen.h"
#include "dialogs/Corvexa.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/TexteSymbolleiste.h"
#include "framework/Titelhinweis.h"
#include "framework/datsuche.h"
#include "entry/Buchungsmaske.h"
#include "journal/BuchungsTabelle.h"
#include "lists/StammTabellen.h"
#include "masterdata/Planzahlen.h"
#include "masterdata/StammMaske.h"
#include "posting/Buchungsjahr.h"
#include "posting/Kontenwerte.h"
#include "posting/Reorganisation.h"
#include "posting/UStKuerzel.h"
#include "reports/DateiExport.h"

void ProgrammteileEinrichten() {
    // The search dialog of the working windows, and the F6 value going
    // straight into the field (never through the clipboard).
    DatsucheInstallieren();
    // The lists' export of their data to a file.
    DatenexportAufruf = DatenexportZeigen;
    WertEinsetzen = [](QWidget* feld, const QString& wert) { FeldwertEinsetzen(feld, wert, true); };
    // The value list of F6 in the working windows.
    WertlisteZeigen = [](dao::Recordset& werte, const QFont& schrift) -> std::optional<QString> {
        F6Kopie liste(Hauptfenster());
        liste.SucheperClipboard(true);
        liste.Daten(werte);
        liste.Schrift(schrift);
        liste.ZeigenModal();
        if (!liste.Gewaehlt) return std::nullopt;
        return liste.Wert;
    };

    // What the client activation and compacting run of the posting layer.
    Mandantendienste& d = MandantendiensteSetzen();
    d.UStKuerzelLaden = [](bool schreiben) {
        if (!schreiben) UStKuerzelLaden();
    };
    d.KontenwerteErgaenzen = [](int16_t jahr) { KontenwerteErgaenzen(jahr); };
    d.JournalBereinigen = [] { JournalBereinigen(); };

    // The active booking year only, after a question.
    ProgrammroutineEintragen(QStringLiteral("Buchungsreorganisation"),
                             [](int16_t) { Buchungsreorganisation(true, false); });
    ProgrammroutineEintragen(QStringLiteral("BuchungsjahrLoeschen"), [](int16_t) { BuchungsjahrLoeschen(); });
    // The plan figures of the year after the booking year the command passes.
    ProgrammroutineEintragen(QStringLiteral("Planzahlen"), [](int16_t jahr) {
        Planzahlen fenster(Hauptfenster());
        fenster.Produkttitel = Produktname();
        fenster.Daten(Optionen().ProgrammSchrift, jahr);
        fenster.ZeigenModal();
    });

    // The journal window, one instance at a time.
    FensterfabrikEintragen(QStringLiteral("Buchungsmaske"), [](int16_t) -> ui::Arbeitsfenster* { return Buchungsmaske::Standard(); });
    FensterfabrikEintragen(QStringLiteral("BuchungsTabelle"), [](int16_t) -> ui::Arbeitsfenster* { return BuchungsTabelle::Instanz(); });
    // The one master-data window, for each of its seven kinds.
    FensterfabrikEintragen(QStringLiteral("StammMaske"), [](int16_t art) -> ui::Arbeitsfenster* {
        auto* fenster = new StammMaske;
        fenster->Daten(art);
        return fenster;
    });

    // The main window's pop-up menu and the calculator for every working window.
    PopupAuswahlZeigen = [](const QStringList& eintraege, bool stil, QWidget* fenster, const QString& titel, int x,
                            int y) -> int16_t {
        MDIForm1* h = Hauptfenster();
        return h ? h->PopupAuswahl(eintraege, stil, fenster, titel, x, y) : int16_t(0);
    };
    RechnerAufrufen = [](bool uebernahme) { RechnerZeigen(uebernahme); };

    // Titled hints through Corvexa's tooltip; its tip window goes with the
    // object, so the object lives as long as the control. Without the
    // library the control has no hint.
    TitelhinweisZeigen = [](QWidget* steuerelement, const QString& text, const QString& titel, int symbol) {
        if (!steuerelement) return;
        std::shared_ptr<corvexa::clsTooltip> tip = corvexa::Erzeugen<corvexa::clsTooltip>(QStringLiteral("clsTooltip"));
        if (!tip) return;
        tip->DisplayTooltip(steuerelement, text, titel, symbol);
        QObject::connect(steuerelement, &QObject::destroyed, [tip]() mutable { tip.reset(); });
    };

    // The list window, a new one for every list command.
    FensterfabrikEintragen(QStringLiteral("StammTabellen"), [](int16_t art) -> ui::Arbeitsfenster* {
        auto* f = new StammTabellen(Hauptfenster());
        f->Daten(art);
        return f;
    });

    BandroutineEintragen(QStringLiteral("TexteSymbolleiste"), [](ui::Band& band) {
        TexteSymbolleiste dialog(Hauptfenster());
        dialog.Datenband(&band);
        dialog.ZeigenModal();
    });
}
