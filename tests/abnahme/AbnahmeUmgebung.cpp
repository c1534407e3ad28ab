/*
 * Drives the running program as a user would, with mouse clicks and key strokes sent to its
 * widgets, and checks its books after a stage. SetUp lays out the program folder and the settings
 * before the program starts; stufe then runs one stage and compares the ledger in the database
 * with sums worked out from gebucht. Commands go through befehl and leisteKlicken to a button or
 * menu entry, text through tippen or gridZelle to the widget with the focus. A modal window holds
 * up the call that opened it, so a Dialoge object has to exist before that call; m_wache closes
 * the windows left unanswered.
 */
#include "AbnahmeUmgebung.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QFile>
#include <QRegularExpression>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QRadioButton>
#include <iostream>

#include "common/Bildordner.h"
#include "common/XFensterbild.h"
#include "common/XwdBild.h"
#include "core/Einstellungen.h"
#include "platform/objects/Objekte.h"
#include "core/Programmverzeichnis.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Grid.h"
#include "platform/ui/GridIntern.h"
#include "platform/ui/Optionsgruppe.h"
#include "posting/KontenwertePruefung.h"

vb::Currency Betrag(const char* text) { return vb::CCur(vb::Variant(QString::fromUtf8(text))); }

// The order matters: files, settings and library folders must be in place before starten(), as the
// first start reads what it finds there.
void Abnahme::SetUp() {
    vorbereiten();
    // What the installation puts beside the program: the charts and the
    // report projects (a first start on a user's folder is seeded from them).
    const QDir geliefert(QStringLiteral(TALDRIN_BINARY_DIR "/app"));
    for (const QString& n : geliefert.entryList({QStringLiteral("*.MDB"), QStringLiteral("*.LST"), QStringLiteral("*.CRD"),
                                                 QStringLiteral("*.LBL")},
                                                QDir::Files)) {
        // A client a program run from the build folder left there is no part of it.
        if (QRegularExpression(QStringLiteral("^TLDN\\d+\\.MDB$"), QRegularExpression::CaseInsensitiveOption).match(n).hasMatch())
            continue;
        // QFile::copy does not overwrite, so a file of that name already in the program folder
        // stays as it is.
        QFile::copy(geliefert.filePath(n), programm.pfad(n));
    }
    // Dates are typed and shown as day, month and four-digit year from here on, whatever the
    // machine's own format is.
    IniSchreiben(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), QStringLiteral("KurzesDatumsformat"),
                 vb::Variant(QStringLiteral("dd.MM.yyyy")));
    IniSchreiben(QString(), QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Speicherfeld"),
                 vb::Variant(QStringLiteral("Brutto")));
    // The shop books with the mask that has the cost centre and the currency.
    IniSchreiben(QString(), QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"), vb::Variant(QStringLiteral("2")));
    // The libraries beside the program, as the installation has them.
    objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
    // A fatal failure here keeps the test body from running, but TearDown still runs.
    ASSERT_TRUE(starten());
    lauf.fenster->resize(1400, 900);
    lauf.fenster->show();
    lauf.fenster->activateWindow();
    ui::DoEvents();
    gezeichnet(lauf.fenster.get(), QStringLiteral("Hauptfenster"));
    // A modal window still up after two looks is one nobody answers.
    m_wache.setInterval(4000);
    // The timer also fires inside a modal window's own event loop, so it can end a wait that would
    // otherwise hang the test. A window must be seen by two ticks in a row: one opened 1 s after a
    // tick is noted 3 s later and closed at the next tick, after 7 s. The failure is not fatal, so
    // the stage goes on and may report what follows from it.
    QObject::connect(&m_wache, &QTimer::timeout, [this] {
        QWidget* w = QApplication::activeModalWidget();
        // A window whose dialog step is still running counts as no window. That also clears the
        // note below, so the two looks start afresh once the step is done.
        if (Dialoge::inArbeit(w)) w = nullptr;
        if (w && w == m_wacheGesehen) {
            ADD_FAILURE() << "unanswered modal window " << w->metaObject()->className() << " \""
                          << w->windowTitle().toStdString() << "\"";
            w->close();
        }
        m_wacheGesehen = w;
    });
    m_wache.start();
}

