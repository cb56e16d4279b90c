#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

// What the driver asks of the files it is given, before it opens them for
// writing: whether two names reach one file, and the input's size.

// True when `first` and `second` name one file: the same file when both
// exist (links followed), else the same path once links are followed.
bool sameFile(const char* first, const char* second);

// True when standard output is a regular file and the very file `name` is.
bool standardOutputIs(const char* name);

// Whether `name` is a regular file, links followed.
bool isRegularFile(const char* name);
inline bool isRegularFile(const std::string& name) { return isRegularFile(name.c_str()); }

// The size of a regular file; none for anything else.
std::optional<std::uint64_t> regularFileSize(const char* name);
// The same of a file already open, told by what was opened: no path is
// looked up again.
std::optional<std::uint64_t> regularFileSize(std::FILE* file);
