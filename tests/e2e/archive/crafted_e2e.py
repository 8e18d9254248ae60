#!/usr/bin/env python3
"""The crafted cases of the extraction fuzz target (tests/fuzz/extraction/crafted/cases.txt) as
real self-extractors under Wine: each archive grafted behind a self-extractor that mksfx made from
a small sound archive (mksfx refuses or rebuilds most of them), run with -auto into an empty
folder, its boxes answered by boxbot. Each case must end as its table says (exit code 0, 1 or
2 and the error box's message), leave as many files of its own as the table's left=N says, and
lose nothing: every file left carries a name of the archive, older files are there as they were
or whole, and no temporary file stays.

What the real program cannot be given the way the stand-in is, is left out with the reason:
a drive that fills up (archive_small_drive shows that under Wine) and a stop at a given block
(archive_test's FailedReplacement shows it). An encrypted case runs through extract_tool.exe,
which gives RunExtraction the password as the password dialog does and answers every box with
its default button: it runs without older files (no overwrite question to answer).

    crafted_e2e.py [CASE...]      (all cases when none is named)"""
import os
import re
import struct
import subprocess
import sys

import sfxe2e
from sfxe2e import make_sfx, make_zip, read_field, run_sfx, winpath, work_dir, write_field

CRAFTED = os.path.join(sfxe2e.ROOT, 'tests', 'fuzz', 'extraction', 'crafted')
EXTRACT_TOOL = os.path.join(sfxe2e.WIN32, 'extract_tool.exe')
WORK = work_dir()
MAIN_DIALOG = 'To unzip all files in'


def catalogue():
    """{MSG_NAME: text up to its first '%'} from the message catalogue and its numbers."""
    numbers = {}
    with open(os.path.join(sfxe2e.ROOT, 'base', 'catalogue.h')) as header:
        for name, number in re.findall(r'(MSG_\w+) = (\d+)', header.read()):
            numbers[int(number)] = name
    texts = {}
    with open(os.path.join(sfxe2e.ROOT, 'resources', 'messages.txt')) as lines:
        for line in lines:
            found = re.match(r'(\d+)\s+"((?:[^"\\]|\\.)*)"', line)
            if found and int(found.group(1)) in numbers:
                text = found.group(2).encode().decode('unicode_escape')
                texts[numbers[int(found.group(1))]] = text.split('%')[0]
    return texts


MESSAGES = catalogue()


def local_names(data):
    """The names of the local headers in file order (a lenient walk: every signature counts)."""
    names = []
    at = data.find(b'PK\x03\x04')
    while at >= 0 and at + 30 <= len(data):
        length = struct.unpack_from('<H', data, at + 26)[0]
        names.append(data[at + 30:at + 30 + length].decode('latin-1'))
        at = data.find(b'PK\x03\x04', at + 4)
    return names


def base_exe(overwrite):
    """A self-extractor of a small sound archive; the crafted archives replace its archive."""
    name = 'base-overwrite.exe' if overwrite else 'base.exe'
    path = os.path.join(WORK, name)
    if not os.path.exists(path):
        archive = make_zip(os.path.join(WORK, 'base.zip'), {'base.txt': b'base'})
        make_sfx(archive, path, '--stub', sfxe2e.STUB, '--no-crc', *(['--overwrite'] if overwrite else []))
    return open(path, 'rb').read()


def graft(case, zip_data, offset, hole, overwrite):
    """CASE.exe: the base's stub and configuration, then the crafted archive (with the hole of
    zero bytes as a sparse stretch); no end-record check, offset as the table says."""
    data = bytearray(base_exe(overwrite))
    archive_offset = read_field(data, 'archiveOffset')
    head = data[:archive_offset]
    write_field(head, 'endRecordOffset', 0)
    write_field(head, 'totalUncompressed', 0)
    if offset != '-':
        write_field(head, 'archiveOffset', int(offset, 0))
    path = os.path.join(WORK, case + '.exe')
    with open(path, 'wb') as out:
        out.write(head)
        if hole == '-':
            out.write(zip_data)
        else:
            at, size = (int(part, 0) for part in hole.split('+'))
            out.write(zip_data[:at])
            out.seek(size, os.SEEK_CUR)
            out.write(zip_data[at:])
    return path


