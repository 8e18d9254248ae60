#!/usr/bin/env python3
"""mksfx as a release pipeline uses it, end to end under Wine: a folder packed straight into a
self-extractor (plain and encrypted), and one with its own icon and version resource, code-signed
with osslsigncode and a throw-away certificate made here by openssl. Each runs and unzips every
file; the signature verifies; an independent reader (wrestool, pefile) and Wine's own
GetFileVersionInfoA find exactly the icon and version strings given.

    release_e2e.py [CASE...]      (all cases when none is named)"""
import os
import shutil
import struct
import subprocess
import sys

import sfxe2e
from sfxe2e import HEADER_CORRUPT, run_sfx, winpath, work_dir

try:
    import pefile
except ImportError:  # Debian's python3-pefile, when another Python runs the test
    sys.path.append('/usr/lib/python3/dist-packages')
    import pefile

WORK = work_dir()
TREE = os.path.join(WORK, 'Acme Tools')
PASSWORD = 'pass word 42'
EXTRACT_TOOL = os.path.join(sfxe2e.WIN32, 'extract_tool.exe')
VERSION = [('FileDescription', 'Acme Tools setup'), ('ProductName', 'Acme Tools'),
           ('CompanyName', 'Acme, Inc.'), ('FileVersion', '2.5.0.17'), ('ProductVersion', '2.5'),
           ('LegalCopyright', '\u00a9 2026 Acme, Inc.')]
VERSION_OPTION = ','.join('%s=%s' % (key, value.replace(',', '\\,')) for key, value in VERSION)
STAMP = 1559624768  # 2019-06-04 05:06:08 UTC, an even second


