// The validation of the master-data window: the checks per kind, and the
// write of the record with its follow-ups in one transaction.

#include <QApplication>

#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "masterdata/StammMaske.h"
#include "masterdata/Vorlagenbetraege.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Einrichtung.h"
#include "posting/Kontonummer.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"

namespace {

const QChar cr(13);
const QString kKorrigieren = QStringLiteral("Bitte korrigieren Sie die Eingabe!");

// Null and Empty both become an empty string, so callers can trim and compare without testing
// first. leer() and ganzzahl() build on this.
QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }
bool leer(const vb::Variant& v) { return text(v).trimmed().isEmpty(); }

// A whole number of a key field; 0 when it holds none.
int64_t ganzzahl(const vb::Variant& v) {
    if (leer(v)) return 0;
    try {
        // The cast drops the fraction, so 12.7 gives 12. Text that is no number raises vb::Fehler
        // and ends as 0, the same result as an empty value, so a caller that must tell empty from
        // 0 has to ask leer() first.
        return int64_t(vb::CDbl(v));
    } catch (const vb::Fehler&) {
        return 0;
    }
}

// The rows that use a value, on the given database.
long verwendungen(dao::Database& db, const QString& tabelle, const QString& bedingung) {
    // The condition goes into the SQL text as it stands. The callers in this file build it from
    // numbers formatted with QString::number, never from raw field text, and new callers must keep
    // to that.
    try {
        dao::Recordset rs =
            db.OpenRecordset(QStringLiteral("SELECT COUNT(*) AS Anzahl FROM ") + tabelle + QStringLiteral(" WHERE ") + bedingung,
                             dao::dbOpenSnapshot);
        const long n = rs.Eof() ? 0 : long(vb::CDbl(rs.Wert(0)));
        rs.Close();
        return n;
    } catch (const vb::Fehler&) {
        // A query that fails counts as no use at all, just like a table without matching rows.
        return 0;
    }
}

// Thrown inside the save transaction when a follow-up reported for itself.
struct SchonGemeldet {};

}  // namespace

// Puts the message together from three choices: the label by kind, "angegebene" or "geänderte" by
// NeuerDatensatz, and the ending by whether the window closes. Changing a cost centre (kind 5) in
// the open window gives "Die geänderte Kostenstellen-Nr ist bereits vorhanden!", followed by the
// request for an unused number "bzw. die alte". Kinds without a case of their own get the article
// label.
QString StammMaske::DoppelterSchluesselText(bool schliessend) const {
    QString k;
    switch (Stammdatenart) {
    case 1: k = QStringLiteral("Konto-Nr"); break;
    case 3: k = QStringLiteral("Vorlagen-Nr"); break;
    case 5: k = QStringLiteral("Kostenstellen-Nr"); break;
    case 106: k = QStringLiteral("Umsatzsteuerkürzel"); break;
    case 2001: k = QStringLiteral("Kunden-Nr"); break;
    default: k = QStringLiteral("Artikel-Nr"); break;
    }
    const QString erste = QStringLiteral("Die ") +
                          (NeuerDatensatz ? QStringLiteral("angegebene") : QStringLiteral("geänderte")) + u' ' + k +
                          QStringLiteral(" ist bereits vorhanden!");
    // On closing there is no second try: Data1_Validate calls Abbrechen() after a failed
    // Pruefen(true), so the text announces the end of the save instead of asking for another
    // number.
    if (schliessend && Stammdatenart != 1 && Stammdatenart != 106)
        return erste + cr + QStringLiteral("Das Speichern muß daher abgebrochen werden.");
    return erste + cr + QStringLiteral("Bitte geben Sie eine noch nicht vorhandene ") +
           (NeuerDatensatz ? QString() : QStringLiteral("bzw. die alte ")) + k +
           QStringLiteral(" ein und speichern dann erneut.");
}

// The message comes first, then the page change, then the focus, so that the field is on the
// visible page when it receives the focus. A null field is accepted because
// Schluesselsteuerelement() returns none for unknown kinds.
void StammMaske::eingabeFehler(const QString& text, QWidget* feld, bool ersteSeite) {
    Meldung(text, knopf::vbOKOnly);
    if (ersteSeite && TabOne1->Tab() != 0) TabOne1->setTab(0);
    if (feld && feld->isEnabled()) feld->setFocus();
}

