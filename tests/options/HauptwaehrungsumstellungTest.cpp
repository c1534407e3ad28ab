// The changeover of a client's main currency as one unit of work: every
// amount converted exactly, all or nothing, other stations kept out.

#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "UmstellungUmgebung.h"
#include "common/Zweitstation.h"
#include "import/Fremdimport.h"
#include "posting/KontenSql.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Format.h"

namespace {

using vb::Variant;

// Opening of the failure message. The number and the description follow it after a blank line, so
// the tests compare with startsWith or append the rest themselves.
const QString Fehlschlag =
    QStringLiteral("Die Umstellung der Hauptwährung ist fehlgeschlagen. Es wurden keine Daten geändert.");

// As printf('%.4f') prints a stored amount.
QString zahl(const char* betrag) { return QString::number(C(betrag).toDouble(), 'f', 4); }

// One full run from EUR to CHF at 1 CHF = 0.9 EUR, compared as text on every table it touches.
// Amounts are divided by the rate: 119.00 / 0.9 = 132.22, 1000.00 / 0.9 = 1111.11. A rate row is
// inverted by exchanging its two sides, 1 CHF = 0.9 EUR becoming 0.9 EUR = 1 CHF, because the
// quotient 1 / 0.9 would have to be rounded. Item prices keep four decimals, so 10.00 gives
// 11.1111 there and not 11.11.
TEST_F(UmstellungTest, AufChfRechnetJedenBetragGenauUmUndBehaeltDieHistorie) {
    alles();
    MandantenEinlesen();
    MandantenlisteVeraltet = false;
    // The row is looked up before the run, and the same row must show the new currency afterwards,
    // so the run has to bring the list in memory up to date as well.
    const int zeile = Mandantenliste.Suchen(1, MandantenTabelle::spNummer, Variant(int32_t(1)));
    ASSERT_GT(zeile, 0);
    antworten();
    ASSERT_TRUE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2)) << meldungstexte().join(u'\n').toStdString();

    // The journal, booking by booking.
    const QStringList journal = zeilen("SELECT LfdNr, " + betrag("Brutto") + ", " + betrag("UStBetrag") + ", " +
                                       betrag("Netto") + ", Währungkurs, Währungseinheit, Währungsstellen FROM Journal "
                                       "ORDER BY LfdNr");
    // Each arg() call fills the lowest placeholders still left: %1 first, then five at once for %2
    // to %6, then %7. The calls must therefore stay in this order. Rate and unit go through
    // vb::CStr to be written as zeilen() returns them, with a decimal comma.
    QStringList erwartet;
    for (const Fixbuchung& b : Fixbuchungen())
        erwartet << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                        .arg(b.lfd)
                        .arg(zahl(b.neuBrutto), zahl(b.neuUst), zahl(b.neuNetto), vb::CStr(Variant(b.neuKurs)),
                             vb::CStr(Variant(b.neuEinheit)))
                        .arg(b.neuStellen);
    EXPECT_EQ(journal, erwartet);
    // The booking without a currency got EUR and its gross as currency amount.
    EXPECT_EQ(zeilen("SELECT Währung, " + betrag("Währungsbetrag") + " FROM Journal WHERE LfdNr = 3"),
              QStringList{QStringLiteral("EUR|238.0000")});
    // Finalised bookings converted like the others, without a history copy.
    EXPECT_EQ(zeilen("SELECT count(*) FROM JournalHistorie"), QStringList{QStringLiteral("0")});
    // The run may change the amounts of finalised bookings but must leave their finalisation date
    // in place, so both are still counted.
    EXPECT_EQ(zeilen("SELECT count(*) FROM Journal WHERE Festschreibungsdatum IS NOT NULL"),
              QStringList{QStringLiteral("2")});

    // The rate rows of CHF inverted, each with the decimals of its new Währung.
    EXPECT_EQ(zeilen("SELECT Einheit, Währung, Kurs, Hauptwährung, Nachkommastellen FROM Wechselkurse ORDER BY rowid"),
              (QStringList{QStringLiteral("100|JPY|0,6|CHF|0"), QStringLiteral("0,9|EUR|1|CHF|2"),
                           QStringLiteral("0,95|EUR|1|chf|2"), QStringLiteral("100|JPY|0,62|EUR|0"),
                           QStringLiteral("1|EUR|1|EUR|-1"), QStringLiteral("150|JPY|1|CHF|0")}));

    // Opening balances and budgets of every year at 1 : 0.9; the account the
    // chart lacks is gone.
    EXPECT_EQ(zeilen("SELECT KontoNr, Buchungsjahr, " + betrag("ABSoll") + ", " + betrag("ABHaben") + ", " +
                     betrag("Budget") + ", " + betrag("BudgetMonat01") + ", " + betrag("BudgetMonat12") +
                     " FROM Kontenwerte WHERE ABSoll <> 0 OR ABHaben <> 0 OR Budget <> 0 OR BudgetMonat01 <> 0 "
                     "OR BudgetMonat12 <> 0 ORDER BY KontoNr, Buchungsjahr"),
              (QStringList{QStringLiteral("1000|2021|100.0000|<null>|<null>|<null>|<null>"),
                           QStringLiteral("1000|2022|1111.1100|<null>|555.5600|111.1100|<null>"),
                           QStringLiteral("8400|2023|<null>|50.0000|<null>|<null>|10.0000")}));
    // The monthly totals follow the converted journal.
    dao::Anweisung konten(db(), "SELECT KontoNr, Buchungsjahr FROM Kontenwerte");
    // Counts the rows checked. Without it the loop would also pass if the reorganisation had
    // emptied the table.
    int geprueft = 0;
    while (konten.Schritt()) {
        QString fehler;
        // The check reports a difference through fehler, so an empty text means that the stored
        // monthly totals agree with the journal.
        KontenwertePruefen(vb::CStr(konten.Spalte(0)), int16_t(konten.Spalte(1).ganzWert()), false, fehler);
        EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString();
        ++geprueft;
    }
    EXPECT_GE(geprueft, 10);
    // An absolute figure beside the consistency check above: a gross of 119.00 at 0.9 must arrive
    // in the February debit column as 132.22.
    EXPECT_EQ(zeilen("SELECT " + betrag("Monat02Soll") + " FROM Kontenwerte WHERE KontoNr = '1000' AND Buchungsjahr = 2022"),
              QStringList{QStringLiteral("132.2200")});

    // Master data at the first booking's rate; prices to four decimals.
    EXPECT_EQ(zeilen("SELECT " + betrag("Saldovortrag") + " FROM Kostenstellen ORDER BY Kostenstelle"),
              (QStringList{QStringLiteral("2173.1400"), QStringLiteral("0.0000"), QStringLiteral("<null>"),
                           QStringLiteral("111.1100")}));
    // An amount of 0 stays 0 and a missing one stays NULL; the conversion must not turn one into
    // the other.
    EXPECT_EQ(zeilen("SELECT " + betrag("Brutto") + ", " + betrag("Netto") + ", " + betrag("UStBetrag") +
                     " FROM Buchungsvorlagen ORDER BY Nr"),
              (QStringList{QStringLiteral("132.2200|111.1100|21.1100"), QStringLiteral("55.5600|55.5600|0.0000")}));
    EXPECT_EQ(zeilen("SELECT " + betrag("Umsatz") + " FROM Kunden ORDER BY Nr"),
              (QStringList{QStringLiteral("1000.0000"), QStringLiteral("0.0000"), QStringLiteral("<null>")}));
    // Turnover is rounded to the two decimals of the currency, while the prices in the same row
    // keep four.
    EXPECT_EQ(zeilen("SELECT " + betrag("Umsatz") + ", " + betrag("Brutto") + ", " + betrag("Netto") +
                     " FROM Artikel ORDER BY Nr"),
              (QStringList{QStringLiteral("0.0000|1.3717|1.1527"), QStringLiteral("500.0000|11.1111|9.3371")}));

    // Client record, memory and client list.
    EXPECT_EQ(zeilen("SELECT Hauptwährung, HauptwährungNachkomma FROM Mandant"), QStringList{QStringLiteral("CHF|2")});
    // The currency is held in the file, in the client record in memory and in the client list. All
    // three must agree after the run, otherwise the program would go on working with the old
    // currency.
    EXPECT_EQ(m.Hauptwährung, QStringLiteral("CHF"));
    EXPECT_EQ(m.HauptwährungNachkomma, 2);
    EXPECT_EQ(vb::CStr(Mandantenliste.Wert(zeile, MandantenTabelle::spHauptwaehrung)), QStringLiteral("CHF"));

    // The questions, in their order.
    const QStringList t = meldungstexte();
    // Must be an ASSERT, because the lines below index the four texts directly.
    ASSERT_EQ(t.size(), 4) << t.join(u'\n').toStdString();
    EXPECT_TRUE(t[0].startsWith(QStringLiteral("Soll die neue Hauptwährung jetzt eingestellt werden?\r\r")));
    // The second button is the default, so pressing Enter at this question means No. The button
    // constants are separate bits and can be added.
    EXPECT_EQ(anzeige.meldungen[0].knoepfe, knopf::vbYesNo + knopf::vbExclamation + knopf::vbDefaultButton2);
    // The year named is the first one with values, 2021, although the first booking is from 2022.
    // Opening balances older than any booking thus use the rate of that first booking.
    EXPECT_EQ(t[1], QStringLiteral("Sollen die Anfangsbestände der Konten\rab dem Geschäfts-Jahr: 2021 umgerechnet "
                                   "werden?\r\rGrundlage der Umrechnung ist der Wechselkurs\rder ersten vorhandenen "
                                   "Buchung, und zwar vom 10.02.2022"));
    EXPECT_TRUE(t[2].startsWith(QStringLiteral("Sollen die Anfangsbestände der Konten neu saldiert werden?")));
    // The master data have a question of their own, so they can be left out while journal and
    // opening balances are converted.
    EXPECT_EQ(t[3], QStringLiteral("Sollen jetzt die weiteren Stammdaten, Buchungsvorlagen und die\rSaldovorträge bei "
                                   "Kostenstellen, auch umgerechnet werden?\r\rBasis ist der erste gefundene Wechselkurs."));
}

