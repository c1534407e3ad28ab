/*
 * Builds a search dialog with three tabs and turns the entries of the open tab into a condition
 * text and a few result codes. The constructor creates the widgets; SuchInit must then run once to
 * read the fields from the caller's recordset, load the saved searches and put the last search
 * value back in place. The field lists, the from/to grid and m_felder share one row order, so a
 * row number serves as index into m_felder. The combo of saved searches has a placeholder as entry
 * 0, so its entry i belongs to m_vorlagen[i - 1]. The buttons meet in commask_Click, which checks
 * the input, sets the result members and closes the dialog.
 */
#include "framework/datsuche.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/Einstellungen.h"
#include "core/Fensterposition.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "framework/GridAllgemein.h"
#include "platform/dao/DaoError.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"

using vb::Variant;

namespace {

// Makes an SQL text literal by doubling each single quote and adding one at both ends: O'Neil
// becomes 'O''Neil'. Without the doubling a quote in the text would end the literal early.
QString jetText(const QString& s) {
    QString t = s;
    t.replace(u'\'', QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

constexpr int vbKeyF9 = 120;

}  // namespace

// --- saved searches -----------------------------------------------------------

std::vector<Suchvorlage> SuchvorlagenLesen(const dao::Database& db, const QString& tabelle, bool* ok) {
    std::vector<Suchvorlage> v;
    // Starts as false and turns true only after the last row, so an error on the way leaves it
    // false.
    if (ok) *ok = false;
    try {
        dao::Recordset rs = const_cast<dao::Database&>(db).OpenRecordset(
            QStringLiteral("SELECT Nummer, Suchname, SQLBefehl FROM Filtervorlagen WHERE Tabelle = ") + jetText(tabelle),
            dao::dbOpenSnapshot);
        // The numbers 0 to 2 follow the column order of the SELECT above, so a change there must
        // be made here too. A name or condition that yields no text becomes an empty string.
        for (; !rs.Eof(); rs.MoveNext())
            v.push_back({int32_t(vb::CLng(rs.Wert(0))), vb::alsText(rs.Wert(1)).value_or(QString()),
                         vb::alsText(rs.Wert(2)).value_or(QString())});
        // A table without matching rows also ends here, which lets the caller tell an empty list
        // from an unreadable one.
        if (ok) *ok = true;
    } catch (const vb::Fehler&) {
        // Drops the rows read before the error, so that no partial list is handed out.
        v.clear();
    }
    return v;
}

std::optional<Suchvorlage> SuchvorlageSpeichern(const dao::Database& db, const QString& name, const QString& sql,
                                                const QString& tabelle, vb::ErrObjekt* fehler) {
    std::optional<Suchvorlage> neu;
    vb::ErrObjekt err;
    // neu is assigned in the last step of the block, so an error in any earlier step leaves it
    // empty.
    vb::Versuchen(err, [&] {
        dao::Recordset rs = const_cast<dao::Database&>(db).OpenRecordset(QStringLiteral("Filtervorlagen"),
                                                                          dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("Suchname"), Variant(name));
        rs.SetzeWert(QStringLiteral("SQLBefehl"), Variant(sql));
        rs.SetzeWert(QStringLiteral("Tabelle"), Variant(tabelle));
        rs.Update();
        // After Update a DAO recordset does not stand on the row just added. Moving to
        // LastModified is needed before the counter in Nummer can be read.
        rs.SetBookmark(rs.LastModified());
        neu = Suchvorlage{int32_t(vb::CLng(rs.Wert(QStringLiteral("Nummer")))), name, sql};
    });
    if (fehler) *fehler = err;
    return neu;
}

bool SuchvorlageLoeschen(const dao::Database& db, int32_t nummer) {
    try {
        // Opened as a dynaset because a DAO snapshot does not allow Delete.
        dao::Recordset rs = const_cast<dao::Database&>(db).OpenRecordset(
            QStringLiteral("SELECT * FROM Filtervorlagen WHERE Nummer = %1").arg(nummer), dao::dbOpenDynaset);
        if (rs.Eof()) return false;
        rs.Delete();
        return true;
    } catch (const vb::Fehler&) {
        // A database error gives the same false as a missing row; the caller cannot tell the two
        // apart.
        return false;
    }
}

// --- the dialog -----------------------------------------------------------------

datsuche::datsuche(QWidget* parent) : ui::Dialogfenster(QStringLiteral("datsuche"), parent) {
    setCaption(QStringLiteral("Datensuche"));
    KeyPreview = true;
    auto* haupt = new QVBoxLayout(this);
    VSIndexTab1 = new QTabWidget(this);
    haupt->addWidget(VSIndexTab1);

    // full text
    auto* seite0 = new QWidget;
    auto* l0 = new QGridLayout(seite0);
    List1 = new QListWidget;
    Mh3dCheck1 = new QCheckBox(QStringLiteral("Volltextsuche auf alle Felder"));
    Mh3dCheck1->setToolTip(QStringLiteral("Suchtext auf alle Felder anwenden"));
    Text1 = new QLineEdit;
    Text1->setToolTip(QStringLiteral("Suchtext eingeben"));
    auto* hilfe = new QLabel(QStringLiteral(
        "Der Such-Text wird in Form einer Volltextsuche in eine Suchanfrage umgesetzt.\n\n"
        "Die Groß-/Kleinschreibung ist hierbei ohne Bedeutung. Der Such-Text kann zudem an jeder beliebigen "
        "Stelle im Suchfeld enthalten sein.\n\n"
        "Die Option 'Volltextsuche auf alle Felder' sucht den Suchtext im gesamten Datensatz und nicht nur im "
        "gewählten Einzelfeld."));
    hilfe->setWordWrap(true);
    l0->addWidget(List1, 0, 0, 4, 1);
    l0->addWidget(Mh3dCheck1, 0, 1);
    l0->addWidget(new QLabel(QStringLiteral("Such-Text")), 1, 1);
    l0->addWidget(Text1, 2, 1);
    l0->addWidget(hilfe, 3, 1);
    VSIndexTab1->addTab(seite0, QStringLiteral("1-&Feldsuche"));

    // from/to
    TDBGrid1 = new QTableWidget(0, 4);
    TDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Feldname"), QStringLiteral("Von"), QStringLiteral("Bis"),
                                         QStringLiteral("FeldType")});
    // The hidden column shows the field type as a number for the row. The OK button takes the type
    // from m_felder and does not read it back from here.
    TDBGrid1->setColumnHidden(3, true);
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    VSIndexTab1->addTab(TDBGrid1, QStringLiteral("&2-Von/Bis-Suche"));

