#pragma once

// The report dialog "Druckausgabe": the user picks project, output, copies,
// export file and e-mail for one print run. The chooser (ReportAuswahl)
// creates it, presets its controls, shows it modally, reads the choice back
// after it has hidden itself and deletes it.

#include <QFont>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>

#include <QMdiSubWindow>  // Fenster.h holds a pointer to one

#include "platform/ui/Fenster.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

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
    QLineEdit* Exportdatei = nullptr;
    QLineEdit* EMailAdresse = nullptr;
    QLineEdit* EMailBetreff = nullptr;
    QPlainTextEdit* EMailText = nullptr;
    std::array<QRadioButton*, 4> DateiArt{};  // "PDF", "XML", "RTF", "Excel"
    QCheckBox* Ziparchiv = nullptr;
    QCheckBox* EmailAusgabe = nullptr;
    // 0 "Abbruch", 1 "OK", 2 "Report ändern", 3 "Neuer Report".
    std::array<QPushButton*, 4> commask{};

    // The load steps, once; the chooser runs them before it presets.
    void Laden();

    void Art_Click(int Index);
    void commask_Click(int Index);
    // The selected output option and export format; -1 when none.
    int ArtIndex() const;
    int DateiArtIndex() const;
    void ArtSetzen(int Index);
    void DateiArtSetzen(int Index);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void showEvent(QShowEvent* e) override;

private:
    void aktivieren();
    bool m_geschlossen = false;  // hidden by a button
    bool m_geladen = false;
};

// Shows the dialog modally. Tests put a script in place that plays the
// user instead (presses a button or leaves the dialog by its frame).
extern std::function<void(DruckLL&)> DruckLLZeigen;
