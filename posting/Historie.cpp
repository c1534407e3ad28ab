/*
 * Keeps the history of journal bookings in JournalHistorie and appends rows to the action log. A
 * changed booking leaves a copy of its state, a deleted one a last copy to which its older copies
 * then point; the client's GoBDProtokoll decides which bookings take part. There are three ways to
 * write copies: booking by booking from a recordset, one changed field by prepared SQL, and a
 * whole date range by set statements. They share the column mapping between Journal and
 * JournalHistorie and one number sequence that continues from the highest number stored. The two
 * SQL ways read the Journal rows themselves, so they must run before those rows are changed or
 * deleted.
 */
#include "posting/Historie.h"

#include <functional>
#include <optional>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "posting/Abfrage.h"
#include "posting/Rohsql.h"
#include "platform/dao/SqlLauf.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

// The last four names are the history's own columns. The copy's INSERT fills them itself, so they
// are kept out of the columns taken over from the booking.
const QString historieName = QStringLiteral("JournalHistorie");
const QString feldAenderung = QStringLiteral("Änderungsdatum");
const QString feldLoeschung = QStringLiteral("Löschungsdatum");
const QString feldNummer = QStringLiteral("LfdNrHistorie");
const QString feldNummerLoeschung = QStringLiteral("LfdNrLöschung");

// Null and Empty both count as no value, so a change from one to the other is no difference.
bool leer(const Variant& v) { return v.istNull() || v.istEmpty(); }

// Runs a read and turns a vb::Fehler into an empty optional, so that the caller picks its own
// substitute for a field that is missing or unreadable. Other exceptions pass through.
template <class F>
std::optional<Variant> lesen(F&& f) {
    try {
        return f();
    } catch (const vb::Fehler&) {
        return std::nullopt;
    }
}

// A text counts as well when it can be read as a date, so a date field stored as text still marks
// a booking as finalised.
bool enthaeltDatum(const Variant& v) {
    if (leer(v)) return false;
    if (v.istDatum()) return true;
    return v.istText() && vb::IsDate(v);
}

// Unequal values; Null against a value is a change, a text differs by case.
bool verschieden(const Variant& a, const Variant& b) {
    // With one side empty the result is true, with both empty it is false; after this line both
    // sides hold a value.
    if (leer(a) || leer(b)) return leer(a) != leer(b);
    if (a.istText() && b.istText()) return a.textWert() != b.textWert();
    try {
        // Values of unlike types are compared by value. When they cannot be compared, their text
        // forms decide instead of the error reaching the caller.
        return vb::VergleichWert(a, b) != 0;
    } catch (const vb::Fehler&) {
        return vb::CStr(a) != vb::CStr(b);
    }
}

// One copied field: its position in the booking, name and type in the history.
struct Spalte {
    // Index into the booking's fields and so also into the value vectors of FeldwerteMerken; it is
    // not the parameter number in the INSERT, which skips fields that are not copied.
    int position;
    QString name;
    int typ;
    long groesse;
};

// The mapping from booking to history together with the SQL texts derived from it. The texts
// belong to exactly these columns: a new mapping must come as a new Ziel with empty texts, never
// by changing spalten in place.
struct Ziel {
    std::vector<Spalte> spalten;
    int erfassung = -1;  // position of Erfassungsdatum in the booking
    int marke = -1;      // position of HistorieVorhanden in the booking
    // The INSERT of a copy by (with LfdNr, with deletion number), built once
    // while the columns stay the same.
    mutable QByteArray einfuegen[2][2];
    mutable QByteArray hoechsteNummer;
};

// Matches the fields by name, so a booking field without a counterpart in the history is left out
// of the copies without an error. Throws when the history table cannot be read.
Ziel zielSpalten(const dao::Database& db, const dao::Felder& felder) {
    Ziel z;
    const dao::Felder historie = db.TableDefs(historieName).Fields();
    for (int i = 0; i < felder.Count(); ++i) {
        const QString name = felder(i).Name();
        // Both positions are noted before the check against the history, so they are known even
        // when the history has no such column.
        if (name.compare(QStringLiteral("Erfassungsdatum"), Qt::CaseInsensitive) == 0) z.erfassung = i;
        if (name.compare(QStringLiteral("HistorieVorhanden"), Qt::CaseInsensitive) == 0) z.marke = i;
        if (!historie.Enthaelt(name)) continue;
        const dao::Field h = historie(name);
        const QString n = h.Name();
        // A booking field with one of these names must not be copied, or the INSERT would name the
        // column twice.
        if (n == feldAenderung || n == feldLoeschung || n == feldNummer || n == feldNummerLoeschung) continue;
        z.spalten.push_back({i, n, h.Type(), h.Size()});
    }
    return z;
}

