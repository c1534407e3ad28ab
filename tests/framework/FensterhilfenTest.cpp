/*
 * Checks the helpers that windows use around their controls: moving the focus on, filling the
 * chart type list, naming navigator parts, loading a recordset fully, applying the program font
 * and opening account sheets. Most calls act on a widget or recordset built in the test, whose
 * state is then compared. The font, the client state and the account sheet callback are shared by
 * the process; the font and the callback are reset at the end of their tests.
 */
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "EingabeUmgebung.h"
#include "core/Mandant.h"
#include "framework/Fensterhilfen.h"
#include "platform/dao/DaoTestHilfe.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Konvertierung.h"
#include <QTest>
#include "platform/ui/Navigator.h"
#include "platform/ui/Tastencode.h"

namespace {

class Fensterhilfen : public EingabeTest {};

// A window with three line edits in tab order that turns Enter into a tab step in its key handler.
class Maske : public ui::Arbeitsfenster {
public:
    Maske() : ui::Arbeitsfenster(QStringLiteral("Maske")) {
        auto* l = new QVBoxLayout(this);
        for (auto*& f : felder) {
            f = new QLineEdit(this);
            l->addWidget(f);
        }
        // Lets the window's key handler see a key before the focused field does; otherwise the
        // field would handle Enter itself.
        KeyPreview = true;
    }
    QLineEdit* felder[3];
    int entergesehen = 0;

protected:
    void Form_KeyDown(int& KeyCode, int) override {
        // KeyCode is a reference and TabulatorSenden() returns 0, so the assignment moves the
        // focus and swallows the key in one step.
        if (KeyCode == ui::vbKeyReturn) KeyCode = TabulatorSenden();
    }
};

}  // namespace

