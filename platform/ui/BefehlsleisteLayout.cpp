// The layout files of the toolbar control: the whole layout (bands, tools,
// library) and the user's changes on top of it (options, which bars show,
// where they dock, how often each menu command was used). Both are JSON,
// readable and mendable by hand; a file that is not such a layout is
// refused as a whole and nothing changes.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmap>
#include <QSaveFile>

#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Bilder.h"

namespace ui {

namespace {

// Stored under "format" and compared in wurzelLesen, so a changes file offered as a layout is
// refused, and the other way round.
const char* const FormatLayout = "Taldrin-Befehlsleiste";
const char* const FormatAenderungen = "Taldrin-Befehlsleiste-Aenderungen";
// Written into both kinds of file; wurzelLesen takes numbers from 1 up to this one, so a file of
// version 2 is refused.
constexpr int Version = 1;
constexpr qint64 GroessteDatei = 32 * 1024 * 1024;
constexpr int MeisteBaender = 2000;
constexpr int MeisteTools = 20000;
constexpr int LaengsterText = 4096;
constexpr int GroesstesBild = 256;

// One Base64 PNG for each size the icon offers. An icon that lists no sizes is drawn at 16 and 32
// pixels instead; a size that does not encode is left out.
QJsonArray bildAlsPng(const QIcon& bild) {
    QList<QSize> groessen = bild.availableSizes();
    if (groessen.isEmpty()) groessen << QSize(16, 16) << QSize(32, 32);
    QJsonArray liste;
    for (const QSize& g : groessen) {
        QByteArray png;
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        if (bild.pixmap(g).toImage().save(&puffer, "PNG")) liste.append(QString::fromLatin1(png.toBase64()));
    }
    return liste;
}

// Reads typed values out of a JSON object and remembers trouble in ok. A wrong value gives the
// default and turns ok false, and nothing here turns it back, so a caller can read a group of
// fields and check once. For text, zahl and wahr a missing or null value is no error.
struct Leser {
    bool ok = true;
    // Raised by toolLesen across library and bands together: 15000 tools in the library and 5001
    // in the bands are one too many.
    int tools = 0;

