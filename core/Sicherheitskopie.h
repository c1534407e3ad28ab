#pragma once

#include <QDate>
#include <QString>

// Dated safety copies of a client database in the data folder: the client
// database's name with ".MDB" replaced by "_yyyymmdd.BAK", a ZIP archive
// holding the database under its plain name. At most one a day and client.

// The copy of the database file for a day: "/d/TLDN001.MDB" ->
// "/d/TLDN001_20261217.BAK". Only the file name is changed.
QString SicherheitskopiePfad(const QString& datenbankPfad, const QDate& tag);

// The name a database file is kept under when a restore or a changeover
// replaces it: "_yyyymmdd.SIK", else "_yyyymmdd_2.SIK", "_yyyymmdd_3.SIK" ...,
// the first that does not exist, so that a kept file is never replaced.
QString BehaltenerDateipfad(const QString& datenbankPfad, const QDate& tag);

// The daily safety copy of the active client's database, made before the
// database is opened: packs the file when the day's copy does not exist yet
// and, with SicherheitskopieTage above 0, deletes the client's copies dated
// before today minus that many days. A failure is reported and leaves no
// copy, so the next opening of the day tries again.
void SicherheitskopieErstellen();

// The clean-up alone: deletes the copies of the database dated before
// heute - tage; returns how many were deleted. tage 0 keeps every copy.
int SicherheitskopienAufraeumen(const QString& datenbankPfad, int tage, const QDate& heute);
