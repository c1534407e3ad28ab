/*
 * Drives the program on a real X server and judges what that server shows of its windows. folge()
 * and alleNehmen() start a timer that looks for new top-level windows, then run the trigger; the
 * timer also fires inside a modal loop the trigger blocks in, so a window opened there still gets
 * its step. The steps take the picture through ansehen(), which adds a record to gesehen.
 * m_bekannt holds the windows already handed out, so that one is not taken twice while it stays
 * visible.
 */
#include "XFensterUmgebung.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QAbstractButton>
#include <QPushButton>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

#include "app/MDIForm1.h"
#include "platform/objects/Objekte.h"
#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/Ereignisse.h"

void XFenster::SetUp() {
    if (!server->laeuft()) GTEST_SKIP() << server->fehler();
    if (!eingabe.bereit()) GTEST_SKIP() << "keine XTEST-Eingabe (libxtst6)";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    vorbereiten();
    objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
    ASSERT_TRUE(starten());
    lauf.fenster->setGeometry(0, 0, 1280, 1000);
    lauf.fenster->show();
    lauf.fenster->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(lauf.fenster.get()));
    ui::DoEvents();
}

// GoogleTest calls this after a skip in SetUp() as well; without a server nothing was started, and
// there is nothing to end.
void XFenster::TearDown() {
    if (!server->laeuft()) return;
    beenden();
    objekte::BibliotheksordnerSetzen({});
}

void XFenster::befehl(const QString& name) { ASSERT_TRUE(befehlKlicken(name)); }