TEST_F(Fensterhilfen, TabulatorSendenAusDemTastenhandler) {
    Maske m;
    int enterImFeld = 0;
    QObject::connect(m.felder[0], &QLineEdit::returnPressed, [&] { ++enterImFeld; });
    m.show();
    m.activateWindow();
    QApplication::setActiveWindow(&m);
    m.felder[0]->setFocus();
    QApplication::processEvents();
    QTest::keyClick(m.felder[0], Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(m.felder[1]->hasFocus());
    EXPECT_EQ(enterImFeld, 0);  // the Enter was consumed
    // Called outside a key handler it works the same way: the focus goes from the second field to
    // the third.
    EXPECT_EQ(TabulatorSenden(), 0);
    EXPECT_TRUE(m.felder[2]->hasFocus());
}

TEST_F(Fensterhilfen, DiagrammtypenUndNavigationstexte) {
    QComboBox auswahl;
    DiagrammtypenFuellen(&auswahl);
    ASSERT_EQ(auswahl.count(), 27);
    EXPECT_EQ(auswahl.currentText(), QStringLiteral("3D Bar"));
    EXPECT_EQ(auswahl.itemText(13), QStringLiteral("3D Pie"));
    EXPECT_EQ(auswahl.itemText(26), QStringLiteral("3D XYZ"));
    // A choice other than the first shows that the next call resets it to 0. That call appends
    // without clearing, so 27 entries become 54.
    auswahl.setCurrentIndex(5);
    DiagrammtypenFuellen(&auswahl);
    EXPECT_EQ(auswahl.count(), 54);
    EXPECT_EQ(auswahl.currentIndex(), 0);

    ui::Navigator nav;
    nav.resize(500, 24);
    nav.show();
    QApplication::processEvents();
    // Finds a point inside the wanted navigator part by hit-testing the centres of the child
    // widgets, in twips. Returns -1 for both coordinates if no child belongs to that part, which
    // the caller's assertion catches.
    auto mitte = [&](int teil) {
        for (QWidget* w : nav.findChildren<QWidget*>()) {
            const QPoint p = w->geometry().center();
            if (nav.TeilBei(ui::PixelZuTwipsX(p.x()), ui::PixelZuTwipsY(p.y())) == teil)
                return std::make_pair(ui::PixelZuTwipsX(p.x()), ui::PixelZuTwipsY(p.y()));
        }
        return std::make_pair(-1.0, -1.0);
    };
    const auto naechster = mitte(ui::Navigator::TeilNaechster);
    ASSERT_GE(naechster.first, 0);
    NavigationstastenTexte(&nav, naechster.first, naechster.second);
    EXPECT_EQ(nav.ToolTipText(), QStringLiteral("Nächster Datensatz"));
    const auto beschriftung = mitte(ui::Navigator::TeilBeschriftung);
    NavigationstastenTexte(&nav, beschriftung.first, beschriftung.second);
    EXPECT_EQ(nav.ToolTipText(), QStringLiteral("Nächster Datensatz"));  // part 2 has no text
    NavigationstastenTexte(&nav, -300, -300);  // outside: part 0, empty tip
    EXPECT_EQ(nav.ToolTipText(), QString());
    struct Fall {
        int teil;
        const char* text;
    };
    for (const Fall& f : {Fall{1, "Aktueller Modus"}, Fall{5, "Vorherige Seite"}, Fall{17, "Lesezeichen löschen"},
                          Fall{18, "zu einem Lesezeichen springen"}}) {
        QString t;
        ASSERT_TRUE(NavigationstastenText(f.teil, t));
        EXPECT_EQ(t, QString::fromUtf8(f.text));
    }
    QString t;
    // Parts without a text are reported by the return value false.
    for (int teil : {2, 9, 15, 19}) EXPECT_FALSE(NavigationstastenText(teil, t));
}

TEST_F(Fensterhilfen, RecordsetVollLadenUndSchrift) {
    dao::Database db = dao::DBEngine::CreateDatabase(pfad(QStringLiteral("t.mdb")));
    daotest::tabelleAnlegen(db, QStringLiteral("T"), QStringLiteral("A,4,0"));
    dao::Recordset leer = db.OpenRecordset(QStringLiteral("SELECT A FROM T"), dao::dbOpenSnapshot);
    // An empty recordset must pass through without a move that would fail.
    RecordsetVollLaden(leer);
    EXPECT_TRUE(leer.Eof());
    for (int i = 0; i < 3; ++i) db.Execute(QStringLiteral("INSERT INTO T (A) VALUES (%1)").arg(i));
    dao::Recordset rs = db.OpenRecordset(QStringLiteral("SELECT A FROM T ORDER BY A"), dao::dbOpenSnapshot);
    // Standing on the second record shows that loading ends on the first one again. The count of 3
    // relies on the full load, since a DAO snapshot counts only the records visited so far.
    rs.MoveNext();
    RecordsetVollLaden(rs);
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(vb::CLng(rs.Wert(0)), 0);

    QWidget w;
    auto* fett = new QLabel(QStringLiteral("Fett"), &w);
    QFont f = fett->font();
    // Family and size are replaced by those of the program font, but a control's own bold setting
    // must survive.
    f.setBold(true);
    fett->setFont(f);
    auto* feld = new QLineEdit(&w);
    Optionen().ProgrammSchrift = QFont(QStringLiteral("DejaVu Serif"), 13);
    SchriftAnpassen(&w);
    EXPECT_EQ(fett->font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(fett->font().pointSize(), 13);
    EXPECT_TRUE(fett->font().bold());
    EXPECT_EQ(feld->font().pointSize(), 13);
    // The options outlive the test, so the default font is put back.
    Optionen().ProgrammSchrift = QFont();
}

TEST_F(Fensterhilfen, KontoblattNurMitKontoUndRecht) {
    std::vector<QString> geoeffnet;
    KontoblattZeigen = [&](const QString& konto, int16_t) { geoeffnet.push_back(konto); };
    // With user management off no permission stands in the way, and the account number decides: an
    // empty one opens nothing.
    AktiverMandant().BenutzerverwaltungAktiv = false;
    KontoblattOeffnen(QString(), 0);
    EXPECT_TRUE(geoeffnet.empty());
    KontoblattOeffnen(QStringLiteral("1000"), 1);
    KontoblattOeffnen(QStringLiteral("1000"), 1);
    EXPECT_EQ(geoeffnet.size(), 2u);  // each call a window of its own
    // The callback refers to the local vector and must be gone before that is destroyed.
    KontoblattZeigen = nullptr;
}
