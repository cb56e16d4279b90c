#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "commands/list/ClassDigest.h"
#include "core/ListingOptions.h"
#include "run/ClassSources.h"
#include "run/Messages.h"

class Console;
class OutputStream;

// One class's work for tumbex-list, in whichever process does it: listed
// onto a stream or into its own file, or checked in memory; what it says
// goes to the console as "tumbex-list: FILE: text".
namespace listing {

// The name the command's messages start with.
inline constexpr std::string_view programName = "tumbex-list";

// What every class of a run shares: how it is read and listed, and the
// console its messages go to.
struct ClassContext {
    ListingOptions options;
    Console& console;
    bool digests = false;   // --check tells each class's size and SHA-256
};

// Where the listing of the run goes, and the class written back.
struct RunStreams {
    OutputStream& listing;
    std::string listingName;     // for write errors
    std::string writeBackName;   // empty: nothing is written back
    bool headings = false;       // a heading line before each listing
    bool listed = false;         // anything written to the listing yet
};

// Reads, lists and perhaps writes back the class. Returns its exit status.
// A failed write to the listing or the written-back class throws
// OutputFailed, and the written-back class is never put in place.
int listClass(const ClassContext& context, const ClassSource& source, RunStreams& streams);

// The messages that `work` writes on `console`, caught as they go by and
// then written on to `errors`, the console's stream. Returns them.
std::string catchMessages(Console& console, OutputStream& errors, const std::function<void()>& work);

// Where a class's listing goes when there is an output folder: `wanted`,
// and its path there, empty when it was refused; that path is `inside`
// below the output folder `folder`.
struct ListingTarget {
    bool wanted = false;
    std::string path;
    std::string folder;
    std::string inside;
};

// The class listed into its own file at the target, making its folders.
int listIntoFile(const ClassContext& context, const ClassSource& source, const ListingTarget& target,
                 const std::string& writeBackName);

// What --check found of one class.
struct CheckOutcome {
    std::string failure;   // its kind; empty when the class was read, listed and written back
    bool identical = false;
    bool marked = false;
    // Its listing assembled back into the class (in the current reading).
    bool assembled = false;
    std::string assembly{};   // why it was not: "differs", or the fault
    // Its bytes as read, when the context asks for digests and they were read.
    std::optional<ClassDigest> digest{};

    bool failed() const { return !failure.empty() || !identical || !assembly.empty(); }
};

// Reads the class, lists it and writes it back, all in memory, and compares
// what comes back with its bytes; in the current reading the listing is
// assembled too, and the class it gives compared. The listing goes to the
// target when one is wanted.
CheckOutcome checkClass(const ClassContext& context, const ClassSource& source, const ListingTarget& target);

}  // namespace listing
