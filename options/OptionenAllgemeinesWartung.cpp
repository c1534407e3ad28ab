// The buttons of the general options that act at once: the database of the
// direct link, the grid and report print defaults, the mail settings and the
// print of the action log.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "dialogs/Corvexa.h"
#include "options/OptionenAllgemeines.h"
#include "platform/dao/Dao.h"
#include "platform/mail/Mail.h"
#include "platform/report/Wert.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Fehler.h"
#include "reports/ReportAusgabe.h"
#include "reports/ReportAuswahl.h"
#include "reports/ReportEinstellungen.h"

// Carries out the buttons for the database choice, the print defaults, the mail settings and the
// printed action log. The database choice is the one that waits: it is held in
// DirektverbindungAuswahl until Speichern copies it to the client. Before that, IstMorbekDatenbank
// opens the file and looks for the expected tables. The file dialog comes from this replaceable
// factory; an empty factory or a null dialog ends the choice without a change.
std::function<std::unique_ptr<corvexa::OpenSaveDLG>()> OptionenAllgemeines::MorbekDateidialogErzeugen = [] {
    return corvexa::Erzeugen<corvexa::OpenSaveDLG>(QStringLiteral("OpenSaveDLG"));
};

namespace {

const QChar CR(13);

bool jaGefragt(const QString& frage) {
    return ui::MsgBox(frage, ui::vbYesNo | ui::vbQuestion) == ui::vbYes;
}

}  // namespace

// Judges the file by its tables, not by its name. The result is set in the last step, so an error
// on the way, such as a file that cannot be opened, leaves it false.
bool OptionenAllgemeines::IstMorbekDatenbank(const QString& pfad) {
    bool gut = false;
    dao::Workspace ws;
    dao::Database db;
    vb::FehlerUebergehen([&] {
        ws = dao::DBEngine::CreateWorkspace();
        // As the link opens it: read only, a Jet file of the other product too.
        db = ws.OpenDatabase(VorhandeneDatei(pfad), false, true);
        const dao::Tabellendefinitionen t = db.TableDefs();
        gut = t.Enthaelt(QStringLiteral("Journal")) && t.Enthaelt(QStringLiteral("Konten")) &&
              t.Enthaelt(QStringLiteral("Kontenwerte"));
    });
    // Database and workspace are closed in separate steps, so that a failure with the first does
    // not keep the second open.
    vb::FehlerUebergehen([&] { if (db.istOffen()) db.Close(); });
    vb::FehlerUebergehen([&] { if (ws.kern()) ws.Close(); });
    return gut;
}

void OptionenAllgemeines::MorbekDatenbankWaehlen() {
    std::unique_ptr<corvexa::OpenSaveDLG> d = MorbekDateidialogErzeugen ? MorbekDateidialogErzeugen() : nullptr;
    if (!d) return;
    d->setDialogTitle(QStringLiteral("Morbek-Datenbank wählen zur Direktverbindung"));
    // A null character separates the description from the pattern, as in the filters of the
    // Windows file dialog.
    d->setFilter(QStringLiteral("Morbek-Datenbank (MRBK*.MDB)") + QChar(0) + QStringLiteral("MRBK*.MDB"));
    // The other product's fixed folder means nothing here: without a preset
    // file the dialog starts in the data folder.
    if (!DirektverbindungAuswahl.isEmpty() && DateiVorhanden(DirektverbindungAuswahl)) {
        d->setFileName(DirektverbindungAuswahl);
    } else {
        d->setInitDir(AktiverMandant().Datenverzeichnis);
    }
    d->setOwner(this);
    vb::FehlerUebergehen([&] { d->Show(); });
    const QString pfad = d->ReturnPath();
    if (!pfad.isEmpty()) {
        // A file that fails the test leaves the earlier choice in place.
        if (IstMorbekDatenbank(pfad)) {
            DirektverbindungAuswahl = pfad;
            MorbekDatenbank->setText(pfad);
        } else {
            ui::MsgBox(QStringLiteral("Die gewählte Datei ist keine Morbek-Datenbank:") + CR + pfad,
                       ui::vbOKOnly | ui::vbExclamation);
        }
    }
    // Removing the link is offered only while a path is shown, however the dialog ended.
    MButton1[10]->setEnabled(!MorbekDatenbank->text().isEmpty());
}

