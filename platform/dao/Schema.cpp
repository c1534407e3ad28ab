/*
 * Implements the objects through which callers inspect and change a table's design: tables, their
 * fields and their indexes. The public classes are thin handles that check for an empty handle and
 * pass the call on to a shared core or to a source object behind a collection. A source reads
 * either the live schema of a database or the lists kept in a definition that has not been created
 * yet. A new definition is filled first, then Tabellendefinitionen::Append creates the table and
 * binds the same cores to the database, after which they work on the real table. Violations are
 * reported as numbered errors through JetFehler, which does not return.
 */
#include <algorithm>

#include "platform/dao/DaoIntern.h"
#include "platform/vb/Textvergleich.h"

namespace dao {

namespace detail {

namespace {

// The fields of an existing table, read live from the schema.
class TabellenFelder : public FelderQuelle {
public:
    // Holds the table by name only. Each call asks the database for the table's current metadata,
    // so a field added through another object shows here too, and the list itself caches nothing.
    TabellenFelder(std::shared_ptr<DatenbankKern> db, QString tabelle) : m_db(std::move(db)), m_tabelle(std::move(tabelle)) {}
    int anzahl() const override { return static_cast<int>(m_db->tabelle(m_tabelle)->felder.size()); }
    Field feld(int i) const override {
        // Fetched once and held, so that the range check and the access below work on the same
        // metadata.
        auto t = m_db->tabelle(m_tabelle);
        if (i < 0 || i >= static_cast<int>(t->felder.size())) JetFehler(3265);
        auto k = std::make_shared<SchemaFeldKern>(t->felder[static_cast<size_t>(i)]);
        // Binding makes later property changes on this Field write to the database. Without it the
        // object would only change its own copy of the metadata.
        k->anbinden(m_db, t->name);
        return Field(k);
    }
    int suchen(const QString& name) const override { return m_db->tabelle(m_tabelle)->feld(name); }
    // Accepts only a detached schema field: one that already belongs to a table, or that is of
    // another kind, raises 3219. Once the column is created the caller's Field is bound, so it
    // carries on as a live field of this table.
    void anfuegen(const Field& f) override {
        auto* k = dynamic_cast<SchemaFeldKern*>(f.kern());
        if (!k || k->angebunden()) JetFehler(3219);
        feldAnfuegen(*m_db, m_tabelle, k->meta());
        k->anbinden(m_db, m_db->tabelle(m_tabelle)->name);
    }
    void loeschen(const QString& name) override { feldLoeschen(*m_db, m_tabelle, name); }

private:
    std::shared_ptr<DatenbankKern> m_db;
    QString m_tabelle;
};

// A list of field objects: the fields of a new table or of an index.
class FeldListe : public FelderQuelle {
public:
    // The list belongs to someone else and is only pointed to. halter must therefore share
    // ownership of the object that contains it, or a Felder that outlives its table or index would
    // hold a dangling pointer.
    FeldListe(std::vector<std::shared_ptr<SchemaFeldKern>>* liste, bool nurLesen, std::shared_ptr<void> halter)
        : m_liste(liste), m_nurLesen(nurLesen), m_halter(std::move(halter)) {}
    int anzahl() const override { return static_cast<int>(m_liste->size()); }
    Field feld(int i) const override {
        if (i < 0 || i >= anzahl()) JetFehler(3265);
        return Field((*m_liste)[static_cast<size_t>(i)]);
    }
    // Names are compared by their text key, not character by character, and the first match wins.
    // The result is a position from 0, or -1 when the name is not found.
    int suchen(const QString& name) const override {
        const QString s = vb::TextSchluessel(name);
        for (size_t i = 0; i < m_liste->size(); ++i)
            if (vb::TextSchluessel((*m_liste)[i]->name()) == s) return static_cast<int>(i);
        return -1;
    }
    // Checks in this order: list writable, field detached, name not empty, name not yet in the
    // list. Nothing is added unless every check passes.
    void anfuegen(const Field& f) override {
        if (m_nurLesen) JetFehler(3219);
        auto* k = dynamic_cast<SchemaFeldKern*>(f.kern());
        if (!k || k->angebunden()) JetFehler(3219);
        if (k->name().isEmpty()) JetFehler(3125, QString());
        if (suchen(k->name()) >= 0) JetFehler(3191, k->name());
        // The core itself is shared, not copied, so a property set on the Field after Append still
        // reaches the table when it is created.
        m_liste->push_back(std::static_pointer_cast<SchemaFeldKern>(f.kernPtr()));
    }
    void loeschen(const QString& name) override {
        if (m_nurLesen) JetFehler(3219);
        int i = suchen(name);
        if (i < 0) JetFehler(3265);
        m_liste->erase(m_liste->begin() + i);
    }

private:
    std::vector<std::shared_ptr<SchemaFeldKern>>* m_liste;
    bool m_nurLesen;
    std::shared_ptr<void> m_halter;  // keeps the owner of the list alive
};

// The indexes of an existing table, the counterpart of TabellenFelder. Index objects handed out
// are snapshots built from the metadata, and their properties cannot be set; changing one means
// deleting the index and appending a new one.
class TabellenIndizes : public IndizesQuelle {
public:
    TabellenIndizes(std::shared_ptr<DatenbankKern> db, QString tabelle) : m_db(std::move(db)), m_tabelle(std::move(tabelle)) {}
    int anzahl() const override { return static_cast<int>(m_db->tabelle(m_tabelle)->indizes.size()); }
    Index index(int i) const override {
        auto t = m_db->tabelle(m_tabelle);
        if (i < 0 || i >= static_cast<int>(t->indizes.size())) JetFehler(3265);
        return Index(indexKernAus(*t, t->indizes[static_cast<size_t>(i)]));
    }
    int suchen(const QString& name) const override { return m_db->tabelle(m_tabelle)->index(name); }
    void anfuegen(const Index& i) override {
        auto* k = i.kern();
        // A core with a database already stands for a created index and cannot be added a second
        // time.
        if (!k || k->db) JetFehler(3219);
        indexAnlegen(*m_db, m_tabelle, NeuerIndex{k->name, k->aktuellerFeldText(), k->eindeutig, k->primaer, k->erforderlich, k->nullenIgnorieren});
        // Set only after the index was created. From here on the setters of the caller's Index
        // raise 3219; had creation failed, the object would still be open to changes.
        k->db = m_db;
        k->tabelle = m_db->tabelle(m_tabelle)->name;
    }
    void loeschen(const QString& name) override { indexLoeschen(*m_db, m_tabelle, name); }

