/*
 * Switches the program from one client database to another. MandantAktivieren first reads the
 * stored password on a read-only session, then checks and corrects the file on a workspace of its
 * own, and only after that closes the previous client and fills the shared MandantZustand. Values
 * found by the check travel in Mandantwerte, because the state still belongs to the previous
 * client at that time. Prompts and status fields go through an installable
 * Aktivierungsoberflaeche, and further loading steps through the optional callbacks in
 * Mandantendienste. Re-activation, a password query without a switch, and compacting build on the
 * same helpers.
 */
#include "core/MandantAktivieren.h"

#include <cmath>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Passwort.h"
#include "core/Reparatur.h"
#include "core/Schema.h"
#include "core/Strukturstand.h"
#include "core/Waehrung.h"
#include "core/Zeitraum.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

// Answers in place of a user while no surface is installed. A password is refused, so a protected
// client cannot be activated with mitPasswort set. A prompt returns its suggestion, so the loop in
// waehrungErfragen ends only when that suggestion has 1 to 5 characters after trimming.
class OhneBildschirm : public Aktivierungsoberflaeche {
public:
    bool PasswortAbfragen(const QString&, const std::function<bool(const QString&)>&) override { return false; }
    bool Eingabe(const QString&, const QString&, const QString& vorschlag, QString& antwort) override {
        antwort = vorschlag;
        return true;
    }
    void StatusfelderSetzen(const std::vector<Statusfeld>&) override {}
};

OhneBildschirm ohneBildschirm;
// Not owned: whoever installs a surface must take it out again before destroying it. Null selects
// ohneBildschirm.
Aktivierungsoberflaeche* installiert = nullptr;

// Only the schema name is quoted; name goes into the SQL as it is, so it has to be a plain
// identifier.
QByteArray tabelle(const dao::Database& db, const char* name) {
    return '"' + db.schemaName().toUtf8() + "\"." + name;
}

// The values of the client row, taken over at the switch.
struct Mandantwerte {
    // zeileLesen reads each column on its own, so the defaults here are what remains for a column
    // that cannot be read, and for a client table without a row.
    QString suchname;
    int16_t buchungsjahr = 0;
    QString hauptwaehrung;
    int16_t hauptwaehrungNachkomma = -1;
    int16_t mengeNachkomma = 2;
    int16_t einzelpreisNachkomma = 2;
};

// Null, Empty and values CInt rejects all give nullWert, so the callers' range checks work on a
// real number.
int16_t ganzzahl(const Variant& v, int16_t nullWert) {
    if (v.istNull() || v.istEmpty()) return nullWert;
    try {
        return vb::CInt(v);
    } catch (const vb::Fehler&) {
        return nullWert;
    }
}

QString text(const Variant& v) { return vb::alsText(v).value_or(QString()); }

