#!/usr/bin/env python3
"""The stub's manifest and "-silent" under Wine.

Manifest: the text the stub carries, and the one a file made with --icon, --version-info and
--admin carries, parsed as XML: each namespace declared once, the execution level, the five
supported systems, DPI awareness. (Every run below starts the stub with the manifest in it.)

-silent [folder]: boxbot.exe watches the whole run and answers nothing; any window that appears
(a box, the main dialog, the password dialog) is a fault. Each case checks the files, the exit
code and what the run wrote to the standard error handle boxbot handed it: one line per box that
would have shown, nothing else.

    silent_e2e.py [CASE...]      (all cases when none is named)"""
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.dom.minidom
import zipfile

import sfxe2e
from sfxe2e import make_sfx, run_sfx, snapshot, winpath, work_dir

WORK = work_dir()
FILES = {
    'readme.txt': b'Read me.\r\n' * 30,
    'data/numbers.bin': bytes(range(256)) * 8,
    'data/stored.txt': b'STORED-CONTENT-' * 40,
}
ASM_V1 = 'urn:schemas-microsoft-com:asm.v1'
ASM_V3 = 'urn:schemas-microsoft-com:asm.v3'
COMPATIBILITY = 'urn:schemas-microsoft-com:compatibility.v1'
SUPPORTED = {  # Vista, 7, 8, 8.1, 10 and 11
    '{e2011457-1546-43c5-a5fe-008deee3d3f0}', '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}',
    '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}', '{1f676c76-80e1-4239-95bb-83d0f6d0da78}',
    '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}',
}


def make_archive(name, stored=False):
    path = os.path.join(WORK, name)
    with zipfile.ZipFile(path, 'w') as archive:
        for entry, data in FILES.items():
            method = zipfile.ZIP_STORED if stored or entry.endswith('stored.txt') else zipfile.ZIP_DEFLATED
            archive.writestr(entry, data, compress_type=method)
    return path


ARCHIVE = make_archive('sample.zip')


def sfx(name, *options, source=ARCHIVE):
    return make_sfx(source, os.path.join(WORK, name), '--stub', sfxe2e.STUB, *options)


def silent(exe, folder, extra=()):
    """Runs exe -silent folder with a redirected standard error; (run, lines written there)."""
    error_file = os.path.join(WORK, 'stderr.txt')
    if os.path.exists(error_file):
        os.remove(error_file)
    run = run_sfx(exe, args=('-silent', winpath(folder), *extra), stderr_file=error_file)
    with open(error_file, 'rb') as written:
        data = written.read()
    assert data == b'' or data.endswith(b'\r\n'), data
    return run, data.decode('latin-1').splitlines()


def expect_no_window(run, exit_code):
    assert run.status == 0 and run.boxes == [], run   # boxbot saw no window at all
    assert run.exit_code == exit_code, run


def fresh_folder(name):
    path = os.path.join(WORK, name)
    shutil.rmtree(path, ignore_errors=True)
    return path


# ---- the manifest ----

def manifest_of(path):
    """The manifest text in the image: the one XML document it holds."""
    data = open(path, 'rb').read()
    start = data.find(b'<?xml')
    end = data.find(b'</assembly>', start)
    assert start > 0 and end > start, 'no manifest in ' + path
    assert data.find(b'<?xml', end) < 0, 'two manifests in ' + path
    return data[start:end + len(b'</assembly>')].decode('utf-8')


def check_manifest(text, level):
    declarations = re.findall(r'xmlns(?::\w+)?="([^"]+)"', text)
    assert len(declarations) == len(set(declarations)), declarations   # each namespace once
    document = xml.dom.minidom.parseString(text)
    root = document.documentElement
    assert (root.namespaceURI, root.localName) == (ASM_V1, 'assembly'), root.tagName

    def only(namespace, name):
        found = document.getElementsByTagNameNS(namespace, name)
        assert len(found) == 1, (name, len(found))
        return found[0]

    requested = only(ASM_V3, 'requestedExecutionLevel')
    assert requested.getAttribute('level') == level, requested.toxml()
    assert requested.getAttribute('uiAccess') == 'false'
    assert only(ASM_V3, 'trustInfo').parentNode is root
    ids = {node.getAttribute('Id') for node in document.getElementsByTagNameNS(COMPATIBILITY, 'supportedOS')}
    assert ids == SUPPORTED, ids
    aware = only('http://schemas.microsoft.com/SMI/2005/WindowsSettings', 'dpiAware')
    awareness = only('http://schemas.microsoft.com/SMI/2016/WindowsSettings', 'dpiAwareness')
    assert aware.firstChild.data == 'true' and awareness.firstChild.data == 'system'
    assert aware.parentNode.namespaceURI == ASM_V3 and aware.parentNode.localName == 'windowsSettings'


def test_manifest_as_carried_and_after_branding():
    check_manifest(manifest_of(sfxe2e.STUB), 'asInvoker')
    check_manifest(manifest_of(sfx('plain.exe')), 'asInvoker')
    subprocess.run(['convert', '-size', '32x32', 'xc:navy', os.path.join(WORK, 'brand.ico')], check=True)
    branded = sfx('branded.exe', '--icon', os.path.join(WORK, 'brand.ico'), '--version-info', 'ProductName=Acme')
    check_manifest(manifest_of(branded), 'asInvoker')
    check_manifest(manifest_of(sfx('admin.exe', '--admin', '--version-info', 'ProductName=Acme')),
                   'requireAdministrator')
    # A branded file still starts and unzips with its manifest.
    out = fresh_folder('branded-out')
    run, lines = silent(branded, out)
    expect_no_window(run, 0)
    assert snapshot(out) == expected_tree() and lines == [], lines


