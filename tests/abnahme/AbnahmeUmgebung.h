#pragma once

// A small shop's first year, driven through the real program: the program
// started in-process on an empty data folder, every step a key, a click or
// a window's own command; results read from the client file and the
// outputs. A watchdog fails the run on any modal window nobody answers.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "app/Programmlaufumgebung.h"
#include "common/Kontenreferenz.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class QComboBox;
class StammMaske;
namespace ui {
class TDBGrid;
}
class Buchungsmaske;
class BuchungsTabelle;
class StammTabellen;

// One booking as the test typed it, for the reference of the month totals.
struct GetippteBuchung {
    QDate datum;
    bool ausgabe = false;  // "A"
    QString ausgang, gegen, ust;
    vb::Currency brutto, netto, steuer;
};

// A booking as it is typed into the booking mask: the fields the Enter
// walk fills on its way, then the gross amount that saves it.
struct Maskenbuchung {
    QDate datum;
    bool ausgabe = false;
    QString ausgang, gegen, ust;
    int satz = 0;
    QString betrag;
    double kurs = 0;  // foreign currency: main-currency units per unit
    std::map<QString, QString> felder;
};

class Abnahme : public ::testing::Test, protected Programmlaufumgebung {
public:
    int jahr = QDate::currentDate().year();
    std::vector<GetippteBuchung> gebucht;
    std::vector<long> gebuchtNr;  // LfdNr of each typed booking
    long letzteLfdNr = 0;

    void SetUp() override;
    void TearDown() override;

    // The stages; each leaves the books clean and equal to the reference.
    void ersterStart();
    void stammdaten();
    void buchungen();
    void monatssperre();
    void rechnungen();
    void jahreswechsel();
    void listen();
    void benutzer();
    // Stages 8 and the archive of 11: a second station; the closed year's archive read-only.
    void zweiterArbeitsplatz();
    void jahresarchivAnsehen();
    // Stage 12: a copy of the client, its currency changed over; the original's damage found and repaired.
    void mandantenpflege();
    // Stage 6b: bookings from a text file through the foreign-data import.
    void fremddaten();
    // Stage 13: a month saved by the journal backup, deleted, restored.
    void journalsicherung();
    // A list window by its command printed to a file (format 0 PDF, 3 XLSX); its path.
    QString listeAusgeben(const QString& befehlsname, const QString& datei, int format);
    // The open list window printed so.
    QString listeDrucken(StammTabellen* w, const QString& datei, int format);
    // What the print command drucken prints, through the print dialog to a file.
    QString alsDateiDrucken(const std::function<void()>& drucken, const QString& datei, int format);

    // Runs one stage with its name on every failure and its time on stdout.
    void stufe(const char* name, void (Abnahme::*lauf)());

    // --- what a user does
    // A command of the main window's toolbar or menu, by its name.
    void befehl(const QString& name);
    // A tool of a window's toolbar control clicked where it is drawn: its
    // button, else its entry through the menu bar, as a user clicks them.
    static void leisteKlicken(ui::Befehlsleiste* leiste, const QString& name);
    // The newest window of kind T in the main window.
    template <class T>
    T* fenster() const {
        T* gefunden = nullptr;
        for (QMdiSubWindow* s : lauf.fenster->arbeitsbereich()->subWindowList())
            if (auto* w = qobject_cast<T*>(s->widget())) gefunden = w;
        return gefunden;
    }
    // The visible control of root bound to a field.
    static QWidget* feld(QWidget* root, const QString& name);
    // Into the control as Tab brings the focus there, its text replaced by typing.
    static void tippen(QWidget* w, const QString& text);
    // Text key by key into the widget that has the focus.
    static void zeichen(QWidget* w, const QString& text);
    static void taste(int key, Qt::KeyboardModifiers mod = Qt::NoModifier);
    static void klicken(QWidget* knopf);
    // Down the grid from its first row by the arrow keys until gefunden.
    // The window activated and the grid's top left cell clicked, as a user starts in it.
    static void obenKlicken(ui::TDBGrid* g);
    static void zeileSuchen(ui::TDBGrid* g, const std::function<bool()>& gefunden);
    // The entry of a combo box chosen from its list, opened by a click on its arrow.
    static void auswaehlen(QComboBox* c, int index);
    // The cell clicked where the grid draws it (brought into view by the arrow keys first).
    static void zelleKlicken(ui::TDBGrid* g, long zeile, const char* spalte);
    // Typed into a cell of the grid's current row: clicked, F2, the text typed, Enter.
    static void gridZelle(ui::TDBGrid* g, const char* spalte, const QString& text);
    // Closed as the user closes it; gone once the main loop would have run.
    static void schliessen(QWidget* fenster);
    // A master-data window by its command, a new record typed and saved.
    StammMaske* stammfenster(const QString& befehl);
    void neuerSatz(StammMaske* f, const std::vector<std::pair<QString, QString>>& felder);
    void stammWerkzeug(StammMaske* f, const QString& name);