    // SQL
    auto* seite2 = new QWidget;
    auto* l2 = new QGridLayout(seite2);
    Suchanfrage = new QComboBox;
    Suchanfrage->setToolTip(QStringLiteral("Einsetzen aus gespeicherter Suchanfrage"));
    List2 = new QListWidget;
    List2->setToolTip(QStringLiteral("Datenfeld für den SQL-Befehl auswählen"));
    Relation = new QComboBox;
    Relation->setToolTip(QStringLiteral("Relation für das Datenfeld auswählen"));
    TDBText1 = new QLineEdit;
    TDBText1->setToolTip(QStringLiteral("Suchbegriff für das gewählte Datenfeld eingeben"));
    Verknuepfung = new QComboBox;
    Verknuepfung->setToolTip(QStringLiteral("Verknüpfung, falls mehrere Relationen aneinandergefügt werden"));
    Text2 = new QPlainTextEdit;
    Relation->addItems({QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"), QStringLiteral("<"),
                        QStringLiteral("<="), QStringLiteral("<>"), QStringLiteral("Like")});
    Verknuepfung->addItems({QStringLiteral("Und"), QStringLiteral("Oder"), QStringLiteral("Nicht")});
    l2->addWidget(Suchanfrage, 0, 0, 1, 3);
    l2->addWidget(List2, 1, 0, 4, 1);
    l2->addWidget(Relation, 1, 1);
    l2->addWidget(new QLabel(QStringLiteral("Such-Begriff")), 2, 1);
    l2->addWidget(TDBText1, 3, 1);
    l2->addWidget(Verknuepfung, 4, 1);
    l2->addWidget(new QLabel(QStringLiteral("SQL-Befehl")), 5, 0);
    l2->addWidget(Text2, 6, 0, 1, 3);
    auto* vorlagenKnoepfe = new QHBoxLayout;
    l2->addLayout(vorlagenKnoepfe, 7, 0, 1, 3);
    VSIndexTab1->addTab(seite2, QStringLiteral("&3-Filtersuche"));

