#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/ModelArena.h"

class ClassInput;
class CodeSink;
class ClassOutput;
class ConstantPool;

// The pool array: one slot per pool index, owned by the ClassFile; the
// entries live in its arena.
using ConstantPoolArray = std::vector<ArenaPtr<ConstantPool>>;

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

// Where the index that the listing is looking up stands in the file, and what
// it should name, for the report of a lookup that fails (the current
// reading's report names the bytes at fault). Set around a lookup of an index
// that the listing shows; each step of a chain through the pool sets its
// own, inside the one that led to it. Sites nest with their scopes.
class LookupSite {
public:
    // `expected`: what the index should name ("a Class entry"); null to take
    // it from the lookup asked.
    LookupSite(const ConstantPoolArray* pool, std::uint32_t offset, std::uint32_t index,
               const char* expected = nullptr);
    ~LookupSite();
    LookupSite(const LookupSite&) = delete;
    LookupSite& operator=(const LookupSite&) = delete;

    // The innermost site, or null outside every site.
    static const LookupSite* current() { return current_; }

    const ConstantPoolArray* pool;
    std::uint32_t offset;
    std::uint32_t index;
    const char* expected;

private:
    const LookupSite* outer_;
    static inline const LookupSite* current_ = nullptr;
};

// The entry at `index`; an index beyond the array, or a slot not filled,
// answers like an empty entry.
const ConstantPool& poolEntry(const ConstantPoolArray* pool, std::uint32_t index);

// The base of every pool entry and, by itself, the empty entry (tag 0) that
// fills slot 0 and the second slot of a long or double.
//
// Lookups never fail: an entry that cannot answer gives "? <--", and the
// first such answer of a run is reported on the console. An entry that holds
// indices answers by asking the entry at one of them; `depth` counts those
// steps so that a chain that leads back to itself is cut.
class ConstantPool {
public:
    static constexpr int maxChainSteps = 16;

    ConstantPool() = default;
    explicit ConstantPool(const ConstantPoolArray* pool) : pool(pool) {}
    // constexpr, so that the empty entry poolEntry answers with is a constant.
    constexpr virtual ~ConstantPool() {}
    ConstantPool(const ConstantPool&) = delete;
    ConstantPool& operator=(const ConstantPool&) = delete;

    int getTag() const { return tag; }
    void writeTag(CodeSink& sink) const;

    virtual void read(ClassInput& in);
    virtual void print(ClassOutput& out) const;
    virtual void scan();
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
    virtual void dump(CodeSink& sink) const;

    // The answer of a lookup whose answers are always stored texts (ClassName,
    // Name, Signature, String, Utf8): a Utf8 entry's own text or the marker,
    // valid as long as the pool. The string lookups of these kinds answer
    // with a copy of it.
    virtual std::string_view textAnswer(Lookup which, int depth = 0) const;

protected:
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

// The reader whose count of bytes read the early reading's lookup report
// names, while the scope lasts: the phases hold one over the reading and
// the listing of a class. Scopes nest.
class ReportedInput {
public:
    explicit ReportedInput(const ClassInput& in) : outer_(current_) { current_ = &in; }
    ~ReportedInput() { current_ = outer_; }
    ReportedInput(const ReportedInput&) = delete;
    ReportedInput& operator=(const ReportedInput&) = delete;

    // The innermost scope's reader, or null outside every scope.
    static const ClassInput* current() { return current_; }

private:
    const ClassInput* outer_;
    static inline const ClassInput* current_ = nullptr;
};

// Writes the lookup report if it is still pending: in the early reading
// naming the operation; in the current one the index at fault, where it
// stands and what it names, `found` being the entry that could not answer
// (the one at the innermost site), `chainCut` when it is that a chain went on
// for too long.
void reportIllegalLookup(const char* operation);
void reportFailedLookup(Lookup which, const ConstantPool& found, bool chainCut = false);