// Tests the condition before the clock, so it is asked at least once, even with ms = 0.
// QTest::qWait() keeps events running between two tries; a plain sleep would hold up the very
// events the condition waits for.
bool XFenster::warteBis(const std::function<bool()>& bedingung, int ms) {
    QElapsedTimer uhr;
    uhr.start();
    while (!bedingung()) {
        if (uhr.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

// The key comes back from the server as an ordinary event, and the 80 ms let Qt handle it before
// the caller goes on. If its handler opens a dialog with exec(), the wait stays in there and this
// call returns only after that dialog has closed.
void XFenster::taste(unsigned long keysym, unsigned long halten) {
    ASSERT_TRUE(eingabe.bereit());
    eingabe.taste(keysym, halten);
    QTest::qWait(80);
}

void XFenster::klicken(QWidget* w) {
    ASSERT_TRUE(w);
    klicken(w, w->rect().center());
}

void XFenster::klicken(QWidget* w, QPoint lokal) {
    ASSERT_TRUE(w);
    ASSERT_TRUE(eingabe.bereit());
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    // The server knows only screen points: the click lands on whatever window is on top there.
    eingabe.klicken(w->mapToGlobal(lokal));
    QTest::qWait(80);
}

// The first fault found wins: a further check runs only while g.fehler is empty. Saved pictures
// are numbered by the records before them, so a second window of class ulmarit::Benutzerverwaltung
// becomes 1-Benutzerverwaltung.png.
void XFenster::ansehen(QWidget* w) {
    Gesehen g;
    g.klasse = QString::fromLatin1(w->metaObject()->className());
    g.titel = w->windowTitle();
    const QImage bild = XFensterbild(w);
    g.fehler = XBildFehler(w, bild);
    // Screenshot tools read the screen through the installed colormap.
    if (g.fehler.isEmpty()) g.fehler = XwdBildFehler(w->window());
    // What runs past the screen's edge the user cannot see or reach.
    if (QScreen* schirm = w->screen(); g.fehler.isEmpty() && schirm && !schirm->geometry().contains(w->frameGeometry()))
        g.fehler = QStringLiteral("läuft über den Bildschirmrand (%1,%2 %3x%4)")
                       .arg(w->frameGeometry().x())
                       .arg(w->frameGeometry().y())
                       .arg(w->frameGeometry().width())
                       .arg(w->frameGeometry().height());
    // TALDRIN_XBILDER=<folder> keeps each picture, to look at.
    if (const QString ordner = qEnvironmentVariable("TALDRIN_XBILDER"); !ordner.isEmpty())
        bild.save(ordner + QStringLiteral("/%1-%2.png").arg(gesehen.size()).arg(g.klasse.section(u':', -1)));
    EXPECT_TRUE(g.fehler.isEmpty()) << g.klasse.toStdString() << " \"" << g.titel.toStdString()
                                    << "\": " << g.fehler.toStdString();
    // Added even when the check failed, because the closing steps read their record back with
    // gesehen.back(), which needs a list that is not empty.
    gesehen.push_back(g);
}

// The record is in gesehen before danach runs, so a count there includes the window itself: the
// first window waits for a size of 3 to see two more.
XFenster::Schritt XFenster::ansehenUnd(std::function<void(QWidget*)> danach) {
    return [this, danach](QWidget* w) {
        ansehen(w);
        danach(w);
    };
}

XFenster::Schritt XFenster::ansehenUndEscape() {
    return [this](QWidget* w) {
        ansehen(w);
        QPointer<QWidget> p(w);
        const QString klasse = QString::fromLatin1(w->metaObject()->className());
        taste(XEingabe::Escape);
        warteBis([&] { return !p || !p->isVisible(); }, 2000);
        const bool zu = !p || !p->isVisible();
        gesehen.back().escapeSchliesst = zu;
        // The imports keep Escape for stopping a run, as they are built;
        // a question without Escape waits for its answer.
        static const QStringList ohneEscape = {QStringLiteral("ImportMorbek")};
        auto* box = qobject_cast<QMessageBox*>(w);
        const bool gewollt = ohneEscape.contains(klasse) || (box && !box->escapeButton());
        EXPECT_TRUE(zu || gewollt) << klasse.toStdString() << " \"" << gesehen.back().titel.toStdString()
                                   << "\" bleibt nach Escape offen";
        if (zu || !p) return;
        // Closed by its own button, not left for the next command.
        QAbstractButton* knopf = box ? box->defaultButton() : nullptr;
        for (QAbstractButton* b : p->findChildren<QAbstractButton*>()) {
            if (knopf) break;
            const QString t = b->text().remove(u'&');
            if (b->isVisible() && (t == QStringLiteral("Schließen") || t == QStringLiteral("Abbrechen") ||
                                   t == QStringLiteral("Abbruch") || t == QStringLiteral("Nein")))
                knopf = b;
        }
        if (knopf) klicken(knopf);
        warteBis([&] { return !p || !p->isVisible(); }, 2000);
        if (p && p->isVisible()) {
            ADD_FAILURE() << klasse.toStdString() << " lässt sich nicht schließen";
            // Last resort once the failure is noted: reject() ends the dialog's exec(), so that a
            // trigger blocked in it can return and the test can finish.
            if (auto* d = qobject_cast<QDialog*>(p.data())) d->reject();
        }
    };
}

XFenster::Schritt XFenster::ansehenUndTaste(unsigned long keysym) {
    return [this, keysym](QWidget* w) {
        ansehen(w);
        QPointer<QWidget> p(w);
        taste(keysym);
        QElapsedTimer uhr;
        uhr.start();
        while (p && p->isVisible() && uhr.elapsed() < 2000) QTest::qWait(10);
        EXPECT_TRUE(!p || !p->isVisible()) << gesehen.back().klasse.toStdString() << " \""
                                           << gesehen.back().titel.toStdString() << "\" bleibt offen";
    };
}

namespace {

// Menus, combo box lists and tooltips are top-level widgets too, but must not use up a step.
bool zaehlt(QWidget* w) {
    if (!w->isWindow() || !w->isVisible()) return false;
    const Qt::WindowType t = w->windowType();
    return t != Qt::Popup && t != Qt::ToolTip && t != Qt::SplashScreen && t != Qt::Desktop;
}

}  // namespace

bool XFenster::folge(const std::function<void()>& ausloesen, std::vector<Schritt> schritte, int wartezeitMs) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (zaehlt(w)) m_bekannt.insert(w);
    size_t naechster = 0;
    QTimer wache;
    wache.setInterval(20);
    QObject::connect(&wache, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!zaehlt(w) || m_bekannt.count(w)) continue;
            m_bekannt.insert(w);
            if (naechster >= schritte.size()) {
                ADD_FAILURE() << "window nobody expected: " << w->metaObject()->className() << " \""
                              << w->windowTitle().toStdString() << "\"";
                // Deferred, so that close() runs from the event loop and not in the middle of this
                // walk over the windows. Left open, a modal window would keep the trigger from
                // returning.
                QTimer::singleShot(0, w, [w] { w->close(); });
                continue;
            }
            // A step of its own: one that opens the next modal window blocks
            // in it while this watch goes on.
            Schritt s = schritte[naechster++];
            QPointer<QWidget> p(w);
            QTimer::singleShot(0, w, [s, p] {
                if (p) s(p);
            });
        }
        // Gone windows may come back as new ones at the same address.
        for (auto it = m_bekannt.begin(); it != m_bekannt.end();) {
            // The entry may point to a deleted window, so only the address is compared and nothing
            // is read through it. A hidden window is forgotten too: shown again, it takes another
            // step.
            bool da = false;
            for (QWidget* w : QApplication::topLevelWidgets()) da = da || (w == *it && w->isVisible());
            it = da ? std::next(it) : m_bekannt.erase(it);
        }
    });
    wache.start();
    ausloesen();
    // The time limit starts only when the trigger has returned; while the trigger blocks in a
    // modal window, this clock does not run.
    QElapsedTimer uhr;
    uhr.start();
    while (naechster < schritte.size() && uhr.elapsed() < wartezeitMs) QTest::qWait(20);
    wache.stop();
    ui::DoEvents();
    EXPECT_EQ(naechster, schritte.size()) << "windows that did not come up";
    return naechster == schritte.size();
}

