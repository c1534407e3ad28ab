/*
 * Reads, checks, saves and previews the project a designer window works on, and starts that
 * window. A call to DesignerOeffnen settles the kind of project, lets laden fill the draft from
 * the file or with a new project, and runs the dialog only if that succeeded. Saving and
 * previewing both start by taking over typed input and ending a running drag, so they see the same
 * state as the user. Saving then works on the draft itself, while the preview hands a compiled
 * copy to a print job of its own, which is kept for later previews.
 */
#include <QAbstractSpinBox>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSaveFile>

#include "platform/report/Designer.h"
#include "platform/report/DesignerFlaeche.h"
#include "platform/report/Dialogskript.h"
#include "platform/report/Druckmaschine.h"
#include "platform/report/Druckwerk.h"
#include "platform/report/Projektdatei.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Vorschau.h"
#include "platform/ui/MsgBox.h"

namespace report {

namespace {

// The height follows from the page ratio: a page of 210 x 297 mm gives 320 x 453 pixels.
constexpr int Skizzenbreite = 320;  // pixels
// Ends the preview of a list whose rows never reach a second page.
constexpr int MaxVorschauzeilen = 400;

QString fehlerhafteFormelnMeldung() {
    return QStringLiteral("Der Report enthält fehlerhafte Formeln und kann so nicht gespeichert werden.");
}

// QSaveFile writes to a temporary file and replaces the target only in commit, so a failed or
// short write leaves the old file intact. The text in fehler is set only on failure.
bool bytesSchreiben(const QString& datei, const QByteArray& bytes, QString& fehler) {
    QSaveFile f(datei);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit()) return true;
    fehler = QStringLiteral("Die Datei \"") + datei + QStringLiteral("\" lässt sich nicht schreiben: ") + f.errorString();
    return false;
}

}  // namespace

void EingabeUebernehmen(QWidget* fenster) {
    // Without a focused child this is null; both casts then yield null and nothing happens.
    QWidget* f = fenster->focusWidget();
    if (auto* zeile = qobject_cast<QLineEdit*>(f)) emit zeile->editingFinished();
    // A number box takes a typed value only with Enter or when it is left.
    else if (auto* zahl = qobject_cast<QAbstractSpinBox*>(f)) zahl->interpretText();
}

Projekt NeuesProjekt(Projektart art) {
    ProjektBauer b(art);
    const Seitenformat s;
    const double breite = s.breite - s.links - s.rechts;
    switch (art) {
    case Projektart::Liste: {
        Schrift titel;
        titel.groesse = 14;
        titel.fett = true;
        // Title and page number share one line: with 180 mm between the margins the title gets 140
        // and the page number the last 40.
        b.text(QStringLiteral("Titel"), {s.links, s.oben, breite - 40, 8}, {"\"Titel\""}, titel);
        b.text(QStringLiteral("Seite"), {s.links + breite - 40, s.oben, 40, 6}, {"\"Seite \" & Text(Seite())"}, {},
               Ausrichtung::Rechts);
        // The table starts 12 mm below the top margin and is 12 mm shorter than the printable
        // height, so it ends exactly at the bottom margin. Its single column takes the full width.
        Tabelle& t = b.tabelle(QStringLiteral("Tabelle"), {s.links, s.oben + 12, breite, s.hoehe - s.oben - s.unten - 12}, {breite});
        Schrift fett;
        fett.fett = true;
        t.kopfzeilen.push_back(ProjektBauer::zeile({}, {""}, fett));
        t.datenzeilen.push_back(ProjektBauer::zeile({}, {""}));
        break;
    }
    case Projektart::Etikett: {
        // A sheet of 3 x 8 labels on A4.
        Etikettenbogen e;
        // Three columns of 70 mm fill the 210 mm width. Eight rows of 37 mm make 296 of 297 mm,
        // and the remaining millimetre is split by the top offset of 0.5.
        e.zeilen = 8;
        e.spalten = 3;
        e.breite = 70;
        e.hoehe = 37;
        e.oben = 0.5;
        b.bogen(e);
        Seitenformat rand;
        // The labels use the whole sheet width, so page margins would leave too little room.
        rand.links = rand.oben = rand.rechts = rand.unten = 0;
        b.seite(rand);
        break;
    }
    case Projektart::Karteikarte: break;
    }
    return b.roh();
}

// --------------------------------------------------------------- opening

