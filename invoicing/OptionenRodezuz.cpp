/*
 * Builds the invoicing options dialog, fills it from several stores and writes it back on OK. The
 * constructor creates the controls in code. Form_Load then reads the client row, the last invoice
 * number, the option state and the INI file, and as its last step puts the client row into edit
 * mode, which m_gesperrt records. MButton1_Click either drops that edit or saves group by group,
 * collecting failures for one closing message. Form_Unload ends an edit that is still open and
 * closes the recordset.
 */
#include "invoicing/OptionenRodezuz.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Einstellungen.h"
#include "core/Mandant.h"
#include "core/Oberflaeche.h"
#include "core/Programmverzeichnis.h"
#include "core/Rechnungsoptionen.h"
#include "core/Waehrung.h"
#include "framework/Eingabefelder.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Optionsgruppe.h"
#include "platform/ui/Tastencode.h"
#include "platform/ui/Textfeld.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"

// Column names of the Mandant table; position i belongs to Text1[i] when loading and saving. A new
// order needs the same change in kTexttags and in the layout arrays of steuerelementeAnlegen. The
// const array has external linkage only because the included header declares it extern.
const std::array<const char*, 11> RechnungstextFelder = {"Kopfzeile1",  "Kopfzeile2", "Absenderzeile", "Hinweiszeile",
                                                         "UStAufteilung", "Fusszeile1", "Fusszeile2",   "Fusszeile3",
                                                         "NettoText",   "UStText",    "BruttoText"};

namespace {

// Labels and tags of the same eleven fields, index for index, but not column names: entry 2 reads
// "Absender" here and "Absenderzeile" in the table.
const char* const kTexttags[] = {"Kopfzeile1", "Kopfzeile2", "Absender",   "Hinweiszeile", "USt-Aufteilung", "Fusszeile1",
                                 "Fusszeile2", "Fusszeile3", "Nettotext", "USt-Text",     "Bruttotext"};
// The position is also stored: entry i is saved under the INI key RgMaskeKopierfeld plus i, so
// reordering this list would attach saved ticks to other captions.
const char* const kKopierfelder[] = {"Datum", "Kunden-Nummer", "Betreff", "Zahlungsart", "Bemerkung/Zahlungsziel", "Lieferdatum"};

// A failed write adds the key to fehler and the caller carries on, so one bad entry does not keep
// the following settings from being written.
bool schreibenIni(const char* abschnitt, const QString& schluessel, const vb::Variant& wert, QStringList& fehler) {
    if (IniSchreiben({}, QString::fromUtf8(abschnitt), schluessel, wert)) return true;
    fehler << QStringLiteral("Programmeinstellung ") + schluessel;
    return false;
}

}  // namespace

OptionenRodezuz::OptionenRodezuz(QWidget* parent) : ui::Dialogfenster(QStringLiteral("OptionenRodezuz"), parent) {
    setCaption(QStringLiteral("Rodezuz-Optionen"));
    HelpContextID = 2210;
    KeyPreview = true;
    steuerelementeAnlegen();
}

OptionenRodezuz::~OptionenRodezuz() = default;

