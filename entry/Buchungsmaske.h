#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "entry/MaskenSalden.h"
#include "framework/MenuBar.h"
#include "framework/clsTDBCombo.h"
#include "framework/Suche.h"
#include "platform/ui/Fenster.h"
#include "platform/dao/Dao.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Variant.h"
#include "posting/Buchen.h"

class QLabel;
class QMainWindow;
class clsGrid;

namespace ui {
class Befehlsleiste;
class Band;
class Datensteuerung;
class Datumsfeld;
class ElastischesFeld;
class Groessenrahmen;
class Kontrollkaestchen;
class Navigator;
class Optionsgruppe;
class TDBCombo;
class TDBGrid;
class Textfeld;
class Tool;
class Zahlenfeld;
}  // namespace ui

// The booking mask: the bookings of one period of the booking year, one at
// a time, with the period's list. Several windows may be open; the main
// window's command shows the default one (Standard).
class Buchungsmaske : public ui::Arbeitsfenster, public BuchungsMaske {
    Q_OBJECT
public:
    explicit Buchungsmaske(QWidget* parent = nullptr);
    ~Buchungsmaske() override;

    static Buchungsmaske* Standard();

    // The booking to show at the first activation; 0: the first one.
    void Daten(long LfdNr) { StartLfdNr = LfdNr; }

    // --- controls
    ui::Datensteuerung* Data1 = nullptr;
    // Row sources: 0-2 the account lists, 3-4 the template lists (opened
    // when entry starts), 5 cost centres, 6 currencies.
    std::array<ui::Datensteuerung*, 7> Data2{};
    ui::Zahlenfeld* LfdNr = nullptr;
    ui::Datumsfeld* TDBDate1 = nullptr;
    ui::TDBCombo* BelegNummer = nullptr;
    ui::Textfeld* TDBText1 = nullptr;
    std::array<ui::Optionsgruppe*, 2> SSDBOptSet1{};
    ui::TDBCombo* KontoAusgang = nullptr;
    ui::TDBCombo* KontoGegen = nullptr;
    ui::TDBCombo* KontoUSt = nullptr;
    std::array<ui::Zahlenfeld*, 4> TDBNumber1{};
    QLabel* UStProzentsatz = nullptr;
    ui::TDBCombo* Währung = nullptr;
    ui::TDBCombo* Kosten = nullptr;
    ui::TDBCombo* VorlageNr = nullptr;
    ui::TDBCombo* VorlageText = nullptr;
    ui::Textfeld* KursStellen = nullptr;
    ui::Textfeld* KursEinheit = nullptr;
    ui::Textfeld* Kurs = nullptr;
    ui::Textfeld* Buchungsart = nullptr;
    ui::Kontrollkaestchen* FreieBuchung = nullptr;
    ui::TDBCombo* Beleghoch = nullptr;
    // 0 holds Zeitraum, 1 Beleghoch.
    std::array<ui::ElastischesFeld*, 2> ElasticOne2{};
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
    QString Speicherfeld;
    bool GridOptionGemerkt = false;
    bool SuchlistenEingerichtet = false;
    // Beleghoch's list: "ausgeschaltet" and the ten cycles with their value
    // and code; BelegNummer's: the next number of each cycle.
    ui::TabellenArray BelegkreislaufListe, BelegnummernListe;
    clsGrid* BuchungsGrid = nullptr;
    dao::Recordset JournalTabelle, SplittTabelle, KostenstellenTabelle;
    // The text of the titled hint on FreieBuchung.
    QString FreieBuchungHinweis;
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
    // After the container placed its children (and of panel 0 or 1 of ElasticOne2).
    void ElasticOne1_ResizeChildren();
    void ElasticOne2_ResizeChildren(int Index);
    void GridNeuSort_GridNeuSortieren();
    // Every command of the toolbar; a disabled or hidden tool does nothing.
    void ActiveBar21_ToolClick(ui::Tool& Tool);
    // Where the commands of the mask's other parts and its side windows
    // (entry, options, history, voucher print) hook in, by the tool's name;
    // a later entry for the same name replaces the earlier, an empty one removes it.
    using Befehlsroutine = std::function<void(Buchungsmaske&)>;
    static void BefehlEintragen(const QString& werkzeug, Befehlsroutine routine);
    static bool BefehlVorhanden(const QString& werkzeug);
    // Old (1) and new (2) state of the booking being saved; slot 1 is filled
    // when a change starts.
    BuchungsWerteFeld BuchungswerteMaske{};
    // The entry field 1..13 of the input order.
    QWidget* Eingabefeld(int nummer) const;
    // --- amounts, VAT split and currency
    // Index: the amount field typed into (0..3), -1 for a change of rate,
    // account, currency or mode.
    void BetraegeBerechnen(int Index);
    void WaehrungsfelderSetzen();
    void TDBNumber1_Change(int Index);
    bool BetragsberechnungLaeuft = false;
    // True with the booking in a currency other than the main one.
    bool Fremdwaehrung() const;

