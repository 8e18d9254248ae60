#!/usr/bin/env python3
"""Real archives, made here from one fixture tree by Info-ZIP zip, 7z and Python's zipfile,
joined by mksfx and unzipped under Wine; every extracted tree must equal what unzip extracts
from the same archive, byte for byte and file time for file time.

Unencrypted archives are unzipped by the self-extractor itself (-auto FOLDER); encrypted ones by
extract_tool.exe, which gives RunExtraction the password the way the password dialog does.

    real_archives_e2e.py [CASE...]      (all cases when none is named)"""
import os
import random
import shutil
import struct
import subprocess
import sys
import time
import zipfile

import sfxe2e
from sfxe2e import make_sfx, run_sfx, winpath, work_dir

PASSWORD = 'pass word'   # two words: used byte for byte
EXTRACT_TOOL = os.path.join(sfxe2e.WIN32, 'extract_tool.exe')
WORK = work_dir()
TREE = os.path.join(WORK, 'tree')

# An even number of seconds: a DOS time holds it exactly, so unzip (which prefers the exact
# Unix time of the extra field) and the stub (DOS time only) must agree to the second.
BASE_TIME = 1559624768  # 2019-06-04 05:06:08 UTC


def text(size, seed):
    lines, length, i = [], 0, seed
    while length < size:
        lines.append(b'%08d the quick brown fox %d jumps over %x lazy dogs\n' % (i, i * 31, i * 7))
        length += len(lines[-1])
        i += 1
    return b''.join(lines)[:size]