// Reads the client row and corrects what it has to (main currency, client
// number, price decimals).
Mandantwerte zeileLesen(dao::Recordset& rs, int16_t nr, const QString& standardWaehrung) {
    // Each step is wrapped separately, so that a missing column or a failed correction does not
    // cost the remaining fields.
    Mandantwerte w;
    vb::FehlerUebergehen([&] { w.suchname = text(rs.Wert(QStringLiteral("Suchname"))); });
    vb::FehlerUebergehen([&] { w.buchungsjahr = ganzzahl(rs.Wert(QStringLiteral("Buchungsjahr")), 0); });
    vb::FehlerUebergehen([&] {
        // Null counts as 0 decimals, while a number outside -1..4, such as 7, becomes -1, the
        // system setting.
        w.hauptwaehrungNachkomma = static_cast<int16_t>(
            WertImBereich(ganzzahl(rs.Wert(QStringLiteral("HauptwährungNachkomma")), 0), -1, 4, -1));
    });
    vb::FehlerUebergehen([&] { w.hauptwaehrung = text(rs.Wert(QStringLiteral("Hauptwährung"))); });
    // Has to follow the reading of both currency fields, because a blank currency also discards
    // the decimals just read. The values in w are set before the row is written, so they hold even
    // when the write fails.
    if (w.hauptwaehrung.trimmed().isEmpty()) {
        w.hauptwaehrung = standardWaehrung;
        w.hauptwaehrungNachkomma = -1;
        vb::FehlerUebergehen([&] {
            rs.Edit();
            rs.SetzeWert(QStringLiteral("HauptwährungNachkomma"), Variant(int16_t(-1)));
            rs.SetzeWert(QStringLiteral("Hauptwährung"), Variant(standardWaehrung));
            rs.Update();
        });
    }
    // The number the file was opened under wins over the one stored in the row.
    vb::FehlerUebergehen([&] {
        if (ganzzahl(rs.Wert(QStringLiteral("MandantNr")), 0) != nr) {
            rs.Edit();
            rs.SetzeWert(QStringLiteral("MandantNr"), Variant(nr));
            rs.Update();
        }
    });
    vb::FehlerUebergehen([&] {
        w.mengeNachkomma =
            static_cast<int16_t>(WertImBereich(ganzzahl(rs.Wert(QStringLiteral("MengeNachkomma")), 0), 0, 9, 2));
    });
    vb::FehlerUebergehen([&] {
        const Variant preis = rs.Wert(QStringLiteral("EinzelpreisNachkomma"));
        // Only Null is corrected in the row. A number outside 0..4 is replaced by 2 in memory, and
        // the row keeps what it had.
        if (preis.istNull()) {
            w.einzelpreisNachkomma = 2;
            rs.Edit();
            rs.SetzeWert(QStringLiteral("EinzelpreisNachkomma"), Variant(int16_t(2)));
            rs.Update();
        } else {
            w.einzelpreisNachkomma = static_cast<int16_t>(WertImBereich(ganzzahl(preis, 0), 0, 4, 2));
        }
    });
    // If an Update above failed, the row is still in edit mode; the pending edit is dropped before
    // the recordset is closed.
    vb::FehlerUebergehen([&] {
        if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
    });
    return w;
}

// Asks for the currency name of a client from before several currencies
// until a usable one is given.
QString waehrungErfragen(const QString& vorschlag) {
    Aktivierungsoberflaeche& o = AktuelleAktivierungsoberflaeche();
    // Cancelling counts as an empty answer, so there is no way out without a name. The limit of 5
    // is the same one MandantWaehrungUmstellen checks, so a name accepted here passes there. The
    // hourglass is off during each prompt and on again when the work continues.
    for (;;) {
        Sanduhr(false);
        QString antwort;
        if (!o.Eingabe(QStringLiteral("Der Mandant wurde noch nicht auf die Mehrwährungsfähigkeit umgestellt!") +
                           QStringLiteral("\r\r") +
                           QStringLiteral("Bitte geben Sie die Währungsbezeichnung für die bisher vorhandenen Buchungen "
                                          "ein. Sie können bis zu 5 Zeichen dafür verwenden."),
                       QStringLiteral("Hauptwährung einstellen"), vorschlag, antwort))
            antwort.clear();
        antwort = antwort.trimmed();
        if (antwort.isEmpty()) {
            Meldung(QStringLiteral("Die Währungsbezeichnung wird für die") + u'\r' +
                    QStringLiteral("Umstellung unbedingt benötigt!") + QStringLiteral("\r\r") +
                    QStringLiteral("Bitte wiederholen Sie die Eingabe."));
            continue;
        }
        if (antwort.size() > 5) {
            Meldung(QStringLiteral("Die Währungsbezeichnung darf höchstens 5 Zeichen lang sein!") +
                    QStringLiteral("\r\r") + QStringLiteral("Bitte wiederholen Sie die Eingabe."));
            continue;
        }
        Sanduhr(true);
        return antwort;
    }
}

// The handle is replaced by an empty one even when Close fails, so later tests for an open
// recordset do not find a half-closed one.
void recordsetZu(dao::Recordset& rs) {
    vb::FehlerUebergehen([&] {
        if (rs.istOffen()) rs.Close();
    });
    rs = dao::Recordset();
}

void datenbankZu(dao::Database& db) {
    vb::FehlerUebergehen([&] {
        if (db.istOffen()) db.Close();
    });
    db = dao::Database();
}

// Releases the handles of a client that did not become active, without
// writing the working settings: those in the state are not this client's.
void ohneSpeichernSchliessen() {
    MandantZustand& m = AktiverMandant();
    // Recordsets are released before the databases they were opened on. The account recordsets may
    // belong to either database, so both databases come last.
    recordsetZu(m.KontenRecordset);
    recordsetZu(m.KontenwerteRecordset);
    recordsetZu(m.EinstellungenRecordset);
    datenbankZu(m.MandantDatenbank);
    datenbankZu(m.DirektDatenbank);
    m.Direktverbindung = false;
}