def run_case(row):
    case, password, answers, offset, hole, expected, known, what = row
    words = answers.split()
    letters = words[0] if words and words[0] != '-' else ''
    setup = words[1:]
    for word in setup:
        if word.startswith('full='):
            return 'SKIP', 'needs a drive that fills up (archive_small_drive shows it under Wine)'
        if word.startswith('stop='):
            return 'SKIP', 'a stop at a given block (archive_test FailedReplacement shows it with the stop hook)'
    if hole != '-' and int(hole.split('+')[1], 0) >= 0x80000000:
        # The table's offsets count from the archive's own first byte; a real file that far in
        # is the large-file test's job (a self-extractor of 3.9 GiB, archive_large_file).
        return 'SKIP', 'an archive 2 GiB or more into the file (archive_large_file shows it under Wine)'
    zip_data = open(os.path.join(CRAFTED, case + '.zip'), 'rb').read()
    exe = graft(case, zip_data, offset, hole, 'overwrite' in setup)
    out = os.path.join(WORK, case + '-out')
    old = {}
    if 'old' in setup and password == '-':
        os.makedirs(out)
        for name in local_names(zip_data):
            if name and not re.search(r'[/\\:]', name) and name not in old:
                old[name] = ('old %s\n' % name).encode()
                with open(os.path.join(out, name), 'wb') as f:
                    f.write(old[name])

    # The overwrite questions as the table answers them, Yes to the rest.
    names = [n.lower() for n in local_names(zip_data)]
    questions = 0 if 'overwrite' in setup else sum(
        1 for k, n in enumerate(names) if not n.endswith('/') and (n in names[:k] or n in old))
    steps = [{'Y': 'yes', 'N': 'no', 'C': 'cancel'}[c] + '~already exists' for c in letters]
    steps += ['yes~already exists'] * max(0, questions - len(letters))
    kind, _, rest = expected.partition(' ')
    message = rest.split()[0] if rest.split() and rest.split()[0].startswith('MSG_') else ''
    if kind == 'refused':
        steps.append('ok~' + MESSAGES[message] if message else 'ok')

    if password != '-':
        done = subprocess.run([sfxe2e.WINE_RUN, EXTRACT_TOOL, winpath(exe), winpath(out), password],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=180)
        lines = done.stdout.decode(errors='replace').splitlines()
        run = 'extract_tool: status %d, %r' % (done.returncode, lines)
        exit_code, errors = done.returncode, [line[5:] for line in lines if line.startswith('box: ')]
    else:
        run = run_sfx(exe, steps, args=['-auto', winpath(out)], timeout=300, leave=[MAIN_DIALOG])
        exit_code = run.exit_code
        errors = [b['text'] for b in run.boxes if MAIN_DIALOG not in b['text'] and 'already exists' not in b['text']]

    faults = []
    want_exit = {'extracted': 0, 'cancelled': 1, 'stopped': 1, 'refused': 2}[kind]
    if exit_code != want_exit:
        faults.append('exit %r, expected %d' % (exit_code, want_exit))
    if kind == 'refused':
        if not errors or (message and not errors[-1].startswith(MESSAGES[message])):
            faults.append('error boxes %r, expected %s' % (errors, message or 'one'))
    elif errors:
        faults.append('unexpected boxes %r' % errors)

    # Nothing lost: names of the archive only, older files as they were or replaced.
    left = sfxe2e.snapshot(out) if os.path.isdir(out) else {}
    archive_names = {n.replace('/', os.sep).rstrip(os.sep).lower() for n in local_names(zip_data)}
    own = 0
    for name, data in left.items():
        if data is None:
            continue
        if name.lower() not in archive_names:
            faults.append('left %s, which no entry names' % name)
        if old.get(name) != data:
            own += 1
    for name, data in old.items():
        if name not in left:
            faults.append('the older %s is gone' % name)
    left_wanted = re.search(r'left=(\d+)', expected)
    if left_wanted and own != int(left_wanted.group(1)):
        faults.append('left %d files of its own, expected %s' % (own, left_wanted.group(1)))
    if kind == 'extracted' and old == {} and len(set(names)) == int(rest.split()[0]) and own != int(rest.split()[0]):
        faults.append('%d files, expected %s' % (own, rest.split()[0]))
    if faults and known != '-':
        return 'KNOWN', '%s (%s)' % (known, '; '.join(faults))
    return ('FAIL', '; '.join(faults) + ' -- %r' % run) if faults else ('PASS', '')


def main():
    wanted = sys.argv[1:]
    rows = []
    with open(os.path.join(CRAFTED, 'cases.txt')) as table:
        for line in table:
            if line.strip() and not line.startswith('#'):
                rows.append(line.rstrip('\n').split('\t'))
    failed = 0
    for row in rows:
        if wanted and row[0] not in wanted:
            continue
        verdict, detail = run_case(row)
        print(verdict, row[0], detail)
        failed += verdict == 'FAIL'
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
