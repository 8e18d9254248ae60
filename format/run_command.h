// The command a self-extractor runs after a complete run (mksfx --run): how the stored text splits
// into the program, an entry of the archive, and the arguments passed on as written. No Windows
// header: mksfx checks the program with these rules when it builds, the stub splits the same
// text the same way before it starts anything.
//
// Format notes: the program is the first word, or the text between a leading pair of double
// quotes when its path holds spaces; '/' and '\' both separate folders. What follows the program
// (after the spaces that end it) is the arguments, byte for byte: they are not split here, the
// started program reads them itself.
#pragma once
#include <stdint.h>

#include "format/sfx_header.h"

// The parts of a stored command: program points into the command (programLength bytes, no
// quotes), arguments at the first byte after the spaces that follow the program (its NUL when
// there are none).
struct RunCommandParts {
    const char* program;
    uint32_t programLength;
    const char* arguments;
};

// The results of SplitRunCommand, each with a fixed meaning.
enum RunCommandResult {
    RUN_COMMAND_OK = 0,             // parts filled
    RUN_COMMAND_EMPTY = 1,          // no program: empty text, only spaces, or ""
    RUN_COMMAND_UNCLOSED_QUOTE = 2, // an opening quote without its closing one
    RUN_COMMAND_STRAY_QUOTE = 3,    // a quote inside the program's path, or text right after the closing quote
    RUN_COMMAND_UNSAFE = 4,         // the path is absolute, too long, not ASCII, a folder (ends in a separator),
                                    // or refused by the safe-name rule
};

// Splits command (NUL-terminated) into its parts and checks the program's path: a relative
// path of at most SFX_NAME_MAX printable ASCII bytes that the safe-name rule accepts, not ending
// in a separator. Leading spaces before the program are skipped.
RunCommandResult SplitRunCommand(const char* command, RunCommandParts* parts);

// Writes folder, one '\', and the program's path with every '/' made '\' into out (capacity
// bytes, NUL included); a folder that already ends in '\' or '/' gets no second one. False,
// with out empty, when the result does not fit.
bool ComposeProgramPath(const char* folder, const RunCommandParts& parts, char* out, uint32_t capacity);
