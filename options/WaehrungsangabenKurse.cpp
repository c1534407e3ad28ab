// The buttons of the window "Währungsangaben": closing, the rate import
// from another client of the data folder and the rate-list print.

#include "options/Waehrungsangaben.h"

#include <QApplication>
#include <cmath>
#include <limits>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"

namespace {

const QChar CR(13);

// Makes an SQL text literal. Apostrophes are doubled so that one in a folder name does not end the
// literal early: D:\Kunde's becomes 'D:\Kunde''s'.
QString literal(const QString& text) {
    QString t = text;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

}  // namespace

// Blanks inside the number vanish too: "1 2" gives 12, "12abc" gives 12 and "abc" gives 0.
// Fractions are rounded, halves away from zero, so "12.5" gives 13.
int32_t ImportMandantNr(const QString& antwort) {
    QString t;
    for (QChar c : antwort)
        if (c != u' ' && c != u'\t' && c != u'\n') t += c;
    const double d = vb::Val(vb::Variant(t));
    if (!std::isfinite(d)) return 0;
    const double r = std::round(d);
    // Checked before the cast, because converting a double outside the range of int32_t is
    // undefined. 3000000000 therefore gives 0.
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min()) return 0;
    return int32_t(r);
}

void Währungsangaben::Command1_Click(int Index) {
    switch (Index) {
    case 0: close(); break;
    case 1: HauptwährungUmstellen(); break;
    case 2: KurseImportieren(); break;
    case 3: KurseDrucken(); break;
    default: break;
    }
}

// Adds the other client's rates to the present ones in one transaction, so either every row
// arrives or none. Rows are appended without comparing them with those already there.
void Währungsangaben::KurseImportieren() {
    const QString antwort =
        ui::InputBox(QStringLiteral("Aus welchem Mandanten soll importiert werden?") + CR +
                     QStringLiteral("Bitte geben Sie die Mandanten-Nr an.") + CR + CR +
                     QStringLiteral("Falls dort Kurse vorhanden sind, werden diese dem aktuellen Mandanten hinzugefügt."));
    if (antwort.isEmpty()) return;
    MandantZustand& m = AktiverMandant();
    const QString datei = m.Datenverzeichnis + MandantDateiname(ImportMandantNr(antwort));
    if (!DateiVorhanden(datei)) {
        Meldung(QStringLiteral("Die angegebene Mandant-Nr ist nicht vorhanden!"), knopf::vbOKOnly);
        return;
    }
    Hilfetext(QStringLiteral("Wechselkurse werden importiert! Bitte warten..."));
    vb::ErrObjekt err;
    dao::Workspace& ws = rohsql::Arbeitsbereich();
    // Tells the error branch whether there is something to roll back. It is still false when
    // attaching the file fails, and still true when the commit itself fails.
    bool inTransaktion = false;
    vb::Versuchen(err, [&] {
        // The file is attached read-only with its path bound, before the
        // transaction (the engine attaches none inside one); the statement
        // then finds it under that alias.
        m.MandantDatenbank.FremdeDatenbank(datei);
        ws.BeginTrans();
        inTransaktion = true;
        m.MandantDatenbank.Execute(
            QStringLiteral("INSERT INTO Wechselkurse (Einheit, Währung, Kurs, Hauptwährung, Von, Bis, Nachkommastellen)"
                           " SELECT Einheit, Währung, Kurs, Hauptwährung, Von, Bis, Nachkommastellen FROM Wechselkurse IN ") +
                literal(datei),
            dao::dbFailOnError);
        ws.CommitTrans();
        inTransaktion = false;
    });
    if (err) {
        // An error of the rollback is swallowed, so the message below still reports the one that
        // stopped the import.
        if (inTransaktion) vb::FehlerUebergehen([&] { ws.Rollback(); });
        Meldung(QStringLiteral("Beim Import der Wechselkurse aus: ") + CR + datei + CR +
                    QStringLiteral("ist ein Fehler aufgetreten!") + CR + CR + QStringLiteral("Nr: ") +
                    QString::number(err.Number) + CR + QStringLiteral("Beschreibung: ") + err.Description,
                knopf::vbOKOnly);
    }
    // Runs after success and failure alike, so the grid shows what the table really holds.
    vb::FehlerUebergehen([&] {
        TDBGrid1->HoldFields();
        Data1->Refresh();
    });
    Hilfetext(QString());
    TDBGrid1->setFocus(Qt::OtherFocusReason);
}

void Währungsangaben::KurseDrucken() {
    // Printing may take the focus away, so the widget that had it is remembered; it is null when
    // none in the window had it.
    QWidget* vorher = focusWidget();
    TabelleDrucken(*TDBGrid1, QStringLiteral("Vorhandene Wechselkurse"));
    Hilfetext(QString());
    if (vorher) vorher->setFocus(Qt::OtherFocusReason);
}
