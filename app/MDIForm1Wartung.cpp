// The commands that do their work themselves: turnover reset, the options
// dialog's follow-up, the login, the repair of every client database, the
// copy into a new client, and the dialogs that need a step before or after.
#include <QToolBar>

#include "app/MDIForm1.h"
#include "app/Programmteile.h"
#include "app/passwort.h"
#include <QFile>
#include <QStringList>

#include "app/Datensicherung.h"
#include "app/Programmoptionen.h"
#include "app/Programmversion.h"
#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/MandantAktivieren.h"
#include "core/Programmverzeichnis.h"
#include "platform/ui/Ereignisse.h"
#include "platform/vb/Konvertierung.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Reparatur.h"
#include "platform/dao/DaoError.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"

namespace {

// Fills the table of commands that the main window carries out itself, one handler per tool name.
// The handlers run later, at the click, and share the state of the active client. Several of them
// follow one pattern: ask, close the client or all windows, do the work, open the client again.
// Work on database files depends on that order, because the client must not be open meanwhile. The
// restore of a backup can also end the program, and then tells the unload code to write nothing.
QString zeilen(std::initializer_list<QString> z) { return QStringList(z).join(QChar(13)); }

// A program part that is not registered is passed over silently, so the steps after the call run
// in either case.
void routine(const QString& teil, int16_t argument = 0) {
    if (Programmroutine r = ProgrammroutineVon(teil)) r(argument);
}

// The login of the command, after the windows were closed.
void anmelden() { BenutzerAnmeldungAusfuehren(); }

// The same client opened afresh, with its password and login.
bool neuAktivieren(int16_t nummer) {
    bool erfolg = false;
    // Overwrites the number that callers pass in; nummer is a copy, so the client to open is not
    // lost here.
    AktiverMandant().AktiveMandantNr = -1;
    MandantAktivieren(nummer, erfolg, true);
    return erfolg;
}

}  // namespace

