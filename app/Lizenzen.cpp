/*
 * Builds the licence overview and the ways to reach it. LizenzverweisAnlegen supplies a link label
 * for another window; a click on it creates a Lizenzfenster, which fills its read-only text field
 * from Lizenztext. The text is composed anew for each window.
 */
#include "app/Lizenzen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/Programmversion.h"
#include "button/QXXPButton.h"

QString Lizenztext() {
    const QStringList zeilen = {
        Produktname() + QStringLiteral(" druckt, zeigt in der Vorschau und exportiert über sein eigenes Druckmodul; "
                                       "es enthält kein Druckmodul eines anderen Herstellers."),
        QString(),
        QStringLiteral("Enthaltene Bibliotheken und ihre Lizenzen:"),
        QString(),
        QStringLiteral("Qt ") + QString::fromLatin1(qVersion()) +
            QStringLiteral(" (Qt Core, Qt GUI, Qt Widgets, Qt Print Support) - Oberfläche und Druck; "
                           "GNU Lesser General Public License Version 3 (LGPL-3.0), The Qt Company Ltd."),
        QStringLiteral("Qt Charts - Diagramme; GNU General Public License Version 3 (GPL-3.0), The Qt Company Ltd."),
        QStringLiteral("SQLite ") + QStringLiteral("- Datenbank der Mandanten; gemeinfrei (Public Domain)."),
        QStringLiteral("libzip - ZIP-Archive der Datensicherung; BSD-Lizenz (3 Klauseln)."),
        QStringLiteral("zlib - Kompression; zlib-Lizenz."),
        QStringLiteral("libxlsxwriter - Export als Tabellenkalkulation (XLSX); BSD-Lizenz (2 Klauseln)."),
        QStringLiteral("libsodium - Passwort-Hashes und Signaturprüfung der Updates; ISC-Lizenz."),
        QStringLiteral("mdbtools (libmdb) - Lesen fremder Access-Datenbanken; GNU Lesser General Public License "
                       "Version 2 oder später (LGPL-2.0-or-later)."),
        QStringLiteral("GLib - von libmdb genutzt; GNU Lesser General Public License Version 2.1 oder später "
                       "(LGPL-2.1-or-later)."),
        QString(),
        QStringLiteral("Die unter der LGPL stehenden Bibliotheken sind dynamisch gebunden und können gegen andere "
                       "Fassungen ausgetauscht werden. Die Lizenztexte liegen den Paketen der Bibliotheken bei "
                       "(unter Linux im Ordner /usr/share/doc)."),
    };
    // The empty entries of the list become blank lines between the paragraphs.
    return zeilen.join(u'\n');
}

QLabel* LizenzverweisAnlegen(QWidget* parent) {
    auto* verweis = new QLabel(parent);
    verweis->setObjectName(QStringLiteral("Lizenzverweis"));
    verweis->setTextFormat(Qt::RichText);
    // The target "lizenzen" is only a marker. QLabel does not open links by itself unless told to,
    // so the click arrives as linkActivated.
    verweis->setText(QStringLiteral("<a href=\"lizenzen\">Lizenzen der enthaltenen Bibliotheken...</a>"));
    verweis->setToolTip(QStringLiteral("Lizenzen anzeigen"));
    // The parent is also the context of the connection, so it must not be null: without a context
    // Qt makes no connection and the link would do nothing. The connection ends when either the
    // label or the parent is destroyed.
    QObject::connect(verweis, &QLabel::linkActivated, parent, [parent] {
        // The window lives on the stack for the length of this call, so nothing has to be deleted
        // after it closes.
        Lizenzfenster fenster(parent);
        fenster.ZeigenModal();
    });
    return verweis;
}

// Builds the window in code. The text field and the button are children of the window and are
// deleted with it, so Text1 must not be deleted separately.
Lizenzfenster::Lizenzfenster(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Lizenzfenster"), parent) {
    setCaption(QStringLiteral("Lizenzen"));
    auto* layout = new QVBoxLayout(this);
    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName(QStringLiteral("Text1"));
    Text1->setReadOnly(true);
    Text1->setPlainText(Lizenztext());
    Text1->setMinimumSize(520, 300);
    layout->addWidget(Text1);
    auto* schliessen = new QXXPButton(this);
    schliessen->setObjectName(QStringLiteral("Command1"));
    schliessen->setText(QStringLiteral("Schließen"));
    connect(schliessen, &QPushButton::clicked, this, &QDialog::accept);
    auto* knoepfe = new QHBoxLayout;
    // The stretch in front takes up the spare width and keeps the button at the right edge.
    knoepfe->addStretch();
    knoepfe->addWidget(schliessen);
    layout->addLayout(knoepfe);
}
