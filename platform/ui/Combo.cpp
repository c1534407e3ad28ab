/*
 * Ties a text field, a button and a popup grid together as one data-bound combo box. Keys reach
 * tasteDruecken through the event filter and edits reach getippt; both can end in waehlen or
 * nichtGewaehlt, which keep m_gewaehlt and m_boundWert, while the chosen row is the grid's current
 * row. The open list has the keyboard and passes typed letters back to the text field. Leaving the
 * field or pressing Return runs eintragPruefen, which settles whether the text stands. setText and
 * setBoundText choose without sending ItemChange.
 */
#include "platform/ui/Combo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>

#include "platform/ui/GridIntern.h"
#include "platform/ui/Masse.h"
#include "platform/ui/Tastencode.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Textvergleich.h"

namespace ui {

ComboListe::ComboListe(TDBCombo* combo) : Listenbasis(combo), m_combo(combo) {
    setWindowFlags(Qt::Popup);
    // The window stays the active one while the list is open.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::StrongFocus);
    ansicht()->installEventFilter(this);
    hide();
}

bool ComboListe::eventFilter(QObject* obj, QEvent* ev) {
    if (obj == ansicht() && ev->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(ev);
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            m_combo->zeileGewaehlt(AktuelleZeile(), true);
            return true;
        case Qt::Key_Escape:
        case Qt::Key_F4:
            m_combo->CloseCombo();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (e->modifiers() & Qt::AltModifier) {
                m_combo->CloseCombo();
                return true;
            }
            return false;
        default:
            break;
        }
        // Typing goes on in the text portion while the list is open.
        const QString t = e->text();
        // Backspace is named apart because its text is a control character, not a printable one.
        // The event passes TDBCombo::eventFilter on its way, so the same key signals are sent as
        // with the list closed.
        if (e->key() == Qt::Key_Backspace || (!t.isEmpty() && t[0].isPrint())) {
            QApplication::sendEvent(m_combo->zeile(), e);
            return true;
        }
    }
    return Listenbasis::eventFilter(obj, ev);
}

// However the popup goes away, by CloseCombo or by a click outside, it is hidden, so the follow-up
// hangs here and not in CloseCombo.
void ComboListe::hideEvent(QHideEvent* e) {
    Listenbasis::hideEvent(e);
    m_combo->listeGeschlossen();
}

TDBCombo::TDBCombo(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    l->setSpacing(0);
    m_zeile = new QLineEdit(this);
    m_zeile->setFrame(false);
    l->addWidget(m_zeile);
    m_knopf = new QToolButton(this);
    m_knopf->setArrowType(Qt::DownArrow);
    // Without focus of its own the button does not take it from the text, so a click on it does
    // not set off the entry check and LostFocus.
    m_knopf->setFocusPolicy(Qt::NoFocus);
    m_knopf->setAutoRaise(true);
    l->addWidget(m_knopf);
    setFocusProxy(m_zeile);
    setFocusPolicy(Qt::StrongFocus);
    m_zeile->installEventFilter(this);
    // textEdited, unlike textChanged, is not sent for setText, so texts shown by code do not run
    // through getippt.
    connect(m_zeile, &QLineEdit::textEdited, this, &TDBCombo::getippt);
    connect(m_knopf, &QToolButton::clicked, this, [this] {
        if (IsOpen()) {
            CloseCombo();
        } else {
            m_zeile->setFocus(Qt::MouseFocusReason);
            OpenCombo();
        }
    });

    m_liste = new ComboListe(this);
    connect(m_liste, &TDBGrid::HeadClick, this, &TDBCombo::HeadClick);
    connect(m_liste, &TDBGrid::ColMove, this, &TDBCombo::ColMove);
    connect(m_liste, &TDBGrid::ColResize, this, &TDBCombo::ColResize);
    connect(m_liste, &TDBGrid::RowResize, this, &TDBCombo::RowResize);
    connect(m_liste, &TDBGrid::PostEvent, this, &TDBCombo::PostEvent);
    connect(m_liste, &TDBGrid::MouseUp, this, &TDBCombo::MouseUp);
    connect(m_liste, &TDBGrid::Click, this, [this] {
        if (IsOpen() && !m_liste->AllowColSelect()) zeileGewaehlt(m_liste->AktuelleZeile(), true);
    });
}

TDBCombo::~TDBCombo() = default;

void TDBCombo::setListField(const QString& feld) {
    m_liste->setListField(feld);
    if (m_gewaehlt) textZeigen(m_liste->listText(m_liste->AktuelleZeile()));
}

