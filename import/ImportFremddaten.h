#pragma once

// The window "Import aus Fremddaten": the rows of a delimited text file, a
// dBase III table or an Access table copied into Konten, Journal, Kunden or
// Artikel of the active client, field by field as the user pairs them.
// Set-ups are kept in field-assignment files (".IZW") in the program folder.

#include <QHash>
#include <QMdiSubWindow>
#include <QString>
#include <array>

#include "import/Fremdimport.h"
#include "import/Importzuweisung.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QXXPButton;
namespace ui {
class Dateiliste;
class Kontrollkaestchen;
class Laufwerksliste;
class Ordnerliste;
class Register;
}  // namespace ui

class ImportFremddaten : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit ImportFremddaten(QWidget* parent = nullptr);
    ~ImportFremddaten() override;

    // The window's state while it is open.
    dao::Recordset Zieldaten;
    dao::Database Quelldatenbank;
    dao::Recordset Quelldaten;
    bool ReorganisationNoetig = false;
    Fremdimportergebnis LetzterLauf;

    ui::Register* C1Tab1 = nullptr;
    // 0 source kind, 1 assignment file, 2 target table, 3 Access table, 4 separator
    std::array<QComboBox*, 5> Combo1{};
    ui::Laufwerksliste* Drive1 = nullptr;
    ui::Ordnerliste* Dir1 = nullptr;
    ui::Dateiliste* File1 = nullptr;
    QLabel* Mh3dLabel1 = nullptr;
    ui::Kontrollkaestchen* Mh3dCheck1 = nullptr;  // ASCII --> ANSI
    ui::Kontrollkaestchen* Mh3dCheck2 = nullptr;  // automatic pairing
    ui::Kontrollkaestchen* Mh3dCheck3 = nullptr;  // field names in line 1
    ui::Kontrollkaestchen* Mh3dCheck4 = nullptr;  // fields in quotes
    std::array<QListWidget*, 3> List1{};          // target fields, source fields, assignments
    std::array<QXXPButton*, 5> Command1{};
    QProgressBar* VSElastic6 = nullptr;

    // The handlers, as the controls call them.
    void Combo1_Click(int Index);
    void Drive1_Change();
    void Dir1_Change();
    void File1_Click();
    void Mh3dCheck_Click(int nummer);
    void Command1_Click(int Index);

    void QuelleÖffnen();
    void AccessTabelleLesen();
    void ZuweisungenBilden();
    void ZuweisungLaden(const QString& name);
    // False when the file could not be written (reported).
    bool ZuweisungSpeichern(const QString& name);
    void ImportStarten();

    // The source path: folder, separator and file name.
    QString Quellpfad() const;
    Textoptionen TextoptionenLesen() const;
    Importzuweisung ZuweisungAusFenster() const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void aufbauen();
    void quelleSchliessen();
    void quellfelderZeigen(const QStringList& felder);
    void dbaseOeffnen();
    void accessOeffnen();
    void speichernUnter();
    static QString musterFuer(int art);
    QHash<QObject*, QString> m_status;
    bool m_dbaseOem = false;  // the code page the dBase source was opened with
    bool m_laeuft = false;    // a run is going on: the window stays open
};
