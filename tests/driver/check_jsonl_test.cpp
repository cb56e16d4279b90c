// End-to-end runs of tumbex-list --check --format jsonl and --merge: every
// class's object read with a real JSON parser, the summary object against
// the text check's summary, and merged runs against one run.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/ClassBuilder.h"
#include "support/Files.h"
#include "support/ProgramRun.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
// One method with a Code attribute; pool: 1 "m", 2 "()V", 3 "Code".
std::vector<std::uint8_t> classWithMethod()
{
    ClassBuilder b;
    b.header(4).utf8("m").utf8("()V").utf8("Code").classInfo(0, 0, 0).u2(0).u2(0);
    b.u2(1).member(0x0009, 1, 2, 1).code(3, {0xB1}).u2(0);
    return b.bytes();
}
// The SHA-256 of classWithMethod()'s bytes (sha256sum).
const std::string methodClassSha256 = "c5b5de9c823f6a3aaf8a5c60ea177bcd28101ccc68dd13be39876712c57756d1";

// A class whose one interface has index 0, which the lookup report tells:
// it carries marks.
std::vector<std::uint8_t> classWithLookupReport()
{
    ClassBuilder b;
    b.header(2).utf8("a").classInfo(0, 0, 0).u2(1).u2(0).u2(0).u2(0).u2(0);
    return b.bytes();
}

std::vector<json> objectsOf(const std::string& lines)
{
    std::vector<json> objects;
    std::size_t at = 0;
    while (at < lines.size()) {
        const std::size_t end = lines.find('\n', at);
        EXPECT_NE(end, std::string::npos) << "the last line has no line end";
        objects.push_back(json::parse(lines.substr(at, end - at)));
        at = end + 1;
    }
    return objects;
}

