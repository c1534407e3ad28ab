/*
 * Moves the program options between the INI file and the global option state, driven by two tables
 * whose rows name section, key, default, target and write position. Reading walks the rows in
 * table order, converts each text straight into its target, and gathers the unusable ones for a
 * single message at the end. The two fonts are no rows: they are read between the tables and added
 * by hand when writing. Writing takes the values back through the same rows, sorted by write
 * position instead of table order. The window placement forms its own list, which the program's
 * end joins with the options into one write.
 */
#include "app/Programmoptionen.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>

#include <variant>
#include <vector>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QString kAnwendung = QStringLiteral("Taldrin");
const QString kFenster = QStringLiteral("FensterStatus");
const QString kAlle = QStringLiteral("AlleMandanten");

// A flag, a whole number, a colour, a share in percent, or a text.
struct Hundertstel { float* ziel; };
using Ziel = std::variant<bool*, int16_t*, int32_t*, Hundertstel, QString*>;

// What a converted value must be besides convertible.
enum class Pruefung { keine, textlage, farbe, webadresse };

// A row holds no value, just a pointer into the global option or client state, so reading and
// writing always meet the live value. The pointer's type decides the conversion in both
// directions: changing the type of an option's field changes how its INI text is read and written.
struct Option {
    QString abschnitt;
    QString schluessel;
    QString vorgabe;
    Ziel ziel;
    // The numbers 10 to 12, 20 and 21 stay free in the tables, since ProgrammoptionenEintraege
    // gives them to the fonts and the status bar. "Child State" has 6, below the limit of 7 used
    // there, because FensterStatusEintraege writes it.
    int ende;  // position in the end's write order; 0: the end does not write it
    // Takes effect just with the matching target type: textlage with int16_t, farbe with int32_t,
    // webadresse with QString. On another type umwandeln passes over it.
    Pruefung pruefung = Pruefung::keine;
};

// The order of the rows is the order of reading; the write order comes from the last number alone,
// so a row can be moved here without changing the order of writing.
std::vector<Option> optionenVorSchriften() {
    ProgrammOptionen& o = Optionen();
    std::vector<Option> t = {
        {kFenster, "Child State", "-1", &o.KindfensterZustand, 6},
        {kAlle, "ErweiterteBuchstabensuche", "0", &o.ErweiterteBuchstabensuche, 7},
        {kAlle, "VariableFontGröße", "0", &o.VariableFontGröße, 13},
        {kAlle, "ReportdateiNichtÄnderbar", "0", &o.ReportdateiNichtÄnderbar, 8},
        {kAlle, "LöschsperreStammdaten", "0", &o.LöschsperreStammdaten, 9},
        {kAlle, "DruckKopienManuell", "0", &o.DruckKopienManuell, 15},
        {kAlle, "EingabefelderHervorheben", "0", &o.EingabefelderHervorheben, 16},
        {kAlle, "KontenSaldoForm", "0", &o.KontenSaldoForm, 17},
        {kAlle, "TabellenOhneZebramuster", "0", &o.TabellenOhneZebramuster, 18},
    };
    // Keys with the suffix 0 to 10, so the target needs at least eleven elements. With position 0
    // they are read at the start but left out of the write at the program's end.
    for (int i = 0; i <= 10; ++i)
        t.push_back({kAlle, QStringLiteral("BuchungsMaskeKopierfeld%1").arg(i), "0", &o.BuchungsMaskeKopierfeld[i], 0});
    const std::vector<Option> buchung = {
        {kAlle, "VorlagenSpeicherung", "0", &o.VorlagenSpeicherung, 0},
        {kAlle, "VorlageMitAusgkto", "0", &o.VorlageMitAusgkto, 0},
        {kAlle, "EAFormat", "0", &o.EAFormat, 0},
        {kAlle, "EASeitentausch", "0", &o.EASeitentausch, 0},
        {kAlle, "NeuEingabeFortsetzen", "-1", &o.NeuEingabeFortsetzen, 0},
        {kAlle, "BuchungUStSeitePrüfen", "-1", &o.BuchungUStSeitePrüfen, 0},
        {kAlle, "BuchungMinusBestandPrüfen", "-1", &o.BuchungMinusBestandPrüfen, 0},
        {kAlle, "BuchungstextAutoFüllohneVorlageneinsetzung", "0", &o.BuchungstextAutoFüllohneVorlageneinsetzung, 0},
        {kAlle, "BuchungstextohneAutoFüll", "0", &o.BuchungstextohneAutoFüll, 0},
        {kAlle, "KontenSaldoAnzeige", "1", &o.KontenSaldoAnzeige, 0},
        {kAlle, "AufAbPfeileVerwenden", "1", &o.AufAbPfeileVerwenden, 0},
        {kAlle, "VorlagenEinsetzungMitLöschung", "0", &o.VorlagenEinsetzungMitLöschung, 0},
        {kAlle, "VorlagenEinsetzungbeiFeldwechsel", "0", &o.VorlagenEinsetzungbeiFeldwechsel, 0},
    };
    // Appended after the copy fields, so that the booking options are read behind them. Their rows
    // have position 0 throughout: a change made to them while running is not stored by
    // ProgrammoptionenEintraege.
    t.insert(t.end(), buchung.begin(), buchung.end());
    return t;
}

