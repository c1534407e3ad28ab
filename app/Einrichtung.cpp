#include "app/Einrichtung.h"

#include "app/Programmteile.h"
#include "app/Programmversion.h"
#include "app/QtUebersetzungen.h"
#include "app/Rechner.h"
#include "app/WebUpdateStarten.h"
#include "app/Wertkopie.h"
#include "app/WertkopieEinsetzen.h"
#include "app/MDIForm1.h"
#include "options/OptionenGrafik.h"
#include "options/Waehrungsangaben.h"
#include "core/MandantAktivieren.h"
#include "core/Optionen.h"
#include "dialogs/Corvexa.h"
#include "framework/Fensterhilfen.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/TexteSymbolleiste.h"
#include "framework/Titelhinweis.h"
#include "framework/datsuche.h"
#include "entry/Buchungsbeleg.h"
#include "entry/Buchungsmaske.h"
#include "journal/BuchungsTabelle.h"
#include "journal/BuchungsTabellenHaken.h"
#include "entry/BuchungsHistorie.h"
#include "entry/BuchungsOptionen.h"
#include "lists/StammTabellen.h"
#include "import/ImportFremddaten.h"
#include "import/ImportKontoauszug.h"
#include "import/ImportMorbek.h"
#include "import/ImportSindra.h"
#include "import/Kontoauszugleser.h"
#include "maintenance/BuchungsPruefung.h"
#include "maintenance/BuchungsjahrWechsel.h"
#include "maintenance/Jahresarchiv.h"
#include "maintenance/Jahreswechsel.h"
#include "maintenance/MandantKopieren.h"
#include "maintenance/MandantWechselForm.h"
#include "maintenance/JournalSicherung.h"
#include "maintenance/Archivierung.h"
#include "maintenance/DatenLWEinstellen.h"
#include "maintenance/Sicherheitskonzept.h"
#include "maintenance/VariableStrukturen.h"
#include "masterdata/Planzahlen.h"
#include "masterdata/StammMaske.h"
#include "posting/Buchungsjahr.h"
#include "posting/Kontenwerte.h"
#include "posting/Reorganisation.h"
#include "posting/UStKuerzel.h"
#include "reports/Grafik1.h"
#include "reports/GrafikAufruf.h"
#include "reports/GrafikDienste.h"
#include "reports/GrafikEA.h"
#include "reports/DateiExport.h"
#include "reports/ReportAuswahl.h"
#include "entry/Reportaufruf.h"
#include "invoicing/EmailVersand.h"
#include "invoicing/OptionenRodezuz.h"
#include "invoicing/Rechnung.h"
#include "options/OptionenAllgemeines.h"
#include "platform/vb/Konvertierung.h"
#include "reports/Kontoblatt.h"
#include "reports/KontoblattDienste.h"
#include "reports/KontoblattEndlos.h"
#include "framework/Fensterhilfen.h"

// The start routine's theme flag (its header clashes with the mask layout's).
extern bool OberflaechenThemaAktiv;

