#pragma once

#include <QDialog>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWidget>

class QMainWindow;
class QShortcut;

namespace ui {

class Band;
class Befehlsleiste;
class BefehlsleisteAnpassen;

// Kinds of bands: an ordinary toolbar, the menu bar, a pop-up menu, the
// status band at the window's foot.
enum class Bandart : int { Symbolleiste = 0, Menueleiste = 1, Popup = 2, Statusleiste = 3 };

// Kinds of tools. A tool that names a band to open opens it, whatever its kind.
enum Toolart : int {
    ToolSchaltflaeche = 0,
    ToolBandoeffner = 1,
    ToolBeschriftung = 3,
    ToolTrennlinie = 5,
    ToolSteuerelement = 7,   // hosts a control of the window (combo, field)
    ToolFensterliste = 8,    // one entry per open working window
};

// Display styles of a tool.
enum Toolstil : int { StilNurBild = 0, StilNurText = 1, StilBildUndTextImMenue = 2, StilBildUndText = 3, StilPopup = 4 };

// Where the caption stands beside the picture; the same numbers as the
// text-display option of the toolbars.
enum Beschriftungsort : int { TextAus = 0, TextLinks = 1, TextRechts = 2, TextOben = 3, TextUnten = 4 };

// Band flags the control acts on; others are kept as they are.
enum Bandflag : int { BandSchliessbar = 4096 };

// Where a band docks.
enum class Dockort : int { Oben = 0, Unten = 1, Links = 2, Rechts = 3 };

// One tool: a command in a band or in the library of tools. The name is
// the command name; a change made to a library tool reaches every tool of
// the same name in every band, a change made to a band's tool stays there.
class Tool {
public:
    int ID() const { return d.id; }
    const QString& Name() const { return d.name; }
    const QString& Caption() const { return d.caption; }
    const QString& Description() const { return d.description; }
    const QString& ToolTipText() const { return d.tooltip; }
    const QString& Category() const { return d.category; }
    const QString& SubBand() const { return d.subBand; }
    const QString& Tag() const { return d.tag; }
    int ControlType() const { return d.art; }
    int Style() const { return d.stil; }
    int CaptionPosition() const { return d.beschriftungsort; }
    bool Checked() const { return d.checked; }
    bool Enabled() const { return d.enabled; }
    bool Visible() const { return d.visible; }
    const QStringList& Shortcuts() const { return d.shortcuts; }
    // Picture by index; 0 is the normal picture, the only one drawn.
    QIcon Picture(int index = 0) const;
    const QString& Bilddatei() const { return d.bilddatei; }
    QWidget* Custom() const { return d.custom; }

    void setID(int v);
    void setName(const QString& v);
    void setCaption(const QString& v);
    void setDescription(const QString& v);
    void setToolTipText(const QString& v);
    void setCategory(const QString& v);
    void setSubBand(const QString& v);
    void setTag(const QString& v);
    void setControlType(int v);
    void setStyle(int v);
    void setCaptionPosition(int v);
    void setChecked(bool v);
    void setEnabled(bool v);
    void setVisible(bool v);
    void setShortcuts(const QStringList& v);
    void setPicture(int index, const QIcon& bild, const QString& datei = {});
    // Loads the picture file as the picture of that index; a missing or
    // unreadable file leaves the picture as it was (false).
    bool PictureLaden(int index, const QString& datei);
    void setCustom(QWidget* w);

    Band* band() const { return m_band; }          // nullptr for library tools
    bool imBibliothek() const { return m_band == nullptr; }
    Befehlsleiste* leiste() const { return m_leiste; }
    quint64 nummer() const { return m_nummer; }

    // Behaviour of the control's own tools (not raised as ToolClick).
    std::function<void()> interneAktion;

private:
    friend class Band;
    friend class Befehlsleiste;
    Tool(Befehlsleiste* leiste, Band* band, int id, const QString& name);

    struct Daten {
        int id = 0;
        QString name, caption, description, tooltip, category, subBand, tag;
        int art = ToolSchaltflaeche;
        int stil = StilBildUndText;
        int beschriftungsort = TextUnten;
        bool checked = false;
        bool enabled = true;
        bool visible = true;
        QStringList shortcuts;
        QIcon bild;
        QString bilddatei;
        QPointer<QWidget> custom;
    };
    template <class T>
    void setzen(T Daten::*feld, const T& wert);

    Daten d;
    Befehlsleiste* m_leiste;
    Band* m_band;
    quint64 m_nummer;
};

class Band {
public:
    ~Band();
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;
    const QString& Name() const { return m_name; }
    const QString& Caption() const { return m_caption; }
    Bandart Type() const { return m_art; }
    int Flags() const { return m_flags; }
    bool Visible() const { return m_visible; }
    Dockort Dockbereich() const { return m_dock; }
    int Dockzeile() const { return m_dockzeile; }

    void setName(const QString& v);
    void setCaption(const QString& v);
    void setType(Bandart v);
    void setFlags(int v);
    void setVisible(bool v);
    void setDockbereich(Dockort v);
    void setDockzeile(int v);

