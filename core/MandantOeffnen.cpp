/*
 * Opens the active client's database, whose directory and file name must already stand in
 * MandantZustand, and leaves the handles, recordsets and settings there. The structure level is
 * checked before anything is created or upgraded; then the settings are read, since they name the
 * linked database, and the account recordsets come last, from the link or from the client itself.
 * Trouble with the client's own file is reported and mostly ends in false. Trouble with the link
 * is reported too, but only switches the link off, and work goes on with the client's own
 * accounts.
 */
#include "core/MandantOeffnen.h"

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Schema.h"
#include "core/Sicherheitskopie.h"
#include "core/Strukturstand.h"
#include "core/Strukturupdate.h"
#include "platform/dao/fremd/FremdDatenbank.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

bool DirektDatenbankNurLesen = false;

QString DirektNurLesenMeldung() {
    return QStringLiteral("Die verknüpfte Datenbank kann nur gelesen werden.\rBuchungen können über die Direktverbindung "
                          "nicht angelegt, geändert oder gelöscht werden.");
}

namespace {

QString fehlerZeilen(const QString& kopf, const QString& pfad, long nummer, const QString& text, const QString& schluss) {
    return kopf + u'\r' + pfad + u'\r' + QStringLiteral("Nr: ") + QString::number(nummer) + u'\r' +
           QStringLiteral("Beschreibung: ") + text + u'\r' + schluss;
}

void hauptfehler(long nummer, const QString& text) {
    const MandantZustand& m = AktiverMandant();
    Meldung(fehlerZeilen(QStringLiteral("Fehler beim Öffnen der Hauptdatenbank: "), m.Datenverzeichnis + m.MandantDateiname,
                         nummer, text, QStringLiteral("Abbruch des Programms wird empfohlen!")));
}

void verbindungsfehler(long nummer, const QString& text) {
    Meldung(fehlerZeilen(QStringLiteral("Fehler beim Öffnen der Morbek-Datenbank: "), AktiverMandant().DirektDatenbankPfad,
                         nummer, text, QStringLiteral("Die Direktverbindung nach Morbek wird daher geschlossen!")));
}

// Puts the link into its off state whatever Close does: an error there is dropped and the handle
// replaced all the same. DirektDatenbankPfad is kept.
void linkLoesen() {
    MandantZustand& m = AktiverMandant();
    try {
        if (m.DirektDatenbank.istOffen()) m.DirektDatenbank.Close();
    } catch (const vb::Fehler&) {
    }
    m.DirektDatenbank = dao::Database();
    m.Direktverbindung = false;
    DirektDatenbankNurLesen = false;
}

// Opens and upgrades the linked database; false (reported, link off) on failure.
bool direktverbindungOeffnen() {
    MandantZustand& m = AktiverMandant();
    const QString pfad = VorhandeneDatei(m.DirektDatenbankPfad);
    try {
        // A Jet file of another program opens read only; ours read-write.
        const bool fremd = dao::fremd::IstJetDatei(pfad);
        m.DirektDatenbank = MandantArbeitsbereich().OpenDatabase(pfad, false, fremd);
        // One of our own files can also turn out not to be updatable, so the handle is asked as
        // well as the file type.
        DirektDatenbankNurLesen = fremd || !m.DirektDatenbank.Updatable();
        if (DirektDatenbankNurLesen) {
            // Nothing can be added to it; it is used as it stands.
            Meldung(QStringLiteral("Die Morbek-Datenbank: ") + u'\r' + m.DirektDatenbankPfad + u'\r' +
                    QStringLiteral("kann nur gelesen werden. Buchungen, Konten und Kontenwerte können über die "
                                   "Direktverbindung nicht geändert werden."));
        } else {
            vb::ErrObjekt e;
            // Thrown to the catch below, so a failed upgrade takes the same way as a failed
            // opening: message, link off, false.
            if (!DirektDatenbankAktualisieren(m.DirektDatenbank, &e)) throw vb::Fehler(e.Number, e.Description);
        }
        return true;
    } catch (const vb::Fehler& e) {
        verbindungsfehler(e.Nummer(), e.Beschreibung());
        linkLoesen();
        return false;
    }
}

// The recordsets on accounts and account values and the width of the cost
// centre, from the source database.
void globaleRecordsetsOeffnen(dao::Database& quelle) {
    MandantZustand& m = AktiverMandant();
    // Everything is opened into locals first and handed to the shared state only when the last
    // step has worked. An error on the way leaves the recordsets in MandantZustand as they were.
    dao::Recordset konten = quelle.OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable);
    konten.Index(QStringLiteral("PrimaryKey"));
    dao::Recordset werte = quelle.OpenRecordset(QStringLiteral("Kontenwerte"), dao::dbOpenTable);
    werte.Index(QStringLiteral("Buchen"));
    const long groesse = quelle.TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Kostenstelle")).Size();
    m.KontenRecordset = konten;
    m.KontenwerteRecordset = werte;
    // Two more than the field size: a Kostenstelle field of 10 characters gives 12.
    m.KostenstelleStellen = static_cast<int16_t>(groesse + 2);
}

