/*
 * Searches the tables that can name a master record's key and returns the refusal text of the
 * first hit, or an empty string when no check finds a row. StammdatenVerwendung picks the checks
 * by kind; accounts go to kontoVerwendung, which has the longest chain. The helpers erste and
 * verwendet run the queries, and abgelehnt adds the closing sentence. With the direct link on,
 * account values and templates are read from the linked database, while bookings come from
 * BuchungsDatenbank.
 */
#include "masterdata/Stammdatenverwendung.h"

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Einrichtung.h"

namespace {

const QChar cr(13);
const QString kKeineLoeschung = QStringLiteral("Es ist daher keine Löschung möglich.");

// The first row of the statement, or Null when there is none.
vb::Variant erste(dao::Database& db, const QString& sql) {
    dao::Recordset rs = db.OpenRecordset(sql, dao::dbOpenSnapshot);
    // A Null in the first column looks the same as no row, so the selected column has to hold a
    // value in the rows that matter.
    const vb::Variant v = rs.Eof() ? vb::Variant::Null() : rs.Wert(0);
    rs.Close();
    return v;
}

bool verwendet(dao::Database& db, const QString& tabelle, const QString& bedingung) {
    // Selects the constant 1 and no table column, so a matching row can't be mistaken for a
    // missing one.
    return !erste(db, QStringLiteral("SELECT TOP 1 1 FROM ") + tabelle + QStringLiteral(" WHERE ") + bedingung).istNull();
}

QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

QString abgelehnt(const QString& satz) { return satz + cr + cr + kKeineLoeschung; }

QString kontoVerwendung(const QString& nr) {
    const MandantZustand& m = AktiverMandant();
    dao::Database db = m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
    // Quotes inside the number are doubled to keep the literal whole: A'1 becomes 'A''1'.
    const QString k = u'\'' + QString(nr).replace(u'\'', QStringLiteral("''")) + u'\'';
    // A posting is a month value other than 0; the first year in key order.
    QStringList monate;
    // Gives 24 conditions, from Monat01Soll to Monat12Haben. Nz lets a month without a value count
    // as 0, so it is no posting.
    for (int mo = 1; mo <= 12; ++mo)
        for (const char* seite : {"Soll", "Haben"})
            monate << QStringLiteral("Nz(Monat%1%2, 0) <> 0").arg(mo, 2, 10, QLatin1Char('0')).arg(QLatin1String(seite));
    const vb::Variant bebucht =
        erste(db, QStringLiteral("SELECT TOP 1 Buchungsjahr FROM Kontenwerte WHERE KontoNr = ") + k + QStringLiteral(" AND (") +
                      monate.join(QStringLiteral(" OR ")) + QStringLiteral(") ORDER BY Buchungsjahr"));
    if (!bebucht.istNull())
        return QStringLiteral("Auf dem Konto sind bereits Beträge verbucht!") + cr +
               QStringLiteral("Das Konto wurde bebucht im Jahr: ") + text(bebucht) + cr + cr + kKeineLoeschung;
    // Reached only when no month value was found; an opening balance alone also blocks the
    // deletion.
    const vb::Variant ab = erste(db, QStringLiteral("SELECT TOP 1 Buchungsjahr FROM Kontenwerte WHERE KontoNr = ") + k +
                                         QStringLiteral(" AND (Nz(ABSoll, 0) <> 0 OR Nz(ABHaben, 0) <> 0) ORDER BY Buchungsjahr"));
    if (!ab.istNull())
        return abgelehnt(QStringLiteral("Auf dem Konto ist ein Anfangsbestand eingetragen!") + cr +
                         QStringLiteral("Jahr des Anfangsbestands: ") + text(ab));
    // Bookings of 0 leave no month value, but still name the account.
    JournalIndizesSicherstellen();
    dao::Database& jdb = BuchungsDatenbank();
    // Asks column by column and stops at the first hit, so a booking counts whichever side names
    // the account.
    for (const char* spalte : {"Ausgangskonto", "Gegenkonto", "UStKonto"})
        if (verwendet(jdb, QStringLiteral("Journal"), QString::fromLatin1(spalte) + QStringLiteral(" = ") + k))
            return abgelehnt(QStringLiteral("Das Konto wird in Buchungen verwendet!"));
    if (verwendet(db, QStringLiteral("Buchungsvorlagen"),
                  QStringLiteral("Ausgangskonto = ") + k + QStringLiteral(" OR Gegenkonto = ") + k + QStringLiteral(" OR UStKonto = ") + k))
        return abgelehnt(QStringLiteral("Das Konto wird in Buchungsvorlagen verwendet!"));
    // The account's own row is left out, so an account that names itself as AutomatikUST doesn't
    // block its own deletion.
    const vb::Variant automatik =
        erste(db, QStringLiteral("SELECT TOP 1 KontoNr FROM Konten WHERE AutomatikUST = ") + k + QStringLiteral(" AND KontoNr <> ") + k);
    if (!automatik.istNull())
        return abgelehnt(QStringLiteral("Das Konto ist Automatik-Konto-USt des Kontos ") + text(automatik) + u'!');
    dao::Database mdb = m.MandantDatenbank;
    // UStKuerzel is read from the client's own database even with the direct link on, unlike the
    // account tables above.
    const vb::Variant kuerzel = erste(mdb, QStringLiteral("SELECT TOP 1 Nr FROM UStKuerzel WHERE UStKonto = ") + k);
    if (!kuerzel.istNull())
        return abgelehnt(QStringLiteral("Das Konto ist USt-Konto des Umsatzsteuerkürzels ") + text(kuerzel) + u'!');
    return {};
}

}  // namespace

