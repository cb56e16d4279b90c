/*
 * Reads the constant pool from the input, lists it, turns it into JSON and writes it back. Each of
 * the four walks starts at slot 1 and steps by the slots an entry takes, so the second slot of a
 * two-slot entry is passed over. The reading comes first: it fills the slots and records the
 * offsets that the JSON view and the messages rely on. The functions in `detail` print
 * floating-point values and deal with empty entries, unnamed reference kinds and unknown tags.
 */
#include "classfile/PoolWalk.h"

#include <array>
#include <string>

#include "core/TextFormat.h"
#include "io/ClassOutput.h"
#include "io/Console.h"
#include "io/Failure.h"

namespace pool_walk::detail {

void listNumber(ClassOutput& out, Form form, const ConstantIndexed& entry)
{
    out.toValue();
    // The current reading prints the text the entry makes of itself; the other hands the raw field
    // words to the output. A form that is neither prints nothing.
    switch (form) {
    case Form::Float:
        if (out.current())
            out.printString(static_cast<const ConstantFloat&>(entry).getFloat());
        else
            out.printFloat(entry.fields[0]);
        break;
    case Form::Double:
        if (out.current())
            out.printString(static_cast<const ConstantDouble&>(entry).getDouble());
        else
            out.printDouble(entry.fields[0], entry.fields[1]);
        break;
    default: break;
    }
}

void stopReadingEmpty(ClassInput& in) { fatalStop(in.console(), "ConstantPool::read - internal error\n", 1); }

void listEmpty(ClassOutput& out, const ConstantPool& entry) { out.printString(earlyTagName(entry.getTag())); }

void stopWritingEmpty(CodeSink& sink) { fatalStop(sink.console(), "ConstantPool::dump - internal error\n", 1); }

void checkReferenceKind(ClassInput& in, const ConstantIndexed& entry, std::uint32_t index)
{
    const auto kind = static_cast<std::uint8_t>(entry.fields[0]);
    Console& console = in.console();
    // A kind with a name ends the check here. An unnamed one is only reported: the entry keeps its
    // value and the read goes on.
    if (referenceKindName(kind) || !console.pending(Report::ReferenceKind))
        return;
    // The kind is the byte right after the tag, so an entry at offset 0x20 is reported at 0x21.
    console.reportOnce(Report::ReferenceKind, "method handle at index 0x" + text::upperHex(index, 4) +
                                                  " has reference kind " + std::to_string(kind) +
                                                  ", where 1 to 9 was expected; shown as " + std::string(marker) +
                                                  " (at offset 0x" + text::upperHex(entry.offset + 1, 4) + ")\n");
}

namespace {
// The end of a read at a tag that names no entry. `offset` is the tag byte's.
[[noreturn]] void failUnknownTag(std::uint8_t tagByte, std::uint32_t index, std::uint32_t offset)
{
    throw FailureMessage{"unknown constant pool tag 0x" + text::upperHex(tagByte, 2) + " at index 0x" +
                         text::upperHex(index, 4) + ", where 1 to 12 or 15 to 20 was expected (at offset 0x" +
                         text::upperHex(offset, 4) + ")"};
}

}  // namespace

}  // namespace pool_walk::detail

