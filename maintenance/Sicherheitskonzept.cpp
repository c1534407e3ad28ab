/*
 * Turns the use of daily safety copies on or off, with the number of days they cover, and puts the
 * active client back onto a copy lying beside its database. Laden finds the copies by file name
 * and fills List1 from Kopien; both must keep the same order, because a list row is turned back
 * into an index of Kopien. The restore button leads through commask_Click to Zuruecksetzen, which
 * prepares and checks a working copy while the client is still open, then closes the client, swaps
 * the files by two renames and opens the client again.
 */
#include "maintenance/Sicherheitskonzept.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include "button/QXXPButton.h"
#include "core/Fensterposition.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantOeffnen.h"
#include "core/MandantSchliessen.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Sicherheitskopie.h"
#include "framework/GridAllgemein.h"
#include "platform/dao/Dao.h"
#include "platform/dao/DaoError.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/zip/Zip.h"

namespace {

const QChar CR(13);

QString fehlerzeilen(long nummer, const QString& text) {
    return QStringLiteral("Fehler: ") + QString::number(nummer) + CR + QStringLiteral("Beschreibung: ") + text;
}

// Whether a file is a client database that can be worked with: the engine
// opens it, SQLite finds it intact, and its table Mandant has a row.
bool datenbankBrauchbar(const QString& pfad, long& nummer, QString& text) {
    // nummer and text are written only on failure. Both objects are declared outside the try so
    // that the closing lines at the end can reach them wherever the opening stopped.
    dao::Workspace ws;
    dao::Database db;
    bool gut = false;
    try {
        ws = dao::DBEngine::CreateWorkspace();
        // Opened shared and read-only, because the check must not alter the file that is about to
        // become the database.
        db = ws.OpenDatabase(pfad, false, true);
        {
            // SQLite answers for an intact database with the single row "ok" and otherwise with
            // rows describing the damage, so the first row decides; no row at all counts as
            // damaged. The inner block ends the statement before the next query and before the
            // database is closed.
            dao::Anweisung pruefung(db, "PRAGMA " + db.schemaName().toUtf8() + ".integrity_check");
            const QString ergebnis = pruefung.Schritt() ? vb::CStr(pruefung.Spalte(0)) : QString();
            if (ergebnis != QLatin1String("ok")) dao::JetFehler(3049, pfad);
        }
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT count(*) FROM Mandant"), dao::dbOpenSnapshot);
        // An intact file may still hold no client. count(*) gives one row even for an empty table,
        // so the value can be read without a test for the end of the recordset.
        gut = vb::CLng(rs.Wert(0)) > 0;
        rs.Close();
        if (!gut) {
            nummer = 3049;
            text = QStringLiteral("Die Datei enthält keinen Mandanten.");
        }
    } catch (const vb::Fehler& e) {
        nummer = e.Nummer();
        text = e.Beschreibung();
        gut = false;
    }
    // The database is closed before the workspace it came from. Errors while closing are
    // swallowed, so that they cannot replace the verdict or the error already noted; the two
    // conditions cover an opening that failed halfway.
    vb::FehlerUebergehen([&] { if (db.istOffen()) db.Close(); });
    vb::FehlerUebergehen([&] { if (ws.kern()) ws.Close(); });
    return gut;
}

const QString unveraendert = QStringLiteral("Die aktuelle Mandanten-Datenbank bleibt unverändert.");

// A safety copy that cannot be read, named as the user sees it in the list.
QString beschaedigt(const QString& kopie, long nummer, const QString& text) {
    return QStringLiteral("Fehler beim Umkopieren der alten Sicherheitskopie(.BAK)") + CR + CR +
           QStringLiteral("Die Sicherheitskopie ist beschädigt und kann nicht verwendet werden:") + CR + kopie + CR + CR +
           fehlerzeilen(nummer, text) + CR + CR + unveraendert;
}

// QFile::rename may fall back to copying and deleting; std::rename moves the name in one step or
// fails, and needs both paths on one file system. On POSIX systems it silently replaces an
// existing target, so the caller has to pass a free name for a file that is to be kept.
bool umbenennen(const QString& von, const QString& nach) {
    return std::rename(QFile::encodeName(von).constData(), QFile::encodeName(nach).constData()) == 0;
}

}  // namespace

