// Layout 6: SWIFT MT940. Each ":61:" line is one row; the ":86:" after it,
// joined with its continuation lines, gives names, account data and purpose.
// A line the format does not allow is a faulty row naming its file line, and
// a statement whose balances do not match its movements marks its rows.

#include <array>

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

bool ziffern(const QString& z, qsizetype pos, qsizetype anzahl) {
    if (z.size() < pos + anzahl) return false;
    for (qsizetype i = pos; i < pos + anzahl; ++i)
        if (!ziffer(z[i])) return false;
    return true;
}

// "yymmdd" at pos (from 0) as "dd.mm.yy"; empty when they are not digits.
QString datumAus(const QString& z, qsizetype pos, const QString& jahr = {}) {
    if (!ziffern(z, pos, jahr.isEmpty() ? 6 : 4)) return {};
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

// An MT940 amount: digits, one decimal comma, at most four decimals after it.
qsizetype betragsende(const QString& z, qsizetype pos) {
    qsizetype i = pos;
    while (i < z.size() && ziffer(z[i])) ++i;
    if (i == pos || i >= z.size() || z[i] != u',') return -1;
    ++i;
    const qsizetype nachkomma = i;
    while (i < z.size() && ziffer(z[i])) ++i;
    return i - nachkomma <= 4 ? i : -1;
}

// The amount text as the bank may have meant it, for the message: up to
// the transaction type, at most 20 characters.
QString betragsstelle(const QString& z, qsizetype pos) {
    qsizetype i = pos;
    while (i < z.size() && i - pos < 20 && !((z[i] == u'N' || z[i] == u'F' || z[i] == u'S') && i > pos)) ++i;
    return z.mid(pos, i - pos);
}

struct Umsatz {
    QString sh;       // "H" money in, "S" money out, else what stood there
    vb::Currency betrag;
    bool betragGelesen = false;
    QString fehler;   // why the line is not a sound ":61:"
};

void buchungszeile(Auszugsleser& l, const dateien::Textzeile& zeile, long& aktuell, Umsatz& u) {
    const QString& z = zeile.text;
    aktuell = l.ZeileAnfuegen({}, zeile.nummer);
    auto fehler = [&](const QString& grund) {
        if (u.fehler.isEmpty()) u.fehler = grund;
    };
    const QString valuta = datumAus(z, 4);
    l.Setzen(aktuell, FeldValuta, valuta);
    if (valuta.isEmpty()) fehler(QStringLiteral("Valutadatum \"%1\" ist nicht JJMMTT").arg(z.mid(4, 6)));
    // The value date read once: the entry date and the booking date go by it.
    double bezug = 0;
    const bool valutaGelesen = !valuta.isEmpty() && vb::TextAlsDatum(DatumKorrigieren(valuta), bezug);
    qsizetype pos = 10;
    QString datum;
    double eintrag = 0;
    // An entry date: month and day, with the year nearest the value date.
    if (z.size() > pos && ziffer(z[pos])) {
        datum = datumAus(z, pos, valuta.right(2));
        if (datum.isEmpty() || valuta.isEmpty()) {
            fehler(QStringLiteral("Buchungsdatum \"%1\" ist nicht MMTT").arg(z.mid(pos, 4)));
            datum.clear();
        } else if (valutaGelesen) {
            eintrag = TagNaheBezug(z.mid(pos, 2).toInt(), z.mid(pos + 2, 2).toInt(), bezug);
            if (eintrag > 0) datum = kurzdatum(eintrag);
        }
        pos += 4;
    }
    l.Setzen(aktuell, FeldDatum, datum);
    const QString zwei = z.mid(pos, 2);
    // RC reverses a credit (money leaves the account), RD a debit.
    if (zwei == QStringLiteral("RC")) {
        u.sh = QStringLiteral("S");
        pos += 2;
    } else if (zwei == QStringLiteral("RD")) {
        u.sh = QStringLiteral("H");
        pos += 2;
    } else if (zwei.startsWith(u'C')) {
        u.sh = QStringLiteral("H");
        pos += 1;
    } else if (zwei.startsWith(u'D')) {
        u.sh = QStringLiteral("S");
        pos += 1;
    } else {
        u.sh = zwei;
        fehler(QStringLiteral("Soll/Haben-Kennung \"%1\" unbekannt").arg(zwei));
    }
    l.Setzen(aktuell, FeldSH, u.sh);
    if (z.size() > pos && z[pos].isLetter()) ++pos;  // the funds code
    const qsizetype ende = betragsende(z, pos);
    if (ende < 0) {
        fehler(QStringLiteral("Betrag \"%1\" ist keine Zahl mit Dezimalkomma").arg(betragsstelle(z, pos)));
    } else {
        QString betrag = z.mid(pos, ende - pos);
        if (betrag.endsWith(u',')) betrag += u'0';  // "100," as the format allows it
        u.betragGelesen = vb::TextAlsCurrency(betrag, u.betrag);
        if (u.betragGelesen) l.z.Importtabelle.SetValue(aktuell, FeldBetrag, vb::Variant(u.betrag));
        else fehler(QStringLiteral("Betrag \"%1\" nicht lesbar").arg(betrag));
        // The transaction type: "N", "F" or "S" and three characters.
        const QString art = z.mid(ende, 4);
        const bool artGut = art.size() == 4 && (art[0] == u'N' || art[0] == u'F' || art[0] == u'S') &&
                            art[1].isLetterOrNumber() && art[2].isLetterOrNumber() && art[3].isLetterOrNumber();
        if (!artGut) fehler(QStringLiteral("Buchungsschlüssel \"%1\" fehlt oder ist ungültig").arg(art));
    }
    // The booking date; a faulty line gets its one mark below.
    if (l.valuta || datum.isEmpty()) {
        if (valutaGelesen) l.DatumSetzen(aktuell, bezug);
        else if (u.fehler.isEmpty()) l.DatumSetzen(aktuell, DatumKorrigieren(valuta));
    } else if (eintrag > 0) {
        l.DatumSetzen(aktuell, eintrag);
    } else if (u.fehler.isEmpty()) {
        l.DatumSetzen(aktuell, datum);
    }
    if (!u.fehler.isEmpty()) {
        l.Markieren(aktuell, QStringLiteral("\":61:\" in Zeile %1 fehlerhaft: %2").arg(zeile.nummer).arg(u.fehler));
        return;
    }
    if (u.betrag != vb::Currency()) {
        const vb::Currency wert = u.betrag < vb::Currency() ? -u.betrag : u.betrag;
        l.z.Importtabelle.SetValue(aktuell, u.sh == QStringLiteral("H") ? SpalteSoll : SpalteHaben, vb::Variant(wert));
    }
}

void anhaengen(Auszugsleser& l, long zeile, long spalte, const QString& text, bool mitLeerzeichen) {
    const QString alt = l.Wert(zeile, spalte);
    l.Setzen(zeile, spalte, alt.isEmpty() ? text : mitLeerzeichen ? alt + u' ' + text : alt + text);
}

bool zweckfeld(const QString& code) {
    return (code >= QStringLiteral("20") && code <= QStringLiteral("29")) ||
           (code >= QStringLiteral("60") && code <= QStringLiteral("63"));
}

void detailzeile(Auszugsleser& l, const QString& zeile, long dateizeile, long aktuell) {
    if (aktuell <= 0) return;  // details before the first booking line
    const QString t = zeile.mid(4);
    if (ziffer(t.isEmpty() ? QChar() : t[0]) && t[0] != u'9') {
        // Structured: a three-digit transaction code, then subfields.
        if (!ziffern(t, 0, 3) || t.size() < 4) {
            l.Markieren(aktuell, QStringLiteral("\":86:\" in Zeile %1 fehlerhaft: Geschäftsvorfallcode \"%2\" ungültig")
                                     .arg(dateizeile)
                                     .arg(t.left(3)));
            return;
        }
        const QString rest = t.mid(3);
        const QChar trenner = rest[0];
        dateien::Feldtrenner teiler;
        teiler.Trenner = QString(u'?') + trenner;
        teiler.Anfuehrung = false;
        teiler.AnfuehrungEntfernen = false;
        const QStringList teile = teiler.Zerlegen(rest);
        for (qsizetype i = 0; i < teile.size(); ++i) {
            const QString& teil = teile[i];
            const QString code = teil.left(2);
            if (i > 0 && teil.isEmpty()) continue;  // "??" or a separator at the end
            if (i > 0 && !ziffern(teil, 0, 2)) {
                l.Markieren(aktuell, QStringLiteral("\":86:\" in Zeile %1 fehlerhaft: Unterfeld \"?%2\" ungültig")
                                         .arg(dateizeile)
                                         .arg(code));
                return;
            }
            const QString inhalt = teil.mid(2);
            // The purpose lines are pieces of one text, cut where the line was full.
            if (i > 0 && zweckfeld(code)) anhaengen(l, aktuell, FeldZweck, inhalt, false);
            else if (code == QStringLiteral("30")) l.Setzen(aktuell, FeldBlz, inhalt);
            else if (code == QStringLiteral("31")) l.Setzen(aktuell, FeldKonto, inhalt);
            // A name piece that filled its 27 characters was cut inside a
            // word; a shorter one ended where its writer ended it.
            else if (code == QStringLiteral("32") || code == QStringLiteral("33"))
                anhaengen(l, aktuell, FeldName, inhalt, l.Wert(aktuell, FeldName).size() != 27);
        }
    } else if (t.size() >= 5) {
        l.Setzen(aktuell, FeldZweck, t);
    } else {
        return;
    }
    const QString name = l.Wert(aktuell, FeldName), zweck = l.Wert(aktuell, FeldZweck);
    // The booking text leads with what the payment is for, the name after
    // it where room is left; the search words see the whole purpose.
    QString text = SepaVerwendungszweck(zweck);
    if (!name.trimmed().isEmpty()) text = (text.trimmed().isEmpty() ? QString() : text + u' ') + name;
    QString such;
    if (!name.trimmed().isEmpty()) such += name + u' ';
    if (!zweck.trimmed().isEmpty()) such += zweck + u' ';
    Auszugsleser::TextBereinigen(text);
    Auszugsleser::TextBereinigen(such);
    l.TextEintragen(aktuell, text, such);
}

// ":60F:", ":62M:" and the like: "C" or "D", yymmdd, currency, amount.
bool saldoLesen(const QString& zeile, vb::Currency& saldo) {
    const qsizetype p = zeile.indexOf(u':', 1) + 1;
    const QString t = zeile.mid(p).trimmed();
    if (t.size() < 11 || (t[0] != u'C' && t[0] != u'D') || !ziffern(t, 1, 6)) return false;
    const qsizetype ende = betragsende(t, 10);
    if (ende != t.size()) return false;
    QString betrag = t.mid(10);
    if (betrag.endsWith(u',')) betrag += u'0';
    if (!vb::TextAlsCurrency(betrag, saldo)) return false;
    if (t[0] == u'D') saldo = -saldo;
    return true;
}

// One statement between its opening and its closing balance.
struct Auszug {
    QString nummer;          // ":28C:", "" when the file gives none
    long anfangszeile = 0;   // the file line of its opening balance
    bool offen = false;      // an opening balance was read
    vb::Currency anfang;
    __int128 umsaetze = 0;   // in ten-thousandths
    bool pruefbar = true;    // every movement was read
    long ersteZeile = 0, letzteZeile = 0;  // its rows in the table
};

void saldenPruefen(Auszugsleser& l, Auszug& a, const vb::Currency& schluss, long schlusszeile) {
    if (!a.offen || !a.pruefbar || a.ersteZeile == 0) return;
    const __int128 soll = __int128(a.anfang.roh()) + a.umsaetze;
    if (soll == schluss.roh()) return;
    const QString wer = a.nummer.isEmpty() ? QStringLiteral("ab Zeile %1").arg(a.anfangszeile) : a.nummer;
    const QString grund = QStringLiteral("Kontoauszug %1 geht nicht auf: Anfangssaldo %2 + Umsätze %3 = %4, Schlusssaldo "
                                         "(Zeile %5) %6")
                              .arg(wer, AuszugsbetragText(__int128(a.anfang.roh())), AuszugsbetragText(a.umsaetze),
                                   AuszugsbetragText(soll))
                              .arg(schlusszeile)
                              .arg(AuszugsbetragText(__int128(schluss.roh())));
    for (long r = a.ersteZeile; r <= a.letzteZeile; ++r) l.Markieren(r, grund);
    l.z.Bericht.salden << grund;
}

}  // namespace

