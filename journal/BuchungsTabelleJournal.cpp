// The journal window's query, its opening balance and the running balance.

#include <QLabel>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Zeitraum.h"
#include "journal/BuchungsTabelle.h"
#include "journal/Journalabfrage.h"
#include "platform/dao/EndeZuerst.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

namespace {

// An error caught while a step ran: number and text for the message.
struct Abfragefehler {
    long nummer = 0;
    QString text;
};

}  // namespace

bool BuchungsTabelle::journalOeffnen(const QString& bedingung) {
    // The placeholder being entered stays in view whatever its date.
    const QString wo = m_zusatzLfdNr > 0 ? QStringLiteral("(") + bedingung + QStringLiteral(") OR LfdNr = ") +
                                               QString::number(m_zusatzLfdNr)
                                         : bedingung;
    const QString sql = JournalGrundabfrageText() + QStringLiteral(" WHERE ") + wo + QStringLiteral(" ORDER BY ") +
                        JournalSortierung();
    // The journal always sees other stations' saves and locks a row only
    // while it is written, whatever the program's locking mode.
    dao::Recordset rs = datenbank().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbSeeChanges, dao::dbOptimistic);
    m_zeilenBekannt = false;
    Data1->setRecordset(rs);
    return true;
}

void BuchungsTabelle::JournalLaden() {
    MandantZustand& m = AktiverMandant();
    ++m_ladevorgaenge;
    m_monatssummen.clear();
    // 1 - 3
    try {
        if (BestandsKlon.istOffen()) BestandsKlon.Close();
        if (m_betragsKlon.istOffen()) m_betragsKlon.Close();
    } catch (const vb::Fehler&) {
    }
    BestandsKlon = dao::Recordset();
    m_betragsKlon = dao::Recordset();
    AbrufLesezeichen.clear();
    Bestaende.Leeren();
    Anfangsbestand = vb::Currency();
    LetzterIndex = -1;
    AbfrageFehlerhaft = false;
    // 4, 5
    if (AnzeigeZeitraum == 17) {
        m.ZeitraumBeginn = FreierBereichVon;
        m.ZeitraumEnde = FreierBereichBis;
    } else {
        ZeitraumSetzen(AnzeigeZeitraum);
    }
    const QString konto = Finanzkontonummer();
    JournalGrundabfrage = JournalGrundabfrageText();
    JournalBedingung = JournalBedingungBauen(konto, m.ZeitraumBeginn, m.ZeitraumEnde, m.Direktverbindung, Suche.suchsql);
    // 6, 7: the columns stay as they are set up.
    TDBGrid1->HoldFields();
    Abfragefehler fehler;
    bool offen = false;
    for (int versuch = 0; versuch < 2 && !offen; ++versuch) {
        try {
            offen = journalOeffnen(JournalBedingung);
        } catch (const vb::Fehler& e) {
            fehler = {e.Nummer(), e.Beschreibung()};
        } catch (const std::exception& e) {
            fehler = {3000, QString::fromUtf8(e.what())};
        }
        if (offen) break;
        // Never an empty journal without a word, as if there were no
        // bookings: say so, and try once more without the search.
        Meldung(QStringLiteral("Fehler beim Ermitteln der Buchungen!\r\rNr: ") + QString::number(fehler.nummer) +
                QStringLiteral("\rBeschreibung: ") + fehler.text);
        if (Suche.suchsql.trimmed().isEmpty()) break;
        SuchkriterienLoeschen(Suche);
        JournalBedingung = JournalBedingungBauen(konto, m.ZeitraumBeginn, m.ZeitraumEnde, m.Direktverbindung, {});
    }
    if (!offen) {
        AbfrageFehlerhaft = true;
        try {
            journalOeffnen(QStringLiteral("LfdNr = NULL"));
        } catch (const vb::Fehler&) {
            Data1->setRecordset(dao::Recordset());
        }
    }
    // 8
    try {
        dao::DBEngine::Idle(dao::dbRefreshCache);
    } catch (const vb::Fehler&) {
    }
    // 9, 10
    if (!AbfrageFehlerhaft) Anfangsbestand = AnfangsbestandErmitteln(konto, m.AktuellesBuchungsjahr, m.ZeitraumBeginn);
    Vorbestand->setValue(vb::Variant(Anfangsbestand));
    // 11
    if (FensterBereit) {
        WerkzeugeFreigeben(false);
        BestaendeBerechnen();
        TKontoAktualisieren();
    }
}

