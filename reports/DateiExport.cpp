/*
 * Builds the export dialog and writes a list's data to a file. The caller first hands over the
 * query, records and optionally a grid; Exportieren then turns the chosen source into a column
 * list and a callback that yields one row per call. The writers pull rows through that callback,
 * so they need not know whether these come from a grid array, the given records or a query run
 * anew. The user right is asked for once and holds for both showing and exporting.
 */
#include "reports/DateiExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Benutzerrechte.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "platform/report/Tabellenexport.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportAuswahl.h"

using report::Tabellenspalte;

namespace {

// Indexed like Option1, so the order has to match the format buttons.
const char* const Dateinamen[] = {"EXPORT.TXT", "EXPORT.XLSX", "EXPORT.HTML"};
constexpr int RechtExport = 68;

QString ohneUmbruch(QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral(" ")); }

}  // namespace

DateiExport::DateiExport(QWidget* parent) : ui::Dialogfenster(QStringLiteral("DateiExport"), parent) {
    setCaption(QStringLiteral("Datenexport"));
    HelpContextID = 600;
    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));

    auto* text = new QWidget(SSTab1);
    auto* tl = new QGridLayout(text);
    Combo1 = new QComboBox(text);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->addItems({QStringLiteral(";"), QStringLiteral(","), QStringLiteral("|")});
    auto* trennerText = new QLabel(QStringLiteral("&Feldtrennzeichen"), text);
    trennerText->setBuddy(Combo1);
    tl->addWidget(trennerText, 0, 0);
    tl->addWidget(Combo1, 0, 1);
    Check1[0] = new QCheckBox(QStringLiteral("Feld&namen als erste Zeile einfügen"), text);
    Check1[1] = new QCheckBox(QStringLiteral("Feldinhalte in &Anführungszeichen einschließen"), text);
    for (int i = 0; i < 2; ++i) {
        Check1[size_t(i)]->setObjectName(QStringLiteral("Check1(%1)").arg(i));
        tl->addWidget(Check1[size_t(i)], i + 1, 0, 1, 2);
    }
    // Neither this nor the later setChecked on Option1 emits clicked, so no handler runs while the
    // window is being built and Text1 gets its first name directly.
    Check1[0]->setChecked(true);
    SSTab1->addTab(text, QStringLiteral("Text"));

    auto* jet = new QWidget(SSTab1);
    auto* jl = new QVBoxLayout(jet);
    const char* formate[] = {"Text (.TXT)", "Excel (.XLSX)", "HTML (.HTML)"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(formate[i]), jet);
        r->setObjectName(QStringLiteral("Option1(%1)").arg(i));
        Option1[size_t(i)] = r;
        jl->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    }
    Option1[0]->setChecked(true);
    SSTab1->addTab(jet, QStringLiteral("Jet-Formate"));

    Text1 = new QLineEdit(QString::fromLatin1(Dateinamen[0]), this);
    Text1->setObjectName(QStringLiteral("Text1"));
    // Connected after the first text is set, because the handler uses commask[1], which is created
    // further down.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& t) { commask[1]->setEnabled(!t.trimmed().isEmpty()); });
    auto* dateiText = new QLabel(QStringLiteral("Export erfolgt in diese &Datei:"), this);
    dateiText->setBuddy(Text1);

    auto* knoepfe = new QHBoxLayout;
    const char* texte[] = {"Abbruch", "OK"};
    for (int i = 0; i < 2; ++i) {
        auto* k = new QPushButton(QString::fromLatin1(texte[i]), this);
        k->setObjectName(QStringLiteral("commask(%1)").arg(i));
        commask[size_t(i)] = k;
        connect(k, &QPushButton::clicked, this, [this, i] { commask_Click(i); });
        knoepfe->addWidget(k);
    }
    commask[1]->setDefault(true);

    auto* l = new QVBoxLayout(this);
    l->addWidget(SSTab1);
    l->addWidget(dateiText);
    l->addWidget(Text1);
    l->addLayout(knoepfe);
}

// Closing may throw, and an exception must not leave a destructor.
DateiExport::~DateiExport() {
    try {
        if (m_daten.istOffen()) m_daten.Close();
    } catch (...) {
    }
}

// The page test includes m_grid so that this call does not enable again what GridDaten has
// switched off.
void DateiExport::RsDaten(const QString& Sql, bool DirektDB, const dao::Recordset& Daten) {
    m_sql = Sql;
    m_direkt = DirektDB;
    m_daten = Daten;
    // A crosstab and an unbound grid have no query the export could run.
    SSTab1->setTabEnabled(1, !m_grid && !m_sql.contains(QLatin1String("TRANSFORM"), Qt::CaseInsensitive));
}

