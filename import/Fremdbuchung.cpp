/*
 * Completes a booking read from foreign data, or says in a German message why it cannot be posted.
 * The chart of accounts is loaded into a map first, and the completion looks up the accounts
 * there. It then settles VAT account, rate, direction and amounts in that order, because later
 * steps use what earlier ones found. An empty message means success. The booking is changed in
 * place, so after a message it may be half filled.
 */
#include "import/Fremdbuchung.h"

#include "core/Mandant.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Betragsaufteilung.h"
#include "posting/UStKuerzel.h"

namespace {

QString zahl(vb::Currency c) { return vb::Format(vb::Variant(c), QStringLiteral("#,##0.00")); }

// Null, Empty and values that do not convert all become an empty text, so callers need only one
// isEmpty test.
QString textVon(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    return vb::alsText(v).value_or(QString()).trimmed();
}

}  // namespace

// Replaces the whole chart. The column numbers below follow the order of the SELECT list.
void Kontenplan::Lesen(dao::Database& db) {
    m_konten.clear();
    dao::Recordset rs =
        db.OpenRecordset(QStringLiteral("SELECT KontoNr, Kontoart, AutomatikUST, USTProzent FROM Konten"), dao::dbOpenSnapshot);
    for (; !rs.Eof(); rs.MoveNext()) {
        Fremdkonto k;
        // Upper case, because the direction step compares the kind with "E" and "A" exactly.
        k.art = textVon(rs.Wert(1)).toUpper();
        k.automatik = textVon(rs.Wert(2));
        const vb::Variant satz = rs.Wert(3);
        if (!satz.istNull() && !satz.istEmpty()) k.satz = vb::Currency::ausDouble(vb::alsDouble(satz).value_or(0));
        Hinzufuegen(textVon(rs.Wert(0)), k);
    }
}

// Accounts without a number are dropped. Of two numbers with the same key, the later one replaces
// the earlier.
void Kontenplan::Hinzufuegen(const QString& nr, const Fremdkonto& k) {
    if (!nr.isEmpty()) m_konten.insert(vb::TextSchluessel(nr), k);
}

// The pointer leads into the map, so it must not be kept across a later Lesen or Hinzufuegen. An
// unknown number gives nullptr.
const Fremdkonto* Kontenplan::Suchen(const QString& nr) const {
    const auto it = m_konten.constFind(vb::TextSchluessel(nr));
    return it == m_konten.constEnd() ? nullptr : &*it;
}

// False means income, true payment, and no value means the text was not recognised; callers must
// keep that apart from false. Case and outer blanks do not matter: " soll " gives false.
std::optional<bool> RichtungAusText(const QString& text) {
    const QString t = text.trimmed().toUpper();
    for (const char* e : {"E", "EINNAHME", "S", "SOLL", "+", "ZUGANG", "+ ZUGANG"})
        if (t == QLatin1String(e)) return false;
    for (const char* a : {"A", "AUSGABE", "H", "HABEN", "-", "ABGANG", "- ABGANG"})
        if (t == QLatin1String(a)) return true;
    return std::nullopt;
}

