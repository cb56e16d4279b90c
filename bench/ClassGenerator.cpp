// Writes the large class files of the benchmark, the same bytes on every run:
//   pool.class     a constant pool of up to 65535 slots, mostly long Utf8 texts
//   methods.class  hundreds of methods, each with close to 64 KiB of code that
//                  uses every instruction of the set that javap decodes alike
//   rawattr.class  one class attribute of tens of MiB that only a raw dump shows
//   smallattrs.class
//                  methods of up to 65535 attributes of 6 or 8 bytes each, the
//                  kinds that cost the model the most for their size
//   current.class  methods.class as a current compiler would write it: the
//                  same code with invokedynamic and the current wide forms,
//                  their pool entries, a Signature per method and the
//                  bootstrap methods (for tumbex-list; Tumbex refuses it)
// Usage: ClassGenerator OUTDIR [SCALE]   (SCALE 1 is the full size)
//        ClassGenerator --many OUTDIR COUNT
// The second form writes COUNT small classes of about 450 bytes, as a build
// folder holds them: OUTDIR/pN/CM.class, a hundred to a package, each with
// two fields, a constructor, a getter and a loop, line numbers and its
// source file, no two alike.
#include <algorithm>
#include <filesystem>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Append-only buffer in the class file's byte order, big-endian. The wider writers split their
// value down to u1, which keeps only the low 8 bits. Callers may therefore pass a full random
// number or a negative offset held in 32 bits, and just the low bytes are written.
class Bytes {
public:
    void u1(std::uint32_t v) { data.push_back(static_cast<std::uint8_t>(v)); }
    void u2(std::uint32_t v) { u1(v >> 8); u1(v); }
    void u4(std::uint32_t v) { u2(v >> 16); u2(v); }
    void append(const Bytes& other) { data.insert(data.end(), other.data.begin(), other.data.end()); }
    void setU4(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
    std::size_t size() const { return data.size(); }
    std::vector<std::uint8_t> data;
};

// A fixed pseudo-random sequence, so that every run writes the same files.
class Random {
public:
    // Steps a 64-bit linear congruential state, whose overflow wraps by definition for unsigned
    // types. The low bits of such a state repeat after short periods, so the result is taken from
    // the top 31 bits and stays below 2^31.
    std::uint32_t next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(state_ >> 33);
    }
    // Gives 0 to n - 1 and needs n above 0. Each call advances the state, so adding, dropping or
    // reordering a draw changes everything generated after it.
    std::uint32_t below(std::uint32_t n) { return next() % n; }

private:
    std::uint64_t state_ = 0x5DEECE66DULL;
};

// The constant pool under construction; count() is the next free slot.
class Pool {
public:
    // Also the value for the header's pool count field, which the format defines as one more than
    // the last index used.
    std::uint32_t count() const { return next_; }
    // Adds a new entry on every call, even for a text already in the pool, and returns its index.
    // The length field has 16 bits, so a text may have at most 65535 bytes. Characters are copied
    // unencoded, which matches the format's modified UTF-8 for the ASCII texts used here.
    std::uint32_t utf8(const std::string& text)
    {
        bytes.u1(1);
        bytes.u2(static_cast<std::uint32_t>(text.size()));
        for (char c : text)
            bytes.u1(static_cast<std::uint8_t>(c));
        return next_++;
    }
    std::uint32_t integer(std::uint32_t v) { bytes.u1(3); bytes.u4(v); return next_++; }
    std::uint32_t floating(std::uint32_t bits) { bytes.u1(4); bytes.u4(bits); return next_++; }
    std::uint32_t longValue(std::uint32_t high, std::uint32_t low) { return wide(5, high, low); }
    std::uint32_t doubleValue(std::uint32_t high, std::uint32_t low) { return wide(6, high, low); }
    std::uint32_t classRef(std::uint32_t name) { return oneIndex(7, name); }
    std::uint32_t string(std::uint32_t text) { return oneIndex(8, text); }
    std::uint32_t fieldRef(std::uint32_t cls, std::uint32_t nat) { return twoIndices(9, cls, nat); }
    std::uint32_t methodRef(std::uint32_t cls, std::uint32_t nat) { return twoIndices(10, cls, nat); }
    std::uint32_t interfaceRef(std::uint32_t cls, std::uint32_t nat) { return twoIndices(11, cls, nat); }
    std::uint32_t nameAndType(std::uint32_t name, std::uint32_t type) { return twoIndices(12, name, type); }
    std::uint32_t methodHandle(std::uint32_t kind, std::uint32_t reference)
    {
        bytes.u1(15);
        bytes.u1(kind);
        bytes.u2(reference);
        return next_++;
    }
    std::uint32_t methodType(std::uint32_t descriptor) { return oneIndex(16, descriptor); }
    std::uint32_t invokeDynamic(std::uint32_t bootstrap, std::uint32_t nat) { return twoIndices(18, bootstrap, nat); }

