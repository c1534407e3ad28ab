// The year page of the accounts window: the Kontenwerte row of the display
// year in the fields and the month table, its save, the year buttons, the
// balance form, the chart and the budget split.

#include <QApplication>

#include "core/Benutzerrechte.h"
#include "core/Hilfsfunktionen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Optionen.h"
#include "core/Waehrung.h"
#include "core/Zeitraum.h"
#include "masterdata/StammMaske.h"
#include "platform/ui/Datensteuerung.h"
#include "platform/ui/Grid.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Register.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Rohsql.h"
#include "button/QXXPButton.h"

#include <QLabel>

// Shows an account's figures for one year, lets them be edited and writes them back.
// KontoJahreswerte is the shared buffer: row 0 holds the opening debit, the opening credit and the
// year budget, rows 1 to 12 hold debit, credit and budget of the months. KontenwerteLesen fills
// it, JahreswerteAnzeigen turns it into the rows of KontoTabelle, and KontenwerteSpeichern writes
// the fields and the table's budget column to the database. Edited month budgets live only in that
// table until they are saved. jahrWechseln therefore saves pending changes before it loads another
// year.
std::function<void(const Grafiktabelle&, const QString&, int16_t, const QString&, const QString&)> JahresgrafikZeigen;

namespace {

const QChar cr(13);

// Null, empty and unreadable values count as zero, so the totals can be formed without further
// checks.
vb::Currency betrag(const vb::Variant& v) {
    const vb::Variant w = NullZuWert(v);
    if (w.istEmpty()) return {};
    try {
        return vb::CCur(w);
    } catch (const vb::Fehler&) {
        return {};
    }
}

// The value a number field holds, with what is typed but not yet taken.
vb::Currency feldwert(const ui::Zahlenfeld* f) {
    double d = f->ValueDouble();
    if (f->hatFokus()) {
        const QString t = f->Text().trimmed();
        if (t.isEmpty()) d = 0;
        else if (!f->textLesen(t, d)) d = f->ValueDouble();
    }
    return vb::Currency::ausDouble(d);
}

vb::Variant zelle(vb::Currency c) { return vb::Variant(c); }

// Builds the column name with a two-digit month: 3 and "Soll" give Monat03Soll.
QString monatsfeld(int m, const char* seite) {
    return QStringLiteral("Monat%1%2").arg(m, 2, 10, QLatin1Char('0')).arg(QLatin1String(seite));
}
QString budgetfeld(int m) { return QStringLiteral("BudgetMonat%1").arg(m, 2, 10, QLatin1Char('0')); }

}  // namespace

// Returns true only if a row was found and read. In all other cases the buffer holds zeros and
// Manuell is false, so the caller can show the result without testing it.
bool StammMaske::KontenwerteLesen(const QString& KontoNr, int16_t Jahr, bool& Manuell) {
    KontoJahreswerte.assign(14, std::vector<vb::Currency>(3));
    Manuell = false;
    if (KontoNr.trimmed().isEmpty()) return false;
    try {
        dao::Recordset& rs = AktiverMandant().KontenwerteRecordset;
        // The key is account number and year in this order, so the recordset must be on an index
        // of these two. The recordset is shared by the client's windows, so its position holds
        // only until the next Seek.
        rs.Seek(QStringLiteral("="), vb::Variant(KontoNr), vb::Variant(Jahr));
        if (rs.NoMatch()) return false;
        KontoJahreswerte[0][0] = betrag(rs.Wert(QStringLiteral("ABSoll")));
        KontoJahreswerte[0][1] = betrag(rs.Wert(QStringLiteral("ABHaben")));
        KontoJahreswerte[0][2] = betrag(rs.Wert(QStringLiteral("Budget")));
        for (int m = 1; m <= 12; ++m) {
            KontoJahreswerte[size_t(m)][0] = betrag(rs.Wert(monatsfeld(m, "Soll")));
            KontoJahreswerte[size_t(m)][1] = betrag(rs.Wert(monatsfeld(m, "Haben")));
            KontoJahreswerte[size_t(m)][2] = betrag(rs.Wert(budgetfeld(m)));
        }
        const vb::Variant man = rs.Wert(QStringLiteral("ManuellerABWert"));
        Manuell = !man.istNull() && !man.istEmpty() && vb::CBool(man);
        return true;
    } catch (const vb::Fehler&) {
        // A locked or missing row shows zeros.
        KontoJahreswerte.assign(14, std::vector<vb::Currency>(3));
        return false;
    }
}