// The watch stops first, so that it does not look at windows while the program is being shut down.
void Abnahme::TearDown() {
    m_wache.stop();
    beenden();
    objekte::BibliotheksordnerSetzen({});
}

// Only fatal failures hold back the later stages; EXPECT and ADD_FAILURE let them run. An ASSERT
// in a stage merely leaves the function it stands in, which is why the state is asked for here
// again. The parameter hides the fixture's own lauf inside this function.
void Abnahme::stufe(const char* name, void (Abnahme::*lauf)()) {
    if (HasFatalFailure()) return;
    SCOPED_TRACE(name);
    QElapsedTimer uhr;
    uhr.start();
    (this->*lauf)();
    // After a broken-off stage the books and gebucht may be out of step, and a ledger difference
    // would only hide the real cause.
    if (!HasFatalFailure()) buecherPruefen();
    // The time includes the check of the books.
    std::cout << "[ Stufe    ] " << name << ": " << uhr.elapsed() << " ms" << std::endl;
}

namespace {

// The way through the bands from the menu bar to the tool of that name:
// the menu's tools, each opening the next band, the tool last.
bool menuepfad(ui::Befehlsleiste* leiste, ui::Band* band, const QString& name, std::vector<ui::Tool*>& pfad, int tiefe) {
    // Depth first, in the order of the tools; the first visible match wins. On success pfad holds
    // the whole way, on failure it is left as it came in.
    for (int i = 0; i < band->ToolAnzahl(); ++i) {
        ui::Tool* t = band->ToolAt(i);
        if (!t || !t->Visible()) continue;
        // A tool with a band below it is only a way station: its own name is not compared, so a
        // menu title cannot be taken for the command.
        if (t->SubBand().isEmpty()) {
            if (t->Name().compare(name, Qt::CaseInsensitive) != 0) continue;
            pfad.push_back(t);
            return true;
        }
        ui::Band* unter = leiste->BandNamens(t->SubBand());
        // The comparison catches a band that names itself, the depth a longer circle. Counted from
        // 0, the search goes at most six bands below the first.
        if (!unter || unter == band || tiefe > 5) continue;
        pfad.push_back(t);
        if (menuepfad(leiste, unter, name, pfad, tiefe + 1)) return true;
        pfad.pop_back();
    }
    return false;
}

// Action and tool are matched by the number kept in the action's data, not by caption. Hidden
// actions are passed over; null means there is no such entry.
QAction* eintrag(const QList<QAction*>& aktionen, const ui::Tool* t) {
    for (QAction* a : aktionen)
        if (a->isVisible() && a->data().toULongLong() == t->nummer()) return a;
    return nullptr;
}

}  // namespace

void Abnahme::befehl(const QString& name) {
    // Remembered before the click, since only a change of the active window shows that the command
    // brought up another one.
    QMdiSubWindow* vorher = lauf.fenster->arbeitsbereich()->activeSubWindow();
    ASSERT_NO_FATAL_FAILURE(leisteKlicken(lauf.fenster->ActiveBar21, name));
    // A working window the command opened, as the X server shows it.
    if (QMdiSubWindow* s = lauf.fenster->arbeitsbereich()->activeSubWindow(); s && s != vorher && s->widget())
        gezeichnet(s, name);
}

