/*
 * Turns addresses, texts and files into the bytes of one mail message. AdressenZerlegen splits and
 * checks a typed list, and MimeNachricht builds the header and body from the result with the
 * encoders between them. Line breaks are refused in header values but allowed in the body, where
 * they become CR LF. Failures come back as false or an empty array with a German text in *fehler.
 */
#include "platform/mail/MailMime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QUuid>

namespace mail {

// True for any control character, so a tab counts as well as CR and LF. Callers use it for values
// that go into a header line, where a line break would end the header and start another.
bool HatZeilenumbruch(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 32 || c.unicode() == 127) return true;
    return false;
}

// Splits at ";" and "," outside quotation marks, so "A, B" <...> stays one recipient. Empty parts
// are skipped, and an empty list succeeds with no address; whether that is allowed is the caller's
// decision. On false, *ergebnis may already hold the addresses before the bad one.
bool AdressenZerlegen(const QString& liste, QList<MailAdresse>* ergebnis, QString* fehler) {
    ergebnis->clear();
    if (HatZeilenumbruch(liste)) {
        *fehler = QStringLiteral("Eine Adresse enthält einen Zeilenumbruch oder ein Steuerzeichen.");
        return false;
    }
    QString teil;
    QStringList teile;
    bool inAnfuehrung = false;
    for (QChar c : liste) {
        // The mark itself stays in the part, as the name is stripped of its quotation marks
        // further down.
        if (c == u'"') inAnfuehrung = !inAnfuehrung;
        if (!inAnfuehrung && (c == u';' || c == u',')) {
            teile << teil;
            teil.clear();
        } else {
            teil += c;
        }
    }
    // The last part has no separator behind it and would be lost without this.
    teile << teil;
    for (QString t : teile) {
        t = t.trimmed();
        if (t.isEmpty()) continue;
        MailAdresse a;
        const qsizetype auf = t.lastIndexOf(u'<');
        if (auf >= 0 && t.endsWith(u'>')) {
            // The length leaves out both brackets: in a part of 7 characters with "<" at index 2,
            // mid(3, 3) takes the three between them.
            a.Adresse = t.mid(auf + 1, t.size() - auf - 2).trimmed();
            a.Name = t.left(auf).trimmed();
            if (a.Name.size() >= 2 && a.Name.startsWith(u'"') && a.Name.endsWith(u'"')) a.Name = a.Name.mid(1, a.Name.size() - 2);
        } else {
            a.Adresse = t;
        }
        // at <= 0 covers a missing "@" (-1) and nothing in front of it (0); the second test
        // refuses an "@" with nothing behind it.
        const qsizetype at = a.Adresse.indexOf(u'@');
        if (at <= 0 || at == a.Adresse.size() - 1 || a.Adresse.contains(u' ') || a.Adresse.contains(u'<') ||
            a.Adresse.contains(u'>')) {
            *fehler = QStringLiteral("Die Adresse \"%1\" ist ungültig.").arg(a.Adresse);
            return false;
        }
        ergebnis->append(a);
    }
    return true;
}

static bool NurAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() >= 127 || c.unicode() < 32) return false;
    return true;
}

// Makes a header value plain ASCII. Printable ASCII passes unchanged; other text becomes encoded
// words, with further ones on folded lines that begin with a blank. 45 bytes give 60 base64
// characters, with the 12 around them 72, below the limit of 75 for one word.
QByteArray KodiertesWort(const QString& text) {
    if (NurAscii(text)) return text.toUtf8();
    // base64 words of at most 45 bytes, never splitting a UTF-8 sequence
    QByteArray aus;
    QByteArray stueck;
    auto abschliessen = [&] {
        if (stueck.isEmpty()) return;
        if (!aus.isEmpty()) aus += "\r\n ";
        aus += "=?UTF-8?B?" + stueck.toBase64() + "?=";
        stueck.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString zeichen(text[i]);
        // A surrogate pair is taken as one character, because each half alone has no valid UTF-8
        // form.
        if (text[i].isHighSurrogate() && i + 1 < text.size()) zeichen += text[++i];
        const QByteArray b = zeichen.toUtf8();
        // Closes the word before a character that no longer fits: after 22 two-byte umlauts (44
        // bytes) the next would make 46, so it opens a new word.
        if (stueck.size() + b.size() > 45) abschliessen();
        stueck += b;
    }
    abschliessen();
    return aus;
}

