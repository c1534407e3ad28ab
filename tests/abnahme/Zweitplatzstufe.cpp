// Stage 8: a second station books while the first has the journal open; a
// refresh there shows the new rows.
#include "AbnahmeUmgebung.h"

#include <QDate>
#include <string>

#include "common/Kindprozess.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/MandantSchliessen.h"
#include "core/Oberflaeche.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Ereignisse.h"
#include "platform/vb/Fehler.h"
#include "posting/Buchen.h"

namespace {

// The till at the shop's counter: three sales and a purchase paid in cash.
struct Zweitbuchung {
    int tag;
    bool ausgabe;
    const char *ausgang, *gegen, *ust;
    int satz;
    const char *brutto, *netto, *text;
};
constexpr Zweitbuchung zweitbuchungen[] = {
    {3, false, "1000", "8400", "1776", 19, "119,00", "100,00", "Kasse 2: Geschenkartikel"},
    {9, true, "1000", "3200", "1571", 7, "53,50", "50,00", "Kasse 2: Kaffee vom Großhändler"},
    {17, false, "1000", "8300", "1771", 7, "21,40", "20,00", "Kasse 2: Gebäck"},
};

// A station without a screen: nothing of the first station's windows, which
// this process inherited, may paint here. Messages are kept for the report.
class Bildschirmlos : public Oberflaeche {
public:
    std::vector<QString> meldungen;
    int Meldung(const QString& text, int knoepfe, const QString&) override {
        meldungen.push_back(text);
        return Vorgabeantwort(knoepfe);
    }
};

// The other station: the program's own activation of the same client on
// the same data folder, each booking written and posted by the posting
// routines. Reports "gebucht <LfdNr>" or "Fehler <Nr> <Text>" per booking,
// any message it would have shown, and "fertig".
void zweiteStation(const Kindprozess::Kanal& k, const QDate& monat) {
    Bildschirmlos schirm;
    OberflaecheSetzen(&schirm);
    ui::AntwortSkript still;
    AktivierungsoberflaecheSetzen(nullptr);
    MandantZustand& m = AktiverMandant();
    const int16_t nr = m.AktiveMandantNr;
    m.AktiveMandantNr = -1;  // this process opens the client afresh
    bool erfolg = false;
    MandantAktivieren(nr, erfolg, false);
    if (!erfolg) return k.melden("nicht geöffnet");
    for (const Zweitbuchung& z : zweitbuchungen) {
        try {
            dao::Recordset hoechste = m.MandantDatenbank.OpenRecordset(QStringLiteral("SELECT Max(LfdNr) FROM Journal"),
                                                                       dao::dbOpenSnapshot);
            const int32_t lfd = (hoechste.Wert(0).istNull() ? 0 : vb::CLng(hoechste.Wert(0))) + 1;
            hoechste.Close();
            dao::Recordset rs = m.MandantDatenbank.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
            const vb::Currency brutto = Betrag(z.brutto), netto = Betrag(z.netto);
            rs.AddNew();
            rs.SetzeWert("LfdNr", vb::Variant(lfd));
            rs.SetzeWert("Neubuchung", vb::Variant(false));
            rs.SetzeWert("Belegdatum", vb::Variant::Datum(vb::DateSerial(monat.year(), monat.month(), z.tag)));
            rs.SetzeWert("Belegnummer", vb::Variant(QStringLiteral("K2-%1").arg(z.tag)));
            rs.SetzeWert("Buchungstext", vb::Variant(QString::fromUtf8(z.text)));
            rs.SetzeWert("EA", vb::Variant(z.ausgabe));
            rs.SetzeWert("Ausgangskonto", vb::Variant(QString::fromUtf8(z.ausgang)));
            rs.SetzeWert("Gegenkonto", vb::Variant(QString::fromUtf8(z.gegen)));
            rs.SetzeWert("UStKonto", vb::Variant(QString::fromUtf8(z.ust)));
            rs.SetzeWert("UStProzent", vb::Variant(vb::CCur(vb::Variant(z.satz))));
            rs.SetzeWert("Brutto", vb::Variant(brutto));
            rs.SetzeWert("Netto", vb::Variant(netto));
            rs.SetzeWert("UStBetrag", vb::Variant(brutto - netto));
            rs.SetzeWert("Währung", vb::Variant(m.Hauptwährung));
            rs.SetzeWert("Erfassungsdatum", vb::Variant::Datum(vb::Date()));
            BuchungsWerteFeld w;
            BuchungswerteLeeren(w);
            BuchungswerteMerken(2, w, rs);
            vb::ErrObjekt f;
            if (BuchungSpeichernUndVerbuchen(rs, w, false, &f)) {
                k.melden("gebucht " + std::to_string(lfd));
            } else {
                k.melden("Fehler " + std::to_string(f.Number) + " " + f.Description.toStdString());
                rs.CancelUpdate();
            }
            rs.Close();
        } catch (const vb::Fehler& e) {
            k.melden("Fehler " + std::to_string(e.Nummer()) + " " + e.Beschreibung().toStdString());
        }
    }
    for (const auto& x : still.meldungen()) k.melden("Meldung " + x.prompt.toStdString());
    for (const QString& x : schirm.meldungen) k.melden("Meldung " + x.toStdString());
    MandantSchliessen();
    k.melden("fertig");
}

}  // namespace