void Abnahme::leisteKlicken(ui::Befehlsleiste* leiste, const QString& name) {
    ASSERT_TRUE(leiste);
    QWidget* gast = leiste->gastgeber();
    ASSERT_TRUE(gast);
    // A toolbar button of the tool, as it is drawn.
    std::set<quint64> nummern;
    // The same command may sit on several toolbars, so all their numbers are collected. With none
    // found the wait below is skipped and the menu is tried at once.
    for (int i = 0; i < leiste->BandAnzahl(); ++i)
        if (ui::Band* b = leiste->BandAt(i); b->Type() == ui::Bandart::Symbolleiste)
            for (int k = 0; k < b->ToolAnzahl(); ++k)
                if (ui::Tool* t = b->ToolAt(k); t && t->Name().compare(name, Qt::CaseInsensitive) == 0)
                    nummern.insert(t->nummer());
    // A bar is drawn after the event that changed it, and laid out after that:
    // the user waits until the button shows.
    for (int warten = 0; !nummern.empty() && warten < 100; ++warten) {
        // The buttons are looked up again in each round, so that ones created while waiting are
        // found too. A hundred rounds of 10 ms give the bar about a second.
        for (QToolButton* k : gast->findChildren<QToolButton*>())
            if (k->isVisible() && nummern.count(k->property("toolnummer").toULongLong())) {
                // A visible but disabled button fails right away; the menu is not tried as a way
                // round it.
                ASSERT_TRUE(k->isEnabled()) << name.toStdString() << ": button disabled";
                QTest::mouseClick(k, Qt::LeftButton);
                ui::DoEvents();
                return;
            }
        QTest::qWait(10);
    }
    // Else the menu bar, entry by entry down to the command.
    QMenuBar* leisteOben = leiste->menueleiste();
    // Also reached when a toolbar has the tool but its button did not show in time.
    std::vector<ui::Tool*> pfad;
    for (int i = 0; leisteOben && pfad.empty() && i < leiste->BandAnzahl(); ++i)
        if (ui::Band* b = leiste->BandAt(i); b->Type() == ui::Bandart::Menueleiste) menuepfad(leiste, b, name, pfad, 0);
    // Nothing found: the message lists the bands with their tools and the buttons with their
    // sizes, to tell a missing command from one that was not laid out.
    if (pfad.empty()) {
        std::string bericht;
        for (int i = 0; i < leiste->BandAnzahl(); ++i) {
            ui::Band* b = leiste->BandAt(i);
            bericht += "\n band " + b->Name().toStdString() + " type " + std::to_string(int(b->Type())) + ":";
            for (int k = 0; k < b->ToolAnzahl(); ++k) bericht += " " + b->ToolAt(k)->Name().toStdString();
        }
        for (QToolButton* k : gast->findChildren<QToolButton*>())
            bericht += "\n button " + k->text().toStdString() + " nr " + k->property("toolnummer").toString().toStdString() +
                       (k->isVisible() ? " visible" : " hidden") + " in " + k->parentWidget()->metaObject()->className() + " " +
                       std::to_string(k->parentWidget()->width()) + "x" + std::to_string(k->parentWidget()->height()) +
                       (k->parentWidget()->isVisible() ? " shown" : " not shown") + " window " +
                       std::to_string(k->window()->width()) + "x" + std::to_string(k->window()->height());
        FAIL() << name.toStdString() << ": neither a button nor a menu entry" << bericht;
    }
    // A path is only found when the menu bar exists, so leisteOben is not null from here on.
    QAction* oben = eintrag(leisteOben->actions(), pfad.front());
    ASSERT_TRUE(oben && oben->isEnabled()) << name.toStdString() << ": menu " << pfad.front()->Caption().toStdString();
    if (!leisteOben->window()->isActiveWindow()) {
        leisteOben->window()->activateWindow();
        ui::DoEvents();
    }
    // Menu titles are no widgets of their own; the click goes to the bar at the place where the
    // title is drawn.
    QTest::mouseClick(leisteOben, Qt::LeftButton, Qt::NoModifier, leisteOben->actionGeometry(oben).center());
    ui::DoEvents();
    QMenu* menue = oben->menu();
    // With a path of three tools, the first was clicked in the bar, the second opens its submenu
    // and the third is the command. The command has no menu, so the waiting below is skipped for
    // it. A path of one tool was done with the click in the bar.
    for (size_t i = 1; i < pfad.size(); ++i) {
        ASSERT_TRUE(menue && menue->isVisible()) << name.toStdString() << ": menu " << pfad[i - 1]->Caption().toStdString()
                                                 << " not open";
        QAction* a = eintrag(menue->actions(), pfad[i]);
        ASSERT_TRUE(a) << name.toStdString() << ": no entry " << pfad[i]->Caption().toStdString();
        ASSERT_TRUE(a->isEnabled()) << name.toStdString() << ": entry disabled " << pfad[i]->Caption().toStdString();
        QMenu* offen = menue;
        menue = a->menu();
        // Worked out before the click, because the click on the command closes the menu.
        const QPoint mitte = offen->actionGeometry(a).center();
        QTest::mouseClick(offen, Qt::LeftButton, Qt::NoModifier, mitte);
        ui::DoEvents();
        // A submenu opens while the pointer rests on its entry.
        if (menue && !menue->isVisible()) QTest::mouseMove(offen, mitte);
        // If the submenu is still closed after about a second, the check at the top of the next
        // round reports it.
        for (int warten = 0; menue && !menue->isVisible() && warten < 100; ++warten) QTest::qWait(10);
    }
}

