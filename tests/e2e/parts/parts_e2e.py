#!/usr/bin/env python3
"""A self-extractor in three parts in one folder (mksfx --parts=64k: setup.exe, setup.z02,
setup.z03), run under Wine with -auto and boxbot answering its boxes:

- all parts there: every file unzipped byte for byte, no box, exit code 0;
- setup.z03 missing: one box naming Z:\\...\\setup.z03, Cancel, exit code 1;
- setup.z03 of another build of the same name (another caption), or the second part copied to setup.z03:
  refused with a box naming the part, exit code 2.
In both, the files finished before stay whole and the one that runs into the third part is not left
behind, not even in part.

    parts_e2e.py [CASE...]      (all cases when none is named)"""
import os
import random
import shutil
import subprocess
import sys

import sfxe2e
from sfxe2e import run_sfx, snapshot, winpath, work_dir

WORK = work_dir()
PART_SIZE = 64 * 1024


def payload():
    """Incompressible files of about 120 KiB in all, so that 64 KiB parts make three of them."""
    rng = random.Random(20)
    return {
        'first.bin': bytes(rng.getrandbits(8) for _ in range(20000)),
        'docs/middle.bin': bytes(rng.getrandbits(8) for _ in range(50000)),
        'docs/last.bin': bytes(rng.getrandbits(8) for _ in range(50000)),
    }


FILES = payload()


def build(folder, *options):
    """setup.exe and its parts in folder, made from a tree of FILES; returns setup.exe's path."""
    tree = os.path.join(folder, 'tree')
    for name, data in FILES.items():
        os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
        with open(os.path.join(tree, name), 'wb') as f:
            f.write(data)
    exe = os.path.join(folder, 'setup.exe')
    subprocess.run([sfxe2e.MKSFX, '--stub', sfxe2e.STUB, os.path.join(tree, '.'), '-o', exe,
                    '--parts', str(PART_SIZE), *options], check=True)
    return exe


def a_set(name, *options):
    folder = os.path.join(WORK, name)
    os.makedirs(folder)
    exe = build(folder, *options)
    parts = sorted(n for n in os.listdir(folder) if n.startswith('setup.'))
    assert parts == ['setup.exe', 'setup.z02', 'setup.z03'], parts
    for part in parts:
        assert os.path.getsize(os.path.join(folder, part)) <= PART_SIZE, part
    return exe


MAIN_DIALOG = 'To unzip all files in'


def questions(run):
    """The texts of the boxes the run showed besides the main dialog."""
    return [text for text in run.texts() if not text.startswith(MAIN_DIALOG)]


def unzip(exe, name, boxes=()):
    out = os.path.join(WORK, name + '-out')
    # The main dialog shows the run in auto mode and closes by itself.
    return out, run_sfx(exe, boxes=boxes, args=['-auto', winpath(out)], timeout=30, leave=[MAIN_DIALOG])


def no_partial_files(out):
    """Every file left is whole; returns their names."""
    found = snapshot(out) if os.path.isdir(out) else {}
    for name, data in found.items():
        if data is not None:
            assert FILES.get(name) == data, 'partial or wrong file left: ' + name
    return {name for name, data in found.items() if data is not None}


def whole_set_unzips_without_a_question():
    exe = a_set('whole')
    out, run = unzip(exe, 'whole')
    assert questions(run) == [] and run.exit_code == 0, run
    files = {name: data for name, data in snapshot(out).items() if data is not None}
    assert files == FILES, sorted(files)


def missing_part_is_asked_for_by_name_and_cancel_ends_with_1():
    exe = a_set('missing')
    os.remove(os.path.join(WORK, 'missing', 'setup.z03'))
    out, run = unzip(exe, 'missing', boxes=['cancel~the next part of this self-extractor'])
    assert run.exit_code == 1, run
    texts = questions(run)
    assert len(texts) == 1 and texts[0].startswith('Cannot find ' + winpath(os.path.join(WORK, 'missing', 'setup.z03'))), texts
    left = no_partial_files(out)
    assert left < set(FILES), left   # what lies in the third part never arrived


def wrong_parts_are_refused_with_2():
    """setup.z03 from another build of the same name, and this build's own second part under the name
    setup.z03: each refused with a box naming the file, exit code 2."""
    a_set('other', '--caption', 'Another build')
    for name, source in (('another-build', os.path.join(WORK, 'other', 'setup.z03')),
                         ('wrong-number', 'setup.z02')):
        exe = a_set(name)
        shutil.copy(os.path.join(WORK, name, source), os.path.join(WORK, name, 'setup.z03'))
        out, run = unzip(exe, name, boxes=['ok~is not part number 3 of this self-extractor'])
        assert run.exit_code == 2, (name, run)
        texts = questions(run)
        part = winpath(os.path.join(WORK, name, 'setup.z03'))
        assert len(texts) == 1 and texts[0].startswith(part + ' is not part number 3'), (name, texts)
        left = no_partial_files(out)
        assert left < set(FILES), (name, left)   # nothing of the third part was unzipped


CASES = [whole_set_unzips_without_a_question, missing_part_is_asked_for_by_name_and_cancel_ends_with_1,
         wrong_parts_are_refused_with_2]

if __name__ == '__main__':
    sys.exit(sfxe2e.run_cases(CASES, sys.argv[1:]))
