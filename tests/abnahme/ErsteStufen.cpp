// Stages 1 and 2: the first start and the master data, through the windows.
#include "AbnahmeUmgebung.h"

#include <QLineEdit>
#include <QListWidget>

#include "button/QXXPButton.h"
#include "masterdata/KopieKontenrahmen.h"
#include "masterdata/StammMaske.h"
#include "options/Waehrungsangaben.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"

// Plays a user's first two sessions against a new database: windows are opened by their menu
// names, filled by mouse and keyboard, and the outcome is read back with SQL. ersterStart()
// imports a chart of accounts into the empty client, then enters the client's address, two VAT
// codes and two exchange rates. stammdaten() builds on that with customers, articles, cost centres
// and a booking template; its articles carry the VAT codes 7 and 19 entered before. Message
// answers and dialog handlers are set up ahead of the command that triggers them, because they run
// while that command is still open.
void Abnahme::ersterStart() {
    // The first start made client 0 with nothing in it.
    ASSERT_TRUE(QFile::exists(programm.pfad(QStringLiteral("TLDN000.MDB"))));
    // The zero matters for the check after the import: with an empty table the final count can be
    // compared directly with the number of accounts offered.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Konten")), 0);
    bild(lauf.fenster.get(), "hauptfenster");

    // The shipped chart into it, from the accounts' window.
    StammMaske* konten = stammfenster(QStringLiteral("StammdatenKonten"));
    ASSERT_TRUE(konten);
    // Declared outside the block because the dialog handler fills it and the checks after the
    // block read it. If the handler never gets that far it stays 0 and the check for more than 40
    // fails.
    long angeboten = 0;
    {
        // The messages in the order they are expected, each with its answer: Yes to the import
        // question, then OK to the report of imported accounts.
        Meldungen m({{QStringLiteral("Import durchführen aus diesem Kontenplan"), ui::vbYes},
                     {QStringLiteral("Importierte Konten: "), ui::vbOK}});
        // An ASSERT in this handler leaves only the handler, not ersterStart(). The count checks
        // after the block therefore also show a dialog that was left early.
        Dialoge d({[&](QWidget* w) {
            auto* k = qobject_cast<KopieKontenrahmen*>(w);
            ASSERT_TRUE(k) << w->metaObject()->className();
            ASSERT_GE(k->List1->count(), 2);
            QListWidgetItem* plan = k->List1->item(1);
            // visualItemRect() gives viewport coordinates, so the click goes to the viewport and
            // not to the list widget itself.
            QTest::mouseClick(k->List1->viewport(), Qt::LeftButton, Qt::NoModifier,
                              k->List1->visualItemRect(plan).center());
            ui::DoEvents();
            // Read after the events of the click have run, so that it counts the chosen chart, and
            // before the button starts the import.
            angeboten = k->Konten.Count(1);
            bild(k, "kontenplan");
            klicken(k->Command1[1]);
        }});
        stammWerkzeug(konten, QStringLiteral("Import"));
    }
    // Without this lower bound the next check would also pass when nothing was offered and nothing
    // imported, as 0 equals 0.
    EXPECT_GT(angeboten, 40);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Konten")), angeboten);
    // A count says nothing about the columns, so one account is looked at as well: 8400 must have
    // brought its automatic VAT account 1776 along.
    EXPECT_EQ(wert(QStringLiteral("SELECT AutomatikUST FROM Konten WHERE KontoNr = '8400'")), QStringLiteral("1776"));
    schliessen(konten);

    // The client's own data.
    StammMaske* mandant = stammfenster(QStringLiteral("StammdatenMandantenAllgemein"));
    ASSERT_TRUE(mandant);
    // The mask has to be in edit mode before anything is typed; the flag is asserted so that the
    // loop does not type into a mask still only showing its record.
    stammWerkzeug(mandant, QStringLiteral("Ändern"));
    ASSERT_TRUE(mandant->Bearbeitung);
    // std::pair deduces const char* for each literal, whatever its length, so the entries share
    // one type and can stand in one list. The texts hold umlauts and are therefore converted with
    // fromUtf8().
    for (const auto& [name, text] : {std::pair{"Suchname", "Lindner Feinkost"}, std::pair{"Adresse1", "Lindner Feinkost"},
                                     std::pair{"Adresse2", "Inh. Jörg Lindner"}, std::pair{"Adresse3", "Marktstraße 12"},
                                     std::pair{"Adresse5", "12345 Musterstadt"}, std::pair{"SteuerNr", "12/345/67890"}}) {
        QWidget* w = feld(mandant, QString::fromUtf8(name));
        ASSERT_TRUE(w) << name;
        // Line edits are emptied first so that a text already there does not mix with the typed
        // one; other kinds of widget are typed into as they are.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
        ASSERT_NO_FATAL_FAILURE(tippen(w, QString::fromUtf8(text)));
    }
    // This tool button ends the editing begun with "Ändern", which the cleared flag on the next
    // line confirms.
    stammWerkzeug(mandant, QStringLiteral("Neu"));
    EXPECT_FALSE(mandant->Bearbeitung);
    schliessen(mandant);

    // The two VAT codes the invoices use.
    StammMaske* ust = stammfenster(QStringLiteral("StammdatenUStKürzel"));
    ASSERT_TRUE(ust);
    // Taken before the entries, so the check asks for two more codes and does not depend on how
    // many the table already held.
    const long vorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM UStKuerzel"));
    // Code, VAT account and percentage: code 7 posts to 1771 at 7 %, code 19 to 1776 at 19 %.
    for (const auto& [nr, konto, satz] : {std::tuple{"7", "1771", "7"}, std::tuple{"19", "1776", "19"}})
        ASSERT_NO_FATAL_FAILURE(neuerSatz(ust, {{QStringLiteral("Nr"), QString::fromUtf8(nr)},
                                                {QStringLiteral("UStKonto"), QString::fromUtf8(konto)},
                                                {QStringLiteral("UStProzent"), QString::fromUtf8(satz)}}));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM UStKuerzel")), vorher + 2);
    EXPECT_EQ(wert(QStringLiteral("SELECT UStKonto FROM UStKuerzel WHERE Nr = 19")), QStringLiteral("1776"));
    schliessen(ust);

    // A foreign currency with two rates, one for each half of the year.
    {
        Meldungen m({});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<Währungsangaben*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            const struct {
                const char* kurs;
                QDate von;
            } kurse[] = {{"0,95", QDate(jahr, 1, 1)}, {"0,97", QDate(jahr, 7, 1)}};
            // Each pass fills one row and leaves it with the Down key, which saves it. The row
            // count is read anew per pass, so the second rate lands below the first. Both rows are
            // thus stored before the closing button is clicked.
            for (const auto& k : kurse) {
                // The new row below the last, clicked.
                ASSERT_NO_FATAL_FAILURE(zelleKlicken(f->TDBGrid1, f->TDBGrid1->Zeilenzahl(), "Einheit"));
                gridZelle(f->TDBGrid1, "Einheit", QStringLiteral("1"));
                gridZelle(f->TDBGrid1, "Währung", QStringLiteral("CHF"));
                gridZelle(f->TDBGrid1, "Kurs", QString::fromUtf8(k.kurs));
                gridZelle(f->TDBGrid1, "Hauptwährung", QStringLiteral("EUR"));
                gridZelle(f->TDBGrid1, "Von", k.von.toString(QStringLiteral("dd.MM.yyyy")));
                taste(Qt::Key_Down);  // saved, on to the next new row
            }
            klicken(f->Command1[0]);
        }});
        befehl(QStringLiteral("OptionenWährungsangaben"));
    }
    // Limited to CHF, so rates for other currencies in the table do not disturb the count.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Wechselkurse WHERE Währung = 'CHF'")), 2);
}

