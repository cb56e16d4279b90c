#include "bytecode/OpcodeTable.h"

#include <span>

#include "bytecode/Instruction.h"

using K = OperandKind;
constexpr FormatTableRows formatTable = {{
    {K::None, 0},              // NoOperandsAlt
    {K::None, 0},              // NoOperands
    {K::Immediate, 1},         // Immediate8
    {K::Immediate, 1},         // Immediate8Alt
    {K::Immediate, 2},         // Immediate16
    {K::Immediate, 2},         // Immediate16Alt
    {K::Immediate, 3},         // Immediate24
    {K::Immediate, 4},         // Immediate32
    {K::LocalIndex, 2},        // LocalIndex16
    {K::LocalIndex, 1},        // LocalIndex8
    {K::ImplicitLocal, 0, 0},  // ImplicitLocal0
    {K::ImplicitLocal, 0, 1},  // ImplicitLocal1
    {K::ImplicitLocal, 0, 2},  // ImplicitLocal2
    {K::ImplicitLocal, 0, 3},  // ImplicitLocal3
    {K::LocalIncrement, 2},    // LocalIncrement
    {K::ArrayDimensions, 3},   // MultiNewArray
    {K::WidePrefix, 0},        // WidePrefix
    {K::MemberIndex, 2},       // FieldRef
    {K::MemberIndex, 2},       // MethodRef
    {K::ClassIndex, 2},        // ClassRef
    {K::ConstantIndex, 1},     // ConstantIndex8
    {K::ConstantIndex, 2},     // ConstantIndex16
    {K::InterfaceMember, 4},   // InterfaceMethodRef
    {K::Branch, 4},            // Branch32
    {K::Branch, 2},            // Branch16
    {K::ArrayType, 1},         // ArrayType
    {K::TableSwitch, 0},       // TableSwitch
    {K::LookupSwitch, 0},      // LookupSwitch
    {K::DynamicCall, 4},       // InvokeDynamicRef
    {K::WideOpcode, 0},        // WideOpcode
    {K::LocalIncrement, 4},    // WideLocalIncrement
}};

