#include "import/Suchwoerter.h"

#include "core/Hilfsfunktionen.h"
#include "import/ImportKontoauszug.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Liste.h"
#include "platform/ui/Register.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

QString zelle(const ui::TabellenArray& t, long r, long c) {
    const vb::Variant* v = t.Zelle(r, c);
    if (!v || v->istNull() || v->istEmpty()) return {};
    return vb::alsText(*v).value_or(QString());
}

bool istUnd(const QString& teil) { return teil.toUpper() == QStringLiteral("UND"); }

}  // namespace

QStringList SuchwortTeile(const QString& text) {
    QStringList teile;
    QString teil;
    for (QChar c : text) {
        if (c == u',' || c == u' ') {
            teile << teil;
            teil.clear();
        } else {
            teil += c;
        }
    }
    teile << teil;
    return teile;
}

Suchwortmuster::Suchwortmuster(const ui::TabellenArray& liste) {
    for (long r = liste.LowerBound(1); r <= liste.UpperBound(1); ++r) {
        Eintrag e;
        e.zeile = r;
        for (const QString& t : SuchwortTeile(zelle(liste, r, 1)))
            e.teile.push_back(istUnd(t) ? QStringLiteral("UND") : vb::TextSchluessel(t));
        QStringList konten = SuchwortTeile(zelle(liste, r, 0));
        konten.removeAll(QString());
        e.konten = !konten.isEmpty();
        if (e.konten) e.gegen = konten[0];
        if (konten.size() > 1) e.ust = konten[1];
        e.text = zelle(liste, r, 2);
        m_eintraege.push_back(std::move(e));
    }
}

long Suchwortmuster::Treffer(const QString& suchtext) const {
    if (suchtext.isEmpty()) return 0;
    const QString text = vb::TextSchluessel(suchtext);
    std::vector<char> treffer;
    for (const Eintrag& e : m_eintraege) {
        const size_t n = e.teile.size();
        treffer.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            if (!e.teile[i].isEmpty() && e.teile[i] != QStringLiteral("UND")) treffer[i] = text.contains(e.teile[i]);
        // "A UND B": B keeps its hit only with A's, A's goes.
        bool offen = false;
        for (size_t i = 0; i < n; ++i) {
            if (e.teile[i] == QStringLiteral("UND")) {
                offen = true;
                continue;
            }
            if (!offen || e.teile[i].isEmpty()) continue;
            if (i >= 2) {
                treffer[i] = treffer[i] && treffer[i - 2];
                treffer[i - 2] = 0;
            }
            offen = false;
        }
        for (char t : treffer)
            if (t) return e.zeile;
    }
    return 0;
}

void Suchwortmuster::Zuordnen(KontoauszugZustand& z, const QString& suchtext, long zeile) const {
    const long r = Treffer(suchtext);
    if (r == 0) return;
    const Eintrag& e = m_eintraege[size_t(r - m_eintraege.front().zeile)];
    if (!e.konten) return;
    z.Importtabelle.SetValue(zeile, SpalteGegKto, vb::Variant(e.gegen));
    if (!e.ust.isEmpty()) z.Importtabelle.SetValue(zeile, SpalteUStKto, vb::Variant(e.ust));
    if (!e.text.isEmpty()) z.Importtabelle.SetValue(zeile, SpalteText, vb::Variant(e.text));
}

QString EinzelwortText(const KontoauszugZustand& z, long zeile) {
    const ui::TabellenArray& t = z.Importtabelle;
    auto feld = [&](int n) { return zelle(t, zeile, ErsteAuszugsspalte + n - 1); };
    auto spalte = [&](int pos) {
        if (pos < 1) return QString();
        const QString w = feld(pos);
        return w.trimmed().isEmpty() ? QString() : w + u' ';
    };
    switch (z.Format) {
    case 0: case 1: case 7: case 10: case 12: return feld(5) + u' ' + feld(4) + u' ' + feld(3);
    case 8: return feld(3);
    case 9: return feld(4);
    case 4: case 6: case 11: return spalte(z.SpalteText1) + spalte(z.SpalteText2);
    case 5: return spalte(z.SpalteText1) + spalte(z.SpalteText2) + spalte(z.SpalteText3) + spalte(z.SpalteText4);
    default: {
        QString s;
        if (z.SpalteSplitText >= 1 && !feld(z.SpalteSplitText).trimmed().isEmpty())
            s = spalte(z.SpalteSplitName) + feld(z.SpalteSplitText);
        else
            s = spalte(z.SpalteName) + spalte(z.SpalteText2) + spalte(z.SpalteText3) + spalte(z.SpalteText4);
        if (z.SpalteText1 >= 1) s += u' ' + feld(z.SpalteText1);
        return s;
    }
    }
}

