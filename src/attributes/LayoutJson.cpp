#include <optional>

#include "attributes/FieldComments.h"
#include "attributes/LayoutWalk.h"
#include "attributes/RunListing.h"
#include "bytecode/CodeListing.h"
#include "constpool/PoolEntries.h"
#include "io/ClassOutput.h"

using namespace layout_walk;

namespace {
// The JSON view of a body: an item for each part, as the listing writes a
// line for each. A table's records go in its count's item ("records", an
// array of records, each an array of items), a union's case in its tag's
// ("items"), the attributes a body holds in their count's ("attributes").
// The records whose count a union's tag gives stand among the items around
// them, as the listing has them.
class JsonBody : public KeptBody {
public:
    JsonBody(ClassOutput& out, const ConstantPoolArray* pool, const WalkedBody& walked, std::uint32_t bodyOffset)
        : KeptBody(walked.body, walked.end, walked.attributesInBody), out_(out), json_(out.json()),
          walked_(walked), pool_(pool), bodyOffset_(bodyOffset), lists_(walked.lists),
          comments_(pool, out.reading())
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        beginItem(part);
        json_.member("value", value);
        writeComment(json_, comments_.of(part.says, value, offsetBehind(part.width)));
        json_.endObject();
    }

    void count(const Part& part, std::uint32_t count)
    {
        if (part.width == 0)
            return;   // the tag above gave it
        beginItem(part);
        json_.member("value", count);
        if (part.kind == PartKind::Bytes) {
            json_.endObject();
            return;
        }
        json_.key("records");
        json_.beginArray();
    }

    void tag(const Part& part, std::uint32_t value, const Case& found)
    {
        beginItem(part);
        json_.member("value", value);
        json_.member("case", comments_.ofTag(found, value));
        if (!found.layout) {
            json_.endObject();
            return;
        }
        json_.key("items");
        json_.beginArray();
    }

    // Closes the item a table's count or a union's tag opened.
    class Opened {
    public:
        explicit Opened(JsonWriter* json) : json_(json) {}
        Opened(Opened&& other) noexcept : json_(other.json_) { other.json_ = nullptr; }
        ~Opened()
        {
            if (!json_)
                return;
            json_->endArray();
            json_->endObject();
        }
        Opened(const Opened&) = delete;
        Opened& operator=(const Opened&) = delete;

    private:
        JsonWriter* json_;
    };
    Opened nest() { return Opened(&json_); }
    Opened block() { return Opened(&json_); }

    // A record of a counted table or list is an array of its items.
    class Record {
    public:
        explicit Record(JsonWriter* json) : json_(json)
        {
            if (json_)
                json_->beginArray();
        }
        Record(Record&& other) noexcept : json_(other.json_) { other.json_ = nullptr; }
        ~Record()
        {
            if (json_)
                json_->endArray();
        }
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;

    private:
        JsonWriter* json_;
    };
    Record record(const Part& table, std::uint32_t) { return Record(table.width != 0 ? &json_ : nullptr); }
    // A list's records close its count's item, which no scope of the walk does.
    void recordsCounted(const Part& table, std::uint32_t)
    {
        if (table.width == 0 || table.kind != PartKind::List)
            return;
        json_.endArray();
        json_.endObject();
    }

    void attributes(const Part& part, std::uint32_t count)
    {
        const AttributeArray& list = *lists_++;
        beginItem(part);
        json_.member("value", count);
        json_.key("attributes");
        jsonAttributeList(out_, list, offsetBehind(0));
        json_.endObject();
        skip(list);
    }

