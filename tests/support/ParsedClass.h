#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "classfile/ClassFile.h"
#include "constpool/ConstantPool.h"
#include "io/ClassInput.h"
#include "io/Console.h"
#include "io/OutputStream.h"
#include "run/Phases.h"
#include "support/ClassBuilder.h"

// A class file read from bytes in memory, with the console kept for the
// test. The reader stays, so that lookup reports name where its reading
// ended.
class ParsedClass {
public:
    explicit ParsedClass(std::vector<std::uint8_t> bytes, Reading reading = Reading::Early)
        : bytes_(std::move(bytes)), input_(consoleOf_, reading)
    {
        input_.setMemory(bytes_.data(), bytes_.size());
        classFile.read(input_);
    }
    ParsedClass(const ParsedClass&) = delete;
    ParsedClass& operator=(const ParsedClass&) = delete;

    const ConstantPool& at(std::uint32_t index) const { return poolEntry(&classFile.constant_pool, index); }
    // Everything written on the console so far.
    std::string console()
    {
        console_.flush();
        return consoleText_;
    }

private:
    std::string consoleText_;
    OutputStream console_{&consoleText_};
    Console consoleOf_{&console_};
    std::vector<std::uint8_t> bytes_;
    ClassInput input_;

public:
    ClassFile classFile;
};

// Finishes a class after its pool: no flags, no class indexes, and no
// interfaces, fields, methods or class attributes.
inline std::vector<std::uint8_t> withEmptyBody(ClassBuilder& pool)
{
    return pool.classInfo(0, 0, 0).u2(0).u2(0).u2(0).u2(0).bytes();
}

// The three report lines of the first lookup that got the base answer.
inline std::string lookupReport(const std::string& operation, const std::string& address)
{
    return "ConstantPool - illegal impl (or obfuscated code) - looking for " + operation +
           " in empty ConstantPool entry\naddress - " + address +
           "\nSearch for '? <--' in output to find location\n\n";
}

// A number as the console diagnostics write it: lower-case hexadecimal.
inline std::string lowerHex(std::size_t value)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "%zx", value);
    return buf;
}
