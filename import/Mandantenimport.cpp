/*
 * Copies accounts, booking templates and journal entries from another client file, or accounts
 * from a chart of accounts, into the active client. Quelldatei opens the source, Kopieren works
 * through the chosen kinds, and an Artlauf handles one kind row by row, matching columns by name.
 * Accounts must come first, because bookings are accepted only when their accounts exist in the
 * target. An outer transaction spans the run and an inner one each kind, so a failed kind is
 * undone without losing those finished before it. Counts, skipped values and errors gather in
 * Ergebnis, from which Schlussmeldung builds the closing text.
 */
#include "import/Mandantenimport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <map>
#include <set>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Buchen.h"
#include "posting/Kontenwerte.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"

using vb::Variant;

namespace mandantenimport {

namespace {

const QChar CR(13);

// Null, Empty and values without a text form all become an empty string, which kontoVorhanden
// treats as no account.
QString text(const Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    return vb::alsText(v).value_or(QString());
}

void merken(vb::ErrObjekt& err, const vb::Fehler& e) {
    err.Number = e.Nummer();
    err.Description = e.Beschreibung();
}

bool istSqliteDatei(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // An SQLite 3 file starts with these 15 characters and a zero byte. The length 16 is given so
    // that the literal's closing zero takes part in the comparison. A file that is shorter or
    // cannot be opened counts as not SQLite.
    return f.read(16) == QByteArray("SQLite format 3", 16);
}

// A source column and the target column of the same name.
struct Spaltenpaar {
    int quelle;
    int ziel;
    QString name;
};

// Pairs columns by a text key of their names, so their order in the two tables does not matter.
// Source columns unknown to the target drop out here and are not listed among the skipped values.
std::vector<Spaltenpaar> zuordnen(const dao::Recordset& quelle, const dao::Recordset& ziel) {
    std::map<QString, int> zielNamen;
    const dao::Felder z = ziel.Fields();
    // With emplace the first column wins should two names have the same key.
    for (int i = 0; i < z.Count(); ++i) zielNamen.emplace(vb::TextSchluessel(z(i).Name()), i);
    std::vector<Spaltenpaar> paare;
    const dao::Felder q = quelle.Fields();
    for (int i = 0; i < q.Count(); ++i) {
        const QString name = q(i).Name();
        const auto it = zielNamen.find(vb::TextSchluessel(name));
        if (it != zielNamen.end()) paare.push_back({i, it->second, name});
    }
    return paare;
}

// The month locks of one year, read once per year of a run.
class Sperren {
public:
    bool Gesperrt(double datum) {
        const int jahr = vb::Year(datum);
        auto it = m_jahre.find(jahr);
        if (it == m_jahre.end()) {
            std::array<bool, 12> s{};
            const QStringList felder =
                EinstellungLesen(QStringLiteral("MonatSperre") + QString::number(jahr), Variant(QString())).split(u';');
            // "0;0;1" locks March only: entry i belongs to month i + 1, and months beyond the end
            // of the list stay open.
            for (int i = 0; i < 12 && i < felder.size(); ++i) s[size_t(i)] = vb::Val(Variant(felder[i].trimmed())) == 1.0;
            it = m_jahre.emplace(jahr, s).first;
        }
        return it->second[size_t(vb::Month(datum) - 1)];
    }

private:
    std::map<int, std::array<bool, 12>> m_jahre;
};

// One kind of one run.
class Artlauf {
public:
    // Keeps references to all three objects, so they must outlive the run. The counters in
    // Ergebnis change while the rows are being worked on.
    Artlauf(const Auftrag& a, const Beobachter& b, Ergebnis& e, int art) : m_a(a), m_b(b), m_e(e), m_art(art) {}

