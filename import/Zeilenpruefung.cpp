/*
 * Decides whether a row of the imported statement can be posted and names the first fault found.
 * Pruefen and KontoBekannt both call aktualisieren first, which keeps the set of account keys and
 * the bounds of the booking year in memory and reads them again after a change. Three values
 * decide whether that copy is current: the database in m_kern, the connection's own change count
 * and the data version. Vergessen drops the first of them and so forces a new read.
 */
#include "import/Zeilenpruefung.h"

#include <sqlite3.h>

#include "platform/dao/Dao.h"
#include "platform/dao/Dateistand.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Abfrage.h"
#include "posting/Zeitbezug.h"

namespace {

// Stored numbers and looked-up numbers must pass through this same key, or the set would miss
// accounts that differ in case or outer blanks.
QString kontoSchluessel(const QString& nr) { return vb::TextSchluessel(nr.trimmed()); }

QString zellText(const ui::TabellenArray& t, long z, long s) {
    const vb::Variant* v = t.Zelle(z, s);
    if (!v || v->istNull() || v->istEmpty()) return {};
    return vb::alsText(*v).value_or(QString());
}

}  // namespace

Zeilenpruefung::Zeilenpruefung() = default;
Zeilenpruefung::~Zeilenpruefung() = default;

void Zeilenpruefung::Vergessen() {
    // Without m_kern neither shortcut in aktualisieren applies, so the next check reads again. The
    // old accounts stay in memory until then.
    m_kern = nullptr;
    m_gefragt.invalidate();
}

void Zeilenpruefung::aktualisieren() {
    dao::Database& db = BuchungsDatenbank();
    if (!db.istOffen()) {
        m_konten.clear();
        // Forgetting the database makes a reopened one count as new, even if no change was
        // counted.
        m_kern = nullptr;
        m_ende = -1;
        return;
    }
    // The own connection's writes and other connections' commits: either
    // may have added or removed an account or changed the booking year.
    // Asking for other commits starts a read on the file (locks, a stat):
    // a repaint of many rows asks once, as the answer holds for a moment.
    const int64_t aenderungen = sqlite3_total_changes64(db.sqliteHandle());
    // The short way for repaints: same database, no own write, and the last question less than
    // AnderePruefungMs ago. An own write changes the count and gets past this at once.
    if (m_kern == db.kern() && aenderungen == m_aenderungen && m_datenversion >= 0 && m_gefragt.isValid() &&
        m_gefragt.elapsed() < AnderePruefungMs)
        return;
    // Taken before the accounts are read: a commit that arrives during the read gives another
    // version at the next question, and the accounts are read again.
    const int64_t version = dao::Datenversion(db);
    m_gefragt.start();
    if (m_kern == db.kern() && version == m_datenversion && aenderungen == m_aenderungen && version >= 0) return;
    m_konten.clear();
    try {
        dao::Anweisung a(db, "SELECT KontoNr FROM " + db.schemaName().toUtf8() + ".Konten");
        while (a.Schritt()) {
            const vb::Variant v = a.Spalte(0);
            if (!v.istNull()) m_konten.insert(kontoSchluessel(vb::alsText(v).value_or(QString())));
        }
    } catch (...) {
    }
    try {
        BuchungsjahrGrenzen(m_beginn, m_ende);
    } catch (...) {
        // An empty year: any day is either below 0 or at least m_ende + 1 = 0, so Pruefen rejects
        // all dates while the bounds are unknown.
        m_beginn = 0;
        m_ende = -1;
    }
    ++m_lesungen;
    m_kern = db.kern();
    m_datenversion = version;
    m_aenderungen = sqlite3_total_changes64(db.sqliteHandle());
}

bool Zeilenpruefung::KontoBekannt(const QString& kontoNr) {
    aktualisieren();
    const QString k = kontoNr.trimmed();
    return !k.isEmpty() && m_konten.contains(kontoSchluessel(k));
}

// The order of the tests decides which fault is reported, since the first one returns. The
// "already imported" mark comes last and therefore shows up on rows that are otherwise free of
// faults.
Zeilenbefund Zeilenpruefung::Pruefen(const KontoauszugZustand& z, long zeile) {
    aktualisieren();
    const ui::TabellenArray& t = z.Importtabelle;
    // The reader's mark first: it names the file line, which a date or
    // account fault of the same row would hide.
    const Zeilenangaben* a = z.Angaben(zeile);
    if (a && !a->fehler.isEmpty()) return {Zeilenfehler::Lesefehler, a->fehler};
    const vb::Variant* datum = t.Zelle(zeile, SpalteDatum);
    std::optional<double> tag;
    if (datum && !datum->istNull() && !datum->istEmpty()) {
        // A real date is taken as it is; anything else must be readable as a date in its text
        // form.
        if (datum->istDatum())
            tag = vb::alsDatum(*datum);
        else if (double d; vb::TextAlsDatum(zellText(t, zeile, SpalteDatum).trimmed(), d))
            tag = d;
    }
    if (!tag) return {Zeilenfehler::Datum, QStringLiteral("Das Datum fehlt oder ist ungültig")};
    // The bound is the start of the following day, so a time on the last day still belongs to the
    // year: with m_ende = 45657, 45657.75 passes and 45658 does not.
    if (*tag < m_beginn || *tag >= m_ende + 1)
        return {Zeilenfehler::Datum, QStringLiteral("Das Datum liegt außerhalb des Buchungsjahres")};
    const QString gegen = zellText(t, zeile, SpalteGegKto).trimmed();
    if (gegen.isEmpty()) return {Zeilenfehler::Konto, QStringLiteral("Das Gegenkonto fehlt")};
    if (!m_konten.contains(kontoSchluessel(gegen)))
        return {Zeilenfehler::Konto, QStringLiteral("Das Gegenkonto %1 ist nicht vorhanden").arg(gegen)};
    const QString ust = zellText(t, zeile, SpalteUStKto).trimmed();
    // The VAT account is optional: empty is accepted, but one that is given must exist.
    if (!ust.isEmpty() && !m_konten.contains(kontoSchluessel(ust)))
        return {Zeilenfehler::Konto, QStringLiteral("Das Umsatzsteuerkonto %1 ist nicht vorhanden").arg(ust)};
    // Tests for text and not for the amount, so "0,00" counts as filled.
    if (!zellText(t, zeile, SpalteSoll).trimmed().isEmpty() && !zellText(t, zeile, SpalteHaben).trimmed().isEmpty())
        return {Zeilenfehler::Betraege, QStringLiteral("Soll- und Habenbetrag sind beide gefüllt")};
    if (a && a->importiert) return {Zeilenfehler::Importiert, QStringLiteral("Die Zeile wurde bereits importiert")};
    return {};
}
