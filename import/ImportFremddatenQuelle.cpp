// The sources of the foreign-data import window and its field-assignment
// files.

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>

#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "import/ImportFremddaten.h"
#include "platform/ui/Dateilisten.h"
#include "platform/ui/Optionsgruppe.h"

namespace {

const QChar CR(13);

// Puts the sentence first, then a blank line, then the error's number and description on lines of
// their own.
QString fehlertext(const QString& satz, const vb::Fehler& e) {
    return satz + CR + CR + QStringLiteral("Nr: ") + QString::number(e.Nummer()) + CR + QStringLiteral("Beschreibung: ") +
           e.Beschreibung();
}

// The first row whose text matches without regard to case, or -1. "KONTEN" in an assignment file
// thus finds the row "Konten".
int eintrag(const QComboBox* c, const QString& text) {
    for (int i = 0; i < c->count(); ++i)
        if (c->itemText(i).compare(text, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// An assignment file is small; anything larger is no such file.
constexpr qint64 kZuweisungGrenze = 1024 * 1024;

}  // namespace

void ImportFremddaten::quellfelderZeigen(const QStringList& felder) { List1[1]->addItems(felder); }

// Reads the chosen file's fields anew by source kind. Old fields and pairs go first, so without a
// file the lists stay empty and ZuweisungenBilden returns at once.
void ImportFremddaten::QuelleÖffnen() {
    switch (Combo1[0]->currentIndex()) {
    case 0: {
        List1[1]->clear();
        List1[2]->clear();
        if (!File1->FileName().isEmpty())
            quellfelderZeigen(TextquelleFelder(Quellpfad(), TextoptionenLesen(), Mh3dCheck3->Value() == 1));
        break;
    }
    case 1:
        List1[1]->clear();
        List1[2]->clear();
        dbaseOeffnen();
        break;
    case 2:
        accessOeffnen();
        return;  // the table's reading pairs the fields
    default: return;
    }
    ZuweisungenBilden();
}

// For dBase the folder is opened as the database and the file in it as a table. The old recordset
// is closed before its database, and without a file the source stays closed.
void ImportFremddaten::dbaseOeffnen() {
    List1[1]->clear();
    if (Quelldaten.istOffen()) Quelldaten.Close();
    Quelldaten = {};
    if (File1->FileName().isEmpty()) return;
    if (!DateiVorhanden(Quellpfad())) {
        Meldung(Quellpfad() + CR + CR + QStringLiteral("Die angegebene dBase-Datenbank ist nicht vorhanden!"),
                knopf::vbOKOnly);
        return;
    }
    const QString satz = QStringLiteral("Fehler beim Öffnen der gewählten dBase-Datei!");
    try {
        if (Quelldatenbank.istOffen()) Quelldatenbank.Close();
        // Kept so that ImportStarten can tell whether the box was changed after this opening.
        m_dbaseOem = Mh3dCheck1->Value() == 1;
        // The two flags mean shared and read-only. The connect text carries the code page: with
        // the box ticked CP=850 is added, otherwise none is named.
        Quelldatenbank = dao::DBEngine::OpenDatabase(Dir1->Path(), false, true,
                                                     m_dbaseOem ? QStringLiteral("DBase III;CP=850;")
                                                                : QStringLiteral("DBase III;"));
    } catch (const vb::Fehler& e) {
        Quelldatenbank = {};
        Meldung(fehlertext(satz, e), knopf::vbOKOnly);
        return;
    }
    try {
        // The table's name comes from outside: opened by name, never pasted into SQL.
        Quelldaten = Quelldatenbank.OpenRecordset(File1->FileName(), dao::dbOpenDynaset, dao::dbReadOnly);
        const dao::Felder f = Quelldaten.Fields();
        for (int i = 0; i < f.Count(); ++i) List1[1]->addItem(f(i).Name());
    } catch (const vb::Fehler& e) {
        // The folder stays open as the database; only the table's handle is emptied, so istOffen
        // does not report a half-opened source.
        Quelldaten = {};
        Meldung(fehlertext(satz, e), knopf::vbOKOnly);
    }
}

// Here the file itself is the database, and its tables go into Combo1[3]. The first one is read at
// once; a file without user tables leaves the field list empty.
void ImportFremddaten::accessOeffnen() {
    Combo1[3]->clear();
    List1[1]->clear();
    List1[2]->clear();
    if (Quelldaten.istOffen()) Quelldaten.Close();
    Quelldaten = {};
    if (File1->FileName().isEmpty()) return;
    try {
        if (Quelldatenbank.istOffen()) Quelldatenbank.Close();
        Quelldatenbank = dao::DBEngine::OpenDatabase(Quellpfad(), false, true);
        const dao::Tabellendefinitionen t = Quelldatenbank.TableDefs();
        for (int i = 0; i < t.Count(); ++i) {
            const dao::TableDef td = t(i);
            // The attribute is a set of bits, so the system flag is masked out; tables that carry
            // it are not offered.
            if ((td.Attributes() & dao::dbSystemObject) != 0) continue;
            Combo1[3]->addItem(td.Name());
        }
    } catch (const vb::Fehler& e) {
        Quelldatenbank = {};
        // The error may come halfway through the listing, so names already added are taken out
        // again.
        Combo1[3]->clear();
        Meldung(fehlertext(QStringLiteral("Fehler beim Öffnen der gewählten MDB-Datei!"), e), knopf::vbOKOnly);
        return;
    }
    if (Combo1[3]->count() > 0) {
        Combo1[3]->setCurrentIndex(0);
        // Called directly because setCurrentIndex raises no activated signal.
        AccessTabelleLesen();
    }
}

void ImportFremddaten::AccessTabelleLesen() {
    List1[1]->clear();
    List1[2]->clear();
    // Combo1_Click can lead here with no database open or no table chosen; then only the lists are
    // emptied.
    if (!Quelldatenbank.istOffen() || Combo1[3]->currentIndex() < 0) return;
    try {
        if (Quelldaten.istOffen()) Quelldaten.Close();
        Quelldaten = Quelldatenbank.OpenRecordset(Combo1[3]->currentText(), dao::dbOpenDynaset, dao::dbReadOnly);
        const dao::Felder f = Quelldaten.Fields();
        for (int i = 0; i < f.Count(); ++i) List1[1]->addItem(f(i).Name());
    } catch (const vb::Fehler& e) {
        Quelldaten = {};
        Meldung(fehlertext(QStringLiteral("Fehler beim Öffnen der gewählten MDB-Datei!"), e), knopf::vbOKOnly);
    }
    ZuweisungenBilden();
}

// Keeps the boxes' texts and not their rows, since ZuweisungLaden looks them up by text. The
// separator is the box's own text, so "Tabulator" is stored as the word and can be put back as it
// stands.
Importzuweisung ImportFremddaten::ZuweisungAusFenster() const {
    Importzuweisung z;
    z.quellart = Combo1[0]->currentText();
    z.ordner = Dir1->Path();
    z.datei = File1->FileName();
    z.oem = Mh3dCheck1->Value() == 1;
    z.feldnamen = Mh3dCheck3->Value() == 1;
    z.anfuehrung = Mh3dCheck4->Value() == 1;
    z.trenner = Combo1[4]->currentText();
    z.accesstabelle = Combo1[3]->currentText();
    z.automatisch = Mh3dCheck2->Value() == 1;
    z.zieltabelle = Combo1[2]->currentText();
    for (int i = 0; i < List1[2]->count(); ++i) z.zuweisungen << List1[2]->item(i)->text();
    return z;
}

// Reports a failed write itself, so a caller need not show a message of its own.
bool ImportFremddaten::ZuweisungSpeichern(const QString& name) {
    const QString pfad = Zuweisungspfad(name, QStringLiteral(".IZW"));
    if (ZuweisungsdateiSchreiben(pfad, ZuweisungAusFenster())) return true;
    Meldung(QStringLiteral("Die Zuweisungsdatei ") + pfad + QStringLiteral(" konnte nicht gespeichert werden!"),
            knopf::vbOKOnly + knopf::vbExclamation);
    return false;
}

// Replays the saved lines in order as if the user had set each control, calling the handlers on
// the way. Those handlers empty the pairs, so the saved pairs must come last. Lines a short file
// lacks leave their controls as they are.
void ImportFremddaten::ZuweisungLaden(const QString& name) {
    if (!ZuweisungsnamePruefen(name).isEmpty()) return;
    QFile f(Zuweisungspfad(name));
    // A missing file has size 0 and then fails to open; both cases end without a message and
    // change nothing.
    if (f.size() > kZuweisungGrenze || !f.open(QIODevice::ReadOnly)) return;
    const QStringList zeilen = ZuweisungsdateiZeilen(f.readAll());
    f.close();
    // Lines are counted from 1. With seven lines zeile(7) points to the last and zeile(8) is null.
    // The pointers lead into zeilen, which must stay unchanged while they are used.
    auto zeile = [&](int n) -> const QString* { return n <= zeilen.size() ? &zeilen[n - 1] : nullptr; };
    auto waehlen = [&](int combo, const QString* text) {
        if (!text) return false;
        const int i = eintrag(Combo1[size_t(combo)], *text);
        // A text the box does not offer leaves its row as it was and calls no handler.
        if (i < 0) return false;
        Combo1[size_t(combo)]->setCurrentIndex(i);
        Combo1_Click(combo);
        return true;
    };
    waehlen(0, zeile(1));
    if (const QString* ordner = zeile(2)) {
        const QString pfad = ui::OrdnerpfadNormal(*ordner);
        if (!pfad.isEmpty() && QFileInfo(pfad).isDir()) {
            // The drive comes before the folder, because Drive1_Change sets Dir1 to the drive and
            // would undo a folder chosen earlier.
            Drive1->setDrive(pfad);
            Dir1->setPath(pfad);
        }
    }
    if (const QString* datei = zeile(3)) {
        for (int i = 0; i < File1->ListCount(); ++i)
            if (File1->List(i).compare(*datei, Qt::CaseInsensitive) == 0) {
                File1->setListIndex(i);
                break;
            }
    }
    const std::pair<int, ui::Kontrollkaestchen*> kaesten[] = {{1, Mh3dCheck1}, {3, Mh3dCheck3}, {4, Mh3dCheck4}};
    for (int n = 4; n <= 6; ++n) {
        const QString* z = zeile(n);
        if (!z) break;
        auto [nummer, k] = kaesten[n - 4];
        k->setValue(ZuweisungsdateiSchalter(*z) ? 1 : 0);
        Mh3dCheck_Click(nummer);
    }
    if (const QString* t = zeile(7)) {
        // The text file was read above with the separator then in the box;
        // read with its own, or the saved assignments name fields not listed.
        const bool anders = Combo1[4]->currentText() != *t;
        Combo1[4]->setEditText(*t);
        if (anders && Combo1[0]->currentIndex() == 0) QuelleÖffnen();
    }
    // Has to follow the check boxes: for an Access source boxes 3 and 4 open the file again, which
    // puts the table box back on its first row.
    waehlen(3, zeile(8));
    if (const QString* z = zeile(9)) {
        Mh3dCheck2->setValue(ZuweisungsdateiSchalter(*z) ? 1 : 0);
        Mh3dCheck_Click(2);
    }
    // Choosing the target table empties the pairs and, with box 2 ticked, builds automatic ones.
    waehlen(2, zeile(10));
    // Saved pairs replace the automatic ones; if the line is empty or absent, the automatic ones
    // stay.
    if (const QString* z = zeile(11); z && !z->isEmpty()) {
        List1[2]->clear();
        List1[2]->addItems(ZuweisungenAusZeile(*z));
    }
}
