/*
 * Builds the SQL for an account's bookings and works out what the sheet derives from them: the
 * running balance, a valid stored sort, the accounts of a range text and the neighbour for a
 * voucher swap. The booking select is put together from conditions, and the balance calculation
 * takes the same select apart again to read only amounts and keys. Balance and neighbour search
 * share one standard order, so both agree on which booking comes next. A range text is parsed,
 * compared with each account number and turned into an IN list. Only the swap writes data, inside
 * a transaction.
 */
#include "reports/KontoblattDaten.h"

#include <algorithm>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/dao/SqlLauf.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Buchen.h"
#include "posting/Historie.h"
#include "posting/JournalSql.h"
#include "posting/KontenSql.h"

// LfdNr at the end settles ties between bookings of the same date and voucher number, so the
// running balance comes out the same at each load. Under the direct link the lines of a split
// booking share their LfdNr, and LfdZeile has to decide.
QString KontoblattStandardSortierung(bool direktverbindung) {
    return direktverbindung
               ? QStringLiteral("Belegdatum ASC, Belegnummer ASC, Journal.LfdNr ASC, Splittbuchungen.LfdZeile ASC")
               : QStringLiteral("Belegdatum ASC, Belegnummer ASC, LfdNr ASC");
}

QString KontoblattKontoBedingung(const QString& konto, bool direktverbindung) {
    // Without an account the condition is false, which keeps the statement valid and returns no
    // rows.
    if (konto.isEmpty()) return QStringLiteral("(FALSE)");
    const QString rollen = KontoBedingung(konto);
    if (!direktverbindung) return u'(' + rollen + u')';
    // A split booking is matched by the account of its split line, an ordinary one by the accounts
    // in the booking itself. A split booking over 4400 and 4930 thus contributes only its 4400
    // line to the sheet of 4400.
    return QStringLiteral("((Journal.Splittbuchung AND ") + SqlText(konto) +
           QStringLiteral(" = Splittbuchungen.Kontonr) OR (NOT Journal.Splittbuchung AND (") + rollen + QStringLiteral(")))");
}

QString KontoblattDatumsBedingung(const vb::Variant& von, const vb::Variant& bis) {
    QString b;
    const vb::Variant* felder[] = {&von, &bis};
    for (int i = 0; i < 2; ++i) {
        const vb::Variant& w = *felder[i];
        // Each bound stands alone: a value that isn't a date leaves its side open, and without
        // both the result is an empty text.
        if (!vb::IsDate(w)) continue;
        // The time of day is cut off, so 45291.6 is compared as day 45291.
        BedingungAnfuegen(b, QStringLiteral("Belegdatum") + (i == 0 ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) +
                                 SqlDatum(vb::Variant::Datum(std::floor(vb::CDate(w)))));
    }
    return b;
}

QString KontoblattBuchungenSql(const QString& select, const QString& kontoBedingung, const QString& bedingung,
                               const QString& gruppierung, const QString& sortierung) {
    // An empty further condition is left out: " AND ()" is no statement.
    QString sql = select + QStringLiteral(" WHERE ") + kontoBedingung;
    // The brackets hold the condition together. Without them "a OR b" would let rows of other
    // accounts through, since AND binds more tightly than OR.
    if (!bedingung.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + bedingung + u')';
    // The grouping is appended as it stands and has to bring its own leading space and keyword.
    sql += gruppierung;
    if (!sortierung.trimmed().isEmpty()) sql += QStringLiteral(" ORDER BY ") + sortierung;
    return sql;
}

QString KontoblattSpaltenausdruck(const QString& journalSelect, const QString& alias) {
    // The columns stand in a fixed order: Sollbetrag, Habenbetrag,
    // BuchungText, Gegenkonten; each expression ends at " AS " & alias.
    static const char* folge[] = {"Sollbetrag", "Habenbetrag", "BuchungText", "Gegenkonten"};
    // 7 is the length of "SELECT ", the place where the first expression begins. A text that
    // starts otherwise gives an empty result.
    int beginn = journalSelect.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive) ? 7 : -1;
    if (beginn < 0) return {};
    for (const char* a : folge) {
        const QString marke = QStringLiteral(" AS ") + QString::fromLatin1(a);
        // Each search starts behind the previous column. In "SELECT X AS Sollbetrag, Y AS
        // Habenbetrag" the first marker is found at 8 and ends at 22, the comma and space move the
        // start to 24, and the next marker at 25 leaves "Y" as the expression for Habenbetrag.
        const int ende = journalSelect.indexOf(marke, beginn, Qt::CaseInsensitive);
        if (ende < 0) return {};
        if (alias.compare(QString::fromLatin1(a), Qt::CaseInsensitive) == 0)
            return journalSelect.mid(beginn, ende - beginn).trimmed();
        beginn = ende + marke.size();
        if (journalSelect.mid(beginn, 2) == QLatin1String(", ")) beginn += 2;
    }
    return {};
}