// Changeover of a client without bookings: there is no first booking to take a rate from, so the
// rate of the changeover day applies. The stray blanks in "DEM " and " EUR" check that the codes
// are trimmed before rates are looked up.
TEST_F(UmstellungTest, DmInEuroZumKursDerUmstellungOhneBuchungen) {
    ausfuehren("UPDATE Mandant SET Hauptwährung = 'DEM'");
    konto(QStringLiteral("1000"), "B");
    m.Hauptwährung = QStringLiteral("DEM ");
    // Reads 1 EUR = 1.95583 DEM. Being the only rate, it still applies today although it is dated
    // 1999.
    kurs({1, QStringLiteral("EUR"), 1.95583, QStringLiteral("DEM"), D(1999, 1, 1), std::nullopt, 2});
    // Amounts are stored as whole ten-thousandths: 19558300 is 1955.83 DEM and becomes 1000.00
    // EUR. 1000000 is 100.00 DEM, and 100 / 1.95583 = 51.129 is rounded to 51.13.
    ausfuehren("INSERT INTO Kostenstellen (Kostenstelle, Text, Saldovortrag) VALUES (1, 'A', 19558300), (2, 'B', 1000000)");
    werte("1000", 2024, {{"ABSoll", "1955.83"}});
    std::vector<std::pair<QString, int>> fortschritt;
    anzeige.antworten = {knopf::vbYes, knopf::vbYes, knopf::vbYes};
    ASSERT_TRUE(HauptwaehrungUmstellen(QStringLiteral(" EUR"), 2, [&](const QString& c, int f, bool) {
        fortschritt.emplace_back(c, f);
    })) << meldungstexte().join(u'\n').toStdString();
    EXPECT_EQ(zeilen("SELECT " + betrag("Saldovortrag") + " FROM Kostenstellen ORDER BY Kostenstelle"),
              (QStringList{QStringLiteral("1000.0000"), QStringLiteral("51.1300")}));
    EXPECT_EQ(zeilen("SELECT " + betrag("ABSoll") + " FROM Kontenwerte WHERE KontoNr = '1000'"),
              QStringList{QStringLiteral("1000.0000")});
    // The text of the choice is stored as it came.
    EXPECT_EQ(zeilen("SELECT Hauptwährung FROM Mandant"), QStringList{QStringLiteral(" EUR")});
    EXPECT_EQ(m.Hauptwährung, QStringLiteral(" EUR"));
    // Without bookings: the changeover day's rate, named in the question.
    ASSERT_GE(anzeige.meldungen.size(), 2u);
    // The expected date is built with the same short date format as the question, so the test does
    // not depend on the date settings of the machine.
    EXPECT_TRUE(anzeige.meldungen[1].text.endsWith(vb::Format(Variant::Datum(vb::Date()), QStringLiteral("Short Date"))));
    ASSERT_FALSE(fortschritt.empty());
    // Even with nothing to convert the step announces itself with a filling of 0, so a count of
    // zero must not end up as a divisor.
    EXPECT_EQ(fortschritt.front(), std::make_pair(QStringLiteral("Änderung Hauptwährung für 0 Buchungen..."), 0));
}