// Leading number of a setting, rounded.
int zahlAusEinstellung(const QString& schluessel, const char* vorgabe) {
    // The range test comes before the cast, since converting a double that does not fit into int
    // is undefined. Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double n = vb::Val(Variant(EinstellungLesen(schluessel, Variant(vorgabe))));
    if (!std::isfinite(n) || std::fabs(n) > 32767) return 0;
    return static_cast<int>(vb::BankRunden(n));
}

// sonst is used for a text that does not convert to a truth value; vorgabe is what the settings
// lookup gets as its default.
bool wahrheitswert(const QString& schluessel, const char* vorgabe, bool sonst) {
    try {
        return vb::CBool(Variant(EinstellungLesen(schluessel, Variant(vorgabe))));
    } catch (const vb::Fehler&) {
        return sonst;
    }
}

// Distinguishes a missing file, where the user is told to choose another client, from one that
// exists but could not be read. Only error 3049 adds the offer of a repair. Even after a repair
// the switch is not repeated here; the user has to start it again.
void fehlschlagMelden(int16_t nr, const QString& pfad, long nummer, const QString& beschreibung) {
    QString meldung = QStringLiteral("Der Wechsel zum Mandanten mit der Nummer: ") + QString::number(nr) + u'\r' +
                      QStringLiteral("ist nicht möglich, da die Mandanten-Datenbank ") + QStringLiteral("\r\r") + pfad +
                      QStringLiteral("\r\r");
    if (DateiVorhanden(pfad)) {
        meldung += QStringLiteral("nicht gelesen werden konnte!") + QStringLiteral("\r\r") + QStringLiteral("Nr: ") +
                   QString::number(nummer) + u'\r' + QStringLiteral("Beschreibung: ") + beschreibung;
        if (nummer == 3049) {
            meldung += QStringLiteral("\r\r") + QStringLiteral("Soll jetzt ein Reparaturversuch gemacht werden?");
            if (Meldung(meldung, knopf::vbYesNo | knopf::vbCritical) == knopf::vbYes) {
                DatenbankReparierenKomprimieren(DateinameVonPfad(pfad), true, false, false);
                MandantenlisteVeraltet = true;
                Meldung(QStringLiteral("Bitte den Mandantenwechsel nochmal versuchen!"));
            }
        } else {
            Meldung(meldung);
        }
    } else {
        meldung += QStringLiteral("nicht vorhanden ist!") + QStringLiteral("\r\r") +
                   QStringLiteral("Bitte wählen Sie einen anderen vorhandenen Mandanten aus.");
        Meldung(meldung);
    }
}

// The stored client password of the file, read on a read-only session of
// its own: nothing of the active client is touched, nothing written to the
// file. False (number and text of the engine's error) when it cannot be read;
// a file without a settings table has no password.
bool gespeichertesPasswortLesen(const QString& pfad, QString& gespeichert, long& nummer, QString& beschreibung) {
    gespeichert.clear();
    dao::Workspace ws;
    dao::Database db;
    dao::Recordset einstellungen;
    bool gelesen = true;
    try {
        ws = dao::DBEngine::CreateWorkspace();
        db = ws.OpenDatabase(VorhandeneDatei(pfad), false, true);
        // Opened and closed at once as a test: a file without a client table ends in the catch as
        // unreadable, instead of passing as a file without a password.
        db.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable).Close();
        if (db.TableDefs().Enthaelt(QStringLiteral("Einstellungen"))) {
            einstellungen = db.OpenRecordset(QStringLiteral("Einstellungen"), dao::dbOpenTable);
            einstellungen.SetIndex(QStringLiteral("PrimaryKey"));
            gespeichert = EinstellungLesen(einstellungen, OptionsPasswortSchluessel(1), Variant(QString()), false, true);
        }
    } catch (const vb::Fehler& e) {
        nummer = e.Nummer();
        beschreibung = e.Beschreibung();
        gelesen = false;
    }
    // Runs after success and failure alike, from the inside out: recordset, database, workspace.
    // The workspace is tested first because creating it may be the step that failed.
    recordsetZu(einstellungen);
    datenbankZu(db);
    vb::FehlerUebergehen([&] { if (ws.kern()) ws.Close(); });
    return gelesen;
}

