/*
 * Maps client numbers to files in the data folder and keeps the in-memory list of those files.
 * Creating, listing and reading a name each run in a workspace of their own, apart from the active
 * client's, and close it again at the end. MandantenEinlesen rebuilds Mandantenliste from the
 * folder; MandantenlisteEintragen patches single rows and, when it finds no row to patch, sets
 * MandantenlisteVeraltet, which the next full read clears. Deleting first has to win the exclusive
 * registration of the file, so that stations sharing it are not cut off.
 */
#include "core/Mandantendatei.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <cstring>

#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Schema.h"
#include "platform/dao/Wartung.h"
#include "platform/dao/mehrplatz/Mehrplatz.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

MandantenTabelle Mandantenliste;
QString DefekteMandanten;
bool MandantenlisteVeraltet = false;

namespace {

// Null, Empty and values that cannot be converted all become an empty text, so callers can compare
// and display cells without handling errors.
QString textVon(const vb::Variant& v) {
    try {
        return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v);
    } catch (const vb::Fehler&) {
        return QString();
    }
}

// The data folder and file name of a path, with "/" as separator.
QString ordnerVon(const QString& pfad) {
    // The result keeps its trailing slash, so a file name can be appended directly; a bare file
    // name yields "./".
    const QString p = PfadNormalisieren(pfad);
    const qsizetype pos = p.lastIndexOf(u'/');
    return pos >= 0 ? p.left(pos + 1) : QStringLiteral("./");
}

}  // namespace

// ---- file names --------------------------------------------------------------

QString MandantDateiname(int nummer) {
    // Only the digits are padded and the sign is put in front of them: -7 gives "TLDN-007.MDB",
    // which the listing pattern still matches.
    const QString ziffern = QString::number(nummer < 0 ? -static_cast<long>(nummer) : nummer).rightJustified(3, u'0');
    return QStringLiteral("TLDN") + (nummer < 0 ? QStringLiteral("-") : QString()) + ziffern + QStringLiteral(".MDB");
}

int MandantNummerAusDateiname(const QString& dateiname) {
    // Skips the four letters "TLDN"; the number ends where the text stops being numeric, so
    // "-007.MDB" gives -7.
    return static_cast<int>(vb::Val(vb::Variant(dateiname.mid(4))));
}

std::vector<QString> MandantDateienListen(const QString& verzeichnis) {
    std::vector<QString> namen;
    QDir d(PfadNormalisieren(verzeichnis.isEmpty() ? QStringLiteral("./") : verzeichnis));
    d.setNameFilters({QStringLiteral("TLDN???*.MDB")});
    d.setFilter(QDir::Files);
    // The order is that of text, not of numbers: "TLDN1234.MDB" comes before "TLDN200.MDB".
    d.setSorting(QDir::Name | QDir::IgnoreCase);
    for (const QString& n : d.entryList()) {
        if (n.size() >= 11) namen.push_back(n);
    }
    return namen;
}

// The exact path is tried first; the folder is searched only when that fails, which matters on
// file systems that distinguish case. Callers get a path in every case and must still expect that
// no file is there.
QString VorhandeneDatei(const QString& pfad) {
    const QString p = PfadNormalisieren(pfad);
    if (QFileInfo(p).isFile()) return p;
    const QString ordner = ordnerVon(p);
    const QString name = p.mid(ordner.size());
    if (name.isEmpty()) return p;
    const QStringList dateien = QDir(ordner).entryList(QDir::Files);
    for (const QString& f : dateien)
        if (f.compare(name, Qt::CaseInsensitive) == 0) return ordner + f;
    return p;
}

dao::Workspace MandantArbeitsbereich() {
    dao::Workspace ws = AktiverMandant().Arbeitsbereich;
    // A workspace object without a kern() is an unset one, so the engine's default takes its
    // place.
    return ws.kern() ? ws : dao::DBEngine::Workspaces(0);
}

// ---- the list ----------------------------------------------------------------

MandantenTabelle::MandantenTabelle()
    : m_zeilen(1, std::vector<vb::Variant>(Spalten)),
      m_typen{vb::VarType::Long, vb::VarType::String, vb::VarType::Integer, vb::VarType::String} {}

void MandantenTabelle::ZeileAnfuegen() { m_zeilen.emplace_back(Spalten); }

