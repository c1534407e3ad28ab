// "Löschen" of the master-data window: refused while other rows use the
// key; otherwise the record and its dependent rows go in one transaction.

#include <QApplication>

#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "framework/MenuBar.h"
#include "framework/clsTDBCombo.h"
#include "masterdata/StammMaske.h"
#include "masterdata/Stammdatenverwendung.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"
#include "posting/UStKuerzel.h"

namespace {

// Deletes the record shown in the master-data window and moves the window to a neighbouring
// record. Loeschen leads the way: it checks state and user right, asks LoeschVerwendung whether
// the key is in use, has the user confirm, and then deletes inside a transaction. The keys of the
// neighbour and of the record itself are read before the deletion, because aufSchluessel has to
// find its place by key once the list has been queried anew. After success it goes to the
// neighbour, after a failed deletion back to the record itself.
const QChar cr(13);

// Maps the kind of master data to the number of the user right that Loeschen checks. Kinds without
// a case of their own yield 0, and that 0 is passed to the check as well.
int16_t loeschrecht(int16_t art) {
    switch (art) {
    case 1: return 50;
    case 3: return 55;
    case 5: return 61;
    case 106: return 65;
    case 2001: return 87;
    case 2002: return 95;
    default: return 0;
    }
}

QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

// The criterion that finds a record by its key again after a requery.
QString schluesselKriterium(const QString& feld, const vb::Variant& wert) {
    // Text keys are quoted with inner apostrophes doubled, so A'B becomes 'A''B' and cannot end
    // the literal early. Other keys are cut to a whole number, so 12.0 is written as 12. A Null
    // key must be kept out by the caller, as aufSchluessel does.
    if (wert.istText()) return feld + QStringLiteral(" = '") + QString(wert.textWert()).replace(u'\'', QStringLiteral("''")) + u'\'';
    return feld + QStringLiteral(" = ") + QString::number(int64_t(vb::CDbl(wert)));
}

}  // namespace

// Queries the list anew and then searches a clone, so a search without a hit leaves the position
// of the data control alone. A Null key skips the search. Errors while searching are swallowed,
// because the tool states and the display must be brought up to date in either case.
void StammMaske::aufSchluessel(const vb::Variant& schluessel) {
    StammdatenAbfragen();
    if (!schluessel.istNull()) {
        try {
            dao::Recordset c = Data1->Recordset().Clone();
            c.FindFirst(schluesselKriterium(Schluesselfeld, schluessel));
            if (!c.NoMatch()) {
                Data1->BookmarkSetzen(c.Bookmark());
                // The list goes there too, or its current row takes the record back.
                TDBGrid1->setBookmark(c.Bookmark());
            }
        } catch (const vb::Fehler&) {
        }
    }
    DatensatzSchalterSetzen(false);
    Data1_Reposition();
}

// Returns the text that explains why the record may not be deleted; an empty string means it is
// free. Kind 1 is checked by the account number in the bound field, kind 3 is never refused here,
// and the other kinds are checked by Schluesselwert.
QString StammMaske::LoeschVerwendung() {
    if (Stammdatenart == 1) return StammdatenVerwendung(1, vb::Variant(text(ui::GebundenerWert(TDBText1[0]))));
    if (Stammdatenart == 3) return {};
    return StammdatenVerwendung(Stammdatenart, Schluesselwert());
}

