/*
 * Keeps the pages of preview runs on disk and reads them back by index. A page is turned into
 * bytes, compressed if asked and appended to the store's file, while a table in memory notes its
 * offset and length. One map holds the current store of a job; the output, the map and a preview
 * window share that store, and its file is deleted when the last of them lets go. The output must
 * be opened first, which creates the store and enters it in the map, before pages can be appended
 * or read.
 */
#include "platform/report/VorschauSpeicher.h"

#include <QDataStream>
#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <map>
#include <signal.h>
#include <unistd.h>

#include "platform/report/Druckwerk.h"
#include "platform/report/ReportJob.h"
#include "platform/report/Vorschau.h"

namespace report {

namespace {

constexpr quint32 Kennung = 0x54565331;  // "TVS1"

// An entry holds a share of its store, so the file stays on disk at least until the entry is
// replaced or erased.
std::map<int32_t, std::shared_ptr<Seitenspeicher>>& speicher() {
    static std::map<int32_t, std::shared_ptr<Seitenspeicher>> s;
    return s;
}

void schreiben(QDataStream& d, const Schrift& s) {
    d << s.name << s.groesse << s.fett << s.kursiv << s.unterstrichen;
}
void lesen(QDataStream& d, Schrift& s) { d >> s.name >> s.groesse >> s.fett >> s.kursiv >> s.unterstrichen; }

// The order of fields is the file format: seiteAusBytes reads them back in the same sequence, so a
// change here needs the same change there. The stream version is fixed on both sides for the same
// reason.
QByteArray seiteAlsBytes(const Seite& s) {
    QByteArray b;
    QDataStream d(&b, QIODevice::WriteOnly);
    d.setVersion(QDataStream::Qt_6_0);
    d << Kennung << qint32(s.nummer) << s.breite << s.hoehe << quint32(s.befehle.size());
    for (const Zeichenbefehl& z : s.befehle) {
        d << quint8(z.art) << z.lage << z.text;
        schreiben(d, z.schrift);
        d << quint8(z.ausrichtung) << z.umbruch << z.farbe << z.fuellung << z.staerke << z.seitenverhaeltnis;
        // The flag tells the reader whether an image follows; without it the next command would be
        // read as image data.
        d << bool(z.bild);
        if (z.bild) d << *z.bild;
    }
    return b;
}

bool seiteAusBytes(const QByteArray& b, Seite& s) {
    QDataStream d(b);
    d.setVersion(QDataStream::Qt_6_0);
    quint32 kennung = 0, n = 0;
    qint32 nummer = 0;
    d >> kennung >> nummer >> s.breite >> s.hoehe >> n;
    if (kennung != Kennung || d.status() != QDataStream::Ok) return false;
    s.nummer = nummer;
    s.befehle.clear();
    s.befehle.reserve(n);
    // The stream status is part of the condition, so a page that breaks off ends the loop at the
    // first failed read instead of running to n.
    for (quint32 i = 0; i < n && d.status() == QDataStream::Ok; ++i) {
        Zeichenbefehl z;
        quint8 art = 0, ausrichtung = 0;
        d >> art >> z.lage >> z.text;
        lesen(d, z.schrift);
        d >> ausrichtung >> z.umbruch >> z.farbe >> z.fuellung >> z.staerke >> z.seitenverhaeltnis;
        z.art = Zeichenbefehl::Art(art);
        z.ausrichtung = Ausrichtung(ausrichtung);
        bool mitBild = false;
        d >> mitBild;
        if (mitBild) {
            QImage bild;
            d >> bild;
            z.bild = std::make_shared<const QImage>(std::move(bild));
        }
        s.befehle.push_back(std::move(z));
    }
    return d.status() == QDataStream::Ok;
}

class VorschauAusgabe : public Ausgabe {
public:
    VorschauAusgabe(int32_t job, std::shared_ptr<Seitenspeicher> s) : m_job(job), m_s(std::move(s)) {}
    bool seite(const Seite& s, QString& fehler) override {
        // The page is stored before the window hears of it, so the window can already read it.
        if (!m_s->anhaengen(s, fehler)) return false;
        if (OptionLesen(m_job, OptionVorschauSofort) != 0) VorschauLaufendZeigen(m_job, m_s);
        return true;
    }
    bool beenden(QString&) override {
        m_s->fertig = true;
        return true;
    }
    void verwerfen() override {
        // A newer run of the same job may have replaced the entry. Then only this output's share
        // is dropped and the newer store stays.
        if (Vorschauspeicher(m_job) == m_s) VorschauspeicherFreigeben(m_job);
        m_s.reset();
    }

private:
    int32_t m_job;
    std::shared_ptr<Seitenspeicher> m_s;
};

}  // namespace

QString Vorschauordner() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/vorschau");
}

