#include "platform/vb/Variant.h"

#include <cassert>

#include "platform/vb/Fehler.h"

namespace vb {

Variant::Variant(bool b) : m_typ(VarType::Boolean), m_i(b ? -1 : 0) {}
Variant::Variant(int16_t i) : m_typ(VarType::Integer), m_i(i) {}
Variant::Variant(int32_t l) : m_typ(VarType::Long), m_i(l) {}
Variant::Variant(float f) : m_typ(VarType::Single), m_d(f) {}
Variant::Variant(double d) : m_typ(VarType::Double), m_d(d) {}
Variant::Variant(Currency c) : m_typ(VarType::Currency), m_i(c.roh()) {}
Variant::Variant(DatumWert d) : m_typ(VarType::Date), m_d(d.tage) {}
Variant::Variant(const QString& s) : m_typ(VarType::String), m_s(s) {}
Variant::Variant(QString&& s) : m_typ(VarType::String), m_s(std::move(s)) {}
Variant::Variant(const char* utf8) : m_typ(VarType::String), m_s(QString::fromUtf8(utf8)) {}

Variant Variant::Null() {
    Variant v;
    v.m_typ = VarType::Null;
    return v;
}

Variant Variant::Integer(int v) {
    if (v < -32768 || v > 32767) FehlerAusloesen(vbUeberlauf);
    return Variant(static_cast<int16_t>(v));
}

Variant Variant::Long(int64_t v) {
    if (v < INT32_MIN || v > INT32_MAX) FehlerAusloesen(vbUeberlauf);
    return Variant(static_cast<int32_t>(v));
}

bool Variant::istZahl() const {
    switch (m_typ) {
    case VarType::Integer: case VarType::Long: case VarType::Single: case VarType::Double:
    case VarType::Currency: case VarType::Boolean: return true;
    default: return false;
    }
}

bool Variant::boolWert() const { assert(m_typ == VarType::Boolean); return m_i != 0; }
int64_t Variant::ganzWert() const {
    assert(m_typ == VarType::Integer || m_typ == VarType::Long || m_typ == VarType::Boolean);
    return m_i;
}
double Variant::doubleWert() const {
    assert(m_typ == VarType::Single || m_typ == VarType::Double || m_typ == VarType::Date);
    return m_d;
}
Currency Variant::currencyWert() const { assert(m_typ == VarType::Currency); return Currency::ausRoh(m_i); }
const QString& Variant::textWert() const { assert(m_typ == VarType::String); return m_s; }

bool Variant::identisch(const Variant& o) const {
    if (m_typ != o.m_typ) return false;
    switch (m_typ) {
    case VarType::Empty: case VarType::Null: return true;
    case VarType::Single: case VarType::Double: case VarType::Date: return m_d == o.m_d;
    case VarType::String: return m_s == o.m_s;
    default: return m_i == o.m_i;
    }
}

}  // namespace vb
