/*
 * Counts voucher numbers up in ten cycles kept as one settings text per booking year. Changes go
 * through unterSperre, which takes the write lock, reads the list afresh, lets a step alter it,
 * stores it if the step asks for that, and commits. The committed list becomes this station's copy
 * in Belegkreislaeufe and geladen. Saving finds the station's own edits by comparing these two, so
 * a load has to come before the edits. Loading and proposing read without that lock.
 */
#include "posting/Belegnummernkreise.h"

#include <QStringList>
#include <functional>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Sperrwarten.h"
#include "posting/Abfrage.h"
#include "posting/Rohsql.h"
#include "platform/dao/DaoError.h"

std::array<QString, 10> Belegkreislaeufe;

namespace {

using Kreislaeufe = std::array<QString, 10>;

// What this station loaded, to tell its own changes from other stations'.
struct Geladen {
    bool gueltig = false;
    int16_t jahr = 0;
    QString datei;
    Kreislaeufe werte;
};
// Set by merken together with Belegkreislaeufe; where the two differ later, the entry was edited
// here and is not stored yet.
Geladen geladen;

QString schluessel() { return QStringLiteral("BelegKreislauf") + QString::number(AktiverMandant().AktuellesBuchungsjahr); }

int feldgroesse() {
    try {
        return static_cast<int>(BuchungsDatenbank().TableDefs(QStringLiteral("Journal")).Fields(QStringLiteral("Belegnummer")).Size());
    } catch (const vb::Fehler&) {
        // With 0 an empty entry loads as empty text, and weiter checks no length.
        return 0;
    }
}

Kreislaeufe zerlegen(const QString& wert, int groesse) {
    QStringList teile;
    TextZerlegenGetrimmt(wert, QStringLiteral(";"), teile);
    Kreislaeufe k;
    for (int i = 0; i < 10; ++i) {
        // Cycle i is read from teile[i + 1], so cycle 0 comes from teile[1]. A missing or empty
        // part becomes zeros, "00000" at groesse 5, so a short list still yields ten entries.
        const QString teil = i + 1 < teile.size() ? teile[i + 1] : QString();
        k[static_cast<size_t>(i)] = teil.isEmpty() ? QString(groesse, u'0') : teil;
    }
    return k;
}

QString zusammensetzen(const Kreislaeufe& k) {
    QString s;
    for (const QString& e : k) s += e + u';';
    return s;
}

Kreislaeufe lesen() { return zerlegen(EinstellungLesen(schluessel(), vb::Variant(QString())), feldgroesse()); }

void schreiben(const Kreislaeufe& k) {
    vb::ErrObjekt e;
    // Thrown so that unterSperre leaves its transaction before Festschreiben and handles a failed
    // write like a failed read, including the retry after a lock.
    if (!EinstellungSchreiben(schluessel(), zusammensetzen(k), false, &e)) throw vb::Fehler(e.Number, e.Description);
}

void merken(const Kreislaeufe& k) {
    const MandantZustand& m = AktiverMandant();
    Belegkreislaeufe = k;
    // Year and database name are kept with the entries because a later save may run under another
    // client or year, where this copy is no basis for a comparison.
    geladen = {true, m.AktuellesBuchungsjahr, m.MandantDatenbank.istOffen() ? m.MandantDatenbank.Name() : QString(), k};
}

// Runs schritt on the freshly stored cycles inside a transaction that holds
// the database's write lock from its first statement on, so that two
// stations cannot read the same entry before either stored it. schritt
// changes the list and returns whether it is to be stored. A lock held by
// another station is waited for, a bounded number of times.
bool unterSperre(const std::function<bool(Kreislaeufe&)>& schritt, vb::ErrObjekt* fehler) {
    if (fehler) fehler->Clear();
    MandantZustand& m = AktiverMandant();
    for (int versuch = 0;; ++versuch) {
        // Stays true when the error comes before Aussen() was read, so that a lock met while
        // opening the transaction is retried too.
        bool aussen = true;
        try {
            if (!m.MandantDatenbank.istOffen()) dao::JetFehler(3420);
            rohsql::Transaktion t(rohsql::Arbeitsbereich());
            aussen = t.Aussen();
            // Sets Wert to itself: the data stay as they are, but SQLite takes the write lock,
            // even if no row matches. It has to stand before lesen(), or two stations could both
            // count up from the same old list.
            m.MandantDatenbank.SqliteAusfuehren("UPDATE " + rohsql::Tabelle(m.MandantDatenbank, QStringLiteral("Einstellungen")) +
                                                    " SET Wert = Wert WHERE Einstellung = ?1",
                                                {vb::Variant(schluessel())});
            Kreislaeufe k = lesen();
            // A step that returns false stores nothing, yet the transaction is committed and the
            // result is true. Callers that must tell the two apart keep a flag of their own.
            if (schritt(k)) schreiben(k);
            t.Festschreiben();
            // Comes after the commit, so a failed round leaves Belegkreislaeufe and geladen as
            // they were.
            merken(k);
            return true;
        } catch (const vb::Fehler& e) {
            // Inside a caller's transaction the lock cannot be waited for here.
            if (IstSperrfehler(e.Nummer()) && aussen && versuch < SperrVersuche) {
                // The round's transaction object is already destroyed here, so the pause does not
                // keep it open. After SperrVersuche pauses the next lock error goes to the caller.
                SperrePause(versuch);
                continue;
            }
            if (fehler) {
                fehler->Number = e.Nummer();
                fehler->Description = e.Beschreibung();
            }
            return false;
        }
    }
}

bool gueltig(int16_t kreislauf) { return kreislauf >= 0 && kreislauf <= 9; }

void ungueltig(vb::ErrObjekt* fehler) {
    if (!fehler) return;
    fehler->Number = vb::vbUngueltigerAufruf;
    fehler->Description = vb::FehlerText(vb::vbUngueltigerAufruf);
}

// The entry counted up; false when it no longer fits the field.
bool weiter(const QString& eintrag, QString& naechste, int groesse) {
    vb::Variant v(eintrag);
    bool ueberlauf = false;
    WertHochzaehlen(v, groesse, &ueberlauf);
    // A result of six characters is refused at groesse 5, whether or not the overflow flag was
    // set.
    if (ueberlauf || (groesse > 0 && v.textWert().size() > groesse)) return false;
    // Assigned last, since BelegnummernNehmen passes the same string as eintrag and naechste; on
    // failure it keeps its old value.
    naechste = v.textWert();
    return true;
}
bool weiter(const QString& eintrag, QString& naechste) { return weiter(eintrag, naechste, feldgroesse()); }

}  // namespace

