/*
 * Replaces an account number in a fixed list of columns with one UPDATE per entry, all inside one
 * transaction. KontonummerAendern walks the list in order, and the entry's Ort together with the
 * state of the direct link picks the database. The first failing statement ends the walk and
 * undoes the earlier ones. The log text is built up along the way and written last, after the
 * transaction has ended, so that a failed change is logged too.
 */
#include "posting/Kontonummer.h"

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "posting/Historie.h"
#include "posting/Rohsql.h"
#include "posting/UStKuerzel.h"

namespace {

// One column that holds account numbers. Journal means the linked database while the link is on,
// else the client database; Mandant is the client database in both cases; Direkt entries are
// skipped without the link. A new table with account numbers needs an entry here, or it keeps the
// old number.
struct Verweis {
    enum Ort { Journal, Mandant, Direkt } ort;
    const char* tabelle;
    const char* spalte;
};

// In this order; the linked database's own tables only while the link is on.
const Verweis verweise[] = {
    {Verweis::Journal, "Konten", "AutomatikUST"},
    {Verweis::Journal, "Kontenwerte", "KontoNr"},
    {Verweis::Journal, "Buchungsvorlagen", "AusgangsKonto"},
    {Verweis::Journal, "Buchungsvorlagen", "GegenKonto"},
    {Verweis::Journal, "Buchungsvorlagen", "USTKonto"},
    {Verweis::Journal, "Journal", "AusgangsKonto"},
    {Verweis::Journal, "Journal", "GegenKonto"},
    {Verweis::Journal, "Journal", "USTKonto"},
    // The VAT codes stay in the client database; a code left on the old
    // number would post to an account that no longer exists.
    {Verweis::Mandant, "UStKuerzel", "UStKonto"},
    {Verweis::Direkt, "Konten", "AutomatikPrivat"},
    {Verweis::Direkt, "Anlagen", "AusgangsKonto"},
    {Verweis::Direkt, "Anlagen", "GegenKonto"},
    {Verweis::Direkt, "Splittbuchungen", "KontoNr"},
    {Verweis::Direkt, "Splittvorlagen", "KontoNr"},
};

}  // namespace

bool KontonummerAendern(const QString& NeueKontoNr, const QString& AlteKontoNr) {
    MandantZustand& m = AktiverMandant();
    Hilfetext(QStringLiteral("Daten werden geändert. Bitte warten..."));
    Sanduhr(true);
    QString hinweis = QStringLiteral("Konto-Nr alt: ") + AlteKontoNr + QStringLiteral(" Konto-Nr neu: ") + NeueKontoNr;
    // The setting alone is not enough: the linked database must also be open, otherwise the client
    // database is used.
    const bool direkt = m.Direktverbindung && m.DirektDatenbank.istOffen();
    bool ok = true;
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        try {
            for (const Verweis& v : verweise) {
                if (v.ort == Verweis::Direkt && !direkt) continue;
                // The condition reads (Mandant or no link). With the link on, Konten.AutomatikUST
                // is changed in the linked database while UStKuerzel.UStKonto is still changed in
                // the client database.
                dao::Database& db = v.ort == Verweis::Mandant || !direkt ? m.MandantDatenbank : m.DirektDatenbank;
                const QByteArray spalte = rohsql::Bezeichner(QString::fromLatin1(v.spalte));
                // The two numbers are bound as values, so quotes in them need no care.
                // dbFailOnError makes a failing statement throw; a column without the old number
                // simply changes no row.
                db.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(db, QString::fromLatin1(v.tabelle)) + " SET " + spalte +
                                        " = ?1 WHERE " + spalte + " = ?2",
                                    {vb::Variant(NeueKontoNr), vb::Variant(AlteKontoNr)}, dao::dbFailOnError);
            }
            t.Festschreiben();
        } catch (const vb::Fehler& e) {
            ok = false;
            Sanduhr(false);
            hinweis += QStringLiteral(" Fehler beim Ändern! Nr: ") + QString::number(e.Nummer()) +
                       QStringLiteral(" Beschreibung: ") + e.Beschreibung();
            Meldung(rohsql::Fehlerzeilen(
                        QStringLiteral("Beim Ändern der mit der Konto-Nr verbundenen Daten sind Fehler aufgetreten!"), e),
                    knopf::vbOKOnly);
            t.Zuruecknehmen();
        }
    } catch (const vb::Fehler& e) {
        // Reached when the transaction could not be started, or when undoing it failed in turn.
        ok = false;
        hinweis += QStringLiteral(" Fehler beim Ändern! Nr: ") + QString::number(e.Nummer()) +
                   QStringLiteral(" Beschreibung: ") + e.Beschreibung();
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Beim Ändern der mit der Konto-Nr verbundenen Daten sind Fehler aufgetreten!"), e),
                knopf::vbOKOnly);
    }
    if (ok) {
        hinweis += QStringLiteral(" Ohne Fehler geändert.");
        // Loaded after the commit, so the VAT list in memory carries the new number. After an
        // error it is left alone, since the tables still hold the old one.
        UStKuerzelLaden();
    }
    Sanduhr(false);
    Hilfetext(QString());
    AktionProtokollieren(QStringLiteral("Änderung Sachkonto-Nummer"), hinweis);
    return ok;
}