// Finds a control by the data field it is bound to, not by its object name. Hidden controls are
// passed over, so a field on a page that is not showing gives null.
QWidget* Abnahme::feld(QWidget* root, const QString& name) {
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisible() && ui::DataField(w).compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

void Abnahme::tippen(QWidget* w, const QString& text) {
    ASSERT_TRUE(w);
    // The offscreen platform does not give the activation back after a
    // modal window; a user's click on the field would.
    if (!w->window()->isActiveWindow()) {
        w->window()->activateWindow();
        ui::DoEvents();
    }
    // Focus by Tab makes a line edit mark its whole text, so the typed text replaces the old
    // content instead of being added to it.
    w->setFocus(Qt::TabFocusReason);
    ui::DoEvents();
    // The focus may land on a child, such as the line edit of an editable combo box; the keys must
    // go there.
    QWidget* ziel = QApplication::focusWidget();
    ASSERT_TRUE(ziel && (ziel == w || w->isAncestorOf(ziel)))
        << "no focus in " << w->metaObject()->className() << " " << ui::DataField(w).toStdString();
    zeichen(ziel, text);
    ui::DoEvents();
}

void Abnahme::zeichen(QWidget* w, const QString& text) {
    // QTest maps ASCII only; umlauts go as the keyboard sends them, with
    // their Latin-1 key code and their text.
    for (const QChar c : text) {
        // For "ä" (U+00E4) the key code is that of the capital, 0xC4, while the text sent stays
        // "ä".
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

// Keys go to whatever has the focus. If nothing has it, the main window is activated first, which
// gives the focus back to the widget that last held it there.
void Abnahme::taste(int key, Qt::KeyboardModifiers mod) {
    if (!QApplication::focusWidget() && !QApplication::topLevelWidgets().isEmpty()) {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && t->inherits("MDIForm1")) t->activateWindow();
        ui::DoEvents();
    }
    QWidget* w = QApplication::focusWidget();
    ASSERT_TRUE(w) << "no focus";
    QTest::keyClick(w, Qt::Key(key), mod);
    ui::DoEvents();
}

// Qt drops a click on a disabled button without a word; the check turns that into a failure at the
// right place.
void Abnahme::klicken(QWidget* knopf) {
    ASSERT_TRUE(knopf);
    ASSERT_TRUE(knopf->isEnabled()) << knopf->objectName().toStdString();
    // A check box or option takes the click on its box, which sits at its left.
    if (qobject_cast<QCheckBox*>(knopf) || qobject_cast<QRadioButton*>(knopf))
        QTest::mouseClick(knopf, Qt::LeftButton, Qt::NoModifier, QPoint(6, knopf->height() / 2));
    else
        QTest::mouseClick(knopf, Qt::LeftButton);
    ui::DoEvents();
}

// zeile counts from 0 over the model's rows, not over the rows in view. On return the clicked cell
// is the grid's current one.
void Abnahme::zelleKlicken(ui::TDBGrid* g, long zeile, const char* spalte) {
    ASSERT_TRUE(g);
    const ui::Column* c = g->Columns().Item(QString::fromUtf8(spalte));
    ASSERT_TRUE(c) << spalte;
    const int col = c->ColIndex();
    // The view that shows the column: the main one or the fixed left split.
    ui::GridAnsicht* a = g->ansicht();
    if (a->isColumnHidden(col) && g->linkeAnsicht() && !g->linkeAnsicht()->isColumnHidden(col)) a = g->linkeAnsicht();
    ASSERT_FALSE(a->isColumnHidden(col)) << spalte << " is not shown";
    ASSERT_LT(zeile, a->model()->rowCount()) << "row " << zeile << " is not in the grid";
    // The centre decides, as that is where the click goes: a cell cut off at the edge counts as
    // visible while its middle shows.
    const auto sichtbar = [&] {
        const QRect r = a->visualRect(a->model()->index(int(zeile), col));
        return r.isValid() && a->viewport()->rect().contains(r.center());
    };
    if (!sichtbar()) {
        // Out of view: a visible cell clicked first, then the arrow keys, as a user scrolls.
        ASSERT_NO_FATAL_FAILURE(obenKlicken(g));
        // The direction is chosen anew before each key. A key that leaves the row unchanged ends
        // the search with a failure, so the large limit is only a last stop.
        for (int n = 0; g->AktuelleZeile() != zeile && n < 100000; ++n) {
            const long vorher = g->AktuelleZeile();
            QTest::keyClick(a, g->AktuelleZeile() < zeile ? Qt::Key_Down : Qt::Key_Up);
            ui::DoEvents();
            ASSERT_NE(g->AktuelleZeile(), vorher) << "the arrow keys do not reach row " << zeile;
        }
        // Sideways there is no check for progress; the limit of 200 keys ends the loop and the
        // assertion after it reports.
        for (int n = 0; !sichtbar() && n < 200; ++n) {
            QTest::keyClick(a, g->Col() < col ? Qt::Key_Right : Qt::Key_Left);
            ui::DoEvents();
        }
        ASSERT_TRUE(sichtbar()) << spalte << " of row " << zeile << " not brought into view";
    }
    // The cell's rectangle is asked for again, because scrolling has moved it.
    QTest::mouseClick(a->viewport(), Qt::LeftButton, Qt::NoModifier, a->visualRect(a->model()->index(int(zeile), col)).center());
    ui::DoEvents();
    // Without these two checks the caller would go on typing into whichever cell is current.
    ASSERT_EQ(g->AktuelleZeile(), zeile) << "the click did not reach row " << zeile;
    ASSERT_EQ(g->Col(), col) << "the click did not reach " << spalte;
}

// Gives the grid the focus and a current cell to start the arrow keys from. It is the top left
// cell in view, which is row 0 only while the grid is not scrolled. g must not be null; both
// callers check it.
void Abnahme::obenKlicken(ui::TDBGrid* g) {
    ui::GridAnsicht* a = g->ansicht();
    if (!a->window()->isActiveWindow()) {
        a->window()->activateWindow();
        ui::DoEvents();
    }
    const QModelIndex oben = a->indexAt(QPoint(2, 2));
    ASSERT_TRUE(oben.isValid()) << "the grid shows no cell";
    QTest::mouseClick(a->viewport(), Qt::LeftButton, Qt::NoModifier, a->visualRect(oben).center());
    ui::DoEvents();
}

// gefunden is asked again after each move and should test the grid's current row. If that row fits
// already, nothing is moved; otherwise the first match from the top is taken.
void Abnahme::zeileSuchen(ui::TDBGrid* g, const std::function<bool()>& gefunden) {
    ASSERT_TRUE(g);
    if (gefunden()) return;
    ASSERT_NO_FATAL_FAILURE(obenKlicken(g));
    ui::GridAnsicht* a = g->ansicht();
    QTest::keyClick(a, Qt::Key_Home, Qt::ControlModifier);
    ui::DoEvents();
    for (long n = 0; !gefunden() && n <= g->Zeilenzahl(); ++n) {
        const long vorher = g->AktuelleZeile();
        QTest::keyClick(a, Qt::Key_Down);
        ui::DoEvents();
        // Down no longer moves on the last row. With three rows, two keys reach the end and the
        // third stops the loop; the final check then decides.
        if (g->AktuelleZeile() == vorher) break;
    }
    ASSERT_TRUE(gefunden()) << "the row is not in the grid";
}

// Goes through the open list instead of setting the index, so the program gets the same signals as
// from a user.
void Abnahme::auswaehlen(QComboBox* c, int index) {
    ASSERT_TRUE(c && c->isVisible() && c->isEnabled());
    ASSERT_TRUE(index >= 0 && index < c->count()) << index;
    if (!c->window()->isActiveWindow()) {
        c->window()->activateWindow();
        ui::DoEvents();
    }
    // The arrow opens the list; the entry clicked in it.
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    // initFrom fills in only what all widgets share; whether the box is editable must be added, as
    // the style may place the arrow differently.
    opt.editable = c->isEditable();
    const QRect pfeil = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, c);
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, pfeil.isValid() ? pfeil.center() : c->rect().center());
    ui::DoEvents();
    QAbstractItemView* v = c->view();
    ASSERT_TRUE(v && v->isVisible()) << "the list did not open";
    // In the open list the arrow keys go to the entry, Enter takes it.
    for (int n = 0; v->currentIndex().row() != index && n <= c->count(); ++n) {
        QTest::keyClick(v, v->currentIndex().row() < index ? Qt::Key_Down : Qt::Key_Up);
        ui::DoEvents();
    }
    QTest::keyClick(v, Qt::Key_Return);
    ui::DoEvents();
    ASSERT_EQ(c->currentIndex(), index) << "the entry was not taken";
}

