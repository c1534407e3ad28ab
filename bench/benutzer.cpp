// The user administration at the size it meets: 22 users with names, hashes
// and 99 rights among 5,000 other settings rows. Opening the window, choosing
// another user, a store without and with a password change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include <functional>

#include "bench/BenchMandant.h"
#include "button/QXXPButton.h"
#include "core/Passwort.h"
#include "platform/objects/Objekte.h"
#include "platform/passwort/Passwort.h"
#include "users/Benutzerdaten.h"
#include "users/Benutzerverwaltung.h"
#include "users/Ulmarit.h"

namespace {

// Runs f once the window is shown (its load lets pending events run first).
void warten(std::function<void(ulmarit::Benutzerverwaltung*)> f) {
    // The zero timer fires only once an event loop runs, so f can be queued before the call that
    // opens the window.
    QTimer::singleShot(0, [f] {
        auto* w = qobject_cast<ulmarit::Benutzerverwaltung*>(QApplication::activeModalWidget());
        // Queues itself again until the active modal window is a visible Benutzerverwaltung; any
        // other modal window, or none, counts as not ready.
        if (!w || !w->isVisible()) {
            warten(f);
            return;
        }
        f(w);
        w->MButton1[0]->click();
    });
}

struct Benutzermandant : BenchMandant {
    Benutzermandant() {
        dao::Recordset& rs = m.EinstellungenRecordset;
        // One transaction spans all 5,022 rows, so they are committed together instead of row by
        // row.
        dao::DBEngine::Workspaces(0).BeginTrans();
        for (int i = 0; i < 5000; ++i)
            ulmarit::SatzSchreiben(rs, QStringLiteral("Einstellung%1").arg(i), QStringLiteral("Wert %1").arg(i),
                                   QString());
        // Built once and shared by all users, so the setup pays for a single password hash instead
        // of 22.
        const QString hash = kennwort::PasswortHashBilden(QStringLiteral("geheim"));
        // Odd n gets 99 times '1', even n 99 times '0', followed by ';' and the hash.
        for (int n = 0; n < 22; ++n)
            ulmarit::SatzSchreiben(rs, ulmarit::BenutzerSchluessel(n),
                                   kennwort::TextVerschluesseln(QStringLiteral("Mitarbeiter %1").arg(n), "wofam"),
                                   QString(99, n % 2 ? u'1' : u'0') + u';' + hash);
        dao::DBEngine::Workspaces(0).CommitTrans();
    }

    // Runs f inside the open window, then closes it.
    void imFenster(std::function<void(ulmarit::Benutzerverwaltung*)> f) {
        objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
        auto b = objekte::Erzeugen<ulmarit::mBenutzer>(ulmarit::Bibliothek, QStringLiteral("mBenutzer"));
        // Has to come before warten: without a window the timer would queue itself again on every
        // pass.
        if (!b) return;
        b->mVersionsNr = 3;
        // Matches the 99 characters of the rights string written in the constructor.
        b->mBenutzerAnzSchutz = 99;
        warten(f);
        b->Daten(m.EinstellungenRecordset, false, QString(), QStringLiteral("Taldrin"), 9000, 12000, 0, 0, false,
                 860, false, QString());
    }
};

void leave(ulmarit::Benutzerverwaltung* w, QLineEdit* feld) {
    (void)w;
    // sendEvent delivers at once, so the field's reaction falls within the measured round, and the
    // event may live on the stack.
    QFocusEvent weg(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(feld, &weg);
}

void FensterOeffnen(benchmark::State& state) {
    Benutzermandant b;
    for (auto _ : state) b.imFenster([](ulmarit::Benutzerverwaltung*) {});
}
BENCHMARK(FensterOeffnen)->Unit(benchmark::kMillisecond);

void BenutzerWaehlen(benchmark::State& state) {
    Benutzermandant b;
    // The measuring loop runs inside the callback, which keeps opening and closing the window out
    // of the timing.
    b.imFenster([&](ulmarit::Benutzerverwaltung* w) {
        int n = 2;
        for (auto _ : state) {
            // Runs 3, 4 up to 20, then 2 again. The index differs every round, as QComboBox
            // signals no change for the same one.
            n = n == 20 ? 2 : n + 1;
            w->Combo1->setCurrentIndex(n);
        }
    });
}
BENCHMARK(BenutzerWaehlen)->Unit(benchmark::kMillisecond);

void SpeichernOhnePasswort(benchmark::State& state) {
    Benutzermandant b;
    b.imFenster([&](ulmarit::Benutzerverwaltung* w) {
        w->Combo1->setCurrentIndex(5);
        int i = 0;
        for (auto _ : state) {
            const QString name = QStringLiteral("Name %1").arg(++i);
            w->MskText[1]->setText(name);
            // setText alone does not emit textEdited, so typing is imitated by hand.
            emit w->MskText[1]->textEdited(name);
            leave(w, w->MskText[1]);
        }
    });
}
BENCHMARK(SpeichernOhnePasswort)->Unit(benchmark::kMillisecond);

// One hash at libsodium's interactive limits per store.
void SpeichernMitPasswort(benchmark::State& state) {
    Benutzermandant b;
    b.imFenster([&](ulmarit::Benutzerverwaltung* w) {
        w->Combo1->setCurrentIndex(5);
        int i = 0;
        for (auto _ : state) {
            // The counter gives every round a new password, "Passwort 1", then "Passwort 2".
            const QString pw = QStringLiteral("Passwort %1").arg(++i);
            w->MskText[0]->setText(pw);
            emit w->MskText[0]->textEdited(pw);
            leave(w, w->MskText[0]);
        }
    });
}
BENCHMARK(SpeichernMitPasswort)->Unit(benchmark::kMillisecond);

}  // namespace
