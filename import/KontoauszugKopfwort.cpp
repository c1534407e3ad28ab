// The layouts that find their fields by the words of the first line:
// 11 Fidor, 5 Ostsächsische Sparkasse, 4 T-Online Banking, 2 and 13
// Starmoney / Volks- und Raiffeisenbanken. A header word counts only when it
// is the whole field.

#include <vector>

#include "import/ImportKontoauszug.h"
#include "import/KontoauszugCsv.h"

using namespace auszugcsv;

namespace {

enum class Kopfwortformat { Fidor, Ostsaechsisch, TOnline, Starmoney };

// Ties a position in KontoauszugZustand to the header words that set it, through a pointer to
// member, so one loop serves all layouts. The words must be in capitals, because the header field
// is put in capitals and compared as a whole.
struct Spaltenwoerter {
    int KontoauszugZustand::*position;
    std::vector<const char*> woerter;
};

// The first entry must be the amount and the second the booking date: KopfwortLesen takes these
// two by index for its message about a missing header word. The entries after them may stand in
// any order.
std::vector<Spaltenwoerter> woerterVon(Kopfwortformat f) {
    using Z = KontoauszugZustand;
    switch (f) {
    case Kopfwortformat::Fidor:
        return {{&Z::SpalteBetrag, {"WERT"}},
                {&Z::SpalteBuchungsdatum, {"DATUM"}},
                {&Z::SpalteText1, {"BESCHREIBUNG"}},
                {&Z::SpalteText2, {"BESCHREIBUNG2"}}};
    case Kopfwortformat::Ostsaechsisch:
        return {{&Z::SpalteBetrag, {"BETRAG"}},
                {&Z::SpalteBuchungsdatum, {"BUCHUNGSDATUM"}},
                {&Z::SpalteValuta, {"VALUTA"}},
                {&Z::SpalteText1, {"EMPFÄNGERNAME1"}},
                {&Z::SpalteText2, {"VERWENDUNGSZWECK 1"}},
                {&Z::SpalteText3, {"VERWENDUNGSZWECK 2"}},
                {&Z::SpalteText4, {"VERWENDUNGSZWECK 3"}}};
    case Kopfwortformat::TOnline:
        return {{&Z::SpalteBetrag, {"BETRAG"}},
                {&Z::SpalteBuchungsdatum, {"BUCHUNGSDATUM", "DATUM"}},
                {&Z::SpalteValuta, {"WERTSTELLUNGSDATUM", "VALUTA"}},
                {&Z::SpalteText1, {"VERWENDUNGSZWECK"}},
                {&Z::SpalteText2, {"EMPFÄNGER"}}};
    // Leaves the switch for the list below, so that the function returns a list on every path.
    case Kopfwortformat::Starmoney:
        break;
    }
    return {{&Z::SpalteBetrag, {"BETRAG"}},
            {&Z::SpalteBuchungsdatum, {"BUCHUNGSTAG", "BUCHUNGSDATUM"}},
            {&Z::SpalteValuta, {"WERTSTELLUNGSTAG", "WERTSTELLUNG", "VALUTADATUM"}},
            {&Z::SpalteText1, {"BUCHUNGSTEXT"}},
            {&Z::SpalteText2, {"VERWENDUNGSZWECKZEILE 1", "VWZ1", "UMSATZZEILE 1"}},
            {&Z::SpalteText3, {"VERWENDUNGSZWECKZEILE 2", "VWZ2", "UMSATZZEILE 2"}},
            {&Z::SpalteText4, {"VERWENDUNGSZWECKZEILE 3", "VWZ3", "UMSATZZEILE 3"}},
            {&Z::SpalteName,
             {"EMPFÄNGER/ABSENDER - NAME", "BEGÜNSTIGTER/ABSENDER - NAME", "AUFTRAGGEBER/EMPFÄNGER", "AUFTRAGGEBER"}},
            {&Z::SpalteSplitText, {"SPLITBUCHUNG - VERWENDUNGSZWECKZEILE 1"}},
            {&Z::SpalteSplitName, {"SPLITBUCHUNG - AUFTRAGGEBER / NAME"}}};
}

// Formats 2 and 13 have no case of their own and arrive at Starmoney through the default, as any
// other number would.
Kopfwortformat formatVon(int index) {
    switch (index) {
    case 11: return Kopfwortformat::Fidor;
    case 5: return Kopfwortformat::Ostsaechsisch;
    case 4: return Kopfwortformat::TOnline;
    default: return Kopfwortformat::Starmoney;
    }
}

// The text behind the first occurrence of the word, without regard to case.
QString hinter(const QString& text, const QString& wort) {
    // A text without the word comes back whole. Otherwise the blank after the word is kept, so
    // "Überweisung: Miete" gives " Miete" and the caller trims it.
    const qsizetype p = text.indexOf(wort, 0, Qt::CaseInsensitive);
    return p < 0 ? text : text.mid(p + wort.size());
}

}  // namespace

