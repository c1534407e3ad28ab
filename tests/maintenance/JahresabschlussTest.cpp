// Finalising the bookings of a year or month, and the carry-forward of the
// balance accounts into the next year's opening values.
#include "JahrUmgebung.h"
#include "core/Einstellungen.h"
#include "maintenance/Jahresabschluss.h"
#include "posting/Rohsql.h"

namespace {

// Runs the year-end work against a client database and checks what it leaves behind. The
// carry-forward tests set up accounts, call SaldenVortragen for 2024 with a callback that saves
// the month locks, and read the openings of 2025; where a failure is provoked, a snapshot from
// before must equal one from after. The finalising tests pass the condition from
// OffeneBuchungenBedingung to BuchungenFestschreiben and look at count, log and messages. The last
// test shows that rows finalised this way can still be changed, deleted and completed.
class Jahresabschluss : public JahrTest {};

// One account with its rows in both years. The expected text joins debit and credit opening with a
// bar, so a balance stands on one side and 0 on the other, while "Null" marks a field that was
// left empty.
struct Vortragsfall {
    const char* name;
    const char* art;
    std::map<QString, vb::Variant> altesJahr;            // empty: no row in 2024
    // An empty map is not the same as none: the empty map still creates a 2025 row without
    // amounts, so the carry-forward meets an existing row, whereas nullopt leaves it to create
    // one.
    std::optional<std::map<QString, vb::Variant>> neuesJahr;  // none: no row in 2025
    const char* erwartet;                                 // ABSoll|ABHaben of 2025, or "fehlt"
};

const vb::Variant Null = vb::Variant::Null();

}  // namespace

// The balance is opening plus monthly debits minus credits. In the first case 100 + 50 - 200 =
// -50, so 2025 opens with 0|50; in the second 10 + 5.5 gives 15.5|0. A zero balance still
// overwrites an old opening, but creates no row where there is none. The manual mark protects an
// opening on an account of kind B only: on kind A the same mark does not stop the reset to 0|0.
TEST_F(Jahresabschluss, SaldenVortragJeFall) {
    const std::vector<Vortragsfall> faelle = {
        {"Habensaldo", "B", {{"ABSoll", Euro(100)}, {"Monat01Soll", Euro(50)}, {"Monat01Haben", Euro(200)}}, std::nullopt, "0|50"},
        {"Sollsaldo in bestehender Zeile", "B", {{"ABSoll", Euro(10)}, {"Monat12Soll", Euro(5.5)}}, std::map<QString, vb::Variant>{}, "15.5|0"},
        {"ohne Bewegung, alter Vortrag", "B", {{"ABSoll", Euro(0)}}, std::map<QString, vb::Variant>{{"ABSoll", Euro(70)}}, "0|0"},
        {"ohne Bewegung, keine Zeile", "B", {{"ABSoll", Null}}, std::nullopt, "fehlt"},
        {"von Hand", "B", {{"ABSoll", Euro(30)}},
         std::map<QString, vb::Variant>{{"ABSoll", Euro(5)}, {"ManuellerABWert", vb::Variant(true)}}, "5|Null"},
        {"kein Bestandskonto, auch von Hand", "A", {{"Monat03Soll", Euro(20)}},
         std::map<QString, vb::Variant>{{"ABSoll", Euro(40)}, {"ABHaben", Euro(1)}, {"ManuellerABWert", vb::Variant(true)}}, "0|0"},
        {"Saldo 0 mit Bewegung", "B", {{"Monat02Soll", Euro(10)}, {"Monat02Haben", Euro(10)}},
         std::map<QString, vb::Variant>{{"ABSoll", Euro(9)}}, "0|0"},
        {"leere Beträge zählen 0", "B", {{"ABSoll", Null}, {"ABHaben", Null}, {"Monat03Soll", Euro(25)}}, std::nullopt, "25|0"},
        {"ManuellerABWert leer", "B", {{"ABHaben", Euro(8)}}, std::map<QString, vb::Variant>{{"ManuellerABWert", Null}}, "0|8"},
    };
    // Numbers follow the order of the table, so konten[i] belongs to faelle[i]: the first case
    // gets 1000, the ninth 1008.
    int nr = 1000;
    std::vector<QString> konten;
    for (const Vortragsfall& f : faelle) {
        const QString k = QString::number(nr++);
        konten.push_back(k);
        konto(k, QString::fromLatin1(f.art));
        if (!f.altesJahr.empty()) werte(k, 2024, f.altesJahr);
        if (f.neuesJahr) werte(k, 2025, *f.neuesJahr);
    }
    bool gespeichert = false;
    // The callback runs as part of the carry-forward. An ASSERT inside it leaves the lambda alone,
    // not the test, which is why the flag and the stored setting are checked again afterwards.
    ASSERT_TRUE(SaldenVortragen(2024, [&] {
        gespeichert = true;
        ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;").repeated(12)));
    }));
    EXPECT_TRUE(gespeichert);
    for (size_t i = 0; i < faelle.size(); ++i)
        EXPECT_EQ(eroeffnung(konten[i], 2025), QString::fromUtf8(faelle[i].erwartet)) << faelle[i].name;
    EXPECT_EQ(EinstellungLesen(QStringLiteral("MonatSperre2024")), QStringLiteral("1;").repeated(12));
    EXPECT_TRUE(schirm->meldungen.empty());
}

