#pragma once

// A client of booking year 2024 with financial accounts and bookings
// written through the posting helpers, a fresh program folder, and the
// journal window on it; plus the reference of the running balance.

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <memory>

#include <sqlite3.h>

#include "common/Kindprozess.h"
#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "journal/Bestandsrechner.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/ui/Datensteuerung.h"
#include "posting/Kontenwerte.h"
#include "platform/vb/Textvergleich.h"
#include "platform/ui/GridIntern.h"
#include "posting/PostingUmgebung.h"

// One booking row of the reference: what the balance rule reads.
struct Referenzzeile {
    double datum = 0;
    QString beleg;
    int32_t lfdNr = 0;
    bool ea = false;
    vb::Variant brutto, netto, ausgang, gegen;
};

// The balances after each row, by the posting rule, in the window's order.
inline std::vector<vb::Currency> Referenzbestaende(const QString& konto, vb::Currency anfang,
                                                   const std::vector<Referenzzeile>& zeilen) {
    std::vector<vb::Currency> b;
    vb::Currency laufend = anfang;
    for (const Referenzzeile& z : zeilen) {
        const bool ausgangF = z.ausgang.istText() && z.ausgang.textWert() == konto;
        const bool gegenF = z.gegen.istText() && z.gegen.textWert() == konto;
        const auto betrag = [](const vb::Variant& v) { return v.istNull() ? vb::Currency() : vb::CCur(v); };
        if (ausgangF)
            laufend += z.ea ? -betrag(z.brutto) : betrag(z.brutto);
        else if (gegenF)
            laufend += z.ea ? betrag(z.netto) : -betrag(z.netto);
        b.push_back(laufend);
    }
    return b;
}

class JournalTest : public PostingTest {
protected:
    QTemporaryDir programm;
    ProgrammOptionen vorherOptionen = Optionen();
    QString vorherVerzeichnis = Programmverzeichnis;
    BuchungsTabelle* fenster = nullptr;
    std::unique_ptr<QMdiArea> bereich;

    void SetUp() override {
        testApp();
        PostingTest::SetUp();
        Programmverzeichnis = programm.path() + QLatin1Char('/');
        Optionen() = ProgrammOptionen{};
        Optionen().MaximalZeilenSuchlisten = 15;
        if (m.Zahlenformate[5].isEmpty()) m.Zahlenformate[5] = QStringLiteral("###,###,##0.00;-###,###,##0.00");
        if (m.Zahlenformate[2].isEmpty()) m.Zahlenformate[2] = QStringLiteral("###,###,##0.00;-###,###,##0.00; ; ");
        m.AktuellerZeitraum = 0;
        konto(QStringLiteral("1000"), "B", "Kasse");
        konto(QStringLiteral("1200"), "B", "Bank");
        konto(QStringLiteral("4400"), "E", "Erlöse");
        konto(QStringLiteral("4900"), "A", "Aufwand");
        konto(QStringLiteral("1776"), "M", "Umsatzsteuer");
        KontenwerteErgaenzen(2024);
    }
    void TearDown() override {
        schliessen();
        bereich.reset();
        Optionen() = vorherOptionen;
        Programmverzeichnis = vorherVerzeichnis;
        PostingTest::TearDown();
    }