// Two rows point into the active client's state instead of the options. Of these "Aktiver Mandant"
// is written back, at position 14 and so between rows of the first table, while "Datenlaufwerk" is
// just read.
std::vector<Option> optionenNachSchriften() {
    ProgrammOptionen& o = Optionen();
    MandantZustand& m = AktiverMandant();
    return {
        {kAlle, "EMailDruckMitDialog", "0", &o.EMailDruckMitDialog, 26},
        {kAlle, "IconHauptToolbarKlein", "0", &o.IconHauptToolbarKlein, 22},
        {kAlle, "IconHauptToolbarTextanzeige", "4", &o.IconHauptToolbarTextanzeige, 23, Pruefung::textlage},
        {kAlle, "IconFensterToolbarKlein", "1", &o.IconFensterToolbarKlein, 24},
        {kAlle, "IconFensterToolbarTextanzeige", "4", &o.IconFensterToolbarTextanzeige, 25, Pruefung::textlage},
        {kAlle, "ModaleFensterPositionen", "0", &o.ModaleFensterPositionen, 27},
        {kAlle, "ReportZielSpeichern", "0", &o.ReportZielSpeichern, 28},
        {kAlle, "IconFensterBefehleEntfernbar", "0", &o.IconFensterBefehleEntfernbar, 29},
        {kAlle, "IconFensterLeisteSchliessbar", "0", &o.IconFensterLeisteSchliessbar, 30},
        {kAlle, "IconFensterFixierenAktuell", "0", &o.IconFensterFixierenAktuell, 31},
        {kAlle, "IconFensterFixierenKomplett", "0", &o.IconFensterFixierenKomplett, 32},
        {kAlle, "EingabeHervorhebungFarbe", "65535", &o.EingabeHervorhebungFarbe, 33, Pruefung::farbe},
        {kAlle, "MaximalZeilenSuchlisten", "15", &o.MaximalZeilenSuchlisten, 0},
        {kAlle, "MaximalBreiteSuchlisten", "80", Hundertstel{&o.MaximalBreiteSuchlisten}, 0},
        {kAlle, "VorschauSofortAnzeige", "-1", &o.VorschauSofortAnzeige, 34},
        {kAlle, "VorschaumitKomprimierung", "0", &o.VorschaumitKomprimierung, 35},
        {kAlle, "ErweitertesSicherheitskonzept", "0", &o.ErweitertesSicherheitskonzept, 36},
        {kAlle, "SicherheitskopieTage", "30", &o.SicherheitskopieTage, 37},
        {kAlle, "VideoleisteFarbeHintergrund", "16711680", &o.VideoleisteFarbeHintergrund, 38, Pruefung::farbe},
        {kAlle, "VideoleisteFarbeText", "16777215", &o.VideoleisteFarbeText, 39, Pruefung::farbe},
        {kAlle, "SummenZeilenSofortBerechnen", "-1", &o.SummenZeilenSofortBerechnen, 40},
        {kAlle, "ZeilenAbstandGenauer", "0", &o.ZeilenAbstandGenauer, 41},
        {kAlle, "AutoSichernProgEnde", "0", &o.AutoSichernProgEnde, 42},
        {kAlle, "Tabellen3dAnzeige", "0", &o.Tabellen3dAnzeige, 43},
        {kAlle, "Datenlaufwerk", "", &m.Datenverzeichnis, 0},
        {kAlle, "Aktiver Mandant", "0", &m.AktiveMandantNr, 14},
        {kAlle, "AlleMandantenEinlesen", "0", &o.AlleMandantenEinlesen, 19},
        {kAlle, "Webadresse", "", &o.Webadresse, 44, Pruefung::webadresse},
    };
}

