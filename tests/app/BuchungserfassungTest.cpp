// Booking entry as a new user does it: the program started on an empty
// folder, the booking mask from the main window, every step typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>

#include "Programmlaufumgebung.h"
#include "common/Bildordner.h"
#include "app/Einrichtung.h"
#include "app/MainZuvodideruzori.h"
#include "app/Programmteile.h"
#include "app/Rechner.h"
#include "core/Einstellungen.h"
#include "core/Optionen.h"
#include "core/MandantSchliessen.h"
#include "core/Programmverzeichnis.h"
#include "entry/Buchungsmaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Masse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/KontenSql.h"
#include "posting/Kontenwerte.h"

namespace {

vb::Currency C(const char* s) { return vb::CCur(vb::Variant(QString::fromUtf8(s))); }

struct Erfassung : ::testing::Test, Programmlaufumgebung {
    Buchungsmaske* maske = nullptr;
    int jahr = QDate::currentDate().year();
    // A modal window nobody answers fails the test instead of hanging it.
    QTimer wache;
    QWidget* wacheGesehen = nullptr;

    void SetUp() override {
        vorbereiten();
        IniSchreiben(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), QStringLiteral("KurzesDatumsformat"),
                     vb::Variant(QStringLiteral("dd.MM.yyyy")));
        IniSchreiben(QString(), QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Speicherfeld"),
                     vb::Variant(QStringLiteral("Brutto")));
        ASSERT_TRUE(starten());
        ASSERT_TRUE(EinstellungSchreiben(QStringLiteral("GoBDProtokoll"), QStringLiteral("2")));
        m.GoBDProtokoll = 2;
        // The accounts of the small-business chart this booking needs, as
        // its import writes them: cash, goods at 19 % with their input tax.
        for (const auto& [nr, art, name, automatik, satz] :
             {std::tuple{"1000", "B", "Kasse", "", 0}, std::tuple{"1576", "V", "Vorsteuer 19 %", "", 19},
              std::tuple{"3400", "A", "Wareneingang 19 %", "1576", 19}}) {
            m.MandantDatenbank.SqliteAusfuehren(
                "INSERT INTO Konten(KontoNr, Bezeichnung, Kontoart, AutomatikUST, USTProzent) VALUES(?, ?, ?, ?, ?)",
                {vb::Variant(QString::fromUtf8(nr)), vb::Variant(QString::fromUtf8(name)), vb::Variant(QString::fromUtf8(art)),
                 *automatik ? vb::Variant(QString::fromUtf8(automatik)) : vb::Variant::Null(), vb::Variant(int16_t(satz))});
        }
        // Their values rows, as the import adds them: the year was checked
        // already when the client opened.
        KontenwerteJahrAnlegen(int16_t(jahr));
        lauf.fenster->resize(1400, 900);
        lauf.fenster->show();
        lauf.fenster->activateWindow();
        ui::DoEvents();
        wache.setInterval(3000);
        QObject::connect(&wache, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w == wacheGesehen) {
                ADD_FAILURE() << "unanswered modal window " << w->metaObject()->className() << " "
                              << w->windowTitle().toStdString();
                w->close();
            }
            wacheGesehen = w;
        });
        wache.start();
    }
    void TearDown() override {
        wache.stop();
        beenden();
    }

    void maskeOeffnen() {
        ui::Tool* t = lauf.fenster->ActiveBar21->BibliothekNamens(QStringLiteral("BuchenBearbeiten"));
        ASSERT_TRUE(t);
        lauf.fenster->ActiveBar21_ToolClick(*t);
        ui::DoEvents();
        for (QMdiSubWindow* s : lauf.fenster->arbeitsbereich()->subWindowList())
            if (auto* b = qobject_cast<Buchungsmaske*>(s->widget())) maske = b;
        ASSERT_TRUE(maske);
        maske->activateWindow();
        ui::DoEvents();
    }
    // A key to the focused control, as the keyboard gives it.
    void taste(int key, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        // The offscreen platform does not give the activation back after a
        // modal window; the mask has set its focus, it needs the window active.
        if (!QApplication::focusWidget()) {
            lauf.fenster->activateWindow();
            ui::DoEvents();
        }
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w);
        QTest::keyClick(w, Qt::Key(key), mod);
        ui::DoEvents();
    }
    // The field the focused control is bound to.
    QString feld() const { return ui::DataField(maske->AktivesSteuerelement()); }
    static std::string fokus() {
        QString r;
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            r += QString::fromUtf8(w->metaObject()->className()) + QLatin1Char(':') + w->objectName() + QLatin1Char('/');
            if (qobject_cast<Buchungsmaske*>(w)) break;
        }
        return r.toStdString();
    }
    void tippen(const QString& text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_TRUE(w);
        QTest::keyClicks(w, text);
        ui::DoEvents();
    }
    // The focus into a field as the Tab key brings it there, its text selected.
    static void hinein(QWidget* w) {
        w->setFocus(Qt::TabFocusReason);
        ui::DoEvents();
    }
    dao::Database& db() { return m.MandantDatenbank; }
    long anzahl(const char* sql) {
        dao::Recordset rs = db().OpenRecordset(QString::fromUtf8(sql));
        return rs.Eof() ? 0 : vb::CLng(rs.Wert(0));
    }
    vb::Variant spalte(long lfd, const char* feld) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT %1 FROM Journal WHERE LfdNr = %2")
                                                   .arg(QString::fromUtf8(feld))
                                                   .arg(lfd));
        return rs.Eof() ? vb::Variant() : rs.Wert(0);
    }
    // Debit (false) or credit (true) of the account's month in Kontenwerte.
    vb::Currency monat(const char* konto, int mon, bool haben) {
        const QString spalte = haben ? HabenSpalte(int16_t(mon)) : SollSpalte(int16_t(mon));
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT [%1] FROM Kontenwerte WHERE KontoNr = '%2' "
                                                              "AND Buchungsjahr = %3")
                                                   .arg(spalte, QString::fromUtf8(konto))
                                                   .arg(jahr));
        return rs.Eof() || rs.Wert(0).istNull() ? vb::Currency() : vb::CCur(rs.Wert(0));
    }
};

}  // namespace

