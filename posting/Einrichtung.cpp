#include "posting/Einrichtung.h"

#include <memory>

#include "core/Mandant.h"
#include "posting/Abfrage.h"

void JournalIndizesAnlegen(dao::Database& db) {
    static const char* const konten[] = {"Ausgangskonto", "Gegenkonto", "UStKonto"};
    try {
        if (!db.istOffen() || !db.Updatable() || !db.TableDefs().Enthaelt(QStringLiteral("Journal"))) return;
        dao::TableDef td = db.TableDefs(QStringLiteral("Journal"));
        for (const char* k : konten) {
            const QString name = QString::fromLatin1(k);
            if (td.Indexes().Enthaelt(name) || !td.Fields().Enthaelt(name)) continue;
            try {
                dao::Index ix = td.CreateIndex(name);
                ix.SetFields(u'+' + name + QStringLiteral(";+Belegdatum"));
                td.Indexes().Append(ix);
            } catch (const vb::Fehler&) {
            }
        }
    } catch (const vb::Fehler&) {
    }
}

void JournalIndizesSicherstellen() {
    static std::weak_ptr<dao::detail::DatenbankKern> erledigt;
    dao::Database& db = BuchungsDatenbank();
    if (!db.istOffen() || erledigt.lock() == db.kernPtr()) return;
    // Not inside a transaction: a roll-back would take the new indexes along.
    try {
        if (AktiverMandant().Arbeitsbereich.kern() && AktiverMandant().Arbeitsbereich.Transaktionstiefe() > 0) return;
    } catch (const vb::Fehler&) {
        return;
    }
    JournalIndizesAnlegen(db);
    erledigt = db.kernPtr();
}
