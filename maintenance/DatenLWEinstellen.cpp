/*
 * Lets the user move the program to another data folder, either by picking the folder or by
 * searching a drive for client databases and activating the marked one. Both ways end in
 * DatenlaufwerkWechseln, which swaps the folder in the shared client state, activates a client
 * there and falls back to the old folder when none opens. The search runs in a thread of its own
 * that reaches the window only through queued calls and a locked progress text. The table of
 * finds, its last row index and the two flags SucheLaeuft and m_laeuft tie search, buttons and
 * keys together.
 */
#include "maintenance/DatenLWEinstellen.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "dialogs/Corvexa.h"
#include "framework/Fensterhilfen.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/ElastischesFeld.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridQuelle.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

std::function<std::unique_ptr<corvexa::mBrowseDialog>()> DatenLWEinstellen::OrdnerdialogErzeugen = [] {
    return corvexa::Erzeugen<corvexa::mBrowseDialog>(QStringLiteral("mBrowseDialog"));
};
// Empty unless someone sets it. It is called from the search's callback, outside the window's
// thread, so what is installed here must not touch widgets.
std::function<void()> DatenLWEinstellen::NachFund;

namespace {

const QChar CR(13);
const QString CRLF = QStringLiteral("\r\n");
const char* const Titel = "Datenlaufwerk einstellen";

QString titel() { return QString::fromUtf8(Titel); }

// The same folder, whatever way it is written (trailing separator, "\",
// links on the way).
bool gleicherOrdner(const QString& a, const QString& b) {
    // canonicalFilePath gives an empty string for a path that does not exist. Only when both sides
    // resolve are they compared that way; otherwise the normalised spellings decide.
    const QString ka = QFileInfo(PfadNormalisieren(a)).canonicalFilePath();
    const QString kb = QFileInfo(PfadNormalisieren(b)).canonicalFilePath();
    if (!ka.isEmpty() && !kb.isEmpty()) return ka == kb;
    return PfadMitBackslash(PfadNormalisieren(a)) == PfadMitBackslash(PfadNormalisieren(b));
}

}  // namespace

// ---- the switch ------------------------------------------------------------------

