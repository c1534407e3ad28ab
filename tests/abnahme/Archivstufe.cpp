// Stage 11, second half: the closed year's archive opened read-only through
// the archive window, every booking of the year in it, nothing writable.
#include "AbnahmeUmgebung.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLabel>

#include "button/QXXPButton.h"
#include "maintenance/Archivierung.h"
#include "maintenance/Jahresarchiv.h"
#include "maintenance/JahresarchivAnsicht.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Format.h"

namespace {

// SHA-256 over the whole content; a file that cannot be opened gives an empty array instead of a
// failure.
QByteArray pruefsumme(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Amount as text with grouping and two decimals, used for the comparisons to the cent and for the
// expected text of the totals line.
QString geld(const vb::Currency& c) { return vb::Format(vb::Variant(c), QStringLiteral("#,##0.00")); }

}  // namespace

void Abnahme::jahresarchivAnsehen() {
    // The year change made the archive of the closed year.
    const QString pfad = JahresarchivPfad(int16_t(jahr));
    ASSERT_TRUE(QFile::exists(pfad)) << pfad.toStdString();
    // Taken before any window opens and compared with a second hash at the end, so a write
    // anywhere in between shows.
    const QByteArray vorher = pruefsumme(pfad);
    long anzahlSoll = 0;
    vb::Currency einnahmen, ausgaben;
    // The expected figures come from the typed bookings, not from the client file. A booking dated
    // outside the year is left out; the others add their gross amount to one of the two sums, by
    // the expense flag.
    for (const GetippteBuchung& g : gebucht) {
        if (g.datum.year() != jahr) continue;
        ++anzahlSoll;
        (g.ausgabe ? ausgaben : einnahmen) += g.brutto;
    }
    befehl(QStringLiteral("miAlleschließen"));
    // The closed windows wait for their deferred deletion, which needs the main loop; the test
    // runs outside it and has to send these events itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
    bool gesehen = false;
    {
        // With an empty list, a message box of whatever kind shown during the stage is a failure.
        Meldungen m({});
        // The steps are set up before the command, because it blocks while its modal windows are
        // up. A failed ASSERT in a step leaves that step alone, not the whole stage.
        Dialoge d({[&](QWidget* w) {
                       auto* f = qobject_cast<Archivierung*>(w);
                       ASSERT_TRUE(f) << w->metaObject()->className();
                       // The window proposes the new year; the closed one is typed.
                       ASSERT_NO_FATAL_FAILURE(tippen(f->Geschäftsjahr, QString()));
                       // Home and Shift+End mark the proposed year, so the typed digits replace it
                       // instead of being added to it.
                       taste(Qt::Key_Home);
                       taste(Qt::Key_End, Qt::ShiftModifier);
                       zeichen(QApplication::focusWidget(), QString::number(jahr));
                       klicken(f->Command1[2]);
                       klicken(f->Command1[0]);
                   },
                   [&](QWidget* w) {
                       auto* a = qobject_cast<JahresarchivAnsicht*>(w);
                       ASSERT_TRUE(a) << w->metaObject()->className();
                       gesehen = true;
                       EXPECT_EQ(a->windowTitle(), QStringLiteral("Jahresarchiv %1 (schreibgeschützt)").arg(jahr));
                       // Every booking of the year, with the sums of the reference.
                       EXPECT_EQ(a->Anzahl, anzahlSoll);
                       EXPECT_EQ(geld(a->Einnahmen), geld(einnahmen));
                       EXPECT_EQ(geld(a->Ausgaben), geld(ausgaben));
                       EXPECT_EQ(a->Summen->text(), QStringLiteral("%1 Buchungen   Einnahmen %2   Ausgaben %3")
                                                        .arg(anzahlSoll)
                                                        .arg(geld(einnahmen), geld(ausgaben)));
                       ui::TDBGrid* g = a->TDBGrid1;
                       // A clone has its own cursor: walking it to the end leaves the grid's
                       // current row, clicked further down, where it was.
                       dao::Recordset zeilen = g->DataSource().Clone();
                       long n = 0;
                       for (; !zeilen.Eof(); zeilen.MoveNext()) {
                           ++n;
                           // A date counts in days from 30 December 1899, so 45292 is 1 January
                           // 2024; the cast drops the time of day.
                           EXPECT_EQ(QDate(1899, 12, 30).addDays(qint64(vb::CDate(zeilen.Wert(QStringLiteral("Belegdatum"))))).year(),
                                     jahr);
                       }
                       EXPECT_EQ(n, anzahlSoll);
                       bild(a, "jahresarchiv");
                       // A change typed into a cell is not taken: the list takes no input.
                       const ui::Column* text = g->Columns().Item(QStringLiteral("Buchungstext"));
                       ASSERT_TRUE(text);
                       ASSERT_NO_FATAL_FAILURE(zelleKlicken(g, g->AktuelleZeile(), "Buchungstext"));
                       // The cell must hold text, or the Delete key below would have nothing to
                       // clear and the comparison would prove nothing.
                       const QString alt = text->Text();
                       ASSERT_FALSE(alt.isEmpty());
                       // Both ways of changing a cell are tried: opening it for editing and
                       // typing, then clearing it by Delete. Afterwards no editor may be open and
                       // the text must be the old one.
                       taste(Qt::Key_F2);
                       zeichen(QApplication::focusWidget(), QStringLiteral("X"));
                       taste(Qt::Key_Return);
                       taste(Qt::Key_Delete);
                       EXPECT_FALSE(g->EditActive());
                       EXPECT_EQ(text->Text(), alt);
                       klicken(a->Schliessen);
                   }});
        befehl(QStringLiteral("StammdatenArchivierung"));
    }
    EXPECT_TRUE(gesehen) << "the archive's window";
    EXPECT_EQ(pruefsumme(pfad), vorher) << "the archive is unchanged";
}
