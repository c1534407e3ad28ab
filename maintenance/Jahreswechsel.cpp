/*
 * Moves the active client to the next or previous booking year. Both directions go through
 * jahrWechseln, which holds the client exclusively, runs every change to the file in one
 * transaction and updates the program's memory only after the commit. Helpers inside that
 * transaction report failure by throwing vb::Fehler, which ends the unit with one message; the
 * optional steps of a raise are passed in as a function. The archive is written after all that,
 * and its outcome does not affect the result.
 */
#include "maintenance/Jahreswechsel.h"

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/MandantExklusiv.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Zeitraum.h"
#include "maintenance/Jahresabschluss.h"
#include "posting/Historie.h"
#include "posting/Kontenwerte.h"
#include "posting/Rohsql.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QChar CR(13);

// A static inside the function exists from its first use, so the routine can be installed without
// regard to the order in which files initialise their globals. pruefung() works the same way.
Jahresarchivroutine& archivroutine() {
    static Jahresarchivroutine r;
    return r;
}

Jahreswechselpruefung& pruefung() {
    static Jahreswechselpruefung p;
    return p;
}

// Does nothing unless a check is installed. What the check throws takes the same path in
// jahrWechseln as a real failure at that point.
void pruefpunkt(Jahreswechselschritt s) {
    if (pruefung()) pruefung()(s);
}

// Each year has its own setting, such as MonatSperre2023. A refused write is turned into an
// exception, because a plain false would let the transaction go on; 3021 stands in when no error
// number was given.
void monatssperrenSchreiben(int16_t jahr, const QString& text) {
    pruefpunkt(Jahreswechselschritt::Monatssperren);
    vb::ErrObjekt e;
    if (!EinstellungSchreiben(QStringLiteral("MonatSperre") + QString::number(jahr), text, false, &e))
        throw vb::Fehler(e.Number ? e.Number : 3021, e.Description);
}

void mandantJahrSchreiben(int16_t jahr) {
    pruefpunkt(Jahreswechselschritt::Mandant);
    dao::Database& db = AktiverMandant().MandantDatenbank;
    const int64_t n = db.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(db, QStringLiteral("Mandant")) +
                                              " SET Buchungsjahr = ?1 WHERE MandantNr = ?2",
                                          {vb::Variant(jahr), vb::Variant(AktiverMandant().AktiveMandantNr)});
    if (n == 0) dao::JetFehler(3021);  // no client row: the year would not be stored
}

// Serves only the status line, after the year is already committed, so an error here leaves the
// name empty and does not disturb the change.
QString suchname() {
    QString name;
    vb::FehlerUebergehen([&] {
        dao::Database& db = AktiverMandant().MandantDatenbank;
        dao::Anweisung a(db, "SELECT Suchname FROM " + rohsql::Tabelle(db, QStringLiteral("Mandant")) +
                                 " WHERE MandantNr = ?1");
        a.Binden(1, vb::Variant(AktiverMandant().AktiveMandantNr));
        if (a.Schritt()) name = vb::CStr(a.Spalte(0, dao::dbText));
        a.Zuruecksetzen();
    });
    return name;
}

// Memory follows the committed year.
void neuesJahrUebernehmen(int16_t jahr) {
    // A reference to the shared client state, so the new year is in force for the calls below.
    MandantZustand& m = AktiverMandant();
    m.AktuellesBuchungsjahr = jahr;
    MonatssperrenLaden();
    ZeitraumSetzen(0);
    KontenwerteErgaenzen(jahr);  // finds every row; remembers the year as checked
    StatuszeileMandant(true, suchname());
    MandantenlisteEintragen(m.AktiveMandantNr, QString(), jahr, QString());
}

const QString haltSatz = QStringLiteral("Das Buchungsjahr kann nur gewechselt werden, wenn kein anderer Arbeitsplatz "
                                        "mit dem Mandanten arbeitet.");

// The hourglass is taken away before the message waits for the user.
void fehlerZeigen(const QString& satz, const vb::Fehler& e, const QString& schluss) {
    Sanduhr(false);
    Meldung(rohsql::Fehlerzeilen(satz, e) + CR + CR + schluss, knopf::vbOKOnly);
}

