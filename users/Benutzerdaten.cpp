/*
 * Maps user numbers to rows of the settings table and turns their stored text into table cells and
 * back. Reading goes through EinstellungAusSatzLesen to MemowertZerlegen, and RechteAnzeigen
 * spreads the rights over a ui::TabellenArray, one row per right. For saving, the caller joins
 * Rechtetext, a semicolon and the password part and hands the result to SatzSchreiben. Reading
 * answers a failed access with a default, while writing reports it as vb::Fehler. Nothing is kept
 * between calls apart from the text lists in Funktionsliste.
 */
#include "users/Benutzerdaten.h"

#include <vector>

#include "platform/dao/Dao.h"
#include "platform/vb/Konvertierung.h"

namespace ulmarit {

namespace {

// Null and Empty both become an empty string, so callers have one kind of missing value to test.
// Text is returned unchanged; other types go through CStr, which makes the number 1 the text "1".
QString feldText(const vb::Variant& v) {
    if (v.istNull() || v.istEmpty()) return {};
    return v.istText() ? v.textWert() : vb::CStr(v);
}

// An entry's position is also the position in a user's rights string: entry 0 labels right 1.
// Inserting or reordering entries would shift the labels against the rights already stored.
QStringList liste34() {
    static const char* const texte[] = {
        "Buchen / Bearbeiten", "Buchen / Tabelle", "Buchen / Dauerbuchungen", "Buchen / Hochzählautomatik",
        "Buchen / Import / Taldrin/Morbek", "Buchen / Import / Sindra", "Buchen / Import / Fremddaten",
        "Buchen / Import / Kontoauszug", "Buchen / Buchungsjahr einstellen", "Buchen / Buchungsprüfung",
        "Auswerten / Kassenbuch", "Auswerten / Kontoblatt", "Auswerten / Journal", "Auswerten / Sammelbeleg",
        "Auswerten / Summen- und Saldenliste", "Auswerten / Budget", "Auswerten / Prognose",
        "Auswerten / Kontenplan", "Auswerten / Vorlagenliste", "Auswerten / Grafische Gesamtübersicht",
        "Stammdaten / Konten", "Stammdaten / Konten-Budget", "Stammdaten / Vorlagen", "Stammdaten / Kostenstellen",
        "Stammdaten / Umsatzsteuerkürzel", "Stammdaten / Mandanten Allgemeine Angaben",
        "Stammdaten / Mandanten-Wechsel", "Stammdaten / Neuen Mandanten anlegen", "Stammdaten / Mandanten löschen",
        "Stammdaten / Buchungsjahr löschen", "Stammdaten / Beispielmandant anlegen", "Stammdaten / Archivierung",
        "Stammdaten / Reparatur", "Optionen / Allgemeines", "Optionen / Währungsangaben",
        "Optionen / Variable Datenstrukturen", "Optionen / Datenlaufwerk", "Optionen / Datensicherung",
        "Optionen / Datenrücksicherung", "Optionen / Journal sichern", "Optionen / Journal rücksichern",
        "Optionen / Reduziertes Menüsystem", "Optionen / Menüsystem anpassen", "Optionen / Update im Web suchen",
        "Buchen / Neu", "Buchen / Ändern", "Buchen / Löschen", "Buchen / Optionen", "Konten / Neu",
        "Konten / Ändern", "Konten / Löschen", "Konten / Drucken", "Konten / Listen", "Vorlagen / Neu",
        "Vorlagen / Ändern", "Vorlagen / Löschen", "Vorlagen / Vorlagen-Nr tauschen", "Vorlagen / Drucken",
        "Vorlagen / Listen", "Kostenstellen / Neu", "Kostenstellen / Ändern", "Kostenstellen / Löschen",
        "Kostenstellen / Listen", "Umsatzsteuerkürzel / Neu", "Umsatzsteuerkürzel / Ändern",
        "Umsatzsteuerkürzel / Löschen", "Umsatzsteuerkürzel / Listen", "Mandant / Ändern", "Allgemein / Export",
        "Allgemein / Beleg-Nr tauschen", "Allgemein / Belegdruck", "Rodezuz / Rechnungen bearbeiten",
        "Rodezuz / Kassenbericht", "Rodezuz / Rechnungsliste", "Rodezuz / Kunden bearbeiten",
        "Rodezuz / Kundenliste", "Rodezuz / Artikel bearbeiten", "Rodezuz / Artikelliste",
        "Rodezuz / Umsatzzahlen zurücksetzen", "Rechnung / Neu", "Rechnung / Ändern", "Rechnung / Löschen",
        "Rechnung / Optionen", "Rechnung / Drucken", "Rechnung / Kunden", "Kunden / Neu", "Kunden / Ändern",
        "Kunden / Löschen", "Kunden / Drucken", "Kunden / Listen", "Kunden / Historie", "Kunden / Rechnung",
        "Kunden / Email", "Artikel / Neu", "Artikel / Ändern", "Artikel / Löschen", "Artikel / Drucken",
        "Artikel / Listen", "Artikel / Historie",
    };
    QStringList l;
    for (const char* t : texte) l << QString::fromUtf8(t);
    return l;
}

// The other products' lists are never shown by this program: their rows
// carry the group word and a running number only.
QStringList gruppenliste(const std::vector<std::pair<const char*, int>>& gruppen) {
    // The number runs on across the groups because it is taken from the length of the whole list:
    // after 14 rows of "Buchen" the next group starts with "Auswerten / Funktion 15". A group word
    // that occurs twice therefore still gives distinct rows.
    QStringList l;
    for (const auto& [wort, anzahl] : gruppen)
        for (int i = 0; i < anzahl; ++i)
            l << QString::fromUtf8(wort) + QStringLiteral(" / Funktion ") + QString::number(l.size() + 1);
    return l;
}

}  // namespace

QString BenutzerSchluessel(int n) {
    return QStringLiteral("FormZustandA") + QStringLiteral("%1").arg(n, 2, 10, QChar(u'0'));
}

QString Standardname(int n) {
    if (n == 0) return QStringLiteral("Administrator");
    if (n == 1) return QStringLiteral("Gast");
    return QStringLiteral("Benutzer ") + QString::number(n - 1);
}

// The lists are static and are all built on the first call, whichever nr it asks for. The returned
// reference stays valid while the program runs, and an unknown nr gets the shared empty list
// instead of an error.
const QStringList& Funktionsliste(int nr) {
    static const QStringList leer;
    static const QStringList eigene = liste34();
    static const QStringList morbek = gruppenliste({{"Buchen", 14},
                                                    {"Auswerten", 20},
                                                    {"Stammdaten", 15},
                                                    {"Optionen", 11},
                                                    {"Buchen", 4},
                                                    {"Konten", 5},
                                                    {"Vorlagen", 6},
                                                    {"Anlagen", 5},
                                                    {"Kostenstellen", 4},
                                                    {"Gliederung", 7},
                                                    {"Umsatzsteuerkürzel", 4},
                                                    {"Mandant", 2},
                                                    {"Stapelbearbeitung", 2},
                                                    {"Auswertungen", 2},
                                                    {"Umsatzsteuervoranmeldung", 1},
                                                    {"BWA", 1},
                                                    {"Budgetwerte", 1},
                                                    {"Allgemein", 2},
                                                    {"OP", 30}});
    static const QStringList sindra = gruppenliste({{"Datei", 11},
                                                    {"Stammdaten", 15},
                                                    {"Vorgang", 8},
                                                    {"Kundenmaske", 6},
                                                    {"Artikelmaske", 3},
                                                    {"Textbausteinmaske", 3},
                                                    {"Vorgangsmaske", 8},
                                                    {"Kundenliste", 1},
                                                    {"Rechnungsbuch", 3},
                                                    {"Artikel-Zugang", 5},
                                                    {"Serienbriefe", 2},
                                                    {"Mahnwesen", 3},
                                                    {"Allgemein", 2},
                                                    {"Vorgang", 1},
                                                    {"?", 3},
                                                    {"Datei", 2}});
    switch (nr) {
    case 1: return morbek;
    case 2: return sindra;
    case 3:
    case 4: return eigene;
    default: return leer;
    }
}

// A null pointer, a closed recordset, a missing row, an empty field and a vb::Fehler on the way
// all end in an empty wert and so in vorgabe. The result does not tell these cases apart.
QString EinstellungAusSatzLesen(dao::Recordset* rs, const QString& schluessel, const QString& vorgabe, bool memo) {
    QString wert;
    if (rs && rs->istOffen()) {
        try {
            rs->Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(schluessel)});
            if (!rs->NoMatch())
                wert = feldText(rs->Wert(memo ? QStringLiteral("Memowert") : QStringLiteral("Wert")));
        } catch (const vb::Fehler&) {
            wert.clear();
        }
    }
    return wert.isEmpty() ? vorgabe : wert;
}

