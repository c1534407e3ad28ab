/*
 * Turns the bytes of one statement file into rows of the import table. KontoauszugDateiLesen
 * empties the state, reads and hashes the file, then hands its bytes to KontoauszugTextLesen,
 * which decodes them, splits them into lines and picks a layout reader by Format. The layout
 * readers fill the rows through Auszugsleser, so a row has to be appended before its cells can be
 * set or marked. The table and the vector Zeilen run in step, one entry per row, and whatever
 * reorders one must reorder the other. Unreadable dates and amounts end as marks on their row and
 * do not stop the reading.
 */
#include "import/Kontoauszugleser.h"

#include <QCryptographicHash>
#include "import/KontoauszugDubletten.h"

#include "core/Hilfsfunktionen.h"
#include "import/ImportKontoauszug.h"
#include "import/KontoauszugBuchen.h"
#include "import/Suchwoerter.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include <cmath>
#include "posting/Abfrage.h"

namespace {

// A missing cell, Null, Empty and a value without a text form all come back as the same empty
// string, so callers cannot tell them apart.
QString feldText(const vb::Variant* v) {
    if (!v || v->istNull() || v->istEmpty()) return {};
    return vb::alsText(*v).value_or(QString());
}

int buchungstextLaenge() {
    try {
        return int(BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Buchungstext")).Size());
    } catch (const std::exception&) {
        // Zero means no limit: TextEintragen then leaves the text uncut.
        return 0;
    }
}

}  // namespace

QString DatumKorrigieren(const QString& text) {
    // "30.02.2023" gives "01.03.2023": the first six characters are swapped and the rest is kept.
    // A blank in front defeats the test, so the text has to come trimmed.
    if (text.startsWith(QStringLiteral("30.02."))) return QStringLiteral("01.03.") + text.mid(6);
    return text;
}

double TagNaheBezug(int monat, int tag, double bezug) {
    const int jahr = vb::Year(bezug);
    // Zero stands for "nothing found yet" and is also the answer when none of the three years has
    // the day. For 29.02. beside a date in 2023 only 2024 qualifies, so the result is 29.02.2024.
    double beste = 0;
    for (int j : {jahr - 1, jahr, jahr + 1}) {
        if (j < 100 || j > 9999 || !vb::DatumGueltig(j, monat, tag)) continue;
        const double d = vb::DateSerial(j, monat, tag);
        // The strict comparison keeps the earlier year when two candidates are equally far away.
        if (beste == 0 || std::abs(d - bezug) < std::abs(beste - bezug)) beste = d;
    }
    return beste;
}

int ZahlEndePosition(const QString& text) {
    // For "12,50 EUR" the blank at index 5 gives 6, so the number is the first 5 characters. A
    // leading minus gives 1, and an empty text gives 0.
    for (qsizetype i = 0; i < text.size(); ++i)
        if (!QStringLiteral("0123456789,.").contains(text[i])) return int(i) + 1;
    return 0;
}

Auszugsleser::Auszugsleser(KontoauszugZustand& zustand, int textlaenge,
                           std::function<void(const QString&, long)> zuordnen)
    : z(zustand), m_zuordnen(std::move(zuordnen)), m_textlaenge(textlaenge) {}

void Auszugsleser::Setzen(long zeile, long spalte, const QString& wert) {
    // An empty text is stored as an Empty variant, not as a string of length zero, so tests with
    // istEmpty see the cell as unset.
    z.Importtabelle.SetValue(zeile, spalte, wert.isEmpty() ? vb::Variant() : vb::Variant(wert));
}

QString Auszugsleser::Wert(long zeile, long spalte) const { return feldText(z.Importtabelle.Zelle(zeile, spalte)); }

long Auszugsleser::ZeileAnfuegen(const QStringList& felder, long dateizeile) {
    ui::TabellenArray& t = z.Importtabelle;
    if (vb::Variant* werte = t.ZeileAnhaengen()) {
        const long spalten = t.Count(2);
        // Fields that would fall beyond the table's last column are dropped, and an empty field
        // leaves its cell untouched.
        for (qsizetype i = 0; i < felder.size() && ErsteAuszugsspalte + i < spalten; ++i)
            if (!felder[i].isEmpty()) werte[ErsteAuszugsspalte + i] = vb::Variant(felder[i]);
    }
    // The entry is pushed together with the table row because Markieren finds it by the row's
    // distance from the lower bound.
    z.Zeilen.push_back({QString(), dateizeile, false});
    ++z.Bericht.gelesen;
    return t.UpperBound(1);
}

void Auszugsleser::Markieren(long zeile, const QString& grund) {
    z.ZeilenAngleichen();
    const long i = zeile - z.Importtabelle.LowerBound(1);
    if (i < 0 || i >= long(z.Zeilen.size())) return;
    Zeilenangaben& a = z.Zeilen[size_t(i)];
    // This test has to come before the text is appended: a row counts as faulty once, at its first
    // fault, and later faults only lengthen its text.
    if (a.fehler.isEmpty()) ++z.Bericht.fehlerhaft;
    if (!a.fehler.isEmpty()) a.fehler += QStringLiteral("; ");
    a.fehler += grund;
}

// Counts runs of digits. "1.2.21" has three and passes, "2021-03" passes by its run of four,
// "12.03." has two short ones and fails. "20210315" is one run of eight digits and fails too.
static bool DatumMitJahr(QStringView text) {
    // "1.2." would take the current year: a statement's date names its own
    int gruppen = 0;
    qsizetype laenge = 0;
    bool vierstellig = false;
    // The loop goes one step past the end so that a run of digits closing the text is counted as
    // well.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && vb::IstZiffer(text[i])) {
            ++laenge;
            continue;
        }
        if (laenge > 0) ++gruppen;
        vierstellig = vierstellig || laenge == 4;
        laenge = 0;
    }
    return gruppen >= 3 || vierstellig;
}