void ProgrammteileEinrichten() {
    // Qt's own dialogs speak German as the program's do.
    QtUebersetzungenLaden();
    // The search dialog of the working windows, and the F6 value going
    // straight into the field (never through the clipboard).
    DatsucheInstallieren();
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
    // The web update needs the library Corvexa; without it command 43 stays off.
    if (objekte::BibliothekVorhanden(corvexa::Bibliothek))
        ProgrammroutineEintragen(QStringLiteral("WebUpdateStarten"), [](int16_t) { WebUpdateStarten(); });
    // Backup and restore (commands 37, 38 and the backup at program end) need it too.
    if (objekte::BibliothekVorhanden(corvexa::Bibliothek))
        SicherungsroutineEintragen([](const Sicherungsauftrag& auftrag) -> QStringList {
            auto sichern = corvexa::Erzeugen<corvexa::Sichern>(QStringLiteral("Sichern"));
            if (!sichern) return {};
            sichern->Daten(auftrag);
            return sichern->ErsetzteDateien();
        });
    // The plan figures of the year after the booking year the command passes.
    ProgrammroutineEintragen(QStringLiteral("Planzahlen"), [](int16_t jahr) {
        Planzahlen fenster(Hauptfenster());
        fenster.Produkttitel = Produktname();
        fenster.Daten(Optionen().ProgrammSchrift, jahr);
        fenster.ZeigenModal();
    });

    // The bank-statement import, modal; a new window per command.
    KontoauszugleserEinrichten();
    ProgrammroutineEintragen(QStringLiteral("ImportKontoauszug"), [](int16_t) {
        ImportKontoauszug fenster(Hauptfenster());
        fenster.ZeigenModal();
    });
    // The imports from another client, a chart or Morbek, and of Sindra's cash sales.
    ProgrammroutineEintragen(QStringLiteral("ImportMorbek"), [](int16_t) {
        ImportMorbek fenster(Hauptfenster());
        fenster.ZeigenModal();
    });
    ProgrammroutineEintragen(QStringLiteral("ImportSindra"), [](int16_t) {
        ImportSindra fenster(Hauptfenster());
        fenster.ZeigenModal();
    });

    // The foreign-data import, modal; a new window per command.
    ProgrammroutineEintragen(QStringLiteral("ImportFremddaten"), [](int16_t) {
        ImportFremddaten fenster(Hauptfenster());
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

    // The booking check, one modeless instance.
    FensterfabrikEintragen(QStringLiteral("BuchungsPrüfung"), [](int16_t) -> ui::Arbeitsfenster* { return BuchungsPrüfung::Instanz(); });

    // The invoice window, one instance; the master-data history shows a
    // chosen invoice in it.
    FensterfabrikEintragen(QStringLiteral("Rechnung"), [](int16_t) -> ui::Arbeitsfenster* { return Rechnung::Instanz(); });
    RechnungSuchNrZeigen = [](const vb::Variant& rgNr) {
        MDIForm1* h = Hauptfenster();
        if (!h || rgNr.istNull() || rgNr.istEmpty()) return;
        int32_t nr = 0;
        vb::FehlerUebergehen([&] { nr = vb::CLng(rgNr); });
        Rechnung* r = Rechnung::Instanz();
        h->ArbeitsfensterZeigen(r);
        r->SuchNr(nr);
    };
    RechnungFuerKundeZeigen = [](int32_t kdNr) {
        MDIForm1* h = Hauptfenster();
        if (!h) return;
        Rechnung* r = Rechnung::Instanz();
        h->ArbeitsfensterZeigen(r);
        r->KundenNr(kdNr);
    };
    // The e-mail window of the customer mask, the customer list and the invoice window.
    EmailVersandEinrichten();
    RechnungOptionenZeigen = [](Rechnung& fenster) {
        OptionenRodezuz optionen(&fenster);
        optionen.ZeigenModal();
    };
    // The invoice's customer in the customer mask.
    RechnungKundeZeigen = [](int32_t kdNr) {
        MDIForm1* h = Hauptfenster();
        if (!h) return;
        h->StammdatenLaden(2001, QStringLiteral("Kunden"), 74);
        for (int i = 0; i < ui::Fensterliste::Anzahl(); ++i)
            if (auto* s = dynamic_cast<StammMaske*>(ui::Fensterliste::Fenster(i));
                s && s->Caption().contains(QStringLiteral("Kunden"), Qt::CaseInsensitive)) {
                s->KundenNr(kdNr);
                break;
            }
    };

    // The main window's pop-up menu and the calculator for every working window.
    PopupAuswahlZeigen = [](const QStringList& eintraege, bool stil, QWidget* fenster, const QString& titel, int x,
                            int y) -> int16_t {
        MDIForm1* h = Hauptfenster();
        return h ? h->PopupAuswahl(eintraege, stil, fenster, titel, x, y) : int16_t(0);
    };
    RechnerAufrufen = [](bool uebernahme) { RechnerZeigen(uebernahme); };
    // The status band and toolbar font for the general options.
    StatusleisteSichtbar = [] {
        MDIForm1* h = Hauptfenster();
        const ui::Band* msb = h ? h->ActiveBar21->BandNamens(QStringLiteral("msb")) : nullptr;
        return msb && msb->Visible();
    };
    StatusleisteZeigen = [](bool sichtbar) {
        MDIForm1* h = Hauptfenster();
        ui::Band* msb = h ? h->ActiveBar21->BandNamens(QStringLiteral("msb")) : nullptr;
        if (!msb) return;
        msb->setVisible(sichtbar);
        if (sichtbar)
            for (int i = 0; i < msb->ToolAnzahl(); ++i) msb->ToolAt(i)->setVisible(true);
        h->ActiveBar21->RecalcLayout();
    };
    SymbolleistenschriftSetzen = [](const QFont& schrift) {
        if (MDIForm1* h = Hauptfenster()) h->ActiveBar21->setFont(schrift);
    };
    MandantSuchnameText = [] {
        MDIForm1* h = Hauptfenster();
        ui::Band* msb = h ? h->ActiveBar21->BandNamens(QStringLiteral("msb")) : nullptr;
        ui::Tool* t = msb ? msb->ToolNamens(QStringLiteral("MandantSuchname")) : nullptr;
        return t ? t->Caption() : QString();
    };
    // The general options, a new window each time.
    ProgrammroutineEintragen(QStringLiteral("OptionenAllgemeines"), [](int16_t) {
        OptionenAllgemeines fenster(Hauptfenster());
        fenster.ZeigenModal();
    });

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

    // A booking behind a list row, in a new booking mask of its own.
    BuchungsmaskeZeigen = [](int32_t lfdNr) {
        MDIForm1* h = Hauptfenster();
        if (!h) return;
        auto* maske = new Buchungsmaske(h);
        maske->Daten(lfdNr);
        h->ArbeitsfensterZeigen(maske);
    };
    // The journal window's side windows: the options (locked to the journal's
    // use), the history of a booking and the voucher print.
    buchungstabelle::BuchungsOptionenZeigen = [](const QFont&) { ::BuchungsOptionenZeigen(Hauptfenster(), 1); };
    buchungstabelle::BuchungsHistorieZeigen = [](int32_t lfdNr, const QFont& schrift) {
        ::BuchungsHistorieZeigen(lfdNr, schrift, Hauptfenster());
    };
    buchungstabelle::BuchungsbelegDrucken = [](dao::Recordset& journal, QWidget* fenster, const QFont& schrift) {
        ::BuchungsbelegDrucken(journal, fenster, &schrift);
    };
    // The voucher print of the journal list's current booking.
    BuchungsbelegDruckenAufrufen = [](dao::Recordset& buchung, QWidget* fenster, const QFont& schrift) {
        BuchungsbelegDrucken(buchung, fenster, &schrift);
    };

    // The lists' export of their rows to a file, over the main window.
    DateiExportZeigen = [](ui::TDBGrid* grid, const QString& sql, bool direkt, dao::Recordset& daten, const QFont&,
                           ui::TDBGrid* liste) { DatenexportZeigen(sql, direkt, daten, grid, Hauptfenster(), liste); };
    // One report chooser for every window that prints.
    ReportAuswahlAufrufen = ReportAuswahl;
    StammReportAuswahl = ReportAuswahl;
    GrafikdiensteAktuell().ReportAuswahl = ReportAuswahl;

    // The income and expense charts, a new window per command; the value
    // chart for the master-data and list windows, a new one per call.
    FensterfabrikEintragen(QStringLiteral("GrafikEA"),
                           [](int16_t) -> ui::Arbeitsfenster* { return new GrafikEA(Hauptfenster()); });
    GrafikfensterOeffnen = [](const ui::TabellenArray& werte, const QString& speichertitel, bool mitAuswahl,
                              const QString& auswahltexte, const QString& titel) {
        MDIForm1* h = Hauptfenster();
        if (!h) return;
        auto* f = new Grafik1(h);
        f->Daten(werte, speichertitel, mitAuswahl, auswahltexte, titel);
        h->ArbeitsfensterZeigen(f);
    };
    // The master-data window's year chart goes to the same chart window; its
    // chart kind is the series-choice flag (True = -1).
    JahresgrafikZeigen = [](const Grafiktabelle& tabelle, const QString& titel, int16_t art, const QString& reihen,
                            const QString& text) {
        if (!GrafikfensterOeffnen || tabelle.empty()) return;
        ui::TabellenArray werte(0, long(tabelle.size()) - 1, 0, long(tabelle.front().size()) - 1);
        for (size_t z = 0; z < tabelle.size(); ++z)
            for (size_t s = 0; s < tabelle[z].size(); ++s) werte.SetValue(long(z), long(s), tabelle[z][s]);
        GrafikfensterOeffnen(werte, titel, art != 0, reihen, text);
    };
    GrafikdiensteAktuell().Statustext = [] {
        MDIForm1* h = Hauptfenster();
        return h ? h->Hilfe() : QString();
    };

    // The account sheet (0) and the cash book (1), one window per mode; the
    // single-account sheet for the master-data and list windows, a new one
    // per call. The booking mask opens a booking of the sheet in a window of
    // its own.
    FensterfabrikEintragen(QStringLiteral("Kontoblatt"), [](int16_t art) -> ui::Arbeitsfenster* {
        auto* f = new Kontoblatt(Hauptfenster());
        f->KassenBuchAusgabe(art == 1);
        return f;
    });
    KontoblattZeigen = [](const QString& kontoNr, int16_t jahr) {
        MDIForm1* h = Hauptfenster();
        if (!h) return;
        auto* f = new Kontoblatt(h);
        f->KassenBuchAusgabe(false);
        f->SuchAngaben(kontoNr, jahr);
        h->ArbeitsfensterZeigen(f);
    };
    KontoblattDienste& kb = KontoblattDiensteAktuell();
    kb.BuchungZeigen = BuchungsmaskeZeigen;
    kb.ReportAuswahl = ReportAuswahl;
    kb.EndlosAufbereiten = [](dao::Recordset& konten, ui::TDBGrid& grid, ui::TabellenArray& tabelle, bool nurAuswahl,
                              const std::vector<dao::Lesezeichen>& lesezeichen, bool nurBebuchte, bool monatssummen) {
        std::vector<dao::Lesezeichen> l = lesezeichen;
        KontoblattEndlosAufbereiten(konten, grid, tabelle, nurAuswahl, l, nurBebuchte, monatssummen);
    };
    kb.DateiExport = [](const QString& sql, bool direkt, dao::Recordset klon, QWidget* fenster) {
        DatenexportZeigen(sql, direkt, klon, nullptr, fenster);
    };
    kb.Belegdruck = [](dao::Recordset& buchungen, QWidget* fenster, const QFont& schrift) {
        BuchungsbelegDrucken(buchungen, fenster, &schrift);
    };

    // The exchange rates, a new window each time; the charts' options window.
    ProgrammroutineEintragen(QStringLiteral("Währungsangaben"), [](int16_t) {
        MDIForm1* h = Hauptfenster();
        Währungsangaben fenster(h);
        fenster.OberflaechenThemaAktiv = OberflaechenThemaAktiv;
        if (h && h->ActiveBar21)
            if (ui::Band* msb = h->ActiveBar21->BandNamens(QStringLiteral("msb")))
                if (ui::Tool* t = msb->ToolNamens(QStringLiteral("MandantSuchname"))) fenster.Suchname = t->Caption().trimmed();
        fenster.ZeigenModal();
    });
    GrafikdiensteAktuell().OptionenZeigen = [](Grafikvorgaben& v) { return GrafikoptionenBearbeiten(v, Hauptfenster()); };

    BandroutineEintragen(QStringLiteral("TexteSymbolleiste"), [](ui::Band& band) {
        TexteSymbolleiste dialog(Hauptfenster());
        dialog.Datenband(&band);
        dialog.ZeigenModal();
    });

    // The client list in its three modes; a new client's own data opens in
    // the master-data window.
    ProgrammroutineEintragen(QStringLiteral("MandantWechselForm"),
                             [](int16_t modus) { MandantWechselFormZeigen(modus, Hauptfenster()); });
    // The journal backup (1) and restore (0).
    ProgrammroutineEintragen(QStringLiteral("JournalSicherung"),
                             [](int16_t sichern) { JournalSicherungZeigen(sichern != 0, Hauptfenster()); });
    ProgrammroutineEintragen(QStringLiteral("Sicherheitskonzept"), [](int16_t) { SicherheitskonzeptZeigen(Hauptfenster()); });
    // The data-folder window, from its command and from framework's dialog hook.
    ProgrammroutineEintragen(QStringLiteral("DatenlaufwerkDialog"), [](int16_t) { DatenLWEinstellenZeigen(Hauptfenster()); });
    DatenordnerDialogZeigen = [] { DatenLWEinstellenZeigen(Hauptfenster()); };
    ProgrammroutineEintragen(QStringLiteral("Archivierung"),
                             [](int16_t) { ArchivierungZeigen(Hauptfenster(), Produktname()); });
    ProgrammroutineEintragen(QStringLiteral("VariableStrukturen"), [](int16_t) { VariableStrukturenZeigen(Hauptfenster()); });
    ProgrammroutineEintragen(QStringLiteral("MandantKopieren"), [](int16_t) { MandantKopieren(); });
    // The year change, from the command and from the status band's year; a
    // raise writes the old year's archive when asked.
    ProgrammroutineEintragen(QStringLiteral("BuchungsjahrWechsel"), [](int16_t) { BuchungsjahrWechselZeigen(Hauptfenster()); });
    JahresarchivroutineSetzen(JahresarchivErstellen);
    MandantendatenZeigen = [] {
        if (MDIForm1* h = Hauptfenster()) h->StammdatenLaden(107, QStringLiteral("Mandant"), 25);
    };
}
