#pragma once

#include <QPointer>
#include <QString>
#include <array>
#include <vector>

#include "framework/MenuBar.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Variant.h"

class QLabel;
class QMainWindow;

namespace ui {
class Befehlsleiste;
class Band;
class Datensteuerung;
class ElastischesFeld;
class Navigator;
class TDBCombo;
class TDBGrid;
}  // namespace ui

// The booking mask: the bookings of one period of the booking year, one at
// a time, with the period's list. Several windows may be open; the main
// window's command shows the default one (Standard).
class Buchungsmaske : public ui::Arbeitsfenster {
    Q_OBJECT
public:
    explicit Buchungsmaske(QWidget* parent = nullptr);
    ~Buchungsmaske() override;

    static Buchungsmaske* Standard();

    // The booking to show at the first activation; 0: the first one.
    void Daten(long LfdNr) { StartLfdNr = LfdNr; }

    // --- controls
    ui::Datensteuerung* Data1 = nullptr;
    std::array<ui::Datensteuerung*, 7> Data2{};
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::Navigator* SSDBData1 = nullptr;
    ui::TDBCombo* Zeitraum = nullptr;
    std::array<QLabel*, 3> Saldo{};
    std::array<QLabel*, 6> Buchungsbetrag{};
    std::array<ui::TDBGrid*, 2> TKonto{};
    std::array<ui::TabellenArray, 2> TKontoTabellen;
    ui::ElastischesFeld* ElasticOne1 = nullptr;
    ui::Befehlsleiste* ActiveBar21 = nullptr;
    clsMenuBar MenuLeiste;

    // --- shared state
    long StartLfdNr = 0;
    bool EreignisseAktiv = false;
    bool Bearbeitung = false, NeueBuchung = false;
    bool SaldenAnzeige = false;
    QString JournalBasisSql, Zeitraumbedingung, JournalBedingung;
    QString Sortierfeld = QStringLiteral("LfdNr"), Sortierrichtung = QStringLiteral("ASC");
    QString Filterbedingung, Suchbedingung;
    int16_t MaskenZeitraum = 0;
    QString Menudatei = QStringLiteral("MenuBuchungsmaskeV13.cb2");
    // The last query text that was opened.
    QString JournalSqlText;
    // False when right 0 was refused: nothing was opened.
    bool RechtErteilt = false;

    void JournalLaden();
    void AnzeigeAktualisieren(bool AlleWerkzeuge);
    void Data1_Reposition();
    // Balances of one position (0 source, 1 contra, 2 VAT) or, with -1, all three.
    void SaldenAnzeigen(int Kontoposition);
    void KontenbetraegeAnzeigen();
    void BetragsanzeigeSetzen();
    void BearbeitungsmodusSetzen(bool Anzeigemodus, bool NeueEingabe);
    // Places, hides and captions the elements after MaskenLayout.
    void MaskenlayoutAnwenden(bool MitPosition, bool Neuaufbau);
    // The control of a mask element 1..33; nullptr where the window has none yet.
    QWidget* Maskenelement(int element) const;
    int16_t Maskenform = 0;
    std::vector<bool> WerkzeugStatus;
    bool BetraegeSichtbar = false, SaldenSichtbar = false, TKontoSichtbar = false;
    void Zeitraum_ItemChange();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

private:
    void steuerelementeAnlegen();
    void zeitraumFuellen();
    bool journalOeffnen(const QString& sql);
    void tkontoEinrichten();
    vb::Variant feldwert(const char* feld) const;
    QMainWindow* m_leistenhost = nullptr;
    ui::TabellenArray m_zeitraumliste;
    ui::Band* WerkzeugBand = nullptr;
};
