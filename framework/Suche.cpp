/*
 * Connects windows with the search dialog, the value list and the field pop-up through replaceable
 * function objects, and builds the SQL and names they need. DatensatzSuchen carries a
 * Suchkriterien into a dialog and back. WertauswahlF6 turns the control's field into a query with
 * WertauswahlSql, shows the result and writes the choice through WertEinsetzen. A hook that is not
 * set ends its operation quietly, and database errors come back as an empty or missing result.
 */
#include "framework/Suche.h"

#include <QApplication>
#include <QMetaProperty>
#include <QWidget>
#include <exception>

#include "core/Mandant.h"
#include "platform/dao/JetTypen.h"

std::function<std::unique_ptr<Suchdialog>()> SuchdialogErzeugen;
Wertlistenauswahl WertlisteZeigen;
std::function<int16_t(const QStringList&, const QString&)> PopupAuswahlZeigen;
std::function<void(bool)> RechnerAufrufen;

// The write converts the text to the property's type; its result is ignored, so a text that does
// not convert raises no error here.
std::function<void(QWidget*, const QString&)> WertEinsetzen = [](QWidget* w, const QString& wert) {
    if (!w) return;
    const QMetaProperty p = w->metaObject()->userProperty();
    if (p.isValid() && p.isWritable()) p.write(w, wert);
};

void SuchkriterienLoeschen(Suchkriterien& Suche) {
    Suche.Suchunterart = 0;
    Suche.Suchwert = vb::Variant(QString());
    Suche.suchsql.clear();
    Suche.SuchVolltextForm = 0;
}

void DatensatzSuchen(Suchkriterien& Suche, dao::Recordset& Datensatzgruppe, const QFont& Schrift,
                     bool MitDirektverbindung, const QString& Fenstertitel) {
    if (Suche.SuchArt < 0) Suche.SuchArt = 0;
    if (!SuchdialogErzeugen) return;
    std::unique_ptr<Suchdialog> dlg = SuchdialogErzeugen();
    if (!dlg) return;
    QString titel = Fenstertitel;
    // Tests for null, not for empty: a caller can pass "" to get a dialog without the active
    // window's title.
    if (titel.isNull())
        if (QWidget* aktiv = QApplication::activeWindow()) titel = aktiv->windowTitle();
    dlg->SuchInit(Suche.SuchVolltextForm, Suche.SuchArt, Suche.Suchunterart, Suche.Suchwert, titel, Schrift,
                  MitDirektverbindung, Datensatzgruppe);
    dlg->ZeigenModal();
    // Nothing has been copied back yet, so returning here keeps the previous search.
    if (dlg->SuchArt() == -2) return;
    Suche.SuchArt = dlg->SuchArt();
    Suche.Suchwert = dlg->Suchwert();
    Suche.Suchunterart = dlg->Suchunterart();
    Suche.suchsql = dlg->suchsql();
    Suche.SuchVolltextForm = dlg->SuchVolltextForm();
    // The dialog is destroyed before pending events are processed, so that they run with its
    // window gone.
    dlg.reset();
    if (Suche.SuchArt == -1) SuchkriterienLoeschen(Suche);
    QCoreApplication::processEvents();
}

namespace {
// A name as one bracketed identifier; empty when it cannot be one.
QString geklammert(const QString& name) {
    // A bracket inside the name would end the quoting early and let the rest be read as SQL.
    if (name.isEmpty() || name.contains(u']') || name.contains(u'[')) return {};
    return u'[' + name + u']';
}
}  // namespace