// Empties both recordsets even when closing one fails, so neither keeps pointing into a database
// that is given up.
void recordsetsVerwerfen() {
    MandantZustand& m = AktiverMandant();
    for (dao::Recordset* rs : {&m.KontenRecordset, &m.KontenwerteRecordset}) {
        try {
            if (rs->istOffen()) rs->Close();
        } catch (const vb::Fehler&) {
        }
        *rs = dao::Recordset();
    }
}

// Each return of MandantDatenbankOeffnen passes through here, so the engine's Idle call runs on
// success and failure alike; ok is handed back unchanged.
bool ende(bool ok) {
    dao::DBEngine::Idle(dao::dbRefreshCache);
    return ok;
}

}  // namespace

// Tells a refusal because of a newer structure from the other reasons for false.
// MandantDatenbankOeffnen sets it but does not clear it.
bool MandantWegenStrukturstandAbgelehnt = false;

bool MandantDatenbankOeffnen() {
    MandantZustand& m = AktiverMandant();

    // The previous client is closed before its handle is overwritten below, and the link is
    // dropped so that nothing of it carries over to the new client.
    if (m.MandantDatenbank.kern()) MandantSchliessen();
    linkLoesen();

    if (Optionen().ErweitertesSicherheitskonzept) {
        try {
            // A backup that fails does not keep the client from being opened.
            SicherheitskopieErstellen();
        } catch (const vb::Fehler&) {
        }
    }

    try {
        m.MandantDatenbank = MandantArbeitsbereich().OpenDatabase(
            VorhandeneDatei(m.Datenverzeichnis + m.MandantDateiname), false, false);
    } catch (const vb::Fehler& e) {
        m.MandantDatenbank = dao::Database();
        hauptfehler(e.Nummer(), e.Beschreibung());
        return ende(false);
    }

    // A file a newer release upgraded is left as it is: no table, step or
    // setting written.
    try {
        const int stand = StrukturstandLesen(m.MandantDatenbank);
        // An equal level passes: with a program level of 12, a file at 12 is opened and one at 13
        // refused. This has to stay ahead of TabelleErzeugen, which may write to the file.
        if (stand > ProgrammStrukturstand) {
            // Read while the database is still open, because the message is shown only after it
            // has been closed.
            const QString version = StrukturstandVersionLesen(m.MandantDatenbank);
            m.MandantDatenbank.Close();
            m.MandantDatenbank = dao::Database();
            MandantWegenStrukturstandAbgelehnt = true;
            Meldung(StrukturstandMeldung(m.Datenverzeichnis + m.MandantDateiname, stand, version),
                    knopf::vbOKOnly + knopf::vbCritical);
            return ende(false);
        }
    } catch (const vb::Fehler& e) {
        m.MandantDatenbank = dao::Database();
        hauptfehler(e.Nummer(), e.Beschreibung());
        return ende(false);
    }

    try {
        // Table numbers start at 1 and include AnzahlTabellen itself.
        for (int16_t t = 1; t <= AnzahlTabellen; ++t) TabelleErzeugen(t, m.MandantDatenbank);
        try {
            MandantStrukturAktualisieren(m.MandantDatenbank);
        } catch (const vb::Fehler&) {
        }
        dao::Recordset einstellungen = m.MandantDatenbank.OpenRecordset(QStringLiteral("Einstellungen"), dao::dbOpenTable);
        einstellungen.Index(QStringLiteral("PrimaryKey"));
        // Put in place before the first setting is read below.
        m.EinstellungenRecordset = einstellungen;
        m.Direktverbindung = false;
        m.DirektDatenbankPfad = EinstellungLesen(QStringLiteral("MorbekDirektverbindung"), vb::Variant(QString()));
    } catch (const vb::Fehler& e) {
        hauptfehler(e.Nummer(), e.Beschreibung());
        return ende(false);
    }

    if (!m.DirektDatenbankPfad.isEmpty()) {
        m.Direktverbindung = true;
        // The result is not needed: on failure linkLoesen has already set Direktverbindung back to
        // false, and the code below goes by that flag.
        direktverbindungOeffnen();
    }

    // Read from the client's own settings whatever the link does.
    try {
        m.GoBDProtokoll = vb::CInt(vb::Variant(EinstellungLesen(QStringLiteral("GoBDProtokoll"), vb::Variant("0"))));
        m.GoBDmitOptionspasswort =
            vb::CBool(vb::Variant(EinstellungLesen(QStringLiteral("GoBDmitOptionspasswort"), vb::Variant("0"))));
    } catch (const vb::Fehler& e) {
        if (!m.Direktverbindung) {
            hauptfehler(e.Nummer(), e.Beschreibung());
            return ende(false);
        }
    }

    if (m.Direktverbindung) {
        try {
            // With the link on, accounts and account values come from the linked database, while
            // the settings stay the client's own.
            globaleRecordsetsOeffnen(m.DirektDatenbank);
            return ende(true);
        } catch (const vb::Fehler& e) {
            // Without its accounts the link is of no use: work on the client's own.
            recordsetsVerwerfen();
            verbindungsfehler(e.Nummer(), e.Beschreibung());
            // Control then falls through to the client's own recordsets, the same way as without a
            // link.
            linkLoesen();
        }
    }
    try {
        globaleRecordsetsOeffnen(m.MandantDatenbank);
    } catch (const vb::Fehler& e) {
        recordsetsVerwerfen();
        hauptfehler(e.Nummer(), e.Beschreibung());
        return ende(false);
    }
    return ende(true);
}
