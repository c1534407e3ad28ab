#pragma once

// A direct link for the tests: another client file of the same layout stands
// in for the linked database, so that every table the link uses exists there.

#include "PostingUmgebung.h"
#include "core/Einstellungen.h"
#include "core/MandantOeffnen.h"
#include "core/Schema.h"

// Links the open client 1 to a new client file 9 and opens again; true when
// the link is on afterwards.
inline bool DirektverbindungEinrichten(Testdatenverzeichnis& daten) {
    MandantZustand& m = AktiverMandant();
    const int16_t jahr = m.AktuellesBuchungsjahr;
    if (!daten.mandantAnlegen(9, jahr)) return false;
    if (!EinstellungSchreiben(QStringLiteral("MorbekDirektverbindung"), daten.mandantPfad(9))) return false;
    if (!daten.mandantOeffnen(1)) return false;
    m.AktuellesBuchungsjahr = jahr;
    return m.Direktverbindung && m.DirektDatenbank.istOffen();
}

// A linked Morbek database of its own layout: Journal with the split and
// program marks, Konten, Kontenwerte and Splittbuchungen, empty.
inline void MorbekTabelle(dao::Database& db, const QString& name, const QString& felder, const QString& primaer = {},
                          const QString& index = "PrimaryKey") {
    dao::TableDef td = db.CreateTableDef(name);
    for (const FeldDefinition& f : FelderZerlegen(felder)) td.Fields().Append(td.CreateField(f.name, f.typ, f.groesse));
    if (!primaer.isEmpty()) {
        dao::Index ix = td.CreateIndex(index);
        ix.SetFields(primaer);
        ix.SetPrimary(true);
        td.Indexes().Append(ix);
    }
    db.TableDefs().Append(td);
}

inline void MorbekDatenbankAnlegen(const QString& pfad) {
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    dao::Database db = ws.CreateDatabase(pfad);
    MorbekTabelle(db, "Journal", FeldListe(tabJournal) + ";Splittbuchung,1,0;TaldrinBuchung,1,0", "+LfdNr");
    MorbekTabelle(db, "Konten", FeldListe(tabKonten) + ";AutomatikPrivat,1,0", "+KontoNr");
    MorbekTabelle(db, "Kontenwerte", FeldListe(tabKontenwerte), "+KontoNr;+Buchungsjahr", "Buchen");
    MorbekTabelle(db, "Splittbuchungen", "LfdNr,4,0;KontoNr,10,10;Soll,5,0;Haben,5,0;Buchungstext,10,50;Kostenstelle,4,0");
    db.Close();
    ws.Close();
}
