// The selection panel of the list window, set up once per kind while the
// window loads: combos and their items, ranges, check boxes, option set,
// date fields, renumbering fields, the period and the help context.
#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QDate>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Zeitraum.h"
#include "framework/Eingabefelder.h"
#include "framework/GridAllgemein.h"
#include "lists/StammTabellen.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Belegnummernkreise.h"

namespace {

// Prepares the selection panel of the list window for the kind of list being shown.
// panelEinrichten puts the controls into a common starting state and then adapts them in one
// switch branch per kind, using small helpers for period lists, date fields, renumbering fields
// and the array grid. The order of the combo items is part of the contract, because other code
// works with the index: the position stands for a period or a grouping. Starting values come from
// the active client and from stored settings.
int hilfekontext(int16_t art) {
    switch (art) {
    case 401: return 285;
    case 402: return 290;
    case 404: return 215;
    case 706: return 235;
    case 709: return 245;
    case 801: return 135;
    case 802: return 120;
    case 911: return 220;
    case 912: return 250;
    case 3100: return 2130;
    case 3200: return 2120;
    case 3300: return 2140;
    case 3400: return 2150;
    case 7002: return 222;
    default: return 0;
    }
}

// Appends without clearing, so an "Alle" or "(Ohne)" added before keeps index 0. The texts are
// read as UTF-8 because of the umlauts.
void fuellen(QComboBox* c, std::initializer_list<const char*> eintraege) {
    for (const char* e : eintraege) c->addItem(QString::fromUtf8(e));
}

void waehlen(QComboBox* c, int index) {
    // an index beyond the items leaves the combo without a selection
    c->setCurrentIndex(index >= 0 && index < c->count() ? index : -1);
}

}  // namespace

