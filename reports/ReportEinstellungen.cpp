/*
 * Holds the one settings record of the program run and the lookups around it: codes for dialog
 * options and project files, the setting keys and the table of report categories. AuswahlBeginnen
 * clears the choice when the chooser starts, LaufZuruecksetzen the per-run fields after output or
 * cancel, and in between the record carries the choice. ReportLaufSperre marks a run through one
 * flag kept here, which ReportLaeuft reports.
 */
#include "reports/ReportEinstellungen.h"

#include <QRegularExpression>

ReportEinstellungen ReportEinstellung;

namespace {
// A plain flag without locking: it turns away a second run started from the event loop of the same
// thread and does not order threads.
bool laufAktiv = false;
}

int32_t AusgabezielVonIndex(int index) {
    // Follows the order of the dialog's options, not of the codes: index 0 gives Bildschirm (2),
    // index 3 gives Datei (8).
    static constexpr int32_t codes[] = {ausgabeziel::Bildschirm, ausgabeziel::Drucker, ausgabeziel::Fax,
                                        ausgabeziel::Datei, ausgabeziel::Abfragen};
    return index >= 0 && index < 5 ? codes[index] : -1;
}

int32_t ProjekttypVonDatei(const QString& datei) {
    // Upper case makes "konto1.crd" a Karte as well. A name shorter than four characters is
    // compared whole and gives 0.
    const QString e = datei.right(4).toUpper();
    if (e == QLatin1String(".LST")) return projekttyp::Liste;
    if (e == QLatin1String(".CRD")) return projekttyp::Karte;
    if (e == QLatin1String(".LBL")) return projekttyp::Etikett;
    return 0;
}

QString ProjektEndung(int32_t typ) {
    switch (typ) {
    case projekttyp::Liste: return QStringLiteral(".LST");
    case projekttyp::Karte: return QStringLiteral(".CRD");
    case projekttyp::Etikett: return QStringLiteral(".LBL");
    default: return {};
    }
}

QString ExportformatVonIndex(int index) {
    static const char* formate[] = {"PDF", "XML", "RTF", "XLS"};
    return index >= 0 && index < 4 ? QString::fromLatin1(formate[index]) : QString();
}

// The category follows the prefix without a separator, so none may begin with "Einstellungen" or
// "EmailEinstellungen": its key here would equal another category's key from the two functions
// below.
QString VorgabeRptSchluessel(const QString& kategorie) { return QStringLiteral("VorgabeRPT") + kategorie; }
QString VorgabeRptEinstellungenSchluessel(const QString& kategorie) {
    return QStringLiteral("VorgabeRPTEinstellungen") + kategorie;
}
QString VorgabeRptEmailSchluessel(const QString& kategorie) {
    return QStringLiteral("VorgabeRPTEmailEinstellungen") + kategorie;
}

const std::vector<Reportkategorie>& Reportkategorien() {
    // A category may stand in several rows with different presets ("Mandant" with 2 and with 3),
    // so the category alone does not identify a row.
    static const std::vector<Reportkategorie> k = {
        {"Journal", "Belegdruck", 3, false},
        {"Kassenbuch", "Buchungstabelle eines Finanzkontos", 2, false},
        {"Grafik", "Grafikfenster", 3, false},
        {"EAGraf", "Einnahmen-/Ausgabengrafik", 3, false},
        {"Mandant", "Mandantenliste", 2, false},
        {"Jahreswerte", "Buchungsprüfung, Jahreswerte", 3, false},
        {"Prüfung*", "Buchungsprüfung, andere Seiten", 2, false},
        {"Aktionsprotokoll", "Allgemeine Optionen", 2, false},
        {"RG", "Rechnung", 2, false},
        {"HistorieEinzel", "Buchungshistorie", 2, false},
        {"KontoKarte", "Stammdaten, Konto", 3, false},
        {"Vorlage", "Stammdaten, Vorlage", 3, false},
        {"Mandant", "Stammdaten, Mandant", 3, false},
        {"KdKarte", "Stammdaten, Kunde", 3, true},
        {"ArtKarte", "Stammdaten, Artikel", 3, true},
        {"Konto", "Stammdaten-Liste, Konten", 2, true},
        {"Vorl", "Stammdaten-Liste, Vorlagen", 2, true},
        {"Kostenstellen", "Stammdaten-Liste, Kostenstellen", 2, true},
        {"Umsatzsteuerkürzel", "Stammdaten-Liste, Umsatzsteuerkürzel", 2, true},
        {"Kd", "Stammdaten-Liste, Kunden", 2, true},
        {"Art", "Stammdaten-Liste, Artikel", 2, true},
        {"Konto", "Listenfenster, Kontenplan", 2, true},
        {"SuSa", "Listenfenster, Summen und Salden", 2, false},
        {"Vorl", "Listenfenster, Vorlagen", 2, true},
        {"Journal", "Listenfenster, Journal", 2, true},
        {"G#Jour", "Listenfenster, Journal gruppiert", 2, false},
        {"BuchungsKontrolle", "Listenfenster, Buchungskontrolle", 2, false},
        {"Sammel", "Listenfenster, Sammelbeleg", 2, false},
        {"Prognos", "Listenfenster, Prognose", 2, false},
        {"Kd", "Listenfenster, Kunden", 2, true},
        {"Art", "Listenfenster, Artikel", 2, true},
        {"Vorg", "Listenfenster, Vorgänge", 2, false},
        {"Rg", "Listenfenster, Rechnungen", 2, false},
        {"G#Vorg", "Listenfenster, Vorgänge gruppiert", 2, false},
        {"KasBe", "Listenfenster, Kassenbericht", 2, false},
        {"G1KasBe", "Listenfenster, Kassenbericht gruppiert", 2, false},
        {"HistorieJournalÄnderungen", "Listenfenster, Änderungen", 2, false},
        {"HistorieJournalLöschungen", "Listenfenster, Löschungen", 2, false},
        {"", "Listenfenster, Budget", 2, false},
    };
    return k;
}

