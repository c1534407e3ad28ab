/*
 * Brings the tables of an open client database up to the current layout: adds fields, permits
 * empty texts, converts field types, rebuilds an index and creates tables.
 * MandantStrukturAktualisieren works through numbered steps and notes the stand at the end;
 * DirektDatenbankAktualisieren insists on its first step, the journal index, and treats the later
 * ones as optional. Steps look at what is there before changing it, so both can run again on the
 * same file. Type conversions copy into a temporary field under a savepoint, after
 * UmstellungAufraeumen has settled what an interrupted one left.
 */
#include "core/Strukturupdate.h"

#include "core/Journalaenderungen.h"
#include "core/Schema.h"
#include "core/Strukturstand.h"
#include "core/Waehrung.h"
#include "platform/vb/Fehler.h"

namespace {

// Quotes a name as an SQL identifier by doubling embedded quotes, so that a"b becomes "a""b".
QByteArray bezeichner(const QString& name) {
    QByteArray u = name.toUtf8();
    u.replace('"', "\"\"");
    return '"' + u + '"';
}

QByteArray tabelleSql(const dao::Database& db, const QString& tabelle) {
    return bezeichner(db.schemaName()) + '.' + bezeichner(tabelle);
}

// A savepoint on the database's connection: what runs inside is kept only
// when Behalten is called, else undone as a whole.
class Sicherungspunkt {
public:
    explicit Sicherungspunkt(dao::Database& db) : m_db(db) { m_db.SqliteAusfuehren("SAVEPOINT strukturupdate"); }
    // ROLLBACK TO undoes the changes but leaves the savepoint open in SQLite, so RELEASE must
    // follow. Errors end here because the destructor may run while another exception unwinds, and
    // a second one would end the program.
    ~Sicherungspunkt() {
        if (m_offen) {
            try {
                m_db.SqliteAusfuehren("ROLLBACK TO strukturupdate");
                m_db.SqliteAusfuehren("RELEASE strukturupdate");
            } catch (const vb::Fehler&) {
            }
        }
    }
    void Behalten() {
        m_db.SqliteAusfuehren("RELEASE strukturupdate");
        m_offen = false;
    }
    Sicherungspunkt(const Sicherungspunkt&) = delete;
    Sicherungspunkt& operator=(const Sicherungspunkt&) = delete;

private:
    dao::Database& m_db;
    bool m_offen = true;
};

void leerErlauben(dao::TableDef& td, const QString& feld) {
    dao::Field f = td.Fields(feld);
    if (!f.AllowZeroLength()) f.SetAllowZeroLength(true);
}

void standardSetzen(dao::TableDef& td, const QString& feld, const QString& ausdruck) {
    dao::Field f = td.Fields(feld);
    if (f.DefaultValue() != ausdruck) f.SetDefaultValue(ausdruck);
}

// Any value but NULL counts, so 0 and empty text do too. The statement is reset before returning
// because an unfinished read can block the field changes that follow.
bool hatWerte(dao::Database& db, const QString& tabelle, const QString& feld) {
    dao::Anweisung a(db, "SELECT 1 FROM " + tabelleSql(db, tabelle) + " WHERE " + bezeichner(feld) + " IS NOT NULL LIMIT 1");
    const bool ja = a.Schritt();
    a.Zuruecksetzen();
    return ja;
}

int feldTyp(dao::TableDef& td, const QString& feld) { return td.Fields(feld).Type(); }

// Client database: converts a field whose type or size is behind, after
// tidying up what an earlier conversion left.
template <class Veraltet>
void umstellenWenn(dao::Database& db, const QString& tabelle, const QString& alt, const QString& temp, int typ,
                   long groesse, Veraltet veraltet) {
    // A leftover temp field would clash with the one FeldTypUmstellen appends, so tidying comes
    // first. Its own guard lets the type check run even when tidying fails.
    vb::FehlerUebergehen([&] { UmstellungAufraeumen(db, tabelle, alt, temp); });
    vb::FehlerUebergehen([&] {
        dao::TableDef td = db.TableDefs(tabelle);
        if (veraltet(td)) FeldTypUmstellen(db, tabelle, alt, temp, typ, groesse);
    });
}

}  // namespace

// True means the field is new, which lets callers limit follow-up settings to new fields. groesse
// is used for dbText alone; other types get 0.
bool FeldErgaenzen(dao::TableDef& td, const QString& name, int typ, long groesse) {
    if (td.Fields().Enthaelt(name)) return false;
    td.Fields().Append(td.CreateField(name, typ, typ == dao::dbText ? groesse : 0));
    return true;
}

