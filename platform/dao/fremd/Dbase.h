#pragma once

// dBase III tables (.DBF, versions 0x03 and 0x83 with a .DBT memo file),
// read only, one record at a time. Values come as Jet's dBase driver gives
// them: N without decimals and up to 9 digits as Long, other N and F as
// Double, D as Date, L as Boolean, C as Text (trailing blanks cut, blank as
// Null), M as Memo. Every length, offset and count is checked against the
// file: a cut or damaged file fails with 3049, never reads past its end.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "platform/dao/JetTypen.h"
#include "platform/vb/Variant.h"

namespace dao::fremd {

class DbaseDatei {
public:
    // The table file; its memo file is the .DBT of the same name beside it,
    // found without regard to case. oemOhneKennung: texts of a file without
    // a language byte are CP850, else CP1252. 3024 when the file is missing,
    // 3049 when it is no dBase III table, cut, or lacks its memo file.
    static std::unique_ptr<DbaseDatei> Oeffnen(const QString& pfad, bool oemOhneKennung);
    // The same over bytes in memory (the fuzz target's way in).
    static std::unique_ptr<DbaseDatei> AusBytes(const QByteArray& dbf, const std::optional<QByteArray>& dbt,
                                                bool oemOhneKennung);
    ~DbaseDatei();
    DbaseDatei(const DbaseDatei&) = delete;
    DbaseDatei& operator=(const DbaseDatei&) = delete;

    const std::vector<FeldInfo>& Felder() const { return m_felder; }
    // Records as the header counts them, deleted ones included.
    long Satzanzahl() const { return m_anzahl; }
    // Moves to the next record that is not deleted; false after the last.
    bool Naechste();
    const vb::Variant& Wert(int feld) const { return m_werte.at(static_cast<size_t>(feld)); }

    struct Feld;

private:
    DbaseDatei() = default;
    void kopfLesen(const QString& name);
    vb::Variant wertLesen(const Feld& f, const char* p) const;
    QString text(const QByteArray& b) const;
    QByteArray memoLesen(qint64 block) const;

    std::unique_ptr<QIODevice> m_dbf;
    std::unique_ptr<QIODevice> m_dbt;
    QString m_name;
    std::vector<FeldInfo> m_felder;
    std::vector<Feld> m_aufbau;
    std::vector<vb::Variant> m_werte;
    QByteArray m_satz;
    long m_anzahl = 0;
    long m_naechster = 0;
    qint64 m_kopf = 0;
    int m_satzlaenge = 0;
    int m_seite = 1252;
};

}  // namespace dao::fremd
