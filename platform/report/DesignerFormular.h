#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "platform/report/Designer.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFormLayout;
class QLineEdit;
class QListWidget;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace report {

// A form of fields bound to the project: each field reads its value from
// the project and writes a change as one undo step.
class Formular : public QWidget {
    Q_OBJECT
public:
    template <class T>
    using Lesen = std::function<T(const Projekt&)>;
    template <class T>
    using Schreiben = std::function<void(Projekt&, const T&)>;

    Formular(Reportdesigner& d, QWidget* eltern = nullptr);
    QFormLayout* form() const { return m_form; }

    QLineEdit* text(const QString& name, const QString& titel, Lesen<QString> l, Schreiben<QString> s, int max = 200);
    QDoubleSpinBox* zahl(const QString& name, const QString& titel, Lesen<double> l, Schreiben<double> s, double min,
                         double max, int stellen = 1);
    QSpinBox* ganz(const QString& name, const QString& titel, Lesen<int> l, Schreiben<int> s, int min, int max);
    QCheckBox* wahr(const QString& name, const QString& titel, Lesen<bool> l, Schreiben<bool> s);
    QComboBox* auswahl(const QString& name, const QString& titel, const QStringList& eintraege, Lesen<int> l,
                       Schreiben<int> s);
    Formelfeld* formel(const QString& name, const QString& titel, Lesen<QString> l, Schreiben<QString> s);
    QLineEdit* farbe(const QString& name, const QString& titel, Lesen<QColor> l, Schreiben<QColor> s, bool leerErlaubt);
    // Font, size, bold, italic, underlined, alignment and wrap of a paragraph or cell.
    void schrift(Lesen<Schrift> l, Schreiben<Schrift> s);
    void ausrichtung(Lesen<int> l, Schreiben<int> s);
    void titel(const QString& text);
    void zeile(QWidget* w);
    void laden();

private:
    template <class T>
    void aendern(const Lesen<T>& l, const Schreiben<T>& s, const T& neu);
    Reportdesigner& m_d;
    QFormLayout* m_form;
    std::vector<std::function<void()>> m_laden;
};

// A panel whose form is built anew when what it shows changes (another
// object, another line) and only refilled otherwise, so the field being
// edited keeps its focus.
class Wechselformular : public QWidget {
    Q_OBJECT
public:
    Wechselformular(Reportdesigner& d, QWidget* eltern);
    void aktualisieren();

protected:
    virtual QString schluessel() const = 0;
    virtual void bauen(Formular& f) = 0;
    Reportdesigner& m_d;
    QVBoxLayout* m_rahmen;

private:
    Formular* m_formular = nullptr;
    QString m_schluessel;
};

class Objektformular : public Wechselformular {
    Q_OBJECT
public:
    using Wechselformular::Wechselformular;

protected:
    QString schluessel() const override;
    void bauen(Formular& f) override;

private:
    void textBauen(Formular& f, int i);
    void bildBauen(Formular& f, int i);
    int m_absatz = 0;
};

class Seitenformular : public Wechselformular {
    Q_OBJECT
public:
    using Wechselformular::Wechselformular;

protected:
    QString schluessel() const override;
    void bauen(Formular& f) override;
};

class Summenformular : public Wechselformular {
    Q_OBJECT
public:
    using Wechselformular::Wechselformular;

protected:
    QString schluessel() const override;
    void bauen(Formular& f) override;

private:
    int m_summe = 0;
};

// The table of the chosen table object: its lines and columns as a grid,
// and the forms of the line, the cell and the group chosen in it.
class Tabelleneditor : public Wechselformular {
    Q_OBJECT
public:
    using Wechselformular::Wechselformular;
    // Chooses a grid cell: the line (in print order) and the column.
    void waehlen(int zeile, int spalte);
    int zeile() const { return m_zeile; }
    int spalte() const { return m_spalte; }

    void spalteEinfuegen();
    void spalteEntfernen();
    void spalteVerschieben(int richtung);
    void zeileHinzufuegen(Zeilenort::Bereich b);
    void zeileEntfernen();
    void zeileVerschieben(int richtung);
    void gruppeHinzufuegen();
    void gruppeEntfernen();

protected:
    QString schluessel() const override;
    void bauen(Formular& f) override;

private:
    const Tabelle* tabelle() const;
    bool tabelleAendern(const std::function<bool(Tabelle&)>& f);
    void rasterFuellen(QTableWidget* raster) const;
    int m_zeile = 0, m_spalte = 0;
};

// The cell covering a column of a line, -1 when the line ends before it.
int ZelleInSpalte(const Tabellenzeile& z, int spalte);
// The table's column work across every line.
void SpalteEinfuegen(Tabelle& t, int spalte, double breite);
bool SpalteEntfernen(Tabelle& t, int spalte);
void SpaltenTauschen(Tabelle& t, int spalte);  // spalte and spalte + 1

}  // namespace report
