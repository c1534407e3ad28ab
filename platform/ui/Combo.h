#pragma once

#include <QFrame>
#include <QHash>
#include <QSet>

#include "platform/ui/Liste.h"

class QLineEdit;
class QToolButton;

namespace ui {

class TDBCombo;

// The open list of a combo.
class ComboListe : public Listenbasis {
    Q_OBJECT
public:
    explicit ComboListe(TDBCombo* combo);
    QString Klassenname() const override { return QStringLiteral("TDBCombo"); }
    TDBCombo* combo() const { return m_combo; }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void hideEvent(QHideEvent* e) override;

private:
    TDBCombo* m_combo;
};

// The combo: a text portion with a multi-column list that opens below it.
// The list field's text shows in the text portion, the bound column's value
// is the combo's value (bindable to a field). Typing completes the text to
// the first entry that begins with it; with LimitToList a text that no
// entry has raises NotInList when the combo is left.
class TDBCombo : public QFrame, public Bindbar {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ dataField WRITE setDataField)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(int SelStart READ SelStart WRITE setSelStart)
    Q_PROPERTY(int SelLength READ SelLength WRITE setSelLength)
public:
    explicit TDBCombo(QWidget* parent = nullptr);
    ~TDBCombo() override;

    QString dataField() const { return m_dataField; }
    void setDataField(const QString& f) { m_dataField = f; }
    QString tag() const { return m_tag; }
    void setTag(const QString& t) { m_tag = t; }

    ComboListe* liste() const { return m_liste; }
    QLineEdit* zeile() const { return m_zeile; }

    // --- the rows and columns (those of the list)
    void setRowSource(Datensteuerung* daten);
    Datensteuerung* RowSource() const { return m_liste->RowSource(); }
    void setArray(TabellenArray* array) { m_liste->setArray(array); }
    GridColumns& Columns() { return m_liste->Columns(); }
    Column& Columns(int index) { return m_liste->Columns(index); }
    Column& Columns(const QString& name) { return m_liste->Columns(name); }
    GridStyles& Styles() { return m_liste->Styles(); }
    GridLayouts& Layouts() { return m_liste->Layouts(); }
    QString LayoutFileName() const { return m_liste->LayoutFileName(); }
    void setLayoutFileName(const QString& v) { m_liste->setLayoutFileName(v); }
    QString LayoutName() const { return m_liste->LayoutName(); }
    void setLayoutName(const QString& v) { m_liste->setLayoutName(v); }
    bool LoadLayout() { return m_liste->LoadLayout(); }
    void HoldFields() { m_liste->HoldFields(); }
    void ReBind() { m_liste->ReBind(); }
    void PostMsg(int code) { m_liste->PostMsg(code); }
    bool AlternatingRowStyle() const { return m_liste->AlternatingRowStyle(); }
    void setAlternatingRowStyle(bool v) { m_liste->setAlternatingRowStyle(v); }
    bool AllowColSelect() const { return m_liste->AllowColSelect(); }
    void setAllowColSelect(bool v) { m_liste->setAllowColSelect(v); }
    bool AllowColMove() const { return m_liste->AllowColMove(); }
    void setAllowColMove(bool v) { m_liste->setAllowColMove(v); }
    bool AllowRowSizing() const { return m_liste->AllowRowSizing(); }
    void setAllowRowSizing(bool v) { m_liste->setAllowRowSizing(v); }
    bool ColumnHeaders() const { return m_liste->ColumnHeaders(); }
    void setColumnHeaders(bool v) { m_liste->setColumnHeaders(v); }

    QString ListField() const { return m_liste->ListField(); }
    void setListField(const QString& feld);
    QString BoundColumn() const { return m_liste->BoundColumn(); }
    void setBoundColumn(const QString& feld);

