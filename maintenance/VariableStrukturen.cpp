/*
 * Changes the length of the fields Belegnummer and Identnummer, or the numeric type of
 * Kostenstelle, in the active client's database by rebuilding every table concerned. Form_Activate
 * opens the file exclusively and keeps it in Datenbank until the window unloads; the other methods
 * do nothing to the file while it is not open. List1_Click shows the present size, and
 * Command1_Click hands the wanted one to StrukturAendern, which refuses whatever would cut stored
 * values. Only then does alleUmbauen run umbauen for one table after another inside a single
 * transaction.
 */
#include "maintenance/VariableStrukturen.h"

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <cmath>

#include "button/QXXPButton.h"
#include "core/Journalaenderungen.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "framework/GridAllgemein.h"
#include "maintenance/Wartungsknoepfe.h"
#include "platform/dao/JetTypen.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"

// Called during a rebuild with the table's name and a step number from 1 to 6, where 1 comes only
// if a left-over temporary table has to go. It may stay empty. It runs inside the transaction, so
// a vb::Fehler thrown from it undoes the rebuild like any other failure.
std::function<void(const QString&, int)> VariableStrukturenSchritt;

namespace {

const QChar CR(13);

// A table to rebuild and the name its new version bears until the old table is gone.
struct Umbau {
    QString tabelle;
    QString temporaer;
};

// Both entries can share the name JournalNeu because the tables are rebuilt one after another, and
// each rebuild ends by renaming its temporary table away.
const Umbau TextTabellen[] = {{QStringLiteral("Journal"), QStringLiteral("JournalNeu")},
                              {QStringLiteral("JournalHistorie"), QStringLiteral("JournalNeu")}};
const Umbau KostenstelleTabellen[] = {{QStringLiteral("Journal"), QStringLiteral("JournalNeu")},
                                      {QStringLiteral("Buchungsvorlagen"), QStringLiteral("BuchungsvorlagenNeu")},
                                      {QStringLiteral("Kostenstellen"), QStringLiteral("KostenstellenNeu")},
                                      {QStringLiteral("JournalHistorie"), QStringLiteral("JournalNeu")}};

void schritt(const QString& tabelle, int n) {
    if (VariableStrukturenSchritt) VariableStrukturenSchritt(tabelle, n);
}

// Gives the first column of the first row, or Null without a row. An aggregate such as Max over an
// empty table also yields Null, so callers test for Null in either case.
vb::Variant einWert(dao::Database& db, const QByteArray& sql) {
    dao::Anweisung a(db, sql);
    return a.Schritt() ? a.Spalte(0) : vb::Variant::Null();
}

// Rebuilds table T through N with field F changed: a new length of a text
// field, or the new type of the cost-centre field. Every other property of
// every field and index is kept.
void umbauen(dao::Database& db, const Umbau& u, const QString& feld, int neueLaenge, int neuerTyp) {
    dao::Tabellendefinitionen tabellen = db.TableDefs();
    // alleUmbauen has already refused a temporary table with rows in it, so what is dropped here
    // is empty.
    if (tabellen.Enthaelt(u.temporaer)) {
        schritt(u.tabelle, 1);
        tabellen.Delete(u.temporaer);
    }
    const dao::TableDef alt = db.TableDefs(u.tabelle);
    dao::TableDef neu = db.CreateTableDef(u.temporaer);
    const dao::Felder felder = alt.Fields();
    QByteArray spalten;
    for (int i = 0; i < felder.Count(); ++i) {
        const dao::Field f = felder(i);
        const bool gewaehlt = f.Name().compare(feld, Qt::CaseInsensitive) == 0;
        int typ = f.Type();
        long groesse = f.Size();
        // A neuerTyp other than 0 selects the change of type, and the size is then left at 0
        // because it follows from a numeric type. With neuerTyp 0 the field keeps its type and
        // takes neueLaenge.
        if (gewaehlt && neuerTyp) {
            typ = neuerTyp;
            groesse = 0;
        } else if (gewaehlt) {
            groesse = neueLaenge;
        }
        // The properties are set before Append, since DAO fixes most of a field's definition once
        // it belongs to a collection.
        dao::Field n = neu.CreateField(f.Name(), typ, groesse);
        n.SetAttributes(f.Attributes());
        n.SetRequired(f.Required());
        if (!f.DefaultValue().isEmpty()) n.SetDefaultValue(f.DefaultValue());
        // Text and memo fields accept empty strings in the new table whatever the old one said, so
        // a stored empty string cannot make the copying fail. Other types keep their setting.
        n.SetAllowZeroLength(typ == dao::dbText || typ == dao::dbMemo ? true : f.AllowZeroLength());
        neu.Fields().Append(n);
        if (i) spalten += ", ";
        // The same list names the target and the source columns of the INSERT, so values are
        // matched by name and not by position.
        spalten += rohsql::Bezeichner(f.Name());
    }
    const dao::Indizes indizes = alt.Indexes();
    for (int i = 0; i < indizes.Count(); ++i) {
        const dao::Index x = indizes(i);
        dao::Index n = neu.CreateIndex(x.Name());
        n.SetFields(x.FeldText());
        n.SetUnique(x.Unique());
        n.SetPrimary(x.Primary());
        // A primary index rules out Null by itself, so Required is passed on for the other indexes
        // only.
        n.SetRequired(x.Required() && !x.Primary());
        n.SetIgnoreNulls(x.IgnoreNulls());
        neu.Indexes().Append(n);
    }
    schritt(u.tabelle, 2);
    tabellen.Append(neu);
    schritt(u.tabelle, 3);
    // One statement copies all rows. The old table is still complete at this point and is deleted
    // only after the copy has succeeded.
    db.SqliteAusfuehren("INSERT INTO " + rohsql::Tabelle(db, u.temporaer) + " (" + spalten + ") SELECT " + spalten +
                        " FROM " + rohsql::Tabelle(db, u.tabelle));
    schritt(u.tabelle, 4);
    tabellen.Delete(u.tabelle);
    schritt(u.tabelle, 5);
    // The new table can take the old name only once that table has been deleted, which fixes the
    // order of these last steps.
    db.TableDefs(u.temporaer).SetName(u.tabelle);
    schritt(u.tabelle, 6);
}

// Every table of an entry rebuilt in one transaction; false after a refusal
// or a failure (reported), the file then as before.
bool alleUmbauen(dao::Workspace& ws, dao::Database& db, const Umbau* von, const Umbau* bis, const QString& feld,
                 int laenge, int typ) {
    // Rows left in a temporary table by an older program are never dropped.
    for (const Umbau* u = von; u != bis; ++u) {
        // All tables of the list are looked at before the first is changed, so a refusal for the
        // last one leaves the earlier ones alone as well. A missing temporary table is the normal
        // case.
        if (!db.TableDefs().Enthaelt(u->temporaer)) continue;
        const vb::Variant n = einWert(db, "SELECT count(*) FROM " + rohsql::Tabelle(db, u->temporaer));
        if (!n.istNull() && vb::CLng(n) > 0) {
            Meldung(QStringLiteral("Die Tabelle ") + u->temporaer + QStringLiteral(" enthält noch Daten eines früheren Umbaus.") +
                    CR + CR + QStringLiteral("Bitte prüfen Sie diese Daten, bevor die Struktur geändert wird."));
            return false;
        }
    }
    Sanduhr(true);
    Hilfetext(QStringLiteral("Bitte warten! Daten werden umgestellt..."));
    bool ok = false;
    try {
        // The change record's triggers go with the old journal table; made
        // again in the same transaction, so that no write to the rebuilt
        // journal goes unrecorded for the other stations.
        const bool aufzeichnung = JournalaenderungenVollstaendig(db, db.schemaName().toUtf8());
        // Whether the change record was complete had to be asked before this point, because its
        // triggers vanish as soon as umbauen deletes the old journal.
        rohsql::Transaktion t(ws);
        for (const Umbau* u = von; u != bis; ++u) umbauen(db, *u, feld, laenge, typ);
        // A file that had no complete change record before does not get one through the rebuild.
        if (aufzeichnung) JournalaenderungenAnlegen(db);
        // An exception on the way here leaves the block without this call, and the transaction
        // then ends with its changes undone. ok turns true only after the commit.
        t.Festschreiben();
        ok = true;
    } catch (const vb::Fehler& e) {
        Sanduhr(false);
        Meldung(QStringLiteral("Beim Ändern sind Fehler aufgetreten!") + CR + CR + QStringLiteral("Nr: ") +
                QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") + e.Beschreibung());
    }
    Hilfetext(QString());
    Sanduhr(false);
    return ok;
}

}  // namespace

VariableStrukturen::VariableStrukturen(QWidget* parent) : ui::Dialogfenster(QStringLiteral("VariableStrukturen"), parent) {
    setWindowTitle(QStringLiteral("Variable Datenstrukturen"));
    KeyPreview = true;
    HelpContextID = 420;
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    TDBNumber1 = new ui::Zahlenfeld(this);
    TDBNumber1->setObjectName(QStringLiteral("TDBNumber1"));
    TDBNumber1->setMinValue(0);
    // 255 characters is the most a Jet text field can hold; StrukturAendern checks the same limit
    // again for its callers.
    TDBNumber1->setMaxValue(255);
    TDBNumber1->setDisplayFormat(QStringLiteral("##0"));
    TDBNumber1->setFormat(QStringLiteral("#########0"));
    TDBNumber1->setToolTip(QStringLiteral("Feldlänge für das gewählte Datenfeld"));
    Mh3dLabel1 = new QLabel(this);
    Mh3dLabel1->setWordWrap(true);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    const auto k = KnoepfeAnlegen(this, knoepfe, {{"Abbruch", "Abbruch16.ico"}, {"Struktur ändern", "Ändern16.ico"}},
                                  [this](int i) { Command1_Click(i); });
    // The buttons come back in the order they were listed, so Command1[0] cancels and Command1[1]
    // starts the change; Command1_Click relies on the same numbers.
    std::copy(k.begin(), k.end(), Command1.begin());
    auto* laenge = new QHBoxLayout;
    auto* beschriftung = new QLabel(QStringLiteral("Länge"), this);
    beschriftung->setBuddy(TDBNumber1);
    laenge->addWidget(beschriftung);
    laenge->addWidget(TDBNumber1);
    laenge->addStretch();
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(List1, 1);
    aussen->addLayout(laenge);
    aussen->addWidget(Mh3dLabel1);
    aussen->addLayout(knoepfe);
    connect(List1, &QListWidget::currentRowChanged, this, [this](int) { List1_Click(); });
}

VariableStrukturen::~VariableStrukturen() {
    // The database goes before its workspace. After a regular unload Datenbank is already empty
    // and only the workspace is left to close; errors are swallowed because none may leave a
    // destructor.
    vb::FehlerUebergehen([&] { if (Datenbank.istOffen()) Datenbank.Close(); });
    vb::FehlerUebergehen([&] { if (Arbeitsbereich.kern()) Arbeitsbereich.Close(); });
}

void VariableStrukturen::Laden() {
    if (m_geladen) return;
    m_geladen = true;
    KnoepfeBebildern({Command1.begin(), Command1.end()});
    // The rows are addressed by number elsewhere: 1 Belegnummer, 2 Identnummer, 3 Kostenstelle. A
    // change of order here has to be made in List1_Click, Command1_Click and StrukturAendern too.
    List1->addItems({QStringLiteral("kein Feld gewählt"), QStringLiteral("Beleg-Nr"), QStringLiteral("Ident-Nr"),
                     QStringLiteral("Kostenstelle")});
    Mh3dLabel1->setText(ui::ZeilenFuerAnzeige(
        QStringLiteral("Für die auszuwählenden Datenfelder können Sie jeweils eine neue Länge in Zeichen angeben. Die Länge "
                       "stellt die maximale Anzahl der Zeichen dar, die in dem jeweiligen Feld enthalten sein können.") +
        CR + CR +
        QStringLiteral("Achtung! Eine Datensicherung sollte vorher erstellt worden sein. Andernfalls sollte die Funktion "
                       "abgebrochen werden.")));
}

void VariableStrukturen::showEvent(QShowEvent* e) {
    Laden();
    ui::Dialogfenster::showEvent(e);
    // Makes sure the database gets opened once the window is shown; the flag keeps a separate
    // activation from doing it a second time.
    if (!m_aktiviert) Form_Activate();
}

void VariableStrukturen::Form_Activate() {
    if (m_aktiviert) return;
    // Set before the opening, so that an activation arriving while the error message is up returns
    // at once and does not try the file again.
    m_aktiviert = true;
    const MandantZustand& m = AktiverMandant();
    const QString pfad = VorhandeneDatei(m.Datenverzeichnis + m.MandantDateiname);
    try {
        Arbeitsbereich = dao::DBEngine::CreateWorkspace();
        // Exclusive, because tables are deleted and renamed during the rebuild and no other
        // station may be reading or writing them.
        Datenbank = Arbeitsbereich.OpenDatabase(pfad, true, false);
    } catch (const vb::Fehler& e) {
        // If other stations have the client open, they are named in place of the engine's text,
        // which tells the user whom to ask. The window then closes, as it can do nothing without
        // the file.
        const QString andere = AndereStationen(pfad);
        Meldung(QStringLiteral("Beim Öffnen der Mandanten-Datenbank im Exklusiv-Modus ist ein Fehler aufgetreten!") + CR + CR +
                QStringLiteral("Nr: ") + QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") +
                (andere.isEmpty() ? e.Beschreibung() : StationenBeschreibung(pfad, andere)));
        Command1_Click(0);
        return;
    }
    List1->setCurrentRow(0);
    List1_Click();
}

void VariableStrukturen::Form_Unload(bool& cancel) {
    (void)cancel;
    vb::FehlerUebergehen([&] { if (Datenbank.istOffen()) Datenbank.Close(); });
    // The empty object makes istOffen false, so a late List1_Click or StrukturAendern ends without
    // touching a closed database.
    Datenbank = dao::Database();
}

void VariableStrukturen::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
    }
}

