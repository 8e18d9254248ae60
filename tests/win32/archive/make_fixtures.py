#!/usr/bin/env python3
"""Makes the small archives the extraction tests read:

    make_fixtures.py OUT_DIR MKSFX STUB

Most are written by Python's zipfile; the encrypted ones by Info-ZIP zip and 7z. Cases no tool
writes (a cut file, a wrong CRC, junk between records) start from a tool's archive and change
the bytes named in the comment beside them. Each well-formed archive NAME.zip also becomes the
self-extractor NAME.exe, made by mksfx with the stub; the damaged ones stay bare archives (mksfx
refuses them, or rebuilds them into sound ones).
"""
import codecs
import io
import os
import re
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib

OUT = os.path.abspath(sys.argv[1])
MKSFX, STUB = sys.argv[2], sys.argv[3]
STAMP = (2021, 6, 15, 10, 20, 30)  # even seconds: a DOS time holds them exactly


def text(n, seed=0):
    """n bytes of varied text that deflate squeezes but not to nothing."""
    out = bytearray()
    i = seed
    while len(out) < n:
        out += b"line %d of the fixture, value %d\n" % (i, (i * 7919) % 10007)
        i += 1
    return bytes(out[:n])


def write_zip(name, entries):
    """entries: (name, data or None for a folder, method, date_time)."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        for entry_name, data, method, when in entries:
            info = zipfile.ZipInfo(entry_name, date_time=when)
            info.compress_type = method
            if data is None:
                info.external_attr = 0o40755 << 16 | 0x10
                data = b""
            archive.writestr(info, data)
    save(name, buffer.getvalue())
    return buffer.getvalue()


def save(name, data):
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def local_headers(data):
    """Offsets of the local file headers, in file order."""
    offsets, at = [], 0
    while True:
        at = data.find(b"PK\x03\x04", at)
        if at < 0:
            return offsets
        offsets.append(at)
        at += 4


def entry_end(data, at):
    """Offset just after the data of the entry whose local header is at `at`."""
    size, name_length, extra_length = struct.unpack_from("<I4xHH", data, at + 18)
    return at + 30 + name_length + extra_length + size


def tool_zip(name, args, files, cwd):
    path = os.path.join(OUT, name)
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(args + [path] + files, cwd=cwd, check=True, stdout=subprocess.DEVNULL)
    with open(path, "rb") as f:
        return f.read()


S, D = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED

# A bit of everything: folder entries, nested folders, empty files, a stored entry of 5000 bytes
# (two full blocks and 904 bytes), and a deflated entry long enough for several repaints.
write_zip("basic.zip", [
    ("docs/", None, S, STAMP),
    ("docs/readme.txt", text(3000), D, STAMP),
    ("empty.txt", b"", S, STAMP),
    ("empty-deflated.txt", b"", D, STAMP),
    ("nested/a/b/deep.txt", text(100, 5), D, (1999, 12, 31, 23, 59, 58)),
    ("stored.bin", text(5000, 9), S, STAMP),
    ("with space/big file.txt", text(300000, 11), D, STAMP),
    ("empty folder/", None, S, STAMP),
])
write_zip("only_end.zip", [])
write_zip("one.zip", [("one.txt", text(5000), D, STAMP)])
write_zip("two.zip", [("first.txt", text(700), D, STAMP), ("second.txt", text(900, 3), S, STAMP)])

# The spanning marker of a set that fitted on one disk, in front of the first local header.
save("span_marker.zip", b"PK00" + open(os.path.join(OUT, "one.zip"), "rb").read())
# The data-descriptor signature where a record should start, in an archive not spanned.
save("descriptor_signature.zip", b"PK\x07\x08" + open(os.path.join(OUT, "one.zip"), "rb").read())

# Two bytes of junk between the first entry's data and the second local header.
two = open(os.path.join(OUT, "two.zip"), "rb").read()
end_first = entry_end(two, 0)
save("junk.zip", two[:end_first] + b"\0\0" + two[end_first:])

# Names of 200 (accepted) and 201 bytes (refused), in the local header; and a central directory
# header whose name (201 bytes) differs from its local header's (200 bytes).
write_zip("name200.zip", [("n" * 196 + ".txt", b"x", S, STAMP)])
write_zip("name201.zip", [("n" * 197 + ".txt", b"x", S, STAMP)])
central = bytearray(write_zip("central201.zip", [("n" * 196 + ".txt", b"x", S, STAMP)]))
at = central.find(b"PK\x01\x02")
central[at + 28:at + 30] = struct.pack("<H", 201)  # file-name length; the 201st byte is the
save("central201.zip", bytes(central))               # first of the end record's signature

write_zip("name_empty.zip", [("", b"data", S, STAMP)])
write_zip("bzip2.zip", [("packed.txt", text(1000), zipfile.ZIP_BZIP2, STAMP)])
# A small entry, then one of 300000 bytes: more than the small drive (256 KiB) takes.
write_zip("big.zip", [("first.txt", text(700), D, STAMP), ("big.txt", text(300000, 11), D, STAMP)])

# A wrong CRC in the local header (the central one stays right).
bad = bytearray(open(os.path.join(OUT, "one.zip"), "rb").read())
bad[14:18] = struct.pack("<I", 0x12345678)
save("bad_crc.zip", bytes(bad))

# A deflated entry whose local compressed size is cut to 100 bytes: the decoder runs out of
# input in the middle of the stream and the CRC comparison reports it.
short = bytearray(open(os.path.join(OUT, "one.zip"), "rb").read())
short[18:22] = struct.pack("<I", 100)
save("short_deflate.zip", bytes(short))

# A sound entry, then one whose local header declares less than its data yields (the CRC and the
# central directory stay true): deflated, 20000 bytes declared as 3000; stored, 5000 bytes
# declared as 4999.
for name, data, method, declared in [("lying_deflated", text(20000, 7), D, 3000),
                                     ("lying_stored", text(5000, 9), S, 4999)]:
    lying = bytearray(write_zip(name + ".zip", [("good.txt", text(700), D, STAMP), ("lying.txt", data, method, STAMP)]))
    second = local_headers(lying)[1]
    lying[second + 22:second + 26] = struct.pack("<I", declared)  # uncompressed size
    save(name + ".zip", bytes(lying))

# two.zip cut 10 bytes into the data of its second entry (second.txt, stored).
second = local_headers(two)[1]
save("cut_second.zip", two[:entry_end(two, second) - 900 + 10])

# Files cut inside each kind of record: the read errors and their codes.
one = open(os.path.join(OUT, "one.zip"), "rb").read()
end_one = entry_end(one, 0)
cd = one.find(b"PK\x01\x02")
eocd = one.find(b"PK\x05\x06")
save("cut_local_header.zip", one[:4 + 10])         # 4
save("cut_name.zip", one[:30 + 3])                 # 1
save("cut_data.zip", one[:end_one - 50])           # 2
save("cut_signature.zip", one[:end_one + 2])       # 9
save("cut_central.zip", one[:cd + 4 + 20])         # 6
save("cut_end_record.zip", one[:eocd + 4 + 10])    # 7
# A stored entry of 10000 bytes cut after 7000 of them: three full blocks arrive, the fourth
# read comes up short (2).
stored = write_zip("cut_stored.zip", [("stored.txt", text(10000, 2), S, STAMP)])
save("cut_stored.zip", stored[:30 + len("stored.txt") + 7000])

# A folder entry whose header claims 0xFFFFFFFF bytes of data. A skip of that many bytes taken as
# one signed seek would end one byte before it started: the extra field's last byte 'P' and the
# "data" behind it ("K\3\4" and the rest of a local header) would then read as a second entry.
# A skip only ever goes forward, past the end of the file.
def local_header(name, data, size=None, extra=b""):
    """A stored entry's local header, name, extra field and data; size overrides both sizes."""
    crc = zlib.crc32(data)
    n = len(data) if size is None else size
    return (struct.pack("<4s5H3I2H", b"PK\x03\x04", 10, 0, 0, 0x5000, 0x52CF, crc, n, n, len(name), len(extra))
            + name + extra + data)


