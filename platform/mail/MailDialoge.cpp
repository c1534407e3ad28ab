/*
 * Sends a collected mail with the user's part in it: composing, a progress window with a cancel
 * button, and the settings dialog. MailSenden is the centre: it takes the job's texts, reads the
 * settings, lets the user complete both when a parent window is given, then picks the desktop's
 * mail program or SMTP. ExportMailSenden wraps this for one file with a job of its own. The
 * dialogs run nested event loops, so calls with a parent belong on the user-interface thread.
 */
#include "platform/mail/Mail.h"
#include "platform/mail/MailMime.h"
#include "platform/mail/MailPasswort.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>

namespace mail {

namespace {

// Runs the transfer on a worker thread behind "E-Mail wird gesendet..."; the
// user-interface thread keeps handling events until it is done.
MailErgebnis MitFortschritt(QWidget* eltern, const MailEinstellungen& e, const MailNachricht& n) {
    volatile bool abbruch = false;
    MailErgebnis ergebnis;
    QDialog fenster(eltern);
    fenster.setWindowTitle(QStringLiteral("E-Mail wird gesendet..."));
    fenster.setWindowModality(Qt::ApplicationModal);  // no second command while this one runs
    auto* layout = new QVBoxLayout(&fenster);
    layout->addWidget(new QLabel(QStringLiteral("E-Mail wird gesendet..."), &fenster));
    auto* knopf = new QPushButton(QStringLiteral("Abbrechen"), &fenster);
    layout->addWidget(knopf);
    // Cancelling just sets the flag that SmtpSenden was given; the window stays and the loop runs
    // on until the worker has returned with its result.
    QObject::connect(knopf, &QPushButton::clicked, &fenster, [&] { abbruch = true; });
    QEventLoop schleife;
    // The worker refers to e, n, abbruch and ergebnis on this stack frame, so the function must
    // not return before the thread has ended.
    QThread* arbeiter = QThread::create([&] { ergebnis = SmtpSenden(e, n, &abbruch); });
    // Connected before start(), so a transfer that ends at once is not missed: the signal comes
    // from the worker thread and is queued for the loop, which takes it as soon as exec() runs.
    QObject::connect(arbeiter, &QThread::finished, &schleife, &QEventLoop::quit);
    // Without a parent no window appears, yet the loop below still keeps the application's events
    // going.
    if (eltern) fenster.show();
    arbeiter->start();
    schleife.exec();
    // finished is emitted shortly before the thread has really ended. Waiting makes the delete
    // legal and ergebnis complete before it is read.
    arbeiter->wait();
    delete arbeiter;
    return ergebnis;
}

// Lets the user edit the mail before it goes out. *n changes only on "Senden"; on cancel it keeps
// its old texts and the result is false. Addresses are not checked here, that is left to the
// sending functions.
bool Verfassen(QWidget* eltern, MailNachricht* n) {
    QDialog d(eltern);
    d.setWindowTitle(QStringLiteral("E-Mail senden"));
    auto* form = new QFormLayout(&d);
    auto* an = new QLineEdit(n->An);
    auto* kopie = new QLineEdit(n->Kopie);
    auto* blind = new QLineEdit(n->Blindkopie);
    auto* betreff = new QLineEdit(n->Betreff);
    auto* text = new QPlainTextEdit(n->Text);
    an->setObjectName(QStringLiteral("Empfaenger"));
    kopie->setObjectName(QStringLiteral("Kopie"));
    blind->setObjectName(QStringLiteral("Blindkopie"));
    betreff->setObjectName(QStringLiteral("Betreff"));
    text->setObjectName(QStringLiteral("Text"));
    auto* anlagen = new QListWidget;
    anlagen->setObjectName(QStringLiteral("Anlagen"));
    // The attachments are for display: nothing is read back from this list, so n->Anhaenge leaves
    // the dialog as it came.
    anlagen->addItems(n->Anhaenge);
    form->addRow(QStringLiteral("Empfänger"), an);
    form->addRow(QStringLiteral("Kopie"), kopie);
    form->addRow(QStringLiteral("Blindkopie"), blind);
    form->addRow(QStringLiteral("Betreff"), betreff);
    form->addRow(QStringLiteral("Text"), text);
    // addRow hands the list to the dialog, which then deletes it. Left out of the form it has no
    // parent and must be deleted by hand.
    if (!n->Anhaenge.isEmpty()) form->addRow(QStringLiteral("Anlagen"), anlagen);
    else delete anlagen;
    auto* knoepfe = new QDialogButtonBox;
    knoepfe->addButton(QStringLiteral("Senden"), QDialogButtonBox::AcceptRole);
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    form->addRow(knoepfe);
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return false;
    n->An = an->text();
    n->Kopie = kopie->text();
    n->Blindkopie = blind->text();
    n->Betreff = betreff->text();
    n->Text = text->toPlainText();
    return true;
}

}  // namespace

// Sends the job's mail by the route the settings name. The job itself stays open and unchanged,
// since n is a copy: edits in the compose dialog reach the mail and the result, but not the job.
MailErgebnis MailSenden(int job, QWidget* eltern) {
    if (!JobVorhanden(job)) return {MailKeinJob, QStringLiteral("Die E-Mail-Funktion wurde nicht initialisiert.")};
    MailNachricht n = MailJobNachricht(job);
    MailEinstellungen e = MailEinstellungenLesen();
    if (eltern) {
        // SMTP needs at least a server and a sender address. With a parent the user may enter them
        // now, and the settings are read again afterwards because the dialog writes them to the
        // file instead of returning them. Without a parent the mail goes on with what is stored.
        if (!e.DesktopProgramm && (e.Server.isEmpty() || e.AbsenderAdresse.isEmpty())) {
            if (!MailEinstellungenDialog(eltern)) return {MailAbgebrochen, QStringLiteral("Der Versand wurde abgebrochen.")};
            e = MailEinstellungenLesen();
        }
        if (!Verfassen(eltern, &n)) return {MailAbgebrochen, QStringLiteral("Der Versand wurde abgebrochen.")};
    }
    // Three routes: the desktop's mail program, a direct transfer, or a transfer behind the
    // progress window. Widgets may exist only on the application's main thread, so a call from
    // another thread, or without an application object, blocks in SmtpSenden itself.
    MailErgebnis r;
    if (e.DesktopProgramm) {
        r = DesktopMailSenden(n);
        r.AnDesktop = true;
    } else if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        r = SmtpSenden(e, n);
    } else {
        r = MitFortschritt(eltern, e, n);
    }
    // To and Cc are reported together as one list: "a" and "b" give "a; b", and an empty Cc leaves
    // just "a". These fields are filled after a failed transfer too, so callers look at Nummer
    // first.
    QStringList an;
    for (const QString& teil : {n.An, n.Kopie})
        if (!teil.trimmed().isEmpty()) an << teil.trimmed();
    r.An = an.join(QStringLiteral("; "));
    r.Blindkopie = n.Blindkopie.trimmed();
    return r;
}

