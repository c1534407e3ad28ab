/*
 * Drives the report chooser without a user and checks what it lists, preselects, stores and hands
 * on. The fixture writes small project files into a directory, then waehlen swaps the global
 * DruckLLZeigen hook for a function that records the dialog's fields and presses a button by
 * script. After ReportAuswahl returns, the results are read from the global ReportEinstellung and
 * from the stored settings, so a later call within one test sees what an earlier one saved. The
 * tests at the end check file names, categories and export endings without showing a dialog.
 */
#include "Reportmandant.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/report/Druckhilfen.h"
#include "platform/report/Skriptmaschine.h"
#include "platform/vb/Cp1252.h"
#include "button/QXXPButton.h"
#include "reports/DruckLL.h"
#include "reports/ReportAuswahl.h"

using namespace report;
using druckhilfen::U;

namespace {

class ReportAuswahlTest : public Reportmandant {
protected:
    // The base fixture comes first, since the rest builds on its client. The hook is saved before
    // a test can replace it, and storing the output target is switched on because several tests
    // read those stored values back.
    void SetUp() override {
        Reportmandant::SetUp();
        zeigenVorher = DruckLLZeigen;
        skript();
        ReportEinstellung.VorgabeTyp = projekttyp::Liste;
        Optionen().ReportZielSpeichern = true;
    }
    // Undoes the changes to global state before the base class tears down. The hook left by
    // waehlen refers to that call's locals, so it must not outlive the test.
    void TearDown() override {
        DruckLLZeigen = zeigenVorher;
        Optionen().ReportZielSpeichern = false;
        Reportmandant::TearDown();
    }
    // A project file as another tool wrote it: a profile with its description.
    void projekt(const QString& name, const QByteArray& inhalt) {
        QFile f(dir.filePath(name));
        // A fatal assertion in a helper leaves the helper, not the calling test, so a test would
        // go on without the file. The QFile closes and flushes when it goes out of scope.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
    }
    // Without a description the file gets a different section and no Text entry, which the list
    // later shows as "ohne Beschreibung". The description's bytes are written unchanged, so their
    // encoding is that of the caller's literal.
    void projekt(const char* name, const char* beschreibung = nullptr) {
        projekt(U(name), beschreibung ? QByteArray("[Description]\r\nText=") + beschreibung + "\r\n" : QByteArray("[Layout]\r\n"));
    }
    // What the dialog showed, and the button the script pressed.
    struct Gesehen {
        QStringList zeilen;
        // Starts at -1, the same value an empty list yields for its current row.
        int gewaehlt = -1;
        QString rahmen;
        int art = -1, dateiArt = -1, kopien = 0;
        QString exportdatei, adresse, betreff, text;
        bool zip = false;
    };
    // Runs one complete choice and returns the dialog's state as it was before handeln touched it,
    // which makes the result a record of the preselection. What the script enters shows up in
    // ReportEinstellung or in the next call. The cancel flag is copied out when the caller asks
    // for it.
    Gesehen waehlen(const QString& kategorie, const std::function<void(DruckLL&)>& handeln, bool* abbruch = nullptr) {
        Gesehen g;
        // Captures by reference, so the hook is usable during this call and no longer. The fields
        // are read first because handeln changes them and may close the dialog.
        DruckLLZeigen = [&](DruckLL& d) {
            for (int i = 0; i < d.List1->count(); ++i) g.zeilen << d.List1->item(i)->text();
            g.gewaehlt = d.List1->currentRow();
            g.rahmen = d.VideoSoftElastic2->title();
            g.art = d.ArtIndex();
            g.dateiArt = d.DateiArtIndex();
            g.kopien = d.Kopien->value();
            g.exportdatei = d.Exportdatei->text();
            g.adresse = d.EMailAdresse->text();
            g.betreff = d.EMailBetreff->text();
            g.text = d.EMailText->toPlainText();
            g.zip = d.Ziparchiv->isChecked();
            handeln(d);
        };
        bool a = false;
        ReportAuswahl(kategorie, a, QFont());
        if (abbruch) *abbruch = a;
        return g;
    }
    std::function<void(DruckLL&)> zeigenVorher;
};

// Builds a script that does nothing but press one button. In these tests 0 cancels, 1 accepts, 2
// opens the designer and 3 creates a new report.
auto drueckt(int knopf) {
    return [knopf](DruckLL& d) { d.commask_Click(knopf); };
}

TEST_F(ReportAuswahlTest, ListeUndVorauswahlJeKategorie) {
    projekt("Konto1.LST", "Kontenliste");
    // UTF-8 content with a byte order mark, against CP1252 without one in the next file. The
    // literal is split because the "b" would otherwise be read as another hex digit of the escape
    // before it.
    projekt(U("konto2.lst"), QByteArray("\xEF\xBB\xBF[Description]\r\nText=\xC3\x9C" "bersicht \xE2\x82\xAC\r\n"));
    projekt(U("KONTO3.LST"), QByteArray("[Description]\r\nText=Gr\xF6\xDF" "e\r\n"));  // CP1252
    // This placeholder text counts as no description, so the expected row reads the same as for
    // Konto5, which has no Text entry at all.
    projekt("Konto4.LST", "? (default)");
    projekt("Konto5.LST");
    projekt("Konto1.CRD", "Kontokarte");
    projekt("KontoKarte1.CRD", "Stammkarte");
    projekt("Kd1.LST", "Kunden");
    projekt("KdKarte1.CRD", "Kundenkarte");
    // A description of 1100 characters is expected back cut to 1023. The lower-case file name also
    // checks that matching ignores case.
    projekt(U("kdkarte2.crd"), QByteArray("[Description]\r\nText=") + QByteArray(1100, 'x') + "\r\n");
    // The rows keep their files' own spelling but are ordered without regard to case, so
    // konto2.lst stands between Konto1.LST and KONTO3.LST.
    const QStringList konten = {U("Konto1.LST : Kontenliste"), U("konto2.lst : Übersicht €"), U("KONTO3.LST : Größe"),
                                U("Konto4.LST : ohne Beschreibung"), U("Konto5.LST : ohne Beschreibung")};
    struct Fall {
        const char* kategorie;
        // With false the list holds files of type typ alone; with true the other type is expected
        // after it, as Konto1.CRD follows the five lists.
        bool alleTypen;
        int32_t typ;
        const char* vorgabe;  // stored file default
        QStringList zeilen;
        int gewaehlt;
    };
    // The stored default is matched without case, and a beginning is enough: "KONTO1.C" skips
    // Konto1.LST at row 0 and finds Konto1.CRD at row 5. A default that matches nothing falls back
    // to row 0, and an empty list gives -1. KontoKarte1.CRD never appears under "Konto", because
    // it belongs to the longer category.
    const std::vector<Fall> faelle = {
        {"Konto", false, 2, "konto3.lst", konten, 2},
        {"Konto", true, 2, "Konto9.LST", konten + QStringList{U("Konto1.CRD : Kontokarte")}, 0},  // deleted default
        {"Konto", true, 2, "KONTO1.C", konten + QStringList{U("Konto1.CRD : Kontokarte")}, 5},     // by its beginning
        {"konto", false, 3, "konto1.crd", {U("Konto1.CRD : Kontokarte")}, 0},
        {"KontoKarte", false, 3, "", {U("KontoKarte1.CRD : Stammkarte")}, 0},
        {"Kd", true, 2, "", {U("Kd1.LST : Kunden")}, 0},
        {"KdKarte", true, 2, "KDKARTE2.CRD", {U("KdKarte1.CRD : Kundenkarte"), U("kdkarte2.crd : ") + QString(1023, u'x')}, 1},
        {"Art", true, 2, "", {}, -1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.kategorie) + " " + f.vorgabe);
        ReportEinstellung.AlleTypen = f.alleTypen;
        ReportEinstellung.VorgabeTyp = f.typ;
        // Written anew for each case, including the empty defaults, so that no case inherits the
        // file stored for the same category before it.
        EinstellungSchreiben(VorgabeRptSchluessel(U(f.kategorie)), U(f.vorgabe));
        const Gesehen g = waehlen(U(f.kategorie), drueckt(0));
        EXPECT_EQ(g.zeilen, f.zeilen);
        EXPECT_EQ(g.gewaehlt, f.gewaehlt);
        EXPECT_EQ(g.rahmen, U("Reportdateien  (Dateimaske: ") + U(f.kategorie) + U("*.)"));
    }
    // Cancelling stores nothing.
    EXPECT_EQ(EinstellungLesen(VorgabeRptSchluessel(U("Kd"))), QString());
}

