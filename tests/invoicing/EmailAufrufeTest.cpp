// The three callers reach the e-mail window through the hooks the program
// sets, with their context and records; a picture of the serial mode.

#include "EmailUmgebung.h"
#include "RechnungUmgebung.h"

#include <QApplication>
#include <QTimer>

#include "common/Bildordner.h"
#include "lists/StammTabellen.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Grid.h"

namespace {

// Copied while the window is open, so a test can compare the values after the modal call has
// returned. If the window never came up, offen stays false and nummern is empty.
struct Gesehen {
    bool offen = false;
    int16_t kontextart = 0;
    QString kontext, adresse, titel;
    QStringList nummern;  // Nr of the context records' current row, then of the extra records
    bool serie = false, nurMarkierte = false;
    size_t lesezeichen = 0;
};

// Gives field 0 of the current row as text. A closed record set, or one standing before the first
// or after the last row, gives an empty string, since n is then never assigned.
QString nr(const dao::Recordset& rs) {
    QString n;
    vb::FehlerUebergehen([&] {
        if (rs.istOffen() && !rs.Bof() && !rs.Eof()) n = vb::CStr(rs.Fields(0).Value());
    });
    return n;
}

// Watches for the modal e-mail window, notes what it holds and closes it.
class Beobachter {
public:
    Gesehen g;
    std::function<void(EmailVersand&)> zusatz;
    // Must be created before the call that opens the window: that call blocks, and the timer fires
    // inside its event loop.
    Beobachter() {
        uhr.setInterval(20);
        QObject::connect(&uhr, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            auto* w = qobject_cast<EmailVersand*>(modal);
            // something else blocking for 10 s is closed: the test fails instead of hanging
            if (modal && !w && ++runden > 500) {
                uhr.stop();
                if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
                return;
            }
            // A window that is modal but not yet loaded is looked at again on the next tick, as
            // its fields need not be filled yet.
            if (!w || !w->Geladen) return;
            // Stopped before anything else runs: zusatz may process events, and a further tick
            // would then enter this handler again.
            uhr.stop();
            g.offen = true;
            g.kontextart = w->Kontextart;
            g.kontext = w->Kontext;
            g.adresse = w->MskText[0]->Text();
            g.titel = w->windowTitle();
            g.nummern = {nr(w->Kontextdaten), nr(w->Zusatzdaten)};
            g.serie = w->Serienmodus;
            g.nurMarkierte = w->NurMarkierte;
            g.lesezeichen = w->Lesezeichen.size();
            if (zusatz) zusatz(*w);
            w->Command1_Click(0);
        });
        uhr.start();
    }

private:
    QTimer uhr;
    int runden = 0;
};

}  // namespace

// Three customers, of whom Bernd has no address: a null QVariant leaves Btx unset, so a list
// joined over all of them holds only Anna and Carla.
class EmailAufrufeTest : public EmailTest {
protected:
    void SetUp() override {
        EmailTest::SetUp();
        AktiverMandant().EinzelpreisNachkomma = 2;
        AktiverMandant().HauptwährungNachkomma = 2;
        AktiverMandant().Hauptwährung = QStringLiteral("EUR");
        ZahlenformateSetzen();
        EmailVersandEinrichten();
        kunde(3, "Anna", QStringLiteral("anna@example.org"));
        kunde(5, "Bernd", QVariant());
        kunde(7, "Carla", QStringLiteral("carla@example.org"));
    }
    void TearDown() override {
        // The hooks are global and outlive the fixture, so they are cleared for the tests that run
        // after it.
        EmailVersandZeigen = nullptr;
        EmailAnKundeZeigen = nullptr;
        EmailTest::TearDown();
    }
};

TEST_F(EmailAufrufeTest, CustomerMaskOpensItForTheShownCustomer) {
    auto* k = new StammMaske;
    QPointer<StammMaske> halter(k);
    k->Daten(2001);
    k->resize(1100, 700);
    k->Zeigen(nullptr);
    QApplication::processEvents();
    k->Form_Activate();
    k->DatensatzSchalterSetzen(false);
    EXPECT_TRUE(k->Command1[6]->isEnabled());
    Beobachter b;
    k->Command1_Click(6);
    EXPECT_TRUE(b.g.offen);
    EXPECT_EQ(b.g.kontextart, 2001);
    EXPECT_EQ(b.g.kontext, QStringLiteral("Kunden"));
    EXPECT_EQ(b.g.titel, QStringLiteral("EMail"));
    EXPECT_EQ(b.g.nummern[0], nr(k->Data1->Recordset()));
    EXPECT_EQ(b.g.adresse, vb::CStr(k->Data1->Recordset().Wert(QStringLiteral("Btx"))));
    EXPECT_FALSE(b.g.serie);
    delete halter.data();
}

