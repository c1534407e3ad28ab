#pragma once

#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "platform/report/DesignerFormel.h"
#include "platform/report/Projekt.h"

class QLabel;
class QStringListModel;
class QTabWidget;
class QToolBar;
class QAction;

namespace report {

class Druckwerk;
class Entwurfsflaeche;
class Objektformular;
class Seitenformular;
class Summenformular;
class Tabelleneditor;

// Opens "Report-Designer" over the window on the file: the engine's
// LayoutBearbeiten. A damaged file or one of a newer version is refused
// with a message and left as it is.
void DesignerOeffnen(Druckwerk& werk, QWidget* fenster, const QString& titel, int projekttyp, const QString& datei);

// A field being typed in (a formula, a number) counts before a save, the
// preview or the closing question, as leaving it would.
void EingabeUebernehmen(QWidget* fenster);

// The project a new file starts with.
Projekt NeuesProjekt(Projektart art);

// The project being edited, with its undo history: one step per change.
class Entwurf : public QObject {
    Q_OBJECT
public:
    const Projekt& projekt() const { return m_p; }
    void laden(Projekt p, bool neu);
    // One undo step. f returns false when it changed nothing.
    void aendern(const std::function<bool(Projekt&)>& f);
    // A step over several events (a drag): begun with the state before, it
    // becomes one undo step when it ends with a change.
    void beginnen();
    Projekt& laufend() { return m_p; }
    void zwischenstand();  // redraw while the step runs
    void abschliessen();
    bool laeuft() const { return m_vorher.has_value(); }

    bool rueckgaengig();
    bool wiederholen();
    bool kannRueckgaengig() const { return !m_zurueck.empty(); }
    bool kannWiederholen() const { return !m_vor.empty(); }
    bool geaendert() const { return !(m_p == m_gespeichert); }
    void gespeichert();

    const std::vector<int>& auswahl() const { return m_auswahl; }
    int erstes() const { return m_auswahl.empty() ? -1 : m_auswahl.front(); }
    void auswaehlen(std::vector<int> objekte);
    const Objekt* gewaehlt() const;

signals:
    void veraendert();
    void auswahlGeaendert();

private:
    void auswahlPruefen();
    Projekt m_p, m_gespeichert;
    bool m_neu = false;
    std::vector<Projekt> m_zurueck, m_vor;
    std::optional<Projekt> m_vorher;
    std::vector<int> m_auswahl;
};

// Where a table line lies.
struct Zeilenort {
    enum Bereich { Kopf, Gruppenkopf, Daten, Gruppenfuss, Fuss, Ende };
    Bereich bereich = Daten;
    int gruppe = 0;
    int zeile = 0;
    bool operator==(const Zeilenort&) const = default;
};
std::vector<Tabellenzeile>* Zeilen(Tabelle& t, Zeilenort::Bereich b, int gruppe);
const std::vector<Tabellenzeile>* Zeilen(const Tabelle& t, Zeilenort::Bereich b, int gruppe);
// Every line of the table in print order.
std::vector<Zeilenort> AlleZeilen(const Tabelle& t);
QString Zeilenbezeichnung(const Zeilenort& o);

// Where a formula of the project lies, for the marks and the save check.
struct Formelort {
    int objekt = -1;  // -1: a sum variable
    int summe = -1;
    int absatz = -1;
    std::optional<Zeilenort> zeile;
    int zelle = -1;  // -1 with a line: its condition
    int gruppe = -1;  // a group's key
    QString was;      // German
};
void FormelnBesuchen(const Projekt& p, const std::function<void(const Formeltext&, const Formelort&)>& f);

class Reportdesigner : public QDialog {
    Q_OBJECT
public:
    Reportdesigner(const Druckwerk& werk, QWidget* fenster, const QString& titel, Projektart art, const QString& datei);
    ~Reportdesigner() override;

    // Reads the file; false (with a message) when it was refused.
    bool laden();
    // Saves with the previous version and the sketch; false when refused.
    bool speichern();
    // "Sollen die Änderungen ...": false when the user cancelled.
    bool schliessenFragen();
    void vorschau();

    Entwurf& entwurf() { return m_entwurf; }
    const Formelpruefer& pruefer() const { return m_pruefer; }
    Entwurfsflaeche* flaeche() const { return m_flaeche; }
    const QString& datei() const { return m_datei; }
    // The job of the last preview (0 before the first).
    int32_t vorschauJob() const { return m_vorschauJob; }
    QStringListModel* namensmodell() const { return m_namen; }

    // Object work of the toolbar and keys.
    void objektEinfuegen(Objektart art);
    void loeschen();
    void kopieren();
    void einfuegen();
    enum class Richtung { Links, Oben, Rechts, Unten };
    void ausrichten(Richtung r);
    void umordnen(bool nachVorn);
    void hilfe();

    // The detail of the formula being edited, beneath the window.
    void detailZeigen(const QString& text);
    // Shows the first formula that does not compile; false when there is none.
    bool ersteFehlerhafteFormelZeigen();
    // German message when the bound would be exceeded.
    static bool grenzePruefen(size_t anzahl, int max, const QString& was);

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void aufbauen();
    void anzeigen();
    void formelMarkenSetzen();
    bool skizzeSchreiben(QString& fehler) const;

    const Druckwerk& m_werk;
    Projektart m_art;
    QString m_datei;
    Entwurf m_entwurf;
    Formelpruefer m_pruefer;
    QStringListModel* m_namen;
    QStringList m_feldnamen;
    Feldliste* m_feldliste = nullptr;
    Entwurfsflaeche* m_flaeche = nullptr;
    QTabWidget* m_reiter = nullptr;
    Objektformular* m_objektformular = nullptr;
    Tabelleneditor* m_tabelle = nullptr;
    Summenformular* m_summen = nullptr;
    Seitenformular* m_seite = nullptr;
    QLabel* m_detail = nullptr;
    QAction* m_zurueck = nullptr;
    QAction* m_vor = nullptr;
    std::vector<Objekt> m_ablage;  // copied objects
    int32_t m_vorschauJob = 0;
    bool m_schliessen = false;
};

}  // namespace report
