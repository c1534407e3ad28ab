#include "platform/vb/Datum.h"

#include <cmath>

#include "platform/vb/Fehler.h"

namespace vb {

namespace {
constexpr int64_t TagNull1970 = -25569;  // 1970-01-01 as OLE day number is 25569
}

bool IstSchaltjahr(int jahr) { return (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0; }

int TageImMonat(int jahr, int monat) {
    static const int tage[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (monat < 1 || monat > 12) return 0;
    return monat == 2 && IstSchaltjahr(jahr) ? 29 : tage[monat - 1];
}

bool DatumGueltig(int jahr, int monat, int tag) {
    return jahr >= 100 && jahr <= 9999 && monat >= 1 && monat <= 12 && tag >= 1 && tag <= TageImMonat(jahr, monat);
}

int64_t TagNummer(int jahr, int monat, int tag) {
    // Days from civil (H. Hinnant), shifted to the OLE epoch.
    int64_t y = jahr - (monat <= 2 ? 1 : 0);
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (monat + (monat > 2 ? -3 : 9)) + 2) / 5 + tag - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468 - TagNull1970;
}

void TagAusNummer(int64_t nummer, int& jahr, int& monat, int& tag) {
    int64_t z = nummer + TagNull1970 + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    tag = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    monat = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    jahr = static_cast<int>(yoe + era * 400 + (monat <= 2 ? 1 : 0));
}

DatumTeile DatumZerlegen(double ole) {
    DatumTeile t;
    if (!std::isfinite(ole)) return t;
    double ganz = std::trunc(ole);
    int64_t tage = static_cast<int64_t>(ganz);
    int64_t sek = std::llround(std::fabs(ole - ganz) * 86400.0);
    if (sek >= 86400) { sek -= 86400; ++tage; }
    TagAusNummer(tage, t.jahr, t.monat, t.tag);
    t.stunde = static_cast<int>(sek / 3600);
    t.minute = static_cast<int>(sek / 60 % 60);
    t.sekunde = static_cast<int>(sek % 60);
    return t;
}

double DatumZusammensetzen(int jahr, int monat, int tag, int stunde, int minute, int sekunde) {
    int64_t n = TagNummer(jahr, monat, tag);
    double zeit = (stunde * 3600.0 + minute * 60.0 + sekunde) / 86400.0;
    double ole = n >= 0 ? static_cast<double>(n) + zeit : static_cast<double>(n) - zeit;
    if (!DatumImBereich(ole)) FehlerAusloesen(vbUeberlauf);
    return ole;
}

namespace {
std::function<QDateTime()>& uhr() {
    static std::function<QDateTime()> u;
    return u;
}
}  // namespace

void UhrSetzen(std::function<QDateTime()> u) { uhr() = std::move(u); }

QDateTime JetztZeit() { return uhr() ? uhr()() : QDateTime::currentDateTime(); }

double Date() {
    QDate d = JetztZeit().date();
    return static_cast<double>(TagNummer(d.year(), d.month(), d.day()));
}

double Now() {
    QDateTime j = JetztZeit();
    QTime t = j.time();
    return DatumZusammensetzen(j.date().year(), j.date().month(), j.date().day(), t.hour(), t.minute(), t.second());
}

bool DatumImBereich(double ole) { return std::isfinite(ole) && ole >= MinDatum - 0.99999 && ole < MaxDatum + 1e-9; }

}  // namespace vb