void Abnahme::zweiterArbeitsplatz() {
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
    // The first station: the journal window of the till, as it opens.
    befehl(QStringLiteral("BuchenTabelle"));
    BuchungsTabelle* journal = fenster<BuchungsTabelle>();
    ASSERT_TRUE(journal);
    journal->activateWindow();
    ui::DoEvents();
    const auto gezeigt = [&](long lfd) {
        dao::Recordset rs = journal->Data1->Recordset();
        if (!rs.istOffen()) return false;
        dao::Recordset k = rs.Clone();
        k.FindFirst(QStringLiteral("LfdNr = %1").arg(lfd));
        return !k.NoMatch();
    };
    const auto zeilen = [&] {
        dao::Recordset rs = journal->Data1->Recordset();
        if (!rs.istOffen()) return -1L;
        dao::Recordset k = rs.Clone();
        long n = 0;
        for (; !k.Eof(); k.MoveNext()) ++n;
        return n;
    };
    // The till's account chosen as the user types it.
    ASSERT_NO_FATAL_FAILURE(tippen(journal->Finanzkonto, QStringLiteral("1000")));
    taste(Qt::Key_Return);
    ASSERT_EQ(journal->Finanzkontonummer(), QStringLiteral("1000"));
    // The till's bookings of November, inside the period the window shows.
    const QDate monat(jahr, 11, 1);
    ASSERT_LE(m.ZeitraumBeginn, vb::DateSerial(jahr, 11, 1));
    ASSERT_GE(m.ZeitraumEnde, vb::DateSerial(jahr, 11, 30));
    const long vorher = zeilen();

    // The first station begins a booking of its own and keeps it open while
    // the other books: its new row stays held under its record lock.
    const auto werkzeug = [&](const char* name) {
        ui::Tool* t = journal->ActiveBar21->BandNamens(QStringLiteral("mitb"))->ToolNamens(QString::fromUtf8(name));
        ASSERT_TRUE(t && t->Enabled() && t->Visible()) << name;
        leisteKlicken(journal->ActiveBar21, QString::fromUtf8(name));
        ui::DoEvents();
    };
    ASSERT_NO_FATAL_FAILURE(werkzeug("Neu"));
    ASSERT_TRUE(journal->Zustand().Eingabemodus);
    ASSERT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0")), 1);
    const long eigene = anzahl(QStringLiteral("SELECT Max(LfdNr) FROM Journal WHERE Neubuchung <> 0"));

    std::vector<long> neu;
    {
        Kindprozess kind([monat](const Kindprozess::Kanal& k) { zweiteStation(k, monat); });
        for (;;) {
            const std::string z = kind.hoeren();
            ASSERT_FALSE(z.empty()) << "the second station ended without a word";
            if (z == "fertig") break;
            // Refused or failed: never quietly.
            ASSERT_EQ(z.rfind("gebucht ", 0), 0u) << "second station: " << z;
            neu.push_back(std::stol(z.substr(8)));
        }
        EXPECT_EQ(kind.beenden(), 0);
    }
    ASSERT_EQ(neu.size(), std::size(zweitbuchungen));
    for (size_t i = 0; i < neu.size(); ++i) {
        const Zweitbuchung& z = zweitbuchungen[i];
        GetippteBuchung g{QDate(monat.year(), monat.month(), z.tag), z.ausgabe, QString::fromUtf8(z.ausgang),
                          QString::fromUtf8(z.gegen), QString::fromUtf8(z.ust), Betrag(z.brutto), Betrag(z.netto), {}};
        g.steuer = g.brutto - g.netto;
        gebucht.push_back(g);
        gebuchtNr.push_back(neu[i]);
        EXPECT_EQ(wert(QStringLiteral("SELECT Buchungstext FROM Journal WHERE LfdNr = %1").arg(neu[i])), QString::fromUtf8(z.text));
        EXPECT_NE(neu[i], eigene) << "the first station's new booking keeps its number";
    }

    // The other station's start cleaned up no booking still being typed here.
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0 AND LfdNr = %1").arg(eigene)), 1);
    // The first station gives up its booking; nothing of it stays.
    {
        Meldungen m({});
        ASSERT_NO_FATAL_FAILURE(werkzeug("Schließen"));
    }
    ASSERT_FALSE(journal->Zustand().Eingabemodus);
    EXPECT_EQ(anzahl(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Neubuchung <> 0")), 0);

    // The refresh the user asks for with Ctrl+R.
    journal->TDBGrid1->setFocus();
    ui::DoEvents();
    taste(Qt::Key_R, Qt::ControlModifier);
    for (size_t i = 0; i < neu.size(); ++i) EXPECT_TRUE(gezeigt(neu[i])) << "after the refresh: " << zweitbuchungen[i].text;
    EXPECT_EQ(zeilen(), vorher + long(neu.size()));
    // The till's running balance after the last row is its balance of the year.
    vb::Currency kasse;
    for (const auto& [k, betrag] : referenz())
        if (std::get<0>(k) == QStringLiteral("1000") && std::get<1>(k) == jahr)
            (std::get<2>(k).endsWith(QStringLiteral("Soll")) ? kasse += betrag : kasse -= betrag);
    journal->TDBGrid1->ZeilenzahlErmitteln();
    const long letzte = journal->TDBGrid1->Zeilenzahl() - 1;
    ASSERT_GE(letzte, 0);
    EXPECT_EQ(vb::CStr(vb::Variant(journal->BestandAn(letzte).value_or(vb::Currency::ausGanzzahl(-999999)))),
              vb::CStr(vb::Variant(kasse)));
    schliessen(journal);
}
