"""Byte builders for hand-made inputs: elements in explicit VR little endian and implicit VR,
a meta group, item and delimiter headers."""
import struct

PREAMBLE = b"\0" * 128 + b"DICM"


def le_element(group, element, vr, value, length=None):
    """An explicit VR little endian element."""
    length = len(value) if length is None else length
    head = struct.pack("<HH", group, element) + vr
    if vr in (b"OB", b"OW", b"OF", b"SQ", b"UT", b"UN"):
        return head + b"\0\0" + struct.pack("<I", length) + value
    return head + struct.pack("<H", length) + value


def implicit_element(group, element, value, length=None):
    length = len(value) if length is None else length
    return struct.pack("<HHI", group, element, length) + value


def meta(transfer_syntax=b"1.2.840.10008.1.2.1\0"):
    body = le_element(2, 0x0010, b"UI", transfer_syntax)
    return PREAMBLE + le_element(2, 0, b"UL", struct.pack("<I", len(body))) + body


ITEM, ITEM_END, SEQ_END = (0xFFFE, 0xE000), (0xFFFE, 0xE00D), (0xFFFE, 0xE0DD)


def tag_only(tag, length):
    return struct.pack("<HHI", tag[0], tag[1], length)
