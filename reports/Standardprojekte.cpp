#include "reports/Standardprojekte.h"

#include <QDir>
#include <functional>

#include "platform/report/Projektdatei.h"

// The house style of the default projects: the client's name, the title and
// the page in the first heading line, the period and the report date in the
// second; column headings on every page; amounts in the client's decimals;
// page sums, carry-overs and totals under the summed columns.

namespace standardprojekte {

using namespace report;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

// The client's amount mask: as many decimals as the output currency has.
const QString Betragsmaske =
    QStringLiteral("\"#,##0.\" & Links(\"0000000000\", Allgemeines.AusgabeWährungStellen)");

QString betrag(const QString& formel) { return QStringLiteral("Format(") + formel + QStringLiteral(", ") + Betragsmaske + u')'; }

// A balance as the windows show it, "3.863,50 H" for a credit balance; one
// mask of three sections, so that an export keeps the signed number.
QString saldo(const QString& formel) {
    return QStringLiteral("Format(") + formel + QStringLiteral(", ") + Betragsmaske + QStringLiteral(" & \" \\S;\" & ") +
           Betragsmaske + QStringLiteral(" & \" \\H;\" & ") + Betragsmaske + u')';
}

// An amount whose zero is left blank (a receipt has no payment).
QString betragOhneNull(const QString& formel) {
    return QStringLiteral("Format(") + formel + QStringLiteral(", ") + Betragsmaske + QStringLiteral(" & \";-\" & ") +
           Betragsmaske + QStringLiteral(" & \"; \")");
}

// A sum of the column in the column's own form.
QString summenwert(const Spalte& s, const QString& formel) { return s.art == Spaltenart::Saldo ? saldo(formel) : betrag(formel); }

QString zelleFormel(const Spalte& s) {
    const QString f = U(s.formel);
    switch (s.art) {
    case Spaltenart::Saldo: return saldo(f);
    case Spaltenart::Laufsaldo:
    case Spaltenart::Betrag: return betrag(f);
    case Spaltenart::Datum: return QStringLiteral("Format(") + f + QStringLiteral(", \"dd.mm.yyyy\")");
    case Spaltenart::Zahl:
    case Spaltenart::Text: break;
    }
    return f;
}

// A heading is a text unless it starts with "=": then it is a formula.
QString titelFormel(const char* titel) {
    const QString t = U(titel);
    if (t.startsWith(u'=')) return t.mid(1);
    return u'"' + t + u'"';
}

Ausrichtung ausrichtung(Spaltenart a) { return a == Spaltenart::Text || a == Spaltenart::Datum ? Ausrichtung::Links : Ausrichtung::Rechts; }

Schrift schrift(double groesse, bool fett = false) {
    Schrift s;
    s.groesse = groesse;
    s.fett = fett;
    return s;
}

constexpr double Rand = 20, RandRechts = 15, RandOben = 12, RandUnten = 12;
constexpr double Tabellenschrift = 8;

struct Seitenmass {
    Seitenformat format;
    double breite;  // printable width
    double unten;   // the lowest y of the printable area
};

Seitenmass seitenmass(bool quer) {
    Seitenmass m;
    // The format keeps the sheet upright and the flag turns it, as the
    // engine lays it out; only the printable area is measured across.
    m.format.quer = quer;
    m.format.links = Rand;
    m.format.rechts = RandRechts;
    m.format.oben = RandOben;
    m.format.unten = RandUnten;
    const double breite = quer ? m.format.hoehe : m.format.breite, hoehe = quer ? m.format.breite : m.format.hoehe;
    m.breite = breite - Rand - RandRechts;
    m.unten = hoehe - RandUnten;
    return m;
}

// The widths of the table, stretched to the printable width.
std::vector<double> breiten(const std::vector<Spalte>& spalten, double gesamt) {
    double summe = 0;
    for (const Spalte& s : spalten) summe += s.breite;
    std::vector<double> b;
    for (const Spalte& s : spalten) b.push_back(summe > 0 ? s.breite * gesamt / summe : gesamt / double(spalten.size()));
    return b;
}

Tabellenzeile zeile(const QString& name, const std::vector<QString>& formeln, const std::vector<Ausrichtung>& lage,
                    bool fett, const QString& bedingung = {}) {
    Tabellenzeile z;
    z.name = name;
    z.bedingung = Formeltext(bedingung);
    for (size_t i = 0; i < formeln.size(); ++i) {
        Zelle c;
        c.formel = Formeltext(formeln[i]);
        c.schrift = schrift(Tabellenschrift, fett);
        c.ausrichtung = i < lage.size() ? lage[i] : Ausrichtung::Links;
        c.umbruch = false;
        z.zellen.push_back(c);
    }
    z.mindesthoehe = 4.5;
    return z;
}

// The heading: client and page, the title, period and report date, a rule.
constexpr double Kopfhoehe = 21;  // from the top margin to the table

void kopf(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    const double w = m.breite;
    if (s.mandant) b.text(U("Mandant"), {Rand, RandOben, w * 0.7, 5}, {U(s.mandant)}, schrift(9, true));
    b.text(U("Seite"), {Rand + w - 40, RandOben, 40, 5}, {U("\"Seite \" & Text(Seite())")}, schrift(9), Ausrichtung::Rechts);
    b.text(U("Titel"), {Rand, RandOben + 5, w, 8}, {U(s.titel)}, schrift(13, true), Ausrichtung::Zentriert);
    if (s.zeitraum) b.text(U("Zeitraum"), {Rand, RandOben + 13, w * 0.65, 5}, {U(s.zeitraum)}, schrift(9));
    if (s.datum)
        b.text(U("Datum"), {Rand + w - 60, RandOben + 13, 60, 5},
               {U("\"Datum: \" & Format(Allgemeines.AusgabeReportDatum, \"dd.mm.yyyy\")")}, schrift(9), Ausrichtung::Rechts);
    b.linie(U("Kopflinie"), {Rand, RandOben + 19, w, 0}, 0.4);
}

// The rows of a table over the columns: headings, data, and where columns
// are summed the carry-over at the top of a later page, the page sums and
// the totals. Returns the columns' sum numbers (0: none).
struct Summenplan {
    std::vector<int> dokument;  // per column: @SummeNN over the document, 0 none
    std::vector<int> seite;     // per column: @SummeNN of the page
};

QString summenname(int n) { return QStringLiteral("@Summe%1").arg(n, 2, 10, QChar(u'0')); }

Summenplan summenAnlegen(ProjektBauer& b, const std::vector<Spalte>& spalten, bool seitensummen,
                          Ruecksetzung dokument = Ruecksetzung::Dokument) {
    Summenplan p;
    p.dokument.assign(spalten.size(), 0);
    p.seite.assign(spalten.size(), 0);
    int n = 1;
    for (size_t i = 0; i < spalten.size(); ++i)
        if (spalten[i].summe) {
            p.dokument[i] = n;
            b.summe(summenname(n++), Formeltext(U(spalten[i].formel)), dokument);
        }
    if (seitensummen)
        for (size_t i = 0; i < spalten.size(); ++i)
            if (spalten[i].summe) {
                p.seite[i] = n;
                b.summe(summenname(n++), Formeltext(U(spalten[i].formel)), Ruecksetzung::Seite);
            }
    return p;
}

bool hatSummen(const Summenplan& p) {
    for (int n : p.dokument)
        if (n) return true;
    return false;
}

// A row of text in the first column and a value under every summed column.
Tabellenzeile summenzeile(const QString& name, const QString& text, const std::vector<Spalte>& spalten,
                          const std::function<QString(size_t)>& wert, const QString& bedingung = {}) {
    std::vector<QString> f(spalten.size());
    std::vector<Ausrichtung> a(spalten.size(), Ausrichtung::Rechts);
    a[0] = Ausrichtung::Links;
    f[0] = text;
    for (size_t i = 0; i < spalten.size(); ++i)
        if (spalten[i].summe || spalten[i].art == Spaltenart::Laufsaldo) f[i] = wert(i);
    Tabellenzeile z = zeile(name, f, a, true, bedingung);
    // The text spans the columns before the first sum.
    size_t k = 1;
    while (k < spalten.size() && !spalten[k].summe) ++k;
    if (k > 1) {
        z.zellen.erase(z.zellen.begin() + 1, z.zellen.begin() + qsizetype(k));
        z.zellen[0].spalten = int(k);
    }
    return z;
}

Tabelle& tabelleAnlegen(ProjektBauer& b, const std::vector<Spalte>& spalten, double y, double unten, double breite) {
    Tabelle& t = b.tabelle(U("Tabelle"), {Rand, y, breite, unten - y}, breiten(spalten, breite));
    std::vector<QString> titel;
    std::vector<Ausrichtung> lage;
    for (const Spalte& s : spalten) {
        titel.push_back(titelFormel(s.titel));
        lage.push_back(ausrichtung(s.art));
    }
    Tabellenzeile k = zeile(U("Spaltenköpfe"), titel, lage, true);
    k.linieUnten = true;
    k.mindesthoehe = 6;
    t.kopfzeilen.push_back(k);
    return t;
}

Tabellenzeile datenzeile(const std::vector<Spalte>& spalten, const QString& bedingung = {}) {
    std::vector<QString> f;
    std::vector<Ausrichtung> lage;
    for (const Spalte& s : spalten) {
        f.push_back(zelleFormel(s));
        lage.push_back(ausrichtung(s.art));
    }
    return zeile(U("Daten"), f, lage, false, bedingung);
}

void liste(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    kopf(b, s, m);
    const Summenplan p = summenAnlegen(b, s.spalten, true);
    Tabelle& t = tabelleAnlegen(b, s.spalten, RandOben + Kopfhoehe, m.unten, m.breite);
    t.datenzeilen.push_back(datenzeile(s.spalten));
    if (!hatSummen(p)) return;
    t.kopfzeilen.push_back(summenzeile(U("Übertrag"), U("\"Übertrag\""), s.spalten,
                                       [&](size_t i) { return summenwert(s.spalten[i], summenname(p.dokument[i])); },
                                       U("Seite() > 1")));
    Tabellenzeile seite = summenzeile(U("Seitensumme"), U("\"Summe Seite \" & Text(Seite())"), s.spalten,
                                      [&](size_t i) { return summenwert(s.spalten[i], summenname(p.seite[i])); });
    seite.linieOben = true;
    t.fusszeilen.push_back(seite);
    Tabellenzeile ende = summenzeile(U("Gesamtsumme"), U("\"Gesamtsumme\""), s.spalten,
                                     [&](size_t i) { return summenwert(s.spalten[i], summenname(p.dokument[i])); });
    ende.linieOben = true;
    ende.linieUnten = true;
    t.endzeilen.push_back(ende);
}

// The account's balance before the sheet's first booking, on the debit
// (Soll) or the credit side; the sheet's own sums come on top.
QString vortrag(bool soll, const QString& vorsatz = {}) {
    const QString seite = soll ? QStringLiteral("Soll") : QStringLiteral("Haben");
    return vorsatz + QStringLiteral("Kontoblatt.AB") + seite + QStringLiteral(" + ") + vorsatz +
           QStringLiteral("Kontoblatt.JVZAlt") + seite;
}

// The summed columns of an account sheet: the first is debit, the second credit.
std::pair<size_t, size_t> sollHaben(const std::vector<Spalte>& spalten) {
    std::vector<size_t> s;
    for (size_t i = 0; i < spalten.size(); ++i)
        if (spalten[i].summe) s.push_back(i);
    return {s.at(0), s.at(1)};
}

void saldozeile(Tabelle& t, std::vector<Tabellenzeile>& ziel, const std::vector<Spalte>& spalten, const QString& soll,
                const QString& haben) {
    // plain names: clang 14 cannot capture structured bindings
    const auto paar = sollHaben(spalten);
    const size_t is = paar.first, ih = paar.second;
    const QString saldo = u'(' + soll + QStringLiteral(") - (") + haben + u')';
    Tabellenzeile z = summenzeile(U("Saldo"), U("\"Saldo\""), spalten, [&](size_t i) {
        if (i == is) return QStringLiteral("Wenn(") + saldo + QStringLiteral(" >= 0, ") + betrag(saldo) + QStringLiteral(", \"\")");
        if (i == ih) return QStringLiteral("Wenn(") + saldo + QStringLiteral(" < 0, ") + betrag(QStringLiteral("0 - ") + saldo) +
                            QStringLiteral(", \"\")");
        return QString();
    });
    z.linieUnten = true;
    ziel.push_back(z);
    (void)t;
}

void kontoblatt(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    kopf(b, s, m);
    // @Summe01 and @Summe02: debit and credit of the sheet, set to 0 by the caller for every account.
    summenAnlegen(b, s.spalten, false);
    Tabelle& t = tabelleAnlegen(b, s.spalten, RandOben + Kopfhoehe, m.unten, m.breite);
    const auto paar = sollHaben(s.spalten);
    const size_t is = paar.first, ih = paar.second;
    const QString soll = vortrag(true) + QStringLiteral(" + @Summe01"), haben = vortrag(false) + QStringLiteral(" + @Summe02");
    auto stand = [&](size_t i) { return betrag(i == is ? soll : haben); };
    t.kopfzeilen.push_back(summenzeile(U("Vortrag"), U("Wenn(Seite() = 1, \"Saldovortrag\", \"Übertrag\")"), s.spalten, stand));
    t.datenzeilen.push_back(datenzeile(s.spalten));
    Tabellenzeile fuss = summenzeile(U("Übertrag"), U("\"Übertrag\""), s.spalten, stand, U("Nicht Kontoblatt.AusgabeEnde"));
    fuss.linieOben = true;
    t.fusszeilen.push_back(fuss);
    Tabellenzeile summe = summenzeile(U("Summe"), U("\"Summe Zeitraum\""), s.spalten,
                                      [&](size_t i) { return betrag(i == is ? U("@Summe01") : U("@Summe02")); });
    summe.linieOben = true;
    t.endzeilen.push_back(summe);
    saldozeile(t, t.endzeilen, s.spalten, soll, haben);
}

// The cash book: the opening balance once, at the head of its first page;
// the receipts and payments of the pages before carried over, so that the
// carry-over and a page's rows add up to the next one and to the period's
// sums; the balance after every row, as the window shows it.
void kassenbuch(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    kopf(b, s, m);
    // @Summe01 and @Summe02: receipts and payments of the sheet, set to 0 by the caller for every account.
    summenAnlegen(b, s.spalten, false);
    Tabelle& t = tabelleAnlegen(b, s.spalten, RandOben + Kopfhoehe, m.unten, m.breite);
    const auto paar = sollHaben(s.spalten);
    const size_t is = paar.first, ih = paar.second;
    const QString anfang = u'(' + vortrag(true) + QStringLiteral(") - (") + vortrag(false) + u')';
    const QString stand = anfang + QStringLiteral(" + @Summe01 - @Summe02");
    auto summen = [&](size_t i) {
        if (i == is) return betrag(U("@Summe01"));
        if (i == ih) return betrag(U("@Summe02"));
        return betrag(stand);
    };
    t.kopfzeilen.push_back(summenzeile(U("Saldovortrag"), U("\"Saldovortrag\""), s.spalten,
                                       [&](size_t i) { return i == is || i == ih ? QString() : betrag(anfang); },
                                       U("Seite() = 1")));
    t.kopfzeilen.push_back(summenzeile(U("Übertrag"), U("\"Übertrag\""), s.spalten, summen, U("Seite() > 1")));
    {
        std::vector<QString> f;
        std::vector<Ausrichtung> lage;
        for (const Spalte& sp : s.spalten) {
            const QString formel = U(sp.formel);
            if (sp.art == Spaltenart::Laufsaldo) {
                f.push_back(betrag(anfang + QStringLiteral(" + ") + formel));
            } else if (sp.summe) {
                f.push_back(betragOhneNull(formel));
            } else {
                f.push_back(zelleFormel(sp));
            }
            lage.push_back(ausrichtung(sp.art));
        }
        t.datenzeilen.push_back(zeile(U("Daten"), f, lage, false));
    }
    Tabellenzeile fuss = summenzeile(U("Übertrag"), U("\"Übertrag\""), s.spalten, summen, U("Nicht Kontoblatt.AusgabeEnde"));
    fuss.linieOben = true;
    t.fusszeilen.push_back(fuss);
    Tabellenzeile summe = summenzeile(U("Summe"), U("\"Summe Zeitraum\""), s.spalten, [&](size_t i) {
        return i == is || i == ih ? summen(i) : QString();
    });
    summe.linieOben = true;
    t.endzeilen.push_back(summe);
    Tabellenzeile ende = summenzeile(U("Saldo"), U("\"Saldo\""), s.spalten,
                                     [&](size_t i) { return i == is || i == ih ? QString() : betrag(stand); });
    ende.linieUnten = true;
    t.endzeilen.push_back(ende);
}

void endlos(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    kopf(b, s, m);
    // Debit and credit of the account, started again with every account.
    summenAnlegen(b, s.spalten, false, Ruecksetzung::Gruppe);
    Tabelle& t = tabelleAnlegen(b, s.spalten, RandOben + Kopfhoehe, m.unten, m.breite);
    const auto paar = sollHaben(s.spalten);
    const size_t is = paar.first, ih = paar.second;
    Gruppe g;
    g.schluessel = Formeltext(U("Konten.KontoNr"));
    Tabellenzeile konto = zeile(U("Konto"), {U("\"Konto \" & Konten.KontoNr & \"  \" & Konten.Bezeichnung")}, {}, true);
    konto.zellen[0].spalten = int(s.spalten.size());
    konto.linieOben = true;
    konto.mindesthoehe = 6;
    g.kopf.push_back(konto);
    g.kopf.push_back(summenzeile(U("Vortrag"), U("\"Saldovortrag\""), s.spalten,
                                 [&](size_t i) { return betrag(vortrag(i == is)); }));
    const QString soll = vortrag(true) + QStringLiteral(" + @Summe01"), haben = vortrag(false) + QStringLiteral(" + @Summe02");
    Tabellenzeile summe = summenzeile(U("Summe"), U("\"Summe Zeitraum\""), s.spalten,
                                      [&](size_t i) { return betrag(i == is ? U("@Summe01") : U("@Summe02")); });
    summe.linieOben = true;
    g.fuss.push_back(summe);
    saldozeile(t, g.fuss, s.spalten, soll, haben);
    t.gruppen.push_back(g);
    t.datenzeilen.push_back(datenzeile(s.spalten, U("Nicht Kontoblatt.Leerzeile")));
    Tabellenzeile leer = zeile(U("OhneBuchungen"), {U("\"Keine Buchungen im Zeitraum\"")}, {}, false, U("Kontoblatt.Leerzeile"));
    leer.zellen[0].spalten = int(s.spalten.size());
    leer.zellen[0].schrift.kursiv = true;
    t.datenzeilen.push_back(leer);
    (void)ih;
}

// The non-empty ones of the fields, joined by trenner.
QString verbunden(std::initializer_list<const char*> felder, const char* trenner) {
    QString teile;
    for (const char* f : felder) {
        if (!teile.isEmpty()) teile += QStringLiteral(" & ");
        teile += QStringLiteral("Wenn(Länge(Trim(%1)) > 0, \"%2\" & Trim(%1), \"\")").arg(U(f), U(trenner));
    }
    return QStringLiteral("Teil(%1, %2)").arg(teile).arg(U(trenner).size() + 1);
}

void rechnung(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    const double w = m.breite;
    // The sender as the client data name it: full name, address, tax number.
    const QString name = QStringLiteral("Wenn(Länge(Trim(Mandant.Adresse1)) > 0, Mandant.Adresse1, ") + U(s.mandant) + u')';
    const QString anschrift = verbunden({"Mandant.Adresse2", "Mandant.Adresse3", "Mandant.Adresse4", "Mandant.Adresse5"}, ", ");
    Objekt& briefkopf = b.text(U("Briefkopf"), {Rand, RandOben, w, 16},
                               {Formeltext(name), Formeltext(anschrift), U("Trim(Mandant.Kopfzeile1 & \"  \" & Mandant.Kopfzeile2)")},
                               schrift(9), Ausrichtung::Rechts);
    briefkopf.absaetze[0].schrift = schrift(13, true);
    b.linie(U("Kopflinie"), {Rand, RandOben + 18, w, 0}, 0.4);
    const QString absender = QStringLiteral("Wenn(Länge(Trim(Mandant.Absenderzeile)) > 0, Mandant.Absenderzeile, ") +
                             verbunden({"Mandant.Adresse1", "Mandant.Adresse2", "Mandant.Adresse3", "Mandant.Adresse4",
                                        "Mandant.Adresse5"},
                                       ", ") +
                             u')';
    b.text(U("Absender"), {Rand, 45, 85, 4}, {Formeltext(absender)}, schrift(7)).bedingung = Formeltext(U("Seite() = 1"));
    b.text(U("Anschrift"), {Rand, 50, 85, 25},
           {U("Adresse1"), U("Adresse2"), U("Adresse3"), U("Adresse4"), U("Adresse5")}, schrift(10))
        .bedingung = Formeltext(U("Seite() = 1"));
    // The date of delivery is the invoice date where none is kept.
    b.text(U("Rechnungsdaten"), {Rand + w - 65, 50, 65, 28},
           {U("\"Rechnung Nr. \" & RgNrText"), U("\"Rechnungsdatum: \" & Format(Datum, \"dd.mm.yyyy\")"),
            U("\"Leistungsdatum: \" & Format(Wenn(Leer(Lieferdatum), Datum, Lieferdatum), \"dd.mm.yyyy\")"),
            U("\"Kunden-Nr.: \" & Text(KdNr)"),
            U("Wenn(Länge(Trim(Mandant.SteuerNr)) > 0, \"Steuernummer: \" & Trim(Mandant.SteuerNr), \"\")")},
           schrift(9), Ausrichtung::Rechts)
        .bedingung = Formeltext(U("Seite() = 1"));
    b.text(U("Titel"), {Rand, 82, w, 8}, {U(s.titel)}, schrift(14, true)).bedingung = Formeltext(U("Seite() = 1"));
    b.text(U("Betreff"), {Rand, 90, w, 6}, {U("Betreff")}, schrift(10)).bedingung = Formeltext(U("Seite() = 1"));
    b.text(U("Folgeseite"), {Rand, 45, w, 6},
           {U("\"Rechnung Nr. \" & RgNrText & \" vom \" & Format(Datum, \"dd.mm.yyyy\")")}, schrift(10, true))
        .bedingung = Formeltext(U("Seite() > 1"));
    b.text(U("Seite"), {Rand + w - 40, 38, 40, 5}, {U("\"Seite \" & Text(Seite())")}, schrift(9), Ausrichtung::Rechts);
    Objekt& fuss = b.text(U("Fußzeilen"), {Rand, m.unten - 12, w, 12},
                          {U("Mandant.Fusszeile1"), U("Mandant.Fusszeile2"), U("Mandant.Fusszeile3")}, schrift(7),
                          Ausrichtung::Zentriert);
    fuss.amSeitenende = true;

    // @Summe01 the net and @Summe02 the gross sum of the lines, @Summe03 the
    // sum of the printed line totals (the carry-over); set to 0 by the caller
    // for every invoice.
    b.summe(U("@Summe01"), Formeltext(U("Vorgangszeilen.GesamtpreisNetto")));
    b.summe(U("@Summe02"), Formeltext(U("Vorgangszeilen.GesamtpreisBrutto")));
    for (const Spalte& sp : s.spalten)
        if (sp.summe) b.summe(U("@Summe03"), Formeltext(U(sp.formel)));
    Tabelle& t = tabelleAnlegen(b, s.spalten, 98, m.unten - 14, w);
    t.datenzeilen.push_back(datenzeile(s.spalten));
    auto netto = [&](size_t) { return betrag(U("@Summe01")); };
    auto gedruckt = [&](size_t) { return betrag(U("@Summe03")); };
    t.kopfzeilen.push_back(summenzeile(U("Übertrag"), U("\"Übertrag\""), s.spalten, gedruckt, U("Seite() > 1")));
    Tabellenzeile uebertrag = summenzeile(U("Übertrag"), U("\"Übertrag\""), s.spalten, gedruckt, U("Nicht Rechnung.AusgabeEnde"));
    uebertrag.linieOben = true;
    t.fusszeilen.push_back(uebertrag);
    auto text = [](const char* feld, const char* vorgabe) {
        return QStringLiteral("Wenn(Länge(Trim(Mandant.") + U(feld) + QStringLiteral(")) > 0, Mandant.") + U(feld) +
               QStringLiteral(", \"") + U(vorgabe) + QStringLiteral("\")");
    };
    Tabellenzeile n = summenzeile(U("Netto"), text("NettoText", "Nettobetrag"), s.spalten, netto);
    n.linieOben = true;
    t.endzeilen.push_back(n);
    // One VAT line per rate with its net base; one for the whole VAT when the mode gives no rates.
    t.endzeilen.push_back(summenzeile(U("Umsatzsteuer"), text("UStText", "Umsatzsteuer"), s.spalten,
                                      [&](size_t) { return betrag(U("@Summe02 - @Summe01")); }, U("Rechnung.UStSätze = 0")));
    for (int i = 1; i <= 4; ++i) {
        const QString v = QStringLiteral("Rechnung.USt%1").arg(i);
        // The base of the lines without VAT reads "0 %"; a line without a rate is the VAT of unknown codes.
        const QString beschriftung = text("UStText", "Umsatzsteuer") + QStringLiteral(" & Wenn(") + v +
                                     QStringLiteral("Satz > 0, \" \" & Text(") + v + QStringLiteral("Satz) & \" %\", Wenn(") + v +
                                     QStringLiteral("Betrag = 0, \" 0 %\", \"\")) & \" auf \" & ") + betrag(v + QStringLiteral("Netto"));
        t.endzeilen.push_back(summenzeile(QStringLiteral("Umsatzsteuer%1").arg(i), beschriftung, s.spalten,
                                          [&](size_t) { return betrag(v + QStringLiteral("Betrag")); },
                                          QStringLiteral("Rechnung.UStSätze >= %1").arg(i)));
    }
    Tabellenzeile brutto = summenzeile(U("Brutto"), text("BruttoText", "Rechnungsbetrag"), s.spalten,
                                       [&](size_t) { return betrag(U("@Summe02")); });
    brutto.linieOben = true;
    brutto.linieUnten = true;
    t.endzeilen.push_back(brutto);
}

void karte(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    kopf(b, s, m);
    const double w = m.breite;
    double y = RandOben + Kopfhoehe + 4;
    if (s.rasterzeilen > 0) {
        // Column headings, then one line per grid row; the last row holds the totals.
        const std::vector<double> br = breiten(s.spalten, w);
        double x = Rand;
        for (size_t i = 0; i < s.spalten.size(); ++i) {
            b.text(QStringLiteral("Titel%1").arg(i), {x, y, br[i], 5}, {Formeltext(titelFormel(s.spalten[i].titel))},
                   schrift(9, true), ausrichtung(s.spalten[i].art));
            x += br[i];
        }
        b.linie(U("Titellinie"), {Rand, y + 6, w, 0});
        y += 8;
        for (int r = 1; r <= s.rasterzeilen; ++r, y += 6) {
            x = Rand;
            for (size_t i = 0; i < s.spalten.size(); ++i) {
                Spalte sp = s.spalten[i];
                // The row's number follows the field name, or stands where the
                // formula marks it with "{z}".
                const std::string nr = QStringLiteral("%1").arg(r, 2, 10, QChar(u'0')).toStdString();
                std::string name = sp.formel;
                if (const size_t p = name.find("{z}"); p != std::string::npos)
                    name.replace(p, 3, nr);
                else
                    name += nr;
                sp.formel = name.c_str();
                b.text(QStringLiteral("Zeile%1_%2").arg(r).arg(i), {x, y, br[i], 5}, {Formeltext(zelleFormel(sp))},
                       schrift(9, r == s.rasterzeilen), ausrichtung(sp.art));
                x += br[i];
            }
        }
        return;
    }
    for (const Spalte& sp : s.spalten) {
        b.text(U("Bezeichnung ") + U(sp.titel), {Rand, y, 50, 5}, {Formeltext(titelFormel(sp.titel))}, schrift(10, true));
        b.text(U("Wert ") + U(sp.titel), {Rand + 52, y, w - 52, 5}, {Formeltext(zelleFormel(sp))}, schrift(10));
        y += 7;
    }
}

void grafik(ProjektBauer& b, const Standardprojekt& s, const Seitenmass& m) {
    kopf(b, s, m);
    const double oben = RandOben + Kopfhoehe, hoehe = m.unten - oben;
    const int n = int(s.bilder.size());
    const int spalten = n > 1 ? 2 : 1, zeilen = (n + spalten - 1) / spalten;
    const double bw = m.breite / spalten, bh = hoehe / zeilen;
    for (int i = 0; i < n; ++i) {
        const double x = Rand + (i % spalten) * bw, y = oben + (i / spalten) * bh;
        b.bildvariable(QStringLiteral("Grafik%1").arg(i + 1), {x + 2, y + 2, bw - 4, bh - 4}, Formeltext(U(s.bilder[size_t(i)])));
    }
}

}  // namespace

