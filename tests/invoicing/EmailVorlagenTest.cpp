/*
 * Drives the mail window EmailVersand through its controls and handlers and checks what it shows,
 * asks and stores. Most tests enter customers first and then open the window with a number such as
 * 2001, 2003 or 3100, which selects the context under which templates and the last mail are kept.
 * Input boxes, popups, hints, help and the search list are answered by scripts or replaced hooks,
 * which have to be in place before the call that triggers them. Stored values are read back from
 * the settings or the ini, or by opening a second window. One test needs no window and checks only
 * the joining and splitting of subject and text.
 */
#include "EmailUmgebung.h"

#include <QApplication>
#include <QRadioButton>
#include <algorithm>
#include <QTest>

#include "framework/Titelhinweis.h"
#include "platform/ui/Hilfeanzeige.h"
#include "reports/ReportVariablen.h"

namespace {

// Reads the setting directly, past the window, so a check sees what really reached the store. The
// default is an empty string, which makes a missing key and an empty value look the same to the
// caller.
QString gespeichert(const QString& schluessel, bool memo) {
    return EinstellungLesen(schluessel, vb::Variant(QString()), memo, true);
}

// The way to the mail program speaks of this desktop: its caption and its
// hint, and nothing of another platform.
TEST_F(EmailTest, WegZumMailprogrammNenntDenDesktop) {
    std::vector<QString> hinweise;
    // The hint hook is global, so the previous one is kept and put back at the end. The
    // replacement refers to a local vector and must not stay installed after this test.
    const Titelhinweisanzeige vorher = TitelhinweisZeigen;
    TitelhinweisZeigen = [&](QWidget*, const QString& text, const QString&, int) { hinweise.push_back(text); };
    {
        // The window lives in its own block and is therefore destroyed while the recording hook is
        // still installed.
        EmailVersand w;
        w.Form_Load();
        EXPECT_EQ(w.Option1[0]->text(), QStringLiteral("mit dem E-Mail-Programm des Desktops"));
        // Without this check the loop below would also pass if no hint had been shown at all.
        EXPECT_FALSE(hinweise.empty());
        for (const QString& h : hinweise) EXPECT_FALSE(h.contains(QStringLiteral("Windows"))) << h.toStdString();
        EXPECT_TRUE(std::any_of(hinweise.begin(), hinweise.end(),
                                [](const QString& h) { return h.contains(QStringLiteral("E-Mail-Programm Ihres Desktops")); }));
    }
    TitelhinweisZeigen = vorher;
}

}  // namespace

// A subject and a text share one stored string with a bar between them, so bars and backslashes
// inside the parts have to survive. Joined without escapes, subject "A|B" and text "Text" would
// give "A|B|Text" and come back as subject "A".
TEST(EmailTeile, RoundTripsKeepBothPartsAndOldValuesReadAsBefore) {
    struct Fall {
        const char* betreff;
        const char* text;
    };
    // The hard rows are those where a part ends in or consists of the special characters. The
    // subject "Ende\" puts a backslash directly before the separator, which must not be taken for
    // an escaped bar.
    const Fall faelle[] = {
        {"Rechnung 17", "Guten Tag,\nanbei."},
        {"A|B", "Text"},
        {"A\\B", "C:\\Daten"},
        {"Ende\\", "x"},
        {"\\|", "a|b|c"},
        {"", "nur Text | mit Strich"},
        {"nur Betreff", ""},
        {"||\\\\", "\\|"},
    };
    for (const Fall& f : faelle) {
        QString b, t;
        EmailTeileTrennen(EmailTeileVerbinden(QString::fromUtf8(f.betreff), QString::fromUtf8(f.text)), b, t);
        EXPECT_EQ(b, QString::fromUtf8(f.betreff)) << f.betreff;
        EXPECT_EQ(t, QString::fromUtf8(f.text)) << f.betreff;
    }
    // stored by older versions: no escapes
    const std::pair<const char*, std::pair<const char*, const char*>> alt[] = {
        {"Betreff|Text", {"Betreff", "Text"}},
        {" Betreff | Text ", {"Betreff", "Text"}},
        {"C:\\Ordner|Pfad C:\\x", {"C:\\Ordner", "Pfad C:\\x"}},
        {"ohne Strich", {"ohne Strich", ""}},
        {"", {"", ""}},
    };
    for (const auto& [wert, erwartet] : alt) {
        QString b, t;
        EmailTeileTrennen(QString::fromUtf8(wert), b, t);
        EXPECT_EQ(b, QString::fromUtf8(erwartet.first)) << wert;
        EXPECT_EQ(t, QString::fromUtf8(erwartet.second)) << wert;
    }
}

