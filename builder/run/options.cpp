/*
 * Turns the command line into a Command and filled Options, and derives the texts and flag word
 * that follow from them. parseCommandLine walks the arguments once, writing each through one of
 * two tables, value options and switches, then checks combinations in a fixed order: help and
 * version, the password and --check rules, then the build rules, with parseSize reading the --span
 * and --parts sizes. flagsFor maps the finished Options to the SFX_ bits of the configuration
 * block, and usageLine, versionText and helpText give the printed texts.
 */
#include "builder/run/options.h"

#include <cctype>
#include <map>
#include <vector>

#include <zlib.h>

#include "builder/image/version_resource.h"
#include "builder/run/stub_locator.h"
#include "format/sfx_header.h"

#ifndef MKSFX_VERSION
// Used when the build defines no MKSFX_VERSION, so --version still prints a number.
#define MKSFX_VERSION "0"
#endif

namespace {

// A value option's destination field and whether it was seen; given catches a second use and lets
// later checks tell an option given with an empty value from one left out.
struct ValueOption {
    std::string* target;
    bool given = false;
};

}  // namespace

namespace {

// Reads leading decimal digits and at most one unit letter, k, m or g in either case, for KiB, MiB
// or GiB; "700m" gives 700 × 1048576 = 734003200. Anything after the digits that is not exactly
// one of those letters, such as "1.5g" or "10 k", is refused, as are a missing number, zero and
// anything above largest.
uint64_t parseSize(const std::string& text, const std::string& option, uint64_t largest, const std::string& range) {
    size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    std::string suffix = text.substr(digits);
    uint64_t unit = 1;
    if (suffix == "k" || suffix == "K") unit = uint64_t(1) << 10;
    else if (suffix == "m" || suffix == "M") unit = uint64_t(1) << 20;
    else if (suffix == "g" || suffix == "G") unit = uint64_t(1) << 30;
    else if (!suffix.empty()) throw UsageError(option + ": '" + text + "' is not a size (bytes, or a number with k, m or g)");
    // Ten digits at most keep the product inside 64 bits: 9999999999 × 2^30 is about 1.07e19,
    // below the 1.8e19 limit, so neither std::stoull nor the multiply can overflow before the
    // range check.
    if (digits == 0 || digits > 10) throw UsageError(option + ": '" + text + "' is not a size (bytes, or a number with k, m or g)");
    uint64_t size = std::stoull(text.substr(0, digits)) * unit;
    // The range text comes from the caller rather than from largest, so each caller must keep the
    // two in step.
    if (size == 0 || size > largest) throw UsageError(option + ": the size must be between 1 byte and " + range);
    return size;
}

}  // namespace

// A disk's file is read with signed 32-bit positions, as the self-extractor once read itself.
uint64_t parseSpanSize(const std::string& text) { return parseSize(text, "--span", 0x7FFFFFFFu, "2 GiB - 1"); }

// "4g" is 4294967296 and is refused here, while "4095m" passes; under --span "2g" (2147483648) is
// refused the same way.
uint64_t parsePartSize(const std::string& text) { return parseSize(text, "--parts", 0xFFFFFFFFu, "4 GiB - 1"); }

