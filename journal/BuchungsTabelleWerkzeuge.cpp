// The two tools on the order of the bookings: the voucher swap with the
// neighbouring booking of the same date and the search for the first
// negative running balance.

#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "journal/Journalabfrage.h"
#include "platform/ui/Datensteuerung.h"
#include "posting/Abfrage.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "reports/KontoblattDaten.h"

// Fills the window's function members with the methods behind them, among them
// KontextmenueAnzeigen, which Ctrl+Shift+K calls. The functions hold this pointer and must not be
// called after the window is gone.
void BuchungsTabelle::werkzeugeEinrichten() {
    BelegTauschen = [this](bool vorwaerts) { belegTauschen(vorwaerts); };
    Minuspruefung = [this] { minuspruefen(); };
    KontextmenueAnzeigen = [this] { kontextmenue(); };
    Kassenbuch = [this] { KassenbuchDrucken(); };
}

// Exchanges the voucher numbers of the current booking and the row after or before it. Everything
// is checked before the data is written; afterwards the rows shown are put in order on the spot if
// possible, and reloaded if not.
void BuchungsTabelle::belegTauschen(bool vorwaerts) {
    // The exchange writes the bookings; under a read-only link nothing may change.
    if (nurLesenAbgelehnt()) return;
    const long letzter = Bestaende.LetzterIndex();
    if (letzter < 0) return;
    int32_t lfdNr = 0, nachbarNr = 0;
    long position = -1, ziel = -1;
    vb::Variant datum, nachbarDatum, nummer, nachbarNummer;
    try {
        dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen() || rs.Bof() || rs.Eof() || !BestandsKlon.istOffen()) return;
        position = rs.AbsolutePosition();
        ziel = vorwaerts ? position + 1 : position - 1;
        // First and last row: nothing to swap with.
        if (position < 0 || ziel < 0 || ziel > letzter) return;
        lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
        datum = rs.Wert(QStringLiteral("Belegdatum"));
        nummer = rs.Wert(QStringLiteral("Belegnummer"));
        // The neighbour is read through the clone, so that the current booking stays selected
        // while the conditions are checked.
        BestandsKlon.SetAbsolutePosition(ziel);
        nachbarNr = vb::CLng(BestandsKlon.Wert(QStringLiteral("LfdNr")));
        nachbarDatum = BestandsKlon.Wert(QStringLiteral("Belegdatum"));
        nachbarNummer = BestandsKlon.Wert(QStringLiteral("Belegnummer"));
    } catch (const vb::Fehler&) {
        return;
    }
    TDBGrid1->setFocus();
    // The whole part of a date is the day and the fraction the time, so 45000.25 and 45000.75
    // count as the same date.
    if (!vb::IsDate(datum) || !vb::IsDate(nachbarDatum) ||
        std::floor(vb::CDate(datum)) != std::floor(vb::CDate(nachbarDatum))) {
        Meldung(QStringLiteral("Ein Belegtausch ist nur innerhalb des gleichen Belegdatums möglich!"), knopf::vbOKOnly);
        return;
    }
    // A missing number is compared as empty text; Null and an empty number are therefore equal,
    // and swapping them is refused.
    const QString a = nummer.istNull() ? QString() : vb::CStr(nummer);
    const QString b = nachbarNummer.istNull() ? QString() : vb::CStr(nachbarNummer);
    if (a == b) {
        Meldung(QStringLiteral("Ein Belegtausch ist nur bei unterschiedlichen Belegnummern möglich!"), knopf::vbOKOnly);
        return;
    }
    if (!BelegnummernTauschen(lfdNr, nachbarNr)) return;
    // Both bookings keep their running numbers; the chosen one now stands
    // under the other voucher number where the order puts it.
    if (!nachTauschUmordnen(position, ziel, lfdNr, vb::CDate(datum), nummer, nachbarNummer)) {
        // Reading everything again is the slower way, taken when the rows could not be rearranged
        // in place.
        JournalLaden();
        BuchungFinden(lfdNr);
    }
    TDBGrid1->setFocus();
}