// The one place that ties a kind to its key control; Schluesselwert() and Pruefen() both go
// through it. Kind 1 uses a text field, since account numbers are handled as text, and the other
// kinds use number fields.
QWidget* StammMaske::Schluesselsteuerelement() const {
    switch (Stammdatenart) {
    case 1: return TDBText1[0];
    case 3: return TDBNumber1[1];
    case 5: return TDBNumber1[6];
    case 106: return TDBNumber1[8];
    case 107: return TDBNumber1[11];
    case 2001: return TDBNumber1[13];
    case 2002: return TDBNumber1[14];
    default: return nullptr;
    }
}

// Takes the key from the control instead of the recordset, so it is the number now in the window.
// The Alte... members hold the last saved number to compare it with. Unknown kinds give Null.
vb::Variant StammMaske::Schluesselwert() const {
    QWidget* w = Schluesselsteuerelement();
    return w ? ui::GebundenerWert(w) : vb::Variant::Null();
}

// Decides whether the record may be written and runs before SatzSchreiben() on both save paths of
// Data1_Validate. It is more than a test: for kind 3 it takes over the open schedule row and
// resets VAT values that no longer fit. Kinds without a case pass unchecked.
bool StammMaske::Pruefen(bool schliessend) {
    const vb::Variant schluessel = Schluesselwert();
    QWidget* feld = Schluesselsteuerelement();
    const MandantZustand& m = AktiverMandant();
    // Follows the connection of the window. Only the cost centre counts below use it; the article
    // and VAT code counts go to MandantDatenbank in either case.
    dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    // Returns false so that a case can report the duplicate and leave in one statement.
    auto doppelt = [&] {
        eingabeFehler(DoppelterSchluesselText(schliessend), feld, true);
        return false;
    };
    switch (Stammdatenart) {
    case 1: {
        const QString nr = text(schluessel).trimmed();
        if (nr.isEmpty()) {
            eingabeFehler(QStringLiteral("Die Konto-Nr fehlt noch!") + cr + cr + kKorrigieren, feld, true);
            return false;
        }
        // An unchanged number is not looked up, because the record itself already occupies it. The
        // comparison uses trimmed text, so " 1200 " equals a stored "1200" and does not count as a
        // change.
        if (NeuerDatensatz || nr != AlteKontoNr) {
            if (!SchluesselFrei(1, vb::Variant(nr))) return doppelt();
            // A changed account number needs the confirmation and the renumbering of the update
            // path. The unload path sets follow-ups only for kinds 3 and 2001, so the change is
            // refused here and the caller discards the input.
            if (!NeuerDatensatz && schliessend) {
                Meldung(QStringList{QStringLiteral("Beim Schließen des Fensters und gleichzeitiger Änderung der"),
                                    QStringLiteral("Konto-Nr können die Änderungen leider nicht abgespeichert werden!"),
                                    QString(), QStringLiteral("Die Daten werden daher auf die alten Werte zurückgesetzt!")}
                            .join(cr),
                        knopf::vbOKOnly);
                return false;
            }
        }
        return true;
    }
    case 3: {
        // A schedule row still open must be valid before anything is written.
        if (!ZeitplanUebernehmen()) {
            // The schedule grid sits on the second page, which has to be in front before the grid
            // takes the focus.
            if (TabOne1->Tab() != 1) TabOne1->setTab(1);
            TDBGrid2[1]->setFocus();
            return false;
        }
        const QString ust = KontoUSt->BoundText();
        // The combo can still be bound to an account after its text was cleared or overtyped. The
        // text shown must begin with the bound number: with "1776" bound and an empty text the
        // assignment is dropped, the rate goes to 0 and the amounts are worked out again.
        if (!ust.isEmpty() && !KontoUSt->Text().startsWith(ust)) {
            KontoUSt->setBoundText(QString());
            KontoUSt->setDataChanged(false);
            UStProzentsatz->setValue(vb::Variant(0.0));
            VorlagenBetraegeBerechnen(-1);
        }
        // Read only after the correction above, so u is already empty when the VAT account has
        // just been dropped.
        const QString a = KontoAusgang->BoundText(), g = KontoGegen->BoundText(), u = KontoUSt->BoundText();
        // Two unassigned accounts do not count as equal: "1200" twice is refused, while two empty
        // fields pass.
        auto gleich = [](const QString& x, const QString& y) { return !x.isEmpty() && x == y; };
        if (gleich(a, g) || gleich(a, u) || gleich(g, u)) {
            eingabeFehler(QStringList{QStringLiteral("Die Konten für Ausgangs-, Gegen- u. Umsatzsteuer-Konto"),
                                      QStringLiteral("müssen unterschiedlich zugewiesen sein!"), QString(), kKorrigieren}
                              .join(cr),
                          KontoAusgang, true);
            return false;
        }
        // Without a VAT account there can be no VAT rate. The -1 tells the calculation that none
        // of the three amounts was the one typed.
        if (u.isEmpty()) {
            UStProzentsatz->setValue(vb::Variant(0.0));
            VorlagenBetraegeBerechnen(-1);
        }
        if ((NeuerDatensatz || ganzzahl(schluessel) != AlteVorlagenNr) && !SchluesselFrei(3, schluessel)) return doppelt();
        return true;
    }
    case 5:
    case 2001:
    case 2002: {
        const char* fehlt = Stammdatenart == 5      ? "Die Kostenstelle fehlt noch!"
                            : Stammdatenart == 2001 ? "Die Kunden-Nr fehlt noch!"
                                                    : "Die Artikel-Nr fehlt noch!";
        // Emptiness is tested on the value itself, because ganzzahl() returns 0 for an empty field
        // and for a typed 0 alike.
        if (leer(schluessel)) {
            eingabeFehler(QString::fromUtf8(fehlt) + cr + cr + kKorrigieren, feld, false);
            return false;
        }
        const int64_t neu = ganzzahl(schluessel);
        // AlteKostenstelle is kept as a Variant and may be empty, so it is converted first; the
        // other two kinds share the numeric AlteNr.
        const int64_t alt = Stammdatenart == 5 ? ganzzahl(AlteKostenstelle) : AlteNr;
        if (NeuerDatensatz || neu != alt) {
            if (!SchluesselFrei(Stammdatenart, schluessel)) return doppelt();
            // Booked, finalised and invoiced rows keep their number: a number
            // in use is not changed at all.
            if (!NeuerDatensatz && Stammdatenart != 2001) {
                const QString a = QString::number(alt);
                QString verwendet;
                if (Stammdatenart == 5) {
                    // The search is for the old number, the one that existing rows refer to.
                    // Templates are only searched when no booking uses it, so the message names
                    // the first place found.
                    if (verwendungen(db, QStringLiteral("Journal"), QStringLiteral("Kostenstelle = ") + a) > 0)
                        verwendet = QStringLiteral("in Buchungen");
                    else if (verwendungen(db, QStringLiteral("Buchungsvorlagen"), QStringLiteral("Kostenstelle = ") + a) > 0)
                        verwendet = QStringLiteral("in Buchungsvorlagen");
                } else {
                    dao::Database mdb = m.MandantDatenbank;
                    // ArtikelNr is compared as text here, hence the quotes around the number.
                    if (verwendungen(mdb, QStringLiteral("Vorgangszeilen"), QStringLiteral("ArtikelNr = '") + a + u'\'') > 0)
                        verwendet = QStringLiteral("in Rechnungen");
                }
                if (!verwendet.isEmpty()) {
                    const QString was = Stammdatenart == 5 ? QStringLiteral("Die Kostenstelle ") : QStringLiteral("Die Artikel-Nr ");
                    eingabeFehler(was + a + QStringLiteral(" wird ") + verwendet +
                                      QStringLiteral(" verwendet und kann nicht geändert werden!") + cr + cr + kKorrigieren,
                                  feld, false);
                    return false;
                }
            }
        }
        return true;
    }
    case 106: {
        // Readers take the first code of a number: it must be there and unique.
        bool frei = !leer(schluessel);
        if (frei) {
            vb::Variant lfd = vb::Variant::Null();
            try {
                lfd = Data1->Recordset().Wert(QStringLiteral("LfdNr"));
            } catch (const vb::Fehler&) {
            }
            QString bedingung = QStringLiteral("Nr = ") + QString::number(ganzzahl(schluessel));
            // Leaves the record's own row out of the count, otherwise saving an unchanged code
            // would find itself. For code 3 in row 12 the condition is "Nr = 3 AND LfdNr <> 12";
            // without a LfdNr every row with that code counts.
            if (!leer(lfd)) bedingung += QStringLiteral(" AND LfdNr <> ") + QString::number(ganzzahl(lfd));
            dao::Database mdb = m.MandantDatenbank;
            frei = verwendungen(mdb, QStringLiteral("UStKuerzel"), bedingung) == 0;
        }
        if (!frei) return doppelt();
        return true;
    }
    case 107: {
        const int64_t jahr = ganzzahl(ui::GebundenerWert(TDBNumber1[11]));
        int64_t erstes = 0;
        try {
            erstes = ganzzahl(Data1->Recordset().Wert(QStringLiteral("ErstesBuchungsjahr")));
        } catch (const vb::Fehler&) {
        }
        // An empty year arrives as 0 and fails the lower limit. The first booking year only counts
        // when it is known: with 2015, the year 2014 is refused and 2015 accepted; with 0, only
        // the range 1900 to 2100 applies.
        if (jahr < 1900 || jahr > 2100 || (erstes > 0 && jahr < erstes)) {
            QString t = QStringLiteral("Das Buchungsjahr muss zwischen 1900 und 2100 liegen");
            if (erstes > 0) t += QStringLiteral(" und darf nicht vor dem ersten Buchungsjahr ") + QString::number(erstes) +
                                 QStringLiteral(" liegen");
            eingabeFehler(t + u'!' + cr + cr + kKorrigieren, TDBNumber1[11], false);
            return false;
        }
        return true;
    }
    default: return true;
    }
}

