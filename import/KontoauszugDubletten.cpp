/*
 * Recognises statement rows that were already posted. AuszugsschluesselSetzen gives each row a key
 * from its statement fields and its place among equal rows, and Fingerabdruck hashes that key
 * together with the bank account. Importabgleich looks the fingerprint up in the client's table
 * and compares the stored date and amount with the booking itself, so a deleted or changed booking
 * no longer counts. ImportierteMarkieren runs these steps for a whole statement; Eintragen stores
 * the fingerprint of a new booking and needs the same key.
 */
#include "import/KontoauszugDubletten.h"

#include <QCryptographicHash>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/Mandant.h"
#include "core/Schema.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Abfrage.h"
#include "posting/Rohsql.h"

using vb::Variant;

namespace {

// A complete key has 32 + 4 = 36 bytes, the hash and then the place. The length test and the split
// in AuszugsschluesselSetzen both depend on it.
constexpr qsizetype Inhaltslaenge = 32;  // SHA-256 of the fields

// Only the statement columns enter the hash, so changes in the columns before them leave it alone.
// A missing, Null or Empty cell counts like an empty text. Changing the text form or the column
// order here would make stored fingerprints unrecognisable.
QByteArray inhalt(const ui::TabellenArray& t, long zeile) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (long c = ErsteAuszugsspalte; c <= t.UpperBound(2); ++c) {
        const Variant* v = t.Zelle(zeile, c);
        const QByteArray b =
            v && !v->istNull() && !v->istEmpty() ? vb::alsText(*v).value_or(QString()).toUtf8() : QByteArray();
        // Each field with its length: "a" "bc" and "ab" "c" differ.
        h.addData(QByteArray::number(b.size()) + ':');
        h.addData(b);
    }
    return h.result();
}

QByteArray mitStelle(const QByteArray& inhalt, uint32_t stelle) {
    char b[4];
    // A fixed byte order keeps the key, and so the stored fingerprint, the same on every machine.
    qToBigEndian(stelle, b);
    return inhalt + QByteArray(b, 4);
}

}  // namespace

// Entry i of Zeilen belongs to table row erste + i. Keys already given are kept, and their places
// are collected before new ones are handed out.
void AuszugsschluesselSetzen(KontoauszugZustand& z) {
    z.ZeilenAngleichen();
    const ui::TabellenArray& t = z.Importtabelle;
    const long erste = t.LowerBound(1);
    std::map<QByteArray, std::set<uint32_t>> belegt;
    std::vector<long> offen;
    for (size_t i = 0; i < z.Zeilen.size(); ++i) {
        const QByteArray& s = z.Zeilen[i].schluessel;
        if (s.size() == Inhaltslaenge + 4)
            belegt[s.left(Inhaltslaenge)].insert(qFromBigEndian<uint32_t>(s.constData() + Inhaltslaenge));
        else
            offen.push_back(long(i));
    }
    if (offen.empty()) return;
    // The file's order, whatever order the rows are shown in.
    std::stable_sort(offen.begin(), offen.end(), [&](long a, long b) {
        const long da = z.Zeilen[size_t(a)].dateizeile, db = z.Zeilen[size_t(b)].dateizeile;
        return da != db ? da < db : a < b;
    });
    for (long i : offen) {
        const QByteArray c = inhalt(t, erste + i);
        std::set<uint32_t>& stellen = belegt[c];
        // Takes the lowest free place: two new equal rows get 0 and 1, but 1 and 2 if a row with a
        // key already holds 0. Two equal bookings on one statement thus stay distinct.
        uint32_t p = 0;
        while (stellen.count(p)) ++p;
        stellen.insert(p);
        z.Zeilen[size_t(i)].schluessel = mitStelle(c, p);
    }
}

QString Fingerabdruck(const QString& bankkonto, const QByteArray& schluessel) {
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(vb::TextSchluessel(bankkonto.trimmed()).toUtf8());
    // The zero byte marks where the account ends and the key begins, so the two cannot run into
    // each other.
    h.addData(QByteArray(1, '\0'));
    h.addData(schluessel);
    return QString::fromLatin1(h.result().toHex());
}