// The raw pointers in the members do not own anything: each control gets a Qt parent, directly or
// when addTab takes over its page, and is deleted with the window. The controls must exist before
// Form_Load, which uses them without null checks.
void OptionenRodezuz::steuerelementeAnlegen() {
    auto* lage = new QVBoxLayout(this);
    VideoSoftIndexTab1 = new QTabWidget(this);
    VideoSoftIndexTab1->setObjectName(QStringLiteral("VideoSoftIndexTab1"));
    lage->addWidget(VideoSoftIndexTab1);

    auto* allgemein = new QWidget;
    auto* raster = new QGridLayout(allgemein);
    auto* gNummer = new QGroupBox(QStringLiteral("Letzte Rechnungs-Nr zum Hochzählen"), allgemein);
    auto* lNummer = new QVBoxLayout(gNummer);
    LtzRgNr = new ui::Textfeld(gNummer);
    LtzRgNr->setObjectName(QStringLiteral("LtzRgNr"));
    LtzRgNr->setMaxLength(10);
    LtzRgNr->setToolTip(QStringLiteral("diese Rg-Nr wird hochgezählt"));
    LtzRgNr->installEventFilter(this);
    lNummer->addWidget(LtzRgNr);
    raster->addWidget(gNummer, 0, 0);

    auto* gNK = new QGroupBox(QStringLiteral("Nachkommastellen"), allgemein);
    auto* lNK = new QGridLayout(gNK);
    const char* nkTag[] = {"Menge", "Einzelpreise"};
    const char* nkTipp[] = {"Nachkomma für Mengenangaben", "Nachkomma für Einzelpreise"};
    // Upper limits per index: 9 decimals for quantities, 4 for unit prices. The latter matches
    // vb::Currency, which carries four decimals.
    const double nkMax[] = {9, 4};
    for (size_t i = 0; i < 2; ++i) {
        NK[i] = new ui::Zahlenfeld(gNK);
        NK[i]->setObjectName(QStringLiteral("NK_%1").arg(i));
        NK[i]->setFormat(QStringLiteral("#0"));
        NK[i]->setDisplayFormat(QStringLiteral("#0"));
        NK[i]->setMinValue(0);
        NK[i]->setMaxValue(nkMax[i]);
        NK[i]->setToolTip(QString::fromUtf8(nkTipp[i]));
        ui::TagSetzen(NK[i], QString::fromUtf8(nkTag[i]));
        // The index is captured by value because the callbacks run long after the loop variable is
        // gone.
        NK[i]->InvalidRange = [this, i] { EingabebereichPruefen(NK[i]); };
        NK[i]->GotFocus = [this, i] { EingabefeldAktiviert(NK[i], vb::Variant()); };
        lNK->addWidget(new QLabel(QString::fromUtf8(nkTag[i]), gNK), int(i), 0);
        lNK->addWidget(NK[i], int(i), 1);
    }
    raster->addWidget(gNK, 0, 1);

    // Makes one Brutto/Netto choice and returns its box for the grid. Index 0 is Brutto and index
    // 1 Netto, which loading and saving rely on. Each pair has its own group box as parent, and Qt
    // makes radio buttons exclusive among siblings, so the two pairs do not switch each other off.
    const auto paar = [&](const char* titel, std::array<QRadioButton*, 2>& knoepfe, const char* name, const char* hilfe) {
        auto* g = new QGroupBox(QString::fromUtf8(titel), allgemein);
        auto* l = new QHBoxLayout(g);
        for (size_t i = 0; i < 2; ++i) {
            knoepfe[i] = new QRadioButton(i == 0 ? QStringLiteral("Brutto") : QStringLiteral("Netto"), g);
            knoepfe[i]->setObjectName(QStringLiteral("%1_%2").arg(QString::fromUtf8(name)).arg(i));
            l->addWidget(knoepfe[i]);
            // The help text is copied into the closure as a QString, since the slot runs after
            // this helper has returned.
            connect(knoepfe[i], &QRadioButton::clicked, this, [h = QString::fromUtf8(hilfe)] { Hilfetext(h); });
        }
        knoepfe[0]->setChecked(true);
        return g;
    };
    raster->addWidget(paar("Rechenart für neue Rechnungen", Rechenart, "Rechenart", "Rechenart für neue Rechnungen wählen"), 1, 0);
    raster->addWidget(paar("Umsatzverbuchung (Kunden/Artikel)", Umsatz, "Umsatz", "Art der Umsatzverbuchung wählen"), 1, 1);

    auto* gKopie = new QGroupBox(QStringLiteral("Kopierfelder für neue Rechnungen"), allgemein);
    auto* lKopie = new QGridLayout(gKopie);
    for (size_t i = 0; i < 6; ++i) {
        Kopierfeld[i] = new ui::Kontrollkaestchen(QString::fromUtf8(kKopierfelder[i]), gKopie);
        Kopierfeld[i]->setObjectName(QStringLiteral("Kopierfeld_%1").arg(i));
        lKopie->addWidget(Kopierfeld[i], int(i / 2), int(i % 2));
        Kopierfeld[i]->installEventFilter(this);
    }
    raster->addWidget(gKopie, 2, 0, 1, 2);

    auto* gAnzeige = new QGroupBox(QStringLiteral("Anzeigen am Bildschirm"), allgemein);
    auto* lAnzeige = new QVBoxLayout(gAnzeige);
    Zahlbetrag = new ui::Kontrollkaestchen(QStringLiteral("Zahlungsbetrag / Rückgeld"), gAnzeige);
    Zahlbetrag->setObjectName(QStringLiteral("Zahlbetrag"));
    Zahlbetrag->installEventFilter(this);
    lAnzeige->addWidget(Zahlbetrag);
    raster->addWidget(gAnzeige, 3, 0);

    auto* gSpeicher = new QGroupBox(QStringLiteral("Speicherfeld"), allgemein);
    auto* lSpeicher = new QGridLayout(gSpeicher);
    Neueingabe = new ui::Kontrollkaestchen(QStringLiteral("Neueingabe fortsetzen"), gSpeicher);
    Neueingabe->setObjectName(QStringLiteral("Neueingabe"));
    Neueingabe->installEventFilter(this);
    lSpeicher->addWidget(Neueingabe, 0, 0, 1, 2);
    TDBNumber1 = new ui::Zahlenfeld(gSpeicher);
    TDBNumber1->setObjectName(QStringLiteral("TDBNumber1"));
    TDBNumber1->setFormat(QStringLiteral("#0"));
    TDBNumber1->setDisplayFormat(QStringLiteral("#0;;"));
    TDBNumber1->setMinValue(0);
    // Form_Load caps the stored code at the same 99, so the two limits belong together.
    TDBNumber1->setMaxValue(99);
    lSpeicher->addWidget(new QLabel(QStringLiteral("Vorgabe-USt-Kürzel"), gSpeicher), 1, 0);
    lSpeicher->addWidget(TDBNumber1, 1, 1);
    Combo3 = new QComboBox(gSpeicher);
    Combo3->setObjectName(QStringLiteral("Combo3"));
    Combo3->setEditable(false);
    Combo3->setToolTip(QStringLiteral("ENTER-Speicherfeld für Rg-Maske"));
    ui::TagSetzen(Combo3, QStringLiteral("Speicherfeld"));
    Combo3->installEventFilter(this);
    lSpeicher->addWidget(Combo3, 2, 0, 1, 2);
    raster->addWidget(gSpeicher, 3, 1);
    VideoSoftIndexTab1->addTab(allgemein, QStringLiteral("Allgemeines"));

    auto* texte = new QWidget;
    auto* lTexte = new QGridLayout(texte);
    // rows: Kopfzeile1; Kopfzeile2; Absender beside Nettotext; Hinweiszeile
    // beside USt-Text; USt-Aufteilung beside Bruttotext; Fusszeile1 to 3
    const int zeile[] = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4};
    // Grid column of each label; its field sits one column to the right. Entries 8 to 10 use
    // columns 2 and 3 in rows 2 to 4, beside entries 2 to 4.
    const int spalte[] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2};
    for (size_t i = 0; i < 11; ++i) {
        Text1[i] = new ui::Textfeld(texte);
        Text1[i]->setObjectName(QStringLiteral("Text1_%1").arg(i));
        ui::TagSetzen(Text1[i], QString::fromUtf8(kTexttags[i]));
        Text1[i]->GotFocus = [this, i] { EingabefeldAktiviert(Text1[i], vb::Variant()); };
        lTexte->addWidget(new QLabel(QString::fromUtf8(kTexttags[i]), texte), zeile[i], spalte[i]);
        // A left-hand field spans three columns where its row is otherwise free. Fields 2 to 4
        // keep to one column because the right-hand labels and fields share their rows: Text1[2]
        // and Text1[8] both stand in row 2.
        lTexte->addWidget(Text1[i], zeile[i], spalte[i] + 1, 1, spalte[i] == 0 && (i < 2 || i > 4) ? 3 : 1);
    }
    // Tab order 0 to 4, 8 to 10, 5 to 7.
    const size_t folge[] = {0, 1, 2, 3, 4, 8, 9, 10, 5, 6, 7};
    // Each call places one field directly behind its predecessor, so the pairs are chained from
    // front to back; at k = 5 field 4 is linked to field 8.
    for (size_t k = 1; k < 11; ++k) setTabOrder(Text1[folge[k - 1]], Text1[folge[k]]);
    VideoSoftIndexTab1->addTab(texte, QStringLiteral("Formulartexte"));

    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    const char* knopfText[] = {"Abbruch", "OK"};
    const char* knopfTipp[] = {"Schließt den Dialog ohne speichern", "Speichert die Einstellungen und schließt den Dialog"};
    for (size_t i = 0; i < 2; ++i) {
        MButton1[i] = new QXXPButton(this);
        MButton1[i]->setObjectName(QStringLiteral("MButton1_%1").arg(i));
        MButton1[i]->setCaption(QString::fromUtf8(knopfText[i]));
        MButton1[i]->setToolTip(QString::fromUtf8(knopfTipp[i]));
        MButton1[i]->Click = [this, i] { MButton1_Click(int(i)); };
        MButton1[i]->installEventFilter(this);
        knoepfe->addWidget(MButton1[i]);
    }
    lage->addLayout(knoepfe);
}