void LeerTexteErlauben(dao::TableDef& td, bool memo) {
    dao::Felder felder = td.Fields();
    const int n = felder.Count();
    for (int i = 0; i < n; ++i) {
        // One guard per field: a field that refuses the change does not keep the rest from getting
        // it.
        vb::FehlerUebergehen([&] {
            dao::Field f = felder(i);
            const int typ = f.Type();
            if ((typ == dao::dbText || (memo && typ == dao::dbMemo)) && !f.AllowZeroLength()) f.SetAllowZeroLength(true);
        });
    }
}

void UmstellungAufraeumen(dao::Database& db, const QString& tabelle, const QString& alt, const QString& temp) {
    dao::TableDef td = db.TableDefs(tabelle);
    const bool hatAlt = td.Fields().Enthaelt(alt);
    const bool hatTemp = td.Fields().Enthaelt(temp);
    if (!hatTemp) return;
    // The rename below is reached only when alt is missing, or is empty while temp has values.
    if (hatAlt && (hatWerte(db, tabelle, alt) || !hatWerte(db, tabelle, temp))) {
        // The copy or the delete failed: the old field still holds every value.
        td.Fields().Delete(temp);
        return;
    }
    // Stopped between delete and rename: the values live on in temp. (An
    // old field beside it without any value was added again empty.)
    Sicherungspunkt sp(db);
    // alt must go first to free its name; the savepoint brings it back should the rename fail.
    if (hatAlt) td.Fields().Delete(alt);
    db.TableDefs(tabelle).Fields(temp).SetName(alt);
    sp.Behalten();
}

// Appends temp with the new type, copies the values, deletes alt and gives temp its name. One
// savepoint spans the four moves, so an error in any of them leaves alt and its values as they
// were. Failure shows as an exception, not as false.
bool FeldTypUmstellen(dao::Database& db, const QString& tabelle, const QString& alt, const QString& temp, int typ,
                      long groesse) {
    Sicherungspunkt sp(db);
    {
        dao::TableDef td = db.TableDefs(tabelle);
        td.Fields().Append(td.CreateField(temp, typ, typ == dao::dbText ? groesse : 0));
    }
    // dbFailOnError makes a failed copy throw here, before alt and its values are deleted.
    db.SqliteAusfuehren("UPDATE " + tabelleSql(db, tabelle) + " SET " + bezeichner(temp) + " = " + bezeichner(alt), {},
                        dao::dbFailOnError);
    {
        dao::TableDef td = db.TableDefs(tabelle);
        td.Fields().Delete(alt);
    }
    {
        dao::TableDef td = db.TableDefs(tabelle);
        td.Fields(temp).SetName(alt);
    }
    sp.Behalten();
    return true;
}