class JsonlRun : public ProgramRun {
protected:
    Result list(const std::vector<std::string>& args, const RunSetup& setup = {})
    {
        return runProgram(TUMBEX_LIST_BINARY, args, setup);
    }
    // app.jar: p/A.class checks identical, p/B.class carries marks, p/C.class
    // is cut short, and p/D.class, stored, has a byte changed under its CRC.
    void makeJar()
    {
        const std::string whole = bytesAsString(classWithMethod());
        const std::string marked = bytesAsString(classWithLookupReport());
        const std::string cut = whole.substr(0, 20);
        int error = 0;
        zip_t* zip = zip_open((cwd / "app.jar").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(zip, nullptr);
        for (const auto& [entry, bytes] : std::vector<std::pair<const char*, const std::string*>>{
                 {"p/A.class", &whole}, {"p/B.class", &marked}, {"p/C.class", &cut}, {"p/D.class", &whole}}) {
            const zip_int64_t index = zip_file_add(zip, entry, zip_source_buffer(zip, bytes->data(), bytes->size(), 0), 0);
            zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
        ASSERT_EQ(zip_close(zip), 0);
        std::string jar = file(cwd / "app.jar");
        const std::size_t last = jar.rfind(whole);
        ASSERT_NE(last, std::string::npos);
        jar[last + 10] = static_cast<char>(jar[last + 10] ^ 0x40);
        std::ofstream(cwd / "app.jar", std::ios::binary) << jar;
    }
    void write(const std::string& name, const std::string& text) { std::ofstream(cwd / name, std::ios::binary) << text; }
};

// Every class has its object, in input order, whatever the number of
// workers; what each holds is what the text check tells of it, and the
// summary object holds the text summary's counts.
TEST_F(JsonlRun, EveryClassHasItsObjectAndTheSummaryIsTheTextCheck)
{
    makeJar();
    const Result text = list({"--check", "-j", "1", "app.jar"});
    ASSERT_EQ(text.status, 1);
    const std::string sizeOfWhole = std::to_string(classWithMethod().size());
    std::string first;
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        const Result r = list({"--check", "--format", "jsonl", "-j", jobs, "app.jar"});
        EXPECT_EQ(r.status, text.status);
        EXPECT_EQ(r.err, text.err);
        if (first.empty())
            first = r.out;
        EXPECT_EQ(r.out, first);
        const std::vector<json> objects = objectsOf(r.out);
        ASSERT_EQ(objects.size(), 5u) << r.out;

        const json& a = objects[0];
        EXPECT_EQ(a, json::parse(R"({"type": "class", "name": "app.jar!/p/A.class", "read": true, "size": )" +
                                 sizeOfWhole + R"(, "sha256": ")" + methodClassSha256 +
                                 R"(", "status": "identical", "identical": true, "assembled": true,
                                     "marks": false, "messages": []})"));
        const json& b = objects[1];
        EXPECT_EQ(b["status"], "identical");
        EXPECT_EQ(b["marks"], true);
        EXPECT_EQ(b["size"], classWithLookupReport().size());
        ASSERT_EQ(b["messages"].size(), 1u);
        EXPECT_EQ(b["messages"][0].get<std::string>() + "\n", r.err.substr(0, r.err.find('\n') + 1));
        const json& c = objects[2];
        EXPECT_EQ(c["status"], "failed");
        EXPECT_EQ(c["failure"], "cut short");
        EXPECT_EQ(c["read"], true);
        EXPECT_EQ(c["size"], 20);
        EXPECT_FALSE(c.contains("identical") || c.contains("assembled"));
        EXPECT_EQ(c["messages"], json::array({"tumbex-list: app.jar!/p/C.class: cut short: the class needs more "
                                              "bytes than the file holds (at offset 0x0014)"}));
        const json& d = objects[3];
        EXPECT_EQ(d["status"], "failed");
        EXPECT_EQ(d["failure"], "unreadable");
        EXPECT_EQ(d["read"], false);
        EXPECT_FALSE(d.contains("size") || d.contains("sha256"));
        ASSERT_EQ(d["messages"].size(), 1u);
        EXPECT_TRUE(d["messages"][0].get<std::string>().starts_with("tumbex-list: app.jar!/p/D.class: ")) << d;

        EXPECT_EQ(objects[4], json::parse(R"({"type": "summary", "read": 3, "listed": 2, "identical": 2,
            "assembled": 2, "marks": 1, "failed": 2, "failures": {"cut short": 1, "unreadable": 1}})"));
        // Every message of the run is in an object, in the order it was written.
        std::string told;
        for (const json& object : objects)
            for (const json& line : object.value("messages", json::array()))
                told += line.get<std::string>() + "\n";
        EXPECT_EQ(told, r.err);
    }
    write("run.jsonl", first);
    const Result merged = list({"--merge", "run.jsonl"});
    EXPECT_EQ(merged.status, text.status);
    EXPECT_EQ(merged.out, text.out);
    EXPECT_EQ(merged.err, "");
}

// Every message about a class is in its object, the refusal of its
// listing's path below --output-dir too, whether it ran here or on a worker.
TEST_F(JsonlRun, ARefusedListingPathIsAmongTheClassesMessages)
{
    const std::string whole = bytesAsString(classWithMethod());
    int error = 0;
    zip_t* zip = zip_open((cwd / "out.jar").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const char* entry : {"p/A.class", "../../x.class", "p/B.class"})
        zip_file_add(zip, entry, zip_source_buffer(zip, whole.data(), whole.size(), 0), 0);
    ASSERT_EQ(zip_close(zip), 0);
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        std::error_code ignored;
        fs::remove_all(cwd / "out", ignored);
        const Result r = list({"--check", "--format", "jsonl", "--output-dir", "out", "-j", jobs, "out.jar"});
        EXPECT_EQ(r.status, 1);
        const std::vector<json> objects = objectsOf(r.out);
        ASSERT_EQ(objects.size(), 4u) << r.out;
        EXPECT_EQ(objects[1]["name"], "out.jar!/../../x.class");
        EXPECT_EQ(objects[1]["failure"], "listing not written");
        ASSERT_EQ(objects[1]["messages"].size(), 1u);
        EXPECT_EQ(objects[1]["messages"][0].get<std::string>() + "\n", r.err);
        EXPECT_NE(r.err.find("its name leads outside the output folder"), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(cwd / "out/out.jar/p/B.lst"));
    }
}

