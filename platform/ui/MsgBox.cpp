/*
 * Builds message and input boxes from VB-style button codes, or answers them from a script without
 * showing a box. One buttons number carries three choices in separate bits: the button set, the
 * icon and the default button. MsgBox builds the box with MsgBoxBauen, runs it and reads the
 * answer from the clicked button. While an AntwortSkript is active it is asked first, and each box
 * is recorded with the answer given. Message texts also pass through ZeilenFuerMeldung, which
 * joins lines that merely wrap a sentence.
 */
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include "platform/ui/Masse.h"

namespace ui {

namespace {

QString& titelSpeicher() {
    static QString titel;
    return titel;
}

AntwortSkript*& aktivesSkript() {
    static AntwortSkript* skript = nullptr;
    return skript;
}

struct Knopf {
    int antwort;
    const char* text;
    QMessageBox::ButtonRole rolle;
};

std::vector<Knopf> knoepfe(int buttons) {
    // The low three bits choose the set; 292, which is 4 + 32 + 256, gives 4 here. A number
    // without a set of its own gets OK alone, so the list is never empty.
    switch (buttons & 7) {
    case vbOKCancel:
        return {{vbOK, "OK", QMessageBox::AcceptRole}, {vbCancel, "Abbrechen", QMessageBox::RejectRole}};
    case vbAbortRetryIgnore:
        return {{vbAbort, "Abbrechen", QMessageBox::RejectRole},
                {vbRetry, "Wiederholen", QMessageBox::AcceptRole},
                {vbIgnore, "Ignorieren", QMessageBox::AcceptRole}};
    case vbYesNoCancel:
        return {{vbYes, "Ja", QMessageBox::YesRole},
                {vbNo, "Nein", QMessageBox::NoRole},
                {vbCancel, "Abbrechen", QMessageBox::RejectRole}};
    case vbYesNo:
        return {{vbYes, "Ja", QMessageBox::YesRole}, {vbNo, "Nein", QMessageBox::NoRole}};
    case vbRetryCancel:
        return {{vbRetry, "Wiederholen", QMessageBox::AcceptRole},
                {vbCancel, "Abbrechen", QMessageBox::RejectRole}};
    default:
        return {{vbOK, "OK", QMessageBox::AcceptRole}};
    }
}

int vorgabeIndex(int buttons, int anzahl) {
    // 256 means the second button, 512 the third. A position the box lacks falls back to the
    // first: 512 with Yes and No gives i = 2, not below 2, so 0.
    int i = (buttons & 768) / 256;
    return i < anzahl ? i : 0;
}

QString titelOderProgramm(const QString& titel) {
    return titel.isEmpty() ? ProgrammTitel() : titel;
}

// "Nr: 3044", "Vorhandene Konten: 5": a short label, a colon and a value.
bool istFeldzeile(const QString& z) {
    const int i = z.indexOf(u':');
    if (i <= 0 || z.mid(i + 1).trimmed().isEmpty()) return false;
    const QString label = z.left(i).trimmed();
    // The limits on length and words keep a whole sentence with a colon from counting as a label.
    return !label.isEmpty() && label.size() <= 40 && label.split(u' ', Qt::SkipEmptyParts).size() <= 5;
}

// A line that starts a list entry or stands indented.
bool beginntEintrag(const QString& z) {
    const QChar c = z.front();
    return c.isSpace() || c.isDigit() || c == u'-' || c == u'\u2013' || c == u'\u2022' || c == u'*';
}

// Whether the break between two lines only wraps one sentence.
bool imSatz(const QString& vorher, const QString& zeile) {
    const QString a = vorher.trimmed();
    // The test for empty lines comes before beginntEintrag, which reads the first character and
    // needs one.
    if (a.isEmpty() || zeile.trimmed().isEmpty() || beginntEintrag(zeile)) return false;
    if (QStringLiteral(":.!?").contains(a.back())) return false;
    if (vorher.contains(u'\t') || zeile.contains(u'\t')) return false;
    return !istFeldzeile(vorher) && !istFeldzeile(zeile);
}

}  // namespace

void ProgrammTitelSetzen(const QString& titel) { titelSpeicher() = titel; }

QString ProgrammTitel() {
    if (!titelSpeicher().isEmpty()) return titelSpeicher();
    return QCoreApplication::applicationName();
}

QString ZeilenFuerAnzeige(const QString& text) {
    QString s = text;
    // The pair goes first; replaced singly, its \r would become a second line break.
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

QString ZeilenFuerMeldung(const QString& text) {
    const QStringList zeilen = ZeilenFuerAnzeige(text).split(u'\n');
    // split gives at least one part even for an empty text, so front() is valid.
    QString s = zeilen.front();
    for (qsizetype i = 1; i < zeilen.size(); ++i) {
        const QString& z = zeilen[i];
        if (!imSatz(zeilen[i - 1], z)) {
            s += u'\n' + z;
            continue;
        }
        while (s.endsWith(u' ')) s.chop(1);
        // "Release-" and "Update": one word broken at its hyphen.
        const bool wortGeteilt = s.size() >= 2 && s.back() == u'-' && s[s.size() - 2].isLetter() && z.front().isUpper();
        if (!wortGeteilt) s += u' ';
        s += z;
    }
    return s;
}

int MsgBoxVorgabeantwort(int buttons) {
    auto k = knoepfe(buttons);
    return k[vorgabeIndex(buttons, int(k.size()))].antwort;
}

// The caller owns the box and must delete it, as MsgBox does through its unique_ptr; without a
// parent the active window takes that place, if there is one.
QMessageBox* MsgBoxBauen(const QString& prompt, int buttons, const QString& titel, QWidget* parent) {
    auto* box = new QMessageBox(parent ? parent : QApplication::activeWindow());
    box->setWindowTitle(titelOderProgramm(titel));
    box->setText(ZeilenFuerMeldung(prompt));
    switch (buttons & 112) {
    case vbCritical: box->setIcon(QMessageBox::Critical); break;
    case vbQuestion: box->setIcon(QMessageBox::Question); break;
    case vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
    }
    auto k = knoepfe(buttons);
    QPushButton* abbruch = nullptr;
    for (size_t i = 0; i < k.size(); ++i) {
        QPushButton* b = box->addButton(QString::fromUtf8(k[i].text), k[i].rolle);
        // The VB answer travels on the button itself, for MsgBox to read after exec().
        b->setProperty("vbAntwort", k[i].antwort);
        if (int(i) == vorgabeIndex(buttons, int(k.size()))) box->setDefaultButton(b);
        if (k[i].antwort == vbCancel || (k.size() == 1)) abbruch = b;
    }
    // Escape answers like the window's close box: Cancel where there is one,
    // OK on a box with OK only; Yes/No and Abort/Retry/Ignore cannot escape.
    if (abbruch) box->setEscapeButton(abbruch);
    return box;
}

int MsgBox(const QString& prompt, int buttons, const QString& titel) {
    if (AntwortSkript* s = aktivesSkript()) {
        // Without a queued answer the script presses the default button, so only answers that
        // differ need queuing.
        int antwort = MsgBoxVorgabeantwort(buttons);
        if (!s->m_msgBox.empty()) {
            antwort = s->m_msgBox.front();
            s->m_msgBox.pop_front();
        }
        s->m_meldungen.push_back({prompt, titelOderProgramm(titel), buttons, antwort, false});
        return antwort;
    }
    std::unique_ptr<QMessageBox> box(MsgBoxBauen(prompt, buttons, titel));
    box->exec();
    if (auto* b = box->clickedButton()) {
        bool ok = false;
        int a = b->property("vbAntwort").toInt(&ok);
        if (ok) return a;
    }
    return MsgBoxVorgabeantwort(buttons);
}

QString InputBox(const QString& prompt, const QString& titel, const QString& vorgabe, int x, int y) {
    if (AntwortSkript* s = aktivesSkript()) {
        // An empty optional stands for Cancel: it is recorded as vbCancel and returned as an empty
        // text, while an empty queue accepts vorgabe.
        std::optional<QString> antwort = vorgabe;
        if (!s->m_inputBox.empty()) {
            antwort = s->m_inputBox.front();
            s->m_inputBox.pop_front();
        }
        s->m_meldungen.push_back({prompt, titelOderProgramm(titel), 0, antwort ? vbOK : vbCancel, true});
        return antwort.value_or(QString());
    }
    QInputDialog dlg(QApplication::activeWindow());
    dlg.setWindowTitle(titelOderProgramm(titel));
    dlg.setLabelText(ZeilenFuerAnzeige(prompt));
    dlg.setTextValue(vorgabe);
    dlg.setOkButtonText(QStringLiteral("OK"));
    dlg.setCancelButtonText(QStringLiteral("Abbrechen"));
    // Position in twips; a negative x or y leaves the placing to the dialog.
    if (x >= 0 && y >= 0) dlg.move(TwipsZuPixelX(x), TwipsZuPixelY(y));
    if (dlg.exec() != QDialog::Accepted) return {};
    return dlg.textValue();
}

// Scripts nest: each remembers the one active before and puts it back, so they must end in reverse
// order of their making.
AntwortSkript::AntwortSkript() : m_vorher(aktivesSkript()) { aktivesSkript() = this; }
AntwortSkript::~AntwortSkript() { aktivesSkript() = m_vorher; }
AntwortSkript* AntwortSkript::aktiv() { return aktivesSkript(); }

int AntwortSkript::popupAntwortNehmen(const QStringList& eintraege) {
    // The entries are recorded even when no answer is queued and -1 is returned.
    m_popups.push_back(eintraege);
    if (m_popup.empty()) return -1;
    int a = m_popup.front();
    m_popup.pop_front();
    return a;
}

}  // namespace ui
