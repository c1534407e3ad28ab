// The client list's actions: switch, new, delete and print.
#include <QDate>
#include <QPointer>
#include <algorithm>

#include "button/QXXPButton.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Oberflaeche.h"
#include "maintenance/MandantWechselForm.h"
#include "platform/report/Wert.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportDaten.h"
#include "reports/ReportVariablen.h"

namespace {

const QChar CR(13);

// Yields -1 for null, for empty and for a value on which vb::CInt throws vb::Fehler, so callers
// need the single test nr < 0. A negative number typed by the user falls under that test as well
// and counts as no number.
int16_t nummerVon(const vb::Variant& v) {
    try {
        return v.istNull() || v.istEmpty() ? int16_t(-1) : vb::CInt(v);
    } catch (const vb::Fehler&) {
        return -1;
    }
}

}  // namespace

// A switch closes the window whatever its outcome, and so does a creation once it has been
// attempted. Deleting and printing leave it open, as does a new client whose number is absent or
// taken. An ActArt outside 0 to 2 turns the action button into a second close button.
void MandantWechselForm::Command1_Click(int Index) {
    switch (Index) {
    case 0: close(); break;
    case 1:
        switch (ActArt) {
        case 0: wechseln(); break;
        case 1: neuAnlegen(); break;
        case 2: loeschen(); break;
        default: close(); break;
        }
        break;
    case 2: drucken(); break;
    default: break;
    }
}

// With no usable number, or with the number of the client already active, the window just closes:
// nothing is activated and no password is asked for.
void MandantWechselForm::wechseln() {
    MandantZustand& m = AktiverMandant();
    const int16_t nr = nummerVon(MandantNr->Value());
    if (nr < 0 || nr == m.AktiveMandantNr) {
        close();
        return;
    }
    // Taken before the activation, because m refers to the shared state and its number may be
    // different afterwards. A value below 0 means there was no client to return to.
    const int16_t vorher = m.AktiveMandantNr;
    bool erfolg = false;
    MandantWechselAktivieren(nr, erfolg, true);
    // A refused password leaves no client active: the previous one comes back.
    if (!erfolg && vorher >= 0) MandantWiederAktivieren(vorher);
    close();
}

// The number is checked against the list first, and both refusals return with the window open so
// that another number can be typed. Only after that are the defaults filled in, the client
// created, its row appended and the activation tried.
void MandantWechselForm::neuAnlegen() {
    MandantZustand& m = AktiverMandant();
    const vb::Variant eingabe = MandantNr->Value();
    const int16_t nr = nummerVon(eingabe);
    if (nr < 0) return;
    // 1
    if (Mandantenliste.Suchen(1, MandantenTabelle::spNummer, vb::Variant(int32_t(nr))) > 0) {
        Meldung(QStringLiteral("Die Mandanten-Nummer existiert bereits!") + CR + CR +
                    QStringLiteral("Bitte eine nicht vorhandene Nummer angeben"),
                knopf::vbExclamation, windowTitle());
        return;
    }
    // 2
    QString waehrung = Währung->Text().trimmed();
    // The field was trimmed before this test, so an entry of blanks alone also gets the default
    // currency.
    if (waehrung.isEmpty()) waehrung = m.StandardHauptwaehrung;
    // An empty field gives 2 decimal places, and a number is held to the range -1 to 4: 3 stays 3,
    // 7 becomes 4. Text that cannot be converted comes back from nummerVon as -1 and passes the
    // clamp unchanged.
    const vb::Variant stellen = Nachkomma->Value();
    const int16_t nachkomma =
        stellen.istNull() || stellen.istEmpty() ? int16_t(2) : int16_t(std::clamp(int(nummerVon(stellen)), -1, 4));
    const QString suchname = Suchname->Text();
    const int16_t jahr = int16_t(QDate::currentDate().year());
    // 3
    bool erfolg = false;
    MandantAnlegen(nr, jahr, waehrung, nachkomma, erfolg, suchname);
    // 4
    if (erfolg) {
        // The row is appended only after a successful creation, so a failure leaves the shared
        // list as it was. An empty search name reaches MandantAnlegen as typed; the substitute
        // text is put in the list row only.
        const int z = Mandantenliste.ZeileHinzufuegen();
        Mandantenliste.WertSetzen(z, MandantenTabelle::spNummer, vb::Variant(int32_t(nr)));
        Mandantenliste.WertSetzen(z, MandantenTabelle::spSuchname,
                                  vb::Variant(suchname.isEmpty() ? QStringLiteral("Neuer Mandant") : suchname));
        Mandantenliste.WertSetzen(z, MandantenTabelle::spBuchungsjahr, vb::Variant(jahr));
        Mandantenliste.WertSetzen(z, MandantenTabelle::spHauptwaehrung, vb::Variant(waehrung));
        Meldung(QStringLiteral("Der neue Mandant wurde erfolgreich angelegt!") + CR + CR +
                    QStringLiteral("Dieser wird anschließend aktiviert und") + CR +
                    QStringLiteral("die allgemeinen Mandanten-Angaben können gemacht werden."),
                knopf::vbInformation, windowTitle());
        // The previous client stays open until the new one has proved
        // readable; a failed activation brings it back.
        const int16_t vorher = m.AktiveMandantNr;
        bool aktiviert = false;
        MandantWechselAktivieren(nr, aktiviert, true);
        if (aktiviert) {
            // The hook is an empty std::function until it is set, and calling an empty one throws
            // std::bad_function_call.
            if (MandantendatenZeigen) MandantendatenZeigen();
        } else if (vorher >= 0) {
            MandantWiederAktivieren(vorher);
        }
    }
    // 5
    close();
}