bool AuszugsdatumLesen(const QString& text, double& datum) {
    const QString t = text.trimmed();
    // When the year test fails datum is not written at all, so callers must look at the result
    // before using it.
    return DatumMitJahr(t) && vb::TextAlsDatum(t, datum);
}

void Auszugsleser::DatumSetzen(long zeile, double datum) {
    // Dropping the time of day makes rows of one day equal in the later sort by date, which then
    // keeps them in file order.
    z.Importtabelle.SetValue(zeile, SpalteDatum, vb::Variant::Datum(std::floor(datum)));
}

void Auszugsleser::DatumSetzen(long zeile, const QString& text) {
    double d;
    const QString t = text.trimmed();
    if (AuszugsdatumLesen(t, d)) {
        DatumSetzen(zeile, d);
        return;
    }
    const Zeilenangaben* a = z.Angaben(zeile);
    const QString wo = a && a->dateizeile > 0 ? QStringLiteral(" (Zeile %1)").arg(a->dateizeile) : QString();
    if (t.isEmpty()) Markieren(zeile, QStringLiteral("Datum fehlt") + wo);
    else if (!DatumMitJahr(t) && vb::TextAlsDatum(t, d)) Markieren(zeile, QStringLiteral("Datum \"%1\" ohne Jahr").arg(t) + wo);
    else Markieren(zeile, QStringLiteral("Datum \"%1\" nicht lesbar").arg(t) + wo);
}

void Auszugsleser::TextBereinigen(QString& t, int durchlaeufe) {
    // Line breaks go first, since the blank each one leaves may stand beside another and form a
    // pair for the loop below.
    TextErsetzenAb(QStringLiteral("\r\n"), QStringLiteral(" "), t, 0, false);
    for (int i = 0; i < durchlaeufe; ++i) TextErsetzenAb(QStringLiteral("  "), QStringLiteral(" "), t, 0, false);
}