TEST_F(ReportAuswahlTest, VorgabenMitKommasUndChr255ZurueckGelesen) {
    // Must live through the whole test, since the expected export path is built from its folder.
    Heimordner heim(true);
    projekt("Journal1.LST", "Journal");
    // Both texts hold the list separator, character 255 and something that already looks like an
    // escape. A reader that unescaped once too often would turn the typed "%2C" into a comma and
    // fail the comparison below.
    const QString betreff = U("Monat, Mai ÿ 50%2C"), text = U("Zeile, eins\nÿ und, zwei %25");
    auto ausfuellen = [&](DruckLL& d) {
        // Output 3 is the file and format 3 is XLS. The typed name has no ending, so "Bericht,
        // Mai" leaves the dialog as "Bericht, Mai.XLSX" in the documents folder.
        d.ArtSetzen(3);
        d.DateiArtSetzen(3);
        d.Exportdatei->setText(U("Bericht, Mai"));
        d.EMailAdresse->setText(U("\"Meier, Hans\" <hm@example.com>"));
        d.EMailBetreff->setText(betreff);
        d.EMailText->setPlainText(text);
        d.Ziparchiv->setChecked(true);
        d.EmailAusgabe->setChecked(true);
        d.commask_Click(1);
    };
    bool abbruch = true;
    waehlen(U("Journal"), ausfuellen, &abbruch);
    ASSERT_FALSE(abbruch);
    const ReportEinstellungen& re = ReportEinstellung;
    EXPECT_EQ(re.Ausgabeziel, ausgabeziel::Datei);
    EXPECT_EQ(re.ExportFormat, U("XLS"));
    EXPECT_EQ(re.ExportDatei, U("Bericht, Mai.XLSX"));
    EXPECT_EQ(re.ExportPfad, heim.pfad() + U("/Documents/"));
    EXPECT_TRUE(re.InZipArchiv);
    EXPECT_TRUE(re.AlsEmailSenden);
    EXPECT_EQ(re.EmailEmpfaenger, U("\"Meier, Hans\" <hm@example.com>"));
    EXPECT_EQ(re.EmailText, text);
    // The project file is handed on with its full directory, while the stored default is the bare
    // file name.
    EXPECT_EQ(re.Reportdatei, Programmverzeichnis + U("Journal1.LST"));
    EXPECT_EQ(re.ProjektTyp, projekttyp::Liste);
    // Positions 5 and 6 stay empty in the list.
    EXPECT_EQ(EinstellungLesen(VorgabeRptEinstellungenSchluessel(U("Journal"))),
              U("3,1,Bericht%2C Mai,\"Meier%2C Hans\" <hm@example.com>,,,XLS,1"));

    ReportEinstellung.AlleTypen = false;
    // Opens the chooser again to read the saved values and cancels. The file name returns as it
    // was typed, without the ending added for the export. Subject and text come back complete
    // although their places in the stored list are empty.
    Gesehen g = waehlen(U("Journal"), drueckt(0));
    EXPECT_EQ(g.art, 3);
    EXPECT_EQ(g.dateiArt, 3);
    EXPECT_EQ(g.exportdatei, U("Bericht, Mai"));
    EXPECT_EQ(g.adresse, U("\"Meier, Hans\" <hm@example.com>"));
    EXPECT_EQ(g.betreff, betreff);
    EXPECT_EQ(g.text, text);
    EXPECT_TRUE(g.zip);

    // The plain form of before still reads; a caller's address replaces the stored one.
    EinstellungSchreiben(VorgabeRptEinstellungenSchluessel(U("Journal")), U("1, 3 ,alt.pdf,x@y.de,s,t,RTF,0"));
    ReportEinstellung.EmailAdresse = U("kunde@example.com");
    g = waehlen(U("Journal"), drueckt(0));
    EXPECT_EQ(g.art, 1);
    EXPECT_EQ(g.kopien, 3);
    EXPECT_EQ(g.exportdatei, U("alt.pdf"));
    EXPECT_EQ(g.adresse, U("kunde@example.com"));
    EXPECT_EQ(g.dateiArt, 2);
    EXPECT_FALSE(g.zip);

    // A list too long for Wert is kept in Memowert.
    const QString lang = U("/tmp/") + QString(300, u'a') + U(".pdf");
    // The typed path has 309 characters. ExportDatei receives the name without "/tmp/", but the
    // next dialog shows the whole path again, so the setting keeps the typed text and not the
    // split result.
    waehlen(U("Journal"), [&](DruckLL& d) {
        d.ArtSetzen(3);
        d.DateiArtSetzen(0);
        d.Exportdatei->setText(lang);
        d.commask_Click(1);
    });
    EXPECT_EQ(ReportEinstellung.ExportDatei, QString(300, u'a') + U(".pdf"));
    g = waehlen(U("Journal"), drueckt(0));
    EXPECT_EQ(g.exportdatei, lang);
    EXPECT_EQ(g.dateiArt, 0);

    // "Abfragen" stores the file default only.
    const QString vorher = EinstellungLesen(VorgabeRptEinstellungenSchluessel(U("Journal")), QString(), true);
    // Index 4 leaves the output to be asked for later. The stored list must therefore still be the
    // one written by the previous choice.
    waehlen(U("Journal"), [](DruckLL& d) {
        d.ArtSetzen(4);
        d.commask_Click(1);
    });
    EXPECT_EQ(ReportEinstellung.Ausgabeziel, ausgabeziel::Abfragen);
    EXPECT_EQ(EinstellungLesen(VorgabeRptEinstellungenSchluessel(U("Journal")), QString(), true), vorher);
}

