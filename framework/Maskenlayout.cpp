/*
 * Fills the global layout of a booking mask, its elements and its general settings, from
 * semicolon-separated texts. Codes 0 to 3 take their texts from the tables here, negative codes
 * from a reader function, and higher codes keep the presets. Both sources run through the same
 * parser, so a standard form is written as text first and then read back. Presets are set before
 * any text is read, and numbers, colours and flags that cannot be read leave them in place.
 */
#include "framework/Maskenlayout.h"

#include <QStringList>
#include <cmath>
#include <exception>
#include <limits>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "platform/vb/Konvertierung.h"

// Indexed by element number from 1; entry 0 is cleared with the rest but belongs to no element.
std::array<MaskenFeldLayout, MaskenElementAnzahl + 1> MaskenLayout;
MaskenLayoutAllgemeinTyp MaskenLayoutAllgemein;

namespace {

// System colours: the high bit marks the low byte as an index into the Windows colour table. As
// int32_t, 0x80000008 is -2147483640, the form in which it appears in the texts.
constexpr int32_t FensterText = int32_t(0x80000008u);
constexpr int32_t Fensterhintergrund = int32_t(0x80000005u);
constexpr int32_t Titeltext = int32_t(0x80000009u);
constexpr int32_t Schaltflaeche = int32_t(0x8000000Fu);
// Red is the lowest byte, so the top one of the three is blue.
constexpr int32_t Blau = 0xFF0000;

// An element can be hidden and still have a place, as 31 and 32 do in some forms; without a place
// it counts as hidden whatever the flag says.
struct Geometrie {
    const char* werte;  // "Links;Oben;Breite;Hoehe", nullptr: hidden without place
    bool ausgeblendet;
};

// Per element the four standard forms.
const std::array<std::array<Geometrie, 4>, MaskenElementAnzahl> kStandard = {{
    {{{"8.079848;45.3125;16.82509;5.255682", false}, {"8.174905;45.3125;16.82509;5.255682", false}, {"8.174905;45.3125;14.44867;5.255682", false}, {"1.754386;4.989605;16.0401;5.301455", false}}},  // 1 TDBDate1
    {{{"47.14829;45.3125;14.44867;5.397727", false}, {"32.60456;45.3125;13.11787;5.397727", false}, {"30.22814;45.3125;9.790874;5.397727", false}, {"18.48371;5.093555;11.46617;5.405406", false}}},  // 2 BelegNummer
    {{{nullptr, true}, {"53.327;45.3125;8.365019;5.539773", false}, {"48.6692;45.3125;8.365019;5.539773", false}, {nullptr, true}}},  // 3 TDBText1
    {{{nullptr, true}, {nullptr, true}, {"64.61179;45.3125;8.365019;5.397727", false}, {nullptr, true}}},  // 4 Kosten
    {{{"67.39544;46.30682;23.38403;3.551136", false}, {"67.39544;46.30682;23.57414;3.551136", false}, {"74.14449;46.30682;20.53232;3.551136", false}, {"30.70175;5.301455;24.43609;3.638254", false}}},  // 5 SSDBOptSet1`(0)
    {{{"8.079848;51.42046;8.365019;5.397727", false}, {"8.079848;51.42046;8.365019;5.397727", false}, {"8.079848;51.42046;8.365019;5.397727", false}, {"1.754386;15.38461;8.20802;5.405406", false}}},  // 6 VorlageNr
    {{{"21.57795;51.42046;40.01901;5.397727", false}, {"21.57795;51.42046;40.01901;5.397727", false}, {"22.62357;51.42046;50.38023;5.397727", false}, {"10.65163;15.17671;44.61153;5.405406", false}}},  // 7 VorlageText
    {{{"8.079848;59.65909;53.51711;5.397727", false}, {"8.079848;59.65909;53.51711;5.397727", false}, {"8.079848;59.65909;53.1711;5.397727", false}, {"1.754386;25.88358;53.38346;5.405406", false}}},  // 8 KontoAusgang
    {{{"8.079848;65.90909;53.51711;5.397727", false}, {"8.079848;65.90909;53.51711;5.397727", false}, {"8.079848;65.90909;53.1711;5.397727", false}, {"1.754386;35.55093;53.38346;5.405406", false}}},  // 9 KontoGegen
    {{{"8.079848;72.01704;40.68441;5.397727", false}, {"8.079848;72.01704;40.68441;5.397727", false}, {"8.079848;72.01704;40.68441;5.397727", false}, {"1.754386;45.2183;42.98246;5.405406", false}}},  // 10 KontoUSt
    {{{"8.079848;80.25568;14.54373;5.397727", false}, {"8.079848;80.25568;14.54373;5.397727", false}, {"8.079848;80.25568;14.54373;5.397727", false}, {"1.754386;56.75676;14.53634;5.405406", false}}},  // 11 TDBNumber1`(0)
    {{{"51.90114;72.01704;9.60076;5.397727", false}, {"51.90114;72.01704;9.60076;5.397727", false}, {"51.50114;72.01704;9.60076;5.397727", false}, {"45.55138;45.2183;9.586466;5.405406", false}}},  // 12 UStProzentsatz
    {{{"27.6616;80.25568;13.87833;5.397727", false}, {"27.6616;80.25568;13.87833;5.397727", false}, {"27.6616;80.25568;13.87833;5.397727", false}, {"16.97995;56.75676;12.15539;5.405406", false}}},  // 13 TDBNumber1`(1)
    {{{"47.14829;80.25568;14.54373;5.397727", false}, {"47.14829;80.25568;14.54373;5.397727", false}, {"47.14829;80.25568;14.54373;5.397727", false}, {"29.94987;56.75676;14.66165;5.405406", false}}},  // 14 TDBNumber1`(2)
    {{{nullptr, true}, {"71.38783;80.25568;13.21293;5.397727", false}, {"72.3384;80.25568;13.21293;5.397727", false}, {nullptr, true}}},  // 15 TDBNumber1`(3)
    {{{nullptr, true}, {"84.88593;80.25568;8.935361;5.397727", false}, {"86.31179;80.25568;8.935361;5.397727", false}, {nullptr, true}}},  // 16 Währung
    {{{"8.079848;87.5;37.64259;3.551136", false}, {"8.079848;87.5;37.26236;3.551136", false}, {"8.079848;87.5;37.26236;3.551136", false}, {"1.879699;63.40956;37.34336;3.638254", false}}},  // 17 SSDBOptSet1`(1)
    {{{"47.14829;86.36364;17.30038;5.255682", false}, {"47.14829;86.36364;17.30038;5.397727", false}, {"72.14829;86.36364;17.30038;5.397727", false}, {"39.91228;62.78586;15.22556;5.301455", false}}},  // 18 FreieBuchung
    {{{"80.22813;31.96023;18.91635;10.36932", false}, {"80.22813;31.96023;18.82129;10.22727", false}, {"80.22813;31.96023;18.82129;10.22727", false}, {"77.75689;88.25364;21.17794;10.29106", false}}},  // 19 ElasticOne2`(1)
    {{{"62.64259;31.96023;17.01521;10.36932", false}, {"61.97719;31.96023;17.68061;10.22727", false}, {"61.97719;31.96023;17.68061;10.22727", false}, {"55.95238;88.46154;19.29825;10.29106", false}}},  // 20 ElasticOne2`(0)
    {{{nullptr, true}, {nullptr, true}, {"61.31179;59.65909;11.69202;5.397727", false}, {nullptr, true}}},  // 21 Buchungsbetrag`(0)
    {{{nullptr, true}, {nullptr, true}, {"61.31179;65.90909;11.69202;5.255682", false}, {nullptr, true}}},  // 22 Buchungsbetrag`(1)
    {{{nullptr, true}, {nullptr, true}, {"61.31179;72.01704;11.69202;5.397727", false}, {nullptr, true}}},  // 23 Buchungsbetrag`(2)
    {{{nullptr, true}, {nullptr, true}, {"73.47909;59.65909;11.69202;5.397727", false}, {nullptr, true}}},  // 24 Buchungsbetrag`(3)
    {{{nullptr, true}, {nullptr, true}, {"73.47909;65.90909;11.69202;5.255682", false}, {nullptr, true}}},  // 25 Buchungsbetrag`(4)
    {{{nullptr, true}, {nullptr, true}, {"73.47909;72.01704;11.69202;5.397727", false}, {nullptr, true}}},  // 26 Buchungsbetrag`(5)
    {{{nullptr, true}, {nullptr, true}, {"86.21673;59.65909;11.88213;5.397727", false}, {nullptr, true}}},  // 27 Saldo`(0)
    {{{nullptr, true}, {nullptr, true}, {"86.21673;65.90909;11.88213;5.255682", false}, {nullptr, true}}},  // 28 Saldo`(1)
    {{{nullptr, true}, {nullptr, true}, {"86.21673;72.01704;11.88213;5.397727", false}, {nullptr, true}}},  // 29 Saldo`(2)
    {{{"0.6653993;33.94886;61.02662;7.670455", false}, {"0.6653993;33.94886;60.36122;7.670455", false}, {"0.6653993;33.94886;60.36122;7.670455", false}, {"0.8145363;69.99792;54.32331;7.588357", false}}},  // 30 SSDBData1
    {{{"67.3588;57.54986;31.14618;19.80057", false}, {"67.3588;57.54986;31.14618;19.80057", false}, {"67.3588;57.54986;31.14618;19.80057", true}, {"0.8145363;79.28898;26.94236;19.80057", false}}},  // 31 TKonto`(0)
    {{{"67.3588;78.20513;31.14618;19.80057", false}, {"67.3588;78.20513;31.14618;19.80057", true}, {"67.3588;78.20513;31.14618;19.80057", true}, {"28.19549;79.28898;26.94236;19.80057", false}}},  // 32 TKonto`(1)
    {{{"0.6653993;0.9943182;98.47909;30.11364", false}, {"0.6653993;0.9943182;98.47909;30.11364", false}, {"0.6653993;0.9943182;98.47909;30.11364", false}, {"55.95238;1.663202;42.85714;85.96674", false}}},  // 33 TDBGrid1
}};

// One text per form, in the order allgemeinLesen takes the parts: caption position, caption
// alignment, text colour, background, input order, input background. The input order is a comma
// list and so stays one part.
const char* const kAllgemein[4] = {
    "0;7;-2147483640;-2147483633;1,2,3,4,5,6,7,8,9,10,11,12,13,;-2147483643",
    "0;7;-2147483640;-2147483633;1,2,3,4,5,6,7,8,9,10,11,12,13,;-2147483643",
    "0;7;-2147483640;-2147483633;1,2,3,4,5,6,7,8,9,10,11,12,13,;-2147483643",
    "1;2;-2147483640;-2147483633;1,2,3,4,5,6,7,8,9,10,11,12,13,;-2147483643",
};

int32_t vorgabeText(int element) { return element == 30 ? Titeltext : FensterText; }

int32_t vorgabeHintergrund(int element) {
    if (element == 30) return Blau;
    if (element == 12 || (element >= 19 && element <= 29) || element == 31 || element == 32) return Schaltflaeche;
    return Fensterhintergrund;
}

// The same elements that have no place in form 0; a change to that column of the table needs one
// here too.
bool vorgabeAusgeblendet(int element) {
    return element == 3 || element == 4 || element == 15 || element == 16 || (element >= 21 && element <= 29);
}

void vorgaben() {
    // Every entry is replaced as a whole, so places, captions and help texts of a mask loaded
    // earlier do not survive.
    for (int n = 0; n <= MaskenElementAnzahl; ++n) MaskenLayout[n] = MaskenFeldLayout{};
    for (int n = 1; n <= MaskenElementAnzahl; ++n) {
        MaskenLayout[n].Textfarbe = vorgabeText(n);
        MaskenLayout[n].Hintergrundfarbe = vorgabeHintergrund(n);
        MaskenLayout[n].Ausgeblendet = vorgabeAusgeblendet(n);
    }
}

// Parts 1..max of a ";" text, trimmed; missing parts empty.
QStringList teile(const QString& text, int max) {
    QStringList t;
    // The split parts count from 1, the returned list from 0: part 1 ends up at index 0. The
    // result has exactly max entries, so callers may index it without a check.
    const int n = TextZerlegen(text, QStringLiteral(";"), t);
    QStringList r;
    for (int i = 1; i <= max; ++i) r << (i <= n ? t.value(i) : QString());
    return r;
}

// Leading number; a value out of range (an edited file) leaves the field.
void zahl(const QString& s, float& ziel) {
    double v = 0;
    try {
        v = vb::Val(vb::Variant(s));
    } catch (const std::exception&) {
        return;
    }
    // Checked while still a double, because converting a value beyond the float range is
    // undefined.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return;
    ziel = float(v);
}

bool ganzzahl(const QString& s, int64_t min, int64_t max, int64_t& wert) {
    bool ok = false;
    // The whole text must be a number: "12x" is refused, unlike in zahl, where the leading digits
    // count. On failure wert stays untouched, so callers may read it only after true.
    const qlonglong v = s.toLongLong(&ok);
    if (!ok || v < min || v > max) return false;
    wert = v;
    return true;
}

void farbe(const QString& s, int32_t& ziel) {
    int64_t v;
    if (ganzzahl(s, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), v)) ziel = int32_t(v);
}

