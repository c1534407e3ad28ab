/*
 * Collects helpers that many windows call and the hooks through which they reach windows defined
 * elsewhere. The hooks are global function objects that start out empty, and the two openers at
 * the end test theirs before calling it, so a command without an installed window does nothing.
 * The other helpers work directly on the form, recordset or control they are given and keep no
 * state between calls.
 */
#include "framework/Fensterhilfen.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>

#include "core/Benutzerrechte.h"
#include "core/Optionen.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Navigator.h"

// Calling an empty std::function throws std::bad_function_call, so code that uses one of these
// hooks must test it first.
std::function<void()> DatenordnerDialogZeigen;
std::function<void(const QString&, int16_t)> KontoblattZeigen;
std::function<void(int32_t)> BuchungsmaskeZeigen;
std::function<void(dao::Recordset&, QWidget*, const QFont&)> BuchungsbelegDruckenAufrufen;
std::function<void(ui::TDBGrid*, const QString&, bool, dao::Recordset&, const QFont&, ui::TDBGrid*)> DateiExportZeigen;
std::function<void(const QFont&, dao::Recordset&, const QString&, int16_t, const std::vector<dao::Lesezeichen>&, bool, bool,
                   dao::Recordset*)>
    EmailVersandZeigen;

void SchriftAnpassen(QWidget* Formular) {
    if (!Formular) return;
    const QFont& programm = Optionen().ProgrammSchrift;
    const QString name = programm.family();
    const qreal groesse = programm.pointSizeF();
    for (QWidget* w : Formular->findChildren<QWidget*>()) {
        // Windows owned by the form keep their own font, but the search is recursive and still
        // reaches the controls inside them.
        if (w->isWindow()) continue;
        QFont f = w->font();
        if (!name.isEmpty()) f.setFamily(name);
        // Qt reports -1 for a font sized in pixels; the control then keeps its size and takes only
        // the family.
        if (groesse > 0) f.setPointSizeF(groesse);
        w->setFont(f);
    }
}

void RecordsetVollLaden(dao::Recordset& Datensatzgruppe) {
    try {
        if (!Datensatzgruppe.istOffen() || Datensatzgruppe.RecordCount() <= 0) return;
        // The caller's position is lost: afterwards the recordset stands on its first record. Code
        // that needs the old row has to remember it beforehand.
        Datensatzgruppe.MoveLast();
        Datensatzgruppe.MoveFirst();
    } catch (const vb::Fehler&) {
        // A recordset that cannot move stays where it is.
    }
}

int16_t TabulatorSenden() {
    ui::FokusWeiter(QApplication::focusWidget());
    return 0;
}

bool NavigationstastenText(int teil, QString& text) {
    switch (teil) {
    case 0: text.clear(); return true;
    case 1: text = QStringLiteral("Aktueller Modus"); return true;
    case 3: text = QStringLiteral("Erster Datensatz"); return true;
    case 4: text = QStringLiteral("Letzter Datensatz"); return true;
    case 5: text = QStringLiteral("Vorherige Seite"); return true;
    case 6: text = QStringLiteral("Nächste Seite"); return true;
    case 7: text = QStringLiteral("Vorheriger Datensatz"); return true;
    case 8: text = QStringLiteral("Nächster Datensatz"); return true;
    case 16: text = QStringLiteral("Lesezeichen setzen"); return true;
    case 17: text = QStringLiteral("Lesezeichen löschen"); return true;
    case 18: text = QStringLiteral("zu einem Lesezeichen springen"); return true;
    // False leaves text untouched, unlike part 0, which returns true with an empty text. The
    // caller below therefore clears the tip over part 0 but keeps the old one over an unknown
    // part.
    default: return false;
    }
}

void NavigationstastenTexte(ui::Navigator* Datensteuerung, double X, double Y) {
    if (!Datensteuerung) return;
    QString text;
    if (NavigationstastenText(Datensteuerung->TeilBei(X, Y), text)) Datensteuerung->setToolTipText(text);
}

const QStringList& Diagrammtypen() {
    // The position in this list is the index in the combo box, so inserting or reordering entries
    // shifts the meaning of a selected index.
    static const QStringList typen = {
        QStringLiteral("3D Bar"),          QStringLiteral("2D Bar"),          QStringLiteral("3D Line"),
        QStringLiteral("2D Line"),         QStringLiteral("3D Area"),         QStringLiteral("2D Area"),
        QStringLiteral("3D Step"),         QStringLiteral("2D Step"),         QStringLiteral("3D Combination"),
        QStringLiteral("2D Combination"),  QStringLiteral("3D Horizontal Bar"), QStringLiteral("2D Horizontal Bar"),
        QStringLiteral("3D Clustered Bar"), QStringLiteral("3D Pie"),         QStringLiteral("2D Pie"),
        QStringLiteral("2D Doughnut"),     QStringLiteral("2D XY"),           QStringLiteral("2D Polar"),
        QStringLiteral("2D Radar"),        QStringLiteral("2D Bubble"),       QStringLiteral("2D Hi-Lo"),
        QStringLiteral("2D Gantt"),        QStringLiteral("3D Gantt"),        QStringLiteral("3D Surface"),
        QStringLiteral("2D Contour"),      QStringLiteral("3D Scatter"),      QStringLiteral("3D XYZ"),
    };
    return typen;
}

void DiagrammtypenFuellen(QComboBox* Auswahl) {
    if (!Auswahl) return;
    Auswahl->addItems(Diagrammtypen());
    // Selects the first entry of the whole box. That is 3D Bar only if the box was empty before,
    // because the entries are appended.
    Auswahl->setCurrentIndex(0);
}

void DatenlaufwerkDialog() {
    if (DatenordnerDialogZeigen) DatenordnerDialogZeigen();
}

void KontoblattOeffnen(const QString& KontoNr, int16_t Art) {
    // The right is checked before the account number, so the check runs even when the number is
    // empty and nothing would open.
    if (!BenutzerrechtPruefen(11)) return;
    if (KontoNr.isEmpty()) return;
    if (KontoblattZeigen) KontoblattZeigen(KontoNr, Art);
}
