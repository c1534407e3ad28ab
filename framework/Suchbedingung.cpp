/*
 * Builds conditions in Jet SQL from field names and the text a user typed. Names are bracketed and
 * values turned into literals of the field's type; input that does not fit gives nullopt or an
 * error row instead of a broken condition. The finished pieces are joined with brackets around
 * each side, so their order of evaluation stays fixed. The functions share no state, and an empty
 * condition means no restriction.
 */
#include "framework/Suchbedingung.h"

#include <charconv>

#include "platform/dao/jetsql/JetSql.h"
#include "platform/vb/Konvertierung.h"
#include "platform/vb/Format.h"

namespace {

// Doubles each quote so that it stays inside the literal: O'Neil becomes 'O''Neil'.
QString textLiteral(const QString& wert) {
    QString s = wert;
    s.replace(u'\'', QStringLiteral("''"));
    return u'\'' + s + u'\'';
}

// std::to_chars ignores the locale and writes a decimal point, as SQL needs: an entry read as one
// and a half becomes 1.5 even where the user types a comma. It uses the fewest digits that still
// give back the same double.
QString zahlText(double d) {
    char puffer[64];
    const auto r = std::to_chars(puffer, puffer + sizeof puffer, d);
    return QString::fromLatin1(puffer, int(r.ptr - puffer));
}

// Tabelle.[Feld] or [Feld]; nothing for a name a bracket cannot hold.
std::optional<QString> geklammert(const QString& name) {
    if (name.isEmpty() || name.contains(u'[') || name.contains(u']')) return std::nullopt;
    // Only the first dot separates the table from the field; later ones belong to the field name,
    // so "A.B.C" gives A.[B.C].
    const qsizetype punkt = name.indexOf(u'.');
    if (punkt >= 0) return name.left(punkt + 1) + u'[' + name.mid(punkt + 1) + u']';
    return u'[' + name + u']';
}

}  // namespace

// Returns nullopt for an empty or unreadable value of the boolean, number, currency and date
// types. The other types are taken as text and accept anything, even an empty value.
std::optional<QString> SuchLiteral(const QString& wert, int typ) {
    const QString t = wert.trimmed();
    switch (typ) {
    case dao::dbBoolean: {
        if (t.isEmpty()) return std::nullopt;
        const std::optional<bool> b = vb::alsBool(vb::Variant(t));
        if (!b) {
            // Ja/Nein as the user reads the check box
            if (t.compare(QStringLiteral("Ja"), Qt::CaseInsensitive) == 0) return QStringLiteral("True");
            if (t.compare(QStringLiteral("Nein"), Qt::CaseInsensitive) == 0) return QStringLiteral("False");
            return std::nullopt;
        }
        return *b ? QStringLiteral("True") : QStringLiteral("False");
    }
    case dao::dbByte:
    case dao::dbInteger:
    case dao::dbLong:
    case dao::dbSingle:
    case dao::dbDouble: {
        double d = 0;
        if (t.isEmpty() || !vb::TextAlsZahl(t, d)) return std::nullopt;
        return zahlText(d);
    }
    case dao::dbCurrency: {
        vb::Currency c;
        if (t.isEmpty() || !vb::TextAlsCurrency(t, c)) return std::nullopt;
        return c.toInvariantString();
    }
    case dao::dbDate: {
        double tage = 0;
        if (t.isEmpty() || !vb::TextAlsDatum(t, tage)) return std::nullopt;
        // Jet reads a date between # signs month first, whatever the locale: 3 April 2024 becomes
        // #04-03-2024#. The format has no time part, so a time in the input is dropped.
        return u'#' + vb::Format(vb::Variant::Datum(tage), QStringLiteral("mm-dd-yyyy")) + u'#';
    }
    default:
        // Uses wert and not the trimmed copy, because blanks can matter in a text.
        return textLiteral(wert);
    }
}

std::optional<QString> SuchRelation(const Suchfeld& feld, const QString& relation, const QString& wert) {
    static const QStringList relationen = {QStringLiteral("="), QStringLiteral(">="), QStringLiteral(">"),
                                           QStringLiteral("<"), QStringLiteral("<="), QStringLiteral("<>"),
                                           QStringLiteral("Like")};
    // Only the listed operators, in exactly this spelling, get into the SQL.
    const qsizetype r = relationen.indexOf(relation);
    const std::optional<QString> name = geklammert(feld.name);
    if (r < 0 || !name) return std::nullopt;
    // Like compares with a pattern, so its value stays text even for a number field; "12*" could
    // not be read as a number.
    const std::optional<QString> literal =
        relationen[r] == QLatin1String("Like") ? std::optional<QString>(textLiteral(wert)) : SuchLiteral(wert, feld.typ);
    if (!literal) return std::nullopt;
    return *name + u' ' + relationen[r] + u' ' + *literal;
}

