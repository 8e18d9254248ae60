#include "builder/run/stub_locator.h"

#include <filesystem>

#include "builder/common/build_error.h"

#ifdef _WIN32
#include <windows.h>
#endif

#ifndef SFX_SOURCE_ROOT
#define SFX_SOURCE_ROOT ""
#endif

namespace fs = std::filesystem;

std::string ownProgramPath() {
#ifdef _WIN32
    char buffer[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    return (n == 0 || n >= sizeof buffer) ? std::string() : std::string(buffer, n);
#else
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.string();
#endif
}

std::string defaultStubPath() {
    std::string tried;
    std::string self = ownProgramPath();
    if (!self.empty()) {
        fs::path beside = fs::path(self).parent_path() / "sfxstub.exe";
        if (fs::is_regular_file(beside)) return beside.string();
        tried = beside.string();
    }
    if (*SFX_SOURCE_ROOT) {
        fs::path built = fs::path(SFX_SOURCE_ROOT) / "build" / "win32" / "sfxstub.exe";
        if (fs::is_regular_file(built)) return built.string();
        tried += (tried.empty() ? "" : " or ") + built.string();
    }
    throw BuildError("no stub found (looked for " + tried + "); build it with 'make win32' or give --stub FILE");
}