def end_record(entries, directory_size=0, directory_offset=0):
    return struct.pack("<4s4H2IH", b"PK\x05\x06", 0, 0, entries, entries, directory_size, directory_offset, 0)


# big.zip whose big.txt stream turns, half-way through its data, into a block of the invalid type
# 3 (the byte 0x07: last block, type 3): the decoder stops there. Nothing after it is read.
half = zlib.compressobj(9, zlib.DEFLATED, -15)
damaged = half.compress(text(150000, 11)) + half.flush(zlib.Z_FULL_FLUSH) + b"\x07"
big_data = text(300000, 11)
save("damaged_half.zip", local_header(b"first.txt", text(700)) +
     struct.pack("<4s5H3I2H", b"PK\x03\x04", 20, 0, 8, 0x5000, 0x52CF, zlib.crc32(big_data), len(damaged),
                 len(big_data), len(b"big.txt"), 0) + b"big.txt" + damaged + end_record(2))

again = local_header(b"again.txt", b"found again")
folder = bytearray(local_header(b"dir/", b"", extra=b"xxxP"))
folder[18:22] = struct.pack("<I", 0xFFFFFFFF)   # compressed size; the uncompressed size stays 0
save("skip_backwards.zip", bytes(folder) + again[1:] + end_record(2))

