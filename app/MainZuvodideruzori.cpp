/*
 * Brings the program from its start screen to a main window with an open client, and takes the
 * window down again when no client can be opened. MainZuvodideruzori runs the steps in a fixed
 * order: icons and help file, settings, main window, command line, data folder, client, last
 * checks, update reminder. The steps share the state behind AktiverMandant(): its data folder has
 * to be set before a client number is looked for or created, and AktiveMandantNr is set to -1
 * before an attempt to open one. The result travels in the returned Programmlauf, whose window
 * pointer is null after beenden.
 */
#include "app/MainZuvodideruzori.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>

#include "app/Hauptfensterumgebung.h"
#include "app/Jahreszahl.h"
#include "app/Parameterdatei.h"
#include "app/Programmoptionen.h"
#include "app/Programmteile.h"
#include "app/Programmversion.h"
#include "app/about.h"
#include "core/Benutzerrechte.h"
#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/MandantAktivieren.h"
#include "core/MandantOeffnen.h"
#include "core/Mandantendatei.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "core/Strukturstand.h"
#include "maintenance/MandantWechselForm.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Farbtabelle.h"
#include "platform/ui/Hilfeanzeige.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/MsgBox.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Konvertierung.h"

// Takes the result of ThemaAktiv() early in the start, before the start screen and the main window
// are created.
bool OberflaechenThemaAktiv = false;
// May stay empty, so it has to be tested before a call: calling an empty std::function throws
// std::bad_function_call.
std::function<void(int16_t&)> MaskenlayoutVorgeben;