void TDBCombo::setBoundColumn(const QString& feld) {
    m_liste->setBoundColumn(feld);
    if (m_gewaehlt) m_boundWert = m_liste->boundText(m_liste->AktuelleZeile());
}

QString TDBCombo::Text() const { return m_zeile->text(); }

// Shows a text without sending Change and restarts the prefix tracking of getippt: m_praefix and
// m_anzeigeLinks both hold the full text afterwards.
void TDBCombo::textZeigen(const QString& text) {
    m_intern = true;
    m_zeile->setText(text);
    m_intern = false;
    m_praefix = text;
    m_anzeigeLinks = text;
}

// Chooses a row; one outside the list lifts the choice and leaves the text. ItemChange goes by the
// bound value, not the row: moving to another row with the same value sends nothing, while a
// choice after none counts as a change. The state is set before the signal, so a handler reads the
// new entry.
void TDBCombo::waehlen(long zeile, bool vomBenutzer) {
    if (zeile < 0 || zeile >= m_liste->Zeilenzahl()) {
        nichtGewaehlt(vomBenutzer);
        return;
    }
    const QString wert = m_liste->boundText(zeile);
    const bool anders = !m_gewaehlt || wert != m_boundWert;
    m_gewaehlt = true;
    m_boundWert = wert;
    m_liste->setAktuelleZeile(zeile);
    textZeigen(m_liste->listText(zeile));
    if (vomBenutzer && anders) {
        m_geaendert = true;
        emit ItemChange();
    }
}

// Text and list row stay as they are; callers clear the text where they want that. With nothing
// chosen it returns at once, so ItemChange is not repeated on further letters.
void TDBCombo::nichtGewaehlt(bool vomBenutzer) {
    if (!m_gewaehlt) return;
    m_gewaehlt = false;
    m_boundWert.clear();
    if (vomBenutzer) {
        m_geaendert = true;
        emit ItemChange();
    }
}

void TDBCombo::setRowSource(Datensteuerung* daten) {
    m_liste->setRowSource(daten);
    m_wertZeilenzahl = -1;
    // A list read anew may sit where the old one was: its index goes.
    if (daten) connect(daten, &Datensteuerung::recordsetGeaendert, this, [this] { m_wertZeilenzahl = -1; });
}

// Finds the row of a bound value. Fewer than 64 rows, or a source that is no recordset, are
// scanned. For a recordset of 500 rows the first call scans and notes source, count and column;
// the second, if these still match, fills the hash and uses it, as do later ones.
long TDBCombo::gebundeneZeile(const QString& wert) {
    const int spalte = m_liste->boundSpalte();
    const long n = m_liste->Zeilenzahl();
    if (spalte < 0 || n < 64) return ZeileSuchen(*m_liste, spalte, wert, false, true);
    const GridQuelle* q = m_liste->quelle();
    // Only a recordset's rows: an array changes in place.
    if (!dynamic_cast<const RecordsetQuelle*>(q)) return ZeileSuchen(*m_liste, spalte, wert, false, true);
    if (m_wertQuelle != q || m_wertZeilenzahl != n || m_wertSpalte != spalte) {
        // The first look-up in a new or changed list scans as before, so a
        // list read anew at each activation never pays for the index.
        m_wertZeilen.clear();
        m_wertFehlt.clear();
        m_wertGebaut = false;
        m_wertQuelle = q;
        m_wertZeilenzahl = n;
        m_wertSpalte = spalte;
        return ZeileSuchen(*m_liste, spalte, wert, false, true);
    }
    if (!m_wertGebaut) {
        m_wertZeilen.reserve(n);
        // Filled from the last row up: insert replaces an equal key, so of rows 3 and 7 with the
        // same value row 3 remains.
        for (long z = n - 1; z >= 0; --z) m_wertZeilen.insert(Suchschluessel(ZellwertText(*m_liste, z, spalte)), z);
        m_wertGebaut = true;
    }
    const QString gesucht = Suchschluessel(wert);
    const auto it = m_wertZeilen.constFind(gesucht);
    // The cell is compared once more, since it may have changed after the index was built; a
    // mismatch falls through to the scan.
    if (it != m_wertZeilen.cend() && Suchschluessel(ZellwertText(*m_liste, it.value(), spalte)) == gesucht) return it.value();
    // A value the scan below did not find in this list (a booking without a
    // template, "0") is not looked for again on every record the mask shows.
    if (m_wertFehlt.contains(gesucht)) return -1;
    // Not known or changed meanwhile: the scan; a row it finds makes the index anew.
    const long z = ZeileSuchen(*m_liste, spalte, wert, false, true);
    if (z >= 0) m_wertZeilenzahl = -1;
    else m_wertFehlt.insert(gesucht);
    return z;
}

