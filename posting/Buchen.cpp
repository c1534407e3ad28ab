#include "posting/Buchen.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Sperrwarten.h"
#include "platform/dao/SqlLauf.h"
#include "posting/KontenSql.h"
#include "posting/Zeitbezug.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace {

const QString feldLfdNr = QStringLiteral("LfdNr");
const QString feldEA = QStringLiteral("EA");
const QString feldBelegdatum = QStringLiteral("Belegdatum");
const std::array<QString, 4> betragFelder = {QString(), QStringLiteral("Brutto"), QStringLiteral("Netto"),
                                             QStringLiteral("UStBetrag")};
const std::array<QString, 4> kontoFelder = {QString(), QStringLiteral("Ausgangskonto"), QStringLiteral("Gegenkonto"),
                                            QStringLiteral("UStKonto")};

// One field of the slot: read, convert, store; a failure keeps the slot's value.
template <class Lesen, class Setzen>
void feldUebernehmen(Lesen lesen, Setzen setzen) {
    try {
        vb::Variant v;
        if (lesen(v)) setzen(v);
    } catch (const vb::Fehler&) {
    }
}

template <class Lesen>
void merken(BuchungsWerte& w, Lesen lesen) {
    feldUebernehmen([&](vb::Variant& v) { return lesen(feldLfdNr, v); }, [&](const vb::Variant& v) { w.LfdNr = vb::CLng(v); });
    feldUebernehmen([&](vb::Variant& v) { return lesen(feldEA, v); }, [&](const vb::Variant& v) { w.EA = vb::CBool(v); });
    for (int i = 1; i <= 3; ++i)
        feldUebernehmen([&](vb::Variant& v) { return lesen(betragFelder[i], v); },
                        [&](const vb::Variant& v) { w.Betrag[i] = v; });
    for (int i = 1; i <= 3; ++i)
        feldUebernehmen([&](vb::Variant& v) { return lesen(kontoFelder[i], v); },
                        [&](const vb::Variant& v) { w.Konto[i] = v; });
    feldUebernehmen([&](vb::Variant& v) { return lesen(feldBelegdatum, v); },
                    [&](const vb::Variant& v) { w.Belegdatum = vb::CDate(v); });
}

Maskenfeld maskenfeld(const QString& name) {
    static const std::pair<QString, Maskenfeld> tabelle[] = {
        {feldLfdNr, Maskenfeld::LfdNr},
        {feldEA, Maskenfeld::EA},
        {betragFelder[1], Maskenfeld::Brutto},
        {betragFelder[2], Maskenfeld::Netto},
        {betragFelder[3], Maskenfeld::UStBetrag},
        {kontoFelder[1], Maskenfeld::Ausgangskonto},
        {kontoFelder[2], Maskenfeld::Gegenkonto},
        {kontoFelder[3], Maskenfeld::UStKonto},
        {feldBelegdatum, Maskenfeld::Belegdatum},
    };
    for (const auto& [n, f] : tabelle)
        if (n == name) return f;
    return Maskenfeld::LfdNr;
}

QString fehlerZeilen(const QString& satz, const vb::ErrObjekt& e) {
    return satz + QStringLiteral("\r\rNr: ") + QString::number(e.Number) + QStringLiteral("\rBeschreibung: ") + e.Description;
}

void fehlerMerken(vb::ErrObjekt& err, const vb::Fehler& e) {
    err.Number = e.Nummer();
    err.Description = e.Beschreibung();
    err.Source = e.Quelle();
}

dao::Workspace arbeitsbereich() {
    MandantZustand& m = AktiverMandant();
    if (!m.Arbeitsbereich.kern()) m.Arbeitsbereich = dao::DBEngine::Workspaces(0);
    return m.Arbeitsbereich;
}

// Undoes every level this call opened, also after a failed commit.
void zuruecknehmen(dao::Workspace& ws, int tiefe) {
    try {
        while (ws.Transaktionstiefe() > tiefe) ws.Rollback();
    } catch (const vb::Fehler&) {
    }
}

// One write unit on the client's workspace, nested in whatever the caller
// has open.
struct Schreibeinheit {
    dao::Workspace ws;
    int tiefe = 0;
    bool offen = false;