// The cast lets one unsigned comparison handle negative numbers too: -2147483643 becomes
// 0x80000005 and passes as a system colour, -1 becomes 0xFFFFFFFF and is refused, 65535 passes as
// RGB.
bool farbeGueltig(int32_t farbe) {
    const uint32_t u = uint32_t(farbe);
    return u <= 0xFFFFFFu || (u >= 0x80000000u && u <= 0x8000001Eu);  // RGB or a system colour
}

// The text's value into the option; false (the option untouched) when it
// does not convert or is out of its range.
bool umwandeln(const Option& opt, const vb::Variant& text) {
    // The lambda is instantiated once for each pointer type of the variant, and "if constexpr"
    // keeps just the branch that fits, as the others would not compile for that target.
    return std::visit(
        [&](auto ziel) -> bool {
            using T = decltype(ziel);
            // A failing conversion throws before the assignment is reached, and the checks work on
            // a local copy; that is how the option keeps its former value when false is returned.
            try {
                if constexpr (std::is_same_v<T, bool*>) {
                    *ziel = vb::CBool(text);
                } else if constexpr (std::is_same_v<T, int16_t*>) {
                    const int16_t w = vb::CInt(text);
                    // Applies to the toolbar text positions: "4" is stored, "5" converts but is
                    // refused here, and einlesen then falls back to the default.
                    if (opt.pruefung == Pruefung::textlage && (w < 0 || w > 4)) return false;
                    *ziel = w;
                } else if constexpr (std::is_same_v<T, int32_t*>) {
                    const int32_t w = vb::CLng(text);
                    if (opt.pruefung == Pruefung::farbe && !farbeGueltig(w)) return false;
                    *ziel = w;
                } else if constexpr (std::is_same_v<T, Hundertstel>) {
                    *ziel.ziel = vb::CSng(text) / 100.0f;
                } else {
                    const QString t = text.textWert();
                    if (opt.pruefung == Pruefung::webadresse && !t.isEmpty() &&
                        !t.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
                        !t.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
                        return false;
                    *ziel = t;
                }
                return true;
            } catch (const vb::Fehler&) {
                return false;
            }
        },
        opt.ziel);
}

// A value found that is no value of its key: the key's default, and a line
// for the message after reading.
void einlesen(const Option& opt, QStringList& ungueltig) {
    // The fallback conversion's result is not looked at, so each default in the tables must itself
    // convert and pass its row's check; otherwise the option would silently keep its former value.
    const QString text = IniLesen(kAnwendung, opt.abschnitt, opt.schluessel, opt.vorgabe);
    if (umwandeln(opt, vb::Variant(text))) return;
    umwandeln(opt, vb::Variant(opt.vorgabe));
    // Shows the text as found, not the default that replaced it, for example:
    // IconHauptToolbarTextanzeige = "7".
    ungueltig << opt.schluessel + QStringLiteral(" = \"") + text + u'"';
}

// The counterpart of umwandeln. The value goes into the Variant with its own type, so a flag stays
// a flag and a number a number; a share is turned back into percent, 0.8 into 80.
vb::Variant wertVon(const Option& opt) {
    return std::visit(
        [](auto ziel) -> vb::Variant {
            using T = decltype(ziel);
            if constexpr (std::is_same_v<T, bool*>) return vb::Variant(*ziel);
            else if constexpr (std::is_same_v<T, int16_t*>) return vb::Variant(*ziel);
            else if constexpr (std::is_same_v<T, int32_t*>) return vb::Variant(*ziel);
            else if constexpr (std::is_same_v<T, Hundertstel>) return vb::Variant(*ziel.ziel * 100.0f);
            else return vb::Variant(*ziel);
        },
        opt.ziel);
}

// The size from its key: empty gives the default; a size that does not
// convert or lies outside the bounds as well, and is reported.
float schriftgroesse(const QString& schluessel, float vorgabe, float hoechstens, QStringList& ungueltig) {
    const QString text = IniLesen(kAnwendung, kAlle, schluessel, QString());
    // Leaves before the check, so an empty size is not reported as invalid.
    if (text.isEmpty()) return vorgabe;
    float groesse = 0;
    try {
        groesse = vb::CSng(vb::Variant(text));
    } catch (const vb::Fehler&) {
        // Zero lies below the lower bound of 4, so a text that does not convert takes the same
        // path as a size out of bounds: it is reported and replaced by the default.
        groesse = 0;
    }
    // Both bounds are themselves allowed. With an upper bound of 30, "30" is kept, while "31" and
    // "3" give the default.
    if (groesse < 4 || groesse > hoechstens) {
        ungueltig << schluessel + QStringLiteral(" = \"") + text + u'"';
        groesse = vorgabe;
    }
    return groesse;
}

// The size set here is either within the bounds or the caller's default, so the default must be
// positive. The family name is taken unchecked, and a name that is not installed is left to Qt's
// font matching.
void schriftEinlesen(QFont& schrift, const QString& artSchluessel, const QString& groesseSchluessel,
                     float vorgabe, float hoechstens, QStringList& ungueltig) {
    const QString desktop = DesktopSchriftart();
    QString art = IniLesen(kAnwendung, kAlle, artSchluessel, desktop);
    // Covers a key that is present but empty, for which the default passed to IniLesen may not
    // apply.
    if (art.isEmpty()) art = desktop;
    schrift.setFamily(art);
    schrift.setPointSizeF(schriftgroesse(groesseSchluessel, vorgabe, hoechstens, ungueltig));
    schrift.setBold(false);
}

}  // namespace

