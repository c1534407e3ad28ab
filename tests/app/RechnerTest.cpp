// The calculator: its arithmetic, the key filter, the framing on Enter, the
// shown amount and the take-over into the calling field.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "AppUmgebung.h"
#include "app/Rechenausdruck.h"
#include "app/Rechner.h"
#include "core/Mandant.h"

namespace {

// Ten-thousandths, so that a mismatch shows both numbers.
constexpr int64_t roh(double betrag) { return static_cast<int64_t>(betrag * 10000.0 + (betrag < 0 ? -0.5 : 0.5)); }

// One expression with its expected outcome. For a refused expression the number is not read: the
// test itself demands a value of 0 and a message.
struct Rechnung {
    const char* ausdruck;
    int fehler;
    int64_t zehntausendstel;  // for RechnungOk
};

// Values are whole ten-thousandths, so 2/3 is expected as 6667. Half to even shows in 1/20000,
// which is 0.5 ten-thousandths and becomes 0, and in 3/20000, which is 1.5 and becomes 2. 1/3*3
// must give exactly 1; an intermediate rounded to 0.3333 would end at 0.9999. The 20-digit
// divisors do not fit into 64 bits. The largest amount is INT64_MAX ten-thousandths, and one more
// overflows.
const Rechnung rechnungen[] = {
    // precedence, associativity and brackets
    {"2+3*4", RechnungOk, roh(14)},
    {"(2+3)*4", RechnungOk, roh(20)},
    {"7-2-1", RechnungOk, roh(4)},
    {"8/4/2", RechnungOk, roh(1)},
    {"2*(3+(4-1))/3", RechnungOk, roh(4)},
    // signs
    {"-(2+3)", RechnungOk, roh(-5)},
    {"2*-3", RechnungOk, roh(-6)},
    {"--4", RechnungOk, roh(4)},
    {"+5-+2", RechnungOk, roh(3)},
    // decimal comma or point, leading and trailing separators
    {"12,5*2", RechnungOk, roh(25)},
    {"12.5*2", RechnungOk, roh(25)},
    {",5+.25", RechnungOk, roh(0.75)},
    {"3.*2", RechnungOk, roh(6)},
    {"1,2500000000000000000000000000000000000000000", RechnungOk, roh(1.25)},
    // exact arithmetic: no binary drift, no rounding of intermediates
    {"0,1+0,2-0,3", RechnungOk, 0},
    {"1/3*3", RechnungOk, roh(1)},
    {"2/3", RechnungOk, roh(0.6667)},
    {"1/99999999999999999989*99999999999999999989", RechnungOk, roh(1)},
    {"1/3+1/99999999999999999989/99999999999999989", RechnungOk, roh(0.3333)},
    // rounding of the result to four decimals, half to even
    {"1/20000", RechnungOk, 0},
    {"3/20000", RechnungOk, 2},
    {"-3/20000", RechnungOk, -2},
    {"0,00016", RechnungOk, 2},
    // blanks, line breaks and a closing "="
    {" ( 2+3 )\n*4 ", RechnungOk, roh(20)},
    {"((2+3)\r\n*4)\r\n", RechnungOk, roh(20)},
    {"2+3=", RechnungOk, roh(5)},
    {"2+3 = \n", RechnungOk, roh(5)},
    // the range of an amount
    {"922337203685477,5807", RechnungOk, INT64_MAX},
    {"-922337203685477,5808", RechnungOk, INT64_MIN},
    {"922337203685477,5808", RechnungUeberlauf, 0},
    {"99999999999999999999*99999999999999999999", RechnungUeberlauf, 0},
    {"999999999999999999999999999999999999999999", RechnungUeberlauf, 0},
    // refusals
    {"", RechnungLeer, 0},
    {" \n ", RechnungLeer, 0},
    {"=", RechnungLeer, 0},
    {"2+", RechnungUnvollstaendig, 0},
    {"(2+3)\n*", RechnungUnvollstaendig, 0},
    {"2*(3+4", RechnungKlammern, 0},
    {"2+3)", RechnungKlammern, 0},
    {"5/0", RechnungDivisionNull, 0},
    {"5/(2-2)", RechnungDivisionNull, 0},
    {"5/0,000", RechnungDivisionNull, 0},
    {"2a", RechnungZeichen, 0},
    {"1e5", RechnungZeichen, 0},
    {"2^3", RechnungZeichen, 0},
    {"2 3", RechnungFehlerhaft, 0},
    {"()", RechnungFehlerhaft, 0},
    {"2(3)", RechnungFehlerhaft, 0},
    {"1.2.3", RechnungFehlerhaft, 0},
    {"1,2,3", RechnungFehlerhaft, 0},
    {".", RechnungFehlerhaft, 0},
    {"2=3", RechnungFehlerhaft, 0},
    {"2+3==", RechnungFehlerhaft, 0},
    {"*2", RechnungFehlerhaft, 0},
};

TEST(Rechenausdruck, ErgebnisseUndAblehnungen) {
    for (const Rechnung& r : rechnungen) {
        const Rechenergebnis e = AusdruckBerechnen(QString::fromUtf8(r.ausdruck));
        EXPECT_EQ(e.Fehler, r.fehler) << r.ausdruck << ": " << e.Meldung.toStdString();
        if (r.fehler == RechnungOk) {
            EXPECT_EQ(e.Wert.roh(), r.zehntausendstel) << r.ausdruck;
            EXPECT_TRUE(e.Meldung.isEmpty()) << r.ausdruck;
        } else {
            EXPECT_EQ(e.Wert.roh(), 0) << r.ausdruck;
            EXPECT_FALSE(e.Meldung.isEmpty()) << r.ausdruck;
        }
    }
    EXPECT_EQ(AusdruckBerechnen(QStringLiteral("5/0")).Meldung, QStringLiteral("Durch Null kann nicht geteilt werden."));
    // The message names the offending character, here the "x" of "2+x".
    EXPECT_EQ(AusdruckBerechnen(QStringLiteral("2+x")).Meldung,
              QStringLiteral("Das Zeichen „x“ gehört nicht in eine Rechnung."));
}

TEST(Rechenausdruck, TiefeVerschachtelungWirdAbgelehntStattDenStapelZuSprengen) {
    // Brackets and chains of signs are two separate ways to nest, so both are tried at a depth of
    // 5000. The 100 brackets further down must still calculate, which puts the permitted limit
    // somewhere between the two.
    for (const QString& kette : {QString(5000, u'(') + u'1' + QString(5000, u')'), QString(5000, u'-') + u'1'}) {
        EXPECT_EQ(AusdruckBerechnen(kette).Fehler, RechnungZuTief);
    }
    const QString flach = QString(100, u'(') + u'7' + QString(100, u')');
    EXPECT_EQ(AusdruckBerechnen(flach).Wert.roh(), roh(7));
}

// The window with the caller's field beside it; amounts with two decimals.
struct RechnerFenster {
    Programmordner programm;
    // Initialised before the constructor body sets the test's format, so it holds the value that
    // the destructor puts back. The client state is shared by the whole process, and later tests
    // would otherwise inherit the format.
    QString formatVorher = AktiverMandant().Zahlenformate[0];
    QWidget aufrufer;
    // Owned by its parent widget. The calculator is declared after both and so destroyed first,
    // which keeps its target field alive for as long as it exists.
    QLineEdit* feld = new QLineEdit(&aufrufer);
    Rechner r;

