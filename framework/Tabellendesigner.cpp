/*
 * Holds the designer's working copy of a control's settings and columns, and the rules for which
 * settings each kind of control has. EigenschaftenLaden copies everything out of the Designziel,
 * the window edits the copy, and Speichern writes it back and stores the layout. Columns are
 * matched by a key taken at loading, because the table is sorted by display position and not by
 * the control's own order. Colours are chosen through a replaceable factory, which by default
 * wraps the Corvexa dialog.
 */
#include "framework/Tabellendesigner.h"

#include <algorithm>


#include "core/Hilfsfunktionen.h"
#include "dialogs/Corvexa.h"
#include "platform/ui/MsgBox.h"

using TE = Tabelleneinstellung;

namespace {
// The program's colour dialog is the library Corvexa's.
class CorvexaFarbdialog : public ColorViewDLG {
public:
    explicit CorvexaFarbdialog(std::unique_ptr<corvexa::ColorViewDLG> dlg) : m_dlg(std::move(dlg)) {}
    bool Show() override {
        // The public fields are handed over only when the dialog opens, so a caller may set them
        // at any time before Show. Color changes only after a confirmation.
        m_dlg->setOwner(Owner);
        m_dlg->setExView(ExView);
        m_dlg->setColor(Color);
        if (!m_dlg->Show()) return false;
        Color = m_dlg->Color();
        return true;
    }

private:
    std::unique_ptr<corvexa::ColorViewDLG> m_dlg;
};
}  // namespace

// Without the library there is no dialog and the colour choice is unavailable.
std::function<std::unique_ptr<ColorViewDLG>()> ColorViewDLGErzeugen = []() -> std::unique_ptr<ColorViewDLG> {
    auto dlg = corvexa::Erzeugen<corvexa::ColorViewDLG>(QStringLiteral("ColorViewDLG"));
    if (!dlg) return nullptr;
    return std::make_unique<CorvexaFarbdialog>(std::move(dlg));
};

namespace {
// A single-line edit field cannot show a line break, so captions carry this visible mark while
// they are edited.
const QString kCR = QStringLiteral("<CR>");
const QString kZeilenwechsel = QStringLiteral("\r\n");
}  // namespace

bool TabellenDesignerDaten::vorhanden(Tabelleneinstellung e) const {
    switch (m_ziel.art()) {
    case Designziel::Combo:
        // Loading, saving and the window's visible widgets follow this list, so a setting excluded
        // here is neither read from the control nor written to it.
        return e != TE::RecordSelectors && e != TE::SpringMode && e != TE::FilterBarBack && e != TE::FilterBarFore &&
               e != TE::SelectedBack && e != TE::SelectedFore;
    case Designziel::DropDown: return e != TE::SpringMode;
    case Designziel::Grid: return true;
    }
    return true;
}

QStringList TabellenDesignerDaten::Darstellungen() const {
    QStringList l{QStringLiteral("Flach"), QStringLiteral("3 D")};
    // The window uses the list position as the Appearance value, so the order matters. Position 2
    // means something different for a combo than for the other kinds.
    if (m_ziel.art() == Designziel::Combo) l << QStringLiteral("Scollbars 3 D, Rest Flach");
    else l << QStringLiteral("3 D (Mausbewegung)") << QStringLiteral("Visuelle Designs");
    return l;
}

QVariant TabellenDesignerDaten::allgemein(Tabelleneinstellung e) const {
    const auto it = m_allgemein.find(e);
    // A setting that was not loaded comes back invalid, which callers read as 0, false or empty
    // text.
    return it == m_allgemein.end() ? QVariant() : it->second;
}

void TabellenDesignerDaten::sortieren() {
    // The stable sort keeps rows with equal positions in their previous order.
    std::stable_sort(Spaltentabelle.begin(), Spaltentabelle.end(),
                     [](const Zeile& a, const Zeile& b) { return a[FeldOrder].toInt() < b[FeldOrder].toInt(); });
}

