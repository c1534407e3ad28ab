/*
 * Lets the user build an ORDER BY list by moving fields from the left list, List1[0], to the right
 * one, List1[1], where each line carries its direction. Einstellung has to run before the dialog
 * is shown: it fills both lists and keeps the text handed in. The buttons, Enter, Del and a double
 * click then edit the lists, and OK joins the right one into m_neu. ErweiterteSortierung chooses
 * between old and new text by m_abbruch alone.
 */
#include "framework/Sortierung.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

#include "core/Fensterposition.h"
#include "platform/dao/JetTypen.h"

namespace {

// The help texts are found by the index of the list, option or button in its array, so their order
// must match List1, Option1 and Command1.
const char* const HilfeListe[2] = {"Datenfeld für die Sortierung auswählen <ENTER>",
                                   "Momentane Sortierung, Zeile löschen<ENTF>"};
const char* const HilfeOption[2] = {"Aufsteigende Sortierung einstellen", "Absteigende Sortierung einstellen"};
const char* const HilfeKnopf[4] = {"Abbruch ohne Sortierung zu ändern", "Sortierung durchführen",
                                   "Aktuelle Sortierung löschen", "Gewähltes Datenfeld der Sortierung hinzufügen"};

// Selects the given row or, if it no longer exists, the last one. After removing row 2 of rows 0
// to 2, row 1 is chosen, so the user can go on adding or deleting without selecting anew.
void zeileWaehlen(QListWidget* l, int zeile) {
    if (l->count() == 0) return;
    l->setCurrentRow(std::min(zeile, l->count() - 1));
}

}  // namespace

