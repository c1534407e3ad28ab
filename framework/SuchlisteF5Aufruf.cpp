/*
 * Opens the F5 list for callers that have a filled SuchlisteF5Angaben, or hands the request to
 * SuchlisteF5Zeigen when that is set; the journal variant just fills the request.
 */
#include "framework/SuchlisteF5Aufruf.h"

#include <QApplication>

#include "framework/SuchlisteF5.h"
#include "platform/vb/Fehler.h"

std::function<dao::Lesezeichen(const SuchlisteF5Angaben&)> SuchlisteF5Zeigen;

dao::Lesezeichen SuchlisteF5Aufrufen(const SuchlisteF5Angaben& a) {
    if (SuchlisteF5Zeigen) return SuchlisteF5Zeigen(a);
    SuchlisteF5 fenster(QApplication::activeWindow());
    // Copied because the request is const while SuchArt takes a modifiable recordset.
    dao::Recordset rs = a.RecSet;
    fenster.SuchArt(rs, a.SuchFeld, a.SQLText, a.ft, a.VorgabeSuchRec, a.AufrufSuchVorgabe, a.F3SuchText, a.Videofeld,
                    a.StammArt);
    // Must precede the modal show, whose loading runs the first query.
    fenster.SuchDatenbank(a.SuchDatenbank);
    fenster.ZeigenModal();
    const std::optional<dao::Lesezeichen> lz = fenster.SuchBookmark();
    return lz ? *lz : dao::Lesezeichen();
}

dao::Lesezeichen JournalSuchlisteAufrufen(dao::Recordset rs, const QString& sql, const QString& bedingung, const QFont& ft,
                                          const dao::Database& db) {
    SuchlisteF5Angaben a;
    a.RecSet = rs;
    a.SuchFeld = QStringLiteral("LfdNr");
    a.SQLText = sql;
    a.ft = ft;
    // If the key cannot be read, the list opens without a preselection.
    vb::FehlerUebergehen([&] {
        if (!rs.Bof() && !rs.Eof()) a.VorgabeSuchRec = rs.Wert(QStringLiteral("LfdNr"));
    });
    a.AufrufSuchVorgabe = bedingung;
    // Kind 2 in SuchlistenartLesen: sorted by LfdNr, with the Journal's saved searches.
    a.StammArt = 2;
    a.SuchDatenbank = db;
    return SuchlisteF5Aufrufen(a);
}