vb::Variant MandantenTabelle::Wert(int zeile, int spalte) const {
    // Rows count from 1 and columns from 0, hence the differing bounds and the zeile - 1 below.
    // With three rows, row 3 reads index 2, while rows 0 and 4 give an Empty value.
    if (zeile < 1 || zeile > Zeilen() || spalte < 0 || spalte >= Spalten) return {};
    return m_zeilen[static_cast<size_t>(zeile - 1)][static_cast<size_t>(spalte)];
}

void MandantenTabelle::WertSetzen(int zeile, int spalte, const vb::Variant& wert) {
    // A position outside the table is ignored silently; the table does not grow, so a new row must
    // be appended first.
    if (zeile < 1 || zeile > Zeilen() || spalte < 0 || spalte >= Spalten) return;
    m_zeilen[static_cast<size_t>(zeile - 1)][static_cast<size_t>(spalte)] = wert;
}

// Number cells are compared by value, so a search for the text "7" finds 7. An empty number cell
// matches nothing, not even 0, whereas an empty text cell does match an empty search text. To find
// the next hit, call again with the last result plus 1.
int MandantenTabelle::Suchen(int startzeile, int spalte, const vb::Variant& wert) const {
    if (spalte < 0 || spalte >= Spalten) return 0;
    const bool text = Spaltentyp(spalte) == vb::VarType::String;
    for (int z = std::max(startzeile, 1); z <= Zeilen(); ++z) {
        const vb::Variant& zelle = m_zeilen[static_cast<size_t>(z - 1)][static_cast<size_t>(spalte)];
        if (text) {
            if (vb::TextVergleichen(textVon(zelle), textVon(wert)) == 0) return z;
        } else if (!zelle.istEmpty() && !zelle.istNull() && vb::Val(vb::Variant(textVon(zelle))) == vb::Val(vb::Variant(textVon(wert)))) {
            return z;
        }
    }
    return 0;
}

// A single row counts as no client when its number cell is unset, whatever its other cells hold.
// Code that fills a row therefore has to write spNummer.
bool MandantenTabelle::Leer() const {
    if (Zeilen() != 1) return Zeilen() == 0;
    const vb::Variant& n = m_zeilen.front()[spNummer];
    return n.istEmpty() || n.istNull();
}

// A fresh table returns 1 without growing; one with three clients returns 4. The caller must write
// the number before asking for another row, since an empty table would otherwise hand out row 1
// again.
int MandantenTabelle::ZeileHinzufuegen() {
    if (!Leer()) ZeileAnfuegen();
    if (m_zeilen.empty()) ZeileAnfuegen();
    return Zeilen();
}

void MandantenTabelle::ZeileLoeschen(int zeile) {
    if (zeile < 1 || zeile > Zeilen()) return;
    m_zeilen.erase(m_zeilen.begin() + (zeile - 1));
    // Keeps the one-empty-row state that Leer() recognises.
    if (m_zeilen.empty()) ZeileAnfuegen();
}

void MandantenTabelle::Sortieren(int spalte, bool aufsteigend) {
    if (spalte < 0 || spalte >= Spalten || Leer()) return;
    const bool text = Spaltentyp(spalte) == vb::VarType::String;
    const auto s = static_cast<size_t>(spalte);
    // An empty cell sorts before every value, as in the grid.
    auto vergleich = [&](const std::vector<vb::Variant>& a, const std::vector<vb::Variant>& b) {
        const bool leerA = a[s].istEmpty() || a[s].istNull(), leerB = b[s].istEmpty() || b[s].istNull();
        if (leerA || leerB) return leerA == leerB ? 0 : (leerA ? -1 : 1);
        if (text) return vb::TextVergleichen(textVon(a[s]), textVon(b[s]));
        const double x = vb::Val(vb::Variant(textVon(a[s]))), y = vb::Val(vb::Variant(textVon(b[s])));
        return x < y ? -1 : (x > y ? 1 : 0);
    };
    // Descending order tests c > 0 instead of negating the ascending test: equal rows then compare
    // false both ways, which std::stable_sort requires and which keeps their order. Empty cells
    // thus come last when descending.
    std::stable_sort(m_zeilen.begin(), m_zeilen.end(), [&](const auto& a, const auto& b) {
        const int c = vergleich(a, b);
        return aufsteigend ? c < 0 : c > 0;
    });
}

