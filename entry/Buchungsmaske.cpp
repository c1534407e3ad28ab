// The booking mask: controls, loading, activation, closing and the period journal.

#include "entry/Buchungsmaske.h"

#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>
#include <algorithm>

#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Zeitraum.h"
#include "entry/MaskenJournal.h"
#include "entry/MaskenSalden.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/ListenSpaltenziel.h"
#include "framework/Maskenlayout.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Navigator.h"

namespace {

QPointer<Buchungsmaske>& standard() {
    static QPointer<Buchungsmaske> fenster;
    return fenster;
}

const QString Menudefinition = QStringLiteral(
    "Neu;Neu<F9>;Neu;Neuen Datensatz eingeben;F9|Ändern;Änd&ern;Ändern;Aktuelle Buchung ändern;Alt+E|Korrektur;&Löschen;"
    "Löschen;Aktuelle Buchung löschen;Alt+L|Historie;&Historie;Historie;Für die aktuelle Buchung die Historie anzeigen;"
    "Alt+H||Suchen;Suche<F3>;Suchen;Datensuche aufrufen;F3|Optionen;&Optionen;Optionen;Buchungsoptionen einstellen;Alt+O|"
    "Belegdruck;&Belegdruck;Drucken;Den aktuellen Beleg als Einzel-Belegdruck ausgeben;Alt+B,F8||"
    "Schließen;Schließen;Schließen;Arbeitsfenster schließen;");

dao::Database& datenbank() {
    MandantZustand& m = AktiverMandant();
    return m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
}

}  // namespace

Buchungsmaske* Buchungsmaske::Standard() {
    if (!standard()) standard() = new Buchungsmaske();
    return standard();
}

Buchungsmaske::Buchungsmaske(QWidget* parent) : ui::Arbeitsfenster(QStringLiteral("Buchungsmaske"), parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    HelpContextID = 110;
    steuerelementeAnlegen();
}

Buchungsmaske::~Buchungsmaske() {
    if (standard() == this) standard() = nullptr;
}

