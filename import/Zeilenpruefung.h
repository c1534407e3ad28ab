#pragma once

// The one check of a booking row of the statement import: the booking
// table draws faulty rows in the error colour by it, and the posting
// refuses or counts them by it.

#include <QElapsedTimer>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>

#include "import/KontoauszugZustand.h"

namespace dao {
class Database;
}

enum class Zeilenfehler {
    Keiner,
    Datum,       // no date, or outside the booking year
    Konto,       // counter account missing or unknown, VAT account unknown
    Lesefehler,  // the reader's fault mark
    Betraege,    // debit and credit both filled
    Importiert,  // posted by an earlier import
};

struct Zeilenbefund {
    Zeilenfehler art = Zeilenfehler::Keiner;
    QString grund;  // German, for messages; empty without a fault
    explicit operator bool() const { return art != Zeilenfehler::Keiner; }
};

// Keeps the accounts of Konten and the booking year's bounds, read once
// and read again only when the client file changed (this program's own
// writes at once, another station's commit within AnderePruefungMs) or
// another file is active.
class Zeilenpruefung {
public:
    Zeilenpruefung();
    ~Zeilenpruefung();

    Zeilenbefund Pruefen(const KontoauszugZustand& zustand, long zeile);
    // True when Konten has the account (trimmed, compared as Konten does).
    bool KontoBekannt(const QString& kontoNr);
    // Forgets what was read; the next check reads anew.
    void Vergessen();
    // How often the accounts were read (for tests).
    long Lesungen() const { return m_lesungen; }

private:
    static constexpr qint64 AnderePruefungMs = 50;
    void aktualisieren();
    QSet<QString> m_konten;
    QElapsedTimer m_gefragt;  // since other stations' commits were last asked for
    double m_beginn = 0, m_ende = -1;
    int64_t m_datenversion = -1, m_aenderungen = -1;
    const void* m_kern = nullptr;
    long m_lesungen = 0;
};
