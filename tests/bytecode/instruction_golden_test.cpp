// Golden listings of whole methods in both styles: every opcode once, both
// switches at every padding, and the forms behind a wide prefix.
#include <gtest/gtest.h>

#include <ostream>

#include "support/Files.h"
#include "support/ListingText.h"
#include "support/MethodFixture.h"

namespace {

// 395 bytes, one instruction after another
const std::vector<std::uint8_t> everyOpcodeCode = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0xFF,
    0x11, 0x01, 0x2C, 0x12, 0x10, 0x13, 0x00, 0x11, 0x14, 0x00, 0x13, 0x15, 0x05, 0x16, 0x06, 0x17, 0x07,
    0x18, 0x08, 0x19, 0x09, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27,
    0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x0A, 0x37, 0x0B,
    0x38, 0x0C, 0x39, 0x0D, 0x3A, 0x0E, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46,
    0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A,
    0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C,
    0x7D, 0x7E, 0x7F, 0x80, 0x81, 0x82, 0x83, 0x84, 0x01, 0xFF, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x8B, 0x8C,
    0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x00, 0x03, 0x9A, 0xFF, 0xF9,
    0x9B, 0x00, 0x00, 0x9C, 0x00, 0x01, 0x9D, 0x7F, 0xFF, 0x9E, 0x80, 0x00, 0x9F, 0x00, 0x10, 0xA0, 0xFF, 0xF0,
    0xA1, 0x00, 0x05, 0xA2, 0xFF, 0xFF, 0xA3, 0x00, 0x02, 0xA4, 0x00, 0x08, 0xA5, 0x00, 0x0C, 0xA6, 0xFF, 0xFE,
    0xA7, 0x00, 0x06, 0xA8, 0x00, 0x04, 0xA9, 0x02,
    0xAA, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x1C,
    0xAB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFB, 0x00, 0x00, 0x00, 0x14,
    0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0xB2, 0x00, 0x0C, 0xB3, 0x00, 0x0C, 0xB4, 0x00, 0x0C, 0xB5, 0x00, 0x0C,
    0xB6, 0x00, 0x08, 0xB7, 0x00, 0x08, 0xB8, 0x00, 0x08, 0xB9, 0x00, 0x0D, 0x01, 0x00, 0xBA, 0xBB, 0x00, 0x03,
    0xBC, 0x0A, 0xBD, 0x00, 0x03, 0xBE, 0xBF, 0xC0, 0x00, 0x03, 0xC1, 0x00, 0x0E, 0xC2, 0xC3,
    0xC4, 0x01, 0x15, 0x02, 0xC5, 0x00, 0x0E, 0x02, 0xC6, 0x00, 0x03, 0xC7, 0xFF, 0xFD,
    0xC8, 0x80, 0x00, 0x00, 0x00, 0xC9, 0x00, 0x00, 0x00, 0x05, 0xCA, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
    0xD1, 0x01, 0x00, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0,
    0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2,
    0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

// A branch prints its stored signed offset less one after the $: ifeq holds 0x0003 and gives $ +
// 2, ifge holds 0x0001 and gives $ + 0, iflt holds zero and gives $ - 1. goto_w holds 0x80000000,
// and its result of -2147483649 no longer fits in 32 bits, so the subtraction needs a wider type.
// Byte 0xC4 gets no line of its own: it shows as WIDE: in front of the next opcode's operand,
// which is why iload is listed twice. Byte 0xBA and the other values without a name print as ---
// and take one byte each.
const std::string everyOpcodeBraced = golden(R"(
              attribute_name 0x0001         // - Code -
              attribute_length 0x00000197
              max_stack   0x0002
              max_locals  0x0002
              code_length 0x0000018B
                {
                          nop               |
                          aconst_null       |
                          iconst_m1         |
                          iconst_0          |
                          iconst_1          |
                          iconst_2          |
                          iconst_3          |
                          iconst_4          |
                          iconst_5          |
                          lconst_0          |
                          lconst_1          |
                          fconst_0          |
                          fconst_1          |
                          fconst_2          |
                          dconst_0          |
                          dconst_1          |
                          bipush            0xFF
                          sipush            0x012C
                          ldc1              0x0010  // Integer: 42
                          ldc2              0x0011  // String: hi
                          ldc2w             0x0013  // Long: 5
                          iload             0x0005  // LocalVar_5
                          lload             0x0006  // LocalVar_6
                          fload             0x0007  // LocalVar_7
                          dload             0x0008  // LocalVar_8
                          aload             0x0009  // LocalVar_9
                          iload_0             // LocalVar_0
                          iload_1             // LocalVar_1
                          iload_2             // LocalVar_2
                          iload_3             // LocalVar_3
                          lload_0             // LocalVar_0
                          lload_1             // LocalVar_1
                          lload_2             // LocalVar_2
                          lload_3             // LocalVar_3
                          fload_0             // LocalVar_0
                          fload_1             // LocalVar_1
                          fload_2             // LocalVar_2
                          fload_3             // LocalVar_3
                          dload_0             // LocalVar_0
                          dload_1             // LocalVar_1
                          dload_2             // LocalVar_2
                          dload_3             // LocalVar_3
                          aload_0             // LocalVar_0
                          aload_1             // LocalVar_1
                          aload_2             // LocalVar_2
                          aload_3             // LocalVar_3
                          iaload            |
                          laload            |
                          faload            |
                          daload            |
                          aaload            |
                          baload            |
                          caload            |
                          saload            |
                          istore            0x000A  // LocalVar_10
                          lstore            0x000B  // LocalVar_11
                          fstore            0x000C  // LocalVar_12
                          dstore            0x000D  // LocalVar_13
                          astore            0x000E  // LocalVar_14
                          istore_0            // LocalVar_0
                          istore_1            // LocalVar_1
                          istore_2            // LocalVar_2
                          istore_3            // LocalVar_3
                          lstore_0            // LocalVar_0
                          lstore_1            // LocalVar_1
                          lstore_2            // LocalVar_2
                          lstore_3            // LocalVar_3
                          fstore_0            // LocalVar_0
                          fstore_1            // LocalVar_1
                          fstore_2            // LocalVar_2
                          fstore_3            // LocalVar_3
                          dstore_0            // LocalVar_0
                          dstore_1            // LocalVar_1
                          dstore_2            // LocalVar_2
                          dstore_3            // LocalVar_3
                          astore_0            // LocalVar_0
                          astore_1            // LocalVar_1
                          astore_2            // LocalVar_2
                          astore_3            // LocalVar_3
                          iastore           |
                          lastore           |
                          fastore           |
                          dastore           |
                          aastore           |
                          bastore           |
                          castore           |
                          sastore           |
                          pop               |
                          pop2              |
                          dup               |
                          dup_x1            |
                          dup_x2            |
                          dup2              |
                          dup2_x1           |
                          dup2_x2           |
                          swap              |
                          iadd              |
                          ladd              |
                          fadd              |
                          dadd              |
                          isub              |
                          lsub              |
                          fsub              |
                          dsub              |
                          imul              |
                          lmul              |
                          fmul              |
                          dmul              |
                          idiv              |
                          ldiv              |
                          fdiv              |
                          ddiv              |
                          irem              |
                          lrem              |
                          frem              |
                          drem              |
                          ineg              |
                          lneg              |
                          fneg              |
                          dneg              |
                          ishl              |
                          lshl              |
                          ishr              |
                          lshr              |
                          iushr             |
                          lushr             |
                          iand              |
                          land              |
                          ior               |
                          lor               |
                          ixor              |
                          lxor              |
                          iinc              0x0001 /*LocalVar_1*/,-1
                          i2l               |
                          i2f               |
                          i2d               |
                          l2i               |
                          l2f               |
                          l2d               |
                          f2i               |
                          f2l               |
                          f2d               |
                          d2i               |
                          d2l               |
                          d2f               |
                          int2byte          |
                          int2char          |
                          int2short         |
                          lcmp              |
                          fcmpl             |
                          fcmpg             |
                          dcmpl             |
                          dcmpg             |
                          ifeq              $ + 2
                          ifne              $ - 8
                          iflt              $ - 1
                          ifge              $ + 0
                          ifgt              $ + 32766
                          ifle              $ - 32769
                          if_icmpeq         $ + 15
                          if_icmpne         $ - 17
                          if_icmplt         $ + 4
                          if_icmpge         $ - 2
                          if_icmpgt         $ + 1
                          if_icmple         $ + 7
                          if_acmpeq         $ + 11
                          if_acmpne         $ - 3
                          goto              $ + 5
                          jsr               $ + 3
                          ret               0x0002  // LocalVar_2
                          tableswitch       |
                          // default              32
                          // low                   0
                          // high                  1

                          // offset               24

                          // offset               28
                                            |
                          lookupswitch      |
                          // default              16
                          // no of pairs           1

                          // match                -5
                          // offset               20
                                            |
                          ireturn           |
                          lreturn           |
                          freturn           |
                          dreturn           |
                          areturn           |
                          return            |
                          getstatic         0x000C // a/B.f  Signature: I
                          putstatic         0x000C // a/B.f  Signature: I
                          getfield          0x000C // a/B.f  Signature: I
                          putfield          0x000C // a/B.f  Signature: I
                          invokevirtual     0x0008 // a/B.m  Signature: ()V
                          invokenonvirtual  0x0008 // a/B.m  Signature: ()V
                          invokestatic      0x0008 // a/B.m  Signature: ()V
                          invokeinterface   0x000D  // a/B.m  Signature: ()V, nargs = 1
                          ---               |
                          new               0x0003  // a/B
                          newarray          int
                          anewarray         0x0003  // a/B
                          arraylength       |
                          athrow            |
                          checkcast         0x0003  // a/B
                          instanceof        0x000E  // [[I
                          monitorenter      |
                          monitorexit       |
                          iload             WIDE:0x0102  // LocalVar_258
                          multinewarray     [[I [2]
                          ifnull            $ + 2
                          ifnonnull         $ - 4
                          goto_w            $ - 2147483649
                          jsr_w             $ + 4
                          breakpoint        |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ret_w             0x0100  // LocalVar_256
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                          ---               |
                }
              excep_length 0x0000
                {
                }
              attributes [ 0x0000] =
                {
                }
)");

// The left column is the address of an instruction's first byte, so each address is the one before
// plus that instruction's length: sipush at 0x12 takes three bytes and ldc1 follows at 0x15.
// Branches print a target, address plus signed offset: ifne at 0xB0 with 0xFFF9 (-7) gives 0x00A9.
// A target below zero wraps to 32 bits: ifle at 0xBC with -32768 gives 0xFFFF80BC. A byte inserted
// early moves the later addresses and also changes the switch padding, since tableswitch at 0xDF
// has none only because its operands start at 0xE0.
const std::string everyOpcodeFlat = golden(R"(
    attribute_name        0x0001            // - Code -
    attribute_length      0x00000197
    max_stack             0x0002
    max_locals            0x0002
    code_length           0x0000018B
00000000 00               nop               |
00000001 01               aconst_null       |
00000002 02               iconst_m1         |
00000003 03               iconst_0          |
00000004 04               iconst_1          |
00000005 05               iconst_2          |
00000006 06               iconst_3          |
00000007 07               iconst_4          |
00000008 08               iconst_5          |
00000009 09               lconst_0          |
0000000A 0A               lconst_1          |
0000000B 0B               fconst_0          |
0000000C 0C               fconst_1          |
0000000D 0D               fconst_2          |
0000000E 0E               dconst_0          |
0000000F 0F               dconst_1          |
00000010 10FF             bipush            0xFF
00000012 11012C           sipush            0x012C
00000015 1210             ldc1              0x0010  // Integer: 42
00000017 130011           ldc2              0x0011  // String: hi
0000001A 140013           ldc2w             0x0013  // Long: 5
0000001D 1505             iload             0x0005  // LocalVar_5
0000001F 1606             lload             0x0006  // LocalVar_6
00000021 1707             fload             0x0007  // LocalVar_7
00000023 1808             dload             0x0008  // LocalVar_8
00000025 1909             aload             0x0009  // LocalVar_9
00000027 1A               iload_0             // LocalVar_0
00000028 1B               iload_1             // LocalVar_1
00000029 1C               iload_2             // LocalVar_2
0000002A 1D               iload_3             // LocalVar_3
0000002B 1E               lload_0             // LocalVar_0
0000002C 1F               lload_1             // LocalVar_1
0000002D 20               lload_2             // LocalVar_2
0000002E 21               lload_3             // LocalVar_3
0000002F 22               fload_0             // LocalVar_0
00000030 23               fload_1             // LocalVar_1
00000031 24               fload_2             // LocalVar_2
00000032 25               fload_3             // LocalVar_3
00000033 26               dload_0             // LocalVar_0
00000034 27               dload_1             // LocalVar_1
00000035 28               dload_2             // LocalVar_2
00000036 29               dload_3             // LocalVar_3
00000037 2A               aload_0             // LocalVar_0
00000038 2B               aload_1             // LocalVar_1
00000039 2C               aload_2             // LocalVar_2
0000003A 2D               aload_3             // LocalVar_3
0000003B 2E               iaload            |
0000003C 2F               laload            |
0000003D 30               faload            |
0000003E 31               daload            |
0000003F 32               aaload            |
00000040 33               baload            |
00000041 34               caload            |
00000042 35               saload            |
00000043 360A             istore            0x000A  // LocalVar_10
00000045 370B             lstore            0x000B  // LocalVar_11
00000047 380C             fstore            0x000C  // LocalVar_12
00000049 390D             dstore            0x000D  // LocalVar_13
0000004B 3A0E             astore            0x000E  // LocalVar_14
0000004D 3B               istore_0            // LocalVar_0
0000004E 3C               istore_1            // LocalVar_1
0000004F 3D               istore_2            // LocalVar_2
00000050 3E               istore_3            // LocalVar_3
00000051 3F               lstore_0            // LocalVar_0
00000052 40               lstore_1            // LocalVar_1
00000053 41               lstore_2            // LocalVar_2
00000054 42               lstore_3            // LocalVar_3
00000055 43               fstore_0            // LocalVar_0
00000056 44               fstore_1            // LocalVar_1
00000057 45               fstore_2            // LocalVar_2
00000058 46               fstore_3            // LocalVar_3
00000059 47               dstore_0            // LocalVar_0
0000005A 48               dstore_1            // LocalVar_1
0000005B 49               dstore_2            // LocalVar_2
0000005C 4A               dstore_3            // LocalVar_3
0000005D 4B               astore_0            // LocalVar_0
0000005E 4C               astore_1            // LocalVar_1
0000005F 4D               astore_2            // LocalVar_2
00000060 4E               astore_3            // LocalVar_3
00000061 4F               iastore           |
00000062 50               lastore           |
00000063 51               fastore           |
00000064 52               dastore           |
00000065 53               aastore           |
00000066 54               bastore           |
00000067 55               castore           |
00000068 56               sastore           |
00000069 57               pop               |
0000006A 58               pop2              |
0000006B 59               dup               |
0000006C 5A               dup_x1            |
0000006D 5B               dup_x2            |
0000006E 5C               dup2              |
0000006F 5D               dup2_x1           |
00000070 5E               dup2_x2           |
00000071 5F               swap              |
00000072 60               iadd              |
00000073 61               ladd              |
00000074 62               fadd              |
00000075 63               dadd              |
00000076 64               isub              |
00000077 65               lsub              |
00000078 66               fsub              |
00000079 67               dsub              |
0000007A 68               imul              |
0000007B 69               lmul              |
0000007C 6A               fmul              |
0000007D 6B               dmul              |
0000007E 6C               idiv              |
0000007F 6D               ldiv              |
00000080 6E               fdiv              |
00000081 6F               ddiv              |
00000082 70               irem              |
00000083 71               lrem              |
00000084 72               frem              |
00000085 73               drem              |
00000086 74               ineg              |
00000087 75               lneg              |
00000088 76               fneg              |
00000089 77               dneg              |
0000008A 78               ishl              |
0000008B 79               lshl              |
0000008C 7A               ishr              |
0000008D 7B               lshr              |
0000008E 7C               iushr             |
0000008F 7D               lushr             |
00000090 7E               iand              |
00000091 7F               land              |
00000092 80               ior               |
00000093 81               lor               |
00000094 82               ixor              |
00000095 83               lxor              |
00000096 8401FF           iinc              0x0001 /*LocalVar_1*/,-1
00000099 85               i2l               |
0000009A 86               i2f               |
0000009B 87               i2d               |
0000009C 88               l2i               |
0000009D 89               l2f               |
0000009E 8A               l2d               |
0000009F 8B               f2i               |
000000A0 8C               f2l               |
000000A1 8D               f2d               |
000000A2 8E               d2i               |
000000A3 8F               d2l               |
000000A4 90               d2f               |
000000A5 91               int2byte          |
000000A6 92               int2char          |
000000A7 93               int2short         |
000000A8 94               lcmp              |
000000A9 95               fcmpl             |
000000AA 96               fcmpg             |
000000AB 97               dcmpl             |
000000AC 98               dcmpg             |
000000AD 990003           ifeq              0x00B0
000000B0 9AFFF9           ifne              0x00A9
000000B3 9B0000           iflt              0x00B3
000000B6 9C0001           ifge              0x00B7
000000B9 9D7FFF           ifgt              0x80B8
000000BC 9E8000           ifle              0xFFFF80BC
000000BF 9F0010           if_icmpeq         0x00CF
000000C2 A0FFF0           if_icmpne         0x00B2
000000C5 A10005           if_icmplt         0x00CA
000000C8 A2FFFF           if_icmpge         0x00C7
000000CB A30002           if_icmpgt         0x00CD
000000CE A40008           if_icmple         0x00D6
000000D1 A5000C           if_acmpeq         0x00DD
000000D4 A6FFFE           if_acmpne         0x00D2
000000D7 A70006           goto              0x00DD
000000DA A80004           jsr               0x00DE
000000DD A902             ret               0x0002  // LocalVar_2
000000DF AA               tableswitch       |
      00000020            // default              32
      00000000            // low                   0
      00000001            // high                  1

      00000018            // offset               24

      0000001C            // offset               28
                                            |
000000F4 AB000000         lookupswitch      |
      00000010            // default              16
      00000001            // no of pairs           1

      FFFFFFFB            // match                -5
      00000014            // offset               20
                                            |
00000108 AC               ireturn           |
00000109 AD               lreturn           |
0000010A AE               freturn           |
0000010B AF               dreturn           |
0000010C B0               areturn           |
0000010D B1               return            |
0000010E B2000C           getstatic         0x000C // a/B.f  Signature: I
00000111 B3000C           putstatic         0x000C // a/B.f  Signature: I
00000114 B4000C           getfield          0x000C // a/B.f  Signature: I
00000117 B5000C           putfield          0x000C // a/B.f  Signature: I
0000011A B60008           invokevirtual     0x0008 // a/B.m  Signature: ()V
0000011D B70008           invokenonvirtual  0x0008 // a/B.m  Signature: ()V
00000120 B80008           invokestatic      0x0008 // a/B.m  Signature: ()V
00000123 B9000D0100       invokeinterface   0x000D  // a/B.m  Signature: ()V, nargs = 1
00000128 BA               ---               |
00000129 BB0003           new               0x0003  // a/B
0000012C BC0A             newarray          int
0000012E BD0003           anewarray         0x0003  // a/B
00000131 BE               arraylength       |
00000132 BF               athrow            |
00000133 C00003           checkcast         0x0003  // a/B
00000136 C1000E           instanceof        0x000E  // [[I
00000139 C2               monitorenter      |
0000013A C3               monitorexit       |
0000013B C4011502         iload             WIDE:0x0102  // LocalVar_258
0000013F C5000E02         multinewarray     [[I [2]
00000143 C60003           ifnull            0x0146
00000146 C7FFFD           ifnonnull         0x0143
00000149 C880000000       goto_w            0x80000149
0000014E C900000005       jsr_w             0x0153
00000153 CA               breakpoint        |
00000154 CB               ---               |
00000155 CC               ---               |
00000156 CD               ---               |
00000157 CE               ---               |
00000158 CF               ---               |
00000159 D0               ---               |
0000015A D10100           ret_w             0x0100  // LocalVar_256
0000015D D2               ---               |
0000015E D3               ---               |
0000015F D4               ---               |
00000160 D5               ---               |
00000161 D6               ---               |
00000162 D7               ---               |
00000163 D8               ---               |
00000164 D9               ---               |
00000165 DA               ---               |
00000166 DB               ---               |
00000167 DC               ---               |
00000168 DD               ---               |
00000169 DE               ---               |
0000016A DF               ---               |
0000016B E0               ---               |
0000016C E1               ---               |
0000016D E2               ---               |
0000016E E3               ---               |
0000016F E4               ---               |
00000170 E5               ---               |
00000171 E6               ---               |
00000172 E7               ---               |
00000173 E8               ---               |
00000174 E9               ---               |
00000175 EA               ---               |
00000176 EB               ---               |
00000177 EC               ---               |
00000178 ED               ---               |
00000179 EE               ---               |
0000017A EF               ---               |
0000017B F0               ---               |
0000017C F1               ---               |
0000017D F2               ---               |
0000017E F3               ---               |
0000017F F4               ---               |
00000180 F5               ---               |
00000181 F6               ---               |
00000182 F7               ---               |
00000183 F8               ---               |
00000184 F9               ---               |
00000185 FA               ---               |
00000186 FB               ---               |
00000187 FC               ---               |
00000188 FD               ---               |
00000189 FE               ---               |
0000018A FF               ---               |
    excep_length          0x0000
    attributes_count      0x0000
)");

// 199 bytes, one instruction after another
const std::vector<std::uint8_t> switchesAtEveryPaddingCode = {
    0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x1C,
    0x00,
    0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x08, 0xFF, 0xFF, 0xFF, 0xF8, 0x00, 0x00, 0x00, 0x10, 0x7F, 0xFF, 0xFF, 0xFF,
    0x00, 0x00, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
    0x00, 0xAA, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x07, 0xFF, 0xFF, 0xFF, 0xB5,
    0xAB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xAB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1B, 0x00, 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x97,
    0x00, 0x00, 0xAB, 0x00, 0xFF, 0xFF, 0xFF, 0x7A, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00,
    0xAB, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0C,
    0xC4, 0x00, 0xAA, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x16,
    0xC4, 0x07, 0xAB, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x00, 0xB1,
};

// A tableswitch lists high - low + 1 offsets: -1 to 2 gives four, 7 to 7 gives one, and 5 to 4
// gives none, so the next instruction starts right after the three header words. A lookupswitch
// lists as many pairs as its count says, and a count of -1 is printed as it stands but gives no
// pairs, just as 0 does. Numbers are signed and right-aligned in eight columns; 2147483647 and
// -2147483648 are longer and run past that edge instead of being cut. A lone bar closes each
// switch, even one with no entries.
const std::string switchesAtEveryPaddingBraced = golden(R"(
              attribute_name 0x0001         // - Code -
              attribute_length 0x000000D3
              max_stack   0x0002
              max_locals  0x0002
              code_length 0x000000C7
                {
                          tableswitch       |
                          // default              32
                          // low                   0
                          // high                  1

                          // offset               24

                          // offset               28
                                            |
                          nop               |
                          tableswitch       |
                          // default              64
                          // low                  -1
                          // high                  2

                          // offset                8

                          // offset               -8

                          // offset               16

                          // offset         2147483647
                                            |
                          nop               |
                          nop               |
                          tableswitch       |
                          // default              16
                          // low                   5
                          // high                  4
                                            |
                          nop               |
                          nop               |
                          nop               |
                          tableswitch       |
                          // default              17
                          // low                   7
                          // high                  7

                          // offset              -75
                                            |
                          lookupswitch      |
                          // default              12
                          // no of pairs           0
                                            |
                          nop               |
                          lookupswitch      |
                          // default              27
                          // no of pairs           2

                          // match          -2147483648
                          // offset               16

                          // match          2147483647
                          // offset             -105
                                            |
                          nop               |
                          nop               |
                          lookupswitch      |
                          // default            -134
                          // no of pairs          -1
                                            |
                          nop               |
                          nop               |
                          nop               |
                          lookupswitch      |
                          // default              17
                          // no of pairs           1

                          // match                 3
                          // offset               12
                                            |
                          tableswitch       WIDE:
                          // default              22
                          // low                   0
                          // high                  0

                          // offset               22
                                            |
                          lookupswitch      WIDE:
                          // default              12
                          // no of pairs           0
                                            |
                          return            |
                }
              excep_length 0x0000
                {
                }
              attributes [ 0x0000] =
                {
                }
)");

// Padding is 3 minus the start address modulo 4 and shows as the zero bytes after the opcode:
// address 0x00 gives three, 0x19 two, 0x3A one and 0x4B none. Behind a prefix the count starts
// from the address of 0xC4, not of the opcode: the tableswitch at 0xA4 has three padding bytes
// although its opcode sits at 0xA6, and the lookupswitch at 0xBA has one. The following address
// confirms a length: 0x69 plus one opcode byte, two of padding, eight of header and two pairs of
// eight gives 0x84.
const std::string switchesAtEveryPaddingFlat = golden(R"(
    attribute_name        0x0001            // - Code -
    attribute_length      0x000000D3
    max_stack             0x0002
    max_locals            0x0002
    code_length           0x000000C7
00000000 AA000000         tableswitch       |
      00000020            // default              32
      00000000            // low                   0
      00000001            // high                  1

      00000018            // offset               24

      0000001C            // offset               28
                                            |
00000018 00               nop               |
00000019 AA0000           tableswitch       |
      00000040            // default              64
      FFFFFFFF            // low                  -1
      00000002            // high                  2

      00000008            // offset                8

      FFFFFFF8            // offset               -8

      00000010            // offset               16

      7FFFFFFF            // offset         2147483647
                                            |
00000038 00               nop               |
00000039 00               nop               |
0000003A AA00             tableswitch       |
      00000010            // default              16
      00000005            // low                   5
      00000004            // high                  4
                                            |
00000048 00               nop               |
00000049 00               nop               |
0000004A 00               nop               |
0000004B AA               tableswitch       |
      00000011            // default              17
      00000007            // low                   7
      00000007            // high                  7

      FFFFFFB5            // offset              -75
                                            |
0000005C AB000000         lookupswitch      |
      0000000C            // default              12
      00000000            // no of pairs           0
                                            |
00000068 00               nop               |
00000069 AB0000           lookupswitch      |
      0000001B            // default              27
      00000002            // no of pairs           2

      80000000            // match          -2147483648
      00000010            // offset               16

      7FFFFFFF            // match          2147483647
      FFFFFF97            // offset             -105
                                            |
00000084 00               nop               |
00000085 00               nop               |
00000086 AB00             lookupswitch      |
      FFFFFF7A            // default            -134
      FFFFFFFF            // no of pairs          -1
                                            |
00000090 00               nop               |
00000091 00               nop               |
00000092 00               nop               |
00000093 AB               lookupswitch      |
      00000011            // default              17
      00000001            // no of pairs           1

      00000003            // match                 3
      0000000C            // offset               12
                                            |
000000A4 C400AA000000     tableswitch       WIDE:
      00000016            // default              22
      00000000            // low                   0
      00000000            // high                  0

      00000016            // offset               22
                                            |
000000BA C407AB00         lookupswitch      WIDE:
      0000000C            // default              12
      00000000            // no of pairs           0
                                            |
000000C6 B1               return            |
    excep_length          0x0000
    attributes_count      0x0000
)");

// 45 bytes, one instruction after another
const std::vector<std::uint8_t> wideFormsCode = {
    0xC4, 0x01, 0x15, 0x02, 0xC4, 0x01, 0x84, 0x02, 0xFE, 0xC4, 0x15, 0x01, 0xC4, 0x00, 0x12, 0x10,
    0xC4, 0x01, 0xC4, 0x02, 0x15, 0x03, 0xC4, 0x01, 0xA7, 0xFF, 0xFF, 0xC4, 0x02, 0x13, 0x00, 0x11,
    0xC4, 0x03, 0x2A, 0xC4, 0x01, 0xD1, 0x00, 0x05, 0xC4, 0x00, 0x39, 0xFF, 0xB1,
};

// The byte right after 0xC4 is the high half of a local index and stands before the opcode, so C4
// 01 15 02 is iload of 0x0102, while C4 15 01 is aconst_null and not iload. The halves join only
// where the opcode takes a one-byte local index. Elsewhere the high byte leaves no trace in the
// text: ldc2 stays 0x0011 behind 02, aload_0 stays local 0 behind 03, and ret_w stays 0x0005
// behind 01. Of two prefixes the nearer one counts, 02 and 03 giving 0x0203, but WIDE: is still
// printed twice.
const std::string wideFormsBraced = golden(R"(
              attribute_name 0x0001         // - Code -
              attribute_length 0x00000039
              max_stack   0x0002
              max_locals  0x0002
              code_length 0x0000002D
                {
                          iload             WIDE:0x0102  // LocalVar_258
                          iinc              WIDE:0x0102 /*LocalVar_258*/,-2
                          aconst_null       WIDE:
                          ldc1              WIDE:0x0010  // Integer: 42
                          iload             WIDE:WIDE:0x0203  // LocalVar_515
                          goto              WIDE:$ - 2
                          ldc2              WIDE:0x0011  // String: hi
                          aload_0           WIDE:  // LocalVar_0
                          ret_w             WIDE:0x0005  // LocalVar_5
                          dstore            WIDE:0x00FF  // LocalVar_255
                          return            |
                }
              excep_length 0x0000
                {
                }
              attributes [ 0x0000] =
                {
                }
)");

// The address belongs to the prefix and the hex column holds the whole instruction, so bytes that
// the text passes over are visible here: C41501 shows the 15 that has no effect on aconst_null. A
// branch target counts from the prefix as well: goto starts at 0x16, its opcode is at 0x18, and
// the offset 0xFFFF (-1) gives 0x0015. The doubled prefix makes a six-byte instruction, from 0x10
// up to 0x16. iinc takes five bytes because its constant stays a single signed byte, 0xFE for -2.
const std::string wideFormsFlat = golden(R"(
    attribute_name        0x0001            // - Code -
    attribute_length      0x00000039
    max_stack             0x0002
    max_locals            0x0002
    code_length           0x0000002D
00000000 C4011502         iload             WIDE:0x0102  // LocalVar_258
00000004 C4018402FE       iinc              WIDE:0x0102 /*LocalVar_258*/,-2
00000009 C41501           aconst_null       WIDE:
0000000C C4001210         ldc1              WIDE:0x0010  // Integer: 42
00000010 C401C4021503     iload             WIDE:WIDE:0x0203  // LocalVar_515
00000016 C401A7FFFF       goto              WIDE:0x0015
0000001B C402130011       ldc2              WIDE:0x0011  // String: hi
00000020 C4032A           aload_0           WIDE:  // LocalVar_0
00000023 C401D10005       ret_w             WIDE:0x0005  // LocalVar_5
00000028 C40039FF         dstore            WIDE:0x00FF  // LocalVar_255
0000002C B1               return            |
    excep_length          0x0000
    attributes_count      0x0000
)");

// One method body with its two expected listings. It holds plain pointers and owns nothing, so
// copying a case is cheap and the copies refer to the same data; that data has to outlive the test
// run, which the namespace-scope constants above do. The pointers are dereferenced without a null
// check, so a case has to set them all. They also belong together: a change of a code byte has to
// be followed in the listings, and a change of length also moves code_length and attribute_length,
// the second being the first plus 12 (395 + 12 = 407, or 0x197).
struct GoldenCase {
    // Serves both as the last part of the test name and as the printed form of the case. It has to
    // be non-empty, unique among the cases and made of letters, digits and underscores, because
    // GoogleTest refuses other names when it registers the tests. A string literal fits well,
    // since it lives as long as the program.
    const char* name;
    // Instruction bytes only: the stack and local limits, the empty exception table and the other
    // fields around the code in the listings come from what codeAttribute() puts around them. The
    // bytes need not form a method that could run. Between them the cases use local 515 while
    // max_locals is 2, and branch to 0x80B8 in a body of 395 bytes, and a full listing is still
    // expected.
    const std::vector<std::uint8_t>* code;
    // Expected text when the run uses the braced style. This form has neither addresses nor raw
    // bytes, so a branch can be shown only by its distance, and the padding of a switch cannot be
    // seen at all. A new instruction therefore adds its own line and alters the two length fields
    // at the top, while the lines of the other instructions stay as they are for as long as their
    // operands do. Empty exception and attribute tables still print their pair of braces.
    const std::string* braced;
    // Expected text when the run uses the flat style. It puts an address and raw bytes in front of
    // each instruction and so pins the lengths as well as the operands. The words of a switch
    // follow on lines without an address, and the hex on its first line stops after the padding:
    // AB0000 at 0x69 is the opcode with two padding bytes. Apart from branches, the mnemonics and
    // operand text are the same as in the braced listing, so a change to a mnemonic or to a
    // constant pool remark has to be made in both.
    const std::string* flat;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter, so it
// has to stay in the same namespace as GoldenCase. Without it the struct would be printed as a
// dump of its bytes, which are pointer values and can differ from one run to the next. The name
// alone keeps test lists and failure messages short and stable, where printing the listings would
// bury them in hundreds of lines.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

// Adds no state of its own; it ties GoldenCase to the tests, so that GetParam() returns the
// current case. GoogleTest builds a new object for each combination of test and parameter, so
// nothing can carry over from one case to the next through the fixture.
class InstructionGolden : public testing::TestWithParam<GoldenCase> {};

// Runs once per case. The code bytes are wrapped in a Code attribute and passed through
// runMethod() once for each style, and each run is judged on four results: status, console output,
// listing text and class bytes. The checks use EXPECT and not ASSERT, so one failure does not hide
// the others, and a mismatch in the braced pass does not keep the flat pass from running. A
// mistake in the shared code bytes of a case tends to show in both passes, a mistake in one golden
// text in just one of them.
TEST_P(InstructionGolden, ListsInBothStylesAndComesBackUnchanged)
{
    // A reference is enough here: GoogleTest keeps the parameter alive for the whole test body,
    // and the case is only read.
    const GoldenCase& c = GetParam();
    // The outer vector is the method's list of attributes, with the Code attribute as its single
    // element. It is built once, before the loop, so that both runs and the expected class start
    // from the same bytes. The wrapper accounts for the gap between the two lengths in the
    // listings: 45 code bytes (0x2D) give an attribute length of 57 (0x39), the extra 12 being two
    // bytes each for stack, locals, exception count and attribute count, and four for the code
    // length.
    std::vector<std::vector<std::uint8_t>> attributes = {fixture::codeAttribute(*c.code)};
    // The braced style runs first, then the flat one. The flag selects both the style handed to
    // runMethod() and the expected text further down. The two uses have to follow the same
    // variable, or a run would be compared with the listing of the other style.
    for (bool braced : {true, false}) {
        // Declared inside the loop, so a status or listing left from the braced pass cannot be
        // read by mistake in the flat pass. The result has two parts: attributes is the listing
        // text of the method's attributes, and run carries the status, the console output and the
        // code bytes. All the checks below read this one object, so they describe the same run and
        // the tool is not started again for each of them.
        fixture::MethodRun method = fixture::runMethod(attributes, braced);
        // Zero is expected even for odd operands: the tableswitch at 0x3A whose high is below its
        // low, the lookupswitch at 0x86 with a pair count of -1, and the opcodes that print as
        // ---. Such code is to be listed, not refused. The status is checked first, so a run that
        // ended badly is reported ahead of the text differences that follow from it.
        EXPECT_EQ(method.run.status, 0);
        // The console has to stay empty, so even a mere warning fails the test, although the
        // status is 0 and the listing matches. This holds for the odd operands as well, for
        // example the ifle in EveryOpcode whose target lies before the start of the method (0xBC -
        // 0x8000 is negative).
        EXPECT_EQ(method.run.console, "");
        // The listing is compared as one string, so the header, the instructions and the closing
        // tables all take part, and a single differing space is enough to fail. The spacing is not
        // uniform: field references and the plain invoke forms have one space before the slashes
        // (0x000C // a/B.f), while class operands and invokeinterface have two (0x0003  // a/B).
        // Keep these differences when editing the golden text. The streamed word tells which pass
        // failed, since both report the same source line.
        EXPECT_EQ(method.attributes, braced ? *c.braced : *c.flat) << (braced ? "braced" : "flat");
        // The expected class is built from the same attributes whichever style was used, so both
        // passes have to end with identical bytes. The listing check cannot stand in for this one.
        // In the braced style, aload_0 behind C4 03 prints without the 03, and a switch prints
        // without its padding, so bodies with different bytes can share one listing; only a
        // comparison of the bytes tells them apart. bytesAsString() turns the expected bytes into
        // text so that the two sides can be compared directly.
        EXPECT_EQ(method.run.code, bytesAsString(fixture::methodClass(attributes)));
    }
}

// The full test names read like
// Methods/InstructionGolden.ListsInBothStylesAndComesBackUnchanged/WideForms. The lambda supplies
// the last part from the case; without it GoogleTest would number the cases 0, 1 and 2, and the
// names would shift whenever a case was inserted in front. The cases store only addresses, so the
// constants have to be declared above this point but are not copied. A new case needs its bytes,
// both listings and an entry here, because a golden text that no entry points to is not compared
// with anything.
INSTANTIATE_TEST_SUITE_P(
    Methods, InstructionGolden,
    testing::Values(GoldenCase{"EveryOpcode", &everyOpcodeCode, &everyOpcodeBraced, &everyOpcodeFlat},
                    GoldenCase{"SwitchesAtEveryPadding", &switchesAtEveryPaddingCode, &switchesAtEveryPaddingBraced,
                               &switchesAtEveryPaddingFlat},
                    GoldenCase{"WideForms", &wideFormsCode, &wideFormsBraced, &wideFormsFlat}),
    [](const testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
