// The stand-in Windows calls over an in-memory world (see standin.h for what is modelled and
// what is checked on the way).
#include "standin.h"

#include <stdarg.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define STANDIN_ASAN 1
#endif
#endif

namespace standin {

// Every message box shown in the run, in order, with its answer filled in once the scripted user
// has chosen; Reset empties it.
std::vector<Box> Boxes;
// Records are never removed during a run: a replaced or deleted file stays with present false, so
// the indices held by Names, Handles and Events keep pointing at the right record.
std::vector<CreatedFile> Files;
// Canonical keys of the folders CreateDirectoryA made, indexed by EVENT_FOLDER_CREATED events.
std::vector<std::string> Folders;
// The ordered log of creations and boxes; each event's index points into Files, Folders or Boxes
// according to its kind.
std::vector<Event> Events;
// Counts DosDateTimeToFileTime calls refused for an impossible date or time.
int RefusedDosTimes;

namespace {

// Compared after lower-casing; COM1 to COM9 and LPT1 to LPT9 are matched separately in
// IsDeviceComponent.
const char* const DeviceNames[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};

// A name in the file system: a folder, a created file (an index into Files), the archive
// file of drive C: or the archive file of a disk in drive A:.
enum NodeKind { NODE_FOLDER, NODE_CREATED, NODE_ARCHIVE };
struct Node {
    NodeKind kind = NODE_FOLDER;
    std::string name;        // last component as created
    size_t file = 0;         // NODE_CREATED: index into Files
};

// Exactly one side applies: a non-null image means an archive read, otherwise file indexes Files.
// The position may lie past the end, where reads return 0 bytes.
struct Handle {
    const FileImage* image = nullptr;   // a read-only archive file
    size_t file = 0;                    // else: index into Files
    uint64_t position = 0;
    // Set only by _lcreat; _lwrite and SetFileTime refuse handles without it, and _lclose calls
    // OnFileClosed only for them.
    bool writable = false;
};

// A copy of the world given to Reset; archive handles point at its archive and disk images.
World TheWorld;
// Ordered by key, so a wildcard search in FindFirstFileA returns the first matching child in key
// order.
std::map<std::string, Node> Names;     // canonical key -> node, drive C: only
std::map<int, Handle> Handles;
// Grows by one for each handle, so a closed handle's number is never handed out again in the same
// run.
int NextHandle;
// Position in TheWorld.answers; Answer consumes one entry per box that has a scripted answer.
size_t NextAnswer;
// Position in TheWorld.diskChoices, consumed by ActOnDiskRequest.
size_t NextDiskChoice;
int DriveA;                            // index into TheWorld.disks, -1 when empty
// Starts at 1000 in Reset; GetTickCount adds 16 per call, so time moves the same way in every run.
DWORD Ticks;
HCURSOR CurrentCursor;
// Bytes by which the run has grown files, held against TheWorld.freeSpace; DeleteFileA gives a
// deleted file's size back.
uint64_t SpaceUsed;

// ASCII only: bytes of 0x80 and above pass unchanged whatever the locale.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }
bool IsSeparatorChar(char c) { return c == '\\' || c == '/'; }

std::string LowerText(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = Lower(c);
    return out;
}

// "c:\a\b" gives "c:\a", while "c:\a" and "c:\" itself both give the root "c:\".
std::string ParentKey(const std::string& key) {
    size_t cut = key.find_last_of('\\');
    if (cut == std::string::npos || cut < 3) return key.substr(0, 3);   // "c:\"
    return key.substr(0, cut);
}

// Trailing separators are skipped first, so "c:\x\y\" gives "y"; for a bare root "c:\" the result
// is "c:".
std::string LastComponent(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && IsSeparatorChar(path[end - 1])) end--;
    size_t start = end;
    while (start > 0 && !IsSeparatorChar(path[start - 1])) start--;
    return path.substr(start, end - start);
}

// The part of a component Windows looks at for device names: before the first '.', without
// trailing spaces.
bool IsDeviceComponent(const std::string& component) {
    // "CON.txt" gives "con" and "nul  .log" gives "nul"; with no dot the whole component is the
    // stem.
    std::string stem = component.substr(0, component.find('.'));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    stem = LowerText(stem);
    for (const char* device : DeviceNames)
        if (stem == device) return true;
    // Exactly one digit from 1 to 9 follows, so "com0" and "com10" are not devices here.
    return stem.size() == 4 && (stem.compare(0, 3, "com") == 0 || stem.compare(0, 3, "lpt") == 0) &&
           stem[3] >= '1' && stem[3] <= '9';
}

bool HasRefusedCharacter(const std::string& component) {
    // The test for c < 0x20 comes first, so a NUL byte never reaches strchr, which would otherwise
    // match the string's terminator.
    for (unsigned char c : component)
        if (c < 0x20 || strchr("<>\"|?*", c) != nullptr) return true;
    return false;
}

// Every component after the drive of an absolute path, as written (empty ones dropped).
std::vector<std::string> Components(const std::string& path) {
    // Starts at index 3 to skip "X:\", so the path must already be drive-absolute; "c:\a//b\"
    // gives {"a", "b"}, and "." or ".." stay as written.
    std::vector<std::string> parts;
    std::string part;
    for (size_t k = 3; k <= path.size(); k++) {
        if (k == path.size() || IsSeparatorChar(path[k])) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += path[k];
        }
    }
    return parts;
}

