#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

#include "platform/report/Ausgabe.h"
#include "platform/report/Exportziel.h"
#include "platform/report/Wert.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace report {

// A VB number or date mask as a spreadsheet number format:
// "###,###,##0.00" -> "#,##0.00", "dd.mm.yyyy" stays, "hh:nn" -> "hh:mm".
// An empty mask gives the format the value's type prints with by default.
QString Tabellenformat(const QString& vbMaske, Wert::Typ typ);

// An Office Open XML workbook of one sheet, written row by row in
// libxlsxwriter's constant-memory mode under a temporary name in the target
// folder and renamed over the target when complete. Cells are typed by
// their values: numbers, dates (as the spreadsheet's day serials), texts,
// Booleans.
class XlsxSchreiber {
public:
    struct Spalte {
        QString name;
        QString maske;       // VB mask of the column's numbers or dates
        double breite = 0;   // characters; 0 leaves the default
    };

    explicit XlsxSchreiber(QString datei);
    ~XlsxSchreiber();
    XlsxSchreiber(const XlsxSchreiber&) = delete;
    XlsxSchreiber& operator=(const XlsxSchreiber&) = delete;

    bool oeffnen(const QString& blatt, QString& fehler);
    void spaltenbreite(int spalte, double zeichen);
    // A bold header row of the columns' names, frozen above the rows after it.
    bool kopf(const std::vector<Spalte>& spalten, QString& fehler);
    // One row of the columns given to kopf, each value with its column's mask.
    bool zeile(const std::vector<Wert>& werte, QString& fehler);
    // Cells of the current row; zeileBeenden moves on to the next.
    bool zelle(int spalte, const Wert& w, const QString& maske, bool fett, QString& fehler);
    void zeileBeenden() { ++m_zeile; }
    // Freezes the rows written so far.
    void fixieren();
    int zeilen() const { return m_zeile; }
    bool abschliessen(QString& fehler);
    void verwerfen();

private:
    lxw_format* format(const QString& tabellenformat, bool fett);
    // The format of a cell by its VB mask, converted once per mask.
    lxw_format* zellformat(const QString& vbMaske, Wert::Typ typ, bool fett);
    bool pruefen(int fehler, QString& text);
    Zieldatei m_datei;
    lxw_workbook* m_mappe = nullptr;
    lxw_worksheet* m_blatt = nullptr;
    std::map<std::pair<QString, bool>, lxw_format*> m_formate;
    struct Maskenformat {
        QString maske;
        Wert::Typ typ;
        bool fett;
        lxw_format* format;
    };
    std::vector<Maskenformat> m_maskenformate;  // few masks per sheet: a short list beats a map
    std::vector<Spalte> m_spalten;
    int m_zeile = 0;
};

// The "XLS" export of a print: list projects give one sheet with the header
// lines once (frozen), data lines as typed cells, group and end lines as
// bold rows; cards and labels one row per card or label with a column per
// text object.
class XlsxAusgabe : public Ausgabe {
public:
    XlsxAusgabe(QString datei, const Ausgabeziel& z);
    bool seite(const Seite& s, QString& fehler) override;
    bool beenden(QString& fehler) override;
    void verwerfen() override { m_schreiber.verwerfen(); }

private:
    bool anfangen(QString& fehler);
    XlsxSchreiber m_schreiber;
    int m_projektart;
    QStringList m_textobjekte;
    bool m_offen = false, m_kopfFertig = false, m_breitenGesetzt = false;
};

}  // namespace report
