"""The folders the extraction benchmark unzips, made from files every Debian machine has, the same
on every run of one machine (sorted walks, fixed byte budgets):

  payload      real files from /usr (documentation, headers, manual pages, libraries), each source
               up to its share of a byte budget
  big file     one file: the payload's files joined end to end, cut at a byte budget
  small files  many files of 1-4 KiB cut one after another from the C headers

Every name in them is one Windows accepts: printable ASCII, no reserved character, no part ending
in a dot or space, no device name, and no two paths that differ only in case (they would land on
one file there)."""
import hashlib
import os
import re
import shutil

# The full-size cases; the benchmark's --scale takes a fraction of each.
PAYLOAD_BYTES = 290_000_000
BIG_FILE_BYTES = 178_000_000
SMALL_FILES = 10_000

# (source folder, where it goes in the tree, share of the byte budget), walked in this order.
PAYLOAD_SOURCES = [
    ('/usr/share/doc', 'share/doc', 0.25),
    ('/usr/include', 'include', 0.05),
    ('/usr/share/man', 'share/man', 0.005),
    ('/usr/lib/x86_64-linux-gnu', 'lib/x86_64-linux-gnu', 0.695),
]
LARGEST_PAYLOAD_FILE = 16 << 20   # no single library takes a whole share
LONGEST_PATH = 150                # the destination folder and this stay well under MAX_PATH
TEXT_SOURCE = '/usr/include'

_RESERVED_CHARACTERS = set('\\:*?"<>|')
_DEVICE_NAME = re.compile(r'^(con|prn|aux|nul|com[0-9]|lpt[0-9]|conin\$|conout\$)$', re.IGNORECASE)


def windows_safe(relpath):
    """Whether Windows accepts relpath ('/'-separated) as it is."""
    if len(relpath) > LONGEST_PATH:
        return False
    for part in relpath.split('/'):
        if not part or part[-1] in '. ' or part[0] == ' ':
            return False
        if any(not ' ' <= c <= '~' or c in _RESERVED_CHARACTERS for c in part):
            return False
        if _DEVICE_NAME.match(part.split('.')[0].rstrip(' ')):
            return False
    return True


class CaseFoldedNames:
    """The paths taken so far, folders included, by their lower-case form: a new path may not
    differ only in case from one taken (file or folder), nor turn a taken file into a folder."""

    def __init__(self):
        self._taken = {}   # lower-case path -> (path, is a folder)

    def claim(self, relpath):
        parts = relpath.split('/')
        wanted = [('/'.join(parts[:i]), i < len(parts)) for i in range(1, len(parts) + 1)]
        for path, folder in wanted:
            if self._taken.get(path.lower(), (path, folder)) != (path, folder):
                return False
        for path, folder in wanted:
            self._taken[path.lower()] = (path, folder)
        return True


def _regular_files(source):
    """(path, size) of the regular files under source in sorted order; no links, no special
    files, nothing unreadable."""
    for folder, subfolders, files in os.walk(source):
        subfolders.sort()
        for name in sorted(files):
            path = os.path.join(folder, name)
            if os.path.islink(path) or not os.path.isfile(path) or not os.access(path, os.R_OK):
                continue
            yield path, os.path.getsize(path)


def select_payload(budget):
    """The payload's files as (source path, relative path), each source walked until its share
    of budget bytes is taken."""
    chosen = []
    names = CaseFoldedNames()
    for source, place, share in PAYLOAD_SOURCES:
        taken = 0
        for path, size in _regular_files(source):
            if size > LARGEST_PAYLOAD_FILE:
                continue
            relpath = place + '/' + os.path.relpath(path, source).replace(os.sep, '/')
            if not windows_safe(relpath) or not names.claim(relpath):
                continue
            chosen.append((path, relpath))
            taken += size
            if taken >= share * budget:
                break
    return chosen


def build_payload(tree, budget):
    """Copies the payload of about budget bytes into tree; returns (files, bytes)."""
    total = 0
    chosen = select_payload(budget)
    for path, relpath in chosen:
        target = os.path.join(tree, relpath)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(path, target)
        total += os.path.getsize(target)
    return len(chosen), total


def build_big_file(tree, size, payload_budget, name='big.bin'):
    """Writes one file of size bytes into tree: the files of the payload of payload_budget bytes
    joined in the payload's order (real data, not noise), cut at size."""
    os.makedirs(tree, exist_ok=True)
    left = size
    with open(os.path.join(tree, name), 'wb') as out:
        for path, _ in select_payload(payload_budget):
            with open(path, 'rb') as source:
                data = source.read(left)
            out.write(data)
            left -= len(data)
            if not left:
                return 1, size
    raise RuntimeError('the payload holds fewer than %d bytes' % size)


def small_file_size(index):
    """1024 to 4096 bytes, picked by a hash of index (the same on every machine)."""
    return 1024 + int.from_bytes(hashlib.sha1(b'%d' % index).digest()[:4], 'little') % 3073


def build_small_files(tree, count, per_folder=100):
    """Writes count files of 1-4 KiB into folders of per_folder files, cut one after another
    from the C headers read end to end; returns (files, bytes)."""
    def text():
        for path, _ in _regular_files(TEXT_SOURCE):
            if path.endswith('.h'):
                with open(path, 'rb') as source:
                    yield source.read()

    chunks = text()
    pending, at = b'', 0
    total = 0
    for index in range(count):
        size = small_file_size(index)
        while len(pending) - at < size:
            pending, at = pending[at:] + next(chunks), 0
        folder = os.path.join(tree, 'part%03d' % (index // per_folder))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'file%05d.txt' % index), 'wb') as out:
            out.write(pending[at:at + size])
        at += size
        total += size
    return count, total


def manifest(tree):
    """The sorted (relative path, size, SHA-1) of every file under tree."""
    entries = []
    for folder, _, files in os.walk(tree):
        for name in files:
            path = os.path.join(folder, name)
            digest = hashlib.sha1()
            with open(path, 'rb') as data:
                for block in iter(lambda: data.read(1 << 20), b''):
                    digest.update(block)
            entries.append((os.path.relpath(path, tree).replace(os.sep, '/'),
                            os.path.getsize(path), digest.hexdigest()))
    return sorted(entries)
