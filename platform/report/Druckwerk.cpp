/*
 * Carries a report job from its definitions to a finished output. While idle it collects fields
 * and variables; DruckBeginnenMit sizes the value stores to the project's name numbers and
 * converts what was collected, and during the print a new definition just replaces the value that
 * formulas read through Quelle. The print calls go through pruefen first, so a failure or cancel
 * stays in m_zustand and is answered again until DruckBeenden makes the engine ready for the next
 * print. Pages are built in m_seite, and the output opens when the first page is handed over, or
 * at the end if there was none. Options set after the start therefore still count.
 */
#include "platform/report/Druckwerk.h"

#include <algorithm>
#include <climits>

#include "platform/report/Exportinhalt.h"
#include "platform/report/Exportziel.h"
#include "platform/report/Designer.h"
#include "platform/report/Druckerausgabe.h"
#include "platform/report/Fortschritt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"
#include "platform/ui/MsgBox.h"

namespace report {

namespace {
const QString& nichtGestartet() {
    static const QString t = QStringLiteral("Der Druckauftrag ist nicht gestartet.");
    return t;
}
// Stands for no limit: seiteAusgeben compares the page number with it when option 6 was not set.
constexpr int64_t KeineLetzteSeite = 999999;
}  // namespace

// Values for the formulas: the sums first, then fields or variables in the
// order the object asks for.
class Druckwerk::Quelle : public Namensquelle {
public:
    // Keeps a reference to the engine, so a lookup sees the values as they stand at that moment.
    Quelle(const Druckwerk& w, bool felderZuerst) : m_w(w), m_felderZuerst(felderZuerst) {}
    // The id is a name number of the running project, and null means that nothing is defined for
    // it. A negative id turns into a huge index and fails the bounds tests, so it ends in null
    // too.
    const Wert* wert(int id) const override {
        const size_t i = size_t(id);
        // A name that is both a sum and a field reads as the sum; -1 in m_summeZuId marks the
        // names that are no sum.
        if (i < m_w.m_summeZuId.size() && m_w.m_summeZuId[i] >= 0) return &m_w.m_summen[size_t(m_w.m_summeZuId[i])];
        const Ablage& erste = m_felderZuerst ? m_w.m_felder : m_w.m_variablen;
        const Ablage& zweite = m_felderZuerst ? m_w.m_variablen : m_w.m_felder;
        // While group footers are built the current row already belongs to the next group, so
        // fields come from the last printed row. Variables and sums keep their present values.
        if (m_felderZuerst && m_w.m_vorherigeAktiv && i < m_w.m_vorherigeFelder.size() && m_w.m_felder.gesetzt[i])
            return &m_w.m_vorherigeFelder[i];
        if (i < erste.gesetzt.size() && erste.gesetzt[i]) return &erste.werte[i];
        if (i < zweite.gesetzt.size() && zweite.gesetzt[i]) return &zweite.werte[i];
        return nullptr;
    }

private:
    const Druckwerk& m_w;
    bool m_felderZuerst;
};

// The two value vectors keep their size because name numbers index them during a print; clearing
// the marks is enough to make the old values unreachable for wert.
void Druckwerk::Ablage::leeren() {
    liste.clear();
    index = Namensmenge();
    std::fill(gesetzt.begin(), gesetzt.end(), 0);
}

Druckwerk::Druckwerk(int32_t job) : m_job(job) {}

// An output still held here belongs to a print that DruckBeenden never finished, so it is
// discarded instead of completed.
Druckwerk::~Druckwerk() {
    if (m_ausgabe) m_ausgabe->verwerfen();
}

// Stores the text and passes the code through, leaving m_zustand alone. That is why DruckSeiteVoll
// can be returned this way without ending the print.
int32_t Druckwerk::fehler(int32_t code, const QString& detail) {
    m_letzterFehler = detail;
    return code;
}

int32_t Druckwerk::pruefen() {
    switch (m_zustand) {
    case Zustand::Druckt:
        // A definition whose value did not convert answers 0 at the time; the failure surfaces
        // here, at the next print call. m_zeilenImDokument counts finished records, so after 4
        // printed rows the message names Datensatz 5.
        if (!m_wertfehler.isEmpty()) {
            m_zustand = Zustand::Fehler;
            m_fehlercode = DruckFormelfehler;
            m_letzterFehler = m_wertfehler + QStringLiteral(" (Datensatz ") + QString::number(m_zeilenImDokument + 1) +
                              QStringLiteral(").");
            return m_fehlercode;
        }
        return 0;
    case Zustand::Fehler: return m_fehlercode;
    case Zustand::Abgebrochen: return fehler(DruckAbbruch, QStringLiteral("Der Druck wurde abgebrochen."));
    case Zustand::Bereit: break;
    }
    return fehler(DruckNichtGestartet, nichtGestartet());
}

// ------------------------------------------------------------ definitions

bool Druckwerk::wertSetzen(Ablage& a, const Definition& d, const char* art) {
    // Callers test a name and define it right after: the same text, found once.
    const bool wieGetestet = d.name.constData() == m_getestet.constData() && d.name.size() == m_getestet.size();
    // The shortcut compares address and length, not characters. m_getestet shares the text and
    // keeps it alive, so no other text can sit at that address; a different address merely costs
    // the normal lookup.
    const int id = wieGetestet ? m_getestetId : m_projekt.namen.id(d.name);
    if (id < 0) return true;  // the project does not use it
    Wert w;
    QString f;
    bool ok;
    if (d.bild) {
        w = Wert::bild(d.bild);
        ok = true;
    } else {
        ok = WertAusAufruf(d.inhalt, d.typ, w, f);
    }
    if (!ok) {
        // The first failure is kept until the next start, since later ones would hide the cause.
        // The name's former value stays in place.
        if (m_wertfehler.isEmpty())
            m_wertfehler = QString::fromUtf8(art) + QStringLiteral(" \"") + d.name + QStringLiteral("\": ") + f;
        return false;
    }
    a.werte[size_t(id)] = std::move(w);
    a.gesetzt[size_t(id)] = 1;
    return true;
}

// Before the print a definition goes into the list, during the print straight into the values. A
// conversion error is not returned here but left to pruefen.
int32_t Druckwerk::definieren(Ablage& a, const Definition& d, const char* art) {
    if (m_zustand == Zustand::Abgebrochen) return DruckAbbruch;
    if (m_zustand == Zustand::Druckt || m_zustand == Zustand::Fehler) {
        wertSetzen(a, d, art);  // while printing only the values count
        return 0;
    }
    // The index and the list grow together, so the number found is the position in the list.
    // Defining A, B and A again leaves A first with its new content, then B.
    const int pos = a.index.id(d.name);
    if (pos >= 0) a.liste[size_t(pos)] = d;
    else {
        a.index.eintragen(d.name);
        a.liste.push_back(d);
    }
    return 0;
}

// During a print this unsets the values as well, so a field that is not defined again for the next
// row counts as undefined instead of repeating the old one.
int32_t Druckwerk::FelderBeginnen() {
    if (m_zustand == Zustand::Abgebrochen) return DruckAbbruch;
    m_felder.leeren();
    return 0;
}

int32_t Druckwerk::VariablenBeginnen() {
    if (m_zustand == Zustand::Abgebrochen) return DruckAbbruch;
    m_variablen.leeren();
    return 0;
}

int32_t Druckwerk::FeldDefinieren(const QString& name, const QString& inhalt, uint32_t typ) {
    return definieren(m_felder, {name, inhalt, typ, nullptr}, "Feld");
}

int32_t Druckwerk::VariableDefinieren(const QString& name, const QString& inhalt, uint32_t typ) {
    return definieren(m_variablen, {name, inhalt, typ, nullptr}, "Variable");
}

int32_t Druckwerk::BildvariableDefinieren(const QString& name, int32_t handle, uint32_t typ) {
    // The image is held from here on, so the caller may free its handle.
    auto bild = BildZuHandle(handle);
    if (!bild) m_letzterFehler = QStringLiteral("Unbekanntes Bild-Handle ") + QString::number(handle);
    // The handle number goes along as the content; wertSetzen looks at the image first and uses
    // the content when there is none.
    return definieren(m_variablen, {name, QString::number(handle), typ, std::move(bild)}, "Variable");
}

// Overwrites the running total, to which the following rows add. It has to come after the start,
// because DruckBeginnenMit sets the sums to zero. A name that matches no sum changes nothing and
// still gives 0.
int32_t Druckwerk::SummenvariableSetzen(const QString& name, const QString& inhalt) {
    if (m_zustand == Zustand::Abgebrochen) return DruckAbbruch;
    for (size_t i = 0; i < m_projekt.summen.size(); ++i) {
        if (!NamenGleich()(m_projekt.summen[i].name, name)) continue;
        vb::Currency z;
        QString f;
        // This failure goes back to the caller alone: the state stays as it is, the sum keeps its
        // total and the print can go on.
        if (!ZahlAusText(inhalt, z, f)) return fehler(DruckFormelfehler, QStringLiteral("Summe \"") + name + QStringLiteral("\": ") + f);
        m_summen[i] = Wert::zahl(z);
    }
    return 0;
}

int32_t Druckwerk::SortierungenBeginnen() {
    m_sortierungen.clear();
    return 0;
}

int32_t Druckwerk::SortierungDefinieren(const QString& kennung, const QString& anzeige) {
    m_sortierungen.emplace_back(kennung, anzeige);
    return 0;
}

// Remembers the name and its number for the definition that usually follows. The answer refers to
// m_projekt, which is filled by the start and stays after the end of the print.
int32_t Druckwerk::FeldBenutzt(const QString& name) {
    m_getestet = name;
    m_getestetId = m_projekt.namen.id(name);
    return m_getestetId >= 0 ? 1 : 0;
}

// Fields and variables share the project's one name table, so both tests ask the same question.
int32_t Druckwerk::VariableBenutzt(const QString& name) { return FeldBenutzt(name); }

QStringList Druckwerk::UnbekannteNamen() {
    QStringList r;
    // Evaluations add a number each time they meet the name, so duplicates are removed from a
    // copy: 7, 3, 7 gives the names 3 and 7. The list lasts until the next start.
    std::vector<int> ids = m_unbekannt;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids) r << m_projekt.namen.name(id);
    return r;
}

