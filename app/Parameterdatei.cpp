/*
 * Carries the settings of a 16-bit release over into the present INI file.
 * ParameterdateiUebernehmen asks the user, reads the file and passes the bytes to
 * ParametersatzLesen, which picks the fields from fixed offsets into a Parametersatz;
 * ParametersatzUebernehmen then writes them to the sections FensterStatus and AlleMandanten. A
 * record counts only at exactly Parametersatz::Laenge bytes, and nothing is written before it has
 * been read completely.
 */
#include "app/Parameterdatei.h"

#include <QFile>
#include <QtEndian>
#include <cstring>

#include "app/Programmversion.h"
#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandantendatei.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "core/Programmverzeichnis.h"
#include "platform/vb/Cp1252.h"

namespace {

const QString kAnwendung = QStringLiteral("Taldrin");
const QString kFenster = QStringLiteral("FensterStatus");
const QString kAlle = QStringLiteral("AlleMandanten");

// A signed 16-bit number, low byte first, whatever the byte order of the machine: the bytes 2C 01
// give 300. The offset is not checked here; the length test in ParametersatzLesen covers it.
int16_t zahl(const QByteArray& d, int versatz) {
    return qFromLittleEndian<qint16>(d.constData() + versatz);
}

// A text field of fixed width in code page 1252, one byte per character; trimming removes the
// blanks that fill it up.
QString text(const QByteArray& d, int versatz, int breite) {
    return vb::Cp1252Dekodieren(d.constData() + versatz, breite).trimmed();
}

QString cr(std::initializer_list<QString> zeilen) { return QStringList(zeilen).join(QChar(13)); }

}  // namespace

// With a wrong length it returns false and leaves s as it was. The offsets belong to the file
// format and have gaps: the bytes between the fields are not read, so a field must not be moved up
// to close one.
bool ParametersatzLesen(const QByteArray& d, Parametersatz& s) {
    if (d.size() != Parametersatz::Laenge) return false;
    s.Datenlaufwerk = text(d, 0, 65);
    s.SicherungsLaufwerk = text(d, 65, 65);
    s.Fensterzustand = zahl(d, 130);
    s.Breite = zahl(d, 132);
    s.Hoehe = zahl(d, 134);
    s.Oben = zahl(d, 136);
    s.Links = zahl(d, 138);
    s.Kindfensterzustand = zahl(d, 140);
    s.AktiverMandant = zahl(d, 142);
    s.FeldbeschriftunginKlein = zahl(d, 168);
    s.VariableSchriften = zahl(d, 170);
    s.KontenSaldoForm = zahl(d, 174);
    // Eleven numbers of two bytes each, from 278 to the last one at 298.
    for (int i = 0; i < 11; ++i) s.BuchungsMaskeKopierfeld[size_t(i)] = zahl(d, 278 + 2 * i);
    s.Schriftart = text(d, 316, 50);
    // A four-byte floating-point number. Its bits are read as an integer to settle the byte order
    // and then copied unchanged; an assignment would convert the integer's value instead. The
    // bytes 00 00 10 41 become 9.0.
    const quint32 bits = qFromLittleEndian<quint32>(d.constData() + 368);
    std::memcpy(&s.Schriftpoint, &bits, sizeof bits);
    s.Funktionsleiste = zahl(d, 372);
    s.Statuszeile = zahl(d, 374);
    for (int i = 0; i < 5; ++i) s.RgMaskeKopierfeld[size_t(i)] = zahl(d, 412 + 2 * i);
    s.RgZahlungsbetragAnzeigen = zahl(d, 422);
    s.RgRechenartVorgabe = zahl(d, 424);
    s.EingabefelderHervorheben = zahl(d, 566);
    return true;
}

