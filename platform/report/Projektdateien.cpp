/*
 * Lists the project files of a folder, derives the names of the files that accompany a project and
 * runs the dialog for choosing one. ProjektdateiWaehlen splits the caller's pattern into folder
 * and extension, fills its list from ProjekteAuflisten and shows the image found under the name
 * from Skizzendatei. The chosen path goes back through the same puffer that brought the pattern.
 * The derived names exist only for files whose extension ProjektartAusDateiname knows; for others
 * the result is empty.
 */
#include "platform/report/Projektdateien.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/report/Dialogskript.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/Projekt.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/ReportJob.h"

namespace report {

namespace {

// Makes names comparable regardless of case and of whether "Ä" is one character or an A with a
// combining mark. Both sides of a comparison must pass through it.
QString vergleichsform(const QString& s) { return s.normalized(QString::NormalizationForm_C).toCaseFolded(); }

}  // namespace

// An empty praefix matches every name, while an empty list of endings matches none. Endings may
// come with or without the dot.
std::vector<Projekteintrag> ProjekteAuflisten(const QString& ordner, const QString& praefix, const QStringList& endungen) {
    const QString p = vergleichsform(praefix);
    QStringList enden;
    for (const QString& e : endungen) {
        const QString t = e.trimmed();
        if (!t.isEmpty()) enden << vergleichsform(t.startsWith(u'.') ? t : QStringLiteral(".") + t);
    }
    std::vector<std::pair<QString, Projekteintrag>> treffer;
    const QDir dir(ordner);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Readable | QDir::Hidden)) {
        const QString name = fi.fileName();
        const QString v = vergleichsform(name);
        if (!v.startsWith(p)) continue;
        // The name must be longer than the ending, so a file called just ".lst" is not listed.
        if (!std::any_of(enden.begin(), enden.end(), [&](const QString& e) { return v.endsWith(e) && v.size() > e.size(); }))
            continue;
        treffer.push_back({v, {fi.filePath(), name, QString()}});
    }
    std::sort(treffer.begin(), treffer.end(), [](const auto& a, const auto& b) {
        // Names that differ only in case share a key. The real name then decides, which keeps
        // their order stable.
        return a.first != b.first ? a.first < b.first : a.second.name < b.second.name;
    });
    std::vector<Projekteintrag> r;
    r.reserve(treffer.size());
    for (auto& [schluessel, e] : treffer) {
        // Opens each file, so it is done only for those that passed the filters.
        e.beschreibung = ProjektBeschreibung(e.datei);
        r.push_back(std::move(e));
    }
    return r;
}

// Replaces the last letter and keeps its case: "a.lst" gives "a.lsv", "A.CRD" gives "A.CRV".
QString Skizzendatei(const QString& projektdatei) {
    if (!ProjektartAusDateiname(projektdatei)) return {};
    QString d = projektdatei;
    // back() needs a non-empty string, which the check of the extension above ensures.
    const bool klein = d.back().isLower();
    d.chop(1);
    return d + (klein ? u'v' : u'V');
}

// Puts a tilde before the full extension, so "a.lst" gives "a.~lst" and projects of different
// kinds with the same base name stay apart.
QString Vorgaengerdatei(const QString& projektdatei) {
    if (!ProjektartAusDateiname(projektdatei)) return {};
    return projektdatei.left(projektdatei.size() - 4) + QStringLiteral(".~") + projektdatei.right(3);
}

// The second entry swaps the last letter for a p, as in "a.lsp". The files need not exist, only
// names are formed.
QStringList Begleitdateien(const QString& projektdatei) {
    if (!ProjektartAusDateiname(projektdatei)) return {};
    QString einstellungen = projektdatei;
    einstellungen.chop(1);
    einstellungen += projektdatei.back().isLower() ? u'p' : u'P';
    return {Skizzendatei(projektdatei), einstellungen, Vorgaengerdatei(projektdatei)};
}

