#pragma once

// What the input, list and option controls share: their events, the
// properties the shared routines look up by name at run time, and the
// interface through which a data control reads and writes a bound control.

#include <QColor>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

#include "platform/vb/Variant.h"

namespace ui {

// An event of a control. The window assigns its handler (one, as in VB);
// helper objects that take over a control's events (the wrappers) connect
// further handlers, which run before the window's, in the order connected.
template <class... Args>
class Ereignis {
public:
    using Handler = std::function<void(Args...)>;

    Ereignis& operator=(Handler h) {
        m_fenster = std::move(h);
        return *this;
    }
    void verbinden(Handler h) {
        if (h) m_weitere.push_back(std::move(h));
    }
    void trennen() { m_weitere.clear(); }
    explicit operator bool() const { return m_fenster || !m_weitere.empty(); }

    template <class... A>
    void operator()(A&&... args) const {
        // A handler may assign a new handler while it runs: work on copies.
        const auto weitere = m_weitere;
        for (const auto& h : weitere) h(args...);
        if (m_fenster) {
            const Handler f = m_fenster;
            f(args...);
        }
    }

private:
    Handler m_fenster;
    std::vector<Handler> m_weitere;
};

// The properties that the shared routines read from any control by name:
// "DataField" (the bound database field, empty for an unbound control) and
// "Tag" (the field's label for messages and the status line). Controls of
// our own declare them as Qt properties; any other widget may carry them as
// dynamic properties.
QString DataField(const QObject* steuerelement);
void DataFieldSetzen(QObject* steuerelement, const QString& feld);
QString Tag(const QObject* steuerelement);
void TagSetzen(QObject* steuerelement, const QString& tag);
// Whether the control has a DataField property at all (declared or dynamic).
bool HatDataField(const QObject* steuerelement);

// A control that a data control (Datensteuerung) can show a field in and
// read the edited value back from.
class Bindbar {
public:
    virtual ~Bindbar() = default;
    // The value for the bound field (Null for an empty input where allowed).
    virtual vb::Variant gebundenerWert() const = 0;
    // Shows the field's value; clears DataChanged.
    virtual void gebundenenWertZeigen(const vb::Variant& wert) = 0;
    // True once the user changed the value since it was shown.
    virtual bool DataChanged() const = 0;
    virtual void setDataChanged(bool geaendert) = 0;
    // Takes typed text that is not yet the value, as leaving the field
    // would; false when the field refused it.
    virtual bool eingabeUebernehmen() { return true; }
};

// VB colours (0x00BBGGRR, or a system colour) and Qt's.
QColor VbFarbe(int32_t rgb);
int32_t VbFarbeVon(const QColor& farbe);

}  // namespace ui
