/*
 * Turns a report project into JSON text and back, and also decodes embedded PNG images and fetches
 * a project file's description. Reading runs from ProjektLesen, which bounds the file, to
 * ProjektAusBytes, which checks size, encoding and bracket depth before the JSON parser runs, and
 * on to Leser, which fills a fresh Projekt field by field. Leser reports a fault by throwing
 * Lesefehler, and ProjektAusBytes turns that into a result code and a detail. The caller's project
 * is replaced only after all of this has succeeded. Writing leaves out several values that the
 * reader assumes for a missing key, so such a default must be changed on both sides together.
 */
#include "platform/report/Projektdatei.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cmath>

#include "platform/ini/Kodierung.h"
#include "platform/ini/Profildatei.h"

namespace report {

QString DateiDefektMeldung() { return QStringLiteral("Die Reportdatei ist defekt oder hat ein falsches Format."); }
QString NeuereVersionMeldung() { return QStringLiteral("Die Reportdatei stammt aus einer neueren Programmversion."); }

namespace {

// Carries the finished German detail out of any depth of Leser to the catch in ProjektAusBytes, so
// the nested read functions need no error returns.
struct Lesefehler {
    QString text;
};

// These tables are indexed by enum value in both directions: auswahl returns a position that is
// cast to the enum, and the writer indexes with the enum. Their order must therefore follow the
// enums. The empty slot 0 of artNamen keeps "Etikett" at 1 and is never matched when reading.
const char* const artNamen[] = {"", "Etikett", "Liste", "Karteikarte"};
const char* const objektartNamen[] = {"Text", "Linie", "Rechteck", "Bild", "Tabelle"};
const char* const ausrichtungNamen[] = {"Links", "Zentriert", "Rechts", "Blocksatz"};
const char* const ruecksetzungNamen[] = {"Dokument", "Seite", "Gruppe"};

// Depth of brackets outside strings, before the JSON parser sees the text.
bool tiefeInOrdnung(const QByteArray& b) {
    int tiefe = 0;
    bool text = false;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const char c = b[i];
        if (text) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and brackets behind it still count as text.
            if (c == '\\') ++i;
            else if (c == '"') text = false;
        } else if (c == '"') {
            text = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 32 the 32nd open level still passes and the 33rd is refused.
            if (++tiefe > MaxJsonTiefe) return false;
        } else if (c == ']' || c == '}') {
            // Bracket kinds are not matched against each other here. Mismatched or surplus
            // brackets are left to the JSON parser.
            --tiefe;
        }
    }
    return true;
}

// The typed read functions follow one pattern: a missing key gives the default, or an error where
// it is mandatory, while a present value of the wrong type is an error, JSON null included. ort
// and bildpixel carry state across the calls, so one instance serves one project.
class Leser {
public:
    // Place named in front of an error text, as in "Objekt 3: Höhe fehlt". lesen sets it before
    // each part and clears it afterwards, otherwise a later error would name the wrong place.
    QString ort;
    // Pixels of the images decoded so far, charged against the common budget. Mutable because
    // objektLesen, which adds to it, is const.
    mutable int64_t bildpixel = 0;

    // Since this never returns, callers can go on after a failed check without a return of their
    // own, and auswahl may end in it.
    [[noreturn]] void fehler(const QString& t) const { throw Lesefehler{ort.isEmpty() ? t : ort + QStringLiteral(": ") + t}; }

    // Tests only for presence. A null value passes here and fails in the caller's type check.
    QJsonValue pflicht(const QJsonObject& o, const char* name) const {
        const QJsonValue v = o.value(QString::fromUtf8(name));
        if (v.isUndefined()) fehler(QString::fromUtf8(name) + QStringLiteral(" fehlt"));
        return v;
    }

