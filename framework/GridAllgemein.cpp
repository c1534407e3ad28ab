/*
 * Gives table views one way to restore a stored layout, find the column they were sorted by, and
 * dress their headings, cells, menu, printout and footers. Loading a layout leads on to the sort
 * marks, which turn a marked column back into a sort field through its registered expression, its
 * DefaultValue or its field name. Footer sums come from one SUM statement where the recordset's
 * SELECT allows it, and otherwise from walking a clone. Two function-local statics are shared by
 * all callers: the hooks of the surrounding program and the expression table, so hooks and
 * expressions must be entered before the calls that use them. Errors mostly end inside the
 * procedures, leaving a default or the display as far as it got.
 */
#include "framework/GridAllgemein.h"

#include <QApplication>
#include <QHash>
#include <QRegularExpression>
#include <cstdlib>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Hilfsfunktionen.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Popupmenue.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

using vb::Variant;

// The one instance is handed out by reference, so a hook assigned through it takes effect for
// every later caller.
GridUmgebung& Gridumgebung() {
    static GridUmgebung u;
    return u;
}

// Callers append a bare file name to the result, so an installed hook has to return its folder
// with the closing slash, as the default does.
QString GridGrafikverzeichnis() {
    if (Gridumgebung().Grafikverzeichnis) return Gridumgebung().Grafikverzeichnis();
    return Programmverzeichnis + QStringLiteral("Grafik/");
}

QString TabellenLayoutDatei() { return Programmverzeichnis + QStringLiteral("TaldrinTabellenLayout.GRD"); }

// --- column expressions -------------------------------------------------------

namespace {

// Built on first use, so an entry made during another file's static initialisation already finds
// the table.
QHash<QString, QString>& ausdruecke() {
    static QHash<QString, QString> h;
    return h;
}

// The control character U+001F keeps the two parts apart: layout "ab" with field "c" and layout
// "a" with field "bc" would otherwise share one key.
QString ausdruckSchluessel(const QString& layoutName, const QString& dataField) {
    return vb::TextSchluessel(layoutName) + QChar(0x1f) + vb::TextSchluessel(dataField);
}

}  // namespace

// A second entry for the same layout and field replaces the first. An empty expression is stored,
// but Spaltenausdruck then goes on to the DefaultValue as if nothing were registered.
void SpaltenausdruckEintragen(const QString& layoutName, const QString& dataField, const QString& ausdruck) {
    ausdruecke().insert(ausdruckSchluessel(layoutName, dataField), ausdruck);
}

void SpaltenausdrueckeLeeren() { ausdruecke().clear(); }

// " [Preis]*2 ;x" gives "[Preis]*2"; text without a semicolon is taken whole, and one that begins
// with a semicolon gives an empty result.
QString DefaultAusdruck(const QString& defaultValue) {
    const int i = defaultValue.indexOf(QLatin1Char(';'));
    return (i < 0 ? defaultValue : defaultValue.left(i)).trimmed();
}

// Accepts one name or two joined by a point, each of 1 to 64 characters. A plain name starts with
// a letter or underscore; in brackets anything but brackets and line breaks may stand. So "1a"
// fails while "[1a]" passes, and "A.B.C" fails because it has three parts.
bool EinfacherFeldname(const QString& text) {
    static const QRegularExpression muster(QStringLiteral(
        "^\\s*(?:\\[[^\\[\\]\\r\\n]{1,64}\\]|[\\p{L}_][\\p{L}\\p{N}_]{0,63})"
        "(?:\\s*\\.\\s*(?:\\[[^\\[\\]\\r\\n]{1,64}\\]|[\\p{L}_][\\p{L}\\p{N}_]{0,63}))?\\s*$"));
    return muster.match(text).hasMatch();
}

// A field with a known source appears twice, for example as "Saldo" and "Kunden.Saldo", since a
// condition may use either form. A closed recordset gives an empty list, and an error part way
// returns the fields gathered until then.
std::vector<dao::FeldInfo> FeldlisteVon(const dao::Recordset& rs) {
    std::vector<dao::FeldInfo> felder;
    try {
        if (!rs.istOffen()) return felder;
        const dao::Felder f = rs.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field feld = f(i);
            felder.push_back({feld.Name(), feld.Type(), static_cast<int>(feld.Size())});
            const QString tabelle = feld.SourceTable(), quelle = feld.SourceField();
            if (!tabelle.isEmpty() && !quelle.isEmpty())
                felder.push_back({tabelle + QLatin1Char('.') + quelle, feld.Type(), static_cast<int>(feld.Size())});
        }
    } catch (...) {
    }
    return felder;
}

