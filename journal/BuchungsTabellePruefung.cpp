// Row validation of the journal window: the checks when the grid writes a
// row, and the write itself. The grid writes through a source of the
// window's own, so that the row, its posting, the history copy and the
// voucher circuit go into one transaction: all of it or nothing.

#include <QLabel>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Zeitraum.h"
#include "journal/BuchungsTabelle.h"
#include "journal/Buchungspruefung.h"
#include "journal/Zellwerte.h"
#include "platform/dao/DaoError.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Historie.h"
#include "posting/Rohsql.h"

namespace {

using zellwerte::text;

// The journal dynaset as the grid reads it, with the row write handed to
// the window. Rows are added by Neu and deleted by Korrektur only.
class Journalquelle final : public ui::GridQuelle {
public:
    using Schreiben = std::function<bool(const ui::GridLesezeichen&, const std::vector<std::pair<int, vb::Variant>>&,
                                         long&, QString&)>;
    Journalquelle(dao::Recordset rs, Schreiben schreiben) : m_innen(std::move(rs)), m_schreiben(std::move(schreiben)) {}

    int felder() const override { return m_innen.felder(); }
    QString feldName(int feld) const override { return m_innen.feldName(feld); }
    int feldTyp(int feld) const override { return m_innen.feldTyp(feld); }
    int feldSuchen(const QString& name) const override { return m_innen.feldSuchen(name); }
    long zeilen() override { return m_innen.zeilen(); }
    vb::Variant wert(long zeile, int feld) override { return m_innen.wert(zeile, feld); }
    ui::GridLesezeichen lesezeichen(long zeile) override { return m_innen.lesezeichen(zeile); }
    long zeileVon(const ui::GridLesezeichen& lz) override { return m_innen.zeileVon(lz); }
    bool aktualisierbar() const override { return m_innen.aktualisierbar(); }
    // Turns the grid's row number into a bookmark first, because the window identifies the record
    // by bookmark and zeileSchreiben may have to move the recordset to it. A row without a
    // bookmark is refused before anything is written.
    bool aendern(long zeile, const std::vector<std::pair<int, vb::Variant>>& werte, long& nummer, QString& text) override {
        const ui::GridLesezeichen lz = m_innen.lesezeichen(zeile);
        if (lz.isEmpty() || !m_schreiben(lz, werte, nummer, text)) return false;
        // Reread only after a successful write; a refused one leaves the source as it was, with
        // the row still being edited.
        m_innen.neuLesen();
        return true;
    }
    bool anfuegen(const std::vector<std::pair<int, vb::Variant>>&, long&, long& nummer, QString& text) override {
        nummer = 3027;
        text = QStringLiteral("Neue Buchungen werden mit dem Befehl Neu angelegt.");
        return false;
    }
    bool loeschen(long, long& nummer, QString& text) override {
        nummer = 3027;
        text = QStringLiteral("Buchungen werden mit dem Befehl Löschen entfernt.");
        return false;
    }
    void neuLesen() override { m_innen.neuLesen(); }
    void vorlaeufigZaehlen() override { m_innen.vorlaeufigZaehlen(); }
    bool zeilenzahlVorlaeufig() const override { return m_innen.zeilenzahlVorlaeufig(); }
    long zeilenzahlErmitteln() override { return m_innen.zeilenzahlErmitteln(); }
    void zeilenzahlUebernehmen() override { m_innen.zeilenzahlUebernehmen(); }
    long geholteZeilen() const override { return m_innen.geholteZeilen(); }

private:
    ui::RecordsetQuelle m_innen;
    Schreiben m_schreiben;
};

// The grid's row as the posting reads it; a field without a column comes
// from the query's record.
class Gridzeile final : public BuchungsZeile {
public:
    Gridzeile(ui::TDBGrid& g, dao::Recordset rs) : m_g(g), m_rs(std::move(rs)) {}
    // The cell wins over the record, since it may hold an entry not yet stored. A found column
    // counts only if its DataField matches the requested name as well, and a cell whose value
    // cannot be read falls through to the record. False means that neither source had a value.
    bool Spaltenwert(const QString& spalte, vb::Variant& wert) const override {
        if (const ui::Column* s = m_g.Columns().Item(spalte); s && vb::TextSchluessel(s->DataField()) == vb::TextSchluessel(spalte)) {
            try {
                wert = s->Value();
                return true;
            } catch (const vb::Fehler&) {
            }
        }
        try {
            // Without a current record, reading a field would raise an error, so this is answered
            // as "no value".
            if (!m_rs.istOffen() || m_rs.Bof() || m_rs.Eof()) return false;
            wert = m_rs.Wert(spalte);
            return true;
        } catch (const vb::Fehler&) {
            return false;
        }
    }

private:
    ui::TDBGrid& m_g;
    dao::Recordset m_rs;
};

}  // namespace