// ---------------------------------------------------------------- options

int64_t Druckwerk::DruckoptionLesen(int option) {
    // A value that was set wins over the defaults below, even when it is 0.
    auto it = m_druckoptionen.find(option);
    if (it != m_druckoptionen.end()) return it->second;
    switch (option) {
    case DruckoptionKopien: return 1;
    case DruckoptionKopienImDrucker:
        // The printer is looked up and asked only when the target is 1.
        return DruckoptionLesen(DruckoptionZiel) == 1 && DruckerMachtKopien(DruckerDesJobs(m_job)) ? 1 : 0;
    case DruckoptionLetzteSeite: return KeineLetzteSeite;
    default: return 0;
    }
}

// Any option number is stored; the values hold for one print, as DruckBeenden clears them.
int32_t Druckwerk::DruckoptionSetzen(int option, int64_t wert) {
    m_druckoptionen[option] = wert;
    return 0;
}

QString Druckwerk::OptionstextLesen(int option) {
    auto it = m_optionstexte.find(option);
    return it != m_optionstexte.end() ? it->second : Standardendung(option);
}

// Unlike the print options, these texts stay set after DruckBeenden.
int32_t Druckwerk::OptionstextSetzen(int option, const QString& text) {
    m_optionstexte[option] = text;
    return 0;
}

