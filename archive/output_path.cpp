// The output path of an entry: the destination folder joined with the entry name.
#include "archive/entry_extractor.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/paths.h"
#include "base/shared_state.h"
#include "format/path_separator.h"

char OutputPath[PATH_BUFFER];

// Builds DestinationFolder, a separator and the entry name without one leading '/' or '\' into
// path (JOIN_BUFFER bytes), with every '/' turned into '\'. A result longer than Windows takes
// (MAX_PATH, NUL included) is refused with MSG_PATH_TOO_LONG naming the entry, so nothing is
// ever written past OutputPath or the name buffers.
static void BuildEntryPath(char* path) {
    path[0] = 0;
    if (DestinationFolder[0] != 0) {
        CopyText(path, DestinationFolder, JOIN_BUFFER);
        AppendSeparator(path);
    }
    const char* name = EntryName;
    if (IsSeparator((uint8_t)*name)) name++;
    if (!AppendText(path, name, JOIN_BUFFER) || TextLength(path) >= MAX_PATH) {
        wsprintfA(MessageBuffer, CatalogueText(MSG_PATH_TOO_LONG), CurrentFileName);
        FatalError(MessageBuffer);
    }
    for (char* p = path; *p != 0; p++)
        if (*p == '/') *p = '\\';
}

void JoinOutputPath() {
    char path[JOIN_BUFFER];
    BuildEntryPath(path);
    CopyText(OutputPath, path, sizeof OutputPath);
}