bool IsDriveAbsolute(const std::string& path) {
    // OR-ing 0x20 lower-cases the drive letter, so "C:\" and "c:/" pass while a drive-relative
    // "C:foo" or a "\\server" path does not.
    return path.size() >= 3 && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z') && path[1] == ':' &&
           IsSeparatorChar(path[2]);
}

// The checks every creation passes before Windows would even look at the name: inside the
// destination, no device, no stream.
void CheckCreation(const char* what, const std::string& path, bool folder) {
    std::string key, destination;
    // Both paths go through Canonical, so case, "..", trailing dots and spaces cannot hide a way
    // out of the destination.
    Canonical(TheWorld.destination, &destination);
    if (!Canonical(path, &key)) Violation("outside-destination", std::string(what) + " at a path that is not below a drive: " + path);
    // A file must lie strictly below the destination (its key is longer), while a folder may be
    // the destination itself, so creating the destination folder passes.
    bool inside = folder ? InsideFolder(key, destination) : key.size() > destination.size() && InsideFolder(key, destination);
    if (!inside) Violation("outside-destination", std::string(what) + " outside the destination: " + path + " (" + key + ")");
    // Devices and streams are looked for in the components as written, not in the canonical key,
    // whose trimming would remove the trailing dots and spaces Windows ignores in "con. ".
    for (const std::string& component : Components(path)) {
        if (IsDeviceComponent(component)) Violation("outside-destination", std::string(what) + " on a device name: " + path);
        if (component.find(':') != std::string::npos)
            Violation("outside-destination", std::string(what) + " as an alternate data stream: " + path);
    }
}

// Unlike CheckCreation, which reports a violation, this only makes the call fail, as Windows does
// for such names.
bool NameRefused(const std::string& path) {
    for (const std::string& component : Components(path))
        if (HasRefusedCharacter(component)) return true;
    return false;
}

// A file that is open cannot be removed or renamed, as on Windows (the stub opens its files
// without FILE_SHARE_DELETE).
bool FileIsOpen(size_t index) {
    // Any read or write handle on the record counts, so a file still being read cannot be deleted
    // or moved either.
    for (const auto& handle : Handles)
        if (handle.second.image == nullptr && handle.second.file == index) return true;
    return false;
}

int NewHandle(const Handle& handle) {
    int id = NextHandle++;
    Handles[id] = handle;
    return id;
}

// The pointer stays valid while other handles are added, but not once this handle is erased.
Handle* FindHandle(HFILE file) {
    auto found = Handles.find(file);
    return found == Handles.end() ? nullptr : &found->second;
}

// The file of the disk in drive A: named by path ("A:\SETUP.ZIP"), or null.
const FileImage* DiskFile(const std::string& path) {
    // Only drive A: with a disk in it, and only a single component after "A:\" naming the disk's
    // file case-insensitively; "A:\dir\SETUP.ZIP" gives null.
    if (DriveA < 0 || path.size() < 3 || Lower(path[0]) != 'a') return nullptr;
    const Disk& disk = TheWorld.disks[(size_t)DriveA];
    std::vector<std::string> parts = Components(path);
    if (parts.size() != 1 || LowerText(parts[0]) != LowerText(disk.fileName)) return nullptr;
    return &disk.image;
}

// '*' first tries matching nothing, then swallows one character of the name and tries again; '?'
// takes exactly one character; letters compare case-insensitively, so "*.zip" matches "A.ZIP".
bool WildcardMatch(const char* pattern, const char* name) {
    if (*pattern == 0) return *name == 0;
    if (*pattern == '*') return WildcardMatch(pattern + 1, name) || (*name != 0 && WildcardMatch(pattern, name + 1));
    if (*name == 0) return false;
    return (*pattern == '?' || Lower(*pattern) == Lower(*name)) && WildcardMatch(pattern + 1, name + 1);
}

// Adds a folder node for every prefix ending at a separator and for the whole key: "c:\x\y" adds
// "c:\x" and "c:\x\y"; emplace leaves any existing node under such a key unchanged.
void AddFolders(const std::string& path) {
    std::string key;
    if (!Canonical(path, &key)) return;
    for (size_t at = 3; at <= key.size(); at++) {
        if (at == key.size() || key[at] == '\\') {
            Node node;
            node.kind = NODE_FOLDER;
            node.name = LastComponent(key.substr(0, at));
            Names.emplace(key.substr(0, at), node);
        }
    }
}

// The answer of the scripted user to a box with these buttons.
int Answer(UINT buttons) {
    // Rows are the MB_ button types 0 to 5 in order, columns the scripted choice Y, N or C; where
    // a box lacks the button asked for, another takes its place, so C on MB_YESNO answers IDYES.
    static const int Choices[][3] = {
        {IDOK, IDOK, IDOK},              // MB_OK
        {IDOK, IDCANCEL, IDOK},          // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},    // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},         // MB_YESNOCANCEL
        {IDYES, IDNO, IDYES},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDRETRY},    // MB_RETRYCANCEL
    };
    // The answer each button type gets once the script has run out.
    static const int WhenScriptEnds[] = {IDOK, IDCANCEL, IDABORT, IDYES, IDNO, IDCANCEL};
    // Larger types get IDCANCEL without consuming a scripted answer; the type indexes both tables,
    // so it must stay at most MB_RETRYCANCEL.
    if (buttons > MB_RETRYCANCEL) return IDCANCEL;
    if (NextAnswer >= TheWorld.answers.size()) return WhenScriptEnds[buttons];
    // A 2-bit value of 3 wraps to 0, so it acts as Y.
    int choice = TheWorld.answers[NextAnswer++] % 3;
    return Choices[buttons][choice];
}