bool DatenlaufwerkWechseln(int16_t Nr, const QString& Ordner) {
    // Nr -1 asks for the first client found in the folder, a number from 0 up for that client. The
    // result is false only when the folder does not exist; a fall back to the old folder also
    // returns true, so callers close their window in that case too.
    MandantZustand& m = AktiverMandant();
    const QString neu = PfadMitBackslash(PfadNormalisieren(Ordner));
    // Checked before anything in the client state changes, so this exit has nothing to undo.
    if (!OrdnerVorhanden(neu)) {
        // Tested on the path without the ending that neu carries, since a file name followed by a
        // separator would not be recognised as a file.
        const bool datei = QFileInfo(PfadNormalisieren(Ordner)).isFile();
        Meldung((datei ? QStringLiteral("Der gewählte Pfad ist eine Datei, kein Verzeichnis:")
                       : QStringLiteral("Das gewählte Verzeichnis ist nicht vorhanden:")) +
                    CR + neu + CR + CR + QStringLiteral("Das Datenlaufwerk bleibt unverändert."),
                knopf::vbExclamation, titel());
        return false;
    }
    // 1, 2
    const QString altesVerzeichnis = m.Datenverzeichnis;
    // Folder and number are both kept because step 7 needs the pair to return to the former
    // client.
    const int16_t alteNr = m.AktiveMandantNr;
    // The shortcut holds only when no client was named. With a number the switch goes on even in
    // the same folder, because another client of that folder may be meant.
    if (Nr < 0 && gleicherOrdner(neu, altesVerzeichnis)) return true;
    // Set before the calls below, which are given a client number but no folder.
    m.Datenverzeichnis = neu;
    // 3: the activation runs even for the same number
    m.AktiveMandantNr = -1;
    // 4
    int16_t nr = Nr;
    // nr is passed by reference; if it is still -1 afterwards, the folder has no client to open
    // and step 5 creates number 0.
    if (nr == -1) ErstenMandantSuchen(nr);
    bool erfolg = false;
    const int16_t jahr = static_cast<int16_t>(vb::Year(vb::Date()));
    const QString waehrung = m.StandardHauptwaehrung;
    if (nr == -1) {
        // 5
        bool angelegt = false;
        MandantAnlegen(0, jahr, waehrung, -1, angelegt, QStringLiteral("Neuer Mandant"));
        if (angelegt) MandantAktivieren(0, erfolg, true);
    } else {
        // 6: the failed database stays as it is; a new client beside it
        MandantAktivieren(nr, erfolg, true);
        if (!erfolg) {
            // Takes the lowest number without a file: with files for 0 and 1 present, frei becomes
            // 2. If all numbers up to 9999 are taken it stays -1, nothing is created and step 7
            // restores the old folder.
            int16_t frei = -1;
            for (int n = 0; n <= 9999 && frei < 0; ++n)
                if (!DateiVorhanden(neu + MandantDateiname(n))) frei = static_cast<int16_t>(n);
            if (frei >= 0) {
                bool angelegt = false;
                MandantAnlegen(frei, jahr, waehrung, 2, angelegt, QStringLiteral("Neuer Mandant"));
                if (angelegt) MandantAktivieren(frei, erfolg, true);
            }
        }
    }
    // 7
    if (!erfolg) {
        Meldung(QStringLiteral("Leider konnte keine Mandanten-Datenbank geöffnet werden!") + CR +
                    QStringLiteral("Das alte Datenlaufwerk wird wieder eingestellt."),
                knopf::vbExclamation, titel());
        m.Datenverzeichnis = altesVerzeichnis;
        // A negative old number means no client was active before, so putting the folder back is
        // enough.
        if (alteNr >= 0) {
            bool zurueck = false;
            // The failed attempt may have left the old number set, for instance when the same
            // number was tried in the new folder. Resetting it to -1 makes the activation really
            // run again.
            if (m.AktiveMandantNr == alteNr) m.AktiveMandantNr = -1;
            MandantAktivieren(alteNr, zurueck, true);
        }
        MandantenlisteVeraltet = true;
        // The INI file keeps the old folder: nothing to write.
        return true;
    }
    // The setting is stored only from here on, after a client has opened, so a failed switch does
    // not survive a restart.
    MandantenlisteVeraltet = true;
    // 8
    IniSchreiben(QString(), QStringLiteral("AlleMandanten"), QStringLiteral("Datenlaufwerk"),
                 vb::Variant(m.Datenverzeichnis));
    return true;
}

// ---- the window -------------------------------------------------------------------

