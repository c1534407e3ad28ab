// Browse and entry modes: tools, the grid's cells, the locked selectors and
// the lists filled on the first entry.

#include <QLabel>

#include "JournalUmgebung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Navigator.h"
#include "platform/ui/Optionsgruppe.h"

// Switches the journal window between browsing and entry and reads the result off its controls.
// ModusSetzen(true, false) means browsing, (false, false) changing the current booking and (false,
// true) entering a new one. WerkzeugeFreigeben enables the tools by rows and account, while the
// mode decides which of them are shown. The helpers look at the tool band "mitb", which the window
// must have open.
class ModusTest : public JournalTest {
protected:
    ui::Band* band() { return fenster->ActiveBar21->BandNamens(QStringLiteral("mitb")); }
    // "name:enabled/visible" of every named tool.
    QString werkzeuge() {
        QStringList t;
        for (int i = 0; i < band()->ToolAnzahl(); ++i) {
            const ui::Tool* w = band()->ToolAt(i);
            // Separators and unnamed tools have no state worth comparing and would only clutter
            // the expected text.
            if (w->Name().isEmpty() || w->Name() == QStringLiteral("Trennlinie")) continue;
            t << w->Name() + u':' + (w->Enabled() ? u'e' : u'-') + (w->Visible() ? u's' : u'-');
        }
        return t.join(u' ');
    }
};

// Enabled and visible are checked apart. Without rows the tools that need a booking are disabled
// but stay in sight; without an account Neu is disabled too. Entry mode works the other way round:
// it hides all but Neu and Schließen and leaves the hidden ones enabled, which reads "Suchen:e-".
TEST_F(ModusTest, WerkzeugeNachZeilenKontoUndModus) {
    const struct {
        bool buchung;
        const char* konto;
        bool eingabe;
        const char* erwartet;
    } faelle[] = {
        {false, "1000", false, "Neu:es Ändern:-s Korrektur:-s Historie:-s Suchen:es Minusprüfung:-s Beleg+1:-s Beleg-1:-s "
                               "Belegdruck:-s Kassenbuch:-s Optionen:es Schließen:es"},
        {true, "1000", false, "Neu:es Ändern:es Korrektur:es Historie:es Suchen:es Minusprüfung:es Beleg+1:es Beleg-1:es "
                              "Belegdruck:es Kassenbuch:es Optionen:es Schließen:es"},
        {true, "", false, "Neu:-s Ändern:-s Korrektur:-s Historie:-s Suchen:es Minusprüfung:-s Beleg+1:-s Beleg-1:-s "
                          "Belegdruck:-s Kassenbuch:-s Optionen:es Schließen:es"},
        {true, "1000", true, "Neu:es Ändern:e- Korrektur:e- Historie:e- Suchen:e- Minusprüfung:e- Beleg+1:e- Beleg-1:e- "
                             "Belegdruck:e- Kassenbuch:e- Optionen:e- Schließen:es"},
    };
    for (const auto& f : faelle) {
        if (f.buchung) ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 2, 1))));
        oeffnen(QString::fromLatin1(f.konto));
        fenster->WerkzeugeFreigeben(false);
        if (f.eingabe) fenster->ModusSetzen(false, true);
        EXPECT_EQ(werkzeuge(), QString::fromUtf8(f.erwartet)) << f.konto << f.eingabe;
        if (f.eingabe) {
            // In entry mode the two tools left in sight change their role: Neu saves and Schließen
            // cancels. Going back to browsing must restore their texts.
            EXPECT_EQ(band()->ToolNamens(QStringLiteral("Neu"))->Caption(), QStringLiteral("Speichern<F9>"));
            EXPECT_EQ(band()->ToolNamens(QStringLiteral("Schließen"))->Caption(), QStringLiteral("Abbruch"));
            EXPECT_EQ(band()->ToolNamens(QStringLiteral("Schließen"))->ToolTipText(), QStringLiteral("Eingabe abbrechen ohne speichern"));
            fenster->ModusSetzen(true, false);
            EXPECT_EQ(band()->ToolNamens(QStringLiteral("Neu"))->Caption(), QStringLiteral("Neu<F9>"));
            EXPECT_EQ(band()->ToolNamens(QStringLiteral("Schließen"))->ToolTipText(), QStringLiteral("Arbeitsfenster schließen"));
        }
        schliessen();
        // The next case must find no row but the one it books itself.
        db().SqliteAusfuehren("DELETE FROM Journal");
    }
}

// Hides one tool before an entry. Coming back must restore the visibility each tool had before,
// not simply show them all, or Historie would reappear.
TEST_F(ModusTest, VerborgenesWerkzeugBleibtVerborgen) {
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 2, 1))));
    oeffnen();
    band()->ToolNamens(QStringLiteral("Historie"))->setVisible(false);
    fenster->ModusSetzen(false, true);
    fenster->ModusSetzen(true, false);
    EXPECT_FALSE(band()->ToolNamens(QStringLiteral("Historie"))->Visible());
    EXPECT_TRUE(band()->ToolNamens(QStringLiteral("Kassenbuch"))->Visible());
    EXPECT_TRUE(band()->ToolNamens(QStringLiteral("Ändern"))->Visible());
}

