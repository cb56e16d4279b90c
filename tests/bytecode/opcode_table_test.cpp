#include <gtest/gtest.h>

#include <string>

#include "bytecode/OpcodeTable.h"

namespace {

TEST(OpcodeTable, EveryRowCarriesItsOwnOpcode)
{
    ASSERT_EQ(opcodeTable.size(), 256u);
    for (std::size_t i = 0; i < opcodeTable.size(); ++i)
        EXPECT_EQ(opcodeTable[i].opcode, i);
    EXPECT_TRUE(checkOpcodeTable());
}

// A few rows of every format group, the early names and the edges of each range.
TEST(OpcodeTable, RowsOfEachFormatGroup)
{
    struct Row {
        int opcode;
        int format;
        const char* mnemonic;
    };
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
        EXPECT_EQ(std::string(info.mnemonic), row.mnemonic) << std::hex << row.opcode;
    }
}

// The groups are exhaustive: 161 rows take no operands, and no row uses the
// codes that only the decoder knows.
TEST(OpcodeTable, FormatCounts)
{
    int counts[28] = {};
    for (const OpcodeInfo& info : opcodeTable) {
        ASSERT_GE(info.format, 0);
        ASSERT_LT(info.format, 28);
        ++counts[info.format];
    }
    EXPECT_EQ(counts[NoOperands], 161);
    for (int unused : {NoOperandsAlt, Immediate8Alt, Immediate16Alt, Immediate24, Immediate32})
        EXPECT_EQ(counts[unused], 0) << unused;
    EXPECT_EQ(counts[LocalIndex8], 11);
    EXPECT_EQ(counts[Branch16], 18);
    for (int implicit : {ImplicitLocal0, ImplicitLocal1, ImplicitLocal2, ImplicitLocal3})
        EXPECT_EQ(counts[implicit], 10) << implicit;
}

TEST(OpcodeTable, CheckRejectsARowWithAnotherOpcode)
{
    for (std::size_t row : {std::size_t{0}, std::size_t{0x2A}, std::size_t{0xFF}}) {
        OpcodeTableRows copy = opcodeTable;
        copy[row].opcode = static_cast<std::uint8_t>(row + 1);
        EXPECT_FALSE(checkOpcodeTable(copy)) << row;
    }
    OpcodeTableRows swapped = opcodeTable;
    std::swap(swapped[0x10], swapped[0x11]);
    EXPECT_FALSE(checkOpcodeTable(swapped));
}

}  // namespace