void kurz(const QString& s, int16_t& ziel) {
    int64_t v;
    // The range is tested before narrowing: "40000" does not fit an int16_t and leaves the field
    // as it was instead of wrapping to a negative number.
    if (ganzzahl(s, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max(), v)) ziel = int16_t(v);
}

void wahrheit(const QString& s, bool& ziel) {
    if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) ziel = true;
    else if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) ziel = false;
    else {
        try {
            // Flags may also be written as numbers: "-1" and "1" give true, "0" gives false. Other
            // text keeps the preset.
            if (vb::IsNumeric(vb::Variant(s))) ziel = vb::Val(vb::Variant(s)) != 0;
        } catch (const std::exception&) {
        }
    }
}

void elementLesen(MaskenFeldLayout& e, const QString& text) {
    const QStringList f = teile(text, 9);
    // The width decides for all four numbers: when it is empty, the place is left alone, even if
    // the other three are given. A width of "0" is not empty and is taken over.
    if (!f[2].isEmpty()) {
        zahl(f[0], e.Links);
        zahl(f[1], e.Oben);
        zahl(f[2], e.Breite);
        zahl(f[3], e.Hoehe);
    }
    wahrheit(f[4], e.Ausgeblendet);
    farbe(f[5], e.Textfarbe);
    farbe(f[6], e.Hintergrundfarbe);
    // Unlike the parts before, these two are taken as they are, so a missing caption or help text
    // becomes empty.
    e.Beschriftung = f[7];
    e.Hilfstext = f[8];
}