    static const char* const texte[6] = {"Abbruch", "OK <F9>", "Suche ausschalten",
                                         "Hinzufügen", "Löschen", "Speichern..."};
    auto* unten = new QHBoxLayout;
    haupt->addLayout(unten);
    // Buttons 0 to 2 go to the bottom row of the dialog, 3 to 5 below the SQL text on the third
    // tab. The index is also the case number in commask_Click, so texts, icons and cases must keep
    // the same order.
    for (int i = 0; i < 6; ++i) {
        commask[size_t(i)] = new QPushButton(QString::fromUtf8(texte[i]));
        // Keeps Return from pressing a button as the dialog's default, since Form_KeyDown uses
        // that key to move the focus on.
        commask[size_t(i)]->setAutoDefault(false);
        (i < 3 ? unten : vorlagenKnoepfe)->addWidget(commask[size_t(i)]);
        connect(commask[size_t(i)], &QPushButton::clicked, this, [this, i] { commask_Click(i); });
    }
    commask[3]->setToolTip(QStringLiteral("Suchbegriff in der gewählten Relation dem SQL-Befehl hinzufügen"));
    commask[4]->setToolTip(QStringLiteral("Die gewählte Suchanfrage löschen"));
    commask[5]->setToolTip(QStringLiteral("Den aktuellen SQL-Befehl als neue Suchanfrage speichern"));

    // activated comes only from a choice by the user, so setting the index in code does not
    // overwrite the SQL text. currentIndexChanged comes in both cases, which keeps the buttons up
    // to date after changes made in code as well.
    connect(Suchanfrage, QOverload<int>::of(&QComboBox::activated), this, [this](int) { Suchanfrage_Click(); });
    connect(Suchanfrage, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this](int) { knoepfeAktualisieren(); });
    connect(Text2, &QPlainTextEdit::textChanged, this, [this] { knoepfeAktualisieren(); });
    connect(TDBText1, &QLineEdit::textChanged, this, [this] { knoepfeAktualisieren(); });
    connect(VSIndexTab1, &QTabWidget::currentChanged, this, [this](int) { knoepfeAktualisieren(); });

    // status-line help when a control gets the focus
    for (QWidget* w : std::initializer_list<QWidget*>{VSIndexTab1->tabBar(), List1, Mh3dCheck1, Text1, TDBGrid1, Text2,
                                                     List2, Relation, Verknuepfung, Suchanfrage, TDBText1})
        w->installEventFilter(this);
    for (QPushButton* b : commask) b->installEventFilter(this);
}

datsuche::~datsuche() = default;

void datsuche::Form_Load() {
    const QString g = GridGrafikverzeichnis();
    setWindowIcon(ui::BildLaden(g + QStringLiteral("Suchen32.ico")));
    static const char* const bilder[6] = {"Schließen16.ico", "OK16.ico", "Suchen16.ico",
                                          "Neu16.ico", "Abbruch16.ico", "Datenlaufwerk16.ico"};
    for (int i = 0; i < 6; ++i) commask[size_t(i)]->setIcon(ui::BildLaden(g + QString::fromUtf8(bilder[i])));
    TDBGrid1->setAlternatingRowColors(!Optionen().TabellenOhneZebramuster);
    FensterpositionVerwalten(this, false, false, 70);
}

void datsuche::Form_Unload(bool&) { FensterpositionVerwalten(this, true, false, 70); }

// Loading, saving and deleting all get their database here, so a saved search is deleted from the
// same database it was read from. The choice rests on m_morbek, which SuchInit must set before the
// first call.
dao::Database datsuche::vorlagenDatenbank() const {
    return m_morbek ? AktiverMandant().DirektDatenbank : AktiverMandant().MandantDatenbank;
}

std::vector<Suchfeld> datsuche::felder() const { return m_felder; }

