/*
 * Answers lookups in the constant pool and reports the first one that fails. An entry that holds
 * an index passes the question on through followText, which asks the entry found by poolEntry,
 * until a text is reached or baseText gives the marker. The reading of the pool decides the
 * report: the early one names the operation and the reader's offset, the current one the index at
 * fault. For the latter, LookupSite objects form a stack through the pool's site_, so startRead
 * must come first and sites must end in reverse order.
 */
#include "constpool/ConstantPool.h"

#include <iterator>

#include "constpool/PoolLayouts.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Console.h"
#include "io/Failure.h"

namespace {
// Indexed by the value of Lookup, so the order must match the enum.
const char* const lookupNames[] = {
    "getVirtualConstant", "getClassName", "getName", "getSignature", "getString", "getInteger",
    "getFloat", "getLong", "getDouble", "getUtf8", "getUnicode",
};
// By tag; the early reading knows those up to 12.
const char* const tagNames[] = {
    "None", "Utf8", "Unicode", "Integer", "Float", "Long", "Double",
    "Class", "String", "Fieldref", "Methodref", "InterfaceMethodref", "NameAndType",
    "", "", "MethodHandle", "MethodType", "Dynamic", "InvokeDynamic", "Module", "Package",
};
// The table is indexed by tag without a further check, so it needs a slot for each value up to
// Package; the unused 13 and 14 hold empty names.
static_assert(std::size(tagNames) == pool_tag::Package + 1);
}

const char* lookupName(Lookup which)
{
    return lookupNames[static_cast<int>(which)];
}

const ConstantPool& poolEntry(const ConstantPoolArray* pool, std::uint32_t index)
{
    // No pool: nothing to report to, and nothing to answer with.
    static constexpr ConstantPool none;
    if (!pool)
        return none;
    // In a pool of 10 slots, index 10 and an unfilled slot 6 both end here. The pool's own empty
    // entry knows its pool, so its answers can be reported.
    if (index >= pool->size() || !(*pool)[index])
        return pool->empty();
    return *(*pool)[index];
}

void ConstantPoolArray::startRead(const ClassInput& in, std::size_t slots)
{
    // Clearing first drops the entries of an earlier read; resize alone would keep those in the
    // slots that remain.
    slots_.clear();
    slots_.resize(slots);
    reading_ = in.reading();
    console_ = &in.console();
    reader_ = &in;
    site_ = nullptr;
}

std::uint32_t ConstantPoolArray::readerOffset() const
{
    return reader_ ? reader_->bytesRead() : 0;
}

void reportIllegalLookup(const ConstantPoolArray& pool, const char* operation)
{
    Console* console = pool.console();
    // Checked before the text is built, so that later failures of a run cost no string work.
    if (!console || !console->pending(Report::IllegalLookup))
        return;
    std::string report = "ConstantPool - illegal impl (or obfuscated code) - looking for ";
    report += operation;
    report += " in empty ConstantPool entry\naddress - ";
    report += text::lowerHex(pool.readerOffset());
    report += "\nSearch for '? <--' in output to find location\n\n";
    console->reportOnce(Report::IllegalLookup, report);
}

LookupSite::LookupSite(const ConstantPoolArray* pool, std::uint32_t offset, std::uint32_t index,
                       const char* expected)
    : pool(pool), offset(offset), index(index), expected(expected), outer_(pool ? pool->site_ : nullptr)
{
    // Pushes this site; outer_ was saved in the initializer list, before this line overwrites the
    // pool's innermost site.
    if (pool)
        pool->site_ = this;
}

LookupSite::~LookupSite()
{
    if (pool)
        pool->site_ = outer_;
}

namespace {
const char* expectedFor(Lookup which)
{
    switch (which) {
    case Lookup::ClassName: return "a Class entry";
    case Lookup::Name:
    case Lookup::Signature: return "a NameAndType entry";
    case Lookup::String: return "a String entry";
    case Lookup::Integer: return "an Integer entry";
    case Lookup::Float: return "a Float entry";
    case Lookup::Long: return "a Long entry";
    case Lookup::Double: return "a Double entry";
    case Lookup::Utf8: return "a Utf8 entry";
    case Lookup::Unicode: return "a Unicode entry";
    // Any kind of entry can be described, so the wording stays general.
    case Lookup::VirtualConstant: break;
    }
    return "an entry";
}

std::string hexIndex(std::uint32_t value)
{
    return "0x" + text::upperHex(value, 4);
}

// What the index at the site names, when it is not what was expected.
std::string whatIsNamed(const LookupSite& site, const ConstantPool& found)
{
    if (found.getTag() != pool_tag::None) {
        const char* name = tagNames[found.getTag()];
        // Integer, InterfaceMethodref and InvokeDynamic take "an"; Utf8 and Unicode start with a
        // vowel but are spoken with "a".
        return std::string(name[0] == 'I' ? "an " : "a ") + name + " entry";
    }
    // Index 0 must be settled first, since the code below looks at index - 1.
    if (site.index == 0)
        return "slot 0, which holds no entry";
    if (!site.pool || site.index >= site.pool->size())
        return "no entry: the pool has " + std::to_string(site.pool ? site.pool->size() : 0) + " slots";
    // A Long at index 5 also takes slot 6, so an index of 6 is reported as the second slot of the
    // Long at 5.
    const int before = poolEntry(site.pool, site.index - 1).getTag();
    if (pool_layout::slotsOf(before) == 2)
        return std::string("the second slot of the ") + tagNames[before] + " at " + hexIndex(site.index - 1);
    return "an empty slot";
}
}  // namespace