void Auszugsleser::TextEintragen(long zeile, const QString& t, const QString& suchtext) {
    // Cutting comes before trimming, so the stored text can be shorter than the limit: "abcd efg"
    // cut to 5 is "abcd " and is stored as "abcd".
    const QString kurz = m_textlaenge > 0 ? t.left(m_textlaenge) : t;
    z.Importtabelle.SetValue(zeile, SpalteText, vb::Variant(kurz.trimmed()));
    // The search text is passed on uncut, so words beyond the length limit can still match. The
    // row's text is already in place when the callback runs.
    if (m_zuordnen) m_zuordnen(suchtext, zeile);
}

void Auszugsleser::TextSetzen(long zeile, QString t, const QString& suchtext) {
    TextBereinigen(t);
    TextEintragen(zeile, t, suchtext.isEmpty() ? t : suchtext);
}

void Auszugsleser::BetragSetzen(long zeile, const QString& text) {
    const QString roh = text.trimmed();
    // A missing amount is no fault; both amount cells stay unset.
    if (roh.isEmpty()) return;
    vb::Currency betrag;
    if (!vb::TextAlsCurrency(roh, betrag)) {
        const Zeilenangaben* a = z.Angaben(zeile);
        Markieren(zeile, QStringLiteral("Betrag \"%1\" nicht lesbar").arg(roh) +
                             (a && a->dateizeile > 0 ? QStringLiteral(" (Zeile %1)").arg(a->dateizeile) : QString()));
        return;
    }
    // Both columns hold positive figures: "-12,50" is stored as 12,50 in Haben. An amount of zero
    // sets neither column.
    if (betrag > vb::Currency()) z.Importtabelle.SetValue(zeile, SpalteSoll, vb::Variant(betrag));
    else if (betrag < vb::Currency()) z.Importtabelle.SetValue(zeile, SpalteHaben, vb::Variant(-betrag));
}

namespace {

// Undoes the split made by BetragSetzen: 12,50 in Haben comes back as -12,50. Unset or
// unconvertible cells count as zero.
vb::Currency bewegung(const KontoauszugZustand& z, long zeile) {
    auto wert = [&](long spalte) {
        const vb::Variant* v = z.Importtabelle.Zelle(zeile, spalte);
        if (!v || v->istNull() || v->istEmpty()) return vb::Currency();
        return vb::alsCurrency(*v).value_or(vb::Currency());
    };
    return wert(SpalteSoll) - wert(SpalteHaben);
}

}  // namespace

void SaldenspalteAbgleichen(Auszugsleser& l, const std::vector<Saldostand>& s) {
    if (s.size() < 2) return;
    // A row with a fault may lack its amount and would break the chain by itself, so one such row
    // ends the whole check.
    for (const Saldostand& st : s)
        if (const Zeilenangaben* a = l.z.Angaben(st.zeile); !a || !a->fehler.isEmpty()) return;
    // The first break of each direction, 0 when it holds throughout.
    auto bruch = [&](bool rueckwaerts) -> size_t {
        // Forwards, a balance is the one above plus its own row's amount. Backwards, it is the one
        // below plus its own row's amount: 150 with +50 above 100 holds, as 100 + 50 = 150.
        for (size_t i = 1; i < s.size(); ++i) {
            // Raw values are added in 128 bits because the sum of two 64-bit currency values can
            // overflow.
            const __int128 vorher = s[i - 1].saldo.roh(), jetzt = s[i].saldo.roh();
            const __int128 soll = rueckwaerts ? jetzt + bewegung(l.z, s[i - 1].zeile).roh()
                                              : vorher + bewegung(l.z, s[i].zeile).roh();
            if ((rueckwaerts ? vorher : jetzt) != soll) return i;
        }
        return 0;
    };
    const size_t vor = bruch(false);
    if (vor == 0) return;
    const size_t rueck = bruch(true);
    if (rueck == 0) return;
    // The direction that holds longer is the file's.
    const bool rueckwaerts = rueck > vor;
    const size_t i = rueckwaerts ? rueck : vor;
    const Saldostand& falsch = rueckwaerts ? s[i - 1] : s[i];
    const Saldostand& bezug = rueckwaerts ? s[i] : s[i - 1];
    const __int128 erwartet = __int128(bezug.saldo.roh()) + bewegung(l.z, falsch.zeile).roh();
    const QString grund = QStringLiteral("Kontoauszug geht nicht auf: Saldo in Zeile %1 ist %2, nach dem Saldo in Zeile %3 "
                                         "und dem Betrag wären es %4")
                              .arg(falsch.dateizeile)
                              .arg(AuszugsbetragText(falsch.saldo.roh()))
                              .arg(bezug.dateizeile)
                              .arg(AuszugsbetragText(erwartet));
    l.Markieren(falsch.zeile, grund);
    l.z.Bericht.salden << grund;
}

