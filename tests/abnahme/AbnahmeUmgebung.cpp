#include "AbnahmeUmgebung.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <iostream>

#include "common/Bildordner.h"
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

void Abnahme::SetUp() {
    vorbereiten();
    // What the installation puts beside the program: the charts and the
    // report projects (a first start on a user's folder is seeded from them).
    const QDir geliefert(QStringLiteral(TALDRIN_BINARY_DIR "/app"));
    for (const QString& n : geliefert.entryList({QStringLiteral("*.MDB"), QStringLiteral("*.LST"), QStringLiteral("*.CRD"),
                                                 QStringLiteral("*.LBL")},
                                                QDir::Files))
        QFile::copy(geliefert.filePath(n), programm.pfad(n));
    IniSchreiben(QStringLiteral("Taldrin"), QStringLiteral("FensterStatus"), QStringLiteral("Child State"),
                 vb::Variant(QStringLiteral("0")));
    IniSchreiben(QStringLiteral("Taldrin"), QStringLiteral("AlleMandanten"), QStringLiteral("KurzesDatumsformat"),
                 vb::Variant(QStringLiteral("dd.MM.yyyy")));
    IniSchreiben(QString(), QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Speicherfeld"),
                 vb::Variant(QStringLiteral("Brutto")));
    // The shop books with the mask that has the cost centre and the currency.
    IniSchreiben(QString(), QStringLiteral("BuchungsmaskeV9"), QStringLiteral("Maskenform"), vb::Variant(QStringLiteral("2")));
    // The libraries beside the program, as the installation has them.
    objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
    ASSERT_TRUE(starten());
    lauf.fenster->resize(1400, 900);
    lauf.fenster->show();
    lauf.fenster->activateWindow();
    ui::DoEvents();
    // A modal window still up after two looks is one nobody answers.
    m_wache.setInterval(4000);
    QObject::connect(&m_wache, &QTimer::timeout, [this] {
        QWidget* w = QApplication::activeModalWidget();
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

void Abnahme::TearDown() {
    m_wache.stop();
    beenden();
    objekte::BibliotheksordnerSetzen({});
}

void Abnahme::stufe(const char* name, void (Abnahme::*lauf)()) {
    if (HasFatalFailure()) return;
    SCOPED_TRACE(name);
    QElapsedTimer uhr;
    uhr.start();
    (this->*lauf)();
    if (!HasFatalFailure()) buecherPruefen();
    std::cout << "[ Stufe    ] " << name << ": " << uhr.elapsed() << " ms" << std::endl;
}

void Abnahme::befehl(const QString& name) { ASSERT_TRUE(befehlKlicken(name)); }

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
    w->setFocus(Qt::TabFocusReason);
    ui::DoEvents();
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
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
    }
}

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

void Abnahme::gridZelle(ui::TDBGrid* g, const char* spalte, const QString& text) {
    ASSERT_TRUE(g);
    const ui::Column* c = g->Columns().Item(QString::fromUtf8(spalte));
    ASSERT_TRUE(c) << spalte;
    g->setCol(c->ColIndex());
    g->setEditActive(true);
    ui::DoEvents();
    QLineEdit* e = g->ansicht()->zelle()->editor();
    ASSERT_TRUE(e) << spalte;
    e->setFocus();
    e->selectAll();
    zeichen(e, text);
    g->setEditActive(false);
    ui::DoEvents();
}

void Abnahme::schliessen(QWidget* fenster) {
    ASSERT_TRUE(fenster);
    // A working window unloads with its frame, as its own close command does.
    if (auto* a = qobject_cast<ui::Arbeitsfenster*>(fenster))
        a->Entladen();
    else
        fenster->close();
    ui::DoEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ui::DoEvents();
}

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
    ASSERT_TRUE(t->Enabled() && t->Visible()) << name.toStdString();
    f->ActiveBar21_ToolClick(*t);
    ui::DoEvents();
}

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
            QTest::mouseClick(knopf, Qt::LeftButton);
            ui::DoEvents();
            continue;
        }
        ASSERT_NO_FATAL_FAILURE(tippen(w, text));
    }
    stammWerkzeug(f, QStringLiteral("Neu"));
    ASSERT_FALSE(f->Bearbeitung) << "saved: " << felder.front().second.toStdString();
}

void Abnahme::bild(QWidget* w, const char* name) {
    ASSERT_TRUE(w);
    ui::DoEvents();
    EXPECT_TRUE(w->grab().save(Bildordner() + QStringLiteral("/erste-schritte-") + QString::fromUtf8(name) + QStringLiteral(".png")))
        << name;
}

void Abnahme::bilderFuerDieAnleitung() {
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

long Abnahme::anzahl(const QString& sql) {
    dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
    return rs.Eof() ? 0 : vb::CLng(rs.Wert(0));
}

QString Abnahme::wert(const QString& sql) {
    dao::Recordset rs = db().OpenRecordset(sql, dao::dbOpenSnapshot);
    if (rs.Eof()) return QStringLiteral("<keine>");
    const vb::Variant v = rs.Wert(0);
    return v.istNull() ? QStringLiteral("<Null>") : vb::CStr(v);
}

Kontensummen Abnahme::referenz() const {
    Kontensummen s;
    for (const GetippteBuchung& b : gebucht) {
        const auto mon = int16_t(b.datum.month());
        // Receipt: the money account in debit, the contra and the VAT in credit.
        const auto buchen = [&](const QString& konto, const vb::Currency& betrag, bool haben) {
            if (konto.isEmpty() || betrag == vb::Currency()) return;
            s[{vb::TextSchluessel(konto), b.datum.year(), haben ? HabenSpalte(mon) : SollSpalte(mon)}] += betrag;
        };
        buchen(b.ausgang, b.brutto, b.ausgabe);
        buchen(b.gegen, b.netto, !b.ausgabe);
        buchen(b.ust, b.steuer, !b.ausgabe);
    }
    for (auto it = s.begin(); it != s.end();) it = it->second == vb::Currency() ? s.erase(it) : std::next(it);
    return s;
}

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
        const vb::Currency gefunden = it == ist.end() ? vb::Currency() : it->second;
        ASSERT_EQ(vb::CStr(vb::Variant(gefunden)), vb::CStr(vb::Variant(betrag)))
            << "first difference: account " << std::get<0>(schluessel).toStdString() << " " << std::get<1>(schluessel)
            << " " << std::get<2>(schluessel).toStdString();
    }
    for (const auto& [schluessel, betrag] : ist)
        ASSERT_TRUE(soll.count(schluessel)) << "not typed: account " << std::get<0>(schluessel).toStdString() << " "
                                            << std::get<2>(schluessel).toStdString() << " "
                                            << vb::CStr(vb::Variant(betrag)).toStdString();
}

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
            const auto eintrag = bedient().insert(w);
            m_schritte[n](w);
            bedient().erase(eintrag);
        });
    });
    m_uhr.start();
}

std::multiset<QWidget*>& Dialoge::bedient() {
    static std::multiset<QWidget*> fenster;
    return fenster;
}

bool Dialoge::inArbeit(QWidget* w) { return w && bedient().count(w) > 0; }

Dialoge::~Dialoge() {
    if (m_naechster < m_schritte.size())
        ADD_FAILURE() << "dialog steps not reached: " << m_schritte.size() - m_naechster;
}
