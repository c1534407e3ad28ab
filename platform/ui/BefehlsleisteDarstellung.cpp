// Drawing the bands on the host window: menu bar, toolbars, status band,
// pop-up menus, shortcuts, and the control's own pop-ups.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "platform/ui/Befehlsleiste.h"
#include "platform/ui/BefehlsleisteAnpassen.h"
#include "platform/ui/Ereignisse.h"
#include "platform/ui/Popupmenue.h"
#include "platform/ui/Tastencode.h"

namespace ui {

namespace {

// Marks a button taken from a bar. Its data is the band's name, a newline and the tool's index in
// that band, as UTF-8; the drop branch of filterEreignis splits it again and ignores data without
// exactly two parts.
const char* const MimePlatz = "application/x-taldrin-werkzeugplatz";

// Turns a caption into plain text for labels, tips and menu titles: "Laden && &Ende" becomes
// "Laden & Ende".
QString ohneKuerzelzeichen(QString s) {
    // "&&" is a literal ampersand, a single "&" marks the access key.
    s.replace(QLatin1String("&&"), QString(QChar(0xE000)));
    // Only after the pairs are parked on a private-use character may the single signs go; the
    // other way round the literal ampersands would be lost too.
    s.remove(QLatin1Char('&'));
    s.replace(QChar(0xE000), QLatin1Char('&'));
    return s;
}

// A toolbar button that can put its caption on any side of the picture and
// that, while the user customises, is dragged instead of clicked.
class Knopf : public QToolButton {
public:
    // The tool number goes into a property because the drop handler finds the tool under the
    // pointer by it. The index counts all tools of the band, hidden ones and separators included,
    // since ToolEntfernen and ToolAt take it as it stands.
    Knopf(Befehlsleiste* leiste, quint64 nr, const QString& band, int index)
        : m_leiste(leiste), m_band(band), m_index(index) {
        setObjectName(QStringLiteral("Knopf"));
        setProperty("toolnummer", nr);
        setAutoRaise(true);
    }
    // Set for captions above the picture. It takes effect only together with
    // ToolButtonTextUnderIcon, whose size hint already leaves room for picture and text stacked.
    bool textOben = false;

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // While customising, a left press ends here and never reaches QToolButton, so no click is
        // emitted and no menu opens. Other buttons and normal use go to the base class.
        if (m_leiste && m_leiste->anpassungLaeuft() && e->button() == Qt::LeftButton) {
            if (auto* dlg = m_leiste->anpassenDialog()) dlg->platzWaehlen(m_band, m_index);
            // The drag runs after this handler: the bar is redrawn when the
            // button lands, which deletes this button.
            Befehlsleiste* leiste = m_leiste;
            // Copies for the lambda, which must not touch this button: it may be deleted by the
            // time the drag runs. The picture is grabbed now for the same reason.
            const QString band = m_band;
            const int index = m_index;
            const QPixmap bild = grab();
            Nachher(leiste, [leiste, band, index, bild] {
                auto* drag = new QDrag(leiste);
                auto* mime = new QMimeData;
                mime->setData(QLatin1String(MimePlatz), (band + QLatin1Char('\n') + QString::number(index)).toUtf8());
                drag->setMimeData(mime);
                drag->setPixmap(bild);
                // exec runs its own event loop until the button is let go. A bar that takes the
                // drop accepts the event and moves the tool itself, so the result is then not
                // IgnoreAction and nothing is removed here a second time.
                if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction && leiste->anpassungLaeuft()) {
                    // Dropped off every bar: the button leaves its band.
                    if (Band* b = leiste->BandNamens(band)) {
                        // The band was looked up again by name just before, since it may have gone
                        // while the drag was running.
                        b->ToolEntfernen(index);
                        if (auto* dlg = leiste->anpassenDialog()) dlg->geaendertMelden();
                    }
                }
            });
            return;
        }
        QToolButton::mousePressEvent(e);
    }

    void paintEvent(QPaintEvent* e) override {
        // The base class can draw every arrangement except text above the picture.
        if (!textOben || toolButtonStyle() != Qt::ToolButtonTextUnderIcon) {
            QToolButton::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QString text = opt.text;
        const QIcon icon = opt.icon;
        // With text and icon emptied the style draws just the button's frame and background in its
        // current state; both are then painted by hand on top.
        opt.text.clear();
        opt.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, opt);
        // Two pixels of margin, then the text line, two pixels of gap, then the picture centred
        // below. With a font height of 16 the text starts at y = 2 and the picture at 2 + 16 + 2 =
        // 20.
        const QRect r = rect().adjusted(2, 2, -2, -2);
        const int h = fontMetrics().height();
        p.drawItemText(QRect(r.left(), r.top(), r.width(), h), Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                       isEnabled(), text, QPalette::ButtonText);
        const QSize is = iconSize();
        const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
        icon.paint(&p, QRect(r.left() + (r.width() - is.width()) / 2, r.top() + h + 2, is.width(), is.height()),
                   Qt::AlignCenter, mode);
    }

private:
    Befehlsleiste* m_leiste;
    QString m_band;
    int m_index;
};

// A field of the status band; a click is the tool's click.
class Statusfeld : public QLabel {
public:
    Statusfeld(std::function<void()> klick) : m_klick(std::move(klick)) {
        setObjectName(QStringLiteral("Statusfeld"));
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // Captions are shown literally, even if they look like rich text.
        setTextFormat(Qt::PlainText);
        setContentsMargins(4, 0, 4, 0);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The base handler still runs on this label after the callback, so the callback must not
        // delete the field at once. It is called on the press, not on the release.
        if (e->button() == Qt::LeftButton && m_klick) m_klick();
        QLabel::mousePressEvent(e);
    }

private:
    std::function<void()> m_klick;
};

