// The user record as Ulmarit reads and writes it, and the round trip with
// the program's login and rights check.
#include <gtest/gtest.h>

#include <optional>

#include "UlmaritUmgebung.h"
#include "core/Benutzerrechte.h"
#include "users/Benutzerdaten.h"

using namespace ulmtest;
using ulmarit::Benutzerverwaltung;

namespace {

// Joins column 1 of the table row by row into one string. Row p holds right p - 1, so the string
// can be compared directly with the rights part of a record.
QString rechteSpalte(const ui::TabellenArray& t) {
    QString s;
    for (long p = t.LowerBound(1); p <= t.UpperBound(1); ++p) s += vb::CStr(t.Value(p, 1));
    return s;
}

}  // namespace

// Each case goes through three steps: satzSetzen stores a memo, RechteAnzeigen fills the table and
// returns the password part, and Rechtetext builds the rights part again from that table. What is
// written back is thus the normalised form: "2x1;" at 99 rights keeps the 2, turns the x into 0
// and is padded with 96 zeros.
TEST_F(Mandant, SatzLesenUndSchreibenAlsTabelle) {
    const QString hash = kennwort::PasswortHashBilden(QStringLiteral("x"));
    const QString alt = altVerschluesselt(QStringLiteral("abc"));
    struct Fall {
        const char* name;
        int n;
        // Number of rights in force. It sets the length of the rights part: shorter texts are
        // filled with "0", longer ones cut.
        int anzahl;
        std::optional<QString> memo;  // nullopt: no record
        QString gezeigt;              // column 1 as read
        QString passwort;             // the stored password part
        QString geschrieben;          // the rights part written back
    };
    const QString null99(99, u'0'), eins99(99, u'1');
    // 120 characters, so the cut at 99 falls inside the zeros: 60 ones and 39 zeros remain.
    const QString lang = QString(60, u'1') + QString(60, u'0');
    const Fall faelle[] = {
        {"kein Satz, Benutzer 3", 3, 99, std::nullopt, null99, "", null99},
        {"kein Satz, Administrator", 0, 99, std::nullopt, eins99, "", eins99},
        {"leerer Memowert, Administrator", 0, 99, QString(), eins99, "", eins99},
        {"ohne Semikolon", 3, 99, QStringLiteral("1011"), "1011" + QString(95, u'0'), "", "1011" + QString(95, u'0')},
        {"Semikolon und Hash, Administrator", 0, 99, ";" + hash, eins99, hash, eins99},
        {"120 Zeichen bei 99 Rechten", 3, 99, lang + ";", lang.left(99), "", lang.left(99)},
        {"10 Zeichen für Benutzer 3", 3, 99, "1111111111;" + alt, QString(10, u'1') + QString(89, u'0'), alt,
         QString(10, u'1') + QString(89, u'0')},
        {"Rechtezeichen 2", 4, 99, QStringLiteral("2x1;"), "201" + QString(96, u'0'), "", "201" + QString(96, u'0')},
        {"Administrator mit lauter 0", 0, 99, null99 + ";", eins99, "", eins99},
        {"ohne Rechte", 3, 0, QStringLiteral("111;"), "", "", ""},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // The two cases without a memo stand first, before satzSetzen has touched their user in
        // this test. Placed later, they would find the record left by an earlier case.
        if (f.memo) satzSetzen(f.n, QString(), *f.memo);
        ui::TabellenArray t;
        const QString pw = ulmarit::RechteAnzeigen(&rs(), f.n, f.anzahl, 3, t, true);
        EXPECT_EQ(rechteSpalte(t), f.gezeigt);
        EXPECT_EQ(pw, f.passwort);
        EXPECT_EQ(ulmarit::Rechtetext(f.n, f.anzahl, t), f.geschrieben);
        // With 0 rights the table has no row 1 whose name could be read.
        if (f.anzahl > 0) {
            EXPECT_EQ(vb::CStr(t.Value(1, 0)), QStringLiteral("Buchen / Bearbeiten"));
        }
        // The record as core reads it: user 0 always holds every right.
        if (f.memo) {
            // Starts with each right false, so a true one found for user 0 was set by the load.
            Rechtetabelle r{};
            BenutzerrechteLaden(int16_t(f.n), r);
            if (f.n == 0) {
                for (bool b : r) EXPECT_TRUE(b);
            }
        }
        // Users 3 and 0 occur in several cases; overwriting the texts keeps one case's memo from
        // reaching the next.
        satzSetzen(f.n, QString(), QString());
    }
}

