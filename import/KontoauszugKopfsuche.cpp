// The layouts that look for their header anywhere in the file and take the
// fields by their number: 10 ING-DiBa, 7 Postbank CSV and 8 Netbank, 1
// Postbank TXT. Only the first header counts; the first line is looked at too.

#include "core/Hilfsfunktionen.h"
#include "import/ImportKontoauszug.h"
#include "import/KontoauszugCsv.h"

using namespace auszugcsv;

namespace {

// Pairs of blanks closed up until none is left, the ends trimmed.
QString zusammenziehen(QString t) {
    TextErsetzenAb(QStringLiteral("  "), QStringLiteral(" "), t, 0, true);
    return t.trimmed();
}

}  // namespace

// Runs in two phases over the same loop: lines are passed over until one contains the header text,
// then each record becomes a row. The search looks at the raw line, which is why the texts for ING
// and Postbank TXT contain quotes or a tab.
void KopfsucheLesen(Auszugsleser& l, const std::vector<dateien::Textzeile>& zeilen, int format) {
    KontoauszugZustand& z = l.z;
    const bool ing = format == 10, txt = format == 1, netbank = format == 8;
    // True for Netbank as well, which shares the cleaning of the fields. In the branches on the
    // format below, netbank must therefore be tested before postbankCsv.
    const bool postbankCsv = format == 7 || netbank;
    Csvlauf lauf(l, zeilen);
    QString kopftext = QStringLiteral("Wertstellung");
    if (ing) kopftext = QStringLiteral("\"Buchung\";\"Valuta\"");
    if (txt) kopftext = QStringLiteral("Datum\tWertstellung");
    if (txt) {
        lauf.teiler.Trenner = QStringLiteral("\t");
        lauf.teiler.Anfuehrung = false;
        lauf.teiler.AnfuehrungEntfernen = true;
    } else {
        lauf.teiler.Trenner = QStringLiteral(",;");
    }
    const QString nochNicht = QStringLiteral("noch nicht ausgeführte Umsätze");
    // The columns whose fields have their blanks closed up.
    std::vector<bool> zusammen;
    bool kopf = false;
    // The Postbank layouts carry the balance after each row in field 8.
    bool saldenspalte = false;
    std::vector<Saldostand> salden;
    while (!lauf.amEnde()) {
        const dateien::Textzeile& zeile = lauf.naechste();
        // Tested before the header, so it also ends a file whose header never came. pos moves on
        // first so that this line is not counted as unread, and the lines after it, not yet
        // executed, do not block the posting.
        if (netbank && zeile.text.contains(nochNicht, Qt::CaseInsensitive)) {
            ++lauf.pos;
            lauf.beenden(zeile.nummer, QStringLiteral("\"%1\"").arg(nochNicht), false);
            break;
        }
        if (!kopf) {
            if (!zeile.text.contains(kopftext, Qt::CaseInsensitive)) {
                ++lauf.pos;
                continue;
            }
            const Satz kopfsatz = lauf.lesen();
            const QStringList& felder = kopfsatz.felder;
            QStringList betragswoerter{QStringLiteral("Betrag")};
            if (netbank) betragswoerter << QStringLiteral("Umsatz");
            lauf.spaltenAnlegen(felder, ing, betragswoerter);
            lauf.betragsspaltePruefen(kopfsatz, ing ? 6 : netbank ? 4 : 7, betragswoerter);
            // Holds only for formats 1 and 7, and only if the header really names a balance in
            // field 8.
            saldenspalte = (txt || (postbankCsv && !netbank)) && feld(felder, 8).contains(QStringLiteral("Saldo"), Qt::CaseInsensitive);
            const QString wort = txt ? QStringLiteral("Verwendung") : QStringLiteral("details");
            // One entry for each statement column, in the order of the fields. A record may have
            // more fields than that, as ING drops the last caption, hence the bounds test in the
            // loop below.
            for (const QString& f : z.Auszugsspalten) zusammen.push_back((txt || postbankCsv) && f.contains(wort, Qt::CaseInsensitive));
            kopf = true;
            continue;
        }
        if (Csvlauf::kurz(zeile.text)) {
            ++lauf.pos;
            continue;
        }
        Satz satz = lauf.lesen();
        QStringList& f = satz.felder;
        // The fields are cleaned before anfuegen, because the row is filled from them and the
        // date, text, amount and balance below are read from them too.
        for (qsizetype i = 0; i < f.size(); ++i) {
            if (postbankCsv) {
                // U+00A4 is the euro sign of ISO-8859-15 read as Windows-1252
                f[i].remove(QChar(0x00A4));
                f[i].remove(QChar(0x20AC));
                f[i].replace(QStringLiteral("\r\n"), QStringLiteral(" "));  // physical lines joined by a blank
            }
            if (size_t(i) < zusammen.size() && zusammen[size_t(i)]) f[i] = zusammenziehen(f[i]);
        }
        const long r = lauf.anfuegen(satz);
        // A row without a readable balance ends the check: the chain has a gap.
        auto saldoMerken = [&](long zeile, const Satz& sz) {
            if (!saldenspalte) return;
            vb::Currency saldo;
            const QString text = feld(sz.felder, 8).trimmed();
            if (text.isEmpty() || !betragLesen(text, saldo)) {
                saldenspalte = false;
                return;
            }
            salden.push_back({zeile, sz.zeile, saldo});
        };
        l.DatumSetzen(r, feld(f, l.valuta ? 2 : 1));
        QString t;
        if (ing) {
            t = feld(f, 5) + u' ' + feld(f, 3) + u' ' + feld(f, 4);
            Auszugsleser::TextBereinigen(t, 2);
            l.TextEintragen(r, t, t);
            lauf.betragSetzen(r, satz, 6);
        } else if (netbank) {
            t = feld(f, 3).trimmed();
            // Removing the words can leave two blanks side by side, so the blanks are closed up
            // only after this loop.
            for (const char* wort : {"SEPA-ÜBERWEISUNG", "SEPA-BASISLASTSCHRIFT", "SVWZ+", "SV WZ+"})
                TextErsetzenAb(QString::fromUtf8(wort), QString(), t, 0, true);
            TextErsetzenAb(QStringLiteral("  "), QStringLiteral(" "), t, 0, true);
            l.TextEintragen(r, t, t);
            lauf.betragSetzen(r, satz, 4);
        } else if (postbankCsv) {
            vb::Currency wert;
            QString name;
            // The sign chooses the other party: an amount of 50,00 takes field 5, one of -20,00
            // takes field 6. With zero or an unreadable amount no name is chosen, and a text still
            // blank then falls back on fields 5 and 4.
            if (betragLesen(feld(f, 7), wert) && wert != vb::Currency()) name = feld(f, wert > vb::Currency() ? 5 : 6);
            t = (name.trimmed().isEmpty() ? QString() : name + u' ') + feld(f, 4);
            Auszugsleser::TextBereinigen(t);
            if (t.trimmed().isEmpty()) t = feld(f, 5) + u' ' + feld(f, 4);
            l.TextEintragen(r, t, t + u' ' + feld(f, 3));
            lauf.betragSetzen(r, satz, 7);
            saldoMerken(r, satz);
        } else {
            // The TXT layout takes the name from field 5 whatever the sign of the amount.
            const QString name = feld(f, 5);
            t = (name.trimmed().isEmpty() ? QString() : name + u' ') + feld(f, 4);
            Auszugsleser::TextBereinigen(t);
            if (t.trimmed().isEmpty()) t = feld(f, 3);
            l.TextEintragen(r, t, t + u' ' + feld(f, 3));
            lauf.betragSetzen(r, satz, 7);
            saldoMerken(r, satz);
        }
    }
    // Needs the balances of all rows and so runs after the loop, also when the reading ended
    // early.
    if (saldenspalte) SaldenspalteAbgleichen(l, salden);
    // Reached with an empty file too, as the loop then never runs. The tab in the header text is
    // replaced by a visible word for the message.
    if (!kopf) lauf.kopfFehlt(QStringLiteral("keine Zeile mit \"%1\"").arg(QString(kopftext).replace(u'\t', QStringLiteral("<Tab>"))));
}
