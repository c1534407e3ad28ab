// The commands of the journal window's toolbar: new booking, save, cancel,
// change, delete with reverse posting, the repair of abandoned entries,
// search, options, voucher print and history.

#include <QLabel>

#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/Eingabefelder.h"
#include "framework/MenuBar.h"
#include "framework/Suche.h"
#include "journal/BuchungsTabelle.h"
#include "journal/BuchungsTabellenHaken.h"
#include "journal/Buchungspruefung.h"
#include "journal/Zellwerte.h"
#include "platform/dao/DaoError.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Datumsfeld.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Historie.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"

namespace buchungstabelle {
// These three hooks are empty until something assigns them. Buchungsoptionen, Historie and
// Belegdruck test them before the call and show a message instead, because calling an empty
// std::function throws std::bad_function_call.
std::function<void(const QFont&)> BuchungsOptionenZeigen;
std::function<void(int32_t, const QFont&)> BuchungsHistorieZeigen;
std::function<void(dao::Recordset&, QWidget*, const QFont&)> BuchungsbelegDrucken;
}  // namespace buchungstabelle

namespace {

using zellwerte::leer;
using zellwerte::wahr;
QString fehlerzeilen(const QString& satz, const vb::ErrObjekt& e) { return rohsql::Fehlerzeilen(satz, e.Number, e.Description); }
// Copies number and text out of the exception, so that the error outlives its catch block and can
// be reported once the clean-up is done.
void merken(vb::ErrObjekt& err, const vb::Fehler& e) {
    err.Number = e.Nummer();
    err.Description = e.Beschreibung();
}

// The tool is disabled while its command runs.
struct Werkzeugsperre {
    // May be null: Speichern starts the next booking with Neu(nullptr, false). The destructor
    // enables the tool again on every way out, including the early returns in Neu.
    ui::Tool* t;
    explicit Werkzeugsperre(ui::Tool* tool) : t(tool) {
        if (t) t->setEnabled(false);
    }
    ~Werkzeugsperre() {
        if (t) t->setEnabled(true);
    }
};

// The carried-over fields; Währung (10) is not carried: this window books
// the main currency only.
const char* const Kopierfelder[] = {"Belegdatum", "Belegnummer",   "Identnummer",  "EA",           "Buchungstext",
                                    "Ausgangskonto", "Gegenkonto", "UStKonto",     "Kostenstelle", "Vorlagennummer"};

// Position of a field in the record, or -1 where the recordset does not have it. Neu uses the
// position as an index into FeldwerteVorher and skips a field that gives -1.
int ordinal(const dao::Recordset& rs, const QString& name) {
    try {
        return rs.Fields(name).OrdinalPosition();
    } catch (const vb::Fehler&) {
        return -1;
    }
}

}  // namespace

QFont BuchungsTabelle::fensterschrift() const { return ElasticOne1[0] ? ElasticOne1[0]->font() : font(); }

// True means refused, and the message has already been shown, so callers just return. Both
// conditions must hold: a direct connection and the read-only setting for it.
bool BuchungsTabelle::nurLesenAbgelehnt() {
    if (!AktiverMandant().Direktverbindung || !DirektDatenbankNurLesen) return false;
    Meldung(DirektNurLesenMeldung());
    return true;
}