namespace {

// The edited values of the window, to give them back after a failed save.
struct Eingaben {
    // QPointer becomes null when its widget is destroyed, so zurueck() can skip fields that
    // vanished in the meantime.
    std::vector<std::pair<QPointer<QWidget>, vb::Variant>> werte;
    // Collects only bound fields marked as changed, so it has to be created before the first write
    // attempt. Untouched fields are neither stored nor given back.
    explicit Eingaben(QWidget* fenster) {
        for (QWidget* w : fenster->findChildren<QWidget*>())
            if (ui::GebundenGeaendert(w)) werte.emplace_back(w, ui::GebundenerWert(w));
    }
    void zurueck() const {
        for (const auto& [w, v] : werte) {
            if (!w) continue;
            ui::GebundenenWertZeigen(w, v);
            // The restored value has to count as pending input again, so the mark is set after the
            // value is shown.
            ui::GebundenGeaendertSetzen(w, true);
        }
    }
};

}  // namespace

// Writes the record and its dependent rows in one transaction, so either all of it stays or
// nothing does. The caller must have passed Pruefen() first; folge says that the key changed and
// other rows must follow. True is returned only after the commit. On false the user has been told
// and the input is back in the window, so callers show no further message.
bool StammMaske::SatzSchreiben(bool folge) {
    const MandantZustand& m = AktiverMandant();
    dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    // Key, input and new-record state are taken before the write, because the follow-ups and the
    // recovery after a failure both need them as they were at the start.
    const vb::Variant schluessel = Schluesselwert();
    const Eingaben eingaben(this);
    const bool neu = NeuerDatensatz;
    // These flags steer the way out. vorlagenFehler selects the message, satzGeschrieben tells the
    // recovery that a new row was written and then rolled back, and geschrieben becomes true only
    // after the commit.
    bool vorlagenFehler = false;
    bool satzGeschrieben = false;
    bool geschrieben = false;
    // The renumbering finds the bookings of the account through the journal's
    // account indexes; they are made before the transaction if missing.
    if (folge && Stammdatenart == 1) JournalIndizesSicherstellen();
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        // The inner try ends the transaction before the outer handlers run, so their message boxes
        // do not wait for the user while it is still open.
        try {
            try {
                Data1->UpdateRecord();
            } catch (const vb::Fehler& e) {
                // The engine asks for a second try; the checks have passed.
                if (e.Nummer() != 3020 && e.Nummer() != 3426) throw;
                eingaben.zurueck();
                Data1->UpdateRecord();
            }
            satzGeschrieben = true;
            if (folge && Stammdatenart == 2001) {
                dao::Database mdb = m.MandantDatenbank;
                // Moves the customer's rows along: from 100 to 250, each Vorgang row with KdNr 100
                // gets 250. dbFailOnError turns a failed update into an exception, which also
                // takes back the record written above.
                mdb.Execute(QStringLiteral("UPDATE Vorgang SET KdNr = ") + QString::number(ganzzahl(schluessel)) +
                                QStringLiteral(" WHERE KdNr = ") + QString::number(AlteNr),
                            dao::dbFailOnError);
            }
            // The held schedule is written under the final number; a new
            // template has no stored rows to carry along.
            if (Stammdatenart == 3 && ZeitplanGehalten) ZeitplanSpeichern();
            // The test for neu matters because Data1_Validate can set folge for a new template
            // too: it only compares the number with AlteVorlagenNr.
            if (folge && Stammdatenart == 3 && !neu) {
                // Raised for just this stretch, so that an error in it is reported as a failure of
                // the template's connected data and not of the record.
                vorlagenFehler = true;
                Hilfetext(QStringLiteral("Daten werden geändert. Bitte warten..."));
                Sanduhr(true);
                const QString n = QString::number(ganzzahl(schluessel)), a = QString::number(AlteVorlagenNr);
                // A held schedule was already written by ZeitplanSpeichern(), so the stored rows
                // are renumbered only when none is held.
                if (!ZeitplanGehalten)
                    db.Execute(QStringLiteral("UPDATE Dauerbuchungen SET VorlagenNr = ") + n +
                                   QStringLiteral(" WHERE VorlagenNr = ") + a,
                               dao::dbFailOnError);
                if (m.Direktverbindung)
                    db.Execute(QStringLiteral("UPDATE Splittvorlagen SET VorlagenNr = ") + n +
                                   QStringLiteral(" WHERE VorlagenNr = ") + a,
                               dao::dbFailOnError);
                vorlagenFehler = false;
            }
            // On failure KontonummerAendern() has shown its own message. The exception serves to
            // reach the rollback without a second one.
            if (folge && Stammdatenart == 1 && !KontonummerAendern(text(schluessel).trimmed(), AlteKontoNr))
                throw SchonGemeldet{};
            // A new account gets its year values even when none was edited; an existing one only
            // when they changed.
            if (Stammdatenart == 1 && (neu || KontenwerteGeaendert())) KontenwerteSpeichern();
            t.Festschreiben();
            geschrieben = true;
        } catch (...) {
            t.Zuruecknehmen();
            throw;
        }
    } catch (const SchonGemeldet&) {
        geschrieben = false;
    } catch (const vb::Fehler& e) {
        // The wait cursor goes before the message box opens, since the user has to answer it.
        Sanduhr(false);
        if (vorlagenFehler) {
            Meldung(rohsql::Fehlerzeilen(
                        QStringLiteral("Beim Ändern der mit der Vorlagen-Nr verbundenen Daten sind Fehler aufgetreten!"), e),
                    knopf::vbOKOnly);
        } else if (e.Nummer() == 3022) {
            // Another station saved the key after our check.
            Meldung(DoppelterSchluesselText(false), knopf::vbOKOnly);
        } else {
            Meldung(QStringLiteral("Fehler beim Speichern der Daten!") + cr + QStringLiteral("Nr: ") +
                        QString::number(e.Nummer()) + cr + QStringLiteral("Beschreibung: ") + e.Beschreibung(),
                    knopf::vbOKOnly | knopf::vbInformation, Titel);
        }
        geschrieben = false;
    }
    Sanduhr(false);
    Hilfetext(QString());
    if (!geschrieben) {
        // Nothing stays: the record is pending again with the user's input.
        dao::Recordset rs = Data1->Recordset();
        try {
            // Three states are possible. A new row that was written and rolled back needs a fresh
            // AddNew, an existing record whose edit has ended needs Edit again, and a new record
            // that was never written is left as it is. The marks are cleared first so that AddNew
            // starts without pending fields; the input returns below.
            if (neu && satzGeschrieben) {
                // The row went with the rollback: a new one takes the input.
                for (const auto& [w, v] : eingaben.werte)
                    if (w) ui::GebundenGeaendertSetzen(w, false);
                Data1->AddNew();
            } else if (!neu && rs.EditMode() == dao::dbEditNone) {
                rs.Edit();
            }
        } catch (const vb::Fehler&) {
        }
        eingaben.zurueck();
        return false;
    }
    // The old keys move on only after the commit, because the next Pruefen() compares against the
    // number really stored. Kinds 106 and 107 keep no old key.
    switch (Stammdatenart) {
    case 1: AlteKontoNr = text(schluessel).trimmed(); break;
    case 3: AlteVorlagenNr = int16_t(ganzzahl(schluessel)); break;
    case 5: AlteKostenstelle = schluessel; break;
    case 2001:
    case 2002: AlteNr = int32_t(ganzzahl(schluessel)); break;
    default: break;
    }
    return true;
}