namespace {

// The items of a sort list, split at the commas outside brackets and quotes.
QStringList sortierteile(const QString& text) {
    QStringList teile;
    QString aktuell;
    int tiefe = 0;
    QChar zitat;
    for (const QChar c : text) {
        // Inside quotes only the same quote character has a meaning, so brackets and commas there
        // neither count nor split. "IIf(a, b, c) ASC, LfdNr DESC" gives two items, because the
        // inner commas stand at depth 1.
        if (!zitat.isNull()) {
            if (c == zitat) zitat = QChar();
        } else if (c == u'\'' || c == u'"') {
            zitat = c;
        } else if (c == u'(' || c == u'[') {
            ++tiefe;
        } else if (c == u')' || c == u']') {
            --tiefe;
        } else if (c == u',' && tiefe == 0) {
            teile << aktuell.trimmed();
            aktuell.clear();
            continue;
        }
        aktuell += c;
    }
    // The last item has no comma behind it and is added here. A trailing comma therefore gives an
    // empty item, which the check for a direction then refuses.
    teile << aktuell.trimmed();
    return teile;
}

}  // namespace

bool ErweiterteSortierungGueltig(const QString& sortierung, const std::vector<dao::FeldInfo>& felder) {
    if (sortierung.trimmed().isEmpty() || felder.empty()) return false;
    for (const QString& teil : sortierteile(sortierung)) {
        const QString t = teil.trimmed();
        // The leading space belongs to the test: a field whose name merely ends in ASC doesn't
        // count as having a direction.
        const bool richtung = t.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive) ||
                              t.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive);
        if (!richtung) return false;
    }
    // A text the SQL parser can't read is an invalid sort, not an error for the caller, so every
    // exception turns into false.
    try {
        return dao::jet::SortierungPruefen(sortierung, felder);
    } catch (...) {
        return false;
    }
}

std::optional<GespeicherteSortierung> ErweiterteSortierungLesen(const QString& gespeichert,
                                                                const std::vector<dao::FeldInfo>& felder) {
    if (gespeichert.isEmpty()) return std::nullopt;
    // The first character is the switch and the rest is the sort: "1Belegdatum DESC" is an active
    // sort, "0" an inactive one without text. An invalid sort discards the switch as well.
    const QChar schalter = gespeichert.at(0);
    if (schalter != u'0' && schalter != u'1') return std::nullopt;
    GespeicherteSortierung s;
    s.aktiv = schalter == u'1';
    s.text = gespeichert.mid(1).trimmed();
    if (!s.text.isEmpty() && !ErweiterteSortierungGueltig(s.text, felder)) return std::nullopt;
    return s;
}

// --- running balance ----------------------------------------------------------------

std::optional<vb::Currency> Buchungssalden::Saldo(const Buchungsschluessel& k) const {
    const auto it = nachSchluessel.find(k);
    // An unknown key gives no value instead of zero, since zero is a genuine balance.
    if (it == nachSchluessel.end()) return std::nullopt;
    return it->second;
}

std::optional<Buchungsschluessel> Buchungssalden::ErsteNegative() const {
    // The list is in booking order, so the first hit is the earliest booking below zero. A balance
    // of exactly zero doesn't count, and the balance before the period is not looked at.
    for (const auto& [k, s] : folge)
        if (s < vb::Currency()) return k;
    return std::nullopt;
}

// The balance before the period is reset too, so it has to be set after this call, as
// BuchungssaldenBerechnen does.
void Buchungssalden::Leeren() {
    vorher = vb::Currency();
    folge.clear();
    nachSchluessel.clear();
    berechnet = false;
}

namespace {

vb::Currency betrag(const vb::Variant& v) {
    // An amount without a value counts as zero, so a booking with only one side filled still moves
    // the balance.
    if (v.istNull() || v.istEmpty()) return {};
    return vb::CCur(v);
}

int32_t ganzzahl(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return 0;
    return vb::CLng(v);
}

}  // namespace

