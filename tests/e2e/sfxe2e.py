"""Helpers of the end-to-end scripts: paths of the two build trees, self-extractors made with
mksfx, the header record read and patched in a finished file, and a self-extractor run under
Wine with boxbot.exe answering its boxes.

The environment comes from add_e2e_test (tests/e2e/CMakeLists.txt); every name has a default
for running a script by hand from the repository."""
import json
import os
import shutil
import struct
import subprocess
import zipfile
import zlib

ROOT = os.environ.get('SFX_ROOT', os.path.abspath(os.path.join(os.path.dirname(__file__), '..', '..')))
NATIVE = os.environ.get('SFX_NATIVE_BUILD_DIR', os.path.join(ROOT, 'build', 'native'))
WIN32 = os.environ.get('SFX_WIN32_BUILD_DIR', os.path.join(ROOT, 'build', 'win32'))
MKSFX = os.environ.get('MKSFX', os.path.join(NATIVE, 'mksfx'))
WINE_RUN = os.environ.get('WINE_RUN', os.path.join(ROOT, 'tests', 'win32', 'wine-run.sh'))
STUB = os.path.join(WIN32, 'sfxstub.exe')
BOXBOT = os.path.join(WIN32, 'boxbot.exe')

APP_TITLE = 'Brovik Self-Extractor'
HEADER_CORRUPT = ('Brovik Self-Extractor header corrupt.  Possible cause:  '
                  'bad disk or file transfer error')

# The header record: name -> (offset, struct format).
MAGIC = b'QKT\x01sfx\x02'
HEADER_FIELDS = {
    'stubCrc': (8, '<I'), 'archiveOffset': (12, '<I'), 'configOffset': (16, '<I'),
    'endRecordOffset': (20, '<I'), 'totalUncompressed': (24, '<I'), 'flags': (28, '<I'),
    'completeMarker': (42, '<H'), 'entryPoint': (54, '<I'),
}
SFX_CAPTION = 0x10
SFX_CRC_FROM_SECTIONS = 0x800
SFX_STARTUP_QUERY = 0x80000
SFX_STARTUP_OKCANCEL = 0x100000


def work_dir(name=''):
    """The test's scratch folder (emptied), or a subfolder of it."""
    base = os.environ.get('SFX_E2E_WORK', os.path.join(ROOT, 'build', 'e2e-work'))
    path = os.path.join(base, name) if name else base
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def winpath(path):
    """The Windows name of a Unix path under Wine (drive Z: is the Unix root)."""
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def make_zip(path, files):
    """A ZIP archive from {name: bytes} made with Python's zipfile (deflated)."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as archive:
        for name, data in files.items():
            archive.writestr(name, data)
    return path


def make_sfx(archive, output, *options):
    """Runs mksfx; returns the output path. Raises when mksfx refuses."""
    subprocess.run([MKSFX, *options, archive, '-o', output], check=True)
    return output


# ---- the header record of a finished file ----

def header_offset(data):
    offset = data.find(MAGIC)
    assert offset >= 0, 'no header record'
    return offset


def read_field(data, name):
    offset, form = HEADER_FIELDS[name]
    return struct.unpack_from(form, data, header_offset(data) + offset)[0]


def write_field(data, name, value):
    """Sets a field in data (a bytearray) without touching the CRC."""
    offset, form = HEADER_FIELDS[name]
    struct.pack_into(form, data, header_offset(data) + offset, value)


def stub_crc(data):
    """The self-check CRC of data as the building tool defines it: the first archiveOffset
    bytes, stubCrc counted as zero, from the section table on under SFX_CRC_FROM_SECTIONS."""
    length = read_field(data, 'archiveOffset')
    covered = bytearray(data[:length])
    crc_at = header_offset(data) + HEADER_FIELDS['stubCrc'][0]
    covered[crc_at:crc_at + 4] = b'\0\0\0\0'
    start = 0
    if read_field(data, 'flags') & SFX_CRC_FROM_SECTIONS:
        start = struct.unpack_from('<I', covered, 60)[0] + 248
    return zlib.crc32(bytes(covered[start:])) & 0xFFFFFFFF


def patch_fields(path, **fields):
    """Writes header fields into the file at path and renews stubCrc (when it is not 0)."""
    data = bytearray(open(path, 'rb').read())
    for name, value in fields.items():
        write_field(data, name, value)
    if read_field(data, 'stubCrc'):
        write_field(data, 'stubCrc', stub_crc(data))
    open(path, 'wb').write(data)


# ---- running under Wine ----

class Run:
    """What a run under boxbot showed: boxes (dicts: title, text, buttons, icon, pressed,
    expected), the program's exit code (None after a timeout) and boxbot's status."""

    def __init__(self, status, records, stderr):
        self.status = status
        self.boxes = [r for r in records if 'title' in r]
        ends = [r for r in records if 'exit' in r]
        self.exit_code = ends[0]['exit'] if ends else None
        self.stderr = stderr

    def texts(self):
        return [box['text'] for box in self.boxes]

    def __repr__(self):
        return 'status %d, exit %r, boxes %r %s' % (self.status, self.exit_code, self.boxes, self.stderr)


def run_sfx(exe, boxes=(), args=(), cmdline=None, timeout=60, cwd=None, leave=(), stderr_file=None):
    """Runs exe under Wine with boxbot.exe answering its boxes by the steps in boxes ("ok",
    "yes=whole text", "no~part of text", ...). args are quoted for the program's command line;
    cmdline, when given, is the whole command line exactly (the program's Windows path first).
    Boxes whose text holds a part listed in leave are left alone (they end by themselves).
    stderr_file, when given, is created and handed to the program as its standard error handle."""
    log = os.path.join(os.path.dirname(os.path.abspath(exe)), 'boxbot-%d.log' % os.getpid())
    if os.path.exists(log):
        os.remove(log)
    command = [WINE_RUN, BOXBOT, '--timeout', str(timeout), '--log', winpath(log)]
    for step in boxes:
        command += ['--box', step]
    for part in leave:
        command += ['--leave', part]
    if stderr_file is not None:
        command += ['--stderr', winpath(stderr_file)]
    if cmdline is not None:
        command += ['--cmdline', cmdline]
    else:
        command += ['--', winpath(exe), *args]
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                          timeout=timeout + 60)
    records = []
    if os.path.exists(log):
        with open(log, encoding='utf-8') as lines:
            records = [json.loads(line) for line in lines if line.strip()]
        os.remove(log)
    return Run(done.returncode, records, done.stderr.decode(errors='replace'))


def run_cases(cases, wanted=()):
    """Runs the test functions named in wanted (all when empty), printing PASS or FAIL for each;
    returns the process status: 1 when any failed."""
    failed = 0
    for case in cases:
        if wanted and case.__name__ not in wanted:
            continue
        try:
            case()
            print('PASS', case.__name__)
        except AssertionError as fault:
            failed += 1
            print('FAIL', case.__name__, fault)
    return 1 if failed else 0


def snapshot(root, with_times=False):
    """{relative path: None for a folder, the bytes of a file (with_times: (bytes, mtime))}."""
    found = {}
    for folder, subfolders, files in os.walk(root):
        for entry in subfolders:
            found[os.path.relpath(os.path.join(folder, entry), root)] = None
        for entry in files:
            full = os.path.join(folder, entry)
            with open(full, 'rb') as f:
                data = f.read()
            found[os.path.relpath(full, root)] = (data, int(os.stat(full).st_mtime)) if with_times else data
    return found
