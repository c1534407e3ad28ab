// The send and configure commands of the e-mail window.

#include "invoicing/EmailVersand.h"

#include <QRadioButton>

#include "button/QXXPButton.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QString nichtGesendet = QStringLiteral("Die E-Mail konnte nicht gesendet werden.");

// The service's detail as message lines, without repeating the first sentence.
QString detail(const mail::MailErgebnis& r) {
    QString d = r.Beschreibung;
    if (d.startsWith(nichtGesendet)) d = d.mid(nichtGesendet.size()).trimmed();
    // CR LF must go first: replacing the single line feed before it would turn one line break into
    // two CRs.
    d.replace(QStringLiteral("\r\n"), QStringLiteral("\r")).replace(u'\n', u'\r');
    return d;
}

QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

}  // namespace

// The two fields are read separately, so if one fails the other still names the customer in the
// summary.
QString EmailVersand::kundeText() const {
    QString nr, name;
    vb::FehlerUebergehen([&] { nr = text(Kontextdaten.Wert(QStringLiteral("Nr"))); });
    vb::FehlerUebergehen([&] { name = text(Kontextdaten.Wert(QStringLiteral("Suchname"))); });
    return (nr + u' ' + name).trimmed();
}

// Sends either one mail per customer or a single mail, and counts the outcome in Bilanz. In the
// series eineMailSenden stays silent and one summary is shown at the end; for the single mail it
// shows its own messages.
void EmailVersand::MailSendenBefehl() {
    // eineMailSenden processes waiting events, so a second click can arrive before the first call
    // has returned.
    if (m_senden) return;  // a second press while the first mail is under way
    m_senden = true;
    Bilanz = {};
    // The third option must be enabled as well as checked, because freigabeNachWeg locks it for
    // the desktop mail program.
    const bool einzeln = Serienmodus && SerienMail[2]->isChecked() && SerienMail[2]->isEnabled();
    if (einzeln) {
        // Works on the current record of Kontextdaten, so the loops below position it first.
        const auto einer = [&] {
            const QString adresse = text(Kontextdaten.Wert(QStringLiteral("Btx"))).trimmed();
            // a customer without address gets no mail with an empty recipient
            if (adresse.isEmpty()) {
                Bilanz.Uebersprungen << kundeText();
                return;
            }
            // eineMailSenden takes the recipient from this field, which overwrites the collected
            // address list for the duration of the series.
            MskText[0]->setText(adresse);
            const mail::MailErgebnis r = eineMailSenden(true);
            if (r.ok()) ++Bilanz.Gesendet;
            else if (r.Nummer == mail::MailAbgebrochen) ++Bilanz.Abgebrochen;
            else Bilanz.Fehlgeschlagen << kundeText() + QStringLiteral(": ") + detail(r);
        };
        vb::FehlerUebergehen([&] {
            if (!Kontextdaten.istOffen()) return;
            if (NurMarkierte) {
                // The bookmarks count from 1; element 0 holds no record. The inner guard limits a
                // failure to one customer, and the loop goes on with the next.
                for (size_t i = 1; i < Lesezeichen.size(); ++i)
                    vb::FehlerUebergehen([&] {
                        Kontextdaten.SetBookmark(Lesezeichen[i]);
                        einer();
                    });
            } else if (!(Kontextdaten.Bof() && Kontextdaten.Eof())) {
                Kontextdaten.MoveFirst();
                for (; !Kontextdaten.Eof(); Kontextdaten.MoveNext()) vb::FehlerUebergehen(einer);
            }
        });
        // Puts the complete address list back into the field that the loop filled with single
        // addresses.
        SerienAdressenSammeln();
        QStringList z{QStringLiteral("Der Serienversand ist beendet."), QString(),
                      QStringLiteral("Gesendet: %1").arg(Bilanz.Gesendet),
                      QStringLiteral("Übersprungen (ohne E-Mail-Adresse): %1").arg(Bilanz.Uebersprungen.size())};
        for (const QString& k : Bilanz.Uebersprungen) z << QStringLiteral("   ") + k;
        z << QStringLiteral("Abgebrochen: %1").arg(Bilanz.Abgebrochen)
          << QStringLiteral("Fehlgeschlagen: %1").arg(Bilanz.Fehlgeschlagen.size());
        for (const QString& k : Bilanz.Fehlgeschlagen) z << QStringLiteral("   ") + k;
        ui::MsgBox(z.join(u'\r'), Bilanz.Fehlgeschlagen.isEmpty() ? ui::vbInformation : ui::vbExclamation);
    } else {
        const mail::MailErgebnis r = eineMailSenden(false);
        if (r.ok()) ++Bilanz.Gesendet;
        else if (r.Nummer == mail::MailAbgebrochen) ++Bilanz.Abgebrochen;
        else Bilanz.Fehlgeschlagen << detail(r);
    }
    Command1[0]->setFocus();
    m_senden = false;
}