    // Both bounds are inclusive: with 1 to 500, the value 500 passes and 500.5 is "zu groß". A
    // default is returned without a range check, so the caller must supply a sensible one.
    double zahl(const QJsonObject& o, const char* name, double vorgabe, double min, double max, bool muss = false) const {
        const QJsonValue v = muss ? pflicht(o, name) : o.value(QString::fromUtf8(name));
        if (v.isUndefined()) return vorgabe;
        const QString n = QString::fromUtf8(name);
        if (!v.isDouble()) fehler(n + QStringLiteral(" ist keine Zahl"));
        const double d = v.toDouble();
        if (!std::isfinite(d)) fehler(n + QStringLiteral(" ist keine Zahl"));
        // A lower bound of 0 gets its own wording, so X = -1 reads "X ist negativ" and not "zu
        // klein".
        if (d < min) fehler(n + (min == 0 ? QStringLiteral(" ist negativ") : QStringLiteral(" ist zu klein")));
        if (d > max) fehler(n + QStringLiteral(" ist zu groß"));
        return d;
    }
    double laenge(const QJsonObject& o, const char* name, double vorgabe = 0, bool muss = false) const {
        return zahl(o, name, vorgabe, 0, MaxLaenge, muss);
    }
    // The range is checked as double before the cast, so the conversion to int cannot overflow.
    // 2.0 is accepted as 2, while 2.5 is refused.
    int ganz(const QJsonObject& o, const char* name, int vorgabe, int min, int max) const {
        const double d = zahl(o, name, vorgabe, min, max);
        if (d != std::floor(d)) fehler(QString::fromUtf8(name) + QStringLiteral(" ist keine ganze Zahl"));
        return int(d);
    }
    bool wahr(const QJsonObject& o, const char* name, bool vorgabe) const {
        const QJsonValue v = o.value(QString::fromUtf8(name));
        if (v.isUndefined()) return vorgabe;
        if (!v.isBool()) fehler(QString::fromUtf8(name) + QStringLiteral(" ist kein Wahrheitswert"));
        return v.toBool();
    }
    // muss demands only that the key exists. An empty string satisfies it, so a caller that needs
    // content must test for that itself, as lesen does for the name of a sum.
    QString text(const QJsonObject& o, const char* name, const QString& vorgabe = {}, bool muss = false) const {
        const QJsonValue v = muss ? pflicht(o, name) : o.value(QString::fromUtf8(name));
        if (v.isUndefined()) return vorgabe;
        if (!v.isString()) fehler(QString::fromUtf8(name) + QStringLiteral(" ist kein Text"));
        return v.toString();
    }
    // Limits the length in UTF-16 units and takes over the text unparsed. Compiling follows in
    // ProjektAusBytes, and only when uebersetzen is set.
    QString formel(const QJsonObject& o, const char* name) const {
        const QString f = text(o, name);
        if (f.size() > MaxFormellaenge)
            fehler(QString::fromUtf8(name) + QStringLiteral(" ist länger als ") + QString::number(MaxFormellaenge) +
                   QStringLiteral(" Zeichen"));
        return f;
    }
    // A missing object comes back empty, so every optional read from it falls to its default. That
    // is how a file without "Seite" keeps the page defaults.
    QJsonObject objekt(const QJsonObject& o, const char* name) const {
        const QJsonValue v = o.value(QString::fromUtf8(name));
        if (v.isUndefined()) return {};
        if (!v.isObject()) fehler(QString::fromUtf8(name) + QStringLiteral(" ist kein Objekt"));
        return v.toObject();
    }
    // The count is checked before any entry is read, so an oversized list costs no further work.
    // Exactly max entries still pass.
    QJsonArray liste(const QJsonObject& o, const char* name, int max) const {
        const QJsonValue v = o.value(QString::fromUtf8(name));
        if (v.isUndefined()) return {};
        if (!v.isArray()) fehler(QString::fromUtf8(name) + QStringLiteral(" ist keine Liste"));
        const QJsonArray a = v.toArray();
        if (a.size() > max)
            fehler(QString::fromUtf8(name) + QStringLiteral(": mehr als ") + QString::number(max) + QStringLiteral(" Einträge"));
        return a;
    }
    // was names the entry in the error text. lesen passes an empty one because ort already names
    // the place.
    QJsonObject element(const QJsonValue& v, const QString& was) const {
        if (!v.isObject()) fehler(was + QStringLiteral(" ist kein Objekt"));
        return v.toObject();
    }
    // N comes from the table itself, so the loop always covers it whole. The comparison is
    // case-sensitive. Without muss, a missing or empty name gives vorgabe. With muss, an empty
    // name runs through the loop and fails, because empty slots are skipped. The error quotes at
    // most 40 characters to stay readable.
    template <size_t N>
    int auswahl(const QJsonObject& o, const char* name, const char* const (&namen)[N], int vorgabe, bool muss = false) const {
        const QString t = text(o, name, {}, muss);
        if (t.isEmpty() && !muss) return vorgabe;
        for (size_t i = 0; i < N; ++i)
            if (namen[i][0] && t == QLatin1String(namen[i])) return int(i);
        fehler(QString::fromUtf8(name) + QStringLiteral(" \"") + t.left(40) + QStringLiteral("\" ist unbekannt"));
    }
    // Accepts only #RGB, #RRGGBB and #AARRGGBB, that is 4, 7 or 9 characters. The test for '#' is
    // needed because QColor also understands names such as "red". An invalid QColor as vorgabe
    // stands for "no colour".
    QColor farbe(const QJsonObject& o, const char* name, QColor vorgabe) const {
        const QString t = text(o, name);
        if (t.isEmpty()) return vorgabe;
        QColor c = QColor::fromString(t);
        if (!c.isValid() || !t.startsWith(u'#') || (t.size() != 4 && t.size() != 7 && t.size() != 9)) fehler(QString::fromUtf8(name) + QStringLiteral(" ist keine Farbe"));
        return c;
    }