// Three failures at different points: while reading an amount, while writing an account, and in
// the caller's callback. After each one the snapshot must match the state before, so accounts
// handled before the failure must not keep their new openings.
TEST_F(Jahresabschluss, SaldenVortragScheitertGanzOderGarNicht) {
    struct Fall {
        const char* name;
        std::function<void(JahrTest&)> stoerung;
    };
    const std::vector<Fall> faelle = {
        {"unlesbarer Betrag",
         [](JahrTest& t) {
             dao::Database& d = t.AktiverMandant_db();
             // SQLite keeps text in a numeric column when it cannot be converted, so the word is
             // really stored and the failure comes when the amount of account 1002 is read.
             d.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(d, QStringLiteral("Kontenwerte")) +
                                " SET Monat05Soll = 'zwölf' WHERE KontoNr = '1002' AND Buchungsjahr = 2024");
         }},
        {"Fehler beim letzten Konto",
         [](JahrTest& t) {
             // Account 1002 has no 2025 row, so its carry-forward needs an INSERT and runs into
             // the disturbance. 1001 does have such a row, which brings an update into the same
             // run.
             t.stoerung("INSERT", "Kontenwerte", "NEW.KontoNr = '1002'");
         }},
        {"Fehler beim Speichern der Monatssperren", [](JahrTest&) {}},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The framework has already called SetUp once, so the fixture is taken down first and
        // built anew; otherwise rows and disturbances of the previous case would still be there.
        TearDown();
        SetUp();
        for (const char* k : {"1000", "1001", "1002"}) {
            konto(QString::fromLatin1(k), QStringLiteral("B"));
            werte(QString::fromLatin1(k), 2024, {{"ABSoll", Euro(11)}});
        }
        // Openings that a successful run would replace: 3 would become 11 here. Together with the
        // 7 on account 4000 they make a partial run visible in the snapshot.
        werte(QStringLiteral("1001"), 2025, {{"ABSoll", Euro(3)}});
        konto(QStringLiteral("4000"), QStringLiteral("E"));
        werte(QStringLiteral("4000"), 2025, {{"ABSoll", Euro(7)}});
        f.stoerung(*this);
        const auto vorher = abbild();
        // The third case has an empty disturbance and is recognised by its name. Renaming it
        // without this word would switch off the throw below, and the run would then succeed.
        const bool sperrenFehler = QString::fromUtf8(f.name).contains(QStringLiteral("Monatssperren"));
        EXPECT_FALSE(SaldenVortragen(2024, [&] {
            ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("MonatSperre2024"), QStringLiteral("1;").repeated(12)));
            // Thrown after the setting has been written, so the callback fails with its own work
            // already begun.
            if (sperrenFehler) throw vb::Fehler(3021, QStringLiteral("Kein aktueller Datensatz."));
        }));
        EXPECT_EQ(abbild(), vorher);
        ASSERT_FALSE(schirm->meldungen.empty());
        const QString m = schirm->meldungen.back().text;
        EXPECT_TRUE(m.startsWith(QStringLiteral("Beim Saldieren sind Fehler aufgetreten!\r\rNr: "))) << m.toStdString();
        EXPECT_TRUE(m.contains(QStringLiteral("\rBeschreibung: "))) << m.toStdString();
        EXPECT_TRUE(m.endsWith(QStringLiteral("\r\rDas Buchungsjahr wird nicht erhöht!"))) << m.toStdString();
        stoerungEntfernen("Kontenwerte");
    }
}

