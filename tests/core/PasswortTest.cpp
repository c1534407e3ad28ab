/*
 * Tests how passwords are scrambled, hashed and checked, and how user records with their rights
 * are stored, loaded and used at login. The Verschluesseln tests need no database. The Passwoerter
 * tests open a Mandant in a test directory, write raw records through memo() and read the stored
 * columns back through wert(). Several of them follow a change of form: an old scrambled password
 * is accepted and then stands in the database as a hash. The hash cost, the program directory and
 * the active Mandant are shared state that the tests set themselves.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <sodium.h>

#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/vb/Cp1252.h"

namespace {

using vb::Variant;

// Cheap hashes in tests; the cost does not change what is checked.
struct GeringerAufwand {
    // The cost is shared by all hashing, so an object holds the setting: its destructor also runs
    // when an ASSERT leaves the test early. It sets the interactive cost, not the one found
    // before.
    GeringerAufwand() { PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN); }
    ~GeringerAufwand() { PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE); }
};

// What an older version stored: the scrambled text with the key "wofam".
QString altVerschluesselt(const QString& klar) {
    const QByteArray k("wofam");
    QByteArray b = vb::Cp1252Kodieren(klar);
    // XOR on the code page bytes, so the length stays and a second pass gives the text back. In
    // "abF" the F (0x46) meets the f of the key (0x66) and becomes 0x20, a blank.
    for (qsizetype i = 0; i < b.size(); ++i) b[i] = char(b[i] ^ k[i % 5]);
    return vb::Cp1252Dekodieren(b);
}

// Compares the function with the copy above and with itself run twice. The euro sign is one byte
// in the code page but three in UTF-8, and the length must still stay the same.
TEST(Verschluesseln, AlterScrambler) {
    const QString texte[] = {"", "a", "geheim", "aaaaa", QString::fromUtf8("Müller € 12"), " x "};
    for (const QString& t : texte) {
        EXPECT_EQ(TextVerschluesseln(TextVerschluesseln(t)), t) << t.toStdString();
        EXPECT_EQ(TextVerschluesseln(t), altVerschluesselt(t)) << t.toStdString();
        EXPECT_EQ(TextVerschluesseln(t).size(), t.size());
    }
    // Five equal letters meet five different key letters and give five different characters. The
    // key itself scrambles to five zero characters, which must not end the string.
    const QString fuenf = TextVerschluesseln("aaaaa");
    EXPECT_EQ(QSet<QChar>(fuenf.begin(), fuenf.end()).size(), 5);
    EXPECT_EQ(TextVerschluesseln("wofam"), QString(5, QChar(0)));
    // A character outside the code page counts as "?".
    EXPECT_EQ(TextVerschluesseln(QString::fromUtf8("ł")), TextVerschluesseln("?"));
}

// Another key from the INI file; one that is not five lower-case letters is ignored.
TEST(Verschluesseln, SchluesselAusIni) {
    QTemporaryDir dir;
    const QString vorher = Programmverzeichnis;
    Programmverzeichnis = dir.path() + '/';
    struct Fall { const char* ini; const char* schluessel; };
    // The case without an INI entry has to come first, since the later ones write the key. "Qwert"
    // fails for its capital and "abc" for its length, so both fall back to "wofam".
    const Fall faelle[] = {{nullptr, "wofam"}, {"qwert", "qwert"}, {"Qwert", "wofam"}, {"abc", "wofam"}};
    for (const Fall& f : faelle) {
        if (f.ini) {
            ASSERT_TRUE(IniSchreiben({}, "AlleMandanten", "Passwortschluessel", Variant(f.ini)));
        }
        EXPECT_EQ(Verschluesselungsschluessel().toStdString(), f.schluessel);
    }
    Programmverzeichnis = vorher;
}

TEST(Verschluesseln, Hashes) {
    GeringerAufwand aufwand;
    const QString lang = QString::fromUtf8("ein längeres Passwort mit € und Blanks  ");
    const QString hash = PasswortHashBilden(lang);
    EXPECT_TRUE(hash.startsWith("$argon2id$")) << hash.toStdString();
    EXPECT_TRUE(IstPasswortHash(hash));
    EXPECT_NE(PasswortHashBilden(lang), hash);  // salted
    EXPECT_EQ(PasswortHashBilden(""), "");

    struct Fall { QString gespeichert; QString eingabe; bool richtig; bool neu; };
    // A hash demands the whole entry: without the two trailing blanks, or cut to five characters,
    // it fails. For old values five characters count: "kurz5 und mehr" shortens to "kurz5" and
    // matches, "kurz und mehr" to "kurz" plus a blank and does not.
    const Fall faelle[] = {
        {hash, lang, true, false},
        {hash, lang.trimmed(), false, false},
        {hash, lang.left(5), false, false},
        {hash, "", false, false},
        {"", "", true, false},
        {"", "x", false, false},
        {altVerschluesselt("abc"), "abc", true, true},
        {altVerschluesselt("abc"), "abd", false, false},
        {altVerschluesselt("abc"), "", false, false},
        {altVerschluesselt("abF"), "abF", true, true},             // scrambles to a trailing blank
        {altVerschluesselt("kurz5"), "kurz5 und mehr", true, true},  // the old prompts took five characters
        {altVerschluesselt("kurz"), "kurz und mehr", false, false},
        {"$argon2id$kaputt", "x", false, false},
    };
    for (const Fall& f : faelle) {
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails, also after a wrong entry.
        bool neu = !f.neu;
        EXPECT_EQ(PasswortPruefen(f.gespeichert, f.eingabe, &neu), f.richtig) << f.eingabe.toStdString();
        EXPECT_EQ(neu, f.neu) << f.eingabe.toStdString();
    }
    EXPECT_TRUE(altVerschluesselt("abF").endsWith(' '));

    // A hash of lower cost than the current one is renewed after a right entry.
    PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_MIN + 1, crypto_pwhash_MEMLIMIT_MIN);
    // The hash was made at the minimum cost, so one more operation already makes it out of date.
    bool neu = false;
    EXPECT_TRUE(PasswortPruefen(hash, lang, &neu));
    EXPECT_TRUE(neu);
}

// Fixture with an opened Mandant and cheap hashes. Records go in as raw text, so the tests can use
// old forms such as scrambled passwords and short rights lists.
class Passwoerter : public ::testing::Test {
protected:
    GeringerAufwand aufwand;
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;

    void SetUp() override {
        ASSERT_TRUE(daten.mandantAnlegen(1, 2024));
        ASSERT_TRUE(daten.mandantOeffnen(1));
    }
    QString wert(const QString& schluessel, bool memo = false) {
        // Reads the column directly, past the password functions. A missing row and a null give
        // different marks, so neither can pass for an empty text.
        dao::Anweisung a(AktiverMandant().MandantDatenbank,
                         memo ? "SELECT Memowert FROM Einstellungen WHERE Einstellung = ?"
                              : "SELECT Wert FROM Einstellungen WHERE Einstellung = ?");
        a.Binden(1, Variant(schluessel));
        if (!a.Schritt()) return "<fehlt>";
        const Variant v = a.Spalte(0);
        return v.istNull() ? "<null>" : v.textWert();
    }
    void memo(int16_t nummer, const QString& name, const QString& inhalt) {
        // One row holds a user: the scrambled name in Wert and, with the last argument true, the
        // rights and the password in Memowert.
        ASSERT_TRUE(EinstellungSchreiben(BenutzerSchluessel(nummer), altVerschluesselt(name)));
        ASSERT_TRUE(EinstellungSchreiben(BenutzerSchluessel(nummer), inhalt, true));
    }
};

TEST_F(Passwoerter, OptionsPasswort) {
    EXPECT_EQ(OptionsPasswortSchluessel(2).toStdString(), "VGStatus2:");
    EXPECT_FALSE(OptionsPasswortVorhanden(1));
    EXPECT_TRUE(OptionsPasswortPruefen(1, ""));
    EXPECT_FALSE(OptionsPasswortPruefen(1, "x"));

    // An old value with a trailing blank: accepted once, then a hash.
    ASSERT_TRUE(EinstellungSchreiben("VGStatus1:", altVerschluesselt("abF")));
    EXPECT_TRUE(OptionsPasswortVorhanden(1));
    EXPECT_FALSE(OptionsPasswortPruefen(1, "abf"));
    // A failed try leaves the old value in place. The right entry below replaces it, and the check
    // after that runs against the hash.
    EXPECT_TRUE(wert("VGStatus1:") == altVerschluesselt("abF"));
    EXPECT_TRUE(OptionsPasswortPruefen(1, "abF"));
    EXPECT_TRUE(IstPasswortHash(wert("VGStatus1:")));
    EXPECT_TRUE(OptionsPasswortPruefen(1, "abF"));
    EXPECT_FALSE(OptionsPasswortPruefen(1, ""));
    EXPECT_FALSE(OptionsPasswortVorhanden(2));

    // New passwords: no length limit, stored as hashes only.
    const QString lang = "ein Passwort von mehr als fuenf Zeichen";
    ASSERT_TRUE(OptionsPasswortSpeichern(2, lang));
    EXPECT_FALSE(wert("VGStatus2:").contains("Passwort"));
    EXPECT_TRUE(OptionsPasswortPruefen(2, lang));
    EXPECT_FALSE(OptionsPasswortPruefen(2, lang.left(5)));
    // Saving an empty password removes it: none counts as present, and the empty entry passes
    // again.
    ASSERT_TRUE(OptionsPasswortSpeichern(2, ""));
    EXPECT_FALSE(OptionsPasswortVorhanden(2));
    EXPECT_TRUE(OptionsPasswortPruefen(2, ""));
}

TEST_F(Passwoerter, RechteLaden) {
    // A record is one character per right, a semicolon and the password. Only "1" grants: "1x01"
    // gives user 6 the rights 0 and 3, and the forty characters of user 5 leave the rights from 40
    // up denied. Blanks alone make user 8 count as not present, although a password follows.
    memo(0, "Chef", QString(40, '0') + ';' + altVerschluesselt("adm"));
    memo(5, "Anna", QString(40, '1') + ';');
    memo(6, "Bert", "1x01");                 // no password part at all
    memo(7, "Leer", "");                     // a record without rights
    memo(8, "Blank", "   ;" + altVerschluesselt("b"));

    struct Fall { int16_t nummer; std::vector<int> gewaehrt; bool vorhanden; };
    std::vector<int> alle, bis40;
    for (int i = 0; i < 99; ++i) alle.push_back(i);
    for (int i = 0; i < 40; ++i) bis40.push_back(i);
    const Fall faelle[] = {
        {0, alle, true},  // the administrator's record grants every right
        {5, bis40, true}, {6, {0, 3}, true}, {7, {}, false}, {8, {}, false},
        {1, {}, false},  // no record
        {22, {}, false}, {-1, {}, false},
    };
    for (const Fall& f : faelle) {
        Rechtetabelle r;
        // Filled with true so that loading has to clear every right that is not granted, also when
        // there is no record.
        r.fill(true);
        BenutzerrechteLaden(f.nummer, r);
        for (int i = 0; i < 99; ++i) {
            const bool erwartet = std::find(f.gewaehrt.begin(), f.gewaehrt.end(), i) != f.gewaehrt.end();
            EXPECT_EQ(r[size_t(i)], erwartet) << "user " << f.nummer << " right " << i;
        }
        EXPECT_EQ(BenutzerVorhanden(f.nummer), f.vorhanden) << f.nummer;
    }
    EXPECT_EQ(BenutzerNameLesen(5).toStdString(), "Anna");
    EXPECT_TRUE(BenutzerPasswortVorhanden(0));
    EXPECT_FALSE(BenutzerPasswortVorhanden(5));
    EXPECT_FALSE(BenutzerPasswortVorhanden(6));
}

TEST_F(Passwoerter, Anmeldung) {
    MandantZustand& m = AktiverMandant();
    const QString rechte = "1011" + QString(95, '0');
    memo(3, "Carla", rechte + ';' + altVerschluesselt("ca F"));  // scrambled form ends in a blank
    memo(4, "Dora", "1;");

    struct Fall { int16_t nummer; const char* passwort; bool angemeldet; };
    // Carla's first right entry replaces her scrambled password, so the order of the last two
    // cases matters. A record without a password admits the empty entry (user 4), a missing record
    // does not (user 1).
    const Fall faelle[] = {
        {0, "", false},        // no administrator record: nobody logs in with all rights
        {0, "wofam", false},
        {1, "", false},        // the guest without a record
        {3, "ca f", false},
        {3, "", false},
        {4, "x", false},
        {4, "", true},         // a user without a password
        {3, "ca F", true},
        {3, "ca F", true},     // again, now against the hash
    };
    for (const Fall& f : faelle) {
        // These marks show what a login touched. A failed one must leave the name and the
        // administrator flag alone; a successful one must set the name and, for a user other than
        // 0, clear the flag.
        m.AktuellerBenutzer = Benutzer{};
        m.AktuellerBenutzer.Name = "vorher";
        m.AdministratorAngemeldet = true;
        EXPECT_EQ(BenutzerAnmelden(f.nummer, f.passwort), f.angemeldet) << f.nummer << " " << f.passwort;
        if (f.angemeldet) {
            EXPECT_EQ(m.AdministratorAngemeldet, f.nummer == 0);
            EXPECT_NE(m.AktuellerBenutzer.Name.toStdString(), "vorher");
        } else {
            EXPECT_EQ(m.AktuellerBenutzer.Name.toStdString(), "vorher") << f.nummer;
            EXPECT_TRUE(m.AdministratorAngemeldet);
        }
    }
    EXPECT_EQ(m.AktuellerBenutzer.Name.toStdString(), "Carla");
    EXPECT_TRUE(m.AktuellerBenutzer.Rechte[0]);
    EXPECT_FALSE(m.AktuellerBenutzer.Rechte[1]);
    EXPECT_TRUE(m.AktuellerBenutzer.Rechte[3]);

    // The old password was replaced by a hash; the rights stayed exactly.
    const QString neu = wert(BenutzerSchluessel(3), true);
    // Replacing the password rewrites the memo text. The 99 rights and the semicolon must come
    // through unchanged, so the hash starts at position 100.
    ASSERT_TRUE(neu.startsWith(rechte + ';')) << neu.toStdString();
    EXPECT_TRUE(IstPasswortHash(neu.mid(rechte.size() + 1)));
    EXPECT_EQ(wert(BenutzerSchluessel(3)), altVerschluesselt("Carla"));
}

TEST_F(Passwoerter, BenutzerSpeichern) {
    Rechtetabelle r{};
    r[2] = r[98] = true;
    ASSERT_TRUE(BenutzerSpeichern(0, "Chef", r, "lang und sicher"));
    const QString memoText = wert(BenutzerSchluessel(0), true);
    // Saving writes all 99 rights: "001" for 0 to 2, 95 zeros for 3 to 97 and a 1 for 98. With the
    // semicolon that makes the 100 characters compared.
    EXPECT_EQ(memoText.left(100).toStdString(), ("001" + QString(95, '0') + "1;").toStdString());
    EXPECT_FALSE(memoText.contains("sicher"));
    EXPECT_TRUE(BenutzerAnmelden(0, "lang und sicher"));
    EXPECT_TRUE(AktiverMandant().AdministratorAngemeldet);
    // The administrator holds every right, whatever its record says.
    Rechtetabelle alle;
    alle.fill(true);
    EXPECT_EQ(AktiverMandant().AktuellerBenutzer.Rechte, alle);
    ASSERT_TRUE(BenutzerSpeichern(3, "Ute", r, ""));
    EXPECT_TRUE(BenutzerAnmelden(3, ""));
    EXPECT_EQ(AktiverMandant().AktuellerBenutzer.Rechte, r);
    // The number 22 is refused on saving, just as loading grants it nothing.
    EXPECT_FALSE(BenutzerSpeichern(22, "x", r, ""));
}

TEST_F(Passwoerter, Rechtepruefung) {
    const std::string meldung =
        "Diese Aktion ist über die Benutzerverwaltung für den angemeldeten Benutzer nicht erlaubt.\r\r"
        "Zur Änderung der Benutzerrechte steht die folgende Funktion zur Verfügung:\r"
        "'Optionen / Allgemeines / Benutzer'.\r"
        "Die Änderung der Benutzerrechte ist nur für einen als Administrator angemeldeten Benutzer möglich.\r\r"
        "Die Anmeldung als Benutzer oder das Wechseln des aktuellen Benutzers erfolgt über\r"
        "'? / Benutzeranmeldung' oder über die Tastenkombination 'Strg+Umschalt+B'.";
    MandantZustand& m = AktiverMandant();
    m.AktuellerBenutzer = Benutzer{};
    m.AktuellerBenutzer.Rechte[3] = true;
    m.AktuellerBenutzer.Rechte[98] = true;
    struct Fall { bool verwaltung; int16_t recht; bool erlaubt; };
    // With user management off any number passes, even 150. With it on only granted rights pass,
    // and 99 and -1, which have no place in the table, are refused like a missing right.
    const Fall faelle[] = {
        {false, 4, true}, {false, 98, true}, {false, 150, true}, {true, 3, true}, {true, 98, true},
        {true, 4, false}, {true, 0, false},  {true, 99, false},  {true, -1, false},
    };
    for (const Fall& f : faelle) {
        m.BenutzerverwaltungAktiv = f.verwaltung;
        // Cleared for each case so that the count belongs to this call: one message for a refusal,
        // none for a permission.
        oberflaeche.meldungen.clear();
        EXPECT_EQ(BenutzerrechtPruefen(f.recht), f.erlaubt) << f.verwaltung << " " << f.recht;
        ASSERT_EQ(oberflaeche.meldungen.size(), f.erlaubt ? 0u : 1u);
        if (!f.erlaubt) {
            EXPECT_EQ(oberflaeche.meldungen[0].text.toStdString(), meldung);
            EXPECT_EQ(oberflaeche.meldungen[0].knoepfe, 0);
        }
    }
    // The last case leaves the flag set, and the state behind AktiverMandant() is not local to
    // this test.
    m.BenutzerverwaltungAktiv = false;
}

}  // namespace
