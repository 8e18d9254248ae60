// Input archives made by real tools from the fixture tree, as users make them.
#pragma once
#include <string>
#include <vector>

struct ArchiveMaker {
    const char* name;
    const char* tool;     // the program it needs (the test is skipped without it)
    const char* command;  // run inside the fixture tree; writes ../in.zip
    bool encrypted;       // made with the password "secret"
};

const std::vector<ArchiveMaker>& archiveMakers();

// Makes scratch/tree and scratch/in.zip with the maker; returns the path of in.zip.
std::string makeArchive(const std::string& scratch, const ArchiveMaker& maker);
