// The colour and font dialogs on Qt's own (never the desktop's) dialogs.

#include <cmath>

#include <QColorDialog>
#include <QFontDialog>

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

class FontViewDLGKlasse final : public FontViewDLG {
public:
    bool Show() override {
        m_bold = m_italic = m_underline = m_strikeOut = false;
        QFont start;
        if (!m_fontName.isEmpty()) start.setFamily(m_fontName);
        if (m_fontSize > 0) start.setPointSize(m_fontSize);
        QFontDialog dlg(start, m_owner);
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
        m_color = 0;  // Qt's dialog offers no text colour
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