def make_tree():
    files = {
        'readme.txt': b'Acme Tools\r\n' * 200,
        'bin/tool.dat': bytes(range(256)) * 64,
        'docs/guide with spaces.txt': b''.join(b'line %d of the guide\n' % i for i in range(3000)),
        'docs/empty.txt': b'',
        # past mksfx's whole-file buffer: packed in a stream
        'data/large.bin': b''.join(b'%08d' % (i * 7919 % 100000000) for i in range(1200000)),
    }
    for name, data in files.items():
        path = os.path.join(TREE, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
    os.makedirs(os.path.join(TREE, 'logs', 'empty'))
    for folder, _, names in os.walk(TREE):
        for name in names:
            os.utime(os.path.join(folder, name), (STAMP, STAMP))


def mksfx(*arguments):
    done = subprocess.run([sfxe2e.MKSFX, '--stub', sfxe2e.STUB, *arguments], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    assert done.returncode == 0, done.stderr.decode()
    return done


def listing(root):
    """Every file with its bytes and its time (to 2 s), every folder, relative to root."""
    found = {}
    for folder, folders, names in os.walk(root):
        for name in folders:
            found[os.path.relpath(os.path.join(folder, name), root) + '/'] = None
        for name in names:
            path = os.path.join(folder, name)
            found[os.path.relpath(path, root)] = (open(path, 'rb').read(), int(os.stat(path).st_mtime) // 2)
    return found


def expect_tree(out):
    unzipped = os.path.join(out, 'Acme Tools')
    assert listing(unzipped) == listing(TREE), 'the unzipped tree differs from the packed one'


def run_auto(exe, out):
    run = run_sfx(exe, [], cmdline='"%s" -auto "%s"' % (winpath(exe), winpath(out)), leave=['To unzip all files in'])
    # The main dialog shows the run and closes by itself; any other box is a fault.
    assert run.status == 0 and run.exit_code == 0, run
    assert all(box['text'].startswith('To unzip all files in') for box in run.boxes), run


def tool(*command):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=WORK)
    assert done.returncode == 0, '%s: %s' % (' '.join(command), done.stdout.decode(errors='replace'))
    return done.stdout.decode(errors='replace')


def sign(exe, signed):
    key, cert = os.path.join(WORK, 'key.pem'), os.path.join(WORK, 'cert.pem')
    if not os.path.exists(cert):
        tool('openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert, '-days', '2',
             '-subj', '/CN=Brovik throw-away test signer')
    tool('osslsigncode', 'sign', '-certs', cert, '-key', key, '-n', 'Acme Tools setup', '-in', exe, '-out', signed)
    return cert


def icon_images(ico):
    """The images of an .ico file, read here apart from mksfx: (directory entry, bytes)."""
    data = open(ico, 'rb').read()
    reserved, kind, count = struct.unpack_from('<HHH', data, 0)
    assert (reserved, kind) == (0, 1)
    images = []
    for i in range(count):
        entry = data[6 + 16 * i:6 + 16 * i + 16]
        size, offset = struct.unpack_from('<II', entry, 8)
        images.append((entry[:12], data[offset:offset + size]))
    return images


# ---- cases ----

def packed_folder_unzips_under_wine():
    exe = os.path.join(WORK, 'packed.exe')
    mksfx(TREE, '-o', exe)
    out = os.path.join(WORK, 'out-packed')
    run_auto(exe, out)
    expect_tree(out)


def encrypted_folder_unzips_with_its_password():
    with open(os.path.join(WORK, 'password.txt'), 'w') as f:
        f.write(PASSWORD + '\n')
    exe = os.path.join(WORK, 'encrypted.exe')
    made = mksfx(TREE, '-o', exe, '--password-file', os.path.join(WORK, 'password.txt'))
    assert b'weak' in made.stderr, made.stderr
    out = os.path.join(WORK, 'out-encrypted')
    done = subprocess.run([sfxe2e.WINE_RUN, EXTRACT_TOOL, winpath(exe), winpath(out), PASSWORD],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    assert done.returncode == 0, done.stdout.decode(errors='replace')
    expect_tree(out)


def signed_branded_file_runs_and_shows_its_name():
    ico = os.path.join(WORK, 'acme.ico')
    tool('convert', '-size', '64x64', 'xc:navy', '-fill', 'orange', '-draw', 'circle 32,32 32,10',
         '-define', 'icon:auto-resize=64,48,32,16', ico)
    exe, signed = os.path.join(WORK, 'branded.exe'), os.path.join(WORK, 'signed.exe')
    mksfx(TREE, '-o', exe, '--icon', ico, '--version-info', VERSION_OPTION, '--caption', 'Acme Tools setup')

    # Signed, the signature verifies and every check of the file still holds.
    cert = sign(exe, signed)
    assert 'Signature verification: ok' in tool('osslsigncode', 'verify', '-CAfile', cert, '-in', signed)
    tool(sfxe2e.MKSFX, '--check', signed, '--quiet')
    tool('unzip', '-tq', signed)
    out = os.path.join(WORK, 'out-signed')
    run_auto(signed, out)
    expect_tree(out)

    # wrestool finds the icons, one group, the version and the stub's manifest, nothing else.
    listed = sorted(line.split('[')[0].strip() for line in tool('wrestool', '-l', signed).splitlines())
    images = icon_images(ico)
    expected = ['--type=14 --name=1 --language=1033', '--type=16 --name=1 --language=1033',
                '--type=24 --name=1 --language=1033']
    expected += ['--type=3 --name=%d --language=1033' % (i + 1) for i in range(len(images))]
    assert listed == sorted(expected), listed

    # pefile: every image of the icon as it is in the file, the group naming them, the strings.
    pe = pefile.PE(signed)
    resources = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                rva, size = language.data.struct.OffsetToData, language.data.struct.Size
                resources[(kind.id, name.id)] = pe.get_data(rva, size)
    for i, (entry, data) in enumerate(images):
        assert resources[(3, i + 1)] == data, 'icon image %d differs' % (i + 1)
    assert b'level="asInvoker"' in resources[(24, 1)], resources[(24, 1)][:200]
    group = resources[(14, 1)]
    assert group[:6] == struct.pack('<HHH', 0, 1, len(images))
    for i, (entry, _) in enumerate(images):
        assert group[6 + 14 * i:6 + 14 * i + 14] == entry + struct.pack('<H', i + 1)
    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b'StringFileInfo':
            for table in info.StringTable:
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    assert strings == dict(VERSION), strings
    fixed = pe.VS_FIXEDFILEINFO[0]
    assert (fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS, fixed.ProductVersionLS) == \
        (2 << 16 | 5, 0 << 16 | 17, 2 << 16 | 5, 0)

    # Wine's GetFileVersionInfoA, as Explorer's properties page reads it.
    probe = os.path.join(WORK, 'version_probe.exe')
    tool('i686-w64-mingw32-gcc', '-O2', '-o', probe, os.path.join(os.path.dirname(__file__), 'version_probe.c'), '-lversion')
    shown = tool(sfxe2e.WINE_RUN, probe, winpath(signed)).replace('\r', '').splitlines()
    assert shown == ['Translation=040904b0'] + ['%s=%s' % pair for pair in VERSION] + \
        ['fixed=2.5.0.17 product=2.5.0.0'], shown


def signed_whole_image_crc_is_refused():
    """Why the default range leaves the headers out: signed, a whole-image self-check fails."""
    exe, signed = os.path.join(WORK, 'whole.exe'), os.path.join(WORK, 'whole-signed.exe')
    mksfx(TREE, '-o', exe, '--whole-image-crc')
    sign(exe, signed)
    run = run_sfx(signed, ['ok=' + HEADER_CORRUPT])
    assert run.status == 0 and run.exit_code == 2 and run.texts() == [HEADER_CORRUPT], run
    check = subprocess.run([sfxe2e.MKSFX, '--check', signed, '--quiet'], stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    assert check.returncode == 1 and b'self-check CRC' in check.stderr, check


CASES = [packed_folder_unzips_under_wine, encrypted_folder_unzips_with_its_password,
         signed_branded_file_runs_and_shows_its_name, signed_whole_image_crc_is_refused]


def main(names):
    make_tree()
    return sfxe2e.run_cases(CASES, names)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
