/*
 * Runs the dialog in which the user picks a report file, an output target and its details, and
 * puts the result into the shared ReportEinstellung that the print run then reads. ReportAuswahl
 * first refuses while a run is active, then lists the project files of one category, fills the
 * dialog from the stored defaults, shows it and turns the choice into settings. The helpers before
 * it decide which category a file belongs to, find a free project name, split and complete export
 * paths, and pack the defaults into one comma-separated text and back. A cancelled dialog or a
 * missing project resets the run.
 */
#include "reports/ReportAuswahl.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSpinBox>
#include <algorithm>
#include <memory>

#include "core/Einstellungen.h"
#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/vb/Konvertierung.h"
#include "platform/report/Exportziel.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/ReportJob.h"
#include "reports/DruckLL.h"

namespace {

const QString OhneBeschreibung = QStringLiteral("ohne Beschreibung");
constexpr int BeschreibungHoechstens = 1024;
// Parts the mail subject from the mail text in the stored value. It is the ordinary letter U+00FF,
// so a subject containing it must be masked.
const QChar Chr255(0xFF);

QString falten(const QString& t) { return t.toCaseFolded(); }

// The categories of the program a file name may begin with: the table's
// plain entries and the account sheet's eight; "G" & n & "Jour" and
// "G" & n & "Vorg" by their pattern.
const QStringList& bekannteKategorien() {
    // Built once, on first use. Entries with "*" or "#" are left out, because they could never
    // match as a literal prefix.
    static const QStringList k = [] {
        QStringList r;
        for (const Reportkategorie& e : Reportkategorien()) {
            const QString t = QString::fromUtf8(e.kategorie);
            if (!t.isEmpty() && !t.contains(u'*') && !t.contains(u'#')) r << falten(t);
        }
        for (bool endlos : {false, true})
            for (bool monat : {false, true})
                for (bool kasse : {false, true}) r << falten(KontoblattKategorie(endlos, monat, kasse));
        return r;
    }();
    return k;
}

// Length of the longest category the name begins with (its folded form).
qsizetype laengsteKategorie(const QString& gefaltet) {
    // Stays 0 when no known category fits; GehoertZuKategorie then accepts the name on its prefix
    // alone.
    qsizetype n = 0;
    for (const QString& k : bekannteKategorien())
        if (k.size() > n && gefaltet.startsWith(k)) n = k.size();
    // The pattern is in lower case because it runs on the folded name: "g12jour3.lst" gives 7, the
    // length of "g12jour".
    static const QRegularExpression gruppiert(QStringLiteral("^g\\d+(jour|vorg)"));
    const QRegularExpressionMatch m = gruppiert.match(gefaltet);
    if (m.hasMatch() && m.capturedLength() > n) n = m.capturedLength();
    return n;
}

// "%" and the separator as "%25" and "%2C" (or "%FF"); other text stays,
// so that values stored before the escaping read as they were.
QString maskieren(QString t, QChar trenner) {
    // "%" has to go first; otherwise the "%" of a fresh "%2C" would be escaped again. "a,50%"
    // becomes "a%2C50%25".
    t.replace(u'%', QStringLiteral("%25"));
    return t.replace(trenner, trenner == u',' ? QStringLiteral("%2C") : QStringLiteral("%FF"));
}

// Reads from left to right once, so a decoded "%" never starts a new code: "%252C" gives "%2C",
// not a comma. Codes other than the three, and a "%" with fewer than two characters after it, stay
// as they are.
QString demaskieren(const QString& t) {
    QString r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] == u'%' && i + 2 < t.size()) {
            const QStringView code = QStringView(t).mid(i + 1, 2);
            if (code == u"25") { r += u'%'; i += 2; continue; }
            if (code == u"2C") { r += u','; i += 2; continue; }
            if (code == u"FF") { r += Chr255; i += 2; continue; }
        }
        r += t[i];
    }
    return r;
}

// Clamped while still a double, since converting a double outside the range of int is undefined.
int ganzzahl(const QString& t) { return int(std::clamp(vb::Val(vb::Variant(t)), -1e6, 1e6)); }

}  // namespace

// A prefix alone is not enough, because one category can begin with another. "G1Jour3.lst" belongs
// to "G1Jour" (longest match 6, length 6) but not to "G" (6 is more than 1). Case is ignored.
bool GehoertZuKategorie(const QString& dateiname, const QString& kategorie) {
    const QString n = falten(dateiname), k = falten(kategorie);
    if (!n.startsWith(k)) return false;
    return laengsteKategorie(n) <= k.size();
}