    QString text(const QJsonObject& o, const char* k) {
        const QJsonValue v = o.value(QLatin1String(k));
        if (v.isUndefined() || v.isNull()) return {};
        if (!v.isString() || v.toString().size() > LaengsterText) {
            ok = false;
            return {};
        }
        return v.toString();
    }
    int zahl(const QJsonObject& o, const char* k, int vorgabe) {
        const QJsonValue v = o.value(QLatin1String(k));
        if (v.isUndefined() || v.isNull()) return vorgabe;
        // The default 1e300 puts anything that is not a number out of range. The range is tested
        // before int(d), because converting a double that does not fit is undefined; the last test
        // refuses fractions, as 2.5 becomes 2.
        const double d = v.toDouble(1e300);
        if (!v.isDouble() || d < -2147483648.0 || d > 2147483647.0 || d != double(int(d))) {
            ok = false;
            return vorgabe;
        }
        return int(d);
    }
    bool wahr(const QJsonObject& o, const char* k, bool vorgabe) {
        const QJsonValue v = o.value(QLatin1String(k));
        if (v.isUndefined() || v.isNull()) return vorgabe;
        if (!v.isBool()) {
            ok = false;
            return vorgabe;
        }
        return v.toBool();
    }
    // The named file comes first; the embedded pictures are used when it gives no icon. Unlike the
    // other readers this one takes null for an error: "bild" must be an array or be absent.
    QIcon bild(const QJsonObject& o) {
        QIcon icon;
        const QString datei = text(o, "bilddatei");
        if (!datei.isEmpty()) icon = BildLaden(datei);
        const QJsonValue v = o.value(QLatin1String("bild"));
        if (icon.isNull() && v.isArray()) {
            const QJsonArray a = v.toArray();
            if (a.size() > 8) {
                ok = false;
                return {};
            }
            for (const QJsonValue& e : a) {
                if (!e.isString()) {
                    ok = false;
                    return {};
                }
                QImage img;
                // A picture that does not decode or is larger than 256 pixels either way is passed
                // over and the others still count: 300 by 16 is left out. An entry that is no
                // string fails the file.
                if (!img.loadFromData(QByteArray::fromBase64(e.toString().toLatin1()), "PNG")) continue;
                if (img.width() > GroesstesBild || img.height() > GroesstesBild) continue;
                icon.addPixmap(QPixmap::fromImage(img));
            }
        } else if (!v.isUndefined() && !v.isArray()) {
            ok = false;
        }
        return icon;
    }
};

}  // namespace

// Leaves out empty texts and flags at their usual state; toolLesen puts its defaults in their
// place. The two must change together: a missing "aktiv" reads back as true, a missing "markiert"
// as false.
static QJsonObject toolAlsJson(const Tool& t) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), t.ID());
    o.insert(QStringLiteral("name"), t.Name());
    auto textWennDa = [&](const char* k, const QString& v) {
        if (!v.isEmpty()) o.insert(QLatin1String(k), v);
    };
    textWennDa("caption", t.Caption());
    textWennDa("beschreibung", t.Description());
    textWennDa("quickinfo", t.ToolTipText());
    textWennDa("kategorie", t.Category());
    textWennDa("unterband", t.SubBand());
    textWennDa("tag", t.Tag());
    o.insert(QStringLiteral("art"), t.ControlType());
    o.insert(QStringLiteral("stil"), t.Style());
    o.insert(QStringLiteral("textort"), t.CaptionPosition());
    if (t.Checked()) o.insert(QStringLiteral("markiert"), true);
    if (!t.Enabled()) o.insert(QStringLiteral("aktiv"), false);
    if (!t.Visible()) o.insert(QStringLiteral("sichtbar"), false);
    if (!t.Shortcuts().isEmpty()) o.insert(QStringLiteral("kuerzel"), QJsonArray::fromStringList(t.Shortcuts()));
    // A picture with a file name is stored by that name alone, so its file must be there at
    // loading; a picture without one is embedded.
    if (!t.Bilddatei().isEmpty()) {
        o.insert(QStringLiteral("bilddatei"), t.Bilddatei());
    } else if (!t.Picture().isNull()) {
        o.insert(QStringLiteral("bild"), bildAlsPng(t.Picture()));
    }
    return o;
}

// Builds the text from the live library and bands, in their order. Hosted controls are not part of
// it; LayoutAusText carries them over by name.
QByteArray Befehlsleiste::LayoutText() const {
    QJsonObject wurzel;
    wurzel.insert(QStringLiteral("format"), QLatin1String(FormatLayout));
    wurzel.insert(QStringLiteral("version"), Version);
    wurzel.insert(QStringLiteral("personalisierteMenues"), m_personalisiert);
    QJsonArray bib;
    for (const auto& t : m_bibliothek) bib.append(toolAlsJson(*t));
    wurzel.insert(QStringLiteral("bibliothek"), bib);
    QJsonArray baender;
    for (const auto& b : m_baender) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), b->m_name);
        o.insert(QStringLiteral("caption"), b->m_caption);
        // Kind and dock are stored as the numbers of their enums, so renumbering Bandart or
        // Dockort would change the meaning of files already saved.
        o.insert(QStringLiteral("art"), int(b->m_art));
        o.insert(QStringLiteral("flags"), b->m_flags);
        o.insert(QStringLiteral("sichtbar"), b->m_visible);
        o.insert(QStringLiteral("dock"), int(b->m_dock));
        o.insert(QStringLiteral("zeile"), b->m_dockzeile);
        QJsonArray tools;
        for (const auto& t : b->m_tools) tools.append(toolAlsJson(*t));
        o.insert(QStringLiteral("tools"), tools);
        baender.append(o);
    }
    wurzel.insert(QStringLiteral("baender"), baender);
    return QJsonDocument(wurzel).toJson(QJsonDocument::Indented);
}