    Bytes bytes;

private:
    // A long or double takes two slots in the numbering but is stored as one entry. If the value
    // gets index 13, the next entry is 15 and 14 must not be referred to. Advancing by one would
    // shift every later index.
    std::uint32_t wide(int tag, std::uint32_t high, std::uint32_t low)
    {
        bytes.u1(tag);
        bytes.u4(high);
        bytes.u4(low);
        std::uint32_t index = next_;
        next_ += 2;
        return index;
    }
    std::uint32_t oneIndex(int tag, std::uint32_t a) { bytes.u1(tag); bytes.u2(a); return next_++; }
    std::uint32_t twoIndices(int tag, std::uint32_t a, std::uint32_t b)
    {
        bytes.u1(tag);
        bytes.u2(a);
        bytes.u2(b);
        return next_++;
    }
    // Index 0 is reserved by the format, so real entries start at 1. An index of 0 can therefore
    // stand for "no entry", as the unnamed attributes and the catch-all handler use it.
    std::uint32_t next_ = 1;
};

std::string randomText(Random& random, std::size_t length)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_$/;.<>()[ ";
    std::string text(length, ' ');
    // The array's size includes the terminating zero byte, and subtracting 1 keeps that byte out
    // of the texts.
    for (char& c : text)
        c = letters[random.below(sizeof letters - 1)];
    return text;
}

// Header, pool, flags, this and super class, no interfaces and no fields.
Bytes classStart(const Pool& pool, std::uint32_t thisClass, std::uint32_t superClass, std::uint32_t major = 45)
{
    Bytes out;
    out.u4(0xCAFEBABE);
    // Major version 45 is paired with minor 3, giving 45.3; the other major version in use, 61,
    // takes minor 0.
    out.u2(major == 45 ? 3 : 0);
    out.u2(major);
    out.u2(pool.count());
    out.append(pool.bytes);
    out.u2(0x0021);
    out.u2(thisClass);
    out.u2(superClass);
    out.u2(0);
    out.u2(0);
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data.data(), 1, bytes.size(), file) == bytes.size();
    // The stream buffers, so a full disk may show up only when it is closed. Testing fclose first
    // closes the file even after a short write, and both results must be good.
    return std::fclose(file) == 0 && ok;
}

// Fills the pool until count() equals the wanted number of slots exactly. The fixed entries leave
// count() at 8, so the lower limit of 16 still leaves slots to fill, and 65535 is the largest
// count the header can hold.
Bytes poolClass(double scale)
{
    Random random;
    Pool pool;
    const std::uint32_t slots = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(65535 * scale), 16, 65535);
    const std::uint32_t self = pool.classRef(pool.utf8("bench/Pool"));
    const std::uint32_t object = pool.classRef(pool.utf8("java/lang/Object"));
    const std::uint32_t name = pool.utf8("name");
    const std::uint32_t type = pool.utf8("()V");
    const std::uint32_t nat = pool.nameAndType(name, type);
    std::uint32_t lastText = type;
    // Blocks of 20 slots: ten long texts, then one entry of every other tag.
    for (std::uint32_t kind = 0; pool.count() < slots; kind = (kind + 1) % 20) {
        // Slots still free. With one left, a long or double would push the count past the limit,
        // to 65536 at full size, which the 16-bit field would store as 0. A text takes that last
        // slot instead. A full round of the 20 kinds uses 22 slots because of the two wide
        // entries.
        const std::uint32_t left = slots - pool.count();
        if (kind < 10 || (left < 2 && (kind == 12 || kind == 13)))
            lastText = pool.utf8(randomText(random, 64 + random.below(960)));
        else if (kind == 10)
            pool.integer(random.next());
        else if (kind == 11)
            pool.floating(0x3F800000u + random.below(1u << 23));
        else if (kind == 12)
            pool.longValue(random.next(), random.next());
        else if (kind == 13)
            pool.doubleValue(0x40000000u + random.below(1u << 20), random.next());
        else if (kind == 14)
            pool.string(lastText);
        else if (kind == 15)
            pool.classRef(lastText);
        else if (kind == 16)
            pool.nameAndType(name, type);
        else if (kind == 17)
            pool.fieldRef(self, nat);
        else if (kind == 18)
            pool.methodRef(object, nat);
        else
            pool.interfaceRef(self, nat);
    }
    Bytes out = classStart(pool, self, object);
    out.u2(0);   // methods
    out.u2(0);   // attributes
    return out;
}

