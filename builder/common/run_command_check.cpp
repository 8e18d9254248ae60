#include "builder/common/run_command_check.h"

#include "builder/common/build_error.h"
#include "format/run_command.h"

namespace {

// Entry names and the program's path compare as the file system will: '/' and '\' alike, ASCII
// letters without case (the program's path is ASCII; an entry with other bytes cannot match).
std::string comparable(const std::string& name) {
    std::string out = name;
    for (char& c : out) {
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

std::string runCommandFault(const std::string& command, const ZipArchive& archive) {
    RunCommandParts parts;
    switch (SplitRunCommand(command.c_str(), &parts)) {
    case RUN_COMMAND_OK:
        break;
    case RUN_COMMAND_EMPTY:
        return "no program named";
    case RUN_COMMAND_UNCLOSED_QUOTE:
        return "the program's opening '\"' has no closing one";
    case RUN_COMMAND_STRAY_QUOTE:
        return "a '\"' inside the program's path (put the whole path in double quotes)";
    case RUN_COMMAND_UNSAFE:
        return "the program must be a relative path of at most 200 printable ASCII characters naming a file "
               "inside the archive";
    }
    std::string program(parts.program, parts.programLength);
    std::string wanted = comparable(program);
    for (const ZipEntry& e : archive.entries) {
        std::string name = comparable(e.name);
        if (!name.empty() && name[0] == '/') name.erase(0, 1);  // the stub drops one leading separator
        if (name == wanted) return "";
        if (name == wanted + "/") return "'" + program + "' is a folder of the archive, not a file";
    }
    return "'" + program + "' is not a file of the archive";
}

void checkRunCommand(const std::string& command, const ZipArchive& archive) {
    std::string fault = runCommandFault(command, archive);
    if (!fault.empty()) refuse("--run", fault);
}
