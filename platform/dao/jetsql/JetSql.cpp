/*
 * Turns Jet SQL into its translated form through a per-thread cache, and checks conditions and
 * sort lists that come from outside. A translation is looked up by its exact text and reused only
 * while the schema object, default database, attach aliases and the fields of the tables it read
 * are unchanged; otherwise it is made anew and, if allowed, stored. The checks share one frame:
 * cheap tests on the raw text come first, then a scan of the tokens, then a walk of the parsed
 * tree against the given field list. They return a bool and put a German message for the user in
 * the optional output string.
 */
#include "platform/dao/jetsql/JetSql.h"

#include <QHash>
#include <algorithm>
#include <list>
#include <unordered_map>

#include "platform/dao/DaoError.h"
#include "platform/dao/jetsql/JetFunktionen.h"
#include "platform/dao/jetsql/JetParser.h"
#include "platform/dao/jetsql/JetUebersetzer.h"

namespace dao::jet {

// ---------------------------------------------------------------- cache

namespace {

// Lookup goes by the exact text, so two statements that differ only in case or blanks get separate
// entries.
struct QStringHash {
    size_t operator()(const QString& s) const noexcept { return qHash(s); }
};

// Keeps a translation together with what it depended on, so that a later lookup can tell whether
// it still holds.
struct CacheEintrag {
    // Repeats the index key, because eviction starts from the list and needs the text to find the
    // index entry.
    QString text;
    // Compared as an address only; the cache never reads through it.
    const Schemaauskunft* schema = nullptr;
    // Records only whether a callback was given. The callback itself is not compared, the aliases
    // it returns are.
    bool mitAnbinden = false;
    QString standard;
    std::vector<GeleseneTabelle> gelesen;
    Uebersetzung uebersetzung;
};

// Compares position by position, so the same fields in another order count as a changed table.
bool gleicheFelder(const std::vector<FeldInfo>& a, const std::vector<FeldInfo>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].typ != b[i].typ || a[i].groesse != b[i].groesse) return false;
    return true;
}

class Cache {
public:
    static constexpr size_t Groesse = 256;

    // An entry that fails a test is erased at once, since the caller will translate again. The
    // returned pointer refers into the list and lasts only until that entry is replaced, evicted
    // or cleared, so copy the result before using the cache again.
    const Uebersetzung* suchen(const QString& text, const Schemaauskunft& schema, const Zugang& zugang) {
        auto it = m_index.find(text);
        if (it == m_index.end()) return nullptr;
        CacheEintrag& e = *it->second;
        if (e.schema != &schema || e.standard != zugang.standardDatenbank ||
            !gleicheAliase(e, zugang.anbinden ? &zugang.anbinden : nullptr) || !nochGueltig(e, schema)) {
            m_liste.erase(it->second);
            m_index.erase(it);
            return nullptr;
        }
        // Moves the entry to the front as most recently used. Splicing keeps list iterators valid,
        // so the index needs no update.
        m_liste.splice(m_liste.begin(), m_liste, it->second);
        return &e.uebersetzung;
    }

    void ablegen(const QString& text, const Schemaauskunft& schema, const Zugang& zugang,
                 std::vector<GeleseneTabelle> gelesen, const Uebersetzung& u) {
        // List and index must stay one to one. A leftover node with the same text would, when
        // evicted later, erase the index entry of its successor.
        if (auto it = m_index.find(text); it != m_index.end()) {
            m_liste.erase(it->second);
            m_index.erase(it);
        }
        m_liste.push_front({text, &schema, static_cast<bool>(zugang.anbinden), zugang.standardDatenbank,
                            std::move(gelesen), u});
        m_index[text] = m_liste.begin();
        while (m_liste.size() > Groesse) {
            // The index entry goes first, because its key is read from the list node that the next
            // line destroys.
            m_index.erase(m_liste.back().text);
            m_liste.pop_back();
        }
    }

    void leeren() {
        m_index.clear();
        m_liste.clear();
    }

private:
    std::list<CacheEintrag> m_liste;
    std::unordered_map<QString, std::list<CacheEintrag>::iterator, QStringHash> m_index;

