// Layout 6: SWIFT MT940. Each ":61:" line is one row; the ":86:" after it,
// joined with its continuation lines, gives names, account data and purpose.

#include "import/ImportKontoauszug.h"
#include "import/Kontoauszugleser.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {

enum Mt940Feld : long {
    FeldDatum = ErsteAuszugsspalte,
    FeldValuta,
    FeldSH,
    FeldBetrag,
    FeldZweck,
    FeldBlz,
    FeldKonto,
    FeldName,
};

bool ziffer(QChar c) { return c >= u'0' && c <= u'9'; }

// "yymmdd" at pos (from 0) as "dd.mm.yy"; empty when they are not digits.
QString datumAus(const QString& z, qsizetype pos, const QString& jahr = {}) {
    const qsizetype laenge = jahr.isEmpty() ? 6 : 4;
    if (z.size() < pos + laenge) return {};
    for (qsizetype i = pos; i < pos + laenge; ++i)
        if (!ziffer(z[i])) return {};
    if (jahr.isEmpty()) return z.mid(pos + 4, 2) + u'.' + z.mid(pos + 2, 2) + u'.' + z.mid(pos, 2);
    return z.mid(pos + 2, 2) + u'.' + z.mid(pos, 2) + u'.' + jahr;
}

// A date as "dd.mm.yy", as the statement writes its dates.
QString kurzdatum(double tag) {
    return QString::asprintf("%02d.%02d.%02d", vb::Day(tag), vb::Month(tag), vb::Year(tag) % 100);
}

// The tag of a line that opens a field (":61:", ":62F:"), "" for any other.
QString feldmarke(const QString& zeile) {
    if (zeile.size() < 4 || zeile[0] != u':' || !ziffer(zeile[1]) || !ziffer(zeile[2])) return {};
    if (zeile[3] == u':') return zeile.mid(1, 2);
    if (zeile.size() >= 5 && zeile[3].isLetter() && zeile[4] == u':') return zeile.mid(1, 3);
    return {};
}

// A line that goes on the field before: no new field, no "-", no block.
bool fortsetzung(const QString& zeile) {
    const QString t = zeile.trimmed();
    if (!feldmarke(t).isEmpty()) return false;
    return !(t == QStringLiteral("-") || t.startsWith(QStringLiteral("-}")) || t.startsWith(u'{'));
}

void anhaengen(Auszugsleser& l, long zeile, long spalte, const QString& text) {
    const QString alt = l.Wert(zeile, spalte);
    l.Setzen(zeile, spalte, alt.isEmpty() ? text : alt + u' ' + text);
}

void buchungszeile(Auszugsleser& l, const dateien::Textzeile& zeile, long& aktuell) {
    const QString& z = zeile.text;
    aktuell = l.ZeileAnfuegen({}, zeile.nummer);
    const QString valuta = datumAus(z, 4);
    l.Setzen(aktuell, FeldValuta, valuta);
    // The value date read once: the entry date and the booking date go by it.
    double bezug = 0;
    const bool valutaGelesen = !valuta.isEmpty() && vb::TextAlsDatum(DatumKorrigieren(valuta), bezug);
    qsizetype pos = 10;
    QString datum;
    double eintrag = 0;
    // An entry date: month and day, with the year nearest the value date.
    if (z.size() > pos && ziffer(z[pos])) {
        datum = datumAus(z, pos, valuta.right(2));
        if (!datum.isEmpty() && valutaGelesen) {
            eintrag = TagNaheBezug(z.mid(pos, 2).toInt(), z.mid(pos + 2, 2).toInt(), bezug);
            if (eintrag > 0) datum = kurzdatum(eintrag);
        }
        pos += 4;
    }
    l.Setzen(aktuell, FeldDatum, datum);
    QString sh;
    const QString zwei = z.mid(pos, 2);
    // RC reverses a credit (money leaves the account), RD a debit.
    if (zwei == QStringLiteral("RC")) {
        sh = QStringLiteral("S");
        pos += 2;
    } else if (zwei == QStringLiteral("RD")) {
        sh = QStringLiteral("H");
        pos += 2;
    } else if (zwei.startsWith(u'C')) {
        sh = QStringLiteral("H");
        pos += 1;
    } else if (zwei.startsWith(u'D')) {
        sh = QStringLiteral("S");
        pos += 1;
    } else {
        sh = zwei;
    }
    l.Setzen(aktuell, FeldSH, sh);
    if (z.size() > pos && !ziffer(z[pos])) ++pos;  // the funds code
    const QString rest = z.mid(pos);
    const int ende = ZahlEndePosition(rest);
    QString betrag = ende == 0 ? rest : rest.left(ende - 1);
    if (betrag.endsWith(u',')) betrag += u'0';  // "100," as the format allows it
    vb::Currency wert;
    const bool gelesen = vb::TextAlsCurrency(betrag, wert);
    if (gelesen) l.z.Importtabelle.SetValue(aktuell, FeldBetrag, vb::Variant(wert));
    // The booking date.
    if (l.valuta || datum.isEmpty()) {
        if (valutaGelesen) l.DatumSetzen(aktuell, bezug);
        else l.DatumSetzen(aktuell, DatumKorrigieren(valuta));
    } else if (eintrag > 0) {
        l.DatumSetzen(aktuell, eintrag);
    } else {
        l.DatumSetzen(aktuell, datum);
    }
    if (!gelesen) {
        l.Markieren(aktuell, QStringLiteral("Betrag \"%1\" nicht lesbar (Zeile %2)").arg(betrag).arg(zeile.nummer));
    } else if (wert != vb::Currency()) {
        if (sh == QStringLiteral("H")) l.z.Importtabelle.SetValue(aktuell, SpalteSoll, vb::Variant(wert < vb::Currency() ? -wert : wert));
        else if (sh == QStringLiteral("S")) l.z.Importtabelle.SetValue(aktuell, SpalteHaben, vb::Variant(wert < vb::Currency() ? -wert : wert));
        else l.Markieren(aktuell, QStringLiteral("Soll/Haben-Kennung \"%1\" unbekannt (Zeile %2)").arg(sh).arg(zeile.nummer));
    }
}