QString SepaVerwendungszweck(const QString& zweck) {
    static const std::array<QString, 12> schluessel{
        QStringLiteral("EREF+"), QStringLiteral("KREF+"), QStringLiteral("MREF+"), QStringLiteral("CRED+"),
        QStringLiteral("DEBT+"), QStringLiteral("COAM+"), QStringLiteral("OAMT+"), QStringLiteral("SVWZ+"),
        QStringLiteral("ABWA+"), QStringLiteral("ABWE+"), QStringLiteral("IBAN+"), QStringLiteral("BIC+")};
    if (!zweck.contains(u'+')) return zweck;
    // Where each identifier begins, in the order of the text.
    struct Stelle {
        qsizetype pos, laenge;
        bool svwz;
    };
    std::vector<Stelle> stellen;
    for (qsizetype i = 0; i + 4 <= zweck.size(); ++i) {
        if (zweck[i] < u'A' || zweck[i] > u'Z') continue;
        for (const QString& s : schluessel)
            if (QStringView(zweck).mid(i, s.size()) == s) {
                stellen.push_back({i, s.size(), s == u"SVWZ+"});
                i += s.size() - 1;
                break;
            }
    }
    if (stellen.empty()) return zweck;
    QString svwz, frei = zweck.left(stellen.front().pos);
    for (size_t k = 0; k < stellen.size(); ++k) {
        if (!stellen[k].svwz) continue;
        const qsizetype von = stellen[k].pos + stellen[k].laenge;
        const qsizetype bis = k + 1 < stellen.size() ? stellen[k + 1].pos : zweck.size();
        if (!svwz.isEmpty()) svwz += u' ';
        svwz += zweck.mid(von, bis - von).trimmed();
    }
    return (svwz.isEmpty() ? frei : svwz).trimmed();
}

