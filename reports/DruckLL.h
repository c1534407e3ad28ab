#pragma once

// The report dialog "Druckausgabe": the user picks project, output, copies,
// report date, currency, export file and e-mail for one print run, and for
// account sheets which accounts. The chooser (ReportAuswahl) creates it,
// presets its controls, shows it modally, reads the choice back after it has
// hidden itself and deletes it.

#include <QFont>
#include <QMdiSubWindow>  // Fenster.h holds a pointer to one
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <map>

#include "platform/ui/Fenster.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class QXXPButton;
namespace ui {
class Datumsfeld;
}

class DruckLL : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit DruckLL(QWidget* parent = nullptr);
    ~DruckLL() override;

    // Set before the dialog loads.
    QFont AnzeigeFont;
    // True when the dialog was cancelled (also through the window frame).
    bool Druckabbruch = true;
    // The chosen output option 0..4 ("&Bildschirm" .. "Abfragen").
    int32_t AusgabeZielRpt = 0;
    // Handed back by buttons 1 to 3: the selected line of List1, and the
    // number of the last button pressed ("1" output, "2" designer, "3" new).
    QString Tag;
    QString List1Tag;

    QGroupBox* VideoSoftElastic2 = nullptr;  // frame of the report list
    QListWidget* List1 = nullptr;
    std::array<QRadioButton*, 5> Art{};      // "&Bildschirm", "&Drucker", "&Fax", "D&atei", "Abfragen"
    QSpinBox* Kopien = nullptr;
    QGroupBox* Dateirahmen = nullptr;        // "Optionen für Dateiausgabe"
    QLineEdit* Exportdatei = nullptr;
    QLineEdit* EMailAdresse = nullptr;
    QLineEdit* EMailBetreff = nullptr;
    QPlainTextEdit* EMailText = nullptr;
    std::array<QRadioButton*, 4> DateiArt{};  // "PDF", "XML", "RTF", "Excel"
    QCheckBox* Ziparchiv = nullptr;
    QCheckBox* EmailAusgabe = nullptr;
    ui::Datumsfeld* Reportdatum = nullptr;
    QComboBox* Währung = nullptr;            // the main currency, then one entry per currency
    QGroupBox* Kontoblattrahmen = nullptr;   // "Optionen Kontoblatt"
    QCheckBox* NurbebuchteKonten = nullptr;
    std::array<QRadioButton*, 3> Option1{};  // current account, all, from-to
    QLineEdit* Kontenbereich = nullptr;
    // 0 "Abbruch", 1 "OK", 2 "Report ändern", 3 "Neuer Report als...",
    // 4 file dialog, 5 customer e-mail, 6 e-mail text.
    std::array<QXXPButton*, 7> commask{};

    // The load steps, once; the chooser runs them before it presets.
    void Laden();

    void Art_Click(int Index);
    void DateiArt_Click(int Index);
    void commask_Click(int Index);
    // The Delete key on the report list: the project and its companions.
    void List1_KeyDown(int KeyCode);
    // The selected output option and export format; -1 when none.
    int ArtIndex() const;
    int DateiArtIndex() const;
    void ArtSetzen(int Index);
    void DateiArtSetzen(int Index);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;

private:
    void aktivieren();
    void statustext(QWidget* w, const QString& text);
    bool m_geschlossen = false;  // hidden by a button
    bool m_geladen = false;
    std::map<QObject*, QString> m_statustexte;
};

// Shows the dialog modally. Tests put a script in place that plays the
// user instead (presses a button or leaves the dialog by its frame).
extern std::function<void(DruckLL&)> DruckLLZeigen;
// The save dialog of button 4 (Corvexa's OpenSaveDLG); the chosen path, or
// "" when cancelled. Tests answer it here.
extern std::function<QString(QWidget* eigner, const QString& titel, const QString& filter, const QString& ordner,
                             const QString& name)>
    DruckLLDateiFragen;

// The exchange-rate row of a currency valid on the date (the latest Von),
// else the currency's newest row; -1 when it has none.
int32_t WaehrungNrZumDatum(const QString& waehrung, double datum);
// The export name with the format's extension in place of its own: only the
// name after the last "/" or "\" changes; a name without "." stays.
QString ExportnameMitFormat(const QString& name, const QString& format);
