/*
 * Checks whether the short date format in use shows a four-digit year and offers to widen it.
 * JahreszahlPruefen takes the format from KurzdatumsformatLesen, asks the user and has vierstellig
 * rewrite the text before it goes into the INI file. The next check reads that stored text first,
 * finds "yyyy" in it and stays silent.
 */
#include "app/Jahreszahl.h"

#include <QLocale>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"

namespace {

const QString kAnwendung = QStringLiteral("Taldrin");
const QString kAlle = QStringLiteral("AlleMandanten");
const QString kTitel = QStringLiteral("Taldrin Jahr 2000-Prüfung");

QString cr(std::initializer_list<QString> zeilen) { return QStringList(zeilen).join(QChar(13)); }

// Every "yy", found without regard to case, becomes "yyyy".
QString vierstellig(const QString& format) {
    QString ergebnis;
    for (int i = 0; i < format.size();) {
        // The pair test needs two characters, so a single last one is copied as it is. "dd.MM.yy"
        // keeps its first six characters, then the pair at index 6 turns it into "dd.MM.yyyy".
        if (i + 1 < format.size() && format.mid(i, 2).compare(QLatin1String("yy"), Qt::CaseInsensitive) == 0) {
            ergebnis += QStringLiteral("yyyy");
            i += 2;
        } else {
            ergebnis += format[i];
            ++i;
        }
    }
    return ergebnis;
}

}  // namespace

QString KurzdatumsformatSchluessel() { return QStringLiteral("KurzesDatumsformat"); }

QString KurzdatumsformatLesen() {
    const QString eigenes = IniLesen(kAnwendung, kAlle, KurzdatumsformatSchluessel(), QString());
    if (!eigenes.isEmpty()) return eigenes;
    return QLocale::system().dateFormat(QLocale::ShortFormat);
}

void JahreszahlPruefen() {
    const QString format = KurzdatumsformatLesen();
    if (format.isEmpty()) return;
    if (format.contains(QLatin1String("yyyy"), Qt::CaseInsensitive)) return;
    // The question needs the normal pointer. The hourglass is set again at the end; the early
    // returns above leave the pointer alone.
    ui::MousePointerSetzen(ui::vbDefault);
    const int antwort =
        ui::MsgBox(cr({QStringLiteral("Achtung!"), QString(),
                    QStringLiteral("Ihr System ist auf 2-stellige Jahreszahlen für das kurze Datumsformat eingestellt."),
                    QStringLiteral("Es wird empfohlen, diese Einstellung jetzt auf 4-stellig ändern zu lassen."),
                    QString(), QStringLiteral("Möchten Sie die Änderung jetzt durchführen?")}),
                ui::vbYesNo + ui::vbQuestion, kTitel);
    if (antwort == ui::vbYes && format.contains(QLatin1String("yy"), Qt::CaseInsensitive)) {
        // Success is reported only when the write went through.
        if (IniSchreiben(kAnwendung, kAlle, KurzdatumsformatSchluessel(), vb::Variant(vierstellig(format)))) {
            ui::MsgBox(QStringLiteral("Die Systemeinstellung für 4-stellige Jahreszahlen wurde erfolgreich geändert!"),
                    ui::vbOKOnly, kTitel);
        }
    }
    ui::MousePointerSetzen(ui::vbHourglass);
}
