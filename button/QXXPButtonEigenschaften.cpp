// The button's stored properties: the key/value set a host keeps for it.

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPixmap>
#include <cmath>
#include <limits>
#include <optional>

#include "button/QXXPButton.h"

namespace {

// Moves the button's members to and from a JSON key/value set. Loading looks up a key, runs its
// value through a converter that returns an empty optional for a value it cannot use, and assigns
// the member directly; afterwards it brings the widget's enabled state, the layout and the access
// key into line. Saving lists the members as pairs in a fixed order and joins them into text by
// hand. Colours follow the OLE form, where a set top bit marks a system colour index instead of an
// RGB value.
constexpr int32_t SYSTEMFARBE_BTNFACE = int32_t(0x8000000Fu);
constexpr int32_t SYSTEMFARBE_BTNTEXT = int32_t(0x80000012u);

// A whole number within the type's range; anything else cannot be converted.
std::optional<int64_t> alsGanzzahl(const QJsonValue& v, int64_t unten, int64_t oben) {
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    // NaN would slip through the range test below, since it compares false with both bounds.
    if (!std::isfinite(d)) return std::nullopt;
    // nearbyint rounds halves to the even neighbour in the default rounding mode, and the range is
    // tested after it: for the 16-bit bounds 32767.4 passes as 32767, while 32767.5 becomes 32768
    // and is refused. The test has to precede the cast, which is undefined for a double outside
    // int64_t.
    const double r = std::nearbyint(d);
    if (r < double(unten) || r > double(oben)) return std::nullopt;
    return int64_t(r);
}

// An OLE colour, signed as stored or unsigned as written by hand.
std::optional<int32_t> alsFarbe(const QJsonValue& v) {
    const auto n = alsGanzzahl(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max());
    if (!n) return std::nullopt;
    // Going through uint32_t folds both spellings onto the same bits: -2147483633 and 2147483663
    // both end as 0x8000000F.
    return int32_t(uint32_t(*n));
}

std::optional<bool> alsWahrheit(const QJsonValue& v) {
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() != 0;  // -1 and 0 as the old files have them
    return std::nullopt;
}

std::optional<QString> alsText(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    return std::nullopt;
}

std::optional<QImage> alsBild(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    QImage b;
    if (!b.loadFromData(QByteArray::fromBase64(v.toString().toLatin1()), "PNG")) return std::nullopt;
    return b;
}

QString bildText(const QImage& b) {
    QByteArray daten;
    QBuffer puffer(&daten);
    puffer.open(QIODevice::WriteOnly);
    b.save(&puffer, "PNG");
    return QString::fromLatin1(daten.toBase64());
}

// f comes in as the current font and by value; a part that is missing or unusable keeps what f
// had, so an object with only Bold changes the weight alone.
std::optional<QFont> alsSchrift(const QJsonValue& v, QFont f) {
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    if (const auto name = alsText(o.value(QStringLiteral("Name"))); name && !name->isEmpty()) f.setFamily(*name);
    if (const QJsonValue g = o.value(QStringLiteral("Size")); g.isDouble() && g.toDouble() > 0 && g.toDouble() < 2000)
        f.setPointSizeF(g.toDouble());
    if (const auto b = alsWahrheit(o.value(QStringLiteral("Bold")))) f.setBold(*b);
    if (const auto b = alsWahrheit(o.value(QStringLiteral("Italic")))) f.setItalic(*b);
    if (const auto b = alsWahrheit(o.value(QStringLiteral("Underline")))) f.setUnderline(*b);
    if (const auto b = alsWahrheit(o.value(QStringLiteral("Strikethrough")))) f.setStrikeOut(*b);
    return f;
}

QJsonObject schriftWert(const QFont& f) {
    QJsonObject o;
    o.insert(QStringLiteral("Name"), f.family());
    // pointSizeF is -1 for a font sized in pixels; 8.25 is stored then, because alsSchrift ignores
    // sizes that are not positive.
    o.insert(QStringLiteral("Size"), f.pointSizeF() > 0 ? f.pointSizeF() : 8.25);
    o.insert(QStringLiteral("Bold"), f.bold());
    o.insert(QStringLiteral("Italic"), f.italic());
    o.insert(QStringLiteral("Underline"), f.underline());
    o.insert(QStringLiteral("Strikethrough"), f.strikeOut());
    return o;
}

// The cursor picture with its hot spot; a bare picture has its hot spot in the centre.
std::optional<QCursor> alsZeiger(const QJsonValue& v) {
    QJsonValue b = v;
    std::optional<int64_t> hx, hy;
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        b = o.value(QStringLiteral("Bild"));
        hx = alsGanzzahl(o.value(QStringLiteral("X")), 0, 255);
        hy = alsGanzzahl(o.value(QStringLiteral("Y")), 0, 255);
    }
    const auto p = alsBild(b);
    if (!p) return std::nullopt;
    const QPixmap pm = QPixmap::fromImage(*p);
    // Both coordinates must be usable, otherwise the centre is taken: X 300 with Y 10 falls back
    // to the centre, as 300 is above 255.
    if (hx && hy) return QCursor(pm, int(*hx), int(*hy));
    return QCursor(pm);
}

