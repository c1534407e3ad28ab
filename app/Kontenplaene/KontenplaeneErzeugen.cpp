// Makes the chart database "KontenTaldrin.MDB" at build time from the text
// files of this folder, one table per chart. Every chart is our own; only
// the numbering follows the common four-digit scheme.
//
//   KontenplaeneErzeugen <target file> <chart file>...
#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

#include "platform/dao/Dao.h"
#include "platform/vb/Fehler.h"

namespace {

// Turns one chart file into one table. The first line that is neither blank nor a comment names
// the table and creates it; each later one is a record of six fields separated by semicolons. A
// bad record ends the run with its line number, and false makes main give up the whole database.
bool planSchreiben(dao::Database& db, const QString& datei) {
    QFile f(datei);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "KontenplaeneErzeugen: %s fehlt\n", qPrintable(datei));
        return false;
    }
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    QString name;
    dao::Recordset rs;
    int zeile = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        ++zeile;
        // Skipped lines are already counted, so the number in an error message matches the text
        // file. A comment needs its # in the first column.
        if (text.trimmed().isEmpty() || text.startsWith(u'#')) continue;
        if (name.isEmpty()) {
            name = text.trimmed();
            dao::TableDef td = db.CreateTableDef(name);
            const struct { const char* n; int t; long g; } felder[] = {
                {"KontoNr", dao::dbText, 10},      {"Bezeichnung", dao::dbText, 40}, {"Auswertungstext", dao::dbText, 255},
                {"Kontoart", dao::dbText, 1},      {"AutomatikUST", dao::dbText, 10}, {"USTProzent", dao::dbSingle, 0},
            };
            for (const auto& fd : felder) td.Fields().Append(td.CreateField(QString::fromUtf8(fd.n), fd.t, fd.g));
            dao::Index ix = td.CreateIndex(QStringLiteral("PrimaryKey"));
            ix.SetFields(QStringLiteral("+KontoNr"));
            ix.SetPrimary(true);
            ix.SetUnique(true);
            td.Indexes().Append(ix);
            // The table joins the database only after its fields and its key are complete, and it
            // has to be there before the recordset on it can be opened.
            db.TableDefs().Append(td);
            rs = db.OpenRecordset(name, dao::dbOpenTable);
            continue;
        }
        const QStringList t = text.split(u';');
        const QString art = t.value(3);
        // value(3) gives an empty text for a short line, so art can be read before the field count
        // is known. The length test must stay in front of contains, which would accept an empty
        // text. "1000;Kasse;;B;;" passes: split keeps the empty parts and so yields six.
        if (t.size() != 6 || t[1].size() > 40 || art.size() != 1 || !QStringLiteral("BAEVMS").contains(art)) {
            std::fprintf(stderr, "KontenplaeneErzeugen: %s, Zeile %d ungültig\n", qPrintable(datei), zeile);
            return false;
        }
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(t[0]));
        rs.SetzeWert(QStringLiteral("Bezeichnung"), vb::Variant(t[1]));
        rs.SetzeWert(QStringLiteral("Auswertungstext"), vb::Variant(t[2]));
        rs.SetzeWert(QStringLiteral("Kontoart"), vb::Variant(art));
        // Empty optional fields are left unset instead of being written as an empty text or 0.
        if (!t[4].isEmpty()) rs.SetzeWert(QStringLiteral("AutomatikUST"), vb::Variant(t[4]));
        if (!t[5].isEmpty()) rs.SetzeWert(QStringLiteral("USTProzent"), vb::Variant(float(t[5].toDouble())));
        rs.Update();
    }
    if (rs.istOffen()) rs.Close();
    // A file without a name line made no table and counts as failed.
    return !name.isEmpty();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The first argument is the program itself, so three means a target and at least one chart.
    if (args.size() < 3) {
        std::fprintf(stderr, "KontenplaeneErzeugen <Zieldatei> <Kontenplan>...\n");
        return 2;
    }
    const QString ziel = args[1];
    // The database grows under a second name, so a failed chart leaves the existing target
    // untouched. What an earlier run left under that name is removed first.
    const QString neu = ziel + QStringLiteral(".neu");
    QFile::remove(neu);
    try {
        dao::Database db = dao::DBEngine::CreateDatabase(neu);
        for (int i = 2; i < args.size(); ++i)
            if (!planSchreiben(db, args[i])) return 1;
        db.Close();
    } catch (const vb::Fehler& e) {
        std::fprintf(stderr, "KontenplaeneErzeugen: %ld %s\n", e.Nummer(), qPrintable(e.Beschreibung()));
        return 1;
    }
    // QFile::rename does not overwrite, so the old target has to go first.
    QFile::remove(ziel);
    return QFile::rename(neu, ziel) ? 0 : 1;
}
