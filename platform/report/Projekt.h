#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <optional>
#include <vector>

#include "platform/report/Formel.h"

namespace report {

// Project kinds, numbered as callers pass the project type.
enum class Projektart : int { Etikett = 1, Liste = 2, Karteikarte = 3 };

// Results of the engine that callers test.
enum Druckergebnis : int32_t {
    DruckOk = 0,
    DruckFormelfehler = -4,
    DruckDruckerfehler = -11,
    DruckDateiFehlt = -22,
    DruckDateiDefekt = -24,
    DruckKeinListenobjekt = -25,
    DruckNichtGestartet = -26,
    DruckLaeuftSchon = -27,
    DruckAusgabefehler = -28,
    DruckAbbruch = -99,
    DruckSeiteVoll = -998,
};

// A formula as the file holds it and its compiled form.
struct Formeltext {
    QString text;
    FormelPtr code;
    Formeltext() = default;
    Formeltext(QString t) : text(std::move(t)) {}
    Formeltext(const char* t) : text(QString::fromUtf8(t)) {}
    bool operator==(const Formeltext& o) const { return text == o.text; }
};

struct Schrift {
    QString name = QStringLiteral("Liberation Sans");
    double groesse = 10;  // points
    bool fett = false, kursiv = false, unterstrichen = false;
    bool operator==(const Schrift&) const = default;
};

enum class Ausrichtung { Links, Zentriert, Rechts, Block };

// Lengths are millimetres, measured from the page's top left corner (for
// objects) or the table's left edge (for columns).
struct Rechteck {
    double x = 0, y = 0, breite = 0, hoehe = 0;
    bool operator==(const Rechteck&) const = default;
};

struct Absatz {
    Formeltext formel;
    Schrift schrift;
    Ausrichtung ausrichtung = Ausrichtung::Links;
    bool umbruch = true;
    bool html = false;  // simple HTML, drawn without loading anything from outside
    bool operator==(const Absatz&) const = default;
};

struct Zelle {
    Formeltext formel;
    Schrift schrift;
    Ausrichtung ausrichtung = Ausrichtung::Links;
    bool umbruch = false;
    int spalten = 1;  // columns the cell spans
    bool operator==(const Zelle&) const = default;
};

struct Tabellenzeile {
    QString name;
    Formeltext bedingung;  // empty: always
    std::vector<Zelle> zellen;
    double mindesthoehe = 0;
    bool linieOben = false, linieUnten = false;
    QColor hintergrund;  // invalid: none
    bool operator==(const Tabellenzeile&) const = default;
};

struct Gruppe {
    Formeltext schluessel;  // a change of its value opens a new group
    bool seitenumbruch = false;
    std::vector<Tabellenzeile> kopf, fuss;
    bool operator==(const Gruppe&) const = default;
};

struct Tabelle {
    std::vector<double> spalten;  // widths
    std::vector<Tabellenzeile> kopfzeilen;   // repeated on every page
    std::vector<Tabellenzeile> datenzeilen;  // each row prints those whose condition holds
    std::vector<Gruppe> gruppen;             // outermost first
    std::vector<Tabellenzeile> fusszeilen;   // at the end of every page
    std::vector<Tabellenzeile> endzeilen;    // once, after the last row
    bool operator==(const Tabelle&) const = default;
};

enum class Objektart { Text, Linie, Rechteck, Bild, Tabelle };

struct Objekt {
    Objektart art = Objektart::Text;
    QString name;
    Rechteck lage;
    Formeltext bedingung;       // empty: always
    bool amSeitenende = false;  // evaluated when its page closes (carry-overs)
    // text
    std::vector<Absatz> absaetze;
    // line and rectangle
    double staerke = 0.3;  // mm
    QColor farbe = Qt::black;
    QColor fuellung;  // invalid: none
    // image: embedded PNG, or a formula naming an image variable
    QByteArray png;
    QImage bild;  // the PNG decoded once
    Formeltext bildformel;
    bool seitenverhaeltnis = true;
    // table
    std::optional<Tabelle> tabelle;
    bool operator==(const Objekt&) const = default;
};

enum class Ruecksetzung { Dokument, Seite, Gruppe };

struct Summenvariable {
    QString name;  // "@Summe01"
    Formeltext formel;  // added for every printed data row
    Ruecksetzung zuruecksetzen = Ruecksetzung::Dokument;
    int gruppe = 0;  // group level for Ruecksetzung::Gruppe
    bool operator==(const Summenvariable&) const = default;
};

struct Seitenformat {
    QString papier = QStringLiteral("A4");
    double breite = 210, hoehe = 297;
    bool quer = false;
    double links = 20, oben = 15, rechts = 15, unten = 15;
    bool operator==(const Seitenformat&) const = default;
};

struct Etikettenbogen {
    int zeilen = 1, spalten = 1;
    double breite = 0, hoehe = 0;      // one label
    double abstandX = 0, abstandY = 0;  // gaps between labels
    double links = 0, oben = 0;        // first label's corner on the sheet
    bool operator==(const Etikettenbogen&) const = default;
};

struct Projekt {
    Projektart art = Projektart::Liste;
    QString beschreibung;
    Seitenformat seite;
    Etikettenbogen bogen;
    std::vector<Summenvariable> summen;
    std::vector<Objekt> objekte;
    // Filled by ProjektUebersetzen: every name the project refers to, and
    // the sum variables' own numbers.
    Namensmenge namen;
    std::vector<int> summenIds;

