#pragma once

#include <QLineEdit>
#include <QStringList>
#include <QTreeWidget>
#include <vector>

#include "platform/report/Formel.h"
#include "platform/report/Projekt.h"

class QCompleter;
class QStringListModel;

namespace report {

// What the designer's live check says about one formula.
struct Formelbefund {
    enum class Art { Gut, Fehler, Unbekannt };
    Art art = Art::Gut;
    QString detail;          // German; empty when good
    int stelle = -1;         // cursor position of a compile error, from 0
    QStringList unbekannte;  // names nobody defines: they print empty
};

// Compiles formulas against the names the caller defined and the
// project's sum variables.
class Formelpruefer {
public:
    void bekannteSetzen(const QStringList& namen);
    void summenSetzen(const std::vector<Summenvariable>& summen);
    Formelbefund pruefen(const QString& text) const;
    bool bekannt(QStringView name) const { return m_bekannt.enthaelt(name) || m_summen.enthaelt(name); }

private:
    Namensmenge m_bekannt, m_summen;
};

// One formula: completion from the field list, checked while typing; the
// text counts once it is committed (Enter or leaving the field).
class Formelfeld : public QLineEdit {
    Q_OBJECT
public:
    Formelfeld(const Formelpruefer& pruefer, QStringListModel* namen, QWidget* eltern = nullptr);
    // Sets the text without a commit.
    void formelSetzen(const QString& text);
    const Formelbefund& befund() const { return m_befund; }
    void pruefen();
    // Inserts at the cursor (a double click in the field list) and commits.
    void einfuegen(const QString& text);
    // Puts the cursor where the error is.
    void fehlerZeigen();

signals:
    void festgelegt(const QString& text);
    void befundGeaendert(const Formelbefund& b);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    QString wortVorCursor() const;
    void vervollstaendigen(const QString& wahl);
    void festlegen();

    const Formelpruefer& m_pruefer;
    QCompleter* m_completer;
    Formelbefund m_befund;
    QString m_festgelegt;
};

// The last formula field that had the focus: where a double click in the
// field list inserts.
Formelfeld*& LetztesFormelfeld();

// The names for the formulas: the caller's fields and variables grouped by
// their dotted prefix, the sum variables and the functions.
class Feldliste : public QTreeWidget {
    Q_OBJECT
public:
    struct Eintrag {
        QString name;
        uint32_t typ = 0;
        QString beispiel;
    };
    explicit Feldliste(QWidget* eltern = nullptr);
    void fuellen(const std::vector<Eintrag>& felder, const std::vector<Eintrag>& variablen,
                 const std::vector<Summenvariable>& summen);
    // A name as a formula writes it: in brackets when it is no plain name.
    static QString alsFormel(const QString& name);

signals:
    void einfuegen(const QString& text);

private:
    void gruppe(const QString& titel, const std::vector<Eintrag>& e);
};

}  // namespace report