// With false the year is read from the database and unsaved entries on the page are dropped. With
// true the opening values and the budget come from the fields, the monthly debits and credits from
// the buffer, and the budget column stays as it is.
void StammMaske::JahreswerteAnzeigen(bool NurNeuberechnen) {
    // The flag stops a nested call while the fields are being filled. It must be reset at the end,
    // or the page would not refresh again.
    if (Stammdatenart != 1 || m_jahreswerteLaden) return;
    m_jahreswerteLaden = true;
    if (KontoJahreswerte.size() != 14) KontoJahreswerte.assign(14, std::vector<vb::Currency>(3));
    auto& w = KontoJahreswerte;
    if (!NurNeuberechnen) {
        bool manuell = false;
        const QString nr = HatDaten() || NeuerDatensatz ? vb::CStr(NullZuWert(ui::GebundenerWert(TDBText1[0]))) : QString();
        // The number 0 is treated like a missing one and shows an empty year.
        KontenwerteLesen(nr == QLatin1String("0") ? QString() : nr, Wertejahr, manuell);
        Mh3dCheck1[0]->setValue(manuell ? 1 : 0);
        ABWert[0]->setValue(vb::Variant(w[0][0].toDouble()));
        ABWert[1]->setValue(vb::Variant(w[0][1].toDouble()));
        Budget->setValue(vb::Variant(w[0][2].toDouble()));
        // These values came from the database, so the change marks are taken back. Otherwise
        // KontenwerteGeaendert would report an edit nobody made.
        for (QWidget* f : {static_cast<QWidget*>(ABWert[0]), static_cast<QWidget*>(ABWert[1]),
                           static_cast<QWidget*>(Budget), static_cast<QWidget*>(Mh3dCheck1[0])})
            ui::GebundenGeaendertSetzen(f, false);
        MonatsbudgetsGeaendert = false;
        // A cell still being edited belongs to the values shown before and must not end up in the
        // newly loaded ones.
        if (TDBGrid2[0]->DataChanged()) TDBGrid2[0]->CancelUpdate();
    } else {
        w[0][0] = feldwert(ABWert[0]);
        w[0][1] = feldwert(ABWert[1]);
        w[0][2] = feldwert(Budget);
    }
    vb::Currency soll = w[0][0], haben = w[0][1];
    const bool fortlaufend = Optionen().KontenSaldoForm;
    for (int m = 1; m <= 12; ++m) {
        const vb::Currency s = w[size_t(m)][0], h = w[size_t(m)][1];
        KontoTabelle.SetValue(m, 1, zelle(s));
        KontoTabelle.SetValue(m, 2, zelle(h));
        soll += s;
        haben += h;
        // With an opening debit of 100 and a January of 50 debit and 20 credit, the running form
        // shows 130 and the monthly form 30.
        KontoTabelle.SetValue(m, 3, zelle(fortlaufend ? soll - haben : s - h));
        // On a mere recalculation the column is left alone, because typed or split month budgets
        // are not yet in the buffer.
        if (!NurNeuberechnen) KontoTabelle.SetValue(m, 4, zelle(w[size_t(m)][2]));
    }
    const vb::Currency d = soll - haben;
    KontoTabelle.SetValue(13, 1, zelle(soll));
    KontoTabelle.SetValue(13, 2, zelle(haben));
    KontoTabelle.SetValue(13, 3, zelle(d));
    // Row 14 puts the closing balance on its own side as a positive amount: a difference of -40
    // appears as 40 in the credit column. At zero both cells stay empty.
    KontoTabelle.SetValue(14, 1, d > vb::Currency{} ? zelle(d) : vb::Variant());
    KontoTabelle.SetValue(14, 2, d < vb::Currency{} ? zelle(-d) : vb::Variant());
    const vb::Currency budget = w[0][2];
    if (budget != vb::Currency{}) {
        KontoTabelle.SetValue(14, 3, vb::Variant(QStringLiteral("Budgetrest")));
        // Expense budgets count down by what was spent, revenue budgets by
        // what came in; other kinds have no direction, so no rest.
        const int art = SSDBOptSet1[0]->Value();
        // With a budget of 1200, an expense account with a balance of 500 has 700 left. A revenue
        // account has its balance on the credit side, so -500 also leaves 700.
        if (art == 1) KontoTabelle.SetValue(14, 4, zelle(budget - d));
        else if (art == 2) KontoTabelle.SetValue(14, 4, zelle(budget + d));
        else KontoTabelle.SetValue(14, 4, vb::Variant());
    } else {
        KontoTabelle.SetValue(14, 3, vb::Variant());
        KontoTabelle.SetValue(14, 4, vb::Variant());
    }
    TDBGrid2[0]->Refresh();
    m_jahreswerteLaden = false;
}

