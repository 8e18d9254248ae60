// The stub's own record walker and extraction run on what mksfx wrote, in place of an imitation
// of the stub's walk in the tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "sfx_reader.h"
#include "test_support.h"

// Runs the extraction fuzz target's replay program (tests/fuzz/extraction: the stub's archive/,
// codec/ and format/ code over the stand-in Windows calls, every created file checked against
// the replay's own reading of the archive) on exe, starting at archiveOffset as the stub does
// after its header record. Fails the current test unless the run extracts exactly `files` files.
// The run's input is written into folder.
void extractWithTheStub(const std::string& folder, const Bytes& exe, uint32_t archiveOffset, const std::string& password,
                        size_t files);

// How many of the entries are files (the rest are folder entries, whose names end in '/').
size_t fileEntries(const std::vector<CentralEntry>& entries);
