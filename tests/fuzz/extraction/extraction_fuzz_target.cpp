// Fuzz target of the record walker and entry extraction: the stub's own archive/, base/,
// codec/ and format/ code, compiled natively against the stand-in Windows calls of
// win32_standin/, runs RunExtraction over the input (layout in extraction_run.h) as start-up
// would prepare it, with destination C:\dest and the user's answers, stop and disk choices
// drawn from the input. For every input:
//   - the run ends (libFuzzer's -timeout), and nothing is read or written outside a buffer
//     (ASan, UBSan; _lread checks its whole count is addressable);
//   - no file or folder is created outside C:\dest, on a device or as a stream (the stand-in);
//   - no created file grows past its entry's declared uncompressed size ("declared-size");
//   - the archive position never moves backwards ("backward-skip"), nothing is read after a
//     seek that Windows refused ("failed-seek"), and the walk never reads on from inside an
//     entry's data that was not read to its end ("unread-data");
//   - a failed run ends with an error box whose text is one of the catalogue's error texts,
//     or at the user's stop, Abort or Cancel ("failure-message"); a cancelled one at Cancel in
//     the overwrite question ("cancel"); every error box has such a text;
//   - no output file stays open ("open-file"); every file stamp is one Windows takes ("file-time");
//   - nothing is lost, whatever the run came to: every file the run leaves was finished (closed
//     and stamped: no part of a failed entry, no temporary file stays; "left-behind"), and every
//     file that was there before the run is still there, as it was or replaced by a finished
//     one ("old-file-lost");
//   - "success" only without an error box or a stop ("success-with-error"), and with every
//     created file of its entry's declared size ("entry-size") and CRC ("entry-crc"); for a single
//     file also: the records reach an end record ("success-walk"), local headers, central
//     headers and the end record count the same entries ("entry-count"), every file entry was
//     written or declined at the overwrite question ("entry-missing"), every folder entry exists
//     ("folder-missing"), and each file holds exactly what zlib decodes from the entry's data
//     ("entry-data"; "stale-window" when zlib finds a distance before the stream's start; see
//     zip_oracle.h). Where a folder entry's data is walked as records, the walk checks report
//     "folder-data".
// A broken invariant prints "extraction fuzz: CHECK: detail" and aborts, which the fuzzer
// reports. Known findings may be named in the environment variable EXTRACTION_FUZZ_KNOWN
// (comma-separated check names): those are printed once, and neither the rest of that run nor
// its ending is judged, so that fuzzing goes on to find the next fault ("declared-size" also
// stops the run).
// Violations found by the stand-in (outside-destination, buffer) always abort.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <set>
#include <string>
#include <vector>

#include "archive/archive_input.h"
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "archive/run_hooks.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/own_header.h"
#include "base/recovery.h"
#include "base/resources.h"
#include "base/shared_state.h"
#include "codec/crc32.h"
#include "codec/inflate.h"
#include "format/sfx_header.h"
#include "tests/fuzz/extraction/extraction_run.h"
#include "tests/fuzz/extraction/win32_standin/standin.h"
#include "tests/fuzz/extraction/zip_oracle.h"