void DateiExport::GridDaten(ui::TDBGrid* Grid) {
    m_grid = Grid;
    SSTab1->setTabEnabled(1, false);
}

// Keys are stored in lower case because the export looks them up that way. Hidden columns, columns
// without a field and those without a number form are left out; if two columns show the same
// field, the later one's form wins.
void DateiExport::Spaltenformate(ui::TDBGrid& g) {
    m_formate.clear();
    for (int i = 0; i < g.Columns().Count(); ++i) {
        const ui::Column& c = g.Columns(i);
        if (c.Visible() && !c.DataField().isEmpty() && !c.NumberFormat().trimmed().isEmpty())
            m_formate[c.DataField().toLower()] = c.NumberFormat();
    }
}

void DateiExport::Form_Load() { Combo1->setCurrentIndex(0); }

void DateiExport::Form_Unload(bool& cancel) { (void)cancel; }

void DateiExport::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    // The window is still being shown here, so closing it waits until the event loop runs again.
    if (!Aktivieren()) QTimer::singleShot(0, this, [this] { reject(); });
}

bool DateiExport::Aktivieren() {
    if (!m_rechtGeprueft) {
        m_rechtGeprueft = true;
        m_recht = BenutzerrechtPruefen(RechtExport);
    }
    return m_recht;
}

// Choosing a format replaces the whole file name, also one typed by the user.
void DateiExport::Option1_Click(int Index) {
    if (Index >= 0 && Index < 3) Text1->setText(QString::fromLatin1(Dateinamen[Index]));
}

void DateiExport::commask_Click(int Index) {
    if (Index == 0) {
        reject();
        return;
    }
    // The window stays open after a failed or declined export, so the user can change the settings
    // and try again.
    if (Exportieren()) accept();
}

