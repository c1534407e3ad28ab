#pragma once

#include <QString>
#include <memory>

// The active client's database held by this station alone, for work that
// must not meet another station half-way (the change of booking year, the
// change of the main currency). While held, no other station can open the
// client; the own handle stays open with its recordsets.

class MandantExklusiv {
public:
    // Tries to take the hold; Gehalten() tells whether it was taken.
    // nummer and text get the engine's refusal (3045 while another opener
    // is registered, 3027 without an open writable database).
    MandantExklusiv();
    ~MandantExklusiv();  // shared again
    MandantExklusiv(const MandantExklusiv&) = delete;
    MandantExklusiv& operator=(const MandantExklusiv&) = delete;

    bool Gehalten() const { return m_gehalten; }
    long Fehlernummer() const { return m_nummer; }
    // Ends the hold before the object goes.
    void Freigeben();

private:
    bool m_gehalten = false;
    long m_nummer = 0;
};

// The hold, or nullptr after the refusal was shown: satz, the computers and
// users that still have the client open, and the request to close it there
// (under titel; empty: the program's title). Nothing has changed then.
std::unique_ptr<MandantExklusiv> MandantExklusivHalten(const QString& satz, const QString& titel = {});

// The refusal text while other stations have the client open: satz, an empty
// line, the stations (wer, as AndereStationen gives them) and the request.
QString AndereArbeitsplaetzeText(const QString& satz, const QString& wer);
