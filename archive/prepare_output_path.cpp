// The output path of an entry whose name is UTF-8: the ANSI path of any other name when the name
// converts exactly to the ANSI code page and the path fits the ANSI calls, else a wide path for
// the wide calls. The safe-name decision is made again on the bytes the ANSI calls are given.
#include "archive/entry_names.h"
#include "archive/record_walker.h"
#include "base/bytes.h"
#include "base/catalogue.h"
#include "base/errors.h"
#include "base/shared_state.h"
#include "base/wide_files.h"
#include "base/wide_text.h"
#include "format/path_separator.h"
#include "format/safe_name.h"

bool OutputPathIsWide;
WCHAR WideOutputPath[WIDE_PATH_BUFFER];
uint32_t WideNameStart;

// The ANSI form of a name may take twice its units in bytes (double-byte code pages).
enum { ANSI_NAME_BUFFER = 2 * ENTRY_NAME_UNITS };

static bool IsWideSeparator(WCHAR c) { return c == '\\' || c == '/'; }

[[noreturn]] static void RefuseWithName(int message) {
    wsprintfA(MessageBuffer, CatalogueText(message), CurrentFileName);
    FatalError(MessageBuffer);
}

// DestinationFolder (as the ANSI calls read it), a separator and the name without one leading
// separator, '/' made '\', into WideOutputPath. False when the path is longer than Windows takes:
// MAX_PATH characters with the NUL, counted in UTF-16 units as Windows counts them.
static bool BuildWidePath() {
    uint32_t n = 0;
    if (DestinationFolder[0] != 0) {
        int units = MultiByteToWideChar(CP_ACP, 0, DestinationFolder, -1, WideOutputPath, WIDE_PATH_BUFFER);
        if (units <= 1) return false;
        n = (uint32_t)units - 1;
        if (!IsWideSeparator(WideOutputPath[n - 1])) WideOutputPath[n++] = '\\';
    }
    WideNameStart = n;
    const uint16_t* name = EntryUnicodeName.wide;
    if (IsWideSeparator(*name)) name++;
    for (; *name != 0; name++) WideOutputPath[n++] = *name == '/' ? '\\' : *name;
    WideOutputPath[n] = 0;
    return n < MAX_PATH;
}

// The ANSI form is usable when it holds a separator byte exactly where the name holds a
// separator: on double-byte code pages a trail byte may be 0x5C, which the byte-wise path code
// would take for '\'.
static bool SameSeparators(const char* ansi, const uint16_t* wide) {
    uint32_t bytes = 0, units = 0;
    for (; *ansi != 0; ansi++) bytes += IsSeparator(*ansi);
    for (; *wide != 0; wide++) units += IsWideSeparator(*wide);
    return bytes == units;
}

// The length JoinOutputPath gives DestinationFolder and this name, in bytes without the NUL.
static uint32_t JoinedAnsiLength(const char* name) {
    uint32_t length = TextLength(DestinationFolder);
    if (length != 0 && !IsSeparator(DestinationFolder[length - 1])) length++;
    if (IsSeparator(*name)) name++;
    return length + TextLength(name);
}

void PrepareOutputPath() {
    OutputPathIsWide = false;
    if (!EntryNameIsUnicode) {
        JoinOutputPath();
        return;
    }
    if (!BuildWidePath()) RefuseWithName(MSG_PATH_TOO_LONG);

    char ansi[ANSI_NAME_BUFFER];
    const WCHAR* wideName = reinterpret_cast<const WCHAR*>(EntryUnicodeName.wide);
    bool exact = ExactAnsiText(wideName, ansi, sizeof ansi) && SameSeparators(ansi, EntryUnicodeName.wide);
    if (exact && JoinedAnsiLength(ansi) < MAX_PATH) {
        if (!IsSafeEntryName(ansi)) RefuseWithName(MSG_UNSAFE_NAME);
        CopyText(EntryName, ansi, sizeof EntryName);
        JoinOutputPath();
        return;
    }
    // Outside the NT family the ANSI calls count the path in bytes.
    if (!WideFileCallsPresent()) RefuseWithName(exact ? MSG_PATH_TOO_LONG : MSG_NAME_NOT_SUPPORTED);
    OutputPathIsWide = true;
    ShowableText(WideOutputPath, OutputPath, sizeof OutputPath);
}