// Any dock place other than bottom, left and right ends up at the top.
Qt::ToolBarArea bereich(Dockort d) {
    switch (d) {
    case Dockort::Unten: return Qt::BottomToolBarArea;
    case Dockort::Links: return Qt::LeftToolBarArea;
    case Dockort::Rechts: return Qt::RightToolBarArea;
    default: return Qt::TopToolBarArea;
    }
}

// Height of the largest picture in the band, hidden tools included, kept between a fallback and a
// ceiling: heights 16 and 32 give 32, a 64 pixel picture gives 48, and a band whose icons report
// no sizes gives 16.
int groessteBildgroesse(const Band* b) {
    int g = 0;
    for (int i = 0; i < b->ToolAnzahl(); ++i) {
        const QIcon bild = b->ToolAt(i)->Picture();
        for (const QSize& s : bild.availableSizes()) g = std::max(g, s.height());
    }
    if (g <= 0) g = 16;
    return std::min(g, 48);
}

}  // namespace

// Brings the whole window in line with the bands. Toolbars of vanished bands go first, then the
// shortcuts are rebuilt, then the bars are drawn; pop-up bands are not drawn here because they are
// filled when they open.
void Befehlsleiste::zeichnen() {
    m_zeichnenGeplant = false;
    m_allesZeichnen = false;
    if (!m_gastgeber) return;
    // Redrawing replaces the menus; an open one would go from under the
    // user's mouse. Wait until it has closed.
    if (QApplication::activePopupWidget()) {
        // Both flags are set again so the request stays pending. The timer checks the flag, so a
        // redraw that has happened in the meantime makes it do nothing; if a pop-up is still open,
        // zeichnen simply waits another 100 ms.
        m_allesZeichnen = true;
        m_zeichnenGeplant = true;
        QTimer::singleShot(100, this, [this] {
            if (m_zeichnenGeplant) zeichnen();
        });
        return;
    }
    // A toolbar stays only if its band still exists and is still of the toolbar kind. The key is
    // compared as an address and never dereferenced, because the band behind it may already be
    // destroyed.
    for (auto it = m_symbolleisten.begin(); it != m_symbolleisten.end();) {
        const Band* b = it->first;
        bool gibtEs = false;
        for (const auto& x : m_baender) gibtEs = gibtEs || (x.get() == b && x->m_art == Bandart::Symbolleiste);
        if (!gibtEs) {
            if (it->second) {
                // removeToolBar only takes the bar out of the layout and hides it; the object has
                // to be deleted separately.
                if (m_haupt) m_haupt->removeToolBar(it->second);
                it->second->deleteLater();
            }
            it = m_symbolleisten.erase(it);
        } else {
            ++it;
        }
    }
    // These switches hold for the whole application: 1 fades, 2 and above animates, and 0 turns
    // both off.
    QApplication::setEffectEnabled(Qt::UI_FadeMenu, Menueanimation == 1);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, Menueanimation >= 2);
    // The commands' keys first: a toolbar button gives way to them.
    kuerzelZeichnen();
    Band* menue = nullptr;
    Band* status = nullptr;
    // The first visible menu band wins. The first status band is taken even when hidden, because
    // statusleisteZeichnen applies its visibility itself; hidden toolbars are drawn for the same
    // reason.
    for (const auto& b : m_baender) {
        switch (b->m_art) {
        case Bandart::Menueleiste:
            if (!menue && b->m_visible) menue = b.get();
            break;
        case Bandart::Symbolleiste: symbolleisteZeichnen(b.get()); break;
        case Bandart::Statusleiste:
            if (!status) status = b.get();
            break;
        default: break;
        }
    }
    menueleisteZeichnen(menue);
    statusleisteZeichnen(status, false);
}

// Null when no band has that name or its bar has not been drawn yet. The lookup uses find so that
// asking creates no empty entry.
QToolBar* Befehlsleiste::symbolleiste(const QString& bandname) const {
    Band* b = BandNamens(bandname);
    if (!b) return nullptr;
    auto it = m_symbolleisten.find(b);
    return it == m_symbolleisten.end() ? nullptr : it->second.data();
}

// Rebuilds the menu bar from the band; a null band only hides it. The QMenuBar itself is made once
// and kept, just its entries are replaced.
void Befehlsleiste::menueleisteZeichnen(Band* b) {
    if (!m_haupt) return;
    if (!b) {
        if (m_menueleiste) m_menueleiste->hide();
        return;
    }
    if (!m_menueleiste) {
        m_menueleiste = new QMenuBar(m_haupt);
        m_menueleiste->setObjectName(QStringLiteral("Menueleiste"));
        m_menueleiste->installEventFilter(this);
        m_haupt->setMenuBar(m_menueleiste);
    }
    // clear() drops the entries but leaves the menus alive, as they are children of the menu bar,
    // so the previous set is deleted here.
    for (auto& m : m_leistenmenues) {
        if (m) m->deleteLater();
    }
    m_leistenmenues.clear();
    m_menueleiste->clear();
    m_menueleiste->setFont(m_font);
    m_menueleiste->show();
    for (const auto& t : b->m_tools) {
        if (!t->d.visible) continue;
        if (t->d.art == ToolTrennlinie) {
            m_menueleiste->addSeparator();
            continue;
        }
        Band* sub = t->d.subBand.isEmpty() ? nullptr : BandNamens(t->d.subBand);
        // A band that names itself as its sub-band, or names one that does not exist, gives a
        // plain command instead of a menu.
        if (sub && sub != b) {
            QMenu* m = untermenue(m_menueleiste, sub, 1);
            m->setTitle(t->d.caption);
            QAction* a = m_menueleiste->addMenu(m);
            a->setEnabled(t->d.enabled);
            a->setData(t->m_nummer);
            m_leistenmenues.emplace_back(m);
            continue;
        }
        QAction* a = m_menueleiste->addAction(t->d.caption);
        a->setData(t->m_nummer);
        a->setEnabled(t->d.enabled && toolAusfuehrbar(*t));
        // The connection keeps the tool's number instead of a pointer, so it holds nothing that
        // dangles once the tool is removed. The other menus and buttons do the same.
        const quint64 nr = t->m_nummer;
        connect(a, &QAction::triggered, this, [this, nr] { aktionAusgeloest(nr); });
    }
}

