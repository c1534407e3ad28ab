/*
 * Flattens accounts and their bookings into one table that the grid is bound to. A column list is
 * built first, from the fields of Konten, fixed figure columns and the fields of a query without
 * rows; table and grid take their columns from it index by index. The account loop then gets the
 * balances, opens the bookings and appends the account's rows in one step. It moves Konten itself
 * and does not put it back, and a failed bookings query ends it and empties the table.
 */
#include "reports/KontoblattEndlos.h"

#include <QString>
#include <algorithm>

#include "core/Oberflaeche.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Einrichtung.h"
#include "posting/JournalSql.h"
#include "reports/ReportEinstellungen.h"
#include "reports/ReportModi.h"

namespace {

struct Spalte {
    QString name;
    int typ;
};

// text and memo as text, the numbers, dates and Booleans as such; other
// fields keep the table's default type.
int spaltentyp(int daoTyp) {
    switch (daoTyp) {
    case dao::dbText:
    case dao::dbMemo: return endlosspalte::Text;
    case dao::dbInteger:
    case dao::dbLong:
    case dao::dbSingle:
    case dao::dbDouble: return endlosspalte::Zahl;
    case dao::dbCurrency: return endlosspalte::Betrag;
    case dao::dbDate: return endlosspalte::Datum;
    case dao::dbBoolean: return endlosspalte::Wahrheit;
    default: return 0;
    }
}

// The Field objects are fetched once and kept. Callers read Value() again after each move, so rs
// has to stay open as long as they are used.
std::vector<dao::Field> felderVon(const dao::Recordset& rs) {
    std::vector<dao::Field> r;
    const dao::Felder f = rs.Fields();
    for (int i = 0; i < f.Count(); ++i) r.push_back(f(i));
    return r;
}

// WHERE False lets no row through, yet the opened recordset still has its fields with names and
// types. The grouping matters for the month form: totals without GROUP BY would return one row
// even here.
QString strukturabfrage(bool monatlich) {
    return JournalSql(3, QString(), monatlich) + QStringLiteral(" WHERE False") +
           (monatlich ? QStringLiteral(" GROUP BY Month(Belegdatum), Year(Belegdatum)") : QString());
}

}  // namespace

