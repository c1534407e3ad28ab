// The help pages of the user administration and the login: F1 in each window
// opens the section of its context number, which must be about that window.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

namespace {

QString seite(const char* name) {
    QFile f(QStringLiteral(TALDRIN_SOURCE_DIR "/app/Hilfe/") + QString::fromUtf8(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(Hilfeseiten, KontexteDerBenutzerfensterTragenIhrenTitel) {
    const QString optionen = seite("optionen.html");
    ASSERT_FALSE(optionen.isEmpty());
    // The login passes 494, the password prompt 870, the user window 860.
    const struct {
        int kontext;
        const char* titel;
    } faelle[] = {{860, "Benutzerverwaltung"}, {494, "Benutzeranmeldung"}, {870, "Passwort-Eingabe"}};
    for (const auto& f : faelle) {
        const QRegularExpression abschnitt(QStringLiteral("<section id=\"kontext-%1\">\\s*<h2>([^<]*)</h2>").arg(f.kontext));
        const QRegularExpressionMatch m = abschnitt.match(optionen);
        ASSERT_TRUE(m.hasMatch()) << f.kontext;
        EXPECT_EQ(m.captured(1).toStdString(), f.titel) << f.kontext;
    }
    // The keyword index leads to the same sections.
    const QString stichwort = seite("stichwort.html");
    EXPECT_TRUE(stichwort.contains(QStringLiteral("<a href=\"optionen.html#kontext-494\">Anmeldung</a>")));
    EXPECT_TRUE(stichwort.contains(QStringLiteral("<a href=\"optionen.html#kontext-870\">Passwort</a>")));
}

}  // namespace
