/*
 * Runs a Jet SELECT and hands out the columns of the current row as typed values. The constructor
 * translates the text, prepares the statement and keeps the column list with its comparison keys.
 * Naechste then steps from row to row, and the Wert overloads read the row it reached, so it must
 * have returned true before a value is asked for.
 */
#include "posting/Abfrage.h"

#include <optional>

#include "core/Mandant.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

dao::Database& BuchungsDatenbank() {
    MandantZustand& m = AktiverMandant();
    // The flag alone does not decide: with the link set but its database not open, the client
    // database is used.
    return m.Direktverbindung && m.DirektDatenbank.istOffen() ? m.DirektDatenbank : m.MandantDatenbank;
}

struct Abfrage::Daten {
    std::optional<dao::Anweisung> anweisung;
    std::vector<dao::jet::Spalte> spalten;
    std::vector<QString> schluessel;  // column names as compared
    bool zeile = false;
};

Abfrage::Abfrage(const dao::Database& db, const QString& jetSql) : d(std::make_unique<Daten>()) {
    if (!db.istOffen()) dao::JetFehler(3420);
    // The tables are named with the database's schema, so that a linked
    // database's Journal is read and not the client's own.
    dao::jet::Zugang zugang;
    zugang.standardDatenbank = db.schemaName();
    dao::jet::Uebersetzung u = dao::jet::Uebersetzen(jetSql, db, zugang);
    // Refused before a statement is prepared, so an action query never runs through this class.
    if (u.art != dao::jet::Anweisungsart::Select || !u.fremde.empty()) dao::JetFehler(3065);
    d->anweisung.emplace(db, u.sql);
    d->spalten = std::move(u.spalten);
    for (const auto& s : d->spalten) d->schluessel.push_back(vb::TextSchluessel(s.name));
}

Abfrage::~Abfrage() = default;

bool Abfrage::Naechste() {
    if (!d->anweisung) return false;
    d->zeile = d->anweisung->Schritt();
    // Dropping the statement at the end makes further calls return false through the check above
    // instead of stepping it again.
    if (!d->zeile) d->anweisung.reset();
    return d->zeile;
}

int Abfrage::Spalten() const { return static_cast<int>(d->spalten.size()); }

vb::Variant Abfrage::Wert(int spalte) const {
    if (spalte < 0 || spalte >= Spalten()) dao::JetFehler(3265, QString::number(spalte));
    // Holds before the first Naechste as well as after the last row.
    if (!d->zeile || !d->anweisung) dao::JetFehler(3021);
    const auto& s = d->spalten[static_cast<size_t>(spalte)];
    if (s.typ == dao::dbCurrency && !s.roh) {
        // A computed amount in plain units (a literal 0 of an IIf branch).
        const vb::Variant v = d->anweisung->Spalte(spalte);
        // Null is passed on as it is and does not reach CCur.
        return v.istNull() ? v : vb::Variant(vb::CCur(v));
    }
    return d->anweisung->Spalte(spalte, s.typ);
}

int Abfrage::Spalte(const QString& name) const {
    const QString k = vb::TextSchluessel(name);
    for (size_t i = 0; i < d->schluessel.size(); ++i)
        if (d->schluessel[i] == k) return static_cast<int>(i);
    return -1;
}

vb::Variant Abfrage::Wert(const QString& spalte) const {
    const QString k = vb::TextSchluessel(spalte);
    for (size_t i = 0; i < d->schluessel.size(); ++i)
        if (d->schluessel[i] == k) return Wert(static_cast<int>(i));
    dao::JetFehler(3265, spalte);
}
