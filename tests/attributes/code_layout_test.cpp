// Code read, listed and written back by its layout: the exception table in
// each reading and style, and the locals named by the last
// LocalVariableTable only when that one was read by its layout.
#include <gtest/gtest.h>

#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

using namespace fixture;

// nop, nop, return; a handler for any exception (a finally block) and one
// that catches a/B.
const std::vector<std::uint8_t> handlers =
    methodClass({codeAttribute({0x00, 0x00, 0xB1}, {}, {{0, 2, 2, 0}, {1, 2, 2, ClassAB}})});

const std::string bracedHead = golden(R"(
              attribute_name 0x0001         // - Code -
              attribute_length 0x0000001F
              max_stack   0x0002
              max_locals  0x0002
              code_length 0x00000003
                {
                          nop               |
                          nop               |
                          return            |
                }
              excep_length 0x0002
                {
)");
const std::string bracedTail = golden(R"(
                }
              attributes [ 0x0000] =
                {
                }
)");
const std::string flatHead = golden(R"(
    attribute_name        0x0001            // - Code -
    attribute_length      0x0000001F
    max_stack             0x0002
    max_locals            0x0002
    code_length           0x00000003
00000000 00               nop               |
00000001 00               nop               |
00000002 B1               return            |
    excep_length          0x0002
)");

struct HandlersCase {
    Reading reading;
    bool braced;
    std::string expected;
};

TEST(CodeLayout, ExceptionTableInEachReadingAndStyle)
{
    const HandlersCase cases[] = {
        {Reading::Early, true, bracedHead + golden(R"(
                  start_pc  0x0000
                  end_pc  0x0002
                  handler_pc  0x0002
                  catch_type  0x0000
                  start_pc  0x0001
                  end_pc  0x0002
                  handler_pc  0x0002
                  catch_type  0x0003
)") + bracedTail},
        {Reading::Early, false, flatHead + golden(R"(
      start_pc            0x0000
      end_pc              0x0002
      handler_pc          0x0002
      catch_type          0x0000
      start_pc            0x0001
      end_pc              0x0002
      handler_pc          0x0002
      catch_type          0x0003
    attributes_count      0x0000
)")},
        {Reading::Current, true, bracedHead + golden(R"(
                  start_pc  0x0000          0
                  end_pc  0x0002            2
                  handler_pc  0x0002        2
                  catch_type  0x0000        any
                  start_pc  0x0001          1
                  end_pc  0x0002            2
                  handler_pc  0x0002        2
                  catch_type  0x0003        a/B
)") + bracedTail},
        {Reading::Current, false, flatHead + golden(R"(
      start_pc            0x0000            0
      end_pc              0x0002            2
      handler_pc          0x0002            2
      catch_type          0x0000            any
      start_pc            0x0001            1
      end_pc              0x0002            2
      handler_pc          0x0002            2
      catch_type          0x0003            a/B
    attributes_count      0x0000
)")},
    };
    for (const HandlersCase& c : cases) {
        SCOPED_TRACE(std::string(c.reading == Reading::Early ? "early" : "current") + (c.braced ? " braced" : " flat"));
        const MethodRun method = runMethodClass(handlers, c.braced, c.reading);
        EXPECT_EQ(method.attributes, c.expected);
        EXPECT_EQ(method.run.console, "");
        EXPECT_EQ(method.run.code, std::string(handlers.begin(), handlers.end()));
    }
}

// In the current reading a LocalVariableTable that does not fill its length
// is held raw: when it is the last of the code's, the locals go unnamed.
TEST(CodeLayout, LocalsNamedByTheLastTableOnlyWhenItWasReadByItsLayout)
{
    ClassBuilder cut;
    cut.u2(1).u2(0).u2(2).u2(NameX).u2(SigJ).u2(1).u2(0);   // one entry, and two bytes more
    const std::vector<std::uint8_t> damaged = rawAttribute(LocalVariableTable, cut);
    const std::vector<std::uint8_t> good = localVariableTable({{0, 2, NameX, SigJ, 1}});
    const std::vector<std::uint8_t> loads = {0x1F, 0x1F, 0xB1};   // lload_1 twice, return
    const struct {
        std::vector<std::vector<std::uint8_t>> nested;
        std::string_view local;
    } cases[] = {{{good, damaged}, "LocalVar_1"}, {{damaged, good}, "x"}, {{good}, "x"}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> bytes = methodClass({codeAttribute(loads, c.nested)});
        const MethodRun method = runMethodClass(bytes, true, Reading::Current);
        const std::string local = std::string(c.local);
        EXPECT_EQ(instructionLines(method.attributes, true), golden(R"(
                          lload_1             // )" + local + R"(
                          lload_1             // )" + local + R"(
                          return            |
)"));
        EXPECT_EQ(method.run.code, std::string(bytes.begin(), bytes.end()));
    }
    // The early reading keeps the code's values apart from its attributes,
    // and writes both back as they were.
    const std::vector<std::uint8_t> bytes = methodClass({codeAttribute(loads, {good, good})});
    const MethodRun early = runMethodClass(bytes, false);
    EXPECT_NE(early.attributes.find("00000000 1F               lload_1             // x"), std::string::npos);
    EXPECT_EQ(early.run.code, std::string(bytes.begin(), bytes.end()));
}

}  // namespace