namespace {

// A run is stopped, as a user would, once it has written this much: bombs and archives with
// gigabyte holes stay quick. Far above anything a correct run of a fuzz input needs.
const uint32_t OUTPUT_BUDGET = 64u << 20;
const char* const SELF_PATH = "C:\\sfx\\setup.exe";
const char* const SPANNED_SELF_PATH = "A:\\SETUP.EXE";
const char* const DESTINATION = "C:\\dest";
enum { WINDOW_ALLOCATION = WINDOW_ALLOC, MAX_DISKS = 4 };

// ---- Known findings ------------------------------------------------------------------------

std::set<std::string> KnownChecks;
std::set<std::string> KnownSeen;
// The first known finding that came up in this run: what the run ends in is not judged
// (whatever follows from the known fault is no new finding). A file growing past its declared
// size would go on to the output budget, so that one also stops the run at the next stop
// question, which keeps bombs quick.
std::string KnownInRun;
bool StopForKnown;

void LoadKnownChecks() {
    const char* list = getenv("EXTRACTION_FUZZ_KNOWN");
    std::string item;
    for (const char* p = list ? list : ""; ; p++) {
        if (*p == ',' || *p == 0) {
            if (!item.empty()) KnownChecks.insert(item);
            item.clear();
            if (*p == 0) break;
        } else {
            item += *p;
        }
    }
}

void Report(const char* check, const std::string& detail) {
    // After a known finding, whatever else goes wrong in the run may follow from it.
    bool consequence = !KnownInRun.empty() && KnownChecks.count(check) == 0;
    if (KnownChecks.count(check) != 0 || consequence) {
        std::string key = consequence ? KnownInRun + ">" + check : check;
        if (KnownSeen.insert(key).second)
            fprintf(stderr, "extraction fuzz: known finding %s%s: %s (reported once)\n",
                    consequence ? (KnownInRun + ", then ").c_str() : "", check, detail.c_str());
        if (KnownInRun.empty()) KnownInRun = check;
        if (strcmp(check, "declared-size") == 0) StopForKnown = true;
        return;
    }
    fprintf(stderr, "extraction fuzz: %s: %s\n", check, detail.c_str());
    abort();
}

std::string Hex(uint32_t value) {
    char text[12];
    snprintf(text, sizeof text, "%08x", value);
    return text;
}

// ---- Start-up, once per process ------------------------------------------------------------

std::vector<std::string> ErrorTexts;   // what every error box's text starts with
uint8_t WindowAtStartup[WINDOW_ALLOCATION];

void PrepareStartup() {
    static bool done = false;
    if (done) return;
    done = true;
    LoadKnownChecks();
    CompleteSignatures();
    BuildCrcTable();
    Window = (uint8_t*)LocalAlloc(LPTR, WINDOW_ALLOCATION);
    InputBuffer = (uint8_t*)LocalAlloc(LPTR, INPUT_BUFFER_ALLOC);
    WriteBuffer = (uint8_t*)LocalAlloc(LPTR, OUTPUT_BUFFER_SIZE);
    OutputBuffer = WriteBuffer;
    MessageBuffer = (char*)LocalAlloc(LPTR, MESSAGE_BUFFER_SIZE);
    Caption = (char*)LocalAlloc(LPTR, CAPTION_SIZE);
    InfoText = (char*)LocalAlloc(LPTR, INFO_TEXT_SIZE);
    WaitCursor = (HCURSOR)(INT_PTR)0x101;
    ArrowCursor = (HCURSOR)(INT_PTR)0x102;

    RecoveryPoint point;
    if (ARM_RECOVERY_POINT(point) != RECOVERY_ARMED) {
        fprintf(stderr, "extraction fuzz: the resource block did not unpack\n");
        abort();
    }
    UnpackResources();
    ActiveRecoveryPoint = 0;
    // The window as start-up leaves it (the catalogue was decoded through it); every run starts
    // from this, so that a run never depends on the inputs before it.
    memcpy(WindowAtStartup, Window, WINDOW_ALLOCATION);

    static const int errors[] = {MSG_NO_PASSWORD,   MSG_WRONG_PASSWORD,       MSG_UNSAFE_NAME, MSG_PATH_TOO_LONG,
                                 MSG_CANNOT_CREATE_FILE, MSG_UNSUPPORTED_METHOD, MSG_BAD_CRC,   MSG_INVALID_HEADER,
                                 MSG_CANNOT_CREATE_FOLDER, MSG_WRITE_ERROR,    MSG_READ_ERROR,  MSG_IO_ERROR,
                                 MSG_INVALID_DRIVE, MSG_NAME_TOO_LONG,         MSG_DAMAGED};
    for (int n : errors) {
        std::string text = CatalogueText(n);
        ErrorTexts.push_back(text.substr(0, text.find('%')));
    }
    ErrorTexts.push_back(HeaderCorruptText);
    ErrorTexts.push_back(NotEnoughMemoryText);
}

// ---- The run's state -----------------------------------------------------------------------

// What the header of the entry being written declared, taken when its file was created, and
// where the archive stood then (at the entry's data, after an encryption header) and where
// the entry's data ends.
struct Declared {
    uint64_t size;
    uint32_t crc;
    uint64_t dataAt, dataEnd;
};

struct Run {
    bool spanned = false;
    standin::FileImage archive;    // single file
    uint32_t archiveOffset = 0;
    uint8_t stopAt = 0;
    int stopQuestions = 0;
    std::vector<Declared> declared;   // one per record of standin::Files
    size_t firstCreated = 0;       // standin::Files before this are the files there before the run
    std::vector<std::string> oldKeys;
    bool seekRefused = false;
    std::string unreadData;        // set when an entry's file was closed before its data was read to its end
    char password[256];
} TheRun;

// ---- Input ---------------------------------------------------------------------------------

uint16_t Get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return (uint32_t)Get16(p) | (uint32_t)Get16(p + 2) << 16; }