// Creates an empty menu for a band; it gets its entries each time it is about to show. Nested
// menus are therefore built one level at a time as the user opens them, and changes to the band
// appear at the next opening.
QMenu* Befehlsleiste::untermenue(QWidget* eltern, Band* band, int tiefe) {
    auto* m = new QMenu(eltern);
    // The handlers look the band up by name each time, since it may be deleted or replaced while
    // the menu object lives on.
    const QString name = band->m_name;
    m->setObjectName(name);
    // Lets filterEreignis see the keys pressed in the open menu, for key reporting and
    // first-letter selection.
    m->installEventFilter(this);
    m->setToolTipsVisible(false);
    connect(m, &QMenu::aboutToShow, this, [this, m, name, tiefe] {
        if (Band* b = BandNamens(name)) popupOeffnen(m, b, tiefe);
    });
    connect(m, &QMenu::aboutToHide, this, [this, name] {
        if (Band* b = BandNamens(name)) {
            if (BandClose) BandClose(*b);
        }
    });
    return m;
}

// BandOpen comes before the filling, so whatever its handler changes in the band is already in the
// menu shown, and it can call the opening off.
void Befehlsleiste::popupOeffnen(QMenu* menue, Band* band, int tiefe) {
    bool abbrechen = false;
    if (BandOpen) BandOpen(*band, abbrechen);
    if (abbrechen) {
        menue->clear();
        // This runs inside aboutToShow, when the menu is not on screen yet; hiding at once would
        // be undone by the showing that follows, so the hide is queued.
        QMetaObject::invokeMethod(menue, "hide", Qt::QueuedConnection);
        return;
    }
    menueFuellen(menue, band, tiefe, false);
}

// Adds a line and one entry per MDI window, or nothing at all without windows. The active window
// carries the tick.
void Befehlsleiste::fensterlisteFuellen(QMenu* menue) {
    if (!m_mdi) return;
    const QList<QMdiSubWindow*> fenster = m_mdi->subWindowList();
    if (fenster.isEmpty()) return;
    menue->addSeparator();
    for (int i = 0; i < fenster.size(); ++i) {
        QPointer<QMdiSubWindow> w = fenster[i];
        QString titel = w->windowTitle();
        // Ampersands in a window title are doubled so that they show as such and mark no access
        // key.
        titel.replace(QLatin1Char('&'), QLatin1String("&&"));
        // The first nine windows get a digit as access key: the first window titled "A&B" becomes
        // "&1 A&&B". From the tenth on the title stands alone. The title is filled in last, so a
        // "%1" within it is not replaced.
        QAction* a = menue->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(titel) : titel);
        a->setCheckable(true);
        a->setChecked(w == m_mdi->activeSubWindow());
        // The window may be closed before the entry is chosen, hence the guarded pointer.
        connect(a, &QAction::triggered, this, [this, w] {
            if (w && m_mdi) m_mdi->setActiveSubWindow(w);
        });
    }
}