// An empty value or one not in the list leaves neither choice nor text. m_geaendert is set either
// way; gebundenenWertZeigen takes it back.
void TDBCombo::setBoundText(const QString& wert) {
    const long z = wert.isEmpty() ? -1 : gebundeneZeile(wert);
    if (z >= 0) {
        waehlen(z, false);
    } else {
        nichtGewaehlt(false);
        textZeigen(QString());
    }
    m_geaendert = true;
}

void TDBCombo::setText(const QString& text) {
    // A text that is an entry chooses it; any other leaves the value alone.
    const long z = text.isEmpty() ? -1 : ZeileSuchen(*m_liste, m_liste->listSpalte(), text, false, false);
    if (z >= 0) waehlen(z, false);
    textZeigen(text);
    m_geaendert = true;
}

GridLesezeichen TDBCombo::Bookmark() {
    if (!m_gewaehlt) return {};
    return m_liste->Bookmark();
}

void TDBCombo::setBookmark(const GridLesezeichen& lz) {
    if (!m_liste->quelle()) return;
    const long z = m_liste->quelle()->zeileVon(lz);
    if (z < 0) return;
    // Treated like a choice by the user, so ItemChange is sent when the value differs.
    waehlen(z, true);
    m_geaendert = true;
}

int TDBCombo::SelStart() const {
    return m_zeile->hasSelectedText() ? m_zeile->selectionStart() : m_zeile->cursorPosition();
}

void TDBCombo::setSelStart(int pos) { m_zeile->setCursorPosition(std::clamp(pos, 0, int(m_zeile->text().size()))); }

int TDBCombo::SelLength() const { return int(m_zeile->selectedText().size()); }

void TDBCombo::setSelLength(int laenge) {
    const int start = SelStart();
    // Bound to the rest of the text: with 10 characters and start 7, a length of 9 becomes 3.
    m_zeile->setSelection(start, std::clamp(laenge, 0, int(m_zeile->text().size()) - start));
}

// Follows an edit by the user: cut to the length, work out the typed prefix, complete it or look
// for an exact entry, and lift the choice when neither is found. Change is sent before the choice
// moves, so ItemChange comes after it.
void TDBCombo::getippt(const QString& text) {
    if (m_intern) return;
    if (m_maxLaenge > 0 && text.size() > m_maxLaenge) {
        // Pasted: what does not fit is dropped at once, in view.
        const int pos = std::min(m_zeile->cursorPosition(), m_maxLaenge);
        m_intern = true;
        m_zeile->setText(text.left(m_maxLaenge));
        m_intern = false;
        m_zeile->setCursorPosition(pos);
        getippt(m_zeile->text());
        return;
    }
    // Read and cleared at once, so that one delete key counts for one edit. Without it, Backspace
    // on "B" with "erlin" selected behind it would complete to "Berlin" again.
    const bool loeschen = property("loeschTaste").toBool();
    setProperty("loeschTaste", false);
    m_geaendert = true;
    // The typed prefix: what was typed before plus what was typed over the
    // completion (the entry's own letters may stand for it: "ß" for "ss").
    const bool amEnde = m_zeile->cursorPosition() == text.size();
    // Type "B" and "Berlin" appears with "erlin" selected, m_praefix and m_anzeigeLinks both "B".
    // Typing "e" replaces the selection: the text "Be" starts with "B", so the prefix becomes "B"
    // plus "e".
    QString praefix = text;
    if (!loeschen && amEnde && !m_anzeigeLinks.isEmpty() && text.startsWith(m_anzeigeLinks))
        praefix = m_praefix + text.mid(m_anzeigeLinks.size());
    m_praefix = praefix;
    m_anzeigeLinks = text;
    emit Change();
    if (text.isEmpty()) {
        nichtGewaehlt(true);
        return;
    }
    const int spalte = m_liste->listSpalte();
    if (m_ergaenzen && !loeschen && amEnde) {
        const long z = ZeileSuchen(*m_liste, spalte, praefix, true, false);
        if (z >= 0) {
            waehlen(z, true);
            const QString eintrag = m_zeile->text();
            const int l = std::max(0, PraefixLaenge(eintrag, praefix));
            // waehlen set both to the whole entry through textZeigen; they go back to the part
            // that was typed.
            m_praefix = praefix;
            m_anzeigeLinks = eintrag.left(l);
            // The completion is selected, so that typing on replaces it.
            m_zeile->setSelection(int(eintrag.size()), l - int(eintrag.size()));
            return;
        }
    }
    const long genau = ZeileSuchen(*m_liste, spalte, text, false, false);
    if (genau >= 0) {
        const int pos = m_zeile->cursorPosition();
        waehlen(genau, true);
        textZeigen(text);
        m_zeile->setCursorPosition(pos);
    } else {
        nichtGewaehlt(true);
    }
}

