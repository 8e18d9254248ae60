#!/usr/bin/env python3
"""Checks the stub's PE image: i386 GUI program for Windows 4.0 (Windows 95 and NT 4 load it),
entry point in its code, imports only from KERNEL32, USER32, GDI32 and ADVAPI32 and only
functions on scripts/stub-allowed-imports.txt, the header record once and as the bare stub
carries it, none of the five ZIP signatures whole, only its icon (group 1, 32x32 and 16x16)
and its application manifest (type 24, id 1: well-formed XML that requests asInvoker) as
resources, and (when i686-w64-mingw32-objdump is there) no instruction that the processors
Windows 95 runs on lack (CMOV, FCOMI, MMX, SSE).

    check-stub-image.py STUB.exe [ALLOWED_IMPORTS.txt]

Prints every fault and exits 1 when there is one; exits 0 and prints the imports otherwise."""
import os
import re
import shutil
import struct
import subprocess
import sys
import xml.dom.minidom
import xml.parsers.expat

MACHINE_I386 = 0x14C
SUBSYSTEM_WINDOWS_GUI = 2
SCN_MEM_EXECUTE = 0x20000000
RT_ICON, RT_GROUP_ICON, RT_MANIFEST = 3, 14, 24
MAGIC = b'QKT\x01sfx\x02'
ZIP_SIGNATURES = [b'PK\x03\x04', b'PK\x01\x02', b'PK\x05\x06', b'PK\x07\x08', b'PK00']


class Image:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from('<I', data, 60)[0]
        if data[pe:pe + 4] != b'PE\0\0':
            raise ValueError('no PE signature')
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from('<HHIIIHH', data, pe + 4)
        self.optional = pe + 24
        o = self.optional
        self.magic = struct.unpack_from('<H', data, o)[0]
        self.entry = struct.unpack_from('<I', data, o + 16)[0]
        (self.os_major, self.os_minor, _, _, self.sub_major, self.sub_minor) = struct.unpack_from('<6H', data, o + 40)
        self.subsystem = struct.unpack_from('<H', data, o + 68)[0]
        self.directories = [struct.unpack_from('<II', data, o + 96 + 8 * i) for i in range(16)]
        table = o + optional_size
        self.sections = []
        for i in range(sections):
            name, vsize, vaddr, rsize, raw = struct.unpack_from('<8sIIII', data, table + 40 * i)
            flags = struct.unpack_from('<I', data, table + 40 * i + 36)[0]
            self.sections.append((name.rstrip(b'\0').decode(), vaddr, max(vsize, rsize), raw, flags))

    def section_of(self, rva):
        for section in self.sections:
            if section[1] <= rva < section[1] + section[2]:
                return section
        return None

    def offset(self, rva):
        section = self.section_of(rva)
        if section is None:
            raise ValueError('address %#x lies in no section' % rva)
        return rva - section[1] + section[3]

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b'\0', start)].decode('ascii')

    def imports(self):
        """{dll: [function names]}; ordinals as '#n'."""
        found = {}
        rva = self.directories[1][0]
        while rva:
            lookup, _, _, name, thunks = struct.unpack_from('<5I', self.data, self.offset(rva))
            if name == 0:
                break
            functions = found.setdefault(self.text(name), [])
            at = self.offset(lookup or thunks)
            while True:
                entry = struct.unpack_from('<I', self.data, at)[0]
                if entry == 0:
                    break
                functions.append('#%d' % (entry & 0xFFFF) if entry & 0x80000000 else self.text(entry + 2))
                at += 4
            rva += 20
        return found

    def resources(self):
        """[(type, name, language, data)] of the three-level resource directory."""
        base_rva = self.directories[2][0]
        if not base_rva:
            return []
        base = self.offset(base_rva)

        def entries(at):
            named, numbered = struct.unpack_from('<HH', self.data, at + 12)
            for i in range(named + numbered):
                yield struct.unpack_from('<II', self.data, at + 16 + 8 * i)

        found = []
        for kind, to_names in entries(base):
            for name, to_languages in entries(base + (to_names & 0x7FFFFFFF)):
                for language, to_data in entries(base + (to_languages & 0x7FFFFFFF)):
                    rva, size = struct.unpack_from('<II', self.data, base + to_data)
                    start = self.offset(rva)
                    found.append((kind, name, language, self.data[start:start + size]))
        return found


# Mnemonics and registers of the Pentium Pro and later, with AT&T operand syntax.
LATER_PROCESSORS = re.compile(r'\t(cmov|fcmov|fcomi|fucomi)\w*\s|%x?mm\d')


def later_instructions(path):
    """Lines of the stub's code that use instructions of later processors; None without objdump."""
    objdump = shutil.which('i686-w64-mingw32-objdump')
    if not objdump:
        return None
    listing = subprocess.run([objdump, '-d', path], stdout=subprocess.PIPE, check=True).stdout.decode()
    return [line.strip() for line in listing.splitlines() if LATER_PROCESSORS.search(line)]