    // False when the kind ended early (abort); throws on a failure.
    bool Laufen(dao::Recordset& quelle, dao::Recordset& ziel) {
        long gesamt = 0;
        if (!quelle.Eof()) {
            // A DAO recordset knows its full count only after the last record has been visited,
            // hence the trip to the end and back.
            quelle.MoveLast();
            gesamt = quelle.RecordCount();
            quelle.MoveFirst();
        }
        m_e.quellzeilen[size_t(m_art)] = gesamt;
        if (m_b.beginn) m_b.beginn(m_art, gesamt);
        m_paare = zuordnen(quelle, ziel);
        const QString schluesselSpalte = m_art == artKonten     ? QStringLiteral("KontoNr")
                                         : m_art == artVorlagen ? QStringLiteral("Nr")
                                                                : QStringLiteral("LfdNr");
        if (m_art == artVorlagen) {
            // Opened once for the whole kind, because dauerbuchungen appends to it for each
            // template written.
            m_dauerZiel = AktiverMandant().MandantDatenbank.OpenRecordset(QStringLiteral("Dauerbuchungen"), dao::dbOpenTable);
        }
        long& geschrieben = m_e.geschrieben[size_t(m_art)];
        geschrieben = 0;
        long position = 1;
        for (; !quelle.Eof(); quelle.MoveNext(), ++position) {
            const Variant schluessel = quelle.Wert(schluesselSpalte);
            if (zeile(quelle, ziel, schluessel, schluesselSpalte)) ++geschrieben;
            // With 200 rows, row 50 gives 100 - 150 * 100 / 200 = 25, and the last row gives
            // exactly 100. The integer division rounds the rest down and so the progress up: row 1
            // of 3 shows 34.
            if (m_b.fuellung) m_b.fuellung(m_art, int(100 - ((gesamt - position) * 100) / gesamt));
            // The observer is asked at each tenth row whether to stop. Leaving here skips the
            // closing of the collected postings, and the caller then does not commit the kind.
            if (position % 10 == 0 && m_b.zehnte && m_b.zehnte(m_art, geschrieben)) return false;
        }
        // The collected postings are closed once after the last row. A failure has to be thrown,
        // as only that makes Kopieren roll the journal rows back with them. Without any accepted
        // booking there is nothing to close.
        if (m_sammel.has_value()) {
            vb::ErrObjekt f;
            if (!m_sammel->Abschliessen(false, &f)) throw vb::Fehler(f.Number ? f.Number : 5, f.Description);
        }
        return true;
    }

private:
    void kopieren(const dao::Recordset& quelle, dao::Recordset& ziel, const std::vector<Spaltenpaar>& paare,
                  const QString& auslassen, const QString& schluessel, const QString& artName) {
        for (const Spaltenpaar& p : paare) {
            // The left-out column is a key the caller sets itself; an empty name means that the
            // key is copied like the other values.
            if (!auslassen.isEmpty() && p.name.compare(auslassen, Qt::CaseInsensitive) == 0) continue;
            try {
                ziel.Fields(p.ziel).SetValue(quelle.Wert(p.quelle));
            } catch (const vb::Fehler&) {
                // A value the target field refuses costs only that value: it is noted with kind,
                // key and column, and the rest of the row is still copied.
                m_e.ausgelassen.push_back({artName, schluessel, p.name});
            }
        }
    }