void VariableStrukturen::List1_Click() {
    const int eintrag = List1->currentRow();
    // Needs a chosen field and an open file; the entry in row 0 stands for no choice.
    Command1[1]->setEnabled(eintrag > 0 && Datenbank.istOffen());
    if (eintrag <= 0) {
        TDBNumber1->setValue(vb::Variant::Null());
        return;
    }
    if (!Datenbank.istOffen()) return;
    // The number shown is read from Journal alone, although the change covers further tables as
    // well. An error while reading is swallowed and leaves the number as it was.
    vb::FehlerUebergehen([&] {
        const dao::TableDef journal = Datenbank.TableDefs(QStringLiteral("Journal"));
        if (eintrag == 1 || eintrag == 2) {
            const QString feld = eintrag == 1 ? QStringLiteral("Belegnummer") : QStringLiteral("Identnummer");
            TDBNumber1->setValue(vb::Variant(int32_t(journal.Fields(feld).Size())));
        } else {
            // The size is in bytes: 4 is a Long, shown as 6 digits, and 8 a Double, shown as 10.
            // KostenstelleUmstellen maps the same pairs the other way round, so both places have
            // to agree.
            const long groesse = journal.Fields(QStringLiteral("Kostenstelle")).Size();
            if (groesse == 4) TDBNumber1->setValue(vb::Variant(int32_t(6)));
            if (groesse == 8) TDBNumber1->setValue(vb::Variant(int32_t(10)));
        }
    });
}

