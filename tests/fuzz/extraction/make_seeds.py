#!/usr/bin/env python3
"""Makes the inputs of the extraction fuzz target.

    make_seeds.py [--corpus DIR] [--write-crafted] [--mksfx MKSFX --stub STUB]

--corpus DIR     writes the seed corpus: archives made by Info-ZIP zip, 7z and Python's zipfile
                 (stored, deflated, encrypted, streamed with data descriptors), self-extractors
                 and spanned sets made by mksfx (when --mksfx and an existing --stub are given),
                 every truncation of a small archive, and the crafted cases; each behind a run
                 header (extraction_run.h) that says how the run goes.
--write-crafted  rewrites crafted/ beside this script: the crafted cases as bare ZIP files, the
                 table cases.txt that extraction_replay and the Wine tests read, and README.md.

The crafted cases are built record by record below (CRAFTED), each with what a correct stub does
with it. Everything is deterministic: fixed time stamps, fixed data.
"""
import argparse
import io
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
STAMP = (2021, 6, 15, 10, 20, 30)
DOS_TIME = (10 << 11) | (20 << 5) | 15
DOS_DATE = ((2021 - 1980) << 9) | (6 << 5) | 15

# ---- Data ------------------------------------------------------------------------------------


def text(n, seed=0):
    """n bytes of varied text that deflate squeezes but not to nothing."""
    out = bytearray()
    i = seed
    while len(out) < n:
        out += b"record %d of the seed, value %d\n" % (i, (i * 7919) % 10007)
        i += 1
    return bytes(out[:n])


def noise(n, seed=1):
    out = bytearray()
    x = seed
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        out.append(x >> 24)
    return bytes(out)


