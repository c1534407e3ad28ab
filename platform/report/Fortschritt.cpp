/*
 * Shows a running print's progress in one dialog per job, held in a map keyed by the job number.
 * FortschrittSetzen passes text and percentage to the box, which stores them at once but repaints
 * and handles events only at intervals. During that event handling a click can cancel the job, so
 * the cancel state is read before and after the update.
 */
#include "platform/report/Fortschritt.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <map>

#include "platform/report/Druckwerk.h"
#include "platform/report/ReportJob.h"

namespace report {

namespace {
constexpr qint64 Abstand = 50;  // ms between two repaints

// QPointer turns null when Qt destroys a box with its parent window, so a leftover entry yields
// nullptr instead of a dangling pointer.
std::map<int32_t, QPointer<Fortschrittsbox>>& boxen() {
    static std::map<int32_t, QPointer<Fortschrittsbox>> b;
    return b;
}
}  // namespace

Fortschrittsbox::Fortschrittsbox(int32_t job, QWidget* fenster, const QString& titel) : QDialog(fenster), m_job(job) {
    setWindowTitle(titel);
    setObjectName(QStringLiteral("Fortschritt"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* l = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setMinimumWidth(320);
    m_balken = new QProgressBar(this);
    m_balken->setRange(0, 100);
    m_knopf = new QPushButton(QStringLiteral("Abbrechen"), this);
    m_knopf->setObjectName(QStringLiteral("Abbrechen"));
    l->addWidget(m_text);
    l->addWidget(m_balken);
    auto* unten = new QHBoxLayout;
    unten->addStretch();
    unten->addWidget(m_knopf);
    l->addLayout(unten);
    connect(m_knopf, &QPushButton::clicked, this, &Fortschrittsbox::abbrechen);
    m_uhr.start();
}

// The newest values are kept even when the repaint is skipped, so text() and prozent() can be
// ahead of the screen. A call 20 ms after the last repaint only stores; one after 60 ms also
// draws.
void Fortschrittsbox::setzen(const QString& text, int prozent) {
    m_neuerText = text;
    m_neuerProzent = std::clamp(prozent, 0, 100);
    if (m_uhr.elapsed() < Abstand) return;
    anzeigen();
    // Lets the cancel button and Escape through while the caller prints.
    QApplication::processEvents(QEventLoop::AllEvents, 5);
    m_uhr.restart();
}

void Fortschrittsbox::anzeigen() {
    if (m_text->text() != m_neuerText) m_text->setText(m_neuerText);
    m_balken->setValue(m_neuerProzent);
}

QString Fortschrittsbox::text() const { return m_neuerText; }
int Fortschrittsbox::prozent() const { return m_neuerProzent; }

// The base version is not called because it would hide the dialog; the box stays up until
// FortschrittSchliessen.
void Fortschrittsbox::reject() { abbrechen(); }

void Fortschrittsbox::abbrechen() {
    if (m_abgebrochen) return;
    // Set before DruckAbbrechen, so a repeated click or Escape does not cancel the job again.
    m_abgebrochen = true;
    m_knopf->setEnabled(false);
    DruckAbbrechen(m_job);
}

void FortschrittOeffnen(int32_t job, QWidget* fenster, const QString& titel) {
    // Removes a box still registered for this job, which the new entry would otherwise leave open.
    FortschrittSchliessen(job);
    auto* b = new Fortschrittsbox(job, fenster, titel);
    b->setAttribute(Qt::WA_DeleteOnClose, false);
    boxen()[job] = b;
    b->show();
}

void FortschrittSchliessen(int32_t job) {
    auto it = boxen().find(job);
    if (it == boxen().end()) return;
    QPointer<Fortschrittsbox> b = it->second;
    boxen().erase(it);
    if (!b) return;
    b->hide();
    // Deferred deletion lets a handler of the box that is still on the call stack return first.
    b->deleteLater();
}

Fortschrittsbox* Fortschrittsfenster(int32_t job) {
    auto it = boxen().find(job);
    return it == boxen().end() ? nullptr : it->second;
}

int32_t FortschrittSetzen(int32_t job, const QString& text, int prozent) {
    Druckmaschine* m = Maschine(job);
    if (!m) return JobUngueltig;
    auto* w = dynamic_cast<Druckwerk*>(m);
    // Other machine types handle progress themselves and bypass the box.
    if (!w) return m->FortschrittSetzen(text, prozent);
    if (Fortschrittsbox* b = Fortschrittsfenster(job)) {
        if (b->abgebrochen()) return DruckAbbruch;
        b->setzen(text, prozent);
        if (b->abgebrochen()) return DruckAbbruch;
    }
    // Also catches a cancelled job that has no box.
    if (w->abgebrochen()) return DruckAbbruch;
    return 0;
}

}  // namespace report
