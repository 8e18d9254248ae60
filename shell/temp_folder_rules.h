// The decisions of --temp that need no Windows: the name of the folder made for one run, and what
// removal does with each thing it finds inside it. No Windows header: tested natively;
// temp_folder.cpp makes the calls.
#pragma once
#include <stdint.h>

// Writes tempPath (the user's temporary folder, as the system reports it), a '\' unless it ends
// in one, and "BSX" with number as 8 hexadecimal digits and ".tmp" into out (capacity bytes, NUL
// included). False, with out empty, when it does not fit.
bool ComposeTempFolderName(const char* tempPath, uint32_t number, char* out, uint32_t capacity);

// What removal does with one thing a folder search found inside the folder being removed.
enum RemovalStep {
    REMOVAL_SKIP = 0,           // "." or "..": not a thing of this folder
    REMOVAL_DESCEND = 1,        // a plain folder: empty it, then remove it
    REMOVAL_UNLINK_FOLDER = 2,  // a folder that is a link or junction: remove the link alone,
                                // never look inside (it may lead out of the folder)
    REMOVAL_DELETE_FILE = 3,    // a file, or a link to a file: delete the name, which never
                                // touches a link's target
};

// The attribute bits of the folder search that count here (the system's values).
enum : uint32_t { REMOVAL_ATTRIBUTE_DIRECTORY = 0x10, REMOVAL_ATTRIBUTE_REPARSE_POINT = 0x400 };

// The step for a found name and its attributes as the search reports them (for a link: the
// link's own attributes, the reparse-point bit set).
RemovalStep ChooseRemovalStep(const char* name, uint32_t attributes);
// The same for a UTF-16 name (NUL-terminated), as the wide-character search reports it.
RemovalStep ChooseRemovalStep(const uint16_t* name, uint32_t attributes);