// The first steps of a new booking, then Esc: nothing stays behind.
TEST_F(Erfassung, ErsteSchritteUndAbbruch) {
    ASSERT_NO_FATAL_FAILURE(maskeOeffnen());
    const int mon = QDate::currentDate().month();
    const QString datum = QDate(jahr, mon, 10).toString(QStringLiteral("dd.MM.yyyy"));
    taste(Qt::Key_F9);
    ASSERT_TRUE(maske->Bearbeitung);
    // The preset date is replaced by the typed one.
    tippen(datum);
    EXPECT_EQ(maske->TDBDate1->Text(), datum);
    taste(Qt::Key_Return);
    EXPECT_EQ(feld(), QStringLiteral("Belegnummer"));
    tippen(QStringLiteral("+"));
    EXPECT_FALSE(maske->BelegNummer->Text().isEmpty());
    taste(Qt::Key_Return);
    EXPECT_EQ(feld(), QStringLiteral("EA"));
    tippen(QStringLiteral("A"));
    EXPECT_EQ(vb::CStr(maske->SSDBOptSet1[0]->gebundenerWert()), QStringLiteral("-1"));
    for (int n = 0; feld() != QStringLiteral("Buchungstext"); ++n) {
        ASSERT_LT(n, 20) << "Enter reaches the text";
        taste(Qt::Key_Return);
    }
    tippen(QStringLiteral("Wareneinkauf"));
    {
        ui::AntwortSkript abbrechen;
        abbrechen.msgBox(ui::vbYes);
        taste(Qt::Key_Escape);
        EXPECT_FALSE(maske->Bearbeitung);
    }
    EXPECT_TRUE(maske->isVisible()) << "Esc ends the entry, not the window";
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM Journal"), 0);
}

