// The page "Hauptwährung" of the window "Währungsangaben": the choice of a
// new main currency, its check and the changeover.

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

#include "button/QXXPButton.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "options/Hauptwaehrungsumstellung.h"
#include "options/Waehrungsangaben.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"

void Währungsangaben::WährungenLaden() {
    MandantZustand& m = AktiverMandant();
    ListeGeladen = false;
    Combo1->clear();
    // Emptied before reading, so that a failed read leaves no rates behind from an earlier load.
    // The choice is then built from an empty table.
    Kurstabelle = {};
    vb::FehlerUebergehen([&] { Kurstabelle = KurstabelleLesen(m.MandantDatenbank); });
    // The decimals travel as item data; Combo1_Click puts them into the field for the new
    // currency.
    for (const Waehrungswahl& w : WaehrungswahlBilden(Kurstabelle, m.Hauptwährung))
        Combo1->addItem(w.Code, int(w.Nachkommastellen));
    Combo1->setCurrentIndex(-1);
    Command1[1]->setEnabled(false);
    ListeGeladen = true;
}

// The check and the changeover run without returning to the event loop, so the panel has to be
// repainted directly or it would stand still. A new caption forces a repaint, while mere progress
// is held to the 100 ms: calls after 30 and 60 ms only set the fill, the one after 110 ms paints
// again.
void Währungsangaben::statusZeigen(const QString& caption, int fuellung, bool sofort) {
    if (VSElastic2->Caption() != caption) {
        VSElastic2->setCaption(caption);
        sofort = true;
    }
    VSElastic2->setFloodPercent(fuellung);
    if (sofort || !m_gemalt.isValid() || m_gemalt.elapsed() >= 100) {
        VSElastic2->repaint();
        m_gemalt.restart();
    }
}

void Währungsangaben::Combo1_Click() {
    if (!ListeGeladen) return;
    MandantZustand& m = AktiverMandant();
    // Taken back before anything is checked, so no early return leaves the button enabled from the
    // currency chosen before.
    Command1[1]->setEnabled(false);
    Text1->clear();
    VSElastic2->setVisible(true);
    const int i = Combo1->currentIndex();
    // Without a selected entry, as after a refill, the check runs for the currency remembered in
    // m_wahl.
    if (i >= 0) {
        m_wahl = Combo1->itemText(i);
        TDBNumber1[1]->setValue(vb::Variant(double(Combo1->itemData(i).toInt())));
    }
    // Both sides go through Waehrungsschluessel, so the keys are compared and not the raw texts.
    // For the present main currency there is nothing to check, and its own decimals are shown.
    if (Waehrungsschluessel(m_wahl) == Waehrungsschluessel(m.Hauptwährung)) {
        TDBNumber1[1]->setValue(TDBNumber1[0]->Value());
        statusZeigen(QStringLiteral("Diese Währung ist bereits als Hauptwährung eingestellt."), VSElastic2->FloodPercent(),
                     true);
        return;
    }

    Kurspruefung pruefung;
    // A failed read leaves the list of pairs empty, and then no rate would be missing either. This
    // flag keeps 0 pairs from a failed read apart from a check that really found nothing missing.
    bool gelesen = false;
    vb::FehlerUebergehen([&] {
        pruefung = KurspruefungLesen(m.MandantDatenbank, m_wahl, m.Hauptwährung, vb::Date());
        gelesen = true;
    });
    const QString caption = QStringLiteral("Prüfung Wechselkurse für ") + QString::number(pruefung.paare.size()) +
                            QStringLiteral(" Buchungen...");
    statusZeigen(caption, 0, true);
    Sanduhr(true);
    const std::vector<Pruefpaar> fehlend =
        FehlendeKurse(Kurstabelle, pruefung, m_wahl, [&](int fuellung) { statusZeigen(caption, fuellung, false); });
    Sanduhr(false);
    // Only a check that read every pair enables the changeover.
    if (gelesen && fehlend.empty()) {
        statusZeigen(QStringLiteral("Status: OK  Währung kann jetzt umgestellt werden!"), VSElastic2->FloodPercent(), true);
        Command1[1]->setEnabled(true);
    } else {
        statusZeigen(QStringLiteral("Status: Fehler  Währung kann noch nicht umgestellt werden!"),
                     VSElastic2->FloodPercent(), true);
        Text1->setPlainText(Pruefbericht(m_wahl, fehlend));
    }
    // Empties the bar but keeps the caption, so the result stays readable.
    statusZeigen(VSElastic2->Caption(), 0, true);
}

void Währungsangaben::HauptwährungUmstellen() {
    MandantZustand& m = AktiverMandant();
    const int i = Combo1->currentIndex();
    const QString neu = i >= 0 ? Combo1->itemText(i) : m_wahl;
    TDBNumber1[1]->Uebernehmen();
    const double nk = TDBNumber1[1]->ValueDouble();
    // Values from -1 to 4 are accepted and cut to a whole number, so 2.7 becomes 2; anything
    // outside, such as 7, becomes -1.
    const int16_t nachkomma = nk >= -1 && nk <= 4 ? int16_t(nk) : int16_t(-1);
    // The grid shows the rows as the file now has them.
    const auto neuZeigen = [&] {
        vb::FehlerUebergehen([&] {
            TDBGrid1->HoldFields();
            Data1->Refresh();
        });
        statusZeigen(VSElastic2->Caption(), 0, true);
    };
    // The success is shown while the client is still held alone.
    const bool umgestellt = HauptwaehrungUmstellen(
        neu, nachkomma, [this](const QString& caption, int fuellung, bool sofort) { statusZeigen(caption, fuellung, sofort); },
        [&] {
            neuZeigen();
            TDBNumber1[0]->setValue(vb::Variant(double(m.HauptwährungNachkomma)));
            Mh3dLabel1->setText(m.Hauptwährung.trimmed());
            TDBNumber1[1]->setValue(TDBNumber1[0]->Value());
            Meldung(QStringLiteral("Die neue Hauptwährung wurde eingestellt!"), knopf::vbOKOnly);
        });
    // After a failure only the grid is read again; the choice and the decimals entered stay as
    // they are.
    if (!umgestellt) {
        neuZeigen();
        return;
    }
    // The refill leaves the choice without a selection, so Combo1_Click works from m_wahl, which
    // must hold the new currency by then. WährungenLaden has to come first, since the check needs
    // the fresh Kurstabelle and ListeGeladen set.
    m_wahl = neu;
    WährungenLaden();
    Combo1_Click();
    Command1[0]->setFocus(Qt::OtherFocusReason);
}
