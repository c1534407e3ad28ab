#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include "Druckhilfen.h"
#include "platform/report/Ausgabe.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/Skriptmaschine.h"
#include "platform/ui/MsgBox.h"

using namespace report;
using namespace druckhilfen;


namespace {

constexpr uint32_t Text = TypText, Zahl = TypZahl;

// A list whose lines are all 10 mm: 18 rows a page between a header line
// and the room for the footer; carry-over at the foot and at the top.
Projekt listenprojekt() {
    // Tests reach into this project by position: the table has to stay the third and last object,
    // because they change objekte[2] and drop the table with pop_back.
    ProjektBauer b(Projektart::Liste);
    b.summe(U("@Summe01"), U("Betrag"));
    // Two sums over the same field: @Summe01 runs on through the whole print, while this one
    // starts again on each page. After 36 rows the first stands at 675,00 and this one at 499,50,
    // the rows 19 to 36.
    b.summe(U("@Summe02"), U("Betrag"), Ruecksetzung::Seite);
    b.text(U("Kopf"), {20, 15, 170, 8}, {U("\"Journal Müller – Seite \" & Seite()")});
    // Evaluated when a page opens, before its rows are added, so @Summe01 still holds the total of
    // the pages before. Page 2 therefore shows 175,50, the sum of rows 1 to 18.
    b.text(U("Vortrag"), {20, 28, 170, 8}, {U("Wenn(Seite() > 1, \"Vortrag \" & Format(@Summe01, \"#,##0.00\"), \"\")")});
    // The height of 200 mm sets the row count the tests rely on: 20 lines of 10 mm, less one
    // header and one footer line, leave 18. Changing the height or mindesthoehe moves every
    // expected page break.
    Tabelle& t = b.tabelle(U("Tabelle"), {20, 40, 170, 200}, {30, 100, 40});
    auto zeile = [](const char* name, std::initializer_list<Formeltext> zellen) {
        Tabellenzeile z = ProjektBauer::zeile(U(name), zellen);
        z.mindesthoehe = 10;
        return z;
    };
    t.kopfzeilen.push_back(zeile("Kopf", {U("\"Nr\""), U("\"Text\""), U("\"Betrag\"")}));
    t.datenzeilen.push_back(zeile("Daten", {U("Nr"), U("Buchungstext"), U("Format(Betrag, \"#,##0.00\")")}));
    t.fusszeilen.push_back(zeile("Fuß", {U("\"Übertrag\""), U("\"Seite \" & Format(@Summe02, \"#,##0.00\")"),
                                        U("Format(@Summe01, \"#,##0.00\")")}));
    // The end line takes the place of a row. 17 rows plus this line fill page 1 exactly, while
    // with 18 rows it has to move to a second page.
    t.endzeilen.push_back(zeile("Ende", {U("\"Summe\""), U(""), U("Format(@Summe01, \"#,##0.00\")")}));
    return b.roh();
}

QString speichern(const QTemporaryDir& dir, const Projekt& p, const char* name) {
    const QString datei = dir.filePath(U(name));
    QString f;
    EXPECT_TRUE(ProjektSchreiben(datei, p, f)) << f.toStdString();
    return datei;
}

// Cents of row i: rows carry i + 0.25, handed over in both number forms.
QString betragText(int i) { return i % 2 ? QString::number(i) + U(",25") : U(" ") + QString::number(i) + U(".25"); }
// Closed form of the expected total, worked out without the engine: the whole euros 1 to n add up
// to n(n+1)/2, and each row brings 25 cents more. For n = 18 that is 171 * 100 + 450 = 17550
// cents, or 175,50.
int64_t summeBis(int n) { return int64_t(n) * (n + 1) / 2 * 100 + 25 * n; }
QString euro(int64_t cent) {
    // Currency counts in ten-thousandths, so cents are multiplied by 100: 17550 cents become the
    // raw value 1755000.
    vb::Currency c = vb::Currency::ausRoh(cent * 100);
    return Zahlmaske::lesen(U("#,##0.00"))->formatieren(c);
}

// The caller's loop of a list print: start, rows with their fields, the
// table's end, finish; every result noted in order.
struct Lauf {
    // Each entry reads "call=result", for example "ZeileDrucken=-998". The text form lets two runs
    // be compared as a whole and a failed comparison show the call sequence.
    QStringList ergebnisse;
    int32_t ende = 0;
};

Lauf listeDrucken(int32_t job, const QString& datei, const QString& pdf, int zeilen, int letzteSeite = 0) {
    Lauf l;
    auto notiere = [&](const char* was, int32_t e) {
        l.ergebnisse << U(was) + U("=") + QString::number(e);
        return e;
    };
    FelderBeginnen(job);
    VariablenBeginnen(job);
    // Definitions made before the start use sample values, which give each field its name and
    // type. The real contents follow row by row.
    FeldDefinieren(job, U("Nr"), U("12345"), Zahl);
    FeldDefinieren(job, U("Buchungstext"), U("Buchungstext"), Text);
    FeldDefinieren(job, U("Betrag"), U("12345"), Zahl);
    if (notiere("DruckBeginnen", DruckBeginnen(job, 2, datei, 0x800, 0, nullptr, U("Reportausgabe"))) != 0) return l;
    pdfZiel(job, pdf);
    // Zero leaves the job's own last-page option as it is, and the row loop below then reads that
    // value.
    if (letzteSeite) DruckoptionSetzen(job, DruckoptionLetzteSeite, letzteSeite);
    int32_t e;
    while ((e = notiere("Drucken", Drucken(job))) == DruckSeiteVoll) {}
    // The page limit is tested before each row, not while a row is being repeated. The row that
    // opens the page after the limit is therefore still handed over, and the loop stops ahead of
    // the next one.
    for (int i = 1; i <= zeilen && e == 0 && AktuelleSeite(job) <= DruckoptionLesen(job, DruckoptionLetzteSeite); ++i) {
        // A caller may skip fields the project doesn't use. FeldBenutzt can answer this here
        // because DruckBeginnen has already loaded the file.
        if (FeldBenutzt(job, U("Nr"))) FeldDefinieren(job, U("Nr"), QString::number(i), Zahl);
        if (FeldBenutzt(job, U("Buchungstext"))) FeldDefinieren(job, U("Buchungstext"), U("Zeile ") + QString::number(i), Text);
        if (FeldBenutzt(job, U("Betrag"))) FeldDefinieren(job, U("Betrag"), betragText(i), Zahl);
        e = notiere("ZeileDrucken", ZeileDrucken(job));
        // A full page means the row has not been printed. The fields stay as they are, Drucken
        // opens the next page and the same row is offered again, so it must enter the sums just
        // once.
        while (e == DruckSeiteVoll) {
            notiere("Drucken", Drucken(job));
            e = notiere("ZeileDrucken", ZeileDrucken(job));
        }
    }
    // The end of the table follows after a clean run of rows, also when the page limit stopped the
    // loop. Unlike a refused row, a refused table end is simply called again, with no Drucken in
    // between.
    if (e == 0)
        while ((e = notiere("TabelleAbschliessen", TabelleAbschliessen(job))) == DruckSeiteVoll) {}
    // Ending the job comes even after an error in the rows, because it closes the run and reports
    // its final code. The second call is left out of the list, so it doesn't disturb comparisons
    // of the sequence.
    l.ende = notiere("DruckBeenden", DruckBeenden(job, 0));
    DruckBeenden(job, 0);
    return l;
}

using Druck = Druckjob;

}  // namespace

