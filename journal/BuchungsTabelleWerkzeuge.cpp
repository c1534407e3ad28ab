// The two tools on the order of the bookings: the voucher swap with the
// neighbouring booking of the same date and the search for the first
// negative running balance.

#include <cmath>

#include "core/Oberflaeche.h"
#include "journal/BuchungsTabelle.h"
#include "platform/ui/Grid.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "reports/KontoblattDaten.h"

void BuchungsTabelle::werkzeugeEinrichten() {
    BelegTauschen = [this](bool vorwaerts) { belegTauschen(vorwaerts); };
    Minuspruefung = [this] { minuspruefen(); };
    KontextmenueAnzeigen = [this] { kontextmenue(); };
    Kassenbuch = [this] { KassenbuchDrucken(); };
}

void BuchungsTabelle::belegTauschen(bool vorwaerts) {
    // The exchange writes the bookings; under a read-only link nothing may change.
    if (nurLesenAbgelehnt()) return;
    const long letzter = Bestaende.LetzterIndex();
    if (letzter < 0) return;
    int32_t lfdNr = 0, nachbarNr = 0;
    vb::Variant datum, nachbarDatum, nummer, nachbarNummer;
    try {
        dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen() || rs.Bof() || rs.Eof() || !BestandsKlon.istOffen()) return;
        const long position = rs.AbsolutePosition();
        const long ziel = vorwaerts ? position + 1 : position - 1;
        // First and last row: nothing to swap with.
        if (position < 0 || ziel < 0 || ziel > letzter) return;
        lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
        datum = rs.Wert(QStringLiteral("Belegdatum"));
        nummer = rs.Wert(QStringLiteral("Belegnummer"));
        BestandsKlon.SetAbsolutePosition(ziel);
        nachbarNr = vb::CLng(BestandsKlon.Wert(QStringLiteral("LfdNr")));
        nachbarDatum = BestandsKlon.Wert(QStringLiteral("Belegdatum"));
        nachbarNummer = BestandsKlon.Wert(QStringLiteral("Belegnummer"));
    } catch (const vb::Fehler&) {
        return;
    }
    TDBGrid1->setFocus();
    if (!vb::IsDate(datum) || !vb::IsDate(nachbarDatum) ||
        std::floor(vb::CDate(datum)) != std::floor(vb::CDate(nachbarDatum))) {
        Meldung(QStringLiteral("Ein Belegtausch ist nur innerhalb des gleichen Belegdatums möglich!"), knopf::vbOKOnly);
        return;
    }
    const QString a = nummer.istNull() ? QString() : vb::CStr(nummer);
    const QString b = nachbarNummer.istNull() ? QString() : vb::CStr(nachbarNummer);
    if (a == b) {
        Meldung(QStringLiteral("Ein Belegtausch ist nur bei unterschiedlichen Belegnummern möglich!"), knopf::vbOKOnly);
        return;
    }
    if (!BelegnummernTauschen(lfdNr, nachbarNr)) return;
    // Both bookings keep their running numbers; the chosen one now stands
    // under the other voucher number in the neighbour's place.
    JournalLaden();
    BuchungFinden(lfdNr);
    TDBGrid1->setFocus();
}

void BuchungsTabelle::minuspruefen() {
    const long position = Bestaende.ErsteNegativePosition();
    bool gefunden = false;
    if (position >= 0) {
        try {
            BestandsKlon.SetAbsolutePosition(position);
            TDBGrid1->ZeilenzahlErmitteln();
            TDBGrid1->setBookmark(BestandsKlon.Bookmark());
            gefunden = true;
        } catch (const vb::Fehler&) {
        }
    }
    if (gefunden && FensterBereit && !Eingabemodus) {
        TKontoAktualisieren();
        BuchungsinfoAnzeigen();
    }
    Meldung(gefunden ? QStringLiteral("Die 1.Buchung mit einem Minus-Bestand wurde aktiviert!")
                     : QStringLiteral("Es wurden keine Minus-Bestände festgestellt!"),
            knopf::vbOKOnly);
    TDBGrid1->setFocus();
}
