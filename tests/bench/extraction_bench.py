#!/usr/bin/env python3
"""Extraction benchmark (`make bench`): how long the self-extractor takes to unzip real folders,
next to native unzip and 7z, an NSIS installer of the same folder under Wine, and the extraction
alone without the dialog (extract_tool.exe, one RunExtraction) under Wine.

    extraction_bench.py [--cases tree,big-file,small-files] [--runs 3] [--scale full|small|FACTOR]
                        [--contenders unzip,7z,nsis,extract_tool,auto] [--work build/bench]
                        [--rebuild] [--timeout SECONDS]

Cases (payload_trees.py makes the folders from files every Debian machine has):
  tree         about 290 MB in a few thousand files from /usr
  big-file     one file of about 178 MB (real files joined end to end)
  small-files  10,000 files of 1-4 KiB cut from C headers
  --scale small makes each a tenth of that (a run of a minute or two), FACTOR any other fraction.

Each folder is zipped with `zip -6 -r -X` and joined to the stub with mksfx. Contenders, each
writing into a fresh folder; the figure is the wall-clock time of its whole process:
  unzip         unzip -q -o payload.zip -d OUT                        native
  7z            7z x -y -oOUT payload.zip                             native
  nsis          installer.exe /S /D=OUT (makensis, SetCompressor zlib) under Wine
  extract_tool  extract_tool.exe payload.exe OUT                      under Wine
  auto          payload.exe -auto OUT (dialog and meter showing)      under Wine, run by boxbot.exe
                (any box but the main dialog fails the run at once instead of waiting for it)
After one untimed warm-up of each contender (the page cache is then warm), --runs rounds run every
contender once. Every extracted folder is compared with the original (relative path, size and
SHA-1 of every file) outside the timed part; any difference stops the benchmark with status 1.
The output folder is removed and the disk cache flushed (sync) before the next run.

Prints one table per case: median, minimum and maximum seconds per contender, then the ratios of
medians -auto / NSIS, -auto / extract_tool (the dialog's cost), extract_tool / NSIS, -auto / unzip.

The whole benchmark runs in one Wine session (tests/win32/wine-session.sh; the script enters one
by itself when started outside), so the wineserver stays up and every Wine contender pays the same
small start-up cost. The folders, archives and installers stay in the work folder and are reused
by the next run of the same case and scale (--rebuild makes them afresh); the self-extractor is
made anew from the current stub every time.
"""
import argparse
import hashlib
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'e2e'))
import payload_trees  # noqa: E402
import sfxe2e  # noqa: E402
from sfxe2e import make_sfx, run_sfx, winpath  # noqa: E402

WINE_SESSION = os.path.join(sfxe2e.ROOT, 'tests', 'win32', 'wine-session.sh')
EXTRACT_TOOL = os.path.join(sfxe2e.WIN32, 'extract_tool.exe')
NSIS_TEMPLATE = os.path.join(HERE, 'installer.nsi.in')

SCALES = {'full': 1.0, 'small': 0.1}

CASES = {   # name: how to make its folder at a scale
    'tree': lambda tree, scale: payload_trees.build_payload(tree, payload_trees.PAYLOAD_BYTES * scale),
    'big-file': lambda tree, scale: payload_trees.build_big_file(
        tree, int(payload_trees.BIG_FILE_BYTES * scale), payload_trees.PAYLOAD_BYTES * scale),
    'small-files': lambda tree, scale: payload_trees.build_small_files(
        tree, round(payload_trees.SMALL_FILES * scale)),
}

# Ratios of medians printed under every table: (numerator, denominator, note).
RATIOS = [('auto', 'nsis', ''), ('auto', 'extract_tool', "the dialog's cost"),
          ('extract_tool', 'nsis', ''), ('auto', 'unzip', '')]


class Fixture:
    """One case's files in the work folder: the tree, its manifest, payload.zip, payload.exe and
    installer.exe."""

    def __init__(self, folder):
        self.folder = folder
        self.tree = os.path.join(folder, 'tree')
        self.zip = os.path.join(folder, 'payload.zip')
        self.exe = os.path.join(folder, 'payload.exe')
        self.installer = os.path.join(folder, 'installer.exe')
        self.outputs = os.path.join(folder, 'out')
        self.manifest = None

    def files(self):
        return len(self.manifest)

    def bytes(self):
        return sum(size for _, size, _ in self.manifest)