void OptionenRodezuz::Form_Load() {
    MandantZustand& m = AktiverMandant();
    const Rechnungsoptionen& o = RgOptionen();
    const QString grafik = GridGrafikverzeichnis();
    // 1
    vb::FehlerUebergehen([&] {
        // Icons are decoration: an error in this block is passed over and the settings below are
        // still loaded.
        VideoSoftIndexTab1->setTabIcon(0, ui::BildLaden(grafik + QStringLiteral("Optionen32.ico")));
        VideoSoftIndexTab1->setTabIcon(1, ui::BildLaden(grafik + QStringLiteral("Ändern32.ico")));
        const char* bilder[] = {"Schließen16.ico", "OK16.ico"};
        for (size_t i = 0; i < 2; ++i) {
            const QIcon b = ui::BildLaden(grafik + QString::fromUtf8(bilder[i]));
            // An icon that could not be loaded leaves the button with its caption alone.
            if (!b.isNull()) MButton1[i]->setPictureNormal(b);
            MButton1[i]->setMouseIcon(ui::ZeigerLaden(grafik + QStringLiteral("Hand.ico")));
            MButton1[i]->setMousePointer(99);
        }
    });
    // 2, 3, 12: the client row, held in editing while the window is open
    vb::FehlerUebergehen([&] {
        // Pessimistic locking makes Edit take the lock, not Update. Another station's edit
        // therefore shows up when the window opens and not after the user has typed.
        m_mandant = m.MandantDatenbank.OpenRecordset(
            QStringLiteral("SELECT * FROM Mandant WHERE MandantNr = ") + QString::number(m.AktiveMandantNr), dao::dbOpenDynaset, 0,
            dao::dbPessimistic);
        // Bof and Eof together mean that no row was found. The return leaves only this lambda; the
        // remaining settings are still loaded.
        if (m_mandant.Bof() && m_mandant.Eof()) return;
        for (size_t i = 0; i < 11; ++i) {
            const dao::Field f = m_mandant.Fields(QString::fromUtf8(RechnungstextFelder[i]));
            // The limit comes from the column's size, so the user cannot type more than the table
            // holds. Null is shown as an empty field and goes back as Null on saving.
            Text1[i]->setMaxLength(int(f.Size()));
            Text1[i]->setText(f.Value().istNull() ? QString() : vb::CStr(f.Value()));
        }
        NK[0]->setValue(m_mandant.Wert(QStringLiteral("MengeNachkomma")));
        NK[1]->setValue(m_mandant.Wert(QStringLiteral("EinzelpreisNachkomma")));
    });
    // 4
    LetzteRechnungsnummer(false);
    // The text as shown is kept for comparison: MButton1_Click writes the number only if the field
    // differs from it.
    m_letzteGezeigt = LetzteRgNr.text();
    LtzRgNr->setText(m_letzteGezeigt);
    // 5 - 8
    for (size_t i = 0; i < 6; ++i) Kopierfeld[i]->setValue(o.RgMaskeKopierfeld[i] ? 1 : 0);
    // True selects index 0, Brutto, false selects Netto; saving reads the state of button 0 back
    // into the same flag.
    Rechenart[o.RgRechenartVorgabe ? 0 : 1]->setChecked(true);
    Umsatz[o.UmsatzVerbuchung ? 0 : 1]->setChecked(true);
    Zahlbetrag->setValue(o.RgZahlungsbetragAnzeigen ? 1 : 0);
    // 9
    const QString speicherfeld = IniLesen({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("Speicherfeld"), QString());
    // Entry 0 stands for no field and must stay first, because saving treats index 0 as an empty
    // name.
    Combo3->addItem(QStringLiteral("Kein Speicherfeld"));
    vb::FehlerUebergehen([&] {
        std::vector<dao::FeldInfo> felder;
        AktiverMandant().MandantDatenbank.tabellenFelder(QString(), QStringLiteral("Vorgang"), felder);
        for (const dao::FeldInfo& f : felder) Combo3->addItem(f.name);
    });
    // Entry 0 is the fallback: the loop starts behind it and moves the selection only if the saved
    // name matches a column of Vorgang, ignoring case.
    Combo3->setCurrentIndex(0);
    for (int i = 1; i < Combo3->count(); ++i)
        if (!speicherfeld.isEmpty() && Combo3->itemText(i).compare(speicherfeld, Qt::CaseInsensitive) == 0) Combo3->setCurrentIndex(i);
    // 10, 11
    Neueingabe->setValue(o.RgNeueingabeFortsetzen ? 1 : 0);
    bool ok = false;
    const int ust = IniLesen({}, QStringLiteral("Rechnungsmaske"), QStringLiteral("VorgabeUStKürzel"), QStringLiteral("-1"))
                        .trimmed()
                        .toInt(&ok);
    // -1, the default for a missing key, and text that is no number both give an empty field. A
    // stored 7 shows 7, and 150 is cut to 99.
    TDBNumber1->setValue(ok && ust >= 0 ? vb::Variant(int16_t(std::min(ust, 99))) : vb::Variant::Null());
    // 12
    m_gesperrt = false;
    vb::FehlerUebergehen([&] {
        if (!m_mandant.istOffen() || (m_mandant.Bof() && m_mandant.Eof())) return;
        // If Edit raises an error, the next line is not reached and m_gesperrt stays false. The
        // window then still opens, but OK reports the print texts and decimals as not saved.
        m_mandant.Edit();
        m_gesperrt = true;
    });
}

// Index 0 is Abbruch and ends with done(0); OK ends with done(1), even if some settings failed.
// The stores are written one after another without a common transaction, so a failure in one
// leaves the others saved.
void OptionenRodezuz::MButton1_Click(int Index) {
    MandantZustand& m = AktiverMandant();
    Rechnungsoptionen& o = RgOptionen();
    if (Index == 0) {
        vb::FehlerUebergehen([&] {
            // Ending the edit releases the row for other stations; the check avoids cancelling
            // where no edit is open.
            if (m_mandant.istOffen() && m_mandant.EditMode() != dao::dbEditNone) m_mandant.CancelUpdate();
        });
        m_gesperrt = false;
        done(0);
        return;
    }
    QStringList fehler;
    // 1, 3, 4: the print texts and decimals, only when the row could be held
    bool zeileGespeichert = false;
    if (m_gesperrt) {
        try {
            for (size_t i = 0; i < 11; ++i) {
                const QString t = Text1[i]->Text();
                m_mandant.SetzeWert(QString::fromUtf8(RechnungstextFelder[i]), t.isEmpty() ? vb::Variant::Null() : vb::Variant(t));
            }
            m_mandant.SetzeWert(QStringLiteral("MengeNachkomma"), vb::Variant(int16_t(vb::CInt(NK[0]->Value()))));
            m_mandant.SetzeWert(QStringLiteral("EinzelpreisNachkomma"), vb::Variant(int16_t(vb::CInt(NK[1]->Value()))));
            // Texts and decimals reach the table together here. Until Update succeeds nothing is
            // stored, and the flag after it stays false if any step in the block raises an error.
            m_mandant.Update();
            zeileGespeichert = true;
        } catch (const vb::Fehler& e) {
            vb::FehlerUebergehen([&] {
                // A failed Update can leave the edit open, so it is cancelled to let go of the row
                // before the message appears.
                if (m_mandant.EditMode() != dao::dbEditNone) m_mandant.CancelUpdate();
            });
            fehler << QStringLiteral("Formulartexte und Nachkommastellen (") + e.Beschreibung() + u')';
        }
    } else {
        fehler << QStringLiteral("Formulartexte und Nachkommastellen (der Mandant wird an einem anderen Arbeitsplatz bearbeitet)");
    }
    m_gesperrt = false;
    if (zeileGespeichert) {
        // The program-wide decimals follow only after the row was stored, so memory and table
        // agree. ZahlenformateSetzen comes last because both values must be in place first.
        m.MengeNachkomma = static_cast<int16_t>(vb::CInt(NK[0]->Value()));
        m.EinzelpreisNachkomma = static_cast<int16_t>(vb::CInt(NK[1]->Value()));
        ZahlenformateSetzen();
    }
    // 2: written only when the user changed it, so that a number another
    // station issued meanwhile is not set back
    if (LtzRgNr->Text() != m_letzteGezeigt) {
        LetzteRgNr = LtzRgNr->Text();
        vb::ErrObjekt f;
        if (!LetzteRechnungsnummer(true, &f)) fehler << QStringLiteral("Letzte Rechnungs-Nr (") + f.Description + u')';
    }
    // 5 - 9
    for (size_t i = 0; i < 6; ++i) {
        // The running program takes the new value at once, even if the INI write fails; the user
        // then learns from the closing message that it was not stored.
        o.RgMaskeKopierfeld[i] = Kopierfeld[i]->Value() == 1;
        schreibenIni("AlleMandanten", QStringLiteral("RgMaskeKopierfeld") + QString::number(i), vb::Variant(o.RgMaskeKopierfeld[i]),
                     fehler);
    }
    o.RgRechenartVorgabe = Rechenart[0]->isChecked();
    schreibenIni("AlleMandanten", QStringLiteral("RgRechenartVorgabe"), vb::Variant(o.RgRechenartVorgabe), fehler);
    o.UmsatzVerbuchung = Umsatz[0]->isChecked();
    // The settings table holds this flag as text, "-1" for true and "0" for false. The colon is
    // part of the key.
    if (!EinstellungSchreiben(QStringLiteral("UmsatzVerbuchung:"), o.UmsatzVerbuchung ? QStringLiteral("-1") : QStringLiteral("0")))
        fehler << QStringLiteral("Umsatzverbuchung");
    o.RgZahlungsbetragAnzeigen = Zahlbetrag->Value() == 1;
    schreibenIni("AlleMandanten", QStringLiteral("RgZahlungsbetragAnzeigen"), vb::Variant(o.RgZahlungsbetragAnzeigen), fehler);
    o.RgNeueingabeFortsetzen = Neueingabe->Value() == 1;
    schreibenIni("AlleMandanten", QStringLiteral("RgNeueingabeFortsetzen"), vb::Variant(o.RgNeueingabeFortsetzen), fehler);
    // 10, 11
    const vb::Variant ust = TDBNumber1->Value();
    // An empty field is stored as -1, which Form_Load turns back into an empty field; 0 remains a
    // real entry.
    const int16_t code = ust.istNull() || ust.istEmpty() ? int16_t(-1) : static_cast<int16_t>(vb::CInt(ust));
    schreibenIni("Rechnungsmaske", QStringLiteral("VorgabeUStKürzel"), vb::Variant(QString::number(code)), fehler);
    schreibenIni("Rechnungsmaske", QStringLiteral("Speicherfeld"),
                 vb::Variant(Combo3->currentIndex() <= 0 ? QString() : Combo3->currentText()), fehler);
    if (!fehler.isEmpty())
        Meldung(QStringLiteral("Folgende Einstellungen konnten nicht gespeichert werden:\r\r") + fehler.join(u'\r'),
                knopf::vbExclamation, Caption());
    done(1);
}

void OptionenRodezuz::Form_Unload(bool& cancel) {
    (void)cancel;
    // The close box stores nothing; the row's lock goes with the edit.
    vb::FehlerUebergehen([&] {
        // After OK or Abbruch the edit has normally ended, so EditMode is asked first. The edit is
        // cancelled before the recordset is closed.
        if (m_mandant.istOffen() && m_mandant.EditMode() != dao::dbEditNone) m_mandant.CancelUpdate();
        if (m_mandant.istOffen()) m_mandant.Close();
    });
    m_gesperrt = false;
    Hilfetext(QString());
}

void OptionenRodezuz::Form_KeyDown(int& KeyCode, int Shift) {
    if (KeyCode == ui::vbKeyReturn) {
        // Enter moves on and never closes the window.
        ui::FokusWeiter(focusWidget(), Shift & ui::vbShiftMask);
        // Zeroing the code marks the key as used up.
        KeyCode = 0;
        return;
    }
    ui::Dialogfenster::Form_KeyDown(KeyCode, Shift);
}

void OptionenRodezuz::keyPressEvent(QKeyEvent* e) {
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter. Both are
    // accepted without calling the base class, since a Qt dialog would otherwise click its default
    // button. Shift moves the focus backwards.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        ui::FokusWeiter(focusWidget(), e->modifiers() & Qt::ShiftModifier);
        e->accept();
        return;
    }
    ui::Dialogfenster::keyPressEvent(e);
}