Sicherheitskonzept::Sicherheitskonzept(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Sicherheitskonzept"), parent) {
    setWindowTitle(QStringLiteral("Erweitertes Sicherheitskonzept"));
    KeyPreview = true;
    auto* einstellungen = new QGroupBox(QStringLiteral("Einstellungen"), this);
    Option1[1] = new QRadioButton(QStringLiteral("Erweitertes Sicherheitskonzept verwenden, und zwar für"), einstellungen);
    Option1[0] = new QRadioButton(QStringLiteral("Erweitertes Sicherheitskonzept nicht verwenden"), einstellungen);
    Tage = new ui::Zahlenfeld(einstellungen);
    Tage->setObjectName(QStringLiteral("Tage"));
    Tage->setMinValue(0);
    Tage->setMaxValue(999);
    Tage->setDisplayFormat(QStringLiteral("##0 Tage;;"));
    Tage->setFormat(QStringLiteral("##0"));
    Tage->setToolTip(QStringLiteral("Sicherheitskopien für maximal Tage anwenden"));
    commask[0] = new QXXPButton(einstellungen);
    commask[0]->setCaption(QStringLiteral("Schließen"));
    auto* e = new QGridLayout(einstellungen);
    e->addWidget(Option1[1], 0, 0);
    e->addWidget(Tage, 0, 1);
    e->addWidget(Option1[0], 1, 0);
    e->addWidget(commask[0], 1, 1);

    auto* ruecksetzen = new QGroupBox(QStringLiteral("Auf eine vorhandene Sicherheitskopie zurücksetzen"), this);
    List1 = new QListWidget(ruecksetzen);
    List1->setObjectName(QStringLiteral("List1"));
    Label1 = new QLabel(ruecksetzen);
    Label1->setWordWrap(true);
    commask[1] = new QXXPButton(ruecksetzen);
    commask[1]->setCaption(QStringLiteral("Umkopieren und Öffnen"));
    auto* r = new QVBoxLayout(ruecksetzen);
    r->addWidget(List1, 1);
    r->addWidget(Label1);
    auto* knopf = new QHBoxLayout;
    knopf->addStretch();
    knopf->addWidget(commask[1]);
    r->addLayout(knopf);

    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(einstellungen);
    aussen->addWidget(ruecksetzen, 1);

    for (int i = 0; i < 2; ++i) {
        // Without this, Enter pressed elsewhere in the dialog could trigger one of the buttons,
        // the restore included.
        commask[size_t(i)]->setAutoDefault(false);
        commask[size_t(i)]->Click = [this, i] { commask_Click(i); };
        // A change of choice makes both radio buttons emit toggled; only the one that was switched
        // on may act, or the result would depend on the order of the two signals.
        connect(Option1[size_t(i)], &QRadioButton::toggled, this, [this, i](bool an) {
            if (an) Option1_Click(i);
        });
    }
    connect(List1, &QListWidget::currentRowChanged, this, [this](int) { List1_Click(); });
}

Sicherheitskonzept::~Sicherheitskonzept() = default;

void Sicherheitskonzept::showEvent(QShowEvent* e) {
    Laden();
    ui::Dialogfenster::showEvent(e);
}

