#!/usr/bin/env python3
"""The self-extractor's dialog used the way a person uses it, under Wine: a scripted person
(uidriver.exe) reads the dialog, types, presses buttons and answers boxes of a self-extractor made
by mksfx, and the unzipped tree is compared with unzip's.

    ui_e2e.py [GROUP...]     groups: dialog auto password meter folders shell (default: all)
Screenshots of the main dialog, the meter mid-run, the password dialog and the far-eastern
dialog are left in the work folder.
"""
import os
import random
import shutil
import sys
import time

from uitest import (APP_TITLE, DRIVE_C, RECORDER, UNSUPPORTED_FOLDER, box_line, catalogue, check, check_equal,
                    drive, make_sfx, run_groups, same_tree, winpath, write_tree, zip_tree)

PASSWORD_TITLE = APP_TITLE + ' - Password'


def sample_files():
    return {
        'readme.txt': b'Read me first.\r\n' * 20,
        'docs/guide.txt': b''.join(b'line %d of the guide\n' % i for i in range(3000)),
        'docs/empty.txt': b'',
        'bin/tool.dat': bytes(range(256)) * 40,
        'logs/': b'',
    }


def sample_sfx(work, name='sample.exe', *options, files=None, zip_options=()):
    tree = os.path.join(work, 'tree')
    write_tree(tree, files or sample_files())
    archive = zip_tree(tree, os.path.join(work, 'sample.zip'), *zip_options)
    return archive, make_sfx(archive, os.path.join(work, name), *options)


def files_unzipped(count):
    return catalogue(21).replace('%d', str(count))


def group_dialog(work):
    """Reads the dialog, unzips twice through it, refuses an empty folder; Help, About, Browse."""
    archive, exe = sample_sfx(work, 'sample.exe', '--folder', 'C:\\configured folder')
    out = os.path.join(work, 'out')
    lines = drive([
        'launch ' + winpath(exe), 'main',
        'read 101', 'read 106', 'state 102', 'state 115', 'state 201',
        'set 106 ' + winpath(out), 'click 1', 'box 1', 'read 109', 'state 1',
        # Again, now overwriting without questions.
        'click 102', 'click 1', 'box 1', 'state 1',
        # An empty folder field is refused; the dialog stays, ready for typing.
        'set 106', 'click 1', 'box 1', 'state 1', 'read 109', 'focus',
        'click 2', 'exit',
    ])
    check_equal(lines, [
        'title: %s - sample.exe' % APP_TITLE,
        '101: ' + catalogue(22).replace('%s', 'sample.exe'),
        '106: C:\\configured folder',
        '102: exists=1 visible=1 enabled=1 checked=0',
        '115: exists=1 visible=1 enabled=1 checked=0',
        '201: exists=1 visible=0 enabled=1 checked=0',
        box_line(files_unzipped(4)),
        '109: ' + files_unzipped(4),
        '1: exists=1 visible=1 enabled=1 checked=0',
        box_line(files_unzipped(4)),
        '1: exists=1 visible=1 enabled=1 checked=0',
        box_line(catalogue(17)),
        '1: exists=1 visible=1 enabled=1 checked=0',
        '109: ' + files_unzipped(4),  # the refusal comes before the status line is cleared
        'focus: 106',
        'exit: 0',
    ], 'dialog, two runs and an empty folder')
    same_tree(out, archive)

    # A long file name: the intro names "this self-extractor file", title and Help the whole name.
    long_name = 'a-self-extractor-with-a-long-name.exe'
    shutil.copy(exe, os.path.join(work, long_name))
    lines = drive([
        'launch ' + winpath(os.path.join(work, long_name)), 'main', 'read 101',
        'click 104', 'box 1', 'click 112', 'box 1', 'click 2', 'exit',
    ])
    check_equal(lines, [
        'title: %s - %s' % (APP_TITLE, long_name),
        '101: ' + catalogue(22).replace('%s', catalogue(51)),
        box_line(catalogue(38).replace('%s', long_name)),
        box_line(catalogue(43)),
        'exit: 0',
    ], 'long name, Help and About')

    # "." is the folder that holds the program; the caption as the title. Browse: cancelled, the
    # field stays; the first folder below the desktop (Wine's "/", drive Z:) chosen, it goes there.
    _, here = sample_sfx(work, 'here.exe', '--folder', '.', '--caption', 'Acme Tools 2.1', '--caption-title')
    lines = drive(['launch ' + winpath(here), 'main', 'read 106',
                   'click 115', 'box 2', 'main', 'read 106',
                   'click 115', 'treepick 0', 'box 1', 'main', 'read 106', 'click 2', 'exit'])
    browser = 'box: Browse for Folder | ' + catalogue(48)
    check_equal(lines, ['title: Acme Tools 2.1', '106: ' + winpath(work),
                        browser, 'title: Acme Tools 2.1', '106: ' + winpath(work),
                        browser, 'title: Acme Tools 2.1', '106: Z:\\', 'exit: 0'],
                '".", the caption title and Browse')


