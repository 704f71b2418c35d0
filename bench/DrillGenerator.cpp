// DrillGenerator: writes one large, deterministic Excellon-style drill file for the drill
// benchmark (bench/drill-side-by-side.sh).
//
// Usage: DrillGenerator OUTDIR [HITS]
//   OUTDIR/big.drl   M48 header with 36 tools and their sizes, METRIC, then the hits tool by
//                    tool, coordinates in mm with decimal points (as KiCad and others write
//                    them, so that every reader takes them the same way), T0 and M30.
// HITS (default 200000) are spread evenly over the 36 tools. The holes lie on a 0.05 mm grid
// inside a 200 x 150 mm board whose lower left corner is at (10, 10) mm: component rows,
// via fields and scattered holes, as boards have them.

#include "BenchOptions.h"
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr std::uint64_t kSeed = 0x4452494c4c303031ULL;
constexpr int kTools = 36;
constexpr int kGrid = 20;                         // grid steps per mm (0.05 mm)
constexpr int kX0 = 10 * kGrid, kY0 = 10 * kGrid;
constexpr int kWidth = 200 * kGrid, kHeight = 150 * kGrid;
constexpr long kDefaultHits = 200000;

// splitmix64: the same numbers on every platform.
struct Random {
    std::uint64_t state = kSeed;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return int(next() % std::uint64_t(n)); }
};

// A coordinate in grid steps as millimetres with three decimals, trailing zeros dropped.
void writeMm(std::string& out, int steps)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%03d", steps / kGrid, (steps % kGrid) * (1000 / kGrid));
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.push_back('0');
    out += s;
}

}  // namespace

int main(int argc, char** argv)
{
    static const char* const kUsage =
        "usage: DrillGenerator OUTDIR [HITS]\n"
        "Writes OUTDIR/big.drl, a drill file of HITS hits (default 200000) over 36 tools.\n";
    perlido::bench::checkOptions(argc, argv, kUsage);
    if (argc < 2 || argc > 3) perlido::bench::usageError(kUsage);
    const long hits = argc == 3 ? std::strtol(argv[2], nullptr, 10) : kDefaultHits;
    if (hits <= 0) {
        std::fprintf(stderr, "HITS must be positive\n");
        return 2;
    }
    std::filesystem::create_directories(argv[1]);
    const std::string path = std::string(argv[1]) + "/big.drl";

    std::string out;
    out.reserve(std::size_t(hits) * 18 + 4096);
    out += "M48\n; Perlido drill benchmark: " + std::to_string(hits) + " hits over 36 tools\n";
    out += "; FORMAT={-:-/ absolute / metric / decimal}\nFMAT,2\nMETRIC\n";
    for (int t = 1; t <= kTools; ++t) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "T%dC%.3f\n", t, 0.2 + 0.1 * t);
        out += buf;
    }
    out += "%\nG90\nG05\n";

    Random random;
    for (int t = 1; t <= kTools; ++t) {
        out += "T" + std::to_string(t) + "\n";
        const long count = hits / kTools + (t <= hits % kTools ? 1 : 0);
        long written = 0;
        while (written < count) {
            // A row of holes 2.55 mm apart (a connector or a DIP side), a via field on a
            // 1.25 mm grid, or one scattered hole; all inside the board.
            const int kind = random.below(3);
            const int n = kind == 2 ? 1 : 2 + random.below(30);
            const int spanX = kind == 0 ? (n - 1) * 51 : kind == 1 ? 5 * 25 : 0;
            const int spanY = kind == 1 ? 5 * 25 : 0;
            const int x = kX0 + 100 + random.below(kWidth - 200 - spanX);
            const int y = kY0 + 100 + random.below(kHeight - 200 - spanY);
            for (int k = 0; k < n && written < count; ++k, ++written) {
                const int px = kind == 0 ? x + k * 51 : kind == 1 ? x + (k % 6) * 25 : x;
                const int py = kind == 1 ? y + (k / 6) * 25 : y;
                out += 'X';
                writeMm(out, px);
                out += 'Y';
                writeMm(out, py);
                out += '\n';
            }
        }
    }
    out += "T0\nM30\n";

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::printf("%s: %ld hits, %zu bytes\n", path.c_str(), hits, out.size());
    return 0;
}
