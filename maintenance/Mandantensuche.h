#pragma once

// The search of a whole file system for client databases, as the data-folder
// window runs it. The walk stays on the file system it starts on, follows no
// symbolic link, lists every folder once (by device and inode, so that bind
// mounts and hard-linked trees end) and passes over folders it cannot read.

#include <QString>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

#include "platform/vb/Variant.h"

struct Mandantenfund {
    int32_t nummer = 0;
    QString ordner;  // with a trailing "/"
    QString datei;   // the file's name as it stands in the folder
    QString zuletzt;  // FundZeileFormatieren of the file's last change
};

// "tldn###*.mdb" for an empty (Null or Empty) number, else the one file name
// of that client ("TLDN005.MDB").
QString MandantenSuchmuster(const vb::Variant& nummer);
// A file name qualifies when it begins with "TLDN" and its last characters,
// as many as the pattern has, match it ("#" a digit, "*" any run), both
// without regard to case.
bool MandantennamePasst(const QString& name, const QString& muster);
// The client number of a qualifying name: its value from the fifth
// character on.
int32_t MandantennummerVonName(const QString& name);

// A file time as local date and time: "dd.mm.yyyy     hh:mm:ss".
QString FundZeileFormatieren(std::time_t zeit);

// Walks Pfad and everything below it on the same file system; each find goes
// to fund as soon as it is made, in the order the folders are listed. The
// walk stops after the entry it is on when laeuft turns false. Returns the
// number found. ordnerBegonnen, when given, hears each folder as its
// listing begins (on the walking thread).
long MandantenSuchen(const QString& Pfad, const QString& Muster, const std::function<void(Mandantenfund&&)>& fund,
                     const std::atomic<bool>& laeuft, const std::function<void(const std::string&)>& ordnerBegonnen = {});
