// Templates, the last e-mail and the placeholders of the e-mail window.

#include "invoicing/EmailVersand.h"

#include <QComboBox>
#include <QHash>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "framework/Hauptfensterdienste.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Textfeld.h"
#include "platform/vb/Fehler.h"
#include "platform/vb/Konvertierung.h"
#include "reports/ReportVariablen.h"

namespace {

// Keeps mail templates as rows of the table Einstellungen and fills placeholders in subject and
// text. A template's key is Vorlagenpraefix plus a five-digit number, its name is read from Wert
// and its "subject|text" from Memowert. VorlagenLaden mirrors the rows in Vorlagentabelle and
// Combo1[1]; saving and deleting change the database and then load again. The list offered for
// insertion and the replacement both build names with Platzhaltername, so an inserted name is
// found again.
constexpr QChar trenner = u'|';
constexpr QChar maske = u'\\';

QString fuenfstellig(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

// Reads the last five characters, so a key ending in "00012" gives 12. An ending that is no number
// gives 0 and can't raise the highest number.
int nummerVon(const QString& schluessel) {
    bool ok = false;
    const int n = schluessel.right(5).toInt(&ok);
    return ok ? n : 0;
}

// Control characters of a value would break the subject's header line.
QString einzeilig(QString s) {
    // Swaps one character for one blank, so a CR LF pair becomes two blanks.
    for (QChar& c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029))
            c = u' ';
    return s;
}

}  // namespace

// --- the stored form ---

QString EmailTeileVerbinden(const QString& betreff, const QString& text) {
    QString s;
    s.reserve(betreff.size() + text.size() + 8);
    // Only the subject is escaped, because splitting stops at the first bare "|" and takes the
    // rest as text. Subject "A|B" with text "x|y" is stored as "A\|B|x|y".
    for (const QChar c : betreff) {
        if (c == trenner || c == maske) s += maske;
        s += c;
    }
    return s + trenner + text;
}

void EmailTeileTrennen(const QString& wert, QString& betreff, QString& text) {
    QString b;
    qsizetype i = 0;
    for (; i < wert.size(); ++i) {
        const QChar c = wert[i];
        if (c == trenner) break;
        // only "\|" and "\\" are escapes, so an older "\" stays as it was
        if (c == maske && i + 1 < wert.size() && (wert[i + 1] == trenner || wert[i + 1] == maske)) {
            // Steps over the escaped character too, so that its "|" isn't taken for the separator.
            b += wert[++i];
            continue;
        }
        b += c;
    }
    betreff = b.trimmed();
    // Without a bare "|" the loop has run to the end: the whole value is the subject and the text
    // is empty.
    text = i < wert.size() ? wert.mid(i + 1).trimmed() : QString();
}

// --- templates ---

void EmailVersand::VorlagenLaden() {
    Combo1[1]->clear();
    Combo1[1]->addItem(QStringLiteral("keine Mail-Vorlage gewählt"));
    Vorlagentabelle.clear();
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT * FROM Einstellungen WHERE Einstellung LIKE '") + Vorlagenpraefix +
                QStringLiteral("*' ORDER BY Einstellung"),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) {
            Vorlage v;
            const vb::Variant memo = rs.Wert(QStringLiteral("Memowert"));
            EmailTeileTrennen(memo.istNull() ? QString() : vb::CStr(memo), v.Betreff, v.Text);
            v.Schluessel = vb::CStr(rs.Wert(QStringLiteral("Einstellung")));
            const vb::Variant name = rs.Wert(QStringLiteral("Wert"));
            v.Name = name.istNull() ? QString() : vb::CStr(name);
            Vorlagentabelle.push_back(v);
        }
        rs.Close();
    });
    // Filled from the table, not from the query, so both keep the same order even if loading broke
    // off. Row 0 is the "no template" entry, hence list row n belongs to table entry n - 1.
    for (const Vorlage& v : Vorlagentabelle) Combo1[1]->addItem(v.Name);
    Combo1[1]->setCurrentIndex(0);
    Combo1_Click(1);
}

