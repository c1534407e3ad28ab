/*
 * Opens the master-data window StammMaske once per kind code and compares what it built with
 * expected values: pages, bound fields, tools, captions, formats, limits and tab order. The
 * helpers at the top reduce an open window to plain sets and lists, so one table of expectations
 * can serve several kinds. Options, company settings, INI keys and database rows are set before
 * the window is opened with oeffnen, and the checks then read the finished controls. A last group
 * of tests covers values that depend on those settings.
 */
#include "StammUmgebung.h"

#include <QFile>
#include <QLabel>
#include <set>

#include "button/QXXPButton.h"

#include "platform/ui/Combo.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"

namespace {

using Feldmenge = std::set<QString>;

// Collects the lower-case names of the data fields that the window's child widgets are bound to.
// findChildren also returns hidden and nested widgets, so a field on a page that is not in front
// is counted too. The set folds duplicates: two controls bound to one field give one entry.
Feldmenge gebundeneFelder(StammMaske* f) {
    Feldmenge m;
    for (QWidget* w : f->findChildren<QWidget*>()) {
        // Grids are left out whatever they are bound to; the comparison is about the entry
        // controls.
        if (qobject_cast<ui::TDBGrid*>(w)) continue;
        const QString d = ui::DataField(w);
        // Controls without a binding return an empty name and must not enter the set, or it would
        // never equal the expected one.
        if (!d.isEmpty()) m.insert(d.toLower());
    }
    return m;
}

// Builds the expected side in the same form as gebundeneFelder: lower case, so "KontoNr" and
// "kontonr" match, and without order. The names are decoded as UTF-8.
Feldmenge felder(std::initializer_list<const char*> n) {
    Feldmenge m;
    for (const char* s : n) m.insert(QString::fromUtf8(s).toLower());
    return m;
}

// Reads the captions in tab order with their "&" markers, so a swapped page or a changed access
// key fails the comparison as well.
QStringList seiten(StammMaske* f) {
    QStringList s;
    for (int i = 0; i < f->TabOne1->Tabs(); ++i) s << f->TabOne1->TabCaption(i);
    return s;
}

// Takes part in the tool lists like a tool name, so a missing or misplaced one makes the
// comparison with werkzeuge fail.
const QString T = QStringLiteral("—");

// One row of expectations for a kind. Pages and tools are lists, where order counts; the fields
// are a set, where it does not. The last number is how many hints opening the window must produce.
struct Art {
    int16_t art;
    QStringList seiten;
    int hilfe;
    Feldmenge felder;
    QStringList tools;
    const char* datei;
    int hinweise;
};

// Pages, help context, bound fields (only the kind's own), the tools and the
// toolbar file of every kind.
TEST_F(StammTest, JedeArtHatIhreSeitenFelderUndWerkzeuge) {
    // The rows are filled by position, so their values must keep the order of the members of Art.
    // The kinds with 0 in the last place expect no hint at all.
    const Art arten[] = {
        {1, {"&1-Allgemeines", "&2-Jahreswerte 2024"}, 310,
         felder({"KontoNr", "Bezeichnung", "Kontoart", "Ausblenden", "AutomatikUSt", "UStProzent", "Bemerkung"}),
         {"Neu", "Ändern", "Löschen", T, "Suchen", "Kontoblatt", "Drucken", "Listen", "Import", T, "Schließen"},
         "MenuKontenV12Maske.cb2", 6},
        {3, {"&1-Allgemeines", "&2-Dauerbuchung"}, 330,
         felder({"Nr", "Kostenstelle", "Buchungstext", "EA", "Ausgangskonto", "Gegenkonto", "UStKonto", "UStProzent",
                 "Brutto", "UStBetrag", "Netto", "Rechenart", "FreieBuchung", "Dauerbuchung"}),
         {"Neu", "Ändern", "Löschen", T, "Suchen", "Drucken", "Listen", T, "Nr + 1", "Nr - 1", T, "Schließen"},
         "MenuVorlagenMaske.cb2", 2},
        {5, {"Kostenstellen"}, 344, felder({"Kostenstelle", "Saldovortrag", "Text"}),
         {"Neu", "Ändern", "Löschen", T, "Suchen", "Listen", T, "Schließen"}, "MenuKostenstellenMaske.cb2", 0},
        {106, {"Umsatzsteuerkürzel"}, 348, felder({"UStKonto", "Nr", "UStProzent"}),
         {"Neu", "Ändern", "Löschen", T, "Suchen", "Listen", T, "Schließen"}, "MenuUmsatzsteuerkürzelMaske.cb2", 0},
        {107, {"Allgemeine Mandanten-Angaben"}, 350,
         felder({"MandantNr", "Suchname", "SteuerNr", "Adresse1", "Adresse2", "Adresse3", "Adresse4", "Adresse5",
                 "Bemerkung", "Buchungsjahr", "ErstesBuchungsjahr"}),
         {"Neu", "Ändern", "Drucken", T, "Schließen"}, "MenuMandantMaske.cb2", 0},
        {2001, {"&1-Allgemeines", "&2-Bemerkung"}, 2100,
         felder({"Nr", "Suchname", "Adresse1", "Adresse2", "Adresse3", "Adresse4", "Adresse5", "Land", "UStPflichtig",
                 "Telefon1", "Telefon2", "BTX", "Telefax", "Zahlungsziel", "Umsatz", "LetztesUmsatzDatum", "Bemerkung"}),
         {"Neu", "Ändern", "Löschen", T, "Suchen", "Drucken", "Listen", T, "Historie", "Rechnung", "EMail", T,
          "Schließen"},
         "MenuKundenV12Maske.cb2", 2},
        {2002, {"Artikeldaten"}, 2110,
         felder({"Nr", "Warengruppe", "Bestand", "Suchname", "Text", "Mengeneinheit", "BarcodeText", "UStKuerzel",
                 "Netto", "Brutto", "Umsatz", "LetztesUmsatzDatum"}),
         {"Neu", "Ändern", "Löschen", T, "Suchen", "Drucken", "Listen", T, "Historie", T, "Schließen"},
         "MenuArtikelMaske.cb2", 0},
    };
    for (const Art& a : arten) {
        // Names the kind in a failure, since the same lines run for each row.
        SCOPED_TRACE(a.art);
        // Must come before oeffnen, because the hints arise while the window opens. With the six
        // of kind 1 left in the list, kind 3 would show 8 instead of 2.
        hinweise.clear();
        StammMaske* f = oeffnen(a.art);
        EXPECT_EQ(seiten(f), a.seiten);
        EXPECT_EQ(f->HelpContextID, a.hilfe);
        // Equality works in both directions: a field that lost its control fails, and so does one
        // bound in addition.
        EXPECT_EQ(gebundeneFelder(f), a.felder);
        EXPECT_EQ(werkzeuge(f), a.tools);
        EXPECT_EQ(f->Symbolleistendatei, QString::fromUtf8(a.datei));
        EXPECT_EQ(f->windowTitle(), f->Titel);
        // Titled hints: one per control, "Hinweis:" with the information icon,
        // and the control keeps no tooltip of its own.
        ASSERT_EQ(int(hinweise.size()), a.hinweise);
        for (const Hinweis& h : hinweise) {
            EXPECT_EQ(h.titel, QStringLiteral("Hinweis:"));
            EXPECT_EQ(h.symbol, 1);
            // Stops the test here, because the next line goes through this pointer.
            ASSERT_TRUE(h.steuerelement);
            EXPECT_TRUE(h.steuerelement->toolTip().isEmpty());
            EXPECT_FALSE(h.text.contains(u'\n'));
        }
        // The labels never show a placement code.
        for (QLabel* l : f->findChildren<QLabel*>()) EXPECT_FALSE(l->text().startsWith(u'\\')) << l->text().toStdString();
        // Kind 107: no new records, no list.
        if (a.art == 107) {
            // "Neu" is in the expected tool list of kind 107 as well: the tool is present but
            // disabled, not removed.
            EXPECT_FALSE(f->Werkzeug(QStringLiteral("Neu"))->Enabled());
            EXPECT_FALSE(f->TDBGrid1->isVisible());
        }
    }
}

// A code that is no kind opens an empty window without a message.
TEST_F(StammTest, UnbekannteArt) {
    // 4 lies between the kinds 3 and 5 without being one itself. The window object is still
    // returned, so its empty state can be read.
    StammMaske* f = oeffnen(4);
    EXPECT_TRUE(f->Titel.isEmpty());
    EXPECT_EQ(f->TabOne1->Tabs(), 0);
    EXPECT_TRUE(schirm->meldungen.empty());
    EXPECT_FALSE(f->HatDaten());
}

// Labels, formats, text lengths and tips as each kind sets them up.
TEST_F(StammTest, BeschriftungenFormateUndLaengen) {
    {
        StammMaske* f = oeffnen(1);
        EXPECT_EQ(f->Beschriftung(f->TDBText1[0]), QStringLiteral("Konto-&Nr"));
        EXPECT_EQ(f->Beschriftung(f->TDBNumber1[0]), QStringLiteral("&USt in %"));
        EXPECT_EQ(f->Beschriftung(f->KontoUSt), QStringLiteral("Aut&omatik-Konto-USt"));
        EXPECT_EQ(f->KontoUSt->toolTip(), QStringLiteral("Verbindung Aufwand/Erlös-Konto mit einem USt-Konto"));
        // 19 shows as "19,00%", not scaled by a hundred.
        EXPECT_EQ(f->TDBNumber1[0]->DisplayFormat(), QStringLiteral("##0.00##\\%"));
        // Traces the format with a value: the two zeros force two decimals, the "##" after them
        // add nothing for 19, and the backslash makes the percent sign plain text. The decimal
        // comma is expected in the result.
        EXPECT_EQ(f->TDBNumber1[0]->formatiert(vb::Variant(19.0), f->TDBNumber1[0]->DisplayFormat()),
                  QStringLiteral("19,00%"));
        EXPECT_EQ(f->TDBText1[0]->MaxLength(), 10);
        EXPECT_EQ(f->TDBText1[1]->MaxLength(), 40);
        EXPECT_EQ(f->SSDBOptSet1[0]->Codes(), QStringLiteral("B/A/E/V/M/S"));
        EXPECT_EQ(f->Anzeigejahr->text(), QStringLiteral("2024"));
        EXPECT_EQ(f->KontoTabelle.Value(1, 0).textWert(), QStringLiteral("Januar"));
        EXPECT_EQ(f->KontoTabelle.Value(14, 0).textWert(), QStringLiteral("Endsaldo"));
        EXPECT_EQ(f->TDBGrid2[0]->Columns().Count(), 5);
    }
    {
        StammMaske* f = oeffnen(3);
        // The VAT account combo sits in the row of the percentage, right
        // after the counter account in the tab order.
        EXPECT_EQ(ui::DataField(f->KontoUSt), QStringLiteral("UStKonto"));
        // Both controls need the same parent before the next line means anything, as geometry is
        // relative to the parent.
        EXPECT_EQ(f->KontoUSt->parentWidget(), f->UStProzentsatz->parentWidget());
        // Compares the vertical centres and not the top edges, so controls of different height
        // still count as one row.
        EXPECT_EQ(f->KontoUSt->geometry().center().y(), f->UStProzentsatz->geometry().center().y());
        // The candidates among which naechstesFeld looks for the next stop. The percentage field
        // is included on purpose, to show that Tab passes over it: from KontoUSt the next stop is
        // TDBNumber1[2].
        const std::vector<QWidget*> folge = {f->TDBNumber1[1], f->TDBNumber1[5], f->TDBText1[3], f->KontoAusgang,
                                             f->KontoGegen, f->KontoUSt, f->UStProzentsatz, f->TDBNumber1[2]};
        EXPECT_EQ(naechstesFeld(f->KontoGegen, folge), f->KontoUSt);
        EXPECT_EQ(naechstesFeld(f->KontoUSt, folge), f->TDBNumber1[2]);
        // With ClickFocus the field can be reached with the mouse but not with Tab, which is why
        // it is skipped above.
        EXPECT_EQ(f->UStProzentsatz->focusPolicy(), Qt::ClickFocus);
        EXPECT_EQ(f->SSDBOptSet1[2]->Codes(), QStringLiteral("B/U/N/S"));
        EXPECT_EQ(f->SSDBOptSet1[1]->Codes(), QStringLiteral("0/-1"));
        EXPECT_EQ(f->TDBText1[3]->MaxLength(), 50);
        EXPECT_EQ(f->Beschriftung(f->TDBNumber1[3]), QStringLiteral("USt"));
    }
    {
        StammMaske* f = oeffnen(106);
        EXPECT_EQ(ui::DataField(f->KontoUSt), QStringLiteral("UStKonto"));
        // The same combo KontoUSt as for kinds 1 and 3 must here sit beside the fields of kind 106
        // and come before them in the tab order.
        EXPECT_EQ(f->KontoUSt->parentWidget(), f->TDBNumber1[8]->parentWidget());
        EXPECT_EQ(naechstesFeld(f->KontoUSt, {f->KontoUSt, f->TDBNumber1[8], f->TDBNumber1[9]}), f->TDBNumber1[8]);
        EXPECT_TRUE(f->ElasticOne1[17]->Caption().endsWith(QStringLiteral("Es stehen maximal 10 Umsatzsteuerkürzel zur Verfügung.")));
    }
    {
        StammMaske* f = oeffnen(2001);
        EXPECT_EQ(f->Beschriftung(f->Umsatzinfo[0]), QStringLiteral("Bisheriger Umsatz"));
        EXPECT_EQ(f->TDBText1[13]->MaxLength(), 40);
        EXPECT_EQ(f->TDBText1[23]->MaxLength(), 250);
    }
}

// The cost-centre number fields follow the size of the journal's column:
// 16 bits up to 32000, 32 bits up to the largest Long.
TEST_F(StammTest, KostenstellenGrenzen) {
    // The format has one "#" per digit, but the limit does not follow the digits: four digits
    // still allow 32000, not 9999.
    struct Fall { int16_t stellen; double grenze; const char* format; };
    const Fall faelle[] = {{4, 32000, "####"}, {6, 2147483647.0, "######"}};
    for (const Fall& fall : faelle) {
        SCOPED_TRACE(fall.stellen);
        // Set before both windows open, since each is expected to show the limit for this value.
        // 2147483647 in the second case is 2^31 - 1.
        AktiverMandant().KostenstelleStellen = fall.stellen;
        StammMaske* k = oeffnen(5);
        EXPECT_EQ(k->TDBNumber1[6]->MaxValue(), fall.grenze);
        EXPECT_EQ(k->TDBNumber1[6]->DisplayFormat(), QString::fromUtf8(fall.format));
        StammMaske* v = oeffnen(3);
        EXPECT_EQ(v->TDBNumber1[5]->MaxValue(), fall.grenze);
    }
}

// Without the zebra option the year table and the schedule have plain rows;
// a graphics folder without the pictures leaves the buttons without one.
TEST_F(StammTest, ZebramusterUndFehlendeBilder) {
    // Both states are run, so a window that ignored the option would fail in one of them. The
    // option is set again before each opening.
    for (bool ohne : {false, true}) {
        SCOPED_TRACE(ohne);
        Optionen().TabellenOhneZebramuster = ohne;
        StammMaske* k = oeffnen(1);
        EXPECT_EQ(k->TDBGrid2[0]->AlternatingRowStyle(), !ohne);
        EXPECT_EQ(k->TDBGrid1->AlternatingRowStyle(), !ohne);
        EXPECT_TRUE(k->Command1[0]->PictureNormal().isNull());
        StammMaske* v = oeffnen(3);
        EXPECT_EQ(v->TDBGrid2[1]->AlternatingRowStyle(), !ohne);
    }
}

// The account display: number and name of a known account, unchanged;
// an unknown number stays as it is.
TEST_F(StammTest, KontoBezeichnungAnzeigen) {
    konten(2);
    // Account 1776 exists, while 9999, used by the second code below, is entered nowhere in this
    // test. The two codes thus cover the known and the unknown number.
    sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('1776', 'Umsatzsteuer', 'M')"));
    sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto, UStProzent) VALUES (0, 1, '1776', 19)"));
    sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto, UStProzent) VALUES (1, 2, '9999', 7)"));
    StammMaske* f = oeffnen(106);
    EXPECT_EQ(f->KontoUSt->Text(), QStringLiteral("1776 Umsatzsteuer"));
    // The combo shows more than the stored "1776", yet the added name must not count as an edit by
    // the user.
    EXPECT_FALSE(f->KontoUSt->DataChanged());
    // Moves from the first code to the second, whose account has no name to show, so the bare
    // number remains.
    f->Data1->MoveNext();
    EXPECT_EQ(f->KontoUSt->Text(), QStringLiteral("9999"));
    EXPECT_FALSE(f->Data1->DatenGeaendert());
}

// Articles: the calculation mode from the INI key, "Brutto > Netto" without it.
TEST_F(StammTest, ArtikelRechenartAusDerIni) {
    // The case without a key has to stay first: the later cases write the key and nothing in the
    // loop removes it. "-1" gives the same text as the missing key, "0" the opposite one.
    const std::pair<const char*, const char*> faelle[] = {{nullptr, "Brutto > Netto"}, {"0", "Netto > Brutto"},
                                                          {"-1", "Brutto > Netto"}};
    for (const auto& [wert, text] : faelle) {
        SCOPED_TRACE(wert ? wert : "ohne");
        if (wert)
            IniSchreiben(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("RgRechenartVorgabe"),
                         vb::Variant(QString::fromUtf8(wert)));
        StammMaske* f = oeffnen(2002);
        EXPECT_EQ(f->Umsatzinfo[5]->text(), QString::fromUtf8(text));
    }
}

}  // namespace
