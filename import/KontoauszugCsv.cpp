// The delimited layouts' shared steps, and the layouts whose header is the
// first line or the first with "Wertstellung": 0 Sparkassen, 3 Profi Cash,
// 9 comdirect and 12 DKB.

#include "import/KontoauszugCsv.h"

#include "import/ImportKontoauszug.h"
#include "platform/vb/Konvertierung.h"

namespace auszugcsv {

// Keeps references to the reader and the lines, so both must outlive the run. It starts with ";"
// and quoting on; a layout with other separators changes teiler before its first lesen(), or the
// header itself is split wrongly.
Csvlauf::Csvlauf(Auszugsleser& leser, const std::vector<dateien::Textzeile>& z) : l(leser), zeilen(z) {
    teiler.Trenner = QStringLiteral(";");
    teiler.Anfuehrung = true;
}

// Counts characters that are not blanks and stops at the third. Separators count as well: ";;" is
// short, ";;;" is already a record of empty fields.
bool Csvlauf::kurz(const QString& zeile) {
    qsizetype n = 0;
    for (QChar c : zeile)
        if (!c.isSpace() && ++n >= 3) return false;
    return true;
}

Satz Csvlauf::lesen() {
    Satz s;
    s.zeile = zeilen[pos].nummer;
    s.felder = teiler.Datensatz(zeilen, pos, s.offen);
    s.bisZeile = zeilen[pos - 1].nummer;
    return s;
}

// Short lines are skipped only between records. One inside a quoted field is consumed by lesen()
// and stays part of its field.
bool Csvlauf::naechsterSatz(Satz& satz) {
    while (!amEnde() && kurz(naechste().text)) ++pos;
    if (amEnde()) return false;
    satz = lesen();
    return true;
}

// Call it right after the header was read: pos then stands on the first data line, and the room
// reserved follows from the lines left. With an empty word list no amount column is set, and
// ProfiCashLesen and KopfwortLesen insert theirs later.
void Csvlauf::spaltenAnlegen(const QStringList& kopf, bool ohneLetztes, const QStringList& betragswoerter) {
    KontoauszugZustand& z = l.z;
    // The full count, also when the last caption is dropped, because anfuegen compares it with the
    // full field count of a record.
    kopffelder = kopf.size();
    const qsizetype n = ohneLetztes ? std::max<qsizetype>(0, kopf.size() - 1) : kopf.size();
    // With statement columns from 7 on, a header of six fields read without its last gives n = 5
    // and the last column 7 - 1 + 5 = 11.
    z.Importtabelle.ReDim(1, 0, 0, ErsteAuszugsspalte - 1 + long(n));
    // The minimum keeps the unsigned subtraction from wrapping should pos ever lie behind the end.
    const size_t rest = zeilen.size() - std::min(pos, zeilen.size());
    z.Importtabelle.ZeilenVorsehen(long(rest));
    z.Zeilen.reserve(rest);
    z.Auszugsspalten = kopf.mid(0, n);
    z.Betragsspalten.clear();
    for (qsizetype i = 0; i < n; ++i)
        for (const QString& w : betragswoerter)
            if (kopf[i].contains(w, Qt::CaseInsensitive)) z.Betragsspalten.insert(ErsteAuszugsspalte + long(i));
}

// Returns the table row that the date, text and amount setters need, so it comes before them. A
// cut record still gets its row, but the report then blocks the posting of the whole reading.
long Csvlauf::anfuegen(const Satz& s) {
    const long r = l.ZeileAnfuegen(s.felder, s.zeile);
    if (s.offen) {
        Lesebericht& b = l.z.Bericht;
        l.Markieren(r, QStringLiteral("Datei endet mitten in einem Feld in Anführungszeichen (ab Zeile %1)").arg(s.zeile));
        b.vorzeitig = true;
        b.abbruchVerhindertBuchen = true;
        b.endzeile = s.bisZeile;
        b.endgrund = QStringLiteral("Datei endet in Zeile %1 mitten in einem Feld in Anführungszeichen").arg(s.bisZeile);
    }
    // Example: under a header of six fields, an unquoted 12,50 splits in two and the record has
    // seven. Layouts that separate by ";" or tab alone skip this test.
    if (teiler.Trenner.contains(u',') && kopffelder > 0 && s.felder.size() > kopffelder)
        l.Markieren(r, QStringLiteral("Zeile %1 hat %2 Felder, die Kopfzeile %3").arg(s.zeile).arg(s.felder.size()).arg(kopffelder));
    return r;
}

// The text comes separately from the record because ProfiCashLesen may have put a sign before it;
// the record serves only to tell a missing field from an empty one.
void Csvlauf::betragSetzen(long r, const Satz& s, int nr, const QString& text) {
    if (nr > s.felder.size()) {
        l.Markieren(r, QStringLiteral("Betrag fehlt: Zeile %1 hat nur %2 Felder").arg(s.zeile).arg(s.felder.size()));
        return;
    }
    // With nr 0 the amount stays unset without a mark on the row; the callers that pass 0 have
    // already reported the header through kopfFehlt.
    if (nr > 0) l.BetragSetzen(r, text);
}

void Csvlauf::verwerfen(const Satz& s, const QString& grund) { l.z.Bericht.Verwerfen(s.zeile, grund); }

// Only notes the fault and does not stop the reading: callers with a header line go on, so the
// rows can still be seen. A second call replaces the reason of the first.
void Csvlauf::kopfFehlt(const QString& grund) {
    Lesebericht& b = l.z.Bericht;
    b.kopfNichtErkannt = true;
    b.kopfgrund = grund;
    b.abbruchVerhindertBuchen = true;
}

// One of the words is enough, in any case and anywhere in the title. A header too short for field
// nr yields an empty title and is reported like a wrong one.
void Csvlauf::betragsspaltePruefen(const Satz& kopf, int nr, const QStringList& woerter) {
    const QString titel = feld(kopf.felder, nr);
    for (const QString& w : woerter)
        if (titel.contains(w, Qt::CaseInsensitive)) return;
    kopfFehlt(QStringLiteral("Feld %1 der Zeile %2 ist nicht \"%3\"").arg(nr).arg(kopf.zeile).arg(woerter.join(QStringLiteral("\" oder \""))));
}

// Looks only at lines from pos on, so the record just read is not counted. Each line is split by
// itself, without joining quoted fields that run over several lines.
bool Csvlauf::spaeterMitFeldern(qsizetype felder) const {
    for (size_t i = pos; i < zeilen.size(); ++i)
        if (!kurz(zeilen[i].text) && teiler.Zerlegen(zeilen[i].text).size() >= felder) return true;
    return false;
}

// pos must already stand behind the line that ended the reading, otherwise that line is counted
// among the unread ones. Blank lines are left out of the count. Without buchungenFolgen the early
// end is reported but does not block the posting.
void Csvlauf::beenden(long zeile, const QString& grund, bool buchungenFolgen) {
    Lesebericht& b = l.z.Bericht;
    long rest = 0;
    for (size_t i = pos; i < zeilen.size(); ++i)
        if (!zeilen[i].text.trimmed().isEmpty()) ++rest;
    b.vorzeitig = true;
    b.endzeile = zeile;
    b.endgrund = QStringLiteral("Einlesen in Zeile %1 beendet: %2").arg(zeile).arg(grund);
    if (rest > 0) b.endgrund += QStringLiteral(", %1 weitere Zeilen nicht gelesen").arg(rest);
    if (buchungenFolgen) {
        b.endgrund += QStringLiteral(", darunter Buchungen");
        b.abbruchVerhindertBuchen = true;
    }
}

QString feld(const QStringList& f, int nr) { return nr >= 1 && nr <= f.size() ? f[nr - 1] : QString(); }

// Turns a table column into a field number: column 9 is field 9 - 7 + 1 = 3. Column 0 means that
// the header did not name the word.
QString spaltenfeld(const QStringList& f, int spalte) {
    return spalte > 0 ? feld(f, spalte - int(ErsteAuszugsspalte) + 1) : QString();
}

// The blank at the end lets callers chain several parts with + and get no double gaps where a part
// is missing.
QString teil(const QStringList& f, int spalte) {
    const QString t = spaltenfeld(f, spalte);
    return t.trimmed().isEmpty() ? QString() : t + u' ';
}

QString grossWort(const QString& wort) { return wort.trimmed().toUpper(); }

bool istDatum(const QString& text) {
    double d;
    return AuszugsdatumLesen(text, d);
}

// The amount is set to zero first, so an empty field returns true with 0 while unreadable text
// returns false. Callers that drop rows without an amount rely on this: text that cannot be read
// is kept as a row.
bool betragLesen(const QString& text, vb::Currency& betrag) {
    const QString t = text.trimmed();
    betrag = vb::Currency();
    return t.isEmpty() || vb::TextAlsCurrency(t, betrag);
}

}  // namespace auszugcsv

