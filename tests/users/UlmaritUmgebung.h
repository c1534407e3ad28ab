#pragma once

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <sodium.h>

#include <functional>

#include "common/Testanwendung.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Passwort.h"
#include "core/Programmverzeichnis.h"
#include "button/QXXPButton.h"
#include "platform/ui/Grid.h"
#include "core/Testumgebung.h"
#include "platform/dao/Dao.h"
#include "platform/objects/Objekte.h"
#include "platform/vb/Cp1252.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Konvertierung.h"
#include "users/Benutzerdaten.h"
#include "users/Benutzerverwaltung.h"
#include "users/Ulmarit.h"

namespace ulmtest {

// Cheap hashes in tests; program and library share the one cost.
struct GeringerAufwand {
    GeringerAufwand() { kennwort::PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN); }
    ~GeringerAufwand() {
        kennwort::PasswortAufwandSetzen(crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    }
};

// What an older version stored: the scrambled text with the key "wofam".
inline QString altVerschluesselt(const QString& klar) {
    const QByteArray k("wofam");
    QByteArray b = vb::Cp1252Kodieren(klar);
    for (qsizetype i = 0; i < b.size(); ++i) b[i] = char(b[i] ^ k[i % 5]);
    return vb::Cp1252Dekodieren(b);
}

// The class as the program gets it: by name from the library beside it.
inline std::unique_ptr<ulmarit::mBenutzer> erzeugen() {
    objekte::BibliotheksordnerSetzen({QStringLiteral(TALDRIN_BINARY_DIR "/app")});
    return objekte::Erzeugen<ulmarit::mBenutzer>(ulmarit::Bibliothek, QStringLiteral("mBenutzer"));
}

// Runs f on the open user window; gives up after a few seconds.
inline void wennOffen(std::function<void(ulmarit::Benutzerverwaltung*)> f, int versuche = 300) {
    QTimer::singleShot(10, [f, versuche] {
        auto* d = qobject_cast<ulmarit::Benutzerverwaltung*>(QApplication::activeModalWidget());
        if (d && d->isVisible() && d->Combo1->currentIndex() >= 0) {
            QPointer<ulmarit::Benutzerverwaltung> offen(d);
            f(d);
            if (offen && offen->isVisible() && QApplication::activeModalWidget() == offen) {
                ADD_FAILURE() << "Fenster blieb offen";
                offen->reject();
            }
            return;
        }
        if (versuche > 0) wennOffen(f, versuche - 1);
        else ADD_FAILURE() << "Fenster nicht geöffnet";
    });
}

// A client with its open settings recordset, as the program hands it over.
// A program folder per test: the INI file lies there, and ctest runs the
// window tests side by side.
struct EigenerProgrammordner {
    QTemporaryDir ordner;
    QString vorher = Programmverzeichnis;
    EigenerProgrammordner() { Programmverzeichnis = ordner.path() + u'/'; }
    ~EigenerProgrammordner() { Programmverzeichnis = vorher; }
};

struct Mandant : ::testing::Test {
    GeringerAufwand aufwand;
    EigenerProgrammordner programmordner;
    Testdatenverzeichnis daten;
    TestOberflaeche oberflaeche;
    // No box may wait for a real click; tests that look at messages open their own.
    ui::AntwortSkript grundskript;
    QString ini;

    void SetUp() override {
        testApp();
        ASSERT_TRUE(daten.mandantAnlegen(1, 2026));
        ASSERT_TRUE(daten.mandantOeffnen(1));
        ini = IniDateipfad();
    }
    dao::Recordset& rs() { return AktiverMandant().EinstellungenRecordset; }

    // Wert and Memowert exactly as stored ("<fehlt>" without a row).
    std::pair<QString, QString> satz(int n) {
        dao::Anweisung a(AktiverMandant().MandantDatenbank,
                         "SELECT Wert, Memowert FROM Einstellungen WHERE Einstellung = ?");
        a.Binden(1, vb::Variant(ulmarit::BenutzerSchluessel(n)));
        if (!a.Schritt()) return {QStringLiteral("<fehlt>"), QStringLiteral("<fehlt>")};
        auto text = [](const vb::Variant& v) { return v.istNull() ? QStringLiteral("<null>") : v.textWert(); };
        return {text(a.Spalte(0)), text(a.Spalte(1))};
    }
    void satzSetzen(int n, const QString& wert, const QString& memo) {
        ulmarit::SatzSchreiben(rs(), ulmarit::BenutzerSchluessel(n), wert, memo);
    }

    // Opens the window through the library and runs f in it.
    void oeffnen(std::function<void(ulmarit::Benutzerverwaltung*)> f, int16_t version = 3, int16_t anzahl = 99,
                 const QString& hilfe = QStringLiteral("/opt/taldrin/Taldrin.chm"), dao::Recordset* mit = nullptr) {
        auto b = erzeugen();
        ASSERT_TRUE(b) << objekte::LetzterLadefehler().toStdString();
        b->mVersionsNr = version;
        b->mBenutzerAnzSchutz = anzahl;
        wennOffen(f);
        b->Daten(mit ? *mit : rs(), false, ini, QStringLiteral("Taldrin"), 9000, 12000, 0, 0, false, 860, false, hilfe);
    }
};

// The user's name field: typed and left, as a user does.
inline void tippen(QLineEdit* feld, const QString& text) {
    feld->setFocus();
    feld->selectAll();
    QTest::keyClick(feld, Qt::Key_Delete);
    // Key by key, umlauts and the euro sign as text of the key.
    for (QChar c : text) {
        QKeyEvent druck(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(feld, &druck);
        QKeyEvent los(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(feld, &los);
    }
}

// A pasted text (longer than typing allows).
inline void einfuegen(QLineEdit* feld, const QString& text) {
    feld->setFocus();
    feld->setText(text);
    emit feld->textEdited(text);
}

// Leaves the fields, as a click elsewhere does.
inline void verlassen(ulmarit::Benutzerverwaltung* f) {
    f->Combo1->setFocus();
    for (QLineEdit* feld : f->MskText) {
        QFocusEvent weg(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(feld, &weg);
    }
}

}  // namespace ulmtest
