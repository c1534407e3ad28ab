#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/report/Seite.h"

class QPdfWriter;
class QPainter;
class QSaveFile;

namespace report {

// Where finished pages go: a PDF file, later the printer, the preview and
// the other export formats. The engine hands each page over once it is
// closed and keeps nothing of it.
class Ausgabe {
public:
    virtual ~Ausgabe() = default;
    // False with a German detail when the page could not be written.
    virtual bool seite(const Seite& s, QString& fehler) = 0;
    // The document is complete; false when finishing failed (nothing is
    // then left behind).
    virtual bool beenden(QString& fehler) = 0;
    // The print failed or was cancelled: drop what was written.
    virtual void verwerfen() = 0;
    // The print result of a failure (-28 unless the output knows better).
    virtual int32_t fehlercode() const { return -28; }
};

// What the engine knows when it opens the output: the target (print option
// 13), the export format and parameters ("Export.Path", "Export.File", ...).
struct Ausgabeziel {
    int32_t job = 0;
    int ziel = 0;
    int kopien = 1;
    QString format;
    std::map<QString, QString> parameter;  // keys without regard to case: stored upper-case
    // The project printed: for the exports that write its description and
    // a column per text object.
    QString beschreibung;
    int projektart = 2;
    QStringList textobjekte;
    QString parameterWert(const QString& schluessel) const;
};

// The export file of a target: "Export.Path" & "Export.File" with "\" read
// as "/"; a bare name goes to the user's documents folder.
QString Exportdatei(const Ausgabeziel& z);

// PDF through QPdfWriter into a QSaveFile: fonts embedded, text extractable,
// the file appears only whole.
class PdfAusgabe : public Ausgabe {
public:
    explicit PdfAusgabe(QString datei);
    ~PdfAusgabe() override;
    bool seite(const Seite& s, QString& fehler) override;
    bool beenden(QString& fehler) override;
    void verwerfen() override;
    int seiten() const { return m_seiten; }

private:
    QString m_datei;
    std::unique_ptr<QSaveFile> m_speicher;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
    int m_seiten = 0;
    bool m_fehler = false;
};

// Keeps every page: for the preview and for tests.
class Seitenablage : public Ausgabe {
public:
    bool seite(const Seite& s, QString&) override { seiten.push_back(s); return true; }
    bool beenden(QString&) override { beendet = true; return true; }
    void verwerfen() override { seiten.clear(); verworfen = true; }
    std::vector<Seite> seiten;
    bool beendet = false, verworfen = false;
};

// Counts pages and draws nothing: layout without a device.
class Seitenzaehler : public Ausgabe {
public:
    bool seite(const Seite&, QString&) override { ++seiten; return true; }
    bool beenden(QString&) override { return true; }
    void verwerfen() override {}
    int seiten = 0;
};

// Opens the output for a target. Target 8 (the file export, Exportziel.h)
// is built in; the preview and the printer install theirs here. Without one
// the pages are laid out and counted only.
using Ausgabefabrik = std::function<std::unique_ptr<Ausgabe>(const Ausgabeziel&, QString& fehler)>;
void AusgabefabrikSetzen(int ziel, Ausgabefabrik fabrik);
std::unique_ptr<Ausgabe> AusgabeOeffnen(const Ausgabeziel& z, QString& fehler);

}  // namespace report
