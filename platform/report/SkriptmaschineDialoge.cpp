/*
 * Hands the dialog and preview calls to aufruf without opening a window; the window pointers are
 * left out of the arguments, so a script compares only texts and numbers.
 */
#include "platform/report/Skriptmaschine.h"

namespace report {

int32_t Skriptmaschine::FortschrittSetzen(const QString& text, int prozent) {
    return aufruf(QStringLiteral("FortschrittSetzen"), {text, QString::number(prozent)});
}

int32_t Skriptmaschine::AusgabeoptionenDialog(QWidget*, const QString& titel, const QString& text) {
    return aufruf(QStringLiteral("AusgabeoptionenDialog"), {titel, text});
}

QString Skriptmaschine::GewaehlteSortierung() {
    aufruf(QStringLiteral("GewaehlteSortierung"), {});
    return m_sortierung;
}

int32_t Skriptmaschine::ProjektdateiWaehlen(QWidget*, const QString& titel, int typ, QString& puffer) {
    // The type is passed on in hexadecimal, 26 as "1a", and the buffer with its content from
    // before the call.
    const int32_t e = aufruf(QStringLiteral("ProjektdateiWaehlen"), {titel, QString::number(typ, 16), puffer});
    // A nonzero result or an empty m_projektdatei leaves the caller's buffer as it was.
    if (e == 0 && !m_projektdatei.isEmpty()) puffer = m_projektdatei;
    return e;
}

void Skriptmaschine::VorschauZeigen(const QString& projektdatei, const QString& pfad, QWidget*) {
    aufruf(QStringLiteral("VorschauZeigen"), {projektdatei, pfad});
}

void Skriptmaschine::VorschauLoeschen(const QString& projektdatei, const QString& pfad) {
    aufruf(QStringLiteral("VorschauLoeschen"), {projektdatei, pfad});
}

}  // namespace report