// The source decides how far the text is checked. A registered expression and a DefaultValue set
// by the program are returned as they stand; only one loaded from the layout file has to pass as a
// plain field name or through the engine's check.
QString Spaltenausdruck(const ui::TDBGrid& grid, const ui::Column& spalte, const std::vector<dao::FeldInfo>* felder) {
    const auto eingetragen = ausdruecke().constFind(ausdruckSchluessel(grid.LayoutName(), spalte.DataField()));
    if (eingetragen != ausdruecke().constEnd() && !eingetragen.value().isEmpty()) return eingetragen.value();
    const QString ausdruck = DefaultAusdruck(spalte.DefaultValue());
    // The order matters: a plain name from the file is accepted before the field list is looked
    // at, so it still works when no recordset is open.
    if (ausdruck.isEmpty() || !spalte.DefaultValueAusDatei() || EinfacherFeldname(ausdruck)) return ausdruck;
    // From the layout file: one expression over the query's fields, or nothing.
    if (!felder || felder->empty()) return {};
    // A refusal and an exception during the check both end in an empty expression, after which
    // SpaltenSortfeld falls back to the column's field name.
    try {
        return dao::jet::BedingungPruefen(ausdruck, *felder) ? ausdruck : QString();
    } catch (...) {
        return {};
    }
}

// Example: qualifier "Kunden" and field "Ort" give "Kunden.Ort". With field "Post Ort" the blank
// fails the name test, so both parts are bracketed to "[Kunden].[Post Ort]", which passes.
QString SpaltenSortfeld(const ui::TDBGrid& grid, const ui::Column& spalte, const std::vector<dao::FeldInfo>* felder) {
    const QString ausdruck = Spaltenausdruck(grid, spalte, felder);
    if (!ausdruck.isEmpty()) return ausdruck;
    const QString& feld = spalte.DataField();
    if (feld.isEmpty()) return {};
    QString name = feld.contains(QLatin1Char('.')) || spalte.Qualifizierer().isEmpty()
                       ? feld
                       : spalte.Qualifizierer() + QLatin1Char('.') + feld;
    if (EinfacherFeldname(name)) return name;
    // A name with blanks: bracketed it is still a name and nothing else.
    if (name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))) return {};
    // Only the first point separates table and field; any further point ends up inside the second
    // pair of brackets.
    const int punkt = name.indexOf(QLatin1Char('.'));
    name = punkt < 0 ? QStringLiteral("[%1]").arg(name)
                     : QStringLiteral("[%1].[%2]").arg(name.left(punkt).trimmed(), name.mid(punkt + 1).trimmed());
    // The second test still turns away what brackets cannot mend, such as an empty part, a line
    // break or a part longer than 64 characters.
    return EinfacherFeldname(name) ? name : QString();
}

// --- layout and sort marks ---------------------------------------------------------

bool TabellenLayoutLaden(ui::TDBGrid& grid, const QString& layoutName, QString& sortFeld, QString& sortRichtung) {
    // Stays true unless the file holds the layout and loading it succeeds, so a missing file, a
    // missing entry and an exception all lead the caller to build its default columns.
    bool neu = true;
    try {
        grid.setLayoutFileName(TabellenLayoutDatei());
        grid.setLayoutName(layoutName);
        if (grid.Layouts().Enthaelt(layoutName) && grid.LoadLayout()) neu = false;
    } catch (...) {
        neu = true;
    }
    // Clearing also removes whatever a load that broke off may have left in the grid, before the
    // caller adds its own columns.
    if (neu) grid.ClearFields();
    // Runs for a new layout too, because the caller's default columns may need the two sort
    // styles.
    SortierStileSetzen(grid, sortFeld, sortRichtung);
    return neu;
}