// The key/value text of one value.
QByteArray jsonText(const QJsonValue& v) {
    // A JSON document takes only an array or an object at its top, so the value is wrapped in an
    // array and the two brackets are cut off again: ["ab"] gives "ab", quotes and escapes
    // included.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

}  // namespace

void QXXPButton::EigenschaftenLaden(const QByteArray& json) {
    // A broken text holds no key: every property takes its default.
    EigenschaftenLaden(QJsonDocument::fromJson(json).object());
}

void QXXPButton::EigenschaftenLaden(const QJsonObject& bag) {
    // The exact spelling wins over one that differs in case, so with both TX and tx present TX is
    // used whatever the key order; without an exact match the first hit of the loop counts.
    auto wert = [&bag](const char* schluessel) -> std::optional<QJsonValue> {
        const QString s = QString::fromLatin1(schluessel);
        const auto genau = bag.constFind(s);
        if (genau != bag.constEnd()) return *genau;
        for (auto it = bag.constBegin(); it != bag.constEnd(); ++it)
            if (it.key().compare(s, Qt::CaseInsensitive) == 0) return it.value();
        return std::nullopt;
    };
    // A missing key gives its default; a value that cannot be converted leaves the property.
    auto lesen = [&](const char* schluessel, auto umwandeln, auto vorgabe, auto& ziel) {
        const auto v = wert(schluessel);
        if (!v) {
            ziel = vorgabe;
            return;
        }
        if (const auto x = umwandeln(*v)) ziel = static_cast<std::remove_reference_t<decltype(ziel)>>(*x);
    };
    auto lang = [](const QJsonValue& v) {
        return alsGanzzahl(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    };
    auto kurz = [](const QJsonValue& v) {
        return alsGanzzahl(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
    };

    // Every 32-bit number is accepted, also one that names no style; the painting switches handle
    // that in their default branch.
    lesen("BTYPE", lang, Windows32Bit, m_buttonType);
    QString caption = Caption();
    lesen("TX", alsText, QString(), caption);
    QAbstractButton::setText(caption);
    m_captionGesetzt = true;
    lesen("ENAB", alsWahrheit, true, m_enabled);
    // A missing FONT key leaves the current font alone; there is no default here.
    if (const auto v = wert("FONT")) {
        if (const auto f = alsSchrift(*v, font())) {
            // setFont sends its change event before it returns, so m_laedt is set while that event
            // is handled.
            m_laedt = true;
            QWidget::setFont(*f);
            m_laedt = false;
        }
    }
    lesen("COLTYPE", lang, UseWindows, m_colorScheme);
    lesen("FOCUSR", alsWahrheit, true, m_showFocusRect);
    lesen("BCOL", alsFarbe, SYSTEMFARBE_BTNFACE, m_backColor);
    // The default is the m_backColor just settled, so a set holding only BCOL uses it for the
    // hover colour too. BCOL must stay ahead of BCOLO, and likewise FCOL ahead of FCOLO.
    lesen("BCOLO", alsFarbe, m_backColor, m_backOver);
    lesen("FCOL", alsFarbe, SYSTEMFARBE_BTNTEXT, m_foreColor);
    lesen("FCOLO", alsFarbe, m_foreColor, m_foreOver);
    lesen("MCOL", alsFarbe, int32_t(0xC0C0C0), m_maskColor);
    int16_t zeigerCode = m_mousePointer;
    lesen("MPTR", kurz, int16_t(0), zeigerCode);
    m_mousePointer = zeigerCode;
    if (const auto v = wert("MICON")) {
        if (const auto z = alsZeiger(*v)) {
            m_mouseIcon = *z;
            m_mouseIconGesetzt = true;
        }
    } else {
        m_mouseIcon = QCursor();
        m_mouseIconGesetzt = false;
    }
    zeigerAnwenden();
    auto bildLesen = [&](const char* schluessel, QImage& ziel) {
        const auto v = wert(schluessel);
        if (!v) {
            ziel = QImage();
            return;
        }
        if (const auto b = alsBild(*v)) {
            ziel = b->hasAlphaChannel() ? b->convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                        : b->convertToFormat(QImage::Format_RGB32);
        }
    };
    bildLesen("PICN", m_pictureNormal);
    bildLesen("PICH", m_pictureOver);
    lesen("UMCOL", alsWahrheit, true, m_useMaskColor);
    lesen("SOFT", alsWahrheit, false, m_softBevel);
    lesen("PICPOS", lang, cbLeft, m_picturePosition);
    lesen("NGREY", alsWahrheit, false, m_useGreyscale);
    lesen("FX", lang, cbNone, m_specialEffect);
    lesen("CHECK", alsWahrheit, false, m_checkBoxBehaviour);
    lesen("VALUE", alsWahrheit, false, m_value);
    lesen("URL", alsText, QString(), m_url);
    // The stored state, read without the effects of the properties.
    m_laedt = true;
    QWidget::setEnabled(m_enabled);
    m_laedt = false;
    // MeasurePicture has to come first, because LayoutContent reads its width and height; caption
    // and font are already set by now.
    MeasurePicture();
    LayoutContent();
    SetAccessKey();
    lesen("ImageIndex", kurz, int16_t(0), m_imageIndex);
}

// A list instead of a QJsonObject, because the latter sorts its keys and the order written here
// would be lost.
QList<QPair<QString, QJsonValue>> QXXPButton::Eigenschaften() const {
    QList<QPair<QString, QJsonValue>> l;
    auto schreiben = [&l](const char* schluessel, const QJsonValue& v) { l.append({QString::fromLatin1(schluessel), v}); };
    schreiben("BTYPE", int(m_buttonType));
    schreiben("TX", Caption());
    schreiben("ENAB", m_enabled);
    schreiben("FONT", schriftWert(font()));
    schreiben("COLTYPE", int(m_colorScheme));
    schreiben("FOCUSR", m_showFocusRect);
    schreiben("BCOL", m_backColor);
    schreiben("BCOLO", m_backOver);
    schreiben("FCOL", m_foreColor);
    schreiben("FCOLO", m_foreOver);
    schreiben("MCOL", m_maskColor);
    schreiben("MPTR", m_mousePointer);
    // Left out when there is no picture, so that loading finds no key and clears the cursor again.
    if (m_mouseIconGesetzt && !m_mouseIcon.pixmap().isNull()) {
        QJsonObject o;
        o.insert(QStringLiteral("Bild"), bildText(m_mouseIcon.pixmap().toImage()));
        o.insert(QStringLiteral("X"), m_mouseIcon.hotSpot().x());
        o.insert(QStringLiteral("Y"), m_mouseIcon.hotSpot().y());
        schreiben("MICON", o);
    }
    if (!m_pictureNormal.isNull()) schreiben("PICN", bildText(m_pictureNormal));
    if (!m_pictureOver.isNull()) schreiben("PICH", bildText(m_pictureOver));
    schreiben("UMCOL", m_useMaskColor);
    schreiben("SOFT", m_softBevel);
    schreiben("PICPOS", int(m_picturePosition));
    schreiben("NGREY", m_useGreyscale);
    schreiben("FX", int(m_specialEffect));
    schreiben("HAND", m_handCursor);
    schreiben("CHECK", m_checkBoxBehaviour);
    schreiben("VALUE", m_value);
    schreiben("URL", m_url);
    if (m_imageIndex != 0) schreiben("ImageIndex", m_imageIndex);
    return l;
}

QByteArray QXXPButton::EigenschaftenSpeichern() const {
    QByteArray aus = "{";
    bool erstes = true;
    for (const auto& [schluessel, v] : Eigenschaften()) {
        if (!erstes) aus += ',';
        erstes = false;
        aus += "\n  " + jsonText(schluessel) + ": " + jsonText(v);
    }
    aus += "\n}\n";
    return aus;
}