bool BelegkreislaufVerwalten(bool speichern, vb::ErrObjekt* fehler) {
    if (!speichern) {
        if (fehler) fehler->Clear();
        try {
            merken(lesen());
            return true;
        } catch (const vb::Fehler& e) {
            if (fehler) {
                fehler->Number = e.Nummer();
                fehler->Description = e.Beschreibung();
            }
            return false;
        }
    }
    const MandantZustand& m = AktiverMandant();
    // False when nothing was loaded yet, or when the year or the database changed since. All ten
    // entries then replace the stored ones.
    const bool eigeneLadung = geladen.gueltig && geladen.jahr == m.AktuellesBuchungsjahr &&
                              geladen.datei == (m.MandantDatenbank.istOffen() ? m.MandantDatenbank.Name() : QString());
    const Kreislaeufe neu = Belegkreislaeufe, alt = geladen.werte;
    return unterSperre(
        [&](Kreislaeufe& k) {
            // Example: loaded "00010" and "00020", the first edited here to "00015", the second
            // meanwhile stored by another station as "00025". The merged list holds "00015" and
            // "00025".
            for (size_t i = 0; i < k.size(); ++i)
                if (!eigeneLadung || neu[i] != alt[i]) k[i] = neu[i];
            return true;
        },
        fehler);
}

bool BelegnummernNehmen(int16_t kreislauf, int anzahl, QStringList& nummern, vb::ErrObjekt* fehler) {
    if (!gueltig(kreislauf)) {
        ungueltig(fehler);
        return false;
    }
    QStringList genommen;
    bool passt = true;
    const bool ok = unterSperre(
        [&](Kreislaeufe& k) {
            // Run again after a lock conflict: only this round's numbers count.
            genommen.clear();
            passt = true;
            QString& e = k[static_cast<size_t>(kreislauf)];
            QString naechste = e;
            const int groesse = feldgroesse();
            for (int i = 0; i < anzahl && passt; ++i) {
                passt = weiter(naechste, naechste, groesse);
                genommen << naechste;
            }
            // All or nothing: from "00017" with anzahl 3 the list gets "00018" to "00020" and the
            // entry becomes "00020". If one of them does not fit, the entry stays and nothing is
            // stored. An anzahl of 0 succeeds with an empty list.
            if (passt && anzahl > 0) e = naechste;
            return passt && anzahl > 0;
        },
        fehler);
    if (!ok) return false;
    // unterSperre reports success here although nothing was stored, so the overflow is known only
    // from passt.
    if (!passt) {
        if (fehler) {
            fehler->Number = vb::vbUeberlauf;
            fehler->Description = QStringLiteral("Die nächste Belegnummer des Belegkreislaufs passt nicht mehr in das Feld.");
        }
        return false;
    }
    nummern = genommen;
    return true;
}

bool BelegnummerNehmen(int16_t kreislauf, QString& nummer, vb::ErrObjekt* fehler) {
    QStringList genommen;
    if (!BelegnummernNehmen(kreislauf, 1, genommen, fehler)) return false;
    // Success with anzahl 1 leaves exactly one number in the list, so front() is valid.
    nummer = genommen.front();
    return true;
}

QString BelegnummerVorschlagen(int16_t kreislauf) {
    if (!gueltig(kreislauf)) return QString();
    try {
        // Read without a transaction and without merken: another station can take the proposed
        // number first, and Belegkreislaeufe keeps unsaved edits.
        const Kreislaeufe k = lesen();
        QString naechste;
        return weiter(k[static_cast<size_t>(kreislauf)], naechste) ? naechste : QString();
    } catch (const vb::Fehler&) {
        return QString();
    }
}

bool BelegnummerVermerken(int16_t kreislauf, const QString& nummer, vb::ErrObjekt* fehler) {
    if (!gueltig(kreislauf)) {
        ungueltig(fehler);
        return false;
    }
    return unterSperre(
        [&](Kreislaeufe& k) {
            QString& e = k[static_cast<size_t>(kreislauf)];
            // A booking saved late with "00012" does not wind a cycle at "00017" back. Nothing is
            // stored then, but the call still returns true.
            if (BelegnummernVergleichen(nummer, e) <= 0) return false;
            e = nummer;
            return true;
        },
        fehler);
}

bool BelegkreislaufSetzen(int16_t kreislauf, const QString& wert, vb::ErrObjekt* fehler) {
    if (!gueltig(kreislauf)) {
        ungueltig(fehler);
        return false;
    }
    return unterSperre(
        [&](Kreislaeufe& k) {
            // No comparison as in BelegnummerVermerken: a lower number is taken too, and the cycle
            // counts on from it.
            k[static_cast<size_t>(kreislauf)] = wert;
            return true;
        },
        fehler);
}