    // Builds the core of an existing index with both forms of its field list, the text and the
    // field objects. The positions in ix.spalten count into t.felder, so t must be the same
    // metadata that ix came from.
    std::shared_ptr<IndexKern> indexKernAus(const TabellenMeta& t, const IndexMeta& ix) const {
        auto k = std::make_shared<IndexKern>();
        k->name = ix.name;
        k->feldText = ix.feldText(t);
        // A primary key counts as unique even when its metadata does not carry the unique flag.
        k->eindeutig = ix.eindeutig || ix.primaer;
        k->primaer = ix.primaer;
        k->erforderlich = ix.erforderlich;
        k->nullenIgnorieren = ix.nullenIgnorieren;
        k->db = m_db;
        k->tabelle = t.name;
        for (size_t j = 0; j < ix.spalten.size(); ++j) {
            // A copy of the table field's metadata that stays unbound, so it reports the
            // properties as they were when the Index was fetched. indexFeld marks it as part of an
            // index, which blocks changes of name, type and size.
            auto f = std::make_shared<SchemaFeldKern>(t.felder[static_cast<size_t>(ix.spalten[j])]);
            f->indexFeld = true;
            f->absteigend = ix.absteigend[j];
            k->felder.push_back(f);
        }
        return k;
    }

private:
    std::shared_ptr<DatenbankKern> m_db;
    QString m_tabelle;
};

// The indexes of a table that does not exist yet. They are kept in the table's core, which this
// source co-owns, so the list stays valid while a caller holds the collection.
class NeueIndizes : public IndizesQuelle {
public:
    explicit NeueIndizes(std::shared_ptr<TableDefKern> t) : m_t(std::move(t)) {}
    int anzahl() const override { return static_cast<int>(m_t->neueIndizes.size()); }
    Index index(int i) const override {
        if (i < 0 || i >= anzahl()) JetFehler(3265);
        return Index(m_t->neueIndizes[static_cast<size_t>(i)]);
    }
    int suchen(const QString& name) const override {
        const QString s = vb::TextSchluessel(name);
        for (size_t i = 0; i < m_t->neueIndizes.size(); ++i)
            if (vb::TextSchluessel(m_t->neueIndizes[i]->name) == s) return static_cast<int>(i);
        return -1;
    }
    // Rejects an index that is already created (3219), a name already in the list (3284) and a
    // second primary key (3283).
    void anfuegen(const Index& i) override {
        auto* k = i.kern();
        if (!k || k->db) JetFehler(3219);
        if (suchen(k->name) >= 0) JetFehler(3284);
        for (const auto& j : m_t->neueIndizes)
            if (j->primaer && k->primaer) JetFehler(3283);
        // Shares the core with the caller's Index, whose setters stay usable until the table is
        // created.
        m_t->neueIndizes.push_back(i.kernPtr());
    }
    void loeschen(const QString& name) override {
        int i = suchen(name);
        if (i < 0) JetFehler(3265);
        m_t->neueIndizes.erase(m_t->neueIndizes.begin() + i);
    }

private:
    std::shared_ptr<TableDefKern> m_t;
};

}  // namespace

// ---- FeldKern defaults ---------------------------------------------------------

void FeldKern::setzeName(const QString&) { JetFehler(3219); }
// The setters here are defaults for kinds of field that do not support the change. A core
// overrides the ones it allows, and the others raise 3219.
void FeldKern::setzeTyp(int) { JetFehler(3219); }
void FeldKern::setzeGroesse(long) { JetFehler(3219); }
void FeldKern::setzeAttribute(long) { JetFehler(3219); }
void FeldKern::setzeLeer(bool) { JetFehler(3219); }
void FeldKern::setzeErforderlich(bool) { JetFehler(3219); }
void FeldKern::setzeStandard(const QString&) { JetFehler(3219); }
// Needs no return statement because JetFehler leaves by an exception. A field that only describes
// a column has no value to give.
Variant FeldKern::wert() const { JetFehler(3219); }
void FeldKern::setzeWert(const Variant&) { JetFehler(3219); }

// A source that does not override these two is read-only.
void FelderQuelle::anfuegen(const Field&) { JetFehler(3219); }
void FelderQuelle::loeschen(const QString&) { JetFehler(3219); }

// ---- SchemaFeldKern --------------------------------------------------------------

const FeldMeta* SchemaFeldKern::live(std::shared_ptr<const TabellenMeta>& halter) const {
    // The pointer returned points into this metadata. The caller's halter keeps it alive, so it
    // must live at least as long as the pointer is used.
    halter = m_db->tabelle(m_tabelle);
    int i = halter->feld(m_meta.name);
    // The column is found by its name at each call, so a field deleted or renamed through another
    // object raises 3265 here.
    if (i < 0) JetFehler(3265);
    return &halter->felder[static_cast<size_t>(i)];
}

// Detached fields and index fields answer from their own copy; a bound field reads the schema
// anew. The result is copied out before t lets go of the metadata.
FeldMeta SchemaFeldKern::meta() const {
    if (!m_db) return m_meta;
    std::shared_ptr<const TabellenMeta> t;
    return *live(t);
}

QString SchemaFeldKern::name() const { return m_meta.name; }

// A bound field renames the column in the database first. The local name changes only after that
// worked, because it is the key by which live() finds the column again.
void SchemaFeldKern::setzeName(const QString& n) {
    if (m_db) feldUmbenennen(*m_db, m_tabelle, m_meta.name, n);
    else if (indexFeld) JetFehler(3219);
    m_meta.name = n;
}

void SchemaFeldKern::setzeTyp(int t) {
    // Type and size can be set only while the field is still being designed, not on a column of a
    // table or on an index field.
    if (m_db || indexFeld) JetFehler(3219);
    m_meta.typ = t;
}

void SchemaFeldKern::setzeGroesse(long g) {
    if (m_db || indexFeld) JetFehler(3219);
    m_meta.groesse = g;
}

void SchemaFeldKern::setzeAttribute(long a) {
    if (m_db) JetFehler(3219);
    // On an index field only the descending bit has a meaning and other bits are dropped. The sort
    // direction is kept in absteigend, not in the attributes.
    if (indexFeld) { absteigend = (a & dbDescending) != 0; return; }
    // Keeps just the two flags a caller may choose, so other bits passed in are ignored without an
    // error.
    m_meta.attribute = a & (dbAutoIncrField | dbVariableField);
}

void SchemaFeldKern::setzeLeer(bool ja) {
    if (m_db) {
        // Starts from the live metadata, not from m_meta, because the whole set of properties is
        // written back. A stale copy would undo what another object changed in the meantime.
        // setzeErforderlich and setzeStandard work the same way.
        FeldMeta f = meta();
        f.leer = ja;
        feldEigenschaftenSchreiben(*m_db, m_tabelle, f);
    }
    m_meta.leer = ja;
}

void SchemaFeldKern::setzeErforderlich(bool ja) {
    if (m_db) {
        FeldMeta f = meta();
        f.erforderlich = ja;
        feldEigenschaftenSchreiben(*m_db, m_tabelle, f);
    }
    m_meta.erforderlich = ja;
}

void SchemaFeldKern::setzeStandard(const QString& s) {
    if (m_db) {
        FeldMeta f = meta();
        f.standard = s;
        feldEigenschaftenSchreiben(*m_db, m_tabelle, f);
    }
    m_meta.standard = s;
}

// The position in the table counted from 0, read live. A detached field reports 0 because it has
// no place in a table yet.
int SchemaFeldKern::ordinal() const {
    if (!m_db) return 0;
    return m_db->tabelle(m_tabelle)->feld(m_meta.name);
}

// Turns a detached field into a live one. It writes nothing itself, so the column must already
// exist under the field's name.
void SchemaFeldKern::anbinden(const std::shared_ptr<DatenbankKern>& db, const QString& tabelle) {
    m_db = db;
    m_tabelle = tabelle;
}

// The text wins when it is set; otherwise it is built from the field objects. Ascending A and
// descending B give "+A;-B". An index with neither yields an empty text.
QString IndexKern::aktuellerFeldText() const {
    if (!feldText.isEmpty() || felder.empty()) return feldText;
    QStringList teile;
    for (const auto& f : felder) teile << (f->absteigend ? u'-' : u'+') + f->name();
    return teile.join(u';');
}

// Looks the table up by name in db, so it may be called only when the definition has a database.
std::shared_ptr<const TabellenMeta> TableDefKern::meta() const { return db->tabelle(name); }

}  // namespace detail

using namespace detail;

// ---- Field -------------------------------------------------------------------------

namespace {
// A default-made Field has no core. This turns its use into error 3420 instead of a null access.
FeldKern& fk(const std::shared_ptr<FeldKern>& k) {
    if (!k) JetFehler(3420);
    return *k;
}
}  // namespace

QString Field::Name() const { return fk(m_k).name(); }
void Field::SetName(const QString& name) { fk(m_k).setzeName(name); }
int Field::Type() const { return fk(m_k).meta().typ; }
void Field::SetType(int typ) { fk(m_k).setzeTyp(typ); }
long Field::Size() const { return daoGroesse(fk(m_k).meta()); }
void Field::SetSize(long groesse) { fk(m_k).setzeGroesse(groesse); }
long Field::Attributes() const {
    auto& k = fk(m_k);
    // For an index field the attributes consist of the sort direction alone, so the result is
    // dbDescending or 0, whatever the table's column has.
    if (auto* s = dynamic_cast<SchemaFeldKern*>(&k); s && s->indexFeld) return s->absteigend ? static_cast<long>(dbDescending) : 0L;
    return daoAttribute(k.meta());
}
void Field::SetAttributes(long attribute) { fk(m_k).setzeAttribute(attribute); }
bool Field::AllowZeroLength() const { return fk(m_k).meta().leer; }
void Field::SetAllowZeroLength(bool ja) { fk(m_k).setzeLeer(ja); }
bool Field::Required() const { return fk(m_k).meta().erforderlich; }
void Field::SetRequired(bool ja) { fk(m_k).setzeErforderlich(ja); }
QString Field::DefaultValue() const { return fk(m_k).meta().standard; }
void Field::SetDefaultValue(const QString& ausdruck) { fk(m_k).setzeStandard(ausdruck); }
// The default is stored as an expression in text form, so a plain value is first turned into one.
void Field::SetDefaultValue(const Variant& wert) { fk(m_k).setzeStandard(standardAusdruck(wert)); }
int Field::OrdinalPosition() const { return fk(m_k).ordinal(); }
QString Field::SourceTable() const { return fk(m_k).quellTabelle(); }
QString Field::SourceField() const { return fk(m_k).quellFeld(); }
Variant Field::Value() const { return fk(m_k).wert(); }
void Field::SetValue(const Variant& wert) { fk(m_k).setzeWert(wert); }

// ---- Felder ------------------------------------------------------------------------

namespace {
FelderQuelle& fq(const std::shared_ptr<FelderQuelle>& q) {
    if (!q) JetFehler(3420);
    return *q;
}
IndizesQuelle& iq(const std::shared_ptr<IndizesQuelle>& q) {
    if (!q) JetFehler(3420);
    return *q;
}
}  // namespace

int Felder::Count() const { return fq(m_q).anzahl(); }
Field Felder::operator()(int ordinal) const { return fq(m_q).feld(ordinal); }
Field Felder::operator()(const QString& name) const {
    // fq has checked the source here, which is why the line after the look-up can use m_q
    // directly.
    int i = fq(m_q).suchen(name);
    if (i < 0) JetFehler(3265);
    return m_q->feld(i);
}
bool Felder::Enthaelt(const QString& name) const { return fq(m_q).suchen(name) >= 0; }
void Felder::Append(const Field& feld) { fq(m_q).anfuegen(feld); }
void Felder::Delete(const QString& name) { fq(m_q).loeschen(name); }

// ---- Index -------------------------------------------------------------------------

namespace {
IndexKern& ik(const std::shared_ptr<IndexKern>& k) {
    if (!k) JetFehler(3420);
    return *k;
}
IndexKern& ikNeu(const std::shared_ptr<IndexKern>& k) {
    auto& i = ik(k);
    if (i.db) JetFehler(3219);  // the properties of an existing index are fixed
    return i;
}
}  // namespace

QString Index::Name() const { return ik(m_k).name; }
void Index::SetName(const QString& name) { ikNeu(m_k).name = name; }
QString Index::FeldText() const { return ik(m_k).aktuellerFeldText(); }
// Replaces the field list as a whole. The old field objects must go, since Fields would otherwise
// return them and ignore the new text.
void Index::SetFields(const QString& feldText) {
    auto& i = ikNeu(m_k);
    i.feldText = feldText;
    i.felder.clear();
}
Felder Index::Fields() const {
    auto& i = ik(m_k);
    // Converts only once and only for an index still being designed. The text "+Name; -Datum;"
    // becomes Name ascending and Datum descending; the empty part after the last semicolon is
    // skipped.
    if (!i.feldText.isEmpty() && i.felder.empty() && !i.db) {
        // Text form: make the field objects so that look-ups work the same way.
        for (QString teil : i.feldText.split(u';')) {
            teil = teil.trimmed();
            if (teil.isEmpty()) continue;
            FeldMeta m;
            bool ab = teil.front() == u'-';
            if (teil.front() == u'+' || teil.front() == u'-') teil = teil.mid(1).trimmed();
            m.name = teil;
            auto f = std::make_shared<SchemaFeldKern>(m);
            f->indexFeld = true;
            f->absteigend = ab;
            i.felder.push_back(f);
        }
        // From now on the objects are the list. If the text stayed, aktuellerFeldText would prefer
        // it and a field appended later would be lost.
        i.feldText.clear();
    }
    // The list is writable only while the index has no database. m_k goes along to keep i.felder
    // alive.
    return Felder(std::make_shared<FeldListe>(&i.felder, i.db != nullptr, m_k));
}
Field Index::CreateField(const QString& name) {
    FeldMeta m;
    m.name = name;
    auto f = std::make_shared<SchemaFeldKern>(m);
    f->indexFeld = true;
    return Field(f);
}
// A primary key is unique and required by definition, so Unique and Required report True for it
// even if only Primary was set.
bool Index::Unique() const { return ik(m_k).eindeutig || ik(m_k).primaer; }
void Index::SetUnique(bool ja) { ikNeu(m_k).eindeutig = ja; }
bool Index::Primary() const { return ik(m_k).primaer; }
void Index::SetPrimary(bool ja) { ikNeu(m_k).primaer = ja; }
bool Index::Required() const { return ik(m_k).primaer || ik(m_k).erforderlich; }
void Index::SetRequired(bool ja) { ikNeu(m_k).erforderlich = ja; }
bool Index::IgnoreNulls() const { return ik(m_k).nullenIgnorieren; }
void Index::SetIgnoreNulls(bool ja) { ikNeu(m_k).nullenIgnorieren = ja; }

int Indizes::Count() const { return iq(m_q).anzahl(); }
Index Indizes::operator()(int i) const { return iq(m_q).index(i); }
Index Indizes::operator()(const QString& name) const {
    int i = iq(m_q).suchen(name);
    if (i < 0) JetFehler(3265);
    return m_q->index(i);
}
bool Indizes::Enthaelt(const QString& name) const { return iq(m_q).suchen(name) >= 0; }
void Indizes::Append(const Index& index) { iq(m_q).anfuegen(index); }
void Indizes::Delete(const QString& name) { iq(m_q).loeschen(name); }

// ---- TableDef ----------------------------------------------------------------------

namespace {
TableDefKern& tk(const std::shared_ptr<TableDefKern>& k) {
    if (!k) JetFehler(3420);
    // Every use of a definition that has a database first checks that the database is still open.
    if (k->db) k->db->pruefeOffen();
    return *k;
}
}  // namespace

QString TableDef::Name() const { return tk(m_k).name; }

void TableDef::SetName(const QString& name) {
    auto& t = tk(m_k);
    // For an existing table the rename happens in the database first. Fields created before the
    // table was appended hold its name themselves and have to be bound to the new one, or they
    // would look for the old table.
    if (t.angehaengt) {
        tabelleUmbenennen(*t.db, t.name, name);
        for (auto& f : t.neueFelder) f->anbinden(t.db, name);
    }
    t.name = name;
}

long TableDef::Attributes() const {
    const QString& n = tk(m_k).name;
    // Recognised by the name alone and in any case, so "msysobjects" counts as a system table as
    // well.
    return n.startsWith(QLatin1String("MSys"), Qt::CaseInsensitive) ? dbSystemObject : 0;
}

Felder TableDef::Fields() const {
    // An attached table gets the live source; a new one gets the list in its own core, with m_k
    // keeping that core alive.
    auto& t = tk(m_k);
    if (t.angehaengt) return Felder(std::make_shared<TabellenFelder>(t.db, t.name));
    return Felder(std::make_shared<FeldListe>(&t.neueFelder, false, m_k));
}

Indizes TableDef::Indexes() const {
    auto& t = tk(m_k);
    if (t.angehaengt) return Indizes(std::make_shared<TabellenIndizes>(t.db, t.name));
    return Indizes(std::make_shared<NeueIndizes>(m_k));
}

Field TableDef::CreateField(const QString& name, int typ, long groesse) {
    // Called only for its checks. The new field is not part of the table until it is passed to
    // Fields().Append.
    tk(m_k);
    FeldMeta m;
    m.name = name;
    m.typ = typ;
    m.groesse = groesse;
    return Field(std::make_shared<SchemaFeldKern>(m));
}

Index TableDef::CreateIndex(const QString& name) {
    tk(m_k);
    auto k = std::make_shared<IndexKern>();
    k->name = name;
    return Index(k);
}

long TableDef::RecordCount() const {
    auto& t = tk(m_k);
    // A table not created yet has no rows and nothing to query. For an existing one the rows are
    // counted at each call.
    if (!t.angehaengt) return 0;
    auto meta = t.meta();
    Stmt s = t.db->v->vorbereiten("SELECT count(*) FROM " + meta->sqlName);
    // Resets the statement on leaving. It is declared after s, so it runs before the statement
    // itself is released.
    Zuruecksetzer z{s.get()};
    return schritt(t.db->v->db, s.get()) ? static_cast<long>(sqlite3_column_int64(s.get(), 0)) : 0;
}

Variant TableDef::LastUpdated() const {
    auto& t = tk(m_k);
    if (!t.angehaengt || !t.db) return Variant::Null();
    return letzteEntwurfsaenderung(*t.db, t.meta()->name);
}

bool TableDef::Updatable() const {
    auto& t = tk(m_k);
    return !t.db || !t.db->nurLesen;
}

// ---- Tabellendefinitionen --------------------------------------------------------

int Tabellendefinitionen::Count() const {
    m_db->pruefeOffen();
    return static_cast<int>(m_db->schema().tabellen().size());
}

TableDef Tabellendefinitionen::operator()(int i) const {
    m_db->pruefeOffen();
    const auto& namen = m_db->schema().tabellen();
    if (i < 0 || i >= static_cast<int>(namen.size())) JetFehler(3265);
    auto t = std::make_shared<TableDefKern>();
    t->name = namen[static_cast<size_t>(i)];
    t->db = m_db;
    t->angehaengt = true;
    return TableDef(t);
}

TableDef Tabellendefinitionen::operator()(const QString& name) const {
    m_db->pruefeOffen();
    // The look-up returns the name as the schema spells it, and an empty result means there is no
    // such table. The definition keeps that spelling, not the caller's.
    const QString kanonisch = m_db->schema().tabellenName(name);
    if (kanonisch.isEmpty()) JetFehler(3265);
    auto t = std::make_shared<TableDefKern>();
    t->name = kanonisch;
    t->db = m_db;
    t->angehaengt = true;
    return TableDef(t);
}

bool Tabellendefinitionen::Enthaelt(const QString& name) const {
    m_db->pruefeOffen();
    return !m_db->schema().tabellenName(name).isEmpty();
}

void Tabellendefinitionen::Append(const TableDef& tabelle) {
    m_db->pruefeOffen();
    auto* t = tabelle.kern();
    if (!t || t->angehaengt) JetFehler(3367);
    // Collects copies of all fields and indexes first, so that table, fields and indexes are
    // created in one call. The definition is not touched until that call has succeeded.
    std::vector<FeldMeta> felder;
    for (const auto& f : t->neueFelder) felder.push_back(f->meta());
    std::vector<NeuerIndex> indizes;
    for (const auto& i : t->neueIndizes) indizes.push_back(NeuerIndex{i->name, i->aktuellerFeldText(), i->eindeutig, i->primaer, i->erforderlich, i->nullenIgnorieren});
    tabelleAnlegen(*m_db, t->name, felder, indizes);
    // Only now does the definition become live. If tabelleAnlegen raised an error, it stays
    // detached and can be corrected and appended again.
    t->db = m_db;
    t->angehaengt = true;
    // Read back so that the definition, its fields and its indexes all carry the name as the
    // schema holds it.
    t->name = m_db->schema().tabellenName(t->name);
    for (auto& f : t->neueFelder) f->anbinden(m_db, t->name);
    for (auto& i : t->neueIndizes) {
        i->db = m_db;
        i->tabelle = t->name;
    }
}

void Tabellendefinitionen::Delete(const QString& name) { tabelleLoeschen(*m_db, name); }

}  // namespace dao
