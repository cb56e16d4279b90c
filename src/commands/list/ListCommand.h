#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/ListingOptions.h"
#include "run/ClassChoice.h"

// What a `tumbex-list` command line asks for, once its options are parsed.
struct ListRequest {
    bool braced = true;
    bool early = false;          // the early reading instead of the current one
    bool check = false;          // a round-trip check of every class, no listing
    bool merge = false;          // the files are JSON Lines of --check, merged
    OutputFormat format = OutputFormat::Listing;   // --format
    std::string output;          // the listing's file; empty: standard output
    std::string writeBack;       // where the class is written back; empty: nowhere
    std::string outputDir;       // one listing file per class below it; empty: none
    unsigned jobs = 0;           // worker processes; 0: one per core
    std::vector<std::string> files;   // "-" is standard input
    // Where a FILE that names a class ("java.lang.String", "a/b/C") is
    // looked for, in order; empty: $CLASSPATH, else the current folder.
    std::vector<std::string> classPath;
    // The JDK whose runtime image class names and jrt: names are found in
    // first ("none": no image); empty: $JAVA_HOME's, else that of the java
    // on $PATH.
    std::string system;
    ClassChoice choice;   // the classes taken of folders and archives
};

// Lists every file of the request in turn on `out` (or the output file),
// with its messages on `errors` as "tumbex-list: FILE: text". A file that
// fails does not stop the others. Returns 0 when every file was read and
// listed, else 1; the first failed write to an output ends the run with
// one message and 1.
// An archive on standard input with --write-back is a usage error: 2.
int runList(const ListRequest& request, std::FILE* out, std::FILE* errors);

// Tells a usage error on `errors`, with the hint to --help. Returns 2.
int usageError(std::FILE* errors, const std::string& text);