# ---- contenders: each runs into the fresh folder out and returns what went wrong, or None ----

def run_command(command, timeout, check=None):
    """Runs command (its own process group, ended whole after timeout seconds)."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.communicate()
        return 'did not end within %d s' % timeout
    text = (out + err).decode(errors='replace')
    if process.returncode != 0 or (check and not check(text)):
        return 'status %d\n%s' % (process.returncode, text)
    return None


def unzip(fixture, out, timeout):
    return run_command(['unzip', '-q', '-o', fixture.zip, '-d', out], timeout)


def sevenzip(fixture, out, timeout):
    return run_command(['7z', 'x', '-y', '-o' + out, fixture.zip], timeout)


def nsis(fixture, out, timeout):
    # /D= must come last and unquoted: the installer takes the rest of its command line.
    return run_command([sfxe2e.WINE_RUN, fixture.installer, '/S', '/D=' + winpath(out)], timeout)


def extract_tool(fixture, out, timeout):
    # It prints "result 0 files N" when complete and "box: TEXT" for every box it answered.
    return run_command([sfxe2e.WINE_RUN, EXTRACT_TOOL, winpath(fixture.exe), winpath(out)], timeout,
                       check=lambda text: 'result 0 ' in text and 'box:' not in text)


def auto(fixture, out, timeout):
    # Under boxbot (sfxe2e.run_sfx), so that a box the run should not show fails the run at once
    # and is reported, instead of waiting for the timeout; boxbot costs a few hundredths of a second.
    run = run_sfx(fixture.exe, args=['-auto', winpath(out)], timeout=timeout, leave=[MAIN_DIALOG])
    return None if run.status == 0 and run.exit_code == 0 else repr(run)


MAIN_DIALOG = 'To unzip all files in'   # ends by itself in auto mode
CONTENDERS = {   # name: (label, run)
    'unzip': ('unzip -q -o (native)', unzip),
    '7z': ('7z x -y (native)', sevenzip),
    'nsis': ('NSIS installer /S (Wine)', nsis),
    'extract_tool': ('extract_tool.exe (Wine)', extract_tool),
    'auto': ('payload.exe -auto (Wine)', auto),
}


def fail(message):
    print('extraction_bench: ' + message, file=sys.stderr)
    sys.exit(1)


def progress(message):
    print(message, file=sys.stderr, flush=True)


# ---- making a case's files ----

def _source_digest():
    """Changes when the tree builder or the installer script changes: old files are then stale."""
    digest = hashlib.sha1()
    for path in (payload_trees.__file__, NSIS_TEMPLATE):
        with open(path, 'rb') as source:
            digest.update(source.read())
    return digest.hexdigest()


def prepare(case, scale, work, contenders, rebuild):
    fixture = Fixture(os.path.join(work, case))
    stamp_path = os.path.join(fixture.folder, 'stamp.json')
    stamp = {'case': case, 'scale': scale, 'sources': _source_digest()}
    try:
        with open(stamp_path) as old:
            fresh = not rebuild and json.load(old) == stamp
    except (OSError, ValueError):
        fresh = False
    if not fresh:
        shutil.rmtree(fixture.folder, ignore_errors=True)
        os.makedirs(fixture.tree)
        progress('%s: making the folder' % case)
        CASES[case](fixture.tree, scale)
        with open(os.path.join(fixture.folder, 'manifest.json'), 'w') as out:
            json.dump(payload_trees.manifest(fixture.tree), out)
        progress('%s: zip -6 -r -X' % case)
        subprocess.run(['zip', '-q', '-6', '-r', '-X', fixture.zip, '.'], cwd=fixture.tree, check=True)
        with open(stamp_path, 'w') as out:
            json.dump(stamp, out)
    with open(os.path.join(fixture.folder, 'manifest.json')) as saved:
        fixture.manifest = [tuple(entry) for entry in json.load(saved)]
    if 'nsis' in contenders and not os.path.exists(fixture.installer):
        progress('%s: makensis' % case)
        script = os.path.join(fixture.folder, 'installer.nsi')
        unfinished = fixture.installer + '.part'
        with open(NSIS_TEMPLATE) as template, open(script, 'w') as out:
            out.write(template.read().replace('@TREE@', fixture.tree).replace('@OUTFILE@', unfinished))
        subprocess.run(['makensis', '-V2', script], check=True, stdout=subprocess.DEVNULL)
        os.replace(unfinished, fixture.installer)
    make_sfx(fixture.zip, fixture.exe, '--stub', sfxe2e.STUB)
    shutil.rmtree(fixture.outputs, ignore_errors=True)
    os.makedirs(fixture.outputs)
    return fixture


# ---- timing ----

def verify(fixture, out, what):
    """Stops the benchmark when the folder out differs from the case's tree."""
    got = payload_trees.manifest(out) if os.path.isdir(out) else []
    if got == fixture.manifest:
        return
    want_by_path = {path: entry for path, *entry in fixture.manifest}
    got_by_path = {path: entry for path, *entry in got}
    problems = ['missing %s' % p for p in sorted(want_by_path.keys() - got_by_path.keys())]
    problems += ['extra %s' % p for p in sorted(got_by_path.keys() - want_by_path.keys())]
    for path in sorted(want_by_path.keys() & got_by_path.keys()):
        (size, digest), (wanted_size, wanted_digest) = got_by_path[path], want_by_path[path]
        if size != wanted_size:
            problems.append('%s: %d bytes, not %d' % (path, size, wanted_size))
        elif digest != wanted_digest:
            problems.append('%s: other bytes (SHA-1 %s, not %s)' % (path, digest, wanted_digest))
    fail('%s left a folder that is not the archive\'s (%d problems; kept in %s):\n  %s' % (
        what, len(problems), out, '\n  '.join(problems[:10])))


