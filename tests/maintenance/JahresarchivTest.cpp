// The year archive: its content cell by cell, the reductions, the check
// against the copy, a failure at every step, and readers outside the program.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "WartungUmgebung.h"
#include "maintenance/Jahresarchiv.h"
#include "platform/vb/Datum.h"

namespace {

using vb::Variant;

class JahresarchivTest : public WartungTest {
protected:
    void SetUp() override {
        WartungTest::SetUp();
        mandanten({{5, "Fünf"}});
        AktiverMandant().AktuellesBuchungsjahr = 2024;
        zweiKonten();
    }
    void TearDown() override {
        JahresarchivSchritthakenSetzen({});
        WartungTest::TearDown();
    }
    static dao::Database& db() { return AktiverMandant().MandantDatenbank; }
    static void sql(const QString& text) { db().Execute(text, dao::dbFailOnError); }

    // Two accounts; account 1000 opens with 100.00 debit, 30.00 credit and
    // 10.00 debit follow (the account sheet's example), 4000 has a booking
    // against itself on 31 December at 23:00.
    static void zweiKonten() {
        sql(QStringLiteral("DELETE * FROM Konten"));
        sql(QStringLiteral("DELETE * FROM Kontenwerte"));
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1000', 'Kasse', 'B')"));
        sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('4000', 'Erlöse', 'E')"));
        sql(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll, Monat03Soll, Monat03Haben) "
                           "VALUES ('1000', 2024, 100, 10, 30)"));
        sql(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, Monat03Soll, Monat03Haben, Monat12Soll, "
                           "Monat12Haben) VALUES ('4000', 2024, 30, 10, 5, 5)"));
        sql(QStringLiteral("INSERT INTO Kontenwerte (KontoNr, Buchungsjahr, ABSoll) VALUES ('1000', 2023, 55)"));
        buchung(1, QStringLiteral("#03-01-2024#"), QStringLiteral("1"), QStringLiteral("1000"), QStringLiteral("4000"), true, 30,
                QStringLiteral("Null"));
        buchung(2, QStringLiteral("#03-02-2024#"), QStringLiteral("2"), QStringLiteral("1000"), QStringLiteral("4000"), false,
                10, QStringLiteral("7"));
        buchung(3, QStringLiteral("#12-31-2024 23:00:00#"), QStringLiteral("3"), QStringLiteral("4000"),
                QStringLiteral("4000"), false, 5, QStringLiteral("Null"));
        buchung(4, QStringLiteral("#12-31-2023#"), QStringLiteral("4"), QStringLiteral("1000"), QStringLiteral("4000"), false,
                99, QStringLiteral("Null"));
        buchung(5, QStringLiteral("#01-01-2025#"), QStringLiteral("5"), QStringLiteral("1000"), QStringLiteral("4000"), false,
                98, QStringLiteral("Null"));
        // history: two copies of booking 1, one of a deleted booking, one of 2023
        historie(1, 1, QStringLiteral("1"), QStringLiteral("Null"), QStringLiteral("#03-01-2024#"), 31);
        historie(2, 1, QStringLiteral("1"), QStringLiteral("Null"), QStringLiteral("#03-01-2024#"), 32);
        historie(3, 0, QStringLiteral("Null"), QStringLiteral("3"), QStringLiteral("#06-01-2024#"), 33);
        historie(4, 4, QStringLiteral("4"), QStringLiteral("Null"), QStringLiteral("#12-31-2023#"), 34);
        for (const char* k : {"VGStatus1:", "VGStatus2:", "FormZustand", "FormZustandA00", "FormZustandA05"})
            ASSERT_TRUE(EinstellungSchreiben(QString::fromUtf8(k), QStringLiteral("geheim")));
        ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("Beleghoch"), QStringLiteral("1")));
    }
    static void buchung(int lfd, const QString& datum, const QString& beleg, const QString& aus, const QString& gegen, bool ea,
                        int betrag, const QString& kostenstelle) {
        sql(QStringLiteral("INSERT INTO Journal (LfdNr, Belegdatum, Belegnummer, Ausgangskonto, Gegenkonto, EA, Brutto, "
                           "Netto, UStBetrag, Kostenstelle, Buchungstext, Neubuchung) VALUES (%1, %2, '%3', '%4', '%5', %6, "
                           "%7, %7, 0, %8, 'Text %1', False)")
                .arg(lfd)
                .arg(datum, beleg, aus, gegen, ea ? QStringLiteral("True") : QStringLiteral("False"))
                .arg(betrag)
                .arg(kostenstelle));
    }
    static void historie(int nr, int lfd, const QString& lfdText, const QString& loeschung, const QString& datum, int betrag) {
        (void)lfd;
        sql(QStringLiteral("INSERT INTO JournalHistorie (LfdNrHistorie, LfdNr, LfdNrLöschung, Belegdatum, Ausgangskonto, "
                           "Gegenkonto, EA, Brutto, Netto) VALUES (%1, %2, %3, %4, '1000', '4000', False, %5, %5)")
                .arg(nr)
                .arg(lfdText, loeschung, datum)
                .arg(betrag));
    }

    // A table of a file as text rows, each cell by vb::CStr, in the order given.
    static QStringList zeilen(const QString& datei, const QString& abfrage) {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        dao::Database a = ws.OpenDatabase(datei, false, true);
        QStringList z;
        {
            dao::Recordset rs = a.OpenRecordset(abfrage, dao::dbOpenSnapshot);
            while (!rs.Eof()) {
                QStringList zelle;
                for (int i = 0; i < rs.Fields().Count(); ++i) {
                    const Variant v = rs.Wert(i);
                    zelle << (v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v));
                }
                z << zelle.join(u'|');
                rs.MoveNext();
            }
            rs.Close();
        }
        a.Close();
        ws.Close();
        return z;
    }
    static QByteArray hash(const QString& pfad) {
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }
    QStringList archivOrdner() const {
        return QDir(daten->pfad(QStringLiteral("Archiv"))).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    bool erstellen(QString* text = nullptr, bool pruefer = true) {
        QString t;
        const bool ok = JahresarchivErstellen(2024, t, pruefer);
        if (text) *text = t;
        return ok;
    }
};