    int ToolAnzahl() const { return int(m_tools.size()); }
    Tool* ToolAt(int index) const;                 // nullptr outside
    Tool* ToolNamens(const QString& name) const;   // the first of that exact name
    Tool* ToolMitID(int id) const;                 // the first of that ID (IDs repeat)
    int IndexVon(const Tool* tool) const;
    Tool* ToolHinzufuegen(int id, const QString& name);
    // A copy of the template (a library tool or another band's) at index;
    // an index beyond the end appends.
    Tool* ToolEinfuegen(int index, const Tool& vorlage);
    bool ToolEntfernen(int index);
    void AlleToolsEntfernen();

    // Shows the band as a pop-up menu at the mouse pointer or at a screen
    // position; returns when it closes. A chosen tool is raised as a click
    // (ToolClick) before the call returns; true when one was chosen.
    bool PopupZeigen();
    bool PopupZeigen(const QPoint& bildschirm);
    // Redraws the band now.
    void Refresh();

    Befehlsleiste* leiste() const { return m_leiste; }
    bool intern() const { return m_intern; }

private:
    friend class Befehlsleiste;
    friend class Tool;
    Band(Befehlsleiste* leiste, const QString& name) : m_leiste(leiste), m_name(name), m_caption(name) {}
    void geaendert();

    Befehlsleiste* m_leiste;
    QString m_name;
    QString m_caption;
    Bandart m_art = Bandart::Symbolleiste;
    int m_flags = 0;
    bool m_visible = true;
    Dockort m_dock = Dockort::Oben;
    int m_dockzeile = 0;
    bool m_intern = false;   // the control's own pop-ups: never stored
    std::vector<std::unique_ptr<Tool>> m_tools;
};

// The toolbar control: bands (menu bar, toolbars, pop-up menus, status
// band) and the library of tools, drawn on a main window, stored in layout
// files of its own readable form, customised by the user.
class Befehlsleiste : public QObject {
    Q_OBJECT
public:
    // With a QMainWindow as host the control draws its menu bar, toolbars
    // and status band on it; any other host gets pop-ups only.
    explicit Befehlsleiste(QWidget* gastgeber, const QString& name = {});
    ~Befehlsleiste() override;

    // --- bands
    int BandAnzahl() const { return int(m_baender.size()); }
    Band* BandAt(int index) const;
    Band* BandNamens(const QString& name) const;   // nullptr when there is none
    Band* BandHinzufuegen(const QString& name);
    bool BandEntfernen(const QString& name);

    // --- library of tools
    int BibliothekAnzahl() const { return int(m_bibliothek.size()); }
    Tool* BibliothekAt(int index) const;
    Tool* BibliothekNamens(const QString& name) const;
    Tool* BibliothekMitID(int id) const;
    Tool* BibliothekHinzufuegen(int id, const QString& name);
    bool BibliothekEntfernen(const QString& name);
    QStringList Kategorien() const;   // in order of first appearance

    // --- layout files (own readable form); false when the file cannot be
    // read or is not a layout, in which case nothing changes
    bool LayoutSpeichern(const QString& datei) const;
    bool LayoutLaden(const QString& datei);
    bool AenderungenSpeichern(const QString& datei) const;
    bool AenderungenLaden(const QString& datei);
    QByteArray LayoutText() const;
    bool LayoutAusText(const QByteArray& text);
    // The layout that "Zurücksetzen" in the customise dialog returns to:
    // the present one, or one given as layout text.
    void GrundlayoutMerken();
    void GrundlayoutSetzen(const QByteArray& layouttext) { m_grundlayout = layouttext; }

    // --- look
    void setFont(const QFont& f);
    QFont font() const { return m_font; }
    bool AutoSize = true;
    // Redraws everything from the bands now (after structural changes).
    void RecalcLayout();
    void setDialogtext(int nummer, const QString& text);
    QString Dialogtext(int nummer) const;      // the text set, else the control's own
    bool DialogtextGesetzt(int nummer) const;

    // --- behaviour
    bool PersonalisierteMenues() const { return m_personalisiert; }
    void setPersonalisierteMenues(bool v);
    bool VollstaendigNachVerzoegerung = true;
    void NutzungZuruecksetzen();
    int Nutzung(const QString& toolname) const { return m_nutzung.value(toolname, 0); }
    bool GrosseSymbole = false;
    bool QuickinfoAnzeigen = true;
    bool TastenInQuickinfo = false;
    int Menueanimation = 0;          // 0 none, 1 alternating, 2 unfold, 3 slide

    // Set by the CustomizeBegin handler: true keeps the dialog from opening.
    bool AnpassenVerweigern = false;
    // Opens the customise dialog (not blocking); CustomizeBegin first,
    // CustomizeEnd when it closes.
    void Anpassen();
    bool anpassungLaeuft() const { return m_anpassen != nullptr; }
    BefehlsleisteAnpassen* anpassenDialog() const;
    void AnpassenBeenden();