// Builds the world and the stub's state from the input. The file (after header and password)
// is data[at..size).
void Prepare(const uint8_t* data, size_t size) {
    const uint8_t* h = data;
    size_t at = RUN_HEADER_SIZE;
    const uint8_t options = h[0];
    TheRun = Run();
    TheRun.spanned = (options & RUN_SPANNED) != 0;
    TheRun.stopAt = h[2];

    size_t passwordLength = (options & RUN_PASSWORD) ? std::min<size_t>(h[1], size - at) : 0;
    memcpy(TheRun.password, data + at, passwordLength);
    TheRun.password[passwordLength] = 0;
    at += passwordLength;
    const uint8_t* file = data + at;
    const size_t fileSize = size - at;

    standin::World world;
    world.destination = DESTINATION;
    world.destinationExists = (options & RUN_DESTINATION_EXISTS) != 0;
    uint32_t answers = Get32(h + 4);
    for (int k = 0; k < 16; k++) world.answers.push_back((uint8_t)(answers >> (2 * k) & 3));
    TheRun.archiveOffset = Get32(h + 8);

    if (!TheRun.spanned) {
        TheRun.archive.data = file;
        TheRun.archive.size = fileSize;
        TheRun.archive.holeSize = Get32(h + 12);
        TheRun.archive.holeAt = Get16(h + 16);
        world.archive = TheRun.archive;
        world.archivePath = SELF_PATH;
        if (options & RUN_OLD_FILES) {
            std::set<std::string> names;
            for (const oracle::Entry& entry : oracle::WalkArchive(TheRun.archive, TheRun.archiveOffset).entries) {
                std::string name = entry.name;
                if (entry.folder || name.empty() || name[0] == '/' || name[0] == '\\' ||
                    name.find_first_of("/\\:") != std::string::npos)
                    continue;   // old files at the top of the destination only
                std::string key;
                if (!standin::Canonical(std::string(DESTINATION) + "\\" + name, &key) || !names.insert(key).second) continue;
                std::string text = "old " + name + "\n";
                world.existingFiles.emplace_back(name, std::vector<uint8_t>(text.begin(), text.end()));
            }
        }
    } else {
        world.archivePath = "";
        const bool exe = (options & RUN_SPAN_EXE) != 0;
        size_t used = 0;
        for (int k = 0; k < MAX_DISKS; k++) {
            size_t length = k < 3 ? std::min<size_t>(Get16(h + 12 + 2 * k), fileSize - used) : fileSize - used;
            standin::Disk disk;
            char label[16];
            snprintf(label, sizeof label, "PKBACK# %03d", k + 1);
            disk.label = label;
            disk.fileName = exe ? "SETUP.EXE" : "SETUP.ZIP";
            disk.image.data = file + used;
            disk.image.size = length;
            world.disks.push_back(disk);
            used += length;
        }
        while (world.disks.size() > 1 && world.disks.back().image.size == 0) world.disks.pop_back();
        world.diskInDrive = (int)(h[3] % (world.disks.size() + 1)) - 1;
        for (int k = 0; k < 4; k++) world.diskChoices.push_back(h[18] >> (2 * k) & 3);
    }
    if (h[19] != 0) world.freeSpace = (uint64_t)h[19] << 10;
    standin::Reset(world);
    TheRun.firstCreated = standin::Files.size();
    for (const standin::CreatedFile& file : standin::Files) {
        TheRun.declared.push_back({(uint32_t)file.bytes.size(), oracle::Crc32(file.bytes), 0, 0});
        TheRun.oldKeys.push_back(file.key);
    }

    // The state start-up leaves for a run (see program/ and the extraction tests' session).
    CopyText(SelfPath, TheRun.spanned ? SPANNED_SELF_PATH : SELF_PATH, PATH_BUFFER);
    CopyText(DestinationFolder, DESTINATION, PATH_BUFFER);
    OverwriteWithoutPrompt = (options & RUN_OVERWRITE) != 0;
    AutoMode = false;
    MainWindow = 0;
    StoredPassword = passwordLength != 0 ? TheRun.password : 0;
    PasswordNeeded = false;
    SpannedSet = TheRun.spanned;
    SpanFilesAreExe = (options & RUN_SPAN_EXE) != 0;
    uint32_t flags = (TheRun.spanned ? SFX_SPANNED : 0) | (SpanFilesAreExe ? SFX_SPAN_EXE : 0) |
                     (OverwriteWithoutPrompt ? SFX_OVERWRITE : 0) | (StoredPassword ? SFX_PASSWORD : 0);
    SfxHeader.flags = flags;
    SfxHeader.archiveOffset = TheRun.archiveOffset;
    SfxHeader.totalUncompressed = 0;
    ArchiveFile = 0;
    OutputFile = 0;
    CurrentDisk = 1;
    memcpy(Window, WindowAtStartup, WINDOW_ALLOCATION);
    KnownInRun.clear();
    StopForKnown = false;
}

