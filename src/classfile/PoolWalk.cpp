#include "classfile/PoolWalk.h"

#include <string>

#include "core/TextFormat.h"
#include "io/Console.h"
#include "io/Failure.h"

namespace pool_walk::detail {

void listNumber(ClassOutput& out, Form form, const ConstantIndexed& entry)
{
    out.toValue();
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
    if (referenceKindName(kind) || !console.pending(Report::ReferenceKind))
        return;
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
    pool[0] = arena.make<ConstantPool>(&pool);
    for (std::uint32_t i = 1; i < slots;) {
        const std::uint32_t offset = in.bytesRead();
        const std::uint8_t tagByte = in.readU1();
        ArenaPtr<ConstantPool> entry = createConstant(in.reading(), tagByte, &pool, &arena);
        if (!entry && in.current())
            detail::failUnknownTag(tagByte, i, in.bytesRead() - 1);
        if (!entry)   // the early reading stops at a tag it does not know
            fatalStop(in.console(),
                      "ClassFile::readConstantPool - illegal case\naddress " + text::lowerHex(in.bytesRead()) +
                          " - tag " + text::lowerHex(tagByte) + " - index " + text::lowerHex(i) + "\n",
                      1);
        entry->offset = offset;
        pool[i] = std::move(entry);
        // An entry takes one slot or two (the rows are held to it).
        const std::uint32_t taken = readEntry(in, *pool[i], i);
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
        if (braced && i < slots)
            out.newLine();
    }
}

void writePool(CodeSink& sink, const ConstantPoolArray& pool, std::uint32_t slots)
{
    for (std::uint32_t i = 1; i < slots;)
        i += writeEntry(sink, poolEntry(&pool, i));
}

}  // namespace pool_walk
