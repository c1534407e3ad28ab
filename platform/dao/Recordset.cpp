#include <cstring>

#include "platform/dao/DaoIntern.h"
#include "platform/vb/Textvergleich.h"

namespace dao {

namespace detail {

namespace {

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

Lesezeichen lesezeichenAusRowid(int64_t rowid) {
    Lesezeichen lz(sizeof rowid, Qt::Uninitialized);
    std::memcpy(lz.data(), &rowid, sizeof rowid);
    return lz;
}

bool rowidAusLesezeichen(const Lesezeichen& lz, int64_t& rowid) {
    if (lz.size() != sizeof rowid) return false;
    std::memcpy(&rowid, lz.constData(), sizeof rowid);
    return true;
}

RecordsetKern::~RecordsetKern() {
    for (auto& f : m_feldKerne)
        if (f) f->rs = nullptr;
}

void RecordsetKern::schliessen() {
    m_offen = false;
    m_editModus = dbEditNone;
    m_puffer.clear();
    m_geaendert.clear();
}

bool RecordsetKern::kernOffen() const { return m_db && m_db->offen; }

void RecordsetKern::pruefeOffen() const {
    if (!m_offen || !m_db || !m_db->offen) JetFehler(3420);
}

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
    m_editModus = dbEditNone;
    m_puffer.clear();
    m_geaendert.clear();
}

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
        if (m_editModus == dbEditInProgress && !m_geaendert[i]) continue;
        const FeldMeta& f = m_felder[i];
        const Variant& v = m_puffer[i];
        if (v.istNull()) {
            if (f.erforderlich) JetFehler(3314, f.name);
            if (!f.zaehler() && i < primaer.size() && primaer[i]) JetFehler(3058);
        } else if ((f.typ == dbText || f.typ == dbMemo) && !f.leer && v.istText() && v.textWert().isEmpty()) {
            JetFehler(3315, f.name);
        }
    }
}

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

int RecordsetKern::feldSuchen(const QString& name) const {
    auto it = m_nachName.constFind(name);
    if (it != m_nachName.constEnd()) return it.value();
    return m_nachSchluessel.value(vb::TextSchluessel(name), -1);
}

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

// ---- Recordset ---------------------------------------------------------------------

RecordsetKern& Recordset::k() const {
    if (!m_k) JetFehler(3420);
    m_k->pruefeOffen();
    return *m_k;
}

int Recordset::Type() const { return k().typ(); }
QString Recordset::Name() const { return k().name(); }
bool Recordset::Updatable() const { return k().aktualisierbar(); }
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

Felder Recordset::Fields() const {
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

}  // namespace dao
