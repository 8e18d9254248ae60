/*
 * Splits the stored run command into the program's path and the arguments, and joins that path to
 * a folder. SplitRunCommand scans the text once, quoted or bare, refuses a missing or misplaced
 * quote, checks the path with IsSafeProgramPath and only then fills the parts; ComposeProgramPath
 * then works on those parts.
 */
#include "format/run_command.h"

#include "format/safe_name.h"

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The program's path as mksfx and the stub accept it (see SplitRunCommand).
bool IsSafeProgramPath(const char* path, uint32_t length) {
    // The length bound also guarantees that copy holds the path and its NUL.
    if (length == 0 || length > SFX_NAME_MAX) return false;
    if (IsSeparator(path[0]) || IsSeparator(path[length - 1])) return false;
    // program points into the command, where a quote or space follows the path, so the safe-name
    // rule reads a NUL-terminated copy.
    char copy[SFX_NAME_MAX + 1];
    for (uint32_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c >= 0x7F) return false;
        copy[i] = path[i];
    }
    copy[length] = 0;
    return IsSafeEntryName(copy);
}

}  // namespace

RunCommandResult SplitRunCommand(const char* command, RunCommandParts* parts) {
    const char* p = command;
    while (IsSpace(*p)) ++p;
    const char* program = p;
    const char* end;
    if (*p == '"') {
        program = ++p;
        while (*p && *p != '"') ++p;
        if (*p != '"') return RUN_COMMAND_UNCLOSED_QUOTE;
        end = p++;
        // Only a space or the end may follow the closing quote: "a b"c is refused.
        if (*p && !IsSpace(*p)) return RUN_COMMAND_STRAY_QUOTE;
    } else {
        while (*p && !IsSpace(*p)) {
            if (*p == '"') return RUN_COMMAND_STRAY_QUOTE;
            ++p;
        }
        end = p;
    }
    if (end == program) return RUN_COMMAND_EMPTY;
    uint32_t length = static_cast<uint32_t>(end - program);
    if (!IsSafeProgramPath(program, length)) return RUN_COMMAND_UNSAFE;
    while (IsSpace(*p)) ++p;
    parts->program = program;
    parts->programLength = length;
    parts->arguments = p;
    return RUN_COMMAND_OK;
}

bool ComposeProgramPath(const char* folder, const RunCommandParts& parts, char* out, uint32_t capacity) {
    uint32_t n = 0;
    for (; folder[n]; ++n) {
        // n + 1 keeps one byte for the NUL; fits stays true only when the whole folder was copied.
        if (n + 1 >= capacity) break;
        out[n] = folder[n];
    }
    bool fits = folder[n] == 0;
    // Folder "C:\T" and program "bin/x.exe" give "C:\T\bin\x.exe".
    if (fits && !(n > 0 && IsSeparator(out[n - 1]))) {
        if (n + 1 >= capacity) fits = false;
        else out[n++] = '\\';
    }
    for (uint32_t i = 0; fits && i < parts.programLength; ++i) {
        if (n + 1 >= capacity) fits = false;
        else out[n++] = parts.program[i] == '/' ? '\\' : parts.program[i];
    }
    if (!fits) {
        if (capacity) out[0] = 0;
        return false;
    }
    out[n] = 0;
    return true;
}