void TabellenLayoutLaden(ui::TDBGrid& grid, const QString& layoutName, QString& sortFeld, QString& sortRichtung,
                         bool& neu) {
    neu = TabellenLayoutLaden(grid, layoutName, sortFeld, sortRichtung);
}

void SortierstileAnlegen(ui::TDBGrid& grid) {
    for (const QString& name : {QStringLiteral("Aufsteigend"), QStringLiteral("Absteigend")}) {
        // A style that came with the loaded layout keeps its own settings; only a missing one is
        // built.
        if (grid.Styles().Enthaelt(name)) continue;
        ui::Style& stil = grid.Styles().Add(name);
        stil.Parent = QStringLiteral("Heading");
        stil.ForegroundPicturePosition = ui::dbgFPRightOfText;
        stil.TransparentForegroundPicture = true;
        stil.PictureLaden(GridGrafikverzeichnis() + QStringLiteral("Sort") + name + QStringLiteral(".bmp"));
    }
}

void SortierStileSetzen(ui::TDBGrid& grid, QString& sortFeld, QString& sortRichtung) {
    try {
        SortierstileAnlegen(grid);
        // An empty field list is passed on as nullptr below, so an unopened recordset and one
        // whose fields could not be read are treated alike.
        std::vector<dao::FeldInfo> felder;
        if (grid.DataSource().istOffen()) felder = FeldlisteVon(grid.DataSource());
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            const ui::Column& s = grid.Columns(i);
            // The sort column is recognised by its heading style alone: anything other than
            // "Heading" counts as a mark. Columns without a DataField are passed over even when
            // marked, as there is no field to sort by.
            if (s.HeadingStyle().compare(QStringLiteral("Heading"), Qt::CaseInsensitive) == 0 || s.DataField().isEmpty())
                continue;
            const QString feld = SpaltenSortfeld(grid, s, felder.empty() ? nullptr : &felder);
            // Every mark except "Aufsteigend" reads as descending, including a heading style that
            // is neither of the two sort styles.
            const QString richtung =
                s.HeadingStyle().compare(QStringLiteral("Aufsteigend"), Qt::CaseInsensitive) == 0 ? QStringLiteral("ASC")
                                                                                                  : QStringLiteral("DESC");
            if (!feld.isEmpty()) sortFeld = feld;
            if (!richtung.isEmpty()) sortRichtung = richtung;
            // Only the first marked column counts; later marks are not looked at.
            break;
        }
    } catch (...) {
    }
}

// --- red negative numbers ------------------------------------------------------------

namespace {

// The full name is tried before the part after the last point, so a recordset field whose own name
// is "Kunden.Saldo" wins over one named "Saldo". The result -1 means no such field and lies
// outside the range of number types tested by the caller.
int feldtypVon(const dao::Recordset& rs, const QString& feld) {
    if (feld.isEmpty()) return -1;
    const dao::Felder f = rs.Fields();
    if (f.Enthaelt(feld)) return f(feld).Type();
    const int punkt = feld.lastIndexOf(QLatin1Char('.'));
    if (punkt >= 0 && f.Enthaelt(feld.mid(punkt + 1))) return f(feld.mid(punkt + 1)).Type();
    return -1;
}

}  // namespace

void NegativWerteRot(ui::TDBGrid& grid, const dao::Recordset& rs) {
    try {
        ui::Style rot;
        rot.Name = QStringLiteral("NegativRot");
        rot.ForeColor = QColor(255, 0, 0);
        for (int i = 0; i < grid.Columns().Count(); ++i) {
            ui::Column& s = grid.Columns(i);
            int typ = -1;
            // The inner handler gives up one column only; without it, an error on one field would
            // end the marking of the columns after it.
            try {
                typ = feldtypVon(rs, s.DataField());
            } catch (...) {
                continue;
            }
            // DAO numbers Integer, Long, Currency, Single and Double consecutively from 3 to 7, so
            // the range test covers exactly these five.
            if (typ >= dao::dbInteger && typ <= dao::dbDouble) s.AddRegexCellStyle(ui::dbgAllCells, rot, QStringLiteral("-"));
        }
    } catch (...) {
    }
}

// --- the table-functions menu ---------------------------------------------------------

