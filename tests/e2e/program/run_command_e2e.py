#!/usr/bin/env python3
"""Self-extractors that start a program after their run (mksfx --run, --wait, --temp), under
Wine. The program is run_probe.exe of the win32 tree, packed into each archive: it writes its
working folder and arguments to a log outside, can leave a child that ends after it, and ends
with a chosen exit code.

    run_command_e2e.py [CASE...]      (all cases when none is named)"""
import glob
import os
import shutil
import subprocess
import sys
import threading
import time

import sfxe2e
from sfxe2e import make_sfx, make_zip, run_sfx, winpath, work_dir

WORK = work_dir()
PROBE = open(os.path.join(sfxe2e.WIN32, 'run_probe.exe'), 'rb').read()
PREFIX = os.environ.get('SFX_WINEPREFIX', os.path.join(sfxe2e.ROOT, 'build', 'wineprefix'))
MAIN_DIALOG = 'To unzip all files in'
UNZIP_IN_DIALOG = '1~' + MAIN_DIALOG   # the Unzip button (id 1) of the main dialog
CANCELLED, FAILED = 1, 2

ARCHIVE = make_zip(os.path.join(WORK, 'app.zip'), {
    'app dir/run probe.exe': PROBE,
    'app dir/readme.txt': b'Read me.\r\n' * 20,
    'notes.exe': b'This is text, not a program.\r\n',
    'app dir/\u65e5\u672c\u8a9e \u0436.txt': b'a name outside the ANSI code page\r\n',
})


def sfx(name, command, *options):
    return make_sfx(ARCHIVE, os.path.join(WORK, name), '--stub', sfxe2e.STUB, '--run', command, *options)


def probe_command(log, exit_code, *more):
    return '"app dir/run probe.exe" %s %d %s' % (winpath(log), exit_code, ' '.join(more))


def read_log(log):
    if not os.path.exists(log):
        return []
    return open(log, encoding='latin-1').read().splitlines()


def wait_for_line(log, line, seconds=10):
    end = time.time() + seconds
    while time.time() < end:
        if line in read_log(log):
            return True
        time.sleep(0.05)
    return False


def answered(run):
    """The boxes of a run that were answered (a main dialog left to close itself is not)."""
    return [box for box in run.boxes if box['pressed']]


def unix_path(windows_path):
    """The Unix path of a C: path of the prefix (the temporary folder lies there)."""
    assert windows_path[:3].upper() == 'C:\\', windows_path
    return os.path.join(PREFIX, 'drive_c', *windows_path[3:].split('\\'))


def cwd_of(lines):
    return [line[4:] for line in lines if line.startswith('cwd=')]


def temp_folders():
    """The --temp folders that exist now below the prefix's users' temporary folders."""
    return set(glob.glob(os.path.join(PREFIX, 'drive_c', 'users', '*', '**', 'BSX*.tmp'), recursive=True))


def fresh(name):
    path = os.path.join(WORK, name)
    shutil.rmtree(path, ignore_errors=True)
    if os.path.exists(path):
        os.remove(path)
    return path


# ---- cases ----

