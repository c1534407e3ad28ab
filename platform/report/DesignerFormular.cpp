/*
 * Builds the designer's property panels as forms whose rows read and write the project through
 * pairs of functions. A row registers a loader for laden and passes user input to aendern, which
 * skips values that are unchanged. Signals of the Entwurf lead to Wechselformular::aktualisieren:
 * while schluessel gives the same string the fields are reloaded, otherwise a new form is created
 * and filled by bauen. The row functions keep indices into the project's vectors, so a key has to
 * cover what those indices depend on. The chosen paragraph or sum is kept in the panel, because it
 * must survive a rebuild.
 */
#include "platform/report/DesignerFormular.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "platform/report/Dialogskript.h"
#include "platform/report/Projektdatei.h"
#include "platform/ui/MsgBox.h"

namespace report {

// ------------------------------------------------------------------ form

Formular::Formular(Reportdesigner& d, QWidget* eltern) : QWidget(eltern), m_d(d), m_form(new QFormLayout(this)) {
    m_form->setContentsMargins(4, 4, 4, 4);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
}

template <class T>
void Formular::aendern(const Lesen<T>& l, const Schreiben<T>& s, const T& neu) {
    // An unchanged value returns false before anything is written. editingFinished also arrives
    // when a field is merely left, and that must not count as a change to the project.
    m_d.entwurf().aendern([&](Projekt& p) {
        if (l(p) == neu) return false;
        s(p, neu);
        return true;
    });
}

void Formular::laden() {
    for (auto& f : m_laden) f();
}

// The label shows rich text, so the title is escaped; a < in it could otherwise start a tag.
void Formular::titel(const QString& text) {
    auto* l = new QLabel(QStringLiteral("<b>") + text.toHtmlEscaped() + QStringLiteral("</b>"), this);
    m_form->addRow(l);
}

void Formular::zeile(QWidget* w) { m_form->addRow(w); }

// The other rows follow the same pattern: create the widget, add it, register a loader, connect
// the commit. The lambdas copy l, s and the widget pointer because they run long after this call
// has returned.
QLineEdit* Formular::text(const QString& name, const QString& titel, Lesen<QString> l, Schreiben<QString> s, int max) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(max);
    m_form->addRow(titel, e);
    m_laden.push_back([=, this] {
        const QSignalBlocker b(e);
        e->setText(l(m_d.entwurf().projekt()));
    });
    connect(e, &QLineEdit::editingFinished, this, [=, this] { aendern<QString>(l, s, e->text()); });
    return e;
}

QDoubleSpinBox* Formular::zahl(const QString& name, const QString& titel, Lesen<double> l, Schreiben<double> s, double min,
                               double max, int stellen) {
    auto* e = new QDoubleSpinBox(this);
    e->setObjectName(name);
    e->setRange(min, max);
    e->setDecimals(stellen);
    // With tracking on, typing 125 would commit 1, 12 and 125 as three changes.
    e->setKeyboardTracking(false);
    e->setLocale(QLocale(QLocale::German, QLocale::Germany));
    m_form->addRow(titel, e);
    m_laden.push_back([=, this] {
        // setValue emits valueChanged; without the blocker a reload would be taken for input and
        // could be written back.
        const QSignalBlocker b(e);
        e->setValue(l(m_d.entwurf().projekt()));
    });
    // Spin buttons and Enter each commit one step; a value the box rounds
    // to its decimals compares as shown.
    connect(e, &QDoubleSpinBox::valueChanged, this, [=, this](double v) {
        const double alt = l(m_d.entwurf().projekt());
        // A stored 12.34 shows as 12.3 with one decimal; when the box reports 12.3, the finer
        // value in the project stays.
        if (QString::number(alt, 'f', stellen) == QString::number(v, 'f', stellen)) return;
        aendern<double>(l, s, v);
    });
    return e;
}

QSpinBox* Formular::ganz(const QString& name, const QString& titel, Lesen<int> l, Schreiben<int> s, int min, int max) {
    auto* e = new QSpinBox(this);
    e->setObjectName(name);
    e->setRange(min, max);
    e->setKeyboardTracking(false);
    m_form->addRow(titel, e);
    m_laden.push_back([=, this] {
        const QSignalBlocker b(e);
        e->setValue(l(m_d.entwurf().projekt()));
    });
    connect(e, &QSpinBox::valueChanged, this, [=, this](int v) { aendern<int>(l, s, v); });
    return e;
}