    void beginnen() {
        ws = arbeitsbereich();
        tiefe = ws.Transaktionstiefe();
        dao::SchreibendBeginnen(ws);
        offen = true;
    }
    void festschreiben() {
        ws.CommitTrans();
        offen = false;
    }
    // True without an error; otherwise what was opened here is undone, the
    // error handed back and, with meldung, shown under satz.
    bool ergebnis(const vb::ErrObjekt& err, vb::ErrObjekt* fehler, bool meldung, const QString& satz) {
        if (!err) {
            if (fehler) fehler->Clear();
            return true;
        }
        if (offen) zuruecknehmen(ws, tiefe);
        if (fehler) *fehler = err;
        if (meldung) Meldung(fehlerZeilen(satz, err), knopf::vbOKOnly);
        return false;
    }
};

// The month column names, built once.
const QString& monatsSpalte(int monat, bool haben) {
    static const auto namen = [] {
        std::array<std::array<QString, 12>, 2> n;
        for (int16_t m = 1; m <= 12; ++m) {
            n[0][m - 1] = SollSpalte(m);
            n[1][m - 1] = HabenSpalte(m);
        }
        return n;
    }();
    return namen[haben ? 1 : 0][static_cast<size_t>(monat - 1)];
}

// Writes the account's row for the year, added when it is missing, with
// the amounts betraege puts in; throws on any failure, the edit dropped.
void kontenzeileSchreiben(dao::Recordset& rs, const QString& konto, int16_t jahr,
                          const std::function<void()>& betraege) {
    static const QString kontoNr = QStringLiteral("KontoNr"), buchungsjahr = QStringLiteral("Buchungsjahr");
    rs.Seek("=", std::vector<vb::Variant>{vb::Variant(konto), vb::Variant(jahr)});
    try {
        if (rs.NoMatch()) {
            rs.AddNew();
            rs.SetzeWert(kontoNr, vb::Variant(konto));
            rs.SetzeWert(buchungsjahr, vb::Variant(jahr));
        } else {
            rs.Edit();
        }
        betraege();
        rs.Update();
    } catch (...) {
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        throw;
    }
}

// Adds an amount to a month column of the row being edited.
void hinzurechnen(dao::Recordset& rs, int monat, bool haben, vb::Currency betrag) {
    dao::Field f = rs.Fields(monatsSpalte(monat, haben));
    const vb::Variant alt = f.Value();
    f.SetValue(vb::Variant(alt.istNull() ? betrag : vb::CCur(alt) + betrag));
}

// Adds one amount to the account's month column; throws on any failure.
void buchen(dao::Recordset& rs, const QString& konto, int16_t jahr, int monat, bool haben, vb::Currency betrag) {
    kontenzeileSchreiben(rs, konto, jahr, [&] { hinzurechnen(rs, monat, haben, betrag); });
}

// Applies the posting rule to one slot: calls buchung(account, year, month,
// credit side, signed amount) for each index to post. Throws for a slot that
// cannot be posted (no voucher date, an amount that is no number).
template <class Ziel>
void slotZerlegen(const BuchungsWerte& w, bool umkehren, Ziel buchung) {
    if (w.LfdNr <= 0) return;
    if (!w.Belegdatum || !vb::DatumImBereich(*w.Belegdatum))
        throw vb::Fehler(vb::vbTypenUnvertraeglich,
                         QStringLiteral("Die Buchung Nr. %1 hat kein gültiges Belegdatum.").arg(w.LfdNr));
    const vb::DatumTeile teile = vb::DatumZerlegen(*w.Belegdatum);
    const int monat = teile.monat;
    const int16_t jahr = static_cast<int16_t>(teile.jahr);
    for (int i = 1; i <= 3; ++i) {
        const vb::Variant& konto = w.Konto[i];
        const vb::Variant& betragWert = w.Betrag[i];
        if (konto.istNull() || betragWert.istNull()) continue;
        const vb::Currency betrag = vb::CCur(betragWert);
        if (betrag == vb::Currency()) continue;
        const QString nr = vb::CStr(konto);
        if (nr.isEmpty()) continue;
        const bool haben = w.EA ? i == 1 : i != 1;
        buchung(nr, jahr, monat, haben, umkehren ? -betrag : betrag);
    }
}

void slotBuchen(dao::Recordset& rs, const BuchungsWerte& w, bool umkehren) {
    slotZerlegen(w, umkehren, [&](const QString& konto, int16_t jahr, int monat, bool haben, vb::Currency betrag) {
        buchen(rs, konto, jahr, monat, haben, betrag);
    });
}

const QString satzVerbuchen = QStringLiteral("Es ist ein Fehler beim Verbuchen aufgetreten!");

// Both slots into the account rows; throws on any failure, inside a write
// unit of the caller.
void verbuchen(const BuchungsWerteFeld& werte) {
    dao::Recordset& rs = AktiverMandant().KontenwerteRecordset;
    slotBuchen(rs, werte[1], true);
    slotBuchen(rs, werte[2], false);
}

}  // namespace

