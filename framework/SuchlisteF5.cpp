/*
 * Runs the F5 selection list: a read-only query shown in a grid, narrowed by the caller's
 * condition, the filter row and a saved search. SuchArt stores the request, Laden fills the window
 * once, and abfragen rebuilds the SQL and the list whenever filter, order or saved search changes.
 * Two recordsets are in play: m_liste feeds the grid, while m_rs belongs to the caller and is
 * moved when a choice is taken over. SuchArt has to come before the window is shown, and
 * SuchBookmark after it has closed.
 */
#include "framework/SuchlisteF5.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "framework/Suche.h"
#include "framework/clsGrid.h"
#include "framework/datsuche.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"

using vb::Variant;

namespace {

const QString GridHilfe = QStringLiteral("Vorhandene Daten, Auswahl per<Enter>/Doppelklick");
const QString KeineVorlage = QStringLiteral("Keine Suchanfrage ausgewählt");

// The first part that is not blank opens the WHERE clause and later ones are joined by AND. A part
// containing OR must arrive bracketed, since AND binds tighter.
QString bedingungAnfuegen(const QString& sql, const QString& teil) {
    if (teil.trimmed().isEmpty()) return sql;
    return sql + (sql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) + teil;
}

}  // namespace

// Linear search by code. The titles also name the stored grid layout and the window caption, so
// changing one detaches settings saved under it. They go through fromUtf8 because some contain
// umlauts.
Suchlistenart SuchlistenartLesen(int16_t art) {
    struct Zeile {
        int16_t code; const char* titel; const char* feld; const char* richtung; const char* tabelle;
        bool verknuepft = false;
    };
    static const Zeile tabelle[] = {
        {1, "Konten", "KontoNr", "ASC", "Konten", true},
        {2, "Buchungen", "LfdNr", "ASC", "Journal", true},
        {3, "Vorlagen", "Nr", "ASC", "Buchungsvorlagen", true},
        {5, "Kostenstellen", "Kostenstelle", "ASC", "Kostenstellen", true},
        {6, "Personenkonten", "OPKontoNr", "ASC", "Personenkonten"},
        {7, "OP-Vorgänge", "VorgangsNr", "ASC", "OPVorgang"},
        {101, "Journal", "Journal.LfdNr", "ASC", "Journal", true},
        {106, "Umsatzsteuerkürzel", "Nr", "ASC", "UStKuerzel"},
        {401, "Kontenliste", "Konten.KontoNr", "ASC", "Konten", true},
        {2001, "Kunden", "Nr", "ASC", "Kunden"},
        {2002, "Artikel", "Nr", "ASC", "Artikel"},
        {2003, "Rechnungsliste", "Datum", "DESC", "Vorgang"},
        {3001, "HistorieKundenRg", "Datum", "DESC", "Vorgang"},
        {3002, "HistorieArtikelRg", "Datum", "DESC", "Vorgang"},
    };
    for (const Zeile& z : tabelle)
        if (z.code == art)
            return {QString::fromUtf8(z.titel), QString::fromUtf8(z.feld), QString::fromUtf8(z.richtung),
                    QString::fromUtf8(z.tabelle), z.verknuepft};
    return {};
}

// If the direct link is flagged but its database is not open, the client database is used instead.
dao::Database SuchvorlagenDatenbank(const Suchlistenart& art) {
    const MandantZustand& m = AktiverMandant();
    return art.verknuepft && m.Direktverbindung && m.DirektDatenbank.istOffen() ? m.DirektDatenbank
                                                                                 : m.MandantDatenbank;
}

QString SuchlistenBedingung(const QString& bedingung, const QString& suchtext, const dao::Recordset& rs) {
    // Bracketed at once, so that an OR in the caller's condition cannot escape when the text
    // search is added: A=1 OR B=2 becomes (A=1 OR B=2) AND (...).
    QString b = bedingung.isEmpty() ? QString() : u'(' + bedingung + u')';
    if (suchtext.isEmpty()) return b;
    QStringList felder;
    try {
        const dao::Felder f = rs.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field feld = f(i);
            // A column without a source field is calculated, and Jet does not accept its alias in
            // a WHERE clause.
            if (feld.SourceField().isEmpty()) continue;
            if (feld.Type() != dao::dbText && feld.Type() != dao::dbMemo) continue;
            felder << feld.Name();
        }
    } catch (const vb::Fehler&) {
        // When the fields cannot be read the search text is dropped, but the caller's condition
        // still applies.
        return b;
    }
    const QString test = VolltextBedingung(felder, suchtext).trimmed();
    if (test.isEmpty()) return b;
    return b.isEmpty() ? u'(' + test + u')' : b + QStringLiteral(" AND (") + test + u')';
}

