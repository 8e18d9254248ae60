"""Helpers of the dialog's end-to-end tests: fixture archives made with the real tools, a
self-extractor made by mksfx, a scripted person (uidriver.exe) under Wine, and the comparison of
an unzipped tree with what Info-ZIP unzip makes of the same archive."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

from sfxe2e import APP_TITLE, MKSFX, ROOT, STUB, WIN32, WINE_RUN, winpath  # noqa: F401 (re-exported)

UI_PROGRAMS = os.path.join(WIN32, 'tests', 'win32', 'ui')
DRIVER = os.path.join(UI_PROGRAMS, 'uidriver.exe')
RECORDER = os.path.join(UI_PROGRAMS, 'record_command_line.exe')
PREFIX = os.environ.get('SFX_WINEPREFIX', os.path.join(ROOT, 'build', 'wineprefix'))
DRIVE_C = os.path.join(PREFIX, 'drive_c')
UNSUPPORTED_FOLDER = ('The selected folder contains unsupported\ncharacters, '
                      'please choose a different folder.')


class TestFailure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise TestFailure(what)


def check_equal(actual, expected, what):
    if actual != expected:
        raise TestFailure('%s:\n  expected: %r\n  actual:   %r' % (what, expected, actual))


def _unescape(text):
    return re.sub(r'\\(x[0-9A-Fa-f]{2}|.)',
                  lambda m: {'n': '\n', '"': '"', '\\': '\\'}.get(m.group(1)) or chr(int(m.group(1)[1:], 16)),
                  text)


def catalogue(number):
    """Message `number` as the stub shows it, from the catalogue's plain source."""
    with open(os.path.join(ROOT, 'resources', 'messages.txt'), encoding='ascii') as source:
        for line in source:
            m = re.match(r'^(\d+)\s+"((?:[^"\\]|\\.)*)"', line)
            if m and int(m.group(1)) == number:
                return _unescape(m.group(2))
    raise KeyError(number)


def box_line(text):
    """How uidriver prints a message box with this text."""
    return 'box: %s | %s' % (APP_TITLE, text.replace('\n', '\\n'))


def write_tree(root, files):
    """files: relative name -> bytes (a name ending in / is an empty folder)."""
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    for name, data in files.items():
        path = os.path.join(root, name)
        if name.endswith('/'):
            os.makedirs(path, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


def zip_tree(tree, archive, *options):
    """Info-ZIP zip of everything below tree, in sorted order."""
    if os.path.exists(archive):
        os.remove(archive)
    names = sorted(os.path.relpath(os.path.join(d, n), tree)
                   for d, dirs, files in os.walk(tree) for n in dirs + files)
    subprocess.run(['zip', '-q', '-X'] + list(options) + [os.path.abspath(archive)] + names, cwd=tree, check=True)
    return archive


def make_sfx(archive, exe, *options):
    subprocess.run([MKSFX, '--stub', STUB] + list(options) + [archive, '-o', exe], check=True,
                   stdout=subprocess.DEVNULL)
    return exe


def drive(script, env=None):
    """Runs uidriver with the script lines; returns what it printed, one string per line.

    Its output goes through files, not pipes: a Wine process that starts with it (the desktop's
    explorer.exe on a fresh wineserver) keeps inherited pipe ends open long after it ended."""
    run_env = dict(os.environ)
    run_env.update(env or {})
    with tempfile.TemporaryFile() as script_file, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        script_file.write(('\n'.join(script) + '\n').encode('latin-1'))
        script_file.seek(0)
        try:
            returncode = subprocess.run([WINE_RUN, DRIVER], stdin=script_file, stdout=out, stderr=err,
                                        env=run_env, timeout=180).returncode
        except subprocess.TimeoutExpired:
            returncode = 'timeout'
        out.seek(0)
        err.seek(0)
        lines = out.read().decode('latin-1').replace('\r', '').splitlines()
        if returncode != 0:
            raise TestFailure('uidriver failed (%s):\n%s\n%s' % (returncode, '\n'.join(lines),
                                                                 err.read().decode('latin-1')))
    return lines


def same_tree(unzipped, archive, password=None, skip=()):
    """The tree below `unzipped` equals what unzip makes of the archive: the same folders and
    files, byte for byte, each file with the same modification time."""
    reference = unzipped.rstrip('/') + '.unzip'
    shutil.rmtree(reference, ignore_errors=True)
    command = ['unzip', '-q', '-o']
    if password:
        command += ['-P', password]
    subprocess.run(command + [archive, '-d', reference], check=True)

    def listing(root):
        return sorted(os.path.relpath(os.path.join(d, n), root)
                      for d, dirs, files in os.walk(root) for n in dirs + files)

    check_equal(listing(unzipped), listing(reference), 'the unzipped names')
    for name in listing(reference):
        if name in skip:
            continue
        ours, theirs = os.path.join(unzipped, name), os.path.join(reference, name)
        if os.path.isdir(theirs):
            continue
        with open(ours, 'rb') as a, open(theirs, 'rb') as b:
            check(a.read() == b.read(), 'contents of %s' % name)
        check_equal(int(os.stat(ours).st_mtime), int(os.stat(theirs).st_mtime), 'time of %s' % name)


def run_groups(groups, names):
    """Runs the named groups of cases, each in a folder of its own below SFX_E2E_WORK."""
    work = os.environ.get('SFX_E2E_WORK', os.path.join(ROOT, 'build', 'e2e-work', 'ui'))
    failed = []
    for name in names or sorted(groups):
        folder = os.path.join(work, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        try:
            groups[name](folder)
            print('ok   %s' % name)
        except (TestFailure, subprocess.CalledProcessError, subprocess.TimeoutExpired) as e:
            print('FAIL %s: %s' % (name, e))
            failed.append(name)
    sys.exit(1 if failed else 0)