// A failure at any step takes back everything, on file and in memory.
TEST_F(UmstellungTest, JedeStoerungNimmtAllesZurueck) {
    // The fixture is built once for all cases. Each failed run must restore it completely, since
    // the next case starts from what the last one left behind.
    alles();
    const auto vorher = Tabellenabbild(db());
    const Speicher imSpeicher = speicher();

    // One disturbance: vorbereiten acts before the run, pruefung is called by the run at its
    // steps, and either may be empty.
    struct Fall {
        const char* name;
        std::function<void()> vorbereiten;  // before the run
        Umstellungspruefung pruefung;
        // No by default; the case that disturbs the carrying forward of balances has to answer
        // Yes, or that step would not be reached.
        int saldieren = knopf::vbNo;
    };
    // Builds a hook that throws at the first matching step. A null table matches any table and row
    // 0 any row. The hook keeps the bare pointer in tabelle, so only string literals or other
    // lasting texts may be passed.
    const auto werfenBei = [](Umstellungsschritt schritt, const char* tabelle, long zeile) {
        return [=](Umstellungsschritt s, const QString& t, long z) {
            if (s == schritt && (!tabelle || t == U(tabelle)) && (zeile == 0 || z == zeile))
                throw vb::Fehler(3022, QStringLiteral("Gestört"));
        };
    };
    // A trigger laid at a step, so that it meets only what follows.
    const auto ausloeserBei = [this](Umstellungsschritt schritt, QByteArray sql) {
        return [this, schritt, sql](Umstellungsschritt s, const QString&, long) {
            if (s == schritt) ausfuehren(sql);
        };
    };
    // Lays the trigger before the run, for tables whose first write is already the one to fail.
    const auto ausloeser = [this](QByteArray sql) { return [this, sql] { ausfuehren(sql); }; };
    // RAISE(ABORT) undoes the one statement that met the trigger and leaves the transaction open,
    // so taking back the earlier steps is left to the changeover itself. The triggers are TEMP and
    // belong to the connection, not to the client file.
    const QByteArray stopp = " BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END";
    // The cases follow the run from the first journal row to the commit. The WHEN conditions pick
    // one phase out of several that update Kontenwerte: with Monat02Soll <> 0 the setting to zero
    // passes and only the posting fails. The balance trigger compares with IS NOT because <>
    // yields NULL as soon as one side is NULL, and the trigger would then not fire.
    const Fall faelle[] = {
        {"erste Journalzeile", {}, werfenBei(Umstellungsschritt::Journalzeile, nullptr, 1)},
        {"mittlere Journalzeile", {}, werfenBei(Umstellungsschritt::Journalzeile, nullptr, 5)},
        {"letzte Journalzeile", {}, werfenBei(Umstellungsschritt::Journalzeile, nullptr, 9)},
        {"Journal schreibt nicht", ausloeser("CREATE TEMP TRIGGER st BEFORE UPDATE ON Journal WHEN NEW.LfdNr = 7" + stopp), {}},
        {"Kurse umkehren", ausloeser("CREATE TEMP TRIGGER st BEFORE UPDATE ON Wechselkurse" + stopp), {}},
        {"Anfangsbestaende", {},
         ausloeserBei(Umstellungsschritt::Anfangsbestaende, "CREATE TEMP TRIGGER st BEFORE UPDATE ON Kontenwerte" + stopp)},
        {"Reorganisation: Monate auf 0", {},
         ausloeserBei(Umstellungsschritt::Reorganisation, "CREATE TEMP TRIGGER st BEFORE UPDATE ON Kontenwerte" + stopp)},
        {"Reorganisation: Kontenwerte ohne Konto", {},
         ausloeserBei(Umstellungsschritt::Reorganisation, "CREATE TEMP TRIGGER st BEFORE DELETE ON Kontenwerte" + stopp)},
        {"Reorganisation: Verbuchen", {},
         ausloeserBei(Umstellungsschritt::Reorganisation,
                      "CREATE TEMP TRIGGER st BEFORE UPDATE ON Kontenwerte WHEN NEW.Monat02Soll <> 0" + stopp)},
        {"Reorganisation: Saldieren", {},
         ausloeserBei(Umstellungsschritt::Reorganisation,
                      "CREATE TEMP TRIGGER st BEFORE UPDATE ON Kontenwerte WHEN NEW.ABSoll IS NOT OLD.ABSoll"
                      " OR NEW.ABHaben IS NOT OLD.ABHaben" + stopp),
         knopf::vbYes},
        {"Reorganisation verweigert", {},
         [this](Umstellungsschritt s, const QString&, long) {
             // Here nothing throws: the flag, set in the middle of the run, makes the
             // reorganisation refuse its work. A refusal must take everything back just as an
             // error does.
             if (s == Umstellungsschritt::Reorganisation) m.Direktverbindung = true;
         }},
        {"Kostenstellen", {}, werfenBei(Umstellungsschritt::Stammdatenzeile, "Kostenstellen", 0)},
        {"Buchungsvorlagen", {}, werfenBei(Umstellungsschritt::Stammdatenzeile, "Buchungsvorlagen", 2)},
        {"Kunden", {}, werfenBei(Umstellungsschritt::Stammdatenzeile, "Kunden", 0)},
        {"Artikel", {}, werfenBei(Umstellungsschritt::Stammdatenzeile, "Artikel", 2)},
        {"Artikel schreibt nicht", ausloeser("CREATE TEMP TRIGGER st BEFORE UPDATE ON Artikel WHEN NEW.Nr = 2" + stopp), {}},
        {"Mandant", {}, werfenBei(Umstellungsschritt::Mandant, nullptr, 0)},
        {"Mandant schreibt nicht", ausloeser("CREATE TEMP TRIGGER st BEFORE UPDATE ON Mandant" + stopp), {}},
        {"Festschreiben", {}, werfenBei(Umstellungsschritt::Festschreiben, nullptr, 0)},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        if (f.vorbereiten) f.vorbereiten();
        // For a case without a hook this sets an empty function, which also replaces the one from
        // the case before.
        UmstellungspruefungSetzen(f.pruefung);
        anzeige.meldungen.clear();
        antworten(knopf::vbYes, f.saldieren);
        EXPECT_FALSE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
        // Hook, flag and trigger are cleared before the comparison, so that none of them reaches
        // the next case or the final good run. A trigger left behind would also make the next
        // CREATE fail, as they all share the name st.
        UmstellungspruefungSetzen(nullptr);
        m.Direktverbindung = false;
        ausfuehren("DROP TRIGGER IF EXISTS temp.st");
        EXPECT_EQ(Tabellenabbild(db()), vorher);
        // The tables alone would not be enough: a currency changed in memory would survive a
        // rollback of the file.
        EXPECT_TRUE(speicher() == imSpeicher);
        ASSERT_FALSE(anzeige.meldungen.empty());
        const QString letzte = anzeige.meldungen.back().text;
        // The failure must be the last message, with number and description, whether it came from
        // a hook, from SQLite or from a refusal.
        EXPECT_TRUE(letzte.startsWith(Fehlschlag + QStringLiteral("\r\rNr: "))) << letzte.toStdString();
        EXPECT_TRUE(letzte.contains(QStringLiteral("\rBeschreibung: "))) << letzte.toStdString();
    }
    // Afterwards the run goes through.
    antworten();
    // The same call with the same fixture now succeeds, which shows that no failed run left an
    // open transaction or a lock behind.
    EXPECT_TRUE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
    EXPECT_EQ(zeilen("SELECT Hauptwährung FROM Mandant"), QStringList{QStringLiteral("CHF")});
}

