#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/ModelArena.h"

class ConstantPool;

// The pool array: one slot per pool index, owned by the ClassFile; the
// entries live in its arena.
using ConstantPoolArray = std::vector<ArenaPtr<ConstantPool>>;

// The marker that flags, in the listing, whatever the model could not resolve.
inline constexpr std::string_view marker = "? <--";

// The lookups an entry answers, in the order of its virtual operations.
enum class Lookup {
    VirtualConstant, ClassName, Name, Signature, String,
    Integer, Float, Long, Double, Utf8, Unicode
};
const char* lookupName(Lookup which);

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
    virtual ~ConstantPool() = default;
    ConstantPool(const ConstantPool&) = delete;
    ConstantPool& operator=(const ConstantPool&) = delete;

    int getTag() const { return tag; }
    void writeTag() const;

    virtual void read();
    virtual void print() const;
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
    virtual void dump() const;

    // The answer of a lookup whose answers are always stored texts (ClassName,
    // Name, Signature, String, Utf8): a Utf8 entry's own text or the marker,
    // valid as long as the pool. The string lookups of these kinds answer
    // with a copy of it.
    virtual std::string_view textAnswer(Lookup which, int depth = 0) const;

protected:
    // The base answer: the once-per-run report, then "? <--".
    static std::string baseAnswer(Lookup which);
    static std::string_view baseText(Lookup which);
    // One step of a chain: the lookup asked of the entry at `index`.
    std::string_view followText(std::uint16_t index, Lookup which, int depth) const;

    const ConstantPoolArray* pool = nullptr;
    int tag = 0;
};

// Writes the lookup report if it is still pending.
void reportIllegalLookup(const char* operation);