TEST_F(JahresarchivTest, PfadUndHinweistextInBeidenFormen) {
    const QString pfad = JahresarchivPfad(2024);
    EXPECT_EQ(pfad, daten->pfad(QStringLiteral("Archiv/Jahr2024TLDN005.MDB")));
    QString text;
    ASSERT_TRUE(erstellen(&text, true));
    EXPECT_TRUE(QFile::exists(pfad));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Hinweis zur Betriebsprüfung nach GDPdU:\rDie folgende Datei kopieren Sie")));
    EXPECT_TRUE(text.contains(QStringLiteral("\r\r") + pfad + QStringLiteral("\r\r")));
    EXPECT_TRUE(text.contains(QStringLiteral("(GDPdU-Erläuterungen.PDF - aus dem Ordner von Taldrin)")));
    ASSERT_TRUE(erstellen(&text, false));
    EXPECT_EQ(text, QStringLiteral("Diese Datei nach GDPdU wurde vom Abschluss-Assistent beim Jahreswechsel erstellt:") + pfad);
    EXPECT_EQ(archivOrdner(), QStringList{QStringLiteral("Jahr2024TLDN005.MDB")});
    EXPECT_TRUE(schirm->meldungen.empty());
}

TEST_F(JahresarchivTest, InhaltZelleFuerZelle) {
    MandantZustand& m = AktiverMandant();
    m.ZeitraumBeginn = vb::DateSerial(2024, 3, 1);
    m.ZeitraumEnde = vb::DateSerial(2024, 3, 31);
    ASSERT_TRUE(erstellen());
    EXPECT_EQ(m.ZeitraumBeginn, vb::DateSerial(2024, 3, 1));
    EXPECT_EQ(m.ZeitraumEnde, vb::DateSerial(2024, 3, 31));
    const QString a = JahresarchivPfad(2024);

    // the year's bookings, 31 December at 23:00 among them
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNr FROM Journal ORDER BY LfdNr")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNrHistorie FROM JournalHistorie ORDER BY LfdNrHistorie")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT KontoNr, Buchungsjahr FROM Kontenwerte ORDER BY KontoNr")),
              (QStringList{QStringLiteral("1000|2024"), QStringLiteral("4000|2024")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT MandantNr, Buchungsjahr FROM Mandant")), QStringList{QStringLiteral("5|2024")});
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT Einstellung FROM Einstellungen WHERE Einstellung LIKE 'VGStatus*' OR "
                                       "Einstellung LIKE 'FormZustand*' OR Einstellung = 'Beleghoch'")),
              QStringList{QStringLiteral("Beleghoch")});

    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT * FROM JournalmitSollHabenAufteilung")),
              (QStringList{
                  QStringLiteral("01.03.2024|1|<Null>|1|Text 1|4000|30|1000|30|<Null>|0|0|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>"),
                  QStringLiteral("02.03.2024|2|<Null>|2|Text 2|1000|10|4000|10|<Null>|0|0|<Null>|7|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>"),
                  QStringLiteral("31.12.2024 23:00:00|3|<Null>|3|Text 3|4000|5|4000|5|<Null>|0|0|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>|<Null>")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT * FROM KontenmitKontenwerte")),
              (QStringList{QStringLiteral("1000|Kasse|100|10|30|80"), QStringLiteral("4000|Erlöse|0|35|15|20")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT * FROM KontoblättermitBuchungen")),
              (QStringList{QStringLiteral("1000|Kasse|01.03.2024|1|<Null>|<Null>|<Null>|Text 1|100|0|30|70"),
                           QStringLiteral("1000|Kasse|02.03.2024|2|<Null>|<Null>|7|Text 2|70|10|0|80"),
                           QStringLiteral("4000|Erlöse|01.03.2024|1|<Null>|<Null>|<Null>|Text 1|0|30|0|30"),
                           QStringLiteral("4000|Erlöse|02.03.2024|2|<Null>|<Null>|7|Text 2|30|0|10|20"),
                           QStringLiteral("4000|Erlöse|31.12.2024 23:00:00|3|<Null>|<Null>|<Null>|Text 3|20|5|0|25")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNrHistorie, LfdNr, Brutto FROM JournalHistorieÄnderungen")),
              (QStringList{QStringLiteral("2|1|32"), QStringLiteral("1|1|31")}));
    EXPECT_EQ(zeilen(a, QStringLiteral("SELECT LfdNrHistorie, LfdNrLöschung, Brutto FROM JournalHistorieLöschungen")),
              QStringList{QStringLiteral("3|3|33")});

    // the saved queries, opened through the engine
    dao::Workspace ws = dao::DBEngine::CreateWorkspace();
    dao::Database archiv = ws.OpenDatabase(a, false, true);
    {
        dao::QueryDef qd = archiv.QueryDefs(QStringLiteral("AbfrageEinzelKontoblattmitBuchungen"));
        qd.Parameters(QStringLiteral("Suchkonto")).SetValue(Variant(QStringLiteral("1000")));
        dao::Recordset rs = qd.OpenRecordset();
        QStringList z;
        for (; !rs.Eof(); rs.MoveNext())
            z << vb::CStr(rs.Wert(QStringLiteral("Sollbetrag"))) + u'|' + vb::CStr(rs.Wert(QStringLiteral("Habenbetrag"))) +
                     u'|' + vb::CStr(rs.Wert(QStringLiteral("Gegenkonten")));
        EXPECT_EQ(z, (QStringList{QStringLiteral("0|30|4000"), QStringLiteral("10|0|4000")}));
        rs.Close();
        for (const char* name : {"AbfrageJournalmitSollHabenAufteilung", "AbfrageKontenmitKontenwerte",
                                 "AbfrageJournalHistorieÄnderungen", "AbfrageJournalHistorieLöschungen"}) {
            dao::Recordset r = archiv.OpenRecordset(QString::fromUtf8(name), dao::dbOpenSnapshot);
            r.MoveLast();
            EXPECT_GT(r.RecordCount(), 0) << name;
            r.Close();
        }
    }
    archiv.Close();
    ws.Close();
}

TEST_F(JahresarchivTest, VonPythonAlsSichtenGelesen) {
    ASSERT_TRUE(erstellen());
    const QString skript = QStringLiteral(R"(
import sqlite3, sys
c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)
def rows(q): return c.execute(q).fetchall()
for v in ['AbfrageJournalmitSollHabenAufteilung', 'AbfrageKontenmitKontenwerte', 'AbfrageEinzelKontoblattmitBuchungen',
          'AbfrageJournalHistorieÄnderungen', 'AbfrageJournalHistorieLöschungen']:
    assert c.execute("SELECT type FROM sqlite_master WHERE name = ?", (v,)).fetchone()[0] == 'view', v
    rows('SELECT * FROM "%s"' % v)
cols = 'Belegdatum, Belegnummer, LfdNr, Buchungstext, SollKto, Sollbetrag, HabenKto, Habenbetrag'
assert rows('SELECT %s FROM AbfrageJournalmitSollHabenAufteilung' % cols) == rows('SELECT %s FROM JournalmitSollHabenAufteilung' % cols)
assert rows('SELECT * FROM AbfrageKontenmitKontenwerte') == rows('SELECT * FROM KontenmitKontenwerte')
blatt = rows("SELECT Suchkonto, Belegnummer, Sollbetrag, Habenbetrag FROM AbfrageEinzelKontoblattmitBuchungen")
assert blatt == rows('SELECT AusgabeKontoNr, Beleg, Soll, Haben FROM "KontoblättermitBuchungen"'), blatt
print('gut')
)");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), skript, JahresarchivPfad(2024)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("gut"))
        << p.readAllStandardError().toStdString();
}

TEST_F(JahresarchivTest, FehlerInJedemSchrittLaesstDasAlteArchiv) {
    ASSERT_TRUE(erstellen());
    const QString a = JahresarchivPfad(2024);
    const QByteArray alt = hash(a);
    // a booking more, so that a new archive would differ
    buchung(9, QStringLiteral("#05-05-2024#"), QStringLiteral("9"), QStringLiteral("1000"), QStringLiteral("4000"), false, 1,
            QStringLiteral("Null"));
    MandantSchliessen();
    const QByteArray mandantVorher = hash(daten->mandantPfad(5));
    ASSERT_TRUE(daten->mandantOeffnen(5));
    const QStringList schritte{
        QStringLiteral("Kopie"), QStringLiteral("Journal"), QStringLiteral("JournalHistorie"),
        QStringLiteral("Kontenwerte"), QStringLiteral("Mandant"), QStringLiteral("Einstellungen"),
        QStringLiteral("AbfrageJournalmitSollHabenAufteilung"), QStringLiteral("JournalmitSollHabenAufteilung"),
        QStringLiteral("AbfrageKontenmitKontenwerte"), QStringLiteral("KontenmitKontenwerte"),
        QStringLiteral("AbfrageEinzelKontoblattmitBuchungen"), QStringLiteral("KontoblättermitBuchungen"),
        QStringLiteral("AbfrageJournalHistorieÄnderungen"), QStringLiteral("JournalHistorieÄnderungen"),
        QStringLiteral("AbfrageJournalHistorieLöschungen"), QStringLiteral("JournalHistorieLöschungen"),
        QStringLiteral("Verdichten"), QStringLiteral("Prüfung"), QStringLiteral("Umbenennen")};
    QStringList gesehen;
    JahresarchivSchritthakenSetzen([&](const QString& s) { gesehen << s; });
    ASSERT_TRUE(erstellen());
    EXPECT_EQ(gesehen, schritte);
    const QByteArray neu = hash(a);
    ASSERT_NE(neu, alt);
    for (const QString& fehlschritt : schritte) {
        schirm->meldungen.clear();
        JahresarchivSchritthakenSetzen([&](const QString& s) {
            if (s == fehlschritt) throw vb::Fehler(3026, QStringLiteral("eingespielt"));
        });
        QString text;
        EXPECT_FALSE(erstellen(&text)) << fehlschritt.toStdString();
        EXPECT_EQ(hash(a), neu) << fehlschritt.toStdString();
        EXPECT_EQ(archivOrdner(), QStringList{QStringLiteral("Jahr2024TLDN005.MDB")}) << fehlschritt.toStdString();
        EXPECT_TRUE(text.contains(a));
        ASSERT_EQ(schirm->meldungen.size(), 1u) << fehlschritt.toStdString();
        EXPECT_TRUE(schirm->meldungen[0].text.startsWith(fehlschritt == QLatin1String("Kopie")
                                                             ? QStringLiteral("Fehler beim Umkopieren der Mandanten-Datenbank!")
                                                             : QStringLiteral("Fehler beim Erstellen des Jahresarchivs!")))
            << schirm->meldungen[0].text.toStdString();
        EXPECT_TRUE(schirm->meldungen[0].text.contains(QStringLiteral("Nr: 3026\rBeschreibung: eingespielt")));
        EXPECT_TRUE(AktiverMandant().MandantDatenbank.istOffen());
    }
    JahresarchivSchritthakenSetzen({});
    MandantSchliessen();
    EXPECT_EQ(hash(daten->mandantPfad(5)), mandantVorher);
    ASSERT_TRUE(daten->mandantOeffnen(5));
}

}  // namespace

namespace {

TEST(GDPdUErlaeuterungen, LiegenImProgrammordnerUndNennenDieTabellen) {
    const QString pdf = QStringLiteral(TALDRIN_BINARY_DIR "/app/GDPdU-Erläuterungen.PDF");
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* name : {"JournalmitSollHabenAufteilung", "KontenmitKontenwerte", "KontoblättermitBuchungen",
                             "JournalHistorieÄnderungen", "JournalHistorieLöschungen"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
}

}  // namespace