def wait_passes_exit_code_arguments_and_folder():
    """-auto with --wait: the program starts by its full path inside the destination folder, with
    that folder as its working folder and its arguments (spaces inside quotes) intact; the
    self-extractor ends with the program's exit code. Without --wait it ends with 0 at once."""
    log = fresh('wait.log')
    folder = fresh('wait out')
    exe = sfx('wait.exe', probe_command(log, 7, '"two words"', 'plain', '"a\\b c"'), '--wait')
    run = run_sfx(exe, [], args=['-auto', winpath(folder)], leave=[MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == 7 and answered(run) == [], run
    lines = read_log(log)
    assert cwd_of(lines) == [winpath(folder)], lines
    assert 'exe=' + winpath(os.path.join(folder, 'app dir', 'run probe.exe')) in lines, lines
    assert [l for l in lines if l.startswith('arg')] == [
        'argc=5', 'arg=' + winpath(log), 'arg=7', 'arg=two words', 'arg=plain', 'arg=a\\b c'], lines
    assert open(os.path.join(folder, 'app dir', 'readme.txt'), 'rb').read() == b'Read me.\r\n' * 20

    log = fresh('nowait.log')
    exe = sfx('nowait.exe', probe_command(log, 5))
    run = run_sfx(exe, [], args=['-auto', winpath(fresh('nowait out'))], leave=[MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == 0, run
    assert wait_for_line(log, 'parent ends'), read_log(log)


def silent_runs_the_program_as_auto_does():
    """-silent: the same sequence as -auto (unzip, start, wait, the program's exit code) with no
    window at any point; a program that cannot start is one line on standard error, exit code 2."""
    log = fresh('silent.log')
    folder = fresh('silent out')
    exe = sfx('silent.exe', probe_command(log, 9, '"two words"'), '--wait')
    run = run_sfx(exe, [], args=['-silent', winpath(folder)])
    assert run.status == 0 and run.exit_code == 9 and run.boxes == [], run
    lines = read_log(log)
    assert cwd_of(lines) == [winpath(folder)] and 'arg=two words' in lines, lines

    err = fresh('silent-notes.err')
    exe = sfx('silent-notes.exe', 'notes.exe', '--wait')
    run = run_sfx(exe, [], args=['-silent', winpath(fresh('silent notes out'))], stderr_file=err)
    assert run.status == 0 and run.exit_code == FAILED and run.boxes == [], run
    said = open(err, encoding='latin-1').read()
    assert 'notes.exe' in said and said.count('\n') == 1, said


def wait_covers_a_child_that_outlives_the_program():
    """The program starts a child and ends; the self-extractor ends only after the child."""
    log = fresh('child.log')
    exe = sfx('child.exe', probe_command(log, 4, '--child', '1500'), '--wait')
    run = run_sfx(exe, [], args=['-auto', winpath(fresh('child out'))], leave=[MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == 4, run
    lines = read_log(log)
    assert lines[-2:] == ['parent ends', 'late child ends while its starter runs'], lines


def temp_folder_is_removed_and_nothing_outside():
    """--temp: unzips into a new folder below the user's temporary folder, waits for the program
    and its late child (which writes into that folder after its parent has ended), then removes
    the folder, a file whose name the ANSI code page cannot spell included; a file the program
    wrote elsewhere stays."""
    log = fresh('temp.log')
    outside_file = fresh('written outside.txt')
    before = temp_folders()
    exe = sfx('temp.exe', probe_command(log, 3, '--outside', '"%s"' % winpath(outside_file), '--child', '1000'),
              '--temp')
    run = run_sfx(exe, [], args=['-auto'], leave=[MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == 3, run
    lines = read_log(log)
    assert lines[-1] == 'late child ends while its starter runs', lines
    temp = cwd_of(lines)[0]
    assert '\\TEMP\\BSX' in temp.upper() and temp.upper().endswith('.TMP'), temp
    assert not os.path.lexists(unix_path(temp)), 'the temporary folder is still there'
    assert temp_folders() == before
    assert open(outside_file).read() == 'written by the program\n'


def a_link_inside_the_temp_folder_is_not_followed():
    """A folder link inside the temporary folder that leads outside (planted while the program's
    child still runs) is never entered: the folder it points to keeps its files. Everything else
    in the temporary folder goes. Wine cannot remove such a link while its target holds files
    (its RemoveDirectoryA takes the link for the full target folder), so there the link and the
    folder holding it stay; on Windows RemoveDirectoryA removes the link itself."""
    log = fresh('link.log')
    kept = fresh('kept')
    os.makedirs(os.path.join(kept, 'sub'))
    open(os.path.join(kept, 'sub', 'keep.txt'), 'w').write('keep me\n')
    open(os.path.join(kept, 'top.txt'), 'w').write('me too\n')
    exe = sfx('link.exe', probe_command(log, 0, '--child', '1500'), '--temp')
    linked = []

    def plant_link():
        if wait_for_line(log, 'parent ends', 20):
            folder = unix_path(cwd_of(read_log(log))[0])
            os.symlink(kept, os.path.join(folder, 'link to kept'))
            linked.append(folder)

    planter = threading.Thread(target=plant_link)
    planter.start()
    run = run_sfx(exe, [], args=['-auto'], leave=[MAIN_DIALOG])
    planter.join()
    assert run.status == 0 and run.exit_code == 0, run
    assert linked, 'the link was not planted'
    assert read_log(log)[-1] == 'late child ends while its starter runs', read_log(log)
    assert open(os.path.join(kept, 'sub', 'keep.txt')).read() == 'keep me\n'
    assert open(os.path.join(kept, 'top.txt')).read() == 'me too\n'
    folder = linked[0]
    if os.path.lexists(folder):
        assert os.listdir(folder) == ['link to kept'], os.listdir(folder)
        os.remove(os.path.join(folder, 'link to kept'))
        os.rmdir(folder)


def nothing_starts_after_a_failed_or_cancelled_run():
    """A damaged entry (its CRC fails) and Cancel at an overwrite question start nothing; the
    exit code is the run's (2, 1). Under --temp the folder goes all the same."""
    log = fresh('never.log')
    damaged = os.path.join(WORK, 'damaged.zip')
    damaged_archive = make_zip(damaged, {
        'app dir/run probe.exe': PROBE,
        'z.txt': b'the last entry, damaged in its data' * 10,
    })
    data = bytearray(open(damaged_archive, 'rb').read())
    # Flip a byte of the last entry's data (the local header's name, no extra field, then data).
    name_at = data.rfind(b'z.txt', 0, data.find(b'PK\x01\x02'))
    data[name_at + 5 + 3] ^= 0x01
    open(damaged_archive, 'wb').write(data)
    before = temp_folders()
    for options in ([], ['--temp']):
        exe = make_sfx(damaged_archive, os.path.join(WORK, 'damaged.exe'), '--stub', sfxe2e.STUB,
                       '--run', probe_command(log, 0), *options)
        args = ['-auto'] + ([] if options else [winpath(fresh('damaged out'))])
        run = run_sfx(exe, ['ok'], args=args, leave=[MAIN_DIALOG])
        assert run.status == 0 and run.exit_code == FAILED, run
        assert read_log(log) == [], read_log(log)
    assert temp_folders() == before

    folder = fresh('cancel out')
    exe = sfx('cancel.exe', probe_command(log, 0), '--wait')
    first = run_sfx(exe, [], args=['-auto', winpath(folder)], leave=[MAIN_DIALOG])
    assert first.exit_code == 0 and len(cwd_of(read_log(log))) == 1, (first, read_log(log))
    run = run_sfx(exe, ['cancel~already exists'], args=['-auto', winpath(folder)], leave=[MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == CANCELLED, run
    assert len(cwd_of(read_log(log))) == 1, read_log(log)


def a_program_that_cannot_start_gets_a_box():
    """A PROGRAM that is no executable: a box names it with the system's reason, exit code 2, the
    unzipped files stay."""
    folder = fresh('bad out')
    exe = sfx('bad.exe', 'notes.exe', '--wait')
    run = run_sfx(exe, ['ok~Cannot start'], args=['-auto', winpath(folder)], leave=[MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == FAILED, run
    box, = answered(run)
    text = box['text']
    assert text.startswith('Cannot start ' + winpath(os.path.join(folder, 'notes.exe')) + '\n\n'), text
    reason = text.split('\n\n', 1)[1]
    assert reason.strip() and reason == reason.strip() and '%1' not in reason, text   # the system's own words
    assert box['icon'] != 'none', box
    assert os.path.exists(os.path.join(folder, 'notes.exe'))


def windows_98_starts_the_program_directly():
    """Where the system reports Windows 98 (no shell start, no job objects) the program starts
    through CreateProcessA, with the same folder, arguments and exit code; the wait then covers
    the program itself only, so its late child is still running when the self-extractor ends."""
    name = 'run98.exe'   # Wine reports the version to this one program name only
    subprocess.run([sfxe2e.WINE_RUN, 'reg', 'add', 'HKCU\\Software\\Wine\\AppDefaults\\' + name,
                    '/v', 'Version', '/d', 'win98', '/f'], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    log = fresh('run98.log')
    folder = fresh('run98 out')
    # Names Windows 98 can make (the shared archive holds one outside the ANSI code page).
    archive = make_zip(os.path.join(WORK, 'app98.zip'), {'app dir/run probe.exe': PROBE})
    exe = make_sfx(archive, os.path.join(WORK, name), '--stub', sfxe2e.STUB,
                   '--run', probe_command(log, 6, '"a b"', '--child', '1500'), '--wait')
    run = run_sfx(exe, [], args=['-auto', winpath(folder)], leave=[MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == 6, run
    lines = read_log(log)
    assert cwd_of(lines) == [winpath(folder)] and 'arg=a b' in lines, lines
    assert wait_for_line(log, 'late child ends after its starter', 15), read_log(log)


def the_dialog_does_the_same():
    """Through the dialog: Unzip runs, the dialog closes, the program starts and its exit code
    comes back; no box of ours about the unzipped files. Under --temp the folder field shows the
    temporary folder and the folder is removed after."""
    log = fresh('dialog.log')
    exe = sfx('dialog.exe', probe_command(log, 9, '"x y"'), '--temp')
    before = temp_folders()
    run = run_sfx(exe, [UNZIP_IN_DIALOG])
    assert run.status == 0 and run.exit_code == 9, run
    assert len(run.boxes) == 1, run   # the main dialog alone: no box about the unzipped files
    lines = read_log(log)
    assert lines[-2:] == ['arg=x y', 'parent ends'], lines
    assert '\\TEMP\\BSX' in cwd_of(lines)[0].upper(), lines
    assert temp_folders() == before

    # Closed without a run: nothing starts, the empty temporary folder goes too.
    run = run_sfx(exe, ['2~' + MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == 0, run
    assert len(cwd_of(read_log(log))) == 1
    assert temp_folders() == before


CASES = [wait_passes_exit_code_arguments_and_folder, silent_runs_the_program_as_auto_does,
         wait_covers_a_child_that_outlives_the_program,
         temp_folder_is_removed_and_nothing_outside, a_link_inside_the_temp_folder_is_not_followed,
         nothing_starts_after_a_failed_or_cancelled_run,
         a_program_that_cannot_start_gets_a_box, windows_98_starts_the_program_directly, the_dialog_does_the_same]


def main():
    return sfxe2e.run_cases(CASES, sys.argv[1:])


if __name__ == '__main__':
    sys.exit(main())