// Opens the archive and runs the extraction as start-up's main routine does, under a recovery
// point of start-up's own: the run must never return to it. Returns the run's result.
__attribute__((noinline)) int RunUnderStartupPoint() {
    RecoveryPoint startupPoint;
    static int result;
    result = -1;
    if (ARM_RECOVERY_POINT(startupPoint) == RECOVERY_ARMED) {
        if (!SpannedSet) OpenArchive();
        result = RunExtraction();
    } else {
        Report("left-recovery", "control came back to start-up's recovery point during the run");
    }
    ActiveRecoveryPoint = 0;
    return result;
}

// ---- Checks after the run ------------------------------------------------------------------

bool IsErrorBox(const standin::Box& box) { return (box.style & MB_ICONMASK) == MB_ICONERROR; }
UINT Buttons(const standin::Box& box) { return box.style & MB_TYPEMASK; }

void CheckBoxes() {
    for (const standin::Box& box : standin::Boxes) {
        if (!IsErrorBox(box)) continue;
        bool known = false;
        for (const std::string& start : ErrorTexts)
            if (!start.empty() && box.text.compare(0, start.size(), start) == 0) known = true;
        if (!known) Report("failure-message", "an error box with an empty or unknown text: \"" + box.text + "\"");
    }
}

void CheckEnding(int result) {
    const standin::Event* last = standin::Events.empty() ? nullptr : &standin::Events.back();
    const standin::Box* lastBox = last && last->kind == standin::EVENT_BOX ? &standin::Boxes[last->index] : nullptr;
    bool stopped = false, errorShown = false;
    for (const standin::Event& event : standin::Events) stopped |= event.kind == standin::EVENT_STOP_GRANTED;
    for (const standin::Box& box : standin::Boxes) errorShown |= IsErrorBox(box);

    bool byUser = (last && last->kind == standin::EVENT_STOP_GRANTED) ||
                  (lastBox && Buttons(*lastBox) == MB_ABORTRETRYIGNORE && lastBox->answer == IDABORT) ||
                  (lastBox && Buttons(*lastBox) == MB_OKCANCEL && lastBox->answer == IDCANCEL);
    if (result == RUN_FAILED) {
        bool byMessage = lastBox && IsErrorBox(*lastBox);
        if (!byMessage && !byUser) Report("failure-message", "the run failed without an error box or the user's stop");
    } else if (result == RUN_STOPPED) {
        if (!byUser) Report("failure-message", "the run was stopped without the user's stop, Abort or Cancel");
    } else if (result == RUN_CANCELLED) {
        if (!(lastBox && Buttons(*lastBox) == MB_YESNOCANCEL && lastBox->answer == IDCANCEL))
            Report("cancel", "the run was cancelled without Cancel at the overwrite question");
    } else if (result == RUN_COMPLETE) {
        if (errorShown) Report("success-with-error", "success after an error box");
        if (stopped) Report("success-with-error", "success after the user's stop");
    } else {
        Report("result", "a run result out of range: " + std::to_string(result));
    }
}