// The base must not have a WHERE or ORDER BY of its own, as both are appended here. With base
// SELECT * FROM Konten, condition (A=1), filter B=2 and order KontoNr ASC the result ends in WHERE
// (A=1) AND (B=2) ORDER BY KontoNr ASC. The condition is taken as it stands because
// SuchlistenBedingung has bracketed it; filter and saved search get their brackets here.
QString SuchlistenSql(const QString& basis, const QString& bedingung, const QString& filter, const QString& vorlage,
                      const QString& sortFeld, const QString& richtung) {
    QString w = bedingungAnfuegen({}, bedingung);
    w = bedingungAnfuegen(w, filter.trimmed().isEmpty() ? QString() : u'(' + filter + u')');
    w = bedingungAnfuegen(w, vorlage.trimmed().isEmpty() ? QString() : u'(' + vorlage + u')');
    QString sql = basis + w;
    if (!sortFeld.isEmpty()) sql += QStringLiteral(" ORDER BY ") + sortFeld + u' ' + richtung;
    return sql;
}

bool AufSchluesselSetzen(dao::Recordset& rs, const QString& feld, const Variant& wert) {
    try {
        const QString name = FeldnameKlammern(feld);
        const int typ = rs.Fields(feld).Type();
        QString kriterium;
        if (typ == dao::dbText || typ == dao::dbMemo) {
            QString t = vb::alsText(wert).value_or(QString());
            // Doubled quotes keep the literal whole: O'Neil is searched as 'O''Neil'.
            t.replace(u'\'', QStringLiteral("''"));
            kriterium = name + QStringLiteral(" = '") + t + u'\'';
        } else {
            const std::optional<double> d = vb::alsDouble(wert);
            if (!d) return false;
            // VB's Str puts a blank before positive numbers, hence the trim.
            kriterium = name + QStringLiteral(" = ") + vb::Str(Variant(*d)).trimmed();
        }
        rs.FindFirst(kriterium);
        return !rs.NoMatch();
    } catch (const vb::Fehler&) {
        return false;
    }
}

SuchlisteF5::SuchlisteF5(QWidget* parent) : ui::Dialogfenster(QStringLiteral("SuchlisteF5"), parent) {
    KeyPreview = true;
    auto* l = new QVBoxLayout(this);
    TDBCombo1 = new QComboBox(this);
    TDBGrid1 = new ui::TDBGrid(this);
    Statusbar = new QLabel(this);
    l->addWidget(TDBCombo1);
    l->addWidget(TDBGrid1, 1);
    l->addWidget(Statusbar);
    // activated fires on a user's choice but not on setCurrentIndex, so VorlageWaehlen and
    // abfragen can set the index without starting another query.
    connect(TDBCombo1, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { VorlageWaehlen(i); });
    connect(TDBGrid1, &ui::TDBGrid::DblClick, this, [this] { Uebernehmen(true); });
    connect(TDBGrid1, &ui::TDBGrid::KeyDown, this, [this](int& KeyCode, int) {
        if (KeyCode == ui::vbKeyReturn || KeyCode == ui::vbKeyEscape) {
            const bool gewaehlt = KeyCode == ui::vbKeyReturn;
            // Cleared before the window closes, so that the key counts as used and is not handled
            // again.
            KeyCode = 0;
            Uebernehmen(gewaehlt);
        }
    });
}

// Defined here because the header only declares clsGrid, and unique_ptr needs the complete type to
// delete it.
SuchlisteF5::~SuchlisteF5() = default;

// Replaces m_art as a whole, so SonderTitel takes effect only when called after this and before
// Laden.
void SuchlisteF5::SuchArt(dao::Recordset& rs, const QString& Schluesselfeld, const QString& Abfragebasis,
                          const QFont& Schrift, const Variant& Startwert, const QString& Bedingung,
                          const QString& Suchtext, const QString& Navigatortitel, int16_t Art) {
    m_rs = rs;
    m_schluessel = Schluesselfeld;
    m_basis = Abfragebasis;
    setFont(Schrift);
    if (!Startwert.istEmpty()) m_start = Startwert;
    m_navigator = Navigatortitel;
    m_artCode = Art;
    m_art = SuchlistenartLesen(Art);
    m_bedingung = SuchlistenBedingung(Bedingung, Suchtext, rs);
}

