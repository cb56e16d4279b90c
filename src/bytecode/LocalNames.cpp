#include "bytecode/LocalNames.h"

#include <algorithm>
#include <functional>

#include "constpool/PoolEntries.h"
#include "io/ClassOutput.h"
#include "io/Console.h"

namespace {
// Holds the '? <--' marker that the report below tells the reader to search for, so the two texts
// must change together.
constexpr std::string_view missingName = "mean_local_name ? <--";
constexpr std::string_view missingReport =
    "LocalVariableTableAttribute - illegal impl (or obfuscated code) - looking for local variable in empty "
    "entry\nSearch for '? <--' in output to find location\n\n";
}

// Built once with a sweep over the pcs where ranges start or end, so that a
// slot with many entries costs n log n.
LocalNames::LocalNames(const ClassOutput& out, const ConstantPoolArray* pool, std::vector<LocalVariableRange> ranges,
                       std::uint32_t tableOffset)
    : pool_(pool), console_(&out.console()), tableOffset_(tableOffset), coveringOnly_(out.current()),
      ranges_(std::move(ranges)), byStart_(ranges_.size())
{
    for (std::uint32_t i = 0; i < byStart_.size(); ++i)
        byStart_[i] = i;
    std::stable_sort(byStart_.begin(), byStart_.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (ranges_[a].slot != ranges_[b].slot)
            return ranges_[a].slot < ranges_[b].slot;
        return ranges_[a].start_pc < ranges_[b].start_pc;
    });
    // Room for the slots and for the sweep of each, made once.
    std::size_t slotCount = 0;
    for (std::uint32_t i = 0; i < byStart_.size(); ++i)
        slotCount += i == 0 || ranges_[byStart_[i]].slot != ranges_[byStart_[i - 1]].slot;
    slots_.reserve(slotCount);
    std::vector<std::uint32_t> cuts, active;
    cuts.reserve(2 * byStart_.size() + 1);
    active.reserve(byStart_.size());
    for (std::uint32_t begin = 0; begin < byStart_.size();) {
        const std::uint16_t number = ranges_[byStart_[begin]].slot;
        std::uint32_t last = begin + 1;
        while (last < byStart_.size() && ranges_[byStart_[last]].slot == number)
            ++last;
        addSlot(begin, last, cuts, active);
        begin = last;
    }

    const std::size_t highest = slots_.empty() ? 0 : slots_.back().number;
    if (highest < 4 * slots_.size() + 256) {
        byNumber_.assign(highest + 1, noSlot);
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            byNumber_[slots_[i].number] = i;
    }
}

