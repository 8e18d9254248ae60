#!/usr/bin/env python3
"""A self-extractor of about 3.9 GiB starts and unzips under Wine, and mksfx refuses one that would
reach 4 GiB, which Windows does not start as a program.

The archive is written sparse: a stored entry of zeros whose data is never written, then a small
entry. The self-extractor made of it holds the zeros for real. Its big entry already exists at
the destination and the overwrite question is answered No, so the run skips 3.9 GiB with seeks
and unzips the small entry behind them: the image must load (the archive is not mapped into
memory) and every position past 2 GiB, up to 3.9 GiB, must be reached as an unsigned one. The
self-extractor is deleted as soon as the run is over.

    large_file_e2e.py"""
import os
import struct
import subprocess
import zlib

import sfxe2e
from sfxe2e import run_sfx, winpath, work_dir

WORK = work_dir()
ZERO_CHUNK = bytes(1 << 20)


def crc_of_zeros(size):
    crc = 0
    left = size
    while left:
        piece = min(left, len(ZERO_CHUNK))
        crc = zlib.crc32(ZERO_CHUNK[:piece], crc)
        left -= piece
    return crc


def local_header(name, crc, size):
    return struct.pack('<4s5H3I2H', b'PK\x03\x04', 10, 0, 0, 0x5000, 0x52CF, crc, size, size, len(name), 0) + name


def central_header(name, crc, size, offset):
    return (struct.pack('<4s6H3I5H2I', b'PK\x01\x02', 20, 10, 0, 0, 0x5000, 0x52CF, crc, size, size,
                        len(name), 0, 0, 0, 0, 0, offset) + name)


def sparse_zip(path, big_size, small_data):
    """big.bin (big_size zero bytes, stored, never written) and after.txt, with a central directory."""
    big_crc = crc_of_zeros(big_size)
    small_crc = zlib.crc32(small_data)
    with open(path, 'wb') as f:
        f.write(local_header(b'big.bin', big_crc, big_size))
        f.seek(big_size, os.SEEK_CUR)
        small_offset = f.tell()
        f.write(local_header(b'after.txt', small_crc, len(small_data)) + small_data)
        directory_offset = f.tell()
        directory = (central_header(b'big.bin', big_crc, big_size, 0) +
                     central_header(b'after.txt', small_crc, len(small_data), small_offset))
        f.write(directory)
        f.write(struct.pack('<4s4H2IH', b'PK\x05\x06', 0, 0, 2, 2, len(directory), directory_offset, 0))
    return path


def large_file_starts_and_unzips():
    archive = sparse_zip(os.path.join(WORK, 'large.zip'), 3990 << 20, b'found behind 3.9 GiB\n')
    exe = os.path.join(WORK, 'large.exe')
    subprocess.run([sfxe2e.MKSFX, '--quiet', archive, '-o', exe], check=True)
    os.remove(archive)
    out = os.path.join(WORK, 'out')
    os.makedirs(out)
    with open(os.path.join(out, 'big.bin'), 'wb') as f:
        f.write(b'kept')
    line = '"%s" -auto "%s"' % (winpath(exe), winpath(out))
    try:
        assert os.path.getsize(exe) > 3990 << 20, os.path.getsize(exe)
        run = run_sfx(exe, ['no~big.bin already exists'], cmdline=line, timeout=120, leave=['To unzip all files in'])
    finally:
        os.remove(exe)
    assert run.status == 0 and run.exit_code == 0, run
    assert open(os.path.join(out, 'after.txt'), 'rb').read() == b'found behind 3.9 GiB\n', run
    assert open(os.path.join(out, 'big.bin'), 'rb').read() == b'kept'


def four_gib_is_refused():
    """An archive just below 4 GiB (every field fits 32 bits): with the stub in front it would pass."""
    archive = sparse_zip(os.path.join(WORK, 'huge.zip'), 0xFFFFF000, b'x')
    done = subprocess.run([sfxe2e.MKSFX, archive, '-o', os.path.join(WORK, 'huge.exe')],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    os.remove(archive)
    assert done.returncode == 1, done
    assert 'would reach 4 GiB' in done.stderr and done.stderr.count('\n') == 1, done.stderr
    assert not os.path.exists(os.path.join(WORK, 'huge.exe'))


def main():
    large_file_starts_and_unzips()
    print('PASS large_file_starts_and_unzips')
    four_gib_is_refused()
    print('PASS four_gib_is_refused')


if __name__ == '__main__':
    main()