// Step numbers run to 15, the value of ProgrammStrukturstand, so a new step needs both raised. A
// file with an equal or lower stand goes through every step, not just those above its stand, so a
// step must cope with having been done before.
void MandantStrukturAktualisieren(dao::Database& db) {
    // Steps of a newer release are not ours to redo or to mark down.
    if (StrukturstandLesen(db) > ProgrammStrukturstand) return;
    auto tabelle = [&](const char* name) { return db.TableDefs(QString::fromUtf8(name)); };

    // The outer guard covers a missing table, the inner ones single fields: if Memowert cannot be
    // added, Wert is still changed.
    vb::FehlerUebergehen([&] {  // 1
        dao::TableDef td = tabelle("Einstellungen");
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("Memowert"), dao::dbMemo); });
        vb::FehlerUebergehen([&] { leerErlauben(td, QStringLiteral("Wert")); });
        vb::FehlerUebergehen([&] { leerErlauben(td, QStringLiteral("Memowert")); });
    });
    vb::FehlerUebergehen([&] {  // 2
        dao::TableDef td = tabelle("Konten");
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("Bemerkung"), dao::dbMemo); });
        vb::FehlerUebergehen([&] { leerErlauben(td, QStringLiteral("Bemerkung")); });
        vb::FehlerUebergehen([&] { leerErlauben(td, QStringLiteral("AutomatikUST")); });
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("Ausblenden"), dao::dbBoolean); });
    });
    vb::FehlerUebergehen([&] {  // 3
        dao::TableDef td = tabelle("Buchungsvorlagen");
        vb::FehlerUebergehen([&] { LeerTexteErlauben(td, false); });
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("FreieBuchung"), dao::dbBoolean); });
    });
    vb::FehlerUebergehen([&] {  // 4
        dao::TableDef td = tabelle("Journal");
        vb::FehlerUebergehen([&] { LeerTexteErlauben(td, false); });
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("Neubuchung"), dao::dbBoolean); });
        vb::FehlerUebergehen([&] {
            if (FeldErgaenzen(td, QStringLiteral("Buchungsart"), dao::dbText, 2)) leerErlauben(td, QStringLiteral("Buchungsart"));
        });
    });
    // Kept out of the block above so that no TableDef from before the conversion is used after it;
    // the next block fetches its own.
    umstellenWenn(db, QStringLiteral("Journal"), QStringLiteral("Währungseinheit"), QStringLiteral("Währungtmp"),
                  dao::dbDouble, 0,
                  [](dao::TableDef& td) { return feldTyp(td, QStringLiteral("Währungseinheit")) != dao::dbDouble; });
    vb::FehlerUebergehen([&] {
        dao::TableDef td = tabelle("Journal");
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("Erfassungsdatum"), dao::dbDate); });
        vb::FehlerUebergehen([&] { standardSetzen(td, QStringLiteral("Erfassungsdatum"), QStringLiteral("Date()")); });
    });
    umstellenWenn(db, QStringLiteral("Wechselkurse"), QStringLiteral("Einheit"), QStringLiteral("Währungtmp"),  // 5
                  dao::dbDouble, 0,
                  [](dao::TableDef& td) { return feldTyp(td, QStringLiteral("Einheit")) != dao::dbDouble; });
    vb::FehlerUebergehen([&] {  // 6
        dao::TableDef td = tabelle("UStKuerzel");
        leerErlauben(td, QStringLiteral("UStKonto"));
    });
    vb::FehlerUebergehen([&] {  // 7
        dao::TableDef td = tabelle("Artikel");
        LeerTexteErlauben(td, false);
    });
    // Only a shorter field is converted, say one of size 50; one of 250 or more stays, so no text
    // is cut.
    umstellenWenn(db, QStringLiteral("Kunden"), QStringLiteral("Btx"), QStringLiteral("Btxtmp"), dao::dbText, 250,  // 8
                  [](dao::TableDef& td) { return td.Fields(QStringLiteral("Btx")).Size() < 250; });
    vb::FehlerUebergehen([&] {
        dao::TableDef td = tabelle("Kunden");
        vb::FehlerUebergehen([&] {
            // The default of -1, True in Visual Basic, is set only along with a new field; one
            // that exists keeps its own.
            if (FeldErgaenzen(td, QStringLiteral("UStPflichtig"), dao::dbBoolean))
                td.Fields(QStringLiteral("UStPflichtig")).SetDefaultValue(vb::Variant(int16_t(-1)));
        });
        vb::FehlerUebergehen([&] { LeerTexteErlauben(td, false); });
    });
    vb::FehlerUebergehen([&] {  // 9
        dao::TableDef td = tabelle("Vorgang");
        LeerTexteErlauben(td, false);
    });
    vb::FehlerUebergehen([&] {  // 10
        dao::TableDef td = tabelle("Mandant");
        LeerTexteErlauben(td, false);
    });
    vb::FehlerUebergehen([&] {  // 11
        dao::TableDef td = tabelle("JournalHistorie");
        LeerTexteErlauben(td, true);
    });
    WechselkursSucheAnlegen(db);  // 12
    vb::FehlerUebergehen([&] { SindraImporteAnlegen(db); });  // 13
    vb::FehlerUebergehen([&] { KontoauszugImporteAnlegen(db); });  // 14
    vb::FehlerUebergehen([&] { JournalaenderungenAnlegen(db); });  // 15
    vb::FehlerUebergehen([&] { StrukturstandVermerken(db); });
}

// Fields and key are collected in td and reach the database with the final Append, so an earlier
// error leaves no half-built table. An existing table is left as it is, without a check of its
// fields.
void SindraImporteAnlegen(dao::Database& db) {
    const QString name = QStringLiteral("SindraImporte");
    if (db.TableDefs().Enthaelt(name)) return;
    dao::TableDef td = db.CreateTableDef(name);
    td.Fields().Append(td.CreateField(QStringLiteral("IdentNr"), dao::dbText, 50));
    td.Fields().Append(td.CreateField(QStringLiteral("VorgangsDatum"), dao::dbDate));
    td.Fields().Append(td.CreateField(QStringLiteral("LfdNr"), dao::dbLong));
    td.Fields().Append(td.CreateField(QStringLiteral("Importdatum"), dao::dbDate));
    // One mark per invoice: a second station's run over the same invoices fails on it.
    dao::Index ix = td.CreateIndex(QStringLiteral("PrimaryKey"));
    // The pair is the key: the same IdentNr with another VorgangsDatum is accepted, while LfdNr
    // plays no part.
    ix.SetFields(QStringLiteral("+IdentNr;+VorgangsDatum"));
    ix.SetUnique(true);
    ix.SetPrimary(true);
    td.Indexes().Append(ix);
    db.TableDefs().Append(td);
}

