/*
 * Reads and writes settings in two stores: the INI file at IniDateipfad() and a settings recordset
 * searched by key. Readers fall back to the caller's default instead of reporting an error, while
 * writers return false on failure. The shorter EinstellungLesen and EinstellungSchreiben pass the
 * active client's recordset to the longer ones. LetzteRechnungsnummer uses these to move the
 * global LetzteRgNr to and from the recordset.
 */
#include "core/Einstellungen.h"

#include "core/Mandant.h"
#include "core/Programmverzeichnis.h"
#include "platform/ini/Profildatei.h"
#include "platform/vb/Konvertierung.h"

// Shared by the whole program; assignments keep it at exactly 10 characters.
FesterText LetzteRgNr(10);

namespace {

// Removes blanks only, as VB's Trim does; tabs and line breaks stay, which QString::trimmed would
// take away. For blanks alone a meets e and the result is empty.
QString trimmen(const QString& s) {
    qsizetype a = 0, e = s.size();
    while (a < e && s[a] == u' ') ++a;
    while (e > a && s[e - 1] == u' ') --e;
    return s.mid(a, e - a);
}

// A default that is Empty, Null or without a text form becomes "".
QString vorgabeText(const vb::Variant& vorgabe) {
    if (vorgabe.istEmpty() || vorgabe.istNull()) return QString();
    return vb::alsText(vorgabe).value_or(QString());
}

// Source is cleared so that no origin of an earlier error stays beside the new number.
void fehlerMerken(vb::ErrObjekt* fehler, long nummer, const QString& text) {
    if (!fehler) return;
    fehler->Number = nummer;
    fehler->Description = text;
    fehler->Source.clear();
}

}  // namespace

// The first argument is ignored, here and in IniSchreiben: the path comes from IniDateipfad()
// whatever the caller passes.
QString IniLesen(const QString&, const QString& abschnitt, const QString& schluessel, const QString& vorgabe) {
    return ini::ProfilLesen(IniDateipfad(), abschnitt, schluessel, vorgabe, 1024);
}

namespace {

// The text a value is stored as; false for a value without one (Null).
bool iniText(const vb::Variant& wert, QString& text) {
    // Null is refused rather than stored as an empty text, so the entry in the file stays
    // untouched.
    if (wert.istNull()) return false;
    if (wert.typ() == vb::VarType::Boolean) {
        // Read back by CBool; the old program's "Wahr"/"Falsch" are read as well.
        text = wert.boolWert() ? QStringLiteral("-1") : QStringLiteral("0");
        return true;
    }
    try {
        text = vb::CStr(wert);
    } catch (const vb::Fehler&) {
        return false;
    }
    return true;
}

}  // namespace

bool IniSchreiben(const QString&, const QString& abschnitt, const QString& schluessel, const vb::Variant& wert) {
    QString text;
    if (!iniText(wert, text)) return false;
    return ini::ProfilSchreiben(IniDateipfad(), abschnitt, schluessel, text);
}

// All values are converted before the file is touched, so one without a text form stops the whole
// batch with nothing written. grund may be null.
bool IniMehrereSchreiben(const std::vector<IniEintrag>& eintraege, QString* grund) {
    std::vector<ini::ProfilEintrag> zeilen;
    zeilen.reserve(eintraege.size());
    for (const IniEintrag& e : eintraege) {
        QString text;
        if (!iniText(e.wert, text)) {
            if (grund) *grund = QStringLiteral("Der Wert für ") + e.schluessel + QStringLiteral(" hat keine Textform.");
            return false;
        }
        zeilen.push_back({e.abschnitt, e.schluessel, text});
    }
    if (ini::ProfilEintraegeSchreiben(IniDateipfad(), zeilen)) return true;
    if (grund) *grund = ini::ProfilLetzterFehler();
    return false;
}

// A missing key, Null, an empty text and a read error all end in the default, so a caller cannot
// tell them apart. A stored value of two blanks with the default "5" gives "5", unless
// blanksBehalten keeps the blanks.
QString EinstellungLesen(dao::Recordset& rs, const QString& schluessel, const vb::Variant& vorgabe, bool memo,
                         bool blanksBehalten) {
    QString ergebnis;
    if (rs.istOffen()) {
        try {
            rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(schluessel)});
            if (!rs.NoMatch()) {
                const vb::Variant wert = rs.Wert(memo ? QStringLiteral("Memowert") : QStringLiteral("Wert"));
                if (!wert.istNull()) {
                    const QString text = vb::alsText(wert).value_or(QString());
                    // blanksBehalten works for Wert only; Memowert is trimmed in any case.
                    ergebnis = (blanksBehalten && !memo) ? text : trimmen(text);
                }
            }
        } catch (const vb::Fehler&) {
            ergebnis.clear();
        }
    }
    if (ergebnis.isEmpty()) ergebnis = vorgabeText(vorgabe);
    return ergebnis;
}

bool EinstellungSchreiben(dao::Recordset& rs, const QString& schluessel, const QString& wert, bool memo,
                          vb::ErrObjekt* fehler) {
    if (fehler) fehler->Clear();
    if (!rs.istOffen()) {
        fehlerMerken(fehler, 91, QStringLiteral("Objektvariable oder With-Blockvariable nicht festgelegt"));
        return false;
    }
    try {
        // Seek moves the recordset passed in, and its former position is not restored.
        rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(schluessel)});
        if (rs.NoMatch()) {
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("Einstellung"), vb::Variant(schluessel));
        } else {
            rs.Edit();
        }
        // Only the chosen column is set, so an existing row keeps its other one.
        rs.SetzeWert(memo ? QStringLiteral("Memowert") : QStringLiteral("Wert"), vb::Variant(wert));
        rs.Update();
        return true;
    } catch (const vb::Fehler& e) {
        // Nothing half-written stays behind: a new key gets no row, an
        // existing one keeps its old value.
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        fehlerMerken(fehler, e.Nummer(), e.Beschreibung());
        return false;
    }
}

QString EinstellungLesen(const QString& schluessel, const vb::Variant& vorgabe, bool memo, bool blanksBehalten) {
    return EinstellungLesen(AktiverMandant().EinstellungenRecordset, schluessel, vorgabe, memo, blanksBehalten);
}

bool EinstellungSchreiben(const QString& schluessel, const QString& wert, bool memo, vb::ErrObjekt* fehler) {
    return EinstellungSchreiben(AktiverMandant().EinstellungenRecordset, schluessel, wert, memo, fehler);
}

FesterText& FesterText::operator=(const QString& text) {
    // Cuts or pads to m_laenge: with length 10, "4711" gets six blanks and a text of 12 characters
    // loses its last two.
    m_text = text.left(m_laenge);
    if (m_text.size() < m_laenge) m_text += QString(m_laenge - m_text.size(), u' ');
    return *this;
}

// Reading returns true even when nothing could be read, since the default then takes the place of
// the value; only saving can fail.
bool LetzteRechnungsnummer(bool speichern, vb::ErrObjekt* fehler) {
    // The colon is part of the stored key, and Seek needs it to find the row.
    static const QString schluessel = QStringLiteral("LetzteRgNr:");
    if (speichern) return EinstellungSchreiben(schluessel, LetzteRgNr.text(), false, fehler);
    if (fehler) fehler->Clear();
    // The default is as many zeros as LetzteRgNr is long, "0000000000". A shorter stored number is
    // padded with blanks again by the assignment.
    LetzteRgNr = EinstellungLesen(schluessel, vb::Variant(QString(LetzteRgNr.laenge(), u'0')));
    return true;
}
