/*
 * Writes report rows into an xlsx workbook through libxlsxwriter. XlsxSchreiber owns the workbook,
 * fills cells of the current row and turns values and masks into typed cells with spreadsheet
 * formats; the workbook is built under a temporary name and closed before the file is completed.
 * XlsxAusgabe feeds it from finished pages: for projektart 2 from the table rows attached to the
 * page, otherwise from the text objects, one row per record. Rows go out strictly from top to
 * bottom, so a row must be complete before zeileBeenden. An export that is not brought to
 * abschliessen is discarded.
 */
#include "platform/report/XlsxAusgabe.h"

#include <xlsxwriter.h>

#include <QFileInfo>
#include <cerrno>
#include <cmath>

#include "platform/report/Exportinhalt.h"
#include "platform/report/Seite.h"
#include "platform/report/Zahlmaske.h"
#include "platform/vb/Datum.h"

namespace report {

namespace {
// Limits of the xlsx format for one sheet and for the text of one cell.
constexpr int MaxZeilen = 1048576;
constexpr int MaxSpalten = 16384;
constexpr int MaxZellentext = 32767;

QString U(const char* s) { return QString::fromUtf8(s); }

// A digit placeholder settles it as a number mask, whatever letters stand beside it: "0 Stk" is no
// date although it contains an s, while "hh:nn" is one.
bool istDatumsmaske(const QString& m) {
    bool zeichen = false;
    for (QChar c : m) {
        const char16_t u = c.toLower().unicode();
        if (u == '#' || u == '0') return false;
        if (u == 'd' || u == 'm' || u == 'y' || u == 'h' || u == 'n' || u == 's') zeichen = true;
    }
    return zeichen;
}
}  // namespace

// Translates a VB mask into a spreadsheet format; an empty result means no number format. The
// named formats must be tested first, because "standard" or "fixed" contain letters that
// istDatumsmaske would take for a date.
QString Tabellenformat(const QString& vbMaske, Wert::Typ typ) {
    const QString m = vbMaske.trimmed();
    if (m.isEmpty()) return typ == Wert::Typ::Datum ? U("dd.mm.yyyy") : QString();
    const QString klein = m.toLower();
    if (klein == QLatin1String("standard")) return U("#,##0.00");
    if (klein == QLatin1String("fixed")) return U("0.00");
    if (klein == QLatin1String("percent")) return U("0.00%");
    if (klein == QLatin1String("currency")) return U("#,##0.00 \"€\"");
    if (klein == QLatin1String("general number")) return QString();
    if (klein == QLatin1String("short date") || klein == QLatin1String("general date")) return U("dd.mm.yyyy");
    if (klein == QLatin1String("long date")) return U("dddd, d. mmmm yyyy");
    if (klein == QLatin1String("short time")) return U("hh:mm");
    if (klein == QLatin1String("long time")) return U("hh:mm:ss");
    if (auto z = Zahlmaske::lesen(m)) {
        QString ganz;
        if (z->gruppiert) {
            // At least four places are needed for a grouping comma to appear. With mindestens 1
            // the loop yields "#", a comma, "##" and "0", that is "#,##0"; with mindestens 5 it
            // yields "00,000".
            const int stellen = std::max(z->mindestens, 4);
            for (int i = stellen - 1; i >= 0; --i) {
                ganz += i < z->mindestens ? u'0' : u'#';
                if (i > 0 && i % 3 == 0) ganz += u',';
            }
            while (ganz.startsWith(QLatin1String("##"))) ganz.remove(0, 1);  // "###,###,##0" -> "#,##0"
        } else {
            ganz = z->mindestens > 0 ? QString(z->mindestens, u'0') : U("#");
        }
        // The file format uses the point for decimals and the comma for groups in every locale;
        // the spreadsheet program shows the local signs.
        if (z->dezimalen > 0) ganz += u'.' + QString(z->dezimalen, u'0');
        return ganz;
    }
    if (istDatumsmaske(m)) {
        QString r = m;
        // VB writes minutes as n, a spreadsheet as m, which it reads as minutes next to hours or
        // seconds: "hh:nn" becomes "hh:mm".
        r.replace(u'n', u'm').replace(u'N', u'm');
        return r;
    }
    return m;  // sections, literals and percent read alike in both
}

// --------------------------------------------------------- XlsxSchreiber

XlsxSchreiber::XlsxSchreiber(QString datei) : m_datei(std::move(datei)) {}

XlsxSchreiber::~XlsxSchreiber() { verwerfen(); }

// Turns a library code into success or a message. The message names the target file, not the
// temporary one the user has never seen.
bool XlsxSchreiber::pruefen(int fehler, QString& text) {
    if (fehler == LXW_NO_ERROR) return true;
    text = U("Die Exportdatei \"") + QFileInfo(m_datei.ziel()).fileName() + U("\" konnte nicht geschrieben werden: ") +
           QString::fromUtf8(lxw_strerror(lxw_error(fehler)));
    return false;
}

bool XlsxSchreiber::oeffnen(const QString& blatt, QString& fehler) {
    if (!m_datei.oeffnen(fehler)) return false;
    lxw_workbook_options o{};
    // In this mode the library holds only the current row in memory and writes it out when the
    // next begins, so cells of earlier rows can no longer be set. Zip64 lifts the 4 GB limit of
    // plain zip files.
    o.constant_memory = LXW_TRUE;
    o.use_zip64 = LXW_TRUE;
    const QByteArray name = QFile::encodeName(m_datei.temporaer());
    m_mappe = workbook_new_opt(name.constData(), &o);
    if (!m_mappe) {
        fehler = ExportFehlertext(m_datei.ziel(), errno ? errno : EIO);
        m_datei.verwerfen();
        return false;
    }
    // Sheet names may have at most 31 characters and none of those replaced below. If the library
    // still refuses the name, the sheet gets its default one.
    QString b = blatt.left(31);
    for (QChar c : U("[]:*?/\\")) b.replace(c, u'_');
    m_blatt = workbook_add_worksheet(m_mappe, b.isEmpty() ? nullptr : b.toUtf8().constData());
    if (!m_blatt) m_blatt = workbook_add_worksheet(m_mappe, nullptr);
    return true;
}

// Returns nullptr for the default look. Formats are shared per combination of number format and
// bold; they belong to the workbook, so the cache must be emptied when it closes.
lxw_format* XlsxSchreiber::format(const QString& tabellenformat, bool fett) {
    if (tabellenformat.isEmpty() && !fett) return nullptr;
    auto it = m_formate.find({tabellenformat, fett});
    if (it != m_formate.end()) return it->second;
    lxw_format* f = workbook_add_format(m_mappe);
    if (!tabellenformat.isEmpty()) format_set_num_format(f, tabellenformat.toUtf8().constData());
    if (fett) format_set_bold(f);
    m_formate.emplace(std::make_pair(tabellenformat, fett), f);
    return f;
}

// Remembers the result for a VB mask, so Tabellenformat need not parse it again for each cell. The
// type is part of the key because an empty mask gives a date format for dates and none for
// numbers.
lxw_format* XlsxSchreiber::zellformat(const QString& vbMaske, Wert::Typ typ, bool fett) {
    for (const Maskenformat& m : m_maskenformate)
        if (m.typ == typ && m.fett == fett && m.maske == vbMaske) return m.format;
    lxw_format* f = format(Tabellenformat(vbMaske, typ), fett);
    m_maskenformate.push_back({vbMaske, typ, fett, f});
    return f;
}

void XlsxSchreiber::spaltenbreite(int spalte, double zeichen) {
    if (m_blatt && spalte >= 0 && spalte < MaxSpalten && zeichen > 0)
        worksheet_set_column(m_blatt, lxw_col_t(spalte), lxw_col_t(spalte), zeichen, nullptr);
}

// Freezes the rows above the current one: with two header rows written, m_zeile is 2 and both stay
// in view. At row 0 there is nothing to freeze.
void XlsxSchreiber::fixieren() {
    if (m_blatt && m_zeile > 0) worksheet_freeze_panes(m_blatt, lxw_row_t(m_zeile), 0);
}

bool XlsxSchreiber::kopf(const std::vector<Spalte>& spalten, QString& fehler) {
    // Kept so that zeile can find the mask of a column by its position.
    m_spalten = spalten;
    for (size_t i = 0; i < spalten.size(); ++i) {
        spaltenbreite(int(i), spalten[i].breite);
        if (!zelle(int(i), Wert::text(spalten[i].name), {}, true, fehler)) return false;
    }
    // The header row must be ended before fixieren, which freezes only what lies above the current
    // row.
    zeileBeenden();
    fixieren();
    return true;
}

bool XlsxSchreiber::zeile(const std::vector<Wert>& werte, QString& fehler) {
    for (size_t i = 0; i < werte.size(); ++i)
        if (!zelle(int(i), werte[i], i < m_spalten.size() ? m_spalten[i].maske : QString(), false, fehler)) return false;
    zeileBeenden();
    return true;
}

bool XlsxSchreiber::zelle(int spalte, const Wert& w, const QString& maske, bool fett, QString& fehler) {
    if (!m_blatt) return true;
    // A full sheet stops the export with a message, whereas a column outside the sheet is passed
    // over and reported as success.
    if (m_zeile >= MaxZeilen) {
        fehler = U("Die Exportdatei \"") + QFileInfo(m_datei.ziel()).fileName() +
                 U("\" konnte nicht geschrieben werden: Eine Tabelle fasst höchstens 1.048.576 Zeilen.");
        return false;
    }
    if (spalte < 0 || spalte >= MaxSpalten) return true;
    const lxw_row_t r = lxw_row_t(m_zeile);
    const lxw_col_t c = lxw_col_t(spalte);
    switch (w.typ()) {
    case Wert::Typ::Zahl:
        return pruefen(worksheet_write_number(m_blatt, r, c, w.zahlWert().toDouble(), zellformat(maske, w.typ(), fett)),
                       fehler);
    case Wert::Typ::Datum: {
        if (w.datumWert() >= KeinDatum || !vb::DatumImBereich(w.datumWert()) || w.datumWert() < 1) {
            // Before 1900 the spreadsheet has no serial: the date as printed.
            if (w.datumWert() >= KeinDatum) return true;
            return pruefen(worksheet_write_string(m_blatt, r, c, w.anzeige().toUtf8().constData(), format({}, fett)), fehler);
        }
        // The library works out the serial from the calendar parts. Day numbers counted from
        // 30.12.1899 agree with spreadsheet serials only from March 1900 on, so they are not
        // written directly.
        const vb::DatumTeile t = vb::DatumZerlegen(w.datumWert());
        lxw_datetime d{t.jahr, t.monat, t.tag, t.stunde, t.minute, double(t.sekunde)};
        return pruefen(worksheet_write_datetime(m_blatt, r, c, &d, zellformat(maske, w.typ(), fett)), fehler);
    }
    case Wert::Typ::Wahrheit: return pruefen(worksheet_write_boolean(m_blatt, r, c, w.wahrWert() ? 1 : 0, format({}, fett)), fehler);
    case Wert::Typ::Text: {
        if (w.textWert().isEmpty()) return true;
        // The library refuses longer texts with an error, which would end the whole export;
        // cutting the text keeps the row.
        return pruefen(worksheet_write_string(m_blatt, r, c, w.textWert().left(MaxZellentext).toUtf8().constData(), format({}, fett)),
                       fehler);
    }
    case Wert::Typ::Leer:
    case Wert::Typ::Bild: return true;
    }
    return true;
}

bool XlsxSchreiber::abschliessen(QString& fehler) {
    if (!m_mappe) {
        if (fehler.isEmpty()) fehler = ExportFehlertext(m_datei.ziel(), EIO);
        return false;
    }
    // Cleared so that a value found after the close comes from the close; EIO stands in when the
    // system gave no reason.
    errno = 0;
    const lxw_error e = workbook_close(m_mappe);
    // Closing frees the workbook even when it fails, and the sheet and formats with it. The
    // pointers are dropped at once so that verwerfen does not close it a second time.
    m_mappe = nullptr;
    m_blatt = nullptr;
    m_formate.clear();
    m_maskenformate.clear();
    if (e != LXW_NO_ERROR) m_datei.fremdGeschrieben(errno ? errno : EIO);
    return m_datei.abschliessen(fehler);
}

void XlsxSchreiber::verwerfen() {
    if (m_mappe) {
        // Closing writes the file; it is removed right after with the temporary name.
        workbook_close(m_mappe);
        m_mappe = nullptr;
        m_blatt = nullptr;
    }
    m_formate.clear();
    m_maskenformate.clear();
    m_datei.verwerfen();
}

// ----------------------------------------------------------- XlsxAusgabe

XlsxAusgabe::XlsxAusgabe(QString datei, const Ausgabeziel& z)
    : m_schreiber(std::move(datei)), m_projektart(z.projektart), m_textobjekte(z.textobjekte) {}

// Does its work once; later calls return at once. beenden calls it too, so a run without pages
// still produces a workbook, with its heading row unless projektart is 2.
bool XlsxAusgabe::anfangen(QString& fehler) {
    if (m_offen) return true;
    if (!m_schreiber.oeffnen(U("Report"), fehler)) return false;
    m_offen = true;
    if (m_projektart != 2) {
        std::vector<XlsxSchreiber::Spalte> spalten;
        for (const QString& n : m_textobjekte) spalten.push_back({n, {}, 24});
        if (!m_schreiber.kopf(spalten, fehler)) return false;
    }
    return true;
}

bool XlsxAusgabe::seite(const Seite& s, QString& fehler) {
    if (!anfangen(fehler)) return false;
    if (m_projektart != 2) {
        // A sheet of labels is one page: its labels in the order printed, not in reading order.
        std::map<int, std::vector<QString>> saetze;
        // Texts are gathered by record before anything is written, because those of one record may
        // be scattered over the page and a finished row cannot be reopened. The map then gives the
        // rows in ascending order of satz.
        for (const Inhaltsblock& b : InhaltLesen(s)) {
            if (!b.objekt || b.objekt->objektart != Objektart::Text) continue;
            const int spalte = int(m_textobjekte.indexOf(b.objekt->name));
            if (spalte < 0) continue;
            std::vector<QString>& werte = saetze[b.objekt->satz];
            // Gives the record its full width on the first text; columns that receive none stay
            // empty and are skipped by zelle.
            werte.resize(size_t(m_textobjekte.size()));
            QString& t = werte[size_t(spalte)];
            for (const Zeichenbefehl* z : b.texte) {
                // Several texts of one object in the same record share a cell, one below the
                // other.
                if (!t.isEmpty()) t += u'\n';
                t += Klartext(*z);
            }
        }
        for (const auto& [satz, werte] : saetze) {
            for (size_t i = 0; i < werte.size(); ++i)
                if (!m_schreiber.zelle(int(i), Wert::text(werte[i]), {}, false, fehler)) return false;
            m_schreiber.zeileBeenden();
        }
        return true;
    }
    for (const Zeichenbefehl& b : s.befehle) {
        if (b.art != Zeichenbefehl::Art::Inhalt || !b.inhalt || b.inhalt->art != Exportinhalt::Art::Zeile) continue;
        const Exportinhalt& z = *b.inhalt;
        if (z.zeile == Zeilenart::Fuss) continue;  // page footers belong to the paper
        // A header repeated on later pages is skipped. Several header rows before the first other
        // row are all written.
        if (z.zeile == Zeilenart::Kopf && m_kopfFertig) continue;
        // At the first row that is not a header, the current row lies just below the header, so
        // this is the moment to freeze it.
        if (z.zeile != Zeilenart::Kopf && !m_kopfFertig) {
            m_kopfFertig = true;
            m_schreiber.fixieren();
        }
        // The first row that brings widths sets them for the whole sheet; a value of 30 becomes 15
        // characters.
        if (!m_breitenGesetzt && z.spaltenbreiten) {
            for (size_t i = 0; i < z.spaltenbreiten->size(); ++i) m_schreiber.spaltenbreite(int(i), (*z.spaltenbreiten)[i] / 2.0);
            m_breitenGesetzt = true;
        }
        const bool fett = z.zeile == Zeilenart::Kopf || z.zeile == Zeilenart::Gruppe || z.zeile == Zeilenart::Ende;
        for (const Exportzelle& c : z.zellen) {
            // Header texts stay texts; values go in typed.
            const Wert& w = z.zeile == Zeilenart::Kopf ? Wert::text(c.text) : c.wert;
            if (!m_schreiber.zelle(c.spalte, w, c.maske, fett || c.schrift.fett, fehler)) return false;
        }
        m_schreiber.zeileBeenden();
    }
    return true;
}

bool XlsxAusgabe::beenden(QString& fehler) {
    if (!anfangen(fehler)) return false;
    return m_schreiber.abschliessen(fehler);
}

}  // namespace report