int XFenster::alleNehmen(const std::function<void()>& ausloesen, const Schritt& schritt, int ruhe) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (zaehlt(w)) m_bekannt.insert(w);
    int genommen = 0;
    QElapsedTimer still;
    still.start();
    QTimer wache;
    wache.setInterval(20);
    QObject::connect(&wache, &QTimer::timeout, [&] {
        for (auto it = m_bekannt.begin(); it != m_bekannt.end();) {
            bool da = false;
            for (QWidget* w : QApplication::topLevelWidgets()) da = da || (w == *it && w->isVisible());
            it = da ? std::next(it) : m_bekannt.erase(it);
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!zaehlt(w) || m_bekannt.count(w)) continue;
            m_bekannt.insert(w);
            ++genommen;
            still.restart();
            QPointer<QWidget> p(w);
            QTimer::singleShot(0, w, [schritt, p] {
                if (p) schritt(p);
            });
        }
        // An open modal window keeps setting the clock back, so with ruhe = 1500 the wait ends
        // about 1.5 s after the last one has closed. Other windows restart it only when they are
        // taken.
        if (QApplication::activeModalWidget()) still.restart();
    });
    wache.start();
    ausloesen();
    while (still.elapsed() < ruhe) QTest::qWait(20);
    wache.stop();
    ui::DoEvents();
    return genommen;
}

void XFenster::arbeitsfensterAnsehen(const QString& befehl) {
    QMdiSubWindow* s = lauf.fenster->arbeitsbereich()->activeSubWindow();
    ASSERT_TRUE(s) << befehl.toStdString() << ": kein Arbeitsfenster";
    QTest::qWait(200);
    const QImage ganz = XFensterbild(lauf.fenster.get());
    // The subwindow is drawn as part of the main window, so its picture is cut out of that one's;
    // mapTo() gives its corner in the same coordinates.
    const QRect r(s->mapTo(lauf.fenster.get(), QPoint(0, 0)), s->size());
    const QImage bild = ganz.copy(r);
    Gesehen g;
    g.klasse = QString::fromLatin1(s->widget() ? s->widget()->metaObject()->className() : "QMdiSubWindow");
    g.titel = s->windowTitle();
    g.fehler = XBildFehler(s, bild);
    // geometry() counts from the viewport of the working area: a window 900 wide at x = 200 sticks
    // out of a viewport 1000 wide.
    if (g.fehler.isEmpty() && !QRect(QPoint(0, 0), lauf.fenster->arbeitsbereich()->viewport()->size()).contains(s->geometry()))
        g.fehler = QStringLiteral("ragt aus dem Arbeitsbereich");
    if (const QString ordner = qEnvironmentVariable("TALDRIN_XBILDER"); !ordner.isEmpty())
        bild.save(ordner + QStringLiteral("/%1-%2.png").arg(gesehen.size()).arg(g.klasse.section(u':', -1)));
    EXPECT_TRUE(g.fehler.isEmpty()) << befehl.toStdString() << " \"" << g.titel.toStdString() << "\": " << g.fehler.toStdString();
    gesehen.push_back(g);
    ui::AntwortSkript still;
    lauf.fenster->arbeitsbereich()->closeAllSubWindows();
    ui::DoEvents();
    // Running the events need not carry out pending deleteLater() requests, so they are delivered
    // here; otherwise a closed window could live on into the next command.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