// Reads every argument first and checks combinations only afterwards, so an option's position
// never matters. Help and version win over every later check but not over an unknown option, a
// missing value or a repeated value option, which throw during the loop.
Command parseCommandLine(int argc, const char* const* argv, Options& o) {
    std::string spanText, partsText;
    // Each value option writes into the field its entry points at; --span and --parts keep their
    // text in locals until the size is parsed below.
    std::map<std::string, ValueOption> values = {
        {"--output", {&o.output}},          {"--stub", {&o.stub}},       {"--folder", {&o.texts.folder}},
        {"--message", {&o.texts.message}},  {"--caption", {&o.texts.caption}}, {"--info", {&o.texts.info}},
        {"--span", {&spanText}},            {"--disks", {&o.disksDir}},  {"--password-file", {&o.passwordFile}},
        {"--icon", {&o.iconFile}},          {"--version-info", {&o.versionInfo}}, {"--check", {&o.checkFile}},
        {"--run", {&o.texts.run}},          {"--parts", {&partsText}},
    };
    bool crcFromSections = false, help = false, version = false;
    std::map<std::string, bool*> switches = {
        {"--caption-title", &o.captionTitle}, {"--query", &o.query},       {"--okcancel", &o.okCancel},
        {"--overwrite", &o.overwrite},        {"--auto", &o.autoRun},      {"--password", &o.passwordPrompt},
        {"--no-crc", &o.noCrc},               {"--crc-from-sections", &crcFromSections},
        {"--whole-image-crc", &o.wholeImageCrc}, {"--span-exe", &o.spanExe}, {"--quiet", &o.quiet},
        {"--names-as-stored", &o.namesAsStored},
        {"-q", &o.quiet},                     {"--help", &help},           {"-h", &help},
        {"--version", &version},            {"--admin", &o.admin},
        {"--wait", &o.runWait},             {"--temp", &o.runTemp},
    };
    // An argument is an input when it does not start with '-', when it is just "-", or when it
    // comes after "--"; a file named -x must therefore follow "--".
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            o.inputs.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = arg, value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        // Only long options take "=VALUE"; "-o=out.exe" keeps its '=' in the name and is refused
        // as unknown.
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        // -o is the only short value option; -q and -h are short switches found in the switch
        // table.
        if (name == "-o") name = "--output";
        auto sw = switches.find(name);
        // A switch written with "=", such as --quiet=1, skips this branch, finds no value option
        // of that name and is refused as unknown.
        if (sw != switches.end() && !inlineValue) {
            *sw->second = true;
            continue;
        }
        auto val = values.find(name);
        if (val == values.end()) throw UsageError("unknown option '" + arg + "'");
        if (!inlineValue) {
            // The next argument is taken as the value even when it starts with '-', so "--message
            // --quiet" sets the message to "--quiet".
            if (i + 1 >= argc) throw UsageError("option '" + name + "' needs a value");
            value = argv[++i];
        }
        // Value options may appear once; switches may repeat, since they only set true.
        if (val->second.given) throw UsageError("option '" + name + "' given twice");
        val->second.given = true;
        *val->second.target = value;
    }
    // Help is checked before version, so giving both prints the help.
    if (help) return Command::Help;
    if (version) return Command::Version;

    // values[...] here only reads: every name used is already a key of the map, so no entry is
    // added.
    if (o.passwordPrompt && values["--password-file"].given)
        throw UsageError("--password (a prompt) and --password-file exclude each other");
    // An empty FILE, as in "--password-file=", is refused here; "-" passes and stands for standard
    // input.
    if (values["--password-file"].given && o.passwordFile.empty()) throw UsageError("--password-file needs a file name");
    // --check returns before the build checks below, so build options given with it, such as
    // --query without --message, are not checked.
    if (values["--check"].given) {
        if (o.checkFile.empty()) throw UsageError("--check needs a file name");
        if (!o.inputs.empty() || values["--output"].given)
            throw UsageError("--check FILE reads a self-extractor; it takes no INPUT and no -o");
        return Command::Check;
    }

    // Counts as given even when the caption text is empty, so flagsFor still sets SFX_CAPTION.
    o.captionGiven = values["--caption"].given;
    // Inputs are checked before the output, so a command line with neither reports the missing
    // input.
    if (o.inputs.empty()) throw UsageError("no input given");
    if (o.output.empty()) throw UsageError("no output given (-o OUTPUT.exe)");
    if ((o.query || o.okCancel) && !values["--message"].given) throw UsageError("--query and --okcancel need --message");
    if (o.query && o.okCancel) throw UsageError("--query (Yes/No) and --okcancel (OK/Cancel) exclude each other");
    // At most one of the three CRC choices may be named; naming none keeps the section-table
    // default that flagsFor sets.
    if (o.noCrc && (o.wholeImageCrc || crcFromSections))
        throw UsageError("--no-crc and --whole-image-crc or --crc-from-sections exclude each other");
    if (o.wholeImageCrc && crcFromSections) throw UsageError("--whole-image-crc and --crc-from-sections exclude each other");
    if (values["--icon"].given && o.iconFile.empty()) throw UsageError("--icon needs a file name");
    if (values["--run"].given && o.texts.run.empty()) throw UsageError("--run needs a program");
    if ((o.runWait || o.runTemp) && o.texts.run.empty()) throw UsageError("--wait and --temp need --run PROGRAM");
    if (o.runTemp && values["--folder"].given)
        throw UsageError("--temp unzips into a new temporary folder; --folder has no use with it");
    if (values["--version-info"].given) parseVersionInfo(o.versionInfo);  // its mistakes are usage errors
    o.span = values["--span"].given;
    // The span size is parsed before --disks is looked at, so a bad size is reported even when
    // --disks is missing too.
    if (o.span) {
        o.spanSize = parseSpanSize(spanText);
        if (o.disksDir.empty()) throw UsageError("--span needs --disks DIR");
    } else if (values["--disks"].given || o.spanExe) {
        throw UsageError("--disks and --span-exe need --span SIZE");
    }
    o.parts = values["--parts"].given;
    // With both --span and --parts, a malformed --parts size is reported before the conflict
    // between them.
    if (o.parts) {
        o.partSize = parsePartSize(partsText);
        if (o.span) throw UsageError("--parts (files beside the program) and --span (a set of disks) exclude each other");
    }
    return Command::Build;
}

