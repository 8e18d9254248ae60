#!/usr/bin/env python3
"""Makes the spanned sets the spanning tests read:  make_sets.py MKSFX STUB OUT

OUT/reference/plain and OUT/reference/secret hold what `unzip` makes of the two unsplit
archives. OUT/sets/NAME/diskN/ holds disk N of set NAME: the files mksfx put there and the
`label` file with the disk's volume label.

Sets made by `mksfx --span` as they come:
  exe, zip          the plain archive, with and without --span-exe, at least three disks each
  zip-secret        the encrypted archive (password "secret"), .ZIP disks

Sets whose disks end where a test wants them (what mksfx wrote, with its disk files joined and
cut again at chosen offsets; the stub reads the disks front to back and never looks at the
disk numbers and offsets of the central directory, which are then out of date):
  cuts-zip, cuts-exe  one disk end each: inside a block of a deflated entry; exactly at the
                      second block of a stored entry (the old disk has no byte left); exactly
                      at the data of an entry (its first block comes whole from the next disk);
                      just before a local header's signature; between a signature and its header
  cut-crypt-data      inside the encrypted data of an entry (decryption goes on across disks)
  cut-crypt-header    inside an entry's 12-byte encryption header (read error 14)
OUT/sets/NAME/cuts lists, one a line, what each disk end of a cut set cuts.
"""
import os
import random
import shutil
import struct
import subprocess
import sys

MKSFX, STUB, OUT = (os.path.abspath(a) for a in sys.argv[1:4])
STAMP = 1623752430  # 2021-06-15 10:20:30 UTC, even seconds: a DOS time holds them exactly
MAGIC = b"QKT\x01sfx\x02"
SECRET = "secret"


def text(n, seed):
    """n bytes of text that deflate squeezes to about a third."""
    rng = random.Random(seed)
    words = ["disk", "label", "volume", "spanned", "archive", "block", "header", "entry", "drive",
             "insert", "number", "signature", "folder", "file", "data"]
    out = bytearray()
    while len(out) < n:
        out += (" ".join(rng.choice(words) for _ in range(9)) + " %d\n" % rng.randrange(100000)).encode()
    return bytes(out[:n])


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def make_tree(root, files):
    for name, data in files:
        path = os.path.join(root, name)
        if data is None:
            os.makedirs(path, exist_ok=True)
        else:
            write(path, data)
    for name, _ in files:
        os.utime(os.path.join(root, name), (STAMP, STAMP))


def zip_tree(root, files, archive, extra_args):
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["zip", "-q", "-X"] + extra_args + [archive] + [n for n, _ in files], cwd=root,
                   check=True)


def unzip(archive, folder, password=None):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    args = ["unzip", "-q"] + (["-P", password] if password else []) + [archive, "-d", folder]
    subprocess.run(args, check=True)


def disk_folders(set_dir):
    count = len([d for d in os.listdir(set_dir) if d.startswith("disk")])
    return [os.path.join(set_dir, "disk%d" % n) for n in range(1, count + 1)]