// Qt's font database needs a QGuiApplication. With a plain QCoreApplication or before any
// application exists the cast yields null, and the fixed name is returned without touching the
// database.
QString DesktopSchriftart() {
    // The font the desktop gives its own windows, by the name fontconfig
    // resolves it to; a Windows font named here would only be substituted.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QStringLiteral("DejaVu Sans");
    const QString art = QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family();
    return art.isEmpty() ? QStringLiteral("DejaVu Sans") : art;
}

// The limits belong to the larger size: a height of 1080 gives 12 and 1600 gives 13.
int SchriftgroesseVorgabe(int bildschirmhoehePixel) {
    if (bildschirmhoehePixel < 1080) return 10;
    if (bildschirmhoehePixel < 1600) return 12;
    return 13;
}

// The height matters just for the two default font sizes. On return each option read here has been
// set from the file or from its default, unless a default itself fails its check.
QStringList ProgrammoptionenLesen(int bildschirmhoehePixel) {
    QStringList ungueltig;
    for (const Option& o : optionenVorSchriften()) einlesen(o, ungueltig);
    const float vorgabe = static_cast<float>(SchriftgroesseVorgabe(bildschirmhoehePixel));
    schriftEinlesen(Optionen().ProgrammSchrift, QStringLiteral("Schriftart"), QStringLiteral("Schriftpoint"),
                    vorgabe, 30, ungueltig);
    // The toolbar font starts a tenth smaller and has the lower upper bound of 20: a screen 1200
    // pixels high gives 12 points for the program and 10.8 for the toolbars.
    schriftEinlesen(Optionen().SymbolleistenSchrift, QStringLiteral("SymbolleistenSchriftart"),
                    QStringLiteral("SymbolleistenSchriftpoint"), 0.9f * vorgabe, 20, ungueltig);
    for (const Option& o : optionenNachSchriften()) einlesen(o, ungueltig);
    // Comes after the last table, so that one message can name the keys of both tables and both
    // fonts.
    UngueltigeEinstellungenMelden(ungueltig);
    return ungueltig;
}

void UngueltigeEinstellungenMelden(const QStringList& ungueltig) {
    if (ungueltig.isEmpty()) return;
    Meldung(QStringLiteral("Ungültige Einstellungen in ") + IniDateipfad() +
                QStringLiteral(" wurden auf ihre Grundwerte gesetzt:") + u'\r' + ungueltig.join(u'\r'),
            knopf::vbExclamation, QString());
}

std::vector<IniEintrag> FensterStatusEintraege(const Hauptfensterzustand& f) {
    std::vector<IniEintrag> e{{kFenster, QStringLiteral("State"), vb::Variant(int16_t(f.zustand))}};
    // A minimised or maximised window adds no coordinates to the list, so its placement is never
    // handed on as if it were the normal one.
    if (f.zustand == 0) {
        e.push_back({kFenster, QStringLiteral("Top"), vb::Variant(static_cast<float>(f.oben))});
        e.push_back({kFenster, QStringLiteral("Left"), vb::Variant(static_cast<float>(f.links))});
        e.push_back({kFenster, QStringLiteral("Height"), vb::Variant(static_cast<float>(f.hoehe))});
        e.push_back({kFenster, QStringLiteral("Width"), vb::Variant(static_cast<float>(f.breite))});
    }
    e.push_back({kFenster, QStringLiteral("Child State"), vb::Variant(Optionen().KindfensterZustand)});
    return e;
}