    // True when a row was written.
    bool zeile(dao::Recordset& quelle, dao::Recordset& ziel, const Variant& schluessel, const QString& schluesselSpalte) {
        const QString name = ArtName(m_art);
        if (m_art == artJournal) return buchung(quelle, ziel, schluessel);
        // Seek relies on the index that zielOeffnen has set for accounts and templates.
        ziel.Seek(QStringLiteral("="), schluessel);
        // The action is 0 to skip, 1 to overwrite the row found, 2 to add under a new number and 3
        // to add under the source's own number.
        const int16_t aktion = Zeilenaktion(m_art, !ziel.NoMatch(), m_a.gleicheNr[size_t(m_art)]);
        if (aktion == 0) return false;
        if (aktion == 1) ziel.Edit();
        else ziel.AddNew();
        Variant zielSchluessel = schluessel;
        if (aktion == 2) {
            // If template 7 exists and is to be added, it gets the next free number. The old key
            // is kept out of the copy, the new one is set afterwards, and the schedules follow to
            // the new number.
            zielSchluessel = NaechsterSchluessel(3, false);
            if (zielSchluessel.istEmpty() || zielSchluessel.istNull())
                throw vb::Fehler(3021, QStringLiteral("Die nächste Vorlagennummer ist nicht lesbar."));
        }
        kopieren(quelle, ziel, m_paare, aktion == 2 ? schluesselSpalte : QString(), text(schluessel), name);
        if (aktion == 2) ziel.SetzeWert(schluesselSpalte, zielSchluessel);
        // A failure in the schedules leaves through the exception, and the kind's transaction
        // takes the template back with them.
        if (m_art == artVorlagen) dauerbuchungen(schluessel, zielSchluessel);
        ziel.Update();
        return true;
    }

    // The standing bookings of a template go with it: the target's schedule
    // of the number is replaced by the source's.
    void dauerbuchungen(const Variant& quellNr, const Variant& zielNr) {
        dao::Recordset quelle;
        // The source is queried before anything is deleted, so when the query fails the target's
        // schedule stays as it was.
        try {
            quelle = m_a.quelle->OpenRecordset(
                QStringLiteral("SELECT * FROM Dauerbuchungen WHERE VorlagenNr = ") + QString::number(vb::CLng(quellNr)),
                dao::dbOpenSnapshot);
        } catch (const vb::Fehler&) {
            return;  // a source without schedules
        }
        const QString nr = QString::number(vb::CLng(zielNr));
        // This also runs when the source has the table but no rows for the template; the target's
        // schedule for that number is then empty.
        AktiverMandant().MandantDatenbank.Execute(QStringLiteral("DELETE * FROM Dauerbuchungen WHERE VorlagenNr = ") + nr,
                                                  dao::dbFailOnError);
        // The column pairs are worked out at the first schedule with rows and reused for the
        // templates that follow.
        if (m_dauerPaare.empty() && !quelle.Eof()) m_dauerPaare = zuordnen(quelle, m_dauerZiel);
        for (; !quelle.Eof(); quelle.MoveNext()) {
            m_dauerZiel.AddNew();
            // The template number is left out of the copy and set from zielNr, since the template
            // may have received a new number.
            kopieren(quelle, m_dauerZiel, m_dauerPaare, QStringLiteral("VorlagenNr"), nr, QStringLiteral("Dauerbuchungen"));
            m_dauerZiel.SetzeWert(QStringLiteral("VorlagenNr"), zielNr);
            m_dauerZiel.Update();
        }
    }

    // The target's accounts, read once: the accounts kind has run before.
    bool kontoVorhanden(const Variant& konto) {
        // Filled at the first booking that gets this far, within the running transaction, so
        // accounts written earlier in the same run are included.
        if (!m_konten) {
            m_konten.emplace();
            dao::Database& db = AktiverMandant().MandantDatenbank;
            dao::Anweisung a(db, "SELECT KontoNr FROM " + rohsql::Tabelle(db, QStringLiteral("Konten")));
            while (a.Schritt()) m_konten->insert(vb::TextSchluessel(text(a.Spalte(0))));
        }
        const QString nr = text(konto);
        // An empty number counts as missing. The caller therefore asks about the VAT account only
        // when one is given.
        return !nr.isEmpty() && m_konten->count(vb::TextSchluessel(nr)) > 0;
    }