// Writes into the current row, so the caller must have moved there first, with zelleKlicken or
// zeileSuchen.
void Abnahme::gridZelle(ui::TDBGrid* g, const char* spalte, const QString& text) {
    ASSERT_NO_FATAL_FAILURE(zelleKlicken(g, g->AktuelleZeile(), spalte));
    // F2 opens the cell's editor with its text marked; the typed text replaces it.
    taste(Qt::Key_F2);
    QWidget* e = QApplication::focusWidget();
    ASSERT_TRUE(e && g->isAncestorOf(e)) << spalte << ": no editor";
    // An editor that opens without a selection gets its text marked by Home and Shift+End, or the
    // new text would be mixed with the old.
    if (auto* zeile = qobject_cast<QLineEdit*>(e); zeile && !zeile->hasSelectedText()) {
        taste(Qt::Key_Home);
        taste(Qt::Key_End, Qt::ShiftModifier);
    }
    zeichen(QApplication::focusWidget(), text);
    taste(Qt::Key_Return);  // the cell takes it
}

void Abnahme::schliessen(QWidget* fenster) {
    ASSERT_TRUE(fenster);
    // A working window unloads with its frame, as its own close command does.
    if (auto* a = qobject_cast<ui::Arbeitsfenster*>(fenster))
        a->Entladen();
    else
        fenster->close();
    ui::DoEvents();
    // Objects given to deleteLater wait for the event loop to come round, which does not happen in
    // the middle of a test body, so their deletion is sent by hand. The caller must not use the
    // pointer afterwards.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
}

