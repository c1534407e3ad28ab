/*
 * Copies the active client's data into a client file that it creates first and activates last.
 * MandantKopieren asks for the number, has MandantAnlegen make the file, takes a snapshot of the
 * source and then works table by table: strukturErgaenzen widens the new table, zeilenKopieren
 * replaces its rows. Paths and database handles sit together in one Dateien object, whose
 * destructor closes them and deletes the snapshot on each way out. The new file itself is deleted
 * only by the failure paths, and the handles must be closed before that and before the activation.
 */
#include "maintenance/MandantKopieren.h"

#include <QFile>
#include <QStringList>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Sperrwarten.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"

std::function<void(const QString&, int)> MandantKopierenNachTabelle;

namespace {

const QChar CR(13);

// The whole client number of an answer, -1 for anything else.
int nummerAusAntwort(const QString& antwort) {
    // An empty answer, which includes a cancelled input box, and any text that is not a number
    // give -1, and the caller then ends without a message.
    const QString t = antwort.trimmed();
    if (t.isEmpty() || !vb::IsNumeric(vb::Variant(t))) return -1;
    const double wert = vb::Val(vb::Variant(t));
    // A number with a fraction differs from its own whole part (12.5 against 12) and is refused.
    // The limit of 9999 also means the caller's narrowing to int16_t loses nothing.
    if (wert != double(int(wert)) || wert < 0 || wert > 9999) return -1;
    return int(wert);
}

// The search name handed to MandantAnlegen. No row, a Null or a database error each give an empty
// text, so an unreadable name does not stop the copy.
QString suchnameDesAktiven() {
    try {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("SELECT Suchname FROM Mandant"),
                                                                             dao::dbOpenSnapshot);
        const QString s = rs.Eof() ? QString() : vb::alsText(rs.Wert(0)).value_or(QString());
        rs.Close();
        return s.trimmed();
    } catch (const vb::Fehler&) {
        return {};
    }
}

// Appends to ziel every field of quelle it lacks (names without regard to
// case), with the source's type, size, attributes, default, required and
// zero-length flag; a new text or memo field allows an empty text.
void strukturErgaenzen(dao::TableDef& ziel, const dao::TableDef& quelle) {
    dao::Felder zf = ziel.Fields();
    const dao::Felder qf = quelle.Fields();
    for (int i = 0; i < qf.Count(); ++i) {
        const dao::Field q = qf(i);
        // A field both tables have is left as the new file defines it, even where type or size
        // differ.
        if (zf.Enthaelt(q.Name())) continue;
        // The properties are set while the field is still detached; Append then adds the finished
        // definition to the table.
        dao::Field neu = ziel.CreateField(q.Name(), q.Type(), q.Size());
        neu.SetAttributes(q.Attributes());
        if (!q.DefaultValue().isEmpty()) neu.SetDefaultValue(q.DefaultValue());
        neu.SetRequired(q.Required());
        neu.SetAllowZeroLength(q.Type() == dao::dbText || q.Type() == dao::dbMemo ? true : q.AllowZeroLength());
        zf.Append(neu);
    }
}

// The rows of quelle's table in place of ziel's, matched by field name.
void zeilenKopieren(dao::Database& ziel, const dao::Database& quelle, const QString& tabelle) {
    // The column list comes from the source and is named on both sides of the INSERT, so the
    // column order of the two tables does not matter. Every source column must exist in ziel by
    // now, which is why strukturErgaenzen runs first. Columns that only ziel has are not named and
    // take their default.
    const dao::Felder qf = quelle.TableDefs(tabelle).Fields();
    QByteArray spalten;
    for (int i = 0; i < qf.Count(); ++i) {
        if (i) spalten += ", ";
        spalten += rohsql::Bezeichner(qf(i).Name());
    }
    // The freshly created file may hold rows of its own; left in place they would mix with the
    // copied ones or collide with their keys. This happens even when the source yields no columns.
    ziel.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(ziel, tabelle));
    if (spalten.isEmpty()) return;
    // Both databases appear in one statement, so they have to be reachable from one connection;
    // MandantKopieren opens them on the same workspace.
    ziel.SqliteAusfuehren("INSERT INTO " + rohsql::Tabelle(ziel, tabelle) + " (" + spalten + ") SELECT " + spalten +
                          " FROM " + rohsql::Tabelle(quelle, tabelle));
}