// Returns false when a list-only field held a text that is no entry; choice and text are then
// gone. Blank text is allowed and lifts the choice. A NotInList handler can ask for one more
// search by setting retry, so the loop runs twice at most.
bool TDBCombo::eintragPruefen() {
    if (!m_nurListe) return true;
    const QString text = Text();
    if (text.trimmed().isEmpty()) {
        nichtGewaehlt(true);
        return true;
    }
    const int spalte = m_liste->listSpalte();
    // Keeps the chosen row when several rows show the same text; a search might land on another.
    if (m_gewaehlt && vb::TextVergleichen(m_liste->listText(m_liste->AktuelleZeile()), text) == 0) return true;
    for (int versuch = 0; versuch < 2; ++versuch) {
        const long z = ZeileSuchen(*m_liste, spalte, text, false, false);
        if (z >= 0) {
            waehlen(z, true);
            return true;
        }
        if (versuch > 0) break;
        QString neu = text;
        int retry = 0;
        emit NotInList(neu, retry);
        if (!retry) break;
        // The handler added the entry: read the rows anew.
        if (m_liste->quelle()) m_liste->quelle()->neuLesen();
        m_liste->Refresh();
    }
    // What is shown is what is stored: no entry, no text.
    nichtGewaehlt(true);
    textZeigen(QString());
    return false;
}

bool TDBCombo::IsOpen() const { return m_liste->isVisible(); }

void TDBCombo::OpenCombo() {
    if (IsOpen() || !isEnabled()) return;
    const int zeilenhoehe = m_liste->zeilenhoehePixel();
    const long n = m_liste->Zeilenzahl();
    const int zeilen = int(std::min<long>(n, m_zeilen));
    int kopf = 0;
    if (m_liste->ColumnHeaders()) kopf = m_liste->ansicht()->kopf()->sizeHint().height();
    // With 30 entries, m_zeilen 8, rows of 20 pixels, no header and a frame of 1 this is 160 + 2 +
    // 2 = 164.
    const int hoehe = kopf + zeilen * zeilenhoehe + 2 * m_liste->ansicht()->frameWidth() + 2;
    const int breite = m_listenbreite > 0 ? TwipsZuPixelX(m_listenbreite) : width();
    m_liste->resize(std::max(breite, 40), std::max(hoehe, kopf + 4));
    QPoint unten = mapToGlobal(QPoint(0, height()));
    if (QScreen* s = screen()) {
        const QRect r = s->availableGeometry();
        // Without room below, the list opens above the field. Past the right edge it is moved
        // left, but not beyond the left edge of the screen.
        if (unten.y() + m_liste->height() > r.bottom()) unten.setY(mapToGlobal(QPoint(0, 0)).y() - m_liste->height());
        if (unten.x() + m_liste->width() > r.right()) unten.setX(std::max(r.left(), r.right() - m_liste->width()));
    }
    m_liste->move(unten);
    if (m_gewaehlt) m_liste->setAktuelleZeile(m_liste->AktuelleZeile());
    m_liste->show();
    m_liste->ansicht()->setFocus(Qt::PopupFocusReason);
}

void TDBCombo::CloseCombo() {
    if (!IsOpen()) return;
    m_liste->hide();
}

void TDBCombo::listeGeschlossen() {
    // m_fokus stays set while the list is open, so giving the focus back sends no second GotFocus.
    if (m_fokus) m_zeile->setFocus(Qt::PopupFocusReason);
    emit Close();
}

void TDBCombo::zeileGewaehlt(long zeile, bool schliessen) {
    if (zeile >= 0) waehlen(zeile, true);
    if (schliessen) CloseCombo();
    m_zeile->selectAll();
}

double TDBCombo::EditHeight() const { return PixelZuTwipsY(height()); }

void TDBCombo::setEditHeight(double twips) { setFixedHeight(std::max(8, TwipsZuPixelY(twips))); }

QColor TDBCombo::EditBackColor() const { return m_zeile->palette().color(QPalette::Base); }

void TDBCombo::setEditBackColor(const QColor& farbe) {
    QPalette p = m_zeile->palette();
    p.setColor(QPalette::Base, farbe);
    m_zeile->setPalette(p);
}