QCheckBox* Formular::wahr(const QString& name, const QString& titel, Lesen<bool> l, Schreiben<bool> s) {
    auto* e = new QCheckBox(titel, this);
    e->setObjectName(name);
    m_form->addRow(e);
    m_laden.push_back([=, this] {
        const QSignalBlocker b(e);
        e->setChecked(l(m_d.entwurf().projekt()));
    });
    connect(e, &QCheckBox::toggled, this, [=, this](bool v) { aendern<bool>(l, s, v); });
    return e;
}

// The index in the list is the value that l returns and s receives, so eintraege must stand in the
// order the caller's functions expect. Index -1 means no choice and is not passed on.
QComboBox* Formular::auswahl(const QString& name, const QString& titel, const QStringList& eintraege, Lesen<int> l,
                             Schreiben<int> s) {
    auto* e = new QComboBox(this);
    e->setObjectName(name);
    e->addItems(eintraege);
    m_form->addRow(titel, e);
    m_laden.push_back([=, this] {
        const QSignalBlocker b(e);
        e->setCurrentIndex(l(m_d.entwurf().projekt()));
    });
    connect(e, &QComboBox::currentIndexChanged, this, [=, this](int v) {
        if (v >= 0) aendern<int>(l, s, v);
    });
    return e;
}

Formelfeld* Formular::formel(const QString& name, const QString& titel, Lesen<QString> l, Schreiben<QString> s) {
    auto* e = new Formelfeld(m_d.pruefer(), m_d.namensmodell(), this);
    e->setObjectName(name);
    e->setProperty("formel", true);
    m_form->addRow(titel, e);
    m_laden.push_back([=, this] {
        const QString t = l(m_d.entwurf().projekt());
        // A focused field that already holds the text is not set again, as that would move the
        // cursor. It is still checked anew, because the set of known names may have changed since.
        if (t != e->text() || !e->hasFocus()) e->formelSetzen(t);
        else e->pruefen();
    });
    connect(e, &Formelfeld::festgelegt, this, [=, this](const QString& t) { aendern<QString>(l, s, t); });
    connect(e, &Formelfeld::befundGeaendert, this, [=, this](const Formelbefund& b) {
        // The detail display is shared by the fields, so a field reports to it while it has the
        // focus.
        if (e->hasFocus()) m_d.detailZeigen(b.detail);
    });
    return e;
}

// A colour travels as text: opaque as #rrggbb, with transparency as #aarrggbb, and an invalid
// QColor as an empty field, which stands for no colour. Empty input is accepted when leerErlaubt
// is set.
QLineEdit* Formular::farbe(const QString& name, const QString& titel, Lesen<QColor> l, Schreiben<QColor> s, bool leerErlaubt) {
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setPlaceholderText(leerErlaubt ? QStringLiteral("keine (#rrggbb)") : QStringLiteral("#rrggbb"));
    m_form->addRow(titel, e);
    m_laden.push_back([=, this] {
        const QSignalBlocker b(e);
        const QColor c = l(m_d.entwurf().projekt());
        e->setText(c.isValid() ? c.name(c.alpha() < 255 ? QColor::HexArgb : QColor::HexRgb) : QString());
    });
    connect(e, &QLineEdit::editingFinished, this, [=, this] {
        const QString t = e->text().trimmed();
        QColor c;
        if (!t.isEmpty()) c = QColor::fromString(t);
        // QColor would also understand names such as red, but the leading # is required here.
        // After a rejected input laden puts the project's value back into the field.
        if ((t.isEmpty() && !leerErlaubt) || (!t.isEmpty() && (!c.isValid() || !t.startsWith(u'#')))) {
            ui::MsgBox(QStringLiteral("Bitte geben Sie eine Farbe als #rrggbb an."), ui::vbOKOnly | ui::vbExclamation);
            laden();
            return;
        }
        aendern<QColor>(l, s, c);
    });
    return e;
}

