#pragma once

// A client with customers, the mail service pointed at a settings file of
// the test and a trusted throw-away certificate, and e-mail windows opened
// as their callers open them (entry points, then loading).

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

#include "button/QXXPButton.h"
#include "common/SmtpTestserver.h"
#include "common/Testmandant.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/SuchlisteF5Aufruf.h"
#include "framework/Titelhinweis.h"
#include "invoicing/EmailVersand.h"
#include "platform/mail/Mail.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Konvertierung.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// Answers the next modal dialog that holds a child of that name. It polls:
// nested event loops (the secret store's first answer) may run before the
// dialog opens.
class DialogAntwort {
public:
    bool gesehen = false;
    DialogAntwort(const QString& kind, std::function<void(QDialog&)> antwort) {
        uhr.setInterval(20);
        QObject::connect(&uhr, &QTimer::timeout, [this, kind, antwort] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // after 10 s whatever blocks is closed, so the test fails instead of hanging
            if (d && ++runden > 500) {
                uhr.stop();
                d->reject();
                return;
            }
            if (!d || !d->findChild<QWidget*>(kind)) return;
            uhr.stop();
            gesehen = true;
            antwort(*d);
        });
        uhr.start();
    }

private:
    QTimer uhr;
    int runden = 0;
};

class EmailTest : public ::testing::Test, protected Testmandant {
protected:
    QTemporaryDir ordner;
    QString zertifikat, schluessel;
    std::vector<std::pair<QPointer<QWidget>, QString>> hinweise;

    void SetUp() override {
        ASSERT_TRUE(einrichten());
        ASSERT_TRUE(ordner.isValid());
        mail::MailIniDateiSetzen(ordner.filePath(QStringLiteral("Mail.ini")));
        mail::MailTestZeitlimitSetzen(3);
        TitelhinweisZeigen = [this](QWidget* w, const QString& t, const QString&, int) { hinweise.push_back({w, t}); };
    }
    void TearDown() override {
        mail::MailIniDateiSetzen({});
        mail::MailTestZertifikatSetzen({});
        mail::MailTestZeitlimitSetzen(0);
        TitelhinweisZeigen = nullptr;
        PopupAuswahlZeigen = nullptr;
        SuchlisteF5Zeigen = nullptr;
        abbauen();
    }

    void kunde(int nr, const QString& suchname, const QVariant& btx, const QString& adresse1 = {}) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("Kunden"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("Nr"), vb::Variant(int32_t(nr)));
        rs.SetzeWert(QStringLiteral("Suchname"), vb::Variant(suchname));
        if (!btx.isNull()) rs.SetzeWert(QStringLiteral("Btx"), vb::Variant(btx.toString()));
        if (!adresse1.isEmpty()) rs.SetzeWert(QStringLiteral("Adresse1"), vb::Variant(adresse1));
        rs.Update();
    }
    dao::Recordset kunden() {
        return db().OpenRecordset(QStringLiteral("SELECT * FROM Kunden ORDER BY Nr"), dao::dbOpenDynaset);
    }

    // The window as a caller opens it, loaded; the record set stands on its first row.
    std::unique_ptr<EmailVersand> oeffnen(int16_t kontext, const QString& adresse = {}, bool serie = false,
                                          bool nurMarkierte = false, const std::vector<dao::Lesezeichen>& lz = {}) {
        dao::Recordset rs = kunden();
        auto w = std::make_unique<EmailVersand>();
        w->EmailAufruf(QFont(), rs, adresse, kontext);
        if (kontext != 2001 && kontext != 2003) w->EmailSerienAufruf(lz, nurMarkierte, serie);
        w->Form_Load();
        return w;
    }
    void schliessen(EmailVersand& w) {
        bool cancel = false;
        w.Form_Unload(cancel);
    }
    static void einstellen(const QString& schluessel, const QString& wert) {
        IniSchreiben({}, QStringLiteral("EmailVersand"), schluessel, vb::Variant(wert));
    }

    // SMTP to the test server over STARTTLS with a login.
    void smtp(int port, const QString& benutzer = QStringLiteral("buero")) {
        if (zertifikat.isEmpty()) ASSERT_TRUE(testmail::SmtpTestserver::ZertifikatErzeugen(ordner.path(), &zertifikat, &schluessel));
        mail::MailTestZertifikatSetzen(zertifikat);
        mail::MailEinstellungen e;
        e.Server = QStringLiteral("127.0.0.1");
        e.Port = port;
        e.Sicherheit = mail::MailSicherheit::StartTls;
        e.AbsenderName = QStringLiteral("Müller & Söhne");
        e.AbsenderAdresse = QStringLiteral("buero@example.org");
        e.Benutzer = benutzer;
        e.Passwort = QStringLiteral("Geheim-4711");
        ASSERT_TRUE(mail::MailEinstellungenSchreiben(e));
    }
    testmail::SmtpVerhalten tls() {
        if (zertifikat.isEmpty()) EXPECT_TRUE(testmail::SmtpTestserver::ZertifikatErzeugen(ordner.path(), &zertifikat, &schluessel));
        testmail::SmtpVerhalten v;
        v.starttls = true;
        v.zertifikat = zertifikat;
        v.schluessel = schluessel;
        return v;
    }
    // The window set to the service's way without its dialog.
    static void berichtsweg(EmailVersand& w) {
        w.Option1[1]->setChecked(true);
        w.MitEmailDialog->setValue(0);
    }
};