TEST_F(ModusTest, ListenEinmalGeladenUndNachZeilenHoch) {
    konto(QStringLiteral("1576"), "V", "Vorsteuer");
    konto(QStringLiteral("1571"), "V", "Vorsteuer 7");
    // Forty templates are more than the 17.5 rows the list may be high, so the height checked
    // below is the limit and not the length of the list. The number is padded to two digits, as in
    // "Vorlage 01".
    for (int nr = 1; nr <= 40; ++nr)
        db().SqliteAusfuehren("INSERT INTO Buchungsvorlagen(Nr, Buchungstext) VALUES(?, ?)",
                              {vb::Variant(int32_t(nr)), vb::Variant(QStringLiteral("Vorlage %1").arg(nr, 2, 10, QLatin1Char('0')))});
    ASSERT_TRUE(neu(buchung("1000", "4400", false, "10", D(2024, 2, 1))));
    oeffnen();
    EXPECT_EQ(fenster->Listenladevorgaenge(), 0);  // not when the window opens
    EXPECT_FALSE(fenster->Zustand().AuswahllistenGeladen);
    // Cleared so that the texts found below come from this change of mode.
    anzeige.hilfetexte.clear();
    fenster->ModusSetzen(false, false);
    // The first entry loads four lists. The same count is expected after the second entry at the
    // end of the test, so the lists have to be kept between entries.
    EXPECT_EQ(fenster->Listenladevorgaenge(), 4);
    EXPECT_NE(std::find(anzeige.hilfetexte.begin(), anzeige.hilfetexte.end(), QStringLiteral("Suchlisten werden initialisiert...")),
              anzeige.hilfetexte.end());
    // The loading text must have been replaced by the time the mode is set; 16 is the length of
    // the compared beginning, its final blank included.
    EXPECT_EQ(anzeige.hilfetexte.back().left(16), QStringLiteral("Eingabe Spalte: "));
    for (ui::TDBDropDown* v : fenster->Vorlage) EXPECT_DOUBLE_EQ(v->Hoehe(), 17.5 * v->RowHeight());
    // Measured in the list's own row height, so the check does not depend on the font.
    EXPECT_DOUBLE_EQ(fenster->Konto[2]->Hoehe(), 5.5 * fenster->Konto[2]->RowHeight());
    EXPECT_LE(fenster->Konto[1]->Breite(), fenster->TDBGrid1->Breite());
    // Locked during entry, the navigator's caption.
    EXPECT_FALSE(fenster->Finanzkonto->isEnabled());
    EXPECT_FALSE(fenster->Zeitraum->isEnabled());
    EXPECT_FALSE(fenster->ElasticOne1[2]->isEnabled());
    EXPECT_FALSE(fenster->TabellenFormAnzeige->isEnabled());
    EXPECT_FALSE(fenster->VorlagenAnzeige->isEnabled());
    EXPECT_FALSE(fenster->SSDBData1->isEnabled());
    EXPECT_EQ(fenster->SSDBData1->Caption(), QStringLiteral("Vorhandene Buchung ändern"));
    EXPECT_TRUE(fenster->TDBGrid1->AllowUpdate());
    EXPECT_EQ(fenster->TDBGrid1->MarqueeStyle(), ui::dbgFloatingEditor);
    // The balance column is filled by the window, so the cursor may not enter it even while the
    // grid can be edited.
    EXPECT_FALSE(fenster->TDBGrid1->Columns(QStringLiteral("Bestand")).AllowFocus());
    EXPECT_TRUE(fenster->TDBGrid1->Columns(QStringLiteral("GegKto")).Button());
    // Browsing has to undo the locks and the grid settings of the entry, otherwise the window
    // would stay unusable after a cancelled booking.
    fenster->ModusSetzen(true, false);
    EXPECT_TRUE(fenster->Finanzkonto->isEnabled());
    EXPECT_TRUE(fenster->SSDBData1->isEnabled());
    EXPECT_FALSE(fenster->TDBGrid1->AllowUpdate());
    EXPECT_EQ(fenster->TDBGrid1->MarqueeStyle(), ui::dbgHighlightRow);
    EXPECT_FALSE(fenster->TDBGrid1->Columns(QStringLiteral("GegKto")).Button());
    fenster->ModusSetzen(false, true);
    EXPECT_EQ(fenster->SSDBData1->Caption(), QStringLiteral("Neue Buchung eingeben"));
    EXPECT_EQ(fenster->Listenladevorgaenge(), 4);  // a second entry reads nothing again
    fenster->ModusSetzen(true, false);
}
