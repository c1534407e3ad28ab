// Stage 6: a bank statement in MT940 imported through the statement-import
// window, its rows given their accounts by search words typed into the
// window; the same file a second time posts nothing.
#include "AbnahmeUmgebung.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <cmath>

#include "button/QXXPButton.h"
#include "import/ImportKontoauszug.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Format.h"

namespace {

// Builds bank statements from a table of rows, feeds them to the import window and compares the
// journal with the same table, so each row is both input and expectation. auszug() supplies the
// rows in date order, mt940() writes them as a file, and kontoauszug() runs the window three
// times: a first import, the same file again, and a following statement that overlaps it. The
// later runs depend on the first, whose folder, format, bank account and search words the window
// keeps. Row order is the link between file, import table and journal, so it must not change on
// the way.
struct Auszugszeile {
    QDate tag;
    bool eingang;  // money received on the bank account
    // German notation with decimal comma and possibly a thousands dot, as in "1.190,00". It
    // carries no sign; the direction stands in eingang.
    const char* betrag;
    // An empty name is allowed, and mt940() then leaves out the name field.
    const char *name, *zweck;
    // The accounts the search words are expected to give the row. An empty ust goes together with
    // a satz of 0: no VAT is split off.
    const char *gegen, *ust;
    int satz;
};

// The search words as the bookkeeper types them: accounts, words, text.
struct Suchwort {
    // konten holds the contra account alone or, after a comma, the VAT account too, just as the
    // grid column takes it. An empty text means the booking keeps the words of the statement.
    const char *konten, *woerter, *text;
};
// Each word occurs in the purpose or the name of the rows it is meant for, and no row matches two
// entries. The bank fee rows match none of them; their word is added in the window later. The
// checks take the number of entries from the array's size.
const Suchwort Suchwoerter[] = {
    {"4210", "Miete", "Miete Ladenlokal"},
    {"4240,1576", "Stadtwerke", ""},
    {"8400,1776", "Kartenzahlungen", ""},
    {"1400", "Rechnung", ""},
    {"3400,1576", "Großhandel", ""},
};
// ... and one taken from a row's own words, its account typed into the row.
const Suchwort AusDerZeile = {"4970", "Kontoführung", ""};

// Yields 30 rows: 10 rents, 6 electricity payments, 7 card receipts, then 3 invoice receipts, a
// purchase with its refund and 2 bank fees. kontoauszug() expects this number literally, also in
// the window's report text, so both must change together.
std::vector<Auszugszeile> auszug(int jahr) {
    std::vector<Auszugszeile> z;
    for (int monat = 2; monat <= 11; ++monat) {
        z.push_back({QDate(jahr, monat, 3), false, "850,00", "Immobilien Größer KG", "Miete Laden Gärtnerstraße", "4210", "", 0});
        // The even months from February to October, and November: six payments, the one in June at
        // a different amount.
        if (monat % 2 == 0 || monat == 11)
            z.push_back({QDate(jahr, monat, 10), false, monat == 6 ? "61,88" : "58,31", "Stadtwerke Lüdenscheid",
                         "Strom Abschlag", "4240", "1576", 19});
        // The odd months from March to November, and April and October: seven receipts, March
        // being the one whose amount needs a thousands dot.
        if (monat % 2 == 1 || monat == 4 || monat == 10)
            z.push_back({QDate(jahr, monat, 15), true, monat == 3 ? "1.190,00" : "476,00", "Kartenterminal Händlerservice",
                         "Kartenzahlungen Woche", "8400", "1776", 19});
    }
    // Receipts for invoices go against account 1400 without VAT.
    z.push_back({QDate(jahr, 4, 20), true, "85,18", "Bäckerei Sommer", "Rechnung 0000000001", "1400", "", 0});
    z.push_back({QDate(jahr, 6, 22), true, "131,32", "Müller & Söhne", "Rechnung 0000000002", "1400", "", 0});
    z.push_back({QDate(jahr, 9, 12), true, "166,60", "Café Überlingen", "Rechnung 0000000003", "1400", "", 0});
    // A purchase and its refund of the same amount on one day.
    z.push_back({QDate(jahr, 5, 14), false, "238,00", "Großhandel Jürgens GmbH", "Lieferung 4711", "3400", "1576", 19});
    z.push_back({QDate(jahr, 5, 14), true, "238,00", "Großhandel Jürgens GmbH", "Retoure Lieferung 4711", "3400", "1576", 19});
    z.push_back({QDate(jahr, 6, 30), false, "12,90", "", "Kontoführung 2. Quartal", "4970", "", 0});
    z.push_back({QDate(jahr, 9, 30), false, "12,90", "", "Kontoführung 3. Quartal", "4970", "", 0});
    // The sort must be stable: purchase and refund share the date 14 May and would otherwise have
    // no fixed order, while the later checks pair rows by position.
    std::stable_sort(z.begin(), z.end(), [](const Auszugszeile& a, const Auszugszeile& b) { return a.tag < b.tag; });
    return z;
}

// The statement as a bank writes it: UTF-8, CR LF, one ":61:" with its
// ":86:" per entry, the closing balance the opening one and the movements.
QByteArray mt940(const std::vector<Auszugszeile>& zeilen, int jahr) {
    // Starts from the opening balance written below. The 30 rows bring in 4667.10 and take out
    // 9117.23, which leaves a credit of 549.87.
    vb::Currency saldo = Betrag("5000,00");
    for (const Auszugszeile& z : zeilen) saldo += z.eingang ? Betrag(z.betrag) : -Betrag(z.betrag);
    QString t = QStringLiteral(":20:STARTUMS\r\n:25:37040044/0532013000\r\n:28C:00001/001\r\n:60F:C%1EUR5000,00\r\n")
                    .arg(QDate(jahr, 2, 1).toString(QStringLiteral("yyMMdd")));
    for (const Auszugszeile& z : zeilen) {
        // Amounts in the file have a decimal comma but no thousands separator: "1.190,00" becomes
        // "1190,00".
        const QString betrag = QString::fromUtf8(z.betrag).remove(u'.');
        // Value date with year, booking date without, then C or D and the amount. The rent of 3
        // February thus gives the two dates yy0203 and 0203, followed by D850,00.
        t += QStringLiteral(":61:%1%2%3%4NTRFNONREF\r\n")
                 .arg(z.tag.toString(QStringLiteral("yyMMdd")), z.tag.toString(QStringLiteral("MMdd")),
                      z.eingang ? QStringLiteral("C") : QStringLiteral("D"), betrag);
        t += QStringLiteral(":86:%1?00%2?20%3").arg(z.eingang ? QStringLiteral("166") : QStringLiteral("105"),
                                                     z.eingang ? QStringLiteral("GUTSCHRIFT") : QStringLiteral("LASTSCHRIFT"),
                                                     QString::fromUtf8(z.zweck));
        // Subfield 32 carries the name. It is left out for an empty name, as with the bank fees,
        // so the import also meets entries without one.
        if (*z.name) t += QStringLiteral("?32") + QString::fromUtf8(z.name);
        t += QStringLiteral("\r\n");
    }
    // The sign of the balance is expressed by C or D alone, so a negative amount is turned
    // positive before it is formatted.
    t += QStringLiteral(":62F:%1%2EUR%3\r\n-\r\n")
             .arg(saldo < vb::Currency() ? QStringLiteral("D") : QStringLiteral("C"),
                  QDate(jahr, 11, 30).toString(QStringLiteral("yyMMdd")),
                  vb::Format(vb::Variant(saldo < vb::Currency() ? -saldo : saldo), "0.00"));
    return t.toUtf8();
}

// A missing cell, Null, Empty and a value that cannot be turned into text all come back as an
// empty string. Rows without a VAT account can therefore be compared directly with an empty ust.
QString zelltext(const ui::TabellenArray& t, long r, long c) {
    const vb::Variant* v = t.Zelle(r, c);
    return !v || v->istNull() || v->istEmpty() ? QString() : vb::alsText(*v).value_or(QString());
}

// Rounds to whole cents, halves away from zero, before the conversion to currency, so the binary
// remainder of a division does not reach the comparison.
vb::Currency cent(double betrag) { return vb::CCur(vb::Variant(double(std::llround(betrag * 100.0)) / 100.0)); }

}  // namespace