namespace pool_walk {

void readPool(ClassInput& in, ConstantPoolArray& pool, std::uint32_t slots, ModelArena& arena)
{
    // Slot 0 is filled whatever `slots` is, so the pool must have at least one slot even for a
    // count of 0.
    pool[0] = arena.make<ConstantPool>(&pool);
    for (std::uint32_t i = 1; i < slots;) {
        // Taken before the tag is read, so that the entry's offset is that of its tag byte.
        const std::uint32_t offset = in.bytesRead();
        const std::uint8_t tagByte = in.readU1();
        ArenaPtr<ConstantPool> entry = createConstant(in.reading(), tagByte, &pool, &arena);
        // The tag byte is already consumed, hence the step back by one.
        if (!entry && in.current())
            detail::failUnknownTag(tagByte, i, in.bytesRead() - 1);
        if (!entry)   // the early reading stops at a tag it does not know
            fatalStop(in.console(),
                      "ClassFile::readConstantPool - illegal case\naddress " + text::lowerHex(in.bytesRead()) +
                          " - tag " + text::lowerHex(tagByte) + " - index " + text::lowerHex(i) + "\n",
                      1);
        entry->offset = offset;
        // The entry moves into its slot before its fields are read; from here on `entry` is empty
        // and only `pool[i]` may be used.
        pool[i] = std::move(entry);
        // An entry takes one slot or two (the rows are held to it).
        const std::uint32_t taken = readEntry(in, *pool[i], i);
        // The second slot gets an empty entry for lookups to find. With 5 slots, a two-slot entry
        // at 4 gets none, as slot 5 would lie past the end; `i` then becomes 6 and the loop ends.
        if (taken > 1 && i + 1 < slots)
            pool[i + 1] = arena.make<ConstantPool>(&pool);
        i += taken;
    }
}

void listPool(ClassOutput& out, const ConstantPoolArray& pool, std::uint32_t slots)
{
    const bool braced = out.braced();
    for (std::uint32_t i = 1; i < slots;) {
        const ConstantPool& entry = poolEntry(&pool, i);
        out.toIndent();
        std::uint32_t taken = 0;
        if (braced) {
            out.printString("// index: ");
            out.printHex16(static_cast<std::uint16_t>(i));
            out.newLine();
            out.toIndent();
            out.printString("{");
            taken = listEntry(out, entry);
            out.printString("},");
        } else {
            out.printString("[");
            out.printHex16(static_cast<std::uint16_t>(i));
            out.printString("]  ");
            taken = listEntry(out, entry);
        }
        i += taken;
        out.newLine();
        // `i` is already the next entry's index here, so the empty line stands between entries and
        // not after the last.
        if (braced && i < slots)
            out.newLine();
    }
}

namespace {
// An entry of fixed fields: its bytes as its description lays them out.
void jsonIndexed(JsonWriter& json, const pool_layout::Entry& layout, const ConstantIndexed& entry)
{
    std::array<std::uint8_t, 1 + 4 * pool_layout::maxFields> bytes{};
    bytes[0] = static_cast<std::uint8_t>(entry.getTag());
    // The fields are held as numbers, so their bytes are rebuilt high byte first behind the tag: a
    // two-byte field of 0x1234 gives 0x12, 0x34.
    std::size_t size = 1;
    // The rows hold each entry to at most maxFields fields of at most 4 bytes.
    for (int i = 0; i < layout.count && i < pool_layout::maxFields; ++i)
        for (int byte = layout.fields[i].size - 1; byte >= 0 && size < bytes.size(); --byte)
            bytes[size++] = static_cast<std::uint8_t>(entry.fields[i] >> (8 * byte));
    json.memberHex("hex", bytes.data(), size);
    json.memberOwn("tag", layout.keyword);
    // The first field's form decides: a number gives a single value and returns, anything else
    // goes on to the array of fields.
    switch (layout.fields[0].form) {
    // Narrowed to a signed 32-bit value before widening, so 0xFFFFFFFF comes out as -1 and not
    // 4294967295.
    case Form::Integer: json.member("value", std::int64_t{static_cast<std::int32_t>(entry.fields[0])}); return;
    case Form::Long: {
        // The high word comes first and is widened before the shift; words 1 and 0 give
        // 4294967296.
        const std::uint64_t bits = std::uint64_t{entry.fields[0]} << 32 | entry.fields[1];
        // Written as a string, which keeps every digit for JSON readers that hold numbers as
        // doubles.
        json.member("value", std::to_string(static_cast<std::int64_t>(bits)));
        return;
    }
    case Form::Float: json.member("value", static_cast<const ConstantFloat&>(entry).getFloat()); return;
    case Form::Double: json.member("value", static_cast<const ConstantDouble&>(entry).getDouble()); return;
    default: break;
    }
    json.key("fields");
    json.beginArray();
    // A file offset; less the entry's offset it is also the field's place in `bytes`. For an entry
    // at 100 the first field stands at 101, index 1.
    std::uint32_t at = entry.offset + 1;
    for (int i = 0; i < layout.count; ++i) {
        const Field& field = layout.fields[i];
        json.beginItem(field.name, at, bytes.data() + (at - entry.offset), field.size);
        json.member("value", entry.fields[i]);
        // The name is looked up from the first field, so a field of this form has to be the first
        // of its entry.
        if (field.form == Form::Kind) {
            const char* name = referenceKindName(static_cast<std::uint8_t>(entry.fields[0]));
            json.member("resolved", name ? std::string_view(name) : marker);
            if (!name)
                json.member("marked", true);
        }
        json.endObject();
        at += field.size;
    }
    json.endArray();
}

void jsonEntry(JsonWriter& json, const ConstantPool& entry, std::uint32_t index)
{
    json.beginObject();
    json.member("index", index);
    json.member("offset", entry.offset);
    const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag()));
    // An entry whose tag has no layout gets only its index, offset and tag name, with no length or
    // bytes.
    if (!layout) {
        json.member("tag", earlyTagName(entry.getTag()));
    } else if (layout->shape == pool_layout::Shape::Text) {
        const auto& text = static_cast<const ConstantText&>(entry);
        // The tag and the two-byte length, high byte first, are rebuilt here; a text of 5 bytes
        // thus has a length of 8 in all.
        const std::uint8_t head[3] = {static_cast<std::uint8_t>(entry.getTag()),
                                      static_cast<std::uint8_t>(text.body.length >> 8),
                                      static_cast<std::uint8_t>(text.body.length)};
        json.member("length", 3 + std::uint32_t{text.body.length});
        json.key("hex");
        json.hexRun({head, head + 3}, {text.body.bytes, text.body.bytes + text.body.length});
        json.memberOwn("tag", layout->keyword);
        json.member("value", text.body.text());
    } else {
        // Starts at 1 for the tag byte: two fields of 2 bytes make 5.
        std::uint32_t length = 1;
        for (int i = 0; i < layout->count; ++i)
            length += layout->fields[i].size;
        json.member("length", length);
        jsonIndexed(json, *layout, static_cast<const ConstantIndexed&>(entry));
    }
    json.endObject();
}
}  // namespace

void jsonPool(ClassOutput& out, const ConstantPoolArray& pool, std::uint32_t slots)
{
    JsonWriter& json = out.json();
    json.beginArray();
    for (std::uint32_t i = 1; i < slots;) {
        const ConstantPool& entry = poolEntry(&pool, i);
        jsonEntry(json, entry, i);
        const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag()));
        // Without a layout the step is one slot, so the walk still moves on.
        i += layout ? layout->slots : 1;
    }
    json.endArray();
}

void writePool(CodeSink& sink, const ConstantPoolArray& pool, std::uint32_t slots)
{
    // Slot 0 and the second slots have no bytes in the file and are stepped over. The count is not
    // written here either: PageWriter flushes it before calling.
    for (std::uint32_t i = 1; i < slots;)
        i += writeEntry(sink, poolEntry(&pool, i));
}

}  // namespace pool_walk
