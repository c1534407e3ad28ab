/*
 * Builds the two-page designer dialog and moves values between its widgets and a
 * TabellenDesignerDaten, which holds the editing state. Daten must supply the control before
 * Form_Load, which reads it, fills the general page and then the column list. Edits on the column
 * page go into the selected row of Spaltentabelle at once, while the general page is collected
 * when the save button is pressed. The flag m_laedt is set while widgets are filled, so that their
 * signals do not count as edits.
 */
#include "framework/TabellenDesignerFenster.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/Hilfsfunktionen.h"

using TE = Tabelleneinstellung;

namespace {
// Swatch index -> general setting; the column swatches 10..13 are none.
TE swatchEinstellung(int i, bool& allgemein) {
    // Even indexes are backgrounds and odd ones the text colours that go with them. The BackColor
    // entries at 10 to 13 just fill the gaps: callers must test allgemein before they use the
    // result, or a column colour would overwrite the background of the whole control.
    static const TE tabelle[16] = {TE::BackColor,     TE::ForeColor,     TE::HighlightBack, TE::HighlightFore,
                                   TE::EvenBack,      TE::EvenFore,      TE::OddBack,       TE::OddFore,
                                   TE::FilterBarBack, TE::FilterBarFore, TE::BackColor,     TE::BackColor,
                                   TE::BackColor,     TE::BackColor,     TE::FooterBack,    TE::FooterFore};
    allgemein = i < 10 || i > 13;
    return tabelle[i];
}
const char* const kSwatchText[16] = {"Allgemein",   "Allgemein",   "Auswahlzeile", "Auswahlzeile",
                                     "Zebramuster", "Zebramuster", "Normale Zeilen", "Normale Zeilen",
                                     "Suchzeile",   "Suchzeile",   "Datenzeile",   "Datenzeile",
                                     "Spaltentitel", "Spaltentitel", "Fusszeile",  "Fusszeile"};
}  // namespace

