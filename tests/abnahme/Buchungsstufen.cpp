// Stages 3 and 4: bookings through the booking mask, one changed and one
// deleted with their history, and a locked month.
#include "AbnahmeUmgebung.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <cmath>
#include <iostream>

#include "button/QXXPButton.h"
#include "entry/Buchungsmaske.h"
#include "maintenance/BuchungsjahrWechsel.h"
#include "options/OptionenAllgemeines.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Rounds to whole cents, halves away from zero: 16.80672 becomes 1681 cents, so 16.81.
vb::Currency cent(double betrag) {
    return vb::CCur(vb::Variant(double(std::llround(betrag * 100.0)) / 100.0));
}

// The net part of a gross amount that includes satz per cent VAT: 20.00 at 19 per cent is 2000 /
// 119 = 16.81 after rounding, which leaves 3.19 of tax.
vb::Currency netto(const vb::Currency& brutto, int satz) {
    // Rounded to the cent as the mask rounds the split.
    return cent(vb::CDbl(vb::Variant(brutto)) * 100.0 / (100.0 + satz));
}

}  // namespace

// Gives back the visible mask or opens one by its command. It is activated, and the events are
// run, so that the keys sent next arrive in it. A missing mask is recorded as a failure and
// returned as null, so callers check the result.
Buchungsmaske* Abnahme::buchungsmaske() {
    if (auto* b = fenster<Buchungsmaske>(); b && b->isVisible()) {
        b->activateWindow();
        ui::DoEvents();
        return b;
    }
    befehl(QStringLiteral("BuchenBearbeiten"));
    auto* b = fenster<Buchungsmaske>();
    EXPECT_TRUE(b);
    if (b) b->activateWindow();
    ui::DoEvents();
    return b;
}

// The name of the field the focus is on, by which maskeBuchen decides what to type; empty when no
// mask is open.
QString Abnahme::maskenfeld() const {
    Buchungsmaske* b = fenster<Buchungsmaske>();
    return b ? ui::DataField(b->AktivesSteuerelement()) : QString();
}