// The number of the disk a box asks for ("... insert disk 3 in drive A:." or "... Insert disk
// number 3."), or -1.
int DiskAskedFor(const std::string& text) {
    // Every "disk " is tried in turn, skipping an optional "number "; the first one followed by a
    // digit wins, and atoi reads all the digits, so "insert disk 12" gives 12.
    for (size_t at = text.find("disk "); at != std::string::npos; at = text.find("disk ", at + 1)) {
        size_t digits = at + 5;
        if (text.compare(digits, 7, "number ") == 0) digits += 7;
        if (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') return atoi(text.c_str() + digits);
    }
    return -1;
}

// The index of the disk labelled with number, or -1.
int DiskNumbered(int number) {
    // The number is read by atoi from the ninth character of each label on; the first label with
    // that number wins.
    for (size_t k = 0; k < TheWorld.disks.size(); k++)
        if (atoi(TheWorld.disks[k].label.c_str() + 8) == number) return (int)k;
    return -1;
}

// A box that asks for a disk: the user changes the disk in drive A: before answering, as the
// next scripted choice says; when the choices run out, puts in the disk asked for.
void ActOnDiskRequest() {
    // Without disks nothing changes and no disk choice is consumed.
    if (TheWorld.disks.empty()) return;
    int asked = DiskAskedFor(Boxes.back().text);
    // Once the choices run out, the user always puts in the disk asked for.
    int choice = NextDiskChoice < TheWorld.diskChoices.size() ? TheWorld.diskChoices[NextDiskChoice++] : DISK_ASKED_FOR;
    switch (choice) {
    // When no label carries the number asked for, DiskNumbered gives -1 and the drive is left
    // empty.
    case DISK_ASKED_FOR: DriveA = DiskNumbered(asked); break;
    case DISK_LEFT_AS_IT_IS: break;
    // Puts in the wrong disk: the one numbered one higher than asked, or none if there is no such
    // label.
    case DISK_AFTER_THE_ONE_ASKED_FOR: DriveA = DiskNumbered(asked + 1); break;
    // Any other choice takes the disk out, leaving the drive empty.
    default: DriveA = -1; break;
    }
}

// wsprintfA's conversions: flags '-', '0' and '#', a width, a precision for strings, the size
// letters 'l' and 'h' (every integer is 32 bits, as on Win32), and c, d, i, u, x, X, s, %.
// Like Windows, it writes at most 1024 characters with the NUL.
int Format(char* out, const char* format, va_list args) {
    // Stopping at 1023 characters leaves out[1023] for the NUL, 1024 bytes in all.
    const size_t limit = 1023;
    size_t n = 0;
    auto put = [&](char c) {
        if (n < limit) out[n++] = c;
    };
    for (const char* p = format; *p != 0; p++) {
        if (*p != '%') {
            put(*p);
            continue;
        }
        // Steps past the '%'; a '%' at the very end leaves p on the terminator, which the case 0
        // below handles.
        p++;
        bool left = false, zero = false, alternate = false;
        for (;; p++) {
            if (*p == '-') left = true;
            else if (*p == '0') zero = true;
            else if (*p == '#') alternate = true;
            else break;
        }
        size_t width = 0;
        while (*p >= '0' && *p <= '9') width = width * 10 + (size_t)(*p++ - '0');
        // (size_t)-1 means no limit; only %s uses the precision.
        size_t precision = (size_t)-1;
        if (*p == '.') {
            precision = 0;
            p++;
            while (*p >= '0' && *p <= '9') precision = precision * 10 + (size_t)(*p++ - '0');
        }
        while (*p == 'l' || *p == 'h') p++;
        std::string field;
        switch (*p) {
        case 'c': field = std::string(1, (char)va_arg(args, int)); break;
        case 'd':
        case 'i': {
            // Read as int32_t and widened so the sign shows: a value of -5 prints "-5".
            int32_t value = va_arg(args, int32_t);
            field = std::to_string((long long)value);
            break;
        }
        case 'u': field = std::to_string((unsigned long long)va_arg(args, uint32_t)); break;
        case 'x':
        case 'X': {
            uint32_t value = va_arg(args, uint32_t);
            const char* digits = *p == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
            // Digits are built from the lowest nibble leftwards; do-while makes 0 print "0".
            do {
                field.insert(field.begin(), digits[value & 15]);
                value >>= 4;
            } while (value != 0);
            // The prefix is part of the field, so it counts toward the width and any padding goes
            // in front of it.
            if (alternate) field.insert(0, *p == 'x' ? "0x" : "0X");
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            // A null string prints as "(null)".
            if (text == nullptr) text = "(null)";
            for (size_t k = 0; text[k] != 0 && k < precision; k++) field += text[k];
            // Strings are never zero-padded, whatever the flags say.
            zero = false;
            break;
        }
        // Steps back so the outer loop's p++ lands on the terminator and the loop ends.
        case 0: p--; continue;
        // Any other letter prints itself, so "%%" gives "%".
        default: field = std::string(1, *p); break;
        }
        // Pads on the left unless '-' was given; a field longer than the width is never cut.
        if (field.size() < width) {
            size_t pad = width - field.size();
            if (left) field.append(pad, ' ');
            else field.insert(0, pad, zero ? '0' : ' ');
        }
        // Characters past the limit are dropped, and the returned count covers only those written.
        for (char c : field) put(c);
    }
    out[n] = 0;
    return (int)n;
}

// Days from 1601-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysSince1601(int year, int month, int day) {
    // Days before each month in a common year.
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    int64_t y = year - 1601;
    // Leap days are counted as y/4 - y/100 + y/400 from 1601; for 1980-01-01, y = 379 gives 138335
    // + 94 - 3 + 0 = 138426 days.
    int64_t days = y * 365 + y / 4 - y / 100 + y / 400 + before[month - 1] + day - 1;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // A leap year's extra day counts only once February is over.
    if (leap && month > 2) days++;
    return days;
}

}  // namespace

