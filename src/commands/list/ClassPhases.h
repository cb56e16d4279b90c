#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/list/ClassWork.h"
#include "io/Failure.h"
#include "run/ClassSources.h"
#include "run/Phases.h"

class ClassFile;
class ClassInput;
class Console;

// The phases of one class as tumbex-list runs them, shared by its listing
// (ClassWork.cpp) and its check (ClassCheck.cpp): a failure is told in the
// terms of this command, against the class's name.
namespace listing {

// The message of a phase that failed, in the terms of this command.
std::string failureText(const ClassInput& in, const FailureMessage& failure);

// The kind of a failure, as --check counts them.
std::string failureKind(const ClassInput& in, const FailureMessage& failure);

// tumbex-list's terms for the phases of the class `name` read by `in` into
// `classFile`. In the current reading, a class whose first four bytes are
// not the magic of class files is told once, before any other fault of its
// read, and `foreign` is set; it is still listed: damaged classes are listed
// on purpose. A failure is reported against the class, its kind kept in
// `kind`; bytes after the class are told.
class ListPhases : public PhaseCommand {
public:
    ListPhases(const ClassInput& in, const std::string& name, const ClassFile& classFile)
        : in_(in), name_(name), classFile_(classFile)
    {
    }

    bool runPhase(Phase phase, const std::function<void()>& body) override;
    void notAtEnd(const ClassInput& in, std::uint32_t end) override;

    bool foreign = false;
    std::string kind;

protected:
    ~ListPhases() = default;
    const std::string& name() const { return name_; }

private:
    bool runBody(const std::function<void()>& body);
    bool toldForeignMagic() const;

    const ClassInput& in_;
    const std::string& name_;
    const ClassFile& classFile_;
};

// A class too large to be read, told before any of it is: a file's size is
// known before it is read.
bool refusedAsTooLarge(Console& console, const ClassSource& source);

// The bytes of a class file read whole, at most largestEntry of them.
bool readClassFile(Console& console, const ClassSource& source, std::vector<std::uint8_t>& bytes);

inline constexpr const char* notEnoughMemory = "not enough memory";

// What is left of a class that ran out of memory outside its phases (its
// bytes read whole, its buffers): told as a phase's would be.
void ranOutOfMemory(Console& console, const std::string& name);

}  // namespace listing