void Sicherheitskonzept::Laden() {
    // Both Form_Load and showEvent come here. The first call does the work, and a later one must
    // not reset options the user has changed in the window meanwhile.
    if (m_geladen) return;
    m_geladen = true;
    Sanduhr(true);
    setWindowIcon(ui::BildLaden(GridGrafikverzeichnis() + QStringLiteral("Sicherheit32.ico")));
    Label1->setText(ui::ZeilenFuerAnzeige(
        QStringLiteral("Beachten Sie bitte, dass durch das Umkopieren die folgenden Aktionen passieren:") + CR + CR +
        QStringLiteral("1. Zuerst wird die aktuelle Datenbank umbenannt") + CR +
        QStringLiteral("2. Dann wird die ausgewählte Sicherheitskopie in den Namen der aktuellen Datenbank umkopiert bzw. "
                       "entpackt.") +
        CR + QStringLiteral("3. Als letzte Aktion wird die alte bzw. jetzt neue Datenbank geöffnet.") + CR + CR +
        QStringLiteral("Sie sollten diese Aktion nur dann durchführen, wenn akute Probleme bestehen oder Sie bewusst auf "
                       "einen älteren Datenstand zurückkehren möchten.") +
        CR + CR + QStringLiteral("Beachten Sie auch die Ausführungen im Handbuch bzw. der F1-Hilfe zu diesem Thema.")));
    const ProgrammOptionen& o = Optionen();
    Option1[o.ErweitertesSicherheitskonzept ? 1 : 0]->setChecked(true);
    Tage->setEnabled(o.ErweitertesSicherheitskonzept);
    Tage->setValue(vb::Variant(int32_t(o.SicherheitskopieTage)));

    const MandantZustand& m = AktiverMandant();
    Datenbankpfad = VorhandeneDatei(m.Datenverzeichnis + m.MandantDateiname);
    Kopien.clear();
    const QFileInfo fi(Datenbankpfad);
    QString stamm = fi.fileName();
    if (stamm.endsWith(QStringLiteral(".MDB"), Qt::CaseInsensitive)) stamm.chop(4);
    QDir ordner(fi.absolutePath());
    ordner.setNameFilters({stamm + QStringLiteral("_????????.BAK")});
    ordner.setFilter(QDir::Files);
    for (const QString& name : ordner.entryList()) {
        // Only names whose eight characters are a date of the calendar.
        const QString ziffern = name.right(12).left(8);
        bool zahl = false;
        ziffern.toInt(&zahl);
        // From "TLDN005_20230115.BAK" the last twelve characters are "20230115.BAK" and the first
        // eight of those the digits, read as year, month and day. "20230230" is a number but no
        // valid day, so such a file is passed over.
        const QDate datum(ziffern.left(4).toInt(), ziffern.mid(4, 2).toInt(), ziffern.mid(6, 2).toInt());
        if (!zahl || !datum.isValid()) continue;
        Kopien.push_back({name, datum});
    }
    // Newest first. The sort is stable, so copies of the same day keep the order in which the
    // folder listing gave them.
    std::stable_sort(Kopien.begin(), Kopien.end(), [](const Kopie& a, const Kopie& b) { return a.datum > b.datum; });
    List1->clear();
    // This entry takes row 0 and stands for no choice, which shifts every copy by one row against
    // its place in Kopien.
    List1->addItem(QStringLiteral("keine Sicherheitskopie gewählt"));
    for (const Kopie& k : Kopien)
        List1->addItem(QStringLiteral("Kopie vom: ") + k.datum.toString(QStringLiteral("dd.MM.yyyy")) +
                       QStringLiteral(", Datei: ") + k.datei);
    List1->setCurrentRow(0);
    // Called directly as well, so that the restore button has its right state even if setting the
    // row emitted no signal.
    List1_Click();
    FensterpositionVerwalten(this, false, false, 80);
    Sanduhr(false);
}

void Sicherheitskonzept::Form_Unload(bool& cancel) {
    (void)cancel;
    FensterpositionVerwalten(this, true);
}

void Sicherheitskonzept::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        // Zero tells the caller, through the reference, that the key has been dealt with.
        KeyCode = 0;
    }
}

void Sicherheitskonzept::Option1_Click(int Index) { Tage->setEnabled(Index == 1); }

// Row 0 is the entry without a copy and -1 means no row at all; both keep the restore button
// disabled.
void Sicherheitskonzept::List1_Click() { commask[1]->setEnabled(List1->currentRow() > 0); }

void Sicherheitskonzept::commask_Click(int Index) {
    if (Index == 0) {
        // Only this button takes the options; the title bar keeps the old ones.
        Tage->Uebernehmen();
        const vb::Variant t = Tage->Value();
        // An emptied field counts as 0, and the clamp comes before the narrowing to 16 bits: 1500
        // would be stored as 999. The days are kept even when the concept is switched off, so they
        // are there when it is switched on again.
        Optionen().SicherheitskopieTage = int16_t(t.istNull() || t.istEmpty() ? 0 : std::clamp(int(vb::Val(t)), 0, 999));
        Optionen().ErweitertesSicherheitskonzept = Option1[1]->isChecked();
        close();
        return;
    }
    // After a refusal, an error or a "no" the window stays open with its list, so that another
    // copy can be chosen.
    if (Zuruecksetzen(List1->currentRow())) close();
}