// A failed copy: what failed, why (a lock names the station holding the
// source), what was left behind.
void fehlschlagMelden(const QString& kopf, long nummer, const QString& beschreibung, const QString& quelle,
                      const QString& rest) {
    // quelle is the path of the active client's file, not of the snapshot, because the other
    // stations are looked up by it. An empty rest means the new file is gone, and the text then
    // says that no client was created.
    QString t = kopf + CR + CR;
    if (IstSperrfehler(nummer)) {
        const QString andere = AndereStationen(quelle);
        t += QStringLiteral("Die Daten des aktuellen Mandanten sind gerade an einem anderen Arbeitsplatz gesperrt") +
             (andere.isEmpty() ? QString() : QStringLiteral(" (") + andere + u')') + QStringLiteral(".") + CR +
             QStringLiteral("Bitte wiederholen Sie das Umkopieren, wenn dort gespeichert wurde.") + CR + CR;
    }
    t += QStringLiteral("Nr: ") + QString::number(nummer) + CR + QStringLiteral("Beschreibung: ") + beschreibung + CR + CR +
         (rest.isEmpty() ? QStringLiteral("Es wurde kein neuer Mandant angelegt.") : rest);
    Meldung(t);
}

// Owns the handles and the snapshot for the length of one copy. The destructor does not touch the
// file in neu: a finished copy has to survive it.
struct Dateien {
    QString neu;       // the new client's file
    QString abbild;    // the source's committed state
    dao::Workspace ws;
    dao::Database ziel, quelle;

    // Databases are closed before the workspace they were opened on. Each close is guarded
    // separately, so an error in one does not keep the others open. Resetting the handles lets the
    // destructor call this again after an explicit call.
    void schliessen() {
        vb::FehlerUebergehen([&] { if (quelle.istOffen()) quelle.Close(); });
        vb::FehlerUebergehen([&] { if (ziel.istOffen()) ziel.Close(); });
        vb::FehlerUebergehen([&] { if (ws.kern()) ws.Close(); });
        quelle = dao::Database();
        ziel = dao::Database();
        ws = dao::Workspace();
    }
    // Removes the snapshot with its SQLite rollback journal and its lock file. Files that do not
    // exist are passed over, so it can run before the snapshot is made and more than once.
    void abbildEntfernen() {
        if (abbild.isEmpty()) return;
        QFile::remove(abbild);
        QFile::remove(abbild + QStringLiteral("-journal"));
        QFile::remove(dao::mehrplatz::SperrdateiPfad(abbild));
    }
    ~Dateien() {
        schliessen();
        abbildEntfernen();
    }
};

}  // namespace