void MDIForm1::wartungsbefehleEintragen() {
    auto& b = m_eigene;

    b[QStringLiteral("RodezuzUmsatz")] = [](ui::Tool&) {
        // The second button is the default, so pressing Enter by habit answers No and resets
        // nothing.
        if (ui::MsgBox(zeilen({QStringLiteral("Möchten Sie die Umsatzzahlen der Kunden und Artikel"),
                               QStringLiteral("alle auf Null zurücksetzen lassen?")}),
                       ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion) != ui::vbYes)
            return;
        MandantZustand& m = AktiverMandant();
        // Both tables or neither: a half reset would leave the figures of one
        // side standing without a word.
        try {
            // Stands outside the inner try: if the transaction cannot begin, there is nothing to
            // roll back and the error goes straight to the message.
            m.Arbeitsbereich.BeginTrans();
            try {
                // dbFailOnError turns a failed update into an exception; without it the commit
                // could follow a partly executed statement.
                m.MandantDatenbank.Execute(QStringLiteral("UPDATE Kunden Set Umsatz = 0"), dao::dbFailOnError);
                m.MandantDatenbank.Execute(QStringLiteral("UPDATE Artikel Set Umsatz = 0"), dao::dbFailOnError);
                m.Arbeitsbereich.CommitTrans();
            } catch (...) {
                // Undoes the transaction for any kind of exception and passes it on; the outer
                // catch then reports database errors of type vb::Fehler.
                m.Arbeitsbereich.Rollback();
                throw;
            }
        } catch (const vb::Fehler& e) {
            ui::MsgBox(zeilen({QStringLiteral("Fehler beim Zurücksetzen der Umsatzzahlen!"), QString(),
                               QStringLiteral("Nr: ") + QString::number(e.Nummer()),
                               QStringLiteral("Beschreibung: ") + e.Beschreibung()}));
        }
    };

    b[QStringLiteral("Benutzeranmeldung")] = [this](ui::Tool&) {
        if (!AktiverMandant().BenutzerverwaltungAktiv) {
            ui::MsgBox(zeilen({QStringLiteral("Die Benutzeranmeldung ist momentan ausgeschaltet."), QString(),
                               QStringLiteral("Mit 'Optionen / Allgemeines' kann über die Option"),
                               QStringLiteral("'Benutzerverwaltung verwenden' diese eingeschaltet werden.")}));
            return;
        }
        // A negative right skips the rights check in AlleFensterSchliessen; only the question and
        // the closing remain.
        if (!AlleFensterSchliessen(-1)) return;
        ui::MousePointerSetzen(ui::vbDefault);
        anmelden();
    };

    b[QStringLiteral("OptionenAllgemeines")] = [this](ui::Tool&) {
        if (!OptionsPasswortAbfragen(2, QStringLiteral("Options-Passwort"))) return;
        MandantZustand& m = AktiverMandant();
        // Both values are kept from before the dialog, because m refers to the live client state
        // and afterwards shows the new ones.
        const bool verwaltungVorher = m.BenutzerverwaltungAktiv;
        const QString pfadVorher = m.DirektDatenbankPfad;
        routine(QStringLiteral("OptionenAllgemeines"));
        if (m.DirektDatenbankPfad != pfadVorher) {
            ui::MsgBox(zeilen({QStringLiteral("Achtung! Die Direktverbindung zu Morbek wurde geändert."),
                               QStringLiteral("Die geänderten Verbindungsdaten werden anschließend umgesetzt.")}));
            // The new path is stored and used only when all windows have closed. If the user says
            // No or a window refuses to close, the old path is put back, so that the state in
            // memory still matches the open database.
            if (AlleFensterSchliessen(-1)) {
                EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), m.DirektDatenbankPfad);
                MandantDatenbankOeffnen();
                // Reads the link flag from the client state, so it has to come after the database
                // has been opened with the new path.
                MenueDirektverbindungAnpassen();
            } else {
                ui::MsgBox(zeilen({QStringLiteral("Die geänderten Verbindungsdaten zu Morbek werden"),
                                   QStringLiteral("wieder auf die vorherigen Werte zurückgesetzt.")}));
                m.DirektDatenbankPfad = pfadVorher;
                Hilfe(QString());
            }
        }
        // Logs in only when user management has just been switched on; if it was on before, the
        // current user stays logged in.
        if (m.BenutzerverwaltungAktiv && !verwaltungVorher) anmelden();
    };

    b[QStringLiteral("ImportKontoauszug")] = [this](ui::Tool&) {
        routine(QStringLiteral("ImportKontoauszug"));
        // Puts the keyboard focus back into the main window after the import, on the main toolbar
        // if there is one.
        if (QToolBar* leiste = ActiveBar21->symbolleiste(QStringLiteral("mtbHauptleiste"))) {
            leiste->setFocus();
        } else {
            setFocus();
        }
    };

    b[QStringLiteral("StammdatenKonten-Budget")] = [](ui::Tool&) {
        routine(QStringLiteral("Planzahlen"), AktiverMandant().AktuellesBuchungsjahr);
    };

    b[QStringLiteral("OptionenVariableDatenstrukturen")] = [](ui::Tool&) {
        // The client is closed while the part works on the structures. It is opened again below
        // even if the part is not registered, since routine then simply returns.
        MandantSchliessen();
        routine(QStringLiteral("VariableStrukturen"));
        MandantDatenbankOeffnen();
    };

    b[QStringLiteral("ReparaturReparieren")] = [this](ui::Tool&) {
        if (ui::MsgBox(QStringLiteral("Möchten Sie alle Mandanten-Datenbanken reparieren?"),
                       ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion,
                       QStringLiteral("Datenbanken reparieren")) != ui::vbYes)
            return;
        // The check below looks for other stations; this station's own connection has to be gone
        // before the loop reaches the active client's file.
        MandantSchliessen();
        // A file another station works in is not repaired under its feet.
        QStringList belegt;
        const QString ordner = AktiverMandant().Datenverzeichnis;
        for (const QString& datei : MandantDateienListen(ordner)) {
            // Returns the stations as text, empty when there are none. The full path is needed
            // here, while the repair gets the bare file name.
            const QString andere = AndereStationen(ordner + datei);
            if (!andere.isEmpty()) {
                belegt << datei + QStringLiteral(": ") + andere;
                continue;
            }
            DatenbankReparierenKomprimieren(datei, true, false, false);
        }
        // Skipped files are collected and named in one message after the loop, so one busy file
        // does not hold up the others.
        if (!belegt.isEmpty())
            ui::MsgBox(zeilen({QStringLiteral("Folgende Mandanten-Datenbanken sind noch auf einem anderen Arbeitsplatz"),
                               QStringLiteral("geöffnet und wurden nicht repariert:"), QString()}) +
                       QChar(13) + belegt.join(QChar(13)));
        MandantDatenbankOeffnen();
        Hilfe(QString());
        // Marks the client list as out of date; while this is set, the sample client command adds
        // no row of its own to it.
        MandantenlisteVeraltet = true;
    };

    b[QStringLiteral("ReparaturUmkopieren")] = [](ui::Tool&) {
        const QString frage = zeilen({QStringLiteral("Mit dieser Funktion können Sie die Daten des aktuellen"),
                                      QStringLiteral("Mandanten in einen neuen Mandanten umkopieren lassen."),
                                      QStringLiteral("Der neue Mandant wird als neue Datenbankdatei angelegt;"),
                                      QStringLiteral("seine Mandanten-Nr darf noch nicht vergeben sein."), QString(),
                                      QStringLiteral("Hiermit können evtl. Zugriffsprobleme, Geschwindigkeit etc."),
                                      QStringLiteral("behoben werden, die von einer über lange Zeit gewachsenen"),
                                      QStringLiteral("Datenbankdatei herrühren. Der bisherige Mandant bleibt erhalten."), QString(),
                                      QStringLiteral("Möchten Sie mit der Aktion fortfahren?")});
        // Here Yes is the default button, unlike in the reset commands: the copy creates a new
        // client and keeps the present one.
        if (ui::MsgBox(frage, ui::vbYesNo + ui::vbQuestion) == ui::vbYes) routine(QStringLiteral("MandantKopieren"));
    };

    b[QStringLiteral("ReparaturKomprimieren")] = [](ui::Tool&) { MandantKomprimieren(); };

    b[QStringLiteral("ReparaturGrundwerte")] = [](ui::Tool&) {
        if (AktiverMandant().BenutzerverwaltungAktiv) {
            ui::MsgBox(zeilen({QStringLiteral("Bei eingeschalteter Benutzerverwaltung ist diese Funktion gesperrt."),
                               QStringLiteral("Bitte schalten Sie zuerst die Benutzerverwaltung als Administrator aus.")}),
                       ui::vbOKOnly + ui::vbInformation);
            return;
        }
        if (!OptionsPasswortAbfragen(2, QStringLiteral("Options-Passwort"))) return;
        const QString frage = zeilen({QStringLiteral("Möchten Sie diverse mandantenbezogene Grundwerte"),
                                      QStringLiteral("in der Mandanten-Datenbank einstellen?"), QString(),
                                      QStringLiteral("Nach der Einstellung sollte Optionen / Allgemeines aufgerufen"),
                                      QStringLiteral("werden und die grundlegenden Einstellungen kontrolliert werden.")});
        if (ui::MsgBox(frage, ui::vbYesNo + ui::vbDefaultButton2 + ui::vbQuestion,
                       QStringLiteral("Grundwerte einstellen")) != ui::vbYes)
            return;
        MandantZustand& m = AktiverMandant();
        // The asterisk is the database engine's wildcard: LIKE 'USt*' spares each setting whose
        // name begins with USt. Everything not named in the condition is deleted.
        try {
            // The voucher cycles and month locks of every year and the VAT
            // settings stay.
            m.MandantDatenbank.Execute(
                QStringLiteral("DELETE * FROM Einstellungen WHERE NOT (Einstellung LIKE 'Belegkreislauf*' OR "
                               "Einstellung LIKE 'MonatSperre*' OR Einstellung LIKE 'USt*' OR "
                               "Einstellung LIKE 'FormStatus*')"),
                dao::dbFailOnError);
        } catch (const vb::Fehler&) {
        }
        // Runs whether or not the delete went through, so that the client is loaded again from
        // what the table now holds.
        neuAktivieren(m.AktiveMandantNr);
    };

    b[QStringLiteral("StammdatenBeispielMandant")] = [this](ui::Tool&) {
        const QString antwort = ui::InputBox(
            QStringLiteral("Bitte geben Sie für den Beispielmandant eine noch nicht vorhandene Mandant-Nr an.")).trimmed();
        if (antwort.isEmpty() || !vb::IsNumeric(vb::Variant(antwort))) return;
        // Only a whole client number names one file, one client and one row.
        const double wert = vb::Val(vb::Variant(antwort));
        // "12.5" differs from its whole part 12 and ends the command, as do -1 and 10000; 0 and
        // 9999 pass. The upper limit also keeps the number within int16_t.
        if (wert != double(int(wert)) || wert < 0 || wert > 9999) return;
        const int16_t nummer = int16_t(wert);
        MandantZustand& m = AktiverMandant();
        const QString ziel = m.Datenverzeichnis + MandantDateiname(nummer);
        // Checked before anything is closed or copied, so a number already in use leaves the
        // present client untouched.
        if (DateiVorhanden(ziel)) {
            ui::MsgBox(zeilen({QStringLiteral("Die angegebene Mandant-Nr ist bereits vorhanden!"), QString(),
                               QStringLiteral("Bitte wiederholen Sie die Funktion und geben eine noch nicht "
                                              "vorhandene Mandant-Nr an.")}));
            return;
        }
        QString beispiel = VorhandeneDatei(Programmverzeichnis + QStringLiteral("BSPTLDN.MDB"));
        // The installation directory is the second place to look, used only if the program
        // directory has no sample.
        if (!QFile::exists(beispiel)) beispiel = VorhandeneDatei(Installationsverzeichnis + QStringLiteral("BSPTLDN.MDB"));
        if (!QFile::exists(beispiel)) {
            ui::MsgBox(zeilen({QStringLiteral("Die Beispiel-Datenbank BSPTLDN.MDB ist nicht vorhanden!"),
                               QStringLiteral("Eventuell muss das Programm neu installiert werden.")}));
            return;
        }
        // QFile::copy does not overwrite; a file that has appeared since the check makes it fail,
        // and the present client is still open.
        if (!QFile::copy(beispiel, ziel)) return;
        // A copy takes over the permissions of its source, so a write-protected sample would
        // otherwise give a client database that cannot be written.
        QFile::setPermissions(ziel, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
        // Has to be read before closing and activating, which may change the active number.
        const int16_t vorher = m.AktiveMandantNr;
        MandantSchliessen();
        bool erfolg = false;
        MandantAktivieren(nummer, erfolg, false);
        if (!erfolg) {
            // The copy that cannot be opened goes; the previous client comes back.
            if (vorher >= 0) MandantWiederAktivieren(vorher);
            long nr = 0;
            QString text;
            MandantDateiEntfernen(ziel, nr, text);
            return;
        }
        try {
            // The copied table still holds the sample's own number, which would not match the new
            // file name.
            m.MandantDatenbank.Execute(QStringLiteral("UPDATE Mandant SET MandantNr = ") + QString::number(nummer),
                                       dao::dbFailOnError);
        } catch (const vb::Fehler&) {
        }
        ui::MsgBox(QStringLiteral("Der Beispielmandant wurde erfolgreich angelegt und aktiviert."));
        // A list already marked as out of date gets no extra row; otherwise the new client is
        // added without reading all databases again.
        if (!MandantenlisteVeraltet) {
            QString suchname;
            if (ui::Band* msb = ActiveBar21->BandNamens(QStringLiteral("msb"))) {
                if (ui::Tool* t = msb->ToolNamens(QStringLiteral("MandantSuchname"))) suchname = t->Caption().trimmed();
            }
            Mandantenliste.ZeileAnfuegen();
            // Rows count from 1, so after the append the row count is also the number of the new
            // row.
            const int zeile = Mandantenliste.Zeilen();
            Mandantenliste.WertSetzen(zeile, MandantenTabelle::spNummer, vb::Variant(int32_t(m.AktiveMandantNr)));
            Mandantenliste.WertSetzen(zeile, MandantenTabelle::spSuchname, vb::Variant(suchname));
            Mandantenliste.WertSetzen(zeile, MandantenTabelle::spBuchungsjahr, vb::Variant(m.AktuellesBuchungsjahr));
            Mandantenliste.WertSetzen(zeile, MandantenTabelle::spHauptwaehrung, vb::Variant(m.Hauptwährung));
        }
    };

    // One handler for both commands; the name of the clicked tool decides between backup and
    // restore.
    auto sicherung = [this](ui::Tool& t) {
        const bool sichern = t.Name() == QLatin1String("OptionenDatensicherung");
        Sicherungsroutine routine = SicherungsroutineVon();
        if (!routine) {
            // Returns before the client is closed, so without the backup library the work can go
            // on as before.
            SicherungFehltMelden(sichern);
            return;
        }
        // The client's files must not be open while they are copied or replaced.
        MandantSchliessen();
        SicherungsoptionenSchreiben(Hauptversion());
        const QStringList ersetzt = routine(SicherungsauftragBauen(*this, sichern));
        // True when the INI file or a file ending in cb2 or chg is among those replaced, since the
        // program would write its settings and layout over them when it ends.
        if (EinstellungenErsetzt(ersetzt)) {
            // What the program writes at its end would overwrite the restored
            // settings: it ends without writing them.
            ui::MsgBox(QStringLiteral("Die zurückgesicherten Einstellungen werden beim nächsten Programmstart wirksam. "
                                      "Das Programm wird jetzt beendet."),
                       ui::vbOKOnly | ui::vbInformation);
            // Must be set before the window closes: MDIForm_Unload reads it and then skips the
            // settings, the toolbar layout and the closing backup.
            m_einstellungenZurueckgesichert = true;
            // Closing is handed on instead of called directly, because this handler still runs
            // from a tool of the window being closed. The client stays closed on this path.
            ui::Nachher(this, [this] { close(); });
            return;
        }
        // A backup changes no client data, so opening the database is enough and no new login is
        // needed.
        if (sichern) {
            MandantDatenbankOeffnen();
            return;
        }
        // The restored files replace the open ones: the client is opened
        // afresh, or client 0 when it is gone.
        if (!neuAktivieren(AktiverMandant().AktiveMandantNr)) neuAktivieren(0);
    };
    b[QStringLiteral("OptionenDatensicherung")] = sicherung;
    b[QStringLiteral("OptionenDatenrücksicherung")] = sicherung;
}