// Seven bookings around the edges of March 2024. The month takes 1, 2 and 6: the late hour on the
// 31st still belongs to March, and an empty placeholder mark counts as no placeholder. Booking 3
// is left for the year run, 4 is already done, 5 is a placeholder and 7 lies in another year.
TEST_F(Jahresabschluss, FestschreibenJahrUndMonatZweimal) {
    buchung(1, 2024, 3, 5);
    buchung(2, 2024, 3, 31);
    buchung(3, 2024, 4, 1);
    buchung(4, 2024, 3, 7, true);                    // already finalised
    buchung(5, 2024, 3, 8, false, vb::Variant(true)); // an open mask's placeholder
    buchung(6, 2024, 3, 9, false, vb::Variant::Null());  // no placeholder mark
    buchung(7, 2023, 12, 31);
    sql(QStringLiteral("UPDATE Journal SET Belegdatum = Belegdatum + 0.99 WHERE LfdNr = 2"));  // 31 March, 23:45

    // The month: twice, the second run finds nothing.
    for (int n : {3, 0}) {
        // Year and month are passed twice: the condition selects the rows, the separate numbers go
        // into the log text. Month 0 stands for the whole year and also suppresses the success
        // message, as the second loop shows.
        std::optional<int32_t> r = BuchungenFestschreiben(OffeneBuchungenBedingung(2024, 3), 2024, 3);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, n);
        ASSERT_FALSE(schirm->meldungen.empty());
        EXPECT_EQ(schirm->meldungen.back().text,
                  QStringLiteral("Es wurden ") + QString::number(n) + QStringLiteral(" Buchungen erfolgreich festgeschrieben."));
        EXPECT_EQ(protokoll().back(), QStringLiteral("Festschreibung durchgeführt|Jahr: 2024 Monat: 3 für ") +
                                          QString::number(n) + QStringLiteral(" Buchungen"));
    }
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Journal WHERE LfdNr = 5 AND IsNull(Festschreibungsdatum)")), 1);
    // The year: April, then nothing; no message, a log row each.
    const size_t meldungen = schirm->meldungen.size();
    for (int n : {1, 0}) {
        std::optional<int32_t> r = BuchungenFestschreiben(OffeneBuchungenBedingung(2024, 0), 2024, 0);
        ASSERT_TRUE(r);
        EXPECT_EQ(*r, n);
        EXPECT_EQ(protokoll().back(), QStringLiteral("Festschreibung durchgeführt beim Jahreswechsel|Jahr: 2024 für ") +
                                          QString::number(n) + QStringLiteral(" Buchungen"));
    }
    EXPECT_EQ(schirm->meldungen.size(), meldungen);
    // The placeholder and 2023 stay open; today's date on the others.
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Journal WHERE IsNull(Festschreibungsdatum)")), 2);
    // Bookings 1, 2, 3 and 6 carry today's date. With the two open rows that makes six of seven;
    // the seventh is booking 4, whose earlier date was not overwritten.
    EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Journal WHERE Festschreibungsdatum = Date()")), 4);
}

TEST_F(Jahresabschluss, FehlgeschlagenesFestschreibenAendertNichts) {
    buchung(1, 2024, 3, 5);
    buchung(2, 2024, 3, 6);
    // Booking 1 can be updated and booking 2 cannot, so a run that kept its partial result would
    // leave one finalised row.
    stoerung("UPDATE", "Journal", "OLD.LfdNr = 2");
    // The result is an optional, so this checks for a missing value. A run that merely found
    // nothing returns 0, which would count as true here.
    EXPECT_FALSE(BuchungenFestschreiben(OffeneBuchungenBedingung(2024, 3), 2024, 3));
    EXPECT_EQ(festgeschrieben(), 0);
    EXPECT_TRUE(protokoll().isEmpty());
    ASSERT_FALSE(schirm->meldungen.empty());
    EXPECT_TRUE(schirm->meldungen.back().text.startsWith(QStringLiteral("Fehler beim Festschreiben der Buchungen!\r\rNr: ")));
}

#include "common/Kindprozess.h"
#include "core/Waehrung.h"
#include "posting/Buchen.h"
#include "posting/Historie.h"

