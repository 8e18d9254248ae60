#!/usr/bin/env python3
"""Start-up of whole self-extractors under Wine: files made by mksfx, some of them damaged on
purpose, run with boxbot.exe answering their boxes. Each refusal must show its exact text and
end the program with exit code 2, no main dialog; a good file must reach the main dialog. The
exit code is what a script reads: 0 unzipped or nothing asked, 1 cancelled, 2 failed or refused.

    startup_e2e.py [CASE...]      (all cases when none is named)"""
import os
import shutil
import struct
import subprocess
import sys

import sfxe2e
from sfxe2e import (APP_TITLE, HEADER_CORRUPT, make_sfx, make_zip, patch_fields, read_field, run_sfx, work_dir)

DAMAGED = ('Zip file is damaged, truncated, or has been changed since it was created.   '
           'If you downloaded this file, try downloading again.')
INCOMPLETE = 'This is an incomplete self-extractor;\nplease re-create the file and try again.'
NEEDS_WIN32 = 'This 32-bit self-extracting Zip file requires Windows 95, 98 or NT'
MAIN_DIALOG = '2~To unzip all files in'  # the intro text of the main dialog; 2 = Close

WORK = work_dir()
ARCHIVE = make_zip(os.path.join(WORK, 'sample.zip'), {
    'readme.txt': b'Read me.\r\n' * 30,
    'data/numbers.bin': bytes(range(256)) * 8,
})


def sfx(name, *options):
    return make_sfx(ARCHIVE, os.path.join(WORK, name), '--stub', sfxe2e.STUB, *options)


def flip(path, offset):
    data = bytearray(open(path, 'rb').read())
    data[offset] ^= 0x20
    open(path, 'wb').write(data)


def pe_offset(path):
    return struct.unpack_from('<I', open(path, 'rb').read(), 60)[0]


def icon_pixel(path):
    """A byte of the 32x32 icon's pixels in .rsrc: part of the stub, never executed."""
    data = open(path, 'rb').read()
    header = data.find(struct.pack('<IiiHH', 40, 32, 64, 1, 4))
    assert header > 0, 'icon image not found'
    return header + 40 + 64 + 100


def dos_stub_text(path):
    """A byte of the DOS stub's message, inside the DOS header area before the PE header."""
    at = open(path, 'rb').read().find(b'This program')
    assert 0 < at < pe_offset(path)
    return at + 5


def section_name(path):
    """A byte of the first section's name in the section table (the loader does not read it)."""
    return pe_offset(path) + 248 + 2


REFUSED, CANCELLED = 2, 1


def expect(run, steps_text, icon=None, title=APP_TITLE, buttons=None, exit_code=REFUSED):
    """The run showed exactly the boxes whose texts are steps_text, then ended with exit_code."""
    assert run.status == 0, run
    assert run.exit_code == exit_code, run
    assert run.texts() == steps_text, run
    for box in run.boxes[:1]:
        assert box['title'] == title, box
        if icon is not None:
            assert box['icon'] == icon, box
        if buttons is not None:
            assert box['buttons'] == buttons, box


# ---- cases ----

def good_file_reaches_the_dialog():
    exe = sfx('good.exe')
    run = run_sfx(exe, [MAIN_DIALOG])
    assert run.status == 0 and run.exit_code == 0, run
    assert len(run.boxes) == 1 and 'good.exe' in run.boxes[0]['text'], run
    assert any(b == '&Unzip' for b in run.boxes[0]['buttons']), run


def info_switch_shows_the_info_text():
    exe = sfx('info.exe', '--info', 'Made for the test.\nSecond line.')
    for args in (['-info'], ['-auto', 'C:\\x', '-info']):
        run = run_sfx(exe, ['ok=Made for the test.\nSecond line.'], args=args)
        expect(run, ['Made for the test.\nSecond line.'], icon='none', buttons=['OK'], exit_code=0)
    # A file without an information text says so, never an empty box.
    no_info = 'This self-extracting Zip file carries no information text.'
    expect(run_sfx(sfx('no-info.exe'), ['ok=' + no_info], args=['-info']), [no_info], icon='none',
           buttons=['OK'], exit_code=0)


def info_inside_a_folder_name_is_no_switch():
    """-auto into a folder whose name holds "-info" unzips everything there."""
    exe = sfx('info-folder.exe', '--info', 'not to be shown')
    folder = os.path.join(WORK, 'out-infozip')
    shutil.rmtree(folder, ignore_errors=True)
    run = run_sfx(exe, [], cmdline='%s -auto %s' % (sfxe2e.winpath(exe), sfxe2e.winpath(folder)),
                  leave=['To unzip all files in'])
    assert run.status == 0 and run.exit_code == 0, run
    assert not any('not to be shown' in text for text in run.texts()), run
    assert open(os.path.join(folder, 'readme.txt'), 'rb').read() == b'Read me.\r\n' * 30
    assert open(os.path.join(folder, 'data', 'numbers.bin'), 'rb').read() == bytes(range(256)) * 8


