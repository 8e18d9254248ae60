"""Whole self-extractors spread over several disks, run under Wine from drive A: as a person
runs them: disk 1 in the drive, `A:\\setup.EXE -auto FOLDER`, and each "Please insert disk N in
drive A:." answered by putting disk N into the drive and pressing OK (diskbot.exe).

The sets come from tests/win32/spanning/make_sets.py (mksfx --span, with and without
--span-exe); the extracted tree must equal what `unzip` makes of the unsplit archive, names,
bytes and modification times."""
import filecmp
import os
import shutil
import subprocess
import sys

import sfxe2e

DISKBOT = os.path.join(sfxe2e.WIN32, 'diskbot.exe')
MAKE_SETS = os.path.join(sfxe2e.ROOT, 'tests', 'win32', 'spanning', 'make_sets.py')
SELF = 'A:\\setup.EXE'


def insert_text(disk):
    return 'Please insert disk %d in drive A:.' % disk


def bad_label_text(disk):
    return ('The disk in the drive appears to be\\nmissing or has an incorrect label.\\n'
            'Insert disk number %d.' % disk)


def disks(work, name, copy):
    """Copies the disks of set `name` into work/copy/diskN, each with its .windows-label; returns
    [None, disk1, disk2, ...]."""
    source = os.path.join(work, 'fixtures', 'sets', name)
    folders = [None]
    n = 1
    while os.path.isdir(os.path.join(source, 'disk%d' % n)):
        folder = os.path.join(work, copy, 'disk%d' % n)
        shutil.copytree(os.path.join(source, 'disk%d' % n), folder)
        shutil.copy(os.path.join(folder, 'label'), os.path.join(folder, '.windows-label'))
        folders.append(folder)
        n += 1
    return folders


def relabelled(folder, label, extra_files=()):
    """A copy of a disk folder under another label, with further files copied into it."""
    copy = folder + '-' + label.replace(' ', '_').replace('#', '')
    shutil.copytree(folder, copy)
    with open(os.path.join(copy, '.windows-label'), 'w') as f:
        f.write(label)
    for path in extra_files:
        shutil.copy(path, copy)
    return copy


def run(first_disk, steps, destination):
    """Runs the self-extractor in auto mode with first_disk in the drive; steps are
    (button, text, folder to insert or None). Returns (diskbot status, output lines)."""
    command = [sfxe2e.WINE_RUN, DISKBOT, '--timeout', '90', '--insert', first_disk]
    for button, text, folder in steps:
        command += ['--box', '%s=%s%s' % (button, text, '@' + folder if folder else '')]
    command += ['--', SELF, '-auto', sfxe2e.winpath(destination)]
    # Output to a file, not a pipe: Wine's service processes started along with the first program
    # of a session inherit its output and would keep a pipe open long after diskbot has ended.
    log = destination + '.log'
    with open(log, 'wb') as output:
        status = subprocess.run(command, stdout=output, stderr=subprocess.STDOUT, timeout=150).returncode
    with open(log, encoding='utf-8', errors='replace') as output:
        return status, output.read()


def tree_differences(expected, actual):
    """Names, bytes and modification times that differ between two trees."""
    faults = []
    if not os.path.isdir(actual):
        return ['no output folder %s' % actual]
    compare = filecmp.dircmp(expected, actual)
    stack = [('', compare)]
    while stack:
        prefix, c = stack.pop()
        faults += ['only in unzip\'s tree: ' + prefix + n for n in c.left_only]
        faults += ['only in the extracted tree: ' + prefix + n for n in c.right_only]
        for name in c.common_files:
            a, b = os.path.join(c.left, name), os.path.join(c.right, name)
            if not filecmp.cmp(a, b, shallow=False):
                faults.append('different bytes: ' + prefix + name)
            if int(os.stat(a).st_mtime) != int(os.stat(b).st_mtime):
                faults.append('different time: ' + prefix + name)
        stack += [(prefix + n + '/', sub) for n, sub in c.subdirs.items()]
    return faults


def main():
    work = sfxe2e.work_dir()
    subprocess.run([sys.executable, MAKE_SETS, sfxe2e.MKSFX, sfxe2e.STUB, os.path.join(work, 'fixtures')],
                   check=True)
    reference = os.path.join(work, 'fixtures', 'reference', 'plain')
    failures = []

    def check(what, condition, detail=''):
        print(('ok   ' if condition else 'FAIL ') + what)
        if not condition:
            failures.append(what + (': ' + detail if detail else ''))

    # Whole sets, .EXE and .ZIP disks: every disk asked for once, in order.
    for name in ('exe', 'zip'):
        d = disks(work, name, name)
        out = os.path.join(work, name + '-out')
        status, lines = run(d[1], [('ok', insert_text(n), d[n]) for n in range(2, len(d))], out)
        check('%s set: every disk asked for in order, program ended' % name, status == 0, lines)
        differences = tree_differences(reference, out)
        check('%s set: tree equal to unzip\'s' % name, not differences, '\n'.join(differences))

    d = disks(work, 'zip', 'zip-startup')
    # Started from a disk that is not disk 1 (a copy of the self-extractor beside disk 2's file):
    # start-up asks for disk 1 before it reads its configuration; Cancel ends the program.
    disk2_with_program = relabelled(d[2], 'PKBACK# 002', [os.path.join(d[1], 'setup.EXE')])
    out = os.path.join(work, 'startup-cancel-out')
    status, lines = run(disk2_with_program, [('cancel', insert_text(1), None)], out)
    check('start-up asks for disk 1; Cancel ends the program (exit 1, cancelled)', status == 0 and 'exit 1' in lines, lines)
    check('start-up Cancel: nothing extracted', not os.path.exists(out))

    # Disk 1 with a label that is not a set's: message 4 at start-up; Abort ends the program.
    bad_disk1 = relabelled(d[1], 'BACKUP 001')
    out = os.path.join(work, 'startup-abort-out')
    status, lines = run(bad_disk1, [('abort', bad_label_text(1), None)], out)
    check('start-up with a bad label: message 4; Abort ends the program', status == 0, lines)
    check('start-up Abort: nothing extracted', not os.path.exists(out))

    # The same, but the right disk is put in and Retry pressed: the run goes on to its end.
    out = os.path.join(work, 'startup-retry-out')
    steps = [('retry', bad_label_text(1), d[1])] + [('ok', insert_text(n), d[n]) for n in range(2, len(d))]
    status, lines = run(bad_disk1, steps, out)
    check('start-up with a bad label: Retry with disk 1 goes on', status == 0, lines)
    differences = tree_differences(reference, out)
    check('start-up Retry: tree equal to unzip\'s', not differences, '\n'.join(differences))

    # Cancel at a disk request in the middle of the run: the run ends (Unzip Aborted), and in
    # auto mode so does the program; what was extracted from the first disks stays.
    out = os.path.join(work, 'run-cancel-out')
    status, lines = run(d[1], [('ok', insert_text(2), d[2]), ('cancel', insert_text(3), None)], out)
    check('Cancel at disk 3 ends the run and the program', status == 0, lines)
    check('Cancel at disk 3: the first entry stays', os.path.isfile(os.path.join(out, 'big.txt')))
    check('Cancel at disk 3: the last entry was not reached', not os.path.exists(os.path.join(out, 'last.bin')))

    if failures:
        print('\n'.join(['', 'failures:'] + failures))
        sys.exit(1)


main()