// The pool of the methods class: everything its code refers to.
// The early format, or the current one with what its code and attributes add.
enum class Format { Early, Current };

// Builds the complete pool in its constructor and keeps the indices the code and attributes need.
// The members for the current format stay 0 in the early one, where the code that would use them
// is skipped.
struct MethodsPool {
    Pool pool;
    Format format;
    std::uint32_t code, lineNumbers, localVariables, self, object, voidType;
    std::uint32_t integer, floating, string, longValue, doubleValue;
    std::uint32_t field, method, interfaceMethod, arrayClass, localName, localType;
    std::uint32_t signature = 0, signatureText = 0, bootstrapMethods = 0, bootstrapHandle = 0, bootstrapType = 0;
    std::uint32_t callSite = 0;
    std::vector<std::uint32_t> methodNames;

    // The order of the calls sets the indices. The int, float and string constants come early, at
    // 9, 10 and 12, because the ldc instruction has a single byte for its index and could not
    // reach an entry above 255. The method names, whose number varies with the scale, come last so
    // that they move nothing else.
    MethodsPool(std::uint32_t methods, Format format) : format(format)
    {
        code = pool.utf8("Code");
        lineNumbers = pool.utf8("LineNumberTable");
        localVariables = pool.utf8("LocalVariableTable");
        self = pool.classRef(pool.utf8("bench/Methods"));
        object = pool.classRef(pool.utf8("java/lang/Object"));
        voidType = pool.utf8("()V");
        integer = pool.integer(123456789);
        floating = pool.floating(0x3FC00000);
        string = pool.string(pool.utf8("a string constant"));
        longValue = pool.longValue(1, 2);
        doubleValue = pool.doubleValue(0x3FE00000, 0);
        std::uint32_t nat = pool.nameAndType(pool.utf8("value"), pool.utf8("I"));
        field = pool.fieldRef(self, nat);
        std::uint32_t run = pool.nameAndType(pool.utf8("run"), voidType);
        method = pool.methodRef(self, run);
        interfaceMethod = pool.interfaceRef(pool.classRef(pool.utf8("java/lang/Runnable")), run);
        arrayClass = pool.classRef(pool.utf8("[[I"));
        localName = pool.utf8("local");
        localType = pool.utf8("I");
        if (format == Format::Current) {
            signature = pool.utf8("Signature");
            signatureText = pool.utf8("<T:Ljava/lang/Object;>()V");
            bootstrapMethods = pool.utf8("BootstrapMethods");
            std::uint32_t factory = pool.classRef(pool.utf8("java/lang/invoke/StringConcatFactory"));
            std::uint32_t make = pool.nameAndType(pool.utf8("makeConcatWithConstants"), pool.utf8("(I)V"));
            // Kind 6 is a handle that invokes a static method.
            bootstrapHandle = pool.methodHandle(6, pool.methodRef(factory, make));
            bootstrapType = pool.methodType(voidType);
            // The 0 is a position in the BootstrapMethods attribute, not a pool index. It selects
            // the single entry that methodsClass writes at the end of the class.
            callSite = pool.invokeDynamic(0, make);
        }
        char name[16];
        for (std::uint32_t i = 0; i < methods; ++i) {
            std::snprintf(name, sizeof name, "m%05u", i);
            methodNames.push_back(pool.utf8(name));
        }
    }
};

