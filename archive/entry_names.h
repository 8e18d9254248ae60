// Entry names beyond the stored bytes: the name that counts (format/entry_name.h), and, for a
// name that is UTF-8, the path and the calls it is created with. A UTF-8 name that converts
// exactly to the ANSI code page takes the ANSI calls like any other name (EntryName then holds
// its ANSI bytes); any other takes the wide-character calls of the NT family, and is refused
// where they are missing.
#pragma once
#include <stdint.h>

#include "archive/entry_extractor.h"
#include "base/win.h"
#include "format/entry_name.h"

// UTF-16 units of the wide output path buffer: the longest destination folder, a separator and
// the longest name fit before the path's length is checked.
enum { WIDE_PATH_BUFFER = JOIN_BUFFER };
static_assert(PATH_BUFFER + 1 + ENTRY_NAME_UNITS <= WIDE_PATH_BUFFER, "the wide join fits");

// Set by TakeEntryName for every entry: the decision on its name, and whether it is UTF-8
// (EntryUnicodeName.wide holds it).
extern DecidedEntryName EntryUnicodeName;
extern bool EntryNameIsUnicode;
// Set by PrepareOutputPath: the entry is created with the wide calls at WideOutputPath, and
// OutputPath holds that path only as it can be shown. The entry's name begins at
// WideOutputPath[WideNameStart], after the destination folder and its separator.
extern bool OutputPathIsWide;
extern WCHAR WideOutputPath[WIDE_PATH_BUFFER];
extern uint32_t WideNameStart;

// Reads the entry's stored name (length bytes) into EntryName and its extra field, decides which
// name counts and sets CurrentFileName to it as it can be shown. Refuses, before anything is
// made for the entry, a name that is unsafe or not strict UTF-8 (MSG_UNSAFE_NAME) and a Unicode
// Path field's name longer than SFX_NAME_MAX (MSG_NAME_TOO_LONG).
void TakeEntryName(uint16_t length);
// A folder entry: the name that counts ends in '/' or '\'.
bool EntryIsFolder();
// JoinOutputPath for a code-page name or a UTF-8 name with an exact ANSI form; for any other,
// the wide path, refused when longer than MAX_PATH - 1 characters (MSG_PATH_TOO_LONG) or when
// the wide calls are missing (MSG_NAME_NOT_SUPPORTED).
void PrepareOutputPath();
// CreateFolders, or its wide counterpart for a wide output path.
void CreateEntryFolders();
void CreateWideFolders();
// Forgets which wide folders CreateWideFolders has seen exist (at the start of every run).
void ForgetKnownWideFolders();
// True when a file or folder exists at the output path (FindFirstFileA or GetFileAttributesW).
bool OutputPathExists();
// Creates (or truncates) the output file: _lcreat(path, 0), or CreateFileW with the same access
// and sharing for a wide output path. HFILE_ERROR on failure.
HFILE CreateOutputFileNamed(const char* path);
// Tells the safe-name rule which bytes spell the superscript digits 1-3 in this system's ANSI
// code page (at the start of every run: cheap, and no start-up code needs to know).
void LearnCodePageSuperscripts();
