/*
 * Carries the public Recordset calls to a shared RecordsetKern and supplies the parts of it that
 * deal with row locks, the edit buffer, field lookup and write transactions. Forwarded calls pass
 * through k(), which raises 3420 once the recordset or its database is closed. An edit collects
 * converted values in m_puffer with a mark per field in m_geaendert; pufferPruefen tests them,
 * while Zeilenabgleich can tell whether the stored row has changed since it was remembered.
 * Schreibeinheit brackets the writing and rolls back unless fertig was reached.
 */
#include <cstring>

#include "platform/dao/DaoIntern.h"
#include "platform/dao/EndeZuerst.h"
#include "platform/dao/SqlLauf.h"
#include "platform/vb/Textvergleich.h"

namespace dao {

namespace detail {

namespace {

// Shares ownership of the kern, so a Fields collection stays usable after the Recordset it came
// from is gone.
class RecordsetFelder : public FelderQuelle {
public:
    explicit RecordsetFelder(std::shared_ptr<RecordsetKern> rs) : m_rs(std::move(rs)) {}
    int anzahl() const override { return static_cast<int>(m_rs->feldMeta().size()); }
    Field feld(int i) const override { return m_rs->feld(i); }
    int suchen(const QString& name) const override { return m_rs->feldSuchen(name); }

private:
    std::shared_ptr<RecordsetKern> m_rs;
};

}  // namespace

// The bookmark is the rowid's eight bytes in the machine's own byte order, so it is a value to
// hand back, not one to sort by or store for another platform.
Lesezeichen lesezeichenAusRowid(int64_t rowid) {
    Lesezeichen lz(sizeof rowid, Qt::Uninitialized);
    std::memcpy(lz.data(), &rowid, sizeof rowid);
    return lz;
}

// Anything that is not exactly eight bytes long, an empty bookmark included, gives false and
// leaves rowid untouched.
bool rowidAusLesezeichen(const Lesezeichen& lz, int64_t& rowid) {
    if (lz.size() != sizeof rowid) return false;
    std::memcpy(&rowid, lz.constData(), sizeof rowid);
    return true;
}

// Storage classes must match first: an integer 1 and a float 1.0 count as different, two nulls as
// equal.
bool zellenGleich(const Zelle& a, const char* da, const Zelle& b, const char* db) {
    if (a.art != b.art) return false;
    switch (a.art) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: return a.i == b.i;
    // The byte comparison lets a NaN equal itself, the numeric one lets 0.0 equal -0.0; either is
    // enough.
    case SQLITE_FLOAT: return std::memcmp(&a.d, &b.d, sizeof a.d) == 0 || a.d == b.d;
    default: return a.len == b.len && (a.len == 0 || std::memcmp(da, db, a.len) == 0);
    }
}

// Takes the row from a batch already read, which saves the query that lesen needs for the same
// purpose.
void Zeilenabgleich::merken(const Stapel& s, int zeile) {
    m_stand.leeren();
    m_stand.breite = s.breite;
    m_stand.zeileUebernehmen(s, zeile);
    m_gemerkt = true;
}

// Remembers the row as it is in the database now; raises 3167 if the rowid yields no row.
void Zeilenabgleich::lesen(sqlite3* h, sqlite3_stmt* lesen, int64_t rowid, int breite) {
    m_stand.leeren();
    m_stand.breite = breite;
    Zuruecksetzer z{lesen};
    sqlite3_bind_int64(lesen, 1, rowid);
    if (!schritt(h, lesen)) JetFehler(3167);
    m_stand.anhaengen(lesen);
    m_gemerkt = true;
}

// Reads the remembered rowid again and compares cell by cell. A vanished row raises 3167, the
// first differing cell 3197; with nothing remembered there is nothing to check and it returns at
// once.
void Zeilenabgleich::pruefen(sqlite3* h, sqlite3_stmt* lesen) const {
    if (!m_gemerkt) return;
    Zuruecksetzer z{lesen};
    sqlite3_bind_int64(lesen, 1, m_stand.rowids[0]);
    if (!schritt(h, lesen)) JetFehler(3167);
    Stapel jetzt;
    jetzt.breite = m_stand.breite;
    jetzt.anhaengen(lesen);
    for (int c = 0; c < m_stand.breite; ++c) {
        const Zelle& a = m_stand.zelle(0, c);
        const Zelle& b = jetzt.zelle(0, c);
        if (!zellenGleich(a, m_stand.daten(a), b, jetzt.daten(b))) JetFehler(3197);
    }
}

// Inside a transaction already running, m_offen stays false, so fertig and the destructor do
// nothing and the outer transaction decides. Otherwise m_offen is set only after the begin has
// gone through.
Schreibeinheit::Schreibeinheit(Verbindung& v) : m_v(v) {
    if (v.tiefe > 0) return;
    v.schreibeinheitVorbereiten();
    Zuruecksetzer z{v.beginnSofort.get()};
    schritt(v.db, v.beginnSofort.get());
    m_offen = true;
}

Schreibeinheit::~Schreibeinheit() {
    if (!m_offen) return;
    // SQLite rolls back by itself on some errors and is then in autocommit mode again, where
    // another rollback would fail. The generation goes up in both cases.
    if (!sqlite3_get_autocommit(m_v.db)) {
        sqlite3_step(m_v.zuruecknehmen.get());
        sqlite3_reset(m_v.zuruecknehmen.get());
    }
    ++m_v.generation;
}

// m_offen is cleared last: if the commit raises an error, the destructor still finds the unit open
// and rolls back.
void Schreibeinheit::fertig() {
    if (!m_offen) return;
    Zuruecksetzer z{m_v.festschreiben.get()};
    schritt(m_v.db, m_v.festschreiben.get());
    m_offen = false;
}

// Fields handed out may outlive the recordset and hold only a raw pointer to it. Clearing that
// pointer makes their later calls raise 3420 instead of reaching freed memory.
RecordsetKern::~RecordsetKern() {
    for (auto& f : m_feldKerne)
        if (f) f->rs = nullptr;
}

// The previous lock and remembered row are dropped before anything else, even when no new lock
// follows, so m_sperre never covers more than the row being edited.
void RecordsetKern::bearbeitungSperren(const QString& tabelle, int64_t rowid) {
    m_abgleich.vergessen();
    m_sperre.Freigeben();
    if (m_sperrModus != dbPessimistic || !m_db || !m_db->anmeldung) return;
    if (m_db->v) m_db->v->sperrenHalten(m_db->anmeldung);
    m_sperre = m_db->anmeldung->SatzSperren(tabelle, rowid);
}

// The optimistic counterpart of bearbeitungSperren: the lock is returned rather than kept in
// m_sperre, so the caller must hold it for as long as the save takes. In other modes the result is
// an empty lock.
mehrplatz::Satzsperre RecordsetKern::speichernSperren(const QString& tabelle, int64_t rowid) {
    if (m_sperrModus != dbOptimistic || !m_db || !m_db->anmeldung) return {};
    if (m_db->v) m_db->v->sperrenHalten(m_db->anmeldung);
    return m_db->anmeldung->SatzSperren(tabelle, rowid, mehrplatz::Sperrzweck::Speichern);
}

void RecordsetKern::sperreFreigeben() {
    m_sperre.Freigeben();
    m_abgleich.vergessen();
}

void RecordsetKern::schliessen() {
    sperreFreigeben();
    m_offen = false;
    m_editModus = dbEditNone;
    m_puffer.clear();
    m_geaendert.clear();
}

bool RecordsetKern::kernOffen() const { return m_db && m_db->offen; }

void RecordsetKern::pruefeOffen() const {
    if (!m_offen || !m_db || !m_db->offen) JetFehler(3420);
}

// Steps row by row and stops at the first end reached. On row 2 of 4, move(5) goes to 3, to 4,
// then past the end and returns with two steps left over; move(0) does nothing.
void RecordsetKern::move(long zeilen) {
    for (; zeilen > 0; --zeilen) {
        moveNext();
        if (eof()) return;
    }
    for (; zeilen < 0; ++zeilen) {
        movePrevious();
        if (bof()) return;
    }
}

void RecordsetKern::cancelUpdate() {
    pruefeOffen();
    if (m_editModus == dbEditNone) JetFehler(3020);
    sperreFreigeben();
    m_editModus = dbEditNone;
    m_puffer.clear();
    m_geaendert.clear();
}

// Checks and conversion come before the buffer is touched, so a refused value leaves the old one
// and its mark in place. The length is measured on the converted text: with groesse 10, eleven
// characters raise 3163; groesse 0 sets no limit.
void RecordsetKern::setzeWert(int i, const Variant& w) {
    pruefeOffen();
    if (m_editModus == dbEditNone) JetFehler(3020);
    const FeldMeta& f = m_felder[static_cast<size_t>(i)];
    if (f.zaehler()) JetFehler(3164);
    Variant v = umwandeln(w, f.typ);
    if (f.typ == dbText && f.groesse > 0 && v.istText() && v.textWert().size() > f.groesse) JetFehler(3163);
    m_puffer[static_cast<size_t>(i)] = std::move(v);
    m_geaendert[static_cast<size_t>(i)] = 1;
}

void RecordsetKern::pufferPruefen(const std::vector<char>& primaer) const {
    for (size_t i = 0; i < m_felder.size(); ++i) {
        // An edit tests only the fields it has set, so an old row with an invalid value elsewhere
        // can still be saved. A new row has every field tested.
        if (m_editModus == dbEditInProgress && !m_geaendert[i]) continue;
        const FeldMeta& f = m_felder[i];
        const Variant& v = m_puffer[i];
        if (v.istNull()) {
            if (f.erforderlich) JetFehler(3314, f.name);
            // primaer may be shorter than the field list; fields beyond its end count as outside
            // the key. A counter may still be null here.
            if (!f.zaehler() && i < primaer.size() && primaer[i]) JetFehler(3058);
        } else if ((f.typ == dbText || f.typ == dbMemo) && !f.leer && v.istText() && v.textWert().isEmpty()) {
            JetFehler(3315, f.name);
        }
    }
}

// Builds both name indexes anew and empties the field slots, which feld fills on first use.
void RecordsetKern::felderSetzen(std::vector<FeldMeta> felder, QString quelle) {
    m_felder = std::move(felder);
    m_quelle = std::move(quelle);
    m_nachName.clear();
    m_nachSchluessel.clear();
    for (size_t i = 0; i < m_felder.size(); ++i) {
        m_nachName.insert(m_felder[i].name, static_cast<int>(i));
        m_nachSchluessel.insert(vb::TextSchluessel(m_felder[i].name), static_cast<int>(i));
    }
    m_feldKerne.assign(m_felder.size(), nullptr);
}

// The exact spelling is tried first, which avoids computing a comparison key; -1 means no such
// field.
int RecordsetKern::feldSuchen(const QString& name) const {
    auto it = m_nachName.constFind(name);
    if (it != m_nachName.constEnd()) return it.value();
    return m_nachSchluessel.value(vb::TextSchluessel(name), -1);
}

// Repeated calls for one ordinal share the same kern.
Field RecordsetKern::feld(int i) {
    if (i < 0 || i >= static_cast<int>(m_felder.size())) JetFehler(3265);
    auto& k = m_feldKerne[static_cast<size_t>(i)];
    if (!k) k = std::make_shared<RecordsetFeldKern>(this, i);
    return Field(k);
}

FeldMeta RecordsetFeldKern::meta() const {
    if (!rs) JetFehler(3420);
    return rs->feldMeta()[static_cast<size_t>(i)];
}

QString RecordsetFeldKern::quellTabelle() const {
    if (!rs) JetFehler(3420);
    return rs->quellTabelleVon(i);
}

QString RecordsetFeldKern::quellFeld() const {
    if (!rs) JetFehler(3420);
    return rs->quellFeldVon(i);
}

Variant RecordsetFeldKern::wert() const {
    if (!rs) JetFehler(3420);
    return rs->wert(i);
}

void RecordsetFeldKern::setzeWert(const Variant& w) {
    if (!rs) JetFehler(3420);
    rs->setzeWert(i, w);
}

}  // namespace detail

