#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class QWidget;

namespace report {

// What stands behind a job's print calls: the real engine, or the scripted
// stand-in of the callers' tests. One per job; the calls of ReportJob.h pass
// the job's calls on to it. Results: 0 done, below 0 the codes of
// Druckergebnis.
class Druckmaschine {
public:
    virtual ~Druckmaschine() = default;

    // Definitions.
    virtual int32_t FelderBeginnen() = 0;
    virtual int32_t VariablenBeginnen() = 0;
    virtual int32_t FeldDefinieren(const QString& name, const QString& inhalt, uint32_t typ) = 0;
    virtual int32_t VariableDefinieren(const QString& name, const QString& inhalt, uint32_t typ) = 0;
    virtual int32_t BildvariableDefinieren(const QString& name, int32_t handle, uint32_t typ) = 0;
    virtual int32_t SummenvariableSetzen(const QString& name, const QString& inhalt) = 0;
    virtual int32_t SortierungenBeginnen() = 0;
    virtual int32_t SortierungDefinieren(const QString& kennung, const QString& anzeige) = 0;
    // 1 when the project uses the name, else 0.
    virtual int32_t FeldBenutzt(const QString& name) = 0;
    virtual int32_t VariableBenutzt(const QString& name) = 0;

    // The print flow.
    virtual int32_t DruckBeginnen(int projekttyp, const QString& datei, int32_t optionen, int boxtyp, QWidget* fenster,
                                  const QString& titel) = 0;
    virtual int32_t Drucken() = 0;
    virtual int32_t ZeileDrucken() = 0;
    virtual int32_t TabelleAbschliessen() = 0;
    virtual int32_t ProjektZuruecksetzen() = 0;
    virtual int32_t AktuelleSeite() = 0;
    virtual int32_t DruckBeenden(int32_t option) = 0;

    // Options.
    virtual int64_t DruckoptionLesen(int option) = 0;
    virtual int32_t DruckoptionSetzen(int option, int64_t wert) = 0;
    virtual QString OptionstextLesen(int option) = 0;
    virtual int32_t OptionstextSetzen(int option, const QString& text) = 0;
    virtual int32_t DruckoptionstextSetzen(int option, const QString& text) = 0;
    virtual int32_t ExportparameterSetzen(int art, const QString& format, const QString& schluessel, const QString& wert) = 0;

    virtual int32_t LayoutBearbeiten(QWidget* fenster, const QString& titel, int projekttyp, const QString& datei) = 0;

    // German detail of the last negative result.
    virtual QString LetzterFehler() = 0;
    // Names the project used that nobody defined.
    virtual QStringList UnbekannteNamen() = 0;
    // The cancel of the progress box; every later call gives -99.
    virtual void Abbrechen() = 0;

    // What the engine shows. The real engine's are the calls of
    // Fortschritt.h, Ausgabedialog.h, Projektdateien.h and Vorschau.h; a
    // stand-in answers here.
    virtual int32_t FortschrittSetzen(const QString&, int) { return 0; }
    virtual int32_t AusgabeoptionenDialog(QWidget*, const QString&, const QString&) { return 0; }
    virtual QString GewaehlteSortierung() { return {}; }
    virtual int32_t ProjektdateiWaehlen(QWidget*, const QString&, int, QString&) { return 0; }
    virtual void VorschauZeigen(const QString&, const QString&, QWidget*) {}
    virtual void VorschauLoeschen(const QString&, const QString&) {}
};

// Print options that have a name here.
enum Druckoption : int {
    DruckoptionKopien = 0,
    DruckoptionKopienImDrucker = 3,
    DruckoptionLetzteSeite = 6,
    DruckoptionZiel = 13,
};

// The texts of option 0, 3 and 6: the default extensions.
QString Standardendung(int option);

}  // namespace report