// Works in three stages: check right and target file, set up columns and row callback for the
// source, then let the writer for the chosen page pull the rows. An engine error in the later
// stages is caught, so that the cursor and help text are reset before the message appears.
bool DateiExport::Exportieren() {
    if (!Aktivieren()) return false;
    const QString datei = BenutzerdateiPfad(Text1->text());
    if (datei.isEmpty()) return false;
    // The second button is the default, so a plain Enter answers No and keeps the existing file.
    if (QFileInfo::exists(datei) &&
        Meldung(QStringLiteral("Die Datei ") + datei + QStringLiteral(" existiert bereits.\r\rSoll sie überschrieben werden?"),
                knopf::vbYesNo + knopf::vbQuestion + knopf::vbDefaultButton2) != knopf::vbYes)
        return false;

    Oberflaeche& o = AktuelleOberflaeche();
    o.Mauszeiger(zeiger::vbHourglass);
    Hilfetext(QStringLiteral("Bitte warten! Export wird erzeugt..."));
    std::vector<Tabellenspalte> spalten;
    report::Tabellenzeilen zeilen;
    dao::Recordset abfrage;  // the list's query, run for the engine formats
    // This and the row counter below are declared out here because the row callbacks hold
    // references to them and run only after the branch that set them up has ended.
    std::vector<dao::Field> felder;
    long zeile = 0;
    // Tries the full field name first, then the part after the last dot: "Kunden.Nr" finds a form
    // stored under "nr".
    auto listenmaske = [this](const QString& feld) {
        auto it = m_formate.find(feld.toLower());
        if (it == m_formate.end() && feld.contains(u'.')) it = m_formate.find(feld.section(u'.', -1).toLower());
        return it == m_formate.end() ? QString() : it->second;
    };
    // Skipped fields go into neither felder nor spalten, so position i means the same field in
    // both.
    auto ausRecordset = [&](const dao::Recordset& rs) {
        const dao::Felder f = rs.Fields();
        for (int i = 0; i < f.Count(); ++i) {
            const dao::Field fd = f(i);
            if (fd.Type() == dao::dbLongBinary) continue;  // OLE objects leave no place
            felder.push_back(fd);
            // Amounts as the list shows them, else the client's decimals, grouped.
            const int16_t stellen = AktiverMandant().HauptwährungNachkomma < 0 ? int16_t(2) : AktiverMandant().HauptwährungNachkomma;
            QString maske = listenmaske(fd.Name());
            // Two decimals give "#,##0.00", none give "#,##0". A form from the list takes
            // precedence.
            if (maske.isEmpty() && fd.Type() == dao::dbCurrency)
                maske = QStringLiteral("#,##0") + (stellen > 0 ? u'.' + QString(stellen, u'0') : QString());
            spalten.push_back({fd.Name(), fd.Type(), maske});
        }
        // The callback moves its own copy q but reads through fields taken from rs, so it relies
        // on both sharing one record position. It starts at the current record and does not
        // rewind.
        zeilen = [&felder, q = rs](std::vector<vb::Variant>& werte) mutable {
            if (!q.istOffen() || q.Eof()) return false;
            werte.resize(felder.size());
            for (size_t i = 0; i < felder.size(); ++i) werte[i] = felder[i].Value();
            q.MoveNext();
            return true;
        };
    };
    QString fehler;
    int nummer = 0;
    long ersetzt = 0;
    bool gut = true;
    try {
        const bool text = SSTab1->currentIndex() == 0;
        // A grid without an array falls through to the records.
        if (text && m_grid && m_grid->Array()) {
            const ui::TabellenArray* a = m_grid->Array();
            const long bisSpalte = a->UpperBound(2);
            // Array columns beyond those of the grid are exported as well, with an empty heading.
            for (long c = 0; c <= bisSpalte; ++c)
                spalten.push_back({c < m_grid->Columns().Count() ? ohneUmbruch(m_grid->Columns(int(c)).Caption()) : QString(), dao::dbText});
            // Rows start at the array's lower bound, which need not be 0, while columns are
            // counted from 0.
            zeile = a->LowerBound(1);
            zeilen = [this, a, bisSpalte, &zeile](std::vector<vb::Variant>& werte) {
                if (zeile > a->UpperBound(1)) return false;
                werte.assign(size_t(bisSpalte + 1), vb::Variant());
                for (long c = 0; c <= bisSpalte; ++c) {
                    vb::Variant w = a->Value(zeile, c);
                    const bool prozent = c < m_grid->Columns().Count() && m_grid->Columns(int(c)).NumberFormat().contains(u'%');
                    // The grid shows 0.19 as 19 % through its number form; the text file gets no
                    // such form, so the value itself is scaled to 19.
                    if (prozent && vb::IsNumeric(w)) w = vb::Variant(vb::CDbl(w) * 100);
                    werte[size_t(c)] = w;
                }
                ++zeile;
                return true;
            };
        } else if (text) {
            ausRecordset(m_daten);
        } else {
            // The list's own query, read only, on the database it comes from.
            MandantZustand& m = AktiverMandant();
            // A list from the linked database is read there only while the direct link is still
            // on.
            dao::Database& db = m_direkt && m.Direktverbindung ? m.DirektDatenbank : m.MandantDatenbank;
            abfrage = db.OpenRecordset(m_sql, dao::dbOpenForwardOnly, dao::dbReadOnly);
            ausRecordset(abfrage);
        }
        if (text) {
            report::Textformat f;
            f.trenner = Combo1->currentText();
            f.kopfzeile = Check1[0]->isChecked();
            f.anfuehrung = Check1[1]->isChecked();
            gut = report::TextTabelleSchreiben(datei, spalten, zeilen, f, ersetzt, fehler);
        } else {
            // Text is the fallback when neither Excel nor HTML is checked.
            const report::Tabellenart art = Option1[1]->isChecked()   ? report::Tabellenart::Xlsx
                                               : Option1[2]->isChecked() ? report::Tabellenart::Html
                                                                         : report::Tabellenart::Text;
            gut = report::TabelleExportieren(art, datei, spalten, zeilen, ersetzt, fehler);
        }
    } catch (const vb::Fehler& e) {
        // Only this path sets an error number; when a writer reports failure by its return value,
        // the message shows number 0.
        gut = false;
        nummer = int(e.Nummer());
        fehler = e.Beschreibung();
    }
    // Runs after success and failure alike; an error on closing must not replace the result of the
    // export.
    try {
        if (abfrage.istOffen()) abfrage.Close();
    } catch (...) {
    }
    o.Mauszeiger(zeiger::vbDefault);
    Hilfetext(QString());
    if (!gut) {
        Meldung(QStringLiteral("Beim Export ist ein Fehler aufgetreten!\r\rFehler: %1\rBeschreibung: %2").arg(nummer).arg(fehler),
                knopf::vbOKOnly);
        return false;
    }
    if (ersetzt > 0)
        Meldung(QStringLiteral("Die Datei ist geschrieben. %1 Zeichen, die ihr Zeichensatz nicht kennt, stehen darin als \"?\".")
                    .arg(ersetzt),
                knopf::vbOKOnly + knopf::vbInformation);
    return true;
}

void DatenexportZeigen(const QString& Sql, bool DirektDB, const dao::Recordset& Daten, ui::TDBGrid* Grid, QWidget* Fenster,
                       ui::TDBGrid* Liste) {
    DateiExport d(Fenster);
    // Grid may be null; the export then reads Daten or runs Sql.
    if (Grid) d.GridDaten(Grid);
    if (Liste) d.Spaltenformate(*Liste);
    d.RsDaten(Sql, DirektDB, Daten);
    d.ZeigenModal();
}
