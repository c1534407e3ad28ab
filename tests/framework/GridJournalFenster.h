/*
 * Fills a journal table with known rows and runs a grid with its clsGrid wrapper on it, so that
 * tests can sort, filter and read back what is shown. oeffnen binds the first recordset to both.
 * When the wrapper signals a new sort or selection, abfragen takes field and direction from it,
 * builds the SELECT and binds the new recordset to both again. The filter is read from the wrapper
 * at each build, while the sort is kept in members that oeffnen sets first.
 */
#pragma once

// A window as the program's table windows are built: its own query with the
// wrapper's sort order and filter, queried again on the wrapper's events.

#include "GridTestUmgebung.h"
#include "framework/clsGrid.h"
#include "platform/ui/Grid.h"

struct Buchungszeile {
    int lfdNr;
    const char* text;
    const char* betrag;  // "" for Null
    bool ea;
    const char* datum;   // dd.mm.yyyy
};

inline const std::vector<Buchungszeile>& Buchungen() {
    static const std::vector<Buchungszeile> z = {
        {1, "Müller GmbH", "12,5", true, "05.01.2024"},   {2, "müllerei Sohn", "120", false, "06.01.2024"},
        {3, "O'Brien Ltd", "-12,55", true, "05.01.2024"}, {4, "Miete", "12", false, "01.02.2024"},
        {5, "Porto", "5", true, "03.02.2024"},            {6, "Meier", "", false, "04.02.2024"},
    };
    return z;
}

// The table Journal with the rows above (Betrag Currency, EA Boolean,
// Belegdatum Date, Notiz Memo, Kurs Double).
inline dao::Database JournalAnlegen(const QString& datei) {
    dao::Database db = dao::DBEngine::CreateDatabase(datei);
    db.Execute(QStringLiteral("CREATE TABLE Journal (LfdNr LONG, Buchungstext TEXT(50), Betrag CURRENCY, EA BIT, "
                              "Belegdatum DATETIME, Notiz MEMO, Kurs DOUBLE)"));
    for (const Buchungszeile& b : Buchungen()) {
        // The amounts use a decimal comma, but SQL needs a point: "12,5" becomes 12.5. An empty
        // amount stays empty here and is written as Null below.
        const QString betrag = QString::fromUtf8(b.betrag).replace(QLatin1Char(','), QLatin1Char('.'));
        const QString datum = QString::fromUtf8(b.datum);
        // Jet reads date literals month first, so "05.01.2024" is cut into 01, 05 and 2024 and
        // written as #01-05-2024#. Each arg call fills the lowest marker left, so a text that
        // itself held %3 would be altered by the next call.
        db.Execute(QStringLiteral("INSERT INTO Journal (LfdNr, Buchungstext, Betrag, EA, Belegdatum, Kurs) VALUES "
                                  "(%1, '%2', %3, %4, #%5-%6-%7#, 1.5)")
                       .arg(b.lfdNr)
                       .arg(QString::fromUtf8(b.text).replace(QLatin1Char('\''), QStringLiteral("''")))
                       .arg(betrag.isEmpty() ? QStringLiteral("Null") : betrag)
                       .arg(b.ea ? QStringLiteral("True") : QStringLiteral("False"))
                       .arg(datum.mid(3, 2), datum.left(2), datum.mid(6, 4)));
    }
    return db;
}

class JournalFenster {
public:
    JournalFenster(dao::Database db, QString basis = QStringLiteral("SELECT * FROM Journal"))
        : m_db(std::move(db)), m_basis(std::move(basis)) {
        grid.resize(800, 300);
        // The lambdas hold this, so the window must stay at the address where it was built. A
        // counter rises only after its query has finished.
        QObject::connect(&wrapper, &clsGrid::GridNeuSortieren, [this] { abfragen(); ++sortiert; });
        QObject::connect(&wrapper, &clsGrid::GridNeuSelektieren, [this] { abfragen(); ++selektiert; });
    }

    void oeffnen(const QString& sortFeld = QStringLiteral("LfdNr"), const QString& richtung = QStringLiteral("ASC"),
                 bool erweitert = false) {
        m_sortFeld = sortFeld;
        m_richtung = richtung;
        rs = m_db.OpenRecordset(sql(), dao::dbOpenDynaset);
        grid.setDataSource(rs);
        wrapper.theGrid(&grid, rs, sortFeld, richtung, QStringLiteral("Journal"), {}, erweitert);
    }

    // The base query must not bring its own WHERE or ORDER BY, since both are appended here.
    QString sql() const {
        QString s = m_basis;
        const QString filter = wrapper.FilterSuchText();
        if (!filter.isEmpty()) s += QStringLiteral(" WHERE ") + filter;
        s += QStringLiteral(" ORDER BY ") + m_sortFeld + QLatin1Char(' ') + m_richtung;
        return s;
    }

    void abfragen() {
        m_sortFeld = wrapper.GridSortFeld();
        m_richtung = wrapper.GridSortRichtung();
        letztesSql = sql();
        rs = m_db.OpenRecordset(letztesSql, dao::dbOpenDynaset);
        grid.setDataSource(rs);
        wrapper.theGridRs(rs, QStringLiteral("Journal"));
    }

    // LfdNr of the rows the grid shows, in order.
    std::vector<int> nummern() {
        std::vector<int> n;
        const int col = grid.Columns().Item(QStringLiteral("LfdNr"))->ColIndex();
        for (long z = 0; z < grid.Zeilenzahl(); ++z) n.push_back(grid.Zelltext(z, col).toInt());
        return n;
    }

    ui::TDBGrid grid;
    clsGrid wrapper;
    dao::Recordset rs;
    // Set by abfragen only, so it is still empty after oeffnen alone.
    QString letztesSql;
    int sortiert = 0, selektiert = 0;

private:
    dao::Database m_db;
    QString m_basis, m_sortFeld, m_richtung;
};
