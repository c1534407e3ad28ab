#include "posting/Einrichtung.h"

#include <memory>

#include "core/Mandant.h"
#include "posting/Abfrage.h"

void JournalIndizesAnlegen(dao::Database& db) {
    // Each account column with the date, then what an account's totals read
    // of its rows, so that they come from the index alone.
    static const struct {
        const char* name;
        const char* felder;
        const char* tabelle = "Journal";
    } indizes[] = {
        {"Ausgangskonto", "+Ausgangskonto;+Belegdatum;+EA;+Brutto;+Gegenkonto;+UStKonto"},
        {"Gegenkonto", "+Gegenkonto;+Belegdatum;+EA;+Netto;+Ausgangskonto;+UStKonto"},
        {"UStKonto", "+UStKonto;+Belegdatum;+EA;+UStBetrag;+Ausgangskonto;+Gegenkonto"},
        // The journal window's order with both account columns and what its
        // balances read: its key set, count and total come from the index.
        {"Journalfenster", "+Belegdatum;+Belegnummer;+LfdNr;+Ausgangskonto;+Gegenkonto;+EA;+Brutto;+Netto"},
        // The states of one booking, newest first, for its history window.
        {"LfdNr", "+LfdNr;+LfdNrHistorie", "JournalHistorie"},
    };
    for (const auto& i : indizes)
        IndexSicherstellen(db, QString::fromLatin1(i.tabelle), QString::fromLatin1(i.name), QString::fromLatin1(i.felder));
}

void IndexSicherstellen(dao::Database& db, const QString& tabelle, const QString& name, const QString& felder) {
    try {
        if (!db.istOffen() || !db.Updatable()) return;
        if (!db.TableDefs().Enthaelt(tabelle)) return;
        dao::TableDef td = db.TableDefs(tabelle);
        if (td.Indexes().Enthaelt(name)) {
            if (td.Indexes()(name).FeldText().compare(felder, Qt::CaseInsensitive) == 0) return;
            td.Indexes().Delete(name);  // the narrower one of older files
        }
        bool alleDa = true;
        for (const QString& f : felder.split(u';')) alleDa = alleDa && td.Fields().Enthaelt(f.mid(1));
        if (!alleDa) return;
        dao::Index ix = td.CreateIndex(name);
        ix.SetFields(felder);
        td.Indexes().Append(ix);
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