    // --- mask designer
    // In design mode every shown element lies under a sizing frame of
    // MhStretch1 (1..n in element order; 0 is the template and holds none).
    bool Gestaltungsmodus = false;
    // The frame that last got the focus or was sized by mouse; 0: none.
    int16_t AktuellerRahmen = 0;
    // The element (1..33) of each frame, indexes 0..33.
    std::array<int16_t, 34> RahmenElemente{};
    bool GestaltungshinweisGezeigt = false;
    std::vector<ui::Groessenrahmen*> MhStretch1;
    // The context menu's "Maskengestaltung": on, or off with saving (the
    // user mask becomes the window's form); and off without saving.
    void MaskengestaltungUmschalten();
    void MaskengestaltungEinschalten();
    void MaskengestaltungOhneSpeichern();
    // Takes the frames into the layout (unless NurSchreiben), writes the
    // user layout and ends design mode.
    void MaskenlayoutSpeichern(bool NurSchreiben);
    void GestaltungsrahmenHinzufuegen(int16_t& Anzahl, QWidget* Fenster, int Element);
    void ElementAnRahmenAusrichten();
    void MhStretch1_GotFocus(int Index);
    void MhStretch1_Resize(int Index);
    // F1 and, in design mode, the arrow keys on the current frame.
    void Form_KeyDown(int& KeyCode, int Shift) override;

    // --- account lists and free booking
    void SuchlistenEinrichten();
    void KontenlistenEinschraenken();
    void FreieBuchung_Click();
    void KontoAusgang_ItemChange();
    void KontoGegen_ItemChange();
    void KontoUSt_ItemChange();
    void KontoUSt_KeyUp();
    std::array<std::unique_ptr<clsTDBCombo>, 3> KontenCombos;
    std::array<std::unique_ptr<clsTDBCombo>, 2> VorlagenCombos;