// Builds the configuration block's flag word; anyEncrypted comes from the caller, not from the
// options. SFX_CRC_FROM_SECTIONS is set unless --whole-image-crc or --no-crc was given, so the
// default and --crc-from-sections give the same bits.
uint32_t flagsFor(const Options& o, bool anyEncrypted) {
    uint32_t flags = 0;
    if (o.overwrite) flags |= SFX_OVERWRITE;
    if (o.captionGiven) flags |= SFX_CAPTION;
    if (anyEncrypted) flags |= SFX_PASSWORD;
    if (o.autoRun) flags |= SFX_AUTO;
    if (!o.wholeImageCrc && !o.noCrc) flags |= SFX_CRC_FROM_SECTIONS;
    if (o.captionTitle) flags |= SFX_CAPTION_TITLE;
    if (o.query) flags |= SFX_STARTUP_QUERY;
    // OK/Cancel is a form of the start-up query, so it sets the query bit too; --temp likewise
    // sets SFX_RUN_WAIT below.
    if (o.okCancel) flags |= SFX_STARTUP_QUERY | SFX_STARTUP_OKCANCEL;
    if (o.span) flags |= SFX_SPANNED;
    if (o.span && o.spanExe) flags |= SFX_SPAN_EXE;
    // --parts lays its first part out as disk 1 under --span-exe, so it sets both spanning bits as
    // well as its own.
    if (o.parts) flags |= SFX_SPANNED | SFX_SPAN_EXE | SFX_PARTS;
    if (o.runWait || o.runTemp) flags |= SFX_RUN_WAIT;
    if (o.runTemp) flags |= SFX_RUN_TEMP;
    return flags;
}

const char* usageLine() { return "usage: mksfx [OPTIONS] INPUT... -o OUTPUT.exe | mksfx --check FILE.exe (see mksfx --help)"; }

std::string versionText() {
    // ZLIB_VERSION is the version of the zlib header compiled against, which may differ from the
    // library loaded at run time.
    return std::string("mksfx ") + MKSFX_VERSION + " (zlib " + ZLIB_VERSION + ")\n" + defaultStubLine() + "\n";
}