// The whole flow. Disabled: the client started on an empty folder has no
// accounts 1000, 3400 and 1576 with the automatic VAT link yet.
TEST_F(Erfassung, NeueBuchungGetipptGeaendertUndGeloescht) {
    // After the save the next booking starts with the date and the text.
    Optionen().NeuEingabeFortsetzen = true;
    Optionen().BuchungsMaskeKopierfeld = {};
    Optionen().BuchungsMaskeKopierfeld[0] = true;
    Optionen().BuchungsMaskeKopierfeld[4] = true;
    ASSERT_NO_FATAL_FAILURE(maskeOeffnen());
    const int mon = QDate::currentDate().month();
    const QString datum = QDate(jahr, mon, 10).toString(QStringLiteral("dd.MM.yyyy"));

    // F9: a new booking, the focus in the date.
    taste(Qt::Key_F9);
    ASSERT_TRUE(maske->Bearbeitung);
    const long lfd = maske->NeueLfdNr;
    EXPECT_EQ(QApplication::focusWidget(), maske->TDBDate1->focusProxy() ? maske->TDBDate1->focusProxy()
                                                                          : static_cast<QWidget*>(maske->TDBDate1));
    tippen(datum);
    taste(Qt::Key_Return);
    // The voucher number counts up from the cycle's last one.
    tippen(QStringLiteral("+"));
    const QString beleg = maske->BelegNummer->Text();
    EXPECT_FALSE(beleg.isEmpty());
    taste(Qt::Key_Return);
    // The direction: A, a payment.
    tippen(QStringLiteral("A"));
    taste(Qt::Key_Return);
    for (int n = 0; feld() != QStringLiteral("Buchungstext"); ++n) {
        ASSERT_LT(n, 20) << "Enter reaches the text";
        QWidget* vorher = QApplication::focusWidget();
        taste(Qt::Key_Return);
        ASSERT_NE(QApplication::focusWidget(), vorher) << "Enter moves the focus on " << fokus() << " " << feld().toStdString();
    }
    tippen(QStringLiteral("Wareneinkauf"));
    taste(Qt::Key_Return);
    tippen(QStringLiteral("1000"));
    taste(Qt::Key_Return);
    tippen(QStringLiteral("3400"));
    taste(Qt::Key_Return);
    // The contra account brought its automatic VAT account.
    EXPECT_EQ(maske->KontoAusgang->BoundText(), QStringLiteral("1000"));
    EXPECT_EQ(maske->KontoGegen->BoundText(), QStringLiteral("3400"));
    EXPECT_EQ(maske->KontoUSt->BoundText(), QStringLiteral("1576"));
    for (int n = 0; QApplication::focusWidget() != maske->TDBNumber1[0]->zeile() && maske->Bearbeitung; ++n) {
        ASSERT_LT(n, 20) << "Enter reaches the gross amount";
        QWidget* vorher = QApplication::focusWidget();
        taste(Qt::Key_Return);
        ASSERT_NE(QApplication::focusWidget(), vorher) << "Enter moves the focus on " << fokus() << " " << feld().toStdString();
    }
    tippen(QStringLiteral("119,00"));
    EXPECT_EQ(vb::CCur(maske->TDBNumber1[1]->Value()), C("19"));
    EXPECT_EQ(vb::CCur(maske->TDBNumber1[2]->Value()), C("100"));
    // Both account boxes follow the amount while it is typed, before the save:
    // the payment leaves the cash account (credit) and goes to the goods (debit).
    ASSERT_TRUE(maske->TKontoSichtbar);
    {
        const auto text = [](const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); };
        const auto zeile = [&](size_t k, int z) {
            const ui::TabellenArray& t = maske->TKontoTabellen[k];
            return (text(t.Value(z, 1)) + u'|' + text(t.Value(z, 2))).toStdString();
        };
        EXPECT_EQ(zeile(0, 1), "|119") << "Ausgangs-Kto Buchung";
        EXPECT_EQ(zeile(0, 2), "|119") << "Ausgangs-Kto Neusaldo";
        EXPECT_EQ(zeile(1, 1), "100|") << "Gegen-Kto Buchung";
        EXPECT_EQ(zeile(1, 2), "100|") << "Gegen-Kto Neusaldo";
    }
    // Enter in the store field saves, and the next booking starts.
    taste(Qt::Key_Return);
    ASSERT_TRUE(maske->Bearbeitung) << "the next booking goes on";
    const long naechste = maske->NeueLfdNr;
    EXPECT_NE(naechste, lfd);

    EXPECT_EQ(vb::CCur(spalte(lfd, "Brutto")), C("119"));
    EXPECT_EQ(vb::CCur(spalte(lfd, "Netto")), C("100"));
    EXPECT_EQ(vb::CCur(spalte(lfd, "UStBetrag")), C("19"));
    EXPECT_EQ(vb::CStr(spalte(lfd, "Ausgangskonto")), QStringLiteral("1000"));
    EXPECT_EQ(vb::CStr(spalte(lfd, "Gegenkonto")), QStringLiteral("3400"));
    EXPECT_EQ(vb::CStr(spalte(lfd, "UStKonto")), QStringLiteral("1576"));
    EXPECT_EQ(vb::CStr(spalte(lfd, "Buchungstext")), QStringLiteral("Wareneinkauf"));
    EXPECT_EQ(vb::CStr(spalte(lfd, "Belegnummer")), beleg);
    EXPECT_EQ(vb::CDate(spalte(lfd, "Belegdatum")), vb::CDate(vb::Variant(datum)));
    // "A": a payment out of the cash account.
    EXPECT_TRUE(vb::CBool(spalte(lfd, "EA")));
    EXPECT_FALSE(vb::CBool(spalte(lfd, "Neubuchung")));
    EXPECT_EQ(monat("1000", mon, true), C("119"));
    EXPECT_EQ(monat("1000", mon, false), C("0"));
    EXPECT_EQ(monat("3400", mon, false), C("100"));
    EXPECT_EQ(monat("3400", mon, true), C("0"));
    EXPECT_EQ(monat("1576", mon, false), C("19"));
    EXPECT_EQ(monat("1576", mon, true), C("0"));
    BelegkreislaufVerwalten(false);
    EXPECT_EQ(Belegkreislaeufe[size_t(m.AktuellerBelegkreislauf)], beleg);

    // The next booking carries the date and the text; Esc drops it and its placeholder.
    EXPECT_EQ(vb::CDate(maske->TDBDate1->Value()), vb::CDate(vb::Variant(datum)));
    EXPECT_EQ(maske->VorlageText->Text(), QStringLiteral("Wareneinkauf"));
    EXPECT_TRUE(vb::CCur(maske->TDBNumber1[0]->Value()) == C("0") || maske->TDBNumber1[0]->Value().istNull());
    {
        ui::AntwortSkript abbrechen;
        abbrechen.msgBox(ui::vbYes);
        taste(Qt::Key_Escape);
        EXPECT_FALSE(maske->Bearbeitung);
    }
    ASSERT_TRUE(maske->isVisible()) << "Esc ends the entry, not the window";
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM Journal"), 1);
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0"), 0);
    EXPECT_EQ(vb::CLng(maske->Data1->Recordset().Wert(QStringLiteral("LfdNr"))), lfd);

    // Enter in the list changes the booking; F2 computes the gross amount into its field.
    Optionen().NeuEingabeFortsetzen = false;
    hinein(maske->TDBGrid1);
    taste(Qt::Key_Return);
    ASSERT_TRUE(maske->Bearbeitung);
    EXPECT_FALSE(maske->NeueBuchung);
    hinein(maske->VorlageText);
    tippen(QStringLiteral("Wareneinkauf Lager"));
    hinein(maske->TDBNumber1[0]->zeile());
    bool gerechnet = false;
    QTimer::singleShot(0, [&] {
        auto* r = qobject_cast<Rechner*>(QApplication::activeModalWidget());
        if (!r) {
            if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
            return;
        }
        QTest::keyClicks(r->Text1, QStringLiteral("100*1,19"));
        gerechnet = r->commask[1]->isEnabled();
        r->commask[1]->click();
    });
    taste(Qt::Key_F2);
    EXPECT_TRUE(gerechnet) << "the calculator opened with its take-over";
    EXPECT_EQ(maske->TDBNumber1[0]->zeile()->text(), QStringLiteral("119,00"));
    EXPECT_EQ(vb::CCur(maske->TDBNumber1[0]->Value()), C("119"));
    EXPECT_EQ(vb::CCur(maske->TDBNumber1[2]->Value()), C("100"));
    taste(Qt::Key_F9);
    ASSERT_FALSE(maske->Bearbeitung);
    EXPECT_EQ(vb::CStr(spalte(lfd, "Buchungstext")), QStringLiteral("Wareneinkauf Lager"));
    EXPECT_EQ(vb::CCur(spalte(lfd, "Brutto")), C("119"));
    // The first change of a booking keeps its original and the changed state.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM JournalHistorie WHERE LfdNr = %1").arg(lfd).toUtf8().constData()), 2);
    EXPECT_EQ(monat("1000", mon, true), C("119"));
    EXPECT_EQ(monat("3400", mon, false), C("100"));
    EXPECT_EQ(monat("1576", mon, false), C("19"));

    // Delete in the list, Yes: the booking goes, its totals with it.
    hinein(maske->TDBGrid1);
    {
        ui::AntwortSkript ja;
        ja.msgBox(ui::vbYes);
        taste(Qt::Key_Delete);
        ASSERT_EQ(ja.meldungen().size(), 1u);
        EXPECT_EQ(ja.meldungen()[0].prompt, QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"));
    }
    EXPECT_EQ(anzahl("SELECT COUNT(*) FROM Journal"), 0);
    for (const char* konto : {"1000", "3400", "1576"}) {
        SCOPED_TRACE(konto);
        EXPECT_EQ(monat(konto, mon, false), C("0"));
        EXPECT_EQ(monat(konto, mon, true), C("0"));
    }
}

