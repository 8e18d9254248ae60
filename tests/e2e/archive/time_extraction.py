#!/usr/bin/env python3
"""Times one extraction of a large archive (the extraction benchmark's payload: about 290 MB of
this machine's documentation, headers and libraries, about 105 MB once zip -6 has deflated it) by
the self-extractor under Wine, next to unzip on the same archive. A measurement for notes, not a
test: every figure is one run; `make bench` gives medians of several and more contenders.

    time_extraction.py [WORK_DIR]

The archive and the trees are left in WORK_DIR (default build/e2e-timing) for a second look."""
import os
import shutil
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..'))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'bench'))
import payload_trees  # noqa: E402
import sfxe2e  # noqa: E402
from sfxe2e import make_sfx, run_sfx, winpath  # noqa: E402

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
        _, total = payload_trees.build_payload(tree, payload_trees.PAYLOAD_BYTES)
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