TEST_F(Druck, ListenAblaufInEinerTabelle) {
    const QString datei = speichern(dir, listenprojekt(), "Journal.LST");
    struct Fall {
        int zeilen;
        int seiten;
    };
    // The counts sit on the page borders: no rows still give one page with header and end line, 17
    // rows just leave room for the end line, 18 push it to page 2, and 130 = 7 * 18 + 4 need an
    // eighth page.
    for (const Fall f : {Fall{0, 1}, Fall{1, 1}, Fall{17, 1}, Fall{18, 2}, Fall{130, 8}}) {
        SCOPED_TRACE(f.zeilen);
        const QString pdf = dir.filePath(QStringLiteral("liste%1.pdf").arg(f.zeilen));
        const Lauf l = listeDrucken(job, datei, pdf, f.zeilen);
        EXPECT_EQ(l.ende, 0) << LetzterFehler(job).toStdString();
        // Results in order: -998 only where a page is full, each answered by Drucken.
        int voll = 0;
        for (qsizetype i = 0; i < l.ergebnisse.size(); ++i)
            if (l.ergebnisse[i].endsWith(U("=-998"))) {
                ++voll;
                ASSERT_LT(i + 1, l.ergebnisse.size());
                // Which call follows tells where the page ran out: Drucken after a refused row,
                // TabelleAbschliessen after a refused end line. With 18 rows the only -998 comes
                // from the table's end.
                EXPECT_TRUE(l.ergebnisse[i + 1] == U("Drucken=0") || l.ergebnisse[i + 1] == U("TabelleAbschliessen=0"));
            }
        EXPECT_EQ(voll, f.seiten - 1);
        EXPECT_EQ(pdfSeitenzahl(pdf), f.seiten);
        EXPECT_TRUE(schriftenEingebettet(pdf));
        const QStringList seiten = pdfSeiten(pdf);
        ASSERT_EQ(seiten.size(), f.seiten);
        for (int s = 0; s < f.seiten; ++s) {
            const QString& t = seiten[s];
            // Rows von + 1 to bis stand on page s + 1, both capped at the row count. For 130 rows
            // the last page has von = 126 and bis = 130; for 18 rows page 2 has both at 18, so its
            // page sum is 0,00.
            const int bis = std::min(f.zeilen, 18 * (s + 1));
            const int von = std::min(f.zeilen, 18 * s);
            EXPECT_TRUE(t.contains(U("Journal Müller – Seite ") + QString::number(s + 1))) << t.toStdString();
            EXPECT_TRUE(t.contains(U("Nr"))) << "Kopfzeile auf Seite " << s + 1;
            // The carry-over at the foot is the sum of the rows above, the page sum those of the page.
            EXPECT_TRUE(t.contains(U("Übertrag"))) << t.toStdString();
            EXPECT_TRUE(t.contains(euro(summeBis(bis)))) << s + 1 << ": " << t.toStdString();
            // The difference of two running totals gives the page sum. On page 8 of 130 rows it is
            // 8.547,50 - 8.032,50 = 515,00.
            EXPECT_TRUE(t.contains(U("Seite ") + euro(summeBis(bis) - summeBis(von)))) << t.toStdString();
            if (s > 0) EXPECT_TRUE(t.contains(U("Vortrag ") + euro(summeBis(von)))) << t.toStdString();
        }
        // The amount is escaped because its thousands point would otherwise match any character,
        // and \s+ allows for whatever spacing the text extraction puts between the columns.
        EXPECT_TRUE(seiten.back().contains(QRegularExpression(U("Summe\\s+") + QRegularExpression::escape(euro(summeBis(f.zeilen))))))
            << seiten.back().toStdString();
        if (f.zeilen == 130) {
            EXPECT_TRUE(seiten[7].contains(U("Zeile 130")));
            EXPECT_TRUE(seiten[0].contains(U("Zeile 18")));
            EXPECT_FALSE(seiten[0].contains(U("Zeile 19")));
        }
    }
}