// --- binding ---------------------------------------------------------------------

void BuchungsTabelle::journalquelleVerbinden() {
    connect(Data1, &ui::Datensteuerung::recordsetGeaendert, this, [this] {
        const dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen()) {
            // With the recordset closed, the grid must not keep a source that still reads from the
            // old one.
            TDBGrid1->setQuelle(nullptr);
            return;
        }
        // A new source for each new recordset. Its callback captures the window, so a row edited
        // in the grid ends up in zeileSchreiben instead of being written by the source itself.
        TDBGrid1->setQuelle(std::make_unique<Journalquelle>(
            rs, [this](const ui::GridLesezeichen& lz, const std::vector<std::pair<int, vb::Variant>>& werte, long& nummer,
                       QString& text) { return zeileSchreiben(lz, werte, nummer, text); }));
    });
    // The grid and the data control follow each other's current row.
    connect(Data1, &ui::Datensteuerung::positionGeaendert, this, [this] {
        // m_folgt breaks the circle: setting the grid's bookmark can raise RowColChange, whose
        // handler would move the data control again. Whichever side moves first sets the flag, and
        // the other handler returns at once.
        if (m_folgt) return;
        try {
            const dao::Recordset rs = Data1->Recordset();
            if (!rs.istOffen() || rs.Bof() || rs.Eof()) return;
            m_folgt = true;
            TDBGrid1->setBookmark(rs.Bookmark());
        } catch (const vb::Fehler&) {
        }
        // Stands after the catch so that a failing bookmark does not leave the flag set, which
        // would stop both directions for good.
        m_folgt = false;
    });
    connect(TDBGrid1, &ui::TDBGrid::RowColChange, this, [this](const ui::GridLesezeichen& alt, int) {
        if (m_folgt) return;
        const ui::GridLesezeichen lz = TDBGrid1->Bookmark();
        // An unchanged bookmark means that only the column changed, so the data control has
        // nothing to follow.
        if (lz.isEmpty() || lz == alt) return;
        try {
            const dao::Recordset rs = Data1->Recordset();
            // Already on this record: setting the bookmark again would be a needless move. An
            // error while comparing is ignored, and the move is then made.
            if (rs.istOffen() && !(rs.Bof() && rs.Eof()) && !rs.Bof() && !rs.Eof() && rs.Bookmark() == lz) return;
        } catch (const vb::Fehler&) {
        }
        m_folgt = true;
        Data1->BookmarkSetzen(lz);
        m_folgt = false;
    });
    connect(TDBGrid1, &ui::TDBGrid::BeforeUpdate, this, [this](int& cancel) { TDBGrid1_BeforeUpdate(cancel); });
    connect(TDBGrid1, &ui::TDBGrid::AfterUpdate, this, [this] { TDBGrid1_AfterUpdate(); });
    Data1->Reposition = [this] { Data1_Reposition(); };
    Data1->Validate = [this](int& aktion, int& speichern) { Data1_Validate(aktion, speichern); };
    Data1->Error = [this](int fehler, int& antwort) { Data1_Error(fehler, antwort); };
}

// --- the checks ------------------------------------------------------------------

std::optional<QString> BuchungsTabelle::kontoart(const QString& konto) {
    // No result from kontofeld stays distinct from an account whose Kontoart is blank: the first
    // gives nullopt, the second an empty text.
    const std::optional<vb::Variant> art = kontofeld(konto, QStringLiteral("Kontoart"));
    if (!art) return std::nullopt;
    return text(*art);
}

// Does nothing for an empty name, an unknown column or a hidden one, so a finding without a column
// can be passed on as it is.
void BuchungsTabelle::spalteWaehlen(const QString& name) {
    if (name.isEmpty()) return;
    if (const ui::Column* s = TDBGrid1->Columns().Item(name)) {
        if (s->Visible()) TDBGrid1->setCol(s->ColIndex());
    }
}