bool SuchlisteF5::abfragen() {
    QString vorlage;
    const int i = TDBCombo1->currentIndex();
    // Entry 0 stands for no saved search, so entry 1 belongs to m_vorlagen[0].
    if (i > 0 && i <= int(m_vorlagen.size())) {
        vorlage = m_vorlagen[size_t(i - 1)].second;
        // saved searches are shared by every station: run only a plain condition
        if (!SuchbedingungPruefen(vorlage, m_felder)) {
            ui::MsgBox(SuchEingabeFehler, ui::vbExclamation);
            // The query still runs, just without the refused condition.
            TDBCombo1->setCurrentIndex(0);
            vorlage.clear();
        }
    }
    m_sql = SuchlistenSql(m_basis, m_bedingung, m_filter, vorlage, m_art.sortFeld, m_art.richtung);
    // Opened into a local first: if opening or loading fails, m_liste and the grid keep the
    // previous result.
    dao::Recordset neu;
    try {
        dao::Database db = m_db.istOffen() ? m_db : AktiverMandant().MandantDatenbank;
        neu = db.OpenRecordset(m_sql, dao::dbOpenDynaset, dao::dbReadOnly);
        RecordsetVollLaden(neu);
    } catch (const vb::Fehler& e) {
        ui::MsgBox(QStringLiteral("Fehler bei der Datenermittlung!\r\rFehler: %1\rBeschreibung: %2")
                       .arg(e.Nummer())
                       .arg(e.Beschreibung()));
        return false;
    }
    m_liste = neu;
    // Collected once, from the first query that succeeds. Fields with a known source are entered
    // twice, by their name in the list and as table.field, so that a saved condition may use
    // either form.
    if (m_felder.empty()) {
        try {
            const dao::Felder f = neu.Fields();
            for (int k = 0; k < f.Count(); ++k) {
                const dao::Field feld = f(k);
                m_felder.push_back({feld.Name(), feld.Type()});
                if (!feld.SourceTable().isEmpty() && !feld.SourceField().isEmpty())
                    m_felder.push_back({feld.SourceTable() + u'.' + feld.SourceField(), feld.Type()});
            }
        } catch (const vb::Fehler&) {
        }
    }
    TDBGrid1->setDataSource(neu);
    // Still null during the first query; erstesAktivieren creates the helper afterwards. From then
    // on it must be given each new recordset, and the search column is read back for Form_Unload
    // to store.
    if (m_grid) {
        m_grid->theGridRs(neu);
        m_suchSpalte = m_grid->GridSuchFeld();
    }
    return true;
}

// The order matters: the caption comes first because windowTitle() is used for the stored search
// column and the grid helper, the saved searches fill the combo before the query reads its index,
// and columns can be taken from the source only once abfragen has set one.
void SuchlisteF5::Laden() {
    if (m_geladen) return;
    m_geladen = true;
    setWindowIcon(ui::BildLaden(GridGrafikverzeichnis() + QStringLiteral("Suchen32.ico")));
    setCaption(QStringLiteral("Suchliste ") + m_art.titel);
    // The layout name is cut to 30 characters. The suffix takes 11, so titles of up to 19
    // characters keep it whole; longer titles that agree in their first 30 characters share a
    // layout.
    const bool neu =
        TabellenLayoutLaden(*TDBGrid1, (m_art.titel + QStringLiteral("F5Suchliste")).left(30), m_art.sortFeld, m_art.richtung);
    TDBCombo1->addItem(KeineVorlage);
    for (const Suchvorlage& v : SuchvorlagenLesen(SuchvorlagenDatenbank(m_art), m_art.vorlagenTabelle))
        m_vorlagen.push_back({v.Suchname, v.SQLBefehl});
    for (const auto& v : m_vorlagen) TDBCombo1->addItem(v.first);
    abfragen();
    if (neu) TDBGrid1->SpaltenAusQuelle();
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    TDBGrid1->setFilterBar(true);
    m_suchSpalte = IniLesen(QString(), windowTitle(), QStringLiteral("SuchlisteSpalte"), QString());
    erstesAktivieren();
}

