// The files and folders given as inputs, walked into the list of entries mksfx packs, with every
// refusal made here, before anything is read or written: names the stub could not write,
// symbolic links that leave their input or go round in a circle, devices,
// sockets and pipes, duplicate names.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SourceEntry {
    std::string name;            // entry name: UTF-8, '/' between folders, a folder's ends in '/'
    std::filesystem::path path;  // where its bytes are (through any symbolic link)
    bool folder = false;
    uint64_t size = 0;
    int64_t mtime = 0;           // seconds since 1970 UTC
};

// Entry names are relative to each input's parent folder ("docs" gives "docs/a.txt"); an input
// whose last component is "." gives its contents at the top. Only empty folders get entries of
// their own. Sorted by name, folder by folder, so that the same tree always gives the same list.
// Refuses (BuildError) with "PATH: reason".
std::vector<SourceEntry> walkInputs(const std::vector<std::string>& inputs);

// Orders names component by component ("a/b" before "a-b", a folder's contents right after it).
bool entryNameLess(const std::string& a, const std::string& b);