// Runs before the grid writes a row and decides whether zeileSchreiben is reached at all. It takes
// down the row's values for the posting, runs the checks on the cells, and then either sets Cancel
// and returns the user to the offending column or lets the write go ahead.
void BuchungsTabelle::TDBGrid1_BeforeUpdate(int& Cancel) {
    // 1
    if (!Eingabemodus) {
        // Outside entry mode a row write is refused, but only once the window is ready; before
        // that it passes without checks.
        if (FensterBereit) Cancel = 1;
        return;
    }
    // 2
    try {
        // Number 2 is the new version of the booking; number 1 holds the stored one that the
        // balances compare with. zeileSchreiben hands both to the posting, so this must happen
        // before the write. An error here does not stop the checks, which read the cells
        // themselves.
        BuchungswerteMerken(2, BuchungswerteAltNeu, Gridzeile(*TDBGrid1, Data1->Recordset()));
    } catch (const vb::Fehler&) {
    }
    // 3
    Buchungszeilenwerte z;
    z.Belegdatum = zelle(QStringLiteral("Belegdatum"));
    z.Ausgangskonto = zelle(QStringLiteral("Ausgangskonto"));
    z.Gegenkonto = zelle(QStringLiteral("Gegenkonto"));
    z.UStKonto = zelle(QStringLiteral("UStKonto"));
    z.Brutto = zelle(QStringLiteral("Brutto"));
    z.UStBetrag = zelle(QStringLiteral("UStBetrag"));
    z.EA = zelle(QStringLiteral("EA"));
    // The checks receive settings and lookups through this structure. The Kontoart lookup captures
    // the window, so the structure is meant for this call only.
    Zeilenpruefumgebung u;
    u.Finanzkonto = Finanzkontonummer();
    u.Umsatzform = TabellenFormAnzeige->Value() != 0;
    u.UStSeitePruefen = Optionen().BuchungUStSeitePrüfen;
    u.DatumPruefen = [](const vb::Variant& d) { return BuchungsdatumPruefen(d, true); };
    u.Kontoart = [this](const QString& k) { return kontoart(k); };
    const Zeilenbefund b = BuchungszeilePruefen(z, u);
    bool abgelehnt = b.Pruefung != 0;
    if (b.Frage) {
        // The answer replaces the result of the check: Yes rejects the row and returns to the
        // cell, No saves it as it stands. No is the default button, so pressing Enter saves.
        abgelehnt = Meldung(b.Meldung, knopf::vbYesNo | knopf::vbExclamation | knopf::vbDefaultButton2, UStSeiteTitel()) == ui::vbYes;
    } else if (abgelehnt && !b.Meldung.isEmpty()) {
        // A rejection may come without a text; then only the selected column shows where the entry
        // is wrong.
        Meldung(b.Meldung);
    }
    // 4
    if (abgelehnt) {
        spalteWaehlen(b.Spalte);
        Cancel = 1;
        TDBGrid1->setFocus();
        return;
    }
    // 5
    SpeichernLaeuft = true;
    // Only queued here, as the row is not written yet. The reload looks up the current LfdNr when
    // it runs and does nothing if entry mode is still on then.
    if (!NeueBuchung && ZeileGeaendert) JournalNeuLadenNachher();
}