int32_t Druckwerk::DruckoptionstextSetzen(int option, const QString& text) {
    // Option 2 is the export format and replaces one already set, while ExportparameterSetzen
    // fills in a format only where none is set. Other options are accepted without effect.
    if (option == 2) m_ziel.format = text;
    return 0;
}

int32_t Druckwerk::ExportparameterSetzen(int, const QString& format, const QString& schluessel, const QString& wert) {
    if (m_ziel.format.isEmpty()) m_ziel.format = format;
    // Keys are stored in upper case, so spellings that differ only in case meet in one entry and
    // the last value wins.
    m_ziel.parameter[schluessel.toUpper()] = wert;
    return 0;
}

int32_t Druckwerk::LayoutBearbeiten(QWidget* fenster, const QString& titel, int projekttyp, const QString& datei) {
    // The progress box of a print belongs to the print: over the designer it
    // would stand in the middle of the design area, hiding the objects.
    FortschrittSchliessen(m_job);
    DesignerOeffnen(*this, fenster, titel, projekttyp, datei);
    return 0;
}

// The source must be another engine, because the own lists are emptied before the source's are
// read. Images are shared, not copied.
void Druckwerk::DefinitionenUebernehmen(const Druckwerk& von) {
    m_felder.leeren();
    m_variablen.leeren();
    for (const Definition& d : von.m_felder.liste) definieren(m_felder, d, "Feld");
    for (const Definition& d : von.m_variablen.liste) definieren(m_variablen, d, "Variable");
}

