// The page layout of the engine: page objects, table lines with their groups
// and sums, the place left on a page, and handing finished pages on.
#include "platform/report/Druckwerk.h"

#include <algorithm>

#include "platform/report/Exportinhalt.h"

#include "platform/vb/Fehler.h"

namespace report {

namespace {
// Taken off on both sides: a cell 30 mm wide leaves 28 mm for its text.
constexpr double ZellrandX = 1.0;  // mm inside a cell, left and right
constexpr double ZellrandY = 0.4;  // above and below
}  // namespace

Seite Druckwerk::neueSeite() const {
    Seite s;
    s.nummer = m_seitennummer;
    // The project stores the upright size, so landscape swaps the two: 210 by 297 becomes 297 by
    // 210.
    s.breite = m_projekt.seite.quer ? m_projekt.seite.hoehe : m_projekt.seite.breite;
    s.hoehe = m_projekt.seite.quer ? m_projekt.seite.breite : m_projekt.seite.hoehe;
    return s;
}

// The lower edge of the table area is the object's own bottom or the page's bottom margin,
// whichever comes first. A table from 40 with height 250 ends at 290, but on a page of 297 with a
// margin of 15 the limit is 282.
double Druckwerk::tabellenUnten() const {
    const double unten = m_tabelle->lage.y + m_tabelle->lage.hoehe;
    const double seite = (m_projekt.seite.quer ? m_projekt.seite.breite : m_projekt.seite.hoehe) - m_projekt.seite.unten;
    return std::min(unten, seite);
}

// Lays out the objects of one phase: those for the page start when the page opens, those for the
// page end when it closes, so the latter show the values reached by then. dx and dy shift a label
// to its slot. On false the error is already recorded and aus may hold part of the objects.
bool Druckwerk::objekteSetzen(bool amSeitenende, double dx, double dy, std::vector<Zeichenbefehl>& aus) {
    for (size_t i = 0; i < m_projekt.objekte.size(); ++i) {
        const Objekt& o = m_projekt.objekte[i];
        if (o.art == Objektart::Tabelle || o.amSeitenende != amSeitenende) continue;
        const QString name = o.name.isEmpty() ? QStringLiteral("Objekt ") + QString::number(i + 1) : o.name;
        bool gilt = true;
        // Page objects look a name up among the variables first; the table lines do it the other
        // way round.
        if (!bedingung(o.bedingung, false, name, gilt)) return false;
        if (!gilt) continue;
        const QRectF lage(o.lage.x + dx, o.lage.y + dy, o.lage.breite, o.lage.hoehe);
        Zeichenbefehl z;
        z.lage = lage;
        // The marker goes in ahead of the object's own commands, so the commands that follow it
        // belong to that object. It is written even if the object then draws nothing.
        if (inhaltAufzeichnen()) {
            auto marke = std::make_shared<Exportinhalt>();
            marke->name = name;
            marke->objektart = o.art;
            marke->objekt = int(i);
            marke->satz = m_zeilenImDokument;
            Zeichenbefehl m;
            m.art = Zeichenbefehl::Art::Inhalt;
            m.lage = lage;
            m.inhalt = std::move(marke);
            aus.push_back(std::move(m));
        }
        switch (o.art) {
        case Objektart::Text: {
            double y = lage.y();
            for (const Absatz& a : o.absaetze) {
                // Paragraphs stack downwards; the first one that would begin at or below the box's
                // lower edge ends the object.
                if (y >= lage.bottom()) break;
                Wert w;
                if (!auswerten(a.formel, false, name, w)) return false;
                Zeichenbefehl t;
                t.art = a.html ? Zeichenbefehl::Art::Html : Zeichenbefehl::Art::Text;
                t.text = w.anzeige();
                t.schrift = a.schrift;
                t.ausrichtung = a.ausrichtung;
                t.umbruch = a.umbruch;
                const double h = a.html ? Textmass::htmlHoehe(t.text, a.schrift, lage.width())
                                        : Textmass::hoehe(t.text, a.schrift, lage.width(), a.umbruch, m_zeilenGenau);
                // The last paragraph is cut to the box: with 5 mm left and a text of 8 mm it gets
                // 5. y still advances by the full 8, which stops the loop at the next paragraph.
                t.lage = QRectF(lage.x(), y, lage.width(), std::min(h, lage.bottom() - y));
                y += h;
                aus.push_back(std::move(t));
            }
            break;
        }
        case Objektart::Linie:
        case Objektart::Rechteck:
            z.art = o.art == Objektart::Linie ? Zeichenbefehl::Art::Linie : Zeichenbefehl::Art::Rechteck;
            z.farbe = o.farbe;
            if (o.art == Objektart::Rechteck) z.fuellung = o.fuellung;
            z.staerke = o.staerke;
            aus.push_back(std::move(z));
            break;
        case Objektart::Bild: {
            z.art = Zeichenbefehl::Art::Bild;
            z.seitenverhaeltnis = o.seitenverhaeltnis;
            z.bild = m_bilder[i];
            // A formula that yields an image replaces the fixed one, and an empty result keeps the
            // fixed one. Anything else ends the print.
            if (o.bildformel.code && !o.bildformel.code->leer()) {
                Wert w;
                if (!auswerten(o.bildformel, false, name, w)) return false;
                if (w.typ() == Wert::Typ::Bild) z.bild = w.bildWert();
                else if (!w.leer()) {
                    m_zustand = Zustand::Fehler;
                    m_fehlercode = DruckFormelfehler;
                    m_letzterFehler = QStringLiteral("Die Formel \"") + o.bildformel.text.left(200) +
                                      QStringLiteral("\" ergibt kein Bild") + ort(name);
                    return false;
                }
            }
            if (z.bild) aus.push_back(std::move(z));
            break;
        }
        case Objektart::Tabelle: break;
        }
    }
    return true;
}

// Builds table lines downwards from hoehe and advances it, without touching the page. Callers can
// thus stack several calls into one block starting at 0, measure it, and then decide whether
// einsetzen places it.
bool Druckwerk::zeilenBauen(const std::vector<Tabellenzeile>& zeilen, bool felderZuerst, double& hoehe,
                            std::vector<Zeichenbefehl>& aus) {
    const Tabelle& t = *m_tabelle->tabelle;
    const QString& name = m_tabelle->name.isEmpty() ? QStringLiteral("Tabelle") : m_tabelle->name;
    const double x0 = m_tabelle->lage.x;
    double breite = 0;
    for (double b : t.spalten) breite += b;
    const bool inhalt = inhaltAufzeichnen();
    // The kind of line is recognised by the vector's address, so callers must pass the table's own
    // vectors, not copies. Whatever is none of the four counts as a group line.
    const Zeilenart art = &zeilen == &t.kopfzeilen    ? Zeilenart::Kopf
                          : &zeilen == &t.datenzeilen ? Zeilenart::Daten
                          : &zeilen == &t.fusszeilen  ? Zeilenart::Fuss
                          : &zeilen == &t.endzeilen   ? Zeilenart::Ende
                                                      : Zeilenart::Gruppe;
    for (const Tabellenzeile& z : zeilen) {
        bool gilt = true;
        if (!bedingung(z.bedingung, felderZuerst, name, gilt)) return false;
        if (!gilt) continue;
        const size_t anfang = aus.size();
        double zeilenhoehe = z.mindesthoehe;
        double x = x0;
        size_t spalte = 0;
        std::shared_ptr<Exportinhalt> marke;
        if (inhalt) {
            marke = std::make_shared<Exportinhalt>();
            marke->art = Exportinhalt::Art::Zeile;
            marke->name = z.name;
            marke->zeile = art;
            // Points into m_projekt, so the recorded content relies on the project staying in
            // place.
            marke->spaltenbreiten = &t.spalten;
        }
        for (const Zelle& c : z.zellen) {
            // Cells beyond the last column are dropped.
            if (spalte >= t.spalten.size()) break;
            const int erste = int(spalte);
            double b = 0;
            // A cell takes the width of the columns it spans: with columns of 20, 30 and 50 mm, a
            // first cell spanning 2 is 50 mm wide and the next starts at the third column. A span
            // reaching too far ends at the last column.
            for (int k = 0; k < c.spalten && spalte < t.spalten.size(); ++k) b += t.spalten[spalte++];
            Wert w;
            if (marke) {
                Exportzelle ez;
                ez.spalte = erste;
                ez.spalten = int(spalte) - erste;
                // An export wants the value behind the formatted text. Only when there is a mask
                // does the formula run again for the text on the page; without one the raw value
                // serves as both.
                if (!auswerten(c.formel, felderZuerst, name, ez.wert, &ez.maske)) return false;
                if (ez.maske.isEmpty()) w = ez.wert;
                else if (!auswerten(c.formel, felderZuerst, name, w)) return false;
                ez.text = w.anzeige();
                ez.schrift = c.schrift;
                marke->zellen.push_back(std::move(ez));
            } else if (!auswerten(c.formel, felderZuerst, name, w)) return false;
            Zeichenbefehl zb;
            zb.text = w.anzeige();
            zb.schrift = c.schrift;
            zb.ausrichtung = c.ausrichtung;
            zb.umbruch = c.umbruch;
            // Keeps the text width from going negative in a column narrower than its two margins.
            const double innen = std::max(0.0, b - 2 * ZellrandX);
            // Without wrapping the height follows from the line breaks in the text: one break
            // makes two line heights, plus the margin above and below.
            const double h = (c.umbruch ? Textmass::hoehe(zb.text, c.schrift, innen, true, m_zeilenGenau)
                                        : Textmass::zeilenhoehe(c.schrift, m_zeilenGenau) * double(zb.text.count(u'\n') + 1)) +
                             2 * ZellrandY;
            zb.lage = QRectF(x + ZellrandX, ZellrandY + hoehe, innen, h - 2 * ZellrandY);
            zeilenhoehe = std::max(zeilenhoehe, h);
            // An empty cell gives no command, but it still counts for the line's height and moves
            // x on.
            if (!zb.text.isEmpty()) aus.push_back(std::move(zb));
            x += b;
        }
        // Cells of one line share its height.
        for (size_t k = anfang; k < aus.size(); ++k) aus[k].lage.setHeight(zeilenhoehe - 2 * ZellrandY);
        // Created after the cell heights were evened out, because the background covers the full
        // height including the margins.
        if (z.hintergrund.isValid()) {  // under the cells
            Zeichenbefehl hg;
            hg.art = Zeichenbefehl::Art::Rechteck;
            hg.fuellung = z.hintergrund;
            hg.lage = QRectF(x0, hoehe, breite, zeilenhoehe);
            aus.insert(aus.begin() + std::ptrdiff_t(anfang), std::move(hg));
        }
        if (marke) {
            Zeichenbefehl m;
            m.art = Zeichenbefehl::Art::Inhalt;
            m.lage = QRectF(x0, hoehe, breite, zeilenhoehe);
            m.inhalt = std::move(marke);
            // Inserted at the same place after the background, the marker ends up before it:
            // marker, background, cells, then border lines.
            aus.insert(aus.begin() + std::ptrdiff_t(anfang), std::move(m));
        }
        // The borders come last so that the background does not cover them.
        for (bool oben : {true, false}) {
            if (!(oben ? z.linieOben : z.linieUnten)) continue;
            Zeichenbefehl l;
            l.art = Zeichenbefehl::Art::Linie;
            l.staerke = 0.2;
            const double y = hoehe + (oben ? 0 : zeilenhoehe);
            l.lage = QRectF(x0, y, breite, 0);
            aus.push_back(std::move(l));
        }
        hoehe += zeilenhoehe;
    }
    return true;
}

// Moves lines built from 0 to their place; what falls below the bottom is
// cut off (a line taller than an empty page).
void Druckwerk::einsetzen(std::vector<Zeichenbefehl>& befehle, double dy, double unten) {
    // The commands are moved into the page, so the list must not be read afterwards. With the
    // bottom at 282, a command from 278 to 290 is cut to 4 mm, and one starting at 282 is dropped.
    for (Zeichenbefehl& b : befehle) {
        b.lage.translate(0, dy);
        if (b.lage.top() >= unten) continue;
        if (b.lage.bottom() > unten) b.lage.setBottom(unten);
        m_seite.befehle.push_back(std::move(b));
    }
}

bool Druckwerk::seiteOeffnen() {
    // Carries the command list's memory over to the new page, so that it need not grow afresh each
    // time.
    std::vector<Zeichenbefehl> liste = std::move(m_seite.befehle);
    m_seite = neueSeite();
    liste.clear();
    m_seite.befehle = std::move(liste);
    m_seite.befehle.reserve(2048);
    m_seiteOffen = true;
    m_zeilenAufSeite = 0;
    // Page sums must be zero before the first formula of the page is evaluated.
    summenZuruecksetzen(Ruecksetzung::Seite, 0);
    if (m_projekt.art == Projektart::Etikett) return true;  // label objects stand in each label's slot
    if (!objekteSetzen(false, 0, 0, m_seite.befehle)) return false;
    if (m_projekt.art != Projektart::Liste || !m_tabelle) return true;
    const Tabelle& t = *m_tabelle->tabelle;
    // m_y is where the next table line goes; the header lines take the first place on the page.
    m_y = m_tabelle->lage.y;
    std::vector<Zeichenbefehl> b;
    double h = 0;
    if (!zeilenBauen(t.kopfzeilen, true, h, b)) return false;
    einsetzen(b, m_y, tabellenUnten());
    m_y += h;
    // Room kept for the page footer lines, as they stand when the page opens.
    std::vector<Zeichenbefehl> fuss;
    m_fussReserve = 0;
    // The lines are built for their height alone and the commands are thrown away. With the table
    // area ending at 282 and a reserve of 12, rows may reach down to 270.
    return zeilenBauen(t.fusszeilen, true, m_fussReserve, fuss);
}

// Completes the page in a fixed order: footer lines, objects for the page end, output. The page
// number rises only after that, since the formulas before it still show the page being closed.
bool Druckwerk::seiteSchliessen() {
    if (m_projekt.art == Projektart::Liste && m_tabelle) {
        std::vector<Zeichenbefehl> b;
        double h = 0;
        // Built anew, because the values have changed since the page opened; the height can
        // therefore differ from the reserve.
        if (!zeilenBauen(m_tabelle->tabelle->fusszeilen, true, h, b)) return false;
        // At the foot of the table area on every page, the last one too, so
        // that the end lines stand above them; never over a line drawn.
        einsetzen(b, std::max(m_y, tabellenUnten() - h), tabellenUnten());
    }
    if (!objekteSetzen(true, 0, 0, m_seite.befehle)) return false;
    if (!seiteAusgeben()) return false;
    m_seiteOffen = false;
    ++m_seitennummer;
    return true;
}

// Needs no step for the page end objects, as Drucken has already placed them with each label.
bool Druckwerk::etikettenbogenSchliessen() {
    if (!seiteAusgeben()) return false;
    m_seiteOffen = false;
    m_etikett = 0;
    ++m_seitennummer;
    return true;
}

bool Druckwerk::seiteAusgeben() {
    // The page leaves m_seite before anything can fail, so m_seite is an empty page afterwards
    // whatever the result.
    Seite s = std::move(m_seite);
    m_seite = Seite();
    // The next page reuses the list's memory; its commands go with the page.
    struct Zurueck {
        Seite& s;
        Seite& ziel;
        // Runs on each way out of the function, so the memory also comes back after a skipped or
        // failed page.
        ~Zurueck() {
            s.befehle.clear();
            ziel.befehle = std::move(s.befehle);
        }
    } zurueck{s, m_seite};
    // With a last page of 3, page 4 is laid out and dropped here. It still counts as success, so
    // sums and page numbers go on as usual.
    if (s.nummer > DruckoptionLesen(DruckoptionLetzteSeite)) return true;  // laid out, not output
    // The first page that is really output opens the target, with the options as they stand by
    // then.
    if (!m_ausgabe && ausgabeOeffnen() != 0) return false;
    QString f;
    if (!m_ausgabe->seite(s, f)) {
        m_zustand = Zustand::Fehler;
        m_fehlercode = fehler(m_ausgabe->fehlercode(), f);
        return false;
    }
    return true;
}

// The level in ab matters for groups alone: with ab 1, the sums of levels 1 and 2 are cleared
// while those of level 0 run on.
void Druckwerk::summenZuruecksetzen(Ruecksetzung r, int ab) {
    for (size_t i = 0; i < m_projekt.summen.size(); ++i) {
        const Summenvariable& s = m_projekt.summen[i];
        bool zuruecksetzen = false;
        if (r == Ruecksetzung::Dokument) zuruecksetzen = true;  // a new document starts everything again
        else if (r == Ruecksetzung::Seite) zuruecksetzen = s.zuruecksetzen == Ruecksetzung::Seite;
        else zuruecksetzen = s.zuruecksetzen == Ruecksetzung::Gruppe && s.gruppe >= ab;
        if (zuruecksetzen) m_summen[i] = Wert::zahl({});
    }
    // A new document also forgets the groups, the closed table and the label position. Without
    // this, the rows of a second document would be ignored after TabelleAbschliessen.
    if (r == Ruecksetzung::Dokument) {
        m_gruppenBegonnen = false;
        m_gruppenwerte.clear();
        m_fussErledigt = false;
        m_endeAusstehend = false;
        m_tabelleFertig = false;
        m_vorherigeAktiv = false;
        m_etikett = 0;
        m_bogenVoll = false;
    }
}

// Works out what the current row adds to each sum without adding it, so the caller can still give
// the row up. The entries stand in the order of the project's sums; an empty result adds nothing,
// and a text or other value ends the print.
bool Druckwerk::summenZuwachs(std::vector<vb::Currency>& zuwachs) {
    zuwachs.assign(m_projekt.summen.size(), vb::Currency());
    for (size_t i = 0; i < m_projekt.summen.size(); ++i) {
        const Summenvariable& s = m_projekt.summen[i];
        Wert w;
        if (!auswerten(s.formel, true, s.name, w)) return false;
        if (w.typ() == Wert::Typ::Zahl) zuwachs[i] = w.zahlWert();
        else if (!w.leer()) {
            m_zustand = Zustand::Fehler;
            m_fehlercode = DruckFormelfehler;
            m_letzterFehler = QStringLiteral("Die Formel \"") + s.formel.text.left(200) + QStringLiteral("\" der Summe ") + s.name +
                              QStringLiteral(" ergibt keine Zahl") + ort(s.name);
            return false;
        }
    }
    return true;
}

// Builds everything the row brings with it, namely footers of ended groups, headers of new ones
// and the data lines, as one block and places it if it fits. On DruckSeiteVoll the row has not
// been printed: the caller starts a page with Drucken and calls again with the same field values.
int32_t Druckwerk::ZeileDrucken() {
    if (const int32_t e = pruefen()) return e;
    if (m_projekt.art != Projektart::Liste) return 0;
    if (!m_seiteOffen && !seiteOeffnen()) return m_fehlercode;
    // After TabelleAbschliessen further rows are passed over with 0 until a new document starts.
    if (m_tabelleFertig) return 0;
    const Tabelle& t = *m_tabelle->tabelle;
    const size_t gruppen = t.gruppen.size();

    // Group change: the first level whose key differs from the last row's.
    std::vector<Wert> schluessel(gruppen);
    for (size_t g = 0; g < gruppen; ++g)
        if (!auswerten(t.gruppen[g].schluessel, true, m_tabelle->name, schluessel[g])) return m_fehlercode;
    // The value gruppen means no change. If the keys go from A, 1, x to A, 2, x, wechsel is 1, and
    // level 2 starts again as well although its own key is the same.
    size_t wechsel = gruppen;
    for (size_t g = 0; g < gruppen && wechsel == gruppen; ++g)
        if (!m_gruppenBegonnen || !(schluessel[g] == m_gruppenwerte[g])) wechsel = g;

    // The sums change while the block is being built, as the lines show them. The copy undoes this
    // when the row is given up.
    const std::vector<Wert> summenVorher = m_summen;
    auto zurueck = [&] { m_summen = summenVorher; };
    std::vector<Zeichenbefehl>& befehle = m_zeilenpuffer;
    befehle.clear();
    double h = 0;
    // Footers are due when a begun group ends, unless an earlier call already placed them before a
    // page break.
    const bool fussNoetig = m_gruppenBegonnen && wechsel < gruppen && !m_fussErledigt;
    if (fussNoetig) {
        // Footers show the group that ends: the last row's fields, its sums.
        m_vorherigeAktiv = true;
        // Footers go from the innermost level outwards, while the headers below go from the outer
        // level inwards.
        for (size_t g = gruppen; g-- > wechsel;)
            if (!zeilenBauen(t.gruppen[g].fuss, true, h, befehle)) return m_fehlercode;
        m_vorherigeAktiv = false;
    }
    const double unten = tabellenUnten() - m_fussReserve;
    bool umbruch = false;
    // A break needs at least one row on the page. The repeated call on the fresh page finds none
    // and goes on, so the same group change cannot ask for a break for ever.
    if (m_gruppenBegonnen && m_zeilenAufSeite > 0)
        for (size_t g = wechsel; g < gruppen; ++g) umbruch |= t.gruppen[g].seitenumbruch;
    if (umbruch) {
        // The ending group's footers stay on this page, the new group starts on the next.
        if (fussNoetig) {
            // If even the footers do not fit, nothing is placed; the repeated row then puts them
            // on the next page ahead of its own headers.
            if (m_y + h > unten) { zurueck(); return fehler(DruckSeiteVoll, QStringLiteral("Die Seite ist voll.")); }
            einsetzen(befehle, m_y, tabellenUnten());
            m_y += h;
            // The old keys stay in m_gruppenwerte, so the repeated call sees the same change
            // again. This flag keeps it from printing the footers a second time.
            m_fussErledigt = true;
            summenZuruecksetzen(Ruecksetzung::Gruppe, int(wechsel));
        }
        return fehler(DruckSeiteVoll, QStringLiteral("Die Seite ist voll."));
    }
    // Belongs between footers and headers: the footers show the finished group's sums, the new
    // group's lines start from zero.
    if (m_gruppenBegonnen && wechsel < gruppen) summenZuruecksetzen(Ruecksetzung::Gruppe, int(wechsel));
    for (size_t g = wechsel; g < gruppen; ++g)
        if (!zeilenBauen(t.gruppen[g].kopf, true, h, befehle)) { zurueck(); return m_fehlercode; }

    std::vector<vb::Currency> zuwachs;
    if (!summenZuwachs(zuwachs)) { zurueck(); return m_fehlercode; }
    const std::vector<Wert> summenOhne = m_summen;
    auto addieren = [&] {
        for (size_t i = 0; i < zuwachs.size(); ++i) {
            // A sum without a number yet counts as zero.
            const vb::Currency alt = m_summen[i].typ() == Wert::Typ::Zahl ? m_summen[i].zahlWert() : vb::Currency();
            // Currency arithmetic throws on overflow. Sums before the failing one have been raised
            // by then, which is why callers restore them all.
            try {
                m_summen[i] = Wert::zahl(alt + zuwachs[i]);
            } catch (const vb::Fehler&) {
                return false;
            }
        }
        return true;
    };
    // Decides what the data line shows: with a total of 100 and a row of 20 it prints 120 when the
    // sums are added first, and 100 when they are added after the row is built.
    if (m_summenSofort && !addieren()) {
        zurueck();
        m_zustand = Zustand::Fehler;
        m_fehlercode = DruckFormelfehler;
        return fehler(m_fehlercode, QStringLiteral("Überlauf einer Summe") + ort(m_tabelle->name));
    }
    if (!zeilenBauen(t.datenzeilen, true, h, befehle)) { zurueck(); return m_fehlercode; }

    // All or nothing: a row that does not fit places nothing and adds to no
    // sum; on an empty table area it is placed cut off, so no caller loops.
    if (m_y + h > unten && m_zeilenAufSeite > 0) {
        zurueck();
        return fehler(DruckSeiteVoll, QStringLiteral("Die Seite ist voll."));
    }
    if (!m_summenSofort) {
        m_summen = summenOhne;
        if (!addieren()) {
            zurueck();
            m_zustand = Zustand::Fehler;
            m_fehlercode = DruckFormelfehler;
            return fehler(m_fehlercode, QStringLiteral("Überlauf einer Summe") + ort(m_tabelle->name));
        }
    }
    einsetzen(befehle, m_y, tabellenUnten());
    m_y += h;
    // From here the row counts as printed: its keys become the ones the next row is compared with.
    m_gruppenwerte = std::move(schluessel);
    m_gruppenBegonnen = true;
    m_fussErledigt = false;
    // Kept for the footers, which are built when the next row's fields are already defined;
    // without groups the copy is saved.
    if (gruppen > 0) m_vorherigeFelder = m_felder.werte;
    ++m_zeilenAufSeite;
    ++m_zeilenImDokument;
    return 0;
}

// Ends the table with the footers of the groups still open and the end lines, measured and placed
// as one block. On DruckSeiteVoll nothing is placed and the call has to be repeated.
int32_t Druckwerk::TabelleAbschliessen() {
    if (const int32_t e = pruefen()) return e;
    if (m_projekt.art != Projektart::Liste || m_tabelleFertig) return 0;
    // The repeated call closes the full page and opens the next by itself, with no Drucken in
    // between.
    if (m_endeAusstehend) {
        if (m_seiteOffen && !seiteSchliessen()) return m_fehlercode;
        m_endeAusstehend = false;
    }
    if (!m_seiteOffen && !seiteOeffnen()) return m_fehlercode;
    const Tabelle& t = *m_tabelle->tabelle;
    std::vector<Zeichenbefehl> befehle;
    double h = 0;
    // The end of the table ends the groups of all levels, innermost first, with the fields of the
    // last printed row.
    if (m_gruppenBegonnen && !m_fussErledigt) {
        m_vorherigeAktiv = true;
        for (size_t g = t.gruppen.size(); g-- > 0;)
            if (!zeilenBauen(t.gruppen[g].fuss, true, h, befehle)) { m_vorherigeAktiv = false; return m_fehlercode; }
        m_vorherigeAktiv = false;
    }
    if (!zeilenBauen(t.endzeilen, true, h, befehle)) return m_fehlercode;
    // On a page without rows the block is placed even if it is too tall, cut off at the bottom, so
    // repeating the call comes to an end.
    if (m_y + h > tabellenUnten() - m_fussReserve && m_zeilenAufSeite > 0) {
        m_endeAusstehend = true;
        return fehler(DruckSeiteVoll, QStringLiteral("Die Seite ist voll."));
    }
    einsetzen(befehle, m_y, tabellenUnten());
    m_y += h;
    // The page stays open; its footer lines and page end objects are added when it is closed, at
    // the latest by DruckBeenden.
    m_tabelleFertig = true;
    return 0;
}

}  // namespace report