// Writes one grid row in two stages. The field values go into the open edit of the recordset
// first; then BuchungSchreibenUndVerbuchen runs the lambda, which stores the row, its history and
// the voucher number. An exception in either stage ends in the same failure path, which fills
// nummer and meldung and reopens the row. werte pairs a field index with its new value.
bool BuchungsTabelle::zeileSchreiben(const ui::GridLesezeichen& lz, const std::vector<std::pair<int, vb::Variant>>& werte,
                                     long& nummer, QString& meldung) {
    MandantZustand& m = AktiverMandant();
    m_meldungGezeigt = false;
    m_schreibfehler.clear();
    // Reset so that a failed attempt cannot leave the number of an earlier booking for
    // TDBGrid1_AfterUpdate.
    m_geschriebeneLfdNr = 0;
    dao::Recordset rs = Data1->Recordset();
    const bool neu = Eingabemodus && NeueBuchung;
    const bool aenderung = Eingabemodus && !NeueBuchung;
    vb::ErrObjekt fehler;
    const auto merken = [&fehler](const vb::Fehler& e) {
        fehler.Number = e.Nummer();
        fehler.Description = e.Beschreibung();
    };
    // The row is normally open for editing since Neu or Ändern; a row
    // written before (a refused attempt that was rolled back) is opened again.
    try {
        if (rs.EditMode() == dao::dbEditNone || rs.Bookmark() != lz) {
            // An edit still pending on another row is dropped before the move, so that its buffer
            // does not get mixed up with this row.
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
            rs.SetBookmark(lz);
            // LockEdits must be set before Edit, which acts on it: a new booking's placeholder is
            // locked from the start of editing, an existing row only while it is being updated.
            rs.SetLockEdits(neu);
            rs.Edit();
        }
        for (const auto& [feld, wert] : werte) rs.Fields(feld).SetValue(wert);
        // Clearing the mark belongs to the same update as the values, so the placeholder becomes a
        // regular booking only if the whole write succeeds.
        if (neu) rs.SetzeWert(QStringLiteral("Neubuchung"), vb::Variant(false));
    } catch (const vb::Fehler& e) {
        merken(e);
    }
    bool ok = false;
    if (!fehler) {
        // Circuit and switch are read before the transaction starts, so the lambda works with the
        // state at the time of saving.
        const int16_t kreislauf = m.AktuellerBelegkreislauf;
        const bool kreislaufVermerken = Eingabemodus && m.Beleghoch;
        ok = BuchungSchreibenUndVerbuchen(
            BuchungswerteAltNeu, false,
            [&] {
                // LfdNr, amount and voucher number are taken while the edit is still open, because
                // the steps after rs.Update depend on them and should not rely on where the
                // recordset stands then.
                const int32_t lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
                m_geschriebenerBetrag =
                    Journalbetrag(Finanzkontonummer(), rs.Wert(QStringLiteral("EA")), rs.Wert(QStringLiteral("Brutto")),
                                  rs.Wert(QStringLiteral("Netto")), rs.Wert(QStringLiteral("Ausgangskonto")),
                                  rs.Wert(QStringLiteral("Gegenkonto")));
                const QString belegnummer = text(rs.Wert(QStringLiteral("Belegnummer")));
                rs.Update();
                // A change keeps its history on every path it is saved by. The
                // row is read on its own: a date moved out of the period leaves
                // the journal query.
                if (aenderung && m.GoBDProtokoll >= 1 && !FeldwerteVorher.empty()) {
                    dao::Recordset zeile = datenbank().OpenRecordset(
                        QStringLiteral("SELECT * FROM Journal WHERE LfdNr = ") + QString::number(lfdNr), dao::dbOpenDynaset, 0,
                        dao::dbOptimistic);
                    if (!JournalHistorieSpeichern(FeldwerteVorher, zeile, false)) {
                        m_meldungGezeigt = true;
                        // The lambda has no return value, so an exception is how it reports
                        // failure. It makes the transaction fail, and the row update made just
                        // before is undone with it.
                        throw vb::Fehler(3000, QStringLiteral("Die Historie der Buchung konnte nicht gespeichert werden."));
                    }
                }
                if (kreislaufVermerken) {
                    vb::ErrObjekt f;
                    // Number and text of the failure are carried over into the exception, so the
                    // user sees the actual cause.
                    if (!BelegnummerVermerken(kreislauf, belegnummer, &f)) throw vb::Fehler(f.Number, f.Description);
                }
                // Set last: if an earlier step throws, it stays 0.
                m_geschriebeneLfdNr = lfdNr;
            },
            &fehler);
    }
    if (ok) {
        try {
            // Back to optimistic locking for whatever is edited next. An error here must not turn
            // the result into a failure, since the booking is already stored.
            rs.SetLockEdits(false);
        } catch (const vb::Fehler&) {
        }
        return true;
    }
    // Nothing of the attempt remains: the circuits as stored, the row still
    // open (a placeholder locked again) so that the entry can go on.
    BelegkreislaufVerwalten(false);
    // If reopening fails, the error is dropped: the next attempt finds no open edit and opens the
    // row itself at the start.
    try {
        if (rs.EditMode() == dao::dbEditNone) {
            rs.SetBookmark(lz);
            rs.SetLockEdits(neu);
            rs.Edit();
        }
    } catch (const vb::Fehler&) {
    }
    // The caller needs a number other than 0. If none was recorded, 3000 stands in.
    nummer = fehler.Number ? fehler.Number : 3000;
    meldung = rohsql::Fehlerzeilen(QStringLiteral("Die Buchung wurde nicht gespeichert!"), nummer, fehler.Description);
    m_schreibfehler = meldung;
    return false;
}