void datsuche::SuchInit(int16_t SuchVolltext, int16_t SuchArt, int16_t Suchunterart, const Variant& Suchwert,
                        const QString& SuchFldTitel, const QFont& mfnt, bool mFilterRecausMorbek,
                        dao::Recordset& SuchRecset) {
    setFont(mfnt);
    // The codes this dialog returns for a cancelled or switched-off search, -2 and -1, are no
    // tabs; both open the full text tab.
    if (SuchArt < 0) SuchArt = 0;
    m_startTab = SuchArt;
    m_Suchunterart = Suchunterart;
    m_Suchwert = Suchwert;
    m_titel = SuchFldTitel;
    m_morbek = mFilterRecausMorbek;

    const QString wert = vb::alsText(Suchwert).value_or(QString());
    m_felder.clear();
    // An error while reading the fields ends the loop but keeps those found so far, so the dialog
    // still opens with a shorter or empty list.
    try {
        const dao::Felder f = SuchRecset.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field feld = f(i);
            const QString t = feld.SourceTable(), q = feld.SourceField();
            if (t.isEmpty() || q.isEmpty()) continue;  // calculated columns
            // The first field with a source table decides which saved searches are shown and under
            // which table new ones are stored. For a join this is the table of its first stored
            // column.
            if (m_tabelle.isEmpty()) m_tabelle = t;
            // Uses the source names, not the column names of the query: field Ort of table Kunden
            // gives Kunden.Ort even if the query renames the column.
            m_felder.push_back({t + u'.' + q, feld.Type()});
        }
    } catch (const vb::Fehler&) {
    }
    // Only a from/to search has a value in this form; for the other kinds an empty text is split.
    // The loop below reads one pair per field, so the result needs an entry for each row.
    const auto vonBis = VonBisZerlegen(SuchArt == 1 ? wert : QString(), int(m_felder.size()));
    TDBGrid1->setRowCount(int(m_felder.size()));
    for (int r = 0; r < int(m_felder.size()); ++r) {
        const Suchfeld& sf = m_felder[size_t(r)];
        List1->addItem(sf.name);
        List2->addItem(sf.name);
        auto* name = new QTableWidgetItem(sf.name);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        TDBGrid1->setItem(r, 0, name);
        TDBGrid1->setItem(r, 1, new QTableWidgetItem(vonBis[size_t(r)].first));
        TDBGrid1->setItem(r, 2, new QTableWidgetItem(vonBis[size_t(r)].second));
        TDBGrid1->setItem(r, 3, new QTableWidgetItem(QString::number(sf.typ)));
    }
    const QString letztes = EinstellungLesen(m_titel + QStringLiteral("Suchfeld"));
    const auto treffer = List1->findItems(letztes, Qt::MatchFixedString);
    // The field remembered under this title is selected again, upper and lower case being ignored.
    // With none remembered, or one that this recordset lacks, the first row is taken.
    List1->setCurrentRow(!letztes.isEmpty() && !treffer.isEmpty() ? List1->row(treffer.front()) : 0);
    List2->setCurrentRow(0);

    Suchanfrage->addItem(QStringLiteral("Keine Suchanfrage gewählt"));
    // The flag is kept because saving and deleting later depend on whether the table could be
    // read.
    m_vorlagen = SuchvorlagenLesen(vorlagenDatenbank(), m_tabelle, &m_vorlagenLesbar);
    for (const Suchvorlage& v : m_vorlagen) Suchanfrage->addItem(v.Suchname);
    Suchanfrage->setCurrentIndex(0);

    if (SuchArt == 0) {
        Text1->setText(wert);
        // Any value other than 0 ticks the box; the OK button hands back -1 for a ticked box and 0
        // otherwise.
        Mh3dCheck1->setChecked(SuchVolltext != 0);
    } else if (SuchArt == 2) {
        Text2->setPlainText(wert);
    }
    // Limits the tab to 0 to 2. A SuchArt of 5 would open the third tab, but with its text left
    // empty, since the value is filled in only for exactly 0, 1 or 2.
    VSIndexTab1->setCurrentIndex(std::clamp<int>(m_startTab, 0, 2));
    knoepfeAktualisieren();
}

// The class name in front is needed: without it the method would call itself without end.
void datsuche::ZeigenModal() { ui::Dialogfenster::ZeigenModal(); }

void datsuche::knoepfeAktualisieren() {
    // The array starts out with null pointers, so there is nothing to switch until the constructor
    // has created the buttons.
    if (!commask[3]) return;
    commask[3]->setEnabled(!TDBText1->text().isEmpty());
    // Entry 0 is the placeholder and -1 means no entry; neither can be deleted.
    const bool gewaehlt = Suchanfrage->currentIndex() > 0;
    commask[4]->setEnabled(gewaehlt);
    // Saving is offered only while no saved search is chosen. To store an edited one under a new
    // name, the user first goes back to the placeholder, which leaves the SQL text as it is.
    commask[5]->setEnabled(!gewaehlt && !Text2->toPlainText().isEmpty());
}

// The callers return right after this without accept, so the dialog stays open and the input can
// be corrected.
void datsuche::ablehnen(QWidget* wohin) {
    ui::MsgBox(SuchEingabeFehler, ui::vbExclamation);
    if (wohin) wohin->setFocus();
}

