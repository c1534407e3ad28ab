/*
 * Turns the counts and reasons a reading gathered into one line of text, and keeps the per-row
 * facts in step with the booking table. The table and the vector Zeilen are parallel: the fact at
 * index 0 belongs to the table's lowest row, so rows have to leave both together. Dropped rows are
 * noted one by one while reading, and the text is put together only when asked for.
 */
#include "import/KontoauszugZustand.h"

#include <QStringList>
#include <algorithm>

const std::array<Kontoauszugformat, 14> Kontoauszugformate{{
    {"Sparkassen (CSV-Format)", "*.CSV"},
    {"Postbank (TXT-Format)", "*.TXT"},
    {"Starmoney (CSV-Format)", "*.CSV"},
    {"Profi Cash (CSV-Format)", "*.CSV"},
    {"T-Online Banking (CSV-Format)", "*.CSV"},
    {"Ostsächsische Sparkasse (CSV)", "*.CSV"},
    {"SWIFT MT-940 (TXT/STA)", "*.TXT;*.STA"},
    {"Postbank (CSV-Format ab Juli 2016)", "*.CSV"},
    {"Netbank (CSV-Format)", "*.CSV"},
    {"comdirect (CSV-Format)", "*.CSV"},
    {"ING-DiBa (CSV-Format)", "*.CSV"},
    {"Fidor Bank (CSV-Format)", "*.CSV"},
    {"DKB Bank (CSV-Format)", "*.CSV"},
    {"Volks-/Raiffeisenbank (CSV-Format)", "*.CSV"},
}};

// One instance for the whole program, built on the first call; hooks set through the reference
// stay set for later callers.
Kontoauszugdienste& KontoauszugdiensteAktuell() {
    static Kontoauszugdienste d;
    return d;
}

QString Lesebericht::Zeile() const {
    QStringList teile;
    if (gelesen > 0 || fehlerhaft > 0 || verworfen > 0) {
        QString t = QStringLiteral("%1 Zeilen gelesen").arg(gelesen);
        if (fehlerhaft > 0) t += QStringLiteral(", %1 fehlerhaft").arg(fehlerhaft);
        if (verworfen > 0) {
            t += QStringLiteral(", %1 verworfen").arg(verworfen);
            QStringList nummern;
            for (long n : verworfenZeilen) nummern << QString::number(n);
            // The count covers all dropped rows but the list holds at most five, so 7 dropped rows
            // show five numbers and "…".
            if (verworfen > long(verworfenZeilen.size())) nummern << QStringLiteral("…");
            if (!nummern.isEmpty())
                t += QStringLiteral(" (%1%2 %3)")
                         .arg(verworfenGrund.isEmpty() ? QString() : verworfenGrund + QStringLiteral(": "),
                              nummern.size() > 1 ? QStringLiteral("Zeilen") : QStringLiteral("Zeile"), nummern.join(QStringLiteral(", ")));
        }
        teile << t;
    }
    if (kopfNichtErkannt)
        teile << QStringLiteral("Kopfzeile nicht erkannt") + (kopfgrund.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(kopfgrund));
    for (const QString& s : salden) teile << s;
    // Before the look-up importiert is -1 and nothing is said; 3 of 3 rows gives "alle", 3 of 10
    // gives the number.
    if (importiert > 0 && importiert >= zeilen)
        teile << QStringLiteral("alle Buchungszeilen wurden bereits importiert");
    else if (importiert > 0)
        teile << QStringLiteral("%1 Buchungszeilen wurden bereits importiert").arg(importiert);
    if (vorzeitig) {
        QString t = endgrund.isEmpty() ? QStringLiteral("Einlesen vorzeitig beendet") : endgrund;
        // A reason that already names the line, as the MT940 reader's does, is not given it twice.
        if (endzeile > 0 && !t.contains(QString::number(endzeile))) t += QStringLiteral(" (Zeile %1)").arg(endzeile);
        teile << t;
    }
    return teile.join(QStringLiteral("; "));
}

void Lesebericht::Verwerfen(long dateizeile, const QString& grund) {
    ++verworfen;
    // The first reason stands until a different one comes; from then on the general wording stays.
    if (verworfenGrund.isEmpty()) verworfenGrund = grund;
    else if (verworfenGrund != grund) verworfenGrund = QStringLiteral("ohne Datum oder Betrag");
    // the first few are enough to find them in the file
    if (verworfenZeilen.size() < 5 && dateizeile > 0) verworfenZeilen.push_back(dateizeile);
}

void KontoauszugZustand::TabelleLeeren(long spalten) {
    Importtabelle.ReDim(1, 0, 0, std::max<long>(spalten, ErsteAuszugsspalte) - 1);
    Zeilen.clear();
    Zeilenanzahl = 0;
    Bericht.Leeren();
}

void KontoauszugZustand::ZeilenAngleichen() {
    // Resizing adds or cuts at the end only, so rows taken from the middle must go through
    // ZeilenEntfernen or the facts shift to wrong rows.
    const long n = std::max<long>(0, Importtabelle.Count(1));
    Zeilen.resize(size_t(n));
}

const Zeilenangaben* KontoauszugZustand::Angaben(long zeile) const {
    const long i = zeile - Importtabelle.LowerBound(1);
    // The pointer goes into the vector and is invalid once Zeilen is resized or erased from.
    return i >= 0 && i < long(Zeilen.size()) ? &Zeilen[size_t(i)] : nullptr;
}

void KontoauszugZustand::ZeilenEntfernen(const std::set<long>& zeilen) {
    ZeilenAngleichen();
    // From the back, so the row numbers still to come stay valid; each run
    // of neighbouring rows in one go (a posting removes thousands).
    const long erste = Importtabelle.LowerBound(1), letzte = erste + Importtabelle.Count(1) - 1;
    for (auto it = zeilen.rbegin(); it != zeilen.rend();) {
        const long bis = *it;
        long von = bis;
        // For rows 3, 4, 5 and 9 this yields the run 9 to 9, then 3 to 5.
        for (++it; it != zeilen.rend() && *it == von - 1; ++it) --von;
        // A run partly outside is cut to the table; one wholly outside ends with a > b and is
        // skipped.
        const long a = std::max(von, erste), b = std::min(bis, letzte);
        if (a > b) continue;
        Importtabelle.Delete(1, a, b - a + 1);
        // The end of erase is exclusive, hence the + 1: rows 3 to 5 are indexes 2 up to, not
        // including, 5.
        Zeilen.erase(Zeilen.begin() + (a - erste), Zeilen.begin() + (b - erste + 1));
    }
}