// Whatever the run came to: the files it leaves were finished, the old ones are all there.
void CheckNothingLost() {
    std::set<std::string> present;
    for (size_t k = 0; k < standin::Files.size(); k++) {
        const standin::CreatedFile& file = standin::Files[k];
        if (!file.present) continue;
        present.insert(file.key);
        if (k >= TheRun.firstCreated && (file.open || !file.timeSet))
            Report("left-behind", "the run left " + file.path + " (" + std::to_string(file.bytes.size()) +
                                      " bytes) unfinished");
    }
    for (const std::string& key : TheRun.oldKeys)
        if (present.count(key) == 0) Report("old-file-lost", "the file " + key + " that was there before the run is gone");
}

// Success: each created file as its header declared it.
void CheckCreatedFiles() {
    for (size_t k = TheRun.firstCreated; k < standin::Files.size(); k++) {
        const standin::CreatedFile& file = standin::Files[k];
        const Declared& declared = TheRun.declared[k];
        if (file.bytes.size() != declared.size)
            Report("entry-size", "success with " + file.path + " of " + std::to_string(file.bytes.size()) +
                                     " bytes, declared " + std::to_string(declared.size));
        uint32_t crc = oracle::Crc32(file.bytes);
        if (crc != declared.crc)
            Report("entry-crc", "success with " + file.path + " of CRC " + Hex(crc) + ", declared " + Hex(declared.crc));
    }
}

std::string ExpectedKey(const std::string& name) {
    std::string relative = name;
    if (!relative.empty() && (relative[0] == '/' || relative[0] == '\\')) relative.erase(0, 1);
    std::string key;
    standin::Canonical(std::string(DESTINATION) + "\\" + relative, &key);
    return key;
}

// Success on a single file: the run did what the reference walk says the archive holds.
// Where the archive has a folder entry whose data the stub walks as records, the two walks part
// by the stub's own rule: what follows from that is reported as "folder-data".
void CheckAgainstWalk() {
    oracle::Walk walk = oracle::WalkArchive(TheRun.archive, TheRun.archiveOffset);
    auto walkCheck = [&](const char* check) { return walk.folderWithData.empty() ? check : "folder-data"; };
    if (!walk.failure.empty()) {
        Report(walkCheck("success-walk"), "success, but the records do not reach an end record: " + walk.failure);
        return;
    }
    size_t locals = walk.entries.size();
    if (locals != walk.centralHeaders || locals != walk.endEntriesTotal || locals != walk.endEntriesOnDisk)
        Report(walkCheck("entry-count"), "success with " + std::to_string(locals) + " local headers, " +
                                  std::to_string(walk.centralHeaders) + " central headers, end record " +
                                  std::to_string(walk.endEntriesOnDisk) + "/" + std::to_string(walk.endEntriesTotal));

    size_t next = TheRun.firstCreated, declined = 0, noAnswers = 0;
    for (const standin::Box& box : standin::Boxes) noAnswers += Buttons(box) == MB_YESNOCANCEL && box.answer == IDNO;
    for (const oracle::Entry& entry : walk.entries) {
        std::string key = ExpectedKey(entry.name);
        if (entry.folder) {
            if (!standin::FolderExists(key)) Report(walkCheck("folder-missing"), "success without the folder " + key);
            continue;
        }
        // The file written for this entry, if any: created at the entry's output path while the
        // archive stood at the entry's data.
        uint64_t dataAt = entry.dataAt + ((entry.flags & 1) ? 12 : 0);
        if (next >= standin::Files.size() || standin::Files[next].key != key || TheRun.declared[next].dataAt != dataAt) {
            declined++;
            continue;
        }
        const standin::CreatedFile& file = standin::Files[next++];
        bool complete = false, refused = false;
        std::string why;
        std::vector<uint8_t> expected = oracle::EntryContent(TheRun.archive, entry, StoredPassword,
                                                             file.bytes.size() + 1, &complete, &refused, &why);
        // A distance before the entry's first byte is a fault of its own (the decoder copies what
        // the window held before); any other difference is "entry-data".
        const char* check = refused && why == "invalid distance too far back" ? "stale-window" : "entry-data";
        if (expected != file.bytes)
            Report(check, "success with " + file.path + " (" + std::to_string(file.bytes.size()) +
                                     " bytes) unlike its entry's data (" + std::to_string(expected.size()) +
                                     " bytes" + (refused ? ", zlib: " + why : "") +
                                     (complete ? "" : ", no complete stream") + ")");
    }
    if (next != standin::Files.size())
        Report(walkCheck("entry-missing"), "success with " + std::to_string(standin::Files.size() - next) +
                                    " created files that no entry names in order, first " + standin::Files[next].path);
    if (declined != noAnswers)
        Report(walkCheck("entry-missing"), "success with " + std::to_string(declined) + " file entries not written, " +
                                    std::to_string(noAnswers) + " declined by the user");
}

