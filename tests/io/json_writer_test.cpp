// The JSON writer's texts: whatever the bytes, the document parses, and
// what it holds is the text, with the bytes that are no UTF-8 as \xNN.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cctype>
#include <functional>
#include <string>

#include "io/JsonWriter.h"
#include "io/OutputStream.h"

namespace {
// Runs the callback on a new writer and returns the finished document. The inner block destroys
// the writer and then the stream before the string they write to is returned.
std::string written(const std::function<void(JsonWriter&)>& write)
{
    std::string text;
    {
        OutputStream stream(&text);
        JsonWriter json(stream);
        write(json);
        json.endDocument();
        stream.flush();
    }
    return text;
}

// The parsed text is what remains after the parser has undone the JSON escapes, so an invalid byte
// 0x80 appears there as the four characters \x80.
struct TextCase {
    const char* what;
    std::string bytes;
    std::string parsed;   // what a parser reads back
};

// GoogleTest finds this by argument lookup and prints the case by its description instead of
// dumping the object's bytes.
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.what; }

class JsonTexts : public testing::TestWithParam<TextCase> {};

TEST_P(JsonTexts, ParseBackToTheTextWithInvalidBytesEscaped)
{
    const TextCase& c = GetParam();
    const std::string document = written([&](JsonWriter& json) {
        json.beginObject();
        json.member("text", c.bytes);
        json.endObject();
    });
    // Checked before parsing, because parse() throws on a malformed document. The parser also
    // refuses invalid UTF-8, so a raw byte let through would fail here.
    ASSERT_TRUE(nlohmann::json::accept(document)) << document;
    EXPECT_EQ(nlohmann::json::parse(document)["text"], c.parsed);
}

// Strings that hold a NUL are built with an explicit length, since the literal alone would end at
// it. Bytes of an invalid sequence are escaped one by one: C0 80 becomes \xC0\x80.
INSTANTIATE_TEST_SUITE_P(
    JsonWriter, JsonTexts,
    testing::Values(TextCase{"plain", "java/lang/Object", "java/lang/Object"},
                    TextCase{"quote and backslash", "a\"b\\c", "a\"b\\c"},
                    TextCase{"control characters", std::string("\n\t\r\b\f\x01\x1F\x7F", 8),
                             std::string("\n\t\r\b\f\x01\x1F\x7F", 8)},
                    TextCase{"NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
                    TextCase{"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                             "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                    TextCase{"modified UTF-8's NUL", "a\xC0\x80", "a\\xC0\\x80"},
                    TextCase{"a lone surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
                    TextCase{"a sequence cut short", "ab\xE2\x82", "ab\\xE2\\x82"},
                    TextCase{"past U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
                    TextCase{"a stray continuation byte", "\x80z", "\\x80z"}),
    [](const testing::TestParamInfo<TextCase>& info) {
        // Test names may not hold spaces or punctuation, so "past U+10FFFF" becomes past_U_10FFFF.
        // The descriptions must stay distinct after this replacement, as GoogleTest refuses
        // duplicate names.
        std::string name;
        for (const char c : std::string(info.param.what))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

TEST(JsonWriter, SeparatesMembersAndClosesWhatIsOpenAtTheEnd)
{
    const std::string document = written([](JsonWriter& json) {
        json.beginObject();
        // This is -(2^53 + 1), which a double cannot hold, so a detour through floating point
        // would change the last digit.
        json.member("n", std::int64_t{-9007199254740993});
        json.member("yes", true);
        const std::uint8_t bytes[] = {0xCA, 0xFE, 0x00};
        json.memberHex("hex", bytes, 3);
        json.key("list");
        json.beginArray();
        json.beginArray();
        json.endArray();
        json.number(1);
        json.endArray();
        // The words are split at runs of spaces: the two spaces after "public" must not give an
        // empty word. The key "flags" comes from the call itself.
        json.flagWords("public  static 0x0800?");
        json.key("open");
        json.beginArray();
        json.beginObject();
        json.key("cut");   // a walk that ends before the value
    });
    // The key left without a value gets null, then the inner object, the array and the outer
    // object are closed in that order, and a line feed ends the document.
    EXPECT_EQ(document,
              R"({"n":-9007199254740993,"yes":true,"hex":"CAFE00","list":[[],1],"flags":["public","static","0x0800?"],"open":[{"cut":null}]})"
              "\n");
    EXPECT_TRUE(nlohmann::json::accept(document));
}
}  // namespace