# An end record after the first of three entries, counting all three: the walk stops there.
three = write_zip("three.zip", [("a.txt", b"first", S, STAMP), ("b.txt", b"second", S, STAMP),
                                ("c.txt", b"third", S, STAMP)])
end_a = entry_end(three, 0)
save("early_end.zip", three[:end_a] + end_record(3) + three[end_a:])

# Invalid DOS times and dates: hours 24, minutes 60, seconds 62; month 13 and day 0; 30 February
# and 31 April.
write_zip("dates.zip", [
    ("late.txt", b"late", S, (2010, 5, 6, 24, 60, 62)),
    ("month13.txt", b"m13", S, (2010, 13, 0, 12, 0, 0)),
    ("feb30.txt", b"feb", S, (2001, 2, 30, 12, 0, 0)),
    ("apr31.txt", b"apr", S, (2004, 4, 31, 12, 0, 0)),
    ("feb30leap.txt", b"leap", S, (2004, 2, 30, 12, 0, 0)),
    ("month0.txt", b"m0", S, (2010, 0, 5, 12, 0, 0)),
])

# Entries that must be refused before anything is written, one archive each; and names that
# look odd but are safe.
UNSAFE = {
    "unsafe_parent": "../escaped.txt",
    "unsafe_parent_mid": "a/../../escaped.txt",
    "unsafe_parent_folder": "../escaped/",
    "unsafe_backslash_parent": "a\\..\\..\\escaped.txt",
    "unsafe_dots_spaces": "a/.. /escaped.txt",
    "unsafe_three_dots": ".../escaped.txt",
    "unsafe_double_root": "//server/share/escaped.txt",
    "unsafe_root_backslash": "/\\escaped.txt",
    "unsafe_drive": "C:/escaped.txt",
    "unsafe_drive_relative": "C:escaped.txt",
    "unsafe_stream": "file.txt:stream",
    "unsafe_control": "bad\x01name.txt",
    "unsafe_device": "CON",
    "unsafe_device_ext": "sub/nul.txt",
    "unsafe_device_com": "com1 .log",
    "unsafe_device_conin": "conin$",
}
for name, entry in UNSAFE.items():
    write_zip(name + ".zip", [(entry, b"escaped", S, STAMP)])
write_zip("odd_but_safe.zip", [
    ("/leading.txt", b"1", S, STAMP),
    ("a..b.txt", b"2", S, STAMP),
    (".hidden", b"3", S, STAMP),
    ("console.txt", b"4", S, STAMP),
    ("com10", b"5", S, STAMP),
    ("lpt0.txt", b"6", S, STAMP),
    ("x/..y/z.txt", b"7", S, STAMP),
    ("double//slash.txt", b"8", S, STAMP),
])
# An entry name of 200 characters below a destination too long for it.
write_zip("long_path.zip", [("p" * 196 + ".txt", b"long", S, STAMP)])