// Sets the state and nothing more; the open output is discarded when DruckBeenden runs. After an
// earlier error the cancel replaces that error's code.
void Druckwerk::Abbrechen() {
    if (m_zustand == Zustand::Druckt || m_zustand == Zustand::Fehler) m_zustand = Zustand::Abgebrochen;
}

// -------------------------------------------------------------- evaluation

QString Druckwerk::ort(const QString& objekt) const {
    return QStringLiteral(" (Objekt \"") + objekt + QStringLiteral("\", Datensatz ") + QString::number(m_zeilenImDokument + 1) +
           QStringLiteral(").");
}

// Evaluates one formula with the present values and page number. An absent formula gives an empty
// value and counts as success. On failure the state, code and text are already set, so callers
// just return m_fehlercode.
bool Druckwerk::auswerten(const Formeltext& f, bool felderZuerst, const QString& objekt, Wert& w, QString* maske) {
    if (!f.code) {
        w = Wert();
        if (maske) maske->clear();
        return true;
    }
    Quelle q(*this, felderZuerst);
    Auswertungskontext k;
    k.quelle = &q;
    k.namen = &m_projekt.namen;
    k.seite = m_seitennummer;
    k.unbekannteLeer = true;
    k.unbekannte = &m_unbekannt;
    QString detail;
    // With a mask wanted, the raw evaluation yields the value before formatting and the mask apart
    // from it.
    if (maske ? f.code->auswertenRoh(k, w, *maske, detail) : f.code->auswerten(k, w, detail)) return true;
    m_zustand = Zustand::Fehler;
    m_fehlercode = DruckFormelfehler;
    m_letzterFehler = detail + ort(objekt);
    return false;
}

// The return value tells whether the evaluation worked; the answer itself is in gilt. No condition
// means yes, an empty result means no, and a number or text ends the print.
bool Druckwerk::bedingung(const Formeltext& f, bool felderZuerst, const QString& objekt, bool& gilt) {
    gilt = true;
    if (!f.code || f.code->leer()) return true;
    Wert w;
    if (!auswerten(f, felderZuerst, objekt, w)) return false;
    if (w.typ() == Wert::Typ::Wahrheit || w.typ() == Wert::Typ::Leer) {
        gilt = w.typ() == Wert::Typ::Wahrheit && w.wahrWert();
        return true;
    }
    m_zustand = Zustand::Fehler;
    m_fehlercode = DruckFormelfehler;
    m_letzterFehler = QStringLiteral("Die Bedingung \"") + f.text.left(200) + QStringLiteral("\" ergibt keinen Wahrheitswert") +
                      ort(objekt);
    return false;
}