// The lists count from 0, so the last of 99 entries is at 98 and the last of 136 at 135.
TEST_F(Mandant, FunktionslistenUndProduktnummern) {
    EXPECT_EQ(ulmarit::Funktionsliste(3).size(), 99);
    EXPECT_EQ(ulmarit::Funktionsliste(4), ulmarit::Funktionsliste(3));
    EXPECT_EQ(ulmarit::Funktionsliste(3).at(98), QStringLiteral("Artikel / Historie"));
    EXPECT_EQ(ulmarit::Funktionsliste(3).at(33), QStringLiteral("Optionen / Allgemeines"));
    EXPECT_EQ(ulmarit::Funktionsliste(1).size(), 136);
    EXPECT_EQ(ulmarit::Funktionsliste(2).size(), 76);
    EXPECT_TRUE(ulmarit::Funktionsliste(1).at(135).startsWith(QStringLiteral("OP / ")));
    EXPECT_TRUE(ulmarit::Funktionsliste(2).at(0).startsWith(QStringLiteral("Datei / ")));
    // The numbers just outside 1 to 4 have no function list. The name column then stays empty, but
    // the rights are still read from the record: "1;" puts "1" in the first row.
    for (int nr : {0, 5}) {
        SCOPED_TRACE(nr);
        EXPECT_TRUE(ulmarit::Funktionsliste(nr).isEmpty());
        ui::TabellenArray t;
        satzSetzen(3, QString(), QStringLiteral("1;"));
        ulmarit::RechteAnzeigen(&rs(), 3, 99, nr, t, true);
        EXPECT_TRUE(t.Value(1, 0).istEmpty());
        EXPECT_EQ(vb::CStr(t.Value(1, 1)), QStringLiteral("1"));
    }
    EXPECT_EQ(ulmarit::Standardname(0), QStringLiteral("Administrator"));
    EXPECT_EQ(ulmarit::Standardname(1), QStringLiteral("Gast"));
    // Numbers 0 and 1 have names of their own, so the number in the name runs one behind: 21 gives
    // "Benutzer 20".
    EXPECT_EQ(ulmarit::Standardname(21), QStringLiteral("Benutzer 20"));
}

// The three names are awkward for anything that trims or stops at a zero: two are so in scrambled
// form, " Lager " in clear text. Each must survive the window, the stored field and the login
// unchanged.
TEST_F(Mandant, NamenWerdenGenauGelesenUndCoreMeldetSieAn) {
    // The scrambled "Wald" begins with a blank, "Sofa" holds a zero character.
    ASSERT_EQ(altVerschluesselt(QStringLiteral("Wald")).at(0), QChar(u' '));
    // A letter that meets the same letter in the key becomes 0, here at positions 1 to 3.
    ASSERT_EQ(altVerschluesselt(QStringLiteral("Sofa")).at(3), QChar(0));
    const QString namen[] = {QStringLiteral("Wald"), QStringLiteral("Sofa"), QStringLiteral(" Lager ")};
    int n = 2;
    for (const QString& name : namen) {
        // Raised before use, so the names go to users 3, 4 and 5.
        ++n;
        oeffnen([&](Benutzerverwaltung* f) {
            f->Combo1->setCurrentIndex(n);
            tippen(f->MskText[1], name);
            // Leaving the field is what stores the name; it happens before the password is typed,
            // so each entry is stored on its own.
            verlassen(f);
            tippen(f->MskText[0], QStringLiteral("pw") + name);
            verlassen(f);
            EXPECT_EQ(f->Combo1->itemText(n), ulmarit::Standardname(n) + QStringLiteral(": ") + name);
            f->MButton1[0]->click();
        });
        // The name is still stored scrambled, not in clear text; only the password part of the
        // memo is hashed.
        EXPECT_EQ(satz(n).first, altVerschluesselt(name));
        EXPECT_EQ(BenutzerNameLesen(int16_t(n)), name);
        EXPECT_TRUE(BenutzerAnmelden(int16_t(n), QStringLiteral("pw") + name));
        EXPECT_EQ(AktiverMandant().AktuellerBenutzer.Name, name);
        // A fresh window has to get the name from the record. The password field shows only the
        // placeholder, as a hash can't be turned back into text.
        oeffnen([&](Benutzerverwaltung* f) {
            f->Combo1->setCurrentIndex(n);
            EXPECT_EQ(f->MskText[1]->text(), name);
            EXPECT_EQ(f->MskText[0]->text(), Benutzerverwaltung::Platzhalter);
            f->reject();
        });
    }
}

