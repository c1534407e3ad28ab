#pragma once

// Cell values of the journal window as its handlers read them: an empty
// cell (Null, Empty or blank text) counts as no text and as 0.

#include <QString>

#include "platform/vb/Currency.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Variant.h"

namespace zellwerte {

inline bool leer(const vb::Variant& v) {
    return v.istNull() || v.istEmpty() || (v.istText() && v.textWert().trimmed().isEmpty());
}
inline QString text(const vb::Variant& v) {
    try {
        return leer(v) ? QString() : vb::CStr(v);
    } catch (const vb::Fehler&) {
        return QString();
    }
}
inline vb::Currency betrag(const vb::Variant& v) {
    try {
        return leer(v) ? vb::Currency() : vb::CCur(v);
    } catch (const vb::Fehler&) {
        return vb::Currency();
    }
}
inline bool wahr(const vb::Variant& v) {
    try {
        return !leer(v) && vb::CBool(v);
    } catch (const vb::Fehler&) {
        return false;
    }
}

}  // namespace zellwerte
