/*
 * Shows the values already stored in a database field and puts the chosen one into an input
 * control. WertkopieAnbieten finds the bound field, has WertlisteSql build the query and passes
 * the opened recordset to the dialog, whose model reads it in blocks. Enter or a double click
 * leads to WertNehmen, which closes the dialog and then fills the control. The outcome stays in
 * the dialog's public fields, where the caller reads it after the modal call.
 */
#include "app/Wertkopie.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <vector>

#include "app/Hauptfensterumgebung.h"
#include "app/WertkopieEinsetzen.h"
#include "core/Fensterposition.h"
#include "core/Optionen.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"

// The values of the recordset's first field as text, read as the view asks
// for rows, a block at a time: a memo field may hold a value per booking.
class Wertliste : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The model is emptied and refilled between the reset calls, so the view drops its old rows. A
    // closed recordset, or one whose first field cannot be read, leaves the list empty.
    void setzen(const dao::Recordset& rs) {
        beginResetModel();
        m_rs = rs;
        m_werte.clear();
        m_titel.clear();
        m_ende = !m_rs.istOffen();
        try {
            if (!m_ende) m_titel = m_rs.Fields(0).Name();
        } catch (const std::exception&) {
            m_ende = true;
        }
        endResetModel();
        // The first block is fetched at once, because Daten selects row 0 right afterwards and
        // needs it to exist.
        if (canFetchMore({})) fetchMore({});
    }
    // The row must be one already read; there is no range check here.
    const QString& wert(int zeile) const { return m_werte[static_cast<size_t>(zeile)]; }

    // Counts the rows read so far, not those in the recordset. The number grows with each
    // fetchMore.
    int rowCount(const QModelIndex& p) const override { return p.isValid() ? 0 : static_cast<int>(m_werte.size()); }
    int columnCount(const QModelIndex& p) const override { return p.isValid() ? 0 : 1; }
    QVariant data(const QModelIndex& i, int rolle) const override {
        if (!i.isValid() || (rolle != Qt::DisplayRole && rolle != Qt::EditRole)) return {};
        return wert(i.row());
    }
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override {
        if (o == Qt::Horizontal && abschnitt == 0 && rolle == Qt::DisplayRole) return m_titel;
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& i) const override {
        return i.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    bool canFetchMore(const QModelIndex& p) const override { return !p.isValid() && !m_ende; }
    // Reads a block into a separate vector first, because the view must be told the exact number
    // of new rows before they are added. With 600 values the calls deliver 256, 256 and 88 rows.
    void fetchMore(const QModelIndex& p) override {
        if (p.isValid() || m_ende) return;
        std::vector<QString> neu;
        try {
            while (neu.size() < Block && !m_rs.Eof()) {
                const vb::Variant v = m_rs.Fields(0).Value();
                // Null becomes an empty row, and WertNehmen treats an empty text as nothing
                // chosen.
                neu.push_back(v.istNull() ? QString() : vb::CStr(v));
                m_rs.MoveNext();
            }
            // Asked after the block, so a recordset of exactly 256 values is known to be finished
            // without another, empty fetch.
            m_ende = m_rs.Eof();
        } catch (const std::exception&) {
            m_ende = true;  // what was read stays on offer
        }
        // An empty block would give a last row before the first, which beginInsertRows does not
        // allow.
        if (neu.empty()) return;
        const int erste = static_cast<int>(m_werte.size());
        // The last row is inclusive: the second full block runs from 256 to 511.
        beginInsertRows({}, erste, erste + static_cast<int>(neu.size()) - 1);
        m_werte.insert(m_werte.end(), std::make_move_iterator(neu.begin()), std::make_move_iterator(neu.end()));
        endInsertRows();
    }

private:
    static constexpr size_t Block = 256;
    dao::Recordset m_rs;
    std::vector<QString> m_werte;
    QString m_titel;
    // Starts as true so that the view asks for nothing before setzen has supplied a recordset.
    bool m_ende = true;
};

