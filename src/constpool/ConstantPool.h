#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ListingOptions.h"
#include "core/ModelArena.h"

class ClassInput;
class CodeSink;
class ClassOutput;
class Console;
class ConstantPool;
class ConstantPoolArray;

// The marker that flags, in the listing, whatever the model could not resolve.
inline constexpr std::string_view marker = "? <--";

// The tag byte of each kind of pool entry (JVMS 4.4), with 2, the early
// reading's Unicode entry, and None for the empty entry. Unscoped, so that a
// tag compares with the byte read and indexes the tables of names.
namespace pool_tag {
enum Tag : std::uint8_t {
    None = 0, Utf8 = 1, Unicode = 2, Integer = 3, Float = 4, Long = 5, Double = 6, Class = 7, String = 8,
    Fieldref = 9, Methodref = 10, InterfaceMethodref = 11, NameAndType = 12,
    MethodHandle = 15, MethodType = 16, Dynamic = 17, InvokeDynamic = 18, Module = 19, Package = 20,
};
// The last tag the early reading knows.
inline constexpr Tag lastEarly = NameAndType;
}  // namespace pool_tag

// The lookups an entry answers, in the order of its virtual operations.
enum class Lookup {
    VirtualConstant, ClassName, Name, Signature, String,
    Integer, Float, Long, Double, Utf8, Unicode
};
const char* lookupName(Lookup which);
// The name of a tag the early reading knows ("None" for 0); empty for any
// other.
const char* earlyTagName(int tag);

// Where the index that the listing is looking up stands in the file, and what
// it should name, for the report of a lookup that fails (the current
// reading's report names the bytes at fault). Set around a lookup of an index
// that the listing shows; each step of a chain through the pool sets its
// own, inside the one that led to it. Sites nest with their scopes, and each
// pool knows its innermost one.
class LookupSite {
public:
    // `expected`: what the index should name ("a Class entry"); null to take
    // it from the lookup asked.
    LookupSite(const ConstantPoolArray* pool, std::uint32_t offset, std::uint32_t index,
               const char* expected = nullptr);
    ~LookupSite();
    LookupSite(const LookupSite&) = delete;
    LookupSite& operator=(const LookupSite&) = delete;

    const ConstantPoolArray* pool;
    std::uint32_t offset;
    std::uint32_t index;
    const char* expected;

private:
    const LookupSite* outer_;
};

// The entry at `index`; an index beyond the array, or a slot not filled,
// answers like an empty entry (the pool's own, so that its answer is
// reported like any other).
const ConstantPool& poolEntry(const ConstantPoolArray* pool, std::uint32_t index);

// The base of every pool entry and, by itself, the empty entry (tag 0) that
// fills slot 0 and the second slot of a long or double.
//
// Lookups never fail: an entry that cannot answer gives "? <--", and the
// first such answer of a run is reported on its pool's console. An entry that holds
// indices answers by asking the entry at one of them; `depth` counts those
// steps so that a chain that leads back to itself is cut.
class ConstantPool {
public:
    static constexpr int maxChainSteps = 16;

    constexpr ConstantPool() = default;
    explicit ConstantPool(const ConstantPoolArray* pool) : pool(pool) {}
    // constexpr, so that the empty entry poolEntry answers with is a constant.
    constexpr virtual ~ConstantPool() {}
    ConstantPool(const ConstantPool&) = delete;
    ConstantPool& operator=(const ConstantPool&) = delete;

    int getTag() const { return tag; }

    // Not replaced by any entry and asked by nothing: the base's stop only.
    virtual void scan(Console& console);
    virtual std::string getVirtualConstant(int depth = 0) const;
    virtual std::string getClassName(int depth = 0) const;
    virtual std::string getName(int depth = 0) const;
    virtual std::string getSignature(int depth = 0) const;
    virtual std::string getString(int depth = 0) const;
    virtual std::string getInteger(int depth = 0) const;
    virtual std::string getFloat(int depth = 0) const;
    virtual std::string getLong(int depth = 0) const;
    virtual std::string getDouble(int depth = 0) const;
    virtual std::string getUtf8(int depth = 0) const;
    virtual std::string getUnicode(int depth = 0) const;

    // The answer of a lookup whose answers are always stored texts (ClassName,
    // Name, Signature, String, Utf8): a Utf8 entry's own text or the marker,
    // valid as long as the pool. The string lookups of these kinds answer
    // with a copy of it.
    virtual std::string_view textAnswer(Lookup which, int depth = 0) const;

protected:
    // True when the class was read in the current reading.
    bool currentReading() const;
    // The base answer: the once-per-run report, then "? <--".
    std::string baseAnswer(Lookup which) const;
    std::string_view baseText(Lookup which) const;
    // One step of a chain: the lookup asked of the entry at `index`, the
    // index field standing `fieldAt` bytes after this entry's tag.
    std::string_view followText(std::uint16_t index, std::uint32_t fieldAt, Lookup which, int depth,
                                const char* expected = nullptr) const;

    const ConstantPoolArray* pool = nullptr;
    int tag = 0;

public:
    // Where the entry's tag byte stands in the file (after `tag`, so that
    // both share one word).
    std::uint32_t offset = 0;
};

// The pool array: one slot per pool index, owned by the ClassFile; the
// entries live in its arena. It also holds what the answers of its entries
// depend on: the reading the class was read in, the console that takes the
// lookup reports, the reader whose count of bytes read the early reading's
// report names, and the innermost lookup site.
class ConstantPoolArray {
public:
    ConstantPoolArray() = default;
    ConstantPoolArray(const ConstantPoolArray&) = delete;
    ConstantPoolArray& operator=(const ConstantPoolArray&) = delete;

    // Empties the array for a read by `in`, which must outlive every lookup
    // made in the pool (the phases keep the reader over the whole class).
    void startRead(const ClassInput& in, std::size_t slots);
    void clear() { slots_.clear(); }

    std::size_t size() const { return slots_.size(); }
    ArenaPtr<ConstantPool>& operator[](std::size_t index) { return slots_[index]; }
    const ArenaPtr<ConstantPool>& operator[](std::size_t index) const { return slots_[index]; }

    Reading reading() const { return reading_; }
    // Where the lookup reports go; null before a read.
    Console* console() const { return console_; }
    // The reader's count of bytes read, 0 before a read.
    std::uint32_t readerOffset() const;
    const ConstantPool& empty() const { return empty_; }

    // The innermost lookup site in this pool, or null outside every site.
    const LookupSite* site() const { return site_; }

private:
    friend class LookupSite;
    std::vector<ArenaPtr<ConstantPool>> slots_;
    Reading reading_ = Reading::Early;
    Console* console_ = nullptr;
    const ClassInput* reader_ = nullptr;
    mutable const LookupSite* site_ = nullptr;
    ConstantPool empty_{this};
};

// Writes the lookup report if it is still pending: in the early reading
// naming the operation; in the current one the index at fault, where it
// stands and what it names, `found` being the entry that could not answer
// (the one at the innermost site), `chainCut` when it is that a chain went on
// for too long.
void reportIllegalLookup(const ConstantPoolArray& pool, const char* operation);
void reportFailedLookup(const ConstantPoolArray& pool, Lookup which, const ConstantPool& found,
                        bool chainCut = false);