// Some tools change their meaning with Eingabemodus: "Schließen" cancels the entry instead of
// closing the window, and "Neu" saves the row instead of starting one. An unknown name does
// nothing.
void BuchungsTabelle::ActiveBar21_ToolClick(ui::Tool& tool) {
    // Also stops a second click that arrives while a command still runs, since the commands
    // disable their tool for that time.
    if (!tool.Enabled() || !tool.Visible()) return;
    const QString& n = tool.Name();
    if (n == QStringLiteral("Schließen")) {
        if (Eingabemodus)
            Abbruch(&tool);
        else
            Entladen();
    } else if (n == QStringLiteral("Neu")) {
        if (Eingabemodus)
            Speichern(&tool);
        else
            Neu(&tool, true);
    } else if (n == QStringLiteral("Ändern")) {
        Aendern();
    } else if (n == QStringLiteral("Korrektur")) {
        Korrektur();
    } else if (n == QStringLiteral("Kassenbuch")) {
        if (!BenutzerrechtPruefen(10)) return;
        if (Kassenbuch) Kassenbuch();
    } else if (n == QStringLiteral("Optionen")) {
        if (!BenutzerrechtPruefen(47) || Eingabemodus) return;
        Buchungsoptionen();
    } else if (n == QStringLiteral("Beleg+1") || n == QStringLiteral("Beleg-1")) {
        if (!BenutzerrechtPruefen(69) || Eingabemodus) return;
        if (BelegTauschen) BelegTauschen(n == QStringLiteral("Beleg+1"));
    } else if (n == QStringLiteral("Minusprüfung")) {
        if (Minuspruefung) Minuspruefung();
    } else if (n == QStringLiteral("Suchen")) {
        if (!Eingabemodus) Suchen();
    } else if (n == QStringLiteral("Belegdruck")) {
        Belegdruck();
    } else if (n == QStringLiteral("Historie")) {
        if (!Eingabemodus) Historie();
        // focusWidget() is the child of this window that last had the focus; the keyboard goes
        // back to it after the history, and also when entry mode kept the history from opening.
        if (QWidget* w = focusWidget()) w->setFocus();
    }
}

// --- Abbruch ---------------------------------------------------------------------

void BuchungsTabelle::Abbruch(ui::Tool* tool) {
    Werkzeugsperre sperre(tool);
    // Taken before anything is reset, so that the choice between removing a placeholder and
    // refreshing a changed row does not depend on what the calls in between do to the member.
    const bool neu = NeueBuchung;
    ZeileGeaendert = false;
    SaldenAnzeigen = Optionen().KontenSaldoAnzeige;
    Eingabemodus = false;
    TDBGrid1->CancelUpdate();
    dao::Recordset rs = Data1->Recordset();
    // Drops a pending AddNew or Edit, and with it the lock, then returns to optimistic locking.
    // Errors are swallowed so that the window still leaves entry mode below.
    try {
        if (rs.istOffen() && rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        if (rs.istOffen()) rs.SetLockEdits(false);
    } catch (const vb::Fehler&) {
    }
    BuchungswerteLeeren(BuchungswerteAltNeu);
    if (neu) {
        // The placeholder goes; nothing of it was posted.
        try {
            // The number is above 0 only when Neu has stored a placeholder. The test on Neubuchung
            // in the statement keeps a row that no longer carries the mark from being deleted by
            // its number alone.
            if (m_platzhalterLfdNr > 0)
                datenbank().SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(datenbank(), QStringLiteral("Journal")) +
                                                 " WHERE LfdNr = ?1 AND Neubuchung <> 0",
                                             {vb::Variant(m_platzhalterLfdNr)});
        } catch (const vb::Fehler& e) {
            Meldung(rohsql::Fehlerzeilen(QStringLiteral("Die begonnene Buchung konnte nicht entfernt werden!"), e));
        }
        m_platzhalterLfdNr = 0;
        // Must be 0 before JournalLaden, because a number left here would still be taken into the
        // query although its row is gone.
        m_zusatzLfdNr = 0;
        // While FensterBereit is false, TDBGrid1_RowColChange leaves the account panel and the
        // info line alone, so reloading does not update them for rows passed on the way. The
        // earlier value is put back, not simply true.
        const bool bereit = FensterBereit;
        FensterBereit = false;
        JournalLaden();
        FensterBereit = bereit;
        if (bereit) {
            WerkzeugeFreigeben(false);
            BestaendeBerechnen();
        }
        // The bookmark only tells that there was a current row before the new booking. The row
        // itself is found by its running number, as the journal has been read again since.
        if (!LesezeichenVorNeuanlage.istNull()) BuchungFinden(m_lfdNrVorNeuanlage);
    } else {
        TDBGrid1->RefreshRow();
    }
    TKontoAktualisieren();
    ModusSetzen(true, false);
    WerkzeugeFreigeben(false);
    TDBGrid1->setFocus();
}

// --- Neu -------------------------------------------------------------------------