// Only finds the name and creates no file, so two calls without a file written in between return
// the same one. Numbering starts at 1 and fills gaps: with 1 and 3 taken, the result ends in 2.
QString NeuerProjektname(const QString& kategorie, int32_t typ) {
    const QString endung = ProjektEndung(typ);
    // Counted on until a name is free; DateiVorhanden finds a name that
    // differs only in case too.
    for (long n = 1;; ++n) {
        const QString name = kategorie + QString::number(n) + endung;
        if (!DateiVorhanden(Programmverzeichnis + name)) return name;
    }
}

// A bare name goes to the documents folder, and "sub/a.pdf" to "sub" below it. Empty input or a
// trailing "/" leaves datei empty, which BenutzerdateiPfad passes on as an empty path.
void BenutzerdateiAufteilen(const QString& eingabe, QString& ordner, QString& datei) {
    const QString e = PfadNormalisieren(eingabe.trimmed());
    const qsizetype s = e.lastIndexOf(u'/');
    if (s < 0) {
        ordner = PfadMitBackslash(report::Dokumentenordner());
        datei = e;
        return;
    }
    // The slash is kept so that "/a.pdf" yields the root "/"; an empty folder would count as
    // relative.
    QString o = e.left(s + 1);
    // A folder given relative to nothing in particular lands in the documents folder too.
    if (!QDir::isAbsolutePath(o)) o = QDir(report::Dokumentenordner()).filePath(o);
    // cleanPath drops the trailing separator, and callers join ordner and datei directly, so it
    // has to be put back.
    ordner = PfadMitBackslash(QDir::cleanPath(o));
    datei = e.mid(s + 1);
}

QString BenutzerdateiPfad(const QString& eingabe) {
    QString ordner, datei;
    BenutzerdateiAufteilen(eingabe, ordner, datei);
    return datei.isEmpty() ? QString() : ordner + datei;
}

QString ExportEndung(const QString& format) {
    return format.compare(QLatin1String("XLS"), Qt::CaseInsensitive) == 0 ? QStringLiteral("XLSX") : format;
}

// With format "PDF", "a" becomes "a.PDF". An empty name stays empty, so that no file called just
// ".PDF" arises.
QString MitExportEndung(const QString& datei, const QString& format) {
    if (datei.isEmpty() || format.isEmpty()) return datei;
    const QString endung = u'.' + ExportEndung(format);
    // Length 5 means a four-letter ending such as ".XLSX", whose first four characters are the old
    // form. The added letter follows the case of the last one: "a.xls" becomes "a.xlsx", "A.XLS"
    // becomes "A.XLSX".
    if (datei.contains(endung, Qt::CaseInsensitive)) return datei;
    // An old ".xls" becomes the ".xlsx" the engine writes.
    if (endung.size() == 5 && datei.endsWith(endung.left(4), Qt::CaseInsensitive))
        return datei + (datei.back().isLower() ? u'x' : u'X');
    return datei + endung;
}

// Position is meaning here: the two empty fields hold places 5 and 6, so that format stays seventh
// and zip eighth. Target 3, 2 copies, file "a,b.pdf", no address, PDF and zip "1" give
// "3,2,a%2Cb.pdf,,,,PDF,1".
QString VorgabenListe(const ReportVorgaben& v) {
    const QStringList teile = {QString::number(v.ausgabe), QString::number(v.kopien), maskieren(v.exportdatei, u','),
                               maskieren(v.emailAdresse, u','), QString(), QString(), maskieren(v.format, u','), v.zip};
    return teile.join(u',');
}

ReportVorgaben VorgabenAusListe(const QString& liste) {
    QStringList t;
    TextZerlegen(liste, QStringLiteral(","), t);
    // Fields count from 1 here. A list that is too short yields empty texts, and so 0 for the
    // numbers.
    auto teil = [&](int i) { return i < t.size() ? demaskieren(t[i]) : QString(); };
    ReportVorgaben v;
    v.ausgabe = ganzzahl(teil(1));
    v.kopien = ganzzahl(teil(2));
    v.exportdatei = teil(3);
    v.emailAdresse = teil(4);
    v.format = teil(7);
    v.zip = teil(8);
    return v;
}

// Wert is asked first, then Memowert, then the built-in list; VorgabenSchreiben relies on this
// order.
ReportVorgaben VorgabenLesen(const QString& kategorie) {
    const QString schluessel = VorgabeRptEinstellungenSchluessel(kategorie);
    QString liste = EinstellungLesen(schluessel);
    if (liste.isEmpty()) liste = EinstellungLesen(schluessel, vb::Variant(), true);
    if (liste.isEmpty()) liste = VorgabeRptEinstellungenLeer;
    ReportVorgaben v = VorgabenAusListe(liste);
    // Subject, then text: the text is all after the first Chr(255).
    const QString mail = EinstellungLesen(VorgabeRptEmailSchluessel(kategorie), vb::Variant(), true);
    const qsizetype p = mail.indexOf(Chr255);
    // Only the subject is unmasked, as only the subject was masked on writing. Without a separator
    // the whole value is the subject.
    v.emailBetreff = demaskieren((p < 0 ? mail : mail.left(p)).trimmed());
    v.emailText = p < 0 ? QString() : mail.mid(p + 1).trimmed();
    return v;
}