namespace {

const QString kAnwendung = QStringLiteral("Taldrin");
const QString kFenster = QStringLiteral("FensterStatus");
const QString kAlle = QStringLiteral("AlleMandanten");

// Joins the lines of a message with a single carriage return (13), without a line feed. An empty
// element leaves a blank line between two paragraphs.
QString zeilen(std::initializer_list<QString> z) { return QStringList(z).join(QChar(13)); }

QString ini(const QString& abschnitt, const QString& schluessel, const QString& vorgabe) {
    return IniLesen(kAnwendung, abschnitt, schluessel, vorgabe);
}

// The first number 0..9999 without a client file in the data folder; -1
// when every number is taken.
int16_t ersteFreieNummer() {
    // The file name is appended directly, so the folder has to end with a separator; the start
    // ensures this with PfadMitBackslash before it comes here. With files for 0 and 1 present, the
    // result is 2.
    const QString ordner = AktiverMandant().Datenverzeichnis;
    for (int n = 0; n <= 9999; ++n) {
        if (!DateiVorhanden(ordner + MandantDateiname(n))) return int16_t(n);
    }
    return -1;
}

// The client to open was refused because a newer release upgraded it (a
// roll-back): no new client takes its place, where the user would believe
// the books gone. The client list of the data folder is offered; without
// another client the start ends. True when the user opened another one.
bool andererMandantStattUmgestelltem(int16_t abgelehnt, QWidget* fenster) {
    MandantZustand& m = AktiverMandant();
    bool andere = false;
    // One file whose number differs from the refused one is enough. If client 5 was refused and
    // its file is the only one, andere stays false and the start ends with the message below.
    for (const QString& name : MandantDateienListen(m.Datenverzeichnis))
        andere = andere || MandantNummerAusDateiname(name) != abgelehnt;
    const QString ordner = QDir::toNativeSeparators(m.Datenverzeichnis);
    if (!andere) {
        ui::MsgBox(zeilen({QStringLiteral("Im Datenordner ") + ordner +
                               QStringLiteral(" gibt es keinen anderen Mandanten, den diese Version öffnen kann."),
                           QStringLiteral("Es wird kein neuer Mandant angelegt; das Programm wird beendet."), QString(),
                           QStringLiteral("Starten Sie die Programmversion, die den Mandanten umgestellt hat.")}),
                   ui::vbExclamation);
        return false;
    }
    ui::MsgBox(zeilen({QStringLiteral("Es wird kein neuer Mandant angelegt."),
                       QStringLiteral("Bitte wählen Sie einen anderen Mandanten des Datenordners ") + ordner +
                           QStringLiteral(".")}),
               ui::vbInformation);
    // Cleared first, so that a number of 0 or more after the form shows that a client was
    // activated there, not one left over from before.
    m.AktiveMandantNr = -1;
    MandantenlisteVeraltet = true;  // read fresh: the start has not read it yet
    MandantWechselFormZeigen(0, fenster);
    // All three conditions count: a client was chosen, it is not the refused one, and its database
    // is really open. Closing the form without a choice thus ends the start in the caller.
    return m.AktiveMandantNr >= 0 && m.AktiveMandantNr != abgelehnt && m.MandantDatenbank.istOffen();
}

// Creates a client under the first free number and opens it. The early returns leave erfolg
// untouched, so a caller that reads erfolg instead of the return value has to pass it in as false.
bool anlegenUndAktivieren(int16_t& nummer, bool& erfolg) {
    nummer = ersteFreieNummer();
    if (nummer < 0) return false;
    bool angelegt = false;
    MandantAnlegen(nummer, int16_t(QDate::currentDate().year()), AktiverMandant().StandardHauptwaehrung, 2, angelegt,
                   QString());
    if (!angelegt) return false;
    // The same reset as before the other activations: -1 means no client is active until
    // MandantAktivieren has done its work.
    AktiverMandant().AktiveMandantNr = -1;
    MandantAktivieren(nummer, erfolg, true);
    return erfolg;
}

// Step 5: the icons. The graphics folder of the program folder, else the
// installation's (the program folder of a user may lack it).
void grafikPruefen() {
    // One icon, Abbruch.ico, serves as the test for the whole folder: if it is there, the folder
    // is taken without looking at the others.
    const QString eigenes = Programmverzeichnis + QStringLiteral("Grafik/");
    if (DateiVorhanden(eigenes + QStringLiteral("Abbruch.ico"))) {
        GrafikverzeichnisSetzen(eigenes);
        return;
    }
    const QString installation = Installationsverzeichnis + QStringLiteral("Grafik/");
    if (DateiVorhanden(installation + QStringLiteral("Abbruch.ico"))) {
        GrafikverzeichnisSetzen(installation);
        return;
    }
    // Neither folder has the icon. The program's own folder is set all the same, so that the
    // graphics path is defined, and the start goes on after the message.
    GrafikverzeichnisSetzen(eigenes);
    QString ordner = Programmverzeichnis;
    // The path is shown without its trailing slash, "/opt/taldrin/" as "/opt/taldrin". The size
    // test keeps the root "/" from becoming an empty text.
    if (ordner.endsWith(QLatin1Char('/')) && ordner.size() > 1) ordner.chop(1);
    ui::MsgBox(zeilen({QStringLiteral("Achtung! Der Zugriff auf die Grafiksymbole ist nicht möglich."), QString(),
                       QStringLiteral("Falls der Programmaufruf nicht von dem bei der Installation angegebenen Verzeichnis"),
                       QStringLiteral("erfolgt, sollte der Aufruf von dort vorgenommen werden, da sonst die Symbole"),
                       QStringLiteral("und auch diverse Zusatzdateien wie Reports etc. nicht zur Verfügung stehen."),
                       QStringLiteral("Im Zweifel sollte das Programm einmal neu installiert werden, damit die"),
                       QStringLiteral("Menüdarstellung, Druckausgaben etc. wieder ordnungsgemäß funktionieren."), QString(),
                       QStringLiteral("Der momentane Aufrufpfad ist: ") + ordner}));
}

// Step 6: the help file, in the program folder or where the program was
// installed.
void hilfedateiSetzen() {
    // The folder is the outer loop, so either name in the program folder wins over both names in
    // the installation folder. Within a folder TldnFakt.CHM comes first.
    for (const QString& ordner : {Programmverzeichnis, Installationsverzeichnis}) {
        for (const char* name : {"TldnFakt.CHM", "Taldrin.CHM"}) {
            const QString pfad = VorhandeneDatei(ordner + QString::fromUtf8(name));
            // A folder that happens to bear the name does not count as a help file.
            if (QFileInfo(pfad).isFile()) {
                ui::HilfedateiSetzen(pfad);
                return;
            }
        }
    }
    // Nothing was found: the help path is set empty, and the second argument carries the path
    // where Taldrin.CHM was looked for in the program folder.
    ui::HilfedateiSetzen(QString(), Programmverzeichnis + QStringLiteral("Taldrin.CHM"));
}

// Step 11: the stored state of the main window, over the size its load gave it.
void fensterzustandAnwenden(MDIForm1& f) {
    // Has to come first: the rectangle below starts from the position and size the window has
    // after loading, and stored values replace them one by one.
    f.Laden();
    // A missing entry counts as "0" here, whereas MainZuvodideruzori reads the same entry with an
    // empty default to recognise a first start.
    const QString zustand = ini(kFenster, QStringLiteral("State"), QStringLiteral("0"));
    // The flag is added to the present window state, and the stored geometry is not read. A value
    // other than "2" or "0" leaves the window as it was loaded.
    if (zustand == QLatin1String("2")) {
        f.setWindowState(f.windowState() | Qt::WindowMaximized);
    } else if (zustand == QLatin1String("0")) {
        // Reads one stored measure. A missing or unconvertible entry gives false, and the matching
        // edge or size then keeps the value from loading; one bad entry does not spoil the other
        // three.
        auto wert = [](const QString& schluessel, double& ziel) {
            const QString t = ini(kFenster, schluessel, QString());
            if (t.isEmpty()) return false;
            try {
                ziel = vb::CDbl(vb::Variant(t));
                return true;
            } catch (const vb::Fehler&) {
                return false;
            }
        };
        QRect g(f.pos(), f.size());
        double v = 0;
        // The stored values are twips, 1440 to the inch, so 1500 are 100 pixels at 96 dpi. moveTop
        // and moveLeft shift the rectangle without changing its size, and setHeight and setWidth
        // keep its top left corner, so the four steps do not disturb one another. setTop in place
        // of moveTop would change the height.
        if (wert(QStringLiteral("Top"), v)) g.moveTop(ui::TwipsZuPixelY(v));
        if (wert(QStringLiteral("Left"), v)) g.moveLeft(ui::TwipsZuPixelX(v));
        if (wert(QStringLiteral("Height"), v)) g.setHeight(ui::TwipsZuPixelY(v));
        if (wert(QStringLiteral("Width"), v)) g.setWidth(ui::TwipsZuPixelX(v));
        f.resize(g.size());
        f.move(g.topLeft());
    }
}

// Ends a start that has failed; lauf.fenster must still exist. Afterwards lauf.laeuft() is false,
// which tells the caller that there is no running program.
void beenden(Programmlauf& lauf) {
    // The flag has to be set before close(), because closing the window runs the shutdown. A flag
    // the caller has already set is kept; otherwise a missing active client sets it.
    lauf.fenster->StartAbgebrochen = lauf.fenster->StartAbgebrochen || AktiverMandant().AktiveMandantNr == -1;
    lauf.fenster->close();
    // The binding was built on a reference to the window, so it goes before the window does.
    lauf.anbindung.reset();
    lauf.fenster.reset();
}

}  // namespace

