#include "dialogs/Sicherungsliste.h"

#include <QHash>

#include "dialogs/Module1.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/zip/Zip.h"

namespace corvexa {

Produktschluessel ProduktschluesselVon(const QString& iniAnwendung) {
    struct Zeile {
        const char* schluessel;
        const char* maske;
        bool nummern;
    };
    // The table's order decides, not the order in the name.
    static const Zeile tabelle[] = {
        {"MORBEK", "MRBK", true}, {"TALDRIN", "TLDN", true}, {"BRINDEL", "BRNL", true},
        {"QUENLOR", "QNLX", true}, {"SINDRA", "", false},    {"DORVANE", "", false},
        {"KELVASH", "", false},   {"FASKOR", "", false},
    };
    for (const Zeile& z : tabelle)
        if (iniAnwendung.contains(QString::fromUtf8(z.schluessel), Qt::CaseInsensitive))
            return {QString::fromUtf8(z.maske), z.nummern};
    return {};
}

bool AnfuegeOptionLesen(const QString& iniDatei, const QString& abschnitt) {
    const QString wert = IniDateiLesen(abschnitt, QStringLiteral("SicherungmitAnfügeOption"), QString(), iniDatei);
    return vb::alsBool(vb::Variant(wert.trimmed())).value_or(false);
}

QString Versionsschluessel(const QString& dateiname) { return OhneKopiemarke(dateiname).toUpper(); }

namespace {

bool wahr(const vb::Variant* v) { return v && vb::alsBool(*v).value_or(false); }

double zahl(const vb::Variant* v) {
    if (!v || v->istEmpty() || v->istNull()) return 0;
    try {
        return vb::CDbl(*v);
    } catch (...) {
        return 0;
    }
}

const QString& text(const vb::Variant* v) {
    static const QString leer;
    return v && v->istText() ? v->textWert() : leer;
}

// The number of a stored copy ("TLDN001_(Kopie_3).MDB" is 3), 0 for the plain name.
int kopienummer(const QString& eintrag) {
    const qsizetype marke = eintrag.indexOf(QLatin1String("_(Kopie_"), 0, Qt::CaseInsensitive);
    if (marke < 0) return 0;
    const qsizetype von = marke + 8, bis = eintrag.indexOf(u')', von);
    return bis > von ? eintrag.mid(von, bis - von).toInt() : 0;
}

}  // namespace

void Sicherungsliste::Leeren() {
    Liste.ReDim(0, -1, 0, 6);
    Zeilen = 0;
    Bytes = 0;
    Kopien = false;
    GewaehlteDateien = 0;
    GewaehlteBytes = 0;
    Speicherorte.clear();
}

void Sicherungsliste::EintragAnfuegen(const Mustertabelle& muster, const QString& name, int64_t groesse,
                                      const QDateTime& zeit) {
    QDateTime minute = zeit;
    if (minute.isValid()) minute.setTime(QTime(zeit.time().hour(), zeit.time().minute()));
    std::vector<vb::Variant> zeile(7);
    zeile[spDatei] = vb::Variant(name);
    if (minute.isValid()) zeile[spStand] = vb::Variant::Datum(vb::ausQDateTime(minute));
    zeile[spGroesse] = vb::Variant(double(groesse));
    // A name with a folder part, ".." or control characters would become a
    // path outside the folders: it is listed, never restored.
    const int i = ziparchiv::EintragNameSicher(name) ? muster.Einordnen(name) : -1;
    if (i >= 0) {
        zeile[spArt] = vb::Variant(muster.Art(i));
        zeile[spOrt] = vb::Variant(muster.Muster(i).Verzeichnis);
        zeile[spMuster] = vb::Variant(int32_t(i));
    }
    Liste.ZeilenAnfuegen(std::move(zeile));
}

void Sicherungsliste::Abschliessen(bool sichern) {
    const long n = Liste.Count(1);
    if (n > 1) {
        // Stable sorts: by name first, then by pattern number.
        Liste.QuickSort(0, n - 1, spDatei, ui::XORDER_ASCEND, ui::XTYPE_STRINGCASELESS);
        Liste.QuickSort(0, n - 1, spMuster, ui::XORDER_ASCEND, ui::XTYPE_NUMBER);
    }
    Zeilen = n;
    Bytes = 0;
    Kopien = false;
    for (long r = 0; r < n; ++r) {
        Bytes += zahl(Liste.Zelle(r, spGroesse));
        if (!sichern && text(Liste.Zelle(r, spDatei)).contains(QLatin1String("_(Kopie_"), Qt::CaseInsensitive))
            Kopien = true;
    }
}

bool Sicherungsliste::Waehlbar(long zeile) const { return !text(Liste.Zelle(zeile, spOrt)).isEmpty(); }

bool Sicherungsliste::Gewaehlt(long zeile) const { return wahr(Liste.Zelle(zeile, spAktion)); }

bool Sicherungsliste::regelTrifft(long zeile, int art, const QString& hauptDateiname) const {
    if (!Waehlbar(zeile)) return false;
    const vb::Variant* m = Liste.Zelle(zeile, spMuster);
    const double nr = zahl(m);
    switch (art) {
    case VorbelegungAlle: return true;
    case VorbelegungAktuellerMandant:
        return text(Liste.Zelle(zeile, spDatei)).compare(hauptDateiname, Qt::CaseInsensitive) == 0;
    case VorbelegungAlleMandanten: return nr == 1;
    case VorbelegungZusatzdaten: return nr >= 2;
    default: return false;
    }
}

void Sicherungsliste::Vorauswahl(int art, bool nurGeaendert, bool sichern, const QString& hauptDateiname) {
    const long n = Liste.Count(1);
    if (sichern || !Kopien) {
        for (long r = 0; r < n; ++r) {
            bool an = regelTrifft(r, art, hauptDateiname);
            if (sichern && nurGeaendert) an = wahr(Liste.Zelle(r, spStand));
            Liste.SetValue(r, spAktion, vb::Variant(an));
        }
    } else {
        // Each group of versions (one file and its stored copies, within one
        // pattern) ends with only its newest selected: the first row the rule
        // takes leads, a strictly later date replaces it. Groups are found by
        // the name without its marker, so TLDN1000.MDB is no version of
        // TLDN100.MDB and a group need not stand in one run of rows.
        struct Gruppe {
            long beste = -1;
            double datum = 0;
            int kopie = 0;
        };
        QHash<QString, Gruppe> gruppen;
        gruppen.reserve(n);
        for (long r = 0; r < n; ++r) {
            Liste.SetValue(r, spAktion, vb::Variant(false));
            if (!Waehlbar(r)) continue;
            const QString schluessel =
                QString::number(zahl(Liste.Zelle(r, spMuster))) + u'|' + Versionsschluessel(text(Liste.Zelle(r, spDatei)));
            Gruppe& g = gruppen[schluessel];
            const double datum = zahl(Liste.Zelle(r, spStand));
            const int kopie = kopienummer(text(Liste.Zelle(r, spDatei)));
            if (g.beste < 0) {
                if (!regelTrifft(r, art, hauptDateiname)) continue;
                g.beste = r;
                g.datum = datum;
                g.kopie = kopie;
                Liste.SetValue(r, spAktion, vb::Variant(true));
            } else if (datum > g.datum || (datum == g.datum && kopie > g.kopie)) {
                // The archive dates go by the minute: of two backups in one
                // minute the copy added later, the higher number, is newer.
                Liste.SetValue(g.beste, spAktion, vb::Variant(false));
                Liste.SetValue(r, spAktion, vb::Variant(true));
                g.beste = r;
                g.datum = datum;
                g.kopie = kopie;
            }
        }
    }
    Zaehlen();
}

void Sicherungsliste::Zaehlen() {
    GewaehlteDateien = 0;
    GewaehlteBytes = 0;
    const long n = Liste.Count(1);
    for (long r = 0; r < n; ++r) {
        if (!Gewaehlt(r)) continue;
        ++GewaehlteDateien;
        GewaehlteBytes += zahl(Liste.Zelle(r, spGroesse));
    }
}

void Sicherungsliste::SpeicherorteSammeln() {
    Speicherorte.clear();
    if (GewaehlteDateien <= 0) return;
    const long n = Liste.Count(1);
    for (long r = 0; r < n; ++r) {
        if (!Gewaehlt(r)) continue;
        const QString ort = text(Liste.Zelle(r, spOrt)).toUpper();
        if (!Speicherorte.contains(ort)) Speicherorte.append(ort);
    }
}

void Sicherungsliste::AndereVersionenAbwaehlen(long zeile) {
    if (!Gewaehlt(zeile)) return;
    const QString schluessel = Versionsschluessel(text(Liste.Zelle(zeile, spDatei)));
    const double muster = zahl(Liste.Zelle(zeile, spMuster));
    const long n = Liste.Count(1);
    for (long r = 0; r < n; ++r) {
        if (r == zeile || !Gewaehlt(r) || zahl(Liste.Zelle(r, spMuster)) != muster) continue;
        if (Versionsschluessel(text(Liste.Zelle(r, spDatei))) == schluessel)
            Liste.SetValue(r, spAktion, vb::Variant(false));
    }
}

}  // namespace corvexa