void SuchlisteF5::erstesAktivieren() {
    if (!m_start.istEmpty() && !vb::alsText(m_start).value_or(QString()).trimmed().isEmpty() && m_liste.istOffen()) {
        // The grid follows m_liste through its bookmark. If the start value is not found, the list
        // simply opens without a preselection.
        if (AufSchluesselSetzen(m_liste, m_schluessel, m_start)) TDBGrid1->setBookmark(m_liste.Bookmark());
    }
    try {
        NegativWerteRot(*TDBGrid1, m_liste);
    } catch (const vb::Fehler&) {
    }
    m_grid = std::make_unique<clsGrid>();
    m_grid->theGrid(TDBGrid1, m_liste, m_art.sortFeld, m_art.richtung, windowTitle(), GridHilfe, false);
    // Connected after theGrid, so nothing signalled during its setup starts a query. Later the
    // helper's filter and order are copied into the members from which abfragen builds the SQL.
    connect(m_grid.get(), &clsGrid::GridNeuSortieren, this, [this] {
        m_filter = m_grid->FilterSuchText();
        m_art.sortFeld = m_grid->GridSortFeld();
        m_art.richtung = m_grid->GridSortRichtung();
        abfragen();
    });
}

void SuchlisteF5::Form_Load() {
    // Does nothing if Laden was already called directly, as m_geladen guards it.
    Laden();
    FensterpositionVerwalten(this, false, true);
}

void SuchlisteF5::Form_Unload(bool&) {
    FensterpositionVerwalten(this, true, true);
    // An empty column name is not written, so the stored one survives.
    if (!m_suchSpalte.isEmpty()) IniSchreiben(QString(), windowTitle(), QStringLiteral("SuchlisteSpalte"), Variant(m_suchSpalte));
}

void SuchlisteF5::VorlageWaehlen(int eintrag) {
    // Needed for calls from code, such as the Delete key; after a user's choice the combo already
    // stands there.
    TDBCombo1->setCurrentIndex(eintrag);
    abfragen();
    Hilfetext(QStringLiteral("Auswahl einer gespeicherten Suchanfrage, Löschen(Entf)"));
}

// Bookmarks are valid only in their own recordset, so the chosen row is carried over by its key:
// the grid's bookmark positions m_liste, and the key value read there is searched in m_rs. An
// empty recordset, a missing row, a key not found or a database error all turn the choice into
// none.
void SuchlisteF5::Uebernehmen(bool gewaehlt) {
    m_gewaehlt = gewaehlt;
    if (m_gewaehlt) {
        try {
            if (m_rs.RecordCount() == 0 && (m_rs.Bof() || m_rs.Eof())) {
                m_gewaehlt = false;
            } else {
                const QByteArray lz = TDBGrid1->Bookmark();
                if (!lz.isEmpty()) m_liste.SetBookmark(lz);
                if (m_liste.Eof() || m_liste.Bof()) m_gewaehlt = false;
                else m_gewaehlt = AufSchluesselSetzen(m_rs, m_schluessel, m_liste.Wert(m_schluessel));
            }
        } catch (const vb::Fehler&) {
            m_gewaehlt = false;
        }
    }
    // Closes the same way with or without a choice; m_gewaehlt tells the two apart.
    accept();
}

// Reads the position Uebernehmen left in m_rs, so m_rs must not be moved in between.
std::optional<dao::Lesezeichen> SuchlisteF5::SuchBookmark() {
    if (!m_gewaehlt) return std::nullopt;
    try {
        return m_rs.Bookmark();
    } catch (const vb::Fehler&) {
        return std::nullopt;
    }
}

void SuchlisteF5::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // Delete returns to entry 0 and leaves the stored search itself untouched. Both keys act only
    // while the combo has the focus; the grid handles its own Enter and Escape.
    if (KeyCode == ui::vbKeyDelete && TDBCombo1->hasFocus()) {
        KeyCode = 0;
        VorlageWaehlen(0);
    } else if (KeyCode == ui::vbKeyEscape && TDBCombo1->hasFocus()) {
        KeyCode = 0;
        Uebernehmen(false);
    }
}

dao::Lesezeichen SuchlisteF5Ausfuehren(dao::Recordset& rs, const QString& Schluesselfeld, const QString& Abfragebasis,
                                       const QFont& Schrift, const Variant& Startwert, const QString& Bedingung,
                                       const QString& Suchtext, const QString& Navigatortitel, int16_t Art) {
    SuchlisteF5 fenster;
    fenster.SuchArt(rs, Schluesselfeld, Abfragebasis, Schrift, Startwert, Bedingung, Suchtext, Navigatortitel, Art);
    fenster.ZeigenModal();
    // Read while the window still exists, because the choice lives in its members.
    return fenster.SuchBookmark().value_or(dao::Lesezeichen());
}