DatenLWEinstellen::DatenLWEinstellen(QWidget* parent) : ui::Dialogfenster(QStringLiteral("DatenLWEinstellen"), parent) {
    setWindowTitle(titel());
    KeyPreview = true;
    setWindowModality(Qt::ApplicationModal);
    for (int i = 0; i < 4; ++i) {
        auto* p = new ui::ElastischesFeld(this);
        p->setObjectName(QStringLiteral("C1Elastic1_%1").arg(i));
        C1Elastic1.push_back(p);
    }
    auto* kopf = C1Elastic1[0];
    auto* mitte = C1Elastic1[1];
    auto* fuss = C1Elastic1[2];
    auto* suche = C1Elastic1[3];

    auto* altLabel = new QLabel(QStringLiteral("Aktuelles Datenverzeichnis:"), kopf);
    AltesVerzeichnis = new QLabel(kopf);
    AltesVerzeichnis->setObjectName(QStringLiteral("AltesVerzeichnis"));
    AltesVerzeichnis->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* k = new QHBoxLayout(kopf);
    k->addWidget(altLabel);
    k->addWidget(AltesVerzeichnis, 1);

    Suchnummer = new ui::Zahlenfeld(suche);
    Suchnummer->setObjectName(QStringLiteral("Suchnummer"));
    Suchnummer->setToolTip(QStringLiteral("Zu suchende Mandant-Nr"));
    Suchnummer->setAllowNull(true);
    Drive1 = new ui::Laufwerksliste(suche);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    // Hidden and in no layout until Form_Activate puts it beside the number field.
    Drive1->setVisible(false);
    // Mount points can be long: the list is as wide as its place, not its longest entry.
    Drive1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    Drive1->setMinimumContentsLength(16);
    Suchnummer->setMinimumWidth(Suchnummer->fontMetrics().horizontalAdvance(QStringLiteral("Mandant-Nr: 9999 ")) + 16);

    const char* knoepfe[4][2] = {
        {"Abbruch", ""},
        {"Suchen", "Im Laufwerk nach Mandanten suchen"},
        {"Auswählen...", "Datenverzeichnis auswählen"},
        {"Den markierten Mandanten im angegebenen Ordner aktivieren",
         "Übernimmt die aktuelle Einstellung als Datenverzeichnis"}};
    // The index is the one commask_Click switches on. Buttons 0 and 3 sit in the foot panel, 1 and
    // 2 in the search panel.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QXXPButton(i == 3 ? fuss : (i == 0 ? fuss : suche));
        b->setObjectName(QStringLiteral("commask_%1").arg(i));
        b->setCaption(QString::fromUtf8(knoepfe[i][0]));
        if (*knoepfe[i][1]) b->setToolTip(QString::fromUtf8(knoepfe[i][1]));
        b->setAutoDefault(false);
        b->Click = [this, i] { commask_Click(i); };
        commask[size_t(i)] = b;
    }
    // Stays disabled until a search has ended with at least one find.
    commask[3]->setEnabled(false);

    auto* s = new QHBoxLayout(suche);
    s->addWidget(Suchnummer, 2);
    s->addWidget(commask[1]);
    s->addWidget(commask[2]);

    TDBGrid1 = new ui::TDBGrid(mitte);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    TDBGrid1->Layoutschalter = 0;
    auto* g = new QVBoxLayout(mitte);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(TDBGrid1);

    auto* f = new QHBoxLayout(fuss);
    f->addWidget(commask[3], 1);
    f->addWidget(commask[0]);

    // The panels' order on screen is 0, 3, 1, 2: the search panel has the last index but stands
    // above the grid.
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(kopf);
    aussen->addWidget(suche);
    aussen->addWidget(mitte, 1);
    aussen->addWidget(fuss);

    // The grid's fonts follow panel 0's.
    C1Elastic1[0]->Resize = [this] { TDBGrid1->setFont(C1Elastic1[0]->font()); };
    Suchnummer->KeyDown = [](int& KeyCode, int) {
        if (KeyCode == ui::vbKeyReturn) KeyCode = TabulatorSenden();
    };
    // The caption is polled five times a second instead of being updated per folder, so a fast
    // search does not flood the message loop.
    m_fortschritt = new QTimer(this);
    m_fortschritt->setInterval(200);
    connect(m_fortschritt, &QTimer::timeout, this, [this] { fortschrittZeigen(); });
}

// The thread works on this object, and destroying a std::thread that is still joinable ends the
// program; it has to be joined first.
DatenLWEinstellen::~DatenLWEinstellen() { sucheAnhalten(); }

void DatenLWEinstellen::showEvent(QShowEvent* e) {
    // Filled before the base class shows the window. Both this and Form_Activate guard themselves,
    // so showing the window again does not repeat them.
    Laden();
    ui::Dialogfenster::showEvent(e);
    if (!Aktiviert) Form_Activate();
}