// Numbers 1, 2 and 4 are taken, so the first gap gives Vorl3.LST. The lower-case vorl2.lst counts
// as taken, while Vorlage3.CRD is no obstacle to number 3.
TEST_F(ReportAuswahlTest, NeuerReportZaehltBisEinNameFreiIst) {
    projekt("Vorl1.LST", "eins");
    projekt("vorl2.lst", "zwei");
    projekt("Vorl4.LST", "vier");
    projekt("Vorlage3.CRD", "Karte");
    ReportEinstellung.VorgabeTyp = projekttyp::Liste;
    bool abbruch = true;
    waehlen(U("Vorl"), drueckt(3), &abbruch);
    ASSERT_FALSE(abbruch);
    EXPECT_EQ(ReportEinstellung.Reportdatei, Programmverzeichnis + U("Vorl3.LST"));
    EXPECT_TRUE(ReportEinstellung.Wiederholen);
    // Aktion carries the number of the pressed button, and Wiederholen tells the caller to come
    // back to the choice afterwards.
    EXPECT_EQ(ReportEinstellung.Aktion, 3);
    EXPECT_EQ(ReportEinstellung.ProjektTyp, projekttyp::Liste);
    // The new name becomes the default before a file of that name exists.
    EXPECT_EQ(EinstellungLesen(VorgabeRptSchluessel(U("Vorl"))), U("Vorl3.LST"));
    // Stands in for the designer's save. With 1 to 4 now taken the next list is Vorl5.LST, whereas
    // cards are counted separately and start at Vorl1.CRD.
    projekt("Vorl3.LST", "drei");
    EXPECT_EQ(NeuerProjektname(U("Vorl"), projekttyp::Liste), U("Vorl5.LST"));
    EXPECT_EQ(NeuerProjektname(U("Vorl"), projekttyp::Karte), U("Vorl1.CRD"));
    // The designer saved it: it comes preselected, and the designer button repeats with it.
    waehlen(U("Vorl"), drueckt(2));
    EXPECT_TRUE(ReportEinstellung.Wiederholen);
    EXPECT_EQ(ReportEinstellung.Reportdatei, Programmverzeichnis + U("Vorl3.LST"));
}

