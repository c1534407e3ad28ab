#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/report/Ausgabe.h"
#include "platform/report/Druckmaschine.h"
#include "platform/report/Projekt.h"
#include "platform/report/Seite.h"

namespace report {

// The real engine behind a job: definitions, the print flow of list, card
// and label projects with its result codes, the page layout as display
// lists, and the output they go to.
class Druckwerk : public Druckmaschine {
public:
    explicit Druckwerk(int32_t job = 0);
    ~Druckwerk() override;

    // A definition as the caller made it; before the print starts these are
    // the designer's field and variable lists with their samples.
    struct Definition {
        QString name;
        QString inhalt;
        uint32_t typ = 0;
        std::shared_ptr<const QImage> bild;  // an image variable's own copy
    };
    const std::vector<Definition>& Felder() const { return m_felder.liste; }
    const std::vector<Definition>& Variablen() const { return m_variablen.liste; }
    const std::vector<std::pair<QString, QString>>& Sortierungen() const { return m_sortierungen; }
    // The project file of the running or last print.
    const QString& Projektdatei() const { return m_projektdatei; }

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
    // The print of a project already compiled (the designer's preview);
    // datei only names it.
    int32_t DruckBeginnenMit(Projekt p, const QString& datei, int boxtyp, QWidget* fenster, const QString& titel);
    // The field and variable definitions of another job, images included.
    void DefinitionenUebernehmen(const Druckwerk& von);
    QString LetzterFehler() override { return m_letzterFehler; }
    QStringList UnbekannteNamen() override;
    void Abbrechen() override;
    bool abgebrochen() const { return m_zustand == Zustand::Abgebrochen; }

private:
    enum class Zustand { Bereit, Druckt, Fehler, Abgebrochen };

    // Definitions of one kind: the list as made, and the values of the
    // names the project uses, by the project's name numbers.
    struct Ablage {
        std::vector<Definition> liste;
        Namensmenge index;  // positions in liste
        std::vector<Wert> werte;
        std::vector<uint8_t> gesetzt;
        void leeren();
    };
    class Quelle;

    int32_t definieren(Ablage& a, const Definition& d, const char* art);
    bool wertSetzen(Ablage& a, const Definition& d, const char* art);
    int32_t pruefen();  // 0 while a print runs, else the code to return
    int32_t fehler(int32_t code, const QString& detail);
    QString ort(const QString& objekt) const;

    // Evaluation with the values now defined; false ends the print (-4).
    // With maske: the value behind a formatted cell and its mask (exports).
    bool auswerten(const Formeltext& f, bool felderZuerst, const QString& objekt, Wert& w, QString* maske = nullptr);
    bool bedingung(const Formeltext& f, bool felderZuerst, const QString& objekt, bool& gilt);

    // Layout (DruckwerkSeiten.cpp).
    Seite neueSeite() const;
    bool objekteSetzen(bool amSeitenende, double dx, double dy, std::vector<Zeichenbefehl>& aus);
    bool zeilenBauen(const std::vector<Tabellenzeile>& zeilen, bool felderZuerst, double& hoehe,
                     std::vector<Zeichenbefehl>& aus);
    void einsetzen(std::vector<Zeichenbefehl>& befehle, double dy, double unten);
    bool seiteOeffnen();
    bool seiteSchliessen();
    bool seiteAusgeben();
    int32_t ausgabeOeffnen();  // 0, or the code: -99 when the user cancelled the export's dialog
    bool inhaltAufzeichnen() const;
    bool etikettenbogenSchliessen();
    bool summenZuwachs(std::vector<vb::Currency>& zuwachs);
    void summenZuruecksetzen(Ruecksetzung r, int ab);
    double tabellenUnten() const;

    int32_t m_job;
    Zustand m_zustand = Zustand::Bereit;
    int32_t m_fehlercode = 0;
    QString m_letzterFehler;
    std::optional<int32_t> m_endergebnis;  // DruckBeenden answers it again

    Ablage m_felder, m_variablen;
    std::vector<std::pair<QString, QString>> m_sortierungen;
    QString m_wertfehler;  // a used value that did not convert
    QString m_getestet;    // the name of the last used-test, held so its text stays put
    int m_getestetId = -1;

    // The running print.
    Projekt m_projekt;
    QString m_projektdatei;
    const Objekt* m_tabelle = nullptr;
    std::vector<std::shared_ptr<const QImage>> m_bilder;  // per object
    std::vector<int> m_summeZuId;                          // name number -> sum, -1
    std::vector<Wert> m_summen;
    std::vector<Wert> m_vorherigeFelder;  // the last printed row, for group footers
    bool m_vorherigeAktiv = false;
    std::vector<int> m_unbekannt;
    bool m_summenSofort = false, m_zeilenGenau = false;

    Seite m_seite;
    std::vector<Zeichenbefehl> m_zeilenpuffer;  // one row's lines, before they are placed
    bool m_seiteOffen = false;
    int m_seitennummer = 1;
    double m_y = 0;
    double m_fussReserve = 0;
    int m_zeilenAufSeite = 0;
    int m_zeilenImDokument = 0;  // records printed in the run, for the error detail
    std::vector<Wert> m_gruppenwerte;
    bool m_gruppenBegonnen = false;
    bool m_fussErledigt = false;  // group footers placed before a group's page break
    bool m_endeAusstehend = false;
    bool m_tabelleFertig = false;
    int m_etikett = 0;
    bool m_bogenVoll = false;

    Ausgabeziel m_ziel;
    std::map<int, int64_t> m_druckoptionen;
    std::map<int, QString> m_optionstexte;
    std::unique_ptr<Ausgabe> m_ausgabe;
};

}  // namespace report