// ---- creating ------------------------------------------------------------------

void MandantAnlegen(int16_t nummer, int16_t jahr, const QString& hauptwaehrung, int16_t nachkomma, bool& erfolg,
                    const QString& suchname) {
    // Set first, so that each early return below reports that no client was created.
    erfolg = false;
    const QString pfad = PfadNormalisieren(AktiverMandant().Datenverzeichnis + MandantDateiname(nummer));

    if (DateiVorhanden(pfad)) {
        const int antwort = Meldung(QStringLiteral("Die Datenbank") + u'\r' + pfad + u'\r' +
                                        QStringLiteral("existiert bereits! Soll ein Reparaturversuch gemacht werden?"),
                                    knopf::vbYesNo + knopf::vbCritical + knopf::vbDefaultButton2);
        // The default button is the second one, No, so without a screen an existing file is left
        // alone.
        if (antwort != knopf::vbYes) return;
        Sanduhr(true);
        Hilfetext(QStringLiteral("Bitte warten! Datenbank wird repariert..."));
        try {
            dao::RepairDatabase(VorhandeneDatei(pfad));
        } catch (const vb::Fehler&) {
        }
        Sanduhr(false);
        Hilfetext(QString());
        // erfolg stays false even after a repair: the file existed before, and no client was
        // created.
        return;
    }

    // A session of its own: on the active client's workspace the new file
    // would share its connection, and every step on it could meet the lock
    // of a station saving into the active client meanwhile.
    dao::Workspace ws;
    dao::Database db;
    try {
        ws = dao::DBEngine::CreateWorkspace();
        db = ws.CreateDatabase(pfad, QString::fromLatin1(dao::dbLangGeneral));
        // The tables have to exist before the client row can be written into "Mandant" below.
        for (int16_t t = 1; t <= AnzahlTabellen; ++t) TabelleErzeugen(t, db);
        dao::Recordset rs = db.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable);
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("MandantNr"), vb::Variant(nummer));
        rs.SetzeWert(QStringLiteral("Suchname"), vb::Variant(suchname.isEmpty() ? QStringLiteral("Neuer Mandant") : suchname));
        rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(jahr));
        rs.SetzeWert(QStringLiteral("Hauptwährung"), vb::Variant(hauptwaehrung));
        rs.SetzeWert(QStringLiteral("HauptwährungNachkomma"), vb::Variant(nachkomma));
        rs.Update();
        rs.Close();
        // Reached only when the tables, the row and both Update and Close went through; an error
        // in any of them leaves erfolg false and leads to the removal below.
        erfolg = true;
    } catch (const vb::Fehler& e) {
        Meldung(QStringLiteral("Fehler bei der Neuanlage der Mandanten-Datenbank!") + u'\r' + u'\r' +
                QStringLiteral("Nr: ") + QString::number(e.Nummer()) + u'\r' + QStringLiteral("Beschreibung: ") +
                e.Beschreibung());
    }
    // Database first, then its workspace, each with its own catch, so that a failing close does
    // not stop the cleanup. Both handles are given up before the unfinished file is deleted.
    try {
        if (db.istOffen()) db.Close();
    } catch (const vb::Fehler&) {
    }
    db = dao::Database();
    try {
        if (ws.kern()) ws.Close();
    } catch (const vb::Fehler&) {
    }
    ws = dao::Workspace();
    // A half-made file would pass for a client without its client row: it
    // goes again, so the number stays free for the next attempt.
    if (!erfolg && QFileInfo(pfad).isFile()) QFile::remove(pfad);
    Sanduhr(false);
    Hilfetext(QString());
}

// ---- finding and listing -------------------------------------------------------

void ErstenMandantSuchen(int16_t& nummer) {
    // The result is kept apart because nummer is still needed as the number to pass over. With
    // clients 1 and 2 and nummer = 1 the result is 2; with client 1 alone it is -1.
    int16_t ergebnis = -1;
    try {
        for (const QString& name : MandantDateienListen(AktiverMandant().Datenverzeichnis)) {
            const int n = MandantNummerAusDateiname(name);
            if (n != nummer) {
                ergebnis = static_cast<int16_t>(n);
                break;
            }
        }
    } catch (const vb::Fehler&) {
        ergebnis = -1;
    }
    nummer = ergebnis;
}