// Two halves of the inputs, checked apart and merged, tell what one run
// over all of them tells: its lines and summary, its JSON Lines, its
// status; in both readings, from files and from standard input.
TEST_F(JsonlRun, MergedHalvesAreTheWholeRun)
{
    makeJar();
    fs::create_directory(cwd / "c");
    put("c/A.class", classWithMethod());
    ClassBuilder trailing;
    trailing.raw(classWithMethod()).raw({0x01});
    put("c/T.class", trailing.bytes());
    put("E.class", classWithMethod());
    for (const bool early : {false, true}) {
        SCOPED_TRACE(early);
        std::vector<std::string> check{"--check"};
        if (early)
            check.push_back("--early");
        const auto run = [&](std::vector<std::string> files, bool jsonl) {
            std::vector<std::string> args = check;
            if (jsonl)
                args.insert(args.end(), {"--format", "jsonl"});
            args.insert(args.end(), files.begin(), files.end());
            return list(args);
        };
        const Result whole = run({"app.jar", "c", "E.class"}, false);
        const Result wholeJsonl = run({"app.jar", "c", "E.class"}, true);
        ASSERT_EQ(whole.status, 1);
        write("one.jsonl", run({"app.jar"}, true).out);
        write("two.jsonl", run({"c", "E.class"}, true).out);
        Result merged = list({"--merge", "one.jsonl", "two.jsonl"});
        EXPECT_EQ(merged.status, whole.status);
        EXPECT_EQ(merged.out, whole.out);
        EXPECT_EQ(merged.err, "");
        EXPECT_EQ(merged.out.find("assembled back") != std::string::npos, !early);
        RunSetup fromInput;
        fromInput.stdinPath = (cwd / "two.jsonl").string();
        merged = list({"--merge", "--format", "jsonl", "one.jsonl", "-"}, fromInput);
        EXPECT_EQ(merged.status, whole.status);
        EXPECT_EQ(merged.out, wholeJsonl.out);
        // A merge of merges is the same.
        write("merged.jsonl", merged.out);
        EXPECT_EQ(list({"--merge", "merged.jsonl"}).out, whole.out);
    }
    // All identical: status 0.
    write("clean.jsonl", list({"--check", "--format", "jsonl", "E.class"}).out);
    EXPECT_EQ(list({"--merge", "clean.jsonl", "clean.jsonl"}).status, 0);
}