    // The window opened for account and period, shown and activated once.
    BuchungsTabelle* oeffnen(const QString& konto = QStringLiteral("1000"), int16_t zeitraum = 0, bool zeigen = true) {
        EinstellungSchreiben(QStringLiteral("AktuellesFinanzkonto"), konto);
        m.AktuellerZeitraum = zeitraum;
        fenster = BuchungsTabelle::Instanz();
        if (!bereich) {
            bereich = std::make_unique<QMdiArea>();
            bereich->resize(1000, 760);
            bereich->show();
        }
        if (zeigen) {
            fenster->Zeigen(bereich.get());
            if (fenster->unterfenster()) fenster->unterfenster()->resize(920, 680);
            QApplication::processEvents();
        }
        return fenster;
    }
    void schliessen() {
        if (!fenster) return;
        QPointer<BuchungsTabelle> f = fenster;
        fenster->Entladen();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (f) delete f.data();
        fenster = nullptr;
    }
    // The rows of the journal query with their balances as the window shows them.
    std::vector<vb::Currency> fensterbestaende() {
        std::vector<vb::Currency> b;
        fenster->TDBGrid1->ZeilenzahlErmitteln();
        const long n = fenster->TDBGrid1->Zeilenzahl();
        for (long p = 0; p < n; ++p) b.push_back(fenster->BestandAn(p).value_or(vb::Currency::ausGanzzahl(-999999)));
        return b;
    }
    // The rows of a query, a line each, the values joined by "|" ("-" for Null).
    QString zeilen(const char* sql) {
        QString s;
        dao::Anweisung a(db(), sql);
        while (a.Schritt()) {
            for (int c = 0; c < a.Spalten(); ++c) s += vb::alsText(a.Spalte(c)).value_or(QStringLiteral("-")) + u'|';
            s += u'\n';
        }
        return s;
    }
    // The rows of the journal query as stored, for the reference: those of
    // the window's key set, or (frisch) of the query opened anew.
    std::vector<Referenzzeile> abfragezeilen(bool frisch = false) {
        std::vector<Referenzzeile> z;
        dao::Recordset rs = fenster->Data1->Recordset();
        dao::Recordset k = frisch ? db().OpenRecordset(rs.Name(), dao::dbOpenDynaset) : rs.Clone();
        if (k.Bof() && k.Eof()) k.MoveFirst();
        for (k.MoveFirst(); !k.Eof(); k.MoveNext())
            z.push_back({vb::CDate(k.Wert("Belegdatum")), vb::alsText(k.Wert("Belegnummer")).value_or(QString()), vb::CLng(k.Wert("LfdNr")),
                         vb::alsBool(k.Wert("EA")).value_or(false), k.Wert("Brutto"), k.Wert("Netto"),
                         k.Wert("Ausgangskonto"), k.Wert("Gegenkonto")});
        return z;
    }
    // The visible column captioned titel.
    int spalteNr(const QString& titel) {
        for (int i = 0; i < fenster->TDBGrid1->Columns().Count(); ++i) {
            const ui::Column& s = fenster->TDBGrid1->Columns(i);
            if (s.Visible() && s.Caption() == titel) return i;
        }
        ADD_FAILURE() << titel.toStdString();
        return -1;
    }
    // Types text into the cell of the column captioned titel and leaves it.
    void tippen(const QString& titel, const QString& text) {
        ui::TDBGrid* g = fenster->TDBGrid1;
        const int col = spalteNr(titel);
        if (col < 0) return;
        g->setCol(col);
        g->setEditActive(true);
        QApplication::processEvents();
        QLineEdit* e = nullptr;
        if (QWidget* ed = g->Columns(col).Editor())
            e = qobject_cast<QLineEdit*>(ed) ? qobject_cast<QLineEdit*>(ed) : ed->findChild<QLineEdit*>();
        else
            e = g->ansicht()->zelle()->editor();
        ASSERT_NE(e, nullptr) << titel.toStdString();
        e->setFocus();
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
        g->setEditActive(false);
        QApplication::processEvents();
    }
    int32_t naechste = 1;
    // A booking of amount brutto (net = gross, no VAT) on the date.
    Buchung buchung(const char* ausgang, const char* gegen, bool ea, const char* brutto, double datum,
                    const char* netto = nullptr) {
        Buchung b;
        b.lfdNr = naechste++;
        b.ea = ea;
        b.brutto = V(brutto);
        b.netto = V(netto ? netto : brutto);
        b.ausgang = K(ausgang);
        b.gegen = K(gegen);
        b.datum = datum;
        return b;
    }
    void belegnummer(int32_t lfdNr, const QString& nummer) {
        db().SqliteAusfuehren("UPDATE Journal SET Belegnummer = ? WHERE LfdNr = ?", {vb::Variant(nummer), vb::Variant(lfdNr)});
    }
    // Another station writes to the client file: a second process on a
    // connection of its own.
    void andereStation(const QByteArray& sql) {
        const QByteArray pfad = db().Name().toUtf8();
        Kindprozess anderer([&](const Kindprozess::Kanal&) {
            sqlite3* h = nullptr;
            if (sqlite3_open(pfad.constData(), &h) != SQLITE_OK) ::_exit(1);
            sqlite3_busy_timeout(h, 5000);
            sqlite3_create_collation(h, "JETTEXT", SQLITE_UTF8, nullptr, [](void*, int la, const void* a, int lb, const void* b) {
                return vb::TextVergleichenUtf8(static_cast<const char*>(a), la, static_cast<const char*>(b), lb);
            });
            ::_exit(sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 2);
        });
        ASSERT_EQ(anderer.beenden(), 0) << sql.constData();
    }
    void ab(const QString& kontoNr, const char* soll, const char* haben = "0") {
        db().SqliteAusfuehren("UPDATE Kontenwerte SET ABSoll = ?, ABHaben = ? WHERE KontoNr = ? AND Buchungsjahr = 2024",
                              {vb::Variant(C(soll)), vb::Variant(C(haben)), vb::Variant(kontoNr)});
    }
};