    // Calls the callback again for each foreign path recorded with the translation; one differing
    // alias makes the entry unusable.
    static bool gleicheAliase(const CacheEintrag& e, const Anbinden* anbinden) {
        if (e.mitAnbinden != (anbinden != nullptr)) return false;
        for (const auto& f : e.uebersetzung.fremde) {
            QString alias = anbinden ? (*anbinden)(f.pfad) : f.alias;
            if (alias != f.alias) return false;
        }
        return true;
    }

    // Asks the schema again for each table read during translation. A table that was missing then
    // must still be missing: once it exists, the entry is dropped.
    static bool nochGueltig(const CacheEintrag& e, const Schemaauskunft& schema) {
        std::vector<FeldInfo> felder;
        for (const auto& t : e.gelesen) {
            felder.clear();
            bool ok = schema.tabellenFelder(t.datenbank, t.tabelle, felder);
            if (ok != t.gefunden || (ok && !gleicheFelder(felder, t.felder))) return false;
        }
        return true;
    }
};

Cache& cache() {
    // One cache per thread needs no lock, but clearing it affects the calling thread only.
    thread_local Cache c;
    return c;
}

}  // namespace

Uebersetzung Uebersetzen(const QString& jetSql, const Schemaauskunft& schema, const Zugang& zugang) {
    // This flag is not among the values an entry is compared by, so such translations must neither
    // be taken from the cache nor put into it.
    if (zugang.ohneEigeneKollation) return UebersetzenOhneCache(jetSql, schema, nullptr, &zugang);
    Cache& c = cache();
    if (const Uebersetzung* u = c.suchen(jetSql, schema, zugang)) return *u;
    std::vector<GeleseneTabelle> gelesen;
    Uebersetzung u = UebersetzenOhneCache(jetSql, schema, &gelesen, &zugang);
    // A translation marked veraenderlich is never stored and is made afresh on each call.
    if (!u.veraenderlich) c.ablegen(jetSql, schema, zugang, std::move(gelesen), u);
    return u;
}

Uebersetzung Uebersetzen(const QString& jetSql, const Schemaauskunft& schema) { return Uebersetzen(jetSql, schema, Zugang()); }

void UebersetzungsCacheLeeren() { cache().leeren(); }

// ---------------------------------------------------------------- outside conditions

namespace {

constexpr int MaxBedingungLaenge = 8000;

// Finds the delimiter still open at the end of the text, to give a clearer message than the
// tokenizer's error. Other delimiters inside an open one are ignored, so the apostrophe in [it's]
// opens nothing. Returns an empty string when all are closed.
QString nichtAbgeschlossen(const QString& text) {
    QChar offen;
    for (QChar c : text) {
        if (offen.isNull()) {
            if (c == u'\'' || c == u'"' || c == u'[' || c == u'#') offen = c == u'[' ? QChar(u']') : c;
        } else if (c == offen) {
            offen = QChar();  // a doubled quote closes and opens again
        }
    }
    if (offen.isNull()) return {};
    if (offen == u'\'' || offen == u'"') return QStringLiteral("Die Bedingung enthält einen Text, dessen Anführungszeichen nicht geschlossen ist.");
    if (offen == u']') return QStringLiteral("Die Bedingung enthält einen Feldnamen, dessen eckige Klammer nicht geschlossen ist.");
    return QStringLiteral("Die Bedingung enthält ein Datum, dessen #-Zeichen nicht geschlossen ist.");
}

class Pruefer {
public:
    explicit Pruefer(const std::vector<FeldInfo>& felder) : m_felder(felder) {}

    QString meldung;

