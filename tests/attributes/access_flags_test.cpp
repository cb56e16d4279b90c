// The words of flag fields: in the current reading every set bit named by
// its ACC_ name where the field stands, in lower case, or by its value.
#include <gtest/gtest.h>

#include <string>

#include "attributes/AccessFlags.h"

namespace {
// The same bit reads differently by context: 0x0020 is "super" for a class, "synchronized" for a
// method, "open" for a module, and "0x0020?" for an inner class. Words come in ascending order of
// their bits.
TEST(AccessFlags, EveryBitIsNamedByItsContext)
{
    // For Class, Field and Method the rows together set all sixteen bits, so a name added or lost
    // there changes an expected text. The Field rows, for instance, are complements: 0x50DF and
    // 0xAF20 make 0xFFFF. The last row checks that no flags give an empty text.
    const struct {
        FlagContext context;
        std::uint16_t flags;
        const char* words;
    } cases[] = {
        {FlagContext::Class, 0x0021, "public super"},
        {FlagContext::Class, 0x7631, "public final super interface abstract synthetic annotation enum"},
        {FlagContext::Class, 0x8000, "module"},
        {FlagContext::Class, 0x09CE, "0x0002? 0x0004? 0x0008? 0x0040? 0x0080? 0x0100? 0x0800?"},
        {FlagContext::Field, 0x50DF, "public private protected static final volatile transient synthetic enum"},
        {FlagContext::Field, 0xAF20, "0x0020? 0x0100? 0x0200? 0x0400? 0x0800? 0x2000? 0x8000?"},
        {FlagContext::Method, 0x1041, "public bridge synthetic"},
        {FlagContext::Method, 0x0089, "public static varargs"},
        {FlagContext::Method, 0x0D3F, "public private protected static final synchronized native abstract strict"},
        {FlagContext::Method, 0xE200, "0x0200? 0x2000? 0x4000? 0x8000?"},
        {FlagContext::InnerClass, 0x761F, "public private protected static final interface abstract synthetic "
                                          "annotation enum"},
        {FlagContext::InnerClass, 0x0020, "0x0020?"},
        {FlagContext::Parameter, 0x9010, "final synthetic mandated"},
        {FlagContext::Parameter, 0x0001, "0x0001?"},
        {FlagContext::Module, 0x9020, "open synthetic mandated"},
        {FlagContext::Requires, 0x9060, "transitive static_phase synthetic mandated"},
        {FlagContext::Exports, 0x9001, "0x0001? synthetic mandated"},
        {FlagContext::Method, 0x0000, ""},
    };
    // Hexadecimal lets a failure show 7631, as in the table, rather than 30257.
    for (const auto& c : cases)
        EXPECT_EQ(currentFlagWords(c.flags, c.context), c.words) << std::hex << c.flags;
}
}  // namespace
