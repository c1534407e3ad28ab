#pragma once

// What every print run shares: the one settings record that carries the
// choices from the caller to the chooser, to the output and back, the report
// variables, the output codes and the stored defaults of a category.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "platform/report/Wert.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Variant.h"

// Output codes (Ausgabeziel) and the dialog's option index that gives each.
namespace ausgabeziel {
enum : int32_t { Abfragen = 0, Drucker = 1, Bildschirm = 2, Datei = 8, Fax = 16 };
}
// The code of the dialog's output option 0..4; -1 for another index.
int32_t AusgabezielVonIndex(int index);

// Project types; the type of a file comes from its last four characters.
namespace projekttyp {
enum : int32_t { Etikett = 1, Liste = 2, Karte = 3 };
}
int32_t ProjekttypVonDatei(const QString& datei);  // 0 for another extension
QString ProjektEndung(int32_t typ);                // ".LST", ".CRD", ".LBL"

// The export formats of the dialog's options 0..3: "PDF", "XML", "RTF", "XLS".
QString ExportformatVonIndex(int index);

// Keys of the stored defaults of a category in the client's settings.
QString VorgabeRptSchluessel(const QString& kategorie);
QString VorgabeRptEinstellungenSchluessel(const QString& kategorie);
QString VorgabeRptEmailSchluessel(const QString& kategorie);
inline const QString VorgabeRptEinstellungenLeer = QStringLiteral("0,1");

// The categories by which callers name what they print: the prefix of their
// project files and the suffix of their stored defaults, with the presets
// each caller makes. Equal categories share projects and defaults.
struct Reportkategorie {
    const char* kategorie;  // "G#Jour": "G" & the group number & "Jour"; "Prüfung*": followed by the page
    const char* aufrufer;
    int32_t vorgabeTyp;
    bool alleTypen;
};
const std::vector<Reportkategorie>& Reportkategorien();
// The account sheet window's eight: "Endlos" for continuous print, "G1" when
// grouped by month, then "Kassenbuch" or "Kontenblatt".
QString KontoblattKategorie(bool endlos, bool monatlich, bool kassenbuch);
// Whether a text names a category of the table (patterns included).
bool IstReportkategorie(const QString& kategorie);

struct ReportEinstellungen {
    int32_t Ausgabeziel = 0;
    QString Reportdatei;
    int16_t Kopien = 1;
    bool KontoblattModus = false;
    QString Kontenbereich;
    QString KontoblattBedingung;
    QString KontoblattSortierung;
    vb::Variant KontoblattVon;
    vb::Variant KontoblattBis;
    bool NurBebuchteKonten = false;
    int16_t Aktion = 0;
    int32_t ProjektTyp = 0;
    bool AlleTypen = false;
    int32_t VorgabeTyp = 0;
    bool Wiederholen = false;
    bool Selektivdruck = false;
    bool Monatsgruppierung = false;
    int32_t WaehrungNr = -1;
    // Before each round of an account-sheet or cash-book print: the sheet's
    // mode on the accounts of bereich, with the second project kind offered.
    void KontoblattrundeVorbereiten(const QString& bereich, bool monatlich) {
        KontoblattModus = true;
        Kontenbereich = bereich;
        AlleTypen = false;
        VorgabeTyp = 2;
        Monatsgruppierung = monatlich;
    }
    bool AlsEmailSenden = false;
    QString EmailEmpfaenger;
    QString EmailAdresse;
    QString EmailBetreff;
    QString EmailText;
    QString ExportFormat;
    QString ExportDatei;
    QString ExportPfad;
    bool RechnungsModus = false;
    bool InZipArchiv = false;

    // At the start of every chooser call.
    void AuswahlBeginnen();
    // When the dialog is cancelled and when the output ends: the per-run
    // fields; the account-sheet fields and the type presets stay.
    void LaufZuruecksetzen();
};

// The one record of the program run; other windows set its fields.
extern ReportEinstellungen ReportEinstellung;

// One variable handed to the report engine.
struct ReportVariable {
    QString Name;
    vb::Variant Wert;
    int32_t Typ = 0;
};
// Element 0 stays unused; producers append behind the last element.
using ReportVariablen = std::vector<ReportVariable>;
// Appends one variable (an empty array first gets its element 0).
void VariableAnhaengen(ReportVariablen& v, const QString& name, const vb::Variant& wert, int32_t typ);

// The first character of code 0 and everything after it cut off.
using vb::NullZeichenAbschneiden;

// A print run is under way: the record belongs to it. Chooser and output
// refuse to start meanwhile (the run yields to the event loop).
bool ReportLaeuft();
inline const QString ReportLaeuftMeldung = QStringLiteral(
    "Es wird gerade ein anderer Report ausgegeben.\rBitte warten Sie, bis diese Ausgabe beendet ist.");

// Marks the run for its lifetime; laeuft() is false when another one held it.
class ReportLaufSperre {
public:
    ReportLaufSperre();
    ~ReportLaufSperre();
    ReportLaufSperre(const ReportLaufSperre&) = delete;
    ReportLaufSperre& operator=(const ReportLaufSperre&) = delete;
    bool erhalten() const { return m_erhalten; }

private:
    bool m_erhalten;
};