    bool woerterPruefen(const std::vector<Token>& toks) {
        for (size_t i = 0; i + 1 < toks.size(); ++i) {
            const Token& a = toks[i];
            const Token& b = toks[i + 1];
            // Only directly adjacent symbols count as a comment: "a--1" is refused, while "a - -1"
            // passes because the positions differ by two.
            if (a.art == TokArt::Symbol && b.art == TokArt::Symbol && a.pos + 1 == b.pos &&
                ((a.text == u"-" && b.text == u"-") || (a.text == u"/" && b.text == u"*"))) {
                meldung = QStringLiteral("Die Bedingung darf keinen Kommentar (-- oder /* */) enthalten.");
                return false;
            }
        }
        for (const auto& t : toks) {
            if (t.art == TokArt::Symbol && t.text == u";") {
                meldung = QStringLiteral("Die Bedingung darf nur aus einem Ausdruck bestehen; ein Semikolon und eine weitere Anweisung sind nicht erlaubt.");
                return false;
            }
            // Bracketed names and string values are other token kinds, so [Update] and 'DROP' pass
            // while a bare Update is refused. Whole words are compared, so Selected passes too.
            if (t.art != TokArt::Name) continue;
            static const char16_t* const verboten[] = {
                u"SELECT", u"UNION", u"INSERT", u"UPDATE", u"DELETE", u"DROP", u"CREATE", u"ALTER", u"INTO",
                u"FROM", u"PARAMETERS", u"TRANSFORM", u"PIVOT", u"EXEC", u"EXECUTE", u"PROCEDURE", u"GRANT",
                u"REVOKE", u"ATTACH", u"PRAGMA",
            };
            for (auto w : verboten) {
                if (t.text.compare(QStringView(w), Qt::CaseInsensitive) != 0) continue;
                QString wort = t.text.toUpper();
                if (wort == u"SELECT")
                    meldung = QStringLiteral("Die Bedingung darf keine Abfrage (SELECT) enthalten.");
                else if (wort == u"UNION")
                    meldung = QStringLiteral("Die Bedingung darf keine UNION enthalten.");
                else
                    meldung = QStringLiteral("Die Bedingung darf das Wort '%1' nicht enthalten.").arg(t.text);
                return false;
            }
        }
        return true;
    }

    // Walks the tree depth first and stops at the first refusal, whose message stays in meldung.
    // Nodes holding a query are refused here, so the walk never has to enter sub.
    bool ausdruck(const Ausdruck& e) {
        switch (e.art) {
        case AArt::Zahl: case AArt::Text: case AArt::Datum: case AArt::Null: case AArt::Wahrheit: return true;
        case AArt::Name: return feld(e);
        case AArt::Stern:
            meldung = QStringLiteral("Die Bedingung darf kein '*' für alle Felder enthalten.");
            return false;
        case AArt::Unterabfrage: case AArt::InAbfrage: case AArt::Existiert:
            meldung = QStringLiteral("Die Bedingung darf keine Abfrage (SELECT) enthalten.");
            return false;
        case AArt::Funktion: {
            const FunktionInfo* f = FunktionSuchen(e.text);
            if (!f) {
                meldung = QStringLiteral("Die Funktion '%1' ist in einer Bedingung nicht erlaubt.").arg(e.text);
                return false;
            }
            if (f->aggregat) {
                meldung = QStringLiteral("Die Summenfunktion '%1' ist in einer Bedingung nicht erlaubt.").arg(e.text);
                return false;
            }
            int n = static_cast<int>(e.args.size());
            // Switch takes pairs of condition and value, so three arguments are refused even if
            // within the range.
            if (n < f->minArgs || n > f->maxArgs || (f->fn == Fn::Switch && n % 2)) {
                meldung = QStringLiteral("Die Funktion '%1' hat die falsche Anzahl von Argumenten.").arg(e.text);
                return false;
            }
            break;
        }
        default: break;
        }
        for (const auto& a : e.args)
            if (!ausdruck(*a)) return false;
        return true;
    }

    // Roughly what the translated form fills of SQLite's parser stack (100
    // entries, part of them taken by the query around it) on its deepest
    // path: a call costs most (IIf becomes a CASE), a chain of AND, OR or &
    // nothing per link, since it is written flat.
    static int stapel(const Ausdruck& e, const Ausdruck* oben = nullptr, size_t stelle = 0) {
        // With "a AND b AND c" grouped from the left, the outer AND counts 3, the inner one 0 and
        // the leaf 1, giving 4. Grouped as "a AND (b AND c)", the inner AND is not at position 0
        // and the sum is 7. For & either side may continue the chain.
        const bool kette = oben && oben->art == AArt::Binaer && e.art == AArt::Binaer && oben->op == e.op &&
                           (e.op == u"&" || ((e.op == u"AND" || e.op == u"OR") && stelle == 0));
        int eigen = kette ? 0 : e.art == AArt::Funktion ? 7 : e.args.empty() ? 1 : 3;
        int tiefer = 0;
        for (size_t i = 0; i < e.args.size(); ++i) tiefer = std::max(tiefer, stapel(*e.args[i], &e, i));
        return eigen + tiefer;
    }
    // Nine nested one-argument calls around a field give 9 * 7 + 1 = 64 and pass; ten give 71 and
    // are refused.
    static constexpr int MaxStapel = 70;

private:
    // Held by reference, so the field list must outlive this object.
    const std::vector<FeldInfo>& m_felder;