// Brings clone, balances and grid into the new order without loading the journal again. It returns
// False when the rows shown do not match what the query gives, and all those tests come before the
// first change. An error later on also gives False, and the caller's reload then replaces the
// state.
bool BuchungsTabelle::nachTauschUmordnen(long position, long ziel, int32_t lfdNr, double datum, const vb::Variant& nummerA,
                                         const vb::Variant& nummerB) {
    // Only the rows of that day under one of the two numbers can move, and
    // they stand together around the two: their new order is the query's.
    try {
        const double tag = std::floor(datum);
        auto nummer = [](const vb::Variant& n) {
            // Null needs its own condition, since in SQL a comparison with = finds no row for it.
            return n.istNull() ? QStringLiteral("Belegnummer IS NULL") : QStringLiteral("Belegnummer = ") + SqlText(vb::CStr(n));
        };
        std::vector<int32_t> neu;
        {
            Abfrage a(datenbank(), QStringLiteral("SELECT LfdNr, Belegdatum FROM Journal WHERE Belegdatum >= ") +
                                       SqlDatum(vb::Variant::Datum(tag)) + QStringLiteral(" AND Belegdatum < ") +
                                       SqlDatum(vb::Variant::Datum(tag + 1)) + QStringLiteral(" AND (") + nummer(nummerA) +
                                       QStringLiteral(" OR ") + nummer(nummerB) + QStringLiteral(") ORDER BY ") + JournalSortierung());
            while (a.Naechste()) {
                // A time of day besides the date could put other rows between them.
                if (vb::CDate(a.Wert(1)) != datum) return false;
                neu.push_back(vb::CLng(a.Wert(0)));
            }
        }
        const std::unordered_set<int32_t> tagesgruppe(neu.begin(), neu.end());
        dao::Recordset& k = BestandsKlon;
        if (!k.istOffen()) return false;
        const long letzter = Bestaende.LetzterIndex();
        std::unordered_map<int32_t, dao::Lesezeichen> lesezeichen;
        // Moves the clone to a position and, if the row belongs to the group, remembers its
        // bookmark under the running number. The calls below thus collect the bookmarks while they
        // look for the edges.
        auto gehoert = [&](long p) {
            k.SetAbsolutePosition(p);
            const int32_t nr = vb::CLng(k.Wert(QStringLiteral("LfdNr")));
            if (!tagesgruppe.count(nr)) return false;
            lesezeichen[nr] = k.Bookmark();
            return true;
        };
        // Starts with the two rows and widens in both directions as long as the next row belongs
        // to the group. With rows 7 and 8 swapped and group members in 6 to 9, the range becomes 6
        // to 9.
        long von = std::min(position, ziel), bis = std::max(position, ziel);
        if (!gehoert(von) || !gehoert(bis)) return false;
        while (von > 0 && gehoert(von - 1)) --von;
        while (bis < letzter && gehoert(bis + 1)) ++bis;
        std::vector<dao::Lesezeichen> reihenfolge;
        long neuePosition = -1;
        for (int32_t nr : neu) {
            const auto it = lesezeichen.find(nr);
            if (it == lesezeichen.end()) continue;  // not among the rows shown
            // The number of rows already placed is the offset within the range: as third in the
            // range from 6, the chosen booking goes to 8.
            if (nr == lfdNr) neuePosition = von + static_cast<long>(reihenfolge.size());
            reihenfolge.push_back(it->second);
        }
        // The range must be filled without a gap: 6 to 9 needs exactly four bookmarks. The chosen
        // booking has to be among them, or there would be no row to select.
        if (static_cast<long>(reihenfolge.size()) != bis - von + 1 || neuePosition < 0) return false;
        // The clone comes first, because the balances and the grid's cells are taken from its
        // positions. The remembered bookmark and position are dropped before the grid reads its
        // rows again; otherwise a cell could show the balance of the old place.
        k.Umordnen(von, reihenfolge);
        Bestaende.Umgeordnet(von, bis);
        AbrufLesezeichen.clear();
        m_zuletztGeholt = -1;
        TDBGrid1->ZeilenfolgeNeuLesen();
        dao::Recordset rs = Data1->Recordset();
        rs.SetAbsolutePosition(neuePosition);
        aufZeileZeigen(rs);
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}

// Selects the first booking after which the balance is negative. A negative position means there
// is none; if the row cannot be reached, the message is the same as for none.
void BuchungsTabelle::minuspruefen() {
    const long position = Bestaende.ErsteNegativePosition();
    bool gefunden = false;
    if (position >= 0) {
        try {
            BestandsKlon.SetAbsolutePosition(position);
            TDBGrid1->ZeilenzahlErmitteln();
            TDBGrid1->setBookmark(BestandsKlon.Bookmark());
            gefunden = true;
        } catch (const vb::Fehler&) {
        }
    }
    // The panel and the booking information follow the newly selected row, but during entry they
    // belong to the booking being typed and are left alone.
    if (gefunden && FensterBereit && !Eingabemodus) {
        TKontoAktualisieren();
        BuchungsinfoAnzeigen();
    }
    Meldung(gefunden ? QStringLiteral("Die 1.Buchung mit einem Minus-Bestand wurde aktiviert!")
                     : QStringLiteral("Es wurden keine Minus-Bestände festgestellt!"),
            knopf::vbOKOnly);
    TDBGrid1->setFocus();
}