// ------------------------------------------------------------- print flow

int32_t Druckwerk::DruckBeginnen(int projekttyp, const QString& datei, int32_t, int boxtyp, QWidget* fenster,
                                 const QString& titel) {
    if (m_zustand != Zustand::Bereit)
        return fehler(DruckLaeuftSchon, QStringLiteral("Es läuft bereits ein Druck; er muss erst beendet werden."));
    // Forgets the last result first, so that after a failed start DruckBeenden reports a print not
    // started instead of the previous print's result.
    m_endergebnis.reset();
    Projekt p;
    Projektfehler pf;
    if (!ProjektLesen(datei, p, pf)) {
        // A broken file gets the general message with the detail in brackets; the message about a
        // newer version stands alone.
        if (pf.ergebnis == DruckDateiDefekt && pf.detail != NeuereVersionMeldung())
            return fehler(pf.ergebnis, DateiDefektMeldung() + QStringLiteral(" (") + pf.detail + QStringLiteral(")"));
        return fehler(pf.ergebnis, pf.detail);
    }
    if (int(p.art) != projekttyp) {
        static const char* const arten[] = {"", "Etikettenprojekt", "Listenprojekt", "Karteikartenprojekt"};
        const QString soll = projekttyp >= 1 && projekttyp <= 3 ? QString::fromUtf8(arten[projekttyp]) : QStringLiteral("Projekt");
        return fehler(DruckDateiDefekt, DateiDefektMeldung() + QStringLiteral(" (Die Datei ist kein ") + soll + QStringLiteral(")"));
    }
    return DruckBeginnenMit(std::move(p), datei, boxtyp, fenster, titel);
}

// Takes over a compiled project. The checks come before m_projekt is touched, so a refused start
// leaves the previous project in place.
int32_t Druckwerk::DruckBeginnenMit(Projekt p, const QString& datei, int boxtyp, QWidget* fenster, const QString& titel) {
    if (m_zustand != Zustand::Bereit)
        return fehler(DruckLaeuftSchon, QStringLiteral("Es läuft bereits ein Druck; er muss erst beendet werden."));
    m_endergebnis.reset();
    // The layout of lists uses m_tabelle without testing it again, so a list without a table must
    // not get past this point.
    if (p.art == Projektart::Liste && !p.tabellenobjekt())
        return fehler(DruckKeinListenobjekt,
                      QStringLiteral("Der Listen-Report enthält kein Listenobjekt und kann daher nicht ausgegeben werden. "
                                     "Bitte prüfen Sie den Report."));
    m_projekt = std::move(p);
    m_projektdatei = datei;
    DruckwahlNeuerLauf(m_job);
    if (boxtyp == 0 && fenster) FortschrittOeffnen(m_job, fenster, titel);
    // The remembered number belongs to the previous project's name table and would point to a
    // wrong name in this one.
    m_getestet.clear();
    m_getestetId = -1;
    // Must follow the move above, as the pointer refers to an object inside m_projekt.
    m_tabelle = m_projekt.tabellenobjekt();
    const size_t n = size_t(m_projekt.namen.anzahl());
    for (Ablage* a : {&m_felder, &m_variablen}) {
        a->werte.assign(n, Wert());
        a->gesetzt.assign(n, 0);
    }
    m_wertfehler.clear();
    // Converts what was defined before the start. A value that fails does not stop the start; the
    // first pruefen reports it.
    for (const Definition& d : m_felder.liste) wertSetzen(m_felder, d, "Feld");
    for (const Definition& d : m_variablen.liste) wertSetzen(m_variablen, d, "Variable");
    m_summeZuId.assign(n, -1);
    // Turns the list of name numbers round: with summenIds 4 and 9, m_summeZuId[4] is 0 and
    // m_summeZuId[9] is 1.
    for (size_t i = 0; i < m_projekt.summenIds.size(); ++i) m_summeZuId[size_t(m_projekt.summenIds[i])] = int(i);
    m_summen.assign(m_projekt.summen.size(), Wert::zahl({}));
    m_bilder.clear();
    // One entry per object, null where there is no image, so objekteSetzen can index by object
    // number and the pages share one image.
    for (const Objekt& o : m_projekt.objekte)
        m_bilder.push_back(o.bild.isNull() ? nullptr : std::make_shared<const QImage>(o.bild));
    m_unbekannt.clear();
    // Both options are read once here, so a change during the run cannot lay out pages of one
    // print differently.
    m_summenSofort = OptionLesen(m_job, OptionSummenSofort) != 0;
    m_zeilenGenau = OptionLesen(m_job, OptionZeilenabstandGenau) != 0;
    m_ausgabe.reset();
    m_zustand = Zustand::Druckt;
    m_fehlercode = 0;
    m_letzterFehler.clear();
    m_seitennummer = 1;
    m_seiteOffen = false;
    m_zeilenImDokument = 0;
    // Needs m_summen at its new size and also puts the table, group and label state back to the
    // beginning.
    summenZuruecksetzen(Ruecksetzung::Dokument, 0);
    return 0;
}

