/*
 * Drives the input-field helpers against real widgets in one top-level window. Each test builds
 * its fields through the fixture, sets tag, data field, format or limits on them, calls the helper
 * and reads the result back from the widget, the recorded status texts or the recorded message
 * box. The helpers also read the active client state and the program options, which are shared by
 * the whole process, so the fixture puts back the client state and the arrow-key option after each
 * test. Tests that depend on focus or key presses must show the window first.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "EingabeUmgebung.h"
#include "core/Mandant.h"
#include "framework/Eingabefelder.h"
#include "platform/dao/DaoTestHilfe.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"

using vb::Variant;

namespace {

// Supplies an empty window with a vertical layout. The client state is copied before a test and
// written back afterwards, so a test may change separators, formats or fiscal year freely.
class Eingabefelder : public EingabeTest {
protected:
    void SetUp() override {
        EingabeTest::SetUp();
        m_mandant = AktiverMandant();
        fenster = std::make_unique<QWidget>();
        layout = new QVBoxLayout(fenster.get());
    }
    void TearDown() override {
        // The window goes first, taking its child widgets with it, while the base fixture still
        // has the twips scale set and the workspace open.
        fenster.reset();
        AktiverMandant() = m_mandant;
        Optionen().AufAbPfeileVerwenden = false;
        EingabeTest::TearDown();
    }
    template <class T>
    T* neu() {
        // The window is the parent and owns the widget; tests keep plain pointers and must not
        // delete them.
        auto* w = new T(fenster.get());
        layout->addWidget(w);
        return w;
    }
    // Focus and key events need an active window, so it is activated explicitly and the pending
    // events are run before the test goes on.
    void zeigen() {
        fenster->show();
        fenster->activateWindow();
        QApplication::setActiveWindow(fenster.get());
        QApplication::processEvents();
    }
    std::unique_ptr<QWidget> fenster;
    QVBoxLayout* layout = nullptr;
    MandantZustand m_mandant;
};

}  // namespace

TEST_F(Eingabefelder, SperrenTrifftNurGebundeneFelder) {
    auto* text = neu<ui::Textfeld>();
    text->setDataField(QStringLiteral("Name"));
    auto* zahl = neu<ui::Zahlenfeld>();
    zahl->setDataField(QStringLiteral("Betrag"));
    auto* combo = neu<ui::TDBCombo>();
    combo->setDataField(QStringLiteral("Konto"));
    auto* gebunden = neu<QLabel>();
    ui::DataFieldSetzen(gebunden, QStringLiteral("Saldo"));
    auto* frei = neu<QLabel>();
    auto* knopf = neu<QPushButton>();
    auto* grid = neu<ui::TDBGrid>();
    auto* ohne = neu<ui::Datumsfeld>();  // a date input without field
    // Locking and unlocking run over the same widgets, so the second pass also proves that the
    // lock is lifted again. What counts is a non-empty data field, not the widget type: the bound
    // label follows the lock, while the date input without a field stays enabled.
    for (bool sperren : {true, false}) {
        DatenfelderSperren(fenster.get(), sperren);
        for (QWidget* w : std::initializer_list<QWidget*>{text, zahl, combo, gebunden}) EXPECT_EQ(w->isEnabled(), !sperren);
        for (QWidget* w : std::initializer_list<QWidget*>{frei, knopf, grid, ohne}) EXPECT_TRUE(w->isEnabled());
    }
}

TEST_F(Eingabefelder, AktiviertZeigtHinweisTagOderFeld) {
    auto* feld = neu<QLineEdit>();
    auto* memo = neu<QPlainTextEdit>();
    zeigen();
    struct Fall {
        const char* hinweis;
        const char* tag;
        const char* datafield;
        const char* status;  // nullptr: unchanged
    };
    // The first non-empty text wins, in the order hint, tag, data field. A hint is shown as it is,
    // the other two get the prefix: tag "Kontonummer" beats field "KontoNr" and gives "Eingabefeld
    // Kontonummer". With all three empty no status text is sent.
    const Fall faelle[] = {
        {"Betrag eingeben", "Betrag", "Betrag", "Betrag eingeben"},
        {"", "Kontonummer", "KontoNr", "Eingabefeld Kontonummer"},
        {"", "", "KontoNr", "Eingabefeld KontoNr"},
        {"", "", "", nullptr},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.status ? fall.status : "(keiner)");
        ui::TagSetzen(feld, QString::fromUtf8(fall.tag));
        ui::DataFieldSetzen(feld, QString::fromUtf8(fall.datafield));
        // Emptied per row, so that the count of one below belongs to this call alone.
        m_oberflaeche.hilfetexte.clear();
        EingabefeldAktiviert(feld, Variant(QString::fromUtf8(fall.hinweis)));
        if (fall.status) {
            ASSERT_EQ(m_oberflaeche.hilfetexte.size(), 1u);
            EXPECT_EQ(m_oberflaeche.hilfetexte[0], QString::fromUtf8(fall.status));
        } else {
            EXPECT_TRUE(m_oberflaeche.hilfetexte.empty());
        }
    }
    feld->setText(QStringLiteral("Kasse"));
    // A cursor in the middle with nothing selected shows that the selection of the whole text
    // comes from the call.
    feld->setCursorPosition(2);
    EingabefeldAktiviert(feld);
    EXPECT_EQ(feld->selectedText(), QStringLiteral("Kasse"));
    memo->setPlainText(QStringLiteral("Zeile eins"));
    // textCursor() returns a copy, so the moved cursor has to be set back. Unlike the single-line
    // field, a multi-line one keeps its cursor at 3 and gets no selection.
    QTextCursor c = memo->textCursor();
    c.setPosition(3);
    memo->setTextCursor(c);
    EingabefeldAktiviert(memo, Variant(QStringLiteral("Notiz")));
    EXPECT_EQ(memo->textCursor().position(), 3);
    EXPECT_FALSE(memo->textCursor().hasSelection());
}

TEST_F(Eingabefelder, BereichsmeldungMitGrenzenUndFokus) {
    ui::ProgrammTitelSetzen(QStringLiteral("Taldrin"));
    auto* zahl = neu<ui::Zahlenfeld>();
    auto* datum = neu<ui::Datumsfeld>();
    auto* text = neu<ui::Textfeld>();
    zeigen();
    // The label is taken from the tag without the leading "\1" and without the "&", which leaves
    // "Betrag" in the message.
    zahl->setTag(QStringLiteral("\\1Betr&ag"));
    zahl->setMinValue(0);
    zahl->setMaxValue(999.5);
    zahl->setText(QStringLiteral("1200"));
    datum->setDataField(QStringLiteral("Belegdatum"));
    datum->setMinDate(vb::DatumZusammensetzen(2026, 1, 1));
    datum->setMaxDate(vb::DatumZusammensetzen(2026, 12, 31));
    text->setTag(QStringLiteral("&Name"));
    text->setValue(QStringLiteral("Ab & Co"));
    // The focus starts on another field, so finding it on the number field later proves that the
    // check moved it there.
    text->setFocus();
    ui::AntwortSkript skript;
    EingabebereichPruefen(zahl);
    ASSERT_EQ(skript.meldungen().size(), 1u);
    // The entry 1200 lies above the maximum. The limit set as 999.5 appears with a decimal comma.
    EXPECT_EQ(skript.meldungen()[0].prompt,
              QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!\r\rEingabefeld: Betrag\rIhre Eingabe: "
                             "1200\r\rMinimalwert: 0\rMaximalwert: 999,5\r\rBitte korrigieren Sie die Eingabe!"));
    EXPECT_EQ(skript.meldungen()[0].buttons, ui::vbOKOnly);
    EXPECT_EQ(skript.meldungen()[0].titel, QStringLiteral("Taldrin"));
    QApplication::processEvents();
    EXPECT_TRUE(zahl->hatFokus());
    // This call only builds the text. The date field has no tag, so its data field serves as the
    // label, and an empty entry leaves nothing after "Ihre Eingabe: ".
    EXPECT_EQ(EingabebereichText(datum),
              QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!\r\rEingabefeld: Belegdatum\rIhre Eingabe: "
                             "\r\rMinimalwert: 01.01.2026\rMaximalwert: 31.12.2026\r\rBitte korrigieren Sie die Eingabe!"));
    // Not a number or date input: no limits; the "&" goes only from the label part.
    EXPECT_EQ(EingabebereichText(text),
              QStringLiteral("Die Eingabe liegt nicht im festgelegten Bereich!\r\rEingabefeld: Name\rIhre Eingabe: Ab & Co\r\r"));
}

TEST_F(Eingabefelder, ZahlenfeldEinrichten_) {
    MandantZustand& m = AktiverMandant();
    m.Dezimaltrennzeichen = QStringLiteral(",");
    m.Tausendertrennzeichen = QStringLiteral(".");
    m.Zahlenformate[0] = QStringLiteral("#,##0.00");
    m.Zahlenformate[3] = QStringLiteral("+####0.00%;-####0.00%; ; ");
    auto* z = neu<ui::Zahlenfeld>();
    zeigen();
    z->setFormat(QStringLiteral("0.000"));
    z->setDisplayFormat(QStringLiteral("0.0"));
    Optionen().AufAbPfeileVerwenden = true;
    // Index -1 selects none of the client's number formats, so both formats set above must
    // survive, while the keys and the arrow option are still applied.
    ZahlenfeldEinrichten(z, -1, true);
    EXPECT_EQ(z->Format(), QStringLiteral("0.000"));  // no format given: unchanged
    EXPECT_EQ(z->DisplayFormat(), QStringLiteral("0.0"));
    EXPECT_EQ(z->tastenfunktion(ui::Eingabefeld::FunktionDropDown), QStringLiteral("{F8}"));
    EXPECT_EQ(z->tastenfunktion(ui::Eingabefeld::FunktionUebernehmen), QString());
    EXPECT_TRUE(z->AufAbTasten());
    EXPECT_FALSE(z->DataChanged());
    // The given text becomes the edit format, while the display format comes from the client's
    // slot 3.
    ZahlenfeldEinrichten(z, 3, false, QStringLiteral("##0.00"));
    EXPECT_EQ(z->Format(), QStringLiteral("##0.00"));
    EXPECT_EQ(z->DisplayFormat(), m.Zahlenformate[3]);
    // The last argument makes the given text the display format too; slot 0 would have given
    // "#,##0.00".
    ZahlenfeldEinrichten(z, 0, false, QStringLiteral("##0.00"), true);
    EXPECT_EQ(z->DisplayFormat(), QStringLiteral("##0.00"));
    // With the option off the arrow keys leave the value alone.
    Optionen().AufAbPfeileVerwenden = false;
    ZahlenfeldEinrichten(z, 0, true);
    z->setValue(Variant(5.0));
    z->setFocus();
    QApplication::processEvents();
    QTest::keyClick(z->zeile(), Qt::Key_Up);
    EXPECT_EQ(z->ValueDouble(), 5);
    // The system's separators.
    m.Dezimaltrennzeichen = QStringLiteral(".");
    m.Tausendertrennzeichen = QStringLiteral(",");
    // The pattern in slot 0 keeps its comma and point whatever the separators are; only the output
    // follows them, so 1234.5 becomes "1,234.50".
    ZahlenfeldEinrichten(z, 0, false);
    z->setValue(Variant(1234.5));
    EXPECT_EQ(z->Text(), QStringLiteral("1,234.50"));
}

TEST_F(Eingabefelder, DatumsfeldEinrichten_) {
    MandantZustand& m = AktiverMandant();
    m.Datumsformat = QStringLiteral("dd.mm.yyyy");
    m.GeschaeftsjahrBeginn = vb::DatumZusammensetzen(2026, 1, 1);
    m.GeschaeftsjahrEnde = vb::DatumZusammensetzen(2026, 12, 31);
    auto* ohne = neu<ui::Datumsfeld>();
    auto* mit = neu<ui::Datumsfeld>();
    zeigen();
    DatumsfeldEinrichten(ohne, false, false);
    // The second argument ties the field to the fiscal year, here 2026; the other field accepts
    // dates outside it.
    DatumsfeldEinrichten(mit, true, false);
    EXPECT_EQ(mit->tastenfunktion(ui::Eingabefeld::FunktionHeute), QStringLiteral("{F7}"));
    EXPECT_EQ(mit->tastenfunktion(ui::Eingabefeld::FunktionDropDown), QStringLiteral("{F8}"));
    int gemeldet = 0;
    mit->InvalidRange = [&] { ++gemeldet; };
    // Both fields get the day before the fiscal year begins. The unlimited one takes it over; the
    // limited one reports it once and its value stays Null.
    for (ui::Datumsfeld* d : {ohne, mit}) {
        d->setFocus();
        QApplication::processEvents();
        // With the old content selected, the typed date replaces it.
        d->zeile()->selectAll();
        QTest::keyClicks(d->zeile(), QStringLiteral("31.12.2025"));
        QTest::keyClick(d->zeile(), Qt::Key_F2);  // F2 is the window's now: nothing
        EXPECT_FALSE(d->DropDownOffen());
        d->Uebernehmen();
    }
    EXPECT_EQ(ohne->Value().doubleWert(), vb::DatumZusammensetzen(2025, 12, 31));
    EXPECT_EQ(gemeldet, 1);
    EXPECT_TRUE(mit->Value().istNull());
}

TEST_F(Eingabefelder, LaengenAusDenFeldgroessen) {
    dao::Database db = dao::DBEngine::CreateDatabase(pfad(QStringLiteral("t.mdb")));
    // An entry holds the field's name, type and size.
    daotest::tabelleAnlegen(db, QStringLiteral("Adressen"), QStringLiteral("Name,10,30;Ort,10,20;Notiz,12,0"));
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("Adressen"), dao::dbOpenTable);
    auto* name = neu<ui::Textfeld>();
    // Written in lower case on purpose: the match with the table field "Name" ignores case.
    name->setDataField(QStringLiteral("name"));
    auto* ort = neu<QLineEdit>();
    ui::DataFieldSetzen(ort, QStringLiteral("Ort"));
    auto* notiz = neu<ui::Textfeld>();
    notiz->setDataField(QStringLiteral("Notiz"));
    // A limit set beforehand makes the later 0 a result of the call, not a default.
    notiz->setMaxLength(10);
    auto* fremd = neu<ui::Textfeld>();
    fremd->setDataField(QStringLiteral("Telefon"));
    fremd->setMaxLength(7);
    TextfeldLaengenSetzen(rs, {name, ort, notiz, fremd});
    EXPECT_EQ(name->MaxLength(), 30);
    EXPECT_EQ(ort->maxLength(), 20);
    EXPECT_EQ(notiz->MaxLength(), 0);  // a memo: no limit
    EXPECT_EQ(fremd->MaxLength(), 7);  // no such field: unchanged
    auto* plz = neu<ui::Textfeld>();
    plz->setDataField(QStringLiteral("Ort"));
    // The variant for a single field sets the length as well, here 20 from "Ort", and also assigns
    // the keys: F8 for the drop-down, none for taking over.
    FeldlaengeSetzen(rs, plz);
    EXPECT_EQ(plz->MaxLength(), 20);
    EXPECT_EQ(plz->tastenfunktion(ui::Eingabefeld::FunktionDropDown), QStringLiteral("{F8}"));
    EXPECT_EQ(plz->tastenfunktion(ui::Eingabefeld::FunktionUebernehmen), QString());
}