void FensterStatusSchreiben(const Hauptfensterzustand& f) { IniMehrereSchreiben(FensterStatusEintraege(f)); }

// Gathers the entries with their positions, sorts them and then drops the positions. The values
// are taken at the moment of the call, so later changes to the options do not reach a list already
// built.
std::vector<IniEintrag> ProgrammoptionenEintraege(bool statuszeileSichtbar) {
    struct Eintrag { int ende; QString schluessel; vb::Variant wert; };
    std::vector<Eintrag> eintraege;
    // Starting at 7 leaves out the rows with position 0 and "Child State" with 6. Together with
    // the five entries added below, the positions run from 7 to 44 without a gap.
    for (const auto& liste : {optionenVorSchriften(), optionenNachSchriften()})
        for (const Option& o : liste)
            if (o.ende >= 7) eintraege.push_back({o.ende, o.schluessel, wertVon(o)});
    const ProgrammOptionen& opt = Optionen();
    eintraege.push_back({10, "Schriftart", vb::Variant(opt.ProgrammSchrift.family())});
    eintraege.push_back({11, "Schriftpoint", vb::Variant(static_cast<float>(opt.ProgrammSchrift.pointSizeF()))});
    eintraege.push_back({12, "Statuszeile", vb::Variant(statuszeileSichtbar)});
    eintraege.push_back({20, "SymbolleistenSchriftart", vb::Variant(opt.SymbolleistenSchrift.family())});
    eintraege.push_back({21, "SymbolleistenSchriftpoint",
                         vb::Variant(static_cast<float>(opt.SymbolleistenSchrift.pointSizeF()))});
    // The tables are in reading order, where for example 13 comes before 8, so the list must be
    // sorted. Should two entries share a position, the stable sort keeps them in the order they
    // were added.
    std::stable_sort(eintraege.begin(), eintraege.end(), [](const Eintrag& a, const Eintrag& b) { return a.ende < b.ende; });
    std::vector<IniEintrag> ergebnis;
    // The row's own section is not used: all entries go to "AlleMandanten". A row of another
    // section must therefore not get a position of 7 or more.
    for (const Eintrag& e : eintraege) ergebnis.push_back({kAlle, e.schluessel, e.wert});
    return ergebnis;
}

bool ProgrammoptionenSchreiben(bool statuszeileSichtbar) {
    return IniMehrereSchreiben(ProgrammoptionenEintraege(statuszeileSichtbar));
}

bool ProgrammendeEinstellungenSchreiben(const Hauptfensterzustand& fenster, bool statuszeileSichtbar) {
    std::vector<IniEintrag> alle = FensterStatusEintraege(fenster);
    const std::vector<IniEintrag> optionen = ProgrammoptionenEintraege(statuszeileSichtbar);
    // Joined before writing, since two separate calls could store the window state and then fail
    // on the options.
    alle.insert(alle.end(), optionen.begin(), optionen.end());
    QString grund;
    if (IniMehrereSchreiben(alle, &grund)) return true;
    Meldung(QStringLiteral("Die Programmeinstellungen konnten nicht in ") + IniDateipfad() +
                QStringLiteral(" gespeichert werden.") + u'\r' + u'\r' + grund,
            knopf::vbExclamation, QString());
    return false;
}

// Two single writes one after the other, unlike the joined list of
// ProgrammendeEinstellungenSchreiben.
void SicherungsoptionenSchreiben(int hauptversion) {
    IniSchreiben(kAnwendung, kAlle, QStringLiteral("SicherungmitAnfügeOption"), vb::Variant(true));
    IniSchreiben(kAnwendung, kAlle, QStringLiteral("Version"), vb::Variant(int32_t(hauptversion)));
}

void MaskenformLesen() {
    try {
        // Set before the conversion: when CInt throws, the assignment below does not happen and 0
        // remains. Unlike the table options, an unusable text here is not reported.
        Optionen().Maskenform = 0;
        Optionen().Maskenform =
            vb::CInt(vb::Variant(IniLesen(kAnwendung, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"), "0")));
    } catch (const vb::Fehler&) {
    }
}

void MaskenformSchreiben() {
    IniSchreiben(kAnwendung, QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"),
                 vb::Variant(Optionen().Maskenform));
}