// The counts here are absolute, unlike the one for the VAT codes, so the customer, article, cost
// centre and template tables must be empty when this stage begins.
void Abnahme::stammdaten() {
    StammMaske* kunden = stammfenster(QStringLiteral("RodezuzKunden"));
    ASSERT_TRUE(kunden);
    // The name goes into both the search name and the first address line; the second line stays
    // empty.
    for (const auto& [name, strasse, ort, post] :
         {std::tuple{"Bäckerei Sommer", "Hauptstraße 3", "12345 Musterstadt", "sommer@example.org"},
          std::tuple{"Gasthof Krone", "Am Markt 1", "12346 Neudorf", "krone@example.org"},
          std::tuple{"Müller & Söhne", "Talweg 7", "12347 Altheim", "mueller@example.org"}})
        ASSERT_NO_FATAL_FAILURE(neuerSatz(kunden, {{QStringLiteral("Suchname"), QString::fromUtf8(name)},
                                                   {QStringLiteral("Adresse1"), QString::fromUtf8(name)},
                                                   {QStringLiteral("Adresse3"), QString::fromUtf8(strasse)},
                                                   {QStringLiteral("Adresse5"), QString::fromUtf8(ort)},
                                                   {QStringLiteral("Btx"), QString::fromUtf8(post)}}));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Kunden")), 3);
    schliessen(kunden);

    StammMaske* artikel = stammfenster(QStringLiteral("RodezuzArtikel"));
    ASSERT_TRUE(artikel);
    // The gross prices are chosen to give round net amounts: 8,56 / 1.07 = 8.00, 4,28 / 1.07 =
    // 4.00, 59,50 / 1.19 = 50.00 and 11,90 / 1.19 = 10.00.
    for (const auto& [name, text, preis, kuerzel] :
         {std::tuple{"Kaffee", "Kaffee Hausmischung 500 g", "8,56", "7"},
          std::tuple{"Tee", "Grüner Tee 100 g", "4,28", "7"},
          std::tuple{"Präsentkorb", "Präsentkorb Spezial", "59,50", "19"},
          std::tuple{"Weinglas", "Weinglas Kristall", "11,90", "19"}})
        ASSERT_NO_FATAL_FAILURE(neuerSatz(artikel, {{QStringLiteral("Suchname"), QString::fromUtf8(name)},
                                                    {QStringLiteral("Text"), QString::fromUtf8(text)},
                                                    {QStringLiteral("UStKuerzel"), QString::fromUtf8(kuerzel)},
                                                    {QStringLiteral("Brutto"), QString::fromUtf8(preis)}}));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Artikel")), 4);
    // The price was typed as "59,50" but is stored as a number, so it reads back without the
    // trailing zero.
    EXPECT_EQ(wert(QStringLiteral("SELECT Brutto FROM Artikel WHERE Suchname = 'Präsentkorb'")), QStringLiteral("59,5"));
    schliessen(artikel);

    StammMaske* kst = stammfenster(QStringLiteral("StammdatenKostenstellen"));
    ASSERT_TRUE(kst);
    for (const auto& [nr, text] : {std::pair{"1", "Laden"}, std::pair{"2", "Versand"}})
        ASSERT_NO_FATAL_FAILURE(neuerSatz(kst, {{QStringLiteral("Kostenstelle"), QString::fromUtf8(nr)},
                                                {QStringLiteral("Text"), QString::fromUtf8(text)}}));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Kostenstellen")), 2);
    schliessen(kst);

    StammMaske* vorlagen = stammfenster(QStringLiteral("StammdatenVorlagen"));
    ASSERT_TRUE(vorlagen);
    ASSERT_NO_FATAL_FAILURE(neuerSatz(vorlagen, {{QStringLiteral("Buchungstext"), QStringLiteral("Ladenmiete")},
                                                 {QStringLiteral("EA"), QStringLiteral("Ausgabe")},
                                                 {QStringLiteral("Ausgangskonto"), QStringLiteral("1200")},
                                                 {QStringLiteral("Gegenkonto"), QStringLiteral("4210")}}));
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Buchungsvorlagen")), 1);
    // The mask takes the word "Ausgabe", the table holds a truth value, read back as "Wahr". The
    // query needs no WHERE because the template just entered is the only one.
    EXPECT_EQ(wert(QStringLiteral("SELECT EA FROM Buchungsvorlagen")), QStringLiteral("Wahr")) << "a payment";
    schliessen(vorlagen);
}
