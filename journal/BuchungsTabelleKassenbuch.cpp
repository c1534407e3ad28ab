// The cash book of the journal window: the report chooser of the category
// "Kassenbuch", then the financial accounts of the chosen account text with
// the window's period and search through the report output, again while
// the chooser asks to repeat.

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "journal/BuchungsTabelle.h"
#include "platform/report/Wert.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Combo.h"
#include "posting/KontenSql.h"
#include "reports/KontoblattDaten.h"
#include "reports/KontoblattDienste.h"
#include "reports/ReportEinstellungen.h"
#include "reports/ReportVariablen.h"

// Prints the cash book of the accounts in the chosen account text, round after round, for the
// window's period and search. Each round prepares the shared ReportEinstellung, asks the chooser,
// builds condition, sort order and report variables, then reads the accounts and hands everything
// to the output. Wiederholen, looked at after the output, decides whether the chooser comes up
// again. Without a registered chooser the method returns before it has touched any setting.
void BuchungsTabelle::KassenbuchDrucken() {
    KontoblattDienste& d = KontoblattDiensteAktuell();
    if (!d.ReportAuswahl) return;
    ReportEinstellungen& re = ReportEinstellung;
    MandantZustand& m = AktiverMandant();
    const QString konto = Finanzkontonummer();
    do {
        re.KontoblattrundeVorbereiten(konto, false);
        bool abbruch = false;
        d.ReportAuswahl(QStringLiteral("Kassenbuch"), abbruch, fensterschrift());
        if (abbruch) break;
        // Filled in again in every round, because the round before cleared condition and sort
        // order at its end. The dates come first, as the condition is built from them.
        re.KontoblattVon = vb::Variant::Datum(m.ZeitraumBeginn);
        re.KontoblattBis = vb::Variant::Datum(m.ZeitraumEnde);
        re.KontoblattBedingung = KontoblattDatumsBedingung(re.KontoblattVon, re.KontoblattBis);
        if (!Suche.suchsql.isEmpty()) BedingungAnfuegen(re.KontoblattBedingung, Suche.suchsql);
        re.KontoblattSortierung = KontoblattStandardSortierung(m.Direktverbindung);

        ReportVariablen v;
        for (const char* s : {"ABSoll", "ABHaben", "JVZAltSoll", "JVZAltHaben", "JVZNeuSoll", "JVZNeuHaben"})
            VariableAnhaengen(v, QStringLiteral("Kontoblatt.") + QString::fromLatin1(s), vb::Variant(QStringLiteral("0")),
                              int32_t(report::TypZahl));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.AusgabeBeginn"), vb::Variant(QStringLiteral("T")), int32_t(report::TypBoolesch));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.AusgabeEnde"), vb::Variant(QStringLiteral("F")), int32_t(report::TypBoolesch));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.Seite"), vb::Variant(QStringLiteral("1")), int32_t(report::TypZahl));
        VariableAnhaengen(v, QStringLiteral("Kontoblatt.Buchungssaldo"), vb::Variant(QStringLiteral("0")), int32_t(report::TypZahl));
        DatumsbereichVariablenSetzen(v, re.KontoblattVon, re.KontoblattBis, AnzeigeZeitraum, Zeitraum->Text());
        MandantVariablenSetzen(v);

        // The accounts by the chooser's text: one IN list of the accounts
        // read and compared, only financial accounts.
        dao::Recordset konten;
        // Declared outside the try so that the message in the catch can still show the statement.
        QString sql;
        try {
            // A range with an open bound ("12-", "-") takes no account, and a
            // text left without one readable account prints none, never all.
            QStringList teile;
            // "1000-1200, 12-, -" leaves only "1000-1200": "12-" has nothing after the dash and
            // "-" nothing on either side. A part without a dash, such as "1000", is kept as it is.
            for (const QString& t : re.Kontenbereich.split(u',', Qt::SkipEmptyParts)) {
                const QString teil = t.trimmed();
                const qsizetype strich = teil.indexOf(u'-');
                if (strich >= 0 && (teil.left(strich).trimmed().isEmpty() || teil.mid(strich + 1).trimmed().isEmpty())) continue;
                teile << teil;
            }
            const QString text = teile.join(QStringLiteral(", "));
            // An entered text that yields no account gets a statement without rows: "12-" alone
            // ends as an empty text here. A blank Kontenbereich is a different case and goes on to
            // KontenbereichSql.
            sql = (!re.Kontenbereich.trimmed().isEmpty() && (text.isEmpty() || KontenbereichLesen(text).leer()))
                      ? QStringLiteral("SELECT * FROM Konten WHERE FALSE ORDER BY KontoNr")
                      : KontenbereichSql(datenbank(), text, true, &sql);
            konten = datenbank().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
        } catch (const vb::Fehler& e) {
            Meldung(QStringLiteral("Fehler beim Ermitteln der Ausgabekonten!\r\rNr: ") + QString::number(e.Nummer()) +
                        QStringLiteral("\rBeschreibung: ") + e.Beschreibung() + u'\r' + sql,
                    knopf::vbOKOnly);
            // Leaves the whole loop, not just this round: nothing is output and the chooser is not
            // asked again.
            break;
        }
        bool nurAuswahl = false;
        std::vector<dao::Lesezeichen> keine;
        QString leer;
        if (d.Ausgeben)
            d.Ausgeben(konten, re.ProjektTyp, nurAuswahl, keine, re.Wiederholen, re.Reportdatei, re.Ausgabeziel, v, re.Kopien,
                       this, nullptr, leer);
        else
            ReportAusgeben(konten, re.ProjektTyp, nurAuswahl, keine, re.Wiederholen, re.Reportdatei, re.Ausgabeziel, v,
                           re.Kopien, this, nullptr, leer);
        try {
            if (konten.istOffen()) konten.Close();
        } catch (const vb::Fehler&) {
        }
        re.KontoblattBedingung.clear();
        re.KontoblattSortierung.clear();
    } while (re.Wiederholen);
    // Needed although each round clears the same fields: a cancelled chooser and a failed account
    // query leave the loop before that point.
    re.KontoblattBedingung.clear();
    re.KontoblattSortierung.clear();
    re.KontoblattModus = false;
    Hilfetext(QString());
}