using namespace auszugcsv;

// Takes the fields by number, with the numbers shifted by what the header contains. Each record
// gets its row first, then date, text and amount, so an unreadable value leaves a marked row and
// not a gap.
void SparkassenLesen(Auszugsleser& l, const std::vector<dateien::Textzeile>& zeilen) {
    if (zeilen.empty()) return;
    Csvlauf lauf(l, zeilen);
    const Satz kopf = lauf.lesen();
    lauf.spaltenAnlegen(kopf.felder, false, {QStringLiteral("Betrag")});
    bool konto = false, mandat = false;
    for (const QString& f : kopf.felder) {
        konto = konto || f.contains(QStringLiteral("Auftragskonto"), Qt::CaseInsensitive);
        mandat = mandat || f.contains(QStringLiteral("Mandatsreferenz"), Qt::CaseInsensitive);
    }
    // A leading account column moves every field by one, and the longer layout with a mandate
    // reference has name and amount further back. With both, the name is field 11 + 1 = 12 and the
    // amount 14 + 1 = 15; with neither they are 5 and 8.
    const int s = konto ? 1 : 0;
    lauf.betragsspaltePruefen(kopf, (mandat ? 14 : 8) + s, {QStringLiteral("Betrag")});
    // Unlike naechsterSatz, this loop skips only blank lines; a line of one or two characters
    // still becomes a row.
    while (!lauf.amEnde()) {
        if (lauf.naechste().text.trimmed().isEmpty()) {
            ++lauf.pos;
            continue;
        }
        const Satz satz = lauf.lesen();
        const QStringList& f = satz.felder;
        const long r = lauf.anfuegen(satz);
        // The value date, or the booking day (dd.mm) in the year nearest it.
        const QString valuta = DatumKorrigieren(feld(f, 2 + s).trimmed());
        const QString tag = feld(f, 1 + s).trimmed();
        double bezug;
        // The short day is used only when booking dates are wanted and the value date can be read,
        // as it supplies the year. A day of 30.12 beside a value date in early January belongs to
        // the year before. In all other cases the value date itself is set.
        if (!l.valuta && tag.size() == 5 && vb::TextAlsDatum(valuta, bezug)) {
            bool monatOk = false, tagOk = false;
            const int monat = tag.mid(3, 2).toInt(&monatOk), t = tag.left(2).toInt(&tagOk);
            // Stays 0 when day or month is no number or the third character is no dot; the row is
            // then marked and gets no date here.
            const double d = monatOk && tagOk && tag[2] == u'.' ? TagNaheBezug(monat, t, bezug) : 0;
            if (d > 0) l.z.Importtabelle.SetValue(r, SpalteDatum, vb::Variant::Datum(d));
            else l.Markieren(r, QStringLiteral("Buchungstag \"%1\" nicht lesbar (Zeile %2)").arg(tag).arg(satz.zeile));
        } else {
            l.DatumSetzen(r, valuta);
        }
        const QString name = feld(f, (mandat ? 11 : 5) + s);
        const QString buchungstext = feld(f, 3 + s);
        QString t = (name.trimmed().isEmpty() ? QString() : name + u' ') + feld(f, 4 + s);
        Auszugsleser::TextBereinigen(t);
        // The booking text stands in only when name and purpose are both blank; the third argument
        // below carries it in either case.
        if (t.trimmed().isEmpty()) t = buchungstext;
        l.TextEintragen(r, t, t + u' ' + buchungstext);
        lauf.betragSetzen(r, satz, (mandat ? 14 : 8) + s);
    }
}