// Failures that come from the data and not from a hook. Each case damages the fixture by SQL, and
// the run has to stop with a message that names the cause.
TEST_F(UmstellungTest, FehlendeKontenOderKurseOderUnumrechenbareBuchungBrechenAb) {
    struct Fall {
        const char* name;
        std::vector<QByteArray> sql;
        // A fragment looked for anywhere in the message, so it may be the number or the
        // description.
        const char* beschreibung;
    } faelle[] = {
        // The reorganisation cannot create the missing account.
        {"Fehlkonto",
         {"UPDATE Journal SET Gegenkonto = '4711' WHERE LfdNr = 2",
          "CREATE TEMP TRIGGER st BEFORE INSERT ON Konten BEGIN SELECT RAISE(ABORT, 'abgelehnt'); END"},
         "\rNr: 3022\r"},
        // A rate removed by another station before the hold.
        {"Kurs fehlt", {"DELETE FROM Wechselkurse WHERE Währung = 'JPY' AND Hauptwährung = 'CHF'"},
         "Beschreibung: Für die Währung JPY fehlt der Wechselkurs zu CHF vom 05.05.2022."},
        {"Kurs 0", {"UPDATE Wechselkurse SET Kurs = 0 WHERE Währung = 'JPY' AND Hauptwährung = 'CHF'"},
         "Beschreibung: Für die Währung JPY fehlt der Wechselkurs zu CHF vom 05.05.2022."},
        {"Steuer ohne Verhaeltnis", {"UPDATE Journal SET Brutto = 0 WHERE LfdNr = 7"},
         "Beschreibung: Die Buchung vom 01.08.2024 mit der Belegnummer 7 kann nicht umgerechnet werden."},
    };
    alles();
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        for (const QByteArray& s : f.sql) ausfuehren(s);
        // Taken after the damage: the run must return to the damaged state it found, not to the
        // fixture. A rate of 0 counts as a missing one, since amounts are divided by it. The
        // booking with VAT but a gross of 0 offers no ratio by which its VAT could be converted.
        const auto vorher = Tabellenabbild(db());
        anzeige.meldungen.clear();
        antworten();
        EXPECT_FALSE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
        EXPECT_EQ(Tabellenabbild(db()), vorher);
        ASSERT_FALSE(anzeige.meldungen.empty());
        EXPECT_TRUE(anzeige.meldungen.back().text.startsWith(Fehlschlag)) << anzeige.meldungen.back().text.toStdString();
        EXPECT_TRUE(anzeige.meldungen.back().text.contains(U(f.beschreibung))) << anzeige.meldungen.back().text.toStdString();
        ausfuehren("DROP TRIGGER IF EXISTS temp.st");
        // Back to the clean fixture.
        db().SqliteAusfuehren("DELETE FROM Journal");
        db().SqliteAusfuehren("DELETE FROM Wechselkurse");
        db().SqliteAusfuehren("DELETE FROM Konten");
        db().SqliteAusfuehren("DELETE FROM Kontenwerte");
        db().SqliteAusfuehren("DELETE FROM Kostenstellen");
        db().SqliteAusfuehren("DELETE FROM Buchungsvorlagen");
        db().SqliteAusfuehren("DELETE FROM Kunden");
        db().SqliteAusfuehren("DELETE FROM Artikel");
        // Filled again only after the tables have been emptied, so that the damage of one case,
        // such as the deleted JPY rate, does not become the cause of failure in the next.
        alles();
    }
}