// Starts a new page for a list, lays out a whole page for a card, and fills one slot of the sheet
// for labels.
int32_t Druckwerk::Drucken() {
    if (const int32_t e = pruefen()) return e;
    switch (m_projekt.art) {
    case Projektart::Liste:
        // After DruckSeiteVoll from ZeileDrucken this closes the full page and opens the next, on
        // which the caller repeats the row.
        if (m_seiteOffen && !seiteSchliessen()) return m_fehlercode;
        return seiteOeffnen() ? 0 : m_fehlercode;
    case Projektart::Karteikarte:
        if (!seiteOeffnen() || !seiteSchliessen()) return m_fehlercode;
        ++m_zeilenImDokument;
        return 0;
    case Projektart::Etikett: {
        const int platz = m_projekt.bogen.zeilen * m_projekt.bogen.spalten;
        if (m_seiteOffen && m_etikett >= platz) {
            // A full sheet is reported once, without placing the label. The repeated call finds
            // m_bogenVoll set, closes the sheet and prints into the first slot of a new one.
            if (!m_bogenVoll) {
                m_bogenVoll = true;
                return fehler(DruckSeiteVoll, QStringLiteral("Der Etikettenbogen ist voll."));
            }
            if (!etikettenbogenSchliessen()) return m_fehlercode;
        }
        if (!m_seiteOffen && !seiteOeffnen()) return m_fehlercode;
        m_bogenVoll = false;
        const Etikettenbogen& b = m_projekt.bogen;
        // Slots fill row by row: with 3 columns, label 4 (counted from 0) stands in column 1 of
        // row 1, one label width plus gap from the left edge and one height plus gap down.
        const double dx = b.links + (m_etikett % b.spalten) * (b.breite + b.abstandX);
        const double dy = b.oben + (m_etikett / b.spalten) * (b.hoehe + b.abstandY);
        std::vector<Zeichenbefehl> befehle;
        // Objects for the page end belong to each label here. The commands are collected apart
        // first, so a label whose formula fails leaves nothing on the sheet.
        if (!objekteSetzen(false, dx, dy, befehle) || !objekteSetzen(true, dx, dy, befehle)) return m_fehlercode;
        for (Zeichenbefehl& z : befehle) m_seite.befehle.push_back(std::move(z));
        ++m_etikett;
        ++m_zeilenImDokument;
        return 0;
    }
    }
    return 0;
}