void EmailVersand::VorlageSpeichern() {
    const QString name = ui::InputBox(QStringLiteral("Bitte geben Sie einen Suchnamen für die neue EMail-Vorlage ein:"),
                                      QStringLiteral("Neue EMail-Vorlage speichern"), QString());
    if (name.isEmpty()) return;
    // The highest stored number plus 1: a gap or a failed load never
    // overwrites a template.
    int hoechste = 0;
    vb::FehlerUebergehen([&] {
        dao::Recordset rs = AktiverMandant().MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT Einstellung FROM Einstellungen WHERE Einstellung LIKE '") + Vorlagenpraefix +
                QStringLiteral("*'"),
            dao::dbOpenSnapshot);
        for (; !rs.Eof(); rs.MoveNext()) hoechste = std::max(hoechste, nummerVon(vb::CStr(rs.Wert(0))));
        rs.Close();
    });
    // The loaded table counts as well, in case the query above failed. With 00001 and 00002 loaded
    // and 00005 in the database, the new key ends in 00006.
    for (const Vorlage& v : Vorlagentabelle) hoechste = std::max(hoechste, nummerVon(v.Schluessel));
    const QString schluessel = Vorlagenpraefix + fuenfstellig(hoechste + 1);
    // The text is written only once the name has been stored.
    if (EinstellungSchreiben(schluessel, name.left(255)))
        EinstellungSchreiben(schluessel, EmailTeileVerbinden(MskText[1]->Text(), MskText[2]->Text()), true);
    VorlagenLaden();
}

