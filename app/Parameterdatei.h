#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// The settings file "Taldrin.DEF" of the former 16-bit version: one record
// of 1024 bytes, little-endian 16-bit numbers, a 32-bit float for the font
// size, texts padded with blanks. A first start offers to take its settings
// over into the INI file; the file itself stays as it is.

struct Parametersatz {
    static constexpr int Laenge = 1024;

    QString Datenlaufwerk;
    QString SicherungsLaufwerk;
    int16_t Fensterzustand = 0;
    int16_t Breite = 0, Hoehe = 0, Oben = 0, Links = 0;
    int16_t Kindfensterzustand = 0;
    int16_t AktiverMandant = 0;
    int16_t FeldbeschriftunginKlein = 0;
    int16_t VariableSchriften = 0;
    int16_t KontenSaldoForm = 0;
    std::array<int16_t, 11> BuchungsMaskeKopierfeld{};
    QString Schriftart;
    float Schriftpoint = 0;
    int16_t Funktionsleiste = 0;
    int16_t Statuszeile = 0;
    std::array<int16_t, 5> RgMaskeKopierfeld{};
    int16_t RgZahlungsbetragAnzeigen = 0;
    int16_t RgRechenartVorgabe = 0;
    int16_t EingabefelderHervorheben = 0;
};

// The record's fields; false when the data are not exactly one record long.
bool ParametersatzLesen(const QByteArray& daten, Parametersatz& satz);

// Writes the record's settings as INI keys, in their fixed order.
void ParametersatzUebernehmen(const Parametersatz& satz);

// Asks, reads the program folder's "Taldrin.DEF" and takes its settings over;
// a file of another length is passed over without a word.
void ParameterdateiUebernehmen();
