/*
 * Builds the WHERE condition for a selection of journal bookings, copies the selected rows into a
 * backup file, and reads a backup file's rows of a date range back into the journal. The condition
 * text links the steps: the backup uses one condition for both the copy and the count that checks
 * it, the restore one date range for test read, lock check, deletion and reading back. A new
 * backup file is built beside its target and renamed into place after it has passed its checks.
 * The restore does its changes and the reorganisation in one transaction, after the question and
 * the refusals.
 */
#include "maintenance/JournalsicherungLauf.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "posting/Einrichtung.h"
#include "posting/Historie.h"
#include "reports/ReportAuswahl.h"
#include "posting/Reorganisation.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"
#include "platform/dao/Wartung.h"
#include "platform/vb/Belegnummern.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

const QChar CR(13);

// Doubles each quote inside the text so that it cannot end the SQL literal early: O'Neil becomes
// 'O''Neil'. Paths and voucher numbers go through here before they enter a statement.
QString literal(const QString& text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

// Date literals between # signs are read month first whatever the local settings are, so the
// format is fixed here. The time of day is dropped by the format.
QString jetDatum(double tag) { return u'#' + vb::Format(Variant::Datum(tag), QStringLiteral("mm-dd-yyyy")) + u'#'; }

// The date range as whole days: from the first day to before the day after
// the last, so that a booking with a time of day on the last day counts.
QString tagesbereich(double von, double bis) {
    // With von 45000.5 and bis 45001.75 the range runs from day 45000 to before day 45002, so both
    // end days count in full.
    return QStringLiteral("Belegdatum >= ") + jetDatum(std::floor(von)) + QStringLiteral(" AND Belegdatum < ") +
           jetDatum(std::floor(bis) + 1);
}

// The opening words come as UTF-8 because some callers pass umlauts. They end in a colon, so the
// path stands on a line of its own and the sentence goes on below it.
QString fehlertext(const char* anfang, const QString& pfad, long nummer, const QString& beschreibung) {
    return QString::fromUtf8(anfang) + CR + pfad + CR + QStringLiteral("ist ein Fehler aufgetreten!") + CR + CR +
           QStringLiteral("Nr: ") + QString::number(nummer) + CR + QStringLiteral("Beschreibung: ") + beschreibung;
}

// A file of the selection's rows beside the target, removed on every way
// out unless it was taken over.
class Hilfsdatei {
public:
    explicit Hilfsdatei(const QString& pfad) : m_pfad(pfad) {}
    // An empty path means that there is nothing left to remove. A copy of the object would remove
    // the same file a second time, so the callers build it in place with emplace and never copy
    // it.
    ~Hilfsdatei() {
        if (!m_pfad.isEmpty()) QFile::remove(m_pfad);
    }
    const QString& pfad() const { return m_pfad; }
    // To be called once the file has been renamed to its final place; from then on the destructor
    // leaves the disk alone.
    void uebernommen() { m_pfad.clear(); }

private:
    QString m_pfad;
};

// For /data/J.MDB, "neu" and process 4711 the name is /data/.J.MDB.neu4711. Staying in the
// target's folder lets the later rename work without copying across file systems, and the process
// number keeps two running programs on one machine apart.
QString beiseite(const QString& ziel, const char* art) {
    const QFileInfo f(ziel);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + u'.' + QString::fromLatin1(art) +
           QString::number(QCoreApplication::applicationPid());
}

// Expects a statement whose first column is the count. A result without rows counts as 0; errors
// of the engine go on to the caller.
long zaehlen(dao::Database& db, const QString& sql) {
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    const long n = rs.Eof() ? 0 : vb::CLng(rs.Wert(0));
    rs.Close();
    return n;
}

}  // namespace

