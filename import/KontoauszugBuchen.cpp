/*
 * Turns the rows of the import table into journal bookings of the chosen bank account. A first
 * phase works through the conditions for a run, some refusing it and others asking the user,
 * before a journal row is written. The second phase posts within one transaction, where journal
 * rows, totals, import records and the voucher cycle belong together. Only after the commit are
 * the table, the grid, the start number and the statement file brought in line with what was
 * posted. Rows of an earlier import are recognised by a fingerprint, once to mark them before the
 * checks and again inside the transaction.
 */
#include "import/KontoauszugBuchen.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <cmath>
#include <optional>
#include <set>

#include "button/QXXPButton.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Schema.h"
#include "core/Waehrung.h"
#include "import/ImportKontoauszug.h"
#include "import/KontoauszugDubletten.h"
#include "import/Kontoauszugleser.h"
#include "platform/files/Textfelder.h"
#include "platform/ui/Combo.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Format.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Abfrage.h"
#include "posting/Belegnummernkreise.h"
#include "posting/Buchen.h"
#include "posting/Rohsql.h"
#include "posting/Schluessel.h"
#include "posting/Zeitbezug.h"

using vb::Variant;

namespace {

const QChar CR(13);

// A missing cell, Null, Empty and a value without a text form all give "", so callers need to test
// for an empty text only.
QString text(const Variant* v) {
    if (!v || v->istNull() || v->istEmpty()) return {};
    return vb::alsText(*v).value_or(QString());
}

// An empty cell counts as zero, because a statement row normally fills only one of its two amount
// columns. Text that is no amount throws error 13 instead of passing as zero; inside the posting
// run that ends the whole run.
vb::Currency betrag(const Variant* v) {
    if (!v || v->istNull() || v->istEmpty()) return {};
    if (auto c = vb::alsCurrency(*v)) return *c;
    vb::Currency c;
    if (vb::TextAlsCurrency(text(v).trimmed(), c)) return c;
    throw vb::Fehler(13, QStringLiteral("Der Betrag \"%1\" ist keine Zahl.").arg(text(v)));
}

// The size is asked from the table definition, so the texts cut to it follow the column of the
// database at hand.
int feldgroesse(dao::Database& db, const char* feld) {
    return int(db.TableDefs(QStringLiteral("Journal")).Fields(QString::fromUtf8(feld)).Size());
}

// The file line is added only when the row has one above 0; it helps to find the row in the
// statement, as table row and file line can differ.
QString zeilenangabe(const KontoauszugZustand& z, long zeile) {
    const Zeilenangaben* a = z.Angaben(zeile);
    return a && a->dateizeile > 0 ? QStringLiteral("Zeile %1 (Dateizeile %2)").arg(zeile).arg(a->dateizeile)
                                  : QStringLiteral("Zeile %1").arg(zeile);
}

// Option 0: the statement file goes once every row of a complete reading is
// posted, and only while it is as it was read. What the result message says
// about the file, "" when it went or nothing was asked.
QString dateiNachDemBuchen(const KontoauszugZustand& z, Kontoauszugbuchung& e) {
    const QString pfad = z.Dateipfad();
    if (!z.Optionen[0] || pfad.isEmpty() || !QFile::exists(pfad)) return {};
    const Lesebericht& b = z.Bericht;
    QString grund;
    // The reasons are tested from the reading to the posting to the file itself, and the first
    // that applies is the one reported. A path changed since the reading counts as not read.
    if (b.datei != pfad || b.vorzeitig || b.zeilen < 1) {
        grund = QStringLiteral("sie nicht vollständig eingelesen wurde");
    } else if (z.Zeilenanzahl > 0 || b.gebucht < b.zeilen) {
        // The count of posted rows grows over several runs: of 40 rows read, a run of 30 leaves
        // the file in place, and a later run of the other 10 brings the count to 40 and lets it
        // go.
        grund = QStringLiteral("nicht alle ihre Buchungszeilen gebucht wurden");
    } else {
        // The bytes are read again and their SHA-256 compared with the one taken at the reading. A
        // file that can no longer be read, or not within the size limit, is treated like a changed
        // one and stays.
        const dateien::Dateiinhalt jetzt = dateien::DateiGanzLesen(pfad, GroessteKontoauszugdatei);
        if (!jetzt.ok() || QCryptographicHash::hash(jetzt.bytes, QCryptographicHash::Sha256) != b.pruefsumme)
            grund = QStringLiteral("sie seit dem Einlesen geändert wurde");
    }
    if (!grund.isEmpty()) return QStringLiteral("Die Kontoauszugsdatei wurde nicht gelöscht, da ") + grund + u'.';
    QFile datei(pfad);
    // A failed removal does not undo anything, as the bookings are committed by now; it only adds
    // a text to the result message.
    if (!datei.remove())
        return QStringLiteral("Die Kontoauszugsdatei ") + QDir::toNativeSeparators(pfad) +
               QStringLiteral(" konnte nicht gelöscht werden!") + CR + datei.errorString();
    e.dateiGeloescht = true;
    return {};
}

}  // namespace