def deflate(data, level=9):
    c = zlib.compressobj(level, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def crc(data):
    return zlib.crc32(data) & 0xFFFFFFFF


# ---- Records, field by field -----------------------------------------------------------------


def local_header(name, csize, usize, crc32, method=8, flags=0, extra=b"", name_length=None, extra_length=None):
    name = name.encode() if isinstance(name, str) else name
    return struct.pack(
        "<4sHHHHHIIIHH",
        b"PK\x03\x04",
        20,                                                # version needed
        flags,                                             # bit 0 encrypted, bit 3 descriptor
        method,                                            # 0 stored, 8 deflated
        DOS_TIME, DOS_DATE,
        crc32, csize, usize,
        len(name) if name_length is None else name_length,
        len(extra) if extra_length is None else extra_length,
    ) + name + extra


def central_header(name, csize, usize, crc32, offset, method=8, flags=0, name_length=None):
    name = name.encode() if isinstance(name, str) else name
    return struct.pack(
        "<4sHHHHHHIIIHHHHHII",
        b"PK\x01\x02",
        20, 20, flags, method, DOS_TIME, DOS_DATE,
        crc32, csize, usize,
        len(name) if name_length is None else name_length,
        0, 0,                                              # extra, comment lengths
        0, 0, 0,                                           # disk, internal and external attributes
        offset,
    ) + name


def end_record(entries, cd_size, cd_offset, comment=b"", total=None, comment_length=None):
    return struct.pack(
        "<4sHHHHIIH",
        b"PK\x05\x06",
        0, 0,                                              # this disk, disk of the central directory
        entries, entries if total is None else total,
        cd_size, cd_offset,
        len(comment) if comment_length is None else comment_length,
    ) + comment


class Entry:
    """One entry as crafted: what its local header says, the data behind it and what its
    central header says (the same unless told otherwise)."""

    def __init__(self, name, data=b"", method=8, payload=None, csize=None, usize=None, crc32=None,
                 central_name=None, central_csize=None, flags=0, extra=b""):
        self.name = name
        self.payload = (deflate(data) if method == 8 else data) if payload is None else payload
        self.method = method
        self.csize = len(self.payload) if csize is None else csize
        self.usize = len(data) if usize is None else usize
        self.crc = crc(data) if crc32 is None else crc32
        self.central_name = name if central_name is None else central_name
        self.central_csize = self.csize if central_csize is None else central_csize
        self.flags = flags
        self.extra = extra


def build_zip(entries, comment=b"", end_entries=None, central=True):
    """Local entries in order, then their central headers and the end record."""
    out = bytearray()
    offsets = []
    for e in entries:
        offsets.append(len(out))
        out += local_header(e.name, e.csize, e.usize, e.crc, e.method, e.flags, e.extra) + e.payload
    cd_offset = len(out)
    if central:
        for e, offset in zip(entries, offsets):
            out += central_header(e.central_name, e.central_csize, e.usize, e.crc, offset, e.method, e.flags)
    count = len(entries) if end_entries is None else end_entries
    out += end_record(count, len(out) - cd_offset, cd_offset, comment)
    return bytes(out)


# ---- Deflate by hand (fixed Huffman codes) -----------------------------------------------------


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def bits(self, value, count):
        """count bits of value, least significant first (header fields, extra bits)."""
        self.acc |= value << self.n
        self.n += count
        while self.n >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.n -= 8

    def code(self, value, length):
        """A Huffman code, most significant bit first."""
        self.bits(int(format(value, "0%db" % length)[::-1], 2), length)

    def fixed_symbol(self, symbol):
        if symbol < 144:
            self.code(0x30 + symbol, 8)
        elif symbol < 256:
            self.code(0x190 + symbol - 144, 9)
        elif symbol < 280:
            self.code(symbol - 256, 7)
        else:
            self.code(0xC0 + symbol - 280, 8)

    def done(self):
        if self.n:
            self.out.append(self.acc & 0xFF)
        return bytes(self.out)


def match_first_stream(length_symbol, distance_code, distance_extra, extra_bits):
    """A fixed block that opens with one match and ends: the match reaches before the stream's
    first byte."""
    w = BitWriter()
    w.bits(1, 1)                     # BFINAL
    w.bits(1, 2)                     # BTYPE: fixed Huffman codes
    w.fixed_symbol(length_symbol)    # a length without extra bits
    w.code(distance_code, 5)         # distance code, 5 bits
    w.bits(distance_extra, extra_bits)
    w.fixed_symbol(256)              # end of block
    return w.done()


# ---- The crafted cases ----------------------------------------------------------------------


def crafted_cases():
    """(name, zip bytes, password, answers, archive offset, hole, expected, known finding, what)."""
    cases = []

    def add(name, data, expected, what, password="-", answers="-", offset="-", hole="-", known="-"):
        cases.append((name, data, password, answers, offset, hole, expected, known, what))

    first = text(700)
    second = text(900, 3)
    good = [Entry("first.txt", first), Entry("second.txt", second, method=0)]
    add("good", build_zip(good), "extracted 2", "two entries, deflated and stored: the control case")

    # Declared sizes of 0xFFFFFFFF without a ZIP64 field: the mark of a ZIP64 size, never a size.
    add("stored_sizes_ffffffff",
        build_zip([Entry("big.bin", second, method=0, csize=0xFFFFFFFF, usize=0xFFFFFFFF)]),
        "refused MSG_DAMAGED",
        "stored entry whose compressed and uncompressed sizes are 0xFFFFFFFF, without a ZIP64 field")
    add("deflated_csize_ffffffff",
        build_zip([Entry("big.txt", first, csize=0xFFFFFFFF)]),
        "refused MSG_DAMAGED",
        "deflated entry whose compressed size is 0xFFFFFFFF (right CRC and uncompressed size), without "
        "a ZIP64 field")
    add("usize_ffffffff",
        build_zip([Entry("big.txt", first, usize=0xFFFFFFFF)]),
        "refused MSG_DAMAGED",
        "deflated entry with the right data and CRC but an uncompressed size of 0xFFFFFFFF, without a "
        "ZIP64 field",
        known="entry-size")

    # ZIP64: sizes from the ZIP64 field (tag 1) where the local header says 0xFFFFFFFF.
    def zip64_field(*values, size=None):
        data = b"".join(struct.pack("<Q", v) for v in values)
        return struct.pack("<HH", 1, len(data) if size is None else size) + data

    def zip64_entry(name, data, usize=None, csize=None, extra=None, method=8):
        payload = deflate(data) if method == 8 else data
        usize = len(data) if usize is None else usize
        csize = len(payload) if csize is None else csize
        return Entry(name, data, method=method, payload=payload, csize=0xFFFFFFFF, usize=0xFFFFFFFF,
                     extra=zip64_field(usize, csize) if extra is None else extra)

    def zip64_ends(cd_size, cd_offset, count, end_count=0xFFFF):
        """The ZIP64 end record, its locator and an end record whose count says 0xFFFF."""
        record = struct.pack("<4sQHHIIQQQQ", b"PK\x06\x06", 44, 45, 45, 0, 0, count, count, cd_size, cd_offset)
        locator = struct.pack("<4sIQI", b"PK\x06\x07", 0, cd_offset + cd_size, 1)
        return record + locator + end_record(end_count, cd_size, 0xFFFFFFFF)

    def zip64_archive(entries):
        plain = build_zip(entries, end_entries=len(entries) & 0xFFFF)
        end_at = len(plain) - 22
        cd_offset = struct.unpack_from("<I", plain, end_at + 16)[0]
        return plain[:end_at] + zip64_ends(end_at - cd_offset, cd_offset, len(entries))

    add("zip64_sizes", zip64_archive([zip64_entry("first.txt", first), Entry("second.txt", second, method=0)]),
        "extracted 2",
        "the control case with the first entry's sizes in a ZIP64 field, a ZIP64 end record and locator, "
        "and an end record whose counts say 0xFFFF")
    add("zip64_descriptor",
        zip64_archive([Entry("first.txt", first, csize=0xFFFFFFFF, usize=0xFFFFFFFF, flags=8,
                             payload=deflate(first) + struct.pack("<4sIQQ", b"PK\x07\x08", crc(first),
                                                                  len(deflate(first)), len(first)),
                             extra=zip64_field(len(first), len(deflate(first))))]),
        "extracted 1",
        "a ZIP64 entry with a data descriptor of 8-byte sizes (24 bytes with its signature): the walk "
        "steps over all of it to the central directory")
    add("zip64_field_short", build_zip([zip64_entry("first.txt", first, extra=zip64_field(len(first)))]),
        "refused MSG_DAMAGED",
        "both sizes say 0xFFFFFFFF, the ZIP64 field holds one value")
    add("zip64_field_past_extra",
        build_zip([zip64_entry("first.txt", first, extra=zip64_field(len(first), len(deflate(first)), size=24))]),
        "refused MSG_DAMAGED",
        "a ZIP64 field whose size (24) runs past the end of the extra field")
    add("zip64_usize_lies_short", build_zip([zip64_entry("first.txt", first, usize=100)]),
        "refused MSG_DAMAGED",
        "the ZIP64 field's uncompressed size is 100, the data inflates to 700 bytes: nothing written "
        "past 100")
    add("zip64_usize_exactly_4gib", build_zip([zip64_entry("first.txt", first, usize=1 << 32)]),
        "refused MSG_DAMAGED",
        "the ZIP64 field's uncompressed size is exactly 4 GiB, the data gives 700 bytes: not taken "
        "as 0 (32 bits) and not complete")
    add("zip64_csize_lies_long", build_zip([zip64_entry("second.txt", second, method=0, csize=(1 << 32) + 16)]),
        "refused *",
        "a stored entry whose ZIP64 compressed size is 4 GiB + 16: the data runs into the central "
        "directory and past the end of the file")
    add("zip64_field_unmarked", build_zip([Entry("first.txt", first, extra=zip64_field(1 << 40, 1 << 40))]),
        "extracted 1",
        "a ZIP64 field with sizes of 1 TiB where the local header's sizes are not 0xFFFFFFFF: the "
        "field is not read")

    # 65,536 entries (folder entries of one name, the cheapest kind): the end record's 16-bit
    # counts cannot hold them.
    many = [Entry("d/", b"", method=0)] * 65536
    plain = build_zip(many, end_entries=0, central=False)
    add("entries_65536_zip64", zip64_archive(many), "extracted 0",
        "65,536 folder entries d/, counted by a ZIP64 end record (the end record says 0xFFFF)")
    add("entries_65536_wrapped", plain, "refused MSG_DAMAGED",
        "65,536 folder entries d/ (no central directory) and an end record without ZIP64 whose 16-bit "
        "counts wrapped to 0")

    # Lengths that run past the end of the file.
    add("name_past_end",
        local_header("cut.txt", 5, 5, crc(b"hello"), method=0, name_length=200),
        "refused MSG_READ_ERROR <1>",
        "local header whose name length (200) runs past the end of the file")
    add("extra_past_end",
        local_header("x.txt", 5, 5, crc(b"hello"), method=0, extra_length=0xFFFF) + b"hello",
        "refused MSG_READ_ERROR <1>",
        "local header whose extra length (65535) runs past the end of the file")
    one = build_zip([Entry("one.txt", first)])
    cd = one.find(b"PK\x01\x02")
    add("central_name_past_end",
        one[:cd + 28] + struct.pack("<H", 150) + one[cd + 30:cd + 46 + 7],
        "refused MSG_READ_ERROR <1>",
        "central header whose name length (150) runs past the end of the file")
    eocd = one.find(b"PK\x05\x06")
    add("comment_past_end",
        one[:eocd + 20] + struct.pack("<H", 500),
        "extracted 1",
        "end record whose comment length (500) runs past the end: nothing follows the end record, "
        "the archive is complete")

    # Truncation inside each kind of record.
    two = build_zip(good)
    second_local = two.find(b"PK\x03\x04", 1)
    cd = two.find(b"PK\x01\x02")
    eocd = two.find(b"PK\x05\x06")
    for name, cut, where, expected in [
        ("cut_in_signature", second_local + 2, "inside the second local header's signature", "refused MSG_READ_ERROR <9>"),
        ("cut_in_local_header", second_local + 17, "inside the second local header", "refused MSG_READ_ERROR <4>"),
        ("cut_in_name", second_local + 33, "inside the second entry's name", "refused MSG_READ_ERROR <1>"),
        ("cut_in_stored_data", second_local + 40 + 400, "inside the second (stored) entry's data",
         "refused MSG_READ_ERROR <2>"),
        ("cut_in_deflated_data", 30 + 9 + 50, "inside the first (deflated) entry's data", "refused MSG_READ_ERROR <2>"),
        ("cut_in_central_header", cd + 20, "inside the first central header", "refused MSG_READ_ERROR <6>"),
        ("cut_in_end_record", eocd + 10, "inside the end record", "refused MSG_READ_ERROR <7>"),
        ("cut_before_end_record", eocd, "just before the end record", "refused MSG_READ_ERROR <9>"),
    ]:
        add(name, two[:cut], expected, "the control case cut at byte %d: %s" % (cut, where))

    # Local headers that disagree with the central directory. The walk uses the local headers
    # only (the building tool refuses such archives); what they say must still hold.
    add("central_other_name",
        build_zip([Entry("local.txt", first, central_name="central.txt")]),
        "extracted 1",
        "the central header names another file than the local header (local.txt is written)")
    add("local_csize_short",
        build_zip([Entry("short.bin", second, method=0, csize=len(second) - 100, central_csize=len(second))]),
        "refused MSG_BAD_CRC left=0",
        "stored entry whose local compressed size is 100 bytes short of the data and of the central header's "
        "(the file, 100 bytes short of its declared size, is removed)")
    add("stored_past_declared",
        build_zip([Entry("long.bin", second, method=0, usize=800)]),
        "refused *",
        "stored entry of 900 bytes whose CRC covers all 900 but whose uncompressed size says 800",
        known="declared-size")
    full = text(5000, 7)
    add("inflates_past_declared",
        build_zip([Entry("grown.txt", full, usize=1000)]),
        "refused *",
        "deflated entry with the CRC of its 5000 bytes, declaring 1000: written whole, reported complete",
        known="declared-size")

    # A small stream that inflates to a gigabyte, declared as 1000 bytes.
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = bytes(1 << 20)
    bomb = b"".join(c.compress(block) for _ in range(1024)) + c.flush()
    add("bomb_1gib",
        build_zip([Entry("bomb.bin", payload=bomb, usize=1000, crc32=crc(bytes(1000)))]),
        "refused *",
        "%d bytes of deflate that inflate to 1 GiB of zeros, declared as 1000 bytes" % len(bomb),
        known="declared-size")

    # 300 entries of one name, each with other data: each later one asks to overwrite.
    same = [Entry("same.txt", text(40, k), method=0) for k in range(300)]
    add("same_name_300", build_zip(same), "extracted 300",
        "300 entries all named same.txt: 299 overwrite questions, answered Yes")
    add("same_name_300_no", build_zip(same), "extracted 284",
        "the same archive, the first 16 overwrite questions answered No, the rest Yes", answers="N" * 16)
    add("same_name_cancel", build_zip(same[:3]), "cancelled",
        "three entries of one name, the first overwrite question answered Cancel", answers="C")

    # An end record before all the entries it declares.
    early = bytearray()
    early += local_header("first.txt", len(deflate(first)), len(first), crc(first)) + deflate(first)
    cd_at = len(early)
    early += central_header("first.txt", len(deflate(first)), len(first), crc(first), 0)
    early += central_header("second.txt", len(second), len(second), crc(second), 0x7FFF0000, method=0)
    early += end_record(2, len(early) - cd_at, cd_at)
    add("end_before_entries", bytes(early), "refused *",
        "one local entry, then a central directory and end record that declare two",
        known="entry-count")
    add("end_record_only_claims_3",
        build_zip([Entry("first.txt", first)], end_entries=3), "refused *",
        "one entry with its central header, the end record declares three",
        known="entry-count")

    # A back-reference before the entry's first output byte: distance 32768 from position 0
    # reads the window at 0, where the previous entry's output still lies.
    stale = first[:10]
    stream = match_first_stream(264, 29, 32768 - 24577, 13)   # length 10; distance 32768 = 24577 + 8191
    add("stale_window",
        build_zip([Entry("first.txt", first), Entry("stale.txt", stale, payload=stream)]),
        "refused MSG_BAD_CRC",
        "second entry's stream opens with a match of distance 32768 (before its start); its CRC is "
        "that of the first entry's first 10 bytes, which a decoder that reads stale window data copies",
        known="stale-window")

    # Data left unread: the deflate stream ends early in a long entry; the rest of its data
    # holds a whole entry and a central directory of its own.
    hidden_entry = Entry("hidden.txt", b"not in the central directory\n", method=0)
    hidden = local_header(hidden_entry.name, hidden_entry.csize, hidden_entry.usize, hidden_entry.crc, 0) + \
        hidden_entry.payload
    hidden_cd = central_header("cover.txt", 0, 0, 0, 0)
    hidden_end = end_record(2, len(hidden_cd) + 46 + len("hidden.txt"), 0)
    short_stream = deflate(b"cover\n")
    slack = bytes(2048 - len(short_stream)) + hidden + \
        central_header("cover.txt", 0, 0, 0, 0) + central_header("hidden.txt", 0, 0, 0, 0) + hidden_end
    cover = Entry("cover.txt", b"cover\n", payload=short_stream + slack)
    add("entry_in_unread_data", build_zip([cover]), "extracted 1",
        "a deflated entry whose stream ends after %d of its %d bytes; the rest holds a local header of "
        "hidden.txt and a central directory: only cover.txt is in the archive"
        % (len(short_stream), len(cover.payload)),
        known="unread-data")

    # A folder entry with data: a whole local entry, which only the folder's central header
    # covers. The folder's data is passed over only when its uncompressed size is 0; here it is 5.
    inside = Entry("inside.txt", b"inside the folder's data\n", method=0)
    inside_bytes = local_header(inside.name, inside.csize, inside.usize, inside.crc, 0) + inside.payload
    add("folder_with_data",
        build_zip([Entry("d/", b"", method=0, payload=inside_bytes, usize=5, crc32=0)]),
        "refused MSG_DAMAGED",
        "a folder entry d/ whose %d bytes of data (uncompressed size 5) hold a whole local entry "
        "inside.txt: the archive holds the folder only" % len(inside_bytes))

    # Forward skips of 2 GiB and more (the file holds a stretch of zeros: a sparse file).
    folder_big = Entry("big/", b"", method=0, csize=0x80000010, usize=0)
    after = Entry("after.txt", first)
    head = local_header(folder_big.name, folder_big.csize, 0, 0, 0)
    tail = local_header(after.name, after.csize, after.usize, after.crc) + after.payload
    cd_at = len(head) + 0x80000010 + len(tail)
    cds = central_header("big/", 0x80000010, 0, 0, 0, 0) + central_header("after.txt", after.csize, after.usize,
                                                                          after.crc, len(head) + 0x80000010)
    add("skip_2gib", head + tail + cds + end_record(2, len(cds), cd_at & 0xFFFFFFFF),
        "extracted 1",
        "a folder entry with 0x80000010 bytes of data (zeros), then a file entry: the skip of 2 GiB and "
        "more must go forward", hole="%d+0x80000010" % len(head))
    # A skip that would pass 4 GiB - 1 ends past the end of the file, never where one of its
    # steps stood (0x7FFFFFFF bytes on, where this archive plants another entry).
    planted = Entry("planted.txt", b"planted\n", method=0)
    planted_bytes = local_header(planted.name, planted.csize, planted.usize, planted.crc, 0) + planted.payload
    head = local_header("big/", 0xFFFFFFF0, 0, 0, 0)
    planted_cd = central_header("planted.txt", planted.csize, planted.usize, planted.crc, 0, 0) + \
        central_header("big/", 0, 0, 0, 0, 0)
    body = head + planted_bytes + planted_cd + end_record(2, len(planted_cd), 0)
    hole = 0x7FFFFFFF
    add("failed_seek_plants_entry", body, "refused *",
        "a folder entry with 0xFFFFFFF0 bytes of data: the skip would pass 4 GiB - 1 and must end past "
        "the end of the file, not 2 GiB in, where a planted entry waits",
        hole="%d+%d" % (len(head), hole), known="failed-seek")

    # A skip of 0xFFFFFFFF bytes: taken as a signed distance it moves back one byte, to where the
    # extra field's last byte 'P' and the bytes after it make a local header.
    planted = Entry("planted.txt", b"planted\n", method=0)
    head = local_header("big/", 0xFFFFFFFF, 0, 0, 0, extra=b"P")
    planted_bytes = local_header(planted.name, planted.csize, planted.usize, planted.crc, 0)[1:] + planted.payload
    planted_cd = central_header("big/", 0, 0, 0, 0, 0) + \
        central_header("planted.txt", planted.csize, planted.usize, planted.crc, len(head) - 1, 0)
    add("skip_ffffffff_moves_back", head + planted_bytes + planted_cd + end_record(2, len(planted_cd), len(head) +
                                                                                 len(planted_bytes)),
        "refused *",
        "a folder entry with 0xFFFFFFFF bytes of data, its extra field ending in 'P' and followed by "
        "'K\\3\\4' and the rest of a local header: the skip must not come back to that 'P'",
        known="backward-skip")

    # An archive offset that no seek reaches: 0xFFFFFFFF is also the failure value of a seek.
    add("archive_offset_ffffffff", build_zip(good), "refused MSG_IO_ERROR",
        "the control case with archive offset 0xFFFFFFFF: the refused seek's HFILE_ERROR (-1) equals "
        "the offset taken as a signed position, and the walk starts where the file stands (byte 0)",
        offset="0xFFFFFFFF", known="failed-seek")
    # Archives that start 2 GiB and more into the file, the second ending just below 4 GiB - 1:
    # positions are unsigned 32-bit.
    for name, at in (("archive_beyond_2gib", 0x80000010), ("archive_below_4gib", 0xFFFFF000)):
        add(name, build_zip(good), "extracted 2",
            "the control case %s bytes into the file (zeros before it)" % hex(at),
            offset=hex(at), hole="0+%s" % hex(at))

    # Streamed entries as written to a pipe: sizes and CRC only in the data descriptor.
    stream_zip = io.BytesIO()

    class Pipe(io.RawIOBase):
        def writable(self):
            return True

        def write(self, b):
            stream_zip.write(b)
            return len(b)

    with zipfile.ZipFile(Pipe(), "w", zipfile.ZIP_DEFLATED) as z:
        with z.open(zipfile.ZipInfo("piped.txt", STAMP), "w") as f:
            f.write(first)
    add("python_streamed", stream_zip.getvalue(), "refused MSG_INVALID_HEADER",
        "Python's zipfile writing to a pipe: local header with flag bit 3 and sizes 0, the sizes in "
        "the descriptor (the building tool rebuilds such archives; a bare one cannot be walked)")

    add("name_with_nul",
        build_zip([Entry("a\0b.txt", b"x", method=0)]), "refused MSG_UNSAFE_NAME",
        "an entry name with a NUL byte inside")
    add("method_bzip2",
        build_zip([Entry("packed.txt", first, method=12, payload=b"BZh91AY&SY")]),
        "refused MSG_UNSUPPORTED_METHOD left=0",
        "an entry with method 12: its empty file is removed")

    # Nothing lost when an entry fails: no file under its name, no temporary file, and an older
    # file of its name as it was.
    big = text(300000, 11)
    two_big = build_zip([Entry("first.txt", first), Entry("big.txt", big)])
    add("full_drive", two_big, "refused MSG_WRITE_ERROR left=1",
        "a 300000-byte entry after a small one on a drive with room for 64 KiB: the small one stays, "
        "nothing of the big one", answers="- full=64")
    add("full_drive_old", two_big, "refused MSG_WRITE_ERROR left=1",
        "the same over older files of both names: first.txt is replaced, the old big.txt stays",
        answers="- old full=64")
    add("stop_in_large_file", two_big, "stopped left=1",
        "the user stops the run in the middle of big.txt", answers="- stop=40")
    add("stop_in_large_file_old", two_big, "stopped left=1",
        "the same over older files of both names, with the overwrite option: the old big.txt stays",
        answers="- old overwrite stop=40")
    half = zlib.compressobj(9, zlib.DEFLATED, -15)
    damaged = half.compress(big[:150000]) + half.flush(zlib.Z_FULL_FLUSH) + b"\x07"
    add("damaged_half_way", build_zip([Entry("first.txt", first), Entry("big.txt", big, payload=damaged)]),
        "refused * left=1",
        "big.txt's stream turns into a block of the invalid type 3 half-way through its data",
        answers="- old")
    add("bad_crc_kept", build_zip([Entry("one.txt", second, method=0, crc32=crc(second) ^ 0xFF)]),
        "refused MSG_BAD_CRC left=1",
        "a stored entry whose data is complete but whose CRC differs: the file stays")
    sealed = zipcrypto(second, b"secret", crc(second) >> 24)
    add("encrypted_bad_crc",
        build_zip([Entry("secret.txt", second, method=0, payload=sealed, flags=1, crc32=crc(second) ^ 0xFF)]),
        "refused MSG_BAD_CRC left=0",
        "an encrypted entry whose check byte passes and whose CRC differs (as for a wrong password "
        "that passes the check byte): its output is garbage and is removed, the old file stays",
        password="secret", answers="- old")
    return cases


def zipcrypto(data, password, check_byte):
    """Traditional ZIP encryption of data behind a 12-byte header ending in check_byte."""
    keys = [0x12345678, 0x23456789, 0x34567890]

    def crc_step(value, byte):
        return zlib.crc32(bytes([byte]), value ^ 0xFFFFFFFF) ^ 0xFFFFFFFF

    def update(byte):
        keys[0] = crc_step(keys[0], byte)
        keys[1] = ((keys[1] + (keys[0] & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        keys[2] = crc_step(keys[2], keys[1] >> 24)

    for byte in password:
        update(byte)
    out = bytearray()
    for byte in noise(11, 5) + bytes([check_byte]) + data:
        t = (keys[2] | 2) & 0xFFFF
        out.append(byte ^ (((t * (t ^ 1)) >> 8) & 0xFF))
        update(byte)
    return bytes(out)


# ---- Tool archives ----------------------------------------------------------------------------


def make_tree(root):
    files = {
        "readme.txt": text(3000),
        "data.bin": noise(2500),
        "empty.txt": b"",
        "sub/deep.txt": text(500, 5),
        "sub/more/blob.bin": noise(4200, 7) + text(3000, 9),
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        os.utime(path, (1623752430, 1623752430))
    os.makedirs(os.path.join(root, "sub", "empty"), exist_ok=True)
    return sorted(files)


def run(args, cwd, stdin=None):
    return subprocess.run(args, cwd=cwd, check=True, stdin=stdin, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def tool_archives(work):
    """(name, zip bytes, password) made by zip, 7z and Python's zipfile."""
    tree = os.path.join(work, "tree")
    names = make_tree(tree)
    out = []

    def tool(name, args, password=None):
        path = os.path.join(work, name + ".zip")
        if shutil.which(args[0]) is None:
            print("make_seeds.py: %s not found, %s left out" % (args[0], name), file=sys.stderr)
            return
        run(args + [path] + names + ["sub/empty"], tree)
        with open(path, "rb") as f:
            out.append((name, f.read(), password))

    tool("zip_deflated", ["zip", "-q", "-X", "-9"])
    tool("zip_stored", ["zip", "-q", "-X", "-0"])
    tool("zip_encrypted", ["zip", "-q", "-X", "-P", "secret"], "secret")
    tool("zip_encrypted_stored", ["zip", "-q", "-X", "-0", "-P", "secret"], "secret")
    tool("7z_deflated", ["7z", "a", "-tzip", "-mx=9"])
    tool("7z_stored", ["7z", "a", "-tzip", "-mm=Copy"])
    tool("7z_zipcrypto", ["7z", "a", "-tzip", "-mem=ZipCrypto", "-psecret"], "secret")
    if shutil.which("zip"):
        with open(os.path.join(tree, "readme.txt"), "rb") as f:
            out.append(("zip_streamed", run(["zip", "-q", "-", "-"], tree, stdin=f), None))

    for name, method in [("python_stored", zipfile.ZIP_STORED), ("python_deflated", zipfile.ZIP_DEFLATED)]:
        buffer = io.BytesIO()
        with zipfile.ZipFile(buffer, "w", method) as z:
            for entry in names:
                z.write(os.path.join(tree, entry), entry)
            z.writestr(zipfile.ZipInfo("sub/empty/", STAMP), b"")
            z.comment = b"a comment"
        out.append((name, buffer.getvalue(), None))
    return out


# ---- Run headers ------------------------------------------------------------------------------

RUN_PASSWORD, RUN_OVERWRITE, RUN_DESTINATION_EXISTS, RUN_SPANNED, RUN_SPAN_EXE, RUN_OLD_FILES = 1, 2, 4, 8, 16, 32


def run_header(options=0, password=b"", stop=0, start_disk=0, answers=0, offset=0, hole_size=0, hole_at=0,
               disks=(0, 0, 0), disk_choices=0, room_kib=0):
    if password:
        options |= RUN_PASSWORD
    header = struct.pack("<BBBBII", options, len(password), stop, start_disk, answers, offset)
    if options & RUN_SPANNED:
        header += struct.pack("<HHH", *disks)
    else:
        header += struct.pack("<IH", hole_size, hole_at)
    header += struct.pack("<BB", disk_choices, room_kib)
    assert len(header) == 20
    return header + password


def parse_run(answers):
    """The answers column: the letters (or "-"), then words for the run: "old" (older files of
    the entries' names in the destination), "overwrite", "stop=N", "full=KIB".
    Returns (letters, options, stop, full)."""
    words = answers.split()
    letters = words[0] if words and words[0] != "-" else ""
    options, stop, full = 0, 0, 0
    for word in words[1:]:
        if word == "old":
            options |= RUN_OLD_FILES
        elif word == "overwrite":
            options |= RUN_OVERWRITE | RUN_DESTINATION_EXISTS
        elif word.startswith("stop="):
            stop = int(word[5:])
        elif word.startswith("full="):
            full = int(word[5:])
        else:
            raise ValueError("unknown word in the answers column: " + word)
    return letters, options, stop, full


def pack_answers(letters):
    value = 0
    for k, letter in enumerate(letters[:16]):
        value |= {"Y": 0, "N": 1, "C": 2}[letter] << (2 * k)
    return value


def parse_hole(hole):
    if hole == "-":
        return 0, 0
    at, size = hole.split("+")
    return int(at, 0), int(size, 0)


# ---- Self-extractors and spanned sets by mksfx ------------------------------------------------


def sfx_archive_offset(exe):
    at = exe.find(b"QKT\x01sfx\x02")
    return struct.unpack_from("<I", exe, at + 12)[0]


def mksfx_seeds(work, mksfx, stub, archives):
    seeds = []
    for name, data, password in archives:
        source = os.path.join(work, name + ".in.zip")
        with open(source, "wb") as f:
            f.write(data)
        target = os.path.join(work, name + ".exe")
        if subprocess.run([mksfx, "--stub", stub, source, "-o", target], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode != 0:
            continue
        with open(target, "rb") as f:
            exe = f.read()
        pw = password.encode() if password else b""
        seeds.append(("sfx_" + name, run_header(password=pw, offset=sfx_archive_offset(exe)) + exe))
    # Spanned sets of the deflated Python archive, with .ZIP and with .EXE files on the disks.
    for name, data, password in archives:
        if name != "python_deflated":
            continue
        source = os.path.join(work, "span.in.zip")
        with open(source, "wb") as f:
            f.write(data)
        for exe_mode in (False, True):
            disks_dir = os.path.join(work, "disks-%d" % exe_mode)
            args = [mksfx, "--stub", stub, source, "-o", os.path.join(work, "setup.exe"), "--span",
                    "36k", "--disks", disks_dir] + (["--span-exe"] if exe_mode else [])
            if subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
                print("make_seeds.py: mksfx refused the spanned set", file=sys.stderr)
                continue
            parts = []
            k = 1
            while os.path.isdir(os.path.join(disks_dir, "disk%d" % k)):
                wanted = "setup.EXE" if exe_mode else "setup.ZIP"
                with open(os.path.join(disks_dir, "disk%d" % k, wanted), "rb") as f:
                    parts.append(f.read())
                k += 1
            if len(parts) > 4:
                parts = parts[:3] + [b"".join(parts[3:])]   # the target holds four disks at most
            sizes = [len(p) for p in parts[:3]] + [0] * (3 - min(3, len(parts)))
            if any(s > 0xFFFF for s in sizes):
                continue
            options = RUN_SPANNED | (RUN_SPAN_EXE if exe_mode else 0)
            offset = sfx_archive_offset(parts[0]) if exe_mode else 0
            seeds.append(("span_%s" % ("exe" if exe_mode else "zip"),
                          run_header(options, offset=offset, disks=tuple(sizes), start_disk=1) + b"".join(parts)))
            # The same set with disk 2 in the drive at the start; asked for disk 1, the user puts in
            # the wrong one first (disk choice 2), then the right one.
            seeds.append(("span_%s_wrong_disks" % ("exe" if exe_mode else "zip"),
                          run_header(options, offset=offset, disks=tuple(sizes), start_disk=2,
                                     disk_choices=0b0010) + b"".join(parts)))
    return seeds


# ---- Output -----------------------------------------------------------------------------------


def write_crafted(cases):
    folder = os.path.join(HERE, "crafted")
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        if old.endswith(".zip"):
            os.remove(os.path.join(folder, old))
    rows = []
    for name, data, password, answers, offset, hole, expected, known, what in cases:
        with open(os.path.join(folder, name + ".zip"), "wb") as f:
            f.write(data)
        rows.append("\t".join([name, password, answers, offset, hole, expected, known, what]))
    with open(os.path.join(folder, "cases.txt"), "w") as f:
        f.write("# Made by tests/fuzz/extraction/make_seeds.py --write-crafted; see README.md.\n")
        f.write("# case\tpassword\tanswers\tarchive offset\thole\texpected\tknown finding\twhat it is\n")
        f.write("\n".join(rows) + "\n")
    with open(os.path.join(folder, "README.md"), "w") as f:
        f.write(CRAFTED_README)
        f.write("| Case | What it is | Run | Expected | Open finding |\n|---|---|---|---|---|\n")
        for name, data, password, answers, offset, hole, expected, known, what in cases:
            run_notes = []
            if password != "-":
                run_notes.append("password `%s`" % password)
            if answers != "-":
                run_notes.append("answers `%s`" % answers)
            if offset != "-":
                run_notes.append("archive offset %s" % offset)
            if hole != "-":
                at, size = parse_hole(hole)
                run_notes.append("%d zero bytes inserted at offset %d" % (size, at))
            f.write("| `%s.zip` | %s | %s | %s | %s |\n" % (
                name, what.replace("|", "\\|"), ", ".join(run_notes) or "-", expected.replace("<", "&lt;"),
                "`%s`" % known if known != "-" else "-"))


CRAFTED_README = """# Crafted archives: a regression table

Small archives built record by record by `../make_seeds.py --write-crafted`, each with what a
correct stub does with it. `cases.txt` holds the same table for programs (tab-separated: case,
password, answers, archive offset, hole, expected, known finding, what it is); `extraction_replay
--crafted crafted` runs it natively through the fuzz target's checks.

Running a case: open `CASE.zip` as the archive with archive offset 0 unless the Run column gives
one (a bare ZIP: the building tool refuses or rebuilds damaged archives), destination folder missing, overwrite questions
answered as the Run column says (`Y`, `N`, `C` in order; Yes after that), the password when one
is given. Words after the answers set up the run: `old` (the destination holds an older file,
`old NAME` and a newline, under the name of every file entry), `overwrite` (the overwrite option
is on), `stop=N` (the user stops the run at the N-th chance to stop: one per 2 KiB block
written), `full=K` (the destination's drive has room for K KiB). A hole of N zero bytes at offset P means the file is `CASE.zip` with N zero bytes
inserted before byte P (make it a sparse file).

Expected: `extracted N` (success, N files created), `cancelled`, `stopped` (the user's stop),
`refused MSG_X` (the run fails with that catalogue message; for read errors the code follows,
`<2>`), `refused *` (the run fails with an error box; which message is for the stub to choose);
`left=N` after it: the run leaves N files of its own (an older file it did not replace is not
counted). Whatever the case, every file the run leaves is whole and stamped, no temporary file
stays, and every older file is still there. A case with an open finding
does not end as expected yet: the finding names the fuzz target's check that shows the fault.

"""


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corpus")
    parser.add_argument("--write-crafted", action="store_true")
    parser.add_argument("--mksfx")
    parser.add_argument("--stub")
    args = parser.parse_args()

    cases = crafted_cases()
    if args.write_crafted:
        write_crafted(cases)
    if not args.corpus:
        return
    os.makedirs(args.corpus, exist_ok=True)
    seeds = []
    for name, data, password, answers, offset, hole, expected, known, what in cases:
        if len(data) > 1 << 16:
            data = data[:1 << 16]   # the bomb: its first 64 KiB still inflate to 64 MiB
        at, size = parse_hole(hole)
        pw = password.encode() if password != "-" else b""
        letters, options, stop, full = parse_run(answers)
        seeds.append(("crafted_" + name, run_header(options, password=pw, answers=pack_answers(letters), stop=stop,
                                                    offset=int(offset, 0) if offset != "-" else 0,
                                                    hole_size=size, hole_at=at, room_kib=full) + data))
    with tempfile.TemporaryDirectory() as work:
        archives = tool_archives(work)
        for name, data, password in archives:
            pw = password.encode() if password else b""
            seeds.append((name, run_header(password=pw) + data))
            if password:
                seeds.append((name + "_wrong_password", run_header(password=b"wrong") + data))
                seeds.append((name + "_no_password", run_header() + data))
            # Into a destination that exists beforehand, with the overwrite option.
            seeds.append((name + "_overwrite", run_header(RUN_DESTINATION_EXISTS | RUN_OVERWRITE, password=pw) + data))
            # Behind 100 bytes of something else, as in a self-extractor.
            seeds.append((name + "_offset", run_header(password=pw, offset=100) + noise(100, 3) + data))
        if args.mksfx and args.stub and os.path.exists(args.stub):
            seeds += mksfx_seeds(work, args.mksfx, args.stub, archives)
        else:
            print("make_seeds.py: no stub, the self-extractor seeds are left out", file=sys.stderr)
    # Every truncation of a small archive.
    small = build_zip([Entry("a.txt", text(120)), Entry("d/", b"", method=0), Entry("d/b.bin", noise(60), method=0)])
    for cut in range(len(small)):
        seeds.append(("cut_%03d" % cut, run_header() + small[:cut]))
    for name, data in seeds:
        with open(os.path.join(args.corpus, name), "wb") as f:
            f.write(data)
    print("make_seeds.py: %d seeds in %s" % (len(seeds), args.corpus))


if __name__ == "__main__":
    main()
