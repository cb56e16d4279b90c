#pragma once

// Inputs of tumbex-list built in a fresh folder (files, folders, archives)
// and what forEachClass gives of them: the classes by name and size, and
// the messages, as this process reads them and as a worker does.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "run/ClassSources.h"
#include "support/Files.h"

namespace sources_fixture {
namespace fs = std::filesystem;

struct Seen {
    std::vector<std::string> classes;   // name and size
    std::vector<std::string> messages;  // name, text and whether a fault
};

inline Seen sourcesOf(const std::string& input, const ClassChoice& choice = {})
{
    Seen seen;
    forEachClass(
        input,
        [&](const ClassSource& source) {
            const std::size_t size = source.file ? static_cast<std::size_t>(source.size.value_or(0)) : source.bytes.size();
            seen.classes.push_back(source.name + " " + std::to_string(size));
        },
        [&](const std::string& name, const std::string& text, bool fault) {
            seen.messages.push_back(name + ": " + text + (fault ? " (fault)" : ""));
        },
        Contents::Read, choice);
    return seen;
}

inline void tell(Seen& seen, const std::string& name, const std::string& text, bool fault)
{
    seen.messages.push_back(name + ": " + text + (fault ? " (fault)" : ""));
}

// The classes as a worker reads them from what the parent names.
inline Seen namedSourcesOf(const std::string& input, const ClassChoice& choice = {})
{
    Seen seen;
    EntryReader entries;
    forEachClass(
        input,
        [&](const ClassSource& source) {
            std::vector<std::uint8_t> bytes;
            std::string reason;
            if (!source.entry) {
                const OpenedClassFile opened = openClassFile(source.path, source.regularOnly);
                if (opened.file) {
                    seen.classes.push_back(source.name + " " + std::to_string(opened.size.value_or(0)));
                    std::fclose(opened.file);
                } else {
                    tell(seen, source.name, opened.reason, !opened.skipped);
                }
                return;
            }
            if (entries.read(source.path, source.within, *source.entry, bytes, reason))
                seen.classes.push_back(source.name + " " + std::to_string(bytes.size()));
            else
                tell(seen, source.name, reason, true);
        },
        [&](const std::string& name, const std::string& text, bool fault) { tell(seen, name, text, fault); },
        Contents::Named, choice);
    return seen;
}

// The classes of the archive `bytes` read whole from standard input, named
// as those of `path`.
inline Seen standardInputSourcesOf(const std::string& bytes, const std::string& path)
{
    StandardInput input;
    input.bytes.assign(bytes.begin(), bytes.end());
    Seen seen;
    const auto renamed = [&](const std::string& name) {
        return name.starts_with("standard input") ? path + name.substr(std::strlen("standard input")) : name;
    };
    forEachStandardInputClass(
        input,
        [&](const ClassSource& source) {
            seen.classes.push_back(renamed(source.name) + " " + std::to_string(source.bytes.size()));
        },
        [&](const std::string& name, const std::string& text, bool fault) { tell(seen, renamed(name), text, fault); });
    return seen;
}

class Sources : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tumbex-sources-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    std::string path(const std::string& name) const { return (root / name).string(); }
    void put(const std::string& name, const std::string& bytes) const
    {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name, std::ios::binary) << bytes;
    }
    // An archive of the entries, stored without compression (or deflated).
    std::string archive(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries,
                        zip_int32_t method = ZIP_CM_STORE)
    {
        int error = 0;
        zip_t* zip = zip_open(path(name).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(zip, nullptr);
        for (const auto& [entry, bytes] : entries) {
            zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
            const zip_int64_t index = zip_file_add(zip, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(index, 0);
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), method, 0);
        }
        EXPECT_EQ(zip_close(zip), 0);
        return path(name);
    }
    std::string read(const std::string& name) const { return bytesAsString(readFileBytes(path(name))); }
    void write(const std::string& name, const std::string& bytes) const { put(name, bytes); }

    fs::path root;
};

}  // namespace sources_fixture

using sources_fixture::Seen;
using sources_fixture::Sources;
using sources_fixture::namedSourcesOf;
using sources_fixture::sourcesOf;
using sources_fixture::standardInputSourcesOf;