def run_once(fixture, name, out, timeout):
    """Runs one contender into the fresh folder out; returns its wall-clock seconds."""
    label, run = CONTENDERS[name]
    shutil.rmtree(out, ignore_errors=True)
    os.sync()   # the previous run's writes go to disk now, not during this run
    started = time.monotonic()
    problem = run(fixture, out, timeout)
    elapsed = time.monotonic() - started
    if problem:
        fail('%s failed: %s' % (label, problem))
    verify(fixture, out, label)
    shutil.rmtree(out)
    return elapsed


def measure(case, fixture, contenders, runs, timeout):
    """{contender: [seconds of each timed run]} after one untimed warm-up of each."""
    times = {name: [] for name in contenders}
    for round_number in range(runs + 1):
        for name in contenders:
            seconds = run_once(fixture, name, os.path.join(fixture.outputs, name), timeout)
            if round_number:
                times[name].append(seconds)
            progress('%s: %-12s %s %6.2f s' % (case, name, 'run %d' % round_number if round_number else 'warm-up',
                                               seconds))
    return times


# ---- report ----

def megabytes(size):
    return '%.1f MB' % (size / 1e6)


def table(case, fixture, times):
    sizes = ['payload.zip %s' % megabytes(os.path.getsize(fixture.zip)),
             'payload.exe %s' % megabytes(os.path.getsize(fixture.exe))]
    if 'nsis' in times:
        sizes.append('installer.exe %s' % megabytes(os.path.getsize(fixture.installer)))
    lines = ['%s: %d files, %s; %s' % (case, fixture.files(), megabytes(fixture.bytes()), ', '.join(sizes)),
             '  %-28s %8s  %13s' % ('contender', 'median s', 'min-max s')]
    medians = {}
    for name, seconds in times.items():
        medians[name] = statistics.median(seconds)
        spread = '%.2f-%.2f' % (min(seconds), max(seconds))
        lines.append('  %-28s %8.2f  %13s' % (CONTENDERS[name][0], medians[name], spread))
    for top, bottom, note in RATIOS:
        if top in medians and bottom in medians:
            ratio = '%s / %s' % (top.replace('auto', '-auto'), bottom.replace('nsis', 'NSIS'))
            lines.append('  %-28s %8.2f%s' % (ratio, medians[top] / medians[bottom], '  (%s)' % note if note else ''))
    return '\n'.join(lines)


