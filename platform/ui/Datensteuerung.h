#pragma once

// The data control: holds one recordset and binds it to the controls of a
// window. Every move goes through Validate, where the window may cancel it
// or drop the edits; edited values are written before the move, and the
// new record is shown in the bound controls after it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <vector>

#include "platform/dao/Dao.h"
#include "platform/ui/Steuerelement.h"

namespace ui {

// The actions Validate reports; setting Action to vbDataActionCancel keeps
// the record where it is.
enum DatenAktion : int {
    vbDataActionCancel = 0,
    vbDataActionMoveFirst = 1,
    vbDataActionMovePrevious = 2,
    vbDataActionMoveNext = 3,
    vbDataActionMoveLast = 4,
    vbDataActionAddNew = 5,
    vbDataActionUpdate = 6,
    vbDataActionDelete = 7,
    vbDataActionFind = 8,
    vbDataActionBookmark = 9,
    vbDataActionClose = 10,
    vbDataActionUnload = 11,
};

// Response of the Error event: continue silently or show the message.
enum : int { vbDataErrContinue = 0, vbDataErrDisplay = 1 };

// Moving past the last or before the first record.
enum : int { vbEOFActionMoveLast = 0, vbEOFActionEOF = 1, vbEOFActionAddNew = 2 };
enum : int { vbBOFActionMoveFirst = 0, vbBOFActionBOF = 1 };

class Datensteuerung : public QObject {
    Q_OBJECT
public:
    explicit Datensteuerung(QObject* parent = nullptr);
    ~Datensteuerung() override;

    // The recordset; assigning one shows its first record.
    dao::Recordset Recordset() const { return m_rs; }
    void setRecordset(const dao::Recordset& rs);

    // For Refresh: the database, the table name or query and how to open it.
    dao::Database Database;
    QString RecordSource;
    int RecordsetType = dao::dbOpenDynaset;
    long Options = 0;
    bool ReadOnly = false;
    int EOFAction = vbEOFActionMoveLast;
    int BOFAction = vbBOFActionMoveFirst;
    QString Caption;

    // Opens RecordSource anew (the edits of the current record are dropped).
    void Refresh();
    // Writes the edited values of the bound controls into the current record
    // without any event.
    void UpdateRecord();
    // Shows the current record in the bound controls again (edits dropped).
    void UpdateControls();

    // Moves through Validate; false when cancelled or failed.
    bool MoveFirst() { return bewegen(vbDataActionMoveFirst); }
    bool MovePrevious() { return bewegen(vbDataActionMovePrevious); }
    bool MoveNext() { return bewegen(vbDataActionMoveNext); }
    bool MoveLast() { return bewegen(vbDataActionMoveLast); }
    // Several records forward (backward when negative), as a page step.
    bool Move(long zeilen);
    bool BookmarkSetzen(const dao::Lesezeichen& lz);
    bool AddNew();
    bool Delete();
    // Saves the edits of the current record (through Validate).
    bool Speichern();
    // Runs Validate for closing the window; false when the window cancelled.
    bool Schliessen(int aktion = vbDataActionUnload);

    // Binds a control to a field (empty: the control's DataField).
    void Binden(QWidget* steuerelement, const QString& feld = {});
    void Loesen(QWidget* steuerelement);
    int gebundeneAnzahl() const { return int(m_bindungen.size()); }
    // The focused bound control takes its typed text as its value (a save
    // or a move does this first); false when the control refused it.
    bool EingabeUebernehmen();
    // True when a bound control holds an edit.
    bool DatenGeaendert() const;

    // Validate(Action, Save): Save is -1 when a bound control was edited;
    // 0 drops the edits.
    Ereignis<int&, int&> Validate;
    Ereignis<> Reposition;
    // Error(DataErr, Response): a failure outside the window's own code.
    Ereignis<int, int&> Error;

signals:
    // A new recordset was assigned (lists bound to it read it anew).
    void recordsetGeaendert();
    // The current record changed.
    void positionGeaendert();

private:
    struct Bindung {
        QPointer<QWidget> steuerelement;
        QString feld;
    };
    bool bewegen(int aktion, long zeilen = 0, const dao::Lesezeichen& lz = {});
    bool schreiben(bool mitEreignis);
    void fehler(const dao::DaoError& e);
    QString feldVon(const Bindung& b) const;

    dao::Recordset m_rs;
    std::vector<Bindung> m_bindungen;
    bool m_neu = false;  // an AddNew is pending
};

// Reads and shows a value in any bound widget: controls of our own through
// Bindbar, and line edits, plain text edits, labels and check boxes.
vb::Variant GebundenerWert(const QWidget* steuerelement);
void GebundenenWertZeigen(QWidget* steuerelement, const vb::Variant& wert);
bool GebundenGeaendert(const QWidget* steuerelement);
void GebundenGeaendertSetzen(QWidget* steuerelement, bool geaendert);

}  // namespace ui
