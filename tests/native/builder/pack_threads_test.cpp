// The packed archive does not depend on how many threads pack it: each entry is packed on its own
// and laid out in name order. Checked on the library (the command line has no thread count),
// with more files than threads and sizes on both sides of the whole-file buffer.
#include <gtest/gtest.h>

#include "builder/layout/archive_layout.h"
#include "builder/packing/folder_archive.h"
#include "builder/packing/tree_walk.h"
#include "test_support.h"

namespace {

Bytes packedBytes(const std::vector<SourceEntry>& entries, const std::string& beside, unsigned threads) {
    FolderArchiveSettings settings;
    settings.threads = threads;
    settings.quiet = true;
    FolderArchive packed = packFolderArchive(entries, beside, settings);
    SingleArchive laid = layoutSingleArchive(packed.archive, 0);
    writePlan(laid.plan, *packed.spool, beside);
    return readFile(beside);
}

TEST(PackThreads, OneThreadOrFourGiveTheSameArchive) {
    ScratchDir dir;
    for (int i = 0; i < 24; ++i) {
        std::string text;
        for (int k = 0; k < 200 * (i + 1); ++k) text += "line " + std::to_string(k * i) + "\n";
        writeText(dir / ("tree/f" + std::to_string(i) + ".txt"), text);
    }
    writeFile(dir / "tree/big/noise.bin", noise(9u << 20, 5));
    writeFile(dir / "tree/big/text.bin", Bytes(10u << 20, 'z'));
    std::vector<SourceEntry> entries = walkInputs({dir / "tree"});
    Bytes one = packedBytes(entries, dir / "one.zip", 1);
    Bytes four = packedBytes(entries, dir / "four.zip", 4);
    EXPECT_TRUE(one == four);
    EXPECT_EQ(run("unzip -tq four.zip", dir.path()).status, 0);
}

}  // namespace