QString KontoblattKategorie(bool endlos, bool monatlich, bool kassenbuch) {
    return QString::fromLatin1(endlos ? "Endlos" : "") + QString::fromLatin1(monatlich ? "G1" : "") +
           QString::fromLatin1(kassenbuch ? "Kassenbuch" : "Kontenblatt");
}

bool IstReportkategorie(const QString& kategorie) {
    for (const Reportkategorie& k : Reportkategorien()) {
        // Escaping comes first, so that all other characters stay literal; the escaped "*" and "#"
        // then become any text and one or more digits. "G#Jour" thus matches "G12Jour" but not
        // "GJour", and "Prüfung*" also matches "Prüfung" alone. Case counts, and the row with the
        // empty category matches an empty text.
        QString muster = QRegularExpression::escape(QString::fromUtf8(k.kategorie));
        muster.replace(QStringLiteral("\\*"), QStringLiteral(".*")).replace(QStringLiteral("\\#"), QStringLiteral("\\d+"));
        if (QRegularExpression(QStringLiteral("^(?:") + muster + QStringLiteral(")$")).match(kategorie).hasMatch()) return true;
    }
    return QRegularExpression(QStringLiteral("^(Endlos)?(G1)?(Kassenbuch|Kontenblatt)$")).match(kategorie).hasMatch();
}

// Mode flags, type presets and e-mail fields keep their values, so what a caller sets before the
// chooser starts survives.
void ReportEinstellungen::AuswahlBeginnen() {
    Reportdatei.clear();
    ExportDatei.clear();
    ExportFormat.clear();
    ExportPfad.clear();
    Aktion = 0;
    Ausgabeziel = 0;
    Kopien = 1;
    Wiederholen = false;
    InZipArchiv = false;
}

// Reportdatei, Ausgabeziel, Kopien, Aktion and Wiederholen survive and can still be read after the
// run. KontoblattModus does not, so KontoblattrundeVorbereiten has to be called again before each
// round.
void ReportEinstellungen::LaufZuruecksetzen() {
    ExportDatei.clear();
    ExportFormat.clear();
    ExportPfad.clear();
    EmailEmpfaenger.clear();
    EmailBetreff.clear();
    EmailText.clear();
    EmailAdresse.clear();
    Selektivdruck = false;
    KontoblattModus = false;
    AlsEmailSenden = false;
    RechnungsModus = false;
    InZipArchiv = false;
    WaehrungNr = -1;
}

void VariableAnhaengen(ReportVariablen& v, const QString& name, const vb::Variant& wert, int32_t typ) {
    if (v.empty()) v.emplace_back();
    // With the unused element 0 the array holds at most 32768 elements, so the last index is
    // 32767; a variable beyond that is not added.
    if (v.size() > 32767) return;  // element numbers are 16-bit
    v.push_back({name, wert, typ});
}

bool ReportLaeuft() { return laufAktiv; }

// m_erhalten is taken from the flag before the body raises it. A second lock therefore gets false,
// and its destructor leaves the flag to the first.
ReportLaufSperre::ReportLaufSperre() : m_erhalten(!laufAktiv) { laufAktiv = true; }
ReportLaufSperre::~ReportLaufSperre() {
    if (m_erhalten) laufAktiv = false;
}
