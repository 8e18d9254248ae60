#!/usr/bin/env python3
"""Screenshots of the dialogs at 96, 120, 144 and 192 DPI under Wine, for a person to look at:
the main dialog, the meter during a run, and the password dialog. Not part of the test run (it
takes a minute and its result is judged by eye); the sizes the stub computes per DPI are tested
in tests/native/logic/dpi_scale_test.cpp.

Run it inside a Wine session, from the repository:
    tests/win32/wine-session.sh python3 tests/e2e/ui/dpi_screenshots.py [OUT_FOLDER]
It sets the prefix's LogPixels (HKCU\\Control Panel\\Desktop) for each resolution, puts it back to
96 at the end, and writes OUT_FOLDER/DPI-main.png, DPI-meter-1.png to -8.png (every 0.4 s of a run) and DPI-password.png (default
build/dpi-screenshots)."""
import os
import shutil
import subprocess
import sys
import threading
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
import sfxe2e  # noqa: E402
from sfxe2e import BOXBOT, MKSFX, STUB, WINE_RUN, winpath  # noqa: E402

RESOLUTIONS = (96, 120, 144, 192)


def set_dpi(dpi):
    subprocess.run([WINE_RUN, 'reg', 'add', r'HKCU\Control Panel\Desktop', '/v', 'LogPixels', '/t', 'REG_DWORD',
                    '/d', str(dpi), '/f'], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def shot_while_running(exe, args, picture, delay, count=1):
    """Runs exe under boxbot (which ends it after a few seconds, answering nothing) and takes a
    picture of the screen after delay seconds; count > 1 takes that many, delay apart, as
    PICTURE-1.png, PICTURE-2.png, ... (a run whose length is not known beforehand)."""
    command = [WINE_RUN, BOXBOT, '--timeout', str(delay * count + 3), '--leave', '', '--', winpath(exe), *args]
    running = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for number in range(1, count + 1):
        time.sleep(delay)
        name = picture if count == 1 else picture.replace('.png', '-%d.png' % number)
        subprocess.run(['import', '-window', 'root', name], check=True)
    running.wait()


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(sfxe2e.ROOT, 'build', 'dpi-screenshots'))
    os.makedirs(out, exist_ok=True)
    small = os.path.join(out, 'small.zip')
    with zipfile.ZipFile(small, 'w') as archive:
        archive.writestr('readme.txt', b'Read me.\r\n' * 30)
    large = os.path.join(out, 'large.zip')
    with zipfile.ZipFile(large, 'w') as archive:   # stored random bytes: a run long enough to see
        archive.writestr('a rather long file name for the meter.bin', os.urandom(60 << 20), zipfile.ZIP_STORED)
    password = os.path.join(out, 'password.txt')
    with open(password, 'w') as f:
        f.write('secret\n')
    plain = os.path.join(out, 'plain.exe')
    subprocess.run([MKSFX, '--stub', STUB, small, '-o', plain, '--folder', 'C:\\Out'], check=True)
    meter = os.path.join(out, 'meter.exe')
    subprocess.run([MKSFX, '--stub', STUB, large, '-o', meter], check=True)
    locked = os.path.join(out, 'locked.exe')
    readme = os.path.join(out, 'readme.txt')
    with open(readme, 'wb') as f:
        f.write(b'secret text\r\n')
    subprocess.run([MKSFX, '--stub', STUB, readme, '-o', locked, '--password-file', password, '--quiet'], check=True)
    try:
        for dpi in RESOLUTIONS:
            set_dpi(dpi)
            shot_while_running(plain, (), os.path.join(out, '%d-main.png' % dpi), 3)
            shutil.rmtree(os.path.join(out, 'meter-out'), ignore_errors=True)   # no overwrite question
            shot_while_running(meter, ('-auto', winpath(os.path.join(out, 'meter-out'))),
                               os.path.join(out, '%d-meter.png' % dpi), 0.4, count=8)
            shot_while_running(locked, ('-auto', winpath(os.path.join(out, 'locked-out'))),
                               os.path.join(out, '%d-password.png' % dpi), 2)
    finally:
        set_dpi(96)
    print('screenshots in', out)


if __name__ == '__main__':
    main()