// The rows share one Schrift value. Each writes by reading the current font, changing its own part
// and storing the whole, so a new size leaves the name and the styles as they are.
void Formular::schrift(Lesen<Schrift> l, Schreiben<Schrift> s) {
    auto* art = new QFontComboBox(this);
    art->setObjectName(QStringLiteral("Schriftart"));
    art->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    art->setMinimumContentsLength(12);
    m_form->addRow(QStringLiteral("Schriftart"), art);
    m_laden.push_back([=, this] {
        const QString name = l(m_d.entwurf().projekt()).name;
        if (art->property("schrift").toString() == name) return;  // the combo's search is slow
        art->setProperty("schrift", name);
        const QSignalBlocker b(art);
        art->setCurrentFont(QFont(name));
    });
    connect(art, &QFontComboBox::currentFontChanged, this, [=, this](const QFont& f) {
        Schrift neu = l(m_d.entwurf().projekt());
        neu.name = f.family().left(100);
        aendern<Schrift>(l, s, neu);
    });
    zahl(QStringLiteral("Schriftgroesse"), QStringLiteral("Größe (pt)"), [l](const Projekt& p) { return l(p).groesse; },
         [l, s](Projekt& p, const double& v) {
             Schrift neu = l(p);
             neu.groesse = v;
             s(p, neu);
         }, 1, 500, 1);
    const struct {
        const char* name;
        const char* titel;
        bool Schrift::*feld;
    } schalter[] = {{"Fett", "Fett", &Schrift::fett}, {"Kursiv", "Kursiv", &Schrift::kursiv},
                    {"Unterstrichen", "Unterstrichen", &Schrift::unterstrichen}};
    for (const auto& k : schalter) {
        // Copied because k refers to a local array that the row functions outlive.
        bool Schrift::*feld = k.feld;
        wahr(QString::fromUtf8(k.name), QString::fromUtf8(k.titel), [l, feld](const Projekt& p) { return l(p).*feld; },
             [l, s, feld](Projekt& p, const bool& v) {
                 Schrift neu = l(p);
                 neu.*feld = v;
                 s(p, neu);
             });
    }
}

void Formular::ausrichtung(Lesen<int> l, Schreiben<int> s) {
    // The index is cast to and from Ausrichtung in textBauen, so the four entries must stand in
    // the order of its values.
    auswahl(QStringLiteral("Ausrichtung"), QStringLiteral("Ausrichtung"),
            {QStringLiteral("Links"), QStringLiteral("Zentriert"), QStringLiteral("Rechts"), QStringLiteral("Blocksatz")}, l, s);
}

// ------------------------------------------------------------ swap panel

Wechselformular::Wechselformular(Reportdesigner& d, QWidget* eltern) : QWidget(eltern), m_d(d), m_rahmen(new QVBoxLayout(this)) {
    m_rahmen->setContentsMargins(0, 0, 0, 0);
    // The scroll area around a form that wraps its labels goes by the minimum size set.
    m_rahmen->setSizeConstraint(QLayout::SetMinimumSize);
    // The form stands at the top; a taller tab's room stays below it, not
    // between its rows.
    m_rahmen->addStretch(1);
    // No form is built here: schluessel and bauen belong to the derived panels, which do not exist
    // yet while this constructor runs. The first call of aktualisieren builds it.
    connect(&d.entwurf(), &Entwurf::veraendert, this, &Wechselformular::aktualisieren);
    connect(&d.entwurf(), &Entwurf::auswahlGeaendert, this, &Wechselformular::aktualisieren);
}

// Decides between reloading and rebuilding by comparing keys. A reload keeps the widgets and the
// focus; a rebuild is needed when rows come or go or the row functions must refer to another
// object, paragraph or sum.
void Wechselformular::aktualisieren() {
    const QString k = schluessel();
    if (m_formular && k == m_schluessel) {
        m_formular->laden();
        return;
    }
    if (m_formular) {
        // The old form may be inside one of its own signals: it goes later,
        // and out of the window at once, so nothing finds it any more.
        // Its fields say nothing more: a field losing the focus would commit
        // to a place that may be gone.
        for (QWidget* w : m_formular->findChildren<QWidget*>()) w->blockSignals(true);
        m_formular->hide();
        m_formular->setParent(nullptr);
        m_formular->deleteLater();
    }
    // This key was taken before bauen, which may still correct the chosen paragraph or sum; the
    // next call then sees a different key and builds once more.
    m_schluessel = k;
    m_formular = new Formular(m_d, this);
    bauen(*m_formular);
    m_rahmen->insertWidget(0, m_formular);
    m_formular->laden();
}

// --------------------------------------------------------------- objects

namespace {

// Indexed with int(o->art), so the order must match Objektart and a new kind needs an entry here.
const char* const artTitel[] = {"Textobjekt", "Linie", "Rechteck", "Bild", "Tabelle"};

QPushButton* knopf(QWidget* eltern, const QString& name, const QString& text) {
    auto* k = new QPushButton(text, eltern);
    k->setObjectName(name);
    return k;
}

QWidget* knopfzeile(QWidget* eltern, std::initializer_list<QPushButton*> knoepfe) {
    auto* w = new QWidget(eltern);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* k : knoepfe) {
        k->setParent(w);
        l->addWidget(k);
    }
    l->addStretch();
    return w;
}

}  // namespace