void BuchungswerteLeeren(BuchungsWerteFeld& werte) { werte = BuchungsWerteFeld{}; }

void BuchungswerteMerken(int16_t stand, BuchungsWerteFeld& werte, const BuchungsMaske* maske,
                         const dao::Recordset* datensatz, const BuchungsZeile* tabelle) {
    if (stand != 1 && stand != 2) return;
    BuchungsWerte& w = werte[static_cast<size_t>(stand)];
    if (datensatz) {
        merken(w, [&](const QString& name, vb::Variant& v) {
            v = datensatz->Fields(name).Value();
            return true;
        });
    } else if (tabelle) {
        merken(w, [&](const QString& name, vb::Variant& v) { return tabelle->Spaltenwert(name, v); });
    } else if (maske) {
        merken(w, [&](const QString& name, vb::Variant& v) { return maske->Maskenwert(maskenfeld(name), v); });
    }
}

bool BuchungswerteVerbuchen(const BuchungsWerteFeld& werte, bool meldung, vb::ErrObjekt* fehler) {
    vb::ErrObjekt err;
    Schreibeinheit t;
    try {
        t.beginnen();
        verbuchen(werte);
        t.festschreiben();
    } catch (const vb::Fehler& e) {
        fehlerMerken(err, e);
    }
    return t.ergebnis(err, fehler, meldung, satzVerbuchen);
}

bool BuchungSchreibenUndVerbuchen(const BuchungsWerteFeld& werte, bool meldung, const std::function<void()>& schreiben,
                                  vb::ErrObjekt* fehler) {
    for (int versuch = 0;; ++versuch) {
        vb::ErrObjekt err;
        Schreibeinheit t;
        try {
            t.beginnen();
        } catch (const vb::Fehler& e) {
            fehlerMerken(err, e);
        }
        // The posting first: when it fails the row has not been touched yet. In
        // this unit, not one of its own: a failure undoes the unit anyway.
        if (!err) {
            try {
                verbuchen(werte);
            } catch (const vb::Fehler& e) {
                fehlerMerken(err, e);
                // Another station saving a booking of the same accounts holds
                // their rows (or the file's write lock) until it commits, which
                // takes a moment: tried again while nothing of the caller's is
                // touched and no transaction of the caller keeps what that
                // station waits for.
                if (IstSperrfehler(e.Nummer()) && t.tiefe == 0 && versuch < SperrVersuche) {
                    zuruecknehmen(t.ws, t.tiefe);
                    SperrePause(versuch);
                    continue;
                }
                return t.ergebnis(err, fehler, meldung, satzVerbuchen);
            }
        }
        if (!err) {
            try {
                if (schreiben) schreiben();
                t.festschreiben();
            } catch (const vb::Fehler& e) {
                fehlerMerken(err, e);
            }
        }
        return t.ergebnis(err, fehler, meldung, QStringLiteral("Es ist ein Fehler beim Speichern der Buchung aufgetreten!"));
    }
}

bool BuchungSpeichernUndVerbuchen(dao::Recordset& journal, const BuchungsWerteFeld& werte, bool meldung,
                                  vb::ErrObjekt* fehler) {
    return BuchungSchreibenUndVerbuchen(werte, meldung, [&] { journal.Update(); }, fehler);
}

bool BuchungLoeschenUndVerbuchen(dao::Recordset& journal, const BuchungsWerteFeld& werte, bool meldung,
                                 vb::ErrObjekt* fehler) {
    return BuchungSchreibenUndVerbuchen(werte, meldung, [&] { journal.Delete(); }, fehler);
}

bool BuchungsmonatOffen(const vb::Variant& datum) {
    std::optional<double> tag;
    try {
        tag = vb::CDate(datum);
    } catch (const vb::Fehler&) {
    }
    double beginn = 0, ende = 0;
    BuchungsjahrGrenzen(beginn, ende);
    if (!tag || std::floor(*tag) < beginn || std::floor(*tag) > ende) {
        Meldung(QStringLiteral("Die Buchung liegt nicht im aktuellen Buchungsjahr!\rEs ist daher keine Änderung möglich!"),
                knopf::vbOKOnly);
        return false;
    }
    if (BuchungsmonatGesperrt(*tag)) {
        Meldung(QStringLiteral("Der Buchungsmonat ist abgeschlossen!\rEs ist daher keine Änderung mehr möglich!"),
                knopf::vbOKOnly);
        return false;
    }
    return true;
}

// --- Many bookings at once ------------------------------------------------------------