QString Dateiname(const Standardprojekt& s) {
    static const char* const endungen[] = {"", ".LBL", ".LST", ".CRD"};
    return U(s.kategorie) + QString::number(s.nummer) + U(endungen[int(s.art)]);
}

Projekt ProjektBauen(const Standardprojekt& s) {
    const Seitenmass m = seitenmass(s.quer);
    ProjektBauer b(s.art);
    b.beschreibung(U(s.beschreibung)).seite(m.format);
    switch (s.form) {
    case Form::Liste: liste(b, s, m); break;
    case Form::Kontoblatt: kontoblatt(b, s, m); break;
    case Form::Kassenbuch: kassenbuch(b, s, m); break;
    case Form::Endlos: endlos(b, s, m); break;
    case Form::Rechnung: rechnung(b, s, m); break;
    case Form::Karte: karte(b, s, m); break;
    case Form::Grafik: grafik(b, s, m); break;
    }
    return b.roh();
}

bool AlleSchreiben(const QString& ordner, QString& fehler) {
    if (!QDir().mkpath(ordner)) {
        fehler = QStringLiteral("Der Ordner ") + ordner + QStringLiteral(" kann nicht angelegt werden.");
        return false;
    }
    for (const Standardprojekt& s : Standardprojekte()) {
        Projekt p = ProjektBauen(s);
        Projekt geprueft = p;
        Projektfehler pf;
        if (!ProjektUebersetzen(geprueft, pf)) {
            fehler = Dateiname(s) + QStringLiteral(": ") + pf.detail;
            return false;
        }
        QString f;
        if (!ProjektSchreiben(QDir(ordner).filePath(Dateiname(s)), p, f)) {
            fehler = Dateiname(s) + QStringLiteral(": ") + f;
            return false;
        }
    }
    return true;
}

}  // namespace standardprojekte