// The columns of the run in progress (JournalHistorieLauf), by database and
// the booking recordset's fields.
struct Laufspalten {
    // Together these form the key under which ziel is valid: a recordset from another database or
    // with other fields makes zielSpaltenImLauf work the mapping out again.
    QString datenbank, schema;
    QStringList felder;
    Ziel ziel;
};
// Null while no run is active. It is shared by the whole process, which is how
// JournalHistorieSpeichern finds the run without being handed it.
Laufspalten*& laufspalten() {
    static Laufspalten* l = nullptr;
    return l;
}

// Without a run the mapping is built into eigen, so the returned reference lives only as long as
// the caller's eigen; within a run it refers to the shared one and eigen stays unused.
const Ziel& zielSpaltenImLauf(const dao::Database& db, const dao::Recordset& buchung, Ziel& eigen) {
    Laufspalten* l = laufspalten();
    if (!l) return eigen = zielSpalten(db, buchung.Fields());
    // Compared name by name: a run calls this for every booking.
    const dao::Felder felder = buchung.Fields();
    const int n = felder.Count();
    bool gleich = n == int(l->felder.size()) && db.Name() == l->datenbank && db.schemaName() == l->schema;
    for (int i = 0; i < n && gleich; ++i) gleich = felder(i).Name() == l->felder[i];
    if (!gleich) {
        // Assigned before the key fields: if reading the structure throws, the old key still
        // stands beside the old mapping. The new Ziel also brings empty SQL texts, so no INSERT of
        // the former columns is used again.
        l->ziel = zielSpalten(db, buchung.Fields());
        l->datenbank = db.Name();
        l->schema = db.schemaName();
        l->felder.clear();
        for (int i = 0; i < n; ++i) l->felder << felder(i).Name();
    }
    return l->ziel;
}

// A field that cannot take its value stays empty in the copy.
void binden(dao::Anweisung& a, int position, const Variant& wert, const Spalte& s) {
    // A text longer than the field is bound as Null rather than cut: with size 50, 50 characters
    // are kept and 51 give Null. A value that cannot be converted to the column's type also
    // becomes Null, so one bad field does not cost the whole copy.
    try {
        if (wert.istText() && (s.typ == dao::dbText) && s.groesse > 0 && wert.textWert().size() > s.groesse)
            a.Binden(position, Variant::Null());
        else
            a.Binden(position, wert, s.typ);
    } catch (const vb::Fehler&) {
        a.Binden(position, Variant::Null());
    }
}

// The history's own columns, as every insert of a copy names them after the
// copied ones.
QByteArray eigeneSpalten() {
    // The order is fixed: change date, deletion date, number, deletion number. Each VALUES or
    // SELECT list that follows these names must supply its last four values in this order.
    return rohsql::Bezeichner(feldAenderung) + ", " + rohsql::Bezeichner(feldLoeschung) + ", " +
           rohsql::Bezeichner(feldNummer) + ", " + rohsql::Bezeichner(feldNummerLoeschung);
}

