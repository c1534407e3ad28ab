/*
 * Decodes dBase III tables from a device, either files on disk or buffers in memory. Both ways in
 * set up the devices and a provisional code page, then hand over to kopfLesen, which checks the
 * header and derives the record layout and the field descriptions. Naechste then reads one record
 * at a time into a reused buffer and has wertLesen convert each field, following memo pointers
 * into the second device. All reads go through one helper that checks the range against the
 * device's size, and structural damage ends in JetFehler.
 */
#include "platform/dao/fremd/Dbase.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/dao/DaoError.h"
#include "platform/vb/Cp1252.h"
#include "platform/vb/Datum.h"
#include "platform/vb/Dosseiten.h"

namespace dao::fremd {

// The stored layout of one column. m_aufbau holds these in the same order as the FeldInfo entries
// of m_felder, so one index serves both and m_werte as well.
struct DbaseDatei::Feld {
    char typ = 'C';
    int laenge = 0;
    int nachkomma = 0;
    int versatz = 0;  // within the record, after the deletion flag
};

namespace {

// Memo pointers count blocks of this size, so block 3 starts at byte 1536. memoLesen also reads in
// steps of it.
constexpr qint64 kMemoblock = 512;
// A memo longer than this is no memo of a real table but a lying pointer
// into a large file.
constexpr qint64 kMemoGrenze = 64 * 1024 * 1024;

uint32_t le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// A known language byte outranks the caller's choice: 0x57 gives 1252 even with oem set. Other
// values, 0 among them, leave the decision to oem.
int seiteAusKennung(unsigned char kennung, bool oem) {
    switch (kennung) {
    case 0x01: return 437;
    case 0x02: return 850;
    case 0x03:
    case 0x57: return 1252;
    default: return oem ? 850 : 1252;
    }
}

// The range is checked before the seek, and a short read counts as failure, so on true the whole
// target is filled.
bool lesenBei(QIODevice& d, qint64 pos, char* ziel, qint64 n) {
    if (pos < 0 || pos + n > d.size() || !d.seek(pos)) return false;
    return d.read(ziel, n) == n;
}

// The directory is searched by hand because a file system may tell KUNDEN.DBT from kunden.dbt.
// Only the last suffix is replaced: "a.b.dbf" looks for "a.b.DBT". An empty result means there is
// no memo file.
QString memoPfad(const QString& dbf) {
    const QFileInfo i(dbf);
    const QString gesucht = i.completeBaseName() + QStringLiteral(".DBT");
    const QStringList namen = i.dir().entryList(QDir::Files | QDir::Hidden);
    for (const QString& n : namen)
        if (n.compare(gesucht, Qt::CaseInsensitive) == 0) return i.dir().filePath(n);
    return {};
}

}  // namespace

DbaseDatei::~DbaseDatei() = default;

std::unique_ptr<DbaseDatei> DbaseDatei::Oeffnen(const QString& pfad, bool oemOhneKennung) {
    const QFileInfo i(pfad);
    if (!i.isFile()) JetFehler(3024, pfad);
    std::unique_ptr<DbaseDatei> d(new DbaseDatei);
    auto dbf = std::make_unique<QFile>(pfad);
    if (!dbf->open(QIODevice::ReadOnly)) JetFehler(3049, pfad);
    d->m_dbf = std::move(dbf);
    // Only provisional: kopfLesen reads the caller's choice back from this member, so it must be
    // set before that call.
    d->m_seite = oemOhneKennung ? 850 : 1252;
    const QString memo = memoPfad(pfad);
    if (!memo.isEmpty()) {
        auto dbt = std::make_unique<QFile>(memo);
        // A memo file that does not open is treated like a missing one. That becomes an error in
        // kopfLesen only if the table has a memo field.
        if (dbt->open(QIODevice::ReadOnly)) d->m_dbt = std::move(dbt);
    }
    d->kopfLesen(pfad);
    return d;
}

std::unique_ptr<DbaseDatei> DbaseDatei::AusBytes(const QByteArray& dbf, const std::optional<QByteArray>& dbt,
                                                 bool oemOhneKennung) {
    std::unique_ptr<DbaseDatei> d(new DbaseDatei);
    auto b = std::make_unique<QBuffer>();
    // QBuffer ignores setData once it is open, so the data goes in first.
    b->setData(dbf);
    b->open(QIODevice::ReadOnly);
    d->m_dbf = std::move(b);
    if (dbt) {
        auto m = std::make_unique<QBuffer>();
        m->setData(*dbt);
        m->open(QIODevice::ReadOnly);
        d->m_dbt = std::move(m);
    }
    d->m_seite = oemOhneKennung ? 850 : 1252;
    d->kopfLesen(QStringLiteral("dbase"));
    return d;
}

// Needs m_dbf, m_dbt and m_seite to be set. It fills everything Naechste relies on, and its checks
// are what keep the field offsets inside the record buffer.
void DbaseDatei::kopfLesen(const QString& name) {
    m_name = name;
    QIODevice& f = *m_dbf;
    const qint64 groesse = f.size();
    unsigned char kopf[32];
    if (!lesenBei(f, 0, reinterpret_cast<char*>(kopf), 32)) JetFehler(3049, name);
    if (kopf[0] != 0x03 && kopf[0] != 0x83) JetFehler(3049, name);
    // Has to come before the field names are decoded below, since text goes by m_seite.
    m_seite = seiteAusKennung(kopf[29], m_seite == 850);
    const qint64 anzahl = le32(kopf + 4);
    m_kopf = le16(kopf + 8);
    m_satzlaenge = le16(kopf + 10);
    // The smallest header is 32 fixed bytes and the end mark; the smallest record is the deletion
    // flag and one byte of data.
    if (m_kopf < 33 || m_kopf > groesse || m_satzlaenge < 2) JetFehler(3049, name);

    QByteArray beschreibung(static_cast<int>(m_kopf), '\0');
    if (!lesenBei(f, 0, beschreibung.data(), m_kopf)) JetFehler(3049, name);
    const auto* b = reinterpret_cast<const unsigned char*>(beschreibung.constData());
    int versatz = 0;
    bool ende = false;
    bool memo = false;
    // Descriptors are 32 bytes each and follow the fixed part. With two fields they start at 32
    // and 64, and the end mark 0x0D stands at 96.
    for (qint64 p = 32; p < m_kopf; p += 32) {
        if (b[p] == 0x0D) {
            ende = true;
            break;
        }
        // A descriptor must lie wholly inside the header, before its end mark.
        if (p + 32 >= m_kopf) break;
        Feld fd;
        fd.typ = static_cast<char>(b[p + 11]);
        fd.laenge = b[p + 16];
        fd.nachkomma = b[p + 17];
        fd.versatz = versatz;
        // A name may fill all 11 bytes without a terminating zero, so the length is bounded as
        // well.
        int n = 0;
        while (n < 11 && b[p + n] != 0) ++n;
        const QString feldname = text(QByteArray(reinterpret_cast<const char*>(b + p), n)).trimmed();
        if (feldname.isEmpty() || fd.laenge == 0) JetFehler(3049, name);
        FeldInfo info;
        info.name = feldname;
        switch (fd.typ) {
        case 'C':
            info.typ = dbText;
            info.groesse = fd.laenge;
            break;
        case 'N':
            if (fd.nachkomma >= fd.laenge) JetFehler(3049, name);
            // N with 9 digits fits a Long, but ten digits such as 9999999999 do not and become
            // Double. wertLesen repeats this condition, so the two must change together.
            info.typ = fd.nachkomma == 0 && fd.laenge <= 9 ? dbLong : dbDouble;
            info.groesse = info.typ == dbLong ? 4 : 8;
            break;
        case 'F':
            info.typ = dbDouble;
            info.groesse = 8;
            break;
        case 'D':
            if (fd.laenge != 8) JetFehler(3049, name);
            info.typ = dbDate;
            info.groesse = 8;
            break;
        case 'L':
            if (fd.laenge != 1) JetFehler(3049, name);
            info.typ = dbBoolean;
            info.groesse = 1;
            break;
        case 'M':
            if (fd.laenge > 10) JetFehler(3049, name);
            info.typ = dbMemo;
            info.groesse = 0;
            memo = true;
            break;
        default: JetFehler(3049, name);
        }
        // Running sum of the lengths: fields of 20 and 8 bytes get offsets 0 and 20, which are
        // bytes 1 and 21 of the record.
        versatz += fd.laenge;
        m_aufbau.push_back(fd);
        m_felder.push_back(info);
    }
    // The 1 is the deletion flag. A record may be longer than its fields need, but never shorter,
    // or wertLesen would read past m_satz.
    if (!ende || m_felder.empty() || 1 + versatz > m_satzlaenge) JetFehler(3049, name);
    // The records the header counts must all be there.
    if (m_kopf + anzahl * m_satzlaenge > groesse) JetFehler(3049, name);
    if (memo && !m_dbt) JetFehler(3049, name);
    m_anzahl = static_cast<long>(anzahl);
    // Until the first call of Naechste every field reads as Null.
    m_werte.assign(m_felder.size(), vb::Variant::Null());
    m_satz.resize(m_satzlaenge);
}

QString DbaseDatei::text(const QByteArray& b) const {
    switch (m_seite) {
    case 437: return vb::Cp437Dekodieren(b);
    case 850: return vb::Cp850Dekodieren(b);
    default: return vb::Cp1252Dekodieren(b);
    }
}

// The block number comes from a field of at most 10 characters, so the product with 512 cannot
// overflow. The text runs over as many blocks as needed, up to the first 0x1A, which is not part
// of the result.
QByteArray DbaseDatei::memoLesen(qint64 block) const {
    QIODevice& m = *m_dbt;
    const qint64 anfang = block * kMemoblock;
    if (block <= 0 || anfang >= m.size()) JetFehler(3049, m_name);
    QByteArray inhalt;
    qint64 pos = anfang;
    char puffer[kMemoblock];
    while (pos < m.size()) {
        const qint64 n = std::min<qint64>(kMemoblock, m.size() - pos);
        if (!lesenBei(m, pos, puffer, n)) JetFehler(3049, m_name);
        const void* marke = std::memchr(puffer, 0x1A, static_cast<size_t>(n));
        if (marke) {
            inhalt.append(puffer, static_cast<const char*>(marke) - puffer);
            return inhalt;
        }
        inhalt.append(puffer, n);
        pos += n;
        if (inhalt.size() > kMemoGrenze) JetFehler(3049, m_name);
    }
    return inhalt;  // the last memo may end with the file
}

// Takes f.laenge bytes at p. Content that makes no sense for its type becomes Null and the record
// stays readable; only a bad memo pointer raises an error, through memoLesen.
vb::Variant DbaseDatei::wertLesen(const Feld& f, const char* p) const {
    const QByteArray roh(p, f.laenge);
    switch (f.typ) {
    case 'C': {
        QString t = text(roh);
        while (!t.isEmpty() && (t.back() == u' ' || t.back() == QChar(0))) t.chop(1);
        return t.isEmpty() ? vb::Variant::Null() : vb::Variant(t);
    }
    case 'N':
    case 'F': {
        QByteArray z = roh.trimmed();
        if (z.isEmpty()) return vb::Variant::Null();
        // German writers put a decimal comma ("12,34"); one comma and no
        // point is unambiguous, where it would otherwise read as Null and
        // the amount be lost.
        if (z.count(',') == 1 && !z.contains('.')) z.replace(',', '.');
        bool ok = false;
        const double d = z.toDouble(&ok);
        if (!ok) return vb::Variant::Null();  // "*****": the writer's overflow mark
        if (f.typ == 'N' && f.nachkomma == 0 && f.laenge <= 9) {
            // nine digits always fit a Long, an exponent ("9e99") of a damaged file need not
            if (!(d > -2147483649.0 && d < 2147483648.0)) return vb::Variant::Null();
            return vb::Variant::Long(static_cast<int64_t>(d));
        }
        return vb::Variant(d);
    }
    case 'D': {
        const QByteArray z = roh.trimmed();
        // The date is stored as digits, year first: "20240229" splits into 2024, 2 and 29. Blank
        // dates fail the length test and become Null.
        if (z.size() != 8) return vb::Variant::Null();
        bool j = false, m = false, t = false;
        const int jahr = z.left(4).toInt(&j), monat = z.mid(4, 2).toInt(&m), tag = z.mid(6, 2).toInt(&t);
        if (!j || !m || !t || jahr < 100 || monat < 1 || monat > 12 || tag < 1 || tag > 31) return vb::Variant::Null();
        // The range test above lets day 31 through for every month; comparing the day of the
        // composed date catches those the month does not have.
        const double ole = vb::DatumZusammensetzen(jahr, monat, tag);
        if (vb::Day(ole) != tag) return vb::Variant::Null();  // 31 February
        return vb::Variant::Datum(ole);
    }
    case 'L':
        switch (roh[0]) {
        case 'T': case 't': case 'Y': case 'y': case 'J': case 'j': return vb::Variant(true);
        case 'F': case 'f': case 'N': case 'n': return vb::Variant(false);
        // Anything else, such as a blank or a question mark, means not yet filled in.
        default: return vb::Variant::Null();
        }
    case 'M': {
        const QByteArray z = roh.trimmed();
        if (z.isEmpty()) return vb::Variant::Null();
        bool ok = false;
        const qint64 block = z.toLongLong(&ok);
        // Blank and block 0 both stand for a record without a memo.
        if (!ok || block == 0) return vb::Variant::Null();
        return vb::Variant(text(memoLesen(block)));
    }
    default: return vb::Variant::Null();
    }
}

// Forward only. After the last record m_werte keeps the values of the last one delivered.
bool DbaseDatei::Naechste() {
    while (m_naechster < m_anzahl) {
        // With a header of 97 bytes and records of 29, record 2 starts at 97 + 58 = 155.
        const qint64 pos = m_kopf + qint64(m_naechster) * m_satzlaenge;
        // Counted up before the record is looked at, so that the continue for a deleted one moves
        // on.
        ++m_naechster;
        if (!lesenBei(*m_dbf, pos, m_satz.data(), m_satzlaenge)) JetFehler(3049, m_name);
        if (m_satz[0] == '*') continue;  // deleted
        for (size_t i = 0; i < m_aufbau.size(); ++i)
            m_werte[i] = wertLesen(m_aufbau[i], m_satz.constData() + 1 + m_aufbau[i].versatz);
        return true;
    }
    return false;
}

}  // namespace dao::fremd