    // With uebernahme false the take-over button, commask[1], is disabled.
    explicit RechnerFenster(bool uebernahme = true) {
        AktiverMandant().Zahlenformate[0] = QStringLiteral("###,###,##0.00");
        r.Übernahme(uebernahme);
        r.Zielfeld(feld);
        r.show();
        r.Text1->setFocus();
    }
    ~RechnerFenster() { AktiverMandant().Zahlenformate[0] = formatVorher; }
    // Real key events are needed here, because the filter works on keystrokes; text set directly
    // would bypass it.
    void tippen(const char* text) { QTest::keyClicks(r.Text1, QString::fromUtf8(text)); }
    void enter() { QTest::keyClick(r.Text1, Qt::Key_Return); }
    QString ausdruck() const { return r.Text1->toPlainText(); }
    QString anzeige() const { return r.Mh3dLabel1->text(); }
};

TEST(Rechner, TastenfilterUndAnzeigeNachJederTaste) {
    struct Fall {
        const char* getippt;
        const char* ausdruck;
        const char* anzeige;
    };
    // A typed comma arrives as a point, while letters, blanks and other signs are dropped:
    // "2a+b3x" leaves "2+3". The shown amount is rounded half away from zero, so -7.125 appears as
    // -7,13, whereas the result itself is rounded half to even at four decimals.
    const Fall faelle[] = {
        {"12,5*2", "12.5*2", "25,00"},
        {"2a+b3x", "2+3", "5,00"},
        {"1000*1000,5", "1000*1000.5", "1.000.500,00"},
        {"10/4=", "10/4=", "2,50"},
        {"-7,125", "-7.125", "-7,13"},
        {"2 + 3;:!§$%&?", "2+3", "5,00"},
    };
    for (const Fall& f : faelle) {
        RechnerFenster w;
        w.tippen(f.getippt);
        EXPECT_EQ(w.ausdruck(), QString::fromUtf8(f.ausdruck)) << f.getippt;
        EXPECT_EQ(w.anzeige(), QString::fromUtf8(f.anzeige)) << f.getippt;
    }
}

TEST(Rechner, UngueltigeRechnungLaesstDasLetzteErgebnisStehen) {
    RechnerFenster w;
    w.tippen("2+3");
    EXPECT_EQ(w.anzeige(), QStringLiteral("5,00"));
    // The pieces add up, to "2+3*", "2+3*(" and "2+3*(/0". None of these is a complete
    // calculation, so the 5,00 of "2+3" stays on show.
    for (const char* weiter : {"*", "(", "/0"}) {
        w.tippen(weiter);
        EXPECT_EQ(w.anzeige(), QStringLiteral("5,00")) << w.ausdruck().toStdString();
    }
    // Two backspaces take away "/0"; with "2)" the text becomes "2+3*(2)", which is 8.
    QTest::keyClick(w.r.Text1, Qt::Key_Backspace);
    QTest::keyClick(w.r.Text1, Qt::Key_Backspace);
    EXPECT_EQ(w.ausdruck(), QStringLiteral("2+3*("));
    w.tippen("2)");
    EXPECT_EQ(w.anzeige(), QStringLiteral("8,00"));
}

// Enter puts the calculation so far in brackets, so that what follows applies to its result:
// "2+3", Enter, "*4" gives (2+3)*4 = 20, not 2+3*4 = 14.
TEST(Rechner, EnterKlammertDieRechnungUndZweitesEnterGehtZumKnopf) {
    for (const bool uebernahme : {true, false}) {
        RechnerFenster w(uebernahme);
        w.tippen("2+3");
        w.enter();
        EXPECT_EQ(w.ausdruck(), QStringLiteral("(2+3)\n"));
        w.tippen("*4");
        EXPECT_EQ(w.anzeige(), QStringLiteral("20,00"));
        w.enter();
        EXPECT_EQ(w.ausdruck(), QStringLiteral("((2+3)\n*4)\n"));
        EXPECT_EQ(w.anzeige(), QStringLiteral("20,00"));
        // Nothing was typed since the last Enter, so this one moves the focus: to the take-over
        // button where that is allowed, otherwise to commask[0].
        w.enter();
        EXPECT_EQ(w.ausdruck(), QStringLiteral("((2+3)\n*4)\n")) << "the second Enter is not typed";
        EXPECT_EQ(w.r.commask[1]->isEnabled(), uebernahme);
        EXPECT_EQ(w.r.focusWidget(), w.r.commask[uebernahme ? 1 : 0]);
    }
}

TEST(Rechner, SchliessendeKlammerUndLeereRechnungWerdenNichtGeklammert) {
    struct Fall {
        const char* getippt;
        const char* danach;
    };
    // A calculation already in brackets gets only the line break. Empty input gets no brackets
    // either, since "()" would be refused as faulty. Typed blanks are dropped by the key filter,
    // so "  " counts as empty and " 4*5 " is framed as "(4*5)".
    const Fall faelle[] = {
        {"(2+3)", "(2+3)\n"},
        {"  ", "\n"},
        {"", "\n"},
        {" 4*5 ", "(4*5)\n"},
    };
    for (const Fall& f : faelle) {
        RechnerFenster w;
        w.tippen(f.getippt);
        w.enter();
        EXPECT_EQ(w.ausdruck(), QString::fromUtf8(f.danach)) << '"' << f.getippt << '"';
    }
}

TEST(Rechner, NeuLeertRechnungUndAnzeige) {
    RechnerFenster w;
    w.tippen("6*7");
    ASSERT_EQ(w.anzeige(), QStringLiteral("42,00"));
    // commask[2] starts afresh and leaves the window open, unlike the take-over and cancel
    // buttons, which close it.
    w.r.commask[2]->click();
    EXPECT_TRUE(w.ausdruck().isEmpty());
    EXPECT_TRUE(w.anzeige().isEmpty());
    EXPECT_EQ(w.r.focusWidget(), w.r.Text1);
    EXPECT_TRUE(w.r.isVisible());
}

TEST(Rechner, UebernehmenSetztDasErgebnisInsFeldOhneZwischenablage) {
    RechnerFenster w;
    // A known text in the clipboard would reveal a take-over that goes by copy and paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("Inhalt des Benutzers"));
    w.feld->setText(QStringLiteral("Betrag:  EUR"));
    // Position 8 lies between the two blanks, so the amount has to be inserted at the cursor with
    // the text on both sides kept.
    w.feld->setCursorPosition(8);
    w.tippen("1234,5*2");
    w.r.commask[1]->click();
    EXPECT_FALSE(w.r.isVisible());
    EXPECT_EQ(w.r.result(), QDialog::Accepted);
    EXPECT_EQ(w.feld->text(), QStringLiteral("Betrag: 2.469,00 EUR"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Inhalt des Benutzers"));
}

TEST(Rechner, AbbruchUndEscapeLassenDasFeldUnveraendert) {
    for (const bool escape : {true, false}) {
        RechnerFenster w;
        w.feld->setText(QStringLiteral("alt"));
        w.tippen("2*3");
        if (escape) {
            // The key goes to the input field, which has the focus, and must still close the
            // dialog from there.
            QTest::keyClick(w.r.Text1, Qt::Key_Escape);
        } else {
            w.r.commask[0]->click();
        }
        EXPECT_FALSE(w.r.isVisible());
        EXPECT_EQ(w.r.result(), QDialog::Rejected);
        EXPECT_EQ(w.feld->text(), QStringLiteral("alt"));
    }
}

TEST(Rechner, UebernehmenOhneErgebnisSetztNichts) {
    RechnerFenster w;
    w.feld->setText(QStringLiteral("alt"));
    w.tippen("2*3");
    w.r.commask[2]->click();
    // Clearing has also discarded the 6 of "2*3", so there is nothing to take over and the field
    // keeps its text.
    w.r.commask[1]->click();
    EXPECT_EQ(w.feld->text(), QStringLiteral("alt"));
}

TEST(Rechner, RechnerZeigenArbeitetFuerDasFeldImFokus) {
    Programmordner programm;
    const QString formatVorher = AktiverMandant().Zahlenformate[0];
    AktiverMandant().Zahlenformate[0] = QStringLiteral("###,###,##0.00");
    QWidget fenster;
    auto* layout = new QVBoxLayout(&fenster);
    // The second field shows that the focus picks the target: it must still be empty at the end.
    auto* anderes = new QLineEdit(&fenster);
    auto* feld = new QLineEdit(&fenster);
    layout->addWidget(anderes);
    layout->addWidget(feld);
    fenster.show();
    fenster.activateWindow();
    // Without an active window QApplication reports no focus widget, and the calculator would have
    // no field to work for.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fenster));
    feld->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), feld);

    bool gesehen = false;
    // RechnerZeigen returns only after its dialog has closed, so the input is queued beforehand
    // and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* r = qobject_cast<Rechner*>(QApplication::activeModalWidget());
        if (!r) {
            // Some other modal window is closed so that the call can return; gesehen then stays
            // false and the test fails instead of hanging.
            QApplication::activeModalWidget()->close();
            return;
        }
        gesehen = true;
        EXPECT_TRUE(r->commask[1]->isEnabled());
        QTest::keyClicks(r->Text1, QStringLiteral("19*3"));
        r->commask[1]->click();
    });
    RechnerZeigen(true);
    AktiverMandant().Zahlenformate[0] = formatVorher;
    EXPECT_TRUE(gesehen);
    EXPECT_EQ(feld->text(), QStringLiteral("57,00"));
    EXPECT_TRUE(anderes->text().isEmpty());
}

}  // namespace