QString AuszugsbetragText(__int128 roh) {
    const bool minus = roh < 0;
    if (minus) roh = -roh;
    const __int128 ganz = roh / vb::Currency::Skala;
    const int rest = int(roh % vb::Currency::Skala);
    QString ziffern;
    __int128 g = ganz;
    do {
        ziffern.prepend(QChar(u'0' + int(g % 10)));
        g /= 10;
    } while (g > 0);
    for (qsizetype i = ziffern.size() - 3; i > 0; i -= 3) ziffern.insert(i, u'.');
    QString nachkomma = QString::asprintf("%04d", rest);
    if (nachkomma.endsWith(QStringLiteral("00"))) nachkomma.chop(2);
    return (minus ? QStringLiteral("-") : QString()) + ziffern + u',' + nachkomma;
}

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
    Auszug auszug;
    QString nummer;
    for (size_t i = 0; i < eingabe.size(); ++i) {
        const QString zl = eingabe[i].text.trimmed();
        letzteZeile = eingabe[i].nummer;
        if (zl.size() < 4) continue;
        const QString tag = feldmarke(zl);
        if (tag.isEmpty()) continue;  // a continuation the field before has taken, or a block line
        if (tag == QStringLiteral("61")) {
            Umsatz u;
            buchungszeile(l, {zl, eingabe[i].nummer}, aktuell, u);
            offenerSatz = true;
            umsaetze = true;
            if (auszug.ersteZeile == 0) auszug.ersteZeile = aktuell;
            auszug.letzteZeile = aktuell;
            if (!u.fehler.isEmpty() || !u.betragGelesen) auszug.pruefbar = false;
            else auszug.umsaetze += u.sh == QStringLiteral("H") ? u.betrag.roh() : -__int128(u.betrag.roh());
        } else if (tag == QStringLiteral("86")) {
            // Only right after its ":61:" (and its supplementary line); a
            // ":86:" of the whole statement tells no booking.
            QString ganz = eingabe[i].text;
            while (!ganz.isEmpty() && ganz[0].isSpace()) ganz.remove(0, 1);
            size_t j = i + 1;
            for (; j < eingabe.size() && fortsetzung(eingabe[j].text); ++j) ganz += eingabe[j].text;
            const long dateizeile = eingabe[i].nummer;
            i = j - 1;
            if (letzterTag == QStringLiteral("61")) detailzeile(l, ganz.trimmed(), dateizeile, aktuell);
        } else if (tag == QStringLiteral("28C") || tag == QStringLiteral("28")) {
            nummer = zl.mid(tag.size() + 2).trimmed();
        } else if (tag == QStringLiteral("20")) {
            nummer.clear();
        } else if (tag == QStringLiteral("60F") || tag == QStringLiteral("60M")) {
            auszug = Auszug{};
            auszug.nummer = nummer;
            auszug.anfangszeile = eingabe[i].nummer;
            auszug.offen = saldoLesen(zl, auszug.anfang);
        } else if (tag.startsWith(QStringLiteral("62"))) {
            offenerSatz = false;
            vb::Currency schluss;
            if (tag.size() == 3 && saldoLesen(zl, schluss)) saldenPruefen(l, auszug, schluss, eingabe[i].nummer);
            auszug = Auszug{};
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
