/*
 * Shows the output options of a print job and writes the choices back after OK. The fields are
 * filled from the job's print options and from the printer setting kept for the project; on OK
 * they go to the options, to the job's Druckwahl and, when changed, back to the project's setting.
 * GewaehlteSortierung later reads the sort from the same Druckwahl. Jobs whose engine is not a
 * Druckwerk are passed on to that engine's own methods.
 */
#include "platform/report/Ausgabedialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "platform/report/Dialogskript.h"
#include "platform/report/Druckerausgabe.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/ReportJob.h"

namespace report {

namespace {

// Stands for "up to the end" in the last-page option; the Bis field shows the same state as 0,
// displayed as "Ende".
constexpr int64_t KeineLetzteSeite = 999999;

struct Ziel {
    const char* text;
    int nummer;
};
// The numbers are the values of the target option, and AusgabeOeffnen chooses by the same ones.
// The first entry is the preset when the job's current target is not in this list.
constexpr Ziel Ziele[] = {{"Drucker", 1}, {"Bildschirm", 2}, {"Fax", 16}, {"Datei", 8}};
constexpr const char* Formate[] = {"PDF", "XML", "RTF", "XLS", "XLSX"};

const std::vector<std::pair<QString, QString>>* sortierungen(int32_t job) {
    // The cast gives null for an unknown job as well as for another engine, so callers need only
    // one check. The pointer refers to the list inside the Druckwerk, not to a copy.
    auto* w = dynamic_cast<Druckwerk*>(Maschine(job));
    return w ? &w->Sortierungen() : nullptr;
}

// Makes a child widget that eltern owns and deletes; the object name makes it reachable with
// findChild.
template <class T>
T* neu(QWidget* eltern, const char* name) {
    auto* w = new T(eltern);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

}  // namespace

int32_t AusgabeoptionenDialog(int32_t job, QWidget* fenster, const QString& titel, const QString& text) {
    Druckmaschine* m = Maschine(job);
    if (!m) return JobUngueltig;
    auto* werk = dynamic_cast<Druckwerk*>(m);
    if (!werk) return m->AusgabeoptionenDialog(fenster, titel, text);
    const QString projektdatei = werk->Projektdatei();

    QDialog d(fenster);
    d.setWindowTitle(titel);
    auto* l = new QVBoxLayout(&d);
    auto* kopf = neu<QLabel>(&d, "Text");
    kopf->setText(text);
    l->addWidget(kopf);
    auto* form = new QFormLayout;
    l->addLayout(form);

    auto* ziel = neu<QComboBox>(&d, "Ziel");
    for (const Ziel& z : Ziele) ziel->addItem(QString::fromUtf8(z.text), z.nummer);
    const int bisher = ziel->findData(int(m->DruckoptionLesen(DruckoptionZiel)));
    ziel->setCurrentIndex(bisher >= 0 ? bisher : 0);
    form->addRow(QStringLiteral("Ausgabe auf:"), ziel);

    auto* format = neu<QComboBox>(&d, "Format");
    for (const char* f : Formate) format->addItem(QString::fromLatin1(f));
    form->addRow(QStringLiteral("Dateiformat:"), format);
    auto* datei = neu<QLineEdit>(&d, "Datei");
    form->addRow(QStringLiteral("Datei:"), datei);

    // The values read here serve twice: they preset paper and orientation now, and after OK they
    // show whether anything has changed.
    Druckereinstellung einstellung;
    DruckereinstellungLesen(projektdatei, einstellung);
    auto* drucker = neu<QComboBox>(&d, "Drucker");
    drucker->addItems(QPrinterInfo::availablePrinterNames());
    // When the job's printer is not installed here, the box keeps its own first entry.
    const int aktuell = drucker->findText(DruckerDesJobs(job));
    if (aktuell >= 0) drucker->setCurrentIndex(aktuell);
    form->addRow(QStringLiteral("Drucker:"), drucker);
    auto* papier = neu<QComboBox>(&d, "Papier");
    for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A5, QPageSize::A3, QPageSize::Letter, QPageSize::Legal})
        papier->addItem(QPageSize::name(id), QPageSize::key(id));
    if (const int i = papier->findData(einstellung.papier); i >= 0) papier->setCurrentIndex(i);
    form->addRow(QStringLiteral("Papier:"), papier);
    auto* ausrichtung = neu<QComboBox>(&d, "Ausrichtung");
    ausrichtung->addItems({QStringLiteral("Hochformat"), QStringLiteral("Querformat")});
    ausrichtung->setCurrentIndex(einstellung.quer ? 1 : 0);
    form->addRow(QStringLiteral("Ausrichtung:"), ausrichtung);

