#!/usr/bin/env python3
"""Makes the small archives the extraction tests read:

    make_fixtures.py OUT_DIR MKSFX STUB

Most are written by Python's zipfile; the encrypted ones by Info-ZIP zip and 7z. Cases no tool
writes (a cut file, a wrong CRC, junk between records) start from a tool's archive and change
the bytes named in the comment beside them. Each well-formed archive NAME.zip also becomes the
self-extractor NAME.exe, made by mksfx with the stub; the damaged ones stay bare archives (mksfx
refuses them, or rebuilds them into sound ones).
"""
import io
import os
import struct
import subprocess
import sys
import tempfile
import zipfile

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

SELF_EXTRACTORS = ["basic", "only_end", "one", "two", "name200", "dates", "odd_but_safe", "long_path",
                   "zip_e", "zip_e_stored", "7z_crypt", "zip_e_latin"] + list(UNSAFE)
for name in SELF_EXTRACTORS:
    subprocess.run([MKSFX, "--stub", STUB, os.path.join(OUT, name + ".zip"), "-o", os.path.join(OUT, name + ".exe")],
                   check=True)

# A destination whose one.txt is a link to /dev/full: every write to it fails with "disk full".
full_disk = os.path.join(OUT, "full_disk")
os.makedirs(full_disk, exist_ok=True)
if not os.path.lexists(os.path.join(full_disk, "one.txt")):
    os.symlink("/dev/full", os.path.join(full_disk, "one.txt"))