// The pieces of one slot, from its entries in order of start_pc; `cuts`
// and `active` are room for the sweep.
void LocalNames::addSlot(std::uint32_t firstPosition, std::uint32_t lastPosition, std::vector<std::uint32_t>& cuts,
                         std::vector<std::uint32_t>& active)
{
    const auto first = byStart_.cbegin() + firstPosition, last = byStart_.cbegin() + lastPosition;
    cuts.assign(1, 0);
    for (auto it = first; it != last; ++it) {
        cuts.push_back(ranges_[*it].start_pc);
        cuts.push_back(static_cast<std::uint32_t>(ranges_[*it].start_pc) + ranges_[*it].length);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    // Without a covering entry, the early reading answers with the slot's
    // first entry in table order.
    const std::uint32_t fallback = coveringOnly_ ? noEntry : *std::min_element(first, last);

    Slot& slot = slots_.emplace_back();
    slot.number = ranges_[*first].slot;
    slot.first = firstPosition;
    slot.last = lastPosition;
    slot.pieces.reserve(cuts.size());
    // The entries that have started, as a heap whose top is the first in
    // table order.
    active.clear();
    const std::greater<> later;
    auto next = first;   // the next entry by start_pc to enter the sweep
    for (std::uint32_t pc : cuts) {
        while (next != last && ranges_[*next].start_pc <= pc) {
            active.push_back(*next++);
            std::push_heap(active.begin(), active.end(), later);
        }
        // An entry that no longer covers pc has ended and never covers again.
        while (!active.empty() && !ranges_[active.front()].covers(pc)) {
            std::pop_heap(active.begin(), active.end(), later);
            active.pop_back();
        }
        const std::uint32_t answer = active.empty() ? fallback : active.front();
        if (slot.pieces.empty() || slot.pieces.back().entry != answer)
            slot.pieces.push_back({pc, answer, false, {}});
    }
}

LocalNames::Slot* LocalNames::find(std::uint16_t number)
{
    if (!byNumber_.empty() || slots_.empty()) {
        if (number >= byNumber_.size() || byNumber_[number] == noSlot)
            return nullptr;
        return &slots_[byNumber_[number]];
    }
    auto found = std::lower_bound(slots_.begin(), slots_.end(), number,
                                  [](const Slot& s, std::uint16_t n) { return s.number < n; });
    return found != slots_.end() && found->number == number ? &*found : nullptr;
}

// The piece that holds `pc`: a few steps on from the previous one, or a search.
std::size_t LocalNames::pieceAt(Slot& slot, std::uint32_t pc) const
{
    const std::vector<Piece>& pieces = slot.pieces;
    // A pc behind the current piece restarts from piece 0, which starts at 0 and so can hold it.
    std::size_t at = pc < pieces[slot.current].from ? 0 : slot.current;
    for (int step = 0; at + 1 < pieces.size() && pieces[at + 1].from <= pc; ++step, ++at) {
        // After four steps a binary search covers the rest, so a long jump stays cheap.
        if (step == 4) {
            auto after = std::upper_bound(pieces.begin() + static_cast<std::ptrdiff_t>(at), pieces.end(), pc,
                                          [](std::uint32_t p, const Piece& piece) { return p < piece.from; });
            at = static_cast<std::size_t>(after - pieces.begin()) - 1;
            break;
        }
    }
    slot.current = at;
    return at;
}

std::string_view LocalNames::lookUp(std::uint16_t number, std::uint32_t pc)
{
    Recent& recent = recent_[number % recent_.size()];
    Slot* slot = find(number);
    if (!slot) {
        if (!coveringOnly_)
            console_->reportOnce(Report::MissingLocal, missingReport);
        recent = {true, number, 0, 0xFFFFFFFF, coveringOnly_ ? unnamed : missingName};
        return recent.name;
    }
    const std::size_t at = pieceAt(*slot, pc);
    Piece& piece = slot->pieces[at];
    if (!piece.named) {
        piece.name = piece.entry == noEntry ? unnamed : nameOf(piece.entry);
        piece.named = true;
    }
    // pc stays below 0xFFFFFFFF, the largest code length.
    const std::uint32_t to = at + 1 < slot->pieces.size() ? slot->pieces[at + 1].from : 0xFFFFFFFF;
    recent = {true, number, piece.from, to, piece.name};
    return piece.name;
}

std::string_view LocalNames::storeName(std::uint16_t number, std::uint32_t pc, std::uint32_t end)
{
    const std::string_view covering = name(number, pc);
    const Slot* slot = find(number);
    // A covering name wins. Otherwise a store at pc 5 ending at 6 finds the variable whose range
    // starts at 6, which does not cover 5.
    return isUnnamed(covering) && slot ? nameStartingAt(*slot, end) : covering;
}

std::string_view LocalNames::nameStartingAt(const Slot& slot, std::uint32_t start_pc) const
{
    const auto first = byStart_.cbegin() + slot.first, last = byStart_.cbegin() + slot.last;
    const auto found = std::lower_bound(first, last, start_pc,
                                        [&](std::uint32_t entry, std::uint32_t pc) { return ranges_[entry].start_pc < pc; });
    if (found == last || ranges_[*found].start_pc != start_pc)
        return unnamed;
    return nameOf(*found);
}

std::string_view LocalNames::nameOf(std::uint32_t position) const
{
    // The table's attribute header and count, then 10 bytes an entry, the
    // name index 4 bytes into it.
    LookupSite site(pool_, tableOffset_ + 8 + 10 * position + 4, ranges_[position].name_index, "a Utf8 entry");
    return utf8Text(pool_, ranges_[position].name_index);
}
