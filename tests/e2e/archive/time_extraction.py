#!/usr/bin/env python3
"""Times one extraction of a large archive (about 100 MiB of deflated data made by zip -6 from
this machine's headers, libraries and documentation) by the self-extractor under Wine, next to
unzip on the same archive. A measurement for notes, not a test: every figure is one run.

    time_extraction.py [WORK_DIR]

The archive and the trees are left in WORK_DIR (default build/e2e-timing) for a second look."""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import sfxe2e  # noqa: E402
from sfxe2e import make_sfx, run_sfx, winpath  # noqa: E402

SOURCES = ['/usr/include', '/usr/share/doc', '/usr/lib/x86_64-linux-gnu', '/usr/share/locale']
TARGET_ARCHIVE = 100 << 20


def build_tree(tree):
    """Copies regular files from SOURCES until the tree's zip would be about 100 MiB (the
    data deflates to about 40 % on average, so the tree is about 2.5 times that)."""
    budget = int(TARGET_ARCHIVE * 2.6)
    total = 0
    taken = set()   # Windows names are case-insensitive: index.html and Index.html collide
    for source in SOURCES:
        for folder, _, files in os.walk(source):
            for name in sorted(files):
                path = os.path.join(folder, name)
                if os.path.islink(path) or not os.path.isfile(path):
                    continue
                size = os.path.getsize(path)
                if size > 64 << 20:
                    continue
                target = os.path.join(tree, os.path.relpath(path, '/usr'))
                if target.lower() in taken:
                    continue
                taken.add(target.lower())
                os.makedirs(os.path.dirname(target), exist_ok=True)
                shutil.copyfile(path, target)
                total += size
                if total >= budget:
                    return total
    return total


def timed(command, **options):
    started = time.monotonic()
    subprocess.run(command, check=True, **options)
    return time.monotonic() - started


def main():
    work = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(sfxe2e.ROOT, 'build', 'e2e-timing'))
    tree, archive = os.path.join(work, 'tree'), os.path.join(work, 'large.zip')
    exe = os.path.join(work, 'large.exe')
    if not os.path.exists(archive):
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(tree)
        total = build_tree(tree)
        subprocess.run(['zip', '-q', '-r', '-6', archive, '.'], cwd=tree, check=True)
        print('tree: %.1f MiB' % (total / 2**20))
    make_sfx(archive, exe, '--stub', sfxe2e.STUB)
    print('archive: %.1f MiB, self-extractor: %.1f MiB' % (os.path.getsize(archive) / 2**20,
                                                          os.path.getsize(exe) / 2**20))

    for name in ('unzip', 'stub'):
        shutil.rmtree(os.path.join(work, name), ignore_errors=True)
    subprocess.run([sfxe2e.WINE_RUN, 'cmd', '/c', 'exit'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    unzip = timed(['unzip', '-qq', archive, '-d', os.path.join(work, 'unzip')])
    started = time.monotonic()
    run = run_sfx(exe, args=['-auto', winpath(os.path.join(work, 'stub'))], timeout=900,
                  leave=['To unzip all files in'])
    stub = time.monotonic() - started
    same = subprocess.run(['diff', '-rq', os.path.join(work, 'unzip'), os.path.join(work, 'stub')],
                          stdout=subprocess.DEVNULL).returncode == 0
    print('unzip: %.2f s; self-extractor -auto under Wine: %.2f s (exit %r, %d boxes); trees %s' % (
        unzip, stub, run.exit_code, len(run.boxes), 'identical' if same else 'DIFFER'))
    for box in run.boxes:
        print('box: %s' % box['text'])
    return 0 if same else 1


if __name__ == '__main__':
    sys.exit(main())