// Walks the mask by Enter and fills each field it comes to by name, types what is left over, then
// enters the amount that saves. A saved booking is compared with its journal row and added to the
// reference. A refused one returns before that, so gebucht and gebuchtNr hold saved bookings and
// stay in step.
void Abnahme::maskeBuchen(const Maskenbuchung& e, bool gespeichert, const std::function<void()>& vorDemBetrag) {
    Buchungsmaske* b = buchungsmaske();
    ASSERT_TRUE(b);
    // After saving, the mask may already have gone on to the next booking. F9 is pressed just when
    // it has not, because during entry the same key saves.
    if (!b->Bearbeitung) taste(Qt::Key_F9);
    ASSERT_TRUE(b->Bearbeitung) << "F9 starts a booking";
    QWidget* betrag = b->TDBNumber1[0]->zeile();
    // A copy, from which each field is struck once it is filled; what remains after the walk was
    // not on the way. Date, voucher number and EA are set from the booking itself and replace
    // entries of the same name.
    std::map<QString, QString> felder = e.felder;
    felder[QStringLiteral("Belegdatum")] = e.datum.toString(QStringLiteral("dd.MM.yyyy"));
    felder[QStringLiteral("Belegnummer")] = QStringLiteral("+");
    felder[QStringLiteral("EA")] = e.ausgabe ? QStringLiteral("A") : QStringLiteral("E");
    for (int n = 0; QApplication::focusWidget() != betrag; ++n) {
        // Ends the walk if the focus gets stuck or goes in circles without reaching the amount.
        ASSERT_LT(n, 30) << "Enter reaches the gross amount; at " << maskenfeld().toStdString();
        // With ABNAHME_WEG set, the path through the fields and the state around the saving key
        // are written to stderr.
        if (qEnvironmentVariableIsSet("ABNAHME_WEG")) std::cerr << "Feld " << maskenfeld().toStdString() << "\n";
        auto it = felder.find(maskenfeld());
        // The voucher number: the mask's proposal taken, else counted up with "+".
        if (it != felder.end() && it->first == QStringLiteral("Belegnummer") && !b->BelegNummer->Text().trimmed().isEmpty()) {
            // The erased iterator may not be used again; set to the end, it makes the step below
            // skip the typing, and Enter passes over the proposal.
            felder.erase(it);
            it = felder.end();
        }
        if (it != felder.end()) {
            // What the field shows is replaced by what is typed.
            taste(Qt::Key_Home);
            taste(Qt::Key_End, Qt::ShiftModifier);
            zeichen(QApplication::focusWidget(), it->second);
            ui::DoEvents();
            // Struck, so that a second visit to the field does not type it again and the loop
            // after the walk does not see it.
            felder.erase(it);
        }
        taste(Qt::Key_Return);
    }
    // Fields after the amount (the currency): clicked into, typed.
    for (const auto& [name, text] : felder) {
        QWidget* w = feld(b, name);
        ASSERT_TRUE(w) << "field " << name.toStdString() << " in the mask";
        ASSERT_NO_FATAL_FAILURE(tippen(w, text));
        // Leaves the field, so that its value is taken before the amount is typed.
        taste(Qt::Key_Tab);
    }
    if (vorDemBetrag) vorDemBetrag();
    // In a foreign currency the amount is typed in it and F9 saves.
    QWidget* ziel = e.kurs != 0 ? b->TDBNumber1[3]->zeile() : betrag;
    // The focus is still on the gross amount if nothing came in between. Leftover fields, the
    // caller's step or a foreign currency need the click.
    if (QApplication::focusWidget() != ziel) {
        QTest::mouseClick(ziel, Qt::LeftButton);
        ui::DoEvents();
    }
    ASSERT_EQ(QApplication::focusWidget(), ziel) << "at " << maskenfeld().toStdString();
    taste(Qt::Key_Home);
    taste(Qt::Key_End, Qt::ShiftModifier);
    zeichen(ziel, e.betrag);
    ui::DoEvents();
    // Read before the saving key: afterwards the mask may already show the number of the next
    // booking.
    const long lfd = b->NeueLfdNr;
    if (qEnvironmentVariableIsSet("ABNAHME_WEG"))
        std::cerr << "vor Enter: " << maskenfeld().toStdString() << " " << (QApplication::focusWidget() == betrag) << " "
                  << b->TDBNumber1[0]->zeile()->text().toStdString() << "\n";
    taste(e.kurs != 0 ? Qt::Key_F9 : Qt::Key_Return);
    if (qEnvironmentVariableIsSet("ABNAHME_WEG"))
        std::cerr << "nach Enter: " << b->Bearbeitung << " " << maskenfeld().toStdString() << " "
                  << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "-") << "\n";
    // Refused means two things: the mask is still in entry, and no finished row (Neubuchung = 0)
    // has the number.
    if (!gespeichert) {
        EXPECT_TRUE(b->Bearbeitung) << "the input stays for a correction";
        EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr = %1 AND Neubuchung = 0").arg(lfd)), 0);
        return;
    }
    ASSERT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr = %1 AND Neubuchung = 0").arg(lfd)), 1)
        << "saved: " << e.felder.begin()->second.toStdString();
    letzteLfdNr = lfd;
    // What this booking must post, from what was typed.
    GetippteBuchung g{e.datum, e.ausgabe, e.ausgang, e.gegen, e.ust, {}, {}, {}};
    g.brutto = Betrag(e.betrag.toUtf8().constData());
    // The reference is kept in the main currency: 119.00 at a rate of 0.97 is 115.43, with 97.00
    // net and 18.43 tax at 19 per cent.
    if (e.kurs != 0) g.brutto = cent(vb::CDbl(vb::Variant(g.brutto)) * e.kurs);
    g.netto = e.satz ? netto(g.brutto, e.satz) : g.brutto;
    // The tax is the difference, not a rounding of its own, so net and tax add up to the gross
    // amount to the cent.
    g.steuer = g.brutto - g.netto;
    // Without a rate no VAT is posted, so the reference must not name an account for it.
    if (!e.satz) g.ust.clear();
    // Both sides are compared as the program writes a number, without trailing zeros: 850,00 reads
    // "850".
    EXPECT_EQ(wert(QStringLiteral("SELECT Brutto FROM Journal WHERE LfdNr = %1").arg(lfd)), vb::CStr(vb::Variant(g.brutto)));
    EXPECT_EQ(wert(QStringLiteral("SELECT Netto FROM Journal WHERE LfdNr = %1").arg(lfd)), vb::CStr(vb::Variant(g.netto)));
    EXPECT_EQ(wert(QStringLiteral("SELECT Ausgangskonto FROM Journal WHERE LfdNr = %1").arg(lfd)), e.ausgang);
    EXPECT_EQ(wert(QStringLiteral("SELECT Gegenkonto FROM Journal WHERE LfdNr = %1").arg(lfd)), e.gegen);
    // The same index in both lists means the same booking; aendernUndLoeschen relies on this.
    gebucht.push_back(g);
    gebuchtNr.push_back(lfd);
}

