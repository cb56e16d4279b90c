#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "constpool/ConstantPool.h"

// One entry of a method's local variable table, as far as naming goes.
struct LocalVariableRange {
    std::uint16_t start_pc = 0;
    std::uint16_t length = 0;
    std::uint16_t name_index = 0;
    std::uint16_t slot = 0;

    bool covers(std::uint32_t pc) const
    {
        return start_pc <= pc && pc < static_cast<std::uint32_t>(start_pc) + length;
    }
};

// The names of a method's local variables while its code is listed, by the
// rule of the reading in force when it is made.
class LocalNames {
    static constexpr char unnamedText[1] = "";

public:
    // What the lookups give for a local the table does not name: told apart
    // from every name by its address, which no text of the pool shares. A
    // plain view, not an optional, keeps the answer in registers.
    static constexpr std::string_view unnamed{unnamedText, 0};
    static bool isUnnamed(std::string_view name) { return name.data() == unnamedText; }

    // `tableOffset`: where the local variable table stands in the file, for
    // the reports of the names it looks up; the rule is that of `out`'s reading.
    LocalNames(const ClassOutput& out, const ConstantPoolArray* pool, std::vector<LocalVariableRange> ranges,
               std::uint32_t tableOffset = 0);

    // The name of local variable `number` at `pc`: the first entry for that
    // slot whose range covers pc. Else, in the early reading, the first entry
    // for that slot, else "mean_local_name ? <--" with the once-per-run
    // report; in the current reading `unnamed`, as compilers leave their own
    // hidden locals out of the table. The listing asks in ascending pc, which
    // the lookup is quick for.
    std::string_view name(std::uint16_t number, std::uint32_t pc)
    {
        const Recent& recent = recent_[number % recent_.size()];
        if (recent.kept && recent.number == number && recent.from <= pc && pc < recent.to)
            return recent.name;
        return lookUp(number, pc);
    }
    // For a store at `pc` that ends at `end`: the name at pc, else that of
    // the first entry for the slot whose range starts at `end` (the variable
    // the store initialises), else `unnamed`.
    std::string_view storeName(std::uint16_t number, std::uint32_t pc, std::uint32_t end);

private:
    // For each slot, its answer as a function of pc: the pcs where an entry's
    // range starts or ends cut the pc axis into pieces, and within a piece
    // the answer stays the same entry.
    struct Piece {
        std::uint32_t from = 0;    // the first pc of the piece
        std::uint32_t entry = 0;   // the position of the answer in the table
        // The answer's name, kept from the piece's first lookup: asked again it
        // gives the same text, and a lookup report can only come the first time.
        bool named = false;
        std::string_view name;
    };
    struct Slot {
        std::uint16_t number = 0;
        std::vector<Piece> pieces;   // ascending `from`, the first from 0
        std::size_t current = 0;     // the piece of the previous lookup
        // The slot's entries in `byStart_`, from `first` up to `last`.
        std::uint32_t first = 0, last = 0;
    };
    // The latest answer of each slot, by slot number, with the pcs it holds for.
    struct Recent {
        bool kept = false;
        std::uint16_t number = 0;
        std::uint32_t from = 0, to = 0;
        std::string_view name;
    };
    static constexpr std::uint32_t noSlot = 0xFFFFFFFF;
    // The answer of a piece that no entry covers, in the current reading.
    static constexpr std::uint32_t noEntry = 0xFFFFFFFF;

    // name() when the latest answer for the slot does not hold at pc.
    std::string_view lookUp(std::uint16_t number, std::uint32_t pc);
    void addSlot(std::uint32_t first, std::uint32_t last, std::vector<std::uint32_t>& cuts,
                 std::vector<std::uint32_t>& active);
    Slot* find(std::uint16_t number);
    std::size_t pieceAt(Slot& slot, std::uint32_t pc) const;
    std::string_view nameStartingAt(const Slot& slot, std::uint32_t start_pc) const;
    // The name of the table's entry at `position`.
    std::string_view nameOf(std::uint32_t position) const;

    const ConstantPoolArray* pool_;
    Console* console_;   // the writer's, for the report of a missing name
    std::uint32_t tableOffset_;
    bool coveringOnly_;   // the current reading's rule
    std::vector<LocalVariableRange> ranges_;
    // Positions in `ranges_`, by slot and then start_pc, table order kept
    // among equals.
    std::vector<std::uint32_t> byStart_;
    std::vector<Slot> slots_;   // ordered by slot number
    // Slot numbers to positions in `slots_` (noSlot where none), kept when the
    // highest number is small next to the table; else a binary search.
    std::vector<std::uint32_t> byNumber_;
    std::array<Recent, 16> recent_;
};