using namespace detail;

namespace {
// A recordset made from another one closes with its database too.
void registrieren(const std::shared_ptr<RecordsetKern>& rs) {
    if (rs && rs->datenbank()) rs->datenbank()->recordsetMerken(rs);
}
}  // namespace

// ---- Recordset ---------------------------------------------------------------------

RecordsetKern& Recordset::k() const {
    // The reference is valid only while m_k lives; callers here use it within one call.
    if (!m_k) JetFehler(3420);
    m_k->pruefeOffen();
    return *m_k;
}

int Recordset::Type() const { return k().typ(); }
QString Recordset::Name() const { return k().name(); }
bool Recordset::Updatable() const { return k().aktualisierbar(); }
// Bypasses k() so that closing an empty or already closed recordset is harmless; istOffen does
// likewise to answer false instead of raising an error.
void Recordset::Close() {
    if (m_k && m_k->offen()) m_k->schliessen();
}
bool Recordset::istOffen() const { return m_k && m_k->offen() && m_k->kernOffen(); }
QString Recordset::Index() const { return k().index(); }
void Recordset::Index(const QString& name) { k().setzeIndex(name); }
void Recordset::Seek(const QString& vergleich, const std::vector<Variant>& schluessel) { k().seek(vergleich, schluessel); }
bool Recordset::NoMatch() const { return k().noMatch(); }
void Recordset::MoveFirst() { k().moveFirst(); }
void Recordset::MoveLast() { k().moveLast(); }
void Recordset::MoveNext() { k().moveNext(); }
void Recordset::MovePrevious() { k().movePrevious(); }
void Recordset::Move(long zeilen) { k().move(zeilen); }
bool Recordset::Bof() const { return k().bof(); }
bool Recordset::Eof() const { return k().eof(); }
long Recordset::RecordCount() const { return k().recordCount(); }
void Recordset::AddNew() { k().addNew(); }
void Recordset::Edit() { k().edit(); }
void Recordset::Update() { k().update(); }
void Recordset::CancelUpdate() { k().cancelUpdate(); }
void Recordset::Delete() { k().loeschen(); }
int Recordset::EditMode() const { return k().editModus(); }
Lesezeichen Recordset::LastModified() const { return k().zuletztGeaendert(); }
Lesezeichen Recordset::Bookmark() const { return k().bookmark(); }
void Recordset::SetBookmark(const Lesezeichen& lz) { k().setzeBookmark(lz); }
bool Recordset::Bookmarkable() const { return k().bookmarkable(); }
long Recordset::AbsolutePosition() const { return k().absolutePosition(); }
void Recordset::SetAbsolutePosition(long position) { k().setzeAbsolutePosition(position); }
double Recordset::PercentPosition() const { return k().percentPosition(); }
void Recordset::SetPercentPosition(double prozent) { k().setzePercentPosition(prozent); }
void Recordset::FindFirst(const QString& kriterien) { k().finden(Suche::Erste, kriterien); }
void Recordset::FindLast(const QString& kriterien) { k().finden(Suche::Letzte, kriterien); }
void Recordset::FindNext(const QString& kriterien) { k().finden(Suche::Naechste, kriterien); }
void Recordset::FindPrevious(const QString& kriterien) { k().finden(Suche::Vorige, kriterien); }

