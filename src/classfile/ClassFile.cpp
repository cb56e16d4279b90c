#include "classfile/ClassFile.h"

#include <array>
#include <string>

#include "attributes/AccessFlags.h"
#include "classfile/ClassLayouts.h"
#include "classfile/PageLines.h"
#include "classfile/PageWalk.h"
#include "classfile/PoolWalk.h"
#include "constpool/PoolEntries.h"
#include "core/ListingOptions.h"
#include "core/TextFormat.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"
#include "io/Failure.h"

using CO = ClassOutput;
using namespace page;

namespace {
bool takesTwoSlots(const ConstantPool& entry)
{
    return entry.getTag() == pool_tag::Long || entry.getTag() == pool_tag::Double;
}

// A member table's count, as the bytes the walk of its layout takes.
std::array<std::uint8_t, 2> countBytes(std::uint16_t count)
{
    return {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)};
}

// Fields or methods: the count, then each record read into its slot.
std::uint16_t readMembers(ClassInput& in, const Layout& table, ArenaArray<MemberInfo>& into,
                          const ConstantPoolArray* pool, ModelArena& arena)
{
    std::array<std::uint8_t, 2> count{};
    KeptBytes countRoom(count);
    readPage(in, table, countRoom, nullptr, pool, arena, &into);
    return static_cast<std::uint16_t>(count[0] << 8 | count[1]);
}
}  // namespace

void ClassFile::read(ClassInput& in)
{
    // Whatever an earlier read left ends before its memory goes.
    attributes.clear();
    methods.clear();
    fields.clear();
    constant_pool.clear();
    arena.release();
    header = {};
    indexes = nullptr;

    KeptBytes headerBytes(header);
    readPage(in, layouts::header, headerBytes, nullptr, &constant_pool, arena);
    constant_pool_size = in.readU2();
    constant_pool.startRead(in, constant_pool_size > 0 ? constant_pool_size : 1);
    readConstantPool(in);
    accessFlagsOffset = in.bytesRead();
    KeptBytes indexBytes(arena);
    indexBytes.reserve(layouts::fixedBytes(layouts::classIndexes.parts));
    readPage(in, layouts::classIndexes, indexBytes, nullptr, &constant_pool, arena);
    indexes = indexBytes.data();
    fields_count = readMembers(in, layouts::fields, fields, &constant_pool, arena);
    methods_count = readMembers(in, layouts::methods, methods, &constant_pool, arena);
    attributesOffset = in.bytesRead();
    attributes_count = in.readU2();
    readAttributes(in, attributes_count, attributes, &constant_pool, arena);
}

namespace {
// The end of a read at a tag that names no entry. `offset` is the tag byte's.
[[noreturn]] void failUnknownTag(std::uint8_t tagByte, std::uint32_t index, std::uint32_t offset)
{
    throw FailureMessage{"unknown constant pool tag 0x" + text::upperHex(tagByte, 2) + " at index 0x" +
                         text::upperHex(index, 4) + ", where 1 to 12 or 15 to 20 was expected (at offset 0x" +
                         text::upperHex(offset, 4) + ")"};
}
}

void ClassFile::readConstantPool(ClassInput& in)
{
    constant_pool[0] = arena.make<ConstantPool>(&constant_pool);
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const std::uint32_t offset = in.bytesRead();
        std::uint8_t tagByte = in.readU1();
        ArenaPtr<ConstantPool> entry = createConstant(in.reading(), tagByte, &constant_pool, &arena);
        if (!entry && in.current())
            failUnknownTag(tagByte, i, in.bytesRead() - 1);
        if (!entry)
            fatalStop(in.console(),
                      "ClassFile::readConstantPool - illegal case\naddress " + text::lowerHex(in.bytesRead()) +
                          " - tag " + text::lowerHex(tagByte) + " - index " + text::lowerHex(i) + "\n",
                      1);
        entry->offset = offset;
        constant_pool[i] = std::move(entry);
        pool_walk::readEntry(in, *constant_pool[i]);
        if (tagByte == pool_tag::MethodHandle)
            static_cast<const ConstantMethodHandle&>(*constant_pool[i]).reportUnknownKind(i);
        if ((tagByte == pool_tag::Long || tagByte == pool_tag::Double) && i + 1 < constant_pool_size)
            constant_pool[++i] = arena.make<ConstantPool>(&constant_pool);
        else if (tagByte == pool_tag::Long || tagByte == pool_tag::Double)
            ++i;
    }
}