def group_auto(work):
    """-auto unzips without a box and ends; -noauto keeps the dialog of an --auto file."""
    configured = os.path.join(work, 'configured')
    archive, exe = sample_sfx(work, 'auto.exe', '--folder', winpath(configured))
    spaced = os.path.join(work, 'folder with spaces')
    lines = drive([
        'launch %s -auto' % winpath(exe), 'exit',
        'launch %s -auto "%s"' % (winpath(exe), winpath(spaced)), 'exit',
    ])
    check_equal(lines, ['exit: 0', 'exit: 0'], 'two auto runs')
    same_tree(configured, archive)
    same_tree(spaced, archive)

    untouched = os.path.join(work, 'untouched')
    _, auto_exe = sample_sfx(work, 'always-auto.exe', '--auto', '--folder', winpath(untouched))
    lines = drive([
        'launch %s /NoAuto' % winpath(auto_exe), 'main', 'quiet 800', 'read 109', 'state 1', 'click 2', 'exit',
    ])
    check_equal(lines, [
        'title: %s - always-auto.exe' % APP_TITLE, '109: ', '1: exists=1 visible=1 enabled=1 checked=0', 'exit: 0',
    ], '-noauto')
    check(not os.path.exists(untouched), '-noauto unzipped nothing')


def group_password(work):
    """Cancel, a wrong password, the right one, and 300 typed characters cut to 254."""
    archive, exe = sample_sfx(work, 'locked.exe', zip_options=('-P', 'open sesame'))
    out = os.path.join(work, 'out')
    shot = os.path.join(work, 'password-dialog.png')
    lines = drive([
        'launch ' + winpath(exe), 'main', 'set 106 ' + winpath(out),
        'click 1', 'dialog ' + PASSWORD_TITLE, 'read 401', 'shot ' + shot, 'click 2',
        'main', 'state 1',
        'click 1', 'dialog ' + PASSWORD_TITLE, 'set 402 open sesam', 'click 1', 'box 1', 'exit',
        'launch ' + winpath(exe), 'main', 'set 106 ' + winpath(out),
        'click 1', 'dialog ' + PASSWORD_TITLE, 'set 402 open sesame', 'click 1', 'box 1', 'main', 'click 2', 'exit',
    ])
    check_equal(lines, [
        'title: %s - locked.exe' % APP_TITLE,
        '401: This self-extracting Zip file is password protected.\\n\\nPlease type the &password:',
        'title: %s - locked.exe' % APP_TITLE,
        '1: exists=1 visible=1 enabled=1 checked=0',
        box_line(catalogue(6)),
        'exit: 2',   # the run failed
        'title: %s - locked.exe' % APP_TITLE,
        box_line(files_unzipped(4)),
        'title: %s - locked.exe' % APP_TITLE,
        'exit: 0',
    ], 'password: cancel, wrong, right')
    same_tree(out, archive, password='open sesame')

    typed = ''.join(chr(ord('a') + i % 26) for i in range(300))
    long_archive, long_exe = sample_sfx(work, 'long-password.exe', zip_options=('-P', typed[:254]))
    long_out = os.path.join(work, 'long-out')
    lines = drive([
        'launch ' + winpath(long_exe), 'main', 'set 106 ' + winpath(long_out),
        'click 1', 'dialog ' + PASSWORD_TITLE, 'set 402 ' + typed, 'click 1', 'box 1',
        'main', 'click 2', 'exit',
    ])
    check_equal(lines[1:], [box_line(files_unzipped(4)), 'title: %s - long-password.exe' % APP_TITLE, 'exit: 0'],
                '300 typed characters')
    same_tree(long_out, long_archive, password=typed[:254])


