#include "commands/list/CheckRecords.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "commands/list/CheckTally.h"

namespace listing {

namespace {
using Object = nlohmann::ordered_json;

std::string lineOf(const Object& object)
{
    // A name or message that is not valid UTF-8 has U+FFFD where its bad bytes were.
    return object.dump(-1, ' ', false, Object::error_handler_t::replace) + "\n";
}

Object messageLines(std::string_view messages)
{
    Object lines = Object::array();
    while (!messages.empty()) {
        const std::size_t end = std::min(messages.find('\n'), messages.size());
        lines.push_back(messages.substr(0, end));
        messages.remove_prefix(std::min(end + 1, messages.size()));
    }
    return lines;
}

std::string statusOf(const CheckOutcome& outcome, bool assembling)
{
    if (!outcome.failure.empty())
        return "failed";
    return outcome.identical && (outcome.assembled || !assembling) ? "identical" : "differs";
}
}  // namespace

std::string classObject(const ClassRecord& record, bool assembling)
{
    const CheckOutcome& outcome = record.outcome;
    Object object;
    object["type"] = "class";
    object["name"] = record.name;
    object["read"] = record.read;
    if (outcome.digest) {
        object["size"] = outcome.digest->size;
        object["sha256"] = hexOf(outcome.digest->sha256);
    }
    object["status"] = statusOf(outcome, assembling);
    if (outcome.failure.empty()) {
        object["identical"] = outcome.identical;
        if (assembling) {
            object["assembled"] = outcome.assembled;
            if (!outcome.assembled)
                object["assembly"] = outcome.assembly;
        }
    } else {
        object["failure"] = outcome.failure;
    }
    object["marks"] = outcome.marked;
    object["messages"] = messageLines(record.messages);
    return lineOf(object);
}

std::string summaryObject(const CheckTally& tally)
{
    Object object;
    object["type"] = "summary";
    object["read"] = tally.read;
    object["listed"] = tally.listed;
    object["identical"] = tally.identical;
    if (tally.assembling)
        object["assembled"] = tally.assembled;
    object["marks"] = tally.marked;
    object["failed"] = tally.failed;
    object["failures"] = Object::object();
    for (const auto& [kind, count] : tally.failures)
        object["failures"][kind] = count;
    return lineOf(object);
}

namespace {
using Parsed = nlohmann::json;

// Why a line is not one of --check's objects.
struct BadRecord {
    std::string why;
};

// The members of an object read back, each of the type it must have.
class Members {
public:
    explicit Members(const Parsed& object) : object_(object) {}

    bool has(const char* name) const { return object_.contains(name); }
    const Parsed& at(const char* name) const
    {
        const auto found = object_.find(name);
        if (found == object_.end())
            throw BadRecord{std::string("it has no \"") + name + "\""};
        return *found;
    }
    std::string text(const char* name) const { return typed(name, at(name).is_string(), "a string").get<std::string>(); }
    bool flag(const char* name) const { return typed(name, at(name).is_boolean(), "true or false").get<bool>(); }
    std::uint64_t count(const char* name) const
    {
        return typed(name, at(name).is_number_unsigned(), "a count").get<std::uint64_t>();
    }
    std::uint64_t countIn(const Parsed& value, const std::string& name) const
    {
        if (!value.is_number_unsigned())
            throw BadRecord{"its \"" + name + "\" is not a count"};
        return value.get<std::uint64_t>();
    }

private:
    const Parsed& typed(const char* name, bool fits, const char* type) const
    {
        if (!fits)
            throw BadRecord{std::string("its \"") + name + "\" is not " + type};
        return at(name);
    }

    const Parsed& object_;
};

std::array<std::uint8_t, 32> sha256From(const std::string& hex)
{
    std::array<std::uint8_t, 32> sha256{};
    const auto digit = [](char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; };
    const bool wellFormed = hex.size() == 2 * sha256.size() &&
                            std::all_of(hex.begin(), hex.end(), [](char c) {
                                return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                            });
    if (!wellFormed)
        throw BadRecord{"its \"sha256\" is not 64 lower-case hexadecimal digits"};
    for (std::size_t at = 0; at < sha256.size(); ++at)
        sha256[at] = static_cast<std::uint8_t>(digit(hex[2 * at]) << 4 | digit(hex[2 * at + 1]));
    return sha256;
}

std::string messagesFrom(const Parsed& lines)
{
    if (!lines.is_array())
        throw BadRecord{"its \"messages\" is not an array"};
    std::string messages;
    for (const Parsed& line : lines) {
        if (!line.is_string())
            throw BadRecord{"its \"messages\" holds what is not a string"};
        messages += line.get<std::string>() + "\n";
    }
    return messages;
}

ReadClass classFrom(const Members& members)
{
    ReadClass read;
    ClassRecord& record = read.record;
    CheckOutcome& outcome = record.outcome;
    record.name = members.text("name");
    record.read = members.flag("read");
    if (members.has("size") || members.has("sha256"))
        outcome.digest = ClassDigest{members.count("size"), sha256From(members.text("sha256"))};
    const std::string status = members.text("status");
    if (status == "failed") {
        outcome.failure = members.text("failure");
        if (outcome.failure.empty())
            throw BadRecord{"its \"failure\" is empty"};
    } else {
        if (!record.read)
            throw BadRecord{"a class not read can only have failed"};
        outcome.identical = members.flag("identical");
        read.assembling = members.has("assembled");
        if (*read.assembling) {
            outcome.assembled = members.flag("assembled");
            if (!outcome.assembled)
                outcome.assembly = members.text("assembly");
        }
        if (status != statusOf(outcome, *read.assembling))
            throw BadRecord{"its \"status\" is not what its other members tell"};
    }
    outcome.marked = members.flag("marks");
    record.messages = messagesFrom(members.at("messages"));
    return read;
}

CheckTally summaryFrom(const Members& members)
{
    CheckTally tally;
    tally.read = members.count("read");
    tally.listed = members.count("listed");
    tally.identical = members.count("identical");
    tally.assembling = members.has("assembled");
    tally.assembled = tally.assembling ? members.count("assembled") : 0;
    tally.marked = members.count("marks");
    tally.failed = members.count("failed");
    const Parsed& failures = members.at("failures");
    if (!failures.is_object())
        throw BadRecord{"its \"failures\" is not an object"};
    for (const auto& [kind, count] : failures.items())
        tally.failures[kind] = members.countIn(count, "failures\": {\"" + kind);
    return tally;
}
}  // namespace

ReadRecord readRecord(std::string_view line)
{
    const Parsed object = Parsed::parse(line, nullptr, false);
    if (object.is_discarded())
        return std::string("not JSON");
    if (!object.is_object())
        return std::string("not a JSON object");
    try {
        const Members members(object);
        const std::string type = members.text("type");
        if (type == "class")
            return classFrom(members);
        if (type == "summary")
            return summaryFrom(members);
        return std::string("its \"type\" is neither \"class\" nor \"summary\"");
    } catch (const BadRecord& bad) {
        return bad.why;
    }
}

}  // namespace listing
