/*
 * Condenses the journal of a period into one balance per pair of accounts and stores it in a small
 * database of its own, which the list then reads like a table. Ermitteln creates that database on
 * first use, sums the pairs in memory and replaces the table's content in one transaction. Quelle
 * only builds the text for a FROM clause, so the table behind it exists once Ermitteln has created
 * it. The file lives in a folder owned by the object, so the object must outlive every query on
 * it.
 */
#include "lists/Sammelbeleg.h"

#include <map>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

// One row in the making: both sides are summed separately and only set off against each other when
// written.
struct Paar {
    QString ausgang, gegen;  // as first met
    vb::Currency soll, haben;
};

QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

}  // namespace

Sammelbelegdaten::Sammelbelegdaten() { m_pfad = m_ordner.path() + QStringLiteral("/Sammelbeleg.mdb"); }

Sammelbelegdaten::~Sammelbelegdaten() = default;  // the folder goes with its file

// Uses Jet's IN clause to name a table in another file. Quotes in the path are doubled, a'b
// becoming a''b, as they would otherwise end the text; the replacement works on a copy because it
// changes the string in place.
QString Sammelbelegdaten::Quelle() const {
    return QStringLiteral("Sammelbeleg IN '") + QString(m_pfad).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Does its work once; later calls return at the flag, which is set last so that a failed attempt
// does not count as done.
bool Sammelbelegdaten::anlegen(vb::ErrObjekt& fehler) {
    if (m_angelegt) return true;
    return vb::Versuchen(fehler, [&] {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.CreateDatabase(m_pfad);
        dao::TableDef td = db.CreateTableDef(QStringLiteral("Sammelbeleg"));
        td.Fields().Append(td.CreateField(QStringLiteral("Ausgangskonto"), dao::dbText, 10));
        td.Fields().Append(td.CreateField(QStringLiteral("Gegenkonto"), dao::dbText, 10));
        td.Fields().Append(td.CreateField(QStringLiteral("Bezeichnung"), dao::dbText, 50));
        td.Fields().Append(td.CreateField(QStringLiteral("Soll"), dao::dbCurrency));
        td.Fields().Append(td.CreateField(QStringLiteral("Haben"), dao::dbCurrency));
        dao::Index i = td.CreateIndex(QStringLiteral("PrimaryKey"));
        // Plus means ascending and the semicolon separates the fields. The key is unique, so a
        // pair may be written only once, which the summing in Ermitteln sees to.
        i.SetFields(QStringLiteral("+Ausgangskonto;+Gegenkonto"));
        i.SetPrimary(true);
        i.SetUnique(true);
        td.Indexes().Append(i);
        db.TableDefs().Append(td);
        db.Close();
        m_angelegt = true;
    });
}

// von and bis are days, both included: the statement asks for dates before bis + 1, so a booking
// at 14:30 on the last day is still found.
bool Sammelbelegdaten::Ermitteln(double von, double bis, vb::ErrObjekt& fehler) {
    if (!anlegen(fehler)) return false;
    dao::Database& mandant = AktiverMandant().MandantDatenbank;
    // pairs keyed as the table's key compares: without regard to case
    std::map<std::pair<QString, QString>, size_t> index;
    // The index holds positions, not pointers, because the vector moves its elements when it
    // grows. The account spelling met first is the one written.
    std::vector<Paar> paare;
    std::map<QString, QString> namen;
    const bool gelesen = vb::Versuchen(fehler, [&] {
        dao::Recordset rs = mandant.OpenRecordset(
            QStringLiteral("SELECT Ausgangskonto, Gegenkonto, UStKonto, EA, Netto, UStBetrag FROM Journal WHERE Belegdatum >= ") +
                SqlDatum(vb::Variant::Datum(von)) + QStringLiteral(" AND Belegdatum < ") +
                SqlDatum(vb::Variant::Datum(bis + 1)) + QStringLiteral(" ORDER BY Ausgangskonto, Gegenkonto, UStKonto"),
            dao::dbOpenSnapshot, dao::dbReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            const vb::Variant ausgang = rs.Fields(0).Value();
            if (ausgang.istNull()) continue;
            const vb::Variant ea = rs.Fields(3).Value();
            // A missing EA counts as false and puts the amount on the haben side.
            const bool zahlung = !ea.istNull() && vb::CBool(ea);
            const QString a = vb::CStr(ausgang);
            // Each booking feeds up to two pairs: Gegenkonto with Netto and UStKonto with
            // UStBetrag. With EA true, 100 net and 19 tax add 100 and 19 to the soll side of their
            // pairs. A part without account or amount is skipped alone.
            for (const auto [kontoFeld, betragFeld] : {std::pair{1, 4}, std::pair{2, 5}}) {
                const vb::Variant konto = rs.Fields(kontoFeld).Value(), betrag = rs.Fields(betragFeld).Value();
                if (konto.istNull() || betrag.istNull()) continue;
                const QString g = vb::CStr(konto);
                const auto schluessel = std::pair{vb::TextSchluessel(a), vb::TextSchluessel(g)};
                auto it = index.find(schluessel);
                if (it == index.end()) {
                    it = index.emplace(schluessel, paare.size()).first;
                    paare.push_back({a, g, {}, {}});
                }
                Paar& p = paare[it->second];
                (zahlung ? p.soll : p.haben) = (zahlung ? p.soll : p.haben) + vb::CCur(betrag);
            }
        }
        rs.Close();
        dao::Recordset k = mandant.OpenRecordset(QStringLiteral("SELECT KontoNr, Bezeichnung FROM Konten"),
                                                 dao::dbOpenSnapshot, dao::dbReadOnly);
        // The names use the same caseless key as the pairs, so the lookup below finds them
        // whatever the spelling. For keys that coincide the first name stays.
        for (; !k.Eof(); k.MoveNext()) namen.emplace(vb::TextSchluessel(text(k.Fields(0).Value())), text(k.Fields(1).Value()));
        k.Close();
    });
    // A separate error object keeps a read error from being overwritten by the writing, which runs
    // in either case.
    vb::ErrObjekt schreibfehler;
    const bool geschrieben = vb::Versuchen(schreibfehler, [&] {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database db = ws.OpenDatabase(m_pfad);
        ws.BeginTrans();
        db.Execute(QStringLiteral("DELETE FROM Sammelbeleg"), dao::dbFailOnError);
        // After a failed read the table is only emptied, so the list cannot show the figures of an
        // earlier period as those of this one.
        if (gelesen) {
            dao::Recordset t = db.OpenRecordset(QStringLiteral("Sammelbeleg"), dao::dbOpenTable);
            for (const Paar& p : paare) {
                const vb::Currency d = p.soll - p.haben;
                // Pairs that cancel out, such as 119 against 119, get no row.
                if (d == vb::Currency()) continue;
                t.AddNew();
                t.SetzeWert(QStringLiteral("Ausgangskonto"), vb::Variant(p.ausgang));
                t.SetzeWert(QStringLiteral("Gegenkonto"), vb::Variant(p.gegen));
                const auto n = namen.find(vb::TextSchluessel(p.gegen));
                if (n != namen.end() && !n->second.isEmpty()) t.SetzeWert(QStringLiteral("Bezeichnung"), vb::Variant(n->second));
                // Only one side is filled, with a positive amount: 300 against 100 gives Soll 200,
                // 100 against 300 gives Haben 200.
                if (d > vb::Currency()) t.SetzeWert(QStringLiteral("Soll"), vb::Variant(d));
                else t.SetzeWert(QStringLiteral("Haben"), vb::Variant(vb::Currency() - d));
                t.Update();
            }
            t.Close();
        }
        ws.CommitTrans();
        db.Close();
        ws.Close();
    });
    // The read error comes first; a write error is passed on only when reading had succeeded.
    if (!geschrieben && gelesen) fehler = schreibfehler;
    return gelesen && geschrieben;
}