void EinzelwoerterAnzeigen(ImportKontoauszug& f, bool fuerGewaehltenEintrag) {
    KontoauszugZustand& z = f.Zustand;
    if (z.Importtabelle.Count(1) < 1) return;
    f.TDBGrid1->Update();
    long quelle;
    if (!ui::ArrayZeile(f.TDBGrid1->Bookmark(), quelle)) quelle = z.Importtabelle.LowerBound(1);
    z.SuchwortZiel = 0;
    QString text = EinzelwortText(z, quelle);
    QString konten = zelle(z.Importtabelle, quelle, SpalteGegKto);
    const QString ust = zelle(z.Importtabelle, quelle, SpalteUStKto);
    if (!ust.isEmpty()) konten += u',' + ust;
    TextErsetzenAb(QStringLiteral("\r\n"), QStringLiteral(" "), text, 1, false);
    TextErsetzenAb(QStringLiteral("  "), QStringLiteral(" "), text, 1, false);
    if (f.C1Tab1->Tab() != 1) f.C1Tab1->setTab(1);
    ui::TabellenArray& liste = z.Suchwortliste;
    long ziel = 0;
    if (fuerGewaehltenEintrag) ui::ArrayZeile(f.TDBGrid2->Bookmark(), ziel);
    if (ziel < 1 || !fuerGewaehltenEintrag) {
        ziel = 0;
        for (long r = liste.LowerBound(1); r <= liste.UpperBound(1) && ziel == 0; ++r)
            if (zelle(liste, r, 0).compare(konten, Qt::CaseInsensitive) == 0) ziel = r;
        if (ziel == 0) ziel = std::max<long>(liste.UpperBound(1), 0) + 1;
    }
    // The list shows the row it showed before once it closes.
    long vorher = 0;
    ui::ArrayZeile(f.TDBGrid2->Bookmark(), vorher);
    f.TDBGrid2->Update();
    if (ziel <= liste.UpperBound(1)) f.TDBGrid2->setBookmark(ui::ArrayLesezeichen(ziel));
    f.TDBGrid2->Refresh();
    z.SuchwortZiel = ziel;
    std::vector<vb::Variant> werte;
    for (const QString& teil : SuchwortTeile(text))
        if (teil.size() >= 2) {
            werte.emplace_back(konten);
            werte.emplace_back(teil);
        }
    f.Einzelwoerter.ReDim(1, 0, 0, 1);
    f.Einzelwoerter.ZeilenAnfuegen(std::move(werte));
    f.EinzelwortlisteZeigen();
    z.SuchwortZeileVorher = vorher;
}

void SuchwoerterHinzufuegen(ImportKontoauszug& f) {
    KontoauszugZustand& z = f.Zustand;
    ui::GridSelBookmarks& sel = f.TDBList1->SelBookmarks();
    if (sel.Count() == 0) return;
    QString konten;
    QStringList woerter;
    for (int i = 0; i < sel.Count(); ++i) {
        long r;
        if (!ui::ArrayZeile(sel.Item(i), r)) continue;
        if (woerter.isEmpty()) konten = zelle(f.Einzelwoerter, r, 0).trimmed();
        woerter << zelle(f.Einzelwoerter, r, 1);
    }
    const QString neu = woerter.join(u' ').trimmed();
    ui::TabellenArray& liste = z.Suchwortliste;
    f.TDBGrid2->Update();
    if (z.SuchwortZiel > liste.UpperBound(1)) {
        const long r = std::max<long>(liste.UpperBound(1), 0) + 1;
        liste.ReDim(1, r, 0, 2, true);
        liste.SetValue(r, 0, vb::Variant(konten));
        liste.SetValue(r, 1, vb::Variant(neu));
        liste.SetValue(r, 2, vb::Variant(QString()));
        z.SuchwortZiel = r;
        return;
    }
    if (z.SuchwortZiel < 1) return;
    QString vorhanden = zelle(liste, z.SuchwortZiel, 1);
    for (const QString& teil : SuchwortTeile(neu)) {
        if (teil.isEmpty() || vb::TextSchluessel(vorhanden).contains(vb::TextSchluessel(teil))) continue;
        vorhanden += u' ' + teil;
    }
    liste.SetValue(z.SuchwortZiel, 1, vb::Variant(vorhanden));
}