// Checks that the tool exists, is enabled and is visible before the click, so a click without
// effect is not mistaken for a fault of the command behind it.
void Abnahme::maskenWerkzeug(const QString& name) {
    Buchungsmaske* b = buchungsmaske();
    ASSERT_TRUE(b);
    ui::Band* band = b->ActiveBar21->BandNamens(QStringLiteral("mitb"));
    ASSERT_TRUE(band);
    ui::Tool* t = band->ToolNamens(name);
    ASSERT_TRUE(t) << name.toStdString();
    ASSERT_TRUE(t->Enabled() && t->Visible()) << name.toStdString();
    ASSERT_NO_FATAL_FAILURE(leisteKlicken(b->ActiveBar21, name));
}

// Expects the two last bookings of buchungen: the private withdrawal of 200, then the transfer of
// 1500. It changes the transfer, deletes the withdrawal and carries both over into the reference.
void Abnahme::aendernUndLoeschen() {
    Buchungsmaske* b = buchungsmaske();
    ASSERT_TRUE(b);
    if (b->Bearbeitung) {
        // The booking the mask went on to, nothing typed yet.
        ui::AntwortSkript ja;
        // The answer is laid ready before Escape, which asks whether to drop the entry.
        ja.msgBox(ui::vbYes);
        taste(Qt::Key_Escape);
    }
    ASSERT_FALSE(b->Bearbeitung);
    // The last booking, the transfer to the bank, is the current one: changed.
    const long geaendert = vb::CLng(b->Data1->Recordset().Wert(QStringLiteral("LfdNr")));
    // The change below works on the current record, so that must be the transfer and no other.
    ASSERT_EQ(geaendert, gebuchtNr.back());
    {
        Meldungen m({});
        maskenWerkzeug(QStringLiteral("Ändern"));
        ASSERT_TRUE(b->Bearbeitung);
        ASSERT_NO_FATAL_FAILURE(tippen(b->VorlageText, QString()));
        // The old text is marked first, so that typing replaces it; the amount is treated the same
        // way.
        taste(Qt::Key_Home);
        taste(Qt::Key_End, Qt::ShiftModifier);
        zeichen(QApplication::focusWidget(), QStringLiteral("Einzahlung auf Bank"));
        QWidget* betrag = b->TDBNumber1[0]->zeile();
        ASSERT_NO_FATAL_FAILURE(tippen(betrag, QString()));
        taste(Qt::Key_Home);
        taste(Qt::Key_End, Qt::ShiftModifier);
        zeichen(betrag, QStringLiteral("1400,00"));
        taste(Qt::Key_F9);
        EXPECT_FALSE(b->Bearbeitung);
    }
    // The transfer has no VAT: net equals gross, and the tax stays zero.
    gebucht.back().brutto = gebucht.back().netto = Betrag("1400");
    EXPECT_EQ(wert(QStringLiteral("SELECT Buchungstext & '/' & Brutto FROM Journal WHERE LfdNr = %1").arg(geaendert)),
              QStringLiteral("Einzahlung auf Bank/1400"));
    // The first change keeps the original and the changed state.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM JournalHistorie WHERE LfdNr = %1").arg(geaendert)), 2);
    // The smallest and the largest amount tell the two states apart without relying on the order
    // of the history rows.
    EXPECT_EQ(wert(QStringLiteral("SELECT Min(Brutto) FROM JournalHistorie WHERE LfdNr = %1").arg(geaendert)),
              QStringLiteral("1400"));
    EXPECT_EQ(wert(QStringLiteral("SELECT Max(Brutto) FROM JournalHistorie WHERE LfdNr = %1").arg(geaendert)),
              QStringLiteral("1500"));

    // The private withdrawal before it, deleted by the correction tool.
    const long geloescht = gebuchtNr[gebuchtNr.size() - 2];
    {
        dao::Recordset rs = b->Data1->Recordset();
        // The booking must be among the records of the mask's list, or the search by arrow keys
        // would have no row to stop at.
        rs.FindFirst(QStringLiteral("LfdNr = %1").arg(geloescht));
        ASSERT_FALSE(rs.NoMatch());
        // The row clicked in the mask's list, reached by the arrow keys.
        ASSERT_NO_FATAL_FAILURE(zeileSuchen(b->TDBGrid1, [&] {
            return vb::CLng(b->Data1->Recordset().Wert(QStringLiteral("LfdNr"))) == geloescht;
        }));
    }
    // The tool deletes the current record, so the row is checked once more before a booking is
    // lost.
    ASSERT_EQ(vb::CLng(b->Data1->Recordset().Wert(QStringLiteral("LfdNr"))), geloescht);
    ui::Tool* korrektur = b->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QStringLiteral("Korrektur"));
    ASSERT_TRUE(korrektur);
    // The tool is named Korrektur but has to offer deletion here; the & marks the access key.
    EXPECT_EQ(korrektur->Caption(), QStringLiteral("&Löschen"));
    {
        Meldungen m({{QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"), ui::vbYes}});
        maskenWerkzeug(QStringLiteral("Korrektur"));
    }
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr = %1").arg(geloescht)), 0);
    // The deletion's copy: the booking as it was, with the day of its deletion.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM JournalHistorie WHERE Löschungsdatum Is Not Null AND "
                                    "Buchungstext = 'Privatentnahme' AND Brutto = 200")),
              1);
    // The second last entry is the withdrawal. It leaves both lists at the same place, and the
    // changed transfer stays the last one.
    gebucht.erase(gebucht.end() - 2);
    gebuchtNr.erase(gebuchtNr.end() - 2);
}