// Reads the header from the first line, stores the column positions in z and then builds date,
// text and amount of each record from them. A header that lacks a needed word is reported, but the
// rows are still read.
void KopfwortLesen(Auszugsleser& l, const std::vector<dateien::Textzeile>& zeilen, int index) {
    if (zeilen.empty()) return;
    KontoauszugZustand& z = l.z;
    const Kopfwortformat format = formatVon(index);
    Csvlauf lauf(l, zeilen);
    const Satz kopf = lauf.lesen();
    lauf.spaltenAnlegen(kopf.felder, false, {});
    // Clears every position, the split name included. What the header does not name stays 0, and
    // spaltenfeld then gives an empty text.
    z.SpalteBetrag = z.SpalteBuchungsdatum = z.SpalteValuta = z.SpalteText1 = z.SpalteText2 = z.SpalteText3 =
        z.SpalteText4 = z.SpalteSplitText = z.SpalteName = z.SpalteSplitName = 0;
    const std::vector<Spaltenwoerter> woerter = woerterVon(format);
    // In a header "Buchungstag;Betrag" the second field, i = 1, sets SpalteBetrag to 7 + 1 = 8.
    for (qsizetype i = 0; i < kopf.felder.size(); ++i) {
        const QString w = grossWort(kopf.felder[i]);
        for (const Spaltenwoerter& s : woerter)
            for (const char* wort : s.woerter)
                if (w == QString::fromUtf8(wort)) z.*s.position = int(ErsteAuszugsspalte + i);  // the later field wins
    }
    // spaltenAnlegen was given no amount words, so the column found by the exact word is added
    // here.
    if (z.SpalteBetrag) z.Betragsspalten.insert(z.SpalteBetrag);
    // A missing value date column is not reported; only the amount and the booking date are
    // required.
    if (!z.SpalteBetrag || !z.SpalteBuchungsdatum) {
        const Spaltenwoerter& b = woerter[0];
        const Spaltenwoerter& d = woerter[1];
        QStringList namen;
        for (const Spaltenwoerter* s : {&b, &d}) {
            QStringList w;
            for (const char* wort : s->woerter) w << QStringLiteral("\"%1\"").arg(QString::fromUtf8(wort));
            namen << w.join(QStringLiteral(" oder "));
        }
        lauf.kopfFehlt(QStringLiteral("Zeile %1 nennt nicht %2 und %3").arg(kopf.zeile).arg(namen[0], namen[1]));
    }
    Satz satz;
    while (lauf.naechsterSatz(satz)) {
        const QStringList& f = satz.felder;
        const QString buchungsdatum = spaltenfeld(f, z.SpalteBuchungsdatum);
        // These two layouts drop records without a readable booking date before a row is made, and
        // report them. The booking date decides this even when value dates are wanted.
        if ((format == Kopfwortformat::Fidor || format == Kopfwortformat::Ostsaechsisch) && !istDatum(buchungsdatum)) {
            lauf.verwerfen(satz, QStringLiteral("ohne gültiges Datum"));
            continue;
        }
        const QString betrag = spaltenfeld(f, z.SpalteBetrag);
        vb::Currency wert;
        // A blank amount reads as 0 and drops the record as well. Text that is no number makes
        // betragLesen false, so that record stays as a row.
        if (format == Kopfwortformat::Starmoney && betragLesen(betrag, wert) && wert == vb::Currency()) {
            lauf.verwerfen(satz, QStringLiteral("ohne Betrag"));
            continue;
        }
        const long r = lauf.anfuegen(satz);
        // The Fidor word list has no value date, so its booking date is used whatever the reader
        // asks for.
        const bool valuta = l.valuta && format != Kopfwortformat::Fidor;
        l.DatumSetzen(r, valuta ? spaltenfeld(f, z.SpalteValuta) : buchungsdatum);
        QString t;
        QString such;
        switch (format) {
        case Kopfwortformat::Fidor: {
            // Trimmed before and after: the label is removed if present, and the blank behind it
            // must not reach the joined text.
            const QString t1 = hinter(spaltenfeld(f, z.SpalteText1).trimmed(), QStringLiteral("Überweisung:"));
            const QString t2 = hinter(spaltenfeld(f, z.SpalteText2).trimmed(), QStringLiteral("Empfänger:"));
            t = t1.trimmed() + u' ' + t2.trimmed();
            Auszugsleser::TextBereinigen(t, 2);
            such = t;
            break;
        }
        case Kopfwortformat::Ostsaechsisch:
            t = teil(f, z.SpalteText1) + teil(f, z.SpalteText2) + teil(f, z.SpalteText3) + teil(f, z.SpalteText4);
            Auszugsleser::TextBereinigen(t);
            such = t;
            break;
        case Kopfwortformat::TOnline:
            t = teil(f, z.SpalteText1) + teil(f, z.SpalteText2);
            Auszugsleser::TextBereinigen(t);
            such = t;
            break;
        case Kopfwortformat::Starmoney: {
            const QString split = spaltenfeld(f, z.SpalteSplitText);
            // A filled split text replaces name and purpose altogether, with the split name before
            // it. If it is blank or the header has no such column, the usual fields are joined.
            if (z.SpalteSplitText && !split.trimmed().isEmpty())
                t = teil(f, z.SpalteSplitName) + split;
            else
                t = teil(f, z.SpalteName) + teil(f, z.SpalteText2) + teil(f, z.SpalteText3) + teil(f, z.SpalteText4);
            Auszugsleser::TextBereinigen(t);
            const QString buchungstext = spaltenfeld(f, z.SpalteText1);
            if (t.trimmed().isEmpty()) t = buchungstext;
            // The booking text is added for the third argument only if the header named its
            // column; otherwise a stray blank would be appended.
            such = z.SpalteText1 ? t + u' ' + buchungstext : t;
            break;
        }
        }
        l.TextEintragen(r, t, such);
        // Turns the column back into a field number, column 8 into 8 - 7 + 1 = 2. Without an
        // amount column 0 is passed and the amount stays unset; the header was already reported
        // above.
        lauf.betragSetzen(r, satz, z.SpalteBetrag ? z.SpalteBetrag - int(ErsteAuszugsspalte) + 1 : 0, betrag);
    }
}