    // --- value and text
    // The chosen entry's bound value ("" when none is chosen); setting it
    // chooses the entry that has it and shows its text.
    QString BoundText() const { return m_gewaehlt ? m_boundWert : QString(); }
    void setBoundText(const QString& wert);
    QString Text() const;
    // Shows the text and chooses the entry whose list field shows it; a
    // text that is no entry leaves the chosen entry as it is.
    void setText(const QString& text);
    bool gewaehlt() const { return m_gewaehlt; }
    // The chosen entry's row; setting it chooses that entry.
    GridLesezeichen Bookmark();
    void setBookmark(const GridLesezeichen& lz);
    // Most characters the user can type or paste into the text portion
    // (0: no limit); an entry chosen from the list shows whole.
    int MaxLength() const { return m_maxLaenge; }
    void setMaxLength(int laenge) { m_maxLaenge = std::max(0, laenge); }
    bool LimitToList() const { return m_nurListe; }
    void setLimitToList(bool ja) { m_nurListe = ja; }
    // Typing completes to the first entry that begins with the typed text.
    bool MatchEntry() const { return m_ergaenzen; }
    void setMatchEntry(bool ja) { m_ergaenzen = ja; }
    int SelStart() const;
    void setSelStart(int pos);
    int SelLength() const;
    void setSelLength(int laenge);

    // --- the open list
    void OpenCombo();
    void CloseCombo();
    bool IsOpen() const;
    // Width of the open list in twips (0: the combo's width), and how many
    // rows it shows.
    double ListWidth() const { return m_listenbreite; }
    void setListWidth(double twips) { m_listenbreite = twips; }
    int MaxDropDownItems() const { return m_zeilen; }
    void setMaxDropDownItems(int zeilen) { m_zeilen = std::max(0, zeilen); }
    // Height of the text portion in twips.
    double EditHeight() const;
    void setEditHeight(double twips);
    QColor EditBackColor() const;
    void setEditBackColor(const QColor& farbe);
    // Redraws the text portion and the list from the data.
    void Refresh();

    vb::Variant gebundenerWert() const override;
    void gebundenenWertZeigen(const vb::Variant& wert) override;
    bool DataChanged() const override { return m_geaendert; }
    void setDataChanged(bool g) override { m_geaendert = g; }
    bool eingabeUebernehmen() override { return !m_geaendert || eintragPruefen(); }

    // For the list: the user picked a row.
    void zeileGewaehlt(long zeile, bool schliessen);
    void listeGeschlossen();

signals:
    void ItemChange();
    // The list closed.
    void Close();
    // The typed text is no entry (LimitToList): the handler may add it and
    // set Retry to look again.
    void NotInList(QString& NewEntry, int& Retry);
    void Change();
    void KeyDown(int& KeyCode, int Shift);
    void KeyPress(int& KeyAscii);
    void KeyUp(int& KeyCode, int Shift);
    void GotFocus();
    void LostFocus();
    // Of the list.
    void HeadClick(int ColIndex);
    void ColMove(int Position, int& Cancel);
    void ColResize(int ColIndex, int& Cancel);
    void RowResize(int& Cancel);
    void PostEvent(int MsgId);
    void MouseUp(int Button, int Shift, double X, double Y);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void changeEvent(QEvent* e) override;

private:
    void getippt(const QString& text);
    bool tasteDruecken(QKeyEvent* e);
    void waehlen(long zeile, bool vomBenutzer);
    void nichtGewaehlt(bool vomBenutzer);
    bool eintragPruefen();
    void textZeigen(const QString& text);
    long gebundeneZeile(const QString& wert);

    QString m_dataField, m_tag;
    ComboListe* m_liste;
    QLineEdit* m_zeile;
    QToolButton* m_knopf;
    QString m_boundWert;
    QString m_praefix;       // what the user typed of the text shown
    QString m_anzeigeLinks;  // the text shown for it
    bool m_gewaehlt = false;
    bool m_geaendert = false;
    bool m_nurListe = false;
    bool m_ergaenzen = true;
    bool m_intern = false;
    bool m_fokus = false;
    double m_listenbreite = 0;
    int m_zeilen = 8;
    int m_maxLaenge = 0;
    // Rows by bound value of a long list, so that a record move does not scan
    // it; a hit is checked against the row, a miss scans as before.
    QHash<QString, long> m_wertZeilen;
    QSet<QString> m_wertFehlt;  // values this list state does not hold
    const GridQuelle* m_wertQuelle = nullptr;
    long m_wertZeilenzahl = -1;
    int m_wertSpalte = -1;
    bool m_wertGebaut = false;
};

}  // namespace ui
