// The numbered message texts (entries 0..51) and the main dialog template (entry 52), held in
// the unpacked resource block.
#pragma once
#include <stdint.h>

enum MessageNumber {
    MSG_INCOMPLETE = 0,
    MSG_INSERT_DISK = 1,
    MSG_DISK_LABEL = 4,
    MSG_NO_PASSWORD = 5,
    MSG_WRONG_PASSWORD = 6,
    MSG_WORD_NOAUTO = 7,
    MSG_SETUP_TITLE = 8,
    MSG_WORD_AUTO = 9,
    MSG_NEEDS_WIN32 = 10,
    MSG_ABORT_QUESTION = 11,
    MSG_UNZIP_ABORTED = 13,
    MSG_OVERWRITE_QUESTION = 16,
    MSG_NO_FOLDER = 17,
    MSG_FILES_UNZIPPED = 21,
    MSG_INTRO = 22,
    MSG_ARCHIVER_MISSING = 27,
    MSG_CANNOT_CREATE_FILE = 28,
    MSG_UNSUPPORTED_METHOD = 29,
    MSG_BAD_CRC = 30,
    MSG_INVALID_HEADER = 31,
    MSG_CANNOT_CREATE_FOLDER = 32,
    MSG_UNZIPPING = 34,
    MSG_WRITE_ERROR = 35,
    MSG_READ_ERROR = 36,
    MSG_IO_ERROR = 37,
    MSG_HELP = 38,
    MSG_DAMAGED = 39,
    MSG_ABOUT = 43,
    MSG_INVALID_DRIVE = 45,
    MSG_BROWSE_TITLE = 48,
    MSG_TEMP_FOLDER = 49,
    MSG_NAME_TOO_LONG = 50,
    MSG_THIS_FILE = 51,
    MSG_MAIN_DIALOG = 52,
    // Slots that the original numbering leaves free, used for this product's own texts.
    MSG_UNSAFE_NAME = 12,    // "Unsafe file name %s in Zip file - unzip operation cancelled."
    MSG_PATH_TOO_LONG = 14,  // "Path too long for %s - unzip operation cancelled."
    MSG_NAME_NOT_SUPPORTED = 15,  // "File name %s cannot be used on this version of Windows - ..."
    MSG_PART_MISSING = 18,   // "Cannot find %s, the next part of this self-extractor. ..."
    MSG_WRONG_PART = 19,     // "%s is not part %d of this self-extractor ..."
    MSG_NO_INFO_TEXT = 3,    // "This self-extracting Zip file carries no information text."
};

// The unpacked block (5619 bytes), 0 before UnpackResources.
extern char* ResourceBlock;
// Address of entry n inside ResourceBlock; n is always a constant of the caller.
const char* CatalogueText(int n);
