// Stand-in for libFuzzer under GCC: replays every seed file of the given
// folders, then a fixed number of mutations of them, with a fixed seed so a
// failure repeats.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    std::vector<std::string> seeds;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file()) {
                    std::ifstream in(e.path(), std::ios::binary);
                    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                }
        } else if (std::filesystem::is_regular_file(p, ec)) {
            std::ifstream in(p, std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    if (seeds.empty()) seeds.emplace_back();
    for (auto& s : seeds) LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());

    // FUZZ_LETZTE names a file that holds each input before it runs, so a
    // hang can be taken up where it stopped.
    const char* letzte = std::getenv("FUZZ_LETZTE");
    const char* env = std::getenv("FUZZ_RUNS");
    long runs = env ? std::atol(env) : 3000;
    std::mt19937 rng(12345);
    const std::string dict = "'\"[]()#*?;,.-+&|%\\/=<> \t\r\n0123456789AaZzÄäÖöÜüß";
    for (long r = 0; r < runs; ++r) {
        std::string s = seeds[rng() % seeds.size()];
        int edits = 1 + rng() % 8;
        for (int e = 0; e < edits; ++e) {
            size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
            switch (rng() % 5) {
            case 0: if (!s.empty() && pos < s.size()) s.erase(pos, 1 + rng() % 4); break;
            case 1: s.insert(pos, 1, dict[rng() % dict.size()]); break;
            case 2: if (pos < s.size()) s[pos] = static_cast<char>(rng()); break;
            case 3: { const auto& o = seeds[rng() % seeds.size()]; if (!o.empty()) { size_t a = rng() % o.size(); s.insert(pos, o.substr(a, 1 + rng() % 16)); } } break;
            case 4: if (pos < s.size()) s.insert(pos, s.substr(pos, 1 + rng() % 8)); break;
            }
        }
        if (letzte) std::ofstream(letzte, std::ios::binary | std::ios::trunc).write(s.data(), std::streamsize(s.size()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }
    std::printf("%zu seeds, %ld mutations: no crash\n", seeds.size(), runs);
    return 0;
}