Recordset Recordset::Clone() const {
    auto& r = k();
    auto klon = r.klonen();
    registrieren(klon);
    return Recordset(klon);
}

void Recordset::Requery() { k().requery(); }
void Recordset::Umordnen(long von, const std::vector<Lesezeichen>& reihenfolge) { k().umordnen(von, reihenfolge); }
QString Recordset::Filter() const { return k().filter; }
void Recordset::SetFilter(const QString& bedingung) { k().filter = bedingung; }
QString Recordset::Sort() const { return k().sortierung; }
void Recordset::SetSort(const QString& sortierung) { k().sortierung = sortierung; }

Recordset Recordset::OpenRecordset(int typ, long optionen) const {
    auto neu = k().oeffnen(typ, optionen);
    registrieren(neu);
    return Recordset(neu);
}

bool Recordset::LockEdits() const { return k().sperrModus() == dbPessimistic; }
void Recordset::SetLockEdits(bool pessimistisch) {
    auto& r = k();
    // The mode decides whether the row is locked at the start of the edit or at the save, so it
    // must not change between the two.
    if (r.editModus() != dbEditNone) JetFehler(3219);
    r.setzeSperrModus(pessimistisch ? dbPessimistic : dbOptimistic);
}

Felder Recordset::Fields() const {
    // Called only for its check that the recordset is open.
    k();
    return Felder(std::make_shared<RecordsetFelder>(m_k));
}