    // A missing or empty "Schrift" yields the default font, and a partial one overrides just the
    // keys it has.
    Schrift schrift(const QJsonObject& o) const {
        Schrift s;
        const QJsonObject j = objekt(o, "Schrift");
        if (j.isEmpty()) return s;
        s.name = text(j, "Name", s.name);
        if (s.name.size() > 100) fehler(QStringLiteral("Schriftname zu lang"));
        s.groesse = zahl(j, "Größe", s.groesse, 1, 500);
        s.fett = wahr(j, "Fett", false);
        s.kursiv = wahr(j, "Kursiv", false);
        s.unterstrichen = wahr(j, "Unterstrichen", false);
        return s;
    }

    // Shared by all kinds of table line, including those of groups. spalten is the column count of
    // the surrounding table and is needed to check the spans of the cells.
    std::vector<Tabellenzeile> zeilen(const QJsonObject& o, const char* name, size_t spalten) const {
        std::vector<Tabellenzeile> ergebnis;
        const QJsonArray a = liste(o, name, MaxTabellenzeilen);
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString was = QString::fromUtf8(name) + QStringLiteral(" ") + QString::number(i + 1);
            const QJsonObject j = element(a[i], was);
            Tabellenzeile z;
            z.name = text(j, "Name");
            z.bedingung = formel(j, "Bedingung");
            z.mindesthoehe = laenge(j, "Mindesthöhe");
            z.linieOben = wahr(j, "LinieOben", false);
            z.linieUnten = wahr(j, "LinieUnten", false);
            // The invalid default colour means no background. The writer leaves the key out in
            // that case.
            z.hintergrund = farbe(j, "Hintergrund", {});
            const QJsonArray zellen = liste(j, "Zellen", MaxSpalten);
            // Sum of the column spans in this line. Counting cells alone would not do: in a table
            // of 3 columns, spans 2 and 1 fit, while 2 and 2 are only two cells but need 4
            // columns.
            size_t belegt = 0;
            for (qsizetype c = 0; c < zellen.size(); ++c) {
                const QJsonObject zj = element(zellen[c], was + QStringLiteral(", Zelle ") + QString::number(c + 1));
                Zelle zelle;
                zelle.formel = formel(zj, "Formel");
                zelle.schrift = schrift(zj);
                zelle.ausrichtung = Ausrichtung(auswahl(zj, "Ausrichtung", ausrichtungNamen, 0));
                zelle.umbruch = wahr(zj, "Umbruch", false);
                zelle.spalten = ganz(zj, "Spalten", 1, 1, MaxSpalten);
                belegt += size_t(zelle.spalten);
                z.zellen.push_back(std::move(zelle));
            }
            // Fewer columns than the table has are allowed, more are refused.
            if (belegt > spalten) fehler(was + QStringLiteral(": mehr Zellen als Spalten"));
            ergebnis.push_back(std::move(z));
        }
        return ergebnis;
    }

    // The columns must be read first, because their number is handed to every zeilen call below. A
    // table without columns is refused for the same reason.
    Tabelle tabelle(const QJsonObject& j) const {
        Tabelle t;
        const QJsonArray sp = liste(j, "Spalten", MaxSpalten);
        if (sp.isEmpty()) fehler(QStringLiteral("Spalten fehlen"));
        for (qsizetype i = 0; i < sp.size(); ++i) {
            // Array entries have no key, so zahl cannot check them. Unlike laenge this also
            // refuses 0, as a column needs a width.
            if (!sp[i].isDouble() || !std::isfinite(sp[i].toDouble()) || sp[i].toDouble() <= 0 || sp[i].toDouble() > MaxLaenge)
                fehler(QStringLiteral("Spalte ") + QString::number(i + 1) + QStringLiteral(": Breite ungültig"));
            t.spalten.push_back(sp[i].toDouble());
        }
        t.kopfzeilen = zeilen(j, "Kopfzeilen", t.spalten.size());
        t.datenzeilen = zeilen(j, "Datenzeilen", t.spalten.size());
        t.fusszeilen = zeilen(j, "Fußzeilen", t.spalten.size());
        t.endzeilen = zeilen(j, "Endzeilen", t.spalten.size());
        const QJsonArray gr = liste(j, "Gruppen", MaxGruppen);
        for (qsizetype i = 0; i < gr.size(); ++i) {
            const QJsonObject g = element(gr[i], QStringLiteral("Gruppe ") + QString::number(i + 1));
            Gruppe gruppe;
            gruppe.schluessel = formel(g, "Schlüssel");
            gruppe.seitenumbruch = wahr(g, "Seitenumbruch", false);
            gruppe.kopf = zeilen(g, "Kopfzeilen", t.spalten.size());
            gruppe.fuss = zeilen(g, "Fußzeilen", t.spalten.size());
            t.gruppen.push_back(std::move(gruppe));
        }
        return t;
    }

    // Reads the fields common to all objects first, then only those of the object's own kind. Keys
    // that belong to another kind are ignored. Position and size are mandatory, so a damaged
    // object does not silently land at 0, 0.
    Objekt objektLesen(const QJsonObject& j) const {
        Objekt o;
        o.art = Objektart(auswahl(j, "Art", objektartNamen, 0, true));
        o.name = text(j, "Name");
        if (o.name.size() > 200) fehler(QStringLiteral("Name zu lang"));
        o.lage.x = laenge(j, "X", 0, true);
        o.lage.y = laenge(j, "Y", 0, true);
        o.lage.breite = laenge(j, "Breite", 0, true);
        o.lage.hoehe = laenge(j, "Höhe", 0, true);
        o.bedingung = formel(j, "Bedingung");
        o.amSeitenende = wahr(j, "AmSeitenende", false);
        switch (o.art) {
        case Objektart::Text: {
            const QJsonArray a = liste(j, "Absätze", MaxAbsaetze);
            for (qsizetype i = 0; i < a.size(); ++i) {
                const QJsonObject aj = element(a[i], QStringLiteral("Absatz ") + QString::number(i + 1));
                Absatz ab;
                ab.formel = formel(aj, "Formel");
                ab.schrift = schrift(aj);
                ab.ausrichtung = Ausrichtung(auswahl(aj, "Ausrichtung", ausrichtungNamen, 0));
                // Paragraphs wrap by default, cells do not. The writer therefore always writes
                // this key for paragraphs.
                ab.umbruch = wahr(aj, "Umbruch", true);
                ab.html = wahr(aj, "Html", false);
                o.absaetze.push_back(std::move(ab));
            }
            break;
        }
        case Objektart::Linie:
        case Objektart::Rechteck:
            o.staerke = zahl(j, "Stärke", 0.3, 0, 100);
            o.farbe = farbe(j, "Farbe", Qt::black);
            o.fuellung = farbe(j, "Füllung", {});
            break;
        case Objektart::Bild: {
            const QString png = text(j, "Png");
            o.bildformel = formel(j, "Formel");
            o.seitenverhaeltnis = wahr(j, "Seitenverhältnis", true);
            if (!png.isEmpty()) {
                // Strict decoding: without this option Qt skips characters outside the Base64
                // alphabet and would deliver altered bytes.
                const auto dekodiert = QByteArray::fromBase64Encoding(png.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
                if (!dekodiert) fehler(QStringLiteral("Png ist kein Base64"));
                o.png = *dekodiert;
                // A small PNG may unpack to a large image: the project's images together are bounded.
                QString f;
                // Example: after an image of 6000 × 8000 pixels, 16,000,000 of the 64,000,000 are
                // left, so one of 4000 × 4000 still fits exactly.
                if (!BildLesen(o.png, o.bild, f, MaxBildpixelGesamt - bildpixel)) fehler(f);
                bildpixel += int64_t(o.bild.width()) * o.bild.height();
            }
            break;
        }
        case Objektart::Tabelle: o.tabelle = tabelle(j); break;
        }
        return o;
    }

    // p must be freshly constructed: its page values serve as defaults, and sums and objects are
    // appended to its lists. Format and version come first, so a foreign or newer file gets a
    // fitting message instead of a complaint about some detail.
    void lesen(const QJsonObject& wurzel, Projekt& p) {
        // A missing "Format" reads as empty text and fails the comparison in the same way.
        if (text(wurzel, "Format") != QLatin1String(Dateiformat)) fehler(QStringLiteral("keine Reportdatei dieses Programms"));
        const QJsonValue version = pflicht(wurzel, "Version");
        if (!version.isDouble() || version.toDouble() < 1 || version.toDouble() != std::floor(version.toDouble()))
            fehler(QStringLiteral("Version ungültig"));
        // Thrown directly so that the text stays exactly that of NeuereVersionMeldung. The result
        // code is still that of a damaged file.
        if (version.toDouble() > Dateiversion) throw Lesefehler{NeuereVersionMeldung()};
        p.art = Projektart(auswahl(wurzel, "Art", artNamen, 2, true));
        p.beschreibung = text(objekt(wurzel, "Description"), "Text");
        const QJsonObject s = objekt(wurzel, "Seite");
        // Set only after the object was fetched, because the error for a wrong type already names
        // "Seite" itself.
        ort = QStringLiteral("Seite");
        // An overlong paper name is cut to 40 characters, not refused.
        p.seite.papier = text(s, "Papier", p.seite.papier).left(40);
        p.seite.breite = zahl(s, "Breite", p.seite.breite, 10, MaxLaenge);
        p.seite.hoehe = zahl(s, "Höhe", p.seite.hoehe, 10, MaxLaenge);
        p.seite.quer = wahr(s, "Querformat", false);
        const QJsonObject r = objekt(s, "Ränder");
        p.seite.links = laenge(r, "Links", p.seite.links);
        p.seite.oben = laenge(r, "Oben", p.seite.oben);
        p.seite.rechts = laenge(r, "Rechts", p.seite.rechts);
        p.seite.unten = laenge(r, "Unten", p.seite.unten);
        // Something must remain between the margins, so equality fails too: 105 left and 105 right
        // on a width of 210 is refused. Margins missing from the file take part with their
        // defaults.
        if (p.seite.links + p.seite.rechts >= p.seite.breite || p.seite.oben + p.seite.unten >= p.seite.hoehe)
            fehler(QStringLiteral("Die Ränder sind größer als das Papier"));
        const QJsonObject e = objekt(wurzel, "Etiketten");
        ort = QStringLiteral("Etiketten");
        p.bogen.zeilen = ganz(e, "Zeilen", 1, 1, MaxEtiketten);
        p.bogen.spalten = ganz(e, "Spalten", 1, 1, MaxEtiketten);
        // Each count alone may reach 1000, so the product needs its own check: 40 × 25 = 1000
        // passes, 40 × 26 = 1040 does not.
        if (int64_t(p.bogen.zeilen) * p.bogen.spalten > MaxEtiketten)
            fehler(QStringLiteral("mehr als ") + QString::number(MaxEtiketten) + QStringLiteral(" Etiketten auf einem Bogen"));
        p.bogen.breite = laenge(e, "Breite");
        p.bogen.hoehe = laenge(e, "Höhe");
        p.bogen.abstandX = laenge(e, "AbstandX");
        p.bogen.abstandY = laenge(e, "AbstandY");
        p.bogen.links = laenge(e, "Links");
        p.bogen.oben = laenge(e, "Oben");
        // Only label projects need a label size. For the other kinds both values may stay 0.
        if (p.art == Projektart::Etikett && (p.bogen.breite <= 0 || p.bogen.hoehe <= 0))
            fehler(QStringLiteral("Breite und Höhe eines Etiketts fehlen"));
        ort.clear();
        const QJsonArray summen = liste(wurzel, "Summen", MaxSummen);
        for (qsizetype i = 0; i < summen.size(); ++i) {
            ort = QStringLiteral("Summe ") + QString::number(i + 1);
            const QJsonObject sj = element(summen[i], {});
            Summenvariable sv;
            sv.name = text(sj, "Name", {}, true);
            // muss has caught a missing name, this catches an empty one.
            if (sv.name.isEmpty() || sv.name.size() > 200) fehler(QStringLiteral("Name ungültig"));
            sv.formel = formel(sj, "Formel");
            sv.zuruecksetzen = Ruecksetzung(auswahl(sj, "Zurücksetzen", ruecksetzungNamen, 0));
            // Counted from 0, so with 16 groups the highest value is 15.
            sv.gruppe = ganz(sj, "Gruppe", 0, 0, MaxGruppen - 1);
            p.summen.push_back(std::move(sv));
        }
        ort.clear();
        const QJsonArray objekte = liste(wurzel, "Objekte", MaxObjekte);
        for (qsizetype i = 0; i < objekte.size(); ++i) {
            // Error texts count from 1, the list from 0.
            ort = QStringLiteral("Objekt ") + QString::number(i + 1);
            p.objekte.push_back(objektLesen(element(objekte[i], {})));
        }
        ort.clear();
    }
};

