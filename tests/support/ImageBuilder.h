/*
 * Collects named resources and serialises them on demand into a single string, so a test can make
 * an image without a JDK. Adding only stores a resource; bytes() does the layout in one pass,
 * gathering locations, strings and content in separate buffers because the header needs their
 * sizes first. The redirect table is computed from the full names, and doing so also fills slots_,
 * which then orders the offsets table. That scratch member is rewritten on each bytes() call, so
 * one builder should not be serialised from two threads at once.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Writes a Java runtime image (lib/modules) of the resources given, little
// endian: header, redirect and offsets tables, locations, strings, then the
// resources. The redirect table is built as the image's lookup reads it: a
// bucket of one name holds -1 - its index; a bucket of several holds the
// seed that spreads them over free slots.
class ImageBuilder {
public:
    struct Resource {
        std::string module, parent, base, extension;
        std::string bytes;
        std::uint64_t compressed = 0;   // a compressed size, to claim one
    };

    ImageBuilder& add(Resource resource)
    {
        resources_.push_back(std::move(resource));
        return *this;
    }
    // A class "module/parent/base.class".
    ImageBuilder& addClass(const std::string& module, const std::string& parent, const std::string& base,
                           const std::string& bytes)
    {
        return add({module, parent, base, "class", bytes});
    }

    std::string bytes() const
    {
        const std::uint32_t count = static_cast<std::uint32_t>(resources_.size());
        std::string strings(1, '\0');   // offset 0: the empty name
        std::map<std::string, std::uint32_t> offsets{{"", 0}};
        const auto stringAt = [&](const std::string& text) {
            // The size before appending is the new text's offset: "java.base" added first gets 1,
            // and the next new text gets 11. A repeated text gets its earlier offset.
            auto [it, added] = offsets.emplace(text, static_cast<std::uint32_t>(strings.size()));
            if (added)
                strings.append(text).push_back('\0');
            return it->second;
        };
        std::string locations;
        std::vector<std::uint32_t> locationAt;
        std::string content;
        for (const Resource& r : resources_) {
            locationAt.push_back(static_cast<std::uint32_t>(locations.size()));
            attribute(locations, 1, stringAt(r.module));
            attribute(locations, 2, stringAt(r.parent));
            attribute(locations, 3, stringAt(r.base));
            attribute(locations, 4, stringAt(r.extension));
            // Content offsets count from the start of the resource area, so the size before this
            // resource's bytes are appended is its offset.
            attribute(locations, 5, content.size());
            // This changes only what the location claims; the content is still stored exactly as
            // given.
            attribute(locations, 6, r.compressed);
            attribute(locations, 7, r.bytes.size());
            locations.push_back('\0');
            content += r.bytes;
        }
        // Must run before the offsets loop below, which reads the slots_ it fills.
        const std::vector<std::int32_t> redirect = redirectTable();
        std::string image;
        for (const std::uint32_t value : {0xCAFEDADAu, 0x00010000u, 0u, count, count,
                                          static_cast<std::uint32_t>(locations.size()),
                                          static_cast<std::uint32_t>(strings.size())})
            word(image, value);
        for (const std::int32_t value : redirect)
            word(image, static_cast<std::uint32_t>(value));
        for (const std::uint32_t slot : slots_)
            word(image, locationAt[slot]);
        return image + locations + strings + content;
    }

    static std::uint32_t hash(const std::string& name, std::uint32_t seed = 0x01000193)
    {
        for (const char c : name)
            seed = (seed * 0x01000193) ^ static_cast<std::uint8_t>(c);
        // Clearing the top bit keeps the result within a non-negative 32-bit integer.
        return seed & 0x7FFFFFFF;
    }

private:
    static void word(std::string& out, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<char>(value >> (8 * i)));
    }
    static void attribute(std::string& out, unsigned kind, std::uint64_t value)
    {
        // An absent attribute reads as zero, so offset 0, an empty name or no compressed size
        // takes no space.
        if (value == 0)
            return;
        unsigned length = 1;
        // Finds the fewest bytes that hold the value; stopping at 8 avoids shifting by the full 64
        // bits.
        while (length < 8 && (value >> (8 * length)) != 0)
            ++length;
        // Unlike the header words, the value goes highest byte first: kind 7 with value 300
        // becomes 0x39 0x01 0x2C.
        out.push_back(static_cast<char>(kind << 3 | (length - 1)));
        for (unsigned i = length; i-- > 0;)
            out.push_back(static_cast<char>(value >> (8 * i)));
    }
    std::string nameOf(const Resource& r) const
    {
        // This must be spelled as the lookup spells it, since its hash picks the bucket; an empty
        // parent or extension also drops its separator.
        return "/" + r.module + "/" + (r.parent.empty() ? "" : r.parent + "/") + r.base +
               (r.extension.empty() ? "" : "." + r.extension);
    }

    // The redirect table, and in slots_ the resource at each table slot.
    std::vector<std::int32_t> redirectTable() const
    {
        const std::uint32_t count = static_cast<std::uint32_t>(resources_.size());
        std::vector<std::vector<std::uint32_t>> buckets(count);
        for (std::uint32_t i = 0; i < count; ++i)
            buckets[hash(nameOf(resources_[i])) % count].push_back(i);
        std::vector<std::int32_t> redirect(count, 0);
        std::vector<bool> taken(count, false);
        slots_.assign(count, 0);
        // Shared buckets go first because their slots are dictated by the hash, while a lone name
        // can take whatever slot is left.
        for (std::uint32_t b = 0; b < count; ++b) {
            if (buckets[b].size() < 2)
                continue;
            // Seeds start at 1 so that they stay distinct from 0, an empty bucket, and from the
            // negative direct entries. Full names must differ, as equal ones share a slot under
            // every seed.
            for (std::uint32_t seed = 1;; ++seed) {
                std::vector<std::uint32_t> at;
                for (const std::uint32_t i : buckets[b]) {
                    const std::uint32_t slot = hash(nameOf(resources_[i]), seed) % count;
                    if (taken[slot] || std::find(at.begin(), at.end(), slot) != at.end())
                        break;
                    at.push_back(slot);
                }
                // A seed counts only if it places the whole bucket; nothing is marked taken until
                // then, so a failed try needs no undoing.
                if (at.size() < buckets[b].size())
                    continue;
                for (std::size_t k = 0; k < at.size(); ++k) {
                    taken[at[k]] = true;
                    slots_[at[k]] = buckets[b][k];
                }
                redirect[b] = static_cast<std::int32_t>(seed);
                break;
            }
        }
        std::uint32_t free = 0;
        for (std::uint32_t b = 0; b < count; ++b) {
            if (buckets[b].size() != 1)
                continue;
            // There are as many slots as resources, so a free one always remains here.
            while (taken[free])
                ++free;
            taken[free] = true;
            slots_[free] = buckets[b].front();
            // Slot 0 is stored as -1 and slot 3 as -4, which keeps even slot 0 negative.
            redirect[b] = -1 - static_cast<std::int32_t>(free);
        }
        return redirect;
    }

    std::vector<Resource> resources_;
    mutable std::vector<std::uint32_t> slots_;
};