Field Recordset::Fields(const QString& name) const {
    auto& r = k();
    int i = r.feldSuchen(name);
    if (i < 0) JetFehler(3265);
    return r.feld(i);
}

Field Recordset::Fields(int ordinal) const { return k().feld(ordinal); }

void EndeZuerstLesen(Recordset& rs, bool an) {
    if (rs.kern()) rs.kern()->endeZuerstSetzen(an);
}

// False means that taking the lock raised 3260; any other error goes on to the caller. Without an
// anmeldung there is nobody to lock against and the answer is true.
bool ZeileSperren(const Database& db, const QString& tabelle, int64_t rowid) {
    detail::DatenbankKern* d = db.kern();
    if (!d) JetFehler(3420);
    d->pruefeOffen();
    if (!d->anmeldung) return true;
    if (d->v) d->v->sperrenHalten(d->anmeldung);
    try {
        // Released here; held on by the transaction's hold.
        d->anmeldung->SatzSperren(tabelle, rowid).Freigeben();
    } catch (const vb::Fehler& e) {
        if (e.Nummer() == 3260) return false;
        throw;
    }
    return true;
}

// Reads the current row in field order, so the index in the result equals the field's ordinal.
std::vector<Variant> Recordset::Werte() const {
    auto& r = k();
    const size_t n = r.feldMeta().size();
    std::vector<Variant> werte;
    werte.reserve(n);
    for (size_t i = 0; i < n; ++i) werte.push_back(r.wert(static_cast<int>(i)));
    return werte;
}

}  // namespace dao