// Refusals before the posting run return false and leave the result structure untouched. It is
// filled only when the run itself fails, with abgebrochen set, or when it was committed.
bool KontoauszugBuchen(ImportKontoauszug& f, Kontoauszugbuchung* ergebnis) {
    KontoauszugZustand& z = f.Zustand;
    MandantZustand& m = AktiverMandant();
    const QString bankkonto = f.Finanzkonto->BoundText();
    if (bankkonto.isEmpty()) {
        Meldung(QStringLiteral("Es ist noch kein Bankkonto als Ausgangskonto eingestellt!") + CR + CR +
                QStringLiteral("Bitte wählen Sie zuerst das Bankkonto aus."));
        f.Finanzkonto->setFocus();
        return false;
    }
    // A reading that ended early would post part of a statement; said before
    // "no rows", which a reading stopped at its start would give.
    if (z.Bericht.abbruchVerhindertBuchen) {
        Meldung(QStringLiteral("Der Kontoauszug wurde nicht vollständig gelesen und kann nicht gebucht werden:") + CR +
                z.Bericht.Zeile() + CR + CR + QStringLiteral("Bitte lesen Sie die Datei erneut ein."));
        f.TDBGrid1->setFocus();
        return false;
    }
    if (z.Zeilenanzahl < 1) {
        Meldung(QStringLiteral("Es sind momentan keine Buchungszeilen vorhanden!") + CR + CR +
                QStringLiteral("Bitte wählen Sie zuerst eine Importdatei bzw. den ") + CR +
                QStringLiteral("korrekten Ordner für den Import aus."));
        f.Importformat->setFocus();
        return false;
    }
    f.TDBGrid1->Update();
    // Rows an earlier import posted are marked anew: the client may have changed since the reading.
    long importiert = 0;
    try {
        // The table of imports has to exist before the rows can be compared with it. The bank
        // account goes into the comparison, so the same statement row under another account is a
        // different import.
        KontoauszugImporteAnlegen(m.MandantDatenbank);
        importiert = ImportierteMarkieren(z, bankkonto, true);
    } catch (const vb::Fehler& fehler) {
        Meldung(QStringLiteral("Die bereits importierten Buchungszeilen können nicht ermittelt werden!") + CR + CR +
                QStringLiteral("Nr: ") + QString::number(fehler.Nummer()) + CR + QStringLiteral("Beschreibung: ") +
                fehler.Beschreibung());
        f.TDBGrid1->setFocus();
        return false;
    }
    if (importiert > 0 && z.Optionen[4]) f.TDBGrid1->Refresh();
    // With nothing left to post the run ends here, before the checks could complain about rows
    // that are not going to be posted anyway.
    if (importiert >= long(z.Zeilen.size())) {
        Meldung(QStringLiteral("Alle Buchungszeilen dieses Kontoauszugs wurden bereits importiert!") + CR + CR +
                QStringLiteral("Der Kontoauszug wird nicht noch einmal gebucht."));
        f.TDBGrid1->setFocus();
        return false;
    }
    // Reads the marks set just above, so it is valid only after the marking. The posting loop does
    // not rely on it but asks the import records again.
    auto schonGebucht = [&z](long r) {
        const Zeilenangaben* a = z.Angaben(r);
        return a && a->importiert;
    };
    // The start values describe an empty year: with 0 and -1 a day would have to be at least 0 and
    // below 0. If the limits were left unset, no row would count as inside the year.
    double beginn = 0, ende = -1;
    BuchungsjahrGrenzen(beginn, ende);
    const ui::TabellenArray& t = z.Importtabelle;
    // The upper limit is the day after the last one, exclusive, so a booking on the last day with
    // a time of day still belongs to the year. A cell without a readable date is outside.
    auto imJahr = [&](long r) {
        const std::optional<double> tag = vb::alsDatum(t.Value(r, SpalteDatum));
        return tag && *tag >= beginn && *tag < ende + 1;
    };
    long kontofehler = 0, datumsfehler = 0, ohneDatum = 0, imBuchungsjahr = 0;
    long ersteMarke = 0;
    QString markengrund;
    f.Pruefung.Vergessen();
    for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) {
        if (schonGebucht(r)) continue;  // not posted, so not checked
        const Zeilenbefund b = f.Pruefung.Pruefen(z, r);
        // Only the first row with a reading or amount fault is kept for the message. The loop
        // still goes on, so that the other rows are checked and the counts are complete.
        if ((b.art == Zeilenfehler::Lesefehler || b.art == Zeilenfehler::Betraege) && ersteMarke == 0) {
            ersteMarke = r;
            markengrund = b.grund;
        }
        // The date and the accounts are counted apart, as both are checked
        // on every row; the accounts only of the rows the year can take.
        if (!imJahr(r)) {
            ++datumsfehler;
            // Rows without any date are counted a second time, because they cannot be left for
            // another year and so rule out a partial run further down.
            if (!vb::alsDatum(t.Value(r, SpalteDatum))) ++ohneDatum;
            continue;
        }
        ++imBuchungsjahr;
        const QString gegen = text(t.Zelle(r, SpalteGegKto)).trimmed(), ust = text(t.Zelle(r, SpalteUStKto)).trimmed();
        // The contra account must be known, while the tax account may be empty and is checked only
        // when filled. A row with both accounts wrong counts once, as the message speaks of rows.
        if (!f.Pruefung.KontoBekannt(gegen) || (!ust.isEmpty() && !f.Pruefung.KontoBekannt(ust))) ++kontofehler;
    }
    if ((kontofehler > 0 || datumsfehler > 0 || ersteMarke > 0) && z.Optionen[4]) {
        f.TDBGrid1->Refresh();
        f.SpaltenLayoutSetzen();
    }
    // A faulty row first: its mark names the file line, and a date or an
    // account the reader could not fill would only hide it.
    if (ersteMarke > 0) {
        Meldung(QStringLiteral("Die Buchungszeile ") + zeilenangabe(z, ersteMarke) + QStringLiteral(" ist fehlerhaft:") + CR +
                markengrund + CR + CR + QStringLiteral("Bitte korrigieren oder löschen Sie die Zeile!"));
        f.TDBGrid1->setFocus();
        return false;
    }
    if (kontofehler > 0) {
        Meldung(QStringLiteral("Es sind ") + QString::number(kontofehler) + QStringLiteral(" Buchungszeilen ohne bzw. falschem") +
                CR + QStringLiteral("Gegenkonto bzw. UStKonto vorhanden, die nicht verbucht werden können!") + CR + CR +
                QStringLiteral("Bitte ergänzen Sie die Eingabe!"));
        f.TDBGrid1->setFocus();
        return false;
    }
    // A statement over the year end: the booking year's rows may go now,
    // the others stay for the import after the change of year, where the
    // duplicate check passes over what went now.
    bool nurImJahr = false;
    if (datumsfehler > 0) {
        const QString satz = QStringLiteral("Es sind ") + QString::number(datumsfehler) +
                             QStringLiteral(" Buchungszeilen mit einem Datum außerhalb") + CR +
                             QStringLiteral("des aktuellen Buchungsjahres vorhanden!") + CR + CR;
        const QString jahr = QString::number(m.AktuellesBuchungsjahr) + CR + vb::DatumAlsText(beginn) +
                             QStringLiteral(" - ") + vb::DatumAlsText(ende);
        // A partial run needs rows for this year, and a date on each of the others. With 9 rows
        // inside and 3 dated in the next year the user is asked; if one of the 3 has no date, or
        // none of the 12 is inside, the run is refused.
        if (ohneDatum > 0 || imBuchungsjahr == 0) {
            Meldung(satz + QStringLiteral("Bitte wählen Sie einen zum Buchungsjahr ") + jahr + CR +
                    QStringLiteral("passenden Kontoauszug aus."));
            f.TDBGrid1->setFocus();
            return false;
        }
        if (Meldung(satz + QStringLiteral("Sollen nur die ") + QString::number(imBuchungsjahr) +
                        QStringLiteral(" Buchungszeilen des Buchungsjahres ") + jahr + CR + QStringLiteral("gebucht werden?") +
                        CR + CR +
                        QStringLiteral("Die übrigen Buchungszeilen bleiben im Fenster; nach dem Jahreswechsel bucht ein "
                                       "erneuter Import der Datei nur sie."),
                    knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) != knopf::vbYes) {
            f.TDBGrid1->setFocus();
            return false;
        }
        // From here the posting loop passes over rows outside the year. While this stays false
        // there are none among the rows checked, since a count above 0 either got here or
        // returned.
        nurImJahr = true;
    }
    // Voucher numbers the journal already holds in the booking year.
    {
        QStringList doppelt;
        long doppeltZeilen = 0;
        long ersteZeile = 0;
        try {
            std::set<QString> nummern;
            for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) {
                const QString beleg = text(t.Zelle(r, SpalteBelegNr)).trimmed();
                // Only the numbers of rows this run would post are collected; an imported row
                // would otherwise meet its own booking in the journal and raise a false question.
                if (!beleg.isEmpty() && !schonGebucht(r) && imJahr(r)) nummern.insert(beleg);
            }
            std::set<QString> vergeben;
            if (!nummern.empty()) {
                dao::Database& db = BuchungsDatenbank();
                // The same half-open range as in the row check, so that journal and table agree on
                // what the booking year is. Numbers used in other years do not matter.
                dao::Anweisung a(db, "SELECT DISTINCT Belegnummer FROM " + rohsql::Tabelle(db, QStringLiteral("Journal")) +
                                         " WHERE Belegdatum >= ?1 AND Belegdatum < ?2 AND Belegnummer IS NOT NULL");
                a.Binden(1, Variant::Datum(beginn), dao::dbDate);
                a.Binden(2, Variant::Datum(ende + 1), dao::dbDate);
                while (a.Schritt()) {
                    const Variant v = a.Spalte(0);
                    // Compared here and not in the query, because both sides are trimmed first: a
                    // journal number stored with blanks around it still matches.
                    const QString n = text(&v).trimmed();
                    if (nummern.count(n)) vergeben.insert(n);
                }
            }
            // A second pass over the table turns the numbers found back into rows, and is skipped
            // when none was found. The rows are counted in full, while the message lists at most
            // five different numbers.
            for (long r = t.LowerBound(1); r <= t.UpperBound(1) && !vergeben.empty(); ++r) {
                const QString beleg = text(t.Zelle(r, SpalteBelegNr)).trimmed();
                if (beleg.isEmpty() || schonGebucht(r) || !imJahr(r) || !vergeben.count(beleg)) continue;
                if (ersteZeile == 0) ersteZeile = r;
                ++doppeltZeilen;
                if (doppelt.size() < 5 && !doppelt.contains(beleg)) doppelt << beleg;
            }
        } catch (const vb::Fehler& fehler) {
            Meldung(rohsql::Fehlerzeilen(QStringLiteral("Die Belegnummern des Journals können nicht geprüft werden!"), fehler));
            f.TDBGrid1->setFocus();
            return false;
        }
        if (doppeltZeilen > 0) {
            const QString liste = doppelt.join(QStringLiteral(", ")) + (doppeltZeilen > doppelt.size() ? QStringLiteral(", …") : QString());
            if (Meldung((doppeltZeilen == 1 ? QStringLiteral("Die Belegnummer ") + liste + QStringLiteral(" der Buchungszeile ") +
                                                  zeilenangabe(z, ersteZeile) + QStringLiteral(" ist")
                                            : QStringLiteral("Die Belegnummern ") + liste + QStringLiteral(" von ") +
                                                  QString::number(doppeltZeilen) + QStringLiteral(" Buchungszeilen sind")) +
                            QStringLiteral(" im Buchungsjahr ") + QString::number(m.AktuellesBuchungsjahr) +
                            QStringLiteral(" bereits im Journal vergeben.") + CR + CR +
                            QStringLiteral("Sollen die Buchungszeilen trotzdem mit diesen Belegnummern gebucht werden?"),
                        knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) != knopf::vbYes) {
                f.StartbelegNr->setFocus();
                return false;
            }
        }
    }

    // Asked last, when the other conditions are met, so that a user who agrees is not turned away
    // afterwards by a check of the rows.
    if (importiert > 0 &&
        Meldung(QStringLiteral("Es wurden bereits ") + QString::number(importiert) + QStringLiteral(" der ") +
                    QString::number(z.Zeilen.size()) + QStringLiteral(" Buchungszeilen dieses Kontoauszugs importiert.") +
                    CR + CR + QStringLiteral("Sollen nur die übrigen Buchungszeilen gebucht werden?"),
                knopf::vbYesNo | knopf::vbQuestion | knopf::vbDefaultButton2) != knopf::vbYes) {
        f.TDBGrid1->setFocus();
        return false;
    }

    Sanduhr(true);
    Kontoauszugbuchung e;
    // The highest voucher number posted. Not the start number: after a run
    // it shows the next free number, which a later run need not have used.
    QString hoechste;
    // Lets the error message name the row being posted; 0 stands for a step that belongs to no
    // single row.
    long zeileImLauf = 0;
    std::set<long> erledigt;  // posted now or by an earlier import: they leave the table
    try {
        dao::Database& db = BuchungsDatenbank();
        const int belegLaenge = feldgroesse(db, "Belegnummer"), textLaenge = feldgroesse(db, "Buchungstext");
        // The batch number is used only with a direct connection. A field that does not hold a
        // number gives 0.
        const int32_t stapel = m.Direktverbindung ? int32_t(f.StapelNr->text().trimmed().toLong()) : 0;
        // Every write below up to Festschreiben belongs to this transaction. An error thrown
        // before that call skips the commit, and the table in the window is still unchanged then.
        rohsql::Transaktion lauf(rohsql::Arbeitsbereich());
        // The write lock before anything is read: a second station posting the
        // same statement waits here until this run is committed and then finds
        // its rows imported, instead of both reading first and one failing.
        m.MandantDatenbank.SqliteAusfuehren("DELETE FROM " + rohsql::Tabelle(m.MandantDatenbank, KontoauszugImporteTabelle) +
                                            " WHERE 0");
        dao::Recordset journal = db.OpenRecordset(QStringLiteral("Journal"), dao::dbOpenTable);
        dao::Recordset konten = db.OpenRecordset(QStringLiteral("Konten"), dao::dbOpenTable);
        // The index must be chosen before the Seek on the tax account below.
        konten.Index(QStringLiteral("PrimaryKey"));
        std::optional<int32_t> lfdNr;  // counted on once the run holds the write lock
        Sammelbuchung sammel;
        // Checked again inside the run: another station may have posted the same statement meanwhile.
        Importabgleich abgleich(m.MandantDatenbank, db);
        for (long r = t.LowerBound(1); r <= t.UpperBound(1); ++r) {
            zeileImLauf = r;
            // Table rows and the entries of Zeilen run in parallel, the first table row belonging
            // to entry 0. Whoever removes or inserts rows has to keep both in step, or a row would
            // be recorded under the fingerprint of another.
            const QString abdruck = Fingerabdruck(bankkonto, z.Zeilen[size_t(r - t.LowerBound(1))].schluessel);
            if (abgleich.Importiert(abdruck)) {
                // Tested before the year and the month lock, so a row posted earlier leaves the
                // table even when its date would keep it from being posted now.
                ++e.schonImportiert;
                erledigt.insert(r);
                continue;
            }
            if (nurImJahr && !imJahr(r)) {
                ++e.andererJahr;
                continue;
            }
            // Cuts off a time of day, so that the journal holds whole days. The conversion finds a
            // date here, as rows without one made the run stop earlier.
            const double datum = std::trunc(vb::CDate(t.Value(r, SpalteDatum)));
            if (BuchungsmonatGesperrt(datum)) {
                // The row is not added to erledigt and so stays in the window, where it can be
                // posted once its month is open.
                ++e.gesperrt;
                continue;
            }
            const vb::Currency haben = betrag(t.Zelle(r, SpalteHaben)), soll = betrag(t.Zelle(r, SpalteSoll));
            // A positive amount in the credit column decides the direction; otherwise the debit
            // column supplies the amount. Credit 250.00 with an empty debit cell gives EA true and
            // a gross amount of 250.00.
            const bool ea = haben > vb::Currency();
            const vb::Currency brutto = ea ? haben : soll;
            QString ust = text(t.Zelle(r, SpalteUStKto)).trimmed();
            double satz = 0;
            if (!ust.isEmpty()) {
                konten.Seek(QStringLiteral("="), Variant(ust));
                if (!konten.NoMatch()) {
                    const Variant p = konten.Wert(QStringLiteral("USTProzent"));
                    satz = p.istNull() || p.istEmpty() ? 0 : vb::CDbl(p);
                }
            }
            vb::Currency steuer;
            // The statement amount includes the tax, so the tax is taken out of it: at 19 percent,
            // 119.00 gives 19 * (119 / 119) = 19.00 and a net amount of 100.00. Without a rate the
            // tax account is dropped as well, and the booking carries Null there.
            if (satz != 0) steuer = BetragRunden(Variant(satz * (brutto.toDouble() / (100 + satz))));
            else ust.clear();
            if (!lfdNr) {
                // Asked for once, at the first row really posted, and then counted on in memory. A
                // run that posts nothing asks for no number.
                const Variant n = NaechsterSchluessel(2, false);
                if (n.istEmpty() || n.istNull())
                    throw vb::Fehler(3021, QStringLiteral("Die nächste laufende Nummer des Journals ist nicht lesbar."));
                lfdNr = vb::CLng(n);
            }
            // Cut to the size of the column, as a longer text would not fit the field. The cut
            // number is also the one compared for the highest number below.
            const QString beleg = text(t.Zelle(r, SpalteBelegNr)).left(belegLaenge);
            journal.AddNew();
            journal.SetzeWert(QStringLiteral("LfdNr"), Variant(*lfdNr));
            journal.SetzeWert(QStringLiteral("Belegdatum"), Variant::Datum(datum));
            if (!beleg.isEmpty()) journal.SetzeWert(QStringLiteral("Belegnummer"), Variant(beleg));
            journal.SetzeWert(QStringLiteral("Buchungstext"), Variant(text(t.Zelle(r, SpalteText)).left(textLaenge)));
            journal.SetzeWert(QStringLiteral("Rechenart"), Variant(QStringLiteral("B")));
            journal.SetzeWert(QStringLiteral("EA"), Variant(ea));
            journal.SetzeWert(QStringLiteral("Ausgangskonto"), Variant(bankkonto));
            journal.SetzeWert(QStringLiteral("Gegenkonto"), Variant(text(t.Zelle(r, SpalteGegKto)).trimmed()));
            journal.SetzeWert(QStringLiteral("Brutto"), Variant(brutto));
            journal.SetzeWert(QStringLiteral("UStKonto"), ust.isEmpty() ? Variant::Null() : Variant(ust));
            journal.SetzeWert(QStringLiteral("Netto"), Variant(brutto - steuer));
            journal.SetzeWert(QStringLiteral("UStBetrag"), Variant(steuer));
            journal.SetzeWert(QStringLiteral("UStProzent"), Variant(satz));
            journal.SetzeWert(QStringLiteral("Buchungsart"), Variant(QStringLiteral("IM")));
            // Statement amounts are booked in the main currency: the currency amount equals the
            // gross amount, with rate and unit 1.
            journal.SetzeWert(QStringLiteral("Währungsbetrag"), Variant(brutto));
            journal.SetzeWert(QStringLiteral("Währung"), Variant(m.Hauptwährung.trimmed()));
            journal.SetzeWert(QStringLiteral("Währungkurs"), Variant(1.0));
            journal.SetzeWert(QStringLiteral("Währungseinheit"), Variant(1.0));
            journal.SetzeWert(QStringLiteral("Währungsstellen"), Variant(m.HauptwährungNachkomma));
            if (m.Direktverbindung) {
                journal.SetzeWert(QStringLiteral("StapelNr"), Variant(stapel));
                journal.SetzeWert(QStringLiteral("Splittbuchung"), Variant(false));
            }
            BuchungsWerteFeld werte;
            // The values are taken from the new record after its fields are set and before Update,
            // so the totals are built from what the journal is about to receive.
            BuchungswerteMerken(2, werte, journal);
            vb::ErrObjekt abgelehnt;
            // A row the totals cannot take fails the whole run: a statement is posted whole or not at all.
            if (!sammel.Hinzufuegen(werte, &abgelehnt))
                throw vb::Fehler(abgelehnt.Number ? abgelehnt.Number : 5, abgelehnt.Description);
            journal.Update();
            // Must come before the number is counted up, so that the import record names the
            // booking just written.
            abgleich.Eintragen(abdruck, bankkonto, *lfdNr, datum, brutto);
            ++*lfdNr;
            ++e.erzeugt;
            erledigt.insert(r);
            if (!beleg.isEmpty() && (hoechste.isEmpty() || BelegnummernVergleichen(hoechste, beleg) < 0)) hoechste = beleg;
        }
        // Errors in the closing steps concern the run as a whole and must not be blamed on the
        // last row.
        zeileImLauf = 0;
        journal.Close();
        konten.Close();
        vb::ErrObjekt fehler;
        // The totals gathered row by row are completed before the commit, so that a failure here
        // also takes the bookings back.
        if (!sammel.Abschliessen(false, &fehler)) throw vb::Fehler(fehler.Number, fehler.Description);
        // The voucher cycle goes up in the same unit as the bookings: when
        // asked, and always when the client counts voucher numbers from it,
        // as the booking mask would otherwise propose these numbers again.
        const bool kreislaufZaehlt = m.Beleghoch != 0 && m.AktuellerBelegkreislauf >= 0;
        // Nothing is noted when the run posted no row or only rows without a voucher number, as
        // there is no highest number then.
        if (e.erzeugt > 0 && (z.Optionen[1] || kreislaufZaehlt) && !hoechste.isEmpty()) {
            BelegkreislaufVerwalten(false);
            // A client without a current cycle has a negative value here; the number is then noted
            // in cycle 0.
            const int16_t kreislauf = m.AktuellerBelegkreislauf < 0 ? int16_t(0) : m.AktuellerBelegkreislauf;
            vb::ErrObjekt f2;
            if (!BelegnummerVermerken(kreislauf, hoechste, &f2)) throw vb::Fehler(f2.Number, f2.Description);
        }
        // Up to here a failure ends in the handler below. What follows changes only the window and
        // the file, so it must stay behind this line.
        lauf.Festschreiben();
    } catch (const vb::Fehler& fehler) {
        Sanduhr(false);
        Meldung(QStringLiteral("Bei der automatischen Verbuchung sind Fehler aufgetreten!") + CR +
                (zeileImLauf > 0 ? QStringLiteral("Buchungszeile ") + zeilenangabe(z, zeileImLauf) + CR : QString()) + CR +
                QStringLiteral("Nr: ") + QString::number(fehler.Nummer()) + CR + QStringLiteral("Beschreibung: ") +
                fehler.Beschreibung());
        f.Command1[0]->setFocus();
        // The counts gathered so far are thrown away, since their bookings were not committed; the
        // caller gets only the abort and the unchanged number of rows.
        if (ergebnis) {
            *ergebnis = Kontoauszugbuchung{};
            ergebnis->abgebrochen = true;
            ergebnis->verblieben = z.Zeilenanzahl;
        }
        return false;
    }
    // Rows left (their month locked) stay in the window for another run.
    for (long r : erledigt)
        if (const Zeilenangaben* a = z.Angaben(r); a && a->ausDatei) ++z.Bericht.gebucht;
    // Must follow the counting above: the row numbers in erledigt refer to the table before the
    // removal, and afterwards the same numbers would reach other rows.
    z.ZeilenEntfernen(erledigt);
    z.Zeilenanzahl = std::max<long>(0, z.Importtabelle.Count(1));
    e.verblieben = z.Zeilenanzahl;
    if (!erledigt.empty()) {
        // The selection is cleared because its marks refer to rows that have gone or moved up.
        f.TDBGrid1->SelBookmarks().Clear();
        f.TDBGrid1->ReBind();
        f.TDBGrid1->Refresh();
    }
    // The next reading or renumbering goes on after the numbers now used.
    if (e.erzeugt > 0 && !hoechste.isEmpty()) {
        Variant naechste(hoechste);
        bool ueberlauf = false;
        // The next number has to fit the input field. On overflow there is no own proposal, and
        // only the one from the cycle can still fill the field.
        WertHochzaehlen(naechste, int(f.StartbelegNr->maxLength()), &ueberlauf);
        QString text = ueberlauf ? QString() : vb::alsText(naechste).value_or(QString());
        // Another station may have drawn further numbers from the cycle.
        if (m.Beleghoch != 0 && m.AktuellerBelegkreislauf >= 0) {
            BelegkreislaufVerwalten(false);
            const QString vorschlag = BelegnummerVorschlagen(m.AktuellerBelegkreislauf);
            // The higher of the two numbers wins: with 120 as the highest posted, the own proposal
            // is 121, but a cycle already at 125 gives 125.
            if (!vorschlag.isEmpty() && (text.isEmpty() || BelegnummernVergleichen(text, vorschlag) < 0)) text = vorschlag;
        }
        if (!text.isEmpty()) {
            f.StartbelegNr->setText(text);
            // Taken back from the field and not from the text, so that the stored values match
            // what the field really shows. Old and new value are set alike, so the change does not
            // look like an input of the user.
            z.StartbelegNr = z.StartbelegNrAlt = f.StartbelegNr->text();
        }
    }
    // Runs after the rows are removed and counted, because it decides by both. It also sets
    // dateiGeloescht, and so must come before the result is handed to the caller.
    const QString datei = dateiNachDemBuchen(z, e);
    Sanduhr(false);
    Meldung(QStringLiteral("Automatische Buchungen: ") + f.windowTitle() + CR + CR + QStringLiteral("Erzeugte Buchungen: ") +
            QString::number(e.erzeugt) + CR + QStringLiteral("Fehlerhafte Buchungen: ") + QString::number(e.fehlerhaft) + CR +
            QStringLiteral("Nicht gebucht wegen aktiviertem Monatsabschluss: ") + QString::number(e.gesperrt) +
            (e.schonImportiert > 0
                 ? CR + QStringLiteral("Nicht gebucht, da bereits importiert: ") + QString::number(e.schonImportiert)
                 : QString()) +
            (e.andererJahr > 0 ? CR + QStringLiteral("Nicht gebucht, da außerhalb des Buchungsjahres: ") +
                                      QString::number(e.andererJahr)
                                : QString()) +
            (e.verblieben > 0 ? CR + QStringLiteral("Im Fenster verbliebene Buchungszeilen: ") + QString::number(e.verblieben)
                              : QString()) +
            (datei.isEmpty() ? QString() : QString(CR) + CR + datei));
    if (ergebnis) *ergebnis = e;
    return true;
}