    // Checks placeholder, date, month lock and accounts in this order and counts a rejected row
    // under the first one that fails. A number is drawn and a target row begun only after all of
    // them have passed.
    bool buchung(dao::Recordset& quelle, dao::Recordset& ziel, const Variant& schluessel) {
        // The value is -2 until the first row is seen, then 1 when the source has the column and
        // -1 when it lacks it, so the fields are searched once per run.
        if (m_neubuchung < -1) m_neubuchung = quelle.Fields().Enthaelt(QStringLiteral("Neubuchung")) ? 1 : -1;
        // A placeholder of an entry window is no booking.
        if (m_neubuchung > 0) {
            const Variant n = quelle.Wert(QStringLiteral("Neubuchung"));
            if (!n.istNull() && !n.istEmpty() && vb::CBool(n)) {
                ++m_e.platzhalter;
                return false;
            }
        }
        const Variant datum = quelle.Wert(QStringLiteral("Belegdatum"));
        if (datum.istNull() || datum.istEmpty()) {
            ++m_e.nichtBuchbar;
            return false;
        }
        // The time of day is cut off before the lock is looked up.
        if (m_sperren.Gesperrt(std::trunc(vb::CDate(datum)))) {
            ++m_e.gesperrt;
            return false;
        }
        const Variant ust = quelle.Wert(QStringLiteral("UStKonto"));
        // The two main accounts must exist in the target; the VAT account may be empty, but if it
        // is given it must exist as well.
        if (!kontoVorhanden(quelle.Wert(QStringLiteral("Ausgangskonto"))) ||
            !kontoVorhanden(quelle.Wert(QStringLiteral("Gegenkonto"))) || (!text(ust).isEmpty() && !kontoVorhanden(ust))) {
            ++m_e.ohneKonto;
            return false;
        }
        // The next journal number is asked for once and then counted on here for the rest of the
        // run.
        if (!m_lfdNr) {
            const Variant n = NaechsterSchluessel(2, false);
            if (n.istEmpty() || n.istNull())
                throw vb::Fehler(3021, QStringLiteral("Die nächste laufende Nummer des Journals ist nicht lesbar."));
            m_lfdNr = vb::CLng(n);
        }
        // Created only for the first row that passes the checks, which is how Laufen knows whether
        // there is anything to close.
        if (!m_sammel.has_value()) m_sammel.emplace();
        ziel.AddNew();
        kopieren(quelle, ziel, m_paare, QStringLiteral("LfdNr"), text(schluessel), ArtName(m_art));
        ziel.SetzeWert(QStringLiteral("LfdNr"), Variant(*m_lfdNr));
        // These two flags describe the booking in the source, so the copied values are overwritten
        // before the row is saved.
        ziel.SetzeWert(QStringLiteral("FibuExport"), Variant(false));
        ziel.SetzeWert(QStringLiteral("HistorieVorhanden"), Variant(false));
        BuchungsWerteFeld werte;
        // The values are taken from the target record after copying and overwriting, so the
        // posting works with what the row will hold.
        BuchungswerteMerken(2, werte, ziel);
        if (!m_sammel->Hinzufuegen(werte)) {
            // A booking the collection refuses must also give up its begun row, or the next AddNew
            // would meet an unfinished one.
            ziel.CancelUpdate();
            ++m_e.nichtBuchbar;
            return false;
        }
        ziel.Update();
        // Counted on only after a successful Update: if number 501 is refused, the next accepted
        // booking gets 501 and the series has no gap.
        ++*m_lfdNr;
        return true;
    }