// Keeps the four statements prepared over many rows. Three run on the client database, the look-up
// in Journal on the bookings database; both must outlive this object.
struct Importabgleich::Kern {
    dao::Database& mandant;
    dao::Anweisung marke, buchung, loeschen, eintragen;
    Kern(dao::Database& m, dao::Database& b)
        : mandant(m),
          marke(m, "SELECT LfdNr, Belegdatum, Betrag FROM " + rohsql::Tabelle(m, KontoauszugImporteTabelle) +
                       " WHERE Fingerabdruck = ?1"),
          buchung(b, "SELECT Belegdatum, Brutto FROM " + rohsql::Tabelle(b, QStringLiteral("Journal")) + " WHERE LfdNr = ?1"),
          loeschen(m, "DELETE FROM " + rohsql::Tabelle(m, KontoauszugImporteTabelle) + " WHERE Fingerabdruck = ?1"),
          eintragen(m, "INSERT INTO " + rohsql::Tabelle(m, KontoauszugImporteTabelle) +
                           " (Fingerabdruck, Bankkonto, LfdNr, Belegdatum, Betrag, Importdatum) VALUES (?1, ?2, ?3, ?4, ?5, ?6)") {}
};

Importabgleich::Importabgleich(dao::Database& mandant, dao::Database& buchungen)
    : k(std::make_unique<Kern>(mandant, buchungen)) {}
Importabgleich::~Importabgleich() = default;

// Finds the fingerprint first, then the booking by its number. The values are fetched before each
// Zuruecksetzen, and both statements are reset again before the next row uses them.
bool Importabgleich::Importiert(const QString& fingerabdruck) {
    dao::Anweisung& a = k->marke;
    a.Zuruecksetzen();
    a.Binden(1, Variant(fingerabdruck));
    if (!a.Schritt()) return false;
    const Variant lfdNr = a.Spalte(0, dao::dbLong), datum = a.Spalte(1, dao::dbDate), betrag = a.Spalte(2, dao::dbCurrency);
    a.Zuruecksetzen();
    if (lfdNr.istNull()) return false;
    dao::Anweisung& b = k->buchung;
    b.Zuruecksetzen();
    b.Binden(1, lfdNr, dao::dbLong);
    if (!b.Schritt()) return false;
    const std::optional<double> d1 = vb::alsDatum(datum), d2 = vb::alsDatum(b.Spalte(0, dao::dbDate));
    const std::optional<vb::Currency> c1 = vb::alsCurrency(betrag), c2 = vb::alsCurrency(b.Spalte(1, dao::dbCurrency));
    b.Zuruecksetzen();
    // Only the day of the two dates counts, the time is cut off; the amounts must match exactly. A
    // missing date or amount on either side means not imported.
    return d1 && d2 && std::trunc(*d1) == std::trunc(*d2) && c1 && c2 && *c1 == *c2;
}

void Importabgleich::Eintragen(const QString& fingerabdruck, const QString& bankkonto, int32_t lfdNr, double datum,
                               vb::Currency betrag) {
    // The old entry goes first, as a leftover of the same print would make the insert fail on the
    // unique fingerprint.
    dao::Anweisung& l = k->loeschen;
    l.Zuruecksetzen();
    l.Binden(1, Variant(fingerabdruck));
    l.Schritt();
    dao::Anweisung& a = k->eintragen;
    a.Zuruecksetzen();
    a.Binden(1, Variant(fingerabdruck));
    a.Binden(2, Variant(bankkonto));
    a.Binden(3, Variant(lfdNr), dao::dbLong);
    a.Binden(4, Variant::Datum(datum), dao::dbDate);
    a.Binden(5, Variant(betrag), dao::dbCurrency);
    a.Binden(6, Variant::Datum(vb::Now()), dao::dbDate);
    try {
        a.Schritt();
    } catch (const vb::Fehler& e) {
        // Only the unique fingerprint can clash: another station was quicker.
        if (e.Nummer() == 3022)
            throw vb::Fehler(3022, QStringLiteral("Die Buchungszeile wurde soeben an einer anderen Station importiert."));
        throw;
    }
    a.Zuruecksetzen();
}

long ImportierteMarkieren(KontoauszugZustand& z, const QString& bankkonto, bool werfen) {
    // Comes before the early returns, so the rows have their keys even when no bank account is
    // chosen yet.
    AuszugsschluesselSetzen(z);
    for (Zeilenangaben& a : z.Zeilen) a.importiert = false;
    if (bankkonto.trimmed().isEmpty() || z.Zeilen.empty()) return 0;
    long n = 0;
    try {
        dao::Database& mandant = AktiverMandant().MandantDatenbank;
        if (!mandant.TableDefs().Enthaelt(KontoauszugImporteTabelle)) return 0;
        Importabgleich abgleich(mandant, BuchungsDatenbank());
        for (Zeilenangaben& a : z.Zeilen)
            if ((a.importiert = abgleich.Importiert(Fingerabdruck(bankkonto, a.schluessel)))) ++n;
    } catch (const vb::Fehler&) {
        // Rows marked before the failure are cleared again, so a half-finished check does not look
        // like a complete one.
        for (Zeilenangaben& a : z.Zeilen) a.importiert = false;
        if (werfen) throw;
        return 0;
    }
    return n;
}