void StammMaske::Loeschen() {
    ui::Tool* tool = Werkzeug(QStringLiteral("Löschen"));
    // Every way out of the method passes through this, so that abschluss runs for the tool after a
    // refusal, an error or a success alike. The tool itself may be missing.
    auto ende = [&] {
        if (tool) abschluss(*tool);
    };
    // The tool may be shown again by the user; the lock still holds.
    if (Stammdatenart == 107 || Bearbeitung || !StammdatenLöschenErlaubt() || !HatDaten()) return ende();
    // This comes before the usage check, the question and the dependent deletes, which take their
    // values from the bound fields.
    DatensatzNeuAnzeigen();
    if (!BenutzerrechtPruefen(loeschrecht(Stammdatenart))) return ende();
    QString verwendung;
    try {
        verwendung = LoeschVerwendung();
    } catch (const vb::Fehler& e) {
        Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Prüfen, ob der Datensatz verwendet wird!"), e),
                knopf::vbOKOnly);
        return ende();
    }
    if (!verwendung.isEmpty()) {
        Meldung(verwendung, knopf::vbOKOnly | knopf::vbInformation, Titel);
        return ende();
    }
    const QString frageTitel = ui::ProgrammTitel() + QStringLiteral(" - ") + Titel;
    QString frage;
    switch (Stammdatenart) {
    case 1:
        frage = QStringLiteral("Möchten Sie das folgende Konto wirklich löschen?") + cr + cr + QStringLiteral("Konto: ") +
                text(ui::GebundenerWert(TDBText1[0])) + QStringLiteral("   Bezeichnung: ") +
                text(ui::GebundenerWert(TDBText1[1]));
        break;
    case 3: frage = QStringLiteral("Möchten Sie die Buchungsvorlage löschen?"); break;
    default: frage = QStringLiteral("Möchten Sie den Datensatz löschen?"); break;
    }
    if (Meldung(frage, knopf::vbYesNo | knopf::vbQuestion, frageTitel) != knopf::vbYes) return ende();

    const MandantZustand& m = AktiverMandant();
    dao::Database db = MitDirektverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    dao::Recordset rs = Data1->Recordset();
    // The record that follows, found by its key once the list is read anew.
    vb::Variant naechster = vb::Variant::Null(), eigener = vb::Variant::Null();
    // The neighbour is looked up on a clone, so the record to be deleted stays current in rs. With
    // keys 10, 20, 30, deleting 20 leads to 30 and deleting 30 leads to 20. If 10 is the only
    // record, the clone ends at Bof and naechster stays Null. An error here does not stop the
    // deletion; it only costs the position afterwards.
    try {
        eigener = rs.Wert(Schluesselfeld);
        dao::Recordset c = rs.Clone();
        c.SetBookmark(rs.Bookmark());
        c.MoveNext();
        if (c.Eof()) {
            c.SetBookmark(rs.Bookmark());
            c.MovePrevious();
        }
        if (!c.Bof() && !c.Eof()) naechster = c.Wert(Schluesselfeld);
    } catch (const vb::Fehler&) {
    }
    // Both keys are taken from the fields while the record still exists, since the dependent rows
    // are deleted after it. The account number goes into a quoted literal and needs its
    // apostrophes doubled; the template number is written as a whole number.
    const QString konto = text(ui::GebundenerWert(TDBText1[0])).replace(u'\'', QStringLiteral("''"));
    const QString vorlage = QString::number(int64_t(TDBNumber1[1]->ValueDouble()));
    try {
        rohsql::Transaktion t(rohsql::Arbeitsbereich());
        // The record first: a record another station holds keeps its rows.
        rs.Delete();
        // dbFailOnError turns a row that cannot be deleted into an error, which leads to the
        // handler before Festschreiben is reached. Without it Execute could pass over such rows in
        // silence.
        if (Stammdatenart == 1)
            db.Execute(QStringLiteral("DELETE * FROM Kontenwerte WHERE KontoNr = '") + konto + u'\'', dao::dbFailOnError);
        if (Stammdatenart == 3) {
            db.Execute(QStringLiteral("DELETE * FROM Dauerbuchungen WHERE VorlagenNr = ") + vorlage, dao::dbFailOnError);
            if (m.Direktverbindung)
                db.Execute(QStringLiteral("DELETE * FROM Splittvorlagen WHERE VorlagenNr = ") + vorlage, dao::dbFailOnError);
        }
        t.Festschreiben();
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler beim Löschen: ") + QString::number(e.Nummer()) + cr + QStringLiteral("Beschreibung: ") +
                    e.Beschreibung(),
                knopf::vbOKOnly, ui::ProgrammTitel());
        // The rollback brought the row back: the list is read anew and stays on it.
        aufSchluessel(eigener);
        return ende();
    }
    // Data held outside the record list must lose the deleted row too: the tax codes for kind 106,
    // the account look-up list for kind 1. That list exists only once kontenAuswahllistenAnlegen
    // has run, hence the test.
    if (Stammdatenart == 106) UStKuerzelLaden();
    if (Stammdatenart == 1 && KontenAuswahllisten[2]) KontenAuswahllisten[2]->theComboDataRefresh(true);
    aufSchluessel(naechster);
    ende();
}