void VariableStrukturen::Command1_Click(int Index) {
    if (Index == 0) {
        close();
        return;
    }
    TDBNumber1->Uebernehmen();
    const vb::Variant wert = TDBNumber1->Value();
    // An empty field becomes -1, which no check in StrukturAendern lets through, so it cannot be
    // mistaken for a length.
    const int laenge = wert.istNull() || wert.istEmpty() ? -1 : int(vb::Val(wert));
    const int eintrag = List1->currentRow();
    if (!StrukturAendern(eintrag, laenge)) return;
    // Nothing on screen shows the rebuilt file: the window says what it did.
    Meldung(eintrag == 3 ? QStringLiteral("Die Kostenstelle ist jetzt ") + QString::number(laenge) +
                               QStringLiteral("-stellig gespeichert.")
                         : QStringLiteral("Das Feld ") + List1->item(eintrag)->text() + QStringLiteral(" hat jetzt die Länge ") +
                               QString::number(laenge) + QStringLiteral(" Zeichen."),
            knopf::vbInformation, windowTitle());
    Command1[0]->setFocus();
}

bool VariableStrukturen::StrukturAendern(int eintrag, int laenge) {
    if (eintrag <= 0 || eintrag > 3 || !Datenbank.istOffen()) return false;
    if (eintrag == 3) {
        // These two numbers stand for the two storage types; a length in between has no type of
        // its own.
        if (laenge != 6 && laenge != 10) {
            Meldung(QStringLiteral("Für die Kostenstelle kann nur zwischen 6 und 10 Zeichen gewählt werden."));
            return false;
        }
        return KostenstelleUmstellen(laenge);
    }
    const QString feld = eintrag == 1 ? QStringLiteral("Belegnummer") : QStringLiteral("Identnummer");
    // A length that would cut stored values is refused.
    long laengster = 0;
    // The longest value over both tables counts: with 8 characters in Journal and 12 in
    // JournalHistorie, laengster is 12 and a wish for 10 is refused, while 12 itself is accepted.
    // A table with no values yields Null and adds nothing.
    for (const Umbau& u : TextTabellen) {
        vb::FehlerUebergehen([&] {
            const vb::Variant n = einWert(Datenbank, "SELECT Max(length(" + rohsql::Bezeichner(feld) + ")) FROM " +
                                                         rohsql::Tabelle(Datenbank, u.tabelle));
            if (!n.istNull()) laengster = std::max(laengster, long(vb::CLng(n)));
        });
    }
    if (laenge < 1 || laenge > 255 || laenge < laengster) {
        Meldung(QStringLiteral("Die Länge ") + QString::number(laenge) + QStringLiteral(" ist für das Feld ") + feld +
                QStringLiteral(" nicht möglich.") + CR + CR + QStringLiteral("Der längste gespeicherte Wert hat ") +
                QString::number(laengster) + QStringLiteral(" Zeichen; die Länge muss zwischen ") +
                QString::number(std::max(laengster, 1L)) + QStringLiteral(" und 255 liegen."));
        return false;
    }
    return alleUmbauen(Arbeitsbereich, Datenbank, std::begin(TextTabellen), std::end(TextTabellen), feld, laenge, 0);
}

