#pragma once

// The backup and restore window: where the archives lie, which set, which
// files (the list with its preselection), how; the runs behind its buttons
// and the answers to the ZIP layer's events.

#include <QFont>
#include <QMdiSubWindow>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "dialogs/Corvexa.h"
#include "dialogs/Sicherungsliste.h"
#include "dialogs/Sicherungssaetze.h"
#include "dialogs/ZipFehlertext.h"
#include "platform/ui/Fenster.h"
#include "platform/zip/ZipSteuerung.h"

class QCheckBox;
class QRadioButton;
class QXXPButton;

namespace ui {
class ElastischesFeld;
class TDBGrid;
}  // namespace ui

namespace corvexa {

// The arguments of SicherungOptionen, in its order.
struct SicherungOptionenWerte {
    bool Sichern = true;
    QString Kommentar, HauptDatei, SicherungsMaske, ZipDateiname, AktuellesDatenlaufwerk, ReportVerzeichnis;
    QFont Fnt;
    QString IconDatei;
    int16_t AktuellerMandant = 0;
    QString IniDatei, IniAnwendung, IniAbschnitt;
    float MDIHeight = 0, MDIWidth = 0, MDILeft = 0, MDITop = 0;
    bool ModaleFensterPositionen = false;
    int32_t HilfeContextId = 0;
    bool MandantNrAnzeigen = true;
    bool VariableFontGröße = false;
    QString MandantMaske;  // the assigned value
};

// The drive as stored: with a trailing "/", an archive path cut to its
// folder; one that is no absolute path here (a drive letter of the old
// program) gives the documents folder.
QString SicherungslaufwerkNormalisieren(const QString& gespeichert);

// The folder dialog of both backup windows: false when cancelled; else
// laufwerk is the folder chosen (an archive path cut to its folder).
bool SicherungslaufwerkWaehlen(QWidget* fenster, QString& laufwerk);

// The name of copy k in add mode, and the plain name of a stored copy.
QString Kopiename(const QString& name, int k);
QString Klarname(const QString& eintrag);

// Tests only: runs at points of a run, with the window (see the runs).
struct ZipSicherungNeuNaht {
    // In place of the folder dialog: false cancels.
    std::function<bool(const QString& start, QString& gewaehlt)> ordnerWahl;
    std::function<void(const QString& ordner)> vorPacken;
    std::function<void(const QString& ordner)> vorEntpacken;
};
ZipSicherungNeuNaht& SicherungsNaht();

class ZipSicherungNeu final : public ui::Dialogfenster {
    Q_OBJECT
public:
    ZipSicherungNeu();
    ~ZipSicherungNeu() override;

    void SicherungOptionen(const SicherungOptionenWerte& werte);

    QString ZipDateinameErmitteln() const;
    int16_t SicherungssatzNummer() const;
    void VorauswahlSetzen();
    void AuswahlAnzeigen();

    // Controls, named as the window describes them.
    std::array<ui::ElastischesFeld*, 7> ElasticOne1{};
    ui::ElastischesFeld* Sicherungslaufwerk = nullptr;
    std::array<QXXPButton*, 5> commask{};
    std::array<QRadioButton*, 4> Sicherungssatz{};
    std::array<QRadioButton*, 5> Vorbelegung{};
    QCheckBox* NurGeänderteDateien = nullptr;
    std::array<QRadioButton*, 2> DateiGleich{};
    QCheckBox* ArchivKennung = nullptr;
    QCheckBox* DiskAufteilungSicherungskopie = nullptr;
    ui::TDBGrid* TDBGrid1 = nullptr;
    ui::ElastischesFeld* StatusAnzeige = nullptr;
    ui::ElastischesFeld* C1Hilfe = nullptr;
    ziparchiv::ZipSteuerung SaxZIP1;

    // State the runs and tests read.
    Sicherungsliste Dateien;
    const Mustertabelle& Muster() const { return m_muster; }
    QString Laufwerk() const { return m_laufwerk; }
    void setLaufwerk(const QString& ordner);
    bool Abbruch() const { return m_abbruch; }
    void setAbbruch(bool ja) { m_abbruch = ja; }
    bool Ereignisschutz() const { return m_ereignisschutz; }
    bool LaeuftAktion() const { return m_laeuft; }
    int Fehleranzahl() const { return m_fehler; }
    QString Titeltext() const;
    const QStringList& ErsetzteDateien() const { return m_ersetzt; }

    // The first activation without showing (benchmarks): the guard goes on
    // and the list is built.
    void ErsteAktivierung();

    // The handlers, callable from tests as the controls call them.
    void commask_Click(int Index);
    // Esc and the close box: during a run they only set the abort flag.
    void reject() override;
    void Sicherungssatz_Click();
    void Laufwerk_Waehlen();
    void TDBGrid1_AfterUpdate(long zeile);
    // Ticks or clears column 0 of a row as a click on it does.
    void ZeileUmschalten(long zeile);

    // ZIP events.
    void ZipStatistik(int64_t dateiBytes);
    void ZipFileInfo(const QString& name, int64_t groesse, int nDay, int nMonth, int nYear, int nHour, int nMinute);
    void ZipOnError(int code);
    QString ZipFehlertext(int code) const;

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void showEvent(QShowEvent* e) override;

private:
    void aufbauen();
    void Form_Activate();
    void hilfezeileSetzen(QWidget* w);
    void tooltipsSetzen();
    void tooltip(QWidget* w, const QString& text);
    void spaltenEinrichten();
    void gridAnzeigen();
    void zipEreignisseVerbinden();
    void ZipEinstellungenZuruecksetzen();
    void statusZeigen(const QString& text, bool rot = false);

    // The runs (ZipSicherungNeuLauf.cpp).
    void laufBeginnen();
    void laufBeenden();
    void Sicherung();
    void Ruecksicherung();
    void TestOderReparatur(bool reparieren);

    SicherungOptionenWerte m_w;
    Mustertabelle m_muster;
    QString m_satzName, m_laufwerk;
    bool m_htmlHilfe = false;
    bool m_geladen = false, m_aktiviert = false;
    bool m_ereignisschutz = false;
    bool m_abbruch = false;
    bool m_sammeln = false;
    bool m_laeuft = false;
    int m_fehler = 0;
    // The first fault of the archive itself while it is listed or restored
    // (damaged, cut short, no archive): no question, the closing text names it.
    struct Archivfehler {
        int code = 0;
        QString text, eintrag;
    } m_archivfehler;
    QString m_eintragInArbeit;
    QStringList m_archivnamen;  // the names already in the archive
    double m_fertigeBytes = 0, m_komprimierteBytes = 0;
    qint64 m_letzteAnzeige = 0;
    QStringList m_ersetzt;
    std::vector<std::unique_ptr<clsTooltip>> m_tooltips;
    std::unique_ptr<QObject> m_zeitgeber;
};

}  // namespace corvexa