    bool operator==(const Projekt& o) const {
        return art == o.art && beschreibung == o.beschreibung && seite == o.seite && bogen == o.bogen &&
               summen == o.summen && objekte == o.objekte;
    }
    // The first table object, nullptr when there is none.
    const Objekt* tabellenobjekt() const;
};

// Why a project could not be used: the engine's result (-24 a damaged file,
// -4 a formula that does not compile) and a German detail.
struct Projektfehler {
    int32_t ergebnis = DruckOk;
    QString detail;
};

// Compiles every formula of the project and builds its name set. False
// with the first error; the project is then not to be used.
bool ProjektUebersetzen(Projekt& p, Projektfehler& fehler);

// Projects in code: tests, the default projects and the designer.
class ProjektBauer {
public:
    explicit ProjektBauer(Projektart art = Projektart::Liste) { m_p.art = art; }
    ProjektBauer& beschreibung(const QString& t) { m_p.beschreibung = t; return *this; }
    ProjektBauer& seite(const Seitenformat& s) { m_p.seite = s; return *this; }
    ProjektBauer& bogen(const Etikettenbogen& b) { m_p.bogen = b; return *this; }
    ProjektBauer& summe(const QString& name, const Formeltext& formel, Ruecksetzung r = Ruecksetzung::Dokument, int gruppe = 0);
    // A text object of one paragraph per formula.
    Objekt& text(const QString& name, Rechteck lage, std::initializer_list<Formeltext> absaetze, Schrift schrift = {},
                 Ausrichtung a = Ausrichtung::Links);
    Objekt& linie(const QString& name, Rechteck lage, double staerke = 0.3);
    Objekt& rechteck(const QString& name, Rechteck lage, QColor fuellung = {});
    Objekt& bild(const QString& name, Rechteck lage, const QImage& bild);
    Objekt& bildvariable(const QString& name, Rechteck lage, const Formeltext& formel);
    Tabelle& tabelle(const QString& name, Rechteck lage, std::vector<double> spalten);
    Objekt& objekt(size_t i) { return m_p.objekte[i]; }
    Objekt& letztes() { return m_p.objekte.back(); }

    // The compiled project; false with the error.
    bool fertig(Projekt& p, Projektfehler& fehler) const;
    Projekt roh() const { return m_p; }

    // A table line of cells, one per formula.
    static Tabellenzeile zeile(const QString& name, std::initializer_list<Formeltext> zellen, Schrift schrift = {},
                               const Formeltext& bedingung = {});

private:
    Objekt& neu(Objektart art, const QString& name, Rechteck lage);
    Projekt m_p;
};

}  // namespace report
