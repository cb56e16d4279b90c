#pragma once

#include <cstdio>
#include <string>
#include <vector>

// What tumbex-asm was asked to do: the listings to assemble and where the
// classes go.
struct AsmRequest {
    std::vector<std::string> listings;   // files, or "-" for standard input
    std::string output;                  // -o: the one class's file, "-" for standard output
    std::string outputDir;               // --output-dir: each class below it
    bool recount = false;                // lengths and counts from what the listing holds
};

// Assembles the listings and writes their classes; the exit status: 0 when
// every class was assembled and written, 1 when any was not.
int runAsm(const AsmRequest& request, std::FILE* out, std::FILE* errors);

// "tumbex-asm: text" and the hint, on `errors`; the status of a usage error.
int asmUsageError(std::FILE* errors, const std::string& text);
