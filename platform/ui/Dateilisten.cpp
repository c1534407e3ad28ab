/*
 * Fills three lists from the file system: the mounted volumes, one folder with its ancestors and
 * subfolders, and the files of a folder that pass a pattern. The lists do not know one another
 * here; each reports a new choice through its events, and it takes its path through its setter.
 * Paths are normalised first, so that they can be compared and cut at "/". Refilling moves the
 * widgets' current entry, so the volume and file lists each hold a flag that keeps their events
 * quiet meanwhile.
 */
#include "platform/ui/Dateilisten.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStorageInfo>
#include <QStyle>
#include <algorithm>

#include "platform/files/Platzhalter.h"

namespace ui {

// Backslashes go first, as cleanPath() on Linux takes only "/" as a separator: "C:\Daten\" becomes
// "C:/Daten". An empty path gives the root.
QString OrdnerpfadNormal(const QString& pfad) {
    QString p = pfad;
    p.replace(u'\\', u'/');
    if (p.isEmpty()) return QStringLiteral("/");
    p = QDir::cleanPath(p);
    return p.isEmpty() ? QStringLiteral("/") : p;
}

namespace {

// The nearest folder that exists, the path itself when it does.
QString bestehenderOrdner(QString pfad) {
    pfad = OrdnerpfadNormal(pfad);
    // Each step cuts the last part, so the loop ends at "/" at the latest. A relative name without
    // "/" goes straight to the root.
    while (!QFileInfo(pfad).isDir()) {
        if (pfad == QStringLiteral("/")) break;
        const qsizetype s = pfad.lastIndexOf(u'/');
        pfad = s <= 0 ? QStringLiteral("/") : pfad.left(s);
    }
    return pfad;
}

// The root already ends in "/": "/" and "home" give "/home", not "//home".
QString unter(const QString& ordner, const QString& name) {
    return ordner == QStringLiteral("/") ? ordner + name : ordner + u'/' + name;
}

}  // namespace

// --- Laufwerksliste ---------------------------------------------------------

Laufwerksliste::Laufwerksliste(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int) {
        if (!m_fuellen) Change();
    });
    Refresh();
}

void Laufwerksliste::Refresh() {
    // Must be read before m_wurzeln is cleared, since Drive() looks the root up there.
    const QString vorher = Drive();
    std::vector<std::pair<QString, QString>> funde;  // root, text
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
        if (!s.isValid() || !s.isReady()) continue;
        const QString wurzel = OrdnerpfadNormal(s.rootPath());
        // A root that is mounted over appears once, with the first volume reported for it.
        if (std::any_of(funde.begin(), funde.end(), [&](const auto& f) { return f.first == wurzel; })) continue;
        QString name = s.displayName();
        if (name == s.rootPath()) name = QString::fromLocal8Bit(s.device());
        funde.emplace_back(wurzel, name.isEmpty() || name == wurzel ? wurzel : wurzel + QStringLiteral(" [") + name + u']');
    }
    std::sort(funde.begin(), funde.end());
    if (funde.empty()) funde.emplace_back(QStringLiteral("/"), QStringLiteral("/"));
    // clear() and the first addItem() change the current index, which would raise Change while
    // m_wurzeln and the entries are out of step.
    m_fuellen = true;
    clear();
    m_wurzeln.clear();
    for (const auto& [wurzel, text] : funde) {
        m_wurzeln.push_back(wurzel);
        addItem(text);
    }
    m_fuellen = false;
    // Filling leaves entry 0 current, so Change fires from here only when the kept choice is
    // another entry.
    setDrive(vorher.isEmpty() ? QStringLiteral("/") : vorher);
}

QString Laufwerksliste::Wurzel(int index) const {
    return index >= 0 && index < int(m_wurzeln.size()) ? m_wurzeln[size_t(index)] : QString();
}

QString Laufwerksliste::Drive() const { return Wurzel(currentIndex()); }

void Laufwerksliste::setDrive(const QString& pfad) {
    // The deepest root the path lies under.
    const QString p = OrdnerpfadNormal(pfad);
    // For "/media/stick/a" both "/" (length 1) and "/media/stick" (length 12) match, and the
    // longer wins. "/media/stick2" falls to "/", because the comparison includes the separator.
    int beste = -1;
    qsizetype laenge = -1;
    for (int i = 0; i < int(m_wurzeln.size()); ++i) {
        const QString& w = m_wurzeln[size_t(i)];
        const bool darunter = w == QStringLiteral("/") || p == w || p.startsWith(w + u'/');
        if (darunter && w.size() > laenge) {
            beste = i;
            laenge = w.size();
        }
    }
    if (beste >= 0 && beste != currentIndex()) setCurrentIndex(beste);
}

