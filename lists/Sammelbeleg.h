#pragma once

// The collective voucher of one list window: the net debit or credit of
// every pair of financial account and counter (or VAT) account over a
// period. Each window keeps its result in a scratch database of its own, so
// that no other window or station can change what its list, print and
// export show; the file goes when the window closes.

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "platform/vb/Fehler.h"

class Sammelbelegdaten {
public:
    Sammelbelegdaten();
    ~Sammelbelegdaten();
    Sammelbelegdaten(const Sammelbelegdaten&) = delete;
    Sammelbelegdaten& operator=(const Sammelbelegdaten&) = delete;

    // Rebuilds the result from the client's journal of von..bis (day
    // numbers, both days included). On failure the result is empty, the
    // error in fehler.
    bool Ermitteln(double von, double bis, vb::ErrObjekt& fehler);
    // "Sammelbeleg IN '<file>'": the table as the list's SELECT names it.
    QString Quelle() const;
    QString Pfad() const { return m_pfad; }

private:
    bool anlegen(vb::ErrObjekt& fehler);
    QTemporaryDir m_ordner;
    QString m_pfad;
    bool m_angelegt = false;
};
