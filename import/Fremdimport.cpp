/*
 * Resolves the assignments of an import order into target fields and source columns, then writes
 * one new row per source record inside a single transaction. ImportDurchführen does the checks and
 * owns the transaction, textLesen or datenbankLesen fetches the records, and Lauf::zeile converts
 * and stores each one through the shared target recordset. Abbruch carries a reason to stop up to
 * ImportDurchführen, which then leaves the transaction uncommitted and shows the reason. For the
 * journal, Lauf also numbers the rows, passes over locked months and completes the booking, and
 * the reposting runs before the commit.
 */
#include "import/Fremdimport.h"

#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Waehrung.h"
#include "core/Zeitraum.h"
#include "import/Fremdbuchung.h"
#include "posting/Reorganisation.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"
#include "platform/dao/DaoError.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

namespace {

using vb::Variant;

// One assignment resolved against both sides. An unset feld, a spalte of 0 or a quellIndex of -1
// marks a side that was not found; UngueltigeZuweisungen reports these before a run starts, so
// zeile writes through feld without testing it.
struct Zuweisung {
    QString ziel;
    QString quelle;
    int spalte = 0;  // text sources: 1-based position in the source field list, 0 when none
    dao::Field feld;
    int typ = dao::dbText;
    long groesse = 0;
    int quellIndex = -1;  // database sources
    int rolle = -1;       // journal targets: the field's part in the completion
};

// The journal fields the completion reads, as bits of what a row gave.
enum Rolle : int { RAusgang, RGegen, RUStKonto, RBrutto, RNetto, RUSt, RSatz, REA, RRechenart, RKuerzel, RAnzahl };
// Indexed by Rolle, so the names must stay in the order of the enum; a new role needs its entry at
// the same position in both.
const char* const rollenfelder[RAnzahl] = {"Ausgangskonto", "Gegenkonto", "UStKonto", "Brutto", "Netto",
                                           "UStBetrag",     "UStProzent", "EA",       "Rechenart", "UStKuerzel"};

// Ends the run: everything is rolled back and the text says why.
struct Abbruch {
    QString grund;
};

const QString nichtsImportiert = QStringLiteral("Der Import wurde abgebrochen, es wurden keine Daten importiert.");

bool gleich(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// Splits at the first equals sign, so a source name may contain one: "Konto = A=B" gives the
// target "Konto" and the source "A=B". Without a sign the source is empty.
void teilen(const QString& zuweisung, QString& ziel, QString& quelle) {
    const qsizetype p = zuweisung.indexOf(u'=');
    ziel = (p < 0 ? zuweisung : zuweisung.left(p)).trimmed();
    quelle = p < 0 ? QString() : zuweisung.mid(p + 1).trimmed();
}

// Of two source columns with the same name the first one wins.
int spalteSuchen(const QStringList& felder, const QString& name) {
    for (qsizetype i = 0; i < felder.size(); ++i)
        if (felder[i].compare(name, Qt::CaseInsensitive) == 0) return static_cast<int>(i) + 1;
    return 0;
}

// Keeps unresolved assignments in the list, because UngueltigeZuweisungen needs them to name what
// is missing. The field objects come from ziel, so a value set through them lands in the row ziel
// is adding.
std::vector<Zuweisung> zuweisungenLesen(const Fremdimportauftrag& a, const dao::Recordset& ziel) {
    std::vector<Zuweisung> liste;
    const dao::Felder zielfelder = ziel.Fields();
    for (const QString& text : a.zuweisungen) {
        Zuweisung z;
        teilen(text, z.ziel, z.quelle);
        if (zielfelder.Enthaelt(z.ziel)) {
            z.feld = zielfelder(z.ziel);
            z.typ = z.feld.Type();
            z.groesse = z.feld.Size();
        }
        // The role is set by field name whatever the target table is; its bits are read in the
        // journal path alone.
        for (int r = 0; r < RAnzahl; ++r)
            if (z.ziel.compare(QLatin1String(rollenfelder[r]), Qt::CaseInsensitive) == 0) z.rolle = r;
        if (a.art == Quellart::Text) {
            z.spalte = spalteSuchen(a.quellfelder, z.quelle);
        } else if (a.quelldaten.istOffen()) {
            const dao::Felder q = a.quelldaten.Fields();
            for (int i = 0; i < q.Count(); ++i)
                if (q(i).Name().compare(z.quelle, Qt::CaseInsensitive) == 0) {
                    z.quellIndex = i;
                    break;
                }
        }
        liste.push_back(z);
    }
    return liste;
}

// The value for a target field, nullopt when it stays unset (Null, an empty
// text, a type the import does not fill). Throws vb::Fehler when it does not
// convert.
std::optional<Variant> wertFuer(const Variant& wert, int typ, long groesse) {
    // Unset means that zeile does not touch the field, so a default written there before the
    // assignments stays in place.
    if (wert.istNull() || wert.istEmpty()) return std::nullopt;
    // A blank text for a number, date or yes/no field counts as no value; passed on, it would
    // reach a conversion that can fail and end the whole run.
    if (wert.istText() && typ != dao::dbText && typ != dao::dbMemo && wert.textWert().trimmed().isEmpty())
        return std::nullopt;
    switch (typ) {
    case dao::dbBoolean: return Variant(vb::CBool(wert));
    case dao::dbByte: {
        // The conversion yields a 16-bit number, so the byte range needs its own check: 255
        // passes, while 256 and -1 raise the overflow.
        const int16_t i = vb::CInt(wert);
        if (i < 0 || i > 255) throw vb::Fehler(vb::vbUeberlauf, QStringLiteral("Überlauf"));
        return Variant(i);
    }
    case dao::dbInteger: return Variant(vb::CInt(wert));
    case dao::dbLong: return Variant(vb::CLng(wert));
    case dao::dbCurrency: return Variant(vb::CCur(wert));
    case dao::dbSingle: return Variant(vb::CSng(wert));
    case dao::dbDouble: return Variant(vb::CDbl(wert));
    case dao::dbDate: {
        double tag = 0;
        if (wert.istText()) {
            if (!vb::TextAlsDatum(wert.textWert().trimmed(), tag))
                throw vb::Fehler(vb::vbTypenUnvertraeglich, QStringLiteral("Typen unverträglich"));
        } else {
            tag = vb::CDate(wert);
        }
        // Drops the time of day, since the whole part of a date value is the day: 45000.75 is
        // stored as 45000.
        return Variant::Datum(std::floor(tag));
    }
    case dao::dbText: {
        // Cut to the field size first and trimmed afterwards: with size 5, "  Konto" becomes "
        // Kon" and then "Kon". A size of 0 falls back to 255.
        const QString t = (wert.istText() ? wert.textWert() : vb::CStr(wert)).left(groesse > 0 ? groesse : 255).trimmed();
        if (t.isEmpty()) return std::nullopt;
        return Variant(t);
    }
    case dao::dbMemo: {
        // Memo text is neither cut nor trimmed, so a text of blanks is stored as it is, unlike in
        // a text field.
        const QString t = wert.istText() ? wert.textWert() : vb::CStr(wert);
        if (t.isEmpty()) return std::nullopt;
        return Variant(t);
    }
    default: return std::nullopt;
    }
}

QString textVon(const Variant& w) {
    // Also used to quote a bad value in a message, so a value without a text form gives an empty
    // text here instead of a second error.
    if (w.istNull() || w.istEmpty()) return {};
    return vb::alsText(w).value_or(QString());
}

// Rows the table refuses: they are skipped and counted.
bool zeileAbgelehnt(long nummer) {
    // Any other number is thrown on by zeile and ends the run, so adding one here turns an abort
    // into a silently skipped row.
    return nummer == 3022 || nummer == 3058 || nummer == 3314 || nummer == 3315 || nummer == 3163;
}

// Working state of one run. It keeps references to the order, the recordset and the assignments,
// so all three must outlive it. The members for currency, numbering, fields, locks and accounts
// are filled for the journal alone.
class Lauf {
public:
    Lauf(const Fremdimportauftrag& a, dao::Recordset& ziel, std::vector<Zuweisung>& z)
        : m_a(a), m_ziel(ziel), m_zuweisungen(z), m_journal(gleich(a.zieltabelle, "Journal")) {
        if (!m_journal) return;
        const MandantZustand& m = AktiverMandant();
        m_hw = m.Hauptwährung.trimmed();
        m_hwStellen = m.HauptwährungNachkomma;
        // The first free number is fetched once; from then on zeile counts up itself.
        m_lfd = vb::CLng(NaechsterSchluessel(2, false));
        const dao::Felder f = ziel.Fields();
        for (const char* n : {"Belegdatum", "Währung", "Währungsbetrag", "Rechenart", "Brutto", "Netto", "LfdNr",
                              "HistorieVorhanden", "Neubuchung", "Währungsstellen", "Währungseinheit", "Währungkurs",
                              "Ausgangskonto", "Gegenkonto", "UStKonto", "UStBetrag", "UStProzent", "EA", "UStKuerzel"}) {
            const QString name = QString::fromUtf8(n);
            // A field the table lacks is left out of the map; setzen then does nothing for it and
            // wert returns Null.
            if (f.Enthaelt(name)) m_jf[name] = f(name);
        }
        m_konten.Lesen(AktiverMandant().MandantDatenbank);
    }

    long bearbeitet = 0;
    long importiert = 0;
    // Journal rows passed over, for the closing message: how many, the first one's place.
    struct Ausgelassen {
        long anzahl = 0;
        QString erste;
        void zaehlen(const QString& ort) {
            if (anzahl++ == 0) erste = ort;
        }
    };
    Ausgelassen ohneDatum, gesperrt;

    // One source record: source(z) gives the raw value of an assignment.
    template <class Quelle>
    void zeile(const Quelle& quelle, const QString& ort) {
        // Counted before any check, so skipped rows are included, and after an error the count is
        // the number of the record that failed.
        ++bearbeitet;
        m_ziel.AddNew();
        if (m_journal) {
            // Defaults go in before the assignments, so that a currency, its decimals, unit or
            // rate given by the row replaces them.
            setzen("Währung", Variant(m_hw));
            setzen("Währungsstellen", Variant(m_hwStellen));
            setzen("Währungseinheit", Variant(1.0));
            setzen("Währungkurs", Variant(1.0));
        }
        bool gueltig = true;
        // Cleared for each record, otherwise a field the previous row gave would pass for one this
        // row gave. A row with Ausgangskonto and Brutto ends with bits 0 and 3 set, which is 9.
        m_gegeben = 0;
        for (Zuweisung& z : m_zuweisungen) {
            const Variant roh = quelle(z);
            std::optional<Variant> w;
            try {
                // The direction may be written as the mask names it.
                if (m_journal && z.rolle == REA && roh.istText())
                    if (const std::optional<bool> r = RichtungAusText(roh.textWert())) w = Variant(*r);
                // A direction text that RichtungAusText does not know still goes through the
                // ordinary conversion for the field's type.
                if (!w) w = wertFuer(roh, z.typ, z.groesse);
                if (w) {
                    z.feld.SetValue(*w);
                    if (z.rolle >= 0) m_gegeben |= 1u << z.rolle;
                }
            } catch (const vb::Fehler&) {
                // A journal row without a date is the row check's: not stored, counted.
                if (m_journal && z.ziel.compare(QStringLiteral("Belegdatum"), Qt::CaseInsensitive) == 0) {
                    // The test of gueltig counts a row once even when two assignments fill
                    // Belegdatum.
                    if (gueltig) ohneDatum.zaehlen(ort + QStringLiteral(" (\"") + textVon(roh) + QStringLiteral("\")"));
                    gueltig = false;
                    // The remaining assignments are still converted, so a bad value in another
                    // field of this row ends the run all the same.
                    continue;
                }
                throw Abbruch{ort + QStringLiteral(", Feld ") + z.ziel + QStringLiteral(": Der Wert \"") + textVon(roh) +
                              QStringLiteral("\" lässt sich nicht in den Feldtyp umwandeln.")};
            }
        }
        // Needs the assignments finished, because the completion reads the row's values back from
        // the target fields.
        if (m_journal && gueltig) gueltig = journalVervollstaendigen(ort);
        if (!gueltig) {
            // Discards the row begun by AddNew, so that the next record starts a fresh one.
            m_ziel.CancelUpdate();
            return;
        }
        try {
            m_ziel.Update();
        } catch (const dao::DaoError& e) {
            if (!zeileAbgelehnt(e.Nummer())) throw;
            m_ziel.CancelUpdate();
            return;
        }
        ++importiert;
        // Raised after a successful Update and not before, so skipped rows leave no gap: if 501 is
        // next and the second of three rows is refused, the stored rows get 501 and 502.
        if (m_journal) ++m_lfd;
    }

private:
    void setzen(const char* feld, const Variant& w) {
        auto it = m_jf.find(QString::fromUtf8(feld));
        if (it != m_jf.end()) it->second.SetValue(w);
    }
    Variant wert(const char* feld) {
        auto it = m_jf.find(QString::fromUtf8(feld));
        return it == m_jf.end() ? Variant::Null() : it->second.Value();
    }

    // Tells a value the row supplied from one that merely stands in the new record, such as a
    // default.
    bool gegeben(Rolle r) const { return (m_gegeben & (1u << r)) != 0; }
    std::optional<vb::Currency> betragVon(Rolle r) {
        if (!gegeben(r)) return std::nullopt;
        const Variant v = wert(rollenfelder[r]);
        if (v.istNull() || v.istEmpty()) return std::nullopt;
        return vb::CCur(v);
    }
    QString textVonRolle(Rolle r) { return gegeben(r) ? textVon(wert(rollenfelder[r])).trimmed() : QString(); }

    // Makes the row a whole booking, or ends the run naming the row.
    void buchungVervollstaendigen(const QString& ort) {
        // Collects what the row gave, has FremdbuchungVervollstaendigen fill the rest, and writes
        // the result back into the row being added. Fields the row left out stay empty or unset in
        // b, which is how the completion knows what to supply.
        Fremdbuchung b;
        b.ausgang = textVonRolle(RAusgang);
        b.gegen = textVonRolle(RGegen);
        b.ustKonto = textVonRolle(RUStKonto);
        b.rechenart = textVonRolle(RRechenart);
        b.brutto = betragVon(RBrutto);
        b.netto = betragVon(RNetto);
        b.ust = betragVon(RUSt);
        b.satz = betragVon(RSatz);
        if (gegeben(REA)) {
            const Variant ea = wert("EA");
            // Without a value ausgabe stays unset rather than false, since false would already
            // mean a receipt.
            if (!ea.istNull() && !ea.istEmpty()) b.ausgabe = vb::CBool(ea);
        }
        if (gegeben(RKuerzel)) {
            const Variant k = wert("UStKuerzel");
            if (!k.istNull() && !k.istEmpty()) b.kuerzel = vb::CInt(k);
        }
        const QString grund = FremdbuchungVervollstaendigen(b, m_konten);
        if (!grund.isEmpty()) throw Abbruch{ort + QStringLiteral(": ") + grund};
        // The dereferences here and below rely on the completion's contract: an empty reason means
        // that direction, gross, net and VAT are all set.
        setzen("EA", Variant(*b.ausgabe));
        setzen("Brutto", Variant(*b.brutto));
        setzen("Netto", Variant(*b.netto));
        setzen("UStBetrag", Variant(*b.ust));
        setzen("UStKonto", b.ustKonto.isEmpty() ? Variant::Null() : Variant(b.ustKonto));
        // Rate and Rechenart are written back just where the completion supplied them, so the
        // row's own values stay as assigned.
        if (b.satzErgaenzt) setzen("UStProzent", Variant(*b.satz));
        if (b.rechenartErgaenzt) setzen("Rechenart", Variant(b.rechenart));
    }

    bool monatGesperrt(double tag) {
        // The locks of a year are looked up when its first row appears and kept for the run, so
        // later rows of that year cost no further lookup. Months count from 1 and the array from
        // 0, so March is entry 2.
        const int jahr = vb::Year(tag);
        auto it = m_sperren.find(jahr);
        if (it == m_sperren.end()) it = m_sperren.emplace(jahr, MonatssperrenDesJahres(jahr)).first;
        return it->second[static_cast<size_t>(vb::Month(tag) - 1)];
    }

    bool journalVervollstaendigen(const QString& ort) {
        // Set after the assignments on purpose: a row that brings its own LfdNr, HistorieVorhanden
        // or Neubuchung has it overwritten.
        setzen("LfdNr", Variant(m_lfd));
        setzen("HistorieVorhanden", Variant(false));
        setzen("Neubuchung", Variant(false));
        const Variant datum = wert("Belegdatum");
        if (datum.istNull() || datum.istEmpty()) return false;
        // Comes before the completion, so an incomplete booking in a locked month is passed over
        // instead of ending the run.
        if (monatGesperrt(vb::CDate(datum))) {
            gesperrt.zaehlen(ort);
            return false;
        }
        buchungVervollstaendigen(ort);
        // Must follow the completion, since the amount is derived from Rechenart, Brutto and Netto
        // as completed. It is filled in for the main currency and where the row gave none; a row
        // in another currency keeps its amount unset.
        const Variant waehrung = wert("Währung");
        if (!waehrung.istNull() && textVon(waehrung).trimmed().compare(m_hw, Qt::CaseInsensitive) == 0 &&
            wert("Währungsbetrag").istNull())
            setzen("Währungsbetrag", Währungsbetrag(wert("Rechenart"), wert("Brutto"), wert("Netto")));
        return true;
    }

    const Fremdimportauftrag& m_a;
    dao::Recordset& m_ziel;
    std::vector<Zuweisung>& m_zuweisungen;
    bool m_journal;
    QString m_hw;
    int16_t m_hwStellen = 0;
    int32_t m_lfd = 1;
    std::map<QString, dao::Field> m_jf;
    std::map<int, std::array<bool, 12>> m_sperren;
    Kontenplan m_konten;
    uint32_t m_gegeben = 0;  // the Rolle bits of the fields the current row gave
};

// Feeds the records of the text source to lauf. The lambda returns false at the end of the file
// and throws on a read error, so a broken file cannot pass for a short one.
void textLesen(const Fremdimportauftrag& a, Textquelle& q, Lauf& lauf, const std::vector<Zuweisung>& zuweisungen) {
    QStringList felder;
    auto lesen = [&] {
        const Textquelle::Stand s = q.Naechster(felder);
        if (s == Textquelle::Stand::Fehler)
            throw Abbruch{QStringLiteral("Fehler beim Lesen der Textdatei: ") + q.Meldung()};
        return s == Textquelle::Stand::Satz;
    };
    // With field names the first record is the heading and is consumed here; a file without even
    // that has nothing to import.
    if (a.feldnamen && !lesen()) return;
    while (lesen()) {
        // Skipped before zeile is called, so empty lines do not show up in the count of processed
        // records.
        if (felder.size() == 1 && felder.front().isEmpty()) continue;  // an empty line is no record
        // A line short of an assigned field is cut off (a truncated file, a
        // lost separator): its booking would arrive half.
        for (const Zuweisung& z : zuweisungen)
            if (z.spalte > felder.size())
                throw Abbruch{QStringLiteral("Zeile ") + QString::number(q.Zeile()) + QStringLiteral(": Die Zeile hat nur ") +
                              QString::number(felder.size()) + QStringLiteral(" Felder, das Quellfeld \"") + z.quelle +
                              QStringLiteral("\" für ") + z.ziel + QStringLiteral(" ist Feld ") + QString::number(z.spalte) +
                              QStringLiteral(". Die Datei ist unvollständig oder ein Trennzeichen fehlt.")};
        lauf.zeile(
            [&](const Zuweisung& z) {
                return z.spalte >= 1 && z.spalte <= felder.size() ? Variant(felder[z.spalte - 1]) : Variant::Null();
            },
            QStringLiteral("Zeile ") + QString::number(q.Zeile()));
        if (a.fortschritt) a.fortschritt(lauf.bearbeitet, q.Prozent());
    }
}

void datenbankLesen(const Fremdimportauftrag& a, Lauf& lauf) {
    dao::Recordset rs = a.quelldaten;
    if (!rs.istOffen() || (rs.Bof() && rs.Eof())) return;
    // DAO gives the full RecordCount of such a recordset once its last record has been visited,
    // and the percentage needs the total.
    rs.MoveLast();
    const long gesamt = rs.RecordCount();
    if (gesamt < 1) return;
    rs.MoveFirst();
    while (!rs.Eof()) {
        // The place is built before zeile raises bearbeitet, hence the added 1.
        lauf.zeile([&](const Zuweisung& z) { return z.quellIndex >= 0 ? rs.Wert(z.quellIndex) : Variant::Null(); },
                   QStringLiteral("Datensatz ") + QString::number(lauf.bearbeitet + 1));
        rs.MoveNext();
        // Integer division of the remainder rounds the percentage up: after 1 of 3 records, 2 *
        // 100 / 3 is 66, which shows 34, and the last record gives 100.
        if (a.fortschritt)
            a.fortschritt(lauf.bearbeitet, static_cast<int>(100 - ((gesamt - lauf.bearbeitet) * 100 / gesamt)));
    }
}

// Why journal rows were passed over, so that the user finds them in the file.
QString ausgelassenText(const Lauf& lauf) {
    QString t;
    if (lauf.ohneDatum.anzahl > 0)
        t += QStringLiteral("\rOhne gültiges Belegdatum nicht übernommen: ") + QString::number(lauf.ohneDatum.anzahl) +
             QStringLiteral(", zuerst ") + lauf.ohneDatum.erste;
    if (lauf.gesperrt.anzahl > 0)
        t += QStringLiteral("\rIm gesperrten Monat nicht übernommen: ") + QString::number(lauf.gesperrt.anzahl) +
             QStringLiteral(", zuerst ") + lauf.gesperrt.erste;
    // The extra line break sets the reasons off from the counts by a blank line; with nothing
    // passed over the closing message gets no addition.
    return t.isEmpty() ? t : u'\r' + t;
}

// Works on a copy of the result and returns it, so a caller must return that value; the record
// count gathered so far is kept in it.
Fremdimportergebnis abbrechen(Fremdimportergebnis e, const QString& grund) {
    e.festgeschrieben = false;
    e.meldung = nichtsImportiert + QStringLiteral("\r\r") + grund;
    Meldung(e.meldung, knopf::vbOKOnly + knopf::vbExclamation);
    return e;
}

}  // namespace

QStringList UngueltigeZuweisungen(const Fremdimportauftrag& auftrag, const dao::Recordset& ziel) {
    QStringList fehlend;
    for (const Zuweisung& z : zuweisungenLesen(auftrag, ziel)) {
        const bool quelleDa = auftrag.art == Quellart::Text ? z.spalte > 0 : z.quellIndex >= 0;
        if (!z.feld.istGesetzt() || !quelleDa) fehlend << z.ziel + QStringLiteral(" = ") + z.quelle;
    }
    return fehlend;
}

// Refusals come first and leave the data untouched. After them the import, the check for a changed
// file, the reposting and the commit run in this order, and the result is reported once the
// transaction is over.
Fremdimportergebnis ImportDurchführen(const Fremdimportauftrag& a) {
    Fremdimportergebnis e;
    MandantZustand& m = AktiverMandant();
    if (m.Direktverbindung) {
        e.meldung = QStringLiteral("Bei eingeschalteter Direktverbindung zu Morbek ist der Import von Fremddaten nicht "
                                   "möglich!");
        Meldung(e.meldung, knopf::vbOKOnly);
        return e;
    }
    const bool journal = gleich(a.zieltabelle, "Journal");
    dao::Database& db = m.MandantDatenbank;
    dao::Recordset ziel;
    try {
        ziel = db.OpenRecordset(a.zieltabelle, dao::dbOpenTable);
    } catch (const vb::Fehler& f) {
        e.meldung = QStringLiteral("Die Zieltabelle kann nicht geöffnet werden!\r\rNr: ") + QString::number(f.Nummer()) +
                    QStringLiteral("\rBeschreibung: ") + f.Beschreibung();
        Meldung(e.meldung, knopf::vbOKOnly);
        return e;
    }
    // A file that cannot be read has no fields: say so, not that every field is missing.
    Textquelle text;
    if (a.art == Quellart::Text && !text.Oeffnen(a.pfad, a.text))
        return abbrechen(e, QStringLiteral("Fehler beim Lesen der Textdatei: ") + text.Meldung());
    // The assignments name columns of the field list the window read: a file
    // changed since, or a separator typed but not chosen, would shift them.
    if (a.art == Quellart::Text && !a.quellfelder.isEmpty()) {
        // Reading the field list consumes the first record, so the source is reset before the run
        // reads it again.
        const QStringList jetzt = TextquelleFelder(text, a.feldnamen);
        text.Zuruecksetzen();
        if (jetzt != a.quellfelder)
            return abbrechen(e, QStringLiteral("Die Felder der Importdatei passen nicht mehr zur Liste der Quellfelder "
                                               "(die Datei oder das Feldtrennzeichen wurde geändert). Bitte wählen Sie die "
                                               "Datei erneut aus."));
    }
    const QStringList ungueltig = UngueltigeZuweisungen(a, ziel);
    if (!ungueltig.isEmpty()) {
        e.meldung = QStringLiteral("Die folgenden Zuweisungen können nicht ausgeführt werden, weil das Zielfeld in der "
                                   "Zieltabelle oder das Quellfeld in der Importdatei fehlt:\r\r") +
                    ungueltig.join(u'\r') + QStringLiteral("\r\rBitte korrigieren Sie die Zuweisungen!");
        Meldung(e.meldung, knopf::vbOKOnly + knopf::vbExclamation);
        return e;
    }
    // The reposting that follows a journal import needs the client to itself.
    if (journal && ReorganisationVerweigert()) return e;

    // Resolved afresh as a modifiable list, because zeile sets the target values through the field
    // objects held in it.
    std::vector<Zuweisung> zuweisungen = zuweisungenLesen(a, ziel);
    Sanduhr(true);
    Hilfetext(QStringLiteral("Bitte warten! Import wird durchgeführt..."));
    Reorganisationsbericht bericht;
    QString grund, ausgelassen;
    try {
        // Festschreiben is the one way to keep the rows: an exception on the way leaves this block
        // without it. Lauf is created inside, so its first number is fetched within the
        // transaction.
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        Lauf lauf(a, ziel, zuweisungen);
        try {
            if (a.art == Quellart::Text) textLesen(a, text, lauf, zuweisungen);
            else datenbankLesen(a, lauf);
            // Checked after the last record and before the commit. A database source leaves text
            // unopened, and an unopened source reports itself as unchanged.
            if (!text.Unveraendert()) throw Abbruch{QStringLiteral("Die Importdatei wurde während des Imports geändert.")};
            e.bearbeitet = lauf.bearbeitet;
            e.importiert = lauf.importiert;
            ausgelassen = ausgelassenText(lauf);
            // Runs inside the same transaction, so that a failed reposting takes the imported rows
            // back with it. Without a stored row there is nothing to repost.
            if (journal && lauf.importiert > 0) {
                bericht = BuchungsreorganisationStill(true);
                e.reorganisiert = true;
            }
            t.Festschreiben();
            e.festgeschrieben = true;
        } catch (const Abbruch& ab) {
            // Caught inside the scope of lauf, while its count can still be read; the outer
            // handler covers errors raised before lauf exists.
            grund = ab.grund;
            e.bearbeitet = lauf.bearbeitet;
        } catch (const vb::Fehler& f) {
            grund = QStringLiteral("Datensatz ") + QString::number(lauf.bearbeitet) + QStringLiteral(":\rNr: ") +
                    QString::number(f.Nummer()) + QStringLiteral("\rBeschreibung: ") + f.Beschreibung();
            e.bearbeitet = lauf.bearbeitet;
        }
    } catch (const vb::Fehler& f) {
        grund = QStringLiteral("Nr: ") + QString::number(f.Nummer()) + QStringLiteral("\rBeschreibung: ") + f.Beschreibung();
    }
    ziel.Close();
    Sanduhr(false);
    if (!e.festgeschrieben) {
        // Rows counted during the run were not kept, so the result must not report them.
        e.importiert = 0;
        e.reorganisiert = false;
        return abbrechen(e, grund);
    }
    // Shown after the commit and with the hourglass gone, so no transaction stays open while the
    // user reads.
    if (e.reorganisiert) ReorganisationsberichtMelden(bericht);
    e.meldung = QStringLiteral("Bearbeitete Datensätze: ") + QString::number(e.bearbeitet) +
                QStringLiteral("\rImportierte Datensätze: ") + QString::number(e.importiert) + ausgelassen;
    Meldung(e.meldung, knopf::vbOKOnly);
    return e;
}