// Some statements here are enforced in this file, such as the option exclusions, --message being
// needed by --query and --okcancel, and the ranges of the --span and --parts sizes; a change to
// one side needs the same change to the other.
std::string helpText() {
    return R"(Usage: mksfx [OPTIONS] INPUT... -o OUTPUT.exe
       mksfx --check FILE.exe [--password | --password-file FILE]
Makes a self-extracting Windows program: the self-extractor stub, a configuration block and a
ZIP archive in one file. INPUT is a ZIP archive to join as it is, or files and folders to pack.

Inputs
  One INPUT that is a ZIP archive (its name ends in .zip, or it starts with a ZIP signature) is
  joined as it is. Every other INPUT, and every INPUT when there are several, is a file or a
  folder that mksfx packs itself: names relative to the INPUT's parent folder (give DIR/. to put
  a folder's contents at the top), '/' between folders, names outside ASCII in UTF-8 (flag bit
  11), entries sorted by name, empty folders as folder entries, each file deflated (zlib level 9)
  or stored when deflating does not make it smaller, its modification time as a DOS time in
  local time. SOURCE_DATE_EPOCH, when set, caps every time at that moment.
  Refused, with the path and the reason: names the self-extractor refuses (a ':', a control
  character, a '..' component, a device name such as CON or NUL), names longer than 200 bytes
  or not valid UTF-8, two names that differ only in case, symbolic links that lead outside
  their INPUT or in a circle (others are followed), devices, sockets and pipes. Files of 4 GiB
  or more and 65535 entries or more are written with ZIP64 records.
  Names of a ZIP input made on Unix (Linux, macOS) that are UTF-8 without saying so (no flag bit
  11, no Unicode Path field) are marked as UTF-8, so that they come out as their real names;
  mksfx says how many. --names-as-stored keeps them as stored.