// Each refusal at its own level: No to the first question ends the run without a trace, while No
// to the later ones skips just the part they ask about.
TEST_F(UmstellungTest, NeinAufJedeFrage) {
    alles();
    const auto vorher = Tabellenabbild(db());
    const Speicher imSpeicher = speicher();
    // No to the changeover: nothing at all.
    anzeige.antworten = {knopf::vbNo};
    EXPECT_FALSE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
    EXPECT_EQ(Tabellenabbild(db()), vorher);
    EXPECT_TRUE(speicher() == imSpeicher);
    // Only the question itself was shown: declining is no failure and brings no error message.
    EXPECT_EQ(anzeige.meldungen.size(), 1u);
    // Nothing chosen, or the currency already set: not even asked.
    for (const char* code : {"", "  ", " eur"}) {
        anzeige.meldungen.clear();
        // The code " eur" equals the current EUR once it is trimmed and compared without regard to
        // case.
        EXPECT_FALSE(HauptwaehrungUmstellen(U(code), 2)) << code;
        EXPECT_TRUE(anzeige.meldungen.empty()) << code;
    }
    EXPECT_EQ(Tabellenabbild(db()), vorher);

    // No to the opening balances and to the master data: the journal and
    // the client record change, they do not.
    const QByteArray anfang = "SELECT KontoNr, Buchungsjahr, ABSoll, ABHaben, Budget, BudgetMonat01, BudgetMonat12 FROM "
                              "Kontenwerte WHERE KontoNr <> '9999' AND (ABSoll <> 0 OR ABHaben <> 0 OR Budget <> 0 OR "
                              "BudgetMonat01 <> 0 OR BudgetMonat12 <> 0) ORDER BY KontoNr, Buchungsjahr";
    const QStringList anfangVorher = zeilen(anfang);
    // Packs four tables into one row for a single comparison. Joining with || gives NULL as soon
    // as one part is NULL, and group_concat skips NULL, so ifnull puts '-' in its place to keep
    // such rows visible.
    const QByteArray stamm = "SELECT (SELECT group_concat(Saldovortrag) FROM Kostenstellen),"
                             " (SELECT group_concat(Brutto || '/' || Netto || '/' || ifnull(UStBetrag, '-')) FROM Buchungsvorlagen),"
                             " (SELECT group_concat(ifnull(Umsatz, '-')) FROM Kunden),"
                             " (SELECT group_concat(Umsatz || '/' || Brutto || '/' || Netto) FROM Artikel)";
    const QStringList stammVorher = zeilen(stamm);
    // These are the answers to the three later questions; the changeover itself is still
    // confirmed, hence the TRUE below.
    antworten(knopf::vbNo, knopf::vbNo, knopf::vbNo);
    ASSERT_TRUE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
    EXPECT_EQ(zeilen(anfang), anfangVorher);
    EXPECT_EQ(zeilen(stamm), stammVorher);
    // Shows that the run did convert: 119.00 became 132.22 while balances and master data stayed
    // as they were.
    EXPECT_EQ(zeilen("SELECT " + betrag("Brutto") + " FROM Journal WHERE LfdNr = 1"), QStringList{QStringLiteral("132.2200")});
    EXPECT_EQ(zeilen("SELECT Hauptwährung FROM Mandant"), QStringList{QStringLiteral("CHF")});
}