// ------------------------------------------------------------------ writer

QJsonObject schriftJson(const Schrift& s) {
    // Name and size are always written, the flags only when set, since the reader takes a missing
    // flag as false.
    QJsonObject j;
    j[QStringLiteral("Name")] = s.name;
    j[QStringLiteral("Größe")] = s.groesse;
    if (s.fett) j[QStringLiteral("Fett")] = true;
    if (s.kursiv) j[QStringLiteral("Kursiv")] = true;
    if (s.unterstrichen) j[QStringLiteral("Unterstrichen")] = true;
    return j;
}

// Alpha is written only where it matters: a half-transparent red becomes "#80ff0000", an opaque
// one "#ff0000". farbe accepts both lengths.
QString farbText(const QColor& c) { return c.name(c.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb); }

// Counterpart of zeilen. A key may be left out only where zeilen assumes the same value for a
// missing one, for example a span of 1.
QJsonArray zeilenJson(const std::vector<Tabellenzeile>& zs) {
    QJsonArray a;
    for (const Tabellenzeile& z : zs) {
        QJsonObject j;
        if (!z.name.isEmpty()) j[QStringLiteral("Name")] = z.name;
        if (!z.bedingung.text.isEmpty()) j[QStringLiteral("Bedingung")] = z.bedingung.text;
        if (z.mindesthoehe > 0) j[QStringLiteral("Mindesthöhe")] = z.mindesthoehe;
        if (z.linieOben) j[QStringLiteral("LinieOben")] = true;
        if (z.linieUnten) j[QStringLiteral("LinieUnten")] = true;
        if (z.hintergrund.isValid()) j[QStringLiteral("Hintergrund")] = farbText(z.hintergrund);
        QJsonArray zellen;
        for (const Zelle& c : z.zellen) {
            QJsonObject cj;
            cj[QStringLiteral("Formel")] = c.formel.text;
            cj[QStringLiteral("Schrift")] = schriftJson(c.schrift);
            cj[QStringLiteral("Ausrichtung")] = QLatin1String(ausrichtungNamen[int(c.ausrichtung)]);
            if (c.umbruch) cj[QStringLiteral("Umbruch")] = true;
            if (c.spalten != 1) cj[QStringLiteral("Spalten")] = c.spalten;
            zellen.append(cj);
        }
        j[QStringLiteral("Zellen")] = zellen;
        a.append(j);
    }
    return a;
}