// The unit of work from jahr to neu: the hold, one transaction around the
// month locks of jahr, the steps of the direction, the client row and the
// new year's Kontenwerte rows; memory follows after the commit. schritte
// returns false when it reported its own failure.
bool jahrWechseln(int16_t jahr, int16_t neu, const QString& monatssperren, const std::function<bool()>& schritte,
                  const QString& fehlersatz, const QString& schluss) {
    // Without the hold nothing has been touched yet. The unique_ptr also ends the hold on each
    // early return below.
    std::unique_ptr<MandantExklusiv> halt = MandantExklusivHalten(haltSatz, QString());
    if (!halt) return false;
    try {
        pruefpunkt(Jahreswechselschritt::Gehalten);
        // Lives inside the try block: leaving it by an exception or by the return below, before
        // Festschreiben, must drop all changes made so far.
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        monatssperrenSchreiben(jahr, monatssperren);
        // Lowering passes an empty function, which is skipped. No message follows a false, since
        // the step has shown its own.
        if (schritte && !schritte()) return false;
        mandantJahrSchreiben(neu);
        pruefpunkt(Jahreswechselschritt::Kontenwerte);
        KontenwerteJahrAnlegen(neu);
        pruefpunkt(Jahreswechselschritt::Festschreiben);
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        fehlerZeigen(fehlersatz, e, schluss);
        return false;
    }
    // Done while the hold is still in place; other stations get the client back only when memory
    // matches the file.
    neuesJahrUebernehmen(neu);
    halt->Freigeben();
    Sanduhr(false);
    return true;
}

}  // namespace

void JahresarchivroutineSetzen(Jahresarchivroutine routine) { archivroutine() = std::move(routine); }

// Hands back the earlier check so that a caller can put it back afterwards.
Jahreswechselpruefung JahreswechselpruefungSetzen(Jahreswechselpruefung p) {
    Jahreswechselpruefung vorher = std::move(pruefung());
    pruefung() = std::move(p);
    return vorher;
}

bool BuchungsjahrErhoehen(int16_t jahr, const QString& monatssperren, const Jahreswechselwahl& wahl) {
    const MandantZustand& m = AktiverMandant();
    // With a Direktverbindung neither the carry-forward nor the archive below takes place,
    // whatever wahl says.
    const bool saldieren = wahl.saldieren && !m.Direktverbindung;
    const auto schritte = [&] {
        // A failed finalising is reported and the raise goes on.
        if (wahl.festschreiben) BuchungenFestschreiben(OffeneBuchungenBedingung(jahr, 0), jahr, 0);
        // The carry-forward reports its own failure; the unit then ends.
        return !saldieren || SaldenVortragen(jahr, {});
    };
    // jahr + 1 is computed as int, hence the cast: 2023 becomes 2024.
    if (!jahrWechseln(jahr, int16_t(jahr + 1), monatssperren, schritte,
                      QStringLiteral("Beim Erhöhen des Buchungsjahres sind Fehler aufgetreten!"),
                      QStringLiteral("Das Buchungsjahr wird nicht erhöht!")))
        return false;

    // Comes after the commit because the archive is copied from the committed state and must not
    // run inside an open transaction. From here on the year stays raised even if the archive
    // fails.
    if (wahl.archiv && !m.Direktverbindung) {
        QString hinweis;
        bool gemacht = false;
        if (archivroutine()) {
            gemacht = archivroutine()(jahr, hinweis, false);
        } else {
            Meldung(QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!") + CR + CR + QStringLiteral("Nr: 5") +
                        CR + QStringLiteral("Beschreibung: Das Jahresarchiv kann in dieser Programmversion nicht "
                                            "erstellt werden."),
                    knopf::vbOKOnly);
        }
        // Only an archive that was really made enters the action log, with the routine's note.
        if (gemacht)
            AktionProtokollieren(QStringLiteral("GDPdU-Daten erzeugt beim Jahreswechsel für ") + QString::number(jahr),
                                 hinweis);
    }
    return true;
}

// Runs no extra steps: only the month locks, the client row and the Kontenwerte rows of the
// earlier year are written.
bool BuchungsjahrVermindern(int16_t jahr, const QString& monatssperren) {
    return jahrWechseln(jahr, int16_t(jahr - 1), monatssperren, {},
                        QStringLiteral("Beim Vermindern des Buchungsjahres sind Fehler aufgetreten!"),
                        QStringLiteral("Das Buchungsjahr wird nicht vermindert!"));
}