def make_tree():
    """Empty files and folders, nested folders, names with spaces, a file of several MiB."""
    noise = random.Random(1)
    files = {
        'readme.txt': text(20000, 1),
        'empty.txt': b'',
        'nested/deeper/deepest/leaf.txt': text(1234, 2),
        'nested/deeper/sibling.txt': text(99, 3),
        'with space/file with spaces.txt': text(5000, 4),
        'binary.dat': bytes(range(256)) * 300,
        'big/several-mib.bin': text(4 << 20, 5) + noise.randbytes(1 << 20),
        'big/empty too.bin': b'',
    }
    folders = ['empty folder', 'nested/deeper/another empty', 'nested/empty with space']
    os.makedirs(TREE)
    for i, (name, data) in enumerate(sorted(files.items())):
        path = os.path.join(TREE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        stamp = BASE_TIME + 2 * 3671 * i
        os.utime(path, (stamp, stamp))
    for name in folders:
        os.makedirs(os.path.join(TREE, name), exist_ok=True)


def top_level():
    return sorted(os.listdir(TREE))


def info_zip(name, *options):
    path = os.path.join(WORK, name)
    subprocess.run(['zip', '-q', '-r', *options, path, *top_level()], cwd=TREE, check=True)
    return path


def info_zip_piped(name):
    """zip writing to a pipe: it cannot seek back, so every entry has a data descriptor and its
    local header holds zeros for the CRC and the compressed size."""
    path = os.path.join(WORK, name)
    with open(path, 'wb') as out:
        zipper = subprocess.Popen(['zip', '-q', '-r', '-', *top_level()], cwd=TREE, stdout=subprocess.PIPE)
        shutil.copyfileobj(zipper.stdout, out)
        assert zipper.wait() == 0
    return path


def info_zip_stdin(name):
    """zip reading its one entry ("-") from a pipe; -fz- keeps it from writing ZIP64 records
    for data of unknown length, which mksfx refuses."""
    path = os.path.join(WORK, name)
    with open(os.path.join(TREE, 'readme.txt'), 'rb') as data:
        subprocess.run(['zip', '-q', '-fz-', path, '-'], stdin=data, check=True)
    return path


def seven_zip(name, *options):
    path = os.path.join(WORK, name)
    subprocess.run(['7z', 'a', '-tzip', *options, path, *top_level()], cwd=TREE, check=True,
                   stdout=subprocess.DEVNULL)
    return path


def python_zip(name, method):
    """Python's zipfile with folder entries (also for the empty folders) and empty files."""
    path = os.path.join(WORK, name)
    with zipfile.ZipFile(path, 'w', method) as archive:
        for folder, subfolders, files in os.walk(TREE):
            subfolders.sort()
            for entry in sorted(subfolders) + sorted(files):
                full = os.path.join(folder, entry)
                archive.write(full, os.path.relpath(full, TREE))
    return path


CASES = {
    'zip-0': lambda: info_zip('zip0.zip', '-0'),
    'zip-1': lambda: info_zip('zip1.zip', '-1'),
    'zip-6': lambda: info_zip('zip6.zip', '-6'),
    'zip-9': lambda: info_zip('zip9.zip', '-9'),
    'zip-e': lambda: info_zip('zipe.zip', '-P', PASSWORD),
    'zip-piped': lambda: info_zip_piped('zippiped.zip'),
    'zip-stdin': lambda: info_zip_stdin('zipstdin.zip'),
    '7z-deflate': lambda: seven_zip('7zdeflate.zip'),
    '7z-store': lambda: seven_zip('7zstore.zip', '-mx0'),
    '7z-zipcrypto': lambda: seven_zip('7zcrypto.zip', '-mem=ZipCrypto', '-p' + PASSWORD),
    'python-stored': lambda: python_zip('pystored.zip', zipfile.ZIP_STORED),
    'python-deflated': lambda: python_zip('pydeflated.zip', zipfile.ZIP_DEFLATED),
}
ENCRYPTED = {'zip-e', '7z-zipcrypto'}


def differences(expected, actual):
    faults = []
    for name in sorted(set(expected) | set(actual)):
        if name not in actual:
            faults.append('missing: ' + name)
        elif name not in expected:
            faults.append('extra: ' + name)
        elif expected[name] != actual[name]:
            if expected[name] is None or actual[name] is None:
                faults.append('file and folder: ' + name)
            elif expected[name][0] != actual[name][0]:
                faults.append('content differs: ' + name)
            else:
                faults.append('time %d, unzip %d: %s' % (actual[name][1], expected[name][1], name))
    return faults


def walker_view(archive):
    """What the record walker meets in an archive: flags, local CRC and sizes of each entry."""
    lines = []
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            with open(archive, 'rb') as f:
                f.seek(info.header_offset + 6)
                head = f.read(24)
            flags, _, _, _, crc, compressed, uncompressed = struct.unpack('<HHHHIII', head[:20])
            lines.append('%s: flags %#x, local crc %08x, local sizes %d/%d' % (
                info.filename, flags, crc, compressed, uncompressed))
    return lines


def run_case(name):
    archive = CASES[name]()
    exe = make_sfx(archive, os.path.join(WORK, name + '.exe'), '--stub', sfxe2e.STUB)
    faults = []
    for checker in (['unzip', '-tqq', '-P', PASSWORD], ['7z', 't', '-p' + PASSWORD]):
        if subprocess.run(checker + [exe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode:
            faults.append('%s fails on the self-extractor' % checker[0])

    reference = os.path.join(WORK, name + '.unzip')
    unzip = ['unzip', '-qq', '-o'] + (['-P', PASSWORD] if name in ENCRYPTED else [])
    subprocess.run(unzip + [archive, '-d', reference], check=True)

    out = os.path.join(WORK, name + '.out')
    started = time.monotonic()
    if name in ENCRYPTED:
        done = subprocess.run([sfxe2e.WINE_RUN, EXTRACT_TOOL, winpath(exe), winpath(out), PASSWORD],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240)
        if done.returncode != 0:
            faults.append('extract_tool: %d %s' % (done.returncode, done.stdout.decode(errors='replace').strip()))
    else:
        # The main dialog shows for the length of the run and closes by itself.
        run = run_sfx(exe, args=['-auto', winpath(out)], timeout=180, leave=['To unzip all files in'])
        if run.exit_code != 0 or [box for box in run.boxes if box['expected'] is False]:
            faults.append('self-extractor: %r' % run)
    seconds = time.monotonic() - started

    faults += differences(sfxe2e.snapshot(reference, with_times=True), sfxe2e.snapshot(out, with_times=True))
    print('%-16s %s (%.1f s)' % (name, 'ok' if not faults else 'FAILED', seconds))
    if name in ('zip-piped', 'zip-e'):
        for line in walker_view(archive)[:3]:
            print('    archive as made:       ' + line)
        for line in walker_view(exe)[:3]:
            print('    in the self-extractor: ' + line)
    for fault in faults:
        print('    ' + fault)
    shutil.rmtree(out, ignore_errors=True)
    shutil.rmtree(reference, ignore_errors=True)
    return not faults


def main(names):
    make_tree()
    unknown = [n for n in names if n not in CASES]
    if unknown:
        print('unknown case(s): %s; cases: %s' % (' '.join(unknown), ' '.join(CASES)))
        return 2
    results = [run_case(name) for name in (names or CASES)]
    return 0 if all(results) else 1


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