// The image is the data with holeSize zero bytes inserted at holeAt: for size 10, holeAt 4 and
// holeSize 3, positions 0-3 are data[0..3], 4-6 are zeros, and position 7 on reads data[4] on.
size_t FileImage::Read(uint64_t at, void* out, size_t n) const {
    uint8_t* to = static_cast<uint8_t*>(out);
    // A hole starting past the end is moved to the end, so its zeros are appended.
    const uint64_t hole = holeAt < size ? holeAt : size;
    size_t done = 0;
    // Stops at Size(), so a read at or past the end returns fewer bytes or 0.
    while (done < n && at < Size()) {
        size_t piece;
        if (at < hole) {
            piece = (size_t)std::min<uint64_t>(n - done, hole - at);
            memcpy(to + done, data + at, piece);
        } else if (at < hole + holeSize) {
            piece = (size_t)std::min<uint64_t>(n - done, hole + holeSize - at);
            memset(to + done, 0, piece);
        } else {
            piece = (size_t)std::min<uint64_t>(n - done, Size() - at);
            // Past the hole, the data index is shifted back by holeSize.
            memcpy(to + done, data + (at - holeSize), piece);
        }
        done += piece;
        at += piece;
    }
    return done;
}

// Lower-cases everything, drops "." components, lets ".." go up and trims trailing dots and
// spaces; "C:\Out\sub\..\File.TXT. " gives "c:\out\file.txt". It fails only for a path that is not
// drive-absolute.
bool Canonical(const std::string& path, std::string* key) {
    if (!IsDriveAbsolute(path)) return false;
    std::vector<std::string> kept;
    for (const std::string& component : Components(path)) {
        size_t dots = 0;
        bool dotsAndSpaces = true;
        for (char c : component) {
            if (c == '.') dots++;
            else if (c != ' ') dotsAndSpaces = false;
        }
        if (dotsAndSpaces) {
            // "." (with or without spaces) stays here; two dots or more go up, never above the root.
            if (dots >= 2 && !kept.empty()) kept.pop_back();
            continue;
        }
        std::string trimmed = component;
        while (!trimmed.empty() && (trimmed.back() == '.' || trimmed.back() == ' ')) trimmed.pop_back();
        // Not empty: the component holds a character other than a dot or a space, and trimming
        // stops at it.
        kept.push_back(LowerText(trimmed));
    }
    // The root keeps its backslash ("c:\"); inner components are joined by single backslashes,
    // with none at the end.
    std::string out = std::string(1, Lower(path[0])) + ":\\";
    for (size_t k = 0; k < kept.size(); k++) out += (k ? "\\" : "") + kept[k];
    *key = out;
    return true;
}

bool InsideFolder(const std::string& key, const std::string& folderKey) {
    if (key == folderKey) return true;
    // The trailing backslash keeps "c:\out2" from counting as inside "c:\out"; the root key
    // already ends in one.
    std::string prefix = folderKey.back() == '\\' ? folderKey : folderKey + "\\";
    return key.compare(0, prefix.size(), prefix) == 0;
}

bool FolderExists(const std::string& key) {
    auto found = Names.find(key);
    return found != Names.end() && found->second.kind == NODE_FOLDER;
}

// Must come before each run: all files, folders, handles, boxes and scripted positions of the
// previous run are gone afterwards.
void Reset(const World& world) {
    TheWorld = world;
    Boxes.clear();
    Files.clear();
    Folders.clear();
    Events.clear();
    RefusedDosTimes = 0;
    Names.clear();
    Handles.clear();
    NextHandle = 3;
    NextAnswer = 0;
    NextDiskChoice = 0;
    DriveA = world.diskInDrive;
    Ticks = 1000;
    CurrentCursor = nullptr;

    std::string archiveKey;
    // The archive is placed in the file system only when it lies on drive C:, together with the
    // folders leading to it.
    if (Canonical(world.archivePath, &archiveKey) && archiveKey[0] == 'c') {
        AddFolders(world.archivePath.substr(0, world.archivePath.find_last_of('\\')));
        Node node;
        node.kind = NODE_ARCHIVE;
        node.name = LastComponent(world.archivePath);
        Names[archiveKey] = node;
    }
    // Set after AddFolders, so the root is always a folder node.
    Names["c:\\"] = Node();
    // The destination folder exists beforehand when the world says so or when older files must be
    // placed in it.
    if (world.destinationExists || !world.existingFiles.empty()) AddFolders(world.destination);
    SpaceUsed = 0;
    // Files that were there before the run are records of Files too, written before any event.
    for (const auto& existing : world.existingFiles) {
        // Each name of existingFiles is relative to the destination; these records start closed
        // with a time set, are not logged in Events, are not passed to OnFileCreated, and are not
        // charged to SpaceUsed.
        std::string path = world.destination + "\\" + existing.first, key;
        Canonical(path, &key);
        CreatedFile file;
        file.path = path;
        file.key = key;
        file.bytes = existing.second;
        file.open = false;
        file.timeSet = true;
        Files.push_back(file);
        Node node;
        node.kind = NODE_CREATED;
        node.name = LastComponent(path);
        node.file = Files.size() - 1;
        Names[key] = node;
    }
}

