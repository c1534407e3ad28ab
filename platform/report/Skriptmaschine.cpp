/*
 * A print engine that prints nothing: it logs the calls made to it and answers them from a script.
 * The script is set up first with antwort() and benutzt(); the calls then run through aufruf(),
 * and aufrufe() and protokoll() show afterwards what happened. Beyond the log it keeps a page
 * number, driven by the answer -998, and the options and texts that were set, so they can be read
 * back.
 */
#include "platform/report/Skriptmaschine.h"

namespace report {

// Extensions come without the dot; any other option gives an empty text.
QString Standardendung(int option) {
    switch (option) {
    case 0: return QStringLiteral("LBL");
    case 3: return QStringLiteral("CRD");
    case 6: return QStringLiteral("LST");
    default: return {};
    }
}

// nummer counts the calls of that one function from 1: antwort("Drucken", 2, -998) lets the first
// Drucken succeed and the second report -998. Scripting the same call again replaces the earlier
// answer. Returns the object, so settings can be chained.
Skriptmaschine& Skriptmaschine::antwort(const QString& funktion, int nummer, int32_t ergebnis) {
    m_antworten[{funktion, nummer}] = ergebnis;
    return *this;
}

// Adds to the names given before. As long as no name has been given, every name counts as used.
Skriptmaschine& Skriptmaschine::benutzt(const QStringList& namen) {
    for (const QString& n : namen) m_benutzt.insert(n.toCaseFolded());
    return *this;
}

std::vector<Skriptmaschine::Aufruf> Skriptmaschine::aufrufe(const QString& funktion) const {
    std::vector<Aufruf> r;
    for (const Aufruf& a : m_aufrufe)
        if (a.name == funktion) r.push_back(a);
    return r;
}

// One line for each call, in order, such as "FeldBenutzt(Ort) = 1".
QStringList Skriptmaschine::protokoll() const {
    QStringList r;
    for (const Aufruf& a : m_aufrufe)
        r << a.name + QStringLiteral("(") + a.argumente.join(QStringLiteral(", ")) + QStringLiteral(") = ") +
                 QString::number(a.ergebnis);
    return r;
}

// The common path of the engine calls. The log entry is added last, so directly afterwards
// m_aufrufe.back() is this very call, and callers use that to correct its result.
int32_t Skriptmaschine::aufruf(const QString& name, QStringList argumente) {
    const int n = ++m_zaehler[name];
    int32_t e = 0;
    auto it = m_antworten.find({name, n});
    if (it != m_antworten.end()) e = it->second;
    // Comes after the script lookup so that a cancel beats any scripted answer. Cancelled calls
    // are still counted and logged.
    if (m_abgebrochen) e = -99;
    m_aufrufe.push_back({name, std::move(argumente), e});
    return e;
}

int32_t Skriptmaschine::FelderBeginnen() { return aufruf(QStringLiteral("FelderBeginnen"), {}); }
int32_t Skriptmaschine::VariablenBeginnen() { return aufruf(QStringLiteral("VariablenBeginnen"), {}); }
int32_t Skriptmaschine::FeldDefinieren(const QString& name, const QString& inhalt, uint32_t typ) {
    // The type is logged in hexadecimal without a prefix, so 255 appears as "ff".
    return aufruf(QStringLiteral("FeldDefinieren"), {name, inhalt, QString::number(typ, 16)});
}
int32_t Skriptmaschine::VariableDefinieren(const QString& name, const QString& inhalt, uint32_t typ) {
    return aufruf(QStringLiteral("VariableDefinieren"), {name, inhalt, QString::number(typ, 16)});
}
int32_t Skriptmaschine::BildvariableDefinieren(const QString& name, int32_t handle, uint32_t typ) {
    return aufruf(QStringLiteral("BildvariableDefinieren"), {name, QString::number(handle), QString::number(typ, 16)});
}
int32_t Skriptmaschine::SummenvariableSetzen(const QString& name, const QString& inhalt) {
    return aufruf(QStringLiteral("SummenvariableSetzen"), {name, inhalt});
}
int32_t Skriptmaschine::SortierungenBeginnen() { return aufruf(QStringLiteral("SortierungenBeginnen"), {}); }
int32_t Skriptmaschine::SortierungDefinieren(const QString& kennung, const QString& anzeige) {
    return aufruf(QStringLiteral("SortierungDefinieren"), {kennung, anzeige});
}
int32_t Skriptmaschine::FeldBenutzt(const QString& name) {
    const int32_t e = aufruf(QStringLiteral("FeldBenutzt"), {name});
    // A scripted answer other than 0, or a cancel, goes straight back. A scripted 0 is the same as
    // none, so to have a field reported as unused, name other fields with benutzt().
    if (e != 0) return e;
    // After benutzt({"Ort"}), "ORT" gives 1 and "Name" gives 0. The assignment also puts the 1
    // into the log, where aufruf() had entered 0.
    return m_benutzt.empty() || m_benutzt.count(name.toCaseFolded()) ? (m_aufrufe.back().ergebnis = 1) : 0;
}
int32_t Skriptmaschine::VariableBenutzt(const QString& name) {
    // Fields and variables share one set of used names.
    const int32_t e = aufruf(QStringLiteral("VariableBenutzt"), {name});
    if (e != 0) return e;
    return m_benutzt.empty() || m_benutzt.count(name.toCaseFolded()) ? (m_aufrufe.back().ergebnis = 1) : 0;
}
int32_t Skriptmaschine::DruckBeginnen(int projekttyp, const QString& datei, int32_t optionen, int boxtyp, QWidget*,
                                      const QString& titel) {
    // The count starts again even if the script makes this call fail. The window is left out of
    // the log.
    m_seite = 1;
    m_voll = false;
    return aufruf(QStringLiteral("DruckBeginnen"),
                  {QString::number(projekttyp), datei, QString::number(optionen), QString::number(boxtyp), titel});
}
int32_t Skriptmaschine::Drucken() {
    // The page turns on the call after the one that reported it full. With -998 scripted for the
    // first Drucken, AktuelleSeite still gives 1 after it and gives 2 after the second.
    if (m_voll) ++m_seite;
    const int32_t e = aufruf(QStringLiteral("Drucken"), {});
    m_voll = e == -998;
    return e;
}
int32_t Skriptmaschine::ZeileDrucken() {
    const int32_t e = aufruf(QStringLiteral("ZeileDrucken"), {});
    // A row only marks the page as full and does not turn it. When a row returns -998, the next
    // Drucken or TabelleAbschliessen moves on to the new page, after which the row can be printed
    // again. A further ZeileDrucken in between overwrites the mark.
    m_voll = e == -998;
    return e;
}
int32_t Skriptmaschine::TabelleAbschliessen() {
    if (m_voll) ++m_seite;  // the engine changes the page itself here
    const int32_t e = aufruf(QStringLiteral("TabelleAbschliessen"), {});
    m_voll = e == -998;
    return e;
}
int32_t Skriptmaschine::ProjektZuruecksetzen() {
    // Page number and mark go back to the start; options, texts, call counts and log stay.
    m_seite = 1;
    m_voll = false;
    return aufruf(QStringLiteral("ProjektZuruecksetzen"), {});
}
int32_t Skriptmaschine::AktuelleSeite() {
    const int32_t e = aufruf(QStringLiteral("AktuelleSeite"), {});
    // A scripted answer or a cancel wins over the page number; otherwise the page also replaces
    // the 0 in the log.
    return e != 0 ? e : (m_aufrufe.back().ergebnis = m_seite);
}
int32_t Skriptmaschine::DruckBeenden(int32_t option) { return aufruf(QStringLiteral("DruckBeenden"), {QString::number(option)}); }
int64_t Skriptmaschine::DruckoptionLesen(int option) {
    // The result is ignored, so neither script nor cancel changes the value read; the call is made
    // for the count and the log.
    aufruf(QStringLiteral("DruckoptionLesen"), {QString::number(option)});
    auto it = m_optionen.find(option);
    // Without a stored value the last page reads as 9999, and any other option as 0.
    const int64_t w = it != m_optionen.end() ? it->second : option == DruckoptionLetzteSeite ? 9999 : 0;
    // The log holds 32 bits, while the caller gets the full value.
    m_aufrufe.back().ergebnis = int32_t(w);
    return w;
}
int32_t Skriptmaschine::DruckoptionSetzen(int option, int64_t wert) {
    // Stored before the answer is looked up, so the value can be read back even if the call
    // reports a failure.
    m_optionen[option] = wert;
    return aufruf(QStringLiteral("DruckoptionSetzen"), {QString::number(option), QString::number(wert)});
}
QString Skriptmaschine::OptionstextLesen(int option) {
    aufruf(QStringLiteral("OptionstextLesen"), {QString::number(option)});
    auto it = m_texte.find(option);
    // A text set earlier goes first, then the standard extension. The log shows the call's number
    // result, not this text.
    return it != m_texte.end() ? it->second : Standardendung(option);
}
int32_t Skriptmaschine::OptionstextSetzen(int option, const QString& text) {
    m_texte[option] = text;
    return aufruf(QStringLiteral("OptionstextSetzen"), {QString::number(option), text});
}
int32_t Skriptmaschine::DruckoptionstextSetzen(int option, const QString& text) {
    // Only logged, not stored: OptionstextLesen() does not return this text.
    return aufruf(QStringLiteral("DruckoptionstextSetzen"), {QString::number(option), text});
}
int32_t Skriptmaschine::ExportparameterSetzen(int art, const QString& format, const QString& schluessel, const QString& wert) {
    return aufruf(QStringLiteral("ExportparameterSetzen"), {QString::number(art), format, schluessel, wert});
}
int32_t Skriptmaschine::LayoutBearbeiten(QWidget*, const QString& titel, int projekttyp, const QString& datei) {
    return aufruf(QStringLiteral("LayoutBearbeiten"), {titel, QString::number(projekttyp), datei});
}

}  // namespace report