void SatzSchreiben(dao::Recordset& rs, const QString& schluessel, const QString& wert, const QString& memowert) {
    if (!rs.istOffen()) throw vb::Fehler(91, vb::FehlerText(91));
    try {
        rs.Seek(QStringLiteral("="), std::vector<vb::Variant>{vb::Variant(schluessel)});
        if (rs.NoMatch()) {
            rs.AddNew();
            rs.SetzeWert(QStringLiteral("Einstellung"), vb::Variant(schluessel));
        } else {
            rs.Edit();
        }
        rs.SetzeWert(QStringLiteral("Wert"), vb::Variant(wert));
        rs.SetzeWert(QStringLiteral("Memowert"), vb::Variant(memowert));
        rs.Update();
    } catch (const vb::Fehler&) {
        // A failure between AddNew or Edit and Update leaves the edit open, so it is cancelled
        // here. An error from the cancelling itself is swallowed, so that the plain throw below
        // passes on the first error.
        try {
            if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        throw;
    }
}

Memoteile MemowertZerlegen(const QString& memowert) {
    Memoteile t;
    // Only the first semicolon separates: "110;ab;c" gives the rights "110" and the password part
    // "ab;c". Without a semicolon the whole text counts as rights and the password part stays
    // empty.
    const qsizetype trenner = memowert.indexOf(u';');
    t.rechte = trenner < 0 ? memowert : memowert.left(trenner);
    if (trenner >= 0) t.passwort = memowert.mid(trenner + 1);
    return t;
}

QString RechteAnzeigen(dao::Recordset* rs, int n, int anzahl, int nr, ui::TabellenArray& tabelle, bool mitTexten) {
    const QChar fuell = n == 0 ? u'1' : u'0';
    const int zeilen = std::max(0, anzahl);
    tabelle.ReDim(1, zeilen, 0, 1);
    const Memoteile t = MemowertZerlegen(EinstellungAusSatzLesen(rs, BenutzerSchluessel(n), QString(), true));
    // The administrator holds every right, whatever an older record says.
    QString rechte = n == 0 ? QString() : t.rechte;
    // A short record is filled up to the row count so that at() below stays in range. With five
    // rows, a stored "110" becomes "11000" for user 3, while user 0 starts from an empty text and
    // gets "11111". Characters beyond the row count are not shown.
    if (rechte.size() < zeilen) rechte += QString(zeilen - rechte.size(), fuell);
    const QStringList& texte = Funktionsliste(nr);
    for (int p = 1; p <= zeilen; ++p) {
        if (mitTexten && p - 1 < texte.size()) tabelle.SetValue(p, 0, vb::Variant(texte[p - 1]));
        const QChar c = rechte.at(p - 1);
        // isDigit() also accepts digits of other scripts, so the limit of 128 narrows it to 0 to 9
        // before the subtraction. A character such as "x" gives 0.
        tabelle.SetValue(p, 1, vb::Variant(int16_t(c.isDigit() && c.unicode() < 128 ? c.unicode() - u'0' : 0)));
    }
    return t.passwort;
}

QString Rechtetext(int n, int anzahl, const ui::TabellenArray& tabelle) {
    const int zeilen = std::max(0, anzahl);
    if (n == 0) return QString(zeilen, u'1');
    QString text;
    text.reserve(zeilen);
    // Cells may hold a number from RechteAnzeigen or a text entered in the grid, and feldText
    // brings both to text. Three rows holding 1, "0" and 12 give "100", since 12 has two
    // characters. One character per row is what ties a position to its right.
    for (int p = 1; p <= zeilen; ++p) {
        const vb::Variant v = tabelle.Value(p, 1);
        QString z = feldText(v);
        // One character per right: an unreadable cell counts as not allowed.
        text += z.size() == 1 ? z.at(0) : QChar(u'0');
    }
    return text;
}

// This reads the record afresh, so it reflects what was last stored and not what a caller still
// holds.
QString BenutzerPasswortLesen(dao::Recordset* rs, int n) {
    return MemowertZerlegen(EinstellungAusSatzLesen(rs, BenutzerSchluessel(n), QString(), true)).passwort;
}

}  // namespace ulmarit