void detailzeile(Auszugsleser& l, const QString& zeile, long aktuell) {
    if (aktuell <= 0) return;  // details before the first booking line
    const QString t = zeile.mid(4);
    if (t.size() < 5) return;
    if (ziffer(t[0]) && t[0] != u'9') {
        const QString rest = t.mid(3);
        const QChar trenner = rest.isEmpty() ? u'?' : rest[0];
        dateien::Feldtrenner teiler;
        teiler.Trenner = QString(u'?') + trenner;
        teiler.Anfuehrung = false;
        teiler.AnfuehrungEntfernen = false;
        for (const QString& teil : teiler.Zerlegen(rest)) {
            const QString code = teil.left(2);
            const QString inhalt = teil.mid(2);
            if (code.size() == 2 && code >= QStringLiteral("20") && code <= QStringLiteral("29")) anhaengen(l, aktuell, FeldZweck, inhalt);
            else if (code == QStringLiteral("30")) l.Setzen(aktuell, FeldBlz, inhalt);
            else if (code == QStringLiteral("31")) l.Setzen(aktuell, FeldKonto, inhalt);
            else if (code == QStringLiteral("32") || code == QStringLiteral("33")) anhaengen(l, aktuell, FeldName, inhalt);
        }
    } else {
        l.Setzen(aktuell, FeldZweck, t);
    }
    QString text;
    const QString name = l.Wert(aktuell, FeldName), zweck = l.Wert(aktuell, FeldZweck);
    if (!name.trimmed().isEmpty()) text += name + u' ';
    if (!zweck.trimmed().isEmpty()) text += zweck + u' ';
    l.TextSetzen(aktuell, text);
}

}  // namespace

void Mt940Lesen(Auszugsleser& l, const std::vector<dateien::Textzeile>& eingabe) {
    KontoauszugZustand& z = l.z;
    z.Importtabelle.ReDim(1, 0, 0, FeldName);
    z.Auszugsspalten = {QStringLiteral("Datum"), QStringLiteral("Valuta"), QStringLiteral("S/H"), QStringLiteral("Betrag"),
                        QStringLiteral("Verwendungszweck 1"), QStringLiteral("BLZ AG/Empf."), QStringLiteral("Konto AG/Empf."),
                        QStringLiteral("Name AG/Empf.")};
    z.Betragsspalten = {FeldBetrag};
    // One row per ":61:": the table is made that big at once.
    long buchungen = 0;
    for (const dateien::Textzeile& e : eingabe)
        if (e.text.startsWith(QStringLiteral(":61:"))) ++buchungen;
    z.Importtabelle.ZeilenReservieren(buchungen);
    z.Zeilen.reserve(z.Zeilen.size() + size_t(buchungen));
    const int splitName = z.SpalteSplitName;
    z.SpalteBetrag = z.SpalteBuchungsdatum = z.SpalteValuta = z.SpalteText1 = z.SpalteText2 = z.SpalteText3 =
        z.SpalteText4 = z.SpalteSplitText = z.SpalteName = 0;
    z.SpalteSplitName = splitName;
    z.SpalteBuchungsdatum = 1;
    z.SpalteValuta = 2;
    z.SpalteBetrag = 4;
    z.SpalteText2 = 5;
    z.SpalteText1 = 8;
    long aktuell = 0;
    QString letzterTag;     // the field the last tagged line opened
    bool offenerSatz = false;  // a booking without its closing balance yet
    bool umsaetze = false;
    long letzteZeile = 0;
    for (size_t i = 0; i < eingabe.size(); ++i) {
        const QString zl = eingabe[i].text.trimmed();
        letzteZeile = eingabe[i].nummer;
        if (zl.size() < 4) continue;
        const QString tag = feldmarke(zl);
        if (tag.isEmpty()) continue;  // a continuation the field before has taken, or a block line
        if (tag == QStringLiteral("61")) {
            buchungszeile(l, {zl, eingabe[i].nummer}, aktuell);
            offenerSatz = true;
            umsaetze = true;
        } else if (tag == QStringLiteral("86")) {
            // Only right after its ":61:" (and its supplementary line); a
            // ":86:" of the whole statement tells no booking.
            QString ganz = eingabe[i].text;
            while (!ganz.isEmpty() && ganz[0].isSpace()) ganz.remove(0, 1);
            size_t j = i + 1;
            for (; j < eingabe.size() && fortsetzung(eingabe[j].text); ++j) ganz += eingabe[j].text;
            i = j - 1;
            if (letzterTag == QStringLiteral("61")) detailzeile(l, ganz.trimmed(), aktuell);
        } else if (tag.startsWith(QStringLiteral("62"))) {
            offenerSatz = false;
        }
        letzterTag = tag;
    }
    Lesebericht& b = z.Bericht;
    if (!umsaetze && !eingabe.empty()) {
        b.kopfNichtErkannt = true;
        b.vorzeitig = true;
        b.endgrund = QStringLiteral("Keine MT940-Umsätze (:61:) gefunden");
    } else if (offenerSatz) {
        b.vorzeitig = true;
        b.abbruchVerhindertBuchen = true;
        b.endzeile = letzteZeile;
        b.endgrund = QStringLiteral("Datei endet in Zeile %1 mitten in einem Datensatz").arg(letzteZeile);
    }
}