namespace {

// QSaveFile writes to a temporary file, and commit puts it in the place of the old one; a failed
// or short write therefore leaves the earlier file as it was.
bool schreiben(const QString& datei, const QByteArray& inhalt) {
    QSaveFile f(datei);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(inhalt) != inhalt.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

bool lesen(const QString& datei, QByteArray& inhalt) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly)) return false;
    if (f.size() > GroessteDatei) return false;
    // One byte more than allowed is asked for, so content beyond the limit shows even if the file
    // grew after size() was read. An empty file passes here and fails in wurzelLesen.
    inhalt = f.read(GroessteDatei + 1);
    return inhalt.size() <= GroessteDatei;
}

// Parses the text and checks kind and version. wurzel may already be filled when this returns
// false, so callers must look at the result first.
bool wurzelLesen(const QByteArray& text, const char* format, QJsonObject& wurzel) {
    QJsonParseError fehler;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &fehler);
    if (fehler.error != QJsonParseError::NoError || !doc.isObject()) return false;
    wurzel = doc.object();
    if (wurzel.value(QStringLiteral("format")).toString() != QLatin1String(format)) return false;
    const QJsonValue v = wurzel.value(QStringLiteral("version"));
    return v.isDouble() && v.toDouble() >= 1 && v.toDouble() <= Version;
}

}  // namespace

bool Befehlsleiste::LayoutSpeichern(const QString& datei) const { return schreiben(datei, LayoutText()); }

bool Befehlsleiste::LayoutLaden(const QString& datei) {
    QByteArray text;
    if (!lesen(datei, text)) return false;
    return LayoutAusText(text);
}