QString FremdbuchungVervollstaendigen(Fremdbuchung& b, const Kontenplan& konten) {
    const vb::Currency null;
    // The accounts: both given and in the chart, or the posting passes the booking over.
    const std::pair<const QString*, const char*> rollen[] = {{&b.ausgang, "Ausgangskonto"}, {&b.gegen, "Gegenkonto"}};
    for (const auto& [nr, name] : rollen) {
        if (nr->isEmpty()) return QStringLiteral("Das ") + QLatin1String(name) + QStringLiteral(" fehlt.");
        if (!konten.Suchen(*nr))
            return QStringLiteral("Das ") + QLatin1String(name) + QStringLiteral(" ") + *nr +
                   QStringLiteral(" ist im Kontenplan nicht vorhanden.");
    }
    // Cannot be null, since the loop above has returned for a missing or unknown counter account.
    const Fremdkonto* gegen = konten.Suchen(b.gegen);

    // The VAT account: as given, else by the VAT code, else the counter account's key.
    std::optional<vb::Currency> codeSatz;
    if (b.ustKonto.isEmpty() && b.kuerzel) {
        // The code's rate is taken only together with its account. A code whose entry names no
        // account leaves both open for the fallbacks below.
        if (const UStKuerzelEintrag* e = UStKuerzelSuchen(*b.kuerzel); e && !e->UStKonto.trimmed().isEmpty()) {
            b.ustKonto = e->UStKonto.trimmed();
            codeSatz = e->UStProzent;
            b.ustKontoErgaenzt = true;
        }
    }
    if (b.ustKonto.isEmpty() && !gegen->automatik.isEmpty()) {
        b.ustKonto = gegen->automatik;
        b.ustKontoErgaenzt = true;
    }
    const Fremdkonto* ustKonto = nullptr;
    if (!b.ustKonto.isEmpty()) {
        // Accounts filled in from a code or key are checked against the chart just like those from
        // the file.
        ustKonto = konten.Suchen(b.ustKonto);
        if (!ustKonto)
            return QStringLiteral("Das USt-Konto ") + b.ustKonto + QStringLiteral(" ist im Kontenplan nicht vorhanden.");
    }
    // The nearest source wins: the file's rate, then the code's, then the VAT account's, else 0.
    // With no rate in the file, 7 from the code beats 19 at the account.
    const vb::Currency satz = b.satz ? *b.satz : codeSatz ? *codeSatz : ustKonto ? ustKonto->satz : null;

    if (!b.brutto && !b.netto) return QStringLiteral("Der Betrag fehlt (weder Brutto noch Netto angegeben).");

    // The direction: the file's, else a minus sign makes a payment of the
    // amount, else the counter account's kind as the VAT side check reads it.
    if (!b.ausgabe) {
        // The gross amount decides the sign, the net amount only where gross is missing. A
        // direction given by the file skips this block, and negative amounts then keep their sign.
        const vb::Currency vorzeichen = b.brutto ? *b.brutto : *b.netto;
        if (vorzeichen < null) {
            b.ausgabe = true;
            // All given amounts turn together so that they still add up: gross -119 with VAT -19
            // becomes a payment of 119 with 19.
            for (std::optional<vb::Currency>* c : {&b.brutto, &b.netto, &b.ust})
                if (*c) **c = null - **c;
        } else if (gegen->art == QStringLiteral("E")) {
            b.ausgabe = false;
        } else if (gegen->art == QStringLiteral("A")) {
            b.ausgabe = true;
        } else {
            return QStringLiteral("Die Buchungsrichtung (Einnahme oder Ausgabe) lässt sich nicht bestimmen: Das "
                                  "Gegenkonto ") +
                   b.gegen +
                   QStringLiteral(" ist weder Erlös- noch Aufwandskonto, und der Betrag hat kein Vorzeichen. Bitte weisen "
                                  "Sie dem Feld EA eine Spalte mit der Richtung zu.");
        }
    }

    // The amounts: what the file gives stays, the rest follows. The
    // calculation kind says which were typed, as the mask stores it: gross
    // "B", gross and VAT "U", net "N", net and VAT "S".
    const QString art = b.brutto ? (b.netto || b.ust ? QStringLiteral("U") : QStringLiteral("B"))
                                 : (b.ust ? QStringLiteral("S") : QStringLiteral("N"));
    // The kind in art has to be fixed before the branches below fill the missing amounts;
    // afterwards every booking would look like "U".
    const int modus = RechenartModus(b.rechenart);
    if (b.brutto && b.netto && b.ust) {
        // No rounding tolerance: 119.00 against 100.00 + 18.99 is refused.
        if (*b.brutto != *b.netto + *b.ust)
            return QStringLiteral("Der Bruttobetrag ") + zahl(*b.brutto) + QStringLiteral(" ist nicht Netto ") + zahl(*b.netto) +
                   QStringLiteral(" + USt ") + zahl(*b.ust) + QStringLiteral(".");
    } else if (b.brutto && b.netto) {
        // With two amounts given the third is plain arithmetic and the rate is not consulted: 119
        // gross and 100 net give 19 VAT.
        b.ust = *b.brutto - *b.netto;
    } else if (b.brutto && b.ust) {
        b.netto = *b.brutto - *b.ust;
    } else if (b.netto && b.ust) {
        b.brutto = *b.netto + *b.ust;
    } else {
        // One amount: split as the mask splits a gross or a net entry.
        const bool netto = !b.brutto;
        // A stored mode counts only if it fits the amount given: 1 for gross, 3 for net. Mode 3
        // with only a gross amount falls back to 0, mode 1 with only a net amount to 2.
        const int m = netto ? (modus == 3 ? 3 : 2) : (modus == 1 ? 1 : 0);
        const vb::Currency B = b.brutto.value_or(null), N = b.netto.value_or(null);
        const Betragsaufteilung a = BetraegeAufteilen(m, satz, B, null, N, netto ? 2 : 0);
        // Where the split returns no value the entered amount stays, so all three amounts are set
        // from here on and can be dereferenced.
        b.brutto = a.brutto.value_or(B);
        b.netto = a.netto.value_or(N);
        b.ust = a.ust.value_or(null);
    }
    if (*b.brutto == null) return QStringLiteral("Der Bruttobetrag ist 0.");
    if (*b.ust != null && b.ustKonto.isEmpty())
        return QStringLiteral("Für den USt-Betrag ") + zahl(*b.ust) + QStringLiteral(" gibt es kein USt-Konto: Das Gegenkonto ") +
               b.gegen + QStringLiteral(" hat keinen USt-Schlüssel, und die Datei nennt keins.");
    // A VAT account taken from a key stays only where there is VAT.
    if (*b.ust == null && b.ustKontoErgaenzt) {
        // An account named by the file itself stays even without VAT. Clearing comes before the
        // rate step, which would otherwise fill in a rate for an account no longer there.
        b.ustKonto.clear();
        b.ustKontoErgaenzt = false;
    }
    if (!b.satz && !b.ustKonto.isEmpty()) {
        b.satz = satz;
        b.satzErgaenzt = true;
    }
    // A calculation kind from the file is kept as it is; only a blank one gets the kind derived
    // from the given amounts.
    if (b.rechenart.trimmed().isEmpty()) {
        b.rechenart = art;
        b.rechenartErgaenzt = true;
    }
    return {};
}