TEST_F(ReportAuswahlTest, ExportnameEndungUndOrdner) {
    struct Fall {
        const char* eingabe;
        const char* format;
        const char* ordner;  // "~" the documents folder, "^" the home folder
        const char* datei;
        // False runs the case in a home without a documents folder, where the home folder itself
        // is expected instead.
        bool dokumente = true;
    };
    // An ending already in the name is not added twice, even when more text follows it, as in
    // "Bericht.PDF.alt". "Jahr.2024" has a dot but not the wanted ending and becomes
    // "Jahr.2024.XML". For XLS the ending grows to xlsx in the case already typed. Backslashes
    // separate folders too, and an empty name stays empty.
    const std::vector<Fall> faelle = {
        {"Bericht", "PDF", "~", "Bericht.PDF"},
        {"bericht.pdf", "PDF", "~", "bericht.pdf"},
        {"Bericht.PDF.alt", "PDF", "~", "Bericht.PDF.alt"},
        {"Liste", "XLS", "~", "Liste.XLSX"},
        {"liste.xls", "XLS", "~", "liste.xlsx"},
        {"Liste.XLSX", "XLS", "~", "Liste.XLSX"},
        {"/srv/export/Jahr.2024", "XML", "/srv/export/", "Jahr.2024.XML"},
        {"/srv/export\\Jahr.rtf", "RTF", "/srv/export/", "Jahr.rtf"},
        {"Unter\\Jahr", "RTF", "~Unter/", "Jahr.RTF"},
        {"", "PDF", "~", ""},
        {"Bericht", "PDF", "^", "Bericht.PDF", false},
        {"", "PDF", "^", "", false},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(std::string(f.eingabe) + " " + f.format);
        // Created before the split in each round, because the folder for a name without a path
        // depends on the current home.
        Heimordner heim(f.dokumente);
        QString ordner, datei;
        // The ending is settled first, then the finished name is divided into folder and file.
        BenutzerdateiAufteilen(MitExportEndung(U(f.eingabe), U(f.format)), ordner, datei);
        QString erwartet = U(f.ordner);
        // Expands the shorthand: "~Unter/" becomes the documents folder followed by "Unter/".
        // Absolute folders pass through unchanged.
        if (erwartet.startsWith(u'~')) erwartet = heim.pfad() + U("/Documents/") + erwartet.mid(1);
        if (erwartet == U("^")) erwartet = heim.pfad() + u'/';
        EXPECT_EQ(ordner, erwartet);
        EXPECT_EQ(datei, U(f.datei));
    }
    // Through the chooser: an empty name leaves the save dialog to start in the documents folder.
    Heimordner heim(true);
    projekt("Journal1.LST", "Journal");
    waehlen(U("Journal"), [](DruckLL& d) {
        d.ArtSetzen(3);
        d.Exportdatei->clear();
        d.commask_Click(1);
    });
    EXPECT_EQ(ReportEinstellung.ExportDatei, QString());
    EXPECT_EQ(ReportEinstellung.ExportPfad, heim.pfad() + U("/Documents/"));
}

