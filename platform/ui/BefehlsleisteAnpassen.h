#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace ui {

class Befehlsleiste;
class Tool;

// The customise dialog of the toolbar control: which bars show, new,
// renamed and deleted bars, the commands of the library by category (drag
// one onto a bar; drag a button off a bar to remove it), the options of
// personalised menus and tool tips, and the keyboard shortcuts. Its texts
// are the control's dialog texts by number.
class BefehlsleisteAnpassen : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* MimeBefehl = "application/x-taldrin-befehl";

    BefehlsleisteAnpassen(Befehlsleiste* leiste, QWidget* parent);

    // A button of a bar clicked while customising: it is the selection
    // that "Auswahl ändern" acts on.
    void platzWaehlen(const QString& band, int index);
    void geaendertMelden();

    QTabWidget* reiter() const { return m_reiter; }
    QListWidget* leistenliste() const { return m_leisten; }
    QListWidget* kategorienliste() const { return m_kategorien; }
    QListWidget* befehlsliste() const { return m_befehle; }
    void leistenFuellen();

    // The keyboard part ("Tastatur..."): opened as its own dialog.
    void tastaturOeffnen();

private:
    void neueLeiste();
    void leisteUmbenennen();
    void leisteLoeschen();
    void leisteZuruecksetzen();
    void befehleFuellen();
    Tool* gewaehlterPlatz() const;

    Befehlsleiste* m_leiste;
    QTabWidget* m_reiter = nullptr;
    QListWidget* m_leisten = nullptr;
    QListWidget* m_kategorien = nullptr;
    QListWidget* m_befehle = nullptr;
    QLabel* m_beschreibung = nullptr;
    QToolButton* m_auswahl = nullptr;
    QString m_platzBand;
    int m_platzIndex = -1;
    bool m_fuellt = false;
};

}  // namespace ui
