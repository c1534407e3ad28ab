#pragma once

// The statement reader: one bank-statement file into the rows of the
// import window's table, the layout chosen by the format index. Nothing is
// shown; what could not be read goes into the reading report and the rows'
// fault marks.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "import/KontoauszugZustand.h"
#include "platform/files/Textfelder.h"
#include "platform/vb/Currency.h"

class ImportKontoauszug;

// The largest statement file read.
constexpr qint64 GroessteKontoauszugdatei = 64LL * 1024 * 1024;

void KontoauszugLesen(ImportKontoauszug& fenster);
// The same over the state alone: the file Dateipfad() in Format, texts cut
// to textlaenge (0: not cut), each row's search text handed to zuordnen.
void KontoauszugDateiLesen(KontoauszugZustand& z, int textlaenge,
                           const std::function<void(const QString& suchtext, long zeile)>& zuordnen);
// The part after the file is read: its bytes into the emptied table, the
// layout chosen by z.Format (what the file reading and the fuzzing share).
void KontoauszugTextLesen(KontoauszugZustand& z, QByteArray bytes, int textlaenge,
                          const std::function<void(const QString& suchtext, long zeile)>& zuordnen);
// Column 1 numbered from the start number (nothing when it is empty); when
// one number would not fit Journal.Belegnummer, no row is renumbered and a
// message names the row.
void BelegnummernVergeben(ImportKontoauszug& fenster);
// The widths of the import grid's columns, fitted to the rows in view and
// a sample of the rest.
void AuszugsspaltenLayout(ImportKontoauszug& fenster);
// Sets the reader, numbering and layout as the window's services.
void KontoauszugleserEinrichten();

// "30.02." at the start becomes "01.03."; any other text unchanged.
QString DatumKorrigieren(const QString& text);
// The date of a day written as month and day in the year that puts it
// nearest the reference date (28.12 beside 02.01.21 is 28.12.2020); 0 when
// there is no such day.
double TagNaheBezug(int monat, int tag, double bezug);
// A date text of a statement: read as the system reads dates, but only
// with its year (a day and month alone would take the current year).
bool AuszugsdatumLesen(const QString& text, double& datum);
// Position (from 1) of the first character not one of "0123456789,.", 0 when none.
int ZahlEndePosition(const QString& text);
// What a payment is for, out of a purpose with SEPA identifiers ("EREF+",
// "MREF+", ...): the "SVWZ+" text, else the text before the first
// identifier; a purpose without identifiers as it is.
QString SepaVerwendungszweck(const QString& zweck);
// An amount in ten-thousandths as "-1.234,56" (four decimals when needed);
// sums of a whole statement may lie beyond a Currency.
QString AuszugsbetragText(__int128 roh);

// What the layouts share while they fill the table.
class Auszugsleser {
public:
    Auszugsleser(KontoauszugZustand& zustand, int textlaenge,
                 std::function<void(const QString& suchtext, long zeile)> zuordnen);

    KontoauszugZustand& z;
    bool valuta = false;  // the value date in place of the booking date

    // A new row with the statement fields from column 7 on; its number.
    long ZeileAnfuegen(const QStringList& felder, long dateizeile);
    // Column 0 from a date text; a text that is no date leaves the cell
    // empty and marks the row.
    void DatumSetzen(long zeile, const QString& text);
    // Column 0 from a date the reader worked out itself.
    void DatumSetzen(long zeile, double datum);
    // Column 4: the text cleaned and cut; the search words matched.
    void TextSetzen(long zeile, QString text, const QString& suchtext = {});
    // Column 4: the text as it is, cut and trimmed; the words matched with
    // the search text.
    void TextEintragen(long zeile, const QString& text, const QString& suchtext);
    // CR LF to a blank, then pairs of blanks to one, scanned durchlaeufe times.
    static void TextBereinigen(QString& text, int durchlaeufe = 1);
    // Soll or Haben by the sign; a text that is no amount marks the row.
    void BetragSetzen(long zeile, const QString& text);
    void Markieren(long zeile, const QString& grund);
    void Setzen(long zeile, long spalte, const QString& wert);
    QString Wert(long zeile, long spalte) const;

private:
    std::function<void(const QString&, long)> m_zuordnen;
    int m_textlaenge;
};

// A delimited statement's balance column: each row's balance in file order.
struct Saldostand {
    long zeile = 0;       // the table row
    long dateizeile = 0;  // its file line
    vb::Currency saldo;
};
// Each balance must follow from the one before and the row's amount, in
// the file's order or, for files listed newest first, against it; the row
// where the chain breaks is marked with both figures. Rows already marked
// leave the check out.
void SaldenspalteAbgleichen(Auszugsleser& leser, const std::vector<Saldostand>& staende);

// Layout 6, SWIFT MT940, over the file's lines.
void Mt940Lesen(Auszugsleser& leser, const std::vector<dateien::Textzeile>& zeilen);
// Layouts 0 Sparkassen, 3 Profi Cash, 9 comdirect and 12 DKB.
void SparkassenLesen(Auszugsleser& leser, const std::vector<dateien::Textzeile>& zeilen);
void ProfiCashLesen(Auszugsleser& leser, const std::vector<dateien::Textzeile>& zeilen);
void ComdirectDkbLesen(Auszugsleser& leser, const std::vector<dateien::Textzeile>& zeilen, bool dkb);
// Layouts 2 and 13 Starmoney, 4 T-Online, 5 Ostsächsische Sparkasse, 11
// Fidor: fields found by the words of the first line.
void KopfwortLesen(Auszugsleser& leser, const std::vector<dateien::Textzeile>& zeilen, int format);
// Layouts 1 Postbank TXT, 7 Postbank CSV, 8 Netbank, 10 ING-DiBa: the
// header looked for in the file.
void KopfsucheLesen(Auszugsleser& leser, const std::vector<dateien::Textzeile>& zeilen, int format);