bool VariableStrukturen::KostenstelleUmstellen(int laenge) {
    // Ten digits reach 9999999999, beyond the 2147483647 of a 32-bit Long, while a Double holds
    // such whole numbers exactly. The way from Long to Double loses nothing and so needs no check.
    const int typ = laenge == 6 ? dao::dbLong : dao::dbDouble;
    if (laenge == 6) {
        // The narrower type would cut numbers of more digits and fractions.
        // Every such number is named (the first ten of a table): two of them
        // could not even stay apart once cut.
        for (const Umbau& u : KostenstelleTabellen) {
            QStringList fehler;
            vb::FehlerUebergehen([&] {
                // Finds 1234567 for its seven digits, -1000000 through Abs, and 12.5 because the
                // cast drops the fraction and 12 differs from it. Null is left out, as it fits
                // either type.
                dao::Anweisung a(Datenbank, "SELECT DISTINCT Kostenstelle FROM " + rohsql::Tabelle(Datenbank, u.tabelle) +
                                                " WHERE Kostenstelle IS NOT NULL AND (Abs(Kostenstelle) > 999999"
                                                " OR Kostenstelle <> CAST(Kostenstelle AS INTEGER)) ORDER BY 1 LIMIT 10");
                while (a.Schritt()) fehler << vb::CStr(a.Spalte(0));
            });
            // The first table with such numbers ends the attempt, before any table has been
            // rebuilt.
            if (!fehler.isEmpty()) {
                const bool eine = fehler.size() == 1;
                Meldung(QStringLiteral("Die Kostenstelle kann nicht auf 6 Stellen umgestellt werden.") + CR + CR +
                        QStringLiteral("In der Tabelle ") + u.tabelle +
                        (eine ? QStringLiteral(" ist die Kostenstelle ") : QStringLiteral(" sind die Kostenstellen ")) +
                        fehler.join(QStringLiteral(", ")) + QStringLiteral(" gespeichert, die mehr als 6 Stellen oder ") +
                        (eine ? QStringLiteral("Nachkommastellen hat.") : QStringLiteral("Nachkommastellen haben.")));
                return false;
            }
        }
    }
    // The length is passed as 0 because umbauen ignores it when a type is given.
    return alleUmbauen(Arbeitsbereich, Datenbank, std::begin(KostenstelleTabellen), std::end(KostenstelleTabellen),
                       QStringLiteral("Kostenstelle"), 0, typ);
}

void VariableStrukturenZeigen(QWidget* parent) {
    // The window lives only for this call; when it goes, its destructor closes what is still open
    // of the exclusive access.
    VariableStrukturen fenster(parent);
    fenster.ZeigenModal();
}
