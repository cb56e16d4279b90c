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

// Unrolled rather than looped over the fields: only the first may be a
// byte, and the second is always an index (PoolLayouts.h checks both).
inline void read(ClassInput& in, const pool_layout::Entry& layout, ConstantIndexed& entry)
{
    entry.fields[0] = layout.fields[0].size == 1 ? in.readU1() : in.readU2();
    if (layout.count > 1)
        entry.fields[1] = in.readU2();
}

namespace detail {
inline void listIndex(ClassOutput& out, const Field& field, std::uint16_t value)
{
    out.toValue();
    out.printHex16(value);
    if (!field.comment.empty())
        out.printString(field.comment);
}

inline void listKind(ClassOutput& out, std::uint16_t value)
{
    const char* name = referenceKindName(static_cast<std::uint8_t>(value));
    out.toValue();
    out.printDec8(static_cast<std::uint8_t>(value));
    out.printString(" /* ");
    out.printString(name ? std::string_view(name) : marker);
    out.printString(" */");
}
}  // namespace detail

// The second field on a line of its own, at the value column, always with
// its comment.
inline void list(ClassOutput& out, const pool_layout::Entry& layout, const ConstantIndexed& entry)
{
    out.printString(layout.keyword);
    if (layout.fields[0].form == Form::Kind)
        detail::listKind(out, entry.fields[0]);
    else
        detail::listIndex(out, layout.fields[0], entry.fields[0]);
    if (layout.count > 1) {
        out.newLine();
        out.toValue();
        out.printHex16(entry.fields[1]);
        out.printString(layout.fields[1].comment);
    }
}

inline void write(CodeSink& sink, const pool_layout::Entry& layout, const ConstantIndexed& entry)
{
    sink.writeU1(static_cast<std::uint32_t>(entry.getTag()));
    if (layout.fields[0].size == 1)
        sink.writeU1(entry.fields[0]);
    else
        sink.writeU2(entry.fields[0]);
    if (layout.count > 1)
        sink.writeU2(entry.fields[1]);
}


// An entry of any tag: by the walks above when its tag has a description,
// by the entry's own operations while its fields are values.
// Only the entries of the described tags are ConstantIndexed (createConstant
// makes them).
inline void readEntry(ClassInput& in, ConstantPool& entry)
{
    if (const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag())))
        read(in, *layout, static_cast<ConstantIndexed&>(entry));
    else
        entry.read(in);
}

inline void listEntry(ClassOutput& out, const ConstantPool& entry)
{
    if (const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag())))
        list(out, *layout, static_cast<const ConstantIndexed&>(entry));
    else
        entry.print(out);
}

inline void writeEntry(CodeSink& sink, const ConstantPool& entry)
{
    if (const pool_layout::Entry* layout = pool_layout::forTag(static_cast<std::uint8_t>(entry.getTag())))
        write(sink, *layout, static_cast<const ConstantIndexed&>(entry));
    else
        entry.dump(sink);
}

}  // namespace pool_walk
