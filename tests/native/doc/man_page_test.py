#!/usr/bin/env python3
"""The manual page doc/mksfx.1 against mksfx itself.

usage: man_page_test.py MKSFX PAGE

1. Every option that `mksfx --help` names is described under OPTIONS in the page, and every option
   described there is one that --help names. An option is a '--word' anywhere in the help text, or
   a one-letter '-x' (such as -o); single-dash words such as -auto or -info are the
   self-extractor's own switches and have their own section in the page.
2. The page renders without a warning: groff -ww, man --warnings, mandoc -T lint when mandoc is
   installed, and lexgrog finds its NAME line (what whatis and apropos show).
Each failure names the option or prints the renderer's message; the status is 1 when any fails.
"""
import os
import re
import shutil
import subprocess
import sys

# '--long-name' or a one-letter '-x', not inside a word or a longer dash run.
OPTION = re.compile(r'(?<![\w-])(--[A-Za-z][\w-]*|-[A-Za-z](?![\w-]))')


def options_in_help(mksfx):
    done = subprocess.run([mksfx, '--help'], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0 or done.stderr:
        sys.exit('mksfx --help failed (status %d): %s' % (done.returncode, done.stderr))
    return set(OPTION.findall(done.stdout))


def options_in_page(page_text):
    """The options named in the OPTIONS section, roff escapes taken out."""
    section = re.search(r'^\.SH "?OPTIONS"?\s*$(.*?)(?=^\.SH )', page_text, re.M | re.S)
    if not section:
        sys.exit('the page has no OPTIONS section')
    text = re.sub(r'\\f[BIRP]|\\f\(\w\w|\\f\[\w*\]', '', section.group(1)).replace('\\-', '-')
    lines = [line for line in text.splitlines() if not line.startswith('.\\"')]
    return set(OPTION.findall('\n'.join(lines)))


def render_checks(page):
    """(tool, message) for every renderer that warns or fails."""
    env = dict(os.environ, LC_ALL='C.UTF-8', MANWIDTH='80', MANPAGER='cat', PAGER='cat')
    checks = [('groff -ww', ['groff', '-man', '-ww', '-z', page]),
              ('man --warnings', ['man', '--warnings', '-E', 'UTF-8', '-l', page]),
              ('lexgrog', ['lexgrog', page])]
    if shutil.which('mandoc'):
        checks.append(('mandoc -T lint', ['mandoc', '-T', 'lint', '-W', 'warning', page]))
    faults = []
    for name, command in checks:
        if not shutil.which(command[0]):
            faults.append((name, '%s is not installed (scripts/install-deps.sh installs it)' % command[0]))
            continue
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
        said = done.stderr.strip()
        if name == 'mandoc -T lint':
            said = (done.stdout + done.stderr).strip()
        if name == 'lexgrog' and 'mksfx - ' not in done.stdout:
            said = said or 'no NAME line found: ' + done.stdout.strip()
        if done.returncode != 0 or said:
            faults.append((name, 'status %d: %s' % (done.returncode, said)))
    return faults


def main():
    mksfx, page = sys.argv[1:3]
    with open(page, encoding='utf-8') as f:
        page_text = f.read()
    in_help = options_in_help(mksfx)
    in_page = options_in_page(page_text)
    if len(in_help) < 10:
        sys.exit('found only %s in mksfx --help: the pattern no longer matches it' % sorted(in_help))
    faults = []
    for option in sorted(in_help - in_page):
        faults.append('mksfx --help names %s, which %s does not describe under OPTIONS '
                      '(add a .TP entry for it)' % (option, page))
    for option in sorted(in_page - in_help):
        faults.append('%s describes %s under OPTIONS, which mksfx --help does not name' % (page, option))
    for tool, message in render_checks(page):
        faults.append('%s warns about %s: %s' % (tool, page, message))
    for fault in faults:
        print(fault)
    print('%d options in --help, %d in the page; %d faults' % (len(in_help), len(in_page), len(faults)))
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main())