// Fills a menu from its band, replacing what it held. With vollstaendig false a personalised menu
// may leave out commands not used so far; with true everything visible is shown. It raises no
// BandOpen, so expanding an open menu does not announce it again.
void Befehlsleiste::menueFuellen(QMenu* menue, Band* b, int tiefe, bool vollstaendig) {
    // Submenus from the previous filling are children of this menu and survive clear(); without
    // this they would pile up with each opening.
    for (QMenu* alt : menue->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) alt->deleteLater();
    menue->clear();
    menue->setFont(m_font);
    bool genutzt = false;
    // A menu of which nothing has been used yet is shown whole; filtering it would leave hardly
    // anything. With uses of 3, 0 and 1 the middle command is left out; with 0, 0 and 0 all three
    // appear.
    for (const auto& t : b->m_tools) genutzt = genutzt || m_nutzung.value(t->d.name, 0) > 0;
    const bool filtern = m_personalisiert && !vollstaendig &&
                         b->m_art == Bandart::Popup && !b->m_intern && genutzt;
    bool ausgelassen = false;
    for (const auto& t : b->m_tools) {
        if (!t->d.visible) continue;
        if (t->d.art == ToolTrennlinie) {
            // A separator that has a caption serves as a heading.
            if (!t->d.caption.isEmpty()) {
                MenuetitelHinzufuegen(menue, ohneKuerzelzeichen(t->d.caption));
            } else {
                menue->addSeparator();
            }
            continue;
        }
        if (t->d.art == ToolFensterliste) {
            fensterlisteFuellen(menue);
            continue;
        }
        Band* sub = t->d.subBand.isEmpty() ? nullptr : BandNamens(t->d.subBand);
        // Entries with a submenu are kept whatever their count, since the count belongs to the
        // entry and not to the commands inside it.
        if (filtern && !sub && m_nutzung.value(t->d.name, 0) == 0) {
            ausgelassen = true;
            continue;
        }
        // The depth ends chains of bands that contain each other. Menu bar menus start at 1 and
        // context menus at 0; in a menu of depth 8 such an entry becomes a plain command.
        if (sub && sub != b && tiefe < 8) {
            QMenu* um = untermenue(menue, sub, tiefe + 1);
            um->setTitle(t->d.caption);
            um->setIcon(t->d.bild);
            QAction* a = menue->addMenu(um);
            a->setEnabled(t->d.enabled);
            a->setData(t->m_nummer);
            continue;
        }
        QString text = t->d.caption;
        // Qt sets the text after a tab in the shortcut column. This is display only and shows just
        // the first key; the working keys are the QShortcut objects from kuerzelZeichnen.
        if (!t->d.shortcuts.isEmpty()) {
            const QString k =
                TastenkuerzelAnzeige(TastenkuerzelLesen(t->d.shortcuts.first()), Dialogtext(43), Dialogtext(44));
            if (!k.isEmpty()) text += QLatin1Char('\t') + k;
        }
        QAction* a = menue->addAction(t->d.bild, text);
        a->setData(t->m_nummer);
        a->setStatusTip(t->d.description);
        if (t->d.art == ToolBeschriftung) {
            a->setEnabled(false);
        } else {
            a->setEnabled(t->d.enabled && toolAusfuehrbar(*t));
        }
        // Only a ticked tool is made checkable, so clicking any other entry does not make Qt put a
        // tick there on its own.
        if (t->d.checked) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        const quint64 nr = t->m_nummer;
        connect(a, &QAction::triggered, this, [this, nr] { aktionAusgeloest(nr); });
    }
    if (ausgelassen) {
        // The rest of the menu, at once on a click or after a short while.
        auto* mehr = new QWidgetAction(menue);
        auto* knopf = new QToolButton;
        knopf->setObjectName(QStringLiteral("MenueErweitern"));
        knopf->setArrowType(Qt::DownArrow);
        knopf->setAutoRaise(true);
        knopf->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        mehr->setDefaultWidget(knopf);
        menue->addAction(mehr);
        const QString name = b->m_name;
        // The menu may be gone or closed when the click or the timer gets through; then nothing is
        // expanded.
        QPointer<QMenu> m = menue;
        auto erweitern = [this, m, name, tiefe] {
            if (!m || !m->isVisible()) return;
            if (Band* band = BandNamens(name)) menueFuellen(m, band, tiefe, true);
        };
        // Refilling removes the very button that is sending this signal, so it has to wait until
        // the click has been dealt with.
        connect(knopf, &QToolButton::clicked, this, [this, erweitern] { Nachher(this, erweitern); });
        // With the menu as context object, the timer is dropped when the menu is destroyed.
        if (VollstaendigNachVerzoegerung) QTimer::singleShot(3000, menue, erweitern);
    }
}

