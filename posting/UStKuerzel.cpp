/*
 * Loads ten tax code entries from the client's table into a list on the active client and searches
 * that list by number. The search sees only what the last load stored, so loading comes first.
 */
#include "posting/UStKuerzel.h"

#include "core/Mandant.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"

void UStKuerzelLaden() {
    MandantZustand& m = AktiverMandant();
    std::vector<UStKuerzelEintrag> liste(10);
    for (int16_t i = 0; i < 10; ++i) liste[static_cast<size_t>(i)].LfdNr = i;
    try {
        dao::Recordset rs = m.MandantDatenbank.OpenRecordset(QStringLiteral("UStKuerzel"), dao::dbOpenTable);
        rs.Index(QStringLiteral("PrimaryKey"));
        for (int16_t i = 0; i < 10; ++i) {
            UStKuerzelEintrag& e = liste[static_cast<size_t>(i)];
            // An error in one row must not end the loop, and each column is converted on its own
            // so that a bad one leaves the others filled.
            vb::FehlerUebergehen([&] {
                rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(i)});
                if (rs.NoMatch()) return;
                vb::FehlerUebergehen([&] { e.Nr = vb::CInt(rs.Wert(QStringLiteral("Nr"))); });  // Null stays without number
                vb::FehlerUebergehen([&] { e.UStKonto = vb::CStr(rs.Wert(QStringLiteral("UStKonto"))); });
                vb::FehlerUebergehen([&] { e.UStProzent = vb::CCur(rs.Wert(QStringLiteral("UStProzent"))); });
            });
        }
        rs.Close();
    } catch (const vb::Fehler&) {
    }
    // Reached after a failed read too, so old entries never survive a load.
    m.UStKuerzelListe = std::move(liste);
}

const UStKuerzelEintrag* UStKuerzelSuchen(int16_t nr) {
    for (const UStKuerzelEintrag& e : AktiverMandant().UStKuerzelListe)
        if (e.Nr == nr) return &e;
    return nullptr;
}
