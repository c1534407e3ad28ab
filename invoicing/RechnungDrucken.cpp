// The print of the current invoice through the report choice and output.

#include <QDir>
#include <QFileInfo>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "invoicing/Rechnung.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportEinstellungen.h"
#include "reports/ReportVariablen.h"

// Prints the current invoice by filling the shared ReportEinstellung, opening the invoice joined
// with its customer, and handing both to the output function. An automatic print takes the project
// from the stored default; when that is unusable, or the print was started by hand, the report
// choice is opened first. RechnungsModus is on only during a run and is reset on the coded ways
// out. The whole run repeats while Wiederholen is set.
std::function<void(const QString&, bool&, const QFont&)> RechnungReportAuswahl = ReportAuswahl;
// The output function takes most settings by reference, so after a call the values in
// ReportEinstellung may differ from those passed in. Unset, it turns printing into a silent no-op.
std::function<void(dao::Recordset&, int32_t&, bool&, std::vector<dao::Lesezeichen>&, bool&, QString&, int32_t&,
                   ReportVariablen&, int16_t&, QWidget*, ui::TDBGrid*, QString&)>
    RechnungReportAusgeben = ReportAusgeben;

namespace {

// The stored default project: only the bare name of an existing project of
// the invoice category; anything else opens the report choice.
bool vorgabeProjekt(QString& datei, int16_t& kopien) {
    // The entry is a project name, optionally followed by a comma and a number of copies. A count
    // of 0 or 1 or unreadable text leaves kopien as the caller set it, 3 gives 3, and a count
    // above 100, such as 250, gives 1.
    QString wert = EinstellungLesen(QStringLiteral("VorgabeRPTRG")).toUpper();
    QString name = wert;
    if (const int komma = wert.indexOf(u','); komma >= 0) {
        name = wert.left(komma).trimmed();
        bool ok = false;
        const int n = wert.mid(komma + 1).trimmed().toInt(&ok);
        if (ok && n > 1) kopien = static_cast<int16_t>(n >= 1 && n <= 100 ? n : 1);
    }
    name = name.trimmed();
    // Empty: the output lets the user pick a project in its own file dialog.
    if (name.isEmpty()) {
        datei.clear();
        return true;
    }
    // Only a bare file name may pass: separators, parent steps and absolute paths are refused, so
    // the search below stays within the program folder.
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QStringLiteral("..")) || QDir::isAbsolutePath(name))
        return false;
    if (!GehoertZuKategorie(name, QStringLiteral("RG"))) return false;
    // The project file of that name in the program folder, whatever its case.
    const QDir ordner(Programmverzeichnis);
    for (const QFileInfo& f : ordner.entryInfoList(QDir::Files))
        if (f.fileName().compare(name, Qt::CaseInsensitive) == 0) {
            // Returns the name as it is spelled on disk, because the setting was turned into
            // capitals above and a file system may tell cases apart.
            datei = f.fileName();
            return true;
        }
    return false;
}

}  // namespace

void Rechnung::RechnungDrucken(bool automatisch) {
    if (!RechnungReportAusgeben) return;
    ReportEinstellungen& e = ReportEinstellung;
    int32_t rgNr = 0;
    vb::FehlerUebergehen([&] { rgNr = vb::CLng(Data1->Recordset().Wert(QStringLiteral("RgNr"))); });
    // Without a stored invoice key there is nothing to print. A failed read leaves 0 and ends here
    // as well.
    if (rgNr <= 0) return;
    do {
        ReportVariablen v;
        std::vector<dao::Lesezeichen> lesezeichen;
        // 2
        e.AlleTypen = false;
        e.VorgabeTyp = 2;
        e.Selektivdruck = true;
        e.RechnungsModus = true;
        e.EmailAdresse.clear();
        // Cleared at the start of each run so that one request for repetition does not loop for
        // ever; it has to be set anew during the run. The mail address is likewise emptied, so
        // that none remains from another customer.
        e.Wiederholen = false;
        // 3
        vb::FehlerUebergehen([&] {
            const QString kd = Kunde->BoundText().trimmed();
            if (kd.isEmpty() || !KundenTabelle.istOffen()) return;
            KundenTabelle.Seek(QStringLiteral("="), vb::Variant(int32_t(kd.toInt())));
            if (KundenTabelle.NoMatch()) return;
            const vb::Variant btx = KundenTabelle.Wert(QStringLiteral("Btx"));
            if (!btx.istNull() && !vb::CStr(btx).trimmed().isEmpty()) e.EmailAdresse = vb::CStr(btx).trimmed();
        });
        // 5
        if (automatisch) {
            QString datei;
            int16_t kopien = e.Kopien;
            if (vorgabeProjekt(datei, kopien)) {
                e.Reportdatei = datei;
                e.Kopien = kopien;
                e.Ausgabeziel = 1;
                e.ProjektTyp = 2;
            } else {
                // The change to the parameter also holds for repeated runs: once the default
                // project was refused, the report choice opens each time.
                automatisch = false;
            }
        }
        // 4
        if (!automatisch) {
            if (!RechnungReportAuswahl) {
                // Each early exit has to take back RechnungsModus, since the settings object is
                // shared and outlives this print.
                e.RechnungsModus = false;
                return;
            }
            bool abbruch = false;
            RechnungReportAuswahl(QStringLiteral("RG"), abbruch, ElasticOne1->font());
            if (abbruch) {
                e.RechnungsModus = false;
                return;
            }
        }
        // 6
        RechnungSeitenVariablenAnhaengen(v);
        MandantVariablenSetzen(v);
        // 7
        const QString sql = QStringLiteral("SELECT * FROM Vorgang LEFT JOIN Kunden ON Vorgang.KdNr = Kunden.Nr WHERE Vorgang.RgNr = ") +
                            QString::number(rgNr);
        dao::Recordset daten;
        try {
            daten = Mandantdatenbank().OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
        } catch (const vb::Fehler& f) {
            // After the message daten is still closed, so the output step is skipped, and the mode
            // is reset as usual.
            Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Ermitteln der Rechnungsdaten!"), f).replace(QStringLiteral("\r\r"), QStringLiteral("\r")) +
                    u'\r' + sql);
        }
        // 8
        if (daten.istOffen()) {
            bool nurAuswahl = false;
            QString sortierungen;
            try {
                RechnungReportAusgeben(daten, e.ProjektTyp, nurAuswahl, lesezeichen, e.Wiederholen, e.Reportdatei, e.Ausgabeziel, v,
                                       e.Kopien, this, nullptr, sortierungen);
            } catch (...) {
                // Resets the shared mode before the exception is passed on to the caller, which
                // the line after the output could not do.
                e.RechnungsModus = false;
                throw;
            }
            vb::FehlerUebergehen([&] { daten.Close(); });
        }
        // 9
        e.RechnungsModus = false;
    } while (e.Wiederholen);
    Hilfetext(QString());
}