bool BuchungssaldenBerechnen(const dao::Database& db, const QString& journalSelect, const QString& wherePart,
                             bool direktverbindung, vb::Currency vorher, Buchungssalden& salden) {
    // The old balances go first. If no statement succeeds, the result is false and salden holds
    // only the opening value, with berechnet still false.
    salden.Leeren();
    salden.vorher = vorher;
    // The last FROM is taken so that a subquery in the column list isn't mistaken for the main
    // clause. The select must therefore have no further FROM behind its own.
    const int von = journalSelect.lastIndexOf(QLatin1String(" FROM "), -1, Qt::CaseInsensitive);
    if (von < 0) return false;
    const QString from = journalSelect.mid(von);
    const QString soll = KontoblattSpaltenausdruck(journalSelect, QStringLiteral("Sollbetrag"));
    const QString haben = KontoblattSpaltenausdruck(journalSelect, QStringLiteral("Habenbetrag"));
    // The balance is added up in booking order, whatever sort the grid uses; the rows find their
    // value again through the key.
    const QString ordnung = QStringLiteral(" ORDER BY ") + KontoblattStandardSortierung(direktverbindung);
    const QString schluessel = direktverbindung
                                   ? QStringLiteral("Journal.LfdNr AS KbLfdNr, Splittbuchungen.LfdZeile AS KbZeile")
                                   : QStringLiteral("LfdNr AS KbLfdNr");
    // Only what the balance needs; the full statement when the lean one fails
    // (a search condition may name a computed column by its alias).
    QStringList versuche;
    if (!soll.isEmpty() && !haben.isEmpty())
        versuche << QStringLiteral("SELECT ") + soll + QStringLiteral(" AS Sollbetrag, ") + haben +
                        QStringLiteral(" AS Habenbetrag, ") + schluessel + from + wherePart + ordnung;
    // The full statement keeps its column list and gets the key columns inserted just before FROM.
    versuche << journalSelect.left(von) + QStringLiteral(", ") + schluessel + from + wherePart + ordnung;
    for (const QString& sql : versuche) {
        // List and balance are new for each attempt. Rows read before the lean statement failed
        // would otherwise be counted twice.
        std::vector<std::pair<Buchungsschluessel, vb::Currency>> folge;
        vb::Currency laufend = vorher;
        vb::ErrObjekt err;
        const bool ok = vb::Versuchen(err, [&] {
            Abfrage a(db, sql);
            while (a.Naechste()) {
                // The stored balance includes its own row. Starting from 100, a debit of 50 gives
                // 150 and a credit of 200 after it gives -50.
                laufend += betrag(a.Wert(QStringLiteral("Sollbetrag"))) - betrag(a.Wert(QStringLiteral("Habenbetrag")));
                const Buchungsschluessel k{ganzzahl(a.Wert(QStringLiteral("KbLfdNr"))),
                                           direktverbindung ? ganzzahl(a.Wert(QStringLiteral("KbZeile"))) : 0};
                folge.emplace_back(k, laufend);
            }
        });
        if (!ok) continue;
        salden.folge = std::move(folge);
        salden.nachSchluessel.reserve(salden.folge.size());
        // For a key that occurs twice the map keeps the first balance, while the list holds both.
        for (const auto& [k, s] : salden.folge) salden.nachSchluessel.emplace(k, s);
        salden.berechnet = true;
        return true;
    }
    return false;
}

// --- account range -----------------------------------------------------------------

Kontenbereich KontenbereichLesen(const QString& text) {
    Kontenbereich b;
    QStringList teile;
    TextZerlegenGetrimmt(text, QStringLiteral(","), teile);
    // The parts are read from index 1; position 0 is not taken as an account.
    for (int i = 1; i < teile.size(); ++i) {
        QString t = teile[i];
        if (t.isEmpty()) continue;
        // The first hyphen separates the bounds. "1000, 1200 - 1299, 8000-" gives the single
        // account 1000, the range 1200 to 1299 and a range open upwards from 8000.
        const int strich = t.indexOf(u'-');
        if (strich < 0) {
            b.einzelne << t;
            continue;
        }
        QString erste = t.left(strich), letzte = t.mid(strich + 1);
        erste.remove(u' ');
        letzte.remove(u' ');
        // A hyphen alone would be open on both sides and match every account, so it is dropped.
        if (erste.isEmpty() && letzte.isEmpty()) continue;
        b.bereiche.emplace_back(erste, letzte);
    }
    return b;
}

