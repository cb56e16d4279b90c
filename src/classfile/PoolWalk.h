#pragma once

#include "constpool/PoolEntries.h"
#include "constpool/PoolLayouts.h"

#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

// The walks of a pool entry's fields after its tag, as its tag's description
// (constpool/PoolLayouts.h) gives them: read, listed (the part of the entry's
// line after the index, in either style) and written back with its tag.
namespace pool_walk {

using pool_layout::Field;
using pool_layout::Form;

namespace detail {
inline void listIndex(ClassOutput& out, const Field& field, std::uint32_t value)
{
    out.toValue();
    out.printHex16(static_cast<std::uint16_t>(value));
    if (!field.comment.empty())
        out.printString(field.comment);
}

inline void listKind(ClassOutput& out, std::uint32_t value)
{
    const char* name = referenceKindName(static_cast<std::uint8_t>(value));
    out.toValue();
    out.printDec8(static_cast<std::uint8_t>(value));
    out.printString(" /* ");
    out.printString(name ? std::string_view(name) : marker);
    out.printString(" */");
}

// A float or double on one line: the current reading shows it as the entry
// answers for it, exactly.
void listNumber(ClassOutput& out, Form form, const ConstantIndexed& entry);
// The empty entry's, out of the loops' way.
[[noreturn]] void stopReadingEmpty(ClassInput& in);
void listEmpty(ClassOutput& out, const ConstantPool& entry);
[[noreturn]] void stopWritingEmpty(CodeSink& sink);
// The report of a reference kind without a name, for the entry at `index`.
void checkReferenceKind(ClassInput& in, const ConstantIndexed& entry, std::uint32_t index);
}  // namespace detail

// By the entry's shape rather than a loop over its fields.
inline void read(ClassInput& in, const pool_layout::Entry& layout, ConstantIndexed& entry)
{
    using pool_layout::Shape;
    switch (layout.shape) {
    case Shape::U2: entry.fields[0] = in.readU2(); break;
    case Shape::U2U2: entry.fields[0] = in.readU2(); entry.fields[1] = in.readU2(); break;
    case Shape::U1U2: entry.fields[0] = in.readU1(); entry.fields[1] = in.readU2(); break;
    case Shape::U4: entry.fields[0] = in.readU4(); break;
    case Shape::U4U4: entry.fields[0] = in.readU4(); entry.fields[1] = in.readU4(); break;
    case Shape::Text: break;   // readText's
    }
}

// A number on one line; the second index on a line of its own, at the value
// column, always with its comment.
inline void list(ClassOutput& out, const pool_layout::Entry& layout, const ConstantIndexed& entry)
{
    out.printString(layout.keyword);
    switch (layout.fields[0].form) {
    case Form::Index: detail::listIndex(out, layout.fields[0], entry.fields[0]); break;
    case Form::Kind: detail::listKind(out, entry.fields[0]); break;
    case Form::Integer: out.toValue(); out.printDec32(entry.fields[0]); return;
    case Form::Long: out.toValue(); out.printHex64(entry.fields[0], entry.fields[1]); return;
    default: detail::listNumber(out, layout.fields[0].form, entry); return;
    }
    if (layout.count > 1) {
        out.newLine();
        out.toValue();
        out.printHex16(static_cast<std::uint16_t>(entry.fields[1]));
        out.printString(layout.fields[1].comment);
    }
}

inline void write(CodeSink& sink, const pool_layout::Entry& layout, const ConstantIndexed& entry)
{
    using pool_layout::Shape;
    sink.writeU1(static_cast<std::uint32_t>(entry.getTag()));
    switch (layout.shape) {
    case Shape::U2: sink.writeU2(entry.fields[0]); break;
    case Shape::U2U2: sink.writeU2(entry.fields[0]); sink.writeU2(entry.fields[1]); break;
    case Shape::U1U2: sink.writeU1(entry.fields[0]); sink.writeU2(entry.fields[1]); break;
    case Shape::U4: sink.writeU4(entry.fields[0]); break;
    case Shape::U4U4: sink.writeU4(entry.fields[0]); sink.writeU4(entry.fields[1]); break;
    case Shape::Text: break;   // writeText's
    }
}

// A text: its length, then its bytes, kept in the model's arena.
inline void readText(ClassInput& in, ConstantText& entry)
{
    const std::uint16_t length = in.readU2();
    std::uint8_t* room = nullptr;
    if (length > 0) {
        room = entry.body.store->allocateBytes(length);
        in.readInto(room, length);
    }
    entry.body.keep(room, length, in.current());
}

inline void listText(ClassOutput& out, const pool_layout::Entry& layout, const ConstantText& entry)
{
    out.printString(layout.keyword);
    out.toValue();
    out.printString("\"");
    out.printString(entry.body.text());
    out.printString("\"");
}

inline void writeText(CodeSink& sink, const ConstantText& entry)
{
    sink.writeU1(static_cast<std::uint32_t>(entry.getTag()));
    sink.writeU2(entry.body.length);
    sink.writeBytes(entry.body.bytes, entry.body.length);
}

// Only the entries of the described tags are ConstantIndexed or, for a text,
// ConstantText (createConstant makes them). The empty entry is never read
// or written back: that would be a fault of the pool loops, which stops the
// run; it is listed by its name. Each answers the slots the entry takes.
inline std::uint32_t readEntry(ClassInput& in, ConstantPool& entry, std::uint32_t index)
{
    const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag()));
    if (!layout)
        detail::stopReadingEmpty(in);
    if (layout->shape == pool_layout::Shape::Text) {
        readText(in, static_cast<ConstantText&>(entry));
        return layout->slots;
    }
    read(in, *layout, static_cast<ConstantIndexed&>(entry));
    if (layout->check == pool_layout::Check::ReferenceKind)
        detail::checkReferenceKind(in, static_cast<const ConstantIndexed&>(entry), index);
    return layout->slots;
}

inline std::uint32_t listEntry(ClassOutput& out, const ConstantPool& entry)
{
    const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag()));
    if (!layout) {
        detail::listEmpty(out, entry);
        return 1;
    }
    if (layout->shape == pool_layout::Shape::Text)
        listText(out, *layout, static_cast<const ConstantText&>(entry));
    else
        list(out, *layout, static_cast<const ConstantIndexed&>(entry));
    return layout->slots;
}

inline std::uint32_t writeEntry(CodeSink& sink, const ConstantPool& entry)
{
    const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag()));
    if (!layout)
        detail::stopWritingEmpty(sink);
    if (layout->shape == pool_layout::Shape::Text)
        writeText(sink, static_cast<const ConstantText&>(entry));
    else
        write(sink, *layout, static_cast<const ConstantIndexed&>(entry));
    return layout->slots;
}

// The pool's entries after slot 0, `slots` being the pool's count: each is
// read into its slot (and the second slot of an entry that takes two filled
// with the empty entry), listed with its index, or written back.
void readPool(ClassInput& in, ConstantPoolArray& pool, std::uint32_t slots, ModelArena& arena);
void listPool(ClassOutput& out, const ConstantPoolArray& pool, std::uint32_t slots);
// The JSON view: an array of the entries, each an object of its index,
// offset, length, bytes in hex and tag, and its value or its fields.
void jsonPool(ClassOutput& out, const ConstantPoolArray& pool, std::uint32_t slots);
void writePool(CodeSink& sink, const ConstantPoolArray& pool, std::uint32_t slots);

}  // namespace pool_walk
