// Scratch files of the start-up tests, and a synthetic stub file to run the self-checks on:
// a DOS header pointing at a PE header with a known entry point, the header record (found by
// its magic), a configuration block and an archive tail.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A path in the temporary folder, unique to this process.
std::string ScratchPath(const std::string& name);
void WriteScratchFile(const std::string& path, const Bytes& data);

enum : uint32_t {
    FAKE_PE_OFFSET = 0x80,                       // e_lfanew of the synthetic stub
    FAKE_ENTRY_POINT = 0x1234,                   // its AddressOfEntryPoint
    FAKE_SECTION_TABLE = FAKE_PE_OFFSET + 248,   // first byte the sections-only CRC covers
    FAKE_HEADER_AT = 0x200,                      // where its header record lies
};

// The synthetic stub: stubLength bytes (at least FAKE_HEADER_AT + 60) with the record at
// FAKE_HEADER_AT, followed by config (the configuration block) and archive.
Bytes MakeStubFile(uint32_t stubLength, const Bytes& config, const Bytes& archive);

// The self-check CRC as the building tool computes it (bit by bit, independent of the stub's
// table): bytes [start, length) of data with the 4 bytes at crcField counted as zero when they
// lie inside the range.
uint32_t ReferenceCrc(const Bytes& data, uint32_t start, uint32_t length, uint32_t crcField);

// Points SelfPath at path and opens it as ArchiveFile (closing an earlier one).
void UseAsOwnFile(const std::string& path);