namespace {

bool nurZiffern(const QString& s) {
    if (s.isEmpty()) return false;
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The last character stays even if it is a zero, so "000" becomes "0" and not an empty text.
QString ohneFuehrendeNullen(const QString& s) {
    int i = 0;
    while (i < s.size() - 1 && s.at(i) == u'0') ++i;
    return s.mid(i);
}

}  // namespace

int KontonummernVergleich(const QString& a, const QString& b) {
    // Numbers are compared as digits, without conversion, so a long one can't overflow. 999 comes
    // before 1000, and 0100 equals 100. If one side has a letter, both are compared as text, and
    // then "10A" comes before "9".
    if (nurZiffern(a) && nurZiffern(b)) {
        // Any length: the shorter number without leading zeros is the smaller.
        const QString x = ohneFuehrendeNullen(a), y = ohneFuehrendeNullen(b);
        if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
        return x.compare(y);
    }
    return a.compare(b, Qt::CaseInsensitive);
}

bool KontoImBereich(const Kontenbereich& bereich, const QString& konto) {
    // A single account matches by the same comparison as the ranges, so leading zeros make no
    // difference. Both bounds of a range belong to it; a range of numbers entered backwards, such
    // as 1299-1200, matches nothing.
    for (const QString& e : bereich.einzelne)
        if (KontonummernVergleich(e, konto) == 0) return true;
    for (const auto& [erste, letzte] : bereich.bereiche) {
        // An open bound leaves that side open.
        if (!erste.isEmpty() && KontonummernVergleich(konto, erste) < 0) continue;
        if (!letzte.isEmpty() && KontonummernVergleich(konto, letzte) > 0) continue;
        return true;
    }
    return false;
}

QString KontenbereichSql(const dao::Database& db, const QString& text, bool kassenbuch, QString* abfrage) {
    const QString grund = QStringLiteral("SELECT * FROM Konten");
    QString bedingung;
    // In cash-book mode the restriction applies both to the accounts read for matching and to the
    // final statement.
    if (kassenbuch) bedingung = QStringLiteral("(Kontoart = 'B')");
    const Kontenbereich b = KontenbereichLesen(text);
    if (!b.leer()) {
        QStringList treffer;
        const QString lesen = grund + (bedingung.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bedingung);
        // The statement is handed out before it runs, so that the caller can show it if reading
        // fails.
        if (abfrage) *abfrage = lesen;
        // The accounts are matched here and not in SQL, because the range follows the number
        // comparison above, which a plain text comparison in the database wouldn't reproduce.
        Abfrage a(db, lesen);
        while (a.Naechste()) {
            const vb::Variant v = a.Wert(QStringLiteral("KontoNr"));
            if (!v.istText()) continue;
            if (KontoImBereich(b, v.textWert())) treffer << SqlText(v.textWert());
        }
        // If no account matches, the condition becomes FALSE. Leaving it out would select all
        // accounts instead.
        BedingungAnfuegen(bedingung, treffer.isEmpty() ? QStringLiteral("FALSE")
                                                       : QStringLiteral("KontoNr IN (") + treffer.join(QStringLiteral(", ")) + u')');
    }
    const QString sql = grund + (bedingung.isEmpty() ? QString() : QStringLiteral(" WHERE ") + bedingung) +
                        QStringLiteral(" ORDER BY KontoNr");
    if (abfrage) *abfrage = sql;
    return sql;
}

// --- voucher swap ----------------------------------------------------------------------

std::optional<Nachbarbuchung> NachbarbuchungSuchen(const dao::Database& db, const QString& kontoUndZeitraum,
                                                   int32_t lfdNr, bool vorherige) {
    // Only Journal is read, hence the order without the split table. The condition goes directly
    // behind WHERE, so it must not be empty.
    const QString sql = QStringLiteral("SELECT LfdNr, Belegdatum FROM Journal WHERE ") + kontoUndZeitraum +
                        QStringLiteral(" ORDER BY ") + KontoblattStandardSortierung(false);
    Abfrage a(db, sql);
    std::optional<Nachbarbuchung> davor;
    bool gefunden = false;
    while (a.Naechste()) {
        Nachbarbuchung n{ganzzahl(a.Wert(0)), a.Wert(1)};
        // With the bookings 5, 8 and 9 and lfdNr 8, the preceding one is 5, remembered in davor,
        // and the following one is 9, returned here in the next pass. At the first or last booking
        // there is no neighbour, and the result is empty.
        if (gefunden) return n;
        if (n.lfdNr == lfdNr) {
            if (vorherige) return davor;
            gefunden = true;
            continue;
        }
        davor = n;
    }
    return std::nullopt;
}

namespace {

dao::Workspace arbeitsbereich() {
    const MandantZustand& m = AktiverMandant();
    // The client's own workspace is used if it has one, otherwise the engine's default workspace.
    return m.Arbeitsbereich.kern() ? m.Arbeitsbereich : dao::DBEngine::Workspaces(0);
}

}  // namespace

bool BelegnummernTauschen(int32_t lfdNrA, int32_t lfdNrB) {
    MandantZustand& m = AktiverMandant();
    const QString kopf = QStringLiteral("Der Belegtausch konnte nicht durchgeführt werden!");
    dao::Recordset a, b;
    try {
        auto oeffnen = [&](int32_t nr) {
            // Under the direct link the bookings are the linked database's.
            return BuchungsDatenbank().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = ") + QString::number(nr),
                                                     dao::dbOpenDynaset, dao::dbSeeChanges, m.Satzsperre);
        };
        a = oeffnen(lfdNrA);
        b = oeffnen(lfdNrB);
        // If one of the two bookings no longer exists, the swap is refused without a message.
        if (a.Eof() || b.Eof()) return false;
    } catch (const vb::Fehler& e) {
        Meldung(kopf + QStringLiteral("\r\rNr: ") + QString::number(e.Nummer()) + QStringLiteral("\rBeschreibung: ") +
                    e.Beschreibung(),
                knopf::vbOKOnly);
        return false;
    }
    // Both bookings must stay changeable: their months open in the booking year.
    if (!BuchungsmonatOffen(a.Wert(QStringLiteral("Belegdatum"))) || !BuchungsmonatOffen(b.Wert(QStringLiteral("Belegdatum"))))
        return false;