bool JournalDatumGueltig(const Variant& v) {
    // Null and Empty mean that no date was entered and are turned down without a conversion. For
    // other values the conversion itself decides, so this accepts just what CDate accepts, and
    // callers may use CDate afterwards.
    if (v.istNull() || v.istEmpty()) return false;
    try {
        vb::CDate(v);
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}

QString JournalSicherungspfad(const QString& gespeichert) {
    // A setting that is empty or holds only blanks falls back to the default file name; either way
    // BenutzerdateiPfad makes the final path.
    const QString p = gespeichert.trimmed();
    return BenutzerdateiPfad(p.isEmpty() ? QStringLiteral("JOUR0001.MDB") : p);
}

QString MitSicherungsendung(const QString& pfad) {
    QString p = pfad;
    // "jour" becomes "jour.MDB", "jour.mdb" stays as it is, and "jour.bak" becomes "jour.bak.MDB":
    // another ending is kept and added to, not replaced.
    if (!p.contains(u'.')) p += QStringLiteral(".MDB");
    if (p.right(4).toUpper() != QStringLiteral(".MDB")) p += QStringLiteral(".MDB");
    return p;
}

std::vector<Suchfeld> JournalSuchfelder() {
    std::vector<Suchfeld> felder;
    try {
        dao::Database& db = AktiverMandant().MandantDatenbank;
        const dao::TableDef td = db.TableDefs(QStringLiteral("Journal"));
        const auto f = td.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const QString name = f(i).Name();
            const int typ = f(i).Type();
            // Each column is listed twice, as Journal.Name and as Name, so that a search condition
            // may use either form.
            felder.push_back({QStringLiteral("Journal.") + name, typ});
            felder.push_back({name, typ});
        }
    } catch (const vb::Fehler&) {
    }
    // If the table cannot be read, the list holds what was gathered up to then and may be empty.
    // The caller gets no error, only fewer fields to check conditions against.
    return felder;
}

namespace {

// Voucher numbers compare as the program orders them: numbers as numbers.
QString vergleich(const QString& wert, const char* op) {
    return QStringLiteral("BelegnummernVergleichen(Belegnummer, ") + literal(wert) + QStringLiteral(") ") +
           QString::fromLatin1(op) + QStringLiteral(" 0");
}

}  // namespace

QString BelegnummernBedingung(const QString& eingabe) {
    // Turns the entry into a condition: "10" asks for equality, "10-20" for both limits, "10-" for
    // the lower and "-20" for the upper one. Limits are inclusive. A blank entry or a lone hyphen
    // gives an empty string, which the caller takes as no restriction.
    const QString wert = eingabe.trimmed();
    if (wert.isEmpty()) return {};
    const qsizetype strich = wert.indexOf(u'-');
    if (strich < 0) {
        // "0010" is voucher 10; a text keeps the engine's equality.
        return vb::BelegnummerIstZahl(wert) ? vergleich(wert, "=") : QStringLiteral("Belegnummer = ") + literal(wert);
    }
    // The first hyphen divides the entry; further ones stay in the upper limit. Blanks around both
    // halves are dropped, so "10 - 20" equals "10-20".
    const QString unten = wert.left(strich).trimmed(), oben = wert.mid(strich + 1).trimmed();
    if (!unten.isEmpty() && !oben.isEmpty()) return vergleich(unten, ">=") + QStringLiteral(" AND ") + vergleich(oben, "<=");
    if (!unten.isEmpty()) return vergleich(unten, ">=");
    if (!oben.isEmpty()) return vergleich(oben, "<=");
    return {};
}

QString JournalAuswahlbedingung(const Journalauswahl& a, bool melden) {
    // Collects the active parts of the selection and joins them at the end. An empty result means
    // no restriction, and JournalSichern then leaves out the WHERE altogether.
    QStringList teile;
    if (a.leereListe) teile << QStringLiteral("Journal.LfdNr < 0");
    const std::vector<Suchfeld> felder = JournalSuchfelder();
    for (const QString& aussen : {a.suchsql, a.vorlageSql}) {
        if (aussen.trimmed().isEmpty()) continue;
        // Conditions from outside the program run only as one expression
        // over the journal's fields.
        if (SuchbedingungPruefen(aussen, felder))
            teile << aussen;
        else if (melden)
            Meldung(SuchEingabeFehler);
    }
    // The number entry counts only while its switch is on; an entry without a usable limit adds
    // nothing, as an empty pair of brackets would break the statement.
    if (a.belegnummerAktiv) {
        const QString b = BelegnummernBedingung(a.belegnummer);
        if (!b.isEmpty()) teile << b;
    }
    // The two dates work independently, so one alone leaves the range open on the other side. The
    // last day is taken in full, as in tagesbereich.
    if (JournalDatumGueltig(a.von)) teile << QStringLiteral("Belegdatum >= ") + jetDatum(std::floor(vb::CDate(a.von)));
    if (JournalDatumGueltig(a.bis)) teile << QStringLiteral("Belegdatum < ") + jetDatum(std::floor(vb::CDate(a.bis)) + 1);
    QString r;
    for (const QString& t : teile) {
        if (!r.isEmpty()) r += QStringLiteral(" AND ");
        // The brackets keep an OR inside one part from reaching into the next: "A OR B" and "C"
        // give (A OR B) AND (C), whereas without them C would bind to B alone.
        r += u'(' + t + u')';
    }
    return r;
}