// Creates the bar on the first call and refills the same QToolBar later.
void Befehlsleiste::symbolleisteZeichnen(Band* b) {
    if (!m_haupt) return;
    QPointer<QToolBar>& tb = m_symbolleisten[b];
    if (!tb) {
        tb = new QToolBar(b->m_caption, m_haupt);
        tb->setObjectName(QStringLiteral("Band_") + b->m_name);
        tb->installEventFilter(this);
        // Dock place and row count only at creation; later redraws leave the bar where the user
        // has moved it.
        const Qt::ToolBarArea a = bereich(b->m_dock);
        if (b->m_dockzeile > 0) m_haupt->addToolBarBreak(a);
        m_haupt->addToolBar(a, tb);
    }
    // Hosted controls belong to their window, not to the bar.
    for (const auto& t : b->m_tools) {
        // Each control goes back to the host window, hidden, before the bar is emptied; otherwise
        // it would vanish along with its holder. Controls that sit elsewhere are left alone.
        if (t->d.custom && tb->isAncestorOf(t->d.custom)) {
            t->d.custom->hide();
            t->d.custom->setParent(m_gastgeber);
        }
    }
    tb->clear();
    tb->setWindowTitle(b->m_caption);
    tb->setFont(m_font);
    // Bars take drops only while the user customises; the drop events themselves are handled in
    // filterEreignis.
    tb->setAcceptDrops(anpassungLaeuft());
    tb->toggleViewAction()->setEnabled((b->m_flags & BandSchliessbar) != 0);
    // A largest picture of 32 gives 32, or 64 with large symbols; one size then holds for the
    // whole bar.
    const int g = groessteBildgroesse(b) * (GrosseSymbole ? 2 : 1);
    tb->setIconSize(QSize(g, g));
    for (size_t i = 0; i < b->m_tools.size(); ++i) {
        Tool* t = b->m_tools[i].get();
        if (!t->d.visible) continue;
        // Inside this switch, continue goes on to the next tool. Only ordinary commands reach the
        // button code below it.
        switch (t->d.art) {
        case ToolTrennlinie: tb->addSeparator(); continue;
        case ToolBeschriftung: {
            auto* l = new QLabel(ohneKuerzelzeichen(t->d.caption));
            l->setToolTip(t->d.tooltip);
            tb->addWidget(l);
            continue;
        }
        case ToolSteuerelement:
            if (t->d.custom) {
                // The holder adds two pixels of space on either side of the control. Changing the
                // parent hides a widget, so show() has to follow.
                auto* halter = new QWidget;
                auto* lay = new QHBoxLayout(halter);
                lay->setContentsMargins(2, 0, 2, 0);
                t->d.custom->setParent(halter);
                lay->addWidget(t->d.custom);
                t->d.custom->show();
                tb->addWidget(halter);
            }
            continue;
        case ToolFensterliste:
            if (m_mdi) {
                for (QMdiSubWindow* w : m_mdi->subWindowList()) {
                    auto* k = new QToolButton;
                    k->setObjectName(QStringLiteral("Fensterknopf"));
                    k->setText(w->windowTitle());
                    k->setProperty("mdiFenster", QVariant::fromValue<QObject*>(w));
                    k->setCheckable(true);
                    k->setChecked(w == m_mdi->activeSubWindow());
                    k->setAutoRaise(true);
                    QPointer<QMdiSubWindow> pw = w;
                    connect(k, &QToolButton::clicked, this, [this, pw] {
                        if (pw && m_mdi) m_mdi->setActiveSubWindow(pw);
                    });
                    tb->addWidget(k);
                }
            }
            continue;
        default: break;
        }
        auto* k = new Knopf(this, t->m_nummer, b->m_name, int(i));
        // setText also derives the button's Alt shortcut from the marked letter, so the check that
        // clears it must come afterwards.
        k->setText(t->d.caption);
        // A caption's marked letter that is also a key of the commands ("&Reparatur"
        // and Alt+R): Qt fires neither of two shortcuts on one key, so the
        // command's own key stays alone.
        if (const QKeySequence buchstabe = QKeySequence::mnemonic(t->d.caption);
            !buchstabe.isEmpty() && tasteBelegt(buchstabe))
            k->setShortcut(QKeySequence());
        k->setIcon(t->d.bild);
        k->setIconSize(tb->iconSize());
        k->setFont(m_font);
        QString tipp;
        if (QuickinfoAnzeigen) {
            // Without a tip of its own the button shows its caption, and the first key may follow
            // in brackets, as in "Speichern (Strg+S)".
            tipp = t->d.tooltip.isEmpty() ? ohneKuerzelzeichen(t->d.caption) : t->d.tooltip;
            if (TastenInQuickinfo && !t->d.shortcuts.isEmpty()) {
                const QString kz =
                    TastenkuerzelAnzeige(TastenkuerzelLesen(t->d.shortcuts.first()), Dialogtext(43), Dialogtext(44));
                if (!kz.isEmpty()) tipp += QStringLiteral(" (") + kz + QLatin1Char(')');
            }
        }
        k->setToolTip(tipp);
        k->setStatusTip(t->d.description);
        // A tool without a picture falls back to text in each case, even when it asks for the
        // picture alone, so that the button is never blank.
        Qt::ToolButtonStyle stil = Qt::ToolButtonTextUnderIcon;
        const bool bild = !t->d.bild.isNull();
        if (t->d.stil == StilNurBild) {
            stil = bild ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly;
        } else if (t->d.stil == StilNurText || !bild) {
            stil = Qt::ToolButtonTextOnly;
        } else {
            switch (t->d.beschriftungsort) {
            case TextAus: stil = Qt::ToolButtonIconOnly; break;
            case TextLinks:
                stil = Qt::ToolButtonTextBesideIcon;
                // Qt has no style with the text on the left; reversing the layout direction of
                // this one button swaps picture and text.
                k->setLayoutDirection(Qt::RightToLeft);
                break;
            case TextRechts: stil = Qt::ToolButtonTextBesideIcon; break;
            case TextOben:
                stil = Qt::ToolButtonTextUnderIcon;
                // The style supplies the size, and Knopf::paintEvent swaps the two parts.
                k->textOben = true;
                break;
            default: stil = Qt::ToolButtonTextUnderIcon; break;
            }
        }
        k->setToolButtonStyle(stil);
        k->setEnabled(t->d.enabled && toolAusfuehrbar(*t));
        if (t->d.checked) {
            k->setCheckable(true);
            k->setChecked(true);
        }
        Band* sub = t->d.subBand.isEmpty() ? nullptr : BandNamens(t->d.subBand);
        const quint64 nr = t->m_nummer;
        // A button with a sub-band opens its menu on the press and gets no click connection, so it
        // does not also run as a command.
        if (sub && sub != b) {
            k->setMenu(untermenue(k, sub, 1));
            k->setPopupMode(QToolButton::InstantPopup);
        } else {
            connect(k, &QToolButton::clicked, this, [this, nr] { aktionAusgeloest(nr); });
        }
        tb->addWidget(k);
    }
    tb->setVisible(b->m_visible);
    // Qt creates this overflow button itself and it can be reached only by its internal object
    // name.
    if (auto* ext = tb->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) ext->setToolTip(Dialogtext(41));
}

