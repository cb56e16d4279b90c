#include "bytecode/CodeListing.h"

#include <array>
#include <optional>

#include "constpool/PoolEntries.h"
#include "io/ClassOutput.h"

namespace {
constexpr std::uint32_t noIndex = 0xFFFFFFFF;
struct KeptMember {
    std::uint32_t index = noIndex;
    MemberTexts texts;
};
struct KeptClassName {
    std::uint32_t index = noIndex;
    std::string_view text;
};
struct KeptConstant {
    std::uint32_t index = noIndex;
    std::string text;
};
}  // namespace

// Texts looked up in the pool, kept while the code is listed, as the same
// entry is named by many instructions: a small table by pool index. On a miss
// the texts are looked up for real, with any report that brings; on a hit
// they are the same texts again, and a lookup that succeeded or has reported
// once never reports again.
struct CodeListing::PoolTexts {
    static constexpr std::size_t slots = 128;
    using Member = KeptMember;
    using ClassName = KeptClassName;
    // Constants kept only while their text is short.
    static constexpr std::size_t longestConstant = 256;
    using Constant = KeptConstant;
    // Each slot made at its first use: the table is made for each code,
    // and most of its slots stay unused.
    std::array<std::optional<Member>, slots> members;
    std::array<std::optional<ClassName>, slots> classes;
    std::array<std::optional<Constant>, slots> constants;

    template <class Kept>
    static Kept& used(std::optional<Kept>& slot)
    {
        return slot ? *slot : slot.emplace();
    }
};

CodeListing::CodeListing(ClassOutput& out, std::span<const std::uint8_t> code, const ConstantPoolArray* pool,
                         LocalNames* names, std::uint32_t codeOffset)
    : out_(out), code_(code), pool_(pool), codeOffset_(codeOffset), names_(names), braced_(out.braced()),
      reading_(out.reading())
{
}

CodeListing::~CodeListing() = default;

CodeListing::PoolTexts& CodeListing::poolTexts()
{
    // Each slot is set by its own initializer: not cleared first as well.
    if (!poolTexts_)
        poolTexts_ = std::make_unique_for_overwrite<PoolTexts>();
    return *poolTexts_;
}

std::string_view CodeListing::madeUpName(std::uint16_t slot)
{
    madeUpName_ = "LocalVar_" + std::to_string(slot);
    return madeUpName_;
}

// getClassName of the entry at `index`.
std::string_view CodeListing::className(std::uint32_t index, const Instruction& in)
{
    PoolTexts::ClassName& kept = PoolTexts::used(poolTexts().classes[index % PoolTexts::slots]);
    if (kept.index != index) {
        LookupSite site(pool_, operandOffset(in), index, "a Class entry");
        kept.text = poolEntry(pool_, index).textAnswer(Lookup::ClassName);
        kept.index = index;
    }
    return kept.text;
}

// The texts of the member reference at `index`, asked in the order
// signature, name, class name: the first that fails names the lookup report.
MemberTexts CodeListing::member(std::uint32_t index, const Instruction& in)
{
    PoolTexts::Member& kept = PoolTexts::used(poolTexts().members[index % PoolTexts::slots]);
    if (kept.index != index) {
        LookupSite site(pool_, operandOffset(in), index, "a member reference");
        const ConstantPool& entry = poolEntry(pool_, index);
        kept.texts.signature = entry.textAnswer(Lookup::Signature);
        kept.texts.name = entry.textAnswer(Lookup::Name);
        kept.texts.className = entry.textAnswer(Lookup::ClassName);
        kept.index = index;
    }
    return kept.texts;
}

MemberTexts CodeListing::dynamicCall(std::uint32_t index, const Instruction& in)
{
    const ConstantPool& entry = poolEntry(pool_, index);
    if (entry.getTag() != pool_tag::InvokeDynamic)
        return member(index, in);
    LookupSite site(pool_, operandOffset(in), index);
    bootstrapText_.assign(1, '#');
    bootstrapText_ += std::to_string(static_cast<const ConstantDynamicBase&>(entry).bootstrap_method_attr_index());
    MemberTexts texts;
    texts.signature = entry.textAnswer(Lookup::Signature);
    texts.name = entry.textAnswer(Lookup::Name);
    texts.className = bootstrapText_;
    texts.separator = ':';
    return texts;
}

// getVirtualConstant of the entry at `index`.
std::string_view CodeListing::constant(std::uint32_t index, const Instruction& in)
{
    PoolTexts::Constant& kept = PoolTexts::used(poolTexts().constants[index % PoolTexts::slots]);
    if (kept.index == index)
        return kept.text;
    LookupSite site(pool_, operandOffset(in), index);
    constantText_ = poolEntry(pool_, index).getVirtualConstant();
    if (constantText_.size() <= PoolTexts::longestConstant) {
        kept.text = constantText_;
        kept.index = index;
    }
    return constantText_;
}

