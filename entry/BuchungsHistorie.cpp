/*
 * Shows the stored earlier states of one booking in a read-only grid and prints them as a table or
 * as a report. Daten turns the booking number into a query; Form_Load later opens the recordset,
 * binds it to the grid and sets up the columns. Daten must therefore run before the window is
 * shown, as BuchungsHistorieZeigen does. Keys reach tasteBehandeln either from the window or from
 * the grid, and the two ways are kept apart so that one key press acts once.
 */
#include "entry/BuchungsHistorie.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QHBoxLayout>
#include <algorithm>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/Optionen.h"
#include "entry/Reportaufruf.h"
#include "framework/GridAllgemein.h"
#include "framework/GridSpalten.h"
#include "framework/Hauptfensterdienste.h"
#include "framework/ListenSpaltenziel.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Tastencode.h"
#include "posting/Abfrage.h"
#include "posting/Einrichtung.h"
#include "posting/JournalSql.h"
#include "reports/ReportVariablen.h"

namespace {
const QString Entwurfstitel = QStringLiteral("Buchungshistorie");
}

BuchungsHistorie::BuchungsHistorie(QWidget* parent) : ui::Dialogfenster(QStringLiteral("BuchungsHistorie"), parent) {
    setWindowTitle(Entwurfstitel);
    KeyPreview = true;
    Data1 = new ui::Datensteuerung(this);
    TDBGrid1 = new ui::TDBGrid(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setCaption(QStringLiteral("Buchungsanzeige in absteigender Eingabe-Reihenfolge"));
    TDBGrid1->setAllowUpdate(false);
    TDBGrid1->setAllowAddNew(false);
    TDBGrid1->setAllowDelete(false);

    // Caption, tip and icon file of each button. The file name is parked in the property "bild"
    // until Form_Load knows the picture folder.
    const char* knoepfe[2][3] = {{"Schließen", "Schließt den Dialog", "Schließen16.ico"},
                                 {"Drucken", "Ausdruck der Buchungshistorie per Reportausgabe", "Drucken16.ico"}};
    auto* leiste = new QHBoxLayout;
    leiste->addStretch();
    for (int i = 0; i < 2; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QStringLiteral("MButton1_%1").arg(i));
        k->setCaption(QString::fromUtf8(knoepfe[i][0]));
        k->setToolTip(QString::fromUtf8(knoepfe[i][1]));
        k->setProperty("bild", QString::fromUtf8(knoepfe[i][2]));
        k->setAutoDefault(false);
        k->Click = [this, i] { MButton1_Click(i); };
        MButton1[size_t(i)] = k;
        leiste->addWidget(k);
    }
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(TDBGrid1, 1);
    aussen->addLayout(leiste);

    connect(TDBGrid1, &ui::TDBGrid::KeyUp, this, [this](int& k, int s) { TDBGrid1_KeyUp(k, s); });
    connect(TDBGrid1, &ui::TDBGrid::MouseUp, this, [this](int knopf, int, double, double) { TDBGrid1_MouseUp(knopf); });
}

// Grid and data control are children of the window and are deleted after this body. The grid lets
// go of its source while both still exist.
BuchungsHistorie::~BuchungsHistorie() { TDBGrid1->setDataSource(static_cast<ui::Datensteuerung*>(nullptr)); }

void BuchungsHistorie::Daten(long nr, const QFont& schrift) {
    LfdNr = nr;
    Schrift = schrift;
    Bedingung = QStringLiteral("LfdNr = ") + QString::number(LfdNr);
    // For number 42 the query ends in "WHERE LfdNr = 42 ORDER BY LfdNrHistorie DESC". The text
    // from JournalSql(7001) must therefore be one that a WHERE clause can follow.
    HistorieSql =
        JournalSql(7001) + QStringLiteral(" WHERE ") + Bedingung + QStringLiteral(" ORDER BY LfdNrHistorie DESC");
}

