#include "dialogs/Sicherungssaetze.h"

#include <QRegularExpression>

#include "dialogs/Module1.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Strings.h"

namespace corvexa {

Musterart MusterartVon(const QString& maske) {
    struct Zeile {
        const char* muster;
        const char* kategorie;
        const char* beispiel;
        const char* altversion;
    };
    static const Zeile tabelle[] = {
        {"MRBK*.MDB", "Mandant|MRBK###*.MDB", "MorbekSicherungAlles.Zip", " (Morbek 19 oder älter)"},
        {"TLDN*.MDB", "Mandant|TLDN###*.MDB", "TaldrinSicherungAlles.Zip", " (Taldrin 11 oder älter)"},
        {"BRNL*.MDB", "Mandant|BRNL###*.MDB", "BrindelSicherungAlles.Zip", " (Brindel 1.0)"},
        {"*.LST", "Report", "", ""},
        {"*.CRD", "Report", "", ""},
        {"*.LBL", "Report", "", ""},
        {"*.LSP", "Druckereinstellung", "", ""},
        {"*.CRP", "Druckereinstellung", "", ""},
        {"*.LBP", "Druckereinstellung", "", ""},
        {"*.INI", "Einstellung", "", ""},
        {"*.IZW", "Importzuweisung", "", ""},
        {"GLIEDERUNGMORBEK*.MDB", "Gliederung", "", ""},
        {"*.CB2", "Menülayout", "", ""},
        {"*.CHG", "Menülayout", "", ""},
        {"*.GRD", "Tabellenlayout", "", ""},
        {"*.LL", "Briefhistorie", "", ""},
        {"*.TXT", "Maskendateien", "", ""},
        {"*.MDB", "Sindra-Datenbank", "SindraSicherungAlles.Zip", " (Sindra 14 oder älter)"},
        {"*.EXTERN.BAK", "Sindra-Datenbank extern", "", ""},
    };
    for (const Zeile& z : tabelle)
        if (maske.compare(QString::fromUtf8(z.muster), Qt::CaseInsensitive) == 0)
            return {QString::fromUtf8(z.kategorie), QString::fromUtf8(z.beispiel), QString::fromUtf8(z.altversion)};
    return {};
}

Mustertabelle Mustertabelle::Aufbauen(const QString& hauptDatei, const QString& sicherungsMaske,
                                      const QString& reportVerzeichnis, bool mandantNrAnzeigen) {
    Mustertabelle t;
    // The pattern is what follows the last "/": an entry without a folder
    // keeps its whole text (not its text after the default folder's length).
    const auto muster = [](const QString& pfad) {
        const qsizetype i = pfad.lastIndexOf(u'/');
        return i < 0 ? pfad : pfad.mid(i + 1);
    };
    t.m_muster.push_back({VerzeichnisErmitteln(hauptDatei, reportVerzeichnis), muster(hauptDatei),
                          mandantNrAnzeigen ? QStringLiteral("Aktueller Mandant") : QStringLiteral("Aktuelle Datenbank")});
    QStringList teile;
    const int n = sicherungsMaske.isEmpty() ? 0 : TextZerlegen(sicherungsMaske, QStringLiteral(";"), teile);
    for (int i = 1; i <= n; ++i) {
        const QString eintrag = teile.value(i);
        if (eintrag.isEmpty() && i == n) break;  // the mask's closing ";"
        Sicherungsmuster m{VerzeichnisErmitteln(eintrag, reportVerzeichnis), muster(eintrag), {}};
        const Musterart art = MusterartVon(m.Maske);
        m.Kategorie = art.Kategorie;
        if (!art.BeispielArchiv.isEmpty()) t.BeispielArchiv = art.BeispielArchiv;
        if (!art.AltversionHinweis.isEmpty()) t.AltversionHinweis = art.AltversionHinweis;
        t.m_muster.push_back(m);
    }
    return t;
}

QString Mustertabelle::Art(int i) const {
    const QString& k = Muster(i).Kategorie;
    const qsizetype strich = k.indexOf(u'|');
    return strich < 0 ? k : k.left(strich);
}

bool Mustertabelle::Passt(int i, const QString& dateiname) const {
    if (i < 0 || i >= Anzahl()) return false;
    const Sicherungsmuster& m = Muster(i);
    // The whole name against the file pattern ("*" and "?"), without regard to case.
    try {
        if (!vb::Like(dateiname, m.Maske, vb::vbTextCompare)) return false;
    } catch (const vb::Fehler&) {
        return false;
    }
    const qsizetype strich = m.Kategorie.indexOf(u'|');
    return strich < 0 || NamensmusterPasst(dateiname, m.Kategorie.mid(strich + 1));
}

int Mustertabelle::Einordnen(const QString& dateiname) const {
    const QString name = OhneKopiemarke(dateiname);
    for (int i = 1; i < Anzahl(); ++i)
        if (Passt(i, name)) return i;
    return Passt(0, name) ? 0 : -1;
}

QString OhneKopiemarke(const QString& dateiname) {
    // The marker stands before the name's last four characters.
    static const QRegularExpression marke(QStringLiteral("_\\(Kopie_\\d+\\)(?=.{4}$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString n = dateiname;
    return n.remove(marke);
}

QString SatzName(bool mandantNrAnzeigen) {
    return mandantNrAnzeigen ? QStringLiteral("Mandanten") : QStringLiteral("Haupt");
}

QString ZipDateinameErmitteln(int satz, const QString& zipDateiname, bool mandantNrAnzeigen) {
    switch (satz) {
    case SatzAlles: return zipDateiname + QStringLiteral("Alles.ZIP");
    case SatzMandanten: return zipDateiname + SatzName(mandantNrAnzeigen) + QStringLiteral(".ZIP");
    case SatzZusatz: return zipDateiname + QStringLiteral("Zusatz.ZIP");
    default: return {};
    }
}

std::pair<int, int> SatzMuster(int satz, int anzahlMuster) {
    const int n = anzahlMuster - 1;
    switch (satz) {
    case SatzAlles: return {1, n};
    case SatzMandanten: return {1, std::min(1, n)};
    case SatzZusatz: return {2, n};
    default: return {0, 0};
    }
}

}  // namespace corvexa
