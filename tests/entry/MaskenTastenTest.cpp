// The booking mask by keyboard through real key events, each acting exactly
// once whichever control has the focus, and its pop-up menu.

#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "MaskenUmgebung.h"
#include "app/WertkopieEinsetzen.h"
#include "core/Einstellungen.h"
#include "entry/OPEGFenster.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Suche.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

// Counts the presses and releases of one key that reach a widget.
class Empfang : public QObject {
public:
    // One object watches one key code. taste() makes a new one for each key press, so the counts
    // start at 0 and belong to that press alone.
    explicit Empfang(int taste) : m_taste(taste) {}
    int druecken = 0, loslassen = 0;

protected:
    // Returning false passes every event on, so watching doesn't change what the widget does with
    // the key. Qt runs filters on the application object before those on the widget, so a key
    // taken there is never counted here.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == m_taste) ++druecken;
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == m_taste) ++loslassen;
        return false;
    }

private:
    int m_taste;
};

// The names have to match the window's command names exactly, umlauts included. SetUp() registers
// a recorder under each name, and the recorder logs the same UTF-8 bytes that the expected values
// are written in.
const char* const Befehle[] = {"Neu", "Schließen", "Optionen", "Belegdruck", "Suchen", "Korrektur", "Ändern", "Historie"};

// Fixture for the keyboard and menu tests. SetUp() puts recorders in place of the pop-up menu, the
// calculator, both lists and the commands. A test then compares the log in wirkung with what one
// key or one menu choice should have set off.
class MaskenTastenTest : public MaskenTest {
protected:
    // Log of effects in the order they happened. Comparing the whole vector shows a missing effect
    // as well as one that ran twice.
    std::vector<std::string> wirkung;
    // The entries of each pop-up shown, newest last. Only menue() and the tests empty it, so
    // back() is the menu shown last.
    std::vector<QStringList> menues;
    // Queue of answers for the pop-ups, one taken from the front per menu. When it is empty the
    // answer is 0, which means nothing was chosen.
    std::vector<int16_t> menuwahl;
    QString menuetitel;
    QWidget* menuefenster = nullptr;
    bool befehleAbfangen = true;
    ui::AntwortSkript skript;
    // Taken when the fixture is built, before a test can install its own function, so that
    // TearDown() can put it back.
    decltype(WertEinsetzen) vorherEinsetzen = WertEinsetzen;