// Only names still bound to a created-file record, in key order: replaced and deleted records are
// left out, while the files placed by Reset are included.
std::vector<std::pair<std::string, std::vector<uint8_t>>> PresentFiles() {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> present;
    for (const auto& name : Names)
        if (name.second.kind == NODE_CREATED) present.emplace_back(name.first, Files[name.second.file].bytes);
    return present;
}

// -1 when the drive is empty.
int DiskInDrive() { return DriveA; }

// Gives 0 for an unknown handle, the same as a handle at the start.
uint64_t HandlePosition(HFILE file) {
    Handle* handle = FindHandle(file);
    return handle ? handle->position : 0;
}

// Counts only the handles made by _lcreat that are still open.
int OpenWriteHandles() {
    int n = 0;
    for (const auto& handle : Handles) n += handle.second.writable;
    return n;
}

int OpenHandles() { return (int)Handles.size(); }

}  // namespace standin

using namespace standin;

extern "C" {

HFILE _lopen(LPCSTR path, int mode) {
    (void)mode;
    std::string text = path;
    Handle handle;
    // The disk in drive A: is tried first; its file is never entered in Names.
    if (const FileImage* disk = DiskFile(text)) {
        handle.image = disk;
        return NewHandle(handle);
    }
    std::string key;
    if (!Canonical(text, &key)) return HFILE_ERROR;
    auto found = Names.find(key);
    // Folders cannot be opened as files.
    if (found == Names.end() || found->second.kind == NODE_FOLDER) return HFILE_ERROR;
    if (found->second.kind == NODE_ARCHIVE) handle.image = &TheWorld.archive;
    else handle.file = found->second.file;
    return NewHandle(handle);
}

HFILE _lcreat(LPCSTR path, int attributes) {
    (void)attributes;
    std::string text = path;
    // The check runs before any of the failures below, so even a creation that fails is checked.
    CheckCreation("file created", text, false);
    std::string key;
    Canonical(text, &key);
    if (NameRefused(text) || text.empty() || IsSeparatorChar(text.back())) return HFILE_ERROR;
    // The parent folder must already exist; no folder is made on the way.
    if (!FolderExists(ParentKey(key))) return HFILE_ERROR;
    auto found = Names.find(key);
    // A folder or the archive under that name makes the creation fail.
    if (found != Names.end() && found->second.kind != NODE_CREATED) return HFILE_ERROR;
    if (found != Names.end()) {
        Files[found->second.file].present = false;   // cut to 0 bytes: a new record takes its name
    }
    CreatedFile file;
    file.path = text;
    file.key = key;
    Files.push_back(file);
    Node node;
    node.kind = NODE_CREATED;
    node.name = LastComponent(text);
    node.file = Files.size() - 1;
    Names[key] = node;
    // Logged before OnFileCreated runs and before the handle exists.
    Events.push_back({EVENT_FILE_CREATED, Files.size() - 1});
    Handle handle;
    handle.file = Files.size() - 1;
    handle.writable = true;
    OnFileCreated(Files.size() - 1);
    return NewHandle(handle);
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    Handle* handle = FindHandle(file);
    if (handle == nullptr) return (UINT)HFILE_ERROR;
#ifdef STANDIN_ASAN
    // The caller's buffer is checked against the full count before anything is copied, so a read
    // into too small a buffer is reported even when fewer bytes would arrive.
    if (count != 0 && __asan_region_is_poisoned(buffer, count) != nullptr)
        Violation("buffer", "_lread of " + std::to_string(count) + " bytes into a smaller buffer");
#endif
    size_t n;
    if (handle->image != nullptr) {
        n = handle->image->Read(handle->position, buffer, count);
    } else {
        const std::vector<uint8_t>& bytes = Files[handle->file].bytes;
        // A created file is read from its current bytes; a position at or past their end yields 0
        // bytes.
        n = handle->position >= bytes.size() ? 0 : std::min<size_t>(count, bytes.size() - handle->position);
        if (n) memcpy(buffer, bytes.data() + handle->position, n);
    }
    handle->position += n;
    // Called for archive and disk reads only, with the count actually delivered, which may be 0.
    if (handle->image != nullptr) OnArchiveRead(n);
    return (UINT)n;
}

// No console: the handle is null and WriteFile always fails.
HANDLE GetStdHandle(DWORD) { return nullptr; }

BOOL WriteFile(HANDLE, const void*, DWORD, DWORD*, void*) { return FALSE; }

UINT _lwrite(HFILE file, LPCCH buffer, UINT count) {
    Handle* handle = FindHandle(file);
    if (handle == nullptr || !handle->writable) return (UINT)HFILE_ERROR;
    std::vector<uint8_t>& bytes = Files[handle->file].bytes;
    // Only growth beyond the current size uses room; overwriting bytes inside the file costs
    // nothing.
    if (handle->position + count > bytes.size()) {
        uint64_t growth = handle->position + count - bytes.size();
        // Room is the free space left, never below 0.
        uint64_t room = TheWorld.freeSpace - std::min(SpaceUsed, TheWorld.freeSpace);
        // With 100 bytes, the position at 100, count 50 and room 20: growth is 50, count becomes
        // 20 and the write comes out short, as on a full drive.
        if (growth > room) count = (UINT)(count - (growth - room));   // the drive is full
        SpaceUsed += std::min(growth, room);
        // After a cut that keeps the write within the old size, no resize is needed.
        if (handle->position + count > bytes.size()) bytes.resize(handle->position + count);
    }
    if (count) memcpy(bytes.data() + handle->position, buffer, count);
    handle->position += count;
    // Reports the count actually written.
    OnFileWritten(handle->file, count);
    return count;
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD origin) {
    // The HANDLE carries an HFILE number, as CreateFileA makes it, so both kinds of handle work
    // here.
    Handle* handle = FindHandle((HFILE)(INT_PTR)file);
    if (handle == nullptr) return 0xFFFFFFFF;
    // With distanceHigh the move is the 64-bit value high:low, otherwise the sign-extended 32-bit
    // distance: -4 from FILE_END of a 100-byte file reaches 96.
    int64_t move = distanceHigh ? (int64_t)((uint64_t)(uint32_t)*distanceHigh << 32 | (uint32_t)distance) : distance;
    uint64_t size = handle->image ? handle->image->Size() : Files[handle->file].bytes.size();
    // Any origin other than FILE_BEGIN or FILE_CURRENT counts as FILE_END.
    int64_t base = origin == FILE_BEGIN ? 0 : origin == FILE_CURRENT ? (int64_t)handle->position : (int64_t)size;
    int64_t target = base + move;
    // Only a target before the start is refused; one past the end is allowed.
    bool refused = target < 0;
    // The archive hook also hears of refused seeks, since it is called before the refusal returns.
    if (handle->image != nullptr) OnArchiveSeek(move, (int)origin, refused);
    if (refused) return 0xFFFFFFFF;
    handle->position = (uint64_t)target;
    if (distanceHigh) *distanceHigh = (LONG)(uint32_t)((uint64_t)target >> 32);
    // On success the low 32 bits of the new position; on refusal 0xFFFFFFFF.
    return (DWORD)(uint64_t)target;
}

HFILE _lclose(HFILE file) {
    auto found = Handles.find(file);
    if (found == Handles.end()) return HFILE_ERROR;
    bool written = found->second.writable;
    size_t index = found->second.file;
    // Erased before OnFileClosed, so the hook already sees the file as no longer open.
    Handles.erase(found);
    if (written) {
        Files[index].open = false;
        OnFileClosed(index);
    }
    return 0;
}

// Only CreateDirectoryA sets it.
static DWORD LastError;

DWORD GetLastError(void) { return LastError; }

BOOL CreateDirectoryA(LPCSTR path, void* security) {
    (void)security;
    // Reset to 0 on every call: only a name already in use gives ERROR_ALREADY_EXISTS, and other
    // failures leave 0.
    LastError = 0;
    std::string text = path;
    CheckCreation("folder created", text, true);
    std::string key;
    Canonical(text, &key);
    if (NameRefused(text)) return 0;
    // A name in use of any kind, file or folder, counts as already existing.
    if (Names.count(key) != 0) {
        LastError = ERROR_ALREADY_EXISTS;
        return 0;
    }
    if (!FolderExists(ParentKey(key))) return 0;
    Node node;
    // A default Node is a folder.
    node.name = LastComponent(text);
    Names[key] = node;
    Folders.push_back(key);
    Events.push_back({EVENT_FOLDER_CREATED, Folders.size() - 1});
    return 1;
}

// Gives at most one match; with no FindNextFileA the search ends there.
HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* found) {
    std::string text = pattern;
    if (text.empty() || IsSeparatorChar(text.back())) return INVALID_HANDLE_VALUE;
    const Node* match = nullptr;
    if (const FileImage* disk = DiskFile(text)) {
        // A single static node shared by every call; found is filled in from it before returning.
        static Node diskNode;
        diskNode.kind = NODE_ARCHIVE;
        diskNode.name = LastComponent(text);
        (void)disk;
        match = &diskNode;
    } else {
        std::string key;
        if (!Canonical(text, &key)) return INVALID_HANDLE_VALUE;
        std::string last = LastComponent(text);
        // Without wildcards in the last component the canonical key is looked up exactly, so any
        // node kind matches.
        if (last.find_first_of("*?") == std::string::npos) {
            auto hit = Names.find(key);
            if (hit != Names.end()) match = &hit->second;
        } else {
            // The key's last component is the pattern itself (lower case); the parent is exact.
            std::string parent = ParentKey(key);
            for (const auto& entry : Names) {
                // Only direct children of the parent take part: the root entries and the parent
                // itself are skipped, and each name is matched as it was created.
                if (entry.first.size() <= 3 || ParentKey(entry.first) != parent || entry.first == parent) continue;
                if (WildcardMatch(last.c_str(), entry.second.name.c_str())) {
                    match = &entry.second;
                    break;
                }
            }
        }
    }
    if (match == nullptr) return INVALID_HANDLE_VALUE;
    memset(found, 0, sizeof *found);
    found->dwFileAttributes = match->kind == NODE_FOLDER ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    // After the memset, copying at most MAX_PATH - 1 characters leaves the name terminated.
    strncpy(found->cFileName, match->name.c_str(), MAX_PATH - 1);
    // Every successful search returns this same value, which FindClose alone accepts.
    return (HANDLE)(INT_PTR)0x5EA4C4;
}