// Serves as the size of the local variable array, as the bound for the local indices drawn in the
// code and as the number of LocalVariableTable rows, so the three agree.
constexpr std::uint32_t localCount = 16;

// Code of close to 64 KiB that runs through every opcode from 0x00 to 0xC9
// except 0xBA and 0xC4, over and over; in the current format those two as
// well, as invokedynamic and the current wide iload and iinc. Branches and switch entries go back
// to recent instruction starts, so that every target is an instruction.
Bytes methodCode(const MethodsPool& p, Random& random, std::vector<std::uint32_t>& starts)
{
    constexpr std::uint32_t target = 65532;
    // The largest case is a lookupswitch with 5 pairs: 1 opcode, 3 padding, 4 default, 4 count and
    // 40 for the pairs, 52 bytes in all. A longer instruction added below must stay within this
    // bound, or the code could overrun the target.
    constexpr std::uint32_t longest = 96;   // more than any instruction below
    Bytes code;
    starts.clear();
    std::uint32_t opcode = 0;
    // Returns the distance from pc to one of the last 8 starts, in two's complement. The current
    // instruction is already in starts, so 0, a jump to itself, is possible. From pc 100 to 93 the
    // result is 0xFFFFFFF9, and u2 writes FFF9, still -7. Seven instructions back is at most a few
    // hundred bytes, so 16 bits suffice.
    auto backTo = [&](std::uint32_t pc) {
        std::uint32_t back = std::min<std::uint32_t>(static_cast<std::uint32_t>(starts.size()), 8);
        std::uint32_t to = starts.empty() ? pc : starts[starts.size() - 1 - random.below(back)];
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(to) - static_cast<std::int32_t>(pc));
    };
    while (code.size() + longest < target) {
        const std::uint32_t pc = static_cast<std::uint32_t>(code.size());
        const std::uint32_t op = opcode;
        // Advances before the skip below, so that continue moves on to the next opcode instead of
        // meeting the same one forever.
        opcode = opcode == 0xC9 ? 0 : opcode + 1;
        if ((op == 0xBA || op == 0xC4) && p.format == Format::Early)
            continue;
        starts.push_back(pc);
        code.u1(op);
        switch (op) {
        case 0x10: code.u1(random.next()); break;
        case 0x11: code.u2(random.next()); break;
        // The first draw gives the int one chance in three, and the second splits the rest evenly
        // between float and string.
        case 0x12: code.u1(random.below(3) == 0 ? p.integer : random.below(2) ? p.floating : p.string); break;
        case 0x13: code.u2(random.below(2) ? p.integer : p.string); break;
        case 0x14: code.u2(random.below(2) ? p.longValue : p.doubleValue); break;
        case 0x15: case 0x16: case 0x17: case 0x18: case 0x19:
        case 0x36: case 0x37: case 0x38: case 0x39: case 0x3A: case 0xA9:
            code.u1(random.below(localCount));
            break;
        case 0x84: code.u1(random.below(localCount)); code.u1(random.next()); break;
        case 0xAA: case 0xAB: {
            // The switch operands must be aligned to 4 bytes counted from the start of the
            // method's code. The buffer holds that code alone, so its size is the offset; code
            // appended straight to the class would be padded wrongly.
            while (code.size() % 4 != 0)
                code.u1(0);
            code.u4(backTo(pc));
            if (op == 0xAA) {
                // low lies between -8 and 7 and high is at most 7 above it, so the table has 1 to
                // 8 entries and high is never below low. With low -3 and high 1, five offsets
                // follow.
                std::int32_t low = static_cast<std::int32_t>(random.below(16)) - 8;
                std::int32_t high = low + static_cast<std::int32_t>(random.below(8));
                code.u4(static_cast<std::uint32_t>(low));
                code.u4(static_cast<std::uint32_t>(high));
                for (std::int32_t i = low; i <= high; ++i)
                    code.u4(backTo(pc));
            } else {
                std::uint32_t pairs = random.below(6);
                code.u4(pairs);
                // The format wants the match values in ascending order. Each step adds at least 1,
                // so they rise without duplicates: a start of -500 and a draw of 199 give -300
                // first. With at most 5 steps the value cannot overflow. Zero pairs are possible
                // and leave just the default.
                std::int32_t match = -static_cast<std::int32_t>(random.below(100000));
                for (std::uint32_t i = 0; i < pairs; ++i) {
                    match += 1 + static_cast<std::int32_t>(random.below(50000));
                    code.u4(static_cast<std::uint32_t>(match));
                    code.u4(backTo(pc));
                }
            }
            break;
        }
        case 0xB2: case 0xB3: case 0xB4: case 0xB5: code.u2(p.field); break;
        case 0xB6: case 0xB7: case 0xB8: code.u2(p.method); break;
        // The count of 1 covers the receiver alone, as run takes no arguments; the format fixes
        // the last byte at 0.
        case 0xB9: code.u2(p.interfaceMethod); code.u1(1); code.u1(0); break;
        case 0xBA: code.u2(p.callSite); code.u2(0); break;
        case 0xC4:
            // Widened iload or iinc, with 16-bit operands. These draws happen in the current
            // format only, so from the first 0xC4 on its random operands and switch sizes differ
            // from those of the early format, although both start from the same seed.
            if (random.below(2)) {
                code.u1(0x15);
                code.u2(random.below(localCount));
            } else {
                code.u1(0x84);
                code.u2(random.below(localCount));
                code.u2(random.next());
            }
            break;
        case 0xBB: case 0xBD: case 0xC0: case 0xC1: code.u2(random.below(2) ? p.self : p.object); break;
        // The primitive array type codes run from 4 to 11.
        case 0xBC: code.u1(4 + random.below(8)); break;
        // The array class has two dimensions, so the instruction may ask for 1 or 2 of them.
        case 0xC5: code.u2(p.arrayClass); code.u1(1 + random.below(2)); break;
        case 0xC8: case 0xC9: code.u4(backTo(pc)); break;
        default:
            // The conditional branches, goto and jsr, and the two null tests take a 16-bit offset.
            // The opcodes that reach this point otherwise have no operands.
            if ((op >= 0x99 && op <= 0xA8) || op == 0xC6 || op == 0xC7)
                code.u2(backTo(pc));
            break;
        }
    }
    // One-byte nops fill the rest up to offset 65531, and the return takes that last byte. They
    // are recorded as starts like other instructions.
    while (code.size() < target - 1) {
        starts.push_back(static_cast<std::uint32_t>(code.size()));
        code.u1(0x00);
    }
    starts.push_back(static_cast<std::uint32_t>(code.size()));
    code.u1(0xB1);
    return code;
}

