/*
 * Runs one report from its data source to printer, file or preview. ReportAusgeben takes the run
 * lock, clones the source, offers sort orders, defines variables and fields, starts the job,
 * settles target and copies and then prints record by record. Dialogs and the extra steps of the
 * special modes are reached through two replaceable sets of hooks. The state of the run sits in
 * Lauf, and once the lock is held the ways out pass through the lambda beenden, which ends the job
 * and resets the shared ReportEinstellung.
 */
#include "reports/ReportAusgabe.h"

#include <QFileInfo>
#include <QWidget>
#include <cmath>

#include "core/Hilfsfunktionen.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Programmverzeichnis.h"
#include "platform/dao/jetsql/JetSql.h"
#include "platform/report/Ausgabedialog.h"
#include "platform/report/Exportziel.h"
#include "platform/report/Druckmaschine.h"
#include "platform/report/Fortschritt.h"
#include "platform/report/Projektdateien.h"
#include "platform/report/Projekt.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Vorschau.h"
#include "platform/report/VorschauSpeicher.h"
#include "platform/ui/Grid.h"
#include "platform/ui/TabellenArray.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportDaten.h"
#include "reports/ReportModi.h"

using namespace report;

// Wires the engine's own dialogs and preview as the default hooks. The callers test a hook before
// use, so one left empty is skipped or replaced by a fixed result.
ReportDialoge ReportDialogeDerMaschine() {
    ReportDialoge d;
    d.dateiWaehlen = ProjektdateiWaehlen;
    d.ausgabeDialog = AusgabeoptionenDialog;
    d.sortierung = GewaehlteSortierung;
    d.fortschritt = FortschrittSetzen;
    // The preview lives in the job's page store, so no folder of its own.
    d.vorschauZeigen = [](int32_t job, const QString& datei, QWidget* fenster) {
        VorschauZeigen(job, datei, QString(), fenster);
    };
    d.vorschauLoeschen = [](int32_t job, const QString& datei) { VorschauLoeschen(job, datei); };
    return d;
}

// Built on the first call and handed out by reference, so a hook exchanged here stays in force for
// later runs.
ReportDialoge& ReportDialogeAktuell() {
    static ReportDialoge d = ReportDialogeDerMaschine();
    return d;
}

// Lives as long as the program, like the dialogs above. ReportAusgeben uses these steps only when
// KontoblattModus or RechnungsModus is set.
ReportSonderschritte& ReportSonderschritteAktuell() {
    static ReportSonderschritte s = ReportModiDerAusgabe();
    return s;
}

namespace {

const QString Praefix = QStringLiteral("Bei der Reportausgabe ist ein Problem entstanden!\r\r");

// Page full: the engine places nothing, so calling again after the page
// change cannot run forever; the bound guards against an engine that says so
// without end.
constexpr int SeitenwechselHoechstens = 100000;

}  // namespace

// Puts a text for the known result codes behind the common opening and appends the engine's
// detail. An output error with a detail returns early with that detail alone; without one it falls
// through to the plain number.
QString ReportFehlermeldung(int32_t ergebnis, const QString& detail) {
    QString t = Praefix;
    switch (ergebnis) {
    case -4:
        t += QStringLiteral("Sie sollten den Report im Designer aufrufen und auf\reventuelle Fehler überprüfen. "
                            "Eventuell enthält der\rReport Felder aus einer anderen Datenquelle oder ähnliches.");
        break;
    case -11:
        t += QStringLiteral("Der Drucker konnte nicht angesprochen werden.\rSie sollten die Druckersteuerung überprüfen.");
        break;
    case -12:
        t += QStringLiteral("Eventuell ist der Druckspooler voll oder es ist ein\rPapierstau aufgetreten oder ein "
                            "allgemeiner Druckerfehler.");
        break;
    case -24: t += QStringLiteral("Die Reportdatei ist defekt oder hat ein falsches Format."); break;
    case DruckKeinListenobjekt:
        t += QStringLiteral("Der Listen-Report enthält kein Listenobjekt und kann\rdaher nicht ausgegeben werden. "
                            "Bitte prüfen Sie den Report.");
        break;
    case DruckAusgabefehler:
        // The output says itself what failed (the disk, the mail server): a
        // number on top tells the user nothing.
        if (!detail.trimmed().isEmpty()) return t + detail.trimmed();
        [[fallthrough]];
    default: t += QStringLiteral("Der Fehler Nummer: %1 ist aufgetreten!").arg(ergebnis); break;
    }
    // The engine's detail may open with the sentence said above already.
    QString rest = detail;
    // Cuts sentences already said from the front of the detail. For -24 with the detail "Die
    // Reportdatei ist defekt oder hat ein falsches Format. Zeile 3" only "Zeile 3" is left and
    // appended. A sentence further inside the detail stays.
    for (const QString& satz : t.split(u'\r', Qt::SkipEmptyParts))
        if (satz.size() > 1 && rest.startsWith(satz)) rest = rest.mid(satz.size()).trimmed();
    if (!rest.isEmpty()) t += QStringLiteral("\r\r") + rest;
    return t;
}

