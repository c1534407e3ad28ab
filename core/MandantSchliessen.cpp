/*
 * Winds down the client held in AktiverMandant(): its working values are stored while the settings
 * recordset is still open, then the recordsets and after them the databases are closed. A failed
 * write or close is caught where it happens and handed to one shared error object, so the releases
 * after it still run. The first error kept there is what the user sees, and it turns the return
 * value to false.
 */
#include "core/MandantSchliessen.h"

#include <QCoreApplication>
#include <QStringList>

#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Mandantendatei.h"
#include "core/Oberflaeche.h"
#include "core/Sperrwarten.h"
#include "platform/vb/Fehler.h"

namespace {

// Keeps the first error and ignores later ones, which are often just its consequences. Number 0
// means "no error yet", so an error that arrives with number 0 is stored as 3000; otherwise the
// final check would miss it.
void merken(vb::ErrObjekt& erster, long nummer, const QString& text) {
    if (erster.Number != 0) return;
    erster.Number = nummer != 0 ? nummer : 3000;
    erster.Description = text;
}

void recordsetSchliessen(dao::Recordset& rs, vb::ErrObjekt& erster) {
    try {
        if (rs.istOffen()) rs.Close();
    } catch (const vb::Fehler& e) {
        merken(erster, e.Nummer(), e.Beschreibung());
    }
    // Runs after a failed Close too: the empty object replaces the handle, so the global state
    // holds no half-closed recordset.
    rs = dao::Recordset();
}

void datenbankSchliessen(dao::Database& db, vb::ErrObjekt& erster) {
    try {
        if (db.istOffen()) db.Close();
    } catch (const vb::Fehler& e) {
        merken(erster, e.Nummer(), e.Beschreibung());
    }
    db = dao::Database();
}

}  // namespace

QString ProgrammVersionsText() {
    QStringList teile = QCoreApplication::applicationVersion().split(u'.', Qt::SkipEmptyParts);
    while (teile.size() < 3) teile << QStringLiteral("0");
    return teile.mid(0, 3).join(u'.');
}

bool MandantSchliessen() {
    MandantZustand& m = AktiverMandant();
    vb::ErrObjekt erster;

    if (m.EinstellungenRecordset.istOffen()) {
        const std::pair<QString, QString> werte[] = {
            {QStringLiteral("AktuellerBelegkreislauf"), QString::number(m.AktuellerBelegkreislauf)},
            {QStringLiteral("Beleghoch"), m.Beleghoch ? QStringLiteral("True") : QStringLiteral("False")},
            {QStringLiteral("AktuellerZeitraum"), QString::number(m.AktuellerZeitraum)},
            {QStringLiteral("VersionsInfo"), ProgrammVersionsText()},
        };
        for (const auto& paar : werte) {
            // named, not bound: clang before 16 refuses bindings in a lambda
            const QString& schluessel = paar.first;
            const QString& wert = paar.second;
            // A value stored as it is needs no write, and meets no other
            // station's lock.
            if (EinstellungLesen(schluessel, vb::Variant(QString())) == wert) continue;
            try {
                // EinstellungSchreiben reports failure by its return value; the throw turns that
                // into an error that can leave the lambda and reach the catch below with its
                // number intact.
                BeiSperreWiederholen(MandantArbeitsbereich(), [&] {
                    vb::ErrObjekt e;
                    if (!EinstellungSchreiben(schluessel, wert, false, &e)) throw vb::Fehler(e.Number, e.Description);
                });
            } catch (const vb::Fehler& e) {
                merken(erster, e.Nummer(), e.Beschreibung());
                // The next values would only wait for the same lock.
                if (IstSperrfehler(e.Nummer())) break;
            }
        }
    }

    // Recordsets go before the databases they were opened on.
    recordsetSchliessen(m.KontenRecordset, erster);
    recordsetSchliessen(m.KontenwerteRecordset, erster);
    recordsetSchliessen(m.EinstellungenRecordset, erster);
    datenbankSchliessen(m.MandantDatenbank, erster);
    // Also a linked database kept after a failed link.
    datenbankSchliessen(m.DirektDatenbank, erster);

    if (erster.Number != 0) {
        Meldung(QStringLiteral("Fehler beim Schließen der Hauptdatenbank!") + u'\r' + QStringLiteral("Nr: ") +
                QString::number(erster.Number) + u'\r' + QStringLiteral("Beschreibung: ") + erster.Description + u'\r' +
                QStringLiteral("Abbruch des Programms wird empfohlen!"));
        return false;
    }
    return true;
}