struct Sammelbuchung::Zeile {
    QString kontoNr;  // as first seen
    int16_t jahr = 0;
    std::array<vb::Currency, 24> summe{};  // Soll 1..12, Haben 1..12
    std::array<bool, 24> beruehrt{};
};

Sammelbuchung::Sammelbuchung() = default;
Sammelbuchung::~Sammelbuchung() = default;

bool Sammelbuchung::Hinzufuegen(const BuchungsWerteFeld& werte, vb::ErrObjekt* fehler) {
    struct Teil {
        QString konto;
        int16_t jahr = 0;
        int spalte = 0;
        vb::Currency betrag;
    };
    // Two slots of at most three accounts each.
    std::array<Teil, 6> teile;
    size_t anzahl = 0;
    vb::ErrObjekt err;
    vb::Versuchen(err, [&] {
        if (m_kontoGroesse < 0)
            m_kontoGroesse = AktiverMandant().KontenwerteRecordset.Fields(QStringLiteral("KontoNr")).Size();
        const long groesse = m_kontoGroesse;
        const auto merken = [&](const QString& konto, int16_t jahr, int monat, bool haben, vb::Currency betrag) {
            // The row would refuse the number: fail now, as the posting would.
            if (groesse > 0 && konto.size() > groesse) dao::JetFehler(3163);
            if (anzahl < teile.size()) teile[anzahl++] = {konto, jahr, (haben ? 12 : 0) + monat - 1, betrag};
        };
        slotZerlegen(werte[1], true, merken);
        slotZerlegen(werte[2], false, merken);
    });
    if (err) {
        if (fehler) *fehler = err;
        return false;
    }
    // Sums only once the whole booking could be taken: the new sums of the
    // cells it touches first, put in when every addition went through.
    struct Neu {
        Zeile* zeile = nullptr;
        size_t spalte = 0;
        vb::Currency summe;
    };
    std::array<Neu, 6> neu;
    size_t neue = 0;
    try {
        for (size_t j = 0; j < anzahl; ++j) {
            const Teil& t = teile[j];
            Zeile*& zeile = m_nachText[{t.konto, t.jahr}];
            if (!zeile) {
                std::unique_ptr<Zeile>& z = m_zeilen[{vb::TextSchluessel(t.konto), t.jahr}];
                if (!z) {
                    z = std::make_unique<Zeile>();
                    z->kontoNr = t.konto;
                    z->jahr = t.jahr;
                }
                zeile = z.get();
            }
            const auto spalte = static_cast<size_t>(t.spalte);
            Neu* n = std::find_if(neu.begin(), neu.begin() + static_cast<std::ptrdiff_t>(neue),
                                  [&](const Neu& e) { return e.zeile == zeile && e.spalte == spalte; });
            if (n == neu.begin() + static_cast<std::ptrdiff_t>(neue)) {
                *n = {zeile, spalte, zeile->summe[spalte]};
                ++neue;
            }
            n->summe += t.betrag;
        }
        for (size_t j = 0; j < neue; ++j) {
            neu[j].zeile->summe[neu[j].spalte] = neu[j].summe;
            neu[j].zeile->beruehrt[neu[j].spalte] = true;
        }
    } catch (const vb::Fehler& e) {
        fehlerMerken(err, e);
        if (fehler) *fehler = err;
        return false;
    }
    if (fehler) fehler->Clear();
    return true;
}

bool Sammelbuchung::Abschliessen(bool meldung, vb::ErrObjekt* fehler) {
    vb::ErrObjekt err;
    Schreibeinheit t;
    try {
        t.beginnen();
        dao::Recordset& rs = AktiverMandant().KontenwerteRecordset;
        for (const auto& eintrag : m_zeilen) {
            const auto& z = eintrag.second;  // no structured binding: clang 14 cannot capture one
            if (std::none_of(z->beruehrt.begin(), z->beruehrt.end(), [](bool b) { return b; })) continue;
            kontenzeileSchreiben(rs, z->kontoNr, z->jahr, [&] {
                for (size_t i = 0; i < 24; ++i)
                    if (z->beruehrt[i]) hinzurechnen(rs, static_cast<int>(i % 12) + 1, i >= 12, z->summe[i]);
            });
        }
        t.festschreiben();
    } catch (const vb::Fehler& e) {
        fehlerMerken(err, e);
    }
    m_nachText.clear();
    m_zeilen.clear();
    m_kontoGroesse = -1;
    return t.ergebnis(err, fehler, meldung, QStringLiteral("Es ist ein Fehler beim Verbuchen aufgetreten!"));
}

bool Sammelbuchung::Leer() const { return m_zeilen.empty(); }