// Assembles the body in its own buffer because its length has to be written in front of it.
// Lengths and counts are computed by hand here, so a change to a table needs the matching change
// to its header.
Bytes codeAttribute(const MethodsPool& p, Random& random)
{
    std::vector<std::uint32_t> starts;
    Bytes code = methodCode(p, random, starts);
    const std::uint32_t length = static_cast<std::uint32_t>(code.size());
    Bytes body;
    body.u2(0x100);
    body.u2(localCount);
    body.u4(length);
    body.append(code);
    body.u2(2);   // exception table
    body.u2(0); body.u2(length / 2); body.u2(starts[starts.size() / 2]); body.u2(p.object);
    // Covers from the second instruction to the end of the code. The end is exclusive, so it may
    // equal the code length; the handler is at offset 0 and catch type 0 catches everything.
    body.u2(starts[1]); body.u2(length); body.u2(0); body.u2(0);
    body.u2(2);   // attributes
    constexpr std::uint32_t lines = 64;
    body.u2(p.lineNumbers);
    body.u4(2 + 4 * lines);
    body.u2(lines);
    for (std::uint32_t i = 0; i < lines; ++i) {
        // Spreads the 64 rows evenly over the instructions, beginning with offset 0. With 6400
        // starts, row 1 would use starts[100]. Taking offsets from starts keeps each row on an
        // instruction.
        body.u2(starts[starts.size() * i / lines]);
        body.u2(10 + i);
    }
    body.u2(p.localVariables);
    body.u4(2 + 10 * localCount);
    body.u2(localCount);
    for (std::uint32_t i = 0; i < localCount; ++i) {
        // Each variable is valid over the whole code. The rows share one name and type and differ
        // only in the slot number.
        body.u2(0);
        body.u2(length);
        body.u2(p.localName);
        body.u2(p.localType);
        body.u2(i);
    }
    Bytes out;
    out.u2(p.code);
    out.u4(static_cast<std::uint32_t>(body.size()));
    out.append(body);
    return out;
}

