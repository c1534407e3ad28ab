/*
 * Turns a list code into the description the list window works from: caption, base statement,
 * sort, key, saved-search table, print name and locking. Daten first writes the defaults shared by
 * the kinds, then the switch sets what the kind needs, largely through the helpers above it, and
 * the toolbar file name is derived last from the caption. Booking year, locking mode and kind of
 * connection come from the active client, so that client must be set before the call. A second
 * call on the same object writes over the earlier description without clearing it first.
 */
#include "lists/Listenarten.h"

#include "core/Mandant.h"
#include "posting/JournalSql.h"
#include "posting/KontenSql.h"

namespace {

// The year goes in as a plain number: 2024 gives (Kontenwerte.Buchungsjahr = 2024). The brackets
// keep it one term when further conditions are joined to it.
QString jahresbedingung(int16_t jahr) {
    return QStringLiteral("(Kontenwerte.Buchungsjahr = ") + QString::number(jahr) + u')';
}

// 401, 706 and 912 read the accounts with their values of the year.
void kontenliste(Listenbeschreibung& l, int16_t jahr) {
    l.Grundabfrage = KontensaldenSql(false);
    // The year is fixed in the text here, so a later change of Listenjahr alone does not reach
    // this condition.
    l.Grundbedingung = jahresbedingung(jahr);
    l.Sortierfeld = QStringLiteral("Konten.KontoNr");
    l.Schluesselfeld = QStringLiteral("Konten.KontoNr");
    l.Filtervorlagentabelle = QStringLiteral("Konten");
}

// A null druckname leaves Druckname as it was, as for budget and invoices. The name also ends up
// in the toolbar file name, so a changed caption needs a file of the new name.
void namen(Listenbeschreibung& l, const char* name, const char* symbol, const char* druckname) {
    l.Listenname = QString::fromUtf8(name);
    l.Listensymbol = QString::fromUtf8(symbol);
    if (druckname) l.Druckname = QString::fromUtf8(druckname);
}

// A null pointer or a suchliste of 0 means that the field is left alone, not that it is emptied.
// Sammelbeleg passes no sort and 0, so Sortierfeld and Suchlistenart keep what they held before.
void stammliste(Listenbeschreibung& l, const char* abfrage, const char* sortierung, const char* schluessel,
                const char* vorlagen, const char* schnellsuche, int16_t suchliste) {
    l.Grundabfrage = QString::fromUtf8(abfrage);
    if (sortierung) l.Sortierfeld = QString::fromUtf8(sortierung);
    if (schluessel) l.Schluesselfeld = QString::fromUtf8(schluessel);
    if (vorlagen) l.Filtervorlagentabelle = QString::fromUtf8(vorlagen);
    if (schnellsuche) l.Schnellsuchfeld = QString::fromUtf8(schnellsuche);
    if (suchliste) l.Suchlistenart = suchliste;
}

}  // namespace

