#include "reports/DruckLL.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

std::function<void(DruckLL&)> DruckLLZeigen = [](DruckLL& d) { d.ZeigenModal(); };

DruckLL::DruckLL(QWidget* parent) : ui::Dialogfenster(QStringLiteral("DruckLL"), parent) {
    setCaption(QStringLiteral("Druckausgabe"));
    HelpContextID = 640;

    VideoSoftElastic2 = new QGroupBox(QStringLiteral("&Reportdateien"), this);
    List1 = new QListWidget(VideoSoftElastic2);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setToolTip(QStringLiteral(" Reportdatei wählen (Löschen per <ENTF> "));
    (new QVBoxLayout(VideoSoftElastic2))->addWidget(List1);
    connect(List1, &QListWidget::itemDoubleClicked, this, [this] { commask_Click(1); });

    auto* ausgabe = new QGroupBox(QStringLiteral("Ausgabeoptionen"), this);
    auto* al = new QVBoxLayout(ausgabe);
    const char* arten[] = {"&Bildschirm", "&Drucker", "&Fax", "D&atei", "Abfragen"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(arten[i]), ausgabe);
        r->setObjectName(QStringLiteral("Art(%1)").arg(i));
        Art[size_t(i)] = r;
        al->addWidget(r);
        connect(r, &QRadioButton::clicked, this, [this, i] { Art_Click(i); });
    }
    auto* kl = new QHBoxLayout;
    kl->addWidget(new QLabel(QStringLiteral("&Kopien"), ausgabe));
    Kopien = new QSpinBox(ausgabe);
    Kopien->setObjectName(QStringLiteral("Kopien"));
    Kopien->setRange(1, 99);
    kl->addWidget(Kopien);
    al->addLayout(kl);

    auto* datei = new QGroupBox(QStringLiteral("Optionen für Dateiausgabe"), this);
    auto* dl = new QGridLayout(datei);
    Exportdatei = new QLineEdit(datei);
    Exportdatei->setObjectName(QStringLiteral("Exportdatei"));
    EMailAdresse = new QLineEdit(datei);
    EMailAdresse->setObjectName(QStringLiteral("EMailAdresse"));
    EMailBetreff = new QLineEdit(datei);
    EMailBetreff->setObjectName(QStringLiteral("EMailBetreff"));
    EMailText = new QPlainTextEdit(datei);
    EMailText->setObjectName(QStringLiteral("EMailText"));
    Ziparchiv = new QCheckBox(QStringLiteral("in Ziparchiv"), datei);
    Ziparchiv->setObjectName(QStringLiteral("Ziparchiv"));
    EmailAusgabe = new QCheckBox(QStringLiteral("Datei als &EMail versenden"), datei);
    EmailAusgabe->setObjectName(QStringLiteral("EmailAusgabe"));
    connect(EmailAusgabe, &QCheckBox::toggled, this, [this] { Art_Click(ArtIndex()); });
    auto* format = new QGroupBox(QStringLiteral("Format"), datei);
    auto* fl = new QHBoxLayout(format);
    const char* formate[] = {"PDF", "XML", "RTF", "Excel"};
    for (int i = 0; i < 4; ++i) {
        auto* r = new QRadioButton(QString::fromLatin1(formate[i]), format);
        r->setObjectName(QStringLiteral("DateiArt(%1)").arg(i));
        DateiArt[size_t(i)] = r;
        fl->addWidget(r);
    }
    dl->addWidget(new QLabel(QStringLiteral("Datei"), datei), 0, 0);
    dl->addWidget(Exportdatei, 0, 1);
    dl->addWidget(format, 1, 0, 1, 2);
    dl->addWidget(Ziparchiv, 2, 0);
    dl->addWidget(EmailAusgabe, 2, 1);
    dl->addWidget(new QLabel(QStringLiteral("EMail"), datei), 3, 0);
    dl->addWidget(EMailAdresse, 3, 1);
    dl->addWidget(new QLabel(QStringLiteral("Betreff"), datei), 4, 0);
    dl->addWidget(EMailBetreff, 4, 1);
    dl->addWidget(new QLabel(QStringLiteral("&Text"), datei), 5, 0);
    dl->addWidget(EMailText, 5, 1);

    auto* knoepfe = new QHBoxLayout;
    const char* texte[] = {"Abbruch", "OK", "Report ändern", "Neuer Report als..."};
    for (int i = 0; i < 4; ++i) {
        auto* k = new QPushButton(QString::fromUtf8(texte[i]), this);
        k->setObjectName(QStringLiteral("commask(%1)").arg(i));
        commask[size_t(i)] = k;
        connect(k, &QPushButton::clicked, this, [this, i] { commask_Click(i); });
        knoepfe->addWidget(k);
    }
    commask[1]->setDefault(true);

    auto* rechts = new QVBoxLayout;
    rechts->addWidget(ausgabe);
    rechts->addWidget(datei);
    auto* oben = new QHBoxLayout;
    oben->addWidget(VideoSoftElastic2, 1);
    oben->addLayout(rechts);
    auto* l = new QVBoxLayout(this);
    l->addLayout(oben, 1);
    l->addLayout(knoepfe);
    Art[0]->setChecked(true);
    DateiArt[0]->setChecked(true);
}

