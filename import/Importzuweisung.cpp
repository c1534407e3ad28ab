#include "import/Importzuweisung.h"

#include "core/Programmverzeichnis.h"
#include "platform/files/Textdatei.h"
#include "platform/ini/Kodierung.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

namespace {

QString schalter(bool an) { return an ? QStringLiteral(" 1 ") : QStringLiteral(" 0 "); }

// Blanks and byte order marks at a line's ends: a mark left where two files
// were joined would turn into the file's own mark when written back first.
QString zeileSaeubern(QString t) {
    qsizetype a = 0, e = t.size();
    while (a < e && (t[a].isSpace() || t[a] == QChar(0xFEFF))) ++a;
    while (e > a && (t[e - 1].isSpace() || t[e - 1] == QChar(0xFEFF))) --e;
    return t.mid(a, e - a);
}

}  // namespace

QByteArray ZuweisungsdateiText(const Importzuweisung& z) {
    QString zuweisungen;
    for (const QString& a : z.zuweisungen) zuweisungen += a + u'@';
    const QStringList zeilen = {z.quellart,     z.ordner,           z.datei,     schalter(z.oem),
                                schalter(z.feldnamen), schalter(z.anfuehrung), z.trenner, z.accesstabelle,
                                schalter(z.automatisch), z.zieltabelle, zuweisungen};
    QString text;
    for (const QString& l : zeilen) text += l + QStringLiteral("\r\n");
    return text.toUtf8();
}

QStringList ZuweisungsdateiZeilen(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b = b.mid(3);
    const QString text = ini::IstGueltigesUtf8(b) ? QString::fromUtf8(b) : vb::Cp1252Dekodieren(b);
    QStringList zeilen;
    qsizetype anfang = 0;
    for (qsizetype i = 0; i <= text.size() && zeilen.size() < 11; ++i) {
        if (i < text.size() && text[i] != u'\n' && text[i] != u'\r') continue;
        if (i == text.size() && anfang == i) break;  // nothing after the last line end
        zeilen << zeileSaeubern(text.mid(anfang, i - anfang));
        if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
        anfang = i + 1;
    }
    return zeilen;
}

bool ZuweisungsdateiSchalter(const QString& zeile) {
    // A hand-edited line may hold a number beyond a Double: not 0, so set,
    // rather than an overflow that stops reading the file.
    try {
        return vb::Val(vb::Variant(zeile)) != 0;
    } catch (const vb::Fehler& e) {
        if (e.Nummer() != vb::vbUeberlauf) throw;
        return true;
    }
}

QStringList ZuweisungenAusZeile(const QString& zeile) {
    QStringList liste;
    // Each part cleaned like a line: a mark left beside a blank would be the
    // first thing of the written line and vanish when read back.
    for (const QString& teil : zeile.split(u'@')) {
        const QString t = zeileSaeubern(teil);
        if (!t.isEmpty()) liste << t;
    }
    return liste;
}

QString ZuweisungsnamePruefen(const QString& name) {
    const QString t = name.trimmed();
    bool gut = !t.isEmpty() && !t.startsWith(u'.');
    for (QChar c : t)
        if (c == u'/' || c == u'\\' || c.unicode() < 32 || c.unicode() == 127) gut = false;
    if (gut) return {};
    return QStringLiteral("Der Dateiname \"%1\" kann nicht verwendet werden.\r\rEr darf nicht leer sein, nicht mit "
                          "einem Punkt beginnen und weder \"/\" noch \"\\\" noch Steuerzeichen enthalten.\r\r"
                          "Bitte korrigieren Sie die Eingabe!")
        .arg(t);
}

QString Zuweisungspfad(const QString& name, const QString& endung) {
    return Programmverzeichnis + name.trimmed() + endung;
}

bool ZuweisungsdateiSchreiben(const QString& pfad, const Importzuweisung& z) {
    return dateien::AtomarSchreiben(pfad, ZuweisungsdateiText(z));
}