void Buchungsmaske::steuerelementeAnlegen() {
    auto* lage = new QVBoxLayout(this);
    lage->setContentsMargins(0, 0, 0, 0);
    m_leistenhost = new QMainWindow(this);
    m_leistenhost->setWindowFlags(Qt::Widget);
    lage->addWidget(m_leistenhost);
    ElasticOne1 = new ui::ElastischesFeld(m_leistenhost);
    ElasticOne1->setObjectName(QStringLiteral("ElasticOne1"));
    m_leistenhost->setCentralWidget(ElasticOne1);
    Data1 = new ui::Datensteuerung(this);
    for (auto& d : Data2) d = new ui::Datensteuerung(this);
    TDBGrid1 = new ui::TDBGrid(ElasticOne1);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setZaehlungNachAnzeige(true);
    SSDBData1 = new ui::Navigator(ElasticOne1);
    Zeitraum = new ui::TDBCombo(ElasticOne1);
    Zeitraum->setToolTip(QStringLiteral("Selektion der Buchungen auf Jahr/Monat/Quartal"));
    const char* saldoTipps[] = {"Saldo Ausgangskonto", "Saldo Gegenkonto", "Saldo USt-Konto"};
    for (size_t i = 0; i < Saldo.size(); ++i) {
        Saldo[i] = new QLabel(ElasticOne1);
        Saldo[i]->setToolTip(QString::fromUtf8(saldoTipps[i]));
        Saldo[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    const char* konten[] = {"Ausgangskonto", "Gegenkonto", "USt-Konto"};
    for (size_t i = 0; i < Buchungsbetrag.size(); ++i) {
        Buchungsbetrag[i] = new QLabel(ElasticOne1);
        Buchungsbetrag[i]->setToolTip(QStringLiteral("Buchungsbetrag ") + QString::fromUtf8(konten[i % 3]) +
                                      (i < 3 ? QStringLiteral(" im Soll") : QStringLiteral(" im Haben")));
        Buchungsbetrag[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Buchungsbetrag[i]->hide();
    }
    for (size_t i = 0; i < TKonto.size(); ++i) {
        TKonto[i] = new ui::TDBGrid(ElasticOne1);
        TKonto[i]->setObjectName(QStringLiteral("TKonto%1").arg(i));
    }
    ElasticOne1->resize(1000, 700);
    ElasticOne1->Anordnen(Zeitraum, QRectF(0.006, 0.01, 0.3, 0.04));
    ElasticOne1->Anordnen(TDBGrid1, QRectF(0.006, 0.06, 0.985, 0.3));
    ElasticOne1->Anordnen(SSDBData1, QRectF(0.006, 0.37, 0.5, 0.04));
    for (size_t i = 0; i < Saldo.size(); ++i)
        ElasticOne1->Anordnen(Saldo[i], QRectF(0.55, 0.45 + 0.05 * static_cast<double>(i), 0.2, 0.04));
    for (size_t i = 0; i < TKonto.size(); ++i)
        ElasticOne1->Anordnen(TKonto[i], QRectF(0.006 + 0.25 * static_cast<double>(i), 0.8, 0.24, 0.18));
    ActiveBar21 = new ui::Befehlsleiste(m_leistenhost, QStringLiteral("ActiveBar21"));
    Data1->Reposition = [this] { Data1_Reposition(); };
    // The mask's routines report data errors themselves.
    Data1->Error = [](int, int& antwort) { antwort = 0; };
    connect(Zeitraum, &ui::TDBCombo::ItemChange, this, [this] { Zeitraum_ItemChange(); });
    resize(1000, 740);
}

// --- loading ---------------------------------------------------------------------

void Buchungsmaske::Form_Load() {
    // Without the right nothing of the client is opened; the window closes
    // again at its activation.
    RechtErteilt = BenutzerrechtPruefen(0);
    if (!RechtErteilt) return;
    MandantZustand& m = AktiverMandant();
    ProgrammOptionen& o = Optionen();
    Sanduhr(true);
    setCaption(QStringLiteral("Buchungen bearbeiten ") + QString::number(m.AktuellesBuchungsjahr));
    zeitraumFuellen();
    Sortierfeld = QStringLiteral("LfdNr");
    Sortierrichtung = QStringLiteral("ASC");
    Maskenform = static_cast<int16_t>(IniLesen({}, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"),
                                               QStringLiteral("0")).toInt());
    MaskenlayoutVorgeben(Maskenform);
    MaskenlayoutAnwenden(true, false);
    tkontoEinrichten();
    // The layout file may name any sort order; JournalLaden checks it.
    const bool layoutNeu = TabellenLayoutLaden(*TDBGrid1, QStringLiteral("Buchungsliste"), Sortierfeld, Sortierrichtung);
    TDBGrid1->setDataSource(Data1);
    JournalLaden();
    if (layoutNeu && Data1->Recordset().istOffen()) {
        ListenSpaltenziel ziel(*TDBGrid1, true);
        GridSpaltenEinrichten(2, Data1->Recordset(), ziel, Sortierfeld, Sortierrichtung, false, false);
    }
    SSDBData1->setDatensteuerung(Data1);
    SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    TDBGrid1->setAlternatingRowStyle(!o.TabellenOhneZebramuster);
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    MenuLeiste.theBar(ActiveBar21, Menudatei, Menudefinition);
    WerkzeugBand = ActiveBar21->BandNamens(QStringLiteral("mitb"));
    if (WerkzeugBand)
        if (ui::Tool* t = WerkzeugBand->ToolNamens(QStringLiteral("Korrektur"))) t->setVisible(!o.LöschsperreStammdaten);
    MenuLeiste.setKorrekturSperre(!o.LöschsperreStammdaten);
    ActiveBar21->ToolClick = [this](ui::Tool& t) {
        if (t.Name() == QStringLiteral("Schließen")) Entladen();
    };
    Sanduhr(false);
}

void Buchungsmaske::zeitraumFuellen() {
    MandantZustand& m = AktiverMandant();
    int16_t code = 0;
    const QStringList eintraege = ZeitraumListe(false, false, 0, code);
    m_zeitraumliste.ReDim(0, eintraege.size() - 1, 0, 0);
    for (int i = 0; i < eintraege.size(); ++i) m_zeitraumliste.SetValue(i, 0, vb::Variant(eintraege[i]));
    Zeitraum->setArray(&m_zeitraumliste);
    Zeitraum->setListField(QStringLiteral("0"));
    Zeitraum->setBoundColumn(QStringLiteral("0"));
    // A stored free range counts as the whole year here.
    MaskenZeitraum = m.AktuellerZeitraum >= 0 && m.AktuellerZeitraum < eintraege.size() ? m.AktuellerZeitraum : 0;
    Zeitraum->setBookmark(ui::ArrayLesezeichen(MaskenZeitraum));
}

bool Buchungsmaske::journalOeffnen(const QString& sql) {
    dao::Recordset rs = datenbank().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbSeeChanges, AktiverMandant().Satzsperre);
    Data1->setRecordset(rs);
    JournalSqlText = sql;
    return true;
}

void Buchungsmaske::JournalLaden() {
    MandantZustand& m = AktiverMandant();
    JournalBasisSql = QStringLiteral("SELECT * FROM Journal");
    ZeitraumSetzen(MaskenZeitraum);
    MaskenJournalTeile t;
    t.beginn = m.ZeitraumBeginn;
    t.ende = m.ZeitraumEnde;
    t.direktverbindung = m.Direktverbindung;
    t.suchbedingung = Suchbedingung;
    t.filterbedingung = Filterbedingung;
    t.sortierfeld = Sortierfeld;
    t.sortierrichtung = Sortierrichtung;
    Zeitraumbedingung = MaskenZeitraumbedingung(t.beginn, t.ende, t.direktverbindung);
    JournalBedingung = MaskenJournalBedingung(t);
    QStringList felder, ausdruecke;
    try {
        const std::vector<dao::FeldInfo> info =
            FeldlisteVon(datenbank().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE 1 = 0"), dao::dbOpenSnapshot));
        for (const dao::FeldInfo& f : info) felder << f.name;
        // Computed columns sort by the expression the program registered for them.
        for (int i = 0; i < TDBGrid1->Columns().Count(); ++i) {
            const QString a = Spaltenausdruck(*TDBGrid1, TDBGrid1->Columns(i), &info);
            if (!a.isEmpty()) ausdruecke << a;
        }
    } catch (const vb::Fehler&) {
    }
    // After the first activation the list keeps its columns and its row.
    const long zeile = EreignisseAktiv ? TDBGrid1->Row() : -1;
    if (EreignisseAktiv) TDBGrid1->HoldFields();
    try {
        journalOeffnen(JournalBasisSql + JournalBedingung + MaskenSortierung(Sortierfeld, Sortierrichtung, felder, ausdruecke));
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler bei der Datenermittlung!\r\rFehler: ") + QString::number(e.Nummer()) +
                QStringLiteral("\rBeschreibung: ") + e.Beschreibung());
        // Never the whole journal: other years' rows would become editable.
        try {
            journalOeffnen(JournalBasisSql + QStringLiteral(" WHERE ") + Zeitraumbedingung + QStringLiteral(" ORDER BY LfdNr ASC"));
        } catch (const vb::Fehler&) {
            try {
                journalOeffnen(JournalBasisSql + QStringLiteral(" WHERE LfdNr = NULL"));
            } catch (const vb::Fehler&) {
                Data1->setRecordset(dao::Recordset());
            }
        }
    }
    if (EreignisseAktiv) {
        if (zeile >= 0) TDBGrid1->setRow(zeile);
        AnzeigeAktualisieren(false);
    }
    try {
        dao::DBEngine::Idle(dao::dbFreeLocks);
    } catch (const vb::Fehler&) {
    }
}

void Buchungsmaske::Zeitraum_ItemChange() {
    if (!EreignisseAktiv) return;
    long zeile = -1;
    if (!ui::ArrayZeile(Zeitraum->Bookmark(), zeile) || zeile < 0 || zeile == MaskenZeitraum) return;
    MaskenZeitraum = static_cast<int16_t>(zeile);
    AktiverMandant().AktuellerZeitraum = MaskenZeitraum;
    JournalLaden();
}

void Buchungsmaske::AnzeigeAktualisieren(bool AlleWerkzeuge) {
    bool vorhanden = AlleWerkzeuge;
    try {
        const dao::Recordset rs = Data1->Recordset();
        vorhanden = vorhanden || (rs.istOffen() && !(rs.Bof() && rs.Eof()));
    } catch (const vb::Fehler&) {
    }
    if (WerkzeugBand) {
        for (int i = 0; i < WerkzeugBand->ToolAnzahl(); ++i) {
            ui::Tool* t = WerkzeugBand->ToolAt(i);
            const QString& n = t->Name();
            if (AlleWerkzeuge) {
                t->setEnabled(true);
                t->setVisible(true);
                continue;
            }
            if (n.isEmpty() || n == QStringLiteral("Neu") || n == QStringLiteral("Suchen") ||
                n == QStringLiteral("Schließen") || n == QStringLiteral("Optionen"))
                continue;
            t->setEnabled(vorhanden);
        }
    }
    if (AlleWerkzeuge) return;
    if (vorhanden) {
        KontenbetraegeAnzeigen();
        SaldenAnzeigen(-1);
        SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    } else {
        SSDBData1->setCaptionFeld(QString());
        SSDBData1->setCaption(QStringLiteral("Keine Daten vorhanden"));
    }
}

void Buchungsmaske::tkontoEinrichten() {
    MandantZustand& m = AktiverMandant();
    for (size_t k = 0; k < TKonto.size(); ++k) {
        ui::TabellenArray& t = TKontoTabellen[k];
        t.ReDim(0, 2, 0, 2);
        t.SetValue(0, 0, vb::Variant(QStringLiteral("Vorsaldo")));
        t.SetValue(1, 0, vb::Variant(QStringLiteral("Buchung")));
        t.SetValue(2, 0, vb::Variant(QStringLiteral("Neusaldo")));
        for (int c = 1; c <= 2; ++c) t.SetDefaultColumnType(c, ui::XTYPE_CURRENCY);
        TKonto[k]->setArray(&t);
        TKonto[k]->setAllowUpdate(false);
        TKonto[k]->setRecordSelectors(false);
        const char* koepfe[] = {"Konto", "Soll", "Haben"};
        for (int c = 0; c < TKonto[k]->Columns().Count() && c < 3; ++c) {
            ui::Column& s = TKonto[k]->Columns(c);
            s.setCaption(QString::fromLatin1(koepfe[c]));
            if (c > 0) {
                s.setNumberFormat(m.Zahlenformate[2]);
                s.setAlignment(ui::dbgRight);
            }
        }
    }
}

vb::Variant Buchungsmaske::feldwert(const char* feld) const {
    try {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && !rs.Bof() && !rs.Eof()) return rs.Wert(feld);
    } catch (const vb::Fehler&) {
    }
    return {};
}

void Buchungsmaske::BetragsanzeigeSetzen() {
    const auto sichtbar = [](QWidget* w) { return w && !w->isHidden(); };
    BetraegeSichtbar = std::any_of(Buchungsbetrag.begin(), Buchungsbetrag.end(), sichtbar);
    SaldenSichtbar = std::any_of(Saldo.begin(), Saldo.end(), sichtbar);
    TKontoSichtbar = std::any_of(TKonto.begin(), TKonto.end(), sichtbar);
}

void Buchungsmaske::Data1_Reposition() {
    if (!EreignisseAktiv) return;
    const dao::Recordset rs = Data1->Recordset();
    if (!rs.istOffen() || (rs.Bof() && rs.Eof())) return;
    KontenbetraegeAnzeigen();
    if (SaldenAnzeige) SaldenAnzeigen(-1);
}

void Buchungsmaske::KontenbetraegeAnzeigen() {
    // The direction is the booking's stored flag, not the position of a button.
    const bool einnahme = !vb::alsBool(feldwert("EA")).value_or(false);
    const vb::Variant brutto = feldwert("Brutto"), ust = feldwert("UStBetrag"), netto = feldwert("Netto");
    const MandantZustand& m = AktiverMandant();
    if (BetraegeSichtbar) {
        const auto z = KontenbetraegeVerteilen(einnahme, brutto, ust, netto);
        for (size_t i = 0; i < z.size(); ++i)
            Buchungsbetrag[i]->setText(z[i].istEmpty() || z[i].istNull() ? QString() : vb::Format(z[i], m.Zahlenformate[2]));
    }
    if (!TKontoSichtbar) return;
    const std::array<const char*, 2> felder{"Ausgangskonto", "Gegenkonto"};
    const std::array<QString, 2> titel{QStringLiteral("Ausgangs-Kto: "), QStringLiteral("Gegen-Kto: ")};
    for (size_t k = 0; k < 2; ++k) {
        if (TKonto[k]->isHidden()) continue;
        const vb::Variant betrag = k == 0 ? brutto : netto;
        const bool soll = k == 0 ? einnahme : !einnahme;
        TKontoTabellen[k].SetValue(1, 1, soll ? betrag : vb::Variant(QString()));
        TKontoTabellen[k].SetValue(1, 2, soll ? vb::Variant(QString()) : betrag);
        const vb::Variant konto = feldwert(felder[k]);
        TKonto[k]->setCaption(titel[k] + (konto.istNull() || konto.istEmpty() ? QString() : vb::CStr(konto)));
        TKonto[k]->Refresh();
    }
}

void Buchungsmaske::SaldenAnzeigen(int Kontoposition) {
    if (!SaldenAnzeige || (!SaldenSichtbar && !TKontoSichtbar)) return;
    const MandantZustand& m = AktiverMandant();
    MaskenSchluessel s;
    try {
        s.belegdatum = vb::CDate(feldwert("Belegdatum"));
    } catch (const vb::Fehler&) {
        return;
    }
    const vb::Variant beleg = feldwert("Belegnummer");
    s.belegnummer = beleg.istNull() || beleg.istEmpty() ? QString() : vb::CStr(beleg);
    s.lfdNr = static_cast<int32_t>(vb::CLng(feldwert("LfdNr")));
    const bool ea = vb::alsBool(feldwert("EA")).value_or(false);
    const std::array<const char*, 3> kontofelder{"Ausgangskonto", "Gegenkonto", "UStKonto"};
    const std::array<const char*, 3> betragsfelder{"Brutto", "Netto", "UStBetrag"};
    const std::array<QString, 2> titel{QStringLiteral("Ausgangs-Kto: "), QStringLiteral("Gegen-Kto: ")};
    for (int p = Kontoposition < 0 ? 0 : Kontoposition; p <= (Kontoposition < 0 ? 2 : Kontoposition); ++p) {
        const size_t i = static_cast<size_t>(p);
        const vb::Variant kv = feldwert(kontofelder[i]);
        const QString konto = kv.istNull() || kv.istEmpty() ? QString() : vb::CStr(kv);
        // Browsing: the shown booking never counts in its own balance before.
        const Saldenwerte w = SaldoVorUndNach(konto, s, m.AktuellesBuchungsjahr, s.lfdNr,
                                              Positionsbetrag(p, ea, feldwert(betragsfelder[i])));
        Saldo[i]->setText(vb::Format(vb::Variant(w.neusaldo), m.Zahlenformate[1]));
        if (p > 1 || !TKontoSichtbar) continue;
        ui::TabellenArray& t = TKontoTabellen[i];
        const auto tkonto = [&t](int zeile, vb::Currency wert) {
            const vb::Currency null;
            t.SetValue(zeile, 1, null < wert ? vb::Variant(wert) : vb::Variant(QString()));
            t.SetValue(zeile, 2, wert < null ? vb::Variant(-wert) : vb::Variant(QString()));
        };
        tkonto(0, w.vorsaldo);
        tkonto(2, w.neusaldo);
        TKonto[i]->setCaption(titel[i] + konto);
        TKonto[i]->Refresh();
    }
}

// --- activation, closing ----------------------------------------------------------

void Buchungsmaske::Form_Activate() {
    if (!RechtErteilt) {
        Entladen();
        return;
    }
    if (EreignisseAktiv) return;
    EreignisseAktiv = true;
    BetragsanzeigeSetzen();
    SaldenAnzeige = Optionen().KontenSaldoAnzeige;
    try {
        dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && !(rs.Bof() && rs.Eof())) {
            Data1->MoveFirst();
            if (StartLfdNr > 0) {
                // A booking not in the period (or deleted meanwhile): the first one stays.
                dao::Recordset suche = rs.Clone();
                suche.FindFirst(QStringLiteral("LfdNr = ") + QString::number(StartLfdNr));
                if (!suche.NoMatch()) Data1->BookmarkSetzen(suche.Bookmark());
            }
        }
    } catch (const vb::Fehler&) {
    }
    AnzeigeAktualisieren(false);
    TDBGrid1->setFocus();
}