void OptionenAllgemeines::TabellendruckGrundwerte() {
    // Anything but yes leaves the stored page layout untouched.
    if (!jaGefragt(QStringLiteral("Soll der Tabellendruck jetzt mit Grundwerten eingestellt werden?"))) return;
    // The key stays, empty: the next grid print starts from the defaults.
    IniSchreiben(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("TabellenDruckSeitenaufbau"),
                 vb::Variant(QString()));
}

void OptionenAllgemeines::ReportdruckGrundwerte() {
    if (!jaGefragt(QStringLiteral("Soll die Reportausgabe auf Grundwerte zurückgesetzt werden?") + CR + CR +
                   QStringLiteral("Das wird erreicht durch Löschen der folgenden Dateien:") + CR +
                   QStringLiteral("- Druckerdefinitionsdateien (*.LBP, *.CRP und *.LSP)") + CR +
                   QStringLiteral("- Dateidialog-Skizzendateien (*.LBV, *.CRV und *.LSV).")))
        return;
    // Each kind on its own; what cannot be deleted is passed over.
    for (const char* endung : {".LBV", ".CRV", ".LSV", ".LBP", ".CRP", ".LSP"}) {
        const QString e = QString::fromLatin1(endung);
        for (const QFileInfo& f : QDir(Programmverzeichnis).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            // Journal.lbp matches .LBP despite the case; a file named only .LBP is kept, because
            // something must stand before the ending.
            if (f.fileName().size() > e.size() && f.fileName().endsWith(e, Qt::CaseInsensitive))
                QFile::remove(f.absoluteFilePath());
        }
    }
}

void OptionenAllgemeines::MailEinstellungen() {
    vb::FehlerUebergehen([&] { mail::MailEinstellungenDialog(this, QStringLiteral("Taldrin"), 6, 0); });
    MButton1[14]->setFocus();
}

void OptionenAllgemeines::AktionsprotokollDrucken() {
    // Event processing and dialogs run below, and the window can be destroyed meanwhile. The
    // pointer then becomes null, and no member may be used after that.
    QPointer<OptionenAllgemeines> selbst(this);
    ReportVariablen v;
    VariableAnhaengen(v, QStringLiteral("Allgemeines.ReportTitel"), vb::Variant(TDBGrid2->Caption()),
                      int32_t(report::TypText));
    dao::Recordset daten;
    try {
        daten = AktiverMandant().MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT * FROM Aktionsprotokoll Order By Aktionsdatum DESC"), dao::dbOpenDynaset);
    } catch (const vb::Fehler&) {
        return;
    }
    // A reference to settings shared beyond this window; after ReportAuswahl, the type, file,
    // target and number of copies are read from it.
    ReportEinstellungen& e = ReportEinstellung;
    do {
        QApplication::processEvents();
        if (!selbst) return;
        e.AlleTypen = false;
        e.VorgabeTyp = projekttyp::Liste;
        e.KontoblattModus = false;
        // Cleared in each round, so that the loop goes on only if a repeat is requested again.
        e.Wiederholen = false;
        bool abbruch = false;
        ReportAuswahl(QStringLiteral("Aktionsprotokoll"), abbruch, font());
        // Cancelling leaves the loop and still reaches the closing of the recordset.
        if (!selbst || abbruch) break;
        bool nurAuswahl = false;
        std::vector<dao::Lesezeichen> lesezeichen;
        QString sortierungen;
        ReportAusgeben(daten, e.ProjektTyp, nurAuswahl, lesezeichen, e.Wiederholen, e.Reportdatei, e.Ausgabeziel, v,
                       e.Kopien, this, nullptr, sortierungen);
        if (!selbst) return;
    } while (e.Wiederholen);
    vb::FehlerUebergehen([&] { daten.Close(); });
}
