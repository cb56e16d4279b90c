// End-to-end runs of tumbex-list --format json: every document read with a
// real JSON parser, a golden document of a bundled sample, damaged classes
// that still give valid documents, several classes as a stream, the files
// of --output-dir, and the options that do not go with it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/ClassBuilder.h"
#include "support/DocumentText.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class JsonView : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args) { return runProgram(TUMBEX_LIST_BINARY, args, {}); }

    // The documents of a run's output, one a line, each parsed.
    static std::vector<json> documents(const std::string& out)
    {
        std::vector<json> parsed;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_TRUE(json::accept(line)) << line.substr(0, 200);
            if (json::accept(line))
                parsed.push_back(json::parse(line));
        }
        return parsed;
    }

    // The one document of a class built by the test, and the run.
    json documentOf(const std::vector<std::uint8_t>& bytes, Result& run)
    {
        put("c.class", bytes);
        run = list({"--format", "json", "c.class"});
        const std::vector<json> all = documents(run.out);
        EXPECT_EQ(all.size(), 1u) << run.err;
        return all.empty() ? json() : all.front();
    }
};

// The items of a document, depth first, wherever they stand.
void collect(const json& node, std::vector<json>& items)
{
    if (node.is_array()) {
        for (const json& inner : node)
            collect(inner, items);
        return;
    }
    if (!node.is_object())
        return;
    if (node.contains("name") && node.contains("offset"))
        items.push_back(node);
    for (const auto& [key, value] : node.items())
        if (value.is_structured())
            collect(value, items);
}

// Every item that has bytes has the class's own at its offset.
void expectBytesOfTheClass(const json& document, const std::vector<std::uint8_t>& bytes)
{
    std::vector<json> items;
    collect(document, items);
    ASSERT_FALSE(items.empty());
    for (const json& item : items) {
        if (!item.contains("hex"))
            continue;
        const std::size_t offset = item["offset"];
        const std::size_t length = item["length"];
        ASSERT_LE(offset + length, bytes.size()) << item.dump();
        std::string hex;
        for (std::size_t i = offset; i < offset + length; ++i) {
            static const char digits[] = "0123456789ABCDEF";
            hex += digits[bytes[i] >> 4];
            hex += digits[bytes[i] & 15];
        }
        EXPECT_EQ(item["hex"], hex) << item.dump();
    }
}

const json* itemNamed(const std::vector<json>& items, const std::string& name)
{
    for (const json& item : items)
        if (item["name"] == name)
            return &item;
    return nullptr;
}

}  // namespace