// Each test that fails leaves quietly, so the start is never held up by missing or unreadable
// settings; the question appears after all of them have passed.
void WebUpdateErinnern() {
    Programmroutine webUpdate = ProgrammroutineVon(QStringLiteral("WebUpdateStarten"));
    if (!webUpdate) return;
    const QString abschnitt = QStringLiteral("WebUpdateRodezuz");
    int tage = 0;
    try {
        // Without an entry the default "0" applies, which means switched off, as does a negative
        // number. Text that does not convert ends the reminder too.
        tage = vb::CInt(vb::Variant(ini(abschnitt, QStringLiteral("AutoPrüfung"), QStringLiteral("0"))));
    } catch (const vb::Fehler&) {
        return;
    }
    if (tage <= 0) return;
    const QString zuletzt = ini(abschnitt, QStringLiteral("Zuletztgeprüftam"), QString());
    // Without a valid date of the last check no interval can be computed, so nothing is asked.
    if (!vb::IsDate(vb::Variant(zuletzt))) return;
    const double datum = vb::CDate(vb::Variant(zuletzt));
    // Counts calendar days. With 14 days set, a check 13 days ago returns here and one 14 days ago
    // leads to the question.
    if (vb::DateDiff(QStringLiteral("d"), datum, vb::Date()) < tage) return;
    const QString frage = zeilen({QStringLiteral("Die automatische Update-Prüfung ist eingeschaltet"),
                                  QStringLiteral("und die letzte Prüfung ist vor mehr als ") + QString::number(tage) +
                                      QStringLiteral(" Tagen"),
                                  QStringLiteral("am ") + zuletzt + QStringLiteral(" erfolgt."), QString(),
                                  QStringLiteral("Möchten Sie jetzt nach einem neuen Update suchen?")});
    if (ui::MsgBox(frage, ui::vbYesNo + ui::vbQuestion, Produktname() + QStringLiteral(" / Web-Update")) != ui::vbYes)
        return;
    // The right is tested after the answer, just before the web update would run.
    if (BenutzerrechtPruefen(43)) webUpdate(0);
}