bool Sicherheitskonzept::Zuruecksetzen(int eintrag) {
    // Row 0 and -1 end here, as does a row beyond the list; from here on eintrag - 1 is a valid
    // index.
    if (eintrag < 1 || eintrag > int(Kopien.size())) return false;
    const Kopie k = Kopien[size_t(eintrag - 1)];
    // 1
    if (Meldung(QStringLiteral("Möchten Sie den Datenstand auf die folgende Sicherheitskopie") + CR + CR +
                    QStringLiteral("vom: ") + k.datum.toString(QStringLiteral("dd.MM.yyyy")) + CR + QStringLiteral("Datei: ") +
                    k.datei + CR + CR + QStringLiteral("zurücksetzen?"),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) != knopf::vbYes)
        return false;
    const QFileInfo fi(Datenbankpfad);
    const QString ordner = fi.absolutePath() + u'/';
    const QString kopie = ordner + k.datei;

    // Nobody else may work in the file that is put aside.
    const QString andere = AndereStationen(Datenbankpfad);
    // An early answer, before time is spent on unpacking. A station that opens the client after
    // this point is met by the exclusive registration further down.
    if (!andere.isEmpty()) {
        Meldung(QStringLiteral("Die Sicherheitskopie kann nicht zurückgesetzt werden, solange der Mandant noch auf einem "
                               "anderen Arbeitsplatz geöffnet ist:") +
                CR + CR + andere);
        return false;
    }

    // The copy, unpacked or copied beside the database and checked, before
    // anything of the current database is touched.
    Sanduhr(true);
    // The working folder lies inside the data folder so that the finished file can be moved into
    // place by a plain rename, which does not work across file systems. QTemporaryDir removes the
    // folder with whatever is left in it on every return.
    QTemporaryDir arbeit(ordner + QStringLiteral(".Ruecksicherung-XXXXXX"));
    const QString neu = arbeit.path() + u'/' + fi.fileName();
    long nummer = 0;
    QString text;
    bool bereit = arbeit.isValid();
    if (!bereit) {
        nummer = 3051;
        text = QStringLiteral("Im Datenordner kann keine Arbeitsdatei angelegt werden.");
    } else if (ziparchiv::ArchivPruefen(kopie).ok()) {
        // A copy that passes as an archive is unpacked; anything else is taken for a plain
        // database file and copied in the last branch. With exactly one entry its name does not
        // matter; with several, the one named like the database file is wanted. An entry of
        // another name is renamed afterwards, so that every branch leaves its result at neu.
        const QStringList eintraege = ziparchiv::Eintraege(kopie);
        const QString eintrag = eintraege.size() == 1 ? eintraege.front() : fi.fileName();
        const ziparchiv::ZipErgebnis z = ziparchiv::EintragEntpacken(kopie, eintrag, arbeit.path());
        bereit = z.ok() && (eintrag == fi.fileName() || umbenennen(arbeit.path() + u'/' + eintrag, neu));
        // z tells the two failures apart: unpacked but not renamed is a problem in the data
        // folder, whereas an entry that could not be unpacked means that the copy itself is
        // damaged.
        if (!bereit) {
            Sanduhr(false);
            Meldung(z.ok() ? QStringLiteral("Fehler beim Entpacken der Sicherheitskopie(.BAK)") + CR + CR + kopie + CR + CR +
                                 fehlerzeilen(3043, QStringLiteral("Die entpackte Datei kann nicht abgelegt werden.")) +
                                 CR + CR + unveraendert
                           : beschaedigt(kopie, z.Nummer, z.Beschreibung.isEmpty() ? ziparchiv::ZipFehlerText(z.Nummer) : z.Beschreibung));
            return false;
        }
    } else {
        bereit = QFile::copy(kopie, neu);
        if (!bereit) {
            nummer = 3043;
            text = QStringLiteral("Die Datei konnte nicht kopiert werden.");
        }
    }
    if (bereit) {
        bereit = datenbankBrauchbar(neu, nummer, text);
        // What is checked is the working copy; the user knows the copy's name.
        text.replace(neu, kopie);
        // 3049 is the number datenbankBrauchbar uses for a failed integrity check and for a file
        // without a client, and it gets the wording for a damaged copy. Other numbers go on to the
        // general message below.
        if (!bereit && nummer == 3049) {
            Sanduhr(false);
            Meldung(beschaedigt(kopie, nummer, text));
            return false;
        }
    }
    // Arrives here when the working folder could not be made, the plain copy failed or the check
    // ended with another number; nummer and text were set at each of these places.
    if (!bereit) {
        Sanduhr(false);
        Meldung(QStringLiteral("Fehler beim Umkopieren der alten Sicherheitskopie(.BAK)") + CR + CR + kopie + CR + CR +
                fehlerzeilen(nummer, text) + CR + CR + unveraendert);
        return false;
    }

    // Only now the client closes; under the file's exclusive registration
    // the current file is kept aside and the copy takes its name.
    MandantSchliessen();
    const QString behalten = BehaltenerDateipfad(Datenbankpfad, vb::JetztZeit().date());
    bool erfolg = false;
    QString fehlerkopf;
    try {
        // sperre lives to the end of the try block. It therefore covers both renames and is gone
        // before the client is opened again below.
        auto sperre = dao::mehrplatz::Anmeldung::Anmelden(Datenbankpfad, dao::mehrplatz::Zugriff::Exklusiv);
        if (!umbenennen(Datenbankpfad, behalten)) {
            fehlerkopf = QStringLiteral("Fehler beim Umbenennen der aktuellen Datenbank") + CR + CR + Datenbankpfad;
            dao::JetFehler(3043, Datenbankpfad);
        }
        // For a moment no file bears the database's name. If the second rename fails, the first is
        // reversed before the error is raised, since the reopening below looks for the file under
        // that name.
        if (!umbenennen(neu, Datenbankpfad)) {
            umbenennen(behalten, Datenbankpfad);
            fehlerkopf = QStringLiteral("Fehler beim Umkopieren der alten Sicherheitskopie(.BAK)") + CR + CR + kopie;
            dao::JetFehler(3043, Datenbankpfad);
        }
        // SQLite takes a "-journal" file beside a database for an unfinished transaction of it and
        // would roll its pages into the file. One left by the former database must not meet the
        // restored one.
        QFile::remove(Datenbankpfad + QStringLiteral("-journal"));
        erfolg = true;
    } catch (const vb::Fehler& e) {
        // Still empty when the exclusive registration itself failed, before either rename was
        // tried.
        if (fehlerkopf.isEmpty())
            fehlerkopf = QStringLiteral("Fehler beim Umbenennen der aktuellen Datenbank") + CR + CR + Datenbankpfad;
        Sanduhr(false);
        Meldung(fehlerkopf + CR + CR + fehlerzeilen(e.Nummer(), e.Beschreibung()));
    }
    Sanduhr(false);
    // Runs after success and failure alike, because the client was closed before the swap and the
    // program would otherwise go on without one.
    MandantDatenbankOeffnen();
    // The window closes on success: what was done is said before.
    if (erfolg)
        Meldung(QStringLiteral("Der Datenstand wurde auf die Sicherheitskopie vom ") + k.datum.toString(QStringLiteral("dd.MM.yyyy")) +
                    QStringLiteral(" zurückgesetzt.") + CR + CR + QStringLiteral("Der bisherige Datenstand bleibt erhalten in:") + CR +
                    behalten,
                knopf::vbInformation);
    return erfolg;
}

void SicherheitskonzeptZeigen(QWidget* parent) {
    Sicherheitskonzept fenster(parent);
    // Set before the window is shown, because Form_KeyDown hands this number to the help when F1
    // is pressed.
    fenster.HelpContextID = 445;
    fenster.ZeigenModal();
}
