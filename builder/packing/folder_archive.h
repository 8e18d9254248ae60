// The archive mksfx makes from files and folders: the walked entries in their sorted order, each
// file packed into the spool (on several threads; the result is the same bytes whatever their
// number, since every entry is packed on its own and laid out in name order afterwards).
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "builder/packing/spool_file.h"
#include "builder/packing/tree_walk.h"
#include "builder/zip_input/zip_model.h"

struct FolderArchiveSettings {
    const std::string* password = nullptr;  // encrypt every file entry
    bool quiet = false;                     // no progress line
    unsigned threads = 0;                   // 0: one per processor, at most 4
};

struct FolderArchive {
    ZipArchive archive;                 // dataOffset counts in spool
    std::unique_ptr<SpoolFile> spool;
};

// Packs the entries; the spool lies beside spoolBeside (the output). Refuses (BuildError) with
// "PATH: reason" for the first file that fails, after the other threads have stopped.
FolderArchive packFolderArchive(const std::vector<SourceEntry>& entries, const std::string& spoolBeside,
                                const FolderArchiveSettings& settings);