// Covers the marks of the four fields, the flag for month budgets and a cell whose edit is not
// finished yet.
bool StammMaske::KontenwerteGeaendert() const {
    if (Stammdatenart != 1) return false;
    for (const QWidget* f : {static_cast<const QWidget*>(ABWert[0]), static_cast<const QWidget*>(ABWert[1]),
                             static_cast<const QWidget*>(Budget), static_cast<const QWidget*>(Mh3dCheck1[0])})
        if (ui::GebundenGeaendert(f)) return true;
    return MonatsbudgetsGeaendert || TDBGrid2[0]->DataChanged();
}

// Writes the row of the displayed year and creates it if it is missing. The method opens no
// transaction and passes database errors on, so the caller has to provide both. The change marks
// stay set; JahreswerteAnzeigen(false) clears them.
void StammMaske::KontenwerteSpeichern() {
    if (Stammdatenart != 1) return;
    // The open cell and the typed field texts are taken over first, since the values below are
    // read from the table and the fields.
    if (TDBGrid2[0]->DataChanged()) TDBGrid2[0]->Update();
    for (ui::Zahlenfeld* f : {ABWert[0], ABWert[1], Budget}) f->Uebernehmen();
    const QString nr = vb::CStr(NullZuWert(ui::GebundenerWert(TDBText1[0]))).trimmed();
    if (nr.isEmpty()) return;
    dao::Recordset& rs = AktiverMandant().KontenwerteRecordset;
    rs.Seek(QStringLiteral("="), vb::Variant(nr), vb::Variant(Wertejahr));
    const bool neu = rs.NoMatch();
    // Only what was changed here is written: a carry-forward or another
    // station may have changed the other fields since they were shown.
    const bool alle = neu;
    if (neu) {
        rs.AddNew();
        rs.SetzeWert(QStringLiteral("KontoNr"), vb::Variant(nr));
        rs.SetzeWert(QStringLiteral("Buchungsjahr"), vb::Variant(Wertejahr));
    } else {
        rs.Edit();
    }
    try {
        // A zero amount is stored as Null, and betrag reads Null as zero again, so nothing changes
        // for the display.
        auto nullFuerNull = [](vb::Currency c) { return c == vb::Currency{} ? vb::Variant::Null() : vb::Variant(c); };
        const std::pair<ui::Zahlenfeld*, const char*> felder[] = {
            {ABWert[0], "ABSoll"}, {ABWert[1], "ABHaben"}, {Budget, "Budget"}};
        for (const auto& [f, name] : felder)
            if (alle || ui::GebundenGeaendert(f)) rs.SetzeWert(QString::fromLatin1(name), nullFuerNull(feldwert(f)));
        if (alle || ui::GebundenGeaendert(Mh3dCheck1[0]))
            rs.SetzeWert(QStringLiteral("ManuellerABWert"), vb::Variant(Mh3dCheck1[0]->Value() == 1));
        // One flag stands for the whole column, so a single changed month writes all twelve.
        if (alle || MonatsbudgetsGeaendert)
            for (int m = 1; m <= 12; ++m) {
                const vb::Variant v = KontoTabelle.Value(m, 4);
                rs.SetzeWert(budgetfeld(m), nullFuerNull(betrag(v)));
            }
        rs.Update();
    } catch (...) {
        // The recordset is shared, so the open edit must be ended before the error goes on. A
        // failure here is ignored to let the first error reach the caller.
        try {
            rs.CancelUpdate();
        } catch (const vb::Fehler&) {
        }
        throw;
    }
}