// Counterpart of objektLesen. Position and size are written even when 0, because the reader
// insists on them.
QJsonObject objektJson(const Objekt& o) {
    QJsonObject j;
    j[QStringLiteral("Art")] = QLatin1String(objektartNamen[int(o.art)]);
    if (!o.name.isEmpty()) j[QStringLiteral("Name")] = o.name;
    j[QStringLiteral("X")] = o.lage.x;
    j[QStringLiteral("Y")] = o.lage.y;
    j[QStringLiteral("Breite")] = o.lage.breite;
    j[QStringLiteral("Höhe")] = o.lage.hoehe;
    if (!o.bedingung.text.isEmpty()) j[QStringLiteral("Bedingung")] = o.bedingung.text;
    if (o.amSeitenende) j[QStringLiteral("AmSeitenende")] = true;
    switch (o.art) {
    case Objektart::Text: {
        QJsonArray a;
        for (const Absatz& ab : o.absaetze) {
            QJsonObject aj;
            aj[QStringLiteral("Formel")] = ab.formel.text;
            aj[QStringLiteral("Schrift")] = schriftJson(ab.schrift);
            aj[QStringLiteral("Ausrichtung")] = QLatin1String(ausrichtungNamen[int(ab.ausrichtung)]);
            // Written even when false: a missing key would be read back as true.
            aj[QStringLiteral("Umbruch")] = ab.umbruch;
            if (ab.html) aj[QStringLiteral("Html")] = true;
            a.append(aj);
        }
        j[QStringLiteral("Absätze")] = a;
        break;
    }
    case Objektart::Linie:
    case Objektart::Rechteck:
        j[QStringLiteral("Stärke")] = o.staerke;
        j[QStringLiteral("Farbe")] = farbText(o.farbe);
        if (o.fuellung.isValid()) j[QStringLiteral("Füllung")] = farbText(o.fuellung);
        break;
    case Objektart::Bild:
        // Writes the PNG bytes as they were read, not the decoded image, so saving again does not
        // re-encode it.
        if (!o.png.isEmpty()) j[QStringLiteral("Png")] = QString::fromLatin1(o.png.toBase64());
        if (!o.bildformel.text.isEmpty()) j[QStringLiteral("Formel")] = o.bildformel.text;
        // Always written for the same reason as the wrapping of a paragraph: the reader's default
        // is true.
        j[QStringLiteral("Seitenverhältnis")] = o.seitenverhaeltnis;
        break;
    case Objektart::Tabelle: {
        if (!o.tabelle) break;
        const Tabelle& t = *o.tabelle;
        QJsonArray sp;
        for (double b : t.spalten) sp.append(b);
        j[QStringLiteral("Spalten")] = sp;
        j[QStringLiteral("Kopfzeilen")] = zeilenJson(t.kopfzeilen);
        j[QStringLiteral("Datenzeilen")] = zeilenJson(t.datenzeilen);
        j[QStringLiteral("Fußzeilen")] = zeilenJson(t.fusszeilen);
        j[QStringLiteral("Endzeilen")] = zeilenJson(t.endzeilen);
        QJsonArray gr;
        for (const Gruppe& g : t.gruppen) {
            QJsonObject gj;
            gj[QStringLiteral("Schlüssel")] = g.schluessel.text;
            if (g.seitenumbruch) gj[QStringLiteral("Seitenumbruch")] = true;
            gj[QStringLiteral("Kopfzeilen")] = zeilenJson(g.kopf);
            gj[QStringLiteral("Fußzeilen")] = zeilenJson(g.fuss);
            gr.append(gj);
        }
        j[QStringLiteral("Gruppen")] = gr;
        break;
    }
    }
    return j;
}

}  // namespace