// Each part uses its own user (5, 6, 7 and 0), so no part depends on a record another one left.
TEST_F(Mandant, RundreiseMitCore) {
    // Ulmarit writes, core reads.
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(5);
        tippen(f->MskText[1], QStringLiteral("Müller"));
        verlassen(f);
        tippen(f->MskText[0], QStringLiteral("Kähl€ 1"));
        verlassen(f);
        f->Rechte.SetValue(13, 1, vb::Variant(QStringLiteral("1")));  // right 12
        f->MButton1[1]->click();                                       // all allowed
        // Closing with reject does not undo what was stored on leaving the fields or by the
        // button; the checks below read it back.
        f->reject();
    });
    Rechtetabelle r{};
    BenutzerrechteLaden(5, r);
    for (bool b : r) EXPECT_TRUE(b);
    EXPECT_EQ(BenutzerNameLesen(5), QStringLiteral("Müller"));
    // Differs from the password only in the case of the first letter, which must be enough to
    // refuse it.
    EXPECT_FALSE(BenutzerAnmelden(5, QStringLiteral("kähl€ 1")));
    EXPECT_TRUE(BenutzerAnmelden(5, QStringLiteral("Kähl€ 1")));

    // Core writes, Ulmarit reads.
    Rechtetabelle nur12{};
    nur12[12] = true;
    ASSERT_TRUE(BenutzerSpeichern(6, QStringLiteral("Zoë"), nur12, QStringLiteral("abc")));
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(6);
        EXPECT_EQ(f->MskText[1]->text(), QStringLiteral("Zoë"));
        EXPECT_EQ(f->MskText[0]->text(), Benutzerverwaltung::Platzhalter);
        // The grid counts rows from 0, so right 12 is row 12 here, while the Rechte array behind
        // it counts from 1 and has it in row 13.
        EXPECT_EQ(f->TDBGrid1->Zelltext(12, 1), QStringLiteral("Ja"));
        EXPECT_EQ(f->TDBGrid1->Zelltext(11, 1), QStringLiteral("Nein"));
        f->reject();
    });

    // An old record, migrated at the next store, still logs in with its old password.
    satzSetzen(7, altVerschluesselt(QStringLiteral("Alt")), QString(99, u'0') + ';' + altVerschluesselt("ab1"));
    oeffnen([&](Benutzerverwaltung* f) {
        f->Combo1->setCurrentIndex(7);
        // Only the name is changed. Storing it rewrites the whole record, and that is when the old
        // password value is replaced by a hash.
        tippen(f->MskText[1], QStringLiteral("Alter"));
        verlassen(f);
        f->reject();
    });
    const QString memo = satz(7).second;
    ASSERT_TRUE(memo.startsWith(QString(99, u'0') + ';'));
    // The password part begins at 100, after 99 rights and the semicolon.
    EXPECT_TRUE(kennwort::IstPasswortHash(memo.mid(100)));
    EXPECT_TRUE(BenutzerAnmelden(7, QStringLiteral("ab1")));

    // An all-"0" administrator record grants every right.
    satzSetzen(0, QString(), QString(99, u'0') + ';' + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    ASSERT_TRUE(BenutzerAnmelden(0, QStringLiteral("chef")));
    // A login also fills AktuellerBenutzer, so this checks the rights the running program works
    // with, not just the loaded record.
    for (bool b : AktiverMandant().AktuellerBenutzer.Rechte) EXPECT_TRUE(b);
    // Also a bare ";" and hash.
    satzSetzen(0, QString(), ";" + kennwort::PasswortHashBilden(QStringLiteral("chef")));
    ASSERT_TRUE(BenutzerAnmelden(0, QStringLiteral("chef")));
    for (bool b : AktiverMandant().AktuellerBenutzer.Rechte) EXPECT_TRUE(b);
}

// A wrong password, a missing record, a damaged hash and an old value that doesn't match all give
// the same plain false.
TEST_F(Mandant, FalschesPasswortHatEineAntwort) {
    satzSetzen(3, QString(), QString(99, u'1') + ';' + kennwort::PasswortHashBilden(QStringLiteral("gut")));
    satzSetzen(4, QString(), QString(99, u'1') + QStringLiteral(";$argon2id$kaputt"));
    satzSetzen(5, QString(), QString(99, u'1') + ';' + altVerschluesselt(QStringLiteral("alt12")));
    struct Fall {
        const char* name;
        int16_t n;
        const char* eingabe;
    };
    const Fall faelle[] = {
        {"falscher Text", 3, "schlecht"},
        {"Benutzer ohne Satz", 9, "x"},
        {"kaputter Hash", 4, "x"},
        {"falsch gegen alten Wert", 5, "alt13"},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        // A successful login replaces this name, so finding it unchanged shows that the refused
        // one left the current user alone.
        AktiverMandant().AktuellerBenutzer.Name = QStringLiteral("vorher");
        EXPECT_FALSE(BenutzerPasswortPruefen(f.n, QString::fromUtf8(f.eingabe)));
        EXPECT_FALSE(BenutzerAnmelden(f.n, QString::fromUtf8(f.eingabe)));
        EXPECT_EQ(AktiverMandant().AktuellerBenutzer.Name, QStringLiteral("vorher"));
    }
    // The damaged value stays as it was.
    EXPECT_EQ(satz(4).second, QString(99, u'1') + QStringLiteral(";$argon2id$kaputt"));
}