// Begins another document in the same output. The open page is closed first, because its footers
// still need the old page number and sums. The record count for error texts runs on.
int32_t Druckwerk::ProjektZuruecksetzen() {
    if (const int32_t e = pruefen()) return e;
    if (m_seiteOffen) {
        const bool ok = m_projekt.art == Projektart::Etikett ? etikettenbogenSchliessen() : seiteSchliessen();
        if (!ok) return m_fehlercode;
    }
    m_seitennummer = 1;
    summenZuruecksetzen(Ruecksetzung::Dokument, 0);
    return 0;
}

int32_t Druckwerk::AktuelleSeite() {
    if (const int32_t e = pruefen()) return e;
    return m_seitennummer;
}

int32_t Druckwerk::DruckBeenden(int32_t) {
    if (m_zustand == Zustand::Bereit) {
        // Ending twice is harmless: the second call repeats the first one's result.
        if (m_endergebnis) return *m_endergebnis;
        return fehler(DruckNichtGestartet, nichtGestartet());
    }
    int32_t ergebnis = pruefen();
    if (ergebnis == 0 && m_seiteOffen) {
        const bool ok = m_projekt.art == Projektart::Etikett ? etikettenbogenSchliessen() : seiteSchliessen();
        if (!ok) ergebnis = m_fehlercode;
    }
    if (ergebnis == 0) {
        QString f;
        // If no page reached the output, it is opened now so that it can still be completed.
        if (!m_ausgabe) ergebnis = ausgabeOeffnen();
        if (m_ausgabe && !m_ausgabe->beenden(f)) ergebnis = fehler(m_ausgabe->fehlercode(), f);
    } else if (m_ausgabe) {
        m_ausgabe->verwerfen();
    }
    // Set aside so that the text belonging to the result survives the clean-up below.
    const QString detail = m_letzterFehler;
    FortschrittSchliessen(m_job);
    m_ausgabe.reset();
    m_zustand = Zustand::Bereit;
    m_seiteOffen = false;
    m_seite = Seite();
    // Options and target hold for one print; definitions, sort orders and option texts stay for
    // the next.
    m_druckoptionen.clear();
    m_ziel = Ausgabeziel();
    m_endergebnis = ergebnis;
    m_letzterFehler = detail;
    return ergebnis;
}

int32_t Druckwerk::ausgabeOeffnen() {
    m_ziel.job = m_job;
    m_ziel.ziel = int(DruckoptionLesen(DruckoptionZiel));
    m_ziel.kopien = int(DruckoptionLesen(DruckoptionKopien));
    m_ziel.beschreibung = m_projekt.beschreibung;
    m_ziel.projektart = int(m_projekt.art);
    // An unnamed text object is numbered by its place among all objects, as in objekteSetzen, so
    // the names agree. A text that is the third object is called Objekt 3 even if it is the first
    // text.
    m_ziel.textobjekte.clear();
    for (size_t i = 0; i < m_projekt.objekte.size(); ++i)
        if (m_projekt.objekte[i].art == Objektart::Text)
            m_ziel.textobjekte << (m_projekt.objekte[i].name.isEmpty() ? QStringLiteral("Objekt ") + QString::number(i + 1)
                                                                         : m_projekt.objekte[i].name);
    QString f;
    m_ausgabe = AusgabeOeffnen(m_ziel, f);
    if (m_ausgabe) return 0;
    // A cancel in the export's dialog becomes Abgebrochen, so later calls answer as after
    // Abbrechen; other failures become an ordinary print error.
    m_fehlercode = AusgabeAbgebrochen(f) ? DruckAbbruch : DruckAusgabefehler;
    m_zustand = m_fehlercode == DruckAbbruch ? Zustand::Abgebrochen : Zustand::Fehler;
    return fehler(m_fehlercode, f);
}

// Content markers cost extra work in the layout, so they are made only for target 8 with a format
// that takes them.
bool Druckwerk::inhaltAufzeichnen() const {
    auto it = m_druckoptionen.find(DruckoptionZiel);
    return it != m_druckoptionen.end() && it->second == 8 && ExportMitInhalt(m_ziel.format);
}

}  // namespace report
