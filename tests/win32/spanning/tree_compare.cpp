/*
 * Walks two folder trees into maps keyed by path relative to each root, then reports every
 * difference as one text line. Collect recurses depth-first and records, for each entry, whether
 * it is a folder and its last-write time. TreeDifferences reads each file present in both trees
 * whole through ReadWholeFile to compare bytes, compares write times, and ends with paths only the
 * actual tree holds.
 */
#include "tree_compare.h"

#include <windows.h>

#include <map>

#include "scratch_disks.h"

namespace {

struct Item {
    bool folder;
    FILETIME written;
};

// Every folder and file below root, by path relative to it.
void Collect(const std::string& root, const std::string& relative, std::map<std::string, Item>& items) {
    WIN32_FIND_DATAA found;
    // With an empty relative path the search runs in the root itself, so top-level keys carry no
    // leading backslash, e.g. "a\\b.txt" rather than "\\a\\b.txt".
    std::string folder = relative.empty() ? root : root + "\\" + relative;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    // A missing or unreadable folder adds nothing, so a missing expected root shows up as "is
    // empty".
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        std::string name = found.cFileName;
        if (name == "." || name == "..") continue;
        std::string path = relative.empty() ? name : relative + "\\" + name;
        bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        items[path] = Item{isFolder, found.ftLastWriteTime};
        if (isFolder) Collect(root, path, items);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

}  // namespace

std::string TreeDifferences(const std::string& expected, const std::string& actual) {
    std::map<std::string, Item> want, got;
    Collect(expected, "", want);
    Collect(actual, "", got);
    std::string report;
    if (want.empty()) report += "the expected tree " + expected + " is empty\n";
    for (const auto& [path, item] : want) {
        auto it = got.find(path);
        if (it == got.end()) {
            report += "missing: " + path + "\n";
        } else if (it->second.folder != item.folder) {
            report += "file and folder swapped: " + path + "\n";
        } else if (!item.folder) {
            if (ReadWholeFile(expected + "\\" + path) != ReadWholeFile(actual + "\\" + path))
                report += "different bytes: " + path + "\n";
            if (CompareFileTime(&item.written, &it->second.written) != 0)
                report += "different time: " + path + "\n";
        }
    }
    // This pass only finds extras; a folder-versus-file swap was already reported by the first
    // pass.
    for (const auto& [path, item] : got)
        if (want.count(path) == 0) report += "extra: " + path + "\n";
    return report;
}
