/*
 * Holds the hooks through which the chart windows reach options, report chooser, report output and
 * status line, and the commands built on them. A command whose hook is empty returns without doing
 * anything. Printing hands the charts over as picture handles, which live from the chooser's
 * answer until the output has run, and starts afresh for each repetition.
 */
#include "reports/GrafikDienste.h"

#include <QDate>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/Hauptfensterdienste.h"
#include "platform/chart/Diagramm.h"
#include "platform/report/Wert.h"
#include "platform/ui/Befehlsleiste.h"
#include "reports/GrafikAufruf.h"
#include "reports/GrafikDarstellung.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportDaten.h"
#include "reports/ReportVariablen.h"

Grafikaufruf GrafikfensterOeffnen;

// One instance for the whole program, created on the first call with only ReportAusgeben filled.
// It is returned by reference, so hooks assigned through it apply to later calls.
Grafikdienste& GrafikdiensteAktuell() {
    static Grafikdienste d = [] {
        Grafikdienste g;
        g.ReportAusgeben = ::ReportAusgeben;
        return g;
    }();
    return d;
}

void GrafikDrucken(const QString& Kategorie, QWidget* Fenster, const QFont& Schrift,
                   const std::vector<ui::Diagramm*>& Diagramme) {
    Grafikdienste& g = GrafikdiensteAktuell();
    if (!g.ReportAuswahl || !g.ReportAusgeben) return;
    ReportEinstellungen& re = ReportEinstellung;
    do {
        // Reset on each pass, because ReportEinstellung is shared state and may still hold the
        // values of an earlier choice.
        re.KontoblattModus = false;
        re.AlleTypen = false;
        re.VorgabeTyp = projekttyp::Karte;
        bool abbruch = false;
        g.ReportAuswahl(Kategorie, abbruch, Schrift);
        if (abbruch) break;

        ReportVariablen variablen(1);
        std::vector<int32_t> bilder;
        for (size_t i = 0; i < Diagramme.size(); ++i) {
            Grafikschritt([&] {
                const int32_t h = report::BildHandleAnlegen(Diagramme[i]->Bild());
                // Noted before the variable is appended, so the handle is released below even if
                // appending fails. A chart that fails leaves a gap in the numbering: without the
                // second, Grafik1, Grafik3 and Grafik4 remain.
                bilder.push_back(h);
                const QString name = QStringLiteral("GrafikAllgemein.Grafik") +
                                     (Diagramme.size() > 1 ? QString::number(i + 1) : QString());
                VariableAnhaengen(variablen, name, vb::Variant(h), int32_t(report::TypBild));
            });
        }
        // The date travels as a count of days from 30 December 1899; 1 January 2000 is 36526.
        VariableAnhaengen(variablen, QStringLiteral("Allgemeines.AusgabeReportDatum"),
                          vb::Variant(ReportTageszahl(double(float(QDate(1899, 12, 30).daysTo(AusgabeReportDatum))))),
                          int32_t(report::TypDatum));
        Grafikschritt([&] {
            MandantZustand& m = AktiverMandant();
            dao::Recordset rs = m.MandantDatenbank.OpenRecordset(
                QStringLiteral("SELECT * FROM Mandant WHERE MandantNr = ") + QString::number(m.AktiveMandantNr),
                dao::dbOpenDynaset, dao::dbReadOnly);
            bool nurAuswahl = false;
            std::vector<dao::Lesezeichen> lesezeichen(1);
            QString sortierungen;
            g.ReportAusgeben(rs, re.ProjektTyp, nurAuswahl, lesezeichen, re.Wiederholen, re.Reportdatei, re.Ausgabeziel,
                             variablen, re.Kopien, Fenster, nullptr, sortierungen);
            if (rs.istOffen()) rs.Close();
        });
        // Stands outside the guarded step, so the pictures are also released when the output
        // throws.
        for (int32_t h : bilder) report::BildHandleFreigeben(h);
    } while (re.Wiederholen);
    Hilfetext(QString());
}

bool GrafikOptionenAendern(Grafikvorgaben& v) {
    Grafikdienste& g = GrafikdiensteAktuell();
    if (!g.OptionenZeigen) return false;
    // The dialog works on a copy; cancelling or an exception leaves v untouched.
    Grafikvorgaben neu = v;
    bool bestaetigt = false;
    Grafikschritt([&] { bestaetigt = g.OptionenZeigen(neu); });
    if (bestaetigt) v = neu;
    return bestaetigt;
}

void GrafikKontextmenue(QWidget* Fenster, ui::Befehlsleiste* Leiste, const std::function<void()>& Drucken) {
    if (!PopupAuswahlZeigen || !Leiste) return;
    ui::Band* band = Leiste->BandNamens(QStringLiteral("mitb"));
    const bool versteckt = band && !band->Visible();
    const QStringList eintraege = {QStringLiteral("Drucken;Drucken"),
                                   QStringLiteral("Symbolleiste ausblenden;;;") + (versteckt ? u'1' : u'0'), QString(),
                                   QStringLiteral("Abbruch;Ende")};
    // The result counts entries from 1, so 1 prints and 2 switches the band. The empty entry and
    // the cancel entry match neither branch.
    const int16_t wahl = PopupAuswahlZeigen(eintraege, true, Fenster, QString(), 0, 0);
    if (wahl == 1 && Drucken) Drucken();
    else if (wahl == 2 && band) {
        band->setVisible(!band->Visible());
        Leiste->RecalcLayout();
    }
}
