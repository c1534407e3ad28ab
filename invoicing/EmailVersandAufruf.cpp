// The e-mail window behind the customer mask's, the customer list's and the
// invoice window's "EMail".

#include "invoicing/EmailVersand.h"

#include <QApplication>

#include "framework/Fensterhilfen.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"

namespace {

// Opens the e-mail window modally for its callers: EmailVersandEinrichten installs two hooks, and
// both end in zeigen, which builds the window, hands over the caller's data and shows it. One hook
// passes its arguments through, the other takes records and font from the customer mask and fixes
// the context at 2001.
void zeigen(const QFont& schrift, dao::Recordset& daten, const QString& adresse, int16_t kontext,
            const std::vector<dao::Lesezeichen>& lesezeichen, bool selektiv, bool serie, dao::Recordset* zusatz,
            QWidget* eltern) {
    EmailVersand fenster(eltern);
    fenster.EmailAufruf(schrift, daten, adresse, kontext);
    // Context 2003 gets the second record set only when the caller supplied one; bookmarks and the
    // serial flags go to contexts other than 2001 and 2003.
    if (kontext == 2003 && zusatz) fenster.EmailRechnungAufruf(*zusatz, 2003);
    if (kontext != 2001 && kontext != 2003) fenster.EmailSerienAufruf(lesezeichen, selektiv, serie);
    fenster.ZeigenModal();
}

}  // namespace

void EmailVersandEinrichten() {
    EmailVersandZeigen = [](const QFont& schrift, dao::Recordset& daten, const QString& adresse, int16_t kontext,
                            const std::vector<dao::Lesezeichen>& lesezeichen, bool selektiv, bool serie,
                            dao::Recordset* zusatz) {
        zeigen(schrift, daten, adresse, kontext, lesezeichen, selektiv, serie, zusatz, QApplication::activeWindow());
    };
    EmailAnKundeZeigen = [](StammMaske& maske, const QString& adresse) {
        // Needs a named variable, since zeigen takes a non-const reference.
        dao::Recordset rs = maske.Data1->Recordset();
        zeigen(maske.C1Elastic1->font(), rs, adresse, 2001, {}, false, false, nullptr, &maske);
    };
}