bool KontoblattEndlosAufbereiten(dao::Recordset& Konten, ui::TDBGrid& Grid, ui::TabellenArray& Tabelle, bool NurAuswahl,
                                 std::vector<dao::Lesezeichen>& Lesezeichen, bool NurBebuchteKonten,
                                 bool Monatsgruppierung) {
    const ReportEinstellungen& re = ReportEinstellung;
    Oberflaeche& o = AktuelleOberflaeche();
    o.Mauszeiger(zeiger::vbHourglass);
    Hilfetext(QStringLiteral("Endlosdruck wird aufbereitet..."));

    // 2, 3
    Grid.Columns().Clear();
    Grid.setArray(&Tabelle);
    Tabelle.Clear();
    std::vector<Spalte> spalten;
    std::vector<dao::Field> kontofelder;
    try {
        kontofelder = felderVon(Konten);
    } catch (...) {
    }
    for (const dao::Field& f : kontofelder) {
        QString quelle = f.SourceTable();
        if (quelle.isEmpty()) quelle = QStringLiteral("Konten");
        // A name that holds a dot stays as it is; otherwise the table goes in front, so KontoNr
        // without a source table becomes Konten.KontoNr.
        spalten.push_back({f.Name().contains(u'.') ? f.Name() : quelle + u'.' + f.Name(), spaltentyp(f.Type())});
    }
    const char* figuren[] = {"Kontoblatt.ABSoll",     "Kontoblatt.ABHaben",    "Kontoblatt.JVZAltSoll",
                             "Kontoblatt.JVZAltHaben", "Kontoblatt.JVZNeuSoll", "Kontoblatt.JVZNeuHaben"};
    // Column order is account fields, six amounts, the marker, then the bookings. With 10 account
    // fields ersteFigur is 10, the marker lies at 16 and ersteBuchung is 17. The account loop
    // writes by these offsets, so another figure column means changing its fixed 6 as well.
    const size_t ersteFigur = spalten.size();
    for (const char* f : figuren) spalten.push_back({QString::fromLatin1(f), endlosspalte::Betrag});
    spalten.push_back({QStringLiteral("Kontoblatt.Leerzeile"), endlosspalte::Wahrheit});
    const size_t ersteBuchung = spalten.size();

    // The booking columns come from the query's structure, before any account.
    bool gut = true;
    JournalIndizesSicherstellen();
    try {
        dao::Recordset struktur = KontoblattDatenbank().OpenRecordset(strukturabfrage(Monatsgruppierung), dao::dbOpenSnapshot);
        for (const dao::Field& f : felderVon(struktur)) {
            QString name;
            if (Monatsgruppierung) {
                name = QStringLiteral("Journal.") + f.Name();
            } else if (f.Name().contains(u'.')) {
                name = f.Name();
            } else {
                QString quelle = f.SourceTable();
                if (quelle.isEmpty()) quelle = QStringLiteral("Journal");
                name = quelle + u'.' + f.Name();
            }
            spalten.push_back({name, spaltentyp(f.Type())});
        }
        struktur.Close();
    } catch (const vb::Fehler& f) {
        Meldung(QStringLiteral("Der Endlosdruck kann nicht aufbereitet werden.\r\rNr: %1\rBeschreibung: %2")
                    .arg(f.Nummer())
                    .arg(f.Beschreibung()),
                knopf::vbOKOnly);
        gut = false;
    }
    const size_t buchungsspalten = spalten.size() - ersteBuchung;

    // The columns first; the rows then grow the table by doubling.
    const long spaltenzahl = long(spalten.size());
    Tabelle.ReDim(1, 0, 0, spaltenzahl - 1);
    for (size_t c = 0; c < spalten.size(); ++c) {
        Tabelle.SetDefaultColumnType(long(c), spalten[c].typ);
        ui::Column& s = Grid.Columns().Add(int(c));
        s.setDataField(spalten[c].name);
        s.setCaption(spalten[c].name);
    }
    // 4
    double von = 0, bis = 0;
    try {
        von = vb::CDate(re.KontoblattVon);
        bis = vb::CDate(re.KontoblattBis);
    } catch (...) {
    }
    const QString periode = re.KontoblattBedingung.trimmed().isEmpty() ? QStringLiteral("True") : re.KontoblattBedingung;
    try {
        // Bookmarks count from 1, entry 0 is not read. With no entry 1 the recordset stays where
        // the caller left it.
        if (NurAuswahl) {
            if (Lesezeichen.size() > 1) Konten.SetBookmark(Lesezeichen[1]);
        } else if (!Konten.Eof() || !Konten.Bof()) {
            Konten.MoveFirst();
        }
    } catch (...) {
    }
    // An account's rows are gathered, then appended in one step.
    std::vector<vb::Variant> konto(ersteBuchung), neu;
    auto kontoEintragen = [&] {
        neu.insert(neu.end(), konto.begin(), konto.end());
        // The added cells start as empty Variants. A booking overwrites them, a marker row leaves
        // them empty.
        neu.resize(neu.size() + buchungsspalten);
    };
    while (gut) {
        try {
            if (Konten.Eof()) break;
        } catch (...) {
            break;
        }
        QString kontoNr;
        try {
            for (size_t i = 0; i < kontofelder.size(); ++i) konto[i] = kontofelder[i].Value();
            kontoNr = vb::CStr(Konten.Wert(QStringLiteral("KontoNr")));
        } catch (...) {
        }
        const QString bedingung = KontoblattKontobedingung(kontoNr);
        vb::Currency f[6];
        // The results must come in the order of figuren, because f[i] goes to column ersteFigur +
        // i.
        KontoSaldoErmitteln(kontoNr, von, bis, f[0], f[1], f[2], f[3], f[4], f[5], false, bedingung, periode);
        for (size_t i = 0; i < 6; ++i) konto[ersteFigur + i] = vb::Variant(f[i]);
        konto[ersteFigur + 6] = vb::Variant(false);
        bool gebucht = false;
        try {
            dao::Recordset b = KontoblattDatenbank().OpenRecordset(KontoblattAbfrage(kontoNr, bedingung, Monatsgruppierung),
                                                                  dao::dbOpenForwardOnly, dao::dbReadOnly);
            const std::vector<dao::Field> bf = felderVon(b);
            // Structure and bookings come from two separate statements; the smaller count keeps
            // the writes inside the booking cells of the row.
            const size_t n = std::min(bf.size(), buchungsspalten);
            for (; !b.Eof(); b.MoveNext()) {
                gebucht = true;
                kontoEintragen();
                // Start of the booking cells in the row just added: with 17 leading and 5 booking
                // columns the second row ends at 44, so z is 39.
                const size_t z = neu.size() - buchungsspalten;
                for (size_t i = 0; i < n; ++i) neu[z + i] = bf[i].Value();
            }
            b.Close();
        } catch (const vb::Fehler& e) {
            Meldung(UnterdatenFehlermeldung(false, kontoNr, int(e.Nummer()), e.Beschreibung()), knopf::vbOKOnly);
            gut = false;
            break;
        }
        if (!gebucht && !NurBebuchteKonten) {
            konto[ersteFigur + 6] = vb::Variant(true);
            kontoEintragen();
        }
        // After the move the vector's content is unspecified, so clear() makes it empty again for
        // the next account.
        Tabelle.ZeilenAnfuegen(std::move(neu));
        neu.clear();
        if (NurAuswahl) break;
        try {
            Konten.MoveNext();
        } catch (...) {
            break;
        }
    }
    // A failed account leaves no half table behind.
    if (!gut) Tabelle.ReDim(1, 0, 0, spaltenzahl - 1, true);

    // 5
    Grid.ReBind();
    Hilfetext(QString());
    o.Mauszeiger(zeiger::vbDefault);
    return gut;
}