bool Reportdesigner::laden() {
    // A missing file is no error: the draft starts as new, and nothing is written until the first
    // save.
    if (!QFileInfo::exists(m_datei)) {
        m_entwurf.laden(NeuesProjekt(m_art), true);
        return true;
    }
    Projekt p;
    Projektfehler f;
    if (!ProjektLesen(m_datei, p, f, false)) {
        // The message about a newer version stands alone; any other fault is appended to the
        // general one about a damaged file.
        const QString t = f.detail == NeuereVersionMeldung() ? f.detail
                                                             : DateiDefektMeldung() + QStringLiteral("\r\r") + f.detail;
        ui::MsgBox(t, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
        return false;
    }
    if (p.art != m_art) {
        // Indexed by the number of the Projektart, so the order must match the enum; the message
        // names the expected kind, not the one found.
        static const char* const arten[] = {"", "Etikettenprojekt", "Listenprojekt", "Karteikartenprojekt"};
        ui::MsgBox(DateiDefektMeldung() + QStringLiteral("\r\rDie Datei ist kein ") + QString::fromUtf8(arten[int(m_art)]) +
                       QStringLiteral("."),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
        return false;
    }
    m_entwurf.laden(std::move(p), false);
    // A hand-edited file with formulas that do not compile opens to be repaired.
    ersteFehlerhafteFormelZeigen();
    return true;
}

// ---------------------------------------------------------------- saving

bool Reportdesigner::skizzeSchreiben(QString& fehler) const {
    const Projekt& p = m_entwurf.projekt();
    const QSizeF mm = Entwurfsflaeche::seitengroesse(p);
    // Pixels per millimetre, used for the image height and the drawing alike.
    const double m = Skizzenbreite / mm.width();
    QImage bild(Skizzenbreite, std::max(1, int(std::lround(mm.height() * m))), QImage::Format_RGB32);
    bild.fill(Qt::white);
    {
        QPainter maler(&bild);
        maler.setRenderHint(QPainter::Antialiasing);
        maler.setRenderHint(QPainter::TextAntialiasing);
        maler.translate(-12, -12);  // the designer's margin around the page
        Entwurfsflaeche::seiteMalen(maler, p, m);
    }
    QByteArray png;
    {
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        bild.save(&puffer, "PNG");
    }
    return bytesSchreiben(Skizzendatei(m_datei), png, fehler);
}

bool Reportdesigner::speichern() {
    EingabeUebernehmen(this);
    // An unfinished drag becomes an undo step first, so that the saved state is also one the
    // history knows.
    if (m_entwurf.laeuft()) m_entwurf.abschliessen();
    bool fehlerhaft = false;
    FormelnBesuchen(m_entwurf.projekt(), [&](const Formeltext& f, const Formelort&) {
        // The visitor cannot stop early; the short circuit spares the remaining formulas the check
        // once one has failed.
        fehlerhaft = fehlerhaft || m_pruefer.pruefen(f.text).art == Formelbefund::Art::Fehler;
    });
    if (fehlerhaft) {
        ui::MsgBox(fehlerhafteFormelnMeldung(), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
        ersteFehlerhafteFormelZeigen();
        return false;
    }
    // What the reader would refuse is never written.
    const QByteArray json = ProjektAlsJson(m_entwurf.projekt());
    Projekt probe;
    Projektfehler pf;
    // The probe is only a target for reading back and is dropped; the bytes tested here are the
    // ones written below.
    if (!ProjektAusBytes(json, probe, pf)) {
        ui::MsgBox(QStringLiteral("Der Report kann so nicht gespeichert werden:\r\r") + pf.detail,
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
        return false;
    }
    QString fehler;
    QFile alt(m_datei);
    // The previous version is secured before the file is replaced, and a failure here stops the
    // save. A new file has nothing to secure.
    if (alt.exists()) {
        if (!alt.open(QIODevice::ReadOnly) || !bytesSchreiben(Vorgaengerdatei(m_datei), alt.readAll(), fehler)) {
            // Still empty means that opening failed, since bytesSchreiben sets its own text.
            if (fehler.isEmpty()) fehler = QStringLiteral("Die Reportdatei lässt sich nicht lesen: ") + alt.errorString();
            ui::MsgBox(QStringLiteral("Die bisherige Fassung des Reports lässt sich nicht sichern; der Report wurde nicht "
                                      "gespeichert.\r\r") + fehler,
                       ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
            return false;
        }
    }
    if (!bytesSchreiben(m_datei, json, fehler)) {
        ui::MsgBox(fehler, ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
        return false;
    }
    // Set before the sketch is drawn: the report is on disk by now, so a failed sketch only brings
    // a message and the save still counts.
    m_entwurf.gespeichert();
    if (!skizzeSchreiben(fehler))
        ui::MsgBox(QStringLiteral("Der Report wurde gespeichert, seine Skizze nicht:\r\r") + fehler,
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
    return true;
}

// --------------------------------------------------------------- preview

void Reportdesigner::vorschau() {
    EingabeUebernehmen(this);
    if (m_entwurf.laeuft()) m_entwurf.abschliessen();
    // A copy, because it is compiled here and later moved into the job; the draft stays as edited.
    Projekt p = m_entwurf.projekt();
    Projektfehler pf;
    if (!ProjektUebersetzen(p, pf)) {
        ui::MsgBox(QStringLiteral("Der Report enthält fehlerhafte Formeln; die Vorschau ist so nicht möglich."),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
        ersteFehlerhafteFormelZeigen();
        return;
    }
    // A job of its own: the caller's job keeps its definitions and its state.
    if (!m_vorschauJob) m_vorschauJob = JobOeffnen(0);
    auto* werk = dynamic_cast<Druckwerk*>(Maschine(m_vorschauJob));
    if (!werk) return;
    werk->DefinitionenUebernehmen(m_werk);
    werk->DruckoptionSetzen(DruckoptionZiel, 2);
    // Kind and label count are read now because p is moved away in DruckBeginnenMit.
    const Projektart art = p.art;
    const int etiketten = p.bogen.zeilen * p.bogen.spalten;
    int32_t e = werk->DruckBeginnenMit(std::move(p), m_datei, 1, this, windowTitle());
    // Repeats a step that reports a full page, calling Drucken before each new try. After two
    // repeats the code is returned as it is, so a row that fits on no page ends the preview
    // instead of looping.
    auto zeile = [&](auto schritt) {
        int32_t r = schritt();
        for (int versuch = 0; r == DruckSeiteVoll && versuch < 2; ++versuch) {
            werk->Drucken();
            r = schritt();
        }
        return r;
    };
    if (e == 0) {
        switch (art) {
        case Projektart::Liste: {
            e = werk->Drucken();
            // Sample rows until a second page has begun, and some more.
            int danach = 0;
            // If row 31 is the first on page two, rows 31 to 35 are counted and the loop ends
            // after 35 rows.
            for (int i = 0; e == 0 && i < MaxVorschauzeilen && danach < 5; ++i) {
                e = zeile([&] { return werk->ZeileDrucken(); });
                if (werk->AktuelleSeite() >= 2) ++danach;
            }
            // Closing the table may also meet a full page, hence the same retry.
            if (e == 0) e = zeile([&] { return werk->TabelleAbschliessen(); });
            break;
        }
        case Projektart::Karteikarte: e = werk->Drucken(); break;
        case Projektart::Etikett:
            // One call per label, 24 for a sheet of 8 x 3; a full page is the expected end here,
            // not an error.
            for (int i = 0; e == 0 && i < etiketten; ++i) e = werk->Drucken();
            if (e == DruckSeiteVoll) e = 0;
            break;
        }
    }
    // Runs after a failure too, so that the begun print is ended; the earlier error code takes
    // precedence over this one.
    const int32_t ende = werk->DruckBeenden(0);
    if (e == 0) e = ende;
    // A cancelled print ends quietly, with neither a message nor a preview.
    if (e != 0 && e != DruckAbbruch) {
        ui::MsgBox(QStringLiteral("Die Vorschau ist nicht möglich:\r\r") + werk->LetzterFehler(),
                   ui::vbOKOnly | ui::vbExclamation, QStringLiteral("Report-Designer"));
        return;
    }
    if (e == 0) VorschauZeigen(m_vorschauJob, m_datei, {}, this);
}

// ---------------------------------------------------------------- start

void DesignerOeffnen(Druckwerk& werk, QWidget* fenster, const QString& titel, int projekttyp, const QString& datei) {
    // A number outside 1 to 3, such as 0, leaves the choice to the file name; if that tells
    // nothing, it is a list.
    const Projektart art = projekttyp >= 1 && projekttyp <= 3 ? Projektart(projekttyp)
                                                              : ProjektartAusDateiname(datei).value_or(Projektart::Liste);
    Reportdesigner d(werk, fenster, titel, art, datei);
    // The user has already seen the reason, as laden reports a refusal itself.
    if (!d.laden()) return;
    DialogAusfuehren(d);
}

}  // namespace report