    // The base class comes first because the bookings need its database. They become numbers 1
    // (10, account 4400) and 2 (4, account 4900), and the tests rely on these numbers and amounts.
    void SetUp() override {
        MaskenTest::SetUp();
        ASSERT_TRUE(buchen("1000", "4400", false, "10", D(2024, 1, 5)));
        ASSERT_TRUE(buchen("1000", "4900", true, "4", D(2024, 1, 6)));
        // Only booking 1 gets an Identnummer, so the value list behind F6 has exactly one value to
        // offer.
        db().SqliteAusfuehren("UPDATE Journal SET Identnummer = 'ID-7' WHERE LfdNr = 1", {});
        // Stands in for the real pop-up, which would wait for the user. It logs "Menü" before it
        // returns the choice, so "Menü" comes ahead of whatever that choice sets off.
        PopupAuswahlZeigen = [this](const QStringList& e, bool stil, QWidget* f, const QString& titel, int x, int y) -> int16_t {
            // A menu without a title is accepted only when the style flag is set. The context menu
            // comes without a title, the save field list with one.
            EXPECT_TRUE(stil || !titel.isEmpty());
            EXPECT_EQ(x, 0);
            EXPECT_EQ(y, 0);
            menues.push_back(e);
            menuetitel = titel;
            menuefenster = f;
            wirkung.push_back("Menü");
            if (menuwahl.empty()) return 0;
            const int16_t w = menuwahl.front();
            menuwahl.erase(menuwahl.begin());
            return w;
        };
        RechnerAufrufen = [this](bool u) { wirkung.push_back(u ? "Rechner(1)" : "Rechner(0)"); };
        // A default bookmark is returned as the answer of a list closed without a choice, so the
        // log shows only that the list was called.
        SuchlisteF5Zeigen = [this](const SuchlisteF5Angaben&) {
            wirkung.push_back("Suchliste");
            return dao::Lesezeichen();
        };
        WertlisteZeigen = [this](dao::Recordset&, const QFont&) -> std::optional<QString> {
            wirkung.push_back("Wertliste");
            return std::nullopt;
        };
        // b is captured by value and points to a string literal, so it stays valid after the loop.
        // The commands are registered with the class and not with one window, so they are in place
        // before a test opens the mask.
        for (const char* b : Befehle)
            Buchungsmaske::BefehlEintragen(QString::fromUtf8(b), [this, b](Buchungsmaske&) { wirkung.push_back(b); });
    }
    // The recorders hold a pointer to this fixture, and GoogleTest builds a new fixture for each
    // test. They have to be taken out here, or a later call would reach a destroyed object.
    void TearDown() override {
        for (const char* b : Befehle) Buchungsmaske::BefehlEintragen(QString::fromUtf8(b), {});
        PopupAuswahlZeigen = nullptr;
        RechnerAufrufen = nullptr;
        SuchlisteF5Zeigen = nullptr;
        WertlisteZeigen = nullptr;
        // Needed because one test installs its own function here. Without this line it would stay
        // in force for the tests that follow.
        WertEinsetzen = vorherEinsetzen;
        MaskenTest::TearDown();
    }
    // The real commands from here on.
    void befehleFreigeben() {
        // An empty function removes the recorder. After this call "Neu" or "Schließen" no longer
        // shows up in wirkung and has to be checked by its effect on the mask and the journal.
        for (const char* b : Befehle) Buchungsmaske::BefehlEintragen(QString::fromUtf8(b), {});
    }
    // Call it after oeffnen(): it needs the window, and the load done while opening then stays out
    // of the log.
    void beobachten() {
        // With the window as the context object, Qt drops the connection when the window is
        // destroyed.
        QObject::connect(fenster->Data1, &ui::Datensteuerung::recordsetGeaendert, fenster, [this] { wirkung.push_back("Laden"); });
        // Logs the bound value that gets stored, 0 or -1, and not the button's index. The two
        // differ once the sides are swapped.
        fenster->SSDBOptSet1[0]->Click.verbinden([this](int) {
            wirkung.push_back("Richtung " + vb::CStr(fenster->SSDBOptSet1[0]->gebundenerWert()).toStdString());
        });
    }
    ui::Band* band() { return fenster->ActiveBar21->BandNamens(QStringLiteral("mitb")); }
    // One key at the control; true when the key (press and release) reached it.
    bool taste(QWidget* ziel, Qt::Key k, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        // Back in the mask after a side window.
        fenster->window()->activateWindow();
        // Focus changes may be delivered through the event loop, so the events are processed
        // before the focus widget is read.
        ziel->setFocus();
        QApplication::processEvents();
        // The focus may sit on a child of the control, such as the line edit inside a number
        // field. The key goes to that child, as it would with a real keyboard, so the child is the
        // one watched.
        QWidget* f = QApplication::focusWidget();
        EXPECT_TRUE(f && (f == ziel || ziel->isAncestorOf(f))) << ziel->metaObject()->className();
        if (!f) return false;
        // The key may close the window and delete the widget. The guarded pointer then turns null,
        // and the filter isn't removed from a deleted object.
        QPointer<QWidget> bleibt = f;
        Empfang empfang(k);
        f->installEventFilter(&empfang);
        // The open-item window says in its caption how it was opened, and closes again.
        QTimer::singleShot(0, fenster, [this] {
            // A modal window keeps keyClick() from returning until it is closed. The timer is set
            // before the key press and fires inside the modal window's own event loop, where it
            // can close it. For other keys the cast gives null and nothing happens.
            if (auto* op = qobject_cast<OPEGFenster*>(QApplication::activeModalWidget())) {
                // F7 opens the same window type in both modes, so the end of the caption is what
                // tells entering from viewing.
                wirkung.push_back(op->windowTitle().endsWith(QStringLiteral(" eingeben")) ? "OP eingeben" : "OP ansehen");
                op->reject();
            }
        });
        QTest::keyClick(f, k, mod);
        QApplication::processEvents();
        if (bleibt) bleibt->removeEventFilter(&empfang);
        // If the window took only the press, the control would be left with a lone release, and
        // any action on key up would still run there.
        EXPECT_EQ(empfang.druecken, empfang.loslassen) << "press and release go the same way";
        return empfang.druecken > 0;
    }
    // Reads the menu without choosing anything. This needs an empty menuwahl, because an answer
    // still queued would be carried out.
    QStringList menue() {
        menues.clear();
        fenster->KontextmenueZeigen();
        return menues.empty() ? QStringList() : menues.back();
    }
};

}  // namespace