void BuchungsTabelle::BestaendeBerechnen() {
    // No pass over the rows: the balances are summed block by block as
    // the grid asks for them.
    AbrufLesezeichen.clear();
    m_zuletztGeholt = -1;
    try {
        const dao::Recordset rs = Data1->Recordset();
        if (rs.istOffen()) {
            BestandsKlon = rs.Clone();
            FeldEA = BestandsKlon.Fields(QStringLiteral("EA"));
            FeldBrutto = BestandsKlon.Fields(QStringLiteral("Brutto"));
            FeldNetto = BestandsKlon.Fields(QStringLiteral("Netto"));
            FeldAusgangskonto = BestandsKlon.Fields(QStringLiteral("Ausgangskonto"));
            FeldGegenkonto = BestandsKlon.Fields(QStringLiteral("Gegenkonto"));
            m_betragsKlon = rs.Clone();
            // It is moved to the end for the count only.
            dao::EndeZuerstLesen(m_betragsKlon, true);
            const char* namen[] = {"EA", "Brutto", "Netto", "Ausgangskonto", "Gegenkonto"};
            for (size_t i = 0; i < m_betragsfelder.size(); ++i)
                m_betragsfelder[i] = m_betragsKlon.Fields(QString::fromLatin1(namen[i]));
        }
    } catch (const vb::Fehler&) {
    }
    bestandsquelleSetzen();
    if (m_zeilenBekannt || !TDBGrid1->ZeilenzahlVorlaeufig()) zeilenzahlBekannt();
    TDBGrid1->RefreshCol(-1);
}

void BuchungsTabelle::bestandsquelleSetzen() {
    Bestandsrechner::Quelle q;
    q.zeilenBekannt = [this] { return m_zeilenBekannt || !TDBGrid1->ZeilenzahlVorlaeufig(); };
    q.zeilen = [this]() -> long {
        try {
            if (!m_betragsKlon.istOffen()) return 0;
            if (m_betragsKlon.Bof() && m_betragsKlon.Eof()) {
                m_betragsKlon.MoveFirst();
                if (m_betragsKlon.Eof()) return 0;
            }
            if (!m_zeilenBekannt) {
                m_betragsKlon.MoveLast();
                m_zeilenBekannt = true;
            }
            return m_betragsKlon.RecordCount();
        } catch (const vb::Fehler&) {
            return 0;
        }
    };
    const QString konto = Finanzkontonummer();
    const MandantZustand& m = AktiverMandant();
    const QString summenSql =
        JournalSummenSql(konto, m.ZeitraumBeginn, m.ZeitraumEnde, JournalZusatzbedingung(m.Direktverbindung, Suche.suchsql));
    // The total is read beside the count's pass over the key set, on a
    // connection of its own, instead of after it when the end is reached.
    if (!AbfrageFehlerhaft) {
        try {
            m_summenspeicher.Vormerken(datenbank(), summenSql);
        } catch (const vb::Fehler&) {
        }
    }
    q.summe = [this, summenSql]() -> std::optional<std::pair<vb::Currency, long>> {
        if (AbfrageFehlerhaft) return std::nullopt;
        try {
            // Read once while the journal stays as it is: a load of the
            // same account and period again costs no pass over its rows.
            const Abfragespeicher::Zeilen& z = m_summenspeicher.Lesen(datenbank(), summenSql);
            if (z.empty() || z[0].size() < 2) return std::nullopt;
            const vb::Variant summe = z[0][1];
            return std::make_pair(summe.istNull() ? vb::Currency() : vb::CCur(summe), static_cast<long>(vb::CLng(z[0][0])));
        } catch (const vb::Fehler&) {
            return std::nullopt;
        }
    };
    q.betraege = [this, konto](long von, long bis, std::vector<vb::Currency>& betraege) {
        try {
            if (!m_betragsKlon.istOffen()) return false;
            if (m_betragsKlon.Bof() && m_betragsKlon.Eof()) m_betragsKlon.MoveFirst();
            m_betragsKlon.SetAbsolutePosition(von);
            for (long p = von; p <= bis && !m_betragsKlon.Eof(); ++p) {
                const auto& f = m_betragsfelder;
                betraege.push_back(Journalbetrag(konto, f[0].Value(), f[1].Value(), f[2].Value(), f[3].Value(), f[4].Value()));
                m_betragsKlon.MoveNext();
            }
            return true;
        } catch (const vb::Fehler&) {
            return !betraege.empty();
        }
    };
    Bestaende.Setzen(std::move(q), Anfangsbestand);
}

void BuchungsTabelle::zeilenzahlBekannt() {
    m_zeilenBekannt = true;
    LetzterIndex = Bestaende.LetzterIndex();
}

std::optional<vb::Currency> BuchungsTabelle::BestandAn(long position) { return Bestaende.Bestand(position); }
