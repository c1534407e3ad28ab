#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace ini {

// The text of one profile file (Windows INI layout), held as its lines so that
// a rewrite keeps every other line, comment and blank line as it was.
// Sections and keys compare without regard to case (umlauts included); only
// the first section of a name and the first key of a name in it count.
class Profiltext {
public:
    // Decodes the bytes: valid UTF-8 (with or without byte-order mark) is read
    // as UTF-8, anything else as CP1252 (files of the old Windows program).
    static Profiltext ausBytes(const QByteArray& bytes);

    // The key's value, blanks around it removed and one pair of enclosing
    // quotation marks (" or ') stripped. False when section or key is missing.
    bool lesen(const QString& abschnitt, const QString& schluessel, QString& wert) const;
    // Replaces the key's line where it stands, else adds the key at the end of
    // its section, else adds the section at the end of the text.
    void schreiben(const QString& abschnitt, const QString& schluessel, const QString& wert);
    bool schluesselLoeschen(const QString& abschnitt, const QString& schluessel);
    bool abschnittLoeschen(const QString& abschnitt);

    QStringList abschnitte() const;                              // in file order, first spelling
    QStringList schluessel(const QString& abschnitt) const;       // of the first such section

    bool warUtf8() const { return m_utf8; }
    // The whole text as UTF-8, with the file's line ending and, when it had
    // one, its byte-order mark.
    QByteArray alsUtf8() const;

private:
    enum class Art { Sonstiges, Abschnitt, Schluessel };
    struct Zeile {
        QString text;   // the line as it stands in the file
        Art art = Art::Sonstiges;
        QString name;   // section or key name, trimmed
        int wertAb = 0; // key lines: index behind the "="; -1 when the line holds none
    };
    static Zeile zerlegen(const QString& text);
    // Index of the first section line of that name, -1 when missing.
    int abschnittSuchen(const QString& abschnitt) const;
    // End (exclusive) of the section that starts at line i.
    int abschnittEnde(int i) const;
    int schluesselSuchen(int abschnittZeile, const QString& schluessel) const;

    std::vector<Zeile> m_zeilen;
    bool m_utf8 = true;
    bool m_bom = false;
    bool m_crlf = false;
    bool m_zeilenumbruchAmEnde = true;
};

// Case comparison of section and key names.
bool NamenGleich(const QString& a, const QString& b);

}  // namespace ini
