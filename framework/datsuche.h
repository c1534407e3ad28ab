#pragma once

// The search and filter dialog: full text, from/to ranges, a condition over
// the fields with saved searches. It never queries the caller's data; its
// product is a condition text the caller applies to its own query.

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "framework/Suchbedingung.h"
#include "framework/Suche.h"
#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// A saved search of table Filtervorlagen.
struct Suchvorlage {
    int32_t Nummer = 0;
    QString Suchname;
    QString SQLBefehl;
};
// The saved searches of a source table in the order the database gives them;
// nothing (and ok false) when the table cannot be read.
std::vector<Suchvorlage> SuchvorlagenLesen(const dao::Database& db, const QString& tabelle, bool* ok = nullptr);
// Adds a row; the new row with the counter the database gave it, or nothing
// with fehler set ("Nr: ...", "Beschreibung: ..." come from it).
std::optional<Suchvorlage> SuchvorlageSpeichern(const dao::Database& db, const QString& name, const QString& sql,
                                                const QString& tabelle, vb::ErrObjekt* fehler = nullptr);
// Deletes the row with that number; false when there is none.
bool SuchvorlageLoeschen(const dao::Database& db, int32_t nummer);

class datsuche : public ui::Dialogfenster, public Suchdialog {
    Q_OBJECT
public:
    explicit datsuche(QWidget* parent = nullptr);
    ~datsuche() override;

    void SuchInit(int16_t SuchVolltext, int16_t SuchArt, int16_t Suchunterart, const vb::Variant& Suchwert,
                  const QString& SuchFldTitel, const QFont& mfnt, bool mFilterRecausMorbek,
                  dao::Recordset& SuchRecset) override;
    void ZeigenModal() override;
    int16_t SuchArt() const override { return m_SuchArt; }
    vb::Variant Suchwert() const override { return m_Suchwert; }
    int16_t Suchunterart() const override { return m_Suchunterart; }
    QString suchsql() const override { return m_suchsql; }
    int16_t SuchVolltextForm() const override { return m_SuchVolltextForm; }

    // The buttons by index: 0 Abbruch, 1 OK, 2 Suche ausschalten,
    // 3 Hinzufügen, 4 Löschen, 5 Speichern.
    void commask_Click(int Index);
    void Suchanfrage_Click();
    void Form_KeyDown(int& KeyCode, int Shift) override;

    QTabWidget* VSIndexTab1 = nullptr;
    QListWidget* List1 = nullptr;
    QCheckBox* Mh3dCheck1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QTableWidget* TDBGrid1 = nullptr;
    QComboBox* Suchanfrage = nullptr;
    QListWidget* List2 = nullptr;
    QComboBox* Relation = nullptr;
    QLineEdit* TDBText1 = nullptr;
    QComboBox* Verknuepfung = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    std::array<QPushButton*, 6> commask{};

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void knoepfeAktualisieren();
    void ablehnen(QWidget* wohin);
    std::vector<Suchfeld> felder() const;
    dao::Database vorlagenDatenbank() const;

    int16_t m_SuchArt = 0;
    int16_t m_Suchunterart = 0;
    vb::Variant m_Suchwert;
    QString m_suchsql;
    int16_t m_SuchVolltextForm = 0;

    QString m_titel;
    QString m_tabelle;
    bool m_morbek = false;
    std::vector<Suchfeld> m_felder;
    std::vector<Suchvorlage> m_vorlagen;
    bool m_vorlagenLesbar = false;
    int m_startTab = 0;
};

// Installs datsuche as the program's search dialog.
void DatsucheInstallieren();
