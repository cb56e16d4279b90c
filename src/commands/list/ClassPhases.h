#pragma once

#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "commands/list/ClassWork.h"
#include "io/Failure.h"
#include "run/ClassSources.h"

class ClassFile;
class ClassInput;
class ClassOutput;

// The phases of one class as tumbex-list runs them, shared by its listing
// (ClassWork.cpp) and its check (ClassCheck.cpp): a failure is told in the
// terms of this command, against the class's name.
namespace listing {

// "tumbex-list: FILE: ", before each line of a message about `file`.
std::string messagePrefix(std::string_view file);

// The message of a phase that failed, in the terms of this command.
std::string failureText(const ClassInput& in, const FailureMessage& failure);

// The kind of a failure, as --check counts them.
std::string failureKind(const ClassInput& in, const FailureMessage& failure);

// Runs one phase of one file read by `in`; a failure is reported against
// the file and makes the phase return false, with its kind in `kind` when
// one is given.
template <class Phase>
bool runPhase(const ClassInput& in, const std::string& file, Phase phase, std::string* kind = nullptr)
{
    std::string failed;
    try {
        phase();
        return true;
    } catch (const FailureMessage& failure) {
        message(file, failureText(in, failure));
        failed = failureKind(in, failure);
    } catch (const FatalStop&) {
        // Its console text, prefixed like every message, is already out.
        failed = "stopped";
    } catch (const std::bad_alloc&) {
        message(file, "not enough memory");
        failed = "not enough memory";
    }
    if (kind)
        *kind = failed;
    return false;
}

// The read phase of one class; `foreign` tells whether its magic was told
// (in the current reading, a class whose first four bytes are not the magic
// of class files is told once, before any other fault of its read; it is
// still listed: damaged classes are listed on purpose).
bool readClass(ClassInput& in, const std::string& name, ClassFile& classFile, bool& foreign,
               std::string* kind = nullptr);

// After a class was read and listed, nothing may follow it in the input:
// then the listing ends with its end line; otherwise the rest is told.
bool endsWhereTheClassEnds(ClassInput& in, ClassOutput& out, const std::string& name);

// A class too large to be read, told before any of it is: a file's size is
// known before it is read.
bool refusedAsTooLarge(const ClassSource& source);

// The bytes of a class file read whole, at most largestEntry of them.
bool readClassFile(const ClassSource& source, std::vector<std::uint8_t>& bytes);

inline constexpr const char* notEnoughMemory = "not enough memory";

// What is left of a class that ran out of memory outside its phases (its
// bytes read whole, its buffers): told as a phase's would be.
void ranOutOfMemory(const std::string& name);

}  // namespace listing