TEST_F(UmstellungTest, FortschrittJeZeileUndTabelle) {
    kurseAnlegen();
    // Both iterators must come from the same container, so Fixbuchungen() has to return a
    // reference to one lasting list and not a fresh copy per call.
    std::vector<Fixbuchung> drei(Fixbuchungen().begin(), Fixbuchungen().begin() + 3);
    buchungenAnlegen(drei);
    // Turnovers of 1.00, 0, NULL and 2.00. The rows with nothing to convert count in the progress
    // too, which is why four customers give steps of 25.
    ausfuehren("INSERT INTO Kunden (Nr, Suchname, Umsatz) VALUES (1, 'a', 10000), (2, 'b', 0), (3, 'c', NULL), (4, 'd', 20000)");
    std::map<QString, std::vector<int>> fuellungen;
    std::vector<QString> captions;
    antworten();
    ASSERT_TRUE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2, [&](const QString& c, int f, bool sofort) {
        // A new caption must come with sofort set, so that the text is on screen before the first
        // row is worked on. The calls that follow under the same caption are not held to this.
        if (captions.empty() || captions.back() != c) {
            captions.push_back(c);
            EXPECT_TRUE(sofort) << c.toStdString();
        }
        fuellungen[c].push_back(f);
    }));
    // Tables without rows are announced as well, so the sequence of captions does not depend on
    // the data.
    EXPECT_EQ(captions, (std::vector<QString>{QStringLiteral("Änderung Hauptwährung für 3 Buchungen..."),
                                              QStringLiteral("Änderung Hauptwährung für 0 Kostenstellen..."),
                                              QStringLiteral("Änderung Hauptwährung für 0 Buchungsvorlagen..."),
                                              QStringLiteral("Änderung Hauptwährung für 4 Kunden..."),
                                              QStringLiteral("Änderung Hauptwährung für 0 Artikel...")}));
    // The filling is rounded up: 1 of 3 is 33.3 and gives 34, 2 of 3 is 66.7 and gives 67. It
    // starts at 0 before the first row and ends at exactly 100.
    EXPECT_EQ(fuellungen[captions[0]], (std::vector<int>{0, 34, 67, 100}));
    EXPECT_EQ(fuellungen[captions[3]], (std::vector<int>{0, 25, 50, 75, 100}));
    EXPECT_EQ(zeilen("SELECT " + betrag("Umsatz") + " FROM Kunden ORDER BY Nr"),
              (QStringList{QStringLiteral("1.1100"), QStringLiteral("0.0000"), QStringLiteral("<null>"),
                           QStringLiteral("2.2200")}));
}

TEST_F(UmstellungTest, ZweiterArbeitsplatzVerhindertDieUmstellung) {
    alles();
    const auto vorher = Tabellenabbild(db());
    // The other station is a separate process. Waiting for "offen" makes sure that it holds the
    // client before the changeover is tried.
    Kindprozess kind = ZweiteStation(daten.mandantPfad(1), true);
    ASSERT_EQ(kind.hoeren(), "offen");
    antworten();
    EXPECT_FALSE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
    EXPECT_EQ(Tabellenabbild(db()), vorher);
    EXPECT_EQ(m.Hauptwährung, QStringLiteral("EUR"));
    // One message in all, the refusal: the check for other stations comes before the first
    // question, and the prepared answers are not used.
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    const QString text = anzeige.meldungen[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Die Hauptwährung kann nur umgestellt werden, wenn kein anderer "
                                               "Arbeitsplatz mit dem Mandanten arbeitet.")))
        << text.toStdString();
    // The message names the computer in the way. The child runs on this machine, so that is the
    // name of our own station.
    EXPECT_TRUE(text.contains(dao::mehrplatz::EigeneStation().rechner)) << text.toStdString();
    // The child closes the client only on this word. Its answer and exit code show that the
    // refused changeover did not disturb its work.
    kind.sagen("weiter");
    ASSERT_EQ(kind.hoeren(), "zu");
    EXPECT_EQ(kind.beenden(), 0);
}

TEST_F(UmstellungTest, WaehrendDerUmstellungOeffnetKeinAndererArbeitsplatz) {
    alles();
    const QString pfad = daten.mandantPfad(1);
    const auto versuch = [pfad] { return OeffnungsVersuch(pfad); };
    std::string waehrenddessen;
    // Starts the attempt at the fourth journal row, when the changeover is under way. The hook
    // refers to local variables by reference and must be removed before they go out of scope.
    UmstellungspruefungSetzen([&](Umstellungsschritt s, const QString&, long zeile) {
        if (s != Umstellungsschritt::Journalzeile || zeile != 4) return;
        Kindprozess kind = versuch();
        waehrenddessen = kind.hoeren();
        kind.beenden();
    });
    antworten();
    ASSERT_TRUE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
    // The text stays empty if the hook never reached row 4, so this also proves that the attempt
    // took place.
    EXPECT_EQ(waehrenddessen, "verweigert 3356");
    UmstellungspruefungSetzen(nullptr);
    // This process still has the client open, but no longer for itself alone: once the run is
    // over, a second station gets in again.
    Kindprozess danach = versuch();
    EXPECT_EQ(danach.hoeren(), "offen");
    EXPECT_EQ(danach.beenden(), 0);
}

