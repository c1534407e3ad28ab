#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/dao/Dao.h"
#include "platform/vb/Variant.h"

class QWidget;

// The search state a searching window keeps while it is open.
struct Suchkriterien {
    int16_t SuchArt = -1;  // -2 cancelled, -1 off, 0 full text, 1 from/to, 2 SQL
    int16_t Suchunterart = 0;
    vb::Variant Suchwert;
    QString suchsql;
    int16_t SuchVolltextForm = 0;
};

// The search dialog as the entry points use it.
class Suchdialog {
public:
    virtual ~Suchdialog() = default;
    virtual void SuchInit(int16_t SuchVolltextForm, int16_t SuchArt, int16_t Suchunterart, const vb::Variant& Suchwert,
                          const QString& Fenstertitel, const QFont& Schrift, bool MitDirektverbindung,
                          dao::Recordset& Datensatzgruppe) = 0;
    virtual void ZeigenModal() = 0;
    // Results after the dialog closed; SuchArt -2 when it was cancelled.
    virtual int16_t SuchArt() const = 0;
    virtual vb::Variant Suchwert() const = 0;
    virtual int16_t Suchunterart() const = 0;
    virtual QString suchsql() const = 0;
    virtual int16_t SuchVolltextForm() const = 0;
};

// Installed by the program; without it no search dialog opens.
extern std::function<std::unique_ptr<Suchdialog>()> SuchdialogErzeugen;

// Runs the search dialog for the recordset and stores its outcome in Suche;
// a cancelled dialog leaves Suche as it was (a negative SuchArt becomes 0
// first, so that the dialog opens on the full-text search). The window title
// is that of the active window when none is given.
void DatensatzSuchen(Suchkriterien& Suche, dao::Recordset& Datensatzgruppe, const QFont& Schrift,
                     bool MitDirektverbindung, const QString& Fenstertitel = QString());

// Empties everything but SuchArt.
void SuchkriterienLoeschen(Suchkriterien& Suche);

// The F6 value list: shows the values and returns the chosen one, or nothing.
using Wertlistenauswahl = std::function<std::optional<QString>(dao::Recordset& werte, const QFont& schrift)>;
extern Wertlistenauswahl WertlisteZeigen;
// Puts the chosen value into the control; by default its user property
// (text of a line edit, value of a number field, current text of a combo).
extern std::function<void(QWidget* steuerelement, const QString& wert)> WertEinsetzen;

// The query of the values stored in the recordset's field: empty when the
// field is not in the recordset, is a yes/no or binary field, or has a name
// that cannot be bracketed safely.
QString WertauswahlSql(const dao::Recordset& Datensatzgruppe, const QString& feld);

// F6 in a bound input (its "DataField" property): offers the values already
// stored in that field of the client database and puts the chosen one into
// the control. Returns the value; the clipboard is never used.
std::optional<QString> WertauswahlF6(QWidget* Steuerelement, const dao::Recordset& Datensatzgruppe,
                                     const dao::Database& Datenbank);
// The same on the active client's database.
std::optional<QString> WertauswahlF6(QWidget* Steuerelement, const dao::Recordset& Datensatzgruppe);

// The calculator of F2 in the working windows; uebernahme: the result may
// go into the field that had the focus. Set by the program.
extern std::function<void(bool uebernahme)> RechnerAufrufen;

// Pop-up with entries ("text;;;1" carries the check mark) and a title; the
// 1-based entry chosen, 0 when closed without a choice.
extern std::function<int16_t(const QStringList& eintraege, const QString& titel)> PopupAuswahlZeigen;

// Lets the user pick the storage field among the recordset's fields;
// "Kein Speicherfeld benutzen" empties it, no choice leaves it.
void SpeicherfeldAuswahl(const dao::Recordset& Datensatzgruppe, QString& Speicherfeld);

// "Konten.KontoNr" -> "Konten.[KontoNr]", "Ort Name" -> "[Ort Name]".
QString FeldnameKlammern(const QString& Feldname);