BOOL FindClose(HANDLE search) { return search == (HANDLE)(INT_PTR)0x5EA4C4; }

DWORD GetFileAttributesA(LPCSTR path) {
    WIN32_FIND_DATAA found;
    std::string text = path;
    // Patterns are turned away here, so a wildcard cannot yield attributes through FindFirstFileA.
    if (text.find_first_of("*?") != std::string::npos) return INVALID_FILE_ATTRIBUTES;
    HANDLE search = FindFirstFileA(path, &found);
    if (search == INVALID_HANDLE_VALUE) return INVALID_FILE_ATTRIBUTES;
    FindClose(search);
    return found.dwFileAttributes;
}

BOOL DeleteFileA(LPCSTR path) {
    std::string key;
    if (!Canonical(path, &key)) return 0;
    auto found = Names.find(key);
    // Only created files, including those placed by Reset, can be deleted, and only while no
    // handle is open on them.
    if (found == Names.end() || found->second.kind != NODE_CREATED || FileIsOpen(found->second.file)) return 0;
    Files[found->second.file].present = false;
    // Gives the file's size back, never taking SpaceUsed below 0.
    SpaceUsed -= std::min<uint64_t>(SpaceUsed, Files[found->second.file].bytes.size());
    Names.erase(found);
    return 1;
}

