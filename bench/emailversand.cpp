// The e-mail window over 5,000 customers: opening in serial mode, the
// placeholders of a long text, and a serial run of 1,000 single mails to the
// local STARTTLS test server (with the window's own share per mail).

#include "bench/BenchMandant.h"
#include "common/SmtpTestserver.h"
#include "invoicing/EmailVersand.h"
#include "platform/mail/Mail.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"

#include <QElapsedTimer>
#include <QRadioButton>
#include <benchmark/benchmark.h>

namespace {

// Measures the e-mail window on a client with 5,000 customers, and the mail service beneath it.
// Kundenmandant supplies the customers; Serienlauf adds a local test server, mail settings in a
// temporary folder and a window ready to send. The full serial run, the window's share without
// transfer and the bare service are timed separately, so that their costs can be set against each
// other.
struct Kundenmandant : BenchMandant {
    Kundenmandant() {
        // Every 50th customer has no address, so the window also meets recipients it cannot write
        // to: 100 of the 5,000, and 20 of the first 1,000.
        m.MandantDatenbank.SqliteAusfuehren(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Kunden (Nr, Suchname, Adresse1, Btx, Umsatz) "
            "SELECT i, 'Kunde ' || i, 'Firma ' || i, CASE WHEN i % 50 = 0 THEN NULL ELSE 'k' || i || '@example.org' END, "
            "i * 1234 FROM n");
    }
    dao::Recordset kunden() {
        return m.MandantDatenbank.OpenRecordset(QStringLiteral("SELECT * FROM Kunden ORDER BY Nr"), dao::dbOpenDynaset);
    }
};

void BM_SerienmodusOeffnen(benchmark::State& state) {
    Kundenmandant k;
    dao::Recordset rs = k.kunden();
    // Going to the end and back reads the key set before timing starts; otherwise the first window
    // would pay for it.
    rs.MoveLast();
    rs.MoveFirst();
    for (auto _ : state) {
        EmailVersand w;
        w.EmailAufruf(QFont(), rs, QString(), 3100);
        w.EmailSerienAufruf({}, false, true);
        w.Form_Load();
        benchmark::DoNotOptimize(w.MskText[0]->Text().size());
    }
}
BENCHMARK(BM_SerienmodusOeffnen)->Unit(benchmark::kMillisecond);

void BM_SerienAdressenSammeln(benchmark::State& state) {
    Kundenmandant k;
    dao::Recordset rs = k.kunden();
    EmailVersand w;
    w.EmailAufruf(QFont(), rs, QString(), 3100);
    w.EmailSerienAufruf({}, false, true);
    w.Form_Load();
    for (auto _ : state) w.SerienAdressenSammeln();
}
BENCHMARK(BM_SerienAdressenSammeln)->Unit(benchmark::kMillisecond);

void BM_VariablenEinsetzen(benchmark::State& state) {
    Kundenmandant k;
    // 60 fields: the 17 of Kunden and 43 computed ones
    QString sql = QStringLiteral("SELECT Kunden.*");
    // Both %1 in the string are replaced by the same number: for 7 the field is Suchname & '7' AS
    // Feld7.
    for (int i = 1; i <= 43; ++i) sql += QStringLiteral(", Suchname & '%1' AS Feld%1").arg(i);
    sql += QStringLiteral(" FROM Kunden ORDER BY Nr");
    dao::Recordset rs = k.m.MandantDatenbank.OpenRecordset(sql, dao::dbOpenDynaset);
    std::vector<QString> namen;
    const dao::Felder f = rs.Fields();
    for (int i = 0; i < f.Count(); ++i) namen.push_back(Platzhaltername(f(i)));
    QString text;
    // Goes round the field names until the text is long enough, so the placeholders are spread
    // over the fields. The cut to 5,000 characters keeps the length the same whatever the names
    // are; it may fall inside the last placeholder.
    for (size_t i = 0; text.size() < 5000; ++i)
        text += QStringLiteral("Sehr geehrte Damen und Herren, {") + namen[i % namen.size()] + QStringLiteral("} ");
    text.truncate(5000);
    EmailVersand w;
    w.EmailAufruf(QFont(), rs, QString(), 2001);
    state.counters["felder"] = double(f.Count());
    for (auto _ : state) benchmark::DoNotOptimize(w.VariablenEinsetzen(text).size());
}
BENCHMARK(BM_VariablenEinsetzen)->Unit(benchmark::kMicrosecond);

struct Serienlauf {
    Kundenmandant k;
    QTemporaryDir ordner;
    QString zertifikat, schluessel;
    std::unique_ptr<testmail::SmtpTestserver> server;
    dao::Recordset rs;
    // Entry 0 is an empty bookmark; the customers' bookmarks start at 1. Loops over lz must
    // therefore begin at 1, and the number of mails is lz.size() - 1.
    std::vector<dao::Lesezeichen> lz{dao::Lesezeichen()};
    std::unique_ptr<EmailVersand> w;