bool VorgabenSchreiben(const QString& kategorie, const ReportVorgaben& v) {
    const QString schluessel = VorgabeRptEinstellungenSchluessel(kategorie);
    const QString liste = VorgabenListe(v);
    bool ok;
    // The length is that of the masked list, which may exceed what the user typed.
    if (liste.size() <= 255) {
        // The new value is written before the other place is emptied, and "&&" stops at a failure.
        // If the first write fails, the other place keeps its earlier list.
        ok = EinstellungSchreiben(schluessel, liste) && EinstellungSchreiben(schluessel, QString(), true);
    } else {
        // Too long for Wert: the list goes to Memowert, an empty Wert sends the reader there.
        ok = EinstellungSchreiben(schluessel, liste, true) && EinstellungSchreiben(schluessel, QString());
    }
    const QString mail = maskieren(v.emailBetreff, Chr255) + Chr255 + v.emailText;
    // The mail is written even if the list failed, because the call stands left of "&& ok"; the
    // result is true only if all writes succeeded.
    return EinstellungSchreiben(VorgabeRptEmailSchluessel(kategorie), mail, true) && ok;
}

void ReportAuswahl(const QString& Kategorie, bool& Abbruch, const QFont& Schrift) {
    if (ReportLaeuft()) {
        // The running print owns the record.
        Meldung(ReportLaeuftMeldung, knopf::vbOKOnly + knopf::vbExclamation);
        Abbruch = true;
        return;
    }
    ReportEinstellungen& re = ReportEinstellung;
    // 1, 2
    re.AuswahlBeginnen();
    // The window active now may be deleted while the dialog is shown, and
    // the dialog with it as its child: held by QPointer, a dialog gone with
    // its window counts as cancelled and is not deleted twice.
    const QPointer<DruckLL> dialog = new DruckLL(QApplication::activeWindow());
    DruckLL& d = *dialog;
    d.AnzeigeFont = Schrift;
    d.Laden();

    // 3, 4
    d.VideoSoftElastic2->setTitle(QStringLiteral("Reportdateien  (Dateimaske: ") + Kategorie + QStringLiteral("*.)"));
    // In upper case, because the rows are compared in upper case further down.
    const QString vorgabe = EinstellungLesen(VorgabeRptSchluessel(Kategorie)).toUpper();

    // 5, 6
    std::vector<int32_t> typen;
    // A preset type without a known ending leaves typen empty, and the list with it.
    if (re.AlleTypen) typen = {projekttyp::Liste, projekttyp::Karte, projekttyp::Etikett};
    else if (!ProjektEndung(re.VorgabeTyp).isEmpty()) typen = {re.VorgabeTyp};
    for (int32_t typ : typen) {
        for (const report::Projekteintrag& p : report::ProjekteAuflisten(Programmverzeichnis, Kategorie, {ProjektEndung(typ)})) {
            // The search by prefix also finds files of longer categories; these are dropped here.
            if (!GehoertZuKategorie(p.name, Kategorie)) continue;
            QString b = p.beschreibung.left(BeschreibungHoechstens);
            if (b.isEmpty() || b == QLatin1String("? (default)")) b = OhneBeschreibung;
            // The " : " is read back after the dialog to cut the file name off the chosen row.
            d.List1->addItem(p.name + QStringLiteral(" : ") + b);
        }
    }

    // 7
    if (!vorgabe.isEmpty())
        for (int i = 0; i < d.List1->count(); ++i)
            if (d.List1->item(i)->text().left(vorgabe.size()).toUpper() == vorgabe) {
                d.List1->setCurrentRow(i);
                break;
            }
    if (!d.List1->currentItem() && d.List1->count() > 0) d.List1->setCurrentRow(0);

    // 8, 9
    const ReportVorgaben v = VorgabenLesen(Kategorie);
    // A stored target outside 0 to 4 falls back to 0.
    if (Optionen().ReportZielSpeichern) d.ArtSetzen(v.ausgabe < 0 || v.ausgabe > 4 ? 0 : v.ausgabe);
    if (v.kopien > 1) d.Kopien->setValue(v.kopien);
    d.Exportdatei->setText(v.exportdatei);
    // An address handed over for this run takes precedence over the stored one.
    d.EMailAdresse->setText(re.EmailAdresse.isEmpty() ? v.emailAdresse : re.EmailAdresse);
    static const QStringList formate = {QStringLiteral("PDF"), QStringLiteral("XML"), QStringLiteral("RTF"), QStringLiteral("XLS")};
    // The order of formate must match the index DateiArtSetzen expects. An unknown format leaves
    // the dialog's own choice.
    if (const qsizetype f = formate.indexOf(v.format); f >= 0) d.DateiArtSetzen(int(f));
    if (!v.zip.isEmpty()) d.Ziparchiv->setChecked(ganzzahl(v.zip) == 1);
    d.EMailBetreff->setText(v.emailBetreff);
    d.EMailText->setPlainText(v.emailText);

    // 10
    DruckLLZeigen(d);
    // The reference d is dangling once the dialog is gone, so this path must return before
    // anything reads it.
    if (!dialog) {
        Abbruch = true;
        re.LaufZuruecksetzen();
        AktuelleOberflaeche().Ereignisse();
        return;
    }
    Abbruch = d.Druckabbruch;

    if (!Abbruch) {
        // 11
        QString zeile = d.Tag.trimmed();
        re.Aktion = int16_t(ganzzahl(d.List1Tag));
        // Tells the caller to open its data and call again after this run.
        if (re.Aktion >= 2) re.Wiederholen = true;
        if (re.Aktion == 3) {
            re.ProjektTyp = re.VorgabeTyp;
            // Given the form of a list row, so that the cutting below serves new and existing
            // projects alike.
            zeile = NeuerProjektname(Kategorie, re.VorgabeTyp) + QStringLiteral(" :");
        }
        qsizetype trenner = zeile.indexOf(QStringLiteral(" :"));
        if (trenner < 0) trenner = zeile.indexOf(u':');
        const QString datei = trenner < 0 ? QString() : zeile.left(trenner).trimmed();
        if (datei.isEmpty()) {
            // No project to print with: nothing happens but the note.
            Meldung(QStringLiteral("Für \"") + Kategorie +
                        QStringLiteral("\" gibt es noch keinen Report.\r\rLegen Sie mit \"Neuer Report\" einen an."),
                    knopf::vbOKOnly + knopf::vbInformation);
            Abbruch = true;
            re.Wiederholen = false;
        } else {
            // Becomes the preselected row the next time this category is opened.
            EinstellungSchreiben(VorgabeRptSchluessel(Kategorie), datei);
            re.Reportdatei = Programmverzeichnis + datei;
            // The file's own ending decides, since the list may mix types; 0 keeps the type set
            // before.
            if (const int32_t typ = ProjekttypVonDatei(datei)) re.ProjektTyp = typ;
            switch (d.AusgabeZielRpt) {
            case 0:
                re.Ausgabeziel = ausgabeziel::Bildschirm;
                report::OptionstextSetzen(ReportJob, 24, d.EMailAdresse->text());
                report::OptionstextSetzen(ReportJob, 27, d.EMailBetreff->text());
                break;
            case 1:
                re.Ausgabeziel = ausgabeziel::Drucker;
                if (d.Kopien->value() > 1) re.Kopien = int16_t(d.Kopien->value());
                break;
            case 2: re.Ausgabeziel = ausgabeziel::Fax; break;
            case 3: {
                // Must be set before the path is split, because MitExportEndung takes the ending
                // from it.
                re.ExportFormat = ExportformatVonIndex(d.DateiArtIndex());
                re.InZipArchiv = d.Ziparchiv->isChecked();
                re.Ausgabeziel = ausgabeziel::Datei;
                BenutzerdateiAufteilen(MitExportEndung(d.Exportdatei->text().trimmed(), re.ExportFormat), re.ExportPfad,
                                       re.ExportDatei);
                if (d.EmailAusgabe->isChecked()) {
                    re.AlsEmailSenden = true;
                    re.EmailEmpfaenger = d.EMailAdresse->text();
                    re.EmailBetreff = d.EMailBetreff->text();
                    re.EmailText = d.EMailText->toPlainText();
                }
                break;
            }
            default: re.Ausgabeziel = ausgabeziel::Abfragen; break;
            }
            // Target 4 stores nothing, so the defaults saved earlier survive.
            if (d.AusgabeZielRpt != 4) {
                ReportVorgaben n;
                n.ausgabe = d.AusgabeZielRpt;
                n.kopien = d.Kopien->value();
                // The text as typed, not the completed path, so the dialog shows the same entry
                // again.
                n.exportdatei = d.Exportdatei->text();
                n.emailAdresse = d.EMailAdresse->text();
                n.emailBetreff = d.EMailBetreff->text();
                n.emailText = d.EMailText->toPlainText();
                n.format = re.ExportFormat;
                n.zip = d.Ziparchiv->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
                VorgabenSchreiben(Kategorie, n);
            }
        }
    }
    // 12
    if (Abbruch) re.LaufZuruecksetzen();
    // 13
    delete dialog.data();
    AktuelleOberflaeche().Ereignisse();
}