// --- Ordnerliste ------------------------------------------------------------

Ordnerliste::Ordnerliste(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) { oeffnen(row(it)); });
    fuellen();
}

QString Ordnerliste::List(int index) const {
    return index >= 0 && index < m_eintraege.size() ? m_eintraege[index] : QString();
}

void Ordnerliste::setPath(const QString& pfad) {
    // A copy of its own: pfad may refer to m_pfad or to an element of m_eintraege, and both change
    // below. Change comes last, so a handler finds the list filled.
    const QString neu = bestehenderOrdner(pfad);
    const bool anders = neu != m_pfad;
    m_pfad = neu;
    fuellen();
    if (anders) Change();
}

void Ordnerliste::Refresh() { setPath(m_pfad); }

void Ordnerliste::oeffnen(int index) {
    if (index < 0 || index >= m_eintraege.size()) return;
    setPath(m_eintraege[index]);
}

void Ordnerliste::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        oeffnen(currentRow());
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

// Items and m_eintraege are added in pairs; a row number serves as index into both. For "/home/x"
// the way is "/", "/home", "/home/x", indented by 0, 2 and 4 blanks, and its subfolders by 6.
void Ordnerliste::fuellen() {
    clear();
    m_eintraege.clear();
    const QIcon offen = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon zu = style()->standardIcon(QStyle::SP_DirIcon);
    // The way from the root: "/", "/home", "/home/anna" ...
    QStringList weg{QStringLiteral("/")};
    for (const QString& teil : m_pfad.split(u'/', Qt::SkipEmptyParts)) weg << unter(weg.last(), teil);
    int tiefe = 0;
    for (const QString& p : weg) {
        const QString name = p == QStringLiteral("/") ? p : p.mid(p.lastIndexOf(u'/') + 1);
        addItem(new QListWidgetItem(offen, QString(tiefe * 2, u' ') + name));
        m_eintraege << p;
        ++tiefe;
    }
    for (const QString& name : dateien::OrdnerAuflisten(m_pfad)) {
        addItem(new QListWidgetItem(zu, QString(tiefe * 2, u' ') + name));
        m_eintraege << unter(m_pfad, name);
    }
    // The last entry of the way is the folder itself.
    setCurrentRow(int(weg.size()) - 1);
}

// --- Dateiliste -------------------------------------------------------------

Dateiliste::Dateiliste(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::currentRowChanged, this, [this](int zeile) {
        if (!m_vonCode && zeile >= 0) Click();
    });
    connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { DblClick(); });
}

QString Dateiliste::List(int index) const {
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

QString Dateiliste::FileName() const { return currentRow() >= 0 ? List(currentRow()) : QString(); }

void Dateiliste::setFileName(const QString& name) {
    for (int i = 0; i < count(); ++i)
        if (List(i).compare(name, Qt::CaseInsensitive) == 0) {
            setListIndex(i);
            return;
        }
}

void Dateiliste::setListIndex(int index) {
    if (index < -1 || index >= count()) return;
    // The row does not change, so currentRowChanged stays silent and Click has to be raised here.
    if (index == currentRow()) {
        if (index >= 0) Click();
        return;
    }
    setCurrentRow(index);  // Click through currentRowChanged
    if (index < 0) setCurrentItem(nullptr);
}

void Dateiliste::setPath(const QString& pfad) {
    // The list is filled before PathChange, which fires only for a different path; the choice is
    // lost in either case.
    const QString neu = OrdnerpfadNormal(pfad);
    const bool anders = neu != m_pfad;
    m_pfad = neu;
    Refresh();
    if (anders) PathChange();
}

void Dateiliste::setPattern(const QString& muster) {
    const bool anders = muster != m_muster;
    m_muster = muster;
    Refresh();
    if (anders) PatternChange();
}

void Dateiliste::Refresh() {
    // Keeps Click from firing for rows that become current while the list is refilled. Afterwards
    // no file is chosen.
    m_vonCode = true;
    clear();
    // A folder removed meanwhile simply lists nothing.
    addItems(dateien::DateienAuflisten(m_pfad, m_muster));
    setCurrentRow(-1);
    m_vonCode = false;
}

}  // namespace ui
