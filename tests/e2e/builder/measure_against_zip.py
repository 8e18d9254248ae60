#!/usr/bin/env python3
"""Size and time of mksfx packing a real tree against zip -9 -r -q of the same tree: a benchmark
to run by hand, not a test (it takes minutes and its figures depend on the machine).

    measure_against_zip.py [TREE] [--runs N]

TREE defaults to a copy of /usr/include with symbolic links followed (zip follows them too) and,
of names that differ only in case, all but one removed (mksfx refuses those: they would overwrite
each other on Windows). The runs alternate between the two tools; the median wall-clock time of
each is reported, with both sizes: the whole self-extractor, and its archive alone (from
archiveOffset on), against zip's archive."""
import argparse
import os
import shutil
import statistics
import struct
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, '..', '..', '..'))
MKSFX = os.path.join(ROOT, 'build', 'native', 'mksfx')
STUB = os.path.join(ROOT, 'build', 'win32', 'sfxstub.exe')


def copy_of_usr_include(work):
    tree = os.path.join(work, 'include')
    subprocess.run(['cp', '-rL', '/usr/include', tree], check=True, stderr=subprocess.DEVNULL)
    seen, removed = set(), 0
    for folder, folders, names in os.walk(tree):
        folders.sort()
        for name in sorted(names):
            key = os.path.join(folder, name).lower()
            if key in seen:
                os.remove(os.path.join(folder, name))
                removed += 1
            seen.add(key)
    print('tree: copy of /usr/include, %d name(s) that differ only in case removed' % removed)
    return tree


def timed(command, cwd):
    start = time.monotonic()
    subprocess.run(command, cwd=cwd, check=True)
    return time.monotonic() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('tree', nargs='?')
    parser.add_argument('--runs', type=int, default=5)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix='mksfx-measure-')
    try:
        tree = os.path.abspath(args.tree) if args.tree else copy_of_usr_include(work)
        files = sum(len(names) for _, _, names in os.walk(tree))
        size = sum(os.path.getsize(os.path.join(f, n)) for f, _, names in os.walk(tree) for n in names)
        print('tree: %d files, %d bytes' % (files, size))
        parent, name = os.path.split(tree)
        zip_out, exe_out = os.path.join(work, 'tree.zip'), os.path.join(work, 'tree.exe')
        zip_times, mksfx_times = [], []
        for _ in range(args.runs):
            for path in (zip_out, exe_out):
                if os.path.exists(path):
                    os.remove(path)
            zip_times.append(timed(['zip', '-9', '-r', '-q', zip_out, name], parent))
            mksfx_times.append(timed([MKSFX, name, '-o', exe_out, '--stub', STUB, '--quiet'], parent))
        data = open(exe_out, 'rb').read()
        record = data.find(b'QKT\x01sfx\x02')
        archive_offset = struct.unpack_from('<I', data, record + 12)[0]
        zip_size, exe_size = os.path.getsize(zip_out), len(data)
        subprocess.run(['unzip', '-tq', exe_out], check=True, stdout=subprocess.DEVNULL)
        print('zip -9 -r -q:  %10d bytes   median %.2f s   runs %s' % (zip_size, statistics.median(zip_times),
                                                                    ' '.join('%.2f' % t for t in zip_times)))
        print('mksfx:         %10d bytes   median %.2f s   runs %s' % (exe_size, statistics.median(mksfx_times),
                                                                    ' '.join('%.2f' % t for t in mksfx_times)))
        print('  its archive: %10d bytes (from archiveOffset %d)' % (exe_size - archive_offset, archive_offset))
        print('size ratio (archive / zip): %.4f   (whole file / zip): %.4f' % ((exe_size - archive_offset) / zip_size,
                                                                            exe_size / zip_size))
        print('time ratio (median mksfx / median zip): %.3f' % (statistics.median(mksfx_times) / statistics.median(zip_times)))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