void Buchungsmaske::Form_Unload(bool& cancel) {
    (void)cancel;
    if (!RechtErteilt) return;
    AnzeigeAktualisieren(true);
    if (Bearbeitung) BearbeitungsmodusSetzen(true, false);
    const QString gehalten = IniLesen({}, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"), QStringLiteral("0"));
    if (gehalten.toInt() != Maskenform)
        IniSchreiben({}, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"), vb::Variant(int32_t(Maskenform)));
    if (!Optionen().IconFensterFixierenAktuell) ActiveBar21->LayoutSpeichern(Programmverzeichnis + Menudatei);
    Hilfetext(QString());
    if (standard() == this) standard() = nullptr;
}

// --- layouts and modes --------------------------------------------------------------

QWidget* Buchungsmaske::Maskenelement(int element) const {
    if (element == 20) return Zeitraum;
    if (element >= 21 && element <= 26) return Buchungsbetrag[static_cast<size_t>(element - 21)];
    if (element >= 27 && element <= 29) return Saldo[static_cast<size_t>(element - 27)];
    if (element == 30) return SSDBData1;
    if (element == 31 || element == 32) return TKonto[static_cast<size_t>(element - 31)];
    if (element == 33) return TDBGrid1;
    return nullptr;
}

void Buchungsmaske::MaskenlayoutAnwenden(bool MitPosition, bool Neuaufbau) {
    (void)Neuaufbau;
    for (int i = 1; i <= MaskenElementAnzahl; ++i) {
        QWidget* w = Maskenelement(i);
        if (!w) continue;
        const MaskenFeldLayout& e = MaskenLayout[static_cast<size_t>(i)];
        // A hidden element keeps its place, colours and caption for when it shows again.
        if (MitPosition && e.Breite != 0)
            ElasticOne1->Anordnen(w, QRectF(e.Links / 100.0, e.Oben / 100.0, e.Breite / 100.0, e.Hoehe / 100.0));
        w->setVisible(!e.Ausgeblendet);
    }
    BetragsanzeigeSetzen();
}

void Buchungsmaske::BearbeitungsmodusSetzen(bool Anzeigemodus, bool NeueEingabe) {
    if (WerkzeugBand) {
        const int n = WerkzeugBand->ToolAnzahl();
        if (!Anzeigemodus) WerkzeugStatus.assign(static_cast<size_t>(n), false);
        for (int i = 0; i < n; ++i) {
            ui::Tool* t = WerkzeugBand->ToolAt(i);
            const QString& name = t->Name();
            if (name == QStringLiteral("Neu")) {
                t->setCaption(Anzeigemodus ? QStringLiteral("Neu<F9>") : QStringLiteral("Speichern<F9>"));
                t->setToolTipText(Anzeigemodus ? QStringLiteral("Neuen Datensatz eingeben")
                                               : QStringLiteral("Aktuellen Datensatz speichern"));
            } else if (name == QStringLiteral("Schließen")) {
                t->setCaption(Anzeigemodus ? QStringLiteral("Schließen") : QStringLiteral("Abbruch"));
                t->setToolTipText(Anzeigemodus ? QStringLiteral("Arbeitsfenster schließen")
                                               : QStringLiteral("Eingabe abbrechen ohne speichern"));
            } else if (name.isEmpty()) {
                continue;
            } else if (!Anzeigemodus) {
                WerkzeugStatus[static_cast<size_t>(i)] = t->Visible();
                t->setVisible(false);
            } else if (static_cast<size_t>(i) < WerkzeugStatus.size()) {
                t->setVisible(WerkzeugStatus[static_cast<size_t>(i)]);
            }
        }
    }
    NeueBuchung = NeueEingabe;
    Bearbeitung = !Anzeigemodus;
    SSDBData1->setEnabled(Anzeigemodus);
    if (Anzeigemodus) {
        SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    } else {
        SSDBData1->setCaptionFeld(QString());
        SSDBData1->setCaption(NeueEingabe ? QStringLiteral("Neue Buchung eingeben") : QStringLiteral("Vorhandene Buchung ändern"));
    }
    TDBGrid1->setEnabled(Anzeigemodus);
    Zeitraum->setEnabled(Anzeigemodus);
    if (Anzeigemodus) {
        for (QLabel* l : Saldo) l->clear();
        for (size_t k = 0; k < TKonto.size(); ++k) {
            if (TKonto[k]->isHidden()) continue;
            for (int zeile : {0, 2})
                for (int spalte : {1, 2}) TKontoTabellen[k].SetValue(zeile, spalte, vb::Variant(QString()));
            TKonto[k]->Refresh();
        }
    }
}
