/*
 * Fills a combo with the rows of Filtervorlagen for one table key, clears its choice and handles
 * its Enter, Delete and Down keys. The recordset goes into the data control, which then serves as
 * the combo's row source. A vb::Fehler raised on the way ends the filling without a message.
 */
#include "framework/Suchvorlagenauswahl.h"

#include <algorithm>

#include "core/Optionen.h"
#include "framework/Fensterhilfen.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Fehler.h"

const QString KeineSuchvorlage = QStringLiteral("Keine Suchanfrage ausgewählt");

void SuchvorlagenEinlesen(ui::TDBCombo& combo, ui::Datensteuerung& daten, dao::Database db, const QString& tabelle) {
    try {
        // Quotes in the key are doubled so that the SQL literal stays closed: O'Neil becomes
        // 'O''Neil'.
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT * FROM Filtervorlagen WHERE Tabelle = '") +
                                                 QString(tabelle).replace(u'\'', QStringLiteral("''")) + u'\'',
                                             dao::dbOpenDynaset, dao::dbReadOnly);
        // A dynaset's RecordCount covers just the rows visited so far, so the rows are loaded
        // before the count is taken below.
        RecordsetVollLaden(rs);
        daten.Database = db;
        daten.setRecordset(rs);
        combo.setRowSource(&daten);
        combo.ReBind();
        for (const char* s : {"Nummer", "Tabelle"})
            if (ui::Column* c = combo.Columns().Item(QString::fromUtf8(s))) c->setVisible(false);
        const int n = int(rs.RecordCount());
        const int hoechstens = Optionen().MaximalZeilenSuchlisten;
        // With 40 searches and an option of 15 the list drops 15 rows; an option of 0 or less sets
        // no limit.
        combo.setMaxDropDownItems(hoechstens > 0 ? std::min(n, hoechstens) : n);
    } catch (const vb::Fehler&) {
    }
}

void SuchvorlageAbwaehlen(ui::TDBCombo& combo) {
    combo.setBoundText(QString());
    combo.setText(KeineSuchvorlage);
}

bool SuchvorlagenTaste(ui::TDBCombo& combo, int& KeyCode) {
    switch (KeyCode) {
    case ui::vbKeyReturn:
        if (!combo.IsOpen()) KeyCode = TabulatorSenden();
        return false;
    case ui::vbKeyDelete:
        SuchvorlageAbwaehlen(combo);
        if (combo.IsOpen()) combo.CloseCombo();
        return true;
    case ui::vbKeyDown:
        if (!combo.IsOpen() && combo.BoundText().isEmpty()) {
            combo.OpenCombo();
            KeyCode = 0;
        }
        return false;
    default: return false;
    }
}
