#pragma once

// The client list: the clients of the data folder in a grid, to switch to
// one (mode 0), to create a new one (1) or to delete one (2); in every mode
// the list can be printed. The main window sets ActArt and shows it
// modally. The grid shows Mandantenliste itself: sorting, appending and
// deleting act on the shared list.

#include <QMdiSubWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "core/Mandantendatei.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/GridQuelle.h"

class QLabel;
class QStatusBar;
class QXXPButton;
namespace ui {
class ElastischesFeld;
class TDBGrid;
class Textfeld;
class Zahlenfeld;
}  // namespace ui

// The rows of a MandantenTabelle for a grid: row r of the grid is row r + 1
// of the table, its bookmark that row number. Columns "Nr", "Suchname",
// "Buchungsjahr", "Währung".
class Mandantenquelle final : public ui::GridQuelle {
public:
    explicit Mandantenquelle(MandantenTabelle& tabelle) : m_t(tabelle) {}
    int felder() const override { return MandantenTabelle::Spalten; }
    QString feldName(int feld) const override;
    int feldTyp(int feld) const override;
    long zeilen() override { return m_t.Mandanten(); }
    vb::Variant wert(long zeile, int feld) override { return m_t.Wert(int(zeile) + 1, feld); }
    ui::GridLesezeichen lesezeichen(long zeile) override { return ui::ArrayLesezeichen(zeile + 1); }
    long zeileVon(const ui::GridLesezeichen& lz) override;

private:
    MandantenTabelle& m_t;
};

class MandantWechselForm : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit MandantWechselForm(QWidget* parent = nullptr);
    ~MandantWechselForm() override;

    // 0 switch, 1 new, 2 delete; set before the window loads.
    int16_t ActArt = 0;

    // --- window state
    int16_t SortFeld = 0;                            // 0 number, 1 search name, 2 year, 3 currency
    QString SortRichtung = QStringLiteral("ASC");
    int Fundzeile = 0;                               // row of Mandantenliste found last, 0 none
    bool Suchmodus = false;
    int16_t Vervollstaendigung = 0;                  // -1 no match, 0 idle, n caret after the typed part
    bool Aktiviert = false;

    // --- controls
    ui::ElastischesFeld* ElasticOne1 = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::Zahlenfeld* MandantNr = nullptr;
    ui::Textfeld* Suchname = nullptr;
    ui::Textfeld* Währung = nullptr;
    ui::Zahlenfeld* Nachkomma = nullptr;
    std::array<QXXPButton*, 3> Command1{};           // Abbruch, the mode's action, Drucken
    QLabel* DefektMdb = nullptr;
    QStatusBar* Statusbar = nullptr;
    // Beside the status line: why the action is greyed, while it is.
    QLabel* Sperrgrund = nullptr;

    // The opening steps, once (also when shown without ZeigenModal).
    void Laden();

    // --- handlers
    void Form_Activate();
    void Command1_Click(int Index);
    void MandantNr_Change();
    // A key typed in Suchname; KeyAscii 0 consumes it.
    void Suchname_KeyPress(int& KeyAscii);
    void TDBGrid1_RowColChange();
    void TDBGrid1_HeadClick(int ColIndex);
    void TDBGrid1_DblClick();
    void TDBGrid1_FetchScrollTips(int ColIndex, const ui::GridLesezeichen& Bookmark, QString& ScrollTip);

    // The action button's enabled state by mode and selection.
    void AktionAktualisieren();
    // The grid's current row as a row of Mandantenliste (0 none).
    int AktuelleListenzeile() const;
    // Whether a row of the list is selected in the grid.
    bool ZeileGewaehlt() const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void nummerSuchen();
    void zeileWaehlen(int listenzeile);  // 0 clears the selection
    void sortieren();
    void gridNeuBinden();
    void gridTitelSetzen();
    void statustext(const QString& text);
    void wechseln();
    void neuAnlegen();
    void loeschen();
    void drucken();

    std::map<QObject*, QString> m_hilfetexte;
    bool m_geladen = false;
};

// The command of the main window: the window in the given mode, modal.
void MandantWechselFormZeigen(int16_t modus, QWidget* parent = nullptr);

// The master-data window for the new client's own data; app sets it to
// MDIForm1::StammdatenLaden(107, "Mandant", 25).
extern std::function<void()> MandantendatenZeigen;
// The activation the window runs (MandantAktivieren); tests put a failing
// one in place.
extern std::function<void(int16_t nr, bool& erfolg, bool mitPasswort)> MandantWechselAktivieren;