# Encrypted entries, password "secret". Info-ZIP sets flag bit 3 on encrypted entries (check
# byte: the time's high byte); 7z does not (check byte: the CRC's high byte).
with tempfile.TemporaryDirectory() as tree:
    os.makedirs(os.path.join(tree, "sub"))
    for name, data in [("plain.txt", text(6000)), ("sub/second.txt", text(3000, 4)), ("empty.txt", b"")]:
        with open(os.path.join(tree, name), "wb") as f:
            f.write(data)
    for name in ["plain.txt", "sub/second.txt", "empty.txt"]:
        os.utime(os.path.join(tree, name), (1623752430, 1623752430))
    files = ["plain.txt", "sub/second.txt", "empty.txt"]
    zip_e = tool_zip("zip_e.zip", ["zip", "-q", "-X", "-e", "-P", "secret"], files, tree)
    tool_zip("zip_e_stored.zip", ["zip", "-q", "-X", "-0", "-e", "-P", "secret"], files, tree)
    tool_zip("7z_crypt.zip", ["7z", "a", "-tzip", "-mem=ZipCrypto", "-psecret"], files, tree)
    # The encryption header cut after 5 of its 12 bytes.
    save("cut_encryption_header.zip", zip_e[:30 + len("plain.txt") + 5])
    # An encrypted entry whose compressed size (5) cannot even hold its encryption header.
    short_header = bytearray(zip_e)
    short_header[18:22] = struct.pack("<I", 5)
    save("encrypted_too_short.zip", bytes(short_header))
    # A password of two words with bytes above 0x7F (Latin-1 "pässwört"), used byte for byte.
    path = os.path.join(OUT, "zip_e_latin.zip")
    subprocess.run([b"zip", b"-q", b"-X", b"-P", b"p\xe4ssw\xf6rt word", path.encode(), b"plain.txt"],
                   cwd=tree, check=True)

# ---- Entry names in UTF-8 ----

def hand_zip(name, entries):
    """A stored archive written field by field: entries of (name bytes, flags, extra, data)."""
    local, central = b"", b""
    for entry_name, flags, extra, data in entries:
        offset, crc = len(local), zlib.crc32(data)
        local += (struct.pack("<4s5H3I2H", b"PK\x03\x04", 20, flags, 0, 0x5000, 0x52CF, crc, len(data), len(data),
                              len(entry_name), len(extra)) + entry_name + extra + data)
        central += (struct.pack("<4s6H3I5H2I", b"PK\x01\x02", 20, 20, flags, 0, 0x5000, 0x52CF, crc, len(data),
                                len(data), len(entry_name), len(extra), 0, 0, 0, 0, offset) + entry_name + extra)
    data = local + central + end_record(len(entries), len(central), len(local))
    save(name, data)
    return data


def unicode_path(stored, utf8, version=1):
    """Info-ZIP's Unicode Path extra field: version, CRC-32 of the stored name, the UTF-8 name."""
    body = struct.pack("<BI", version, zlib.crc32(stored)) + utf8.encode("utf-8")
    return struct.pack("<HH", 0x7075, len(body)) + body