// As gespeichertesPasswortLesen; a file that cannot be read is reported as
// the switch reports it.
bool passwortLesenOderMelden(int16_t nr, const QString& pfad, QString& gespeichert) {
    long nummer = 0;
    QString beschreibung;
    if (gespeichertesPasswortLesen(pfad, gespeichert, nummer, beschreibung)) return true;
    Sanduhr(false);
    fehlschlagMelden(nr, pfad, nummer, beschreibung);
    Hilfetext(QString());
    return false;
}

// Asks for the stored password; accepted also when none is stored. The
// accepted entry goes to eingabe.
bool passwortErfragen(const QString& gespeichert, QString& eingabe) {
    // With nothing stored there is no prompt, and eingabe stays as the caller left it.
    if (gespeichert.isEmpty()) return true;
    Sanduhr(false);
    // The check is handed to the surface as a callback. eingabe is written only when
    // PasswortPruefen accepts the entry, so a refused attempt leaves no trace in it.
    return AktuelleAktivierungsoberflaeche().PasswortAbfragen(
        QStringLiteral("Haupt-Passwort Mandanten-Aktivierung"), [&](const QString& e) {
            if (!PasswortPruefen(gespeichert, e)) return false;
            eingabe = e;
            return true;
        });
}

}  // namespace

// Returns the surface installed before, so that a caller can put it back afterwards.
Aktivierungsoberflaeche* AktivierungsoberflaecheSetzen(Aktivierungsoberflaeche* o) {
    Aktivierungsoberflaeche* vorher = installiert;
    installiert = o;
    return vorher;
}

Aktivierungsoberflaeche& AktuelleAktivierungsoberflaeche() { return installiert ? *installiert : ohneBildschirm; }

// One mutable set of callbacks for the process, filled in by other modules. A callback may be
// unset, so each use here tests it first.
Mandantendienste& MandantendiensteSetzen() {
    static Mandantendienste dienste;
    return dienste;
}

bool MandantWaehrungUmstellen(dao::Database& db, const QString& waehrung) {
    return MandantWaehrungUmstellen(MandantArbeitsbereich(), db, waehrung);
}

// ws must be the workspace db was opened in, as the transaction belongs to the workspace and would
// otherwise not cover the two updates.
bool MandantWaehrungUmstellen(dao::Workspace ws, dao::Database& db, const QString& waehrung) {
    const QString name = waehrung.trimmed();
    if (name.isEmpty() || name.size() > 5) {
        Meldung(QStringLiteral("Die Währungsbezeichnung darf höchstens 5 Zeichen lang sein!"));
        return false;
    }
    // Tells the catch whether there is a transaction to roll back; when BeginTrans itself fails
    // there is none.
    bool begonnen = false;
    try {
        ws.BeginTrans();
        begonnen = true;
        // Neither update has a WHERE: all bookings get the same currency with rate and unit 1, and
        // the client row gets the same name. Both lie in one transaction, so bookings and client
        // row cannot end up with different currencies.
        db.SqliteAusfuehren("UPDATE " + tabelle(db, "Journal") +
                                " SET \"Währungsbetrag\" = " + WährungsbetragSql() + ","
                                " \"Währungkurs\" = 1.0, \"Währungseinheit\" = 1.0, \"Währungsstellen\" = -1,"
                                " \"Währung\" = ?1",
                            {Variant(name)}, dao::dbFailOnError);
        db.SqliteAusfuehren("UPDATE " + tabelle(db, "Mandant") +
                                " SET \"HauptwährungNachkomma\" = -1, \"Hauptwährung\" = ?1",
                            {Variant(name)}, dao::dbFailOnError);
        ws.CommitTrans();
        return true;
    } catch (const vb::Fehler& e) {
        if (begonnen) vb::FehlerUebergehen([&] { ws.Rollback(); });
        Meldung(QStringLiteral("Fehler bei der Umstellung auf die Mehrwährungsfähigkeit!") + QStringLiteral("\r\r") +
                QStringLiteral("Nr: ") + QString::number(e.Nummer()) + u'\r' + QStringLiteral("Beschreibung: ") +
                e.Beschreibung());
        return false;
    }
}