// The pool is finished before the header is written, then the methods follow one by one. A single
// Random runs through all of them, so their operands differ, while a new one per call makes each
// format's file repeatable. Full scale gives 200 methods.
Bytes methodsClass(double scale, Format format)
{
    Random random;
    const std::uint32_t methods = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(200 * scale + 0.5), 1, 65535);
    const bool current = format == Format::Current;
    MethodsPool p(methods, format);
    Bytes out = classStart(p.pool, p.self, p.object, current ? 61 : 45);
    out.u2(methods);
    for (std::uint32_t i = 0; i < methods; ++i) {
        out.u2(0x0009);
        out.u2(p.methodNames[i]);
        out.u2(p.voidType);
        // Must match what follows: Code alone, or Code and Signature.
        out.u2(current ? 2 : 1);
        out.append(codeAttribute(p, random));
        if (current) {
            out.u2(p.signature);
            out.u4(2);
            out.u2(p.signatureText);
        }
    }
    if (!current) {
        out.u2(0);
        return out;
    }
    out.u2(1);
    out.u2(p.bootstrapMethods);
    // Eight bytes: the number of entries, the method handle, the number of arguments and one
    // argument, 2 bytes each.
    out.u4(8);
    out.u2(1);
    out.u2(p.bootstrapHandle);
    out.u2(1);
    out.u2(p.bootstrapType);
    return out;
}

Bytes rawAttributeClass(double scale)
{
    Random random;
    Pool pool;
    std::uint32_t attributeName = pool.utf8("BenchRawData");
    std::uint32_t self = pool.classRef(pool.utf8("bench/RawAttribute"));
    std::uint32_t object = pool.classRef(pool.utf8("java/lang/Object"));
    // 33554432 bytes at full scale, and never under 16.
    const std::uint32_t length = std::max<std::uint32_t>(static_cast<std::uint32_t>(32.0 * 1024 * 1024 * scale), 16);
    Bytes out = classStart(pool, self, object);
    out.u2(0);   // methods
    out.u2(1);
    out.u2(attributeName);
    out.u4(length);
    out.data.reserve(out.size() + length);
    // Each draw supplies four bytes, lowest first. The inner test on i + k cuts the last group
    // short when the length is not a multiple of 4, so exactly the announced number of bytes is
    // written. A draw has 31 bits, so the fourth byte of a group stays below 0x80.
    for (std::uint32_t i = 0; i < length; i += 4) {
        std::uint32_t v = random.next();
        for (std::uint32_t k = 0; k < 4 && i + k < length; ++k)
            out.u1(v >> (8 * k));
    }
    return out;
}