// Three gates come before the file is removed: the client must not be the active one, its password
// must be given, and the question must be answered with yes. Each of them returns without having
// changed the list or the file.
void MandantWechselForm::loeschen() {
    MandantZustand& m = AktiverMandant();
    const int16_t nr = nummerVon(MandantNr->Value());
    if (nr < 0) return;
    // 1
    if (nr == m.AktiveMandantNr) {
        Meldung(QStringLiteral("Der aktive Mandant kann nicht gelöscht werden!") + CR + CR +
                QStringLiteral("Sie müssen dazu zuerst per Mandanten-Wechsel einen anderen") + CR +
                QStringLiteral("Mandanten aktivieren und können dann den gewünschten Mandanten löschen."));
        return;
    }
    // 2: the target's password on a handle of its own; the active client
    // stays open and logged in.
    if (!MandantPasswortAbfragen(nr)) return;
    // 3
    const QString pfad = m.Datenverzeichnis + MandantDateiname(nr).chopped(4);
    // pfad is the file name without its last four characters, the extension, which is added again
    // both here and for the removal. The second button, No, is the default, so pressing Enter at
    // once deletes nothing.
    if (Meldung(QStringLiteral("Soll der Mandant ") + QString::number(nr) + QStringLiteral(" wirklich gelöscht werden?") + CR +
                    CR + QStringLiteral("Die Datenbank wird dann komplett mit sämtlichen Daten dieses Mandanten gelöscht!") +
                    CR + CR + QStringLiteral("Datenbank: ") + pfad + QStringLiteral(".MDB"),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2, windowTitle()) != knopf::vbYes)
        return;
    // 4
    long nummer = 0;
    QString beschreibung;
    if (MandantDateiEntfernen(pfad + QStringLiteral(".MDB"), nummer, beschreibung)) {
        // The row is looked up by number at this point, after the file is gone, and not taken from
        // Fundzeile. If the removal fails, the list keeps its row.
        const int zeile = Mandantenliste.Suchen(1, MandantenTabelle::spNummer, vb::Variant(int32_t(nr)));
        if (zeile > 0) Mandantenliste.ZeileLoeschen(zeile);
        // Grid bookmarks are row numbers. Once row 3 is deleted, the former row 4 answers to 3, so
        // an old selection would point to a different client. Fundzeile is a row number too and is
        // reset for the same reason.
        TDBGrid1->SelBookmarks().Clear();
        gridNeuBinden();
        Fundzeile = 0;
        Meldung(QStringLiteral("Der Mandant ") + QString::number(nr) + QStringLiteral(" wurde erfolgreich gelöscht!"));
        Suchname->setValue(QString());
        MandantNr->setFocus();
        Suchmodus = true;
        // The number field goes back to the active client. Pressing the action button again then
        // ends at the check for the active client, not at another deletion.
        MandantNr->setValue(vb::Variant(int32_t(m.AktiveMandantNr)));
        MandantNr->SelectAll();
        nummerSuchen();
    } else {
        Meldung(QStringLiteral("Fehler beim Löschen des Mandanten!") + CR + CR + QStringLiteral("Nr: ") +
                QString::number(nummer) + CR + QStringLiteral("Beschreibung: ") + beschreibung);
    }
    // 5: the window stays open.
}

