/*
 * Pulls rows one at a time from a callback and writes them as delimited text, workbook or HTML
 * table. Text values are put on one line, quoted where needed and encoded line by line; workbook
 * values become typed cells; HTML values are escaped. Each target is opened before the first row
 * is fetched and takes effect only through abschliessen. The text export also rebuilds its section
 * of "Schema.ini" and completes that file after the data file.
 */
#include "platform/report/Tabellenexport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/dao/JetTypen.h"
#include "platform/report/Exportziel.h"
#include "platform/report/Wert.h"
#include "platform/report/XlsxAusgabe.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace report {

namespace {

QString einzeilig(QString t) {
    // CRLF stands first in the alternation, so the pair gives one blank: "a\r\nb" becomes "a b".
    // With CR first it would give two.
    static const QRegularExpression umbruch(QStringLiteral("\r\n|\r|\n"));
    return t.replace(umbruch, QStringLiteral(" "));
}

// Null and Empty end as an empty field here and do not reach CStr.
QString zelltext(const vb::Variant& w) { return w.istNull() || w.istEmpty() ? QString() : einzeilig(vb::CStr(w)); }

QString feld(const QString& t, const QString& trenner, bool anfuehrung) {
    // With separator ";" the value a;b is quoted, and 5"x becomes "5""x". The size test is needed
    // because every text contains an empty separator. Line breaks are not looked for: the callers
    // have already replaced them.
    if (!anfuehrung && !t.contains(u'"') && !(trenner.size() && t.contains(trenner))) return t;
    return u'"' + QString(t).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// The line in code page 1252; what it cannot hold becomes "?" and is counted.
QByteArray kodiert(const QString& zeile, long& ersetzt) {
    const QByteArray b = vb::Cp1252Kodieren(zeile, '?');
    ersetzt += long(b.count('?')) - long(zeile.count(u'?'));
    return b;
}

// Writes header and rows for both text writers, but neither completes nor discards the target;
// that is left to the caller. On false, fehler holds the text to show.
bool zeilenSchreiben(Zieldatei& z, const std::vector<Tabellenspalte>& spalten, const Tabellenzeilen& zeilen,
                     const Textformat& f, long& ersetzt, QString& fehler) {
    QStringList teile;
    if (f.kopfzeile) {
        for (const Tabellenspalte& s : spalten) teile << feld(einzeilig(s.name), f.trenner, f.anfuehrung);
        z.schreiben(kodiert(teile.join(f.trenner) + QStringLiteral("\r\n"), ersetzt));
    }
    std::vector<vb::Variant> werte;
    try {
        while (zeilen(werte)) {
            teile.clear();
            // The columns set the width of the line: a row with fewer values is filled up with
            // empty fields, and surplus values are ignored.
            for (size_t i = 0; i < spalten.size(); ++i)
                teile << feld(i < werte.size() ? zelltext(werte[i]) : QString(), f.trenner, f.anfuehrung);
            z.schreiben(kodiert(teile.join(f.trenner) + QStringLiteral("\r\n"), ersetzt));
            // A write error only stops fetching rows. The result is still true, so the caller goes
            // on to abschliessen, whose result then counts.
            if (z.fehlerhaft()) break;
        }
    } catch (const vb::Fehler& e) {
        fehler = e.Beschreibung();
        return false;
    } catch (...) {
        fehler = QStringLiteral("Die Daten konnten nicht gelesen werden.");
        return false;
    }
    return true;
}

// Line breaks as one LF: a spreadsheet cell and an HTML line know no CR.
QString zeilenumbruchLf(QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'); }

// The order matters: CRLF is first reduced to LF so that it gives one <br>, and the tags are
// inserted after escaping, which would otherwise turn them into visible text.
QString html(const QString& t) { return zeilenumbruchLf(t).toHtmlEscaped().replace(QStringLiteral("\n"), QStringLiteral("<br>")); }

// Chooses the cell type by the column's DAO type. A value whose conversion throws is not lost and
// does not end the export: it falls through to the text cell at the end, like the types not
// listed.
Wert zellwert(const vb::Variant& v, int daoTyp) {
    if (v.istNull() || v.istEmpty()) return Wert();
    try {
        switch (daoTyp) {
        case dao::dbBoolean: return Wert::wahrheit(vb::CBool(v));
        case dao::dbByte:
        case dao::dbInteger:
        case dao::dbLong:
        case dao::dbCurrency:
        case dao::dbSingle:
        case dao::dbDouble: return Wert::zahl(vb::CCur(v));
        case dao::dbDate: return Wert::datum(vb::CDate(v));
        default: break;
        }
    } catch (...) {
    }
    return Wert::text(zeilenumbruchLf(vb::CStr(v)));
}



}  // namespace

bool TextTabelleSchreiben(const QString& datei, const std::vector<Tabellenspalte>& spalten, const Tabellenzeilen& zeilen,
                          const Textformat& format, long& ersetzt, QString& fehler) {
    ersetzt = 0;
    Zieldatei z(datei);
    if (!z.oeffnen(fehler)) return false;
    // After a failed row source the partly written target is discarded before returning;
    // abschliessen is reached only when all rows were fetched or writing stopped.
    if (!zeilenSchreiben(z, spalten, zeilen, format, ersetzt, fehler)) {
        z.verwerfen();
        return false;
    }
    return z.abschliessen(fehler);
}

// Copies the lines and uses unserer to remember whether the current section is ours; a header line
// switches it. For "[a.txt]", "X", "[b.txt]", "Y" and the name "A.TXT" the result is "[A.TXT]",
// the new lines, "[b.txt]", "Y": case is ignored when comparing, and the new spelling is written.
QString SchemaAbschnittErsetzen(const QString& schema, const QString& dateiname, const QStringList& zeilen) {
    const QStringList alt = schema.split(QRegularExpression(QStringLiteral("\r\n|\n")));
    QStringList neu;
    bool unserer = false, ersetzt = false;
    const QString kopf = u'[' + dateiname + u']';
    for (const QString& z : alt) {
        const QString t = z.trimmed();
        if (t.startsWith(u'[') && t.endsWith(u']')) {
            unserer = t.compare(kopf, Qt::CaseInsensitive) == 0;
            // Only the first matching section is replaced in place; a repeated one is dropped with
            // its lines.
            if (unserer && !ersetzt) {
                neu << kopf << zeilen;
                ersetzt = true;
            }
            if (unserer) continue;
        }
        if (!unserer) neu << z;
    }
    while (!neu.isEmpty() && neu.back().trimmed().isEmpty()) neu.removeLast();
    // An empty schema splits into one empty line, which the loop above removes, so the result is
    // then just the new section.
    if (!ersetzt) neu << kopf << zeilen;
    return neu.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool TabelleExportieren(Tabellenart format, const QString& datei, const std::vector<Tabellenspalte>& spalten,
                        const Tabellenzeilen& zeilen, long& ersetzt, QString& fehler) {
    ersetzt = 0;
    if (format == Tabellenart::Xlsx) {
        XlsxSchreiber x(datei);
        if (!x.oeffnen(QStringLiteral("Export"), fehler)) return false;
        std::vector<XlsxSchreiber::Spalte> kopf;
        for (const Tabellenspalte& s : spalten) {
            QString maske = s.maske;
            if (maske.isEmpty() && s.daoTyp == dao::dbDate) maske = QStringLiteral("dd.mm.yyyy");
            if (maske.isEmpty() && s.daoTyp == dao::dbCurrency) maske = QStringLiteral("#,##0.00");
            kopf.push_back({s.name, maske});
        }
        if (!x.kopf(kopf, fehler)) return false;
        std::vector<vb::Variant> werte;
        // One cell per column, reused for each row; every element is overwritten, so no value of
        // the previous row stays behind.
        std::vector<Wert> zelle(spalten.size());
        try {
            while (zeilen(werte)) {
                for (size_t i = 0; i < spalten.size(); ++i) zelle[i] = zellwert(i < werte.size() ? werte[i] : vb::Variant(), spalten[i].daoTyp);
                if (!x.zeile(zelle, fehler)) return false;
            }
        } catch (const vb::Fehler& e) {
            x.verwerfen();
            fehler = e.Beschreibung();
            return false;
        }
        return x.abschliessen(fehler);
    }
    Zieldatei z(datei);
    if (!z.oeffnen(fehler)) return false;
    if (format == Tabellenart::Text) {
        Textformat f;
        // Comma and header line must agree with "Format=CSVDelimited" and "ColNameHeader=True" in
        // the section written below.
        f.trenner = QStringLiteral(",");
        if (!zeilenSchreiben(z, spalten, zeilen, f, ersetzt, fehler)) {
            z.verwerfen();
            return false;
        }
        // The section of our file in the folder's "Schema.ini", the others kept.
        const QString schemaPfad = QFileInfo(datei).absolutePath() + QStringLiteral("/Schema.ini");
        QString alt;
        QFile sf(schemaPfad);
        if (sf.exists()) {
            if (!sf.open(QIODevice::ReadOnly)) {
                z.verwerfen();
                fehler = QStringLiteral("Die Datei \"Schema.ini\" kann nicht gelesen werden.");
                return false;
            }
            alt = QString::fromLatin1(sf.readAll());
            sf.close();
        }
        QStringList abschnitt = {QStringLiteral("ColNameHeader=True"), QStringLiteral("CharacterSet=ANSI"),
                                 QStringLiteral("Format=CSVDelimited")};
        for (size_t i = 0; i < spalten.size(); ++i) {
            const int t = spalten[i].daoTyp;
            const char* typ = t == dao::dbBoolean ? "Bit" : t == dao::dbDate ? "DateTime" : t == dao::dbCurrency ? "Currency"
                            : (t == dao::dbInteger || t == dao::dbLong || t == dao::dbByte) ? "Long"
                            : (t == dao::dbSingle || t == dao::dbDouble) ? "Double" : "Text";
            // Name and type are inserted by one arg call, so a "%3" inside a column name stays as
            // it is. A date column "Datum" in third place gives Col3="Datum" DateTime.
            abschnitt << QStringLiteral("Col%1=\"%2\" %3").arg(i + 1).arg(spalten[i].name, QString::fromLatin1(typ));
        }
        Zieldatei schema(schemaPfad);
        if (!schema.oeffnen(fehler)) {
            z.verwerfen();
            return false;
        }
        // A count of its own: characters replaced in "Schema.ini" do not enter the caller's
        // ersetzt, which covers the data file.
        long n = 0;
        schema.schreiben(kodiert(SchemaAbschnittErsetzen(alt, QFileInfo(datei).fileName(), abschnitt), n));
        // The data file goes first. If it cannot be completed, the new section is discarded too,
        // so "Schema.ini" does not describe a file that was not written.
        if (!z.abschliessen(fehler)) {
            schema.verwerfen();
            return false;
        }
        return schema.abschliessen(fehler);
    }
    // HTML
    QString kopf = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>") + html(QFileInfo(datei).fileName()) +
                   QStringLiteral("</title></head>\n<body>\n<table border=\"1\">\n<tr>");
    for (const Tabellenspalte& s : spalten) kopf += QStringLiteral("<th>") + html(s.name) + QStringLiteral("</th>");
    z.schreiben((kopf + QStringLiteral("</tr>\n")).toUtf8());
    std::vector<vb::Variant> werte;
    try {
        while (zeilen(werte)) {
            QString t = QStringLiteral("<tr>");
            for (size_t i = 0; i < spalten.size(); ++i) {
                // The conditional gives a temporary, which the reference keeps alive until the end
                // of the loop body.
                const vb::Variant& w = i < werte.size() ? werte[i] : vb::Variant();
                t += QStringLiteral("<td>") + html(w.istNull() || w.istEmpty() ? QString() : vb::CStr(w)) + QStringLiteral("</td>");
            }
            z.schreiben((t + QStringLiteral("</tr>\n")).toUtf8());
        }
    } catch (const vb::Fehler& e) {
        z.verwerfen();
        fehler = e.Beschreibung();
        return false;
    }
    z.schreiben(QByteArray("</table>\n</body></html>\n"));
    return z.abschliessen(fehler);
}

}  // namespace report
