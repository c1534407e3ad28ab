/*
 * Small helpers for paths, texts, fonts and focus that the dialogs and the backup share. They hold
 * no state between calls and can be called in any order. Paths are split at the last "/" as plain
 * text; only the folder test asks the file system. Missing input, such as a null window or an
 * empty separator, leads to a defined result and not to an error.
 */
#include "dialogs/Module1.h"

#include <cmath>

#include <QApplication>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QWidget>

#include "platform/ini/Profildatei.h"
#include "platform/ui/Fenster.h"
#include "platform/ui/Masse.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Strings.h"

namespace corvexa {

QString VerzeichnisErmitteln(const QString& pfad, const QString& vorgabeOrdner) {
    const qsizetype i = pfad.lastIndexOf(u'/');
    QString ordner = i >= 0 ? pfad.left(i + 1) : vorgabeOrdner;
    if (!ordner.endsWith(u'/')) ordner += u'/';
    return ordner;
}

QString KurzerPfadname(const QString& pfad) { return pfad; }

QString ByteFeldZuText(const QByteArray& bytes) {
    const qsizetype null = bytes.indexOf('\0');
    return vb::Cp1252Dekodieren(null < 0 ? bytes : bytes.left(null));
}

void SchriftartSetzen(QWidget* fenster, const QFont& schrift) {
    if (!fenster) return;
    const QList<QWidget*> steuerelemente = fenster->findChildren<QWidget*>();
    for (QWidget* s : steuerelemente) {
        // Starting from the control's own font keeps its bold, italic and other attributes.
        QFont f = s->font();
        f.setFamily(schrift.family());
        // A font whose size was set in pixels reports -1 here; the controls then keep their size.
        if (schrift.pointSizeF() > 0) f.setPointSizeF(schrift.pointSizeF());
        s->setFont(f);
    }
}

int TextZerlegen(const QString& text, const QString& trenner, QStringList& teile) {
    // Saved before the clear, because element 0 belongs to the caller and the parts start at 1.
    const QString erstes = teile.isEmpty() ? QString() : teile.first();
    teile.clear();
    teile.append(erstes);
    if (trenner.isEmpty()) {
        teile.append(vb::Trim(text));
        return 1;
    }
    qsizetype von = 0;
    for (;;) {
        const qsizetype bei = text.indexOf(trenner, von, Qt::CaseInsensitive);
        if (bei < 0) break;
        teile.append(vb::Trim(text.mid(von, bei - von)));
        von = bei + trenner.size();
    }
    // The rest after the last separator always counts as a part, even when empty: "a;b;" split at
    // ";" gives "a", "b" and "" and returns 3.
    teile.append(vb::Trim(text.mid(von)));
    return int(teile.size() - 1);
}

bool OrdnerVorhanden(const QString& pfad) {
    if (pfad.trimmed().isEmpty()) return false;
    return QFileInfo(pfad).isDir();
}

QString PfadMitBackslash(const QString& pfad) { return pfad.endsWith(u'/') ? pfad : pfad + u'/'; }

QString DateinameVonPfad(const QString& pfad) {
    const qsizetype i = pfad.lastIndexOf(u'/');
    // A bare name without "/" gives an empty text, not the name itself.
    return i < 0 ? QString() : pfad.mid(i + 1);
}

void TabulatorSenden() {
    if (QWidget* w = QApplication::focusWidget()) ui::FokusWeiter(w);
}

}  // namespace corvexa