// Names what the built rows depend on: the first selected object, its kind, the number of
// paragraphs, the chosen paragraph and whether a picture is missing. Object 2 of kind 0 with three
// paragraphs, index 1 chosen and no picture, gives 2:0:3:1:1. Values such as position or name stay
// out, as laden covers them.
QString Objektformular::schluessel() const {
    const Objekt* o = m_d.entwurf().gewaehlt();
    if (!o) return QStringLiteral("-");
    return QString::number(m_d.entwurf().erstes()) + u':' + QString::number(int(o->art)) + u':' +
           QString::number(o->absaetze.size()) + u':' + QString::number(m_absatz) + u':' + QString::number(o->bild.isNull());
}

void Objektformular::bauen(Formular& f) {
    const int i = m_d.entwurf().erstes();
    const Objekt* o = m_d.entwurf().gewaehlt();
    if (!o) {
        f.titel(QStringLiteral("Kein Objekt gewählt"));
        return;
    }
    // The functions hold the index and fetch the object anew on each call. A stored reference into
    // p.objekte would dangle once the vector reallocates or the project is replaced.
    auto obj = [i](const Projekt& p) -> const Objekt& { return p.objekte[size_t(i)]; };
    auto objW = [i](Projekt& p) -> Objekt& { return p.objekte[size_t(i)]; };
    f.titel(QString::fromUtf8(artTitel[int(o->art)]));
    f.text(QStringLiteral("Objektname"), QStringLiteral("Name"), [=](const Projekt& p) { return obj(p).name; },
           [=](Projekt& p, const QString& v) { objW(p).name = v; });
    const struct {
        const char* name;
        const char* titel;
        double Rechteck::*feld;
    } lage[] = {{"ObjektX", "Links (mm)", &Rechteck::x}, {"ObjektY", "Oben (mm)", &Rechteck::y},
                {"ObjektBreite", "Breite (mm)", &Rechteck::breite}, {"ObjektHoehe", "Höhe (mm)", &Rechteck::hoehe}};
    for (const auto& k : lage) {
        double Rechteck::*feld = k.feld;
        f.zahl(QString::fromUtf8(k.name), QString::fromUtf8(k.titel), [=](const Projekt& p) { return obj(p).lage.*feld; },
               [=](Projekt& p, const double& v) { objW(p).lage.*feld = v; }, 0, MaxLaenge, 1);
    }
    f.formel(QStringLiteral("Objektbedingung"), QStringLiteral("Bedingung"), [=](const Projekt& p) { return obj(p).bedingung.text; },
             [=](Projekt& p, const QString& v) { objW(p).bedingung = Formeltext(v); });
    f.wahr(QStringLiteral("AmSeitenende"), QStringLiteral("am Seitenende ausgeben"), [=](const Projekt& p) { return obj(p).amSeitenende; },
           [=](Projekt& p, const bool& v) { objW(p).amSeitenende = v; });
    switch (o->art) {
    case Objektart::Text: textBauen(f, i); break;
    case Objektart::Linie:
    case Objektart::Rechteck:
        f.zahl(QStringLiteral("Staerke"), QStringLiteral("Stärke (mm)"), [=](const Projekt& p) { return obj(p).staerke; },
               [=](Projekt& p, const double& v) { objW(p).staerke = v; }, 0, 100, 2);
        f.farbe(QStringLiteral("Farbe"), QStringLiteral("Farbe"), [=](const Projekt& p) { return obj(p).farbe; },
                [=](Projekt& p, const QColor& v) { objW(p).farbe = v; }, false);
        // The filling may be left empty for none, whereas the colour above it needs a value.
        if (o->art == Objektart::Rechteck)
            f.farbe(QStringLiteral("Fuellung"), QStringLiteral("Füllung"), [=](const Projekt& p) { return obj(p).fuellung; },
                    [=](Projekt& p, const QColor& v) { objW(p).fuellung = v; }, true);
        break;
    case Objektart::Bild: bildBauen(f, i); break;
    case Objektart::Tabelle: {
        auto* l = new QLabel(QStringLiteral("Zeilen, Spalten und Zellen bearbeiten Sie im Reiter „Tabelle“."), &f);
        l->setWordWrap(true);
        f.zeile(l);
        break;
    }
    }
}