// Draws the status band. With nurTexte true and the set of fields unchanged, only the contents are
// renewed, which avoids rebuilding the labels for each new text.
void Befehlsleiste::statusleisteZeichnen(Band* b, bool nurTexte) {
    if (!m_haupt) return;
    if (!b) {
        if (m_statusleiste) m_statusleiste->hide();
        return;
    }
    if (!m_statusleiste) {
        m_statusleiste = new QStatusBar(m_haupt);
        m_statusleiste->setObjectName(QStringLiteral("Statusleiste"));
        m_statusleiste->setSizeGripEnabled(true);
        m_statusleiste->installEventFilter(this);
        m_haupt->setStatusBar(m_statusleiste);
        // Status tips of menus and tools go into the first field, not over it.
        m_haupt->installEventFilter(this);
    }
    // The numbers of the visible tools in order, separators left out. Tools 5, 6 (hidden) and 7
    // give the form 5, 7; showing 6 changes it and forces a rebuild.
    std::vector<quint64> form;
    for (const auto& t : b->m_tools) {
        if (t->d.visible && t->d.art != ToolTrennlinie) form.push_back(t->m_nummer);
    }
    bool gleich = nurTexte && form == m_statusform && m_statusfelder.size() == form.size();
    // A field that has been deleted elsewhere also forces the rebuild.
    for (const auto& f : m_statusfelder) gleich = gleich && !f.isNull();
    if (!gleich) {
        // Clicks on a field are handled later (queued), so it can go now.
        for (auto& f : m_statusfelder) {
            if (f) {
                m_statusleiste->removeWidget(f);
                delete f.data();
            }
        }
        m_statusfelder.clear();
        m_statusform = form;
        bool erstes = true;
        for (quint64 nr : form) {
            auto* feld = new Statusfeld([this, nr] { aktionAusgeloest(nr); });
            feld->setProperty("toolnummer", nr);
            // The first field stretches and takes the spare width; the others keep to the right at
            // their own size.
            if (erstes) {
                m_statusleiste->addWidget(feld, 1);
                erstes = false;
            } else {
                m_statusleiste->addPermanentWidget(feld);
            }
            m_statusfelder.emplace_back(feld);
        }
    }
    // Form and fields have the same length here on both paths: either that was just checked or the
    // fields were made from this form. So form[i] belongs to field i.
    for (size_t i = 0; i < m_statusfelder.size(); ++i) {
        Tool* t = toolNachNummer(form[i]);
        auto* feld = static_cast<QLabel*>(m_statusfelder[i].data());
        if (!t || !feld) continue;
        feld->setText(t->d.caption);
        feld->setToolTip(QuickinfoAnzeigen ? t->d.tooltip : QString());
        feld->setFont(m_font);
        feld->setEnabled(t->d.enabled);
        // Paints at once instead of at the next turn of the event loop, so a new text is visible
        // even while a long task is running.
        feld->repaint();
    }
    m_statusleiste->setVisible(b->m_visible);
}

// Works only with the same portable spelling that kuerzelZeichnen uses for its entries, and only
// after that has run.
bool Befehlsleiste::tasteBelegt(const QKeySequence& folge) const {
    return m_kuerzel.contains(folge.toString(QKeySequence::PortableText));
}

// Drops all shortcuts and builds them anew from every band, pop-up bands and hidden ones included.
// Visibility and enabled state are not looked at here.
void Befehlsleiste::kuerzelZeichnen() {
    if (!m_gastgeber) return;
    for (QShortcut* s : std::as_const(m_kuerzel)) delete s;
    m_kuerzel.clear();
    for (const auto& b : m_baender) {
        for (const auto& t : b->m_tools) {
            for (const QString& text : t->d.shortcuts) {
                const QKeySequence folge = TastenkuerzelLesen(text);
                // A text that yields no key is passed over.
                if (folge.isEmpty()) continue;
                const QString schluessel = folge.toString(QKeySequence::PortableText);
                // Two shortcuts on one key would be ambiguous to Qt, and neither would fire.
                if (m_kuerzel.contains(schluessel)) continue;  // the first placement wins
                auto* s = new QShortcut(folge, m_gastgeber);
                s->setContext(Qt::WindowShortcut);
                const quint64 nr = t->m_nummer;
                connect(s, &QShortcut::activated, this, [this, nr] { aktionAusgeloest(nr); });
                m_kuerzel.insert(schluessel, s);
            }
        }
    }
}

// Shows a band as a menu at pos and waits until it closes. True means a command was chosen and has
// been clicked; false covers a missing band, an opening called off in BandOpen and a menu closed
// without a choice.
bool Befehlsleiste::popupAusfuehren(Band* band, const QPoint& pos) {
    if (!band) return false;
    bool abbrechen = false;
    if (BandOpen) BandOpen(*band, abbrechen);
    if (abbrechen) return false;
    QMenu menue(m_gastgeber);
    menue.setObjectName(band->m_name);
    menue.installEventFilter(this);
    menueFuellen(&menue, band, 0, false);
    quint64 wahl = 0;
    // The receiver of the choice and the open menu are saved and put back, so a pop-up started
    // from within another one leaves the outer one's state intact.
    quint64* vorher = m_popupWahl;
    m_popupWahl = &wahl;
    QPointer<QMenu> vorherOffen = m_offenesPopup;
    m_offenesPopup = &menue;
    MenueAusfuehren(&menue, pos);
    m_popupWahl = vorher;
    m_offenesPopup = vorherOffen;
    // The order matters to handlers: the menu has closed and BandClose has been raised before the
    // command runs.
    if (BandClose) BandClose(*band);
    Tool* t = toolNachNummer(wahl);
    if (!t) return false;
    ToolKlicken(t);
    return true;
}

// Builds a temporary band with one ticked entry per toolbar plus the customise command. It is
// owned here and lives until popupAusfuehren has returned, which includes the click on the chosen
// entry.
bool Befehlsleiste::SystemanpassungZeigen(const QPoint& bildschirm) {
    std::unique_ptr<Band> b = internesBand(QStringLiteral("SysCustomize"), Bandart::Popup);
    for (const auto& x : m_baender) {
        if (x->m_art != Bandart::Symbolleiste) continue;
        Tool* t = b->ToolHinzufuegen(0, QString());
        t->d.caption = x->m_caption;
        t->d.checked = x->m_visible;
        // A bar that may not be closed is greyed out while it shows, but can be chosen while
        // hidden: it may be brought back, not put away.
        t->d.enabled = (x->m_flags & BandSchliessbar) != 0 || !x->m_visible;
        const QString name = x->m_name;
        t->interneAktion = [this, name] {
            if (Band* z = BandNamens(name)) z->setVisible(!z->Visible());
        };
    }
    b->ToolHinzufuegen(0, QString())->d.art = ToolTrennlinie;
    Tool* anpassen = b->ToolHinzufuegen(0, QStringLiteral("SysCustomizeAnpassen"));
    anpassen->d.caption = Dialogtext(33);
    // Put off so that the dialog opens after this menu and its temporary band are gone.
    anpassen->interneAktion = [this] { Nachher(this, [this] { Anpassen(); }); };
    return popupAusfuehren(b.get(), bildschirm);
}