    const Auftrag& m_a;
    const Beobachter& m_b;
    Ergebnis& m_e;
    int m_art;
    std::vector<Spaltenpaar> m_paare, m_dauerPaare;
    dao::Recordset m_dauerZiel;
    std::optional<Sammelbuchung> m_sammel;
    std::optional<int32_t> m_lfdNr;
    std::optional<std::set<QString>> m_konten;
    Sperren m_sperren;
    int m_neubuchung = -2;
};

// The main currency of a source client, empty when the source names none
// (a Morbek file, an older client file).
QString quellwaehrung(const Auftrag& a) {
    QString w;
    if (!a.quelle || !a.quelle->istOffen()) return w;
    // A missing table or column is passed over and leaves the text empty, which Kopieren takes as
    // no conflict of currencies.
    vb::FehlerUebergehen([&] {
        dao::Recordset rs =
            a.quelle->OpenRecordset(QStringLiteral("SELECT Hauptwährung FROM Mandant"), dao::dbOpenSnapshot, dao::dbReadOnly);
        if (!rs.Eof()) w = text(rs.Wert(0)).trimmed();
    });
    return w;
}

// Accounts come from the source client when one is open, otherwise from the chosen chart. The
// other kinds use a.quelle without a test, so the caller must have made sure that it is open.
dao::Recordset quelleOeffnen(const Auftrag& a, int art) {
    switch (art) {
        case artKonten:
            if (a.quelle && a.quelle->istOffen())
                return a.quelle->OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable, dao::dbReadOnly);
            if (!a.plaene || !a.plaene->istOffen() || a.plan.isEmpty()) throw vb::Fehler(3011, QStringLiteral("Kein Kontenplan gewählt."));
            return a.plaene->OpenRecordset(a.plan, dao::dbOpenTable, dao::dbReadOnly);
        case artVorlagen:
            return a.quelle->OpenRecordset(QStringLiteral("Buchungsvorlagen"), dao::dbOpenTable, dao::dbReadOnly);
        default:
            // Both end dates belong to the range. The order by LfdNr makes the new numbers follow
            // the sequence of the source.
            return a.quelle->OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE (Belegdatum BETWEEN ") +
                                               SqlDatum(Variant::Datum(a.von)) + QStringLiteral(" AND ") +
                                               SqlDatum(Variant::Datum(a.bis)) + QStringLiteral(") ORDER BY LfdNr"),
                                           dao::dbOpenSnapshot, dao::dbReadOnly);
    }
}

dao::Recordset zielOeffnen(int art) {
    dao::Database& db = AktiverMandant().MandantDatenbank;
    // Indexed by the kind, so the order of the names must match the values of artKonten,
    // artVorlagen and artJournal.
    static const char* tabellen[] = {"Konten", "Buchungsvorlagen", "Journal"};
    dao::Recordset rs = db.OpenRecordset(QString::fromLatin1(tabellen[art]), dao::dbOpenTable);
    // Seek needs a current index. The journal gets none because its rows are only appended and
    // never looked up.
    if (art == artKonten) rs.Index(QStringLiteral("PrimaryKey"));
    else if (art == artVorlagen) rs.Index(QStringLiteral("VorlagenNr"));
    return rs;
}

}  // namespace

QString ArtName(int art) {
    switch (art) {
        case artKonten: return QStringLiteral("Konten");
        case artVorlagen: return QStringLiteral("Vorlagen");
        case artJournal: return QStringLiteral("Journal");
        default: return {};
    }
}

// The position of an entry is the value Zeilenaktion expects as gleicheNr: 0 skips, 1 replaces, 2
// adds.
QStringList GleicheNrListe(int art) {
    switch (art) {
        case artKonten: return {QStringLiteral("Nicht einfügen"), QStringLiteral("Ersetzen")};
        case artVorlagen: return {QStringLiteral("Nicht einfügen"), QStringLiteral("Ersetzen"), QStringLiteral("Hinzufügen")};
        case artJournal: return {QStringLiteral("Immer hinzufügen")};
        default: return {};
    }
}

int16_t Zeilenaktion(int art, bool vorhanden, int16_t gleicheNr) {
    if (art == artJournal) return 2;
    if (!vorhanden) return 3;
    // Accounts cannot be added under a new number, so a choice of 2 is lowered to 1 and replaces.
    // A negative choice, meaning nothing usable, becomes 0 and skips the row.
    const int16_t hoechste = art == artKonten ? 1 : 2;
    return gleicheNr < 0 ? 0 : std::min(gleicheNr, hoechste);
}

Quelldatei::~Quelldatei() { Schliessen(); }