def parse_pixels(line):
    fields = dict(f.split('=') for f in line.split(': ', 1)[1].split())
    return {k: int(v.rstrip('%')) if k != 'size' else v for k, v in fields.items()}


def group_meter(work):
    """A large archive shows the meter from the start; a small one does not, and not while a
    question of the run is open."""
    rng = random.Random(5)
    big_files = {
        'first.bin': bytes(rng.getrandbits(8) for _ in range(700000)),
        'second.txt': b'second\n',
        'third.bin': bytes(rng.getrandbits(8) for _ in range(700000)),
    }
    archive, exe = sample_sfx(work, 'large.exe', files=big_files)
    out = os.path.join(work, 'large-out')
    write_tree(out, {'second.txt': b'an older second.txt\n'})
    shot = os.path.join(work, 'meter-mid-run.png')
    main_shot = os.path.join(work, 'main-dialog.png')
    # The run stops at the question about second.txt, half way through: the meter is up by then.
    lines = drive([
        'launch ' + winpath(exe), 'main', 'shot ' + main_shot, 'set 106 ' + winpath(out), 'watch 201', 'click 1',
        'movebox 0 0', 'sleep 300', 'watched', 'pixels 201', 'shot ' + shot, 'box 6', 'box 1',
        # The result goes to the status line, which is back in the band the meter took.
        'state 201', 'state 109', 'read 109', 'click 2', 'exit',
    ])
    check_equal(lines[1], 'watched 201: seen=1', 'the meter shows from the start')
    check_equal(lines[3:], [
        box_line(catalogue(16).replace('%s', winpath(os.path.join(out, 'second.txt')))),
        box_line(files_unzipped(3)),
        '201: exists=1 visible=0 enabled=1 checked=0',
        '109: exists=1 visible=1 enabled=1 checked=0',
        '109: ' + files_unzipped(3),
        'exit: 0',
    ], 'large archive')
    pixels = parse_pixels(lines[2])
    check(35 <= pixels['filled'] <= 55, 'the bar is filled to about half: %s' % lines[2])
    check(pixels['highlight'] > 25 and pixels['highlighttext'] > 25, 'both parts of the bar: %s' % lines[2])
    check(pixels['letters-on-bar'] > 20 and pixels['letters-on-rest'] > 20,
          'the text across both parts: %s' % lines[2])
    same_tree(out, archive)

    # Small and fast: the status line alone.
    archive, exe = sample_sfx(work, 'small.exe')
    out = os.path.join(work, 'small-out')
    lines = drive(['launch ' + winpath(exe), 'main', 'set 106 ' + winpath(out), 'watch 201',
                   'click 1', 'box 1', 'watched',
                   # Again: every file exists now, so the run waits at its first question.
                   'watch 201', 'click 1', 'sleep 1500', 'watched', 'box 2', 'exit'])
    check_equal(lines[1:], [
        box_line(files_unzipped(4)),
        'watched 201: seen=0',
        'watched 201: seen=0',
        box_line(catalogue(16).replace('%s', winpath(os.path.join(out, 'bin', 'tool.dat')))),
        'exit: 1',   # Cancel at the overwrite question
    ], 'small archive')