// Covers both ways out, the cancel button and closing the window. Both must clear the fields of
// the run.
TEST_F(ReportAuswahlTest, AbbruchLeertDieFelderDesLaufs) {
    projekt("Journal1.LST", "Journal");
    for (bool rahmen : {false, true}) {
        SCOPED_TRACE(rahmen);
        // The fields are filled afresh in each round with values that differ from their cleared
        // state, so a field the reset misses shows up.
        ReportEinstellungen& re = ReportEinstellung;
        re.ExportDatei = U("x.pdf");
        re.EmailAdresse = U("a@b.de");
        re.EmailText = U("t");
        re.WaehrungNr = 4;
        re.KontoblattModus = re.RechnungsModus = re.Selektivdruck = re.AlsEmailSenden = true;
        re.Kontenbereich = U("1000");
        re.VorgabeTyp = 2;
        bool abbruch = false;
        // The frame: the script leaves without a button.
        waehlen(U("Journal"), rahmen ? std::function<void(DruckLL&)>([](DruckLL& d) { d.reject(); }) : drueckt(0), &abbruch);
        EXPECT_TRUE(abbruch);
        EXPECT_TRUE(re.ExportDatei.isEmpty() && re.EmailAdresse.isEmpty() && re.EmailText.isEmpty());
        // No currency is -1, not 0.
        EXPECT_EQ(re.WaehrungNr, -1);
        EXPECT_FALSE(re.KontoblattModus || re.RechnungsModus || re.Selektivdruck || re.AlsEmailSenden);
        EXPECT_EQ(re.Kontenbereich, U("1000"));  // the account-sheet fields stay
        EXPECT_TRUE(re.Reportdatei.isEmpty());
    }
}

