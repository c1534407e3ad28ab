/*
 * Gives the posting tests one fixture that opens a new client and posts through the posting
 * functions themselves. A Buchung is written into a journal record, the record's values are
 * remembered in numbered slots, 1 for the stored state and 2 for the new one, and saving takes the
 * record and the slots together. Results are read back from Kontenwerte, and messages and status
 * texts are collected in anzeige. The client state m is a reference to the active client, so SetUp
 * resets the fields that tests depend on.
 */
#pragma once

// A client database of booking year 2024 in a temporary folder, opened as
// the program opens it, with helpers to write journal rows and read the
// monthly totals.

#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <optional>

#include "common/Kontenreferenz.h"
#include "core/Mandant.h"
#include "core/Testumgebung.h"
#include "posting/Buchen.h"
#include "posting/KontenSql.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

// GoogleTest finds PrintTo by the namespace of the argument, so the overload has to stand in the
// namespace of QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

inline QString U(const char* s) { return QString::fromUtf8(s); }
// An amount that does not parse is reported as a failure of the running test, but the test goes
// on.
inline vb::Currency C(const char* betrag) {
    vb::Currency c;
    EXPECT_TRUE(vb::Currency::ausText(QString::fromLatin1(betrag), c)) << betrag;
    return c;
}
inline double D(int jahr, int monat, int tag) { return vb::DateSerial(jahr, monat, tag); }

// One booking as the journal stores it; Null where a field is not set.
struct Buchung {
    int32_t lfdNr = 0;
    bool ea = false;
    vb::Variant brutto, netto, ust;                         // Currency or Null
    vb::Variant ausgang, gegen, ustKonto;                   // Text or Null
    double datum = 0;
};

// The slot a booking fills.
inline BuchungsWerte slot(const Buchung& b) {
    BuchungsWerte w;
    w.LfdNr = b.lfdNr;
    w.EA = b.ea;
    // Index 0 stays Empty. Indexes 1 to 3 line up amount and account: Brutto with Ausgangskonto,
    // Netto with Gegenkonto, UStBetrag with UStKonto.
    w.Betrag = {vb::Variant(), b.brutto, b.netto, b.ust};
    w.Konto = {vb::Variant(), b.ausgang, b.gegen, b.ustKonto};
    w.Belegdatum = b.datum;
    return w;
}

// nullptr stands for Null, which is not the same as the amount 0 or an empty account text.
inline vb::Variant V(const char* betrag) { return betrag ? vb::Variant(C(betrag)) : vb::Variant::Null(); }
inline vb::Variant K(const char* konto) { return konto ? vb::Variant(U(konto)) : vb::Variant::Null(); }

using Summen = Kontensummen;

class PostingTest : public ::testing::Test {
protected:
    TestOberflaeche anzeige;
    Testdatenverzeichnis daten;
    MandantZustand& m = AktiverMandant();

    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        m.AktuellesBuchungsjahr = 2024;
        m.GeschaeftsjahrStartmonat = 1;
        m.GeschaeftsjahrBeginn = D(2024, 1, 1);
        m.GeschaeftsjahrEnde = D(2024, 12, 31);
        m.Monatssperren = {};
        // -1 means no year checked yet; a span left over from another test would make
        // KontenwerteErgaenzen skip its years.
        m.KontenwerteGeprueftVon = m.KontenwerteGeprueftBis = -1;
        // Opening the client may already have reported something; tests count only their own
        // messages.
        anzeige.meldungen.clear();
        anzeige.hilfetexte.clear();
    }

    void TearDown() override {
        daten.mandantSchliessen();
        dao::DBEngine::Workspaces(0).Close();
    }

    dao::Database& db() { return m.MandantDatenbank; }

    void konto(const QString& nr, const char* art = "S", const char* bezeichnung = "Konto") {
        db().SqliteAusfuehren("INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart) VALUES(?, ?, ?)",
                              {vb::Variant(nr), vb::Variant(U(bezeichnung)), vb::Variant(U(art))});
    }

    // The record must already be in AddNew or Edit. Fields are written as they come, so a Null in
    // b also overwrites a stored value.
    static void setzen(dao::Recordset& rs, const Buchung& b) {
        rs.SetzeWert("LfdNr", vb::Variant(b.lfdNr));
        rs.SetzeWert("EA", vb::Variant(b.ea));
        rs.SetzeWert("Brutto", b.brutto);
        rs.SetzeWert("Netto", b.netto);
        rs.SetzeWert("UStBetrag", b.ust);
        rs.SetzeWert("Ausgangskonto", b.ausgang);
        rs.SetzeWert("Gegenkonto", b.gegen);
        rs.SetzeWert("UStKonto", b.ustKonto);
        rs.SetzeWert("Belegdatum", vb::Variant::Datum(b.datum));
    }

    dao::Recordset journal() {
        dao::Recordset rs = db().OpenRecordset("Journal", dao::dbOpenTable);
        rs.Index("PrimaryKey");
        return rs;
    }

    // A new booking: row and posting together, as the booking mask saves it.
    bool neu(const Buchung& b, bool meldung = true) {
        dao::Recordset rs = journal();
        BuchungsWerteFeld w;
        rs.AddNew();
        setzen(rs, b);
        // Slot 1 stays empty, as a new booking has no earlier state to take back.
        BuchungswerteMerken(2, w, rs);
        const bool ok = BuchungSpeichernUndVerbuchen(rs, w, meldung);
        // A failed save can leave the record in edit mode; CancelUpdate is called only then, since
        // DAO rejects it without a pending edit.
        if (!ok && rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        return ok;
    }

    // Changes the stored booking b.lfdNr to b.
    bool aendern(const Buchung& b, bool meldung = true) {
        dao::Recordset rs = journal();
        rs.Seek("=", vb::Variant(b.lfdNr));
        EXPECT_FALSE(rs.NoMatch());
        BuchungsWerteFeld w;
        // The old values must be taken before setzen overwrites the fields, or the posting could
        // not take the former amounts out of the totals.
        BuchungswerteMerken(1, w, rs);
        rs.Edit();
        setzen(rs, b);
        BuchungswerteMerken(2, w, rs);
        const bool ok = BuchungSpeichernUndVerbuchen(rs, w, meldung);
        if (!ok && rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        return ok;
    }

    bool loeschen(int32_t lfdNr, bool meldung = true) {
        dao::Recordset rs = journal();
        rs.Seek("=", vb::Variant(lfdNr));
        EXPECT_FALSE(rs.NoMatch());
        BuchungsWerteFeld w;
        BuchungswerteMerken(1, w, rs);
        return BuchungLoeschenUndVerbuchen(rs, w, meldung);
    }

    // The value of a column of Kontenwerte; nullopt when the row is missing.
    std::optional<vb::Variant> wert(const QString& konto, int jahr, const QString& spalte) {
        dao::Recordset rs = db().OpenRecordset("Kontenwerte", dao::dbOpenTable);
        rs.Index("Buchen");
        rs.Seek("=", vb::Variant(konto), vb::Variant(static_cast<int16_t>(jahr)));
        if (rs.NoMatch()) return std::nullopt;
        return rs.Wert(spalte);
    }

    // Every filled month column of Kontenwerte: (account key, year, column) -> amount.
    Summen kontenwerte() { return Kontenstand(db()); }

    int journalZeilen() {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM Journal");
        a.Schritt();
        return static_cast<int>(vb::CLng(a.Spalte(0)));
    }
};
