// Probes of the changeover against a file that cannot grow.

#include "UmstellungUmgebung.h"

namespace {

using vb::Variant;

// The changeover runs out of space on the way and must fail as a whole, leaving tables and
// in-memory settings as they were.
TEST_F(UmstellungTest, SondeVollePlatte) {
    alles();
    // Many bookings without currency: each row grows by its completion.
    for (int i = 0; i < 3000; ++i)
        ausfuehren("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, EA, Ausgangskonto, Gegenkonto, Brutto, Netto, Währung)"
                   " VALUES (?, ?, ?, 0, '1000', '8400', 10000, 10000, 'EUR')",
                   {Variant(int32_t(100 + i)), Variant::Datum(D(2022, 3, 1)), Variant(QString::number(100 + i))});
    // Drops free pages, which could otherwise absorb the growth.
    ausfuehren("VACUUM");
    const auto vorher = Tabellenabbild(db());
    const Speicher imSpeicher = speicher();
    QStringList seiten = zeilen("PRAGMA page_count");
    // With the limit at the present page count, SQLite reports a full database as soon as it needs
    // another page.
    zeilen("PRAGMA max_page_count = " + seiten.front().toUtf8());
    antworten();
    const bool ok = HauptwaehrungUmstellen(QStringLiteral("CHF"), 2);
    for (const QString& t : meldungstexte()) std::cerr << "MELDUNG: " << t.toStdString() << "\n";
    EXPECT_FALSE(ok);
    // Lifts the limit again before the tables are compared.
    zeilen("PRAGMA max_page_count = 1073741823");
    EXPECT_EQ(Tabellenabbild(db()), vorher);
    EXPECT_TRUE(speicher() == imSpeicher);
}

}  // namespace
