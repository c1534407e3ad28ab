#pragma once

// The procedures every table view shares: the shared layout file, the sort
// marks in the headings, red negative numbers, the "Tabellen-Funktionen"
// menu, the table print and the footer sums. None keeps state of its own.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"

// What the grid procedures take from the program around them. The main
// window installs its own at start; each has a sound default.
struct GridUmgebung {
    // The folder of the icons (default: Programmverzeichnis & "Grafik/").
    std::function<QString()> Grafikverzeichnis;
    // The date printed on reports (default: today).
    std::function<double()> AusgabeReportDatum;
    // Opens the table designer for a grid and its layout name (nothing
    // when not installed).
    std::function<void(ui::TDBGrid& grid, const QString& layoutName)> TabellenDesigner;
    // The window a menu opens for (default: the active window).
    std::function<QWidget*()> AktivesFenster;
};
GridUmgebung& Gridumgebung();
QString GridGrafikverzeichnis();

// Programmverzeichnis & "TaldrinTabellenLayout.GRD".
QString TabellenLayoutDatei();

// --- column expressions -------------------------------------------------------
// A column whose value the query computes stands in sort orders and filter
// conditions for an SQL expression. The program's column set-up sets it in
// the column's DefaultValue, and may register it here by layout name and
// DataField, so it need not be read back from the layout file, which every
// user can write. An expression that does come from the file is used only
// when it passes the engine's check of outside conditions over the
// recordset's fields (or, without a recordset, when it is a plain field
// name).

void SpaltenausdruckEintragen(const QString& layoutName, const QString& dataField, const QString& ausdruck);
void SpaltenausdrueckeLeeren();
// The column's expression: the registered one, else the text before the
// first ";" of its DefaultValue when it passes the check; empty otherwise.
// felder: the recordset's fields (nullptr when there is none yet).
QString Spaltenausdruck(const ui::TDBGrid& grid, const ui::Column& spalte, const std::vector<dao::FeldInfo>* felder);
// The fields a check may name: every field of the recordset by its name and,
// where it has one, as source table & "." & source field.
std::vector<dao::FeldInfo> FeldlisteVon(const dao::Recordset& rs);
// A field name as sort orders and the file may hold it: Feld, [Feld],
// Tabelle.Feld, Tabelle.[Feld], [Tabelle].[Feld].
bool EinfacherFeldname(const QString& text);
// The sort field of a column read back from a layout: its expression, else
// qualifier & "." & DataField (the DataField alone when it holds a point or
// there is no qualifier); empty when the result is no safe sort field.
QString SpaltenSortfeld(const ui::TDBGrid& grid, const ui::Column& spalte, const std::vector<dao::FeldInfo>* felder);
// The part of a DefaultValue before its first ";", trimmed.
QString DefaultAusdruck(const QString& defaultValue);

// --- the procedures -------------------------------------------------------------

// Points the grid at the shared layout file and the layout name; loads the
// layout when the file holds it (false), else clears the columns (true: the
// caller builds its default columns). Then the sort marks, which read the
// sort field and direction back when a column carries one.
bool TabellenLayoutLaden(ui::TDBGrid& grid, const QString& layoutName, QString& sortFeld, QString& sortRichtung);
void TabellenLayoutLaden(ui::TDBGrid& grid, const QString& layoutName, QString& sortFeld, QString& sortRichtung,
                         bool& neu);

// Makes sure of the styles "Aufsteigend" and "Absteigend" and reads the sort
// column back: the first column whose heading style is not "Heading" and
// that has a DataField. Field and direction are handed back only when not
// empty.
void SortierStileSetzen(ui::TDBGrid& grid, QString& sortFeld, QString& sortRichtung);
// The two sort styles alone (a style that exists stays as it is); the
// pictures "SortAufsteigend.bmp" and "SortAbsteigend.bmp" of the graphics
// folder, where they are, beside the caption.
void SortierstileAnlegen(ui::TDBGrid& grid);

// Red text for the cells showing "-" in every column of a number field
// (Integer, Long, Currency, Single, Double) of the recordset.
void NegativWerteRot(ui::TDBGrid& grid, const dao::Recordset& rs);

// The menu "Tabellen-Funktionen"; the chosen position counted from 1,
// separators included, 0 when none was chosen. designModus: its absolute
// value decides the check mark.
int16_t TabellenFunktionenMenue(QWidget* fenster, bool mitDruck, bool designMarke, int16_t designModus,
                                bool designerSperren);
// The entries as the menu gets them ("caption;icon;disabled;checked").
QStringList TabellenFunktionenEintraege(bool mitDruck, bool designMarke, int16_t designModus, bool designerSperren);

// Previews the grid's rows with the title and page numbers; margins,
// orientation and printer come from and go back to the INI key
// "TabellenDruckSeitenaufbau" (section "AlleMandanten"): fields 1 to 4 the
// left, right, top and bottom margin in twips, 5 the orientation, 6 the
// printer.
void TabelleDrucken(ui::TDBGrid& grid, const QString& titel);

// Footer sums of the currency fields over all rows of a clone of the
// recordset (its current row stays); Single and Double footers are emptied.
void SpaltenSummenAnzeigen(const dao::Recordset& rs, ui::TDBGrid& grid);
// The same through one SUM over the recordset's own statement (its FROM and
// WHERE, the computed columns by their expressions) on its database, for
// the columns the grid shows; a recordset without a plain SELECT (a table,
// a grouping, a crosstab) or a SUM that fails is walked as above.
void SpaltenSummenAnzeigen(const dao::Recordset& rs, ui::TDBGrid& grid, const dao::Database& db);
// The SELECT of the footer sums of a statement's fields; empty when the
// statement is no plain SELECT.
QString SpaltensummenSql(const QString& sql, const QStringList& felder);
// Footer sums of the currency columns of an array; with the flag a zero sum
// shows formatted and the last column's footer is marked green.
void SpaltenSummenArray(const ui::TabellenArray& a, ui::TDBGrid& grid, bool nullUndMarke);

// The account combo shows number and name of its account: the number is the
// combo's bound text, else its displayed text; when the open accounts table
// of the client holds it, the combo shows "KontoNr Bezeichnung" and counts
// as unchanged. An unknown or empty number changes nothing.
void KontoBezeichnungAnzeigen(ui::TDBCombo& combo);