TEST_F(Druck, LetzteSeiteBegrenztDieAusgabe) {
    const QString datei = speichern(dir, listenprojekt(), "Journal.LST");
    const QString pdf = dir.filePath(U("zwei.pdf"));
    // 130 rows would fill eight pages; the limit of 2 has to hold in the PDF although the caller
    // still closes the table normally.
    const Lauf l = listeDrucken(job, datei, pdf, 130, 2);
    EXPECT_EQ(l.ende, 0) << LetzterFehler(job).toStdString();
    EXPECT_EQ(pdfSeitenzahl(pdf), 2);
}

TEST_F(Druck, ZeileHoeherAlsDieSeiteWirdAbgeschnittenUndDerLaufEndet) {
    Projekt p = listenprojekt();
    // A row of 500 mm can't fit into a table of 200 mm on any page. If the engine kept answering
    // that the page is full, the caller's loop would never end, so it has to print the row cut off
    // on a fresh page.
    p.objekte[2].tabelle->datenzeilen[0].mindesthoehe = 500;
    const QString datei = speichern(dir, p, "Hoch.LST");
    const QString pdf = dir.filePath(U("hoch.pdf"));
    const Lauf l = listeDrucken(job, datei, pdf, 3);
    EXPECT_EQ(l.ende, 0);
    // With one refusal for each page change the list has 12 entries: start, first page, seven for
    // the three rows, two for the table's end and the finish. The bound leaves some slack but
    // catches needless repeats.
    EXPECT_LT(l.ergebnisse.size(), 20);
    EXPECT_EQ(pdfSeitenzahl(pdf), 4);  // one page a row, then the end line
}

