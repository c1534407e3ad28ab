#pragma once

// What the foreign-data tests share: dBase III files written byte by byte
// after the public file format, text files, and a client of booking year
// 2024 with a few accounts, a screen that answers from a script.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <vector>

#include "common/Kontenreferenz.h"
#include "common/Testmandant.h"
#include "core/Mandant.h"
#include "import/Fremdimport.h"
#include "platform/dao/Dao.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"
#include "posting/KontenSql.h"
#include "posting/KontenwertePruefung.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace fremdtest {

struct DbaseFeld {
    std::string name;
    char typ;
    int laenge;
    int nachkomma = 0;
};

struct DbaseAufbau {
    std::vector<DbaseFeld> felder;
    // Each value as it stands in the record (padded here).
    std::vector<std::vector<QByteArray>> saetze;
    std::vector<bool> geloescht;
    uint8_t version = 0x03;
    uint8_t sprache = 0;
    std::optional<uint32_t> anzahl;  // the header's count, when it should lie
};

inline void le16(QByteArray& b, int pos, uint16_t v) {
    b[pos] = char(v & 0xff);
    b[pos + 1] = char(v >> 8);
}
inline void le32(QByteArray& b, int pos, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[pos + i] = char((v >> (8 * i)) & 0xff);
}

inline QByteArray DbaseBauen(const DbaseAufbau& a) {
    const int kopf = 32 + 32 * int(a.felder.size()) + 1;
    int satz = 1;
    for (const DbaseFeld& f : a.felder) satz += f.laenge;
    QByteArray b(kopf, '\0');
    b[0] = char(a.version);
    b[1] = char(124);
    b[2] = 1;
    b[3] = 1;
    le32(b, 4, a.anzahl.value_or(uint32_t(a.saetze.size())));
    le16(b, 8, uint16_t(kopf));
    le16(b, 10, uint16_t(satz));
    b[29] = char(a.sprache);
    for (size_t i = 0; i < a.felder.size(); ++i) {
        const int p = 32 + 32 * int(i);
        const DbaseFeld& f = a.felder[i];
        for (size_t c = 0; c < f.name.size() && c < 10; ++c) b[p + int(c)] = f.name[c];
        b[p + 11] = f.typ;
        b[p + 16] = char(f.laenge);
        b[p + 17] = char(f.nachkomma);
    }
    b[kopf - 1] = 0x0D;
    for (size_t r = 0; r < a.saetze.size(); ++r) {
        b += (r < a.geloescht.size() && a.geloescht[r]) ? '*' : ' ';
        for (size_t i = 0; i < a.felder.size(); ++i) {
            const DbaseFeld& f = a.felder[i];
            QByteArray w = i < a.saetze[r].size() ? a.saetze[r][i] : QByteArray();
            w = w.left(f.laenge);
            const QByteArray fuell(f.laenge - w.size(), ' ');
            // Numbers and memo block numbers stand right, the rest left.
            b += (f.typ == 'N' || f.typ == 'F' || f.typ == 'M') ? fuell + w : w + fuell;
        }
    }
    b += char(0x1A);
    return b;
}

// A .DBT with the memos in blocks 1, 2, ...; gives each memo's block number.
inline QByteArray DbtBauen(const std::vector<QByteArray>& memos, std::vector<int>& bloecke) {
    QByteArray b(512, '\0');
    int block = 1;
    for (const QByteArray& m : memos) {
        bloecke.push_back(block);
        QByteArray inhalt = m + "\x1A\x1A";
        const int n = int((inhalt.size() + 511) / 512);
        inhalt.resize(n * 512, '\0');
        b += inhalt;
        block += n;
    }
    le32(b, 0, uint32_t(block));
    return b;
}

inline void schreiben(const QString& pfad, const QByteArray& inhalt) {
    QFile f(pfad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(inhalt);
}

// Lines ended by CR LF, as UTF-8.
inline QByteArray zeilen(const QStringList& l) {
    return (l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

inline QString text(const vb::Variant& v) { return v.istNull() || v.istEmpty() ? QString() : vb::CStr(v); }

}  // namespace fremdtest

// A client with accounts and the target tables; runs the import directly.
class FremdimportTest : public ::testing::Test, protected Testmandant {
protected:
    QTemporaryDir quellen;

    void SetUp() override {
        ASSERT_TRUE(einrichten());
        for (const char* k : {"'1000', 'Kasse', 'B'", "'1200', 'Bank', 'B'", "'4400', 'Erlöse', 'E'",
                              "'4900', 'Kosten', 'A'", "'1576', 'Vorsteuer', 'V'", "'1776', 'Umsatzsteuer', 'M'"})
            sql(QStringLiteral("INSERT INTO Konten (KontoNr, Bezeichnung, Kontoart) VALUES (%1)").arg(QString::fromUtf8(k)));
    }
    void TearDown() override {
        Textquelle::Lesehaken = nullptr;
        abbauen();
    }

    QString datei(const QString& name, const QByteArray& inhalt) {
        const QString p = quellen.filePath(name);
        fremdtest::schreiben(p, inhalt);
        return p;
    }

    // A text import with the given lines, separator ";" and names in line 1.
    Fremdimportauftrag textAuftrag(const QString& pfad, const QString& ziel, const QStringList& zuweisungen) {
        Fremdimportauftrag a;
        a.art = Quellart::Text;
        a.pfad = pfad;
        a.text.trenner = QStringLiteral(";");
        a.feldnamen = true;
        a.quellfelder = TextquelleFelder(pfad, a.text, true);
        a.zieltabelle = ziel;
        a.zuweisungen = zuweisungen;
        return a;
    }

    using Summen = Kontensummen;
    Summen referenz() { return Kontenreferenz(db()); }
    Summen kontenwerte() { return Kontenstand(db()); }
    // The totals agree with the journal, by the reference and by the value check.
    void summenStimmen() {
        EXPECT_EQ(kontenwerte(), referenz());
        dao::Recordset k = db().OpenRecordset("SELECT KontoNr FROM Konten", dao::dbOpenSnapshot);
        for (; !k.Eof(); k.MoveNext())
            for (int16_t jahr : {int16_t(2023), int16_t(2024), int16_t(2025)}) {
                QString fehler;
                KontenwertePruefen(vb::CStr(k.Wert(0)), jahr, false, fehler);
                EXPECT_TRUE(fehler.isEmpty()) << vb::CStr(k.Wert(0)).toStdString() << ' ' << jahr << fehler.toStdString();
            }
    }

    long anzahl(const QString& tabelle, const QString& wo = QString()) {
        dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT Count(*) AS N FROM ") + tabelle +
                                                   (wo.isEmpty() ? QString() : QStringLiteral(" WHERE ") + wo),
                                               dao::dbOpenSnapshot);
        return vb::CLng(rs.Wert(0));
    }
    vb::Variant wert(const QString& sqlText) {
        dao::Recordset rs = db().OpenRecordset(sqlText, dao::dbOpenSnapshot);
        return rs.Eof() ? vb::Variant::Null() : rs.Wert(0);
    }
};