QString WertauswahlSql(const dao::Recordset& Datensatzgruppe, const QString& feld) {
    try {
        // The table is that of the recordset's first field. Field Ort in Konten gives SELECT
        // DISTINCT [Ort] FROM [Konten] WHERE Trim([Ort]) <> '' ORDER BY [Ort]. Null values drop
        // out too, because a comparison with Null is not true.
        const QString T = geklammert(Datensatzgruppe.Fields(0).SourceTable());
        const dao::Field f = Datensatzgruppe.Fields(feld);
        const QString F = geklammert(f.Name());
        if (T.isEmpty() || F.isEmpty()) return {};
        const int typ = f.Type();
        if (typ == dao::dbBoolean || typ == dao::dbBinary || typ == dao::dbLongBinary) return {};
        const QString wo = QStringLiteral(" FROM ") + T + QStringLiteral(" WHERE Trim(") + F + QStringLiteral(") <> ''");
        // Jet cuts memo values to 255 characters under DISTINCT, so memos are listed whole,
        // unsorted and possibly repeated.
        if (typ == dao::dbMemo) return QStringLiteral("SELECT ") + F + wo;
        return QStringLiteral("SELECT DISTINCT ") + F + wo + QStringLiteral(" ORDER BY ") + F;
    } catch (const std::exception&) {
        return {};
    }
}

std::optional<QString> WertauswahlF6(QWidget* Steuerelement, const dao::Recordset& Datensatzgruppe,
                                     const dao::Database& Datenbank) {
    if (!Steuerelement || !WertlisteZeigen) return std::nullopt;
    const QString sql = WertauswahlSql(Datensatzgruppe, Steuerelement->property("DataField").toString());
    if (sql.isEmpty()) return std::nullopt;
    std::optional<QString> wert;
    try {
        dao::Database db = Datenbank;
        dao::Recordset werte = db.OpenRecordset(sql, dao::dbOpenDynaset, dao::dbReadOnly);
        wert = WertlisteZeigen(werte, Steuerelement->font());
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (wert && WertEinsetzen) WertEinsetzen(Steuerelement, *wert);
    return wert;
}

std::optional<QString> WertauswahlF6(QWidget* Steuerelement, const dao::Recordset& Datensatzgruppe) {
    return WertauswahlF6(Steuerelement, Datensatzgruppe, AktiverMandant().MandantDatenbank);
}

void SpeicherfeldAuswahl(const dao::Recordset& Datensatzgruppe, QString& Speicherfeld) {
    QStringList namen;
    try {
        const dao::Felder felder = Datensatzgruppe.Fields();
        for (int i = 0; i < felder.Count(); ++i) namen << felder(i).Name();
    } catch (const std::exception&) {
        return;
    }
    // -1 when the current name is empty or not among the fields; the check mark then goes to the
    // first entry.
    const qsizetype gewaehlt = namen.indexOf(Speicherfeld);
    auto haken = [](const QString& s, bool an) { return an ? s + QStringLiteral(";;;1") : s; };
    QStringList eintraege;
    eintraege << haken(QStringLiteral("Kein Speicherfeld benutzen"), gewaehlt < 0) << QStringLiteral("-");
    for (qsizetype i = 0; i < namen.size(); ++i) eintraege << haken(namen[i], i == gewaehlt);
    if (!PopupAuswahlZeigen) return;
    const int wahl = PopupAuswahlZeigen(eintraege, QStringLiteral("Speicherfeld"));
    // Entry 1 is "no field" and entry 2 the separator, so fields start at 3: choice 4 gives
    // namen[1]. Choices 0 and 2 change nothing.
    if (wahl == 1) Speicherfeld.clear();
    else if (wahl >= 3 && wahl - 3 < namen.size()) Speicherfeld = namen[wahl - 3];
}

QString FeldnameKlammern(const QString& Feldname) {
    // Splits at the first dot, and everything behind it goes into one pair of brackets. The name
    // must come without brackets, or it gets a second pair.
    const qsizetype punkt = Feldname.indexOf(u'.');
    if (punkt >= 0) return Feldname.left(punkt + 1) + u'[' + Feldname.mid(punkt + 1) + u']';
    if (Feldname.contains(u' ')) return u'[' + Feldname + u']';
    return Feldname;
}