// Finds its columns by header words and stores their positions in the shared state z, where the
// row loop reads them back through spaltenfeld.
void ProfiCashLesen(Auszugsleser& l, const std::vector<dateien::Textzeile>& zeilen) {
    if (zeilen.empty()) return;
    KontoauszugZustand& z = l.z;
    Csvlauf lauf(l, zeilen);
    const Satz kopf = lauf.lesen();
    lauf.spaltenAnlegen(kopf.felder, false, {});
    // Saved because the chained assignment below clears this position too; it is the only one that
    // survives the reading of a new header.
    const int splitName = z.SpalteSplitName;
    // Positions left in z from before would point into the wrong columns if this header lacks a
    // word.
    z.SpalteBetrag = z.SpalteBuchungsdatum = z.SpalteValuta = z.SpalteText1 = z.SpalteText2 = z.SpalteText3 =
        z.SpalteText4 = z.SpalteSplitText = z.SpalteName = z.SpalteSplitName = 0;
    z.SpalteSplitName = splitName;
    // If a word appears twice, or both BUDAT and DATUM, the later field wins. The third field, i =
    // 2, becomes column 7 + 2 = 9.
    for (qsizetype i = 0; i < kopf.felder.size(); ++i) {
        const QString w = grossWort(kopf.felder[i]);
        const int spalte = int(ErsteAuszugsspalte + i);
        if (w == QStringLiteral("BETRAG")) z.SpalteBetrag = spalte;
        else if (w == QStringLiteral("BUTEXT")) z.SpalteText1 = spalte;
        else if (w == QStringLiteral("BUDAT") || w == QStringLiteral("DATUM")) z.SpalteBuchungsdatum = spalte;
        else if (w == QStringLiteral("VALDAT")) z.SpalteValuta = spalte;
        else if (w == QStringLiteral("NAME")) z.SpalteName = spalte;
        else if (w == QStringLiteral("ZWECK1")) z.SpalteText2 = spalte;
        else if (w == QStringLiteral("ZWECK2")) z.SpalteText3 = spalte;
        else if (w == QStringLiteral("ZWECK3")) z.SpalteText4 = spalte;
        else if (w == QStringLiteral("SH")) z.SpalteSplitText = spalte;
    }
    if (z.SpalteBetrag) z.Betragsspalten.insert(z.SpalteBetrag);
    if (!z.SpalteBetrag || !(z.SpalteBuchungsdatum || z.SpalteValuta))
        lauf.kopfFehlt(QStringLiteral("Zeile %1 nennt nicht BETRAG und BUDAT, DATUM oder VALDAT").arg(kopf.zeile));
    Satz satz;
    while (lauf.naechsterSatz(satz)) {
        // "-" in SH makes the amount negative, in its statement column too.
        QString betrag = spaltenfeld(satz.felder, z.SpalteBetrag);
        vb::Currency wert;
        // Only an amount above zero is turned, so "12,50" becomes "-12,50" while "-12,50" keeps
        // its single sign. Without an amount column the text is empty and reads as 0, so the index
        // below is never formed from column 0.
        if (z.SpalteSplitText && spaltenfeld(satz.felder, z.SpalteSplitText).trimmed() == QStringLiteral("-") &&
            betragLesen(betrag, wert) && wert > vb::Currency()) {
            betrag = u'-' + betrag.trimmed();
            satz.felder[z.SpalteBetrag - ErsteAuszugsspalte] = betrag;
        }
        const QStringList& f = satz.felder;
        // Comes after the sign was set, because the table row is filled from the fields of the
        // record.
        const long r = lauf.anfuegen(satz);
        l.DatumSetzen(r, spaltenfeld(f, l.valuta ? z.SpalteValuta : z.SpalteBuchungsdatum));
        QString t = teil(f, z.SpalteName) + teil(f, z.SpalteText2) + teil(f, z.SpalteText3) + teil(f, z.SpalteText4);
        Auszugsleser::TextBereinigen(t);
        const QString buchungstext = spaltenfeld(f, z.SpalteText1);
        if (t.trimmed().isEmpty()) t = buchungstext;
        l.TextEintragen(r, t, z.SpalteText1 ? t + u' ' + buchungstext : t);
        lauf.betragSetzen(r, satz, z.SpalteBetrag ? z.SpalteBetrag - int(ErsteAuszugsspalte) + 1 : 0, betrag);
    }
}