void BuchungsTabelle::Neu(ui::Tool* tool, bool mitRecht) {
    // With mitRecht false neither the user right nor the read-only state is checked; Speichern
    // calls it so when one booking follows another. The method stores a marked placeholder row
    // first and then fills its cells, so a number is taken even before the user types.
    Werkzeugsperre sperre(tool);
    MandantZustand& m = AktiverMandant();
    const ProgrammOptionen& o = Optionen();
    // 1
    if (mitRecht && (!BenutzerrechtPruefen(44) || nurLesenAbgelehnt())) return;
    // 2
    BelegdruckNachSpeichern = false;
    SaldenAnzeigen = false;
    BuchungswerteLeeren(BuchungswerteAltNeu);
    dao::Recordset rs = Data1->Recordset();
    // 3
    m_lfdNrVorNeuanlage = 0;
    if (journalHatZeilen()) {
        try {
            // Before the first or after the last row there is no current record to read, so the
            // first row serves as the model for the values carried over.
            if (rs.Bof() || rs.Eof()) rs.MoveFirst();
            LesezeichenVorNeuanlage = vb::Variant(QString::fromLatin1(rs.Bookmark().toHex()));
            m_lfdNrVorNeuanlage = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
            // Kept in field order, because step 9 reads the values by the ordinal position of each
            // field.
            FeldwerteVorher = FeldwerteMerken(rs);
        } catch (const vb::Fehler&) {
        }
    } else {
        LesezeichenVorNeuanlage = vb::Variant::Null();
        FeldwerteVorher.clear();
    }
    // 4
    FensterBereit = false;
    // The column handlers return at once outside entry mode, so writing the placeholder does not
    // start their calculations.
    Eingabemodus = false;
    // 5: the placeholder reserves its running number at once; when another
    // station took the number meanwhile, the next one is tried.
    vb::ErrObjekt fehler;
    dao::Lesezeichen neu;
    NeuVersuche = 0;
    // Error 3022, the duplicate key of DAO, leads to another round; any other error ends the loop.
    // Each round clears the error first: if rounds one and two meet 3022 and the third succeeds,
    // NeuVersuche is 3 and fehler is empty. After three failures fehler still holds the last error
    // and step 7 gives up.
    for (int runde = 0; runde < 3; ++runde) {
        ++NeuVersuche;
        fehler.Clear();
        try {
            const vb::Variant lfdNr = NaechsterSchluessel(2, false);
            // No number at all is treated like a number already taken, so it also gets another
            // round.
            if (leer(lfdNr)) dao::JetFehler(3022);
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("Währung"), vb::Variant(m.Hauptwährung));
            rs.SetzeWert(QStringLiteral("Währungkurs"), vb::Variant(1.0));
            rs.SetzeWert(QStringLiteral("Währungseinheit"), vb::Variant(1.0));
            rs.SetzeWert(QStringLiteral("Währungsstellen"), vb::Variant(m.HauptwährungNachkomma));
            rs.SetzeWert(QStringLiteral("LfdNr"), lfdNr);
            rs.SetzeWert(QStringLiteral("Ausgangskonto"), vb::Variant(Finanzkontonummer()));
            // "B" makes ZeilenbetraegeBerechnen start from the gross amount and derive tax and net
            // from it.
            rs.SetzeWert(QStringLiteral("Rechenart"), vb::Variant(QStringLiteral("B")));
            rs.SetzeWert(QStringLiteral("EA"), vb::Variant(false));
            // The mark by which Abbruch and Korrektur tell a begun booking from a posted one.
            rs.SetzeWert(QStringLiteral("Neubuchung"), vb::Variant(true));
            if (m.Direktverbindung) rs.SetzeWert(QStringLiteral("TaldrinBuchung"), vb::Variant(true));
            // Today, or where today is outside the fiscal year the date step 11
            // gives anyway, so that the row lies in the period shown.
            rs.SetzeWert(QStringLiteral("Belegdatum"), vb::Variant::Datum(NeuesBelegdatum(
                                                            std::floor(vb::Date()), std::floor(vb::Date()), m.AktuellesBuchungsjahr,
                                                            m.GeschaeftsjahrBeginn, m.GeschaeftsjahrEnde, AnzeigeZeitraum)));
            rs.Update();
            neu = rs.LastModified();
            // After AddNew and Update a DAO recordset still stands on the row it had before, so it
            // is moved to the new one explicitly.
            rs.SetBookmark(neu);
            // Set only after Update has succeeded, so that a failed round does not leave the
            // number of a row that was never stored.
            m_platzhalterLfdNr = vb::CLng(lfdNr);
            break;
        } catch (const vb::Fehler& e) {
            merken(fehler, e);
            // The unfinished AddNew has to be dropped before the next round can begin its own. A
            // failure here must not hide the first error, which is already noted.
            try {
                if (rs.istOffen() && rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
            } catch (const vb::Fehler&) {
            }
            if (e.Nummer() != 3022) break;
        }
    }
    // 6
    Eingabemodus = false;
    // Switched on before the error branch as well, since the window must react to row changes
    // again whether or not the placeholder was stored.
    FensterBereit = true;
    SpeichernPerBefehl = false;
    // 7
    if (fehler) {
        Meldung(fehlerzeilen(QStringLiteral("Fehler beim Erzeugen der neuen Buchung!"), fehler));
        SaldenAnzeigen = o.KontenSaldoAnzeige;
        TDBGrid1->CancelUpdate();
        ModusSetzen(true, false);
        BuchungswerteLeeren(BuchungswerteAltNeu);
        JournalLaden();
        return;
    }
    // The grid shows the new row and stands on it. The query reads a row
    // through its condition: a placeholder outside the period or the search
    // is taken into it by its running number while it is entered.
    bool sichtbar = false;
    // Setting the bookmark alone does not prove that the query shows the row. Only when the
    // running number read back is the placeholder's does the grid stay as it is; an error or
    // another number leads to reading the journal again.
    try {
        rs.SetBookmark(neu);
        sichtbar = vb::CLng(rs.Wert(QStringLiteral("LfdNr"))) == m_platzhalterLfdNr;
    } catch (const vb::Fehler&) {
    }
    if (sichtbar) {
        // At the end of the key set until the journal is read again.
        m_folgt = true;
        TDBGrid1->Refresh();
        TDBGrid1->ZeilenzahlErmitteln();
        TDBGrid1->setBookmark(neu);
        m_folgt = false;
        // One more row, of no amount yet.
        if (TDBGrid1->AktuelleZeile() >= 0) Bestaende.AbPositionNachtragen(TDBGrid1->AktuelleZeile(), vb::Currency(), 1);
        // The grid now has one row more without a reload, so what was remembered from fetching
        // rows is discarded. buchungLoeschen resets the same two members after taking a row away.
        AbrufLesezeichen.clear();
        m_zuletztGeholt = -1;
    } else {
        m_zusatzLfdNr = m_platzhalterLfdNr;
        JournalLaden();
        BuchungFinden(m_platzhalterLfdNr);
        // Fetched again after JournalLaden, so that the lock and the Edit below go to the
        // recordset the window now works with.
        rs = Data1->Recordset();
    }
    // 8: the placeholder stays locked for other stations until it is saved
    // or cancelled, whatever the locking mode.
    try {
        rs.SetLockEdits(true);
        rs.Edit();
    } catch (const vb::Fehler& e) {
        merken(fehler, e);
    }
    // 9
    if (!LesezeichenVorNeuanlage.istNull()) {
        // The index n links Kopierfelder with the option array, so the order of the names is part
        // of the stored settings' meaning: n = 5 is "Ausgangskonto" and is switched by
        // BuchungsMaskeKopierfeld[5]. Reordering one without the other would carry over the wrong
        // fields.
        for (size_t n = 0; n < std::size(Kopierfelder); ++n) {
            if (!o.BuchungsMaskeKopierfeld[n]) continue;
            const QString feld = QString::fromLatin1(Kopierfelder[n]);
            const int i = ordinal(rs, feld);
            // A field that is missing or was empty in the previous row is skipped, which leaves
            // the placeholder's own value in place.
            if (i < 0 || static_cast<size_t>(i) >= FeldwerteVorher.size() || FeldwerteVorher[static_cast<size_t>(i)].istEmpty())
                continue;
            zelleSetzen(feld, FeldwerteVorher[static_cast<size_t>(i)]);
        }
    }
    // 10
    if (m.Beleghoch) {
        // Runs after the carry-over, so a suggested number replaces a carried one. An empty
        // suggestion leaves the cell as it is and is reported.
        const QString nummer = BelegnummerVorschlagen(m.AktuellerBelegkreislauf);
        if (nummer.isEmpty())
            Meldung(QStringLiteral("Die nächste Belegnummer aus Kreislauf ") + QString::number(m.AktuellerBelegkreislauf) +
                    QStringLiteral(" passt nicht mehr in das Feld Belegnummer!\rEs wird keine Belegnummer vorgeschlagen."));
        else
            zelleSetzen(QStringLiteral("Belegnummer"), vb::Variant(nummer));
    }
    // 11
    std::optional<double> datum;
    // The date may have been carried from the previous booking. If it is empty or unreadable,
    // datum stays unset and NeuesBelegdatum has to choose without it.
    try {
        const vb::Variant d = zelle(QStringLiteral("Belegdatum"));
        if (!leer(d)) datum = vb::CDate(d);
    } catch (const vb::Fehler&) {
    }
    const double neuesDatum = NeuesBelegdatum(datum, std::floor(vb::Date()), m.AktuellesBuchungsjahr, m.GeschaeftsjahrBeginn,
                                              m.GeschaeftsjahrEnde, AnzeigeZeitraum);
    if (!datum || neuesDatum != *datum) zelleSetzen(QStringLiteral("Belegdatum"), vb::Variant::Datum(neuesDatum));
    // 12
    zelleSetzen(QStringLiteral("Brutto"), vb::Variant(vb::Currency()));
    // 13
    SaldenAnzeigen = true;
    // Must come before steps 14 and 15: both go through TDBGrid1_AfterColUpdate, which does
    // nothing outside entry mode.
    ModusSetzen(false, true);
    ZeilenbetraegeBerechnen();
    ZusatzspaltenAktualisieren();
    // 14: a carried counter account brings its VAT account and rate, 15: a
    // carried template fills the row, as picking them from the lists does.
    vb::FehlerUebergehen([&] {
        auswahlUebernehmen(Konto[1], QStringLiteral("KontoNr"), zelle(QStringLiteral("Gegenkonto")), QStringLiteral("GegKto"));
    });
    // The template comes second on purpose of precedence: vorlageEinsetzen clears the VAT account
    // and rate that the counter account has just brought and sets its own.
    vb::FehlerUebergehen([&] {
        auswahlUebernehmen(Vorlage[0], QStringLiteral("Nr"), zelle(QStringLiteral("Vorlagennummer")), QStringLiteral("Nr"));
    });
    TKontoAktualisieren();
}

