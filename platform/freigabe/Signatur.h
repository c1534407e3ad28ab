#pragma once

// Signatures of released files: Ed25519 (libsodium, multi-part) over the
// file's lower-case name, a zero byte and the content, so that one file's
// signature never passes for another name. The key that checks them is
// built into the program; only tests put another in, from inside the process.

#include <QByteArray>
#include <QString>
#include <optional>

namespace freigabe {

inline constexpr int SignaturLaenge = 64;
inline constexpr const char* SignaturEndung = ".sig";

struct Schluesselpaar {
    QByteArray oeffentlich;  // 32 bytes
    QByteArray geheim;       // 64 bytes
};
Schluesselpaar SchluesselpaarErzeugen();
QString AlsHex(const QByteArray& bytes);
// 64 hex digits to 32 bytes; empty for anything else.
QByteArray OeffentlicherSchluesselAusHex(const QString& hex);

// The key in use: the built-in one, or the test's; empty when there is none.
QByteArray PruefSchluessel();
// Tests only: another public key (an empty one: no key at all);
// std::nullopt restores the built-in key.
void FreigabeTestSchluesselSetzen(std::optional<QByteArray> oeffentlich);

// The detached signature of a file under the given name (default: its own
// file name); empty with *fehler set on failure.
QByteArray DateiSignieren(const QString& datei, const QByteArray& geheim, QString* fehler, const QString& name = {});
QByteArray DatenSignieren(const QByteArray& daten, const QString& name, const QByteArray& geheim);

// Checks a file read as a stream against its signature; name defaults to
// the file's own name. False with a German reason in *fehler.
bool DateiPruefen(const QString& datei, const QByteArray& signatur, QString* fehler, const QString& name = {});
// The same with the signature from datei & ".sig".
bool DateiMitSignaturdateiPruefen(const QString& datei, QString* fehler, const QString& name = {});
bool DatenPruefen(const QByteArray& daten, const QByteArray& signatur, const QString& name, QString* fehler);

QString KeinSchluesselText();

}  // namespace freigabe