QString ZweiteInstanzMeldung() {
    return zeilen({QStringLiteral("Taldrin ist bereits aktiviert!"),
                   QStringLiteral("Bitte das Programm von der Startleiste bzw. vom Task-Manager aus aktivieren.")});
}

bool ThemaAktiv() {
    // Qt always draws with a style; only the old plain Windows look counts
    // as none.
    const QStyle* stil = QApplication::style();
    return stil && stil->name().compare(QLatin1String("windows"), Qt::CaseInsensitive) != 0;
}

// Works in two passes: the first collects where the parts begin, the second cuts each part out and
// applies it. Outputs whose switch does not occur keep the caller's values, so the caller has to
// fill in the defaults beforehand.
void BefehlszeileAuswerten(const QString& befehlszeile, int16_t& mandantNr, int16_t& satzsperre,
                           QString& datenverzeichnis) {
    const QString zeile = befehlszeile.trimmed();
    if (zeile.isEmpty()) return;
    static const QString schalter[] = {QStringLiteral("NR:"), QStringLiteral("NOSATZSPERRE"), QStringLiteral("DLW:")};
    // mid() beyond the end yields a shorter or empty text, which does not match a switch, so a "/"
    // at the very end needs no check of its own.
    auto schalterBeginnt = [&](int pos) {
        for (const QString& s : schalter) {
            if (zeile.mid(pos, s.size()).compare(s, Qt::CaseInsensitive) == 0) return true;
        }
        return false;
    };
    // Where each part begins: after a "/" followed by a switch (blanks
    // between them allowed, as the parts are trimmed).
    std::vector<int> anfaenge;
    // In "/NR:5 /DLW:/srv/daten" the slashes at 0 and 6 precede a switch and give the beginnings 1
    // and 7; the one at 11 is followed by "srv" and stays part of the folder.
    for (int i = 0; i < zeile.size(); ++i) {
        if (zeile[i] != QLatin1Char('/')) continue;
        int j = i + 1;
        while (j < zeile.size() && zeile[j] == QLatin1Char(' ')) ++j;
        if (schalterBeginnt(j)) anfaenge.push_back(i + 1);
    }
    for (size_t k = 0; k < anfaenge.size(); ++k) {
        // A beginning lies just behind its slash, so the part ends one character before the next
        // beginning. In the example the first part runs from 1 up to 6, "NR:5 ", trimmed to
        // "NR:5"; the last one reaches to the end of the line.
        const int ende = k + 1 < anfaenge.size() ? anfaenge[k + 1] - 1 : int(zeile.size());
        const QString teil = zeile.mid(anfaenge[k], ende - anfaenge[k]).trimmed();
        if (teil.startsWith(schalter[0], Qt::CaseInsensitive)) {
            try {
                // The conversion throws before the assignment takes place, so a bad number leaves
                // mandantNr alone and the remaining parts are still evaluated.
                mandantNr = vb::CInt(vb::Variant(teil.mid(3).trimmed()));
            } catch (const vb::Fehler&) {
            }
        } else if (teil.startsWith(schalter[1], Qt::CaseInsensitive)) {
            satzsperre = dao::dbOptimistic;
        } else if (teil.startsWith(schalter[2], Qt::CaseInsensitive)) {
            // A bare "/DLW:" yields an empty text, which replaces the stored folder as well.
            datenverzeichnis = teil.mid(4).trimmed();
        }
    }
}