// Wraps what exists before adding to it, so relations apply from left to right: A, then "Oder" B,
// then C with another link gives ((A) OR (B)) AND (C). The first relation is returned as it is,
// and its link is not used.
QString RelationAnfuegen(const QString& bisher, const QString& verknuepfung, const QString& relation) {
    if (bisher.trimmed().isEmpty()) return relation;
    const QString links = u'(' + bisher + u')';
    if (verknuepfung == QLatin1String("Oder")) return links + QStringLiteral(" OR (") + relation + u')';
    if (verknuepfung == QLatin1String("Nicht")) return links + QStringLiteral(" AND (NOT ") + relation + u')';
    return links + QStringLiteral(" AND (") + relation + u')';
}

QString VolltextBedingung(const QStringList& felder, const QString& text) {
    if (text.isEmpty() || felder.isEmpty()) return {};
    QStringList namen;
    // Names that cannot be bracketed are left out; if none remains, there is no condition.
    for (const QString& f : felder) {
        const std::optional<QString> n = geklammert(f);
        if (n) namen << *n;
    }
    if (namen.isEmpty()) return {};
    QString muster = text;
    muster.replace(u'\'', QStringLiteral("''"));
    // Several fields are searched as one joined text: Name and Ort with "Aa" give ([Name] & [Ort])
    // LIKE '*Aa*'. In Jet, & treats Null as empty text, so one empty field does not spoil the
    // match.
    const QString links = namen.size() == 1 ? namen.front() : u'(' + namen.join(QStringLiteral(" & ")) + u')';
    return links + QStringLiteral(" LIKE '*") + muster + QStringLiteral("*' ");
}

VonBisErgebnis VonBisBedingung(const std::vector<VonBisZeile>& zeilen) {
    VonBisErgebnis e;
    QStringList terme;
    for (int i = 0; i < int(zeilen.size()); ++i) {
        const VonBisZeile& z = zeilen[size_t(i)];
        // The raw input of every row is kept, faulty or not, in the form VonBisZerlegen reads:
        // "10;20@;5@" for 10 to 20 and up to 5.
        e.suchwert += z.von + u';' + z.bis + u'@';
        const std::pair<const QString*, const char*> seiten[] = {{&z.von, " >= "}, {&z.bis, " <= "}};
        for (const auto& [text, op] : seiten) {
            // An empty side leaves the range open at that end.
            if (text->trimmed().isEmpty()) continue;
            const std::optional<QString> name = geklammert(z.feld.name);
            const std::optional<QString> literal = SuchLiteral(*text, z.feld.typ);
            if (!name || !literal) {
                // Remembers the first faulty row only; the loop goes on so that suchwert covers
                // all rows.
                if (e.fehlerzeile < 0) e.fehlerzeile = i;
                continue;
            }
            terme << *name + QLatin1String(op) + *literal;
        }
    }
    // One faulty row leaves the whole condition empty, so callers must look at fehlerzeile before
    // taking that as "no restriction".
    if (e.fehlerzeile < 0) e.bedingung = terme.join(QStringLiteral(" AND "));
    return e;
}

// Always returns zeilen pairs, or none for a negative number. "10;20@;5@" with 3 rows gives (10,
// 20), (empty, 5) and an empty pair; surplus parts are ignored, and a part without ";" counts as
// the lower value.
std::vector<std::pair<QString, QString>> VonBisZerlegen(const QString& suchwert, int zeilen) {
    std::vector<std::pair<QString, QString>> werte(size_t(std::max(zeilen, 0)));
    const QStringList teile = suchwert.split(u'@');
    for (int i = 0; i < zeilen && i < teile.size(); ++i) {
        const QString teil = teile[i].trimmed();
        const qsizetype semi = teil.indexOf(u';');
        if (semi < 0) werte[size_t(i)] = {teil, {}};
        else werte[size_t(i)] = {teil.left(semi), teil.mid(semi + 1)};
    }
    return werte;
}

// An empty condition is valid. An exception from the check counts as invalid and does not reach
// the caller.
bool SuchbedingungPruefen(const QString& bedingung, const std::vector<Suchfeld>& felder) {
    if (bedingung.trimmed().isEmpty()) return true;
    std::vector<dao::FeldInfo> info;
    info.reserve(felder.size());
    for (const Suchfeld& f : felder) info.push_back({f.name, f.typ, 0});
    try {
        return dao::jet::BedingungPruefen(bedingung, info);
    } catch (...) {
        return false;
    }
}

QString BedingungenVerbinden(const QString& suche, const QString& filter) {
    const bool s = !suche.trimmed().isEmpty();
    const bool f = !filter.trimmed().isEmpty();
    // Without the brackets, AND would bind tighter than an OR inside either part: "a OR b" with
    // filter "c" must become (a OR b) AND (c).
    if (s && f) return u'(' + suche + QStringLiteral(") AND (") + filter + u')';
    return s ? suche : f ? filter : QString();
}
