#include "classfile/ClassFile.h"

#include <span>

#include "classfile/PageWalk.h"
#include "io/ClassInput.h"
#include "io/ClassOutput.h"
#include "io/CodeSink.h"

using layouts::page;
namespace section = layouts::section;

void ClassFile::read(ClassInput& in)
{
    // Whatever an earlier read left ends before its memory goes.
    attributes.clear();
    methods.clear();
    fields.clear();
    constant_pool.clear();
    arena.release();
    kept_ = {};
    fixed_ = {};

    const PageRoom room{&constant_pool, &fields, &methods, &attributes};
    std::size_t fixedAt = 0;
    for (std::size_t at = 0; at < page.size(); ++at) {
        const Layout& layout = *page[at].layout;
        const std::size_t fixed = layouts::fixedBytes(layout.parts);
        KeptBytes bytes{std::span<std::uint8_t>(fixed_).subspan(fixedAt, fixed), arena};
        fixedAt += fixed;
        // Kept before the walk too: a read that fails leaves what it took of
        // the fixed fields where they are kept (a foreign magic is told from
        // it).
        kept_[at] = {bytes.data(), in.bytesRead()};
        readPage(in, layout, bytes, room, arena);
        kept_[at].bytes = bytes.data();
    }
}

void ClassFile::print(ClassOutput& out) const
{
    const PageModel model{&constant_pool, &fields, &methods, &attributes};
    if (out.options().json()) {
        printJson(out, model);
        return;
    }
    for (std::size_t at = 0; at < page.size(); ++at) {
        listPage(out, *page[at].layout, {kept_[at].bytes, kept_[at].offset, model});
        if (page[at].emptyLineAfter)
            out.newLine();
    }
}

// The document of the JSON view: the class's name, then the items of every
// section in a row. The document stays open for what follows the class.
void ClassFile::printJson(ClassOutput& out, const PageModel& model) const
{
    JsonWriter& json = out.json();
    json.beginObject();
    json.member("name", out.documentName());
    json.key("items");
    json.beginArray();
    for (std::size_t at = 0; at < page.size(); ++at)
        jsonPage(out, *page[at].layout, {kept_[at].bytes, kept_[at].offset, model});
    json.endArray();
}

void ClassFile::dump(CodeSink& sink) const
{
    const PageModel model{&constant_pool, &fields, &methods, &attributes};
    for (std::size_t at = 0; at < page.size(); ++at)
        writePage(sink, *page[at].layout, {kept_[at].bytes, kept_[at].offset, model});
}

std::uint32_t ClassFile::magic() const
{
    const std::uint8_t* header = kept_[section::Header].bytes;
    return header ? std::uint32_t{header[0]} << 24 | header[1] << 16 | header[2] << 8 | header[3] : 0;
}

std::uint16_t ClassFile::accessFlags() const
{
    const std::uint8_t* indexes = kept_[section::ClassIndexes].bytes;
    return indexes ? static_cast<std::uint16_t>(indexes[0] << 8 | indexes[1]) : 0;
}