TEST_F(EmailAufrufeTest, CustomerListInSerialModeWithMarkedRows) {
    ui::AntwortSkript skript;
    auto* l = new StammTabellen;
    QPointer<StammTabellen> halter(l);
    l->Daten(3100);
    l->resize(1200, 700);
    l->Zeigen(nullptr);
    l->Form_Activate();
    l->SelektivDruck->setValue(1);
    l->SerienEmail->setValue(1);
    // The clone moves to the last row on its own, which leaves the list's current row alone; its
    // bookmark is valid in the list's record set as well.
    dao::Recordset rs = l->Data1->Recordset().Clone();
    rs.MoveLast();
    l->TDBGrid1->SelBookmarks().Add(rs.Bookmark());
    ui::Tool* t = l->Werkzeugband->ToolNamens(QStringLiteral("EMail"));
    ASSERT_NE(t, nullptr);
    const dao::Lesezeichen vorher = l->Data1->Recordset().Bookmark();
    Beobachter b;
    l->ActiveBar21_ToolClick(*t);
    // the window worked on a clone: the list stays on its row
    EXPECT_EQ(l->Data1->Recordset().Bookmark(), vorher);
    EXPECT_TRUE(b.g.offen);
    EXPECT_EQ(b.g.kontextart, 3100);
    EXPECT_EQ(b.g.kontext, QStringLiteral("SerienBrief"));
    EXPECT_TRUE(b.g.serie);
    EXPECT_TRUE(b.g.nurMarkierte);
    // One row was marked, yet two entries arrive; the address check below shows that the extra one
    // adds no address.
    EXPECT_EQ(b.g.lesezeichen, 2u);
    // only the marked row's address
    EXPECT_EQ(b.g.adresse, QStringLiteral("carla@example.org"));
    delete halter.data();
}

TEST_F(EmailAufrufeTest, PictureOfTheSerialMode) {
    Beobachter b;
    b.zusatz = [](EmailVersand& w) {
        w.resize(820, 600);
        w.MskText[1]->setText(QStringLiteral("Neuigkeiten für {Kunden.Suchname}"));
        w.MskText[2]->setText(QStringLiteral("Guten Tag {Kunden.Adresse1},\n\nwir freuen uns, Ihnen ..."));
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(Bildordner() + QStringLiteral("/emailversand_serie.png")));
    };
    dao::Recordset rs = kunden();
    // Called without an address and with an empty bookmark list, so the window joins the addresses
    // of the rows itself: Anna and Carla, with Bernd left out for want of one.
    EmailVersandZeigen(QFont(), rs, QString(), 3100, {}, false, true, nullptr);
    EXPECT_TRUE(b.g.offen);
    EXPECT_EQ(b.g.adresse, QStringLiteral("anna@example.org,carla@example.org"));
}

// The invoice window's tool: header and customer as the two record sets.
TEST_F(RechnungTest, EmailToolOpensTheWindowWithHeaderAndCustomer) {
    sql(QStringLiteral("UPDATE Kunden SET Btx = 'mueller@example.org' WHERE Nr = 7"));
    // A second customer with an address of his own shows that the window takes the invoice's
    // customer 7 and not some other row.
    sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname, Btx) VALUES (8, 'Zweiter', 'z@example.org')"));
    rechnung(17, 1);
    EmailVersandEinrichten();
    Rechnung* r = oeffnen();
    ASSERT_TRUE(r->WerkzeugFrei(QStringLiteral("EMail")));
    Beobachter b;
    QString betreff;
    // The subject has to be built while the window is open. It draws on both record sets, so a
    // missing one would leave a placeholder unresolved.
    b.zusatz = [&](EmailVersand& w) {
        betreff = w.VariablenEinsetzen(QStringLiteral("{Vorgang.RgNrText} für {Kunden.Suchname}"), true);
    };
    r->ActiveBar21_ToolClick(*r->Werkzeug(QStringLiteral("EMail")));
    EXPECT_TRUE(b.g.offen);
    EXPECT_EQ(b.g.kontextart, 2003);
    EXPECT_EQ(b.g.kontext, QStringLiteral("Vorgang"));
    EXPECT_EQ(b.g.adresse, QStringLiteral("mueller@example.org"));
    EXPECT_EQ(b.g.nummern[1], QStringLiteral("7"));
    EXPECT_EQ(betreff, QStringLiteral("RE-17 für Müller"));
    // The TearDown of EmailAufrufeTest does not run for this fixture, so the hooks are cleared
    // here.
    EmailVersandZeigen = nullptr;
    EmailAnKundeZeigen = nullptr;
}
