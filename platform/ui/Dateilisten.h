#pragma once

// The drive, folder and file lists of the import and data-folder windows.
// "Drives" are the mounted file systems; paths are Linux paths without a
// trailing "/" (the root is "/").

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/ui/Steuerelement.h"

namespace ui {

// The mounted file systems, each shown by name and root.
class Laufwerksliste : public QComboBox {
    Q_OBJECT
public:
    explicit Laufwerksliste(QWidget* parent = nullptr);

    // The chosen file system's root ("/", "/media/stick"); setting a path
    // chooses the file system holding it.
    QString Drive() const;
    void setDrive(const QString& pfad);
    int ListCount() const { return count(); }
    QString List(int index) const { return itemText(index); }
    QString Wurzel(int index) const;
    int ListIndex() const { return currentIndex(); }
    void setListIndex(int index) { setCurrentIndex(index); }
    // Reads the mounted file systems anew, keeping the choice when it stays.
    void Refresh();

    // Change: the user or code chose another file system.
    Ereignis<> Change;

private:
    std::vector<QString> m_wurzeln;
    bool m_fuellen = false;
};

// A folder and the way to it: its ancestors from the root, then its
// subfolders. A double click or Enter on an entry makes it the folder.
class Ordnerliste : public QListWidget {
    Q_OBJECT
public:
    explicit Ordnerliste(QWidget* parent = nullptr);

    QString Path() const { return m_pfad; }
    // A folder that does not exist (any more) gives its nearest existing
    // ancestor. Change fires when the folder changes.
    void setPath(const QString& pfad);
    int ListCount() const { return count(); }
    // The full path of an entry.
    QString List(int index) const;
    int ListIndex() const { return currentRow(); }
    void setListIndex(int index) { setCurrentRow(index); }
    // Reads the folder anew; a folder removed meanwhile gives way to its
    // nearest existing ancestor.
    void Refresh();

    Ereignis<> Change;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void oeffnen(int index);
    void fuellen();
    QString m_pfad = QStringLiteral("/");
    QStringList m_eintraege;
};

// The files of a folder that pass a pattern list ("*.TXT;*.STA"), compared
// without regard to case.
class Dateiliste : public QListWidget {
    Q_OBJECT
public:
    explicit Dateiliste(QWidget* parent = nullptr);

    QString Path() const { return m_pfad; }
    void setPath(const QString& pfad);
    QString Pattern() const { return m_muster; }
    void setPattern(const QString& muster);
    // The chosen file's name, "" when none; setting a listed name chooses it.
    QString FileName() const;
    void setFileName(const QString& name);
    int ListCount() const { return count(); }
    QString List(int index) const;
    int ListIndex() const { return currentRow(); }
    // Choosing from code fires Click, as the list control of old did.
    void setListIndex(int index);
    void Refresh();

    // Click: a file was chosen (by mouse, key or code); DblClick: opened.
    Ereignis<> Click;
    Ereignis<> DblClick;
    Ereignis<> PathChange;
    Ereignis<> PatternChange;

private:
    QString m_pfad = QStringLiteral("/");
    QString m_muster = QStringLiteral("*.*");
    bool m_vonCode = false;
};

// A path without a trailing "/", with "\" read as "/" (stored settings may
// come from Windows).
QString OrdnerpfadNormal(const QString& pfad);

}  // namespace ui