void StammMaske::Command1_Click(int index) {
    switch (index) {
    case 0:
    case 1: jahrWechseln(index == 0 ? -1 : 1); break;
    case 2:
        Optionen().KontenSaldoForm = !Optionen().KontenSaldoForm;
        // Typed year values stay: the table is rebuilt from the fields.
        JahreswerteAnzeigen(Bearbeitung);
        break;
    case 3: jahresgrafik(); break;
    case 4: budgetAufteilen(); break;
    case 5: zwoelfMonate(); break;
    case 6:
        if (Stammdatenart != 2001 || !EmailAnKundeZeigen || !BenutzerrechtPruefen(92)) break;
        EmailAnKundeZeigen(*this, vb::CStr(NullZuWert(ui::GebundenerWert(TDBText1[23]))));
        QApplication::processEvents();
        TDBGrid1->setFocus();
        // The focus has just gone to the list and should stay there, so the focus step at the end
        // is skipped.
        return;
    default: break;
    }
    if (index >= 4)
        if (QWidget* w = QApplication::focusWidget()) w->setFocus();
}

// Moves the display by schritt years. During an edit, pending values are saved under the old year
// first; if that fails, the year stays and the typed values remain visible.
void StammMaske::jahrWechseln(int schritt) {
    if (Stammdatenart != 1) return;
    if (Bearbeitung) {
        const QString nr = vb::CStr(NullZuWert(ui::GebundenerWert(TDBText1[0]))).trimmed();
        if (nr != AlteKontoNr) {
            // A changed number is saved with the record first; the record
            // then stays in edit mode.
            SpeicherungGeprueft = false;
            // A successful return alone is not enough: SpeicherungGeprueft, cleared just before,
            // must also have been set in the course of this save.
            const bool ok = Data1->Speichern() && SpeicherungGeprueft;
            if (!ok) return;
            try {
                dao::Recordset rs = Data1->Recordset();
                // Saving ends the edit of the record, while the window is to stay in edit mode, so
                // the record is opened for editing again.
                if (rs.EditMode() == dao::dbEditNone) rs.Edit();
            } catch (const vb::Fehler& e) {
                Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Versuch, die Daten zu ändern!"), e), knopf::vbOKOnly);
                BearbeitungsmodusSetzen(true, false);
                DatensatzSchalterSetzen(false);
                return;
            }
            NeuerDatensatz = false;
            // The year values hang on the account number, so the year changes only once the number
            // on screen and the stored one agree.
            if (vb::CStr(NullZuWert(ui::GebundenerWert(TDBText1[0]))).trimmed() != AlteKontoNr) return;
        } else if (KontenwerteGeaendert()) {
            try {
                // The year values are written here without the account record, so they need a
                // transaction of their own.
                rohsql::Transaktion t(rohsql::Arbeitsbereich());
                KontenwerteSpeichern();
                t.Festschreiben();
            } catch (const vb::Fehler& e) {
                Meldung(rohsql::Fehlerzeilen(QStringLiteral("Fehler beim Speichern der Jahreswerte!"), e),
                        knopf::vbOKOnly | knopf::vbInformation, Titel);
                return;
            }
        }
    }
    Wertejahr = int16_t(Wertejahr + schritt);
    Anzeigejahr->setText(QString::number(Wertejahr));
    TabOne1->setTabCaption(1, QStringLiteral("&2-Jahreswerte ") + QString::number(Wertejahr));
    // The year must be set before this call, because the values are read for Wertejahr.
    JahreswerteAnzeigen(false);
}