    auto* kopien = neu<QSpinBox>(&d, "Kopien");
    kopien->setRange(1, 999);
    // Clamped as 64-bit before the cast, so a stored 0 shows as 1 and 5000 as 999.
    kopien->setValue(int(std::clamp<int64_t>(m->DruckoptionLesen(DruckoptionKopien), 1, 999)));
    form->addRow(QStringLiteral("Kopien:"), kopien);
    auto* von = neu<QSpinBox>(&d, "Von");
    von->setRange(1, int(KeineLetzteSeite));
    auto* bis = neu<QSpinBox>(&d, "Bis");
    bis->setRange(0, int(KeineLetzteSeite));
    bis->setSpecialValueText(QStringLiteral("Ende"));
    const int64_t letzte = m->DruckoptionLesen(DruckoptionLetzteSeite);
    // A stored 999999 or more shows as "Ende", while a stored 12 shows as 12.
    bis->setValue(letzte >= KeineLetzteSeite ? 0 : int(letzte));
    form->addRow(QStringLiteral("Von Seite:"), von);
    form->addRow(QStringLiteral("Bis Seite:"), bis);

    auto* sortierung = neu<QComboBox>(&d, "Sortierung");
    // The display text is shown and the id travels as item data. Without sorts the box stays empty
    // and disabled, and its current data reads back as the empty text.
    if (const auto* s = sortierungen(job))
        for (const auto& [kennung, anzeige] : *s) sortierung->addItem(anzeige, kennung);
    sortierung->setEnabled(sortierung->count() > 0);
    form->addRow(QStringLiteral("Sortierung:"), sortierung);

    // Only target 1 opens the printer fields and only target 8 the file fields. The first call
    // below sets the state for the preset target, since the connection reacts only to later
    // changes.
    auto umschalten = [&] {
        const int z = ziel->currentData().toInt();
        const bool aufDrucker = z == 1;
        for (QWidget* w : std::initializer_list<QWidget*>{drucker, papier, ausrichtung, kopien}) w->setEnabled(aufDrucker);
        format->setEnabled(z == 8);
        datei->setEnabled(z == 8);
    };
    QObject::connect(ziel, &QComboBox::currentIndexChanged, &d, umschalten);
    umschalten();

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    l->addWidget(knoepfe);

    // Nothing has been written to the job up to here, so a cancelled dialog leaves its options as
    // they were.
    if (DialogAusfuehren(d) != QDialog::Accepted) return DruckAbbruch;

    const int z = ziel->currentData().toInt();
    m->DruckoptionSetzen(DruckoptionZiel, z);
    // Copies count only for the printer; another target resets them to 1, even if the disabled
    // field still shows more.
    m->DruckoptionSetzen(DruckoptionKopien, z == 1 ? kopien->value() : 1);
    m->DruckoptionSetzen(DruckoptionLetzteSeite, bis->value() == 0 ? KeineLetzteSeite : bis->value());
    Druckwahl& wahl = DruckwahlDesJobs(job);
    wahl.ersteSeite = von->value();
    wahl.sortierung = sortierung->currentData().toString();
    // With no printer in the list the index is -1, and the job's printer choice and the project's
    // setting stay untouched.
    if (z == 1 && drucker->currentIndex() >= 0) {
        wahl.drucker = drucker->currentText();
        wahl.druckerGewaehlt = true;
        if (!projektdatei.isEmpty()) {
            Druckereinstellung neu{wahl.drucker, papier->currentData().toString(), ausrichtung->currentIndex() == 1};
            QString f;
            if (!(neu == einstellung)) DruckereinstellungSchreiben(projektdatei, neu, f);  // a read-only folder only loses the memory
        }
    }
    if (z == 8) {
        QString pfad = datei->text().trimmed();
        // Backslashes become slashes first, since QFileInfo splits only at "/" on Linux.
        // "/tmp/aus\liste.pdf" gives the path "/tmp/aus/" and the file "liste.pdf".
        pfad.replace(u'\\', u'/');
        const QFileInfo fi(pfad);
        m->DruckoptionstextSetzen(2, format->currentText());
        if (!pfad.isEmpty()) {
            const QString fmt = format->currentText();
            // A bare name sets no path, so a path given earlier for this format is not
            // overwritten.
            if (pfad.contains(u'/'))
                m->ExportparameterSetzen(1, fmt, QStringLiteral("Export.Path"), fi.path() + QStringLiteral("/"));
            m->ExportparameterSetzen(1, fmt, QStringLiteral("Export.File"), fi.fileName());
        }
    }
    return 0;
}

QString GewaehlteSortierung(int32_t job) {
    Druckmaschine* m = Maschine(job);
    if (m && !dynamic_cast<Druckwerk*>(m)) return m->GewaehlteSortierung();
    const auto* s = sortierungen(job);
    if (!s) return {};
    const QString gewaehlt = DruckwahlDesJobs(job).sortierung;
    // Returns the id from the run's own list only if the stored choice equals it. A choice that
    // this run does not define gives the empty text, which keeps foreign text out of the caller's
    // SQL.
    for (const auto& [kennung, anzeige] : *s)
        if (kennung == gewaehlt) return kennung;
    return {};
}

}  // namespace report