// Each pass of the loop lets the user choose a report, builds a fresh copy of the list and prints
// it; Wiederholen decides whether another pass follows.
void MandantWechselForm::drucken() {
    // The window can be destroyed while the report dialog or the output runs. The pointer then
    // becomes null, and it is tested after both calls before any member is used again.
    QPointer<MandantWechselForm> selbst(this);
    QWidget* fokus = focusWidget();
    ReportEinstellungen& e = ReportEinstellung;
    do {
        e.AlleTypen = false;
        e.VorgabeTyp = projekttyp::Liste;
        e.KontoblattModus = false;
        // Cleared on every pass, so that a repeat requested earlier cannot keep the loop going.
        e.Wiederholen = false;
        bool abbruch = false;
        ReportAuswahl(QStringLiteral("Mandant"), abbruch, font());
        // Cancelling still runs the closing steps after the loop, which clear the help text and
        // restore the focus; a destroyed window is caught there by a further test.
        if (!selbst || abbruch) break;
        ReportVariablen v;
        // The date is passed as days since 30 December 1899, the zero day of VB dates: 1 January
        // 1900 gives 2.
        VariableAnhaengen(v, QStringLiteral("Allgemeines.AusgabeReportDatum"),
                          vb::Variant(ReportTageszahl(double(QDate(1899, 12, 30).daysTo(AusgabeReportDatum)))),
                          int32_t(report::TypDatum));
        // The report's records are the list's rows in the grid's order:
        // an array of them in a grid with the list grid's columns.
        ui::TabellenArray zeilen;
        const int n = Mandantenliste.Mandanten();
        // Rows count from 1 as in Mandantenliste, columns from 0. Three clients give rows 1 to 3,
        // and z and s serve both sides of the copy unchanged.
        zeilen.ReDim(1, n, 0, MandantenTabelle::Spalten - 1);
        for (int z = 1; z <= n; ++z)
            for (int s = 0; s < MandantenTabelle::Spalten; ++s) zeilen.SetValue(z, s, Mandantenliste.Wert(z, s));
        zeilen.SetDefaultColumnType(MandantenTabelle::spNummer, 3);
        zeilen.SetDefaultColumnType(MandantenTabelle::spSuchname, 9);
        zeilen.SetDefaultColumnType(MandantenTabelle::spBuchungsjahr, 3);
        zeilen.SetDefaultColumnType(MandantenTabelle::spHauptwaehrung, 9);
        ui::TDBGrid druckgrid;
        for (int s = 0; s < TDBGrid1->Columns().Count(); ++s)
            druckgrid.Columns().Add(s).setCaption(TDBGrid1->Columns(s).Caption());
        druckgrid.HoldFields();
        druckgrid.setArray(&zeilen);
        // The recordset, the bookmarks and the sort text stay empty, since the records come from
        // druckgrid and its rows are already in order.
        dao::Recordset keine;
        bool nurAuswahl = false;
        std::vector<dao::Lesezeichen> lesezeichen;
        QString sortierungen;
        ReportAusgeben(keine, e.ProjektTyp, nurAuswahl, lesezeichen, e.Wiederholen, e.Reportdatei, e.Ausgabeziel, v,
                       e.Kopien, this, &druckgrid, sortierungen);
        // Unbound while both locals still exist, so the grid does not keep a pointer to an array
        // that is going away.
        druckgrid.setArray(nullptr);
        if (!selbst) return;
    } while (e.Wiederholen);
    if (!selbst) return;
    Hilfetext(QString());
    if (fokus) fokus->setFocus();
}
