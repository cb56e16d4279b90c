// One fuzz input is one run of all three phases in memory, in the braced
// and then the flat style, in the early and then the current reading, and
// in the JSON view; or a
// run of the list command over an archive or a folder. runInMemory and
// runOnFile make the objects of each run afresh and catch the fatal stops,
// so one process goes through any number of inputs. The first byte
// chooses how the rest becomes the input:
//   a class file (magic 0xCA): the input itself, from memory;
//   'F': the rest, read from a file as the program reads its input, once
//        with its size known and once as a stream of unknown size;
//   'R': the rest describes a large class of many small items: a u16 repeat
//        count, a u16 prefix length and a u16 item length, then the bytes;
//        the class is the prefix, the item repeated, and what follows;
//   'Z': the rest is an archive, 'D' a folder of a few files and 'J' a
//        runtime image, each listed or checked by the list command (see
//        ListFuzz.h);
//   'A': the rest is the text of a listing, assembled as written and
//        recounted;
//   'C': the rest is the text of a Code attribute's instruction lines, its
//        first byte choosing the style (odd: braced), read back into code.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ListFuzz.h"
#include "assemble/ClassAssembly.h"
#include "assemble/CodeAssembly.h"
#include "run/Phases.h"
#include "support/TrickledText.h"

namespace {
// Expanded classes stay small enough for the fuzzer's time and memory limits.
constexpr std::size_t largestExpansion = 8 << 20;

constexpr Reading readings[] = {Reading::Early, Reading::Current};

void runBothStyles(std::span<const std::uint8_t> input)
{
    for (Reading reading : readings) {
        runInMemory(input, true, reading);
        runInMemory(input, false, reading);
    }
    runInMemory(input, true, Reading::Current, OutputFormat::Json);
}

void runFromFile(std::span<const std::uint8_t> input)
{
    std::FILE* file = std::tmpfile();
    if (!file)
        return;
    if (std::fwrite(input.data(), 1, input.size(), file) == input.size()) {
        for (Reading reading : readings) {
            for (bool sizeKnown : {true, false}) {
                for (bool braced : {true, false}) {
                    std::rewind(file);
                    runOnFile(file, sizeKnown ? std::optional<std::uint64_t>(input.size()) : std::nullopt, braced,
                              reading);
                }
            }
        }
    }
    std::fclose(file);
}

void runRepeated(std::span<const std::uint8_t> input)
{
    if (input.size() < 6)
        return;
    const std::size_t count = input[0] << 8 | input[1];
    const std::size_t prefix = input[2] << 8 | input[3];
    const std::size_t item = input[4] << 8 | input[5];
    const std::span<const std::uint8_t> bytes = input.subspan(6);
    if (prefix + item > bytes.size() || count * item > largestExpansion)
        return;
    std::vector<std::uint8_t> expanded(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix));
    expanded.reserve(bytes.size() + count * item);
    for (std::size_t i = 0; i < count; ++i)
        expanded.insert(expanded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix),
                        bytes.begin() + static_cast<std::ptrdiff_t>(prefix + item));
    expanded.insert(expanded.end(), bytes.begin() + static_cast<std::ptrdiff_t>(prefix + item), bytes.end());
    runBothStyles(expanded);
}
// What the text assembles into, part by part until a class is not a
// listing: the classes' bytes, then the fault's place and text.
std::string assembledFrom(assemble::ListingLines& lines, bool recount)
{
    std::string made;
    do {
        try {
            while (!lines.atEnd()) {
                const std::vector<std::uint8_t> bytes = assemble::assembleClass(lines, {recount}).bytes;
                made.append(bytes.begin(), bytes.end());
            }
        } catch (const assemble::TextFault& fault) {
            made += std::to_string(fault.line) + ":" + std::to_string(fault.column) + fault.what;
        }
    } while (lines.nextPart());
    return made;
}

// Every class of the text, from memory and read a few bytes at a time: the
// two must agree.
void runAssembler(std::span<const std::uint8_t> input)
{
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    for (const bool recount : {false, true}) {
        assemble::ListingLines whole(text);
        TrickledText trickled(text, 1 + input.size() % 13);
        assemble::ListingLines read(trickled);
        if (assembledFrom(whole, recount) != assembledFrom(read, recount))
            std::abort();
    }
}
void runCodeAssembler(std::span<const std::uint8_t> input)
{
    if (input.empty())
        return;
    const bool braced = (input[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(input.data() + 1), input.size() - 1);
    assemble::ListingLines lines(text);
    try {
        assemble::assembleCode(lines, braced);
    } catch (const assemble::TextFault&) {
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    if (size > 0 && data[0] == 'F')
        runFromFile(input.subspan(1));
    else if (size > 0 && data[0] == 'R')
        runRepeated(input.subspan(1));
    else if (size > 0 && data[0] == 'Z')
        runArchive(input.subspan(1));
    else if (size > 0 && data[0] == 'D')
        runFolder(input.subspan(1));
    else if (size > 0 && data[0] == 'J')
        runImage(input.subspan(1));
    else if (size > 0 && data[0] == 'M')
        runMerge(input.subspan(1));
    else if (size > 0 && data[0] == 'A')
        runAssembler(input.subspan(1));
    else if (size > 0 && data[0] == 'C')
        runCodeAssembler(input.subspan(1));
    else
        runBothStyles(input);
    return 0;
}