// Encodes the body so that it survives 7-bit transport with lines of at most 76 characters. LF and
// CR LF both come out as CR LF; a single CR is written as "=0D".
QByteArray QuotedPrintable(const QByteArray& utf8) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray aus;
    int spalte = 0;
    auto setze = [&](const QByteArray& s) {
        // 75 characters leave room for the "=" of the soft break. An escape arrives here as one
        // piece, so "=C3" is not torn apart: at column 74 it moves whole to the next line.
        if (spalte + s.size() > 75) {
            aus += "=\r\n";
            spalte = 0;
        }
        aus += s;
        spalte += int(s.size());
    };
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
        if (c == '\n') {
            aus += "\r\n";
            spalte = 0;
            continue;
        }
        // A blank or tab at the end of a line may be stripped on the way, so there it is written
        // as "=20" or "=09".
        const bool zeilenende = i + 1 == utf8.size() || utf8[i + 1] == '\n' || utf8[i + 1] == '\r';
        const bool blankAmEnde = (c == ' ' || c == '\t') && zeilenende;
        // a dot at a line start stays literal: the transfer stuffs it
        if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !blankAmEnde)) {
            setze(QByteArray(1, char(c)));
        } else {
            // The high half of the byte comes first: 0xC3 gives 12 and 3, hence "=C3".
            QByteArray k("=");
            k += hex[c >> 4];
            k += hex[c & 15];
            setze(k);
        }
    }
    return aus;
}

// Joins the addresses for one header, each further one on a folded line. ASCII names are quoted,
// with backslash and quotation mark escaped, so a comma in a name does not split it; other names
// become encoded words, which must not stand in quotation marks.
static QByteArray AdressKopf(const QList<MailAdresse>& liste) {
    QByteArray aus;
    for (const MailAdresse& a : liste) {
        if (!aus.isEmpty()) aus += ",\r\n ";
        if (!a.Name.isEmpty()) {
            if (NurAscii(a.Name)) {
                QString n = a.Name;
                n.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
                aus += '"' + n.toUtf8() + "\" ";
            } else {
                aus += KodiertesWort(a.Name) + ' ';
            }
        }
        aus += '<' + a.Adresse.toUtf8() + '>';
    }
    return aus;
}

static QByteArray Base64Zeilen(const QByteArray& daten) {
    const QByteArray b = daten.toBase64();
    QByteArray aus;
    // Room for the line ends too: 100 bytes give 136 characters, and 136 + 2 + 2 = 140 is just
    // what the lines of 76 and 60 need.
    aus.reserve(b.size() + b.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b.size(); i += 76) {
        aus += b.mid(i, 76);
        aus += "\r\n";
    }
    return aus;
}

// Returns the value in quotation marks, or the extended form that brings its own "*=".
// MimeNachricht looks at the first character to know whether it must add the "=".
static QByteArray DateinamenParameter(const QString& name) {
    if (NurAscii(name) && !name.contains(u'"') && !name.contains(u'\\')) return "\"" + name.toUtf8() + "\"";
    // RFC 2231 form, percent-encoded UTF-8
    return "*=UTF-8''" + name.toUtf8().toPercentEncoding();
}

QByteArray AnlagenTyp(const QString& dateiname) {
    // The formats the report and table exports write, and what goes with them.
    static const struct {
        const char* endung;
        const char* typ;
    } typen[] = {
        {"pdf", "application/pdf"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"xls", "application/vnd.ms-excel"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"rtf", "application/rtf"},
        {"csv", "text/csv"},
        {"txt", "text/plain"},
        {"htm", "text/html"},
        {"html", "text/html"},
        {"xml", "application/xml"},
        {"zip", "application/zip"},
        {"png", "image/png"},
        {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},
        {"bmp", "image/bmp"},
        {"tif", "image/tiff"},
        {"tiff", "image/tiff"},
        {"svg", "image/svg+xml"},
        {"emf", "image/emf"},
    };
    // Just the part behind the last dot counts, in lower case: "Bericht.PDF" is found as "pdf". A
    // name without an extension or with one not listed gets the general binary type.
    const QString endung = QFileInfo(dateiname).suffix().toLower();
    for (const auto& t : typen)
        if (endung == QLatin1String(t.endung)) return t.typ;
    return "application/octet-stream";
}