// Reads the fields of the window, inserts the variables and sends one mail, through the desktop
// program or a mail job. The parameter einzeln suppresses the message boxes; the caller learns the
// outcome from the result in both cases.
mail::MailErgebnis EmailVersand::eineMailSenden(bool einzeln) {
    const QString betreff = VariablenEinsetzen(MskText[1]->Text(), true);
    const QString inhalt = VariablenEinsetzen(MskText[2]->Text());
    QString an = MskText[0]->Text(), kopie, blind;
    // For CC and BCC the whole list moves out of the To field, which stays empty. For single mails
    // and outside the series the address remains in To.
    if (Serienmodus && SerienMail[0]->isChecked()) {
        kopie = an;
        an.clear();
    } else if (Serienmodus && SerienMail[1]->isChecked()) {
        blind = an;
        an.clear();
    }
    if (WindowsWeg()) return MailtoAufrufen(an, kopie, blind, betreff, inhalt, einzeln);

    const int job = mail::MailJobOeffnen(0);
    if (job <= 0) {
        if (!einzeln) ui::MsgBox(QStringLiteral("Fehler beim Initialisieren der EMail-Funktion!"), ui::vbOKOnly);
        ui::DoEvents();
        return {mail::MailKeinJob, QStringLiteral("Fehler beim Initialisieren der EMail-Funktion!")};
    }
    // "Sonderzeichen umwandeln" changes no mail: the service sends UTF-8.
    mail::MailOptionSetzen(job, QStringLiteral("Export.Mail.To"), an);
    mail::MailOptionSetzen(job, QStringLiteral("Export.Mail.CC"), kopie);
    mail::MailOptionSetzen(job, QStringLiteral("Export.Mail.BCC"), blind);
    mail::MailOptionSetzen(job, QStringLiteral("Export.Mail.Subject"), betreff);
    mail::MailOptionSetzen(job, QStringLiteral("Export.Mail.Body"), inhalt);
    // With the dialog switched on, this window is passed along as its parent; the null pointer
    // stands for sending without a dialog.
    const mail::MailErgebnis r = mail::MailSenden(job, MitEmailDialog->Value() == 1 ? this : nullptr);
    // Closed before the message box, so the job does not stay open while the box waits for the
    // user. An abort by the user is no error and gets no message.
    mail::MailJobSchliessen(job);
    if (!einzeln && !r.ok() && r.Nummer != mail::MailAbgebrochen)
        ui::MsgBox(nichtGesendet + u'\r' + detail(r), ui::vbExclamation);
    ui::DoEvents();
    return r;
}

// Fills the message for the desktop's mail program. The error number for a desktop failure gets a
// text of its own about the missing mail program; other errors share the general sentence, and in
// the series both stay silent.
mail::MailErgebnis EmailVersand::MailtoAufrufen(const QString& an, const QString& kopie, const QString& blind,
                                                const QString& betreff, const QString& inhalt, bool einzeln) {
    mail::MailNachricht n;
    n.An = an;
    n.Kopie = kopie;
    n.Blindkopie = blind;
    n.Betreff = betreff;
    n.Text = inhalt;
    const mail::MailErgebnis r = mail::DesktopMailSenden(n);
    if (!r.ok() && !einzeln) {
        if (r.Nummer == mail::MailDesktopFehler)
            ui::MsgBox(QStringLiteral("Es gibt keine Assoziierung mit einem Email-Programm.\r") + detail(r), ui::vbOKOnly);
        else
            ui::MsgBox(nichtGesendet + u'\r' + detail(r), ui::vbExclamation);
    }
    return r;
}

void EmailVersand::Konfigurieren() {
    mail::MailEinstellungenDialog(this, QStringLiteral("Taldrin"), 6, 0);
    Command1[4]->setFocus();
}