DruckLL::~DruckLL() = default;

int DruckLL::ArtIndex() const {
    for (int i = 0; i < 5; ++i)
        if (Art[size_t(i)]->isChecked()) return i;
    return -1;
}

int DruckLL::DateiArtIndex() const {
    for (int i = 0; i < 4; ++i)
        if (DateiArt[size_t(i)]->isChecked()) return i;
    return -1;
}

void DruckLL::ArtSetzen(int Index) {
    if (Index < 0 || Index > 4) return;
    Art[size_t(Index)]->setChecked(true);
    Art_Click(Index);
}

void DruckLL::DateiArtSetzen(int Index) {
    if (Index >= 0 && Index < 4) DateiArt[size_t(Index)]->setChecked(true);
}

void DruckLL::Laden() {
    if (m_geladen) return;
    m_geladen = true;
    setFont(AnzeigeFont);
    AusgabeZielRpt = 0;
}

void DruckLL::Form_Load() { Laden(); }

void DruckLL::showEvent(QShowEvent* e) {
    ui::Dialogfenster::showEvent(e);
    aktivieren();
}

void DruckLL::aktivieren() {
    const bool leer = List1->count() == 0;
    commask[1]->setEnabled(!leer);
    commask[2]->setEnabled(!leer);
    Art_Click(ArtIndex() < 0 ? 0 : ArtIndex());
}

void DruckLL::Art_Click(int Index) {
    if (Index < 0 || Index > 4) return;
    AusgabeZielRpt = Index;
    const bool datei = Index == 3;
    Exportdatei->setEnabled(datei);
    Ziparchiv->setEnabled(datei);
    EmailAusgabe->setEnabled(datei);
    Kopien->setEnabled(Index == 1);
    const bool mail = datei && EmailAusgabe->isChecked();
    EMailAdresse->setEnabled(mail);
    EMailBetreff->setEnabled(mail);
    EMailText->setEnabled(mail);
    for (QRadioButton* r : DateiArt) r->setEnabled(datei);
}

void DruckLL::commask_Click(int Index) {
    Tag.clear();
    Druckabbruch = false;
    List1Tag = QString::number(Index);
    if (Index == 0) {
        Druckabbruch = true;
    } else {
        if (QListWidgetItem* z = List1->currentItem()) Tag = z->text();
    }
    m_geschlossen = true;
    done(Index == 0 ? Rejected : Accepted);
}

void DruckLL::Form_Unload(bool& cancel) {
    (void)cancel;
    // Closing by the window frame counts as "Abbruch".
    if (!m_geschlossen) {
        Druckabbruch = true;
        Tag.clear();
        List1Tag = QStringLiteral("0");
    }
}