F6Kopie::F6Kopie(QWidget* parent) : ui::Dialogfenster(QStringLiteral("F6Kopie"), parent) {
    setCaption(QStringLiteral("Feldinhalt kopieren"));
    KeyPreview = true;

    m_liste = new Wertliste(this);
    TDBGrid1 = new QTableView(this);
    TDBGrid1->setObjectName(QStringLiteral("TDBGrid1"));
    TDBGrid1->setModel(m_liste);
    TDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    TDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    TDBGrid1->setTabKeyNavigation(false);
    TDBGrid1->verticalHeader()->hide();
    TDBGrid1->horizontalHeader()->setStretchLastSection(true);
    // The filter sees Enter and Escape before the grid does and passes them to TDBGrid1_KeyUp.
    TDBGrid1->installEventFilter(this);
    connect(TDBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { TDBGrid1_DblClick(); });

    VideoSoftElastic1 = new QVBoxLayout(this);
    VideoSoftElastic1->setContentsMargins(0, 0, 0, 0);
    VideoSoftElastic1->addWidget(TDBGrid1);
    resize(320, 360);
}

F6Kopie::~F6Kopie() = default;

void F6Kopie::Daten(const dao::Recordset& werte) {
    Data1 = werte;
    m_liste->setzen(werte);
    // Selecting the first row lets Enter work without moving the cursor first.
    if (m_liste->rowCount({}) > 0) TDBGrid1->setCurrentIndex(m_liste->index(0, 0));
}

void F6Kopie::Schrift(const QFont& schrift) { TDBGrid1->setFont(schrift); }

void F6Kopie::Form_Load() {
    if (!m_zielfeld) {
        // Has to happen before the grid takes the focus at the end of this method, or the caller's
        // field could no longer be found this way.
        QWidget* fokus = QApplication::focusWidget();
        if (fokus && fokus->window() != this) m_zielfeld = fokus;
    }
    const QString symbol = Grafikverzeichnis() + QStringLiteral("Suchen") + QStringLiteral("32.ico");
    if (QFile::exists(symbol)) setWindowIcon(QIcon(symbol));
    TDBGrid1->setAlternatingRowColors(!Optionen().TabellenOhneZebramuster);
    FensterpositionVerwalten(this, false);
    TDBGrid1->setFocus();
}

void F6Kopie::Form_Unload(bool& cancel) {
    (void)cancel;
    FensterpositionVerwalten(this, true);
}

void F6Kopie::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF1) {
        KeyCode = 0;
        ui::HilfeZeigen(this, ui::Hilfedatei(), ui::HilfeKontext, HelpContextID);
    }
}

void F6Kopie::TDBGrid1_DblClick() { WertNehmen(); }

void F6Kopie::TDBGrid1_KeyUp(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyReturn) {
        KeyCode = 0;
        WertNehmen();
    } else if (KeyCode == ui::vbKeyEscape) {
        KeyCode = 0;
        reject();
    }
}

// Everything needed later is copied to local variables, then the dialog closes, and the value is
// inserted last. Eingesetzt becomes true when there was a value, the target still existed and it
// accepted the text. Without a current row Wert is empty, so the dialog closes and the field stays
// unchanged.
void F6Kopie::WertNehmen() {
    const QModelIndex i = TDBGrid1->currentIndex();
    Wert = i.isValid() ? m_liste->wert(i.row()) : QString();
    Gewaehlt = !Wert.isEmpty();
    const QPointer<QWidget> ziel = m_zielfeld;
    const bool ersetzen = m_ersetzen;
    const QString wert = Wert;
    accept();
    Eingesetzt = ziel && !wert.isEmpty() && FeldwertEinsetzen(ziel, wert, ersetzen);
}

bool F6Kopie::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == TDBGrid1 && (ev->type() == QEvent::KeyPress || ev->type() == QEvent::KeyRelease)) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        int code = ui::Tastencode(*ke);
        if (code != ui::vbKeyReturn && code != ui::vbKeyEscape) return false;
        // Both keys act when released; their press must not reach the dialog.
        if (ev->type() == QEvent::KeyRelease && !ke->isAutoRepeat()) TDBGrid1_KeyUp(code, ui::Umschaltstatus(*ke));
        return true;
    }
    return ui::Dialogfenster::eventFilter(obj, ev);
}

