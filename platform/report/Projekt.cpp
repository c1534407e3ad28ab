/*
 * Compiles a project's formulas and provides a builder that assembles projects in code.
 * ProjektUebersetzen walks the sums, then the objects with their paragraphs, table lines and
 * groups, and enters their names in one shared name set. It stops at the first failure, with a
 * detail that says where the formula sits. ProjektBauer collects uncompiled parts, and fertig
 * copies them out and compiles the copy.
 */
#include "platform/report/Projekt.h"

#include <QBuffer>

namespace report {

// The pointer refers into objekte and is valid only until that vector changes.
const Objekt* Projekt::tabellenobjekt() const {
    for (const Objekt& o : objekte)
        if (o.art == Objektart::Tabelle && o.tabelle) return &o;
    return nullptr;
}

namespace {

struct Uebersetzer {
    Projekt& p;
    Projektfehler& fehler;
    QString ort;

    // Compiles one formula in place. The detail joins ort, wo and the compiler's message, as in
    // "Objekt 3 (Adresse), Absatz 2: ...". A text of 10001 characters is reported as a damaged
    // file, one within the limit as a formula error.
    bool formel(Formeltext& f, const QString& wo) {
        QString detail;
        f.code = Formel::kompilieren(f.text, p.namen, detail);
        if (f.code) return true;
        fehler.ergebnis = f.text.size() > MaxFormellaenge ? DruckDateiDefekt : DruckFormelfehler;
        fehler.detail = ort + wo + QStringLiteral(": ") + detail;
        return false;
    }

    bool zeilen(std::vector<Tabellenzeile>& zs, const QString& art) {
        for (size_t i = 0; i < zs.size(); ++i) {
            Tabellenzeile& z = zs[i];
            const QString wo = QStringLiteral(", ") + art + QStringLiteral(" ") + QString::number(i + 1);
            if (!formel(z.bedingung, wo + QStringLiteral(", Bedingung"))) return false;
            for (size_t c = 0; c < z.zellen.size(); ++c)
                if (!formel(z.zellen[c].formel, wo + QStringLiteral(", Zelle ") + QString::number(c + 1))) return false;
        }
        return true;
    }