// Adds one copy; its number is the highest in use + 1, drawn by the insert
// itself so that the statement takes the write lock before it reads.
// Returns the number for a deletion copy (its older copies point to it),
// else 0.
int32_t kopieAnlegen(dao::Database& db, const Ziel& z, const std::function<Variant(const Spalte&)>& wert,
                     const Variant& aenderung, const Variant& loeschung, bool mitLfdNr, bool loeschNummer) {
    // Counted on each call, also when the text is already built, because the two dates are bound
    // behind the columns. With 30 copied columns, LfdNr among them, a copy without LfdNr has n =
    // 29 and its dates are ?30 and ?31.
    int n = 0;
    for (const Spalte& s : z.spalten)
        if (mitLfdNr || s.name.compare(QStringLiteral("LfdNr"), Qt::CaseInsensitive) != 0) ++n;
    // The text depends on the two flags, so each combination has its own. Within a run it is built
    // for the first booking and reused for the following ones.
    QByteArray& text = z.einfuegen[mitLfdNr][loeschNummer];
    if (text.isEmpty()) {
        const QByteArray t = rohsql::Tabelle(db, historieName);
        const QByteArray naechste = "(SELECT COALESCE(MAX(" + rohsql::Bezeichner(feldNummer) + "), 0) + 1 FROM " + t + ")";
        QByteArray spalten, werte;
        int k = 0;
        for (const Spalte& s : z.spalten) {
            if (!mitLfdNr && s.name.compare(QStringLiteral("LfdNr"), Qt::CaseInsensitive) == 0) continue;
            spalten += rohsql::Bezeichner(s.name) + ", ";
            werte += '?' + QByteArray::number(++k) + ", ";
        }
        spalten += eigeneSpalten();
        // Both subqueries are evaluated before the new row exists, so a deletion copy gets the
        // same value as number and as deletion number: with 41 as the highest, both become 42.
        werte += '?' + QByteArray::number(n + 1) + ", ?" + QByteArray::number(n + 2) + ", " + naechste + ", " +
                 (loeschNummer ? naechste : QByteArray("NULL"));
        text = "INSERT INTO " + t + " (" + spalten + ") VALUES (" + werte + ")";
    }
    dao::Anweisung a(db, text, true);
    int p = 0;
    // Must skip exactly the columns that were skipped while the text was built, or the values
    // would shift into neighbouring columns.
    for (const Spalte& s : z.spalten) {
        if (!mitLfdNr && s.name.compare(QStringLiteral("LfdNr"), Qt::CaseInsensitive) == 0) continue;
        binden(a, ++p, wert(s), s);
    }
    a.Binden(n + 1, aenderung, dao::dbDate);
    a.Binden(n + 2, loeschung, dao::dbDate);
    a.Schritt();
    if (!loeschNummer) return 0;
    QByteArray& hoechste = z.hoechsteNummer;
    if (hoechste.isEmpty())
        hoechste = "SELECT MAX(" + rohsql::Bezeichner(feldNummer) + ") FROM " + rohsql::Tabelle(db, historieName);
    // The row just inserted holds the highest number. The callers run this inside a transaction
    // that has already written, so no other connection can add a higher one in between.
    dao::Anweisung nr(db, hoechste, true);
    nr.Schritt();
    const Variant v = nr.Spalte(0);
    nr.Zuruecksetzen();
    return vb::CLng(v);
}

// The copied columns as raw SQL over the booking row "k": the history's
// names and the expressions of their values, each followed by ", ". A text
// longer than the copy's field stays empty there; the booking field at
// position ersetzt takes the expression ersatz instead of its own value.
void kopieSpalten(const Ziel& z, bool mitLfdNr, QByteArray& spalten, QByteArray& ausdruecke, int ersetzt = -1,
                  const QByteArray& ersatz = {}) {
    // The two lists grow in step, one name and one expression per column. Both end with a comma,
    // so the caller must append the history's own columns and their values.
    for (const Spalte& sp : z.spalten) {
        if (!mitLfdNr && sp.name.compare(QStringLiteral("LfdNr"), Qt::CaseInsensitive) == 0) continue;
        const QByteArray b = rohsql::Bezeichner(sp.name);
        const QByteArray wert = sp.position == ersetzt ? ersatz : "k." + b;
        spalten += b + ", ";
        ausdruecke += sp.typ == dao::dbText && sp.groesse > 0
                          ? "CASE WHEN length(" + wert + ") > " + QByteArray::number(qlonglong(sp.groesse)) +
                                " THEN NULL ELSE " + wert + " END, "
                          : wert + ", ";
    }
}

// Callers that hold a transaction of their own take it back first, so it is not left open while
// the message waits for an answer.
void melden(const QString& satz, const vb::Fehler& e) {
    Meldung(rohsql::Fehlerzeilen(satz, e, QStringLiteral("Fehler: ")), knopf::vbOKOnly);
}

}  // namespace