// A line that is not one of --check's objects, a run cut short before its
// summary, a summary that does not count the classes before it, or runs of
// both readings: one message naming the file and line, status 2, and no
// output file left behind. A class not assembled back is told as the text
// check tells it.
TEST_F(JsonlRun, MergeToldWhereALineIsNotOneOfTheObjects)
{
    const std::string good =
        R"({"type":"class","name":"A.class","read":true,"status":"identical","identical":true,"assembled":true,"marks":false,"messages":[]})";
    const std::string summary =
        R"({"type":"summary","read":1,"listed":1,"identical":1,"assembled":1,"marks":0,"failed":0,"failures":{}})";
    const std::string notBack =
        R"({"type":"class","name":"B.class","read":true,"status":"differs","identical":true,"assembled":false,"assembly":"12:5: expected magic","marks":false,"messages":[]})";
    const std::string early =
        R"({"type":"class","name":"E.class","read":true,"status":"identical","identical":true,"marks":false,"messages":[]})";
    write("ok.jsonl", good + "\n" + summary + "\n");
    const Result told = list({"--merge", "ok.jsonl", "ok.jsonl"});
    EXPECT_EQ(told.status, 0);
    write("back.jsonl", notBack + "\n" + R"({"type":"summary","read":1,"listed":1,"identical":1,"assembled":0,"marks":0,"failed":0,"failures":{}})" "\n");
    const Result notAssembled = list({"--merge", "ok.jsonl", "back.jsonl"});
    EXPECT_EQ(notAssembled.status, 1);
    EXPECT_EQ(notAssembled.out, "not assembled back: B.class (12:5: expected magic)\nclasses read: 2\nlisted: 2\n"
                                "written back identical: 2\nassembled back identical: 1\nwith ? <-- marks: 0\nfailed: 0\n");

    const std::vector<std::pair<std::string, std::string>> cases{
        {"{\"type\":\"class\"", "bad.jsonl:1: not a line of --check --format jsonl: not JSON"},
        {good + "\n[1]", "bad.jsonl:2: not a line of --check --format jsonl: not a JSON object"},
        {R"({"type":"row"})", "bad.jsonl:1: not a line of --check --format jsonl: its \"type\" is neither \"class\" nor \"summary\""},
        {R"({"type":"class","name":"A.class"})", "bad.jsonl:1: not a line of --check --format jsonl: it has no \"read\""},
        {R"({"type":"class","name":7})", "bad.jsonl:1: not a line of --check --format jsonl: its \"name\" is not a string"},
        {good.substr(0, good.size() - 1) + R"(,"size":5,"sha256":"XY"})",
         "bad.jsonl:1: not a line of --check --format jsonl: its \"sha256\" is not 64 lower-case hexadecimal digits"},
        {R"({"type":"class","name":"A.class","read":true,"status":"differs","identical":true,"assembled":true,"marks":false,"messages":[]})",
         "bad.jsonl:1: not a line of --check --format jsonl: its \"status\" is not what its other members tell"},
        {good + "\n" + summary + "\n" + good + "\n" + good,
         "bad.jsonl:3: no summary after this class and those that follow it: a run cut short?"},
        {good + "\n" + good + "\n" + summary, "bad.jsonl:3: its summary's counts are not those of the classes before it"},
        {good + "\n" + summary + "\n" + early, "bad.jsonl:3: a run of the early reading and one of the current reading (--early) mixed"},
    };
    for (const auto& [lines, message] : cases) {
        SCOPED_TRACE(lines);
        write("bad.jsonl", lines + "\n");
        const Result r = list({"--merge", "-o", "out.txt", "ok.jsonl", "bad.jsonl"});
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "tumbex-list: " + message + "\n");
        EXPECT_FALSE(exists("out.txt"));
    }
    const Result missing = list({"--merge", "none.jsonl"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "tumbex-list: none.jsonl: cannot open: No such file or directory\n");
}

// --format takes listing, json or jsonl, and jsonl goes with --check or --merge;
// --merge goes with --format and --output only.
TEST_F(JsonlRun, FormatAndMergeAreUsageErrorsWhereTheyDoNotFit)
{
    put("A.class", classWithMethod());
    EXPECT_EQ(list({"--format", "listing", "A.class"}).out, list({"A.class"}).out);
    EXPECT_EQ(list({"--check", "--format", "listing", "A.class"}).out, list({"--check", "A.class"}).out);
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--format", "jsonl", "A.class"},
             {"--check", "--format", "json", "A.class"},
             {"--merge", "--check", "A.class"},
             {"--merge", "-j", "2", "A.class"},
             {"--merge", "--early", "A.class"},
             {"--merge", "--flat", "A.class"},
             {"--merge", "-cp", "lib", "A.class"},
             {"--merge", "--include", "*", "A.class"},
             {"--merge"}}) {
        const Result r = list(args);
        EXPECT_EQ(r.status, 2) << testing::PrintToString(args);
        EXPECT_TRUE(r.err.ends_with("Try 'tumbex-list --help' for more information.\n")) << r.err;
        EXPECT_EQ(r.out, "");
    }
}
}  // namespace