// Shows a list of the paragraphs and, below it, the rows for the one at m_absatz. Choosing another
// paragraph changes m_absatz and thereby the key, so the form is rebuilt around it.
void Objektformular::textBauen(Formular& f, int i) {
    const Objekt& o = m_d.entwurf().projekt().objekte[size_t(i)];
    // A removal or the switch to another object may have left fewer paragraphs: index 2 with two
    // paragraphs falls back to 1, and with none it becomes 0.
    if (m_absatz >= int(o.absaetze.size())) m_absatz = std::max(0, int(o.absaetze.size()) - 1);
    auto* liste = new QListWidget(&f);
    liste->setObjectName(QStringLiteral("Absaetze"));
    liste->setMaximumHeight(90);
    for (const Absatz& a : o.absaetze) liste->addItem(a.formel.text);
    if (!o.absaetze.empty()) liste->setCurrentRow(m_absatz);
    f.zeile(liste);
    // The items are renamed in place, since editing a formula keeps the key and thus the list.
    f.beimLaden([this, liste, i] {
        const auto& absaetze = m_d.entwurf().projekt().objekte[size_t(i)].absaetze;
        for (int r = 0; r < liste->count() && r < int(absaetze.size()); ++r) liste->item(r)->setText(absaetze[size_t(r)].formel.text);
    });
    connect(liste, &QListWidget::currentRowChanged, this, [this](int r) {
        // Row -1 means no current entry, and the paragraph already shown needs no rebuild.
        if (r < 0 || r == m_absatz) return;
        m_absatz = r;
        aktualisieren();
    });
    auto* neu = knopf(&f, QStringLiteral("AbsatzNeu"), QStringLiteral("Absatz hinzufügen"));
    auto* weg = knopf(&f, QStringLiteral("AbsatzEntfernen"), QStringLiteral("Absatz entfernen"));
    f.zeile(knopfzeile(&f, {neu, weg}));
    connect(neu, &QPushButton::clicked, this, [this, i] {
        const Objekt& o = m_d.entwurf().projekt().objekte[size_t(i)];
        if (!Reportdesigner::grenzePruefen(o.absaetze.size(), MaxAbsaetze, QStringLiteral("Absätze in einem Textobjekt"))) return;
        // The new paragraph goes behind the chosen one and takes over its font: with index 1
        // chosen it lands at 2. An empty object has no paragraph to copy from and starts at 0.
        const int pos = o.absaetze.empty() ? 0 : m_absatz + 1;
        m_d.entwurf().aendern([&](Projekt& p) {
            auto& a = p.objekte[size_t(i)].absaetze;
            Absatz neu;
            if (!a.empty()) neu.schrift = a[size_t(m_absatz)].schrift;
            a.insert(a.begin() + pos, neu);
            return true;
        });
        // Moved on after aendern has inserted the paragraph: a rebuild during aendern still uses
        // the old index, which remains valid in the longer list.
        m_absatz = pos;
        aktualisieren();
    });
    connect(weg, &QPushButton::clicked, this, [this, i] {
        if (m_d.entwurf().projekt().objekte[size_t(i)].absaetze.empty()) return;
        // m_absatz stays as it is, so the following paragraph takes the place of the removed one.
        // If the last one was removed, textBauen pulls the index back.
        const int pos = m_absatz;
        m_d.entwurf().aendern([&](Projekt& p) {
            auto& a = p.objekte[size_t(i)].absaetze;
            a.erase(a.begin() + pos);
            return true;
        });
    });
    // The rows below index into absaetze and need at least one entry.
    if (o.absaetze.empty()) return;
    // A copy of the index, not m_absatz itself: a field of this form that commits late still
    // writes to the paragraph it was built for.
    const int k = m_absatz;
    auto ab = [i, k](const Projekt& p) -> const Absatz& { return p.objekte[size_t(i)].absaetze[size_t(k)]; };
    auto abW = [i, k](Projekt& p) -> Absatz& { return p.objekte[size_t(i)].absaetze[size_t(k)]; };
    f.formel(QStringLiteral("Absatzformel"), QStringLiteral("Formel"), [=](const Projekt& p) { return ab(p).formel.text; },
             [=](Projekt& p, const QString& v) { abW(p).formel = Formeltext(v); });
    f.schrift([=](const Projekt& p) { return ab(p).schrift; }, [=](Projekt& p, const Schrift& v) { abW(p).schrift = v; });
    f.ausrichtung([=](const Projekt& p) { return int(ab(p).ausrichtung); },
                  [=](Projekt& p, const int& v) { abW(p).ausrichtung = Ausrichtung(v); });
    f.wahr(QStringLiteral("Umbruch"), QStringLiteral("Zeilenumbruch"), [=](const Projekt& p) { return ab(p).umbruch; },
           [=](Projekt& p, const bool& v) { abW(p).umbruch = v; });
    f.wahr(QStringLiteral("Html"), QStringLiteral("HTML"), [=](const Projekt& p) { return ab(p).html; },
           [=](Projekt& p, const bool& v) { abW(p).html = v; });
}