void ClassFile::dump(CodeSink& sink) const
{
    writePage(sink, layouts::header, {header.data(), 0});
    sink.writeU2(constant_pool_size);
    dumpConstantPool(sink);
    writePage(sink, layouts::classIndexes, {indexes, accessFlagsOffset});
    const auto fieldsCount = countBytes(fields_count);
    writePage(sink, layouts::fields, {fieldsCount.data(), 0, nullptr, &fields});
    const auto methodsCount = countBytes(methods_count);
    writePage(sink, layouts::methods, {methodsCount.data(), 0, nullptr, &methods});
    sink.writeU2(attributes_count);
    dumpAttributes(sink, attributes);
}

void ClassFile::dumpConstantPool(CodeSink& sink) const
{
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const ConstantPool& entry = poolEntry(&constant_pool, i);
        pool_walk::writeEntry(sink, entry);
        if (takesTwoSlots(entry))
            ++i;
    }
}

void ClassFile::printConstantPool(ClassOutput& out) const
{
    const bool braced = out.braced();
    for (std::uint32_t i = 1; i < constant_pool_size; ++i) {
        const ConstantPool& entry = poolEntry(&constant_pool, i);
        out.toIndent();
        if (braced) {
            out.printString("// index: ");
            out.printHex16(static_cast<std::uint16_t>(i));
            out.newLine();
            out.toIndent();
            out.printString("{");
            pool_walk::listEntry(out, entry);
            out.printString("},");
        } else {
            out.printString("[");
            out.printHex16(static_cast<std::uint16_t>(i));
            out.printString("]  ");
            pool_walk::listEntry(out, entry);
        }
        if (takesTwoSlots(entry))
            ++i;
        out.newLine();
        if (braced && i + 1 < constant_pool_size)
            out.newLine();
    }
}

void ClassFile::printPoolSection(ClassOutput& out) const
{
    framedTitle(out, "Constant Pool");
    if (out.braced()) {
        out.toIndent();
        out.printString("constant_pool [");
        out.printDec16(constant_pool_size);
        out.printString("] = ");
    } else {
        labelValue(out, "constant_pool_size");
        out.printDec16(constant_pool_size);
    }
    out.newLine();
    {
        ArrayBlock block(out);
        printConstantPool(out);
    }
    out.newLine();
}

void ClassFile::printClassAttributes(ClassOutput& out) const
{
    const bool braced = out.braced();
    framedTitle(out, "Attributes for class");
    arrayHead(out, "attributes [", "attributes_count", attributes_count, "] =");
    if (!braced)
        out.newLine();
    {
        BlockScope block(out, "}", FlatLines::AtIndent, Braces::Nested);
        std::uint32_t offset = attributesOffset + 2;
        for (const auto& attribute : attributes) {
            printAttribute(out, *attribute, offset);
            offset += 6 + attribute->attribute_length;
            out.newLine();
        }
    }
    if (!braced)
        out.newLine();
}

void ClassFile::print(ClassOutput& out) const
{
    listPage(out, layouts::header, {header.data(), 0}, &constant_pool);
    out.newLine();

    printPoolSection(out);

    listPage(out, layouts::classIndexes, {indexes, accessFlagsOffset}, &constant_pool);
    out.newLine();

    const auto fieldsCount = countBytes(fields_count);
    listPage(out, layouts::fields, {fieldsCount.data(), 0, nullptr, &fields}, &constant_pool);
    out.newLine();
    const auto methodsCount = countBytes(methods_count);
    listPage(out, layouts::methods, {methodsCount.data(), 0, nullptr, &methods}, &constant_pool);
    out.newLine();

    printClassAttributes(out);
}