# ---- -silent ----

def expected_tree():
    tree = {'data': None}
    tree.update({name.replace('/', os.sep): data for name, data in FILES.items()})
    return tree


def test_good_archive_with_a_startup_question():
    # The question counts as Yes; the start-up message is not shown.
    exe = sfx('query.exe', '--message', 'Install App?', '--query')
    out = fresh_folder('good-out')
    run, lines = silent(exe, out)
    expect_no_window(run, 0)
    assert snapshot(out) == expected_tree(), sorted(snapshot(out))
    assert lines == [], lines


def test_existing_file_is_kept_without_overwrite():
    out = fresh_folder('keep-out')
    os.makedirs(os.path.join(out, 'data'))
    with open(os.path.join(out, 'readme.txt'), 'wb') as old:
        old.write(b'older text')
    run, lines = silent(sfx('keep.exe'), out)
    expect_no_window(run, 0)
    got = snapshot(out)
    assert got['readme.txt'] == b'older text', got['readme.txt']
    assert got[os.path.join('data', 'numbers.bin')] == FILES['data/numbers.bin']
    assert lines == [], lines


def test_existing_file_is_replaced_with_overwrite():
    out = fresh_folder('replace-out')
    os.makedirs(out)
    with open(os.path.join(out, 'readme.txt'), 'wb') as old:
        old.write(b'older text')
    run, lines = silent(sfx('replace.exe', '--overwrite'), out)
    expect_no_window(run, 0)
    assert snapshot(out) == expected_tree()
    assert lines == [], lines


def test_damaged_entry_fails_with_one_line():
    exe = sfx('damaged.exe')
    data = bytearray(open(exe, 'rb').read())
    at = data.find(FILES['data/stored.txt'][:30])
    assert at > 0
    data[at + 100] ^= 0x01   # inside the stored entry's data: its CRC no longer holds
    open(exe, 'wb').write(data)
    out = fresh_folder('damaged-out')
    run, lines = silent(exe, out)
    expect_no_window(run, 2)
    assert len(lines) == 1 and re.fullmatch(
        r'ZIP damaged: file .*stored\.txt: Bad CRC [0-9a-f]{8} \(should be [0-9a-f]{8}\)\.  '
        r'Possible cause: file transfer error\.', lines[0]), lines


def test_damaged_file_refused_at_startup_with_one_line():
    exe = sfx('corrupt.exe')
    data = bytearray(open(exe, 'rb').read())
    icon = data.find(struct.pack('<IiiHH', 40, 32, 64, 1, 4))   # the 32x32 icon's pixels: never executed
    assert icon > 0
    data[icon + 40 + 64 + 100] ^= 0x20   # the self-check covers it
    open(exe, 'wb').write(data)
    out = fresh_folder('corrupt-out')
    run, lines = silent(exe, out)
    expect_no_window(run, 2)
    assert lines == [sfxe2e.HEADER_CORRUPT], lines
    assert not os.path.exists(out)
    # Without a standard error handle the same run writes nowhere and still shows nothing.
    run = run_sfx(exe, args=('-silent', winpath(out)))
    expect_no_window(run, 2)


def test_encrypted_archive_needs_a_person():
    password = os.path.join(WORK, 'password.txt')
    with open(password, 'w') as f:
        f.write('secret\n')
    tree = os.path.join(WORK, 'tree')
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    with open(os.path.join(tree, 'secret.txt'), 'wb') as f:
        f.write(b'hidden' * 50)
    exe = sfx('encrypted.exe', '--password-file', password, '--quiet', source=tree + '/.')
    out = fresh_folder('encrypted-out')
    run, lines = silent(exe, out)
    expect_no_window(run, 2)
    assert lines == ['No password specified'], lines
    assert not os.path.exists(out) or snapshot(out) == {}, snapshot(out)


def test_unusable_folder_fails_with_the_write_message():
    # A folder that cannot be made (a file stands in its way): the folder's message, exit 2.
    blocker = os.path.join(WORK, 'blocker')
    with open(blocker, 'wb') as f:
        f.write(b'a file, not a folder')
    run, lines = silent(sfx('blocked.exe'), os.path.join(blocker, 'out'))
    expect_no_window(run, 2)
    assert len(lines) == 1 and ('Could not create' in lines[0] or "Can't create output file" in lines[0]), lines


CASES = [test_manifest_as_carried_and_after_branding, test_good_archive_with_a_startup_question,
         test_existing_file_is_kept_without_overwrite, test_existing_file_is_replaced_with_overwrite,
         test_damaged_entry_fails_with_one_line, test_damaged_file_refused_at_startup_with_one_line,
         test_encrypted_archive_needs_a_person, test_unusable_folder_fails_with_the_write_message]

if __name__ == '__main__':
    sys.exit(sfxe2e.run_cases(CASES, sys.argv[1:]))
