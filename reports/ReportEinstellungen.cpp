#include "reports/ReportEinstellungen.h"

ReportEinstellungen ReportEinstellung;

namespace {
bool laufAktiv = false;
}

int32_t AusgabezielVonIndex(int index) {
    static constexpr int32_t codes[] = {ausgabeziel::Bildschirm, ausgabeziel::Drucker, ausgabeziel::Fax,
                                        ausgabeziel::Datei, ausgabeziel::Abfragen};
    return index >= 0 && index < 5 ? codes[index] : -1;
}

int32_t ProjekttypVonDatei(const QString& datei) {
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

QStringList Begleitdateien(const QString& projektdatei) {
    const int32_t typ = ProjekttypVonDatei(projektdatei);
    if (!typ) return {};
    const QString basis = projektdatei.left(projektdatei.size() - 4);
    const QString k = ProjektEndung(typ).mid(1, 2);  // "LS", "CR", "LB"
    return {basis + u'.' + k + u'V', basis + u'.' + k + u'P', basis + QStringLiteral(".~") + ProjektEndung(typ).mid(1)};
}

QString ExportformatVonIndex(int index) {
    static const char* formate[] = {"PDF", "XML", "RTF", "XLS"};
    return index >= 0 && index < 4 ? QString::fromLatin1(formate[index]) : QString();
}

QString VorgabeRptSchluessel(const QString& kategorie) { return QStringLiteral("VorgabeRPT") + kategorie; }
QString VorgabeRptEinstellungenSchluessel(const QString& kategorie) {
    return QStringLiteral("VorgabeRPTEinstellungen") + kategorie;
}
QString VorgabeRptEmailSchluessel(const QString& kategorie) {
    return QStringLiteral("VorgabeRPTEmailEinstellungen") + kategorie;
}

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
    if (v.size() > 32767) return;  // element numbers are 16-bit
    v.push_back({name, wert, typ});
}

QString NullZeichenAbschneiden(const QString& text) {
    const qsizetype i = text.indexOf(QChar(0));
    return i < 0 ? text : text.left(i);
}

bool ReportLaeuft() { return laufAktiv; }

ReportLaufSperre::ReportLaufSperre() : m_erhalten(!laufAktiv) { laufAktiv = true; }
ReportLaufSperre::~ReportLaufSperre() {
    if (m_erhalten) laufAktiv = false;
}