// --- backup --------------------------------------------------------------------------

bool JournalSichern(const QString& pfad, bool neuErzeugen, const QString& bedingung) {
    // Copies the rows matching bedingung into pfad, either into a new file or appended to the
    // existing one, and returns whether that succeeded. The condition goes into the statement as
    // it is, so it must already be complete SQL without the word WHERE, as JournalAuswahlbedingung
    // builds it.
    MandantZustand& m = AktiverMandant();
    dao::Workspace& ws = rohsql::Arbeitsbereich();
    Sanduhr(true);
    bool ok = false;
    // Common exit once the copying stage has been reached. It captures ok by reference and so
    // returns the value at the time of the call, not the false it starts with. The earlier
    // refusals switch the hourglass off themselves.
    auto ende = [&] {
        Sanduhr(false);
        Meldung(QStringLiteral("Die Journalsicherung ist beendet!"));
        return ok;
    };
    const QFileInfo info(pfad);
    if (!OrdnerVorhanden(info.absolutePath())) {
        Sanduhr(false);
        Meldung(QStringLiteral("Der Ordner der Sicherungsdatei ist nicht vorhanden:") + CR + info.absolutePath() + CR + CR +
                QStringLiteral("Es wurde nichts gesichert."));
        return false;
    }
    // A missing file is created even when appending was asked for. From here on neu decides the
    // statement, the row check and the rename.
    const bool neu = neuErzeugen || !DateiVorhanden(pfad);
    // The engine would only say that the file cannot be locked: a user
    // looks for another station instead of at the folder's rights. The
    // folder takes the new file or the append's rollback journal.
    const QFileInfo ordner(info.absolutePath());
    if (!ordner.isWritable() || (!neu && !info.isWritable())) {
        Sanduhr(false);
        Meldung(fehlertext(neu ? "Bei der Erstellung der Sicherungsdatei: " : "Bei der Sicherung der Journalbuchungen in: ", pfad,
                           3027,
                           (ordner.isWritable() ? QStringLiteral("Die Sicherungsdatei ist schreibgeschützt.")
                                                : QStringLiteral("Der Ordner der Sicherungsdatei ist schreibgeschützt: ") +
                                                      ordner.absoluteFilePath()) +
                               CR + QStringLiteral("Es wurde nichts gesichert.")));
        return false;
    }
    std::optional<Hilfsdatei> neueDatei;
    if (neu) {
        Hilfetext(QStringLiteral("Sicherungsdatei wird erzeugt! Bitte warten..."));
        neueDatei.emplace(beiseite(pfad, "neu"));
        // A leftover with the same name, from an earlier process with this number, would be in the
        // way of creating the file.
        QFile::remove(neueDatei->pfad());
        try {
            dao::Database d = ws.CreateDatabase(neueDatei->pfad(), QString::fromLatin1(dao::dbLangGeneral));
            d.Close();
        } catch (const vb::Fehler& e) {
            Sanduhr(false);
            Meldung(fehlertext("Bei der Erstellung der Sicherungsdatei: ", pfad, e.Nummer(), e.Beschreibung()));
            return false;
        }
    }
    // For a new file the work goes to the helper file, and the messages still name pfad, the file
    // the user chose. When appending, both are the same.
    const QString ziel = neu ? neueDatei->pfad() : pfad;

    // While others book, the rows come from one committed state of the file
    // (a read over the whole selection would hold off their saves).
    std::optional<Hilfsdatei> stand;
    // Declared after the two helper files and therefore destroyed before them: the database
    // objects are gone when the destructors remove the files.
    std::optional<dao::Database> quelle;
    std::optional<dao::Database> zieldb;
    try {
        if (AndereArbeitsplaetze() > 0) {
            stand.emplace(beiseite(pfad, "stand"));
            QFile::remove(stand->pfad());
            m.MandantDatenbank.KonsistenteKopie(stand->pfad());
            // Our own copy: opened writable, as the statement runs on it.
            quelle = ws.OpenDatabase(stand->pfad());
        }
        // Open in the workspace before the transaction: the statement's IN
        // names it.
        zieldb = ws.OpenDatabase(ziel);
    } catch (const vb::Fehler& e) {
        Meldung(fehlertext("Bei der Sicherung der Journalbuchungen in: ", pfad, e.Nummer(), e.Beschreibung()));
        // The target is opened last, so on an error here only the copy can be open. ok is still
        // false, and ende returns that.
        if (quelle) vb::FehlerUebergehen([&] { quelle->Close(); });
        return ende();
    }
    dao::Database& lesen = quelle ? *quelle : m.MandantDatenbank;
    // The statement runs on the source database and names the target file through IN. A new file
    // gets SELECT * INTO Journal IN 'file' FROM Journal, which also creates the table; an existing
    // one gets INSERT INTO, which needs the table to be there.
    const QString in = QStringLiteral(" IN ") + literal(ziel);
    const QString wo = bedingung.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bedingung;
    const QString sql = neu ? QStringLiteral("SELECT * INTO Journal") + in + QStringLiteral(" FROM Journal") + wo
                            : QStringLiteral("INSERT INTO Journal") + in + QStringLiteral(" SELECT * FROM Journal") + wo;
    Hilfetext(QStringLiteral("Journalbuchungen werden gesichert! Bitte warten..."));
    try {
        rohsql::Transaktion t(ws);
        lesen.Execute(sql, dao::dbFailOnError);
        t.Festschreiben();
        // Set after the commit, so an error in the statement or in the commit itself leaves it
        // false.
        ok = true;
    } catch (const vb::Fehler& e) {
        Meldung(fehlertext("Bei der Sicherung der Journalbuchungen in: ", pfad, e.Nummer(), e.Beschreibung()));
    }
    if (ok && neu) {
        // The new file replaces the old one only when it holds every row of
        // the selection.
        try {
            // Counted on the same source the rows were read from. With other stations at work that
            // is the copy, where their new bookings cannot shift the number.
            const long soll = zaehlen(lesen, QStringLiteral("SELECT COUNT(*) FROM Journal") + wo);
            // Counts the whole table, which is right for a new file because it holds nothing but
            // this selection. An appended file also has older rows, so it is not compared.
            const long ist = zaehlen(*zieldb, QStringLiteral("SELECT COUNT(*) FROM Journal"));
            if (soll != ist)
                throw vb::Fehler(3001, QStringLiteral("Die Sicherungsdatei enthält %1 statt %2 Buchungen.").arg(ist).arg(soll));
        } catch (const vb::Fehler& e) {
            ok = false;
            Meldung(fehlertext("Bei der Sicherung der Journalbuchungen in: ", pfad, e.Nummer(), e.Beschreibung()));
        }
    }
    // Both connections are closed before the file is converted and renamed. An error in closing
    // does not change the result.
    vb::FehlerUebergehen([&] { zieldb->Close(); });
    if (quelle) vb::FehlerUebergehen([&] { quelle->Close(); });
    // The file is handed on: any SQLite reader must open it. An older file
    // appended to is converted on the way; if that fails it keeps its form,
    // which the program reads as before.
    if (ok) {
        try {
            dao::OhneEigeneKollation(ziel);
        } catch (const vb::Fehler& e) {
            // A new file that could not be converted is given up and an existing target stays as
            // it was. For an append the rows are already committed, so ok stays true.
            if (neu) {
                ok = false;
                Meldung(fehlertext("Bei der Erstellung der Sicherungsdatei: ", pfad, e.Nummer(), e.Beschreibung()));
            }
        }
    }
    if (ok && neu) {
        // On POSIX systems std::rename replaces an existing target in one step, while
        // QFile::rename refuses when the target exists. Until this succeeds the old backup is
        // untouched; if it fails, the helper file is removed on return.
        if (std::rename(QFile::encodeName(ziel).constData(), QFile::encodeName(pfad).constData()) == 0) {
            neueDatei->uebernommen();
        } else {
            ok = false;
            Meldung(fehlertext("Bei der Erstellung der Sicherungsdatei: ", pfad, 3044,
                               QStringLiteral("Die neue Datei konnte nicht an ihren Platz gebracht werden.")));
        }
    }
    return ende();
}