Sortierung::Sortierung(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Sortierung"), parent) {
    setCaption(QStringLiteral("Erweiterte Sortierung"));
    auto* l = new QGridLayout(this);
    const char* const titel[2] = {"Vorhandene Datenfelder", "Aktuelle Sortierung"};
    for (int i = 0; i < 2; ++i) {
        List1[size_t(i)] = new QListWidget;
        l->addWidget(new QLabel(QString::fromUtf8(titel[i])), 0, i * 2);
        l->addWidget(List1[size_t(i)], 1, i * 2, 4, 1);
        List1[size_t(i)]->installEventFilter(this);
    }
    Option1[0] = new QRadioButton(QStringLiteral("Aufsteigend"));
    Option1[1] = new QRadioButton(QStringLiteral("Absteigend"));
    Option1[0]->setChecked(true);
    l->addWidget(Option1[0], 1, 1);
    l->addWidget(Option1[1], 2, 1);
    const char* const texte[4] = {"Abbruch", "&OK", "&Löschen", "&Hinzufügen"};
    for (int i = 0; i < 4; ++i) {
        Command1[size_t(i)] = new QPushButton(QString::fromUtf8(texte[i]));
        // An auto-default button in a Qt dialog reacts to Enter, which is needed here for adding
        // the chosen field.
        Command1[size_t(i)]->setAutoDefault(false);
        Command1[size_t(i)]->installEventFilter(this);
        connect(Command1[size_t(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    for (QRadioButton* o : Option1) o->installEventFilter(this);
    l->addWidget(Command1[3], 3, 1);
    auto* unten = new QHBoxLayout;
    for (int i : {2, 0, 1}) unten->addWidget(Command1[size_t(i)]);
    l->addLayout(unten, 5, 0, 1, 3);
    Statusband = new QLabel;
    l->addWidget(Statusband, 6, 0, 1, 3);
    connect(List1[0], &QListWidget::itemDoubleClicked, this, [this] { Command1_Click(3); });
}

Sortierung::~Sortierung() = default;

void Sortierung::Einstellung(const dao::Recordset& rs, const QFont& Schrift, const QString& Sortiertext) {
    setFont(Schrift);
    // Counts as cancelled until OK is pressed, so closing the window in any other way also returns
    // the text unchanged.
    m_abbruch = true;
    m_start = m_neu = Sortiertext;
    // If reading the fields fails, the list keeps those found so far and the order handed in is
    // still shown.
    try {
        const dao::Felder f = rs.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field feld = f(i);
            if (feld.Type() == dao::dbMemo || feld.Type() == dao::dbLongBinary) continue;
            // A computed column has no source table or field and cannot be written as
            // Table.[Field].
            if (feld.SourceTable().isEmpty() || feld.SourceField().isEmpty()) continue;
            List1[0]->addItem(feld.SourceTable() + QStringLiteral(".[") + feld.SourceField() + u']');
        }
    } catch (const vb::Fehler&) {
    }
    if (!Sortiertext.isEmpty()) {
        // "Kunden.[Ort] ASC, Kunden.[Name] DESC" becomes two lines on the right. The part up to
        // "]" identifies the field, which is then taken from the left list so that it cannot be
        // chosen twice. A part without "]" is shown but removes nothing.
        for (const QString& roh : Sortiertext.split(u',')) {
            const QString teil = roh.trimmed();
            List1[1]->addItem(teil);
            const qsizetype klammer = teil.indexOf(u']');
            if (klammer < 0) continue;
            const QString feld = teil.left(klammer + 1);
            for (int k = 0; k < List1[0]->count(); ++k)
                if (List1[0]->item(k)->text().compare(feld, Qt::CaseInsensitive) == 0) {
                    // takeItem gives up ownership, so the item must be deleted here. Leaving the
                    // loop at once avoids running on with shifted indexes.
                    delete List1[0]->takeItem(k);
                    break;
                }
        }
        zeileWaehlen(List1[1], 0);
    }
    zeileWaehlen(List1[0], 0);
}

QString Sortierung::ErweiterteSortierung() const { return (m_abbruch ? m_start : m_neu).trimmed(); }

void Sortierung::Command1_Click(int Index) {
    switch (Index) {
    case 0:
        m_abbruch = true;
        // Cancel closes with accept() too, so the dialog's result does not tell the two apart;
        // callers need SortAbbruch().
        accept();
        break;
    case 1: {
        QStringList zeilen;
        for (int i = 0; i < List1[1]->count(); ++i) zeilen << List1[1]->item(i)->text();
        // An empty list is a valid result and means no sorting, which differs from a cancel.
        m_neu = zeilen.isEmpty() ? QString() : zeilen.join(QStringLiteral(", ")) + u' ';
        m_abbruch = false;
        accept();
        break;
    }
    case 2:
        List1[1]->clear();
        break;
    case 3: {
        const int r = List1[0]->currentRow();
        // A list can have a current row that is not selected; only a visibly selected field is
        // added.
        if (r < 0 || !List1[0]->currentItem() || !List1[0]->currentItem()->isSelected()) return;
        const QString feld = List1[0]->item(r)->text();
        List1[1]->addItem(feld + (Option1[0]->isChecked() ? QStringLiteral(" ASC") : QStringLiteral(" DESC")));
        delete List1[0]->takeItem(r);
        zeileWaehlen(List1[0], r);
        break;
    }
    default:
        break;
    }
}

void Sortierung::ZeileLoeschen() {
    const int r = List1[1]->currentRow();
    // Without a current line, as in an empty list, Del does nothing.
    if (r < 0) return;
    delete List1[1]->takeItem(r);
    zeileWaehlen(List1[1], r);
}

void Sortierung::Form_Load() { FensterpositionVerwalten(this, false, false, 60); }

void Sortierung::Form_Unload(bool&) { FensterpositionVerwalten(this, true, false, 60); }

// Shows the help text for whatever gets the focus and handles the lists' keys. Handled keys return
// true so that the list does not process them as well; everything else goes on to the base class.
bool Sortierung::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        for (int i = 0; i < 2; ++i) {
            if (o == List1[size_t(i)]) Statusband->setText(QString::fromUtf8(HilfeListe[i]));
            if (o == Option1[size_t(i)]) Statusband->setText(QString::fromUtf8(HilfeOption[i]));
        }
        for (int i = 0; i < 4; ++i)
            if (o == Command1[size_t(i)]) Statusband->setText(QString::fromUtf8(HilfeKnopf[i]));
    } else if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Key_Return is the main key and Key_Enter the one on the number pad.
        if (o == List1[0] && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            Command1_Click(3);
            return true;
        }
        if (o == List1[1] && key == Qt::Key_Delete) {
            ZeileLoeschen();
            return true;
        }
    }
    return ui::Dialogfenster::eventFilter(o, e);
}
