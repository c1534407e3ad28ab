// Writes the auditor's description of the year archive as a PDF beside the
// program, from the text in this folder.

#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Aufruf: GDPdUErzeugen <text.html> <ziel.PDF>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QFile quelle(QString::fromLocal8Bit(argv[1]));
    if (!quelle.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s nicht lesbar\n", argv[1]);
        return 1;
    }
    QTextDocument text;
    text.setHtml(QString::fromUtf8(quelle.readAll()));
    const QString ziel = QString::fromLocal8Bit(argv[2]);
    {
        QPdfWriter pdf(ziel + QStringLiteral(".neu"));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setTitle(QStringLiteral("GDPdU-Erläuterungen"));
        pdf.setCreator(QStringLiteral("Taldrin"));
        text.print(&pdf);
    }
    QFile::remove(ziel);
    return QFile::rename(ziel + QStringLiteral(".neu"), ziel) ? 0 : 1;
}