// Only the outermost object creates the shared columns and, through m_aussen, removes them. The
// inner ones must therefore end before the outer one, as they do when they are local variables.
JournalHistorieLauf::JournalHistorieLauf() {
    // a nested run shares the outer one's columns
    if (laufspalten()) return;
    laufspalten() = new Laufspalten;
    m_aussen = true;
}

JournalHistorieLauf::~JournalHistorieLauf() {
    if (!m_aussen) return;
    delete laufspalten();
    laufspalten() = nullptr;
}

// Works in the order: drop copies of bookings that get no deletion copy, fix the starting number,
// hand the older copies to their deletions, insert the deletion copies. The Journal rows are only
// read, so the caller's DELETE must come afterwards and cover the same range.
void JournalHistorieLoeschkopien(double von, double bisVor) {
    const MandantZustand& m = AktiverMandant();
    dao::Database& db = BuchungsDatenbank();
    const QByteArray h = rohsql::Tabelle(db, historieName);
    const QByteArray j = rohsql::Tabelle(db, QStringLiteral("Journal"));
    // Half open: for the year 2023 with bounds 1 January 2023 and 1 January 2024, a booking on 31
    // December 2023 belongs to the range and one on 1 January 2024 does not.
    const QByteArray bereich = "Belegdatum >= ?1 AND Belegdatum < ?2";
    // Which bookings get a copy, as JournalHistorieSpeichern decides.
    const QByteArray mitKopie = m.GoBDProtokoll == 2   ? QByteArray("1")
                                : m.GoBDProtokoll == 1 ? QByteArray("Festschreibungsdatum IS NOT NULL")
                                                       : QByteArray("0");
    const std::vector<Variant> grenzen{Variant(von), Variant(bisVor)};
    // Without a copy the booking's earlier copies go.
    db.SqliteAusfuehren("DELETE FROM " + h + " WHERE LfdNr IN (SELECT LfdNr FROM " + j + " WHERE " + bereich + " AND NOT (" +
                            mitKopie + "))",
                        grenzen);
    // With copies switched off the DELETE has already done all there is to do.
    if (mitKopie == "0") return;

    // Read once and passed on as a value, because the statements below must number from the same
    // start.
    dao::Anweisung hoechste(db, "SELECT COALESCE(MAX(" + rohsql::Bezeichner(feldNummer) + "), 0) FROM " + h, true);
    hoechste.Schritt();
    const Variant basis = hoechste.Spalte(0);
    hoechste.Zuruecksetzen();
    const Variant heute = Variant::Datum(vb::Date());
    // The copies numbered on in the bookings' order, each its own deletion.
    const QByteArray nummern = "SELECT *, ?4 + ROW_NUMBER() OVER (ORDER BY LfdNr) AS Neu FROM " + j + " WHERE " + bereich +
                               " AND (" + mitKopie + ")";
    // ROW_NUMBER begins at 1: with a highest number of 40, the bookings with LfdNr 7, 9 and 12 get
    // 41, 42 and 43. The UPDATE and the INSERT each compute this anew; they agree because neither
    // touches Journal.
    const std::vector<Variant> werte{Variant(von), Variant(bisVor), heute, basis};
    // Every older copy of a booking now belongs to its deletion.
    db.SqliteAusfuehren("UPDATE " + h + " AS x SET " + rohsql::Bezeichner(feldNummerLoeschung) + " = k.Neu, LfdNr = NULL, " +
                            rohsql::Bezeichner(feldLoeschung) + " = ?3 FROM (" + nummern + ") AS k WHERE x.LfdNr = k.LfdNr",
                        werte);
    const Ziel z = zielSpalten(db, db.TableDefs(QStringLiteral("Journal")).Fields());
    QByteArray spalten, ausdruecke;
    kopieSpalten(z, false, spalten, ausdruecke);
    // The deletion copies leave out LfdNr and carry their own number as deletion number, as in a
    // single deletion. The older copies had to be updated before by LfdNr, the link that the
    // UPDATE itself clears.
    db.SqliteAusfuehren("INSERT INTO " + h + " (" + spalten + eigeneSpalten() + ") SELECT " + ausdruecke +
                            "NULL, ?3, k.Neu, k.Neu FROM (" + nummern + ") AS k ORDER BY k.Neu",
                        werte);
}

