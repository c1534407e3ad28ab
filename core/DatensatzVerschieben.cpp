/*
 * Exchanges two neighbouring rows by reading both into memory and then writing each one's values
 * into the other. Reading comes before the transaction and determines the neighbour; writing
 * depends on the recordset still standing there. The optional renumbering of references runs in
 * the same transaction, so it is undone together with the rows.
 */
#include "core/DatensatzVerschieben.h"

#include <vector>

#include "core/Mandant.h"
#include "platform/dao/SqlLauf.h"
#include "platform/vb/Fehler.h"

namespace {

using vb::Variant;

// Falls back to the first DAO workspace when the client has none of its own.
dao::Workspace arbeitsbereich() {
    const MandantZustand& m = AktiverMandant();
    return m.Arbeitsbereich.kern() ? m.Arbeitsbereich : dao::DBEngine::Workspaces(0);
}

bool gleicherName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

std::vector<Variant> werteLesen(const dao::Recordset& rs) {
    std::vector<Variant> werte;
    const dao::Felder felder = rs.Fields();
    werte.reserve(static_cast<size_t>(felder.Count()));
    // The position in the vector is the field index, which werteSchreiben uses to match values to
    // fields.
    for (int i = 0; i < felder.Count(); ++i) werte.push_back(felder(i).Value());
    return werte;
}

// The current record gets the values, except the fields that stay with
// their row.
void werteSchreiben(dao::Recordset& rs, const std::vector<Variant>& werte, const QString& schluesselfeld,
                    bool belegnummerBehalten) {
    // If a step below throws, the edit stays open; the caller cancels it.
    rs.Edit();
    const dao::Felder felder = rs.Fields();
    for (int i = 0; i < felder.Count() && i < static_cast<int>(werte.size()); ++i) {
        dao::Field f = felder(i);
        const QString name = f.Name();
        // Rows 3 "Miete" and 4 "Strom" thus become 3 "Strom" and 4 "Miete".
        if (gleicherName(name, schluesselfeld)) continue;
        if (belegnummerBehalten && gleicherName(name, QStringLiteral("Belegnummer"))) continue;
        if (f.Attributes() & dao::dbAutoIncrField) continue;
        f.SetValue(werte[static_cast<size_t>(i)]);
    }
    rs.Update();
}

// Text of blanks alone counts as empty; the number 0 does not.
bool leer(const Variant& v) { return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().trimmed().isEmpty()); }

QByteArray tabelle(const dao::Database& db, const char* name) {
    return '"' + db.schemaName().toUtf8() + "\"." + name;
}

// Standing bookings (and split templates) of template a go to b and back.
void vorlagenTauschen(const Variant& a, const Variant& b) {
    const MandantZustand& m = AktiverMandant();
    // With the direct link on and its database present, both tables are updated there, otherwise
    // in the client's own database.
    dao::Database db = m.Direktverbindung && m.DirektDatenbank.kern() ? m.DirektDatenbank : m.MandantDatenbank;
    std::vector<const char*> tabellen{"Dauerbuchungen"};
    if (m.Direktverbindung) tabellen.push_back("Splittvorlagen");
    for (const char* t : tabellen) {
        const QByteArray update = "UPDATE " + tabelle(db, t) + " SET VorlagenNr = ?1 WHERE VorlagenNr = ?2";
        // The value -1 parks the first group so that the two never mix. For 3 and 4: 3 becomes -1,
        // 4 becomes 3, -1 becomes 4. Without parking, changing 3 to 4 and then 4 to 3 would leave
        // all on 3. No real template may use -1.
        db.SqliteAusfuehren(update, {Variant(int16_t(-1)), a});
        db.SqliteAusfuehren(update, {a, b});
        db.SqliteAusfuehren(update, {b, Variant(int16_t(-1))});
    }
}

}  // namespace

bool DatensatzVerschieben(dao::Recordset& rs, const dao::Lesezeichen& zeile, bool hoch, const QString& schluesselfeld,
                          bool vorlagen, bool belegnummerBehalten) {
    if (zeile.isEmpty() || !rs.istOffen()) return false;
    dao::Lesezeichen urspruenglich;
    try {
        if (rs.RecordCount() < 2) return false;
        // A bookmark exists only on a current record; otherwise it stays empty and zurueck leaves
        // the position alone.
        if (!rs.Bof() && !rs.Eof()) urspruenglich = rs.Bookmark();
    } catch (const vb::Fehler&) {
        return false;
    }
    const auto zurueck = [&] {
        try {
            if (!urspruenglich.isEmpty()) rs.SetBookmark(urspruenglich);
        } catch (const vb::Fehler&) {
        }
    };

    std::vector<Variant> a, b;
    Variant schluesselA, schluesselB;
    try {
        rs.SetBookmark(zeile);
        schluesselA = rs.Wert(schluesselfeld);
        if (leer(schluesselA)) {
            zurueck();
            return false;
        }
        a = werteLesen(rs);
        if (hoch)
            rs.MovePrevious();
        else
            rs.MoveNext();
        // The row to move was the first or last one, so it has no neighbour.
        if (rs.Bof() || rs.Eof()) {
            zurueck();
            return false;
        }
        schluesselB = rs.Wert(schluesselfeld);
        b = werteLesen(rs);
    } catch (const vb::Fehler&) {
        zurueck();
        return false;
    }

    dao::Workspace ws = arbeitsbereich();
    bool begonnen = false;
    try {
        dao::SchreibendBeginnen(ws);
        begonnen = true;
        // The recordset still stands on the neighbour from the read phase, so this write must come
        // before the jump back to zeile. The neighbour's old values are already in b.
        werteSchreiben(rs, a, schluesselfeld, belegnummerBehalten);  // the neighbour
        rs.SetBookmark(zeile);
        werteSchreiben(rs, b, schluesselfeld, belegnummerBehalten);
        if (vorlagen) vorlagenTauschen(schluesselA, schluesselB);
        ws.CommitTrans();
    } catch (const vb::Fehler&) {
        try {
            // The open edit is dropped before the rollback. Rollback itself runs only if the
            // transaction was really begun.
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        if (begonnen) {
            try {
                ws.Rollback();
            } catch (const vb::Fehler&) {
            }
        }
        zurueck();
        return false;
    }
    // The bookmark names the row, not its contents: if the recordset stood on zeile, it now shows
    // the neighbour's former values.
    zurueck();
    return true;
}