    // Visits the formula fields whatever the object's kind, since unused ones are blank and a
    // blank formula compiles too. Positions are counted from 1 in messages.
    bool objekt(Objekt& o, size_t nr) {
        ort = QStringLiteral("Objekt ") + QString::number(nr + 1);
        if (!o.name.isEmpty()) ort += QStringLiteral(" (") + o.name + QStringLiteral(")");
        if (!formel(o.bedingung, QStringLiteral(", Bedingung"))) return false;
        for (size_t i = 0; i < o.absaetze.size(); ++i)
            if (!formel(o.absaetze[i].formel, QStringLiteral(", Absatz ") + QString::number(i + 1))) return false;
        if (!formel(o.bildformel, QStringLiteral(", Bild"))) return false;
        if (o.tabelle) {
            Tabelle& t = *o.tabelle;
            if (!zeilen(t.kopfzeilen, QStringLiteral("Kopfzeile")) || !zeilen(t.datenzeilen, QStringLiteral("Datenzeile")) ||
                !zeilen(t.fusszeilen, QStringLiteral("Fußzeile")) || !zeilen(t.endzeilen, QStringLiteral("Endzeile")))
                return false;
            for (size_t g = 0; g < t.gruppen.size(); ++g) {
                const QString wo = QStringLiteral(", Gruppe ") + QString::number(g + 1);
                if (!formel(t.gruppen[g].schluessel, wo)) return false;
                // zeilen puts its own ", " in front, so mid(2) drops the one wo starts with. The
                // place then reads ", Gruppe 1, Kopfzeile 2, Zelle 3".
                if (!zeilen(t.gruppen[g].kopf, wo.mid(2) + QStringLiteral(", Kopfzeile")) ||
                    !zeilen(t.gruppen[g].fuss, wo.mid(2) + QStringLiteral(", Fußzeile")))
                    return false;
            }
        }
        return true;
    }
};

}  // namespace

bool ProjektUebersetzen(Projekt& p, Projektfehler& fehler) {
    // Compiled formulas hold numbers from this set, so a repeated run starts with an empty set and
    // recompiles everything against it.
    p.namen = Namensmenge();
    p.summenIds.clear();
    Uebersetzer u{p, fehler, {}};
    for (size_t i = 0; i < p.summen.size(); ++i) {
        Summenvariable& s = p.summen[i];
        u.ort = QStringLiteral("Summe ") + s.name;
        if (!u.formel(s.formel, {})) return false;
        // One entry per sum in the same order, so summenIds[i] belongs to summen[i]. After a
        // failure the list may be shorter than summen.
        p.summenIds.push_back(p.namen.eintragen(s.name));
    }
    for (size_t i = 0; i < p.objekte.size(); ++i)
        if (!u.objekt(p.objekte[i], i)) return false;
    // Clears an error the caller's variable may still hold from an earlier attempt.
    fehler = {};
    return true;
}

ProjektBauer& ProjektBauer::summe(const QString& name, const Formeltext& formel, Ruecksetzung r, int gruppe) {
    m_p.summen.push_back({name, formel, r, gruppe});
    return *this;
}

// The reference points into the builder's vector. Adding another object can move the elements, so
// finish changing one object before creating the next.
Objekt& ProjektBauer::neu(Objektart art, const QString& name, Rechteck lage) {
    Objekt o;
    o.art = art;
    o.name = name;
    o.lage = lage;
    m_p.objekte.push_back(std::move(o));
    return m_p.objekte.back();
}

// The font and alignment apply to each paragraph; to vary them, change the returned object's
// absaetze.
Objekt& ProjektBauer::text(const QString& name, Rechteck lage, std::initializer_list<Formeltext> absaetze, Schrift schrift,
                           Ausrichtung a) {
    Objekt& o = neu(Objektart::Text, name, lage);
    for (const Formeltext& f : absaetze) {
        Absatz ab;
        ab.formel = f;
        ab.schrift = schrift;
        ab.ausrichtung = a;
        o.absaetze.push_back(ab);
    }
    return o;
}

Objekt& ProjektBauer::linie(const QString& name, Rechteck lage, double staerke) {
    Objekt& o = neu(Objektart::Linie, name, lage);
    o.staerke = staerke;
    return o;
}

Objekt& ProjektBauer::rechteck(const QString& name, Rechteck lage, QColor fuellung) {
    Objekt& o = neu(Objektart::Rechteck, name, lage);
    o.fuellung = fuellung;
    return o;
}

Objekt& ProjektBauer::bild(const QString& name, Rechteck lage, const QImage& bild) {
    Objekt& o = neu(Objektart::Bild, name, lage);
    // Writes straight into o.png, so the object holds the encoded bytes next to the decoded image.
    QBuffer puffer(&o.png);
    puffer.open(QIODevice::WriteOnly);
    bild.save(&puffer, "PNG");
    o.bild = bild;
    return o;
}

Objekt& ProjektBauer::bildvariable(const QString& name, Rechteck lage, const Formeltext& formel) {
    Objekt& o = neu(Objektart::Bild, name, lage);
    o.bildformel = formel;
    return o;
}

// Returns the table inside the object, not the object itself; letztes() gives access to the
// object's own fields, such as its condition.
Tabelle& ProjektBauer::tabelle(const QString& name, Rechteck lage, std::vector<double> spalten) {
    Objekt& o = neu(Objektart::Tabelle, name, lage);
    o.tabelle = Tabelle();
    o.tabelle->spalten = std::move(spalten);
    return *o.tabelle;
}

// p is overwritten even when compiling fails. The builder itself stays unchanged and can be
// extended and finished again.
bool ProjektBauer::fertig(Projekt& p, Projektfehler& fehler) const {
    p = m_p;
    return ProjektUebersetzen(p, fehler);
}

// Static, so a line can be built without a builder and then added to any of a table's or group's
// line lists. Its formulas stay uncompiled until ProjektUebersetzen reaches them there.
Tabellenzeile ProjektBauer::zeile(const QString& name, std::initializer_list<Formeltext> zellen, Schrift schrift,
                                  const Formeltext& bedingung) {
    Tabellenzeile z;
    z.name = name;
    z.bedingung = bedingung;
    for (const Formeltext& f : zellen) {
        Zelle c;
        c.formel = f;
        c.schrift = schrift;
        z.zellen.push_back(c);
    }
    return z;
}

}  // namespace report
