#pragma once

// The MIME form of a mail: UTF-8, encoded words in headers, quoted-printable
// text, base64 attachments. Internal to the mail service and its tests.

#include "platform/mail/Mail.h"

#include <QByteArray>

namespace mail {

struct MailAdresse {
    QString Name;
    QString Adresse;
};

// Splits a list at ";" and ",", "Name <a@b>" or plain "a@b". False on a
// control character or an address without "@".
bool AdressenZerlegen(const QString& liste, QList<MailAdresse>* ergebnis, QString* fehler);
bool HatZeilenumbruch(const QString& text);
bool JobVorhanden(int job);

QByteArray KodiertesWort(const QString& text);
QByteArray QuotedPrintable(const QByteArray& utf8);
// The content type an attachment goes as, by its file name's ending, so
// that the receiver's mail program offers to show it; unknown endings go
// as "application/octet-stream".
QByteArray AnlagenTyp(const QString& dateiname);
// The whole message, CRLF line ends, dot-stuffing left to the transfer.
QByteArray MimeNachricht(const MailAdresse& absender, const QList<MailAdresse>& an, const QList<MailAdresse>& kopie,
                         const QString& betreff, const QString& text, const QStringList& anhaenge, QString* fehler);

}  // namespace mail