// A picture can be embedded from a file or named by a formula. The embedded one is kept twice, as
// PNG bytes and as decoded image, and both must be set and cleared together.
void Objektformular::bildBauen(Formular& f, int i) {
    auto* laden = knopf(&f, QStringLiteral("BildLaden"), QStringLiteral("Bild laden …"));
    auto* weg = knopf(&f, QStringLiteral("BildEntfernen"), QStringLiteral("Bild entfernen"));
    f.zeile(knopfzeile(&f, {laden, weg}));
    connect(laden, &QPushButton::clicked, this, [this, i] {
        QFileDialog wahl(this, QStringLiteral("Bild laden"), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                         QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp)"));
        wahl.setFileMode(QFileDialog::ExistingFile);
        wahl.setAcceptMode(QFileDialog::AcceptOpen);
        if (DialogAusfuehren(wahl) != QDialog::Accepted || wahl.selectedFiles().isEmpty()) return;
        const QString datei = wahl.selectedFiles().front();
        QImageReader leser(datei);
        // The limit is in megabytes and makes read fail for a picture that would need more memory
        // when decoded.
        leser.setAllocationLimit(MaxBildMegabyte);
        QImage bild;
        // size() takes the measures from the file without decoding it, so too large a picture is
        // turned away early. If the format does not tell its size, the invalid value passes here
        // and read decides.
        if (leser.size().width() > MaxBildseite || leser.size().height() > MaxBildseite || !leser.read(&bild)) {
            ui::MsgBox(QStringLiteral("Das Bild lässt sich nicht laden: ") + datei, ui::vbOKOnly | ui::vbExclamation);
            return;
        }
        // Whatever the file's format, the project receives PNG, which adds no loss of its own.
        QByteArray png;
        QBuffer puffer(&png);
        puffer.open(QIODevice::WriteOnly);
        bild.save(&puffer, "PNG");
        m_d.entwurf().aendern([&](Projekt& p) {
            p.objekte[size_t(i)].png = png;
            p.objekte[size_t(i)].bild = bild;
            return true;
        });
    });
    connect(weg, &QPushButton::clicked, this, [this, i] {
        m_d.entwurf().aendern([&](Projekt& p) {
            if (p.objekte[size_t(i)].png.isEmpty()) return false;
            p.objekte[size_t(i)].png.clear();
            p.objekte[size_t(i)].bild = QImage();
            return true;
        });
    });
    f.formel(QStringLiteral("Bildformel"), QStringLiteral("Bildvariable"),
             [i](const Projekt& p) { return p.objekte[size_t(i)].bildformel.text; },
             [i](Projekt& p, const QString& v) { p.objekte[size_t(i)].bildformel = Formeltext(v); });
    f.wahr(QStringLiteral("Seitenverhaeltnis"), QStringLiteral("Seitenverhältnis behalten"),
           [i](const Projekt& p) { return p.objekte[size_t(i)].seitenverhaeltnis; },
           [i](Projekt& p, const bool& v) { p.objekte[size_t(i)].seitenverhaeltnis = v; });
}

// ------------------------------------------------------------------ page

namespace {
struct Papier {
    const char* name;
    double breite, hoehe;
};
// Upright measures in millimetres. The position is the index in the paper list, and the name is
// what the project stores; after renaming an entry, projects with the old name would show as
// custom paper.
const Papier papiere[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"A3", 297, 420}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};
}  // namespace

QString Seitenformular::schluessel() const { return QString::number(int(m_d.entwurf().projekt().art)); }