// Returns false only when the index step L1 fails; L2 to L5 are then not run, and fehler, which
// may be null, receives number, text and source. Failures in the later steps are passed over and
// the result stays true.
bool DirektDatenbankAktualisieren(dao::Database& db, vb::ErrObjekt* fehler) {
    // L1: the journal index the windows seek on. It is rebuilt only when it
    // is missing or lacks LfdNr, and only after the rows are known to fit a
    // unique index, inside one savepoint: a failure keeps the old index.
    try {
        dao::TableDef td = db.TableDefs(QStringLiteral("Journal"));
        bool passt = false;
        if (td.Indexes().Enthaelt(QStringLiteral("Belegdatum")))
            passt = td.Indexes(QStringLiteral("Belegdatum")).Fields().Enthaelt(QStringLiteral("LfdNr"));
        if (!passt) {
            // Rows with a NULL in one of the three fields are left out, since NULLs do not collide
            // in a unique index. Two bookings of one day with Belegnummer 17 and LfdNr 1 form a
            // group of 2 and stop the rebuild; with LfdNr 1 and 2 they pass.
            dao::Anweisung doppelt(db, "SELECT 1 FROM " + tabelleSql(db, QStringLiteral("Journal")) +
                                           " WHERE Belegdatum IS NOT NULL AND Belegnummer IS NOT NULL AND LfdNr IS NOT NULL"
                                           " GROUP BY Belegdatum, Belegnummer, LfdNr HAVING count(*) > 1 LIMIT 1");
            if (doppelt.Schritt()) {
                doppelt.Zuruecksetzen();
                throw vb::Fehler(3022, QStringLiteral("Der Index 'Belegdatum' kann nicht angelegt werden: mehrere Buchungen "
                                                      "haben dasselbe Belegdatum, dieselbe Belegnummer und dieselbe "
                                                      "laufende Nummer."));
            }
            Sicherungspunkt sp(db);
            if (td.Indexes().Enthaelt(QStringLiteral("Belegdatum"))) td.Indexes().Delete(QStringLiteral("Belegdatum"));
            dao::Index ix = td.CreateIndex(QStringLiteral("Belegdatum"));
            ix.SetFields(QStringLiteral("+Belegdatum;+Belegnummer;+LfdNr"));
            ix.SetUnique(true);
            ix.SetPrimary(false);
            td.Indexes().Append(ix);
            sp.Behalten();
        }
    } catch (const vb::Fehler& e) {
        if (fehler) {
            fehler->Number = e.Nummer();
            fehler->Description = e.Beschreibung();
            fehler->Source = e.Quelle();
        }
        return false;
    }

    vb::FehlerUebergehen([&] {  // L2
        dao::TableDef td = db.TableDefs(QStringLiteral("Journal"));
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("TaldrinBuchung"), dao::dbBoolean); });
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("UStKuerzel"), dao::dbInteger); });
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("Erfassungsdatum"), dao::dbDate); });
        vb::FehlerUebergehen([&] { standardSetzen(td, QStringLiteral("Erfassungsdatum"), QStringLiteral("Date()")); });
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("HistorieVorhanden"), dao::dbBoolean); });
        vb::FehlerUebergehen([&] { FeldErgaenzen(td, QStringLiteral("Festschreibungsdatum"), dao::dbDate); });
    });
    vb::FehlerUebergehen([&] { TabelleErzeugen(tabJournalHistorie, db); });  // L3
    vb::FehlerUebergehen([&] {                                              // L4
        dao::TableDef td = db.TableDefs(QStringLiteral("JournalHistorie"));
        LeerTexteErlauben(td, true);
    });
    vb::FehlerUebergehen([&] {  // L5
        dao::TableDef td = db.TableDefs(QStringLiteral("Kontenwerte"));
        // BudgetMonat01 stands for all twelve: if it is present, the loop is skipped. The return
        // leaves only this lambda.
        if (td.Fields().Enthaelt(QStringLiteral("BudgetMonat01"))) return;
        for (int m = 1; m <= 12; ++m) {
            vb::FehlerUebergehen([&] {
                // Pads the month to two digits: m = 3 gives BudgetMonat03.
                FeldErgaenzen(td, QStringLiteral("BudgetMonat%1").arg(m, 2, 10, QChar(u'0')), dao::dbCurrency);
            });
        }
    });
    return true;
}
