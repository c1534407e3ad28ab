#pragma once

// Jet database files of other programs (.MDB of Jet 3 and Jet 4), read only
// through libmdb: the tables, their fields with Jet's types, and the rows as
// Variants with Jet's values (Currency exact, Date as OLE day number, Boolean
// -1/0, Null apart from ""). Every change fails with 3027.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "platform/dao/JetTypen.h"
#include "platform/vb/Variant.h"

struct sqlite3;

namespace dao::fremd {

// Whether the file is a Jet or ACE database (by its header): such a file is
// not one of ours and opens here, read only.
bool IstJetDatei(const QString& pfad);

class FremdTabelle;

class FremdDatenbank {
public:
    // 3024 when the file is missing, 3049 when it is no Jet database.
    static std::unique_ptr<FremdDatenbank> Oeffnen(const QString& pfad);
    ~FremdDatenbank();
    FremdDatenbank(const FremdDatenbank&) = delete;
    FremdDatenbank& operator=(const FremdDatenbank&) = delete;

    const QString& Pfad() const { return m_pfad; }
    int JetVersion() const;  // 3 or 4 (12 and above for ACE files)

    // The user tables in the file's order (no system tables).
    QStringList Tabellen() const;
    // The exact name of a table found without regard to case, "" when none.
    QString TabellenName(const QString& name) const;
    // Fields in column order; 3078 when the table does not exist. Text sizes
    // are in characters, the others in bytes as DAO reports them.
    std::vector<FeldInfo> Felder(const QString& tabelle) const;

    // A cursor over the rows; 3078 when the table does not exist. Several
    // cursors can be read at the same time.
    std::unique_ptr<FremdTabelle> TabelleOeffnen(const QString& tabelle) const;

    // Copies a table into a SQLite database by the engine's storage rules, so
    // that queries and snapshots can run over it; returns its fields. The
    // connection must know the text collation. schema: "main", "temp" or an
    // attached alias.
    std::vector<FeldInfo> TabelleKopieren(sqlite3* ziel, const QString& tabelle, const QString& zielTabelle,
                                          const QString& schema = QStringLiteral("main")) const;

    // Any attempt to change the file.
    [[noreturn]] static void SchreibenVerweigern();

    struct Handle;

private:
    FremdDatenbank() = default;
    QString m_pfad;
    std::unique_ptr<Handle> m_h;
};

class FremdTabelle {
public:
    ~FremdTabelle();
    FremdTabelle(const FremdTabelle&) = delete;
    FremdTabelle& operator=(const FremdTabelle&) = delete;

    const QString& Name() const { return m_name; }
    const std::vector<FeldInfo>& Felder() const { return m_felder; }
    // The field's ordinal without regard to case, -1 when none.
    int FeldIndex(const QString& name) const;

    // Moves to the next row; false after the last one.
    bool Naechste();
    // Back before the first row.
    void Anfang();

    // The current row's value (Null before the first Naechste and for binary
    // fields, whose bytes Binaer gives).
    const vb::Variant& Wert(int feld) const;
    const vb::Variant& Wert(const QString& feld) const;  // 3265 for an unknown name
    QByteArray Binaer(int feld) const;

    // Changes are refused: 3027.
    [[noreturn]] void AddNew() { FremdDatenbank::SchreibenVerweigern(); }
    [[noreturn]] void Edit() { FremdDatenbank::SchreibenVerweigern(); }
    [[noreturn]] void Update() { FremdDatenbank::SchreibenVerweigern(); }
    [[noreturn]] void Delete() { FremdDatenbank::SchreibenVerweigern(); }

    struct Cursor;

private:
    friend class FremdDatenbank;
    FremdTabelle() = default;
    void zeileLesen();

    QString m_name;
    std::vector<FeldInfo> m_felder;
    std::vector<vb::Variant> m_werte;
    std::vector<QByteArray> m_binaer;
    std::unique_ptr<Cursor> m_c;
};

}  // namespace dao::fremd