constexpr OpcodeTableRows opcodeTable = {{
    {0x00, NoOperands, "nop"},
    {0x01, NoOperands, "aconst_null"},
    {0x02, NoOperands, "iconst_m1"},
    {0x03, NoOperands, "iconst_0"},
    {0x04, NoOperands, "iconst_1"},
    {0x05, NoOperands, "iconst_2"},
    {0x06, NoOperands, "iconst_3"},
    {0x07, NoOperands, "iconst_4"},
    {0x08, NoOperands, "iconst_5"},
    {0x09, NoOperands, "lconst_0"},
    {0x0A, NoOperands, "lconst_1"},
    {0x0B, NoOperands, "fconst_0"},
    {0x0C, NoOperands, "fconst_1"},
    {0x0D, NoOperands, "fconst_2"},
    {0x0E, NoOperands, "dconst_0"},
    {0x0F, NoOperands, "dconst_1"},
    {0x10, Immediate8, "bipush"},
    {0x11, Immediate16, "sipush"},
    {0x12, ConstantIndex8, "ldc1"},
    {0x13, ConstantIndex16, "ldc2"},
    {0x14, ConstantIndex16, "ldc2w"},
    {0x15, LocalIndex8, "iload"},
    {0x16, LocalIndex8, "lload"},
    {0x17, LocalIndex8, "fload"},
    {0x18, LocalIndex8, "dload"},
    {0x19, LocalIndex8, "aload"},
    {0x1A, ImplicitLocal0, "iload_0"},
    {0x1B, ImplicitLocal1, "iload_1"},
    {0x1C, ImplicitLocal2, "iload_2"},
    {0x1D, ImplicitLocal3, "iload_3"},
    {0x1E, ImplicitLocal0, "lload_0"},
    {0x1F, ImplicitLocal1, "lload_1"},
    {0x20, ImplicitLocal2, "lload_2"},
    {0x21, ImplicitLocal3, "lload_3"},
    {0x22, ImplicitLocal0, "fload_0"},
    {0x23, ImplicitLocal1, "fload_1"},
    {0x24, ImplicitLocal2, "fload_2"},
    {0x25, ImplicitLocal3, "fload_3"},
    {0x26, ImplicitLocal0, "dload_0"},
    {0x27, ImplicitLocal1, "dload_1"},
    {0x28, ImplicitLocal2, "dload_2"},
    {0x29, ImplicitLocal3, "dload_3"},
    {0x2A, ImplicitLocal0, "aload_0"},
    {0x2B, ImplicitLocal1, "aload_1"},
    {0x2C, ImplicitLocal2, "aload_2"},
    {0x2D, ImplicitLocal3, "aload_3"},
    {0x2E, NoOperands, "iaload"},
    {0x2F, NoOperands, "laload"},
    {0x30, NoOperands, "faload"},
    {0x31, NoOperands, "daload"},
    {0x32, NoOperands, "aaload"},
    {0x33, NoOperands, "baload"},
    {0x34, NoOperands, "caload"},
    {0x35, NoOperands, "saload"},
    {0x36, LocalIndex8, "istore"},
    {0x37, LocalIndex8, "lstore"},
    {0x38, LocalIndex8, "fstore"},
    {0x39, LocalIndex8, "dstore"},
    {0x3A, LocalIndex8, "astore"},
    {0x3B, ImplicitLocal0, "istore_0"},
    {0x3C, ImplicitLocal1, "istore_1"},
    {0x3D, ImplicitLocal2, "istore_2"},
    {0x3E, ImplicitLocal3, "istore_3"},
    {0x3F, ImplicitLocal0, "lstore_0"},
    {0x40, ImplicitLocal1, "lstore_1"},
    {0x41, ImplicitLocal2, "lstore_2"},
    {0x42, ImplicitLocal3, "lstore_3"},
    {0x43, ImplicitLocal0, "fstore_0"},
    {0x44, ImplicitLocal1, "fstore_1"},
    {0x45, ImplicitLocal2, "fstore_2"},
    {0x46, ImplicitLocal3, "fstore_3"},
    {0x47, ImplicitLocal0, "dstore_0"},
    {0x48, ImplicitLocal1, "dstore_1"},
    {0x49, ImplicitLocal2, "dstore_2"},
    {0x4A, ImplicitLocal3, "dstore_3"},
    {0x4B, ImplicitLocal0, "astore_0"},
    {0x4C, ImplicitLocal1, "astore_1"},
    {0x4D, ImplicitLocal2, "astore_2"},
    {0x4E, ImplicitLocal3, "astore_3"},
    {0x4F, NoOperands, "iastore"},
    {0x50, NoOperands, "lastore"},
    {0x51, NoOperands, "fastore"},
    {0x52, NoOperands, "dastore"},
    {0x53, NoOperands, "aastore"},
    {0x54, NoOperands, "bastore"},
    {0x55, NoOperands, "castore"},
    {0x56, NoOperands, "sastore"},
    {0x57, NoOperands, "pop"},
    {0x58, NoOperands, "pop2"},
    {0x59, NoOperands, "dup"},
    {0x5A, NoOperands, "dup_x1"},
    {0x5B, NoOperands, "dup_x2"},
    {0x5C, NoOperands, "dup2"},
    {0x5D, NoOperands, "dup2_x1"},
    {0x5E, NoOperands, "dup2_x2"},
    {0x5F, NoOperands, "swap"},
    {0x60, NoOperands, "iadd"},
    {0x61, NoOperands, "ladd"},
    {0x62, NoOperands, "fadd"},
    {0x63, NoOperands, "dadd"},
    {0x64, NoOperands, "isub"},
    {0x65, NoOperands, "lsub"},
    {0x66, NoOperands, "fsub"},
    {0x67, NoOperands, "dsub"},
    {0x68, NoOperands, "imul"},
    {0x69, NoOperands, "lmul"},
    {0x6A, NoOperands, "fmul"},
    {0x6B, NoOperands, "dmul"},
    {0x6C, NoOperands, "idiv"},
    {0x6D, NoOperands, "ldiv"},
    {0x6E, NoOperands, "fdiv"},
    {0x6F, NoOperands, "ddiv"},
    {0x70, NoOperands, "irem"},
    {0x71, NoOperands, "lrem"},
    {0x72, NoOperands, "frem"},
    {0x73, NoOperands, "drem"},
    {0x74, NoOperands, "ineg"},
    {0x75, NoOperands, "lneg"},
    {0x76, NoOperands, "fneg"},
    {0x77, NoOperands, "dneg"},
    {0x78, NoOperands, "ishl"},
    {0x79, NoOperands, "lshl"},
    {0x7A, NoOperands, "ishr"},
    {0x7B, NoOperands, "lshr"},
    {0x7C, NoOperands, "iushr"},
    {0x7D, NoOperands, "lushr"},
    {0x7E, NoOperands, "iand"},
    {0x7F, NoOperands, "land"},
    {0x80, NoOperands, "ior"},
    {0x81, NoOperands, "lor"},
    {0x82, NoOperands, "ixor"},
    {0x83, NoOperands, "lxor"},
    {0x84, LocalIncrement, "iinc"},
    {0x85, NoOperands, "i2l"},
    {0x86, NoOperands, "i2f"},
    {0x87, NoOperands, "i2d"},
    {0x88, NoOperands, "l2i"},
    {0x89, NoOperands, "l2f"},
    {0x8A, NoOperands, "l2d"},
    {0x8B, NoOperands, "f2i"},
    {0x8C, NoOperands, "f2l"},
    {0x8D, NoOperands, "f2d"},
    {0x8E, NoOperands, "d2i"},
    {0x8F, NoOperands, "d2l"},
    {0x90, NoOperands, "d2f"},
    {0x91, NoOperands, "int2byte"},
    {0x92, NoOperands, "int2char"},
    {0x93, NoOperands, "int2short"},
    {0x94, NoOperands, "lcmp"},
    {0x95, NoOperands, "fcmpl"},
    {0x96, NoOperands, "fcmpg"},
    {0x97, NoOperands, "dcmpl"},
    {0x98, NoOperands, "dcmpg"},
    {0x99, Branch16, "ifeq"},
    {0x9A, Branch16, "ifne"},
    {0x9B, Branch16, "iflt"},
    {0x9C, Branch16, "ifge"},
    {0x9D, Branch16, "ifgt"},
    {0x9E, Branch16, "ifle"},
    {0x9F, Branch16, "if_icmpeq"},
    {0xA0, Branch16, "if_icmpne"},
    {0xA1, Branch16, "if_icmplt"},
    {0xA2, Branch16, "if_icmpge"},
    {0xA3, Branch16, "if_icmpgt"},
    {0xA4, Branch16, "if_icmple"},
    {0xA5, Branch16, "if_acmpeq"},
    {0xA6, Branch16, "if_acmpne"},
    {0xA7, Branch16, "goto"},
    {0xA8, Branch16, "jsr"},
    {0xA9, LocalIndex8, "ret"},
    {0xAA, TableSwitch, "tableswitch"},
    {0xAB, LookupSwitch, "lookupswitch"},
    {0xAC, NoOperands, "ireturn"},
    {0xAD, NoOperands, "lreturn"},
    {0xAE, NoOperands, "freturn"},
    {0xAF, NoOperands, "dreturn"},
    {0xB0, NoOperands, "areturn"},
    {0xB1, NoOperands, "return"},
    {0xB2, FieldRef, "getstatic"},
    {0xB3, FieldRef, "putstatic"},
    {0xB4, FieldRef, "getfield"},
    {0xB5, FieldRef, "putfield"},
    {0xB6, MethodRef, "invokevirtual"},
    {0xB7, MethodRef, "invokenonvirtual"},
    {0xB8, MethodRef, "invokestatic"},
    {0xB9, InterfaceMethodRef, "invokeinterface"},
    {0xBA, NoOperands, "---"},
    {0xBB, ClassRef, "new"},
    {0xBC, ArrayType, "newarray"},
    {0xBD, ClassRef, "anewarray"},
    {0xBE, NoOperands, "arraylength"},
    {0xBF, NoOperands, "athrow"},
    {0xC0, ClassRef, "checkcast"},
    {0xC1, ClassRef, "instanceof"},
    {0xC2, NoOperands, "monitorenter"},
    {0xC3, NoOperands, "monitorexit"},
    {0xC4, WidePrefix, "wide"},
    {0xC5, MultiNewArray, "multinewarray"},
    {0xC6, Branch16, "ifnull"},
    {0xC7, Branch16, "ifnonnull"},
    {0xC8, Branch32, "goto_w"},
    {0xC9, Branch32, "jsr_w"},
    {0xCA, NoOperands, "breakpoint"},
    {0xCB, NoOperands, "---"},
    {0xCC, NoOperands, "---"},
    {0xCD, NoOperands, "---"},
    {0xCE, NoOperands, "---"},
    {0xCF, NoOperands, "---"},
    {0xD0, NoOperands, "---"},
    {0xD1, LocalIndex16, "ret_w"},
    {0xD2, NoOperands, "---"},
    {0xD3, NoOperands, "---"},
    {0xD4, NoOperands, "---"},
    {0xD5, NoOperands, "---"},
    {0xD6, NoOperands, "---"},
    {0xD7, NoOperands, "---"},
    {0xD8, NoOperands, "---"},
    {0xD9, NoOperands, "---"},
    {0xDA, NoOperands, "---"},
    {0xDB, NoOperands, "---"},
    {0xDC, NoOperands, "---"},
    {0xDD, NoOperands, "---"},
    {0xDE, NoOperands, "---"},
    {0xDF, NoOperands, "---"},
    {0xE0, NoOperands, "---"},
    {0xE1, NoOperands, "---"},
    {0xE2, NoOperands, "---"},
    {0xE3, NoOperands, "---"},
    {0xE4, NoOperands, "---"},
    {0xE5, NoOperands, "---"},
    {0xE6, NoOperands, "---"},
    {0xE7, NoOperands, "---"},
    {0xE8, NoOperands, "---"},
    {0xE9, NoOperands, "---"},
    {0xEA, NoOperands, "---"},
    {0xEB, NoOperands, "---"},
    {0xEC, NoOperands, "---"},
    {0xED, NoOperands, "---"},
    {0xEE, NoOperands, "---"},
    {0xEF, NoOperands, "---"},
    {0xF0, NoOperands, "---"},
    {0xF1, NoOperands, "---"},
    {0xF2, NoOperands, "---"},
    {0xF3, NoOperands, "---"},
    {0xF4, NoOperands, "---"},
    {0xF5, NoOperands, "---"},
    {0xF6, NoOperands, "---"},
    {0xF7, NoOperands, "---"},
    {0xF8, NoOperands, "---"},
    {0xF9, NoOperands, "---"},
    {0xFA, NoOperands, "---"},
    {0xFB, NoOperands, "---"},
    {0xFC, NoOperands, "---"},
    {0xFD, NoOperands, "---"},
    {0xFE, NoOperands, "---"},
    {0xFF, NoOperands, "---"},
}};

