/*
 * Writes the fixed pieces of a class page straight to the output passed in, keeping no state of
 * its own. Each line is ended here except the one labelValue starts: it stops at the value column,
 * where the caller prints the value and ends the line.
 */
#include "classfile/PageLines.h"

#include "attributes/AttributeInfo.h"

namespace page {
void separator(ClassOutput& out)
{
    out.printString("//////////////////////////////////////////////////////////////////////////");
    out.newLine();
}

void framedTitle(ClassOutput& out, const char* title)
{
    separator(out);
    out.printString("// ");
    out.toIndent();
    out.printString(title);
    out.newLine();
    separator(out);
}

void bytesAfterClass(ClassOutput& out, std::span<const std::uint8_t> bytes)
{
    framedTitle(out, "Bytes after the end of the class");
    printRawBody(out, bytes);
}

void jsonBytesAfterClass(ClassOutput& out, std::span<const std::uint8_t> bytes, std::uint32_t offset)
{
    JsonWriter& json = out.json();
    json.key("bytes_after_end");
    json.beginItem("bytes_after_end", offset, bytes.data(), bytes.size());
    json.endObject();
}

void labelValue(ClassOutput& out, std::string_view label)
{
    out.toIndent();
    out.printString(label);
    out.toValue();
}

void arrayHead(ClassOutput& out, const char* name, std::string_view countLabel, std::uint16_t count, const char* close)
{
    // `name` brings its own opening bracket, as in "fields [", and `close` the rest; `countLabel`
    // shows only in the flat style.
    if (out.braced()) {
        out.toIndent();
        out.printString(name);
        out.printHex16(count);
        out.printString(close);
    } else {
        labelValue(out, countLabel);
        out.printHex16(count);
    }
    out.newLine();
}
}  // namespace page