void KontoauszugLesen(ImportKontoauszug& f) {
    // The list's pieces are made once for the whole reading.
    const Suchwortmuster muster(f.Zustand.Suchwortliste);
    // A SuchwoerterZuordnen service, when set, takes precedence over the built-in matching and is
    // looked up anew for each row. The captured references suffice because the reading ends before
    // this function returns.
    KontoauszugDateiLesen(f.Zustand, buchungstextLaenge(), [&f, &muster](const QString& suchtext, long zeile) {
        if (auto& h = KontoauszugdiensteAktuell().SuchwoerterZuordnen)
            h(f, suchtext, zeile);
        else
            muster.Zuordnen(f.Zustand, suchtext, zeile);
    });
}

void KontoauszugDateiLesen(KontoauszugZustand& z, int textlaenge,
                           const std::function<void(const QString&, long)>& zuordnen) {
    // Emptying comes before the test of the path, so the old rows vanish even when no file is
    // chosen.
    z.TabelleLeeren();
    z.Auszugsspalten.clear();
    z.Betragsspalten.clear();
    const QString pfad = z.Dateipfad();
    if (pfad.isEmpty()) return;
    Lesebericht& b = z.Bericht;
    dateien::Dateiinhalt inhalt = dateien::DateiGanzLesen(pfad, GroessteKontoauszugdatei);
    if (!inhalt.ok()) {
        b.vorzeitig = true;
        b.endgrund = inhalt.meldung;
        // Only a file that changed during reading or failed while being read sets the bar on
        // posting; other reasons leave it unset.
        b.abbruchVerhindertBuchen = inhalt.grund == dateien::Lesegrund::Geaendert ||
                                    inhalt.grund == dateien::Lesegrund::Lesefehler;
        return;
    }
    b.datei = pfad;
    // The checksum covers the raw bytes and must be taken before they are moved into the text
    // reader.
    b.pruefsumme = QCryptographicHash::hash(inhalt.bytes, QCryptographicHash::Sha256);
    KontoauszugTextLesen(z, std::move(inhalt.bytes), textlaenge, zuordnen);
}