void DatenLWEinstellen::Laden() {
    if (m_geladen) return;
    m_geladen = true;
    Sanduhr(true);
    // 1
    setWindowIcon(ui::BildLaden(GridGrafikverzeichnis() + QStringLiteral("Datenlaufwerk32.ico")));
    // Font scaling stays off while the family is set and the window gets its position; step 3 then
    // sets it as the options say.
    for (ui::ElastischesFeld* p : C1Elastic1) {
        p->setSchriftSkalieren(false);
        QFont schrift = p->font();
        schrift.setFamily(Optionen().ProgrammSchrift.family());
        p->setFont(schrift);
    }
    // 2
    AltesVerzeichnis->setText(AktiverMandant().Datenverzeichnis);
    Suchnummer->setMinValue(0);
    Suchnummer->setMaxValue(9999);
    Suchnummer->setDisplayFormat(QStringLiteral("Mandant-Nr: ###0;;Alle Mandanten"));
    Suchnummer->setFormat(QStringLiteral("####"));
    Suchnummer->setValue(vb::Variant::Null());
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    TDBGrid1->setCaption(QString());
    // Upper bound -1 means no rows, with four columns kept. LetzteFundzeile goes along with it: -1
    // for empty, and the number of finds is always LetzteFundzeile + 1.
    Funde.ReDim(0, -1, 0, 3);
    Funde.SetDefaultColumnType(0, ui::XTYPE_NUMBER);
    LetzteFundzeile = -1;
    TDBGrid1->ClearFields();
    // The number alone does not say which client a file holds: its name beside it.
    const char* spalten[4] = {"Mandant", "Im Ordner", "zuletzt geändert", "Name"};
    const double breiten[4] = {1000, 5200, 2400, 2400};
    // The order of the columns is relied on elsewhere: fundAufnehmen fills them, sucheBeendet
    // sorts by 0 and 1, and markiertenAktivieren reads 0, 1 and 3.
    for (int i = 0; i < 4; ++i) {
        ui::Column& c = TDBGrid1->Columns().Add(i);
        c.setDataField(QString::fromUtf8(spalten[i]));
        c.setCaption(QString::fromUtf8(spalten[i]));
        c.setWidth(breiten[i]);
    }
    TDBGrid1->Columns(0).setNumberFormat(QStringLiteral("General Number"));
    TDBGrid1->Columns(0).setAlignment(ui::dbgCenter);
    TDBGrid1->HoldFields();
    TDBGrid1->setArray(&Funde);
    // 3
    FensterpositionVerwalten(this, false, false, 80);
    for (ui::ElastischesFeld* p : C1Elastic1) p->setSchriftSkalieren(Optionen().VariableFontGröße);
    if (!Optionen().VariableFontGröße) SchriftAnpassen(this);
    Sanduhr(false);
}

void DatenLWEinstellen::Form_Activate() {
    if (Aktiviert) return;
    Aktiviert = true;
    // The drive list beside the number, at the number's place in the tab order.
    auto* s = qobject_cast<QHBoxLayout*>(C1Elastic1[3]->layout());
    // Stretch 4 against the number field's 2 gives the list the larger share of the row.
    s->insertWidget(0, Drive1, 4);
    QFont schrift = Drive1->font();
    schrift.setFamily(C1Elastic1[3]->font().family());
    schrift.setPointSizeF(C1Elastic1[3]->font().pointSizeF());
    Drive1->setFont(schrift);
    // The drive of the current data folder is preselected and so becomes the default root of a
    // search.
    Drive1->setDrive(AktiverMandant().Datenverzeichnis);
    QWidget::setTabOrder(Drive1, Suchnummer);
    Drive1->setVisible(true);
}

void DatenLWEinstellen::Form_Unload(bool& cancel) {
    (void)cancel;
    // cancel is left alone: a running search does not keep the window open, it is stopped and
    // waited for.
    sucheAnhalten();
}

void DatenLWEinstellen::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // Help comes first, so F1 works during a search without ending it.
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
        return;
    }
    // Any other key stops the search and is swallowed. Clearing m_laeuft is only a request;
    // SucheLaeuft stays true until sucheBeendet has tidied up.
    if (SucheLaeuft) {
        m_laeuft = false;
        KeyCode = 0;
    }
}

void DatenLWEinstellen::commask_Click(int Index) {
    switch (Index) {
    case 0:
        // While a search runs the button only stops it.
        if (SucheLaeuft) m_laeuft = false;
        else close();
        break;
    case 1:
        if (!SucheLaeuft) suchen();
        break;
    case 2:
        if (!SucheLaeuft) auswaehlen();
        break;
    case 3:
        if (!SucheLaeuft) markiertenAktivieren();
        break;
    default: break;
    }
}