void MandantAktivieren(int16_t nr, bool& erfolg, bool mitPasswort) {
    MandantZustand& m = AktiverMandant();
    // erfolg is left untouched here, so a caller must give it a value beforehand. To activate the
    // same number anew, AktiveMandantNr has to be set to -1 first, as MandantWiederAktivieren
    // does.
    if (nr == m.AktiveMandantNr) return;
    erfolg = false;
    MandantWegenStrukturstandAbgelehnt = false;

    const QString dateiname = MandantDateiname(nr);
    const QString pfad = m.Datenverzeichnis + dateiname;
    // Not empty even when the state holds no default currency. It serves as the suggestion in
    // waehrungErfragen and as the replacement for a blank currency in the row.
    const QString standardWaehrung = m.StandardHauptwaehrung.isEmpty() ? QStringLiteral("EUR") : m.StandardHauptwaehrung;

    // The password before anything else: a refused password leaves the file
    // byte for byte as it was (no table brought up to date, no conversion,
    // no corrected row).
    QString eingabe;
    bool passwortGegeben = false;
    if (mitPasswort) {
        QString gespeichert;
        // An unreadable file returns with the previous client still active; a refused password, in
        // contrast, closes it below.
        if (!passwortLesenOderMelden(nr, pfad, gespeichert)) return;
        if (!passwortErfragen(gespeichert, eingabe)) {
            // As after a refusal at the opening: no client is active.
            if (m.MandantDatenbank.kern() || m.DirektDatenbank.kern()) MandantSchliessen();
            // Drops any handles left over after MandantSchliessen and clears Direktverbindung.
            ohneSpeichernSchliessen();
            m.AktiveMandantNr = -1;
            StatuszeileMandant(false, QString());
            Hilfetext(QString());
            return;
        }
        passwortGegeben = !gespeichert.isEmpty();
    }

    // The check on a handle of its own: the active client is not touched
    // until the file has proved readable.
    Mandantwerte werte;
    {
        // A workspace of its own too: the check's writes must not hold a read
        // lock on the active client's file, where other stations keep saving.
        dao::Workspace pruefraum = dao::DBEngine::CreateWorkspace();
        dao::Database pruefung;
        dao::Recordset mandant;
        try {
            pruefung = pruefraum.OpenDatabase(VorhandeneDatei(pfad), false, false);
            // A file a newer release upgraded gets not even the check's tables.
            if (const int stand = StrukturstandLesen(pruefung); stand > ProgrammStrukturstand) {
                const QString version = StrukturstandVersionLesen(pruefung);
                // The database is closed before its workspace, and both before the message, so the
                // file is not held open while the user reads it.
                datenbankZu(pruefung);
                vb::FehlerUebergehen([&] { pruefraum.Close(); });
                Sanduhr(false);
                MandantWegenStrukturstandAbgelehnt = true;
                Meldung(StrukturstandMeldung(pfad, stand, version), knopf::vbOKOnly + knopf::vbCritical);
                Hilfetext(QString());
                return;
            }
            TabelleErzeugen(tabMandant, pruefung);
            TabelleErzeugen(tabJournal, pruefung);
            mandant = pruefung.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable);
            // A client table without this column marks a client from before several currencies,
            // whose bookings still have to be converted.
            if (!mandant.Fields().Enthaelt(QStringLiteral("Hauptwährung"))) {
                const QString waehrung = waehrungErfragen(standardWaehrung);
                // The recordset is let go before the table is worked on and opened again
                // afterwards, so that zeileLesen reads the row as it is after the conversion.
                recordsetZu(mandant);
                TabelleErzeugen(tabMandant, pruefung);
                TabelleErzeugen(tabJournal, pruefung);
                MandantWaehrungUmstellen(pruefraum, pruefung, waehrung);
                mandant = pruefung.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable);
            }
        } catch (const vb::Fehler& e) {
            // The shared state has not been changed up to this point, so the previous client
            // simply stays active.
            recordsetZu(mandant);
            datenbankZu(pruefung);
            Sanduhr(false);
            fehlschlagMelden(nr, pfad, e.Nummer(), e.Beschreibung());
            Hilfetext(QString());
            return;
        }
        if (!mandant.Eof() && !mandant.Bof()) {
            werte = zeileLesen(mandant, nr, standardWaehrung);
        } else {
            // Without a row the defaults of Mandantwerte apply. The booking year 0 lies outside
            // 1900..2100 and so becomes the current year further down.
            werte.hauptwaehrung = standardWaehrung;
        }
        // The check gives up its hold on the file before MandantDatenbankOeffnen opens it for
        // work.
        recordsetZu(mandant);
        datenbankZu(pruefung);
        vb::FehlerUebergehen([&] { pruefraum.Close(); });
    }

    // The switch: the previous client is closed with its own settings, the
    // state renewed for the new one.
    if (m.MandantDatenbank.kern() || m.DirektDatenbank.kern()) MandantSchliessen();
    // Set only after MandantSchliessen, which still works with the previous client's state, and
    // before MandantZustandErneuern, which carries number and file name over into the fresh state.
    m.AktiveMandantNr = nr;
    m.MandantDateiname = dateiname;
    MandantZustandErneuern();
    // MandantZustandErneuern keeps the user and the administrator flag, so the previous client's
    // login has to be ended here.
    m.AktuellerBenutzer = Benutzer{};
    m.AdministratorAngemeldet = true;
    m.BenutzerverwaltungAktiv = false;
    m.AktuellesBuchungsjahr = werte.buchungsjahr;
    if (m.AktuellesBuchungsjahr < 1900 || m.AktuellesBuchungsjahr > 2100)
        m.AktuellesBuchungsjahr = static_cast<int16_t>(vb::Year(vb::Date()));
    m.Hauptwährung = werte.hauptwaehrung;
    m.HauptwährungNachkomma = werte.hauptwaehrungNachkomma;
    m.MengeNachkomma = werte.mengeNachkomma;
    m.EinzelpreisNachkomma = werte.einzelpreisNachkomma;
    ZeitraumSetzen(0);

    // The previous client is closed by now, so a failure leaves no client active. With the number
    // back at -1, another attempt at the same client is not skipped by the test at the top.
    const auto fehlgeschlagen = [&] {
        ohneSpeichernSchliessen();
        m.AktiveMandantNr = -1;
        erfolg = false;
        StatuszeileMandant(false, QString());
        Hilfetext(QString());
    };

    if (!MandantDatenbankOeffnen()) {
        fehlgeschlagen();
        return;
    }

    // The password given before: an old stored form is replaced by its hash
    // now that the file is open for work.
    if (passwortGegeben) vb::FehlerUebergehen([&] { OptionsPasswortPruefen(1, eingabe); });
    // From here on the client counts as active; the steps below do not take this back.
    erfolg = true;

    // A stored value outside 0..9, such as 12, becomes 0.
    vb::FehlerUebergehen([&] {
        m.AktuellerBelegkreislauf =
            static_cast<int16_t>(WertImBereich(zahlAusEinstellung(QStringLiteral("AktuellerBelegkreislauf"), "0"), 0, 9, 0));
    });
    m.Beleghoch = wahrheitswert(QStringLiteral("Beleghoch"), "1", true);
    // Codes outside 0..16 become 0, so 17 and -1 end up the same.
    vb::FehlerUebergehen([&] {
        m.AktuellerZeitraum =
            static_cast<int16_t>(WertImBereich(zahlAusEinstellung(QStringLiteral("AktuellerZeitraum"), "0"), 0, 16, 0));
    });
    // Unlike wahrheitswert this goes by the leading number: "1" and "-1" switch it on, and a text
    // without a number counts as 0 and leaves it off.
    m.BuchungnurmitvorhandenerKostenstelle =
        vb::Val(Variant(EinstellungLesen(QStringLiteral("BuchungnurmitvorhandenerKostenstelle"), Variant("0")))) != 0;

    const Mandantendienste& dienste = MandantendiensteSetzen();
    if (dienste.UStKuerzelLaden) vb::FehlerUebergehen([&] { dienste.UStKuerzelLaden(false); });
    MonatssperrenLaden();
    WechselkursVorgabe();
    ZahlenformateSetzen();

    m.KontenwerteGeprueftVon = -1;
    m.KontenwerteGeprueftBis = -1;
    // Needs the booking year settled above. An error in this callback is passed over and the
    // client stays active.
    if (dienste.KontenwerteErgaenzen) vb::FehlerUebergehen([&] { dienste.KontenwerteErgaenzen(m.AktuellesBuchungsjahr); });

    AktuelleOberflaeche().MenueAnpassen();

    // The setting stored under FormZustand decides whether user administration is on; a value that
    // does not convert means off.
    m.BenutzerverwaltungAktiv = wahrheitswert(QStringLiteral("FormZustand"), "0", false);
    if (m.BenutzerverwaltungAktiv) {
        // Nobody is logged in until the login says who: no right carries over.
        m.AdministratorAngemeldet = false;
        // Without mitPasswort no login is shown, and the state keeps an empty user without rights
        // until one is set elsewhere.
        if (mitPasswort) {
            Sanduhr(false);
            AktuelleOberflaeche().Anmelden();
        }
    }

    StatuszeileMandant(erfolg, werte.suchname);
    Hilfetext(QString());
}

