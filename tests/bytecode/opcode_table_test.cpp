#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "bytecode/OpcodeRows.h"

namespace {

TEST(OpcodeTable, EveryRowCarriesItsOwnOpcode)
{
    // ASSERT ends the test here if the size is wrong, because the loop below only visits the rows
    // that exist and would pass on a short table.
    ASSERT_EQ(opcodeTable.size(), 256u);
    for (std::size_t i = 0; i < opcodeTable.size(); ++i)
        EXPECT_EQ(opcodeTable[i].opcode, i);
    EXPECT_TRUE(checkOpcodeTable());
}

// A few rows of every format group, the early names and the edges of each range.
TEST(OpcodeTable, RowsOfEachFormatGroup)
{
    struct Row {
        // The opcode serves both as the index into the table and, in hex, as the label of a
        // failure.
        int opcode;
        int format;
        const char* mnemonic;
    };
    // Grouped by format, not by opcode. The "---" rows are opcodes without a name in the early
    // table; 0xD0 and 0xD2 are there because they enclose 0xD1, which does have a name, ret_w. For
    // the implicit locals the low digits choose the slot: 0x1F is 0x1A + 5, or one group of four
    // past iload_0 and then slot 1, hence lload_1.
    const Row rows[] = {
        {0x00, NoOperands, "nop"},           {0x0F, NoOperands, "dconst_1"},
        {0x2E, NoOperands, "iaload"},        {0x35, NoOperands, "saload"},
        {0x4F, NoOperands, "iastore"},       {0x83, NoOperands, "lxor"},
        {0x85, NoOperands, "i2l"},           {0x91, NoOperands, "int2byte"},
        {0x92, NoOperands, "int2char"},      {0x93, NoOperands, "int2short"},
        {0x98, NoOperands, "dcmpg"},         {0xAC, NoOperands, "ireturn"},
        {0xB1, NoOperands, "return"},        {0xBA, NoOperands, "---"},
        {0xBE, NoOperands, "arraylength"},   {0xBF, NoOperands, "athrow"},
        {0xC2, NoOperands, "monitorenter"},  {0xC3, NoOperands, "monitorexit"},
        {0xCA, NoOperands, "breakpoint"},    {0xCB, NoOperands, "---"},
        {0xD0, NoOperands, "---"},           {0xD2, NoOperands, "---"},
        {0xFF, NoOperands, "---"},           {0x10, Immediate8, "bipush"},
        {0x11, Immediate16, "sipush"},       {0xD1, LocalIndex16, "ret_w"},
        {0x15, LocalIndex8, "iload"},        {0x19, LocalIndex8, "aload"},
        {0x36, LocalIndex8, "istore"},       {0x3A, LocalIndex8, "astore"},
        {0xA9, LocalIndex8, "ret"},          {0x1A, ImplicitLocal0, "iload_0"},
        {0x4B, ImplicitLocal0, "astore_0"},  {0x1F, ImplicitLocal1, "lload_1"},
        {0x44, ImplicitLocal1, "fstore_1"},  {0x28, ImplicitLocal2, "dload_2"},
        {0x4D, ImplicitLocal2, "astore_2"},  {0x2D, ImplicitLocal3, "aload_3"},
        {0x3E, ImplicitLocal3, "istore_3"},  {0x84, LocalIncrement, "iinc"},
        {0xC5, MultiNewArray, "multinewarray"}, {0xC4, WidePrefix, "wide"},
        {0xB2, FieldRef, "getstatic"},       {0xB5, FieldRef, "putfield"},
        {0xB6, MethodRef, "invokevirtual"},  {0xB7, MethodRef, "invokenonvirtual"},
        {0xB8, MethodRef, "invokestatic"},   {0xBB, ClassRef, "new"},
        {0xBD, ClassRef, "anewarray"},       {0xC0, ClassRef, "checkcast"},
        {0xC1, ClassRef, "instanceof"},      {0x12, ConstantIndex8, "ldc1"},
        {0x13, ConstantIndex16, "ldc2"},     {0x14, ConstantIndex16, "ldc2w"},
        {0xB9, InterfaceMethodRef, "invokeinterface"}, {0xC8, Branch32, "goto_w"},
        {0xC9, Branch32, "jsr_w"},           {0x99, Branch16, "ifeq"},
        {0xA7, Branch16, "goto"},            {0xA8, Branch16, "jsr"},
        {0xC6, Branch16, "ifnull"},          {0xC7, Branch16, "ifnonnull"},
        {0xBC, ArrayType, "newarray"},       {0xAA, TableSwitch, "tableswitch"},
        {0xAB, LookupSwitch, "lookupswitch"},
    };
    for (const Row& row : rows) {
        const OpcodeInfo& info = opcodeTable[static_cast<std::size_t>(row.opcode)];
        EXPECT_EQ(info.format, row.format) << std::hex << row.opcode;
        // With a std::string on one side the characters are compared; two plain char pointers
        // would be compared by address.
        EXPECT_EQ(std::string(info.mnemonic), row.mnemonic) << std::hex << row.opcode;
    }
}

// The groups are exhaustive: 161 rows take no operands, and no row uses the
// codes that only the decoder knows.
TEST(OpcodeTable, FormatCounts)
{
    // One counter for each format code from 0 to 27, all starting at zero.
    int counts[28] = {};
    for (const OpcodeInfo& info : opcodeTable) {
        // Both bounds are asserted before the increment, since a format outside 0 to 27 would
        // write beyond the counters.
        ASSERT_GE(info.format, 0);
        ASSERT_LT(info.format, 28);
        ++counts[info.format];
    }
    EXPECT_EQ(counts[NoOperands], 161);
    for (int unused : {NoOperandsAlt, Immediate8Alt, Immediate16Alt, Immediate24, Immediate32})
        EXPECT_EQ(counts[unused], 0) << unused;
    // Five loads from 0x15 to 0x19, five stores from 0x36 to 0x3A, and ret at 0xA9.
    EXPECT_EQ(counts[LocalIndex8], 11);
    // Sixteen opcodes from 0x99 (ifeq) to 0xA8 (jsr), plus ifnull and ifnonnull at 0xC6 and 0xC7.
    EXPECT_EQ(counts[Branch16], 18);
    // Each slot number has one load and one store for each of the five types i, l, f, d and a.
    for (int implicit : {ImplicitLocal0, ImplicitLocal1, ImplicitLocal2, ImplicitLocal3})
        EXPECT_EQ(counts[implicit], 10) << implicit;
}

TEST(OpcodeTable, CheckRejectsARowWithAnotherOpcode)
{
    for (std::size_t row : {std::size_t{0}, std::size_t{0x2A}, std::size_t{0xFF}}) {
        OpcodeTableRows copy = opcodeTable;
        // The cast wraps for the last row: 0xFF + 1 becomes 0, which still differs from the row's
        // index.
        copy[row].opcode = static_cast<std::uint8_t>(row + 1);
        EXPECT_FALSE(checkOpcodeTable(copy)) << row;
    }
    OpcodeTableRows swapped = opcodeTable;
    // Here both rows stay intact and merely trade places, so the check must compare each opcode
    // with its position and not just look for missing ones.
    std::swap(swapped[0x10], swapped[0x11]);
    EXPECT_FALSE(checkOpcodeTable(swapped));
}

// The current table names every assigned opcode as javap -c does, in opcode
// order from 0x00 to 0xC9; then the three reserved ones.
TEST(CurrentOpcodeTable, NamesAsJavapDoes)
{
    // The adjacent literals join into one string, so every line but the last must end with a
    // space; without it two names would fuse and all later ones would shift by one opcode.
    const char* const javap =
        "nop aconst_null iconst_m1 iconst_0 iconst_1 iconst_2 iconst_3 iconst_4 iconst_5 lconst_0 lconst_1 "
        "fconst_0 fconst_1 fconst_2 dconst_0 dconst_1 bipush sipush ldc ldc_w ldc2_w iload lload fload dload "
        "aload iload_0 iload_1 iload_2 iload_3 lload_0 lload_1 lload_2 lload_3 fload_0 fload_1 fload_2 fload_3 "
        "dload_0 dload_1 dload_2 dload_3 aload_0 aload_1 aload_2 aload_3 iaload laload faload daload aaload "
        "baload caload saload istore lstore fstore dstore astore istore_0 istore_1 istore_2 istore_3 lstore_0 "
        "lstore_1 lstore_2 lstore_3 fstore_0 fstore_1 fstore_2 fstore_3 dstore_0 dstore_1 dstore_2 dstore_3 "
        "astore_0 astore_1 astore_2 astore_3 iastore lastore fastore dastore aastore bastore castore sastore "
        "pop pop2 dup dup_x1 dup_x2 dup2 dup2_x1 dup2_x2 swap iadd ladd fadd dadd isub lsub fsub dsub imul "
        "lmul fmul dmul idiv ldiv fdiv ddiv irem lrem frem drem ineg lneg fneg dneg ishl lshl ishr lshr iushr "
        "lushr iand land ior lor ixor lxor iinc i2l i2f i2d l2i l2f l2d f2i f2l f2d d2i d2l d2f i2b i2c i2s "
        "lcmp fcmpl fcmpg dcmpl dcmpg ifeq ifne iflt ifge ifgt ifle if_icmpeq if_icmpne if_icmplt if_icmpge "
        "if_icmpgt if_icmple if_acmpeq if_acmpne goto jsr ret tableswitch lookupswitch ireturn lreturn freturn "
        "dreturn areturn return getstatic putstatic getfield putfield invokevirtual invokespecial invokestatic "
        "invokeinterface invokedynamic new newarray anewarray arraylength athrow checkcast instanceof "
        "monitorenter monitorexit wide multianewarray ifnull ifnonnull goto_w jsr_w";
    std::istringstream names(javap);
    // The position of a word is its opcode: bipush is the seventeenth word and is compared with
    // row 0x10.
    std::size_t opcode = 0;
    for (std::string name; names >> name; ++opcode)
        EXPECT_EQ(currentOpcodeTable[opcode].mnemonic, name) << std::hex << opcode;
    // After the loop opcode holds the number of names read, 202, so a name lost from or added to
    // the list is noticed here too.
    EXPECT_EQ(opcode, 0xCAu);
    EXPECT_EQ(currentOpcodeTable[0xCA].mnemonic, "breakpoint");
    EXPECT_EQ(currentOpcodeTable[0xFE].mnemonic, "impdep1");
    EXPECT_EQ(currentOpcodeTable[0xFF].mnemonic, "impdep2");
    // This range includes 0xD1, which is ret_w in the early table but has no name in the current
    // one.
    for (std::size_t unassigned = 0xCB; unassigned <= 0xFD; ++unassigned) {
        EXPECT_EQ(currentOpcodeTable[unassigned].mnemonic, "---") << std::hex << unassigned;
        EXPECT_EQ(currentOpcodeTable[unassigned].format, NoOperands) << std::hex << unassigned;
    }
    EXPECT_TRUE(checkOpcodeTable(currentOpcodeTable));
}

// Beside the names, the current table differs from the early one only in the
// formats of 0xBA, 0xC4 and 0xD1.
TEST(CurrentOpcodeTable, FormatsAreTheEarlyOnesButThreeRows)
{
    for (std::size_t opcode = 0; opcode < 256; ++opcode) {
        const int format = currentOpcodeTable[opcode].format;
        switch (opcode) {
        // In the early table this row is unnamed and takes no operands; in the current one it is
        // invokedynamic.
        case 0xBA: EXPECT_EQ(format, InvokeDynamicRef); break;
        case 0xC4: EXPECT_EQ(format, WideOpcode); break;
        case 0xD1: EXPECT_EQ(format, NoOperands); break;
        default: EXPECT_EQ(format, opcodeTable[opcode].format) << std::hex << opcode;
        }
    }
}

// What a wide prefix may widen: the loads, stores, ret and iinc, each named
// with "_w".
TEST(CurrentOpcodeTable, WideForms)
{
    // A set makes the comparison at the end independent of the order of the rows.
    std::set<int> widened;
    for (const OpcodeInfo& form : currentWideForms) {
        widened.insert(form.opcode);
        // The base name comes from the current table, so 0x15 must be named "iload_w" here.
        EXPECT_EQ(form.mnemonic, std::string(currentOpcodeTable[form.opcode].mnemonic) + "_w");
        // iinc has a constant beside its local index and so needs a format of its own.
        EXPECT_EQ(form.format, form.opcode == 0x84 ? WideLocalIncrement : LocalIndex16) << std::hex << form.opcode;
    }
    EXPECT_EQ(widened, (std::set<int>{0x15, 0x16, 0x17, 0x18, 0x19, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x84, 0xA9}));
}

}  // namespace