// --- Speichern -------------------------------------------------------------------

void BuchungsTabelle::Speichern(ui::Tool* tool) {
    // The tool is locked by hand here. Each of the three ways out calls freigeben, and a further
    // return would have to do so too, or the tool stays disabled.
    if (tool) tool->setEnabled(false);
    const auto freigeben = [tool] {
        if (tool) tool->setEnabled(true);
    };
    // 2
    if (NeueBuchung) SpeichernPerBefehl = true;
    const bool neu = NeueBuchung;
    // 3
    m_geschriebeneLfdNr = 0;
    const long position = TDBGrid1->AktuelleZeile();
    // Update makes the grid write its row, and that write reports its running number in
    // m_geschriebeneLfdNr. As it was set to 0 just before, a 0 afterwards means that nothing was
    // written, even if Update returns true.
    bool ok = TDBGrid1->Update();
    dao::Recordset rs = Data1->Recordset();
    // A change without any typed cell: nothing to write, the row is let go.
    if (ok && m_geschriebeneLfdNr == 0) {
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
            rs.SetLockEdits(false);
        } catch (const vb::Fehler&) {
        }
        // A new booking is saved only by writing its row.
        if (neu) ok = false;
    }
    // 4
    if (!ok) {
        // The entry stays open: mode and placeholder number are untouched, so the user can correct
        // the row and save again, or cancel it and have the placeholder removed.
        SpeichernPerBefehl = false;
        TDBGrid1->setFocus();
        BelegdruckNachSpeichern = false;
        freigeben();
        return;
    }
    // 5a: the history copy went with the row. b
    int32_t lfdNr = m_geschriebeneLfdNr;
    // No row was written, which at this point can only be a change without typed cells; the number
    // of the current row is used to find it again.
    if (lfdNr == 0) {
        try {
            lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
        } catch (const vb::Fehler&) {
        }
    }
    // Printed before the journal is read again, while the recordset has not yet been replaced or
    // moved by JournalLaden.
    if (BelegdruckNachSpeichern) Belegdruck();
    // c
    ModusSetzen(true, false);
    // The row is now a real booking and no longer a placeholder. With the number at 0, a later
    // Abbruch has nothing to delete until Neu stores the next placeholder.
    m_platzhalterLfdNr = 0;
    m_zusatzLfdNr = 0;
    // d: a new booking stays where it was entered, the balances are summed
    // again from the query, and the next booking starts at once; a change
    // is shown in its new place.
    if (neu) {
        // The placeholder had no amount: the total grows by the booking's.
        if (position >= 0) Bestaende.AbPositionNachtragen(position, m_geschriebenerBetrag, 0);
        // Passes no tool, so the button stays disabled until freigeben below. Neu itself resets
        // SpeichernPerBefehl and BelegdruckNachSpeichern, which is why this branch does not.
        Neu(nullptr, false);
        freigeben();
        return;
    }
    JournalLaden();
    BuchungFinden(lfdNr);
    // e
    SaldenAnzeigen = Optionen().KontenSaldoAnzeige;
    TDBGrid1->setFocus();
    BelegdruckNachSpeichern = false;
    freigeben();
}