// --- restore -------------------------------------------------------------------------

namespace {

// The backup file's rows of the range, read forward from a connection of
// their own (read only); the file stays open while the object lives.
class Sicherungszeilen {
public:
    // The members are initialised in the order of their declaration: workspace, file, recordset,
    // each needing the one before. Reordering the declarations would break this. Errors in opening
    // or in the query leave the constructor as vb::Fehler.
    Sicherungszeilen(const QString& pfad, const QString& bereich)
        : m_ws(dao::DBEngine::CreateWorkspace()), m_datei(m_ws.OpenDatabase(pfad, false, true)),
          m_rs(m_datei.OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE ") + bereich, dao::dbOpenForwardOnly)) {
        const auto f = m_rs.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            spalten << f(i).Name();
            if (f(i).Name().compare(QStringLiteral("LfdNr"), Qt::CaseInsensitive) == 0) lfdSpalte = i;
        }
    }
    // Closes in the reverse order of opening. Each step is shielded on its own, so that one
    // failing does not skip the others and no error leaves the destructor.
    ~Sicherungszeilen() {
        vb::FehlerUebergehen([&] { m_rs.Close(); });
        vb::FehlerUebergehen([&] { m_datei.Close(); });
        vb::FehlerUebergehen([&] { m_ws.Close(); });
    }
    dao::Recordset& rs() { return m_rs; }
    QStringList spalten;
    // Stays -1 when the file has no LfdNr column; error messages then cannot name the booking.
    int lfdSpalte = -1;

private:
    dao::Workspace m_ws;
    dao::Database m_datei;
    dao::Recordset m_rs;
};

}  // namespace