void Listenbeschreibung::Daten(const int16_t& Nummer) {
    const MandantZustand& m = AktiverMandant();
    Listenart = Nummer;
    Sortierrichtung = QStringLiteral("ASC");
    // Read-only is the starting point. The renumbering and the invoice list, which change data,
    // replace it below with the client's Satzsperre.
    Sperrmodus = 4;
    Hinweistext = QStringLiteral("Blättern in den vorhandenen Daten");
    Listenjahr = m.AktuellesBuchungsjahr;

    using namespace listenart;
    switch (Nummer) {
    case Kontenplan:
    case Summensaldenliste:
        if (Nummer == Kontenplan) namen(*this, "Konten-Liste", "ListeKonten", "Konto");
        else namen(*this, "Summen- u. Saldenliste", "SuSa", "SuSa");
        kontenliste(*this, m.AktuellesBuchungsjahr);
        Schnellsuchfeld = QStringLiteral("Bezeichnung");
        Suchlistenart = 401;
        break;
    case Vorlagenliste:
        namen(*this, "Vorlagen-Liste", "ListeVorlagen", "Vorl");
        stammliste(*this, "SELECT * FROM Buchungsvorlagen", "Nr", "Nr", "Buchungsvorlagen", "Buchungstext", 3);
        break;
    case Journalliste:
    case Hochzaehlautomatik:
        namen(*this, "Journal-Liste", "Journal", "Journal");
        if (m.Direktverbindung) Listenname += QStringLiteral("Morbek");
        Grundabfrage = JournalSql(2, QString(), false);
        // An account list described earlier on this object leaves its condition on Kontenwerte
        // behind, which must not reach the journal statement.
        Grundbedingung.clear();
        Filtervorlagentabelle = QStringLiteral("Journal");
        Schnellsuchfeld = QStringLiteral("BuchungText");
        // With a direct connection LfdNr is qualified by its table, and rows that share a LfdNr
        // follow each other by LfdZeile.
        Journalsortierung = m.Direktverbindung
                                ? QStringLiteral("Belegdatum ASC, Belegnummer ASC, Journal.LfdNr ASC, Splittbuchungen.LfdZeile ASC")
                                : QStringLiteral("Belegdatum ASC, Belegnummer ASC, LfdNr ASC");
        ErweiterteSortierfolge = Journalsortierung;
        Gruppierung.clear();
        Sortiersperre = false;
        Wertbegrenzer = QStringLiteral("'");
        if (Nummer == Hochzaehlautomatik) {
            // the renumbering writes voucher numbers
            Listenname = QStringLiteral("Hochzählautomatik");
            // Copies the caption just set, so the order of these two lines matters. Druckname
            // stays Journal.
            Listensymbol = Listenname;
            Sperrmodus = m.Satzsperre;
        }
        break;
    case Budget:
        namen(*this, "Budget", "Budget", nullptr);
        Filtervorlagentabelle = QStringLiteral("Konten");
        break;
    case Dauerbuchungen:
        namen(*this, "Dauerbuchungen", "Dauerbuchungen", "BuchungsKontrolle");
        break;
    case Sammelbeleg:
        namen(*this, "Sammelbeleg", "Sammelbeleg", "Sammel");
        stammliste(*this, "SELECT * FROM Sammelbeleg", nullptr, "Gegenkonto", "Sammelbeleg", "Bezeichnung", 0);
        break;
    case Prognose:
        namen(*this, "Prognose", "Prognose", "Prognos");
        kontenliste(*this, m.AktuellesBuchungsjahr);
        break;
    case Kundenliste:
        namen(*this, "Kunden-Liste", "ListeKunden", "Kd");
        stammliste(*this, "SELECT * FROM Kunden", "Nr", "Nr", "Kunden", "Suchname", 2001);
        break;
    case Artikelliste:
        namen(*this, "Artikel-Liste", "ListeArtikel", "Art");
        stammliste(*this, "SELECT * FROM Artikel", "Nr", "Nr", "Artikel", "Suchname", 2002);
        break;
    case Rechnungsliste:
        namen(*this, "Rechnungs-Liste", "ListeRechnung", nullptr);
        stammliste(*this, "SELECT * FROM Vorgang", "RgNrText", "RgNr", "Vorgang", "RgNrText", 2003);
        Gruppierung.clear();
        Sortiersperre = false;
        Sperrmodus = m.Satzsperre;  // marked invoices can be deleted from the list
        break;
    case Kassenbericht:
        namen(*this, "Kassenbericht", "Kassenbericht", "KasBe");
        stammliste(*this, "SELECT * FROM Vorgang", "RgNrText", nullptr, "Vorgang", nullptr, 0);
        Gruppierung.clear();
        Sortiersperre = false;
        break;
    case Buchungshistorie:
        namen(*this, "JournalHistorie", "Historie", "HistorieJahresliste");
        stammliste(*this, "SELECT * FROM JournalHistorie", "LfdNr ASC, LfdNrHistorie", nullptr, nullptr,
                   "Buchungstext", 0);
        Sortiersperre = true;  // the history keeps its order
        break;
    default:
        break;
    }
    // Has to follow the switch, which sets the caption: 401 gives MenuKonten-Liste.cb2. An unknown
    // code uses the caption the object already had.
    Symbolleistendatei = QStringLiteral("Menu") + Listenname + QStringLiteral(".cb2");
}