QStringList TabellenFunktionenEintraege(bool mitDruck, bool designMarke, int16_t designModus, bool designerSperren) {
    // The entry count depends on mitDruck, and the menu returns positions. With printing there are
    // six entries, 4 being the letter search and 6 the cancel entry; without it there are four,
    // and 4 is the cancel entry. A caller has to read the result with the same mitDruck, and a new
    // entry shifts all positions after it.
    const QString gesperrt = designerSperren ? QStringLiteral("1") : QString();
    // Dropping the sign turns VB's True, -1, into "1", the one value the menu shows as checked. A
    // designModus of 2 becomes "2" and gets no check mark.
    const QString marke = designMarke ? QString::number(std::abs(static_cast<int>(designModus))) : QString();
    QStringList e;
    e << QStringLiteral("Tabellen-Designer aufrufen;Generator;") + gesperrt;
    e << QStringLiteral("Design-Modus;Gestalten;") + gesperrt + QStringLiteral(";") + marke;
    if (mitDruck) {
        e << QStringLiteral("Tabelle ausdrucken;Drucken");
        e << QStringLiteral("Erweiterte Buchstabensuche;Suchen;;") +
                 (Optionen().ErweiterteBuchstabensuche ? QStringLiteral("1") : QString());
        e << QString();
        e << QStringLiteral("Abbruch;Ende");
    } else {
        e << QString();
        e << QStringLiteral("Abbruch;Ende");
    }
    return e;
}

int16_t TabellenFunktionenMenue(QWidget* fenster, bool mitDruck, bool designMarke, int16_t designModus,
                                bool designerSperren) {
    try {
        std::vector<ui::PopupEintrag> eintraege;
        for (const QString& e : TabellenFunktionenEintraege(mitDruck, designMarke, designModus, designerSperren)) {
            // Empty parts are kept by the split, so "Design-Modus;Gestalten;;1" still has its
            // check mark at index 3. value() returns an empty string for a missing part, which
            // lets short entries and the wholly empty separator entry pass through the same code.
            const QStringList teile = e.split(QLatin1Char(';'));
            ui::PopupEintrag p;
            p.caption = teile.value(0);
            if (!teile.value(1).isEmpty())
                p.bild = ui::BildLaden(GridGrafikverzeichnis() + teile.value(1) + QStringLiteral("32.ico"));
            p.aktiv = teile.value(2) != QLatin1String("1");
            p.markiert = teile.value(3) == QLatin1String("1");
            eintraege.push_back(std::move(p));
        }
        // The owner is sought in three steps: the window passed in, the one from the hook, then
        // Qt's active window. It may still be null after the last.
        QWidget* eltern = fenster;
        if (!eltern && Gridumgebung().AktivesFenster) eltern = Gridumgebung().AktivesFenster();
        if (!eltern) eltern = QApplication::activeWindow();
        return static_cast<int16_t>(ui::PopupZeigen(eintraege, QStringLiteral("Tabellen-Funktionen"), nullptr, eltern));
    } catch (...) {
        // An error reads the same as a menu closed without a choice.
        return 0;
    }
}

// --- table print ---------------------------------------------------------------------

namespace {

const QString DruckAbschnitt = QStringLiteral("AlleMandanten");
const QString DruckSchluessel = QStringLiteral("TabellenDruckSeitenaufbau");

// Several captions belong to more than one item number, so a changed wording has to be made at
// each of its entries.
void vorschauTexte(ui::GridPrintInfo& d) {
    static const std::pair<int, const char*> texte[] = {
        {0, "Datei"},
        {1, "Drucken"},
        {2, "Ende"},
        {3, "Anzeige"},
        {4, "Vergrößern"},
        {5, "Verkleinern"},
        {6, "an Fenstergröße anpassen"},
        {57, "an Tabellengröße anpassen"},
        {58, "auf aktuelle Größe anpassen"},
        {7, "Erste Seite"},
        {10, "Letzte Seite"},
        {9, "Nächste Seite"},
        {8, "Vorherige Seite"},
        {17, "Drucken"},
        {18, "Vergrößern"},
        {19, "Verkleinern"},
        {21, "Vergrößerungsstufe"},
        {22, "Erste Seite"},
        {25, "Letzte Seite"},
        {24, "Nächste Seite"},
        {23, "Vorherige Seite"},
        {20, "an Fenstergröße anpassen"},
        {55, "an Tabellengröße anpassen"},
        {56, "auf aktuelle Größe anpassen"},
        {26, "Aktuelle Seite"},
        {27, "Seitenumbruch stoppen"},
        {28, "Einlesen"},
        {29, "Speichern unter"},
        {52, "Schließen"},
        {30, "Seite einrichten"},
        {31, "Einlesen aus gespeicherter Tabelle"},
        {32, "Aktuelle Tabelle speichern"},
    };
    // The table holds narrow literals with umlauts, so they are decoded as UTF-8 here, and the
    // source file has to stay in that encoding.
    for (const auto& [item, text] : texte) d.SetMenuText(item, QString::fromUtf8(text));
}

}  // namespace