# ---- command line ----

def parse_list(text, known, what):
    names = [name for name in text.split(',') if name]
    unknown = [name for name in names if name not in known]
    if unknown or not names:
        raise argparse.ArgumentTypeError('%s: choose from %s' % (what, ', '.join(known)))
    return [name for name in known if name in names]


def parse_scale(text):
    if text in SCALES:
        return SCALES[text]
    try:
        value = float(text)
    except ValueError:
        value = 0
    if not 0 < value <= 1:
        raise argparse.ArgumentTypeError('scale: full, small or a fraction in (0, 1]')
    return value


def options():
    parser = argparse.ArgumentParser(description='Times whole-process extraction by the self-extractor '
                                     'next to unzip, 7z, NSIS and extract_tool (see the comment at the top).')
    parser.add_argument('--cases', default=','.join(CASES),
                        type=lambda text: parse_list(text, list(CASES), 'cases'),
                        help='comma-separated, from %s (default: all)' % ', '.join(CASES))
    parser.add_argument('--contenders', default=','.join(CONTENDERS),
                        type=lambda text: parse_list(text, list(CONTENDERS), 'contenders'),
                        help='comma-separated, from %s (default: all)' % ', '.join(CONTENDERS))
    parser.add_argument('--runs', type=int, default=3, help='timed runs of each contender (default 3)')
    parser.add_argument('--scale', type=parse_scale, default='full',
                        help='full (about 290 MB), small (a tenth) or a fraction (default full)')
    parser.add_argument('--work', default=os.path.join(sfxe2e.ROOT, 'build', 'bench'),
                        help='work folder (default build/bench)')
    parser.add_argument('--rebuild', action='store_true', help='make the folders and archives afresh')
    parser.add_argument('--timeout', type=int, default=900, help='seconds one run may take (default 900)')
    args = parser.parse_args()
    if args.runs < 1:
        parser.error('--runs must be at least 1')
    return args


def check_tools(contenders):
    """Fails with a hint when a program the chosen contenders need is missing."""
    needed = ['zip', sfxe2e.MKSFX, sfxe2e.STUB]
    needed += [tool for name, tool in (('unzip', 'unzip'), ('7z', '7z'), ('nsis', 'makensis'),
                                       ('extract_tool', EXTRACT_TOOL)) if name in contenders]
    for tool in needed:
        if not (os.path.exists(tool) if os.sep in tool else shutil.which(tool)):
            fail('%s is missing: make bench builds and installs everything (make win32, '
                 'scripts/install-deps.sh --bench)' % tool)


def main():
    args = options()
    if not os.environ.get('SFX_WINE_SESSION'):
        os.execv(WINE_SESSION, [WINE_SESSION, sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    check_tools(args.contenders)
    work = os.path.abspath(args.work)
    if 'nsis' in args.contenders and ' ' in work:
        fail('the work folder may not hold a space: the NSIS installer takes /D=FOLDER unquoted')
    wine = subprocess.run(['wine', '--version'], stdout=subprocess.PIPE).stdout.decode().strip()
    progress('load average at the start: %.2f' % os.getloadavg()[0])

    tables = []
    for case in args.cases:
        fixture = prepare(case, args.scale, work, args.contenders, args.rebuild)
        times = measure(case, fixture, args.contenders, args.runs, args.timeout)
        tables.append(table(case, fixture, times))

    print('Extraction benchmark: whole-process wall-clock seconds, %d timed run%s after one warm-up; '
          'scale %g; %s, %d CPUs; load average at the end %.2f' % (
              args.runs, 's' if args.runs > 1 else '', args.scale, wine, os.cpu_count(), os.getloadavg()[0]))
    print('\n\n'.join(tables))
    return 0


if __name__ == '__main__':
    sys.exit(main())