// Walks the folder tree from its first top-level entry, one path part per level, then clicks the
// folder found and confirms with OK. It is the handler for the dialog that the import window opens
// for its folder.
void Abnahme::ordnerWaehlen(QWidget* dialog, const QString& ordner) {
    ASSERT_TRUE(dialog);
    auto* baum = dialog->findChild<QTreeWidget*>(QStringLiteral("Ordnerbaum"));
    ASSERT_TRUE(baum) << dialog->metaObject()->className();
    QTreeWidgetItem* e = baum->topLevelItem(0);
    for (const QString& teil : QDir::cleanPath(ordner).split(u'/', Qt::SkipEmptyParts)) {
        // The entry is opened and events are run before its children are read, so a tree that
        // fills a folder only on opening has them by then.
        e->setExpanded(true);
        ui::DoEvents();
        QTreeWidgetItem* kind = nullptr;
        for (int i = 0; i < e->childCount() && !kind; ++i)
            if (e->child(i)->text(0) == teil) kind = e->child(i);
        ASSERT_TRUE(kind) << teil.toStdString();
        e = kind;
    }
    // Opening the levels moves the rows, and an entry outside the visible area has no usable
    // rectangle. It is therefore scrolled into view and events are run before its position is
    // taken.
    baum->scrollToItem(e);
    ui::DoEvents();
    QTest::mouseClick(baum->viewport(), Qt::LeftButton, Qt::NoModifier, baum->visualItemRect(e).center());
    ui::DoEvents();
    // Confirms that the click hit the wanted entry before OK hands the choice over.
    ASSERT_EQ(baum->currentItem(), e);
    klicken(dialog->findChild<QXXPButton*>(QStringLiteral("OK")));
}