// The four statements are prepared once and used for all bookings of the run; naechste and the
// last range carry the numbering from one call to the next.
struct JournalHistorieFeldkopien::Daten {
    std::optional<dao::Anweisung> mitUrsprung, ohneUrsprung, verwerfen, hoechste;
    int typ = dao::dbText;          // the changed field's type in the copies
    int32_t naechste = -1;          // the next number; -1: not read yet
    // Range of numbers written by the last successful Schreiben. An end below the start means that
    // there is nothing to take back.
    int32_t letzteVon = 0, letzteBis = -1;
};

// Builds INSERT ... SELECT statements that take the copy straight from the Journal row, with the
// new value put in for the changed field. If that field is Erfassungsdatum itself, the old state's
// copy is dated with ?2, because the row still holds the former date at that time.
JournalHistorieFeldkopien::JournalHistorieFeldkopien(const dao::Database& db, const QString& feld)
    : d(std::make_unique<Daten>()) {
    dao::Database& h = BuchungsDatenbank();
    const dao::Felder felder = db.TableDefs(QStringLiteral("Journal")).Fields();
    const Ziel z = zielSpalten(h, felder);
    int position = -1;
    for (int i = 0; i < felder.Count() && position < 0; ++i)
        if (felder(i).Name().compare(feld, Qt::CaseInsensitive) == 0) position = i;
    for (const Spalte& s : z.spalten)
        if (s.position == position) d->typ = s.typ;
    // ?1 the row, ?2 the new value, ?3 and ?5 the numbers, ?4 today.
    QByteArray spalten, alt, neu, nichts;
    // alt takes all values from the row, neu replaces the one at position by ?2. The column names
    // are the same for both, so the second list of names is thrown away.
    kopieSpalten(z, true, spalten, alt);
    kopieSpalten(z, true, nichts, neu, position, "?2");
    // The old state's copy is dated with the booking's entry date after the change.
    const QByteArray erfasst = z.erfassung < 0           ? QByteArray("NULL")
                               : z.erfassung == position ? QByteArray("?2")
                                                         : "k." + rohsql::Bezeichner(felder(z.erfassung).Name());
    const QByteArray von = " FROM " + rohsql::Tabelle(db, QStringLiteral("Journal")) + " AS k WHERE k.rowid = ?1";
    const QByteArray t = rohsql::Tabelle(h, historieName);
    const QByteArray ziel = "INSERT INTO " + t + " (" + spalten + eigeneSpalten() + ") ";
    const QByteArray neuSelect = "SELECT " + neu + "?4, NULL, ?5, NULL" + von;
    // Old and new state come from one statement: the first SELECT gives the old state with number
    // ?3, the second the new one with ?5. Without the old state only the second SELECT is used.
    d->mitUrsprung.emplace(h, ziel + "SELECT " + alt + erfasst + ", NULL, ?3, NULL" + von + " UNION ALL " + neuSelect);
    d->ohneUrsprung.emplace(h, ziel + neuSelect);
    d->verwerfen.emplace(h, "DELETE FROM " + t + " WHERE " + rohsql::Bezeichner(feldNummer) + " BETWEEN ?1 AND ?2");
    d->hoechste.emplace(h, "SELECT COALESCE(MAX(" + rohsql::Bezeichner(feldNummer) + "), 0) FROM " + t);
}

JournalHistorieFeldkopien::~JournalHistorieFeldkopien() = default;

// Any mode other than 1 and 2 means no copies. The date matters in mode 1 only.
bool JournalHistorieFeldkopien::Gefuehrt(const Variant& festschreibungsdatum) {
    const int16_t modus = AktiverMandant().GoBDProtokoll;
    return modus == 2 || (modus == 1 && enthaeltDatum(festschreibungsdatum));
}

