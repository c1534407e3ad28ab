/*
 * Reads and writes the DataField and Tag properties by name on any QObject, and converts between
 * VB colours and QColor. The getters return an empty text for a null control, and the setters
 * ignore one.
 */
#include "platform/ui/Steuerelement.h"

#include "platform/ui/Farben.h"

namespace ui {

QString DataField(const QObject* steuerelement) {
    if (!steuerelement) return {};
    return steuerelement->property("DataField").toString();
}

void DataFieldSetzen(QObject* steuerelement, const QString& feld) {
    if (steuerelement) steuerelement->setProperty("DataField", feld);
}

QString Tag(const QObject* steuerelement) {
    if (!steuerelement) return {};
    return steuerelement->property("Tag").toString();
}

void TagSetzen(QObject* steuerelement, const QString& tag) {
    if (steuerelement) steuerelement->setProperty("Tag", tag);
}

bool HatDataField(const QObject* steuerelement) {
    // Tells a control with an empty DataField from one without the property, which DataField()
    // cannot do.
    return steuerelement && steuerelement->property("DataField").isValid();
}

QColor VbFarbe(int32_t rgb) {
    // Stored colours may be system colours (&H800000xx): their current value,
    // never the index read as RGB.
    const auto u = static_cast<uint32_t>(FarbeUebersetzen(rgb));
    // Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

int32_t VbFarbeVon(const QColor& farbe) {
    return static_cast<int32_t>(uint32_t(farbe.red()) | (uint32_t(farbe.green()) << 8) |
                                (uint32_t(farbe.blue()) << 16));
}

}  // namespace ui