def mksfx_set(archive, set_dir, size, span_exe):
    """Runs mksfx --span; the number of disks, or 0 when mksfx refused the size."""
    shutil.rmtree(set_dir, ignore_errors=True)
    args = [MKSFX, "--stub", STUB, archive, "-o", "setup.exe", "--span", str(size), "--disks", set_dir]
    if span_exe:
        args.append("--span-exe")
    if subprocess.run(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        return 0
    return len(disk_folders(set_dir))


def span_set(archive, set_dir, span_exe):
    """A set of at least three disks, each with room for the self-extractor and 12 KiB more;
    the number of disks."""
    size = os.path.getsize(STUB) + 2048 + 12288
    while True:
        disks = mksfx_set(archive, set_dir, size, span_exe)
        if disks != 0:
            assert disks >= 3, "%s: %d disks of %d bytes" % (archive, disks, size)
            return disks
        size += 512       # a disk too small for the self-extractor or for some record


def local_records(stream):
    """(signature offset, data offset, data length, encrypted) of each local header, in order."""
    records, at = [], 0
    while True:
        at = stream.find(b"PK\x03\x04", at)
        if at < 0 or stream.find(b"PK\x01\x02", 0) < at:
            return records
        flags, = struct.unpack_from("<H", stream, at + 6)
        size, = struct.unpack_from("<I", stream, at + 18)
        name_length, extra_length = struct.unpack_from("<HH", stream, at + 26)
        data = at + 30 + name_length + extra_length
        name = stream[at + 30:at + 30 + name_length].decode()
        records.append((at, data, size, flags & 1, name))
        at = data + size


def joined_zip_stream(set_dir):
    """The spanned archive of a set with .ZIP disks, its disk files joined in order."""
    return b"".join(read(os.path.join(d, "setup.ZIP")) for d in disk_folders(set_dir))


def write_cut_set(set_dir, stream, cuts, exe_prefix=None):
    """Disks of stream cut at the (offset, what) pairs; .ZIP disks with the self-extractor on
    disk 1, or under exe_prefix (stub and configuration) .EXE disks."""
    shutil.rmtree(set_dir, ignore_errors=True)
    cuts = sorted(cuts)
    bounds = [0] + [c for c, _ in cuts] + [len(stream)]
    for n in range(1, len(bounds)):
        folder = os.path.join(set_dir, "disk%d" % n)
        part = stream[bounds[n - 1]:bounds[n]]
        if exe_prefix is not None:
            write(os.path.join(folder, "setup.EXE"), (exe_prefix if n == 1 else b"") + part)
        else:
            write(os.path.join(folder, "setup.ZIP"), part)
        write(os.path.join(folder, "label"), b"PKBACK# %03d" % n)
    with open(os.path.join(set_dir, "cuts"), "w") as f:
        for n, (offset, what) in enumerate(cuts, 1):
            f.write("end of disk %d at %d: %s\n" % (n, offset, what))


def find(records, name):
    return next(r for r in records if r[4] == name)


def main():
    work = os.path.join(OUT, "work")
    shutil.rmtree(OUT, ignore_errors=True)
    os.makedirs(work)
    rng = random.Random(7)
    files = [
        ("big.txt", text(150000, 1)),                                # deflated, many blocks
        ("random.bin", bytes(rng.randrange(256) for _ in range(60000))),  # stored (incompressible)
        ("sub/", None),
        ("sub/small.txt", text(300, 2)),
        ("sub/empty.txt", b""),
        ("docs/", None),
        ("tail.txt", text(7000, 3)),
        ("last.bin", bytes(rng.randrange(256) for _ in range(6000))),
    ]
    make_tree(os.path.join(work, "tree"), files)
    plain = os.path.join(work, "plain.zip")
    secret = os.path.join(work, "secret.zip")
    zip_tree(os.path.join(work, "tree"), files, plain, [])
    zip_tree(os.path.join(work, "tree"), files, secret, ["-P", SECRET])
    unzip(plain, os.path.join(OUT, "reference", "plain"))
    unzip(secret, os.path.join(OUT, "reference", "secret"), SECRET)

    sets = os.path.join(OUT, "sets")
    span_set(plain, os.path.join(sets, "exe"), True)
    span_set(plain, os.path.join(sets, "zip"), False)
    span_set(secret, os.path.join(sets, "zip-secret"), False)

    # The cut sets start from the .ZIP disks of the plain archive, joined into one stream.
    stream = joined_zip_stream(os.path.join(sets, "zip"))
    records = local_records(stream)
    big, rand, small, tail, last = (find(records, n) for n in
                                    ("big.txt", "random.bin", "sub/small.txt", "tail.txt", "last.bin"))
    assert big[2] > 3000 and rand[2] > 5000, "the entries must span several blocks"
    cuts = [
        (big[1] + 1000, "inside the first block of big.txt (deflated)"),
        (rand[1] + 2048, "at the second block of random.bin (stored): no byte left on the disk"),
        (small[0], "just before the signature of sub/small.txt"),
        (tail[0] + 4, "between the signature and the header of tail.txt"),
        (last[1], "at the first byte of the data of last.bin"),
    ]
    write_cut_set(os.path.join(sets, "cuts-zip"), stream, cuts)
    for name in ("setup.EXE",):
        shutil.copy(os.path.join(sets, "zip", "disk1", name), os.path.join(sets, "cuts-zip", "disk1", name))

    # Under .EXE disks disk 1 is the self-extractor with the archive behind its configuration.
    first = read(os.path.join(sets, "exe", "disk1", "setup.EXE"))
    archive_offset, = struct.unpack_from("<I", first, first.find(MAGIC) + 12)
    write_cut_set(os.path.join(sets, "cuts-exe"), stream, cuts, exe_prefix=first[:archive_offset])

    secret_stream = joined_zip_stream(os.path.join(sets, "zip-secret"))
    records = local_records(secret_stream)
    big, rand = find(records, "big.txt"), find(records, "random.bin")
    assert big[3] and rand[3], "the entries must be encrypted"
    for set_name, cut in (
            ("cut-crypt-data", (big[1] + 12 + 1500, "inside the encrypted data of big.txt")),
            ("cut-crypt-header", (rand[1] + 5, "after 5 bytes of the encryption header of random.bin"))):
        write_cut_set(os.path.join(sets, set_name), secret_stream, [cut])
        shutil.copy(os.path.join(sets, "zip-secret", "disk1", "setup.EXE"),
                    os.path.join(sets, set_name, "disk1", "setup.EXE"))
    shutil.rmtree(work)


main()
