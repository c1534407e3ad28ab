/*
 * Adds up an account's journal bookings per business month and compares them with the totals
 * stored in Kontenwerte. KontenwertePruefen fills one Kontomonatswerte from both sources, journal
 * first, and gives it to KontenwerteAbweichungen for the text. If either read fails,
 * KontenwertePruefungUnmoeglich supplies the text instead and no comparison takes place. The
 * caller gets the bare lines in fehlertext, while the report on screen has a heading and a closing
 * sentence around them.
 */
#include "posting/KontenwertePruefung.h"

#include <array>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "posting/Abfrage.h"
#include "posting/Einrichtung.h"
#include "posting/JournalSql.h"
#include "posting/KontenSql.h"
#include "core/Zeitraum.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {

// For display only; the comparison works on the Currency values themselves, not on these formatted
// texts.
QString standard(vb::Currency c) { return vb::Format(vb::Variant(c), QStringLiteral("Standard")); }

// Null and Empty add nothing. A value that does not convert throws, which ends the surrounding
// read and turns the result into "not possible".
void addieren(vb::Currency& summe, const vb::Variant& wert) {
    if (!wert.istNull() && !wert.istEmpty()) summe += vb::CCur(wert);
}

}  // namespace

// Goes through months 1 to 12, Soll before Haben, so a month can give two lines. If month 3 has
// 100 stored and 120 in the journal on the Soll side, one line names month 3 with both amounts.
QString KontenwerteAbweichungen(const Kontomonatswerte& w) {
    QString zeilen;
    for (size_t mo = 1; mo <= 12; ++mo) {
        if (w.journalSoll[mo] != w.kontoSoll[mo])
            zeilen += QStringLiteral("Fehler beim Sollwert im ") + QString::number(mo) +
                      QStringLiteral(".Geschäftsmonat!   Kontowert:") + standard(w.kontoSoll[mo]) +
                      QStringLiteral("  Journalwert: ") + standard(w.journalSoll[mo]) + u'\r';
        if (w.journalHaben[mo] != w.kontoHaben[mo])
            zeilen += QStringLiteral("Fehler beim Habenwert im ") + QString::number(mo) +
                      QStringLiteral(".Geschäftsmonat!   Kontowert:") + standard(w.kontoHaben[mo]) +
                      QStringLiteral("  Journalwert: ") + standard(w.journalHaben[mo]) + u'\r';
    }
    return zeilen;
}

QString KontenwertePruefungUnmoeglich(long nummer, const QString& beschreibung) {
    return QStringLiteral("Die Prüfung der Kontenwerte war nicht möglich!\rNr: ") + QString::number(nummer) +
           QStringLiteral("\rBeschreibung: ") + beschreibung + u'\r';
}

void KontenwertePruefen(const QString& kontoNr, int16_t jahr, bool anzeigen, QString& fehlertext) {
    MandantZustand& m = AktiverMandant();
    if (anzeigen) {
        Sanduhr(true);
        Hilfetext(QStringLiteral("Bitte warten! Buchungen werden geprüft..."));
    }
    JournalIndizesSicherstellen();

    Kontomonatswerte w;
    auto& journalSoll = w.journalSoll;
    auto& journalHaben = w.journalHaben;
    auto& kontoSoll = w.kontoSoll;
    auto& kontoHaben = w.kontoHaben;
    vb::ErrObjekt err;

    // An error anywhere in the block lands in err, so the hourglass is still taken back and the
    // report still formed below.
    vb::Versuchen(err, [&] {
        // With start month 4 and year 2023 the range runs from 1 April 2023 to before 1 April
        // 2024.
        const double beginn = vb::DateSerial(jahr, m.GeschaeftsjahrStartmonat, 1);
        const double naechstes = vb::DateSerial(jahr + 1, m.GeschaeftsjahrStartmonat, 1);
        const QString k = SqlText(kontoNr);
        // Up to the start of the next year rather than "<= last day", so that
        // a voucher date with a time of day still counts in its month.
        QString bedingung = QStringLiteral("(Belegdatum >= ") + SqlDatum(vb::Variant::Datum(beginn)) +
                            QStringLiteral(" AND Belegdatum < ") + SqlDatum(vb::Variant::Datum(naechstes)) +
                            QStringLiteral(") AND ");
        // With the direct link a split booking counts when one of its split lines names the
        // account, another booking when KontoBedingung holds. The outer brackets keep the OR
        // inside the date range; without them bookings of other years would match.
        if (m.Direktverbindung)
            bedingung += QStringLiteral("((Splittbuchung AND Splittbuchungen.Kontonr = ") + k +
                         QStringLiteral(") OR (NOT Splittbuchung AND (") + KontoBedingung(kontoNr) + QStringLiteral(")))");
        else
            bedingung += u'(' + KontoBedingung(kontoNr) + u')';
        Abfrage a(BuchungsDatenbank(),
                  JournalSql(3, kontoNr) + QStringLiteral(" WHERE ") + bedingung + QStringLiteral(" ORDER BY Belegdatum ASC"));
        while (a.Naechste()) {
            // The calendar month of the voucher date becomes the business month, which is also the
            // numbering of the Kontenwerte columns read below.
            const int monat = GeschaeftsmonatErmitteln(static_cast<int16_t>(vb::Month(vb::CDate(a.Wert(QStringLiteral("Belegdatum"))))));
            addieren(journalSoll[monat], a.Wert(QStringLiteral("Sollbetrag")));
            addieren(journalHaben[monat], a.Wert(QStringLiteral("Habenbetrag")));
        }
    });

    // Skipped after a failed journal read, as there is nothing to compare with. An empty account
    // number has no row to look up, so its stored side stays 0.
    if (!err && !kontoNr.isEmpty()) {
        vb::Versuchen(err, [&] {
            dao::Recordset& rs = m.KontenwerteRecordset;
            rs.Seek("=", std::vector<vb::Variant>{vb::Variant(kontoNr), vb::Variant(jahr)});
            // Without a row the stored values stay 0, and months whose bookings do not sum to 0
            // are reported as differences.
            if (rs.NoMatch()) return;
            for (int16_t mo = 1; mo <= 12; ++mo) {
                addieren(kontoSoll[mo], rs.Wert(SollSpalte(mo)));
                addieren(kontoHaben[mo], rs.Wert(HabenSpalte(mo)));
            }
        });
    }

    const QString kopf = QStringLiteral("Prüfung für Konto-Nr: ") + kontoNr + QStringLiteral("  für das Jahr: ") +
                         QString::number(jahr) + QStringLiteral("\r\r");
    QString bericht;
    if (err) {
        // Without the journal there is nothing to compare: say so instead of
        // reporting every month as a difference.
        fehlertext = KontenwertePruefungUnmoeglich(err.Number, err.Description);
        bericht = kopf + fehlertext;
    } else {
        const QString zeilen = KontenwerteAbweichungen(w);
        // Stays empty when both sides agree, so a caller can test it for emptiness; the sentence
        // that no errors were found goes to the report alone.
        fehlertext = zeilen;
        if (!zeilen.isEmpty())
            bericht = kopf + zeilen + QStringLiteral("\r\rEine Buchungs-Reorganisation wird dringend empfohlen!");
        else
            bericht = kopf + QStringLiteral("Es wurden keine Fehler festgestellt!\rDie Konten-Monatswerte stimmen mit den "
                                            "Monatswerten der Buchungen überein!");
    }

    if (anzeigen) {
        // The hourglass goes before the message, which waits for the user.
        Sanduhr(false);
        Hilfetext(QStringLiteral("Bereit"));
        Meldung(bericht, knopf::vbOKOnly);
    }
}