void BuchungsTabelle::TDBGrid1_AfterUpdate() {
    // 1: the posting went with the row (zeileSchreiben). 2
    BuchungswerteLeeren(BuchungswerteAltNeu);
    SpeichernLaeuft = false;
    // 3: the circuit was noted with the row; the selector shows it.
    if (Eingabemodus) belegkreislaeufeZeigen();
    // 4
    if (Eingabemodus && NeueBuchung && !SpeichernPerBefehl) {
        // Leaving entry mode has to come before the queued reload runs, because that reload
        // returns early while Eingabemodus is set. With SpeichernPerBefehl set, this whole block
        // is skipped.
        ModusSetzen(true, false);
        // The saved row is no longer a placeholder, so its number must not be kept as one.
        m_platzhalterLfdNr = 0;
        m_zusatzLfdNr = 0;
        JournalNeuLadenNachher(m_geschriebeneLfdNr);
    }
}

void BuchungsTabelle::belegkreislaeufeZeigen() {
    // The list counts from 1 and the array from 0: row 1 shows element 0, row 10 element 9.
    for (int n = 1; n <= 10; ++n)
        BelegkreislaufListe.SetValue(n, 1, vb::Variant(Belegkreislaeufe[static_cast<size_t>(n - 1)]));
    Beleghoch->Refresh();
}

void BuchungsTabelle::Data1_Reposition() {
    // Cleared before the early returns, so that no text of the previous row remains when nothing
    // new is shown.
    InfoBuchung->setText(QString());
    if (!FensterBereit || !journalHatZeilen()) return;
    // Moving to another row ends a change in progress, and the balance display goes back to the
    // user's option. A new booking keeps its entry mode.
    if (Eingabemodus && !NeueBuchung) {
        ModusSetzen(true, false);
        SaldenAnzeigen = Optionen().KontenSaldoAnzeige;
    }
    // A move of the grid's own is followed by its row change, which shows both.
    if (m_folgt && !Eingabemodus) return;
    TKontoAktualisieren();
    BuchungsinfoAnzeigen();
}

// Acts only when the data control is unloaded with unsaved data. Save = 0 keeps it from writing
// the row on its own, past the checks and the posting; an open entry is ended through Abbruch
// instead.
void BuchungsTabelle::Data1_Validate(int& Action, int& Save) {
    if (Save == 0 || Action != ui::vbDataActionUnload) return;
    Save = 0;
    if (Eingabemodus || NeueBuchung) {
        // Must precede Abbruch: with FensterBereit off, Data1_Reposition and the balance display
        // return early and do not work on a window that is closing.
        FensterBereit = false;
        Abbruch(nullptr);
    }
}

// Suppresses the data control's own error message and lets it continue.
void BuchungsTabelle::Data1_Error(int, int& Response) { Response = ui::vbDataErrContinue; }

// Reloads the journal once the current event is done and returns to the booking. With lfdNr 0 the
// booking is the one current at that later time; its number is read before JournalLaden, as the
// reload replaces the recordset.
void BuchungsTabelle::JournalNeuLadenNachher(int32_t lfdNr) {
    ui::Nachher(this, [this, lfdNr] {
        int32_t nr = lfdNr;
        if (nr == 0) {
            try {
                const dao::Recordset rs = Data1->Recordset();
                if (rs.istOffen() && !rs.Bof() && !rs.Eof()) nr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
            } catch (const vb::Fehler&) {
            }
        }
        if (Eingabemodus) return;  // a new entry began meanwhile: its row stays where it is
        JournalLaden();
        BuchungFinden(nr);
    });
}

// False for a number of 0 or less, an empty journal or a booking that the journal query does not
// contain, for instance after its date was moved out of the period. The grid's position is then
// left alone.
bool BuchungsTabelle::BuchungFinden(int32_t lfdNr) {
    if (lfdNr <= 0) return false;
    try {
        dao::Recordset rs = Data1->Recordset();
        if (!rs.istOffen() || (rs.Bof() && rs.Eof())) return false;
        rs.FindFirst(QStringLiteral("LfdNr = ") + QString::number(lfdNr));
        if (rs.NoMatch()) return false;
        // The row count can be provisional, and the booking may lie further down than the rows
        // counted so far, so the count is settled before the bookmark is set.
        TDBGrid1->ZeilenzahlErmitteln();
        aufZeileZeigen(rs);
        return true;
    } catch (const vb::Fehler&) {
        return false;
    }
}

void BuchungsTabelle::aufZeileZeigen(const dao::Recordset& rs) {
    TDBGrid1->setBookmark(rs.Bookmark());
    // Refreshed here directly, because the RowColChange handler stops when the data control
    // already stands on this row, and then no Reposition would update the panel. During an entry
    // the panel is left as it is.
    if (FensterBereit && !Eingabemodus) {
        TKontoAktualisieren();
        BuchungsinfoAnzeigen();
    }
}
