// The folder selection dialog: prompt, folder tree, optional new folder,
// the status line that follows the selection, OK and Abbrechen.

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "dialogs/Corvexa.h"
#include "dialogs/Module1.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/MsgBox.h"

namespace corvexa {

namespace {

constexpr int kPfad = Qt::UserRole;
// Marks an entry whose sub-folders have been read, so that laden does not read them again until
// the mark is cleared.
constexpr int kGeladen = Qt::UserRole + 1;

class Ordnerauswahl final : public ui::Dialogfenster {
public:
    // Status and the buttons are created before the tree is connected, because Auswahl_Change
    // writes to them. Without mitNeu the pointer NeuerOrdner stays null, and Auswahl_Change tests
    // for that.
    Ordnerauswahl(const QString& prompt, const QString& caption, bool mitNeu, QWidget* owner)
        : ui::Dialogfenster(QStringLiteral("mBrowseDialog"), owner) {
        setObjectName(QStringLiteral("mBrowseDialog"));
        setCaption(caption);
        auto* spalte = new QVBoxLayout(this);
        Prompt = new QLabel(ui::ZeilenFuerAnzeige(prompt), this);
        Prompt->setObjectName(QStringLiteral("Prompt"));
        Prompt->setTextFormat(Qt::PlainText);
        spalte->addWidget(Prompt);
        Ordnerbaum = new QTreeWidget(this);
        Ordnerbaum->setObjectName(QStringLiteral("Ordnerbaum"));
        Ordnerbaum->setHeaderHidden(true);
        Ordnerbaum->setMinimumSize(320, 260);
        spalte->addWidget(Ordnerbaum, 1);
        Status = new QLabel(QStringLiteral("Neue Einstellung:"), this);
        Status->setObjectName(QStringLiteral("Status"));
        Status->setTextFormat(Qt::PlainText);
        spalte->addWidget(Status);
        auto* knoepfe = new QHBoxLayout;
        if (mitNeu) {
            NeuerOrdner = knopf(QStringLiteral("NeuerOrdner"), QStringLiteral("Neuer Ordner"));
            knoepfe->addWidget(NeuerOrdner);
            NeuerOrdner->Click.verbinden([this] { NeuerOrdner_Click(); });
        }
        knoepfe->addStretch(1);
        OK = knopf(QStringLiteral("OK"), QStringLiteral("OK"));
        OK->setDefault(true);
        Abbrechen = knopf(QStringLiteral("Abbrechen"), QStringLiteral("Abbrechen"));
        knoepfe->addWidget(OK);
        knoepfe->addWidget(Abbrechen);
        spalte->addLayout(knoepfe);
        OK->Click.verbinden([this] {
            if (!gewaehlt().isEmpty()) accept();
        });
        Abbrechen->Click.verbinden([this] { reject(); });

        auto* wurzel = new QTreeWidgetItem(Ordnerbaum, QStringList{QStringLiteral("/")});
        wurzel->setData(0, kPfad, QStringLiteral("/"));
        // The arrow shows before anything has been read. Opening the entry raises itemExpanded,
        // and that calls laden.
        wurzel->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        connect(Ordnerbaum, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* e) { laden(e); });
        connect(Ordnerbaum, &QTreeWidget::currentItemChanged, this, [this] { Auswahl_Change(); });
        // Sets the starting state: no entry has been made current yet, so OK and NeuerOrdner are
        // disabled until one is.
        Auswahl_Change();
    }

    // Opens the tree down to the folder, as far as it exists.
    void oeffnen(const QString& ordner) {
        QTreeWidgetItem* e = Ordnerbaum->topLevelItem(0);
        // An empty folder stands for the home directory and a relative one counts from the working
        // directory. cleanPath removes ".", ".." and doubled slashes, so that the parts can be
        // compared with the entry names.
        const QString sauber = QDir::cleanPath(QDir(ordner.isEmpty() ? QDir::homePath() : ordner).absolutePath());
        // For "/srv/data/neu" with no entry neu, the loop passes srv and data, then stops with
        // data selected. The path "/" has no parts, so the root is selected.
        for (const QString& teil : sauber.split(u'/', Qt::SkipEmptyParts)) {
            // The children exist only after reading, so this comes before the search for the next
            // part.
            laden(e);
            QTreeWidgetItem* kind = nullptr;
            for (int i = 0; i < e->childCount() && !kind; ++i)
                if (e->child(i)->text(0) == teil) kind = e->child(i);
            if (!kind) break;
            e->setExpanded(true);
            e = kind;
        }
        laden(e);  // its sub-folders in view as well
        e->setExpanded(true);
        Ordnerbaum->setCurrentItem(e);
        Ordnerbaum->scrollToItem(e);
    }