// Checks the dimensions announced by the image before decoding any pixels, so an oversized one is
// refused without the memory for it. Each return of false sets fehler.
bool BildLesen(const QByteArray& png, QImage& bild, QString& fehler, int64_t restPixel) {
    QBuffer puffer;
    puffer.setData(png);
    puffer.open(QIODevice::ReadOnly);
    QImageReader leser(&puffer, "PNG");
    // Bounds bytes where the checks below bound pixels. 64,000,000 pixels take 256,000,000 bytes
    // at 4 bytes each and fit, but at 8 bytes each they would need twice that and are refused.
    leser.setAllocationLimit(MaxBildMegabyte);
    const QSize groesse = leser.size();
    if (!groesse.isValid() || groesse.isEmpty()) { fehler = QStringLiteral("Png ist kein lesbares Bild"); return false; }
    if (groesse.width() > MaxBildseite || groesse.height() > MaxBildseite) {
        fehler = QStringLiteral("Bild mit ") + QString::number(groesse.width()) + QStringLiteral(" × ") +
                 QString::number(groesse.height()) + QStringLiteral(" Pixeln ist zu groß");
        return false;
    }
    // The side check alone is not enough: 10000 × 10000 passes it but has 100,000,000 pixels.
    if (int64_t(groesse.width()) * groesse.height() > restPixel) {
        fehler = QStringLiteral("Die Bilder des Projekts sind zusammen zu groß");
        return false;
    }
    // An intact header does not prove intact image data, so reading can still fail here.
    if (!leser.read(&bild) || bild.isNull()) {
        fehler = QStringLiteral("Png ist kein lesbares Bild: ") + leser.errorString();
        return false;
    }
    return true;
}