void Quelldatei::Schliessen() {
    // The database must be closed before the folder goes, because its file lies inside and
    // QTemporaryDir deletes the folder when it is destroyed. An error while closing is passed over
    // so that the cleanup still happens.
    if (m_db.istOffen()) vb::FehlerUebergehen([&] { m_db.Close(); });
    m_db = dao::Database();
    m_ordner.reset();
    m_kopie.clear();
}

bool Quelldatei::Oeffnen(const QString& pfad, vb::ErrObjekt& fehler) {
    // An earlier source is given up first, even if the new file then fails to open.
    Schliessen();
    MandantZustand& m = AktiverMandant();
    dao::Workspace& ws = rohsql::Arbeitsbereich();
    QString kopie;
    bool ok = vb::Versuchen(fehler, [&] {
        // A file in another format is opened read-only where it lies; only SQLite files are read
        // from a private copy.
        if (!istSqliteDatei(pfad)) {
            m_db = ws.OpenDatabase(pfad, false, true);
            return;
        }
        auto ordner = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/taldrin-import-XXXXXX"));
        if (!ordner->isValid()) throw vb::Fehler(3044, QStringLiteral("Der temporäre Ordner konnte nicht angelegt werden."));
        kopie = ordner->filePath(QStringLiteral("Quelle.MDB"));
        // The active client's own file is copied through its open connection.
        const bool eigene = m.MandantDatenbank.istOffen() &&
                            QFileInfo(m.MandantDatenbank.Name()).canonicalFilePath() == QFileInfo(pfad).canonicalFilePath();
        if (eigene) {
            m.MandantDatenbank.KonsistenteKopie(kopie, Kopieeinstellung);
        } else {
            dao::Database original = ws.OpenDatabase(pfad, false, true);
            try {
                original.KonsistenteKopie(kopie, Kopieeinstellung);
            } catch (...) {
                // The original is closed on failure as well, and the exception goes on to
                // Versuchen, which fills fehler.
                vb::FehlerUebergehen([&] { original.Close(); });
                throw;
            }
            original.Close();
        }
        // The folder is taken over only once the copy is complete. If something throws before
        // this, the local pointer removes the folder on its way out.
        m_ordner = std::move(ordner);
        m_kopie = kopie;
        m_db = ws.OpenDatabase(kopie, false, true);
    });
    // A file that is no database at all shows itself at the first read.
    if (ok && !vb::Versuchen(fehler, [&] { (void)m_db.TableDefs().Count(); })) ok = false;
    if (!ok) {
        // The user knows the file chosen, not the private copy read in its place.
        if (!kopie.isEmpty()) fehler.Description.replace(kopie, pfad);
        Schliessen();
    }
    return ok;
}