void TabelleDrucken(ui::TDBGrid& grid, const QString& titel) {
    // A reference into the grid, not a copy: the values set here are what the preview uses, and
    // what it changes there can be read back afterwards.
    ui::GridPrintInfo& d = grid.PrintInfo();
    // Set-up, preview and saving each have their own handler, so that an error in one does not
    // keep the next from running.
    try {
        d.PreviewCaption = titel;
        d.PreviewPageOf = QStringLiteral("Seite \\p von \\P");
        const double datum = Gridumgebung().AusgabeReportDatum ? Gridumgebung().AusgabeReportDatum() : vb::Date();
        d.PageHeader = titel + QStringLiteral("\\t\\t") + vb::Format(Variant::Datum(datum), QStringLiteral("Short Date")) +
                       QStringLiteral(" Seite:\\p");
        d.PageHeaderFont = grid.font();
        vorschauTexte(d);
        const QString aufbau = IniLesen(QString(), DruckAbschnitt, DruckSchluessel, QString());
        // Without a stored set-up the grid keeps the margins, orientation and printer it already
        // has.
        if (!aufbau.isEmpty()) {
            // The list is padded to seven elements, so that a short or damaged key can be read up
            // to index 6 without running past its end.
            QStringList teile;
            TextZerlegen(aufbau, QStringLiteral(";"), teile);
            while (teile.size() < 7) teile << QString();
            d.SettingsMarginLeft = vb::Val(Variant(teile[1]));
            d.SettingsMarginRight = vb::Val(Variant(teile[2]));
            d.SettingsMarginTop = vb::Val(Variant(teile[3]));
            d.SettingsMarginBottom = vb::Val(Variant(teile[4]));
            d.SettingsOrientation = static_cast<int>(vb::Val(Variant(teile[5])));
            d.SettingsDeviceName = teile[6];
        }
    } catch (...) {
    }
    try {
        d.PrintPreview();
    } catch (...) {
    }
    // Written back even after a failed preview: the set-up as it stands.
    try {
        // Margins are rounded to whole numbers, so 1133.9 is stored as 1134 and no decimal sign
        // gets into the key. The printer name is filled in last, because a "%1" inside it would
        // otherwise be taken for a place marker by a following arg call.
        const QString aufbau = QStringLiteral("%1;%2;%3;%4;%5;%6")
                                   .arg(std::llround(d.SettingsMarginLeft))
                                   .arg(std::llround(d.SettingsMarginRight))
                                   .arg(std::llround(d.SettingsMarginTop))
                                   .arg(std::llround(d.SettingsMarginBottom))
                                   .arg(d.SettingsOrientation)
                                   .arg(d.SettingsDeviceName);
        IniSchreiben(QString(), DruckAbschnitt, DruckSchluessel, Variant(aufbau));
    } catch (...) {
    }
}

// --- footer sums ------------------------------------------------------------------------

