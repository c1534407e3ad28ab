#pragma once

// The list controls on the grid: a list (TDBList), and what the combo and
// the grid's drop-down share with it - a row source that is a data
// control's recordset or an in-memory table, the list field shown as the
// text and the bound column whose value is the control's value.

#include <QPointer>

#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Steuerelement.h"

namespace ui {

// A column by DataField, else Caption (without regard to case), else by
// its index written as a number; -1 when there is none.
int SpaltenIndex(const TDBGrid& liste, const QString& name);
// The first row (from start on) whose cell text in the column equals the
// text, or begins with it, without regard to case, umlauts included; -1
// when none. Raw values are compared as their plain text.
long ZeileSuchen(TDBGrid& liste, int spalte, const QString& text, bool anfang, bool roh, long start = 0);
// The key type-ahead compares by: without regard to case, umlauts
// included, and "ss" for "ß", as people type it.
QString Suchschluessel(const QString& text);
// How many characters of a text its first characters up to the typed
// prefix take (the shortest start whose key begins with the prefix's
// key); -1 when the text does not begin with the prefix.
int PraefixLaenge(const QString& text, const QString& praefix);
// A cell's value as plain text (Null and Empty as "").
QString ZellwertText(TDBGrid& liste, long zeile, int spalte);

// What the list, the combo's list and the drop-down have in common.
class Listenbasis : public TDBGrid {
    Q_OBJECT
public:
    explicit Listenbasis(QWidget* parent = nullptr);

    // The rows: the recordset of a data control (read anew whenever it gets
    // a new one; the list never moves the data control), or a table.
    void setRowSource(Datensteuerung* daten);
    Datensteuerung* RowSource() const { return m_zeilenquelle; }

    QString ListField() const { return m_listField; }
    void setListField(const QString& feld) { m_listField = feld; }
    // Empty: the list field.
    QString BoundColumn() const { return m_boundColumn.isEmpty() ? m_listField : m_boundColumn; }
    void setBoundColumn(const QString& feld) { m_boundColumn = feld; }
    int listSpalte() const;
    int boundSpalte() const;

    // Column selection; with column moving it makes the design mode.
    bool AllowColSelect() const { return m_allowColSelect; }
    void setAllowColSelect(bool ja);

    // The list field's text and the bound column's value of a row.
    QString listText(long zeile);
    QString boundText(long zeile);

private:
    QPointer<Datensteuerung> m_zeilenquelle;
    QObject* m_quellverbindung = nullptr;
    QString m_listField, m_boundColumn;
    bool m_allowColSelect = false;
};

// The list: rows to choose from, the chosen row's bound value as the
// control's value (bindable to a field), type-ahead by the list field, and
// with MultiSelect the Space key marking rows.
class TDBList : public Listenbasis, public Bindbar {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
public:
    explicit TDBList(QWidget* parent = nullptr);
    QString Klassenname() const override { return QStringLiteral("TDBList"); }

    QString dataField() const { return m_dataField; }
    void setDataField(const QString& f) { m_dataField = f; }
    QString tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }

    // The bound value of the chosen row; setting it chooses the row that
    // has it (none chosen when no row has it).
    QString BoundText();
    void setBoundText(const QString& wert);
    // The list field of the chosen row; setting it chooses the first row
    // that shows it.
    QString Text();
    void setText(const QString& text);
    bool gewaehlt() const { return m_gewaehlt; }
    // Letters typed jump to the first row whose list field begins with them.
    bool MatchEntry() const { return m_matchEntry; }
    void setMatchEntry(bool ja) { m_matchEntry = ja; }

    vb::Variant gebundenerWert() const override;
    void gebundenenWertZeigen(const vb::Variant& wert) override;
    bool DataChanged() const override { return m_geaendert; }
    void setDataChanged(bool g) override { m_geaendert = g; }

signals:
    // The user chose another row.
    void ItemChange();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void zeileGewechselt();
    // Chooses row z from code (none when z < 0), without a change event.
    void zeileWaehlen(long z);
    QString m_dataField, m_tag;
    QString m_boundWert;
    bool m_gewaehlt = false;
    bool m_geaendert = false;
    bool m_matchEntry = true;
    bool m_vonCode = false;
    QString m_gesucht;
    qint64 m_letzteTaste = 0;
};

}  // namespace ui