bool JournalZuruecksichern(const QString& pfad, bool vorherLoeschen, double von, double bis, const QString& titel,
                           const QString& vonText, const QString& bisText) {
    // Adds the file's bookings from von to bis to the journal, on request after deleting the
    // client's bookings of the same days. The two texts serve only the question; the range comes
    // from the numbers. True is returned only after the commit; a refusal, a "No" and an error all
    // give false.
    MandantZustand& m = AktiverMandant();
    // It ends in the reorganisation, which needs the client to itself.
    if (ReorganisationVerweigert()) return false;

    QString frage;
    if (vorherLoeschen) {
        frage = QStringLiteral("Achtung! Bei dieser Rücksicherung werden bestehende Daten") + CR +
                QStringLiteral("aus dem Journal vom: ") + vonText + QStringLiteral(" bis: ") + bisText +
                QStringLiteral(" gelöscht!") + CR + CR;
        if (m.GoBDProtokoll >= 1)
            frage += QStringLiteral("Je nach Protokollierung werden Löschungen der Historie hinzugefügt.") + CR + CR;
    } else {
        frage = QStringLiteral("Achtung! Bei dieser Rücksicherung werden die Daten") + CR +
                QStringLiteral("aus der Sicherungsdatei dem Journal hinzugefügt!") + CR + CR;
    }
    frage += QStringLiteral("Rücksicherung jetzt durchführen?");
    // The second button is the default, so pressing Enter without reading answers "No".
    if (Meldung(frage, knopf::vbYesNo + knopf::vbExclamation + knopf::vbDefaultButton2, titel) != knopf::vbYes)
        return false;

    Sanduhr(true);
    Hilfetext(QStringLiteral("Sicherungsdatei wird geöffnet! Bitte warten..."));
    // The same text selects the rows to test, to check for locks, to delete and to read back, so
    // what is deleted and what is restored cover the same days.
    const QString bereich = tagesbereich(von, bis);
    // The file's rows of the range are read first: a file that cannot be
    // read changes nothing.
    try {
        Sicherungszeilen probe(pfad, bereich);
        // The empty loop is the test: it fetches every row, so damage further on in the file shows
        // up now and not after the deletion. The object ends with the try block and closes the
        // file again.
        for (dao::Recordset& rs = probe.rs(); !rs.Eof(); rs.MoveNext()) {
        }
    } catch (const vb::Fehler& e) {
        Sanduhr(false);
        Meldung(fehlertext("Beim Öffnen der Sicherungsdatei: ", pfad, e.Nummer(), e.Beschreibung()));
        return false;
    }

    dao::Database& db = m.MandantDatenbank;
    if (vorherLoeschen) {
        // Locked months stay as they are: refused before any change.
        QStringList gesperrt;
        // Months count from 1 but the array from 0, so March is entry 2. With January and March
        // locked the list becomes "1,3" and the query asks for Month(Belegdatum) IN (1,3), within
        // the current booking year only.
        for (int mo = 1; mo <= 12; ++mo)
            if (m.Monatssperren[static_cast<size_t>(mo - 1)]) gesperrt << QString::number(mo);
        // Without locked months the query is skipped; the list in the brackets of IN would be
        // empty.
        if (!gesperrt.isEmpty()) {
            long n = 0;
            try {
                n = zaehlen(db, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE ") + bereich +
                                    QStringLiteral(" AND Year(Belegdatum) = ") + QString::number(m.AktuellesBuchungsjahr) +
                                    QStringLiteral(" AND Month(Belegdatum) IN (") + gesperrt.join(u',') + u')');
            } catch (const vb::Fehler& e) {
                n = -1;
                Sanduhr(false);
                Meldung(rohsql::Fehlerzeilen(QStringLiteral("Die Buchungen des Zeitraums konnten nicht gelesen werden!"), e));
                return false;
            }
            if (n > 0) {
                Sanduhr(false);
                Meldung(QStringLiteral("Die Rücksicherung ist nicht möglich:") + CR + QStringLiteral("Im Zeitraum liegen ") +
                            QString::number(n) +
                            (n == 1 ? QStringLiteral(" Buchung in einem gesperrten Monat.") : QStringLiteral(" Buchungen in gesperrten Monaten.")) +
                            CR + CR + QStringLiteral("Es wurde nichts geändert."),
                        knopf::vbOKOnly + knopf::vbExclamation);
                return false;
            }
        }
    }

    // The history's index by booking, before the transaction: each deletion
    // copy re-points the booking's older copies.
    JournalIndizesSicherstellen();
    // This number and schritt follow the progress for the error message: schritt names the stage,
    // dateiNr the booking in the file. 0 means that no single booking is to be named.
    int32_t dateiNr = 0;
    QString schritt;
    bool ok = false;
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        if (vorherLoeschen) {
            Hilfetext(QStringLiteral("Journaldaten werden gelöscht! Bitte warten..."));
            schritt = QStringLiteral("Beim Löschen der Buchungen des Zeitraums");
            // The log entry comes before the deletion and is a condition for it: if it cannot be
            // written, the exception ends the run.
            if (!AktionProtokollieren(QStringLiteral("Journalrücksicherung mit Löschung"),
                                      QStringLiteral("Von: ") + vb::Format(Variant::Datum(von), QStringLiteral("Short Date")) +
                                          QStringLiteral(" Bis: ") + vb::Format(Variant::Datum(bis), QStringLiteral("Short Date"))))
                throw vb::Fehler(3001, QStringLiteral("Das Aktionsprotokoll konnte nicht geschrieben werden."));
            // Finalised bookings go like the others, each with its deletion
            // copy; then the range in one statement.
            JournalHistorieLoeschkopien(std::floor(von), std::floor(bis) + 1);
            // The deletion copies must come first, as the rows are gone after this statement.
            // Their limits, floor(von) and floor(bis) + 1, are those of tagesbereich; if one
            // changes, the other must follow, or bookings would be deleted without a copy.
            db.Execute(QStringLiteral("DELETE FROM Journal WHERE ") + bereich, dao::dbFailOnError);
        }

        Hilfetext(QStringLiteral("Daten werden zurückgesichert! Bitte warten..."));
        schritt = QStringLiteral("Beim Zurücksichern");
        // One number drawn at the start, counted up: nobody else books
        // meanwhile (the reorganisation at the end needs the client alone).
        int32_t naechste = 1;
        {
            const Variant s = NaechsterSchluessel(2, false);
            // Without a starting number no row is inserted; the exception also takes back the
            // deletion.
            if (s.istNull() || s.istEmpty()) throw vb::Fehler(3001, QStringLiteral("Keine freie laufende Nummer."));
            naechste = vb::CLng(s);
        }
        // The file's rows again, read as they are stored: a failure now
        // takes everything back.
        Sicherungszeilen datei(pfad, bereich);
        dao::Recordset ziel = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        ziel.Index(QStringLiteral("PrimaryKey"));
        // The client's columns that the file has, by position in the file.
        std::vector<std::pair<QString, int>> zuordnung;
        {
            QHash<QString, int> dateiSpalten;
            // Names are compared in lower case, so neither spelling nor column order has to match.
            // If the file has "belegdatum" at position 3, the pair is ("Belegdatum", 3). Columns
            // found only in the file are passed over, and those found only in the client are not
            // set from it.
            for (int i = 0; i < datei.spalten.size(); ++i) dateiSpalten.insert(datei.spalten[i].toLower(), i);
            const auto f = ziel.Fields();
            for (int i = 0; i < f.Count(); ++i) {
                const QString name = f(i).Name();
                const auto it = dateiSpalten.constFind(name.toLower());
                if (it != dateiSpalten.constEnd()) zuordnung.emplace_back(name, *it);
            }
        }
        for (dao::Recordset& z = datei.rs(); !z.Eof(); z.MoveNext()) {
            // Cleared for each row, so that a row without a number is not reported under the
            // number of the one before.
            dateiNr = 0;
            if (datei.lfdSpalte >= 0) {
                const Variant nr = z.Wert(datei.lfdSpalte);
                if (!nr.istNull()) dateiNr = vb::CLng(nr);
            }
            ziel.AddNew();
            for (const auto& [name, i] : zuordnung) ziel.SetzeWert(name, z.Wert(i));
            // Must follow the copying loop, which has just written the file's own number. The new
            // numbers run on without a gap, such as 501, 502, 503, and avoid a clash with bookings
            // already in the journal.
            ziel.SetzeWert(QStringLiteral("LfdNr"), Variant(naechste++));
            // The file's mark is overwritten as well: the booking enters the journal under a new
            // number and starts there without history.
            ziel.SetzeWert(QStringLiteral("HistorieVorhanden"), Variant(false));
            ziel.Update();
        }
        ziel.Close();
        // The rows are done; an error in the reorganisation must not be blamed on the last booking
        // read.
        dateiNr = 0;
        schritt = QStringLiteral("Bei der Neuverbuchung");
        // Runs inside the transaction on purpose: if it fails, the inserted rows and the deletion
        // are taken back with it, and no journal is left that has not been posted anew.
        if (!Buchungsreorganisation(false, false))
            throw vb::Fehler(3001, QStringLiteral("Die Buchungs-Reorganisation ist gescheitert."));
        t.Festschreiben();
        ok = true;
    } catch (const vb::Fehler& e) {
        // The transaction object and the file's reader are already destroyed when control gets
        // here, so the changes are taken back before the message waits for the user.
        Sanduhr(false);
        QString text = QStringLiteral("Die Journalrücksicherung wurde abgebrochen, es wurde nichts geändert!") + CR + CR + schritt;
        // With a number the sentence reads, for example, "Beim Zurücksichern der Buchung Nr. 17
        // der Sicherungsdatei ist ein Fehler aufgetreten."; without one the middle part is left
        // out. The number is the one in the file, where the user can look it up, not the newly
        // given one.
        if (dateiNr != 0) text += QStringLiteral(" der Buchung Nr. ") + QString::number(dateiNr) + QStringLiteral(" der Sicherungsdatei");
        text += QStringLiteral(" ist ein Fehler aufgetreten.") + CR + CR + QStringLiteral("Nr: ") + QString::number(e.Nummer()) + CR +
                QStringLiteral("Beschreibung: ") + e.Beschreibung();
        Meldung(text, knopf::vbOKOnly + knopf::vbExclamation);
        return false;
    }
    Sanduhr(false);
    if (ok) Meldung(QStringLiteral("Die Journalrücksicherung ist beendet!"));
    return ok;
}