void ComdirectDkbLesen(Auszugsleser& l, const std::vector<dateien::Textzeile>& zeilen, bool dkb) {
    Csvlauf lauf(l, zeilen);
    // Has to be set before the header is read. For comdirect both characters separate, which also
    // switches on the field count check in anfuegen.
    lauf.teiler.Trenner = dkb ? QStringLiteral(";") : QStringLiteral(";,");
    const QString kopftext = QStringLiteral("Wertstellung");
    // Only the first header counts; a data line that mentions the word is data.
    while (!lauf.amEnde() && !lauf.naechste().text.contains(kopftext, Qt::CaseInsensitive)) ++lauf.pos;
    if (lauf.amEnde()) {
        lauf.kopfFehlt(QStringLiteral("keine Zeile mit \"%1\"").arg(kopftext));
        return;
    }
    const Satz kopf = lauf.lesen();
    const QString betragswort = dkb ? QStringLiteral("Betrag") : QStringLiteral("Umsatz");
    lauf.spaltenAnlegen(kopf.felder, true, {betragswort});
    lauf.betragsspaltePruefen(kopf, dkb ? 8 : 5, {betragswort});
    Satz satz;
    while (lauf.naechsterSatz(satz)) {
        const QStringList& f = satz.felder;
        // A short record is taken as the end of the bookings. It blocks the posting if it starts
        // with a date or if a later line still has five fields; a plain footer line does neither.
        if (f.size() < 5) {
            // a cut booking, or bookings after it, would go missing
            lauf.beenden(satz.zeile, QStringLiteral("weniger als fünf Felder"), istDatum(feld(f, 1)) || lauf.spaeterMitFeldern(5));
            return;
        }
        vb::Currency wert;
        // An empty amount reads as 0 and is dropped too, as is a record that ends before field 8.
        // An unreadable amount makes betragLesen false and the row is kept.
        if (dkb && betragLesen(feld(f, 8), wert) && wert == vb::Currency()) {
            lauf.verwerfen(satz, QStringLiteral("ohne Betrag"));
            continue;
        }
        const long r = lauf.anfuegen(satz);
        l.DatumSetzen(r, feld(f, l.valuta ? 2 : 1));
        if (dkb) {
            QString t = feld(f, 5) + u' ' + feld(f, 4);
            Auszugsleser::TextBereinigen(t);
            l.TextEintragen(r, t, t + u' ' + feld(f, 3));
            lauf.betragSetzen(r, satz, 8);
            continue;
        }
        QString s = feld(f, 4);
        Auszugsleser::TextBereinigen(s);
        QString t = s;
        const qsizetype p = s.indexOf(QStringLiteral("Buchungstext:"), 0, Qt::CaseInsensitive);
        // 13 is the length of "Buchungstext:". From "Auftraggeber: Muster Buchungstext: Miete
        // End-to-End-Ref.: 77" the text " Miete " remains. The payee is searched in s and not in
        // t, as it may stand before the booking text, and is appended after the cut so that
        // truncate cannot remove it.
        if (p >= 0) {
            t = s.mid(p + 13);
            const QString empfaenger = QStringLiteral("Empfänger:");
            const qsizetype e = s.indexOf(empfaenger, 0, Qt::CaseInsensitive);
            const qsizetype ref = t.indexOf(QStringLiteral("End-to-End-Ref.:"), 0, Qt::CaseInsensitive);
            if (ref >= 0) t.truncate(ref);
            if (e >= 0) t += s.mid(e + empfaenger.size());
        }
        l.TextEintragen(r, t, s);
        lauf.betragSetzen(r, satz, 5);
    }
}