void TDBCombo::Refresh() {
    m_liste->Refresh();
    m_wertZeilenzahl = -1;
    if (m_gewaehlt) {
        // Row numbers may have shifted, so the row is looked up by its value. A value that is gone
        // from the list stays the bound value.
        const long z = gebundeneZeile(m_boundWert);
        if (z >= 0) m_liste->setAktuelleZeile(z);
    }
    update();
}

// The chosen value, else the free text where the field is not list-only, else Null.
vb::Variant TDBCombo::gebundenerWert() const {
    if (m_gewaehlt) return vb::Variant(m_boundWert);
    if (!m_nurListe && !Text().isEmpty()) return vb::Variant(Text());
    return vb::Variant::Null();
}

void TDBCombo::gebundenenWertZeigen(const vb::Variant& wert) {
    const QString t = (wert.istNull() || wert.istEmpty()) ? QString() : wert.istText() ? wert.textWert() : vb::CStr(wert);
    setBoundText(t);
    if (!m_gewaehlt && !m_nurListe) textZeigen(t);
    // Comes last, because setBoundText marks the field as changed, and showing a record is no
    // change.
    m_geaendert = false;
}

// Returning true uses the key up. A handler swallows a key by setting the code to 0 in KeyDown or
// KeyPress.
bool TDBCombo::tasteDruecken(QKeyEvent* e) {
    int code = Tastencode(*e);
    const int shift = Umschaltstatus(*e);
    if (code != 0) {
        emit KeyDown(code, shift);
        if (code == 0) return true;
        if (code == vbKeyBack || code == vbKeyDelete) setProperty("loeschTaste", true);
        if (code == 115 || ((code == vbKeyDown || code == vbKeyUp) && shift == vbAltMask)) {
            if (IsOpen()) {
                CloseCombo();
            } else {
                OpenCombo();
            }
            return true;
        }
        if ((code == vbKeyDown || code == vbKeyUp) && shift == 0) {
            // The next or previous entry.
            const long n = m_liste->Zeilenzahl();
            if (n > 0) {
                // Without a choice the first press takes row 0; at either end the row stays, so
                // Down on row 9 of 0 to 9 keeps 9.
                long z = m_gewaehlt ? m_liste->AktuelleZeile() + (code == vbKeyDown ? 1 : -1) : 0;
                z = std::clamp(z, 0L, n - 1);
                waehlen(z, true);
                m_zeile->selectAll();
            }
            return true;
        }
    }
    const QString t = e->text();
    if (!t.isEmpty() && (t[0].isPrint() || t[0] == u'\r' || t[0] == u'\x1b' || t[0] == u'\b')) {
        int ascii = t[0].unicode();
        emit KeyPress(ascii);
        if (ascii == 0) return true;
        if (ascii == 13) {
            eintragPruefen();
            e->ignore();
            return false;
        }
        // Selected characters will be replaced and do not count: with a limit of 5, five
        // characters and two of them selected leave 3, and the key passes. Pasted text is cut in
        // getippt instead.
        if (m_maxLaenge > 0 && QChar(ascii).isPrint() &&
            m_zeile->text().size() - m_zeile->selectedText().size() >= m_maxLaenge)
            return true;
    }
    return false;
}

bool TDBCombo::eventFilter(QObject* obj, QEvent* ev) {
    if (obj != m_zeile) return QFrame::eventFilter(obj, ev);
    switch (ev->type()) {
    case QEvent::KeyPress:
        return tasteDruecken(static_cast<QKeyEvent*>(ev));
    case QEvent::KeyRelease: {
        auto* e = static_cast<QKeyEvent*>(ev);
        int code = Tastencode(*e);
        if (code != 0 && !e->isAutoRepeat()) {
            emit KeyUp(code, Umschaltstatus(*e));
            if (code == 0) return true;
        }
        return false;
    }
    case QEvent::FocusIn: {
        if (m_fokus) return false;
        m_fokus = true;
        emit GotFocus();
        return false;
    }
    case QEvent::FocusOut: {
        auto* f = static_cast<QFocusEvent*>(ev);
        // Focus going to the field's own list is no leaving: no check and no LostFocus.
        if (f->reason() == Qt::PopupFocusReason || IsOpen()) return false;
        if (!m_fokus) return false;
        m_fokus = false;
        // Checked before the signal, so a LostFocus handler finds the settled value.
        eintragPruefen();
        emit LostFocus();
        return false;
    }
    default:
        return false;
    }
}

void TDBCombo::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) {
        m_zeile->setFont(font());
        // The list is a window of its own and does not inherit the font, so it is handed over.
        m_liste->setFont(font());
    }
    QFrame::changeEvent(e);
}

}  // namespace ui
