#pragma once

#include "platform/ui/Eingabefeld.h"

namespace ui {

// The text input: a maximum length, single or multi-line, masked for
// passwords, and a drop-down button that opens a larger editor of the text
// (or whatever the window does in DropOpen, cancelling it).
class Textfeld : public Eingabefeld {
    Q_OBJECT
    Q_PROPERTY(int MaxLength READ MaxLength WRITE setMaxLength)
    Q_PROPERTY(bool MultiLine READ MultiLine)
public:
    explicit Textfeld(QWidget* parent = nullptr, bool mehrzeilig = false);

    // 0: no limit.
    int MaxLength() const { return m_maxLaenge; }
    void setMaxLength(int laenge);
    bool MultiLine() const { return mehrzeile() != nullptr; }
    // A character that stands for every typed one (empty: plain text).
    QString PasswordChar() const { return m_passwortZeichen; }
    void setPasswordChar(const QString& zeichen);

    QString Value() const { return Text(); }
    void setValue(const QString& text);

    vb::Variant gebundenerWert() const override { return vb::Variant(Text()); }
    void gebundenenWertZeigen(const vb::Variant& wert) override;

protected:
    QString textFuer(bool fokus) const override;
    bool textUebernehmen(const QString& text) override;
    void wertLoeschen() override { m_wert.clear(); }
    QWidget* dropDownBauen() override;
    void dropDownVorbereiten(QWidget* w) override;

private:
    void laengeBegrenzen();
    QString m_wert;
    int m_maxLaenge = 0;
    QString m_passwortZeichen;
};

}  // namespace ui