// --- Ändern ----------------------------------------------------------------------

void BuchungsTabelle::Aendern() {
    if (!BenutzerrechtPruefen(45) || nurLesenAbgelehnt()) return;
    ZeileGeaendert = false;
    if (!journalHatZeilen()) return;
    dao::Recordset rs = Data1->Recordset();
    try {
        // A booking in a closed month is not opened for change, and neither is one whose date
        // cannot be read.
        if (!BuchungsmonatOffen(rs.Wert(QStringLiteral("Belegdatum")))) return;
    } catch (const vb::Fehler&) {
        return;
    }
    ModusSetzen(false, false);
    // The journal locks optimistically: another station's change shows at the save.
    vb::ErrObjekt fehler;
    try {
        rs.SetLockEdits(false);
        rs.Edit();
    } catch (const vb::Fehler& e) {
        merken(fehler, e);
    }
    if (fehler) {
        Meldung(fehlerzeilen(QStringLiteral("Fehler beim Versuch, die Daten zu ändern!"), fehler));
        SaldenAnzeigen = Optionen().KontenSaldoAnzeige;
        TDBGrid1->CancelUpdate();
        // Takes back the entry mode that was switched on before Edit was tried, so a failed Edit
        // leaves the window browsing.
        ModusSetzen(true, false);
        return;
    }
    BuchungswerteLeeren(BuchungswerteAltNeu);
    // Index 1 takes the booking as it was before the change; buchungLoeschen fills the same index
    // with the booking it reverses.
    BuchungswerteMerken(1, BuchungswerteAltNeu, rs);
    SaldenAnzeigen = true;
    TKontoAktualisieren();
    FeldwerteVorher = FeldwerteMerken(rs);
}

