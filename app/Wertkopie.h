#pragma once

#include <QPointer>
#include <QString>

#include "platform/dao/Dao.h"
#include <QMdiSubWindow>  // Fenster.h holds a pointer to one

#include "platform/ui/Fenster.h"

class QFont;
class QTableView;
class QVBoxLayout;
class Wertliste;

// The list of the values already stored in one field of the client
// database ("Feldinhalt kopieren"): the chosen one goes into the input field
// that had the focus. The value is handed to the field directly; the user's
// clipboard is never touched.
class F6Kopie : public ui::Dialogfenster {
    Q_OBJECT
public:
    explicit F6Kopie(QWidget* parent = nullptr);
    ~F6Kopie() override;

    // true: the chosen value replaces the field's content (the F6 list);
    // false: it goes in at the field's cursor, as typed. false when created.
    void SucheperClipboard(bool ein) { m_ersetzen = ein; }
    // The values, one per row, in the recordset's first field.
    void Daten(const dao::Recordset& werte);
    // The field the chosen value goes into; without one, the field that had
    // the focus when the list was loaded.
    void Zielfeld(QWidget* feld) { m_zielfeld = feld; }
    void Schrift(const QFont& schrift);

    // After the list has closed: whether a value was taken, which, and
    // whether the field took it.
    bool Gewaehlt = false;
    QString Wert;
    bool Eingesetzt = false;

    dao::Recordset Data1;
    QTableView* TDBGrid1 = nullptr;
    QVBoxLayout* VideoSoftElastic1 = nullptr;

    void Form_KeyDown(int& KeyCode, int Shift) override;
    void TDBGrid1_DblClick();
    // Enter takes the value of the current row, Escape closes without one.
    void TDBGrid1_KeyUp(int& KeyCode, int Shift);

protected:
    void Form_Load() override;
    void Form_Unload(bool& cancel) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void WertNehmen();

    Wertliste* m_liste = nullptr;
    QPointer<QWidget> m_zielfeld;
    bool m_ersetzen = false;
};

// The query of the values stored in a field of a table, for the list above:
// the values whose trimmed text is not empty, distinct and ordered by the
// field (memo fields: every such value, unordered). Table and field are
// looked up in the database and used bracketed with their stored spelling,
// never as given. Empty, with a German text in meldung, when the table or
// the field does not exist or the field is a yes/no or binary field.
QString WertlisteSql(const dao::Database& db, const QString& tabelle, const QString& feld,
                     QString* meldung = nullptr);

// F6 in a bound input field: offers the values stored in the field the
// control is bound to (its "DataField" property, or that of the control it
// belongs to) in the table that field of the recordset comes from, and puts
// the chosen one into the control in place of its content. True when a
// value went in; false when nothing was chosen or no list could be made
// (nothing is reported, the field stays as it was).
bool WertkopieAnbieten(QWidget* steuerelement, const dao::Recordset& datensatzgruppe, const dao::Database& db);
