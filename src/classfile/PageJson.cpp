#include "attributes/AccessFlags.h"
#include "attributes/FieldComments.h"
#include "attributes/LayoutWalk.h"
#include "classfile/ClassLayouts.h"
#include "classfile/PageWalk.h"
#include "classfile/PoolWalk.h"
#include "constpool/PoolEntries.h"

using namespace layout_walk;

namespace {
constexpr std::uint32_t classMagic = 0xCAFEBABE;

// The JSON view of the class page: an item for each field, as the listing
// writes a line for each, with what its comment tells; a table's records in
// its count's item ("records", each record an array of items), the pool's
// entries in its count's ("entries"), the attributes in theirs.
class PageJson : public KeptBody {
public:
    PageJson(ClassOutput& out, const PageValues& values)
        : KeptBody(values.bytes), out_(out), json_(out.json()), values_(&values), pool_(values.model.pool)
    {
    }

    void field(const Part& part, std::uint32_t value)
    {
        const auto index = static_cast<std::uint16_t>(value);
        beginItem(part);
        json_.member("value", value);
        switch (part.page) {
        case PageForm::Magic:
            if (value != classMagic)
                json_.member("marked", true);
            break;
        case PageForm::ClassFlags: flags(index, FlagContext::Class); break;
        case PageForm::FieldFlags: flags(index, FlagContext::Field); break;
        case PageForm::MethodFlags: flags(index, FlagContext::Method); break;
        case PageForm::ClassIndex:
            if (index != 0)
                classEntry(index);
            break;
        case PageForm::Interface: classEntry(index); break;
        case PageForm::MemberText: text(utf8At(pool_, index, offsetBehind(part.width))); break;
        case PageForm::Pool:
            json_.key("entries");
            pool_walk::jsonPool(out_, *pool_, value);
            break;
        default: break;
        }
        json_.endObject();
    }

    // A table's count: its records follow in its item.
    void count(const Part& part, std::uint32_t count)
    {
        beginItem(part);
        json_.member("value", count);
        json_.key("records");
        json_.beginArray();
    }
    void tag(const Part&, std::uint32_t, const Case&) {}

    class Records {
    public:
        explicit Records(JsonWriter& json) : json_(json) {}
        ~Records()
        {
            json_.endArray();
            json_.endObject();
        }
        Records(const Records&) = delete;
        Records& operator=(const Records&) = delete;

    private:
        JsonWriter& json_;
    };
    Records nest() { return Records(json_); }
    Records block() { return Records(json_); }

    // A record: an array of its items; a member record's walk works over
    // that member's values.
    class Record {
    public:
        Record(PageJson& walker, const MemberInfo* member)
            : json_(walker.json_), values_(walker.at_, walker.values_, member)
        {
            json_.beginArray();
        }
        ~Record() { json_.endArray(); }
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;

    private:
        JsonWriter& json_;
        MemberValues values_;
    };
    Record record(const Part& table, std::uint32_t index)
    {
        const ArenaArray<MemberInfo>* members = values_->model.members(table);
        return Record(*this, members ? &(*members)[index] : nullptr);
    }

    void attributes(const Part& part, std::uint32_t count)
    {
        beginItem(part);
        json_.member("value", count);
        json_.key("attributes");
        jsonAttributeList(out_, *values_->model.attributes, offsetBehind(0));
        json_.endObject();
    }

private:
    std::uint32_t offsetBehind(std::uint8_t width) const
    {
        return values_->offset + static_cast<std::uint32_t>(at_ - values_->bytes) - width;
    }

    void beginItem(const Part& part)
    {
        json_.beginItem(part.label, offsetBehind(part.width), at_ - part.width, part.width);
    }

    void flags(std::uint16_t value, FlagContext context)
    {
        json_.flagWords(AccessFlags(value, context).words(Reading::Current));
    }

    void text(const std::string& resolved)
    {
        json_.member("resolved", resolved);
        writeMarked(json_, resolved);
    }

    // The Class entry at the index just taken, described.
    void classEntry(std::uint16_t index)
    {
        LookupSite site(pool_, offsetBehind(2), index, "a Class entry");
        text(poolEntry(pool_, index).getVirtualConstant());
    }

    ClassOutput& out_;
    JsonWriter& json_;
    const PageValues* values_;
    const ConstantPoolArray* pool_;
};
}  // namespace

void jsonPage(ClassOutput& out, const Layout& layout, const PageValues& values)
{
    PageJson walker(out, values);
    Walk<PageJson>(walker).layout(layout, 0, 0, nullptr);
}