def load_allowed(path):
    allowed = {}
    for line in open(path):
        line = line.split('#')[0].strip()
        if line:
            dll, names = line.split(':', 1)
            allowed.setdefault(dll.strip().upper(), set()).update(names.split())
    return allowed


def check(path, allowed_path):
    data = open(path, 'rb').read()
    image = Image(data)
    faults = []
    if image.machine != MACHINE_I386 or image.magic != 0x10B:
        faults.append('not a PE32 image for i386 (machine %#x, magic %#x)' % (image.machine, image.magic))
    if image.subsystem != SUBSYSTEM_WINDOWS_GUI:
        faults.append('subsystem %d, not the Windows GUI (2)' % image.subsystem)
    for what, major, minor in (('OS', image.os_major, image.os_minor),
                               ('subsystem', image.sub_major, image.sub_minor)):
        if (major, minor) != (4, 0):
            faults.append('%s version %d.%d, not 4.0' % (what, major, minor))
    entry_section = image.section_of(image.entry)
    if not entry_section or not entry_section[4] & SCN_MEM_EXECUTE:
        faults.append('entry point %#x is not in executable code' % image.entry)

    allowed = load_allowed(allowed_path)
    imports = image.imports()
    for dll, functions in sorted(imports.items()):
        if dll.upper() not in allowed:
            faults.append('imports from %s, which is not allowed' % dll)
            continue
        for function in functions:
            if function not in allowed[dll.upper()]:
                faults.append('imports %s!%s, which is not on the allowed list' % (dll, function))

    if data.count(MAGIC) != 1:
        faults.append('the header magic occurs %d times' % data.count(MAGIC))
    else:
        header = data.index(MAGIC)
        # magic, stubCrc .. flags, reserved 32 and 36, reserved 40, completeMarker,
        # reserved 44 (8) and 48, reserved 52, entryPoint, reserved 58
        fields = struct.unpack_from('<8s6I2I2H2IHIH', data, header)
        expected = (MAGIC, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0)
        if fields != expected:
            faults.append('bare header record is %r, expected %r' % (fields, expected))
        data_section = image.section_of([s for s in image.sections if s[3] <= header < s[3] + s[2]][0][1])
        if data_section[0] != '.data':
            faults.append('header record lies in %s, not .data' % data_section[0])
    for signature in ZIP_SIGNATURES:
        if signature in data:
            faults.append('the image holds the ZIP signature %r whole' % signature)

    resources = image.resources()
    kinds = sorted({r[0] for r in resources})
    if kinds != [RT_ICON, RT_GROUP_ICON, RT_MANIFEST]:
        faults.append('resource types %r, expected only icons, their group and the manifest' % kinds)
    manifests = [r for r in resources if r[0] == RT_MANIFEST]
    if [r[1] for r in manifests] != [1]:
        faults.append('expected one manifest, number 1 (the process manifest)')
    else:
        try:
            level = xml.dom.minidom.parseString(manifests[0][3]).getElementsByTagNameNS(
                'urn:schemas-microsoft-com:asm.v3', 'requestedExecutionLevel')
            if len(level) != 1 or level[0].getAttribute('level') != 'asInvoker':
                faults.append('the manifest does not request the execution level asInvoker')
        except xml.parsers.expat.ExpatError as fault:
            faults.append('the manifest is not well-formed XML: %s' % fault)
    groups = [r for r in resources if r[0] == RT_GROUP_ICON]
    if len(groups) != 1 or groups[0][1] != 1:
        faults.append('expected one icon group, number 1')
    else:
        group = groups[0][3]
        count = struct.unpack_from('<H', group, 4)[0]
        sizes = sorted((group[6 + 14 * i] or 256) for i in range(count))
        if sizes != [16, 32]:
            faults.append('icon group holds sizes %r, expected 16 and 32' % sizes)
    later = later_instructions(path)
    for line in (later or [])[:10]:
        faults.append('instruction the processors of Windows 95 lack: %s' % line)
    return faults, imports


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 1
    allowed = sys.argv[2] if len(sys.argv) == 3 else os.path.join(os.path.dirname(__file__), 'stub-allowed-imports.txt')
    faults, imports = check(sys.argv[1], allowed)
    for fault in faults:
        print('check-stub-image: %s: %s' % (sys.argv[1], fault))
    if faults:
        return 1
    print('%s: %d bytes' % (sys.argv[1], os.path.getsize(sys.argv[1])))
    for dll, functions in sorted(imports.items()):
        print('%s: %s' % (dll, ' '.join(sorted(functions))))
    return 0


if __name__ == '__main__':
    sys.exit(main())