void SpaltenSummenAnzeigen(const dao::Recordset& rs, ui::TDBGrid& grid) {
    if (!grid.ColumnFooters()) return;
    try {
        dao::Recordset kopie = rs.Clone();
        const dao::Felder f = kopie.Fields();
        const int n = f.Count();
        std::vector<int> typen;
        std::vector<dao::Field> felder;
        // The field objects are fetched once and then read again for each row; they follow the
        // clone's current row, which saves a lookup by name per value.
        for (int i = 0; i < n; ++i) {
            felder.push_back(f(i));
            typen.push_back(felder.back().Type());
        }
        std::vector<vb::Currency> summen(static_cast<size_t>(n));
        try {
            // An empty recordset has no first row: all sums stay 0.
            kopie.MoveFirst();
            while (!kopie.Eof()) {
                for (int i = 0; i < n; ++i)
                    if (typen[static_cast<size_t>(i)] == dao::dbCurrency)
                        summen[static_cast<size_t>(i)] += vb::CCur(NullZuWert(felder[static_cast<size_t>(i)].Value()));
                kopie.MoveNext();
            }
        } catch (...) {
        }
        for (int i = 0; i < n; ++i) {
            const int typ = typen[static_cast<size_t>(i)];
            // Lets Currency, Single and Double through; footers of all other field types keep the
            // text they have.
            if (typ < dao::dbCurrency || typ > dao::dbDouble) continue;
            ui::Column* spalte = grid.Columns().Item(felder[static_cast<size_t>(i)].Name());
            if (!spalte) continue;
            const vb::Currency summe = summen[static_cast<size_t>(i)];
            // A currency sum of zero shows as an empty footer, not as a formatted 0.
            spalte->setFooterText(typ == dao::dbCurrency && summe != vb::Currency()
                                      ? vb::Format(Variant(summe), spalte->NumberFormat())
                                      : QString());
        }
        kopie.Close();
    } catch (...) {
    }
}

namespace {

// The statement's top-level parts: each position outside quotes, brackets,
// date literals and parentheses where a word of the list starts.
struct Oberteile {
    // Both are -1 while not found. from keeps the first top-level FROM, order the last top-level
    // ORDER.
    qsizetype from = -1, order = -1;
    bool anderes = false;  // GROUP BY, DISTINCT, UNION, TRANSFORM, ...
    std::vector<qsizetype> kommas;  // in the select list
};

// One pass over the text that skips quoted parts and nested parentheses. In "SELECT A, Nz(B,0) AS
// C FROM T ORDER BY A" it notes the comma at 8 but not the one inside Nz, FROM at 23 and ORDER at
// 30. A subquery's FROM is likewise passed over, as it stands in parentheses.
Oberteile oberteileVon(const QString& sql) {
    Oberteile o;
    int tiefe = 0;
    QChar zeichen;  // the open quote, bracket or date mark
    auto wortBei = [&](qsizetype i, QLatin1String wort) {
        // A letter, digit or underscore on either side means the word is part of a longer name, so
        // a table "Orders" is not taken for ORDER.
        if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_')) return false;
        if (sql.mid(i, wort.size()).compare(wort, Qt::CaseInsensitive) != 0) return false;
        const qsizetype e = i + wort.size();
        return e >= sql.size() || !(sql[e].isLetterOrNumber() || sql[e] == u'_');
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!zeichen.isNull()) {
            // A bracket closes with its counterpart, the other marks with themselves. A doubled
            // quote as in 'O''Brien' closes and reopens at once, so the scan stays inside the
            // text.
            if ((zeichen == u'[' && c == u']') || (zeichen != u'[' && c == zeichen)) zeichen = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'#' || c == u'[') {
            zeichen = c;
        } else if (c == u'(') {
            ++tiefe;
        } else if (c == u')') {
            --tiefe;
        } else if (tiefe == 0) {
            if (c == u',' && o.from < 0) o.kommas.push_back(i);
            else if (o.from < 0 && wortBei(i, QLatin1String("FROM"))) o.from = i;
            else if (wortBei(i, QLatin1String("ORDER"))) o.order = i;
            else if (wortBei(i, QLatin1String("GROUP")) || wortBei(i, QLatin1String("DISTINCT")) ||
                     wortBei(i, QLatin1String("UNION")) || wortBei(i, QLatin1String("TRANSFORM")) ||
                     wortBei(i, QLatin1String("PIVOT")) || wortBei(i, QLatin1String("HAVING")) ||
                     wortBei(i, QLatin1String("TOP")))
                o.anderes = true;
        }
    }
    // Unbalanced parentheses or an open quote make the noted positions unreliable, so the
    // statement counts as not plain and the caller walks the rows.
    if (tiefe != 0 || !zeichen.isNull()) o.anderes = true;
    return o;
}

}  // namespace