// Builds a job for one file, sends it and closes the job on success, failure and cancel alike. An
// empty datei adds no attachment, as MailOptionSetzen skips empty paths.
MailErgebnis ExportMailSenden(const QString& datei, const QString& an, const QString& blindkopie, const QString& betreff,
                              const QString& text, bool mitDialog, QWidget* eltern) {
    const int job = MailJobOeffnen();
    MailOptionSetzen(job, QStringLiteral("Export.Mail.To"), an);
    MailOptionSetzen(job, QStringLiteral("Export.Mail.BCC"), blindkopie);
    MailOptionSetzen(job, QStringLiteral("Export.Mail.Subject"), betreff);
    MailOptionSetzen(job, QStringLiteral("Export.Mail.Body"), text);
    MailOptionSetzen(job, QString::fromLatin1(MailAnhangSchluessel), datei);
    // The null parent is what switches the dialogs off: MailSenden then asks for neither settings
    // nor changes to the mail.
    MailErgebnis r = MailSenden(job, mitDialog ? eltern : nullptr);
    MailJobSchliessen(job);
    return r;
}

bool MailEinstellungenDialog(QWidget* eltern, const QString& anwendung, int, int) {
    // The store is asked only once the user needs the password (a changed
    // one saved, the connection test): a store waiting for its unlock prompt
    // must not keep this window from showing.
    const MailEinstellungen e = MailEinstellungenLesen(false);
    // Null means that this run has not met the password yet, which differs from a known but empty
    // one. The placeholder below depends on that difference.
    const std::optional<QString> bekannt = MailPasswortAusDemLauf(e.Benutzer, e.Server);
    QDialog d(eltern);
    d.setWindowTitle(QStringLiteral("E-Mail-Einstellungen - ") + anwendung);
    auto* form = new QFormLayout(&d);
    // Room for a full server name and address.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    d.setMinimumWidth(d.fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    auto* weg = new QComboBox;
    weg->addItems({QStringLiteral("SMTP-Server"), QStringLiteral("E-Mail-Programm des Desktops")});
    weg->setCurrentIndex(e.DesktopProgramm ? 1 : 0);
    auto* server = new QLineEdit(e.Server);
    server->setObjectName(QStringLiteral("Server"));
    auto* port = new QSpinBox;
    port->setObjectName(QStringLiteral("Port"));
    port->setRange(1, 65535);
    port->setValue(e.Port);
    auto* sicherheit = new QComboBox;
    sicherheit->setObjectName(QStringLiteral("Sicherheit"));
    // The order of these entries must follow the numbers of MailSicherheit (0, 1, 2), since the
    // index is cast to the enum and back.
    sicherheit->addItems({QStringLiteral("STARTTLS"), QStringLiteral("TLS"), QStringLiteral("Keine (nur dieser Rechner)")});
    sicherheit->setCurrentIndex(int(e.Sicherheit));
    auto* name = new QLineEdit(e.AbsenderName);
    auto* adresse = new QLineEdit(e.AbsenderAdresse);
    adresse->setObjectName(QStringLiteral("AbsenderAdresse"));
    auto* benutzer = new QLineEdit(e.Benutzer);
    auto* passwort = new QLineEdit(bekannt.value_or(QString()));
    passwort->setObjectName(QStringLiteral("Passwort"));
    passwort->setEchoMode(QLineEdit::Password);
    if (!bekannt && !e.Benutzer.isEmpty())
        passwort->setPlaceholderText(QStringLiteral("gespeichertes Passwort bleibt"));
    form->addRow(QStringLiteral("Versand"), weg);
    form->addRow(QStringLiteral("Server"), server);
    form->addRow(QStringLiteral("Port"), port);
    form->addRow(QStringLiteral("Sicherheit"), sicherheit);
    form->addRow(QStringLiteral("Absendername"), name);
    form->addRow(QStringLiteral("Absenderadresse"), adresse);
    form->addRow(QStringLiteral("Benutzer"), benutzer);
    form->addRow(QStringLiteral("Passwort"), passwort);
    if (MailPasswortBekanntFluechtig())
        form->addRow(new QLabel(QStringLiteral("Es steht kein Schlüsselbund zur Verfügung: das Passwort wird nur bis "
                                               "zum Programmende behalten.")));
    // Reads the fields as they are now, for the connection test as well as for saving. Passwort is
    // whatever the field shows, so it is empty when the stored password has not been loaded.
    auto sammeln = [&] {
        MailEinstellungen n;
        n.DesktopProgramm = weg->currentIndex() == 1;
        n.Server = server->text().trimmed();
        n.Port = port->value();
        n.Sicherheit = MailSicherheit(sicherheit->currentIndex());
        n.AbsenderName = name->text();
        n.AbsenderAdresse = adresse->text().trimmed();
        n.Benutzer = benutzer->text();
        n.Passwort = passwort->text();
        return n;
    };
    // Untouched, the field keeps what is stored for the account.
    const auto geaendert = [&] { return passwort->isModified(); };
    // Fills in the password of the account the dialog was opened with (e, not the edited fields)
    // unless the user typed one. isModified is false for text set by the constructor, while a
    // field the user emptied counts as changed and stays empty. This is the step that may ask the
    // secret store.
    const auto mitGespeichertem = [&](MailEinstellungen n) {
        if (!geaendert())
            n.Passwort = MailPasswortLesen(e.Benutzer, e.Server).value_or(QString());
        return n;
    };
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* testen = knoepfe->addButton(QStringLiteral("Verbindung testen"), QDialogButtonBox::ActionRole);
    form->addRow(knoepfe);
    // Tests the values in the fields, not the saved ones; nothing is written to the INI file by a
    // test.
    QObject::connect(testen, &QPushButton::clicked, &d, [&] {
        const MailErgebnis r = SmtpVerbindungTesten(mitGespeichertem(sammeln()));
        if (r.ok()) QMessageBox::information(&d, anwendung, r.Beschreibung);
        else QMessageBox::warning(&d, anwendung, r.Beschreibung);
    });
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    if (d.exec() != QDialog::Accepted) return false;
    MailEinstellungen n = sammeln();
    // A new account takes the old one's password along when none was typed.
    const bool kontoNeu = PasswortKonto(n.Benutzer, n.Server) != PasswortKonto(e.Benutzer, e.Server);
    // The password is written in two cases: the user edited it, or the account key changed and has
    // a user name. If just the port was changed, mitPasswort is false and neither the store nor
    // the password kept for this run is touched.
    const bool mitPasswort = geaendert() || (kontoNeu && !n.Benutzer.isEmpty());
    if (mitPasswort) n = mitGespeichertem(n);
    // A failed write counts as not saved, so MailSenden treats it like a cancelled dialog.
    if (!MailEinstellungenSchreiben(n, mitPasswort)) {
        QMessageBox::warning(&d, anwendung, QStringLiteral("Die E-Mail-Einstellungen konnten nicht gespeichert werden."));
        return false;
    }
    // Asked after the write, because the attempt to store the password may be the first to find
    // that no store answers. The hint is left out when there is no login or no password to lose.
    if (mitPasswort && !n.Benutzer.isEmpty() && !n.Passwort.isEmpty() && MailPasswortBekanntFluechtig())
        QMessageBox::information(eltern, anwendung,
                                 QStringLiteral("Es steht kein Schlüsselbund zur Verfügung: das Passwort wird nur bis "
                                                "zum Programmende behalten."));
    return true;
}

}  // namespace mail