// Called by the data control before an action, with both parameters going back to it. Updates and
// unloading are handled here, other actions pass. The record is written through SatzSchreiben(),
// and speichern is set to 0 so that the control does not write it a second time.
// SpeicherungGeprueft ends true when an update went through or had nothing to write.
void StammMaske::Data1_Validate(int& aktion, int& speichern) {
    if (aktion == ui::vbDataActionUpdate) {
        // Year values and a held schedule are written with the record even
        // when no field of the record changed.
        const bool folgeZeilen = (Stammdatenart == 1 && KontenwerteGeaendert()) || (Stammdatenart == 3 && ZeitplanGehalten);
        if (speichern == 0 && !NeuerDatensatz && !folgeZeilen) {
            SpeicherungGeprueft = true;
            return;
        }
        SpeicherungGeprueft = false;
        bool folge = false;
        if (!Pruefen(false)) {
            // Both values are needed: 0 stops the control's own write, and the cancel keeps the
            // record open for correction.
            speichern = 0;
            aktion = ui::vbDataActionCancel;
            return;
        }
        const vb::Variant schluessel = Schluesselwert();
        // A changed key is confirmed once more before its follow-ups run.
        const auto schluesselBestaetigt = [&](const QString& titel, const QString& daten, const QString& nummer) {
            const QString frage = QStringList{titel, QStringLiteral("Bitte bestätigen Sie noch einmal die Speicherung."),
                                              QString(), daten,
                                              nummer + QStringLiteral(" geändert werden, falls Verbindungen vorhanden sind."),
                                              QString(), QStringLiteral("Möchten Sie die Änderung jetzt durchführen?")}
                                      .join(cr);
            // Anything but a clear Yes counts as a refusal.
            return Meldung(frage, knopf::vbYesNo | knopf::vbQuestion) == knopf::vbYes;
        };
        // New records are left out because no rows can depend on their number yet. Accounts
        // compare as trimmed text, customers as whole numbers, the same way as in Pruefen().
        const bool kontoGeaendert = !NeuerDatensatz && Stammdatenart == 1 && text(schluessel).trimmed() != AlteKontoNr;
        const bool kundeGeaendert = !NeuerDatensatz && Stammdatenart == 2001 && ganzzahl(schluessel) != AlteNr;
        if (kontoGeaendert || kundeGeaendert) {
            const bool ja =
                kontoGeaendert
                    ? schluesselBestaetigt(QStringLiteral("Die Konto-Nr wurde geändert!"),
                                           QStringLiteral("Die verbundenen Daten, Buchungen, Vorlagen etc., müssen auf die neue"),
                                           QStringLiteral("Konto-Nr"))
                    : schluesselBestaetigt(QStringLiteral("Die Kunden-Nr wurde geändert!"),
                                           QStringLiteral("Die verbundenen Daten (Rechnungen) müssen auf die neue"),
                                           QStringLiteral("Kunden-Nr"));
            // A No only cancels the action. The input stays in the window, so the user can restore
            // the old number or change it again.
            if (!ja) {
                speichern = 0;
                aktion = ui::vbDataActionCancel;
                return;
            }
            folge = true;
        }
        // A changed template number takes its rows along without a question.
        if (Stammdatenart == 3 && ganzzahl(schluessel) != AlteVorlagenNr) folge = true;
        // The record is written here, inside the transaction of its follow-ups.
        speichern = 0;
        if (!SatzSchreiben(folge)) {
            aktion = ui::vbDataActionCancel;
            return;
        }
        SpeicherungGeprueft = true;
        return;
    }
    if (aktion != ui::vbDataActionUnload) return;
    // A new record leads to the question even when no field was touched; an existing one only when
    // the control reports changes.
    if ((Bearbeitung && speichern != 0) || (Bearbeitung && NeuerDatensatz)) {
        const int antwort =
            Meldung(QStringLiteral("Die Daten werden gerade bearbeitet!") + cr + cr +
                        QStringLiteral("Möchten Sie eventuelle Änderungen/Eingaben speichern?"),
                    knopf::vbYesNo | knopf::vbQuestion, Titel);
        // Cleared before the answer is looked at, since each branch below either writes through
        // SatzSchreiben() or discards.
        speichern = 0;
        if (antwort != knopf::vbYes) {
            Abbrechen();
            return;
        }
        // The action is not cancelled on this path, so a failed check or a failed write discards
        // the input through Abbrechen().
        if (!Pruefen(true)) {
            Abbrechen();
            return;
        }
        const vb::Variant schluessel = Schluesselwert();
        // Accounts are missing here on purpose of the check above: Pruefen(true) has already
        // refused a changed account number.
        const bool folge = !NeuerDatensatz && ((Stammdatenart == 3 && ganzzahl(schluessel) != AlteVorlagenNr) ||
                                               (Stammdatenart == 2001 && ganzzahl(schluessel) != AlteNr));
        if (!SatzSchreiben(folge)) Abbrechen();
        return;
    }
    // Year values can change while the record itself did not. They then get a question and a
    // transaction of their own.
    if (speichern == 0 && Stammdatenart == 1 && KontenwerteGeaendert()) {
        if (Meldung(QStringLiteral("Die Jahresdaten wurden bearbeitet!") + cr + cr +
                        QStringLiteral("Möchten Sie eventuelle Änderungen/Eingaben speichern?"),
                    knopf::vbYesNo | knopf::vbQuestion, Titel) == knopf::vbYes) {
            try {
                rohsql::Transaktion t(rohsql::Arbeitsbereich());
                KontenwerteSpeichern();
                t.Festschreiben();
            } catch (const vb::Fehler& e) {
                Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Speichern der Jahreswerte!"), e),
                        knopf::vbOKOnly | knopf::vbInformation, Titel);
            }
        }
    }
}