// Goes through change, deletion, currency completion and a write from a second process on
// finalised rows, once for each of two protocol levels.
TEST_F(Jahresabschluss, FestgeschriebeneBuchungenBleibenAenderbar) {
    for (int16_t stufe : {int16_t(1), int16_t(2)}) {
        SCOPED_TRACE(stufe);
        TearDown();
        SetUp();
        AktiverMandant().GoBDProtokoll = stufe;
        AktiverMandant().Hauptwährung = QStringLiteral("EUR");
        konto(QStringLiteral("1000"), QStringLiteral("B"));
        konto(QStringLiteral("4000"), QStringLiteral("E"));
        buchung(1, 2024, 2, 1);
        buchung(2, 2024, 2, 2);
        // Empties the currency so that JournalWaehrungErgaenzen has something to fill in later
        // from the client's main currency.
        sql(QStringLiteral("UPDATE Journal SET Währung = Null"));
        ASSERT_EQ(BuchungenFestschreiben(OffeneBuchungenBedingung(2024, 0), 2024, 0).value_or(-1), 2);

        // A change through the posting helpers, with its history copies.
        {
            dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 1"), dao::dbOpenDynaset);
            // The old values must be taken before Edit and the assignments, since the history call
            // further down receives them next to the changed record.
            const std::vector<vb::Variant> alt = FeldwerteMerken(rs);
            BuchungsWerteFeld werte;
            BuchungswerteLeeren(werte);
            // Slot 1 holds the booking as it was, slot 2 as it becomes. Posting needs both, to
            // take the old 10 back and add the new 25.
            BuchungswerteMerken(1, werte, rs);
            rs.Edit();
            rs.SetzeWert(QStringLiteral("Brutto"), Euro(25));
            rs.SetzeWert(QStringLiteral("Netto"), Euro(25));
            BuchungswerteMerken(2, werte, rs);
            ASSERT_TRUE(BuchungSpeichernUndVerbuchen(rs, werte, true));
            ASSERT_TRUE(JournalHistorieSpeichern(alt, rs, false));
            rs.Close();
        }
        EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM JournalHistorie WHERE LfdNr = 1")), 2);
        // A deletion: first the copy, then the row.
        {
            dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM Journal WHERE LfdNr = 2"), dao::dbOpenDynaset);
            BuchungsWerteFeld werte;
            BuchungswerteLeeren(werte);
            BuchungswerteMerken(1, werte, rs);
            // No old values and the deletion flag: the copy is made from the record the recordset
            // stands on, so it has to happen while that row still exists.
            ASSERT_TRUE(JournalHistorieSpeichern({}, rs, true));
            ASSERT_TRUE(BuchungLoeschenUndVerbuchen(rs, werte, true));
            rs.Close();
        }
        EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Journal WHERE LfdNr = 2")), 0);
        EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM JournalHistorie WHERE LfdNrLöschung > 0")), 1);
        // The currency completion goes through on the finalised row.
        ASSERT_TRUE(JournalWaehrungErgaenzen());
        EXPECT_EQ(zahl(QStringLiteral("SELECT Count(*) FROM Journal WHERE LfdNr = 1 AND Währung = 'EUR'")), 1);
        // Posted: +25 -10 for the change, -10 for the deletion.
        EXPECT_EQ(zahl(QStringLiteral("SELECT Monat02Soll FROM Kontenwerte WHERE KontoNr = '1000' AND Buchungsjahr = 2024")), 5);
        // Another station changes it as well.
        const QString pfad = daten->mandantPfad(1);
        // The child opens the client file with its own workspace and sends back the number of
        // changed rows, or an error number, so the parent gets an answer in either case.
        Kindprozess kind([pfad](const Kindprozess::Kanal& k) {
            try {
                dao::Workspace ws = dao::DBEngine::CreateWorkspace();
                dao::Database d = ws.OpenDatabase(pfad);
                d.Execute(QStringLiteral("UPDATE Journal SET Buchungstext = 'dort geändert' WHERE LfdNr = 1"), dao::dbFailOnError);
                k.melden(std::to_string(d.RecordsAffected()));
                d.Close();
                ws.Close();
            } catch (const vb::Fehler& e) {
                k.melden("Fehler " + std::to_string(e.Nummer()));
            }
        });
        EXPECT_EQ(kind.hoeren(), "1");
        EXPECT_EQ(kind.beenden(), 0);
        EXPECT_TRUE(schirm->meldungen.empty());
    }
}
