/*
 * Reads an export's mail settings from its output parameters and hands them, with the finished
 * file, to mail::ExportMailSenden.
 */
#include <QApplication>
#include <QWidget>

#include "platform/report/Exportziel.h"

namespace report {

std::optional<Exportmail> ExportmailLesen(const Ausgabeziel& z) {
    // Blanks around the "1" are accepted; any other value, such as "true", means no mail.
    if (z.parameterWert(QStringLiteral("Export.SendAsMail")).trimmed() != QLatin1String("1")) return std::nullopt;
    Exportmail m;
    m.an = z.parameterWert(QStringLiteral("Export.Mail.To"));
    m.blindkopie = z.parameterWert(QStringLiteral("Export.Mail.BCC"));
    m.betreff = z.parameterWert(QStringLiteral("Export.Mail.Subject"));
    m.text = z.parameterWert(QStringLiteral("Export.Mail.Body"));
    m.mitDialog = z.parameterWert(QStringLiteral("Export.Mail.ShowDialog")).trimmed() == QLatin1String("1");
    return m;
}

mail::MailErgebnis ExportMailVersenden(const Exportmail& m, const QString& datei) {
    // The compose dialog needs a parent; a hidden one serves when no window is active.
    const bool dialog = m.mitDialog && qobject_cast<QApplication*>(QCoreApplication::instance());
    // Owned here, so the hidden parent is destroyed only after ExportMailSenden has returned.
    std::unique_ptr<QWidget> ersatz;
    QWidget* eltern = dialog ? QApplication::activeWindow() : nullptr;
    if (dialog && !eltern) {
        ersatz = std::make_unique<QWidget>();
        eltern = ersatz.get();
    }
    // Without a QApplication dialog is false even when m asks for it, since widgets cannot exist
    // without one.
    return mail::ExportMailSenden(datei, m.an, m.blindkopie, m.betreff, m.text, dialog, eltern);
}

}  // namespace report
