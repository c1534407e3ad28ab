#include "beispiel/Beispiel.h"

#include <atomic>

namespace {
std::atomic<int> zaehler{0};

class GrussKlasse final : public Gruss {
public:
    GrussKlasse() : m_nummer(++zaehler) {}
    QString Text() const override { return QStringLiteral("Guten Tag"); }
    int Nummer() const override { return m_nummer; }

private:
    int m_nummer;
};

// Not a Gruss: the loader's cast must refuse it.
class Fremd final : public objekte::Objekt {};
}  // namespace

TALDRIN_OBJEKTFABRIK(Gruss, GrussKlasse)
TALDRIN_OBJEKTFABRIK(Fremd, Fremd)