// The steps build on each other: four templates are saved, the second is deleted, a gap is made,
// and a new one is saved. Each count and key below depends on the state the step before it left.
TEST_F(EmailTest, TemplatesSaveDeleteRenumberAndTakeTheHighestNumber) {
    kunde(1, "Anna", QStringLiteral("anna@example.org"));
    auto w = oeffnen(2001);
    {
        ui::AntwortSkript s;
        for (int i = 1; i <= 4; ++i) {
            // Saving, Command1_Click(2), asks for the template's name, so the answer has to be
            // queued before the click. The subject and text carry bars and a backslash to show
            // that these survive storing.
            s.inputBox(QStringLiteral("Vorlage %1").arg(i));
            w->MskText[1]->setText(QStringLiteral("Betreff %1 | mit \\ Strich").arg(i));
            w->MskText[2]->setText(QStringLiteral("Text %1 | Rest").arg(i));
            w->Command1_Click(2);
        }
    }
    ASSERT_EQ(w->Vorlagentabelle.size(), 4u);
    EXPECT_EQ(w->Vorlagentabelle[0].Schluessel, QStringLiteral("EMailVorlageKunden00001"));
    // Five entries for four templates: entry 0 stands for no template, so combo index n belongs to
    // Vorlagentabelle[n - 1]. While entry 0 is selected there is nothing to delete and Command1[3]
    // stays disabled.
    EXPECT_EQ(w->Combo1[1]->count(), 5);
    EXPECT_EQ(w->Combo1[1]->currentIndex(), 0);
    EXPECT_FALSE(w->Command1[3]->Enabled());

    // choosing a template fills both fields; an empty subject keeps the typed one
    w->MskText[1]->setText(QString());
    // Index 2 is "Vorlage 2", the second template, because entry 0 is taken.
    w->Combo1[1]->setCurrentIndex(2);
    w->Combo1_Click(1);
    EXPECT_EQ(w->MskText[1]->Text(), QStringLiteral("Betreff 2 | mit \\ Strich"));
    EXPECT_EQ(w->MskText[2]->Text(), QStringLiteral("Text 2 | Rest"));
    EXPECT_TRUE(w->Command1[3]->Enabled());
    {
        ui::AntwortSkript s;
        s.msgBox(ui::vbYes);
        w->Command1_Click(3);
        ASSERT_EQ(s.meldungen().size(), 1u);
        EXPECT_EQ(s.meldungen()[0].prompt, QStringLiteral("Möchten Sie die folgende gespeicherte Vorlage löschen?\r\n\r\nVorlage 2"));
        EXPECT_EQ(s.meldungen()[0].buttons, ui::vbYesNo + ui::vbQuestion);
    }
    ASSERT_EQ(w->Vorlagentabelle.size(), 3u);
    // Deleting closes the gap by moving the later templates down: "Vorlage 3" goes from key 00003
    // to 00002 and "Vorlage 4" from 00004 to 00003. The table in the window and the stored
    // settings must agree on this.
    const char* namen[] = {"Vorlage 1", "Vorlage 3", "Vorlage 4"};
    for (int i = 0; i < 3; ++i) {
        // The number is padded to five digits, so i = 0 gives EMailVorlageKunden00001.
        const QString k = QStringLiteral("EMailVorlageKunden%1").arg(i + 1, 5, 10, QLatin1Char('0'));
        EXPECT_EQ(w->Vorlagentabelle[size_t(i)].Schluessel, k);
        EXPECT_EQ(gespeichert(k, false), QString::fromUtf8(namen[i]));
        EXPECT_EQ(w->Vorlagentabelle[size_t(i)].Betreff, QString::fromUtf8(namen[i]).replace("Vorlage", "Betreff") + " | mit \\ Strich");
    }
    // The last key has to disappear after the shift, otherwise "Vorlage 4" would be stored under
    // both 00003 and 00004.
    EXPECT_TRUE(gespeichert(QStringLiteral("EMailVorlageKunden00004"), false).isEmpty());

    // a "No" deletes nothing
    {
        ui::AntwortSkript s;
        s.msgBox(ui::vbNo);
        w->Combo1[1]->setCurrentIndex(1);
        w->Combo1_Click(1);
        w->Command1_Click(3);
    }
    EXPECT_EQ(w->Vorlagentabelle.size(), 3u);

    // a gap: the new one takes the highest stored number plus 1
    sql(QStringLiteral("DELETE FROM Einstellungen WHERE Einstellung = 'EMailVorlageKunden00002'"));
    // The row was deleted behind the window's back, so the table must be reloaded. Keys 00001 and
    // 00003 remain, and the highest number plus 1 gives 00004. Counting the two templates and
    // adding 1 would give 00003 and overwrite "Vorlage 4".
    w->VorlagenLaden();
    {
        ui::AntwortSkript s;
        s.inputBox(QStringLiteral("Neu"));
        w->Command1_Click(2);
    }
    EXPECT_EQ(gespeichert(QStringLiteral("EMailVorlageKunden00004"), false), QStringLiteral("Neu"));
    EXPECT_EQ(gespeichert(QStringLiteral("EMailVorlageKunden00003"), false), QStringLiteral("Vorlage 4"));
    // a cancelled name prompt stores nothing
    {
        ui::AntwortSkript s;
        // std::nullopt plays the cancelled prompt, which is different from confirming an empty
        // name.
        s.inputBox(std::nullopt);
        w->Command1_Click(2);
    }
    EXPECT_EQ(w->Vorlagentabelle.size(), 3u);
    // contexts keep their templates apart
    auto liste = oeffnen(3100);
    // Three templates are stored under the EMailVorlageKunden keys at this point, so the empty
    // table shows that the other context does not pick them up.
    EXPECT_TRUE(liste->Vorlagentabelle.empty());
    EXPECT_EQ(liste->Kontext, QStringLiteral("SerienBrief"));
}

