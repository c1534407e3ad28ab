#pragma once

// The window "Konten kopieren": accounts of a shipped chart, narrowed by a
// search text, copied into the active client's Konten.

#include <QFont>
#include <QMdiSubWindow>
#include <array>
#include <cstdint>

#include "platform/dao/Dao.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/TabellenArray.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QXXPButton;
namespace ui {
class TDBGrid;
}

class KopieKontenrahmen : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit KopieKontenrahmen(QWidget* parent = nullptr);
    ~KopieKontenrahmen() override;

    // The caller's font; the sort order is accepted and not used.
    void SuchOptionen(const QFont& AktFnt, int16_t AktSortierung);

    QListWidget* List1 = nullptr;
    QLineEdit* Volltextsuche = nullptr;
    QComboBox* Combo2 = nullptr;  // 0 "Nicht einfügen", 1 "Ersetzen"
    ui::TDBGrid* TDBGrid1 = nullptr;
    std::array<QXXPButton*, 2> Command1{};  // Schließen, Importieren

    ui::TabellenArray Konten;

    // The accounts of the chosen chart under the search text.
    void KontenAnzeigen();
    void Importieren();

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    QString planname() const;
    void startgroesseSetzen();

    QFont m_schrift;
    dao::Database m_plaene;
    bool m_aktiviert = false;
    QString m_textBeiFokus;
};

// The import command of the accounts' master-data window: the window shown
// modally with the caller's font. The caller re-reads its list afterwards.
void KontenplanKopieren(const QFont& schrift, QWidget* parent = nullptr);