// Switches on the history, then types 46 generated bookings and four special ones. The order of
// the last two matters to aendernUndLoeschen, which takes them from the end of the reference.
void Abnahme::buchungen() {
    // The history of every change, as the client's option asks.
    {
        Meldungen m({});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<OptionenAllgemeines*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            // The entry with index 2 is what GoBDProtokoll must show below; the history rows
            // counted after the change and the deletion depend on it.
            ASSERT_NO_FATAL_FAILURE(auswaehlen(f->Combo1, 2));
            klicken(f->MButton1[1]);
        }});
        befehl(QStringLiteral("OptionenAllgemeines"));
    }
    ASSERT_EQ(m.GoBDProtokoll, 2);

    // Fifty bookings of a shop's months: sales at both rates into the till,
    // purchases and costs from the bank, the rent by its template, a
    // payment in francs and a private withdrawal without VAT.
    const struct Art {
        bool ausgabe;
        const char *ausgang, *gegen, *ust;
        int satz;
        const char* text;
    } arten[] = {
        {false, "1000", "8400", "1776", 19, "Tageseinnahme Geschenke"},
        {false, "1000", "8300", "1771", 7, "Tageseinnahme Lebensmittel"},
        {true, "1200", "3400", "1576", 19, "Wareneinkauf Geschenke"},
        {true, "1200", "3200", "1571", 7, "Wareneinkauf Kaffee"},
        {true, "1000", "4930", "1576", 19, "Bürobedarf"},
    };
    for (int i = 0; i < 46; ++i) {
        const Art& a = arten[i % 5];
        Maskenbuchung e;
        // Months run from February to November and days from 1 to 27, so each date exists. For i =
        // 13 this is 11 May. January stays empty, which monatssperre relies on.
        e.datum = QDate(jahr, 2 + i % 10, 1 + (i * 7) % 27);
        e.ausgabe = a.ausgabe;
        e.ausgang = QString::fromUtf8(a.ausgang);
        e.gegen = QString::fromUtf8(a.gegen);
        e.ust = QString::fromUtf8(a.ust);
        e.satz = a.satz;
        // Amounts lie between 20 and 499 and change with i; the cents are filled up to two digits.
        // For i = 8 this gives 20 + 296 and 104 % 100, so "316,04".
        e.betrag = QStringLiteral("%1,%2").arg(20 + (i * 37) % 480).arg((i * 13) % 100, 2, 10, QChar(u'0'));
        e.felder = {{QStringLiteral("Buchungstext"), QString::fromUtf8(a.text) + QStringLiteral(" %1").arg(i + 1)},
                    {QStringLiteral("Ausgangskonto"), e.ausgang},
                    {QStringLiteral("Gegenkonto"), e.gegen}};
        // A cost centre for five of the bookings, i = 4, 13, 22, 31 and 40, in turn 1 and 2.
        if (i % 9 == 4) e.felder[QStringLiteral("Kostenstelle")] = QString::number(1 + i % 2);
        ASSERT_NO_FATAL_FAILURE(maskeBuchen(e)) << i;
    }
    // Neither the text nor the accounts are typed, just the template's number. The accounts given
    // here are what is expected, and the query below shows that the template filled them in.
    ASSERT_NO_FATAL_FAILURE(maskeBuchen({QDate(jahr, 3, 1), true, "1200", "4210", "", 0, "850,00", 0,
                                         {{QStringLiteral("Vorlagennummer"), QStringLiteral("1")}}}));
    EXPECT_EQ(wert(QStringLiteral("SELECT Buchungstext & '/' & Ausgangskonto & '/' & Gegenkonto & '/' & EA & '/' & Brutto & '/' & "
                                  "Belegdatum FROM Journal WHERE LfdNr = %1")
                       .arg(letzteLfdNr)),
              QStringLiteral("Ladenmiete/1200/4210/Wahr/850/01.03.%1").arg(jahr));
    // The rate is not typed: 0.97 serves the expected amounts, so the rate the mask uses has to be
    // the same.
    ASSERT_NO_FATAL_FAILURE(maskeBuchen({QDate(jahr, 8, 12), true, "1200", "3400", "1576", 19, "119,00", 0.97,
                                         {{QStringLiteral("Buchungstext"), QStringLiteral("Ware aus Basel")},
                                          {QStringLiteral("Währung"), QStringLiteral("CHF")},
                                          {QStringLiteral("Ausgangskonto"), QStringLiteral("1200")},
                                          {QStringLiteral("Gegenkonto"), QStringLiteral("3400")}}}));
    EXPECT_EQ(wert(QStringLiteral("SELECT Währung FROM Journal WHERE LfdNr = %1").arg(letzteLfdNr)), QStringLiteral("CHF"));
    ASSERT_NO_FATAL_FAILURE(maskeBuchen({QDate(jahr, 9, 30), true, "1000", "1800", "", 0, "200,00", 0,
                                         {{QStringLiteral("Buchungstext"), QStringLiteral("Privatentnahme")},
                                          {QStringLiteral("Ausgangskonto"), QStringLiteral("1000")},
                                          {QStringLiteral("Gegenkonto"), QStringLiteral("1800")}}}));
    ASSERT_NO_FATAL_FAILURE(maskeBuchen({QDate(jahr, 10, 2), false, "1200", "1000", "", 0, "1500,00", 0,
                                         {{QStringLiteral("Buchungstext"), QStringLiteral("Einzahlung Kasse auf Bank")},
                                          {QStringLiteral("Ausgangskonto"), QStringLiteral("1200")},
                                          {QStringLiteral("Gegenkonto"), QStringLiteral("1000")}}}));
    // 46 + 4 bookings, counted before aendernUndLoeschen takes one away again.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE LfdNr > 0 AND Neubuchung = 0")), 50);
    ASSERT_NO_FATAL_FAILURE(aendernUndLoeschen());
    bild(lauf.fenster.get(), "buchung");
}