    dao::Workspace ws = arbeitsbereich();
    // The flag is set only after the transaction has begun, so that the error path doesn't roll
    // back one that was never started.
    bool begonnen = false;
    // Both numbers are read before the first write. Afterwards the first booking already carries
    // the other number, and its own would be lost.
    const vb::Variant nummerA = a.Wert(QStringLiteral("Belegnummer")), nummerB = b.Wert(QStringLiteral("Belegnummer"));
    try {
        dao::SchreibendBeginnen(ws);
        begonnen = true;
        auto schreiben = [&](dao::Recordset& rs, const vb::Variant& nummer) {
            // The old values are taken before Edit, because the history record needs the state
            // before the change.
            const std::vector<vb::Variant> alt = FeldwerteMerken(rs);
            rs.Edit();
            rs.SetzeWert("Belegnummer", nummer);
            rs.Update();
            // A missing history copy counts as a failure of the swap: the exception leads to the
            // rollback, which also undoes a booking already updated.
            if (!JournalHistorieSpeichern(alt, rs, false))
                throw vb::Fehler(vb::vbUngueltigerAufruf, QStringLiteral("Die Historienkopie konnte nicht gespeichert werden."));
        };
        schreiben(a, nummerB);
        schreiben(b, nummerA);
        // The log entry is made before the commit, so an error here cancels the swap as well.
        AktionProtokollieren(QStringLiteral("Belegtausch"),
                             QStringLiteral("LfdNr ") + QString::number(lfdNrA) + QStringLiteral(" und ") +
                                 QString::number(lfdNrB) + QStringLiteral(": Belegnummern getauscht"));
        ws.CommitTrans();
    } catch (const vb::Fehler& e) {
        // Open edits are dropped before the rollback. Each step has its own try block, so an error
        // in one doesn't keep the others from running.
        for (dao::Recordset* rs : {&a, &b}) {
            try {
                if (rs->istOffen() && rs->EditMode() != dao::dbEditNone) rs->CancelUpdate();
            } catch (const vb::Fehler&) {
            }
        }
        if (begonnen) {
            try {
                ws.Rollback();
            } catch (const vb::Fehler&) {
            }
        }
        // The message comes after the rollback, so the transaction isn't held open while the user
        // reads it.
        Meldung(kopf + QStringLiteral("\r\rNr: ") + QString::number(e.Nummer()) + QStringLiteral("\rBeschreibung: ") +
                    e.Beschreibung(),
                knopf::vbOKOnly);
        return false;
    }
    return true;
}