bool OptionenRodezuz::eventFilter(QObject* o, QEvent* e) {
    // Serves the controls that had this filter installed; the number and print-text fields use
    // their GotFocus callbacks and the radio buttons their clicked signal. The event is only
    // observed and goes on to the base class, so the control still receives its focus.
    if (e->type() == QEvent::FocusIn) {
        if (o == Combo3) Hilfetext(QStringLiteral("Speicherfeld auswählen"));
        for (ui::Kontrollkaestchen* k : Kopierfeld)
            if (o == k) Hilfetext(QStringLiteral("Kopierfeld ") + k->text() + QStringLiteral(" ein/aus"));
        if (o == Zahlbetrag) Hilfetext(Zahlbetrag->text() + QStringLiteral(" anzeigen ein/aus"));
        if (o == Neueingabe) Hilfetext(QStringLiteral("Neueingabe automatisch fortsetzen"));
        if (o == LtzRgNr) {
            EingabefeldAktiviert(LtzRgNr, vb::Variant(QStringLiteral("Letzte vorhandene Rechnungs-Nr eingeben")));
        }
        for (size_t i = 0; i < 2; ++i)
            if (o == MButton1[i])
                Hilfetext(QStringLiteral("Rodezuz-Optionen ") + (i == 0 ? QStringLiteral("nicht speichern") : QStringLiteral("speichern")));
    }
    return ui::Dialogfenster::eventFilter(o, e);
}