    Serienlauf() {
        // The order matters here: the server is given the paths of the certificate, and its port
        // is known only once it exists. The settings file is redirected before anything is
        // written, so that MailEinstellungenSchreiben writes into the temporary folder.
        testmail::SmtpTestserver::ZertifikatErzeugen(ordner.path(), &zertifikat, &schluessel);
        testmail::SmtpVerhalten v;
        v.starttls = true;
        v.zertifikat = zertifikat;
        v.schluessel = schluessel;
        server = std::make_unique<testmail::SmtpTestserver>(v);
        mail::MailIniDateiSetzen(ordner.filePath(QStringLiteral("Mail.ini")));
        mail::MailTestZertifikatSetzen(zertifikat);
        mail::MailEinstellungen e;
        e.Server = QStringLiteral("127.0.0.1");
        e.Port = server->port();
        e.AbsenderAdresse = QStringLiteral("buero@example.org");
        mail::MailEinstellungenSchreiben(e);
        rs = k.kunden();
        for (int i = 0; i < 1000 && !rs.Eof(); rs.MoveNext(), ++i) lz.push_back(rs.Bookmark());
        w = std::make_unique<EmailVersand>();
        w->EmailAufruf(QFont(), rs, QString(), 3100);
        w->EmailSerienAufruf(lz, true, true);
        w->Form_Load();
        w->Option1[1]->setChecked(true);
        w->MitEmailDialog->setValue(0);
        w->SerienMail[2]->setChecked(true);
        w->MskText[1]->setText(QStringLiteral("Angebot für {Kunden.Suchname}"));
        w->MskText[2]->setText(QStringLiteral("Guten Tag {Kunden.Adresse1},\n\nIhr Umsatz: {Kunden.Umsatz} EUR.\n\nGrüße"));
    }
    ~Serienlauf() {
        // The window goes first, while server and settings still exist. The two calls after it
        // clear the process-wide redirection, so that a later benchmark doesn't look for files in
        // a deleted folder.
        w.reset();
        mail::MailIniDateiSetzen({});
        mail::MailTestZertifikatSetzen({});
    }
};

void BM_Serienlauf1000(benchmark::State& state) {
    Serienlauf s;
    for (auto _ : state) {
        ui::AntwortSkript skript;
        s.w->MailSendenBefehl();
        // Skipped customers count as dealt with: of the first 1,000, 980 have an address and 20
        // have none. The sum shows that the run has reached every customer; the counter below
        // reports the sent ones alone.
        if (s.w->Bilanz.Gesendet + s.w->Bilanz.Uebersprungen.size() != 1000)
            state.SkipWithError("nicht alle Mails gesendet");
    }
    state.counters["gesendet"] = double(s.w->Bilanz.Gesendet);
}
BENCHMARK(BM_Serienlauf1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// What the window does per mail besides the transfer: position, address,
// both placeholder replacements.
void BM_EinzelmailAnteilDesFensters(benchmark::State& state) {
    Serienlauf s;
    for (auto _ : state) {
        for (size_t i = 1; i < s.lz.size(); ++i) {
            s.w->Kontextdaten.SetBookmark(s.lz[i]);
            const vb::Variant btx = s.w->Kontextdaten.Wert(QStringLiteral("Btx"));
            s.w->MskText[0]->setText(btx.istNull() ? QString() : vb::CStr(btx));
            benchmark::DoNotOptimize(s.w->VariablenEinsetzen(s.w->MskText[1]->Text(), true).size());
            benchmark::DoNotOptimize(s.w->VariablenEinsetzen(s.w->MskText[2]->Text()).size());
        }
    }
    // The rate would be mails per second over all iterations; kInvert turns it into seconds per
    // mail. An iteration of 0.5 s over 1,000 mails gives 0.0005.
    state.counters["s_je_mail"] =
        benchmark::Counter(double(s.lz.size() - 1), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EinzelmailAnteilDesFensters)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The mail service alone, for comparison: 100 mails straight through SmtpSenden.
void BM_Dienst100Mails(benchmark::State& state) {
    Serienlauf s;
    // Reads back what the constructor of Serienlauf has written, so these mails use the same
    // server and sender as the serial run.
    const mail::MailEinstellungen e = mail::MailEinstellungenLesen();
    mail::MailNachricht n;
    n.An = QStringLiteral("k1@example.org");
    n.Betreff = QStringLiteral("Angebot");
    n.Text = QStringLiteral("Guten Tag");
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            if (!mail::SmtpSenden(e, n).ok()) state.SkipWithError("nicht gesendet");
}
BENCHMARK(BM_Dienst100Mails)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
namespace {
void BM_DienstOhneTls100(benchmark::State& state) {
    // No client is built here, so the application object has to be created by hand.
    benchApp();
    testmail::SmtpTestserver server;
    mail::MailEinstellungen e;
    e.Server = QStringLiteral("127.0.0.1");
    e.Port = server.port();
    // Turns encryption off, so that the time can be compared with the 100 mails sent over
    // STARTTLS. The settings go straight to SmtpSenden and no settings file is involved.
    e.Sicherheit = mail::MailSicherheit::Keine;
    e.AbsenderAdresse = QStringLiteral("buero@example.org");
    mail::MailNachricht n;
    n.An = QStringLiteral("k1@example.org");
    n.Betreff = QStringLiteral("Angebot");
    for (auto _ : state)
        for (int i = 0; i < 100; ++i)
            if (!mail::SmtpSenden(e, n).ok()) state.SkipWithError("nicht gesendet");
}
BENCHMARK(BM_DienstOhneTls100)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