// The number alone does not prove that the client is usable, so the database must be open as well.
// Otherwise the number is reset to get past the early return in MandantAktivieren, and the
// password is asked for again.
bool MandantWiederAktivieren(int16_t nr) {
    MandantZustand& m = AktiverMandant();
    if (m.AktiveMandantNr == nr && m.MandantDatenbank.istOffen()) return true;
    bool erfolg = false;
    m.AktiveMandantNr = -1;
    MandantAktivieren(nr, erfolg, true);
    return erfolg;
}

// Activates nothing: the accepted entry is discarded and only the answer returned. A file that
// cannot be read is reported to the user and counts as refused.
bool MandantPasswortAbfragen(int16_t nr) {
    const QString pfad = AktiverMandant().Datenverzeichnis + MandantDateiname(nr);
    QString gespeichert, eingabe;
    return passwortLesenOderMelden(nr, pfad, gespeichert) && passwortErfragen(gespeichert, eingabe);
}

// With erfolg false the four fields are blanked and their descriptions lose the database path.
// Number, currency and year come from the shared state, so that must be filled before a call with
// erfolg true.
void StatuszeileMandant(bool erfolg, const QString& suchname) {
    const MandantZustand& m = AktiverMandant();
    const QString datenbank = erfolg ? QStringLiteral(" Datenbank: ") + m.Datenverzeichnis + m.MandantDateiname : QString();
    const auto wenn = [&](const QString& t) { return erfolg ? t : QString(); };
    std::vector<Statusfeld> felder = {
        {QStringLiteral("AktiverMandant"), wenn(QStringLiteral("  ") + QString::number(m.AktiveMandantNr) + QStringLiteral("  ")),
         QStringLiteral("Aktiver Mandant (Wechsel per Mausklick)") + datenbank},
        {QStringLiteral("Hauptwährung"), wenn(u' ' + m.Hauptwährung + u' '), std::nullopt},
        {QStringLiteral("Buchungsjahr"),
         wenn(QStringLiteral("  ") + QString::number(m.AktuellesBuchungsjahr) + QStringLiteral("  ")), std::nullopt},
        {QStringLiteral("MandantSuchname"), wenn(u' ' + suchname.trimmed() + u' '),
         QStringLiteral("Aktiver Mandant-Suchname (Wechsel per Mausklick)") + datenbank},
    };
    AktuelleAktivierungsoberflaeche().StatusfelderSetzen(felder);
}

void MandantKomprimieren() {
    if (Meldung(QStringLiteral("Möchten Sie die aktuelle Mandanten-Datenbank komprimieren?") + u'\r' +
                    QStringLiteral("Eine Datensicherung sollte vorher erstellt worden sein!"),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2,
                QStringLiteral("Datenbank komprimieren")) != knopf::vbYes)
        return;
    // The file name is formed from AktiveMandantNr after MandantSchliessen has run, so the close
    // must leave that number in place.
    MandantZustand& m = AktiverMandant();
    // A close that failed half-way leaves the file as it is.
    if (MandantSchliessen()) DatenbankReparierenKomprimieren(MandantDateiname(m.AktiveMandantNr), false, false, true);
    // Runs whether or not the close and the compacting succeeded, because the program goes on
    // working with the same client.
    MandantDatenbankOeffnen();
    const Mandantendienste& dienste = MandantendiensteSetzen();
    if (dienste.JournalBereinigen) vb::FehlerUebergehen([&] { dienste.JournalBereinigen(); });
    Hilfetext(QString());
}