void EmailVersand::VorlageLoeschen() {
    // Row 0 gives -1 and no selection gives -2; both leave without deleting.
    const int zeile = Combo1[1]->currentIndex() - 1;
    if (zeile < 0 || size_t(zeile) >= Vorlagentabelle.size()) return;
    const Vorlage v = Vorlagentabelle[size_t(zeile)];
    if (ui::MsgBox(QStringLiteral("Möchten Sie die folgende gespeicherte Vorlage löschen?\r\n\r\n") + v.Name,
                   ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
        return;
    dao::Database db = AktiverMandant().MandantDatenbank;
    // Deleting and renumbering are one step: all or nothing.
    dao::Workspace& ws = AktiverMandant().Arbeitsbereich;
    // True only between a successful BeginTrans and a successful CommitTrans, so the code after
    // the block knows whether there is something to roll back.
    bool offen = false;
    vb::FehlerUebergehen([&] {
        ws.BeginTrans();
        offen = true;
        db.Execute(QStringLiteral("DELETE FROM Einstellungen Where Einstellung = '") + v.Schluessel + u'\'',
                   dao::dbFailOnError);
        // Closes the gap in ascending key order, after the delete has freed the number. Deleting
        // 00002 of 00001 to 00004 leaves 00001 alone, then turns 00003 into 00002 and 00004 into
        // 00003, each target being free by then.
        int i = 0;
        for (size_t k = 0; k < Vorlagentabelle.size(); ++k) {
            if (int(k) == zeile) continue;
            ++i;
            const QString alt = Vorlagentabelle[k].Schluessel;
            if (nummerVon(alt) == i) continue;
            db.Execute(QStringLiteral("UPDATE Einstellungen Set Einstellung = '") + Vorlagenpraefix + fuenfstellig(i) +
                           QStringLiteral("' WHERE Einstellung = '") + alt + u'\'',
                       dao::dbFailOnError);
        }
        ws.CommitTrans();
        offen = false;
    });
    if (offen) vb::FehlerUebergehen([&] { ws.Rollback(); });
    // Needed after success and rollback alike: the table's keys must match the database before the
    // next command uses them.
    VorlagenLaden();
}

// --- placeholders ---

QString Platzhaltername(const dao::Field& f) {
    const QString name = f.Name();
    if (name.contains(u'.')) return name;
    return f.SourceTable() + u'.' + name;
}

QStringList EmailVersand::Variablenliste() const {
    QStringList liste;
    const auto felder = [&](const dao::Recordset& rs) {
        vb::FehlerUebergehen([&] {
            if (!rs.istOffen()) return;
            const dao::Felder f = rs.Fields();
            for (int i = 0; i < f.Count(); ++i) {
                const dao::Field feld = f(i);
                // Fields without a source field aren't offered for insertion.
                if (!feld.SourceField().isEmpty()) liste << Platzhaltername(feld);
            }
        });
    };
    felder(Kontextdaten);
    if (Kontextart == 2003) felder(Zusatzdaten);
    return liste;
}

void EmailVersand::VariablenlisteZeigen(int feld) {
    if (feld < 1 || feld > 2 || !PopupAuswahlZeigen) return;
    const QStringList variablen = Variablenliste();
    QStringList eintraege = variablen;
    eintraege << QString() << QStringLiteral("Allgemeines.AusgabeReportDatum") << QString()
              << QStringLiteral("Abbruch;Ende");
    const int wahl = PopupAuswahlZeigen(eintraege, false, this, QStringLiteral("Variable einfügen"), 0, 0);
    // positions from 1; the last is "Abbruch", the empty ones are separators
    if (wahl < 1 || wahl >= eintraege.size()) return;
    const QString name = eintraege[wahl - 1];
    if (name.isEmpty()) return;
    ui::Textfeld* t = MskText[size_t(feld)];
    const QString einfuegen = u'{' + name + u'}';
    const QString alt = t->Text();
    // The selection is clamped to the text and replaced by the placeholder. In "Hallo Welt" with
    // start 6 and length 4, "{Kunden.Name}" gives "Hallo {Kunden.Name}" and puts the cursor at 19.
    const int anfang = std::clamp(t->SelStart(), 0, int(alt.size()));
    const int laenge = std::clamp(t->SelLength(), 0, int(alt.size()) - anfang);
    t->setText(alt.left(anfang) + einfuegen + alt.mid(anfang + laenge));
    t->setSelStart(anfang + int(einfuegen.size()));
    t->setFocus();
}

QString PlatzhalterEinsetzen(const QString& text, const std::vector<const dao::Recordset*>& daten, bool betreff) {
    if (!text.contains(u'{')) return text;
    // name (lower case) -> record set and field; the first that has it wins
    struct Quelle {
        const dao::Recordset* rs;
        int feld;
    };
    QHash<QString, Quelle> namen;
    for (const dao::Recordset* rs : daten) {
        if (!rs) continue;
        vb::FehlerUebergehen([&] {
            if (!rs->istOffen()) return;
            const dao::Felder f = rs->Fields();
            for (int i = 0; i < f.Count(); ++i) {
                const QString n = Platzhaltername(f(i)).toLower();
                if (!namen.contains(n)) namen.insert(n, {rs, i});
            }
        });
    }
    // Inserted last, and QHash replaces an existing entry, so the report date wins over a field of
    // the same name.
    namen.insert(QStringLiteral("allgemeines.ausgabereportdatum"), {nullptr, -1});

    QString aus;
    aus.reserve(text.size() + 64);
    qsizetype pos = 0;
    for (;;) {
        const qsizetype auf = text.indexOf(u'{', pos);
        if (auf < 0) break;
        const qsizetype zu = text.indexOf(u'}', auf + 1);
        if (zu < 0) break;
        aus += QStringView(text).mid(pos, auf - pos);
        const auto it = namen.constFind(QStringView(text).mid(auf + 1, zu - auf - 1).toString().toLower());
        bool ersetzt = false;
        if (it != namen.constEnd()) {
            QString wert;
            if (!it->rs) {
                wert = AusgabeReportDatum.toString(QStringLiteral("dd.MM.yyyy"));
                ersetzt = true;
            } else {
                // a record set without a current record leaves the placeholder
                vb::FehlerUebergehen([&] {
                    if (it->rs->Bof() || it->rs->Eof()) return;
                    const vb::Variant v = it->rs->Wert(it->feld);
                    // A null value counts as replaced: the placeholder disappears and nothing
                    // takes its place.
                    wert = v.istNull() || v.istEmpty() ? QString() : vb::CStr(v);
                    // Set after the value has been read, so a failing read also leaves the
                    // placeholder standing.
                    ersetzt = true;
                });
            }
            if (ersetzt) {
                aus += betreff ? einzeilig(wert) : wert;
                pos = zu + 1;
            }
        }
        // Only the brace is copied and the search resumes right behind it. In "{x {Kunden.Name}"
        // the first attempt looks up "x {Kunden.Name" and fails, the second finds the real
        // placeholder.
        if (!ersetzt) {
            aus += u'{';
            pos = auf + 1;
        }
    }
    // Adds what follows the last handled brace, including a "{" that is never closed.
    aus += QStringView(text).mid(pos);
    return aus;
}

QString EmailVersand::VariablenEinsetzen(const QString& text, bool betreff) const {
    // Order matters: for a name found in both sets, Kontextdaten supplies the value.
    std::vector<const dao::Recordset*> daten{&Kontextdaten};
    if (Kontextart == 2003) daten.push_back(&Zusatzdaten);
    return PlatzhalterEinsetzen(text, daten, betreff);
}