    // The path as the file system uses it, or empty when no entry is current. PfadMitBackslash is
    // applied for display and never to this value.
    QString gewaehlt() const {
        const QTreeWidgetItem* e = Ordnerbaum->currentItem();
        return e ? e->data(0, kPfad).toString() : QString();
    }

    QLabel* Prompt;
    QTreeWidget* Ordnerbaum;
    QLabel* Status;
    QXXPButton* NeuerOrdner = nullptr;
    QXXPButton* OK;
    QXXPButton* Abbrechen;

private:
    QXXPButton* knopf(const QString& name, const QString& text) {
        auto* b = new QXXPButton(this);
        b->setObjectName(name);
        b->setCaption(text);
        b->setMinimumSize(96, 26);
        return b;
    }

    // The sub-folders of an entry, read once when it is first opened.
    void laden(QTreeWidgetItem* e) {
        // The mark makes repeated calls harmless: oeffnen calls this directly, and its setExpanded
        // can lead here again through itemExpanded.
        if (!e || e->data(0, kGeladen).toBool()) return;
        e->setData(0, kGeladen, true);
        const QFileInfoList ordner =
            QDir(e->data(0, kPfad).toString())
                .entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& o : ordner) {
            auto* kind = new QTreeWidgetItem(e, QStringList{o.fileName()});
            kind->setData(0, kPfad, o.absoluteFilePath());
            kind->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        }
        // Takes away the arrow the entry was given before its folder was read.
        if (ordner.isEmpty()) e->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

    void Auswahl_Change() {
        const QString pfad = gewaehlt();
        Status->setText(pfad.isEmpty() ? QStringLiteral("Neue Einstellung:")
                                       : QStringLiteral("Neue Einstellung: ") + PfadMitBackslash(pfad));
        OK->setEnabled(!pfad.isEmpty());
        if (NeuerOrdner) NeuerOrdner->setEnabled(!pfad.isEmpty());
    }

    void NeuerOrdner_Click() {
        QTreeWidgetItem* e = Ordnerbaum->currentItem();
        if (!e) return;
        const QString name = ui::InputBox(QStringLiteral("Name des neuen Ordners:"), QStringLiteral("Neuer Ordner"),
                                          QStringLiteral("Neuer Ordner"))
                                 .trimmed();
        // A blank answer ends the action with no folder and no message.
        if (name.isEmpty()) return;
        // One name inside the selected folder, never a path elsewhere.
        if (name.contains(u'/') || name == QStringLiteral(".") || name == QStringLiteral("..") ||
            name.contains(QChar(0))) {
            ui::MsgBox(QStringLiteral("Der Ordnername \"%1\" ist nicht zulässig.").arg(name), ui::vbExclamation,
                       Anwendungstitel);
            return;
        }
        const QString eltern = e->data(0, kPfad).toString();
        // mkdir also fails when the folder already exists. The tree is then left as it was.
        if (!QDir(eltern).mkdir(name)) {
            ui::MsgBox(QStringLiteral("Der Ordner \"%1\" kann in %2 nicht angelegt werden.")
                           .arg(name, PfadMitBackslash(eltern)),
                       ui::vbExclamation, Anwendungstitel);
            return;
        }
        // The old children go and the mark is cleared, otherwise laden would return at once and
        // the new folder would not appear. The entry e is the current one and stays, so the
        // selection does not point to a deleted entry.
        qDeleteAll(e->takeChildren());
        e->setData(0, kGeladen, false);
        e->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        laden(e);
        e->setExpanded(true);
        // Selecting the new entry raises currentItemChanged, which updates Status. A click on OK
        // then returns the new folder.
        for (int i = 0; i < e->childCount(); ++i)
            if (e->child(i)->text(0) == name) Ordnerbaum->setCurrentItem(e->child(i));
    }
};

class mBrowseDialogKlasse final : public mBrowseDialog {
public:
    // Returns true with the chosen folder in m_returnPath. After a cancel the result is false and
    // m_returnPath is empty, because it is cleared before the dialog opens.
    bool Show() override {
        m_returnPath.clear();
        Ordnerauswahl dlg(m_prompt, m_caption, m_mitNeu, m_owner);
        dlg.oeffnen(m_startDir);
        if (dlg.ZeigenModal() != QDialog::Accepted) return false;
        m_returnPath = dlg.gewaehlt();
        return !m_returnPath.isEmpty();
    }
};

}  // namespace

}  // namespace corvexa

TALDRIN_OBJEKTFABRIK(mBrowseDialog, corvexa::mBrowseDialogKlasse)
