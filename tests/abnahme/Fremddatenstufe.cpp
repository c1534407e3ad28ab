// Stage 6b: bookings kept in a spreadsheet, saved as a text file with a
// semicolon between fields and the journal's field names in its first line,
// imported through "Import aus Fremddaten": each arrives as a whole booking
// (net, VAT and direction completed as the mask completes a gross amount)
// and the books stay in balance.
#include "AbnahmeUmgebung.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTabBar>
#include <cmath>
#include <iostream>

#include "button/QXXPButton.h"
#include "import/ImportFremddaten.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Register.h"

namespace {

// Down the folder list from where it stands to the folder, entry by entry,
// each opened by a double click.
void ordnerOeffnen(ui::Ordnerliste* liste, const QString& ordner) {
    const QString ziel = QDir::cleanPath(ordner);
    for (int n = 0; QDir::cleanPath(liste->Path()) != ziel && n < 64; ++n) {
        const QString jetzt = QDir::cleanPath(liste->Path());
        int weiter = -1;
        qsizetype laenge = -1;
        for (int i = 0; i < liste->ListCount(); ++i) {
            const QString p = QDir::cleanPath(liste->List(i));
            const bool aufDemWeg = p == ziel || p == QLatin1String("/") || ziel.startsWith(p + u'/');
            if (!aufDemWeg || p == jetzt) continue;
            // Deeper than where the list stands when it leads on, else the
            // nearest common folder above it.
            const bool tiefer = jetzt == QLatin1String("/") || p.startsWith(jetzt + u'/');
            if ((tiefer && p.size() > laenge) || (!tiefer && laenge < 0)) {
                weiter = i;
                laenge = tiefer ? p.size() : laenge;
            }
        }
        ASSERT_GE(weiter, 0) << "no way from " << jetzt.toStdString() << " to " << ziel.toStdString();
        QListWidgetItem* e = liste->item(weiter);
        liste->scrollToItem(e);
        QTest::mouseDClick(liste->viewport(), Qt::LeftButton, Qt::NoModifier, liste->visualItemRect(e).center());
        ui::DoEvents();
    }
    ASSERT_EQ(QDir::cleanPath(liste->Path()), ziel);
}

struct Fremdzeile {
    const char* beleg;
    int monat, tag;
    const char *text, *ausgang, *gegen, *betrag;
    bool ausgabe;
    const char* ust;
    double satz;
};

}  // namespace

void Abnahme::fremddaten() {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A sale at 19 %, office supplies with input VAT, cash paid into the
    // bank (a minus: money out of the till).
    const Fremdzeile zeilen[] = {
        {"F1", 5, 15, "Verkauf Wochenmarkt", "1000", "8400", "238,00", false, "1776", 19},
        {"F2", 5, 16, "Bürobedarf Markt", "1000", "4930", "59,50", true, "1576", 19},
        {"F3", 5, 18, "Einzahlung Bank", "1000", "1200", "-300,00", true, "", 0},
    };
    const QString ordner = QDir(programm.ordner.path()).filePath(QStringLiteral("Tabellen"));
    ASSERT_TRUE(QDir().mkpath(ordner));
    {
        QFile f(QDir(ordner).filePath(QStringLiteral("Marktbuchungen.txt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text = "Belegdatum;Belegnummer;Buchungstext;Ausgangskonto;Gegenkonto;Brutto\r\n";
        for (const Fremdzeile& z : zeilen)
            text += QStringLiteral("%1.%2.%3;%4;%5;%6;%7;%8\r\n")
                        .arg(z.tag, 2, 10, QChar(u'0'))
                        .arg(z.monat, 2, 10, QChar(u'0'))
                        .arg(jahr)
                        .arg(QString::fromUtf8(z.beleg), QString::fromUtf8(z.text), QString::fromUtf8(z.ausgang),
                             QString::fromUtf8(z.gegen), QString::fromUtf8(z.betrag))
                        .toUtf8();
        f.write(text);
    }
    const long vorher = anzahl(QStringLiteral("SELECT Max(LfdNr) FROM Journal"));
    {
        ui::AntwortSkript antworten;
        for (int i = 0; i < 4; ++i) antworten.msgBox(ui::vbYes);
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<ImportFremddaten*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            ASSERT_NO_FATAL_FAILURE(ordnerOeffnen(f->Dir1, ordner));
            QList<QListWidgetItem*> datei = f->File1->findItems(QStringLiteral("Marktbuchungen.txt"), Qt::MatchFixedString);
            ASSERT_EQ(datei.size(), 1) << "the file in the list";
            QTest::mouseClick(f->File1->viewport(), Qt::LeftButton, Qt::NoModifier, f->File1->visualItemRect(datei[0]).center());
            ui::DoEvents();
            // The target on the second tab.
            QTabBar* reiter = f->C1Tab1->leiste();
            QTest::mouseClick(reiter, Qt::LeftButton, Qt::NoModifier, reiter->tabRect(1).center());
            ui::DoEvents();
            const int journal = f->Combo1[2]->findText(QStringLiteral("Journal"));
            ASSERT_GE(journal, 0);
            ASSERT_NO_FATAL_FAILURE(auswaehlen(f->Combo1[2], journal));
            // The first line names the journal's fields: each is assigned by its name.
            ASSERT_EQ(f->List1[2]->count(), 6);
            klicken(f->Command1[1]);
            klicken(f->Command1[0]);
        }});
        befehl(QStringLiteral("ImportFremddaten"));
        for (const auto& g : antworten.meldungen()) std::cout << "[ Import   ] " << g.prompt.toStdString() << std::endl;
    }
    // Each row a whole booking: net and VAT as the mask splits a gross amount.
    for (const Fremdzeile& z : zeilen) {
        SCOPED_TRACE(z.beleg);
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT * FROM Journal WHERE Belegnummer = '%1' AND LfdNr > %2").arg(QString::fromUtf8(z.beleg)).arg(vorher),
            dao::dbOpenSnapshot);
        ASSERT_FALSE(rs.Eof()) << "imported";
        GetippteBuchung b;
        b.datum = QDate(jahr, z.monat, z.tag);
        b.ausgabe = z.ausgabe;
        b.ausgang = QString::fromUtf8(z.ausgang);
        b.gegen = QString::fromUtf8(z.gegen);
        b.ust = QString::fromUtf8(z.ust);
        QString betrag = QString::fromUtf8(z.betrag);
        b.brutto = vb::CCur(vb::Variant(betrag.remove(u'-')));
        const double brutto = vb::CDbl(vb::Variant(b.brutto));
        b.netto = vb::CCur(vb::Variant(std::round(brutto / (1 + z.satz / 100.0) * 100.0) / 100.0));
        b.steuer = b.brutto - b.netto;
        EXPECT_EQ(vb::CBool(rs.Wert(QStringLiteral("EA"))), b.ausgabe);
        EXPECT_EQ(vb::CCur(rs.Wert(QStringLiteral("Brutto"))), b.brutto);
        EXPECT_EQ(vb::CCur(rs.Wert(QStringLiteral("Netto"))), b.netto);
        EXPECT_EQ(vb::CCur(rs.Wert(QStringLiteral("UStBetrag"))), b.steuer);
        const vb::Variant ust = rs.Wert(QStringLiteral("UStKonto"));
        EXPECT_EQ(ust.istNull() ? QString() : vb::CStr(ust).trimmed(), b.ust);
        gebucht.push_back(b);
        gebuchtNr.push_back(vb::CLng(rs.Wert(QStringLiteral("LfdNr"))));
    }
}