// Builds the project aside in neu and moves it to p at the very end, so p is unchanged whenever
// false is returned. The checks run from cheap to costly, and each relies on those before it.
bool ProjektAusBytes(const QByteArray& rohbytes, Projekt& p, Projektfehler& fehler, bool uebersetzen) {
    // Returns false itself, so that each check can set the error and leave in a single statement.
    auto defekt = [&](const QString& detail) {
        fehler.ergebnis = DruckDateiDefekt;
        fehler.detail = detail;
        return false;
    };
    QByteArray bytes = rohbytes;
    // A UTF-8 byte order mark is tolerated, but removed before the text goes on to the parser.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    if (bytes.size() > MaxDateigroesse) return defekt(QStringLiteral("Die Datei ist größer als 16 MB"));
    if (bytes.trimmed().isEmpty()) return defekt(QStringLiteral("Die Datei ist leer"));
    // Catches UTF-16, with its mark or without: there an ASCII character such as '{' has a zero
    // byte beside it.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0'))
        return defekt(QStringLiteral("Die Datei ist nicht in UTF-8 geschrieben"));
    if (!ini::IstGueltigesUtf8(bytes)) return defekt(QStringLiteral("Die Datei ist nicht in UTF-8 geschrieben"));
    // Must come before fromJson, because it bounds the nesting the parser has to follow.
    if (!tiefeInOrdnung(bytes))
        return defekt(QStringLiteral("Die Datei ist tiefer als ") + QString::number(MaxJsonTiefe) + QStringLiteral(" Stufen verschachtelt"));
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &pe);
    if (pe.error != QJsonParseError::NoError)
        return defekt(QStringLiteral("Kein gültiges JSON (") + pe.errorString() + QStringLiteral(" bei Zeichen ") +
                      QString::number(pe.offset) + QStringLiteral(")"));
    if (!doc.isObject()) return defekt(QStringLiteral("Kein gültiges JSON-Objekt"));
    Projekt neu;
    try {
        Leser l;
        l.lesen(doc.object(), neu);
    } catch (const Lesefehler& e) {
        return defekt(e.text);
    }
    // Works on neu, so a formula that does not compile leaves p as it was. fehler is handed on for
    // the details.
    if (uebersetzen && !ProjektUebersetzen(neu, fehler)) return false;
    // Clears whatever an earlier call may have left in the caller's variable.
    fehler = {};
    p = std::move(neu);
    return true;
}

// Keeps a missing file apart from an unreadable one, which counts as damaged. All checks of the
// content are left to ProjektAusBytes.
bool ProjektLesen(const QString& datei, Projekt& p, Projektfehler& fehler, bool uebersetzen) {
    QFile f(datei);
    if (!f.exists()) {
        fehler.ergebnis = DruckDateiFehlt;
        fehler.detail = QStringLiteral("Die Reportdatei \"") + datei + QStringLiteral("\" fehlt.");
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        fehler.ergebnis = DruckDateiDefekt;
        fehler.detail = QStringLiteral("Die Reportdatei lässt sich nicht lesen: ") + f.errorString();
        return false;
    }
    if (f.size() > MaxDateigroesse) {
        fehler.ergebnis = DruckDateiDefekt;
        fehler.detail = QStringLiteral("Die Datei ist größer als 16 MB");
        return false;
    }
    // The read stays bounded even if the file has grown since the size check. The one extra byte
    // lets ProjektAusBytes notice the excess.
    return ProjektAusBytes(f.read(MaxDateigroesse + 1), p, fehler, uebersetzen);
}