// Key x shift state x mode x focused control: what it does, exactly once,
// and whether the control gets it too.
TEST_F(MaskenTastenTest, TastentabelleNachModusUndFokus) {
    ASSERT_TRUE(oeffnen());
    beobachten();
    Buchungsmaske& f = *fenster;
    const auto ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    // One row of the table: the key with its modifiers, the mode (eingabe true while entering),
    // the control with the focus, the save field, the expected log, and whether the control itself
    // sees the key.
    struct Fall {
        Qt::Key taste;
        Qt::KeyboardModifiers mod;
        bool eingabe;
        QWidget* fokus;
        const char* speicherfeld;
        std::vector<std::string> wirkung;
        bool erreicht;
    };
    // The order of the rows matters in the direction set. From Key_A on, the keys that act
    // alternate between -1 and 0, so each has to change the value the one before it left. The
    // "bRUTTO" row shows that the save field's name is matched without regard to case.
    const Fall faelle[] = {
        // browsing
        {Qt::Key_F2, {}, false, f.TDBGrid1, "Brutto", {"Rechner(0)"}, false},
        {Qt::Key_F2, shift, false, f.Zeitraum, "Brutto", {"Rechner(0)"}, false},
        {Qt::Key_F5, {}, false, f.TDBGrid1, "Brutto", {"Suchliste"}, false},
        {Qt::Key_F6, {}, false, f.Zeitraum, "Brutto", {}, true},
        {Qt::Key_F7, {}, false, f.TDBGrid1, "Brutto", {"OP ansehen"}, false},
        {Qt::Key_F8, shift, false, f.TDBGrid1, "Brutto", {"Optionen"}, true},
        {Qt::Key_F8, ctrl | shift, false, f.Zeitraum, "Brutto", {"Optionen"}, true},
        {Qt::Key_F9, alt, false, f.TDBGrid1, "Brutto", {}, true},
        {Qt::Key_F11, {}, false, f.TDBGrid1, "Brutto", {}, true},
        {Qt::Key_K, ctrl, false, f.TDBGrid1, "Brutto", {}, true},
        {Qt::Key_K, ctrl | shift, false, f.TDBGrid1, "Brutto", {"Menü"}, true},
        {Qt::Key_R, ctrl, false, f.TDBGrid1, "Brutto", {"Laden"}, true},
        {Qt::Key_R, ctrl | shift, false, f.Zeitraum, "Brutto", {"Laden"}, true},
        {Qt::Key_Return, {}, false, f.TDBGrid1, "Brutto", {"Ändern"}, true},
        {Qt::Key_Escape, {}, false, f.TDBGrid1, "Brutto", {"Schließen"}, true},
        // entering
        {Qt::Key_F2, {}, true, f.TDBNumber1[0], "Brutto", {"Rechner(1)"}, false},
        // the account list's own search, not the window's
        {Qt::Key_F5, {}, true, f.KontoGegen, "Brutto", {"Suchliste"}, true},
        // the template list from the plain fields, the set and the voucher combos
        {Qt::Key_F5, {}, true, f.TDBText1, "Brutto", {"Suchliste"}, false},
        {Qt::Key_F5, shift, true, f.TDBDate1, "Brutto", {"Suchliste"}, false},
        {Qt::Key_F5, {}, true, f.TDBNumber1[0], "Brutto", {"Suchliste"}, false},
        {Qt::Key_F5, {}, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {"Suchliste"}, false},
        {Qt::Key_F5, {}, true, f.BelegNummer, "Brutto", {"Suchliste"}, false},
        {Qt::Key_F5, {}, true, f.FreieBuchung, "Brutto", {}, true},
        {Qt::Key_F6, {}, true, f.TDBText1, "Brutto", {"Wertliste"}, false},
        {Qt::Key_F6, {}, true, f.KontoGegen, "Brutto", {"Wertliste"}, false},
        {Qt::Key_F6, {}, true, f.FreieBuchung, "Brutto", {}, true},
        {Qt::Key_F7, {}, true, f.TDBDate1, "Brutto", {}, true},
        {Qt::Key_F7, {}, true, f.TDBNumber1[0], "Brutto", {"OP eingeben"}, false},
        {Qt::Key_F8, shift, true, f.TDBNumber1[0], "Brutto", {}, true},
        {Qt::Key_F9, alt, true, f.TDBDate1, "Brutto", {"Neu"}, false},
        {Qt::Key_K, ctrl | shift, true, f.TDBDate1, "Brutto", {"Menü"}, true},
        {Qt::Key_R, ctrl, true, f.TDBDate1, "Brutto", {}, true},
        {Qt::Key_Return, {}, true, f.TDBNumber1[0], "Brutto", {"Neu"}, false},
        {Qt::Key_Return, {}, true, f.TDBNumber1[0], "bRUTTO", {"Neu"}, false},
        {Qt::Key_Return, {}, true, f.TDBNumber1[0], "", {}, true},
        {Qt::Key_Return, {}, true, f.KontoGegen, "Brutto", {}, true},
        {Qt::Key_Return, {}, true, f.TDBText1, "Identnummer", {"Neu"}, false},
        {Qt::Key_Escape, {}, true, f.TDBNumber1[0], "Brutto", {"Schließen"}, true},
        // the direction keys in the direction set only
        {Qt::Key_E, {}, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {"Richtung 0"}, true},
        {Qt::Key_A, {}, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {"Richtung -1"}, true},
        {Qt::Key_Plus, Qt::KeypadModifier, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {"Richtung 0"}, true},
        {Qt::Key_Plus, {}, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {}, true},
        {Qt::Key_Minus, Qt::KeypadModifier, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {"Richtung -1"}, true},
        {Qt::Key_S, shift, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {"Richtung 0"}, true},
        {Qt::Key_H, {}, true, f.SSDBOptSet1[0]->Option(0), "Brutto", {"Richtung -1"}, true},
        {Qt::Key_E, {}, true, f.SSDBOptSet1[1]->Option(0), "Brutto", {}, true},
    };
    for (const Fall& c : faelle) {
        SCOPED_TRACE(QKeySequence(int(c.mod) | c.taste).toString().toStdString() + (c.eingabe ? " Eingabe " : " Blättern ") +
                     c.fokus->metaObject()->className() + " " + c.speicherfeld);
        // The first argument is true for browsing, the opposite of eingabe. The mode is switched
        // only when a row needs the other one, so it changes once in the whole table.
        if (c.eingabe != f.Bearbeitung) f.BearbeitungsmodusSetzen(!c.eingabe, false);
        f.Speicherfeld = QString::fromUtf8(c.speicherfeld);
        // Cleared for each row, so a flag left by an earlier Alt+F9 can't count for the next key.
        f.BelegdruckNachSpeichern = false;
        // Cleared after the mode switch, so anything the switch itself sets off isn't blamed on
        // the key.
        wirkung.clear();
        EXPECT_EQ(taste(c.fokus, c.taste, c.mod), c.erreicht);
        EXPECT_EQ(wirkung, c.wirkung);
        // Only Alt+F9 while entering asks for the voucher after saving. The flag can still be seen
        // here because "Neu" is a recorder and saves nothing.
        EXPECT_EQ(f.BelegdruckNachSpeichern, c.taste == Qt::Key_F9 && c.eingabe);
    }
    f.BearbeitungsmodusSetzen(true, false);
}