TEST_F(UmstellungTest, EinMittenDrinBeendeterProzessLaesstDenMandantenUnveraendert) {
    alles();
    // Closed and opened once before the snapshot, so that anything the opening itself writes is
    // already part of it and is not taken for a trace of the killed run.
    ASSERT_TRUE(daten.mandantSchliessen());
    ASSERT_TRUE(daten.mandantOeffnen(1));
    const auto vorher = Tabellenabbild(db());
    // The child opens the client itself, because an SQLite connection must not be carried over
    // into a forked process.
    ASSERT_TRUE(daten.mandantSchliessen());
    // Must come before the child is created, which works with its own copy of this memory and
    // finds the answers there.
    antworten();
    Kindprozess kind([this](const Kindprozess::Kanal& k) {
        if (!daten.mandantOeffnen(1)) {
            k.melden("nicht offen");
            return;
        }
        UmstellungspruefungSetzen([&](Umstellungsschritt s, const QString& t, long zeile) {
            if (s == Umstellungsschritt::Stammdatenzeile && t == QStringLiteral("Kunden")) {
                k.melden("mitten drin");
                // Holds the child inside the open transaction, with the journal already converted
                // but nothing committed, until it is killed.
                k.warten();
            }
            (void)zeile;
        });
        HauptwaehrungUmstellen(QStringLiteral("CHF"), 2);
        // Reached only if the hook did not stop the run; the parent would then hear this instead
        // of "mitten drin" and fail.
        k.melden("fertig");
    });
    ASSERT_EQ(kind.hoeren(), "mitten drin");
    // The killed process runs no rollback and no destructor. Whatever it had written must be
    // undone by SQLite when the client is next opened.
    kind.toeten();
    ASSERT_TRUE(daten.mandantOeffnen(1));
    EXPECT_EQ(Tabellenabbild(db()), vorher);
    EXPECT_EQ(m.Hauptwährung.trimmed(), QStringLiteral("EUR"));
}

// A file that cannot grow (a full disk): the engine's own failure, in
// German, and every table as before.
TEST_F(UmstellungTest, VollerDatentraegerNimmtAllesZurueck) {
    alles();
    // Bookings the changeover completes: each row grows.
    for (int i = 0; i < 1000; ++i)
        ausfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, EA, Ausgangskonto, Gegenkonto, Brutto, Netto)"
                   " VALUES (?, ?, ?, 0, '1000', '8400', 10000, 10000)",
                   {Variant(int32_t(100 + i)), Variant::Datum(D(2022, 3, 1)), Variant(QString::number(100 + i))});
    // Repacks the file so that no free pages are left in it, from which growing rows could be
    // served without the file growing.
    ausfuehren("VACUUM");
    const auto vorher = Tabellenabbild(db());
    const Speicher imSpeicher = speicher();
    // Sets the limit to the present size, so the first additional page fails as on a full disk.
    // The limit belongs to the connection and is not stored in the file.
    zeilen("PRAGMA max_page_count = " + zeilen("PRAGMA page_count").front().toUtf8());
    antworten();
    EXPECT_FALSE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2));
    // Lifted before anything else is written through this connection.
    zeilen("PRAGMA max_page_count = 1073741823");
    EXPECT_EQ(Tabellenabbild(db()), vorher);
    EXPECT_TRUE(speicher() == imSpeicher);
    ASSERT_FALSE(anzeige.meldungen.empty());
    // Compared in full, as this error comes from the engine itself and must reach the user with
    // its number and a German description.
    EXPECT_EQ(anzeige.meldungen.back().text,
              Fehlschlag + QStringLiteral("\r\rNr: 3026\rBeschreibung: Nicht genügend Speicherplatz auf dem Datenträger."));
}

}  // namespace