    void bytes(const Part& part, std::uint32_t count)
    {
        const std::span<const std::uint8_t> run(at_, count);
        const std::uint32_t runOffset = offsetBehind(0);
        at_ += count;
        if (part.says == Says::Instructions) {
            json_.beginGroup("code", runOffset, count);
            json_.key("instructions");
            instructions(run, runOffset);
            json_.endObject();
            return;
        }
        json_.beginItem("bytes", runOffset, run.data(), count);
        if (part.says == Says::TextLines) {
            const std::vector<std::string_view> lines = textLines(run);
            if (!lines.empty()) {
                json_.key("lines");
                json_.beginArray();
                for (const std::string_view line : lines)
                    json_.string(line);
                json_.endArray();
            }
        }
        json_.endObject();
    }

private:
    // The name is the label without the spaces some labels carry for the
    // early listing's columns.
    void beginItem(const Part& part)
    {
        std::string_view name = part.label;
        while (!name.empty() && name.front() == ' ')
            name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ')
            name.remove_suffix(1);
        json_.beginItem(name.empty() ? std::string_view("value") : name, offsetBehind(part.width),
                        at_ - part.width, part.width);
    }

    // The code's instructions, its locals named by the last
    // LocalVariableTable of the attributes that follow it, as listed.
    void instructions(std::span<const std::uint8_t> code, std::uint32_t codeOffset)
    {
        std::optional<LocalNames> names;
        nameLocals(names, out_, pool_, walked_, lists_, bodyOffset_);
        CodeListing(out_, code, pool_, names ? &*names : nullptr, codeOffset).json();
    }

    std::uint32_t offsetBehind(std::uint8_t width) const
    {
        return bodyOffset_ + static_cast<std::uint32_t>(at_ - walked_.body) - width;
    }

    ClassOutput& out_;
    JsonWriter& json_;
    const WalkedBody& walked_;
    const ConstantPoolArray* pool_;
    std::uint32_t bodyOffset_;
    const AttributeArray* lists_;
    FieldComments comments_;
};

// The attribute's name as its name index gives it, and how it is held.
void attributeHead(JsonWriter& json, const AttributeInfo& attribute, std::uint32_t offset)
{
    const std::string_view name = utf8Text(attribute.pool, attribute.attribute_name);
    json.beginGroup("attribute", offset, std::size_t{6} + attribute.attribute_length);
    json.member("attribute", name);
    const bool damaged =
        attribute.form == AttributeForm::Raw && static_cast<const RawAttribute&>(attribute).damaged;
    json.member("form", attribute.form == AttributeForm::Layout ? "layout" : damaged ? "damaged" : "raw");
    json.key("items");
    json.beginArray();
    std::uint8_t head[6];
    for (int i = 0; i < 2; ++i)
        head[i] = static_cast<std::uint8_t>(attribute.attribute_name >> (8 * (1 - i)));
    for (int i = 0; i < 4; ++i)
        head[2 + i] = static_cast<std::uint8_t>(attribute.attribute_length >> (8 * (3 - i)));
    json.beginItem("attribute_name", offset, head, 2);
    json.member("value", static_cast<std::int64_t>(attribute.attribute_name));
    json.member("resolved", name);
    if (damaged)
        json.member("marked", true);
    json.endObject();
    json.beginItem("attribute_length", offset + 2, head + 2, 4);
    json.member("value", static_cast<std::int64_t>(attribute.attribute_length));
    json.endObject();
}
}  // namespace

void jsonAttribute(ClassOutput& out, const AttributeInfo& attribute, std::uint32_t offset)
{
    JsonWriter& json = out.json();
    attributeHead(json, attribute, offset);
    const WalkedBody walked = walkedBody(attribute);
    JsonBody body(out, attribute.pool, walked, bodyOffset(offset));
    Walk<JsonBody>(body).layout(walked.layout, 0, 0, nullptr);
    json.endArray();
    json.endObject();
}

void jsonAttributeList(ClassOutput& out, const AttributeArray& attributes, std::uint32_t offset)
{
    out.json().beginArray();
    for (const auto& attribute : attributes) {
        jsonAttribute(out, *attribute, offset);
        offset += 6 + attribute->attribute_length;
    }
    out.json().endArray();
}