// Call it before the row is updated, since the old state is read from Journal. With a highest
// number of 10 and ursprung set, the old state gets 11, the new one 12, and the next call starts
// at 13.
bool JournalHistorieFeldkopien::Schreiben(int64_t rowid, const Variant& wert, bool ursprung) {
    dao::Anweisung& a = ursprung ? *d->mitUrsprung : *d->ohneUrsprung;
    try {
        // The highest number is read for the first copy only. After that the object counts by
        // itself, which holds as long as nobody else adds copies during the run.
        if (d->naechste < 0) {
            d->hoechste->Schritt();
            d->naechste = vb::CLng(d->hoechste->Spalte(0)) + 1;
            d->hoechste->Zuruecksetzen();
        }
        const int32_t n = d->naechste;
        a.Binden(1, Variant::Long(rowid));
        // Size 0 switches off the length check in binden; the SQL checks the length for the copied
        // column, while the same ?2 may also serve as the date of the old state.
        binden(a, 2, wert, Spalte{-1, {}, d->typ, 0});
        a.Binden(3, Variant(n), dao::dbLong);
        a.Binden(4, Variant::Datum(vb::Date()), dao::dbDate);
        a.Binden(5, Variant(ursprung ? n + 1 : n), dao::dbLong);
        // One statement: both copies or neither.
        a.Schritt();
        // Moved on only after the insert succeeded. A failed call uses up no numbers, and the
        // range still names the copies of the call before, so Verwerfen belongs after a Schreiben
        // that returned true.
        d->letzteVon = n;
        d->letzteBis = ursprung ? n + 1 : n;
        d->naechste = d->letzteBis + 1;
        return true;
    } catch (const vb::Fehler& e) {
        // If the transaction is gone, the earlier copies of the run went with it, so carrying on
        // with the next booking would be wrong and the error goes to the caller.
        if (!dao::TransaktionBesteht(rohsql::Arbeitsbereich())) throw;
        melden(ursprung ? QStringLiteral("Fehler beim Speichern der Ursprungsbuchung für die Journalhistorie!")
                        : QStringLiteral("Fehler beim Speichern der Tabellendaten für die Journalhistorie!"),
               e);
        return false;
    }
}

// After copies 11 and 12 it deletes both, sets the next number back to 11 and the end of the range
// to 10, so that a second call does nothing. The state changes only after the DELETE succeeded.
void JournalHistorieFeldkopien::Verwerfen() {
    if (d->letzteBis < d->letzteVon) return;
    d->verwerfen->Binden(1, Variant(d->letzteVon), dao::dbLong);
    d->verwerfen->Binden(2, Variant(d->letzteBis), dao::dbLong);
    d->verwerfen->Schritt();
    d->naechste = d->letzteVon;
    d->letzteBis = d->letzteVon - 1;
}

std::vector<Variant> FeldwerteMerken(const dao::Recordset& Buchung) {
    // All at once; only when a field fails, one by one with Null for it.
    try {
        return Buchung.Werte();
    } catch (const vb::Fehler&) {
    }
    // A field that fails still takes its place as Null, so that the later values keep their
    // positions, on which the comparison and the copies depend.
    std::vector<Variant> werte;
    try {
        const dao::Felder f = Buchung.Fields();
        werte.reserve(static_cast<size_t>(f.Count()));
        for (int i = 0; i < f.Count(); ++i) werte.push_back(lesen([&] { return f(i).Value(); }).value_or(Variant::Null()));
    } catch (const vb::Fehler&) {
    }
    return werte;
}

// Modes 0 and 2 are decided without reading the row. In mode 1 a Festschreibungsdatum that cannot
// be read counts as not finalised.
bool HistorieWirdGefuehrt(const dao::Recordset& Buchung) {
    const int16_t modus = AktiverMandant().GoBDProtokoll;
    if (modus != 1) return modus == 2;
    return JournalHistorieFeldkopien::Gefuehrt(
        lesen([&] { return Buchung.Wert(QStringLiteral("Festschreibungsdatum")); }).value_or(Variant()));
}

