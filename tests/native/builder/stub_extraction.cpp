/*
 * Runs the extraction replay program on exe from a run file written into folder. It then checks
 * the exit status and the reported file count, which fileEntries supplies from a central
 * directory.
 */
#include "stub_extraction.h"

#include <gtest/gtest.h>

#include <algorithm>

void extractWithTheStub(const std::string& folder, const Bytes& exe, uint32_t archiveOffset, const std::string& password,
                        size_t files) {
    // Header layout: byte 0 is the password flag, byte 1 the password length, bytes 8 to 11 the
    // little-endian archiveOffset, and the rest stays zero. The password and then the whole exe
    // follow.
    Bytes input(20, 0);  // the replay's run header (tests/fuzz/extraction/extraction_run.h)
    input[0] = password.empty() ? 0 : 1;
    input[1] = uint8_t(password.size());
    for (int k = 0; k < 4; ++k) input[8 + k] = uint8_t(archiveOffset >> (8 * k));
    input.insert(input.end(), password.begin(), password.end());
    input.insert(input.end(), exe.begin(), exe.end());
    writeFile(folder + "/stub-run.bin", input);
    CommandResult r = run(shellQuote(EXTRACTION_REPLAY_PATH) + " stub-run.bin", folder);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("stub-run.bin: extracted, " + std::to_string(files) + " files\n"), std::string::npos) << r.out;
}

size_t fileEntries(const std::vector<CentralEntry>& entries) {
    return size_t(std::count_if(entries.begin(), entries.end(), [](const CentralEntry& c) { return c.name.back() != '/'; }));
}
