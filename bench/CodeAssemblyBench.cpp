// The assembler's speed: every method's code of the classes below a folder
// listed by the engine in both styles (the current reading), then read back
// by assembleCode, the listing's megabytes a second on one core (the least
// time of several runs), the lines found as they are read.
//
//   code_assembly_bench FOLDER [RUNS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assemble/CodeAssembly.h"
#include "support/CodeRoundTrip.h"
#include "support/Files.h"

namespace {
// Holds one style's listing texts with their total size and the size of the code they came from;
// index 0 of the pair in main is the braced style, index 1 the flat one.
struct Listings {
    std::vector<std::string> texts;
    std::size_t bytes = 0, codeBytes = 0;
};

void addClass(const std::vector<std::uint8_t>& bytes, Listings (&styles)[2])
{
    // The optional lets the parsed class outlive the try block, since the loop below still needs
    // its methods and constant pool.
    std::optional<ParsedClass> parsed;
    try {
        parsed.emplace(bytes, Reading::Current);
    } catch (...) {
        // A class that fails to parse adds nothing to either style, so both cover the same
        // methods.
        return;
    }
    for (const std::span<const std::uint8_t> code : roundtrip::methodCodes(parsed->classFile)) {
        for (int style = 0; style < 2; ++style) {
            styles[style].texts.push_back(roundtrip::listCode(code, &parsed->classFile.constant_pool, style == 0));
            styles[style].bytes += styles[style].texts.back().size();
            styles[style].codeBytes += code.size();
        }
    }
}

template <class Work>
double leastSeconds(int runs, Work work)
{
    // Starts far above a real run's time, so the first run replaces it.
    double least = 1e30;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        least = std::min(least, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return least;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: code_assembly_bench FOLDER [RUNS]\n");
        return 2;
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5;
    // All listings are made before timing starts, so parsing and listing stay out of the measured
    // time.
    Listings styles[2];
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[1]))
        if (entry.is_regular_file() && entry.path().extension() == ".class")
            addClass(readFileBytes(entry.path().string()), styles);
    for (int style = 0; style < 2; ++style) {
        Listings& listings = styles[style];
        std::size_t produced = 0;
        const double assembly = leastSeconds(runs, [&] {
            // Reset in each run; otherwise five runs would add up to five times codeBytes and the
            // comparison below would fail.
            produced = 0;
            for (const std::string& text : listings.texts) {
                assemble::ListingLines lines(text);
                // The style flag must match the one the text was listed with in addClass.
                produced += assemble::assembleCode(lines, style == 0).size();
            }
        });
        // Decimal megabytes: 250,000,000 bytes assembled in 0.5 s give 250 / 0.5 = 500 MB/s.
        const double megabytes = static_cast<double>(listings.bytes) / 1e6;
        std::printf("%-6s %zu methods, %.1f MB of listing, %zu code bytes (%s): assembly %.0f MB/s\n",
                    style == 0 ? "braced" : "flat", listings.texts.size(), megabytes, listings.codeBytes,
                    produced == listings.codeBytes ? "all assembled" : "NOT ALL ASSEMBLED",
                    megabytes / assembly);
    }
    return 0;
}
