#pragma once

// Field-assignment files (".IZW") of the foreign-data import: eleven lines
// of one set-up of the window (source kind, folder, file, the text options,
// the Access table, the automatic pairing, the target table and the
// assignments joined by "@"). Written as UTF-8, read as UTF-8 or, from older
// files, CP1252.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct Importzuweisung {
    QString quellart;  // "Textformat", "dBase III" or "MS-Access"
    QString ordner;
    QString datei;
    bool oem = false;
    bool feldnamen = true;
    bool anfuehrung = false;
    QString trenner;
    QString accesstabelle;
    bool automatisch = true;
    QString zieltabelle;
    QStringList zuweisungen;
};

// The file's bytes: eleven lines ended by CR LF; check boxes as " 1 " / " 0 ".
QByteArray ZuweisungsdateiText(const Importzuweisung& z);
// The file's lines (at most eleven), each without surrounding blanks.
QStringList ZuweisungsdateiZeilen(const QByteArray& bytes);
// A check-box line: its number is not 0.
bool ZuweisungsdateiSchalter(const QString& zeile);
// Line 11 split at "@", each part trimmed (blanks and byte order marks),
// empty parts left out.
QStringList ZuweisungenAusZeile(const QString& zeile);

// The German message why a name typed for "Speichern unter..." cannot be
// a file name of the program folder; empty when it can.
QString ZuweisungsnamePruefen(const QString& name);
// The path of an assignment file of the program folder: name (trimmed) and
// endung appended.
QString Zuweisungspfad(const QString& name, const QString& endung = QString());
// Writes the file atomically; false when it could not be written.
bool ZuweisungsdateiSchreiben(const QString& pfad, const Importzuweisung& z);