// ---- the search --------------------------------------------------------------------

void DatenLWEinstellen::suchen() {
    // 1
    Sanduhr(true);
    // Blocks the other buttons until sucheBeendet or sucheAnhalten clears it.
    SucheLaeuft = true;
    Funde.ReDim(0, -1, 0, 3);
    LetzteFundzeile = -1;
    TDBGrid1->setArray(&Funde);
    TDBGrid1->setCaption(QStringLiteral("Suchvorgang läuft... (Esc bricht ab)"));
    commask[3]->setEnabled(false);
    // 2
    const QString muster = MandantenSuchmuster(Suchnummer->Value());
    // 3
    QString wurzel = Suchwurzel.isEmpty() ? Drive1->Drive() : Suchwurzel;
    if (wurzel.isEmpty()) wurzel = QStringLiteral("/");
    // Assigning to a std::thread that is still joinable would end the program, so an earlier one
    // is joined first.
    if (m_suche.joinable()) m_suche.join();
    // Must be true before the thread starts, since the search receives it as its sign to carry on.
    m_laeuft = true;
    m_ordnerGesehen = 0;
    m_fortschritt->start();
    m_suche = std::thread([this, muster, wurzel] {
        MandantenSuchen(
            wurzel, muster,
            [this](Mandantenfund&& f) {
                // Queued, so the table and grid change only in the window's thread. The find is
                // moved into the call because it has to outlive this callback.
                QMetaObject::invokeMethod(this, [this, f = std::move(f)] { fundAufnehmen(f); }, Qt::QueuedConnection);
                if (NachFund) NachFund();
            },
            m_laeuft,
            [this](const std::string& ordner) {
                ++m_ordnerGesehen;
                // The path is a string shared by two threads and needs the lock.
                const std::lock_guard<std::mutex> sperre(m_standSperre);
                m_stand = ordner;
            });
        // Posted last, after MandantenSuchen has returned, so the finds queued before it are in
        // the table when the closing work runs.
        QMetaObject::invokeMethod(this, [this] { sucheBeendet(); }, Qt::QueuedConnection);
    });
}

void DatenLWEinstellen::fortschrittZeigen() {
    if (!SucheLaeuft) return;
    std::string ordner;
    {
        const std::lock_guard<std::mutex> sperre(m_standSperre);
        // Only the copy is made under the lock, so the search does not wait while the caption is
        // built and drawn.
        ordner = m_stand;
    }
    TDBGrid1->setCaption(QStringLiteral("Suchvorgang läuft... ") + QString::number(m_ordnerGesehen.load()) +
                         QStringLiteral(" Ordner durchsucht, ") + QString::number(LetzteFundzeile + 1) +
                         QStringLiteral(" Mandanten gefunden (Esc bricht ab): ") +
                         QFile::decodeName(QByteArray::fromStdString(ordner)));
}

void DatenLWEinstellen::fundAufnehmen(const Mandantenfund& f) {
    // Folder and file name are joined without a separator, so f.ordner has to end in one. The
    // client's name is read here, in the window's thread.
    Funde.ZeilenAnfuegen({vb::Variant(f.nummer), vb::Variant(f.ordner), vb::Variant(f.zuletzt),
                          vb::Variant(MandantSuchnameLesen(f.ordner + f.datei))});
    LetzteFundzeile = int32_t(Funde.UpperBound(1));
    TDBGrid1->setArray(&Funde);
}