void datsuche::Suchanfrage_Click() {
    const int i = Suchanfrage->currentIndex();
    // The placeholder fails the test and leaves the SQL text alone; entry 1 loads m_vorlagen[0].
    if (i > 0 && i <= int(m_vorlagen.size())) Text2->setPlainText(m_vorlagen[size_t(i - 1)].SQLBefehl);
    knoepfeAktualisieren();
}

void datsuche::commask_Click(int Index) {
    switch (Index) {
    case 0:
        // Cancelling closes with accept as well, so the caller has to recognise it by the -2. The
        // search value stays as SuchInit received it.
        m_SuchArt = -2;
        accept();
        return;
    case 2:
        m_SuchArt = -1;
        m_Suchwert = Variant(QString());
        m_suchsql.clear();
        accept();
        return;
    case 1: {
        const int art = VSIndexTab1->currentIndex();
        // The results are collected in local variables and copied to the members only after the
        // tab's checks, so a rejected entry leaves the members unchanged. An unterart still at -1
        // at the end means nothing was entered.
        int16_t unterart = -1;
        Variant wert = m_Suchwert;
        QString sql;
        int16_t form = 0;
        if (art == 0) {
            const QString text = Text1->text();
            if (!text.isEmpty()) {
                QStringList namen;
                // With the box ticked every field takes part in the condition, otherwise only the
                // selected one.
                if (Mh3dCheck1->isChecked()) {
                    for (const Suchfeld& f : m_felder) namen << f.name;
                    form = -1;
                } else if (List1->currentItem()) {
                    namen << List1->currentItem()->text();
                }
                sql = VolltextBedingung(namen, text);
                wert = Variant(text);
                unterart = 1;
                // Stored under the key SuchInit reads, so the next dialog with the same title
                // starts on this field. This also happens when all fields were searched.
                if (List1->currentItem())
                    EinstellungSchreiben(m_titel + QStringLiteral("Suchfeld"), List1->currentItem()->text());
            }
        } else if (art == 1) {
            // commits a cell still being edited
            if (QWidget* editor = TDBGrid1->focusWidget(); editor && editor != TDBGrid1) editor->clearFocus();
            TDBGrid1->setCurrentItem(nullptr);
            std::vector<VonBisZeile> zeilen;
            // Relies on SuchInit having put an item into each cell; QTableWidget returns a null
            // pointer for a cell without one.
            for (int r = 0; r < int(m_felder.size()); ++r)
                zeilen.push_back({m_felder[size_t(r)], TDBGrid1->item(r, 1)->text(), TDBGrid1->item(r, 2)->text()});
            const VonBisErgebnis e = VonBisBedingung(zeilen);
            // A row number of 0 or more names the row that was refused; the cursor goes to its Von
            // cell and the dialog stays open.
            if (e.fehlerzeile >= 0) {
                TDBGrid1->setCurrentCell(e.fehlerzeile, 1);
                ablehnen(TDBGrid1);
                return;
            }
            wert = Variant(e.suchwert);
            if (!e.bedingung.isEmpty()) {
                sql = e.bedingung;
                unterart = 1;
            }
        } else {
            const QString text = Text2->toPlainText();
            if (!text.isEmpty()) {
                // The text is handed to the caller just as typed, so it has to pass the check
                // against the known fields first.
                if (!SuchbedingungPruefen(text, m_felder)) {
                    ablehnen(Text2);
                    return;
                }
                wert = Variant(text);
                sql = text;
                unterart = 2;
            }
        }
        m_SuchArt = int16_t(art);
        m_SuchVolltextForm = form;
        // An empty entry counts as switching the search off. With an empty search text on the
        // first tab, m_SuchArt is first 0 and then becomes -1, while m_Suchwert and m_suchsql keep
        // what they held.
        if (unterart >= 0) {
            m_Suchunterart = unterart;
            m_Suchwert = wert;
            m_suchsql = sql;
        } else {
            m_SuchArt = -1;
            m_Suchunterart = -1;
        }
        accept();
        return;
    }
    case 3: {
        const int r = List2->currentRow();
        if (r < 0 || r >= int(m_felder.size())) return;
        // Gives no value when the search term cannot be used with this field and relation; the SQL
        // text then stays unchanged.
        const std::optional<QString> rel = SuchRelation(m_felder[size_t(r)], Relation->currentText(), TDBText1->text());
        if (!rel) {
            ablehnen(TDBText1);
            return;
        }
        // Setting the text fires textChanged, which brings the save button up to date.
        Text2->setPlainText(RelationAnfuegen(Text2->toPlainText(), Verknuepfung->currentText(), *rel));
        return;
    }
    case 4: {
        const int i = Suchanfrage->currentIndex();
        if (i <= 0 || i > int(m_vorlagen.size()) || !m_vorlagenLesbar) return;
        // The row is deleted in the database first; if that fails, list and combo stay as they
        // are.
        if (!SuchvorlageLoeschen(vorlagenDatenbank(), m_vorlagen[size_t(i - 1)].Nummer)) return;
        // List and combo must lose the same entry or the later ones no longer match. Deleting
        // entry 2 removes m_vorlagen[1]; the old entry 3 becomes entry 2 and its data moves to
        // m_vorlagen[1].
        m_vorlagen.erase(m_vorlagen.begin() + (i - 1));
        Suchanfrage->removeItem(i);
        Suchanfrage->setCurrentIndex(0);
        Text2->clear();
        // Going back to the placeholder has just disabled the delete button, so the focus moves to
        // OK.
        commask[1]->setFocus();
        return;
    }
    case 5: {
        const QString name = ui::InputBox(QStringLiteral("Bitte geben Sie einen Suchnamen für die neue Suchanfrage ein:"),
                                      QStringLiteral("Neue Suchanfrage speichern"));
        if (name.isEmpty()) return;
        vb::ErrObjekt fehler;
        std::optional<Suchvorlage> neu;
        if (m_vorlagenLesbar)
            neu = SuchvorlageSpeichern(vorlagenDatenbank(), name, Text2->toPlainText(), m_tabelle, &fehler);
        else
        {
            // If the table could not be read at the start, no save is tried. Jet's number for a
            // table it cannot find is filled in, so that the message below serves both cases.
            fehler.Number = 3078;
            fehler.Description = dao::JetFehlerText(3078, QStringLiteral("Filtervorlagen"));
        }
        if (!neu) {
            ui::MsgBox(QStringLiteral("Fehler beim Speichern der Suchanfrage!\rNr: %1\rBeschreibung: %2")
                       .arg(fehler.Number)
                       .arg(fehler.Description),
                   ui::vbCritical);
            return;
        }
        // Added at the end of both list and combo, which keeps their positions in step. The new
        // entry is not selected.
        m_vorlagen.push_back(*neu);
        Suchanfrage->addItem(neu->Suchname);
        commask[1]->setFocus();
        return;
    }
    default:
        return;
    }
}

