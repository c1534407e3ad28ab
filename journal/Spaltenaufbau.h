#pragma once

#include <QString>
#include <vector>

// The columns of the journal grid in its two display forms, as a table the
// window applies to the columns of the journal query: the receipt/payment
// form (date, voucher, text, counter account, VAT account, receipt,
// payment, balance) and the turnover form (gross amount with its sign, VAT
// code, counter account, voucher, identification number, date, text,
// balance), each with the template number shown or not.

// How a cell of the column is entered.
enum class Spalteneingabe {
    Getippt,        // typed into the cell
    Datum,          // the date editor TDBDate1
    Betrag0,        // the amount editor TDBNumber1(0)
    Betrag1,        // the amount editor TDBNumber1(1)
    VorlageNr,      // drop-down Vorlage(0), with completion
    VorlageText,    // drop-down Vorlage(1), with completion
    Gegenkonto,     // drop-down Konto(1), with completion
    UStKonto,       // drop-down Konto(2), with completion
    Vorzeichen,     // the keys "+" and "-"
    Gesperrt,       // locked, takes no focus
};

struct Spaltenvorgabe {
    QString feld;           // the bound field; empty for a computed column
    QString caption;
    int position = 0;       // display position, given in the order of the table
    double anteil = 0;      // share of the grid's width
    int ausrichtung = -1;   // ui::GridAusrichtung; -1 the grid's default
    QString format;         // number format; "Zahlenformate(5)" for the amount format
    Spalteneingabe eingabe = Spalteneingabe::Getippt;
    int einfuegenBei = -1;  // computed column: inserted at this collection position
    bool blau = false;      // blue text, red where it shows a minus
};

// The form is the turnover form for any value of TabellenFormAnzeige but 0;
// the template number is shown for VorlagenAnzeige 1 only.
bool Umsatzform(int tabellenForm);
bool VorlagennummerZeigen(int vorlagenAnzeige);
// The columns in the order the set-up applies them.
std::vector<Spaltenvorgabe> Tabellenaufbau(bool umsatzform, bool mitNr, bool aufAbPfeile);
// The caption of the last column a booking is typed into.
QString LetzteEingabespalteName(bool umsatzform);
extern const QString Betragsformatkennung;  // "Zahlenformate(5)"