def flipped_stub_byte_is_header_corrupt():
    for name, where in (('icon', icon_pixel), ('dosstub', dos_stub_text), ('section', section_name)):
        exe = sfx('flip-%s.exe' % name, '--whole-image-crc')  # the default range leaves the DOS stub out
        flip(exe, where(exe))
        expect(run_sfx(exe, ['ok=' + HEADER_CORRUPT]), [HEADER_CORRUPT], icon='icon')


def flipped_config_byte_is_header_corrupt():
    for options in ((), ('--crc-from-sections',)):
        exe = sfx('flip-config.exe', '--info', 'some information', *options)
        flip(exe, read_field(open(exe, 'rb').read(), 'configOffset') + 3)
        expect(run_sfx(exe, ['ok=' + HEADER_CORRUPT]), [HEADER_CORRUPT], icon='icon')


def crc_from_sections_ignores_the_headers_only():
    exe = sfx('sections-dos.exe', '--crc-from-sections')
    flip(exe, dos_stub_text(exe))
    run = run_sfx(exe, [MAIN_DIALOG])
    assert run.status == 0 and len(run.boxes) == 1, run

    for name, where in (('icon', icon_pixel), ('section', section_name)):
        exe = sfx('sections-%s.exe' % name, '--crc-from-sections')
        flip(exe, where(exe))
        expect(run_sfx(exe, ['ok=' + HEADER_CORRUPT]), [HEADER_CORRUPT], icon='icon')


def no_crc_skips_the_self_check():
    exe = sfx('nocrc.exe', '--no-crc')
    flip(exe, icon_pixel(exe))
    run = run_sfx(exe, [MAIN_DIALOG])
    assert run.status == 0 and len(run.boxes) == 1, run


def truncated_file_is_damaged():
    exe = sfx('truncated.exe')
    data = open(exe, 'rb').read()
    end_record = read_field(data, 'endRecordOffset')
    open(exe, 'wb').write(data[:end_record + 2])  # the end record's signature is cut
    expect(run_sfx(exe, ['ok=' + DAMAGED]), [DAMAGED], icon='icon')


def wrong_entry_point_is_damaged():
    exe = sfx('entry.exe')
    patch_fields(exe, entryPoint=read_field(open(exe, 'rb').read(), 'entryPoint') + 1)
    expect(run_sfx(exe, ['ok=' + DAMAGED]), [DAMAGED], icon='icon')


def incomplete_file_shows_message_0():
    exe = sfx('incomplete.exe', '--info', 'info')
    patch_fields(exe, completeMarker=0)
    expect(run_sfx(exe, ['ok=' + INCOMPLETE]), [INCOMPLETE], icon='icon')
    # "-info" is answered before the completeness check.
    expect(run_sfx(exe, ['ok=info'], args=['-info']), ['info'], exit_code=0)


