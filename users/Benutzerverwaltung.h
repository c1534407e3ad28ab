#pragma once

#include <QMdiSubWindow>
#include <QString>
#include <array>
#include <cstdint>

#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"

class QComboBox;
class QLineEdit;
class QXXPButton;

namespace dao {
class Recordset;
}
namespace ui {
class ElastischesFeld;
class TDBGrid;
}  // namespace ui

namespace ulmarit {

// The user administration: the client's 22 users with name, password and
// rights. Every change is stored at once into the user's record.
class Benutzerverwaltung : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit Benutzerverwaltung(QWidget* parent = nullptr);
    ~Benutzerverwaltung() override;

    void ProgrammVersion(int16_t mNr, int16_t mBenutzerAnzSchutz);
    void Daten(dao::Recordset* mEinstellungen, bool mTabellenOhneZebramuster, const QString& mIniDatei,
               const QString& mIniAnwendung, float mMDIHeight, float mMDIWidth, float mMDILeft, float mMDITop,
               bool mModaleFensterPositionen, int32_t mHilfeContextId, bool mVariableFontGröße,
               const QString& mHilfeDatei);

    // What a set password shows instead of itself.
    static const QString Platzhalter;
    static constexpr int MaxName = 30;
    static constexpr int MaxPasswort = 64;

    ui::ElastischesFeld* C1Elastic1 = nullptr;
    QComboBox* Combo1 = nullptr;
    std::array<QLineEdit*, 2> MskText{};  // 0 password, 1 name
    ui::TDBGrid* TDBGrid1 = nullptr;
    std::array<QXXPButton*, 3> MButton1{};
    ui::TabellenArray Rechte;

    // Without an open settings recordset nothing can be stored.
    bool NurLesen() const { return m_nurLesen; }

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    void Form_Activate();
    void Combo1_Click();
    void MskText_LostFocus(int Index);
    void TDBGrid1_AfterUpdate();
    void TDBGrid1_LostFocus();
    void MButton1_Click(int Index);
    // Stores the current user; false (with a message, the user reloaded
    // from the record) when the input is refused or the store fails.
    bool BenutzerSpeichern();
    bool eingabenPruefen();
    bool AdministratorwarnungBestaetigt();
    void offeneEingabenSpeichern();
    void listeneintragSetzen(int n, const QString& name);
    QString schluessel() const;

    int16_t m_nr = 0;
    int16_t m_anzahl = 0;
    dao::Recordset* m_rs = nullptr;
    bool m_ohneZebra = false;
    QString m_ini, m_iniAnwendung, m_hilfedatei;
    float m_mdiHoehe = 0, m_mdiBreite = 0, m_mdiLinks = 0, m_mdiOben = 0;
    bool m_positionen = false;
    bool m_variableFont = false;
    bool m_hilfe = false;
    bool m_nurLesen = false;
    bool m_aktiviert = false;
    bool m_ausCode = false;
    int m_benutzer = -1;
    // The stored password part of the current user and whether the field
    // still shows it untouched.
    QString m_passwortteil;
    bool m_passwortUnberuehrt = true;
    bool m_nameGeaendert = false;
    bool m_passwortGeaendert = false;
};

}  // namespace ulmarit
