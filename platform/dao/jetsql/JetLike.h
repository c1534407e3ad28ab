#pragma once

#include <QString>
#include <string_view>
#include <vector>

namespace dao::jet {

// Jet's LIKE pattern (* ? # [abc] [a-z] [!...]), compiled once per statement
// and matched without regard to case, umlauts included ("mü*" finds "Müller").
// Ranges follow the German text order. Matching is linear in practice and
// never exponential (one backtrack point per star).
class LikeMuster {
public:
    // false when the pattern is broken ("[a" without "]").
    bool uebersetzen(std::string_view utf8);
    bool passt(std::string_view utf8) const;

private:
    struct Element {
        enum Art : unsigned char { Zeichen, Beliebig, Ziffer, Stern, Menge } art;
        bool nicht = false;
        char32_t zeichen = 0;
        std::vector<std::pair<char32_t, char32_t>> bereiche;  // inclusive, in text order
    };
    std::vector<Element> m_el;
    bool elementPasst(const Element& e, char32_t c) const;
};

}  // namespace dao::jet