BOOL MoveFileA(LPCSTR from, LPCSTR to) {
    std::string fromKey, toKey;
    // Both names are canonicalized before the check, so a move to a path that is not
    // drive-absolute just fails without being checked.
    if (!Canonical(from, &fromKey) || !Canonical(to, &toKey)) return 0;
    CheckCreation("file moved", to, false);
    auto found = Names.find(fromKey);
    if (found == Names.end() || found->second.kind != NODE_CREATED || FileIsOpen(found->second.file)) return 0;
    // The target must be free (no replacing), its parent must exist and its name must be
    // acceptable.
    if (Names.count(toKey) != 0 || !FolderExists(ParentKey(toKey)) || NameRefused(to)) return 0;
    // The node keeps its Files index, so the record and its bytes follow the rename; no event is
    // logged.
    Node node = found->second;
    node.name = LastComponent(to);
    Names.erase(found);
    Names[toKey] = node;
    Files[node.file].path = to;
    Files[node.file].key = toKey;
    return 1;
}

UINT GetDriveTypeA(LPCSTR root) {
    // Reads root[1], so root must hold at least two characters.
    if (root == nullptr || root[1] != ':') return DRIVE_NO_ROOT_DIR;
    if (Lower(root[0]) == 'c') return DRIVE_FIXED;
    if (Lower(root[0]) == 'a' && !TheWorld.disks.empty()) return DRIVE_REMOVABLE;
    return DRIVE_NO_ROOT_DIR;
}

BOOL GetVolumeInformationA(LPCSTR root, LPSTR name, DWORD nameSize, DWORD* serial, DWORD* componentLength,
                           DWORD* flags, LPSTR fileSystem, DWORD fileSystemSize) {
    (void)fileSystem;
    (void)fileSystemSize;
    std::string label;
    // A: without a disk fails; drive C: has an empty label.
    if (Lower(root[0]) == 'a') {
        if (DriveA < 0) return 0;   // no disk in the drive
        label = TheWorld.disks[(size_t)DriveA].label;
    } else if (Lower(root[0]) != 'c') {
        return 0;
    }
    if (name != nullptr && nameSize != 0) {
        // The label with its NUL must fit, or the call fails.
        if (label.size() + 1 > nameSize) return 0;
        memcpy(name, label.c_str(), label.size() + 1);
    }
    if (serial) *serial = 0x1234ABCD;
    if (componentLength) *componentLength = 255;
    if (flags) *flags = 0;
    return 1;
}

BOOL DosDateTimeToFileTime(WORD date, WORD time, FILETIME* result) {
    // Date bits: day 0-4, month 5-8, years since 1980 9-15; time bits: seconds/2 0-4, minutes
    // 5-10, hours 11-15. 0x0021 is 1 January 1980.
    int day = date & 0x1F, month = (date >> 5) & 0xF, year = 1980 + (date >> 9);
    int seconds = (time & 0x1F) * 2, minutes = (time >> 5) & 0x3F, hours = time >> 11;
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Five bits of seconds/2 reach 62 seconds, so 60 and 62 are refused along with bad months,
    // days and hours; 29 February passes only in a leap year.
    if (month < 1 || month > 12 || day < 1 || day > monthDays[month - 1] || (month == 2 && day == 29 && !leap) ||
        hours > 23 || minutes > 59 || seconds > 59) {
        RefusedDosTimes++;
        return 0;
    }
    // For 1980-01-01 00:00:00: 138426 days times 86400 gives 11960006400 seconds, then
    // 119600064000000000 ticks of 100 ns.
    int64_t total = ((DaysSince1601(year, month, day) * 24 + hours) * 60 + minutes) * 60 + seconds;
    uint64_t ticks = (uint64_t)total * 10000000ULL;
    result->dwLowDateTime = (DWORD)ticks;
    result->dwHighDateTime = (DWORD)(ticks >> 32);
    return 1;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* universal) {
    *universal = *local;   // the stand-in's clock runs on UTC
    return 1;
}

BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) {
    (void)created;
    (void)accessed;
    Handle* handle = FindHandle((HFILE)(INT_PTR)file);
    // Only handles made by _lcreat can be set, and only the last-write time is kept.
    if (handle == nullptr || !handle->writable) return 0;
    if (written != nullptr) {
        Files[handle->file].time = *written;
        Files[handle->file].timeSet = true;
    }
    return 1;
}

HLOCAL LocalAlloc(UINT flags, size_t size) {
    // A size of 0 still gets one byte, so the result is never null for that reason.
    return (flags & LMEM_ZEROINIT) ? calloc(1, size ? size : 1) : malloc(size ? size : 1);
}

HLOCAL LocalFree(HLOCAL block) {
    free(block);
    return nullptr;
}

// Passes the zero-fill bit on, which LocalAlloc tests as LMEM_ZEROINIT; GlobalLock below hands
// back the block itself.
HGLOBAL GlobalAlloc(UINT flags, size_t size) { return LocalAlloc(flags & GMEM_ZEROINIT, size); }
void* GlobalLock(HGLOBAL block) { return block; }
HGLOBAL GlobalFree(HGLOBAL block) { return LocalFree(block); }

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    (void)owner;
    Box box;
    box.text = text != nullptr ? text : "";
    box.caption = caption != nullptr ? caption : "";
    box.style = style;
    // Pushed before ActOnDiskRequest, which reads the text of Boxes.back().
    Boxes.push_back(box);
    // The disk dialogue's boxes (the label box and the insert-disk box) are the only ones with
    // these buttons; the user changes the disk before answering.
    UINT buttons = style & MB_TYPEMASK;
    if (buttons == MB_ABORTRETRYIGNORE || buttons == MB_OKCANCEL) ActOnDiskRequest();
    // Answered after any disk change, so the caller sees the new disk when it checks again.
    Boxes.back().answer = Answer(style & MB_TYPEMASK);
    Events.push_back({EVENT_BOX, Boxes.size() - 1});
    return Boxes.back().answer;
}

HCURSOR SetCursor(HCURSOR cursor) {
    HCURSOR old = CurrentCursor;
    CurrentCursor = cursor;
    return old;
}

// The first call returns 1016.
DWORD GetTickCount(void) { return Ticks += 16; }

int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = Format(buffer, format, args);
    va_end(args);
    return n;
}

BOOL OemToCharBuffA(LPCSTR source, LPSTR destination, DWORD length) {
    // The catalogue is plain ASCII, which both code pages hold alike.
    if (source != destination) memmove(destination, source, length);
    return 1;
}

}  // extern "C"

HANDLE CreateFileA(LPCSTR path, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
    WIN32_FIND_DATAA found;
    // Only CREATE_NEW checks for an existing name; every other disposition creates or replaces the
    // file through _lcreat.
    if (disposition == CREATE_NEW) {
        HANDLE search = FindFirstFileA(path, &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            return INVALID_HANDLE_VALUE;
        }
    }
    HFILE file = _lcreat(path, 0);
    // The HFILE number is carried in the HANDLE, which SetFilePointer and SetFileTime turn back
    // into a number.
    return file == HFILE_ERROR ? INVALID_HANDLE_VALUE : (HANDLE)(INT_PTR)file;
}

// Major version 4 in the low byte with the high bit set, the form GetVersion gives for the Windows
// 95 family.
DWORD GetVersion(void) { return 0x80000004u; }
// Nothing can be looked up at run time: both return null.
HMODULE GetModuleHandleA(LPCSTR) { return nullptr; }
FARPROC GetProcAddress(HMODULE, LPCSTR) { return nullptr; }
BOOL IsDBCSLeadByte(BYTE) { return 0; }

// ASCII converts both ways; any other character does not (the conversion fails).
int MultiByteToWideChar(UINT, DWORD, LPCSTR text, int length, LPWSTR wide, int capacity) {
    // A negative length counts the terminating NUL too.
    int n = length < 0 ? (int)strlen(text) + 1 : length;
    if (n > capacity) return 0;
    for (int i = 0; i < n; i++) {
        // Any byte of 0x80 or above makes the whole conversion fail.
        if ((unsigned char)text[i] >= 0x80) return 0;
        wide[i] = (unsigned char)text[i];
    }
    return n;
}

int WideCharToMultiByte(UINT, DWORD, LPCWSTR wide, int length, LPSTR text, int capacity, LPCSTR, BOOL* usedDefault) {
    int n = 0;
    if (length < 0) {
        while (wide[n]) n++;
        n++;
    } else {
        n = length;
    }
    if (usedDefault) *usedDefault = 0;
    if (n > capacity) return 0;
    for (int i = 0; i < n; i++) {
        // A non-ASCII character sets usedDefault and fails the whole conversion.
        if (wide[i] >= 0x80) {
            if (usedDefault) *usedDefault = 1;
            return 0;
        }
        text[i] = (char)wide[i];
    }
    return n;
}