// Methods of tiny attributes, one kind to a method: unnamed ones of 6 bytes
// (name index 0, no body), then "Exceptions", "LineNumberTable",
// "LocalVariableTable" and "InnerClasses" attributes whose tables are empty
// (8 bytes). Each kind fills methods of up to 65535 attributes.
Bytes smallAttributesClass(double scale)
{
    Pool pool;
    const std::uint32_t names[] = {0, pool.utf8("Exceptions"), pool.utf8("LineNumberTable"),
                                   pool.utf8("LocalVariableTable"), pool.utf8("InnerClasses")};
    const std::uint32_t self = pool.classRef(pool.utf8("bench/SmallAttributes"));
    const std::uint32_t object = pool.classRef(pool.utf8("java/lang/Object"));
    const std::uint32_t methodName = pool.utf8("m");
    const std::uint32_t voidType = pool.utf8("()V");
    const std::uint32_t perKind = std::max<std::uint32_t>(static_cast<std::uint32_t>(4 * 65535 * scale + 0.5), 1);
    // Rounds up, because the method count goes into the file before the loop below splits the
    // attributes. At scale 0.3 there are 78642 per kind, which gives 2 methods: one with 65535
    // attributes and one with 13107. At full scale it is 4 per kind, 20 methods in all.
    const std::uint32_t methodsPerKind = (perKind + 65534) / 65535;
    Bytes out = classStart(pool, self, object);
    out.u2(static_cast<std::uint32_t>(std::size(names)) * methodsPerKind);
    for (std::uint32_t name : names) {
        for (std::uint32_t left = perKind; left > 0;) {
            const std::uint32_t count = std::min<std::uint32_t>(left, 65535);
            left -= count;
            out.u2(0x0001);
            out.u2(methodName);
            out.u2(voidType);
            out.u2(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                out.u2(name);
                // Pool indices start at 1, so 0 can only be the unnamed kind. The others carry a
                // 2-byte body, a table count of 0.
                if (name == 0) {
                    out.u4(0);
                } else {
                    out.u4(2);
                    out.u2(0);
                }
            }
        }
    }
    out.u2(0);
    return out;
}

// Small class number `index` of the --many folder.
Bytes smallClass(std::uint32_t index)
{
    // Appended rather than added to a literal, which g++ 12 warns of wrongly.
    const std::string package = std::string("p").append(std::to_string(index / 100));
    const std::string name = std::string("C").append(std::to_string(index % 100));
    Pool pool;
    const std::uint32_t self = pool.classRef(pool.utf8(package + "/" + name));
    const std::uint32_t object = pool.classRef(pool.utf8("java/lang/Object"));
    const std::uint32_t code = pool.utf8("Code");
    const std::uint32_t lines = pool.utf8("LineNumberTable");
    const std::uint32_t sourceFile = pool.utf8("SourceFile");
    const std::uint32_t source = pool.utf8(name + ".java");
    const std::uint32_t init = pool.utf8("<init>");
    const std::uint32_t voidType = pool.utf8("()V");
    const std::uint32_t intType = pool.utf8("I");
    const std::uint32_t getType = pool.utf8("()I");
    const std::uint32_t loopType = pool.utf8("(I)I");
    const std::uint32_t count = pool.utf8("count");
    const std::uint32_t label = pool.utf8("label");
    const std::uint32_t stringType = pool.utf8("Ljava/lang/String;");
    const std::uint32_t getter = pool.utf8("getCount");
    const std::uint32_t loop = pool.utf8("sum" + std::to_string(index));
    const std::uint32_t super = pool.methodRef(object, pool.nameAndType(init, voidType));
    const std::uint32_t countField = pool.fieldRef(self, pool.nameAndType(count, intType));
    const std::uint32_t labelField = pool.fieldRef(self, pool.nameAndType(label, stringType));
    const std::uint32_t text = pool.string(pool.utf8("item " + std::to_string(index)));
    const std::uint32_t start = pool.integer(index);

    Bytes out = classStart(pool, self, object);
    // Removes the zero interface and field counts that classStart put at the end, so that this
    // class can write its own.
    out.data.resize(out.size() - 4);   // fields and methods follow here
    out.u2(0);                         // interfaces
    out.u2(2);
    for (const auto& [field, type] : {std::pair{count, intType}, std::pair{label, stringType}}) {
        out.u2(0x0002);
        out.u2(field);
        out.u2(type);
        out.u2(0);
    }
    // Appends one method with its Code attribute to out. The bytecode must end in a one-byte
    // instruction, since the second line number row points at its last byte.
    const auto method = [&](std::uint32_t flags, std::uint32_t methodName, std::uint32_t type, std::uint32_t stack,
                            std::uint32_t locals, const std::vector<std::uint8_t>& bytecode) {
        out.u2(flags);
        out.u2(methodName);
        out.u2(type);
        out.u2(1);
        out.u2(code);
        const std::uint32_t lineTable = 2 + 4 * 2;
        // The 12 bytes are stack, locals, code length, exception count and attribute count; the 6
        // are the line table's own header. For the 5-byte getter the length is 12 + 5 + 6 + 10 =
        // 33.
        out.u4(12 + static_cast<std::uint32_t>(bytecode.size()) + 6 + lineTable);
        out.u2(stack);
        out.u2(locals);
        out.u4(static_cast<std::uint32_t>(bytecode.size()));
        out.data.insert(out.data.end(), bytecode.begin(), bytecode.end());
        out.u2(0);   // exception table
        out.u2(1);
        out.u2(lines);
        out.u4(lineTable);
        out.u2(2);
        out.u2(0);
        out.u2(10 + index % 50);
        out.u2(static_cast<std::uint32_t>(bytecode.size()) - 1);
        out.u2(11 + index % 50);
    };
    // Split a pool index into the two operand bytes. The string's index is 26 in this small pool,
    // so the constructor's one-byte ldc can take its low byte alone; entries added before it must
    // not push it past 255.
    const auto hi = [](std::uint32_t v) { return static_cast<std::uint8_t>(v >> 8); };
    const auto lo = [](std::uint32_t v) { return static_cast<std::uint8_t>(v); };
    // Has to equal the number of method calls below. In the last one the branches are relative to
    // their own opcode: the exit test at offset 6 goes 18 ahead to 24, and the goto at 21 goes 17
    // back to 4. Inserting bytes between them means working out both again.
    out.u2(3);
    // this.count = start; this.label = text;
    method(0x0001, init, voidType, 2, 1,
           {0x2A, 0xB7, hi(super), lo(super), 0x2A, 0x13, hi(start), lo(start), 0xB5, hi(countField), lo(countField),
            0x2A, 0x12, lo(text), 0xB5, hi(labelField), lo(labelField), 0xB1});
    method(0x0001, getter, getType, 1, 1, {0x2A, 0xB4, hi(countField), lo(countField), 0xAC});
    // for (int i = 0; i < n; i++) s += i * count; return s;
    method(0x0001, loop, loopType, 3, 4,
           {0x03, 0x3D, 0x03, 0x3E, 0x1D, 0x1B, 0xA2, 0x00, 0x12, 0x1C, 0x1D, 0x2A, 0xB4, hi(countField),
            lo(countField), 0x68, 0x60, 0x3D, 0x84, 0x03, 0x01, 0xA7, 0xFF, 0xEF, 0x1C, 0xAC});
    out.u2(1);
    out.u2(sourceFile);
    out.u4(2);
    out.u2(source);
    return out;
}

