// The folder is compared as text: mksfx runs on another machine than the self-extractor, so the
// names are the ones Windows gives these folders by default, and the environment names the
// ones it sets for every process.
#include "builder/run/system_folder.h"

#include <cctype>

namespace {

const char* const kFolders[] = {"\\program files", "\\program files (x86)", "\\windows", "\\winnt"};
const char* const kFolderVariables[] = {"%programfiles%", "%programfiles(x86)%", "%programw6432%",
                                        "%commonprogramfiles%", "%commonprogramfiles(x86)%", "%windir%",
                                        "%systemroot%"};
const char kSystemDrive[] = "%systemdrive%";

std::string folded(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c)));
    while (out.size() > 1 && out.back() == '\\') out.pop_back();
    return out;
}

// True when text is prefix, or prefix followed by '\' and more.
bool startsWithFolder(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0 && (text.size() == prefix.size() || text[prefix.size()] == '\\');
}

// After the drive ("C:" or %SystemDrive%): one of the system folders.
bool systemFolderFollows(const std::string& rest) {
    for (const char* folder : kFolders)
        if (startsWithFolder(rest, folder)) return true;
    return false;
}

}  // namespace

bool liesUnderSystemFolder(const std::string& folder) {
    std::string text = folded(folder);
    for (const char* variable : kFolderVariables)
        if (startsWithFolder(text, variable)) return true;
    if (text.compare(0, sizeof kSystemDrive - 1, kSystemDrive) == 0) return systemFolderFollows(text.substr(sizeof kSystemDrive - 1));
    if (text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':')
        return systemFolderFollows(text.substr(2));
    return false;
}
