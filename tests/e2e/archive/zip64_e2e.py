#!/usr/bin/env python3
"""ZIP64 end to end. An entry of 5 GiB of zeros packed from a folder (deflated to a few MB)
unzips under Wine, checked by size and CRC; archives holding an entry of 4 GiB + 1 MiB of zeros,
made by Info-ZIP zip, 7z and Python's zipfile, are joined by mksfx and read back by Python's
zipfile, the one from zipfile also whole by mksfx --check (every entry decoded with the
self-extractor's own decoder; once is enough to show that --check reads ZIP64). The sources are
sparse files; every large file is deleted as soon as it has been checked.

    zip64_e2e.py [CASE...]"""
import os
import shutil
import subprocess
import sys
import time
import zipfile
import zlib

import sfxe2e
from sfxe2e import run_sfx, winpath, work_dir

WORK = work_dir()
CHUNK = 1 << 22


def sparse_file(path, size):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'wb') as f:
        f.truncate(size)
    return path


def size_and_crc(path):
    crc, size = 0, 0
    with open(path, 'rb') as f:
        while True:
            block = f.read(CHUNK)
            if not block:
                return size, crc
            crc = zlib.crc32(block, crc)
            size += len(block)


def crc_of_zeros(size):
    zeros = bytes(CHUNK)
    crc = 0
    while size:
        n = min(size, CHUNK)
        crc = zlib.crc32(zeros[:n], crc)
        size -= n
    return crc


def timed(case):
    """Prints how long the case took: the figure for the CI time budget."""
    def run():
        start = time.monotonic()
        case()
        print('%s: %.0f s' % (case.__name__, time.monotonic() - start))
    run.__name__ = case.__name__
    return run


@timed
def five_gib_entry_unzips():
    size = 5 << 30
    tree = os.path.join(WORK, 'tree', 'big')
    sparse_file(os.path.join(tree, 'zeros.bin'), size)
    with open(os.path.join(tree, 'after.txt'), 'wb') as f:
        f.write(b'behind 5 GiB\n')
    exe = os.path.join(WORK, 'big.exe')
    subprocess.run([sfxe2e.MKSFX, '--quiet', tree, '-o', exe], check=True)
    shutil.rmtree(os.path.join(WORK, 'tree'))
    assert os.path.getsize(exe) < 64 << 20, os.path.getsize(exe)
    out = os.path.join(WORK, 'out')
    os.makedirs(out)
    try:
        line = '"%s" -auto "%s"' % (winpath(exe), winpath(out))
        run = run_sfx(exe, cmdline=line, timeout=900, leave=['To unzip all files in'])
        assert run.status == 0 and run.exit_code == 0, run
        with open(os.path.join(out, 'big', 'after.txt'), 'rb') as f:
            assert f.read() == b'behind 5 GiB\n'
        assert size_and_crc(os.path.join(out, 'big', 'zeros.bin')) == (size, crc_of_zeros(size))
    finally:
        shutil.rmtree(out, ignore_errors=True)
        os.remove(exe)


def make_with_zip(source, archive):
    subprocess.run(['zip', '-q', '-1', '-j', archive, source], check=True)


def make_with_7z(source, archive):
    subprocess.run(['7z', 'a', '-tzip', '-mx=1', '-bd', archive, source], check=True, stdout=subprocess.DEVNULL)


def make_with_zipfile(source, archive):
    with zipfile.ZipFile(archive, 'w', zipfile.ZIP_DEFLATED, compresslevel=1) as z:
        z.write(source, os.path.basename(source))


@timed
def tool_archives_join_and_check():
    size = (4 << 30) + (1 << 20)
    source = sparse_file(os.path.join(WORK, 'src', 'zeros.bin'), size)
    makers = [('zipfile', make_with_zipfile)]   # first: the one read back with --check
    if shutil.which('zip'):
        makers.append(('zip', make_with_zip))
    if shutil.which('7z'):
        makers.append(('7z', make_with_7z))
    for name, make in makers:
        archive = os.path.join(WORK, name + '.zip')
        exe = os.path.join(WORK, name + '.exe')
        try:
            make(source, archive)
            with zipfile.ZipFile(archive) as z:   # the tool wrote a ZIP64 entry
                assert [i.file_size for i in z.infolist()] == [size], name
            subprocess.run([sfxe2e.MKSFX, '--quiet', archive, '-o', exe], check=True)
            with zipfile.ZipFile(exe) as z:       # what mksfx wrote, read by zipfile
                assert [(i.filename, i.file_size) for i in z.infolist()] == [('zeros.bin', size)], name
            if make is make_with_zipfile:
                check = subprocess.run([sfxe2e.MKSFX, '--check', exe], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True)
                assert check.returncode == 0 and 'every check holds' in check.stdout, (check.stdout, check.stderr)
        finally:
            for path in (archive, exe):
                if os.path.exists(path):
                    os.remove(path)
    shutil.rmtree(os.path.join(WORK, 'src'))


CASES = [five_gib_entry_unzips, tool_archives_join_and_check]

if __name__ == '__main__':
    sys.exit(sfxe2e.run_cases(CASES, sys.argv[1:]))
