#!/usr/bin/env python3
"""Names in every language: a tree with Latin-1 accents, Greek, Cyrillic, Japanese and a
character outside the Basic Multilingual Plane, zipped here by 7z, Python's zipfile and Info-ZIP
zip, joined by mksfx and unzipped under Wine with -auto and through the dialog. The names on disk
and the contents must equal what unzip and 7z make of the same archive.

How each tool marks the names: 7z and zipfile set bit 11 (UTF-8). Info-ZIP zip on Unix sets it
when it can switch to the locale en_US.UTF-8 (provided here, in the test's own folder, as the
system's C.utf8 under that name); without that locale it stores the bytes unmarked, and those
come out as code-page bytes by the rule. Its Unicode Path extra field (0x7075), which its builds
for other systems write beside unmarked names, is tested on zip's archive rewritten into that
form: the stored names its raw UTF-8 bytes without bit 11, the field beside each.

Windows 98 mode (a per-program AppDefaults version, never the whole prefix): names outside the
ANSI code page are refused with a message; names inside it still unzip.

    unicode_names_e2e.py [CASE...]      (all cases when none is named)"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

import sfxe2e
from sfxe2e import make_sfx, run_sfx, winpath, work_dir

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'ui'))
from uitest import TestFailure, drive  # noqa: E402  (uidriver.exe, the scripted person)

WORK = work_dir()
LOCALES = os.path.join(WORK, 'locales')
MAIN_DIALOG_TEXT = 'To unzip all files in'
NOT_SUPPORTED = 'cannot be used on this version of Windows - unzip operation cancelled.'

# name -> bytes; a name ending in '/' is an empty folder. The Latin-1 names come first: a run
# refused at the first other name has unzipped them.
LATIN_FILES = {'café.txt': b'Latin-1 accents\n', 'naïve résumé/': None, 'naïve résumé/über.txt': b'in a folder\n'}
FILES = dict(LATIN_FILES, **{
    'Ελληνικά/αρχείο.txt': b'Greek\n',
    'Ελληνικά/κενός/': None,
    'Кириллица/файл.txt': b'Cyrillic\n',
    '日本語/ファイル名.txt': b'Japanese\n' * 50,
    '😀 grin.txt': b'outside the BMP\n',
})
UTF8_ENV = dict(os.environ, LC_ALL='C.UTF-8')


def write_tree(root, files):
    for name, data in files.items():
        path = os.path.join(root, name)
        if data is None:
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


def make_locales():
    os.makedirs(LOCALES)
    os.symlink('/usr/lib/locale/C.utf8', os.path.join(LOCALES, 'en_US.UTF-8'))


def top_level(root):
    return sorted(os.listdir(root))


def seven_zip():
    tree = os.path.join(WORK, 'tree-7z')
    write_tree(tree, FILES)
    path = os.path.join(WORK, '7z.zip')
    subprocess.run(['7z', 'a', '-tzip', path] + top_level(tree), cwd=tree, check=True, stdout=subprocess.DEVNULL,
                   env=UTF8_ENV)
    return path


def python_zip():
    """Latin-1 names first: a run refused at the first other name has unzipped them."""
    path = os.path.join(WORK, 'python.zip')
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
        for name, data in FILES.items():
            if data is None:
                archive.writestr(zipfile.ZipInfo(name), b'')
            else:
                archive.writestr(name, data)
    return path


def info_zip_utf8():
    tree = os.path.join(WORK, 'tree-zip-utf8')
    write_tree(tree, FILES)
    path = os.path.join(WORK, 'zip-utf8.zip')
    subprocess.run(['zip', '-q', '-r', path] + top_level(tree), cwd=tree, check=True,
                   env=dict(os.environ, LOCPATH=LOCALES, LC_ALL='en_US.UTF-8'))
    return path


def info_zip_unicode_path():
    """zip's archive with bit 11 cleared on every name and a Unicode Path field (version 1, the
    CRC-32 of the stored name, the UTF-8 name) added to both headers; data, times and methods
    as zip wrote them."""
    source = info_zip_utf8()
    path = os.path.join(WORK, 'zip-unicode-path.zip')
    local, central = b'', b''
    with zipfile.ZipFile(source) as archive, open(source, 'rb') as raw:
        for info in archive.infolist():
            raw.seek(info.header_offset)
            head = raw.read(30)
            name_length, extra_length = struct.unpack_from('<HH', head, 26)
            raw.seek(info.header_offset + 30 + name_length + extra_length)
            data = raw.read(info.compress_size)
            name = info.filename.encode('utf-8')
            field = struct.pack('<BI', 1, zlib.crc32(name)) + name
            extra = struct.pack('<HH', 0x7075, len(field)) + field
            flags = info.flag_bits & ~0x800
            when = struct.unpack_from('<HH', head, 10)
            offset = len(local)
            local += (struct.pack('<4s5H3I2H', b'PK\x03\x04', 20, flags, info.compress_type, *when, info.CRC,
                                  info.compress_size, info.file_size, len(name), len(extra)) + name + extra + data)
            central += (struct.pack('<4s6H3I5H2I', b'PK\x01\x02', info.create_version | info.create_system << 8, 20,
                                    flags, info.compress_type, *when, info.CRC, info.compress_size, info.file_size,
                                    len(name), len(extra), 0, 0, info.internal_attr, info.external_attr, offset)
                        + name + extra)
    count = len(archive.infolist())
    with open(path, 'wb') as out:
        out.write(local + central + struct.pack('<4s4H2IH', b'PK\x05\x06', 0, 0, count, count, len(central), len(local), 0))
    return path


def unicode_path_entries(path):
    """(flag bit 11 set, has a 0x7075 field) for each entry, from the central directory."""
    marks = []
    with zipfile.ZipFile(path) as archive:
        for info in archive.infolist():
            extra, fields = info.extra, []
            while len(extra) >= 4:
                fields.append(int.from_bytes(extra[:2], 'little'))
                extra = extra[4 + int.from_bytes(extra[2:4], 'little'):]
            marks.append((bool(info.flag_bits & 0x800), 0x7075 in fields))
    return marks


def references(archive, name):
    """What unzip and 7z make of the archive, in a UTF-8 locale."""
    made = {}
    for tool, command in (('unzip', lambda out: ['unzip', '-qq', '-o', archive, '-d', out]),
                          ('7z', lambda out: ['7z', 'x', '-y', '-o' + out, archive])):
        out = os.path.join(WORK, '%s.%s' % (name, tool))
        shutil.rmtree(out, ignore_errors=True)
        subprocess.run(command(out), check=True, stdout=subprocess.DEVNULL, env=UTF8_ENV)
        made[tool] = sfxe2e.snapshot(out)
    return made


def differences(expected, actual):
    faults = ['missing: %r' % n for n in sorted(set(expected) - set(actual))]
    faults += ['extra: %r' % n for n in sorted(set(actual) - set(expected))]
    faults += ['content differs: %r' % n for n in sorted(set(expected) & set(actual)) if expected[n] != actual[n]]
    return faults


def unzip_through_dialog(exe, out):
    """The way a person unzips: the folder typed into the dialog, Unzip, OK, Close. Returns what
    the scripted person saw."""
    try:
        return drive(['launch ' + winpath(exe), 'main', 'set 106 ' + winpath(out), 'click 1', 'box 1', 'click 2', 'exit'])
    except TestFailure as failure:
        return [str(failure)]


ARCHIVES = {
    '7z': seven_zip,
    'python': python_zip,
    'zip-utf8': info_zip_utf8,
    'zip-unicode-path': info_zip_unicode_path,
}
THROUGH_DIALOG = {'7z', 'zip-unicode-path'}


def archive_case(name):
    archive = ARCHIVES[name]()
    marks = unicode_path_entries(archive)
    faults = []
    if name == 'zip-unicode-path' and not all(field and not bit11 for bit11, field in marks):
        faults.append('zip did not write code-page names with Unicode Path fields: %r' % marks)
    if name != 'zip-unicode-path' and not any(bit11 for bit11, _ in marks):
        faults.append('no name has bit 11: %r' % marks)
    exe = make_sfx(archive, os.path.join(WORK, name + '.exe'), '--stub', sfxe2e.STUB)
    made = references(archive, name)
    faults += ['7z and unzip disagree: ' + f for f in differences(made['unzip'], made['7z'])]

    out = os.path.join(WORK, name + '.auto')
    run = run_sfx(exe, args=['-auto', winpath(out)], timeout=120, leave=[MAIN_DIALOG_TEXT])
    if run.exit_code != 0 or [box for box in run.boxes if box['expected'] is False]:
        faults.append('-auto: %r' % run)
    faults += ['-auto: ' + f for f in differences(made['unzip'], sfxe2e.snapshot(out))]

    if name in THROUGH_DIALOG:
        out = os.path.join(WORK, name + '.dialog')
        lines = unzip_through_dialog(exe, out)
        if not lines or lines[-1] != 'exit: 0':
            faults.append('dialog: %r' % lines)
        faults += ['dialog: ' + f for f in differences(made['unzip'], sfxe2e.snapshot(out))]
    return faults


def windows_98_mode():
    """Wine reports Windows 98 to these two program names only: the shared prefix stays as it is."""
    faults = []
    archive = python_zip()
    latin = os.path.join(WORK, 'latin.zip')
    with zipfile.ZipFile(latin, 'w') as out, zipfile.ZipFile(archive) as source:
        for info in source.infolist():
            if info.filename in LATIN_FILES:
                out.writestr(info, source.read(info))
    keys = []
    for zip_path, program in ((latin, 'names98-latin.exe'), (archive, 'names98-all.exe')):
        key = 'HKCU\\Software\\Wine\\AppDefaults\\' + program
        subprocess.run([sfxe2e.WINE_RUN, 'reg', 'add', key, '/v', 'Version', '/d', 'win98', '/f'], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        keys.append(key)
    try:
        latin_names = references(latin, 'latin')['unzip']
        exe = make_sfx(latin, os.path.join(WORK, 'names98-latin.exe'), '--stub', sfxe2e.STUB)
        out = os.path.join(WORK, 'latin.98')
        run = run_sfx(exe, args=['-auto', winpath(out)], timeout=120, leave=[MAIN_DIALOG_TEXT])
        if run.exit_code != 0 or [box for box in run.boxes if box['expected'] is False]:
            faults.append('Latin-1 names: %r' % run)
        faults += ['Latin-1 names: ' + f for f in differences(latin_names, sfxe2e.snapshot(out))]

        exe = make_sfx(archive, os.path.join(WORK, 'names98-all.exe'), '--stub', sfxe2e.STUB)
        out = os.path.join(WORK, 'all.98')
        refusal = 'File name ????????/??????.txt ' + NOT_SUPPORTED
        run = run_sfx(exe, ['ok=' + refusal], args=['-auto', winpath(out)], timeout=120, leave=[MAIN_DIALOG_TEXT])
        boxes = [box for box in run.boxes if MAIN_DIALOG_TEXT not in box['text']]
        if run.exit_code != 2 or [box for box in boxes if box['expected'] is False] or len(boxes) != 1:
            faults.append('names outside code page 1252: %r' % run)
        # The Latin-1 names come first in the archive and are unzipped before the refusal.
        faults += ['names outside code page 1252: ' + f for f in differences(latin_names, sfxe2e.snapshot(out))]
    finally:
        for key in keys:
            subprocess.run([sfxe2e.WINE_RUN, 'reg', 'delete', key, '/f'], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    return faults


CASES = dict({name: (lambda name=name: archive_case(name)) for name in ARCHIVES}, **{'windows-98': windows_98_mode})


def main(names):
    unknown = [n for n in names if n not in CASES]
    if unknown:
        print('unknown case(s): %s; cases: %s' % (' '.join(unknown), ' '.join(CASES)))
        return 2
    make_locales()
    failed = 0
    for name in names or CASES:
        faults = CASES[name]()
        print('%-18s %s' % (name, 'ok' if not faults else 'FAILED'))
        for fault in faults:
            print('    ' + fault)
        failed += bool(faults)
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