// The mail is typed in one window, which is closed before a second one with the same number opens,
// so the second can only get it from the store. Number 2003 belongs to another context and starts
// with an empty subject.
TEST_F(EmailTest, LastMailIsKeptPerContextOnlyWhileTicked) {
    kunde(1, "Anna", QStringLiteral("anna@example.org"));
    auto w = oeffnen(2001);
    w->LetzteEMailSpeichern->setValue(1);
    w->MskText[1]->setText(QStringLiteral("Gruß | aus Ulm"));
    w->MskText[2]->setText(QStringLiteral("Zeile 1\nZeile | 2"));
    schliessen(*w);
    auto wieder = oeffnen(2001);
    EXPECT_EQ(wieder->LetzteEMailSpeichern->Value(), 1);
    EXPECT_EQ(wieder->MskText[1]->Text(), QStringLiteral("Gruß | aus Ulm"));
    EXPECT_EQ(wieder->MskText[2]->Text(), QStringLiteral("Zeile 1\nZeile | 2"));
    auto rechnung = oeffnen(2003);
    EXPECT_TRUE(rechnung->MskText[1]->Text().isEmpty());
}

TEST_F(EmailTest, PlaceholdersInAnyCaseFromBothRecordSetsOnceEach) {
    // The address contains its own placeholder on purpose. An inserted value must not be searched
    // again, or this one would be replaced over and over.
    kunde(7, "Müller", QStringLiteral("m@example.org"), QStringLiteral("Herr {Kunden.Adresse1} Müller"));
    sql(QStringLiteral("UPDATE Kunden SET Umsatz = 1234.5, LetztesUmsatzDatum = #03-05-2024# WHERE Nr = 7"));
    // Date literals in the SQL put the month first: #03-01-2024# is 1 March and appears as
    // 01.03.2024 in the expected text.
    sql(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Netto, Brutto) VALUES (17, 'RE-17', 7, #03-01-2024#, 100, 119)"));
    dao::Recordset kopf = db().OpenRecordset(QStringLiteral("SELECT * FROM Vorgang"), dao::dbOpenDynaset);
    dao::Recordset kd = db().OpenRecordset(QStringLiteral("Kunden"), dao::dbOpenTable);
    // Seek works on a table-type record set and needs the index to be chosen first. It leaves the
    // record set on customer 7, whose fields the placeholders then read.
    kd.Index(QStringLiteral("PrimaryKey"));
    kd.Seek(QStringLiteral("="), vb::Variant(int32_t(7)));
    ASSERT_FALSE(kd.NoMatch());
    EmailVersand w;
    w.EmailAufruf(QFont(), kopf, QStringLiteral("m@example.org"), 2003);
    w.EmailRechnungAufruf(kd, 2003);
    w.Form_Load();
    // This date is a global, so it is fixed here to give a predictable text and set to today again
    // at the end of the test.
    AusgabeReportDatum = QDate(2024, 12, 24);

    struct Fall {
        const char* text;
        const char* erwartet;
    };
    // Names match in any case. An unknown field and a brace that is never closed stay as typed, a
    // field without a value becomes empty text, and of doubled braces only the inner pair is
    // replaced, so "{{Vorgang.Brutto}}" gives "{119}". Amounts use a decimal comma.
    const Fall faelle[] = {
        {"Rechnung {Vorgang.RgNrText} vom {vorgang.datum}", "Rechnung RE-17 vom 01.03.2024"},
        {"{KUNDEN.SUCHNAME}: {Kunden.Umsatz} EUR, {Kunden.LetztesUmsatzDatum}", "Müller: 1234,5 EUR, 05.03.2024"},
        {"{Kunden.Adresse1}", "Herr {Kunden.Adresse1} Müller"},
        {"{Kunden.Gibtsnicht} {Kunden.Btx", "{Kunden.Gibtsnicht} {Kunden.Btx"},
        {"{{Vorgang.Brutto}}", "{119}"},
        {"Stand {Allgemeines.AusgabeReportDatum}", "Stand 24.12.2024"},
        {"{Kunden.Telefon1}|", "|"},
    };
    for (const Fall& f : faelle) EXPECT_EQ(w.VariablenEinsetzen(QString::fromUtf8(f.text)), QString::fromUtf8(f.erwartet)) << f.text;

    // the list offers both record sets' table fields, then the report date
    const QStringList v = w.Variablenliste();
    EXPECT_TRUE(v.contains(QStringLiteral("Vorgang.RgNrText")));
    EXPECT_TRUE(v.contains(QStringLiteral("Kunden.Suchname")));
    QStringList gezeigt;
    // The popup answers with the 1-based position of the chosen entry, hence the + 1; an entry
    // that is not found would give 0, which means no choice.
    PopupAuswahlZeigen = [&](const QStringList& e, bool, QWidget*, const QString& titel, int, int) -> int16_t {
        gezeigt = e;
        EXPECT_EQ(titel, QStringLiteral("Variable einfügen"));
        return int16_t(e.indexOf(QStringLiteral("Kunden.Suchname")) + 1);
    };
    // Position 6 lies between the two blanks of "Hallo  !", so the variable lands there with one
    // blank on either side.
    w.MskText[1]->setText(QStringLiteral("Hallo  !"));
    w.MskText[1]->setSelStart(6);
    w.MskText[1]->setSelLength(0);
    w.VariablenlisteZeigen(1);
    EXPECT_EQ(w.MskText[1]->Text(), QStringLiteral("Hallo {Kunden.Suchname} !"));
    ASSERT_GE(gezeigt.size(), 4);
    EXPECT_EQ(gezeigt.mid(gezeigt.size() - 4),
              QStringList({"", "Allgemeines.AusgabeReportDatum", "", "Abbruch;Ende"}));
    // "Abbruch" inserts nothing
    PopupAuswahlZeigen = [](const QStringList& e, bool, QWidget*, const QString&, int, int) -> int16_t { return int16_t(e.size()); };
    w.VariablenlisteZeigen(2);
    EXPECT_TRUE(w.MskText[2]->Text().isEmpty());
    AusgabeReportDatum = QDate::currentDate();
}

// The address holds a line break followed by "Bcc:". A line break in a subject would end that
// header line and let the rest be read as a header of its own, while in the mail text it is
// ordinary content.
TEST_F(EmailTest, SubjectValuesLoseControlCharactersTextKeepsLineBreaks) {
    kunde(1, "Anna", QStringLiteral("a@example.org"), QStringLiteral("Zeile\r\nBcc: x@y.de\t\"q\""));
    auto w = oeffnen(2001);
    // With true the value is treated as part of a subject: CR, LF and tab each become one blank,
    // which is why two blanks follow "Zeile". The quotation marks stay.
    EXPECT_EQ(w->VariablenEinsetzen(QStringLiteral("Betreff {Kunden.Adresse1}"), true),
              QStringLiteral("Betreff Zeile  Bcc: x@y.de \"q\""));
    EXPECT_EQ(w->VariablenEinsetzen(QStringLiteral("{Kunden.Adresse1}"), false), QStringLiteral("Zeile\r\nBcc: x@y.de\t\"q\""));
}

// Variant 2 of the serial mail is available only when the Windows way is off. The rule has to hold
// right after loading, whatever spelling the ini contains, and again when the way is switched by
// hand.
TEST_F(EmailTest, EnableRuleHoldsAfterLoadingFromEachStoredWayAndVariant) {
    kunde(1, "Anna", QStringLiteral("a@example.org"));
    kunde(2, "Bernd", QStringLiteral(" "));
    kunde(3, "Carla", QVariant());
    kunde(4, "Dora", QStringLiteral("d@example.org"));
    struct Fall {
        const char* weg;
        const char* variante;
        bool windows;
        int gewaehlt;
    };
    // "-1", "Wahr" and "True" all load as the Windows way, "0" and "Falsch" as the other one. A
    // stored variant 2 falls back to 1 under the Windows way, as in the row "-1", "2", but is kept
    // in the row "0", "2".
    const Fall faelle[] = {
        {"", "", true, 1},  // the defaults: Windows way and single mails give BCC
        {"-1", "2", true, 1},      {"Wahr", "0", true, 0},   {"True", "1", true, 1},
        {"0", "2", false, 2},      {"Falsch", "0", false, 0}, {"0", "1", false, 1},
    };
    for (const Fall& f : faelle) {
        if (*f.weg) einstellen(QStringLiteral("EMailFunktionWindows"), QString::fromUtf8(f.weg));
        else IniSchreiben({}, QStringLiteral("EmailVersand"), QStringLiteral("EMailFunktionWindows"), vb::Variant(QStringLiteral("-1")));
        einstellen(QStringLiteral("EMailSerienMail"), *f.variante ? QString::fromUtf8(f.variante) : QStringLiteral("2"));
        // The address passed here is not shown, because in serial mode the field is filled from
        // the customers instead.
        auto w = oeffnen(3100, QStringLiteral("wird nicht gezeigt"), true);
        const std::string name = std::string(f.weg) + "/" + f.variante;
        EXPECT_EQ(w->Option1[0]->isChecked(), f.windows) << name;
        EXPECT_TRUE(w->SerienMail[size_t(f.gewaehlt)]->isChecked()) << name;
        EXPECT_EQ(w->SerienMail[2]->isEnabled(), !f.windows) << name;
        EXPECT_EQ(w->MitEmailDialog->isEnabled(), !f.windows) << name;
        EXPECT_EQ(w->Command1[4]->Enabled(), !f.windows) << name;
        EXPECT_FALSE(w->Command1[3]->Enabled()) << name;
        EXPECT_TRUE(w->C1Elastic2[0]->isVisibleTo(w.get())) << name;
        // blank and missing addresses add no separator
        EXPECT_EQ(w->MskText[0]->Text(), QStringLiteral("a@example.org,d@example.org")) << name;
        // switching the way later follows the same rule
        w->Option1[1]->setChecked(true);
        // Variant 2 is enabled only once the Windows way has been left, so the order of these
        // three calls matters. Going back must move the choice to variant 1, whatever the row
        // started with.
        w->SerienMail[2]->setChecked(true);
        w->Option1[0]->setChecked(true);
        EXPECT_TRUE(w->SerienMail[1]->isChecked()) << name;
        EXPECT_FALSE(w->Command1[4]->Enabled()) << name;
    }
}

TEST_F(EmailTest, SerialKeysAreWrittenOnlyInSerialModeAndTheSeparatorRebuilds) {
    kunde(1, "Anna", QStringLiteral("a@example.org"));
    kunde(2, "Bernd", QStringLiteral("b@example.org"));
    kunde(3, "Carla", QStringLiteral("c@example.org"));
    dao::Recordset rs = kunden();
    rs.MoveNext();
    const dao::Lesezeichen b = rs.Bookmark();
    rs.MoveNext();
    const dao::Lesezeichen c = rs.Bookmark();
    // The addresses follow the order of the bookmarks, c before b, and not the order of the table.
    // The empty bookmark at the front adds neither an address nor a separator.
    auto w = oeffnen(3100, {}, true, true, {dao::Lesezeichen(), c, b});
    EXPECT_EQ(w->MskTextBeschriftung[0]->text(), QStringLiteral("Vers&and an diese Adressen"));
    EXPECT_EQ(w->MskText[0]->Text(), QStringLiteral("c@example.org,b@example.org"));
    // Changing the separator builds the list again from the marked customers, so text typed by
    // hand is replaced.
    w->MskText[0]->setText(QStringLiteral("von Hand"));
    w->Combo1[0]->setCurrentIndex(1);
    EXPECT_EQ(w->MskText[0]->Text(), QStringLiteral("c@example.org;b@example.org"));
    w->SerienMail[0]->setChecked(true);
    schliessen(*w);
    const auto ini = [](const char* k) { return IniLesen({}, QStringLiteral("EmailVersand"), QString::fromUtf8(k), QStringLiteral("fehlt")); };
    EXPECT_EQ(ini("EMailSerienMail"), QStringLiteral("0"));
    EXPECT_EQ(ini("EMailSerienAdresstrenner"), QStringLiteral(";"));
    EXPECT_EQ(ini("EMailFunktionWindows"), QStringLiteral("-1"));
    EXPECT_EQ(ini("EMailmitDialog"), QStringLiteral("1"));

    // Now the window opens for a single address. The stored values differ from what a write on
    // closing could leave: the combo is moved back to the comma, yet ";" and "1" must still be in
    // the ini afterwards.
    einstellen(QStringLiteral("EMailSerienMail"), QStringLiteral("1"));
    auto einzel = oeffnen(3100, QStringLiteral("b@example.org"), false);
    EXPECT_EQ(einzel->MskText[0]->Text(), QStringLiteral("b@example.org"));
    EXPECT_FALSE(einzel->C1Elastic2[0]->isVisibleTo(einzel.get()));
    einzel->Combo1[0]->setCurrentIndex(0);
    EXPECT_EQ(einzel->MskText[0]->Text(), QStringLiteral("b@example.org"));
    schliessen(*einzel);
    EXPECT_EQ(ini("EMailSerienMail"), QStringLiteral("1"));
    EXPECT_EQ(ini("EMailSerienAdresstrenner"), QStringLiteral(";"));
}

TEST_F(EmailTest, AddressChoiceOffersOnlyCustomersWithAnAddress) {
    kunde(1, "Anna", QStringLiteral("a@example.org"));
    kunde(2, "Bernd", QStringLiteral("  "));
    kunde(3, "Carla", QStringLiteral("c@example.org"));
    auto w = oeffnen(3100, {}, true);
    SuchlisteF5Angaben gesehen;
    // Stands in for the search list: it records the request and picks the last record, Carla,
    // whose address must then appear in the field.
    SuchlisteF5Zeigen = [&](const SuchlisteF5Angaben& a) {
        gesehen = a;
        dao::Recordset rs = a.RecSet;
        rs.MoveLast();
        return rs.Bookmark();
    };
    w->AdresseAuswaehlen();
    EXPECT_EQ(gesehen.AufrufSuchVorgabe, QStringLiteral("Trim('' + Btx) <> ''"));
    EXPECT_EQ(gesehen.StammArt, 2001);
    EXPECT_EQ(gesehen.Videofeld, QStringLiteral("Suchname"));
    EXPECT_EQ(w->MskText[0]->Text(), QStringLiteral("c@example.org"));
    // the 13 titled hints
    EXPECT_EQ(hinweise.size(), 13u);
}

TEST_F(EmailTest, KeysEnterMovesOnF5OffersVariablesF1OpensHelp900) {
    kunde(1, "Anna", QStringLiteral("a@example.org"));
    auto w = oeffnen(2001, QStringLiteral("a@example.org"));
    w->show();
    QApplication::setActiveWindow(w.get());
    // Focus and key events reach the fields reliably only in an active window, so the test stops
    // here if the window does not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    // Enter in the address field goes on to the subject
    w->MskText[0]->setFocus();
    QTest::keyClick(w->MskText[0]->editor(), Qt::Key_Return);
    EXPECT_TRUE(w->MskText[1]->hatFokus());
    int popups = 0;
    PopupAuswahlZeigen = [&](const QStringList&, bool, QWidget*, const QString&, int, int) -> int16_t {
        ++popups;
        // 0 means that nothing was chosen; only the number of popups matters here.
        return 0;
    };
    QTest::keyClick(w->MskText[1]->editor(), Qt::Key_F5);
    EXPECT_EQ(popups, 1);
    w->MskText[0]->setFocus();
    QTest::keyClick(w->MskText[0]->editor(), Qt::Key_F5);
    EXPECT_EQ(popups, 1) << "F5 in the address field does nothing";
    std::vector<std::pair<int, int>> hilfe;
    ui::HilfeanzeigeSetzen([&](QWidget*, const QString&, int befehl, int daten) { hilfe.push_back({befehl, daten}); });
    w->MskText[2]->setFocus();
    QTest::keyClick(w->MskText[2]->editor(), Qt::Key_F1);
    // The help hook writes into a local vector, so it is removed before the ASSERT below, which
    // would leave the test early if it failed.
    ui::HilfeanzeigeSetzen(nullptr);
    ASSERT_EQ(hilfe.size(), 1u);
    EXPECT_EQ(hilfe[0], std::make_pair(int(ui::HilfeKontext), 900));
    w->hide();
}