// Returns null if the active window is not a StammMaske. The check is an EXPECT because ASSERT
// cannot stand in a function that returns a value; neuerSatz stops at a null pointer itself.
StammMaske* Abnahme::stammfenster(const QString& name) {
    befehl(name);
    QMdiSubWindow* s = lauf.fenster->arbeitsbereich()->activeSubWindow();
    auto* f = s ? qobject_cast<StammMaske*>(s->widget()) : nullptr;
    EXPECT_TRUE(f) << name.toStdString();
    return f;
}

void Abnahme::stammWerkzeug(StammMaske* f, const QString& name) {
    ui::Tool* t = f->Werkzeug(name);
    ASSERT_TRUE(t) << name.toStdString();
    // Asked of the tool before its button is looked for, so a locked command fails at once and not
    // after the wait in leisteKlicken.
    ASSERT_TRUE(t->Enabled() && t->Visible()) << name.toStdString();
    ASSERT_NO_FATAL_FAILURE(leisteKlicken(f->ActiveBar21, name));
}

// The same tool opens the new record and saves it: Bearbeitung must be true after the first click
// and false after the second. The fields are filled in the order given. felder needs at least one
// pair, as the last message names the first one.
void Abnahme::neuerSatz(StammMaske* f, const std::vector<std::pair<QString, QString>>& felder) {
    ASSERT_TRUE(f);
    stammWerkzeug(f, QStringLiteral("Neu"));
    ASSERT_TRUE(f->Bearbeitung) << "new record";
    for (const auto& [name, text] : felder) {
        QWidget* w = feld(f, name);
        ASSERT_TRUE(w) << "field " << name.toStdString();
        if (auto* g = qobject_cast<ui::Optionsgruppe*>(w)) {
            // An option set: the option of that caption clicked.
            QRadioButton* knopf = nullptr;
            for (int i = 0; i < g->Anzahl(); ++i)
                if (g->Option(i)->text().remove(u'&').startsWith(text)) knopf = g->Option(i);
            ASSERT_TRUE(knopf) << "option " << text.toStdString();
            // On its box, as a wide option's empty rest takes no click.
            ASSERT_NO_FATAL_FAILURE(klicken(knopf));
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(tippen(w, text));
    }
    stammWerkzeug(f, QStringLiteral("Neu"));
    ASSERT_FALSE(f->Bearbeitung) << "saved: " << felder.front().second.toStdString();
}

// "xcb" is Qt's platform plugin for X11. On others, such as offscreen, gezeichnet does nothing.
bool Abnahme::aufXServer() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

void Abnahme::gezeichnet(QWidget* w, const QString& was) {
    if (!w || !aufXServer()) return;
    // What the X server holds for the window, not what the widget would
    // paint; a window inside another cut from that one's picture.
    QWidget* oben = w->window();
    const QImage ganz = XFensterbild(oben);
    // mapTo turns the inner window's corner into coordinates of the outer one, which is where the
    // picture is cut.
    const QImage b = w == oben ? ganz : ganz.copy(QRect(w->mapTo(oben, QPoint(0, 0)), w->size()));
    QString fehler = XBildFehler(w, b);
    // And as screenshot tools read the screen.
    if (fehler.isEmpty()) fehler = XwdBildFehler(w);
    if (!fehler.isEmpty()) {
        // The picture is kept as evidence. A window title may contain a slash, which would be read
        // as a folder in the file name.
        b.save(Bildordner() + QStringLiteral("/x-server-") + QString(was).replace(u'/', u'_') + QStringLiteral(".png"));
        ADD_FAILURE() << was.toStdString() << " on the X server: " << fehler.toStdString();
    }
}

void Abnahme::bild(QWidget* w, const char* name) {
    ASSERT_TRUE(w);
    ui::DoEvents();
    // grab has the widget paint itself into a picture, so this works without an X server too,
    // unlike gezeichnet.
    EXPECT_TRUE(w->grab().save(Bildordner() + QStringLiteral("/erste-schritte-") + QString::fromUtf8(name) + QStringLiteral(".png")))
        << name;
}

void Abnahme::bilderFuerDieAnleitung() {
    // All windows are closed and really deleted first, so that each picture shows one window
    // alone.
    befehl(QStringLiteral("miAlleschließen"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
    // A list: the trial balance's window.
    befehl(QStringLiteral("AuswertenSuSa"));
    bild(lauf.fenster.get(), "liste");
    if (QMdiSubWindow* s = lauf.fenster->arbeitsbereich()->activeSubWindow()) schliessen(s->widget());
    // The invoice window.
    befehl(QStringLiteral("RodezuzRechnung"));
    bild(lauf.fenster.get(), "rechnung");
    if (QMdiSubWindow* s = lauf.fenster->arbeitsbereich()->activeSubWindow()) schliessen(s->widget());
}

// The first column of the first row as a number; a query without rows counts as 0.
long Abnahme::anzahl(const QString& sql) {
    dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
    return rs.Eof() ? 0 : vb::CLng(rs.Wert(0));
}

// No row and an empty value give different marks, so a comparison that fails tells which of the
// two it was.
QString Abnahme::wert(const QString& sql) {
    dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
    if (rs.Eof()) return QStringLiteral("<keine>");
    const vb::Variant v = rs.Wert(0);
    return v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v);
}

// Works out the expected ledger from what was typed, without asking the program. A receipt of 119
// gross with 100 net and 19 tax puts 119 in debit on ausgang and 100 and 19 in credit on gegen and
// ust; with ausgabe set, all three sides are swapped.
Kontensummen Abnahme::referenz() const {
    Kontensummen s;
    for (const GetippteBuchung& b : gebucht) {
        const auto mon = int16_t(b.datum.month());
        // Receipt: the money account in debit, the contra and the VAT in credit.
        const auto buchen = [&](const QString& konto, const vb::Currency& betrag, bool haben) {
            // A posting without tax has no third line, and an empty account must not become a key
            // of its own.
            if (konto.isEmpty() || betrag == vb::Currency()) return;
            s[{vb::TextSchluessel(konto), b.datum.year(), haben ? HabenSpalte(mon) : SollSpalte(mon)}] += betrag;
        };
        buchen(b.ausgang, b.brutto, b.ausgabe);
        buchen(b.gegen, b.netto, !b.ausgabe);
        buchen(b.ust, b.steuer, !b.ausgabe);
    }
    // Sums that cancel out, such as 50 and -50, are removed. erase returns the next entry, so the
    // loop goes on without a step of its own.
    for (auto it = s.begin(); it != s.end();) it = it->second == vb::Currency() ? s.erase(it) : std::next(it);
    return s;
}

// Two checks: the stored account values against the program's own test, then the ledger against
// referenz. The first reports each account that fails, the second stops at the first difference.
void Abnahme::buecherPruefen() {
    dao::Recordset k = db().OpenRecordset(QStringLiteral("SELECT DISTINCT KontoNr, Buchungsjahr FROM Kontenwerte"),
                                          dao::dbOpenSnapshot);
    for (; !k.Eof(); k.MoveNext()) {
        QString fehler;
        KontenwertePruefen(vb::CStr(k.Wert(0)), int16_t(vb::CLng(k.Wert(1))), false, fehler);
        EXPECT_TRUE(fehler.isEmpty()) << vb::CStr(k.Wert(0)).toStdString() << ": " << fehler.toStdString();
    }
    const Kontensummen soll = referenz(), ist = Kontenstand(db());
    for (const auto& [schluessel, betrag] : soll) {
        const auto it = ist.find(schluessel);
        // An account the ledger does not have counts as zero, so the message shows the amount that
        // is missing.
        const vb::Currency gefunden = it == ist.end() ? vb::Currency() : it->second;
        ASSERT_EQ(vb::CStr(vb::Variant(gefunden)), vb::CStr(vb::Variant(betrag)))
            << "first difference: account " << std::get<0>(schluessel).toStdString() << " " << std::get<1>(schluessel)
            << " " << std::get<2>(schluessel).toStdString();
    }
    // The other direction: the loop above cannot see an amount on an account or in a month where
    // nothing was typed.
    for (const auto& [schluessel, betrag] : ist)
        ASSERT_TRUE(soll.count(schluessel)) << "not typed: account " << std::get<0>(schluessel).toStdString() << " "
                                            << std::get<2>(schluessel).toStdString() << " "
                                            << vb::CStr(vb::Variant(betrag)).toStdString();
}

// Answers modal windows in the order they appear, one step for each. The timer runs inside the
// modal window's event loop, while the code that opened it is still waiting. The object must
// outlive the steps it has queued.
Dialoge::Dialoge(std::vector<std::function<void(QWidget*)>> schritte) : m_schritte(std::move(schritte)) {
    m_uhr.setInterval(20);
    QObject::connect(&m_uhr, &QTimer::timeout, [this] {
        QWidget* w = QApplication::activeModalWidget();
        // A window already handled (the one below a closed nested one) is not a new one.
        if (!w || m_gesehen.count(w) || m_naechster >= m_schritte.size()) return;
        m_gesehen.insert(w);
        // Run outside this timer's event, so that a window the step opens
        // is seen by the next tick.
        const size_t n = m_naechster++;
        QTimer::singleShot(0, w, [this, n, w] {
            // Erased through the iterator, so exactly this entry goes even if the same window is
            // listed twice or was destroyed by the step. Nested steps leave the iterator valid.
            const auto eintrag = bedient().insert(w);
            Abnahme::gezeichnet(w, QString::fromUtf8(w->metaObject()->className()) + QLatin1Char(' ') + w->windowTitle());
            m_schritte[n](w);
            bedient().erase(eintrag);
        });
    });
    m_uhr.start();
}

// One list for all Dialoge objects, so that the watch in SetUp sees the windows of each of them.
std::multiset<QWidget*>& Dialoge::bedient() {
    static std::multiset<QWidget*> fenster;
    return fenster;
}

bool Dialoge::inArbeit(QWidget* w) { return w && bedient().count(w) > 0; }

// A dialog that was expected but never came is a failure: three steps given and two begun reports
// 1.
Dialoge::~Dialoge() {
    if (m_naechster < m_schritte.size())
        ADD_FAILURE() << "dialog steps not reached: " << m_schritte.size() - m_naechster;
}