def windows_version_test():
    """Only a Windows outside the NT family with a major version below 4 is refused."""
    for version, refused in (('win31', True), ('win95', False), ('nt351', False), ('win98', False)):
        # Wine reports the version to this one program name only.
        name = 'version-%s.exe' % version
        subprocess.run([sfxe2e.WINE_RUN, 'reg', 'add', 'HKCU\\Software\\Wine\\AppDefaults\\' + name,
                        '/v', 'Version', '/d', version, '/f'], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        exe = sfx(name)
        if refused:
            expect(run_sfx(exe, ['ok=' + NEEDS_WIN32]), [NEEDS_WIN32], icon='none', buttons=['OK'])
        else:
            run = run_sfx(exe, [MAIN_DIALOG])
            assert run.status == 0 and len(run.boxes) == 1, (version, run)


def startup_message_buttons_and_title():
    cases = [
        # options, flags patched in afterwards, answer, buttons, title, goes on
        ((), None, 'ok', ['OK'], APP_TITLE, True),
        ((), None, 'cancel', ['OK'], APP_TITLE, True),  # Escape (Cancel) on an OK-only box counts as OK
        (('--query',), None, 'yes', ['&Yes', '&No'], APP_TITLE, True),
        (('--query',), None, 'no', ['&Yes', '&No'], APP_TITLE, False),
        (('--okcancel',), None, 'ok', ['OK', 'Cancel'], APP_TITLE, True),
        (('--okcancel',), None, 'cancel', ['OK', 'Cancel'], APP_TITLE, False),
        (('--caption', 'My Setup'), None, 'ok', ['OK'], 'My Setup', True),
        (('--caption', 'My Setup', '--query'), None, 'no', ['&Yes', '&No'], 'My Setup', False),
        # The OK/Cancel bit alone has no effect.
        ((), sfxe2e.SFX_STARTUP_OKCANCEL, 'ok', ['OK'], APP_TITLE, True),
        # A caption string without its flag is not used.
        (('--caption', 'My Setup'), 0, 'ok', ['OK'], APP_TITLE, True),
    ]
    for number, (options, flags, answer, buttons, title, goes_on) in enumerate(cases):
        exe = sfx('message%d.exe' % number, '--message', 'Read this first.', *options)
        if flags is not None:
            patch_fields(exe, flags=flags)
        steps = ['%s=Read this first.' % answer] + ([MAIN_DIALOG] if goes_on else [])
        run = run_sfx(exe, steps)
        # Declining the start-up question is the user's cancel.
        assert run.status == 0 and run.exit_code == (0 if goes_on else CANCELLED), (number, run)
        assert len(run.boxes) == len(steps), (number, run)
        box = run.boxes[0]
        assert box['buttons'] == buttons and box['title'] == title and box['icon'] == 'none', (number, box)


def command_line_reaches_the_program():
    exe = sfx('line.exe', '--info', 'the info')
    name = sfxe2e.winpath(exe)
    for line in ('"%s"-info' % name, '%s -info' % name, '"%s" /x -info' % name):
        expect(run_sfx(exe, ['ok=the info'], cmdline=line), ['the info'], exit_code=0)
    run = run_sfx(exe, [MAIN_DIALOG], cmdline=name)  # no tail at all
    assert run.status == 0 and len(run.boxes) == 1, run


def auto_switch_unzips_into_the_folder_given():
    exe = sfx('auto.exe')
    quoted = os.path.join(WORK, 'out dir')
    unquoted = os.path.join(WORK, 'out two')
    name = sfxe2e.winpath(exe)
    for line, folder in (('"%s" -auto "%s"' % (name, sfxe2e.winpath(quoted)), quoted),
                         ('%s /AUTO %s' % (name, sfxe2e.winpath(unquoted)), unquoted)):
        run = run_sfx(exe, [], cmdline=line, leave=['To unzip all files in'])
        assert run.status == 0 and run.exit_code == 0, run
        assert open(os.path.join(folder, 'readme.txt'), 'rb').read() == b'Read me.\r\n' * 30, line
        assert open(os.path.join(folder, 'data', 'numbers.bin'), 'rb').read() == bytes(range(256)) * 8, line

    # -noauto keeps a file made with --auto at its dialog.
    exe = sfx('noauto.exe', '--auto', '--folder', sfxe2e.winpath(os.path.join(WORK, 'never')))
    run = run_sfx(exe, [MAIN_DIALOG], args=['-noauto'])
    assert run.status == 0 and len(run.boxes) == 1, run
    assert not os.path.exists(os.path.join(WORK, 'never')), 'unzipped despite -noauto'


def auto_run_result_tells_a_script_what_happened():
    """-auto ends with the run's result: 0 unzipped, 1 cancelled (Cancel at the overwrite
    question), 2 failed (a drive that does not exist)."""
    exe = sfx('result.exe')
    name = sfxe2e.winpath(exe)
    folder = os.path.join(WORK, 'result out')
    shutil.rmtree(folder, ignore_errors=True)
    line = '"%s" -auto "%s"' % (name, sfxe2e.winpath(folder))
    run = run_sfx(exe, [], cmdline=line, leave=['To unzip all files in'])
    assert run.status == 0 and run.exit_code == 0, run
    run = run_sfx(exe, ['cancel~already exists'], cmdline=line, leave=['To unzip all files in'])
    assert run.status == 0 and run.exit_code == CANCELLED, run
    missing = 'Drive Q is not a valid drive, unzip operation cancelled.'
    run = run_sfx(exe, ['ok=' + missing], cmdline='"%s" -auto Q:\\out' % name, leave=['To unzip all files in'])
    assert run.status == 0 and run.exit_code == REFUSED, run


CASES = [good_file_reaches_the_dialog, info_switch_shows_the_info_text, info_inside_a_folder_name_is_no_switch,
         flipped_stub_byte_is_header_corrupt,
         flipped_config_byte_is_header_corrupt, crc_from_sections_ignores_the_headers_only,
         no_crc_skips_the_self_check, truncated_file_is_damaged, wrong_entry_point_is_damaged,
         incomplete_file_shows_message_0, windows_version_test, startup_message_buttons_and_title,
         command_line_reaches_the_program, auto_switch_unzips_into_the_folder_given,
         auto_run_result_tells_a_script_what_happened]


def main():
    return sfxe2e.run_cases(CASES, sys.argv[1:])


if __name__ == '__main__':
    sys.exit(main())
