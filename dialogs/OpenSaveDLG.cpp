// The file open and save dialog on Qt's own file dialog.

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>

#include "dialogs/Corvexa.h"
#include "dialogs/Module1.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Fehler.h"

namespace corvexa {

namespace {

const QString kStandardfilter = QStringLiteral("SINDRA-Datenbank (SINDRA*.MDB)") + QChar(0) +
                                QStringLiteral("SINDRA*.MDB") + QChar(0) + QStringLiteral("SINDRA-Datenbank (*.MDB)") +
                                QChar(0) + QStringLiteral("*.MDB");

// The zero-separated pairs as Qt's name filters: the pattern list goes in
// parentheses after the text, which the dialog then hides.
QStringList namensfilter(const QString& filter) {
    const QStringList teile = filter.split(QChar(0));
    QStringList filter_;
    // Steps from pair to pair; a last text without a pattern, or the empty item after a closing
    // zero character, is dropped.
    for (qsizetype i = 0; i + 1 < teile.size(); i += 2) {
        QString muster = teile[i + 1];
        // Qt separates patterns by spaces: "*.mdb;*.ldb" becomes "(*.mdb *.ldb)".
        muster.replace(u';', u' ');
        muster = muster.simplified();
        if (muster.isEmpty()) continue;
        filter_ << teile[i].trimmed() + QStringLiteral(" (") + muster + u')';
    }
    return filter_;
}

class OpenSaveDLGKlasse final : public OpenSaveDLG {
public:
    // Runs the dialog modally, then checks the chosen path once more before accepting it. Every
    // way out with False leaves the return path empty, so no path of an earlier call survives.
    bool Show() override {
        // The default list is stored in the property, so Filter returns it after the call.
        if (m_filter.isEmpty()) m_filter = kStandardfilter;
        const bool speichern = m_modus == 2 || (m_modus != 1 && !m_fileName.trimmed().isEmpty());

        QFileDialog dlg(m_owner);
        dlg.setObjectName(QStringLiteral("OpenSaveDLG"));
        // Needed for the code below, which reaches into the dialog's grid layout and its file type
        // box; a native dialog offers neither.
        dlg.setOption(QFileDialog::DontUseNativeDialog);
        dlg.setOption(QFileDialog::DontConfirmOverwrite);  // asked below, with No as the default
        dlg.setOption(QFileDialog::HideNameFilterDetails);
        dlg.setWindowTitle(!m_dialogTitle.isEmpty() ? m_dialogTitle
                           : speichern              ? QStringLiteral("Speichern unter")
                                                    : QStringLiteral("Öffnen"));
        dlg.setAcceptMode(speichern ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // A ticked read-only box lets the open dialog take a name that does not exist.
        dlg.setFileMode(!speichern && !m_readOnly ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // No CaseSensitive flag: the patterns match without regard to case.
        dlg.setFilter(QDir::AllEntries | QDir::AllDirs | QDir::NoDotAndDotDot);
        const QStringList filter = namensfilter(m_filter);
        dlg.setNameFilters(filter);
        // The preset counts from 1: 2 selects filter[1]. Zero, a negative number or one past the
        // end selects the first filter.
        if (!filter.isEmpty()) dlg.selectNameFilter(filter.value(m_filterVorgabe > 0 ? m_filterVorgabe - 1 : 0, filter[0]));
        if (!m_initDir.isEmpty()) dlg.setDirectory(m_initDir);
        // Both ".mdb" and "mdb" are accepted and passed on without the dot.
        if (!m_endung.isEmpty()) dlg.setDefaultSuffix(m_endung.startsWith(u'.') ? m_endung.mid(1) : m_endung);
        // Comes after setDirectory, because a preset name with an absolute path moves the dialog
        // to its own folder.
        if (!m_fileName.isEmpty()) dlg.selectFile(m_fileName);

        // Stays null when neither read-only property is set, which is why it is tested again after
        // the dialog. The dialog owns the box.
        QCheckBox* schreibschutz = nullptr;
        if (m_readOnly || m_readOnlyAnzeige) {
            schreibschutz = new QCheckBox(QStringLiteral("Schreibgeschützt öffnen"), &dlg);
            schreibschutz->setObjectName(QStringLiteral("Schreibschutz"));
            schreibschutz->setChecked(m_readOnly);
            if (auto* raster = qobject_cast<QGridLayout*>(dlg.layout()))
                raster->addWidget(schreibschutz, raster->rowCount(), 0, 1, raster->columnCount());
        }

        const bool ok = dlg.exec() == QDialog::Accepted;
        // Read back before the cancel test, so the chosen file type is kept after a cancel too.
        // Without an explicit mode the preset stays unchanged.
        if (m_modus == 1 || m_modus == 2) {
            // The list of file types in the dialog's order; its text may lack the patterns.
            const auto* typen = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            const int i = typen ? typen->currentIndex() : int(filter.indexOf(dlg.selectedNameFilter()));
            // Back to counting from 1: index 0 becomes 1, and an entry that was not found also
            // gives 1.
            m_filterVorgabe = int32_t(i < 0 ? 1 : i + 1);
            if (m_modus == 1) m_mitSchreibschutz = schreibschutz && schreibschutz->isChecked();
        }
        if (!ok) {
            m_returnPath.clear();
            // The path is already cleared here, so a caller that catches the error finds no old
            // result.
            if (m_cancelError) throw vb::Fehler(AbbruchFehler, QString());
            return false;
        }
        setReturnPath(dlg.selectedFiles().value(0));
        // Read back because the setter cuts at a zero character and trims; the tests below must
        // see the same text as the caller.
        const QString pfad = ReturnPath();
        if (pfad.isEmpty()) return false;
        if (m_modus == 1) {
            // With the read-only preset the dialog accepts names that do not exist, so they are
            // turned away here.
            if (!DateiVorhanden(pfad)) {
                m_returnPath.clear();
                return false;
            }
        } else if (m_modus == 2 && QFileInfo::exists(pfad)) {
            // Stands in for the dialog's own question, switched off above. Any answer but Yes
            // drops the path and ends the call with False; the dialog does not open again.
            const int antwort = ui::MsgBox(QStringLiteral("Die angegebene Datei ist bereits vorhanden!\r"
                                                          "Möchten Sie die vorhandene Datei überschreiben?"),
                                           ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, Anwendungstitel);
            if (antwort != ui::vbYes) {
                m_returnPath.clear();
                return false;
            }
        }
        return true;
    }
};

}  // namespace

}  // namespace corvexa

TALDRIN_OBJEKTFABRIK(OpenSaveDLG, corvexa::OpenSaveDLGKlasse)
