// The colour, font and file dialogs, driven by finding the open dialog.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QElapsedTimer>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include "DialogUmgebung.h"
#include "common/Dateihilfen.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Fehler.h"

using namespace dialogtest;

// Show blocks while its modal dialog is open, so a test queues its step with wennOffen first; the
// timer then fires inside the dialog's event loop, inspects the dialog and accepts or rejects it.
// After Show returns, the test reads the answer from the object's properties and compares what the
// step noted. The steps write into locals of the test by reference, so those must live until Show
// is back. The file dialog test runs its steps through beantworten, which takes the notes before
// it changes anything in the dialog.
TEST(ColorViewDLG, FarbeNurNachErfolgreichemShow) {
    testApp();
    auto dlg = erzeugen<corvexa::ColorViewDLG>("ColorViewDLG");
    ASSERT_TRUE(dlg);
    dlg->setColor(0x00336699);
    EXPECT_EQ(dlg->Color(), 0);  // the start colour is not what Color reads
    QColor gesehen, eigene;
    wennOffen<QColorDialog>([&](QColorDialog* d) {
        // Noted before setCurrentColor below, otherwise the step would see its own colour instead
        // of the start colour.
        gesehen = d->currentColor();
        eigene = QColorDialog::customColor(0);
        EXPECT_FALSE(d->testOption(QColorDialog::ShowAlphaChannel));
        d->setCurrentColor(QColor(10, 20, 30));
        d->accept();
    });
    // Qt keeps the custom colours per application, not per dialog. Red in slot 0 makes the check
    // count: black seen by the step can only mean that Show reset the slot.
    QColorDialog::setCustomColor(0, Qt::red);
    EXPECT_TRUE(dlg->Show());
    // The number holds red in its lowest byte, then green, then blue: 0x00336699 is red 0x99,
    // green 0x66, blue 0x33.
    EXPECT_EQ(gesehen, QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(eigene, QColor(Qt::black));  // custom colours start black on every Show
    // The same byte order on the way back: 10 + 20 * 256 + 30 * 65536 = 1971210.
    EXPECT_EQ(dlg->Color(), 10 | (20 << 8) | (30 << 16));

    // A cancel keeps the colour; with CancelError it throws 18 without a text.
    wennOffen<QColorDialog>([](QColorDialog* d) { d->reject(); });
    EXPECT_FALSE(dlg->Show());
    EXPECT_EQ(dlg->Color(), 10 | (20 << 8) | (30 << 16));
    dlg->setCancelError(true);
    wennOffen<QColorDialog>([](QColorDialog* d) { d->reject(); });
    // Caught by hand rather than with EXPECT_THROW, because the error's number and text are
    // checked too.
    try {
        dlg->Show();
        // Reached when Show returns instead of throwing; the failure is noted and the test goes
        // on.
        ADD_FAILURE() << "kein Fehler";
    } catch (const vb::Fehler& e) {
        EXPECT_EQ(e.Nummer(), 18);
        EXPECT_TRUE(e.Beschreibung().isEmpty());
    }
    EXPECT_EQ(dlg->Color(), 10 | (20 << 8) | (30 << 16));
}

TEST(FontViewDLG, GroesseGewichtUndAbbruch) {
    testApp();
    // The first five fields build the font that the step hands out; the last two are what FontSize
    // and Bold must read afterwards.
    struct Fall {
        qreal punkte;
        int gewicht;
        bool kursiv, unterstrichen, durchgestrichen;
        int erwartetePunkte;
        bool fett;
    };
    // Half points round to the even number: 10.5 gives 10 and 11.5 gives 12. Weight 600 is not yet
    // bold, 700 and 900 are. Italic, underline and strikeout are first set one at a time, so that
    // mixed-up flags show, then together in the last row.
    const Fall faelle[] = {
        {10.5, 400, false, false, false, 10, false},
        {11.5, 400, true, false, false, 12, false},
        {12, 600, false, true, false, 12, false},
        {12, 700, false, false, true, 12, true},
        {9, 900, true, true, true, 9, true},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.punkte);
        auto dlg = erzeugen<corvexa::FontViewDLG>("FontViewDLG");
        ASSERT_TRUE(dlg);
        dlg->setFontName(QStringLiteral("DejaVu Sans"));
        dlg->setFontSize(8);
        QFont start;
        wennOffen<QFontDialog>([&](QFontDialog* d) {
            // Read before the answer is sent; it shows whether the preset name and size reached
            // the dialog.
            start = d->currentFont();
            QFont s(QStringLiteral("DejaVu Serif"));
            // The F variant takes a fraction; setPointSize takes an int and would lose the half
            // point that the rounding rows need.
            s.setPointSizeF(f.punkte);
            s.setWeight(QFont::Weight(f.gewicht));
            s.setItalic(f.kursiv);
            s.setUnderline(f.unterstrichen);
            s.setStrikeOut(f.durchgestrichen);
            // The dialog's own lists snap to the styles installed: the answer is what it hands out.
            emit d->fontSelected(s);
            // The qualified call skips QFontDialog's own done, which on accept would emit
            // fontSelected once more with the font of its lists and so replace the answer given
            // above.
            d->QDialog::done(QDialog::Accepted);
        });
        ASSERT_TRUE(dlg->Show());
        EXPECT_EQ(start.family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(start.pointSize(), 8);
        EXPECT_EQ(dlg->FontName(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(dlg->FontSize(), f.erwartetePunkte);
        EXPECT_EQ(dlg->Bold(), f.fett);
        EXPECT_EQ(dlg->Italic(), f.kursiv);
        EXPECT_EQ(dlg->Underline(), f.unterstrichen);
        EXPECT_EQ(dlg->StrikeOut(), f.durchgestrichen);
        // This step leaves the effects list alone, so the colour stays 0, which is black.
        EXPECT_EQ(dlg->Color(), 0);

        // A cancel clears the style flags and keeps name and size.
        wennOffen<QFontDialog>([](QFontDialog* d) { d->reject(); });
        EXPECT_FALSE(dlg->Show());
        // The first row had no flag set, so it proves nothing here; the 900 row, with all four
        // set, is the one that does.
        EXPECT_FALSE(dlg->Bold() || dlg->Italic() || dlg->Underline() || dlg->StrikeOut());
        EXPECT_EQ(dlg->FontName(), QStringLiteral("DejaVu Serif"));
        EXPECT_EQ(dlg->FontSize(), f.erwartetePunkte);
    }
    // One object serves both rounds and the cancels below. That is what makes the start index
    // count: a colour kept from "Rot" would show up in the second round.
    auto dlg = erzeugen<corvexa::FontViewDLG>("FontViewDLG");
    // The colour of the effects comes back; the next dialog starts black again.
    for (const auto& [name, farbe] : {std::pair{"Rot", 0x0000FF}, std::pair{"Marineblau", 0x800000}}) {
        // -1 is no entry of the list, so a step that never ran cannot pass for a list standing at
        // entry 0.
        int start = -1;
        // A structured binding cannot be captured directly before C++20, hence the copy under the
        // same name.
        wennOffen<QFontDialog>([&, name = name](QFontDialog* d) {
            auto* liste = d->findChild<QComboBox*>(QStringLiteral("Farbe"));
            // Inside the lambda a failed ASSERT leaves just the lambda. The dialog is then still
            // open, and wennOffen rejects it, so Show returns false and the test stops there.
            ASSERT_NE(liste, nullptr);
            EXPECT_TRUE(liste->isVisible());
            start = liste->currentIndex();
            liste->setCurrentIndex(liste->findText(QString::fromUtf8(name)));
            emit d->fontSelected(QFont(QStringLiteral("DejaVu Sans"), 10));
            d->QDialog::done(QDialog::Accepted);
        });
        ASSERT_TRUE(dlg->Show());
        EXPECT_EQ(start, 0) << name;
        // Red sits in the lowest byte, 0x0000FF; the navy blue is 128 in the third byte, 0x800000.
        EXPECT_EQ(dlg->Color(), farbe) << name;
    }
    dlg->setCancelError(true);
    wennOffen<QFontDialog>([](QFontDialog* d) { d->reject(); });
    EXPECT_THROW(dlg->Show(), vb::Fehler);
    // Names of any length: the old 32-character limit is gone.
    dlg->setCancelError(false);
    // The name is not read back; what counts is that Show opens with it and that a cancel still
    // returns false.
    dlg->setFontName(QString(40, u'X'));
    wennOffen<QFontDialog>([](QFontDialog* d) { d->reject(); });
    EXPECT_FALSE(dlg->Show());
}

namespace {

// Labels and patterns alternate, with a null character between them: two pairs, four parts. The
// second pattern part holds two patterns joined by ";".
const QString kJournalfilter = QStringLiteral("Journalsicherung (Jour*.MDB)") + QChar(0) + QStringLiteral("JOUR*.MDB") +
                               QChar(0) + QStringLiteral("Alle Dateien (*.*)") + QChar(0) + QStringLiteral("*.txt;*.MDB");

struct Dateiantwort {
    QString datei;           // chosen file name (in the dialog's folder); empty: cancel
    bool schreibschutz = false;
    int filter = -1;         // filter to choose before, -1 none
};

// What the test saw of the open dialog.
struct Gesehen {
    // The open mode is also what many rows expect, so this default does not reveal a step that
    // never ran; the -1 of the filter does.
    QFileDialog::AcceptMode modus = QFileDialog::AcceptOpen;
    QStringList filter;
    int gewaehlterFilter = -1;
    QString titel, ordner, vorgabe;
    bool boxSichtbar = false, boxAn = false;
};

// Returns at once; the step runs later, during Show. The answer is therefore copied into the
// lambda, while g is a reference and must outlive Show.
void beantworten(const Dateiantwort& a, Gesehen& g) {
    wennOffen<QFileDialog>([a, &g](QFileDialog* d) {
        g.modus = d->acceptMode();
        g.filter = d->nameFilters();
        // Finds the box by the object name that Qt's own widget dialog gives it; a native system
        // dialog has no such child.
        g.gewaehlterFilter = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentIndex();
        g.titel = d->windowTitle();
        g.ordner = d->directory().absolutePath();
        g.vorgabe = d->defaultSuffix();
        auto* box = d->findChild<QCheckBox*>(QStringLiteral("Schreibschutz"));
        // isHidden is true just for a widget hidden itself, so the test does not depend on whether
        // its parents are shown yet. A missing box counts as not visible.
        g.boxSichtbar = box && !box->isHidden();
        g.boxAn = box && box->isChecked();
        // Comes after the notes above, since it changes the state that boxAn records. It also runs
        // before a cancel.
        if (box) box->setChecked(a.schreibschutz);
        // The index counts from 0 here, while FilterVorgabe counts from 1: choosing 1 must read
        // back as 2.
        if (a.filter >= 0) d->selectNameFilter(d->nameFilters().value(a.filter));
        if (a.datei.isEmpty()) {
            d->reject();
            return;
        }
        d->selectFile(a.datei);
        // accept is protected in QFileDialog; calling it by name through the meta-object gets past
        // the access rule and still runs the dialog's own override.
        QMetaObject::invokeMethod(d, "accept");
    });
}

}  // namespace

TEST(OpenSaveDLG, ModiUndSchalter) {
    testApp();
    QTemporaryDir tmp;
    const QString da = tmp.filePath(QStringLiteral("JOUR0001.MDB"));
    schreiben(da, "x");
    // Just a name, with no file behind it: missing when opening, free when saving. The existing
    // file above is what raises the overwrite question.
    const QString neu = tmp.filePath(QStringLiteral("neu.MDB"));
    struct Fall {
        const char* name;
        int modus;
        const char* vorname;   // preset FileName
        bool readOnly, anzeige, kurz;
        Dateiantwort antwort;
        std::vector<int> msgBox;  // answers to the overwrite question
        bool ergebnis;
        QString pfad;
        QFileDialog::AcceptMode erwartetModus;
        bool boxSichtbar, boxAn, schreibschutzDanach;
        int filterDanach;
    };
    // Mode 1 opens and mode 2 saves, asking before it overwrites. Mode 0 goes by the preset name:
    // blank opens, a real name saves without asking. ReadOnlyAnzeige alone shows the box unticked,
    // ReadOnly alone shows it ticked. After modes 1 and 2 FilterVorgabe holds the chosen filter
    // even when Show returns false; after mode 0 it reads 0.
    const Fall faelle[] = {
        {"öffnen", 1, "", false, false, false, {da, false, 0}, {}, true, da, QFileDialog::AcceptOpen, false, false, false, 1},
        {"öffnen mit Schreibschutz angezeigt", 1, "", false, true, false, {da, true, 1}, {}, true, da,
         QFileDialog::AcceptOpen, true, false, true, 2},
        {"öffnen schreibgeschützt: fehlende Datei", 1, "", true, false, false, {neu, true, -1}, {}, false, {},
         QFileDialog::AcceptOpen, true, true, true, 1},
        {"speichern neu", 2, "", false, false, false, {neu}, {}, true, neu, QFileDialog::AcceptSave, false, false, false, 1},
        {"speichern neu mit kurzem Namen", 2, "", false, false, true, {neu}, {}, true, neu, QFileDialog::AcceptSave,
         false, false, false, 1},
        {"überschreiben ja", 2, "", false, false, false, {da}, {ui::vbYes}, true, da, QFileDialog::AcceptSave, false,
         false, false, 1},
        {"überschreiben nein", 2, "", false, false, false, {da}, {ui::vbNo}, false, {}, QFileDialog::AcceptSave, false,
         false, false, 1},
        {"automatisch ohne Namen öffnet", 0, "   ", false, false, false, {da}, {}, true, da, QFileDialog::AcceptOpen,
         false, false, false, 0},
        {"automatisch mit Namen speichert ohne Frage", 0, "JOUR0001.MDB", false, false, false, {da}, {}, true, da,
         QFileDialog::AcceptSave, false, false, false, 0},
        {"abgebrochen", 1, "", false, false, false, {}, {}, false, {}, QFileDialog::AcceptOpen, false, false, false, 1},
    };
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.name);
        auto dlg = erzeugen<corvexa::OpenSaveDLG>("OpenSaveDLG");
        ASSERT_TRUE(dlg);
        dlg->setFilter(kJournalfilter);
        dlg->setInitDir(tmp.path());
        // The blanks around the title must be gone in the open dialog.
        dlg->setDialogTitle(QStringLiteral("  Journal zurückladen  "));
        dlg->setFileName(QString::fromUtf8(f.vorname));
        dlg->setFileNameModus(int16_t(f.modus));
        dlg->setReadOnly(f.readOnly);
        dlg->setReadOnlyAnzeige(f.anzeige);
        dlg->setShortFileName(f.kurz);
        dlg->setDateiEndungVorgabe(QStringLiteral("MDB"));
        // A leftover path, so that the rows without a result prove that Show empties ReturnPath
        // and does not just leave it alone.
        dlg->setReturnPath(QStringLiteral("/alt"));
        // Created before Show, which may ask the overwrite question while it runs, and anew for
        // each row, so that no answer or message carries over.
        ui::AntwortSkript skript;
        for (int a : f.msgBox) skript.msgBox(a);
        Gesehen g;
        beantworten(f.antwort, g);
        EXPECT_EQ(dlg->Show(), f.ergebnis);
        EXPECT_EQ(dlg->ReturnPath(), f.pfad);
        EXPECT_EQ(g.modus, f.erwartetModus);
        EXPECT_EQ(g.titel, QStringLiteral("Journal zurückladen"));
        EXPECT_EQ(g.ordner, QDir(tmp.path()).absolutePath());
        EXPECT_EQ(g.vorgabe, QStringLiteral("MDB"));
        // The label stays whole, even with brackets of its own; the patterns follow in a further
        // pair, with ";" turned into a blank.
        EXPECT_EQ(g.filter, (QStringList{QStringLiteral("Journalsicherung (Jour*.MDB) (JOUR*.MDB)"),
                                         QStringLiteral("Alle Dateien (*.*) (*.txt *.MDB)")}));
        EXPECT_EQ(g.gewaehlterFilter, 0);
        EXPECT_EQ(g.boxSichtbar, f.boxSichtbar);
        EXPECT_EQ(g.boxAn, f.boxAn);
        EXPECT_EQ(dlg->ÖffnenmitSchreibschutz(), f.schreibschutzDanach);
        EXPECT_EQ(dlg->FilterVorgabe(), f.filterDanach);
        EXPECT_EQ(dlg->FileName(), QString::fromUtf8(f.vorname).trimmed());  // never changed by Show
        // Nothing left over means that the scripted answer was used, so the question really came.
        EXPECT_EQ(skript.offeneAntworten(), 0);
        if (!f.msgBox.empty()) {
            ASSERT_EQ(skript.meldungen().size(), 1u);
            const auto& m = skript.meldungen()[0];
            EXPECT_EQ(m.prompt, QStringLiteral("Die angegebene Datei ist bereits vorhanden!\rMöchten Sie die "
                                               "vorhandene Datei überschreiben?"));
            EXPECT_EQ(m.buttons, 292);
            EXPECT_EQ(m.titel, QStringLiteral("Corvexa"));
        }
    }
}

TEST(OpenSaveDLG, VorgabefilterAbbruchfehlerUndGrossKlein) {
    testApp();
    QTemporaryDir tmp;
    schreiben(tmp.filePath(QStringLiteral("jour2024.mdb")), "x");
    schreiben(tmp.filePath(QStringLiteral("andere.txt")), "x");
    auto dlg = erzeugen<corvexa::OpenSaveDLG>("OpenSaveDLG");
    ASSERT_TRUE(dlg);
    dlg->setInitDir(tmp.path());
    dlg->setFileNameModus(1);
    dlg->setCancelError(true);
    // Out of range on purpose; after Show it must read 1.
    dlg->setFilterVorgabe(-3);
    QStringList filter, sichtbar;
    wennOffen<QFileDialog>([&](QFileDialog* d) {
        filter = d->nameFilters();
        d->reject();
    });
    EXPECT_THROW(dlg->Show(), vb::Fehler);
    // No filter was set on this object, so these two come from its default list.
    EXPECT_EQ(filter, (QStringList{QStringLiteral("SINDRA-Datenbank (SINDRA*.MDB) (SINDRA*.MDB)"),
                                   QStringLiteral("SINDRA-Datenbank (*.MDB) (*.MDB)")}));
    // Two pairs of label and pattern make four parts.
    EXPECT_EQ(dlg->Filter().split(QChar(0)).size(), 4);  // the default list stays
    EXPECT_EQ(dlg->FilterVorgabe(), 1);

    // "JOUR*.MDB" lists jour2024.mdb: the patterns ignore case.
    dlg->setCancelError(false);
    dlg->setFilter(QStringLiteral("Journalsicherung") + QChar(0) + QStringLiteral("JOUR*.MDB"));
    wennOffen<QFileDialog>([&](QFileDialog* d) {
        auto* modell = d->findChild<QFileSystemModel*>();
        auto* liste = d->findChild<QListView*>(QStringLiteral("listView"));
        // If either child is missing, the list of names stays empty and the comparison after Show
        // fails.
        if (modell && liste) {
            QElapsedTimer uhr;
            uhr.start();
            // The file system model reads the folder in another thread and its rows arrive through
            // events. Without processEvents the count would stay 0; after five seconds the loop
            // gives up.
            while (liste->model()->rowCount(liste->rootIndex()) < 1 && uhr.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            }
            for (int i = 0; i < liste->model()->rowCount(liste->rootIndex()); ++i) {
                const QModelIndex x = liste->model()->index(i, 0, liste->rootIndex());
                // A file dialog may grey out entries that do not match instead of hiding them, so
                // just the enabled rows count as listed.
                if (liste->model()->flags(x) & Qt::ItemIsEnabled)
                    sichtbar << x.data().toString();
            }
        }
        d->reject();
    });
    EXPECT_FALSE(dlg->Show());
    EXPECT_EQ(sichtbar, QStringList{QStringLiteral("jour2024.mdb")});
}

