#pragma once

// The file list of the backup window without the window: filling it from
// an archive, sorting, the preselection, the counts of the selection and
// the one-version rule of a restore. Sizes and sums are 64-bit (doubles,
// exact to 2^53 bytes), so lists beyond 2 GiB count right.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "dialogs/Sicherungssaetze.h"
#include "platform/ui/TabellenArray.h"

namespace corvexa {

// The product key in the caller's product name: the prefix of its client
// files and whether it numbers its clients.
struct Produktschluessel {
    QString Maske;
    bool MandantNrAnzeigen = true;
};
Produktschluessel ProduktschluesselVon(const QString& iniAnwendung);
// The switch "SicherungmitAnfügeOption" of the caller's section; a text
// that is no Boolean counts as False.
bool AnfuegeOptionLesen(const QString& iniDatei, const QString& abschnitt);

enum Listenspalte : int { spAktion = 0, spDatei = 1, spStand = 2, spGroesse = 3, spArt = 4, spOrt = 5, spMuster = 6 };

enum Vorbelegungsart : int {
    VorbelegungAlle = 0,
    VorbelegungAktuellerMandant = 1,
    VorbelegungAlleMandanten = 2,
    VorbelegungZusatzdaten = 3,
    VorbelegungKeine = 4,
};

class Sicherungsliste {
public:
    ui::TabellenArray Liste;  // rows from 0, columns 0 to 6
    long Zeilen = 0;
    double Bytes = 0;
    bool Kopien = false;  // restore: some entry is a stored copy
    long GewaehlteDateien = 0;
    double GewaehlteBytes = 0;
    QStringList Speicherorte;  // the folders of the selection, in capitals

    // No rows, columns 0 to 6.
    void Leeren();
    // A restore row for an archive entry, classified by the patterns. An
    // entry whose name may not become a file name, or that no pattern
    // takes, gets neither folder nor pattern: it cannot be ticked.
    void EintragAnfuegen(const Mustertabelle& muster, const QString& name, int64_t groesse, const QDateTime& zeit);
    // Sorts by pattern number and name and takes count, bytes and the
    // copies flag.
    void Abschliessen(bool sichern);

    // Whether the row may be ticked (a restore row needs a folder).
    bool Waehlbar(long zeile) const;
    bool Gewaehlt(long zeile) const;

    // Column 0 of every row from the preselection, then the counts.
    void Vorauswahl(int art, bool nurGeaendert, bool sichern, const QString& hauptDateiname);
    // Selected files and bytes over all rows.
    void Zaehlen();
    // The folders of the selected rows, in capitals, in order of appearance.
    void SpeicherorteSammeln();
    // After row zeile was ticked in a restore list with copies: the other
    // versions of the same file (the file itself and its copies) are cleared.
    void AndereVersionenAbwaehlen(long zeile);

private:
    bool regelTrifft(long zeile, int art, const QString& hauptDateiname) const;
};

// The file name's group of versions: without copy marker, in capitals.
QString Versionsschluessel(const QString& dateiname);

}  // namespace corvexa
