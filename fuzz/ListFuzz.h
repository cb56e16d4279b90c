#pragma once

#include <cstdint>
#include <span>

// The fuzz target's modes over tumbex-list's inputs, in this one process
// (one job, no workers forked): each writes its input below a fresh
// temporary folder, runs the list command over it as the program would, and
// removes the folder. The first byte of `input` holds the run's options:
//   bit 0: flat style;  bit 1: the early reading;  bit 2: --check;
//   bit 3: --output-dir into a second temporary folder;
//   bit 4 (archives only): the archive is read from standard input;
//   bit 5: --format json (not with bits 1 or 2);
//   bit 6: --release 17, --include "*a*" and --exclude "*b*";
//   bit 7 (archives only): the archive named as the entry path "ARCHIVE!/".

// The rest of the input is a zip archive.
void runArchive(std::span<const std::uint8_t> input);

// The rest of the input is a folder of a few files, each a one-byte choice
// of its name (from a fixed table), a two-byte length and its bytes.
void runFolder(std::span<const std::uint8_t> input);

// The rest of the input is a runtime image (bit 7: named as the entry path
// "IMAGE!/", bit 4 unused).
void runImage(std::span<const std::uint8_t> input);

// The rest of the input is a file of JSON Lines, merged with --merge (bit
// 0 of the first byte: into JSON Lines, --format jsonl, else into text).
void runMerge(std::span<const std::uint8_t> input);