QString StammdatenVerwendung(int16_t art, const vb::Variant& schluessel) {
    const MandantZustand& m = AktiverMandant();
    dao::Database mdb = m.MandantDatenbank;
    // Account numbers are text and must branch off before the conversion below, which would turn a
    // non-numeric one into 0.
    if (art == 1) return kontoVerwendung(text(schluessel).trimmed());
    double d = 0;
    // A Null, empty or unreadable key is looked up as 0. Only the conversion is guarded here;
    // errors from the queries further down still reach the caller.
    try {
        d = schluessel.istNull() || schluessel.istEmpty() ? 0 : vb::CDbl(schluessel);
    } catch (const vb::Fehler&) {
    }
    // The fraction is cut off, so 12.0 gives "12". The text holds only digits and perhaps a minus
    // sign and can go into the SQL without quote doubling.
    const QString n = QString::number(int64_t(d));
    switch (art) {
    case 5: {
        dao::Database db = m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
        if (verwendet(BuchungsDatenbank(), QStringLiteral("Journal"), QStringLiteral("Kostenstelle = ") + n))
            return abgelehnt(QStringLiteral("Die Kostenstelle ") + n + QStringLiteral(" wird in Buchungen verwendet!"));
        if (verwendet(db, QStringLiteral("Buchungsvorlagen"), QStringLiteral("Kostenstelle = ") + n))
            return abgelehnt(QStringLiteral("Die Kostenstelle ") + n + QStringLiteral(" wird in Buchungsvorlagen verwendet!"));
        return {};
    }
    case 106: {
        const QString was = QStringLiteral("Das Umsatzsteuerkürzel ") + n + QStringLiteral(" wird ");
        if (verwendet(BuchungsDatenbank(), QStringLiteral("Journal"), QStringLiteral("UStKuerzel = ") + n))
            return abgelehnt(was + QStringLiteral("in Buchungen verwendet!"));
        if (verwendet(mdb, QStringLiteral("Artikel"), QStringLiteral("UStKuerzel = ") + n))
            return abgelehnt(was + QStringLiteral("in Artikeln verwendet!"));
        if (verwendet(mdb, QStringLiteral("Vorgangszeilen"), QStringLiteral("UStKuerzel = ") + n))
            return abgelehnt(was + QStringLiteral("in Rechnungen verwendet!"));
        return {};
    }
    case 2001:
        if (verwendet(mdb, QStringLiteral("Vorgang"), QStringLiteral("KdNr = ") + n))
            return abgelehnt(QStringLiteral("Der Kunde ") + n + QStringLiteral(" wird in Rechnungen verwendet!"));
        return {};
    case 2002:
        // ArtikelNr is compared as text and needs the quotes, whereas KdNr above is compared as a
        // number.
        if (verwendet(mdb, QStringLiteral("Vorgangszeilen"), QStringLiteral("ArtikelNr = '") + n + u'\''))
            return abgelehnt(QStringLiteral("Der Artikel ") + n + QStringLiteral(" wird in Rechnungen verwendet!"));
        return {};
    // Templates (3), the client (107) and unknown codes have no check and come back empty.
    default: return {};
    }
}
