// The booking mask: controls, loading, activation, closing and the period journal.

#include "entry/Buchungsmaske.h"

#include <QLabel>
#include <QMainWindow>
#include <QVBoxLayout>

#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Zeitraum.h"
#include "entry/MaskenJournal.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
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
    ElasticOne1->resize(1000, 700);
    ElasticOne1->Anordnen(Zeitraum, QRectF(0.006, 0.01, 0.3, 0.04));
    ElasticOne1->Anordnen(TDBGrid1, QRectF(0.006, 0.06, 0.985, 0.3));
    ElasticOne1->Anordnen(SSDBData1, QRectF(0.006, 0.37, 0.5, 0.04));
    for (size_t i = 0; i < Saldo.size(); ++i)
        ElasticOne1->Anordnen(Saldo[i], QRectF(0.55, 0.45 + 0.05 * static_cast<double>(i), 0.2, 0.04));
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
    TDBGrid1->setDataSource(Data1);
    JournalLaden();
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
    QStringList felder;
    try {
        for (const dao::FeldInfo& f : FeldlisteVon(datenbank().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE 1 = 0"),
                                                                              dao::dbOpenSnapshot)))
            felder << f.name;
    } catch (const vb::Fehler&) {
    }
    TDBGrid1->HoldFields();
    try {
        journalOeffnen(JournalBasisSql + JournalBedingung + MaskenSortierung(Sortierfeld, Sortierrichtung, felder));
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
    if (EreignisseAktiv) AnzeigeAktualisieren(false);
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
        SSDBData1->setCaptionFeld(QStringLiteral("Buchungstext"));
    } else {
        SSDBData1->setCaptionFeld(QString());
        SSDBData1->setCaption(QStringLiteral("Keine Daten vorhanden"));
    }
}

void Buchungsmaske::Data1_Reposition() {
    // The balances and amounts per side follow with the entry part.
}

// --- activation, closing ----------------------------------------------------------

void Buchungsmaske::Form_Activate() {
    if (!RechtErteilt) {
        Entladen();
        return;
    }
    if (EreignisseAktiv) return;
    EreignisseAktiv = true;
    SaldenAnzeige = Optionen().KontenSaldoAnzeige;
    try {
        dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen() && !(rs.Bof() && rs.Eof())) {
            rs.MoveFirst();
            if (StartLfdNr > 0) {
                rs.FindFirst(QStringLiteral("LfdNr = ") + QString::number(StartLfdNr));
                if (rs.NoMatch()) rs.MoveFirst();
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
    if (!Optionen().IconFensterFixierenAktuell) ActiveBar21->LayoutSpeichern(Programmverzeichnis + Menudatei);
    Hilfetext(QString());
    if (standard() == this) standard() = nullptr;
}
