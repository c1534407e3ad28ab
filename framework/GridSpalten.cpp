#include "framework/GridSpalten.h"

#include <exception>

#include "core/Mandant.h"
#include "platform/dao/JetTypen.h"

namespace {

const QString kBuchungen = QStringLiteral(
    "Belegdatum,Belegnummer,Identnummer,Buchungtext,SollKto,Sollbetrag,HabenKto,Habenbetrag,UmsatzsteuerKto,"
    "UmsatzsteuerBetrag");
const QString kRechnungen = QStringLiteral("RgNrText,KdNr,Suchname,Datum,Netto,Brutto,Währung,Verbucht");
const QString kHistorie = QStringLiteral(
    "Belegdatum,Belegnummer,Buchungstext,SollKto,Sollbetrag,HabenKto,Habenbetrag,UmsatzsteuerKto,UmsatzsteuerBetrag,"
    "Änderungsdatum");
const QString kKostenZweiKonten = QStringLiteral("KostenNr,KostenKonto,SollBetrag,HabenBetrag,Kostenbezeichnung,Kontenbezeichnung");

constexpr int Gelb = 0x00FFFF;  // red 255, green 255, blue 0

// Builders of the steps, so the tables below read as the settings they make.
Spaltenschritt S(const char* spalte, Spalteneigenschaft e, QVariant wert) {
    Spaltenschritt s;
    s.spalte = QString::fromUtf8(spalte);
    s.eigenschaft = e;
    s.wert = std::move(wert);
    return s;
}
Spaltenschritt Caption(const char* spalte, const char* text) {
    return S(spalte, Spalteneigenschaft::Caption, QString::fromUtf8(text));
}
Spaltenschritt Format(const char* spalte, const char* format) {
    return S(spalte, Spalteneigenschaft::NumberFormat, QString::fromUtf8(format));
}
Spaltenschritt Zahlenformat(const char* spalte, int eintrag) {
    Spaltenschritt s = S(spalte, Spalteneigenschaft::NumberFormat, QVariant());
    s.zahlenformat = eintrag;
    return s;
}
Spaltenschritt Position(const char* spalte, int p) { return S(spalte, Spalteneigenschaft::Order, p); }
Spaltenschritt Breite(const char* spalte, double anteil) { return S(spalte, Spalteneigenschaft::Width, anteil); }
Spaltenschritt Gesperrt(const char* spalte) { return S(spalte, Spalteneigenschaft::Locked, true); }
Spaltenschritt Verborgen(const char* spalte) { return S(spalte, Spalteneigenschaft::Visible, false); }
Spaltenschritt Wert(const char* spalte, const char* value, const char* anzeige) {
    Spaltenschritt s = S(spalte, Spalteneigenschaft::Translate, QString::fromUtf8(value));
    s.wertItem = true;
    s.anzeige = QString::fromUtf8(anzeige);
    return s;
}
Spaltenschritt Steuerung(Steuereigenschaft e, QVariant wert) {
    Spaltenschritt s;
    s.steuerung = e;
    s.wert = std::move(wert);
    return s;
}
void Fusszeile(std::vector<Spaltenschritt>& v) {
    v.push_back(Steuerung(Steuereigenschaft::ColumnFooters, true));
    v.push_back(Steuerung(Steuereigenschaft::FooterBackColor, Gelb));
}

using SE = Spalteneigenschaft;
using ST = Steuereigenschaft;

std::vector<Spaltenschritt> konten() {
    return {Caption("UStProzent", "USt%"),
            Format("UStProzent", "#0.00##"),
            Caption("AutomatikUSt", "Auto-USt"),
            Wert("Kontoart", "B", "Bestand"),
            Wert("Kontoart", "A", "Aufwand"),
            Wert("Kontoart", "E", "Erlös"),
            Wert("Kontoart", "V", "Vorsteuer"),
            Wert("Kontoart", "M", "Mehrwertsteuer"),
            Wert("Kontoart", "S", "Sonstiges"),
            S("Kontoart", SE::Translate, true)};
}

std::vector<Spaltenschritt> vorlagen() {
    return {Format("EA", "\\E\\i\\n\\n\\a\\h\\m\\e;\\A\\u\\s\\g\\a\\b\\e"),
            S("EA", SE::Alignment, 0),
            S("EA", SE::Presentation, 0),
            Caption("Ausgangskonto", "AusgKto"),
            Caption("Gegenkonto", "GegKto"),
            Caption("UStKonto", "UStKto"),
            Caption("UStProzent", "USt%"),
            Format("UStProzent", "##0.00##")};
}

std::vector<Spaltenschritt> kontenliste(int16_t art) {
    std::vector<Spaltenschritt> v = {
        Caption("Konten.KontoNr", "KontoNr"),
        Position("Konten.KontoNr", 0),
        Position("Bezeichnung", 1),
        Verborgen("Kontoart"),
        Caption("KontoartText", "Kontoart"),
        Position("KontoartText", 2),
        S("KontoartText", SE::DefaultValue,
          QString::fromUtf8("IIF(ISNULL(Kontoart) OR TRIM(Kontoart) = '', 'Sonstiges', IIF(Kontoart = 'B', 'Bestand', "
                            "IIF(Kontoart = 'A', 'Aufwand', IIF(Kontoart = 'E', 'Erlös', IIF(Kontoart = 'V', "
                            "'Vorsteuer', IIF(Kontoart = 'M', 'Mehrwertsteuer', 'Sonstiges'))))))")),
        Caption("AutomatikUSt", "Auto USt-Konto"),
        Position("AutomatikUSt", 4),
        Caption("UStProzent", "USt %"),
        Position("UStProzent", 5),
    };
    if (art != 706) return v;
    v.push_back(Steuerung(ST::SpringMode, false));
    v.push_back(Verborgen("AutomatikUSt"));
    v.push_back(Verborgen("UStProzent"));
    v.push_back(Breite("Konten.KontoNr", 0.10));
    v.push_back(Breite("Bezeichnung", 0.31));
    struct Betrag { const char* spalte; int position, format; double breite; };
    for (const Betrag& b : {Betrag{"Vorsaldo", 2, 1, 0.13}, Betrag{"Soll", 3, 0, 0.13}, Betrag{"Haben", 4, 0, 0.13},
                            Betrag{"Endsaldo", 5, 1, 0.10}}) {
        v.push_back(Position(b.spalte, b.position));
        v.push_back(Zahlenformat(b.spalte, b.format));
        v.push_back(Breite(b.spalte, b.breite));
        v.push_back(Gesperrt(b.spalte));
    }
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    Fusszeile(v);
    return v;
}

std::vector<Spaltenschritt> sammelbeleg() {
    std::vector<Spaltenschritt> v;
    struct Zeile { const char* spalte; int position; double breite; bool merge; };
    for (const Zeile& z : {Zeile{"Ausgangskonto", 0, 0.13, true}, Zeile{"Gegenkonto", 1, 0.13, false},
                           Zeile{"Bezeichnung", 2, 0.38, false}, Zeile{"Soll", 3, 0.13, false},
                           Zeile{"Haben", 4, 0.13, false}}) {
        v.push_back(Position(z.spalte, z.position));
        v.push_back(Breite(z.spalte, z.breite));
        if (z.merge) v.push_back(S(z.spalte, SE::Merge, 1));
        v.push_back(Gesperrt(z.spalte));
    }
    v.push_back(Steuerung(ST::SpringMode, true));
    v.push_back(Steuerung(ST::ExtendRightColumn, true));
    Fusszeile(v);
    return v;
}

int spalteNamens(const Spaltenziel& g, const QString& name) {
    for (int i = 0; i < g.Spaltenanzahl(); ++i)
        if (g.DataField(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void typformat(Spaltenziel& g, int spalte, int typ, const QStringList& zahlenformate) {
    switch (typ) {
    case dao::dbInteger:
    case dao::dbLong: g.SpalteSetzen(spalte, SE::NumberFormat, QStringLiteral("General Number")); break;
    case dao::dbCurrency: g.SpalteSetzen(spalte, SE::NumberFormat, zahlenformate.value(0)); break;
    case dao::dbSingle:
    case dao::dbDouble: g.SpalteSetzen(spalte, SE::NumberFormat, QStringLiteral("Standard")); break;
    case dao::dbBoolean:
        g.SpalteSetzen(spalte, SE::Presentation, 4);
        g.SpalteSetzen(spalte, SE::Alignment, 2);
        g.SpalteSetzen(spalte, SE::VerticalAlignment, 2);
        break;
    case dao::dbDate:
        g.SpalteSetzen(spalte, SE::Alignment, 0);
        g.SpalteSetzen(spalte, SE::NumberFormat, QStringLiteral("Short Date"));
        break;
    default: break;
    }
}

}  // namespace

QString FeldListe(int16_t Art) {
    switch (Art) {
    case 1: return QStringLiteral("KontoNr,Bezeichnung,AutomatikUST,Kontoart,USTProzent");
    case 2: return QStringLiteral("Belegdatum,Belegnummer,Buchungstext,Ausgangskonto,Brutto,Gegenkonto,Netto,UStKonto");
    case 3: return QStringLiteral("Nr,Buchungstext,Ausgangskonto,Gegenkonto,UStKonto");
    case 5: return QStringLiteral("Kostenstelle,Text,Saldovortrag");
    case 106: return QStringLiteral("Nr,UStKonto,UStProzent");
    case 401: return QStringLiteral("Konten.KontoNr,Bezeichnung,KontoartText,AutomatikUST,USTProzent");
    case 402: return QStringLiteral("Nr,Buchungstext,Ausgangskonto,Gegenkonto,UStKonto,UStProzent,Brutto,Dauerbuchung");
    case 404:
    case 801: return kBuchungen;
    case 501: return QStringLiteral("KostenNr,KostenKonto,Monat,Jahr,SollBetrag,HabenBetrag,Kostenbezeichnung,Kontenbezeichnung");
    case 502:
    case 504: return kKostenZweiKonten;
    case 503: return QStringLiteral("KostenNr,Monat,Jahr,SollBetrag,HabenBetrag,Kostenbezeichnung");
    case 505:
    case 506: return kKostenZweiKonten + QStringLiteral(",Belegdatum,Belegnummer,BuchungText");
    case 706: return QStringLiteral("Konten.KontoNr,Bezeichnung,Vorsaldo,Soll,Haben,Endsaldo");
    case 901:
    case 913: return QStringLiteral("Belegdatum,Gegenkonten,Buchungtext,Belegnummer,Sollbetrag,Habenbetrag");
    case 902: return QStringLiteral("Monat,Jahr,Sollbetrag,Habenbetrag");
    case 2001: return QStringLiteral("Nr,Suchname,Adresse5,Telefon1,Umsatz,BTX");
    case 2002: return QStringLiteral("Nr,Suchname,Bestand,Mengeneinheit,Netto,Brutto");
    case 2003:
    case 3001: return kRechnungen;
    case 3300: return kRechnungen + QStringLiteral(",Zahlungsart,Betreff,Zahlungsziel");
    case 3002: return QStringLiteral("RgNrText,KdNr,Suchname,Datum,ArtikelNr,Menge,EinzelPreisNetto,EinzelPreisBrutto");
    case 3200:
        return QStringLiteral("Nr,Suchname,Text,Bestand,Mengeneinheit,Netto,Brutto,Umsatz,LetztesUmsatzdatum,Warengruppe,"
                              "BarcodeText,UStKuerzel");
    case 7001: return kHistorie;
    case 7002: return kHistorie + QStringLiteral(",LfdNr");
    case 7003: return kHistorie + QStringLiteral(",LfdNrLöschung,Löschungsdatum");
    default: return {};
    }
}

std::vector<Spaltenschritt> Spaltenschritte(int16_t Art, bool direktverbindung) {
    (void)direktverbindung;
    switch (Art) {
    case 1: return konten();
    case 3:
    case 402: return vorlagen();
    case 5: return {Format("Kostenstelle", "General Number")};
    case 401:
    case 706: return kontenliste(Art);
    case 911: return sammelbeleg();
    default: return {};
    }
}

void GridSpaltenEinrichten(int16_t Art, const std::function<std::optional<int>(const QString&)>& feldtyp,
                           Spaltenziel& Grid, const QString& SortFeld, const QString& SortRichtung,
                           bool AlleSpaltenZeigen, bool TabelleVerbergen, const QStringList& zahlenformate,
                           bool direktverbindung) {
    const bool grid = Grid.istGrid();
    const QString liste = FeldListe(Art);
    if (grid && TabelleVerbergen) Grid.setVisible(false);
    for (int i = 0; i < Grid.Spaltenanzahl(); ++i) {
        const QString feld = Grid.DataField(i);
        bool sichtbar = !feld.isEmpty() && liste.contains(feld, Qt::CaseInsensitive);
        if (grid && AlleSpaltenZeigen && liste.isEmpty()) sichtbar = true;
        Grid.SpalteSetzen(i, SE::Visible, sichtbar);
        Grid.SpalteSetzen(i, SE::HeadingStyle, QStringLiteral("Heading"));
        if (feldtyp)
            if (const std::optional<int> typ = feldtyp(feld)) typformat(Grid, i, *typ, zahlenformate);
        if (grid) Grid.SpalteSetzen(i, SE::ConvertEmptyCell, 1);
    }
    if (grid && TabelleVerbergen) Grid.setVisible(true);

    if (const int s = spalteNamens(Grid, SortFeld); s >= 0)
        Grid.SpalteSetzen(s, SE::HeadingStyle,
                          SortRichtung == QLatin1String("ASC") ? QStringLiteral("Aufsteigend") : QStringLiteral("Absteigend"));

    const double breite = Grid.Breite();
    for (const Spaltenschritt& s : Spaltenschritte(Art, direktverbindung)) {
        if (s.spalte.isEmpty()) {
            Grid.SteuerungSetzen(s.steuerung, s.wert);
            continue;
        }
        const int i = spalteNamens(Grid, s.spalte);
        if (i < 0) continue;
        if (s.wertItem) Grid.WertHinzufuegen(i, s.wert.toString(), s.anzeige);
        else if (s.zahlenformat >= 0) Grid.SpalteSetzen(i, SE::NumberFormat, zahlenformate.value(s.zahlenformat));
        else if (s.eigenschaft == SE::Width) Grid.SpalteSetzen(i, SE::Width, s.wert.toDouble() * breite);
        else Grid.SpalteSetzen(i, s.eigenschaft, s.wert);
    }
}

void GridSpaltenEinrichten(int16_t Art, const dao::Recordset& Datenquelle, Spaltenziel& Grid, const QString& SortFeld,
                           const QString& SortRichtung, bool AlleSpaltenZeigen, bool TabelleVerbergen) {
    auto feldtyp = [&Datenquelle](const QString& name) -> std::optional<int> {
        if (name.isEmpty()) return std::nullopt;
        try {
            return Datenquelle.Fields(name).Type();
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    const MandantZustand& m = AktiverMandant();
    QStringList formate;
    for (const QString& f : m.Zahlenformate) formate << f;
    GridSpaltenEinrichten(Art, feldtyp, Grid, SortFeld, SortRichtung, AlleSpaltenZeigen, TabelleVerbergen, formate,
                          m.Direktverbindung);
}
