/*
 * Finds the stub mksfx uses when --stub is not given. ownProgramPath asks the system for the
 * running program's file; stubCandidates turns that file into an ordered list of places;
 * firstExisting picks the first that is a regular file. defaultStubPath throws when none exists,
 * naming each place it looked, while defaultStubLine reports the same search for --version without
 * throwing.
 */
#include "builder/run/stub_locator.h"

#include <filesystem>

#include "builder/common/build_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

// The folder below PREFIX/share that an installation gives the stub.
#ifndef SFX_SHARE_FOLDER
#define SFX_SHARE_FOLDER "brovik-sfx"
#endif
// The win32 build tree relative to the folder of the native mksfx ("" in the win32 tree itself,
// where the stub lies beside mksfx.exe).
#ifndef SFX_WIN32_TREE_FROM_PROGRAM
#define SFX_WIN32_TREE_FROM_PROGRAM ""
#endif

namespace fs = std::filesystem;

std::string ownProgramPath() {
#ifdef _WIN32
    char buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // GetModuleFileNameA fills the whole buffer when the path is cut, so n equal to the buffer's
    // size is treated like failure: "" rather than a truncated path.
    return (n == 0 || n >= sizeof buffer) ? std::string() : std::string(buffer, n);
#else
    std::error_code ec;
    // Where /proc is not mounted, ec is set and the path is "", which leaves no candidates at all.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
#endif
}

std::vector<std::string> stubCandidates(const std::string& programPath) {
    // With no program path there is nothing to look relative to, so the list is empty and
    // listOfPlaces reports "nowhere".
    if (programPath.empty()) return {};
    fs::path bin = fs::path(programPath).parent_path();
    std::vector<std::string> places = {
        (bin.parent_path() / "share" / SFX_SHARE_FOLDER / "sfxstub.exe").string(),
        (bin / "sfxstub.exe").string(),
    };
    // The macro is a string literal, so its first character is NUL exactly when it is "".
    // lexically_normal folds the "..": with bin /x/build/native and "../win32", the place is
    // /x/build/win32/sfxstub.exe.
    if (*SFX_WIN32_TREE_FROM_PROGRAM)
        places.push_back((bin / SFX_WIN32_TREE_FROM_PROGRAM / "sfxstub.exe").lexically_normal().string());
    return places;
}

namespace {

std::string listOfPlaces(const std::vector<std::string>& places) {
    std::string list;
    for (size_t i = 0; i < places.size(); ++i)
        list += (i == 0 ? "" : i + 1 == places.size() ? " or " : ", ") + places[i];
    return list.empty() ? "nowhere: the system does not say where mksfx lies" : list;
}

// The first candidate that is a file, or "".
std::string firstExisting(const std::vector<std::string>& places) {
    for (const std::string& place : places) {
        std::error_code ec;
        // Errors go into ec and count as "not a file", so an unreadable place is passed over
        // instead of ending the search.
        if (fs::is_regular_file(place, ec)) return place;
    }
    return std::string();
}

}  // namespace

std::string defaultStubPath() {
    std::vector<std::string> places = stubCandidates(ownProgramPath());
    std::string found = firstExisting(places);
    if (!found.empty()) return found;
    throw BuildError("no stub found (looked for " + listOfPlaces(places) + "); build it with 'make win32' or give --stub FILE");
}

std::string defaultStubLine() {
    std::vector<std::string> places = stubCandidates(ownProgramPath());
    std::string found = firstExisting(places);
    return "default stub: " + (found.empty() ? "none (looked for " + listOfPlaces(places) + ")" : found);
}