void TabellenDesignerDaten::EigenschaftenLaden() {
    m_allgemein.clear();
    // SelectedBack and SelectedFore are not loaded, because Speichern derives them from the
    // highlight colours.
    for (TE e : {TE::Caption, TE::HeadLines, TE::AllowRowSizing, TE::RecordSelectors, TE::SpringMode,
                 TE::ExtendRightColumn, TE::ColumnFooters, TE::VertikalNormal, TE::VertikalHeading, TE::Appearance,
                 TE::BackColor, TE::ForeColor, TE::HighlightBack, TE::HighlightFore, TE::EvenBack, TE::EvenFore,
                 TE::OddBack, TE::OddFore, TE::FilterBarBack, TE::FilterBarFore, TE::FooterBack, TE::FooterFore})
        if (vorhanden(e)) m_allgemein[e] = m_ziel.Einstellung(e);

    Spaltentabelle.clear();
    for (int i = 0; i < m_ziel.Spaltenanzahl(); ++i) {
        Zeile z;
        const QString feld = m_ziel.DataField(i);
        // A column without a data field is known by its caption. The key is kept apart from
        // FeldCaption, so the column can still be found after its caption was edited.
        z[FeldSchluessel] = feld.isEmpty() ? m_ziel.Spaltenwert(i, FeldCaption).toString() : feld;
        for (int f = FeldOrder; f < SpaltenfeldAnzahl; ++f) {
            if (!mitDatenfarben() && (f == FeldBackColor || f == FeldForeColor)) continue;
            z[f] = m_ziel.Spaltenwert(i, Spaltenfeld(f));
        }
        // Replaces the control's number with a yes/no value for the check box: 1 becomes true, any
        // other number false. Speichern turns it back into 1 or 0.
        z[FeldMerge] = m_ziel.Spaltenwert(i, FeldMerge).toInt() == 1;
        Spaltentabelle.push_back(z);
    }
    sortieren();
}

QString TabellenDesignerDaten::Spaltentitel(int zeile) const {
    if (zeile < 0 || zeile >= int(Spaltentabelle.size())) return {};
    // The stored caption keeps its real line break; "Netto\r\nEUR" is shown as "Netto<CR>EUR", and
    // setSpaltentitel reverses this.
    return Spaltentabelle[zeile][FeldCaption].toString().replace(kZeilenwechsel, kCR);
}

void TabellenDesignerDaten::setSpaltentitel(int zeile, const QString& text) {
    if (zeile < 0 || zeile >= int(Spaltentabelle.size())) return;
    Spaltentabelle[zeile][FeldCaption] = QString(text).replace(kCR, kZeilenwechsel);
}

int TabellenDesignerDaten::Verschieben(int zeile, bool nachOben) {
    const int n = int(Spaltentabelle.size());
    const int nachbar = nachOben ? zeile - 1 : zeile + 1;
    if (zeile < 0 || zeile >= n || nachbar < 0 || nachbar >= n) return zeile;
    const QVariant schluessel = Spaltentabelle[zeile][FeldSchluessel];
    // With positions 0, 1, 2, moving row 2 up gives it position 1 and its neighbour 2, and sorting
    // then puts it in row 1. If both positions are equal, nothing moves and the search below finds
    // the old row.
    std::swap(Spaltentabelle[zeile][FeldOrder], Spaltentabelle[nachbar][FeldOrder]);
    sortieren();
    // Equal keys are possible; prefer the neighbour's place, where the moved row went.
    if (Spaltentabelle[nachbar][FeldSchluessel] == schluessel) return nachbar;
    for (int i = 0; i < n; ++i)
        if (Spaltentabelle[i][FeldSchluessel] == schluessel) return i;
    return zeile;
}