namespace {
// Where today's instruction set differs from the early one: the names javap
// prints, invokedynamic, the current wide layout, and 0xD1, no longer an
// instruction.
constexpr OpcodeInfo currentChanges[] = {
    {0x12, ConstantIndex8, "ldc"},
    {0x13, ConstantIndex16, "ldc_w"},
    {0x14, ConstantIndex16, "ldc2_w"},
    {0x91, NoOperands, "i2b"},
    {0x92, NoOperands, "i2c"},
    {0x93, NoOperands, "i2s"},
    {0xB7, MethodRef, "invokespecial"},
    {0xBA, InvokeDynamicRef, "invokedynamic"},
    {0xC4, WideOpcode, "wide"},
    {0xC5, MultiNewArray, "multianewarray"},
    {0xD1, NoOperands, "---"},
    {0xFE, NoOperands, "impdep1"},
    {0xFF, NoOperands, "impdep2"},
};

constexpr OpcodeTableRows withChanges(const OpcodeTableRows& base, std::span<const OpcodeInfo> changes)
{
    OpcodeTableRows rows = base;
    for (const OpcodeInfo& change : changes)
        rows[change.opcode] = change;
    return rows;
}
}  // namespace

// The same opcodes as javap names them today.
constexpr OpcodeTableRows currentOpcodeTable = withChanges(opcodeTable, currentChanges);