// Bookings that came in by the foreign-data import are converted like any
// other: gross, VAT and net at the booking's rate, by the calculation kind
// the import stored; none turns into a net amount equal to the gross with
// no VAT, and the books balance before and after.
TEST_F(UmstellungTest, ImportierteBuchungenWerdenBetragFuerBetragUmgerechnet) {
    kurseAnlegen();
    konto(QStringLiteral("1000"), "B", "Kasse");
    konto(QStringLiteral("1200"), "B", "Bank");
    konto(QStringLiteral("8400"), "E", "Erlöse");
    konto(QStringLiteral("4930"), "A", "Bürobedarf");
    konto(QStringLiteral("4910"), "A", "Porto");
    konto(QStringLiteral("1776"), "M", "Umsatzsteuer");
    konto(QStringLiteral("1576"), "V", "Vorsteuer");
    // Ties the revenue and expense accounts to their tax accounts and, below, to 19 percent. From
    // this the import works out the VAT contained in a gross amount: 119.00 * 19 / 119 = 19.00.
    ausfuehren("UPDATE Konten SET AutomatikUST = '1776' WHERE KontoNr = '8400'");
    ausfuehren("UPDATE Konten SET AutomatikUST = '1576' WHERE KontoNr = '4930'");
    ausfuehren("UPDATE Konten SET USTProzent = 19 WHERE KontoNr IN ('1576', '1776')");

    QTemporaryDir ordner;
    const QString pfad = ordner.filePath(QStringLiteral("kasse.txt"));
    {
        // The inner block closes the file, and so writes it out, before the import reads it.
        QFile f(pfad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The sign of an amount goes into EA: -300,00 is expected in the journal as 300.00 with EA
        // -1. Porto has no tax account and must come in without VAT.
        f.write(QStringLiteral("Datum;Beleg;Text;Konto;Gegenkonto;Betrag\r\n"
                               "05.02.2023;1;Verkauf;1000;8400;119,00\r\n"
                               "06.02.2023;2;Papier;1000;4930;47,11\r\n"
                               "07.02.2023;3;Porto;1000;4910;8,50\r\n"
                               "10.03.2024;4;Verkauf;1200;8400;10,00\r\n"
                               "11.03.2024;5;Einzahlung;1000;1200;-300,00\r\n"
                               "08.02.2023;6;Kleinverkauf;1000;8400;1,10\r\n")
                    .toUtf8());
    }
    Fremdimportauftrag a;
    a.pfad = pfad;
    a.text.trenner = QStringLiteral(";");
    // The fields are read from the file by means of the separator, which therefore has to be set
    // first.
    a.quellfelder = TextquelleFelder(pfad, a.text, true);
    a.zieltabelle = QStringLiteral("Journal");
    a.zuweisungen = {"Belegdatum = Datum", "Belegnummer = Beleg", "Buchungstext = Text", "Ausgangskonto = Konto",
                     "Gegenkonto = Gegenkonto", "Brutto = Betrag"};
    ASSERT_TRUE(ImportDurchführen(a).festgeschrieben) << meldungstexte().join(u'\n').toStdString();
    // A second file gives the net amount too: its VAT is the file's, not the rate's.
    const QString netto = ordner.filePath(QStringLiteral("netto.txt"));
    {
        QFile f(netto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The same gross of 1,10 as booking 6, but with a given net of 1,00: the VAT is 0.10 here,
        // where the rate would make it 0.18.
        f.write("Datum;Beleg;Konto;Gegenkonto;Brutto;Netto\r\n09.02.2023;7;1000;8400;1,10;1,00\r\n");
    }
    // The order is used again: separator and target table stay, while path, fields and assignments
    // must all be replaced to match the new file.
    a.pfad = netto;
    a.quellfelder = TextquelleFelder(netto, a.text, true);
    a.zuweisungen = {"Belegdatum = Datum", "Belegnummer = Beleg", "Ausgangskonto = Konto", "Gegenkonto = Gegenkonto",
                     "Brutto = Brutto", "Netto = Netto"};
    ASSERT_TRUE(ImportDurchführen(a).festgeschrieben) << meldungstexte().join(u'\n').toStdString();
    anzeige.meldungen.clear();

    // Per month over all accounts: debit equal to credit in the posted totals.
    const auto ausgeglichen = [&] {
        for (int jahr : {2023, 2024})
            for (int16_t mo = 1; mo <= 12; ++mo) {
                // SUM over no rows is NULL, so IFNULL turns a month or year without totals into 0
                // on both sides.
                const QStringList s = zeilen("SELECT IFNULL(SUM(\"" + SollSpalte(mo).toUtf8() + "\"), 0), IFNULL(SUM(\"" +
                                             HabenSpalte(mo).toUtf8() + "\"), 0) FROM Kontenwerte WHERE Buchungsjahr = " +
                                             QByteArray::number(jahr));
                ASSERT_EQ(s.size(), 1);
                const QStringList w = s[0].split(u'|');
                EXPECT_EQ(w[0], w[1]) << jahr << '/' << mo;
            }
        // Equal sums could still hide a total on the wrong account, so each account is also
        // checked against the journal.
        dao::Anweisung konten(db(), "SELECT KontoNr, Buchungsjahr FROM Kontenwerte");
        while (konten.Schritt()) {
            QString fehler;
            KontenwertePruefen(vb::CStr(konten.Spalte(0)), int16_t(konten.Spalte(1).ganzWert()), false, fehler);
            EXPECT_TRUE(fehler.isEmpty()) << fehler.toStdString();
        }
    };
    // Checked before the run too, so that an imbalance afterwards can be put down to the
    // changeover and not to the import.
    ausgeglichen();
    // The same query serves before and after the run. A missing tax account shows as an empty last
    // field.
    const QByteArray felder = "SELECT LfdNr, EA, " + betrag("Brutto") + ", " + betrag("UStBetrag") + ", " + betrag("Netto") +
                              ", IFNULL(UStKonto, '') FROM Journal ORDER BY LfdNr";
    // The imported split, and after the changeover each amount at 1 : 0.9
    // (2023) or 1 : 0.95 (2024): a gross entry's VAT from its rate, as for a
    // booking typed in the mask, the file's own VAT scaled with the gross;
    // none left without its VAT.
    EXPECT_EQ(zeilen(felder), (QStringList{"1|0|119.0000|19.0000|100.0000|1776", "2|-1|47.1100|7.5200|39.5900|1576",
                                           "3|-1|8.5000|0.0000|8.5000|", "4|0|10.0000|1.6000|8.4000|1776",
                                           "5|-1|300.0000|0.0000|300.0000|", "6|0|1.1000|0.1800|0.9200|1776",
                                           "7|0|1.1000|0.1000|1.0000|1776"}));
    antworten(knopf::vbNo, knopf::vbNo, knopf::vbNo);
    ASSERT_TRUE(HauptwaehrungUmstellen(QStringLiteral("CHF"), 2)) << meldungstexte().join(u'\n').toStdString();
    // Gross is converted and rounded first, and net is what remains after VAT. Booking 6: 1.10 /
    // 0.9 = 1.22, of which 19 / 119 is 0.19, leaving 1.03; scaling the old VAT of 0.18 would have
    // given 0.20. Booking 7 keeps the split of its file: 0.10 / 0.9 = 0.11, leaving 1.11. Booking
    // 4 of 2024 uses 0.95: 10.00 becomes 10.53.
    EXPECT_EQ(zeilen(felder), (QStringList{"1|0|132.2200|21.1100|111.1100|1776", "2|-1|52.3400|8.3600|43.9800|1576",
                                           "3|-1|9.4400|0.0000|9.4400|", "4|0|10.5300|1.6800|8.8500|1776",
                                           "5|-1|315.7900|0.0000|315.7900|", "6|0|1.2200|0.1900|1.0300|1776",
                                           "7|0|1.2200|0.1100|1.1100|1776"}));
    // Rounding each booking by itself must not open a gap between debit and credit in any month.
    ausgeglichen();
}
