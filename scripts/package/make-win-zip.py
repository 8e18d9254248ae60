#!/usr/bin/env python3
"""make-win-zip.py OUT VERSION: OUT/brovik-sfx-VERSION-win32.zip, the Windows tool in one folder.

    brovik-sfx-VERSION/mksfx.exe     build/win32/mksfx.exe, symbols stripped
    brovik-sfx-VERSION/sfxstub.exe   build/win32/sfxstub.exe as built (mksfx.exe finds it beside itself)
    brovik-sfx-VERSION/README.txt    README.md with CRLF line ends
    brovik-sfx-VERSION/mksfx.txt     the manual page doc/mksfx.1 as plain text, CRLF line ends

ZIP_CONTENTS is that list; the CI check (check.sh) holds the zip to it. The bytes depend only on
the inputs and SOURCE_DATE_EPOCH: entries in this order, each dated SOURCE_DATE_EPOCH (UTC),
made on "MS-DOS" with the archive attribute, deflated by this Python's zlib.
"""
import os
import subprocess
import sys
import time
import zipfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..'))
ZIP_CONTENTS = ['mksfx.exe', 'sfxstub.exe', 'README.txt', 'mksfx.txt']


def zip_name(version):
    return 'brovik-sfx-%s-win32.zip' % version


def crlf(data):
    return data.replace(b'\r\n', b'\n').replace(b'\n', b'\r\n')


def stripped(path, work):
    copy = os.path.join(work, os.path.basename(path))
    subprocess.run(['i686-w64-mingw32-strip', '--strip-all', '-o', copy, path], check=True)
    with open(copy, 'rb') as f:
        return f.read()


def manual_as_text():
    env = dict(os.environ, LC_ALL='C')
    # grotty: -c plain characters, -b -o -u no overstriking for bold and underline.
    done = subprocess.run(['groff', '-man', '-Tascii', '-P-c', '-P-b', '-P-o', '-P-u', '-rLL=78n', '-rHY=0',
                           os.path.join(ROOT, 'doc', 'mksfx.1')],
                          stdout=subprocess.PIPE, check=True, env=env)
    return crlf(done.stdout)


def main():
    out, version = sys.argv[1:3]
    epoch = int(os.environ['SOURCE_DATE_EPOCH'])
    work = os.path.join(out, 'zip-work')
    os.makedirs(work, exist_ok=True)
    win32 = os.path.join(ROOT, 'build', 'win32')
    with open(os.path.join(win32, 'sfxstub.exe'), 'rb') as f:
        stub = f.read()
    with open(os.path.join(ROOT, 'README.md'), 'rb') as f:
        readme = crlf(f.read())
    contents = {
        'mksfx.exe': stripped(os.path.join(win32, 'mksfx.exe'), work),
        'sfxstub.exe': stub,
        'README.txt': readme,
        'mksfx.txt': manual_as_text(),
    }
    assert list(contents) == ZIP_CONTENTS
    # DOS times hold no year before 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    path = os.path.join(out, zip_name(version))
    with zipfile.ZipFile(path + '.part', 'w') as z:
        for name, data in contents.items():
            info = zipfile.ZipInfo('brovik-sfx-%s/%s' % (version, name), date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 0      # MS-DOS: the attributes below are DOS attributes
            info.external_attr = 0x20   # FILE_ATTRIBUTE_ARCHIVE
            z.writestr(info, data, compresslevel=9)
    os.replace(path + '.part', path)
    print('package: ' + path)


if __name__ == '__main__':
    main()
