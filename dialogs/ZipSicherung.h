#pragma once

// The classic backup and restore window: two sets (the client databases
// and the additional files), each in one archive of the backup folder, two
// plain lists of names and sizes, and the runs behind its buttons. It shares
// the archives, the drive rule and the safe restore with ZipSicherungNeu.

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <vector>

#include "dialogs/ZipSicherungNeu.h"
#include "platform/ui/Fenster.h"
#include "platform/zip/ZipSteuerung.h"

class QListWidget;
class QRadioButton;
class QXXPButton;

namespace ui {
class ElastischesFeld;
class Kontrollkaestchen;
class Register;
class Zahlenfeld;
}  // namespace ui

namespace corvexa {

// Item data of the lists: the size in bytes (qint64) and, in List1, the
// folder the file was listed from.
inline constexpr int RolleGroesse = 0x0100;  // Qt::UserRole
inline constexpr int RolleOrdner = 0x0101;

class ZipSicherung final : public ui::Dialogfenster {
    Q_OBJECT
public:
    ZipSicherung();
    ~ZipSicherung() override;

    void SicherungOptionen(const SicherungOptionenWerte& werte);

    // Controls, named as the window describes them.
    std::array<ui::ElastischesFeld*, 8> ElasticOne1{};
    ui::ElastischesFeld* Sicherungslaufwerk = nullptr;
    ui::Register* TabOne1 = nullptr;
    QListWidget* List1 = nullptr;
    QListWidget* List2 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    std::array<QRadioButton*, 4> MandantAuswahl{};
    std::array<ui::Zahlenfeld*, 2> MandantenNr{};
    ui::Kontrollkaestchen* DiskAufteilung = nullptr;
    ui::Kontrollkaestchen* BackupKopie = nullptr;
    ui::ElastischesFeld* ByteAnzahl = nullptr;
    std::array<QRadioButton*, 3> Sicherungssatz{};
    ui::ElastischesFeld* SicherungsInfo = nullptr;
    ui::ElastischesFeld* StatusAnzeige = nullptr;
    std::array<QXXPButton*, 5> commask{};
    ui::ElastischesFeld* C1Hilfe = nullptr;
    ziparchiv::ZipSteuerung SaxZIP1;

    // State the runs and tests read.
    QString Laufwerk() const { return m_laufwerk; }
    void setLaufwerk(const QString& ordner);
    bool Abbruch() const { return m_abbruch; }
    void setAbbruch(bool ja) { m_abbruch = ja; }
    bool ZusatzDateienMitSpeicherort() const { return m_mitSpeicherort; }
    QString SatzText() const { return m_satzText; }
    qint64 AusgewaehlteBytes() const { return m_ausgewaehlteBytes; }
    bool LaeuftAktion() const { return m_laeuft; }
    QString Titeltext() const;
    const QStringList& ErsetzteDateien() const { return m_ersetzt; }
    // The archive of the set: 0 the client set, 1 the additional set.
    QString Archivpfad(int satz) const;

    // The first activation without showing (benchmarks): loads the window first.
    void ErsteAktivierung();

    // The handlers, callable as the controls call them.
    void commask_Click(int Index);
    void Option1_Click(int Index);
    void Sicherungssatz_Click(int Index);
    void MandantAuswahl_Click(int Index);
    void MandantenNr_Change(int Index);
    void List1_Click();
    void List2_Click();
    void ByteAnzahlAnzeigen();
    void ListeAuswaehlen(QListWidget* liste, bool auswahl);
    void MandantVorauswaehlen(QListWidget* liste, int feld);
    // Esc and the close box: during a run they act as "Abbruch".
    void reject() override;

    // ZIP events.
    void ZipStatistik(double gesamtProzent, int64_t dateiBisher);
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
    void Laufwerk_Waehlen();
    void zipEreignisseVerbinden();
    void ZipEinstellungenZuruecksetzen();
    void satzTextSetzen(int satz);
    int gewaehlterSatz() const;  // restore: 0 none, 1 client set, 2 additional set
    void listeFuellen(QListWidget* liste, const std::vector<std::tuple<QString, qint64, QString, bool>>& eintraege);
    // The folder of the first mask of 2 to n whose last four characters are
    // the name's; empty when none.
    QString zusatzordnerVon(const QString& name) const;

    // The runs (ZipSicherungLauf.cpp).
    void laufBeginnen();
    void laufBeenden();
    void Sicherung();
    void Ruecksicherung();
    void TestOderReparatur(bool reparieren);

    struct Maske {
        QString Ordner, Muster;
    };
    SicherungOptionenWerte m_w;
    std::vector<Maske> m_masken;  // 0 the main file, 1 the client set, 2 to n the additional set
    QString m_satzName, m_satzText, m_laufwerk;
    bool m_mitSpeicherort = false;
    bool m_htmlHilfe = false;
    bool m_geladen = false, m_aktiviert = false;
    bool m_abbruch = false;
    bool m_laeuft = false;
    bool m_lesen = false;       // an archive is listed into List2
    bool m_gesamtfortschritt = false;
    qint64 m_ausgewaehlteBytes = 0, m_fertigeBytes = 0;
    QString m_fehlertext;  // the pending error of a run
    int m_listenfehler = 0;  // the first error while the archive was listed
    // The client choices follow the chosen set.
    void mandantenknoepfe();
    std::vector<std::tuple<QString, qint64, QString, bool>> m_gelesen;
    QStringList m_ersetzt;
};

}  // namespace corvexa