Seitenspeicher::Seitenspeicher(int32_t job, bool komprimiert) : m_komprimiert(komprimiert) {
    QDir().mkpath(Vorschauordner());
    // The counter runs across all jobs of the process, so two runs never share a file name.
    // Process 4711, job 3, first run gives "4711-3-1.tvs", the shape VorschauResteLoeschen looks
    // for.
    static int lauf = 0;
    m_datei.setFileName(Vorschauordner() + QStringLiteral("/") + QString::number(getpid()) + QStringLiteral("-") +
                        QString::number(job) + QStringLiteral("-") + QString::number(++lauf) + QStringLiteral(".tvs"));
    if (m_datei.open(QIODevice::ReadWrite | QIODevice::Truncate))
        m_datei.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

Seitenspeicher::~Seitenspeicher() {
    m_datei.close();
    m_datei.remove();
}

bool Seitenspeicher::anhaengen(const Seite& s, QString& fehler) {
    QByteArray b = seiteAlsBytes(s);
    if (m_komprimiert) b = qCompress(b, 3);
    // Reading moves the position of the same file, so each append seeks to the end first. The page
    // enters m_lage only after a complete write; a failed one leaves the page count unchanged.
    const qint64 pos = m_datei.size();
    if (!m_datei.isOpen() || !m_datei.seek(pos) || m_datei.write(b) != b.size()) {
        fehler = QStringLiteral("Die Seitenansicht lässt sich nicht speichern: ") + m_datei.errorString();
        return false;
    }
    m_lage.emplace_back(pos, b.size());
    return true;
}

bool Seitenspeicher::lesen(int i, Seite& s) const {
    if (i < 0 || i >= anzahl() || !m_datei.seek(m_lage[size_t(i)].first)) return false;
    QByteArray b = m_datei.read(m_lage[size_t(i)].second);
    if (b.size() != m_lage[size_t(i)].second) return false;
    if (m_komprimiert) b = qUncompress(b);
    return seiteAusBytes(b, s);
}

void VorschauResteLoeschen() {
    static const QRegularExpression muster(QStringLiteral("^(\\d+)-\\d+-\\d+\\.tvs$"));
    QDir ordner(Vorschauordner());
    for (const QString& name : ordner.entryList(QDir::Files)) {
        const auto m = muster.match(name);
        if (!m.hasMatch()) continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        if (pid == getpid()) continue;
        // Signal 0 delivers nothing and only tests whether the process exists; EPERM means it
        // exists but belongs to another user.
        if (pid > 0 && (kill(pid, 0) == 0 || errno == EPERM)) continue;  // still running
        ordner.remove(name);
    }
}

std::shared_ptr<Seitenspeicher> Vorschauspeicher(int32_t job) {
    auto it = speicher().find(job);
    return it == speicher().end() ? nullptr : it->second;
}

void VorschauspeicherFreigeben(int32_t job) {
    // The window goes first, because it holds its own share of the store and would keep the file
    // alive.
    VorschaufensterSchliessen(job);
    speicher().erase(job);
}

void VorschauLoeschen(int32_t job, const QString& projektdatei, const QString& pfad) {
    Druckmaschine* m = Maschine(job);
    if (m && !dynamic_cast<Druckwerk*>(m)) m->VorschauLoeschen(projektdatei, pfad);
    VorschauspeicherFreigeben(job);
}

std::unique_ptr<Ausgabe> VorschauAusgabeOeffnen(const Ausgabeziel& z, QString& fehler) {
    auto s = std::make_shared<Seitenspeicher>(z.job, OptionLesen(z.job, OptionVorschauKomprimiert) != 0);
    if (!s->offen()) {
        fehler = QStringLiteral("Die Seitenansicht lässt sich nicht anlegen: ") + s->datei();
        return nullptr;
    }
    // Entered only once the file is open, so a failed start leaves the job's earlier preview in
    // place.
    speicher()[z.job] = s;
    return std::make_unique<VorschauAusgabe>(z.job, std::move(s));
}

}  // namespace report