void MandantKopieren() {
    MandantZustand& m = AktiverMandant();
    // Kept for the end: if the activation of the copy is refused, this client is activated again.
    const int16_t vorher = m.AktiveMandantNr;
    if (vorher < 0 || !m.MandantDatenbank.istOffen()) {
        Meldung(QStringLiteral("Es ist kein Mandant aktiv, dessen Daten umkopiert werden könnten."));
        return;
    }
    // 1
    const QString antwort = ui::InputBox(QStringLiteral("Bitte geben Sie die Mandant-Nr an, in den die") + CR +
                                         QStringLiteral("vorhandenen Daten des aktuellen Mandanten") + CR +
                                         QStringLiteral("hineinkopiert werden sollen.") + CR + CR +
                                         QStringLiteral("Die Mandant-Nr darf noch nicht vorhanden sein."));
    const int eingabe = nummerAusAntwort(antwort);
    if (eingabe < 0) return;
    const auto nr = int16_t(eingabe);
    const QString quelle = m.MandantDatenbank.Name();

    Dateien d;
    d.neu = PfadNormalisieren(m.Datenverzeichnis + MandantDateiname(nr));
    // 2
    if (DateiVorhanden(d.neu)) {
        // The refusal has to come before MandantAnlegen. From then on a failure deletes d.neu,
        // which here would be a client that existed already.
        Meldung(QStringLiteral("Die Mandant-Nr ist bereits vorhanden!") + CR + CR +
                QStringLiteral("Bitte wiederholen Sie die Aktion und geben eine") + CR + QStringLiteral("neue Mandant-Nr an."));
        return;
    }
    // 3: MandantAnlegen says itself why it made no client.
    bool erfolg = false;
    MandantAnlegen(nr, m.AktuellesBuchungsjahr, m.Hauptwährung, m.HauptwährungNachkomma, erfolg, suchnameDesAktiven());
    if (!erfolg) return;
    // Set as soon as the file exists, whatever becomes of the copy; the client window rereads its
    // list when it finds this flag.
    MandantenlisteVeraltet = true;

    // Empty when the new file went again, else why it stayed.
    auto neueDateiEntfernen = [&]() -> QString {
        // The handles go first, since Windows does not delete a file that is still open. The
        // returned text is passed to fehlschlagMelden as its rest.
        d.schliessen();
        long nummer = 0;
        QString text;
        if (MandantDateiEntfernen(d.neu, nummer, text)) return {};
        return QStringLiteral("Die angelegte Datei ") + d.neu + QStringLiteral(" konnte nicht entfernt werden:") + CR + text;
    };

    // The source as one committed state, while other stations keep saving.
    d.abbild = PfadNormalisieren(m.Datenverzeichnis + QStringLiteral("Umkopieren") + QString::number(nr) +
                                 QStringLiteral("_") + dao::mehrplatz::EigeneStation().id + QStringLiteral(".tmp"));
    // A snapshot of the same name can be left from an interrupted run. The name holds the new
    // number and the station's id, so two stations do not write to the same one.
    d.abbildEntfernen();
    Sanduhr(true);
    try {
        BeiSperreWiederholen(MandantArbeitsbereich(), [&] { m.MandantDatenbank.KonsistenteKopie(d.abbild); });
    } catch (const vb::Fehler& e) {
        Sanduhr(false);
        const QString rest = neueDateiEntfernen();
        fehlschlagMelden(QStringLiteral("Fehler beim Öffnen der Quell-Datenbank!"), e.Nummer(), e.Beschreibung(), quelle,
                         rest);
        Hilfetext(QString());
        return;
    }

    // The new file on a workspace of its own, all tables in one transaction.
    QString tabelle;
    try {
        d.ws = dao::DBEngine::CreateWorkspace();
        // The new file is opened exclusively, the snapshot read-only.
        d.ziel = d.ws.OpenDatabase(d.neu, true, false);
        d.quelle = d.ws.OpenDatabase(d.abbild, false, true);
        rohsql::Transaktion t(d.ws);
        const dao::Tabellendefinitionen tabellen = d.ziel.TableDefs();
        QStringList namen;
        // The names are collected before the loop, which appends fields to these tables. The new
        // file's tables decide what is copied: a table found only in the source is not carried
        // over.
        for (int i = 0; i < tabellen.Count(); ++i) namen << tabellen(i).Name();
        const dao::Tabellendefinitionen quellTabellen = d.quelle.TableDefs();
        int k = 0;
        for (const QString& name : namen) {
            // Remembered outside the try block so that the failure message can name the table.
            tabelle = name;
            Hilfetext(name + QStringLiteral(" werden importiert! Bitte warten..."));
            AktuelleOberflaeche().Ereignisse();
            if (quellTabellen.Enthaelt(name)) {
                dao::TableDef ziel = d.ziel.TableDefs(name);
                strukturErgaenzen(ziel, quellTabellen(name));
                zeilenKopieren(d.ziel, d.quelle, name);
            } else {
                // A table the source lacks stays empty.
                d.ziel.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(d.ziel, name));
            }
            ++k;
            // Runs inside the transaction: a vb::Fehler thrown here reaches the catch block before
            // Festschreiben, like an error in the copying itself.
            if (MandantKopierenNachTabelle) MandantKopierenNachTabelle(name, k);
        }
        // The copied Mandant rows carry the source's number. The new one can only be set after the
        // loop, because zeilenKopieren would overwrite it.
        tabelle = QStringLiteral("Mandant");
        d.ziel.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(d.ziel, QStringLiteral("Mandant")) + " SET \"MandantNr\" = ?1",
                                {vb::Variant(nr)});
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        Sanduhr(false);
        const QString rest = neueDateiEntfernen();
        fehlschlagMelden(QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!") + CR + CR +
                             QStringLiteral("Tabelle: ") + tabelle,
                         e.Nummer(), e.Beschreibung(), quelle, rest);
        Hilfetext(QString());
        return;
    }
    // The new file is still open exclusively here, and MandantAktivieren could not open it before
    // this.
    d.schliessen();
    d.abbildEntfernen();
    Sanduhr(false);
    Hilfetext(QString());

    // Only the finished copy becomes the active client, with its password
    // and login, which are now the source's.
    bool aktiviert = false;
    MandantAktivieren(nr, aktiviert, true);
    if (!aktiviert) {
        // The activation has said why; the copy itself is complete.
        MandantWiederAktivieren(vorher);
        Meldung(QStringLiteral("Der neue Mandant ") + QString::number(nr) +
                QStringLiteral(" wurde angelegt und umkopiert, aber nicht aktiviert."));
        return;
    }
    Meldung(QStringLiteral("Der neue Mandant wurde angelegt, aktiviert und umkopiert."));
}