// --- Korrektur -------------------------------------------------------------------

void BuchungsTabelle::Korrektur() {
    if (!BenutzerrechtPruefen(46) || !StammdatenLöschenErlaubt() || nurLesenAbgelehnt()) return;
    if (!journalHatZeilen()) return;
    dao::Recordset rs = Data1->Recordset();
    bool platzhalter = false;
    vb::Variant datum;
    try {
        platzhalter = wahr(rs.Wert(QStringLiteral("Neubuchung")));
        datum = rs.Wert(QStringLiteral("Belegdatum"));
    } catch (const vb::Fehler&) {
        return;
    }
    if (platzhalter) {
        const QString frage = QStringLiteral(
            "Achtung! Die aktuelle Buchung ist eine abgebrochene Neubuchung.\rDiese kann nicht per Korrekturbuchung bearbeitet "
            "werden.\r\rSollen jetzt solche Buchungen entfernt werden?\r\rEine Buchungsprüfung sollte anschließend durchgeführt "
            "werden.\r\rIn einem Netzwerk darf die Reparatur nur erfolgen,\rwenn auf keiner anderen Station momentan gebucht wird!");
        if (Meldung(frage, knopf::vbYesNo | knopf::vbQuestion, Caption()) != ui::vbYes) return;
        // Works on the whole journal, not just on the current row. Placeholders that another
        // workstation is still entering are kept and counted in belegt, which the message reports
        // separately.
        const Reparaturergebnis r = NeubuchungenEntfernen(datenbank(), AktiverMandant().Direktverbindung);
        if (!r.ok) {
            Meldung(fehlerzeilen(QStringLiteral("Fehler beim Entfernen der abgebrochenen Neubuchungen!"), r.fehler));
        } else {
            QString text = r.entfernt == 1 ? QStringLiteral("Es wurde 1 abgebrochene Neubuchung entfernt.")
                                           : QStringLiteral("Es wurden %1 abgebrochene Neubuchungen entfernt.").arg(r.entfernt);
            if (r.belegt > 0)
                text += (r.belegt == 1 ? QStringLiteral("\r\r1 Neubuchung wird gerade an einem Arbeitsplatz erfasst und bleibt erhalten.")
                                       : QStringLiteral("\r\r%1 Neubuchungen werden gerade an einem Arbeitsplatz erfasst und bleiben erhalten.")
                                             .arg(r.belegt));
            Meldung(text);
        }
        JournalLaden();
        return;
    }
    // Only a posted booking in an open month reaches the question; the deletion itself is left to
    // buchungLoeschen.
    if (BuchungsmonatOffen(datum)) {
        if (Meldung(QStringLiteral("Möchten Sie die aktuelle Buchung löschen?"), knopf::vbYesNo | knopf::vbQuestion,
                    ui::ProgrammTitel() + QStringLiteral(" - ") + Caption()) == ui::vbYes)
            buchungLoeschen();
    }
    TDBGrid1->setFocus();
}