QString WertlisteSql(const dao::Database& db, const QString& tabelle, const QString& feld, QString* meldung) {
    // Every refusal goes through here: it stores the text if the caller wants one and returns the
    // empty string that means "no query".
    auto ablehnen = [meldung](const QString& text) {
        if (meldung) *meldung = text;
        return QString();
    };
    try {
        const dao::Tabellendefinitionen tabellen = db.TableDefs();
        if (tabelle.isEmpty() || !tabellen.Enthaelt(tabelle))
            return ablehnen(QStringLiteral("Die Tabelle „%1“ gibt es nicht.").arg(tabelle));
        const dao::TableDef t = tabellen(tabelle);
        if (feld.isEmpty() || !t.Fields().Enthaelt(feld))
            return ablehnen(QStringLiteral("Das Feld „%1“ gibt es in der Tabelle „%2“ nicht.").arg(feld, t.Name()));
        const dao::Field f = t.Fields(feld);
        // The type decides twice: yes/no and binary fields are refused, and memo fields get a
        // simpler query further down.
        const int typ = f.Type();
        if (typ == dao::dbBoolean || typ == dao::dbBinary || typ == dao::dbLongBinary)
            return ablehnen(QStringLiteral("Für das Feld „%1“ gibt es keine Werteliste.").arg(f.Name()));
        // Stored names never hold a closing bracket; refuse one rather than
        // let it end the bracket early.
        if (f.Name().contains(u']') || t.Name().contains(u']'))
            return ablehnen(QStringLiteral("Der Name „%1“ ist ungültig.").arg(f.Name()));
        // The names come from the definitions found, not from the arguments. A text field Ort in
        // table Kunden gives SELECT DISTINCT [Ort] FROM [Kunden] WHERE Trim([Ort]) <> '' ORDER BY
        // [Ort]. Null values drop out as well, since comparing Null with '' is not true.
        const QString F = u'[' + f.Name() + u']';
        const QString T = u'[' + t.Name() + u']';
        // Without DISTINCT a memo text stored in several records appears once for each of them.
        if (typ == dao::dbMemo)
            return QStringLiteral("SELECT ") + F + QStringLiteral(" FROM ") + T + QStringLiteral(" WHERE Trim(") + F +
                   QStringLiteral(") <> ''");
        return QStringLiteral("SELECT DISTINCT ") + F + QStringLiteral(" FROM ") + T + QStringLiteral(" WHERE Trim(") +
               F + QStringLiteral(") <> ''") + QStringLiteral(" ORDER BY ") + F;
    } catch (const std::exception&) {
        return ablehnen(QStringLiteral("Die Werteliste konnte nicht gelesen werden."));
    }
}

bool WertkopieAnbieten(QWidget* steuerelement, const dao::Recordset& datensatzgruppe, const dao::Database& db) {
    if (!steuerelement) return false;
    QString datenfeld;
    // Climbs from the control through its parents and takes the nearest non-empty "DataField", so
    // an inner edit widget finds the binding of the control around it. The enclosing window is the
    // last one asked.
    for (QWidget* w = steuerelement; w && datenfeld.isEmpty(); w = w->isWindow() ? nullptr : w->parentWidget())
        datenfeld = w->property("DataField").toString();
    if (datenfeld.isEmpty()) return false;

    F6Kopie liste(steuerelement->window());
    try {
        const dao::Field f = datensatzgruppe.Fields(datenfeld);
        // The field's own table and column; a recordset that names neither
        // (a computed column) falls back to the table of its first field.
        QString tabelle = f.SourceTable();
        // The first field's table is a guess for computed columns. If it has no column of that
        // name, WertlisteSql returns an empty text and no list is shown.
        if (tabelle.isEmpty()) tabelle = datensatzgruppe.Fields(0).SourceTable();
        const QString spalte = f.SourceField().isEmpty() ? f.Name() : f.SourceField();
        // No message pointer is passed, so a refusal stays silent.
        const QString sql = WertlisteSql(db, tabelle, spalte);
        if (sql.isEmpty()) return false;
        dao::Database quelle = db;
        // Makes the chosen value replace the control's content; the default would insert it at the
        // cursor.
        liste.SucheperClipboard(true);
        liste.Daten(quelle.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly));
    } catch (const std::exception&) {
        return false;
    }
    // Set explicitly, so Form_Load does not fall back to whichever widget has the focus.
    liste.Zielfeld(steuerelement);
    liste.Schrift(steuerelement->font());
    liste.ZeigenModal();
    // Read after the modal call has returned; it is still false if the user pressed Escape.
    return liste.Eingesetzt;
}