void MandantenEinlesen() {
    Hilfetext(QStringLiteral("Die vorhandenen Mandanten werden eingelesen..."));
    Sanduhr(true);
    DefekteMandanten.clear();
    // The new table already has one empty row. The first client fills it, and rows are appended
    // only from the second on, so anzahl is always the row being filled.
    Mandantenliste = MandantenTabelle();

    const QString ordner = PfadNormalisieren(AktiverMandant().Datenverzeichnis);
    // An own session: the files are opened read-only beside whatever the
    // active client's workspace holds, even inside its transaction.
    dao::Workspace ws;
    try {
        ws = dao::DBEngine::CreateWorkspace();
    } catch (const vb::Fehler&) {
    }
    int anzahl = 0;
    for (const QString& name : MandantDateienListen(ordner)) {
        const int nummer = MandantNummerAusDateiname(name);
        dao::Database db;
        try {
            db = ws.OpenDatabase(ordner + name, false, true);
        } catch (const vb::Fehler& e) {
            // Only error 3049 marks a file as damaged. A file that fails to open for another
            // reason, such as a lock, is left out of both the list and DefekteMandanten.
            if (e.Nummer() == 3049) {
                if (!DefekteMandanten.isEmpty()) DefekteMandanten += QStringLiteral(", ");
                DefekteMandanten += QString::number(nummer);
            }
            continue;
        }
        try {
            dao::Recordset rs = db.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable);
            // Counted only once the Mandant table is open, so a file without that table takes no
            // row. From here on the client stays listed with the defaults below, even if reading
            // its values fails.
            ++anzahl;
            if (anzahl > 1) Mandantenliste.ZeileAnfuegen();
            Mandantenliste.WertSetzen(anzahl, MandantenTabelle::spNummer, vb::Variant(static_cast<int32_t>(nummer)));
            Mandantenliste.WertSetzen(anzahl, MandantenTabelle::spSuchname, vb::Variant(QString()));
            Mandantenliste.WertSetzen(anzahl, MandantenTabelle::spBuchungsjahr, vb::Variant(int16_t(0)));
            Mandantenliste.WertSetzen(anzahl, MandantenTabelle::spHauptwaehrung, vb::Variant(QString()));
            // Each value on its own: an empty client row leaves the defaults.
            auto lesen = [&](const char* feld) -> vb::Variant {
                try {
                    return rs.Wert(QString::fromUtf8(feld));
                } catch (const vb::Fehler&) {
                    return vb::Variant::Null();
                }
            };
            const vb::Variant such = lesen("Suchname");
            const vb::Variant jahr = lesen("Buchungsjahr");
            const vb::Variant waehrung = lesen("Hauptwährung");
            if (!such.istNull()) Mandantenliste.WertSetzen(anzahl, MandantenTabelle::spSuchname, vb::Variant(textVon(such)));
            if (!jahr.istNull()) {
                // A year that does not fit a 16-bit integer or is not a number leaves the default
                // 0.
                try {
                    Mandantenliste.WertSetzen(anzahl, MandantenTabelle::spBuchungsjahr, vb::Variant(vb::CInt(jahr)));
                } catch (const vb::Fehler&) {
                }
            }
            if (!waehrung.istNull())
                Mandantenliste.WertSetzen(anzahl, MandantenTabelle::spHauptwaehrung, vb::Variant(textVon(waehrung)));
            rs.Close();
        } catch (const vb::Fehler&) {
        }
        // Outside the reading block, so the file is closed after a read error too, before the next
        // one is opened.
        try {
            db.Close();
        } catch (const vb::Fehler&) {
        }
    }
    try {
        if (ws.kern()) ws.Close();
    } catch (const vb::Fehler&) {
    }
    Hilfetext(QString());
    Sanduhr(false);
    MandantenlisteVeraltet = false;
}

