/*
 * Shows a year budget and its twelve months for editing and keeps the result for the caller. Daten
 * has to come before Form_Load, which fills the fields from the stored values and from the shared
 * Monatswerte. Once the window is shown, each change of a month renews the year's sum. The caller
 * reads fields and cancel flag through Rückwerte.
 */
#include "masterdata/Budgetwerte.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "button/QXXPButton.h"
#include "core/Fensterposition.h"
#include "core/Zeitraum.h"
#include "framework/Eingabefelder.h"
#include "framework/GridAllgemein.h"
#include "platform/ui/Bilder.h"
#include "platform/ui/Mauszeiger.h"
#include "platform/ui/Zahlenfeld.h"
#include "platform/vb/Konvertierung.h"
#include "posting/Kontenwerte.h"

Budgetwerte::Budgetwerte(QWidget* parent) : ui::Dialogfenster(QStringLiteral("Budgetwerte"), parent) {
    setWindowTitle(QStringLiteral("Budgetwerte bearbeiten"));
    C1Elastic2 = new QGroupBox(this);
    C1Elastic2->setObjectName(QStringLiteral("C1Elastic2"));
    auto* form = new QFormLayout(C1Elastic2);
    for (size_t i = 0; i < TDBNumber1.size(); ++i) {
        auto* f = new ui::Zahlenfeld(C1Elastic2);
        f->setObjectName(QStringLiteral("TDBNumber1_%1").arg(i));
        f->installEventFilter(this);
        TDBNumber1[i] = f;
        form->addRow(QString(), f);
        // The year field gets no handler: a sum written there starts no further calculation, and a
        // year typed by hand is not spread over the months.
        if (i > 0) f->Change = [this] { monatGeaendert(); };
    }
    const char* texte[2][4] = {{"Abbruch", "Abbruch16.ico", "Arbeitsfenster schließen ohne speichern", "Command1_0"},
                               {"Speichern", "OK16.ico", "Budgetwerte speichern", "Command1_1"}};
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addStretch();
    for (size_t i = 0; i < 2; ++i) {
        auto* k = new QXXPButton(this);
        k->setObjectName(QString::fromUtf8(texte[i][3]));
        k->setCaption(QString::fromUtf8(texte[i][0]));
        k->setToolTip(QString::fromUtf8(texte[i][2]));
        // Return moves between the fields here and must not press a button.
        k->setAutoDefault(false);
        k->setProperty("bild", QString::fromUtf8(texte[i][1]));
        knoepfe->addWidget(k);
        Command1[i] = k;
    }
    Command1[0]->Click = [this] { reject(); };
    Command1[1]->Click = [this] {
        m_abbruch = false;
        accept();
    };
    auto* aussen = new QVBoxLayout(this);
    aussen->addWidget(C1Elastic2);
    aussen->addLayout(knoepfe);
}

void Budgetwerte::Daten(const QFont& schrift, const QString& kontoNr, const QString& bezeichnung,
                        vb::Currency jahresbudget, int16_t jahr) {
    m_schrift = schrift;
    m_konto = kontoNr;
    m_bezeichnung = bezeichnung;
    m_budget = jahresbudget;
    m_jahr = jahr;
}

void Budgetwerte::Form_Load() {
    // Cancelled is the starting state, so closing the window by any way other than "Speichern"
    // counts as cancelling.
    m_abbruch = true;
    // While the fields are being filled, a change must not trigger the sum, which would then cover
    // only part of the months.
    m_aktiviert = false;
    for (QXXPButton* k : Command1) {
        const QIcon i = ui::BildLaden(GridGrafikverzeichnis() + k->property("bild").toString());
        if (!i.isNull()) k->setPictureNormal(i);
        k->setMouseIcon(ui::ZeigerLaden(GridGrafikverzeichnis() + QStringLiteral("Hand.ico")));
        k->setMousePointer(99);
    }
    C1Elastic2->setTitle(m_konto + u' ' + m_bezeichnung);
    // Has to run before the loop, which reads the month budgets from Monatswerte.
    KontoMonatswerteLaden(m_konto, m_jahr, true);
    auto* form = static_cast<QFormLayout*>(C1Elastic2->layout());
    for (int i = 0; i <= 12; ++i) {
        ui::Zahlenfeld* f = TDBNumber1[size_t(i)];
        ZahlenfeldEinrichten(f, 5, true);
        const QString text = i == 0 ? QStringLiteral("Gesamtbudget für ") + QString::number(m_jahr)
                                    : ZeitraumText(int16_t(i), true);
        if (auto* l = qobject_cast<QLabel*>(form->labelForField(f))) l->setText(text);
        // The year shows the budget passed to Daten, not the sum of the months; the two can differ
        // until a month is changed.
        f->setValue(vb::Variant(i == 0 ? m_budget : Monatswerte[size_t(i)][2]));
    }
    for (QWidget* w : findChildren<QWidget*>()) w->setFont(m_schrift);
    setFont(m_schrift);
    FensterpositionVerwalten(this, false, false, 50);
}

void Budgetwerte::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    m_aktiviert = true;
}

void Budgetwerte::Form_Unload(bool& cancel) {
    (void)cancel;
    FensterpositionVerwalten(this, true);
}

// Null months add nothing: twelve months of 100 give 1200, and with one of them Null 1100. The
// result replaces whatever stood in the year field.
void Budgetwerte::monatGeaendert() {
    if (!m_aktiviert) return;
    vb::Currency summe;
    for (int i = 1; i <= 12; ++i) {
        const vb::Variant v = TDBNumber1[size_t(i)]->Value();
        if (!v.istNull()) summe += vb::CCur(v);
    }
    TDBNumber1[0]->setValue(vb::Variant(summe));
}

// An element whose field is empty keeps the caller's value, so the array should be filled
// beforehand. Values are handed over after a cancel as well; abbruch must be checked before
// storing them.
void Budgetwerte::Rückwerte(std::array<vb::Currency, 13>& werte, bool& abbruch) const {
    for (size_t i = 0; i < TDBNumber1.size(); ++i) {
        const vb::Variant v = TDBNumber1[i]->Value();
        if (!v.istNull() && !v.istEmpty()) werte[i] = vb::CCur(v);
    }
    abbruch = m_abbruch;
}

bool Budgetwerte::eventFilter(QObject* obj, QEvent* e) {
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            ui::FokusWeiter(static_cast<QWidget*>(obj));
            // The key ends here, so neither the field nor the dialog acts on it as well.
            return true;
        }
    }
    return ui::Dialogfenster::eventFilter(obj, e);
}