void StammMaske::jahresgrafik() {
    if (!JahresgrafikZeigen || KontoJahreswerte.size() != 14) return;
    // Row 0 holds the captions of the series and column 0 the month names, which leaves the corner
    // cell empty. The amounts come from the buffer, shifted one column to the right.
    Grafiktabelle t(13, std::vector<vb::Variant>(4));
    t[0][1] = vb::Variant(QStringLiteral("Soll"));
    t[0][2] = vb::Variant(QStringLiteral("Haben"));
    t[0][3] = vb::Variant(QStringLiteral("Budget"));
    for (int m = 1; m <= 12; ++m) {
        t[size_t(m)][0] = vb::Variant(ZeitraumText(int16_t(m), true));
        for (int c = 0; c < 3; ++c) t[size_t(m)][size_t(c + 1)] = vb::Variant(KontoJahreswerte[size_t(m)][size_t(c)]);
    }
    const QString text = vb::CStr(NullZuWert(ui::GebundenerWert(TDBText1[0]))) + u' ' +
                         vb::CStr(NullZuWert(ui::GebundenerWert(TDBText1[1]))) + u' ' + QString::number(Wertejahr);
    JahresgrafikZeigen(t, Titel, -1, QStringLiteral("Alle;Soll;Haben;Budget"), text);
}

void StammMaske::budgetAufteilen() {
    Budget->Uebernehmen();
    const vb::Currency jahr = feldwert(Budget);
    if (jahr == vb::Currency{}) {
        Meldung(QStringLiteral("Es ist noch kein Budgetwert vorhanden!"), knopf::vbOKOnly);
        return;
    }
    const QString frage = QStringLiteral("Möchten Sie den aktuellen Jahres-Budgetwert von ") + Budget->Text().trimmed() +
                          u' ' + AktiverMandant().Hauptwährung + cr +
                          QStringLiteral("auf die einzelnen Monate aufteilen lassen?");
    if (Meldung(frage, knopf::vbYesNo | knopf::vbQuestion, QStringLiteral("Budgetwert aufteilen")) != knopf::vbYes) return;
    // An unfinished cell edit is dropped so that it cannot overwrite one of the new month budgets.
    if (TDBGrid2[0]->DataChanged()) TDBGrid2[0]->CancelUpdate();
    const vb::Currency monat = BetragRunden(vb::Variant(vb::Currency::ausDouble(jahr.toDouble() / 12.0)));
    // The rounding rest goes into December, so the year budget stays.
    for (int m = 1; m <= 11; ++m) KontoTabelle.SetValue(m, 4, zelle(monat));
    // If rounding is to two decimals, 1000 gives 83.33 for each of eleven months, together 916.63,
    // and December takes 83.37.
    KontoTabelle.SetValue(12, 4, zelle(jahr - monat * int64_t(11)));
    MonatsbudgetsGeaendert = true;
    TDBGrid2[0]->Refresh();
    ui::GebundenGeaendertSetzen(Budget, true);
    // The call must pass true: a fresh load would replace the split with the stored budgets and
    // clear the marks just set.
    JahreswerteAnzeigen(true);
}
