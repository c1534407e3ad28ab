// The colour and font dialogs on Qt's own (never the desktop's) dialogs.

#include <cmath>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPixmap>

#include "dialogs/Corvexa.h"
#include "platform/vb/Fehler.h"

namespace corvexa {

namespace {

[[noreturn]] void abbruch() { throw vb::Fehler(AbbruchFehler, QString()); }

class ColorViewDLGKlasse final : public ColorViewDLG {
public:
    bool Show() override {
        // The custom colours start black on every call, as a fresh dialog record would.
        for (int i = 0; i < QColorDialog::customCount(); ++i) QColorDialog::setCustomColor(i, QColor(Qt::black));
        QColorDialog dlg(QColor(m_start & 0xFF, (m_start >> 8) & 0xFF, (m_start >> 16) & 0xFF), m_owner);
        dlg.setObjectName(QStringLiteral("ColorViewDLG"));
        dlg.setWindowTitle(QStringLiteral("Farbe"));
        dlg.setOption(QColorDialog::DontUseNativeDialog);
        if (dlg.exec() != QDialog::Accepted) {
            if (m_cancelError) abbruch();
            return false;
        }
        const QColor c = dlg.selectedColor();
        m_gewaehlt = c.red() | (c.green() << 8) | (c.blue() << 16);
        return true;
    }
};

// Qt's font choice with the text colour in its effects, as the colour list
// of the Windows font dialog: sixteen colours, starting black.
class Schriftdialog final : public QFontDialog {
public:
    Schriftdialog(const QFont& start, QWidget* owner) : QFontDialog(start, owner) {
        static constexpr struct {
            const char* name;
            QRgb farbe;
        } farben[] = {{"Schwarz", 0x000000}, {"Dunkelrot", 0x800000}, {"Grün", 0x008000},     {"Oliv", 0x808000},
                      {"Marineblau", 0x000080}, {"Violett", 0x800080}, {"Blaugrün", 0x008080}, {"Grau", 0x808080},
                      {"Silber", 0xC0C0C0}, {"Rot", 0xFF0000}, {"Hellgrün", 0x00FF00},  {"Gelb", 0xFFFF00},
                      {"Blau", 0x0000FF}, {"Fuchsie", 0xFF00FF}, {"Aquamarin", 0x00FFFF}, {"Weiß", 0xFFFFFF}};
        m_farbe = new QComboBox(this);
        m_farbe->setObjectName(QStringLiteral("Farbe"));
        for (const auto& f : farben) {
            QPixmap muster(16, 12);
            muster.fill(QColor(f.farbe));
            m_farbe->addItem(QIcon(muster), QString::fromUtf8(f.name), QColor(f.farbe));
        }
        auto* beschriftung = new QLabel(QStringLiteral("&Farbe:"), this);
        beschriftung->setBuddy(m_farbe);
        // Into the effects beside strike-out and underline, where Qt keeps them.
        const QList<QCheckBox*> effekte = findChildren<QCheckBox*>();
        QWidget* gruppe = effekte.isEmpty() ? nullptr : effekte.front()->parentWidget();
        if (gruppe && gruppe->layout()) {
            gruppe->layout()->addWidget(beschriftung);
            gruppe->layout()->addWidget(m_farbe);
        } else if (layout()) {
            layout()->addWidget(beschriftung);
            layout()->addWidget(m_farbe);
        }
    }
    // The chosen colour as an RGB value (red in the low byte).
    int32_t farbe() const {
        const QColor c = m_farbe->currentData().value<QColor>();
        return c.red() | (c.green() << 8) | (c.blue() << 16);
    }

private:
    QComboBox* m_farbe;
};

class FontViewDLGKlasse final : public FontViewDLG {
public:
    bool Show() override {
        m_bold = m_italic = m_underline = m_strikeOut = false;
        QFont start;
        if (!m_fontName.isEmpty()) start.setFamily(m_fontName);
        if (m_fontSize > 0) start.setPointSize(m_fontSize);
        Schriftdialog dlg(start, m_owner);
        dlg.setObjectName(QStringLiteral("FontViewDLG"));
        dlg.setWindowTitle(QStringLiteral("Schriftart"));
        dlg.setOption(QFontDialog::DontUseNativeDialog);
        // The dialog's answer is the font it hands out on closing.
        QFont antwort;
        bool beantwortet = false;
        QObject::connect(&dlg, &QFontDialog::fontSelected, &dlg, [&](const QFont& f) {
            antwort = f;
            beantwortet = true;
        });
        if (dlg.exec() != QDialog::Accepted) {
            if (m_cancelError) abbruch();
            return false;
        }
        const QFont f = beantwortet ? antwort : dlg.selectedFont();
        m_bold = f.weight() >= QFont::Bold;
        m_italic = f.italic();
        m_underline = f.underline();
        m_strikeOut = f.strikeOut();
        m_color = dlg.farbe();
        m_fontName = f.family();
        // Whole points, a half to the even neighbour.
        m_fontSize = int32_t(std::nearbyint(f.pointSizeF()));
        return !m_fontName.isEmpty();
    }
};

}  // namespace

}  // namespace corvexa

TALDRIN_OBJEKTFABRIK(ColorViewDLG, corvexa::ColorViewDLGKlasse)
TALDRIN_OBJEKTFABRIK(FontViewDLG, corvexa::FontViewDLGKlasse)
