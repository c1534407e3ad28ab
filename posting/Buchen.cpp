#include "posting/Buchen.h"

#include <cmath>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "posting/KontenSql.h"
#include "posting/Zeitbezug.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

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

// Adds one amount to the account's month column; throws on any failure.
void buchen(dao::Recordset& rs, const QString& konto, int16_t jahr, int monat, bool haben, vb::Currency betrag) {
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
        dao::Field f = rs.Fields(monatsSpalte(monat, haben));
        const vb::Variant alt = f.Value();
        f.SetValue(vb::Variant(alt.istNull() ? betrag : vb::CCur(alt) + betrag));
        rs.Update();
    } catch (...) {
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        throw;
    }
}

void slotBuchen(dao::Recordset& rs, const BuchungsWerte& w, bool umkehren) {
    if (w.LfdNr <= 0) return;
    if (!w.Belegdatum || !vb::DatumImBereich(*w.Belegdatum))
        throw vb::Fehler(vb::vbTypenUnvertraeglich,
                         QStringLiteral("Die Buchung Nr. %1 hat kein gültiges Belegdatum.").arg(w.LfdNr));
    const double datum = *w.Belegdatum;
    const int monat = vb::Month(datum);
    const int16_t jahr = static_cast<int16_t>(vb::Year(datum));
    for (int i = 1; i <= 3; ++i) {
        const vb::Variant& konto = w.Konto[i];
        const vb::Variant& betragWert = w.Betrag[i];
        if (konto.istNull() || betragWert.istNull()) continue;
        const vb::Currency betrag = vb::CCur(betragWert);
        if (betrag == vb::Currency()) continue;
        const QString nr = vb::CStr(konto);
        if (nr.isEmpty()) continue;
        const bool haben = w.EA ? i == 1 : i != 1;
        buchen(rs, nr, jahr, monat, haben, umkehren ? -betrag : betrag);
    }
}

}  // namespace

void BuchungswerteLeeren(BuchungsWerteFeld& werte) { werte = BuchungsWerteFeld{}; }

void BuchungswerteMerken(int16_t stand, BuchungsWerteFeld& werte, const BuchungsMaske* maske,
                         const dao::Recordset* datensatz, const BuchungsTabelle* tabelle) {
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
    dao::Workspace ws;
    int tiefe = 0;
    bool offen = false;
    try {
        ws = arbeitsbereich();
        tiefe = ws.Transaktionstiefe();
        ws.BeginTrans();
        offen = true;
        dao::Recordset& rs = AktiverMandant().KontenwerteRecordset;
        slotBuchen(rs, werte[1], true);
        slotBuchen(rs, werte[2], false);
        ws.CommitTrans();
        offen = false;
    } catch (const vb::Fehler& e) {
        fehlerMerken(err, e);
    }
    if (!err) {
        if (fehler) fehler->Clear();
        return true;
    }
    if (offen) zuruecknehmen(ws, tiefe);
    if (fehler) *fehler = err;
    if (meldung) Meldung(fehlerZeilen(QStringLiteral("Es ist ein Fehler beim Verbuchen aufgetreten!"), err), knopf::vbOKOnly);
    return false;
}

bool BuchungSchreibenUndVerbuchen(const BuchungsWerteFeld& werte, bool meldung, const std::function<void()>& schreiben,
                                  vb::ErrObjekt* fehler) {
    vb::ErrObjekt err;
    dao::Workspace ws;
    int tiefe = 0;
    bool offen = false;
    try {
        ws = arbeitsbereich();
        tiefe = ws.Transaktionstiefe();
        ws.BeginTrans();
        offen = true;
    } catch (const vb::Fehler& e) {
        fehlerMerken(err, e);
    }
    // The posting first: when it fails the row has not been touched yet.
    if (!err && !BuchungswerteVerbuchen(werte, meldung, &err)) {
        zuruecknehmen(ws, tiefe);
        if (fehler) *fehler = err;
        return false;
    }
    if (!err) {
        try {
            if (schreiben) schreiben();
            ws.CommitTrans();
            offen = false;
        } catch (const vb::Fehler& e) {
            fehlerMerken(err, e);
        }
    }
    if (!err) {
        if (fehler) fehler->Clear();
        return true;
    }
    if (offen) zuruecknehmen(ws, tiefe);
    if (fehler) *fehler = err;
    if (meldung)
        Meldung(fehlerZeilen(QStringLiteral("Es ist ein Fehler beim Speichern der Buchung aufgetreten!"), err),
                knopf::vbOKOnly);
    return false;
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