    // --- field behaviour: date, voucher number and its counting, ident
    // number, cost centre, booking kind, rate decimals, currency, period,
    // the booking list and the navigator; focus of the amount fields
    void felderVerbinden();
    void TDBDate1_Change();
    void TDBDate1_CloseUp();
    void TDBDate1_GotFocus();
    void TDBDate1_InvalidRange();
    void TDBDate1_KeyDown(int& KeyCode, int Shift);
    void TDBDate1_KeyPress(int& KeyAscii);
    void TDBDate1_LostFocus();
    void BelegNummer_Change();
    void BelegNummer_Close();
    void BelegNummer_GotFocus();
    void BelegNummer_KeyPress(int& KeyAscii);
    void BelegNummer_LostFocus();
    void Beleghoch_DblClick();
    void Beleghoch_GotFocus();
    void Beleghoch_ItemChange();
    void Beleghoch_KeyPress(int& KeyAscii);
    void TDBText1_CloseUp();
    void TDBText1_GotFocus();
    void TDBText1_KeyPress(int& KeyAscii);
    void TDBText1_LostFocus();
    void Kosten_Close();
    void Kosten_GotFocus();
    void Kosten_KeyPress(int& KeyAscii);
    void Kosten_LostFocus();
    void Buchungsart_Change();
    void KursStellen_Change();
    void Währung_Close();
    void Währung_GotFocus();
    void Währung_ItemChange();
    void Währung_KeyPress(int& KeyAscii);
    void Währung_LostFocus();
    void Zeitraum_GotFocus();
    void Zeitraum_KeyPress(int& KeyAscii);
    void TDBGrid1_DblClick();
    void TDBGrid1_GotFocus();
    void TDBGrid1_KeyDown(int& KeyCode, int Shift);
    void TDBGrid1_KeyUp(int& KeyCode, int Shift);
    void SSDBData1_MouseMove(int Button, int Shift, double X, double Y);
    void TDBNumber1_GotFocus(int Index);
    void TDBNumber1_LostFocus(int Index);
    void TDBNumber1_CloseUp(int Index);
    // The date when the field got the focus, and the one the balances were
    // last shown for.
    vb::Variant DatumBeiFokus;
    // The refusal of a typed date is being shown.
    bool DatumsmeldungOffen = false;
    double DatumDerSalden = 0;
    // The list's other released keys go on to the window's key handling.
    std::function<void(int& KeyCode, int Shift)> TastenWeiterleitung;

    // --- validation and saving
    // Action 6 update, 11 unload; 0 cancels. Save False refuses the write.
    void Data1_Validate(int& Action, int& Save);
    // The checks of a save in their order; false with the message shown
    // and the focus set. Fills the values the row takes by hand.
    bool EingabePruefen();
    bool BuchungGespeichert = false;
    bool BelegdruckNachSpeichern = false;
    bool VorlageEinsetzen = false;
    std::optional<dao::Lesezeichen> RuecksprungLesezeichen;
    std::vector<vb::Variant> AlteFeldwerte;
    long NeueLfdNr = 0;
    Suchkriterien Suchangaben;
    // Posting's view of the mask's fields.
    bool Maskenwert(Maskenfeld feld, vb::Variant& wert) const override;

    // --- keyboard commands and context menu
    // The window's key-release and character handlers. They run when the key
    // goes down, before the toolbar and the focused control: KeyCode or
    // KeyAscii 0 swallows the key (its release too), otherwise the control
    // gets it as well.
    void Form_KeyUp(int& KeyCode, int Shift);
    void Form_KeyPress(int& KeyAscii);
    // Whether Form_KeyUp acts on the key in the current mode and focus.
    bool Fenstertaste(int KeyCode, int Shift) const;
    // Button 2: the right one.
    void ElasticOne1_MouseDown(int Button, int Shift, double X, double Y);
    void ElasticOne2_MouseDown(int Index, int Button, int Shift, double X, double Y);
    void KontextmenueZeigen();
    // Ctrl+R: the listed bookings read again, on the same booking.
    void BuchungslisteNeuLaden();
    // Moves the list and the form to that booking (through the data control,
    // so that the list's marker follows); not listed: where the list stands.
    void AufBuchungStellen(long lfdNr);
    // The toolbar command of that tool of the band "mitb", as its click;
    // nothing when the band has no such tool.
    void WerkzeugAusfuehren(const QString& name);
    // The control of the mask that holds the focus (a combo or field, not
    // its inner line edit); nullptr outside the mask.
    QWidget* AktivesSteuerelement() const;
    // The listed bookings hold at least one.
    bool JournalHatBuchungen() const;
    // Connects the keys and the containers' mouse; once, from Form_Load.
    void TastenVerbinden();