// F7 on an empty list does nothing and the key reaches the control.
TEST_F(MaskenTastenTest, OffenePostenNurMitBuchungen) {
    // Opening with period 2 gives a list without rows, although SetUp() posted two bookings.
    ASSERT_TRUE(oeffnen(2));
    wirkung.clear();
    EXPECT_TRUE(taste(fenster->TDBGrid1, Qt::Key_F7));
    EXPECT_TRUE(wirkung.empty());
}

// Enter in the save field with its list open takes the row first; the next Enter saves.
TEST_F(MaskenTastenTest, EnterMitOffenerListeSpeichertNicht) {
    ASSERT_TRUE(oeffnen());
    fenster->BearbeitungsmodusSetzen(false, false);
    // Enter saves only in the control that belongs to the save field, so it is set to the field of
    // the combo under test.
    fenster->Speicherfeld = QStringLiteral("Gegenkonto");
    fenster->KontoGegen->setFocus();
    QApplication::processEvents();
    fenster->KontoGegen->OpenCombo();
    QApplication::processEvents();
    ASSERT_TRUE(fenster->KontoGegen->IsOpen());
    wirkung.clear();
    // The focus is read again because opening the list may have moved it. The key is sent
    // directly, since taste() would first activate the window and set the focus anew, which could
    // close the list.
    QWidget* f = QApplication::focusWidget();
    ASSERT_TRUE(f);
    QTest::keyClick(f, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(wirkung.empty());
    // Makes sure the list is closed before the second Enter, whether or not the first one closed
    // it.
    fenster->KontoGegen->CloseCombo();
    // False because the window now uses Enter for saving and the combo doesn't see it.
    EXPECT_FALSE(taste(fenster->KontoGegen, Qt::Key_Return));
    EXPECT_EQ(wirkung, std::vector<std::string>{"Neu"});
    fenster->BearbeitungsmodusSetzen(true, false);
}

// Swapped sides: the keys still store what they mean, through the button's code.
TEST_F(MaskenTastenTest, RichtungstastenBeiGetauschtenSeiten) {
    ASSERT_TRUE(oeffnen());
    beobachten();
    ui::Optionsgruppe* set = fenster->SSDBOptSet1[0];
    set->setOptionen({QStringLiteral("&Ausgabe"), QStringLiteral("&Einnahme")}, 2);
    // The codes follow the order of the buttons: button 0 (Ausgabe) stores -1 and button 1
    // (Einnahme) stores 0. Key E must therefore log "Richtung 0" and leave Value() at 1, where
    // using the code as an index would pick button 0.
    set->setCodes(QStringLiteral("-1/0"));
    fenster->BearbeitungsmodusSetzen(false, false);
    for (const auto& [t, code, knopf] : {std::tuple{Qt::Key_E, "Richtung 0", 1}, std::tuple{Qt::Key_A, "Richtung -1", 0},
                                         std::tuple{Qt::Key_S, "Richtung 0", 1}, std::tuple{Qt::Key_H, "Richtung -1", 0}}) {
        wirkung.clear();
        EXPECT_TRUE(taste(set->Option(0), t));
        EXPECT_EQ(wirkung, std::vector<std::string>{code});
        EXPECT_EQ(set->Value(), knopf);
    }
    // While browsing the letters do nothing.
    fenster->BearbeitungsmodusSetzen(true, false);
    // The direction is noted first, because the loop left it on a real choice that must not move.
    wirkung.clear();
    const int vorher = set->Value();
    // 69 is the key code of the letter E. It is passed as a variable the handler could change, so
    // finding 69 afterwards shows that the handler left the key alone.
    int e = 69;
    // Calling the handler directly tests its own check of the mode, without needing the focus in
    // the set.
    fenster->SSDBOptSet1_KeyUp(0, e, 0);
    EXPECT_EQ(e, 69);
    EXPECT_EQ(set->Value(), vorher);
    EXPECT_TRUE(wirkung.empty());
}

// F2's result and F6's value go straight into the field, are saved with the
// booking by Enter in the save field, and the clipboard stays as it was.
TEST_F(MaskenTastenTest, RechnerUndWertkopieInsFeldOhneZwischenablage) {
    ASSERT_TRUE(oeffnen());
    // Enter has to save for real here, because the result is read back from the journal.
    befehleFreigeben();
    // A marker text: if either way into the field went through the clipboard, the last check would
    // find something else.
    QApplication::clipboard()->setText(QStringLiteral("Zwischenablage"));
    // As the program installs it: the value straight into the field.
    WertEinsetzen = [](QWidget* feld, const QString& wert) { FeldwertEinsetzen(feld, wert, true); };
    QStringList angeboten;
    // Replaces the recorder from SetUp(). It collects every value offered and then answers as if
    // "ID-7" had been picked. It refers to a local list, which is fine because TearDown() clears
    // the hook before another test runs.
    WertlisteZeigen = [&](dao::Recordset& werte, const QFont&) -> std::optional<QString> {
        for (; !werte.Eof(); werte.MoveNext()) angeboten << vb::CStr(werte.Wert(0));
        return QStringLiteral("ID-7");
    };
    RechnerAufrufen = [&](bool u) {
        // True is what the mask passes while entering, the "Rechner(1)" of the key table.
        EXPECT_TRUE(u);
        auto* zeile = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        // In a lambda a failed ASSERT leaves only the lambda, so the test itself would go on to
        // its later checks.
        ASSERT_TRUE(zeile);
        // The old amount is selected so that the result replaces it. Otherwise 119,00 could end up
        // next to the 4,00 already in the field.
        zeile->selectAll();
        FeldwertEinsetzen(zeile, QStringLiteral("119,00"), false);
    };
    // Booking 2 is the one to change: it has the amount 4 and no Identnummer, so both new values
    // can be told from the old ones.
    ASSERT_TRUE(fenster->Data1->MoveLast());
    ASSERT_EQ(aktuelleLfdNr(), 2);
    fenster->WerkzeugAusfuehren(QStringLiteral("Ändern"));
    ASSERT_TRUE(fenster->Bearbeitung);
    EXPECT_FALSE(taste(fenster->TDBText1, Qt::Key_F6));
    EXPECT_EQ(angeboten, QStringList{QStringLiteral("ID-7")});
    EXPECT_EQ(fenster->TDBText1->Text(), QStringLiteral("ID-7"));
    EXPECT_FALSE(taste(fenster->TDBNumber1[0], Qt::Key_F2));
    // The focus is still in the amount's line edit, so the user can go on typing or press Enter
    // there.
    EXPECT_EQ(QApplication::focusWidget(), fenster->TDBNumber1[0]->zeile());
    fenster->Speicherfeld = QStringLiteral("Brutto");
    EXPECT_FALSE(taste(fenster->TDBNumber1[0], Qt::Key_Return));
    // Entry mode ends only if the booking was saved. If it wasn't, the last message shown is
    // printed as the likely reason.
    EXPECT_FALSE(fenster->Bearbeitung) << (anzeige.meldungen.empty() ? "" : anzeige.meldungen.back().text.toStdString());
    // The booking is read from the journal and not from the fields, which would show the new
    // values even if nothing had been stored.
    dao::Recordset j = journal();
    j.Seek("=", vb::Variant(int32_t(2)));
    ASSERT_FALSE(j.NoMatch());
    EXPECT_EQ(vb::CStr(j.Wert("Identnummer")), QStringLiteral("ID-7"));
    EXPECT_EQ(vb::CCur(j.Wert("Brutto")), C("119"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Zwischenablage"));
}

// Ctrl+R shows what another station saved meanwhile and stays on the booking.
TEST_F(MaskenTastenTest, StrgRLiestNeuAufDerselbenBuchung) {
    ASSERT_TRUE(oeffnen());
    ASSERT_TRUE(fenster->Data1->MoveLast());
    ASSERT_EQ(zeilen(), 2);
    // Posted to the journal past the open window, as another station would do it. The count
    // therefore stays at 2 until the key is pressed.
    ASSERT_TRUE(buchen("1000", "4400", false, "7", D(2024, 1, 7)));
    EXPECT_EQ(zeilen(), 2);
    EXPECT_TRUE(taste(fenster->TDBGrid1, Qt::Key_R, Qt::ControlModifier));
    EXPECT_EQ(zeilen(), 3);
    // Booking 2 was the last row before and isn't any more, so going to the first or the last row
    // after loading would be noticed.
    EXPECT_EQ(aktuelleLfdNr(), 2);
}

// The menu's entries with their disabled and ticked states.
TEST_F(MaskenTastenTest, KontextmenueEintraege) {
    // An entry reads "caption;tool;disabled;ticked", with 1 for a set state and empty for an unset
    // one. "Buchung löschen;Löschen;1" is thus disabled, and "Symbolleiste ausblenden;;;1" is
    // ticked. The second row disables its entries through the empty list, the third through the
    // lock and the switched-off tools.
    const struct {
        int16_t zeitraum;
        bool sperre, bandAus, aendernAus, druckAus;
        int16_t form;
        const char* speicherfeld;
        const char* loeschen;
        const char* aendern;
        const char* druck;
        const char* leiste;
        const char* feld;
        // Layout n is at position 16 + n, so form 0 is ticked at 16 and form 3 at 19. Position 15
        // belongs to the user layout, form -1.
        int haken;  // the ticked layout entry, 15 to 19
    } faelle[] = {
        {0, false, false, false, false, 0, "Brutto", "Buchung löschen;Löschen;", "Buchung ändern;Ändern;", "Belegdruck;Drucken;",
         "Symbolleiste ausblenden;;;", "Speicherfeld: Brutto", 16},
        {2, false, false, false, false, 2, "", "Buchung löschen;Löschen;1", "Buchung ändern;Ändern;1", "Belegdruck;Drucken;1",
         "Symbolleiste ausblenden;;;", "Speicherfeld: Nicht eingestellt", 18},
        {0, true, true, true, true, 3, "Netto", "Buchung löschen;Löschen;1", "Buchung ändern;Ändern;1", "Belegdruck;Drucken;1",
         "Symbolleiste ausblenden;;;1", "Speicherfeld: Netto", 19},
    };
    for (const auto& c : faelle) {
        SCOPED_TRACE(c.feld);
        // Set before the window opens, so it holds however early the mask reads it.
        Optionen().LöschsperreStammdaten = c.sperre;
        ASSERT_TRUE(oeffnen(c.zeitraum));
        fenster->Speicherfeld = QString::fromUtf8(c.speicherfeld);
        // Only the number is set and the layout isn't switched, which is enough to move the tick.
        fenster->Maskenform = c.form;
        if (c.bandAus) band()->setVisible(false);
        if (c.aendernAus) band()->ToolNamens(QStringLiteral("Ändern"))->setEnabled(false);
        if (c.druckAus) band()->ToolNamens(QStringLiteral("Belegdruck"))->setEnabled(false);
        const QStringList e = menue();
        // Stops here on a wrong count, because the checks below index up to entry 18.
        ASSERT_EQ(e.size(), 19);
        EXPECT_EQ(menuefenster, fenster);
        EXPECT_TRUE(menuetitel.isEmpty());
        // The first 14 entries in menu order. The empty strings at positions 2, 7 and 12 are the
        // separators.
        const QStringList fest{QString::fromUtf8(c.druck),
                               QString(),
                               QStringLiteral("Suchmenü aufrufen;Suchen"),
                               QStringLiteral("Suche ausschalten"),
                               QString::fromUtf8(c.leiste),
                               QStringLiteral("Buchungsoptionen;Optionen"),
                               QString(),
                               QString::fromUtf8(c.loeschen),
                               QStringLiteral("Neue Buchung erstellen;Neu"),
                               QString::fromUtf8(c.aendern),
                               QStringLiteral("Historie;Historie;"),
                               QString(),
                               QString::fromUtf8(c.feld),
                               QStringLiteral("Maskengestaltung: Einschalten;Gestalten")};
        EXPECT_EQ(e.mid(0, 14), fest);
        // Positions count from 1 and the list from 0, hence pos - 1. Position 17, for example, is
        // e[16], "Standardmaske2".
        for (int pos = 15; pos <= 19; ++pos) {
            const QString name = pos == 15 ? QStringLiteral("Benutzermaske") : QStringLiteral("Standardmaske") + QString::number(pos - 15);
            EXPECT_EQ(e[pos - 1], name + QStringLiteral(";;;") + (pos == c.haken ? QStringLiteral("1") : QString())) << pos;
        }
        band()->setVisible(true);
        schliessen();
    }
    // The options outlive the window, so the lock is taken back before the mask is opened again.
    Optionen().LöschsperreStammdaten = false;
    // The user layout in use is ticked.
    ASSERT_TRUE(oeffnen());
    fenster->Maskenform = -1;
    EXPECT_EQ(menue()[14], QStringLiteral("Benutzermaske;;;1"));
    // Design mode on: 15 entries, the two ways out instead of the layouts.
    fenster->MaskengestaltungEinschalten();
    ASSERT_TRUE(fenster->Gestaltungsmodus);
    const QStringList e = menue();
    ASSERT_EQ(e.size(), 15);
    EXPECT_EQ(e[13], QStringLiteral("Maskengestaltung: Ausschalten und speichern;Gestalten"));
    EXPECT_EQ(e[14], QStringLiteral("Maskengestaltung: Ausschalten ohne speichern"));
    // Leaves the designer without storing a user layout.
    fenster->MaskengestaltungOhneSpeichern();
}

// A choice runs its command once; a separator, "Zurück" or no choice run nothing.
TEST_F(MaskenTastenTest, KontextmenueWahlFuehrtAus) {
    ASSERT_TRUE(oeffnen());
    // Position 8 is the entry "Buchung löschen;Löschen", and the command it runs is "Korrektur".
    // Positions 4, 5 and 13 onwards act in the mask itself and are tested elsewhere.
    const std::pair<int16_t, std::vector<std::string>> faelle[] = {
        {0, {}},          {1, {"Belegdruck"}}, {2, {}},          {3, {"Suchen"}},   {6, {"Optionen"}},
        {7, {}},          {8, {"Korrektur"}},  {9, {"Neu"}},     {10, {"Ändern"}},  {11, {"Historie"}},
        {12, {}},
    };
    for (const auto& [wahl, soll] : faelle) {
        SCOPED_TRACE(wahl);
        menuwahl = {wahl};
        wirkung.clear();
        fenster->KontextmenueZeigen();
        // The menu hook logs "Menü" first, so everything after it was set off by the choice.
        std::vector<std::string> ist(wirkung.begin() + 1, wirkung.end());
        EXPECT_EQ(ist, soll);
    }
    // Position 14 starts the designer; in design mode 15 leaves it without
    // saving (the layout in use stays), 14 leaves it saving the user layout.
    menuwahl = {14};
    fenster->KontextmenueZeigen();
    ASSERT_TRUE(fenster->Gestaltungsmodus);
    // Remembered to show that leaving without saving keeps the layout in use, whereas saving below
    // changes it to -1.
    const int16_t form = fenster->Maskenform;
    menuwahl = {15};
    fenster->KontextmenueZeigen();
    EXPECT_FALSE(fenster->Gestaltungsmodus);
    EXPECT_EQ(fenster->Maskenform, form);
    menuwahl = {14};
    fenster->KontextmenueZeigen();
    ASSERT_TRUE(fenster->Gestaltungsmodus);
    menuwahl = {14};
    fenster->KontextmenueZeigen();
    EXPECT_FALSE(fenster->Gestaltungsmodus);
    EXPECT_EQ(fenster->Maskenform, -1);
    // While entering: four entries; "Zurück" and no choice do nothing.
    fenster->BearbeitungsmodusSetzen(false, false);
    // Position 3 is the separator and position 4 is "Zurück;Ende", so only 1 and 2 run a command.
    for (const auto& [wahl, soll] : {std::pair<int16_t, std::vector<std::string>>{0, {}},
                                     std::pair<int16_t, std::vector<std::string>>{1, {"Neu"}},
                                     std::pair<int16_t, std::vector<std::string>>{2, {"Schließen"}},
                                     std::pair<int16_t, std::vector<std::string>>{4, {}}}) {
        menuwahl = {wahl};
        wirkung.clear();
        fenster->KontextmenueZeigen();
        ASSERT_EQ(menues.back(), (QStringList{QStringLiteral("Buchung speichern;Neu"),
                                             QStringLiteral("Eingabe abbrechen ohne speichern;Schließen"), QString(),
                                             QStringLiteral("Zurück;Ende")}));
        EXPECT_EQ(std::vector<std::string>(wirkung.begin() + 1, wirkung.end()), soll) << wahl;
        // Entry mode stays on even after "Neu" and "Schließen", because the recorders do nothing
        // but log. Each round therefore gets the same entry menu.
        EXPECT_TRUE(fenster->Bearbeitung);
    }
    fenster->BearbeitungsmodusSetzen(true, false);
}

// The entries that act in the mask itself: search off, the toolbar, the
// save field and the layouts.
TEST_F(MaskenTastenTest, KontextmenueSucheLeisteSpeicherfeldLayout) {
    ASSERT_TRUE(oeffnen());
    // The search condition takes effect only on loading, so the list is loaded by hand. It then
    // shows booking 1 alone.
    fenster->Suchbedingung = QStringLiteral("LfdNr = 1");
    fenster->JournalLaden();
    ASSERT_EQ(zeilen(), 1);
    menuwahl = {4};
    fenster->KontextmenueZeigen();
    EXPECT_TRUE(fenster->Suchbedingung.isEmpty());
    // Both bookings are back, so the entry clears the condition and also loads the list again.
    EXPECT_EQ(zeilen(), 2);
    // The toolbar hides and shows again.
    menuwahl = {5};
    fenster->KontextmenueZeigen();
    EXPECT_FALSE(band()->Visible());
    menuwahl = {5};
    fenster->KontextmenueZeigen();
    EXPECT_TRUE(band()->Visible());
    // The save field from the journal's fields: "Kein Speicherfeld", "-", then the fields.
    QStringList felder;
    for (int i = 0; i < fenster->Data1->Recordset().Fields().Count(); ++i) felder << fenster->Data1->Recordset().Fields()(i).Name();
    // indexOf() gives -1 for a missing name. The check that follows catches this, because -1 + 3
    // would silently choose the separator.
    const int gegen = int(felder.indexOf(QStringLiteral("Gegenkonto")));
    ASSERT_GE(gegen, 0);
    // Two menus are answered in a row: 13 opens the list of fields and the second number picks
    // from it. Two entries come before the fields and positions count from 1, so field index 0 is
    // at position 3.
    menuwahl = {13, int16_t(gegen + 3)};
    fenster->KontextmenueZeigen();
    EXPECT_EQ(menuetitel, QStringLiteral("Speicherfeld"));
    EXPECT_EQ(fenster->Speicherfeld, QStringLiteral("Gegenkonto"));
    // Calling menue() here relies on both answers having been used up.
    EXPECT_EQ(menue()[12], QStringLiteral("Speicherfeld: Gegenkonto"));
    // A built-in layout, and the booking shown again; what a field showed
    // while browsing is never written into the row (it would bypass the posting).
    fenster->TDBNumber1[0]->setValue(vb::Variant(C("999")));
    menuwahl = {18};
    fenster->KontextmenueZeigen();
    EXPECT_EQ(fenster->Maskenform, 2);
    // The 999 typed over it is gone and the field shows the amount of booking 1 again.
    EXPECT_EQ(vb::CCur(fenster->TDBNumber1[0]->Value()), C("10"));
    // The stored row is read as well, because a correct field alone wouldn't show whether 999 had
    // been written on the way.
    dao::Recordset j = journal();
    j.Seek("=", vb::Variant(int32_t(1)));
    EXPECT_EQ(vb::CCur(j.Wert("Brutto")), C("10"));
    // The user layout before one was saved: the message, then standard mask 1.
    menuwahl = {15};
    // The count is taken beforehand, so the check finds exactly one new message whatever was shown
    // earlier.
    const size_t meldungen = anzeige.meldungen.size();
    fenster->KontextmenueZeigen();
    ASSERT_EQ(anzeige.meldungen.size(), meldungen + 1);
    EXPECT_EQ(anzeige.meldungen.back().text,
              QStringLiteral("Es ist noch keine Definition für eine Benutzermaske vorhanden!\r\r"
                             "Sie müssen zuerst die Maskengestaltung einschalten und dann\r"
                             "die Maske speichern. Erst dann kann auf eine Benutzermaske\r"
                             "umgeschaltet werden.\r\r"
                             "Es wird daher jetzt die Standardmaske 1 wieder eingestellt."));
    // Form 0 is standard mask 1. The mask was on form 2 just before, so this is a real switch and
    // not the old layout kept.
    EXPECT_EQ(fenster->Maskenform, 0);
    const QStringList e = menue();
    EXPECT_EQ(e[14], QStringLiteral("Benutzermaske;;;"));
    EXPECT_EQ(e[15], QStringLiteral("Standardmaske1;;;1"));
}

// A right click on the mask's containers opens the menu; other buttons do not.
TEST_F(MaskenTastenTest, RechtsklickAufDieBehaelter) {
    ASSERT_TRUE(oeffnen());
    // The casts give all three containers the same type, which the braced list in the loop needs.
    for (QWidget* w : {static_cast<QWidget*>(fenster->ElasticOne1), static_cast<QWidget*>(fenster->ElasticOne2[0]),
                       static_cast<QWidget*>(fenster->ElasticOne2[1])}) {
        // menue is the expected number of menus here and hides the fixture's method of that name.
        // It is unsigned so that it compares cleanly with size().
        for (const auto& [knopf, menue] : {std::pair{Qt::LeftButton, 0u}, std::pair{Qt::MiddleButton, 0u}, std::pair{Qt::RightButton, 1u}}) {
            menues.clear();
            QTest::mouseClick(w, knopf, {}, QPoint(2, 2));
            EXPECT_EQ(menues.size(), menue) << knopf;
        }
    }
}

// With the real commands: F9 of the toolbar starts one booking, Esc in a
// field cancels it without a placeholder left, Esc in the list closes.
TEST_F(MaskenTastenTest, EscBrichtAbUndSchliesst) {
    ASSERT_TRUE(oeffnen());
    befehleFreigeben();
    // Counts the rows marked as a booking being entered, straight from the database. The statement
    // has to be stepped once before its column can be read.
    const auto platzhalter = [this] {
        dao::Anweisung a(db(), "SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0");
        a.Schritt();
        return vb::CLng(a.Spalte(0));
    };
    fenster->TDBGrid1->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
    QApplication::processEvents();
    ASSERT_TRUE(fenster->Bearbeitung);
    // Exactly one placeholder shows that F9 started a single booking, even though a tool and a key
    // handler could both react to it.
    EXPECT_EQ(platzhalter(), 1);
    // The field sees Esc too, and the mask still cancels the entry.
    EXPECT_TRUE(taste(fenster->TDBDate1, Qt::Key_Escape));
    EXPECT_FALSE(fenster->Bearbeitung);
    EXPECT_EQ(platzhalter(), 0);
    EXPECT_EQ(zeilen(), 2);
    // Turns null when the window is deleted, which is how the test can tell that it really closed.
    QPointer<Buchungsmaske> f = fenster;
    EXPECT_TRUE(taste(fenster->TDBGrid1, Qt::Key_Escape));
    // Qt holds back deletions asked for by deleteLater() until control returns to the proper event
    // loop, and processEvents() doesn't carry them out. They are therefore sent explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(f);
    // The fixture's pointer is cleared so that TearDown() doesn't use a deleted window.
    if (!f) fenster = nullptr;
}

// The option sets of the mask (Einnahme/Ausgabe, Brutto/Br+USt/Netto/Ne+USt)
// are one Tab stop each, as on Windows: the arrow keys move and choose
// within the set, Tab and Shift+Tab leave it, whichever option is chosen.
TEST_F(MaskenTastenTest, OptionsgruppeEinTabulatorhalt) {
    ASSERT_TRUE(oeffnen());
    fenster->BearbeitungsmodusSetzen(false, false);
    // The focus is on an option inside the set and not on the set itself, so the set is looked for
    // among its ancestors. No focus at all counts as outside.
    const auto imSet = [](ui::Optionsgruppe* g) {
        QWidget* f = QApplication::focusWidget();
        return f && g->isAncestorOf(f);
    };
    for (ui::Optionsgruppe* g : {fenster->SSDBOptSet1[0], fenster->SSDBOptSet1[1]}) {
        SCOPED_TRACE(g->Anzahl());
        // Starts from a known option, because the steps below give fixed results only from 0.
        g->setValue(0);
        g->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(imSet(g));
        EXPECT_EQ(QApplication::focusWidget(), g->Option(0)) << "the chosen option takes the focus";
        // Right and Down choose the next option, Left and Up the one before, round the set.
        const struct { Qt::Key taste; int danach; } schritte[] = {
            {Qt::Key_Right, 1}, {Qt::Key_Left, 0}, {Qt::Key_Up, g->Anzahl() - 1}, {Qt::Key_Down, 0}, {Qt::Key_Down, 1}};
        // With four options the steps go 0, 1, 0, 3, 0, 1, and with two options 0, 1, 0, 1, 0, 1.
        // Up from 0 tests the wrap to the end and the following Down the wrap back. Both sets end
        // on option 1.
        for (const auto& s : schritte) {
            // Each key goes to whatever has the focus now, so a step works only if the one before
            // moved the focus along with the choice.
            QTest::keyClick(QApplication::focusWidget(), s.taste);
            QApplication::processEvents();
            EXPECT_EQ(g->Value(), s.danach) << s.taste;
            EXPECT_EQ(QApplication::focusWidget(), g->Option(s.danach)) << s.taste;
        }
        // One Tab leaves the set, from whichever option holds the focus.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_FALSE(imSet(g)) << "Tab stayed in the set";
        // Qt reports Shift+Tab as its own key, Key_Backtab, with the Shift modifier set.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_TRUE(imSet(g)) << "Shift+Tab comes back to the set";
        // In the set of four, option 1 is neither the first nor the last, so this can't pass by
        // simply landing at one end.
        EXPECT_EQ(QApplication::focusWidget(), g->Option(1)) << "to its chosen option";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_FALSE(imSet(g)) << "Shift+Tab leaves it again";
    }
    fenster->BearbeitungsmodusSetzen(true, false);
}
