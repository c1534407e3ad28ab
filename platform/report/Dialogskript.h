#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QDialog;

namespace report {

// Answers for tests, like the message boxes' AntwortSkript: while one is
// alive the engine's dialogs (progress aside) are handed to its steps
// instead of being shown. A step sets the dialog's widgets and returns its
// result (QDialog::Accepted or Rejected); an empty queue cancels.
class Dialogskript {
public:
    using Schritt = std::function<int(QDialog&)>;
    Dialogskript();
    ~Dialogskript();
    Dialogskript(const Dialogskript&) = delete;
    Dialogskript& operator=(const Dialogskript&) = delete;

    Dialogskript& schritt(Schritt s) { m_schritte.push_back(std::move(s)); return *this; }
    // The titles of the dialogs shown, in order.
    const std::vector<QString>& titel() const { return m_titel; }
    int offeneSchritte() const { return int(m_schritte.size()); }
    static Dialogskript* aktiv();

private:
    friend int DialogAusfuehren(QDialog& d);
    std::deque<Schritt> m_schritte;
    std::vector<QString> m_titel;
    Dialogskript* m_vorher;
};

// exec(), or the script's next step.
int DialogAusfuehren(QDialog& d);

}  // namespace report