TEST_F(JsonView, HelloIsItsGoldenDocument)
{
    fs::copy_file(samplePath("Hello.class"), cwd / "Hello.class");
    const Result run = list({"--format", "json", "Hello.class"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::vector<json> all = documents(run.out);
    ASSERT_EQ(all.size(), 1u);
    const json golden = json::parse(document::readText(std::string(TUMBEX_SOURCE_DIR) + "/tests/driver/golden/Hello.json"));
    EXPECT_EQ(all.front(), golden) << json::diff(golden, all.front()).dump(2);
    expectBytesOfTheClass(all.front(), readFileBytes(samplePath("Hello.class")));
}

// A Utf8 entry of bytes that are no modified UTF-8, an attribute whose
// length is one short (its body kept raw, the byte left over after the
// class), a foreign magic: each a valid document, with the listing's marks.
TEST_F(JsonView, DamagedClassesGiveValidDocuments)
{
    ClassBuilder b;
    b.header(4).utf8(std::string("a\0\xC0\x80\xED\xA0\x80\xFF\"", 9)).utf8("SourceFile").utf8("x");
    b.classInfo(0x0021, 0, 0).u2(0).u2(0).u2(0).u2(1);
    b.u2(2).u4(1).u2(3);   // SourceFile's length one short
    Result run;
    const json document = documentOf(b.bytes(), run);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(document["name"], "c.class");
    std::vector<json> items;
    collect(document, items);
    const json& text = document["items"][3]["entries"][0];
    EXPECT_EQ(text["tag"], "utf8");
    EXPECT_EQ(text["value"], "a\\x00\\u0000\\uD800\\xFF\\\"");
    EXPECT_EQ(text["hex"], "0100096100C080EDA080FF22");
    const json* name = itemNamed(items, "attribute_name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ((*name)["marked"], true);
    const json* body = itemNamed(items, "bytes");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ((*body)["hex"], "00");
    EXPECT_EQ(document["bytes_after_end"]["hex"], "03");
    expectBytesOfTheClass(document, b.bytes());

    std::vector<std::uint8_t> foreign = emptyClass().bytes();
    foreign[0] = 0xCB;
    const json notAClass = documentOf(foreign, run);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(notAClass["items"][0]["marked"], true);
}

// Each field of a pool entry is named as JVMS 4.4 names it (a descriptor
// being the listing's signature), whatever its comment says.
TEST_F(JsonView, PoolFieldsHaveTheirFieldNames)
{
    ClassBuilder b;
    b.u4(0xCAFEBABE).u2(0).u2(61).u2(11).utf8("x").classRef(1).string(1).nameAndType(1, 1).methodRef(2, 4);
    b.methodHandle(6, 5).methodType(1).invokeDynamic(0, 4).module(1).package(1);
    b.classInfo(0x0021, 2, 0).u2(0).u2(0).u2(0).u2(0);
    Result run;
    const json document = documentOf(b.bytes(), run);
    const json& entries = document["items"][3]["entries"];
    const std::vector<std::vector<std::string>> names = {
        {},
        {"name_index"},
        {"string_index"},
        {"name_index", "signature_index"},
        {"class_index", "name_and_type_index"},
        {"reference_kind", "reference_index"},
        {"signature_index"},
        {"bootstrap_method_attr_index", "name_and_type_index"},
        {"name_index"},
        {"name_index"},
    };
    ASSERT_EQ(entries.size(), names.size()) << run.err;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::vector<std::string> got;
        for (const json& field : entries[i].value("fields", json::array()))
            got.push_back(field["name"]);
        EXPECT_EQ(got, names[i]) << entries[i].dump();
    }
    EXPECT_EQ(entries[5]["fields"][0]["resolved"], "invokeStatic");
}

// The operands of the instructions: a switch's padding and values, a wide
// increment, a signed push, a branch back, and one that the end of the code
// cuts off.
TEST_F(JsonView, InstructionsHoldTheirOperands)
{
    const std::vector<std::uint8_t> code{
        0x03,                                                 // iconst_0
        0xAA, 0x00, 0x00,                                     // tableswitch and its padding
        0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00, 0x00,       //   default 35, low 0
        0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x17,       //   high 1, 23
        0x00, 0x00, 0x00, 0x1D,                               //   29
        0xC4, 0x84, 0x00, 0x05, 0xFF, 0xFE,                   // wide iinc 5, -2
        0x10, 0xFD,                                           // bipush -3
        0xA7, 0xFF, 0xE0,                                     // goto back to 0
        0x11, 0x01};                                          // sipush, cut off
    ClassBuilder b;
    b.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    b.u2(1).member(0x0009, 1, 2, 1).code(3, code, 2, 6).u2(0);
    Result run;
    const json document = documentOf(b.bytes(), run);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<json> items;
    collect(document, items);
    const json* body = itemNamed(items, "code");
    ASSERT_NE(body, nullptr);
    const json& in = (*body)["instructions"];
    ASSERT_EQ(in.size(), 6u);
    EXPECT_EQ(in[1]["mnemonic"], "tableswitch");
    EXPECT_EQ(in[1]["padding"], "0000");
    EXPECT_EQ(in[1]["length"], 23);
    const json& values = in[1]["values"];
    ASSERT_EQ(values.size(), 5u);
    EXPECT_EQ(values[0]["name"], "default");
    EXPECT_EQ(values[0]["target"], 36);
    EXPECT_EQ(values[2]["name"], "high");
    EXPECT_EQ(values[2]["value"], 1);
    EXPECT_EQ(values[4]["key"], 1);
    EXPECT_EQ(values[4]["target"], 30);
    EXPECT_EQ(in[2]["pc"], 24);
    EXPECT_EQ(in[2]["local"], 5);
    EXPECT_EQ(in[2]["increment"], -2);
    EXPECT_EQ(in[3]["value"], -3);
    EXPECT_EQ(in[4]["branch"], -32);
    EXPECT_EQ(in[4]["target"], 0);
    EXPECT_EQ(in[5]["hex"], "1101");
    EXPECT_EQ(in[5]["marked"], true);
    expectBytesOfTheClass(document, b.bytes());
}

// A class cut short lists nothing, as its listing: no document, the
// message and the status.
TEST_F(JsonView, AClassCutShortGivesNoDocument)
{
    put("c.class", emptyClass().prefix(13));
    const Result run = list({"--format", "json", "c.class"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("c.class: cut short"), std::string::npos) << run.err;
}

// A folder and a jar: one document a line, in the order of the listings,
// each naming its class; with --output-dir one .json file per class.
TEST_F(JsonView, SeveralClassesAreAStreamOfDocuments)
{
    fs::copy(std::string(TUMBEX_SOURCE_DIR) + "/samples", cwd / "s", fs::copy_options::recursive);
    const Result run = list({"--format", "json", "-j", "3", "s/Samples.jar", "s/Hello.class"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<json> all = documents(run.out);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0]["name"], "s/Samples.jar!/samples/Sample.class");
    EXPECT_EQ(all[3]["name"], "s/Hello.class");
    EXPECT_EQ(run.out.find("==>"), std::string::npos);

    const Result files = list({"--format", "json", "--output-dir", "out", "s/Samples.jar", "s/Hello.class"});
    EXPECT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.out, "");
    for (const char* made : {"out/Hello.json", "out/Samples.jar/samples/Current.json"}) {
        SCOPED_TRACE(made);
        const std::vector<json> one = documents(file(cwd / made));
        ASSERT_EQ(one.size(), 1u);
    }
    EXPECT_EQ(file(cwd / "out/Hello.json"), run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1));
}

TEST_F(JsonView, OptionsThatMeanNothingForJsonAreUsageErrors)
{
    put("c.class", emptyClass().bytes());
    const std::vector<std::vector<std::string>> lines{{"--format", "json", "-f", "c.class"},
                                                      {"--format", "json", "--early", "c.class"},
                                                      {"--format", "json", "--check", "c.class"},
                                                      {"--format", "xml", "c.class"}};
    for (const std::vector<std::string>& line : lines) {
        SCOPED_TRACE(line[1] + " " + line[2]);
        const Result run = list(line);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
    // -w writes the class back as with a listing.
    const Result back = list({"--format", "json", "-w", "back.class", "c.class"});
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_EQ(file(cwd / "back.class"), bytesAsString(emptyClass().bytes()));
}
