"""A small class-file assembler shared by the corpus and crafted-input tools.

Every method appends big-endian bytes; pool helpers write the tag and body.
"""
import struct


class ClassBytes:
    def __init__(self):
        self.data = bytearray()

    def u1(self, v):
        self.data += struct.pack(">B", v & 0xFF)
        return self

    def u2(self, v):
        self.data += struct.pack(">H", v & 0xFFFF)
        return self

    def u4(self, v):
        self.data += struct.pack(">I", v & 0xFFFFFFFF)
        return self

    def raw(self, b):
        self.data += bytes(b)
        return self

    def header(self, pool_count, minor=3, major=45):
        return self.u4(0xCAFEBABE).u2(minor).u2(major).u2(pool_count)

    def utf8(self, s, tag=1):
        b = s.encode() if isinstance(s, str) else bytes(s)
        return self.u1(tag).u2(len(b)).raw(b)

    def unicode(self, s):
        return self.utf8(s, tag=2)

    def integer(self, v):
        return self.u1(3).u4(v)

    def float_bits(self, v):
        return self.u1(4).u4(v)

    def long(self, high, low):
        return self.u1(5).u4(high).u4(low)

    def double_bits(self, high, low):
        return self.u1(6).u4(high).u4(low)

    def class_ref(self, name):
        return self.u1(7).u2(name)

    def string(self, utf8):
        return self.u1(8).u2(utf8)

    def field_ref(self, cls, nat):
        return self.u1(9).u2(cls).u2(nat)

    def method_ref(self, cls, nat):
        return self.u1(10).u2(cls).u2(nat)

    def interface_method_ref(self, cls, nat):
        return self.u1(11).u2(cls).u2(nat)

    def name_and_type(self, name, sig):
        return self.u1(12).u2(name).u2(sig)

    def class_info(self, flags, this_class, super_class):
        return self.u2(flags).u2(this_class).u2(super_class)

    def member(self, flags, name, sig, attribute_count):
        return self.u2(flags).u2(name).u2(sig).u2(attribute_count)

    def attribute(self, name, body):
        return self.u2(name).u4(len(body)).raw(body)


def code_body(bytecode, max_stack=2, max_locals=2, exceptions=(), attributes=b"", attribute_count=0):
    """The body of a Code attribute (everything after attribute_length)."""
    b = ClassBytes().u2(max_stack).u2(max_locals).u4(len(bytecode)).raw(bytecode)
    b.u2(len(exceptions))
    for start, end, handler, catch in exceptions:
        b.u2(start).u2(end).u2(handler).u2(catch)
    b.u2(attribute_count).raw(attributes)
    return bytes(b.data)