    // Splits at the first dot: "a.b.c" has the table "a" and the field "b.c".
    static QString tabelleVon(const QString& name) {
        int p = name.indexOf(u'.');
        return p < 0 ? QString() : name.left(p);
    }
    static QString feldVon(const QString& name) {
        int p = name.indexOf(u'.');
        return p < 0 ? name : name.mid(p + 1);
    }

    // Without a qualifier, a match in any table is enough, even if several have that field. With
    // one, entries without a table part are skipped, and tabelleBekannt decides whether the
    // message blames the table or the field. Given only "Kunden.Ort", both Ort and kunden.ORT
    // match.
    bool feld(const Ausdruck& e) {
        if (e.tabelle.isEmpty()) {
            for (const auto& f : m_felder)
                if (feldVon(f.name).compare(e.text, Qt::CaseInsensitive) == 0) return true;
            meldung = QStringLiteral("Das Feld '%1' gibt es in den abgefragten Daten nicht.").arg(e.text);
            return false;
        }
        bool tabelleBekannt = false;
        for (const auto& f : m_felder) {
            QString t = tabelleVon(f.name);
            if (t.isEmpty() || t.compare(e.tabelle, Qt::CaseInsensitive) != 0) continue;
            tabelleBekannt = true;
            if (feldVon(f.name).compare(e.text, Qt::CaseInsensitive) == 0) return true;
        }
        if (!tabelleBekannt)
            meldung = QStringLiteral("Die Tabelle '%1' gehört nicht zu den abgefragten Daten.").arg(e.tabelle);
        else
            meldung = QStringLiteral("Das Feld '%1.%2' gibt es in den abgefragten Daten nicht.").arg(e.tabelle, e.text);
        return false;
    }
};

// The parsen callback gets the Pruefer and must set its meldung before returning false. A DaoError
// thrown by tokenizing or parsing becomes a refusal here. On success meldung is cleared, so no
// older message remains.
template <class Parsen>
bool pruefen(const QString& text, const std::vector<FeldInfo>& felder, QString* meldung, Parsen&& parsen) {
    auto ablehnen = [&](const QString& m) {
        if (meldung) *meldung = m;
        return false;
    };
    if (text.trimmed().isEmpty()) return ablehnen(QStringLiteral("Die Bedingung ist leer."));
    if (text.size() > MaxBedingungLaenge) return ablehnen(QStringLiteral("Die Bedingung ist zu lang."));
    if (text.contains(QChar(0))) return ablehnen(QStringLiteral("Die Bedingung enthält ein unzulässiges Zeichen."));
    QString offen = nichtAbgeschlossen(text);
    if (!offen.isEmpty()) return ablehnen(offen);
    Pruefer p(felder);
    try {
        if (!p.woerterPruefen(Zerlegen(text))) return ablehnen(p.meldung);
        if (!parsen(p)) return ablehnen(p.meldung);
    } catch (const DaoError& e) {
        if (e.Nummer() == 3360) return ablehnen(QStringLiteral("Die Bedingung ist zu tief verschachtelt."));
        return ablehnen(QStringLiteral("Die Bedingung ist fehlerhaft: %1").arg(e.Beschreibung()));
    }
    if (meldung) meldung->clear();
    return true;
}

}  // namespace

bool BedingungPruefen(const QString& bedingung, const std::vector<FeldInfo>& felder, QString* meldung) {
    return pruefen(bedingung, felder, meldung, [&](Pruefer& p) {
        const auto e = AusdruckParsen(bedingung);
        if (!p.ausdruck(*e)) return false;
        // Measured after the tree check, which has already refused queries; stapel follows args
        // only and would not count them.
        if (Pruefer::stapel(*e) > Pruefer::MaxStapel) {
            p.meldung = QStringLiteral("Die Bedingung ist zu tief verschachtelt.");
            return false;
        }
        return true;
    });
}

bool SortierungPruefen(const QString& sortierung, const std::vector<FeldInfo>& felder, QString* meldung) {
    return pruefen(sortierung, felder, meldung, [&](Pruefer& p) {
        for (const auto& s : SortierungParsen(sortierung))
            if (!p.ausdruck(*s.ausdruck)) return false;
        return true;
    });
}

}  // namespace dao::jet