void Seitenformular::bauen(Formular& f) {
    f.titel(QStringLiteral("Seite"));
    f.text(QStringLiteral("Beschreibung"), QStringLiteral("Beschreibung"), [](const Projekt& p) { return p.beschreibung; },
           [](Projekt& p, const QString& v) { p.beschreibung = v; }, 500);
    QStringList namen;
    for (const Papier& p : papiere) namen << QString::fromUtf8(p.name);
    // Placed after the named papers, so its index is std::size(papiere). A paper name the table
    // does not know shows as this entry too.
    namen << QStringLiteral("Benutzerdefiniert");
    f.auswahl(QStringLiteral("Papier"), QStringLiteral("Papier"), namen,
              [](const Projekt& p) {
                  for (size_t i = 0; i < std::size(papiere); ++i)
                      if (p.seite.papier == QLatin1String(papiere[i].name)) return int(i);
                  return int(std::size(papiere));
              },
              [](Projekt& p, const int& v) {
                  // A named paper brings its measures along, A5 for instance 148 by 210. The
                  // custom entry changes the name alone and leaves the present measures to be
                  // edited.
                  if (v < int(std::size(papiere))) {
                      p.seite.papier = QString::fromUtf8(papiere[v].name);
                      p.seite.breite = papiere[v].breite;
                      p.seite.hoehe = papiere[v].hoehe;
                  } else {
                      p.seite.papier = QStringLiteral("Benutzerdefiniert");
                  }
              });
    const struct {
        const char* name;
        const char* titel;
        double Seitenformat::*feld;
        double min;
    } masse[] = {{"Seitenbreite", "Breite (mm)", &Seitenformat::breite, 10}, {"Seitenhoehe", "Höhe (mm)", &Seitenformat::hoehe, 10},
                 {"RandLinks", "Rand links (mm)", &Seitenformat::links, 0},  {"RandOben", "Rand oben (mm)", &Seitenformat::oben, 0},
                 {"RandRechts", "Rand rechts (mm)", &Seitenformat::rechts, 0}, {"RandUnten", "Rand unten (mm)", &Seitenformat::unten, 0}};
    for (const auto& m : masse) {
        double Seitenformat::*feld = m.feld;
        // Editing the width or height by hand breaks the link to a named paper, even if the new
        // numbers match one; the margins do not touch it.
        const bool papier = feld == &Seitenformat::breite || feld == &Seitenformat::hoehe;
        f.zahl(QString::fromUtf8(m.name), QString::fromUtf8(m.titel), [feld](const Projekt& p) { return p.seite.*feld; },
               [feld, papier](Projekt& p, const double& v) {
                   p.seite.*feld = v;
                   if (papier) p.seite.papier = QStringLiteral("Benutzerdefiniert");
               }, m.min, MaxLaenge, 1);
    }
    // Sets a flag alone: breite and hoehe stay upright, and Entwurfsflaeche::seitengroesse swaps
    // them.
    f.wahr(QStringLiteral("Querformat"), QStringLiteral("Querformat"), [](const Projekt& p) { return p.seite.quer; },
           [](Projekt& p, const bool& v) { p.seite.quer = v; });
    if (m_d.entwurf().projekt().art != Projektart::Etikett) return;
    f.titel(QStringLiteral("Etikettenbogen"));
    f.ganz(QStringLiteral("EtikettZeilen"), QStringLiteral("Zeilen"), [](const Projekt& p) { return p.bogen.zeilen; },
           [](Projekt& p, const int& v) { p.bogen.zeilen = v; }, 1, MaxEtiketten);
    f.ganz(QStringLiteral("EtikettSpalten"), QStringLiteral("Spalten"), [](const Projekt& p) { return p.bogen.spalten; },
           [](Projekt& p, const int& v) { p.bogen.spalten = v; }, 1, MaxEtiketten);
    const struct {
        const char* name;
        const char* titel;
        double Etikettenbogen::*feld;
    } bogen[] = {{"EtikettBreite", "Etikett Breite (mm)", &Etikettenbogen::breite},
                 {"EtikettHoehe", "Etikett Höhe (mm)", &Etikettenbogen::hoehe},
                 {"EtikettAbstandX", "Abstand waagerecht (mm)", &Etikettenbogen::abstandX},
                 {"EtikettAbstandY", "Abstand senkrecht (mm)", &Etikettenbogen::abstandY},
                 {"EtikettLinks", "Erstes Etikett links (mm)", &Etikettenbogen::links},
                 {"EtikettOben", "Erstes Etikett oben (mm)", &Etikettenbogen::oben}};
    for (const auto& b : bogen) {
        double Etikettenbogen::*feld = b.feld;
        f.zahl(QString::fromUtf8(b.name), QString::fromUtf8(b.titel), [feld](const Projekt& p) { return p.bogen.*feld; },
               [feld](Projekt& p, const double& v) { p.bogen.*feld = v; }, 0, MaxLaenge, 1);
    }
}

// ------------------------------------------------------------------ sums

QString Summenformular::schluessel() const {
    // With three sums and the second chosen this is 3:1. Adding, removing or choosing a sum
    // rebuilds the form, while a new name or formula just reloads it.
    return QString::number(m_d.entwurf().projekt().summen.size()) + u':' + QString::number(m_summe);
}