// The defaults come first: both combos hold "Alle", the date fields are hidden and Null, and the
// number range asks for accounts. A branch only states what differs, so a kind without a branch
// keeps the defaults. Branches that need other first items clear the combo themselves.
void StammTabellen::panelEinrichten() {
    using namespace listenart;
    const int16_t art = liste.Listenart;
    for (QComboBox* c : Combo1) {
        c->clear();
        c->addItem(QStringLiteral("Alle"));
        c->setCurrentIndex(0);
    }
    for (ui::Datumsfeld* d : VonBisDatum) {
        d->hide();
        // Null and not a date, so that a kind without date fields carries no leftover range.
        d->setValue(vb::Variant::Null());
    }
    ui::TagSetzen(NrVonBis, QStringLiteral("\\2&Von - Bis KontoNr"));
    Mh3dCheck1[0]->setTag(QStringLiteral("|KontenauswertungNullkonten"));
    AuswahlfelderSetzen(liste);
    HelpContextID = hilfekontext(art);
    // Adds the kind to the tag, which keeps the check box of one kind distinct from that of
    // another, and makes the box visible.
    auto nullkonten = [&] {
        Mh3dCheck1[0]->setTag(QStringLiteral("|KontenauswertungNullkonten") + QString::number(art));
        Mh3dCheck1[0]->show();
    };
    auto caption = [&](QWidget* w, const char* text) { ui::TagSetzen(w, QStringLiteral("\\2") + QString::fromUtf8(text)); };
    const MandantZustand& m = AktiverMandant();

    switch (art) {
    case Kontenplan:
        fuellen(Combo1[0], {"Bestand", "Aufwand", "Erlös", "Vorsteuer", "Mehrwertsteuer", "Sonstiges"});
        caption(Combo1[0], "&Kontoart");
        Combo1[0]->setToolTip(QStringLiteral("Kontoart auswählen"));
        Combo1[1]->hide();
        break;
    case Summensaldenliste:
        auswertungszeitraum();
        nullkonten();
        break;
    case Vorlagenliste:
        caption(NrVonBis, "&Von - Bis VorlagenNr");
        fuellen(Combo1[0], {"Einnahmen", "Ausgaben", "Dauerbuchung"});
        fuellen(Combo1[1], {"Brutto-Betrag > 0", "Mit USt-Konto", "Ohne USt-Konto"});
        break;
    case Journalliste:
    case Hochzaehlautomatik:
        caption(NrVonBis, "&Von - Bis BelegNr");
        // Called before the begin and end of the period are read, so that the two date fields
        // receive the range of the current booking year.
        JahreszeitraumSetzen(m.AktuellesBuchungsjahr);
        VonBisDatum[0]->setValue(vb::Variant::Datum(AktiverMandant().ZeitraumBeginn));
        VonBisDatum[1]->setValue(vb::Variant::Datum(AktiverMandant().ZeitraumEnde));
        datumsfelder();
        periodenliste();
        if (art == Journalliste) {
            Combo1[1]->clear();
            // Index 0 means no grouping. drucken relies on that when it decides on the report
            // types of the journal.
            Combo1[1]->addItem(QStringLiteral("(Ohne)"));
            caption(Combo1[1], "Gruppierung / &Kostenstelle");
            fuellen(Combo1[1], {"Kostenstelle, Konto, Monat", "Kostenstelle, Konto", "Kostenstelle, Monat",
                                "Konto, Kostenstelle", "Sortierung Kostenstelle", "Sortierung Kostenstelle, Konto"});
            Combo1[1]->setToolTip(QStringLiteral("Gruppierungsoptionen auswählen"));
            Combo1[1]->setCurrentIndex(0);
        } else {
            Combo1[1]->hide();
            SelektivDruck->hide();
            hochzaehlfelder();
        }
        break;
    case Budget:
    case Prognose: {
        arraygrid();
        auswertungszeitraum();
        ui::Optionsgruppe* o = SSDBOptSet1[0];
        // The position of an option is its value; 0 selects all accounts.
        o->setOptionen({QStringLiteral("Alle Konten"), QStringLiteral("nur Erlös"), QStringLiteral("nur Aufwand")});
        o->setValue(0);
        o->setTag(QStringLiteral("\\2&Auswertung nach welcher Kontoart:|KontenlistenKontoart"));
        o->setToolTip(QStringLiteral("Einstellung der Kontoart"));
        o->show();
        nullkonten();
        if (art == Budget) {
            auto* k = kontrollkaestchenAnlegen(QStringLiteral("2-Jahresvergleich"));
            k->setTag(QStringLiteral("|BudgetJahresgleich709"));
            k->setToolTip(QStringLiteral("Budget als 2-Jahresvergleich durchführen"));
            // Becomes index 1 of the check boxes, behind the one that exists for every kind.
            Mh3dCheck1.push_back(k);
            k->show();
            // The box is placed into the layout of an existing panel cell, behind its first
            // widget. If that cell holds no box layout, the check box is not inserted there.
            if (QLayoutItem* it = m_panel->itemAtPosition(0, 6)) {
                if (auto* box = qobject_cast<QBoxLayout*>(it->layout())) box->insertWidget(1, k);
            }
        } else {
            // The stored number of years is a text; without a stored value "1" is used.
            AnzJahre->setValue(vb::Variant(int16_t(vb::Val(vb::Variant(EinstellungLesen(QStringLiteral("PrognoseJahre"), QStringLiteral("1")))))));
            AnzJahre->show();
        }
        break;
    }
    case Dauerbuchungen:
        JahreszeitraumSetzen(m.AktuellesBuchungsjahr);
        VonBisDatum[0]->setValue(vb::Variant::Datum(AktiverMandant().ZeitraumBeginn));
        VonBisDatum[1]->setValue(vb::Variant::Datum(AktiverMandant().ZeitraumEnde));
        // Only the recurring entries limit the date fields to the booking year; the other kinds
        // accept dates outside it.
        for (ui::Datumsfeld* d : VonBisDatum) {
            d->setMinDate(AktiverMandant().ZeitraumBeginn);
            d->setMaxDate(AktiverMandant().ZeitraumEnde);
        }
        datumsfelder();
        hochzaehlfelder();
        periodenliste();
        NrSuchvorlage->hide();
        Command1->show();
        caption(NrVonBis, "&Von - Bis VorlagenNr");
        Combo1[1]->hide();
        arraygrid();
        break;
    case Sammelbeleg:
        auswertungszeitraum();
        caption(NrVonBis, "&Von - Bis Gegenkonto");
        Combo1[1]->hide();
        break;
    case Buchungshistorie:
        Combo1[1]->hide();
        NrVonBis->hide();
        SelektivDruck->hide();
        // "Alle" is removed because the two histories are alternatives. Index 0 is therefore the
        // history of changes.
        Combo1[0]->clear();
        fuellen(Combo1[0], {"Änderungshistorie", "Löschungshistorie"});
        Combo1[0]->setCurrentIndex(0);
        break;
    case Artikelliste:
        caption(NrVonBis, "&Von - Bis ArtikelNr");
        fuellen(Combo1[0], {"Bestandsartikel", "Minderbestand", "Mit Umsatz", "Ohne Umsatz", "Umsatz im aktuellen Jahr",
                            "Umsatz vor dem aktuellen Jahr"});
        Combo1[1]->hide();
        break;
    case Kundenliste:
        caption(NrVonBis, "&Von - Bis KundenNr");
        fuellen(Combo1[0], {"Mit Umsatz", "Ohne Umsatz", "Umsatz im aktuellen Jahr", "Umsatz vor dem aktuellen Jahr"});
        Combo1[1]->hide();
        SerienEmail->show();
        break;
    case Rechnungsliste: {
        caption(NrVonBis, "&Von - Bis KundenNr");
        JahreszeitraumSetzen(m.AktuellesBuchungsjahr);
        VonBisDatum[0]->setValue(vb::Variant::Datum(AktiverMandant().ZeitraumBeginn));
        VonBisDatum[1]->setValue(vb::Variant::Datum(AktiverMandant().ZeitraumEnde));
        datumsfelder();
        periodenliste();
        auto* k = kontrollkaestchenAnlegen(QStringLiteral("&Formulardruck"));
        k->setToolTip(QStringLiteral("Ausdruck als Formulardruck durchführen"));
        // drucken reads this check box as index 1 to recognise the form print, so it has to be the
        // first one added here.
        Mh3dCheck1.push_back(k);
        if (QLayoutItem* it = m_panel->itemAtPosition(0, 6)) {
            if (auto* box = qobject_cast<QBoxLayout*>(it->layout())) box->insertWidget(0, k);
        }
        k->show();
        Combo1[1]->clear();
        // Index 0 means no grouping; 1 and 2 become part of the report name in drucken.
        Combo1[1]->addItem(QStringLiteral("(Ohne)"));
        caption(Combo1[1], "Gruppierung");
        fuellen(Combo1[1], {"KundenNr", "Monat"});
        Combo1[1]->setToolTip(QStringLiteral("Gruppierungsoptionen auswählen"));
        Combo1[1]->setCurrentIndex(0);
        break;
    }
    case Kassenbericht: {
        caption(NrVonBis, "&Von - Bis KundenNr");
        SelektivDruck->hide();
        JahreszeitraumSetzen(m.AktuellesBuchungsjahr);
        // The date value counts the days since 30 December 1899, so 1 January 1900 is 2. The
        // report starts with today as both ends of the range.
        const vb::Variant heute = vb::Variant::Datum(double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
        VonBisDatum[0]->setValue(heute);
        VonBisDatum[1]->setValue(heute);
        datumsfelder();
        periodenliste();
        // There is no "(Ohne)" here: index 0 already groups by day. drucken tells the groupings by
        // currency apart by an index of 3 or more, so the order of these six items must stay.
        Combo1[1]->clear();
        caption(Combo1[1], "Gruppierung");
        fuellen(Combo1[1], {"Tag, Währung", "Woche, Währung", "Monat, Währung", "Währung, Tag", "Währung, Woche",
                            "Währung, Monat"});
        Combo1[1]->setToolTip(QStringLiteral("Gruppierungsoptionen auswählen"));
        Combo1[1]->setCurrentIndex(0);
        liste.SpaltenNeuAufbau = true;
        break;
    }
    default: break;
    }
}

// Fills the first combo with 18 items: index 0 is the whole year, 1 to 16 are the period codes of
// ZeitraumText, and 17 is the free date range. In this way the index equals the period code.
void StammTabellen::periodenliste() {
    const MandantZustand& m = AktiverMandant();
    QComboBox* c = Combo1[0];
    c->clear();
    c->addItem(QStringLiteral("Jahr ") + QString::number(m.AktuellesBuchungsjahr));
    for (int i = 1; i <= 16; ++i) {
        int jahr = m.AktuellesBuchungsjahr;
        // In a shifted business year the later months belong to the next calendar year. With start
        // month 7, item 6 gives 7 - 1 + 6 = 12 and keeps the year, while item 7 gives 13 and gets
        // the following one. Items above 12 always show the booking year.
        if (i <= 12 && m.AbweichendesGeschaeftsjahr && m.GeschaeftsjahrStartmonat - 1 + i > 12) ++jahr;
        c->addItem(ZeitraumText(int16_t(i), true) + u' ' + QString::number(jahr));
    }
    c->addItem(QStringLiteral("<Von/Bis-Datum>"));
    c->setCurrentIndex(0);
    ui::TagSetzen(c, QStringLiteral("\\2&Zeitraum"));
    c->setToolTip(QStringLiteral("Zeitraum auswählen (Monat / Quartal, Jahr oder <Von/Bis-Datum>"));
}

// Fills both combos for the evaluation kinds and restores the period last stored for this kind.
// The first combo is built in two ways: for Sammelbeleg the year comes first and the index is the
// period code, for the others the months come first and the index is one less than the month.
void StammTabellen::auswertungszeitraum() {
    const int16_t art = liste.Listenart;
    const bool sammel = art == listenart::Sammelbeleg;
    const QString gespeichert = EinstellungLesen(QStringLiteral("KontenAuswertung") + QString::number(art), QString());
    // The full year applies if nothing is stored.
    int16_t von = 1, bis = 12;
    if (!gespeichert.isEmpty()) {
        // The setting holds one or two numbers: "3,6" gives 3 to 6, and "5" alone gives 5 to 5.
        von = int16_t(vb::Val(vb::Variant(gespeichert.section(u',', 0, 0))));
        bis = gespeichert.contains(u',') ? int16_t(vb::Val(vb::Variant(gespeichert.section(u',', 1)))) : von;
    }
    const int16_t jahr = AktiverMandant().AktuellesBuchungsjahr;
    QComboBox* c = Combo1[0];
    c->clear();
    if (sammel) c->addItem(QStringLiteral("Jahr ") + QString::number(jahr));
    for (int i = 1; i <= 16; ++i)
        c->addItem(ZeitraumText(int16_t(i), true) + (sammel ? u' ' + QString::number(jahr) : QString()));
    if (!sammel) c->addItem(QStringLiteral("Jahr"));
    if (sammel) {
        // the period code itself, stored twice
        waehlen(c, SammelbelegPeriode(von, bis));
        // Both fields take the index that the combo really has after the selection, so the list
        // and the display agree.
        liste.VonMonat = liste.BisMonat = int16_t(c->currentIndex());
    } else {
        // Runs before the values are used, as it may change both; the combo and the list then get
        // the same range.
        MonatsbereichNormalisieren(von, bis);
        waehlen(c, von - 1);
        liste.VonMonat = von;
        liste.BisMonat = bis;
    }
    ui::TagSetzen(c, sammel ? QStringLiteral("\\2&Zeitraum ") : QStringLiteral("\\2&Zeitraum (Von Monat)"));
    c->setToolTip(QStringLiteral("Zeitraum auswählen (Monat, Quartal oder Jahr)"));
    QComboBox* b = Combo1[1];
    b->clear();
    for (int i = 1; i <= 12; ++i) b->addItem(ZeitraumText(int16_t(i), true));
    // Sammelbeleg has no separate end month, so December is preset, and panelEinrichten hides this
    // combo afterwards.
    waehlen(b, (sammel ? 12 : bis) - 1);
    ui::TagSetzen(b, QStringLiteral("\\2Bis Monat"));
    b->setToolTip(QStringLiteral("Bis-Monat auswählen"));
}

// Makes both date fields visible and lets them be empty, so a range can be left open at either
// end.
void StammTabellen::datumsfelder() {
    for (ui::Datumsfeld* d : VonBisDatum) {
        DatumsfeldEinrichten(d, false, true);
        d->show();
        d->setAllowNull(true);
    }
}

// Prepares the check box and the start number for the two kinds that assign document numbers. The
// start number is suggested from the active number circle; otherwise the field keeps the text it
// has.
void StammTabellen::hochzaehlfelder() {
    const int16_t art = liste.Listenart;
    ui::Kontrollkaestchen* k = Mh3dCheck1[0];
    k->setText(QStringLiteral("Belegkreislauf aktualisieren"));
    k->setTag(QStringLiteral("|BelegkreislaufAktualisieren") + QString::number(art));
    k->setToolTip(QStringLiteral("Nach Hochzählen die letzte Belegnummer in den Belegkreislauf schreiben"));
    k->show();
    BelegkreislaufVerwalten(false);
    try {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        // The entry is limited to the size of the journal field, so no start number can be typed
        // that is too long to store. If the table cannot be opened, the field keeps its previous
        // limit and the window still loads.
        StartbelegNr->setMaxLength(int(rs.Fields(QStringLiteral("Belegnummer")).Size()));
        rs.Close();
    } catch (...) {
    }
    const MandantZustand& m = AktiverMandant();
    // The circle is used as an index, so values outside 0 to 9 get no suggestion.
    if (m.Beleghoch && m.AktuellerBelegkreislauf >= 0 && m.AktuellerBelegkreislauf <= 9) {
        // WertHochzaehlen changes the variant it is given. The local copy leaves the stored last
        // number untouched; only the suggestion is counted up.
        vb::Variant letzte(Belegkreislaeufe[size_t(m.AktuellerBelegkreislauf)]);
        StartbelegNr->setText(vb::CStr(WertHochzaehlen(letzte)));
    }
    StartbelegNr->show();
}

// Switches to the grid that shows an array instead of a recordset. Selective print, extended
// sorting and the data control are hidden together with the recordset grid. Budget, forecast and
// recurring entries use it.
void StammTabellen::arraygrid() {
    SelektivDruck->hide();
    SortErweiterung->hide();
    SSDBData1->hide();
    TDBGrid1->hide();
    TDBGrid2->show();
}