// Example: "SELECT Nr, Menge*Preis AS Wert FROM Posten WHERE Nr>5 ORDER BY Nr" with the fields
// Wert and Nr becomes "SELECT Sum(Menge*Preis) AS S0, Sum([Nr]) AS S1 FROM Posten WHERE Nr>5". The
// sums stand in the order of felder, which the caller relies on when it reads them by position.
QString SpaltensummenSql(const QString& sql, const QStringList& felder) {
    const QString text = sql.trimmed();
    if (felder.isEmpty() || !text.startsWith(QLatin1String("SELECT "), Qt::CaseInsensitive)) return {};
    const Oberteile o = oberteileVon(text);
    if (o.anderes || o.from < 0) return {};
    // the computed columns by their names; the others are the table's fields
    QHash<QString, QString> ausdruecke;
    // The length of "SELECT ", where the first column begins. Each comma, and finally FROM, ends
    // one column.
    qsizetype anfang = 7;
    std::vector<qsizetype> grenzen = o.kommas;
    grenzen.push_back(o.from);
    // The first group is greedy, so the last AS in a column counts as the one before its name; the
    // dot also matches line breaks, for expressions spread over several lines.
    static const QRegularExpression als(QStringLiteral("^(.*)\\s+AS\\s+\\[?([^\\]\\s]+)\\]?$"),
                                        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    for (qsizetype g : grenzen) {
        const QString teil = text.mid(anfang, g - anfang).trimmed();
        const QRegularExpressionMatch m = als.match(teil);
        // This local table hides the file's function of the same name and has nothing to do with
        // the registered expressions. Names are lowered here and at the lookup, so case does not
        // matter.
        if (m.hasMatch()) ausdruecke.insert(m.captured(2).toLower(), m.captured(1).trimmed());
        anfang = g + 1;
    }
    // The ORDER BY is cut off because a query that yields one row of sums cannot be sorted by a
    // field of the single rows.
    const QString rest = o.order > o.from ? text.mid(o.from, o.order - o.from).trimmed() : text.mid(o.from);
    QString s = QStringLiteral("SELECT ");
    for (int i = 0; i < felder.size(); ++i) {
        if (i) s += QStringLiteral(", ");
        const QString a = ausdruecke.value(felder[i].toLower());
        s += QStringLiteral("Sum(") + (a.isEmpty() ? u'[' + felder[i] + u']' : a) + QStringLiteral(") AS S") + QString::number(i);
    }
    return s + u' ' + rest;
}

void SpaltenSummenAnzeigen(const dao::Recordset& rs, ui::TDBGrid& grid, const dao::Database& db) {
    if (!grid.ColumnFooters()) return;
    try {
        const dao::Felder f = rs.Fields();
        QStringList summiert;
        std::vector<std::pair<QString, int>> felder;
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field feld = f(i);
            felder.emplace_back(feld.Name(), feld.Type());
            // only what the grid shows: every sum is a pass over the rows' values
            const ui::Column* spalte = grid.Columns().Item(feld.Name());
            // The names are collected in field order; the loop over the result below depends on
            // that order.
            if (feld.Type() == dao::dbCurrency && spalte && spalte->Visible()) summiert << feld.Name();
        }
        // A table-type recordset has no statement behind it, so it gets an empty one and is walked
        // instead.
        const QString sql = rs.Type() == dao::dbOpenTable ? QString() : SpaltensummenSql(rs.Name(), summiert);
        // With nothing to sum, neither a query nor a walk is needed; only the number footers are
        // emptied.
        if (summiert.isEmpty()) {
            for (const auto& [name, typ] : felder)
                if (typ >= dao::dbCurrency && typ <= dao::dbDouble)
                    if (ui::Column* spalte = grid.Columns().Item(name)) spalte->setFooterText(QString());
            return;
        }
        if (sql.isEmpty()) {
            SpaltenSummenAnzeigen(rs, grid);
            return;
        }
        dao::Database d = db;
        dao::Recordset summe = d.OpenRecordset(sql, dao::dbOpenSnapshot, dao::dbReadOnly);
        // Moves on only for fields that were summed. With Netto (Currency), Satz (Double), a
        // hidden Steuer (Currency) and Brutto (Currency), Netto reads S0 and Brutto S1, while Satz
        // and Steuer get empty footers.
        int k = 0;
        for (const auto& [name, typ] : felder) {
            if (typ < dao::dbCurrency || typ > dao::dbDouble) continue;
            ui::Column* spalte = grid.Columns().Item(name);
            if (typ != dao::dbCurrency || !summiert.contains(name)) {
                if (spalte) spalte->setFooterText(QString());
                continue;
            }
            // SUM over no rows yields Null, which becomes 0 here and so an empty footer.
            const vb::Currency wert = vb::CCur(NullZuWert(summe.Fields(k++).Value()));
            if (spalte)
                spalte->setFooterText(wert != vb::Currency() ? vb::Format(Variant(wert), spalte->NumberFormat()) : QString());
        }
        summe.Close();
    } catch (...) {
        // The walk sets the number footers anew, so any that were filled before the error are
        // overwritten.
        SpaltenSummenAnzeigen(rs, grid);
    }
}