void Abnahme::kontoauszug() {
    befehl(QStringLiteral("miAlleschließen"));
    // Windows closed with deleteLater() are destroyed only when such events are delivered. Doing
    // it here keeps leftovers of the previous stage from being around when the import window
    // opens.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QString ordner = QDir(programm.ordner.path()).filePath(QStringLiteral("Bankauszüge"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    const std::vector<Auszugszeile> zeilen = auszug(jahr);
    ASSERT_EQ(zeilen.size(), 30u);
    {
        // The block ends the file's life, and so flushes and closes it, before the window reads
        // it. It is opened without the text flag, which leaves the CR LF as written.
        QFile f(QDir(ordner).filePath(QStringLiteral("UMSATZ.STA")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mt940(zeilen, jahr));
    }
    const long journalVorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal"));
    // Bookings from this number on belong to the import; it separates them from those of earlier
    // stages when the journal is read.
    const long ersteNr = anzahl(QStringLiteral("SELECT Max(LfdNr) FROM Journal")) + 1;

    // A bank fee row: its account typed into the row, then "Zu Suchliste
    // hinzufügen" for a new entry (the word grid on its new row), the word
    // marked with the space bar in the row's single words and added by F9.
    const auto wortAusDerZeile = [&](ImportKontoauszug* f) {
        // A reference to the window's own table, so the account typed into the row further down
        // can be seen through it.
        const ui::TabellenArray& t = f->Zustand.Importtabelle;
        // 0 stands for "not found" here and for the word below, which relies on both tables
        // numbering their rows from 1.
        long zeile = 0;
        // Two rows contain the word; the first one wins, the fee of 30 June. The other gets its
        // account from the new search word when the file is read again.
        for (long r = t.LowerBound(1); r <= t.UpperBound(1) && !zeile; ++r)
            if (zelltext(t, r, SpalteText).contains(QString::fromUtf8(AusDerZeile.woerter))) zeile = r;
        ASSERT_GT(zeile, 0);
        // The grid is moved by bookmark, which names the table row itself and does not depend on
        // how far the grid is scrolled.
        ASSERT_NO_FATAL_FAILURE(
            zeileSuchen(f->TDBGrid1, [&] { return f->TDBGrid1->Bookmark() == ui::ArrayLesezeichen(zeile); }));
        ASSERT_NO_FATAL_FAILURE(gridZelle(f->TDBGrid1, "GegKto", QString::fromUtf8(AusDerZeile.konten)));
        ASSERT_NO_FATAL_FAILURE(zelleKlicken(f->TDBGrid2, f->TDBGrid2->Zeilenzahl(), "Suchwörter"));
        klicken(f->Command1[3]);
        // The button takes the row's input first.
        ASSERT_EQ(zelltext(t, zeile, SpalteGegKto), QString::fromUtf8(AusDerZeile.konten));
        ASSERT_TRUE(f->TDBList1->isVisible());
        long wort = 0;
        // An exact comparison, unlike the one for the statement row: this table holds the words of
        // the row singly, so the whole cell must match.
        for (long r = f->Einzelwoerter.LowerBound(1); r <= f->Einzelwoerter.UpperBound(1) && !wort; ++r)
            if (zelltext(f->Einzelwoerter, r, 1) == QString::fromUtf8(AusDerZeile.woerter)) wort = r;
        ASSERT_GT(wort, 0) << "the word among the row's single words";
        ASSERT_NO_FATAL_FAILURE(
            zeileSuchen(f->TDBList1, [&] { return f->TDBList1->Bookmark() == ui::ArrayLesezeichen(wort); }));
        // The two keys that follow name no widget, so the focus has to be in the word list for
        // them to reach it.
        ASSERT_TRUE(f->TDBList1->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == f->TDBList1);
        taste(Qt::Key_Space);
        taste(Qt::Key_F9);
        ui::DoEvents();
        EXPECT_FALSE(f->TDBList1->isVisible());
        const ui::TabellenArray& liste = f->Zustand.Suchwortliste;
        // The five typed entries and this one make six, and the new one stands last, where the
        // next two checks look for it.
        ASSERT_EQ(liste.Count(1), long(std::size(Suchwoerter)) + 1);
        EXPECT_EQ(zelltext(liste, liste.UpperBound(1), 0), QString::fromUtf8(AusDerZeile.konten));
        EXPECT_EQ(zelltext(liste, liste.UpperBound(1), 1), QString::fromUtf8(AusDerZeile.woerter));
    };
    // The file in the window by its folder, format and list; the bank
    // account; the search words typed; read again, posted.
    auto dateiWaehlen = [](ImportKontoauszug* f, const QString& name = QStringLiteral("UMSATZ.STA")) {
        QListWidget* liste = f->File1;
        // The list is read again first, so a file written since the folder was last listed is
        // found too.
        f->File1->Refresh();
        QList<QListWidgetItem*> treffer = liste->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(treffer.size(), 1) << "the file in the list";
        liste->scrollToItem(treffer[0]);
        QTest::mouseClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, liste->visualItemRect(treffer[0]).center());
        ui::DoEvents();
        // Shows that the list took over the clicked file and not merely that a click was sent.
        ASSERT_EQ(f->File1->FileName(), name);
    };
    {
        Meldungen m({{QStringLiteral("Automatische Buchungen: Kontoauszug importieren"), ui::vbOK}});
        // Two handlers for two nested dialogs: the first drives the import window, and its click
        // on the folder button opens the second dialog, which the second handler answers while the
        // first is still waiting.
        Dialoge d({[&](QWidget* w) {
                       auto* f = qobject_cast<ImportKontoauszug*>(w);
                       ASSERT_TRUE(f) << w->metaObject()->className();
                       // The folder (a dialog of its own: the next step).
                       klicken(f->Importlaufwerk);
                       // Both paths are cleaned so that a different spelling, such as a trailing
                       // slash, does not count as a different folder.
                       ASSERT_EQ(QDir::cleanPath(f->File1->Path()), QDir::cleanPath(ordner));
                       // The format: down the list by keys to MT940.
                       f->activateWindow();
                       f->Importformat->setFocus();
                       ui::DoEvents();
                       // Key by key down to index 6. The limit of 14 presses ends the loop if the
                       // list does not react, and the text check after it then reports the format
                       // actually reached.
                       for (int n = 0; f->Importformat->currentIndex() < 6 && n < 14; ++n) {
                           QTest::keyClick(f->Importformat, Qt::Key_Down);
                           ui::DoEvents();
                       }
                       ASSERT_EQ(f->Importformat->currentText(), QStringLiteral("SWIFT MT-940 (TXT/STA)"));
                       // The format is set before the file is chosen, because the click on the
                       // file already reads it: the table holds its 30 rows without any button.
                       ASSERT_NO_FATAL_FAILURE(dateiWaehlen(f));
                       ASSERT_EQ(f->Zustand.Importtabelle.Count(1), 30) << f->Lesebericht->text().toStdString();
                       EXPECT_EQ(f->Lesebericht->text(), QStringLiteral("30 Zeilen gelesen"));
                       // The bank account, typed into its list.
                       ASSERT_NO_FATAL_FAILURE(tippen(f->Finanzkonto->zeile(), QStringLiteral("1200")));
                       // Leaving the field with Tab completes the entry; the bound account is
                       // checked only after that.
                       taste(Qt::Key_Tab);
                       ASSERT_EQ(f->Finanzkonto->BoundText(), QStringLiteral("1200"));
                       // The search words, one entry per row of the word grid.
                       ui::TDBGrid* g = f->TDBGrid2;
                       for (const Suchwort& s : Suchwoerter) {
                           SCOPED_TRACE(s.woerter);
                           ASSERT_NO_FATAL_FAILURE(zelleKlicken(g, g->Zeilenzahl(), "GegKto,UStKto"));
                           ASSERT_NO_FATAL_FAILURE(gridZelle(g, "GegKto,UStKto", QString::fromUtf8(s.konten)));
                           ASSERT_NO_FATAL_FAILURE(gridZelle(g, "Suchwörter", QString::fromUtf8(s.woerter)));
                           // For an empty text the cell is not touched, so the entry sets accounts
                           // only and leaves the booking text alone.
                           if (*s.text) {
                               ASSERT_NO_FATAL_FAILURE(gridZelle(g, "Buchungstext", QString::fromUtf8(s.text)));
                           }
                           taste(Qt::Key_Down);  // taken, on to the next new row
                       }
                       // The Down key after the last entry must have stored it as well.
                       // wortAusDerZeile() counts on these five when it expects six.
                       ASSERT_EQ(f->Zustand.Suchwortliste.Count(1), long(std::size(Suchwoerter)));
                       ASSERT_NO_FATAL_FAILURE(wortAusDerZeile(f));
                       // Read again: every row has its accounts from the words.
                       klicken(f->Command1[2]);
                       const ui::TabellenArray& t = f->Zustand.Importtabelle;
                       ASSERT_EQ(t.Count(1), 30);
                       // Table row and expected row are paired by position, whatever the table's
                       // lower bound is. The check result is true when there is an objection, so
                       // each row must come out false before posting starts.
                       for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) {
                           const Auszugszeile& z = zeilen[size_t(r - t.LowerBound(1))];
                           EXPECT_EQ(zelltext(t, r, SpalteGegKto), QString::fromUtf8(z.gegen)) << "row " << r;
                           EXPECT_EQ(zelltext(t, r, SpalteUStKto), QString::fromUtf8(z.ust)) << "row " << r;
                           const Zeilenbefund b = f->Pruefung.Pruefen(f->Zustand, r);
                           EXPECT_FALSE(b) << "row " << r << ": " << b.grund.toStdString();
                       }
                       bild(f, "kontoauszug");
                       // This posts the rows and must stay the last use of f in the handler, since
                       // the window closes itself once all are posted.
                       klicken(f->Command1[1]);
                   },
                   [&](QWidget* w) { ordnerWaehlen(w, ordner); }});
        befehl(QStringLiteral("ImportKontoauszug"));
    }
    ASSERT_FALSE(QApplication::activeModalWidget()) << "the window closes once every row is posted";

    // What was posted: a booking per row, in the file's order.
    dao::Recordset rs = db().OpenRecordset(
        QStringLiteral("SELECT Belegdatum, EA, Ausgangskonto, Gegenkonto, UStKonto, Brutto, Netto, UStBetrag, Buchungstext "
                       "FROM Journal WHERE LfdNr >= %1 ORDER BY LfdNr")
            .arg(ersteNr),
        dao::dbOpenSnapshot);
    // Serves as index into the expected rows and as count. Inside the loop it stops before reading
    // past them, after the loop it reveals bookings that are missing.
    size_t i = 0;
    for (; !rs.Eof(); rs.MoveNext(), ++i) {
        ASSERT_LT(i, zeilen.size()) << "more bookings than rows";
        const Auszugszeile& z = zeilen[i];
        SCOPED_TRACE(z.zweck);
        GetippteBuchung b;
        b.datum = z.tag;
        b.ausgabe = !z.eingang;
        b.ausgang = QStringLiteral("1200");
        b.gegen = QString::fromUtf8(z.gegen);
        b.ust = QString::fromUtf8(z.ust);
        b.brutto = Betrag(z.betrag);
        // The tax is taken out of the gross amount: 1190.00 * 19 / 119 = 190.00. The net amount is
        // the difference, 1000.00, so net and tax always add up to the gross.
        b.steuer = z.satz ? cent(vb::CDbl(vb::Variant(b.brutto)) * z.satz / (100.0 + z.satz)) : vb::Currency();
        b.netto = b.brutto - b.steuer;
        // What the payment is for first, the name after it.
        QString text = QString::fromUtf8(z.zweck) + u' ' + QString::fromUtf8(z.name);
        // An entry with its own text replaces the whole booking text: "Miete Laden Gärtnerstraße
        // Immobilien Größer KG" becomes "Miete Ladenlokal". The other words leave the text as it
        // is.
        for (const Suchwort& s : Suchwoerter)
            if (*s.text && text.contains(QString::fromUtf8(s.woerter))) text = QString::fromUtf8(s.text);
        // The journal's date is a day number counted from 30 December 1899, so 1 January 1900 is
        // 2. The cast to an integer drops a time of day.
        EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(vb::CDate(rs.Wert(0)))), b.datum);
        EXPECT_EQ(vb::CBool(rs.Wert(1)), b.ausgabe);
        EXPECT_EQ(vb::CStr(rs.Wert(2)), b.ausgang);
        EXPECT_EQ(vb::CStr(rs.Wert(3)), b.gegen);
        EXPECT_EQ(rs.Wert(4).istNull() ? QString() : vb::CStr(rs.Wert(4)), b.ust);
        EXPECT_EQ(vb::CStr(rs.Wert(5)), vb::CStr(vb::Variant(b.brutto)));
        EXPECT_EQ(vb::CStr(rs.Wert(6)), vb::CStr(vb::Variant(b.netto)));
        EXPECT_EQ(vb::CStr(rs.Wert(7)), vb::CStr(vb::Variant(b.steuer)));
        // The journal's text holds 50 characters.
        EXPECT_EQ(vb::CStr(rs.Wert(8)).trimmed(), text.trimmed().left(50));
        gebucht.push_back(b);
    }
    ASSERT_EQ(i, zeilen.size());
    ASSERT_NO_FATAL_FAILURE(buecherPruefen());

    // The same file again: the window marks every row as imported, the
    // posting refuses, nothing is written.
    const long journalNachher = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal"));
    EXPECT_EQ(journalNachher, journalVorher + 30);
    {
        Meldungen m({{QStringLiteral("Alle Buchungszeilen dieses Kontoauszugs wurden bereits importiert!"), ui::vbOK}});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<ImportKontoauszug*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            // Folder, format, bank account and words are the last run's.
            EXPECT_EQ(QDir::cleanPath(f->File1->Path()), QDir::cleanPath(ordner));
            // Nothing is set by hand in this run, so index 6, the account and the six search words
            // can only come from what the window kept.
            EXPECT_EQ(f->Importformat->currentIndex(), 6);
            EXPECT_EQ(f->Finanzkonto->BoundText(), QStringLiteral("1200"));
            EXPECT_EQ(f->Zustand.Suchwortliste.Count(1), long(std::size(Suchwoerter)) + 1);
            ASSERT_NO_FATAL_FAILURE(dateiWaehlen(f));
            // Held as a reference so that the same table can be counted again after the refused
            // posting.
            const ui::TabellenArray& t = f->Zustand.Importtabelle;
            ASSERT_EQ(t.Count(1), 30);
            for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r)
                EXPECT_EQ(f->Pruefung.Pruefen(f->Zustand, r).grund, QStringLiteral("Die Zeile wurde bereits importiert"))
                    << "row " << r;
            klicken(f->Command1[1]);
            EXPECT_TRUE(f->isVisible()) << "nothing posted, the rows stay";
            EXPECT_EQ(t.Count(1), 30);
            // With nothing posted the window does not close by itself, so it has to be closed here
            // for the menu command to return.
            klicken(f->Command1[0]);
        }});
        befehl(QStringLiteral("ImportKontoauszug"));
    }
    ASSERT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal")), journalNachher);

    // The next statement repeats the last rows of this one: only the new
    // rows are posted, after the question.
    std::vector<Auszugszeile> naechster(zeilen.end() - 3, zeilen.end());
    // Equal to the receipt of 15 November in amount, name and purpose; only the date differs. It
    // must still count as new, so the recognition of imported rows may not ignore the date.
    naechster.push_back({QDate(jahr, 11, 24), true, "476,00", "Kartenterminal Händlerservice", "Kartenzahlungen Woche",
                         "8400", "1776", 19});
    // No account is typed for this row. It gets 4970 from the word "Kontoführung" that the first
    // run added to the search list.
    naechster.push_back({QDate(jahr, 11, 28), false, "12,90", "", "Kontoführung November", "4970", "", 0});
    {
        QFile f(QDir(ordner).filePath(QStringLiteral("UMSATZ2.STA")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mt940(naechster, jahr));
    }
    {
        // The question comes first and is answered with Yes, so the two new rows are posted; the
        // report follows.
        Meldungen m({{QStringLiteral("Es wurden bereits 3 der 5 Buchungszeilen dieses Kontoauszugs importiert."), ui::vbYes},
                     {QStringLiteral("Automatische Buchungen: Kontoauszug importieren"), ui::vbOK}});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<ImportKontoauszug*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            ASSERT_NO_FATAL_FAILURE(dateiWaehlen(f, QStringLiteral("UMSATZ2.STA")));
            ASSERT_EQ(f->Zustand.Importtabelle.Count(1), 5);
            klicken(f->Command1[1]);
        }});
        befehl(QStringLiteral("ImportKontoauszug"));
        // Asserted before the second message is read by index. The report must name 2 bookings
        // made and 3 rows skipped, which together are the 5 rows of the file.
        ASSERT_EQ(m.gezeigt().size(), 2u);
        const QString bericht = m.gezeigt()[1].prompt;
        EXPECT_TRUE(bericht.contains(QStringLiteral("Erzeugte Buchungen: 2")) &&
                    bericht.contains(QStringLiteral("Nicht gebucht, da bereits importiert: 3")))
            << bericht.toStdString();
    }
    ASSERT_FALSE(QApplication::activeModalWidget()) << "every row posted or imported before: the window closes";
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal")), journalNachher + 2);
    // Positions 3 and 4 are the two rows appended above. The first three were already recorded in
    // the first run and would otherwise stand in gebucht twice.
    for (const Auszugszeile& z : {naechster[3], naechster[4]}) {
        GetippteBuchung b{z.tag, !z.eingang, QStringLiteral("1200"), QString::fromUtf8(z.gegen), QString::fromUtf8(z.ust),
                          Betrag(z.betrag), {}, {}};
        // The receipt of 476.00 gives 76.00 tax and 400.00 net; the fee has rate 0, so its tax is
        // zero and its net equals the gross 12.90.
        b.steuer = z.satz ? cent(vb::CDbl(vb::Variant(b.brutto)) * z.satz / (100.0 + z.satz)) : vb::Currency();
        b.netto = b.brutto - b.steuer;
        gebucht.push_back(b);
    }
}
