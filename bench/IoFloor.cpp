// The input and output work that any run of Tumbex on a file must do, with
// no parsing and no formatting: reads the class file whole, writes a
// listing of the given size (spaces) and then the class file's bytes to
// Plim.plim in the current directory, both in 1 MiB writes through
// unbuffered stdio streams, as Tumbex writes them.
// Usage: IoFloor CLASSFILE LISTING_BYTES LISTING_FILE
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr std::size_t writeSize = 1 << 20;

bool writeAll(const char* path, const char* data, std::size_t size, std::size_t stride)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return false;
    std::setvbuf(out, nullptr, _IONBF, 0);
    bool ok = true;
    for (std::size_t at = 0; at < size && ok; at += writeSize) {
        const std::size_t n = std::min(writeSize, size - at);
        ok = std::fwrite(data + at * stride, 1, n, out) == n;
    }
    return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s CLASSFILE LISTING_BYTES LISTING_FILE\n", argv[0]);
        return 2;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in) {
        std::perror(argv[1]);
        return 1;
    }
    // Read in one go into memory that holds it all, as the model does.
    std::fseek(in, 0, SEEK_END);
    const long size = std::ftell(in);
    std::fseek(in, 0, SEEK_SET);
    const std::size_t inputSize = size > 0 ? static_cast<std::size_t>(size) : 0;
    const std::unique_ptr<char[]> input = std::make_unique_for_overwrite<char[]>(inputSize);
    if (std::fread(input.get(), 1, inputSize, in) != inputSize) {
        std::perror(argv[1]);
        return 1;
    }
    std::fclose(in);

    // The listing's bytes come from one block of spaces written again and
    // again (stride 0); Plim.plim's from the input, block after block.
    const std::vector<char> spaces(writeSize, ' ');
    const std::size_t listingBytes = std::strtoull(argv[2], nullptr, 10);
    if (!writeAll(argv[3], spaces.data(), listingBytes, 0) ||
        !writeAll("Plim.plim", input.get(), inputSize, 1)) {
        std::perror("write");
        return 1;
    }
    return 0;
}