std::optional<int32_t> TabellenDesignerDaten::FarbeWaehlen(int swatch, int32_t farbe, int zeile, QWidget* fenster) {
    if (!ColorViewDLGErzeugen) return std::nullopt;
    std::unique_ptr<ColorViewDLG> dlg = ColorViewDLGErzeugen();
    if (!dlg) return std::nullopt;
    dlg->Owner = fenster;
    dlg->ExView = true;
    dlg->Color = FarbeUebersetzen(farbe);  // a system colour is offered as its plain value
    if (!dlg->Show()) return std::nullopt;
    if (swatch >= 10 && swatch <= 13 && zeile >= 0 && zeile < int(Spaltentabelle.size())) {
        // Swatch 10 maps to field 7 and swatch 13 to field 10. A combo accepts only the heading
        // fields, from swatch 12 on.
        const int feld = FeldBackColor + (swatch - 10);
        if (mitDatenfarben() || feld >= FeldHeadBackColor) Spaltentabelle[zeile][feld] = dlg->Color;
    }
    return dlg->Color;
}

void TabellenDesignerDaten::Speichern() {
    auto setzen = [this](TE e) {
        // The count test keeps operator[] from inserting an empty value and writing it to the
        // control.
        if (vorhanden(e) && m_allgemein.count(e)) m_ziel.setEinstellung(e, m_allgemein[e]);
    };
    setzen(TE::Caption);
    setzen(TE::HeadLines);
    setzen(TE::BackColor);
    setzen(TE::ForeColor);
    setzen(TE::HighlightBack);
    setzen(TE::HighlightFore);
    if (vorhanden(TE::SelectedBack)) {
        // Reads the highlight colours back from the control, so they must have been set before
        // this point. The selection then matches what the control really holds.
        m_ziel.setEinstellung(TE::SelectedBack, m_ziel.Einstellung(TE::HighlightBack));
        m_ziel.setEinstellung(TE::SelectedFore, m_ziel.Einstellung(TE::HighlightFore));
    }
    for (TE e : {TE::EvenBack, TE::EvenFore, TE::OddBack, TE::OddFore, TE::FilterBarBack, TE::FilterBarFore,
                 TE::FooterBack, TE::FooterFore, TE::AllowRowSizing, TE::RecordSelectors, TE::SpringMode,
                 TE::ExtendRightColumn, TE::ColumnFooters, TE::VertikalNormal, TE::VertikalHeading, TE::Appearance})
        setzen(e);
    for (const Zeile& z : Spaltentabelle) {
        // The row number is no use as a column index here, since the rows are in display order.
        // Rows whose column is no longer found are skipped.
        const int i = m_ziel.SpalteNachSchluessel(z[FeldSchluessel].toString());
        if (i < 0) continue;
        for (int f = FeldOrder; f < FeldMerge; ++f) {
            if (!mitDatenfarben() && (f == FeldBackColor || f == FeldForeColor)) continue;
            m_ziel.setSpaltenwert(i, Spaltenfeld(f), z[f]);
        }
        m_ziel.setSpaltenwert(i, FeldMerge, z[FeldMerge].toBool() ? 1 : 0);
    }
    const QString name = m_ziel.LayoutName();
    // Comes last so that the stored layout contains the values just written. Without a layout name
    // the control changes but nothing is stored.
    if (!name.isEmpty()) m_ziel.LayoutHinzufuegen(name);
}

bool TabellenDesignerDaten::GrundwerteEinstellen() {
    const QString frage = QStringLiteral(
        "Die Grundeinstellung wird erst dann wirksam,\rwenn das jeweilige Formular/Fenster geschlossen und\rdann erneut "
        "geöffnet wird!\r\rGrundeinstellung jetzt durchführen?");
    // No is the default button, so pressing Enter at once keeps the stored layout.
    if (ui::MsgBox(frage, ui::vbYesNo | ui::vbQuestion | ui::vbDefaultButton2) != ui::vbYes) return false;
    const QString name = m_ziel.LayoutName();
    if (!name.isEmpty()) m_ziel.LayoutEntfernen(name);
    return true;
}