// Works through the kinds in their fixed order. A failure stops the later ones, whereas a kind
// that was aborted or could not be opened does not. The outer commit at the end keeps whatever
// kinds succeeded.
Ergebnis Kopieren(const Auftrag& a, const Beobachter& b) {
    Ergebnis e;
    MandantZustand& m = AktiverMandant();
    dao::Workspace& ws = rohsql::Arbeitsbereich();
    rohsql::Transaktion lauf(ws);
    bool weiter = true;
    // Amounts of another main currency would be taken as this client's own.
    const QString fremd = quellwaehrung(a), eigen = m.Hauptwährung.trimmed();
    // A currency unknown on either side counts as no conflict, and "EUR" equals "eur".
    const bool andereWaehrung = !fremd.isEmpty() && !eigen.isEmpty() && fremd.compare(eigen, Qt::CaseInsensitive) != 0;
    for (int art = 0; art < AnzahlArten; ++art) {
        if (!a.arten[size_t(art)]) continue;
        if (!weiter) {
            // After a failure the remaining chosen kinds are reported as failed without being
            // tried.
            e.ausgang[size_t(art)] = Ausgang::Fehler;
            continue;
        }
        // Accounts are still copied when the currencies differ; only templates and journal are
        // held back.
        if (andereWaehrung && art != artKonten) {
            e.ausgang[size_t(art)] = Ausgang::Waehrung;
            e.quellwaehrung = fremd;
            e.zielwaehrung = eigen;
            continue;
        }
        dao::Recordset quelle, ziel;
        vb::ErrObjekt f;
        // The test for an open source stands before quelleOeffnen, which relies on it for
        // templates and journal. A failed opening is reported through oeffnungsfehler, and ende is
        // not called for that kind.
        if ((art != artKonten && (!a.quelle || !a.quelle->istOffen())) ||
            !vb::Versuchen(f, [&] { quelle = quelleOeffnen(a, art); })) {
            e.ausgang[size_t(art)] = Ausgang::Quellfehler;
            if (b.oeffnungsfehler) b.oeffnungsfehler(QStringLiteral("Fehler beim Öffnen der Quelldaten:"), art, f);
            continue;
        }
        if (!vb::Versuchen(f, [&] { ziel = zielOeffnen(art); })) {
            e.ausgang[size_t(art)] = Ausgang::Zielfehler;
            if (b.oeffnungsfehler) b.oeffnungsfehler(QStringLiteral("Fehler beim Öffnen der Zieldaten:"), art, f);
            continue;
        }
        // Artlauf counts straight into e, so the figures before this kind are kept in order to
        // restore them if it is undone.
        const size_t ausgelassenVorher = e.ausgelassen.size();
        const long platzhalter = e.platzhalter, gesperrt = e.gesperrt, ohneKonto = e.ohneKonto, nichtBuchbar = e.nichtBuchbar;
        bool ganz = false;
        try {
            // Declared before the Artlauf so that it is destroyed after it: the run's recordset
            // and collected postings are gone before an uncommitted stage is rolled back.
            rohsql::Transaktion stufe(ws);
            Artlauf l(a, b, e, art);
            ganz = l.Laufen(quelle, ziel);
            if (ganz && art == artKonten) {
                // The range of checked years dates from before the new accounts, so it is reset
                // before their values are completed. This happens before the commit, so an error
                // here undoes the accounts too.
                m.KontenwerteGeprueftVon = m.KontenwerteGeprueftBis = -1;
                KontenwerteErgaenzen(m.AktuellesBuchungsjahr);
            }
            if (ganz) stufe.Festschreiben();
            e.ausgang[size_t(art)] = ganz ? Ausgang::Importiert : Ausgang::Abgebrochen;
        } catch (const vb::Fehler& fehler) {
            merken(e.fehler, fehler);
            e.fehlerArt = art;
            e.ausgang[size_t(art)] = Ausgang::Fehler;
            weiter = false;
        }
        if (!ganz) {
            // Nothing of a kind rolled back counts.
            e.geschrieben[size_t(art)] = 0;
            // Cutting back to the earlier size removes this kind's entries and keeps those of the
            // kinds before it.
            e.ausgelassen.resize(ausgelassenVorher);
            e.platzhalter = platzhalter;
            e.gesperrt = gesperrt;
            e.ohneKonto = ohneKonto;
            e.nichtBuchbar = nichtBuchbar;
        }
        vb::FehlerUebergehen([&] { quelle.Close(); });
        vb::FehlerUebergehen([&] { ziel.Close(); });
        // Also called after an abort or a failure, with a count of 0.
        if (b.ende) b.ende(art, e.geschrieben[size_t(art)]);
    }
    try {
        lauf.Festschreiben();
    } catch (const vb::Fehler& fehler) {
        merken(e.fehler, fehler);
        // When the outer commit fails nothing has been kept, so each kind already reported as
        // imported turns into a failure with no rows. Kinds that ended otherwise keep their
        // outcome.
        for (int art = 0; art < AnzahlArten; ++art) {
            if (e.ausgang[size_t(art)] == Ausgang::Importiert) {
                e.ausgang[size_t(art)] = Ausgang::Fehler;
                e.geschrieben[size_t(art)] = 0;
                if (e.fehlerArt < 0) e.fehlerArt = art;
            }
        }
    }
    // The checked years no longer hold after a rollback.
    m.KontenwerteGeprueftVon = m.KontenwerteGeprueftBis = -1;
    return e;
}

