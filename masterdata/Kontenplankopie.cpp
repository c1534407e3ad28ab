/*
 * Reads charts of accounts from a separate database and copies accounts from them into the active
 * client. Planliste opens the database and hands it to the caller, who passes it on with a plan
 * name to Listen for display or to Kopieren for the import. Both build their query through
 * Abfrage, so the same search text selects the same accounts. Kopieren returns its counts in an
 * Ergebnis, from which Meldetext makes the closing message.
 */
#include "masterdata/Kontenplankopie.h"

#include <QFileInfo>

#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"
#include "posting/Rohsql.h"

namespace kontenplan {

namespace {

// Quotes are doubled so that the text stays one SQL literal: O'Neil becomes 'O''Neil'.
QString literal(const QString& wert) {
    QString w = wert;
    w.replace(u'\'', QStringLiteral("''"));
    return u'\'' + w + u'\'';
}

// Text that passes goes into the SQL without quotes, so only the digits 0 to 9 count and an empty
// text fails.
bool nurZiffern(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// An empty side leaves the range open, and parts after a second hyphen are ignored: "1000-1999"
// sets both bounds, "-1999" only the upper one.
QString bereich(const QString& text) {
    const QStringList teile = text.split(u'-');
    const QString von = teile.value(0).trimmed(), bis = teile.value(1).trimmed();
    auto alsText = [&]() -> QString {
        if (von.isEmpty()) return QStringLiteral("KontoNr <= ") + literal(bis);
        if (bis.isEmpty()) return QStringLiteral("KontoNr >= ") + literal(von);
        return QStringLiteral("KontoNr BETWEEN ") + literal(von) + QStringLiteral(" AND ") + literal(bis);
    };
    if (von.isEmpty() && bis.isEmpty()) return alsText();
    if ((!von.isEmpty() && !nurZiffern(von)) || (!bis.isEmpty() && !nurZiffern(bis))) return alsText();
    // Numbers of digits only compare as numbers, all others as text.
    QString zahl;
    if (von.isEmpty())
        zahl = QStringLiteral("Val(KontoNr) <= ") + bis;
    else if (bis.isEmpty())
        zahl = QStringLiteral("Val(KontoNr) >= ") + von;
    else
        zahl = QStringLiteral("Val(KontoNr) BETWEEN ") + von + QStringLiteral(" AND ") + bis;
    // As text, 10000 would fall between 1000 and 1999; as a number it does not. Val would cut 12A
    // down to 12, so account numbers with other characters are compared as text in the second
    // branch.
    return QStringLiteral("((KontoNr NOT LIKE '*[!0-9]*' AND ") + zahl + QStringLiteral(") OR (KontoNr LIKE '*[!0-9]*' AND ") +
           alsText() + QStringLiteral("))");
}

}  // namespace

QString Dateiname() { return Programmverzeichnis + QStringLiteral("KontenTaldrin.MDB"); }

// Opened shared and read-only, since the plans serve only as a source.
dao::Database Oeffnen(const QString& pfad) { return rohsql::Arbeitsbereich().OpenDatabase(pfad, false, true); }

QStringList Plaene(const dao::Database& db) {
    QStringList namen;
    const dao::Tabellendefinitionen t = db.TableDefs();
    for (int i = 0; i < t.Count(); ++i) {
        const dao::TableDef d = t(i);
        if (d.Attributes() & dao::dbSystemObject) continue;
        if (d.Name().startsWith(QStringLiteral("MSys"), Qt::CaseInsensitive)) continue;
        namen << d.Name();
    }
    return namen;
}

// An empty list means that the file does not exist, a lone error text that it could not be read.
// Otherwise the first entry is no plan, and the plan names start at index 1.
QStringList Planliste(const QString& pfad, dao::Database& db) {
    if (!QFileInfo::exists(pfad)) return {};
    try {
        db = Oeffnen(pfad);
        return QStringList{QStringLiteral("Kein Kontenplan gewählt")} + Plaene(db);
    } catch (const vb::Fehler&) {
        return {QStringLiteral("Fehler beim Lesen der Kontenpläne")};
    }
}

// A hyphen anywhere makes the whole text a range. Otherwise each word is searched for in the three
// joined columns, so it may match the number, the name or the long text.
QString Suchbedingung(const QString& suchtext) {
    if (suchtext.isEmpty()) return {};
    if (suchtext.contains(u'-')) return bereich(suchtext);
    QString bedingung, verbinder;
    for (const QString& roh : suchtext.split(u' ')) {
        const QString wort = roh.trimmed();
        const QString gross = wort.toUpper();
        if (gross == QStringLiteral("AND") || gross == QStringLiteral("UND")) {
            verbinder = QStringLiteral(" AND ");
            continue;
        }
        if (gross == QStringLiteral("OR") || gross == QStringLiteral("ODER")) {
            verbinder = QStringLiteral(" OR ");
            continue;
        }
        // An operator before the first word has nothing to link and is dropped; of two in a row
        // the last one counts.
        if (!bedingung.isEmpty()) bedingung += verbinder;
        QString muster = wort;
        muster.replace(u'\'', QStringLiteral("''"));
        // Each step puts the condition so far in brackets, so words combine from left to right: "a
        // OR b AND c" means (a OR b) AND c, against SQL's own precedence.
        bedingung = u'(' + bedingung + QStringLiteral("(KontoNr & Bezeichnung & Auswertungstext) LIKE '*") + muster +
                    QStringLiteral("*' )");
        // An OR holds for one link only; without a new operator the next word is joined by AND.
        verbinder = QStringLiteral(" AND ");
    }
    return bedingung;
}

QString Abfrage(const QString& plan, const QString& suchtext, const QString& spalten) {
    QString name = plan;
    // A closing bracket would end the bracketed table name early.
    name.remove(u']');
    QString sql = QStringLiteral("SELECT ") + spalten + QStringLiteral(" FROM [") + name + u']';
    const QString b = Suchbedingung(suchtext);
    if (!b.isEmpty()) sql += QStringLiteral(" WHERE ") + b;
    return sql + QStringLiteral(" ORDER BY KontoNr");
}

void Listen(const dao::Database& db, const QString& plan, const QString& suchtext, ui::TabellenArray& konten) {
    // Emptied first, so that no rows of an earlier plan remain when the query fails or finds
    // nothing.
    konten.ReDim(0, -1, 0, 3);
    dao::Database d = db;
    dao::Recordset rs = d.OpenRecordset(
        Abfrage(plan, suchtext, QStringLiteral("KontoNr, Bezeichnung, Auswertungstext, Kontoart")),
        dao::dbOpenSnapshot, dao::dbReadOnly);
    std::vector<std::array<vb::Variant, 4>> zeilen;
    for (; !rs.Eof(); rs.MoveNext())
        zeilen.push_back({rs.Wert(0), rs.Wert(1), rs.Wert(2), rs.Wert(3)});
    rs.Close();
    if (zeilen.empty()) return;
    konten.ReDim(0, long(zeilen.size()) - 1, 0, 3);
    for (size_t z = 0; z < zeilen.size(); ++z)
        for (int s = 0; s < 4; ++s) konten.SetValue(long(z), s, zeilen[z][size_t(s)]);
}

Ergebnis Kopieren(const dao::Database& db, const QString& plan, const QString& suchtext, bool ersetzen) {
    Ergebnis e;
    // Only replacing needs the user right, adding does not. The refusal comes back in verweigert
    // before anything is opened or written.
    if (ersetzen && !BenutzerrechtPruefen(49)) {
        e.verweigert = true;
        return e;
    }
    MandantZustand& m = AktiverMandant();
    dao::Recordset& konten = m.KontenRecordset;
    dao::Database d = db;
    dao::Recordset rs = d.OpenRecordset(Abfrage(plan, suchtext, QStringLiteral("*")), dao::dbOpenSnapshot, dao::dbReadOnly);
    const dao::Felder quelle = rs.Fields();
    const dao::Felder ziel = konten.Fields();
    // One transaction for speed only: a refused account is counted and the
    // others are written all the same.
    rohsql::Transaktion t(rohsql::Arbeitsbereich());
    for (; !rs.Eof(); rs.MoveNext()) {
        const vb::Variant nr = rs.Wert(QStringLiteral("KontoNr"));
        try {
            // Seek searches the current index, so KontenRecordset must already have one that leads
            // with KontoNr. It also moves the position of this shared recordset.
            konten.Seek("=", std::vector<vb::Variant>{nr});
            if (!konten.NoMatch() && !ersetzen) {
                ++e.nichtErsetzt;
                continue;
            }
            if (konten.NoMatch())
                konten.AddNew();
            else
                konten.Edit();
        } catch (const vb::Fehler&) {
            ++e.fehler;
            continue;
        }
        // Columns are matched by name, so their order and number may differ. When an account is
        // replaced, fields that the plan lacks keep their values.
        for (int i = 0; i < quelle.Count(); ++i) {
            const QString name = quelle(i).Name();
            if (!ziel.Enthaelt(name)) continue;
            try {
                konten.SetzeWert(name, quelle(i).Value());
            } catch (const vb::Fehler&) {
                // a value the column refuses is left out
            }
        }
        try {
            konten.Update();
            ++e.importiert;
        } catch (const vb::Fehler&) {
            try {
                // Drops the pending record, so that the next account does not start with an edit
                // still open.
                konten.CancelUpdate();
            } catch (const vb::Fehler&) {
            }
            ++e.fehler;
        }
    }
    rs.Close();
    t.Festschreiben();
    // Follows the commit and is skipped when no account was written.
    if (e.importiert > 0) {
        m.KontenwerteGeprueftVon = -1;
        m.KontenwerteGeprueftBis = -1;
        KontenwerteErgaenzen(m.AktuellesBuchungsjahr);
    }
    return e;
}

// Apart from the imported accounts, a count of zero gets no line. verweigert is not looked at, so
// the caller has to test it first.
QString Meldetext(const Ergebnis& e) {
    const QString CR(QChar(13));
    QString t = QStringLiteral("Importierte Konten: ") + QString::number(e.importiert);
    if (e.fehler > 0) t += CR + QStringLiteral("Wegen Fehler nicht importiert: ") + QString::number(e.fehler);
    if (e.nichtErsetzt > 0) t += CR + QStringLiteral("Vorhandene Konten, nicht ersetzt: ") + QString::number(e.nichtErsetzt);
    const char* hinweis[] = {
        "Hinweis! Die mitgelieferten Kontenpläne sind in erster Linie als eine Art Grundgerüst",
        "und Eingabehilfe zu verstehen. Die Konteneigenschaften sind nicht alle komplett",
        "vorhanden und sollten von Ihnen je nach Bedarf ergänzt werden. Nicht benötigte",
        "Konten sollten gelöscht werden. Teilweise sind die Bezeichnungen abgeschnitten,",
        "den kompletten Text zeigt dieses Fenster in der Spalte Auswertungstext; übernehmen",
        "Sie ihn bei Bedarf in die Bezeichnung des Kontos in den Kontendaten.",
        "",
        "Wir bringen von Zeit zu Zeit aktualisierte Kontenpläne heraus, die über das Release-",
        "Update kostenlos heruntergeladen werden können. Im Zweifel befragen Sie bitte Ihren",
        "Steuerberater nach den von Ihnen zu verwendenden Konten/Kennziffern etc.."};
    t += CR + CR;
    for (size_t i = 0; i < std::size(hinweis); ++i) t += (i ? CR : QString()) + QString::fromUtf8(hinweis[i]);
    return t;
}

}  // namespace kontenplan