void KontoauszugTextLesen(KontoauszugZustand& z, QByteArray bytes, int textlaenge,
                          const std::function<void(const QString&, long)>& zuordnen) {
    Lesebericht& b = z.Bericht;
    QString text;
    if (!dateien::TextDekodieren(bytes, dateien::Codepage::Automatisch, text)) {
        b.vorzeitig = true;
        b.endgrund = QStringLiteral("Die Datei ist keine Textdatei");
        return;
    }
    // The bytes and the whole text go as soon as the lines stand: their
    // memory serves the rows.
    bytes = QByteArray();
    std::vector<dateien::Textzeile> zeilen = dateien::ZeilenZerlegen(text);
    text = QString();
    // An empty first line is passed over; two mean nothing is read.
    size_t anfang = 0;
    if (!zeilen.empty() && zeilen[0].text.trimmed().isEmpty()) {
        anfang = 1;
        if (zeilen.size() < 2 || zeilen[1].text.trimmed().isEmpty()) return;
    }
    zeilen.erase(zeilen.begin(), zeilen.begin() + long(anfang));
    Auszugsleser leser(z, textlaenge, zuordnen);
    leser.valuta = z.Optionen[2];
    switch (z.Format) {
    case 0: SparkassenLesen(leser, zeilen); break;
    case 1:
    case 7:
    case 8:
    case 10: KopfsucheLesen(leser, zeilen, z.Format); break;
    case 2:
    case 4:
    case 5:
    case 11:
    case 13: KopfwortLesen(leser, zeilen, z.Format); break;
    case 3: ProfiCashLesen(leser, zeilen); break;
    case 6: Mt940Lesen(leser, zeilen); break;
    case 9: ComdirectDkbLesen(leser, zeilen, false); break;
    case 12: ComdirectDkbLesen(leser, zeilen, true); break;
    default: return;  // no layout chosen
    }
    // The sort below picks entries of Zeilen by row number, so the vector must match the table's
    // length first.
    z.ZeilenAngleichen();
    // Stable: rows of one day keep the file's order.
    if (z.Optionen[5] && z.Importtabelle.Count(1) > 1) {
        // the per-row facts travel with their rows through a hidden key column
        ui::TabellenArray& t = z.Importtabelle;
        // The key is one column past the last and holds each row's old number. If old row 3 is
        // sorted to the top, its key 3 fetches the old entry for row 3. The column is cut off
        // again afterwards, so the table keeps its width.
        const long schluessel = t.UpperBound(2) + 1;
        t.ReDim(t.LowerBound(1), t.UpperBound(1), t.LowerBound(2), schluessel, true);
        for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) t.SetValue(r, schluessel, vb::Variant(int32_t(r)));
        t.QuickSort(t.LowerBound(1), t.UpperBound(1), SpalteDatum, ui::XORDER_ASCEND, ui::XTYPE_DATE);
        std::vector<Zeilenangaben> neu;
        neu.reserve(z.Zeilen.size());
        for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r)
            neu.push_back(z.Zeilen[size_t(vb::CLng(t.Value(r, schluessel)) - t.LowerBound(1))]);
        z.Zeilen = std::move(neu);
        t.ReDim(t.LowerBound(1), t.UpperBound(1), t.LowerBound(2), schluessel - 1, true);
    }
    for (Zeilenangaben& a : z.Zeilen) a.ausDatei = true;
    b.zeilen = long(z.Zeilen.size());
}

// Fills the table of services through which the import window calls the reader, so this has to run
// before the window uses them.
void KontoauszugleserEinrichten() {
    Kontoauszugdienste& d = KontoauszugdiensteAktuell();
    d.KontoauszugEinlesen = KontoauszugLesen;
    d.BelegNummernVergeben = BelegnummernVergeben;
    d.SpaltenLayoutSetzen = AuszugsspaltenLayout;
    d.EinzelwoerterAnzeigen = EinzelwoerterAnzeigen;
    d.SuchwoerterHinzufuegen = SuchwoerterHinzufuegen;
    d.ImportierteMarkieren = [](ImportKontoauszug& f) {
        f.Zustand.Bericht.importiert = ImportierteMarkieren(f.Zustand, f.Zustand.Bankkonto);
    };
    d.Buchen = [](ImportKontoauszug& f) {
        // The window closes only when posting succeeded and no row is left; otherwise it stays
        // open with the remaining rows.
        if (!KontoauszugBuchen(f) || f.Zustand.Zeilenanzahl > 0) return;
        f.Zustand.TabelleGeaendert = false;  // all posted: nothing to ask about
        f.accept();
    };
}
