// A small shop's first year, stage by stage: each stage fails with its name
// and the first difference, and the later ones do not run after it.
#include "AbnahmeUmgebung.h"

TEST_F(Abnahme, ErstesGeschaeftsjahr) {
    stufe("1 Erster Start", &Abnahme::ersterStart);
    stufe("2 Stammdaten", &Abnahme::stammdaten);
    stufe("3 Buchungen", &Abnahme::buchungen);
    stufe("3b Journal", &Abnahme::journal);
    stufe("4 Monatssperre", &Abnahme::monatssperre);
    stufe("5 Rechnungen", &Abnahme::rechnungen);
    stufe("5b Offene Posten", &Abnahme::offenePosten);
    stufe("6 Kontoauszug", &Abnahme::kontoauszug);
    stufe("6b Fremddaten", &Abnahme::fremddaten);
    stufe("7 Listen", &Abnahme::listen);
    stufe("7b USt und Kassenbuch", &Abnahme::ustUndKassenbuch);
    stufe("8 Zweiter Arbeitsplatz", &Abnahme::zweiterArbeitsplatz);
    stufe("Bilder der Anleitung", &Abnahme::bilderFuerDieAnleitung);
    stufe("9 Datensicherung", &Abnahme::sicherung);
    stufe("12 Mandantenkopie, Hauptwährung und Buchungsprüfung", &Abnahme::mandantenpflege);
    stufe("13 Journalsicherung eines Monats", &Abnahme::journalsicherung);
    stufe("11 Jahreswechsel", &Abnahme::jahreswechsel);
    stufe("11 Jahresarchiv", &Abnahme::jahresarchivAnsehen);
    stufe("10 Benutzer", &Abnahme::benutzer);
}