Programmlauf MainZuvodideruzori(const QString& befehlszeile) {
    MandantZustand& m = AktiverMandant();
    ProgrammOptionen& opt = Optionen();
    Programmlauf lauf;

    ui::FarbtabelleDesBildschirmsVerwenden();
    ui::MousePointerSetzen(ui::vbHourglass);
    StrukturstandVersionSetzen(Versionstext());
    OberflaechenThemaAktiv = ThemaAktiv();
    ui::ProgrammTitelSetzen(QString::fromUtf8(ProgrammTitel));

    auto startbild = std::make_unique<about>();
    startbild->AlsStartbildZeigen();
    ui::DoEvents();

    grafikPruefen();
    m.GeschaeftsjahrStartmonat = 1;
    m.AbweichendesGeschaeftsjahr = false;
    hilfedateiSetzen();

    // Has to be read before the import, which writes State itself; read afterwards, a first start
    // with an import would look like a later one. The answer is needed again below, when the
    // client is chosen.
    const bool ersterStart = ini(kFenster, QStringLiteral("State"), QString()).isEmpty();
    if (ersterStart && DateiVorhanden(Programmverzeichnis + QStringLiteral("Taldrin.DEF"))) ParameterdateiUebernehmen();

    const QScreen* bildschirm = QGuiApplication::primaryScreen();
    // Without a primary screen a height of 1024 pixels is assumed.
    ProgrammoptionenLesen(bildschirm ? bildschirm->geometry().height() : 1024);

    // Has to be set before a client is created, since both places that create one pass it on as
    // the main currency.
    m.StandardHauptwaehrung = QDate::currentDate().year() <= 2001 ? QStringLiteral("DM") : QStringLiteral("EUR");
    ui::DoEvents();

    lauf.fenster = std::make_unique<MDIForm1>();
    // Holds on to the window by reference, so the window has to exist first and outlive it.
    lauf.anbindung = std::make_unique<Hauptfensteranbindung>(*lauf.fenster);
    fensterzustandAnwenden(*lauf.fenster);
    lauf.fenster->show();
    ui::DoEvents();
    startbild.reset();
    ui::DoEvents();

    // Stored settings may hold a Windows path.
    QString datenverzeichnis = PfadNormalisieren(m.Datenverzeichnis);
    m.Arbeitsbereich = dao::DBEngine::Workspaces(0);
    // The stored number goes through a range check for 0 to 9999 before the command line may
    // replace it.
    int16_t gewuenscht = int16_t(WertImBereich(m.AktiveMandantNr, 0, 9999, 0));
    // Pessimistic locking is the default; /NOSATZSPERRE switches it to optimistic.
    int16_t satzsperre = dao::dbPessimistic;
    BefehlszeileAuswerten(befehlszeile, gewuenscht, satzsperre, datenverzeichnis);
    m.Satzsperre = satzsperre;

    // Normalised a second time, because /DLW: may have put a new path in place of the stored one.
    datenverzeichnis = PfadNormalisieren(datenverzeichnis);
    if (!datenverzeichnis.isEmpty()) datenverzeichnis = PfadMitBackslash(datenverzeichnis);
    if (datenverzeichnis.isEmpty() || !OrdnerVorhanden(datenverzeichnis)) {
        // The message is shown for a folder that was named but is not there. An empty setting goes
        // to the program folder without a word.
        if (!datenverzeichnis.isEmpty()) {
            ui::MsgBox(zeilen({QStringLiteral("Das zuletzt eingestellte Datenlaufwerk/Verzeichnis ist nicht vorhanden/verfügbar!"),
                               QString(), datenverzeichnis, QString(),
                               QStringLiteral("Es wird daher das Programmverzeichnis eingestellt.")}));
        }
        datenverzeichnis = Programmverzeichnis;
    }
    // File names are appended to this path directly, here and in ersteFreieNummer, hence the
    // closing separator.
    m.Datenverzeichnis = PfadMitBackslash(datenverzeichnis);

    // A first start on a data folder that already holds clients (a new
    // workstation on a shared folder) opens one of them; only an empty
    // folder gets a new client.
    if (ersterStart) {
        if (MandantDateienListen(m.Datenverzeichnis).empty()) {
            const int16_t frei = ersteFreieNummer();
            bool angelegt = false;
            if (frei >= 0) {
                MandantAnlegen(frei, int16_t(QDate::currentDate().year()), m.StandardHauptwaehrung, 2, angelegt,
                               QString());
                // The activation below is to open the client just created, not the number from the
                // settings or the command line.
                gewuenscht = frei;
            }
        } else if (!DateiVorhanden(m.Datenverzeichnis + MandantDateiname(gewuenscht))) {
            // The folder has clients, but not the wanted one. If the search yields none either,
            // the wanted number stays and the activation below decides.
            int16_t erster = -1;
            ErstenMandantSuchen(erster);
            if (erster >= 0) gewuenscht = erster;
        }
    }

    ui::MousePointerSetzen(ui::vbDefault);
    // The number from the settings must not pass for an opened client: the tests further down and
    // beenden read -1 as none active.
    m.AktiveMandantNr = -1;
    bool erfolg = false;
    MandantAktivieren(gewuenscht, erfolg, true);

    // Tested before the general failure, whose branch would open the first client or create a new
    // one without asking.
    if (!erfolg && MandantWegenStrukturstandAbgelehnt) {
        if (!andererMandantStattUmgestelltem(gewuenscht, lauf.fenster.get())) {
            lauf.fenster->StartAbgebrochen = true;
            beenden(lauf);
            return lauf;
        }
        // The user picked this client, so the wanted number follows the choice and the notice
        // about a replaced client below stays away.
        erfolg = true;
        gewuenscht = m.AktiveMandantNr;
    } else if (!erfolg) {
        // The wanted client failed for another reason: the first one found is tried, and a new one
        // is created if there is none. There is no further attempt; erfolg, still false on entry,
        // carries the result to the test below.
        int16_t anderer = gewuenscht;
        ErstenMandantSuchen(anderer);
        if (anderer >= 0) {
            m.AktiveMandantNr = -1;
            MandantAktivieren(anderer, erfolg, true);
        } else {
            int16_t neu = -1;
            anlegenUndAktivieren(neu, erfolg);
        }
    }

    if (!erfolg) {
        ui::MsgBox(zeilen({QStringLiteral("Leider konnte keine Mandanten-Datenbank geöffnet werden!"),
                           QStringLiteral("Bitte das System oder die Installation prüfen u. erneut starten.")}),
                   ui::vbCritical);
        lauf.fenster->StartAbgebrochen = true;
        beenden(lauf);
        return lauf;
    }
    // If the settings name client 7 and client 3 was opened in its place, the user is told so. On
    // a first start there was no client used last, so nothing is said.
    if (m.AktiveMandantNr != gewuenscht && !ersterStart && m.AktiveMandantNr >= 0) {
        ui::MsgBox(QStringLiteral("Anstelle des zuletzt benutzten Mandanten wurde der Mandant-Nr: ") +
                   QString::number(m.AktiveMandantNr) + QStringLiteral(" aktiviert!"));
    }
    // An activation that reports success but leaves no active number is treated like a failed
    // start.
    if (m.AktiveMandantNr == -1) {
        lauf.fenster->StartAbgebrochen = true;
        beenden(lauf);
        return lauf;
    }

    ui::MousePointerSetzen(ui::vbDefault);
    // Either the client list is read now, or it is marked as out of date so that it counts as
    // unread.
    if (opt.AlleMandantenEinlesen) {
        MandantenEinlesen();
    } else {
        MandantenlisteVeraltet = true;
    }

    JahreszahlPruefen();
    MaskenformLesen();
    // The callback receives the option itself by reference. Writing comes after it, so that a
    // corrected form number is also the one stored.
    if (MaskenlayoutVorgeben) MaskenlayoutVorgeben(opt.Maskenform);
    MaskenformSchreiben();

    lauf.fenster->Hilfe(QString());
    WebUpdateErinnern();
    if (lauf.fenster) lauf.fenster->Hilfe(QString());
    ui::MousePointerSetzen(ui::vbDefault);
    return lauf;
}