# Python's zipfile sets bit 11 on every name outside ASCII. The names that fit the test prefix's
# ANSI code page (1252) come first, so that a run refused at the first name outside it has
# unzipped them.
UTF8_NAMES = [
    ("café.txt", b"cafe"),
    ("naïve résumé/", None),
    ("naïve résumé/note.txt", b"note"),
    ("Ελληνικά/αρχείο.txt", b"greek"),
    ("Кириллица/файл.txt", b"cyrillic"),
    ("日本語/ファイル.txt", b"japanese"),
    ("😀 grin.txt", b"outside the BMP"),
    ("2023／01.txt", b"a fullwidth solidus is a character of the name"),
    ("ｆｕｌｌｗｉｄｔｈ.txt", b"no best fit makes this fullwidth.txt"),
    ("Ελληνικά/δεύτερο.txt", b"back in the first folder"),
]
write_zip("utf8_names.zip", [(n, d, S, STAMP) for n, d in UTF8_NAMES])
write_zip("latin_names.zip", [(n, d, S, STAMP) for n, d in UTF8_NAMES[:3]])
# On code page 932 the second bytes of 表 (95 5C) and ソ (83 5C) are the byte of '\'.
write_zip("dbcs_names.zip", [(n, n.encode("utf-8"), S, STAMP) for n in ["日本.txt", "表.txt", "ソフト/説明.txt"]])
# A name of 68 UTF-16 units in 196 bytes, for the path limit counted in characters.
write_zip("long_wide.zip", [("名前" * 32 + ".txt", b"long", S, STAMP)])

# Code-page names: the Unicode Path field names the entry when its CRC is the stored name's and its
# version is 1; otherwise, and without a field, the stored bytes go to the ANSI calls as always.
hand_zip("code_page_names.zip", [
    (b"caf\x82.txt", 0, unicode_path(b"caf\x82.txt", "café.txt"), b"1"),
    (b"\x83\x84.txt", 0, struct.pack("<HHB", 0x5455, 1, 0) + unicode_path(b"\x83\x84.txt", "Ελληνικά.txt"), b"2"),
    (b"old\x82.txt", 0, unicode_path(b"renamed since", "new.txt"), b"3"),
    (b"v2\x82.txt", 0, unicode_path(b"v2\x82.txt", "version2.txt", version=2), b"4"),
    (b"latin\xe9.txt", 0, b"", b"5"),
    (b"utf8\xc3\xa9.txt", 0, b"", b"6"),
])
# A Unicode Path field cut by the end of the file.
cut_extra = hand_zip("cut_extra.zip", [(b"x.txt", 0, unicode_path(b"x.txt", "y.txt"), b"data")])
save("cut_extra.zip", cut_extra[:30 + 5 + 6])

# The hostile names of tests/data/hostile_utf8_names.txt, one bare archive each (bit 11 set).
HOSTILE_NAMES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "hostile_utf8_names.txt")
with open(HOSTILE_NAMES, encoding="ascii") as lines:
    rows = [re.match(r'"((?:[^"\\]|\\.)*)"', line).group(1) for line in lines if line.startswith('"')]
for number, quoted in enumerate(rows):
    name_bytes = codecs.escape_decode(quoted.encode("ascii"))[0]
    hand_zip("hostile_%02d.zip" % number, [(name_bytes, 0x800, b"", b"escaped")])

SELF_EXTRACTORS = ["basic", "only_end", "one", "two", "big", "name200", "dates", "odd_but_safe", "long_path",
                   "zip_e", "zip_e_stored", "7z_crypt", "zip_e_latin", "utf8_names", "latin_names", "long_wide",
                   "dbcs_names", "code_page_names"]
for name in SELF_EXTRACTORS:
    subprocess.run([MKSFX, "--stub", STUB, os.path.join(OUT, name + ".zip"), "-o", os.path.join(OUT, name + ".exe")],
                   check=True)

# mksfx refuses unsafe names (the stub's own rule), so each unsafe self-extractor is made from a
# placeholder name of the same length, which is then overwritten in its local header and central
# directory record; the self-check ends at the archive, so it still holds.
for name, entry in UNSAFE.items():
    placeholder = "q" * len(entry)
    write_zip(name + "_placeholder.zip", [(placeholder, b"escaped", S, STAMP)])
    exe = os.path.join(OUT, name + ".exe")
    subprocess.run([MKSFX, "--stub", STUB, os.path.join(OUT, name + "_placeholder.zip"), "-o", exe], check=True)
    data = open(exe, "rb").read()
    archive = struct.unpack_from("<I", data, data.find(b"QKT\x01sfx\x02") + 12)[0]
    assert data.count(placeholder.encode(), archive) == 2, name
    save(name + ".exe", data[:archive] + data[archive:].replace(placeholder.encode(), entry.encode()))