void SpaltenSummenArray(const ui::TabellenArray& a, ui::TDBGrid& grid, bool nullUndMarke) {
    if (!grid.ColumnFooters()) return;
    try {
        // Dimension 1 holds the rows and dimension 2 the columns. The array may start at any index
        // while grid columns count from 0, so with a lower bound of 1 array column 3 belongs to
        // grid column 2.
        const long erste = a.LowerBound(2);
        for (long c = erste; c <= a.UpperBound(2); ++c) {
            ui::Column* spalte = grid.Columns().Item(static_cast<int>(c - erste));
            if (!spalte) continue;
            if (a.DefaultColumnType(c) != ui::XTYPE_CURRENCY) {
                spalte->setFooterText(QString());
                continue;
            }
            vb::Currency summe;
            for (long z = a.LowerBound(1); z <= a.UpperBound(1); ++z) {
                const Variant* w = a.Zelle(z, c);
                if (!w || w->istNull() || w->istEmpty()) continue;
                // A cell that cannot be converted to currency is left out, and the sum goes on
                // with the next row.
                try {
                    summe += vb::CCur(*w);
                } catch (...) {
                }
            }
            spalte->setFooterText(summe == vb::Currency() && !nullUndMarke ? QString()
                                                                            : vb::Format(Variant(summe), spalte->NumberFormat()));
        }
        if (nullUndMarke) {
            // The last column is marked whatever its type, even when its footer was emptied above.
            if (ui::Column* letzte = grid.Columns().Item(static_cast<int>(a.UpperBound(2) - erste))) {
                ui::Style& marke = grid.Styles().Add(QStringLiteral("SummeMarkiert"));
                marke.Parent = QStringLiteral("Footing");
                marke.BackColor = QColor(0, 255, 0);
                letzte->setFooterStyle(QStringLiteral("SummeMarkiert"));
            }
        }
    } catch (...) {
    }
}

void KontoBezeichnungAnzeigen(ui::TDBCombo& combo) {
    QString nr = combo.BoundText();
    if (nr.isEmpty()) nr = combo.Text();
    if (nr.isEmpty()) return;
    try {
        // This is the client's shared recordset, not a clone, so the Seek below moves its current
        // row for everyone who uses it. In DAO, Seek needs a table-type recordset with its index
        // already set.
        dao::Recordset& konten = AktiverMandant().KontenRecordset;
        if (!konten.istOffen()) return;
        konten.Seek(QStringLiteral("="), nr);
        if (konten.NoMatch()) return;
        const Variant bez = konten.Wert(QStringLiteral("Bezeichnung"));
        // An account whose Bezeichnung is Null shows its number followed by a blank.
        combo.setText(vb::CStr(konten.Wert(QStringLiteral("KontoNr"))) + u' ' +
                      (bez.istNull() ? QString() : vb::CStr(bez)));
        // Comes after setText so that the flag ends up false whatever setting the text does to it.
        combo.setDataChanged(false);
    } catch (const vb::Fehler&) {
    }
}
