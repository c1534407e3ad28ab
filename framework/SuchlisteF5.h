#pragma once

// The modal selection list of a master table, the journal or the invoices:
// a grid with filter row and saved searches; the chosen record is handed
// back by positioning the caller's own recordset on it.

#include <QFont>
#include <QMdiSubWindow>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "framework/Suchbedingung.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"
#include "platform/vb/Variant.h"

class QComboBox;
class QLabel;
class clsGrid;
namespace ui {
class TDBGrid;
}

// What a kind of list brings with it: title, initial order, and the table
// whose saved searches it offers. Unknown kinds give empty texts and "ASC".
struct Suchlistenart {
    QString titel;
    QString sortFeld;
    QString richtung = QStringLiteral("ASC");
    QString vorlagenTabelle;
    bool verknuepft = false;  // the kind's table lives in the linked database while the direct link is on
};
Suchlistenart SuchlistenartLesen(int16_t art);
// Where the saved searches of a kind are kept: the database the search dialog
// reads and writes them in for the windows of that kind, the linked one while
// the direct link is on and the kind's table lives there, else the client's.
dao::Database SuchvorlagenDatenbank(const Suchlistenart& art);

// The condition the list always applies: the caller's condition bracketed,
// and the search text anywhere in the joined text fields of the caller's
// recordset (ignored when it has none).
QString SuchlistenBedingung(const QString& bedingung, const QString& suchtext, const dao::Recordset& rs);
// The list's query: base, the conditions each bracketed and joined by AND,
// then the order.
QString SuchlistenSql(const QString& basis, const QString& bedingung, const QString& filter, const QString& vorlage,
                      const QString& sortFeld, const QString& richtung);
// Moves rs to the first record whose field equals wert (as a number unless
// the field is a text); false when there is none or the value is unusable.
bool AufSchluesselSetzen(dao::Recordset& rs, const QString& feld, const vb::Variant& wert);

class SuchlisteF5 : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit SuchlisteF5(QWidget* parent = nullptr);
    ~SuchlisteF5() override;

    void SonderTitel(const QString& titel) { m_art.titel = titel; }
    // The database the list queries, that of the caller's recordset; one
    // that is not open stands for the client database.
    void SuchDatenbank(const dao::Database& db) { m_db = db; }
    void SuchArt(dao::Recordset& rs, const QString& Schluesselfeld, const QString& Abfragebasis, const QFont& Schrift,
                 const vb::Variant& Startwert, const QString& Bedingung, const QString& Suchtext,
                 const QString& Navigatortitel, int16_t Art);
    // The chosen record's bookmark in the caller's recordset, or nothing;
    // the caller discards the window afterwards.
    std::optional<dao::Lesezeichen> SuchBookmark();

    // Loads and queries as at the first showing (the modal show calls it).
    void Laden();
    // Enter or double click (true), Esc (false): takes the choice over.
    void Uebernehmen(bool gewaehlt);
    // The saved search chosen in the combo (0: none); runs the query again.
    void VorlageWaehlen(int eintrag);

    ui::TDBGrid* TDBGrid1 = nullptr;
    QComboBox* TDBCombo1 = nullptr;
    QLabel* Statusbar = nullptr;
    dao::Recordset Liste() const { return m_liste; }
    QString letzteSql() const { return m_sql; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;

private:
    bool abfragen();
    void erstesAktivieren();

    dao::Recordset m_rs;
    dao::Recordset m_liste;
    dao::Database m_db;
    QString m_schluessel, m_basis, m_bedingung, m_navigator, m_filter, m_suchSpalte, m_sql;
    vb::Variant m_start;
    int16_t m_artCode = 0;
    Suchlistenart m_art;
    std::vector<std::pair<QString, QString>> m_vorlagen;  // name, condition
    std::vector<Suchfeld> m_felder;  // of the list, for checking saved searches
    std::unique_ptr<clsGrid> m_grid;
    bool m_geladen = false;
    bool m_gewaehlt = false;
};

// Configures a fresh list, shows it modally and returns the chosen record's
// bookmark in rs (rs stands on it), empty when closed without a choice.
dao::Lesezeichen SuchlisteF5Ausfuehren(dao::Recordset& rs, const QString& Schluesselfeld, const QString& Abfragebasis,
                                       const QFont& Schrift, const vb::Variant& Startwert, const QString& Bedingung,
                                       const QString& Suchtext, const QString& Navigatortitel, int16_t Art);
