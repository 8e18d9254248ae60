// The world behind the stand-in Windows calls (windows.h in this folder), as the fuzz target
// prepares and inspects it: an in-memory file system with one drive C: (and a removable drive
// A: holding the disks of a spanned set), the archive as a read-only file, a scripted user who
// answers message boxes, and a log of what the code under test did.
//
// What it models, as Windows does it:
//   - paths: '\' and '/' separate; doubled separators collapse; a component of two or more
//     dots (spaces between or after them allowed) goes up one folder; trailing dots and spaces
//     of a component are dropped; names compare without regard to ASCII case;
//   - SetFilePointer: positions are 64-bit, as in the NT family; a position below 0 is refused
//     (0xFFFFFFFF, the position stays), a position past the end is allowed and later reads there
//     return 0 bytes;
//   - _lcreat / CreateDirectoryA fail when the parent folder is missing, for names with
//     characters Windows refuses (<>"|?* and control characters), and CreateDirectoryA when the
//     name exists; FindFirstFileA matches '*' and '?' in the last component.
// What it checks itself (Violation, which aborts): no file or folder is ever created outside
// the destination folder, on a device name (CON, NUL.txt, COM1 .log, ...) or as an alternate
// data stream; the read buffer given to _lread is addressable for the whole count (under ASan).
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include <windows.h>

namespace standin {

// The archive file: the input bytes with an optional stretch of zero bytes (a "hole") inserted
// at holeAt, so that archives of several GiB cost nothing; reads of the hole return zeros.
struct FileImage {
    const uint8_t* data = nullptr;
    size_t size = 0;
    uint64_t holeAt = 0;     // clamped to size
    uint64_t holeSize = 0;
    uint64_t Size() const { return size + holeSize; }
    // Copies up to n bytes from offset at; returns the count copied (0 at or past the end).
    size_t Read(uint64_t at, void* out, size_t n) const;
};

// One disk of a spanned set in drive A: its volume label and its one archive file.
struct Disk {
    std::string label;       // "PKBACK# 001"
    std::string fileName;    // "SETUP.ZIP" (the folder is the drive's root)
    FileImage image;
};

// What the user does with drive A: when a box asks for a disk.
enum DiskChoice {
    DISK_ASKED_FOR = 0,                // puts in the disk whose number the box names
    DISK_LEFT_AS_IT_IS = 1,
    DISK_AFTER_THE_ONE_ASKED_FOR = 2,  // a wrong disk
    DISK_TAKEN_OUT = 3,                // leaves the drive empty
};

struct Box {
    std::string text;
    std::string caption;
    UINT style = 0;
    int answer = 0;
};

// One _lcreat: a new file (or an existing one cut to 0 bytes), with every byte written to it.
struct CreatedFile {
    std::string path;        // as the code under test spelt it
    std::string key;         // canonical form (Canonical)
    std::vector<uint8_t> bytes;
    bool open = true;
    bool present = true;     // false once DeleteFileA removed it (MoveFileA changes path and key)
    bool timeSet = false;
    FILETIME time = {0, 0};
};

enum EventKind { EVENT_BOX, EVENT_FILE_CREATED, EVENT_FOLDER_CREATED, EVENT_STOP_GRANTED };
struct Event {
    EventKind kind;
    size_t index;            // into Boxes, Files or Folders; 0 for EVENT_STOP_GRANTED
};

// What a run did, in order.
extern std::vector<Box> Boxes;
extern std::vector<CreatedFile> Files;
extern std::vector<std::string> Folders;   // canonical keys of created folders
extern std::vector<Event> Events;
// DosDateTimeToFileTime calls that were refused (an invalid date or time was passed).
extern int RefusedDosTimes;

// The world before a run. The archive file is created at archivePath on drive C: (its folders
// too); the destination folder exists beforehand when destinationExists. The scripted answers
// are 2-bit choices taken one per box in order (see MessageBoxA in standin.cpp); later boxes get
// the answer that ends the question (Yes to overwrite, Abort, Cancel).
struct World {
    FileImage archive;
    std::string archivePath = "C:\\sfx\\setup.exe";
    std::string destination = "C:\\dest";
    bool destinationExists = false;
    std::vector<uint8_t> answers;
    // Spanned sets: the disks, and which one is in drive A: at the start (-1: none). When a box
    // asks for a disk, the user first acts as the next entry of diskChoices says (DiskChoice);
    // when the choices run out, puts in the disk asked for.
    std::vector<Disk> disks;
    int diskInDrive = -1;
    std::vector<int> diskChoices;
    // The bytes drive C: takes for the files the run writes, in all (the drive fills up: a write
    // that does not fit writes what fits and returns that count, as a full disk does).
    uint64_t freeSpace = UINT64_MAX;
    // Files in the destination folder before the run (the folder then exists): name, bytes.
    std::vector<std::pair<std::string, std::vector<uint8_t>>> existingFiles;
};
void Reset(const World& world);

// The disk in drive A: now (-1: none).
int DiskInDrive();
// Where the file of a handle stands (0 for an unknown handle).
uint64_t HandlePosition(HFILE file);
// The files under the destination folder now, by canonical key, with their bytes (those of
// World::existingFiles too, as they are now).
std::vector<std::pair<std::string, std::vector<uint8_t>>> PresentFiles();
// Handles open for writing, and open at all.
int OpenWriteHandles();
int OpenHandles();

// The canonical key of an absolute drive path ("c:\dest\a\b.txt"), false for anything else
// (relative, UNC, device paths). See the path rules above.
bool Canonical(const std::string& path, std::string* key);
// True when key is folder or lies below it.
bool InsideFolder(const std::string& key, const std::string& folderKey);
// True when the canonical key names an existing folder or file.
bool FolderExists(const std::string& key);

// Hooks the fuzz target supplies: a file was just created (Files.back()), n bytes were just
// appended to Files[index], Files[index] was just closed; an archive file (of drive C: or a disk) was asked to move (refused:
// the position stayed) or gave n bytes to a read.
void OnFileCreated(size_t index);
void OnFileWritten(size_t index, size_t n);
void OnFileClosed(size_t index);
void OnArchiveSeek(int64_t distance, int origin, bool refused);
void OnArchiveRead(size_t n);
// Reports a broken invariant and aborts (supplied by the target, which may keep known ones).
[[noreturn]] void Violation(const char* check, const std::string& detail);

}  // namespace standin