    // The tab index of each entry field (index 1..13), the Tab key's order.
    std::array<int, 14> Tabindex{0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

    // --- templates and the direction option
    // VorlageNr_ItemChange inserts the chosen template into the booking.
    void VorlageNr_ItemChange();
    void VorlageNr_Close();
    void VorlageNr_GotFocus();
    void VorlageNr_KeyUp(int& KeyCode, int Shift);
    void VorlageNr_LostFocus();
    // A typed number that no template has: emptied, except "0".
    void VorlageNr_NotInList();
    void VorlageText_ItemChange();
    void VorlageText_Close();
    void VorlageText_GotFocus();
    void VorlageText_KeyUp(int& KeyCode, int Shift);
    void VorlageText_LostFocus();
    // F5 from a field without a list of its own: a template chosen there goes in at once.
    void VorlagenSuchlisteLaden(int& KeyCode);
    // Lifts the locks a template put on the account fields.
    void KontenfelderFreigeben();
    // The template number when VorlageNr got the focus or after the last insertion.
    QString VorlageBeiFokus;
    // VorlageNr's value as the save takes it ("" for none).
    QString VorlageNrWert() const;
    // Captions and codes of the direction buttons after EAFormat and
    // EASeitentausch; with Aktualisieren the shown booking keeps its direction.
    void EABeschriftungSetzen(bool Aktualisieren);
    // Index 0 the direction set, 1 the calculation mode.
    void SSDBOptSet1_Click(int Index);
    void SSDBOptSet1_GotFocus(int Index);
    void SSDBOptSet1_LostFocus(int Index);
    void SSDBOptSet1_KeyPress(int Index, int& KeyAscii);
    void SSDBOptSet1_KeyUp(int Index, int& KeyCode, int Shift);
    // The direction button storing that EA, found by its code.
    int EARichtungsknopf(bool Ausgabe) const;
    void VorlagenUndRichtungVerbinden();

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(bool& cancel) override;

private:
    // The commands of the entry.
    void befehlNeu(ui::Tool& Tool);
    bool placeholderAnlegen();
    void neueBuchungEinrichten();
    void befehlSpeichern(ui::Tool& Tool);
    void vorlageSpeichern();
    void befehlAendern();
    void befehlKorrektur();
    void placeholderReparieren();
    void befehlAbbrechen(ui::Tool& Tool);
    void befehlSuchen();
    void befehlOptionen();
    void befehlHistorie();
    bool buchungSchreiben();
    void eingabeAbbrechenNachFehler();
    ui::Tool* werkzeug(const QString& name) const;
    void ereignisseVerbinden();
    static QHash<QString, Befehlsroutine>& befehlsliste();
    // The voucher number proposed at the start of a new booking.
    QString m_vorschlag;
    long m_ruecksprungLfdNr = 0;
    // Field values the checks fixed by hand; written over the bound ones.
    std::vector<std::pair<QString, vb::Variant>> m_handwerte;
    std::vector<QWidget*> gebundeneFelder() const;
    void steuerelementeAnlegen();
    void eingabefelderAnlegen();
    void listenEinrichten();
    void belegkreislaeufeZeigen(bool Eingabe);
    void farbenSetzen(QWidget* w, int32_t text, int32_t hintergrund);
    void beschriftungSetzen(int element, const QString& text);
    void tabfolgeSetzen();
    void zeitraumFuellen();
    bool journalOeffnen(const QString& sql);
    void tkontoEinrichten();
    vb::Variant feldwert(const char* feld) const;
    // Of the booking shown: while browsing its stored values, during entry
    // what the fields hold (positions 0 source, 1 contra, 2 VAT).
    bool istAusgabe() const;
    QString kontoVon(int position) const;
    vb::Variant betragVon(int position) const;
    MaskenSchluessel schluessel() const;
    // Account names, VAT rate and the free-booking tick of the booking shown.
    void buchungZeigen();
    MaskenSchluessel m_saldoSchluessel;
    QMainWindow* m_leistenhost = nullptr;
    ui::TabellenArray m_zeitraumliste;
    ui::Band* WerkzeugBand = nullptr;
};
