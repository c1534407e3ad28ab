#pragma once

#include <QString>
#include <exception>
#include <string>

namespace vb {

// A runtime error with its number and German description, as the program's
// message boxes show them ("Nr: " / "Beschreibung: "). Database errors derive
// from it, so one handler serves both.
class Fehler : public std::exception {
public:
    Fehler(long nummer, QString beschreibung, QString quelle = {});
    long Nummer() const noexcept { return m_nummer; }
    const QString& Beschreibung() const noexcept { return m_beschreibung; }
    const QString& Quelle() const noexcept { return m_quelle; }
    const char* what() const noexcept override { return m_what.c_str(); }

private:
    long m_nummer;
    QString m_beschreibung;
    QString m_quelle;
    std::string m_what;
};

// The runtime's own error numbers.
enum FehlerNr : long {
    vbUngueltigerAufruf = 5,     // Unzulässiger Prozeduraufruf oder ungültiges Argument
    vbUeberlauf = 6,             // Überlauf
    vbDivisionDurchNull = 11,    // Division durch Null
    vbTypenUnvertraeglich = 13,  // Typen unverträglich
    vbUngueltigesMuster = 93,    // Ungültige Musterzeichenfolge (Like)
    vbUnzulaessigeNullVerwendung = 94,
};

// Throws the runtime error with its German text.
[[noreturn]] void FehlerAusloesen(long nummer);
QString FehlerText(long nummer);

// The error state of a "trap and go on" step: the step runs, a failure is
// recorded here instead of ending the routine, and the caller tests it.
struct ErrObjekt {
    long Number = 0;
    QString Description;
    QString Source;
    void Clear() { Number = 0; Description.clear(); Source.clear(); }
    explicit operator bool() const { return Number != 0; }
};

// Runs f; a vb::Fehler (or a database error) is passed over: a step of
// which each may fail on its own without ending the routine.
template <class F>
void FehlerUebergehen(F&& f) {
    try {
        f();
    } catch (const Fehler&) {
    }
}

// Runs f; a vb::Fehler (or a database error) is caught into err and false returned.
template <class F>
bool Versuchen(ErrObjekt& err, F&& f) {
    err.Clear();
    try {
        f();
        return true;
    } catch (const Fehler& e) {
        err.Number = e.Nummer();
        err.Description = e.Beschreibung();
        err.Source = e.Quelle();
        return false;
    }
}

}  // namespace vb