// Stops at the first file that cannot be written and leaves the earlier ones in place. A count of
// 0 writes nothing and succeeds.
int writeMany(const std::string& dir, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string package = dir + "/p" + std::to_string(i / 100);
        std::error_code error;
        // Creates a package folder once, at its first class. The error is not examined here
        // because a missing folder makes the write below fail and be reported.
        if (i % 100 == 0)
            std::filesystem::create_directories(package, error);
        if (!writeFile(package + "/C" + std::to_string(i % 100) + ".class", smallClass(i))) {
            std::fprintf(stderr, "cannot write the class files in %s\n", dir.c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Tested first, since the plain form refuses four arguments.
    if (argc == 4 && std::string(argv[1]) == "--many")
        return writeMany(argv[2], static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)));
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUTDIR [SCALE]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const double scale = argc == 3 ? std::atof(argv[2]) : 1.0;
    // Written as a negation so that NaN is refused too. Text that is not a number is read by atof
    // as 0 and ends here as well.
    if (!(scale > 0)) {
        std::fprintf(stderr, "scale must be above 0\n");
        return 2;
    }
    // Each class is built whole in memory and then written, and the first failure skips the rest.
    // OUTDIR must already exist, as this form creates no folder.
    bool ok = writeFile(dir + "/pool.class", poolClass(scale)) &&
              writeFile(dir + "/methods.class", methodsClass(scale, Format::Early)) &&
              writeFile(dir + "/current.class", methodsClass(scale, Format::Current)) &&
              writeFile(dir + "/rawattr.class", rawAttributeClass(scale)) &&
              writeFile(dir + "/smallattrs.class", smallAttributesClass(scale));
    if (!ok) {
        std::fprintf(stderr, "cannot write the class files in %s\n", dir.c_str());
        return 1;
    }
    return 0;
}