    // What's-this mode: the next tool clicked raises WhatsThisHelp instead
    // of ToolClick.
    void setWhatsThisModus(bool v);
    bool WhatsThisModus() const { return m_whatsThis; }

    // The working windows for window-list tools and the system menus.
    void setMdiBereich(QMdiArea* bereich);
    QMdiArea* mdiBereich() const { return m_mdi; }

    // Asked before a command tool runs (by click, menu or shortcut) and
    // when it is drawn: false shows it disabled and refuses it.
    void setBefehlsfreigabe(std::function<bool(const Tool&)> f);
    bool toolAusfuehrbar(const Tool& t) const;

    // A click on the tool, as the user makes it.
    void ToolKlicken(Tool* tool);
    // Raised key: the handler may set the code to 0 to consume it.
    bool TasteMelden(int& keyCode, int shift);

    // --- events
    std::function<void(Tool&)> ToolClick;
    std::function<void(Band&, bool& abbrechen)> BandOpen;
    std::function<void(Band&)> BandClose;
    std::function<void()> CustomizeBegin;
    std::function<void(bool geaendert)> CustomizeEnd;
    std::function<void(int& keyCode, int shift)> KeyDown;
    std::function<void(Band*, Tool&)> WhatsThisHelp;

    // --- drawn widgets (for the host and for tests)
    QWidget* gastgeber() const { return m_gastgeber; }
    QMenuBar* menueleiste() const { return m_menueleiste; }
    QToolBar* symbolleiste(const QString& bandname) const;
    QStatusBar* statusleiste() const { return m_statusleiste; }
    QMenu* offenesPopup() const { return m_offenesPopup; }
    // Fills a menu with a band's tools, as a pop-up shows them.
    void menueFuellen(QMenu* menue, Band* band, int tiefe = 0, bool vollstaendig = false);
    // The control's own pop-up of the toolbars (right click on a bar).
    bool SystemanpassungZeigen(const QPoint& bildschirm);
    // The system menu of a working window as a band.
    void SystemmenueEinrichten(QMdiSubWindow* fenster);
    const QHash<QString, QShortcut*>& tastenkuerzel() const { return m_kuerzel; }

    Tool* toolNachNummer(quint64 nr) const;
    QString name() const { return m_name; }

private:
    friend class Tool;
    friend class Band;
    friend class BefehlsleisteAnpassen;

    void toolGeaendert(Tool* t);
    void bandGeaendert(Band* b);
    void neuZeichnenPlanen(bool alles);
    void zeichnen();
    void menueleisteZeichnen(Band* b);
    void symbolleisteZeichnen(Band* b);
    void statusleisteZeichnen(Band* b, bool nurTexte);
    void kuerzelZeichnen();
    // A key one of the commands holds; after kuerzelZeichnen.
    bool tasteBelegt(const QKeySequence& folge) const;
    void aktionAusgeloest(quint64 nr);
    void popupOeffnen(QMenu* menue, Band* band, int tiefe);
    QMenu* untermenue(QWidget* eltern, Band* band, int tiefe);
    void fensterlisteFuellen(QMenu* menue);
    void fensterlisteNeuZeichnen();
    bool filterEreignis(QObject* obj, QEvent* ev);
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void werkzeugNutzen(const Tool& t);
    void bandnamenWechsel(const QString& alt, const QString& neu);
    bool popupAusfuehren(Band* band, const QPoint& pos);
    std::unique_ptr<Band> internesBand(const QString& name, Bandart art);

    QString m_name;
    QPointer<QWidget> m_gastgeber;
    QMainWindow* m_haupt = nullptr;
    std::vector<std::unique_ptr<Band>> m_baender;
    std::vector<std::unique_ptr<Tool>> m_bibliothek;
    quint64 m_naechsteNummer = 1;
    QFont m_font;
    std::map<int, QString> m_dialogtexte;
    bool m_personalisiert = false;
    QHash<QString, int> m_nutzung;
    bool m_whatsThis = false;
    QPointer<QMdiArea> m_mdi;
    std::function<bool(const Tool&)> m_freigabe;
    QPointer<QDialog> m_anpassen;  // the customise dialog while it is open
    bool m_anpassenGeaendert = false;
    QByteArray m_grundlayout;

    QPointer<QMenuBar> m_menueleiste;
    QPointer<QStatusBar> m_statusleiste;
    std::vector<QPointer<QWidget>> m_statusfelder;
    std::vector<quint64> m_statusform;
    std::vector<Band*> m_interneBaender;
    std::map<QMdiSubWindow*, std::unique_ptr<Band>> m_systemmenues;
    std::map<const Band*, QPointer<QToolBar>> m_symbolleisten;
    std::vector<QPointer<QMenu>> m_leistenmenues;
    QHash<QString, QShortcut*> m_kuerzel;
    QPointer<QMenu> m_offenesPopup;
    quint64* m_popupWahl = nullptr;
    bool m_zeichnenGeplant = false;
    bool m_allesZeichnen = false;
    int m_ladeTiefe = 0;
};

}  // namespace ui