namespace {

// What one run holds: the job, the clone and the target. It has no destructor, so ende() must be
// reached for the clone to be closed and the job to be ended.
struct Lauf {
    int32_t job = ReportJob;
    dao::Recordset klon;
    bool klonOffen = false;
    QString datei;
    QString titel;  // caption of the calling window
    QWidget* fenster = nullptr;
    int32_t ziel = 0;
    bool beendet = false;

    void melden(int32_t e) { Meldung(ReportFehlermeldung(e, LetzterFehler(job)), knopf::vbOKOnly); }

    // Can be called repeatedly: klonOffen drops to false even when Close throws, so a second call
    // does nothing.
    void schliessen() {
        if (!klonOffen) return;
        try {
            klon.Close();
        } catch (...) {
        }
        klonOffen = false;
    }

    // Steps 16 and 17 in one: the job ends once on every path.
    void ende(bool gedruckt) {
        schliessen();
        if (beendet) return;
        beendet = true;
        // The job is ended before its result is shown, and the return value decides what follows:
        // below 0 is an error to report, DruckAbbruch a cancel that gets no message, 0 or more a
        // finished output.
        const int32_t e = DruckBeenden(job, 0);
        auto& d = ReportDialogeAktuell();
        // An unfinished run shows neither preview nor error message. Stored preview pages are
        // dropped only when ending the job reports a cancel.
        if (!gedruckt) {
            if (ziel == ausgabeziel::Bildschirm && e == DruckAbbruch && d.vorschauLoeschen) d.vorschauLoeschen(job, datei);
            return;
        }
        if (e < 0 && e != DruckAbbruch) {
            melden(e);
        } else if (e >= 0 && ziel == ausgabeziel::Datei) {
            // A file sent by mail: say so and to whom; the mail went out of sight.
            const QString gesendet = report::VersandmeldungNehmen();
            if (!gesendet.isEmpty()) Meldung(gesendet, knopf::vbOKOnly + knopf::vbInformation);
        } else if (e >= 0 && ziel == ausgabeziel::Bildschirm) {
            AktuelleOberflaeche().Ereignisse();
            if (d.vorschauZeigen) d.vorschauZeigen(job, datei, fenster);
            // The pages may go only after vorschauZeigen has returned, since the preview reads
            // them from the job's store.
            if (d.vorschauLoeschen) d.vorschauLoeschen(job, datei);
        } else if (e == DruckAbbruch && ziel == ausgabeziel::Bildschirm && d.vorschauLoeschen) {
            d.vorschauLoeschen(job, datei);
        }
    }
};

// The sort identifiers of the clone: each field with a source table, as
// table & "." & name unless the name holds a "." already.
QStringList sortierkennungen(const dao::Recordset& rs) {
    QStringList k;
    const dao::Felder f = rs.Fields();
    for (int i = 0; i < f.Count(); ++i) {
        try {
            const dao::Field feld = f(i);
            const QString tabelle = feld.SourceTable().trimmed();
            // A field without a source table, such as a computed one, is not offered as a sort.
            // The try stands inside the loop, so a field that cannot be read costs only itself.
            if (tabelle.isEmpty()) continue;
            k << (feld.Name().contains(u'.') ? feld.Name() : feld.SourceTable() + u'.' + feld.Name());
        } catch (...) {
        }
    }
    return k;
}

// The field list for checking a sort. A field with a source table is entered twice, as LfdNr and
// as Journal.LfdNr for example, so both spellings are known to the check.
std::vector<dao::FeldInfo> feldinfos(const dao::Recordset& rs) {
    std::vector<dao::FeldInfo> v;
    const dao::Felder f = rs.Fields();
    for (int i = 0; i < f.Count(); ++i) {
        try {
            const dao::Field feld = f(i);
            v.push_back({feld.Name(), feld.Type(), 0});
            if (!feld.SourceTable().isEmpty() && !feld.Name().contains(u'.'))
                v.push_back({feld.SourceTable() + u'.' + feld.Name(), feld.Type(), 0});
        } catch (...) {
        }
    }
    return v;
}

// Numbers and dates handed over as values take the engine's locale-free
// form, texts go as they are.
QString variablentext(const ReportVariable& v) {
    // The order of the tests matters: dates and Booleans are handled before the general number
    // test, so a date becomes a day number and a Boolean T or F. Null and empty give an empty
    // text.
    if (v.Wert.istNull() || v.Wert.istEmpty()) return {};
    if (v.Wert.istDatum()) return ReportTageszahl(v.Wert.doubleWert());
    if (v.Wert.typ() == vb::VarType::Boolean) return v.Wert.boolWert() ? QStringLiteral("T") : QStringLiteral("F");
    if (v.Wert.istZahl()) return ReportZahl(v.Wert);
    return vb::CStr(v.Wert);
}

QString istAn(bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); }

}  // namespace