// Names each chosen kind with its outcome, then adds currency, error, counters and skipped values
// only where there is something to tell.
QString Schlussmeldung(const Auftrag& a, const Ergebnis& e) {
    QString s = QStringLiteral("Der Import ist beendet.") + CR;
    for (int art = 0; art < AnzahlArten; ++art) {
        if (!a.arten[size_t(art)]) continue;
        s += CR + ArtName(art) + QStringLiteral(": ");
        switch (e.ausgang[size_t(art)]) {
            case Ausgang::Importiert:
                s += QStringLiteral("importiert, ") + QString::number(e.geschrieben[size_t(art)]) +
                     QStringLiteral(" Datensätze geschrieben");
                break;
            case Ausgang::Abgebrochen: s += QStringLiteral("nicht importiert (abgebrochen)"); break;
            case Ausgang::Fehler: s += QStringLiteral("nicht importiert (Fehler)"); break;
            case Ausgang::Quellfehler: s += QStringLiteral("nicht importiert (Quelldaten nicht lesbar)"); break;
            case Ausgang::Zielfehler: s += QStringLiteral("nicht importiert (Zieldaten nicht lesbar)"); break;
            case Ausgang::NichtGewaehlt: s += QStringLiteral("nicht importiert"); break;
            case Ausgang::Waehrung: s += QStringLiteral("nicht importiert (andere Hauptwährung)"); break;
        }
    }
    if (!e.quellwaehrung.isEmpty())
        s += QString(CR) + CR + QStringLiteral("Die Beträge des Quellmandanten lauten auf ") + e.quellwaehrung +
             QStringLiteral(", die dieses Mandanten auf ") + e.zielwaehrung +
             QStringLiteral(". Bitte stellen Sie zuerst bei einem der beiden Mandanten die Hauptwährung um.");
    if (e.fehler) {
        s += QString(CR) + CR + QStringLiteral("Fehler beim Import der Daten: ") + ArtName(e.fehlerArt) + CR + QStringLiteral("Nr: ") +
             QString::number(e.fehler.Number) + CR + QStringLiteral("Beschreibung: ") + e.fehler.Description;
    }
    const std::pair<long, const char*> zahlen[] = {
        {e.platzhalter, "Nicht übernommene Platzhalter-Buchungen: "},
        {e.gesperrt, "Nicht gebucht wegen aktiviertem Monatsabschluss: "},
        {e.ohneKonto, "Nicht gebucht wegen fehlendem Konto: "},
        {e.nichtBuchbar, "Nicht buchbare Buchungen: "},
    };
    bool kopf = false;
    for (const auto& [n, t] : zahlen) {
        if (n == 0) continue;
        // The extra line break separates the block from the text above and is added only before
        // the first counter that is not zero.
        if (!kopf) s += CR;
        kopf = true;
        s += CR + QString::fromUtf8(t) + QString::number(n);
    }
    if (!e.ausgelassen.empty()) {
        s += QString(CR) + CR + QStringLiteral("Nicht übernommene Werte (Art, Schlüssel, Spalte):");
        // At most 20 skipped values are listed: with 23 the text ends in "... und 3 weitere".
        const size_t zeigen = std::min<size_t>(e.ausgelassen.size(), 20);
        for (size_t i = 0; i < zeigen; ++i) {
            const Auslassung& x = e.ausgelassen[i];
            s += CR + x.art + QStringLiteral(", ") + x.schluessel + QStringLiteral(", ") + x.spalte;
        }
        if (e.ausgelassen.size() > zeigen)
            s += CR + QStringLiteral("... und ") + QString::number(e.ausgelassen.size() - zeigen) + QStringLiteral(" weitere");
    }
    return s;
}

}  // namespace mandantenimport