void BuchungsHistorie::Form_Load() {
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(Schrift);
    setFont(Schrift);
    const QString grafik = GridGrafikverzeichnis();
    setWindowIcon(ui::BildLaden(grafik + QStringLiteral("Historie32.ico")));
    setWindowTitle(Entwurfstitel + QStringLiteral(" für die Buchung mit LfdNr: ") + QString::number(LfdNr));
    for (QXXPButton* k : MButton1) {
        const QIcon bild = ui::BildLaden(grafik + k->property("bild").toString());
        if (!bild.isNull()) k->setPictureNormal(bild);
        k->setMousePointer(99);
        k->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
    }
    FensterpositionVerwalten(this, false, false, 90, false, true);
    JournalIndizesSicherstellen();
    // When opening fails, the function ends here: title, fonts and buttons are set by then, but
    // the grid gets neither source nor columns, nor the look set at the end.
    try {
        // The history copies live beside the journal.
        Data1->setRecordset(BuchungsDatenbank().OpenRecordset(HistorieSql, dao::dbOpenDynaset, dao::dbReadOnly));
    } catch (const vb::Fehler&) {
        return;  // the grid stays empty
    }
    try {
        // The column shares refer to the grid as the window will show it.
        ListenSpaltenziel ziel(*TDBGrid1, true, [this] {
            // The layout may not have given the grid its final width yet, so the larger of two
            // widths counts. With a grid of 100, a window of 900 and margins of 9, the result is
            // 882 pixels, then converted to twips.
            return ui::PixelZuTwipsX(std::max(TDBGrid1->width(), width() - 2 * layout()->contentsMargins().left()));
        });
        // The same order as in HistorieSql, so grid and query start out agreeing.
        QString sortFeld = QStringLiteral("LfdNrHistorie"), sortRichtung = QStringLiteral("DESC");
        TDBGrid1->setDataSource(Data1);
        GridSpaltenEinrichten(7001, Data1->Recordset(), ziel, sortFeld, sortRichtung, false, false);
    } catch (const vb::Fehler&) {
    }
    TDBGrid1->setFont(Schrift);
    TDBGrid1->setAlternatingRowStyle(!Optionen().TabellenOhneZebramuster);
    TDBGrid1->setAppearance(Optionen().Tabellen3dAnzeige ? ui::dbg3D : ui::dbgFlat);
}

void BuchungsHistorie::Form_Unload(bool& cancel) {
    (void)cancel;
    FensterpositionVerwalten(this, true);
}

void BuchungsHistorie::MButton1_Click(int Index) {
    if (Index == 0) {
        close();
        return;
    }
    if (Index == 1) {
        drucken();
        TDBGrid1->setFocus();
    }
}

void BuchungsHistorie::drucken() {
    dao::Recordset daten = Data1->Recordset();
    ReportSchleife(QStringLiteral("HistorieEinzel"), 2, Schrift, this, [&](ReportVariablen& v) -> dao::Recordset* {
        MandantVariablenSetzen(v);
        // The pointer refers to the local variable daten, so it is valid only while ReportSchleife
        // runs. If Form_Load could not open the data, the report gets null.
        return daten.istOffen() ? &daten : nullptr;
    });
}

void BuchungsHistorie::Form_KeyDown(int& KeyCode, int Shift) {
    // Keys in the grid arrive through its KeyUp.
    if (TDBGrid1->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == TDBGrid1) return;
    (void)Shift;
    tasteBehandeln(KeyCode);
}

void BuchungsHistorie::TDBGrid1_KeyUp(int& KeyCode, int Shift) {
    (void)Shift;
    tasteBehandeln(KeyCode);
}

// KeyCode is a reference: setting it to 0 tells the caller that the key has been used up. Other
// keys pass unchanged.
void BuchungsHistorie::tasteBehandeln(int& KeyCode) {
    switch (KeyCode) {
        case ui::vbKeyF1:
            KeyCode = 0;
            ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
            break;
        case ui::vbKeyF2: {
            KeyCode = 0;
            // The focus is noted before the call and given back afterwards, so the user goes on
            // where F2 was pressed.
            QWidget* fokus = QApplication::focusWidget();
            if (RechnerAufrufen) RechnerAufrufen(false);
            if (fokus) fokus->setFocus();
            break;
        }
        case ui::vbKeyEscape:
            KeyCode = 0;
            close();
            break;
        default: break;
    }
}

// Does nothing unless a handler is stored in PopupAuswahlZeigen. Choice 1 is the first entry and
// prints the table; any other result just returns the focus to the grid.
void BuchungsHistorie::TDBGrid1_MouseUp(int Button) {
    if (Button != 2 || !PopupAuswahlZeigen) return;
    const int16_t wahl =
        PopupAuswahlZeigen({QStringLiteral("Tabelle ausdrucken;Drucken"), QStringLiteral("Abbruch;Ende")}, false, this,
                           QStringLiteral("Tabellen-Funktionen"), -1, -1);
    if (wahl == 1) TabelleDrucken(*TDBGrid1, windowTitle());
    TDBGrid1->setFocus();
}

void BuchungsHistorieZeigen(long LfdNr, const QFont& Schrift, QWidget* parent) {
    BuchungsHistorie fenster(parent);
    fenster.Daten(LfdNr, Schrift);
    fenster.ZeigenModal();
}