// Lets the mark go out with the caller's own Update. The result must be passed on: the stored row
// then already shows the mark, and only MarkeMitgesetzt tells that the copy of the old state is
// still to be written.
bool HistorieMarkeMitsetzen(dao::Recordset& Buchung) {
    if (!HistorieWirdGefuehrt(Buchung)) return false;
    const Variant v = lesen([&] { return Buchung.Wert(QStringLiteral("HistorieVorhanden")); }).value_or(Variant());
    if (!leer(v) && vb::alsBool(v).value_or(false)) return false;
    Buchung.SetzeWert(QStringLiteral("HistorieVorhanden"), Variant(true));
    return true;
}

// Decides whether the booking is kept, whether anything changed and whether the old state is still
// to be copied, then writes the copies and the mark in one transaction. True also covers the cases
// in which nothing had to be stored.
bool JournalHistorieSpeichern(const std::vector<Variant>& AlteWerte, dao::Recordset& Buchung, bool Loeschung,
                              bool MarkeMitgesetzt) {
    dao::Database& db = BuchungsDatenbank();
    const Variant lfdNr = lesen([&] { return Buchung.Wert(QStringLiteral("LfdNr")); }).value_or(Variant::Null());

    if (!HistorieWirdGefuehrt(Buchung)) {
        // A deletion without history also removes copies left from a time when the booking was
        // kept. An error here is ignored and does not stop the caller's deletion.
        if (Loeschung && !leer(lfdNr)) {
            try {
                db.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(db, historieName) + " WHERE LfdNr = ?1", {lfdNr});
            } catch (const vb::Fehler&) {
            }
        }
        return true;
    }

    std::vector<Variant> jetzt = FeldwerteMerken(Buchung);
    if (!Loeschung) {
        bool geaendert = false;
        const size_t n = std::min(jetzt.size(), AlteWerte.size());
        // Compares by position, so AlteWerte must come from a recordset with the same fields in
        // the same order. The first difference is enough.
        for (size_t i = 0; i < n && !geaendert; ++i) geaendert = verschieden(jetzt[i], AlteWerte[i]);
        if (!geaendert) return true;
    }
    const Variant vorhanden = lesen([&] { return Buchung.Wert(QStringLiteral("HistorieVorhanden")); }).value_or(Variant());
    // In a deletion the copy shows the mark as it stands in the row, so the flag has no effect
    // there.
    MarkeMitgesetzt = MarkeMitgesetzt && !Loeschung;
    // A mark set by this very change does not count as existing history; otherwise the copy of the
    // old state would be left out.
    const bool hatteHistorie = !MarkeMitgesetzt && !leer(vorhanden) && vb::alsBool(vorhanden).value_or(false);

    Ziel eigen;
    const Ziel* zielZeiger = nullptr;
    try {
        zielZeiger = &zielSpaltenImLauf(db, Buchung, eigen);
    } catch (const vb::Fehler& e) {
        melden(QStringLiteral("Fehler beim Öffnen der Tabelle Journalhistorie!"), e);
        return false;
    }
    const Ziel& ziel = *zielZeiger;

    const Variant heute = Variant::Datum(vb::Date());
    const auto aktuell = [&](const Spalte& s) {
        const auto p = static_cast<size_t>(s.position);
        // The copy of the new state shows the mark as it stood before, as
        // when the mark is written after the copies.
        if (MarkeMitgesetzt && s.position == ziel.marke && p < AlteWerte.size()) return AlteWerte[p];
        return p < jetzt.size() ? jetzt[p] : Variant::Null();
    };
    const auto alt = [&](const Spalte& s) {
        return static_cast<size_t>(s.position) < AlteWerte.size() ? AlteWerte[static_cast<size_t>(s.position)]
                                                                  : Variant::Null();
    };

    // Covers both copies, the renumbering of older ones and the mark, so a failure in a later copy
    // also takes back an earlier one.
    std::optional<rohsql::Transaktion> t;
    try {
        t.emplace(rohsql::Arbeitsbereich());
    } catch (const vb::Fehler& e) {
        melden(QStringLiteral("Fehler beim Speichern der Tabellendaten für die Journalhistorie!"), e);
        return false;
    }

    if (!Loeschung && !hatteHistorie) {
        try {
            // The old state is dated with the entry date, not with today: a booking entered on 3
            // March and first changed on 10 March gets a copy dated 3 March for the old state and
            // one dated 10 March for the new one.
            const Variant erfasst = ziel.erfassung >= 0 && static_cast<size_t>(ziel.erfassung) < jetzt.size()
                                        ? jetzt[static_cast<size_t>(ziel.erfassung)]
                                        : Variant::Null();
            kopieAnlegen(db, ziel, alt, erfasst, Variant::Null(), true, false);
        } catch (const vb::Fehler& e) {
            t->Zuruecknehmen();
            melden(QStringLiteral("Fehler beim Speichern der Ursprungsbuchung für die Journalhistorie!"), e);
            return false;
        }
    }

    try {
        if (Loeschung) {
            // The copy is inserted first because the UPDATE needs its number, and it is written
            // without LfdNr. Booking 7 with copies 11 and 12 gets deletion copy 13; then 11 and 12
            // lose LfdNr 7 and point to 13.
            const int32_t n = kopieAnlegen(db, ziel, aktuell, Variant::Null(), heute, false, true);
            // Every older copy of the booking now belongs to this deletion.
            if (!leer(lfdNr)) {
                db.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(db, historieName) + " SET " +
                                        rohsql::Bezeichner(feldNummerLoeschung) + " = ?1, LfdNr = NULL, " +
                                        rohsql::Bezeichner(feldLoeschung) + " = ?2 WHERE LfdNr = ?3",
                                    {Variant(n), heute, lfdNr});
            }
        } else {
            kopieAnlegen(db, ziel, aktuell, heute, Variant::Null(), true, false);
        }
    } catch (const vb::Fehler& e) {
        t->Zuruecknehmen();
        melden(QStringLiteral("Fehler beim Speichern der Tabellendaten für die Journalhistorie!"), e);
        return false;
    }

    // Needed only for the first copies of a booking whose mark the caller has not set. A failure
    // here is shown but does not return false: the copies are still committed.
    if (!Loeschung && !hatteHistorie && !MarkeMitgesetzt) {
        try {
            Buchung.Edit();
            Buchung.SetzeWert(QStringLiteral("HistorieVorhanden"), Variant(true));
            Buchung.Update();
        } catch (const vb::Fehler& e) {
            try {
                // Ends the pending Edit, so that the recordset is not handed back to the caller in
                // edit mode.
                if (Buchung.EditMode() != dao::dbEditNone) Buchung.CancelUpdate();
            } catch (const vb::Fehler&) {
            }
            // The copies stand; only the mark is missing, so a later change
            // copies the old state once more rather than losing it.
            melden(QStringLiteral("Fehler beim Kennzeichnen der Ursprungsbuchung für die Journalhistorie!"), e);
        }
    }

    try {
        t->Festschreiben();
    } catch (const vb::Fehler& e) {
        t->Zuruecknehmen();
        melden(QStringLiteral("Fehler beim Speichern der Tabellendaten für die Journalhistorie!"), e);
        return false;
    }
    return true;
}