    Buchungsmaske* buchungsmaske();
    QString maskenfeld() const;
    // Typed and saved by Enter in the amount; not gespeichert: refused, the input kept.
    // vorDemBetrag: what the user does in the mask before the amount that saves.
    void maskeBuchen(const Maskenbuchung& e, bool gespeichert = true, const std::function<void()>& vorDemBetrag = {});
    void maskenWerkzeug(const QString& name);
    void aendernUndLoeschen();

    // On a real X server (the xcb platform): the window's picture taken from
    // the server shows its controls, not one flat colour. Elsewhere nothing.
    static bool aufXServer();
    static void gezeichnet(QWidget* w, const QString& was);
    // A picture for the user guide (docs/screens with TALDRIN_BILDER_AKTUALISIEREN=1).
    static void bild(QWidget* w, const char* name);
    // The windows the guide shows that the stages so far do not open.
    void bilderFuerDieAnleitung();

    // --- stage 3b: bookings typed into the journal window's grid
    struct Journalzeile {
        QDate datum;
        bool ausgabe = false;
        QString beleg, text, gegen, ust;
        int satz = 0;
        QString betrag;
    };
    void journal();
    // Every window closed, then the one the command opens, activated.
    QWidget* alleinOeffnen(const QString& befehlsname);
    // The financial account shown, typed into the window's selector.
    void journalKonto(BuchungsTabelle* j, const QString& konto);
    // Typed into the open new row by the Enter walk and saved by Enter in the last column.
    void journalBuchen(BuchungsTabelle* j, const Journalzeile& z);

    // --- stage 5b: the open invoices, one paid through the bank
    void offenePosten();
    // The invoice list under the saved search of what is unpaid (typed and
    // saved first when neueSuche), printed to a PDF; its path.
    QString offenePostenDrucken(bool neueSuche, const QString& datei);
    // Exactly the invoices offen listed, each with its net and gross, and their totals.
    void offenePostenPruefen(const QString& pdf, const std::vector<int>& offen);
    // --- stages 6 and 9: the statement import, backup and restore
    void kontoauszug();
    void sicherung();
    // In the folder dialog: the folder opened down to, chosen, confirmed.
    static void ordnerWaehlen(QWidget* dialog, const QString& ordner);
    // The booking mask out of its entry (the next booking it went on to, nothing typed).
    void maskeOhneEingabe(Buchungsmaske* b);

    // --- stage 7b: the VAT accounts' list and the cash book, read back from PDF
    void ustUndKassenbuch();

    // --- what is read back
    dao::Database& db() { return m.MandantDatenbank; }
    long anzahl(const QString& sql);
    QString wert(const QString& sql);
    // Every account clean and the month totals equal to the reference.
    void buecherPruefen();
    Kontensummen referenz() const;

private:
    QTimer m_wache;
    QWidget* m_wacheGesehen = nullptr;
};

// Messages a step expects, answered in order; any other fails the step.
class Meldungen {
public:
    struct Erwartung {
        QString anfang;
        int antwort;
    };
    explicit Meldungen(std::vector<Erwartung> e) : m_erwartet(std::move(e)) {
        for (const Erwartung& x : m_erwartet) m_skript.msgBox(x.antwort);
    }
    ~Meldungen() {
        const auto& g = m_skript.meldungen();
        for (size_t i = 0; i < g.size(); ++i) {
            if (i >= m_erwartet.size())
                ADD_FAILURE() << "unexpected message: " << g[i].prompt.toStdString();
            else if (!g[i].prompt.startsWith(m_erwartet[i].anfang))
                ADD_FAILURE() << "message " << i << ": " << g[i].prompt.toStdString() << "\n expected: "
                              << m_erwartet[i].anfang.toStdString();
        }
        for (size_t i = g.size(); i < m_erwartet.size(); ++i)
            ADD_FAILURE() << "message not shown: " << m_erwartet[i].anfang.toStdString();
    }
    const std::vector<ui::AntwortSkript::Meldung>& gezeigt() const { return m_skript.meldungen(); }

private:
    std::vector<Erwartung> m_erwartet;
    ui::AntwortSkript m_skript;
};

// Acts on the modal windows that come up one after the other, while the
// step that opens them runs; the steps not reached fail.
class Dialoge {
public:
    explicit Dialoge(std::vector<std::function<void(QWidget*)>> schritte);
    ~Dialoge();
    // A window a step is working in: answered, though it stays up long.
    static bool inArbeit(QWidget* w);

private:
    static std::multiset<QWidget*>& bedient();
    std::vector<std::function<void(QWidget*)>> m_schritte;
    size_t m_naechster = 0;
    std::set<QWidget*> m_gesehen;
    QTimer m_uhr;
};

vb::Currency Betrag(const char* text);