// Works out gross, VAT and net amount of a template from each other. geaendert names the amount
// just typed: 0 gross, 1 VAT, 2 net, matching TDBNumber1[2] to [4]; -1 means that the rate or the
// account changed instead.
void StammMaske::VorlagenBetraegeBerechnen(int geaendert) {
    if (Stammdatenart != 3) return;
    auto betrag = [](ui::Zahlenfeld* f) {
        const vb::Variant v = f->Value();
        return v.istNull() ? vb::Currency{} : vb::Currency::ausDouble(f->ValueDouble());
    };
    Vorlagenbetraege b{betrag(TDBNumber1[2]), betrag(TDBNumber1[3]), betrag(TDBNumber1[4])};
    const int modus = SSDBOptSet1[2]->Value();
    const Vorlagenbetraege n = VorlagenbetraegeRechnen(modus, UStProzentsatz->ValueDouble(), b, geaendert);
    const std::pair<ui::Zahlenfeld*, vb::Currency> felder[] = {
        {TDBNumber1[2], n.Brutto}, {TDBNumber1[3], n.UStBetrag}, {TDBNumber1[4], n.Netto}};
    const vb::Currency alt[] = {b.Brutto, b.UStBetrag, b.Netto};
    // Compares each result with the amount read before. If the fields hold 119, empty and 100 and
    // the result is 119, 19 and 100, only the VAT field is set and marked as changed.
    for (size_t i = 0; i < 3; ++i) {
        // An amount that stays (an empty one counts as 0) is not the user's change.
        if (felder[i].second == alt[i]) continue;
        felder[i].first->setValue(vb::Variant(felder[i].second.toDouble()));
        ui::GebundenGeaendertSetzen(felder[i].first, true);
    }
}