// Writes to the client database itself, not to the one BuchungsDatenbank returns. Errors of all
// steps end in false without a message, so logging does not interrupt the action being logged.
bool AktionProtokollieren(const QString& Aktion, const QString& Hinweis) {
    try {
        dao::Database& db = AktiverMandant().MandantDatenbank;
        // Used when the table definition cannot be read. Otherwise the real field sizes apply:
        // with a size of 50, a text of 60 characters is stored with its first 50.
        long aktionGroesse = 50, hinweisGroesse = 255;
        try {
            const dao::TableDef td = db.TableDefs(QStringLiteral("Aktionsprotokoll"));
            aktionGroesse = td.Fields(QStringLiteral("Aktion")).Size();
            hinweisGroesse = td.Fields(QStringLiteral("Hinweis")).Size();
        } catch (const vb::Fehler&) {
        }
        db.SqliteAusfuehren("INSERT INTO " + rohsql::Tabelle(db, QStringLiteral("Aktionsprotokoll")) +
                                " (Aktionsdatum, Aktion, Hinweis) VALUES (?1, ?2, ?3)",
                            {Variant::Datum(vb::Now()), Variant(Aktion.left(static_cast<int>(aktionGroesse))),
                             Variant(Hinweis.left(static_cast<int>(hinweisGroesse)))});
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}