void DatenLWEinstellen::sucheBeendet() {
    // The thread has nothing left to do after posting this call, so the join hardly waits.
    if (m_suche.joinable()) m_suche.join();
    m_fortschritt->stop();
    // sucheAnhalten may have finished the search while this call was still queued; then there is
    // nothing more to show.
    if (!SucheLaeuft) return;
    // Read before the flag is cleared below: a key or the Abbruch button has set it to false if
    // the search was cut short.
    const bool abgebrochen = !m_laeuft;
    // 4: by folder, and within a folder by number
    if (LetzteFundzeile > 0) {
        // Two sorts, the minor key first; the second has to keep the order of equal folders. Rows
        // 7/B, 3/B, 5/A become 3/B, 5/A, 7/B and then 5/A, 3/B, 7/B.
        Funde.QuickSort(0, LetzteFundzeile, 0, ui::XORDER_ASCEND, ui::XTYPE_NUMBER);
        Funde.QuickSort(0, LetzteFundzeile, 1, ui::XORDER_ASCEND, ui::XTYPE_STRING);
    }
    // 5
    TDBGrid1->setArray(&Funde);
    TDBGrid1->setCaption(QString::number(LetzteFundzeile + 1) + QStringLiteral(" gefundene Mandanten in ") +
                         Drive1->currentText() + (abgebrochen ? QStringLiteral(" (Suche abgebrochen)") : QString()));
    Sanduhr(false);
    SucheLaeuft = false;
    m_laeuft = false;
    commask[3]->setEnabled(LetzteFundzeile >= 0);
}

void DatenLWEinstellen::sucheAnhalten() {
    // The flag is cleared before the join, otherwise this would wait for the whole search. Calling
    // it again, as unload and destructor do, is harmless: the hourglass is taken back only if a
    // search was still marked as running.
    m_laeuft = false;
    if (m_suche.joinable()) m_suche.join();
    m_fortschritt->stop();
    if (SucheLaeuft) {
        SucheLaeuft = false;
        Sanduhr(false);
    }
}

// ---- the choices --------------------------------------------------------------------

void DatenLWEinstellen::auswaehlen() {
    std::unique_ptr<corvexa::mBrowseDialog> dlg = OrdnerdialogErzeugen ? OrdnerdialogErzeugen() : nullptr;
    if (!dlg) return;
    const QString alt = AktiverMandant().Datenverzeichnis;
    dlg->setBrowseStartDir(alt);
    dlg->setBrowseMitNeu(true);
    dlg->setBrowseTitel(QStringLiteral("Bitte wählen Sie das Datenlaufwerk/Verzeichnis aus") + CRLF +
                            QStringLiteral("Alte Einstellung: ") + alt,
                        titel(), this);
    if (!dlg->Show()) return;
    const QString ordner = dlg->ReturnPath();
    if (ordner.isEmpty()) return;
    // -1 leaves the choice of client to the switch. When the folder does not exist the window
    // stays open for another try.
    if (DatenlaufwerkWechseln(-1, PfadMitBackslash(ordner))) close();
}

void DatenLWEinstellen::markiertenAktivieren() {
    long zeile = -1;
    // The sort rearranges Funde itself, so the grid's row is also the table's row. With no finds
    // LetzteFundzeile is -1 and every row is refused.
    if (!ui::ArrayZeile(TDBGrid1->Bookmark(), zeile) || zeile < 0 || zeile > LetzteFundzeile) return;
    const int16_t nr = static_cast<int16_t>(vb::CLng(Funde.Value(zeile, 0)));
    const QString ordner = vb::CStr(Funde.Value(zeile, 1));
    const QString name = vb::CStr(Funde.Value(zeile, 3));
    const int antwort = Meldung(QStringLiteral("Möchten Sie den folgenden Wechsel vornehmen:") + CRLF + CRLF +
                                    QStringLiteral("Mandant-Nr: ") + QString::number(nr) +
                                    (name.isEmpty() ? QString() : QStringLiteral(" (") + name + u')') + CRLF +
                                    QStringLiteral("im Datenlaufwerk/-verzeichnis: ") + ordner + CRLF + CRLF +
                                    QStringLiteral("Aktion jetzt durchführen?"),
                                knopf::vbYesNo | knopf::vbQuestion, titel());
    if (antwort != knopf::vbYes) return;
    if (DatenlaufwerkWechseln(nr, ordner)) close();
}

void DatenLWEinstellenZeigen(QWidget* parent) {
    // Lives on the stack for the modal call; its destructor ends any search still running.
    DatenLWEinstellen fenster(parent);
    fenster.ZeigenModal();
}