void ParametersatzUebernehmen(const Parametersatz& s) {
    auto fenster = [](const char* schluessel, const vb::Variant& wert) {
        IniSchreiben(kAnwendung, kFenster, QString::fromUtf8(schluessel), wert);
    };
    auto alle = [](const QString& schluessel, const vb::Variant& wert) {
        IniSchreiben(kAnwendung, kAlle, schluessel, wert);
    };
    // Any number other than 0 counts as true, so 1 and -1 give the same result.
    auto flag = [](int16_t v) { return vb::Variant(v != 0); };

    // Reduces the old state to the two values 0 and 2, so a 1 becomes 2, which the main window
    // reads as maximised. With this entry written, the next start no longer counts as a first one.
    fenster("State", vb::Variant(int16_t(s.Fensterzustand != 0 ? 2 : 0)));
    if (s.Fensterzustand != 0) {
        fenster("Top", vb::Variant(s.Oben));
        fenster("Left", vb::Variant(s.Links));
        fenster("Height", vb::Variant(s.Hoehe));
        fenster("Width", vb::Variant(s.Breite));
    }
    fenster("Child State", flag(s.Kindfensterzustand));
    alle(QStringLiteral("Datenlaufwerk"), vb::Variant(s.Datenlaufwerk));
    alle(QStringLiteral("SicherungsLaufwerk"), vb::Variant(s.SicherungsLaufwerk));
    // The number passes a range check for 0 to 9999 before it is stored.
    alle(QStringLiteral("Aktiver Mandant"),
         vb::Variant(int16_t(WertImBereich(s.AktiverMandant, 0, 9999, 0))));
    alle(QStringLiteral("Schriftart"), vb::Variant(s.Schriftart));
    alle(QStringLiteral("Schriftpoint"), vb::Variant(s.Schriftpoint));
    // These two were stored the other way round: 0 meant shown.
    alle(QStringLiteral("Funktionsleiste"), vb::Variant(s.Funktionsleiste == 0));
    alle(QStringLiteral("Statuszeile"), vb::Variant(s.Statuszeile == 0));
    alle(QStringLiteral("VariableSchriften"), flag(s.VariableSchriften));
    alle(QStringLiteral("FeldbeschriftunginKlein"), flag(s.FeldbeschriftunginKlein));
    alle(QStringLiteral("EingabefelderHervorheben"), flag(s.EingabefelderHervorheben));
    alle(QStringLiteral("KontenSaldoForm"), flag(s.KontenSaldoForm));
    // The keys are numbered from 0, so the entries run from BuchungsMaskeKopierfeld0 to
    // BuchungsMaskeKopierfeld10.
    for (int i = 0; i < 11; ++i)
        alle(QStringLiteral("BuchungsMaskeKopierfeld%1").arg(i), flag(s.BuchungsMaskeKopierfeld[size_t(i)]));
    for (int i = 0; i < 5; ++i)
        alle(QStringLiteral("RgMaskeKopierfeld%1").arg(i), flag(s.RgMaskeKopierfeld[size_t(i)]));
    alle(QStringLiteral("RgZahlungsbetragAnzeigen"), flag(s.RgZahlungsbetragAnzeigen));
    alle(QStringLiteral("RgRechenartVorgabe"), flag(s.RgRechenartVorgabe));
}

// The second button, No, is the default, so just pressing Enter imports nothing.
void ParameterdateiUebernehmen() {
    const int antwort = ui::MsgBox(cr({QStringLiteral("Möchten Sie die Programmeinstellungen aus einer älteren"),
                                    QStringLiteral("16-Bit-Version von Taldrin übernehmen?")}),
                                ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, Produktname());
    if (antwort != ui::vbYes) return;
    const QString pfad = VorhandeneDatei(Programmverzeichnis + QStringLiteral("Taldrin.DEF"));
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly)) return;
    // A file that cannot be opened or has another length is passed over without a message, and the
    // settings stay as they are.
    if (datei.size() != Parametersatz::Laenge) return;
    const QByteArray daten = datei.read(Parametersatz::Laenge);
    Parametersatz satz;
    // The size was right a moment ago, so this fails when the read delivered fewer bytes than the
    // file should hold. The INI file has not been touched at this point.
    if (!ParametersatzLesen(daten, satz)) {
        // The run time's number for a failed device read.
        ui::MsgBox(cr({QStringLiteral("Fehler beim Lesen der Parameterdatei aus der 16-Bit-Version von Taldrin!"),
                    QString(), pfad, QString(), QStringLiteral("Nr: 57"),
                    QStringLiteral("Beschreibung: Fehler beim Lesen der Datei (") + datei.errorString() +
                        QStringLiteral(")")}));
        return;
    }
    ParametersatzUebernehmen(satz);
    ui::MsgBox(QStringLiteral("Die Parameterdatei aus der 16-Bit-Version von Taldrin wurde umgesetzt auf die neue INI-Datei!"));
}