// With no project in the category, accepting must end as a cancelled choice with one message, and
// creating a new report must remain possible.
TEST_F(ReportAuswahlTest, LeereKategorieDrucktNichtsUndBietetNeuenReport) {
    ReportEinstellung.VorgabeTyp = projekttyp::Liste;
    bool abbruch = false, neuFrei = false, okFrei = true;
    waehlen(U("Sammel"), [&](DruckLL& d) {
        d.show();  // its activation sets the buttons
        // Read after show, since the button states are set on activation; before it they would say
        // nothing about the empty list.
        okFrei = d.commask[1]->isEnabled();
        neuFrei = d.commask[3]->isEnabled();
        // Calls the handler directly, so it runs although the button is disabled. That reaches the
        // check behind the button, which reports the missing report.
        d.commask_Click(1);
    }, &abbruch);
    EXPECT_TRUE(abbruch);
    EXPECT_FALSE(okFrei);
    EXPECT_TRUE(neuFrei);
    EXPECT_TRUE(ReportEinstellung.Reportdatei.isEmpty());
    EXPECT_FALSE(ReportEinstellung.Wiederholen);
    ASSERT_EQ(anzeige.meldungen.size(), 1u);
    EXPECT_TRUE(anzeige.meldungen[0].text.startsWith(U("Für \"Sammel\" gibt es noch keinen Report.")));
    EXPECT_EQ(EinstellungLesen(VorgabeRptSchluessel(U("Sammel"))), QString());

    waehlen(U("Sammel"), drueckt(3), &abbruch);
    EXPECT_FALSE(abbruch);
    EXPECT_EQ(ReportEinstellung.Reportdatei, Programmverzeichnis + U("Sammel1.LST"));
    EXPECT_TRUE(ReportEinstellung.Wiederholen);
}

TEST_F(ReportAuswahlTest, BildschirmUndDrucker) {
    projekt("Journal1.LST", "Journal");
    // Output 0 is the screen. Address and subject are also expected in the option texts of the
    // print job, where the preview can find them.
    waehlen(U("Journal"), [](DruckLL& d) {
        d.ArtSetzen(0);
        d.EMailAdresse->setText(U("an@example.com"));
        d.EMailBetreff->setText(U("Vorschau"));
        d.commask_Click(1);
    });
    EXPECT_EQ(ReportEinstellung.Ausgabeziel, ausgabeziel::Bildschirm);
    EXPECT_EQ(OptionstextLesen(job, 24), U("an@example.com"));
    EXPECT_EQ(OptionstextLesen(job, 27), U("Vorschau"));
    // The screen stores copies and e-mail fields, but no format.
    EXPECT_EQ(EinstellungLesen(VorgabeRptEinstellungenSchluessel(U("Journal"))), U("0,1,,an@example.com,,,,0"));
    waehlen(U("Journal"), [](DruckLL& d) {
        d.ArtSetzen(1);
        d.Kopien->setValue(3);
        d.commask_Click(1);
    });
    EXPECT_EQ(ReportEinstellung.Ausgabeziel, ausgabeziel::Drucker);
    EXPECT_EQ(ReportEinstellung.Kopien, 3);
    // Without the option the stored output is not preselected.
    Optionen().ReportZielSpeichern = false;
    // The last accepted output was 1, the printer. With the option off the dialog must start at 0
    // in spite of that stored value.
    EXPECT_EQ(waehlen(U("Journal"), drueckt(0)).art, 0);
}

