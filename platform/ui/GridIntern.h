#pragma once

// The Qt side of the grid control: model, view, headings with the filter
// bar, row selectors, footer row and cell drawing.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <utility>

#include "platform/ui/Grid.h"

namespace ui {

class GridModell final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModell(TDBGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& wert, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    void neu() {
        beginResetModel();
        endResetModel();
    }
    // Rows added at the end; the source shows them from uebernehmen on.
    void zeilenEinfuegen(int von, int bis, const std::function<void()>& uebernehmen) {
        beginInsertRows({}, von, bis);
        uebernehmen();
        endInsertRows();
    }
    void zeilenGeaendert(int von, int bis) { emit dataChanged(index(von, 0), index(bis, columnCount() - 1)); }
    // Rows taken away; the source stops showing them in entfernen.
    void zeilenEntfernen(int von, int bis, const std::function<void()>& entfernen) {
        beginRemoveRows({}, von, bis);
        entfernen();
        endRemoveRows();
    }

private:
    TDBGrid* m_grid;
};

// The column headings with the filter bar below them.
class GridKopf final : public QHeaderView {
    Q_OBJECT
public:
    explicit GridKopf(TDBGrid* grid);
    QSize sizeHint() const override;
    int beschriftungshoehe() const;
    int filterhoehe() const;
    // Shows the editor in the filter cell of the column.
    void filterBearbeiten(int col);
    void filterBeenden();
    QLineEdit* filterEditor() const { return m_editor; }
    int filterSpalte() const { return m_filterSpalte; }
    void editorPlatzieren();

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TDBGrid* m_grid;
    QLineEdit* m_editor;
    int m_filterSpalte = -1;
    bool m_druckImFilter = false;
};

// The record selectors left of the rows.
class GridZeilenkopf final : public QHeaderView {
    Q_OBJECT
public:
    explicit GridZeilenkopf(TDBGrid* grid);

protected:
    void paintSection(QPainter* p, const QRect& rect, int logical) const override;
    bool viewportEvent(QEvent* e) override;

private:
    TDBGrid* m_grid;
};

class GridZelle final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridZelle(TDBGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& opt, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    // The text editor of the cell being edited (of a window's control
    // placed in the cell: its edit line); nullptr when none is open.
    QLineEdit* editor() const { return m_editor; }
    // The widget the view edits the cell with (a window's control sits in
    // a holder of its own).
    QWidget* editorWidget() const;
    bool editorOffen() const { return m_editor != nullptr || m_halter != nullptr; }
    // Takes what was typed into the window's control in the cell; false
    // (the control raised its range event, the cell stays in edit) when
    // the control refused it. True for the plain editor and no editor.
    bool editorAnnehmen() const;
    // Whether the control's typed text would be taken, without taking it.
    bool editorAnnehmbar() const;
    // Whether the last commit was refused; asking clears it.
    bool ablehnungAbholen() const { return std::exchange(m_abgelehnt, false); }
    // The cell button's rectangle inside a cell.
    static QRect knopfRechteck(const QRect& zelle);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void ergaenzen(QLineEdit* e, int col, const QString& getippt) const;
    TDBGrid* m_grid;
    mutable QPointer<QLineEdit> m_editor;
    mutable QPointer<QWidget> m_halter;      // holds a window's control while it edits a cell
    mutable QPointer<QWidget> m_fremd;       // that control
    mutable QPointer<QWidget> m_fremdEltern; // where it goes back to
    mutable QString m_getippt;               // the typed text before completion
    mutable bool m_abgelehnt = false;        // the last commit was refused
};

class GridAnsicht final : public QTableView {
    Q_OBJECT
public:
    // With haupt: the view of the fixed left split beside the main view,
    // on its model, selection and cell delegate.
    explicit GridAnsicht(TDBGrid* grid, GridAnsicht* haupt = nullptr);
    GridKopf* kopf() const { return m_kopf; }
    // The other view of a grid with two splits, nullptr without.
    GridAnsicht* partner() const;
    bool istLinks() const { return m_haupt != nullptr; }
    GridZeilenkopf* zeilenkopf() const { return m_zeilenkopf; }
    GridZelle* zelle() const { return m_zelle; }
    QWidget* ecke() const { return m_ecke; }
    // The view whose viewport holds the cell editor, nullptr for none.
    static GridAnsicht* von(QWidget* editor);
    // For the delegate: takes what the cell editor e of this view holds,
    // or ends its editing. Called on the owning view alone, as a delegate's
    // signal reaches both views of a split grid.
    void editorUebernehmen(QWidget* e) { commitData(e); }
    void editorBeenden(QWidget* e, QAbstractItemDelegate::EndEditHint h) { closeEditor(e, h); }
    // An editor is open in this view (no longer while the view closes it).
    bool bearbeitet() const { return state() == EditingState; }
    // Closes the cell editor, keeping or dropping what was typed; false
    // (the editor stays open) when what was typed was refused.
    bool editorSchliessen(bool uebernehmen);
    using QTableView::edit;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void currentChanged(const QModelIndex& aktuell, const QModelIndex& vorher) override;
    QModelIndex moveCursor(CursorAction aktion, Qt::KeyboardModifiers tasten) override;
    void focusInEvent(QFocusEvent* e) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    // The viewport's size: the columns fit it again.
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    TDBGrid* m_grid;
    GridKopf* m_kopf;
    GridZeilenkopf* m_zeilenkopf;
    GridZelle* m_zelle;
    QWidget* m_ecke = nullptr;
    GridAnsicht* m_haupt = nullptr;
};

// The footer row under the rows, aligned with the columns.
class GridFuss final : public QWidget {
    Q_OBJECT
public:
    explicit GridFuss(TDBGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TDBGrid* m_grid;
};

// Fills what the upper style leaves unset from the lower one.
void StilUeberlagern(Style& unten, const Style& oben);

// A cell's or heading's text with its line breaks as the drawing takes them.
QString anzeigezeilen(const QString& text);

}  // namespace ui