// Returns 0 with the path in puffer, or a code with puffer left unchanged by this dialog.
int32_t ProjektdateiWaehlen(int32_t job, QWidget* fenster, const QString& titel, int typ, QString& puffer) {
    Druckmaschine* m = Maschine(job);
    if (!m) return JobUngueltig;
    // Any other kind of machine answers with its own implementation.
    if (!dynamic_cast<Druckwerk*>(m)) return m->ProjektdateiWaehlen(fenster, titel, typ, puffer);
    QString muster = puffer;
    muster.replace(u'\\', u'/');
    const QFileInfo fi(muster);
    QString ordner = fi.path();
    QString endung = fi.fileName();
    // "*.LST" gives "LST" and "alt.lst" gives "lst". A name without a dot is itself taken as the
    // extension.
    if (endung.startsWith(QStringLiteral("*."))) endung = endung.mid(2);
    else if (endung.contains(u'.')) endung = endung.section(u'.', -1);
    if (endung.isEmpty() || endung.contains(u'*')) {
        static const char* const standard[] = {"", "LBL", "LST", "CRD"};
        // Only the low byte selects the kind, so 0x102 counts as 2 and gives "LST", as does any
        // value outside 1 to 3.
        const int art = typ & 0xFF;
        endung = QString::fromLatin1(art >= 1 && art <= 3 ? standard[art] : "LST");
    }
    const std::vector<Projekteintrag> projekte = ProjekteAuflisten(ordner, QString(), {endung});

    QDialog d(fenster);
    d.setWindowTitle(titel);
    auto* l = new QVBoxLayout(&d);
    auto* mitte = new QHBoxLayout;
    l->addLayout(mitte);
    auto* liste = new QTreeWidget(&d);
    liste->setObjectName(QStringLiteral("Projekte"));
    liste->setHeaderLabels({QStringLiteral("Datei"), QStringLiteral("Beschreibung")});
    liste->setRootIsDecorated(false);
    for (const Projekteintrag& p : projekte) {
        auto* eintrag = new QTreeWidgetItem(liste, {p.name, p.beschreibung});
        // The column shows just the name, so the full path is kept with the entry for the preview
        // and the result.
        eintrag->setData(0, Qt::UserRole, p.datei);
    }
    liste->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    liste->setMinimumWidth(420);
    mitte->addWidget(liste, 1);
    auto* skizze = new QLabel(&d);
    skizze->setObjectName(QStringLiteral("Skizze"));
    skizze->setFixedSize(160, 220);
    skizze->setAlignment(Qt::AlignCenter);
    skizze->setFrameShape(QFrame::StyledPanel);
    mitte->addWidget(skizze);
    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    knoepfe->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    knoepfe->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Öffnen"));
    l->addWidget(knoepfe);
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(liste, &QTreeWidget::itemDoubleClicked, &d, &QDialog::accept);
    // Connected before the first entry is selected below, otherwise its image would not appear. A
    // missing or unreadable image simply leaves the label empty.
    QObject::connect(liste, &QTreeWidget::currentItemChanged, &d, [skizze](QTreeWidgetItem* e) {
        skizze->clear();
        if (!e) return;
        QImageReader leser(Skizzendatei(e->data(0, Qt::UserRole).toString()));
        leser.setAllocationLimit(MaxBildMegabyte);
        const QImage bild = leser.read();
        if (!bild.isNull()) skizze->setPixmap(QPixmap::fromImage(bild.scaled(skizze->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
    if (liste->topLevelItemCount() > 0) liste->setCurrentItem(liste->topLevelItem(0));

    // Confirming an empty list has no current entry and counts as cancelled.
    if (DialogAusfuehren(d) != QDialog::Accepted || !liste->currentItem()) return DruckAbbruch;
    puffer = liste->currentItem()->data(0, Qt::UserRole).toString();
    return 0;
}

}  // namespace report