void allgemeinLesen(const QString& text) {
    MaskenLayoutAllgemeinTyp& a = MaskenLayoutAllgemein;
    // The presets equal the general text of forms 0 to 2 and stay for a mask without a text of its
    // own.
    a.BeschriftungPosition = 0;
    a.BeschriftungAusrichtung = 7;
    a.Textfarbe = FensterText;
    a.Hintergrundfarbe = Schaltflaeche;
    a.Eingabehintergrund = Fensterhintergrund;
    if (text.isEmpty()) return;
    const QStringList f = teile(text, 6);
    kurz(f[0], a.BeschriftungPosition);
    kurz(f[1], a.BeschriftungAusrichtung);
    farbe(f[2], a.Textfarbe);
    farbe(f[3], a.Hintergrundfarbe);
    a.Eingabereihenfolge = f[4];
    farbe(f[5], a.Eingabehintergrund);
}

}  // namespace

QString StandardMaskentext(int16_t form, int element) {
    // Element 0 stands for the general settings; element numbers are therefore shifted by one for
    // the table, which starts with element 1.
    if (form < 0 || form > 3 || element < 0 || element > MaskenElementAnzahl) return {};
    if (element == 0) return QString::fromLatin1(kAllgemein[form]);
    const Geometrie& g = kStandard[element - 1][form];
    const bool aus = g.werte == nullptr || g.ausgeblendet;
    // Yields the nine parts elementLesen expects, the last two empty. The first argument already
    // holds four of them: element 1 of form 0 gives
    // "8.079848;45.3125;16.82509;5.255682;False;-2147483640;-2147483643;;". An element without a
    // place gets four zeros and True.
    return QStringLiteral("%1;%2;%3;%4;;")
        .arg(g.werte ? QString::fromLatin1(g.werte) : QStringLiteral("0;0;0;0"),
             aus ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(vorgabeText(element))
        .arg(vorgabeHintergrund(element));
}

void MaskenlayoutAusTexten(int16_t& Maskencode, const std::function<QString(const QString&)>& lesen) {
    // Runs a second time only when the user's own mask turns out incomplete; the code is then 0,
    // whose texts are all present, so the loop ends.
    for (;;) {
        // Inside the loop on purpose: before the fallback to form 0, the elements already read
        // from the user's mask must be wiped.
        vorgaben();
        if (Maskencode > 3) break;  // unknown mask: the presets stay
        bool neu = false;
        for (int n = 1; n <= MaskenElementAnzahl; ++n) {
            // The number is padded to two digits, so the keys run from Element01 to Element33.
            const QString text = Maskencode < 0 ? lesen(QStringLiteral("Element%1").arg(n, 2, 10, QLatin1Char('0')))
                                                : StandardMaskentext(Maskencode, n);
            if (text.isEmpty()) {
                // Only the user's own mask falls back; other codes keep what was read.
                if (Maskencode == Benutzermaske) {
                    // Changes the caller's variable, which tells it that the standard mask is in
                    // use. If Element17 is empty, elements 1 to 16 are given up as well.
                    Maskencode = 0;
                    neu = true;
                }
                // Leaves only the element loop; what follows the gap keeps its presets when no
                // fallback takes place.
                break;
            }
            elementLesen(MaskenLayout[n], text);
        }
        if (!neu) break;
    }
    // Read after the loop with the final code: after a fallback the general settings also come
    // from form 0, so the two sources are not mixed. An unknown mask passes an empty text and gets
    // the presets.
    allgemeinLesen(Maskencode < 0 ? lesen(QStringLiteral("Allgemein")) : Maskencode <= 3 ? StandardMaskentext(Maskencode, 0) : QString());
}

// Binds the reader to the settings section of the user's mask. A key that yields an empty text
// counts as a missing element and can trigger the fallback, so Maskencode may differ after the
// call.
void MaskenlayoutVorgeben(int16_t& Maskencode) {
    MaskenlayoutAusTexten(Maskencode, [](const QString& schluessel) {
        return IniLesen(QString(), QStringLiteral("BuchungsmaskeV9"), schluessel, QString());
    });
}