// Reverses the posting, keeps a history copy and deletes the row in one transaction, then corrects
// the running balances instead of reading the journal again where it can. Returns true only when
// the booking is gone.
bool BuchungsTabelle::buchungLoeschen() {
    dao::Recordset rs = Data1->Recordset();
    vb::ErrObjekt fehler;
    bool historieGemeldet = false;
    long position = -1;
    vb::Currency betrag;
    try {
        position = rs.AbsolutePosition();
    } catch (const vb::Fehler&) {
    }
    {
        // The transaction lives in this inner block, so it has ended before a message box waits
        // for the user and holds no locks open meanwhile.
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        try {
            // Locked and read again: the reversal takes off what is stored now.
            rs.SetLockEdits(true);
            rs.Edit();
            rs.CancelUpdate();
            rs.SetLockEdits(false);
            BuchungswerteLeeren(BuchungswerteAltNeu);
            BuchungswerteMerken(1, BuchungswerteAltNeu, rs);
            // Worked out while the row can still be read; after the deletion this amount is needed
            // to correct the balances.
            betrag = Journalbetrag(Finanzkontonummer(), rs.Wert(QStringLiteral("EA")), rs.Wert(QStringLiteral("Brutto")),
                                   rs.Wert(QStringLiteral("Netto")), rs.Wert(QStringLiteral("Ausgangskonto")),
                                   rs.Wert(QStringLiteral("Gegenkonto")));
            FeldwerteVorher.assign(1, vb::Variant());
            const bool ok = BuchungSchreibenUndVerbuchen(
                BuchungswerteAltNeu, false,
                [&] {
                    // The history copy reads the row, so it must precede Delete. If it fails, the
                    // exception stops the reversal as well, and historieGemeldet keeps a second
                    // message from appearing.
                    if (!JournalHistorieSpeichern(FeldwerteVorher, rs, true)) {
                        historieGemeldet = true;
                        throw vb::Fehler(3000, QStringLiteral("Die Historie der Buchung konnte nicht gespeichert werden."));
                    }
                    rs.Delete();
                },
                &fehler);
            if (ok) t.Festschreiben();
        } catch (const vb::Fehler& e) {
            merken(fehler, e);
        }
        try {
            rs.SetLockEdits(false);
        } catch (const vb::Fehler&) {
        }
    }
    BuchungswerteLeeren(BuchungswerteAltNeu);
    if (fehler) {
        if (!historieGemeldet) Meldung(fehlerzeilen(QStringLiteral("Die Buchung wurde nicht gelöscht!"), fehler));
        return false;
    }
    // The row after the deleted one, or the new last row; the balances from
    // the deleted row's place on, the total less its amount.
    const long zeilen = TDBGrid1->Zeilenzahl();
    // Set while the grid is refreshed and repositioned, as in Neu, and cleared before the panel is
    // updated once for the final row.
    m_folgt = true;
    TDBGrid1->Refresh();
    // With 120 rows before and 119 now, only the own deletion has shown, so correcting from its
    // position is enough. With any other count the rows have changed in further ways, and the
    // balances are summed anew.
    if (TDBGrid1->Zeilenzahl() == zeilen - 1) {
        if (position >= 0) Bestaende.AbPositionNachtragen(position, -betrag, -1);
    } else {
        BestaendeBerechnen();
    }
    AbrufLesezeichen.clear();
    m_zuletztGeholt = -1;
    try {
        if (!(rs.Bof() && rs.Eof())) {
            // After Delete the recordset still stands on the removed record. MoveNext reaches its
            // successor; past the end, MoveLast takes the new last row.
            rs.MoveNext();
            if (rs.Eof()) rs.MoveLast();
        }
        if (!rs.Bof() && !rs.Eof()) TDBGrid1->setBookmark(rs.Bookmark());
    } catch (const vb::Fehler&) {
    }
    m_folgt = false;
    if (!journalHatZeilen()) {
        JournalLaden();
    } else {
        TKontoAktualisieren();
        BuchungsinfoAnzeigen();
    }
    WerkzeugeFreigeben(false);
    return true;
}