// The opcodes a wide prefix widens in the current reading, named as javap
// names their wide forms.
constexpr std::array<OpcodeInfo, 12> currentWideForms = {{
    {0x15, LocalIndex16, "iload_w"},
    {0x16, LocalIndex16, "lload_w"},
    {0x17, LocalIndex16, "fload_w"},
    {0x18, LocalIndex16, "dload_w"},
    {0x19, LocalIndex16, "aload_w"},
    {0x36, LocalIndex16, "istore_w"},
    {0x37, LocalIndex16, "lstore_w"},
    {0x38, LocalIndex16, "fstore_w"},
    {0x39, LocalIndex16, "dstore_w"},
    {0x3A, LocalIndex16, "astore_w"},
    {0x84, WideLocalIncrement, "iinc_w"},
    {0xA9, LocalIndex16, "ret_w"},
}};

namespace {
constexpr bool opcodesInOrder(const OpcodeTableRows& table)
{
    for (int i = 0; i < 256; ++i)
        if (table[static_cast<std::size_t>(i)].opcode != i)
            return false;
    return true;
}
static_assert(opcodesInOrder(opcodeTable) && opcodesInOrder(currentOpcodeTable));

constexpr instruction_detail::DecodeRow decodeRowOf(const OpcodeInfo& info)
{
    instruction_detail::DecodeRow row{};
    // Every mnemonic fits the padded text; a longer one fails the build here.
    const std::string_view name = info.mnemonic;
    if (name.size() > row.padded.size())
        throw "a mnemonic longer than DecodeRow::labelRoom";
    name.copy(row.padded.data(), name.size());
    row.labelSize = static_cast<std::uint8_t>(name.size());
    row.format = formatOf(info);
    return row;
}

constexpr instruction_detail::DecodeRows rowsOf(const OpcodeTableRows& table)
{
    instruction_detail::DecodeRows rows{};
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = decodeRowOf(table[i]);
    return rows;
}
}  // namespace

bool checkOpcodeTable(const OpcodeTableRows& table)
{
    return opcodesInOrder(table);
}

// The decode rows, made at compile time from the tables above.
namespace instruction_detail {
constexpr DecodeRows earlyDecodeRows = rowsOf(opcodeTable);
constexpr DecodeRows currentDecodeRows = rowsOf(currentOpcodeTable);

// The wide forms by the opcode after the prefix; an opcode that cannot be
// widened has no label.
constexpr DecodeRows currentWideRows = [] {
    DecodeRows rows{};
    for (const OpcodeInfo& form : currentWideForms)
        rows[form.opcode] = decodeRowOf(form);
    return rows;
}();
}  // namespace instruction_detail
