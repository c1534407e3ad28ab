/*
 * Builds the runtime errors that the other vb functions raise: FehlerAusloesen looks up the German
 * text by number and throws a Fehler with an empty source.
 */
#include "platform/vb/Fehler.h"

namespace vb {

Fehler::Fehler(long nummer, QString beschreibung, QString quelle)
    : m_nummer(nummer), m_beschreibung(std::move(beschreibung)), m_quelle(std::move(quelle)) {
    // Reads the member because the parameter has been moved from, and stores the text because
    // what() returns a pointer into it that must stay valid.
    m_what = std::to_string(m_nummer) + ": " + m_beschreibung.toStdString();
}

QString FehlerText(long nummer) {
    switch (nummer) {
    case vbUngueltigerAufruf: return QStringLiteral("Unzulässiger Prozeduraufruf oder ungültiges Argument");
    case vbUeberlauf: return QStringLiteral("Überlauf");
    case vbDivisionDurchNull: return QStringLiteral("Division durch Null");
    case vbTypenUnvertraeglich: return QStringLiteral("Typen unverträglich");
    case vbUngueltigesMuster: return QStringLiteral("Ungültige Musterzeichenfolge");
    case vbUnzulaessigeNullVerwendung: return QStringLiteral("Unzulässige Verwendung von Null");
    default: return QStringLiteral("Anwendungs- oder objektdefinierter Fehler");
    }
}

void FehlerAusloesen(long nummer) { throw Fehler(nummer, FehlerText(nummer)); }

}  // namespace vb