void Summenformular::bauen(Formular& f) {
    const auto& summen = m_d.entwurf().projekt().summen;
    // Removing the last sum of the list leaves m_summe one too high; it falls back to the new last
    // one, or to 0 when none is left.
    if (m_summe >= int(summen.size())) m_summe = std::max(0, int(summen.size()) - 1);
    f.titel(QStringLiteral("Summenvariablen"));
    auto* liste = new QListWidget(&f);
    liste->setObjectName(QStringLiteral("Summenliste"));
    liste->setMaximumHeight(120);
    for (const Summenvariable& s : summen) liste->addItem(s.name);
    if (!summen.empty()) liste->setCurrentRow(m_summe);
    f.zeile(liste);
    f.beimLaden([this, liste] {
        const auto& s = m_d.entwurf().projekt().summen;
        for (int r = 0; r < liste->count() && r < int(s.size()); ++r) liste->item(r)->setText(s[size_t(r)].name);
    });
    connect(liste, &QListWidget::currentRowChanged, this, [this](int r) {
        if (r < 0 || r == m_summe) return;
        m_summe = r;
        aktualisieren();
    });
    auto* neu = knopf(&f, QStringLiteral("SummeNeu"), QStringLiteral("Summe hinzufügen"));
    auto* weg = knopf(&f, QStringLiteral("SummeEntfernen"), QStringLiteral("Summe entfernen"));
    f.zeile(knopfzeile(&f, {neu, weg}));
    connect(neu, &QPushButton::clicked, this, [this] {
        const auto& s = m_d.entwurf().projekt().summen;
        if (!Reportdesigner::grenzePruefen(s.size(), MaxSummen, QStringLiteral("Summenvariablen"))) return;
        QString name;
        // Takes the lowest free number: with @Summe01 and @Summe03 present the new one is
        // @Summe02, and after 99 the number grows to three digits. The loop ends because the list
        // is finite. Names are compared with NamenGleich, not by plain equality.
        for (int n = 1;; ++n) {
            name = QStringLiteral("@Summe%1").arg(n, 2, 10, QChar(u'0'));
            if (std::none_of(s.begin(), s.end(), [&](const Summenvariable& v) { return NamenGleich()(v.name, name); })) break;
        }
        m_d.entwurf().aendern([&](Projekt& p) {
            p.summen.push_back({name, {}, Ruecksetzung::Dokument, 0});
            return true;
        });
        // push_back put the new sum last, so the last index selects it. The count is part of the
        // key too, so a rebuild during aendern may already have happened around the old choice.
        m_summe = int(m_d.entwurf().projekt().summen.size()) - 1;
        aktualisieren();
    });
    connect(weg, &QPushButton::clicked, this, [this] {
        if (m_d.entwurf().projekt().summen.empty()) return;
        // The index stays, so the sum after the removed one becomes the chosen one.
        const int k = m_summe;
        m_d.entwurf().aendern([&](Projekt& p) {
            p.summen.erase(p.summen.begin() + k);
            return true;
        });
    });
    if (summen.empty()) return;
    // Fixed when the form is built, like the paragraph index in textBauen, so the rows keep
    // writing to their own sum when the list above changes m_summe.
    const size_t k = size_t(m_summe);
    f.text(QStringLiteral("Summenname"), QStringLiteral("Name"), [k](const Projekt& p) { return p.summen[k].name; },
           [k](Projekt& p, const QString& v) {
               // A blank name is not stored and the old one stays; blanks around a name are cut
               // off.
               if (!v.trimmed().isEmpty()) p.summen[k].name = v.trimmed();
           });
    f.formel(QStringLiteral("Summenformel"), QStringLiteral("Formel"), [k](const Projekt& p) { return p.summen[k].formel.text; },
             [k](Projekt& p, const QString& v) { p.summen[k].formel = Formeltext(v); });
    // The index is cast to Ruecksetzung, so the three entries must stand in the order of its
    // values.
    f.auswahl(QStringLiteral("Zuruecksetzen"), QStringLiteral("Zurücksetzen"),
              {QStringLiteral("am Dokumentende"), QStringLiteral("auf jeder Seite"), QStringLiteral("bei Gruppenwechsel")},
              [k](const Projekt& p) { return int(p.summen[k].zuruecksetzen); },
              [k](Projekt& p, const int& v) { p.summen[k].zuruecksetzen = Ruecksetzung(v); });
    // Levels count from 0, hence the upper limit of one less than MaxGruppen.
    f.ganz(QStringLiteral("Summengruppe"), QStringLiteral("Gruppenstufe"), [k](const Projekt& p) { return p.summen[k].gruppe; },
           [k](Projekt& p, const int& v) { p.summen[k].gruppe = v; }, 0, MaxGruppen - 1);
}

}  // namespace report
