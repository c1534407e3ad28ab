/*
 * Lets the user change the caption and tooltip of the tools on one toolbar band. Datenband lists
 * the tools by name, selecting one loads its two texts, and typing writes straight into the tool,
 * so there is no cancelling. The flag m_bereit separates typing from filling the fields.
 */
#include "framework/TexteSymbolleiste.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "core/Fensterposition.h"
#include "platform/ui/Befehlsleiste.h"

TexteSymbolleiste::TexteSymbolleiste(QWidget* parent) : ui::Dialogfenster(QStringLiteral("TexteSymbolleiste"), parent) {
    setCaption(QStringLiteral("Texte für Symbolleiste ändern"));
    auto* l = new QGridLayout(this);
    List1 = new QListWidget;
    l->addWidget(new QLabel(QStringLiteral("Schaltfläche")), 0, 0);
    l->addWidget(List1, 1, 0, 4, 1);
    const char* const marken[2] = {"Text", "Quickinfo"};
    for (int i = 0; i < 2; ++i) {
        MskInp[size_t(i)] = new QLineEdit;
        l->addWidget(new QLabel(QString::fromUtf8(marken[i])), i * 2, 1);
        l->addWidget(MskInp[size_t(i)], i * 2 + 1, 1);
        connect(MskInp[size_t(i)], &QLineEdit::textChanged, this, [this, i] { geaendert(i); });
    }
    Command1 = new QPushButton(QStringLiteral("Schließen"));
    l->addWidget(Command1, 5, 1);
    connect(Command1, &QPushButton::clicked, this, [this] { accept(); });
    connect(List1, &QListWidget::currentRowChanged, this, [this](int) { toolGewaehlt(); });
}

TexteSymbolleiste::~TexteSymbolleiste() = default;

void TexteSymbolleiste::Datenband(ui::Band* band) {
    m_band = band;
    m_bereit = false;
    List1->clear();
    if (m_band)
        for (int i = 0; i < m_band->ToolAnzahl(); ++i) {
            const ui::Tool* t = m_band->ToolAt(i);
            // The name shown is also the key by which ToolNamens finds the tool again, so the
            // entries must stay unaltered. Separators have no texts to edit and are left out.
            if (t && t->ControlType() != ui::ToolTrennlinie) List1->addItem(t->Name());
        }
    if (List1->count() > 0) List1->setCurrentRow(0);
    // Needed for an empty list, where no row is selected and the fields must be cleared.
    toolGewaehlt();
}

void TexteSymbolleiste::toolGewaehlt() {
    // QLineEdit::textChanged also fires on setText, so geaendert has to ignore these two changes;
    // otherwise loading a tool would write to it.
    m_bereit = false;
    const ui::Tool* t = m_band && List1->currentItem() ? m_band->ToolNamens(List1->currentItem()->text()) : nullptr;
    MskInp[0]->setText(t ? t->Caption() : QString());
    MskInp[1]->setText(t ? t->ToolTipText() : QString());
    m_bereit = true;
}

void TexteSymbolleiste::geaendert(int Index) {
    if (!m_bereit || !m_band || !List1->currentItem()) return;
    ui::Tool* t = m_band->ToolNamens(List1->currentItem()->text());
    if (!t) return;
    if (Index == 0) t->setCaption(MskInp[0]->text());
    else t->setToolTipText(MskInp[1]->text());
}

void TexteSymbolleiste::Form_Load() { FensterpositionVerwalten(this, false); }

void TexteSymbolleiste::Form_Unload(bool&) { FensterpositionVerwalten(this, true); }