void CheckRun(int result) {
    if (standin::OpenWriteHandles() != 0) Report("open-file", "an output file is still open after the run");
    if (standin::RefusedDosTimes != 0) Report("file-time", "a file stamp that DosDateTimeToFileTime refuses");
    CheckBoxes();
    CheckNothingLost();
    if (!KnownInRun.empty()) return;
    CheckEnding(result);
    if (result != RUN_COMPLETE) return;
    CheckCreatedFiles();
    if (!TheRun.spanned) CheckAgainstWalk();
}

}  // namespace

// ---- The stand-in's hooks ------------------------------------------------------------------

namespace standin {

void OnFileCreated(size_t index) {
    (void)index;
    uint64_t at = HandlePosition(ArchiveFile);
    TheRun.declared.push_back({EntryUncompressedSize, LocalHeader.crc32, at, at + EntryDataLeft});
}

void OnFileWritten(size_t index, size_t n) {
    (void)n;
    const CreatedFile& file = Files[index];
    const Declared& declared = TheRun.declared[index];
    if (file.bytes.size() > declared.size)
        Report("declared-size", file.path + " grew to " + std::to_string(file.bytes.size()) +
                                    " bytes, its entry declares " + std::to_string(declared.size));
}

// The entry's data must have been read to its end before the walk reads on: whatever of it
// remains is no record.
void OnFileClosed(size_t index) {
    uint64_t at = HandlePosition(ArchiveFile), end = TheRun.declared[index].dataEnd;
    if (!SpannedSet && at < end)
        TheRun.unreadData = Files[index].path + ": " + std::to_string(end - at) + " bytes of its entry's data unread";
}

void OnArchiveSeek(int64_t distance, int origin, bool refused) {
    if (origin == FILE_CURRENT && distance < 0)
        Report("backward-skip", "the archive position moved back by " + std::to_string(-distance));
    if (refused && !SpannedSet) TheRun.seekRefused = true;
}

void OnArchiveRead(size_t n) {
    if (n != 0 && !TheRun.unreadData.empty())
        Report("unread-data", "the walk reads on inside an entry's data: " + TheRun.unreadData);
    if (n != 0 && TheRun.seekRefused)
        Report("failed-seek", "the walk read on after a seek that Windows refused (the position stayed)");
}

void Violation(const char* check, const std::string& detail) {
    fprintf(stderr, "extraction fuzz: %s: %s\n", check, detail.c_str());
    abort();
}

}  // namespace standin

// ---- The run's hooks (archive/run_hooks.h) -------------------------------------------------

void ReportRunStarted() {}
void ReportEntryStarted() {}
void ReportBytesDone() {}
void ReportBoxComing() {}

bool StopRequested() {
    TheRun.stopQuestions++;
    bool stop = (TheRun.stopAt != 0 && TheRun.stopQuestions == TheRun.stopAt) || StopForKnown || BytesDone >= OUTPUT_BUDGET;
    if (stop) standin::Events.push_back({standin::EVENT_STOP_GRANTED, 0});
    return stop;
}

// ---- Entry ---------------------------------------------------------------------------------

RunOutcome RunFuzzInput(const uint8_t* data, size_t size) {
    RunOutcome outcome;
    if (size < RUN_HEADER_SIZE) return outcome;
    PrepareStartup();
    Prepare(data, size);
    int result = RunUnderStartupPoint();
    if (ArchiveFile != 0) _lclose(ArchiveFile);
    ArchiveFile = 0;
    CheckRun(result);

    outcome.ran = true;
    outcome.result = result;
    for (const standin::Box& box : standin::Boxes)
        if (IsErrorBox(box)) outcome.errorText = box.text;
    outcome.filesCreated = standin::Files.size() - TheRun.firstCreated;
    for (size_t k = TheRun.firstCreated; k < standin::Files.size(); k++) outcome.filesLeft += standin::Files[k].present;
    outcome.knownFinding = KnownInRun;
    return outcome;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RunFuzzInput(data, size);
    return 0;
}