void Befehlsleiste::SystemmenueEinrichten(QMdiSubWindow* fenster) {
    // The property marks a window already set up; a second call would connect the handlers twice.
    if (!fenster || fenster->property("systemmenueBand").toBool()) return;
    QMenu* sm = fenster->systemMenu();
    if (!sm) return;
    fenster->setProperty("systemmenueBand", true);
    // Qt's own entries: restore, move, size, minimise, maximise, stay on
    // top, a line, close. The band shows them as 0 to 4, a line, 6 close.
    QList<QPointer<QAction>> eigene;
    // Taken once, before the first showing, because each showing empties and refills the menu.
    // Later the positions could no longer be relied on.
    for (QAction* a : sm->actions()) eigene << a;
    // The window serves only as a key here; it is already being destroyed.
    connect(fenster, &QObject::destroyed, this, [this, fenster] { m_systemmenues.erase(fenster); });
    // At each showing the entries become a fresh band, BandOpen may change it, and the menu is
    // rebuilt from the result.
    connect(sm, &QMenu::aboutToShow, this, [this, fenster, sm, eigene] {
        std::unique_ptr<Band> b = internesBand(QStringLiteral("SysMDI"), Bandart::Popup);
        std::map<const Tool*, QPointer<QAction>> zuordnung;
        auto uebernehmen = [&](int i) {
            QAction* a = i < eigene.size() ? eigene[i].data() : nullptr;
            // The tool is added even when the action is missing, so that the positions of the
            // following entries stay the same.
            Tool* t = b->ToolHinzufuegen(0, QString());
            if (!a) return;
            // Cuts off the key after the tab, including one that an earlier showing appended
            // below; otherwise it would be added again each time.
            t->d.caption = a->text().section(QLatin1Char('\t'), 0, 0);
            t->d.enabled = a->isEnabled();
            QPointer<QAction> pa = a;
            t->interneAktion = [pa] {
                if (pa) pa->trigger();
            };
            zuordnung[t] = a;
        };
        for (int i = 0; i < 5; ++i) uebernehmen(i);
        b->ToolHinzufuegen(0, QString())->d.art = ToolTrennlinie;
        // Position 7 is close; stay on top (5) and the line (6) are left out.
        uebernehmen(7);
        bool abbrechen = false;
        if (BandOpen) BandOpen(*b, abbrechen);
        // Everything is taken out, but only entries made here are deleted. Qt's own actions must
        // survive, as they are put back in.
        for (QAction* a : sm->actions()) {
            sm->removeAction(a);
            if (a->property("bandeintrag").toBool()) a->deleteLater();
        }
        if (abbrechen) QMetaObject::invokeMethod(sm, "hide", Qt::QueuedConnection);
        for (const auto& t : b->m_tools) {
            if (!t->d.visible) continue;
            if (t->d.art == ToolTrennlinie) {
                sm->addSeparator()->setProperty("bandeintrag", true);
                continue;
            }
            QString text = t->d.caption;
            if (!t->d.shortcuts.isEmpty()) {
                const QString k =
                    TastenkuerzelAnzeige(TastenkuerzelLesen(t->d.shortcuts.first()), Dialogtext(43), Dialogtext(44));
                if (!k.isEmpty()) text += QLatin1Char('\t') + k;
            }
            auto it = zuordnung.find(t.get());
            // A tool that stands for one of Qt's actions brings that action back under the band's
            // text, so it keeps its built-in effect. Tools added in BandOpen get a new action.
            if (it != zuordnung.end() && it->second) {
                it->second->setText(text);
                sm->addAction(it->second);
                continue;
            }
            auto* a = new QAction(t->d.bild, text, sm);
            a->setProperty("bandeintrag", true);
            a->setEnabled(t->d.enabled);
            const quint64 nr = t->m_nummer;
            connect(a, &QAction::triggered, this, [this, nr] { aktionAusgeloest(nr); });
            sm->addAction(a);
        }
        (void)fenster;
        // Kept per window so that the tools outlive this handler while the menu is open; the band
        // of the previous showing is released by the assignment.
        m_systemmenues[fenster] = std::move(b);
    });
}

