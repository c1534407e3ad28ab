/*
 * Shows the bookings of one archive file in a locked grid, with their count and their sums below
 * it. The constructor only builds the window; Oeffnen must succeed before the window is shown, and
 * it opens the file in a workspace of its own, reads the list and the totals, and then dresses the
 * grid. Form_Unload gives everything back and runs on closing, after a failed opening and again
 * from the destructor, so it has to cope with being repeated.
 */
#include "maintenance/JahresarchivAnsicht.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "maintenance/Jahresarchiv.h"
#include "maintenance/Wartungsknoepfe.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"

namespace {

const QChar CR(13);

// Placeholders of a booking being typed when the archive was made are no bookings.
const QString gebuchteZeilen = QStringLiteral(" FROM Journal WHERE Neubuchung = False OR Neubuchung Is Null");

// feld does double duty: it is the field or alias in the SELECT and the key under which Oeffnen
// finds the grid column again.
struct Spalte {
    const char* feld;
    const char* ausdruck;  // empty: the field itself
    const char* titel;
    const char* format;
    double breite;  // twips
};
// The order here is the order of the columns in the list. EA is shown as a letter, 'A' when true
// and 'E' otherwise, and keeps its field name as the alias.
constexpr Spalte spalten[] = {
    {"LfdNr", "", "Lfd-Nr", "", 900},
    {"Belegdatum", "", "Datum", "dd.mm.yyyy", 1300},
    {"Belegnummer", "", "Beleg", "", 1000},
    {"Buchungstext", "", "Buchungstext", "", 3600},
    {"EA", "IIf(EA, 'A', 'E')", "E/A", "", 600},
    {"Ausgangskonto", "", "Konto", "", 1000},
    {"Gegenkonto", "", "Gegenkonto", "", 1200},
    {"UStKonto", "", "USt-Konto", "", 1100},
    {"Brutto", "", "Brutto", "#,##0.00", 1300},
    {"Netto", "", "Netto", "#,##0.00", 1300},
    {"UStBetrag", "", "USt", "#,##0.00", 1100},
    {"Währung", "", "Währung", "", 1000},
};

// Sum over no rows yields NULL, so an archive without bookings gives 0 here instead of a
// conversion of NULL.
vb::Currency betrag(const vb::Variant& v) { return v.istNull() ? vb::Currency() : vb::CCur(v); }

QString geld(const vb::Currency& c) { return vb::Format(vb::Variant(c), QStringLiteral("#,##0.00")); }

}  // namespace

JahresarchivAnsicht::JahresarchivAnsicht(int16_t jahr, QWidget* parent)
    : ui::Dialogfenster(QStringLiteral("JahresarchivAnsicht"), parent), m_jahr(jahr) {
    setWindowTitle(QStringLiteral("Jahresarchiv %1 (schreibgeschützt)").arg(jahr));
    KeyPreview = true;
    HelpContextID = 377;  // the archive window's page
    TDBGrid1 = new ui::TDBGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);
    Summen = new QLabel(this);
    Summen->setObjectName(QStringLiteral("Summen"));
    auto* zeile = new QHBoxLayout;
    zeile->addWidget(Summen, 1);
    Schliessen = KnoepfeAnlegen(this, zeile, {{"Schließen", "Abbruch16.ico"}}, [this](int) { close(); }).front();
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(TDBGrid1, 1);
    aussen->addLayout(zeile);
    resize(1000, 560);
}

// Covers a window that was opened but never shown. Within a destructor the call reaches this
// class's own Form_Unload.
JahresarchivAnsicht::~JahresarchivAnsicht() {
    bool abbrechen = false;
    Form_Unload(abbrechen);
}