Output
  -o, --output FILE     the self-extractor to write (replaced only once it is complete)
  --stub FILE           the stub to use (default: ../share/brovik-sfx/sfxstub.exe from the folder of
                        mksfx, else sfxstub.exe beside it, else the win32 build tree; --version says)
  --folder TEXT         default destination folder ("." = the folder that holds the self-extractor)
  --message TEXT        start-up message; --query for Yes/No, --okcancel for OK/Cancel
  --caption TEXT        caption; --caption-title makes it the dialog title too
  --info TEXT           the text that the word "-info" on its command line shows
  --run 'PROGRAM [ARGUMENTS]'
                        start PROGRAM, a file of the archive ("..." around a path with spaces, '/'
                        or '\' between folders), from the destination folder once every entry was
                        unzipped, with ARGUMENTS as written; nothing starts after a failed,
                        refused or cancelled run
  --wait                with --run: wait for the program (and the programs it starts) and end
                        with its exit code
  --temp                with --run: unzip into a new folder below the user's temporary folder
                        instead of asking for one, wait, then remove that folder (implies --wait)
  --overwrite           overwrite existing files without prompting (the box starts checked)
  --auto                unzip at once without waiting for the user
  --password            encrypt the packed files with a password typed at a prompt (twice, not shown)
  --password-file FILE  the same with the first line of FILE ("-": standard input) as the password
                        (traditional ZIP encryption, the one the self-extractor reads: it is weak,
                        and mksfx says so; printable ASCII, at most 254 characters)
  --icon FILE.ico       every image of FILE.ico as the program's icon, in place of the stub's own
  --version-info KEY=VALUE,...
                        a version resource with these strings; KEY is FileDescription,
                        ProductName, CompanyName, FileVersion, ProductVersion or LegalCopyright;
                        FileVersion and ProductVersion are up to four numbers (1.2.3.4); write
                        ',' inside a value as '\,' and '\' as '\\'
  --admin               the self-extractor asks for administrator rights when it starts (its
                        manifest requests requireAdministrator; without --admin it requests
                        asInvoker and runs with the rights of whoever starts it: mksfx warns when
                        --folder lies under Program Files or the Windows folder)
  --whole-image-crc     let the self-check cover the DOS and PE headers too (the file can then no
                        longer be code-signed); by default it covers the stub from its section
                        table on, so that signing with Authenticode keeps the file valid
  --crc-from-sections   the default self-check range, named (accepted for older scripts)
  --no-crc              write no self-check CRC
  --span SIZE --disks DIR [--span-exe]
                        write a set spread over disks of SIZE bytes (suffix k, m or g: KiB, MiB, GiB)
  --parts SIZE          write OUTPUT and, when the archive does not fit, the parts that follow it
                        beside it, each file at most SIZE bytes (see Parts)
  --names-as-stored     leave a ZIP input's names made on Unix unmarked (see Inputs)
  -q, --quiet           no warnings and no progress line; --check prints only the faults
  --check FILE.exe      read a self-extractor made by mksfx: its configuration, its entries, and
                        whether its self-check and every entry's CRC hold (each entry is decoded);
                        encrypted entries need --password or --password-file
  -h, --help            this text
  --version             the version of mksfx and of its zlib, and the stub it uses by default

Texts are stored byte for byte (the stub shows them in the system's ANSI code page) and may be
at most: folder 260, message 513, caption 64, info 511 bytes, 1256 bytes for all five strings;
the --run command at most 511 bytes, its PROGRAM printable ASCII and at most 200 bytes.

A ZIP INPUT is rebuilt, not copied: entries in central-directory order, each local header with
the CRC and sizes of the central directory (an entry with a data descriptor keeps flag bit 3 and
gets a 16-byte descriptor with its signature), every offset counted from the start of the
self-extractor, the archive comment kept. Refused, with one line naming the file and the reason:
files that are not ZIP archives, archives spread over several disks, entry names that are
empty, longer than 200 bytes or refused by the self-extractor's safe-name rule, folder entries
that hold data, compression methods other than stored and deflated, strong encryption, encrypted
entries shorter than their 12-byte encryption header, local headers that disagree with the
central directory, results of 4 GiB or more (Windows does not start a program file of 4 GiB or
more and code signing tools do not sign one).

Spanned sets (--span): DIR must be empty or missing. mksfx writes folders DIR/disk1, DIR/disk2, ...,
one per disk, each with a file 'label' holding the disk's volume label (PKBACK# 001, PKBACK# 002,
...; no line end). Nothing is written at OUTPUT; its file name gives the names on the disks: for
-o setup.exe the files are setup.EXE and setup.ZIP.
  without --span-exe: disk 1 holds the self-extractor setup.EXE (stub and configuration only) and
      setup.ZIP; every further disk holds setup.ZIP. The setup.ZIP files are a standard spanned ZIP
      archive (spanning signature first, disk numbers in the headers, offsets per disk file).
  with --span-exe: every disk holds setup.EXE. On disk 1 it is the self-extractor with the first
      part of the archive behind its configuration (offsets there count from the start of the file,
      which ends on a 512-byte boundary); on further disks it holds the archive's continuation.
The files on one disk take at most SIZE bytes together. Local headers with name and extra field
(and an encrypted entry's 12-byte encryption header), central directory records and the end record
are never split by a disk end, and a data descriptor always lies on the same disk as the last byte
of its entry's data; where that needs it, a disk ends early (on disk 1 under --span-exe the gap is
filled with zero bytes, which the stub passes over). A set that fits on one disk starts with the
one-disk marker PK00 instead. At most 999 disks.

Parts (--parts): OUTPUT (setup.exe) is the first part: the self-extractor with the archive's first part
behind its configuration, laid out as disk 1 under --span-exe; the archive continues in setup.z02,
setup.z03, ... (setup.z100 from the hundredth part on; at most 999 parts) in the same folder, each file at
most SIZE bytes (up to 4 GiB - 1). Every further part starts with a 20-byte part header: "BRVPART",
0x1A, the part number (32 bits) and a 64-bit build identifier that the self-extractor's header
record carries too; the identifier is derived from the configuration, the options and every
entry's name, times, sizes and CRC, so the same inputs give the same bytes and any other build
gives other identifiers. The self-extractor reads each part from its own folder without a
question, asks only for a part it cannot open (naming the file; Cancel ends the run), and refuses
a part of another build or of another number. Records are never split, as under --span.

Progress: for inputs over 100 MB, one line on standard error that counts up, when that is a terminal.

Exit status: 0 made (or, for --check, every check holds); 1 input refused, a file that cannot be
read or written, or a check that fails; 2 usage error. Every message is one line that starts with
"mksfx: ", most of them "mksfx: PATH: reason".
)";
}