void MandantenlisteEintragen(int32_t nummer, const QString& suchname, int16_t jahr, const QString& hauptwaehrung) {
    // A list already marked for a new read is not worth patching.
    if (MandantenlisteVeraltet) return;
    const int zeile = Mandantenliste.Suchen(1, MandantenTabelle::spNummer, vb::Variant(nummer));
    if (zeile <= 0) {
        // A client without a row means the folder holds more than the list knows; a full read is
        // requested instead of adding a partial row.
        MandantenlisteVeraltet = true;
        return;
    }
    if (!suchname.isEmpty()) Mandantenliste.WertSetzen(zeile, MandantenTabelle::spSuchname, vb::Variant(suchname));
    if (jahr > 0) Mandantenliste.WertSetzen(zeile, MandantenTabelle::spBuchungsjahr, vb::Variant(jahr));
    if (!hauptwaehrung.isEmpty())
        Mandantenliste.WertSetzen(zeile, MandantenTabelle::spHauptwaehrung, vb::Variant(hauptwaehrung));
}

QString MandantSuchnameLesen(const QString& pfad) {
    QString name;
    // Read-only in a session of its own, beside the active client's workspace.
    vb::FehlerUebergehen([&] {
        dao::Workspace ws = dao::DBEngine::CreateWorkspace();
        vb::FehlerUebergehen([&] {
            dao::Database db = ws.OpenDatabase(pfad, false, true);
            vb::FehlerUebergehen([&] {
                dao::Recordset rs = db.OpenRecordset(QStringLiteral("Mandant"), dao::dbOpenTable);
                if (!rs.Eof()) name = textVon(rs.Wert(QStringLiteral("Suchname"))).trimmed();
                rs.Close();
            });
            db.Close();
        });
        ws.Close();
    });
    return name;
}

// ---- several stations -----------------------------------------------------------

QString AndereStationen(const QString& pfad) {
    QStringList namen;
    const QString eigene = dao::mehrplatz::EigeneStation().id;
    for (const dao::mehrplatz::Stationsdaten& st : dao::mehrplatz::LebendeStationen(PfadNormalisieren(pfad))) {
        if (st.id == eigene) continue;
        namen << (st.benutzer.isEmpty() ? st.rechner : st.rechner + QStringLiteral(" (") + st.benutzer + u')');
    }
    // Two programs of one user on the same computer have different ids but give the same text; it
    // is named once.
    namen.removeDuplicates();
    return namen.join(QStringLiteral(", "));
}

QString StationenBeschreibung(const QString& pfad, const QString& stationen) {
    return QStringLiteral("Die Datenbank ") + pfad + QStringLiteral(" ist noch auf folgendem Arbeitsplatz geöffnet: ") +
           (stationen.isEmpty() ? QStringLiteral("unbekannt") : stationen);
}

// Asks twice who has the file open: the station list gives names for the message, while the
// exclusive registration decides, since a station could open the file between the two. nummer and
// beschreibung are set only when false is returned.
bool MandantDateiEntfernen(const QString& pfad, long& nummer, QString& beschreibung) {
    const QString datei = VorhandeneDatei(pfad);
    const QString andere = AndereStationen(datei);
    if (!andere.isEmpty()) {
        nummer = 3045;
        beschreibung = StationenBeschreibung(datei, andere);
        return false;
    }
    std::unique_ptr<dao::mehrplatz::Anmeldung> anmeldung;
    try {
        anmeldung = dao::mehrplatz::Anmeldung::Anmelden(datei, dao::mehrplatz::Zugriff::Exklusiv);
    } catch (const vb::Fehler& e) {
        nummer = e.Nummer();
        // For these two numbers the stations are looked up again, because whoever blocks the
        // registration may have come after the first check.
        beschreibung = e.Nummer() == 3045 || e.Nummer() == 3356 ? StationenBeschreibung(datei, AndereStationen(datei))
                                                                : e.Beschreibung();
        return false;
    }
    // Read now, because the registration object is gone by the time the path is needed.
    const QString sperrdatei = anmeldung->Sperrdatei();
    if (::remove(QFile::encodeName(datei).constData()) != 0) {
        nummer = 3043;
        beschreibung = QStringLiteral("Die Datei ") + datei + QStringLiteral(" konnte nicht gelöscht werden: ") +
                       QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Still under the exclusive registration, so no station can be using the journal that belongs
    // to the deleted file.
    QFile::remove(datei + QStringLiteral("-journal"));
    // Given up before the openers are counted, so the lock file is removed only when nobody else
    // is registered.
    anmeldung.reset();
    // A lock file left by a station that crashed long ago goes as well.
    if (QFileInfo::exists(sperrdatei) && dao::mehrplatz::Oeffner(datei) == 0) QFile::remove(sperrdatei);
    return true;
}