TabellenDesigner::TabellenDesigner(QWidget* parent) : ui::Dialogfenster(QStringLiteral("TabellenDesigner"), parent) {
    setCaption(QStringLiteral("Tabellen-Designer"));
    KeyPreview = true;
    auto* haupt = new QVBoxLayout(this);
    TabOne1 = new QTabWidget(this);
    haupt->addWidget(TabOne1);
    // The input widgets are created without a parent. The layouts they join further down hand them
    // to their page, which then owns and deletes them, so a widget added here also has to be
    // placed in a layout.
    for (auto& t : TDBText1) t = new QLineEdit;
    TDBNumber1 = new QSpinBox;
    TDBNumber1->setRange(0, 9);
    const char* checks[10] = {"Zeilenhöhe änderbar", "Auswahlspalte anzeigen", "Spaltenbreite änderbar", "Fett", "Kursiv",
                              "Spalte sichtbar", "Spalteninhalt zusammenfassen mit Folgezeilen",
                              "Proportionale Spaltenbreiten", "Rechte Spalte verbreitern", "Fusszeile anzeigen"};
    // The index decides where a box belongs: 2 to 6 describe the selected column, while 0, 1 and 7
    // to 9 describe the whole control. The handlers and the load and save code rely on this
    // numbering.
    for (int i = 0; i < 10; ++i) {
        Mh3dCheck1[i] = new QCheckBox(QString::fromUtf8(checks[i]));
        connect(Mh3dCheck1[i], &QCheckBox::toggled, this, [this, i] { Mh3dCheck1_Click(i); });
    }
    for (int i = 0; i < 5; ++i) {
        Combo1[i] = new QComboBox;
        if (i < 2) Combo1[i]->addItems({QStringLiteral("Oben"), QStringLiteral("Unten"), QStringLiteral("Zentriert")});
        else if (i < 4)
            Combo1[i]->addItems({QStringLiteral("Links"), QStringLiteral("Rechts"), QStringLiteral("Zentriert"),
                                 QStringLiteral("Datenabhängig")});
        // QComboBox::activated comes from a user's choice and not from setCurrentIndex, unlike
        // QCheckBox::toggled, which setChecked also emits.
        connect(Combo1[i], &QComboBox::activated, this, [this, i] { Combo1_Click(i); });
    }
    for (int i = 0; i < 16; ++i) {
        Farbe[i] = new QPushButton(QString::fromUtf8(kSwatchText[i]));
        connect(Farbe[i], &QPushButton::clicked, this, [this, i] { Farbe_Click(i); });
    }
    // Field 0, the title line, has no handler because its text is read when saving.
    for (int i = 1; i <= 2; ++i)
        connect(TDBText1[i], &QLineEdit::textEdited, this, [this, i] { TDBText1_Change(i); });

    auto* allgemein = new QWidget;
    auto* fa = new QFormLayout(allgemein);
    fa->addRow(QStringLiteral("Titelzeile"), TDBText1[0]);
    fa->addRow(QStringLiteral("Anzahl Spaltentitelzeilen"), TDBNumber1);
    for (int i : {0, 1, 7, 8, 9}) fa->addRow(Mh3dCheck1[i]);
    fa->addRow(QStringLiteral("Vertikale Ausrichtung Daten"), Combo1[0]);
    fa->addRow(QStringLiteral("Vertikale Ausrichtung Spaltentitel"), Combo1[1]);
    fa->addRow(QStringLiteral("Optisches Erscheinungsbild"), Combo1[4]);
    auto* farben = new QGroupBox(QStringLiteral("Farben Hintergrund / Farben Text"));
    auto* fg = new QGridLayout(farben);
    int zeile = 0;
    // Each pass places a background swatch and its text swatch side by side, for example 14 and 15
    // for the footer. Swatches 10 to 13 go on the column page instead.
    for (int i : {0, 2, 4, 6, 8, 14}) {
        fg->addWidget(Farbe[i], zeile, 0);
        fg->addWidget(Farbe[i + 1], zeile++, 1);
    }
    fa->addRow(farben);
    TabOne1->addTab(allgemein, QStringLiteral("Allgemeines"));

    auto* spalten = new QWidget;
    auto* hs = new QHBoxLayout(spalten);
    TDBList1 = new QListWidget;
    connect(TDBList1, &QListWidget::currentRowChanged, this, [this] { TDBList1_RowChange(); });
    hs->addWidget(TDBList1);
    auto* fs = new QFormLayout;
    fs->addRow(QStringLiteral("Spaltentitel"), TDBText1[1]);
    fs->addRow(QStringLiteral("Formatierung"), TDBText1[2]);
    fs->addRow(Mh3dCheck1[2]);
    fs->addRow(QStringLiteral("Horizontale Ausrichtung Daten"), Combo1[2]);
    fs->addRow(QStringLiteral("Horizontale Ausrichtung Spaltentitel"), Combo1[3]);
    for (int i : {3, 4, 5, 6}) fs->addRow(Mh3dCheck1[i]);
    auto* sf = new QGridLayout;
    sf->addWidget(Farbe[10], 0, 0);
    sf->addWidget(Farbe[11], 0, 1);
    sf->addWidget(Farbe[12], 1, 0);
    sf->addWidget(Farbe[13], 1, 1);
    fs->addRow(sf);
    hs->addLayout(fs);
    TabOne1->addTab(spalten, QStringLiteral("Spalten"));

    const char* knoepfe[5][2] = {{"Abbruch", "Abbruch ohne speichern"},
                                 {"Speichern", "Speichert die aktuellen Einstellungen"},
                                 {"Grundwerte einstellen", "Grundwerte für die aktuelle Tabelle einstellen"},
                                 {"", "Spalte nach oben verschieben"},
                                 {"", "Spalte nach unten verschieben"}};
    auto* leiste = new QHBoxLayout;
    for (int i = 0; i < 5; ++i) {
        Command1[i] = new QPushButton(QString::fromUtf8(knoepfe[i][0]));
        Command1[i]->setToolTip(QString::fromUtf8(knoepfe[i][1]));
        Command1[i]->setCursor(Qt::PointingHandCursor);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    Command1[3]->setText(QStringLiteral("▲"));
    Command1[4]->setText(QStringLiteral("▼"));
    fs->addRow(Command1[3]);
    fs->addRow(Command1[4]);
    for (int i : {0, 1, 2}) leiste->addWidget(Command1[i]);
    haupt->addLayout(leiste);
}

TabellenDesigner::~TabellenDesigner() = default;

void TabellenDesigner::Daten(Designziel& ziel, const QString& LayoutName) {
    // The editing state keeps a reference to ziel, so the control must outlive this window's use
    // of it. Calling this again discards unsaved edits, and Form_Load has to run afterwards to
    // show the new control.
    m_daten = std::make_unique<TabellenDesignerDaten>(ziel);
    m_layoutName = LayoutName;
}

void TabellenDesigner::farbeZeigen(int index, const QVariant& farbe) {
    // The value is kept as it came, before translation, so that saving an untouched swatch writes
    // back the same value, system colours included. An invalid value clears the style and leaves
    // the button in its normal look.
    m_farben[index] = farbe;
    QString stil;
    if (farbe.isValid()) {
        // An OLE colour holds red in the lowest byte, whereas the style sheet wants red first.
        // 0x0080FF therefore gives red FF, green 80 and blue 00, written as #ff8000.
        const int32_t rgb = FarbeUebersetzen(farbe.toInt());
        stil = QStringLiteral("background-color: #%1%2%3;")
                   .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
                   .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
                   .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
    }
    Farbe[index]->setStyleSheet(stil);
}

void TabellenDesigner::Form_Load() {
    setCaption(QStringLiteral("Tabellen-Designer: ") + m_layoutName);
    if (!m_daten) return;
    TabellenDesignerDaten& d = *m_daten;
    // The list of appearances depends on the kind of control, so it can be filled only now and not
    // in the constructor.
    Combo1[4]->clear();
    Combo1[4]->addItems(d.Darstellungen());
    d.EigenschaftenLaden();
    m_laedt = true;
    for (int i = 0; i < 16; ++i) {
        bool allgemein = false;
        const TE e = swatchEinstellung(i, allgemein);
        // Column swatches are left out here because their colours depend on the selected row;
        // TDBList1_RowChange fills them.
        if (allgemein) {
            Farbe[i]->setVisible(d.vorhanden(e));
            farbeZeigen(i, d.allgemein(e));
        }
    }
    // A combo has no data colours per column, so both swatches disappear for it. The heading
    // colours at 12 and 13 stay.
    Farbe[10]->setVisible(d.mitDatenfarben());
    Farbe[11]->setVisible(d.mitDatenfarben());
    TDBText1[0]->setText(d.allgemein(TE::Caption).toString());
    TDBNumber1->setValue(d.allgemein(TE::HeadLines).toInt());
    const std::pair<int, TE> schalter[] = {{0, TE::AllowRowSizing}, {1, TE::RecordSelectors}, {7, TE::SpringMode},
                                           {8, TE::ExtendRightColumn}, {9, TE::ColumnFooters}};
    for (auto [i, e] : schalter) {
        Mh3dCheck1[i]->setVisible(d.vorhanden(e));
        Mh3dCheck1[i]->setChecked(d.allgemein(e).toBool());
    }
    Combo1[0]->setCurrentIndex(d.allgemein(TE::VertikalNormal).toInt());
    Combo1[1]->setCurrentIndex(d.allgemein(TE::VertikalHeading).toInt());
    // An invalid value would turn into 0 and select the first appearance, so it is shown as no
    // selection instead.
    Combo1[4]->setCurrentIndex(d.allgemein(TE::Appearance).isValid() ? d.allgemein(TE::Appearance).toInt() : -1);
    m_laedt = false;
    // Comes last because the column page manages m_laedt itself and leaves it false.
    listeFuellen(0);
}

void TabellenDesigner::listeFuellen(int aktuell) {
    m_laedt = true;
    TDBList1->clear();
    for (const auto& z : m_daten->Spaltentabelle) TDBList1->addItem(z[FeldSchluessel].toString());
    m_laedt = false;
    // An empty table gets row -1, which selects nothing. The explicit call after this fills the
    // column page even when setCurrentRow emits no signal; if it did emit one, the same values are
    // simply set again.
    TDBList1->setCurrentRow(m_daten->Spaltentabelle.empty() ? -1 : aktuell);
    TDBList1_RowChange();
}

void TabellenDesigner::TDBList1_RowChange() {
    const int r = TDBList1->currentRow();
    // Without a valid row the column page keeps what it last showed. This also covers the signal
    // sent while the list is being cleared.
    if (!m_daten || r < 0 || r >= int(m_daten->Spaltentabelle.size())) return;
    const auto& z = m_daten->Spaltentabelle[r];
    // Without the flag, each setChecked that changes a box would run Mh3dCheck1_Click and write
    // into the table while the page is still being filled.
    m_laedt = true;
    TDBText1[1]->setText(m_daten->Spaltentitel(r));
    TDBText1[2]->setText(z[FeldNumberFormat].toString());
    Mh3dCheck1[2]->setChecked(z[FeldAllowSizing].toBool());
    Combo1[2]->setCurrentIndex(z[FeldAlignment].toInt());
    Combo1[3]->setCurrentIndex(z[FeldHeadAlignment].toInt());
    // Swatches 10 to 13 match four consecutive fields, from FeldBackColor to FeldHeadForeColor.
    // Changing the order of either breaks the pairing.
    for (int i = 0; i < 4; ++i) farbeZeigen(10 + i, z[FeldBackColor + i]);
    const int felder[4] = {FeldBold, FeldItalic, FeldVisible, FeldMerge};
    for (int i = 0; i < 4; ++i) Mh3dCheck1[3 + i]->setChecked(z[felder[i]].toBool());
    m_laedt = false;
}

void TabellenDesigner::TDBText1_Change(int index) {
    const int r = TDBList1->currentRow();
    // The list row is used directly as the index into Spaltentabelle. That holds because
    // listeFuellen adds one entry per table row in the same order, so the list must be refilled
    // whenever the table is reordered.
    if (m_laedt || !m_daten || r < 0) return;
    if (index == 1) m_daten->setSpaltentitel(r, TDBText1[1]->text());
    else if (index == 2) m_daten->Spaltentabelle[r][FeldNumberFormat] = TDBText1[2]->text();
}

void TabellenDesigner::Combo1_Click(int index) {
    const int r = TDBList1->currentRow();
    // The other combos belong to the whole control and are read when saving, so a choice in them
    // needs no action here.
    if (m_laedt || !m_daten || r < 0 || (index != 2 && index != 3)) return;
    m_daten->Spaltentabelle[r][index == 2 ? FeldAlignment : FeldHeadAlignment] = Combo1[index]->currentIndex();
}

void TabellenDesigner::Mh3dCheck1_Click(int index) {
    const int r = TDBList1->currentRow();
    if (m_laedt || !m_daten || r < 0 || index < 2 || index > 6) return;
    // The array starts at box 2, hence the offset: box 5 takes entry 3, FeldVisible.
    const int felder[5] = {FeldAllowSizing, FeldBold, FeldItalic, FeldVisible, FeldMerge};
    m_daten->Spaltentabelle[r][felder[index - 2]] = Mh3dCheck1[index]->isChecked();
}

void TabellenDesigner::Farbe_Click(int index) {
    if (!m_daten) return;
    // For a column swatch FarbeWaehlen has already changed the table row when it returns. For a
    // general swatch the colour lives only in m_farben until saving. A swatch without a colour
    // starts the dialog at 0, black.
    if (const auto farbe = m_daten->FarbeWaehlen(index, m_farben[index].toInt(), TDBList1->currentRow(), this))
        farbeZeigen(index, *farbe);
}

void TabellenDesigner::Command1_Click(int index) {
    if (!m_daten) {
        reject();
        return;
    }
    TabellenDesignerDaten& d = *m_daten;
    switch (index) {
    // Closing without Speichern leaves the control as it was, since the edits exist only in the
    // editing state.
    case 0: reject(); break;
    case 1: {
        // Column edits are already in the table, so just the general page is gathered here. Values
        // are handed over even for settings the control lacks and whose widgets are hidden;
        // Speichern leaves those out.
        d.setAllgemein(TE::Caption, TDBText1[0]->text());
        d.setAllgemein(TE::HeadLines, TDBNumber1->value());
        for (int i = 0; i < 16; ++i) {
            bool allgemein = false;
            const TE e = swatchEinstellung(i, allgemein);
            if (allgemein) d.setAllgemein(e, m_farben[i]);
        }
        const std::pair<int, TE> schalter[] = {{0, TE::AllowRowSizing}, {1, TE::RecordSelectors}, {7, TE::SpringMode},
                                               {8, TE::ExtendRightColumn}, {9, TE::ColumnFooters}};
        for (auto [i, e] : schalter) d.setAllgemein(e, Mh3dCheck1[i]->isChecked());
        d.setAllgemein(TE::VertikalNormal, Combo1[0]->currentIndex());
        d.setAllgemein(TE::VertikalHeading, Combo1[1]->currentIndex());
        d.setAllgemein(TE::Appearance, Combo1[4]->currentIndex());
        d.Speichern();
        accept();
        break;
    }
    case 2:
        // On Yes the window closes without Speichern, so edits made so far are dropped. On No it
        // stays open with them intact.
        if (d.GrundwerteEinstellen()) accept();
        break;
    case 3:
    // Verschieben returns the column's new row, so the selection follows it and repeated clicks
    // carry it further. Moving row 2 up selects row 1; at either end the row stays selected.
    case 4: listeFuellen(d.Verschieben(TDBList1->currentRow(), index == 3)); break;
    default: break;
    }
}

void TabellenDesigner::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // Enter moves on like Tab, except on a button, which keeps it.
    if (KeyCode == 13 || KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Enter) {
        // Buttons keep Enter so that it can press them; from other fields the key is cleared and
        // the focus moves on.
        QWidget* fokus = focusWidget();
        if (fokus && !qobject_cast<QPushButton*>(fokus)) {
            KeyCode = 0;
            ui::FokusWeiter(fokus);
        }
    }
}