// Both arrays must be there, even if empty. A successful load destroys the old bands and tools, so
// pointers to them do not outlive the call; the usage counts in m_nutzung stay.
bool Befehlsleiste::LayoutAusText(const QByteArray& text) {
    QJsonObject wurzel;
    if (!wurzelLesen(text, FormatLayout, wurzel)) return false;
    Leser l;
    const QJsonValue bibWert = wurzel.value(QStringLiteral("bibliothek"));
    const QJsonValue bandWert = wurzel.value(QStringLiteral("baender"));
    if (!bibWert.isArray() || !bandWert.isArray()) return false;
    const QJsonArray bibJson = bibWert.toArray();
    const QJsonArray baenderJson = bandWert.toArray();
    if (baenderJson.size() > MeisteBaender || bibJson.size() > MeisteTools) return false;

    auto toolLesen = [&](const QJsonValue& v, Tool& t) {
        if (!v.isObject()) {
            l.ok = false;
            return;
        }
        if (++l.tools > MeisteTools) {
            l.ok = false;
            return;
        }
        const QJsonObject o = v.toObject();
        Tool::Daten& d = t.d;
        d.id = l.zahl(o, "id", 0);
        d.name = l.text(o, "name");
        d.caption = l.text(o, "caption");
        d.description = l.text(o, "beschreibung");
        d.tooltip = l.text(o, "quickinfo");
        d.category = l.text(o, "kategorie");
        d.subBand = l.text(o, "unterband");
        d.tag = l.text(o, "tag");
        d.art = l.zahl(o, "art", ToolSchaltflaeche);
        d.stil = l.zahl(o, "stil", StilBildUndText);
        d.beschriftungsort = l.zahl(o, "textort", TextUnten);
        d.checked = l.wahr(o, "markiert", false);
        d.enabled = l.wahr(o, "aktiv", true);
        d.visible = l.wahr(o, "sichtbar", true);
        const QJsonValue k = o.value(QStringLiteral("kuerzel"));
        if (k.isArray()) {
            const QJsonArray ka = k.toArray();
            if (ka.size() > 16) l.ok = false;
            for (const QJsonValue& e : ka) {
                if (!e.isString() || e.toString().size() > 64) {
                    l.ok = false;
                    break;
                }
                d.shortcuts << e.toString();
            }
        } else if (!k.isUndefined()) {
            l.ok = false;
        }
        d.bilddatei = l.text(o, "bilddatei");
        d.bild = l.bild(o);
        // The file name is kept while there is a picture, be it from the file or from the embedded
        // copies. With neither, the name goes too.
        if (d.bild.isNull()) d.bilddatei.clear();
    };

    // Everything is read into new bands first; only a file read through
    // to its end replaces the layout.
    std::vector<std::unique_ptr<Tool>> bib;
    for (const QJsonValue& v : bibJson) {
        auto t = std::unique_ptr<Tool>(new Tool(this, nullptr, 0, QString()));
        toolLesen(v, *t);
        if (!l.ok) return false;
        bib.push_back(std::move(t));
    }
    std::vector<std::unique_ptr<Band>> baender;
    for (const QJsonValue& bv : baenderJson) {
        if (!bv.isObject()) return false;
        const QJsonObject o = bv.toObject();
        auto b = std::unique_ptr<Band>(new Band(this, l.text(o, "name")));
        b->m_caption = l.text(o, "caption");
        const int art = l.zahl(o, "art", 0);
        if (art < 0 || art > 3) return false;
        b->m_art = Bandart(art);
        b->m_flags = l.zahl(o, "flags", 0);
        b->m_visible = l.wahr(o, "sichtbar", true);
        const int dock = l.zahl(o, "dock", 0);
        // An unknown dock falls back to Oben, while an unknown kind of band refuses the file: dock
        // 7 gives Oben, kind 7 returns false above.
        b->m_dock = (dock >= 0 && dock <= 3) ? Dockort(dock) : Dockort::Oben;
        b->m_dockzeile = l.zahl(o, "zeile", 0);
        const QJsonValue tv = o.value(QStringLiteral("tools"));
        if (!tv.isArray() && !tv.isUndefined()) return false;
        for (const QJsonValue& v : tv.toArray()) {
            // The band lives on the heap, so the pointer given to its tools stays good when b is
            // moved into the vector below.
            auto t = std::unique_ptr<Tool>(new Tool(this, b.get(), 0, QString()));
            toolLesen(v, *t);
            if (!l.ok) return false;
            b->m_tools.push_back(std::move(t));
        }
        if (!l.ok) return false;
        baender.push_back(std::move(b));
    }
    const bool personalisiert = l.wahr(wurzel, "personalisierteMenues", false);
    if (!l.ok) return false;

    // Hosted controls stay with the tools of the same name.
    for (const auto& alt : m_baender) {
        for (const auto& t : alt->m_tools) {
            if (!t->d.custom) continue;
            t->d.custom->hide();
            // A Qt parent deletes its children; moved to m_gastgeber, the control no longer
            // depends on the widget that held it.
            t->d.custom->setParent(m_gastgeber);
            for (const auto& b : baender) {
                if (b->m_name != alt->m_name) continue;
                // Band name and tool name must both match. A control without a match stays hidden,
                // and no new tool points to it.
                if (Tool* n = b->ToolNamens(t->d.name)) n->d.custom = t->d.custom;
            }
        }
    }
    // The old tools die with these assignments, so their controls had to be handed over first.
    m_bibliothek = std::move(bib);
    m_baender = std::move(baender);
    m_personalisiert = personalisiert;
    neuZeichnenPlanen(true);
    return true;
}

// Of each band just name, visibility, dock and row are kept, not its tools; AenderungenLaden puts
// them onto whatever layout is loaded then.
bool Befehlsleiste::AenderungenSpeichern(const QString& datei) const {
    QJsonObject wurzel;
    wurzel.insert(QStringLiteral("format"), QLatin1String(FormatAenderungen));
    wurzel.insert(QStringLiteral("version"), Version);
    wurzel.insert(QStringLiteral("personalisierteMenues"), m_personalisiert);
    wurzel.insert(QStringLiteral("vollstaendigNachVerzoegerung"), VollstaendigNachVerzoegerung);
    wurzel.insert(QStringLiteral("grosseSymbole"), GrosseSymbole);
    wurzel.insert(QStringLiteral("quickinfo"), QuickinfoAnzeigen);
    wurzel.insert(QStringLiteral("tastenInQuickinfo"), TastenInQuickinfo);
    wurzel.insert(QStringLiteral("menueanimation"), Menueanimation);
    QJsonArray baender;
    for (const auto& b : m_baender) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), b->m_name);
        o.insert(QStringLiteral("sichtbar"), b->m_visible);
        o.insert(QStringLiteral("dock"), int(b->m_dock));
        o.insert(QStringLiteral("zeile"), b->m_dockzeile);
        baender.append(o);
    }
    wurzel.insert(QStringLiteral("baender"), baender);
    QJsonObject nutzung;
    for (auto it = m_nutzung.cbegin(); it != m_nutzung.cend(); ++it) nutzung.insert(it.key(), it.value());
    wurzel.insert(QStringLiteral("nutzung"), nutzung);
    return schreiben(datei, QJsonDocument(wurzel).toJson(QJsonDocument::Indented));
}