// The reference parameters work both ways: Kopien, for one, takes over the number chosen in the
// output dialog. Lesezeichen and Variablen count from 1, their entry 0 is not read. Nothing is
// returned; failures are told by message.
void ReportAusgeben(dao::Recordset& Datenquelle, int32_t& ProjektTyp, bool& NurAuswahl,
                    std::vector<dao::Lesezeichen>& Lesezeichen, bool& Wiederholen, QString& Reportdatei,
                    int32_t& Ausgabeziel, ReportVariablen& Variablen, int16_t& Kopien, QWidget* Fenster,
                    ui::TDBGrid* ArrayGrid, QString& Sortierungen) {
    // The lock object lives until the function returns, so it covers the dialogs and the preview
    // too. ReportEinstellung is shared, and a second run started from an event in between would
    // change it under the first.
    ReportLaufSperre sperre;
    if (!sperre.erhalten()) {
        // The running print owns the record; this one leaves it alone.
        Meldung(ReportLaeuftMeldung, knopf::vbOKOnly + knopf::vbExclamation);
        return;
    }
    ReportEinstellungen& re = ReportEinstellung;
    ReportDialoge& dlg = ReportDialogeAktuell();
    ReportSonderschritte& sonder = ReportSonderschritteAktuell();
    Lauf l;
    l.fenster = Fenster;
    l.titel = Fenster ? Fenster->windowTitle() : QString();
    const int32_t job = l.job;

    // 1, 2
    const bool rasterModus = ArrayGrid && ArrayGrid->Array();
    const bool sondermodus = re.KontoblattModus || re.RechnungsModus;
    bool tabelle = false;
    QString endung;
    switch (ProjektTyp) {
    case projekttyp::Liste:
        endung = OptionstextLesen(job, DruckoptionLetzteSeite);
        // Selects one of two ways to print. With tabelle a record becomes a line through
        // ZeileDrucken and its data are defined as fields; without it a record is printed by
        // Drucken and its data are variables. Lists in a special mode take the second way.
        tabelle = !sondermodus;
        break;
    case projekttyp::Karte: endung = OptionstextLesen(job, DruckoptionKopienImDrucker); break;
    case projekttyp::Etikett: endung = OptionstextLesen(job, DruckoptionKopien); break;
    default: break;
    }
    const bool liste = ProjektTyp == projekttyp::Liste;
    int32_t e = 0;
    QStringList definierteSortierungen;

    // The way out of the run after the lock. The job ends first, while ReportEinstellung still
    // holds the values of this run, then the special mode cleans up, and only then are the
    // settings reset. gedruckt decides whether errors and the preview are shown.
    auto beenden = [&](bool gedruckt) {
        l.ende(gedruckt);
        if (sondermodus && sonder.ende) sonder.ende();
        re.LaufZuruecksetzen();
        AktuelleOberflaeche().Ereignisse();
    };

    // 3
    if (!Reportdatei.isEmpty()) {
        l.datei = Reportdatei;
    } else {
        l.datei = Programmverzeichnis + QStringLiteral("*.") + NullZeichenAbschneiden(endung);
        // Without a file dialog the choice counts as cancelled, so the run ends instead of
        // starting with a pattern as file name.
        e = dlg.dateiWaehlen ? dlg.dateiWaehlen(job, Fenster, QStringLiteral("Reportdatei wählen [") + l.titel + u']',
                                                ProjektTyp + 0x8000, l.datei)
                             : DruckAbbruch;
        l.datei = NullZeichenAbschneiden(l.datei);
        if (e == DruckAbbruch) return beenden(false);
    }

    // 4
    long gesamt = 0;
    try {
        // The clone has its own current record, so printing does not move the caller's recordset.
        // If cloning fails klonOffen stays false, and outside grid mode amEnde then ends the run
        // without records.
        l.klon = Datenquelle.Clone();
        l.klonOffen = true;
    } catch (...) {
    }
    if (rasterModus) gesamt = ArrayGrid->Array()->UpperBound(1);

    // 5
    if (liste && !rasterModus && !re.Selektivdruck) {
        // Offers two orders per field, for example "Konten.KontoNr ASC" and "Konten.KontoNr DESC",
        // then the caller's own from Sortierungen. The same texts are kept in
        // definierteSortierungen, because step 11 accepts only an order found there.
        SortierungenBeginnen(job);
        if (l.klonOffen)
            for (const QString& k : sortierkennungen(l.klon))
                for (const QString& r : {QStringLiteral(" ASC"), QStringLiteral(" DESC")}) {
                    SortierungDefinieren(job, k + r, k + r);
                    definierteSortierungen << k + r;
                }
        if (!Sortierungen.isEmpty()) {
            QStringList teile;
            const int n = TextZerlegenGetrimmt(Sortierungen, QStringLiteral(";"), teile);
            // The parts are read from index 1 up to n. The second test keeps the access inside the
            // list if it holds fewer entries than n says.
            for (int i = 1; i <= n && i < teile.size(); ++i) {
                if (teile[i].isEmpty()) continue;
                SortierungDefinieren(job, teile[i], teile[i]);
                definierteSortierungen << teile[i];
            }
        }
    }

    // 6
    FelderBeginnen(job);
    VariablenBeginnen(job);
    for (size_t i = 1; i < Variablen.size(); ++i) {
        const ReportVariable& v = Variablen[i];
        if (v.Typ == 0) continue;
        try {
            // A picture is passed as a number, other variables as text. A value that cannot be
            // converted leaves out this variable only, since the try is inside the loop.
            if (uint32_t(v.Typ) == TypBild) BildvariableDefinieren(job, v.Name, vb::CLng(v.Wert), TypBild);
            else VariableDefinieren(job, v.Name, variablentext(v), uint32_t(v.Typ));
        } catch (...) {
        }
    }

    // 7
    const ReportArt art = tabelle ? ReportArt::Felder : ReportArt::Variablen;
    ReportFeldliste felder;
    if (l.klonOffen && !rasterModus) felder = ReportFeldliste(l.klon);
    auto datenDefinieren = [&](ReportPhase phase, long zaehler) {
        if (rasterModus) ReportDatenDefinieren(job, phase, art, *ArrayGrid, zaehler, gesamt);
        else felder.definieren(job, phase, art);
    };
    // Names must be defined before DruckBeginnen and before the designer opens, because both work
    // with the fields and variables the job has by then. The Entwurf phase is used once here, the
    // Druck phase for each record printed later.
    datenDefinieren(ReportPhase::Entwurf, 1);
    if (sondermodus && sonder.nachEntwurf) sonder.nachEntwurf(job, NurAuswahl);

    // 8, 9
    e = DruckBeginnen(job, ProjektTyp, l.datei, 0x800, 0, Fenster, QStringLiteral("Reportausgabe"));
    // The designer opens on request or when the layout file is missing. With Wiederholen the run
    // ends after editing and prints nothing; the caller has to start the print anew.
    if (Wiederholen || e == DruckDateiFehlt) {
        const bool fehlte = e == DruckDateiFehlt;
        LayoutBearbeiten(job, Fenster, l.titel, ProjektTyp, l.datei);
        if (Wiederholen) return beenden(false);
        // The job never started: start it once more when the designer saved the file.
        if (!fehlte || !QFileInfo::exists(l.datei)) return beenden(false);
        e = DruckBeginnen(job, ProjektTyp, l.datei, 0x800, 0, Fenster, QStringLiteral("Reportausgabe"));
    }
    if (e == DruckAbbruch) return beenden(false);
    if (e < 0) {
        l.melden(e);
        return beenden(false);
    }

    // 10
    int eigeneKopien = Optionen().DruckKopienManuell ? Kopien : 0;
    // Decides who makes the copies. If the printer can, eigeneKopien goes to 0 and the copy option
    // stays. If not, the option becomes 1 and the copy loop repeats the report: with Kopien 3 and
    // manual copies on, it runs three times with one copy each.
    auto druckerKopien = [&] {
        if (DruckoptionLesen(job, DruckoptionKopienImDrucker) != 0) {
            if (Optionen().DruckKopienManuell) eigeneKopien = 0;
        } else {
            e = DruckoptionSetzen(job, DruckoptionKopien, 1);
        }
    };
    if (Ausgabeziel == ausgabeziel::Abfragen) {
        e = dlg.ausgabeDialog ? dlg.ausgabeDialog(job, Fenster, QStringLiteral("Ausgabeeinstellungen"),
                                                  QStringLiteral("Datenquelle: ") + l.titel)
                              : 0;
        if (e == DruckAbbruch) return beenden(false);
        l.ziel = int32_t(DruckoptionLesen(job, DruckoptionZiel));
        if (l.ziel == ausgabeziel::Drucker) {
            Kopien = int16_t(DruckoptionLesen(job, DruckoptionKopien));
            e = DruckoptionSetzen(job, DruckoptionKopien, Kopien);
            druckerKopien();
        }
    } else {
        l.ziel = Ausgabeziel;
        e = DruckoptionSetzen(job, DruckoptionZiel, l.ziel);
        if (Kopien > 1 && l.ziel == ausgabeziel::Drucker) {
            e = DruckoptionSetzen(job, DruckoptionKopien, Kopien);
            druckerKopien();
        }
        if (l.ziel == ausgabeziel::Datei) {
            const QString& f = re.ExportFormat;
            DruckoptionstextSetzen(job, 2, f);
            const bool mail = re.AlsEmailSenden;
            const std::pair<const char*, QString> parameter[] = {
                {"Export.Path", re.ExportPfad},
                {"Export.File", re.ExportDatei},
                {"Export.Quiet", istAn(!re.ExportDatei.isEmpty())},
                {"Export.SendAsMail", istAn(mail)},
                {"Export.Mail.ShowDialog", istAn(Optionen().EMailDruckMitDialog)},
                {"Export.Mail.To", re.EmailEmpfaenger},
                {"Export.Mail.BCC", QString()},
                {"Export.Mail.Subject", re.EmailBetreff.isEmpty() && mail ? QStringLiteral("Reportausgabe") : re.EmailBetreff},
                {"Export.Mail.Body", re.EmailText.isEmpty() && mail ? QStringLiteral("Reportausgabe") : re.EmailText},
                {"Export.SaveAsZIP", istAn(re.InZipArchiv)},
                {"Export.ZIPPath", re.ExportPfad},
                {"Export.ZIPFile", re.InZipArchiv ? OhneDateiendung(re.ExportDatei) + QStringLiteral(".Zip") : QString()},
            };
            // The parameters belong to the export format f, so they are set under the same name
            // that was chosen as format above. Quiet is 1 once a file name is given, and a mail
            // without subject or text gets a fixed word.
            for (const auto& [k, w] : parameter) ExportparameterSetzen(job, 1, f, QString::fromLatin1(k), w);
        }
        // The record loop runs only while e is 0, so the results of setting the options must not
        // carry over into it.
        e = 0;
    }
    if (!(l.ziel == ausgabeziel::Drucker && Optionen().DruckKopienManuell)) eigeneKopien = 0;

    // 11: only an order offered in step 5, and only when it fits the clone's fields.
    if (liste && !re.Selektivdruck && l.klonOffen) {
        const QString roh = dlg.sortierung ? NullZeichenAbschneiden(dlg.sortierung(job)) : QString();
        if (!roh.trimmed().isEmpty()) {
            AktuelleOberflaeche().Mauszeiger(zeiger::vbHourglass);
            QString grund;
            // The answer must be one of the offered orders, compared without regard to case, and
            // must also pass the syntax check against the clone's fields. Only then is it handed
            // to SetSort.
            bool gut = definierteSortierungen.contains(roh.trimmed(), Qt::CaseInsensitive) &&
                       dao::jet::SortierungPruefen(roh, feldinfos(l.klon), &grund);
            int nummer = 0;
            if (gut) {
                try {
                    l.klon.SetSort(roh);
                    // In DAO a Sort acts only on a recordset opened from the sorted one, hence the
                    // second recordset. The old clone is closed after the new one exists, and the
                    // field list is rebuilt because it was made from the old one.
                    dao::Recordset neu = l.klon.OpenRecordset();
                    l.klon.Close();
                    l.klon = neu;
                    felder = ReportFeldliste(l.klon);
                } catch (const dao::DaoError& f) {
                    gut = false;
                    nummer = int(f.Nummer());
                    grund = f.Beschreibung();
                } catch (...) {
                    gut = false;
                }
            } else if (grund.isEmpty()) {
                grund = QStringLiteral("Die Sortierung \"%1\" wurde nicht angeboten.").arg(roh.trimmed());
            }
            AktuelleOberflaeche().Mauszeiger(zeiger::vbDefault);
            if (!gut) {
                Meldung(QStringLiteral("Fehler beim Neusortieren der Daten!\r\rNr: %1\rBeschreibung: %2").arg(nummer).arg(grund),
                        knopf::vbOKOnly);
                // A failed sort ends the run, so the data are not printed in an order the user did
                // not choose.
                return beenden(false);
            }
        }
    }

    auto amEnde = [&] {
        // A selection without a bookmark prints nothing, not the record the
        // clone happens to stand on.
        if (NurAuswahl && !rasterModus && Lesezeichen.size() < 2) return true;
        // The rows of a grid's array need no recordset beside them; the
        // advance step ends them.
        if (rasterModus) return gesamt <= 0;
        try {
            // Eof is asked anew before each record, because weiter reports false after MoveNext
            // even when that step went past the last record. A recordset that throws here counts
            // as finished.
            return !l.klonOffen || l.klon.Eof();
        } catch (...) {
            return true;
        }
    };
    auto seiteImRahmen = [&] { return AktuelleSeite(job) <= DruckoptionLesen(job, DruckoptionLetzteSeite); };

    // 12
    for (int kopie = 1;;) {
        long zaehler = 1;
        int dokumente = 0;  // documents the special modes printed in this copy
        const long lesezeichen = Lesezeichen.empty() ? 0 : long(Lesezeichen.size()) - 1;
        try {
            if (rasterModus) {
                gesamt = ArrayGrid->Array()->UpperBound(1);
            } else if (NurAuswahl) {
                gesamt = lesezeichen;
                if (lesezeichen >= 1) l.klon.SetBookmark(Lesezeichen[1]);
            } else if (l.klonOffen) {
                if (!l.klon.Eof() || !l.klon.Bof()) {
                    // DAO knows the full RecordCount only after the last record was visited.
                    // MoveFirst then sets the start, which a further copy needs too, as the pass
                    // before left the clone at its end.
                    l.klon.MoveLast();
                    l.klon.MoveFirst();
                }
                gesamt = l.klon.RecordCount();
            }
        } catch (...) {
        }
        // The advance step: true when the records are through.
        auto weiter = [&](long& zaehler) {
            ++zaehler;
            try {
                // A grid as variables hands every row to each record, so a
                // second record would only repeat the first page.
                if (rasterModus) return !tabelle || zaehler > gesamt;
                if (NurAuswahl) {
                    if (zaehler > lesezeichen) return true;
                    l.klon.SetBookmark(Lesezeichen[size_t(zaehler)]);
                    return false;
                }
                l.klon.MoveNext();
                return false;
            } catch (...) {
                return true;  // a bookmark that no longer exists ends the records
            }
        };
        const QString fortschrittText = QStringLiteral("Datenquelle: ") + l.titel +
                                        QStringLiteral("\r\rAnzahl Datensätze: ") + QString::number(gesamt);

        // 13
        while (!amEnde() && seiteImRahmen()) {
            if (tabelle) {
                int n = 0;
                // A table needs its page begun before the first line can be placed. Page full
                // repeats the call, up to the bound.
                while ((e = Drucken(job)) == DruckSeiteVoll && ++n < SeitenwechselHoechstens) {}
                if (e == DruckAbbruch) return beenden(false);
            }
            bool fertig = false;
            while (!amEnde() && e == 0 && seiteImRahmen()) {
                // Must run before the data are defined, since it may prepare or skip the record
                // the clone stands on. Results other than cancel and skip are not looked at.
                const int32_t vorher = sondermodus && sonder.vorDatensatz ? sonder.vorDatensatz(job, l.klon) : 0;
                if (vorher == DruckAbbruch) return beenden(false);
                if (vorher == SonderschrittUeberspringen) {
                    // An account without bookings that is not to print: straight on to the next.
                    if (weiter(zaehler)) fertig = true;
                    if (fertig) break;
                    continue;
                }
                datenDefinieren(ReportPhase::Druck, zaehler);
                // Share of the records done, rounded: record 3 of 8 gives 37.5 and so 38. A grid
                // printed as variables has just one record and shows 100, and a total of 0 shows 0
                // instead of dividing by it.
                const int prozent = rasterModus && !tabelle ? 100
                                    : gesamt > 0            ? int(std::lround(double(zaehler) * 100 / gesamt))
                                                            : 0;
                e = dlg.fortschritt ? dlg.fortschritt(job, fortschrittText, prozent) : 0;
                if (e == DruckAbbruch) return beenden(false);
                int n = 0;
                do {
                    if (tabelle) {
                        e = ZeileDrucken(job);
                        // Page full means the line was not placed: Drucken changes the page, then
                        // the same line is sent again before the clone moves on. n is shared with
                        // the outer loop, so both together stay within the bound.
                        while (e == DruckSeiteVoll && ++n < SeitenwechselHoechstens) {
                            Drucken(job);
                            e = ZeileDrucken(job);
                        }
                    } else {
                        e = Drucken(job);
                    }
                } while (e == DruckSeiteVoll && ++n < SeitenwechselHoechstens);
                if (e == DruckAbbruch) return beenden(false);
                if (sondermodus && sonder.nachDatensatz) {
                    // The step's result replaces that of the print, so an error or cancel in it
                    // ends the records just as one from the engine does.
                    e = sonder.nachDatensatz(job, l.klon);
                    ++dokumente;
                }
                if (e == DruckAbbruch) return beenden(false);
                if (e < 0) break;
                if (weiter(zaehler)) fertig = true;
                if (fertig) break;
            }
            // fertig leaves the page loop as well as the record loop. Without it the outer loop
            // would begin another page, as amEnde cannot tell that the bookmarks or grid rows are
            // used up.
            if (fertig || (rasterModus && gesamt == 0)) break;
            if (e < 0) {
                l.melden(e);
                break;
            }
        }

        // 14: in the special modes each document closed its own table and
        // was reset; ending the table once more would print an empty document.
        if (e == DruckAbbruch) return beenden(false);
        // If a special mode printed no document, for instance because its accounts were skipped,
        // nothing has closed the table yet and it is closed here once.
        const bool abschluss = tabelle || (sondermodus && dokumente == 0);
        int n = 0;
        do {
            if (abschluss) {
                e = TabelleAbschliessen(job);
                // The end of the table may need a new page for its footer, so page full asks for
                // it again.
                if (e == DruckSeiteVoll) e = TabelleAbschliessen(job);
            } else if (e == DruckSeiteVoll) {
                e = Drucken(job);
            }
        } while (e == DruckSeiteVoll && ++n < SeitenwechselHoechstens);
        if (e == DruckAbbruch) return beenden(false);

        // 15
        if (l.ziel == ausgabeziel::Drucker && eigeneKopien > 1 && ++kopie <= eigeneKopien) {
            ProjektZuruecksetzen(job);
            e = 0;
            continue;
        }
        break;
    }

    // 16, 17
    beenden(true);
}
