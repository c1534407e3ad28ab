/*
 * Builds a fresh test client for every invoice test and takes it down again. SetUp fills the
 * shared client settings and the tables, then sets the hooks for the side windows; a test adds
 * invoices with rechnung and zeile and only then calls oeffnen, so that the window finds them. The
 * helpers texte and betrag let it compare stored lines with the totals on screen. TearDown clears
 * the hooks and deletes the window before the client goes.
 */
#pragma once

// A client of booking year 2024 with VAT codes of 19 % and 7 %, a customer,
// four accounts and invoice windows opened the way the main window opens
// them.

#include <QApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

#include "common/Testanwendung.h"
#include "common/Testmandant.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Testumgebung.h"
#include "core/Waehrung.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/Fensterhilfen.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/UStKuerzel.h"

#include "posting/Kontenwerte.h"
#include "posting/KontenwertePruefung.h"
#include <QFile>

class RechnungTest : public ::testing::Test, protected Testmandant {
protected:
    // Turns null by itself when the window is deleted, which lets a test notice that it was closed
    // and keeps the delete in TearDown harmless.
    QPointer<Rechnung> fenster;

    void SetUp() override {
        ASSERT_TRUE(einrichten());
        AktiverMandant().EinzelpreisNachkomma = 2;
        AktiverMandant().HauptwährungNachkomma = 2;
        AktiverMandant().Hauptwährung = QStringLiteral("EUR");
        AktiverMandant().GeschaeftsjahrStartmonat = 1;
        AktiverMandant().GeschaeftsjahrBeginn = 45292;  // 1 January 2024
        AktiverMandant().GeschaeftsjahrEnde = 45657;    // 31 December 2024
        // The client settings are shared between tests, so values a previous test may have changed
        // are all set again here.
        AktiverMandant().Monatssperren = {};
        ZahlenformateSetzen();
        WechselkursVorgabe();
        for (const auto& [nr, art] : {std::pair{"1000", "B"}, std::pair{"4400", "E"}, std::pair{"1776", "M"}, std::pair{"1771", "M"}})
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES ('%1', 'Konto %1', '%2')")
                    .arg(QString::fromUtf8(nr), QString::fromUtf8(art)));
        KontenwerteErgaenzen(2024);
        // Code 1 stands for 19 % and code 2 for 7 %; zeile chooses between these two. Both are
        // inserted before UStKuerzelLaden runs.
        sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto, UStProzent) VALUES (1, 1, '1776', 19)"));
        sql(QStringLiteral("INSERT INTO UStKuerzel (LfdNr, Nr, UStKonto, UStProzent) VALUES (2, 2, '1771', 7)"));
        UStKuerzelLaden();
        sql(QStringLiteral("INSERT INTO Kunden (Nr, Suchname, Zahlungsziel) VALUES (7, 'Müller', '14 Tage')"));
        RechnungZeilenSchreibprobe = nullptr;
        // The side windows as the program sets them up.
        RechnungKundeZeigen = [](int32_t) {};
        // Functions that do nothing are enough here: a tool is enabled only if its hook is set,
        // and the lists of active commands count on that.
        RechnungOptionenZeigen = [](Rechnung&) {};
        EmailVersandZeigen = [](const QFont&, dao::Recordset&, const QString&, int16_t, const std::vector<dao::Lesezeichen>&, bool,
                                bool, dao::Recordset*) {};
    }
    void TearDown() override {
        RechnungZeilenSchreibprobe = nullptr;
        RechnungKundeZeigen = nullptr;
        RechnungOptionenZeigen = nullptr;
        EmailVersandZeigen = nullptr;
        // The window works on recordsets of the client's database, so it has to go before abbauen.
        delete fenster.data();
        abbauen();
    }


    // Line z costs 10 x z net at 19 %, so three lines give 10, 20 and 30. The date literal is read
    // month first and means 1 March 2024.
    void rechnung(int nr, int zeilen) {
        sql(QStringLiteral("INSERT INTO Vorgang (RgNr, RgNrText, KdNr, Datum, Rechenart, Zahlungsart, Netto, Brutto) "
                           "VALUES (%1, 'RE-%1', 7, #03-01-2024#, -1, 'B', 0, 0)")
                .arg(nr));
        for (int z = 1; z <= zeilen; ++z)
            zeile(nr, z, QStringLiteral("Zeile %1").arg(z), 10 * z, 19);
    }
    // The quantity is 1, so unit price and total are the same: 10 net at 19 % gives 11.90 gross in
    // both columns. A rate other than 19 gets code 2. The text goes between quotes as it is and
    // must not contain an apostrophe.
    void zeile(int nr, int z, const QString& text, int netto, int prozent) {
        const QString brutto = QString::number(netto * (100 + prozent) / 100.0, 'f', 2);
        sql(QStringLiteral("INSERT INTO Vorgangszeilen (RgNr, Zeile, Text, Menge, UStKuerzel, EinzelpreisNetto, "
                           "GesamtpreisNetto, EinzelpreisBrutto, GesamtpreisBrutto) VALUES (%1, %2, '%3', 1, %4, %5, %5, %6, %6)")
                .arg(nr)
                .arg(z)
                .arg(text)
                .arg(prozent == 19 ? 1 : 2)
                .arg(netto)
                .arg(brutto));
    }
    // Events are processed after showing and again after Form_Activate, so that queued work is
    // done before a test looks at the window.
    Rechnung* oeffnen() {
        fenster = Rechnung::Instanz();
        fenster->resize(1000, 700);
        fenster->Zeigen(nullptr);
        QApplication::processEvents();
        fenster->Form_Activate();
        QApplication::processEvents();
        return fenster;
    }
    // Returns each stored line as number and text, with Null shown as empty, so an inserted blank
    // line reads "2:". A row still unsaved in the grid does not appear.
    QStringList texte(int nr) {
        QStringList t;
        dao::Recordset rs = db().OpenRecordset(
            QStringLiteral("SELECT Zeile, Text FROM Vorgangszeilen WHERE RgNr = %1 ORDER BY Zeile").arg(nr), dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext())
            t << vb::CStr(rs.Wert(0)) + u':' + (rs.Wert(1).istNull() ? QString() : vb::CStr(rs.Wert(1)));
        return t;
    }
    // The names come in this fixed order, and the expected lists have to follow it.
    QStringList aktive() const {
        QStringList n;
        for (const char* name : {"Neu", "Ändern", "Löschen", "Suchen", "Drucken", "Kunde", "EMail", "Optionen", "Schließen"})
            if (fenster->WerkzeugFrei(QString::fromUtf8(name))) n << QString::fromUtf8(name);
        return n;
    }
    vb::Currency betrag(int i) { return vb::CCur(fenster->TDBNumber1[static_cast<size_t>(i)]->Value()); }
    // "Neu" and the header a new invoice needs: till against revenue, customer 7, 15 March 2024.
    void neuerKopf() {
        fenster->Neu(false);
        // A failure here leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(fenster->Eingabemodus);
        fenster->Konto[0]->setBoundText(QStringLiteral("1000"));
        fenster->Konto[0]->setDataChanged(true);
        fenster->Konto[1]->setBoundText(QStringLiteral("4400"));
        fenster->Konto[1]->setDataChanged(true);
        fenster->Kunde->setBoundText(QStringLiteral("7"));
        fenster->Kunde->setDataChanged(true);
        fenster->TDBDate1[0]->setValue(vb::Variant::Datum(45366));
        fenster->TDBDate1[0]->setDataChanged(true);
    }
};