void reportFailedLookup(const ConstantPoolArray& pool, Lookup which, const ConstantPool& found, bool chainCut)
{
    Console* console = pool.console();
    if (!console || !console->pending(Report::IllegalLookup))
        return;
    const LookupSite* site = pool.site();
    if (!site) {
        // Every lookup the listing makes has its site; this is one of a caller's own.
        console->reportOnce(Report::IllegalLookup, std::string("a lookup found no entry that answers ") +
                                                       lookupName(which) + "; shown as " + std::string(marker) +
                                                       "\n");
        return;
    }
    std::string report = "index " + hexIndex(site->index);
    // Here the length of the chain is at fault, not the kind of the entry, so found is not
    // described.
    if (chainCut) {
        report += " leads through more than " + std::to_string(ConstantPool::maxChainSteps) +
                  " entries, a chain that loops";
    } else {
        // The site's own wording wins over the one derived from the lookup, which would name the
        // wrong kind where the index may lead to several.
        report += " names " + whatIsNamed(*site, found) + ", where " +
                  (site->expected ? site->expected : expectedFor(which)) + " was expected";
    }
    report += "; shown as ";
    report += marker;
    report += " (at offset " + hexIndex(site->offset) + ")\n";
    console->reportOnce(Report::IllegalLookup, report);
}

std::string ConstantPool::baseAnswer(Lookup which) const
{
    return std::string(baseText(which));
}

bool ConstantPool::currentReading() const
{
    return pool && pool->reading() == Reading::Current;
}

// Gives the marker in every case; only the report differs. Without a pool there is no console, so
// nothing is reported. An entry without a pool also counts as not current.
std::string_view ConstantPool::baseText(Lookup which) const
{
    if (!pool)
        return marker;
    if (currentReading())
        reportFailedLookup(*pool, which, *this);
    else
        reportIllegalLookup(*pool, lookupName(which));
    return marker;
}

std::string_view ConstantPool::followText(std::uint16_t index, std::uint32_t fieldAt, Lookup which, int depth,
                                          const char* expected) const
{
    // The early report names no index, so no site is set. At the limit this entry answers for
    // itself, with the marker.
    if (!currentReading()) {
        if (depth >= maxChainSteps)
            return baseText(which);
        return poolEntry(pool, index).textAnswer(which, depth + 1);
    }
    // Lives until the answer is back, so a failure further on finds the innermost index. For an
    // entry whose tag is at offset 100, fieldAt 1 makes the site 101.
    LookupSite site(pool, offset + fieldAt, index, expected);
    // Depths 0 to 15 take a step and depth 16 is cut, so a loop ends after 16 steps. The site is
    // set already, so the report names the index that was not followed.
    if (depth >= maxChainSteps) {
        reportFailedLookup(*pool, which, *this, true);
        return marker;
    }
    return poolEntry(pool, index).textAnswer(which, depth + 1);
}

std::string_view ConstantPool::textAnswer(Lookup which, int) const
{
    return baseText(which);
}

void ConstantPool::scan(Console& console)
{
    fatalStop(console, "ConstantPool::scan - internal error\n", 1);
}

// Tags such as 15 have a name in the table but are unknown to the early reading, so they give an
// empty text, as negative ones do.
const char* earlyTagName(int tag) { return tag >= 0 && tag <= pool_tag::lastEarly ? tagNames[tag] : ""; }

// These base versions answer at once and take no step, so they ignore the depth. Entries override
// those they can answer.
std::string ConstantPool::getVirtualConstant(int) const { return baseAnswer(Lookup::VirtualConstant); }
std::string ConstantPool::getClassName(int) const { return baseAnswer(Lookup::ClassName); }
std::string ConstantPool::getName(int) const { return baseAnswer(Lookup::Name); }
std::string ConstantPool::getSignature(int) const { return baseAnswer(Lookup::Signature); }
std::string ConstantPool::getString(int) const { return baseAnswer(Lookup::String); }
std::string ConstantPool::getInteger(int) const { return baseAnswer(Lookup::Integer); }
std::string ConstantPool::getFloat(int) const { return baseAnswer(Lookup::Float); }
std::string ConstantPool::getLong(int) const { return baseAnswer(Lookup::Long); }
std::string ConstantPool::getDouble(int) const { return baseAnswer(Lookup::Double); }
std::string ConstantPool::getUtf8(int) const { return baseAnswer(Lookup::Utf8); }
std::string ConstantPool::getUnicode(int) const { return baseAnswer(Lookup::Unicode); }