// QJsonObject keeps its keys sorted, so the order of the assignments here does not affect the
// file.
QByteArray ProjektAlsJson(const Projekt& p) {
    QJsonObject w;
    w[QStringLiteral("Format")] = QLatin1String(Dateiformat);
    w[QStringLiteral("Version")] = Dateiversion;
    w[QStringLiteral("Art")] = QLatin1String(artNamen[int(p.art)]);
    QJsonObject d;
    d[QStringLiteral("Text")] = p.beschreibung;
    w[QStringLiteral("Description")] = d;
    QJsonObject s;
    s[QStringLiteral("Papier")] = p.seite.papier;
    s[QStringLiteral("Breite")] = p.seite.breite;
    s[QStringLiteral("Höhe")] = p.seite.hoehe;
    s[QStringLiteral("Querformat")] = p.seite.quer;
    QJsonObject r;
    r[QStringLiteral("Links")] = p.seite.links;
    r[QStringLiteral("Oben")] = p.seite.oben;
    r[QStringLiteral("Rechts")] = p.seite.rechts;
    r[QStringLiteral("Unten")] = p.seite.unten;
    s[QStringLiteral("Ränder")] = r;
    w[QStringLiteral("Seite")] = s;
    // A label project always gets its sheet. For other kinds it is written only if it differs from
    // a default one, so values set there are not lost.
    if (p.art == Projektart::Etikett || !(p.bogen == Etikettenbogen())) {
        QJsonObject e;
        e[QStringLiteral("Zeilen")] = p.bogen.zeilen;
        e[QStringLiteral("Spalten")] = p.bogen.spalten;
        e[QStringLiteral("Breite")] = p.bogen.breite;
        e[QStringLiteral("Höhe")] = p.bogen.hoehe;
        e[QStringLiteral("AbstandX")] = p.bogen.abstandX;
        e[QStringLiteral("AbstandY")] = p.bogen.abstandY;
        e[QStringLiteral("Links")] = p.bogen.links;
        e[QStringLiteral("Oben")] = p.bogen.oben;
        w[QStringLiteral("Etiketten")] = e;
    }
    QJsonArray summen;
    for (const Summenvariable& sv : p.summen) {
        QJsonObject sj;
        sj[QStringLiteral("Name")] = sv.name;
        sj[QStringLiteral("Formel")] = sv.formel.text;
        sj[QStringLiteral("Zurücksetzen")] = QLatin1String(ruecksetzungNamen[int(sv.zuruecksetzen)]);
        // A missing key reads as 0, so 0 may be left out, except where the sum is reset by group
        // and the number carries meaning.
        if (sv.gruppe != 0 || sv.zuruecksetzen == Ruecksetzung::Gruppe) sj[QStringLiteral("Gruppe")] = sv.gruppe;
        summen.append(sj);
    }
    w[QStringLiteral("Summen")] = summen;
    QJsonArray objekte;
    for (const Objekt& o : p.objekte) objekte.append(objektJson(o));
    w[QStringLiteral("Objekte")] = objekte;
    return QJsonDocument(w).toJson(QJsonDocument::Indented);
}

bool ProjektSchreiben(const QString& datei, const Projekt& p, QString& fehler) {
    // QSaveFile writes to a temporary file and puts it in place of the target on commit. Any
    // return before that discards it.
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly)) {
        fehler = QStringLiteral("Die Reportdatei \"") + datei + QStringLiteral("\" lässt sich nicht schreiben: ") + f.errorString();
        return false;
    }
    const QByteArray json = ProjektAlsJson(p);
    // commit runs only if every byte was accepted, so a short write never replaces the old file.
    if (f.write(json) != json.size() || !f.commit()) {
        fehler = QStringLiteral("Die Reportdatei \"") + datei + QStringLiteral("\" lässt sich nicht schreiben: ") + f.errorString();
        return false;
    }
    return true;
}

// Meant to give some text for any file, so it reports no errors: whatever is too large, too deep
// or not our JSON falls through to the profile lookup. The version is not checked, so a newer
// project still shows its description.
QString ProjektBeschreibung(const QString& datei) {
    QFile f(datei);
    if (f.open(QIODevice::ReadOnly) && f.size() <= MaxDateigroesse) {
        QByteArray b = f.readAll();
        if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
        // Looking at the first character spares profile files the JSON parser.
        if (b.trimmed().startsWith('{') && tiefeInOrdnung(b)) {
            const QJsonDocument doc = QJsonDocument::fromJson(b);
            const QJsonObject w = doc.object();
            // If parsing failed, w is empty and does not match. Once the format matches, even an
            // empty description is final.
            if (w.value(QStringLiteral("Format")).toString() == QLatin1String(Dateiformat))
                return w.value(QStringLiteral("Description")).toObject().value(QStringLiteral("Text")).toString();
        }
    }
    return ini::ProfilLesen(datei, QStringLiteral("Description"), QStringLiteral("Text"), QString());
}

// Ignores case, so "a.lst" and "A.LST" are both lists. A name shorter than four characters is
// compared whole and matches nothing, so a result also guarantees at least four characters.
std::optional<Projektart> ProjektartAusDateiname(const QString& datei) {
    const QString e = datei.right(4).toUpper();
    if (e == QLatin1String(".LST")) return Projektart::Liste;
    if (e == QLatin1String(".CRD")) return Projektart::Karteikarte;
    if (e == QLatin1String(".LBL")) return Projektart::Etikett;
    return std::nullopt;
}

}  // namespace report