// As in the menus the layouts were made for, an entry without an access key
// is reached by its first letter: the only one takes it, several take turns.
static bool AnfangsbuchstabeWaehlen(QMenu& menue, const QKeyEvent& taste) {
    // Shift is allowed, as the comparison below ignores case.
    if (taste.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = taste.text();
    if (text.size() != 1 || !text[0].isLetterOrNumber()) return false;
    const QChar c = text[0].toUpper();
    QList<QAction*> passend;
    for (QAction* a : menue.actions()) {
        if (a->isSeparator() || !a->isVisible()) continue;
        // A real access key of that letter is Qt's own.
        if (QKeySequence::mnemonic(a->text()) == QKeySequence(c.unicode() | Qt::ALT)) return false;
        const QString t = ohneKuerzelzeichen(a->text()).trimmed();
        // Disabled entries are passed over, so they neither take the letter nor count as a second
        // match.
        if (a->isEnabled() && !t.isEmpty() && t[0].toUpper() == c) passend << a;
    }
    if (passend.isEmpty()) return false;
    if (passend.size() > 1) {
        // Starts after the active entry and wraps round: with three matches, active index 2 leads
        // to 0. If none of them is active, indexOf gives -1 and the first is taken.
        const qsizetype i = passend.indexOf(menue.activeAction());
        menue.setActiveAction(passend[(i + 1) % passend.size()]);
        return true;
    }
    menue.setActiveAction(passend.front());
    // The Return passes through the event filter as well, but it carries no text, so this function
    // lets it by and the menu runs the entry.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&menue, &enter);
    return true;
}

// Handles the events of the host window, bars and menus; true means the event is used up and goes
// no further.
bool Befehlsleiste::filterEreignis(QObject* obj, QEvent* ev) {
    if (obj == m_haupt) {
        if (ev->type() != QEvent::StatusTip) return false;
        // One text at a time: the tip while the pointer is on a command, the
        // field's own text again when it leaves.
        if (m_statusfelder.empty() || !m_statusfelder.front() || m_statusform.empty()) return false;
        const QString tipp = static_cast<QStatusTipEvent*>(ev)->tip();
        Tool* t = toolNachNummer(m_statusform.front());
        // An empty tip means the pointer has left the command, so the field shows its caption
        // again. Returning true keeps the main window from laying the tip over the fields as a
        // message.
        static_cast<QLabel*>(m_statusfelder.front().data())->setText(tipp.isEmpty() && t ? t->d.caption : tipp);
        return true;
    }
    switch (ev->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(ev);
        int code = Tastencode(*ke);
        // Key reporting comes first; a key used up there does not reach the first-letter search.
        if (TasteMelden(code, Umschaltstatus(*ke))) return true;
        auto* menue = qobject_cast<QMenu*>(obj);
        return menue && AnfangsbuchstabeWaehlen(*menue, *ke);
    }
    case QEvent::ContextMenu:
        if (qobject_cast<QToolBar*>(obj) || qobject_cast<QMenuBar*>(obj)) {
            SystemanpassungZeigen(static_cast<QContextMenuEvent*>(ev)->globalPos());
            return true;
        }
        return false;
    case QEvent::DragEnter:
    // QDragEnterEvent derives from QDragMoveEvent, so one branch serves both. Both must be
    // accepted, or no drop would follow.
    case QEvent::DragMove: {
        auto* tb = qobject_cast<QToolBar*>(obj);
        auto* de = static_cast<QDragMoveEvent*>(ev);
        if (!tb || !anpassungLaeuft()) return false;
        if (de->mimeData()->hasFormat(QLatin1String(MimePlatz)) ||
            de->mimeData()->hasFormat(QLatin1String(BefehlsleisteAnpassen::MimeBefehl))) {
            de->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::Drop: {
        auto* tb = qobject_cast<QToolBar*>(obj);
        if (!tb || !anpassungLaeuft()) return false;
        auto* de = static_cast<QDropEvent*>(ev);
        Band* ziel = nullptr;
        for (const auto& [band, leiste] : m_symbolleisten) {
            if (leiste == tb) ziel = const_cast<Band*>(band);
        }
        if (!ziel) return false;
        // The index of the tool under the drop point, counted in the band.
        int index = ziel->ToolAnzahl();
        const QPoint p = de->position().toPoint();
        // The half of the button under the pointer decides: for index 2 with x from 100 to 139, a
        // drop at 110 inserts at 2 and one at 130 at 3. Widgets without a tool number are skipped,
        // and empty space means the end.
        for (QWidget* w : tb->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || !w->geometry().contains(p)) continue;
            bool ok = false;
            const quint64 nr = w->property("toolnummer").toULongLong(&ok);
            if (ok) {
                const int i = ziel->IndexVon(toolNachNummer(nr));
                if (i >= 0) index = (p.x() > w->geometry().center().x()) ? i + 1 : i;
            }
        }
        const QMimeData* md = de->mimeData();
        if (md->hasFormat(QLatin1String(BefehlsleisteAnpassen::MimeBefehl))) {
            const QString name = QString::fromUtf8(md->data(QLatin1String(BefehlsleisteAnpassen::MimeBefehl)));
            // The library entry serves as a template and stays in the library; an unknown name
            // changes nothing.
            if (Tool* vorlage = BibliothekNamens(name)) ziel->ToolEinfuegen(index, *vorlage);
        } else if (md->hasFormat(QLatin1String(MimePlatz))) {
            const QStringList teile = QString::fromUtf8(md->data(QLatin1String(MimePlatz))).split(QLatin1Char('\n'));
            Band* quelle = teile.size() == 2 ? BandNamens(teile[0]) : nullptr;
            const int von = teile.size() == 2 ? teile[1].toInt() : -1;
            Tool* t = quelle ? quelle->ToolAt(von) : nullptr;
            if (t) {
                // The data is copied first because removing the tool ends the life of t.
                Tool::Daten kopie = t->d;
                // Within one band, removal shifts the later tools down by one: moving tool 1 to
                // place 4 has to insert at 3.
                if (quelle == ziel && von < index) --index;
                quelle->ToolEntfernen(von);
                Tool* neu = ziel->ToolHinzufuegen(kopie.id, kopie.name);
                neu->d = kopie;
                auto& v = ziel->m_tools;
                // ToolHinzufuegen always appends, so the new tool is taken off the end and put in
                // at its place. The clamp keeps the place within the shortened list.
                auto stueck = std::move(v.back());
                v.pop_back();
                v.insert(v.begin() + std::clamp(index, 0, int(v.size())), std::move(stueck));
            }
        }
        // Accepting also tells the waiting drag in Knopf that the button has landed, so that it
        // does not remove it as dropped off the bars.
        de->acceptProposedAction();
        if (auto* dlg = anpassenDialog()) dlg->geaendertMelden();
        // Redrawing empties the bar that is receiving this event, so it waits until the event is
        // finished.
        Nachher(this, [this] { zeichnen(); });
        return true;
    }
    default: return false;
    }
}

bool Befehlsleiste::eventFilter(QObject* obj, QEvent* ev) { return filterEreignis(obj, ev) || QObject::eventFilter(obj, ev); }

}  // namespace ui
