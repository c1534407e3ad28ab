#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace report {

class Seitenspeicher;

// "Seitenansicht": the pages of a preview run, drawn on demand from the
// job's page store.
class Seitenansicht : public QDialog {
    Q_OBJECT
public:
    enum class Zoom { GanzeSeite, Seitenbreite, Hundert };

    Seitenansicht(int32_t job, std::shared_ptr<Seitenspeicher> speicher, QWidget* fenster);
    ~Seitenansicht() override;

    int seite() const { return m_seite; }  // from 0
    int seiten() const;
    void zeigen(int seite);
    void zoomSetzen(Zoom z);
    Zoom zoom() const { return m_zoom; }
    // The image of the page now shown.
    const QImage& bild() const { return m_bild; }
    // Pages written meanwhile by a run that goes on.
    void gewachsen();

    QToolBar* leiste() const { return m_leiste; }
    QAction* aktion(const QString& name) const;
    QString mailEmpfaenger() const { return m_empfaenger; }
    QString mailBetreff() const { return m_betreff; }

    // "Als PDF speichern": asks for the file, starting in the documents
    // folder; false with a message when it could not be written.
    bool alsPdfSpeichern();
    // "Drucken": the printer dialog with the page range.
    bool drucken();
    // "Als E-Mail senden": the shown pages as PDF into the compose dialog,
    // preset with the job's recipient and subject; false with a message
    // when it was not sent (a cancel says nothing).
    bool alsEmailSenden();
    // The project shown; its name names the mailed PDF.
    void projektSetzen(const QString& projektdatei) { m_projekt = projektdatei; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    // The page is fitted to the area it is shown in, once that has its size.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void zeichnen();
    void knoepfeAnpassen();
    bool pdfSchreiben(const QString& datei, QString& fehler);
    int32_t m_job;
    std::shared_ptr<Seitenspeicher> m_speicher;
    QToolBar* m_leiste;
    QSpinBox* m_nummer;
    QLabel* m_von;
    QComboBox* m_zoomwahl;
    QScrollArea* m_flaeche;
    QLabel* m_blatt;
    QImage m_bild;
    int m_seite = 0;
    Zoom m_zoom = Zoom::GanzeSeite;
    QSize m_gezeichnetFuer;  // the page area the page was last fitted to
    QString m_empfaenger, m_betreff, m_projekt;
};

// Opens "Seitenansicht" modally over the job's last preview run. Without
// pages it says so.
void VorschauZeigen(int32_t job, const QString& projektdatei, const QString& pfad, QWidget* fenster);

// The run with option 135: the window opens with the first page and grows.
void VorschauLaufendZeigen(int32_t job, std::shared_ptr<Seitenspeicher> speicher);
// The job's window, open while a run grows or the preview is shown.
Seitenansicht* Vorschaufenster(int32_t job);
void VorschaufensterSchliessen(int32_t job);

}  // namespace report
