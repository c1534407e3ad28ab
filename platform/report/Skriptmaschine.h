#pragma once

#include <QString>
#include <QStringList>
#include <map>
#include <set>
#include <vector>

#include "platform/report/Druckmaschine.h"

namespace report {

// The stand-in for the callers' tests: records every call with its
// arguments and answers from a script ("the 3rd ZeileDrucken gives -998");
// every other call gives 0. Option values are kept and answered, the page
// counts up with every Drucken after a full page.
class Skriptmaschine : public Druckmaschine {
public:
    struct Aufruf {
        QString name;
        QStringList argumente;
        int32_t ergebnis = 0;
    };

    // The n-th call (from 1) of the named function answers the result.
    Skriptmaschine& antwort(const QString& funktion, int nummer, int32_t ergebnis);
    // Names the project uses; without any, every name counts as used.
    Skriptmaschine& benutzt(const QStringList& namen);
    Skriptmaschine& fehlertext(const QString& t) { m_fehlertext = t; return *this; }
    // What GewaehlteSortierung answers; the file ProjektdateiWaehlen puts in the buffer.
    Skriptmaschine& sortierung(const QString& t) { m_sortierung = t; return *this; }
    Skriptmaschine& projektdatei(const QString& t) { m_projektdatei = t; return *this; }

    const std::vector<Aufruf>& aufrufe() const { return m_aufrufe; }
    // The calls of one name, in order.
    std::vector<Aufruf> aufrufe(const QString& funktion) const;
    // "Name(arg, arg) = result" per call, for readable comparisons.
    QStringList protokoll() const;

    int32_t FelderBeginnen() override;
    int32_t VariablenBeginnen() override;
    int32_t FeldDefinieren(const QString& name, const QString& inhalt, uint32_t typ) override;
    int32_t VariableDefinieren(const QString& name, const QString& inhalt, uint32_t typ) override;
    int32_t BildvariableDefinieren(const QString& name, int32_t handle, uint32_t typ) override;
    int32_t SummenvariableSetzen(const QString& name, const QString& inhalt) override;
    int32_t SortierungenBeginnen() override;
    int32_t SortierungDefinieren(const QString& kennung, const QString& anzeige) override;
    int32_t FeldBenutzt(const QString& name) override;
    int32_t VariableBenutzt(const QString& name) override;
    int32_t DruckBeginnen(int projekttyp, const QString& datei, int32_t optionen, int boxtyp, QWidget* fenster,
                          const QString& titel) override;
    int32_t Drucken() override;
    int32_t ZeileDrucken() override;
    int32_t TabelleAbschliessen() override;
    int32_t ProjektZuruecksetzen() override;
    int32_t AktuelleSeite() override;
    int32_t DruckBeenden(int32_t option) override;
    int64_t DruckoptionLesen(int option) override;
    int32_t DruckoptionSetzen(int option, int64_t wert) override;
    QString OptionstextLesen(int option) override;
    int32_t OptionstextSetzen(int option, const QString& text) override;
    int32_t DruckoptionstextSetzen(int option, const QString& text) override;
    int32_t ExportparameterSetzen(int art, const QString& format, const QString& schluessel, const QString& wert) override;
    int32_t LayoutBearbeiten(QWidget* fenster, const QString& titel, int projekttyp, const QString& datei) override;
    QString LetzterFehler() override { return m_fehlertext; }
    QStringList UnbekannteNamen() override { return {}; }
    void Abbrechen() override { m_abgebrochen = true; }
    // SkriptmaschineDialoge.cpp
    int32_t FortschrittSetzen(const QString& text, int prozent) override;
    int32_t AusgabeoptionenDialog(QWidget* fenster, const QString& titel, const QString& text) override;
    QString GewaehlteSortierung() override;
    int32_t ProjektdateiWaehlen(QWidget* fenster, const QString& titel, int typ, QString& puffer) override;
    void VorschauZeigen(const QString& projektdatei, const QString& pfad, QWidget* fenster) override;
    void VorschauLoeschen(const QString& projektdatei, const QString& pfad) override;

private:
    int32_t aufruf(const QString& name, QStringList argumente);
    std::vector<Aufruf> m_aufrufe;
    std::map<QString, int> m_zaehler;
    std::map<std::pair<QString, int>, int32_t> m_antworten;
    std::set<QString> m_benutzt;
    std::map<int, int64_t> m_optionen;
    std::map<int, QString> m_texte;
    QString m_fehlertext;
    QString m_sortierung, m_projektdatei;
    int m_seite = 1;
    bool m_voll = false;
    bool m_abgebrochen = false;
};

}  // namespace report