// The window the choice was opened from goes while the dialog is shown (the
// dialog, its child, with it): the choice ends as cancelled and nothing is
// touched after the dialog is gone.
TEST_F(ReportAuswahlTest, FensterGehtWaehrendDerDialogOffenIst) {
    projekt("Journal1.LST", "Journal");
    for (bool mitWahl : {false, true}) {
        SCOPED_TRACE(mitWahl);
        // The QPointer turns null when the window is deleted, which is how the test proves later
        // that the deletion really happened.
        QPointer<QWidget> fenster = new QWidget;
        fenster->show();
        // The chooser takes the active window as the dialog's parent. Without this the dialog
        // would not be a child and would not go down with the window.
        QApplication::setActiveWindow(fenster);
        ASSERT_EQ(QApplication::activeWindow(), fenster.data());
        // Kept for comparing addresses after the window is gone; it must not be dereferenced.
        const QWidget* const roh = fenster.data();
        QWidget* eltern = nullptr;
        DruckLLZeigen = [&](DruckLL& d) {
            eltern = d.parentWidget();
            // The user has chosen the screen already when the window goes.
            if (mitWahl) d.ArtSetzen(0);
            // A timer of zero waits for the next event loop, which is the one the dialog runs
            // inside zeigenVorher. The window therefore disappears while the dialog is open, not
            // before. After zeigenVorher returns, d no longer exists and must not be used.
            QTimer::singleShot(0, fenster.data(), [&fenster] { delete fenster.data(); });
            zeigenVorher(d);
        };
        bool abbruch = false;
        ReportAuswahl(U("Journal"), abbruch, QFont());
        EXPECT_EQ(eltern, roh);
        EXPECT_TRUE(fenster.isNull());
        EXPECT_TRUE(abbruch);
        EXPECT_TRUE(ReportEinstellung.Reportdatei.isEmpty());
        EXPECT_EQ(EinstellungLesen(VorgabeRptSchluessel(U("Journal"))), QString());
    }
}

TEST(ReportKategorie, DateiGehoertZurLaengstenKategorie) {
    struct Fall {
        const char* datei;
        const char* kategorie;
        bool gehoert;
    };
    // The longest fitting category owns a file: KontoKarte1.CRD goes to KontoKarte and not to
    // Konto. "Vorlage1.CRD" is no "Vorl" file, because more than a number follows. The empty
    // category accepts Budget1.LST but not G12Jour1.LST, which has an owner. Case is ignored for
    // umlauts as well.
    for (const Fall& f : {Fall{"Konto1.LST", "Konto", true}, Fall{"KontoKarte1.CRD", "Konto", false},
                          Fall{"kontokarte1.crd", "KontoKarte", true}, Fall{"KdKarte2.CRD", "Kd", false},
                          Fall{"Vorlage1.CRD", "Vorl", false}, Fall{"Vorl1.LST", "Vorl", true},
                          Fall{"ArtKarte1.CRD", "Art", false}, Fall{"G1Kassenbuch1.LST", "G1KasBe", false},
                          Fall{"Kassenbuch1.LST", "Kassenbuch", true},
                          Fall{"EndlosKassenbuch1.LST", "EndlosKassenbuch", true}, Fall{"EndlosG1Kassenbuch1.LST", "EndlosKassenbuch", false},
                          Fall{"G12Jour1.LST", "", false}, Fall{"Budget1.LST", "", true},
                          Fall{"UMSATZSTEUERKÜRZEL1.LST", "Umsatzsteuerkürzel", true}}) {
        SCOPED_TRACE(f.datei);
        EXPECT_EQ(GehoertZuKategorie(U(f.datei), U(f.kategorie)), f.gehoert);
    }
}

}  // namespace

// Choosing a format renames the typed file's ending; one the user typed for
// that format keeps its case.
TEST(ExportnameMitFormat, EndungNachDemFormat) {
    // A known ending is replaced, so "Journal.pdf" becomes "Journal.XLSX" for XLS. A name without
    // an ending gains none here, unlike with MitExportEndung, and the dot in "Ordner.x" belongs to
    // the folder.
    const struct {
        const char* name;
        const char* format;
        const char* ergebnis;
    } faelle[] = {
        {"Journal.pdf", "PDF", "Journal.pdf"},
        {"Journal.PDF", "PDF", "Journal.PDF"},
        {"Journal.pdf", "XLS", "Journal.XLSX"},
        {"Journal.xlsx", "XLS", "Journal.xlsx"},
        {"Journal.rtf", "PDF", "Journal.PDF"},
        {"Ordner.x/Journal", "PDF", "Ordner.x/Journal"},
    };
    for (const auto& f : faelle)
        EXPECT_EQ(ExportnameMitFormat(QString::fromUtf8(f.name), QString::fromUtf8(f.format)), QString::fromUtf8(f.ergebnis))
            << f.name << " " << f.format;
}