// --- Optionen, Suchen, Belegdruck, Historie --------------------------------------------

void BuchungsTabelle::Buchungsoptionen() {
    if (!buchungstabelle::BuchungsOptionenZeigen) {
        Meldung(QStringLiteral("Die Buchungsoptionen sind nicht verfügbar."));
        return;
    }
    buchungstabelle::BuchungsOptionenZeigen(fensterschrift());
    ui::DoEvents();
    // The fields are set up again so that options changed in the dialog take effect in this window
    // without reopening it.
    ZahlenfeldEinrichten(TDBNumber1[0], 5, true);
    ZahlenfeldEinrichten(TDBNumber1[1], 5, true);
    DatumsfeldEinrichten(TDBDate1, false, true);
}

void BuchungsTabelle::Suchen() {
    // Remembers the search condition from before the dialog; the journal is read again only if it
    // differs afterwards, so a search left unchanged costs no reload.
    GemerkterWert = vb::Variant(Suche.suchsql);
    dao::Recordset rs = Data1->Recordset();
    DatensatzSuchen(Suche, rs, fensterschrift(), AktiverMandant().Direktverbindung);
    if (Suche.suchsql != vb::CStr(GemerkterWert)) {
        JournalLaden();
        WerkzeugeFreigeben(false);
    }
    TDBGrid1->setFocus();
}

void BuchungsTabelle::Belegdruck() {
    if (!journalHatZeilen()) return;
    if (!buchungstabelle::BuchungsbelegDrucken) {
        Meldung(QStringLiteral("Der Belegdruck ist nicht verfügbar."));
        return;
    }
    dao::Recordset rs = Data1->Recordset();
    buchungstabelle::BuchungsbelegDrucken(rs, this, fensterschrift());
}

void BuchungsTabelle::Historie() {
    int32_t lfdNr = 0;
    bool vorhanden = false;
    try {
        // An empty journal leaves vorhanden false and so gets the same message as a booking
        // without history.
        if (journalHatZeilen()) {
            dao::Recordset rs = Data1->Recordset();
            vorhanden = wahr(rs.Wert(QStringLiteral("HistorieVorhanden")));
            lfdNr = vb::CLng(rs.Wert(QStringLiteral("LfdNr")));
        }
    } catch (const vb::Fehler&) {
    }
    if (!vorhanden) {
        Meldung(QStringLiteral("Für die aktuelle Buchung ist keine Buchungshistorie vorhanden."));
        return;
    }
    if (!buchungstabelle::BuchungsHistorieZeigen) {
        Meldung(QStringLiteral("Die Buchungshistorie ist nicht verfügbar."));
        return;
    }
    buchungstabelle::BuchungsHistorieZeigen(lfdNr, fensterschrift());
    ui::DoEvents();
}