// Builds the complete message in memory, attachments included. There is no parameter for blind
// copies, so they cannot show up in the header; the transfer has to name them to the server
// itself.
QByteArray MimeNachricht(const MailAdresse& absender, const QList<MailAdresse>& an, const QList<MailAdresse>& kopie,
                         const QString& betreff, const QString& text, const QStringList& anhaenge, QString* fehler) {
    if (HatZeilenumbruch(betreff)) {
        *fehler = QStringLiteral("Der Betreff enthält einen Zeilenumbruch.");
        return {};
    }
    if (HatZeilenumbruch(absender.Name) || HatZeilenumbruch(absender.Adresse)) {
        *fehler = QStringLiteral("Der Absender enthält einen Zeilenumbruch.");
        return {};
    }
    QByteArray m;
    m += "From: " + AdressKopf({absender}) + "\r\n";
    if (!an.isEmpty()) m += "To: " + AdressKopf(an) + "\r\n";
    if (!kopie.isEmpty()) m += "Cc: " + AdressKopf(kopie) + "\r\n";
    // blind copies only: the usual placeholder instead of a missing To
    if (an.isEmpty() && kopie.isEmpty()) m += "To: undisclosed-recipients:;\r\n";
    m += "Subject: " + KodiertesWort(betreff) + "\r\n";
    // The C locale gives the English day and month names that the mail format demands, whatever
    // the user's language.
    m += "Date: " + QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")).toUtf8();
    const int versatz = QDateTime::currentDateTime().offsetFromUtc() / 60;
    // The sign is written apart and the rest taken from the absolute value: 60 minutes give
    // "+0100", -210 give "-0330".
    m += QByteArray(versatz < 0 ? "-" : "+") + QString::asprintf("%02d%02d", std::abs(versatz) / 60, std::abs(versatz) % 60).toUtf8() + "\r\n";
    const QString domain = absender.Adresse.mid(absender.Adresse.indexOf(u'@') + 1);
    m += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + '@' + domain.toUtf8() + ">\r\n";
    m += "MIME-Version: 1.0\r\n";
    const QByteArray textTeil = "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
                                QuotedPrintable(text.toUtf8()) + "\r\n";
    if (anhaenge.isEmpty()) {
        m += textTeil;
        return m;
    }
    // "=_" cannot occur in the encoded parts: quoted-printable has a hex digit or a line end
    // behind each "=", and base64 has no "_". The boundary is therefore not met inside a part.
    const QByteArray grenze = "=_Taldrin_" + QUuid::createUuid().toString(QUuid::Id128).toUtf8();
    m += "Content-Type: multipart/mixed; boundary=\"" + grenze + "\"\r\n\r\n";
    m += "--" + grenze + "\r\n" + textTeil;
    for (const QString& pfad : anhaenge) {
        QFile f(pfad);
        if (!f.open(QIODevice::ReadOnly)) {
            *fehler = QStringLiteral("Die Anlage \"%1\" kann nicht gelesen werden.").arg(pfad);
            return {};
        }
        const QByteArray name = DateinamenParameter(QFileInfo(pfad).fileName());
        // Gives name="a.pdf" for a plain name and name*=UTF-8''%C3%BC.pdf for one with an umlaut.
        const QByteArray trenner = name.startsWith('*') ? "" : "=";
        m += "--" + grenze + "\r\n";
        m += "Content-Type: " + AnlagenTyp(pfad) + "; name" + trenner + name + "\r\n";
        m += "Content-Transfer-Encoding: base64\r\n";
        m += "Content-Disposition: attachment; filename" + trenner + name + "\r\n\r\n";
        m += Base64Zeilen(f.readAll());
    }
    // The closing boundary carries two more dashes; without them a reader would take the message
    // as cut off.
    m += "--" + grenze + "--\r\n";
    return m;
}

}  // namespace mail