// Locks January, then tries to book into it. The mask has to refuse with its message, and the
// journal must have as many rows afterwards as before.
void Abnahme::monatssperre() {
    Buchungsmaske* b = buchungsmaske();
    if (b && b->Bearbeitung) {
        // The next booking the mask went on to, nothing typed yet.
        ui::AntwortSkript ja;
        ja.msgBox(ui::vbYes);
        taste(Qt::Key_Escape);
    }
    // The mask is closed before the lock is set; maskeBuchen opens it again by the command.
    schliessen(b);
    {
        Meldungen m({});
        Dialoge d({[&](QWidget* w) {
            auto* f = qobject_cast<BuchungsjahrWechsel*>(w);
            ASSERT_TRUE(f) << w->metaObject()->className();
            // The index counts from zero: monat[0] is January, as is Monatssperren[0] below.
            klicken(f->monat[0]);
            EXPECT_TRUE(f->monat[0]->isChecked());
            bild(f, "monatsabschluss");
            klicken(f->commask[0]);
        }});
        befehl(QStringLiteral("BuchenBuchungsjahr"));
    }
    ASSERT_TRUE(m.Monatssperren[0]) << "January locked";
    const long vorher = anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal"));
    {
        // The refusal must come exactly once: a missing message fails as much as an additional
        // one.
        Meldungen m({{QStringLiteral("Der Buchungsmonat ist abgeschlossen!"), ui::vbOK}});
        ASSERT_NO_FATAL_FAILURE(maskeBuchen({QDate(jahr, 1, 15), false, "1000", "8400", "1776", 19, "59,50", 0,
                                             {{QStringLiteral("Buchungstext"), QStringLiteral("Nachtrag Januar")},
                                              {QStringLiteral("Ausgangskonto"), QStringLiteral("1000")},
                                              {QStringLiteral("Gegenkonto"), QStringLiteral("8400")}}},
                                            false));
    }
    // maskeBuchen has left the refused input standing; it is dropped here, with the question
    // answered by yes.
    b = buchungsmaske();
    {
        ui::AntwortSkript ja;
        ja.msgBox(ui::vbYes);
        taste(Qt::Key_Escape);
    }
    EXPECT_FALSE(b->Bearbeitung);
    // Counted without the filter on Neubuchung, so a row left behind by the dropped entry would
    // show too.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal")), vorher);
    // Holds because buchungen starts in February: a row in January could come from the refused
    // booking.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Month(Belegdatum) = 1")), 0);
}