// Opened from the toolbar with no window maximized, the booking mask and the
// journal window lay their fields out at their first size: every field of
// the mask is on the window, not only the toolbar.
TEST_F(Erfassung, FensterOhneMaximierungZeigenIhreFelder) {
    Optionen().KindfensterZustand = false;
    ASSERT_NO_FATAL_FAILURE(maskeOeffnen());
    QMdiSubWindow* rahmen = maske->unterfenster();
    ASSERT_TRUE(rahmen);
    EXPECT_FALSE(rahmen->isMaximized());
    const QRect innen = maske->rect();
    for (QWidget* feld : std::initializer_list<QWidget*>{maske->TDBDate1, maske->BelegNummer, maske->KontoAusgang, maske->KontoGegen,
                                                         maske->TDBNumber1[0], maske->TDBGrid1}) {
        SCOPED_TRACE(feld->metaObject()->className());
        EXPECT_TRUE(feld->isVisible());
        const QRect r(feld->mapTo(maske, QPoint(0, 0)), feld->size());
        EXPECT_GT(r.width(), 20);
        EXPECT_GT(r.height(), 10);
        EXPECT_TRUE(innen.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height() << " in "
                                        << innen.width() << "x" << innen.height();
    }
    EXPECT_GT(maske->ElasticOne1->height(), maske->height() / 2);
    maske->grab().save(Bildordner() + QStringLiteral("/buchungsmaske-fenster.png"));

    // The journal window the same way.
    ui::Tool* t = lauf.fenster->ActiveBar21->BibliothekNamens(QStringLiteral("BuchenTabelle"));
    ASSERT_TRUE(t);
    lauf.fenster->ActiveBar21_ToolClick(*t);
    ui::DoEvents();
    QMdiSubWindow* journal = lauf.fenster->arbeitsbereich()->activeSubWindow();
    ASSERT_TRUE(journal && journal->widget() && journal->widget() != maske);
    EXPECT_FALSE(journal->isMaximized());
    QWidget* w = journal->widget();
    int sichtbar = 0;
    for (QWidget* k : w->findChildren<QWidget*>())
        if (k->isVisible() && QRect(k->mapTo(w, QPoint(0, 0)), k->size()).intersects(w->rect().adjusted(0, 60, 0, 0))) ++sichtbar;
    EXPECT_GT(sichtbar, 10) << "fields below the toolbar";
    w->grab().save(Bildordner() + QStringLiteral("/journal-fenster.png"));
}