void datsuche::Form_KeyDown(int& KeyCode, int) {
    if (KeyCode == vbKeyF9) {
        // Sets the key to 0 to mark it as used, then does the same as a click on OK.
        KeyCode = 0;
        commask_Click(1);
    } else if (KeyCode == ui::vbKeyReturn && !Text2->hasFocus()) {
        // Return moves to the next control, except in the SQL text, where it has to stay a line
        // break.
        KeyCode = 0;
        ui::FokusWeiter(focusWidget());
    }
}

// Shows a help text when a watched control gets the focus. The event is passed on to the base
// class in every case, so the control still reacts to it.
bool datsuche::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        QString text;
        if (o == VSIndexTab1->tabBar()) text = QStringLiteral("Suchart einstellen");
        else if (o == List1) text = QStringLiteral("Datenfeld für eine Einzelfeldsuche auswählen");
        else if (o == Mh3dCheck1) text = QStringLiteral("Volltextsuchform ein/ausschalten");
        else if (o == Text1) text = QStringLiteral("Suchangabe für das Suchfeld");
        else if (o == TDBGrid1) text = QStringLiteral("Suchangaben in Von/Bis-Form eingeben");
        else if (o == Text2) text = QStringLiteral("Suchabfrage als SQL-Befehl direkt bearbeiten");
        else if (o == commask[0]) text = QStringLiteral("Ohne Änderung zurück");
        else if (o == commask[1]) text = QStringLiteral("Suche durchführen");
        else if (o == commask[2]) text = QStringLiteral("Suche ausschalten");
        else if (auto* w = qobject_cast<QWidget*>(o)) text = w->toolTip();
        // A control without a text of its own or a tooltip leaves the previous help text standing.
        if (!text.isEmpty()) Hilfetext(text);
    }
    return ui::Dialogfenster::eventFilter(o, e);
}

void DatsucheInstallieren() {
    // Each call of the stored function creates a new dialog that belongs to the caller, so no
    // entries carry over in the widgets from one search to the next.
    SuchdialogErzeugen = [] { return std::make_unique<datsuche>(); };
}
