// The delimited and tab-separated statement layouts: one ordinary file per
// entry of the format list, the same files in other code pages and line
// ends, and each layout's own steps.

#include "Auszugsdateien.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Dosseiten.h"

using namespace auszugtest;

namespace {

std::string fallName(int format, const char* was = "") {
    return std::string("Format ") + std::to_string(format) + " " + was;
}

void MusterPruefen(const Musterdatei& m, const Lesung& l, const std::string& was) {
    EXPECT_EQ(l.zeilen, m.zeilen) << was;
    EXPECT_EQ(l.such, m.such) << was;
    EXPECT_EQ(l.z.Bericht.Zeile(), m.bericht) << was;
    for (const QString& marke : l.marken) EXPECT_EQ(marke, QString()) << was;
    EXPECT_FALSE(l.z.Bericht.abbruchVerhindertBuchen) << was;
}

}  // namespace

TEST(Kontoauszuglayouts, EineMusterdateiJeEintrag) {
    std::vector<int> gelesen;
    for (const Musterdatei& m : Musterdateien()) {
        const Lesung l = Lesen(m.inhalt, m.format);
        MusterPruefen(m, l, fallName(m.format));
        EXPECT_EQ(l.z.Importtabelle.Count(2), ErsteAuszugsspalte + m.spalten) << m.format;
        EXPECT_EQ(l.z.Auszugsspalten.size(), m.spalten) << m.format;
        gelesen.push_back(m.format);
        // Volks- und Raiffeisenbanken write the Starmoney layout.
        if (m.format == 2) {
            MusterPruefen(m, Lesen(m.inhalt, 13), fallName(13));
            gelesen.push_back(13);
        }
    }
    EXPECT_EQ(gelesen.size(), 13u);
}

TEST(Kontoauszuglayouts, SpaltenUndBetragsspalten) {
    struct Fall {
        int format;
        QStringList ersteSpalten;  // the first captions
        std::set<long> betragsspalten;
    };
    const Fall faelle[] = {
        {0, {"Auftragskonto", "Buchungstag"}, {16, 21}},  // "Lastschrift Ursprungsbetrag" and "Betrag"
        {1, {"Buchungsdatum", "Wertstellung"}, {13}},
        {2, {"Buchungstag"}, {9}},
        {3, {"KONTO", "BUDAT"}, {10}},
        {7, {"Buchungsdatum"}, {13}},  // "Saldo (€)" holds no amount word
        {8, {"Buchungstag"}, {10}},        // "Umsatz"
        {9, {"Buchungstag", "Wertstellung (Valuta)"}, {11}},
        {10, {"Buchung", "Valuta"}, {12}},
        {11, {"Datum"}, {10}},
        {12, {"Buchungstag"}, {14}},
    };
    for (const Fall& f : faelle) {
        const Musterdatei* m = nullptr;
        for (const Musterdatei& d : Musterdateien())
            if (d.format == f.format) m = &d;
        ASSERT_NE(m, nullptr);
        const Lesung l = Lesen(m->inhalt, f.format);
        EXPECT_EQ(l.z.Auszugsspalten.mid(0, f.ersteSpalten.size()), f.ersteSpalten) << f.format;
        EXPECT_EQ(l.z.Betragsspalten, f.betragsspalten) << f.format;
    }
}

TEST(Kontoauszuglayouts, KodierungenUndZeilenenden) {
    struct Variante {
        const char* was;
        QByteArray (*kodieren)(const QString&);
    };
    const Variante varianten[] = {
        {"UTF-8 mit BOM", [](const QString& t) { return QByteArray("\xEF\xBB\xBF") + t.toUtf8(); }},
        {"CP1252", [](const QString& t) { return vb::Cp1252Kodieren(t); }},
        {"CP850", [](const QString& t) { return vb::Cp850Kodieren(QString(t).remove(QChar(0x20AC))); }},
        {"CP437", [](const QString& t) { return vb::Cp437Kodieren(QString(t).remove(QChar(0x20AC)).remove(QChar(0xA4))); }},
    };
    for (const Musterdatei& m : Musterdateien()) {
        const QString text = QString::fromUtf8(m.inhalt);
        for (const Variante& v : varianten)
            MusterPruefen(m, Lesen(v.kodieren(text), m.format), fallName(m.format, v.was));
        for (const char* ende : {"\n", "\r"})
            MusterPruefen(m, Lesen(QByteArray(m.inhalt).replace("\r\n", ende), m.format),
                          fallName(m.format, ende[0] == '\n' ? "LF" : "CR"));
    }
}

TEST(Kontoauszuglayouts, EuroZeichenInDenAnderenKodierungen) {
    // ISO-8859-15 writes the euro sign as A4; read as Windows-1252 it is
    // U+00A4, which Postbank CSV and Netbank take off like the euro sign.
    const QByteArray kopf = "\"Buchungstag\";\"Wertstellung\";\"Verwendungszweck\";\"Umsatz\";\"Währung\"\r\n";
    for (const QByteArray& betrag : {QByteArray("-12,50 \xA4"), QByteArray("-12,50 \x80"), QByteArray("\xA4-12,50")}) {
        const Lesung l = Lesen(vb::Cp1252Kodieren(QString::fromUtf8(kopf)) + "\"01.02.2020\";\"01.02.2020\";\"Kauf\";\"" +
                                   betrag + "\";\"EUR\"\r\n",
                               8);
        EXPECT_EQ(l.zeilen, QStringList{"01.02.2020|Kauf||12,50"}) << betrag.toStdString();
        EXPECT_EQ(l.marken, QStringList{""});
    }
}