TEST_F(Druck, ZweiRechnungenBeginnenJeweilsMitSeiteEinsUndSummeNull) {
    const QString datei = speichern(dir, listenprojekt(), "RG.LST");
    const QString pdf = dir.filePath(U("rechnungen.pdf"));
    FeldDefinieren(job, U("Betrag"), U("0"), Zahl);
    ASSERT_EQ(DruckBeginnen(job, 2, datei, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    pdfZiel(job, pdf);
    for (int rechnung = 1; rechnung <= 2; ++rechnung) {
        // The running sum is set back by hand before the invoice's first page, since @Summe01 has
        // no reset of its own and would go on from one invoice to the next within the same job.
        SummenvariableSetzen(job, U("@Summe01"), U("0"));
        EXPECT_EQ(Drucken(job), 0);
        EXPECT_EQ(AktuelleSeite(job), 1);
        for (int i = 1; i <= 20; ++i) {
            FeldDefinieren(job, U("Betrag"), rechnung == 1 ? U("1") : U("2"), Zahl);
            int32_t e = ZeileDrucken(job);
            while (e == DruckSeiteVoll) {
                Drucken(job);
                e = ZeileDrucken(job);
            }
            ASSERT_EQ(e, 0);
        }
        EXPECT_EQ(AktuelleSeite(job), 2);
        while (TabelleAbschliessen(job) == DruckSeiteVoll) {}
        // Sets the project back to page 1 while the job and its PDF stay open. The second invoice
        // is thus appended as pages 3 and 4 of one file, yet numbered from 1 again.
        EXPECT_EQ(ProjektZuruecksetzen(job), 0);
        EXPECT_EQ(AktuelleSeite(job), 1);
    }
    ASSERT_EQ(DruckBeenden(job), 0) << LetzterFehler(job).toStdString();
    const QStringList seiten = pdfSeiten(pdf);
    ASSERT_EQ(seiten.size(), 4);
    EXPECT_TRUE(seiten[2].contains(U("Journal Müller – Seite 1")));
    EXPECT_TRUE(seiten[1].contains(QRegularExpression(U("Summe\\s+20,00"))));
    // 20 rows of 2 make 40,00. Had the first invoice's 20,00 been carried over, this line would
    // read 60,00.
    EXPECT_TRUE(seiten[3].contains(QRegularExpression(U("Summe\\s+40,00")))) << seiten[3].toStdString();
    EXPECT_TRUE(seiten[2].contains(U("36,00")));  // the second invoice's first page: 18 × 2
}

TEST_F(Druck, DreissigEtikettenAufEinemBogenVonDreiMalAcht) {
    ProjektBauer b(Projektart::Etikett);
    // Eight rows of three labels, each 70 by 37 mm, fill a sheet of 210 by 296 mm, which gives 24
    // labels a page.
    b.bogen({8, 3, 70, 37, 0, 0, 0, 0});
    b.text(U("Adresse"), {3, 3, 64, 30}, {U("Kd.Name"), U("\"Nr. \" & Kd.Nr")});
    const QString datei = speichern(dir, b.roh(), "Kd.LBL");
    const QString pdf = dir.filePath(U("etiketten.pdf"));
    ASSERT_EQ(DruckBeginnen(job, 1, datei, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    pdfZiel(job, pdf);
    std::vector<int> voll;
    for (int i = 1; i <= 30; ++i) {
        VariableDefinieren(job, U("Kd.Name"), U("Kundin Jörg"), Text);
        VariableDefinieren(job, U("Kd.Nr"), QString::number(i), Zahl);
        int32_t e = Drucken(job);
        // The sheet is reported full when the 25th label is asked for, not after the 24th. That
        // label is not printed yet, so Drucken is called again with the same variables; otherwise
        // customer 25 would be missing.
        if (e == DruckSeiteVoll) {
            voll.push_back(i);
            e = Drucken(job);
        }
        ASSERT_EQ(e, 0);
    }
    EXPECT_EQ(voll, std::vector<int>{25});
    ASSERT_EQ(DruckBeenden(job), 0) << LetzterFehler(job).toStdString();
    EXPECT_EQ(pdfSeitenzahl(pdf), 2);
    const QStringList seiten = pdfSeiten(pdf);
    ASSERT_EQ(seiten.size(), 2);
    EXPECT_EQ(seiten[0].count(U("Kundin Jörg")), 24);
    // 30 labels less the 24 of the first sheet.
    EXPECT_EQ(seiten[1].count(U("Kundin Jörg")), 6);
    EXPECT_TRUE(seiten[0].contains(U("Nr. 24")));
    EXPECT_FALSE(seiten[0].contains(U("Nr. 25")));
    EXPECT_TRUE(seiten[1].contains(U("Nr. 30")));
}

TEST_F(Druck, DreiKarteikartenJeEineSeiteMitUmlautenEuroUndBild) {
    ProjektBauer b(Projektart::Karteikarte);
    b.text(U("Karte"), {20, 20, 170, 40}, {U("\"Kunde: \" & Kd.Name"), U("\"Saldo \" & Format(Kd.Saldo, \"#,##0.00\") & \" €\"")});
    b.bildvariable(U("Grafik"), {20, 80, 80, 40}, U("GrafikAllgemein.Grafik"));
    const QString datei = speichern(dir, b.roh(), "Karte.CRD");
    const QString pdf = dir.filePath(U("karten.pdf"));
    QImage bild(40, 20, QImage::Format_RGB32);
    bild.fill(Qt::darkGreen);
    const int32_t handle = BildHandleAnlegen(bild);
    BildvariableDefinieren(job, U("GrafikAllgemein.Grafik"), handle, TypBild);
    BildHandleFreigeben(handle);  // the caller frees at once; the engine keeps its copy
    ASSERT_EQ(DruckBeginnen(job, 3, datei, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    pdfZiel(job, pdf);
    // Each Drucken prints one card on a page of its own, so unlike labels this loop expects 0
    // every time and never has to repeat a call.
    for (const char* name : {"Ärger & Söhne", "Straßenbau Öz", "Üx"}) {
        VariableDefinieren(job, U("Kd.Name"), U(name), Text);
        VariableDefinieren(job, U("Kd.Saldo"), U("1234,56"), Zahl);
        ASSERT_EQ(Drucken(job), 0) << LetzterFehler(job).toStdString();
    }
    ASSERT_EQ(DruckBeenden(job), 0) << LetzterFehler(job).toStdString();
    const QStringList seiten = pdfSeiten(pdf);
    ASSERT_EQ(seiten.size(), 3);
    EXPECT_TRUE(seiten[0].contains(U("Kunde: Ärger & Söhne"))) << seiten[0].toStdString();
    EXPECT_TRUE(seiten[1].contains(U("Straßenbau Öz")));
    EXPECT_TRUE(seiten[2].contains(U("Saldo 1.234,56 €"))) << seiten[2].toStdString();
    const QStringList bilder = werkzeug(U("pdfimages"), {U("-list"), pdf}).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(bilder.size(), 2 + 3) << bilder.join(u'\n').toStdString();  // two heading lines, one image a card
    EXPECT_TRUE(UnbekannteNamen(job).isEmpty());
}

TEST_F(Druck, AufruferschleifeGibtAufStandInUndEchtemWerkDieselbenErgebnisse) {
    const QString datei = speichern(dir, listenprojekt(), "Journal.LST");
    const Lauf echt = listeDrucken(job, datei, dir.filePath(U("echt.pdf")), 40);
    // The stand-in answers -998 where the real engine did.
    auto standIn = std::make_unique<Skriptmaschine>();
    Skriptmaschine* skript = standIn.get();
    std::map<QString, int> anzahl;
    for (const QString& e : echt.ergebnisse) {
        const QString name = e.section(u'=', 0, 0);
        // Calls are counted by name and from 1, since the script answers the n-th call of a given
        // function. For 40 rows the refused ones are calls 19 and 38 of ZeileDrucken, for rows 19
        // and 37.
        const int n = ++anzahl[name];
        if (e.endsWith(U("=-998"))) skript->antwort(name, n, DruckSeiteVoll);
    }
    MaschineEinsetzen(job, std::move(standIn));
    const Lauf ersatz = listeDrucken(job, datei, dir.filePath(U("ersatz.pdf")), 40);
    EXPECT_EQ(ersatz.ergebnisse, echt.ergebnisse);
    // 40 rows and two repeats, one for each page change.
    EXPECT_EQ(skript->aufrufe(U("ZeileDrucken")).size(), 42u);
    // The first three definitions are the samples made before the start, so index 3 is the number
    // field of row 1. The type is recorded as text.
    EXPECT_EQ(skript->aufrufe(U("FeldDefinieren"))[3].argumente, (QStringList{U("Nr"), U("1"), U("8000000")}));
    EXPECT_EQ(OptionstextLesen(job, 6), U("LST"));
    EXPECT_EQ(AktuelleSeite(job), 3);
}

TEST_F(Druck, FalscheAufrufeUndDatenInEinerTabelle) {
    const QString gut = speichern(dir, listenprojekt(), "Journal.LST");
    Projekt ohneTabelle = listenprojekt();
    ohneTabelle.objekte.pop_back();
    const QString leer = speichern(dir, ohneTabelle, "OhneTabelle.LST");
    Projekt nullDiv = listenprojekt();
    nullDiv.objekte[2].tabelle->datenzeilen[0].zellen[1].formel = U("Netto / Menge");
    const QString div = speichern(dir, nullDiv, "Division.LST");
    const QString defekt = dir.filePath(U("Defekt.LST"));
    {
        QFile f(defekt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Well-formed JSON whose only object lacks its position. The reader has to check the
        // structure too, and name the object and the missing key.
        f.write("{\"Format\":\"Taldrin-Report\",\"Version\":1,\"Art\":\"Liste\",\"Objekte\":[{\"Art\":\"Text\"}]}");
    }
    const QString formel = dir.filePath(U("Formel.LST"));
    {
        QFile f(formel);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // This text occurs once in the project, in the third cell of the data row, as the other
        // amounts format @Summe01 or @Summe02. That is why the expected message can name the exact
        // cell.
        f.write(ProjektAlsJson(listenprojekt()).replace("Format(Betrag", "Formatt(Betrag"));
    }

    // Before the start and after the end: a code of its own, nothing printed.
    for (auto aufruf : {&Drucken, &ZeileDrucken, &TabelleAbschliessen, &ProjektZuruecksetzen, &AktuelleSeite}) {
        EXPECT_EQ(aufruf(job), DruckNichtGestartet);
        EXPECT_EQ(LetzterFehler(job), U("Der Druckauftrag ist nicht gestartet."));
    }
    // Stands outside the loop because its second parameter gives it another function type than the
    // five above.
    EXPECT_EQ(DruckBeenden(job), DruckNichtGestartet);
    EXPECT_EQ(Drucken(9999), JobUngueltig);

    struct Fall {
        const char* was;
        QString datei;
        int typ;
        int32_t start;
        const char* detail;
    };
    const Fall starts[] = {
        {"fehlt", dir.filePath(U("fehlt.LST")), 2, DruckDateiFehlt, "Die Reportdatei \""},
        {"defekt", defekt, 2, DruckDateiDefekt, "Die Reportdatei ist defekt oder hat ein falsches Format. (Objekt 1: X fehlt)"},
        {"Formel", formel, 2, DruckFormelfehler, "Objekt 3 (Tabelle), Datenzeile 1, Zelle 3: Unbekannte Funktion \"Formatt\""},
        {"ohne Tabelle", leer, 2, DruckKeinListenobjekt, "Der Listen-Report enthält kein Listenobjekt und kann daher nicht ausgegeben werden. Bitte prüfen Sie den Report."},
        {"falscher Typ", gut, 3, DruckDateiDefekt, "Die Reportdatei ist defekt oder hat ein falsches Format. (Die Datei ist kein Karteikartenprojekt)"},
    };
    for (const Fall& f : starts) {
        EXPECT_EQ(DruckBeginnen(job, f.typ, f.datei, 0x800, 0, nullptr, U("Reportausgabe")), f.start) << f.was;
        // Compared by its beginning, since the message for a missing file goes on with the path in
        // the temporary folder.
        EXPECT_TRUE(LetzterFehler(job).startsWith(U(f.detail))) << f.was << ": " << LetzterFehler(job).toStdString();
        // A failed start leaves the job as if it had never been started, which is what lets the
        // next case use the same job.
        EXPECT_EQ(Drucken(job), DruckNichtGestartet) << f.was;
    }

    // A second start while a print runs.
    ASSERT_EQ(DruckBeginnen(job, 2, gut, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    EXPECT_EQ(DruckBeginnen(job, 2, gut, 0x800, 0, nullptr, U("Reportausgabe")), DruckLaeuftSchon);
    EXPECT_EQ(Drucken(job), 0);  // the first print goes on
    const QString unschreibbar = dir.filePath(U("gibt/es/nicht/x.pdf"));
    // Set after the first page, the new target still has to take effect, and the unusable folder
    // shows up as an error at the end of the job.
    pdfZiel(job, unschreibbar);
    EXPECT_EQ(DruckBeenden(job), DruckAusgabefehler);
    EXPECT_TRUE(LetzterFehler(job).contains(U("lässt sich nicht anlegen"))) << LetzterFehler(job).toStdString();
    EXPECT_EQ(DruckBeenden(job), DruckAusgabefehler);  // idempotent
    EXPECT_FALSE(QFile::exists(unschreibbar));
    // DruckBeenden repeats the result of the ended run, whereas printing on that job is answered
    // like a job not started.
    EXPECT_EQ(Drucken(job), DruckNichtGestartet);

    // Division by zero in row 17: -4 with its detail, no PDF left.
    FeldDefinieren(job, U("Netto"), U("10"), Zahl);
    ASSERT_EQ(DruckBeginnen(job, 2, div, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    const QString pdf = dir.filePath(U("division.pdf"));
    pdfZiel(job, pdf);
    ASSERT_EQ(Drucken(job), 0);
    int32_t e = 0;
    int zeile = 0;
    // The limit of 30 rows ends the loop even if the error never comes; the count checked below
    // then shows it.
    while (e == 0 && zeile < 30) {
        ++zeile;
        FeldDefinieren(job, U("Menge"), zeile == 17 ? U("0") : U("2"), Zahl);
        FeldDefinieren(job, U("Betrag"), U("1"), Zahl);
        e = ZeileDrucken(job);
        if (e == DruckSeiteVoll) {
            Drucken(job);
            e = ZeileDrucken(job);
        }
    }
    EXPECT_EQ(zeile, 17);
    EXPECT_EQ(e, DruckFormelfehler);
    EXPECT_EQ(LetzterFehler(job), U("Division durch Null in der Formel \"Netto / Menge\" (Objekt \"Tabelle\", Datensatz 17)."));
    // The error sticks to the run: later calls and the end of the job give the same code instead
    // of printing on with a row missing.
    EXPECT_EQ(ZeileDrucken(job), DruckFormelfehler);
    EXPECT_EQ(DruckBeenden(job), DruckFormelfehler);
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QDir(dir.path()).entryList({U("*.pdf*")}).isEmpty() || !QDir(dir.path()).entryList({U("division*")}).size());

    // A number in the wrong form is refused with its detail, never printed as another amount.
    ASSERT_EQ(DruckBeginnen(job, 2, gut, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    pdfZiel(job, pdf);
    Drucken(job);
    // A comma or a point alone is read as the decimal sign, as betragText shows. Both together are
    // refused, and the error appears when the row is printed.
    FeldDefinieren(job, U("Betrag"), U("1.234,5"), Zahl);
    EXPECT_EQ(ZeileDrucken(job), DruckFormelfehler);
    EXPECT_TRUE(LetzterFehler(job).startsWith(U("Feld \"Betrag\": \"1.234,5\" enthält Punkt und Komma"))) << LetzterFehler(job).toStdString();
    EXPECT_EQ(DruckBeenden(job), DruckFormelfehler);
    EXPECT_FALSE(QFile::exists(pdf));

    // After a cancel every call gives -99.
    ASSERT_EQ(DruckBeginnen(job, 2, gut, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    pdfZiel(job, pdf);
    Drucken(job);
    DruckAbbrechen(job);
    EXPECT_EQ(ZeileDrucken(job), DruckAbbruch);
    EXPECT_EQ(Drucken(job), DruckAbbruch);
    EXPECT_EQ(FeldDefinieren(job, U("Nr"), U("1"), Zahl), DruckAbbruch);
    EXPECT_EQ(DruckBeenden(job), DruckAbbruch);
    EXPECT_EQ(DruckBeenden(job), DruckAbbruch);
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(Druck, DefinitionenUndBenutzteNamen) {
    const QString datei = speichern(dir, listenprojekt(), "Journal.LST");
    FeldDefinieren(job, U("Nr"), U("1"), Zahl);
    FeldDefinieren(job, U("Nr"), U("2"), Zahl);  // the last value counts
    VariableDefinieren(job, U("Mandant.Name"), U("Müller"), Text);
    auto* werk = dynamic_cast<Druckwerk*>(Maschine(job));
    ASSERT_TRUE(werk);
    ASSERT_EQ(werk->Felder().size(), 1u);
    EXPECT_EQ(werk->Felder()[0].inhalt, U("2"));
    FelderBeginnen(job);
    // Clears the fields alone; the variable defined above has to survive.
    EXPECT_TRUE(werk->Felder().empty());
    EXPECT_EQ(werk->Variablen().size(), 1u);
    ASSERT_EQ(DruckBeginnen(job, 2, datei, 0x800, 0, nullptr, U("Reportausgabe")), 0);
    // Answered from the loaded project, without regard to case and although no such field is
    // defined at this point. The variable in the next check is the reverse: defined, but not used
    // by any formula.
    EXPECT_EQ(FeldBenutzt(job, U("betrag")), 1);
    EXPECT_EQ(VariableBenutzt(job, U("Mandant.Name")), 0);
    EXPECT_EQ(OptionstextLesen(job, 0), U("LBL"));
    EXPECT_EQ(OptionstextLesen(job, 3), U("CRD"));
    EXPECT_EQ(OptionstextLesen(job, 6), U("LST"));
    // The preview's place: an output of its own for target 2, here one that hands its pages on.
    struct Weitergabe : Seitenablage {
        std::vector<Seite>* ziel;
        bool* fertig;
        // The pages are copied out here because the job owns this output; the test reads them
        // after the job has ended.
        bool beenden(QString&) override { *ziel = seiten; *fertig = true; return true; }
    };
    std::vector<Seite> seiten;
    bool fertig = false;
    AusgabefabrikSetzen(2, [&](const Ausgabeziel&, QString&) {
        auto a = std::make_unique<Weitergabe>();
        a->ziel = &seiten;
        a->fertig = &fertig;
        return a;
    });
    DruckoptionSetzen(job, DruckoptionZiel, 2);
    ASSERT_EQ(Drucken(job), 0);
    ASSERT_EQ(ZeileDrucken(job), 0);  // Nr, Buchungstext and Betrag nobody defined: empty
    ASSERT_EQ(TabelleAbschliessen(job), 0);
    const QStringList unbekannt = UnbekannteNamen(job);
    EXPECT_TRUE(unbekannt.contains(U("Nr")));
    EXPECT_TRUE(unbekannt.contains(U("Betrag")));
    EXPECT_FALSE(unbekannt.contains(U("@Summe01")));
    ASSERT_EQ(DruckBeenden(job), 0);
    // The factory is registered by target, not by job, and its lambda refers to local variables of
    // this test. It has to be taken out before they go.
    AusgabefabrikSetzen(2, nullptr);
    ASSERT_TRUE(fertig);
    ASSERT_EQ(seiten.size(), 1u);
    EXPECT_FALSE(seiten[0].befehle.empty());
    // The designer opens on the file with the caller's caption and closes unchanged.
    ui::AntwortSkript antworten;
    Dialogskript skript;
    EXPECT_EQ(LayoutBearbeiten(job, nullptr, U("Journal"), 2, datei), 0);
    EXPECT_EQ(skript.titel(), std::vector<QString>{U("Journal")});
    EXPECT_TRUE(antworten.meldungen().empty());
}