def group_folders(work):
    """The default folder from TMP, TEMP or the Windows folder; a refused folder text."""
    _, exe = sample_sfx(work, 'nofolder.exe')
    script = ['launch ' + winpath(exe), 'main', 'read 106', 'click 2', 'exit']
    cases = [
        ({'TMP': 'C:\\from tmp\\'}, 'C:\\from tmp'),
        ({'TMP': 'C:\\', 'TEMP': 'C:\\from temp'}, 'C:\\'),
        ({'TMP': '', 'TEMP': 'C:\\from temp\\'}, 'C:\\from temp'),
        ({'TMP': None, 'TEMP': None}, 'C:\\windows\\TEMP'),
    ]
    for variables, expected in cases:
        setup = ['env %s=%s' % (k, v) if v is not None else 'unenv ' + k for k, v in variables.items()]
        lines = drive(setup + script)
        check_equal(lines[1], '106: ' + expected, 'default folder with %r' % variables)

    # Code page 932: 0x95 0x5C is one character whose second byte is '\'.
    lines = drive(['launch ' + winpath(exe), 'main', 'set 106 C:\\\x95\x5C', 'click 1', 'box 1', 'state 1',
                   'shot ' + os.path.join(work, 'far-east.png'), 'click 2', 'exit'],
                  env={'LC_ALL': 'ja_JP.UTF-8'})
    check_equal(lines[1:], [box_line(UNSUPPORTED_FOLDER), '1: exists=1 visible=1 enabled=1 checked=0', 'exit: 0'],
                'a folder with a separator inside a double-byte character')


def group_shell(work):
    """"Run Brovik" with a registered archiver, with Shift held, unquoted, and with none."""
    _, exe = sample_sfx(work, 'handoff.exe')
    folder = os.path.join(DRIVE_C, 'Program Files', 'Brovik UI')
    os.makedirs(folder, exist_ok=True)
    shutil.copy(RECORDER, os.path.join(folder, 'record.exe'))
    recorded = os.path.join(DRIVE_C, 'ui-e2e-recorded.txt')
    if os.path.exists(recorded):
        os.remove(recorded)
    message27 = box_line(catalogue(27))
    lines = drive([
        'env RECORD_FILE=C:\\ui-e2e-recorded.txt', 'launch ' + winpath(exe), 'main',
        # Registered, but Shift is held: as if nothing were registered. (First, while no box has
        # just closed: Wine resyncs its key state with the X keyboard when the focus comes back.)
        'register "C:\\Program Files\\Brovik UI\\record.exe" "%1"',
        'key 16 down', 'click 113', 'box 1', 'key 16 up',
        # Nothing registered.
        'unregister', 'click 113', 'box 1',
        # Unquoted, the path is cut at its first space: "C:\Program" does not start.
        'register C:\\Program Files\\Brovik UI\\record.exe %1', 'click 113', 'box 1',
        # Quoted: the archiver starts and the program ends.
        'register "C:\\Program Files\\Brovik UI\\record.exe" "%1"', 'click 113', 'exit', 'unregister',
    ])
    check_equal(lines[1:], [message27, message27, message27, 'exit: 0'], 'the hand-off')
    for _ in range(100):
        if os.path.exists(recorded) and os.path.getsize(recorded):
            break
        time.sleep(0.1)
    check(os.path.exists(recorded), 'the archiver was started')
    with open(recorded, encoding='latin-1') as f:
        check_equal(f.read(), '"C:\\Program Files\\Brovik UI\\record.exe" "%s"' % winpath(exe),
                    "the archiver's command line")


if __name__ == '__main__':
    run_groups({'dialog': group_dialog, 'auto': group_auto, 'password': group_password, 'meter': group_meter,
                'folders': group_folders, 'shell': group_shell}, sys.argv[1:])
