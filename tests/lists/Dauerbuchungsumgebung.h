/*
 * Fills the booking templates and their due dates by direct SQL on top of a list fixture. A
 * template comes from vorlage, and faellig adds a due month and day that refers to it by the same
 * number. The dates built by datum lie in booking year 2024.
 */
#pragma once

// Booking templates and their schedule of standing bookings for the tests
// of the due standing bookings' list and its booking command.

#include "ListenUmgebung.h"

// The base is a template parameter, so its db() is only found through this->.
template <class Basis = ListenTest>
class DauerbuchungsUmgebung : public Basis {
protected:
    // Net 100, tax 19, tax account 1576 and cost centre 7 stay fixed whatever brutto is. A null
    // pointer for an account, brutto or rechenart stores Null.
    void vorlage(int nr, bool dauer, const char* brutto, const char* ausgang, const char* gegen, bool ea = false,
                 const char* text = "Miete", const char* rechenart = "B") {
        this->db().SqliteAusfuehren(
            "INSERT INTO Buchungsvorlagen(Nr, Buchungstext, Ausgangskonto, Gegenkonto, UStKonto, Brutto, Netto, "
            "UStBetrag, UStProzent, EA, Dauerbuchung, Kostenstelle, Rechenart) VALUES(?, ?, ?, ?, '1576', ?, ?, ?, ?, ?, ?, 7, ?)",
            {vb::Variant(int16_t(nr)), vb::Variant(U(text)), ausgang ? vb::Variant(U(ausgang)) : vb::Variant::Null(),
             gegen ? vb::Variant(U(gegen)) : vb::Variant::Null(), brutto ? vb::Variant(C(brutto)) : vb::Variant::Null(),
             vb::Variant(C("100")), vb::Variant(C("19")), vb::Variant(19.0), vb::Variant(ea), vb::Variant(dauer),
             rechenart ? vb::Variant(U(rechenart)) : vb::Variant::Null()});
    }
    void faellig(int nr, int monat, int tag, bool gebucht = false) {
        this->db().SqliteAusfuehren("INSERT INTO Dauerbuchungen(VorlagenNr, Monat, Tag, Status) VALUES(?, ?, ?, ?)",
                                    {vb::Variant(int16_t(nr)), vb::Variant(int16_t(monat)), vb::Variant(int16_t(tag)),
                                     vb::Variant(gebucht)});
    }
    vb::Variant datum(int monat, int tag) { return vb::Variant::Datum(vb::DateSerial(2024, monat, tag)); }
};