// Reads the whole file into locals before the first member is set. Bands are found by name among
// those present, and loading a layout replaces them, so this belongs after LayoutLaden.
bool Befehlsleiste::AenderungenLaden(const QString& datei) {
    QByteArray text;
    if (!lesen(datei, text)) return false;
    QJsonObject wurzel;
    if (!wurzelLesen(text, FormatAenderungen, wurzel)) return false;
    Leser l;
    struct Bandstand {
        QString name;
        bool sichtbar;
        int dock;
        int zeile;
    };
    std::vector<Bandstand> staende;
    const QJsonValue bv = wurzel.value(QStringLiteral("baender"));
    if (!bv.isArray() && !bv.isUndefined()) return false;
    const QJsonArray ba = bv.toArray();
    if (ba.size() > MeisteBaender) return false;
    for (const QJsonValue& v : ba) {
        if (!v.isObject()) return false;
        const QJsonObject o = v.toObject();
        staende.push_back({l.text(o, "name"), l.wahr(o, "sichtbar", true), l.zahl(o, "dock", 0), l.zahl(o, "zeile", 0)});
    }
    QHash<QString, int> nutzung;
    const QJsonValue nv = wurzel.value(QStringLiteral("nutzung"));
    if (!nv.isObject() && !nv.isUndefined()) return false;
    const QJsonObject no = nv.toObject();
    if (no.size() > MeisteTools) return false;
    for (auto it = no.begin(); it != no.end(); ++it) {
        // Counts go from 0 to 1e9, which fits an int; a fraction is cut, 3.7 to 3, where zahl
        // would refuse it.
        const double d = it.value().toDouble(-1);
        if (!it.value().isDouble() || d < 0 || d > 1e9) return false;
        nutzung.insert(it.key(), int(d));
    }
    // The current values serve as defaults, so an option missing from the file stays as it is.
    const bool personalisiert = l.wahr(wurzel, "personalisierteMenues", m_personalisiert);
    const bool verzoegert = l.wahr(wurzel, "vollstaendigNachVerzoegerung", VollstaendigNachVerzoegerung);
    const bool gross = l.wahr(wurzel, "grosseSymbole", GrosseSymbole);
    const bool quickinfo = l.wahr(wurzel, "quickinfo", QuickinfoAnzeigen);
    const bool tasten = l.wahr(wurzel, "tastenInQuickinfo", TastenInQuickinfo);
    const int animation = l.zahl(wurzel, "menueanimation", Menueanimation);
    if (!l.ok) return false;

    m_personalisiert = personalisiert;
    VollstaendigNachVerzoegerung = verzoegert;
    GrosseSymbole = gross;
    QuickinfoAnzeigen = quickinfo;
    TastenInQuickinfo = tasten;
    // Out of range is bent into range rather than refused: 7 becomes 3 and -2 becomes 0.
    Menueanimation = std::clamp(animation, 0, 3);
    for (const Bandstand& s : staende) {
        // A band the layout no longer has is skipped; a band the file does not name keeps its
        // state.
        Band* b = BandNamens(s.name);
        if (!b) continue;
        b->m_visible = s.sichtbar;
        // Here an unknown dock leaves the band where it is.
        if (s.dock >= 0 && s.dock <= 3) b->m_dock = Dockort(s.dock);
        b->m_dockzeile = s.zeile;
    }
    // Replaces the counts and adds nothing up: a file without "nutzung" empties them.
    m_nutzung = nutzung;
    neuZeichnenPlanen(true);
    return true;
}

// Keeps the present layout as text, which LayoutAusText can read back; later changes to the bands
// do not reach it.
void Befehlsleiste::GrundlayoutMerken() { m_grundlayout = LayoutText(); }

}  // namespace ui