bool JahresarchivAnsicht::Oeffnen() {
    const QString pfad = JahresarchivPfad(m_jahr);
    // Tested before opening, so that a missing archive gets its own explanation instead of a
    // database error.
    if (!QFileInfo(pfad).isFile()) {
        Meldung(QStringLiteral("Für das Geschäftsjahr %1 ist kein Archiv vorhanden:").arg(m_jahr) + CR + pfad + CR + CR +
                    QStringLiteral("Das Archiv wird über die Archivierungsfunktion oder beim Jahreswechsel erstellt."),
                knopf::vbOKOnly);
        return false;
    }
    try {
        // A workspace of its own keeps this connection apart from the active client's, and
        // Form_Unload can close it whole.
        m_ws = dao::DBEngine::CreateWorkspace();
        // Read only: an archive handed to the auditor stays as it was made.
        m_db = m_ws.OpenDatabase(pfad, false, true);
        QString felder;
        for (const Spalte& s : spalten) {
            if (!felder.isEmpty()) felder += QStringLiteral(", ");
            // The test looks at the first character, so an empty ausdruck selects the plain field.
            // For EA the piece reads "IIf(EA, 'A', 'E') AS EA".
            felder += *s.ausdruck ? QString::fromUtf8(s.ausdruck) + QStringLiteral(" AS ") + QString::fromUtf8(s.feld)
                                  : QString::fromUtf8(s.feld);
        }
        m_rs = m_db.OpenRecordset(QStringLiteral("SELECT ") + felder + gebuchteZeilen + QStringLiteral(" ORDER BY Belegdatum, LfdNr"),
                                  dao::dbOpenSnapshot);
        // Uses the same FROM and WHERE as the list, so the totals belong to exactly the rows
        // shown. Gross 119 with EA false and 50 with EA true give count 2, Einnahmen 119 and
        // Ausgaben 50.
        dao::Recordset s = m_db.OpenRecordset(QStringLiteral("SELECT Count(*), Sum(IIf(EA, 0, Brutto)), Sum(IIf(EA, Brutto, 0))") +
                                                  gebuchteZeilen,
                                              dao::dbOpenSnapshot);
        Anzahl = vb::CLng(s.Wert(0));
        Einnahmen = betrag(s.Wert(1));
        Ausgaben = betrag(s.Wert(2));
        s.Close();
    } catch (const vb::Fehler& e) {
        // Whatever was opened before the error is released first, so the file is not held while
        // the message waits.
        bool abbrechen = false;
        Form_Unload(abbrechen);
        Meldung(QStringLiteral("Das Jahresarchiv kann nicht geöffnet werden:") + CR + pfad + CR + CR + QStringLiteral("Nr: ") +
                    QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") + e.Beschreibung(),
                knopf::vbOKOnly + knopf::vbCritical);
        return false;
    }
    // The columns are created from the recordset, so captions, widths and formats can only be set
    // after these two calls.
    TDBGrid1->setDataSource(m_rs);
    TDBGrid1->SpaltenAusQuelle();
    for (const Spalte& s : spalten) {
        if (ui::Column* c = TDBGrid1->Columns().Item(QString::fromUtf8(s.feld))) {
            c->setCaption(QString::fromUtf8(s.titel));
            c->setLocked(true);
            c->setWidth(s.breite);
            if (*s.format) c->setNumberFormat(QString::fromUtf8(s.format));
        }
    }
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    TDBGrid1->setCaption(QFileInfo(pfad).fileName());
    Summen->setText(QStringLiteral("%1 Buchungen   Einnahmen %2   Ausgaben %3").arg(Anzahl).arg(geld(Einnahmen), geld(Ausgaben)));
    KnoepfeBebildern({Schliessen});
    return true;
}

// Releases in the reverse order of opening: grid, recordset, database, workspace. Each close is
// shielded on its own so that a failing one does not keep the next from running, and the empty
// objects assigned afterwards leave a second call nothing to close.
void JahresarchivAnsicht::Form_Unload(bool& cancel) {
    (void)cancel;
    if (TDBGrid1) TDBGrid1->setDataSource(dao::Recordset());
    vb::FehlerUebergehen([&] {
        if (m_rs.istOffen()) m_rs.Close();
    });
    m_rs = dao::Recordset();
    vb::FehlerUebergehen([&] {
        if (m_db.istOffen()) m_db.Close();
    });
    m_db = dao::Database();
    if (m_ws.kern()) vb::FehlerUebergehen([&] { m_ws.Close(); });
    m_ws = dao::Workspace();
}

void JahresarchivAnsicht::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
        KeyCode = 0;
    }
}

// ZeigenModal returns when the window is closed; the destructor then runs at the end of this
// function.
void JahresarchivAnsehen(QWidget* parent, int16_t jahr) {
    JahresarchivAnsicht fenster(jahr, parent);
    if (fenster.Oeffnen()) fenster.ZeigenModal();
}
